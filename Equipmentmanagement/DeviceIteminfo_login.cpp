// Login and logout of a device, the connection facts of its session, the
// first login, the lock-out count-down and the type and clock of a PoE switch.
#include "DeviceIteminfo.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvNetworkSerial.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevThread.h"
#include "kvUpgrade.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

namespace {
constexpr int kLockTickMs = 1000;
constexpr int kDelayLoginMs = 3000;
constexpr int kLogoutCommand = 227;
constexpr int kLogoutTimeoutSec = 5;
constexpr int kSwitchTypeCommand = 240;
constexpr int kSwitchTimeGetCommand = 164;
constexpr int kSwitchTimeSetCommand = 165;
constexpr int kSwitchTimeoutSec = 20;
constexpr qint64 kSwitchClockToleranceSec = 60;
constexpr int kColRecoverPwd = 12;

bool isOwnBackEnd(int factoryType) { return factoryType == 0 || factoryType == 6 || factoryType == 7; }

const char *const kEventCheckExtData =
    "{\"ext_data\":{\"subscribe_type\":[{\"event\":[\"all\"]},{\"aipushpic\":[\"all\"]}]}}";
} // namespace

QString DeviceIteminfo::normalisedIpv4(const QString &text)
{
    static const QRegularExpression ipv4(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b")));
    if (!ipv4.match(text).hasMatch())
        return QString();
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char('.')))
        parts << QString::number(part.toInt());
    return parts.join(QLatin1Char('.'));
}

QString DeviceIteminfo::getRealIpOrID(const QString &text) const
{
    const QString candidate = text.isEmpty() ? m_address : text;
    const QString rebuilt = normalisedIpv4(candidate);
    return rebuilt.isEmpty() ? candidate : rebuilt;
}

