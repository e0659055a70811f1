/*
 * Draws a link as a cubic curve and, once setAnimation has run, a green arrow that a timer moves
 * upwards. The two end points feed both the curve and the rectangle from rectOf, which
 * boundingRect caches until setLine clears it. Each timer tick changes m_nAnimY and asks for a
 * repaint, and paint reads that value back. Both timer and arrow stay idle until setAnimation is
 * called.
 */
#include "kvLineItem.h"

#include "kvTopologyRecords.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {
constexpr int kFlatHalfWidth = 10;
constexpr int kArrowHalf = 10;
const QColor kArrowGreen(0, 180, 0);
} // namespace

kvLineItem::kvLineItem(QPoint start, QPoint end, QGraphicsItem *parent)
    : QObject(nullptr), QGraphicsItem(parent), m_rect(rectOf(start, end)), m_startPoint(start), m_endPoint(end)
{
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kAnimationMs);
    connect(m_pTimer, &QTimer::timeout, this, &kvLineItem::paintAnimation);
    update();
    qDebug() << "kvLineItem" << start << end;
}

// QRectF needs its left edge first, so the smaller x is chosen. A vertical link would have no
// width and gets 10 units on either side: (0,60) to (0,200) gives x -10, y 60, width 20, height
// 140.
QRectF kvLineItem::rectOf(QPoint start, QPoint end)
{
    const qreal y = start.y();
    const qreal h = end.y() - start.y();
    if (start.x() < end.x())
        return QRectF(start.x(), y, end.x() - start.x(), h);
    if (start.x() > end.x())
        return QRectF(end.x(), y, start.x() - end.x(), h);
    return QRectF(start.x() - kFlatHalfWidth, y, 2 * kFlatHalfWidth, h);
}

QRectF kvLineItem::boundingRect() const
{
    // An empty cache means that the rectangle must be taken from m_rect again.
    if (m_boundingRect.width() == 0 && m_boundingRect.height() == 0)
        m_boundingRect = m_rect;
    return m_boundingRect;
}

void kvLineItem::setLine(QPoint start, QPoint end)
{
    if (start == m_startPoint && end == m_endPoint)
        return;
    m_startPoint = start;
    m_endPoint = end;
    m_rect = rectOf(start, end);
    // The cache still holds the old area during this call and is cleared after it, so the scene
    // learns what to repaint before the new area applies.
    prepareGeometryChange();
    m_boundingRect = QRectF();
    update();
}

void kvLineItem::setAnimation()
{
    m_bAnimation = true;
    m_nAnimY = quint32(m_endPoint.y());
    m_pTimer->start();
}

void kvLineItem::paintAnimation()
{
    // With a start y of 60 and an end y of 200 the arrow goes 200, 198 and so on down to 60; the
    // next value, 58, is above the start, so it jumps back to 200.
    quint32 y = m_nAnimY - kArrowStep;
    if (y < quint32(m_startPoint.y()))
        y = quint32(m_endPoint.y());
    m_nAnimY = y;
    update();
}

void kvLineItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const int x1 = m_startPoint.x();
    const int y1 = m_startPoint.y();
    const int x2 = m_endPoint.x();
    const int y2 = m_endPoint.y();
    const int ym = (y1 + y2) / 2;
    QPainterPath path(m_startPoint);
    // Both control points lie at half height, so the curve leaves and arrives vertically: from
    // (0,60) to (100,200) they are (0,130) and (100,130).
    path.cubicTo(QPointF(x1, ym), QPointF(x2, ym), m_endPoint);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QColor(kvtopology::accentColour()), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    if (!m_bAnimation)
        return;
    const int a = int(m_nAnimY);
    QPainterPath arrow;
    arrow.setFillRule(Qt::WindingFill);
    // The tip is at the animated y and the base 10 units below it, so the arrow points up. It
    // climbs straight along the start point's x, not along the curve.
    arrow.moveTo(x1, a);
    arrow.lineTo(x1 - kArrowHalf, a + kArrowHalf);
    arrow.lineTo(x1 + kArrowHalf, a + kArrowHalf);
    arrow.closeSubpath();
    painter->setPen(QPen(kArrowGreen, 1));
    painter->setBrush(QBrush(kArrowGreen));
    painter->drawPath(arrow);
}

void kvLineItem::mousePressEvent(QGraphicsSceneMouseEvent *event) { QGraphicsItem::mousePressEvent(event); }
void kvLineItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event) { QGraphicsItem::mouseMoveEvent(event); }
void kvLineItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event) { QGraphicsItem::mouseReleaseEvent(event); }
void kvLineItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *) {}
