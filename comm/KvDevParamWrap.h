#pragma once
// What the client knows about one device's abilities and the live state of
// its channels: the login reply, model flags worked out from it, one status
// record per channel, and the decoders of the device's binary status records
// and JSON reports. Made by the device object with itself as parent.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

typedef unsigned char BYTE;

// Connection state of a channel, as the HTTP channel information names it.
enum _IPChnStatus_ : quint8 {
    IPCHN_NOT_REPORTED = 0,
    IPCHN_UNAUTHER = 1,
    IPCHN_ONLINE = 2,
    IPCHN_CONNECT = 3,
    IPCHN_BANDLIMIT = 4,
    IPCHN_SLEEP = 6,
    IPCHN_PRIVACY_MODE = 7,
    IPCHN_NOT_CONFIGURED = 8,
    IPCHN_FAIL_CONNECT_NETWORK = 9,
    IPCHN_CONNECTING = 10,
    IPCHN_NOT_ACTIVATE = 11,
    IPCHN_NOT_PAIRED = 12,
    IPCHN_RESOLUTION_EXCEED = 13,
    IPCHN_EXCEED_LOGIN_NUMBER = 14,
    IPCHN_WEAK_PASSWORD = 15,
    IPCHN_LOGIN_BLOCK = 16,
    IPCHN_OFFLINE = 255,
};

struct ChnStatusInfo {
    quint8 state = 0;
    quint8 recState = 0;
    quint8 vlossState = 0;
    quint8 chnMode = 0;
    quint8 motionFlag = 0;
    quint8 ioAlarmFlag = 0;
    quint8 pirFlag = 0;
    quint8 hddAlarmFlag = 0;
    quint8 alarm194Flag = 0;
    quint8 ipcDevTypeFlag = 0;
    quint32 protocolType = 0;
    quint32 abilities = 0;
    quint32 abilitiesArr[8] = {};
    quint8 wirelessIpcType = 0;
    bool hideInstantPlayback = false;
    qint32 tagSupport = 0;
    bool fisheye = false;
    bool faceAlarm = false;
    bool mainstream = false;
    bool substream = false;
    bool mobilestream = false;
    bool fourthstream = false;
    bool floodlight = false;
    bool speaker = false;
    bool talkHalf = false;
    bool talkFull = false;
    bool audioAlarm = false;
    bool redBlueLight = false;
    bool notAutoReconnect = false;
    bool ptz = false;
    bool ptz3D = false;
    bool iris = false;
    bool color = false;
    qint32 dwChannelNo = 0;
    bool floodlightDisable = false;
    bool redBlueLightDisable = false;
    bool audioAlarmDisable = false;
};

struct ChnIntelAbility {
    bool crossCount = false;
    bool heatMap = false;
    bool fireDetect = false;
    bool tempMeas = false;
};

// Date and time of a record search, as numbers.
struct DateTime {
    quint16 year = 0;
    quint8 month = 0;
    quint8 day = 0;
    quint8 hour = 0;
    quint8 minute = 0;
    quint8 second = 0;
};

class KvDevParamWrap : public QObject {
    Q_OBJECT
public:
    explicit KvDevParamWrap(QObject *parent = nullptr);
    ~KvDevParamWrap() override;

    bool m_bAlarmInValid = true;
    bool m_bType2120901 = false;
    bool m_bType3120101 = false;
    bool m_bType2120105 = false;
    bool m_bWirelessDev = false;
    bool m_bType0120105 = false;
    bool m_bType2120902 = false;
    bool m_bType2120900 = false;
    bool m_bWirelessBattery = false;
    bool m_bType7220100 = false;
    bool m_bType7220200 = false;
    bool m_bType71E0100 = false;
    bool m_bType71C0200 = false;
    bool m_bNormalWireless = false;
    bool m_bHighType0700 = false;
    bool m_bFirstStatus = false;
    bool m_bSupport4KType = false;
    QString m_strDevVer;
    QList<ChnStatusInfo *> m_chnInfoList;
    QList<ChnIntelAbility *> m_intelList;
    QString m_DeviceNameType;
    QJsonArray m_onvifAbilityArray;
    QJsonObject m_LoginRsp;
    int m_nUiType = 3;
    int m_nDevType = 0;
    int m_nFactoryType = 0;
    bool m_bSupportSubstreamType = true;
    bool m_bApiDev = false;
    QJsonObject m_chStatusJson;
    bool m_bZeroChn = false;

