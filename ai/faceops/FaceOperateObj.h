#pragma once
// The AI request and reply object. Pages build an AI envelope
// {"msgType": "AI_<operation>", "data": {"MsgId": "<sender>_<operation>_VMS", ...}}
// and send it over the device's face-parameter session (OnOperateRsp) or post
// it over HTTP; the replies of both roads come back here, are checked for
// failure and routed by the words of their MsgId to one signal each. The
// shared instance also takes in the devices' face, object and plate alarm
// records, logs them and feeds the live snapshot list one record at a time.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <functional>

#include "DeviceIteminfo.h"
#include "KvAlarmLogTable.h"

class kvChannelData;
class KvChannelAlarmConfig;

class FaceOperateObj : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 28;
    static constexpr int kAlarmQueueLimit = 200;
    static constexpr int kFeedIntervalMs = 300;
    static constexpr int kAlarmLogIntervalMs = 5000;
    static constexpr int kTextRequestFailed = 1201;
    static constexpr int kNoticeMs = 3000;
    static constexpr int kFaceAlarmType = 35;
    static constexpr int kPlateAlarmType = 34;

    // What the object needs of the layers around it. Every member has a
    // working default; tests and start-up replace single members.
    struct Env {
        std::function<QDateTime()> now;
        // Writes one compact envelope on the device's face-parameter session.
        std::function<bool(DeviceIteminfo *, const QByteArray &)> send;
        // The failure notice (text id 1201 for 3000 ms).
        std::function<void(const QString &)> notice;
        // The alarm-log row of an alarm type on a channel node; a row of
        // level 0 is not written.
        std::function<KvAlarmLogEntry(int, kvChannelData *, const QDateTime &)> logEntry;
        std::function<void(const QVector<KvAlarmLogEntry> &)> writeLog;
        // The client-side face and plate alarm linkage of the customer edition.
        std::function<bool()> linkageEdition;
        std::function<void(DeviceIteminfo *, int, const QJsonObject &, int)> linkage;
        // The tree: every channel of a device; one channel node by number.
        std::function<QList<kvChannelData *>(quint64)> deviceChannels;
        std::function<kvChannelData *(quint64, int)> channelNode;
        // The first channel node of (device, channel number, kind) for lookups.
        std::function<kvChannelData *(quint64, int, int)> lookupChannel;
        // The channel-level alarm configuration of a channel id, or null.
        std::function<const KvChannelAlarmConfig *(quint64)> alarmConfig;
        std::function<bool(const KvChannelAlarmConfig *, int, const QDateTime &)> armed;
        // The client was logged in with a local account.
        std::function<bool()> accountLogin;
    };
    static Env &env();
    static void resetEnv();

    static int s_EngineType;
    static int s_SearchType;

    explicit FaceOperateObj(QObject *parent = nullptr);
    ~FaceOperateObj() override;

    // A page's send: over the media protocol the envelope goes through the
    // device's own instance (OnOperateRsp); over HTTP(S) it is posted to path
    // with the page's message type and time-out, through the device's request
    // queue when queued is set. False when nothing could be sent.
    static constexpr int kRequestTimeoutSec = 20;
    static constexpr int kSearchTimeoutSec = 60;
    static bool sendRequest(DeviceIteminfo *dev, const QJsonObject &request, const QString &path, int msgType,
                            int timeoutSec = kRequestTimeoutSec, bool queued = false);

    // Reply intake.
    void ParseJsonData(const char *text, int length, DeviceIteminfo *dev);
    void analyseMsgid(const QJsonObject &reply, DeviceIteminfo *dev, int status, bool check, int msgType);
    void analyseSwitch(const QJsonObject &reply, DeviceIteminfo *dev, int status, int msgType);
    // Whether a reply fails the check (status or a whole non-zero "Result").
    static bool replyFailed(const QJsonObject &data, int status);
    // The route (1 to 17) of a MsgId, 0 for none.
    static int routeOf(const QString &msgId, int msgType);

    // Group lists of a device.
    void getGroupInfo(DeviceIteminfo *dev, const QString &msgId, int msgType);
    void getLicensePlateGroup(DeviceIteminfo *dev, const QString &msgId, int msgType);
    static QJsonObject groupRequest(const QString &msgId);
    static QJsonObject plateGroupRequest(const QString &msgId);
    // Group ids of an "AIFDAlarm"/"AILPDAlarm" text ("2-5"); empty and
    // non-numeric pieces are skipped.
    static QList<qint64> alarmGroupIds(const QString &text);

    // Alarm intake.
    void ParseFaceAlarmData(const char *message, const QString &header, DeviceIteminfo *dev);
    void ParseNewFaceAlarmDatav1(int kind, const QJsonArray &records, DeviceIteminfo *dev);
    // The alarm type of an object "Type"; 0 for none.
    static int objectAlarmType(int type);
    int queuedAlarms() const { return m_lstFaceAlarmShow.size(); }
    int waitingLogRows() const { return m_vecAlarmLogSql.size(); }
    bool feedRunning() const { return m_timerFacePic.isActive(); }

    // Paging requests to the current device.
    void getAllAttendancePicBySnaped(int count);
    void getSnapFaceInfoByGro(int count);
    void getAllFeatureIdBySnap(int count);
    void getFacePicByPage(int count);
    void getAllReatFaceGroBySnap(int count);
    void getAttendFace(int count);
    void getAllAddedFace(int count);
    void getAttendanceGrpFace(const QJsonArray &facesId, const QString &msgId);
    void getAllPicUUID(int count);
    void getAllHVPicUUID(int count);
    void getSnapFacePics();
    void getSnapedFeaturesId();
    void getSnapedFaceByPage();
    bool getPicForPage(int start);
    bool getHVPicForPage(int start);
    void getGrpFacePicForPage(int start);

    // Compare list and lookups.
    void AddComparePicInfo(const QList<QJsonObject> &pics);
    QJsonObject getSelComparePic(const QJsonObject &pic);
    void switchComparePicSel(const QList<QJsonObject> &selected);
    void checkPiclsExist(const QList<QJsonObject> &pics, QList<QJsonObject> &out) const;
    void delSelComparePic(const QList<QJsonObject> &pics);
    void RemoveSingerSnapedInfo() { m_lstSingleSnaped.clear(); }
    static QJsonArray CleanArray(QJsonArray array);
    QJsonObject getJsonObjForID(const QVariant &id, int list) const;
    QJsonObject getHVJsonObjForID(const QVariant &id) const;
    kvChannelData *getChByPicID(const QVariant &id, int kind, int list) const;

    DeviceIteminfo *currentDevice() const { return m_pCurDevice.data(); }

    QList<QJsonObject> m_lstSingleSnaped;
    QList<qint64> m_lstGrpFaceIds;
    QList<QVariant> m_lstSnapedIds;
    QList<QJsonObject> m_lstSnapedFaces;
    QList<QJsonObject> m_lstFacePage;
    QList<QJsonObject> m_lstFacePageEx;
    QList<QJsonObject> m_lstComparePic;
    QList<QJsonObject> m_lstComparePicEx;
    QList<QJsonObject> m_lstLookup;
    QList<QJsonObject> m_lstGrpFacePage;
    QList<QJsonObject> m_lstHVPage;
    QList<QJsonObject> m_lstHVObjects;
    // Guarded: a device removed while a page still pages through it reads as none.
    QPointer<DeviceIteminfo> m_pCurDevice;
    QList<QJsonObject> m_lstFaceAlarmShow;
    QTimer m_timerFacePic;
    QJsonArray m_arrAttendFaceIds;
    int m_nAttendRemain = 0;
    int m_nAttendStart = 0;
    int m_nFeatureRemain = 0;
    int m_nFeatureStart = 0;
    int m_nRepeatRemain = 0;
    int m_nRepeatStart = 0;
    int m_nFaceSortIndex = 0;
    int m_nHVSortIndex = 0;
    int m_nRepeatGrpStart = 0;
    QVector<KvAlarmLogEntry> m_vecAlarmLogSql;
    QTimer m_timerAlarmLog;

