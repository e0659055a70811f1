#include "KvSwitchSubSession.h"

#include "CXmlLanguage.h"
#include "Httparam.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvSwSubhttpObj.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvDoublecheckPross.h"
#include "useRecoverPwdInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>

namespace {
constexpr int kIdUpgrading = 1834;
constexpr int kIdLoggingIn = 1835;
constexpr int kSubMsgMs = 3000;
constexpr int kRequestTimeoutSec = 20;
constexpr int kUploadTimeoutSec = 150;
constexpr int kCheckTag = 2147483647;
constexpr int kIdLimit = 40;
constexpr int kProgressCeiling = 98;
constexpr int kLastWordBit = 8; // bit 40 of the ability words: the SDK's srp6 file form
const char kTransKeyPath[] = "/API/Maintenance/TransKey/Get";
const char kTokenPath[] = "/API/Maintenance/SystemUpgrade/Token";
const char kUploadPath[] = "/API/Maintenance/SystemUpgrade/Upgrade";

// The check query's context: the helper never challenges, so it has nothing to offer.
class CheckContext : public HttparamContext {
};
} // namespace

QString KvSwitchSubSession::s_uuid;

KvSwitchSubSession::KvSwitchSubSession(QObject *parent) : KvSubDevInfo(parent)
{
    m_pProgressTimer = new QTimer(this);
    m_pProgressTimer->setInterval(kv::scaledMs(kProgressStepMs));
    connect(m_pProgressTimer, &QTimer::timeout, this, &KvSwitchSubSession::onProgressTick);
    m_pLoginTimer = new QTimer(this);
    m_pLoginTimer->setSingleShot(true);
    m_pLoginTimer->setInterval(kv::scaledMs(kLoginTimeoutMs));
    connect(m_pLoginTimer, &QTimer::timeout, this, &KvSwitchSubSession::onLoginTimeout);
    m_pSubHttp = new KvSwSubhttpObj(this, this);
    connect(m_pSubHttp, &KvSwSubhttpObj::HttpSubResp, this, &KvSwitchSubSession::AnalySubObj);
}

KvSwitchSubSession::~KvSwitchSubSession()
{
    if (m_pDev && m_pUpgradeHandle)
        m_pDev->upgradeStop(m_pUpgradeHandle);
    m_pUpgradeHandle = nullptr;
    devBase::destroyDev(&m_pDev);
    delete m_checkContext;
}

void KvSwitchSubSession::sendcgi()
{
    if (!m_pHttparam) {
        m_pHttparam = new Httparam(this);
        m_checkContext = new CheckContext;
        connect(m_pHttparam, &Httparam::HttpResp, this, &KvSwitchSubSession::HttpCheckRes, Qt::UniqueConnection);
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/Check").arg(kvDoublecheckPross::helperPort());
    const QJsonObject body{{QStringLiteral("ip or id"), m_ip},
                           {QStringLiteral("web port"), m_port},
                           {QStringLiteral("p2p type"), QStringLiteral("ip")}};
    m_pHttparam->post_http(url, body, m_checkContext, kCheckTag);
}

void KvSwitchSubSession::HttpCheckRes(QString, int, HttparamContext *context, int, QJsonObject reply)
{
    if (context != m_checkContext || reply.value(QStringLiteral("htt_status")).toInt() != 200)
        return;
    const QJsonValue mediaPort = reply.value(QStringLiteral("media_port"));
    if (mediaPort.isUndefined() || mediaPort.isNull())
        return;
    if (mediaPort.isDouble() && mediaPort.toInt() != 0)
        m_port = mediaPort.toInt();
    emit sendUpdateModel();
}

void KvSwitchSubSession::SetUpgradeInfo(const QString &user, const QString &password, const QString &filePath,
                                        const QString &fileName, const QByteArray &file, qint64 fileSize)
{
    m_strFilePath = filePath;
    m_strFileName = fileName;
    m_baFile = file;
    m_nFileSize = fileSize;
    if (m_status == kUpgrading || m_bLogining) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(m_status == kUpgrading ? kIdUpgrading : kIdLoggingIn), false, 0, false,
                        kSubMsgMs, true);
        return;
    }
    m_nIsHttps = kNoHttp;
    dropDevice();
    m_UserName = user;
    m_devpassWord = password;
    loginSwsubDev();
}

void KvSwitchSubSession::dropDevice()
{
    if (m_pDev && m_pUpgradeHandle)
        m_pDev->upgradeStop(m_pUpgradeHandle);
    m_pUpgradeHandle = nullptr;
    devBase::destroyDev(&m_pDev);
}

