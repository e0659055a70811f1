#include "KvEmapTable.h"

#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvEmap.h"
#include "QDataBaseEvent.h"
#include "kvgroupTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cmath>
#include <memory>
#include <utility>

namespace {

DataBaseWrap *base() { return DataBaseWrap::getSqlDB(QStringLiteral("base")); }

// 64-bit IDs are bound signed: SQLite would keep an unsigned value above the
// signed maximum as a float.
QVariant idValue(quint64 id) { return QVariant(qlonglong(id)); }
quint64 idOf(const QVariant &v) { return quint64(v.toLongLong()); }

const char kMapColumns[] = "ID, Name, Path, ZoomRate,CoordinateX, CoordinateY ,Width, Height, Reserve1, Reserve2";
const char kObjectColumns[] =
    "ID, CoordinateX, CoordinateY, Type, EmapID, ChannelID, LinkMapID, Name ,ColorName ,picType, Reserve4, Reserve5";

KvEmap *readMap(const QSqlQuery &q, bool rounded)
{
    auto *map = new KvEmap;
    map->setID(idOf(q.value(0)));
    map->setItemName(q.value(1).toString());
    map->path = KvEmapTable::getEmapPath(q.value(2).toString());
    if (rounded) {
        map->zoomRate = double(std::llround(q.value(3).toDouble()));
        map->CoordinateX = double(int(std::lround(q.value(4).toDouble())));
        map->CoordinateY = double(int(std::lround(q.value(5).toDouble())));
        map->width = double(int(std::lround(q.value(6).toDouble())));
        map->height = double(int(std::lround(q.value(7).toDouble())));
    } else {
        map->zoomRate = q.value(3).toDouble();
        map->CoordinateX = q.value(4).toDouble();
        map->CoordinateY = q.value(5).toDouble();
        map->width = q.value(6).toDouble();
        map->height = q.value(7).toDouble();
    }
    map->setParentID(idOf(q.value(8)));
    map->setItemType(q.value(9).toInt());
    return map;
}

KvEmapObject *readObject(const QSqlQuery &q)
{
    auto *o = new KvEmapObject;
    o->ID = idOf(q.value(0));
    o->CoordinateX = q.value(1).toDouble();
    o->CoordinateY = q.value(2).toDouble();
    o->Type = quint8(q.value(3).toUInt());
    o->EmapID = idOf(q.value(4));
    if (o->Type == KvEmapObject::LinkSpot) {
        o->ChannelID = 0;
        o->LinkMapID = idOf(q.value(6));
    } else if (o->Type == KvEmapObject::HotSpot) {
        o->ChannelID = idOf(q.value(5));
        o->LinkMapID = 0;
    } else {
        o->ChannelID = 0;
        o->LinkMapID = 0;
    }
    o->Name = q.value(7).toString();
    o->colorName = q.value(8).toString();
    o->picType = quint8(q.value(9).toInt());
    o->bgColor = q.value(10).toString();
    o->ipcAngle = q.value(11).toString().toInt();
    return o;
}

// Runs a prepared write; logs and returns false when it fails.
bool runWrite(kvDataBase *db, const QString &sql, const QList<QVariant> &values, qlonglong *insertId = nullptr)
{
    if (!db || !db->getDB())
        return false;
    return kvExecPrepared(db, sql, values, insertId);
}

// Records read on the SQL worker for a container of `owner`: they are handed
// to the owner's thread and put into the container there, only while the
// owner still lives. Records nobody took go with the hand-over.
template <typename Record>
struct LoadedRecords {
    QList<Record *> records;
    ~LoadedRecords() { qDeleteAll(records); }
};

template <typename Record, typename Put>
void handOver(const QPointer<QObject> &owner, QThread *thread, const QList<Record *> &records, Put put)
{
    auto loaded = std::make_shared<LoadedRecords<Record>>();
    loaded->records = records;
    for (Record *r : records)
        r->moveToThread(thread);
    QObject *app = QCoreApplication::instance();
    if (!app)
        return;
    // Posted before the caller's answer from the same worker: the container
    // is filled when the answer arrives.
    QMetaObject::invokeMethod(
        app,
        [owner, loaded, put] {
            if (!owner)
                return;
            const QList<Record *> taken = std::exchange(loaded->records, {});
            for (Record *r : taken)
                put(r);
        },
        Qt::QueuedConnection);
}

} // namespace

