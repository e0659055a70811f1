#include "IPSpeakerManager.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "textToAudioFileManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <memory>

namespace {
constexpr int kStrBroadcastFailed = 2798;
constexpr int kStrIntercomFailed = 2799;
constexpr int kStrIntercomBusy = 2800;
constexpr int kStrConnected = 2801;
constexpr int kStrConnectFailed = 2802;
constexpr int kStrClosedByPeer = 2803;
constexpr int kStrOffline = 2858;
constexpr int kStrSendFailed = 2859;
constexpr int kStrNoSpeech = 2815;
constexpr int kMessageMs = 3000;
const char kSpeakerPort[] = "554";

kvipsound::Calls &callTable()
{
    static kvipsound::Calls table;
    return table;
}
} // namespace

void kvipsound::setCalls(const Calls &calls) { callTable() = calls; }
const kvipsound::Calls &kvipsound::calls() { return callTable(); }

namespace kvspeaker {

// Handed to the library as user data of one connection. The manager pointer
// is only read by the library thread; the context is freed once no report of
// its connection can still be waiting in the GUI thread's queue.
struct SpeakerCallbackContext {
    DeviceIteminfo *speaker = nullptr;
    IPSpeakerManager *manager = nullptr;
};

IPSpeakerManager *IPSpeakerManager::s_IPSpeakerManager = nullptr;

IPSpeakerManager *IPSpeakerManager::getIPSpeakerManager()
{
    if (!s_IPSpeakerManager) {
        s_IPSpeakerManager = new IPSpeakerManager(Model_ServiceLocator::getDevicesModel());
        if (QCoreApplication *app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, s_IPSpeakerManager, &QObject::deleteLater);
    }
    return s_IPSpeakerManager;
}

IPSpeakerManager::IPSpeakerManager(KvEquipmentModel *devices, QObject *parent) : QObject(parent), m_devices(devices)
{
    qRegisterMetaType<IPSoundResParam>("IPSoundResParam");
    connect(this, &IPSpeakerManager::connectResultCbSig, this, &IPSpeakerManager::connectResultCbSlot);
    if (devices)
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this,
                &IPSpeakerManager::speakerConnectStatusChange);
}

IPSpeakerManager::~IPSpeakerManager()
{
    for (auto it = m_speakers.begin(); it != m_speakers.end(); ++it) {
        deleteTalkConnect(it.key());
        releaseTasks(it->tasks);
    }
    // Every connection is stopped: no report can use a context any more.
    qDeleteAll(m_liveContexts);
    m_liveContexts.clear();
    if (s_IPSpeakerManager == this)
        s_IPSpeakerManager = nullptr;
}

