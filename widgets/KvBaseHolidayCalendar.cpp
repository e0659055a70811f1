/*
 * Shows one month as a grid of day buttons with holiday names, and moves by month, year, chosen
 * day or mouse wheel. Navigation runs through moveTo, which drops dates out of range, stores the
 * rest and calls calenderShow. That method hands dates, statuses and holiday names to the cells
 * and then emits dateChanged; each button paints itself from what it was given. A new holiday list
 * triggers the same refresh without moving the date. The constructor builds the widgets but fills
 * no page, so the cells get their dates from the first setCurDate or setHoliday.
 */
#include "KvBaseHolidayCalendar.h"

#include "CXmlLanguage.h"
#include "KvEditionLook.h"
#include "KvStyleSheet.h"
#include "PersianDate.h"
#include "ResFun.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

QStringList kvMonthNames();

// Week-day caption 1214 (Sunday) .. 1220 (Saturday); English where the
// language table has none.
QString kvWeekdayCaption(int id)
{
    const QString text = LoadStringFromID(id);
    if (!text.isEmpty())
        return text;
    // Qt counts Sunday as 7 while the captions start with it, so 1214 is mapped by hand. The
    // others follow by subtraction: 1215 gives 1 (Monday) and 1220 gives 6 (Saturday).
    const int qtDay = id == 1214 ? 7 : id - 1214; // Qt: Monday 1 .. Sunday 7
    return QLocale(QLocale::English, QLocale::UnitedStates).dayName(qtDay, QLocale::ShortFormat);
}

namespace {
const int kCell = 70;
const int kWeekCaptionFirstId = 1214;

KvStyleSheet &styleService()
{
    // Created on first use and then shared by all holiday buttons, so no cell carries a style
    // service of its own.
    static KvStyleSheet service;
    return service;
}
} // namespace

// ---- KvHolidayCalendarButton ----------------------------------------------

KvHolidayCalendarButton::KvHolidayCalendarButton(int index, QWidget *parent) : QPushButton(parent), m_index(index) {}

KvHolidayCalendarButton::~KvHolidayCalendarButton() = default;

void KvHolidayCalendarButton::SetDate(const QDate &date)
{
    m_date = date;
    // A non-null m_persian doubles as the flag for Persian mode. An invalid date leaves the old
    // value in place, which does not show because paintEvent stops on an invalid date.
    if (m_persian && date.isValid())
        *m_persian = PersianDate::GregorianToJalali(date);
    update();
}

void KvHolidayCalendarButton::SetDate(int y, int m, int d) { SetDate(QDate(y, m, d)); }

void KvHolidayCalendarButton::SetHoliday(const QString &name)
{
    m_holiday = name;
    update();
}

void KvHolidayCalendarButton::select(ButtonStatus status)
{
    // calenderShow calls this for each cell on every refresh, so restyling is limited to real
    // changes of status. The repaint below is requested either way, as the date or holiday may
    // have changed under the same status.
    if (status != m_status) {
        styleService().KvHolidayCalendarButton_(QStringLiteral("select_true"), this, status);
        m_status = status;
    }
    update();
}

void KvHolidayCalendarButton::SetPersianDateMode(bool on) { kvSetPersianMode(m_persian, m_date, on); }

void KvHolidayCalendarButton::paintEvent(QPaintEvent *event)
{
    // The normal button goes first, so that the holiday fill, texts and dot land on top of it.
    QPushButton::paintEvent(event);
    if (!m_date.isValid())
        return;
    QPainter p(this);
    const int w = width();
    const int h = height();
    // A selected day skips this fill, which would otherwise cover its selection background. The
    // rectangle stays one pixel inside the cell, leaving the outer edge visible.
    if (!m_holiday.isEmpty() && m_status != Selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kvEditionLook().ruskel ? QColor(107, 107, 107) : QColor(231, 239, 244));
        p.drawRect(1, 1, w - 2, h - 2);
    }
    // Restores a pen after the fill above switched it off; with NoPen the texts would not appear.
    p.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics fm = p.fontMetrics();
    const QString day = QString::number(m_persian ? m_persian->Day() : m_date.day());
    // drawText takes the baseline as y, hence the text height is added to the 8 pixel margin.
    p.drawText(8, fm.boundingRect(day).height() + 8, day);
    if (!m_holiday.isEmpty()) {
        // Ten pixels stay free on each side: in a 70 pixel cell a name wider than 50 pixels is cut
        // and ends in an ellipsis.
        const QString name = fm.elidedText(m_holiday, Qt::ElideRight, w - 20);
        const QRect r = fm.boundingRect(name);
        p.drawText((w - r.width()) / 2, (h - r.height()) / 2 + r.height(), name);
    }
    // Today's dot is left out on filler cells of neighbouring months, but a selected today still
    // gets it. In a 70 by 70 cell it covers x 33 to 36 and y 58 to 61, since both corner points
    // belong to the rectangle.
    if (m_date == QDate::currentDate() && m_status != OtherMonth) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(135, 135, 135));
        p.drawEllipse(QRect(QPoint(w / 2 - 2, h - 12), QPoint(w / 2 + 1, h - 9)));
    }
}

