/*
 * Keeps named weekly alarm schedules in an SQLite table and answers whether a schedule is armed at
 * a given moment. The public read and write calls hand a lambda to the "Alarm" database's
 * sendSqlexec, and the static functions taking a kvDataBase do the SQL inside it. On the way in,
 * quin8ToInt64 packs a weekday's 48 bytes into one integer; on the way out, int64Toquin8 unpacks
 * the seven day columns. isArmed touches no database and works on the list its caller passes.
 */
#include "KvAlarmScheduleTable.h"

#include "DataBaseWrap.h"

#include <QDebug>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char kConnection[] = "Alarm";
const int kDays = ScheduleInfo::kDays;
const int kSlots = ScheduleInfo::kSlotsPerDay;

DataBaseWrap *alarmDb()
{
    return DataBaseWrap::getSqlDB(QLatin1String(kConnection));
}

// Binds the seven day values to consecutive positions, Sunday first, so the statement must name
// its day columns in that order. With firstPosition 1 they take positions 1 to 7.
void bindDays(QSqlQuery &q, const ScheduleInfo *info, int firstPosition)
{
    for (int d = 0; d < kDays; ++d)
        q.bindValue(firstPosition + d, QVariant::fromValue<qulonglong>(
                                           KvAlarmScheduleTable::quin8ToInt64(info->plan.data(), d)));
}

// Prepares sql on the alarm database's worker, binds and runs it; waits for the result.
bool runStatement(const QString &sql, const std::function<void(QSqlQuery &)> &bind)
{
    // Stays false when the job gets a null database, so callers see a failed statement. The lambda
    // writes through references to this stack frame, which is valid only because the call waits.
    bool ok = false;
    alarmDb()->sendSqlexec([&](kvDataBase *db) {
        if (!db)
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(sql);
        bind(q);
        ok = q.exec();
        if (!ok)
            qDebug() << "sql errno:" << q.lastError().text();
    });
    return ok;
}

} // namespace

KvAlarmScheduleTable::KvAlarmScheduleTable(QObject *parent)
    : QObject(parent)
{
}

// The entries are allocated anew on each call and the list does not delete them, so their release
// falls to the caller. An empty list can mean a null database, a failed query or an empty table.
QList<ScheduleInfo *> KvAlarmScheduleTable::getAllSchedule()
{
    QList<ScheduleInfo *> list;
    alarmDb()->sendSqlexec([&list](kvDataBase *db) {
        if (db)
            list = loadAll(db);
    });
    return list;
}

QList<ScheduleInfo *> KvAlarmScheduleTable::loadAll(kvDataBase *db)
{
    QList<ScheduleInfo *> list;
    if (db->execSql(QStringLiteral(
            "SELECT count(*) from sqlite_master where type='table' and name='TAlarmSchedule'"))) {
        QSqlQuery *q = db->getQuery();
        if (q->next()) {
            const int count = q->value(0).toInt();
            qDebug() << "TAlarmSchedule exist:" << count;
            // Creating the table before the SELECT below lets a first start return the built-in
            // rows at once.
            if (count == 0)
                CreateTable(db);
        }
    }
    if (!db->execSql(QStringLiteral("SELECT ID, Name, SundayPlan, MondayPlan, TuesdayPlan, WednesdayPlan, "
                                    "ThursdayPlan, FridayPlan, SaturdayPlan FROM TAlarmSchedule")))
        return list;
    QSqlQuery *q = db->getQuery();
    while (q->next()) {
        auto *info = new ScheduleInfo;
        info->id = q->value(0).toULongLong();
        info->name = q->value(1).toString();
        QList<qulonglong> days;
        for (int d = 0; d < kDays; ++d)
            days << q->value(2 + d).toULongLong();
        info->plan = int64Toquin8(days);
        list.append(info);
    }
    return list;
}

void KvAlarmScheduleTable::CreateTable(kvDataBase *db)
{
    if (db->execSql(QStringLiteral(
            "CREATE TABLE TAlarmSchedule(ID             INTEGER  PRIMARY KEY   AUTOINCREMENT,Name           TEXT, "
            "SundayPlan     BIGINT, MondayPlan     BIGINT, TuesdayPlan    BIGINT, WednesdayPlan  BIGINT, "
            "ThursdayPlan   BIGINT, FridayPlan     BIGINT, SaturdayPlan   BIGINT);"))) {
        qDebug() << " Create Table Success";
        SetupModelData(db);
    } else {
        qDebug() << " Create Table Fail";
    }
}

void KvAlarmScheduleTable::SetupModelData(kvDataBase *db)
{
    // The order of the inserts matters: in the fresh AUTOINCREMENT table the rows get IDs 1, 2 and
    // 3, and isArmed relies on OFF being 1 and ON being 2.
    ScheduleInfo off;
    off.name = QStringLiteral("OFF");
    InitAlarmSchedule(db, &off);
    ScheduleInfo on;
    on.name = QStringLiteral("ON");
    on.plan.fill(1);
    InitAlarmSchedule(db, &on);
    ScheduleInfo workdays;
    workdays.name = QStringLiteral("5*24");
    // Sunday is day 0, so days 1 to 5 are Monday to Friday. This sets indices 48 to 287 of the
    // 336.
    for (int d = 1; d <= 5; ++d)
        std::fill_n(workdays.plan.begin() + d * kSlots, kSlots, quint8(1));
    InitAlarmSchedule(db, &workdays);
}