    // ---- login reply and channel status JSON ----
    void init(int devType, QJsonObject &loginRsp, int factoryType, bool apiDev);
    void setChStatus(QJsonObject status);
    void initChnStatus(QJsonObject reply);
    void AnalysisAbilityArray(int ch, QJsonArray abilities);
    void AnalysisIntelligentArray(int ch, QJsonArray abilities);

    // ---- binary status records and channel getters ----
    void inputStrcut(int kind, char *data, int length);
    static int ipcStatusFill(char &out, unsigned value, unsigned flag);
    int getChState(int ch) const;
    int getRecordState(int ch) const;
    bool getRecFlag(int ch, int alarmKind) const;
    bool isZeroChn(int ch) const;
    void SetChStatusByDevice(_IPChnStatus_ status);

    // ---- ability tests ----
    bool isContentedControlBit(qulonglong kind, qulonglong bit) const;
    bool isSupportMainStream(qulonglong ch) const;
    bool isSupportSubStream(qulonglong ch) const;
    bool isSupportMobileStream(qulonglong ch) const;
    bool isSupportFourthstream(qulonglong ch) const;
    bool isSupportSubstreamType() const { return m_bSupportSubstreamType; }
    bool isLimitPreviewMainStream(int &limit) const;
    bool isDigtalChannel(int ch) const;
    bool isSupportAutoConnect(qulonglong ch) const;
    bool isSupport4KType() const { return m_bSupport4KType; }
    bool isUseHDAndSD() const;
    bool getHideInstantPlayBackStatus(int ch) const;
    bool isIPCDevice() const { return m_nDevType == 4; }
    int getDevUIType() const { return m_nUiType; }
    bool isSupportDevTalk() const;
    bool isSupportChannelTalk(int ch) const;
    QString getDevTalkMode(int &mode, qint64 ch) const;
    bool isSupportAudio() const;
    bool isSupportSpeakerSetting(qulonglong ch) const;
    bool isSupportLoudSpeaker(qulonglong ch) const;
    bool isSupportLightSetting(qulonglong ch) const;
    bool isSupportRedBlueLight(qulonglong ch) const;
    bool isFloodlightDisable(qulonglong ch) const;
    bool isRedBlueLightDisable(qulonglong ch) const;
    bool isAudioAlarmDisable(qulonglong ch) const;
    bool isSupportColor(qulonglong ch) const;
    bool isSupportIris(qulonglong ch) const;
    bool isSupportFisheye(qulonglong ch) const;
    bool isSupportPTZCtr() const;
    bool isSupportPTZCtrForCh(qulonglong ch) const;
    bool isSupportPtzAPI(qulonglong ch) const;
    bool isSupport3DPos(qulonglong ch) const;
    int isNewOrOldPTZVersion() const;
    bool isSupportIOAlarm() const;
    bool isChSupportIOAlarm(int ch) const;
    bool LostIoAlarm() const;
    bool isSupportPir() const;
    bool isSupportFaceAlarm() const;
    bool isSupportFaceOperator() const;
    bool isSupportHumanVehicle() const;
    bool isSupportPerson() const;
    bool isSupportIntelligent(int ch) const;
    bool isSupportIntelAnalysis() const;
    bool isSupportCrossCount(qulonglong ch) const;
    bool isSupportHeatMap(qulonglong ch) const;
    bool isSupportFireDetection(qulonglong ch) const;
    bool isSupportMeasurement(qulonglong ch) const;
    static int refineAlarm(int kind, unsigned bits);
    bool isNewRecordSearch() const;
    bool isNewRecordDownload() const;
    bool isSupportRemotePlaybackReverse() const;
    bool isSupportSmartSearch() const;
    bool isSupportPicPlayBack() const;
    bool isSupportRecordTag(qulonglong ch) const;
    bool isSupportRecordTypeEx() const;
    bool isIPCSupportSDCard() const;
    bool isSupportRemoteLogOP() const;
    bool isSupportJsonQueryRemoteLog() const;
    bool isSupportDevConfirmPermission() const;
    QString getDataTime(DateTime &time) const;
    bool isSupportHttpUpgrade() const;
    bool isSupportFtpUpgrade() const;
    bool haveHttpApiVersion() const;
    bool hasHttpPort(ushort &port) const;
    QString getDevFileType() const;
    bool isWirelessDev() const { return m_bWirelessDev; }
    bool isWirelessBattery() const { return m_bWirelessBattery; }
    bool isNormalWireless() const { return m_bNormalWireless; }
    bool isBatterypowered(qulonglong ch) const;
    bool isLoadImage(qulonglong ch) const;
    bool isTolvaWifiNVR(qulonglong) const;
    bool isMiradWireless() const;
    bool is5MPIPC() const;

