#pragma once
// What the live windows use of the IP speakers (relations of cameras to
// speakers, intercom, audio-file broadcast, spoken texts, the queue of
// broadcasts for speakers that are away). The speaker subsystem is not built
// yet: these stand-ins keep its calls and signal, and do their work through
// one installable back end (tests install a fake; without one no camera has
// a speaker and nothing starts).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "DeviceIteminfo.h"
#include "Widget_DialogBase.h"

#include <QFrame>

class QLineEdit;
class QPushButton;
class QSpinBox;

class PreviewVideo;
class kvChannelData;

// One broadcast as the operator set it up.
struct BroadcastInfo {
    bool file = false; // true: text is the path of an audio file
    int total = 0;
    int played = 0;
    QString text;
};

// The broadcast editor: a text to speak (or the path of an existing audio
// file, which is played as it is) and the number of plays; OK ends the
// dialog with ResultConfirmed. It keeps the broadcast set up last.
class KvVideoscreenVoiceEditWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxPlays = 99;
    explicit KvVideoscreenVoiceEditWidget(QWidget *parent = nullptr);
    void setBroadcastMsg(const BroadcastInfo &info);
    BroadcastInfo getBroadcastMsg() const;
    QLineEdit *textEdit() const { return m_text; }
    QSpinBox *playsEdit() const { return m_plays; }
    QPushButton *okButton() const { return m_ok; }

    static BroadcastInfo s_BroadcastInfo;

private:
    QLineEdit *m_text = nullptr;
    QSpinBox *m_plays = nullptr;
    QPushButton *m_ok = nullptr;
};

// The small menu of a live window's IP-speaker button: intercom or voice
// broadcast.
class KvVideoScreenIntercomMenu : public QFrame {
    Q_OBJECT
public:
    explicit KvVideoScreenIntercomMenu(QWidget *parent);
    QPushButton *intercomButton() const { return m_intercom; }
    QPushButton *broadcastButton() const { return m_broadcast; }

signals:
    // true intercom, false broadcast
    void intercomTypeSig(bool isIntercom);

private:
    QPushButton *m_intercom = nullptr;
    QPushButton *m_broadcast = nullptr;
};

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

class ipspeakerOfflineTaskManager {
public:
    static ipspeakerOfflineTaskManager *getOfflineManager();
    void insertOfflineTask(const offLineTask &task);
    // Replays the queued broadcasts of speakers that are logged in again,
    // while no talk is open.
    void implementOfflineTask();
    QList<offLineTask> tasks() const { return m_tasks; }
    void clear() { m_tasks.clear(); }

private:
    QList<offLineTask> m_tasks;
};
