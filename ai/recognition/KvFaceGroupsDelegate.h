#pragma once
// Cells of a group table: the policy colour button, the delete and
// member-editor buttons, the editable name and the on/off switch (a
// persistent editor the page opens).
#include <QPoint>
#include <functional>
#include <QStyledItemDelegate>

class KvAlarmConfigBtn;
class QPushButton;
class SSPushButton;

class KvFaceGroupsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 25;

    explicit KvFaceGroupsDelegate(QObject *parent = nullptr);
    ~KvFaceGroupsDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // A 25 x 25 button centred in a cell.
    static QRect buttonRect(const QRect &cell);

    // Mouse handling of the colour (column 0), delete (2) and edit (3) cells.
    bool PolicyColorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                          const QModelIndex &index);
    bool DeleteEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    bool EditEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    // The colour button's sheet as last painted (the style source of column 0).
    QString colourSheet() const;

signals:
    void DeleteGroupFace(int id);
    void EditFGroupFace(int id, QString name);
    void setModelDatesig(KvAlarmConfigBtn *button);

public slots:
    void setModelDateslot(bool);

private:
    enum ButtonState { StateNone = -1, StateHover = 0, StatePressed = 1 };
    void paintButton(QPainter *painter, const QRect &rect, QPushButton *source, QStyle::State state) const;
    // The common part of the delete and edit buttons: nothing when the
    // button is not shown; a left release on it runs released.
    bool buttonEvent(QEvent *event, const QStyleOptionViewItem &option, bool shown,
                     const std::function<void()> &released);

    // Never shown: the style draws the cell buttons with their looks.
    QPushButton *m_colourButton;
    SSPushButton *m_deleteButton;
    SSPushButton *m_editButton;
    QPoint m_mousePos;
    int m_buttonState = StateNone;
    bool m_handled = false;
};
