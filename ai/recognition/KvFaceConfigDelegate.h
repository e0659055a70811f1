#pragma once
// Cells of the face list that are more than text: the check box with the
// row number (column 0) and the edit and delete buttons (column 4). Button
// releases are turned into requests naming the row; the delegate changes
// nothing but the check state, through the model.
#include <QPoint>
#include <QStyledItemDelegate>

class SSPushButton;

class KvFaceConfigDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonGap = 5;
    static constexpr int kButtonSize = 25;
    static constexpr int kCheckIconSize = 14;

    explicit KvFaceConfigDelegate(QObject *parent = nullptr);
    ~KvFaceConfigDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect getCheckBoxRect(const QStyleOptionViewItem &option);
    // The edit and delete button squares of a column-4 cell.
    static QRect editButtonRect(const QRect &cell);
    static QRect deleteButtonRect(const QRect &cell);

    bool OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    // -1 none, 0 hover, 1 pressed: how the button under the pointer is drawn.
    int buttonState() const { return m_buttonState; }

signals:
    void EditInfo(int row);
    void DelInfo(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    enum ButtonState { StateNone = -1, StateHover = 0, StatePressed = 1 };

    void paintButton(QPainter *painter, const QRect &rect, SSPushButton *source) const;

    QPoint m_mousePos;
    SSPushButton *m_editButton = nullptr;
    SSPushButton *m_deleteButton = nullptr;
    int m_buttonState = StateNone;
    bool m_handled = false;
};
