#include "KvLocalRecordOperator.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalRecordDb.h"
#include "KvLocalRecordFileInfosMng.h"
#include "KvLocalRecordStrategy.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDiskWorkThreadWrap.h"
#include "KvRecordWriteFailure.h"
#include "kvLocalDiskMng.h"
#include "kvTreeEnv.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kChannelOnline = 2;
constexpr int kMessageMs = 3000;

bool otherMaker(int factory) { return factory == 1 || factory == 2; }
} // namespace

KvLocalRecordOperator::KvLocalRecordOperator(QObject *parent, KvEquipmentModel *devices) : QObject(parent)
{
    connect(this, &KvLocalRecordOperator::SigMsgDiskFull, this, [] {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kDiskFullText), false, 0, false, kMessageMs, true);
    });
    connect(this, &KvLocalRecordOperator::SigMsgRecordWriteFailed, this, [](const QString &text) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text, false, 0, false, kMessageMs, true);
    });
    if (devices)
        connect(devices, &KvEquipmentModel::addDev, this, [this](DeviceIteminfo *device) {
            if (device)
                connect(device, &DeviceIteminfo::DevLogout, this, &KvLocalRecordOperator::recvDevLogout,
                        Qt::UniqueConnection);
        });
}

KvEquipmentModel *KvLocalRecordOperator::defaultDevices() { return Model_ServiceLocator::getDevicesModel(); }

KvLocalRecordOperator::~KvLocalRecordOperator()
{
    // The worker ends (its running cycle finishes) before the maps go.
    delete m_worker;
    m_worker = nullptr;
}

void KvLocalRecordOperator::setStrategyLookup(StrategyLookup lookup)
{
    QMutexLocker lock(&m_mutex);
    m_lookup = std::move(lookup);
}

void KvLocalRecordOperator::setFileIndex(KvLocalRecordFileInfosMng *index)
{
    QMutexLocker lock(&m_mutex);
    m_index = index;
}

void KvLocalRecordOperator::setDayFlags(KvLocalAlarmTable *flags)
{
    QMutexLocker lock(&m_mutex);
    m_flags = flags;
}

KvLocalRecordFileInfosMng *KvLocalRecordOperator::fileIndex() const
{
    return m_index ? m_index : Model_ServiceLocator::getLocalRecFiles();
}

KvLocalAlarmTable *KvLocalRecordOperator::dayFlags() const
{
    return m_flags ? m_flags : Model_ServiceLocator::getLocalAlarmFlags();
}

const KvLocalRecordStrategy *KvLocalRecordOperator::strategyOf(kvChannelData *channel) const
{
    return m_lookup && channel ? m_lookup(m_strategyIds.value(channel->getID(), -1)) : nullptr;
}

void KvLocalRecordOperator::listChannel(kvChannelData *channel)
{
    if (!channel)
        return;
    QMutexLocker lock(&m_mutex);
    m_rows.insert(channel->getID(), channel);
    m_strategyIds.insert(channel->getID(), channel->getLocalRecordStrategyID());
}

void KvLocalRecordOperator::syncStrategyIds()
{
    QMutexLocker lock(&m_mutex);
    for (kvChannelData *channel : qAsConst(m_rows))
        if (channel)
            m_strategyIds.insert(channel->getID(), channel->getLocalRecordStrategyID());
}

void KvLocalRecordOperator::setRecordPath(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_recordPath = path;
}

QString KvLocalRecordOperator::recordPath()
{
    QMutexLocker lock(&m_mutex);
    return m_recordPath;
}

void KvLocalRecordOperator::RecordScheRun()
{
    if (m_worker)
        return;
    m_worker = new kvDiskWorkThreadWrap(this);
    m_worker->startWork(kv::scaledMs(kCycleMs), [this] { runCycle(); }, true);
}

void KvLocalRecordOperator::runCycle()
{
    QMutexLocker lock(&m_mutex);
    cycle();
}

void KvLocalRecordOperator::report(kvChannelData *channel, int code)
{
    m_status.insert(channel->getID(), code);
    emit localRecordStatusChanegeReq(channel->getID(), code);
}

void KvLocalRecordOperator::cycle()
{
    const QMap<quint64, kvChannelData *> rows = m_rows;
    for (kvChannelData *channel : rows) {
        DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
        if (!device)
            continue;
        if (device->m_relayMode) {
            report(channel, kvlocalrecord::RelayMode);
            continue;
        }
        if (device->m_paramWrap && device->m_paramWrap->isWirelessDev()) {
            report(channel, kvlocalrecord::WirelessDevice);
            continue;
        }
        if (channel->getIsStart()) {
            if (!recordsNow(channel)) {
                stopRecord(channel, kvlocalrecord::OutOfSchedule, true, false);
                m_chIdsMap.remove(channel);
                report(channel, kvlocalrecord::OutOfSchedule);
            } else {
                startRecord(channel);
            }
        }
        switchRecordFileForChannel(channel);
    }
}

