#include "KvDateTimeEdit.h"

#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClock.h"
#include "KvDate.h"
#include "KvEditionLook.h"
#include "ResFun.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
const int kReopenGuardMs = 300;
const int kTimeSlots = 48;
const int kSlotSecs = 30 * 60;
const int kFrameHeight = 200;
const int kStandardScreenHeight = 1080;

// Screens of 2160, 3240 ... pixels get a proportionally larger pop-up.
int screenScale()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const int h = s ? s->geometry().height() : kStandardScreenHeight;
    return (h > kStandardScreenHeight && h % kStandardScreenHeight == 0) ? h / kStandardScreenHeight : 1;
}

QIcon dropDownIcon() { return QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("common/datetime-drop-down"))); }
} // namespace

// ---- KvDateTimeEditPopup --------------------------------------------------

KvDateTimeEditPopup::KvDateTimeEditPopup(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_lastHideMs(kv::clock().monotonicMs())
{
    setObjectName(QStringLiteral("KvDateTimeEditPopup"));
    const int scale = screenScale();
    setFixedSize(kWidth * scale, kHeight * scale);
    m_calendar = new KvCalendar(this);
    m_title = new QLabel(LoadStringFromID(201), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFixedHeight(28);
    m_timeList = new QListWidget(this);
    m_timeList->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < kTimeSlots; ++i)
        m_timeList->addItem(KvTime::toString(QTime(0, 0).addSecs(i * kSlotSecs), QStringLiteral("hh:mm:ss")));
    m_timeEdit = new QTimeEdit(this);
    m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFixedHeight(kFrameHeight * scale);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(3, 1, 3, 3);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(m_title);
    frameLayout->addWidget(m_timeList);
    frameLayout->addWidget(m_timeEdit);
    m_ok = new QPushButton(LoadStringFromID(312), this);
    m_ok->setObjectName(QStringLiteral("tablebtn"));
    m_ok->setFixedHeight(25);
    m_ok->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    top->addWidget(m_calendar);
    top->addWidget(m_frame);
    layout->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);

    connect(m_ok, &QPushButton::clicked, this, &KvDateTimeEditPopup::yesResponse);
    connect(m_calendar, &KvCalendar::dateChanged, this, &KvDateTimeEditPopup::yesResponse);
    connect(m_calendar, &KvCalendar::monthChanged, this, &KvDateTimeEditPopup::yesResponse);
    connect(m_calendar, &KvCalendar::monthChanged, this, &KvDateTimeEditPopup::monthChanged);
    connect(m_timeEdit, &QTimeEdit::timeChanged, this, &KvDateTimeEditPopup::yesResponse);
    connect(m_timeList, &QListWidget::currentItemChanged, this, &KvDateTimeEditPopup::currentItemChanged);
}

void KvDateTimeEditPopup::setCurrentDateTime(const QDateTime &dt)
{
    m_timeEdit->setTime(dt.time());
    m_calendar->setSelectDate(dt.date());
}

void KvDateTimeEditPopup::sethideTime()
{
    m_title->hide();
    m_timeList->hide();
    m_timeEdit->hide();
}

QDateTime KvDateTimeEditPopup::valueWith(const QTime &time, bool dateOnly) const
{
    const QString day = KvDate::toString(m_calendar->getSelectDate(), QStringLiteral("yyyy-M-d"));
    if (dateOnly)
        return QDateTime::fromString(day, QStringLiteral("yyyy-M-d"));
    return QDateTime::fromString(day + QLatin1Char(' ') + KvTime::toString(time, QStringLiteral("HH:mm:ss")),
                                 QStringLiteral("yyyy-M-d HH:mm:ss"));
}

void KvDateTimeEditPopup::yesResponse()
{
    if (m_calendar->getSelectDates().isEmpty())
        return;
    emit currentDateTimeChanged(valueWith(m_timeEdit->time(), m_onlyDate));
}

void KvDateTimeEditPopup::currentItemChanged(QListWidgetItem *current, QListWidgetItem *)
{
    if (!current)
        return;
    const bool blocked = m_timeEdit->blockSignals(true);
    m_timeEdit->setTime(QTime::fromString(current->text(), QStringLiteral("HH:mm:ss")));
    m_timeEdit->blockSignals(blocked);
    if (m_calendar->getSelectDates().isEmpty())
        return;
    emit currentDateTimeChanged(valueWith(m_timeEdit->time(), false));
}

void KvDateTimeEditPopup::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

void KvDateTimeEditPopup::hideEvent(QHideEvent *event)
{
    m_lastHideMs = kv::clock().monotonicMs();
    QFrame::hideEvent(event);
}

void KvDateTimeEditPopup::setRecordFlag(QDate date) { m_calendar->setRecordFlag(date); }
void KvDateTimeEditPopup::clearRecordFlag(QDate date) { m_calendar->clearRecordFlag(date); }
void KvDateTimeEditPopup::clearAllRecordFlag() { m_calendar->clearAllRecordFlag(); }
bool KvDateTimeEditPopup::curDateHasRecord() const { return m_calendar->curDateHasRecord(); }

