// Attendance of a month: 1,000 persons, 31 days, four captures on every
// working day, a person's month after the other's. Figures: (a) the
// calculation (SetCalculatData over every capture) and (b) the face
// attendance table model fed in pages of 200
// captures, as the search delivers them, each as a ratio to an SQLite
// aggregate over the same captures in the same run (in-memory table filled
// with one prepared statement, then per face and UTC date: min start, max
// end, count), goal below 10; (c) the page-fed model over the same captures
// handed over in one call, goal below 2. Medians of the rounds. With
// --scale S the month is of S times the persons (scripts/bench.sh adds a run
// at 16 times, 16,000 persons: about 1.5 million captures, a gigabyte), and
// the calculation's and the page-fed model's time per capture are work
// lines: the pages' cost that grows with the persons they did not touch only
// shows at a size where there are many more persons than captures a page.
//
//   bench_attendance_month [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "KvAttendanceCalculationModel.h"
#include "KvAttendanceTableModel.h"
#include "KvPersonData.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceConfigTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kPersons = 1000;
int g_persons = kPersons; // the persons of the month measured
constexpr int kDays = 31;
constexpr int kPageSize = 200;
constexpr int kDefaultRounds = 3;
constexpr double kModelGoal = 10.0;
constexpr double kPagesGoal = 2.0;
const QDate kFirstDay(2024, 1, 1);

struct Capture {
    qint64 face;
    qint64 start;
    qint64 end;
};

// Four captures per working day: arrival, lunch out and in, departure;
// minutes vary with the person and the day.
std::vector<Capture> month()
{
    std::vector<Capture> caps;
    const int times[4] = {8 * 60 + 20, 12 * 60, 13 * 60, 17 * 60 + 40};
    // A person's month after the other's: a page of 200 holds one or two
    // persons, whose objects the caches hold at every size, so that the time
    // per capture at 16 times the persons shows the model's work, not the
    // memory's (in day order every page touches 50 persons all over the
    // model, and the time per capture of 16,000 persons reads half as much
    // again with no change of the model).
    for (int p = 0; p < g_persons; ++p) {
        for (int day = 0; day < kDays; ++day) {
            const QDate d = kFirstDay.addDays(day);
            if (d.dayOfWeek() >= 6)
                continue;
            const qint64 midnight = QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            for (int k = 0; k < 4; ++k) {
                const qint64 s = midnight + (times[k] + (p * 7 + day * 3 + k) % 40 - 20) * 60;
                caps.push_back({(qint64(1) << 32) + p, s, s + 4});
            }
        }
    }
    return caps;
}

QJsonObject json(const Capture &c)
{
    return QJsonObject{{"MatchedFaceId", double(c.face)}, {"StartTime", double(c.start)}, {"EndTime", double(c.end)},
                       {"Chn", 1}, {"UUId", "u"}};
}

qint64 sqliteAggregate(const std::vector<Capture> &caps, int *groups)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE caps(face INTEGER, start INTEGER, end INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO caps VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (const Capture &c : caps) {
        sqlite3_bind_int64(insert, 1, c.face);
        sqlite3_bind_int64(insert, 2, c.start);
        sqlite3_bind_int64(insert, 3, c.end);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT face, date(start, 'unixepoch'), min(start), max(end), count(*) FROM caps "
                       "GROUP BY face, date(start, 'unixepoch')",
                       -1, &q, nullptr);
    int n = 0;
    while (sqlite3_step(q) == SQLITE_ROW)
        ++n;
    sqlite3_finalize(q);
    sqlite3_close(db);
    *groups = n;
    return t.nsecsElapsed();
}

// The processor seconds of the last calculation and of the last table model feeding.
double g_calcCpu = 0;
double g_tableCpu = 0;

qint64 calculation(const QList<QJsonObject> &caps, const QMap<qint64, KvPersonData *> &persons, int *rows)
{
    KvAttendanceCalculationModel m;
    m.SetFaceRecord(persons.keys(), kFirstDay, kFirstDay.addDays(kDays - 1));
    QElapsedTimer t;
    t.start();
    const kvbench::ThreadClock cpu;
    m.SetCalculatData(caps, {}, persons);
    const qint64 ns = t.nsecsElapsed();
    g_calcCpu = cpu.seconds();
    *rows = m.rowCount();
    return ns;
}

