#include "KvQIVAlarmTable.h"

#include "DataBaseWrap.h"
#include "kvgroupTable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {
const char kRelayConnection[] = "base";
constexpr int kRelayListType = 3;
constexpr int kVoiceRows = 5;
constexpr int kUserCommands = 8;
constexpr int kAlarmOutputs = 4;

DataBaseWrap *relayBase() { return DataBaseWrap::getSqlDB(QLatin1String(kRelayConnection)); }

struct AlarmValues {
    qint64 id;
    QString detail;
    QString command;
    int num;
    int type;
};

QList<AlarmValues> valuesOf(const QList<KvQIVAlarm *> &list)
{
    QList<AlarmValues> out;
    for (const KvQIVAlarm *a : list)
        if (a)
            out << AlarmValues{a->id, a->detail, a->command, a->num, a->type};
    return out;
}

// Runs the statements of one write in a transaction, committed when it
// began; false when the connection is closed or the commit failed (nothing
// of the write is then stored).
template <class Job>
bool inTransaction(kvDataBase *db, Job job)
{
    if (!db || !db->getQuery())
        return false;
    const bool begun = db->beginTransaction();
    job(*db->getDB());
    if (db->commitOrUndo(begun))
        return true;
    qWarning() << "relay alarm rows not stored";
    return false;
}

// Hands the records to the receiver's list on its thread, just before it
// sees the event; a receiver that is gone gets nothing and the records go.
void deliver(KvQIVRecordsEvent *ev, const QPointer<QObject> &receiver)
{
    QObject *app = QCoreApplication::instance();
    if (!app) {
        delete ev;
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [ev, receiver] {
            if (!receiver) {
                delete ev;
                return;
            }
            if (receiver->thread() == QThread::currentThread()) {
                if (ev->target) {
                    *ev->target += ev->records;
                    ev->records.clear();
                }
                QCoreApplication::sendEvent(receiver, ev);
                delete ev;
            } else {
                // A receiver on another thread takes ev->records itself.
                QCoreApplication::postEvent(receiver, ev);
            }
        },
        Qt::QueuedConnection);
}

// One read: the rows become records of an event posted to the receiver
// (queued), or go straight into the list when there is none (blocking).
void readRecords(int eventType, int value, const QString &sql, QList<KvQIVAlarm *> &list, QObject *receiver,
                 KvQIVAlarm *(*fromRow)(QSqlQuery &))
{
    const QPointer<QObject> guard(receiver);
    QList<KvQIVAlarm *> *target = &list;
    auto job = [=, hasReceiver = receiver != nullptr](kvDataBase *db) {
        auto *ev = new KvQIVRecordsEvent(eventType, value, false, guard.data());
        ev->target = target;
        if (db && db->execSql(sql)) {
            while (db->getQuery()->next())
                ev->records << fromRow(*db->getQuery());
            ev->setResult(true);
        }
        if (!hasReceiver) {
            *target += ev->records;
            ev->records.clear();
            delete ev;
            return;
        }
        deliver(ev, guard);
    };
    if (receiver)
        relayBase()->postSqlexec(job);
    else
        relayBase()->sendSqlexec(job);
}
} // namespace

KvQIVRecordsEvent::KvQIVRecordsEvent(int type, int value, bool result, QObject *receiver)
    : QDataBaseEvent(type, DBOperationCode::Load, quint64(value), receiver)
{
    setResult(result);
}

KvQIVRecordsEvent::~KvQIVRecordsEvent() { qDeleteAll(records); }

void KvQIVAlarmTable::get_alarmTable(QList<KvQIVAlarm *> &list, QObject *receiver, int type)
{
    const QString sql = QStringLiteral("SELECT id, detail, command, num, type FROM TQIValarm WHERE type = %1 ORDER BY %2 ASC")
                            .arg(type)
                            .arg(type == kRelayListType ? QStringLiteral("num") : QStringLiteral("id"));
    readRecords(CustomEventType::RelayAlarmsLoaded, type, sql, list, receiver, [](QSqlQuery &q) {
        auto *a = new KvQIVAlarm;
        a->id = q.value(0).toLongLong();
        a->detail = q.value(1).toString();
        a->command = q.value(2).toString();
        a->num = q.value(3).toInt();
        a->type = q.value(4).toInt();
        return a;
    });
}

