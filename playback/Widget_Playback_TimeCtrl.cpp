/*
 * Stacks a time ruler over a scrolling column of recording bars, one bar per playback window, and
 * draws the play pointer, drag line and hover time across them. Init creates the bars once, and a
 * window index is the position of its bar in m_bars; calls that take an index check it and do
 * without the bar when it is out of range. The play position is either one shared time or a time
 * kept in each bar's _WndInfo, and m_sharedPointer decides which one is read and painted. Mouse
 * events move the drag line and hover text, feed the clip functions while clip mode is on, and ask
 * for a repaint.
 */
#include "Widget_Playback_TimeCtrl.h"

#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"
#include "kvPlaybackCommon.h"
#include "kvPlaybackLook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kControlHeight = 60;
constexpr int kRowHeight = 30;
constexpr int kBarSpacing = 5;
constexpr int kLaterRepaintMs = 500;
constexpr int kHoverHalfWidth = 30;
constexpr int kHoverBottom = 9;

} // namespace

// Ignoring the event passes it up to Widget_Playback_TimeCtrl::wheelEvent, so the wheel over the
// bars zooms the ruler instead of scrolling the rows.
void KvcrollArea::wheelEvent(QWheelEvent *event) { event->ignore(); }

QScrollArea *Widget_Playback_TimeCtrl::scrollArea() const { return m_scroll; }

Widget_Playback_TimeCtrl::Widget_Playback_TimeCtrl(QWidget *parent, int windowCount) : QWidget(parent)
{
    // A count of zero or less falls back to the supported number of playback windows, and to
    // kDefaultWindows if that is not positive either.
    if (windowCount <= 0)
        windowCount = *GlobalArg::supportPlayBackWnd() > 0 ? *GlobalArg::supportPlayBackWnd() : kvpb::kDefaultWindows;
    Init(windowCount);
}

Widget_Playback_TimeCtrl::~Widget_Playback_TimeCtrl() = default;

void Widget_Playback_TimeCtrl::Init(int windowCount)
{
    // Without the automatic fill the palette's Window colour set below would not be painted for
    // this child widget.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kvpb::look::timeControlBackground());
    setPalette(pal);
    setFixedHeight(kControlHeight);
    setMouseTracking(true);

    // Both lines are plain child widgets outside the layout, placed by setGeometry. They are
    // created before the ruler and the scroll area and so lie beneath them, which is why they are
    // raised each time they are placed.
    m_redLine = new QWidget(this);
    m_redLine->setStyleSheet(QStringLiteral("background-color:red;"));
    m_redLine->hide();
    m_sharedLine = new QWidget(this);
    m_sharedLine->setStyleSheet(QStringLiteral("background-color:black;"));
    m_sharedLine->hide();

    m_head = new kvTimeHeadWidge(this, nullptr);
    m_scroll = new KvcrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setContentsMargins(0, 0, 0, 0);
    // Tracking has to be on for the nested widgets too, otherwise moves without a pressed button
    // over them would not be delivered and the hover time would stand still.
    m_scroll->setMouseTracking(true);
    m_scroll->setWidgetResizable(true);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->verticalScrollBar()->setSingleStep(kRowHeight);
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        if (s->greySchemeEdition)
            m_scroll->setStyleSheet(QStringLiteral("background-color:#777777;"));
        else if (s->darkSchemeEdition)
            m_scroll->setStyleSheet(QStringLiteral("background-color:#535353;"));
    }
    auto *inner = new QWidget;
    inner->setMouseTracking(true);
    auto *rows = new QVBoxLayout(inner);
    rows->setSpacing(kBarSpacing);
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < windowCount; ++i) {
        // The bar gets its own position as window index, so the order of m_bars must not change
        // afterwards.
        auto *bar = new kvTimeControlItem(i, m_head, this, inner);
        rows->addWidget(bar);
        connect(bar, SIGNAL(SendChangePos(QTime, int, bool)), this, SIGNAL(SendChangePos(QTime, int, bool)));
        m_bars.push_back(bar);
    }
    // The stretch takes up the space of hidden bars and keeps the visible ones at the top.
    rows->addStretch(1);
    m_scroll->setWidget(inner);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_head);
    layout->addWidget(m_scroll);
    initClip();
}

void Widget_Playback_TimeCtrl::showOnlySelected()
{
    // A selection outside the list matches no bar and hides them all.
    for (int i = 0; i < m_bars.size(); ++i)
        m_bars[i]->setVisible(i == m_selected);
}

void Widget_Playback_TimeCtrl::setCurSelWnd(int index)
{
    m_selected = index;
    if (valid(index))
        m_bars[index]->update();
    for (auto *bar : m_bars)
        bar->SetCheckStatus(false);
    showOnlySelected();
}

// Layout 0 is the single-window view and leaves one bar visible; any other value shows every bar
// again.
void Widget_Playback_TimeCtrl::setSearchChlNum(int layout)
{
    m_bSingleWnd = layout == 0;
    if (m_bSingleWnd)
        showOnlySelected();
    else
        for (auto *bar : m_bars)
            bar->show();
}

