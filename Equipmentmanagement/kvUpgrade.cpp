#include "kvUpgrade.h"

#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "devBase.h"
#include "kvDevWrap.h"

#include <QJsonDocument>

namespace {
constexpr int kHttpUpgradeQuery = 615;
constexpr int kFtpCheckMessage = 626;
} // namespace

int kvUpgrade::analysisData(const QJsonObject &data)
{
    if (data.value(QStringLiteral("msgType")).toString() != QLatin1String("getFtpUpgradeInfo"))
        return -1;
    return data.value(QStringLiteral("data")).toObject().value(QStringLiteral("NewFtpUpgradeFile")).toInt();
}

QJsonObject kvUpgrade::createData(const QString &reply)
{
    int status = 0;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    if (doc.isObject() && !doc.object().value(QStringLiteral("status")).isNull()
        && !doc.object().value(QStringLiteral("status")).isUndefined())
        status = doc.object().value(QStringLiteral("status")).toInt();
    return QJsonObject{{QStringLiteral("msgType"), QStringLiteral("getFtpUpgradeInfo")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("NewFtpUpgradeFile"), status}}}};
}

void *kvUpgrade::autoCheckFtpUpgrade(DeviceIteminfo *device, bool &started)
{
    if (!device || !device->m_conn || !device->m_paramWrap)
        return nullptr;
    m_vendor = DeviceIteminfo::getVendor(device->m_factoryType);
    m_session = device->m_conn;
    if (device->m_paramWrap->isSupportHttpUpgrade()) {
        m_routeFtp = false;
        if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
            wrap->postSimpleMsgToDev(m_vendor, device->m_conn->m_devHandle, 0, kHttpUpgradeQuery, device);
        started = true;
        return nullptr;
    }
    if (device->m_paramWrap->isSupportFtpUpgrade()) {
        m_routeFtp = true;
        _KvRemote_Test_ test;
        test.number = kFtpCheckMessage;
        test.json = QStringLiteral("{}");
        test.receiver = device;
        started = true;
        return device->m_conn->remoteTestStart(test);
    }
    return nullptr;
}

void kvUpgrade::closeSession(devBase *session, void *&handle)
{
    if (handle && session)
        session->remoteTestStop(handle);
    handle = nullptr;
}

void kvUpgrade::reset()
{
    m_checkStatus = kCheckNone;
    m_autoCheckOutstanding = false;
    m_lastData = QJsonObject();
}
