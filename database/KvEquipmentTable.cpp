#include "KvEquipmentTable.h"

#include "DataBaseWrap.h"
#include "KvChannelRightTable.h"
#include "KvStoredPassword.h"
#include "QDataBaseEvent.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

#include <QPointer>
#include <QVariant>
#include <QDateTime>
#include <QDebug>
#include <QSqlQuery>
#include <QStringList>

namespace {
const char kEquipmentConnection[] = "base";
constexpr int kFactoryOnvif = 3;
const char kEntrySavepoint[] = "kv_device_entry";

DataBaseWrap *equipmentDb() { return DataBaseWrap::getSqlDB(QLatin1String(kEquipmentConnection)); }

bool hasP2p(const KvDeviceRecord &d) { return !d.m_p2pId.isEmpty(); }

// A failed entry is undone as a whole, so that no group or channel rows are
// left without their device; the entries before it stay.
struct Savepoint {
    explicit Savepoint(kvDataBase *db) : m_db(db)
    {
        m_ok = m_db->execSql(QStringLiteral("SAVEPOINT %1").arg(QLatin1String(kEntrySavepoint)));
    }
    void finish(bool keep)
    {
        if (!m_ok)
            return;
        if (!keep)
            m_db->execSql(QStringLiteral("ROLLBACK TO %1").arg(QLatin1String(kEntrySavepoint)));
        m_db->execSql(QStringLiteral("RELEASE %1").arg(QLatin1String(kEntrySavepoint)));
        m_ok = false;
    }
    ~Savepoint() { finish(true); }
    kvDataBase *m_db;
    bool m_ok = false;
};

QString placeholders(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << QLatin1Char(':') + c;
    return out.join(QLatin1Char(','));
}

QString setList(const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << c + QStringLiteral(" = :") + c;
    return out.join(QStringLiteral(", "));
}

void bindDeviceColumns(QSqlQuery &q, const KvDeviceRecord &d, const QStringList &columns)
{
    for (const QString &c : columns) {
        if (c == QLatin1String("Name")) q.addBindValue(d.m_name);
        else if (c == QLatin1String("Address")) q.addBindValue(d.m_address);
        else if (c == QLatin1String("DeviceID")) q.addBindValue(d.m_deviceId);
        else if (c == QLatin1String("IDType")) q.addBindValue(d.m_idType);
        else if (c == QLatin1String("Port")) q.addBindValue(int(d.m_port));
        else if (c == QLatin1String("User")) {
            const QString v = KvEquipmentTable::MEncrypt(d.m_user);
            q.addBindValue(v.isEmpty() ? QVariant(QVariant::String) : QVariant(v));
        } else if (c == QLatin1String("Password")) {
            const QString v = KvEquipmentTable::MEncrypt(d.m_password);
            q.addBindValue(v.isEmpty() ? QVariant(QVariant::String) : QVariant(v));
        } else if (c == QLatin1String("ChannelNum")) q.addBindValue(d.m_channelNum);
        else if (c == QLatin1String("IsVirtualDevice")) q.addBindValue(d.m_isVirtualDevice);
        else if (c == QLatin1String("FactoryType")) q.addBindValue(d.m_factoryType);
        else if (c == QLatin1String("encode")) q.addBindValue(d.m_encode);
        else if (c == QLatin1String("AgreementType")) q.addBindValue(d.m_agreementType);
        else if (c == QLatin1String("EquipmentType")) q.addBindValue(d.m_equipmentType);
        else if (c == QLatin1String("LoginType")) q.addBindValue(d.m_loginType);
        else if (c == QLatin1String("P2PID")) q.addBindValue(d.m_p2pId.isEmpty() ? QVariant(QVariant::String) : QVariant(d.m_p2pId));
        else if (c == QLatin1String("GroupID")) q.addBindValue(d.m_groupId);
        else if (c == QLatin1String("SupportFaceOP")) q.addBindValue(d.m_supportFaceOp);
        else if (c == QLatin1String("AnalogNum")) q.addBindValue(d.m_analogNum);
        else if (c == QLatin1String("WebPort")) q.addBindValue(int(d.m_webPort));
        else if (c == QLatin1String("MediaPort")) q.addBindValue(int(d.m_mediaPort));
        else if (c == QLatin1String("EnableHttpCheck")) q.addBindValue(d.m_enableHttpCheck);
        else if (c == QLatin1String("DevType")) q.addBindValue(d.m_devType);
        else if (c == QLatin1String("LoginPortType")) q.addBindValue(d.m_loginPortType);
        else if (c == QLatin1String("CheckSelPortType")) q.addBindValue(d.m_checkSelPortType);
        else if (c == QLatin1String("Version")) q.addBindValue(d.m_version);
        else if (c == QLatin1String("AutoLogin")) q.addBindValue(d.m_autoLogin);
    }
}

const QStringList kInsertColumns = {
    QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("IDType"), QStringLiteral("Port"),
    QStringLiteral("User"), QStringLiteral("Password"), QStringLiteral("ChannelNum"),
    QStringLiteral("IsVirtualDevice"), QStringLiteral("FactoryType"), QStringLiteral("encode"),
    QStringLiteral("AgreementType"), QStringLiteral("EquipmentType"), QStringLiteral("LoginType"),
    QStringLiteral("P2PID"), QStringLiteral("GroupID"), QStringLiteral("SupportFaceOP"), QStringLiteral("AnalogNum"),
    QStringLiteral("WebPort"), QStringLiteral("MediaPort"), QStringLiteral("EnableHttpCheck"),
    QStringLiteral("DevType"), QStringLiteral("LoginPortType"), QStringLiteral("CheckSelPortType"),
    QStringLiteral("Version"), QStringLiteral("AutoLogin")};

bool updateDevice(kvDataBase *db, KvDeviceRecord &d)
{
    QStringList columns = kInsertColumns;
    if (hasP2p(d)) {
        if (d.m_factoryType == kFactoryOnvif) {
            d.m_p2pId.clear();
            d.m_p2pIdChecked = false;
        }
        columns.removeAll(QStringLiteral("GroupID"));
        columns.insert(2, QStringLiteral("DeviceID"));
    }
    QSqlQuery q(*db->getDB());
    QString sql = QStringLiteral("UPDATE TDevice SET %1 WHERE ID = :ID").arg(setList(columns));
    q.prepare(sql);
    bindDeviceColumns(q, d, columns);
    q.addBindValue(d.m_id);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    qDebug() << "last exec sql:" << q.lastQuery();
    return true;
}

// Columns 0..18, which the earlier client's TDevice has as well.
void fillDeviceBase(QSqlQuery *q, KvDeviceRecord *d)
{
    d->m_id = q->value(0).toLongLong();
    d->m_address = q->value(1).toString();
    d->m_idType = q->value(3).toInt();
    d->m_port = quint16(q->value(4).toInt());
    d->m_user = KvEquipmentTable::MDecrypt(q->value(5).toString());
    d->m_password = KvEquipmentTable::MDecrypt(q->value(6).toString());
    d->m_channelNum = q->value(7).toUInt();
    d->m_name = q->value(8).toString();
    d->m_isVirtualDevice = q->value(9).toBool();
    d->m_factoryType = q->value(10).toInt();
    d->m_encode = q->value(11).toInt() != 0;
    d->m_equipmentType = q->value(13).toString();
    d->m_loginType = q->value(14).toInt();
    d->m_p2pId = q->value(15).toString();
    // All 64 bits: the group's row ID, which may lie above the int range.
    d->m_groupId = q->value(16).toULongLong();
    d->m_supportFaceOp = q->value(17).toBool();
    d->m_analogNum = uint(q->value(18).toInt());
}

void fillDevice(QSqlQuery *q, KvDeviceRecord *d)
{
    fillDeviceBase(q, d);
    d->m_webPort = quint16(q->value(19).toInt());
    d->m_mediaPort = quint16(q->value(20).toInt());
    d->m_enableHttpCheck = q->value(21).toBool();
    d->m_devType = q->value(22).toInt();
    d->m_loginPortType = q->value(23).toInt();
    d->m_checkSelPortType = q->value(24).toInt() != 0;
    d->m_version = q->value(25).toString();
    d->m_autoLogin = q->value(26).toBool();
    if (!d->m_p2pId.isEmpty())
        d->m_p2pIdChecked = true;
    d->m_agreementType = KvEquipmentTable::agreementTypeFor(d->m_factoryType);
}
// Removes the channels and groups that go with deleted devices; false when
// any delete failed.
bool deleteDeviceChildren(kvDataBase *db, QList<quint64> &channels, QList<quint64> &groups, QObject *receiver)
{
    bool result = true;
    if (!channels.isEmpty() && !kvgroupChTable::delChannels(channels, db, receiver))
        result = false;
    if (!groups.isEmpty() && !kvgroupTable::delGroups(groups, db, receiver))
        result = false;
    return result;
}
} // namespace

