#pragma once
// Item delegates of the log page: the row separators of the log table, and
// the log-search check boxes of the channel tree.
#include <QPen>
#include <QStyledItemDelegate>

class QTableView;

// Draws a one-pixel line in the table's grid colour under every cell (the
// table's own grid is off).
class QLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QLineDelegate(QTableView *view);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QPen m_pen;
    QTableView *m_view = nullptr;
};

// The check box of the tree model's log-search state (role 371): the root
// shows none; a press on the box checks an unchecked or partly checked node
// and unchecks a checked one.
class KvLogSearchDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KvLogSearchDelege(QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
