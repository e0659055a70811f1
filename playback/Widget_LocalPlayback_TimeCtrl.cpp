/*
 * Draws a day ruler with one bar row per playback window and turns mouse releases on the rows into
 * seek requests. m_ruler holds zoom and scroll and converts between times and pixels; m_info holds
 * files and pointer time per window. With four rows a row is the window of the same index,
 * otherwise the single row stands for m_nCurSelWnd. Press, move and release share the press flags,
 * and SendChangePos goes out on release at the earliest. In sync mode one shared pointer replaces
 * those of the windows. Changes call update(), and paintEvent draws everything anew from this
 * state.
 */
#include "Widget_LocalPlayback_TimeCtrl.h"

#include "CXmlLanguage.h"
#include "GlobalArg.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "ResFun.h"
#include "kvRecordBars.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kLtDefaultWindows = 16;
constexpr int kLtMinHeight = 135;
constexpr int kLtFourRowHeight = 130;
constexpr int kLtOneRowHeight = 55;
constexpr int kLtButton = 20;
constexpr int kLtLabelPixelSize = 12;
constexpr int kLtRulerPixelSize = 10;
constexpr int kLtTextRow = 310;
constexpr int kLtSecondsPerDay = 86400;

// Drops the date, so comparisons of these values make sense within one day only.
QTime timeOf(const DateTime &d) { return QTime(d.hour, d.minute, d.second); }

} // namespace

Widget_LocalPlayback_TimeCtrl::Widget_LocalPlayback_TimeCtrl(QWidget *parent, int windowCount) : QWidget(parent)
{
    // A count of zero or less asks for the configured number of windows, or 16 if that is missing
    // or not positive. The size of m_info set from it is the range of valid window indexes.
    if (windowCount <= 0) {
        const int *configured = GlobalArg::supportPlayBackWnd();
        windowCount = configured && *configured > 0 ? *configured : kLtDefaultWindows;
    }
    m_info.resize(windowCount);
    m_ruler.setRounded(true);
    // Without mouse tracking Qt would report moves only while a button is held, and the time under
    // the mouse would not follow.
    setAttribute(Qt::WA_MouseTracking);
    setMinimumHeight(kLtMinHeight);
    m_pFont = QFont(QStringLiteral("Arial"), 10);
    m_pFont.setPixelSize(kLtLabelPixelSize);
    m_colours = kvlocalpb::timeLineColours();
    m_rulerFill = m_colours.rulerFill;
    m_rowsFill = m_colours.rowsFill;
    m_scalePen = m_colours.scalePen;
    m_labelPen = m_colours.label;
    m_rulerTextPen = m_colours.rulerText;
    // Each entry pairs the member to fill with picture, tooltip and slot. Going by the slots,
    // btnNext scrolls to earlier times and btnForward to later ones, while btnZoomOut makes the
    // divisions finer and btnZoomIn coarser.
    const struct {
        KvClientSvgPushBtn **button;
        const char *image;
        int tip;
        void (Widget_LocalPlayback_TimeCtrl::*slot)();
    } buttons[] = {{&m_btnLeft, "playback/LeftTimeline", 784, &Widget_LocalPlayback_TimeCtrl::btnNext},
                   {&m_btnRight, "playback/RightTimeline", 785, &Widget_LocalPlayback_TimeCtrl::btnForward},
                   {&m_btnZoomOut, "playback/Zoom+Timeline", 319, &Widget_LocalPlayback_TimeCtrl::btnZoomOut},
                   {&m_btnZoomIn, "playback/Zoom-Timeline", 316, &Widget_LocalPlayback_TimeCtrl::btnZoomIn}};
    for (const auto &b : buttons) {
        auto *button = new KvClientSvgPushBtn(this);
        button->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(b.image), true, QStringLiteral("svg")),
                              QString(), 4, 2);
        button->setToolTip(LoadStringFromID(b.tip));
        connect(button, &QPushButton::clicked, this, b.slot);
        *b.button = button;
    }
}

