#include "Widget_Video.h"

#include "KvAppSettings.h"

#include <QPaintEvent>
#include <QPainter>

Widget_Video::Widget_Video(QWidget *parent) : QWidget(parent) {}

QColor Widget_Video::emptyColour()
{
    // Read at every paint: the first edition flag that is set decides.
    const KvAppSettings *s = KvAppSettings::instance();
    const QString edition = s ? s->company : QString();
    if (edition == QLatin1String(kBlackVideoEdition))
        return QColor(0, 0, 0);
    if (edition == QLatin1String(kInkVideoEdition))
        return QColor(6, 8, 10);
    if (s && s->darkSchemeEdition)
        return QColor(77, 77, 77);
    return QColor(0, 0, 0);
}

void Widget_Video::RenderImageBySdk(bool bySdk)
{
    m_renderBySdk = bySdk;
    setAttribute(Qt::WA_PaintOnScreen, bySdk);
    setAttribute(Qt::WA_NoSystemBackground, bySdk);
    update();
    if (!bySdk)
        return;
    // A resize of the native surface, so the player takes over with its
    // exact geometry.
    const QSize size = this->size();
    resize(qMax(0, size.width() - 1), qMax(0, size.height() - 1));
    resize(size);
}

QPaintEngine *Widget_Video::paintEngine() const { return m_renderBySdk ? nullptr : QWidget::paintEngine(); }

void Widget_Video::paintEvent(QPaintEvent *event)
{
    if (m_renderBySdk)
        return;
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(emptyColour());
    p.drawRect(QRect(0, 0, width(), height()));
    event->accept();
}
