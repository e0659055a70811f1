// The zone editor of the perimeter intrusion page: one four-cornered zone per
// rule, placed with four clicks for the rule chosen in the rule controls (the
// next corner follows the pointer); a zone ticked in its check box is
// reshaped by its corner handles or moved from inside. Zones are kept in
// device coordinates in the channel's rule values.
#include "kvSetupPidWidget.h"

#include "CXmlLanguage.h"
#include "kvAiSetupGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

enum PidEditMode { ZoneIdle = -1, ZoneDrawing = 0, MovingZone = 5 };
constexpr int kCorners = 4;

} // namespace

using namespace kvaisetup::editor;

void kvSetupPidWidget::placeCorner(int n, int k, QPoint q)
{
    const Scale s = scaleOf(n);
    if (n <= 0 || !usable(s))
        return;
    QJsonObject zone = shapeOf(n);
    setPoint(zone, k, toDevice(q, s));
    storeShape(n, zone);
}

void kvSetupPidWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = picturePoint(event);
    if (!inPicture(p) || !m_valueMap.contains(m_curChannel))
        return;
    if (m_editMode == ZoneIdle) {
        const bool toggled = pressOnRules(p, [&](int, const QJsonObject &zone, Scale s) {
            QPoint c[kCorners];
            for (int k = 0; k < kCorners; ++k)
                c[k] = toPicture(pointOf(zone, k + 1), s);
            int grabbed = ZoneIdle;
            for (int k = 0; k < kCorners && grabbed == ZoneIdle; ++k)
                if (handleHit(p, c[k]))
                    grabbed = k + 1;
            if (grabbed == ZoneIdle && kvaisetup::judgeIfMove(p, c[0], c[1], c[2], c[3]))
                grabbed = MovingZone;
            if (grabbed != ZoneIdle)
                m_editMode = grabbed;
        });
        if (toggled)
            return;
        if (m_editMode == ZoneIdle && canStartDrawing(currentRule())) {
            m_drawing = true;
            m_vertexCount = 0;
            m_editMode = ZoneDrawing;
        }
    }
    if (m_editMode != ZoneIdle) {
        m_pressPoint = p;
        m_lastPoint = p;
        // A press while the fourth corner is still held (a second button)
        // places nothing: a fifth corner would go to the device as "x5"/"y5",
        // and the release, finding five, would never end the drawing.
        if (m_editMode == ZoneDrawing && m_vertexCount < kCorners) {
            ++m_vertexCount;
            placeCorner(currentRule(), m_vertexCount, m_pressPoint);
        }
    }
    update();
}

void kvSetupPidWidget::mouseMoveEvent(QMouseEvent *event)
{
    QPoint delta;
    if (!moveStep(event, delta))
        return;
    if (m_editMode == ZoneDrawing) {
        if (m_vertexCount <= 3)
            placeCorner(currentRule(), m_vertexCount + 1, m_currentPoint);
    } else if (m_editMode >= 1 && m_editMode <= kCorners) {
        for (int i = 1; i <= kRuleCount; ++i)
            if (m_view[i].selected)
                placeCorner(i, m_editMode, m_currentPoint);
    } else if (m_editMode == MovingZone) {
        moveSelectedShapes(delta);
    }
    m_lastPoint = m_currentPoint;
    update();
}

void kvSetupPidWidget::mouseReleaseEvent(QMouseEvent *)
{
    // A drawing lives on through the releases of its first three clicks.
    if (m_editMode != ZoneDrawing || m_vertexCount == kCorners) {
        m_vertexCount = 0;
        m_editMode = ZoneIdle;
        m_drawing = false;
    }
    update();
}

bool kvSetupPidWidget::paintRule(QPainter &painter, int n, Scale s, const QJsonObject &zone, bool beingDrawn)
{
    QPoint d[kCorners];
    QPoint c[kCorners];
    for (int k = 0; k < kCorners; ++k) {
        d[k] = pointOf(zone, k + 1);
        c[k] = toPicture(d[k], s);
    }
    if (!usable(s) || (d[0].isNull() && d[1].isNull()))
        return true;
    const bool selected = m_view[n].selected;
    painter.setPen(shapePen(selected));
    bool closed = true;
    for (int k = 0; k < kCorners && closed; ++k) {
        const int next = (k + 1) % kCorners;
        // An unset corner (0, 0) ends the outline: the one after the
        // corners placed so far, or a gap in a stored zone.
        if ((m_drawing && d[next].isNull()) || (d[k].isNull() && d[next].isNull())) {
            closed = false;
            break;
        }
        painter.drawLine(c[k], c[next]);
        if (selected)
            drawHandle(painter, c[k]);
    }
    if (!closed || beingDrawn)
        return true;
    paintCheckBox(painter, n, c[0]);
    const QString type = storedRule(n).value("rule_type").toString();
    for (int k = 0; k < kCorners; ++k)
        drawDirection(painter, c[k], c[(k + 1) % kCorners], type, true);
    if (!kvaisetup::judgeRuleRect(d[0], d[1], d[2], d[3]))
        drawInvalidNotice(painter, LoadStringFromID(kInvalidAreaText));
    return true;
}
