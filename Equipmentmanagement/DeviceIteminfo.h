#pragma once
// One configured recorder, camera, PoE switch or IP speaker: its stored
// connection fields (one row of TDevice), its login state and session, the
// facts the device reported at login, its channels, HTTP requests, upgrade
// state and alarm caches. Lives in the GUI thread; owned by the device list
// model (the two spare devices of the direct login by the service registry).
#include "KvDbRecords.h"
#include "KvDeviceHooks.h"
#include "KvReportSinks.h"
#include "httpObj.h"
#include "kvVendorDispatch.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class KvDevParamWrap;
class KvNetworkSerial;
class QDevDataEvent;
class QNetworkAccessManager;
class QNetworkReply;
class QSettings;
class QTimer;
class devBase;
class kvChannelData;
class kvItemData;

typedef unsigned short WORD;
typedef unsigned int UINT;
typedef unsigned char BYTE;

// The remote rights of the login user, taken from the login reply. Bit n of
// a mask is channel n; entry k of an _EX array covers channels 32(k+1)..32(k+1)+31.
struct DevRemoteRights {
    quint32 PreviewChannel = 0;
    quint32 PlayBackChannel = 0;
    quint32 BackupChannel = 0;
    quint32 PtzControlChannel = 0;
    bool UserPreview = false;
    bool UserPlayBack = false;
    bool UserBackup = false;
    bool UserPtzControl = false;
    quint32 PreviewChannel_EX[8] = {};
    quint32 PlayBackChannel_EX[8] = {};
    quint32 BackupChannel_EX[8] = {};
    quint32 PtzControlChannel_Ex[8] = {};
};

class DeviceIteminfo : public QObject, public KvDeviceRecord, public KvHttpDeviceInfo, public KvReportingDevice {
    Q_OBJECT
public:
    // Spare devices and tests: no child objects until CreateConnection.
    explicit DeviceIteminfo(QObject *parent = nullptr);
    DeviceIteminfo(bool createConnection, QObject *parent);
    ~DeviceIteminfo() override;

    // Makes the child objects, timers and connections; later calls do nothing.
    void CreateConnection();

    // The stored fields (columns of TDevice).
    void setStored(const KvDeviceRecord &record) { static_cast<KvDeviceRecord &>(*this) = record; }
    const KvDeviceRecord &stored() const { return *this; }
    quint64 deviceId() const { return quint64(m_id); }
    bool isLoggedIn() const { return m_logined; }
    // Logged in at least once since the client started (a logout keeps it).
    bool wasLoggedIn() const { return m_secondLogin; }

    // The services of the layers above (not owned; null removes them).
    static void setHooks(KvDeviceHooks *hooks);
    static KvDeviceHooks *hooks();

    // ---- mapping and small tests ----
    // Vendor of a stored factory type: 6 and 7 are the line's own devices (0);
    // every other value is its own vendor.
    static int getVendor(int factoryType) { return kvVendorOf(factoryType); }
    int getfactoryType() const { return getVendor(m_factoryType); }
    QString getDeviceType() const;
    bool isOnlineDev() const;
    bool isIPCDevice() const { return m_devType == 4; }
    bool isP2pLogin() const { return m_loginType >= 1 && m_loginType <= 12; }
    bool isNeedCloseAutoLogin() const;
    bool IsDefaultPwd() const;
    QString getLimitP2p() const { return m_p2pId.left(kIdLimit); }
    static QString getLimitID(const QString &text) { return text.left(kIdLimit); }
    QString getqrcodestr() const { return m_qrCode; }
    bool isKvVTutkP2P() const;
    void resetP2PNet();
    void setConnectStatus(int status);
    void RefreshTableColumn(int column);
    void ClearGetDevInfo();
    void stopDelayTimedown();
    void isConflict(const QString &p2pId, bool &ok);

