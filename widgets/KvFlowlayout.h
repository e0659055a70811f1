#pragma once
#include <QLayout>
#include <QList>
#include <QStyledItemDelegate>

// Places items left to right and wraps them into further rows; its height
// follows its width.
class KvFlowlayout : public QLayout {
public:
    // The spacing arguments are accepted and not used: spacings are fixed
    // per constructor (6 x 10 with a parent, 20 x 10 without).
    KvFlowlayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit KvFlowlayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~KvFlowlayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return m_items.size(); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    int horizontalSpacing() const { return m_hSpace; }
    int verticalSpacing() const { return m_vSpace; }

private:
    int doLayout(const QRect &rect, bool testOnly) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};

// Item delegate of lists, trees and the file dialog: no focus frame, a tree's
// rows in the view's text colour (see kvUseViewTextColour), and a value in
// role 258 (Qt::UserRole + 2) is drawn as the decoration.
class KvItemDelegate : public QStyledItemDelegate {
public:
    KvItemDelegate() = default;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
