#include "KvAppAlarmRecording.h"

#include "KvAlarmRecorder.h"
#include "KvAppLocalRecording.h"
#include "alarmDownloadRec.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "localrecordscheduleModelMng.h"
#include "repairRecFile.h"

#include <memory>

namespace kvappalarm {

namespace {
std::unique_ptr<KvAlarmRecorder> &recorderSlot()
{
    static std::unique_ptr<KvAlarmRecorder> slot;
    return slot;
}
} // namespace

KvAlarmRecorder *recorder()
{
    std::unique_ptr<KvAlarmRecorder> &slot = recorderSlot();
    if (!slot && Model_ServiceLocator::getAlarmRecordFile()) {
        slot = std::make_unique<KvAlarmRecorder>(Model_ServiceLocator::getAlarmRecordFile());
        slot->setDayFlags(Model_ServiceLocator::getLocalAlarmFlags());
    }
    return slot.get();
}

void installRecordSpanReader()
{
    // The null-file scan lists only files of the line's own format.
    KvLocalRecordFileInfoTable::setOwnFormatTest(&repairRecFile::isOwnFormat);
    const auto ownSpan = [](const QString &path, QDateTime &begin, QDateTime &end) {
        return repairRecFile::isOwnFormat(path) && repairRecFile::readSpan(path, begin, end);
    };
    KvLocalAlarmRecordFileInfoTable::setSpanReader(ownSpan);
    KvLocalManualRecordFileInfoTable::setSpanReader(ownSpan);
    // A channel with an alarm or manual recording enters the schedule
    // service's alarm-and-manual list once; the service stores it. A direct
    // device login has no such service and lists nothing.
    const auto registrar = [](quint64 channelId) {
        if (localrecordscheduleModelMng *schedules = kvapplocalrec::strategies())
            schedules->addAlarmManualStrategy(channelId, true);
    };
    KvLocalAlarmRecordFileInfoTable::setChannelRegistrar(registrar);
    KvLocalManualRecordFileInfoTable::setChannelRegistrar(registrar);
}

void stopRecording()
{
    // Ends the sessions and writes the rows of the running segments.
    recorderSlot().reset();
    // The recorder's clips being downloaded stop; their partial files are indexed.
    if (alarmDownloadRec *downloads = alarmDownloadRec::getAlarmDownLoad())
        downloads->stopDownload();
    // Manual recordings first, then the alarm recordings.
    if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile())
        manual->getAllToDb();
    if (KvLocalAlarmRecordFileInfoTable *index = Model_ServiceLocator::getAlarmRecordFile())
        index->getAllToDb();
}

} // namespace kvappalarm
