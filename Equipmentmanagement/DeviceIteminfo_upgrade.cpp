// Firmware upgrade of the device: the checks for newer firmware (HTTP API or
// SDK), the upgrade offer, the online upgrade with its progress poll and the
// file upgrade through the device's batch upgrader.
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvDeviceOpsServices.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "batchUpgrade.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvUpgrade.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QPasswordDigestor>
#include <QTimer>

using namespace kvdeviceitem;

namespace {
constexpr int kCheckTimeoutSec = 60;
constexpr int kWaitingSeconds = 35;
constexpr int kHttpOk = 200;
// Message types of the HTTP route.
constexpr int kTypeManualCheck = 171;
constexpr int kTypeUpgrade = 172;
constexpr int kTypeProgress = 234;
constexpr int kTypeAutoCheck = 235;
constexpr int kTypeTransKey = 236;
constexpr int kTypeAutoUpgradeSet = 243;
// SDK simple commands of the online upgrade.
constexpr int kCmdFtpUpgrade = 320;
constexpr int kCmdHttpUpgrade = 361;
// Upgrade status codes.
constexpr int kCodeStopped = 0;
constexpr int kCodeNewVersion = 1;
constexpr int kCodeFileError = 2;
constexpr int kCodeStarted = 4;
constexpr int kCodeSameVersion = 5;
constexpr int kCodeUpgraderGoingOn = 12;
constexpr int kCodeFullyTransferred = 19;
// Upgrade states and availability.
constexpr int kStateIdle = 0;
constexpr int kStateRunning = 1;
constexpr int kStateFinished = 2;
constexpr int kAvailNewer = 1;
constexpr int kAvailChecked = 2;
// Device list columns.
constexpr int kColDevType = 4;
constexpr int kColVersion = 6;
constexpr int kColUpgrade = 7;
constexpr int kColUpgradeInfo = 12;
constexpr int kDevTypeIpc = 4;
constexpr int kDevTypeSwitch = 7;
constexpr int kPbkdf2KeyBytes = 32;
// Texts.
constexpr int kTextNoNewer = 553;
constexpr int kTextNoNewerTolva = 2681;
constexpr int kTextModel = 554;
constexpr int kTextCurrent = 555;
constexpr int kTextNew = 556;
constexpr int kTextNewUnknown = 2470;
constexpr int kTextFtpFileFound = 557;
constexpr int kTextNoFtpFile = 533;
constexpr int kTextPackDownloadFailed = 2757;

bool tolva() { return settings() && settings()->isTolva; }

QJsonObject envelope(const QJsonValue &data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void popup(const QString &text)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, false, 0, false, kPopupMs, true);
}

void startWaiting()
{
    if (KvDeviceDialogs *dialogs = kvdeviceops::dialogs())
        dialogs->startWaiting(kWaitingSeconds);
}

void stopWaiting()
{
    if (KvDeviceDialogs *dialogs = kvdeviceops::dialogs())
        dialogs->stopWaiting();
}

int runDialog(DeviceIteminfo *device, const KvUpgradeDialogContent &content)
{
    KvDeviceDialogs *dialogs = kvdeviceops::dialogs();
    return dialogs ? dialogs->runUpgradeDialog(device, content) : 0;
}

void runTimer(QTimer *timer)
{
    if (timer)
        timer->start();
}

void haltTimer(QTimer *timer)
{
    if (timer)
        timer->stop();
}
} // namespace

kvUpgrade &DeviceIteminfo::upgradeHelper()
{
    if (!m_upgradeHelper)
        m_upgradeHelper = new kvUpgrade(this);
    return *m_upgradeHelper;
}

bool DeviceIteminfo::checkStatusManual() const
{
    return m_upgradeHelper && m_upgradeHelper->m_checkStatus == kvUpgrade::kCheckManual;
}

void DeviceIteminfo::stopUpgradeCheckWaiting()
{
    if (m_upgradeCheckTimer && m_upgradeCheckTimer->isActive())
        m_upgradeCheckTimer->stop();
    if (checkStatusManual())
        stopWaiting();
}

