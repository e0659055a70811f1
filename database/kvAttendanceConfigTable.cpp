/*
 * Loads the attendance settings of the "base" connection into memory, writes them back, and
 * weights overtime hours from the cached copies without touching the database. Blocking jobs fill
 * the caller's locals by reference, while posted jobs carry copies of their data. Reads go through
 * selectRows(); the saving methods, apart from replaceLeaveTypeData(), go through rewrite().
 * getTodaytype() combines all three caches, so its answer changes as soon as one of the insert
 * methods has replaced a cache.
 */
#include "kvAttendanceConfigTable.h"

#include "DataBaseWrap.h"
#include "KvDate.h"
#include "kvgroupTable.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace {
const char kBaseConnection[] = "base";
const char kTimePattern[] = "hh:mm";
const char kDefaultRestTime[] = "08:00-08:30 12:00-13:00 17:00-18:00";
constexpr int kDaysPerWeek = 7;

DataBaseWrap *base() { return DataBaseWrap::getSqlDB(QLatin1String(kBaseConnection)); }

QString timeText(const QTime &t) { return t.isValid() ? KvTime::toString(t, QLatin1String(kTimePattern)) : QString(); }

QTime readTime(const QString &text) { return QTime::fromString(text, QLatin1String(kTimePattern)); }

// Two unset times give "-", which readWindow() splits into two empty parts and so reads back as
// two unset times.
QString windowText(const QTime (&w)[2]) { return timeText(w[0]) + QLatin1Char('-') + timeText(w[1]); }

// Reads "08:00-09:30" as begin 08:00 and end 09:30. Without a dash the end becomes invalid; both
// entries are assigned in each case, so no old value stays behind.
void readWindow(const QString &text, QTime (&w)[2])
{
    const QStringList parts = text.split(QLatin1Char('-'));
    w[0] = readTime(parts.value(0));
    w[1] = parts.size() > 1 ? readTime(parts.at(1)) : QTime();
}

// Runs one prepared statement; a failure is logged and reported.
bool run(QSqlQuery &q)
{
    if (q.exec())
        return true;
    kvLogSqlError(q);
    return false;
}

// A whole-table rewrite in one transaction: a statement that fails rolls
// the table back to what it held, so no start ever reads half a table.
void rewrite(kvDataBase *db, const std::function<bool(QSqlDatabase &)> &statements)
{
    if (!db || !db->getQuery())
        return;
    const bool begun = db->beginTransaction();
    // A callback has to return false at its first failed statement, as that result alone decides
    // between rollback and commit.
    const bool ok = statements(*db->getDB());
    if (!begun)
        return;
    if (!ok)
        db->rollbackTransaction();
    else if (!db->commitOrUndo(begun))
        qWarning() << "attendance settings not stored";
}

// Weekday texts of a level by ISO weekday - 1.
QString bandText(const schedule &s, int weekday)
{
    // The order Monday to Sunday makes the index the ISO weekday minus 1, so Wednesday (ISO 3)
    // takes entry 2. The index is not checked here; getTodaytype() passes 0 to 6 only.
    const QString *texts[kDaysPerWeek] = {&s.Mon, &s.Tue, &s.Wed, &s.Thu, &s.Fri, &s.Sat, &s.Sun};
    return *texts[weekday];
}

// The level that takes all rest-day overtime, 0 when none.
int restDayLevel(const ScheduleMap &levels)
{
    // Relies on the stored form, where a non-zero flag marks the level itself: flags 0, 0, 1 on
    // levels 1 to 3 give 3. With several flags the lowest level number wins, as the map is sorted.
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        if (it.value() && it.value()->Weekend_overtime != 0)
            return it.key();
    return 0;
}