QString KvQIVAlarmTable::get_alarmDefByID(qint64 id)
{
    QString detail;
    relayBase()->sendSqlexec([&detail, id](kvDataBase *db) {
        if (!db || !db->execSql(QStringLiteral("SELECT detail FROM TQIValarm WHERE id = %1").arg(id)))
            return;
        while (db->getQuery()->next())
            detail = db->getQuery()->value(0).toString();
    });
    return detail;
}

void KvQIVAlarmTable::get_kommandTable(QList<KvQIVAlarm *> &list, QObject *receiver, qint64 alarmId)
{
    const QString sql =
        QStringLiteral("SELECT ID, command, autoDescribe, qivalarmid FROM TQIVkommand WHERE qivalarmid = %1 ORDER BY ID ASC")
            .arg(alarmId);
    qDebug() << "operator()" << "insert kommand str" << sql;
    readRecords(CustomEventType::RelayCommandsLoaded, kRelayListType, sql, list, receiver, [](QSqlQuery &q) {
        auto *k = new KvQIVAlarm;
        k->id = q.value(0).toLongLong();
        k->command = q.value(1).toString();
        k->autoDescribe = q.value(2).toInt() != 0;
        k->qivalarmid = q.value(3).toLongLong();
        return k;
    });
}

bool KvQIVAlarmTable::add_alarmTable(QList<KvQIVAlarm *> &list, int &count)
{
    count = 0;
    bool ok = true;
    relayBase()->sendSqlexec([&list, &count, &ok](kvDataBase *db) {
        const bool stored = inTransaction(db, [&](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (KvQIVAlarm *a : list) {
                if (!a)
                    continue;
                q.prepare(QStringLiteral("INSERT INTO TQIValarm(detail, command, num, type) VALUES(?, ?, ?, ?)"));
                q.addBindValue(a->detail);
                q.addBindValue(a->command);
                q.addBindValue(a->num);
                q.addBindValue(a->type);
                if (!q.exec()) {
                    kvLogSqlError(q);
                    ok = false;
                    continue;
                }
                a->id = q.lastInsertId().toLongLong();
                ++count;
            }
        });
        // A failed commit (or a closed file) stores none of them, and none
        // keeps its id.
        if (!stored) {
            ok = false;
            count = 0;
            for (KvQIVAlarm *a : list)
                if (a)
                    a->id = 0;
        }
    });
    return ok;
}

void KvQIVAlarmTable::add_commdTable(QList<KvQIVAlarm *> &list, int &count)
{
    count = 0;
    if (list.isEmpty())
        return;
    struct Command {
        QString command;
        bool autoDescribe;
        qint64 alarm;
    };
    QList<Command> commands;
    for (const KvQIVAlarm *k : list)
        if (k)
            commands << Command{k->command, k->autoDescribe, k->qivalarmid};
    relayBase()->sendSqlexec([this, &commands, &count](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery q(*db->getDB());
        for (const Command &c : commands) {
            q.prepare(QStringLiteral("INSERT INTO TQIVkommand(command, autoDescribe, qivalarmid) VALUES(?, ?, ?)"));
            q.addBindValue(c.command);
            q.addBindValue(c.autoDescribe);
            q.addBindValue(c.alarm);
            if (q.exec())
                ++count;
        }
        emit del_alarmList();
        if (!db->commitOrUndo(begun))
            count = 0;
    });
}

void KvQIVAlarmTable::set_alarmTable(QList<KvQIVAlarm *> &list, int &count)
{
    count = 0;
    const QList<AlarmValues> values = valuesOf(list);
    relayBase()->postSqlexec([values](kvDataBase *db) {
        inTransaction(db, [&values](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (const AlarmValues &v : values) {
                q.prepare(QStringLiteral("UPDATE TQIValarm SET detail = ?, command = ?, num = ?, type = ? WHERE id = ?"));
                q.addBindValue(v.detail);
                q.addBindValue(v.command);
                q.addBindValue(v.num);
                q.addBindValue(v.type);
                q.addBindValue(v.id);
                if (!q.exec())
                    kvLogSqlError(q);
            }
        });
    });
}

