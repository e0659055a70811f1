#pragma once
// The directory of every configured device and the item model of the device
// table: 13 columns with check boxes and the roles the table's delegate
// paints from. The one instance is made by the service registry and lives
// until the program ends; it never destroys a device object it dropped.
#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>

class DeviceIteminfo;
class QTimer;
struct KvDeviceRecord;

class KvEquipmentModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColCheck = 0,
        ColNumber = 1,
        ColName = 2,
        ColAddress = 3,
        ColDeviceType = 4,
        ColProtocol = 5,
        ColVersion = 6,
        ColStatus = 7,
        ColAutoPreview = 8,
        ColPort = 9,
        ColChannels = 10,
        ColP2P = 11,
        ColOperate = 12,
        ColumnCount = 13,
    };
    enum Role {
        DevLoginedRole = Qt::UserRole + 1,
        DevHasP2PIdRole,
        DevLockInfoRole,
        DevFirmwareCheckRole,
        DevFactoryTypeRole,
        DevFirstLoginRole,
        DevConnStatusRole,
        DevRecoverSupportRole,
        DevRecoverShowRole,
        DevUpgradeStateRole,
        DevUpgradeFlagRole,
        DevUpgradeProgressRole,
        DevUpgradeStatusRole,
        DevHttpLinkRole,
    };

    // Mass logins: at most this many start at once, the rest go through the
    // login timer, kLoginsPerTick per tick of kLoginTickMs.
    static constexpr int kMaxImmediateLogins = 30;
    static constexpr int kLoginsPerTick = 20;
    static constexpr int kLoginTickMs = 500;
    static constexpr int kMaxBatchUpgrade = 10;
    // Placeholder id of a name reserved by getNewDevName.
    static constexpr quint64 kReservedNameId = 1;

    explicit KvEquipmentModel(QObject *parent = nullptr);
    ~KvEquipmentModel() override;

    // ---- table interface ----
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // ---- device list and lookups ----
    DeviceIteminfo *getDeviceByRow(int row) const;
    DeviceIteminfo *getDevItemByID(qulonglong id) const { return m_devMap.value(id, nullptr); }
    DeviceIteminfo *getDevItemByGrpID(qulonglong groupId) const;
    DeviceIteminfo *getDevItemByMac(const QString &mac) const;
    bool isExitDev(DeviceIteminfo *device) const { return device && m_devList.contains(device); }
    QList<DeviceIteminfo *> getSelectDevice() const;
    QList<DeviceIteminfo *> getSupportFaceOPDev() const;
    QList<DeviceIteminfo *> getSupportRemoteLogOPDev() const;
    bool hasDevPlaying();
    const QList<DeviceIteminfo *> &playingDevices() const { return m_playingDevs; }
    bool hasDevOpenFaceIDOP() const;
    void filterInputDevByIp(const QRegExp &expression);
    void filterInputDevByName(const QRegExp &expression);
    // Every configured device (the filter does not matter) and a lookup by id;
    // the names the tree and the device objects use.
    const QList<DeviceIteminfo *> &devices() const { return m_allDevList; }
    DeviceIteminfo *deviceById(quint64 id) const { return getDevItemByID(id); }

    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxyModel = proxy; }
    QSortFilterProxyModel *proxyModel() const { return m_proxyModel; }
    int getCurrentSortColumn() const { return m_sortColumn; }
    void setCurrentSortColumn(int column) { m_sortColumn = column; }
    Qt::SortOrder getCurrentSortOrder() const { return m_sortOrder; }
    void setCurrentSortOrder(Qt::SortOrder order) { m_sortOrder = order; }
    void InitModel();
    void SortDeviceList();

    // ---- refresh and check states ----
    void updataModelItem(int firstColumn, int row, int lastColumn, int lastRow);
    void dataDevinfoChange(DeviceIteminfo *device, int column);
    void sendDevConnectStatus(qulonglong id);
    void analyseCheckChange(int column);
    void analyseDataChange();
    void SetDeviceInfo(int unused = 0);

    // ---- start-up load ----
    void InitData(QObject *receiver);
    void InitListParam();

    // ---- adding, changing, deleting ----
    void addDeviceInfo(DeviceIteminfo *device, bool login);
    int ModifyDeviceInfo(int row, DeviceIteminfo *device);
    int modifyDeviceSubFun(DeviceIteminfo *device);
    void setDeviceName(qulonglong id, const QString &name);
    bool deleteDeviceInfo(int row, QObject *receiver, DeviceIteminfo *device = nullptr);
    // The channel ids removed with the devices deleted last (filled while the tree removes them).
    const QList<qulonglong> &deletedChannelIds() const { return m_delChnIds; }
    bool deletepartInfo(QObject *receiver);
    bool isNoExistExecuTaskDev() const { return m_ExecuTaskDev.isEmpty(); }
    DeviceIteminfo *pendingDeleteDevice() const { return m_pendingDelDev; }
    const QList<qulonglong> &execuTaskDevices() const { return m_ExecuTaskDev; }

    // ---- duplicate checks and names ----
    bool checkDevice(const qint64 &id, const QString &name) const;
    bool checkDevice(const qint64 &id, const QString &address, int port, QString &name) const;
    bool checkP2PID(const qint64 &id, const QString &p2pId, QString &name) const;
    DeviceIteminfo *getSameDevice(qulonglong id, const QString &address, int port) const;
    bool getDeviceAddStatus(const QString &p2pId, const QString &address, int port1, int port2,
                            const QString &mac) const;
    QString getNewDevName(QString name, const QString &base);
    // Rebuilds the names in use from the configured devices (drops reservations).
    void InitVerifyStringList();

    // ---- logging in and out, actions on the selection ----
    void LoginAllDevice();
    void LogoutAllDevice();
    void resetP2PNet();
    bool startBatchUpgrade();
    // The paced-login timers: large imports start the first, the main
    // window stops both when it quits (the second exists only once needed).
    QTimer *loginTimer() const { return m_loginTimer; }
    QTimer *autoLoginTimer() const { return m_autoLoginTimer; }
    const QList<DeviceIteminfo *> &autoLoginQueue() const { return m_autoLoginQueue; }
    // One tick of the paced auto-login (the auto-login timer's slot).
    void autoLoginDevice();

    static unsigned int s_nNullDeviceID;