// One blocking read: row is called for every row, on the worker, while the
// caller waits; the caller's own containers are filled after it returns.
void selectRows(const QString &sql, const std::function<void(QSqlQuery *)> &row)
{
    // The captured references stay valid only because the call returns after the job has finished.
    // A failed statement yields no rows, so the callers' containers stay as they were.
    base()->sendSqlexec([&sql, &row](kvDataBase *db) {
        if (!db || !db->execSql(sql))
            return;
        while (db->getQuery()->next())
            row(db->getQuery());
    });
}

bool deleteAll(const QString &sql)
{
    bool ok = true;
    base()->sendSqlexec([&ok, sql](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(sql);
        ok = run(q);
    });
    return ok;
}
} // namespace

// m_basic has to exist before the first read, which writes through it; if the table has no row,
// the defaults of basic remain. The reads block, so the caches are filled before the object is
// used.
kvAttendanceConfigTable::kvAttendanceConfigTable(QObject *parent) : QObject(parent), m_basic(new basic)
{
    getBasicRulesData(*m_basic);
    getHolidayData(m_holidays);
    getWorkOvertimeData(m_levels);
}

kvAttendanceConfigTable::~kvAttendanceConfigTable() = default;

void kvAttendanceConfigTable::getBasicRulesData(basic &rules)
{
    // The job fills its own record; the caller's is filled here, on its own thread.
    QList<basic> rows;
    selectRows(QStringLiteral("SELECT Weekend_settings,Late,Leave_early,No_sign_in,Not_signed_out,On_duty_time,"
                              "Off_duty_time,Out_effective_time,In_effective_time,Rest_time,Rest_config  FROM "
                              "TAttendanceBasicRules;"),
               [&rows](QSqlQuery *q) {
            basic b;
            b.Weekend_settings = q->value(0).toInt();
            b.Late = q->value(1).toInt();
            b.Leave_early = q->value(2).toInt();
            b.No_sign_in = q->value(3).toInt();
            b.Not_signed_out = q->value(4).toInt();
            b.On_duty_time = readTime(q->value(5).toString());
            b.Off_duty_time = readTime(q->value(6).toString());
            readWindow(q->value(7).toString(), b.Out_effective_time);
            readWindow(q->value(8).toString(), b.In_effective_time);
            b.Rest_time = q->value(9).toString();
            b.Rest_config = q->value(10).toInt();
            rows << b;
        });
    // With several rows the last one read wins; with none the caller's record is left untouched.
    if (!rows.isEmpty())
        rules = rows.last();
}

void kvAttendanceConfigTable::getHolidayData(QList<Holiday_data_> &holidays)
{
    QList<Holiday_data_> rows;
    selectRows(QStringLiteral("SELECT Holiday,Days,Holiday_type,Date,Grade,Annual_cycle FROM TAttendanceHolidaySetting;"),
               [&rows](QSqlQuery *q) {
            Holiday_data_ h;
            h.Holiday = q->value(0).toString();
            h.Days = q->value(1).toInt();
            h.Holiday_type = q->value(2).toInt();
            h.Date = QDate::fromString(q->value(3).toString(), QStringLiteral("yyyy-MM-dd"));
            h.Grade = q->value(4).toInt();
            h.Annual_cycle = q->value(5).toBool();
            rows << h;
        });
    // Appends to the caller's list instead of replacing it, so a second call with the same list
    // would double the holidays.
    holidays += rows;
}

void kvAttendanceConfigTable::getWorkOvertimeData(ScheduleMap &levels)
{
    ScheduleMap rows;
    selectRows(QStringLiteral("SELECT Overtime_level,Level_state,Mon,Tue,Wed,Thu,Fri,Sat,Sun,Hour_ratio,Weekend_overtime "
                              "FROM TAttendanceOvertimeSetting;"),
               [&rows](QSqlQuery *q) {
            auto s = QSharedPointer<schedule>::create();
            s->Level_state = q->value(1).toBool();
            s->Mon = q->value(2).toString();
            s->Tue = q->value(3).toString();
            s->Wed = q->value(4).toString();
            s->Thu = q->value(5).toString();
            s->Fri = q->value(6).toString();
            s->Sat = q->value(7).toString();
            s->Sun = q->value(8).toString();
            s->Hour_ratio = q->value(9).toDouble();
            s->Weekend_overtime = q->value(10).toInt();
            rows.insert(q->value(0).toInt(), s);
        });
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        levels.insert(it.key(), it.value());
}

