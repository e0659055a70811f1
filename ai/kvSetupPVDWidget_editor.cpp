// The detection area of the pedestrian and vehicle page, drawn over the
// channel's live picture; a whole-area move keeps every corner off the
// picture's top and left edges.
#include "kvSetupPVDWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QString kPvdAreaRule = QStringLiteral("rule_info");
const QString kPvdAreaRect = QStringLiteral("rule_rect");
constexpr int kPvdPictureGap = 30;
constexpr int kPvdPictureTop = 30;
} // namespace

using kvaisetup::editor::AreaEditor;

kvaisetup::editor::Scale kvSetupPVDWidget::areaScale() const
{
    const QJsonObject items =
        member(member(m_rangeMap.value(m_curChannel).value(kPvdAreaRule), kPvdAreaRect), "items");
    return {integer(member(items, "x1").value("max")), integer(member(items, "y1").value("max"))};
}

bool kvSetupPVDWidget::fullScreen() const { return deviceValue(m_CombPVDdetectionRange) == QLatin1String("FullScreen"); }

void kvSetupPVDWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_pictureOrigin;
    const QSize size = m_pixmap.size();
    const kvaisetup::editor::Scale s = areaScale();
    // No scale or no picture: nothing to map the mouse onto.
    if (!kvaisetup::editor::usable(s.xMax, s.yMax, size) || p.x() < 0 || p.y() < 0 || p.x() > size.width() ||
        p.y() > size.height() || !m_valueMap.contains(m_curChannel))
        return;
    QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kPvdAreaRule).toJsonObject();
    QJsonObject rect = member(rule, kPvdAreaRect);
    if (m_area.mode == AreaEditor::Idle) {
        if (fullScreen())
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
            rule.insert(kPvdAreaRect, rect);
            values.insert(kPvdAreaRule, rule);
        }
    }
    update();
}

void kvSetupPVDWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos() - m_pictureOrigin;
    const QSize size = m_pixmap.size();
    const kvaisetup::editor::Scale s = areaScale();
    if (!kvaisetup::editor::usable(s.xMax, s.yMax, size) || p.x() < 0 || p.y() < 0 || p.x() > size.width() ||
        p.y() > size.height())
        return;
    m_currentPoint = p;
    const QPoint delta = p - m_lastPoint;
    if (qAbs(delta.x()) < kvaisetup::editor::kMoveStep && qAbs(delta.y()) < kvaisetup::editor::kMoveStep)
        return;
    if (!m_valueMap.contains(m_curChannel))
        return;
    QMap<QString, QVariant> &values = m_valueMap[m_curChannel];
    QJsonObject rule = values.value(kPvdAreaRule).toJsonObject();
    QJsonObject rect = member(rule, kPvdAreaRect);
    m_area.move(p, delta, rect, s, size);
    rule.insert(kPvdAreaRect, rect);
    values.insert(kPvdAreaRule, rule);
    m_lastPoint = m_currentPoint;
    update();
}

void kvSetupPVDWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_area.release();
    update();
}

void kvSetupPVDWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter painter(this);
    m_pictureOrigin = QPoint(m_CombPVDchannel->x() + m_CombPVDchannel->width() + kPvdPictureGap, kPvdPictureTop);
    kvaisetup::editor::beginPicture(painter, m_pictureOrigin, m_pixmap);
    const kvaisetup::editor::Scale s = areaScale();
    if (fullScreen() || !kvaisetup::editor::usable(s.xMax, s.yMax, m_pixmap.size()))
        return;
    const QJsonObject rule = m_valueMap.value(m_curChannel).value(kPvdAreaRule).toJsonObject();
    m_area.paint(painter, member(rule, kPvdAreaRect), s, m_pixmap.size(), LoadStringFromID(966),
                 LoadStringFromID(kvaisetup::editor::kInvalidAreaText));
}
