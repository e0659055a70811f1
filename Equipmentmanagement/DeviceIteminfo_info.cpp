// Replies to the device information requests: base information, AI menu,
// storage, the system user configuration and permissions, the logout and
// tag replies; the customer number of media-port devices, the automatic
// live-view flag and a few ability tests.
#include "DeviceIteminfo.h"
#include "KvHostText.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvDevParamWrap.h"
#include "KvDeviceOpsServices.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"

#include <QDebug>
#include <QJsonArray>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace kvdeviceitem;

namespace {
constexpr int kColUpgradeInfo = 12;
constexpr int kColAutoPreview = 8;
constexpr int kTextTagAdded = 2274;
constexpr int kBytesPerKilo = 1024;
constexpr int kSecondsPerHour = 3600;
// Largest customer page read (the page is a few lines of XML).
constexpr qint64 kMaxCustomerPageBytes = 64 * 1024;

bool success(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}
} // namespace

void DeviceIteminfo::analyzeinformation(QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "get DevInfo failed";
        return;
    }
    if (!reply.isEmpty() && reply.value(QStringLiteral("tunneltimeout")).toString() != QLatin1String("TunnelTimeout")
        && reply.value(QStringLiteral("timeout")).toString() != QLatin1String("Timeout")) {
        m_httpReachable = true;
        if (Model_ServiceLocator::kv_nLoginType == kAccountMode) {
            // The tree model announces that the device's configuration can be read.
            if (KvDeviceChannelTree *tree = kvdeviceops::channelTree())
                tree->updataConfig();
        }
    }
    if (!success(reply))
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_version = data.value(QStringLiteral("software_version")).toString();
    m_qrCode = data.value(QStringLiteral("qrcode_str")).toString();
    if (m_name.isEmpty())
        m_name = data.value(QStringLiteral("device_name")).toString();
    compareVersion();
    const QString p2pId = data.value(QStringLiteral("p2p_id")).toString();
    if (m_loginType == 0 && !p2pId.isEmpty() && p2pId != m_p2pId) {
        m_p2pId = p2pId;
        m_p2pIdChecked = true;
    }
    if (!m_p2pId.isEmpty())
        m_p2pIdChecked = true;
    emit updateChannelNumAndDevType(this, true);
}

void DeviceIteminfo::analyzeAIconfig(QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "get DevInfo failed";
        return;
    }
    const QJsonArray items = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("main")).toArray();
    bool aiMenu = false;
    for (const QJsonValue &item : items) {
        const QJsonObject entry = item.toObject();
        if (entry.value(QStringLiteral("title")).toString() == QLatin1String("AI")) {
            m_devicePage = entry.value(QStringLiteral("sub")).toArray();
            aiMenu = true;
        }
    }
    if (aiMenu)
        emit devicePageArrived();
}

void DeviceIteminfo::analyzeAddTagRes(int type, QJsonObject reply, int status)
{
    Q_UNUSED(type);
    if (status != kStatusJson || !success(reply))
        return;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextTagAdded), true, 0, false, kPopupMs, true);
}

void DeviceIteminfo::analyzeLogoutRes(int type, QJsonObject reply, int status)
{
    Q_UNUSED(type);
    Q_UNUSED(reply);
    Q_UNUSED(status);
    if (Model_ServiceLocator::kv_nLoginType != kAccountMode || !m_delayLogin || s_bLogoutAllDev)
        return;
    m_delayLogin = false;
    login(false, true, QString());
}

void DeviceIteminfo::getDisgStorageConfig(QJsonObject reply, int status)
{
    Q_UNUSED(status);
    const QJsonArray disks = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("disk_info")).toArray();
    if (disks.isEmpty())
        return;
    QString capacity;
    QString time;
    for (const QJsonValue &value : disks) {
        const QJsonObject disk = value.toObject();
        const qint64 freeSize = qint64(disk.value(QStringLiteral("free_size")).toDouble());
        const qint64 totalSize = qint64(disk.value(QStringLiteral("total_size")).toDouble());
        const qint64 freeTime = qint64(disk.value(QStringLiteral("free_time")).toDouble());
        const qint64 totalTime = qint64(disk.value(QStringLiteral("total_time")).toDouble());
        capacity += QStringLiteral("%1G/%2G").arg(freeSize / kBytesPerKilo).arg(totalSize / kBytesPerKilo)
                    + QStringLiteral("; ");
        time += QStringLiteral("%1Hour/%2Hour").arg(freeTime / kSecondsPerHour).arg(totalTime / kSecondsPerHour)
                + QStringLiteral("; ");
    }
    m_diskCapacityText = capacity;
    m_diskTimeText = time;
}

