// Clip mode of the playback time line: the two clip points with their pale
// lines and pointer marks, their dragging, the default clip of thirty
// minutes from the play time, and the windows checked for the cut.
#include "Widget_Playback_TimeCtrl.h"

#include "ResFun.h"
#include "kvBackupCalc.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"

#include <QCheckBox>
#include <QIcon>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// The clip lines and the marks' grab areas start right below the ruler head, over the record bars.
constexpr int kClipTop = kvTimeRuler::kHeadHeight;
constexpr int kClipLineWidth = 3;
constexpr int kRightReserve = 81;   // columns right of the ruler that no clip point may enter
constexpr int kBitsPerMask = 32;
// Four columns left of x with a width of nine centres the mark on its time: at x = 100 it covers
// columns 96 to 104.
constexpr int kMarkLeft = 4;
constexpr int kMarkAbove = 5;
constexpr int kMarkWidth = 9;
constexpr int kMarkHitRight = 10;

// Must keep the layout hh:mm:ss, because followClipTimes, getCutStartTime and getCutEndTime parse
// these texts back.
QString clockText(const QTime &t) { return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()); }

} // namespace

// m_head must exist before this runs, as its refresh signal is connected here.
void Widget_Playback_TimeCtrl::initClip()
{
    for (QWidget **line : {&m_clipStartLine, &m_clipEndLine}) {
        *line = new QWidget(this);
        (*line)->setStyleSheet(QStringLiteral("background-color:rgba(230, 184, 175);"));
        (*line)->hide();
    }
    // The cut that is downloaded is the one of the texts: the marks stay on
    // those times whatever changes the ruler (a wider or narrower line).
    connect(m_head, &kvTimeHeadWidge::SendRefreshSig, this, &Widget_Playback_TimeCtrl::followClipTimes);
}

// Works from the texts to the columns, never back, so a change of the ruler cannot alter the cut.
void Widget_Playback_TimeCtrl::followClipTimes()
{
    if (!m_clipMode)
        return;
    const auto follow = [this](const QString &text, QPoint &point, QWidget *line) {
        const QTime t = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
        // A text that is no time, such as one cleared by setVideoClipArgument, leaves its point
        // and line where they are.
        if (!t.isValid())
            return;
        // timeToPos counts from the start of the ruler, while points are columns of this widget,
        // hence the added origin.
        point.setX(m_head->ruler().timeToPos(t) + kvTimeRuler::kOrigin);
        // The inner qMax keeps the upper bound from falling below the lower one, which qBound
        // requires, when the widget is very narrow.
        point.setX(qBound(kvTimeRuler::kOrigin, point.x(), qMax(kvTimeRuler::kOrigin, width() - kRightReserve)));
        placeClipLine(line, point.x());
    };
    follow(m_clipStartText, m_clipStartPoint, m_clipStartLine);
    follow(m_clipEndText, m_clipEndPoint, m_clipEndLine);
    update();
}

void Widget_Playback_TimeCtrl::placeClipLine(QWidget *line, int x)
{
    // Only places the line and leaves its visibility alone; raise keeps it above the sibling
    // widgets.
    line->setGeometry(x, kClipTop, kClipLineWidth, qMax(1, height() - kClipTop));
    line->raise();
}

// Switching on does not show the lines: ShowDefaultThirtyMin does, and only if the mode is already
// set.
void Widget_Playback_TimeCtrl::setVideoClipModel(bool on)
{
    m_clipMode = on;
    if (!on) {
        m_clipStartLine->hide();
        m_clipEndLine->hide();
    }
    SetBtnStatus(on);
    update();
}

void Widget_Playback_TimeCtrl::SetBtnStatus(bool clip)
{
    m_head->SetDisableBtn(clip);
    for (int i = 0; i < m_bars.size(); ++i) {
        QCheckBox *box = m_bars[i]->checkBox();
        if (!box)
            continue;
        box->setVisible(clip);
        // The selected window is checked whether clip mode starts or ends; the other boxes keep
        // their state.
        if (i == m_selected) {
            const QSignalBlocker block(box);
            box->setChecked(true);
        }
    }
}

void Widget_Playback_TimeCtrl::ShowDefaultThirtyMin()
{
    // Without a valid play time the default clip is taken from midnight.
    const QTime t = getCurPlayTime(-1).isValid() ? getCurPlayTime(-1) : QTime(0, 0, 0);
    // The ruler has to be fitted before any column is computed. The signal also runs
    // followClipTimes on the previous texts, and the points set below replace its result.
    if (kvbackup::fitRulerToClip(m_head->ruler(), t) > 0) {
        m_head->update();
        emit m_head->SendRefreshSig();
    }
    const kvbackup::ClipSpan clip = kvbackup::defaultClip(t);
    m_clipStartText = clockText(clip.start);
    m_clipEndText = clockText(clip.end);
    m_clipStartPoint = QPoint(m_head->ruler().timeToPos(clip.start) + kvTimeRuler::kOrigin, 0);
    m_clipEndPoint = QPoint(m_head->ruler().timeToPos(clip.end) + kvTimeRuler::kOrigin, 0);
    placeClipLine(m_clipStartLine, m_clipStartPoint.x());
    placeClipLine(m_clipEndLine, m_clipEndPoint.x());
    m_clipStartLine->setVisible(m_clipMode);
    m_clipEndLine->setVisible(m_clipMode);
    update();
}

