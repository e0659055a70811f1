/*
 * Scans the recording folders from a worker, moves the recording on when its folder fills up, and
 * deletes old files when space or the kept days call for it. A pass of scanDisk judges the folder
 * rows under m_mutex, then queries the index, deletes and emits signals without it. The batches
 * m_old and m_outdate carry candidate files from the query to the deletion, and survive to a later
 * pass when nothing was due. Each pass ends with a check of the client's picture and video folders
 * and a report on whether recording runs.
 */
#include "kvLocalDiskMng.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalDisk.h"
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfosMng.h"
#include "Model_ServiceLocator.h"
#include "kvDiskWorkThreadWrap.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// The file dialogs' last folder is read and written on the GUI thread without
// a lock; the scan's thread hands its value over there instead of writing it.
void keepAsLastFolder(const QString &folder)
{
    // Without an application object the value is dropped. The lambda holds its own copy of the
    // folder, since it runs after this call has returned.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [folder] { Model_ServiceLocator::s_bcurPath = folder; }, Qt::QueuedConnection);
}

} // namespace

kvLocalDiskMng::kvLocalDiskMng(QObject *parent) : QObject(parent) {}

kvLocalDiskMng::~kvLocalDiskMng()
{
    // The worker's callback uses this object, so the worker has to go before the members are
    // destroyed.
    delete m_worker;
    m_worker = nullptr;
}

void kvLocalDiskMng::setFolders(const QList<KvRecordDiskRow> &rows)
{
    QMutexLocker lock(&m_mutex);
    m_rows = rows;
}

QList<KvRecordDiskRow> kvLocalDiskMng::folders()
{
    // The caller gets a copy and can walk it without the lock while a scan changes the rows.
    QMutexLocker lock(&m_mutex);
    return m_rows;
}

QString kvLocalDiskMng::getRecrodDir()
{
    QMutexLocker lock(&m_mutex);
    for (const KvRecordDiskRow &r : qAsConst(m_rows))
        if (r.kind == KvRecordDiskRow::kCurrent)
            return r.path;
    // Empty when no row is current, as after a full folder was demoted and no successor had space.
    return QString();
}

void kvLocalDiskMng::setFileIndex(KvLocalRecordFileInfosMng *index) { m_index = index; }

void kvLocalDiskMng::setRecordingChannels(std::function<int()> count)
{
    QMutexLocker lock(&m_mutex);
    m_recordingChannels = std::move(count);
}

void kvLocalDiskMng::setRecordingProbe(std::function<bool()> probe)
{
    QMutexLocker lock(&m_mutex);
    m_recordingProbe = std::move(probe);
}

void kvLocalDiskMng::setOverwriteDays(int days) { m_overwriteDays = days; }

int kvLocalDiskMng::overwriteDays() const
{
    // Read once, so the value tested is the value returned. -2 means "ask the settings"; any other
    // value, 0 and negative ones included, overrides them. Without a settings object the answer is
    // 0.
    const int days = m_overwriteDays.load();
    if (days != -2)
        return days;
    const KvAppSettings *s = KvAppSettings::instance();
    return s ? s->localRecord_overwriteIndex.value() : 0;
}

KvLocalRecordFileInfosMng *kvLocalDiskMng::fileIndex() const
{
    KvLocalRecordFileInfosMng *index = m_index.load();
    return index ? index : Model_ServiceLocator::getLocalRecFiles();
}

void kvLocalDiskMng::initDiskMng()
{
    // An existing worker is kept, so a repeated call starts no second scan.
    if (m_worker)
        return;
    m_worker = new kvDiskWorkThreadWrap(this);
    m_worker->startWork(kv::scaledMs(kScanMs), [this] { scanDisk(); }, true);
}

void kvLocalDiskMng::stopDiskMng()
{
    if (m_worker)
        m_worker->stopWork();
}

