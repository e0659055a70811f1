#pragma once
// A fixed tree of the remote settings categories: three groups of entries.
#include <QAbstractItemModel>
#include <QList>
#include <QMap>

class kvGroupData;
class kvItemData;

class kvRemoteConfigModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kRootType = 9;
    static constexpr int kGroupType = 6;
    static constexpr int kEntryType = 7;

    explicit kvRemoteConfigModel(QObject *parent = nullptr);
    ~kvRemoteConfigModel() override;

    void InitRemoteConfig();
    void addDeviceChild(kvItemData *child, kvItemData *parent);
    void addDeviceChild(QList<kvItemData *> children, kvItemData *parent);
    kvItemData *objectPointFromIndex(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    kvGroupData *m_root = nullptr;
    QMap<int, kvGroupData *> m_groups;
    QList<kvItemData *> m_entries;
};