// ---- KvDateTimeEdit -------------------------------------------------------

KvDateTimeEdit::KvDateTimeEdit(QWidget *parent) : kvBaseLineEdit(parent)
{
    setReadOnly(true);
    m_date = QDate::currentDate();
    m_dateTime = QDateTime::currentDateTime();
    setText(KvDate::display(m_date, KvDate::DisplayDateFormat(0)));
    setTextMargins(0, 0, 0, 0);
    m_action = new QAction(dropDownIcon(), QString(), this);
    addAction(m_action, QLineEdit::TrailingPosition);
    m_popup = new KvDateTimeEditPopup(nullptr);
    connect(m_popup, &KvDateTimeEditPopup::currentDateTimeChanged, this, &KvDateTimeEdit::currentDateTimeChanged);
    connect(m_popup, &KvDateTimeEditPopup::monthChanged, this, &KvDateTimeEdit::monthChanged);
    connect(m_action, &QAction::triggered, this, &KvDateTimeEdit::popupShow);
}

KvDateTimeEdit::~KvDateTimeEdit() { delete m_popup; }

void KvDateTimeEdit::setDateTime(QDateTime dt)
{
    m_dateTime = dt;
    m_time = dt.time();
    m_date = dt.date();
    setText(KvDateTime::display(dt, KvDateTime::DisplayDateTimeFormat(0)));
}

void KvDateTimeEdit::setDate(QDate d)
{
    m_date = d;
    m_dateTime = QDateTime(d, m_dateTime.time());
    setText(KvDate::display(d, KvDate::DisplayDateFormat(0)));
}

void KvDateTimeEdit::setTime(QTime t)
{
    m_time = t;
    m_dateTime = QDateTime(m_dateTime.date(), t);
    setText(KvDateTime::display(m_dateTime, KvDateTime::DisplayDateTimeFormat(0)));
}

void KvDateTimeEdit::setonlydate(bool on)
{
    m_onlyDate = on;
    if (!on)
        return;
    m_popup->setOnlyDate(true);
    m_popup->sethideTime();
    setText(KvDate::display(QDate::currentDate(), KvDate::DisplayDateFormat(0)));
}

void KvDateTimeEdit::setRecordFlag(QDate date) { m_popup->setRecordFlag(date); }
void KvDateTimeEdit::clearRecordFlag(QDate date) { m_popup->clearRecordFlag(date); }
void KvDateTimeEdit::clearAllRecordFlag() { m_popup->clearAllRecordFlag(); }
bool KvDateTimeEdit::curDateHasRecord() const { return m_popup->curDateHasRecord(); }
KvCalendar *KvDateTimeEdit::GetCalendar() const { return m_popup->GetCalendar(); }

QPoint KvDateTimeEdit::popupPosition(const QPoint &g, const QSize &edit, const QSize &screen)
{
    const int x = g.x() <= screen.width() / 2 ? g.x() + edit.width() : g.x() - KvDateTimeEditPopup::kWidth;
    const int y = g.y() <= screen.height() / 2 ? g.y() : g.y() + edit.height() - KvDateTimeEditPopup::kRequestedHeight;
    return QPoint(x, y);
}

void KvDateTimeEdit::popupShow()
{
    if (kv::clock().monotonicMs() - m_popup->lastHideMs() <= kReopenGuardMs)
        return;
    const QPoint g = mapToGlobal(QPoint(0, 0));
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
    const QPoint at = popupPosition(g, size(), screenSize);
    m_popup->setGeometry(at.x(), at.y(), KvDateTimeEditPopup::kWidth, KvDateTimeEditPopup::kRequestedHeight);
    m_popup->timeEdit()->setTime(m_dateTime.time());
    m_popup->GetCalendar()->setSelectDate(m_dateTime.date());
    m_popup->show();
    emit monthChanged(m_popup->GetCalendar()->GetCurrentDate());
}

void KvDateTimeEdit::currentDateTimeChanged(const QDateTime &datetime)
{
    m_dateTime = datetime;
    m_date = datetime.date();
    m_time = datetime.time();
    if (m_onlyDate)
        setText(KvDate::display(m_date, KvDate::DisplayDateFormat(0)));
    else
        setText(KvDateTime::display(datetime, KvDateTime::DisplayDateTimeFormat(0)));
    emit dateChangeEvent(datetime);
}

void KvDateTimeEdit::hideEvent(QHideEvent *event)
{
    m_popup->hide();
    kvBaseLineEdit::hideEvent(event);
}

// ---- periodDateTimePopup --------------------------------------------------

periodDateTimePopup::periodDateTimePopup(QWidget *parent, bool withDate) : QFrame(parent), m_withDate(withDate)
{
    init();
    initTime();
    setWindowFlags(windowFlags() | Qt::Popup);
    connect(m_startEdit, &QTimeEdit::dateTimeChanged, this, &periodDateTimePopup::onTimeChange);
    connect(m_endEdit, &QTimeEdit::dateTimeChanged, this, &periodDateTimePopup::onTimeChange);
    connect(m_calendar, &KvCalendar::dateChanged, this, &periodDateTimePopup::onTimeChange);
}

