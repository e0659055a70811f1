// The detection area of the pedestrian and vehicle page, drawn over the
// channel's live picture; a whole-area move keeps every corner off the
// picture's top and left edges.
#include "kvSetupPVDWidget.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"

#include <QPainter>

namespace {
constexpr int kPvdPictureGap = 30;
constexpr int kPvdPictureTop = 30;
} // namespace

bool kvSetupPVDWidget::areaHidden() const { return deviceValue(m_CombPVDdetectionRange) == QLatin1String("FullScreen"); }

void kvSetupPVDWidget::paintEvent(QPaintEvent *)
{
    if (!m_valueMap.contains(m_curChannel) || !m_rangeMap.contains(m_curChannel))
        return;
    QPainter painter(this);
    m_picOrigin = QPoint(m_CombPVDchannel->x() + m_CombPVDchannel->width() + kPvdPictureGap, kPvdPictureTop);
    paintArea(painter, LoadStringFromID(966));
}