bool KvQIVAlarmTable::del_alarmTable(QList<KvQIVAlarm *> &list, int &count)
{
    count = 0;
    const QList<AlarmValues> values = valuesOf(list);
    relayBase()->postSqlexec([values](kvDataBase *db) {
        // An alarm's commands go with it, in the same transaction: left behind
        // in a database that hands out a deleted id again (one imported from
        // elsewhere, without AUTOINCREMENT), they would become the next
        // alarm's commands and go out on its serial port.
        inTransaction(db, [&values](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (const AlarmValues &v : values) {
                q.prepare(QStringLiteral("DELETE FROM TQIVkommand WHERE qivalarmid = ?"));
                q.addBindValue(v.id);
                if (!q.exec())
                    kvLogSqlError(q);
                q.prepare(QStringLiteral("DELETE FROM TQIValarm WHERE id = ?"));
                q.addBindValue(v.id);
                if (!q.exec())
                    kvLogSqlError(q);
            }
        });
    });
    return true;
}

bool KvQIVAlarmTable::del_kommandTable(QList<KvQIVAlarm *> &list, int &count)
{
    count = 0;
    bool ok = true;
    QList<qint64> alarms;
    for (const KvQIVAlarm *k : list)
        if (k)
            alarms << k->qivalarmid;
    relayBase()->sendSqlexec([&alarms, &count, &ok](kvDataBase *db) {
        const bool stored = inTransaction(db, [&](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (qint64 alarm : alarms) {
                q.prepare(QStringLiteral("DELETE FROM TQIVkommand WHERE qivalarmid = ?"));
                q.addBindValue(alarm);
                ++count;
                if (!q.exec()) {
                    kvLogSqlError(q);
                    ok = false;
                }
            }
        });
        if (!stored) {
            ok = false;
            count = 0;
        }
    });
    return ok;
}

QStringList KvQIVAlarmTable::templateStatements()
{
    QStringList s{
        // AUTOINCREMENT: an id is never handed out twice, so a deleted
        // alarm's id cannot name a later alarm's commands.
        QStringLiteral("CREATE TABLE IF NOT EXISTS TQIValarm(id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT, "
                       "command TEXT, num INTEGER, type INTEGER)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS TQIVkommand(ID INTEGER PRIMARY KEY AUTOINCREMENT, command TEXT, "
                       "autoDescribe INTEGER, qivalarmid INTEGER)"),
    };
    // The rows the page fills: five voice rows, eight user commands, four outputs.
    for (int i = 1; i <= kVoiceRows; ++i)
        s << QStringLiteral("INSERT INTO TQIValarm(detail, command, num, type) VALUES('Voice %1', 'sqplay01f%2', 1, 0)")
                 .arg(i)
                 .arg(i, 4, 10, QLatin1Char('0'));
    for (int i = 1; i <= kUserCommands; ++i)
        s << QStringLiteral("INSERT INTO TQIValarm(detail, command, num, type) VALUES('Command %1', '', %1, 1)").arg(i);
    for (int i = 1; i <= kAlarmOutputs; ++i)
        s << QStringLiteral("INSERT INTO TQIValarm(detail, command, num, type) VALUES('Output %1', '', %1, 2)").arg(i);
    return s;
}

void KvQIVAlarmTable::repairQIVTables(QSqlQuery *query)
{
    if (!query)
        return;
    // A database of an earlier version without the tables gets them with
    // the template's rows; one that has them is left alone.
    if (query->exec(QStringLiteral("SELECT id FROM TQIValarm LIMIT 1")))
        return;
    for (const QString &sql : templateStatements())
        if (!query->exec(sql))
            kvLogSqlError(*query);
}
