/*
 * Hosts the attendance setting pages behind a column of buttons and moves their data between the
 * pages and the configuration store. Construction builds the pages, init() fills them from the
 * store, and createConnect() then links the buttons and the save requests. Saving the basic or
 * overtime rules collects the page's values into fresh records, writes them and shows the outcome
 * as a notice. Holidays and leave types are written without a notice by saveSQLData(), and leave
 * types also when the personnel page is opened.
 */
#include "kvAttendanceWidget.h"

#include "Attendance_BasicSetupWidget.h"
#include "Attendance_HolidaySetupWidget.h"
#include "Attendance_LeaveSetupWidget.h"
#include "Attendance_PersonnelManagementWidget.h"
#include "Attendance_WorkOvertimeSetupWidget.h"
#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvFaceDevBtn.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceConfigTable.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kTextSaved = 222;
constexpr int kTextSaveFailed = 691;
constexpr int kWidgetNoticeMs = 3000;
constexpr int kGradeCount = 3;
constexpr int kWeekdays = 7;
const int kPageTextIds[5] = {1593, 1594, 1595, 1596, 1597};

kvAttendanceConfigTable *store() { return Model_ServiceLocator::getAttentanceConfigData(); }

// Day 1 is Monday and 7 is Sunday; the range is the caller's duty. The pointer leads into the
// given record, so it serves both reading and writing but must not outlive that record.
QString *dayField(schedule &s, int day)
{
    QString *fields[kWeekdays] = {&s.Mon, &s.Tue, &s.Wed, &s.Thu, &s.Fri, &s.Sat, &s.Sun};
    return fields[day - 1];
}

// The notice follows what the store wrote.
void showSaved(bool written)
{
    Msg()->setMsg(LoadStringFromID(written ? kTextSaved : kTextSaveFailed), written, 0, false, kWidgetNoticeMs, true);
}

// A spacing of -1 keeps the layout's default. The layout makes the child a child of the page, and
// the page gets its own parent when the stack takes it in.
QWidget *pageHolding(QWidget *child, const char *name, int spacing = -1)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->addWidget(child);
    return page;
}
} // namespace