// The table holds one set of rules, so saving is a delete plus an insert in one transaction. The
// cache is replaced before the write starts, so getbasic() returns the new rules whatever the
// database answers.
bool kvAttendanceConfigTable::insertBasicRulesData(basic rules)
{
    *m_basic = rules;
    bool written = false;
    base()->sendSqlexec([&rules, &written](kvDataBase *db) {
        rewrite(db, [&rules, &written](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            q.prepare(QStringLiteral("DELETE FROM TAttendanceBasicRules"));
            if (!run(q))
                return false;
            q.prepare(QStringLiteral(
                "INSERT INTO TAttendanceBasicRules(Weekend_settings,Late,Leave_early,No_sign_in,Not_signed_out,"
                "On_duty_time,Off_duty_time,Out_effective_time,In_effective_time,Rest_time,Rest_config) "
                "VALUES(:Weekend_settings,:Late,:Leave_early,:No_sign_in,:Not_signed_out,:On_duty_time,"
                ":Off_duty_time,:Out_effective_time,:In_effective_time,:Rest_time,:Rest_config)"));
            q.bindValue(QStringLiteral(":Weekend_settings"), rules.Weekend_settings);
            q.bindValue(QStringLiteral(":Late"), rules.Late);
            q.bindValue(QStringLiteral(":Leave_early"), rules.Leave_early);
            q.bindValue(QStringLiteral(":No_sign_in"), rules.No_sign_in);
            q.bindValue(QStringLiteral(":Not_signed_out"), rules.Not_signed_out);
            q.bindValue(QStringLiteral(":On_duty_time"), timeText(rules.On_duty_time));
            q.bindValue(QStringLiteral(":Off_duty_time"), timeText(rules.Off_duty_time));
            q.bindValue(QStringLiteral(":Out_effective_time"), windowText(rules.Out_effective_time));
            q.bindValue(QStringLiteral(":In_effective_time"), windowText(rules.In_effective_time));
            q.bindValue(QStringLiteral(":Rest_time"), rules.Rest_time);
            q.bindValue(QStringLiteral(":Rest_config"), rules.Rest_config);
            written = run(q);
            return written;
        });
    });
    return written;
}

// The cache changes at once, while a posted job rewrites the table. The job keeps its own copy of
// the list because it may run after this method has returned.
void kvAttendanceConfigTable::insertHolidayData(QList<Holiday_data_> holidays)
{
    m_holidays = holidays;
    base()->postSqlexec([holidays](kvDataBase *db) {
        rewrite(db, [&holidays](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            q.prepare(QStringLiteral("DELETE FROM TAttendanceHolidaySetting"));
            if (!run(q))
                return false;
            for (const Holiday_data_ &h : holidays) {
                q.prepare(QStringLiteral("INSERT INTO TAttendanceHolidaySetting(Holiday,Days,Holiday_type,Date,Grade,"
                                         "Annual_cycle) VALUES(:Holiday,:Days,:Holiday_type,:Date,:Grade,:Annual_cycle)"));
                q.bindValue(QStringLiteral(":Holiday"), h.Holiday);
                q.bindValue(QStringLiteral(":Days"), h.Days);
                q.bindValue(QStringLiteral(":Holiday_type"), h.Holiday_type);
                q.bindValue(QStringLiteral(":Date"), h.Date);
                q.bindValue(QStringLiteral(":Grade"), h.Grade);
                q.bindValue(QStringLiteral(":Annual_cycle"), h.Annual_cycle);
                if (!run(q))
                    return false;
            }
            return true;
        });
    });
}

