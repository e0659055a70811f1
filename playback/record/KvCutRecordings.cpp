#include "KvCutRecordings.h"

#include "CXmlLanguage.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfoTable.h"
#include "KvLocalRecordFileInfosMng.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace kvcutrec {

namespace {
constexpr int kTextRecovered = 3720;
constexpr int kTextRecoveredTitle = 3723;
constexpr qint64 kKiB = 1024;
// The message names this many files, then how many more.
constexpr int kNamedFiles = 8;
// devBase::repairRecordFile: a file finished now, or one that needed nothing.
constexpr int kFinished = 0;
constexpr int kNothingToFinish = 1;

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
        if (QFileInfo::exists(path)) {
            const int rc = devBase::repairRecordFile(path);
            qInfo() << "recording cut off:" << path << "finished" << rc;
            const QString suffix = QFileInfo(path).suffix();
            o.cut = rc == kFinished
                    || (rc == kNothingToFinish && suffix != QLatin1String("mp4") && suffix != QLatin1String("avi"));
            QDateTime begin;
            QDateTime end;
            if (QFileInfo(path).size() > 0 && read && read(path, begin, end) && begin.isValid() && end.isValid()) {
                o.kept = true;
                o.begin = begin;
                o.end = end;
            }
        }
        out << o;
    }
    return out;
}

QStringList index(const QList<Outcome> &outcomes)
{
    QStringList kept;
    QList<qint64> done;
    for (const Outcome &o : outcomes) {
        done << o.entry.id;
        KvLocalRecordFileInfo record = o.entry.record;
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
            if (!alarms->storeRecovered(record))
                qDebug() << "recovered alarm record not indexed:" << record.path;
            markDay(record, record.recordType);
            break;
        }
        case KvLocalOpenRecordTable::ScheduleRecord: {
            RecFileInfo rec;
            rec.tableName = o.entry.rowTable;
            rec.id = o.entry.rowId;
            rec.filePath = record.path;
            // As at a file's normal end: a file under 101 KiB loses its row.
            if (!o.kept || QFileInfo(record.path).size() / kKiB < KvLocalRecordFileInfosMng::kMinKeptKiB) {
                KvLocalRecordFileInfoTable().delRecordFilebyID(rec);
                break;
            }
            rec.startTime = o.begin;
            rec.endTime = o.end;
            rec.saveTime = kvlocalrec::now();
            KvLocalRecordFileInfoTable().updateRecordFile(rec);
            markDay(record, KvLocalAlarmTable::kScheduleRecord);
            break;
        }
        case KvLocalOpenRecordTable::DownloadFile:
            break;
        }
        if (o.kept && o.cut)
            kept << record.path;
    }
    KvLocalOpenRecordTable::removeIds(done);
    return kept;
}

void followSplit(const QString &recording, const QString &ended, const QString &next, quint64 endedStartUs,
                 quint64 endedEndUs)
{
    qInfo() << "recording goes on in" << next << "after" << ended;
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

QString message(const QStringList &paths)
{
    // The file names say channel and time; the folders would not fit.
    QStringList names;
    for (int i = 0; i < paths.size() && i < kNamedFiles; ++i)
        names << QFileInfo(paths.at(i)).fileName();
    if (paths.size() > kNamedFiles)
        names << QStringLiteral("(+%1)").arg(paths.size() - kNamedFiles);
    return LoadStringFromID(kTextRecovered).arg(names.join(QLatin1Char('\n')));
}

QString messageTitle() { return LoadStringFromID(kTextRecoveredTitle); }

} // namespace kvcutrec
