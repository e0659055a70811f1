// Small services of the device object: the login user's remote rights, the
// completion callbacks of asynchronous JSON queries, the coalesced status
// request, face parameters for the web page and the ONVIF light requests.
#include "DeviceIteminfo.h"
#include "KvHostText.h"

#include "KvClock.h"
#include "KvDevParamWrap.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevWrap.h"
#include "kv_sdk_wrapper.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

namespace {
constexpr int kDevStatusDelayMs = 3000;
constexpr int kDevStatusCommand = 610;
constexpr unsigned kFaceGroupPageType = 73;

void readMasks(const QJsonObject &reply, const char *key, quint32 (&masks)[8])
{
    const QJsonArray array = reply.value(QLatin1String(key)).toArray();
    // The record holds eight entries; further ones are not kept.
    const int count = qMin(array.size(), 8);
    for (int i = 0; i < count; ++i)
        masks[i] = array.at(i).toVariant().toUInt();
}

// The answer's object when it parses, with its "data" object and "msgType".
bool parseAnswer(const char *data, int length, QJsonObject *dataOut, QString *msgType)
{
    if (!data || length < 0)
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(data, length), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonObject answer = doc.object();
    *dataOut = answer.value(QStringLiteral("data")).toObject();
    *msgType = answer.value(QStringLiteral("msgType")).toString();
    return true;
}
} // namespace

DevRemoteRights DeviceIteminfo::getDevRemoteRights() const
{
    DevRemoteRights rights;
    readMasks(m_loginRsp, "PreviewChannel_EX", rights.PreviewChannel_EX);
    readMasks(m_loginRsp, "BackupChannel_EX", rights.BackupChannel_EX);
    readMasks(m_loginRsp, "PlayBackChannel_EX", rights.PlayBackChannel_EX);
    readMasks(m_loginRsp, "PtzControlChannel_Ex", rights.PtzControlChannel_Ex);
    rights.BackupChannel = m_loginRsp.value(QStringLiteral("BackupChannel")).toVariant().toUInt();
    rights.PlayBackChannel = m_loginRsp.value(QStringLiteral("PlayBackChannel")).toVariant().toUInt();
    rights.PreviewChannel = m_loginRsp.value(QStringLiteral("PreviewChannel")).toVariant().toUInt();
    rights.PtzControlChannel = m_loginRsp.value(QStringLiteral("PtzControlChannel")).toVariant().toUInt();
    rights.UserPreview = m_loginRsp.value(QStringLiteral("UserPreview")).toVariant().toBool();
    rights.UserPlayBack = m_loginRsp.value(QStringLiteral("UserPlayBack")).toVariant().toBool();
    rights.UserPtzControl = m_loginRsp.value(QStringLiteral("UserPtzControl")).toVariant().toBool();
    rights.UserBackup = m_loginRsp.value(QStringLiteral("UserBackup")).toVariant().toBool();
    return rights;
}

kvItemData *DeviceIteminfo::getDevRemoteChannel(int index) const
{
    if (index < 0 || index >= m_channels.size())
        return nullptr;
    return m_channels.at(index);
}

void DeviceIteminfo::UsbQueryCallBack(const char *data, int length, void *user)
{
    if (!user)
        return;
    QJsonObject body;
    QString msgType;
    if (!parseAnswer(data, length, &body, &msgType))
        return;
    auto *device = static_cast<DeviceIteminfo *>(user);
    if (msgType == QLatin1String("getMobileDevInfo")) {
        if (!body.isEmpty())
            emit device->ParseUsbJsonData(body.value(QStringLiteral("MobileDevEnable")).toString()
                                          == QLatin1String("1"));
    } else if (msgType == QLatin1String("getPushSubscribe")) {
        qDebug() << "UsbQueryCallBack" << body;
        emit device->AlarmConfigRefresh(body);
    }
}

void DeviceIteminfo::UsbSetCallBack(bool, const char *data, int length, void *user)
{
    if (!user)
        return;
    QJsonObject body;
    QString msgType;
    if (!parseAnswer(data, length, &body, &msgType))
        return;
    if (msgType == QLatin1String("setMobileDevInfo") && !body.isEmpty()) {
        auto *device = static_cast<DeviceIteminfo *>(user);
        emit device->SetUsbJsonData(body.value(QStringLiteral("result")).toString() == QLatin1String("success"));
    }
}