QString IPSpeakerManager::streamPath(const QString &user, const QString &password)
{
    const QByteArray digest = QCryptographicHash::hash(password.toLocal8Bit(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("/MainStream?username=%1&password=%2").arg(user, QString::fromLatin1(digest));
}

const SpeakerTalkInfo *IPSpeakerManager::entry(DeviceIteminfo *speaker) const
{
    auto it = m_speakers.constFind(speaker);
    return it == m_speakers.constEnd() ? nullptr : &it.value();
}

SpeakerTalkInfo &IPSpeakerManager::writeEntry(DeviceIteminfo *speaker) { return m_speakers[speaker]; }

void IPSpeakerManager::watchDestruction(DeviceIteminfo *speaker)
{
    connect(speaker, &QObject::destroyed, this, &IPSpeakerManager::clearDevInfo, Qt::UniqueConnection);
}

void IPSpeakerManager::speakerMessage(DeviceIteminfo *speaker, const QString &text)
{
    Msg()->setMsg(QStringLiteral("%1:%2").arg(speaker->m_name, text), false, 0, false, kMessageMs, true);
}

void IPSpeakerManager::retireContext(SpeakerCallbackContext *context)
{
    if (!context || !m_liveContexts.remove(context))
        return;
    // Reports posted before the connection stopped are still queued ahead
    // of this call; they find the context no longer live and are dropped.
    // The call owns the context: it goes when the call has run, or with the
    // call when this manager is destroyed first.
    QMetaObject::invokeMethod(
        this, [held = std::shared_ptr<SpeakerCallbackContext>(context)]() mutable { held.reset(); },
        Qt::QueuedConnection);
}

bool IPSpeakerManager::createTalkConnect(DeviceIteminfo *speaker, bool playFile)
{
    if (!speaker)
        return false;
    const kvipsound::Calls &lib = kvipsound::calls();
    if (!lib.startTalk)
        return false;
    const QByteArray address = speaker->m_address.toUtf8();
    const QByteArray user = speaker->m_user.toUtf8();
    const QByteArray password = speaker->m_password.toUtf8();
    const QByteArray url = streamPath(speaker->m_user, speaker->m_password).toUtf8();
    auto *context = new SpeakerCallbackContext{speaker, this};
    IPSoundTalkParam param{address.constData(), kSpeakerPort, user.constData(), password.constData(),
                           url.constData(),     playFile,     &IPSpeakerManager::KvSoundConnection, context};
    void *handle = lib.startTalk(&param);
    if (!handle) {
        // A refused start keeps nothing of the call.
        delete context;
        return false;
    }
    m_liveContexts.insert(context);
    SpeakerTalkInfo &info = writeEntry(speaker);
    info.handle = handle;
    info.context = context;
    return true;
}

void IPSpeakerManager::deleteTalkConnect(DeviceIteminfo *speaker)
{
    auto it = m_speakers.find(speaker);
    if (it == m_speakers.end())
        return;
    if (it->handle) {
        void *handle = it->handle;
        SpeakerCallbackContext *context = it->context;
        it->handle = nullptr;
        it->context = nullptr;
        if (kvipsound::calls().stopTalk)
            kvipsound::calls().stopTalk(handle);
        retireContext(context);
    }
    // What the connection played (or an alarm text still waited for) ends
    // with it.
    endCurrent(*it);
}

void IPSpeakerManager::holdTask(const SpeakerPlayTask &task)
{
    if (textToAudioFileManager *speech = textToAudioFileManager::instance())
        speech->holdFile(task.filePath);
}

void IPSpeakerManager::releaseTask(const SpeakerPlayTask &task)
{
    if (textToAudioFileManager *speech = textToAudioFileManager::instance())
        speech->releaseFile(task.filePath);
}

void IPSpeakerManager::releaseTasks(const QList<SpeakerPlayTask> &tasks)
{
    for (const SpeakerPlayTask &task : tasks)
        releaseTask(task);
}

void IPSpeakerManager::endCurrent(SpeakerTalkInfo &info)
{
    if (!info.hasCurrent)
        return;
    const SpeakerPlayTask ended = info.current;
    info.hasCurrent = false;
    info.current = SpeakerPlayTask();
    releaseTask(ended);
}

void IPSpeakerManager::sendCurrent(DeviceIteminfo *speaker)
{
    SpeakerTalkInfo &info = writeEntry(speaker);
    info.occupantId = info.current.occupantId;
    const QByteArray path = info.current.filePath.toUtf8();
    IPSoundPlayFileParam param{path.constData(), info.current.playCount};
    if (kvipsound::calls().sendPlayFile)
        kvipsound::calls().sendPlayFile(info.handle, &param);
}

bool IPSpeakerManager::performPlayTask(DeviceIteminfo *speaker)
{
    deleteTalkConnect(speaker);
    SpeakerTalkInfo &info = writeEntry(speaker);
    if (info.tasks.isEmpty())
        return false;
    // An alarm text still being spoken takes its turn as a file would: the
    // speaker waits for it, and what queued after it waits behind it.
    const bool spoken = info.tasks.first().speech != 0;
    if (!spoken && !createTalkConnect(speaker, true))
        return false;
    SpeakerTalkInfo &next = writeEntry(speaker);
    next.current = next.tasks.takeFirst();
    next.hasCurrent = true;
    next.occupantId = next.current.occupantId;
    if (!spoken)
        sendCurrent(speaker);
    return true;
}

bool IPSpeakerManager::startIntercom(DeviceIteminfo *speaker, qint64 id, QString &error, QObject *receiver)
{
    if (!speaker)
        return false;
    watchDestruction(speaker);
    auto it = m_speakers.find(speaker);
    if (it != m_speakers.end() && it->playModel == IPSpeaker_Broadcast)
        emit ipSpeakerStatusSig(it->receiver.data(), speaker, StatusTakenOver, QString(), 0, 0);
    deleteTalkConnect(speaker);
    SpeakerTalkInfo &info = writeEntry(speaker);
    info.receiver = receiver;
    info.playModel = IPSpeaker_Intercom;
    info.occupantId = id;
    if (createTalkConnect(speaker, false))
        return true;
    error = LoadStringFromID(kStrIntercomFailed);
    stopIntercom(speaker);
    return false;
}

bool IPSpeakerManager::startPlayAudioFile(DeviceIteminfo *speaker, qint64 id, QString &error, const QString &filePath,
                                          int playCount, QObject *receiver)
{
    if (!speaker)
        return false;
    watchDestruction(speaker);
    const SpeakerTalkInfo *current = entry(speaker);
    if (current && current->playModel == IPSpeaker_Intercom) {
        error = LoadStringFromID(kStrIntercomBusy);
        return false;
    }
    deleteTalkConnect(speaker);
    SpeakerTalkInfo &info = writeEntry(speaker);
    info.receiver = receiver;
    info.playModel = IPSpeaker_Broadcast;
    const SpeakerPlayTask own{playCount, filePath, id};
    holdTask(own);
    info.tasks.prepend(own);
    if (performPlayTask(speaker))
        return true;
    error = LoadStringFromID(kStrBroadcastFailed);
    // The broadcast's own file goes first: left at the front, the stop below
    // would play it as an alarm file after the caller was told it failed,
    // endlessly for a count of -1. Only the alarm files behind it are due.
    SpeakerTalkInfo &failed = writeEntry(speaker);
    if (!failed.tasks.isEmpty() && failed.tasks.first().filePath == filePath && failed.tasks.first().occupantId == id)
        releaseTask(failed.tasks.takeFirst());
    stopIntercom(speaker);
    return false;
}

void IPSpeakerManager::stopIntercom(DeviceIteminfo *speaker)
{
    if (!speaker)
        return;
    deleteTalkConnect(speaker);
    SpeakerTalkInfo &info = writeEntry(speaker);
    info.receiver = nullptr;
    info.occupantId = -1;
    if (info.tasks.isEmpty()) {
        clearPlayTask(speaker);
        return;
    }
    info.playModel = IPSpeaker_AlarmPlay;
    if (!performPlayTask(speaker)) {
        clearPlayTask(speaker);
        speakerMessage(speaker, LoadStringFromID(kStrBroadcastFailed));
    }
}

void IPSpeakerManager::stopPlayAudioFile(DeviceIteminfo *speaker) { stopIntercom(speaker); }

void IPSpeakerManager::insertPlayTask(DeviceIteminfo *speaker, qint64 id, const QString &filePath, int playCount)
{
    if (speaker)
        insertTask(speaker, SpeakerPlayTask{playCount, filePath, id});
}

void IPSpeakerManager::insertSpokenPlayTask(DeviceIteminfo *speaker, qint64 id, const QString &text, int playCount)
{
    if (!speaker)
        return;
    const quint64 speech = ++m_lastSpeech;
    insertTask(speaker, SpeakerPlayTask{playCount, QString(), id, speech});
    textToAudioFileManager::getTextToAudioFile()->textToAudioFile(
        text, this, [this, speech, text](const QString &path) { spokenFileReady(speech, text, path); });
}

void IPSpeakerManager::insertTask(DeviceIteminfo *speaker, const SpeakerPlayTask &task)
{
    watchDestruction(speaker);
    SpeakerTalkInfo &info = writeEntry(speaker);
    if (info.tasks.size() >= 2) {
        const SpeakerPlayTask last = info.tasks.takeLast();
        releaseTasks(info.tasks);
        info.tasks.clear();
        info.tasks.append(last);
    }
    holdTask(task);
    info.tasks.append(task);
    if (info.playModel != IPSpeaker_Idle)
        return;
    info.playModel = IPSpeaker_AlarmPlay;
    if (!performPlayTask(speaker)) {
        clearPlayTask(speaker);
        speakerMessage(speaker, LoadStringFromID(kStrBroadcastFailed));
    }
}

void IPSpeakerManager::spokenFileReady(quint64 speech, const QString &text, const QString &path)
{
    for (auto it = m_speakers.begin(); it != m_speakers.end(); ++it) {
        DeviceIteminfo *speaker = it.key();
        SpeakerTalkInfo &info = it.value();
        if (info.hasCurrent && info.current.speech == speech) {
            // The speaker waited for this text (only alarm play waits).
            if (path.isEmpty()) {
                endCurrent(info);
                info.occupantId = -1;
                Msg()->setMsg(LoadStringFromID(kStrNoSpeech), false, 0, false, kMessageMs, true);
                if (info.tasks.isEmpty()) {
                    clearPlayTask(speaker);
                } else if (!performPlayTask(speaker)) {
                    clearPlayTask(speaker);
                    speakerMessage(speaker, LoadStringFromID(kStrBroadcastFailed));
                }
            } else {
                info.current.filePath = path;
                info.current.speech = 0;
                holdTask(info.current);
                if (createTalkConnect(speaker, true)) {
                    sendCurrent(speaker);
                } else {
                    clearPlayTask(speaker);
                    speakerMessage(speaker, LoadStringFromID(kStrBroadcastFailed));
                }
            }
            break;
        }
        const auto waiting = std::find_if(info.tasks.begin(), info.tasks.end(),
                                          [speech](const SpeakerPlayTask &task) { return task.speech == speech; });
        if (waiting != info.tasks.end()) {
            if (path.isEmpty()) {
                info.tasks.erase(waiting);
                Msg()->setMsg(LoadStringFromID(kStrNoSpeech), false, 0, false, kMessageMs, true);
            } else {
                waiting->filePath = path;
                waiting->speech = 0;
                holdTask(*waiting);
            }
            break;
        }
    }
    // The request's own use ends here: a task that took the file holds it,
    // and a place that went meanwhile (dropped from a full queue, cleared,
    // taken over) keeps nothing.
    if (!path.isEmpty()) {
        if (textToAudioFileManager *speechFiles = textToAudioFileManager::instance())
            speechFiles->removeText(text);
    }
}

void IPSpeakerManager::clearPlayTask(DeviceIteminfo *speaker)
{
    auto it = m_speakers.find(speaker);
    if (it != m_speakers.end()) {
        deleteTalkConnect(speaker);
        releaseTasks(it->tasks);
        m_speakers.erase(it);
    }
    if (speaker)
        disconnect(speaker, &QObject::destroyed, this, &IPSpeakerManager::clearDevInfo);
}

void IPSpeakerManager::clearPlayTask(DeviceIteminfo *speaker, const QList<qint64> &ids)
{
    auto it = m_speakers.find(speaker);
    if (it == m_speakers.end())
        return;
    QList<SpeakerPlayTask> &tasks = it->tasks;
    for (int i = tasks.size() - 1; i >= 0; --i) {
        if (ids.contains(tasks.at(i).occupantId))
            releaseTask(tasks.takeAt(i));
    }
}

bool IPSpeakerManager::querySpeakerOccupancyStatus(DeviceIteminfo *speaker, qint64 id,
                                                   IPSpeaker_playModels models) const
{
    const SpeakerTalkInfo *info = entry(speaker);
    return info && info->occupantId == id && models.testFlag(info->playModel);
}

void IPSpeakerManager::KvSoundConnection(IPSoundResParam res, void *userData)
{
    auto *context = static_cast<SpeakerCallbackContext *>(userData);
    if (!context || !context->manager)
        return;
    emit context->manager->connectResultCbSig(res, context);
}

void IPSpeakerManager::connectResultCbSlot(IPSoundResParam wparam, void *lparam)
{
    auto *context = static_cast<SpeakerCallbackContext *>(lparam);
    // A report of a connection already stopped (the speaker has moved on to
    // another file or use) says nothing about the current one.
    if (!m_liveContexts.contains(context))
        return;
    DeviceIteminfo *speaker = context->speaker;
    auto it = m_speakers.find(speaker);
    if (it == m_speakers.end() || it->context != context)
        return;
    const QPointer<QObject> receiver = it->receiver;
    const bool alarmPlay = it->playModel == IPSpeaker_AlarmPlay;
    QString text;
    switch (wparam.status) {
    case StatusConnected:
        text = LoadStringFromID(kStrConnected);
        break;
    case StatusConnectFailed:
    case StatusClosedByPeer:
    case StatusSendFailed:
        text = LoadStringFromID(wparam.status == StatusConnectFailed ? kStrConnectFailed
                                : wparam.status == StatusClosedByPeer ? kStrClosedByPeer
                                                                      : kStrSendFailed);
        if (alarmPlay) {
            clearPlayTask(speaker);
            speakerMessage(speaker, text);
        }
        break;
    case StatusPlayed:
        if (alarmPlay) {
            it->occupantId = -1;
            if (it->tasks.isEmpty()) {
                deleteTalkConnect(speaker);
                clearPlayTask(speaker);
            } else if (!performPlayTask(speaker)) {
                clearPlayTask(speaker);
                speakerMessage(speaker, LoadStringFromID(kStrBroadcastFailed));
            }
        }
        break;
    default:
        break;
    }
    if (receiver)
        emit ipSpeakerStatusSig(receiver.data(), speaker, wparam.status, text, wparam.value1, wparam.value2);
}

void IPSpeakerManager::speakerConnectStatusChange(quint64 id)
{
    if (!m_devices)
        return;
    DeviceIteminfo *speaker = m_devices->getDevItemByID(id);
    const SpeakerTalkInfo *info = entry(speaker);
    if (!speaker || !info || speaker->isOnlineDev())
        return;
    if (info->playModel == IPSpeaker_Intercom || info->playModel == IPSpeaker_Broadcast)
        emit ipSpeakerStatusSig(info->receiver.data(), speaker, StatusOffline, LoadStringFromID(kStrOffline), 0, 0);
}

void IPSpeakerManager::clearDevInfo()
{
    // The sender is being destroyed: it is found by its address alone and
    // never cast or read.
    const QObject *gone = sender();
    auto it = m_speakers.begin();
    while (it != m_speakers.end() && static_cast<QObject *>(it.key()) != gone)
        ++it;
    if (it == m_speakers.end())
        return;
    DeviceIteminfo *speaker = it.key();
    const QPointer<QObject> receiver = it->receiver;
    const IPSpeaker_playModel model = it->playModel;
    clearPlayTask(speaker);
    if (model == IPSpeaker_Intercom || model == IPSpeaker_Broadcast)
        emit ipSpeakerStatusSig(receiver.data(), speaker, StatusTakenOver, QString(), 0, 0);
}

} // namespace kvspeaker