void KvSwitchSubSession::loginSwsubDev()
{
    if (m_pDev)
        return;
    const QJsonObject login{{QStringLiteral("oem type"), QStringLiteral("default")},
                            {QStringLiteral("user"), m_UserName},
                            {QStringLiteral("password"), m_devpassWord},
                            {QStringLiteral("ip or id"), m_ip.left(kIdLimit)},
                            {QStringLiteral("media port"), m_port},
                            {QStringLiteral("p2p type"), QStringLiteral("ip")},
                            {QStringLiteral("enable_http_check"), true}};
    const QByteArray json = QJsonDocument(login).toJson(QJsonDocument::Compact);
    if (s_uuid.isEmpty()) {
        s_uuid = QUuid::createUuid().toString();
        qInfo() << "uuid:" << s_uuid;
    }
    m_pDev = devBase::createDev(0);
    m_bLogining = true;
    m_pLoginTimer->start();
    _Connect_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    const int result = m_pDev->startConnect(params);
    qDebug() << "loginSwsubDev" << m_ip << m_port << m_UserName << "login Res:" << result;
}

void KvSwitchSubSession::customEvent(QEvent *event)
{
    // The device handle also posts its alarm records here, in events of
    // another class: only the two status kinds carry a QDevDataEvent.
    const bool connectStatus = event->type() == QEvent::Type(kvevent::ConnectStatus);
    if (!m_pDev || (!connectStatus && event->type() != QEvent::Type(kvevent::UpgradeProgress)))
        return;
    auto *data = static_cast<QDevDataEvent *>(event);
    const QByteArray text(data->data ? data->data : "", data->data ? data->length : 0);
    if (connectStatus)
        onConnectStatus(text);
    else
        onUpgradeStatus(text);
}

int KvSwitchSubSession::loginStateOf(const QString &status)
{
    static const QMap<QString, int> states{
        {QStringLiteral("success"), kLoggedIn},
        {QStringLiteral("first_login_flag"), 17},
        {QStringLiteral("connecting"), kConnecting},
        {QStringLiteral("connect fail"), kLoginTimedOut},
        {QStringLiteral("login_failed_or_block"), 3},
        {QStringLiteral("unknown error"), 4},
        {QStringLiteral("user logined"), 5},
        {QStringLiteral("user or password error"), 6},
        {QStringLiteral("user no right"), 7},
        {QStringLiteral("ip filter"), 8},
        {QStringLiteral("max user"), 9},
        {QStringLiteral("http have login"), 9},
        {QStringLiteral("user disabled"), 10},
        {QStringLiteral("force change password"), 11},
        {QStringLiteral("force close brower"), 12},
        {QStringLiteral("forbidden ip"), 13},
        {QStringLiteral("disable media in auto mode"), 14},
        {QStringLiteral("illegal_param"), 15},
    };
    return states.value(status, -1);
}

void KvSwitchSubSession::onConnectStatus(const QByteArray &text)
{
    const QJsonObject report = QJsonDocument::fromJson(text).object();
    const QString status = report.value(QStringLiteral("status")).toString();
    qDebug() << "sub-device status" << m_ip << status;
    const QJsonObject info = report.value(QStringLiteral("info")).toObject();
    if (!info.isEmpty()) {
        m_strToken = info.value(QStringLiteral("token")).toString();
        m_strCookie = info.value(QStringLiteral("cookie")).toString();
        m_nIsHttps = info.value(QStringLiteral("is_https")).toInt();
        // A login over the media port reports where it went but no HTTP
        // interface: such a device can only be upgraded through the SDK.
        if (info.value(QStringLiteral("isApiDev")) == QJsonValue(false))
            m_nIsHttps = kNoHttp;
        m_strLoginIp = info.value(QStringLiteral("ip")).toString();
        m_nLoginPort = info.value(QStringLiteral("port")).toInt();
        m_nPasswordEnc = info.value(QStringLiteral("password_enc")).toVariant().toInt();
        const QByteArray deviceInfo = info.value(QStringLiteral("device_info")).toString().toLatin1();
        const QJsonArray encodings = QJsonDocument::fromJson(deviceInfo)
                                         .object()
                                         .value(QStringLiteral("data"))
                                         .toObject()
                                         .value(QStringLiteral("accepted_compress_encoding"))
                                         .toArray();
        m_bGzip = encodings.contains(QStringLiteral("gzip"));
    }
    if (status == QLatin1String("close")) {
        if (++m_nCloseCount < 3)
            return;
        m_nCloseCount = 0;
        UpdateStatus(kLoginTimedOut, 0);
        return;
    }
    const int state = loginStateOf(status);
    if (state < 0)
        return;
    if (state == kConnecting)
        m_nCloseCount = 0;
    if (state == kLoggedIn && m_pDev)
        m_pDev->getDevRsp(m_jsLoginRsp);
    UpdateStatus(state, 0);
}

