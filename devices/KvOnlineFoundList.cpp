#include "KvOnlineFoundList.h"

#include "CXmlLanguage.h"
#include "KvEquipment.h"
#include "KvMulticastExchange.h"
#include "KvOnlineDevicesModel.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace {
constexpr int kIpParts = 4;
constexpr int kDefaultMaxPwdLen = 8;

// The 64-bit device type code read from the text itself: a JSON number in a
// double loses the low bits of every code of the line.
quint64 exactTypeCode(const QByteArray &json)
{
    static const QRegularExpression key(QStringLiteral("\"device type ull\"\\s*:\\s*\"?(\\d+)"));
    const QRegularExpressionMatch m = key.match(QString::fromUtf8(json));
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const quint64 value = m.captured(1).toULongLong(&ok);
    return ok ? value : 0;
}

QString anyText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

int anyInt(const QJsonValue &v)
{
    return v.isString() ? v.toString().toInt() : v.toInt();
}

void takeIfZero(quint32 &row, quint32 value)
{
    if (row == 0 && value != 0)
        row = value;
}
} // namespace

unsigned KvOnlineFoundList::s_nNullDeviceID = 1;

KvOnlineFoundList::KvOnlineFoundList(KvOnlineDevicesModel *model)
    : m_model(model)
{
}

KvOnlineFoundList::~KvOnlineFoundList()
{
    clear();
}

std::unique_ptr<DevinceInfo> KvOnlineFoundList::recordFromSdk(const QByteArray &json, int protocolType)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.isEmpty())
        return nullptr;
    auto d = std::make_unique<DevinceInfo>();
    d->activated = true;
    d->wired = true;
    d->pwdMinLen = 1;
    d->pwdMaxLen = kDefaultMaxPwdLen;
    d->ip = o.value(QStringLiteral("ip")).toString();
    d->mediaPort = quint16(o.value(QStringLiteral("media port")).toInt());
    const int webPort = o.value(QStringLiteral("web port")).toInt();
    d->webPort = webPort == 0 ? kDefaultWebPort : quint16(webPort);
    d->channelNum = quint32(o.value(QStringLiteral("channel number")).toInt());
    d->analogChannelNum = quint32(anyInt(o.value(QStringLiteral("analogy channel number"))));
    d->p2pId = o.value(QStringLiteral("p2p id")).toString();
    d->dns1 = o.value(QStringLiteral("dns1")).toString();
    d->dns2 = o.value(QStringLiteral("dns2")).toString();
    d->mac = o.value(QStringLiteral("mac addr")).toString().replace(QLatin1Char(':'), QLatin1Char('-')).toUpper();
    d->sysChannelNum = quint32(o.value(QStringLiteral("sys_channel_num")).toInt());
    d->name = o.value(QStringLiteral("device name")).toString();
    d->version = o.value(QStringLiteral("device version")).toString();
    d->gateway = o.value(QStringLiteral("gateway")).toString();
    d->netmask = o.value(QStringLiteral("netmask")).toString();
    d->networkMode = o.value(QStringLiteral("network mode")).toString();
    d->deviceTypeText = anyText(o.value(QStringLiteral("device type")));
    d->manufacturer = anyText(o.value(QStringLiteral("manufacture")));
    d->deviceTypeCode = exactTypeCode(json);
    d->protocolType = protocolType;
    qDebug() << "Online IP:" << d->ip << "Online port:" << d->mediaPort << "DevTypeULL :" << d->deviceTypeCode
             << "broadcast mac:" << d->mac << "sys_channel_num:" << d->sysChannelNum;
    return d;
}

KvOnlineFoundList::SdkResult KvOnlineFoundList::addSdkResult(const QByteArray &json, int protocolType)
{
    std::unique_ptr<DevinceInfo> record = recordFromSdk(json, protocolType);
    if (!record)
        return SdkResult::End;
    if (!isScopeByIp(record->ip))
        return SdkResult::Dropped;
    if (!createDevInfoList(record, false))
        return SdkResult::Refused;
    return SdkResult::Accepted;
}