void Widget_LocalPlayback_TimeCtrl::setSearchChlNum(int n)
{
    m_nSearchChlNum = n;
    if (n == kFourRows) {
        setFixedHeight(kLtFourRowHeight);
        // Four rows show windows 0 to 3 only, so a selection of, say, 6 has no row to mark and
        // falls back to 0.
        if (m_nCurSelWnd >= kFourRows)
            m_nCurSelWnd = 0;
    } else {
        // Any count other than four gives the one-row layout.
        setFixedHeight(kLtOneRowHeight);
    }
}

// Files are kept in the order they are added. IsValidTime reads the first begin and the last end,
// so a window's files have to be added in time order.
void Widget_LocalPlayback_TimeCtrl::AddWndRecTime(int wnd, const _recfile_info_t &info)
{
    if (!inRange(wnd))
        return;
    m_info[wnd].recList.append(info);
    update();
}

void Widget_LocalPlayback_TimeCtrl::ClearWndRecFile(int wnd)
{
    if (!inRange(wnd))
        return;
    m_info[wnd].recList.clear();
    update();
}

int Widget_LocalPlayback_TimeCtrl::GetWndRecFileNum(int wnd) const
{
    return inRange(wnd) ? m_info[wnd].recList.size() : 0;
}

// The result refers to the live list and changes with later additions or clearing. The static
// empty list gives an index out of range something that outlives the call.
const QList<_recfile_info_t> &Widget_LocalPlayback_TimeCtrl::wndRecFiles(int wnd) const
{
    static const QList<_recfile_info_t> none;
    return inRange(wnd) ? m_info[wnd].recList : none;
}

// Shows or hides a pointer and in both cases sets its time back to midnight. In sync mode the
// switch works even with an index out of range, but the shared time is then left as it was.
void Widget_LocalPlayback_TimeCtrl::ShowPointer(int wnd, bool show, bool sync)
{
    if (sync)
        m_bSyncPointer = show;
    else if (inRange(wnd))
        m_info[wnd].bShowPointer = show;
    if (inRange(wnd)) {
        if (sync)
            m_tmSync = QTime(0, 0, 0);
        else
            m_info[wnd].tmPointer = QTime(0, 0, 0);
    }
    update();
}

// The index has to be valid in sync mode too, although the shared time does not belong to that
// window.
void Widget_LocalPlayback_TimeCtrl::SetPointerPos(int wnd, int h, int m, int s, bool sync)
{
    if (!inRange(wnd))
        return;
    (sync ? m_tmSync : m_info[wnd].tmPointer) = QTime(h, m, s);
    update();
}

bool Widget_LocalPlayback_TimeCtrl::isPointerShown(int wnd) const { return inRange(wnd) && m_info[wnd].bShowPointer; }

QTime Widget_LocalPlayback_TimeCtrl::pointerTime(int wnd) const
{
    return inRange(wnd) ? m_info[wnd].tmPointer : QTime();
}

// Tests the span from the first begin to the last end; gaps count as valid. With files 08:00-09:00
// and 10:00-11:00, 09:30 gives true and 11:01 false.
bool Widget_LocalPlayback_TimeCtrl::IsValidTime(int wnd, const QTime &t) const
{
    if (!inRange(wnd) || m_info[wnd].recList.isEmpty())
        return false;
    const QList<_recfile_info_t> &files = m_info[wnd].recList;
    return timeOf(files.first().detail.begin) <= t && t <= timeOf(files.last().detail.end);
}

// Gives an offset from kOrigin, which callers add for drawing; drawPointers takes a negative value
// as not on the ruler.
int Widget_LocalPlayback_TimeCtrl::ChangeTimeToPos(int h, int m, int s) const { return m_ruler.timeToPos(h, m, s); }

// Unlike ChangeTimeToPos this works with the widget's x, as the mouse events report it. False
// means that t is not to be used.
bool Widget_LocalPlayback_TimeCtrl::GetCurTimeByPos(int x, QTime &t) { return m_ruler.posToTime(x, t); }

