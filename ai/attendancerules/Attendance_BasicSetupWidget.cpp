#include "Attendance_BasicSetupWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
constexpr int kMaxMinutes = 60;
constexpr int kDefaultMinutes = 30;
constexpr int kTextTimesRefused = 1710;
constexpr int kTextSave = 221;
constexpr int kBasicNoticeMs = 3000;
const char kRestPattern[] = "hh:mm";
const int kWeekTextIds[7] = {1553, 1554, 1555, 1556, 1557, 1558, 1559};
const QTime kRestDefaults[3][2] = {{QTime(8, 0), QTime(8, 30)}, {QTime(12, 0), QTime(13, 0)}, {QTime(17, 0), QTime(18, 0)}};

QTimeEdit *timeEditor(const QTime &t, QWidget *parent)
{
    auto *e = new QTimeEdit(t, parent);
    e->setDisplayFormat(QStringLiteral("h:mm"));
    e->setMinimumSize(80, 25);
    return e;
}

QLabel *title(int id, QWidget *parent)
{
    auto *l = new QLabel(LoadStringFromID(id), parent);
    l->setObjectName(QStringLiteral("Title"));
    return l;
}

// A time-to-time link: setting the target from code must not echo back.
void link(QTimeEdit *from, QTimeEdit *to)
{
    QObject::connect(from, &QTimeEdit::userTimeChanged, to, [to](const QTime &t) {
        const QSignalBlocker block(to);
        to->setTime(t);
    });
}
} // namespace

Attendance_BasicSetupWidget::Attendance_BasicSetupWidget(QWidget *parent) : QWidget(parent)
{
    init();
    createConnect();
}

void Attendance_BasicSetupWidget::init()
{
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(title(1546, this));
    auto *work = new QGridLayout;
    m_tEditOnWork = timeEditor(QTime(8, 30), this);
    m_tEditOffWork = timeEditor(QTime(17, 30), this);
    m_tEditArriveL = timeEditor(QTime(8, 0), this);
    m_tEditArriveR = timeEditor(QTime(8, 30), this);
    m_tEditLeaveL = timeEditor(QTime(17, 30), this);
    m_tEditLeaveR = timeEditor(QTime(18, 0), this);
    work->addWidget(new QLabel(LoadStringFromID(1547), this), 0, 0);
    work->addWidget(m_tEditOnWork, 0, 1);
    work->addWidget(new QLabel(LoadStringFromID(1548), this), 1, 0);
    work->addWidget(m_tEditOffWork, 1, 1);
    work->addWidget(new QLabel(LoadStringFromID(1549), this), 2, 0);
    work->addWidget(m_tEditArriveL, 2, 1);
    work->addWidget(new QLabel(QStringLiteral("-"), this), 2, 2);
    work->addWidget(m_tEditArriveR, 2, 3);
    work->addWidget(new QLabel(LoadStringFromID(1550), this), 3, 0);
    work->addWidget(m_tEditLeaveL, 3, 1);
    work->addWidget(new QLabel(QStringLiteral("-"), this), 3, 2);
    work->addWidget(m_tEditLeaveR, 3, 3);
    work->setColumnStretch(4, 1);
    outer->addLayout(work);

    outer->addWidget(title(2767, this));
    auto *rest = new QGridLayout;
    for (int row = 0; row < kRestRows; ++row) {
        m_checkBoxRest[row] = new QCheckBox(this);
        m_tEditRestStart[row] = timeEditor(kRestDefaults[row][0], this);
        m_tEditRestEnd[row] = timeEditor(kRestDefaults[row][1], this);
        rest->addWidget(m_checkBoxRest[row], row, 0);
        rest->addWidget(new QLabel(LoadStringFromID(264), this), row, 1);
        rest->addWidget(m_tEditRestStart[row], row, 2);
        rest->addWidget(new QLabel(LoadStringFromID(77), this), row, 3);
        rest->addWidget(m_tEditRestEnd[row], row, 4);
    }
    rest->setColumnStretch(5, 1);
    outer->addLayout(rest);

    outer->addWidget(title(1551, this));
    auto *week = new QHBoxLayout;
    week->addWidget(new QLabel(LoadStringFromID(1552), this));
    for (int d = 0; d < 7; ++d) {
        m_chkWeek[d] = new QCheckBox(LoadStringFromID(kWeekTextIds[d]), this);
        week->addWidget(m_chkWeek[d]);
    }
    week->addStretch(1);
    outer->addLayout(week);
    setWeekConfig(kDefaultWeekend);

    outer->addWidget(title(1560, this));
    auto *absence = new QGridLayout;
    m_spinBoxLate = new QSpinBox(this);
    m_spinBoxLeaveEarly = new QSpinBox(this);
    for (QSpinBox *s : {m_spinBoxLate, m_spinBoxLeaveEarly}) {
        s->setRange(0, kMaxMinutes);
        s->setValue(kDefaultMinutes);
    }
    m_cBoxDisArrive = new KvXPComboBox(this);
    m_cBoxDisLeave = new KvXPComboBox(this);
    m_cBoxDisArrive->addItem(LoadStringFromID(1228));
    m_cBoxDisArrive->addItem(LoadStringFromID(1226));
    m_cBoxDisLeave->addItem(LoadStringFromID(1228));
    m_cBoxDisLeave->addItem(LoadStringFromID(1227));
    for (KvXPComboBox *c : {m_cBoxDisArrive, m_cBoxDisLeave}) {
        c->setMinimumSize(150, 35);
        c->setStyleSheet(QStringLiteral("QAbstractItemView::item{height:40px;}"));
    }
    absence->addWidget(new QLabel(LoadStringFromID(1561), this), 0, 0);
    absence->addWidget(m_spinBoxLate, 0, 1);
    absence->addWidget(new QLabel(LoadStringFromID(1562), this), 0, 2);
    absence->addWidget(new QLabel(LoadStringFromID(1563), this), 1, 0);
    absence->addWidget(m_spinBoxLeaveEarly, 1, 1);
    absence->addWidget(new QLabel(LoadStringFromID(1562), this), 1, 2);
    absence->addWidget(new QLabel(LoadStringFromID(1564), this), 2, 0);
    absence->addWidget(m_cBoxDisArrive, 2, 1);
    absence->addWidget(new QLabel(LoadStringFromID(1565), this), 3, 0);
    absence->addWidget(m_cBoxDisLeave, 3, 1);
    absence->setColumnStretch(3, 1);
    outer->addLayout(absence);

    nameEditors();

    auto *bottom = new QHBoxLayout;
    m_btnSave = new QPushButton(LoadStringFromID(kTextSave), this);
    m_btnSave->setObjectName(QStringLiteral("tablebtn"));
    m_btnSave->setMinimumSize(60, 30);
    bottom->addStretch(2);
    bottom->addWidget(m_btnSave);
    bottom->addStretch(4);
    outer->addLayout(bottom);
    outer->addStretch(1);
}

