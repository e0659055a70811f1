#include "Attendance_HolidaySetupWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvCalendars.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvHolidaySetupDelegate.h"
#include "KvHolidaySetupModel.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvAttendanceLook.h"
#include "kvHolidayAddWidget.h"
#include "kvTriStateHeaderView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2050;
constexpr int kTextOverlap = 1592;
// The mark beside the calendar for a date on which several holidays fall.
constexpr int kTextSeveralHolidays = 1268;
constexpr int kHolidayNoticeMs = 3000;
constexpr int kDateColumn = 4;
constexpr int kYearsCompared = 4;

QIcon holidayIcon(const char *name) { return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, "png")); }

// The day d moved to the same month and day of year; invalid when that day
// does not exist there (29 February).
QDate inYear(const QDate &d, int year) { return QDate(year, d.month(), d.day()); }

// Every day of the holiday, moved into year, exists there.
bool daysExistIn(const Holiday_data_ &h, int year)
{
    for (int i = 0; i < h.Days; ++i)
        if (!inYear(h.Date.addDays(i), year).isValid())
            return false;
    return true;
}

bool repeatsIn(const Holiday_data_ &h, int year) { return h.Annual_cycle && year >= h.Date.year(); }

QString gradeText(int grade)
{
    switch (grade) {
    case 0:
        return LoadStringFromID(1578);
    case 1:
        return LoadStringFromID(1575);
    case 2:
        return LoadStringFromID(1576);
    default:
        return LoadStringFromID(1577);
    }
}
} // namespace

Attendance_HolidaySetupWidget::Attendance_HolidaySetupWidget(QWidget *parent) : QWidget(parent)
{
    init();
    createConnect();
    calendarDateChange(QDate::currentDate());
}

