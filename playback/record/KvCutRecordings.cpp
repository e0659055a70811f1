#include "KvCutRecordings.h"

#include "CXmlLanguage.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvRecordWriteFailure.h"
#include "Model_ServiceLocator.h"
#include "kvPBBackupRecordModel.h"
#include "kvLineEdit.h"
#include "repairRecFile.h"
#include "devBase.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStorageInfo>

#include <functional>
#include <memory>

namespace kvcutrec {

namespace {
constexpr int kTextRecovered = 3720;
constexpr int kTextRecoveredTitle = 3723;
constexpr int kTextWaiting = 3724;
constexpr int kTextWaitingTitle = 3725;
constexpr int kTextDownloadStoppedOf = 4152;
constexpr int kTextDownloadStopped = 4153;
constexpr int kTextDownloadDiskFull = 4350;
constexpr int kTextDownloadNotWritten = 4351;
constexpr int kTextNothingToPlay = 4352;
constexpr int kTextNothingToPlayTitle = 4353;
constexpr int kTextDownloadDiskFullBare = 4354;
constexpr int kTextDownloadNotWrittenBare = 4355;
constexpr qint64 kSecsPerMinute = 60;
constexpr qint64 kSecsPerHour = 3600;
constexpr qint64 kKiB = 1024;
constexpr qint64 kMsPerSec = 1000;
// The player library's file time reply (getLocalPlayTime).
constexpr int kReplyBytes = 512;
constexpr int kOwnVendor = 0;
// The message names this many files, then how many more.
constexpr int kNamedFiles = 8;
// devBase::repairRecordFile: a file finished now, one that needed nothing,
// one that could not be finished (left as it was).
constexpr int kFinished = 0;
constexpr int kNothingToFinish = 1;
constexpr int kNotFinished = -1;
// A waiting file is named with its folder (the disk to bring back), cut in
// its middle beyond this many characters.
constexpr int kShownPathChars = 80;

void markDay(const KvLocalRecordFileInfo &record, int type)
{
    const QDate day = record.saveStartTime.isValid() ? record.saveStartTime.date() : record.start.date();
    if (!day.isValid() || record.channelId == 0)
        return;
    if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags())
        flags->updateLocalAlarm(day, record.channelId, type, MonVideo);
    else
        KvLocalAlarmTable().updateLocalAlarm(day, record.channelId, type, MonVideo);
}
} // namespace

QList<Outcome> finishFiles(const QList<KvLocalOpenRecordTable::Entry> &entries, const SpanRead &read)
{
    QList<Outcome> out;
    for (const KvLocalOpenRecordTable::Entry &e : entries) {
        Outcome o;
        o.entry = e;
        const QString &path = e.record.path;
        // A record folder on a disk not mounted yet looks like a missing
        // file: the file waits for a start that reaches it.
        if (!QFileInfo::exists(path)) {
            qInfo() << "recording cut off, out of reach:" << path;
            o.waits = true;
            out << o;
            continue;
        }
        const int rc = devBase::repairRecordFile(path);
        qInfo() << "recording cut off:" << path << "finished" << rc;
        if (rc == kNotFinished) {
            o.waits = true;
            out << o;
            continue;
        }
        // An MP4 or AVI that needed nothing was closed whole, whatever the
        // case of its extension (CLIP.MP4).
        const QString suffix = QFileInfo(path).suffix();
        const bool tellsFinished = suffix.compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0 ||
                                   suffix.compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
        o.cut = rc == kFinished || (rc == kNothingToFinish && !tellsFinished);
        QDateTime begin;
        QDateTime end;
        if (QFileInfo(path).size() > 0 && read && read(path, begin, end) && begin.isValid() && end.isValid()) {
            o.kept = true;
            o.begin = begin;
            o.end = end;
            if (e.kind == KvLocalOpenRecordTable::DownloadFile)
                o.playedMs = playedMs(path);
        }
        out << o;
    }
    return out;
}

