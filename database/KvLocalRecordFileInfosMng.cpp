#include "KvLocalRecordFileInfosMng.h"

#include "KvLocalAlarmTable.h"
#include "KvLocalOpenRecordTable.h"

#include <QFileInfo>
#include <QMutexLocker>

namespace {
constexpr qint64 kKiB = 1024;
constexpr quint64 kHalfSecondUs = 500000;
constexpr quint64 kSecondUs = 1000000;
} // namespace

KvLocalRecordFileInfosMng::KvLocalRecordFileInfosMng(QObject *parent) : QObject(parent) {}

QDateTime KvLocalRecordFileInfosMng::fromMicroseconds(quint64 us)
{
    return QDateTime::fromSecsSinceEpoch(qint64((us + kHalfSecondUs) / kSecondUs), Qt::UTC);
}

bool KvLocalRecordFileInfosMng::addRecordFile(quint64 channelId, quint64 deviceId, int factory, const QString &path)
{
    KvLocalRecordFileInfo entry;
    entry.channelId = channelId;
    entry.deviceId = deviceId;
    entry.vendor = factory;
    entry.path = path;
    entry.saveStartTime = kvlocalrec::now();
    return addRecordFile(entry);
}

bool KvLocalRecordFileInfosMng::addRecordFile(KvLocalRecordFileInfo &entry)
{
    const bool ok = KvLocalRecordFileInfoTable().addRecordFile(entry);
    if (ok) {
        RecFileInfo rec;
        rec.tableName = KvLocalRecordFileInfoTable::getTableName(entry.path);
        rec.id = entry.id;
        rec.filePath = entry.path;
        {
            QMutexLocker g(&m_filesLock);
            m_openFiles.insert(entry.channelId, OpenFile{rec, entry.deviceId, entry.vendor});
        }
        // Until its times are written the row is listed as open: a run cut
        // off meanwhile leaves them to the next start.
        KvLocalOpenRecordTable::add(KvLocalOpenRecordTable::ScheduleRecord, entry, rec.tableName, rec.id);
    }
    return ok;
}

bool KvLocalRecordFileInfosMng::finish(quint64 channelId, const QDateTime &start, const QDateTime &end, RecFileInfo &rec,
                                       bool &keep)
{
    {
        QMutexLocker g(&m_filesLock);
        if (!m_openFiles.contains(channelId))
            return false;
        rec = m_openFiles.take(channelId).rec;
    }
    closeRow(rec, start, end, keep);
    return true;
}

void KvLocalRecordFileInfosMng::closeRow(RecFileInfo &rec, const QDateTime &start, const QDateTime &end, bool &keep)
{
    rec.startTime = start;
    rec.endTime = end;
    rec.saveTime = kvlocalrec::now();
    const QFileInfo file(rec.filePath);
    keep = file.exists() && file.size() / kKiB >= kMinKeptKiB;
    if (!keep) {
        KvLocalRecordFileInfoTable().delRecordFilebyID(rec);
        KvLocalOpenRecordTable::remove(rec.filePath);
    }
}

void KvLocalRecordFileInfosMng::storeTimes(const RecFileInfo &rec)
{
    KvLocalRecordFileInfoTable().updateRecordFile(rec);
    KvLocalOpenRecordTable::remove(rec.filePath);
}

void KvLocalRecordFileInfosMng::updateVideoTimes(quint64 channelId, const QDateTime &start, const QDateTime &end)
{
    RecFileInfo rec;
    bool keep = false;
    if (finish(channelId, start, end, rec, keep) && keep)
        storeTimes(rec);
}

void KvLocalRecordFileInfosMng::updateVideoTimes(quint64 channelId, quint64 startUs, quint64 endUs)
{
    updateVideoTimes(channelId, fromMicroseconds(startUs), fromMicroseconds(endUs));
}

