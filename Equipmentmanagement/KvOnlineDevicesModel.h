#pragma once
// The devices found on the local network, one KvEquipment row per device,
// as the table of the online tab shows them: 14 columns, check boxes for the
// devices not yet in the device list, sorting on request of the tab, and the
// checked rows for adding or activation. The tab merges repeated reports of
// one device itself; the model only appends.
#include "KvTableView.h"

#include <QList>
#include <QStringList>

class DevinceInfo;
class KvEquipment;

class KvOnlineDevicesModel : public KvTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 14;
    static constexpr int kCheckColumn = 13;
    static constexpr int kOperationColumn = 12;
    static constexpr int kP2PColumn = 11;
    static constexpr int kActivationColumn = 10;
    static constexpr int kMaxP2PIdLength = 40;

    enum Role {
        AddedRole = Qt::UserRole + 1, // 257
        HasP2PRole,
        FactoryTypeRole,
        ActivatedRole,
        RecoverRole,
        PasswordEncRole,
        FirstLoginRole,
        TypeTextRole,
        MulticastRole,
        ActivationTipRole, // 266
    };

    // Edition flags the table reads.
    struct Editions {
        bool webPortTitle = false;
        bool hoverGrey = false;
        bool hoverDark = false;
        bool tolva = false;
        static Editions fromSettings();
    };

    explicit KvOnlineDevicesModel(QObject *parent = nullptr);
    ~KvOnlineDevicesModel() override;

    // The process-wide instance; null once the program's exit deleted it.
    static KvOnlineDevicesModel *getOnlineDeviceModel();

    void setEditions(const Editions &editions) { m_editions = editions; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Appends a row built from the found record (no row notification: the
    // table learns of new rows at the next updateModel).
    KvEquipment *addDevice(const DevinceInfo *info);
    void clearModel();
    void updateModel();
    void afterAddOnlineDevice();
    void getCheckDevices(QList<KvEquipment *> &out) const;
    QList<KvEquipment *> getCheckInActivated();
    QList<KvEquipment *> toList() const { return m_devices; }
    QString getDeviceP2PID(int row) const;
    int getCurrentSortColumn() const { return m_sortColumn; }
    Qt::SortOrder getCurrentSortOrder() const { return m_sortOrder; }

    void setSortAllowed(bool allowed) { m_sortAllowed = allowed; }
    bool sortAllowed() const { return m_sortAllowed; }
    // Set while a batch activation runs: the operation buttons are locked.
    void setOperationLocked(bool locked) { m_operationLocked = locked; }
    bool operationLocked() const { return m_operationLocked; }

    // Column 6: the system channel count when it is set and smaller.
    static int shownChannels(const KvEquipment &row);

public slots:
    void onCheckStateChange(int state);

signals:
    void selectedCount(int count);
    void checkStateToHeaderView(int state);

private:
    void updateHeaderState();

    bool m_sortAllowed = true;
    bool m_operationLocked = false;
    QList<KvEquipment *> m_devices;
    QStringList m_headers;
    int m_sortColumn = kOperationColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    Editions m_editions;
};