namespace {
// The scheduled file's row gets the span; a row that went meanwhile (a day
// search or the disk clean-up drop the rows of files out of reach) is made
// again. False when the file is not listed.
bool listSchedule(const Outcome &o)
{
    const KvLocalRecordFileInfo &entry = o.entry.record;
    KvLocalRecordFileInfoTable table;
    KvLocalRecordFileInfo row;
    table.getRecordFileByID(o.entry.rowTable, o.entry.rowId, row);
    if (row.path == entry.path) {
        RecFileInfo rec;
        rec.tableName = o.entry.rowTable;
        rec.id = o.entry.rowId;
        rec.filePath = entry.path;
        rec.startTime = o.begin;
        rec.endTime = o.end;
        rec.saveTime = kvlocalrec::now();
        return table.updateRecordFile(rec);
    }
    KvLocalRecordFileInfo again = entry;
    again.id = 0;
    again.start = o.begin;
    again.end = o.end;
    again.saveTime = kvlocalrec::now();
    if (!again.saveStartTime.isValid())
        again.saveStartTime = o.begin;
    return table.addRecordFile(again);
}

QString shownPath(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (shown.size() <= kShownPathChars)
        return shown;
    const int head = kShownPathChars / 3;
    return kvLineEdit::fitted(shown, head, 0) + QChar(0x2026) + kvLineEdit::fittedEnd(shown, kShownPathChars - head - 1);
}

// A duration as h:mm:ss, the same in every language.
QString clockText(qint64 secs)
{
    return QString::asprintf("%lld:%02lld:%02lld", secs / kSecsPerHour, secs / kSecsPerMinute % kSecsPerMinute,
                             secs % kSecsPerMinute);
}

// How far a download cut off got: from the start of the span it was to
// fetch (its earlier files, when it was split, are whole) to the last frame
// its file holds, against that span; the file's own span when the whole is
// not known.
QString downloadTold(const QString &path, const QDateTime &from, const QDateTime &to, const QDateTime &begin,
                     const QDateTime &end)
{
    const QString name = QFileInfo(path).fileName();
    if (from.isValid() && to.isValid() && from < to) {
        const qint64 whole = from.secsTo(to);
        const qint64 held = qBound<qint64>(0, from.secsTo(end), whole);
        return LoadStringFromID(kTextDownloadStoppedOf).arg(name, clockText(held), clockText(whole));
    }
    return LoadStringFromID(kTextDownloadStopped).arg(name, clockText(qMax<qint64>(0, begin.secsTo(end))));
}

QString downloadTold(const Outcome &o)
{
    return downloadTold(o.entry.record.path, o.entry.record.start, o.entry.record.end, o.begin, o.end);
}

// One under a second long (a single frame, a few) holds no picture a player
// shows for any time. Measured in milliseconds: the span's whole seconds
// make a few frames across a second's turn read as one second.
bool holdsNothingToPlay(const Outcome &o)
{
    if (o.playedMs >= 0)
        return o.playedMs < kMsPerSec;
    return o.begin.secsTo(o.end) < 1;
}

QString namesOf(const QStringList &paths, const std::function<QString(const QString &)> &name)
{
    QStringList names;
    for (int i = 0; i < paths.size() && i < kNamedFiles; ++i)
        names << name(paths.at(i));
    if (paths.size() > kNamedFiles)
        names << QStringLiteral("(+%1)").arg(paths.size() - kNamedFiles);
    return names.join(QLatin1Char('\n'));
}
} // namespace

Notice index(const QList<Outcome> &outcomes)
{
    Notice notice;
    QList<qint64> done;
    QList<qint64> told;
    for (const Outcome &o : outcomes) {
        if (o.waits) {
            // Its entry and its row stay; the operator hears of it once.
            if (!o.entry.toldWaiting) {
                notice.waiting << o.entry.record.path;
                told << o.entry.id;
            }
            continue;
        }
        done << o.entry.id;
        KvLocalRecordFileInfo record = o.entry.record;
        bool listedNow = o.kept;
        switch (o.entry.kind) {
        case KvLocalOpenRecordTable::ManualRecord:
            if (!o.kept)
                break;
            kvlocalrec::applySpan(record, o.begin, o.end);
            if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
                manual->storeRecovered(record);
            else
                KvLocalManualRecordFileInfoTable().storeRecovered(record);
            markDay(record, KvLocalAlarmTable::kManualRecord);
            break;
        case KvLocalOpenRecordTable::AlarmRecord: {
            if (!o.kept)
                break;
            kvlocalrec::applySpan(record, o.begin, o.end);
            std::unique_ptr<KvLocalAlarmRecordFileInfoTable> own;
            KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile();
            if (!alarms) {
                own = std::make_unique<KvLocalAlarmRecordFileInfoTable>();
                alarms = own.get();
            }
            // A file left out of the index is not told as recovered: playback
            // would not list it.
            listedNow = alarms->storeRecovered(record);
            if (!listedNow)
                qDebug() << "recovered alarm record not indexed:" << record.path;
            markDay(record, record.recordType);
            break;
        }
        case KvLocalOpenRecordTable::ScheduleRecord: {
            // As at a file's normal end: a file under 101 KiB loses its row,
            // and a file no one can list is not told as recovered.
            if (!o.kept || QFileInfo(record.path).size() / kKiB < KvLocalRecordFileInfosMng::kMinKeptKiB) {
                if (o.kept)
                    qInfo() << "cut recording kept unlisted, under 101 KiB:" << record.path;
                RecFileInfo rec;
                rec.tableName = o.entry.rowTable;
                rec.id = o.entry.rowId;
                rec.filePath = record.path;
                KvLocalRecordFileInfoTable().delRecordFilebyID(rec);
                listedNow = false;
                break;
            }
            listedNow = listSchedule(o);
            if (!listedNow)
                qDebug() << "recovered schedule record not indexed:" << record.path;
            markDay(record, KvLocalAlarmTable::kScheduleRecord);
            break;
        }
        case KvLocalOpenRecordTable::DownloadFile:
            if (o.kept && o.cut)
                notice.toldAs.insert(record.path, downloadTold(o));
            // Told apart from those that play (toldAs alone names it).
            if (o.kept && o.cut && holdsNothingToPlay(o))
                listedNow = false;
            break;
        }
        if (listedNow && o.cut)
            notice.recovered << record.path;
    }
    KvLocalOpenRecordTable::removeIds(done);
    KvLocalOpenRecordTable::markToldWaiting(told);
    return notice;
}

