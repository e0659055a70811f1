// Log search: 1,000,000 operation log rows over 100 days in Alarm.db. The
// figures are the ratios of a one-day and of a whole-range search through
// the operation log table (statement on the database worker, rows as records
// in a QlogEvent delivered to a receiver) to the same SELECT stepped with the
// sqlite3 library reading every column (goal at most 4), and of the log
// page's key filter over the whole-range rows to a plain loop of the same
// three case-insensitive tests (goal at most 2); medians of the rounds. The
// search over the first sixteenth of the days and the key filter over its
// rows are the growth's 1x, the whole range its 16x: work lines per row
// found.
//
//   bench_log_search [--rows N] [--rounds R]
#include "BenchFrames.h"
#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvDbSchema.h"
#include "KvLocalLogsModel.h"
#include "KvLogRecords.h"
#include "KvLogTables.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kDefaultRows = 1000000;
constexpr int kDays = 100;
constexpr int kDefaultRounds = 3;
constexpr double kSearchGoal = 4.0;
constexpr double kFilterGoal = 2.0;
const QDateTime kFirstDay(QDate(2024, 1, 1), QTime(0, 0));

bool fill(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const QString &sql : KvDbSchema::logTableStatements())
        ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO TOperationLog(UserID, GroupID, GroupChannelID, HappenTime, LogType, "
                                  "Content, Comment, UserName, GroupName, ChannelName, DeviceName) "
                                  "VALUES(1, ?, ?, ?, 5, '3', '', 'admin', ?, ?, '')",
                                  -1, &insert, nullptr) == SQLITE_OK;
    const qint64 step = qint64(kDays) * 86400 / rows;
    for (int i = 0; ok && i < rows; ++i) {
        const QByteArray time = kFirstDay.addSecs(qMax<qint64>(step, 1) * i).toString("yyyy-MM-dd hh:mm:ss").toLatin1();
        const QByteArray group = "Group " + QByteArray::number(i % 16);
        const QByteArray channel = (i % 7 == 0 ? "Camera " : "Gate ") + QByteArray::number(i % 64);
        sqlite3_bind_int(insert, 1, i % 16);
        sqlite3_bind_int(insert, 2, i % 64);
        sqlite3_bind_text(insert, 3, time.constData(), time.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, group.constData(), group.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, channel.constData(), channel.size(), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

// Steps the statement, reading every column as the table's reader does.
qint64 stepped(const QString &path, const QString &sql, int *count)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *q = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &q, nullptr);
    int n = 0;
    qint64 sink = 0;
    const int columns = sqlite3_column_count(q);
    while (sqlite3_step(q) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (const unsigned char *text = sqlite3_column_text(q, c))
                sink += text[0];
        }
        ++n;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    *count = n + int(sink & 0);
    return t.nsecsElapsed();
}

class Receiver : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::Type(CustomEventType::LogRows))
            return QObject::event(e);
        rows = static_cast<QlogEvent *>(e)->m_logs;
        done = true;
        if (loop)
            loop->quit();
        return true;
    }
    QList<KvLogBaseClass *> rows;
    bool done = false;
    QEventLoop *loop = nullptr;
};