// Returns a row, which equals the window index only in the four-row layout, or -1 outside the
// rows. Each row ends one pixel before the next begins, so a point never belongs to two.
int Widget_LocalPlayback_TimeCtrl::GetCurSelWnd(const QPoint &p) const
{
    const int right = width() - 1 - m_nRightMargin;
    for (int i = 0; i < m_info.size(); ++i) {
        const int top = kvTimeRuler::kHeadHeight + kRowHeight * i;
        if (p.x() >= kvTimeRuler::kOrigin && p.x() <= right && p.y() >= top && p.y() <= top + kRowHeight - 1)
            return i;
    }
    return -1;
}

int Widget_LocalPlayback_TimeCtrl::compareTime(const DateTime &a, const DateTime &b)
{
    return kvrecordbars::compareTime(a, b);
}

QStringList Widget_LocalPlayback_TimeCtrl::rulerLabels() const
{
    QStringList out;
    for (const kvTimeRuler::Label &l : m_ruler.labels())
        out << l.text;
    return out;
}

// Worked out anew on each call from the current ruler, so the bars follow zoom and scroll without
// being stored.
QVector<Widget_LocalPlayback_TimeCtrl::Span> Widget_LocalPlayback_TimeCtrl::rowSpans(int row) const
{
    QVector<Span> out;
    const int wnd = rowWindow(row);
    if (!inRange(wnd))
        return out;
    for (const kvrecordbars::Segment &s : kvrecordbars::barSegments(m_info[wnd].recList, m_ruler))
        out.push_back({s.left, s.right, s.color});
    return out;
}

// The time passed to the ruler when zooming: the shared pointer in sync mode, else that of the
// selected window, else midnight.
QTime Widget_LocalPlayback_TimeCtrl::referenceTime() const
{
    if (m_bSyncPointer)
        return m_tmSync;
    return inRange(m_nCurSelWnd) ? m_info[m_nCurSelWnd].tmPointer : QTime(0, 0, 0);
}

void Widget_LocalPlayback_TimeCtrl::ZoomChange()
{
    qDebug() << "ZoomChange" << "CurIndexTime:" << referenceTime();
    m_ruler.zoomChange(referenceTime(), false);
}

void Widget_LocalPlayback_TimeCtrl::AutoGoToMovPos()
{
    // Follows the shared pointer: the seek stays left of the tenth division.
    while (m_ruler.endUnit() < m_ruler.unitsPerDay()) {
        // In minutes since midnight. With the ruler starting at 08:00 and divisions of 10 minutes
        // this is 480 + 90 = 570, or 09:30; a seek to 10:00 lies beyond it, so the ruler scrolls
        // on. At the end of the day the loop stops regardless.
        const int m = m_ruler.beginTime().hour() * 60 + m_ruler.beginTime().minute() + 9 * m_ruler.unitLength();
        if (!(QTime((m / 60) % 24, m % 60) < m_tmSeek))
            break;
        m_ruler.scrollLater();
        update();
    }
}

void Widget_LocalPlayback_TimeCtrl::btnZoomOut()
{
    // False means that the zoom did not change, so there is nothing to repaint.
    if (!m_ruler.zoomFiner(referenceTime(), false))
        return;
    qDebug() << "ZoomChange" << "CurIndexTime:" << referenceTime();
    update();
    // A finer scale covers less of the day, so the last seek position may have moved out on the
    // right.
    if (m_bSyncPointer)
        AutoGoToMovPos();
}

void Widget_LocalPlayback_TimeCtrl::btnZoomIn()
{
    if (!m_ruler.zoomCoarser(referenceTime(), false))
        return;
    qDebug() << "ZoomChange" << "CurIndexTime:" << referenceTime();
    update();
}

void Widget_LocalPlayback_TimeCtrl::btnNext()
{
    if (m_ruler.startUnit() <= 0)
        return;
    m_ruler.scrollEarlier();
    update();
}

void Widget_LocalPlayback_TimeCtrl::btnForward()
{
    if (m_ruler.endUnit() >= m_ruler.unitsPerDay())
        return;
    m_ruler.scrollLater();
    update();
}

QRect Widget_LocalPlayback_TimeCtrl::rulerArea() const
{
    // QRect built from two points includes both corners, hence the -1 on the right and bottom
    // edges.
    return QRect(QPoint(kvTimeRuler::kOrigin, 0), QPoint(width() - 1 - m_nRightMargin, kvTimeRuler::kHeadHeight - 1));
}

