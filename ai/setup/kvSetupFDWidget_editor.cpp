// The face detection rule editor: the detection area (four corners placed one
// click at a time) or the detection line with its crossing direction, drawn
// over the channel's live picture and kept in device coordinates.
#include "kvSetupFDWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvAiSetupGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// These keys serve both maps: the stored rule_info object holds rule_rect and rule_line side by
// side, and the range map describes their limits under the same names.
const QString kEditorRuleInfo = QStringLiteral("rule_info");
const QString kRect = QStringLiteral("rule_rect");
const QString kLine = QStringLiteral("rule_line");
constexpr int kPictureGap = 30; // between the channel box's right edge and the picture
constexpr int kPictureTop = 30;
constexpr int kCustomizeText = 966;

// Points are flat members of the shape object, numbered from 1: x1, y1, x2, y2 and so on.
QString xKey(int k) { return QStringLiteral("x%1").arg(k); }
QString yKey(int k) { return QStringLiteral("y%1").arg(k); }

// Line modes, after the area's (idle -1, placing 0, corners 1-4, moving 5).
enum LineMode {
    // Both shapes share m_area.mode, so the line modes start above the area's last number and one
    // value can't mean a mode of each.
    NewLine = 6,
    LineEnd1 = 7,
    LineEnd2 = 8,
    MovingLine = 9,
};

} // namespace

using kvaisetup::editor::AreaEditor;
using kvaisetup::editor::usable;

// The limits of x1 and y1 are taken for all points of the shape. Callers test the pair with
// usable() before they convert with it.
kvSetupFDWidget::Scale kvSetupFDWidget::scaleOf(const char *shape) const
{
    const QJsonObject items =
        member(member(m_rangeMap.value(m_curChannel).value(kEditorRuleInfo), QLatin1String(shape)), "items");
    return {integer(member(items, "x1").value("max")), integer(member(items, "y1").value("max"))};
}

bool kvSetupFDWidget::ruleKindIs(const char *device) const { return deviceValue(m_CombFDruleKind) == QLatin1String(device); }

bool kvSetupFDWidget::fullScreen() const { return deviceValue(m_CombFDdetectionRange) == QLatin1String("FullScreen"); }

QPoint kvSetupFDWidget::toPicture(int x, int y, Scale s) const
{
    return kvaisetup::editor::toPicture(x, y, s.xMax, s.yMax, m_pixmap.size());
}

QPoint kvSetupFDWidget::toDevice(QPoint p, Scale s) const
{
    return kvaisetup::editor::toDevice(p, s.xMax, s.yMax, m_pixmap.size());
}

// Both borders count as inside, so a picture 640 wide accepts x from 0 to 640. A null pixmap would
// still accept (0, 0), which is why the mouse handlers test isNull() as well.
bool kvSetupFDWidget::pointInPicture(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= m_pixmap.width() && p.y() <= m_pixmap.height();
}

