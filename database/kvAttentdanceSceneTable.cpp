/*
 * Stores, updates and reads the scene rows of TAttendanceScene, and adds columns that an existing
 * table lacks. Each method hands a job to the "base" connection and waits for it, which is why the
 * jobs may use the method's locals by reference. The caller's scene is copied before the job and
 * written only after it, so the worker never touches that object. An added scene receives its row
 * id in ID, and ModifyAttendanceScene() finds the row by that id.
 */
#include "kvAttentdanceSceneTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
const char kSceneConnection[] = "base";

DataBaseWrap *sceneBase() { return DataBaseWrap::getSqlDB(QLatin1String(kSceneConnection)); }

// Binds by position, so the order here has to match the placeholders of both the INSERT and the
// UPDATE. The UPDATE adds the ID afterwards as the ninth value, for its WHERE clause.
void bindScene(QSqlQuery &q, const attendanceScene &s)
{
    q.addBindValue(s.DeviceID);
    q.addBindValue(s.ThemeName);
    q.addBindValue(s.GroupIDList);
    q.addBindValue(s.ChannelIDList);
    q.addBindValue(s.Type);
    q.addBindValue(s.StartTime);
    q.addBindValue(s.EndTime);
    q.addBindValue(s.IndexTime);
}

// Three statements for one column: the test that it exists, its creation, and the value given to
// existing rows.
struct Column {
    const char *probe;
    const char *add;
    const char *fill;
};
} // namespace

kvAttentdanceSceneTable::kvAttentdanceSceneTable(QObject *parent) : QObject(parent) {}

void kvAttentdanceSceneTable::addAttendanceScene(attendanceScene *scene)
{
    if (!scene)
        return;
    const attendanceScene copy = *scene;
    qint64 id = 0;
    bool stored = false;
    sceneBase()->sendSqlexec([&copy, &id, &stored](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO TAttendanceScene (DeviceID, ThemeName, GroupIDList ,ChannelIDList,Type,"
                                 "StartTime,EndTime,IndexTime) VALUES(:DeviceID,:ThemeName,:GroupIDList,"
                                 ":ChannelIDList,:Type,:StartTime,:EndTime,:IndexTime)"));
        bindScene(q, copy);
        if (!q.exec()) {
            kvLogSqlError(q);
            return;
        }
        // Read from the query that did the insert, within the same job; on failure the caller's ID
        // stays unchanged.
        id = q.lastInsertId().toLongLong();
        stored = true;
    });
    if (stored)
        scene->ID = id;
}

// Overwrites all eight columns of the row with this ID, so the scene must be filled completely. An
// ID that matches no row changes nothing and logs no error.
void kvAttentdanceSceneTable::ModifyAttendanceScene(attendanceScene *scene)
{
    if (!scene)
        return;
    const attendanceScene copy = *scene;
    sceneBase()->sendSqlexec([&copy](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("UPDATE TAttendanceScene SET DeviceID = :DeviceID, ThemeName = :ThemeName, "
                                 "GroupIDList = :GroupIDList, ChannelIDList = :ChannelIDList, Type = :Type,"
                                 "StartTime = :StartTime,EndTime = :EndTime,IndexTime = :IndexTime WHERE ID = :ID "));
        bindScene(q, copy);
        q.addBindValue(copy.ID);
        if (!q.exec())
            kvLogSqlError(q);
    });
}

attendanceScene *kvAttentdanceSceneTable::getAttendanceScene(quint64 deviceId, int kind)
{
    attendanceScene found;
    sceneBase()->sendSqlexec([&found, deviceId, kind](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        // The id is bound, as the signed 64-bit value the device row stores.
        q.prepare(QStringLiteral("SELECT ID, ThemeName, GroupIDList ,ChannelIDList,Type,StartTime,EndTime,IndexTime "
                                 "FROM TAttendanceScene where DeviceID = ?"));
        q.addBindValue(qint64(deviceId));
        if (!q.exec()) {
            kvLogSqlError(q);
            return;
        }
        while (q.next()) {
            // The kind is compared here and not in the SQL; a NULL Type reads as 0 and so matches
            // neither kind 1 nor kind 2.
            if (q.value(4).toInt() != kind)
                continue;
            found.ID = q.value(0).toLongLong();
            found.ThemeName = q.value(1).toString();
            found.GroupIDList = q.value(2).toString();
            found.ChannelIDList = q.value(3).toString();
            found.Type = q.value(4).toInt();
            found.StartTime = q.value(5).toString();
            found.EndTime = q.value(6).toString();
            found.IndexTime = q.value(7).toInt();
        }
    });
    // A record is returned even when the job failed, so callers tell "none" by its content and not
    // by a null pointer.
    return new attendanceScene(found);
}

void kvAttentdanceSceneTable::repairSceneTableTable(QSqlQuery *query)
{
    if (!query)
        return;
    const Column columns[] = {
        {"SELECT Type FROM TAttendanceScene", "ALTER TABLE TAttendanceScene ADD Type INTEGER",
         "UPDATE TAttendanceScene SET Type = 1"},
        {"SELECT StartTime FROM TAttendanceScene", "ALTER TABLE TAttendanceScene ADD StartTime TEXT",
         "UPDATE TAttendanceScene SET StartTime = ''"},
        {"SELECT EndTime FROM TAttendanceScene", "ALTER TABLE TAttendanceScene ADD EndTime TEXT",
         "UPDATE TAttendanceScene SET EndTime = ''"},
        {"SELECT IndexTime FROM TAttendanceScene", "ALTER TABLE TAttendanceScene ADD IndexTime INTEGER",
         "UPDATE TAttendanceScene SET IndexTime = 0"},
    };
    // The statements depend on each other: a column is added only if its test fails, and filled
    // only if it was added. Type is filled with 1, so rows from before that column are found as
    // attendance scenes.
    for (const Column &c : columns)
        if (!query->exec(QLatin1String(c.probe)) && query->exec(QLatin1String(c.add)))
            query->exec(QLatin1String(c.fill));
}
