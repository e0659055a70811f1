#pragma once
// The perimeter intrusion page of the AI setup window: per channel the
// detection settings and four zone rules, each with its switch, direction and
// a zone of four corners drawn on the channel's live picture.

#include "kvAiRuleSetupPage.h"

class kvSetupPidWidget : public kvAiRuleSetupPage {
    Q_OBJECT
public:
    explicit kvSetupPidWidget(QWidget *parent = nullptr);

    // Clears the zone of rule n (1 to 4); no repaint.
    void deleteRect(int n) { clearShape(n); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool paintRule(QPainter &painter, int n, Scale s, const QJsonObject &shape, bool beingDrawn) override;

private:
    // Sets corner k of rule n's zone to the picture point q.
    void placeCorner(int n, int k, QPoint q);
};
