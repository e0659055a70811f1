// The detection region of the crowd-density page: eight corners placed by
// clicks on the live picture (the next corner follows the mouse), then,
// once selected through its check box, dragged corner by corner or as a
// whole. The region lives in device coordinates in the channel's
// "rule_info" value.
#include "kvSetupCDWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvAiSetupEditorLook.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kRegionPictureGap = 30;
constexpr int kRegionPictureTop = 30;
constexpr int kRegionCaption = 966;
constexpr int kRegionInvalidText = 1499;
const QString kRegionRule = QStringLiteral("rule_info");
const QString kRegionRect = QStringLiteral("rule_rect");

// Cross product of o-a and o-b; its sign tells on which side of the line o-a the point b lies, and
// 0 means on the line. With o (0,0), a (10,0) and b (5,5) it is 10*5 - 0*5 = 50. The products are
// taken in 64 bits because two coordinate differences multiplied can exceed an int.
qint64 cross(QPoint o, QPoint a, QPoint b)
{
    return qint64(a.x() - o.x()) * (b.y() - o.y()) - qint64(a.y() - o.y()) * (b.x() - o.x());
}

int sign(qint64 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The segments a-b and c-d cross at a point inside both; touching ends and
// collinear overlaps do not count.
bool properlyCross(QPoint a, QPoint b, QPoint c, QPoint d)
{
    // Each segment must have the other's ends on opposite sides. For (0,0)-(10,10) and
    // (0,10)-(10,0) the signs are 1, -1, -1, 1, both products are -1 and the segments cross. An
    // end lying on the other line gives 0, and so no crossing.
    const int d1 = sign(cross(a, b, c));
    const int d2 = sign(cross(a, b, d));
    const int d3 = sign(cross(c, d, a));
    const int d4 = sign(cross(c, d, b));
    return d1 * d2 < 0 && d3 * d4 < 0;
}

QPoint regionCorner(const QJsonObject &rect, int k)
{
    return QPoint(kvAiSetupPage::integer(rect.value(QStringLiteral("x%1").arg(k))),
                  kvAiSetupPage::integer(rect.value(QStringLiteral("y%1").arg(k))));
}

// Changes just the object passed in. Callers put the rectangle back into the rule and the rule
// into the value map, or the corner is lost.
void setRegionCorner(QJsonObject &rect, int k, QPoint p)
{
    rect.insert(QStringLiteral("x%1").arg(k), p.x());
    rect.insert(QStringLiteral("y%1").arg(k), p.y());
}

} // namespace

namespace kvaisetup {

bool regionEdgesClear(const QPoint (&p)[8])
{
    for (int k = 0; k < 8; ++k) {
        // Leaves out edge k itself and its two neighbours, which share a corner with it. For k = 0
        // the edges 2 to 6 are tested; for k = 5, m runs from 7 to 11, which modulo 8 is the edges
        // 7, 0, 1, 2 and 3.
        for (int m = k + 2; m <= k + 6; ++m) {
            if (properlyCross(p[k], p[(k + 1) % 8], p[m % 8], p[(m + 1) % 8]))
                return false;
        }
    }
    return true;
}

bool insideRegion(QPoint p, const QPoint (&poly)[8])
{
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        const QPoint a = poly[k];
        const QPoint b = poly[(k + 1) % 8];
        // A horizontal edge has no single x at this height, and the division below would be by
        // zero.
        if (a.y() == b.y())
            continue;
        if (p.y() < qMin(a.y(), b.y()) || p.y() > qMax(a.y(), b.y()))
            continue;
        // Where the edge meets the height of p; edges to the right of p are counted, and an odd
        // count means inside. The double matters: edge (0,0)-(10,4) at y = 3 is at 7.5, right of a
        // point at x = 7, while integer division would give 7 and miss it.
        const double x = a.x() + double(b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y());
        if (x > p.x())
            ++count;
    }
    return count % 2 == 1;
}

} // namespace kvaisetup

// The limit given for x1 serves as the horizontal scale for all eight corners, as y1's does for
// the vertical one.
int kvSetupCDWidget::xMax() const
{
    return integer(member(member(member(m_rangeMap.value(m_curChannel).value(kRegionRule), kRegionRect), "items"), "x1")
                       .value("max"));
}

int kvSetupCDWidget::yMax() const
{
    return integer(member(member(member(m_rangeMap.value(m_curChannel).value(kRegionRule), kRegionRect), "items"), "y1")
                       .value("max"));
}

