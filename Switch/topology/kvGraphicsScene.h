#pragma once
// The scene of the topology map and of the path picture.
#include <QGraphicsScene>

class kvGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit kvGraphicsScene(QObject *parent = nullptr) : QGraphicsScene(parent) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override { QGraphicsScene::mousePressEvent(event); }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override { QGraphicsScene::mouseMoveEvent(event); }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override { QGraphicsScene::mouseReleaseEvent(event); }
};