// Expects the page's form, where every record names the chosen level: with 3 in levels 1, 2 and 3,
// the flags become 0, 0 and 1. A map from getSchedule() is already in the stored form, and a flag
// of 1 in its level 3 would become 0 here.
bool kvAttendanceConfigTable::insertWorkOvertimeData(ScheduleMap levels)
{
    // The cache keeps the stored form (1 in the rest-day level, 0 in the
    // others), the same before and after a restart; the page's own records
    // are not changed.
    ScheduleMap stored;
    for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
        // Null records are dropped, so the insert loop and getTodaytype() can dereference each
        // stored level.
        if (!it.value())
            continue;
        auto s = QSharedPointer<schedule>::create(*it.value());
        s->Weekend_overtime = it.key() == it.value()->Weekend_overtime ? 1 : 0;
        stored.insert(it.key(), s);
    }
    bool written = false;
    base()->sendSqlexec([&stored, &written](kvDataBase *db) {
        rewrite(db, [&stored, &written](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            q.prepare(QStringLiteral("DELETE FROM TAttendanceOvertimeSetting"));
            if (!run(q))
                return false;
            for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
                const schedule &s = *it.value();
                q.prepare(QStringLiteral("INSERT INTO TAttendanceOvertimeSetting(Overtime_level,Level_state,Mon,Tue,"
                                         "Wed,Thu,Fri,Sat,Sun,Hour_ratio,Weekend_overtime) VALUES(:Overtime_level,"
                                         ":Level_state,:Mon,:Tue,:Wed,:Thu,:Fri,:Sat,:Sun,:Hour_ratio,:Weekend_overtime)"));
                q.bindValue(QStringLiteral(":Overtime_level"), it.key());
                q.bindValue(QStringLiteral(":Level_state"), s.Level_state);
                q.bindValue(QStringLiteral(":Mon"), s.Mon);
                q.bindValue(QStringLiteral(":Tue"), s.Tue);
                q.bindValue(QStringLiteral(":Wed"), s.Wed);
                q.bindValue(QStringLiteral(":Thu"), s.Thu);
                q.bindValue(QStringLiteral(":Fri"), s.Fri);
                q.bindValue(QStringLiteral(":Sat"), s.Sat);
                q.bindValue(QStringLiteral(":Sun"), s.Sun);
                q.bindValue(QStringLiteral(":Hour_ratio"), s.Hour_ratio);
                q.bindValue(QStringLiteral(":Weekend_overtime"), s.Weekend_overtime);
                if (!run(q))
                    return false;
            }
            written = true;
            return true;
        });
    });
    // An empty map empties the table and leaves the cache as it was.
    if (!stored.isEmpty())
        m_levels = stored;
    return written;
}

void kvAttendanceConfigTable::getGroupList(QStringList &groups)
{
    QStringList rows;
    selectRows(QStringLiteral("SELECT Leave_Type FROM TAttendanceLeaveSetting;"),
               [&rows](QSqlQuery *q) { rows << q->value(0).toString(); });
    groups += rows;
}

void kvAttendanceConfigTable::getChirdMap(QMap<QString, QStringList> &types)
{
    QMap<QString, QStringList> rows;
    // Each type goes to its own group's list, in row order, wherever the
    // group's rows stand.
    selectRows(QStringLiteral("SELECT L_Type,Type FROM TAttendanceType;"),
               [&rows](QSqlQuery *q) { rows[q->value(0).toString()] << q->value(1).toString(); });
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        types.insert(it.key(), it.value());
}

bool kvAttendanceConfigTable::deleteTypeData() { return deleteAll(QStringLiteral("DELETE FROM TAttendanceType")); }

bool kvAttendanceConfigTable::deleteLeaveTypeData()
{
    return deleteAll(QStringLiteral("DELETE FROM TAttendanceLeaveSetting"));
}

