#include "kvTransformWidget.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QTransform>

namespace {
const QString kFlipFront = QStringLiteral("front");
const QString kFlipBack = QStringLiteral("back");
constexpr int kFlipFullTurn = 360;
} // namespace

kvTransformWidget::kvTransformWidget(QWidget *parent)
    : QWidget(parent), m_animation(new QPropertyAnimation(this, "tranformY", this))
{
    setFixedSize(kWidth, kHeight);
    // Whole degrees: integer start and end values.
    m_animation->setStartValue(0);
    m_animation->setEndValue(kFlipFullTurn);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::InCurve);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        m_animation->setDirection(m_animation->direction() == QAbstractAnimation::Forward
                                      ? QAbstractAnimation::Backward
                                      : QAbstractAnimation::Forward);
    });
}

void kvTransformWidget::setFront(QWidget *page)
{
    if (page)
        m_pages.insert(kFlipFront, page);
}

void kvTransformWidget::setBack(QWidget *page)
{
    if (page)
        m_pages.insert(kFlipBack, page);
}

QWidget *kvTransformWidget::front() const
{
    return m_pages.value(kFlipFront);
}

QWidget *kvTransformWidget::back() const
{
    return m_pages.value(kFlipBack);
}

void kvTransformWidget::start()
{
    m_animation->start();
}

void kvTransformWidget::setTranformY(double angle)
{
    if (angle != m_angle)
        emit tranformYChanged();
    m_angle = angle;
    update();
}

QString kvTransformWidget::pageNameAt(double angle)
{
    if ((angle > 90 && angle < 180) || (angle > 270 && angle < 360))
        return kFlipBack;
    return kFlipFront;
}

void kvTransformWidget::paintEvent(QPaintEvent *event)
{
    QWidget *page = m_pages.value(pageNameAt(m_angle));
    if (page) {
        QPainter painter(this);
        painter.setWindow(0, 0, kWidth, kHeight);
        const int w = page->width();
        QTransform transform;
        // Both halves round down, so an odd width ends one pixel further left.
        const int half = w / 2;
        const int minusHalf = -((w + 1) / 2);
        transform.translate(half, 0);
        transform.rotate(m_angle, Qt::YAxis);
        transform.translate(minusHalf, 0);
        painter.setTransform(transform);
        page->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.end();
    }
    QWidget::paintEvent(event);
}