bool KvOnlineFoundList::addMulticastResult(const DevinceInfo &answer)
{
    if (!isScopeByIp(answer.ip))
        return false;
    if (m_multicastMacs.contains(answer.mac)) {
        qDebug() << "switch Device flag true:" << answer.ip << answer.webPort;
        return false;
    }
    auto record = std::make_unique<DevinceInfo>(answer);
    DevinceInfo *kept = record.get();
    if (!createDevInfoList(record, true))
        return false;
    m_multicastFound.append(kept);
    m_multicastMacs.insert(kept->mac);
    return true;
}

void KvOnlineFoundList::cleanRecord(DevinceInfo &d, unsigned &counter)
{
    static const QRegularExpression p2pPattern(QStringLiteral("^[A-Za-z0-9]+$"));
    if (d.p2pId.size() < kMinP2PIdLength || !p2pPattern.match(d.p2pId).hasMatch())
        d.p2pId.clear();
    if (d.name.isEmpty())
        d.name = LoadStringFromID(kNullNameText).replace(QLatin1String("%1"), QString::number(counter++));
}

bool KvOnlineFoundList::createDevInfoList(std::unique_ptr<DevinceInfo> &record, bool fromMulticast)
{
    DevinceInfo &d = *record;
    cleanRecord(d, s_nNullDeviceID);
    if (fromMulticast) {
        for (auto it = m_recordsByMac.find(d.mac); it != m_recordsByMac.end() && it.key() == d.mac; ++it) {
            DevinceInfo *known = it.value();
            known->multicastId = d.multicastId;
            known->peerPublicKey = d.peerPublicKey;
            known->activated = d.activated;
            known->wired = d.wired;
            known->ipcPwdPresent = d.ipcPwdPresent;
        }
    }
    bool sameDevice = false;
    if (KvEquipment *row = firstMatchingRow(d, &sameDevice)) {
        if (sameDevice) {
            if (fromMulticast) {
                row->multicastId = d.multicastId;
                row->multicastKey = d.peerPublicKey;
                row->activated = d.activated;
                row->wired = d.wired;
            }
            if (row->mediaPort == 0 && d.mediaPort != 0)
                row->mediaPort = d.mediaPort;
            if (row->webPort == 0 && d.webPort != 0)
                row->webPort = d.webPort;
            quint32 channels = quint32(row->channelNumber);
            quint32 analog = quint32(row->analogChannelNumber);
            quint32 system = quint32(row->sysChannelNumber);
            takeIfZero(channels, d.channelNum);
            takeIfZero(analog, d.analogChannelNum);
            takeIfZero(system, d.sysChannelNum);
            row->channelNumber = int(channels);
            row->analogChannelNumber = int(analog);
            row->sysChannelNumber = int(system);
            if (row->deviceTypeText.isEmpty())
                row->deviceTypeText = d.deviceTypeText;
            if (row->p2pId.isEmpty() && !d.p2pId.isEmpty()) {
                row->p2pId = d.p2pId;
                m_rowsByP2P.insert(d.p2pId, row);
            }
            if (row->deviceVersion.isEmpty())
                row->deviceVersion = d.version;
            if (row->manufacturer.isEmpty())
                row->manufacturer = d.manufacturer;
            if (!d.name.isEmpty() && (!fromMulticast || row->deviceName.isEmpty()))
                row->deviceName = d.name;
            qDebug() << "same dev name:" << d.name << "ip:" << d.ip << "mac:" << d.mac;
            return false;
        }
        qDebug() << "device p2p conflict dest ip:" << d.ip << "src ip:" << row->ipAddress << "p2pID:" << d.p2pId;
        return false;
    }
    qDebug() << "createDevInfoList"
             << "ip:" << d.ip << " max length:" << d.pwdMaxLen << " min length:" << d.pwdMinLen;
    if (m_model) {
        KvEquipment *row = m_model->addDevice(record.get());
        m_rowsByMac.insert(row->macAddress.toUpper(), row);
        if (!row->p2pId.isEmpty() && !m_rowsByP2P.contains(row->p2pId))
            m_rowsByP2P.insert(row->p2pId, row);
        m_indexedRows = m_model->rowCount();
    }
    m_recordsByMac.insert(d.mac, record.get());
    m_devInfoList.push_back(std::move(record));
    return true;
}

