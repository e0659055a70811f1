// The outcome of a login attempt: the success handling that takes the login
// reply into the device, the mapping of every other status to a login state,
// the login-range report and the device-information query after a login.
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvNetworkSerial.h"
#include "KvReportSinks.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvDevWrap.h"
#include "kvUpgrade.h"
#include "kv_tls.h"

#include <rapidjson/document.h>

#include <QDebug>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace kvdeviceitem;

namespace {
constexpr int kUpgradeCheckSpacingMs = 2000;
constexpr int kDevLoginUpgradeCheckMs = 6000;
constexpr int kDeviceInfoMessage = 502;
constexpr int kColAutoLive = 8;
constexpr int kColUpgradeOffer = 12;
constexpr int kDeviceOfflineAlarm = 17;
constexpr int kRecoverRangeCommand = 173;
constexpr int kRecoverRangeTimeoutSec = 20;
constexpr int kTextCertificateChanged = 3270;
constexpr int kTextReviewCertificate = 3277;

DeviceIteminfo::CertificateReviewer &certificateReviewer()
{
    static DeviceIteminfo::CertificateReviewer reviewer;
    return reviewer;
}

struct StatusCode {
    const char *text;
    int code;
};
constexpr StatusCode kStatusCodes[] = {
    {"close", 2},           {"connect fail", 2},         {"login_failed_or_block", 16},
    {"unknown error", 3},   {"user logined", 4},         {"user or password error", 5},
    {"user no right", 6},   {"ip filter", 7},            {"max user", 8},
    {"http have login", 8}, {"user disabled", 9},        {"force change password", 10},
    {"force close brower", 11}, {"forbidden ip", 12},    {"p2p mode", 13},
    {"disable media in auto mode", 19}, {"relay mode", 14}, {"connecting", 0},
    {"illegal_param", 17},  {"lan mode", 18},           {"certificate changed", 20},
    {"TLS refused by the camera", 21},
};

bool stringArrayContains(const QJsonValue &value, const char *item)
{
    for (const QJsonValue &entry : value.toArray()) {
        if (entry.toString() == QLatin1String(item))
            return true;
    }
    return false;
}

// The unsigned 64-bit number `key` of `object`, read without passing through
// a double (a device type word above 2^53 keeps all its bits).
bool exactUint64(const rapidjson::Value &object, const char *key, quint64 *out)
{
    if (!object.IsObject())
        return false;
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return false;
    if (member->value.IsUint64())
        *out = member->value.GetUint64();
    else if (member->value.IsInt64())
        *out = quint64(member->value.GetInt64());
    else
        return false;
    return true;
}

// "dev_type" and "support_license_plate" of "data" of the device information text.
bool exactDevType(const QByteArray &text, quint64 *out, bool *supportPlate)
{
    rapidjson::Document doc;
    doc.Parse(text.constData(), size_t(text.size()));
    if (doc.HasParseError() || !doc.IsObject())
        return false;
    *out = 0;
    *supportPlate = false;
    const auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsObject())
        return true;
    exactUint64(data->value, "dev_type", out);
    const auto plate = data->value.FindMember("support_license_plate");
    if (plate != data->value.MemberEnd() && plate->value.IsBool())
        *supportPlate = plate->value.GetBool();
    return true;
}

// Room for the session's login reply text (as the session reads it itself).
constexpr int kLoginReplyBytes = 2 * 1024 * 1024;

// "dev_type" of the session's login reply, exact; false when the session
// gives no reply text (the caller then takes the parsed object's value).
bool loginReplyDevType(devBase *session, quint64 *out)
{
    if (!session)
        return false;
    std::unique_ptr<char[]> buffer(new char[kLoginReplyBytes]());
    if (!session->getDevRspchar(buffer.get(), kLoginReplyBytes))
        return false;
    buffer[kLoginReplyBytes - 1] = 0;
    rapidjson::Document doc;
    doc.Parse(buffer.get());
    return !doc.HasParseError() && exactUint64(doc, "dev_type", out);
}

int sdkVendor(int factoryType) { return DeviceIteminfo::getVendor(factoryType); }
} // namespace