bool KvLocalRecordOperator::recordsNow(kvChannelData *channel)
{
    return kvlocalrecord::recordsAt(strategyOf(channel), kvlocalrec::now());
}

void KvLocalRecordOperator::startRecord(kvChannelData *channel)
{
    DeviceIteminfo *device = channel->getDevice();
    devBase *session = device ? device->m_conn : nullptr;
    // A device that has not logged in since the start has no state to tell
    // yet; one that logged out (or lost its link) reports its channel offline.
    if (!session || !device->wasLoggedIn())
        return;
    if (!device->isLoggedIn() || device->getChState(int(channel->getNO())) != kChannelOnline) {
        report(channel, kvlocalrecord::ChannelOffline);
        return;
    }
    if (m_chIdsMap.contains(channel))
        record(session, channel);
    else
        getPreviewStream(session, channel);
}

void KvLocalRecordOperator::getPreviewStream(devBase *session, kvChannelData *channel)
{
    DeviceIteminfo *device = channel->getDevice();
    const KvLocalRecordStrategy *strategy = strategyOf(channel);
    QJsonObject o;
    o.insert(QStringLiteral("channel"), qint64(channel->getNO()));
    o.insert(QStringLiteral("stream type"),
             strategy && strategy->localRecordStreamType != 0 ? QStringLiteral("sub stream") : QStringLiteral("main stream"));
    o.insert(QStringLiteral("auto connect"),
             device && device->m_paramWrap ? device->m_paramWrap->isSupportAutoConnect(channel->getNO()) : false);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.json = json.constData();
    params.receiver = this;
    // The channel id, not the object: a status may arrive after the channel went.
    params.user = reinterpret_cast<void *>(quintptr(channel->getID()));
    void *handle = session->startPreview(params);
    if (!handle) {
        report(channel, kvlocalrecord::StreamFailed);
        return;
    }
    m_chIdsMap.insert(channel, handle);
    record(session, channel);
}

void KvLocalRecordOperator::record(devBase *session, kvChannelData *channel)
{
    const QDateTime now = kvlocalrec::now();
    if (!m_chIdsMap.contains(channel) || m_recFiles.contains(channel))
        return;
    DeviceIteminfo *device = channel->getDevice();
    const KvAppSettings *settings = KvAppSettings::instance();
    kvlocalrecord::RecordFileName request;
    request.recordPath = m_recordPath;
    request.time = now;
    request.channelId = channel->getID();
    request.channelName = channel->itemName();
    request.factoryType = device ? device->getfactoryType() : 4;
    request.recordFileType = settings ? settings->file_RecordType.value() : 2;
    request.mirad = settings && settings->isMirad;
    const QString name = kvlocalrecord::recordFileName(request);
    if (name.isEmpty()) {
        report(channel, kvlocalrecord::NoFileName);
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("file name"), name);
    o.insert(QStringLiteral("max single file size"), kMaxSingleFileSize);
    const int result = session->startRecord(m_chIdsMap.value(channel), QJsonDocument(o).toJson(QJsonDocument::Indented).constData());
    if (result == 0) {
        channel->setHasRecord(true);
        kvTreeEnv::instance()->dbModChannel(*channel);
        report(channel, kvlocalrecord::Recording);
        if (KvLocalRecordFileInfosMng *index = fileIndex())
            index->addRecordFile(channel->getID(), channel->getDeviceID(), request.factoryType, name);
        if (KvLocalAlarmTable *flags = dayFlags())
            flags->addRecordToList(now.date(), channel->getID(), kScheduleRecord);
        m_recFiles.insert(channel, RecFileState{now, name});
    }
    m_recResults.insert(channel, result);
}

void KvLocalRecordOperator::switchRecordFileForChannel(kvChannelData *channel)
{
    if (!m_chIdsMap.contains(channel) || !m_recFiles.contains(channel))
        return;
    const RecFileState state = m_recFiles.value(channel);
    const QDateTime now = kvlocalrec::now();
    if (state.startTime.date() == now.date()) {
        const KvLocalRecordStrategy *strategy = strategyOf(channel);
        if (!strategy || state.startTime.secsTo(now) / 60 < strategy->switchFileTime)
            return;
    }
    DeviceIteminfo *device = channel->getDevice();
    devBase *session = device ? device->m_conn : nullptr;
    if (!session)
        return;
    KvRecordParam times;
    if (session->stopRecordEx(m_chIdsMap.value(channel), times) != 0)
        return;
    // The other makers' adapters cannot tell a file's times: their rows keep
    // the times they have.
    if (!otherMaker(device->getfactoryType())) {
        if (KvLocalRecordFileInfosMng *index = fileIndex())
            index->updateVideoTimes(channel->getID(), times.begin, times.end);
    }
    if (KvLocalAlarmTable *flags = dayFlags())
        flags->addRecordToDB(channel->getID(), kScheduleRecord);
    m_recResults.remove(channel);
    m_recFiles.remove(channel);
    record(session, channel);
}