// ---- KvBaseHolidayCalendar ------------------------------------------------

KvBaseHolidayCalendar::KvBaseHolidayCalendar(const QDate &date, QWidget *parent) : QFrame(parent), m_curDate(date)
{
    // The form has to exist before Init, which dereferences the arrows, the week labels and the
    // grid.
    buildForm();
    Init();
}

KvBaseHolidayCalendar::~KvBaseHolidayCalendar() = default;

void KvBaseHolidayCalendar::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvBaseHolidayCalendar"));
    resize(368, 101);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(40);
    auto *row = new QHBoxLayout(title);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(10);
    row->setContentsMargins(9, 10, row->contentsMargins().right(), 10);
    // Both helpers append to the row as they create, so the order of the calls further down is the
    // order on screen.
    auto tool = [title, row](const char *name) {
        auto *b = new QToolButton(title);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(20, 20);
        b->setIconSize(QSize(20, 20));
        QFont f = b->font();
        f.setPointSize(8);
        b->setFont(f);
        row->addWidget(b);
        return b;
    };
    auto label = [title, row](const char *name) {
        auto *l = new QLabel(title);
        l->setObjectName(QString::fromLatin1(name));
        QFont f(QStringLiteral("微软雅黑"), 9);
        f.setBold(false);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        row->addWidget(l);
        return l;
    };
    m_monL = tool("toolButton_monL");
    m_labelMon = label("label_mon");
    m_monR = tool("toolButton_monR");
    m_yearL = tool("toolButton_yearL");
    m_labelYear = label("label_year");
    m_yearR = tool("toolButton_yearR");
    outer->addWidget(title);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    m_grid = new QGridLayout(frame);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // Column 0 is Sunday, which is why label7 comes first. calenderShow relies on the same column
    // order.
    const char *names[7] = {"label7", "label1", "label2", "label3", "label4", "label5", "label6"};
    for (int c = 0; c < 7; ++c) {
        m_weekLabels[c] = new QLabel(frame);
        m_weekLabels[c]->setObjectName(QString::fromLatin1(names[c]));
        m_weekLabels[c]->setFixedHeight(30);
        m_weekLabels[c]->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(m_weekLabels[c], 0, c);
    }
    outer->addWidget(frame);
}

void KvBaseHolidayCalendar::Init()
{
    const QIcon left(ResFun::GetPngResUrlByName(QStringLiteral("playback/left"), true));
    const QIcon right(ResFun::GetPngResUrlByName(QStringLiteral("playback/right"), true));
    m_monL->setIcon(left);
    m_yearL->setIcon(left);
    m_monR->setIcon(right);
    m_yearR->setIcon(right);
    for (int c = 0; c < 7; ++c) {
        m_weekLabels[c]->setText(kvWeekdayCaption(kWeekCaptionFirstId + c));
        // Replaces the individual names from buildForm with a common one, so a style rule can
        // address all seven. Looking up a label by its old name no longer works after this.
        m_weekLabels[c]->setObjectName(QStringLiteral("KvHolidayCalendar_WeekLabel"));
    }
    m_monthNames = kvMonthNames();
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            // The calendar is just the first parent: adding the button to the grid moves it under
            // the inner frame, which then owns it.
            auto *b = new KvHolidayCalendarButton(row * 7 + col, this);
            b->setFixedSize(kCell, kCell);
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            m_dayButtons << b;
            // Grid row 0 holds the week captions, so the day cells start at row 1.
            m_grid->addWidget(b, row + 1, col);
        }
    // Seven cells of kCell (70) take 490 of these pixels; a change of kCell has to be matched
    // here.
    setFixedWidth(492);
}

void KvBaseHolidayCalendar::setHoliday(const QList<Holiday_data_> &holidays)
{
    m_holidays = holidays;
    calenderShow();
}

void KvBaseHolidayCalendar::setCurDate(int y, int m, int d) { setCurDate(QDate(y, m, d)); }

void KvBaseHolidayCalendar::setCurDate(const QDate &date) { moveTo(date); }

void KvBaseHolidayCalendar::moveTo(const QDate &d)
{
    // A rejected date leaves the page as it is and emits no signal.
    if (!inRange(d))
        return;
    m_curDate = d;
    calenderShow();
}

QString KvBaseHolidayCalendar::getHolidayName(const QDate &d) const
{
    // The first match in list order wins, so where holidays overlap, the order passed to
    // setHoliday decides the name.
    for (const Holiday_data_ &h : m_holidays) {
        if (!h.Date.isValid() || h.Days < 1)
            continue;
        if (h.Annual_cycle && d.year() >= h.Date.year()) {
            // Every day of the holiday must exist in d's year (29 February).
            bool fits = true;
            for (int i = 0; i < h.Days && fits; ++i) {
                const QDate day = h.Date.addDays(i);
                fits = QDate::isValid(d.year(), day.month(), day.day());
            }
            if (!fits)
                continue;
            const QDate from(d.year(), h.Date.month(), h.Date.day());
            // The first day counts as one of Days: a start on 1 October with 7 days covers 1 to 7
            // October.
            if (d >= from && d <= from.addDays(h.Days - 1))
                return h.Holiday;
        } else if (d >= h.Date && d <= h.Date.addDays(h.Days - 1)) {
            return h.Holiday;
        }
    }
    return QString();
}