void DeviceIteminfo::updateInfoBySuccess(QJsonObject info, DeviceIteminfo *user)
{
    if (!user)
        user = this;
    // A new session: what the HTTP client learnt of the last one is history.
    ++m_sessionSerial;
    KvDeviceHooks *services = hooks();
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool deviceLogin = Model_ServiceLocator::kv_nLoginType == 1;

    m_queryAfterLogin = true;
    if (QObject *watcher = services ? services->p2pHelperWatcher() : nullptr) {
        disconnect(watcher, SIGNAL(sendResetLoginP2PSig()), this, SLOT(ResetLoginDev()));
        connect(watcher, SIGNAL(sendResetLoginP2PSig()), this, SLOT(ResetLoginDev()), Qt::UniqueConnection);
    }
    emit upgradeOnline();
    emit loginSuccess();
    m_closeCount = 0;
    if (!m_faceOperate && services)
        m_faceOperate = services->createFaceOperate(this);

    int channels = 0;
    int analogChannels = 0;
    m_loginRsp = QJsonObject();
    if (m_conn) {
        m_conn->getDevRsp(m_loginRsp);
        m_conn->getchNums(channels, analogChannels);
    }
    m_sysChannelNum = m_loginRsp.value(QStringLiteral("sys_channel_num")).toVariant().toUInt();
    m_magicChNum = m_loginRsp.value(QStringLiteral("magic_channel_num")).toInt();
    const QString deviceTypeText = m_loginRsp.value(QStringLiteral("device_type")).toString();

    bool changed = false;
    int type = m_conn ? m_conn->getDevType() : 0;
    if (type != m_devType)
        changed = true;
    m_devType = type;
    if (m_name.isEmpty())
        m_name = m_address.isEmpty() ? m_p2pId : m_address;
    if (m_paramWrap)
        m_paramWrap->m_strDevVer = m_loginRsp.value(QStringLiteral("DevVer")).toString();
    const bool apiDev = info.value(QStringLiteral("isApiDev")).toBool();

    if (m_devType != 0 && deviceTypeText == QLatin1String("IP Speaker")) {
        m_devType = 1000;
    } else if (m_devType == 0) {
        if (channels == 1)
            m_devType = 4;
        else if (channels >= 2 && analogChannels == -m_magicChNum)
            m_devType = 3;
    }

    m_supportManualAlarm = false;
    m_acceptGzip = false;
    m_devSubType = 0;
    m_supportPlate = false;
    m_supportAiCC = false;
    m_supportHeatMap = false;
    m_supportHumanVehicleSearch = false;
    m_supportHumanVehicle = false;
    m_supportFaceAttribute = false;
    m_supportAiPidlcd = false;
    m_supportFaceAttendance = false;
    m_supportCcScenario = false;
    m_supportRecordTag = false;
    m_supportSetMobiledev = false;
    m_aiPlaybackStreamType = 0;
    m_supportEventchkSnap = false;
    m_supportDisarming = false;
    m_supportDisarmNewApi = false;
    m_ftpUpgradeKind = 0;

    bool autoOpenPreview = true;
    bool zeroChannel = false;
    if (apiDev) {
        const QByteArray deviceInfoText = info.value(QStringLiteral("device_info")).toString().toUtf8();
        const QJsonObject deviceData =
            QJsonDocument::fromJson(deviceInfoText).object().value(QStringLiteral("data")).toObject();
        m_supportManualAlarm = stringArrayContains(deviceData.value(QStringLiteral("device_preview_ability")),
                                                   "manual_alarm");
        m_acceptGzip = stringArrayContains(deviceData.value(QStringLiteral("accepted_compress_encoding")), "gzip");
        quint64 subType = 0;
        bool plate = false;
        if (exactDevType(deviceInfoText, &subType, &plate)) {
            m_devSubType = subType;
            m_supportPlate = plate;
            qDebug() << "support_license_plate:" << (plate ? "true" : "false");
        }
        m_macAddr = m_loginRsp.value(QStringLiteral("mac_addr")).toString().replace(QLatin1Char(':'), QLatin1Char('-'));
        auto flag = [this](const char *key) { return m_loginRsp.value(QLatin1String(key)).toBool(); };
        m_supportAiCC = flag("support_ai_cc");
        m_supportHeatMap = flag("support_heat_map");
        m_supportHumanVehicleSearch = flag("support_human_vehicle_search");
        m_supportHumanVehicle = m_supportHumanVehicleSearch;
        m_supportFaceAttribute = flag("support_face_attribute");
        m_supportAiPidlcd = flag("support_ai_pidlcd");
        m_supportFaceAttendance = flag("support_face_attendance");
        m_supportCcScenario = flag("support_cc_scenario");
        m_supportRecordTag = flag("support_record_tag");
        m_supportSetMobiledev = flag("support_set_mobiledev");
        m_aiPlaybackStreamType = m_loginRsp.value(QStringLiteral("client_ai_playback_streamtype")).toInt();
        m_supportEventchkSnap = flag("support_eventchk_snap");
        m_supportDisarming = flag("support_disarming");
        m_supportDisarmNewApi = flag("support_disarm_new_api");
        autoOpenPreview = flag("autoOpenPreview");
        if (flag("support_ftp_upgrade")) {
            m_ftpUpgradeKind = 2;
            RefreshTableColumn(kColUpgradeOffer);
        }
        zeroChannel = flag("ZeroChFlag");
        qDebug() << "%%%%%%%%%%%%%%%%%%%%%%%%%%%%" << deviceTypeText
                 << m_loginRsp.value(QStringLiteral("ProductName")).toString();
    } else {
        quint64 subType = 0;
        if (!loginReplyDevType(m_conn, &subType))
            subType = m_loginRsp.value(QStringLiteral("dev_type")).toVariant().toULongLong();
        m_devSubType = subType;
        m_macAddr = m_loginRsp.value(QStringLiteral("MacAddr")).toString().replace(QLatin1Char(':'), QLatin1Char('-'));
        if (m_loginRsp.value(QStringLiteral("ZeroChFlag")).toInt() == 1) {
            ++channels;
            m_loginRsp.insert(QStringLiteral("ChannelNum"), channels);
            zeroChannel = true;
        }
    }
    m_previewStatus = autoOpenPreview;
    RefreshTableColumn(kColAutoLive);
    if (m_paramWrap)
        m_paramWrap->m_bZeroChn = zeroChannel;

    const int vendor = sdkVendor(m_factoryType);
    if (m_devType == 1000) {
        // IP speakers have no follow-up queries.
    } else if (m_devType == 7) {
        if (m_realProtocol == 1) {
            getSwitchDevType();
            getSwitchDevTime();
        }
    } else {
        getDevicePage();
        getdeviceChannelName();
        if (services) {
            services->getGroupInfo(this, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
            services->getLicensePlateGroup(this, QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), 223);
        }
        GetDevHttpObjInfo(0, QJsonObject());
        GetDevHttpObjInfo(238, QJsonObject());
        if (m_supportDisarming)
            getArmingInfo();
        if (m_factoryType == 3 && m_devType == 4)
            getOnvifLoginparam();
    }
    if ((m_devType == 4 || channels == 1) && vendor == 0 && services)
        services->setGroupSingleCamera(m_groupId);

    if (m_paramWrap) {
        m_paramWrap->init(m_devType, m_loginRsp, vendor, apiDev);
        const QJsonObject channelInfo =
            QJsonDocument::fromJson(info.value(QStringLiteral("channel_info")).toString().toUtf8()).object();
        if (!channelInfo.isEmpty())
            m_paramWrap->initChnStatus(channelInfo);
    }

    if (deviceLogin && m_loginRsp.value(QStringLiteral("ISAdmin")).toInt() != 0 && IsDefaultPwd()) {
        emit devLoginCancel(m_conn);
        m_logined = false;
        m_firstLoginPending = false;
        return;
    }

    m_offlineAlarmArmed = true;
    m_firstLoginPending = false;
    endRelogin(true);
    setConnectStatus(1);
    m_logined = true;
    emit sendSwitchStatus(0);
    m_secondLogin = true;
    m_chStatesCleared = false;
    user->m_loginResult = 0;
    int limit = 0;
    m_mainStreamLimited = m_paramWrap && m_paramWrap->isLimitPreviewMainStream(limit);

    if (channels == int(m_channelNum) && analogChannels == int(m_analogNum)) {
        queryDevInfo(changed);
    } else {
        changed = true;
        if (updateGroupChannels(channels, analogChannels))
            queryDevInfo(changed);
    }
    emit updateChannelNumAndDevType(this, changed);

    if (deviceLogin) {
        updateChannelsStates(-1, 0, true);
    } else {
        m_supportHumanVehicle = m_paramWrap && m_paramWrap->isSupportHumanVehicle();
        // One ability: the human and vehicle pages read the search flag, which
        // the ability object decides here for devices without the HTTP API too.
        m_supportHumanVehicleSearch = m_supportHumanVehicle;
        if (m_supportEventchkSnap) {
            b_supportFaceAlarm = true;
            emit supportFaceAlarm();
        } else if ((m_paramWrap && m_paramWrap->isSupportFaceAlarm()) || m_supportHumanVehicle || m_supportPlate) {
            if (!m_faceAlarmHandle && m_conn)
                m_faceAlarmHandle = m_conn->startHumanFaceAlarmReport(this);
            b_supportFaceAlarm = true;
            emit supportFaceAlarm();
        }
        if (services) {
            services->updateChStates(user, -1, true, 0);
            services->updateGrpIconStatusForDev(user);
        }
        if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
            model->sendDevConnectStatus(user->deviceId());
        if (services)
            services->openPreviewForChLogin(user);
    }

    m_loginTime = KvDateTime::toString(QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()),
                                       QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    emit sendConnectStatus(m_connectStatus, false, m_loginType);
    emit webConnectstatus(m_connectStatus);

    if (m_realProtocol == 2) {
        if (settings && settings->isMirad) {
            m_customerId = 0;
        } else {
            getCustomerName();
        }
    }
    if (m_openRemoteSetting) {
        if (services) {
            if (deviceLogin)
                services->startRemoteSettingPage(user, m_customerId);
            else
                services->openRemoteConfig(this);
        }
        m_openRemoteSetting = false;
    }
}

