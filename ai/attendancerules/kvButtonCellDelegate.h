#pragma once
// What the delegates of the attendance tables share: cells painted without
// the focus frame, push buttons painted in cells from a hidden button's
// style, and a row check box in column 0 toggled by a press on its indicator.
#include <QStyle>
#include <QStyledItemDelegate>

class kvButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Column 0 shows the row's Qt::CheckStateRole as a check box.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    // The cell as the base delegate paints it, without the focus frame.
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // A push button drawn in rect with the look of styleSource.
    static void drawButton(QPainter *painter, const QRect &rect, QStyle::State extra, QWidget *styleSource);
    // Column 0 draws a check box in the given state.
    static void addCheckIndicator(QStyleOptionViewItem *option, Qt::CheckState state);
    // Whether a mouse press lies on the check indicator of the cell.
    bool pressOnIndicator(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // A press on the indicator toggles the row between checked (2) and
    // unchecked (0) and is taken; every other event is left to the view.
    bool toggleOnIndicatorPress(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const;
    // Column 0 of a checkable row takes every event; a press on the
    // indicator toggles the row between checked (2) and unchecked (0).
    bool handleCheckColumn(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const;
};