void DeviceIteminfo::login(bool, bool queryAfterLogin, const QString &ipOrId)
{
    if (!m_httpObj) {
        m_httpObj = new httpObj(this, this);
        m_networkSerial = new KvNetworkSerial(this);
        connect(m_httpObj, &httpObj::HttpResp, this, &DeviceIteminfo::recHttpResp);
        connect(m_httpObj, &httpObj::httpRespWithParam, this, &DeviceIteminfo::recHttpRespWithParam);
        connect(m_httpObj, &httpObj::SendLoginOutSig, this, &DeviceIteminfo::reloginAfterRefusedCredentials);
        connect(m_httpObj, &httpObj::credentialsRefused, this, &DeviceIteminfo::showRefusedCredentials);
        connect(m_httpObj, &httpObj::certificateRefused, this, &DeviceIteminfo::refuseChangedCertificate);
        // A request of the current session refused: the same quiet login as
        // after a refused heartbeat; a login already under way decides alone.
        connect(m_httpObj, &httpObj::sessionEnded, this, [this] {
            if (m_logined)
                reloginAfterEndedSession();
        });
    }
    if (m_conn) {
        qDebug() << "device already logged in:" << m_address;
        return;
    }
    if (s_bLogoutAllDev)
        return;
    ClearGetDevInfo();
    m_queryAfterLogin = queryAfterLogin;

    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const EditionRules &rules = editionRules();
    QJsonObject request;
    if (settings && settings->isWelgar)
        m_oemType = m_factoryType == 7 ? 10 : (m_factoryType == 6 ? 4 : 0);
    request.insert(QStringLiteral("oem type"), m_oemType >= 0 && m_oemType < s_vendertype.size()
                                                   ? s_vendertype.at(m_oemType)
                                                   : QStringLiteral("default"));
    request.insert(QStringLiteral("remote_terminal_info"), QStringLiteral("VMS"));
    request.insert(QStringLiteral("user"), m_user);
    request.insert(QStringLiteral("password"), m_password);
    if (settings && settings->isQuarn)
        m_ddnsServerAddr = rules.quarnDdnsServerHost;

    QString target;
    if (m_loginType == 0) {
        const QString rebuilt = normalisedIpv4(m_address);
        target = rebuilt.isEmpty() ? m_address : rebuilt;
    } else {
        target = ipOrId.isEmpty() ? m_p2pId : ipOrId;
    }
    request.insert(QStringLiteral("ip or id"), getLimitID(target));
    request.insert(QStringLiteral("p2p type"), m_loginType >= 0 && m_loginType < s_devtype.size()
                                                   ? s_devtype.at(m_loginType)
                                                   : QStringLiteral("ip"));
    request.insert(QStringLiteral("ddns id server addr"), m_ddnsServerAddr);

    int port = m_port;
    if (isOwnBackEnd(m_factoryType)) {
        QString protocol;
        switch (m_loginPortType) {
        case 2:
            protocol = QStringLiteral("media");
            port = m_mediaPort != 0 ? m_mediaPort : m_port;
            break;
        case 1:
            protocol = QStringLiteral("https");
            port = m_webPort != 0 ? m_webPort : m_port;
            break;
        case 0:
            protocol = QStringLiteral("http");
            port = m_webPort != 0 ? m_webPort : m_port;
            break;
        default:
            if (rules.autoPortAsHttp)
                protocol = m_webPort == 443 ? QStringLiteral("https") : QStringLiteral("http");
            else
                protocol = QStringLiteral("auto");
            if (m_webPort != 0)
                m_port = m_webPort;
            port = m_port;
            request.insert(QStringLiteral("disable_media_in_auto_mode"), 0);
            request.insert(QStringLiteral("enable_new_cgi_check"), 1);
            break;
        }
        request.insert(QStringLiteral("real_protocol"), protocol);
        qDebug() << "login protocol:" << protocol << "port:" << port << "target:" << target;
    }
    request.insert(QStringLiteral("media port"), port);
    if (s_uuid.isEmpty())
        s_uuid = QUuid::createUuid().toString();
    request.insert(QStringLiteral("register_uid"), s_uuid);
    request.insert(QStringLiteral("event_check_ext_data"), QString::fromLatin1(kEventCheckExtData));
    // Holds the password: handed to the session only, never logged.
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);

    m_conn = devBase::createDev(unsigned(getVendor(m_factoryType)));
    if (hooks())
        hooks()->initAlarmHandling();
    qDebug() << "ddns id server addr:" << m_ddnsServerAddr
             << "p2p type:" << request.value(QStringLiteral("p2p type")).toString()
             << "id:" << getLimitID(target);
    _Connect_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.devId = deviceId();
    m_conn->startConnect(params);
    if (Model_ServiceLocator::kv_nLoginType == 0 && hooks())
        hooks()->updateGrpIconStatusForDev(this);
}