// ---- TEmap ----------------------------------------------------------------------

KvEmapTable::KvEmapTable(QObject *parent) : QObject(parent) {}

QStringList KvEmapTable::createStatements()
{
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS TEmap(ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Path TEXT, "
                       "ZoomRate DOUBLE DEFAULT 0, CoordinateX DOUBLE DEFAULT 0, CoordinateY DOUBLE DEFAULT 0, "
                       "Width DOUBLE DEFAULT 0, Height DOUBLE DEFAULT 0, Reserve1 INTEGER DEFAULT 0, "
                       "Reserve2 INTEGER DEFAULT 0, Reserve3 TEXT)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TEmapObject(ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "CoordinateX DOUBLE DEFAULT 0, CoordinateY DOUBLE DEFAULT 0, Type INTEGER, EmapID INTEGER, "
                       "ChannelID INTEGER, LinkMapID INTEGER, Name TEXT, ColorName TEXT, Reserve3 TEXT, Reserve4 TEXT, "
                       "Reserve5 TEXT, picType INTEGER DEFAULT 0)"),
    };
}

bool KvEmapTable::addEmapForPath(KvEmap *map)
{
    if (!map)
        return false;
    bool result = false;
    qlonglong newId = 0;
    const QList<QVariant> values{map->getItemName(), map->path,    map->zoomRate,
                                 map->CoordinateX,   map->CoordinateY, idValue(map->getParentID()),
                                 map->getItemType()};
    base()->sendSqlexec([&](kvDataBase *db) {
        result = runWrite(db,
                          QStringLiteral("INSERT INTO TEmap(Name, Path, ZoomRate, CoordinateX, CoordinateY,Reserve1,"
                                         "Reserve2)VALUES(:Name, :Path, :ZoomRate, :CoordinateX, :CoordinateY, "
                                         ":Reserve1, :Reserve2)"),
                          values, &newId);
    });
    if (result)
        map->setID(quint64(newId));
    return result;
}

bool KvEmapTable::modifyEmap(const KvEmap *map)
{
    if (!map)
        return false;
    bool result = false;
    const QList<QVariant> values{map->getItemName(), map->path,  map->zoomRate,
                                 map->CoordinateX,   map->CoordinateY, map->width,
                                 map->height,        idValue(map->getParentID()), map->getItemType(),
                                 idValue(map->getID())};
    base()->sendSqlexec([&](kvDataBase *db) {
        result = runWrite(db,
                          QStringLiteral("UPDATE TEmap SET Name = :Name,Path = :Path, ZoomRate = :ZoomRate, "
                                         "CoordinateX = :CoordinateX, CoordinateY = :CoordinateY,Width = :Width,"
                                         "Height = :Height,Reserve1 = :Reserve1,Reserve2 = :Reserve2 WHERE ID = :ID"),
                          values);
    });
    return result;
}

void KvEmapTable::deleteEmap(const KvEmap *map)
{
    if (!map)
        return;
    const quint64 id = map->getID();
    base()->postSqlexec([id](kvDataBase *db) {
        qDebug() << "emap ID:" << id;
        runWrite(db, QStringLiteral("DELETE FROM TEmap WHERE ID = :ID"), {idValue(id)});
    });
}

void KvEmapTable::getEmaps(QMap<quint64, KvEmap *> &maps, QObject *owner, QObject *receiver)
{
    QMap<quint64, KvEmap *> *out = &maps;
    const QPointer<QObject> holder(owner);
    QThread *thread = owner ? owner->thread() : nullptr;
    const QPointer<QObject> guard(receiver);
    const bool notify = receiver != nullptr;
    base()->postSqlexec([out, holder, thread, guard, notify](kvDataBase *db) {
        bool ok = false;
        QList<KvEmap *> read;
        if (db && db->getQuery()) {
            ok = db->execSql(QStringLiteral("SELECT %1 FROM TEmap").arg(QLatin1String(kMapColumns)));
            QSqlQuery *q = db->getQuery();
            while (ok && q->next())
                read.append(readMap(*q, false));
        }
        handOver(holder, thread, read, [out](KvEmap *map) {
            delete out->value(map->getID(), nullptr);
            out->insert(map->getID(), map);
        });
        if (notify)
            kvgroupTable::notifyUI(CustomEventType::EmapsLoaded, DBOperationCode::Load, ok, guard);
    });
}