void Attendance_HolidaySetupWidget::init()
{
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    m_btnAdd = new QToolButton(this);
    m_btnDelete = new QToolButton(this);
    m_spinBoxYear = new QSpinBox(this);
    buttons->addWidget(m_btnAdd);
    buttons->addWidget(m_btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(m_spinBoxYear);
    left->addLayout(buttons);
    tableView = new QTableView(this);
    left->addWidget(tableView);
    outer->addLayout(left, 1);
    m_btnShow = new QToolButton(this);
    m_btnShow->setMaximumWidth(10);
    m_btnShow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    outer->addWidget(m_btnShow);
    verticalLayout_3 = new QVBoxLayout;
    scrollArea = new QScrollArea(this);
    scrollArea->setWidgetResizable(true);
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("widget_Msg"));
    auto *panelLayout = new QVBoxLayout(panel);
    m_labTime = new QLabel(panel);
    m_labHint = new QLabel(panel);
    panelLayout->addWidget(m_labTime);
    panelLayout->addWidget(m_labHint);
    auto *details = new QGridLayout;
    m_labHint2 = new QToolButton(panel);
    for (int i = 0; i < kShownHolidayLines; ++i) {
        m_labDetails[i] = new QLabel(panel);
        m_labDetails[i]->setWordWrap(true);
        m_labHoliday[i] = new QLabel(panel);
        m_labHoliday[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        details->addWidget(m_labDetails[i], i, 0);
        details->addWidget(m_labHoliday[i], i, 2);
    }
    details->addWidget(m_labHint2, 0, 1);
    details->setColumnStretch(0, 1);
    m_labDetails[3]->setText(QStringLiteral("..."));
    m_labHoliday[3]->setText(QStringLiteral("..."));
    panelLayout->addLayout(details);
    panelLayout->addStretch(1);
    scrollArea->setWidget(panel);
    verticalLayout_3->addWidget(scrollArea);
    outer->addLayout(verticalLayout_3);

    m_spinBoxYear->hide();
    const kvattendancelook::Editions e = kvattendancelook::editions();
    if (e.gray) {
        panel->setStyleSheet(QStringLiteral("background-color:#777777"));
        m_spinBoxYear->setStyleSheet(QStringLiteral("background-color:#777777"));
        m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(65, 67, 69); border:0px;"));
    } else if (e.dark) {
        m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(107, 107, 107); border:0px;"));
    } else if (e.lilac) {
        m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(188, 162, 205); border:0px;"));
    } else if (e.sand) {
        m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(235, 189, 159); border:0px;"));
    } else {
        m_btnShow->setStyleSheet(QStringLiteral("background-color: rgb(166, 191, 205); border:0px;"));
    }
    m_btnShow->setIcon(holidayIcon("preview/show"));
    m_btnShow->setObjectName(QStringLiteral("showorhide"));
    m_btnAdd->setIcon(holidayIcon("Equipmentmanagement/AddDevice"));
    m_btnAdd->setText(LoadStringFromID(720));
    m_btnDelete->setIcon(holidayIcon("Equipmentmanagement/DeleteDevice"));
    m_btnDelete->setText(LoadStringFromID(54));
    for (QToolButton *b : {m_btnAdd, m_btnDelete}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(60, 25);
    }
    m_labTime->setStyleSheet(QStringLiteral("QLabel{font-size: 13px;}"));
    m_labHint->setStyleSheet(QStringLiteral("QLabel{font-size: 13px;}"));
    m_labHint->setText(LoadStringFromID(1572));
    const QString detailStyle = e.dark ? QStringLiteral("QLabel{font-size: 13px;color:rgb(221,221,221,200);}")
                                       : QStringLiteral("QLabel{font-size: 13px;color:rgb(129,120,137);}");
    for (int i = 0; i < kShownHolidayLines; ++i) {
        m_labHoliday[i]->setStyleSheet(QStringLiteral("QLabel{font-size: 14px;}"));
        m_labDetails[i]->setStyleSheet(detailStyle);
    }
    m_labHint2->setEnabled(false);
    m_labHint2->setObjectName(QStringLiteral("HolidayToolBtn"));
    m_labHint2->setIcon(QIcon(QStringLiteral(":/png/res/darkgreen/png/common/CustomDialog/holiday_info.svg")));
    m_labHint2->setText(LoadStringFromID(kTextSeveralHolidays));
    m_labHint2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_labHint2->setToolTip(LoadStringFromID(1573));
    m_btnDelete->setEnabled(false);
    m_spinBoxYear->setRange(kFirstYear, kLastYear);

    tableView->verticalHeader()->hide();
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setAlternatingRowColors(true);
    tableView->setShowGrid(false);
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setMouseTracking(true);
    m_headerView = new KvHolidaySetupHeaderView(Qt::Horizontal, this);
    tableView->setHorizontalHeader(m_headerView);
    m_headerView->setMouseTracking(true);
    // A stretched last column is never made narrower than the width it had
    // when it came: from the least width it shares the table like the others
    // and a narrow table does not scroll sideways.
    m_headerView->setDefaultSectionSize(m_headerView->minimumSectionSize());
    m_headerView->setStretchLastSection(true);
    m_headerView->setSortIndicatorShown(true);
    m_model = new KvHolidaySetupModel(this);
    tableView->setModel(m_model);
    m_delegate = new KvHolidaySetupDelegate(this);
    tableView->setItemDelegate(m_delegate);
    m_headerView->setSectionResizeMode(QHeaderView::Stretch);
    m_headerView->setSectionResizeMode(0, QHeaderView::Fixed);
    m_headerView->resizeSection(0, 15);

    m_calendar = new KvHolidayCalendar(QDate::currentDate(), this);
    verticalLayout_3->insertWidget(0, m_calendar);
}

void Attendance_HolidaySetupWidget::createConnect()
{
    connect(m_calendar, &KvHolidayCalendar::dateChanged, this, &Attendance_HolidaySetupWidget::calendarDateChange);
    connect(m_btnShow, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::OnBtnShowOrHide);
    connect(m_spinBoxYear, qOverload<int>(&QSpinBox::valueChanged), this,
            &Attendance_HolidaySetupWidget::curYearChange);
    connect(m_model, &KvHolidaySetupModel::changeCheckBox, m_headerView,
            &KvHolidaySetupHeaderView::onCheckStateChangeToTable);
    connect(m_headerView, &KvHolidaySetupHeaderView::checkStateChange, m_model,
            &KvHolidaySetupModel::changeSubCheckBox);
    connect(tableView, &QTableView::clicked, this, &Attendance_HolidaySetupWidget::clickTableItem);
    connect(m_headerView, &QHeaderView::sectionClicked, m_model, &KvHolidaySetupModel::sortByColumnRes);
    connect(m_btnAdd, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::addHoliday);
    connect(m_btnDelete, &QToolButton::clicked, this, &Attendance_HolidaySetupWidget::deleteHoliday);
    connect(m_delegate, &KvHolidaySetupDelegate::modifyHoliday, this, &Attendance_HolidaySetupWidget::modifyHoliday);
    connect(m_model, &KvHolidaySetupModel::deleteBtnEnableSig, m_btnDelete, &QToolButton::setEnabled);
    connect(tableView, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() >= 1 && index.column() <= 5)
            modifyHoliday(index.sibling(index.row(), 1).data().toString());
    });
}