void KvOnlineFoundList::syncRowIndex()
{
    if (!m_model || m_model->rowCount() == m_indexedRows)
        return;
    m_rowsByMac.clear();
    m_rowsByP2P.clear();
    const QList<KvEquipment *> rows = m_model->toList();
    for (KvEquipment *row : rows) {
        const QString mac = row->macAddress.toUpper();
        if (!m_rowsByMac.contains(mac))
            m_rowsByMac.insert(mac, row);
        if (!row->p2pId.isEmpty() && !m_rowsByP2P.contains(row->p2pId))
            m_rowsByP2P.insert(row->p2pId, row);
    }
    m_indexedRows = rows.size();
}

// The first row, in the model's current order, that is the same device (by
// MAC, without case) or holds the record's P2P identifier.
KvEquipment *KvOnlineFoundList::firstMatchingRow(const DevinceInfo &d, bool *sameDevice)
{
    *sameDevice = false;
    if (!m_model)
        return nullptr;
    syncRowIndex();
    KvEquipment *byMac = m_rowsByMac.value(d.mac.toUpper());
    KvEquipment *byP2P = d.p2pId.isEmpty() ? nullptr : m_rowsByP2P.value(d.p2pId);
    if (byMac && byP2P && byMac != byP2P) {
        // Both kinds of match: the earlier row decides, as a walk would.
        const QList<KvEquipment *> rows = m_model->toList();
        if (rows.indexOf(byP2P) < rows.indexOf(byMac))
            return byP2P;
    }
    if (byMac) {
        *sameDevice = true;
        return byMac;
    }
    return byP2P;
}

void KvOnlineFoundList::setSegmentFilter(const QStringList &start, const QStringList &end)
{
    m_segFilter = true;
    m_segStart = start;
    m_segEnd = end;
}

bool KvOnlineFoundList::isScopeByIp(const QString &ip) const
{
    if (!m_segFilter)
        return true;
    const QStringList parts = ip.split(QLatin1Char('.'));
    if (qMin(parts.size(), qMin(m_segStart.size(), m_segEnd.size())) != kIpParts)
        return false;
    for (int i = 0; i < kIpParts - 1; ++i) {
        if (parts.at(i).toInt() != m_segStart.at(i).toInt())
            return false;
    }
    const int last = parts.at(3).toInt();
    return last >= m_segStart.at(3).toInt() && last <= m_segEnd.at(3).toInt();
}

void KvOnlineFoundList::clear()
{
    m_multicastFound.clear();
    m_multicastMacs.clear();
    m_recordsByMac.clear();
    while (!m_devInfoList.empty())
        m_devInfoList.pop_back();
}

DevinceInfo *KvOnlineFoundList::getDevInfoFromId(const QByteArray &id) const
{
    for (const auto &d : m_devInfoList)
        if (d->multicastId == id)
            return d.get();
    return nullptr;
}

DevinceInfo *KvOnlineFoundList::findByMac(const QString &mac) const
{
    for (const auto &d : m_devInfoList)
        if (d->mac == mac)
            return d.get();
    return nullptr;
}

KvEquipment *KvOnlineFoundList::getDevFromId(const QByteArray &id) const
{
    if (!m_model || id.isEmpty())
        return nullptr;
    for (KvEquipment *row : m_model->toList())
        if (row->multicastId == id)
            return row;
    return nullptr;
}
