#pragma once
// Item delegates of the local recording tables: the channel table's check
// box (toggled on the press inside the indicator, no focus frame), and the
// record-disk table's delegate, which adds an edit button drawn in column 6
// (a release inside it asks to edit the row) and reports a double click on
// the folder column.
#include <QPoint>
#include <QStyledItemDelegate>

class QHeaderView;
class QPushButton;
class QTableView;
class SSPushButton;

namespace kvlocalrecui {
// A 3000 ms message of the UI text (with the success mark when asked).
void showMessage(int textId, bool success = false);
// A button of the pages' button style ("tablebtn"), at least 35 high.
QPushButton *tableButton(const QString &text, QWidget *parent);
// The tables' common look: no row header, mouse tracking, no focus, single
// whole-row selection, alternating rows, no grid; `header` (mouse tracking,
// last section stretched) becomes the horizontal header.
void setUpTable(QTableView *table, QHeaderView *header);

// A left press inside column 0's check indicator flips the row's check
// state (checked to unchecked, anything else to checked) through setData.
bool toggleCheckOnPress(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index, const QStyledItemDelegate *delegate);
} // namespace kvlocalrecui

class LocalRecDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class kvlocaldiskdelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonColumn = 6;
    static constexpr int kPathColumn = 2;
    static constexpr int kButtonSize = 20;

    explicit kvlocaldiskdelegate(QObject *parent = nullptr);
    ~kvlocaldiskdelegate() override;

    // The edit button's rectangle in a cell: 20 by 20, centred.
    static QRect buttonRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void ChangePath(int row);
    void ModifyPath(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    SSPushButton *m_pEditButton;
    int m_buttonState = -1; // -1 nothing, 0 hovered, 1 pressed
    QPoint m_mousePos;
};
