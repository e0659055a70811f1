#pragma once
// Cells of the switch upgrade table: the check box, the editable web port
// and the progress bar of a running upgrade in the status column.
#include <QStyledItemDelegate>

class KvDevUpgradeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kBarMargin = 8;
    static constexpr int kToolTipMs = 5000;

    explicit KvDevUpgradeDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The outer and the filled rectangle of the progress bar in a cell.
    static QRect barOuter(const QRect &cell);
    static QRect barFill(const QRect &cell, int percent);
    static bool restoreCursor();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool CheckEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                    const QModelIndex &index) const;
};
