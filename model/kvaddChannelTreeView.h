#pragma once
// The destination tree of the import channels dialog: the groups and channels
// of the shared tree model through the dialog's proxy, the row under the mouse
// and an insertion line while the operator reorders its items by drag and
// drop, and the copy of the channels ticked in the dialog's source tree into
// the current group.
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QTreeView>

#include <functional>

class QSortFilterProxyModel;
struct KvChannelRecord;
class kvChannelData;
class kvItemData;
class kvTreeModel;

class kvaddChannelTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit kvaddChannelTreeView(QWidget *parent = nullptr);
    ~kvaddChannelTreeView() override;

    // The proxy the dialog also passes to setModel.
    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }
    QSortFilterProxyModel *proxyModel() const { return m_proxy; }

    // Where a drag-move may drop: the insertion line's row (tree model
    // coordinates) and whether it lies on that row's top edge.
    struct DropLine {
        bool allowed = false;
        QModelIndex line;
        bool above = false;
    };
    // The drop check of a move of source onto target (both tree model indexes).
    DropLine dropCheck(const QModelIndex &source, const QModelIndex &target) const;

    bool isDropAllowed() const { return m_bDropAllowed; }
    // The channel nodes of the last add, until the dialog takes them over for
    // the tree model (the list is then empty).
    const QList<kvChannelData *> &newChannels() const { return m_newChannels; }
    QList<kvChannelData *> takeNewChannels();
    // Stores channels (group id set) into their group and gives them their
    // rights in one transaction; receiver gets the completion event of the
    // store. The records must live until that event (the caller's own ones
    // until afterStored runs on the database worker, after the store).
    static void storeNewChannels(const QList<KvChannelRecord *> &records, QObject *receiver,
                                 std::function<void()> afterStored = {});

signals:
    void dragInModReq(QModelIndex source, QModelIndex target);
    void StartWaitForDialg();

public slots:
    // Copies the channels ticked in the source tree (role 359 of the tree
    // model's source channels) into the current group (a group below a root,
    // not a root, a channel or a source device), leaving out those the group
    // holds already;
    // stores them and their rights; receiver gets the completion event of the
    // store.
    void addChildChannels(QObject *receiver);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Where a drag came from: a widget of this process, or null.
    virtual QObject *dragSourceOf(const QDropEvent *event) const;

private:
    kvTreeModel *treeModel() const;
    QModelIndex toTree(const QModelIndex &proxyIndex) const;
    void clearDropLine();

    bool m_bDropAllowed = false;
    QSortFilterProxyModel *m_proxy = nullptr;
    QList<kvChannelData *> m_newChannels;
};