void DeviceIteminfo::updateLoginInfo(const QJsonObject &report)
{
    const QJsonValue vid = report.value(QStringLiteral("vid"));
    const QJsonValue pid = report.value(QStringLiteral("pid"));
    const QJsonValue gid = report.value(QStringLiteral("gid"));
    auto present = [](const QJsonValue &v) { return !v.isUndefined() && !v.isNull(); };
    if (present(vid) && present(pid) && present(gid)) {
        m_vpg = QStringLiteral("%1_%2_%3")
                    .arg(QString::number(vid.toVariant().toLongLong(), 16), QString::number(pid.toVariant().toLongLong(), 16),
                         QString::number(gid.toVariant().toLongLong(), 16))
                    .toLower();
        qDebug() << "m_vpg:" << m_vpg;
    }
    const QJsonObject info = report.value(QStringLiteral("info")).toObject();
    if (info.isEmpty())
        return;
    const QString protocol = info.value(QStringLiteral("protocol")).toString();
    const int realPort = info.value(QStringLiteral("real_port")).toInt();
    if (realPort > 0)
        m_port = quint16(realPort);
    if (protocol == QLatin1String("http")) {
        m_loginPortType = 0;
        m_webPort = quint16(realPort);
        m_realProtocol = 0;
    } else if (protocol == QLatin1String("https")) {
        m_loginPortType = 1;
        m_webPort = quint16(realPort);
        m_realProtocol = 1;
    } else if (protocol == QLatin1String("media")) {
        m_loginPortType = 2;
        m_mediaPort = quint16(realPort);
        m_realProtocol = 2;
    } else {
        m_realProtocol = m_loginPortType == 3 ? 2 : m_loginPortType;
    }
    m_realIpOrId = info.value(QStringLiteral("real_ip_or_id")).toString();
    m_realIp = info.value(QStringLiteral("ip")).toString();
    if (m_loginType == 0 && m_realIpOrId.contains(m_realIp))
        m_realIp = m_realIpOrId;
    m_realPort = info.value(QStringLiteral("port")).toInt();
    const bool apiDev = info.value(QStringLiteral("isApiDev")).toBool();
    if (apiDev) {
        m_token = info.value(QStringLiteral("token")).toString();
        m_cookie = info.value(QStringLiteral("cookie")).toString();
        m_passwordEnc = info.value(QStringLiteral("password_enc")).toVariant().toInt();
        m_supportRecoverPwd = info.value(QStringLiteral("support_recover_password")).toVariant().toInt();
        m_useRecoverPwd = info.value(QStringLiteral("use_recover_password")).toVariant().toInt();
        if (info.contains(QStringLiteral("device_type"))
            && info.value(QStringLiteral("device_type")).toString() == QLatin1String("IPC"))
            m_apiDevIsIpc = 1;
        const QString user = info.value(QStringLiteral("username")).toString();
        if (!user.isEmpty())
            m_user = user;
        m_recoverPwdNeedAuth = info.value(QStringLiteral("recover_password_need_authentication")).toBool();
        m_setRecoverPwdFlag = info.value(QStringLiteral("set_recover_password_flag")).toBool();
        m_setRecoverPwdEnable = info.value(QStringLiteral("set_recover_password_enable")).toBool();
        if (hooks())
            hooks()->setGroupHttpApiMark(m_groupId, true);
    }
    qDebug() << "isAPIDev:" << apiDev << "Address:" << m_address;
}

void DeviceIteminfo::updateInfoByFirstLogin(const QJsonObject &info)
{
    m_activationPwd = info.value(QStringLiteral("activation_pwd")).toBool();
    m_synActivationPwdEnable = info.value(QStringLiteral("syn_activation_pwd_enable")).toBool();
    m_hasDefaultConnectPwd = info.value(QStringLiteral("bHas_default_connect_pwd")).toBool();
    m_hasSystemDefaultPwd = info.value(QStringLiteral("bHas_system_default_pwd")).toBool();
    if (Model_ServiceLocator::kv_nLoginType == 1)
        emit encInitPasswordApi(m_passwordEnc);
    m_firstLoginPending = true;
    setConnectStatus(15);
    m_logined = false;
    emit sendConnectStatus(15, false, m_loginType);
}

void DeviceIteminfo::updateDevLoginStatus(QJsonObject obj)
{
    if (s_bLogoutAllDev)
        return;
    const int count = obj.value(QStringLiteral("loginlimitcount")).toVariant().toInt();
    const int times = obj.value(QStringLiteral("times")).toVariant().toInt();
    if (times < 1)
        return;
    m_loginLimitCount = QString::number(count);
    m_lockSeconds = QString::number(times);
    startDevLockTimedown();
    QCoreApplication::postEvent(this, new QDevDataEvent(kvevent::ConnectStatus, "{\"status\" : \"forbidden ip\"}", this));
}

void DeviceIteminfo::startDevLockTimedown()
{
    if (!m_lockTimer) {
        m_lockTimer = new QTimer(this);
        connect(m_lockTimer, &QTimer::timeout, this, &DeviceIteminfo::onLockTick, Qt::UniqueConnection);
    }
    m_lockTimer->start(kv::scaledMs(kLockTickMs));
}

