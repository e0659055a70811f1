#pragma once
// The record-colour legend under a time control: its lines stand side by
// side, left-aligned, and go on in a further row when the next one no
// longer fits, so that no caption is cut however narrow the window or long
// the language's texts. Hidden lines take no room.
#include <QLayout>
#include <QList>

class kvLegendFlow : public QLayout {
public:
    explicit kvLegendFlow(QWidget *parent = nullptr, int hSpacing = 2, int vSpacing = 2);
    ~kvLegendFlow() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the shown items in rows within rect (only measures when place
    // is false) and returns the height they take.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
