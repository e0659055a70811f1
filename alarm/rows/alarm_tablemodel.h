#pragma once
// The client-side alarm linkage engine: the dispatch of each alarm the
// intake hands over (rows, the linkage plan carried out, the pop-up and the
// alarm sound queue), and the engine's row list: every row it made, newest
// first, and the display filter that decides which rows the alarm event
// model shows.
#include "DevMsgDistributor.h"
#include "KvAlarmTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVector>

#include <memory>
#include <vector>

class DeviceIteminfo;
class KvAlarmEventModel;
class KvAlarmPopupView;
class KvAlarmSound;
class KvAlarmSoundPlayer;
class KvSessionWait;
class QTimer;
class alarm_modelitem;
class kvChannelData;
struct ProcessInfo;

class alarm_tablemodel : public QObject, public KvAlarmLinkage {
    Q_OBJECT
public:
    static constexpr int kSoundPollMs = 1000;
    static constexpr int kDownloadLeadSeconds = 10;
    static constexpr int kMaxListRows = 500;

    // The one engine, made on first use; it lives until the program ends.
    static alarm_tablemodel *getATModel();

    explicit alarm_tablemodel(QObject *parent = nullptr);
    ~alarm_tablemodel() override;

    // The default filter; restrictAlarmTypes also shows sensor alarms.
    void Init(bool restrictAlarmTypes);

    // Takes the row into the list (owned) and shows it when the filter lets
    // it; the list then keeps its newest kMaxListRows rows.
    void addAlarmRow(alarm_modelitem *row);
    void setShowAlarmType(const QVector<ALARM_TYPE> &types, const QVector<int> &levels);
    void refresh();
    void RefreshTable();
    // Deletes every row; rows whose snapshot is pending leave the list and are
    // deleted when their snapshot ends (releaseCapture).
    void clearList();
    void updateProcess(unsigned long long id, const ProcessInfo &note);
    // The snapshot of the row has ended: the row is deleted when no list holds it.
    void releaseCapture(alarm_modelitem *row);

    // KvAlarmLinkage: the dispatch of one alarm (all its channel nodes); the
    // result is the alarm's log row, also when a later step dropped the row.
    KvAlarmLogValues addAlarm(DeviceIteminfo *device, const AlarmCache &alarm) override;
    void addCurDevJsonAlarm(DeviceIteminfo *device, const AlarmCache &alarm) override;
    KvAlarmLogValues logText(DeviceIteminfo *device, const AlarmCache &alarm) override;

    // A device logs out / a channel node goes away: their processing ends.
    void processDelRealDev(DeviceIteminfo *device, bool unused = false);
    void processDelGroupChannel(kvChannelData *node);
    bool hasProcess(kvChannelData *node) const { return m_processes.contains(node); }
    // The pop-up keeps the node for its device's new session.
    bool popupKeeps(kvChannelData *node) const;

    // Pop-up (the view is not owned; null: no pop-up).
    void setPopupView(KvAlarmPopupView *view) { m_popup = view; }
    void processAlarmPopup(kvChannelData *node, alarm_modelitem *row);
    void frlprAlarmPopup(kvChannelData *node, alarm_modelitem *row, const QJsonObject &json);
    // A block-list capture of a live face or plate list, shown in the pop-up.
    void addBlackList(kvChannelData *node, const QJsonObject &json);
    void OnClosePopupDialog();
    void OnAllPopupPreviewStop();
    void CloseAlarmScreen();

    // Alarm sound queue: one sound at a time, each type at most once waiting.
    void setSoundPlayer(KvAlarmSoundPlayer *player) { m_soundPlayer = player; }
    void emitAlarmSound(alarm_modelitem *row, bool begin);
    void setnextSound();
    // The 1000 ms poll: the next sound follows a finished one.
    void pollSound();
    int queuedSounds() const { return m_soundQueue.size(); }
    // Type of the sound playing now, -1 when none.
    int currentSoundType() const;
    bool startupDone() const { return m_startupDone; }

    KvAlarmEventModel *eventModel() const { return m_eventModel; }
    const QList<alarm_modelitem *> &rows() const { return m_rows; }
    const QVector<ALARM_TYPE> &showTypes() const { return m_showTypes; }
    const QVector<int> &showLevels() const { return m_showLevels; }

signals:
    void sendAlarmInfoForEmap(alarm_modelitem *row, quint64 channelId);
    void SetTableColumnWidth();
    void clearAllAlarmForEmap();
    void updateProcessReq(unsigned long long id);

private:
    bool shown(const alarm_modelitem *row) const;
    // Deletes a row that left the list, unless its snapshot still runs.
    void dropRow(alarm_modelitem *row);

    struct SoundEntry {
        std::unique_ptr<KvAlarmSound> sound;
        int type = 0;
        kvChannelData *channel = nullptr; // compared only
    };
    using StartKey = QPair<quint64, qint16>; // (node id, or channel number in direct login; type)

    void stopAlarmProcess(kvChannelData *node);
    // Ends the node's processing and its alarm recording, the pop-up left as it is.
    void endAlarmProcess(kvChannelData *node);
    // The pop-up's nodes of a device whose session is replaced: they stay
    // shown, the live view playing again on the new session; the device's
    // next logout for good lets them go (releaseKept).
    void keepForNewSession(DeviceIteminfo *device, kvChannelData *node);
    void releaseKept(quint64 deviceId);
    void sendAlarmMail(const alarm_modelitem *row);

    QList<alarm_modelitem *> m_rows;
    QSet<kvChannelData *> m_processes; // nodes with an alarm begin that had linkage
    QMap<StartKey, QDateTime> m_alarmStartTimes;
    bool m_startupDone = false;
    KvAlarmPopupView *m_popup = nullptr;
    QHash<quint64, QList<kvChannelData *>> m_popupKept; // by device id
    QHash<quint64, KvSessionWait *> m_popupWaits;       // by device id, owned as children
    KvAlarmSoundPlayer *m_soundPlayer = nullptr;
    QList<SoundEntry *> m_soundQueue;
    SoundEntry *m_currentSound = nullptr;
    // Sounds of ended alarms that still play to their end.
    std::vector<std::unique_ptr<KvAlarmSound>> m_endingSounds;
    QTimer *m_soundTimer = nullptr;
    QVector<ALARM_TYPE> m_showTypes;
    QVector<int> m_showLevels;
    KvAlarmEventModel *m_eventModel = nullptr;
};