// Reads m_rows without locking, so the caller holds m_mutex, as it must for isCurSelDirFull and
// getNextDir too. The list has to come in empty, because its size is compared with the count.
bool kvLocalDiskMng::isEveryDirFull(QStringList &fullFolders)
{
    int count = 0;
    for (const KvRecordDiskRow &r : qAsConst(m_rows)) {
        // Rows of other kinds take no part in recording and do not count.
        if (r.kind != KvRecordDiskRow::kStandby && r.kind != KvRecordDiskRow::kCurrent)
            continue;
        ++count;
        // Free space equal to the reserve is already full: with 1000 MiB reserved, 1000 free is
        // full and 1001 is not.
        if (kvlocaldisk::freeMiB(r.path) <= r.reservedMiB)
            fullFolders << r.path;
    }
    // With no usable folder at all the answer is false, so an empty list does not set off the
    // deletion of old files.
    return count > 0 && fullFolders.size() == count;
}

bool kvLocalDiskMng::isCurSelDirFull()
{
    // The counter runs 0, 1, 2, 0, so the free size kept in the row is renewed at every third
    // call, while the space state is judged at each one.
    m_scanCount = m_scanCount < 2 ? m_scanCount + 1 : 0;
    bool demoted = false;
    for (KvRecordDiskRow &r : m_rows) {
        const quint64 free = kvlocaldisk::freeMiB(r.path);
        if (m_scanCount == 0)
            r.freeMiB = free;
        if (r.reservedMiB < free) {
            r.spaceState = 1;
        } else {
            r.spaceState = 0;
            // Only the current row is demoted; the result tells scanDisk to look for a successor.
            if (r.kind == KvRecordDiskRow::kCurrent) {
                r.kind = KvRecordDiskRow::kStandby;
                demoted = true;
            }
        }
    }
    return demoted;
}

bool kvLocalDiskMng::getNextDir(QString &path)
{
    for (KvRecordDiskRow &r : m_rows) {
        // Takes the first standby row with space, in list order. It relies on the states
        // isCurSelDirFull has just set, which also rule out the folder demoted a moment ago.
        // Without a match the path stays untouched.
        if (r.kind == KvRecordDiskRow::kStandby && r.spaceState == 1) {
            r.kind = KvRecordDiskRow::kCurrent;
            path = r.path;
            return true;
        }
    }
    return false;
}

bool kvLocalDiskMng::isNeedDelOldFile(const QStringList &fullFolders)
{
    KvLocalRecordFileInfosMng *index = fileIndex();
    // A batch found earlier but not yet due is used again without a new query.
    if (m_old.files.isEmpty() && index) {
        m_old.ids.clear();
        m_old.table = index->getOldestRecordFile(m_old.files, 0, fullFolders, m_allUnlocked);
    }
    const int days = overwriteDays();
    // With no kept days, any file found may be overwritten.
    if (days <= 0)
        return !m_old.files.isEmpty();
    // Only the first file is tested. With 7 days, one saved on the 1st is due from the 8th, since
    // 1 + 7 <= 8.
    return !m_old.files.isEmpty() && m_old.files.first().saveTime.date().addDays(days) <= kvlocalrec::now().date();
}

bool kvLocalDiskMng::isNeedDelOutDateFile()
{
    const int days = overwriteDays();
    // Below 1 there is no age limit, and nothing is deleted for its age alone.
    if (days < 1)
        return false;
    QDate date;
    KvLocalRecordFileInfosMng *index = fileIndex();
    // The index is queried only while no day table is remembered or the remembered one counts as
    // outdated, which spares the database at the other scans.
    if (index && (m_outdate.table.isEmpty() || kvlocalrec::outdated(date, m_outdate.table, days))) {
        m_outdate.ids.clear();
        m_outdate.files.clear();
        m_outdate.table = index->getOldestRecordFile(m_outdate.files, days, m_allUnlocked);
    }
    // The comparison is strict here: with 7 days, a file of the 1st is due from the 9th, a day
    // later than when space has run out.
    return !m_outdate.files.isEmpty() && m_outdate.files.first().saveTime.date().addDays(days) < kvlocalrec::now().date();
}

namespace {
int tableRows(const QString &table)
{
    // -1 stands for a count that could not be made, so a failed query is not mistaken for an empty
    // table, which the caller would drop.
    int rows = -1;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->getQuery())
            return;
        QSqlQuery q(*db->getDB());
        // A table name cannot be bound as a query parameter, so it goes into the text quoted.
        if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(kvlocalrec::quoted(table))) && q.next())
            rows = q.value(0).toInt();
    });
    return rows;
}
} // namespace

