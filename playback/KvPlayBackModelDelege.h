#pragma once
// Rows of the device tree in the channel lists of the playback pages: a
// check box per channel row showing that page's check state, and a login or
// logout button on the hovered device row.
#include <QStyledItemDelegate>

class QSortFilterProxyModel;
class SSPushButton;

class KvPlayBackModelDelege : public QStyledItemDelegate {
    Q_OBJECT
public:
    // List types: 0 picture, 1 basic, 2 tag, 3 smart, 4 event, 5 backup page.
    explicit KvPlayBackModelDelege(int listType, QObject *parent = nullptr);
    ~KvPlayBackModelDelege() override;

    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }
    QRect getBtnLoginRect(const QStyleOptionViewItem &option) const;
    // The tree model's check-state role of the list type.
    int checkRole() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    SSPushButton *m_loginBtn;
    SSPushButton *m_logoutBtn;
    QSortFilterProxyModel *m_proxy = nullptr;
    int m_listType;
};