QRect Widget_LocalPlayback_TimeCtrl::rowsArea() const
{
    return QRect(QPoint(kvTimeRuler::kOrigin, kvTimeRuler::kHeadHeight),
                 QPoint(width() - 1 - m_nRightMargin, kvTimeRuler::kHeadHeight - 1 + kRowHeight * m_info.size()));
}

void Widget_LocalPlayback_TimeCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width() - 1;
    // Has to come first: the margin below is computed from the ruler's division width, which
    // depends on this width.
    m_ruler.setHeadWidth(width());
    // Space left over to the right of the last whole division. width() - 1 - m_nRightMargin is
    // thus the last x of the ruler, which the hit tests and pointer drawing rely on.
    m_nRightMargin = w - (kvTimeRuler::kOrigin - 1) - kvTimeRuler::kUnits * m_ruler.unitWidth();
    const int y = (kvTimeRuler::kHeadHeight - kLtButton) / 2;
    m_btnLeft->setGeometry(80, y, kLtButton, kLtButton);
    m_btnRight->setGeometry(w - 65, y, kLtButton, kLtButton);
    m_btnZoomOut->setGeometry(w - 41, y, kLtButton, kLtButton);
    m_btnZoomIn->setGeometry(w - 17, y, kLtButton, kLtButton);
}

// Remembers the last shape, so the many moves within one area do not set the same cursor again.
void Widget_LocalPlayback_TimeCtrl::setShape(Qt::CursorShape shape)
{
    if (m_nCursorShape == int(shape))
        return;
    setCursor(shape);
    m_nCursorShape = int(shape);
}

void Widget_LocalPlayback_TimeCtrl::refreshMouseText(int x)
{
    QTime t(0, 0, 0);
    // Where x stands for no time the text becomes empty, and paintEvent then draws none.
    m_strTip = GetCurTimeByPos(x, t) ? KvTime::toString(t, QStringLiteral("hh:mm:ss")) : QString();
}

void Widget_LocalPlayback_TimeCtrl::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // The areas are shrunk by a pixel on each side, so a press on the border starts nothing.
    if (rulerArea().adjusted(1, 1, -1, -1).contains(p))
        m_bMoveRuler = true;
    if (!rowsArea().adjusted(1, 1, -1, -1).contains(p))
        return;
    m_bPressRow = true;
    m_nPressWnd = GetCurSelWnd(p);
    // In sync mode the drag pointer belongs to no single row, so it appears even if no row was
    // hit.
    if (m_bSyncPointer || m_nPressWnd >= 0) {
        m_bShowDragPointer = true;
        m_nDragX = p.x() - kvTimeRuler::kOrigin;
        update();
    }
}

void Widget_LocalPlayback_TimeCtrl::mouseMoveEvent(QMouseEvent *event)
{
    m_ptMouse = event->pos();
    const int x = m_ptMouse.x();
    if (rulerArea().adjusted(1, 1, -1, -1).contains(m_ptMouse)) {
        setShape(Qt::OpenHandCursor);
        // At zoom level 0 the ruler is not dragged; the text keeps following the mouse instead.
        if (m_bMoveRuler && m_ruler.zoomLevel() != 0) {
            // While the ruler follows the mouse the time under it stays.
            const int d = x - m_ptLastMouse.x();
            m_ruler.drag(d);
            // At either end of the day the ruler stands still while the mouse moves on, so the
            // time under it changes and the text has to be refreshed.
            if ((d > 0 && m_ruler.startUnit() == 0) || (d <= 0 && m_ruler.endUnit() >= m_ruler.unitsPerDay()))
                refreshMouseText(x);
        } else {
            refreshMouseText(x);
        }
    } else if (rowsArea().adjusted(1, 1, -1, -1).contains(m_ptMouse)) {
        setShape(Qt::PointingHandCursor);
        if (m_bPressRow) {
            m_nDragX = x - kvTimeRuler::kOrigin;
            // Off the pressed row the red pointer disappears but the press stays alive, so it
            // returns when the mouse comes back to that row.
            if (!m_bSyncPointer)
                m_bShowDragPointer = GetCurSelWnd(m_ptMouse) == m_nPressWnd;
        }
        refreshMouseText(x);
    } else {
        setShape(Qt::ArrowCursor);
        // Leaving both areas ends the press; coming back with the button still held does not
        // resume it.
        m_bPressRow = false;
        m_bShowDragPointer = false;
        refreshMouseText(x);
    }
    // Updated on moves without a button too, so the first step of a ruler drag is measured from
    // where the mouse last was.
    m_ptLastMouse = m_ptMouse;
    update();
}