    // ---- JSON report analysers (by report kind) ----
    void analyseAlarm(const QJsonObject &report);
    void analyseHddAlarm(const QJsonObject &report);
    void analyseAbility(const QJsonObject &report);
    void analyseAISnap(const QJsonObject &report);
    void analyseHttpUpdate(const QJsonObject &report);
    void analyseLogInfo(const QJsonObject &report);
    void analyseAlarmJson(const QJsonObject &report);

signals:
    void updateChState(int chNo, int type);
    void updateFloodLight(QJsonObject val);
    void updatePTZIpcStat(QJsonObject val);
    void updateLoginForbidIP(QJsonObject val);
    void updateHddStatus(QJsonObject val);
    void httpUgradeInfo(QJsonObject &val, bool bpop);
    void updateHddAlarm(int type, int state, QDateTime AlarmTime);
    void updateJsonAlarmData(QJsonObject obj);
    void videoLossReq(bool bLost, int chNo);
    void updateUpgradeStatus(QJsonObject val);
    void FtpNewVersFlagSig(BYTE b);
    void queryDevStatus();
    void hddAlaramSig(int, bool);
    void GroupParamChanged(QJsonObject val);

private:
    bool inRange(qulonglong ch) const { return ch < qulonglong(m_chnInfoList.size()); }
    bool inIntelRange(qulonglong ch) const { return ch < qulonglong(m_intelList.size()); }
    bool zeroChannelGuard(qulonglong ch) const;
    bool ab(qulonglong ch, int bit) const;
    bool flag(const char *key) const;
    bool variantFlag(const char *key) const;
    int intKey(const char *key) const;
    quint32 unsignedKey(const char *key) const;
    bool present(const char *key) const;
    // Word n of "ControlBitArray"; false when there is none.
    bool controlWord(int index, quint32 &word) const;
    // An API device's flag key; otherwise bit bitNo of control word index.
    bool apiFlagOrControlBit(const char *key, int index, int bitNo) const;
    int vendor() const;
    bool mirad() const;
    bool tolva() const;
    bool quarn() const;
    bool denvar() const;
    void decodeChannel190(const QByteArray &record, int alarmChns);
    void decodeDeviceStatus610(const QByteArray &record);
    void decodeRemoteStatus611(const char *data, int length);
};

// Product names of the Mirad edition that some ability tests compare with.
namespace kvmirad {
const QStringList &wirelessKits();     // list W
const QStringList &noSubStreamType();  // list S
const QStringList &noAlarmInputs();    // list IO
const QStringList &noRedBlueLight();   // list R
} // namespace kvmirad