signals:
    void checkStateToCustomHeaderView(Qt::CheckState state, int column);
    void delDevForVMSOpReq(qulonglong id);
    void devConnectStatusChange(qulonglong id);
    void sendTimeout();
    // A worker task of a device session completed (emitted by the device
    // worker); the device page retries deletions set aside.
    void CompleteQueryDevInfo();
    void addDev(DeviceIteminfo *device);
    void SendSetSecuritySig(DeviceIteminfo *device);

public slots:
    void onCheckStateCustomChange(bool checked, int column);
    void UpdateNumAndDevTypeRes(DeviceIteminfo *device, bool save);
    void loginDevice();
    void LoginOrOutDev(bool login);

private:
    Qt::CheckState headerState(int column) const;
    // Shows the devices of the whole list that match, in list order.
    void showMatching(const std::function<bool(const DeviceIteminfo *)> &matches);
    QVariant displayData(const DeviceIteminfo *device, int row, int column) const;
    QVariant roleData(const DeviceIteminfo *device, int role) const;
    void forgetName(qulonglong id);
    bool hasRunningTask(DeviceIteminfo *device) const;
    void clearDeleteBookkeeping();
    void collectGroups(DeviceIteminfo *device);
    void removeFromTree(DeviceIteminfo *device);
    void dropDevice(DeviceIteminfo *device);

    int m_sortColumn = -1;
    QStringList m_headerList;
    QList<DeviceIteminfo *> m_devList;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<qulonglong> m_deldev;
    QList<qulonglong> m_ExecuTaskDev;
    DeviceIteminfo *m_pendingDelDev = nullptr;
    QList<qulonglong> m_delGroupIds;
    QMap<QString, qulonglong> m_nameMap;
    int m_nameCount = 0;
    QList<DeviceIteminfo *> m_playingDevs;
    void *m_searchHandle = nullptr;
    QList<DeviceIteminfo *> m_autoLoginQueue;
    QPointer<QSortFilterProxyModel> m_proxyModel;
    QMap<qulonglong, DeviceIteminfo *> m_devMap;
    QList<DeviceIteminfo *> m_allDevList;
    QTimer *m_loginTimer = nullptr;
    int m_DevCount = 0;
    QList<qulonglong> m_delChnIds;
    QTimer *m_autoLoginTimer = nullptr;
    // Rows read by InitData, turned into device objects by InitListParam.
    QList<KvDeviceRecord *> m_loaded;
};
