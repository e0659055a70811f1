#include "DeviceIteminfo.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvReportSinks.h"
#include "batchUpgrade.h"
#include "kvUpgrade.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "kvWaitingDialog.h"
#include "kv_sdk_wrapper.h"

#include <QSettings>
#include <QDebug>
#include <QMetaType>
#include <QTimer>

QStringList DeviceIteminfo::s_devtype;
QStringList DeviceIteminfo::s_vendertype;
QString DeviceIteminfo::s_uuid;
bool &DeviceIteminfo::s_bLogoutAllDev = kvDevThread::s_bLogoutAllDev;
QDateTime DeviceIteminfo::m_CurdateTime;
bool DeviceIteminfo::b_supportFaceAlarm = false;

Q_DECLARE_METATYPE(QDevDataEvent *)

namespace {
KvDeviceHooks *g_hooks = nullptr;

constexpr int kFtpProgressMs = 1000;
constexpr int kUpgradeTimeoutMs = 360000;
constexpr int kUpgradeResultMs = 10000;
constexpr int kUpgradeTimeoutKind = 8;

// Columns of the device list that the device refreshes.
constexpr int kColDeviceType = 4;
constexpr int kColVersion = 6;
constexpr int kColUpgrade = 7;

// Alarm log sub-types of disk alarms by alarm type: camera SD card / recorder disk.
int diskAlarmLogCode(int type, bool ipc)
{
    switch (type) {
    case 2: return ipc ? 31 : 24;
    case 3: return ipc ? 32 : 25;
    case 4: return ipc ? 30 : 23;
    case 5: return ipc ? 34 : 27;
    case 7: return ipc ? 35 : 28;
    case 8: return ipc ? 36 : 29;
    default: return 23;
    }
}
} // namespace

void DeviceIteminfo::setHooks(KvDeviceHooks *hooks) { g_hooks = hooks; }
KvDeviceHooks *DeviceIteminfo::hooks() { return g_hooks; }

DeviceIteminfo::EditionRules &DeviceIteminfo::editionRules()
{
    static EditionRules rules;
    return rules;
}

void DeviceIteminfo::readEditionRules(const QSettings &settings)
{
    EditionRules &rules = editionRules();
    auto flag = [&settings](const char *key) { return settings.value(QLatin1String(key), false).toBool(); };
    auto text = [&settings](const char *key) { return settings.value(QLatin1String(key)).toString().trimmed(); };
    rules.autoPortAsHttp = flag("edition/autoPortAsHttp");
    rules.emptyPwdIsDefaultA = flag("edition/emptyPasswordIsDefaultA");
    rules.emptyPwdIsDefaultB = flag("edition/emptyPasswordIsDefaultB");
    rules.oem11A = flag("edition/oem11A");
    rules.oem11B = flag("edition/oem11B");
    rules.miradFactoryPwdCheck = flag("edition/miradFactoryPasswordCheck");
    rules.miradFactoryPwd = settings.value(QStringLiteral("edition/miradFactoryPassword")).toString();
    rules.ddnsServerHost = text("edition/ddnsServerHost");
    rules.quarnDdnsServerHost = text("edition/quarnDdnsServerHost");
    rules.miradRelayQuietModels = settings.value(QStringLiteral("edition/miradMainStreamModels")).toStringList();
}

DeviceIteminfo::DeviceIteminfo(QObject *parent) : QObject(parent) { init(); }

DeviceIteminfo::DeviceIteminfo(bool createConnection, QObject *parent) : QObject(parent)
{
    init();
    if (createConnection)
        CreateConnection();
}