// ---------------------------------------------------------------------------
// Checks

void DeviceIteminfo::CheckFtpOrHttpUpgrade()
{
    kvUpgrade &helper = upgradeHelper();
    if (helper.m_checkStatus == kvUpgrade::kCheckManual)
        return;
    if (m_realProtocol != kMediaPortProtocol) {
        m_autoUpgradeCheck = true;
        checkUpgradeDevice(true, directMode() ? kTypeManualCheck : kTypeAutoCheck);
        return;
    }
    kvUpgrade::closeSession(m_conn, m_upgradeSession);
    helper.setCheckStatus(true);
    bool started = false;
    m_upgradeSession = helper.autoCheckFtpUpgrade(this, started);
    if (started)
        helper.m_autoCheckOutstanding = true;
}

bool DeviceIteminfo::checkUpgradeDevice(bool automatic, int messageType)
{
    if (m_realProtocol == kMediaPortProtocol)
        return false;
    QString path;
    if (mirad())
        path = QStringLiteral("/API/Maintenance/AutoUpgrade/Check");
    else if (tolva())
        path = QStringLiteral("/API10/Maintenance/FtpUpgrade/Check");
    else if (m_paramWrap && m_paramWrap->isSupportFtpUpgrade())
        path = QStringLiteral("/API/Maintenance/FtpUpgrade/Check");
    if (path.isEmpty())
        return false;
    if (m_httpObj) {
        kvUpgrade &helper = upgradeHelper();
        helper.setCheckStatus(automatic);
        if (automatic)
            helper.m_autoCheckOutstanding = true;
        postAPI(path, QJsonObject(), messageType, kCheckTimeoutSec);
    }
    return true;
}

void *DeviceIteminfo::upgradeDev(bool automatic)
{
    kvUpgrade &helper = upgradeHelper();
    kvUpgrade::closeSession(m_conn, m_upgradeSession);
    helper.setCheckStatus(automatic);
    bool started = false;
    m_upgradeSession = helper.autoCheckFtpUpgrade(this, started);
    if (automatic && started)
        helper.m_autoCheckOutstanding = true;
    return m_upgradeSession;
}

int DeviceIteminfo::ishasUpgrade(bool showNow)
{
    kvUpgrade &helper = upgradeHelper();
    if (!showNow) {
        if (!helper.m_autoCheckOutstanding)
            return 0;
        // The running automatic check becomes the operator's: its answer opens the dialog.
        helper.setCheckStatus(false);
        m_autoUpgradeCheck = false;
        return 1;
    }
    if (m_upgradeInfoState != kAvailNewer)
        return 2;
    const QJsonObject data = helper.m_lastData;
    if (data.isEmpty())
        return 0;
    if (helper.m_lastFromHttp) {
        const QString oldVersion = data.value(QStringLiteral("OldVersion")).toString();
        const QString newVersion = data.value(QStringLiteral("NewVersion")).toString();
        const bool hasNew = data.value(QStringLiteral("has_new_firmware")).toBool();
        const bool known = !oldVersion.isEmpty() && !newVersion.isEmpty();
        const bool worth = known ? (hasNew || oldVersion != newVersion) : hasNew;
        if (!worth)
            return 0;
        recvUpgradeInfo(data, true, kTypeManualCheck, true);
        return 2;
    }
    const int files = kvUpgrade::analysisData(data);
    if (files == 0 || files == -1)
        return 0;
    recvFtpUpgradeInfo(data, true);
    return 2;
}

void DeviceIteminfo::upgradebymethod(int pending, QWidget *page)
{
    Q_UNUSED(page);
    if (pending == 1) {
        startWaiting();
        return;
    }
    if (pending != 0)
        return;
    m_autoUpgradeCheck = false;
    if (m_realProtocol == kMediaPortProtocol) {
        kvUpgrade &helper = upgradeHelper();
        kvUpgrade::closeSession(m_conn, m_upgradeSession);
        helper.setCheckStatus(false);
        bool started = false;
        m_upgradeSession = helper.autoCheckFtpUpgrade(this, started);
        return;
    }
    if (checkUpgradeDevice(false, kTypeManualCheck))
        startWaiting();
}