KvEquipmentTable::KvEquipmentTable(QObject *parent) : QObject(parent) {}

QString KvEquipmentTable::MEncrypt(const QString &text) { return KvStoredPassword::encrypt(text); }

QString KvEquipmentTable::MDecrypt(const QString &text) { return KvStoredPassword::decrypt(text); }

QString KvEquipmentTable::agreementTypeFor(int factoryType)
{
    switch (factoryType) {
    case 1:
        return KvDbHooks::loadString(568);
    case 2:
        return KvDbHooks::loadString(569);
    case 3:
        return KvDbHooks::loadString(570);
    case 6:
        return QStringLiteral("WELGAR");
    case 7:
        return QStringLiteral("Ostrevi Blue");
    default:
        return KvDbHooks::loadString(567);
    }
}

bool KvEquipmentTable::addDevice(KvDeviceRecord *device, kvDataBase *db)
{
    if (!db || !device)
        return true;
    QStringList columns = kInsertColumns;
    if (!hasP2p(*device))
        columns.removeAll(QStringLiteral("P2PID"));
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TDevice(%1)values(%2)").arg(columns.join(QLatin1Char(',')), placeholders(columns)));
    bindDeviceColumns(q, *device, columns);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    device->m_id = q.lastInsertId().toLongLong();
    return true;
}