    // ---- login and logout ----
    void login(bool first, bool queryAfterLogin, const QString &ipOrId);
    void logout(bool bDelayLogin, bool resetRecoverPwd, bool bNeedChange, bool bResetStatus);
    // A new session in place of the current one: logs out (the flags as
    // logout's) and logs in again at once, at `ipOrId` when given. Every
    // caller that logs a device out to log it in again goes through here (an
    // edit of the device, a new login after the device ended the session or
    // refused its credentials, a P2P device registered again), so that the
    // logout can tell what shows the device's channels that a new session
    // follows: the live windows keep their channels and play on it once it
    // is logged in. A new login that is refused ends in a logout of its own,
    // which keeps them waiting for the operator's next edit.
    void replaceSession(bool bDelayLogin, bool resetRecoverPwd, bool bNeedChange, bool bResetStatus,
                        const QString &ipOrId = QString());
    // True while the logout of replaceSession() runs (its DevLogout), the
    // logout of a refused new certificate, which awaits the operator's
    // review (trusted, a new session follows), and the logout of a refused
    // login (a wrong password, a lock-out), which awaits the operator's next
    // edit of the device. What shows the device's channels keeps them, off
    // line, for the next session; a logout for good lets them go.
    bool replacesSession() const { return m_replacingSession; }
    void ResetDelayLogin();
    void LogoutRemoteDev();
    void updateLoginInfo(const QJsonObject &report);
    void updateInfoByFirstLogin(const QJsonObject &info);
    void startDevLockTimedown();
    void stopDevLockTimedown();
    QString getDevLoginStatus() const;
    // Not logged in because its host name did not resolve (not known, or the
    // name server did not answer): getDevLoginStatus() names the cause.
    bool hostNameUnresolved() const { return !m_logined && m_nameLookup != NameLookup::Held; }

    // ---- replaced device certificate (state 20) ----
    // Key of the device's pin ("address:port") and the SHA-256 fingerprints
    // (lower-case hexadecimal) of the pinned and of the new certificate.
    QString certificateKey() const { return m_certKey; }
    QString pinnedCertificateFingerprint() const;
    QString newCertificateFingerprint() const { return m_newCertFingerprint; }
    // The operator trusts the new certificate: it becomes the pin and the
    // device logs in again, in place of the session the refusal ended (the
    // live windows play on it). Nothing else was sent to the device before.
    void trustNewCertificate();
    // The operator keeps refusing it (declined, or the review closed): what
    // kept the device's channels for a new session lets them go (the live
    // windows are emptied); the device stays refused.
    void declineNewCertificate();
    // Opens the review of a replaced certificate (the device management page
    // installs it); the login message of state 20 links to it.
    using CertificateReviewer = std::function<void(DeviceIteminfo *)>;
    static void setCertificateReviewer(CertificateReviewer reviewer);
    QString getErrorStatus() const;
    QString getRealIpOrID(const QString &text) const;
    // The address with each dotted part as a plain decimal number; empty when
    // the text is no IPv4 address.
    static QString normalisedIpv4(const QString &text);
    void getSwitchDevType();
    void analysisSwitchType(const QJsonObject &reply);
    void getSwitchDevTime();
    void analyzeSwitchDevTime(const QJsonObject &reply, int res);
    void setSwitchDevTime(const QJsonObject &body);
    static QString getTimezoneDiff(const QDateTime &time);

    // ---- reports of the session ----
    void analysisDeviceRsp(int kind, QJsonObject report);
    void updateInfoBySuccess(QJsonObject info, DeviceIteminfo *user);
    void updateInfoByOthers(const QString &status, DeviceIteminfo *user);
    // A logged-in device refused its session (401): logs in once more with the
    // stored credentials, without a message. False when that was tried already.
    bool reloginAfterEndedSession();
    // The HTTP client's credentials were refused repeatedly: one new login,
    // unless one runs already.
    void reloginAfterRefusedCredentials();
    // The session of that new login was refused the same way: the device
    // shows the refused password and stays logged out.
    void showRefusedCredentials();
    // A new login ended or the device is logged out for good: after a failure
    // the queued requests are answered as refused once.
    // reason: the "client_error" of the failed answers.
    void endRelogin(bool loggedIn, const char *reason = kvhttp::kErrSessionEnded);
    // The login link or the HTTP client met a certificate other than the
    // pinned one: the device shows state 20 and offers the review once for
    // that certificate.
    void refuseChangedCertificate(const QString &key, const QString &fingerprint);
    // The login message of state 20, with a link to the review when one is installed.
    void showCertificateMessage();
    void analysisLoginRange(QJsonObject report);