void Attendance_BasicSetupWidget::nameEditors()
{
    // The form's object names, by which the style sheet and the code find them.
    const QList<QPair<QWidget *, const char *>> named{
        {m_tEditOnWork, "m_tEditOnWork"},   {m_tEditOffWork, "m_tEditOffWork"},
        {m_tEditArriveL, "m_tEditArriveL"}, {m_tEditArriveR, "m_tEditArriveR"},
        {m_tEditLeaveL, "m_tEditLeaveL"},   {m_tEditLeaveR, "m_tEditLeaveR"},
        {m_spinBoxLate, "m_spinBoxLate"},   {m_spinBoxLeaveEarly, "m_spinBoxLeaveEarly"},
        {m_cBoxDisArrive, "m_cBoxDisArrive"}, {m_cBoxDisLeave, "m_cBoxDisLeave"}};
    for (const auto &n : named)
        n.first->setObjectName(QLatin1String(n.second));
    const char *week[7] = {"m_chkMon", "m_chkTue", "m_chkWed", "m_chkThu", "m_chkFri", "m_chkSat", "m_chkSun"};
    for (int d = 0; d < 7; ++d)
        m_chkWeek[d]->setObjectName(QLatin1String(week[d]));
    for (int row = 0; row < kRestRows; ++row) {
        const QString suffix = row == 0 ? QString() : QString::number(row);
        m_checkBoxRest[row]->setObjectName(QStringLiteral("checkBoxRest") + suffix);
        m_tEditRestStart[row]->setObjectName(QStringLiteral("m_tEditStartTime") + suffix);
        m_tEditRestEnd[row]->setObjectName(QStringLiteral("m_tEditEndTime") + suffix);
    }
}

void Attendance_BasicSetupWidget::createConnect()
{
    link(m_tEditOnWork, m_tEditArriveR);
    link(m_tEditArriveR, m_tEditOnWork);
    link(m_tEditOffWork, m_tEditLeaveL);
    link(m_tEditLeaveL, m_tEditOffWork);
    for (int row = 0; row < kRestRows; ++row)
        connect(m_checkBoxRest[row], &QCheckBox::stateChanged, this, [this, row] { setRestTimeStat(row); });
    connect(m_btnSave, &QPushButton::clicked, this, &Attendance_BasicSetupWidget::onSave);
}

void Attendance_BasicSetupWidget::onSave()
{
    if (!checkTimeSet()) {
        emit saveDataReq();
        return;
    }
    Msg()->setMsg(LoadStringFromID(kTextTimesRefused), false, 0, false, kBasicNoticeMs, true);
}

void Attendance_BasicSetupWidget::setOnDutyTime(const QTime &t)
{
    if (t.isValid())
        m_tEditOnWork->setTime(t);
}

QTime Attendance_BasicSetupWidget::getOnDutyTime() const { return m_tEditOnWork->time(); }

void Attendance_BasicSetupWidget::setOffDutyTime(const QTime &t)
{
    if (t.isValid())
        m_tEditOffWork->setTime(t);
}

QTime Attendance_BasicSetupWidget::getOffDutyTime() const { return m_tEditOffWork->time(); }

void Attendance_BasicSetupWidget::setInEffectiveTime(const QTime &start, const QTime &end)
{
    if (!start.isValid() || !end.isValid())
        return;
    m_tEditArriveL->setTime(start);
    m_tEditArriveR->setTime(end);
}

