#include "KvAppAlarmRecording.h"

#include "DeviceIteminfo.h"
#include "KvAlarmRecorder.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace kvappalarm {

namespace {
constexpr int kSpanReplyBytes = 512;
constexpr int kOwnFormat = 0;
const char *const kSpanPattern = "yyyy-MM-dd hh:mm:ss";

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
    KvLocalRecordFileInfoTable::setOwnFormatTest([](const QString &path) {
        return DeviceIteminfo::getVendor(Model_ServiceLocator::getFileFactoryType(path)) == kOwnFormat;
    });
    KvLocalAlarmRecordFileInfoTable::setSpanReader([](const QString &path, QDateTime &begin, QDateTime &end) {
        // Only files of the line's own format (a missing file is type 4).
        if (DeviceIteminfo::getVendor(Model_ServiceLocator::getFileFactoryType(path)) != kOwnFormat)
            return false;
        QByteArray reply(kSpanReplyBytes, '\0');
        if (devBase::getLocalPlayTime(kOwnFormat, path, reply.data(), kSpanReplyBytes, QString()) != 0)
            return false;
        reply.truncate(int(qstrnlen(reply.constData(), kSpanReplyBytes - 1)));
        const QJsonObject o = QJsonDocument::fromJson(reply).object();
        if (o.isEmpty())
            return false;
        begin = QDateTime::fromString(o.value(QStringLiteral("begin time")).toString(), QLatin1String(kSpanPattern));
        end = QDateTime::fromString(o.value(QStringLiteral("end time")).toString(), QLatin1String(kSpanPattern));
        return true;
    });
}

void stopRecording()
{
    // Ends the sessions and writes the rows of the running segments.
    recorderSlot().reset();
    if (KvLocalAlarmRecordFileInfoTable *index = Model_ServiceLocator::getAlarmRecordFile())
        index->getAllToDb();
}

} // namespace kvappalarm
