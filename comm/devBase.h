#pragma once
// The GUI's handle on one device session. Every page reaches the device
// libraries through a device's devBase (kvDev is its one implementation),
// which forwards with the device's vendor type to the qt_* dispatch and turns
// the libraries' callbacks into custom events posted to the requester.
#include "kv_sdk_wrapper.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class kvDev;
class searchBase;

// One session of m_previews (and, with no owner, of m_preview_local): where
// its events go. The record is the library's user pointer for the session.
struct kvSessionRecord {
    QObject *receiver = nullptr;
    void *user = nullptr;
    kvDev *owner = nullptr;
    qint32 type = 0;
    void *devHandle = nullptr;
};

struct _Connect_Params_ {
    QObject *receiver = nullptr;
    void *user = nullptr;
    const char *json = nullptr;
    quint64 devId = 0;
};

struct _Stream_Params_ {
    QObject *receiver = nullptr;
    void *user = nullptr;
    const char *json = nullptr;
    void *window = nullptr;
    // Overlay draw callback; for local playback the player message callback.
    void *drawCallback = nullptr;
    void *pictureCallback = nullptr;
    // Used by local playback only.
    kv_status_callback statusCallback = nullptr;
    void *callbackSet = nullptr;
    void *secondPictureCallback = nullptr;
    qint32 secondPictureSize = 0;
};

struct _Record_Params_ {
    QObject *receiver = nullptr;
    void *user = nullptr;
    const char *json = nullptr;
};

struct _Tunnel_Params_ {
    QObject *receiver = nullptr;
    void *user = nullptr;
    qint32 type = 0;
    const char *json = nullptr;
};

struct _Search_Params_ {
    quint32 vendorType = 0;
    QObject *receiver = nullptr;
    void *user = nullptr;
    const char *json = nullptr;
};

struct _KvRemote_Test_ {
    qint32 number = 0;
    QString json;
    QObject *receiver = nullptr;
};

struct _KvUpgrade_Test_ {
    const char *json = nullptr;
    QObject *receiver = nullptr;
    void *user = nullptr;
};

// Start and end of a local record file when its recording stops.
struct KvRecordParam {
    quint64 begin = 0;
    quint64 end = 0;
};

class devBase : public QObject {
    Q_OBJECT
public:
    devBase(unsigned vendorType, QObject *parent);
    ~devBase() override;

    void *m_user = nullptr;
    QObject *m_receiver = nullptr;
    void *m_devHandle = nullptr;
    quint32 m_vendorType = 0;
    quint64 m_devId = 0;

