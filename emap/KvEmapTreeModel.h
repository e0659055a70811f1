#pragma once
// The item model of the map tree: one column over the maps of the e-map
// model, all below one root map; an index carries its KvEmap as internal
// pointer. Maps are added, changed and removed through updateTree.
#include <QAbstractItemModel>
#include <QMap>

class KvEmap;
class KvEMapsModel;

class KvEmapTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum UPDATETREE {
        TREE_ADD = 0,
        TREE_MODIFY = 1,
        TREE_DELETE = 2,
    };

    // `maps` defaults to the registry's e-map model.
    explicit KvEmapTreeModel(QObject *parent = nullptr, bool showRoot = false, KvEMapsModel *maps = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool updateTree(KvEmap *emap, int kind, bool reparent, KvEmap *parent);
    void delGroup(KvEmap *emap);
    void setShowRoot(bool show) { m_showRoot = show; }
    QModelIndex indexFromObject(KvEmap *emap) const;
    KvEmap *objectFromIndex(const QModelIndex &index) const;
    KvEmap *objectFromID(quint64 id) const { return m_maps.value(id, nullptr); }
    KvEmap *getRoot() const { return m_root; }
    bool isRootItem(KvEmap *emap) const { return emap && emap == m_root; }
    KvEMapsModel *mapsModel() const { return m_model; }

signals:
    void ChangeCurEmap(KvEmap *emap, bool m_isSave = false);
    void deleteCurEmap();

private:
    void forget(KvEmap *emap);

    KvEmap *m_root = nullptr;
    QMap<quint64, KvEmap *> m_maps;
    bool m_showRoot = false;
    KvEMapsModel *m_model = nullptr;
};
