#pragma once
// Cell delegates of the cross-counting scene setup tables. Check boxes,
// buttons and the add-camera icon are painted (one styling widget each for
// all cells) and mouse events on them become signals or model writes; the
// capacity, time and alarm-type cells get persistent editors.
#include <QPoint>
#include <QSize>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimeEdit>

class QCheckBox;
class SSPushButton;

// The capacity editor; keeps the table row it edits.
class kvsenceSpinBox : public QSpinBox {
    Q_OBJECT
public:
    kvsenceSpinBox(QWidget *parent, int row) : QSpinBox(parent), m_row(row) {}
    int row() const { return m_row; }

private:
    int m_row;
};

// The start and end time editor; keeps the cell it edits.
class kvTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    kvTimeEdit(QWidget *parent, int row, int column) : QTimeEdit(parent), m_row(row), m_column(column) {}
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    int m_row;
    int m_column;
};

// What both delegates share: the styling widgets and the button state of
// the last mouse event.
class kvSceneDelegateBase : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum MouseState { NoMouseState = -1, Hover = 0, Pressed = 1, Released = 2 };
    static constexpr int kBoxSide = 20;
    static constexpr int kButtonSide = 25;
    static constexpr int kCapacityMin = 1;
    static constexpr int kCapacityMax = 65535;

    kvSceneDelegateBase();
    ~kvSceneDelegateBase() override;

    int mouseState() const { return m_nMouseState; }
    QPoint mousePos() const { return m_mousePos; }
    // The painted check box and button of a cell.
    static QRect boxRect(const QRect &cell);
    static QRect buttonRect(const QRect &cell);

protected:
    void paintBox(QPainter *painter, const QRect &cell, bool enabled, bool on) const;
    void paintButton(QPainter *painter, const QRect &cell, bool enabled) const;
    // Steps common to every event: cursor reset and the mouse position.
    void noteEvent(QEvent *event);
    // A button cell's part of an event; true when it was a left release inside.
    bool buttonEvent(QEvent *event, const QRect &cell, bool enabled);
    kvsenceSpinBox *capacityEditor(QWidget *parent, int row, int height) const;
    static void placeCentred(QWidget *editor, const QRect &cell);

    SSPushButton *m_pButton = nullptr;
    QCheckBox *m_pCheckBox = nullptr;
    QSize m_buttonSize{kButtonSide, kButtonSide};
    int m_nMouseState = NoMouseState;
    QPoint m_mousePos{0, 0};
};

class kvSceneChannelDelegate : public kvSceneDelegateBase {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SwitchColumn, CapacityColumn, SetupColumn, AlarmColumn };

    kvSceneChannelDelegate() = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void channelCCSetupSig(int ch);
    void channelCCAlarmSig(int ch);
    void getspin(int row, int statevalue);

public slots:
    void qspinBoxChange(int index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

class kvSceneGroupDelegate : public kvSceneDelegateBase {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        AddCameraColumn,
        SwitchColumn,
        CapacityColumn,
        StartColumn,
        EndColumn,
        TypeColumn,
        AlarmColumn
    };

    kvSceneGroupDelegate() = default;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // The add-camera icon's hit rectangle in a cell.
    static QRect addCameraRect(const QRect &cell);

signals:
    void groupAddCamera(int row, const QPoint &pos);
    void groupAlarmSetup(int row);
    void getspin(int row, int statevalue);
    void gettimeedit(const QString &time, int row, int column);
    void getcombobox(const QString &type, int row);

public slots:
    void qspinBoxChange(int index);
    void qtimeeditChange(const QTime &time);
    void qcomboboxChange(const QString &text);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