// Latest end time in the list, or in its last file alone. With ends 09:00, 11:00 and 10:30 the
// full search gives 11:00 and lastOnly 10:30; an empty list gives midnight.
QTime Widget_LocalPlayback_TimeCtrl::lastEnd(const QList<_recfile_info_t> &files, bool lastOnly)
{
    QTime latest(0, 0, 0);
    for (int i = lastOnly ? files.size() - 1 : 0; i >= 0 && i < files.size(); ++i)
        latest = qMax(latest, timeOf(files.at(i).detail.end));
    return latest;
}

void Widget_LocalPlayback_TimeCtrl::mouseReleaseEvent(QMouseEvent *)
{
    if (m_bPressRow && rowsArea().adjusted(1, 1, -1, -1).contains(m_ptMouse)) {
        QTime t(0, 0, 0);
        if (!GetCurTimeByPos(m_ptMouse.x(), t))
            t = QTime(0, 0, 0);
        // In sync mode the limit is the latest end over all windows, taking the last file of each.
        // A release exactly at that time sends nothing.
        if (m_bSyncPointer) {
            m_tmSeek = t;
            QTime latest(0, 0, 0);
            for (const WndTimeInfo &w : qAsConst(m_info))
                if (!w.recList.isEmpty())
                    latest = qMax(latest, lastEnd(w.recList, true));
            if (t < latest)
                emit SendChangePos(t, m_nPressWnd);
        } else if (GetCurSelWnd(m_ptMouse) == m_nPressWnd) {
            m_tmSeek = t;
            // A release after the row's last record asks for nothing; a gap
            // or the time before the first record is a seek.
            if (m_nSearchChlNum == kFourRows) {
                // In the four-row layout the pressed row is itself the window to seek in.
                if (inRange(m_nPressWnd) && !m_info[m_nPressWnd].recList.isEmpty() &&
                    t < lastEnd(m_info[m_nPressWnd].recList, false))
                    emit SendChangePos(t, m_nPressWnd);
            } else if (m_nPressWnd == 0 && inRange(m_nCurSelWnd) && !m_info[m_nCurSelWnd].recList.isEmpty() &&
                       t < lastEnd(m_info[m_nCurSelWnd].recList, false)) {
                // The single row is row 0, but the request names the window it stands for: with
                // window 6 selected, 6 is sent.
                emit SendChangePos(t, m_nCurSelWnd);
            }
        }
    }
    // Reset on each release, whether or not a seek was sent. Cursor and remembered shape change
    // together, otherwise setShape would skip a cursor it takes for already set.
    setCursor(Qt::ArrowCursor);
    m_nCursorShape = int(Qt::ArrowCursor);
    m_bMoveRuler = false;
    m_bPressRow = false;
    m_bShowDragPointer = false;
    update();
}

void Widget_LocalPlayback_TimeCtrl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_strTip.clear();
    update();
}