void DeviceIteminfo::onLockTick()
{
    const int seconds = m_lockSeconds.toInt();
    if (seconds <= 0) {
        m_lockTimer->stop();
        return;
    }
    m_lockSeconds = QString::number(seconds - 1);
}

void DeviceIteminfo::stopDevLockTimedown()
{
    if (m_lockTimer && m_lockTimer->isActive()) {
        qDebug() << "stopDevLockTimedown" << "----:" << "stop";
        m_lockTimer->stop();
    }
}

// ---- logging in again -------------------------------------------------------

void DeviceIteminfo::replaceSession(bool bDelayLogin, bool resetRecoverPwd, bool bNeedChange, bool bResetStatus,
                                    const QString &ipOrId)
{
    if (s_bLogoutAllDev)
        return;
    m_replacingSession = true;
    logout(bDelayLogin, resetRecoverPwd, bNeedChange, bResetStatus);
    m_replacingSession = false;
    login(false, true, ipOrId);
    // No new session after all: what kept the channels for one lets them go.
    if (!m_conn)
        emit DevLogout(deviceId(), -1);
}

void DeviceIteminfo::ResetLoginCurDev(bool bDelayLogin, bool resetRecoverPwd, bool bNeedChange)
{
    replaceSession(bDelayLogin, resetRecoverPwd, bNeedChange, true);
}

void DeviceIteminfo::ResetDelayLogin()
{
    if (!m_delayLoginTimer) {
        m_delayLoginTimer = new QTimer(this);
        m_delayLoginTimer->setSingleShot(true);
        m_delayLoginTimer->setInterval(kv::scaledMs(kDelayLoginMs));
        connect(m_delayLoginTimer, &QTimer::timeout, this, [this] { ResetLoginCurDev(false, false, true); });
    }
    if (!m_delayLoginTimer->isActive())
        m_delayLoginTimer->start();
}

void DeviceIteminfo::ResetLoginDev()
{
    if (!isP2pLogin() || s_bLogoutAllDev)
        return;
    qDebug() << "re-register P2P dev";
    replaceSession(false, false, true, true, m_realIpOrId);
}

// ---- logout -----------------------------------------------------------------

void DeviceIteminfo::closeSubSessions()
{
    if (!m_conn)
        return;
    if (m_upgradeSession)
        kvUpgrade::closeSession(m_conn, m_upgradeSession);
    if (m_faceAlarmHandle) {
        m_conn->stopHumanFaceAlarmReport(m_faceAlarmHandle);
        m_faceAlarmHandle = nullptr;
    }
    if (m_faceParamHandle) {
        m_conn->stopHumanFaceParam(m_faceParamHandle);
        m_faceParamHandle = nullptr;
    }
}