void DeviceIteminfo::pushOfflineChannelStates(DeviceIteminfo *user)
{
    if (m_chStatesCleared)
        return;
    if (Model_ServiceLocator::kv_nLoginType == 1) {
        updateChannelsStates(-1, 0, false);
    } else {
        if (KvDeviceHooks *services = hooks()) {
            services->updateChStates(user, -1, false, 0);
            services->updateChStatesForRealDev(user, -1, false);
        }
        if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
            model->sendDevConnectStatus(user->deviceId());
        if (KvDeviceHooks *services = hooks())
            services->updateGrpIconStatusForDev(user);
    }
    m_chStatesCleared = true;
}

void DeviceIteminfo::updateInfoByOthers(const QString &status, DeviceIteminfo *user)
{
    if (!user)
        user = this;
    // A host name that did not resolve: said with the device's status, so
    // that a typo is not taken for a device switched off; the close of the
    // attempt follows as for any other.
    if (status == QLatin1String("host not found") || status == QLatin1String("name server no answer")) {
        m_nameLookup = status == QLatin1String("host not found") ? NameLookup::NotKnown : NameLookup::NoAnswer;
        if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
            model->sendDevConnectStatus(deviceId());
        return;
    }
    if (status == QLatin1String("connecting"))
        m_nameLookup = NameLookup::Held;
    if (m_connectStatus == 8)
        return;
    // A device awaiting its first password ended the login on purpose: the
    // closes of that session (and of its retries, which stop the same way)
    // keep the state until the password is set or the device is logged out.
    if (m_connectStatus == 15 && m_firstLoginPending
        && (status == QLatin1String("close") || status == QLatin1String("connect fail")
            || status == QLatin1String("connecting")))
        return;
    // While logged in, this refusal means the device ended the session (a
    // 401 to the heartbeat), not that the password is wrong: one new login
    // decides, and only its refusal shows.
    if (status == QLatin1String("user or password error") && m_logined && reloginAfterEndedSession())
        return;
    if (status == QLatin1String("user or password error"))
        endRelogin(false);
    if (status == QLatin1String("close")) {
        if (m_secondLogin && m_logined) {
            QJsonObject logInfo;
            logInfo.insert(QStringLiteral("MainType"), 6);
            logInfo.insert(QStringLiteral("SubType"), 0);
            logInfo.insert(QStringLiteral("Operation"), 19);
            QJsonObject record;
            record.insert(QStringLiteral("logInfo"), logInfo);
            if (KvDeviceHooks *services = hooks())
                services->insertJsonAlarmData(user, record);
        }
        if (m_closeCount <= 1) {
            ++m_closeCount;
            setConnectStatus(0);
            return;
        }
        m_closeCount = 0;
    } else if (status != QLatin1String("connecting")) {
        m_closeCount = 0;
    }

    int code = -1;
    for (const StatusCode &entry : kStatusCodes) {
        if (status == QLatin1String(entry.text)) {
            code = entry.code;
            break;
        }
    }
    if (code < 0)
        return;
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if (code == 14) {
        m_relayMode = true;
        if (settings && settings->isMirad && m_paramWrap
            && !editionRules().miradRelayQuietModels.contains(m_paramWrap->m_DeviceNameType)) {
            emit setRelayModeStream(true);
            if (Model_MsgHelper *helper = Model_MsgHelper::instance())
                helper->setMsg(LoadStringFromID(1336), kPopupMs);
        }
    }
    setConnectStatus(code);

    if (code != 13 && code != 14 && code != 18) {
        upgradeHelper().m_checkStatus = kvUpgrade::kCheckNone;
        upgradeHelper().setLastData(QJsonObject(), false);
        user->m_loginResult = 2;
        if (m_offlineAlarmArmed
            && (status == QLatin1String("close") || status == QLatin1String("login_failed_or_block")
                || status == QLatin1String("connect fail"))) {
            m_offlineAlarmArmed = false;
            if (KvAlarmDistributor *distributor = Model_ServiceLocator::getMsgDistributor())
                distributor->distributeAlarm(this, kDeviceOfflineAlarm, 0, 1, QDateTime::currentDateTime());
        }
        emit sendSwitchStatus(2);
        switch (code) {
        case 5:
        case 6:
        case 9:
        case 11:
        case 12:
        case 16:
        case 19:
        case 21:
            // A refused login (a mistyped password at an edit, a lock-out)
            // leaves what shows the device's channels waiting, off line: the
            // operator's next edit brings the session they play on, and only
            // a logout for good or the device's removal lets them go.
            endRelogin(false, kvhttp::kErrSessionEnded);
            m_replacingSession = true;
            logout(false, false, false, false);
            m_replacingSession = false;
            break;
        case 20:
            // Logged out until the operator has reviewed the new certificate:
            // trusted, the device logs in again in place of this session, so
            // what shows its channels keeps them for that one (declined, it
            // lets them go: declineNewCertificate).
            endRelogin(false, kvhttp::kErrCertificateChanged);
            m_replacingSession = true;
            logout(false, false, false, false);
            m_replacingSession = false;
            break;
        default: break;
        }
        pushOfflineChannelStates(user);
        m_logined = false;
        m_firstLoginPending = false;
    }
    emit sendConnectStatus(code, m_secondLogin, m_loginType);
    emit webConnectstatus(code);
    if (code == 20) {
        emit certificateChanged(this);
        showCertificateMessage();
    }

    if (Model_ServiceLocator::kv_nLoginType == 1 && m_secondLogin) {
        int text = 0;
        switch (code) {
        case 2: text = 489; break;
        case 5: text = 484; break;
        case 6: text = 485; break;
        case 8: text = 486; break;
        case 9: text = 487; break;
        case 12: text = 488; break;
        case 16: text = 1698; break;
        case 19: text = 2031; break;
        default: break;
        }
        // Codes without a text of their own show nothing.
        if (text != 0) {
            if (Model_MsgHelper *helper = Model_MsgHelper::instance())
                helper->setMsg(LoadStringFromID(text), kPopupMs);
        }
    }
}

