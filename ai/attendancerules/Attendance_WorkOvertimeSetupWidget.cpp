#include "Attendance_WorkOvertimeSetupWidget.h"

#include "CXmlLanguage.h"
#include "kvAttendanceLook.h"
#include "kvAttendanceScheduleFrame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const int kGradeTextIds[3] = {1575, 1576, 1577};
const QColor kSwatches[3] = {QColor(255, 211, 76), QColor(59, 237, 139), QColor(114, 195, 252)};
constexpr double kMaxRatio = 99999999.9;
constexpr int kSwatchSide = 20;

QLabel *sectionTitle(int id, QWidget *parent)
{
    auto *l = new QLabel(LoadStringFromID(id), parent);
    l->setObjectName(QStringLiteral("Title"));
    return l;
}

QString hours(double h) { return QString::number(h, 'g', 6); }
} // namespace

Attendance_WorkOvertimeSetupWidget::Attendance_WorkOvertimeSetupWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Attendance_WorkOvertimeSetupWidget"));
    resize(664, 650);
    init();
    createConnect();
}

void Attendance_WorkOvertimeSetupWidget::init()
{
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(kvattendancelook::panelGround()));
    setPalette(pal);
    setAutoFillBackground(true);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(50, 30, 0, 0);
    outer->addLayout(column);
    outer->addStretch(1);

    column->addWidget(sectionTitle(1599, this));
    auto *grades = new QHBoxLayout;
    grades->setSpacing(10);
    grades->setContentsMargins(0, 15, 0, 0);
    grades->addWidget(new QLabel(LoadStringFromID(2217), this));
    for (int g = 0; g < 3; ++g) {
        m_chkGrade[g] = new QCheckBox(LoadStringFromID(kGradeTextIds[g]), this);
        m_chkGrade[g]->setObjectName(QStringLiteral("m_chkGrade%1").arg(g + 1));
        QPixmap swatch(kSwatchSide, kSwatchSide);
        swatch.fill(kSwatches[g]);
        m_chkGrade[g]->setIcon(QIcon(swatch));
        grades->addWidget(m_chkGrade[g]);
    }
    grades->addStretch(1);
    column->addLayout(grades);
    scheduleFrame = new kvAttendanceScheduleFrame(this);
    scheduleFrame->setObjectName(QStringLiteral("scheduleFrame"));
    scheduleFrame->setMinimumSize(600, 310);
    scheduleFrame->setMaximumSize(800, 310);
    scheduleFrame->setFrameShape(QFrame::StyledPanel);
    scheduleFrame->setFrameShadow(QFrame::Raised);
    column->addWidget(scheduleFrame);
    column->addSpacing(20);

    column->addWidget(sectionTitle(1600, this));
    auto *ratios = new QHBoxLayout;
    ratios->setSpacing(15);
    ratios->setContentsMargins(60, 15, 0, 20);
    for (int g = 0; g < 3; ++g) {
        auto *label = new QLabel(LoadStringFromID(kGradeTextIds[g]), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_sBoxGrade[g] = new QDoubleSpinBox(this);
        m_sBoxGrade[g]->setObjectName(QStringLiteral("m_sBoxGrade%1").arg(g + 1));
        m_sBoxGrade[g]->setMinimumHeight(30);
        m_sBoxGrade[g]->setDecimals(1);
        m_sBoxGrade[g]->setRange(1, kMaxRatio);
        m_sBoxGrade[g]->setSingleStep(0.1);
        ratios->addWidget(label);
        ratios->addWidget(m_sBoxGrade[g]);
    }
    ratios->addStretch(1);
    column->addLayout(ratios);

    column->addWidget(sectionTitle(1601, this));
    auto *methods = new QHBoxLayout;
    methods->setSpacing(20);
    methods->setContentsMargins(60, 15, 0, 20);
    auto *calc = new QLabel(LoadStringFromID(1602), this);
    calc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    methods->addWidget(calc);
    m_methods = new QButtonGroup(this);
    const int methodTextIds[4] = {1578, 1575, 1576, 1577};
    for (int m = 0; m < 4; ++m) {
        m_rBtnMethod[m] = new QRadioButton(LoadStringFromID(methodTextIds[m]), this);
        m_rBtnMethod[m]->setObjectName(m == 0 ? QStringLiteral("m_rBtnNormal") : QStringLiteral("m_rBtnGrade%1").arg(m));
        m_methods->addButton(m_rBtnMethod[m], m);
        methods->addWidget(m_rBtnMethod[m]);
    }
    m_rBtnMethod[0]->setChecked(true);
    methods->addStretch(1);
    column->addLayout(methods);
    column->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 20);
    m_btnSave = new QPushButton(LoadStringFromID(221), this);
    m_btnSave->setObjectName(QStringLiteral("tablebtn"));
    m_btnSave->setMinimumSize(60, 30);
    bottom->addStretch(2);
    bottom->addWidget(m_btnSave);
    bottom->addStretch(4);
    column->addLayout(bottom);
}

