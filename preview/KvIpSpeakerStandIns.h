#pragma once
// What the live windows use of the IP speakers (relations of cameras to
// speakers, intercom, audio-file broadcast, spoken texts, the queue of
// broadcasts for speakers that are away). These calls and the signal do
// their work through one installable back end: the speaker manager and the
// spoken texts of devices/ at start-up (kvspeaker::installLiveViewSpeakers),
// a fake in tests; the relations of cameras to speakers and the configured
// alarm texts are still stand-ins (without them no camera has a speaker).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "DeviceIteminfo.h"
#include "KvVideoscreenVoiceEdit.h"

class PreviewVideo;
class kvChannelData;

// The speaker library and the speaker configuration, as one back end.
struct KvIpSpeakerBackend {
    std::function<DeviceIteminfo *(kvChannelData *)> relatedSpeaker;
    std::function<bool(DeviceIteminfo *, qint64, QString &, QObject *)> startIntercom;
    std::function<void(DeviceIteminfo *)> stopIntercom;
    std::function<bool(DeviceIteminfo *, qint64, QString &, const QString &, int, QObject *)> startPlayAudioFile;
    std::function<void(DeviceIteminfo *)> stopPlayAudioFile;
    std::function<QString(const QString &)> textToAudioFile;
    std::function<void(const QString &)> removeText;
    std::function<bool(const QString &)> existedAudioText;
};

class kvSpeakerRelation {
public:
    static bool isRelationIPSpeaker(kvChannelData *channel);
    static DeviceIteminfo *getIpcRelationSpeaker(kvChannelData *channel);
};

class IPSpeakerManager : public QObject {
    Q_OBJECT
public:
    static IPSpeakerManager *getIPSpeakerManager();
    static void setBackend(KvIpSpeakerBackend backend);
    static const KvIpSpeakerBackend &backend();

    bool startIntercom(DeviceIteminfo *speaker, qint64 channel, QString &error, QObject *receiver);
    void stopIntercom(DeviceIteminfo *speaker);
    bool startPlayAudioFile(DeviceIteminfo *speaker, qint64 channel, QString &error, const QString &path, int plays,
                            QObject *receiver);
    void stopPlayAudioFile(DeviceIteminfo *speaker);

signals:
    // Queued from the speaker library: 2, 3, 4, 100, 102, 103, 104 end an
    // intercom or broadcast (104: the speaker went away during a broadcast),
    // 101 reports play progress.
    void ipSpeakerStatusSig(QObject *receiver, DeviceIteminfo *speaker, int status, QString text, int played,
                            int total);

private:
    IPSpeakerManager() = default;
};

class textToAudioFileManager {
public:
    static textToAudioFileManager *getTextToAudioFile();
    // The path of an audio file speaking the text; empty on failure.
    QString textToAudioFile(const QString &text);
    void removeText(const QString &text);
};

class kvSpeakerAlarmConfig {
public:
    static bool existedAudioText(const QString &text);
};

// A broadcast interrupted because its speaker went away.
struct offLineTask {
    kvChannelData *channel = nullptr;
    QPointer<DeviceIteminfo> speaker;
    QPointer<PreviewVideo> window;
    BroadcastInfo info;
};

class KvEquipmentModel;

// Broadcasts cut short by their speaker going offline, resumed by their
// window once the speaker is back, the window still shows the channel and
// no talk is open.
class ipspeakerOfflineTaskManager : public QObject {
    Q_OBJECT
public:
    static ipspeakerOfflineTaskManager *getOfflineManager();
    // Follows the device model's status changes and deletions (the one of the
    // service registry when made; tests and start-up may name another).
    void setDevicesModel(KvEquipmentModel *devices);
    void insertOfflineTask(const offLineTask &task);
    // Resumes at most one stored broadcast.
    void implementOfflineTask();
    QList<offLineTask> tasks() const { return m_tasks; }
    void clear() { m_tasks.clear(); }

public slots:
    void speakerConnectStatusChange(quint64 id);
    void speakerDelete(quint64 id);
    void videoDelete(QObject *video);

private:
    ipspeakerOfflineTaskManager() = default;
    QList<offLineTask> m_tasks;
    QPointer<KvEquipmentModel> m_devices;
};