void DeviceIteminfo::setCertificateReviewer(CertificateReviewer reviewer) { certificateReviewer() = std::move(reviewer); }

void DeviceIteminfo::showCertificateMessage()
{
    Model_MsgHelper *helper = Model_MsgHelper::instance();
    if (!helper)
        return;
    // Whatever the login kind: the login stays refused until someone decides.
    const CertificateReviewer &review = certificateReviewer();
    if (!review) {
        helper->setMsg(LoadStringFromID(kTextCertificateChanged), kPopupMs);
        return;
    }
    QPointer<DeviceIteminfo> self(this);
    helper->setActionMsg(LoadStringFromID(kTextCertificateChanged), LoadStringFromID(kTextReviewCertificate), [self] {
        if (self && certificateReviewer())
            certificateReviewer()(self.data());
    });
}

QString DeviceIteminfo::pinnedCertificateFingerprint() const
{
    std::string pinned;
    if (m_certKey.isEmpty() || !kvnet::cert_pins()->get(m_certKey.toStdString(), pinned))
        return QString();
    return QString::fromStdString(pinned);
}

void DeviceIteminfo::trustNewCertificate()
{
    if (m_certKey.isEmpty() || m_newCertFingerprint.isEmpty())
        return;
    // The reviewed fingerprint, not whatever comes next, becomes the pin.
    kvnet::cert_pins()->put(m_certKey.toStdString(), m_newCertFingerprint.toStdString());
    // The HTTP client's store, when it keeps its own.
    if (m_httpObj)
        m_httpObj->pinStore()->setPin(m_certKey, QByteArray::fromHex(m_newCertFingerprint.toLatin1()));
    qDebug() << "new device certificate trusted:" << m_certKey;
    m_newCertFingerprint.clear();
    ResetLoginCurDev();
}

