// The face detection rule editor: the detection area (four corners placed one
// click at a time) or the detection line with its crossing direction, drawn
// over the channel's live picture and kept in device coordinates.
#include "kvSetupFDWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvAiSetupEditorLook.h"
#include "kvAiSetupGeometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QString kEditorRuleInfo = QStringLiteral("rule_info");
const QString kRect = QStringLiteral("rule_rect");
const QString kLine = QStringLiteral("rule_line");
constexpr int kPictureGap = 30; // between the channel box's right edge and the picture
constexpr int kPictureTop = 30;

QString xKey(int k) { return QStringLiteral("x%1").arg(k); }
QString yKey(int k) { return QStringLiteral("y%1").arg(k); }

enum EditMode {
    Idle = -1,
    PlacingArea = 0,
    MovingArea = 5,
    NewLine = 6,
    LineEnd1 = 7,
    LineEnd2 = 8,
    MovingLine = 9,
};

} // namespace

using kvaisetup::editor::handleHit;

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

bool kvSetupFDWidget::pointInPicture(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() <= m_pixmap.width() && p.y() <= m_pixmap.height();
}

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

    if (m_editMode == Idle) {
        if (ruleKindIs("Line")) {
            if (!kvaisetup::editor::usable(lineScale.xMax, lineScale.yMax, size))
                return;
            if (!m_lineShown) {
                m_editMode = NewLine;
            } else if (m_lineCheckRect.isValid() && m_lineCheckRect.contains(p)) {
                m_lineSelected = !m_lineSelected;
                update();
                return;
            } else if (m_lineSelected) {
                const QPoint e1 = toPicture(integer(line.value("x1")), integer(line.value("y1")), lineScale);
                const QPoint e2 = toPicture(integer(line.value("x2")), integer(line.value("y2")), lineScale);
                if (handleHit(p, e1))
                    m_editMode = LineEnd1;
                else if (handleHit(p, e2))
                    m_editMode = LineEnd2;
                else if (kvaisetup::editor::onLineBand(p, e1, e2))
                    m_editMode = MovingLine;
            }
        } else if (ruleKindIs("Rect")) {
            if (fullScreen() || !kvaisetup::editor::usable(area.xMax, area.yMax, size))
                return;
            if (!m_areaShown) {
                m_vertexCount = 0;
                m_editMode = PlacingArea;
                m_drawing = true;
            } else if (m_areaCheckRect.isValid() && m_areaCheckRect.contains(p)) {
                m_areaSelected = !m_areaSelected;
                update();
                return;
            } else if (m_areaSelected) {
                QPoint c[4];
                for (int k = 0; k < 4; ++k)
                    c[k] = toPicture(integer(rect.value(xKey(k + 1))), integer(rect.value(yKey(k + 1))), area);
                for (int k = 0; k < 4 && m_editMode == Idle; ++k)
                    if (handleHit(p, c[k]))
                        m_editMode = k + 1;
                if (m_editMode == Idle && kvaisetup::judgeIfMove(p, c[0], c[1], c[2], c[3]))
                    m_editMode = MovingArea;
            }
        }
    }

    if (m_editMode != Idle) {
        m_pressPoint = p;
        m_lastPoint = p;
        if (m_editMode == PlacingArea && m_vertexCount < 4 && kvaisetup::editor::usable(area.xMax, area.yMax, size)) {
            ++m_vertexCount;
            const QPoint d = toDevice(p, area);
            rect.insert(xKey(m_vertexCount), d.x());
            rect.insert(yKey(m_vertexCount), d.y());
        }
    }
    rule.insert(kRect, rect);
    rule.insert(kLine, line);
    values.insert(kEditorRuleInfo, rule);
    update();
}

void kvSetupFDWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_pictureOrigin;
    if (m_pixmap.isNull() || !pointInPicture(p))
        return;
    m_currentPoint = p;
    const int dx = p.x() - m_lastPoint.x();
    const int dy = p.y() - m_lastPoint.y();
    if (qAbs(dx) < kvaisetup::editor::kMoveStep && qAbs(dy) < kvaisetup::editor::kMoveStep)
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
    const bool areaMode = m_editMode >= PlacingArea && m_editMode <= MovingArea;
    const bool lineMode = m_editMode >= NewLine && m_editMode <= MovingLine;
    if ((areaMode && !kvaisetup::editor::usable(area.xMax, area.yMax, size)) ||
        (lineMode && !kvaisetup::editor::usable(lineScale.xMax, lineScale.yMax, size)))
        return;

    auto setPoint = [](QJsonObject &o, int k, QPoint d) {
        o.insert(xKey(k), d.x());
        o.insert(yKey(k), d.y());
    };
    auto moveShape = [&](QJsonObject &o, int count, Scale s) {
        for (int k = 1; k <= count; ++k) {
            const QPoint q = toPicture(integer(o.value(xKey(k))), integer(o.value(yKey(k))), s) + QPoint(dx, dy);
            if (!pointInPicture(q))
                return;
        }
        const QPoint d = kvaisetup::editor::toDeviceStep(QPoint(dx, dy), s.xMax, s.yMax, size);
        for (int k = 1; k <= count; ++k)
            setPoint(o, k, QPoint(integer(o.value(xKey(k))) + d.x(), integer(o.value(yKey(k))) + d.y()));
    };

    if (m_editMode == PlacingArea) {
        if (m_vertexCount <= 3)
            setPoint(rect, m_vertexCount + 1, toDevice(m_currentPoint, area));
    } else if (m_editMode >= 1 && m_editMode <= 4) {
        setPoint(rect, m_editMode, toDevice(m_currentPoint, area));
    } else if (m_editMode == MovingArea) {
        moveShape(rect, 4, area);
    } else if (m_editMode == NewLine) {
        setPoint(line, 1, toDevice(m_pressPoint, lineScale));
        setPoint(line, 2, toDevice(m_currentPoint, lineScale));
    } else if (m_editMode == LineEnd1 || m_editMode == LineEnd2) {
        const int moved = m_editMode == LineEnd1 ? 1 : 2;
        const int other = 3 - moved;
        const QPoint d = toDevice(m_currentPoint, lineScale);
        const QPoint o(integer(line.value(xKey(other))), integer(line.value(yKey(other))));
        setPoint(line, moved, d == o ? d + QPoint(1, 1) : d);
    } else if (m_editMode == MovingLine) {
        moveShape(line, 2, lineScale);
    }
    rule.insert(kRect, rect);
    rule.insert(kLine, line);
    values.insert(kEditorRuleInfo, rule);
    m_lastPoint = m_currentPoint;
    update();
}

void kvSetupFDWidget::mouseReleaseEvent(QMouseEvent *)
{
    if (m_editMode == NewLine && m_valueMap.contains(m_curChannel)) {
        QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
        QJsonObject rule = values.value(kEditorRuleInfo).toJsonObject();
        QJsonObject line = member(rule, kLine);
        if (line.value("x1") == line.value("x2") && line.value("y1") == line.value("y2")) {
            for (const char *k : {"x1", "y1", "x2", "y2"})
                line.insert(QLatin1String(k), 0);
            rule.insert(kLine, line);
            values.insert(kEditorRuleInfo, rule);
        }
    }
    if (m_editMode != PlacingArea || m_vertexCount == 4) {
        m_vertexCount = 0;
        m_editMode = Idle;
        m_drawing = false;
    }
    update();
}

void kvSetupFDWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    const QJsonObject rule = m_valueMap.value(m_curChannel).value(kEditorRuleInfo).toJsonObject();
    QPainter painter(this);
    m_pictureOrigin = QPoint(m_CombFDchannel->x() + m_CombFDchannel->width() + kPictureGap, kPictureTop);
    kvaisetup::editor::beginPicture(painter, m_pictureOrigin, m_pixmap);
    const QSize size = m_pixmap.size();
    if (ruleKindIs("Rect")) {
        const Scale s = scaleOf("rule_rect");
        if (!fullScreen() && kvaisetup::editor::usable(s.xMax, s.yMax, size))
            paintArea(painter, member(rule, kRect), s);
    } else {
        const Scale s = scaleOf("rule_line");
        if (kvaisetup::editor::usable(s.xMax, s.yMax, size))
            paintLine(painter, member(rule, kLine), s);
    }
}

void kvSetupFDWidget::paintArea(QPainter &painter, const QJsonObject &rect, Scale s)
{
    using namespace kvaisetup::editor;
    QPoint corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = QPoint(integer(rect.value(xKey(k + 1))), integer(rect.value(yKey(k + 1))));
    if (corner[0] == QPoint() && corner[1] == QPoint())
        return;
    painter.setPen(shapePen(m_areaSelected));
    for (int k = 0; k < 4; ++k) {
        const QPoint a = corner[k];
        const QPoint b = corner[(k + 1) % 4];
        if ((m_drawing && b == QPoint()) || (a == QPoint() && b == QPoint()))
            return;
        const QPoint pa = toPicture(a.x(), a.y(), s);
        painter.drawLine(pa, toPicture(b.x(), b.y(), s));
        if (m_areaSelected)
            drawHandle(painter, pa);
    }
    if (m_drawing)
        return;
    m_areaShown = true;
    const QPoint anchor = toPicture(corner[0].x(), corner[0].y(), s);
    m_areaCheckRect = drawCheckBox(painter, anchor, m_pixmap.size());
    drawAreaLabel(painter, anchor, m_pixmap.size(), LoadStringFromID(966));
    if (m_areaSelected)
        drawCheckMark(painter, m_areaCheckRect);
    if (!kvaisetup::judgeRuleRect(corner[0], corner[1], corner[2], corner[3]))
        drawInvalidNotice(painter, LoadStringFromID(kInvalidAreaText));
}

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
    drawDirection(painter, e1, e2, m_CombFDruleType->currentText(), false);
    if (m_lineSelected)
        drawCheckMark(painter, m_lineCheckRect);
}