void Attendance_WorkOvertimeSetupWidget::createConnect()
{
    for (int g = 0; g < 3; ++g)
        connect(m_chkGrade[g], &QCheckBox::stateChanged, this,
                [this, g](int state) { scheduleFrame->initGradeData(g + 1, state == Qt::Checked); });
    connect(m_btnSave, &QPushButton::clicked, this, &Attendance_WorkOvertimeSetupWidget::saveDataReq);
}

void Attendance_WorkOvertimeSetupWidget::setGradeState(int grade, bool enabled)
{
    if (grade >= 1 && grade <= 3) {
        const QSignalBlocker block(m_chkGrade[grade - 1]);
        m_chkGrade[grade - 1]->setChecked(enabled);
    }
    scheduleFrame->setGradeState(grade, enabled);
}

bool Attendance_WorkOvertimeSetupWidget::getGradeState(int grade) const
{
    const int g = grade == 2 || grade == 3 ? grade : 1;
    return m_chkGrade[g - 1]->isChecked();
}

void Attendance_WorkOvertimeSetupWidget::setScheduleData(int grade, int day, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return;
    scheduleFrame->setData(grade, day, parts.at(0).toDouble(), parts.at(1).toDouble());
}

QString Attendance_WorkOvertimeSetupWidget::getScheduleData(int grade, int day) const
{
    double start = 0;
    double end = 0;
    scheduleFrame->getData(grade, day, start, end);
    return QStringLiteral("%1-%2").arg(hours(start), hours(end));
}

void Attendance_WorkOvertimeSetupWidget::setGradeMagnification(int grade, double ratio)
{
    if (grade >= 1 && grade <= 3)
        m_sBoxGrade[grade - 1]->setValue(ratio);
}

double Attendance_WorkOvertimeSetupWidget::getGradeMagnification(int grade) const
{
    return grade >= 1 && grade <= 3 ? m_sBoxGrade[grade - 1]->value() : 0;
}

void Attendance_WorkOvertimeSetupWidget::setCalculationMethod(int method)
{
    if (method >= 0 && method <= 3)
        m_rBtnMethod[method]->setChecked(true);
}

int Attendance_WorkOvertimeSetupWidget::getCalculationMethod() const { return m_methods->checkedId(); }

void Attendance_WorkOvertimeSetupWidget::forward(QMouseEvent *event)
{
    QMouseEvent copy(event->type(), event->localPos() - scheduleFrame->pos(), event->button(), event->buttons(),
                     event->modifiers());
    QApplication::sendEvent(scheduleFrame, &copy);
}

void Attendance_WorkOvertimeSetupWidget::mousePressEvent(QMouseEvent *event) { forward(event); }
void Attendance_WorkOvertimeSetupWidget::mouseReleaseEvent(QMouseEvent *event) { forward(event); }
void Attendance_WorkOvertimeSetupWidget::mouseMoveEvent(QMouseEvent *event) { forward(event); }