kvAttendanceWidget::kvAttendanceWidget(QWidget *parent) : QWidget(parent)
{
    resize(939, 558);
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    // Buttons, text ids and stacked pages are matched by position, and showPage() uses one number
    // for both button and page, so a new page needs the same place in each.
    const char *names[kPages] = {"m_btnBasic", "m_btnWorkOverTime", "m_btnHoliday", "m_btnLeave", "m_btnPersonnel"};
    for (int i = 0; i < kPages; ++i) {
        m_buttons[i] = new KvFaceDevBtn(this);
        m_buttons[i]->setObjectName(QLatin1String(names[i]));
        m_buttons[i]->setFixedWidth(150);
        m_buttons[i]->setMinimumHeight(25);
        auto *row = new QHBoxLayout;
        row->addWidget(m_buttons[i]);
        column->addLayout(row);
    }
    column->addStretch(1);
    outer->addLayout(column);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(stackedWidget, 1);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("frame_basic"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto *frameLayout = new QVBoxLayout(frame);
    m_basic = new Attendance_BasicSetupWidget(frame);
    m_basic->setObjectName(QStringLiteral("basicSetupwidget"));
    frameLayout->addWidget(m_basic);
    stackedWidget->addWidget(pageHolding(frame, "basicSetupPage"));

    auto *scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the overtime page fill the view, with scrolling once the view is smaller than the
    // page's minimum size.
    scrollArea->setWidgetResizable(true);
    m_overtime = new Attendance_WorkOvertimeSetupWidget;
    m_overtime->setObjectName(QStringLiteral("workOvertimeWidget"));
    scrollArea->setWidget(m_overtime);
    stackedWidget->addWidget(pageHolding(scrollArea, "workOverTimeSetupPage"));

    m_holiday = new Attendance_HolidaySetupWidget;
    m_holiday->setObjectName(QStringLiteral("holidaySetupWidget"));
    stackedWidget->addWidget(pageHolding(m_holiday, "holidaySetupPage"));
    m_leave = new Attendance_LeaveSetupWidget;
    m_leave->setObjectName(QStringLiteral("leaveSetupWidget"));
    stackedWidget->addWidget(pageHolding(m_leave, "leaveSetupPage", 0));
    m_personnel = new Attendance_PersonnelManagementWidget;
    m_personnel->setObjectName(QStringLiteral("personnelManagementPage"));
    stackedWidget->addWidget(m_personnel);
    stackedWidget->setCurrentIndex(0);

    // Filling comes before connecting, so a save request raised by a page while it is being filled
    // would not write to the store.
    init();
    createConnect();
}

kvAttendanceWidget::~kvAttendanceWidget() = default;

void kvAttendanceWidget::init()
{
    for (int i = 0; i < kPages; ++i) {
        m_buttons[i]->setName(LoadStringFromID(kPageTextIds[i]));
        m_buttons[i]->setSelectedEx(i == 0, false);
        m_buttons[i]->hideClose();
        m_buttons[i]->setWordWrap(true);
        m_buttons[i]->setNameDirection(Qt::AlignRight | Qt::AlignVCenter);
    }
    stackedWidget->setCurrentIndex(0);
    getBasicRulesData();
    getWorkOvertimeData();
    if (store())
        m_holiday->setHolidayData(store()->getholiday());
    // The leave types come from static functions of the store class, so unlike the holidays they
    // need no store object.
    m_leave->setLeaveTypeData(getGroupList(), getChirdMap());
}

void kvAttendanceWidget::createConnect()
{
    connect(m_buttons[BasicPage], &KvFaceDevBtn::btnClicked, this, &kvAttendanceWidget::OnBasicPageClick);
    connect(m_buttons[OvertimePage], &KvFaceDevBtn::btnClicked, this, &kvAttendanceWidget::OnWorkOverTimePageClick);
    connect(m_buttons[HolidayPage], &KvFaceDevBtn::btnClicked, this, &kvAttendanceWidget::OnHolidayPageClick);
    connect(m_buttons[LeavePage], &KvFaceDevBtn::btnClicked, this, &kvAttendanceWidget::OnLeavePageClick);
    connect(m_buttons[PersonnelPage], &KvFaceDevBtn::btnClicked, this, &kvAttendanceWidget::OnPersonnelPageClick);
    connect(m_basic, &Attendance_BasicSetupWidget::saveDataReq, this, &kvAttendanceWidget::insertBasicRulesData);
    connect(m_overtime, &Attendance_WorkOvertimeSetupWidget::saveDataReq, this,
            &kvAttendanceWidget::insertWorkOvertimeData);
}

int kvAttendanceWidget::currentPage() const { return stackedWidget->currentIndex(); }

void kvAttendanceWidget::showPage(int page)
{
    // Each button is set anew on every change, so the one for the shown page is the only one left
    // selected.
    stackedWidget->setCurrentIndex(page);
    for (int i = 0; i < kPages; ++i)
        m_buttons[i]->setSelectedEx(i == page, false);
}

void kvAttendanceWidget::OnBasicPageClick() { showPage(BasicPage); }
void kvAttendanceWidget::OnWorkOverTimePageClick() { showPage(OvertimePage); }
void kvAttendanceWidget::OnHolidayPageClick() { showPage(HolidayPage); }
void kvAttendanceWidget::OnLeavePageClick() { showPage(LeavePage); }

void kvAttendanceWidget::OnPersonnelPageClick()
{
    showPage(PersonnelPage);
    // Opening this page also writes the leave types as they stand on the leave page, edited or
    // not.
    saveLeaveTypeData();
}

// Passes the device on without switching to the personnel page.
void kvAttendanceWidget::setAttendanceDev(DeviceIteminfo *device) { m_personnel->quickOpenSelectDev(device); }

// Without a store the page keeps the values it already has. insertBasicRulesData() reads the same
// fields back, so a field added here needs its counterpart there.
void kvAttendanceWidget::getBasicRulesData()
{
    if (!store())
        return;
    const basic b = store()->getbasic();
    m_basic->setWeekConfig(b.Weekend_settings);
    m_basic->setLateMinute(b.Late);
    m_basic->setLeaveEarlyMinute(b.Leave_early);
    m_basic->setNoSignInRes(b.No_sign_in);
    m_basic->setNoSignOutRes(b.Not_signed_out);
    m_basic->setOnDutyTime(b.On_duty_time);
    m_basic->setOffDutyTime(b.Off_duty_time);
    m_basic->setOutEffectiveTime(b.Out_effective_time[0], b.Out_effective_time[1]);
    m_basic->setInEffectiveTime(b.In_effective_time[0], b.In_effective_time[1]);
    m_basic->setRestTime(b.Rest_time);
    m_basic->setRestConfig(b.Rest_config);
}

void kvAttendanceWidget::getWorkOvertimeData()
{
    if (!store())
        return;
    const ScheduleMap levels = store()->getSchedule();
    bool methodSeen = false;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        // A grade without a record keeps what the page already shows.
        if (!it.value())
            continue;
        // A copy: the page keeps nothing of the store's records.
        schedule s = *it.value();
        const int grade = it.key();
        m_overtime->setGradeState(grade, s.Level_state);
        for (int day = 1; day <= kWeekdays; ++day)
            m_overtime->setScheduleData(grade, day, *dayField(s, day));
        m_overtime->setGradeMagnification(grade, s.Hour_ratio);
        // A nonzero Weekend_overtime selects its grade as the method. The reset to 0 waits for
        // grade 3, when the others have been seen: 0,1,0 for grades 1 to 3 selects 2, and 0,0,0
        // selects 0.
        if (s.Weekend_overtime != 0) {
            m_overtime->setCalculationMethod(grade);
            methodSeen = true;
        } else if (grade == kGradeCount && !methodSeen) {
            m_overtime->setCalculationMethod(0);
        }
    }
}