void DeviceIteminfo::declineNewCertificate()
{
    // Only while the refusal stands: a trust since (another review), or a
    // new login, has its own session.
    if (m_connectStatus != 20 || m_conn)
        return;
    qDebug() << "new device certificate declined:" << m_certKey;
    emit DevLogout(deviceId(), -1);
}

bool DeviceIteminfo::reloginAfterEndedSession()
{
    if (m_quietRelogin || s_bLogoutAllDev)
        return false;
    m_quietRelogin = true;
    qDebug() << "session ended by the device, logging in again:" << m_address;
    // The row keeps its state; the channels follow the new session. Requests
    // queued for the ended one are answered as refused by the logout.
    replaceSession(false, false, false, false);
    return true;
}

void DeviceIteminfo::reloginAfterRefusedCredentials()
{
    if (s_bLogoutAllDev)
        return;
    if (m_quietRelogin) {
        qDebug() << "credentials refused while a new login runs, nothing more started:" << m_address;
        return;
    }
    m_quietRelogin = true;
    ResetLoginCurDev();
}

void DeviceIteminfo::showRefusedCredentials()
{
    if (s_bLogoutAllDev)
        return;
    qWarning() << "device refuses every request of its new session too, logged out:" << m_address;
    endRelogin(false);
    // Not logged in any more: the refusal shows instead of a new login, which
    // the device would refuse in the same way, and so on without end while
    // the row showed a device that answers nothing.
    m_logined = false;
    updateInfoByOthers(QStringLiteral("user or password error"), this);
}