qint64 searched(const QDateTime &from, const QDateTime &to, QList<KvLogBaseClass *> *rows)
{
    // The rows of the previous search were freed: let the allocator settle
    // them now rather than inside the timed search.
    malloc_trim(0);
    Receiver receiver;
    // Waits in the event loop, which sleeps until the rows arrive: a polling
    // loop would compete with the database worker for the pinned cores.
    QEventLoop loop;
    receiver.loop = &loop;
    QElapsedTimer t;
    t.start();
    KvOperationLogTable().getOperationLogs(nullptr, QList<kvChannelData *>(), KvOperationLog::OpAll, from, to,
                                           &receiver);
    if (!receiver.done)
        loop.exec();
    const qint64 ns = t.nsecsElapsed();
    *rows = receiver.rows;
    return ns;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void report(const char *figure, double ratio, double goal)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    char goalText[16];
    std::snprintf(goalText, sizeof goalText, "<= %.0f", goal);
    std::printf("%s: %.2f (goal at most %.0f): %s\n", figure, ratio, goal, ratio <= goal ? "met" : "missed");
    kvbench::printResult(std::string("log_search ") + figure, "median of the rounds", text, goalText,
                         ratio <= goal ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int rows = kDefaultRows;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::max(kDays, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    kvbench::warnIfUnoptimised("bench_log_search");
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Alarm.db");
    if (!fill(path, rows)) {
        std::printf("could not fill %s\n", qPrintable(path));
        return 1;
    }
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(path);
    KvUser admin;
    admin.ID = 1;
    admin.Type = 0;
    Model_ServiceLocator::setCurUser(&admin);

    const QDateTime dayFrom = kFirstDay.addDays(kDays / 2);
    const QDateTime dayTo = dayFrom.addSecs(86399);
    const QDateTime allTo = kFirstDay.addDays(kDays);
    std::vector<double> day;
    std::vector<double> all;
    std::vector<double> filter;
    // The growth: the search and the key filter per row found, over a sixteenth of the range and over all of it.
    std::vector<double> partSearch, allSearch, partFilter, allFilter;
    int partRows = 0;
    const QDateTime partTo = kFirstDay.addSecs(qint64(kDays) * 86400 / 16);
    // The key filter of the page over the rows, which the model takes and frees.
    auto filterTime = [](const QList<KvLogBaseClass *> &logs, int *matched) {
        KvLocalLogsModel model;
        model.setLogs(logs);
        QElapsedTimer t;
        t.start();
        model.onePageLogs(1, QStringLiteral("cam"), true);
        const qint64 ns = t.nsecsElapsed();
        *matched = model.filtercount();
        return ns;
    };
    int dayRows = 0;
    int allRows = 0;
    int matched = 0;
    for (int r = 0; r < rounds; ++r) {
        QList<KvLogBaseClass *> got;
        int n = 0;
        {
            QList<KvLogBaseClass *> part;
            partSearch.push_back(searched(kFirstDay, partTo, &part) / 1e9);
            partRows = part.size();
            int partMatched = 0;
            partFilter.push_back(filterTime(part, &partMatched) / 1e9); // the model frees the rows
        }
        const qint64 dayRef = stepped(path, KvOperationLogTable::constructQueryString(nullptr, {}, dayFrom, dayTo), &n);
        const qint64 dayOurs = searched(dayFrom, dayTo, &got);
        dayRows = got.size();
        qDeleteAll(got);
        day.push_back(double(dayOurs) / double(std::max<qint64>(dayRef, 1)));
        std::printf("round %d: one day %.1f ms (sqlite3 %.1f ms)", r + 1, dayOurs / 1e6, dayRef / 1e6);

        const qint64 allRef = stepped(path, KvOperationLogTable::constructQueryString(nullptr, {}, kFirstDay, allTo), &n);
        const qint64 allOurs = searched(kFirstDay, allTo, &got);
        allRows = got.size();
        allSearch.push_back(allOurs / 1e9);
        all.push_back(double(allOurs) / double(std::max<qint64>(allRef, 1)));
        std::printf(", whole range %.1f ms (sqlite3 %.1f ms)\n", allOurs / 1e6, allRef / 1e6);

        // The key filter of the page against a loop of the same three tests.
        KvLocalLogsModel model;
        model.setLogs(got);
        const QString key = QStringLiteral("cam");
        QElapsedTimer t;
        t.start();
        QList<KvLogBaseClass *> plain;
        for (KvLogBaseClass *log : qAsConst(got)) {
            if (log->m_content.contains(key, Qt::CaseInsensitive) || log->m_channelName.contains(key, Qt::CaseInsensitive)
                || log->m_time.contains(key, Qt::CaseInsensitive))
                plain << log;
        }
        const qint64 loop = t.nsecsElapsed();
        t.restart();
        model.onePageLogs(1, key, true);
        const qint64 ours = t.nsecsElapsed();
        allFilter.push_back(ours / 1e9);
        matched = model.filtercount();
        filter.push_back(double(ours) / double(std::max<qint64>(loop, 1)));
        if (plain.size() != matched)
            std::printf("the filter found %d rows, the loop %d\n", matched, int(plain.size()));
    }
    std::printf("rows %d over %d days: one day %d rows, whole range %d rows, key \"cam\" %d rows\n", rows, kDays,
                dayRows, allRows, matched);
    const double d = median(day);
    const double a = median(all);
    const double f = median(filter);
    kvbench::printWork("log_search search to records, per row found", 1, partRows, kvbench::medianOf(partSearch));
    kvbench::printWork("log_search search to records, per row found", 16, allRows, kvbench::medianOf(allSearch));
    kvbench::printWork("log_search key filter, per row", 1, partRows, kvbench::medianOf(partFilter));
    kvbench::printWork("log_search key filter, per row", 16, allRows, kvbench::medianOf(allFilter));
    report("one-day search to QlogEvent / sqlite3 step", d, kSearchGoal);
    report("whole-range search to QlogEvent / sqlite3 step", a, kSearchGoal);
    report("key filter / plain loop", f, kFilterGoal);
    Model_ServiceLocator::setCurUser(nullptr);
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    return d <= kSearchGoal && a <= kSearchGoal && f <= kFilterGoal ? 0 : 3;
}
