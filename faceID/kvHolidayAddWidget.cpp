#include "kvHolidayAddWidget.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "PersianDate.h"
#include "kvBaseLineEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr int kFormWidth = 326;
constexpr int kFormHeight = 381;
constexpr int kRowHeight = 30;
constexpr int kChooserHeight = 35;
constexpr int kNameWidth = 250;
constexpr int kButtonWidth = 116;
constexpr int kButtonSpacing = 20;
constexpr int kMaxDays = 365;
constexpr int kMessageMs = 3000;
constexpr int kDaysPerWeek = 7;

constexpr int kTextType = 481;
constexpr int kTextRegular = 1570;
constexpr int kTextIrregular = 1569;
constexpr int kTextName = 1566;
constexpr int kTextNameHint = 1582;
constexpr int kTextStart = 1580;
constexpr int kTextDay = 1588;
constexpr int kTextDays = 1567;
constexpr int kTextLevel = 1581;
constexpr int kTextAnnual = 1571;
constexpr int kTextOk = 715;
constexpr int kTextCancel = 28;
constexpr int kLevelTexts[] = {1578, 1575, 1576, 1577};
constexpr int kFirstMonthText = 509;
constexpr int kMonths = 12;
constexpr int kFirstOccurrenceText = 1583;
constexpr int kOccurrences = 5;
constexpr int kMondayFirstTexts[] = {1553, 1554, 1555, 1556, 1557, 1558, 1559};
constexpr int kSaturdayFirstTexts[] = {1558, 1559, 1553, 1554, 1555, 1556, 1557};
constexpr int kFirstGregorianYear = 2021;
constexpr int kFirstPersianYear = 1401;
constexpr int kYears = 10;

const char kComboStyle[] = "QComboBox QAbstractItemView::item\n{\n    height: 40px;\n}";
const char kSpinStyle[] = "QSpinBox::up-button{width:0px;}QSpinBox::down-button{width:0px;}";

template <class W>
W *named(const char *name, QWidget *parent)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

KvXPComboBox *chooser(const char *name, QWidget *parent)
{
    auto *c = named<KvXPComboBox>(name, parent);
    c->setMinimumHeight(kChooserHeight);
    c->setStyleSheet(QLatin1String(kComboStyle));
    return c;
}

void showMessage(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kMessageMs, true);
}

} // namespace

kvHolidayAddWidget::kvHolidayAddWidget(const QStringList &names, QWidget *parent)
    : Widget_DialogBase(parent), m_names(names)
{
    buildForm();
    fillLists();
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->setExclusive(true);
    m_typeGroup->addButton(m_rBtnRegular, kRegularHoliday);
    m_typeGroup->addButton(m_rBtnIrregular, kIrregularHoliday);
    m_rBtnRegular->setChecked(true);
    showKind(kRegularHoliday);

    connect(m_typeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &kvHolidayAddWidget::changeType);
    connect(m_btnCancel, &QPushButton::clicked, this, &kvHolidayAddWidget::cancelBtnClicked);
    connect(m_btnOK, &QPushButton::clicked, this, &kvHolidayAddWidget::okBtnClicked);
}

kvHolidayAddWidget::~kvHolidayAddWidget() = default;

