// The line editor of the line-crossing page: one line per rule, drawn with
// one drag for the rule chosen in the rule controls; a line ticked in its
// check box is reshaped by its end handles or moved by its body. Lines are
// kept in device coordinates in the channel's rule values.
#include "kvSetupLcdWidget.h"

#include "kvAiSetupGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

enum LcdEditMode { LcdIdle = -1, LcdDrawing = 0, LcdDragEnd1 = 1, LcdDragEnd2 = 2, LcdMovingLine = 3 };

} // namespace

using namespace kvaisetup::editor;

void kvSetupLcdWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = picturePoint(event);
    if (!inPicture(p) || !m_valueMap.contains(m_curChannel))
        return;
    const bool toggled = pressOnRules(p, [&](int, const QJsonObject &line, Scale s) {
        const QPoint e1 = toPicture(pointOf(line, 1), s);
        const QPoint e2 = toPicture(pointOf(line, 2), s);
        if (handleHit(p, e1))
            m_editMode = LcdDragEnd1;
        else if (handleHit(p, e2))
            m_editMode = LcdDragEnd2;
        else if (onLineBand(p, e1, e2))
            m_editMode = LcdMovingLine;
    });
    if (toggled)
        return;
    if (m_editMode == LcdIdle && canStartDrawing(currentRule())) {
        m_drawing = true;
        m_editMode = LcdDrawing;
    }
    if (m_editMode != LcdIdle) {
        m_pressPoint = p;
        m_lastPoint = p;
    }
}

void kvSetupLcdWidget::mouseMoveEvent(QMouseEvent *event)
{
    QPoint delta;
    if (!moveStep(event, delta))
        return;
    if (m_editMode == LcdDrawing) {
        const int n = currentRule();
        const Scale s = scaleOf(n);
        if (n > 0 && usable(s)) {
            QJsonObject line = shapeOf(n);
            setPoint(line, 1, toDevice(m_pressPoint, s));
            setPoint(line, 2, toDevice(m_currentPoint, s));
            storeShape(n, line);
        }
    } else if (m_editMode == LcdDragEnd1 || m_editMode == LcdDragEnd2) {
        const int moved = m_editMode;
        for (int i = 1; i <= kRuleCount; ++i) {
            const Scale s = scaleOf(i);
            if (!m_view[i].selected || !usable(s))
                continue;
            QJsonObject line = shapeOf(i);
            const QPoint d = toDevice(m_currentPoint, s);
            // The ends never meet: a dragged end landing on the other moves on by one.
            setPoint(line, moved, d == pointOf(line, 3 - moved) ? d + QPoint(1, 1) : d);
            storeShape(i, line);
        }
    } else if (m_editMode == LcdMovingLine) {
        moveSelectedShapes(delta);
    }
    m_lastPoint = m_currentPoint;
    update();
}

void kvSetupLcdWidget::mouseReleaseEvent(QMouseEvent *)
{
    const int n = currentRule();
    if (m_editMode == LcdDrawing && n > 0 && m_valueMap.contains(m_curChannel)) {
        const QJsonObject line = shapeOf(n);
        // A line that never got a length is no line.
        if (pointOf(line, 1) == pointOf(line, 2))
            clearShape(n);
    }
    m_drawing = false;
    m_editMode = LcdIdle;
}

bool kvSetupLcdWidget::paintRule(QPainter &painter, int n, Scale s, const QJsonObject &line, bool beingDrawn)
{
    if (!usable(s) || pointOf(line, 1) == pointOf(line, 2))
        return true;
    const QPoint e1 = toPicture(pointOf(line, 1), s);
    const QPoint e2 = toPicture(pointOf(line, 2), s);
    const bool selected = m_view[n].selected;
    painter.setPen(shapePen(selected));
    painter.drawLine(e1, e2);
    if (selected) {
        drawHandle(painter, e1);
        drawHandle(painter, e2);
    }
    QPoint out1;
    QPoint out2;
    kvaisetup::getVerline(e1, e2, out1, out2);
    // "A" lies on the left-hand side of a line drawn rightward, else on its right.
    const bool leftToRight = e1.x() < e2.x();
    const QString type = storedRule(n).value("rule_type").toString();
    drawSides(painter, e1, e2, leftToRight ? out1 : out2, leftToRight ? out2 : out1, type, true);
    // The line being drawn gets no check box, and later rules wait for the release.
    if (beingDrawn)
        return false;
    paintCheckBox(painter, n, e1);
    return true;
}