bool KvAlarmScheduleTable::InitAlarmSchedule(kvDataBase *db, ScheduleInfo *info)
{
    QSqlQuery q(*db->getDB());
    q.prepare(QStringLiteral("INSERT INTO TAlarmSchedule(Name, SundayPlan, MondayPlan, TuesdayPlan, WednesdayPlan, "
                             "ThursdayPlan, FridayPlan, SaturdayPlan) VALUES(:Name, :SundayPlan, :MondayPlan, "
                             ":TuesdayPlan, :WednesdayPlan, :ThursdayPlan, :FridayPlan, :SaturdayPlan)"));
    // Values are bound by position, in the order in which the placeholders stand in the statement;
    // moving a column means moving its value too.
    q.bindValue(0, info->name);
    bindDays(q, info, 1);
    if (!q.exec()) {
        qDebug() << "sql errno:" << q.lastError().text();
        return false;
    }
    // The generated key goes back into the caller's object, which can then be passed to
    // modifyAlarmSchedule or delAlarmSchedule. On failure id keeps its old value.
    info->id = q.lastInsertId().toULongLong();
    return true;
}

bool KvAlarmScheduleTable::addAlarmSchedule(ScheduleInfo *info)
{
    bool ok = false;
    alarmDb()->sendSqlexec([&ok, info](kvDataBase *db) {
        if (db)
            ok = InitAlarmSchedule(db, info);
    });
    return ok;
}

bool KvAlarmScheduleTable::delAlarmSchedule(ScheduleInfo *info)
{
    // An ID that matches no row still gives true, because the statement itself succeeds.
    return runStatement(QStringLiteral("DELETE FROM TAlarmSchedule WHERE ID = :ID"), [info](QSqlQuery &q) {
        q.bindValue(0, QVariant::fromValue<qulonglong>(info->id));
    });
}

bool KvAlarmScheduleTable::modifyAlarmSchedule(ScheduleInfo *info)
{
    return runStatement(QStringLiteral("UPDATE TAlarmSchedule SET Name = :Name, SundayPlan = :SundayPlan, MondayPlan = "
                                       ":MondayPlan, TuesdayPlan = :TuesdayPlan, WednesdayPlan = :WednesdayPlan, "
                                       "ThursdayPlan = :ThursdayPlan, FridayPlan = :FridayPlan, SaturdayPlan = "
                                       ":SaturdayPlan  WHERE ID = :ID"),
                        [info](QSqlQuery &q) {
                            q.bindValue(0, info->name);
                            bindDays(q, info, 1);
                            // The name is at 0 and the days are at 1 to 7, so the ID of the WHERE
                            // clause comes at 8.
                            q.bindValue(8, QVariant::fromValue<qulonglong>(info->id));
                        });
}

quint64 KvAlarmScheduleTable::quin8ToInt64(const quint8 *plan, int day)
{
    quint64 bits = 0;
    for (int i = 0; i < kSlots; ++i) {
        // Only the lowest bit of a byte counts: 3 is stored as armed, 2 as not armed. With 48
        // slots the result stays below 2^48 and so fits a signed BIGINT.
        if (plan[day * kSlots + i] & 1u)
            bits |= quint64(1) << i;
    }
    return bits;
}

KvAlarmScheduleTable::Plan KvAlarmScheduleTable::int64Toquin8(const QList<qulonglong> &days)
{
    Plan plan{};
    // A list shorter than seven days leaves the rest at 0, and extra entries are ignored. A day
    // value of 5 has bits 0 and 2 set, so it arms 00:00-00:30 and 01:00-01:30.
    for (int d = 0; d < kDays && d < days.size(); ++d) {
        for (int i = 0; i < kSlots; ++i)
            plan[d * kSlots + i] = quint8((days.at(d) >> i) & 1u);
    }
    return plan;
}

QString KvAlarmScheduleTable::quin8ToQString(const quint8 *plan, int day)
{
    QString text;
    for (int i = 0; i < kSlots; ++i)
        text += QString::number(plan[day * kSlots + i]) + QLatin1Char(',');
    return text;
}

KvAlarmScheduleTable::Plan KvAlarmScheduleTable::QStringToquint8(const QList<QString> &days)
{
    Plan plan{};
    for (int d = 0; d < kDays && d < days.size(); ++d) {
        // Empty parts are kept so that later values hold their slot: "1,,1" gives 1, 0, 1. The
        // trailing comma written by quin8ToQString yields a 49th part, which the slot limit below
        // skips.
        const QStringList parts = days.at(d).split(QLatin1Char(','), Qt::KeepEmptyParts);
        for (int j = 0; j < kSlots && j < parts.size(); ++j)
            plan[d * kSlots + j] = quint8(parts.at(j).toULongLong() & 0xFF);
    }
    return plan;
}

int KvAlarmScheduleTable::armedIndex(const QDateTime &time)
{
    // Qt counts Monday as 1 and Sunday as 7, so the modulo turns Sunday into 0 and leaves the
    // other days alone. Wednesday 13:45 is day 3, half hour 27, index 3 * 48 + 27 = 171.
    const int day = time.date().dayOfWeek() % 7;
    return ScheduleInfo::slotOf(day, time.time().hour(), time.time().minute());
}

bool KvAlarmScheduleTable::isArmed(const QList<ScheduleInfo *> &schedules, quint64 id, const QDateTime &time)
{
    // The two fixed ids are decided before the time and the list are looked at, so they hold even
    // for an invalid time or an empty list.
    if (id == kScheduleOn)
        return true;
    if (id == kScheduleOff)
        return false;
    // No moment, no half hour of the week: not armed.
    if (!time.isValid())
        return false;
    for (const ScheduleInfo *info : schedules) {
        if (info && info->id == id)
            return info->plan[armedIndex(time)] & 1u;
    }
    return false;
}