    // ---- device and sessions ----
    virtual int startConnect(const _Connect_Params_ &param) = 0;
    virtual int stopConnect() = 0;
    virtual void resetConnect() {}
    virtual void *startp2pTunnel(const _Tunnel_Params_ &param) = 0;
    virtual int stopp2pTunnel(void *handle) = 0;
    virtual void *startPreview(const _Stream_Params_ &param) = 0;
    virtual void stopPreview(void *handle) = 0;
    virtual void *searchRecordByMonth(const _Record_Params_ &param) = 0;
    virtual void *searchRecordByDay(const _Record_Params_ &param) = 0;
    virtual void stopRecordSearch(void *handle) = 0;
    virtual void *startRemotePlay(const _Stream_Params_ &param) = 0;
    virtual void stopRemotePlay(void *handle) = 0;
    virtual void *startDownloadByFile(const _Stream_Params_ &param) = 0;
    virtual void *startDownloadByTime(const _Stream_Params_ &param) = 0;
    virtual void stopDownload(void *handle) = 0;
    virtual void *startTalkToDev(const _Stream_Params_ &param) = 0;
    virtual void *startTalkToCh(const _Stream_Params_ &param) = 0;
    virtual void stopTalk(void *handle) = 0;
    virtual int ptzOperator(const char *json) = 0;
    virtual int startRecord(void *handle, const char *json) = 0;
    virtual int stopRecord(void *handle) = 0;
    virtual int stopRecordEx(void *, KvRecordParam &) { return -1; }
    virtual int switchRecord(void *handle, const char *json) = 0;
    virtual int capturePictureByRemote(const char *json) = 0;
    virtual int capturePictureByLocal(void *handle, const char *json) = 0;
    virtual int switchStreamType(void *handle, const char *json) = 0;
    virtual int setPlayMode(void *handle, const char *json) = 0;
    virtual int soundControl(void *handle, int on) = 0;
    virtual int setVolume(void *handle, int volume) = 0;
    virtual int getVolume(void *handle) = 0;
    virtual int switchDispalyScale(void *handle, const char *json) = 0;
    virtual bool getchNums(int &channels, int &analogChannels) = 0;
    virtual int getDevType() = 0;
    virtual bool getDevRsp(QJsonObject &reply) = 0;
    virtual bool getDevRspchar(char *, int) { return false; }
    virtual quint64 getRemotePlayTimeMillisecond(void *handle) = 0;
    virtual int switchRemotePlayTime(void *handle, const char *json) = 0;
    virtual int getRemotePlayTime(void *handle, char *buf, int size) = 0;
    virtual int drawRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth) = 0;
    virtual int drawLine(void *handle, kv_color color, const kv_rect *rect, int lineWidth) = 0;
    virtual int drawSolidRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth, float alpha) = 0;
    virtual int drawHollowCircle(void *handle, kv_color color, const kv_rect *rect, int lineWidth) = 0;
    virtual int drawText(void *handle, kv_color color, const char *text, const kv_rect *rect) = 0;
    virtual int setFisheyeMode(void *handle, kvFISHEYE_COMB_TYPE_E mode) = 0;
    virtual int mouseCtrFisheye(void *handle, const char *json) = 0;
    virtual int ptzCtrFisheye(void *handle, const char *json) = 0;
    virtual void sendSimpleCmd(unsigned a, unsigned b, void *data, int length) = 0;
    virtual int setViewArea(void *handle, const kv_rect *rect) = 0;
    virtual void *startHumanFaceAlarmReport(QObject *receiver) = 0;
    virtual int stopHumanFaceAlarmReport(void *handle) = 0;
    virtual void *startHumanFaceParam(QObject *dataReceiver, QObject *statusReceiver) = 0;
    virtual int sendHumanFaceParam(void *handle, const char *data, int length) = 0;
    virtual int stopHumanFaceParam(void *handle) = 0;
    virtual int stopConvertFile(void *handle) = 0;
    virtual void *startConvertFile(const char *json, kv_status_callback cb, void *user) = 0;
    virtual QList<int> uploadPictureFromMemory(void *handle, const QList<QImage> &images) = 0;
    virtual int deletePicture(void *handle, int picture) = 0;
    virtual int setdrawPicture(void *handle, kv_draw_picture_callback cb, void *user) = 0;
    virtual int drawPicture(void *handle, int picture, const kv_rect *rect, float alpha) = 0;
    virtual void *remoteTestStart(_KvRemote_Test_ &) { return nullptr; }
    virtual void remoteTestStop(void *) {}
    virtual void *upgradeStart(const _KvUpgrade_Test_ &) { return nullptr; }
    virtual void upgradeStop(void *) {}
    virtual void setParam(const QString &, const QString &, int, QObject *) {}
    virtual void queryParam(const QString &, int, QObject *) {}
    virtual void *startSyncPlayback(const QList<void *> &sessions, _Stream_Params_ param) = 0;
    virtual int startAsyncQueryJson(async_query_json_param *param) = 0;
    virtual int startAsyncSetJson(async_set_json_param *param) = 0;
    virtual int stopAsyncJson(void *handle) = 0;
    virtual int queryParamConfig(const char *json, char *out, int size) = 0;
    virtual int setParamConfig(const char *json, char *out) = 0;
    virtual int getServiceConfig(char *out, int size) = 0;
    virtual int playlost(void *handle, const char *json) = 0;
    virtual int playreset(void *handle, const char *json) = 0;
    virtual int switchRemotePlayTimev1(void *handle, const char *json) = 0;

    // A live preview or remote playback of this device makes it busy.
    void delChannel(bool &busy);

    // Whether a download can write to this target path: it takes at most
    // kDownloadPathBytes bytes of UTF-8 (a letter other than A to Z takes
    // two to four). A longer path is refused by the download's start.
    static constexpr int kDownloadPathBytes = KV_DOWNLOAD_PATH_MAX_BYTES;
    static bool downloadPathFits(const QString &path) { return path.toUtf8().size() <= kDownloadPathBytes; }

    // ---- statics: device registry, search, P2P status, start-up ----
    static kvDev *createDev(unsigned vendorType);
    static void destroyDev(devBase **handle);
    static searchBase *searchDev(const _Search_Params_ *param);
    static int modifyDev(searchBase *search, const char *json);
    static void searchDevStop(void **search);
    static void registP2PNetStatus(QObject *receiver);
    // Drops the receiver when it is the registered one (a receiver that goes).
    static void unregistP2PNetStatus(QObject *receiver);
    static int initMiradNetParam(const QByteArray &json);
    // How the P2P status callback reaches the network library; installed by
    // start-up (KvNetRegisterP2PProcessCallback), absent in tests.
    using P2PRegistrar = void (*)(kv_status_callback cb, void *user);
    static void setP2PRegistrar(P2PRegistrar registrar);
    static void P2PNetStatusCallback(const char *json, void *user);

    // ---- local playback (no device) ----
    static void *startLocalPlay(int vendor, qint64 type, _Stream_Params_ param, kv_error_code &error);
    static void *startLocalSyncPlay(const QList<void *> &players, int vendor, int type, _Stream_Params_ param);
    static void insertSynPlayID(void *handle);
    static int stopLocalPlay(int vendor, void *handle);
    static int startLocalRecord(int vendor, void *handle, const char *json);
    static int stopLocalRecord(int vendor, void *handle);
    static int setLocalVolume(int vendor, void *handle, int volume);
    static int setLocalPlayVolume(int vendor, void *handle, int volume);
    static int switchLocalPlayTime(int vendor, void *handle, const char *json);
    static int switchLocalPlayTimev1(int vendor, void *handle, const char *json);
    static int setLocalPlayMode(int vendor, void *handle, const char *json);
    static int setLocalPlaySound(int vendor, void *handle, bool on);
    static int getLocalPlayCapture(int vendor, void *handle, const char *json);
    static int setLoaclPlayZoomRect(int vendor, void *handle, const kv_rect *rect);
    static int drawLoaclPlayZoomRect(int vendor, void *handle, kv_color color, const kv_rect *rect, int lineWidth);
    static int switchDispalyScaleLocal(int vendor, void *handle, const char *json);
    static int setLocalmouseCtrFisheye(int vendor, void *handle, const char *json);
    static int setLocalFisheyeMode(int vendor, void *handle, kvFISHEYE_COMB_TYPE_E mode);
    static int getLocalCurTime(int vendor, void *handle, char *buf, int size);
    static int localplaylost(int vendor, void *handle, const char *json);
    static int localplayreset(int vendor, void *handle, const char *json);
    static int nextLocalFilePlay(int vendor, void *handle);
    static int getLocalPlayTime(int vendor, const QString &path, char *out, int size, const QString &password);
    // Finishes a record file of the line's own formats whose writer never
    // closed it: 0 finished, 1 nothing to do, 2 nothing whole was kept (the
    // file is left empty), -1 failure.
    static int repairRecordFile(const QString &path);
    // A recording that a size split carries on in a further file, told on
    // the GUI thread: the path the recording was started with, the file that
    // ended with the span it kept (microseconds of its frames' clock) and
    // the file now written. Installed once at start-up; empty stops it.
    using RecordSplitHandler = std::function<void(const QString &recording, const QString &ended,
                                                  const QString &next, quint64 endedBeginUs, quint64 endedEndUs)>;
    static void setRecordSplitHandler(RecordSplitHandler handler);
    static bool isLocalSessionExist(void *handle);
    static void sysCallback(const char *json, void *record);

    // ---- event posting ----
    static void sessionEvent(int type, const char *json, QObject *receiver, void *user);
    void alarmEvent(int kind, const char *bytes, int length, void *user);
    static void faceAlarmEvent(const char *json, const char *bytes, int length, QObject *receiver);
    static void faceOpEvent(const char *bytes, int length, QObject *receiver, void *user);
    static void remotTestEvent(int type, int number, const char *json, QObject *receiver, void *user);
    // Connection status from the library (called under s_devMutex).
    void connect(const char *json);

    // ---- registries ----
    static QMap<devBase *, int> s_devMaps;
    static QMutex s_devMutex;
    static QMap<kvSessionRecord *, void *> m_previews;
    static QMutex m_mutex;
    static QMap<kvSessionRecord *, void *> m_preview_local;
    static QObject *s_p2pNetObj;
    // A local session's record is listed before its player starts, so that
    // none of its reports is dropped, and gets the handle (or goes, freed,
    // when the start failed) after.
    static void listStarting(kvSessionRecord *record);
    static void *listStarted(kvSessionRecord *record, void *handle);

    // A handle returned by a start call and not stopped yet.
    static bool isSessionExist(void *handle);
    // Unregisters the session of a handle; the caller frees the record.
    static kvSessionRecord *sessionDestroy(void *handle);
    // The receiver of a callback's user pointer, which the player and the
    // library hand back as the session's record; null once that session was
    // stopped, since its record is freed then and must not be read.
    static QObject *sessionReceiver(void *user);