// ---------------------------------------------------------------------------
// Check results and the upgrade offer

void DeviceIteminfo::recvUpgradeInfo(QJsonObject result, bool showDialog, int messageType, bool fromStoredResult)
{
    if (directMode()) {
        emit upgradeByDevLogin(result, showDialog);
        return;
    }
    stopUpgradeCheckWaiting();
    m_upgradeInfoState = kAvailChecked;
    RefreshTableColumn(kColUpgradeInfo);
    const QString oldVersion = result.value(QStringLiteral("OldVersion")).toString();
    const QString newVersion = result.value(QStringLiteral("NewVersion")).toString();
    const QString model = result.value(QStringLiteral("model")).toString();
    const QString message = result.value(QStringLiteral("message")).toString();
    const bool hasNew = result.value(QStringLiteral("has_new_firmware")).toBool();
    const QJsonObject langs = result.value(QStringLiteral("lang_strs")).toObject();
    const bool known = !oldVersion.isEmpty() && !newVersion.isEmpty();
    kvUpgrade &helper = upgradeHelper();
    helper.setLastData(result, false);
    helper.m_lastFromHttp = true;
    if (!known && !hasNew)
        return;
    const bool offer = oldVersion != newVersion || hasNew;
    if (!fromStoredResult) {
        if (helper.m_checkStatus < kvUpgrade::kCheckManual) {
            if (offer) {
                m_upgradeInfoState = kAvailNewer;
                RefreshTableColumn(kColUpgradeInfo);
            }
            if (!showDialog)
                return;
        }
    } else if (oldVersion == newVersion) {
        return;
    }
    // An automatic check of the account mode never opens the dialog itself.
    if (!(helper.m_checkStatus == kvUpgrade::kCheckManual || messageType != kTypeAutoCheck))
        return;

    KvUpgradeDialogContent content;
    content.ftpFile = false;
    content.connectConfirm = true;
    content.connectStatusResp = true;
    content.connectApiFtpStatus = true;
    if (!oldVersion.isEmpty() && oldVersion == newVersion) {
        content.infoOnly = true;
        content.info = LoadStringFromID(tolva() ? kTextNoNewerTolva : kTextNoNewer);
    } else if (langs.isEmpty()) {
        const QString trimmedModel = model.trimmed();
        content.model = trimmedModel.isEmpty() ? QString() : LoadStringFromID(kTextModel).arg(trimmedModel);
        content.current = oldVersion.isEmpty() ? QString() : LoadStringFromID(kTextCurrent).arg(oldVersion);
        content.newVersion =
            newVersion.isEmpty() ? LoadStringFromID(kTextNewUnknown) : LoadStringFromID(kTextNew).arg(newVersion);
        content.message = message;
    } else {
        const QString language = settings() ? settings()->languageCode : QString();
        QString tip = langs.value(language).toString();
        if (tip.isEmpty())
            tip = langs.value(QStringLiteral("ENU")).toString();
        content.newVersion = tip;
    }
    const int answer = runDialog(this, content);
    if (answer == -1 && offer) {
        RefreshTableColumn(kColUpgradeInfo);
        m_upgradeInfoState = kAvailNewer;
    }
}

void DeviceIteminfo::recvFtpUpgradeInfo(QJsonObject result, bool bPreview)
{
    stopUpgradeCheckWaiting();
    if (s_bLogoutAllDev)
        return;
    m_upgradeInfoState = kAvailChecked;
    RefreshTableColumn(kColUpgradeInfo);
    const int files = kvUpgrade::analysisData(result);
    kvUpgrade &helper = upgradeHelper();
    helper.setLastData(result, false);
    helper.m_lastFromHttp = false;
    const bool quiet = helper.m_checkStatus < kvUpgrade::kCheckManual && !bPreview;
    KvUpgradeDialogContent content;
    content.connectApiFtpStatus = false;
    if (files != 0 && files != -1) {
        if (quiet) {
            m_upgradeInfoState = kAvailNewer;
            RefreshTableColumn(kColUpgradeInfo);
            return;
        }
        content.ftpFile = true;
        content.model = LoadStringFromID(kTextFtpFileFound);
        content.connectConfirm = true;
        content.connectStatusResp = true;
        runDialog(this, content);
        return;
    }
    if (quiet)
        return;
    content.ftpFile = false;
    content.infoOnly = true;
    content.info = LoadStringFromID(kTextNoFtpFile);
    content.connectConfirm = false;
    content.connectStatusResp = false;
    runDialog(this, content);
}