void KvEmapTable::getLinkedEmaps(quint64 mapId, QList<KvEmap *> &maps, QObject *owner, QObject *receiver)
{
    QList<KvEmap *> *out = &maps;
    const QPointer<QObject> holder(owner);
    QThread *thread = owner ? owner->thread() : nullptr;
    const QPointer<QObject> guard(receiver);
    const bool notify = receiver != nullptr;
    base()->postSqlexec([out, holder, thread, guard, notify, mapId](kvDataBase *db) {
        bool ok = false;
        QList<KvEmap *> read;
        if (db && db->getQuery()) {
            const QString id = QString::number(qlonglong(mapId));
            ok = db->execSql(QStringLiteral("select %1 from TEmap a WHERE a.ID not in (SELECT b.LinkMapID FROM "
                                            "TEmapObject b WHERE b.EmapID = %2 and b.type = 1) and a.ID <> %3")
                                 .arg(QLatin1String(kMapColumns), id, id));
            QSqlQuery *q = db->getQuery();
            while (ok && q->next())
                read.append(readMap(*q, true));
        }
        handOver(holder, thread, read, [out](KvEmap *map) { out->append(map); });
        if (notify)
            kvgroupTable::notifyUI(CustomEventType::EmapsLoaded, DBOperationCode::Load, ok, guard);
    });
}

QString KvEmapTable::emapFolder()
{
    return KvAppSettings::configFolder() + QStringLiteral("/E-Map");
}

QString KvEmapTable::getEmapPath(const QString &storedPath)
{
    QString path = storedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    qInfo().noquote() << "=============== old: " + path;
    const QString result = emapFolder() + QLatin1Char('/') + path.split(QLatin1Char('/')).last();
    qInfo().noquote() << "===============new: " + result;
    return result;
}

// ---- TEmapObject ------------------------------------------------------------------

KvEmapObjectTable::KvEmapObjectTable(QObject *parent) : QObject(parent) {}

namespace {

QList<QVariant> objectValues(const KvEmapObject *o)
{
    if (o->Type == KvEmapObject::HotSpot)
        return {o->CoordinateX, o->CoordinateY, int(o->Type), idValue(o->EmapID), idValue(o->ChannelID),
                o->Name,        o->colorName,   int(o->picType), o->bgColor,      QString::number(o->ipcAngle)};
    return {o->CoordinateX, o->CoordinateY, int(o->Type), idValue(o->EmapID), idValue(o->LinkMapID),
            o->Name,        o->colorName,   o->bgColor};
}

} // namespace

bool KvEmapObjectTable::addEmapObject(KvEmapObject *object)
{
    if (!object)
        return false;
    QString sql;
    if (object->Type == KvEmapObject::HotSpot)
        sql = QStringLiteral("INSERT INTO TEmapObject(CoordinateX, CoordinateY, Type, EmapID, ChannelID,Name,ColorName,"
                             "picType,Reserve4,Reserve5) VALUES(:CoordinateX, :CoordinateY, :Type, :EmapID, "
                             ":ChannelID, :Name,:ColorName,:picType,:Reserve4,:Reserve5)");
    else if (object->Type == KvEmapObject::LinkSpot)
        sql = QStringLiteral("INSERT INTO TEmapObject(CoordinateX, CoordinateY, Type, EmapID,  LinkMapID,Name,"
                             "ColorName,Reserve4) VALUES(:CoordinateX, :CoordinateY, :Type, :EmapID, :LinkMapID,"
                             ":Name,:ColorName,:Reserve4)");
    else
        return false;
    bool result = false;
    qlonglong newId = 0;
    const QList<QVariant> values = objectValues(object);
    base()->sendSqlexec([&](kvDataBase *db) { result = runWrite(db, sql, values, &newId); });
    if (result)
        object->ID = quint64(newId);
    return result;
}