void DeviceIteminfo::endRelogin(bool loggedIn, const char *reason)
{
    m_quietRelogin = false;
    // The logout that follows would drop them unanswered, and the pages
    // waiting for their replies would wait for ever.
    if (!loggedIn && m_networkSerial)
        m_networkSerial->failQueued(reason);
}

void DeviceIteminfo::refuseChangedCertificate(const QString &key, const QString &fingerprint)
{
    if (s_bLogoutAllDev)
        return;
    // The login link and every request in flight meet the same certificate:
    // the review is offered once, for as long as it is not decided.
    if (m_connectStatus == 20 && m_certKey == key && m_newCertFingerprint == fingerprint)
        return;
    m_certKey = key;
    m_newCertFingerprint = fingerprint;
    qWarning() << "device certificate changed, refused:" << m_certKey << "new SHA-256" << fingerprint;
    updateInfoByOthers(QStringLiteral("certificate changed"), this);
}

void DeviceIteminfo::analysisLoginRange(QJsonObject report)
{
    const QJsonObject info = report.value(QStringLiteral("info")).toObject();
    QJsonObject range;
    if (!info.isEmpty()) {
        const QJsonObject parsed =
            QJsonDocument::fromJson(info.value(QStringLiteral("login_range_info")).toString().toUtf8()).object();
        m_realIpOrId = info.value(QStringLiteral("real_ip_or_id")).toString();
        m_realIp = info.value(QStringLiteral("ip")).toString();
        m_realPort = info.value(QStringLiteral("port")).toInt();
        // The range came over this protocol: requests made before the login
        // ends (a recovery after a refused password) go the same way.
        const QString protocol = info.value(QStringLiteral("protocol")).toString();
        if (protocol == QLatin1String("http"))
            m_realProtocol = 0;
        else if (protocol == QLatin1String("https"))
            m_realProtocol = 1;
        range = parsed.value(QStringLiteral("data")).toObject();
    } else {
        range = report.value(QStringLiteral("data")).toObject();
    }
    m_supportRecoverPwd = range.value(QStringLiteral("support_recover_password")).toBool() ? 1 : 0;
    m_useRecoverPwd = range.value(QStringLiteral("use_recover_password")).toBool() ? 1 : 0;
    m_passwordEnc = range.value(QStringLiteral("password_enc")).toBool() ? 1 : 0;
    if (range.contains(QStringLiteral("device_type"))
        && range.value(QStringLiteral("device_type")).toString() == QLatin1String("IPC"))
        m_apiDevIsIpc = 1;
    const QJsonObject password = range.value(QStringLiteral("password")).toObject();
    m_pwdMaxLen = password.value(QStringLiteral("max_len")).toInt();
    m_pwdMinLen = password.value(QStringLiteral("min_len")).toInt();
    m_recoverPwdNeedAuth = range.value(QStringLiteral("recover_password_need_authentication")).toBool();
    m_setRecoverPwdFlag = range.value(QStringLiteral("set_recover_password_flag")).toBool();
    m_setRecoverPwdEnable = range.value(QStringLiteral("set_recover_password_enable")).toBool();
    if (info.isEmpty() && isOnlineDev() && !m_setRecoverPwdFlag && m_setRecoverPwdEnable
        && Model_ServiceLocator::kv_nLoginType == 1) {
        postAPI(QStringLiteral("/API/RecoverPassword/Range"), QJsonObject(), kRecoverRangeCommand,
                kRecoverRangeTimeoutSec);
    }
}