// Adds rows without clearing the table first, so types already stored stay; replaceLeaveTypeData()
// is the call that replaces them. A group with an empty list writes no row.
void kvAttendanceConfigTable::insertTypeData(QMap<QString, QStringList> types, QStringList)
{
    base()->postSqlexec([types](kvDataBase *db) {
        rewrite(db, [&types](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (auto it = types.cbegin(); it != types.cend(); ++it) {
                for (const QString &type : it.value()) {
                    q.prepare(QStringLiteral("INSERT INTO TAttendanceType(L_Type,Type)VALUES(:L_Type, :Type)"));
                    q.bindValue(QStringLiteral(":L_Type"), it.key());
                    q.bindValue(QStringLiteral(":Type"), type);
                    if (!run(q))
                        return false;
                }
            }
            return true;
        });
    });
}

void kvAttendanceConfigTable::insertLeaveTypeData(QStringList groups)
{
    base()->postSqlexec([groups](kvDataBase *db) {
        rewrite(db, [&groups](QSqlDatabase &conn) {
            QSqlQuery q(conn);
            for (const QString &g : groups) {
                q.prepare(QStringLiteral("INSERT INTO TAttendanceLeaveSetting(Leave_Type) VALUES(:Leave_Type)"));
                q.bindValue(QStringLiteral(":Leave_Type"), g);
                if (!run(q))
                    return false;
            }
            return true;
        });
    });
}

// Covers both tables in one transaction, so groups and types cannot get out of step, as they could
// with separate delete and insert calls. Unlike rewrite(), it gives up with false when no
// transaction can be begun, before anything is deleted.
bool kvAttendanceConfigTable::replaceLeaveTypeData(const QStringList &groups, const QMap<QString, QStringList> &types)
{
    bool ok = false;
    base()->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery() || !db->beginTransaction())
            return;
        QSqlQuery q(*db->getDB());
        // The && stops at the first failed delete, so q still holds that statement's error when it
        // is logged.
        ok = q.exec(QStringLiteral("DELETE FROM TAttendanceType")) &&
             q.exec(QStringLiteral("DELETE FROM TAttendanceLeaveSetting"));
        if (!ok)
            kvLogSqlError(q);
        for (int i = 0; ok && i < groups.size(); ++i) {
            q.prepare(QStringLiteral("INSERT INTO TAttendanceLeaveSetting(Leave_Type) VALUES(:Leave_Type)"));
            q.bindValue(QStringLiteral(":Leave_Type"), groups.at(i));
            ok = run(q);
        }
        for (auto it = types.cbegin(); ok && it != types.cend(); ++it) {
            for (int i = 0; ok && i < it.value().size(); ++i) {
                q.prepare(QStringLiteral("INSERT INTO TAttendanceType(L_Type,Type)VALUES(:L_Type, :Type)"));
                q.bindValue(QStringLiteral(":L_Type"), it.key());
                q.bindValue(QStringLiteral(":Type"), it.value().at(i));
                ok = run(q);
            }
        }
        if (ok)
            ok = db->commitOrUndo(true);
        else
            db->rollbackTransaction();
    });
    return ok;
}

void kvAttendanceConfigTable::repairAttendanceConfigTable(QSqlQuery *query)
{
    if (!query)
        return;
    // Selecting the column serves as the test for it: only when that fails is it added, and only
    // when adding worked is it filled. A second run finds the column and leaves edited rest times
    // alone.
    if (!query->exec(QStringLiteral("SELECT Rest_time FROM TAttendanceBasicRules")) &&
        query->exec(QStringLiteral("ALTER TABLE TAttendanceBasicRules ADD Rest_time TEXT")))
        query->exec(QStringLiteral("UPDATE TAttendanceBasicRules SET Rest_time = '%1'").arg(QLatin1String(kDefaultRestTime)));
    // Zero has no bit set, so rows filled here have none of their rest periods in force.
    if (!query->exec(QStringLiteral("SELECT Rest_config FROM TAttendanceBasicRules")) &&
        query->exec(QStringLiteral("ALTER TABLE TAttendanceBasicRules ADD Rest_config INTEGER")))
        query->exec(QStringLiteral("UPDATE TAttendanceBasicRules SET Rest_config = 0"));
}

