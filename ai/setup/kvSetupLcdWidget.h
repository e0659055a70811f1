#pragma once
// The line-crossing page of the AI setup window: per channel the detection
// settings and four crossing rules, each with its switch, direction and a
// line drawn on the channel's live picture.

#include "kvAiRuleSetupPage.h"

class kvSetupLcdWidget : public kvAiRuleSetupPage {
    Q_OBJECT
public:
    explicit kvSetupLcdWidget(QWidget *parent = nullptr);

    // Removes the line of rule n (1 to 4); no repaint.
    void deleteLine(int n) { clearShape(n); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool paintRule(QPainter &painter, int n, Scale s, const QJsonObject &shape, bool beingDrawn) override;
};