bool KvEmapObjectTable::modifyEmapObject(const KvEmapObject *object, QObject *)
{
    if (!object)
        return false;
    QString sql;
    if (object->Type == KvEmapObject::HotSpot)
        sql = QStringLiteral("UPDATE TEmapObject SET CoordinateX = :CoordinateX,CoordinateY = :CoordinateY, "
                             "Type = :Type, EmapID = :EmapID, ChannelID = :ChannelID,  Name = :Name , "
                             "ColorName = :ColorName, picType = :picType, Reserve4 = :Reserve4, "
                             "Reserve5 = :Reserve5 WHERE ID = :ID");
    else if (object->Type == KvEmapObject::LinkSpot)
        sql = QStringLiteral("UPDATE TEmapObject SET CoordinateX = :CoordinateX,CoordinateY = :CoordinateY, "
                             "Type = :Type, EmapID = :EmapID,  LinkMapID = :LinkMapID , Name = :Name , "
                             "ColorName = :ColorName , Reserve4 = :Reserve4 WHERE ID = :ID");
    else
        return false;
    QList<QVariant> values = objectValues(object);
    values << idValue(object->ID);
    bool result = false;
    base()->sendSqlexec([&](kvDataBase *db) { result = runWrite(db, sql, values); });
    return result;
}

bool KvEmapObjectTable::deleteEmapObject(const KvEmapObject *object)
{
    if (!object)
        return false;
    bool result = false;
    const quint64 id = object->ID;
    base()->sendSqlexec([&](kvDataBase *db) {
        result = runWrite(db, QStringLiteral("DELETE FROM TEmapObject WHERE ID = :ID"), {idValue(id)});
    });
    return result;
}

bool KvEmapObjectTable::deleteEmapObjectListByEmapId(quint64 mapId)
{
    bool result = false;
    base()->sendSqlexec([&](kvDataBase *db) {
        result = runWrite(db, QStringLiteral("DELETE FROM TEmapObject WHERE EmapID = :EmapID"), {idValue(mapId)});
    });
    return result;
}

bool KvEmapObjectTable::deleteLinkSpotsTo(quint64 linkedMapId)
{
    bool result = false;
    base()->sendSqlexec([&](kvDataBase *db) {
        result = runWrite(db, QStringLiteral("DELETE FROM TEmapObject WHERE Type = 1 AND LinkMapID = :LinkMapID"),
                          {idValue(linkedMapId)});
    });
    return result;
}

void KvEmapObjectTable::getEmapObjectsByEmapID(quint64 mapId, QList<KvEmapObject *> &objects, QObject *)
{
    QList<KvEmapObject *> *out = &objects;
    base()->sendSqlexec([out, mapId](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool ok = db->execSql(QStringLiteral("SELECT %1 FROM TEmapObject where EmapID = %2")
                                        .arg(QLatin1String(kObjectColumns), QString::number(qlonglong(mapId))));
        QSqlQuery *q = db->getQuery();
        while (ok && q->next())
            out->append(readObject(*q));
    });
}

void KvEmapObjectTable::getALlEmapObjects(QMap<quint64, QList<KvEmapObject *>> &objects, QObject *owner,
                                          QObject *receiver)
{
    QMap<quint64, QList<KvEmapObject *>> *out = &objects;
    const QPointer<QObject> holder(owner);
    QThread *thread = owner ? owner->thread() : nullptr;
    const QPointer<QObject> guard(receiver);
    const bool notify = receiver != nullptr;
    base()->postSqlexec([out, holder, thread, guard, notify](kvDataBase *db) {
        bool ok = false;
        QList<KvEmapObject *> read;
        if (db && db->getQuery()) {
            ok = db->execSql(QStringLiteral("Select %1 FROM TEmapObject").arg(QLatin1String(kObjectColumns)));
            QSqlQuery *q = db->getQuery();
            while (ok && q->next())
                read.append(readObject(*q));
        }
        handOver(holder, thread, read, [out](KvEmapObject *o) { (*out)[o->EmapID].append(o); });
        if (notify)
            kvgroupTable::notifyUI(CustomEventType::EmapObjectsLoaded, DBOperationCode::Load, ok, guard);
    });
}

void KvEmapObjectTable::repairEmapObjTable(QSqlQuery *query)
{
    if (!query)
        return;
    if (query->exec(QStringLiteral("SELECT picType FROM TEmapObject")))
        return;
    if (query->exec(QStringLiteral("ALTER TABLE TEmapObject ADD picType INTEGER")))
        query->exec(QStringLiteral("UPDATE TEmapObject SET picType = 0"));
}