void DeviceIteminfo::analysisDevSystemConfigInfo(QJsonObject reply, int status)
{
    if (status != kStatusJson || reply.isEmpty())
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonObject users = data.value(QStringLiteral("user_info")).toObject();
    const QJsonObject admin = users.value(QStringLiteral("ADMIN")).toObject();
    if (data.isEmpty() || users.isEmpty() || admin.isEmpty())
        return;
    m_recover_password_show = admin.value(QStringLiteral("recover_password_show")).toBool();
    RefreshTableColumn(kColUpgradeInfo);
    qDebug() << "m_recover_password_show:" << (m_recover_password_show ? "true" : "false");
}

void DeviceIteminfo::GetUserPermission(QJsonObject users)
{
    for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
        if (it.value().toObject().value(QStringLiteral("username")).toString() != m_user)
            continue;
        m_userLevel = it.key();
        GetDevHttpObjInfo(278, QJsonObject{{QStringLiteral("user_level"), it.key()},
                                           {QStringLiteral("type"), QStringLiteral("GetPermission")}});
        return;
    }
}

void DeviceIteminfo::analysisUserPermissionInfo(QJsonObject reply, int status)
{
    if (status != kStatusJson || reply.isEmpty())
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    const QJsonObject level = data.value(m_userLevel).toObject();
    const QJsonObject permission = level.value(QStringLiteral("permission")).toObject();
    if (level.isEmpty() || permission.isEmpty())
        return;
    m_permManualRecord = permission.value(QStringLiteral("manual_record")).toBool();
    m_permManualCapture = permission.value(QStringLiteral("manual_capture")).toBool();
}

void DeviceIteminfo::analyzeSetPasswordRes(QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "set password failed";
        return;
    }
    if (success(reply) && Model_ServiceLocator::kv_nLoginType != kDeviceLoginMode)
        ResetDelayLogin();
}

// ---------------------------------------------------------------------------
// Customer number

void DeviceIteminfo::getCustomerName()
{
    if (!m_customerNameManager)
        m_customerNameManager = Model_ServiceLocator::GetNetworkManager();
    if (!m_customerNameManager)
        return;
    connect(m_customerNameManager, &QNetworkAccessManager::finished, this, &DeviceIteminfo::onCustomerNameFinished,
            Qt::UniqueConnection);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_address);
    url.setPort(m_webPort != 0 ? m_webPort : m_port);
    url.setPath(QStringLiteral("/new-cgi-bin/mediaport.cgi"));
    QNetworkReply *reply = m_customerNameManager->get(QNetworkRequest(url));
    m_customerNameReply = reply;
    // Certificate errors are logged; the reply is never continued over an unverified connection.
    connect(reply, &QNetworkReply::sslErrors, this, [](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            kvhttp::logSslError(error, __FILE__, __LINE__);
    });
}

void DeviceIteminfo::onCustomerNameFinished(QNetworkReply *reply)
{
    if (!reply || reply != m_customerNameReply)
        return;
    m_customerNameReply = nullptr;
    reply->deleteLater();
    if (s_bLogoutAllDev)
        return;
    const QByteArray body = reply->read(kMaxCustomerPageBytes);
    qDebug() << "getCustomerName" << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
             << reply->error();
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("custom")) {
            bool ok = false;
            const int id = xml.readElementText().trimmed().toInt(&ok, 10);
            m_customerId = ok ? id : 0;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Automatic live view and small tests

void DeviceIteminfo::SendAutoOpenPreviewStatus(bool enable)
{
    m_previewStatus = enable;
    postAPI(QStringLiteral("/API/SystemConfig/General/Set"),
            QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("autoOpenPreview"), enable}}}}, 256,
            kRequestTimeoutSec);
}

void DeviceIteminfo::SetOpenPreviewStatus(bool value)
{
    m_previewStatus = value;
    RefreshTableColumn(kColAutoPreview);
}

bool DeviceIteminfo::isSupportSubType() { return m_paramWrap && m_paramWrap->isSupportSubstreamType(); }

bool DeviceIteminfo::isSupportVideoZoom()
{
    return m_factoryType == 0 || m_factoryType == 3 || m_factoryType == 6 || m_factoryType == 7;
}

QString DeviceIteminfo::getUrl()
{
    if (m_realProtocol != 0 && m_realProtocol != 1)
        return QString();
    return QStringLiteral("%1://%2:%3")
        .arg(m_realProtocol == 0 ? QStringLiteral("http") : QStringLiteral("https"), kvtext::url_host(m_realIp))
        .arg(m_realPort);
}
