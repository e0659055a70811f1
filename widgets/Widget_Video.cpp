#include "Widget_Video.h"

#include <QPaintEvent>
#include <QPainter>

Widget_Video::Widget_Video(QWidget *parent) : QWidget(parent) {}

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
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(QRect(0, 0, width(), height()));
    event->accept();
}