void DeviceIteminfo::queryDevInfo(bool &changed)
{
    const int vendor = sdkVendor(m_factoryType);
    void *handle = m_conn ? m_conn->m_devHandle : nullptr;
    if (m_queryAfterLogin) {
        QJsonObject second;
        second.insert(QStringLiteral("bQuerySecondParam"), false);
        QJsonObject request;
        request.insert(QStringLiteral("message"), kDeviceInfoMessage);
        request.insert(QStringLiteral("type"), 900);
        request.insert(QStringLiteral("data"), QString::fromUtf8(QJsonDocument(second).toJson(QJsonDocument::Indented)));
        const QString text = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Indented));
        kvDevWrap *wrap = kvDevWrap::getDevWrap();
        if (wrap) {
            wrap->postSimpleMsgToDev(vendor, handle, 0, 611, this);
            wrap->postSimpleMsgToDev(vendor, handle, 0, 610, this);
        }
        if (!m_upgradeCheckTimer) {
            m_upgradeCheckTimer = new QTimer(this);
            m_upgradeCheckTimer->setSingleShot(true);
            connect(m_upgradeCheckTimer, &QTimer::timeout, this, &DeviceIteminfo::onUpgradeCheckTimer);
        }
        if (Model_ServiceLocator::kv_nLoginType == 0) {
            if (wrap)
                wrap->postQueryMsgToDev(vendor, handle, kDeviceInfoMessage, text, this);
            const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().monotonicMs());
            if (!m_CurdateTime.isValid() || m_CurdateTime.msecsTo(now) >= kUpgradeCheckSpacingMs) {
                m_CurdateTime = now;
                onUpgradeCheckTimer();
            } else {
                m_CurdateTime = m_CurdateTime.addMSecs(kUpgradeCheckSpacingMs);
                m_upgradeCheckTimer->start(kv::scaledMs(int(now.msecsTo(m_CurdateTime))));
            }
        } else {
            m_upgradeCheckTimer->start(kv::scaledMs(kDevLoginUpgradeCheckMs));
        }
        const KvAppSettings *settings = Model_ServiceLocator::getSettings();
        if (settings && settings->gen_synchronize.value()) {
            queryChName(true);
        }
        m_queryAfterLogin = false;
    }
    bool faceOp = false;
    if (m_paramWrap
        && (m_paramWrap->isSupportFaceOperator() || m_paramWrap->isSupportPicPlayBack()
            || m_paramWrap->isSupportHumanVehicle())) {
        if (!m_faceParamHandle && m_conn && m_realProtocol == 2)
            m_faceParamHandle = m_conn->startHumanFaceParam(this, this);
        m_supportPicPlayBack = m_paramWrap->isSupportPicPlayBack();
        faceOp = m_paramWrap->isSupportFaceOperator();
    } else {
        m_supportPicPlayBack = false;
    }
    if (faceOp != m_supportFaceOp) {
        m_supportFaceOp = faceOp;
        changed = true;
    }
}

void DeviceIteminfo::onUpgradeCheckTimer()
{
    if (s_bLogoutAllDev)
        return;
    CheckFtpOrHttpUpgrade();
}