void Widget_Playback_TimeCtrl::SetFaceModeState(bool on)
{
    m_bSingleWnd = true;
    showOnlySelected();
    m_face = on;
}

void Widget_Playback_TimeCtrl::AddWndRecTime(int index, const _recfile_info_t &file, unsigned int recordType,
                                             const unsigned int *recordTypeEx, void *daySession)
{
    if (valid(index))
        m_bars[index]->AddRecFileWnd(file, recordType, recordTypeEx, daySession);
}

// Only the file list is emptied; the pointer, the fill colour and the record type of the window
// stay.
void Widget_Playback_TimeCtrl::ClearWndRecFile(int index)
{
    if (valid(index))
        m_bars[index]->wndInfo()->files.clear();
    for (auto *bar : m_bars)
        bar->update();
}

int Widget_Playback_TimeCtrl::getAllRecFilesCount(int index) const
{
    return valid(index) ? m_bars[index]->wndInfo()->files.size() : 0;
}

// Hands out the bar's own list, not a copy: changes made through the pointer change what the bar
// holds. It is null for a bad index.
QList<_recfile_info_t> *Widget_Playback_TimeCtrl::getAllRecFiles(int index)
{
    return valid(index) ? &m_bars[index]->wndInfo()->files : nullptr;
}

_WndInfo *Widget_Playback_TimeCtrl::getWndRecTime(int index) { return valid(index) ? m_bars[index]->wndInfo() : nullptr; }

kvTimeControlItem *Widget_Playback_TimeCtrl::getTimeItemWidget(int index) { return valid(index) ? m_bars[index] : nullptr; }

unsigned int Widget_Playback_TimeCtrl::getRecordFileType(int index) const
{
    return valid(index) ? m_bars[index]->wndInfo()->recordType : 0;
}

void *Widget_Playback_TimeCtrl::getdaysessionid(int index) const
{
    return valid(index) ? m_bars[index]->daySession() : nullptr;
}

void Widget_Playback_TimeCtrl::AddWndRecTimeFish(const _WndInfo *source, int index)
{
    m_fisheye = true;
    m_selected = index;
    m_bSingleWnd = true;
    showOnlySelected();
    if (valid(index) && source) {
        _WndInfo *info = m_bars[index]->wndInfo();
        info->showPointer = source->showPointer;
        info->pointer = source->pointer;
        info->fillColor = source->fillColor;
        // Files are appended to those already present, so a repeated call without ClearWndRecFile
        // in between lists them twice.
        info->files.append(source->files);
    }
    update();
}

// Tests the span from the first file's begin to the last file's end, which relies on the files
// being in time order. Gaps inside count as valid: with files from 08:00 to 09:00 and from 10:00
// to 11:00, 09:30 passes. An index of -1 stands for the selected window.
bool Widget_Playback_TimeCtrl::IsValidTime(int index, const QTime &time) const
{
    if (index == -1)
        index = m_selected;
    if (!valid(index))
        return false;
    const auto &files = m_bars[index]->wndInfo()->files;
    if (files.isEmpty())
        return false;
    const DateTime &b = files.first().detail.begin;
    const DateTime &e = files.last().detail.end;
    return time >= QTime(b.hour, b.minute, b.second) && time <= QTime(e.hour, e.minute, e.second);
}

// With all set, the index is not used and the shared pointer is switched for the whole control.
void Widget_Playback_TimeCtrl::ShowPointer(int index, bool show, bool all)
{
    if (all)
        m_sharedPointer = show;
    else if (valid(index))
        m_bars[index]->wndInfo()->showPointer = show;
    update();
}

void Widget_Playback_TimeCtrl::repaintLater()
{
    QPointer<Widget_Playback_TimeCtrl> self(this);
    // Passing this as the context cancels the call if the control is destroyed within the half
    // second.
    QTimer::singleShot(kLaterRepaintMs, this, [self] {
        if (self)
            self->update();
    });
}

// Stores the play position, shared or per window. The index must be valid even for the shared
// time, because that bar is repainted at the end.
void Widget_Playback_TimeCtrl::SetPointerPos(int index, int hour, int minute, int second, bool all)
{
    if (!valid(index))
        return;
    if (all) {
        m_sharedTime = QTime(hour, minute, second);
    } else {
        _WndInfo *info = m_bars[index]->wndInfo();
        if ((m_face || m_fisheye) && !info->files.isEmpty()) {
            const DateTime &e = info->files.last().detail.end;
            // If the last file ends at 14:20:30, the position 14:20:29 is stored, while 14:20:30
            // only emits the signal and leaves the pointer where it was.
            if (hour == e.hour && minute == e.minute && second >= e.second) {
                emit RecfileOutOfBounds(index);
                return;
            }
        }
        info->pointer = QTime(hour, minute, second);
    }
    update();
    m_bars[index]->update();
    repaintLater();
}

