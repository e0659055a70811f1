#pragma once
// What the system and operation log tables share: the "Alarm" connection,
// the user condition of a search, deletions with one bound value, and the
// hand-over of a search's rows to a receiver on the GUI thread.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class DataBaseWrap;
class KvLogBaseClass;
class KvUser;
class QSqlQuery;
class kvDataBase;

struct sqlite3_stmt;

namespace kvlogdb {

extern const char kTimeFormat[]; // "yyyy-MM-dd hh:mm:ss"

DataBaseWrap *alarmDb();
// The time as the tables store and compare it (fixed English locale).
QString timeText(const QDateTime &time);

// The account a search is limited to: the given user, else the current
// account unless it is the super user (type 0). False: no user condition.
bool userCondition(const KvUser *given, qint64 *userId);

// The rows of a search statement, read once in order. On the plain SQLite
// connection the statement is stepped on SQLite's own handle: a search may
// return a million rows, and the query class would turn every cell into a
// variant holding a UTF-16 copy made by SQLite. Any other connection is read
// through a forward-only query. A failure is reported with the statement.
class RowReader {
public:
    RowReader(kvDataBase *db, const QString &sql);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // False when the statement could not run.
    bool ok() const { return m_ok; }
    bool next();
    qint64 integer(int column) const;
    QString text(int column) const;
    // For columns whose values repeat (names): equal texts of one column are
    // one shared string, made once.
    QString sharedText(int column);

    // Reads every connection through the query class (tests of that road).
    static void setDirectReading(bool on);

private:
    bool m_ok = false;
    sqlite3_stmt *m_statement = nullptr;
    QSqlQuery *m_query = nullptr;
    QVector<QHash<QByteArray, QString>> m_seen; // per column, by UTF-8 bytes
};

// Runs one statement with one bound value; a failure is only reported.
bool runBound(kvDataBase *db, const QString &sql, const QVariant &value);

// Hands the rows to the receiver as a QlogEvent on the GUI thread while the
// receiver lives; rows nobody takes are freed. Called on the worker.
void deliver(QList<KvLogBaseClass *> rows, const QPointer<QObject> &receiver);

// Queues a search: `run` fills the rows on the worker; they reach the
// receiver as with deliver(), or are freed when none was given.
void postSearch(std::function<void(kvDataBase *, QList<KvLogBaseClass *> *)> run, QObject *receiver);

} // namespace kvlogdb