    // ---- the device clock over the web interface ----
    // The clock in the "data" of an answer to "/API/SystemConfig/DateTime/Get"
    // ("date", "time", "date_format"); false when the date format is unknown
    // or a field does not read.
    static bool clockFromAnswer(const QJsonObject &data, QDateTime &out);
    // Asks the device for its clock (command 167, the recorder's time); `reply`
    // runs once in `context` with the time, or with an invalid time when the
    // query failed. False, asking nothing, without a web client or over the
    // media port.
    bool askRecorderTime(QObject *context, std::function<void(const QDateTime &)> reply);

    // ---- remote rights, status requests, ONVIF light settings ----
    DevRemoteRights getDevRemoteRights() const;
    kvItemData *getDevRemoteChannel(int index) const;
    static void UsbQueryCallBack(const char *data, int length, void *user);
    // Starts an asynchronous JSON query on the session whose answer goes to
    // UsbQueryCallBack (mobile-device state, push subscription).
    void startUsbQuery(const QByteArray &request);
    static void UsbSetCallBack(bool, const char *data, int length, void *user);
    bool sendFaceParam(const char *data, int length);
    void getOnvifLoginparam();
    static void HttpCallBackOnvifAbilities(const char *json, void *user);
    void queryOnvifLightConfig(void (*callback)(const char *, void *), void *user);
    void setOnvifLightParam(const QJsonObject &settings, void (*callback)(const char *, void *), void *user);

    // ---- KvHttpDeviceInfo ----
    QString httpAddress() const override { return m_address; }
    int httpPort() const override { return m_port; }
    int httpProtocol() const override { return m_realProtocol; }
    QString loginInfoIp() const override { return m_realIp; }
    int loginInfoPort() const override { return m_realPort; }
    QString sessionToken() const override { return m_token; }
    QString sessionCookie() const override { return m_cookie; }
    quint64 sessionSerial() const override { return m_sessionSerial; }
    bool acceptsGzip() const override { return m_acceptGzip; }
    QString loginUser() const override { return m_user; }
    QString loginPassword() const override { return m_password; }

    // ---- KvReportingDevice: what the parameter wrapper reports for ----
    DeviceIteminfo *reportingDevice() override { return this; }

    // Edition rules of the device object whose values are settings of the
    // product (they stay off unless start-up sets them).
    struct EditionRules {
        bool autoPortAsHttp = false;          // automatic port mode sends "http"/"https"
        bool emptyPwdIsDefaultA = false;      // an empty password is the default one
        bool emptyPwdIsDefaultB = false;
        bool oem11A = false;                  // both on: OEM index 11
        bool oem11B = false;
        bool miradFactoryPwdCheck = false;    // the Mirad factory password counts as default
        QString miradFactoryPwd;              // eight digits
        QString ddnsServerHost;               // built-in DDNS server
        QString quarnDdnsServerHost;          // the Quarn edition's DDNS server
        QStringList miradRelayQuietModels;    // the Mirad edition's four listed models
    };
    static EditionRules &editionRules();
    // Start-up: the rules from the settings file's "edition" group, each off
    // or empty when its key is absent (the host names and the factory
    // password are a deployment's).
    static void readEditionRules(const QSettings &settings);

    static constexpr int kIdLimit = 40;

    // ---- class-wide tables ----
    static QStringList s_devtype;
    static QStringList s_vendertype;
    static QString s_uuid;
    // Set once by the close and logout sequence; from then on every handler,
    // slot and login of every device returns at once. The session layer's
    // flag (kvDevThread::s_bLogoutAllDev): its worker stops taking jobs too.
    static bool &s_bLogoutAllDev;
    static QDateTime m_CurdateTime;
    static bool b_supportFaceAlarm;

    // ---- edition and P2P selection ----
    int m_oemType = 0;
    QString m_ddnsServerAddr;
    QString m_vpg;
    QString m_qrCode;