int Attendance_HolidaySetupWidget::shownYear() const { return m_spinBoxYear->value(); }

QList<Holiday_data_> Attendance_HolidaySetupWidget::getEffectiveHoliday(const QList<Holiday_data_> &list, int year)
{
    QList<Holiday_data_> out;
    for (const Holiday_data_ &h : list) {
        if (repeatsIn(h, year)) {
            if (daysExistIn(h, year))
                out << h;
        } else if (h.Date.year() == year) {
            out << h;
        }
    }
    return out;
}

QList<Holiday_data_> Attendance_HolidaySetupWidget::getHolidayLists(const QList<Holiday_data_> &list,
                                                                    const QDate &date)
{
    QList<Holiday_data_> out;
    for (const Holiday_data_ &h : list) {
        QDate first = h.Date;
        if (repeatsIn(h, date.year())) {
            if (!daysExistIn(h, date.year()))
                continue;
            first = inYear(h.Date, date.year());
        }
        if (first.isValid() && first <= date && date <= first.addDays(h.Days - 1))
            out << h;
    }
    return out;
}

bool Attendance_HolidaySetupWidget::isHolidayOverlap(const Holiday_data_ &holiday, const QList<Holiday_data_> &list)
{
    if (!holiday.Annual_cycle) {
        for (int i = 0; i < holiday.Days; ++i)
            if (getHolidayLists(list, holiday.Date.addDays(i)).size() >= 2)
                return true;
        return false;
    }
    for (const Holiday_data_ &o : list) {
        if (o.Holiday == holiday.Holiday)
            continue;
        const QList<Holiday_data_> pair{o, holiday};
        if (!o.Annual_cycle) {
            for (int i = 0; i < o.Days; ++i)
                if (getHolidayLists(pair, o.Date.addDays(i)).size() == 2)
                    return true;
            continue;
        }
        const int base = qMax(o.Date.year(), holiday.Date.year());
        QDate moved = o.Date;
        for (int step = 0; step < kYearsCompared; ++step) {
            moved = inYear(moved, base + step);
            if (!moved.isValid())
                break;
            if (!moved.addDays(o.Days - 1).isValid())
                continue;
            for (int j = 0; j < o.Days; ++j)
                if (getHolidayLists(pair, moved.addDays(j)).size() == 2)
                    return true;
        }
    }
    return false;
}

void Attendance_HolidaySetupWidget::reloadYear()
{
    m_model->setHolidayData(getEffectiveHoliday(m_holidayList, shownYear()));
}

void Attendance_HolidaySetupWidget::selectFirstRow()
{
    if (m_model->rowCount() == 0)
        return;
    const QModelIndex first = m_model->index(0, 0);
    tableView->setCurrentIndex(first);
    clickTableItem(first);
}

void Attendance_HolidaySetupWidget::setHolidayData(const QList<Holiday_data_> &list)
{
    if (list.isEmpty())
        return;
    m_holidayList = list;
    {
        const QSignalBlocker block(m_spinBoxYear);
        m_spinBoxYear->setValue(m_holidayList.first().Date.year());
    }
    m_calendar->setHoliday(m_holidayList);
    reloadYear();
    selectFirstRow();
}

void Attendance_HolidaySetupWidget::curYearChange(int year)
{
    const QDate current = m_calendar->getCurDate();
    m_calendar->setCurDate(current.addYears(year - current.year()));
    reloadYear();
    selectFirstRow();
}