void DeviceIteminfo::UpgradeErrorCode(QString reason)
{
    static const QMap<QString, int> texts{{QStringLiteral("CHK_VER_RES_VERINFOERROR"), 2342},
                                          {QStringLiteral("CHK_VER_RES_NETWORKERROR"), 373},
                                          {QStringLiteral("CHK_VER_RES_CHECKERROR"), 2343},
                                          {QStringLiteral("CHK_VER_RES_NO_NEWVER"), 2344},
                                          {QStringLiteral("CHK_VER_RES_TIMEOUT"), 2345}};
    const auto found = texts.constFind(reason);
    const QString text = found == texts.constEnd() ? reason : LoadStringFromID(found.value());
    if (!text.isEmpty())
        popup(text);
}

// ---------------------------------------------------------------------------
// Online upgrade

void DeviceIteminfo::upgradeDevice(bool ftpFile)
{
    if (m_realProtocol == kMediaPortProtocol) {
        kvDevWrap *wrap = kvDevWrap::getDevWrap();
        if (wrap && m_conn)
            wrap->postSimpleMsgToDev(getVendor(m_factoryType), m_conn->m_devHandle,
                                     ftpFile ? kCmdFtpUpgrade : kCmdHttpUpgrade, 0, this);
        return;
    }
    getHttpUpgradekey();
}