public slots:
    bool OnOperateRsp(QJsonObject data, DeviceIteminfo *dev = nullptr);
    void onFacePicShow();
    void PauseFaceTimer();
    void RestartFaceTimer();
    void addAIAlarmLog();

signals:
    void SearchNext();
    void updatePageCountReq(int total);
    void updateHVPageCountReq(int total);
    void updatePageCountReqEx(int total);
    void updatePageCountAttend(int total);
    void updatePicForPageReq();
    void updatePicForPageReqEx();
    void previewFaceAlarm(QJsonObject obj);
    void addComparePicFinish(int failedCount);
    void AttendanceSearchPicFinish();
    void getFaceIdsOk();
    void getAttendanceOk();
    void getIdsOKByPerson();
    void updateAlarmGrpReq(qulonglong id);
    void sendCompareByNameReq();
    void sendAttendanceReq();
    void sendAttendancePageReq();
    void updateHVPicForPageReq();
    void addComparePicFinishEx();
    void FillExtraFace();
    void getExtraFinish();
    void addFaceResult(int result);
    void AddExtraFaceFinish(QJsonObject obj);
    void OnRepeatAddExtraFaceFinish(QJsonObject obj);
    void DelExtraFaceFinish(QJsonObject obj);
    void DelFaceFinish(QJsonObject obj);
    void modFaceResult(int result);
    void modifyFaceFinish(int result);
    void sendGetFaceByIdReq();
    void sendDiskReadPic(QList<QJsonObject> pics);
    void TotalSearchFinish();
    void SearchNothing();
    void RepeatSearchFinish();
    void FilterFinish(int total);
    void MatchedFinish();
    void GetSnapedFaceFinish(int total);
    void GetSingleFaceFinished();
    void GetPersonSnapedFace();
    void GetFaceDoubleClicked();
    void GetReadyDownLoad();
    void RepeatVisitorsFaceInfo();
    void RepeatAddCompareFaceFinish();
    void SearchFail();
    void AddGroupFinish(int result);
    void DeleteFaceFinish(int result);
    void GetBaseName();
    void FaceConfigFaceReq(QJsonObject resObj, QObject *parent);
    void RepeatSearchbyGro(int index);
    void QueryFacePicRes(QJsonObject obj);
    void SendHeatMapObj(QJsonObject resObj);
    void Req_Failed(int index = 0);
    void FaceID_Req(QJsonObject obj);
    void RepeatVisitor_rsp(QJsonObject obj);
    void SelDevPicDialog_Req(QJsonObject obj);
    void Attendance_Req(QJsonObject obj);
    void QueryFaceScene(QJsonObject obj);
    void FaceConfigAddFaceDialog(QJsonObject obj, DeviceIteminfo *dev);
    void FaceConfigImage(QJsonObject obj, DeviceIteminfo *dev);
    void FaceItemInfo_Req(QJsonObject obj, DeviceIteminfo *dev);
    void DBOperatRespondProcess(QJsonObject resObj, int res);
    void OnPersonnelManagementReq(QJsonObject resobj);
    void UpdataAttendancePic(QJsonObject obj);
    void SendCalculatObj(QJsonObject resObj);
    void SendRecordObj(QJsonObject resObj);
    void SendUpdataModel(QJsonObject resObj);
    void SwitchBroadcastInfo_Req(QJsonObject obj, DeviceIteminfo *dev, int res);
    void AISceneShowPic(int cmd, QJsonObject obj);
    void updateFaceAlarmGrpReq(qulonglong id, bool bAlarm);
    void EmapTracking_Rsp(QJsonObject obj);

protected:
    void customEvent(QEvent *event) override;

private:
    void failed(int msgType);
    void faceGroupReply(const QJsonObject &data, const QString &msgId, DeviceIteminfo *dev, bool plates);
    void sendToCurrent(const QString &msgType, const QJsonObject &data);
    QJsonObject snapedByIdRequest(const QList<QVariant> &ids) const;
    bool completePage(QList<QJsonObject> &page, const QList<QJsonObject> &all, int sortIndex, int start,
                      const QString &pictureKey, QList<QVariant> &missing) const;
};

// The device's own instance (null before its first login).
FaceOperateObj *deviceFaceOperate(DeviceIteminfo *dev);
