/*
 * Shared support for the log tables: time text, account filter, row reading, bound statements and
 * result delivery. postSearch hands a query to the Alarm database and collects heap rows, which
 * deliver carries to the GUI thread. RowReader picks raw SQLite or QSqlQuery in its constructor,
 * and its accessors follow that choice.
 */
#include "KvLogTableSupport.h"

#include "DataBaseWrap.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvLogRecords.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>

#include <atomic>
#include <cstring>
#include <sqlite3.h>

namespace kvlogdb {

// Fixed width with the largest unit first, so comparing texts also compares times: "09:59:59"
// sorts before "10:00:00".
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

DataBaseWrap *alarmDb()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

QString timeText(const QDateTime &time)
{
    return KvDateTime::toString(time, QLatin1String(kTimeFormat));
}

// Tells whether a search is limited to one account. A given user wins; otherwise a current user of
// nonzero Type sees only their own rows. On false, userId is left unwritten.
bool userCondition(const KvUser *given, qint64 *userId)
{
    if (given) {
        *userId = given->ID;
        return true;
    }
    const KvUser *current = Model_ServiceLocator::getCurUser();
    if (!current || current->Type == 0)
        return false;
    *userId = current->ID;
    return true;
}

namespace {

std::atomic<bool> g_directReading{true};

// SQLite's handle of a connection of the plain SQLite driver, else null.
sqlite3 *sqliteHandle(QSqlDatabase *db)
{
    if (!g_directReading.load() || !db || !db->driver() || db->driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db->driver()->handle();
    // The type name is checked before the cast, because constData() is untyped.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

void RowReader::setDirectReading(bool on) { g_directReading.store(on); }

// With a null database or failed SQL, m_ok stays false and next() reports no rows.
RowReader::RowReader(kvDataBase *db, const QString &sql)
{
    if (!db)
        return;
    if (sqlite3 *handle = sqliteHandle(db->getDB())) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), text.size(), &m_statement, nullptr) != SQLITE_OK) {
            qDebug() << "sql errno:" << sqlite3_errmsg(handle) << "sql :" << sql;
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
        m_seen.resize(sqlite3_column_count(m_statement));
        m_ok = true;
        return;
    }
    m_query = new QSqlQuery(*db->getDB());
    m_query->setForwardOnly(true);
    m_ok = m_query->exec(sql);
    if (!m_ok)
        qDebug() << "sql errno:" << m_query->lastError().text() << "sql :" << sql;
}

RowReader::~RowReader()
{
    // Both calls accept null, so this serves either reading path and a failed constructor.
    sqlite3_finalize(m_statement);
    delete m_query;
}

bool RowReader::next()
{
    if (!m_ok)
        return false;
    if (m_query)
        return m_query->next();
    // An error ends the rows just as the normal end does.
    return sqlite3_step(m_statement) == SQLITE_ROW;
}

qint64 RowReader::integer(int column) const
{
    if (m_query)
        return m_query->value(column).toLongLong();
    return m_statement ? sqlite3_column_int64(m_statement, column) : 0;
}

QString RowReader::text(int column) const
{
    if (m_query)
        return m_query->value(column).toString();
    // The text is fetched before its byte count, since the fetch may convert the value. SQLite
    // owns the buffer only until the next step, hence the copy.
    const char *bytes = m_statement ? reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)) : nullptr;
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column)) : QString();
}

// Repeated values share one QString, saving decoding and memory. Once a column has 256 distinct
// texts, new ones are returned without being kept.
QString RowReader::sharedText(int column)
{
    constexpr int kMostKept = 256; // distinct texts kept per column
    if (m_query || column < 0 || column >= m_seen.size())
        return text(column);
    const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    const int size = sqlite3_column_bytes(m_statement, column);
    QHash<QByteArray, QString> &seen = m_seen[column];
    // The lookup key wraps SQLite's buffer without copying; the insert below makes a real copy
    // because it must outlive the row.
    const auto it = seen.constFind(QByteArray::fromRawData(bytes, size));
    if (it != seen.constEnd())
        return it.value();
    const QString made = QString::fromUtf8(bytes, size);
    if (seen.size() < kMostKept)
        seen.insert(QByteArray(bytes, size), made);
    return made;
}

// The statement takes exactly one placeholder.
bool runBound(kvDataBase *db, const QString &sql, const QVariant &value)
{
    if (!db)
        return false;
    QSqlQuery q(*db->getDB());
    q.prepare(sql);
    q.addBindValue(value);
    if (q.exec())
        return true;
    qDebug() << "sql errno:" << q.lastError().text();
    return false;
}

// Takes ownership of the rows until the receiver gets them.
void deliver(QList<KvLogBaseClass *> rows, const QPointer<QObject> &receiver)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qDeleteAll(rows);
        return;
    }
    // The receiver belongs to the GUI thread: it is tested there, and the
    // event is delivered at once so that no queued event outlives it.
    QMetaObject::invokeMethod(
        app,
        [rows, receiver]() mutable {
            if (!receiver) {
                qDeleteAll(rows);
                return;
            }
            QlogEvent event(QEvent::Type(CustomEventType::LogRows), rows, receiver.data());
            QCoreApplication::sendEvent(receiver.data(), &event);
        },
        Qt::QueuedConnection);
}

void postSearch(std::function<void(kvDataBase *, QList<KvLogBaseClass *> *)> run, QObject *receiver)
{
    QPointer<QObject> target(receiver);
    // Recorded now so that the database callback need not test the guarded pointer. Without a
    // receiver the query still runs and its rows are freed.
    const bool wanted = receiver != nullptr;
    alarmDb()->postSqlexec([run, target, wanted](kvDataBase *db) {
        QList<KvLogBaseClass *> rows;
        run(db, &rows);
        if (wanted)
            deliver(rows, target);
        else
            qDeleteAll(rows);
    });
}

} // namespace kvlogdb
