#include "KvLocalAlarmTable.h"

#include "DataBaseWrap.h"
#include "KvCustomEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtEndian>

namespace {

DataBaseWrap *flagsDb() { return DataBaseWrap::getSqlDB(QStringLiteral("Local")); }

bool flagsDbUsable(kvDataBase *db) { return db && db->getQuery(); }

QString dayColumn(int day) { return QStringLiteral("day%1").arg(day); }

big_uint &half(localflag &flag, int fileType) { return fileType == MonPicture ? flag.pictures : flag.video; }

bool tableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name"));
    q.bindValue(QStringLiteral(":name"), table);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

// The last row's cell of the day (zero when none); false when the select failed.
bool readCell(QSqlDatabase &db, const QString &table, int day, quint64 channelId, localflag &cell)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE ChannelID = :ChannelID").arg(dayColumn(day), table));
    q.bindValue(QStringLiteral(":ChannelID"), qint64(channelId));
    if (!q.exec())
        return false;
    cell = localflag();
    while (q.next())
        cell = KvLocalAlarmTable::byteArrayToFlag(q.value(0).toByteArray());
    return true;
}

void writeCell(QSqlDatabase &db, const QString &table, int day, quint64 channelId, const localflag &cell)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 = :cell WHERE ChannelID = :ChannelID").arg(table, dayColumn(day)));
    q.bindValue(QStringLiteral(":cell"), KvLocalAlarmTable::flagTobyteArray(cell));
    q.bindValue(QStringLiteral(":ChannelID"), qint64(channelId));
    if (!q.exec())
        qDebug() << "sql errno:" << q.lastError().text();
}

} // namespace

KvLocalAlarmTable::KvLocalAlarmTable(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<localflag>();
    qRegisterMetaType<QList<localflag>>();
}

QString KvLocalAlarmTable::tableName(const QDate &day)
{
    if (!day.isValid() || day.year() < 1000 || day.year() > 9999)
        return QString();
    return QStringLiteral("TLocalAlarm") + QLocale(QLocale::English, QLocale::UnitedStates).toString(day, QStringLiteral("yyyyMM"));
}

QByteArray KvLocalAlarmTable::flagTobyteArray(const localflag &flag)
{
    QByteArray cell(kCellBytes, '\0');
    const quint64 words[] = {flag.pictures.low, flag.pictures.high, flag.video.low, flag.video.high};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian(words[i], cell.data() + i * 8);
    return cell;
}

localflag KvLocalAlarmTable::byteArrayToFlag(const QByteArray &bytes)
{
    QByteArray cell = bytes.left(kCellBytes);
    cell.append(QByteArray(kCellBytes - cell.size(), '\0'));
    localflag f;
    f.pictures.low = qFromLittleEndian<quint64>(cell.constData());
    f.pictures.high = qFromLittleEndian<quint64>(cell.constData() + 8);
    f.video.low = qFromLittleEndian<quint64>(cell.constData() + 16);
    f.video.high = qFromLittleEndian<quint64>(cell.constData() + 24);
    return f;
}