    // ---- login state ----
    int m_connectStatus = -1;
    int m_loginResult = 2;
    bool m_logined = false;
    bool m_firstLoginPending = false;
    bool m_secondLogin = false;
    // A new login with the stored credentials runs (the device ended a
    // logged-in session or refused its credentials): no second one starts.
    bool m_quietRelogin = false;
    // The logout under way is followed by a new session (replacesSession()).
    bool m_replacingSession = false;
    quint64 m_sessionSerial = 0; // logins that succeeded
    QString m_certKey;
    QString m_newCertFingerprint;
    bool m_chStatesCleared = true;
    bool m_queryAfterLogin = false;
    int m_closeCount = 0;
    // Why the last attempt to reach the device failed before any connection,
    // while that was the device's host name: not known to the name server,
    // or the name server did not answer; none after a look-up that held.
    enum class NameLookup { Held, NotKnown, NoAnswer };
    NameLookup m_nameLookup = NameLookup::Held;
    bool m_relayMode = false;
    bool m_offlineAlarmArmed = false;
    bool m_delayLogin = false;
    QString m_loginTime;
    QString m_loginLimitCount = QStringLiteral("5");
    QString m_lockSeconds = QStringLiteral("30");

    // ---- connection facts ----
    QString m_realIpOrId;
    QString m_realIp;
    int m_realPort = 0;
    int m_realProtocol = 2;
    QString m_token;
    QString m_cookie;
    int m_passwordEnc = 0;
    int m_supportRecoverPwd = 0;
    int m_useRecoverPwd = 0;
    int m_pwdMaxLen = 15;
    int m_pwdMinLen = 8;
    int m_apiDevIsIpc = 0;
    bool m_recoverPwdNeedAuth = false;
    bool m_setRecoverPwdFlag = false;
    bool m_setRecoverPwdEnable = false;
    bool m_activationPwd = false;
    bool m_synActivationPwdEnable = false;
    bool m_hasDefaultConnectPwd = false;
    bool m_hasSystemDefaultPwd = false;
    QJsonObject m_loginRsp;

    // ---- session and child objects ----
    devBase *m_conn = nullptr;
    KvDevParamWrap *m_paramWrap = nullptr;
    httpObj *m_httpObj = nullptr;
    KvNetworkSerial *m_networkSerial = nullptr;
    QObject *m_faceOperate = nullptr;
    QObject *m_batchUpgrade = nullptr;
    void *m_faceAlarmHandle = nullptr;
    void *m_faceParamHandle = nullptr;
    void *m_upgradeSession = nullptr;
    void *m_onvifHttpClient = nullptr;
    QNetworkAccessManager *m_customerNameManager = nullptr;
    QNetworkReply *m_customerNameReply = nullptr;

    // ---- timers ----
    QTimer *m_ftpProgressTimer = nullptr;
    QTimer *m_upgradeTimeoutTimer = nullptr;
    QTimer *m_upgradeResultTimer = nullptr;
    QTimer *m_devStatusTimer = nullptr;
    QTimer *m_lockTimer = nullptr;
    QTimer *m_delayLoginTimer = nullptr;
    QTimer *m_upgradeCheckTimer = nullptr;

    // ---- channels, requests and caches shared with the device operations ----
    QList<kvChannelData *> m_channels;
    QList<kvChannelData *> m_newChannels;
    QList<kvChannelData *> m_nameChannels;
    QJsonDocument m_chNameDoc;
    bool m_chNameFromDev = false;
    int m_magicChNum = 0;
    // Face and plate groups of the device by group id (64-bit), refilled by
    // every group reply; an id without entry reads as an empty record.
    QMap<qint64, QJsonObject> m_faceGroups;
    QMap<qint64, QJsonObject> m_plateGroups;
    // A face group reply has been received.
    bool m_faceGroupsReceived = false;
    QJsonObject m_alarmSubscribe;
    QJsonObject m_faceLinkStatus;
    int m_upgradeState = 0;
    int m_upgradeKind = 0;
    int m_upgradeProgress = 0;
    bool m_upgradeNewer = false;
    QString m_oldVersion;
    int m_armState = -1;
    int m_upgradeInfoState = 0;
    bool m_recover_password_show = false;
    int m_alarmPopupOff = 0;
    bool m_supportPlate = false;
    bool m_supportHumanVehicle = false;
    bool m_previewStatus = true;
    bool m_supportDisarming = false;
    bool m_supportDisarmNewApi = false;
    int m_customerId = -1;
    QJsonArray m_onvifAbilities;