void DeviceIteminfo::queryDevStatusReq()
{
    if (!m_devStatusTimer) {
        m_devStatusTimer = new QTimer(this);
        m_devStatusTimer->setSingleShot(true);
        m_devStatusTimer->setInterval(kv::scaledMs(kDevStatusDelayMs));
        connect(m_devStatusTimer, &QTimer::timeout, this, &DeviceIteminfo::onDevStatusTimer);
    }
    if (m_devStatusTimer->isActive())
        return;
    m_devStatusTimer->start();
    qDebug() << "query dev status";
}

void DeviceIteminfo::onDevStatusTimer()
{
    if (!m_conn)
        return;
    qDebug() << "timer query";
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->postSimpleMsgToDev(getVendor(m_factoryType), m_conn->m_devHandle, 0, kDevStatusCommand, this);
}

void DeviceIteminfo::updateGroupParamReq(QJsonObject obj)
{
    if (s_bLogoutAllDev)
        return;
    if (obj.value(QStringLiteral("pageType")).toVariant().toUInt() == kFaceGroupPageType && hooks())
        hooks()->getGroupInfo(this, QStringLiteral("FDGroup_getInitGroupConfig_VMS"), 123);
}

bool DeviceIteminfo::sendFaceParam(const char *data, int length)
{
    if (!m_conn || !m_faceParamHandle)
        return false;
    return m_conn->sendHumanFaceParam(m_faceParamHandle, data, length) == 0;
}

void DeviceIteminfo::startOnvifHttpClient(const QString &method, const QString &path, const QByteArray &body,
                                          void (*callback)(const char *, void *), void *user)
{
    QJsonObject request;
    request.insert(QStringLiteral("http_method"), method);
    request.insert(QStringLiteral("url"), QStringLiteral("http://%1:%2%3").arg(kvtext::url_host(m_address)).arg(m_port).arg(path));
    if (!body.isEmpty())
        request.insert(QStringLiteral("post_data"), QString::fromUtf8(body));
    if (m_onvifHttpClient) {
        kv_stop_http_client(m_onvifHttpClient);
        m_onvifHttpClient = nullptr;
    }
    m_onvifRequest = QJsonDocument(request).toJson(QJsonDocument::Compact);
    http_client_param param{};
    param.json = m_onvifRequest.constData();
    param.callback = callback;
    param.user = user;
    m_onvifHttpClient = kv_start_http_client(&param);
}

void DeviceIteminfo::getOnvifLoginparam()
{
    startOnvifHttpClient(QStringLiteral("get"), QStringLiteral("/API/ChannelConfig/AbilitySetting/Get"), QByteArray(),
                         &DeviceIteminfo::HttpCallBackOnvifAbilities, this);
}

void DeviceIteminfo::queryOnvifLightConfig(void (*callback)(const char *, void *), void *user)
{
    startOnvifHttpClient(QStringLiteral("post"), QStringLiteral("/API/ChannelConfig/Deterrence/Control/Get"),
                         QByteArray(), callback, user);
}

void DeviceIteminfo::setOnvifLightParam(const QJsonObject &settings, void (*callback)(const char *, void *),
                                        void *user)
{
    QJsonObject body;
    body.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    body.insert(QStringLiteral("channel_info"), QJsonArray{settings});
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Indented);
    qDebug() << "setOnvifLightParam" << text;
    startOnvifHttpClient(QStringLiteral("post"), QStringLiteral("/API/ChannelConfig/Deterrence/Control/Set"), text,
                         callback, user);
}

void DeviceIteminfo::HttpCallBackOnvifAbilities(const char *json, void *user)
{
    if (!user)
        return;
    qDebug() << "HttpCallBackOnvifAbilities" << json;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonObject answer = doc.object();
    if (answer.value(QStringLiteral("status")).toString() == QLatin1String("success"))
        emit static_cast<DeviceIteminfo *>(user)->stopHttpClientOnvifParam(answer);
}

void DeviceIteminfo::recvStopHttpClientOnvifParam(QJsonObject obj)
{
    if (s_bLogoutAllDev)
        return;
    QJsonParseError error{};
    const QJsonDocument body =
        QJsonDocument::fromJson(obj.value(QStringLiteral("http_body")).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonArray abilities = body.object()
                                     .value(QStringLiteral("channel_info"))
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value(QStringLiteral("ability"))
                                     .toArray();
    m_onvifAbilities = abilities;
    if (m_paramWrap)
        m_paramWrap->m_onvifAbilityArray = abilities;
    if (m_onvifHttpClient) {
        kv_stop_http_client(m_onvifHttpClient);
        m_onvifHttpClient = nullptr;
    }
}