private:
    static P2PRegistrar s_p2pRegistrar;
};

class kvDev : public devBase {
    Q_OBJECT
public:
    explicit kvDev(unsigned vendorType);
    ~kvDev() override;

    static QMap<void *, int> m_remotTest;

    int startConnect(const _Connect_Params_ &param) override;
    int stopConnect() override;
    void resetConnect() override;
    void *startp2pTunnel(const _Tunnel_Params_ &param) override;
    int stopp2pTunnel(void *handle) override;
    void *startPreview(const _Stream_Params_ &param) override;
    void stopPreview(void *handle) override;
    void *searchRecordByMonth(const _Record_Params_ &param) override;
    void *searchRecordByDay(const _Record_Params_ &param) override;
    void stopRecordSearch(void *handle) override;
    void *startRemotePlay(const _Stream_Params_ &param) override;
    void stopRemotePlay(void *handle) override;
    void *startDownloadByFile(const _Stream_Params_ &param) override;
    void *startDownloadByTime(const _Stream_Params_ &param) override;
    void stopDownload(void *handle) override;
    void *startTalkToDev(const _Stream_Params_ &param) override;
    void *startTalkToCh(const _Stream_Params_ &param) override;
    void stopTalk(void *handle) override;
    int ptzOperator(const char *json) override;
    int startRecord(void *handle, const char *json) override;
    int stopRecord(void *handle) override;
    int stopRecordEx(void *handle, KvRecordParam &param) override;
    int switchRecord(void *handle, const char *json) override;
    int capturePictureByRemote(const char *json) override;
    int capturePictureByLocal(void *handle, const char *json) override;
    int switchStreamType(void *handle, const char *json) override;
    int setPlayMode(void *handle, const char *json) override;
    int soundControl(void *handle, int on) override;
    int setVolume(void *handle, int volume) override;
    int getVolume(void *handle) override;
    int switchDispalyScale(void *handle, const char *json) override;
    bool getchNums(int &channels, int &analogChannels) override;
    int getDevType() override;
    bool getDevRsp(QJsonObject &reply) override;
    bool getDevRspchar(char *buf, int size) override;
    quint64 getRemotePlayTimeMillisecond(void *handle) override;
    int switchRemotePlayTime(void *handle, const char *json) override;
    int getRemotePlayTime(void *handle, char *buf, int size) override;
    int drawRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth) override;
    int drawLine(void *handle, kv_color color, const kv_rect *rect, int lineWidth) override;
    int drawSolidRect(void *handle, kv_color color, const kv_rect *rect, int lineWidth, float alpha) override;
    int drawHollowCircle(void *handle, kv_color color, const kv_rect *rect, int lineWidth) override;
    int drawText(void *handle, kv_color color, const char *text, const kv_rect *rect) override;
    int setFisheyeMode(void *handle, kvFISHEYE_COMB_TYPE_E mode) override;
    int mouseCtrFisheye(void *handle, const char *json) override;
    int ptzCtrFisheye(void *handle, const char *json) override;
    void sendSimpleCmd(unsigned a, unsigned b, void *data, int length) override;
    int setViewArea(void *handle, const kv_rect *rect) override;
    void *startHumanFaceAlarmReport(QObject *receiver) override;
    int stopHumanFaceAlarmReport(void *handle) override;
    void *startHumanFaceParam(QObject *dataReceiver, QObject *statusReceiver) override;
    int sendHumanFaceParam(void *handle, const char *data, int length) override;
    int stopHumanFaceParam(void *handle) override;
    int stopConvertFile(void *handle) override;
    void *startConvertFile(const char *json, kv_status_callback cb, void *user) override;
    QList<int> uploadPictureFromMemory(void *handle, const QList<QImage> &images) override;
    int deletePicture(void *handle, int picture) override;
    int setdrawPicture(void *handle, kv_draw_picture_callback cb, void *user) override;
    int drawPicture(void *handle, int picture, const kv_rect *rect, float alpha) override;
    void *remoteTestStart(_KvRemote_Test_ &request) override;
    void remoteTestStop(void *handle) override;
    void *upgradeStart(const _KvUpgrade_Test_ &request) override;
    void upgradeStop(void *handle) override;
    void setParam(const QString &message, const QString &json, int messageNo, QObject *receiver) override;
    void queryParam(const QString &json, int messageNo, QObject *receiver) override;
    void *startSyncPlayback(const QList<void *> &sessions, _Stream_Params_ param) override;
    int startAsyncQueryJson(async_query_json_param *param) override;
    int startAsyncSetJson(async_set_json_param *param) override;
    int stopAsyncJson(void *handle) override;
    int queryParamConfig(const char *json, char *out, int size) override;
    int setParamConfig(const char *json, char *out) override;
    int getServiceConfig(char *out, int size) override;
    int playlost(void *handle, const char *json) override;
    int playreset(void *handle, const char *json) override;
    int switchRemotePlayTimev1(void *handle, const char *json) override;

    // ---- library callbacks ----
    static void connectcallback(const char *json, void *user);
    static void alarmRptCallback(int kind, const char *data, int length, void *user);
    static void alarmJsonRptCallback(const char *name, const char *json, void *user);
    static void sessionCallback(const char *json, void *user);
    static void linkp2pcallback(const char *json, void *user);
    static void FaceAlarmDataCallBack(const char *data, int length, const char *json, void *user);
    static void FaceAlarmStatusCallBack(const char *json, void *user);
    static void FaceOPDataCallBack(const char *data, int length, void *user);
    static void FaceOPStatusCallBack(const char *json, void *user);
    static void remotTestCallback(unsigned int number, const char *json, void *user);
    static void upgradeCallBack(const char *json, void *handle, void *user);

private:
    void *playSessionCreate(int type, const _Stream_Params_ &request);
    void *sessionCreate(int type, const char *json, QObject *receiver, void *user);
    // Stops a live session: unregister first, then the library's stop.
    template <typename Stop>
    int stopSession(void *handle, int notLive, Stop stop);
    kvSessionRecord *newRecord(QObject *receiver, void *user, int type);
    // Registers a started session; a failed start (null handle) frees its record.
    void *keepSession(kvSessionRecord *record, void *handle);
    // Draw-picture blocks handed to the library, freed with the handle.
    QList<kvSessionRecord *> m_drawBlocks;
};