qint64 tableModel(const QJsonArray &caps, int pageSize, const QList<QJsonObject> &people, int *late)
{
    KvAttendanceTableModel m;
    QList<QDate> dates;
    for (int d = 0; d < kDays; ++d)
        dates << kFirstDay.addDays(d);
    m.setPersonInfo(people, {{3, QJsonObject{{"Name", "Staff"}}}});
    m.updateHeaderData(dates);
    m.setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
    QElapsedTimer t;
    t.start();
    const kvbench::ThreadClock cpu;
    for (int i = 0; i < caps.size(); i += pageSize) {
        QJsonArray page;
        for (int k = i; k < std::min<int>(caps.size(), i + pageSize); ++k)
            page.append(caps.at(k));
        m.setInfo(page);
    }
    const qint64 ns = t.nsecsElapsed();
    g_tableCpu = cpu.seconds();
    *late = 0;
    for (KvAttendanceObj *o : qAsConst(m.objects))
        *late += o->lateCount;
    return ns;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

bool g_allMet = true;

std::string g_tag; // the scale's tag of the result names

void report(const char *figure, double ratio, double goal)
{
    g_allMet = g_allMet && ratio < goal;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    char goalText[16];
    std::snprintf(goalText, sizeof goalText, "< %.0f", goal);
    std::printf("%s: %.2f (goal below %.0f): %s\n", figure, ratio, goal, ratio < goal ? "met" : "missed");
    kvbench::printResult(std::string("attendance_month ") + figure + g_tag, "median of the rounds", text, goalText,
                         ratio < goal ? "yes" : "NO");
}

// A month of `persons` persons: the rounds' ratios and the median times of
// the calculation and of the page-fed model.
struct MonthRun {
    std::vector<double> calcRatio, pagesRatio, pagesOverOne;
    double calcSeconds = 0, pagedSeconds = 0;
    size_t captures = 0;
};

MonthRun measureMonth(int persons, int rounds)
{
    g_persons = persons;
    MonthRun run;
    std::vector<double> calcTimes, pagedTimes;
    const std::vector<Capture> caps = month();
    QList<QJsonObject> objects;
    QJsonArray array;
    for (const Capture &c : caps) {
        objects << json(c);
        array.append(objects.last());
    }
    QMap<qint64, KvPersonData *> persons_;
    QList<QJsonObject> people;
    for (int p = 0; p < persons; ++p) {
        auto *d = new KvPersonData;
        d->faceId = (qint64(1) << 32) + p;
        d->faceName = QStringLiteral("Person %1").arg(p);
        persons_.insert(d->faceId, d);
        people << QJsonObject{{"Id", double(d->faceId)}, {"Name", d->faceName}, {"GrpId", 3}};
    }

    for (int r = 0; r < rounds; ++r) {
        int groups = 0, rows = 0, late = 0, lateOne = 0;
        const double ref = double(sqliteAggregate(caps, &groups));
        const double calc = double(calculation(objects, persons_, &rows));
        const double calcCpu = g_calcCpu;
        const double paged = double(tableModel(array, kPageSize, people, &late));
        const double pagedCpu = g_tableCpu;
        const double one = double(tableModel(array, array.size(), people, &lateOne));
        std::printf("round %d: %zu captures, sqlite3 %.1f ms (%d groups), calculation %.1f ms (%d rows), "
                    "pages of %d %.1f ms, one call %.1f ms (late days %d and %d)\n",
                    r + 1, caps.size(), ref / 1e6, groups, calc / 1e6, rows, kPageSize, paged / 1e6, one / 1e6, late,
                    lateOne);
        run.calcRatio.push_back(calc / ref);
        run.pagesRatio.push_back(paged / ref);
        run.pagesOverOne.push_back(paged / one);
        calcTimes.push_back(calcCpu);
        pagedTimes.push_back(pagedCpu);
    }
    qDeleteAll(persons_);
    run.calcSeconds = kvbench::medianOf(calcTimes);
    run.pagedSeconds = kvbench::medianOf(pagedTimes);
    run.captures = caps.size();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
    kvbench::warnIfUnoptimised("bench_attendance_month");

    // The rules live in memory; no database is opened.
    kvAttendanceConfigTable rules;
    basic b;
    b.Weekend_settings = (1 << 5) | (1 << 6);
    b.Late = 10;
    b.Leave_early = 10;
    b.In_effective_time[0] = QTime(7, 0);
    b.In_effective_time[1] = QTime(9, 0);
    b.Out_effective_time[0] = QTime(17, 30);
    b.Out_effective_time[1] = QTime(18, 30);
    b.Rest_time = QStringLiteral("10:00-10:15 12:00-13:00 15:00-15:15");
    b.Rest_config = 2;
    rules.insertBasicRulesData(b);
    Model_ServiceLocator::attendanceConfig = &rules;

    const int scale = kvbench::workScale(argc, argv);
    g_tag = kvbench::scaleTag(scale);
    const MonthRun all = measureMonth(kPersons * scale, rounds);
    kvbench::printWork("attendance_month calculation, per capture", scale, double(all.captures), all.calcSeconds);
    kvbench::printWork("attendance_month table model fed in pages, per capture", scale, double(all.captures),
                       all.pagedSeconds);
    const std::vector<double> &calcRatio = all.calcRatio, &pagesRatio = all.pagesRatio, &pagesOverOne = all.pagesOverOne;
    report("(a) calculation / sqlite aggregate", median(calcRatio), kModelGoal);
    report("(b) table model in pages / sqlite aggregate", median(pagesRatio), kModelGoal);
    report("(c) pages / one call", median(pagesOverOne), kPagesGoal);
    Model_ServiceLocator::attendanceConfig = nullptr;
    return g_allMet ? 0 : 3;
}
