#pragma once
// A link of the topology picture: an S curve from the bottom of a parent
// node to the top of a child node, optionally with a green arrow climbing
// towards the parent. The child node is the link's only child item.
#include <QGraphicsItem>
#include <QObject>
#include <QPoint>
#include <QRectF>

class QTimer;

class kvLineItem : public QObject, public QGraphicsItem {
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    static constexpr int kType = QGraphicsItem::UserType + 2;
    static constexpr int kAnimationMs = 50;
    static constexpr int kArrowStep = 2;

    kvLineItem(QPoint start, QPoint end, QGraphicsItem *parent = nullptr);

    int type() const override { return kType; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    void setLine(QPoint start, QPoint end);
    QPoint getLastPoint() const { return m_endPoint; }
    QPoint getStartPoint() const { return m_startPoint; }
    void setAnimation();
    bool isAnimated() const { return m_bAnimation; }
    quint32 arrowY() const { return m_nAnimY; }
    const QTimer *animationTimer() const { return m_pTimer; }

public slots:
    void paintAnimation();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    static QRectF rectOf(QPoint start, QPoint end);

    QRectF m_rect;
    mutable QRectF m_boundingRect;
    QPoint m_startPoint;
    QPoint m_endPoint;
    QTimer *m_pTimer = nullptr;
    quint32 m_nAnimY = 0;
    bool m_bAnimation = false;
};
