#pragma once
// Item delegate of the local playback page's channel tree: each row shows the
// check box and icon of local playback (the tree model's own roles for this
// page) instead of the ordinary check state and decoration, and a left press
// in the box flips that check through the model.
#include <QStyledItemDelegate>

class KvLocalPlayBackModelDelege : public QStyledItemDelegate {
public:
    explicit KvLocalPlayBackModelDelege(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