void Widget_LocalPlayback_TimeCtrl::DrawPointer(QPainter *p, int x, int y, int h, const QColor &c) const
{
    p->setPen(QPen(c, 1));
    p->drawLine(x, y, x, y + h - 5);
    // The 9x5 picture is centred on the line and sits right above it, covering x - 4 to x + 4 and
    // y - 5 to y - 1.
    p->drawPixmap(QRect(x - 4, y - 5, 9, 5), QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/Pointer"))));
}

void Widget_LocalPlayback_TimeCtrl::drawPointers(QPainter &p)
{
    const int w = width() - 1;
    const int h = height() - 1;
    // Also stores the pixel offset in pos, which the drawing calls use right after a true result.
    const auto visible = [&](const QTime &t, int &pos) {
        pos = ChangeTimeToPos(t.hour(), t.minute(), t.second());
        return pos >= 0 && kvTimeRuler::kOrigin + pos < w - m_nRightMargin;
    };
    int pos = 0;
    if (m_bSyncPointer) {
        if (m_tmSync.isValid() && visible(m_tmSync, pos))
            DrawPointer(&p, kvTimeRuler::kOrigin + pos, 32, h - 2, Qt::white);
        if (m_bShowDragPointer)
            DrawPointer(&p, kvTimeRuler::kOrigin + m_nDragX, kvTimeRuler::kHeadHeight, h, Qt::red);
        // The shared pointer stands for all rows, so the windows' own pointers are not drawn.
        return;
    }
    for (int row = 0; row < drawnRows(); ++row) {
        const int wnd = rowWindow(row);
        if (inRange(wnd) && m_info[wnd].bShowPointer && visible(m_info[wnd].tmPointer, pos))
            DrawPointer(&p, kvTimeRuler::kOrigin + pos, 32 + kRowHeight * row, 21, Qt::black);
    }
    if (m_bShowDragPointer)
        DrawPointer(&p, kvTimeRuler::kOrigin + m_nDragX, 32 + kRowHeight * m_nPressWnd, 21, Qt::red);
}

void Widget_LocalPlayback_TimeCtrl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width() - 1;
    const int h = height() - 1;
    const int head = kvTimeRuler::kHeadHeight;
    p.fillRect(QRect(QPoint(0, 0), QPoint(w, head)), m_rulerFill);
    p.fillRect(QRect(QPoint(0, head), QPoint(w, h)), m_rowsFill);

    for (int row = 0; row < drawnRows(); ++row) {
        const int y = head + kRowHeight * row;
        // Labels count from 1 and are padded to two digits: the single row for window index 4
        // shows 05.
        const int number = (m_nSearchChlNum == kFourRows ? row : m_nCurSelWnd) + 1;
        const bool selected = m_nSearchChlNum != kFourRows || row == m_nCurSelWnd;
        p.setFont(m_pFont);
        p.setPen(selected ? m_colours.selectedLabel : m_labelPen);
        p.drawText(QRect(QPoint(0, y), QPoint(kvTimeRuler::kOrigin - 1, y + kBarHeight - 1)), Qt::AlignCenter,
                   QStringLiteral("%1 %2").arg(LoadStringFromID(kLtTextRow)).arg(number, 2, 10, QLatin1Char('0')));
        p.fillRect(QRect(QPoint(kvTimeRuler::kOrigin, y), QPoint(w, y + kBarHeight - 1)), m_colours.rowBackground);
    }

    QFont small = font();
    small.setPixelSize(kLtRulerPixelSize);
    p.setFont(small);
    const QVector<kvTimeRuler::Label> labels = m_ruler.labels();
    for (int k = 0; k < labels.size(); ++k) {
        const int x = labels[k].x;
        p.setPen(QPen(m_rulerTextPen, 2));
        p.drawText(QRect(QPoint(x - 15, 12), QPoint(x + 15, 21)), Qt::AlignCenter, labels[k].text);
        // The first label stands at the left edge of the ruler and gets no tick.
        if (k >= 1) {
            p.setPen(QPen(m_scalePen, 1));
            p.drawLine(x, 24, x, 29);
        }
    }
    p.setPen(QPen(m_colours.mouseText, 1));
    p.drawText(QRect(QPoint(m_ptMouse.x() - 30, 0), QPoint(m_ptMouse.x() + 29, 9)), Qt::AlignCenter, m_strTip);

    // Record bars come after the row backgrounds, which would otherwise cover them, and the
    // pointers last so that they stay visible on top of the bars.
    for (int row = 0; row < drawnRows(); ++row) {
        const int y = head + kRowHeight * row;
        for (const Span &s : rowSpans(row))
            p.fillRect(QRect(QPoint(s.left, y), QPoint(s.right, y + kBarHeight - 1)), s.color);
    }
    drawPointers(p);
}