// The shared time wins over any index while the shared pointer is on. A bad index gives midnight,
// which is a valid QTime, so isValid() does not reveal it.
QTime Widget_Playback_TimeCtrl::getCurPlayTime(int index) const
{
    if (m_sharedPointer)
        return m_sharedTime;
    if (index == -1)
        index = m_selected;
    return valid(index) ? m_bars[index]->wndInfo()->pointer : QTime(0, 0, 0);
}

bool Widget_Playback_TimeCtrl::isrcvalidBottomArea(const QPoint &p) const
{
    // All four limits are exclusive. With 4 bars the lower one is 4 * 30 + 29 = 149, so a y of 148
    // is the last inside.
    return p.x() > kvTimeRuler::kOrigin && p.x() < width() - 81 && p.y() > kvTimeRuler::kHeadHeight &&
           p.y() < m_bars.size() * kRowHeight + 29;
}

// Places the red line under the mouse and shows it only during a drag. Callers must set m_lineDrag
// first: the press sets it so the line appears at once, the release clears it so the line goes.
void Widget_Playback_TimeCtrl::refreshLine(QMouseEvent *event)
{
    if (!m_lineDrag)
        m_redLine->hide();
    const int x = event->pos().x();
    if (x >= kvTimeRuler::kOrigin && m_sharedPointer) {
        m_linePoint = event->pos();
        m_redLine->setGeometry(x, kvTimeRuler::kHeadHeight, 1, height() - kvTimeRuler::kHeadHeight);
        m_redLine->raise();
        if (m_lineDrag)
            m_redLine->show();
    }
}

void Widget_Playback_TimeCtrl::mousePressEvent(QMouseEvent *event)
{
    m_lineDrag = m_sharedPointer;
    if (m_clipMode)
        clipPress(event->pos());
    refreshLine(event);
    update();
    QWidget::mousePressEvent(event);
}

void Widget_Playback_TimeCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    m_lineDrag = false;
    clipRelease();
    refreshLine(event);
    repaintLater();
    QWidget::mouseReleaseEvent(event);
}

void Widget_Playback_TimeCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepting the event stops it here, so a left double click in clip mode does not reach the
    // parent; outside clip mode it is passed on.
    if (m_clipMode && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    event->ignore();
}

void Widget_Playback_TimeCtrl::mouseMoveEvent(QMouseEvent *event)
{
    // The cursor is reset on each move, so the open hand remains only while the mouse is over the
    // ruler and clip mode is off.
    unsetCursor();
    QTime t(0, 0, 0);
    const int x = event->pos().x();
    // Where the position yields no time, the previous hover text and point are kept; leaveEvent
    // clears the text.
    if (x >= kvTimeRuler::kOrigin && m_head->GetCurTimeByPos(x, t)) {
        if (!m_clipMode && QRect(kvTimeRuler::kOrigin, 0, m_head->width(), m_head->height()).contains(event->pos()))
            setCursor(Qt::OpenHandCursor);
        m_mousePoint = event->pos();
        m_hoverText = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    }
    if (m_clipMode)
        clipMove(event->pos());
    refreshLine(event);
    update();
    QWidget::mouseMoveEvent(event);
}

void Widget_Playback_TimeCtrl::wheelEvent(QWheelEvent *event)
{
    // Clip mode holds the ruler as its zoom buttons are disabled: the wheel
    // does not zoom it either.
    if (!m_clipMode)
        m_head->wheelZoom(event->angleDelta().y() > 0);
    event->ignore();
}

void Widget_Playback_TimeCtrl::leaveEvent(QEvent *event)
{
    m_hoverText.clear();
    m_head->update();
    QWidget::leaveEvent(event);
}

void Widget_Playback_TimeCtrl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_clipMode)
        paintClip(painter);
    if (!m_clipMode && m_sharedPointer && m_sharedTime.isValid()) {
        // The ruler counts from its own origin, so kOrigin is added to get a widget position. A
        // time scrolled off either side hides the line: at a width of 1000 the position must stay
        // below 919.
        const int x = m_head->ruler().timeToPos(m_sharedTime);
        if (x >= 0 && x + kvTimeRuler::kOrigin < width() - 81) {
            const int px = x + kvTimeRuler::kOrigin;
            DrawSysPointerImage(&painter, px, kvTimeRuler::kHeadHeight, height() - kvTimeRuler::kHeadHeight, 0);
            m_sharedLine->setGeometry(px, kvTimeRuler::kHeadHeight, 1, height() - kvTimeRuler::kHeadHeight);
            m_sharedLine->raise();
            m_sharedLine->show();
        } else {
            m_sharedLine->hide();
        }
    } else {
        m_sharedLine->hide();
    }
    if (!m_hoverText.isEmpty()) {
        if (kvpb::look::lightLabels())
            painter.setPen(kvpb::look::lightLabel());
        // A QRect built from two points includes both corners: a mouse at x 100 gives 70 to 129,
        // 60 pixels wide and centred on the mouse, and 10 pixels high.
        painter.drawText(QRect(QPoint(m_mousePoint.x() - kHoverHalfWidth, 0),
                               QPoint(m_mousePoint.x() + kHoverHalfWidth - 1, kHoverBottom)),
                         Qt::AlignCenter, m_hoverText);
    }
}
