#include "kvAiSetupAreaPage.h"

#include "CXmlLanguage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QString kAreaPageRule = QStringLiteral("rule_info");
const QString kAreaPageRect = QStringLiteral("rule_rect");
} // namespace

using kvaisetup::editor::AreaEditor;

kvAiSetupAreaPage::kvAiSetupAreaPage(QWidget *parent) : kvAiSetupCanvasPage(parent) {}

kvaisetup::editor::Scale kvAiSetupAreaPage::areaScale() const
{
    const QJsonObject items =
        member(member(m_rangeMap.value(m_curChannel).value(kAreaPageRule), kAreaPageRect), "items");
    return {integer(member(items, "x1").value("max")), integer(member(items, "y1").value("max"))};
}

void kvAiSetupAreaPage::resetRuleView() { m_area.resetView(); }

// No scale or no picture: nothing to map the mouse onto.
bool kvAiSetupAreaPage::mappable(QPoint p, kvaisetup::editor::Scale s) const
{
    const QSize size = m_pixmap.size();
    return kvaisetup::editor::usable(s.xMax, s.yMax, size) && p.x() >= 0 && p.y() >= 0 && p.x() <= size.width() &&
           p.y() <= size.height();
}

void kvAiSetupAreaPage::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_picOrigin;
    const QSize size = m_pixmap.size();
    const kvaisetup::editor::Scale s = areaScale();
    if (!mappable(p, s) || !m_valueMap.contains(m_curChannel))
        return;
    QVariantMap &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kAreaPageRule).toJsonObject();
    QJsonObject rect = member(rule, kAreaPageRect);
    if (m_area.mode == AreaEditor::Idle) {
        if (areaHidden())
            return;
        if (m_area.pressIdle(p, rect, s, size) == AreaEditor::Press::Toggled) {
            update();
            return;
        }
    }
    if (m_area.mode != AreaEditor::Idle) {
        m_pressPoint = p;
        m_lastPoint = p;
        if (m_area.mode == AreaEditor::Placing) {
            m_area.pressInMode(p, rect, s, size);
            rule.insert(kAreaPageRect, rect);
            values.insert(kAreaPageRule, rule);
        }
    }
    update();
}

void kvAiSetupAreaPage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_picOrigin;
    const kvaisetup::editor::Scale s = areaScale();
    if (!mappable(p, s))
        return;
    m_movePoint = p;
    const QPoint delta = p - m_lastPoint;
    if (qAbs(delta.x()) < kvaisetup::editor::kMoveStep && qAbs(delta.y()) < kvaisetup::editor::kMoveStep)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    QVariantMap &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kAreaPageRule).toJsonObject();
    QJsonObject rect = member(rule, kAreaPageRect);
    m_area.move(p, delta, rect, s, m_pixmap.size());
    rule.insert(kAreaPageRect, rect);
    values.insert(kAreaPageRule, rule);
    m_lastPoint = m_movePoint;
    update();
}

void kvAiSetupAreaPage::mouseReleaseEvent(QMouseEvent *)
{
    m_area.release();
    update();
}

void kvAiSetupAreaPage::paintArea(QPainter &painter, const QString &caption)
{
    kvaisetup::editor::beginPicture(painter, m_picOrigin, m_pixmap);
    const kvaisetup::editor::Scale s = areaScale();
    if (areaHidden() || !kvaisetup::editor::usable(s.xMax, s.yMax, m_pixmap.size()))
        return;
    const QJsonObject rule = m_valueMap.value(m_curChannel).value(kAreaPageRule).toJsonObject();
    m_area.paint(painter, member(rule, kAreaPageRect), s, m_pixmap.size(), caption,
                 LoadStringFromID(kvaisetup::editor::kInvalidAreaText));
}