// Corrects the caller's point in place, in any mode; in clip mode it also moves the line of each
// mark being dragged.
void Widget_Playback_TimeCtrl::setVideoClipValidPoint(QPoint &point)
{
    point.setX(qBound(kvTimeRuler::kOrigin, point.x(), qMax(kvTimeRuler::kOrigin, width() - kRightReserve)));
    if (!m_clipMode)
        return;
    if (m_dragClipStart)
        placeClipLine(m_clipStartLine, point.x());
    if (m_dragClipEnd)
        placeClipLine(m_clipEndLine, point.x());
}

// Bit i stands for bar i, so checking the first and third bars gives 1 + 4 = 5. The remainder
// keeps the shift below the width of the mask, since a larger shift is undefined.
unsigned int Widget_Playback_TimeCtrl::GetCutCheckCount() const
{
    unsigned int mask = 0;
    for (int i = 0; i < m_bars.size(); ++i) {
        const QCheckBox *box = m_bars[i]->checkBox();
        if (box && box->isChecked())
            mask |= 1u << (i % kBitsPerMask);
    }
    return mask;
}

// Gives an invalid time when no clip is set.
QTime Widget_Playback_TimeCtrl::getCutStartTime() const
{
    return QTime::fromString(m_clipStartText, QStringLiteral("hh:mm:ss"));
}

QTime Widget_Playback_TimeCtrl::getCutEndTime() const
{
    return QTime::fromString(m_clipEndText, QStringLiteral("hh:mm:ss"));
}

void Widget_Playback_TimeCtrl::setVideoClipArgument()
{
    m_clipMode = false;
    m_clipStartLine->hide();
    m_clipEndLine->hide();
    m_dragClipStart = false;
    m_dragClipEnd = false;
    m_clipPressed = false;
    m_clipStartText.clear();
    m_clipEndText.clear();
    // Has to come before the loop below, because it checks the selected window's box, which the
    // loop then clears with the rest.
    SetBtnStatus(false);
    m_clipEndPoint = QPoint(0, 0);
    for (auto *bar : m_bars) {
        if (QCheckBox *box = bar->checkBox()) {
            const QSignalBlocker block(box);
            box->setChecked(false);
            box->hide();
        }
    }
    update();
}

// Tests against the areas stored by the last painting, so nothing can be grabbed before the marks
// are first drawn. A press beside both marks still counts as pressed but drags nothing.
void Widget_Playback_TimeCtrl::clipPress(const QPoint &pos)
{
    m_dragClipStart = false;
    m_dragClipEnd = false;
    m_clipPressed = true;
    // Both may be grabbed where the two marks overlap.
    if (m_clipEndHit.contains(pos))
        m_dragClipEnd = true;
    if (m_clipStartHit.contains(pos))
        m_dragClipStart = true;
}

void Widget_Playback_TimeCtrl::clipMove(const QPoint &pos)
{
    if (!m_clipPressed)
        return;
    // The end never reaches the start; the start may pass the end.
    if (m_dragClipEnd && pos.x() > m_clipStartPoint.x()) {
        // The text comes from the hover text and the point from the mouse; only the point is then
        // held inside the ruler's columns.
        m_clipEndText = m_hoverText;
        m_clipEndPoint = pos;
        setVideoClipValidPoint(m_clipEndPoint);
    }
    if (m_dragClipStart) {
        m_clipStartText = m_hoverText;
        m_clipStartPoint = pos;
        setVideoClipValidPoint(m_clipStartPoint);
    }
}

void Widget_Playback_TimeCtrl::clipRelease()
{
    m_dragClipStart = false;
    m_dragClipEnd = false;
    m_clipPressed = false;
}

void Widget_Playback_TimeCtrl::DrawSysPointerImage(QPainter *painter, int x, int y, int length, int which)
{
    QRect &hit = which == 1 ? m_clipStartHit : m_clipEndHit;
    // Both corners belong to the rectangle: at x = 100 it spans columns 96 to 110, wider than the
    // mark, and runs down the whole line, so the line can be grabbed too.
    hit = QRect(QPoint(x - kMarkLeft, y - kMarkAbove), QPoint(x + kMarkHitRight, y + length - 1));
    const QRect markRect(x - kMarkLeft, y - kMarkAbove, kMarkWidth, kMarkAbove);
    const QIcon mark(ResFun::GetPngResUrlByName(QStringLiteral("playback/Pointer"), true, QStringLiteral("svg")));
    if (!mark.isNull())
        mark.paint(painter, markRect);
    else
        painter->fillRect(markRect, QColor(230, 184, 175));
}

// Painting also renews both grab areas, so a moved point needs a repaint before clipPress finds it
// at its new place.
void Widget_Playback_TimeCtrl::paintClip(QPainter &painter)
{
    const int length = height() - kClipTop;
    DrawSysPointerImage(&painter, m_clipStartPoint.x(), kClipTop, length, 1);
    DrawSysPointerImage(&painter, m_clipEndPoint.x(), kClipTop, length, 2);
}
