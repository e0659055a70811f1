#pragma once
// The schedule list's delegate: edit and delete buttons in their normal,
// hover and pressed looks (kept in the model), the check mark toggled by a
// click on its indicator, and a click on a button reported as OperateReq.
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>

#include <memory>

class SSPushButton;

class KvScheduleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kBtnSize = 25;
    static constexpr int kEditColumn = 2;
    static constexpr int kDeleteColumn = 3;
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit KvScheduleDelegate(QObject *parent = nullptr);
    ~KvScheduleDelegate() override;

    static QRect getBtnRect(const QStyleOptionViewItem &option);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void OperateReq(int row, int col);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::unique_ptr<SSPushButton> m_editBtn;
    std::unique_ptr<SSPushButton> m_deleteBtn;
    QPoint m_mousePos;
    mutable QPersistentModelIndex m_lastPainted;
};
