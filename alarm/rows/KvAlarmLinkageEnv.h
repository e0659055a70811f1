#pragma once
// What the linkage engine reads and asks of the services around it when it
// carries out the plan of one alarm. The client's state (settings, edition,
// stop flags, the schedule test) is read at each alarm; the actions that
// belong to other parts of the client (recording, snapshots, the recorder's
// clip, live windows, IP speakers, mail) go through this seam, whose defaults
// do nothing until those parts install theirs. Tests install recording fakes.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class DeviceIteminfo;
class KvChannelAlarmConfig;
class alarm_modelitem;
class kvChannelData;

// Edition flags by their effect on the linkage.
struct KvAlarmLinkageEdition {
    bool restrictAlarmTypes = false; // the intake takes a short list of types; sensor alarms are listed
    bool requireAlarmTypeChecked = false;
    bool facePlateAlarmPopup = false;
    bool deviceAlarmRecordDownload = false;
    bool ipSpeakerSupport = false;
};

class KvAlarmLinkageEnv {
public:
    virtual ~KvAlarmLinkageEnv() = default;

    // The channel nodes an alarm of the device's channel number concerns.
    virtual QList<kvChannelData *> channels(DeviceIteminfo *device, int channel);
    // The node's linkage settings; null when it has none.
    virtual const KvChannelAlarmConfig *config(kvChannelData *node);
    // Whether the settings' schedule arms the type at the alarm's time.
    virtual bool armed(const KvChannelAlarmConfig *config, int type, const QDateTime &time);
    virtual bool splashHidden();
    virtual bool directLogin();
    virtual int popupMode();     // "function-customize/AlarmPopupMode"
    virtual int popupSeconds();  // "function-customize/AlarmPopupTIME"
    virtual bool soundEnabled(); // "function-customize/AlarmSound"
    // The sound file of an alarm type.
    virtual QString soundFile(int type);
    virtual KvAlarmLinkageEdition edition();
    virtual bool stopRecord();
    virtual bool stopCapture();
    virtual bool emailEnabled();
    // The node's device records the channel itself.
    virtual bool deviceRecordsChannel(kvChannelData *node);

    // Actions.
    virtual void playOnSpeaker(kvChannelData *, int /*type*/) {}
    virtual void markLiveWindows(kvChannelData *, int /*type*/, int /*state*/) {}
    // Starts or joins the node's alarm recording for the row.
    virtual void startRecord(kvChannelData *, alarm_modelitem *) {}
    // The snapshot file name of an alarm on the node at time.
    virtual QString capturePath(kvChannelData *, int /*type*/, const QDateTime &) { return QString(); }
    // Queues the row's snapshot. An implementation that takes it later sets
    // the row's m_capturePending and calls alarm_tablemodel::releaseCapture
    // on the GUI thread when it ends.
    virtual void queueCapture(kvChannelData *, alarm_modelitem *) {}
    // Drops queued snapshots of a device (or of one node) that goes away.
    virtual void discardCaptures(DeviceIteminfo *, kvChannelData *) {}
    // Drops every queued snapshot; the one being taken ends on its own.
    virtual void discardAllCaptures() {}
    // Asks the recorder for its clip of an ended alarm.
    virtual void requestDownload(kvChannelData *, const QDateTime & /*begin*/, const QDateTime & /*end*/,
                                 alarm_modelitem *)
    {
    }
    // Ends the node's recording session (device or node going away).
    virtual void endRecord(kvChannelData *) {}
    virtual void sendMail(const QString &subject, const QString &body);

    // The installed services (null restores the defaults).
    static KvAlarmLinkageEnv *get();
    static void set(KvAlarmLinkageEnv *env);
};

// The pop-up screens: the floating dialog with its alarm list and preview,
// and the full-screen alarm view. Without an installed view no pop-up shows.
class BlackListInfo;

class KvAlarmPopupView {
public:
    virtual ~KvAlarmPopupView() = default;
    virtual bool hasMainWindow() = 0;
    virtual void addFullScreenChannel(kvChannelData *node) = 0;
    // Adds a copy of the row (owned by the view) with its face or plate details.
    virtual void addAlarmItem(const alarm_modelitem &row, const QJsonObject &json) = 0;
    // Puts a block-list entry (owned by the view from now on) in front of the
    // node's entries and keeps the pop-up for timeoutSeconds.
    virtual void addBlacklistItem(kvChannelData *node, BlackListInfo *info, int timeoutSeconds);
    virtual bool dialogVisible() = 0;
    virtual void showDialog() = 0; // shown, activated and raised
    virtual void hideDialog() = 0;
    virtual void setChannelPreview(kvChannelData *node) = 0;
    virtual void stopPreview() = 0;
    // A node's processing ended: the dialog forgets it, the full screen closes its preview.
    virtual void forgetChannel(kvChannelData *node) = 0;
    virtual void close() = 0;
};

// One alarm sound and what plays it.
class KvAlarmSound {
public:
    virtual ~KvAlarmSound() = default;
    virtual void play() = 0;
    virtual bool isFinished() const = 0;
};

class KvAlarmSoundPlayer {
public:
    virtual ~KvAlarmSoundPlayer() = default;
    // Null when the file cannot be played.
    virtual std::unique_ptr<KvAlarmSound> make(const QString &file) = 0;
};