bool KvLocalRecordFileInfosMng::splitFile(const QString &ended, const QString &next, quint64 startUs, quint64 endUs)
{
    quint64 channelId = 0;
    OpenFile open;
    {
        // The engine's cycle adds and ends files on its own thread.
        QMutexLocker g(&m_filesLock);
        auto it = m_openFiles.begin();
        while (it != m_openFiles.end() && it->rec.filePath != ended)
            ++it;
        if (it == m_openFiles.end())
            return false;
        channelId = it.key();
        open = *it;
        m_openFiles.erase(it);
    }
    // The ended file gets its own span now; the recording's end gives the
    // last file its own.
    bool keep = false;
    closeRow(open.rec, fromMicroseconds(startUs), fromMicroseconds(endUs), keep);
    if (keep)
        storeTimes(open.rec);
    KvLocalRecordFileInfo part;
    part.channelId = channelId;
    part.deviceId = open.deviceId;
    part.vendor = open.factory;
    part.path = next;
    part.saveStartTime = kvlocalrec::now();
    addRecordFile(part);
    return true;
}

void KvLocalRecordFileInfosMng::addStopFiles(quint64 channelId, const QDateTime &start, const QDateTime &end)
{
    RecFileInfo rec;
    bool keep = false;
    if (finish(channelId, start, end, rec, keep) && keep) {
        QMutexLocker g(&m_filesLock);
        m_stopFiles << rec;
    }
}

void KvLocalRecordFileInfosMng::addStopFiles(quint64 channelId, quint64 startUs, quint64 endUs)
{
    addStopFiles(channelId, fromMicroseconds(startUs), fromMicroseconds(endUs));
}

void KvLocalRecordFileInfosMng::saveStopFile()
{
    QList<RecFileInfo> stopped;
    {
        QMutexLocker g(&m_filesLock);
        stopped.swap(m_stopFiles);
    }
    if (stopped.isEmpty())
        return;
    KvLocalRecordFileInfoTable().updateRecordFile(stopped);
    for (const RecFileInfo &rec : qAsConst(stopped))
        KvLocalOpenRecordTable::remove(rec.filePath);
}

bool KvLocalRecordFileInfosMng::delRecordFile(const KvLocalRecordFileInfo &entry)
{
    const bool ok = KvLocalRecordFileInfoTable().delRecordFile(entry);
    if (ok) {
        QMutexLocker g(&m_filesLock);
        m_openFiles.remove(entry.channelId);
    }
    return ok;
}

bool KvLocalRecordFileInfosMng::delTableByPath(const QString &path)
{
    const QString table = KvLocalRecordFileInfoTable::getTableName(path);
    if (table.isEmpty() || !KvLocalRecordFileInfoTable().getAllRecordFilesEx(table).isEmpty())
        return false;
    return delTableByName(table);
}

bool KvLocalRecordFileInfosMng::delTableByName(const QString &tableName)
{
    const QDate day = kvlocalrec::tableDay(QLatin1String(KvLocalRecordFileInfoTable::kBaseName), tableName);
    if (day.isValid() && m_flags)
        m_flags->deleteLocalAlarm(day, kScheduleRecord);
    return KvLocalRecordFileInfoTable().delTableByName(tableName);
}

bool KvLocalRecordFileInfosMng::delRecordFileByID(const QString &tableName, const QList<quint64> &ids)
{
    return KvLocalRecordFileInfoTable().delRecordFileByID(tableName, ids);
}

bool KvLocalRecordFileInfosMng::lockRecordFile(const QDate &day, const QList<quint64> &ids, bool lock)
{
    return KvLocalRecordFileInfoTable().lockRecordFile(day, ids, lock);
}

QString KvLocalRecordFileInfosMng::getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days, bool &allUnlocked)
{
    return KvLocalRecordFileInfoTable().getOldestRecordFile(out, days, allUnlocked);
}

QString KvLocalRecordFileInfosMng::getOldestRecordFile(QList<KvLocalRecordFileInfo> &out, int days,
                                                       const QStringList &folders, bool &allUnlocked)
{
    return KvLocalRecordFileInfoTable().getOldestRecordFile(out, days, folders, allUnlocked);
}