    // ---- facts of the login reply ----
    uint m_sysChannelNum = 0;
    quint64 m_devSubType = 0;
    QString m_macAddr;
    bool m_supportManualAlarm = false;
    bool m_acceptGzip = false;
    bool m_supportAiCC = false;
    bool m_supportHeatMap = false;
    bool m_supportHumanVehicleSearch = false;
    bool m_supportFaceAttribute = false;
    bool m_supportAiPidlcd = false;
    bool m_supportFaceAttendance = false;
    bool m_supportCcScenario = false;
    bool m_supportRecordTag = false;
    bool m_supportSetMobiledev = false;
    int m_aiPlaybackStreamType = 0;
    bool m_supportEventchkSnap = false;
    int m_ftpUpgradeKind = 0;
    bool m_mainStreamLimited = false;
    bool m_supportPicPlayBack = false;
    // Set by the page that asked for the login: open the remote settings after it.
    bool m_openRemoteSetting = false;
    // Row check mark of the device table (never stored).
    bool m_checked = false;
    // Sequence number given when the device was queued for adding.
    uint m_devSeq = 0;
    // The face database page shows this device.
    bool m_facePageOpen = false;

signals:
    void sendSwitchStatus(int index);
    void updateSwitchPortStatus();
    void loginSuccess();
    void sendHttpObjsig(int index, QJsonObject obj);
    void updateChannelNumAndDevType(DeviceIteminfo *device, bool changed);
    void sendConnectStatus(int status, bool secondLogin, int type);
    void webConnectstatus(int status);
    void updateListItemIcon(int chNo);
    void AlarmRptSgl(WORD kind, void *data, UINT length);
    void DevLogout(qulonglong id, int channel);
    void updateProcessBar(QJsonObject obj);
    void ftpUpgrade(BYTE b);
    void updateFloodLightBtnStatus(QJsonObject obj);
    void FtpUpgradeData(QJsonObject obj);
    void devLoginCancel(void *session);
    void faceLinkStatus(QJsonObject obj);
    void faceWebParam(QDevDataEvent *event);
    void supportFaceAlarm();
    void AttendanceSearchFail();
    void ParseUsbJsonData(bool bStatus);
    void SetUsbJsonData(bool bSuccess);
    void UpdataDevLogin(int status, qulonglong id);
    void setRelayModeStream(bool bRelayMode);
    void stopHttpClientOnvifParam(QJsonObject obj);
    void encInitPasswordApi(int passwordEnc);
    // Device-login mode: the recovery set-up after a first password is over
    // (answered, failed, or not offered by the device).
    void recoverSetupOver();
    void upgradeOnline();
    void AlarmConfigRefresh(QJsonObject obj);
    void upgradeOver(qulonglong devID);
    // The login was refused because the device shows another certificate.
    void certificateChanged(DeviceIteminfo *device);
    // The device's AI menu (m_devicePage) was set from a reply: windows
    // opened before it arrived lay out their pages now.
    void devicePageArrived();

public slots:
    void queryDevStatusReq();
    void updateDevLoginStatus(QJsonObject obj);
    void updateGroupParamReq(QJsonObject obj);
    void recvStopHttpClientOnvifParam(QJsonObject obj);
    void ResetLoginCurDev(bool bDelayLogin = false, bool resetRecoverPwd = false, bool bNeedChange = false);

private slots:
    void queryDevInfo(bool &changed);
    void ResetLoginDev();

protected:
    void customEvent(QEvent *event) override;

private:
    void init();
    void onChannelState(int chNo, int type);
    void onDiskAlarm(int type, bool initGroups);
    void onUpgradeTimeout();
    void onUpgradeResultShown();
    void onLockTick();
    void onDevStatusTimer();
    void onUpgradeCheckTimer();
    void handleConnectStatus(QDevDataEvent *event);
    void handleDeviceInformation(const QByteArray &text);
    void handleChannelsAdded();
    // The client alarm configuration of added channels, made on the "Alarm"
    // worker from copies of what it needs.
    void postAlarmConfigJob(const QList<kvChannelData *> &channels);
    void handleFaceOperation(QDevDataEvent *event);
    void pushOfflineChannelStates(DeviceIteminfo *user);
    void startOnvifHttpClient(const QString &method, const QString &path, const QByteArray &body,
                              void (*callback)(const char *, void *), void *user);

    bool m_connectionsMade = false;
    // Request text of the running ONVIF client; the wrapper reads it while the client runs.
    QByteArray m_onvifRequest;