void Attendance_BasicSetupWidget::getInEffectiveTime(QTime &start, QTime &end) const
{
    start = m_tEditArriveL->time();
    end = m_tEditArriveR->time();
}

void Attendance_BasicSetupWidget::setOutEffectiveTime(const QTime &start, const QTime &end)
{
    if (!start.isValid() || !end.isValid())
        return;
    m_tEditLeaveL->setTime(start);
    m_tEditLeaveR->setTime(end);
}

void Attendance_BasicSetupWidget::getOutEffectiveTime(QTime &start, QTime &end) const
{
    start = m_tEditLeaveL->time();
    end = m_tEditLeaveR->time();
}

void Attendance_BasicSetupWidget::setWeekConfig(int bits)
{
    for (int d = 0; d < 7; ++d)
        m_chkWeek[d]->setChecked(bits & (1 << d));
}

int Attendance_BasicSetupWidget::getWeekConfig() const
{
    int bits = 0;
    for (int d = 0; d < 7; ++d)
        if (m_chkWeek[d]->isChecked())
            bits |= 1 << d;
    return bits;
}

void Attendance_BasicSetupWidget::setLateMinute(int minutes) { m_spinBoxLate->setValue(minutes); }
int Attendance_BasicSetupWidget::getLateMinute() const { return m_spinBoxLate->value(); }
void Attendance_BasicSetupWidget::setLeaveEarlyMinute(int minutes) { m_spinBoxLeaveEarly->setValue(minutes); }
int Attendance_BasicSetupWidget::getLeaveEarlyMinute() const { return m_spinBoxLeaveEarly->value(); }

void Attendance_BasicSetupWidget::setNoSignInRes(int index)
{
    m_cBoxDisArrive->setCurrentIndex(index >= 0 && index < m_cBoxDisArrive->count() ? index : -1);
}

int Attendance_BasicSetupWidget::getNoSignInRes() const { return m_cBoxDisArrive->currentIndex(); }

void Attendance_BasicSetupWidget::setNoSignOutRes(int index)
{
    m_cBoxDisLeave->setCurrentIndex(index >= 0 && index < m_cBoxDisLeave->count() ? index : -1);
}

int Attendance_BasicSetupWidget::getNoSignOutRes() const { return m_cBoxDisLeave->currentIndex(); }

void Attendance_BasicSetupWidget::setRestTime(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < kRestRows)
        return;
    for (int row = 0; row < kRestRows; ++row) {
        const QStringList pieces = parts.at(row).split(QLatin1Char('-'));
        if (pieces.size() < 2)
            continue;
        const QTime start = QTime::fromString(pieces.at(0), QLatin1String(kRestPattern));
        const QTime end = QTime::fromString(pieces.at(1), QLatin1String(kRestPattern));
        if (start.isValid())
            m_tEditRestStart[row]->setTime(start);
        if (end.isValid())
            m_tEditRestEnd[row]->setTime(end);
    }
}

void Attendance_BasicSetupWidget::getRestTime(QList<Attendance_Rest_Time> &list) const
{
    for (int row = 0; row < kRestRows; ++row)
        list.insert(row, Attendance_Rest_Time{m_tEditRestStart[row]->time(), m_tEditRestEnd[row]->time()});
}

void Attendance_BasicSetupWidget::setRestConfig(int bits)
{
    for (int row = 0; row < kRestRows; ++row)
        m_checkBoxRest[row]->setChecked(bits & (1 << row));
    for (int row = 0; row < kRestRows; ++row)
        setRestTimeStat(row);
}

int Attendance_BasicSetupWidget::getRestConfig() const
{
    int bits = 0;
    for (int row = 0; row < kRestRows; ++row)
        if (m_checkBoxRest[row]->isChecked())
            bits |= 1 << row;
    return bits;
}

void Attendance_BasicSetupWidget::setRestTimeStat(int row)
{
    if (row < 0 || row >= kRestRows)
        return;
    const bool on = m_checkBoxRest[row]->isChecked();
    m_tEditRestStart[row]->setEnabled(on);
    m_tEditRestEnd[row]->setEnabled(on);
}

bool Attendance_BasicSetupWidget::checkTimeSet() const
{
    const QTime on = m_tEditOnWork->time();
    const QTime off = m_tEditOffWork->time();
    const QTime inStart = m_tEditArriveL->time();
    const QTime outEnd = m_tEditLeaveR->time();
    qDebug() << "checkTimeSet" << on << off << inStart << outEnd;
    if (off.secsTo(on) > 0 || on.secsTo(inStart) > 0 || outEnd.secsTo(off) > 0)
        return true;
    for (int row = 0; row < kRestRows; ++row)
        if (m_tEditRestEnd[row]->time().secsTo(m_tEditRestStart[row]->time()) > 0)
            return true;
    for (int row = 0; row < kRestRows; ++row)
        if (m_checkBoxRest[row]->isChecked() && m_tEditRestStart[row]->time().secsTo(on) > 0)
            return true;
    return false;
}
