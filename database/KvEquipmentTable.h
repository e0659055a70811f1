#pragma once
#include "KvDbRecords.h"

#include <QList>
#include <QMap>
#include <QObject>

class QSqlQuery;
class kvDataBase;

// One device of a batch add: the device, its own group and its channels.
struct kvDeviceInfos
{
    KvDeviceRecord *device = nullptr;
    KvGroupRecord *group = nullptr;
    QList<KvChannelRecord *> channels;
    // The device model and the tree own the objects now.
    bool taken = false;
};

// Table TDevice of "base". Replies are event 1030 with operation codes
// 0 added, 1 modified, 2 deleted, 3 loaded, 4 batch added.
class KvEquipmentTable : public QObject
{
    Q_OBJECT
public:
    explicit KvEquipmentTable(QObject *parent = nullptr);

    static bool addDevice(KvDeviceRecord *device, kvDataBase *db);
    void addDevice(KvDeviceRecord &device, KvGroupRecord &group, QObject *receiver);
    void addDevices(QMap<uint, kvDeviceInfos> &devices, QObject *receiver);
    bool modifyDevice(KvDeviceRecord &device);
    void modifyDevice(KvDeviceRecord &device, QObject *receiver);
    void modifyDeviceForAutoLogin(KvDeviceRecord *device);
    void deleteDevice(quint64 deviceId, QList<quint64> &groupIds, QList<quint64> &channelIds, QObject *receiver,
                      QList<quint64> ids);
    void deleteDevices(QList<quint64> &groupIds, QList<quint64> &deviceIds, QList<quint64> &channelIds,
                       QObject *receiver, QList<quint64> ids);
    void getDevices(QList<KvDeviceRecord *> &devices, QObject *receiver);

    // Earlier client's devices (connection "tolva security") and their copy into "base".
    void getOldDevices(QList<KvDeviceRecord *> &devices);
    static bool addOldDevice(KvDeviceRecord *device, kvDataBase *db);
    // Owns and deletes the given devices; GroupID 2 becomes groupId.
    void addOldDevices(QList<KvDeviceRecord *> devices, int groupId);

    static QString MEncrypt(const QString &text);
    static QString MDecrypt(const QString &text);
    // AgreementType shown for a FactoryType.
    static QString agreementTypeFor(int factoryType);
    static void repairEmapObjTable(QSqlQuery *query);
};