void KvBaseHolidayCalendar::calenderShow()
{
    const QDate c = m_curDate;
    if (!c.isValid())
        return;
    m_labelYear->setText(QString::number(c.year()));
    m_labelMon->setText(m_monthNames.value(c.month() - 1));
    for (KvHolidayCalendarButton *b : m_dayButtons) {
        // The flags must be reset before filling, because a set flag makes the loops below leave a
        // cell's status alone.
        b->m_assigned = false;
        b->ClearData();
    }
    const QDate first(c.year(), c.month(), 1);
    // Qt's Monday 1 to Sunday 7 serves directly as the cell of the 1st, with Sunday in column 0.
    // For March 2024 the 1st is a Friday, so w is 5. If the 1st is a Sunday, w is 7 and a full row
    // of the previous month comes first.
    const int w = first.dayOfWeek();
    const int days = first.daysInMonth();
    // Day k sits in cell w + k - 1: 15 March 2024 gives 5 + 15 - 1 = 19, the third row's Friday.
    // This cell is filled first and flagged, so the month loop does not turn it into Weekend or
    // Normal.
    KvHolidayCalendarButton *sel = m_dayButtons[w + c.day() - 1];
    sel->SetDate(c);
    sel->select(Selected);
    sel->m_assigned = true;
    for (int k = 1; k <= days; ++k) {
        KvHolidayCalendarButton *b = m_dayButtons[w + k - 1];
        if (b->m_assigned)
            continue;
        const QDate d(c.year(), c.month(), k);
        b->SetDate(d);
        b->select(d.dayOfWeek() >= 6 ? Weekend : Normal);
        b->m_assigned = true;
    }
    const QDate prev = first.addMonths(-1);
    const int prevDays = prev.daysInMonth();
    for (int i = 0; i < w; ++i) {
        // Runs backwards from the cell before the 1st. For March 2024, cell 4 gets 29 February and
        // cell 0 gets 25 February.
        KvHolidayCalendarButton *b = m_dayButtons[w - 1 - i];
        b->SetDate(prev.year(), prev.month(), prevDays - i);
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }
    const QDate next = first.addMonths(1);
    // Continues right after the last day: in March 2024, 5 + 31 puts 1 April in cell 36.
    // kMonthPageCells must not exceed the 42 buttons made in Init.
    for (int cell = w + days, day = 1; cell < kMonthPageCells; ++cell, ++day) {
        KvHolidayCalendarButton *b = m_dayButtons[cell];
        b->SetDate(next.year(), next.month(), day);
        if (!b->m_assigned) {
            b->select(OtherMonth);
            b->m_assigned = true;
        }
    }
    // Runs over the shown month alone, so filler days get no holiday name here.
    for (int k = 1; k <= days; ++k) {
        KvHolidayCalendarButton *b = m_dayButtons[w + k - 1];
        const QString name = getHolidayName(b->GetDate());
        if (!name.isEmpty())
            b->SetHoliday(name);
    }
    // Sent last, when all cells are up to date, and also when only the holidays changed. A
    // directly connected slot that always calls setHoliday would therefore re-enter this method
    // without end.
    emit dateChanged(c);
}

// Qt shortens the day to fit the target month: one step back from 31 March 2024 gives 29 February,
// and a step forward from there gives 29 March, not the 31st. Year steps likewise turn 29 February
// into the 28th in a common year.
void KvBaseHolidayCalendar::ToPrevMonth() { moveTo(m_curDate.addMonths(-1)); }
void KvBaseHolidayCalendar::ToNextMonth() { moveTo(m_curDate.addMonths(1)); }
void KvBaseHolidayCalendar::ToPrevYear() { moveTo(m_curDate.addYears(-1)); }
void KvBaseHolidayCalendar::ToNextYear() { moveTo(m_curDate.addYears(1)); }

void KvBaseHolidayCalendar::currentDateChanged()
{
    // sender() is set only while a signal is being delivered, so a plain call to this slot does
    // nothing. Choosing a filler day switches the page to that day's month.
    auto *b = qobject_cast<KvHolidayCalendarButton *>(sender());
    if (!b)
        return;
    moveTo(b->GetDate());
}

void KvBaseHolidayCalendar::wheelEvent(QWheelEvent *event)
{
    // childAt also searches nested widgets, which is needed because the buttons lie inside the
    // inner frame. Over the title or the week captions the wheel does not change the month.
    QWidget *under = childAt(event->position().toPoint());
    bool overDay = false;
    for (KvHolidayCalendarButton *b : m_dayButtons)
        if (under == b)
            overDay = true;
    if (overDay) {
        // A positive delta means the wheel was turned away from the user, which goes back one
        // month.
        if (event->angleDelta().y() > 0)
            ToPrevMonth();
        else
            ToNextMonth();
    }
    // The default handler ignores the event, so a parent widget, such as a scroll area, can
    // receive the same wheel turn as well.
    QFrame::wheelEvent(event);
}