void periodDateTimePopup::init()
{
    m_startLabel = new QLabel(LoadStringFromID(264), this);
    m_endLabel = new QLabel(LoadStringFromID(77), this);
    m_startEdit = new QTimeEdit(this);
    m_endEdit = new QTimeEdit(this);
    m_startEdit->setMinimumHeight(35);
    m_endEdit->setMinimumHeight(35);
    m_calendar = new KvCalendar(this);
    auto *layout = new QVBoxLayout(this);
    if (m_withDate)
        layout->addWidget(m_calendar);
    else
        m_calendar->hide();
    layout->addWidget(m_startLabel);
    layout->addWidget(m_startEdit);
    layout->addWidget(m_endLabel);
    layout->addWidget(m_endEdit);
    if (kvEditionLook().denvar) {
        layout->setContentsMargins(0, 0, 0, 0);
        setStyleSheet(QStringLiteral("periodDateTimePopup{border: 0px;}"));
    }
}

void periodDateTimePopup::initTime()
{
    m_startEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_endEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_startEdit->setTime(QTime(0, 0, 0));
    m_endEdit->setTime(QTime(23, 59, 59));
    m_calendar->setSelectDate(QDate::currentDate());
}

QDateTime periodDateTimePopup::startValue() const { return QDateTime(m_calendar->getSelectDate(), m_startEdit->time()); }
QDateTime periodDateTimePopup::endValue() const { return QDateTime(m_calendar->getSelectDate(), m_endEdit->time()); }

void periodDateTimePopup::onTimeChange()
{
    if (m_withDate)
        emit curDateTimeChange(startValue(), endValue());
    else
        emit curTimeChange(m_startEdit->time(), m_endEdit->time());
}

void periodDateTimePopup::closeEvent(QCloseEvent *event)
{
    if (m_withDate)
        emit periodDateTimeClose(startValue(), endValue());
    else
        emit periodTimeClose(m_startEdit->time(), m_endEdit->time());
    event->ignore();
    hide();
}

// ---- periodDateTimeEdit ---------------------------------------------------

periodDateTimeEdit::periodDateTimeEdit(QWidget *parent, bool withDate)
    : kvBaseLineEdit(parent), m_withDate(withDate)
{
    init();
    initTimeStr();
}

periodDateTimeEdit::~periodDateTimeEdit() { delete m_popup; }

void periodDateTimeEdit::init()
{
    m_popup = new periodDateTimePopup(nullptr, m_withDate);
    m_action = new QAction(dropDownIcon(), QString(), this);
    m_action->setCheckable(true);
    addAction(m_action, QLineEdit::TrailingPosition);
    if (!kvEditionLook().denvar)
        m_popup->setFixedSize(300, m_withDate ? 400 : 130);
    connect(m_popup, &periodDateTimePopup::curDateTimeChange, this, [this](QDateTime s, QDateTime e) {
        m_start = s.time();
        m_end = e.time();
    });
    connect(m_popup, &periodDateTimePopup::curTimeChange, this, [this](QTime s, QTime e) {
        m_start = s;
        m_end = e;
    });
    connect(m_popup, &periodDateTimePopup::periodDateTimeClose, this,
            [this](QDateTime s, QDateTime e) { onClosed(s.time(), e.time()); });
    connect(m_popup, &periodDateTimePopup::periodTimeClose, this, [this](QTime s, QTime e) { onClosed(s, e); });
    connect(m_action, &QAction::toggled, this, [this](bool) {
        if (!parentWidget())
            return;
        const QPoint g = mapToGlobal(QPoint(0, 0));
        m_popup->move(g.x() + width() + 5, g.y() - m_popup->height());
        if (m_shown) {
            m_shown = false;
            return;
        }
        m_popup->show();
        m_shown = true;
    });
}

void periodDateTimeEdit::initTimeStr()
{
    setReadOnly(true);
    m_start = QTime(0, 0, 0);
    m_end = QTime(23, 59, 59);
    setText(QStringLiteral("%1 -- %2").arg(KvTime::toString(m_start, QStringLiteral("hh:mm:ss")),
                                           KvTime::toString(m_end, QStringLiteral("hh:mm:ss"))));
}

void periodDateTimeEdit::onClosed(const QTime &start, const QTime &end)
{
    m_start = start;
    m_end = end;
    setText(QStringLiteral("%1 -- %2").arg(KvTime::toString(start, QStringLiteral("hh:mm:ss")),
                                           KvTime::toString(end, QStringLiteral("hh:mm:ss"))));
    if (parentWidget()) {
        const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
        if (!onScreen.contains(QCursor::pos()))
            m_shown = false;
    }
}

QString periodDateTimeEdit::getStartTime() const { return KvTime::toString(m_start, QStringLiteral("hh:mm:ss")); }
QString periodDateTimeEdit::getEndTime() const { return KvTime::toString(m_end, QStringLiteral("hh:mm:ss")); }

void periodDateTimeEdit::hideEvent(QHideEvent *event)
{
    m_popup->hide();
    kvBaseLineEdit::hideEvent(event);
}