void KvEquipmentTable::addDevice(KvDeviceRecord &device, KvGroupRecord &group, QObject *receiver)
{
    KvDeviceRecord *d = &device;
    KvGroupRecord *g = &group;
    equipmentDb()->postSqlexec([d, g, guard = QPointer<QObject>(receiver)](kvDataBase *db) {
        // A closed database still answers, so that the waiting caller ends.
        if (!db) {
            kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Add, false, guard);
            return;
        }
        const bool begun = db->beginTransaction();
        bool ok = false;
        {
            Savepoint sp(db);
            if (kvgroupTable::addGroup(*g, db)) {
                d->m_groupId = g->m_id;
                ok = addDevice(d, db);
            }
            sp.finish(ok);
        }
        // The add is told only once it is on disk: rows of a failed commit
        // are gone, and so are the ids they gave.
        if (!db->commitOrUndo(begun) && ok) {
            ok = false;
            d->m_id = 0;
            g->m_id = 0;
        }
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Add, ok, guard);
    });
}

void KvEquipmentTable::addDevices(QMap<uint, kvDeviceInfos> &devices, QObject *receiver)
{
    // The job works on a copy: the caller may queue further devices meanwhile.
    QMap<uint, kvDeviceInfos> copy = devices;
    equipmentDb()->postSqlexec([copy, guard = QPointer<QObject>(receiver)](kvDataBase *db) mutable {
        QMap<uint, kvDeviceInfos> *batch = &copy;
        if (!db) {
            kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::AddSeveral, false, guard);
            return;
        }
        qDebug() << "start ----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        const bool begun = db->beginTransaction();
        bool result = true;
        QList<kvDeviceInfos *> inserted;
        for (auto it = batch->begin(); it != batch->end(); ++it) {
            kvDeviceInfos &entry = it.value();
            if (!entry.device || !entry.group) {
                result = false;
                continue;
            }
            // Inserted by an earlier job of the same queue.
            if (entry.device->m_id != 0)
                continue;
            Savepoint sp(db);
            if (!kvgroupTable::addGroup(*entry.group, db)) {
                result = false;
                sp.finish(false);
                continue;
            }
            entry.device->m_groupId = entry.group->m_id;
            if (!addDevice(entry.device, db)) {
                result = false;
                sp.finish(false);
                entry.group->m_id = 0;
                continue;
            }
            if (!entry.channels.isEmpty()) {
                if (kvgroupChTable::addChannels(quint64(entry.device->m_id), entry.group->m_id, db, entry.channels)) {
                    KvChannelRightTable::InsertForAddChannels(entry.channels, db);
                } else {
                    result = false;
                    sp.finish(false);
                    entry.device->m_id = 0;
                    entry.group->m_id = 0;
                    for (KvChannelRecord *c : entry.channels)
                        c->m_id = 0;
                    continue;
                }
            }
            sp.finish(true);
            inserted << &entry;
        }
        // The devices are handed over only once they are on disk: a failed
        // commit leaves none of this batch, and none of them gets its ids.
        if (!db->commitOrUndo(begun)) {
            result = false;
            for (kvDeviceInfos *entry : qAsConst(inserted)) {
                entry->device->m_id = 0;
                entry->group->m_id = 0;
                for (KvChannelRecord *c : entry->channels)
                    c->m_id = 0;
            }
        }
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::AddSeveral, result, guard);
        qDebug() << "end ----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    });
}