void Attendance_HolidaySetupWidget::calendarDateChange(const QDate &date)
{
    if (date.year() != shownYear()) {
        m_spinBoxYear->setValue(date.year());
        return;
    }
    m_labTime->setText(KvDate::display(date, KvDate::DisplayDateFormat(0)));
    const QList<Holiday_data_> found = getHolidayLists(m_holidayList, date);
    for (int i = 0; i < kShownHolidayLines; ++i) {
        m_labHoliday[i]->hide();
        m_labDetails[i]->hide();
    }
    m_labHint2->hide();
    if (found.isEmpty()) {
        m_labDetails[0]->setText(LoadStringFromID(1574));
        m_labDetails[0]->show();
        return;
    }
    for (int i = 0; i < found.size(); ++i) {
        if (i == kShownHolidayLines - 1) {
            m_labHoliday[i]->show();
            m_labDetails[i]->show();
            break;
        }
        const Holiday_data_ &h = found.at(i);
        m_labHoliday[i]->setText(h.Holiday);
        m_labDetails[i]->setText(
            QStringLiteral("%1 %2 %3").arg(h.Holiday, LoadStringFromID(1579), gradeText(h.Grade)));
        m_labHoliday[i]->show();
        m_labDetails[i]->show();
        if (i == 1)
            m_labHint2->show();
    }
}

void Attendance_HolidaySetupWidget::clickTableItem(const QModelIndex &index)
{
    const QDate first = m_model->index(index.row(), kDateColumn).data(KvHolidaySetupModel::kCheckRole).toDate();
    const QDate shown = inYear(first, shownYear());
    if (shown.isValid())
        m_calendar->setCurDate(shown);
}

bool Attendance_HolidaySetupWidget::runHolidayDialog(const Holiday_data_ *edited, int titleId, Holiday_data_ &result)
{
    QStringList names;
    for (const Holiday_data_ &h : qAsConst(m_holidayList))
        names << h.Holiday;
    auto *content = new kvHolidayAddWidget(names);
    if (edited)
        content->setHolidayConfig(*edited);
    Dialog_Base dialog(content, LoadStringFromID(titleId), this, true, 0);
    const int code = kvwidgets::runDialog(&dialog);
    if (code != 0)
        return false;
    result = content->getHolidayConfig();
    return true;
}

void Attendance_HolidaySetupWidget::showChanged(const Holiday_data_ &holiday)
{
    if (isHolidayOverlap(holiday, m_holidayList))
        Msg()->setMsg(LoadStringFromID(kTextOverlap), false, 0, false, kHolidayNoticeMs, true);
    m_calendar->setHoliday(m_holidayList);
    if (holiday.Date.year() != shownYear()) {
        const QSignalBlocker block(m_spinBoxYear);
        m_spinBoxYear->setValue(holiday.Date.year());
    }
    reloadYear();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 1).data().toString() == holiday.Holiday) {
            tableView->setCurrentIndex(m_model->index(row, 0));
            clickTableItem(m_model->index(row, 0));
        }
    }
}

void Attendance_HolidaySetupWidget::addHoliday()
{
    Holiday_data_ added;
    if (!runHolidayDialog(nullptr, 720, added))
        return;
    m_holidayList << added;
    showChanged(added);
}

void Attendance_HolidaySetupWidget::modifyHoliday(const QString &name)
{
    int at = -1;
    for (int i = 0; i < m_holidayList.size() && at < 0; ++i)
        if (m_holidayList.at(i).Holiday == name)
            at = i;
    if (at < 0)
        return;
    const Holiday_data_ old = m_holidayList.at(at);
    Holiday_data_ changed;
    if (!runHolidayDialog(&old, 919, changed))
        return;
    m_holidayList[at] = changed;
    showChanged(changed);
}

void Attendance_HolidaySetupWidget::deleteHoliday()
{
    for (const QString &name : m_model->getDeleteHoliday()) {
        for (int i = 0; i < m_holidayList.size(); ++i) {
            if (m_holidayList.at(i).Holiday == name) {
                m_holidayList.removeAt(i);
                break;
            }
        }
    }
    m_calendar->setHoliday(m_holidayList);
    reloadYear();
    selectFirstRow();
}

void Attendance_HolidaySetupWidget::OnBtnShowOrHide()
{
    if (scrollArea->isHidden()) {
        scrollArea->show();
        m_calendar->show();
        m_btnShow->setIcon(holidayIcon("preview/show"));
    } else {
        scrollArea->hide();
        m_calendar->hide();
        m_btnShow->setIcon(holidayIcon("preview/hide"));
    }
}
