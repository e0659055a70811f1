#pragma once
// What the live windows and the speaker configuration use of the IP speakers
// (relations of cameras to speakers, intercom, audio-file broadcast, queued
// alarm plays, spoken texts, the queue of broadcasts for speakers that are
// away). The speaker manager and the speaker configuration sit above the live
// view, so these calls and the signal do their work through one installable
// back end: the speaker manager and the spoken texts of devices/
// (kvspeaker::installLiveViewSpeakers) and the relations and alarm texts of
// the speaker configuration (kvspeakercfg::installServices) at start-up, a
// fake in tests. Without a back end no camera has a speaker.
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
    // The same without blocking: the path arrives later in the context's
    // thread, and not at all once the context is gone.
    std::function<void(const QString &, QObject *, std::function<void(const QString &)>)> textToAudioFileLater;
    std::function<void(const QString &)> removeText;
    std::function<void(const QString &)> dropUnusedText;
    std::function<bool(const QString &)> existedAudioText;
    std::function<void(DeviceIteminfo *, qint64, const QString &, int)> insertPlayTask;
    std::function<void(DeviceIteminfo *, qint64, const QString &, int)> insertSpokenPlayTask;
    std::function<void(DeviceIteminfo *, const QList<qint64> &)> clearPlayTask;
    std::function<bool(DeviceIteminfo *, qint64, int)> querySpeakerOccupancyStatus;
};

class IPSpeakerManager : public QObject {
    Q_OBJECT
public:
    static IPSpeakerManager *getIPSpeakerManager();
    static void setBackend(KvIpSpeakerBackend backend);
    static const KvIpSpeakerBackend &backend();

    // Play modes of querySpeakerOccupancyStatus (flags).
    enum PlayModel { IPSpeaker_Intercom = 0x10, IPSpeaker_Broadcast = 0x100 };

    // The speaker the channel is related to; null when none.
    static DeviceIteminfo *relatedSpeaker(kvChannelData *channel);
    // Whether a stored alarm audio row speaks this text (its file is kept).
    static bool alarmUsesText(const QString &text);

    bool startIntercom(DeviceIteminfo *speaker, qint64 channel, QString &error, QObject *receiver);
    void stopIntercom(DeviceIteminfo *speaker);
    bool startPlayAudioFile(DeviceIteminfo *speaker, qint64 channel, QString &error, const QString &path, int plays,
                            QObject *receiver);
    void stopPlayAudioFile(DeviceIteminfo *speaker);
    // Queues an alarm file for the channel id, played when the speaker is free.
    void insertPlayTask(DeviceIteminfo *speaker, qint64 channel, const QString &path, int plays);
    // The same for an alarm text: queued now in the alarms' order and played
    // once it is spoken into its file.
    void insertSpokenPlayTask(DeviceIteminfo *speaker, qint64 channel, const QString &text, int plays);
    // Drops the speaker's queued plays of these channel ids.
    void clearPlayTask(DeviceIteminfo *speaker, const QList<qint64> &channels);
    // Whether the channel id uses the speaker in one of the play modes.
    bool querySpeakerOccupancyStatus(DeviceIteminfo *speaker, qint64 channel, int models) const;

signals:
    // Queued from the speaker library: 2, 3, 4, 100, 102, 103, 104 end an
    // intercom or broadcast (104: the speaker went away during a broadcast),
    // 101 reports play progress.
    void ipSpeakerStatusSig(QObject *receiver, DeviceIteminfo *speaker, int status, QString text, int played,
                            int total);

private:
    IPSpeakerManager() = default;
};

// One file serves every user of its text: each path handed out is one use
// of the caller's, given back with removeText once the caller's broadcast
// or try no longer needs it; the file goes with its last use and the last
// speaker task naming it, unless the alarm rows name the text.
class textToAudioFileManager {
public:
    static textToAudioFileManager *getTextToAudioFile();
    // The path of an audio file speaking the text; empty on failure.
    QString textToAudioFile(const QString &text);
    // Without blocking the GUI thread: `done` gets the path (empty on
    // failure) through the event loop, never once `context` is gone. A back
    // end with only the blocking form answers at once.
    void textToAudioFile(const QString &text, QObject *context, std::function<void(const QString &)> done);
    // Gives one use of the text's file back.
    void removeText(const QString &text);
    // The alarm rows no longer name the text: its file goes unless in use.
    void dropUnusedText(const QString &text);
};

// A broadcast interrupted because its speaker went away.
struct offLineTask {
    kvChannelData *channel = nullptr;
    QPointer<DeviceIteminfo> speaker;
    QPointer<PreviewVideo> window;
    BroadcastInfo info;
    // The window's address, set by insertOfflineTask while the window lives:
    // a window being destroyed is no longer a PreviewVideo, so it is found by
    // this address and never through a cast of its guarded pointer.
    const QObject *windowKey = nullptr;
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