bool KvEquipmentTable::modifyDevice(KvDeviceRecord &device)
{
    device.m_agreementType = agreementTypeFor(device.m_factoryType);
    // False unless the update ran and succeeded: a job the connection
    // refused (not started, released) stores nothing.
    bool result = false;
    equipmentDb()->sendSqlexec([&](kvDataBase *db) { result = db && updateDevice(db, device); });
    return result;
}

void KvEquipmentTable::modifyDevice(KvDeviceRecord &device, QObject *receiver)
{
    device.m_agreementType = agreementTypeFor(device.m_factoryType);
    KvDeviceRecord *d = &device;
    equipmentDb()->postSqlexec([d, guard = QPointer<QObject>(receiver)](kvDataBase *db) {
        bool result = true;
        if (db && !updateDevice(db, *d))
            result = false;
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Modify, result, guard);
    });
}

void KvEquipmentTable::modifyDeviceForAutoLogin(KvDeviceRecord *device)
{
    if (!device)
        return;
    const qlonglong id = device->m_id;
    const bool autoLogin = device->m_autoLogin;
    equipmentDb()->postSqlexec([id, autoLogin](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("UPDATE TDevice SET AutoLogin = :AutoLogin WHERE ID = :ID"));
        q.addBindValue(autoLogin);
        q.addBindValue(id);
        if (!q.exec())
            kvLogSqlError(q);
    });
}

void KvEquipmentTable::deleteDevice(quint64 deviceId, QList<quint64> &groupIds, QList<quint64> &channelIds,
                                    QObject *receiver, QList<quint64> ids)
{
    // The job takes copies: the caller's lists are refilled by its next delete
    // and go with the caller, both possibly before the job runs.
    equipmentDb()->postSqlexec([deviceId, groups = groupIds, channels = channelIds,
                                guard = QPointer<QObject>(receiver), ids](kvDataBase *db) mutable {
        bool result = true;
        if (db) {
            if (!deleteDeviceChildren(db, channels, groups, nullptr))
                result = false;
            if (!kvDeleteRowById(db, QStringLiteral("TDevice"), qlonglong(deviceId))) {
                qDebug() << "dev:" << deviceId;
                result = false;
            }
            KvDbHooks::removeAlarmConfig({deviceId}, false);
        }
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Delete, result, guard, nullptr, ids);
    });
}

void KvEquipmentTable::deleteDevices(QList<quint64> &groupIds, QList<quint64> &deviceIds, QList<quint64> &channelIds,
                                     QObject *receiver, QList<quint64> ids)
{
    // Copies, as in deleteDevice.
    equipmentDb()->postSqlexec([groups = groupIds, devices = deviceIds, channels = channelIds,
                                guard = QPointer<QObject>(receiver), ids](kvDataBase *db) mutable {
        bool result = true;
        if (db) {
            if (!deleteDeviceChildren(db, channels, groups, nullptr))
                result = false;
            const bool begun = db->beginTransaction();
            for (quint64 id : qAsConst(devices)) {
                if (!kvDeleteRowById(db, QStringLiteral("TDevice"), qlonglong(id)))
                    result = false;
            }
            // Rows a failed commit kept are still there, with their alarm
            // settings: the delete is not told done.
            if (db->commitOrUndo(begun))
                KvDbHooks::removeAlarmConfig(devices, false);
            else
                result = false;
        }
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Delete, result, guard, nullptr, ids);
    });
}

void KvEquipmentTable::getDevices(QList<KvDeviceRecord *> &devices, QObject *receiver)
{
    QList<KvDeviceRecord *> *target = &devices;
    equipmentDb()->postSqlexec([target, guard = QPointer<QObject>(receiver)](kvDataBase *db) {
        if (!db)
            return;
        const bool ok = db->execSql(QStringLiteral(
            "SELECT ID,Address,DeviceID,IDType,Port,User,Password,ChannelNum,Name,IsVirtualDevice,FactoryType,encode,"
            "AgreementType,EquipmentType,LoginType,P2PID,GroupID,SupportFaceOP,AnalogNum,WebPort,MediaPort,"
            "EnableHttpCheck,DevType,LoginPortType,CheckSelPortType,Version,AutoLogin FROM TDevice"));
        if (ok) {
            QSqlQuery *q = db->getQuery();
            while (q->next()) {
                KvDeviceRecord *d = KvDbHooks::newDevice();
                fillDevice(q, d);
                target->append(d);
            }
        }
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, DBOperationCode::Load, ok, guard);
    });
}

