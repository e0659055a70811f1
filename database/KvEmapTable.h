#pragma once
// The e-map tables of "base": TEmap (one row per map) and TEmapObject (one row
// per object on a map). The classes keep no state; make one per call.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class KvEmap;
class KvEmapObject;
class QSqlQuery;

class KvEmapTable : public QObject
{
    Q_OBJECT
public:
    explicit KvEmapTable(QObject *parent = nullptr);

    // Blocking insert; on success the map carries its new ID.
    bool addEmapForPath(KvEmap *map);
    // Blocking update of every stored column.
    bool modifyEmap(const KvEmap *map);
    // Queued delete; the ID is taken at once.
    void deleteEmap(const KvEmap *map);
    // Queued read of every map into `maps`, a container of `owner`; posts
    // 1049 / 3 to the receiver. The records are put into `maps` on the owner's
    // thread before the answer arrives, and only while the owner lives (a load
    // that ends after it frees its records).
    void getEmaps(QMap<quint64, KvEmap *> &maps, QObject *owner, QObject *receiver);
    // Queued read of every map except `mapId` and those it already links to
    // (coordinates and zoom rounded) into `maps`, as getEmaps; posts 1049 / 3.
    void getLinkedEmaps(quint64 mapId, QList<KvEmap *> &maps, QObject *owner, QObject *receiver);
    // The stored picture path moved into the "E-Map" folder of this installation.
    static QString getEmapPath(const QString &storedPath);
    // The folder that holds the pictures of picture maps.
    static QString emapFolder();

    // CREATE statements of the two tables in the base template.
    static QStringList createStatements();
};

class KvEmapObjectTable : public QObject
{
    Q_OBJECT
public:
    explicit KvEmapObjectTable(QObject *parent = nullptr);

    // Blocking insert of a hot spot or link spot; other types fail.
    bool addEmapObject(KvEmapObject *object);
    bool modifyEmapObject(const KvEmapObject *object, QObject *receiver = nullptr);
    bool deleteEmapObject(const KvEmapObject *object);
    bool deleteEmapObjectListByEmapId(quint64 mapId);
    // Deletes every link spot that opens `linkedMapId` (on any map).
    bool deleteLinkSpotsTo(quint64 linkedMapId);
    // Blocking read of one map's objects, appended to `objects`.
    void getEmapObjectsByEmapID(quint64 mapId, QList<KvEmapObject *> &objects, QObject *receiver = nullptr);
    // Queued read of every object into its map's list in `objects`, a
    // container of `owner` (filled as KvEmapTable::getEmaps); posts 1050 / 3.
    void getALlEmapObjects(QMap<quint64, QList<KvEmapObject *>> &objects, QObject *owner, QObject *receiver);

    // Adds the column picType (0 for every existing object) to an older table.
    static void repairEmapObjTable(QSqlQuery *query);
};
