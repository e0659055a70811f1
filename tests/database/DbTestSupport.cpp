#include "DbTestSupport.h"

#include "DataBaseWrap.h"
#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace dbtest {

void loadPlugins()
{
    static bool done = false;
    if (!done) {
        QCoreApplication::addLibraryPath(kvtest::programDir() + QStringLiteral("/plugins"));
        done = true;
    }
}

QString pluginFile() { return kvtest::programDir() + QStringLiteral("/plugins/sqldrivers/libqsqlcipher.so"); }

QString templatePath(const QString &name) { return kvtest::programDir() + QLatin1Char('/') + name; }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString copyTemplate(const QString &name, const QString &dir)
{
    const QString target = dir + QLatin1Char('/') + name;
    QFile::remove(target);
    if (!QFile::copy(templatePath(name), target))
        return QString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    return target;
}

bool openDirect(const QString &connection, const QString &driver, const QString &path, const QString &password,
                QString *error)
{
    loadPlugins();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
    db.setDatabaseName(path);
    if (!password.isEmpty()) {
        db.setUserName(QStringLiteral("admin"));
        db.setPassword(password);
    }
    const bool ok = db.open();
    if (!ok && error)
        *error = db.lastError().text();
    return ok;
}

QStringList column(const QString &connection, const QString &sql, bool *ok)
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    const bool done = q.exec(sql);
    if (ok)
        *ok = done;
    while (done && q.next())
        out << q.value(0).toString();
    return out;
}

void closeDirect(const QString &connection)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

namespace {
const char kHolder[] = "holder";
}

bool holdFile(const QString &path, const QString &driver, const QString &password)
{
    if (!openDirect(QLatin1String(kHolder), driver, path, password))
        return false;
    bool ok = false;
    column(QLatin1String(kHolder), QStringLiteral("BEGIN"), &ok);
    if (ok)
        column(QLatin1String(kHolder), QStringLiteral("SELECT count(*) FROM sqlite_master"), &ok);
    return ok;
}

void releaseHeldFile()
{
    column(QLatin1String(kHolder), QStringLiteral("ROLLBACK"));
    closeDirect(QLatin1String(kHolder));
}

bool truncateFile(const QString &path, qint64 bytes)
{
    QFile f(path);
    return f.resize(bytes);
}

bool scribble(const QString &path, quint32 seed, int count, qint64 from, qint64 to)
{
    constexpr int kRunBytes = 24;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const qint64 end = to < 0 ? f.size() : qMin(to, f.size());
    if (end <= from + kRunBytes)
        return false;
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        QByteArray run(kRunBytes, '\0');
        for (char &c : run)
            c = char(rng.bounded(256));
        if (!f.seek(from + qint64(rng.bounded(int(end - from - kRunBytes)))) || f.write(run) != run.size())
            return false;
    }
    return true;
}

bool malform(const QString &path, const QString &driver, const QString &password)
{
    const QString c = QStringLiteral("malform");
    if (!openDirect(c, driver, path, password))
        return false;
    bool ok = false;
    const QStringList tables = column(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 1 "
                                                        "ORDER BY rootpage"), &ok);
    if (ok && tables.size() >= 2) {
        column(c, QStringLiteral("PRAGMA writable_schema = ON"), &ok);
        column(c, QStringLiteral("UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM sqlite_master WHERE name = '%1') "
                                 "WHERE name = '%2'")
                      .arg(tables.at(0), tables.at(1)),
               &ok);
    }
    closeDirect(c);
    return ok && tables.size() >= 2;
}

bool breakPlainPage(const QString &path)
{
    const QString c = QStringLiteral("breakpage");
    if (!openDirect(c, QStringLiteral("QSQLITE"), path, QString()))
        return false;
    bool ok = false;
    const QStringList root = column(c, QStringLiteral("SELECT max(rootpage) FROM sqlite_master WHERE type = 'table'"), &ok);
    const QStringList pageSize = column(c, QStringLiteral("PRAGMA page_size"));
    closeDirect(c);
    const qint64 page = root.value(0).toLongLong();
    const qint64 bytes = pageSize.value(0).toLongLong();
    constexpr char kNoPageType = 0x7f;
    QFile f(path);
    return ok && page > 1 && bytes > 0 && f.open(QIODevice::ReadWrite) && f.seek((page - 1) * bytes)
        && f.putChar(kNoPageType);
}

bool Receiver::waitFor(int count, int timeoutMs)
{
    return kvtest::waitUntil([&] { return replies.size() >= count; }, timeoutMs);
}

void Receiver::customEvent(QEvent *event)
{
    auto *e = dynamic_cast<QDataBaseEvent *>(event);
    if (!e)
        return;
    replies.append({int(e->type()), e->operation(), e->result(), e->text(), e->ids(), e->user()});
}

Databases::Databases(const QString &baseKey)
{
    loadPlugins();
    if (!m_dir.isValid())
        return;
    if (copyTemplate(QStringLiteral("base.db"), m_dir.path()).isEmpty()
        || copyTemplate(QStringLiteral("Alarm.db"), m_dir.path()).isEmpty()
        || copyTemplate(QStringLiteral("Local.db"), m_dir.path()).isEmpty())
        return;
    if (!baseKey.isEmpty()) {
        // Read by the worker as it opens the file, so set before its start.
        DataBaseWrap::setDatabasePassword(baseKey);
        m_keySet = true;
    }
    DataBaseWrap *base = DataBaseWrap::getSqlDB(QStringLiteral("base"));
    base->setPwdExist(true);
    base->setDBpath(basePath());
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(m_dir.path() + QStringLiteral("/Alarm.db"));
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->setDBpath(m_dir.path() + QStringLiteral("/Local.db"));
    bool opened = false;
    base->sendSqlexec([&opened](kvDataBase *db) { opened = db && db->getQuery(); });
    m_ok = opened;
}

Databases::~Databases()
{
    releaseConnections();
    if (m_keySet)
        DataBaseWrap::setDatabasePassword(QString());
}

QStringList localColumn(const QString &sql)
{
    QStringList out;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (!q.exec(sql)) {
            out << QStringLiteral("<failed>");
            return;
        }
        while (q.next())
            out << q.value(0).toString();
    });
    return out;
}

QStringList baseRows(const QString &sql)
{
    QStringList out;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        if (!q.exec(sql))
            out << QStringLiteral("<failed>");
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char(' '));
        }
    });
    return out;
}

} // namespace dbtest
