/*
 * Draws one window's row of the time line and turns mouse releases on it into seek requests.
 * AddRecFileWnd collects the files, paintEvent asks barSegments for their columns, and a release
 * goes through releaseSeek to the SendChangePos signal. The scale is not kept here but read from
 * the head's ruler at each use, and the head's SendRefreshSig triggers the repaint when that scale
 * changes.
 */
#include "kvTimeControlItem.h"

#include "CXmlLanguage.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvRecordBars.h"
#include "kvTimeHeadWidge.h"
#include "kvPlaybackLook.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kBarHeight = 25;
constexpr int kCheckSize = 16;
constexpr int kCheckX = 100;
constexpr int kCheckY = 4;
constexpr int kLabelStringId = 311;
const QColor kPointerColor(0, 43, 54);

} // namespace

kvTimeControlItem::kvTimeControlItem(int index, kvTimeHeadWidge *head, Widget_Playback_TimeCtrl *control,
                                     QWidget *parent)
    : QWidget(parent), m_index(index), m_head(head), m_control(control)
{
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not follow a plain hover.
    setMouseTracking(true);
    setFixedHeight(kBarHeight);
    // Owned by this row and deleted in the destructor, so a pointer got from wndInfo() must not
    // outlive the row.
    m_info = new _WndInfo;
    m_check = new QCheckBox(this);
    m_check->setFixedSize(kCheckSize, kCheckSize);
    m_check->move(kCheckX, kCheckY);
    m_check->hide();
    // update() has several overloads; QOverload<> picks the one without arguments.
    if (m_head)
        connect(m_head, &kvTimeHeadWidge::SendRefreshSig, this, QOverload<>::of(&QWidget::update));
}

kvTimeControlItem::~kvTimeControlItem() { delete m_info; }

// Files are kept in the order of the calls, so they must be added in time order for the drawing
// and the seek to work. recordTypeEx is either null, which keeps the former values, or points to
// at least four numbers.
void kvTimeControlItem::AddRecFileWnd(const _recfile_info_t &file, unsigned int recordType,
                                      const unsigned int *recordTypeEx, void *daySession)
{
    m_daySession = daySession;
    m_info->files.append(file);
    m_info->recordType = recordType;
    if (recordTypeEx)
        for (int i = 0; i < 4; ++i)
            m_info->recordTypeEx[i] = recordTypeEx[i];
    update();
}

void kvTimeControlItem::SetCheckStatus(bool checked)
{
    // Keeps the box from emitting its signals, so a state set by code is not taken for a click.
    const QSignalBlocker block(m_check);
    m_check->setChecked(checked);
}

int kvTimeControlItem::compareTime(const DateTime &a, const DateTime &b) { return kvrecordbars::compareTime(a, b); }

void kvTimeControlItem::DrawPointer(QPainter *painter, int x, int y, int length, const QColor &color, bool arrow)
{
    painter->setPen(color);
    // Stops 5 px short of the length: 25 gives a line from y to y + 20.
    painter->drawLine(x, y, x, y + length - 5);
    if (arrow) {
        painter->drawLine(x - 3, y + 3, x, y);
        painter->drawLine(x + 3, y + 3, x, y);
    }
}

void kvTimeControlItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int h = height();
    const QString label = LoadStringFromID(kLabelStringId);
    if (kvpb::look::lightLabels())
        painter.setPen(kvpb::look::lightLabel());
    // arg() on a text without %1 would lose the number, so such a label is replaced by the bare
    // number. QRect's two corners are both included, hence the -1.
    painter.drawText(QRect(QPoint(0, 0), QPoint(kvTimeRuler::kOrigin - 1, h - 1)), Qt::AlignCenter,
                     label.contains(QLatin1String("%1")) ? label.arg(m_index + 1) : QString::number(m_index + 1));
    painter.fillRect(QRect(QPoint(kvTimeRuler::kOrigin, 0), QPoint(width() - 1, h - 1)), kvpb::look::recordBarBackground());
    if (!m_head)
        return;
    const kvTimeRuler &ruler = m_head->ruler();
    // Ending at h - 2 leaves the lowest pixel row in the background colour.
    for (const auto &s : kvrecordbars::barSegments(m_info->files, ruler))
        painter.fillRect(QRect(QPoint(s.left, 0), QPoint(s.right, h - 2)), s.color);
    // In clip mode or with a shared pointer the row draws neither its own pointer nor the press
    // line.
    if (m_control && (m_control->isClipMode() || m_control->isSharedPointer()))
        return;
    if (m_info->showPointer) {
        const int x = ruler.timeToPos(m_info->pointer);
        if (x >= 0 && x + kvTimeRuler::kOrigin < m_head->width() - kvTimeRuler::kRightColumns) {
            painter.setPen(kPointerColor);
            painter.drawLine(x + kvTimeRuler::kOrigin, 0, x + kvTimeRuler::kOrigin, h);
        }
    }
    if (m_pressed)
        DrawPointer(&painter, m_pressPoint.x(), 0, h, Qt::red, false);
}

void kvTimeControlItem::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    if (event->pos().x() >= kvTimeRuler::kOrigin)
        m_pressPoint = event->pos();
    update();
    QWidget::mousePressEvent(event);
}

void kvTimeControlItem::mouseMoveEvent(QMouseEvent *event)
{
    if (event->pos().x() >= kvTimeRuler::kOrigin)
        m_pressPoint = event->pos();
    // Reset first, so that the hand disappears again once the mouse leaves the columns that have a
    // time.
    unsetCursor();
    QTime t(0, 0, 0);
    if (m_head && !(m_control && m_control->isClipMode()) && m_head->GetCurTimeByPos(event->pos().x(), t))
        setCursor(Qt::PointingHandCursor);
    update();
    QWidget::mouseMoveEvent(event);
}

void kvTimeControlItem::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    QTime t;
    if (m_head && !(m_control && m_control->isClipMode()) &&
        kvrecordbars::releaseSeek(m_info->files, m_head->ruler(), event->pos().x(), t)) {
        // Directly connected receivers run before the next line, so a pointer time they set on
        // this row is replaced by t.
        emit SendChangePos(t, m_index, true);
        m_info->pointer = t;
    }
    update();
    QWidget::mouseReleaseEvent(event);
}

void kvTimeControlItem::wheelEvent(QWheelEvent *event)
{
    QTime t(0, 0, 0);
    if (m_head)
        m_head->GetCurTimeByPos(event->position().toPoint().x(), t);
    // QWidget's handler ignores the event, so Qt passes the wheel on to the parent widget.
    QWidget::wheelEvent(event);
}