void kvAttendanceWidget::insertBasicRulesData()
{
    basic b;
    b.Weekend_settings = m_basic->getWeekConfig();
    b.Late = m_basic->getLateMinute();
    b.Leave_early = m_basic->getLeaveEarlyMinute();
    b.No_sign_in = m_basic->getNoSignInRes();
    b.Not_signed_out = m_basic->getNoSignOutRes();
    b.On_duty_time = m_basic->getOnDutyTime();
    b.Off_duty_time = m_basic->getOffDutyTime();
    m_basic->getOutEffectiveTime(b.Out_effective_time[0], b.Out_effective_time[1]);
    m_basic->getInEffectiveTime(b.In_effective_time[0], b.In_effective_time[1]);
    QList<Attendance_Rest_Time> rests;
    m_basic->getRestTime(rests);
    // The rest periods become one text with a hyphen inside a period and a space between periods,
    // such as "12:00-13:00 18:00-18:30"; no periods give an empty text. getBasicRulesData() hands
    // the stored text to setRestTime(), so both sides depend on this format.
    QStringList periods;
    for (const Attendance_Rest_Time &r : qAsConst(rests))
        periods << KvTime::toString(r.start, QStringLiteral("hh:mm")) + QLatin1Char('-') +
                       KvTime::toString(r.end, QStringLiteral("hh:mm"));
    b.Rest_time = periods.join(QLatin1Char(' '));
    b.Rest_config = m_basic->getRestConfig();
    // A missing store counts as a failed write, and the short circuit keeps it from being called.
    showSaved(store() && store()->insertBasicRulesData(b));
}

void kvAttendanceWidget::insertWorkOvertimeData()
{
    ScheduleMap levels;
    for (int grade = 1; grade <= kGradeCount; ++grade) {
        // Each grade is its own record handed to the store by value.
        auto s = QSharedPointer<schedule>::create();
        // Switched-off grades are stored too, with their times and ratio, so the record count does
        // not depend on the switches.
        s->Level_state = m_overtime->getGradeState(grade);
        for (int day = 1; day <= kWeekdays; ++day)
            *dayField(*s, day) = m_overtime->getScheduleData(grade, day);
        s->Hour_ratio = m_overtime->getGradeMagnification(grade);
        s->Weekend_overtime = m_overtime->getCalculationMethod();
        levels.insert(grade, s);
    }
    showSaved(store() && store()->insertWorkOvertimeData(levels));
}

// Answers from the store, not from the page, so unsaved holiday edits are not in the result.
QList<Holiday_data_> kvAttendanceWidget::getHolidayData() const
{
    return store() ? store()->getholiday() : QList<Holiday_data_>();
}

QStringList kvAttendanceWidget::getGroupList() const
{
    QStringList groups;
    kvAttendanceConfigTable::getGroupList(groups);
    // Stored names are translated for display here; saveLeaveTypeData() translates them back
    // before writing.
    return setGroupLeaveTranslate(groups);
}

QMap<QString, QStringList> kvAttendanceWidget::getChirdMap() const
{
    QMap<QString, QStringList> types;
    kvAttendanceConfigTable::getChirdMap(types);
    return setChirdLeaveTranslate(types);
}

// Writes the list as the page holds it at this moment; without a store nothing happens.
void kvAttendanceWidget::insertHolidayData()
{
    if (store())
        store()->insertHolidayData(m_holiday->getHolidayData());
}

bool kvAttendanceWidget::saveLeaveTypeData()
{
    // Groups and types are both taken from the page before the write, and the result tells whether
    // that write succeeded.
    const QStringList groups = m_leave->saveGroupData();
    const QMap<QString, QStringList> types = m_leave->saveChirdData();
    // One replacing write: a failed statement leaves the stored types whole.
    return kvAttendanceConfigTable::replaceLeaveTypeData(GroupLeaveTranslateEng(groups), ChirdLeaveTranslateEng(types));
}

// Covers holidays and leave types; the basic and overtime rules are written when their pages send
// saveDataReq.
void kvAttendanceWidget::saveSQLData()
{
    insertHolidayData();
    saveLeaveTypeData();
}
