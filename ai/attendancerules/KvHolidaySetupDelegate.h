#pragma once
// Delegates of the attendance setting tables: a check mark in column 0 and
// an edit button.
#include <QPoint>
#include <QSize>
#include "kvButtonCellDelegate.h"

#include <QStyledItemDelegate>

class SSPushButton;

// A check mark in column 0 under a bool role and an edit button in one
// column whose left-button release calls editReleased.
class kvCheckEditDelegate : public kvButtonCellDelegate {
    Q_OBJECT
public:
    // buttonSide: the edit button's square side in pixels.
    kvCheckEditDelegate(int checkRole, int editColumn, int buttonSide, QObject *parent = nullptr);
    ~kvCheckEditDelegate() override;

    // The edit button, centred in the cell.
    QRect buttonRect(const QRect &cell) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    virtual void editReleased(const QModelIndex &index) = 0;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    const int m_checkRole;
    const int m_editColumn;
    const int m_buttonSide;
    SSPushButton *m_button = nullptr;
    int m_mouseState = -1;
    QPoint m_mousePos;
};

class KvHolidaySetupDelegate : public kvCheckEditDelegate {
    Q_OBJECT
public:
    static constexpr int kEditColumn = 6;
    static constexpr int kButtonSide = 25;
    explicit KvHolidaySetupDelegate(QObject *parent = nullptr);

signals:
    void modifyHoliday(const QString &name);

protected:
    void editReleased(const QModelIndex &index) override;
};

// The leave sub-type table's delegate: marks in column 0 (the model's mark
// role); the edit button of column 2 asks for the name editor of column 1.
class kvLeaveTypeDelegate : public kvCheckEditDelegate {
    Q_OBJECT
public:
    static constexpr int kEditColumn = 2;
    static constexpr int kNameColumn = 1;
    static constexpr int kMarkRole = Qt::UserRole + 1024;
    static constexpr int kButtonSide = 20;
    explicit kvLeaveTypeDelegate(QObject *parent = nullptr)
        : kvCheckEditDelegate(kMarkRole, kEditColumn, kButtonSide, parent)
    {
    }

    // The name column's editor works on the display text, the only role
    // under which the model keeps a sub type's name.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

signals:
    void Modifyitemindex(int row, int column);
    void closeTypeEditor(int row, int column);

protected:
    void editReleased(const QModelIndex &index) override
    {
        m_editRow = index.row();
        emit Modifyitemindex(index.row(), kNameColumn);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_editRow = -1; // the row of the last name editor asked for
};

// The leave group list's delegate: an icon and the name of each group, the
// current group marked by a red bar, the hovered one with an edit button.
// A press chooses the group, a release on the edit button asks for the
// name editor.
class kvLeaveTypeListWidgetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kNameRole = Qt::UserRole + 1;
    explicit kvLeaveTypeListWidgetDelegate(QObject *parent = nullptr);
    ~kvLeaveTypeListWidgetDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setSearchItemCheck(int row);
    int selectedRow() const { return m_selectedRow; }

signals:
    void openPersistentEditorReq(int row);
    void getCurrentIndex(const QModelIndex &index);
    void updateListWidget();
    void closeEditor();

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_selectedRow = -1;
    int m_hoverRow = -1;
    SSPushButton *m_editButton = nullptr;
};