    // ---- HTTP queue and reply dispatch, channel list and names, device page,
    // upgrade, disk alarms and arming, device information replies ----
    // Members shared with login and event handling (m_channels, m_chNameDoc,
    // m_upgradeState..., m_armState, timers) are declared above.
    friend class KvNetworkSerial;

public:
    // ---- HTTP request queue ----
    void postAPI(const QString &path, const QJsonObject &body, int command, int timeoutSec);
    void clearAPIReqs(int command, const QString &msgId);
    void PostHttpApi(int command);
    void GetDevHttpObjInfo(int command, const QJsonObject &body);

    // ---- channel list and channel states ----
    bool updateGroupChannels(int channels, int analogChannels);
    void updateChannelsStates(int channel, int keepPreview, bool fromChannelState);
    void getChsForDev(QList<kvChannelData *> &out, int channel);
    int getChState(int channel);
    void delChannel(quint64 channel, bool &inUse);

    // ---- channel names ----
    void queryChName(bool fromDevice);
    void updateChNameByDev();
    void setChname(QList<kvChannelData *> channels);
    // The channels still alive of m_renameChannels.
    QList<kvChannelData *> renameChannels() const;
    void analyzeChnNameInfo(QJsonObject reply, int status);
    void SetChnNameInfo(QJsonObject reply, int status);
    void querydevchinfo(QJsonObject body, bool forPage);
    void SetDevChInfo(QJsonObject body);
    void getdeviceChannelName();
    int getNameMax(int channel);
    QString getBoardChName(int channel);
    // The default name of channel `no`: "Zero Ch" for the zero channel, else
    // the analog and magic inputs first (the magic count may be negative and
    // cancel analog inputs), then the IP channels, both counted from 1.
    QString defaultChannelName(qint64 no) const;
    QStringList getChannelListString();

    // ---- device page and channel configuration ----
    void getDevicePage();
    void getChannelConfig();
    void devicePageSlot(int, QJsonObject reply, int status);
    void channelConfigSlot(int, QJsonObject reply, int status);

    // ---- firmware upgrade ----
    bool checkUpgradeDevice(bool automatic, int messageType);
    void CheckFtpOrHttpUpgrade();
    void *upgradeDev(bool automatic);
    int ishasUpgrade(bool showNow);
    void upgradebymethod(int pending, class QWidget *page);
    void recvUpgradeInfo(QJsonObject result, bool showDialog, int messageType, bool fromStoredResult);
    void upgradeDevice(bool ftpFile);
    void getHttpUpgradekey();
    void ApiHttpUpgradeDevice(QJsonObject auth);
    void analyzehttpUpgrade(int messageType, QJsonObject reply, int status);
    void UpgradeErrorCode(QString reason);
    void startUpgrade(QString filePath);
    void stopUpgrade();

    // ---- disk alarms, arming, push subscription ----
    QString getHddAlarmStr(int code);
    bool sdCardAlarmCache(QString text);
    void HttpAlarmInfo(QJsonObject report);
    void HttpRealTimeDevAlarmInfo(QJsonObject report);
    void getArmingInfo();
    void SetArmingInfo(bool state);
    void analysisArmInfo(int type, QJsonObject reply, int status);
    void getVVpush();
    void RecvSubscribe(int type, QJsonObject reply, int status);
    void setFaceAlarm(QMap<qulonglong, bool> alarms);
    void setLPAlarm(QMap<qulonglong, bool> alarms);

