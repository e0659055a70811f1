#pragma once
// A small tree of its own beside the shared device tree: copies of the groups
// that hold at least one channel with a local record strategy, with the local
// playback check marks of those channels (at most one per playback window).
#include <QAbstractItemModel>
#include <QList>

class kvGroupData;
class kvItemData;

class kvLocalTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // windowCount <= 0: GlobalArg::supportPlayBackWnd() (16 when unset).
    explicit kvLocalTreeModel(QObject *parent = nullptr, int windowCount = 0);
    ~kvLocalTreeModel() override;
    // Lets the service registry make the one local tree with the other
    // services (Model_ServiceLocator::getLocalTreeModel) and delete it with them.
    static void installService();

    // Builds the tree from the shared model's groups once; later calls add nothing.
    void setupModelData();
    void addChildItem(kvGroupData *source);
    QList<kvItemData *> getChkItemLs() const { return m_chkItemLs; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void localPbMonthSearchReq(kvItemData *item, bool checked);

private:
    kvItemData *itemOf(const QModelIndex &index) const;

    kvGroupData *m_pRootItem = nullptr;
    QList<kvItemData *> m_chkItemLs;
    int m_windows = 16;
};