void DeviceIteminfo::init()
{
    // Defaults of a new device where they differ from the bare table row.
    m_encode = true;
    m_webPort = 0;
    m_mediaPort = 0;
    m_devType = 10;
    m_loginPortType = 3;
    m_ddnsServerAddr = editionRules().ddnsServerHost;

    qRegisterMetaType<QJsonObject>("QJsonObject");
    qRegisterMetaType<QDevDataEvent *>("QDevDataEvent*");
    if (s_devtype.isEmpty()) {
        s_devtype << QStringLiteral("ip") << QStringLiteral("id") << QStringLiteral("tutk")
                  << QStringLiteral("mirad") << QStringLiteral("vv") << QStringLiteral("kvvv")
                  << QStringLiteral("velmor") << QStringLiteral("quarn qn") << QStringLiteral("pindrel")
                  << QStringLiteral("shangyun v2") << QStringLiteral("ombry") << QStringLiteral("kv")
                  << QStringLiteral("ddns");
    }
    if (s_vendertype.isEmpty()) {
        s_vendertype << QStringLiteral("default") << QStringLiteral("jor") << QStringLiteral("qiv")
                     << QStringLiteral("plumvane") << QStringLiteral("welgar") << QStringLiteral("pembrix")
                     << QStringLiteral("sorbell") << QStringLiteral("nuvix") << QStringLiteral("qel")
                     << QStringLiteral("E73") << QStringLiteral("E41-6") << QStringLiteral("E29");
    }
    if (const KvAppSettings *settings = Model_ServiceLocator::getSettings()) {
        if (settings->isSorbell)
            m_oemType = 6;
        else if (settings->isNuvix)
            m_oemType = 7;
        else if (settings->isQEL)
            m_oemType = 8;
        else if (settings->isQIV)
            m_oemType = 2;
        else if (editionRules().oem11A && editionRules().oem11B)
            m_oemType = 11;
    }
}

DeviceIteminfo::~DeviceIteminfo()
{
    stopDevLockTimedown();
    // A session still open (a delayed login may start one after the last
    // logout) ends here: its reports name this object as their receiver.
    closeSubSessions();
    devBase::destroyDev(&m_conn);
    // The wrapper must not call back into a device that is gone.
    if (m_onvifHttpClient)
        kv_stop_http_client(m_onvifHttpClient);
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
}

void DeviceIteminfo::CreateConnection()
{
    if (m_connectionsMade)
        return;
    m_connectionsMade = true;

    m_ftpProgressTimer = new QTimer(this);
    m_ftpProgressTimer->setInterval(kv::scaledMs(kFtpProgressMs));
    connect(m_ftpProgressTimer, &QTimer::timeout, this, &DeviceIteminfo::getftpUpgradeProgress);

    m_paramWrap = new KvDevParamWrap(this);
    connect(m_paramWrap, &KvDevParamWrap::updateChState, this, &DeviceIteminfo::onChannelState);
    connect(m_paramWrap, &KvDevParamWrap::updateHddStatus, this, &DeviceIteminfo::addHddAlarm);
    connect(m_paramWrap, &KvDevParamWrap::hddAlaramSig, this, &DeviceIteminfo::onDiskAlarm);
    connect(
        m_paramWrap, &KvDevParamWrap::updateHddAlarm, this,
        [this](int type, int state, QDateTime time) {
            if (s_bLogoutAllDev || Model_ServiceLocator::kv_nLoginType == 0)
                return;
            if (KvAlarmDistributor *distributor = Model_ServiceLocator::getMsgDistributor())
                distributor->distributeAlarm(this, type, 0, state, time);
        },
        Qt::DirectConnection);
    connect(
        m_paramWrap, &KvDevParamWrap::updateJsonAlarmData, this,
        [this](QJsonObject json) {
            if (!s_bLogoutAllDev && g_hooks)
                g_hooks->insertJsonAlarmData(this, json);
        },
        Qt::DirectConnection);
    connect(m_paramWrap, &KvDevParamWrap::videoLossReq, this, [this](bool lost, int chNo) {
        if (!s_bLogoutAllDev && g_hooks)
            g_hooks->videoLossRsp(this, chNo, lost);
    });
    connect(
        m_paramWrap, &KvDevParamWrap::httpUgradeInfo, this,
        [this](QJsonObject &val, bool bpop) {
            if (!s_bLogoutAllDev)
                recvUpgradeInfo(val, bpop, 171, false);
        },
        Qt::DirectConnection);
    connect(m_paramWrap, &KvDevParamWrap::updateUpgradeStatus, this, &DeviceIteminfo::updateProcessBar);
    connect(m_paramWrap, &KvDevParamWrap::queryDevStatus, this, &DeviceIteminfo::queryDevStatusReq);
    connect(m_paramWrap, &KvDevParamWrap::updateFloodLight, this, &DeviceIteminfo::updateFloodLightBtnStatus);
    connect(m_paramWrap, &KvDevParamWrap::updateLoginForbidIP, this, &DeviceIteminfo::updateDevLoginStatus);
    connect(m_paramWrap, &KvDevParamWrap::GroupParamChanged, this, &DeviceIteminfo::updateGroupParamReq);

    if (Model_ServiceLocator::kv_nLoginType == 0)
        connect(this, SIGNAL(FtpUpgradeData(QJsonObject)), this, SLOT(recvFtpUpgradeInfo(QJsonObject)));
    if (Model_MsgHelper *helper = Model_MsgHelper::instance())
        connect(this, &DeviceIteminfo::supportFaceAlarm, helper, &Model_MsgHelper::supportFaceAlarmResp);
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        connect(this, &DeviceIteminfo::updateChannelNumAndDevType, model, &KvEquipmentModel::UpdateNumAndDevTypeRes);
    else
        qDebug() << "CreateConnection" << "pdevModel";
    connect(this, &DeviceIteminfo::stopHttpClientOnvifParam, this, &DeviceIteminfo::recvStopHttpClientOnvifParam,
            Qt::QueuedConnection);
    connect(this, &DeviceIteminfo::AlarmConfigRefresh, this, [this](QJsonObject obj) {
        if (!s_bLogoutAllDev)
            m_alarmSubscribe = obj;
    });

    m_upgradeTimeoutTimer = new QTimer(this);
    m_upgradeTimeoutTimer->setInterval(kv::scaledMs(kUpgradeTimeoutMs));
    m_upgradeTimeoutTimer->setSingleShot(true);
    m_upgradeResultTimer = new QTimer(this);
    m_upgradeResultTimer->setInterval(kv::scaledMs(kUpgradeResultMs));
    m_upgradeResultTimer->setSingleShot(true);
    connect(m_upgradeTimeoutTimer, &QTimer::timeout, this, &DeviceIteminfo::onUpgradeTimeout);
    connect(m_upgradeResultTimer, &QTimer::timeout, this, &DeviceIteminfo::onUpgradeResultShown);
    auto *batch = new batchUpgrade(this);
    m_batchUpgrade = batch;
    connect(batch, &batchUpgrade::upgradeStatus, this, &DeviceIteminfo::upgradeStatusRsp);
    connect(batch, &batchUpgrade::currentProgress, this, &DeviceIteminfo::upgradeProgress);
}