void kvHolidayAddWidget::buildForm()
{
    setObjectName(QStringLiteral("kvHolidayAddWidget"));
    resize(kFormWidth, kFormHeight);
    auto *grid = new QGridLayout(this);
    const auto label = [this, grid](const char *name, int textId, int row) {
        auto *l = named<QLabel>(name, this);
        l->setText(LoadStringFromID(textId));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, 0);
        return l;
    };
    const auto pair = [grid](QWidget *a, QWidget *b, int row) {
        auto *box = new QHBoxLayout;
        box->addWidget(a);
        box->addWidget(b);
        grid->addLayout(box, row, 1);
    };

    m_labType = label("m_labType", kTextType, 0);
    m_rBtnRegular = named<QRadioButton>("m_rBtnRegular", this);
    m_rBtnRegular->setText(LoadStringFromID(kTextRegular));
    m_rBtnIrregular = named<QRadioButton>("m_rBtnIrregular", this);
    m_rBtnIrregular->setText(LoadStringFromID(kTextIrregular));
    for (QRadioButton *r : {m_rBtnRegular, m_rBtnIrregular})
        r->setMinimumHeight(kRowHeight);
    pair(m_rBtnRegular, m_rBtnIrregular, 0);

    m_labName = label("m_labName", kTextName, 1);
    m_lineName = named<kvBaseLineEdit>("m_lineName", this);
    m_lineName->setMinimumSize(kNameWidth, kRowHeight);
    m_lineName->setPlaceholderText(LoadStringFromID(kTextNameHint));
    grid->addWidget(m_lineName, 1, 1);

    m_labStartTime = label("m_labStartTime", kTextStart, 3);
    m_editStartTime = named<KvDateTimeEdit>("m_editStartTime", this);
    m_editStartTime->setMinimumHeight(kChooserHeight);
    m_editStartTime->setonlydate(true);
    m_editStartTime->setDate(QDate::currentDate());
    grid->addWidget(m_editStartTime, 3, 1);

    m_labStartTime1 = label("m_labStartTime1", kTextStart, 4);
    m_comBoxYear = chooser("m_comBoxYear", this);
    m_comBoxMon = chooser("m_comBoxMon", this);
    pair(m_comBoxYear, m_comBoxMon, 4);

    m_labDay = label("m_labDay", kTextDay, 5);
    m_comBoxWeekNum = chooser("m_comBoxWeekNum", this);
    m_comBoxWeek = chooser("m_comBoxWeek", this);
    pair(m_comBoxWeekNum, m_comBoxWeek, 5);

    m_labDays = label("m_labDays", kTextDays, 6);
    m_sBoxDays = named<QSpinBox>("m_sBoxDays", this);
    m_sBoxDays->setMinimumHeight(kRowHeight);
    m_sBoxDays->setStyleSheet(QLatin1String(kSpinStyle));
    m_sBoxDays->setRange(1, kMaxDays);
    m_sBoxDays->setValue(1);
    grid->addWidget(m_sBoxDays, 6, 1);

    m_labLevel = label("m_labLevel", kTextLevel, 7);
    m_comBoxLevel = chooser("m_comBoxLevel", this);
    grid->addWidget(m_comBoxLevel, 7, 1);

    m_chkLoop = named<QCheckBox>("m_chkLoop", this);
    m_chkLoop->setText(LoadStringFromID(kTextAnnual));
    m_chkLoop->setMinimumHeight(kRowHeight);
    grid->addWidget(m_chkLoop, 8, 1);

    m_btnOK = named<QPushButton>("m_btnOK", this);
    m_btnOK->setText(LoadStringFromID(kTextOk));
    m_btnCancel = named<QPushButton>("m_btnCancel", this);
    m_btnCancel->setText(LoadStringFromID(kTextCancel));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    for (QPushButton *b : {m_btnOK, m_btnCancel}) {
        b->setMinimumSize(kButtonWidth, kChooserHeight);
        // The look of the attendance pages' own table buttons.
        b->setObjectName(QStringLiteral("tablebtn"));
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 9, 0, 1, 2, Qt::AlignCenter);
}

void kvHolidayAddWidget::fillLists()
{
    const bool persian = KvDate::isPersianMode();
    for (int id : kLevelTexts)
        m_comBoxLevel->addItem(LoadStringFromID(id));
    const int firstYear = persian ? kFirstPersianYear : kFirstGregorianYear;
    for (int i = 0; i < kYears; ++i)
        m_comBoxYear->addItem(QString::number(firstYear + i));
    for (int i = 0; i < kMonths; ++i)
        m_comBoxMon->addItem(LoadStringFromID(kFirstMonthText + i));
    for (int i = 0; i < kOccurrences; ++i)
        m_comBoxWeekNum->addItem(LoadStringFromID(kFirstOccurrenceText + i));
    for (int id : persian ? kSaturdayFirstTexts : kMondayFirstTexts)
        m_comBoxWeek->addItem(LoadStringFromID(id));
}

void kvHolidayAddWidget::showKind(int id)
{
    const bool regular = id == kRegularHoliday;
    m_labStartTime->setVisible(regular);
    m_editStartTime->setVisible(regular);
    for (QWidget *w : std::initializer_list<QWidget *>{m_labStartTime1, m_comBoxYear, m_comBoxMon, m_labDay,
                                                       m_comBoxWeekNum, m_comBoxWeek})
        w->setVisible(!regular);
}