namespace {
// Recording -> the file it writes now, for those a split carried on.
QHash<QString, QString> &splitFiles()
{
    static QHash<QString, QString> files;
    return files;
}
} // namespace

QString currentFileOf(const QString &recording) { return splitFiles().value(recording, recording); }

void forgetSplits(const QString &recording) { splitFiles().remove(recording); }

qint64 playedMs(const QString &path)
{
    QByteArray reply(kReplyBytes, '\0');
    if (devBase::getLocalPlayTime(kOwnVendor, path, reply.data(), kReplyBytes, QString()) != 0)
        return -1;
    reply.truncate(int(qstrnlen(reply.constData(), kReplyBytes - 1)));
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    const QJsonValue begin = o.value(QStringLiteral("begin time millisecond"));
    const QJsonValue end = o.value(QStringLiteral("end time millisecond"));
    if (!begin.isDouble() || !end.isDouble())
        return -1;
    return qMax<qint64>(0, qint64(end.toDouble()) - qint64(begin.toDouble()));
}

void followSplit(const QString &recording, const QString &ended, const QString &next, quint64 endedStartUs,
                 quint64 endedEndUs)
{
    qInfo() << "recording goes on in" << next << "after" << ended;
    splitFiles().insert(recording, next);
    // The recording's own keeper first: manual, alarm, scheduled.
    KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile();
    if (manual && manual->splitFile(ended, next))
        return;
    KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile();
    if (alarms && alarms->splitFile(ended, next))
        return;
    KvLocalRecordFileInfosMng *schedule = Model_ServiceLocator::getLocalRecFiles();
    if (schedule && schedule->splitFile(ended, next, endedStartUs, endedEndUs))
        return;
    // Downloads have no index row: the list of open files is all they have.
    KvLocalOpenRecordTable::split(recording, ended, next);
}

void installSplitTracking() { devBase::setRecordSplitHandler(&followSplit); }

void installBackupNotices()
{
    kvPBBackupRecordModel::RecordingServices services;
    services.currentFileOf = &currentFileOf;
    services.forgetSplits = &forgetSplits;
    services.diskFull = &diskFull;
    services.notWrittenNotice = [](const QString &file, const QDateTime &from, const QDateTime &to, bool full) {
        return downloadNotWritten(file, from, to, full, &repairRecFile::readSpan);
    };
    kvPBBackupRecordModel::setRecordingServices(std::move(services));
}

bool diskFull(const QString &filePath)
{
    const QStorageInfo disk(QFileInfo(filePath).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < KvRecordWriteFailure::kDiskFullBelowBytes;
}

QString downloadNotWritten(const QString &path, const QDateTime &from, const QDateTime &to, bool full,
                           const SpanRead &read)
{
    QDateTime begin;
    QDateTime end;
    // The message is short: the Backup tab's row names the file.
    QString told = LoadStringFromID(full ? kTextDownloadDiskFullBare : kTextDownloadNotWrittenBare);
    if (from.isValid() && to.isValid() && from < to && QFileInfo(path).size() > 0 && read && read(path, begin, end) &&
        end.isValid()) {
        const qint64 whole = from.secsTo(to);
        const qint64 held = qBound<qint64>(0, from.secsTo(end), whole);
        told = LoadStringFromID(full ? kTextDownloadDiskFull : kTextDownloadNotWritten)
                   .arg(clockText(held), clockText(whole));
    }
    qInfo() << "download file not written:" << path << told;
    return told;
}

QString message(const QStringList &recovered, const QStringList &waiting, const QMap<QString, QString> &toldAs)
{
    QStringList parts;
    // The file names say channel and time; the folders would not fit.
    if (!recovered.isEmpty())
        parts << LoadStringFromID(kTextRecovered).arg(namesOf(recovered, [&toldAs](const QString &path) {
            return toldAs.value(path, QFileInfo(path).fileName());
        }));
    // Downloads told but not recovered hold nothing to play.
    QStringList empty;
    for (auto it = toldAs.begin(); it != toldAs.end(); ++it)
        if (!recovered.contains(it.key()))
            empty << it.key();
    if (!empty.isEmpty())
        parts << LoadStringFromID(kTextNothingToPlay).arg(namesOf(empty, [](const QString &path) {
            return QFileInfo(path).fileName();
        }));
    // A file out of reach is found again by its folder.
    if (!waiting.isEmpty())
        parts << LoadStringFromID(kTextWaiting).arg(namesOf(waiting, &shownPath));
    return parts.join(QStringLiteral("\n\n"));
}

QString messageTitle(const QStringList &recovered, const QStringList &waiting)
{
    if (recovered.isEmpty() && waiting.isEmpty())
        return LoadStringFromID(kTextNothingToPlayTitle);
    return LoadStringFromID(recovered.isEmpty() ? kTextWaitingTitle : kTextRecoveredTitle);
}

} // namespace kvcutrec
