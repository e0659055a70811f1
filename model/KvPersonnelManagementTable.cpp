#include "KvPersonnelManagementTable.h"

#include "DataBaseWrap.h"
#include "QDataBaseEvent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

DataBaseWrap *personnelDb()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

const QString kPersonColumns =
    QStringLiteral("ID, FACENAME, GRPID, SEX, AGE, IDCODE, PHONE, FEATURE, FTVERION, DeviceID, FACEID");

// Made on the worker, handed to the receiver's thread, where its model can
// become its parent.
KvPersonData *personFromRow(const QSqlQuery &q, QThread *home)
{
    auto *p = new KvPersonData;
    p->moveToThread(home);
    p->databaseId = q.value(0).toInt();
    p->name = q.value(1).toString();
    p->groupId = q.value(2).toInt();
    p->sex = q.value(3).toInt();
    p->age = q.value(4).toInt();
    p->idCode = q.value(5).toString();
    p->phone = q.value(6).toString();
    p->feature = q.value(7).toString();
    p->featureVersion = q.value(8).toInt();
    p->deviceId = q.value(9).toInt();
    p->faceId = q.value(10).toInt();
    return p;
}

void bindPerson(QSqlQuery &q, const KvPersonData *p)
{
    q.addBindValue(p->name);
    q.addBindValue(p->groupId);
    q.addBindValue(p->sex);
    q.addBindValue(p->age);
    q.addBindValue(p->idCode);
    q.addBindValue(p->phone);
    q.addBindValue(p->feature);
    q.addBindValue(p->featureVersion);
    q.addBindValue(p->deviceId);
    q.addBindValue(p->faceId);
}

QThread *receiverThread(const QObject *receiver)
{
    return receiver ? receiver->thread() : QCoreApplication::instance()->thread();
}

void answer(const QPointer<QObject> &receiver, bool ok, void *user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDataBaseEvent(kPersonnelLoadedEvent, DBOperationCode::Load, ok, user));
}

} // namespace

void KvPersonnelManagementTable::getAllPerSonnels(const std::shared_ptr<KvPersonList> &list, QObject *receiver,
                                                  void *user)
{
    QPointer<QObject> to(receiver);
    QThread *home = receiverThread(receiver);
    personnelDb()->postSqlexec([list, to, home, user](kvDataBase *db) {
        bool ok = false;
        if (db && db->getQuery()) {
            QSqlQuery q(*db->getDB());
            ok = q.exec(QStringLiteral("SELECT %1 FROM TPersonnelManagement").arg(kPersonColumns));
            while (ok && q.next())
                list->append(personFromRow(q, home));
        }
        answer(to, ok, user);
    });
}

void KvPersonnelManagementTable::getAllPerSonnelsByDevID(const std::shared_ptr<KvPersonMap> &map,
                                                         QObject *receiver, quint64 deviceId, void *user)
{
    QPointer<QObject> to(receiver);
    QThread *home = receiverThread(receiver);
    personnelDb()->postSqlexec([map, to, home, deviceId, user](kvDataBase *db) {
        bool ok = false;
        if (db && db->getQuery()) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("SELECT %1 FROM TPersonnelManagement WHERE DeviceID = ?").arg(kPersonColumns));
            // The column holds the low 32 bits, as the persons carry them.
            q.addBindValue(int(deviceId));
            ok = q.exec();
            while (ok && q.next()) {
                KvPersonData *p = personFromRow(q, home);
                delete map->value(p->faceId);
                map->insert(p->faceId, p);
            }
        }
        answer(to, ok, user);
    });
}

bool KvPersonnelManagementTable::updataPerSonnelInfo(const KvPersonList &inserts, const KvPersonList &updates,
                                                     const KvPersonList &deletes)
{
    bool ok = false;
    QList<qlonglong> newIds;
    personnelDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery() || !db->beginTransaction())
            return;
        QSqlQuery q(*db->getDB());
        bool good = true;
        for (const KvPersonData *p : deletes) {
            q.prepare(QStringLiteral("DELETE FROM TPersonnelManagement WHERE ID = ?"));
            q.addBindValue(p->databaseId);
            if (!(good = q.exec()))
                break;
        }
        for (int i = 0; good && i < updates.size(); ++i) {
            q.prepare(QStringLiteral("UPDATE TPersonnelManagement SET FACENAME = ?, GRPID = ?, SEX = ?, AGE = ?, "
                                     "IDCODE = ?, PHONE = ?, FEATURE = ?, FTVERION = ?, DeviceID = ?, FACEID = ? "
                                     "WHERE ID = ?"));
            bindPerson(q, updates.at(i));
            q.addBindValue(updates.at(i)->databaseId);
            good = q.exec();
        }
        for (int i = 0; good && i < inserts.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO TPersonnelManagement (FACENAME, GRPID, SEX, AGE, IDCODE, PHONE, "
                                     "FEATURE, FTVERION, DeviceID, FACEID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            bindPerson(q, inserts.at(i));
            good = q.exec();
            if (good)
                newIds << q.lastInsertId().toLongLong();
        }
        if (good && db->commitTransaction()) {
            ok = true;
        } else {
            db->getDB()->rollback();
        }
    });
    // New ids only once the rows are really there.
    if (ok) {
        for (int i = 0; i < inserts.size(); ++i)
            inserts.at(i)->databaseId = int(newIds.at(i));
    }
    return ok;
}

void kvPersonelFillCheckTable::getFillCheckInfos(QList<FillCheckInfo *> &list, int personId)
{
    personnelDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT ID, personID, StartTime, EndTime, MainType, SubType, Remark "
                                 "FROM TAttendanceFillCheck WHERE personID = ?"));
        q.addBindValue(personId);
        if (!q.exec())
            return;
        while (q.next()) {
            auto *f = new FillCheckInfo;
            f->id = q.value(0).toInt();
            f->personId = q.value(1).toInt();
            f->startTime = q.value(2).toString();
            f->endTime = q.value(3).toString();
            f->mainType = q.value(4).toInt();
            f->subType = q.value(5).toInt();
            f->remark = q.value(6).toString();
            list.append(f);
        }
    });
}