// ---- handlers of the ability object --------------------------------------

void DeviceIteminfo::onChannelState(int chNo, int type)
{
    if (s_bLogoutAllDev)
        return;
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        updateChannelsStates(chNo, type, true);
        return;
    }
    if (!g_hooks)
        return;
    g_hooks->updateChStates(this, chNo, true, type);
    if (type == 1)
        g_hooks->updateChStatesForRealDev(this, chNo, true);
    g_hooks->refreshTreemodel();
}

void DeviceIteminfo::onDiskAlarm(int type, bool initGroups)
{
    if (s_bLogoutAllDev)
        return;
    if (initGroups && g_hooks) {
        if (m_faceGroups.isEmpty() && m_supportFaceOp)
            g_hooks->getGroupInfo(this, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
        if (m_plateGroups.isEmpty() && m_supportPlate)
            g_hooks->getLicensePlateGroup(this, QStringLiteral("PlateGroup_getInitGroupConfig_VMS"), 223);
    }
    if (type <= 1)
        return;
    const QString alarmText = getHddAlarmStr(type);
    const QString text = LoadStringFromID(3125) + m_name + QLatin1Char(' ') + alarmText;
    // SD-card alarms are held back and merged; the cache says whether to log this one.
    const QString sdCardText = LoadStringFromID(3118);
    const bool toLog = !sdCardText.isEmpty() && alarmText == sdCardText ? sdCardAlarmCache(text) : true;
    if (!g_hooks || !g_hooks->hasAlarmDialog())
        return;
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool muted = (settings && settings->gen_IgnoreAllHddAlarm.value()) || m_alarmPopupOff != 0;
    const QDateTime now = QDateTime::currentDateTime();
    if (!muted)
        g_hooks->addUrgentAlarm(KvDateTime::toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")), m_name, LoadStringFromID(71),
                                text, this);
    if (toLog)
        g_hooks->addAlarmLog(this, diskAlarmLogCode(type, isIPCDevice()), now, text);
}

void DeviceIteminfo::onUpgradeTimeout()
{
    qDebug() << "upgrade timed out, version" << m_version << "was" << m_oldVersion;
    m_upgradeState = 2;
    m_upgradeResultTimer->start();
    m_upgradeNewer = false;
    m_upgradeKind = kUpgradeTimeoutKind;
    m_upgradeTimeoutTimer->stop();
    m_upgradeProgress = 0;
    emit upgradeOver(deviceId());
    RefreshTableColumn(kColVersion);
    RefreshTableColumn(kColUpgrade);
    RefreshTableColumn(kColDeviceType);
}

void DeviceIteminfo::onUpgradeResultShown()
{
    m_upgradeState = 0;
    RefreshTableColumn(kColUpgrade);
}

// ---- mapping and small tests ----------------------------------------------

QString DeviceIteminfo::getDeviceType() const
{
    switch (m_devType) {
    case 0:
    case 1:
    case 2:
    case 6: return QStringLiteral("DVR");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 7: return QStringLiteral("SWITCH");
    default: return LoadStringFromID(648);
    }
}

bool DeviceIteminfo::isOnlineDev() const
{
    return m_connectStatus == 1 || m_connectStatus == 13 || m_connectStatus == 14 || m_connectStatus == 18;
}

bool DeviceIteminfo::isNeedCloseAutoLogin() const
{
    switch (m_connectStatus) {
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 16:
    case 19: return true;
    default: return false;
    }
}

bool DeviceIteminfo::IsDefaultPwd() const
{
    const EditionRules &rules = editionRules();
    if (rules.miradFactoryPwdCheck && !rules.miradFactoryPwd.isEmpty() && m_password == rules.miradFactoryPwd)
        return true;
    return m_password.isEmpty() && (rules.emptyPwdIsDefaultA || rules.emptyPwdIsDefaultB);
}

bool DeviceIteminfo::isKvVTutkP2P() const
{
    static const char *const modules[] = {"aa46_3333_3333", "aa46_4444_4444", "AA46_A118_A118", "AA46_A119_A119",
                                          "AA46_A120_A120"};
    for (const char *module : modules) {
        if (m_vpg.compare(QLatin1String(module), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void DeviceIteminfo::resetP2PNet()
{
    if (m_conn)
        m_conn->resetConnect();
}

void DeviceIteminfo::setConnectStatus(int status)
{
    if (status == m_connectStatus)
        return;
    m_connectStatus = status;
    RefreshTableColumn(-1);
}

void DeviceIteminfo::RefreshTableColumn(int column)
{
    if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
        model->dataDevinfoChange(this, column);
}

void DeviceIteminfo::ClearGetDevInfo()
{
    m_qrCode.clear();
    m_version.clear();
    m_armState = -1;
}

void DeviceIteminfo::stopDelayTimedown()
{
    if (m_upgradeCheckTimer && m_upgradeCheckTimer->isActive())
        m_upgradeCheckTimer->stop();
    if (upgradeHelper().m_checkStatus == kvUpgrade::kCheckManual) {
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->stopWaitForDialg();
    }
}

void DeviceIteminfo::isConflict(const QString &p2pId, bool &ok)
{
    KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo *other = nullptr;
    if (model) {
        for (DeviceIteminfo *device : model->devices()) {
            // A device never conflicts with itself.
            if (device && device != this && device->m_p2pId == p2pId) {
                other = device;
                break;
            }
        }
    }
    if (!other) {
        m_p2pId = p2pId;
        m_p2pIdChecked = true;
        ok = true;
        return;
    }
    logout(false, false, true, true);
    if (!g_hooks || !g_hooks->hasAlarmDialog())
        return;
    const KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if ((settings && settings->gen_IgnoreAllHddAlarm.value()) || m_alarmPopupOff != 0)
        return;
    g_hooks->addUrgentAlarm(KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss")), m_name,
                            LoadStringFromID(551), LoadStringFromID(173).arg(other->m_name), this);
}
