#pragma once
// A canvas page whose one rule is a quadrilateral detection area: the
// "rule_rect" of the channel's "rule_info", placed with four clicks on the
// live picture and, once selected, dragged by a corner or as a whole.

#include "kvAiSetupCanvasPage.h"
#include "kvAiSetupEditorLook.h"

class QPainter;

class kvAiSetupAreaPage : public kvAiSetupCanvasPage {
    Q_OBJECT
public:
    explicit kvAiSetupAreaPage(QWidget *parent = nullptr);

    // For tests: the area's state.
    bool ruleSelected() const { return m_area.selected; }
    bool drawing() const { return m_area.drawing; }

protected:
    // Device scale of the area: the Range reply's "max" of "x1" and "y1".
    kvaisetup::editor::Scale areaScale() const;
    // True while the page has no area to edit (it detects on the whole
    // picture): presses start nothing and the area is not drawn.
    virtual bool areaHidden() const { return false; }
    // Draws the picture at m_picOrigin and over it the area with caption.
    void paintArea(QPainter &painter, const QString &caption);

    void resetRuleView() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Whole-area moves stop at 1.
    kvaisetup::editor::AreaEditor m_area{1};

private:
    bool mappable(QPoint p, kvaisetup::editor::Scale s) const;
};
