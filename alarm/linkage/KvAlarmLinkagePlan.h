#pragma once
// What the linkage does for one alarm on one channel node, decided from the
// node's linkage settings and the client's state, without doing any of it.
// The linkage engine carries the plan out in the order of the fields below:
// sound of a direct login, recording, snapshot, then the pop-up gate.
#include <QDateTime>

class KvChannelAlarmConfig;

struct KvAlarmLinkageInput {
    const KvChannelAlarmConfig *config = nullptr; // null: the node has no linkage settings
    int type = 0;
    int state = 0;           // 1 begin, 0 end
    bool armed = false;      // the schedule arms the type at the alarm's time
    bool startupDone = false;
    bool splashHidden = false;
    bool directLogin = false;
    int popupMode = 0;       // "function-customize/AlarmPopupMode": 0 no pop-up
    bool requireAlarmTypeChecked = false;
    bool facePlateAlarmPopup = false;
    bool deviceAlarmRecordDownload = false;
    bool deviceRecordsChannel = false;
    bool stopRecord = false;  // local recording stopped (disk full)
    bool stopCapture = false; // local snapshots stopped (disk full)
    bool emailEnabled = false;
    bool hasBeginTime = false; // a stored begin time for an end (record download)
};

struct KvAlarmLinkagePlan {
    enum class Popup { None, Video, FacePlate };

    bool startupDone = false;   // the engine's start-up flag after this alarm
    bool directSound = false;   // queue (begin) or end the sound at once: direct login
    bool discardRow = false;    // the row is dropped and the alarm's further nodes are skipped
    int level = -1;             // the row's level, -1 when the settings give none
    bool needProcess = false;   // the node's processing record is found or made
    bool record = false;
    bool capture = false;
    Popup popup = Popup::None;
    bool soundBegin = false;
    bool soundEnd = false;
    bool email = false;
    bool download = false;      // request the recorder's clip of the ended alarm
};

KvAlarmLinkagePlan planAlarmLinkage(const KvAlarmLinkageInput &in);
