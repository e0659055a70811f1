#pragma once
// The views of the device group page's channel table: a styled table with
// row hover and channel drag, its variant with a tri-state check box in the
// header, that header, and the delegate that paints the status icons and the
// edit button and toggles the row check marks.
#include <QHeaderView>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <memory>

class QCheckBox;
class QDrag;
class QPushButton;
class SSPushButton;
class kvChannelData;

class ModelTablePushbuttonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 20;
    static constexpr int kButtonHeight = 20;
    static constexpr int kButtonCount = 1;
    static constexpr int kButtonSpacing = 3;
    // Pressed state of the edit button.
    static constexpr int kStateNone = -1;
    static constexpr int kStateHover = 0;
    static constexpr int kStatePressed = 1;

    explicit ModelTablePushbuttonDelegate(int checkColumn = -1, QObject *parent = nullptr);
    ~ModelTablePushbuttonDelegate() override;

    void setDeletePushButton(int index) { m_deleteIndex = index; }
    int deletePushButton() const { return m_deleteIndex; }
    int checkColumn() const { return m_checkColumn; }
    int pressedState() const { return m_pressedState; }
    bool isRootGroupModelIndex(const QModelIndex &) const { return false; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    // Rectangle of button i of a cell (the edit button is button 0).
    static QRect buttonRect(const QRect &cell, int i);

signals:
    void ModifyChnRow(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void paintIcon(QPainter *painter, const QRect &cell, const QIcon &icon, bool enabled) const;

    QObject *m_parent;
    int m_checkColumn;
    QIcon m_offline;
    QIcon m_online;
    QIcon m_recordEmpty;
    QIcon m_record;
    int m_pressedState = kStateNone;
    int m_deleteIndex = -1;
    std::unique_ptr<QPushButton> m_plainButton;
    std::unique_ptr<SSPushButton> m_deleteButton;
    std::unique_ptr<SSPushButton> m_editButton;
    QPoint m_lastPos;
    bool m_passOn = true;
};

// A table view with the client's look: whole-row selection, hover of the row
// under the pointer (kept in the table model) and, where enabled, drag of a
// row's channel into a group tree.
class TableView : public QTableView {
    Q_OBJECT
public:
    // Offsets of the drag picture below a row's top and the hot spot in it.
    static constexpr int kDragPictureTop = 27;
    static constexpr int kDragPictureBottom = 54;
    static constexpr int kDragHotSpotX = 20;
    static constexpr int kDragHotSpotY = 13;

    explicit TableView(QWidget *parent = nullptr);

    void initStyle();
    void setModelAndDelegate(QAbstractItemModel *model, bool deleteButton, int value);
    void updateRow(int row);
    int hoveredRow() const { return m_hoverRow; }
    ModelTablePushbuttonDelegate *pushButtonDelegate() const { return m_delegate; }

    // Runs a row drag (QDrag::exec with the move action); tests install their own.
    static void setDragRunner(std::function<void(QDrag *)> runner);

protected:
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void installDelegate(QAbstractItemModel *model, int checkColumn, bool deleteButton, int value);

private:
    void startRowDrag();

    int m_hoverRow = -1;
    bool m_pressed = false;
    QDrag *m_drag = nullptr;
    QPersistentModelIndex m_pressedIndex;
    int m_value = 0;
    bool m_deleteButton = false;
    ModelTablePushbuttonDelegate *m_delegate = nullptr;
};

// The horizontal header with a tri-state check box in the check column.
class CheckBoxHeaderView : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kBoxSize = 13;
    static constexpr int kBoxLeftMargin = 3;
    static constexpr int kBoxTop = 9;

    CheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~CheckBoxHeaderView() override;

    void setCheckState(Qt::CheckState state);
    Qt::CheckState headerCheckState() const { return m_state; }
    int checkColumn() const { return m_checkColumn; }
    void setCheckColumn(int column) { m_checkColumn = column; }
    // The box, in the header's viewport coordinates.
    QRect checkBoxRect() const;

signals:
    void checkStateChange(Qt::CheckState state);
    void checkState(Qt::CheckState state);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    std::unique_ptr<QCheckBox> m_checkBox;
    Qt::CheckState m_state = Qt::Unchecked;
    int m_checkColumn;
};

// The channel table of the device group page.
class CheckBoxTableView : public TableView {
    Q_OBJECT
public:
    static constexpr int kDefaultCheckColumn = 7;

    explicit CheckBoxTableView(QWidget *parent = nullptr);

    void setModelAndDelegate(QAbstractItemModel *model, int checkColumn, bool deleteButton, int value);
    QHeaderView *getHeaderView() const;

    // The content that edits one channel (made by the live-window pages,
    // installed at start-up); shown in a dialog when a row's edit button is
    // released.
    using ChannelEditorFactory = std::function<QWidget *(kvChannelData *channel, QWidget *parent)>;
    static void setChannelEditorFactory(ChannelEditorFactory factory);

public slots:
    void checkStateChange(Qt::CheckState state);
    void headerCheckBoxChange(Qt::CheckState state);
    void sortByColumnRes(int column);
    void ShowCurrentChannel(QList<kvChannelData *> channels);
    void modifyChannelRow(int row);

private:
    CheckBoxHeaderView *m_header = nullptr;
};