void DeviceIteminfo::getHttpUpgradekey()
{
    if (m_realProtocol == kMediaPortProtocol)
        return;
    if (mirad()) {
        postAPI(QStringLiteral("/API/Maintenance/AutoUpgrade/Set"), envelope(QJsonObject()), kTypeAutoUpgradeSet,
                kRequestTimeoutSec);
        return;
    }
    postAPI(QStringLiteral("/API/Maintenance/TransKey/Get"),
            envelope(QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_salt")}}}), kTypeTransKey,
            kRequestTimeoutSec);
}

void DeviceIteminfo::ApiHttpUpgradeDevice(QJsonObject auth)
{
    if (m_realProtocol == kMediaPortProtocol)
        return;
    postAPI(QStringLiteral("/API/Maintenance/FtpUpgrade/Upgrade"), envelope(auth), kTypeUpgrade, kRequestTimeoutSec);
}

void DeviceIteminfo::getftpUpgradeProgress()
{
    if (s_bLogoutAllDev || m_realProtocol == kMediaPortProtocol)
        return;
    postAPI(QStringLiteral("/API/Maintenance/FtpUpgrade/Progress"), envelope(QJsonObject()), kTypeProgress,
            kRequestTimeoutSec);
}

void DeviceIteminfo::stopftpTimer() { haltTimer(m_ftpProgressTimer); }

void DeviceIteminfo::analyzehttpUpgrade(int messageType, QJsonObject reply, int status)
{
    if (messageType == kTypeManualCheck || messageType == kTypeAutoCheck) {
        if (status == kStatusJson && reply.value(QStringLiteral("result")).toString() == QLatin1String("success")) {
            const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
            QString oldVersion = data.value(QStringLiteral("cur_version")).toString();
            if (oldVersion.isEmpty())
                oldVersion = data.value(QStringLiteral("firm_version")).toString();
            const QJsonObject result{
                {QStringLiteral("OldVersion"), oldVersion},
                {QStringLiteral("NewVersion"), data.value(QStringLiteral("new_version")).toString()},
                {QStringLiteral("model"), data.value(QStringLiteral("device_type")).toString()},
                {QStringLiteral("message"), data.value(QStringLiteral("new_version_tips")).toString()},
                {QStringLiteral("has_new_firmware"), data.value(QStringLiteral("has_new_firmware")).toBool()},
                {QStringLiteral("lang_strs"), data.value(QStringLiteral("lang_strs")).toObject()}};
            recvUpgradeInfo(result, false, messageType, false);
            return;
        }
        if (!m_autoUpgradeCheck) {
            const QString reason = reply.value(QStringLiteral("reason")).toString();
            if (!reason.isEmpty()) {
                UpgradeErrorCode(reason);
            } else {
                QString text = reply.value(QStringLiteral("error_code")).toString();
                if (tolva() && text == QLatin1String("pack_download_fialed"))
                    text = LoadStringFromID(kTextPackDownloadFailed);
                if (!text.isEmpty())
                    popup(text);
            }
        }
        kvUpgrade &helper = upgradeHelper();
        helper.setLastData(QJsonObject(), false);
        helper.m_lastFromHttp = true;
        stopUpgradeCheckWaiting();
        return;
    }

    emit sendftpUpgradeInfo(messageType, reply, status);
    if (status != kStatusJson)
        return;
    if (messageType == kTypeTransKey) {
        const QJsonArray keys = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
        QJsonObject auth;
        if (keys.isEmpty()) {
            auth.insert(QStringLiteral("secondary_authentication"), m_password);
        } else {
            const QJsonObject key = keys.first().toObject();
            const QByteArray salt = QByteArray::fromBase64(key.value(QStringLiteral("key")).toString().toLatin1());
            const int seq = key.value(QStringLiteral("seq")).toInt();
            const int iterations = key.value(QStringLiteral("iter")).toInt();
            // A hostile device must not make the client spin: at least one round, bounded above.
            constexpr int kMaxIterations = 10000000;
            const int rounds = qBound(1, iterations, kMaxIterations);
            const QByteArray cipher = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                          m_password.toUtf8(), salt, rounds,
                                                                          kPbkdf2KeyBytes)
                                          .toBase64();
            auth.insert(QStringLiteral("base_secondary_authentication"),
                        QJsonObject{{QStringLiteral("seq"), seq}, {QStringLiteral("cipher"), QString::fromLatin1(cipher)}});
        }
        ApiHttpUpgradeDevice(auth);
    } else if (messageType == kTypeUpgrade) {
        if (reply.value(QStringLiteral("htt_status")).toInt() == kHttpOk && m_ftpProgressTimer)
            m_ftpProgressTimer->start();
    }
}

// ---------------------------------------------------------------------------
// File upgrade