bool kvSetupCDWidget::usableScale() const { return kvaisetup::editor::usable(xMax(), yMax(), m_pixmap.size()); }

bool kvSetupCDWidget::inPicture(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= m_pixmap.width() && p.y() <= m_pixmap.height();
}

void kvSetupCDWidget::deleteRect()
{
    // Only a region the device reported is emptied: a channel without values
    // (one it reported with a reason) must not gain an entry that Save sends.
    auto values = m_valueMap.find(m_curChannel);
    if (values != m_valueMap.end() && values->contains(kRegionRule)) {
        QJsonObject rule = values->value(kRegionRule).toJsonObject();
        QJsonObject rect = member(rule, kRegionRect);
        // Zeros stand for no region. paintEvent() stops when the first two corners are both (0,0),
        // so the shown flag cleared below stays false and the next click in the picture starts a
        // new region.
        for (int k = 1; k <= kCorners; ++k)
            setRegionCorner(rect, k, QPoint());
        rule.insert(kRegionRect, rect);
        values->insert(kRegionRule, rule);
    }
    m_selected = false;
    m_ruleShown = false;
    m_labelRect = QRect();
    update();
}

// Decides what a press starts, in this order: a new region if none is shown, a toggle of the check
// box, then for a selected region the drag of a corner or of the whole. The choice stays in
// m_editMode for the move and release handlers.
void kvSetupCDWidget::mousePressEvent(QMouseEvent *event)
{
    // m_picOrigin is set by paintEvent(), so positions are relative to the picture as last
    // painted.
    const QPoint p = event->pos() - m_picOrigin;
    // No scale or no picture: nothing to map the mouse onto.
    if (!inPicture(p) || !m_valueMap.contains(m_curChannel) || !usableScale())
        return;
    const QSize size = m_pixmap.size();
    QVariantMap &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kRegionRule).toJsonObject();
    QJsonObject rect = member(rule, kRegionRect);
    // The draw mode outlasts a release, so clicks two to eight skip this block and just place
    // their corner.
    if (m_editMode == EditNone) {
        if (fullScreen())
            return;
        if (!m_ruleShown) {
            m_pointCount = 0;
            m_editMode = EditDraw;
            m_drawing = true;
        } else if (m_labelRect.isValid() && m_labelRect.contains(p)) {
            m_selected = !m_selected;
            update();
            return;
        } else if (m_selected) {
            QPoint corners[kCorners];
            for (int k = 0; k < kCorners; ++k) {
                const QPoint d = regionCorner(rect, k + 1);
                corners[k] = kvaisetup::editor::toPicture(d.x(), d.y(), xMax(), yMax(), size);
            }
            // Corners are tried before the inside, since a handle also covers part of the region.
            // The first hit ends the loop, and the mode equals the corner's number in the keys: k
            // = 2 gives mode 3, which is x3 and y3.
            for (int k = 0; k < kCorners && m_editMode == EditNone; ++k) {
                if (kvaisetup::editor::handleHit(p, corners[k]))
                    m_editMode = EditCorner1 + k;
            }
            if (m_editMode == EditNone && kvaisetup::insideRegion(p, corners))
                m_editMode = EditMove;
        }
    }
    if (m_editMode != EditNone) {
        m_pressPoint = m_lastPoint = p;
        // The count goes up first, so the click that starts the drawing already places corner 1. A
        // later click overwrites the corner that was following the mouse with the clicked
        // position.
        if (m_editMode == EditDraw && m_pointCount < kCorners) {
            ++m_pointCount;
            setRegionCorner(rect, m_pointCount, kvaisetup::editor::toDevice(p, xMax(), yMax(), size));
            rule.insert(kRegionRect, rect);
            values.insert(kRegionRule, rule);
        }
    }
    update();
}

void kvSetupCDWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_picOrigin;
    if (!inPicture(p) || !usableScale())
        return;
    m_movePoint = p;
    const QPoint d = p - m_lastPoint;
    // Small moves are skipped without touching m_lastPoint, so they add up until the step is
    // reached.
    if (qAbs(d.x()) < kvaisetup::editor::kMoveStep && qAbs(d.y()) < kvaisetup::editor::kMoveStep)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    const QSize size = m_pixmap.size();
    QVariantMap &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kRegionRule).toJsonObject();
    QJsonObject rect = member(rule, kRegionRect);
    const QPoint device = kvaisetup::editor::toDevice(m_movePoint, xMax(), yMax(), size);
    if (m_editMode == EditDraw) {
        // After three clicks corner 4 follows the mouse. Once eight are placed there is no further
        // corner to move.
        if (m_pointCount <= kCorners - 1)
            setRegionCorner(rect, m_pointCount + 1, device);
    } else if (m_editMode >= EditCorner1 && m_editMode <= EditCorner8) {
        setRegionCorner(rect, m_editMode, device);
    } else if (m_editMode == EditMove) {
        // The region moves as a whole or not at all: one corner that would leave the picture stops
        // all eight, which keeps the shape.
        bool fits = true;
        for (int k = 1; k <= kCorners && fits; ++k) {
            const QPoint c = regionCorner(rect, k);
            const QPoint q = kvaisetup::editor::toPicture(c.x(), c.y(), xMax(), yMax(), size) + d;
            fits = q.x() >= 1 && q.y() >= 1 && q.x() <= size.width() && q.y() <= size.height();
        }
        if (fits) {
            // One device step is worked out and added to all corners. Converting each corner by
            // itself could round them differently and slowly bend the region.
            const QPoint step = kvaisetup::editor::toDeviceStep(d, xMax(), yMax(), size);
            for (int k = 1; k <= kCorners; ++k)
                setRegionCorner(rect, k, regionCorner(rect, k) + step);
        }
    }
    rule.insert(kRegionRect, rect);
    values.insert(kRegionRule, rule);
    m_lastPoint = m_movePoint;
    update();
}

void kvSetupCDWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A drag ends with its release, but drawing takes eight clicks: the first seven releases keep
    // the mode, the eighth ends it.
    if (m_editMode != EditDraw || m_pointCount == kCorners) {
        m_pointCount = 0;
        m_editMode = EditNone;
        m_drawing = false;
    }
    update();
    event->accept();
}

// Besides drawing, records the picture's origin, the check box area and whether a finished region
// is shown. The mouse handlers work from these.
void kvSetupCDWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter painter(this);
    m_picOrigin = QPoint(m_ComboxChannel_3->x() + m_ComboxChannel_3->width() + kRegionPictureGap, kRegionPictureTop);
    kvaisetup::editor::beginPicture(painter, m_picOrigin, m_pixmap);
    if (fullScreen() || !usableScale())
        return;
    const QSize size = m_pixmap.size();
    const QJsonObject rect = member(m_valueMap.value(m_curChannel).value(kRegionRule).toJsonObject(), kRegionRect);
    QPoint c[kCorners];
    for (int k = 0; k < kCorners; ++k)
        c[k] = regionCorner(rect, k + 1);
    // The first two corners at (0,0) mean that there is no region.
    if (c[0] == QPoint() && c[1] == QPoint())
        return;
    for (int k = 0; k < kCorners; ++k) {
        const QPoint a = c[k];
        // The modulo closes the outline by joining corner 8 to corner 1.
        const QPoint b = c[(k + 1) % kCorners];
        // While drawing, the outline ends at the corner that follows the mouse.
        if ((m_drawing && b == QPoint()) || (a == QPoint() && b == QPoint()))
            return;
        const QPoint pa = kvaisetup::editor::toPicture(a.x(), a.y(), xMax(), yMax(), size);
        painter.setPen(kvaisetup::editor::shapePen(m_selected));
        painter.drawLine(pa, kvaisetup::editor::toPicture(b.x(), b.y(), xMax(), yMax(), size));
        if (m_selected)
            kvaisetup::editor::drawHandle(painter, pa);
    }
    // With seven corners placed and the eighth following the mouse, the outline is already closed.
    // The region still must not count as shown, or it would get a check box before it is finished.
    if (m_drawing)
        return;
    m_ruleShown = true;
    const QPoint anchor = kvaisetup::editor::toPicture(c[0].x(), c[0].y(), xMax(), yMax(), size);
    m_labelRect = kvaisetup::editor::drawCheckBox(painter, anchor, size);
    kvaisetup::editor::drawAreaLabel(painter, anchor, size, LoadStringFromID(kRegionCaption));
    if (m_selected)
        kvaisetup::editor::drawCheckMark(painter, m_labelRect);
    // The notice only informs; the region stays stored and editable, and getJsonObject() sends
    // zeros for it while its edges cross.
    if (!kvaisetup::regionEdgesClear(c))
        kvaisetup::editor::drawInvalidNotice(painter, LoadStringFromID(kRegionInvalidText));
}
