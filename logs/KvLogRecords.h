#pragma once
// The client's own log rows (system, operation and alarm logs) as records,
// and the event that carries a list of them to a receiver.
#include <QEvent>
#include <QList>
#include <QObject>
#include <QString>

// One log row as the log page shows it. Plain data: never connected.
class KvLogBaseClass : public QObject
{
    Q_OBJECT
public:
    // Which object ids an alarm row stores; operation rows pass it on unstored.
    enum LogLevel {
        LevelClient = 1,
        LevelGroup = 2,
        LevelDevice = 4,
        LevelChannel = 5,
    };

    explicit KvLogBaseClass(QObject *parent = nullptr);

    QString m_userName;
    QString m_groupName;
    QString m_deviceName;
    QString m_channelName;
    QString m_time; // "yyyy-MM-dd hh:mm:ss" (client rows)
    QString m_content;
    QString m_typeName;
    QString m_comment;
    bool m_hasRecord = false; // device log entries only
    QString m_details;        // device log entries only
};

class KvSystemLog : public KvLogBaseClass
{
    Q_OBJECT
public:
    enum SystemSubType : quint8 {
        SysLogin = 1,
        SysLogoff = 2,
        SysLock = 3,
        SysUnlock = 4,
        SysLogSearch = 5,
        SysLogBackup = 6,
        SysUserAccount = 7,
        SysAll = 8, // search value only
    };

    explicit KvSystemLog(QObject *parent = nullptr);

    qint64 m_userId = 0;
    qint32 m_contentCode = 0;
    SystemSubType m_subType = SysLogin;
};

class KvOperationLog : public KvLogBaseClass
{
    Q_OBJECT
public:
    enum OperationSubType : quint8 {
        OpDevice = 1,
        OpGroup = 2,
        OpGroupChannel = 3,
        OpDeviceParameter = 4,
        OpPreview = 5,
        OpPtz = 6,
        OpCameraParameter = 7,
        OpRemotePlayback = 8,
        OpLocalPlayback = 9,
        OpLogSearch = 10,
        OpLogBackup = 11,
        OpUserAccount = 12,
        OpAll = 13, // search value only
    };
    enum OperationManner : qint32 {
        MannerAdd = 0,
        MannerDelete = 1,
        MannerModify = 2,
        MannerStart = 3,
        MannerStop = 4,
        MannerSet = 5,
    };

    explicit KvOperationLog(QObject *parent = nullptr);

    qint64 m_userId = -1;
    qint64 m_groupId = -1;
    qint64 m_deviceId = -1; // channel rows only; not stored
    qint64 m_channelId = -1;
    OperationManner m_manner = MannerAdd;
    OperationSubType m_subType = OpDevice;
};

class KvAlarmLog : public KvLogBaseClass
{
    Q_OBJECT
public:
    enum AlarmSubType : quint8 {
        AlarmSubMotion = 3,
        AlarmSubVideoLoss = 4,
        AlarmSubIo = 5,
        AlarmSubSound = 6,
        AlarmSubChmode = 7,
        AlarmSubPid = 8,
        AlarmSubLcd = 9,
        AlarmSubSod = 10,
        AlarmSubPir = 11,
        AlarmSubPd = 12,
        AlarmSubFd = 13,
        AlarmSubCc = 14,
        AlarmSubPvd = 15,
        AlarmSubCd = 16,
        AlarmSubQd = 17,
        AlarmSubLpd = 18,
        AlarmSubRsd = 19,
        AlarmSubAd = 20,
        AlarmSubType16 = 21,
        AlarmSubType42 = 22,
        AlarmSubRecorderDisk0 = 23,
        AlarmSubRecorderDisk6 = 29,
        AlarmSubCameraDisk0 = 30,
        AlarmSubCameraDisk6 = 36,
        AlarmSubDeviceLog8 = 37,
        AlarmSubDeviceLog9 = 38,
        AlarmSubDeviceLogOther = 39,
        AlarmSubDeviceLogOp19 = 40,
        AlarmSubDeviceLogOp22 = 43,
        AlarmSubType17 = 44,
        AlarmSubTf = 45,
        AlarmSubTp = 46,
        AlarmSubTl = 47,
        AlarmSubTm = 48,
        AlarmSubSnapType3 = 49,
        AlarmSubSnapType7 = 57,
        AlarmSubPlate = 58,
        AlarmSubFace = 59,
        AlarmSubSnapType11 = 60,
        AlarmSubSnapType19 = 68,
        AlarmSubIntrusion = 69,
        AlarmSubEntrance = 70,
        AlarmSubExiting = 71,
        AlarmSubFireDetect = 72,
        AlarmSubMeasure = 73,
        AlarmSubAll = 74, // search value only
    };

    explicit KvAlarmLog(QObject *parent = nullptr);

    qint64 m_userId = 0;
    qint64 m_groupId = 0;
    qint64 m_deviceId = 0;
    qint64 m_channelId = 0;
    qint32 m_contentCode = 0;
    AlarmSubType m_subType = AlarmSubMotion;
    LogLevel m_level = LevelClient;
};

// Log rows for a receiver. Deleting the event releases the list only: the
// receiver owns the rows.
class QlogEvent : public QEvent
{
public:
    QlogEvent(QEvent::Type type, QList<KvLogBaseClass *> &logs, void *user);

    QList<KvLogBaseClass *> m_logs;
    void *m_user = nullptr;
};