void KvSwitchSubSession::UpdateStatus(int state, int progress)
{
    qDebug() << "UpdateStatus" << state << progress;
    if (m_bLogining) {
        if (state != kConnecting) {
            m_pLoginTimer->stop();
            m_bLogining = false;
            if (state == kLoggedIn)
                SendUpgradeAsk();
        }
        m_status = state;
        m_progress = progress;
        emit sendUpdateModel();
        return;
    }
    if (state < kUpgraded)
        return;
    m_status = state;
    m_progress = progress;
    emit sendUpdateModel();
    if (state != kUpgrading)
        m_pProgressTimer->stop();
}

void KvSwitchSubSession::SendUpgradeAsk()
{
    m_progress = 0;
    if (m_nIsHttps == kNoHttp)
        UpgradeBySDk();
    else if (m_nPasswordEnc != 0)
        GetMainTranskey();
    else
        getTokenHttpObj(QJsonObject(), false);
}

void KvSwitchSubSession::GetMainTranskey()
{
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_salt")}}}}};
    m_pSubHttp->postAPI(QLatin1String(kTransKeyPath), body, kMsgTransKey, kRequestTimeoutSec, -1);
}

void KvSwitchSubSession::AlalyseKeyObj(const QJsonObject &reply)
{
    const QJsonArray list =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
    if (list.isEmpty()) {
        // The device asked for the protected form; without its salt the
        // password would have to travel in clear, so the upgrade stops here.
        qDebug() << "AlalyseKeyObj" << "Failed to get secret key!";
        UpdateStatus(kHttpFailed, 0);
        return;
    }
    const QJsonObject key = list.first().toObject();
    const int seq = key.value(QStringLiteral("seq")).toInt();
    useRecoverPwdInfo helper;
    helper.setSalt(key.value(QStringLiteral("key")).toString().toStdString(), seq,
                   key.value(QStringLiteral("iter")).toInt(), true);
    const std::string cipher = helper.enc_salt(m_devpassWord.toUtf8().toStdString(), true);
    if (cipher.empty()) {
        qDebug() << "AlalyseKeyObj" << "unusable secret key";
        UpdateStatus(kHttpFailed, 0);
        return;
    }
    getTokenHttpObj(QJsonObject{{QStringLiteral("seq"), seq}, {QStringLiteral("cipher"), QString::fromStdString(cipher)}},
                    true);
}

QJsonArray KvSwitchSubSession::upgradeHead(const QByteArray &file)
{
    QJsonArray head;
    const int count = int(qMin<qint64>(kHeadBytes, file.size()));
    for (int i = 0; i < count; ++i)
        head.append(int(quint8(file.at(i))));
    return head;
}

void KvSwitchSubSession::getTokenHttpObj(const QJsonObject &keyObj, bool useTransferKey)
{
    m_pProgressTimer->stop();
    m_pProgressTimer->start();
    QJsonObject data{{QStringLiteral("file_name"), m_strFileName},
                     {QStringLiteral("file_size"), double(m_nFileSize)},
                     {QStringLiteral("upgrade_head"), upgradeHead(m_baFile)}};
    if (useTransferKey)
        data.insert(QStringLiteral("base_secondary_authentication"), keyObj);
    else
        data.insert(QStringLiteral("secondary_authentication"), m_devpassWord);
    m_pSubHttp->postAPI(QLatin1String(kTokenPath), QJsonObject{{QStringLiteral("data"), data}}, kMsgToken,
                        kRequestTimeoutSec, -1);
}

void KvSwitchSubSession::AnalyseDevUpgrade(const QJsonObject &reply)
{
    const QString token =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("upgrade_token")).toString();
    m_pSubHttp->postFile(QLatin1String(kUploadPath), m_baFile, token, kMsgUpload, kUploadTimeoutSec);
}

int KvSwitchSubSession::httpErrorState(const QString &code)
{
    static const QMap<QString, int> states{{QStringLiteral("in_user_interface"), kUserBusy},
                                           {QStringLiteral("lack_memory"), kLackMemory},
                                           {QStringLiteral("file_error"), kFileError},
                                           {QStringLiteral("no_need_upgrade"), kNoNeed},
                                           {QStringLiteral("size_error"), kSizeError},
                                           {QStringLiteral("file_invalid"), kFileInvalid}};
    return states.value(code, kHttpFailed);
}