void KvLocalAlarmTable::updateLocalAlarm(const QDate &day, quint64 channelId, int type, int fileType)
{
    const QString table = tableName(day);
    if (table.isEmpty() || type < 0 || type >= 128)
        return;
    flagsDb()->postSqlexec([=](kvDataBase *db) {
        if (!flagsDbUsable(db))
            return;
        QSqlDatabase &sql = *db->getDB();
        if (!tableExists(sql, table)) {
            QStringList columns;
            for (int d = 1; d <= day.daysInMonth(); ++d)
                columns << dayColumn(d) + QStringLiteral(" BLOB");
            QSqlQuery create(sql);
            if (!create.exec(QStringLiteral("CREATE TABLE %1(ChannelID INTEGER,%2)").arg(table, columns.join(QLatin1Char(',')))))
                qDebug() << "sql errno:" << create.lastError().text();
        }
        QSqlQuery count(sql);
        count.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE ChannelID = :ChannelID LIMIT 1").arg(table));
        count.bindValue(QStringLiteral(":ChannelID"), qint64(channelId));
        if (!count.exec() || !count.next())
            return;
        if (count.value(0).toInt() != 0) {
            localflag cell;
            if (!readCell(sql, table, day.day(), channelId, cell))
                return;
            half(cell, fileType).set(type);
            writeCell(sql, table, day.day(), channelId, cell);
            return;
        }
        QStringList names{QStringLiteral("ChannelID")};
        QStringList marks{QStringLiteral("?")};
        for (int d = 1; d <= day.daysInMonth(); ++d) {
            names << dayColumn(d);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert(sql);
        insert.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        insert.addBindValue(qint64(channelId));
        for (int d = 1; d <= day.daysInMonth(); ++d) {
            localflag cell;
            if (d == day.day())
                half(cell, fileType).set(type);
            insert.addBindValue(flagTobyteArray(cell));
        }
        if (!insert.exec())
            qDebug() << "sql errno:" << insert.lastError().text();
    });
}

QMap<quint64, QPair<QDate, int>> &KvLocalAlarmTable::pendingOf(int type)
{
    if (type == kScheduleRecord)
        return m_schedule;
    if (type == kManualRecord)
        return m_manual;
    return m_alarm;
}

void KvLocalAlarmTable::addRecordToList(const QDate &day, quint64 channelId, int type)
{
    pendingOf(type).insert(channelId, qMakePair(day, type));
}

void KvLocalAlarmTable::addRecordToDB(quint64 channelId, int type)
{
    QMap<quint64, QPair<QDate, int>> &pending = pendingOf(type);
    if (!pending.contains(channelId))
        return;
    const QPair<QDate, int> entry = pending.take(channelId);
    updateLocalAlarm(entry.first, channelId, entry.second, MonVideo);
}

void KvLocalAlarmTable::searchFlagsByMon(const QDate &month, quint64 channelId, QObject *receiver)
{
    const QPointer<QObject> target(receiver);
    const QString table = tableName(month);
    flagsDb()->postSqlexec([=](kvDataBase *db) {
        QList<localflag> flags;
        if (flagsDbUsable(db) && !table.isEmpty()) {
            QSqlQuery q(*db->getDB());
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE ChannelID = :ChannelID").arg(table));
            q.bindValue(QStringLiteral(":ChannelID"), qint64(channelId));
            if (q.exec()) {
                while (q.next()) {
                    for (int d = 1; d <= month.daysInMonth(); ++d)
                        flags << byteArrayToFlag(q.value(d).toByteArray());
                }
            }
        }
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(kMonthFlagsEvent, channelId, month, QVariant::fromValue(flags)));
    });
}

void KvLocalAlarmTable::clearLocalAlarm(const QDate &day, const QList<quint64> &channels, big_uint types, int fileType)
{
    const QString table = tableName(day);
    if (table.isEmpty() || channels.isEmpty())
        return;
    flagsDb()->postSqlexec([=](kvDataBase *db) {
        if (!flagsDbUsable(db))
            return;
        for (quint64 ch : channels) {
            localflag cell;
            if (!readCell(*db->getDB(), table, day.day(), ch, cell))
                continue;
            big_uint &h = half(cell, fileType);
            h.low &= ~types.low;
            h.high &= ~types.high;
            writeCell(*db->getDB(), table, day.day(), ch, cell);
        }
    });
}

void KvLocalAlarmTable::deleteLocalAlarm(const QDate &day, int type)
{
    const QString table = tableName(day);
    if (table.isEmpty())
        return;
    flagsDb()->postSqlexec([=](kvDataBase *db) {
        if (!flagsDbUsable(db))
            return;
        QSqlQuery q(*db->getDB());
        if (!q.exec(QStringLiteral("SELECT ChannelID, %1 FROM %2").arg(dayColumn(day.day()), table)))
            return;
        QList<QPair<quint64, localflag>> cells;
        while (q.next())
            cells << qMakePair(quint64(q.value(0).toLongLong()), byteArrayToFlag(q.value(1).toByteArray()));
        const quint64 keep = (quint64(1) << kManualRecord) | (quint64(1) << kScheduleRecord);
        for (auto &c : cells) {
            if (type == kManualRecord || type == kScheduleRecord)
                c.second.video.low &= ~(quint64(1) << type);
            else
                c.second.video.low &= keep;
            writeCell(*db->getDB(), table, day.day(), c.first, c.second);
        }
    });
}