// Deletes the due files of a batch, takes their rows out of the index and, once the day table is
// empty, removes the table and its folders. The result is true only if a file that existed was
// deleted; a missing file just loses its row.
bool kvLocalDiskMng::delOldVideoFile(Batch &batch, bool overwrite)
{
    const int days = overwriteDays();
    bool deleted = false;
    QStringList batchFiles;
    // The paths are copied first because the loop shrinks the list, and delEmptyDir needs them at
    // the end.
    for (const KvLocalRecordFileInfo &f : qAsConst(batch.files))
        batchFiles << f.path;
    // A negative number of days deletes no file here; the batch is only cleared.
    if (!batch.files.isEmpty() && days >= 0) {
        const QDate today = kvlocalrec::now().date();
        // The limit applies only when overwriting with 0 kept days: one file per recording channel
        // and at least one, so 4 channels free up to 4 files. Otherwise every due file in the
        // batch goes.
        int limit = 1;
        if (overwrite && days == 0) {
            std::function<int()> channels;
            {
                QMutexLocker lock(&m_mutex);
                channels = m_recordingChannels;
            }
            // Counted outside the folder mutex: the count takes the engine's.
            limit = qMax(1, channels ? channels() : 1);
        }
        int taken = 0;
        QString lastFolder;
        for (int i = 0; i < batch.files.size();) {
            // A reference into the list: it ends with removeAt, so its id and path are used before
            // that.
            const KvLocalRecordFileInfo &f = batch.files.at(i);
            const bool due = overwrite && days == 0 ? true : f.saveTime.date().addDays(days) <= today;
            const bool missing = !QFileInfo::exists(f.path);
            if (!missing && due)
                lastFolder = QFileInfo(f.path).path();
            if (missing || (due && kvlocaldisk::deleteRecordFile(f.path))) {
                if (!missing)
                    modifyVideoSavePathFlag(f.path);
                batch.ids << f.id;
                // The next file moves into place i, so the loop goes on without counting up. A
                // file that is not due or cannot be deleted is stepped over and keeps its index
                // row.
                batch.files.removeAt(i);
                ++taken;
                if (!missing)
                    deleted = true;
                if (overwrite && days == 0 && taken >= limit)
                    break;
                continue;
            }
            ++i;
        }
        // Handed over once for the batch: only the last folder counts.
        if (!lastFolder.isEmpty())
            keepAsLastFolder(lastFolder);
    }
    if (KvLocalRecordFileInfosMng *index = fileIndex()) {
        // The ids are only meaningful within this batch's table.
        if (!batch.ids.isEmpty())
            index->delRecordFileByID(batch.table, batch.ids);
        // An emptied day table goes; one that still holds rows (locked files,
        // files outside the folders, today's) stays.
        if (!batch.table.isEmpty() && kvlocalrec::tableDay(QStringLiteral("TLocalRecordFileInfo"), batch.table) != kvlocalrec::now().date()
            && tableRows(batch.table) == 0) {
            index->delTableByName(batch.table);
            // The day's folders go with their table.
            delEmptyDir(batchFiles);
        }
    }
    // The table name is kept on purpose: isNeedDelOutDateFile looks at it to decide whether to
    // query again.
    batch.files.clear();
    batch.ids.clear();
    return deleted;
}

void kvLocalDiskMng::modifyVideoSavePathFlag(const QString &filePath)
{
    // Two steps up lead from the file past its day folder to the recording folder:
    // D:/Rec/day/a.mp4 gives D:/Rec.
    const QString root = QFileInfo(QFileInfo(QDir::fromNativeSeparators(filePath)).path()).path();
    // Takes the folder mutex itself; delOldVideoFile calls it with the mutex free.
    QMutexLocker lock(&m_mutex);
    const bool anyCurrent = std::any_of(m_rows.cbegin(), m_rows.cend(),
                                        [](const KvRecordDiskRow &r) { return r.kind == KvRecordDiskRow::kCurrent; });
    for (KvRecordDiskRow &r : m_rows) {
        const QString path = QDir::fromNativeSeparators(r.path);
        // The row may be stored with or without a closing slash, and both forms match.
        if (path != root && path != root + QLatin1Char('/'))
            continue;
        r.spaceState = 1;
        // The freed folder becomes current only if no row was, so a running choice is not replaced
        // and getRecrodDir has an answer again.
        if (!anyCurrent && r.kind == KvRecordDiskRow::kStandby)
            r.kind = KvRecordDiskRow::kCurrent;
    }
}