void DeviceIteminfo::logout(bool bDelayLogin, bool resetRecoverPwd, bool bNeedChange, bool bResetStatus)
{
    // A logout for good (the operator's, the device's removal) ends a login
    // still waiting for its delay: the device stays logged out. A session
    // replaced, or a login refused (its state stays shown), keeps it: that
    // login is the one that brings the device's new password.
    if (m_delayLoginTimer && bResetStatus && !m_replacingSession)
        m_delayLoginTimer->stop();
    KvDeviceHooks *services = hooks();
    if (services)
        services->setGroupHttpApiMark(m_groupId, false);
    m_logined = false;
    m_relayMode = false;
    // The next login looks the name up again.
    m_nameLookup = NameLookup::Held;
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if (settings && settings->isMirad && m_paramWrap
        && !editionRules().miradRelayQuietModels.contains(m_paramWrap->m_DeviceNameType)) {
        emit setRelayModeStream(false);
        qDebug() << "VMS out forwarding mode";
    }
    m_upgradeInfoState = 0;
    RefreshTableColumn(kColRecoverPwd);
    upgradeHelper().m_checkStatus = kvUpgrade::kCheckNone;
    upgradeHelper().setLastData(QJsonObject(), false);
    closeSubSessions();
    m_loginResult = 1;
    emit sendSwitchStatus(2);
    emit DevLogout(deviceId(), -1);
    if (services) {
        if (Model_ServiceLocator::kv_nLoginType == 0)
            services->refreshRemotePlaybackMonth(this);
        services->processDelRealDev(this, resetRecoverPwd);
    }
    if (m_conn) {
        devBase *session = m_conn;
        m_conn = nullptr;
        kvDevThread *thread = Model_ServiceLocator::GetDevThread();
        // While the client closes the worker takes no new job (postWork drops
        // it): a session handed over then would never be destroyed, and its
        // connection timer would go on reporting to a device already gone (a
        // crash at exit). Then, and once the worker has stopped, it goes here.
        if (thread && thread->isDevThreadRun() && !s_bLogoutAllDev) {
            thread->postWork(
                [session]() mutable {
                    devBase::destroyDev(&session);
                    return true;
                },
                QSharedPointer<kvconRef>());
        } else {
            devBase::destroyDev(&session);
        }
        qDebug() << "logout dev:" << m_name << m_id << m_address;
    }
    if (bResetStatus && m_connectStatus != -1)
        setConnectStatus(-1);
    if (m_paramWrap)
        m_paramWrap->SetChStatusByDevice(IPCHN_OFFLINE);
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        updateChannelsStates(-1, 0, false);
    } else {
        if (services) {
            services->updateChStates(this, -1, 0, 0);
            services->updateChStatesForRealDev(this, -1, 0);
            services->updateGrpIconStatusForDev(this);
        }
        if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
            model->sendDevConnectStatus(deviceId());
    }
    // The channels are shown off line now: the first reports of a next
    // session ("connecting", "connect fail") leave them as the logout put
    // them, where they would read a channel a window still holds for that
    // session (3) as lost with no window (0), which the page would start
    // on its return before the session is logged in.
    m_chStatesCleared = true;
    if (bNeedChange)
        m_delayLogin = bDelayLogin;
    LogoutRemoteDev();
    if (resetRecoverPwd) {
        m_supportRecoverPwd = 0;
        m_useRecoverPwd = 0;
        m_recover_password_show = false;
        if (!m_checkSelPortType) {
            m_realProtocol = 2;
            m_loginPortType = 3;
            m_webPort = 0;
            m_mediaPort = 0;
        }
        RefreshTableColumn(-1);
    }
    // The queue goes with the session. The logout of a new login answers the
    // requests not yet sent as refused (their pages would otherwise wait for
    // replies that never come); any other logout drops them.
    if (m_networkSerial) {
        if (m_quietRelogin)
            m_networkSerial->failQueued(kvhttp::kErrSessionEnded);
        else
            m_networkSerial->clearAllReq();
    }
}

void DeviceIteminfo::LogoutRemoteDev()
{
    if (!m_httpObj)
        return;
    QJsonObject body;
    body.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    body.insert(QStringLiteral("data"), QJsonObject());
    m_httpObj->postAPI(QString::fromLatin1(kvhttp::kLogoutPath), body, kLogoutCommand, kLogoutTimeoutSec, -1);
}

// ---- state texts --------------------------------------------------------------

namespace {
// UI text ids of the login states (-1..21) for the tree and for the add dialogs.
constexpr int kTextHostNotKnown = 4745;
constexpr int kTextNameServerSilent = 4746;

struct StateText {
    int state;
    int treeText;
    bool isError;
};
constexpr StateText kStateTexts[] = {
    {-1, 1006, false}, {0, 66, false},   {1, 68, false},    {2, 67, false},    {3, 63, false},
    {4, 298, false},   {5, 302, true},   {6, 313, true},    {7, 64, true},     {8, 287, true},
    {9, 301, true},    {10, 95, true},   {11, 125, true},   {12, 1192, true},  {13, 169, false},
    {14, 171, false},  {15, 1693, true}, {16, 1745, true},  {17, 1749, true},  {18, 1750, false},
    {19, 2031, true},  {20, 3270, true},  {21, 3298, true},
};
} // namespace

