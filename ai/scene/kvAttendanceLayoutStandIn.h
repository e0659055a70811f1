#pragma once
// Stand-in of the attendance pages' flow layout until they exist: places its
// items left to right and wraps them into rows; no height-for-width; -1 for
// the margin or a spacing means the style's default.
#include <QLayout>
#include <QList>

class KvAttendancelayoutStandIn : public QLayout {
public:
    explicit KvAttendancelayoutStandIn(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~KvAttendancelayoutStandIn() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    int spacing(bool horizontal) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
