#include "CMergerCfgAndDatabase.h"

#include "DataBaseWrap.h"
#include "KvIniFile.h"

#include <QVariant>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

namespace {

const char kOlderConnection[] = "sqlite_connection_back";
const char kCurrentConnection[] = "sqlite_connection";
const char kLanguageCurrent[] = "function-customize/LanguageCurrent";
const char kLanguageMask[] = "function-customize/LanguageMask";

QString quoted(const QString &identifier)
{
    QString id = identifier;
    id.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

bool readable(QSqlDatabase &db)
{
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && probe.next();
}

// Opens `path` with the plain driver, or encrypted with the database password
// when the plain driver cannot read it. Null when neither can.
QSqlDatabase *openReadable(const QString &connection, const QString &path)
{
    {
        auto *db = new QSqlDatabase(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection));
        db->setDatabaseName(path);
        if (db->open() && readable(*db))
            return db;
        db->close();
        delete db;
        QSqlDatabase::removeDatabase(connection);
    }
    auto *db = new QSqlDatabase(QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), connection));
    db->setDatabaseName(path);
    db->setUserName(QStringLiteral("admin"));
    db->setPassword(DataBaseWrap::databasePassword());
    if (db->isValid() && db->open() && readable(*db))
        return db;
    qDebug() << "merge: cannot read" << path << db->lastError().text();
    db->close();
    delete db;
    QSqlDatabase::removeDatabase(connection);
    return nullptr;
}

QStringList userTables(QSqlDatabase &db)
{
    QStringList out;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"))) {
        while (q.next())
            out << q.value(0).toString();
    }
    return out;
}

struct Column {
    QString name;
    QString type;
};

bool tableColumns(QSqlQuery &query, const QString &table, QList<Column> &out)
{
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        return false;
    while (query.next())
        out.append({query.value(1).toString(), query.value(2).toString()});
    return true;
}

} // namespace

bool CMergerCfgAndDatabase::MergerConfig(const QString &current, const QString &older, bool removeOlder)
{
    if (!QFileInfo::exists(older))
        return true;
    const QVariantMap olderKeys = kv::readIniFile(older);
    const QVariantMap currentKeys = kv::readIniFile(current);
    QVariantMap taken;
    if (olderKeys.contains(QLatin1String(kLanguageCurrent))) {
        const uint mask = currentKeys.value(QLatin1String(kLanguageMask), 1).toUInt();
        const uint language = olderKeys.value(QLatin1String(kLanguageCurrent), 1).toUInt();
        if ((mask & language) != 0)
            taken.insert(QLatin1String(kLanguageCurrent), language);
    }
    for (auto it = olderKeys.cbegin(); it != olderKeys.cend(); ++it) {
        if (!currentKeys.contains(it.key()))
            taken.insert(it.key(), it.value());
    }
    // The backup goes only once the settings file holds what it gave: a
    // file the disk could not take leaves both as they were.
    const bool written = taken.isEmpty() || kv::updateIniFile(current, [&taken](QSettings &ini) {
        for (auto it = taken.cbegin(); it != taken.cend(); ++it)
            ini.setValue(it.key(), it.value());
    });
    if (!written) {
        qWarning() << "merge: the settings file could not take the older settings, which stay in" << older;
        return false;
    }
    if (removeOlder)
        QFile::remove(older);
    return true;
}

void CMergerCfgAndDatabase::CloseDbAndDelFile(QSqlDatabase *&older, QSqlDatabase *&current,
                                              const QString &olderPath, bool removeOlder)
{
    for (QSqlDatabase **db : {&older, &current}) {
        if (*db) {
            const QString name = (*db)->connectionName();
            (*db)->close();
            delete *db;
            *db = nullptr;
            QSqlDatabase::removeDatabase(name);
        }
    }
    if (removeOlder)
        QFile::remove(olderPath);
}

bool CMergerCfgAndDatabase::MergerDatabase(const QString &current, const QString &older, bool removeOlder)
{
    if (!QFileInfo::exists(older))
        return true;
    QSqlDatabase *olderDb = openReadable(QLatin1String(kOlderConnection), older);
    QSqlDatabase *currentDb = olderDb ? openReadable(QLatin1String(kCurrentConnection), current) : nullptr;
    if (!olderDb || !currentDb) {
        // Nothing was merged: the backup stays for a client that can read it.
        CloseDbAndDelFile(olderDb, currentDb, older, false);
        return true;
    }

    bool ok = true;
    {
        QStringList olderTables = userTables(*olderDb);
        const QStringList currentTables = userTables(*currentDb);
        olderTables.removeAll(QStringLiteral("sqlite_sequence"));
        olderTables.removeAll(QStringLiteral("sqlite_stat1"));
        for (int i = olderTables.size() - 1; i >= 0; --i) {
            if (olderTables.at(i).contains(QLatin1String("old"), Qt::CaseInsensitive))
                olderTables.removeAt(i);
        }
        QSqlQuery olderQuery(*olderDb);
        QSqlQuery currentQuery(*currentDb);
        for (const QString &table : olderTables) {
            if (!currentTables.contains(table))
                continue;
            if (!MergerTwoTable(olderQuery, currentQuery, table)) {
                qDebug() << "merge failed at table" << table;
                ok = false;
                break;
            }
        }
    }
    // A failed merge leaves the backup in place: the caller restores the
    // template, and the older data must not be lost with it.
    CloseDbAndDelFile(olderDb, currentDb, older, removeOlder && ok);
    return ok;
}

bool CMergerCfgAndDatabase::MergerTwoTable(QSqlQuery &older, QSqlQuery &current, const QString &table)
{
    QList<Column> olderColumns;
    QList<Column> currentColumns;
    if (!tableColumns(older, table, olderColumns) || !tableColumns(current, table, currentColumns))
        return false;

    QStringList olderNames;
    QStringList currentNames;
    for (const Column &c : olderColumns)
        olderNames << c.name;
    for (const Column &c : currentColumns)
        currentNames << c.name;

    QString columnList;
    if (olderNames != currentNames) {
        QStringList quotedNames;
        for (const QString &name : olderNames) {
            if (!currentNames.contains(name))
                return false;
            quotedNames << quoted(name);
        }
        columnList = QLatin1Char('(') + quotedNames.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QStringList selectNames;
    for (const QString &name : olderNames)
        selectNames << quoted(name);
    if (!older.exec(QStringLiteral("SELECT %1 FROM %2").arg(selectNames.join(QLatin1Char(',')), quoted(table))))
        return false;

    QStringList marks;
    for (int i = 0; i < olderColumns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1%2 VALUES(%3)")
                               .arg(quoted(table), columnList, marks.join(QLatin1Char(',')));
    if (!current.prepare(insert))
        return false;
    while (older.next()) {
        for (int i = 0; i < olderColumns.size(); ++i) {
            const QVariant v = older.value(i);
            if (olderColumns.at(i).type == QLatin1String("INTEGER"))
                current.bindValue(i, v.isNull() ? qlonglong(0) : v.toLongLong());
            else
                current.bindValue(i, v.isNull() ? QString(QLatin1String("")) : v.toString());
        }
        if (!current.exec()) {
            qDebug() << "merge insert failed:" << current.lastError().text();
            return false;
        }
    }
    return true;
}
