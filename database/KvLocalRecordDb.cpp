#include "KvLocalRecordDb.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "DataBaseWrap.h"
#include "KvClock.h"
#include "KvLocalRecordFileInfo.h"

#include <QDebug>
#include <QLocale>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace kvlocalrec {

namespace {
const char *const kTimePattern = "yyyyMMdd hh:mm:ss";
const char *const kDayPattern = "yyyyMMdd";
constexpr int kMinYear = 1000;
constexpr int kMaxYear = 9999;
QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
} // namespace

QString timeText(const QDateTime &time)
{
    // Empty text, never NULL: the searches compare texts.
    return time.isNull() ? QString(QLatin1String("")) : english().toString(time, QLatin1String(kTimePattern));
}

QDateTime timeFromText(const QString &text)
{
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, QLatin1String(kTimePattern));
}

QDateTime now() { return QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()); }

QString quoted(const QString &tableName)
{
    QString inner = tableName;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString dayTableName(const QString &base, const QDate &day)
{
    if (!day.isValid() || day.year() < kMinYear || day.year() > kMaxYear)
        return QString();
    return QStringLiteral("%1_%2").arg(base, english().toString(day, QLatin1String(kDayPattern)));
}

QDate tableDay(const QString &base, const QString &name)
{
    if (!name.startsWith(base + QLatin1Char('_')))
        return QDate();
    const QString day = name.mid(base.size() + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{8}$"));
    if (!digits.match(day).hasMatch())
        return QDate();
    return QDate::fromString(day, QLatin1String(kDayPattern));
}

QString fileTableName(const QString &base, const QString &filePath)
{
    QStringList parts = filePath.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QString();
    parts.removeLast();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{8}$"));
    if (!digits.match(parts.last()).hasMatch())
        return QString();
    return dayTableName(base, QDate::fromString(parts.last(), QLatin1String(kDayPattern)));
}

QStringList dayTables(QSqlDatabase &db, const QString &base, bool ascending)
{
    QStringList names;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB :pattern ORDER BY name %1")
                  .arg(ascending ? QLatin1String("ASC") : QLatin1String("DESC")));
    q.bindValue(QStringLiteral(":pattern"), base + QStringLiteral("_[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]"));
    if (q.exec()) {
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (tableDay(base, name).isValid())
                names << name;
        }
    }
    return names;
}

bool outdated(QDate &date, const QString &tableName, int days)
{
    if (tableName.isEmpty())
        return false;
    date = QDate::fromString(tableName.section(QLatin1Char('_'), 1), QLatin1String(kDayPattern));
    if (days == 0)
        return true;
    if (days < 0)
        return false;
    if (!date.isValid())
        return true;
    return date.addDays(days) <= now().date();
}

bool tableExists(const QString &tableName)
{
    bool found = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = :name"));
        q.bindValue(QStringLiteral(":name"), tableName);
        found = q.exec() && q.next();
    });
    return found;
}

bool dropTable(const QString &tableName)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        ok = q.exec(QStringLiteral("DROP TABLE %1").arg(quoted(tableName)));
        if (!ok)
            qDebug() << "sql errno:" << q.lastError().text();
    });
    return ok;
}

bool lockRows(const QString &tableName, const QList<quint64> &ids, bool lock)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        const bool begun = db->beginTransaction();
        QSqlQuery q(*db->getDB());
        ok = q.prepare(QStringLiteral("UPDATE %1 SET Lock = :Lock WHERE ID = :ID").arg(quoted(tableName)));
        for (quint64 id : ids) {
            if (!ok)
                break;
            q.bindValue(QStringLiteral(":Lock"), lock);
            q.bindValue(QStringLiteral(":ID"), qint64(id));
            if (!q.exec()) {
                qDebug() << "sql errno:" << q.lastError().text();
                ok = false;
            }
        }
        if (!db->commitOrUndo(begun))
            ok = false;
    });
    return ok;
}

bool takeDeviceTime(KvLocalRecordFileInfo &record, const QDateTime &deviceTime)
{
    if (record.start.isNull())
        record.start = deviceTime;
    else if (record.end.isNull())
        record.end = deviceTime;
    if (record.saveStartTime.isNull())
        record.saveStartTime = deviceTime;
    else if (record.saveTime.isNull())
        record.saveTime = deviceTime;
    return !record.start.isNull() && !record.end.isNull();
}

void applySpan(KvLocalRecordFileInfo &record, const QDateTime &begin, const QDateTime &end)
{
    record.start = begin;
    record.end = end;
    if (record.saveStartTime.isValid() && begin.isValid() && end.isValid())
        record.saveTime = record.saveStartTime.addSecs(begin.secsTo(end));
    record.hasTimes = record.start.isValid() && record.end.isValid();
}

KvLocalRecordFileInfo nextPart(const KvLocalRecordFileInfo &ended, const QString &next, const QDateTime &now)
{
    KvLocalRecordFileInfo part;
    part.deviceId = ended.deviceId;
    part.channelId = ended.channelId;
    part.vendor = ended.vendor;
    part.recordType = ended.recordType;
    part.path = next;
    part.start = now;
    part.saveStartTime = now;
    return part;
}

bool insideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    QString root = QDir::cleanPath(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(root);
}

QByteArray fileSystemOf(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath() || parent.isEmpty())
            return QByteArray();
        info.setFile(parent);
    }
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid())
        return QByteArray();
    return storage.rootPath().toUtf8() + '\0' + storage.device();
}

} // namespace kvlocalrec