void KvEquipmentTable::getOldDevices(QList<KvDeviceRecord *> &devices)
{
    DataBaseWrap::getSqlDB(QStringLiteral("tolva security"))->sendSqlexec([&devices](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral(
                       "SELECT ID,Address,DeviceID,IDType,Port,User,Password,ChannelNum,Name,IsVirtualDevice,FactoryType,"
                       "encode,AgreementType,EquipmentType,LoginType,P2PID,GroupID,SupportFaceOP,AnalogNum FROM TDevice")))
            return;
        QSqlQuery *q = db->getQuery();
        while (q->next()) {
            KvDeviceRecord *d = KvDbHooks::newDevice();
            fillDeviceBase(q, d);
            d->m_webPort = 80;
            d->m_mediaPort = 9000;
            d->m_enableHttpCheck = true;
            d->m_devType = 0;
            d->m_loginPortType = 3;
            d->m_checkSelPortType = false;
            d->m_p2pIdChecked = !d->m_p2pId.isEmpty();
            d->m_agreementType = agreementTypeFor(d->m_factoryType);
            devices.append(d);
        }
    });
}

bool KvEquipmentTable::addOldDevice(KvDeviceRecord *device, kvDataBase *db)
{
    if (!db || !device)
        return true;
    QStringList columns = kInsertColumns.mid(0, kInsertColumns.indexOf(QStringLiteral("SupportFaceOP")) + 1);
    if (!hasP2p(*device))
        columns.removeAll(QStringLiteral("P2PID"));
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TDevice(%1,ID)values(%2,:ID)").arg(columns.join(QLatin1Char(',')), placeholders(columns)));
    bindDeviceColumns(q, *device, columns);
    q.addBindValue(device->m_id);
    if (!q.exec()) {
        kvLogSqlError(q);
        return false;
    }
    return true;
}

void KvEquipmentTable::addOldDevices(QList<KvDeviceRecord *> devices, int groupId)
{
    equipmentDb()->sendSqlexec([&devices, groupId](kvDataBase *db) {
        if (!db)
            return;
        const bool begun = db->beginTransaction();
        bool result = true;
        for (KvDeviceRecord *d : devices) {
            if (d->m_groupId == 2)
                d->m_groupId = quint64(groupId);
        }
        for (KvDeviceRecord *d : devices)
            if (!addOldDevice(d, db))
                result = false;
        if (!db->commitOrUndo(begun))
            result = false;
        qDebug() << "adddev result:" << (result ? "true" : "false");
    });
    qDeleteAll(devices);
    devices.clear();
}

void KvEquipmentTable::repairEmapObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    struct Step {
        const char *table;
        const char *column;
        const char *type;
        const char *value;
    };
    static const Step steps[] = {
        {"TDevice", "AnalogNum", "INTEGER", "0"},
        {"TDevice", "WebPort", "INTEGER", "80"},
        {"TDevice", "DevType", "INTEGER", "0"},
        {"TDevice", "MediaPort", "INTEGER", "9000"},
        {"TDevice", "EnableHttpCheck", "BOLB", "1"},
        {"TGroupChannel", "HasRecord", "BOLB", "1"},
        {"TDevice", "LoginPortType", "INTEGER", "3"},
        {"TDevice", "CheckSelPortType", "BOLB", "0"},
        {"TDevice", "Version", "TEXT", nullptr},
        {"TDevice", "AutoLogin", "BOOLEAN", "0"},
    };
    for (const Step &s : steps) {
        if (query->exec(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(s.column), QLatin1String(s.table))))
            continue;
        if (!query->exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                             .arg(QLatin1String(s.table), QLatin1String(s.column), QLatin1String(s.type))))
            continue;
        if (s.value)
            query->exec(QStringLiteral("UPDATE %1 SET %2 = %3")
                            .arg(QLatin1String(s.table), QLatin1String(s.column), QLatin1String(s.value)));
    }
}