void KvLocalRecordOperator::stopRecord(kvChannelData *channel, int code, bool quiet, bool deferred)
{
    if (!channel)
        return;
    void *handle = m_chIdsMap.value(channel, nullptr);
    const int result = m_recResults.value(channel, -255);
    DeviceIteminfo *device = channel->getDevice();
    devBase *session = device ? device->m_conn : nullptr;
    if (handle && result == 0 && session) {
        KvRecordParam times;
        if (session->stopRecordEx(handle, times) == 0 && !otherMaker(device->getfactoryType())) {
            if (KvLocalRecordFileInfosMng *index = fileIndex()) {
                if (deferred)
                    index->addStopFiles(channel->getID(), times.begin, times.end);
                else
                    index->updateVideoTimes(channel->getID(), times.begin, times.end);
            }
        }
        if (KvLocalAlarmTable *flags = dayFlags())
            flags->addRecordToDB(channel->getID(), kScheduleRecord);
        if (!quiet)
            report(channel, code);
    }
    m_recResults.remove(channel);
    m_recFiles.remove(channel);
    if (handle && session)
        session->stopPreview(handle);
}

void KvLocalRecordOperator::InsertNewRow(kvChannelData *channel, int code)
{
    if (!channel)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_rows.insert(channel->getID(), channel);
        m_strategyIds.insert(channel->getID(), channel->getLocalRecordStrategyID());
        if (!m_status.contains(channel->getID()))
            report(channel, code);
    }
    emit InsertChannelInfo(channel);
}

void KvLocalRecordOperator::stopRecordForDelChannel(kvChannelData *channel)
{
    if (!channel)
        return;
    QMutexLocker lock(&m_mutex);
    stopRecord(channel, kvlocalrecord::Stopped, true, false);
    m_chIdsMap.remove(channel);
    m_rows.remove(channel->getID());
    m_status.remove(channel->getID());
    m_strategyIds.remove(channel->getID());
    lock.unlock();
    emit channelUnlisted(channel->getID());
}

void KvLocalRecordOperator::stopCheckedRecord(bool exiting)
{
    {
        QMutexLocker lock(&m_mutex);
        const QMap<quint64, kvChannelData *> rows = m_rows;
        for (kvChannelData *channel : rows) {
            // At exit every recording ends, so that every file gets its row.
            if (!channel || (!exiting && channel->getLocalRecordEnable() == Qt::Unchecked))
                continue;
            channel->setIsStart(false);
            // Reported once, below, also for a channel without an open file.
            stopRecord(channel, kvlocalrecord::Stopped, true, true);
            m_chIdsMap.remove(channel);
            report(channel, kvlocalrecord::Stopped);
        }
        // The deferred rows of the stopped files, under the same lock as
        // every other use of the index.
        if (KvLocalRecordFileInfosMng *index = fileIndex())
            index->saveStopFile();
    }
    if (exiting && m_worker)
        m_worker->stopWork();
}

bool KvLocalRecordOperator::isRecord()
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_recFiles.constBegin(); it != m_recFiles.constEnd(); ++it) {
        DeviceIteminfo *device = it.key()->getDevice();
        if (device && device->getChState(int(it.key()->getNO())) == kChannelOnline)
            return true;
    }
    return false;
}

bool KvLocalRecordOperator::hasOpenFile(kvChannelData *channel)
{
    QMutexLocker lock(&m_mutex);
    return m_recFiles.contains(channel);
}

kvChannelData *KvLocalRecordOperator::listedChannel(quint64 channelId)
{
    QMutexLocker lock(&m_mutex);
    return m_rows.value(channelId, nullptr);
}

int KvLocalRecordOperator::startedChannelCount()
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (kvChannelData *channel : qAsConst(m_rows))
        if (channel && channel->getIsStart())
            ++n;
    return n;
}

void KvLocalRecordOperator::startCheckedRecord(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_recordPath = path;
    for (kvChannelData *channel : qAsConst(m_rows)) {
        if (!channel || channel->getLocalRecordEnable() == Qt::Unchecked || channel->getIsStart())
            continue;
        report(channel, kvlocalrecord::StartRequested);
        channel->setIsStart(true);
    }
}

