#include "KvOnlineOnvifCheck.h"

#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvEquipmentModel.h"
#include "KvMulticastExchange.h"
#include "KvOnlineFoundList.h"
#include "Widget_Device_Online.h"
#include "devBase.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace {
constexpr int kOemSorbellIndex = 6;
constexpr int kOemNuvixIndex = 7;
constexpr int kOemQelIndex = 8;
constexpr int kOnvifOemCount = 9;
constexpr int kRelogStatus = 2;
constexpr quint64 kAnyChannel = ~quint64(0);

KvOnlineOnvifCheck *&currentCheck()
{
    static KvOnlineOnvifCheck *check = nullptr;
    return check;
}
} // namespace

KvOnlineOnvifCheck::KvOnlineOnvifCheck(KvEquipmentModel *devices, QObject *parent)
    : QObject(parent), m_devices(devices)
{
    m_onvifTimer = new QTimer(this);
    m_onvifTimer->setSingleShot(true);
    m_onvifTimer->setInterval(kv::scaledMs(kCheckIntervalMs));
    connect(m_onvifTimer, &QTimer::timeout, this, &KvOnlineOnvifCheck::OnlineOnvifDev);
    if (m_devices)
        connect(m_devices, &KvEquipmentModel::delDevForVMSOpReq, this, &KvOnlineOnvifCheck::dropProbe);
    currentCheck() = this;
}

KvOnlineOnvifCheck::~KvOnlineOnvifCheck()
{
    if (currentCheck() == this)
        currentCheck() = nullptr;
    void *handle = m_searchHandle;
    devBase::searchDevStop(&handle);
    m_searchHandle = nullptr;
    clearProbes();
}

KvOnlineOnvifCheck *KvOnlineOnvifCheck::current() { return currentCheck(); }

void KvOnlineOnvifCheck::OpenOnvifSearchTime()
{
    if (m_onvifCheckOn || m_onvifTimer->isActive())
        return;
    m_onvifCheckOn = true;
    m_onlineDevList.clear();
    m_onvifTimer->start();
}

void KvOnlineOnvifCheck::startOnvifSearch()
{
    if (m_onvifCheckOn)
        OnlineOnvifDev();
}

void KvOnlineOnvifCheck::stopOnvifSearch()
{
    if (!m_onvifCheckOn || m_searchFinished)
        return;
    if (m_searchHandle) {
        void *handle = m_searchHandle;
        devBase::searchDevStop(&handle);
        m_searchHandle = nullptr;
    }
    m_searchFinished = true;
    // Nothing else would start the next step and the check would end for
    // good. No page switches the check on, so no operator meets this.
    m_onvifTimer->start();
}

void KvOnlineOnvifCheck::clearProbes()
{
    for (auto &entry : m_probeSockets)
        delete entry.second;
    m_probeSockets.clear();
    m_probeSocket = nullptr;
}

void KvOnlineOnvifCheck::dropProbe(qulonglong deviceId)
{
    for (auto it = m_probeSockets.begin(); it != m_probeSockets.end();) {
        if (it->first->deviceId() != deviceId) {
            ++it;
            continue;
        }
        if (m_probeSocket == it->second)
            m_probeSocket = nullptr;
        delete it->second;
        it = m_probeSockets.erase(it);
    }
}

void KvOnlineOnvifCheck::OnlineOnvifDev()
{
    if (!m_probePending) {
        m_onlineDevList.clear();
        searchOnlineDev();
        return;
    }
    if (m_devices)
        emit m_devices->layoutAboutToBeChanged();
    for (auto &entry : m_probeSockets) {
        if (entry.second->state() == QAbstractSocket::ConnectedState)
            continue;
        DeviceIteminfo *device = entry.first;
        qDebug() << "onvif probe failed, logging in again:" << device->m_address << device->m_port;
        device->setConnectStatus(kRelogStatus);
        device->replaceSession(false, true, true, false);
    }
    if (m_devices)
        emit m_devices->layoutChanged();
    m_probePending = false;
    m_onvifTimer->start();
}

void KvOnlineOnvifCheck::searchOnlineDev()
{
    // The online tab's own search goes first: try again in 30 s.
    if (m_onlinePage && !m_onlinePage->canBeCloseOrNot()) {
        m_onvifTimer->start();
        return;
    }
    m_searchFinished = false;
    if (m_searchHandle) {
        void *handle = m_searchHandle;
        devBase::searchDevStop(&handle);
        m_searchHandle = nullptr;
    }
    if (m_oemTypeList.isEmpty())
        m_oemTypeList = Widget_Device_Online::oemNames().mid(0, kOnvifOemCount);
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isSorbell)
        m_oemTypeIndex = kOemSorbellIndex;
    if (settings && settings->isNuvix)
        m_oemTypeIndex = kOemNuvixIndex;
    if (settings && settings->isQEL)
        m_oemTypeIndex = kOemQelIndex;
    const QString oem = m_oemTypeList.value(m_oemTypeIndex, QStringLiteral("default"));
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("oem type"), oem}}).toJson(QJsonDocument::Compact);
    _Search_Params_ params;
    params.vendorType = kOnvifSearchKind;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    m_searchHandle = devBase::searchDev(&params);
}

void KvOnlineOnvifCheck::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::LanSearchResult))
        return;
    if (m_searchFinished)
        return; // an answer of a search that was stopped
    const auto *result = static_cast<QDevDataEvent *>(event);
    const QByteArray text(result->data ? result->data : "");
    std::unique_ptr<DevinceInfo> record = KvOnlineFoundList::recordFromSdk(text, int(kOnvifSearchKind));
    if (!record) {
        m_searchFinished = true;
        emit sendTimeout();
        finishOnvifSearchDev();
        return;
    }
    if (createDevInfolist(record.get()))
        m_onlineDevList.push_back(std::move(record));
}

bool KvOnlineOnvifCheck::createDevInfolist(DevinceInfo *record)
{
    // Nameless devices are numbered by the device model's counter, over the whole program run.
    KvOnlineFoundList::cleanRecord(*record, KvEquipmentModel::s_nNullDeviceID);
    for (const auto &known : m_onlineDevList) {
        const bool sameAddress = known->ip == record->ip;
        if (sameAddress && (known->mediaPort == record->mediaPort || known->mac == record->mac))
            return false;
        if (!record->p2pId.isEmpty() && record->p2pId == known->p2pId)
            return false;
    }
    return true;
}

void KvOnlineOnvifCheck::finishOnvifSearchDev()
{
    clearProbes();
    if (m_devices) {
        for (DeviceIteminfo *device : m_devices->devices()) {
            if (!device || device->m_factoryType != kOnvifFactoryType)
                continue;
            bool answered = false;
            for (const auto &found : m_onlineDevList) {
                if (found->ip == device->m_address && found->mediaPort == device->m_port) {
                    answered = true;
                    break;
                }
            }
            if (answered) {
                if (!device->m_logined)
                    device->login(true, true, QString());
                continue;
            }
            bool inUse = false;
            device->delChannel(kAnyChannel, inUse);
            if (device->m_logined && !inUse) {
                auto *socket = new QTcpSocket(this);
                m_probeSocket = socket;
                m_probeSockets[device] = socket;
                socket->connectToHost(device->m_address, device->m_port, QIODevice::ReadWrite,
                                      QAbstractSocket::AnyIPProtocol);
            }
        }
        if (!m_probeSockets.empty())
            m_probePending = true;
    }
    m_onlineDevList.clear();
    m_onvifTimer->start();
}
