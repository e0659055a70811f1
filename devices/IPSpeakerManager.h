#pragma once
// The one object that drives the IP speakers: intercom, broadcast of an audio
// file and queued alarm files, one use per speaker at a time, over the IP
// speaker library (KvIPsound.h). Everything runs on the GUI thread; only the
// library's status callback comes from its own thread and is queued here.
#include "KvIPsound.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class DeviceIteminfo;
class KvEquipmentModel;

Q_DECLARE_METATYPE(IPSoundResParam)

// The live view still reaches the speakers through its own small facade of
// the same names (KvIpSpeakerFacade.h), which installLiveViewSpeakers
// points here; the namespace keeps the two apart in one program.
namespace kvspeaker {

enum IPSpeaker_playModel {
    IPSpeaker_Idle = 0x1,
    IPSpeaker_Intercom = 0x10,
    IPSpeaker_Broadcast = 0x100,
    IPSpeaker_AlarmPlay = 0x1000,
};
Q_DECLARE_FLAGS(IPSpeaker_playModels, IPSpeaker_playModel)
Q_DECLARE_OPERATORS_FOR_FLAGS(IPSpeaker_playModels)

struct SpeakerPlayTask {
    int playCount = 1; // -1: no count
    QString filePath;  // empty while the text's file is being spoken
    qint64 occupantId = -1;
    // Non-zero: the alarm text being spoken for this place (its request).
    quint64 speech = 0;
};

struct SpeakerCallbackContext;

struct SpeakerTalkInfo {
    void *handle = nullptr;
    IPSpeaker_playModel playModel = IPSpeaker_Idle;
    QPointer<QObject> receiver;
    qint64 occupantId = -1;
    QList<SpeakerPlayTask> tasks;
    // The task taken from the queue: playing, or waiting for its text's file.
    bool hasCurrent = false;
    SpeakerPlayTask current;
    SpeakerCallbackContext *context = nullptr; // of the open connection
};

class IPSpeakerManager : public QObject {
    Q_OBJECT
public:
    // Status codes of ipSpeakerStatusSig.
    enum Status {
        StatusConnected = 1,
        StatusConnectFailed = 2,
        StatusClosedByPeer = 3,
        StatusPlayed = 100,
        StatusProgress = 101,
        StatusSendFailed = 102,
        StatusTakenOver = 103,
        StatusOffline = 104,
    };

    static IPSpeakerManager *getIPSpeakerManager();
    // Tests make their own manager over their own device model.
    explicit IPSpeakerManager(KvEquipmentModel *devices, QObject *parent = nullptr);
    ~IPSpeakerManager() override;

    bool startIntercom(DeviceIteminfo *speaker, qint64 id, QString &error, QObject *receiver);
    void stopIntercom(DeviceIteminfo *speaker);
    bool startPlayAudioFile(DeviceIteminfo *speaker, qint64 id, QString &error, const QString &filePath, int playCount,
                            QObject *receiver);
    void stopPlayAudioFile(DeviceIteminfo *speaker);
    void insertPlayTask(DeviceIteminfo *speaker, qint64 id, const QString &filePath, int playCount);
    // An alarm whose audio is a text: its place in the queue is taken now,
    // as a file's would be, and filled when the text is spoken; the alarms
    // keep their order. A text that gives no file drops its place and the
    // operator is told.
    void insertSpokenPlayTask(DeviceIteminfo *speaker, qint64 id, const QString &text, int playCount);
    void clearPlayTask(DeviceIteminfo *speaker);
    void clearPlayTask(DeviceIteminfo *speaker, const QList<qint64> &ids);
    bool querySpeakerOccupancyStatus(DeviceIteminfo *speaker, qint64 id, IPSpeaker_playModels models) const;
    bool createTalkConnect(DeviceIteminfo *speaker, bool playFile);
    void deleteTalkConnect(DeviceIteminfo *speaker);
    bool performPlayTask(DeviceIteminfo *speaker);

    // The stream path the speaker is opened with: the user and the MD5 of the
    // password in lower-case hex.
    static QString streamPath(const QString &user, const QString &password);
    // Read-only view of a speaker's entry; null when it has none.
    const SpeakerTalkInfo *entry(DeviceIteminfo *speaker) const;

    // The library's status callback (any thread).
    static void KvSoundConnection(IPSoundResParam res, void *userData);

signals:
    void connectResultCbSig(IPSoundResParam wparam, void *lparam);
    void ipSpeakerStatusSig(QObject *receiver, DeviceIteminfo *speaker, int code, QString text, int value1,
                            int value2);

public slots:
    void connectResultCbSlot(IPSoundResParam wparam, void *lparam);
    void speakerConnectStatusChange(quint64 id);
    void clearDevInfo();

private:
    SpeakerTalkInfo &writeEntry(DeviceIteminfo *speaker);
    void watchDestruction(DeviceIteminfo *speaker);
    void speakerMessage(DeviceIteminfo *speaker, const QString &text);
    void retireContext(SpeakerCallbackContext *context);
    void insertTask(DeviceIteminfo *speaker, const SpeakerPlayTask &task);
    void sendCurrent(DeviceIteminfo *speaker);
    void endCurrent(SpeakerTalkInfo &info);
    void spokenFileReady(quint64 speech, const QString &text, const QString &path);
    // The speech files the tasks name are held while a task names them.
    static void holdTask(const SpeakerPlayTask &task);
    static void releaseTask(const SpeakerPlayTask &task);
    static void releaseTasks(const QList<SpeakerPlayTask> &tasks);

    QMap<DeviceIteminfo *, SpeakerTalkInfo> m_speakers;
    QSet<SpeakerCallbackContext *> m_liveContexts;
    QPointer<KvEquipmentModel> m_devices;
    quint64 m_lastSpeech = 0;
    static IPSpeakerManager *s_IPSpeakerManager;
};

} // namespace kvspeaker