// While idle, a press first picks a mode from what lies under it; a press in a running mode skips
// that choice and goes straight on. rect and line are copies, so they reach m_valueMap only
// through the inserts at the end.
void kvSetupFDWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_pictureOrigin;
    if (m_pixmap.isNull() || !pointInPicture(p) || !m_valueMap.contains(m_curChannel))
        return;
    QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kEditorRuleInfo).toJsonObject();
    QJsonObject rect = member(rule, kRect);
    QJsonObject line = member(rule, kLine);
    const Scale area = scaleOf("rule_rect");
    const Scale lineScale = scaleOf("rule_line");
    const QSize size = m_pixmap.size();

    if (m_area.mode == AreaEditor::Idle) {
        if (ruleKindIs("Line")) {
            if (!usable(lineScale.xMax, lineScale.yMax, size))
                return;
            // paintLine() sets m_lineShown once it has drawn a line, so a press starts a new line
            // only while none is on screen.
            if (!m_lineShown) {
                m_area.mode = NewLine;
            } else if (m_lineCheckRect.isValid() && m_lineCheckRect.contains(p)) {
                // Toggling returns with the mode still idle, so a drag begun on the check box
                // changes no coordinates.
                m_lineSelected = !m_lineSelected;
                update();
                return;
            } else if (m_lineSelected) {
                const QPoint e1 = toPicture(integer(line.value("x1")), integer(line.value("y1")), lineScale);
                const QPoint e2 = toPicture(integer(line.value("x2")), integer(line.value("y2")), lineScale);
                // The ends are tested before the body: a press that hits both a handle and the
                // band reshapes the line instead of moving it.
                if (kvaisetup::editor::handleHit(p, e1))
                    m_area.mode = LineEnd1;
                else if (kvaisetup::editor::handleHit(p, e2))
                    m_area.mode = LineEnd2;
                else if (kvaisetup::editor::onLineBand(p, e1, e2))
                    m_area.mode = MovingLine;
            }
        } else if (ruleKindIs("Rect")) {
            // A full-screen rule has no corners to edit, so the press is dropped.
            if (fullScreen() || !usable(area.xMax, area.yMax, size))
                return;
            if (m_area.pressIdle(p, rect, area, size) == AreaEditor::Press::Toggled) {
                update();
                return;
            }
        }
    }

    if (m_area.mode != AreaEditor::Idle) {
        // m_pressPoint stays as the fixed end of a new line, while m_lastPoint advances with the
        // moves and gives each step its delta.
        m_pressPoint = p;
        m_lastPoint = p;
        if (usable(area.xMax, area.yMax, size))
            m_area.pressInMode(p, rect, area, size);
    }
    rule.insert(kRect, rect);
    rule.insert(kLine, line);
    values.insert(kEditorRuleInfo, rule);
    update();
}

// Applies one step of the running mode to the stored shape, so the values follow the drag and each
// repaint draws from them.
void kvSetupFDWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_pictureOrigin;
    if (m_pixmap.isNull() || !pointInPicture(p))
        return;
    m_currentPoint = p;
    const QPoint delta = p - m_lastPoint;
    // m_lastPoint is left alone on this return, so small movements add up until one axis reaches
    // kMoveStep.
    if (qAbs(delta.x()) < kvaisetup::editor::kMoveStep && qAbs(delta.y()) < kvaisetup::editor::kMoveStep)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kEditorRuleInfo).toJsonObject();
    QJsonObject rect = member(rule, kRect);
    QJsonObject line = member(rule, kLine);
    const Scale area = scaleOf("rule_rect");
    const Scale lineScale = scaleOf("rule_line");
    const QSize size = m_pixmap.size();
    const int mode = m_area.mode;
    const bool lineMode = mode >= NewLine && mode <= MovingLine;
    // With a scale that usable() refuses nothing is converted, and the stored shape stays as it
    // was.
    if ((m_area.isAreaMode() && !usable(area.xMax, area.yMax, size)) ||
        (lineMode && !usable(lineScale.xMax, lineScale.yMax, size)))
        return;

    // Both lambdas work on the local line object, which is stored only after the mode has been
    // handled.
    auto end = [&](int k) { return QPoint(integer(line.value(xKey(k))), integer(line.value(yKey(k)))); };
    auto setEnd = [&](int k, QPoint d) {
        line.insert(xKey(k), d.x());
        line.insert(yKey(k), d.y());
    };
    if (m_area.isAreaMode()) {
        m_area.move(m_currentPoint, delta, rect, area, size);
    } else if (mode == NewLine) {
        // Both ends are written afresh on each step, so the line always runs from the press point
        // to the pointer.
        setEnd(1, toDevice(m_pressPoint, lineScale));
        setEnd(2, toDevice(m_currentPoint, lineScale));
    } else if (mode == LineEnd1 || mode == LineEnd2) {
        // The other end is 3 - moved: 2 when end 1 is dragged, 1 when end 2 is.
        const int moved = mode == LineEnd1 ? 1 : 2;
        // With the other end stored at (100, 50), a drag onto that same device point stores (101,
        // 51).
        const QPoint d = toDevice(m_currentPoint, lineScale);
        // The ends never meet: a dragged end landing on the other moves on by one.
        setEnd(moved, d == end(3 - moved) ? d + QPoint(1, 1) : d);
    } else if (mode == MovingLine) {
        // The move is tried in picture pixels first. If either end would leave the picture,
        // neither moves, so the line stops at the border without changing shape.
        const QPoint q1 = toPicture(end(1).x(), end(1).y(), lineScale) + delta;
        const QPoint q2 = toPicture(end(2).x(), end(2).y(), lineScale) + delta;
        if (pointInPicture(q1) && pointInPicture(q2)) {
            // One device step is added to both ends, which keeps length and slope exact;
            // converting each end back from pixels could round them differently.
            const QPoint step = kvaisetup::editor::toDeviceStep(delta, lineScale.xMax, lineScale.yMax, size);
            setEnd(1, end(1) + step);
            setEnd(2, end(2) + step);
        }
    }
    rule.insert(kRect, rect);
    rule.insert(kLine, line);
    values.insert(kEditorRuleInfo, rule);
    // This advances even when a line move was refused at the border, so the next delta counts from
    // the pointer's latest position.
    m_lastPoint = m_currentPoint;
    update();
}