    // ---- device information replies ----
    void analyzeinformation(QJsonObject reply, int status);
    void analyzeAIconfig(QJsonObject reply, int status);
    void analyzeAddTagRes(int type, QJsonObject reply, int status);
    void analyzeLogoutRes(int type, QJsonObject reply, int status);
    void getDisgStorageConfig(QJsonObject reply, int status);
    void GetUserPermission(QJsonObject users);
    void analyzeSetPasswordRes(QJsonObject reply, int status);
    void getCustomerName();
    void SendAutoOpenPreviewStatus(bool enable);
    void SetOpenPreviewStatus(bool value);
    bool isSupportSubType();
    bool isSupportVideoZoom();
    QString getUrl();

public slots:
    void recHttpResp(int index, QJsonObject obj, int Res);
    void recHttpRespWithParam(int index, QJsonObject obj, int Res, qlonglong Param);
    void getftpUpgradeProgress();
    void analysisChannelNameRange(int, QJsonObject reply, int status);
    void analysisDevSystemConfigInfo(QJsonObject reply, int status);
    void analysisUserPermissionInfo(QJsonObject reply, int status);

private slots:
    void addHddAlarm(QJsonObject Data);
    int getHddStatus(int Status);
    void recvFtpUpgradeInfo(QJsonObject result, bool bPreview = false);
    void GetAlarmSubscribe(QJsonObject obj);
    void stopftpTimer();
    void compareVersion();
    void upgradeStatusRsp(int number, int code);
    void upgradeProgress(int number, int value);

signals:
    // Replies forwarded to the pages: (command, reply, transport status[, caller value]).
    void SendOSDChannelInfo(QJsonObject obj, int res);
    void SendOSDChannelRes(QJsonObject obj, int res);
    void sendHttpObjSigAISceneCC(int index, QJsonObject obj, int res);
    void sendHttpObjSigAlarmWidget(int index, QJsonObject obj, int res);
    void sendHttpObjSigChangeGroup(int index, QJsonObject obj, int res);
    void sendHttpObjSigConfig(int index, QJsonObject obj, int res);
    void sendHttpObjSigCognition(int index, QJsonObject obj, int res);
    void sendHttpObjSigSceneCountWidget(int index, QJsonObject obj, int res);
    void sendHttpObjSigSetupWidget(int index, QJsonObject obj, int res);
    void sendHttpObjSigVideoSetting(int index, QJsonObject obj, int res);
    void sendHttpObjSigPreviewPTZ(int index, QJsonObject obj, int res);
    void sendLightAudioSetting(int index, QJsonObject obj, int res);
    void sendPlayBackPic(int index, QJsonObject obj, int res);
    void sendPicimage(int index, QJsonObject obj, int res);
    void sendRemoteLog(int index, QJsonObject obj, int res);
    void sendSearchTagPlayBack(int index, QJsonObject obj, int res);
    void sendDelTagPlayBack(int index, QJsonObject obj, int res);
    void sendModifyTagName(int index, QJsonObject obj, int res);
    void sendAddTagName(int index, QJsonObject obj, int res);
    void sendGetPreviewTime(int index, QJsonObject obj, int res, qlonglong param);
    void sendGetPreviewTimeSeq(int index, QJsonObject obj, int res);
    void sendGetPreviewTime(int index, QJsonObject obj, int res);
    void sendGetPicRecordByMonth(int index, QJsonObject obj, int res, qlonglong param);
    void sendGetTagRecordByMonth(int index, QJsonObject obj, int res, qlonglong param);
    void sendSetEventLockState(int index, QJsonObject obj, int res);
    void sendUserResq(DeviceIteminfo *dev, int index, QJsonObject obj, int res);
    void sendGetReordDevTime(int index, QJsonObject obj, int res, qlonglong param);
    void sendSwitchRemoteSetting(int index, QJsonObject obj, int res);
    void sendSwitchStatusInfo(int index, QJsonObject obj, int res);
    void sendGetPasswordRuleRes(int index, QJsonObject obj, int res);
    void sendGetRangeRes(int index, QJsonObject obj, int res);
    void sendGetPublicKeyRes(int index, QJsonObject obj, int res);
    void SetEncyPwdSuccess(int index, QJsonObject obj, int res);
    void getRecoverPwdRangeRes(int index, QJsonObject obj, int res);
    void sendGetPbkSetRecvoerPwd(int index, QJsonObject obj, int res);
    void sendGetCertificate(int index, QJsonObject obj, int res);
    void recvSetRecoverPwd(int index, QJsonObject obj, int res);
    void getRecoverPwdAuthRangeRes(int index, QJsonObject obj, int res);
    void RecoverPwdAuthRes(int index, QJsonObject obj, int res);
    void GetSaltRecvoerPwdSetRes(int index, QJsonObject obj, int res);
    void SetRecoverPwdAuthRes(int index, QJsonObject obj, int res);
    void getDevChannelInfo(int index, QJsonObject obj, int res);
    void GetHttpObjSigPreviewManualAlarm(int index, QJsonObject obj, int res);
    void SetHttpObjSigPreviewManualAlarm(int index, QJsonObject obj, int res);
    void sendLPDetectHttpObjSig(int index, QJsonObject obj, int res);
    void searchPlateRes(int index, QJsonObject obj, int res);
    void getPlateByIndexRes(int index, QJsonObject obj, int res);
    void getPlateByIdRes(int index, QJsonObject obj, int res);
    void stopPlateSearchRes(int index, QJsonObject obj, int res);
    void searchPicbyID(int index, QJsonObject obj, int res);
    void LicensePlateMonthRes(int index, QJsonObject obj, int res, qlonglong param);
    void SearchAISceneFaceCount(int index, QJsonObject obj, int res);
    void sendPromptsPageRes(int index, QJsonObject obj, int res);
    void addPlatePicRes(int index, QJsonObject obj, int res);
    void SendHttpZeroChnInfo(int index, QJsonObject obj, int res);
    void SendHttpkomandInfo(int index, QJsonObject obj, int res);
    void SendHttpLpdDataBaseInfo(QJsonObject obj, int res);
    void SendHttpDevInfo(int index, QJsonObject obj, int res);
    void sendftpUpgradeInfo(int index, QJsonObject obj, int res);
    void SendHttpLightInfo(int index, QJsonObject obj, int res);
    void SendDeviceConfig(int index, QJsonObject obj, int res);
    void sendVoiceChangeInfo(int index, QJsonObject obj, int res);
    void SendGetMobiledevInfo(QJsonObject obj);
    void SendSetMobiledevInfo(QJsonObject obj);
    void FaceMonthSearchReq(int index, QJsonObject obj, int res, qlonglong param);
    void RepeatorMonthSearchReq(int index, QJsonObject obj, int res, qlonglong param);
    void EmapTrackMonthSearchReq(int index, QJsonObject obj, int res, qlonglong param);
    void FaceMonthComparisonReq(int index, QJsonObject obj, int res, qlonglong param);
    void SendScheduleEmail(int index, QJsonObject obj, int res);
    // Channels, upgrade and arming.
    void openPreviewForDevLogin(int chNo);
    void upgradeByDevLogin(QJsonObject obj, bool bpopup);
    void sendGetArmInfo();

public:
    // Channels and names.
    QList<kvChannelData *> m_treeChannels;
    // Watched: a channel deleted before the device answers is skipped.
    QList<QPointer<kvChannelData>> m_renameChannels;
    bool m_osdPageRequest = false;
    quint64 m_wirelessMask = 0;
    int m_wirelessNum = 0;
    int m_digitalNum = 0;
    bool m_hasBoardChNames = false;
    int m_intelligentPageKind = 0;
    QStringList m_boardChNames;
    QJsonObject m_chNameInfo;
    QJsonObject m_chNameRange;
    QJsonArray m_devicePage;
    // Alarms.
    QMap<qulonglong, bool> m_faceAlarm;
    QMap<qulonglong, bool> m_lpAlarm;
    QTimer *m_sdCardAlarmTimer = nullptr;
    QDateTime m_sdCardAlarmTime;
    QString m_sdCardAlarmText;
    // Upgrade.
    bool m_autoUpgradeCheck = false;
    // The upgrade check helper, made on first use with the device as parent.
    class kvUpgrade &upgradeHelper();
    // Device information.
    bool m_httpReachable = false;
    QString m_diskCapacityText;
    QString m_diskTimeText;
    bool m_permManualRecord = true;
    bool m_permManualCapture = true;
    QString m_userLevel;

private:
    void dispatchHttpReply(int index, const QJsonObject &obj, int Res);
    void recoverPasswordRange(const QJsonObject &obj, int Res);
    void recoverPasswordResult(int index, const QJsonObject &obj, int Res);
    QList<kvChannelData *> channelsForNames() const;
    void applyChannelNames(const QList<kvChannelData *> &channels, bool changed);
    void applyNewChannelStreams(kvChannelData *channel, bool directMode);
    bool checkStatusManual() const;
    void stopUpgradeCheckWaiting();
    void finishFileUpgrade(int code);
    void onSdCardAlarmTimer();
    void onCustomerNameFinished(QNetworkReply *reply);
    // Ends the upgrade and face sessions that run on the open session.
    void closeSubSessions();
    class kvUpgrade *m_upgradeHelper = nullptr;
};
