#include "kvPersonelFillCheckTable.h"

#include "KvPersonnelDb.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

void bindValues(QSqlQuery &q, const FillCheckInfo &f)
{
    q.addBindValue(f.personId);
    q.addBindValue(f.startTime);
    q.addBindValue(f.endTime);
    q.addBindValue(f.mainType);
    q.addBindValue(f.subType);
    q.addBindValue(f.remark);
}

} // namespace

void kvPersonelFillCheckTable::addFillCheckInfos(FillCheckInfo *info)
{
    if (!info)
        return;
    kvpersonneldb::wrap()->sendSqlexec([info](kvDataBase *db) {
        if (!kvpersonneldb::isOpen(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("INSERT INTO TAttendanceFillCheck(personID,StartTime,EndTime,MainType,SubType,Remark) "
                                 "VALUES(?,?,?,?,?,?)"));
        bindValues(q, *info);
        qDebug() << Q_FUNC_INFO << __LINE__ << "@@@###!!:" << info->personId;
        if (q.exec())
            info->id = q.lastInsertId().toInt();
        else
            qDebug() << Q_FUNC_INFO << __LINE__ << "sql errno:" << q.lastError().text();
    });
}

void kvPersonelFillCheckTable::modifyFillCheckInfo(QList<FillCheckInfo *> infos)
{
    QList<FillCheckInfo> copies;
    for (const FillCheckInfo *f : infos) {
        if (f)
            copies << *f;
    }
    kvpersonneldb::wrap()->postSqlexec([copies](kvDataBase *db) {
        if (!kvpersonneldb::isOpen(db))
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery q(*db->getDB());
        for (const FillCheckInfo &f : copies) {
            q.prepare(QStringLiteral("UPDATE TAttendanceFillCheck set personID = ?,StartTime = ?,EndTime = ?,"
                                     "MainType = ?,SubType = ?,Remark = ? WHERE ID = ?"));
            bindValues(q, f);
            q.addBindValue(f.id);
            if (!q.exec())
                qDebug() << Q_FUNC_INFO << __LINE__ << "sql errno:" << q.lastError().text();
        }
        if (!db->commitOrUndo(begun))
            qWarning() << "fill-check rows not updated:" << copies.size();
    });
}

void kvPersonelFillCheckTable::getFillCheckInfos(QList<FillCheckInfo *> &list, int personId)
{
    // The worker fills its own list; the caller's is extended here, on the
    // caller's thread, once the job has run.
    QList<FillCheckInfo> read;
    kvpersonneldb::wrap()->sendSqlexec([&read, personId](kvDataBase *db) {
        if (!kvpersonneldb::isOpen(db))
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT ID, personID, StartTime, EndTime, MainType, SubType, Remark "
                                 "FROM TAttendanceFillCheck WHERE personID = ?"));
        q.addBindValue(personId);
        if (!q.exec()) {
            qDebug() << "sql errno:" << q.lastError().text();
            return;
        }
        while (q.next()) {
            FillCheckInfo f;
            f.id = q.value(0).toInt();
            f.personId = q.value(1).toInt();
            f.startTime = q.value(2).toString();
            f.endTime = q.value(3).toString();
            f.mainType = q.value(4).toString();
            f.subType = q.value(5).toString();
            f.remark = q.value(6).toString();
            read << f;
        }
    });
    for (const FillCheckInfo &f : read)
        list.append(new FillCheckInfo(f));
}

void kvPersonelFillCheckTable::deleteFillCheckInfo(QList<FillCheckInfo *> infos)
{
    QList<int> ids;
    for (const FillCheckInfo *f : infos) {
        if (f)
            ids << f->id;
    }
    kvpersonneldb::wrap()->sendSqlexec([ids](kvDataBase *db) {
        if (!kvpersonneldb::isOpen(db))
            return;
        QSqlQuery q(*db->getDB());
        for (int id : ids) {
            q.prepare(QStringLiteral("DELETE FROM TAttendanceFillCheck WHERE ID = ?"));
            q.addBindValue(id);
            if (!q.exec())
                qDebug() << "sql errno:" << q.lastError().text();
        }
    });
}