void kvSetupFDWidget::mouseReleaseEvent(QMouseEvent *)
{
    if (m_area.mode == NewLine && m_valueMap.contains(m_curChannel)) {
        QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
        QJsonObject rule = values.value(kEditorRuleInfo).toJsonObject();
        QJsonObject line = member(rule, kLine);
        // A press without a drag leaves both ends equal. They are set to zero, and paintLine()
        // draws nothing for equal ends.
        if (line.value("x1") == line.value("x2") && line.value("y1") == line.value("y2")) {
            for (const char *k : {"x1", "y1", "x2", "y2"})
                line.insert(QLatin1String(k), 0);
            rule.insert(kLine, line);
            values.insert(kEditorRuleInfo, rule);
        }
    }
    m_area.release();
    update();
}

void kvSetupFDWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    const QJsonObject rule = m_valueMap.value(m_curChannel).value(kEditorRuleInfo).toJsonObject();
    QPainter painter(this);
    // The mouse handlers subtract this origin, so they work with the layout last painted. With the
    // channel box at x 100 and 120 wide, the origin is (250, 30), and a click at (260, 50) is
    // picture point (10, 20).
    m_pictureOrigin = QPoint(m_CombFDchannel->x() + m_CombFDchannel->width() + kPictureGap, kPictureTop);
    kvaisetup::editor::beginPicture(painter, m_pictureOrigin, m_pixmap);
    const QSize size = m_pixmap.size();
    if (ruleKindIs("Rect")) {
        const Scale s = scaleOf("rule_rect");
        if (!fullScreen() && usable(s.xMax, s.yMax, size))
            m_area.paint(painter, member(rule, kRect), s, size, LoadStringFromID(kCustomizeText),
                         LoadStringFromID(kvaisetup::editor::kInvalidAreaText));
    } else {
        // Any rule kind other than Rect is painted as a line.
        const Scale s = scaleOf("rule_line");
        if (usable(s.xMax, s.yMax, size))
            paintLine(painter, member(rule, kLine), s);
    }
}

// Painting also prepares the next press: it sets m_lineShown and the check box rectangle that
// mousePressEvent() tests.
void kvSetupFDWidget::paintLine(QPainter &painter, const QJsonObject &line, Scale s)
{
    using namespace kvaisetup::editor;
    const QPoint d1(integer(line.value("x1")), integer(line.value("y1")));
    const QPoint d2(integer(line.value("x2")), integer(line.value("y2")));
    if (d1 == d2)
        return;
    m_lineShown = true;
    const QPoint e1 = toPicture(d1.x(), d1.y(), s);
    const QPoint e2 = toPicture(d2.x(), d2.y(), s);
    painter.setPen(shapePen(m_lineSelected));
    painter.drawLine(e1, e2);
    if (m_lineSelected) {
        drawHandle(painter, e1);
        drawHandle(painter, e2);
    }
    m_lineCheckRect = drawCheckBox(painter, e1, m_pixmap.size());
    drawNumberLabel(painter, e1, m_pixmap.size(), QStringLiteral("1"));
    // The direction comes from the combo box and not from the stored rule, so a new choice shows
    // at the next repaint.
    drawDirection(painter, e1, e2, m_CombFDruleType->currentText(), false);
    if (m_lineSelected)
        drawCheckMark(painter, m_lineCheckRect);
}
