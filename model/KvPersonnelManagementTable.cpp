#include "KvPersonnelManagementTable.h"

#include "KvPersonnelDb.h"
#include "QDataBaseEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {

const QString kPersonColumns =
    QStringLiteral("ID, FACENAME, GRPID, SEX, AGE, IDCODE, PHONE, FEATURE, FTVERION, DeviceID, FACEID");
const QString kInsertPerson =
    QStringLiteral("INSERT INTO TPersonnelManagement(FACENAME, GRPID, SEX, AGE, IDCODE, PHONE, FEATURE, FTVERION, "
                   "DeviceID, FACEID) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kUpdatePerson =
    QStringLiteral("UPDATE TPersonnelManagement SET FACENAME = ?, GRPID = ?, SEX = ?, AGE = ?, IDCODE = ?, "
                   "PHONE = ?, FEATURE = ?, FTVERION = ?, DeviceID = ?, FACEID = ? WHERE ID = ?");

// The stored columns of one person, copied on the caller's thread.
struct PersonRow {
    int id = 0;
    QString faceName;
    int grpId = 0;
    int sex = 0;
    int age = 0;
    QString idCode;
    QString phone;
    QString feature;
    int ftVersion = 0;
    qint64 deviceId = 0;
    qint64 faceId = 0;
};

PersonRow rowOf(const KvPersonData *p)
{
    return PersonRow{p->id,      p->faceName, p->grpId,     p->sex,      p->age,   p->idCode,
                     p->phone,   p->feature,  p->ftVersion, p->deviceId, p->faceId};
}

QList<PersonRow> rowsOf(const KvPersonList &persons)
{
    QList<PersonRow> rows;
    for (const KvPersonData *p : persons) {
        if (p)
            rows << rowOf(p);
    }
    return rows;
}

// Made on the worker, handed to the receiver's thread, where its model can
// become its parent.
KvPersonData *personFromRow(const QSqlQuery &q, QThread *home)
{
    auto *p = new KvPersonData;
    p->moveToThread(home);
    p->id = q.value(0).toInt();
    p->faceName = q.value(1).toString();
    p->grpId = q.value(2).toInt();
    p->sex = q.value(3).toInt();
    p->age = q.value(4).toInt();
    p->idCode = q.value(5).toString();
    p->phone = q.value(6).toString();
    p->feature = q.value(7).toString();
    p->ftVersion = q.value(8).toInt();
    p->deviceId = q.value(9).toLongLong();
    p->faceId = q.value(10).toLongLong();
    return p;
}

void bindPerson(QSqlQuery &q, const PersonRow &p)
{
    q.addBindValue(p.faceName);
    q.addBindValue(p.grpId);
    q.addBindValue(p.sex);
    q.addBindValue(p.age);
    q.addBindValue(p.idCode);
    q.addBindValue(p.phone);
    q.addBindValue(p.feature);
    q.addBindValue(p.ftVersion);
    q.addBindValue(qlonglong(p.deviceId));
    q.addBindValue(qlonglong(p.faceId));
}

bool runUpdate(QSqlQuery &q, const PersonRow &p)
{
    q.prepare(kUpdatePerson);
    bindPerson(q, p);
    q.addBindValue(p.id);
    return q.exec();
}

// Updates each row; a failed row is logged and the others still written.
void updateRows(kvDataBase *db, const QList<PersonRow> &rows)
{
    if (!kvpersonneldb::isOpen(db))
        return;
    const bool begun = db->beginTransaction();
    QSqlQuery q(*db->getDB());
    for (const PersonRow &p : rows) {
        if (!runUpdate(q, p))
            qDebug() << Q_FUNC_INFO << __LINE__ << "sql errno:" << q.lastError().text();
    }
    if (!db->commitOrUndo(begun))
        qWarning() << "personnel rows not updated:" << rows.size();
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

void KvPersonnelManagementTable::addPersonnels(KvPersonList persons, QObject *receiver)
{
    QList<QPointer<KvPersonData>> targets;
    QList<PersonRow> rows;
    for (KvPersonData *p : persons) {
        if (!p)
            continue;
        targets << p;
        rows << rowOf(p);
    }
    const QString firstDevice = rows.isEmpty() ? QString() : QString::number(rows.first().deviceId);
    QPointer<QObject> to(receiver);
    kvpersonneldb::wrap()->postSqlexec([rows, targets, to, firstDevice](kvDataBase *db) {
        bool ok = true;
        QList<qint64> newIds; // 0 where the insert failed
        if (kvpersonneldb::isOpen(db)) {
            const bool begun = db->beginTransaction();
            QSqlQuery q(*db->getDB());
            for (const PersonRow &p : rows) {
                q.prepare(kInsertPerson);
                bindPerson(q, p);
                if (q.exec()) {
                    newIds << q.lastInsertId().toLongLong();
                } else {
                    qDebug() << Q_FUNC_INFO << __LINE__ << "sql errno:" << q.lastError().text();
                    newIds << 0;
                    ok = false;
                }
            }
            if (!db->commitOrUndo(begun)) {
                ok = false;
                newIds = QList<qint64>();
            }
        }
        QObject *app = QCoreApplication::instance();
        if (!app)
            return;
        // The records belong to the application's thread: their ids are
        // written there, before the answer is posted behind them.
        QMetaObject::invokeMethod(
            app,
            [targets, newIds, to, ok, firstDevice]() {
                for (int i = 0; i < newIds.size() && i < targets.size(); ++i) {
                    if (newIds.at(i) != 0 && targets.at(i))
                        targets.at(i)->id = int(newIds.at(i));
                }
                if (to)
                    QCoreApplication::postEvent(to, new QDataBaseEvent(kPersonnelLoadedEvent,
                                                                       DBOperationCode::AddSeveral, ok, firstDevice,
                                                                       to.data()));
            },
            Qt::QueuedConnection);
    });
}

void KvPersonnelManagementTable::modifyPersonnel(KvPersonData *person)
{
    if (!person)
        return;
    const QList<PersonRow> rows{rowOf(person)};
    kvpersonneldb::wrap()->sendSqlexec([&rows](kvDataBase *db) { updateRows(db, rows); });
}

void KvPersonnelManagementTable::modifyPersonnels(KvPersonList persons)
{
    const QList<PersonRow> rows = rowsOf(persons);
    kvpersonneldb::wrap()->postSqlexec([rows](kvDataBase *db) { updateRows(db, rows); });
}

bool KvPersonnelManagementTable::delAllPerSonnels()
{
    bool ok = false;
    kvpersonneldb::wrap()->sendSqlexec([&ok](kvDataBase *db) {
        if (kvpersonneldb::isOpen(db))
            ok = db->execSql(QStringLiteral("DELETE FROM TPersonnelManagement;"));
    });
    return ok;
}

void KvPersonnelManagementTable::getAllPerSonnels(const std::shared_ptr<KvPersonList> &list, QObject *receiver,
                                                  void *user)
{
    QPointer<QObject> to(receiver);
    QThread *home = receiverThread(receiver);
    kvpersonneldb::wrap()->postSqlexec([list, to, home, user](kvDataBase *db) {
        bool ok = false;
        if (kvpersonneldb::isOpen(db)) {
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
    kvpersonneldb::wrap()->postSqlexec([map, to, home, deviceId, user](kvDataBase *db) {
        bool ok = false;
        if (kvpersonneldb::isOpen(db)) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("SELECT %1 FROM TPersonnelManagement WHERE DeviceID = ?").arg(kPersonColumns));
            q.addBindValue(qlonglong(deviceId));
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
    if (inserts.isEmpty() && updates.isEmpty() && deletes.isEmpty())
        return true;
    const QList<PersonRow> insertRows = rowsOf(inserts);
    const QList<PersonRow> updateRows = rowsOf(updates);
    const QList<PersonRow> deleteRows = rowsOf(deletes);
    bool ok = false;
    QList<qint64> newIds;
    kvpersonneldb::wrap()->sendSqlexec([&](kvDataBase *db) {
        if (!kvpersonneldb::isOpen(db) || !db->beginTransaction())
            return;
        QSqlQuery q(*db->getDB());
        bool good = true;
        for (int i = 0; good && i < deleteRows.size(); ++i) {
            q.prepare(QStringLiteral("DELETE FROM TPersonnelManagement WHERE ID = ?"));
            q.addBindValue(deleteRows.at(i).id);
            good = q.exec();
        }
        for (int i = 0; good && i < updateRows.size(); ++i)
            good = runUpdate(q, updateRows.at(i));
        for (int i = 0; good && i < insertRows.size(); ++i) {
            q.prepare(kInsertPerson);
            bindPerson(q, insertRows.at(i));
            good = q.exec();
            if (good) {
                newIds << q.lastInsertId().toLongLong();
                qDebug() << "#$%^:" << newIds.last() << insertRows.at(i).faceId;
            }
        }
        if (!good)
            qDebug() << "sql errno:" << q.lastError().text();
        // A half-written device would be taken for the whole one at the next
        // start: what ran before a failure goes back with it.
        if (good && db->commitTransaction())
            ok = true;
        else
            db->rollbackTransaction();
    });
    // New ids only once the rows are really there.
    if (ok) {
        int i = 0;
        for (KvPersonData *p : inserts) {
            if (p)
                p->id = int(newIds.at(i++));
        }
    }
    return ok;
}