Holiday_data_ kvAttendanceConfigTable::isHoliday(const QDate &day) const
{
    for (const Holiday_data_ &h : m_holidays) {
        if (h.Date == day)
            return h;
        // Days counts the first day: a holiday from 1 May with 3 days covers 3 May, which is 2
        // days on (2 < 3), but not 4 May. The equality test above covers the start day even when
        // Days is 0.
        if (h.Date.isValid() && h.Date < day && h.Date.daysTo(day) < h.Days)
            return h;
    }
    return Holiday_data_();
}

// Splits hours over the weekday's bands and adds each part times its level's ratio. With level 1
// "0-2" at 1.5 and level 2 "2-4" at 2, 3 hours give 2 * 1.5 + 1 * 2 = 5. A holiday's Grade, or
// failing that a rest day, sends all hours to one level instead. Without any level the result is
// 0.
float kvAttendanceConfigTable::getTodaytype(const QDate &day, float hours) const
{
    if (hours == 0)
        return 0;
    const Holiday_data_ holiday = isHoliday(day);
    const int t = holiday.Holiday_type;
    const int g = holiday.Grade;
    const int w = m_basic->Weekend_settings;
    // An invalid date gives -1, which the d >= 0 test keeps out of the shift below and which makes
    // the loop return 0.
    const int d = day.isValid() ? day.dayOfWeek() - 1 : -1;
    // Saturday is ISO 6, so d is 5 and the mask 32; a setting of 96 marks Saturday and Sunday.
    const bool restDay = d >= 0 && d < kDaysPerWeek && (w & (1 << d)) != 0;
    const int restLevel = restDayLevel(m_levels);
    float sum = 0;
    // Levels come in ascending number, so sum already holds the weighted hours of the lower bands
    // when a higher one is reached. The bands therefore have to rise with the level number.
    for (auto it = m_levels.cbegin(); it != m_levels.cend(); ++it) {
        if (d < 0 || d >= kDaysPerWeek)
            return 0;
        const schedule &level = *it.value();
        const QStringList band = bandText(level, d).split(QLatin1Char('-'));
        // An empty text or one without a dash has fewer than two parts and ends the calculation
        // with 0.
        if (band.size() < 2)
            return 0;
        const float a = band.at(0).toFloat();
        const float b = band.at(1).toFloat();
        // Hours below the first band count unweighted: with a first band "1-3" at ratio 2, 2 hours
        // give 1 + 1 * 2 = 3.
        if (it == m_levels.cbegin() && a > 0 && hours > a)
            sum = a;
        // Tested before the rest-day rule, so a graded holiday on a Sunday follows its grade:
        // grade 3 with ratio 3 turns 4 hours into 12.
        if (g != 0) {
            if (g == it.key())
                return float(double(hours) * level.Hour_ratio);
            continue;
        }
        // Needs Holiday_type 0; on a rest day covered by an ungraded holiday of another type, the
        // hours go through the bands as on a working day.
        if (restDay && restLevel != 0 && t == 0) {
            if (restLevel == it.key())
                return float(double(hours) * level.Hour_ratio);
            continue;
        }
        if (a == b && !(b < hours))
            return hours;
        // The hours end inside this band, its upper limit included, so only the part above a is
        // weighted and higher levels are not looked at.
        if (hours > a && !(hours > b))
            return float(double(sum) + double(hours - a) * level.Hour_ratio);
        if (hours > b)
            sum = float(double(sum) + double(b - a) * level.Hour_ratio);
        else
            return hours;
        // Hours beyond the last band are added at face value: with the two bands of the example, 5
        // hours give 3 + 4 + 1 = 8.
        if (it == std::prev(m_levels.cend()))
            sum += hours - b;
    }
    return sum;
}