void KvLocalRecordOperator::postStopCheckedRecord()
{
    auto stop = [this] {
        stopCheckedRecord(false);
        emit checkedRecordStopped();
    };
    // Without a running worker the stop runs here: the page waits for its end.
    if (m_worker && m_worker->isThreadRun())
        m_worker->postWork(stop);
    else
        stop();
}

void KvLocalRecordOperator::setChannelChecked(kvChannelData *channel, Qt::CheckState state)
{
    if (!channel)
        return;
    QMutexLocker lock(&m_mutex);
    channel->setLocalRecordEnable(state);
}

QList<KvLocalRecordPlan> KvLocalRecordOperator::channelSwitches()
{
    QMutexLocker lock(&m_mutex);
    QList<KvLocalRecordPlan> out;
    for (kvChannelData *channel : qAsConst(m_rows)) {
        if (!channel)
            continue;
        KvLocalRecordPlan p;
        p.ChannelID = channel->getID();
        p.StrategyID = m_strategyIds.value(channel->getID(), -1);
        p.IsChecked = channel->getLocalRecordEnable() == Qt::Checked;
        p.IsStart = channel->getIsStart();
        out << p;
    }
    return out;
}

QString KvLocalRecordOperator::openFile(kvChannelData *channel)
{
    QMutexLocker lock(&m_mutex);
    return m_recFiles.value(channel).filePath;
}

void KvLocalRecordOperator::onRecordPathChanged(const QString &path)
{
    {
        QMutexLocker lock(&m_mutex);
        const int code = path.isEmpty() ? kvlocalrecord::NoRecordDisk : kvlocalrecord::Stopped;
        const QList<kvChannelData *> channels = m_chIdsMap.keys();
        for (kvChannelData *channel : channels) {
            stopRecord(channel, code, false, true);
            // Fault change: moved to another folder (the last one full),
            // recording goes on there at once; stopping the channels until
            // the operator starts them again would lose, unseen, what they
            // were set to record. Without a folder it stays stopped until
            // started again.
            if (path.isEmpty())
                channel->setIsStart(false);
        }
        m_chIdsMap.clear();
        if (KvLocalRecordFileInfosMng *index = fileIndex())
            index->saveStopFile();
        if (!path.isEmpty()) {
            m_recordPath = path;
            cycle();
        }
    }
    if (path.isEmpty())
        emit SigMsgDiskFull();
    emit recordPathSwitched(path);
}

void KvLocalRecordOperator::recvDevLogout()
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device)
        return;
    QMutexLocker lock(&m_mutex);
    const QList<kvChannelData *> channels = m_chIdsMap.keys();
    for (kvChannelData *channel : channels) {
        if (channel->getDevice() != device || !m_chIdsMap.value(channel))
            continue;
        stopRecord(channel, kvlocalrecord::ChannelOffline, false, false);
        m_chIdsMap.remove(channel);
    }
}

void KvLocalRecordOperator::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::PreviewStatus))
        return;
    auto *e = static_cast<QDevDataEvent *>(event);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->data ? e->data : "")).object();
    const quint64 channelId = quint64(quintptr(e->user));
    if (o.isEmpty() || channelId == 0)
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    qDebug() << "recode status:" << status;
    if (status == QLatin1String("file write failed")) {
        recordWriteFailed(channelId);
        return;
    }
    if (status != QLatin1String("network frame arrieved"))
        return;
    QMutexLocker lock(&m_mutex);
    kvChannelData *channel = m_rows.value(channelId, nullptr);
    if (channel && m_recFiles.contains(channel))
        report(channel, kvlocalrecord::Recording);
}

void KvLocalRecordOperator::recordWriteFailed(quint64 channelId)
{
    QString path;
    {
        QMutexLocker lock(&m_mutex);
        kvChannelData *channel = m_rows.value(channelId, nullptr);
        // Told once: the player repeats it for every frame it could not write.
        if (!channel || !m_recFiles.contains(channel))
            return;
        path = m_recFiles.value(channel).filePath;
        // The file takes nothing more: the recording ends with the span the
        // file holds, and stays stopped until started again, as when no
        // record folder is left (it would fail again at the next cycle).
        stopRecord(channel, kvlocalrecord::NoRecordDisk, false, false);
        m_chIdsMap.remove(channel);
        channel->setIsStart(false);
    }
    qInfo() << "record file not written:" << path;
    emit SigMsgRecordWriteFailed(KvRecordWriteFailure::text(path));
}