void kvLocalDiskMng::delEmptyDir(const QStringList &files)
{
    QStringList dayFolders;
    for (const QString &file : files) {
        const int slash = file.lastIndexOf(QLatin1Char('/'));
        // Many files share a day folder, and each folder is tried once. A path without a slash, or
        // with its only one at the start, names no folder to remove.
        if (slash > 0 && !dayFolders.contains(file.left(slash)))
            dayFolders << file.left(slash);
    }
    for (const QString &folder : qAsConst(dayFolders)) {
        if (!QFileInfo(folder).isDir())
            continue;
        const bool removed = kvlocaldisk::removeEmptyFolder(folder);
        qDebug() << "remove dir:" << folder << (removed ? "true" : "false");
    }
}

void kvLocalDiskMng::delEmptyDir()
{
    // Works on a copy, so the mutex is not held during the disk access.
    const QList<KvRecordDiskRow> rows = folders();
    for (const KvRecordDiskRow &r : rows) {
        QString path = r.path;
        if (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const QFileInfo info(path);
        if (info.isFile())
            return;
        if (!info.isDir())
            continue;
        keepAsLastFolder(path);
        const QFileInfoList days = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &day : days) {
            // Only folders named as a valid eight-digit date are candidates; folders with other
            // names stay even when empty.
            if (!QDate::fromString(day.fileName(), QStringLiteral("yyyyMMdd")).isValid())
                continue;
            // Hidden and system entries count as content too.
            if (!QDir(day.absoluteFilePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                continue;
            if (!kvlocaldisk::removeEmptyFolder(day.absoluteFilePath()))
                qDebug() << "rmdir file failure." << day.absoluteFilePath();
        }
    }
}

void kvLocalDiskMng::scanDisk()
{
    QStringList fullFolders;
    QString next;
    bool oldNeed = false;
    bool outdateNeed = false;
    bool everyFull = false;
    bool freshSizes = false;
    {
        QMutexLocker lock(&m_mutex);
        everyFull = isEveryDirFull(fullFolders);
        // The current folder is examined only if not every folder is full, and a successor is
        // sought only after a demotion; otherwise next stays empty and no switch is announced.
        if (!everyFull && isCurSelDirFull())
            getNextDir(next);
        // Sizes are fresh only if isCurSelDirFull ran in this pass and its counter came round to
        // 0.
        freshSizes = !everyFull && m_scanCount == 0;
    }
    // The index queries wait on the database: never under the folder mutex.
    if (everyFull)
        oldNeed = isNeedDelOldFile(fullFolders);
    else
        outdateNeed = isNeedDelOutDateFile();
    if (everyFull) {
        // Told at every scan while no folder is left: a recording started
        // again meanwhile is stopped at once instead of writing on.
        const bool freed = oldNeed && delOldVideoFile(m_old, true);
        if (!freed)
            emit diskPathChange(QString());
    }
    if (outdateNeed)
        delOldVideoFile(m_outdate, false);
    if (!next.isEmpty())
        emit diskPathChange(next);
    if (freshSizes)
        emit UpdataFreesize();
    checkClientFolders();
    // The recording page locks its folder settings while recording runs.
    std::function<bool()> probe;
    std::function<int()> channels;
    {
        // The functions are copied under the mutex and called after it, because the channel count
        // takes the engine's mutex.
        QMutexLocker lock(&m_mutex);
        probe = m_recordingProbe;
        channels = m_recordingChannels;
    }
    // A probe, when set, decides alone; otherwise a channel count above 0 means recording, and
    // with neither set the answer is false.
    emit recordingState(probe ? probe() : channels && channels() > 0);
}

QString kvLocalDiskMng::diskFullText(const QString &folder)
{
    // cleanPath drops a closing slash, so on Windows D:/Rec/ is shown as D:\Rec followed by the
    // text.
    return QDir::toNativeSeparators(QDir::cleanPath(folder)) + QLatin1Char(' ') + LoadStringFromID(kDiskFullText);
}

void kvLocalDiskMng::setClientFolders(const KvClientFolders &folders)
{
    QMutexLocker lock(&m_mutex);
    m_clientFolders = folders;
    // Until the first call the client check returns early and sends no stop flags.
    m_watchClientFolders = true;
}

KvClientFolders kvLocalDiskMng::clientFolders() const
{
    QMutexLocker lock(&m_mutex);
    return m_clientFolders;
}

void kvLocalDiskMng::checkClientFolders()
{
    KvClientFolders c;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_watchClientFolders)
            return;
        c = m_clientFolders;
    }
    // With a device login the device's pair of folders is measured, else the account's.
    const QString picture = c.deviceLogin ? c.devicePicture : c.picture;
    const QString video = c.deviceLogin ? c.deviceVideo : c.video;
    // Each folder is measured at itself (its own file system); with both
    // full the video folder is the one cleaned.
    QString full;
    for (const QString &folder : {picture, video}) {
        // Free space equal to the limit counts as full, and an unset folder is skipped. If both
        // are full, a warning goes out for each.
        if (folder.isEmpty() || kvlocaldisk::freeMiB(folder) > c.limitMiB)
            continue;
        full = folder;
        if (c.warn)
            emit diskFullReq(folder);
    }
    // Built anew at each pass and sent even when no folder is full, so a stop from an earlier pass
    // is not carried over.
    KvStopFlags flags;
    if (!full.isEmpty()) {
        // The alarm snapshots past the kept days go first: from the direct
        // login's picture folder when its path holds the full folder's, else
        // from the account login's, on whichever disk it lies.
        const QString captures =
            c.deviceLogin && !c.devicePicture.isEmpty() && c.devicePicture.contains(full) ? c.devicePicture : c.picture;
        if (!captures.isEmpty())
            pruneAlarmCaptures(captures, c.keepDays);
        delOldAlarmFile(full, c);
        // Measured again after the cleaning: if that made enough room, no writer is stopped.
        if (c.warn && kvlocaldisk::freeMiB(full) <= c.limitMiB) {
            // Only the writers whose folder lies on the full file system stop.
            auto onFull = [&full](const QString &folder) { return !folder.isEmpty() && kvlocaldisk::sameVolume(folder, full); };
            flags.recordAccount = onFull(c.video);
            flags.captureAccount = onFull(c.picture);
            flags.recordDevice = onFull(c.deviceVideo);
            flags.captureDevice = onFull(c.devicePicture);
        }
    }
    emit stopFlags(flags);
}