void DeviceIteminfo::startUpgrade(QString filePath)
{
    haltTimer(m_upgradeTimeoutTimer);
    haltTimer(m_upgradeResultTimer);
    m_upgradeState = kStateRunning;
    m_upgradeProgress = 0;
    m_upgradeKind = kCodeStarted;
    m_oldVersion = m_version;

    _UPGRADE_DEV_INFO info;
    info.number = int(quint32(quint64(m_id)));
    info.upgradeType = m_realProtocol;
    if (m_realProtocol == 0 || m_realProtocol == 1) {
        const QString firstPart = m_cookie.split(QLatin1Char(';')).first();
        info.session = firstPart.isEmpty() ? QString() : firstPart.mid(firstPart.lastIndexOf(QLatin1Char('=')) + 1);
        info.csrfToken = m_token;
    }
    info.host = m_realIp;
    info.password = m_password;
    info.port = quint16(m_realPort);
    info.passwordEnc = m_passwordEnc != 0;
    if (m_realProtocol == kMediaPortProtocol) {
        // The wrapper's device of the session, whose SDK connection carries the upgrade.
        info.sdkHandle = m_conn ? m_conn->m_devHandle : nullptr;
        info.timeSleep = (isP2pLogin() && m_relayMode) ? 20 : 10;
        if (m_devType == kDevTypeIpc) {
            const QString suffix = QFileInfo(filePath).suffix().toLower();
            if (suffix == QLatin1String("sw"))
                info.fileType = 5;
            else if (suffix == QLatin1String("img") || suffix == QLatin1String("bin"))
                info.fileType = 4;
            else
                info.fileType = 3;
        } else {
            info.fileType = (m_paramWrap && m_paramWrap->getDevFileType() == QLatin1String("srp6")) ? 7 : 3;
        }
    }
    if (m_realProtocol == 1)
        info.isSwitch = m_devType == kDevTypeSwitch;

    auto *batch = qobject_cast<batchUpgrade *>(m_batchUpgrade);
    if (!batch) {
        batch = new batchUpgrade(this);
        m_batchUpgrade = batch;
        connect(batch, &batchUpgrade::upgradeStatus, this, &DeviceIteminfo::upgradeStatusRsp);
        connect(batch, &batchUpgrade::currentProgress, this, &DeviceIteminfo::upgradeProgress);
    }
    batch->setUpgradeInfo(info);
    // No upgrader for the protocol: its status already ended the upgrade.
    if (m_upgradeState != kStateRunning)
        return;
    if (m_realProtocol == 0 && isP2pLogin())
        batch->setHttpUpgradeRate(m_relayMode ? 2048 : 4096);
    if (!batch->setUpgradeFile(filePath)) {
        m_upgradeState = kStateFinished;
        m_upgradeNewer = false;
        m_upgradeKind = kCodeFileError;
        runTimer(m_upgradeResultTimer);
        emit upgradeOver(quint64(m_id));
        return;
    }
    batch->startUpgrade();
}

void DeviceIteminfo::upgradeProgress(int number, int value)
{
    Q_UNUSED(number);
    m_upgradeProgress = value;
    RefreshTableColumn(kColUpgrade);
    if (value == 100) {
        // The device reboots now; its new version must show within the completion time.
        m_upgradeKind = kCodeFullyTransferred;
        runTimer(m_upgradeTimeoutTimer);
    }
}

void DeviceIteminfo::upgradeStatusRsp(int number, int code)
{
    Q_UNUSED(number);
    m_upgradeKind = code;
    if (code == kCodeNewVersion || code == kCodeUpgraderGoingOn || m_upgradeState != kStateRunning)
        return;
    m_upgradeState = kStateFinished;
    m_upgradeNewer = false;
    m_upgradeProgress = 0;
    RefreshTableColumn(kColUpgrade);
    haltTimer(m_upgradeTimeoutTimer);
    runTimer(m_upgradeResultTimer);
    // The attempt is over: this device's copy of the file goes, others keep theirs.
    if (auto *batch = qobject_cast<batchUpgrade *>(m_batchUpgrade))
        batch->umapFile();
    emit upgradeOver(quint64(m_id));
}

void DeviceIteminfo::stopUpgrade()
{
    if (m_upgradeState == kStateRunning) {
        m_upgradeState = kStateFinished;
        m_upgradeNewer = false;
        m_upgradeProgress = 0;
        m_upgradeKind = kCodeStopped;
    }
    if (auto *batch = qobject_cast<batchUpgrade *>(m_batchUpgrade)) {
        batch->stopUpgrade();
        batch->umapFile();
    }
    haltTimer(m_upgradeTimeoutTimer);
    runTimer(m_upgradeResultTimer);
}

void DeviceIteminfo::compareVersion()
{
    if (!m_upgradeTimeoutTimer || !m_upgradeTimeoutTimer->isActive())
        return;
    m_upgradeTimeoutTimer->stop();
    m_upgradeProgress = 0;
    emit upgradeOver(quint64(m_id));
    if (m_version.isEmpty() || m_oldVersion.isEmpty()) {
        m_upgradeState = kStateIdle;
        return;
    }
    m_upgradeState = kStateFinished;
    runTimer(m_upgradeResultTimer);
    m_upgradeNewer = m_version != m_oldVersion;
    m_upgradeKind = m_upgradeNewer ? kCodeNewVersion : kCodeSameVersion;
    RefreshTableColumn(kColVersion);
    RefreshTableColumn(kColUpgrade);
    RefreshTableColumn(kColDevType);
}