QString DeviceIteminfo::getDevLoginStatus() const
{
    // Not reached because its host name did not resolve: said so, with the name.
    if (hostNameUnresolved())
        return LoadStringFromID(m_nameLookup == NameLookup::NotKnown ? kTextHostNotKnown : kTextNameServerSilent)
            .arg(m_address);
    for (const StateText &entry : kStateTexts) {
        if (entry.state != m_connectStatus)
            continue;
        if (entry.state == 12)
            return LoadStringFromID(1192).arg(m_loginLimitCount, m_lockSeconds);
        return LoadStringFromID(entry.treeText);
    }
    return LoadStringFromID(1006);
}

QString DeviceIteminfo::getErrorStatus() const
{
    for (const StateText &entry : kStateTexts) {
        if (entry.state == m_connectStatus)
            return entry.isError ? getDevLoginStatus() : QString();
    }
    return QString();
}

// ---- PoE switch type and clock ---------------------------------------------------

void DeviceIteminfo::getSwitchDevType()
{
    if (s_bLogoutAllDev || m_realProtocol == 2)
        return;
    postAPI(QStringLiteral("/API/switch/SystemConfig/General/Get"), QJsonObject(), kSwitchTypeCommand,
            kSwitchTimeoutSec);
}

void DeviceIteminfo::analysisSwitchType(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_equipmentType = data.value(QStringLiteral("device_type")).toString();
    m_version = data.value(QStringLiteral("firmware_version")).toString();
    compareVersion();
}

void DeviceIteminfo::getSwitchDevTime()
{
    if (s_bLogoutAllDev || !m_httpObj)
        return;
    postAPI(QStringLiteral("/API/switch/SystemConfig/DateTime/Get"), QJsonObject(), kSwitchTimeGetCommand,
            kSwitchTimeoutSec);
}

void DeviceIteminfo::analyzeSwitchDevTime(const QJsonObject &reply, int res)
{
    if (res != 0 || reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return;
    qDebug() << "GetDateTime:" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString format = data.value(QStringLiteral("date_format")).toString();
    QString pattern = QStringLiteral("MM/dd/yyyy");
    if (format == QLatin1String("YYYY-MM-DD"))
        pattern = QStringLiteral("yyyy-MM-dd");
    else if (format == QLatin1String("DD/MM/YYYY"))
        pattern = QStringLiteral("dd/MM/yyyy");
    const QDate date = QDate::fromString(data.value(QStringLiteral("date")).toString(), pattern);
    const QTime time = QTime::fromString(data.value(QStringLiteral("time")).toString(), QStringLiteral("hh:mm:ss"));
    const QDateTime switchClock(date, time, Qt::LocalTime);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs());
    const qint64 diff = switchClock.isValid() ? switchClock.secsTo(now) : 0;
    if (qAbs(diff) <= kSwitchClockToleranceSec)
        return;
    QJsonObject setting;
    setting.insert(QStringLiteral("date"), KvDate::toString(now.date(), pattern));
    setting.insert(QStringLiteral("time"), KvTime::toString(now.time(), QStringLiteral("hh:mm:ss")));
    setting.insert(QStringLiteral("time_zone"), getTimezoneDiff(now));
    QJsonObject body;
    body.insert(QStringLiteral("data"), setting);
    setSwitchDevTime(body);
}

void DeviceIteminfo::setSwitchDevTime(const QJsonObject &body)
{
    if (!m_httpObj)
        return;
    postAPI(QStringLiteral("/API/switch/SystemConfig/DateTime/Set"), body, kSwitchTimeSetCommand, kSwitchTimeoutSec);
}

QString DeviceIteminfo::getTimezoneDiff(const QDateTime &time)
{
    QString name = time.timeZone().displayName(QTimeZone::StandardTime, QTimeZone::OffsetName);
    name.replace(QLatin1String("UTC"), QLatin1String("GMT"));
    name.replace(QLatin1String("+0"), QLatin1String("+"));
    name.replace(QLatin1String("-0"), QLatin1String("-"));
    return name;
}