void kvLocalDiskMng::delOldAlarmFile(const QString &fullFolder, const KvClientFolders &folders)
{
    KvLocalAlarmRecordFileInfoTable *table = m_alarmIndex.load();
    if (!table)
        table = Model_ServiceLocator::getAlarmRecordFile();
    if (!table)
        return;
    // Two files per alarm channel, so 3 channels give 6; a negative count or an unset function
    // gives 0.
    const int limit = 2 * qMax(0, folders.alarmChannels ? folders.alarmChannels() : 0);
    for (const QString &path : table->deleteOldestRecordFile(folders.keepDays, fullFolder, limit)) {
        // The table hands back the paths, and the files themselves are removed here; a failure is
        // logged and the loop goes on.
        if (kvlocaldisk::deleteRecordFile(path))
            qDebug() << "File deleted :" << path;
        else
            qDebug() << "Failed to delete file :" << path;
    }
}

void kvLocalDiskMng::pruneAlarmCaptures(const QString &pictureFolder, int keepDays)
{
    const QString root = QDir(pictureFolder).filePath(QStringLiteral("Alarm Capture"));
    const QFileInfo rootInfo(root);
    // A link in place of the folder is not followed out of the picture folder.
    if (!rootInfo.isDir() || rootInfo.isSymLink())
        return;
    const QDate today = kvlocalrec::now().date();
    const QFileInfoList days = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &day : days) {
        const QDate date = QDate::fromString(day.fileName(), QStringLiteral("yyyyMMdd"));
        // With 7 kept days, the folder of the 1st stays through the 8th and goes from the 9th.
        // Folders whose names are not dates are kept.
        if (!date.isValid() || date.addDays(keepDays) >= today)
            continue;
        // Takes the day folder with all its contents, whereas delEmptyDir removes only empty ones.
        if (QDir(day.absoluteFilePath()).removeRecursively())
            qDebug() << "remove success" << day.absoluteFilePath();
    }
}
