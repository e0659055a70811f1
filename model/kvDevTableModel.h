#pragma once
// The channel table beside the group tree of the device group page: the
// channels of the clicked group with their group, device, name, online and
// recording state and an edit button per row; a check mark per row (and one
// in the header) selects channels for deletion and name synchronisation.
#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>

class DeviceIteminfo;
class kvChannelData;
class kvItemData;
class TableViewSortProxy;

class kvDevTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColNumber = 0,
        ColGroup = 1,
        ColDevice = 2,
        ColChannel = 3,
        ColOnline = 4,
        ColRecord = 5,
        ColEdit = 6,
        ColCheck = 7, // the check marks; its header carries the tri-state box
    };
    static constexpr int kOnlineRole = Qt::UserRole + 1; // bool
    static constexpr int kRecordRole = Qt::UserRole + 2; // int record status
    static constexpr int kAlignment = Qt::AlignCenter;
    static constexpr int kCheckColumnFlags = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled |
                                             Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    static constexpr int kCellFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                                      Qt::ItemIsEnabled;

    explicit kvDevTableModel(QObject *parent = nullptr);
    ~kvDevTableModel() override;

    // The process-wide table; made on first use, deleted at program exit
    // (null from then on).
    static kvDevTableModel *getDevTableModel();

    // A new sort proxy over this model; it becomes the model's proxy.
    QAbstractItemModel *getTableModel();
    TableViewSortProxy *proxy() const { return m_proxy; }
    static kvDevTableModel *getProxySourceModel(const QAbstractItemModel *model);
    static QModelIndex getSourceIndex(const QModelIndex &index);
    QModelIndex mapToSourceIndex(const QModelIndex &proxyIndex) const;
    QModelIndex mapFromSourceIndex(const QModelIndex &sourceIndex) const;
    kvItemData *objectPointFromIndex(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    virtual bool checkDelItem(const QModelIndex &index);

    void insertChild(kvChannelData *channel);
    void updataChannelInfo(QList<kvChannelData *> channels);
    void deleteChannelInfo(int row);
    bool deleteChannelsInfo(QObject *receiver);
    bool hasChInUse();
    bool hasChNeedSynchronous();
    void delChnbydev(kvChannelData *channel);
    kvChannelData *getChnByRow(int row) const;

    QList<kvChannelData *> getCheckedItems() const { return m_checked; }
    void clearCheckedItems() { m_checked.clear(); }
    void removeCheckedItem(kvChannelData *channel) { m_checked.removeOne(channel); }
    void analyseDataChange();
    Qt::CheckState headerState() const;

    // Results of the last tests, read by the device group page.
    const QList<quint64> &delChannelIds() const { return m_delIds; }
    const QList<kvChannelData *> &channelsInUse() const { return m_inUse; }
    const QList<kvChannelData *> &channelsToSync() const { return m_toSync; }
    const QList<DeviceIteminfo *> &devicesToSync() const { return m_syncDevices; }
    const QList<kvChannelData *> &rows() const { return m_rows; }

    int hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(int row) { m_hoveredRow = row; }

signals:
    void dataChangeToheader(Qt::CheckState state);

public slots:
    void checkStateChange(Qt::CheckState state);

private:
    QModelIndex toSource(const QModelIndex &index) const;
    void watch(kvChannelData *channel);
    void forget(kvChannelData *node);

    int m_hoveredRow = -1;
    TableViewSortProxy *m_proxy = nullptr;
    QList<kvChannelData *> m_checked;
    QStringList m_headers;
    QList<kvChannelData *> m_rows;
    QList<quint64> m_delIds;
    QList<kvChannelData *> m_inUse;
    QList<kvChannelData *> m_toSync;
    QList<DeviceIteminfo *> m_syncDevices;
};

// Between the table model and its view: forwards sort requests (the model
// decides whether to reorder) instead of sorting itself.
class TableViewSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TableViewSortProxy(QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    static bool compareVariant(const QVariant &left, const QVariant &right);

signals:
    void sendSortSig(int column, Qt::SortOrder order);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