void KvSwitchSubSession::AnalySubObj(int index, QJsonObject obj, int res)
{
    if (res != 0) {
        UpdateStatus(kHttpFailed, 0);
        qDebug() << "Upgrade failed" << m_ip;
        return;
    }
    const int status = obj.value(QStringLiteral("htt_status")).toInt();
    if (status == 200) {
        if (index == kMsgTransKey) {
            AlalyseKeyObj(obj);
        } else if (index == kMsgToken) {
            AnalyseDevUpgrade(obj);
        } else if (index == kMsgUpload) {
            UpdateStatus(kUpgraded, 100);
            qDebug() << "update successed!";
        }
        return;
    }
    const QString code = obj.value(QStringLiteral("error_code")).toString();
    UpdateStatus(httpErrorState(code), 0);
    qDebug() << "Upgrade error:" << m_ip << code;
}

void KvSwitchSubSession::onProgressTick()
{
    if (m_progress > kProgressCeiling) {
        m_pProgressTimer->stop();
        return;
    }
    UpdateStatus(kUpgrading, m_progress + 1);
}

void KvSwitchSubSession::UpgradeBySDk()
{
    if (!m_pDev)
        return;
    if (m_pUpgradeHandle) {
        m_pDev->upgradeStop(m_pUpgradeHandle);
        m_pUpgradeHandle = nullptr;
    }
    const QJsonObject request{{QStringLiteral("file name"), m_strFilePath},
                              {QStringLiteral("file type"), getDevFileType()},
                              {QStringLiteral("channel"), QStringLiteral("0")},
                              {QStringLiteral("sleep time"), 0}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _KvUpgrade_Test_ params;
    params.json = json.constData();
    params.receiver = this;
    params.user = this;
    m_pUpgradeHandle = m_pDev->upgradeStart(params);
}

QString KvSwitchSubSession::getDevFileType() const
{
    const QJsonArray words = m_jsLoginRsp.value(QStringLiteral("ControlBitArray")).toArray();
    if (words.isEmpty())
        return QStringLiteral("srp6");
    if (words.size() < 2)
        return QStringLiteral("normal");
    const quint32 word = quint32(words.at(1).toVariant().toULongLong());
    return (word >> kLastWordBit) & 1u ? QStringLiteral("srp6") : QStringLiteral("normal");
}

void KvSwitchSubSession::onUpgradeStatus(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return;
    const QJsonObject report = doc.object();
    const QString status = report.value(QStringLiteral("status")).toString();
    qDebug() << "customEvent" << "status :" << status;
    struct Outcome {
        int state;
        const char *line;
    };
    static const QMap<QString, Outcome> outcomes{
        {QStringLiteral("version same"), {27, "version same!"}},
        {QStringLiteral("upgrade close"), {28, "Remote Upgrade Stopped or Disconnected!"}},
        {QStringLiteral("upgrade ok"), {kUpgraded, "Upgrade Completed!"}},
        {QStringLiteral("read file error"), {kFileError, "Upgrade File Read Failure!"}},
        {QStringLiteral("invalid file"), {kFileInvalid, "Upgrade File is not valid!"}},
        {QStringLiteral("version error"),
         {29, "File to update does not match device or version is older than current"}},
        {QStringLiteral("language error"), {30, "Cannot be upgraded to a multi-lingual!"}},
        {QStringLiteral("user interface"), {kUserBusy, "Local User Operation in Progress, Cannot Start Upgrade!"}},
        {QStringLiteral("unknown error"), {31, "Unknown Error!"}},
    };
    if (status == QLatin1String("percent")) {
        const int percent = report.value(QStringLiteral("percent")).toInt();
        qDebug() << "customEvent" << "ch:" << report.value(QStringLiteral("channel")).toInt() << "precent:" << percent;
        if (percent > 0)
            UpdateStatus(kUpgrading, percent);
        return;
    }
    if (status == QLatin1String("write flash progress")) {
        qDebug() << "write flash progress";
        return;
    }
    const auto it = outcomes.constFind(status);
    if (it == outcomes.constEnd())
        return;
    qDebug() << it->line;
    UpdateStatus(it->state, it->state == kUpgraded ? 100 : 0);
}

void KvSwitchSubSession::onLoginTimeout()
{
    UpdateStatus(kLoginTimedOut, 0);
    m_nIsHttps = kNoHttp;
    dropDevice();
}