void kvHolidayAddWidget::changeType(int id)
{
    showKind(id);
}

int kvHolidayAddWidget::getCurrentDay(int year, int month, int weekday, int n)
{
    if (KvDate::isPersianMode())
        return PersianDate::GetPersianDay(year, month, weekday, n);
    const int first = QDate(year, month, 1).dayOfWeek(); // 0 for no such month
    const int day = 1 + ((weekday - first) % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek + kDaysPerWeek * (n - 1);
    return first > 0 && QDate::isValid(year, month, day) ? day : -1;
}

int kvHolidayAddWidget::chosenDay() const
{
    return getCurrentDay(m_comBoxYear->currentText().toInt(), m_comBoxMon->currentIndex() + 1,
                         m_comBoxWeek->currentIndex() + 1, m_comBoxWeekNum->currentIndex() + 1);
}

void kvHolidayAddWidget::setHolidayConfig(const Holiday_data_ &holiday)
{
    m_editedName = holiday.Holiday;
    m_lineName->setText(holiday.Holiday);
    m_sBoxDays->setValue(holiday.Days);
    m_comBoxLevel->setCurrentIndex(holiday.Grade);
    if (holiday.Annual_cycle)
        m_chkLoop->setChecked(true);

    if (holiday.Holiday_type == kIrregularHoliday) {
        if (holiday.Date.isValid()) {
            int year = holiday.Date.year();
            int month = holiday.Date.month();
            int day = holiday.Date.day();
            int weekday = holiday.Date.dayOfWeek();
            if (KvDate::isPersianMode()) {
                const PersianDate p = PersianDate::GregorianToJalali(holiday.Date);
                year = p.Year();
                month = p.Month();
                day = p.Day();
                weekday = p.DayIndexOfPersianWeek() + 1;
            }
            const int yearIndex = m_comBoxYear->findText(QString::number(year));
            if (yearIndex >= 0)
                m_comBoxYear->setCurrentIndex(yearIndex);
            m_comBoxMon->setCurrentIndex(month - 1);
            m_comBoxWeekNum->setCurrentIndex((day + kDaysPerWeek - 1) / kDaysPerWeek - 1);
            m_comBoxWeek->setCurrentIndex(weekday - 1);
        }
        m_rBtnIrregular->setChecked(true);
        showKind(kIrregularHoliday);
    } else if (holiday.Holiday_type == kRegularHoliday) {
        m_editStartTime->setDate(holiday.Date);
        m_rBtnRegular->setChecked(true);
        showKind(kRegularHoliday);
    }
}

Holiday_data_ kvHolidayAddWidget::getHolidayConfig() const
{
    Holiday_data_ h;
    h.Holiday = m_lineName->text();
    h.Days = m_sBoxDays->value();
    h.Grade = m_comBoxLevel->currentIndex();
    h.Annual_cycle = m_chkLoop->isChecked();
    const int kind = m_typeGroup->checkedId();
    if (kind == kRegularHoliday) {
        h.Holiday_type = kRegularHoliday;
        h.Date = m_editStartTime->getDateTime().date();
    } else if (kind == kIrregularHoliday) {
        h.Holiday_type = kIrregularHoliday;
        const int year = m_comBoxYear->currentText().toInt();
        const int month = m_comBoxMon->currentIndex() + 1;
        const int day = chosenDay();
        // No such day gives no date, never a neighbouring one.
        if (day > 0)
            h.Date = KvDate::isPersianMode() ? PersianDate::JalaliToGregorian(year, month, day) : QDate(year, month, day);
    }
    return h;
}

void kvHolidayAddWidget::okBtnClicked()
{
    const QString name = m_lineName->text();
    if (name.isEmpty()) {
        showMessage(kTextEmptyName);
        return;
    }
    for (const QString &existing : m_names) {
        if (existing == m_editedName)
            continue;
        if (existing == name) {
            showMessage(kTextNameInUse);
            return;
        }
    }
    if (m_typeGroup->checkedId() == kIrregularHoliday && chosenDay() == -1) {
        showMessage(kTextNoSuchDay);
        return;
    }
    emit doneRequest(ResultConfirmed, nullptr);
}

void kvHolidayAddWidget::cancelBtnClicked()
{
    emit doneRequest(ResultCancelled, nullptr);
}
