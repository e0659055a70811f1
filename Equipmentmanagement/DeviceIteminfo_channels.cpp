// The device's channel list and channel states, channel names (both the
// media-port message and the HTTP OSD requests) and the device page menu with
// the channel configuration that names an NVR's board channels.
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvDeviceOpsServices.h"
#include "KvNetworkSerial.h"
#include "Model_ServiceLocator.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"
#include "kvgroupChTable.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace kvdeviceitem;

namespace {
constexpr int kChannelNameMessage = 573;
constexpr int kLongNameFlag = 165;
constexpr int kDefaultNameMax = 31;
constexpr int kDevTypeIpc = 4;
constexpr int kDevTypeNvr = 3;
constexpr int kWirelessMaskBits = 32;
// Channel states of the ability object.
constexpr int kChStateOnline = 2;
constexpr int kChStateConnect = 3;
constexpr int kChStateSleep = 6;
// Channel status handed to a channel node.
constexpr int kStatusOnline = 0;
constexpr int kStatusOffline = 2;
constexpr int kStatusAsleep = 3;
// Stream types of new channels.
constexpr int kMainStream = 0;
constexpr int kSubStream = 1;
constexpr int kMobileStream = 2;

// The Mirad edition's listed models, whose channels open the main stream
// (the same four as those without the relay-mode notice; the direct login
// knows the first three only).
const QStringList &miradMainStreamModels()
{
    return DeviceIteminfo::editionRules().miradRelayQuietModels;
}

QList<KvChannelRecord *> asRecords(const QList<kvChannelData *> &channels)
{
    QList<KvChannelRecord *> records;
    for (kvChannelData *channel : channels)
        records.append(channel);
    return records;
}

kvChannelData *newChannelNode(QObject *parent)
{
    // The tree installs the factory that makes its channel nodes.
    KvChannelRecord *record = KvDbHooks::newChannel();
    auto *node = dynamic_cast<kvChannelData *>(record);
    if (!node) {
        delete record;
        node = new kvChannelData;
    }
    if (parent)
        node->setParent(parent);
    return node;
}

constexpr int kTextChannel = 1051;
constexpr int kTextIpChannel = 1052;

// Keys of a channel object in channel order: "CH2" before "CH10". (A JSON
// object's own order is by text, which would put CH10 second and give
// channel 2 the board name and the wireless mark of channel 10.)
bool beforeInChannelOrder(const QString &a, const QString &b)
{
    auto split = [](const QString &key, QString *prefix, qulonglong *number) {
        int digits = key.size();
        while (digits > 0 && key.at(digits - 1).isDigit())
            --digits;
        *prefix = key.left(digits);
        bool ok = false;
        *number = key.midRef(digits).toULongLong(&ok);
        return ok;
    };
    QString pa;
    QString pb;
    qulonglong na = 0;
    qulonglong nb = 0;
    const bool hasA = split(a, &pa, &na);
    const bool hasB = split(b, &pb, &nb);
    if (pa != pb || !hasA || !hasB)
        return a < b;
    if (na != nb)
        return na < nb;
    return a < b;
}

} // namespace

// ---------------------------------------------------------------------------
// Channel list and channel states

QString DeviceIteminfo::defaultChannelName(qint64 no) const
{
    if (m_paramWrap && no >= 0 && no <= INT_MAX && m_paramWrap->isZeroChn(int(no)))
        return QStringLiteral("Zero Ch");
    const qint64 local = qint64(m_analogNum) + m_magicChNum;
    if (no < local)
        return QStringLiteral("%1%2").arg(LoadStringFromID(kTextChannel)).arg(no + 1);
    return QStringLiteral("%1%2").arg(LoadStringFromID(kTextIpChannel)).arg(no - local + 1);
}

void DeviceIteminfo::applyNewChannelStreams(kvChannelData *channel, bool direct)
{
    const int configured = settings() ? settings()->gen_liveDefaultStream.value() : kSubStream;
    int stream = kMainStream;
    if (configured == kSubStream)
        stream = kSubStream;
    else if (configured == kMobileStream)
        stream = kMobileStream;
    channel->setStreamType(stream);
    int liveOverride = -1;
    if (m_paramWrap && m_paramWrap->isBatterypowered(channel->getNO()))
        liveOverride = kMainStream;
    if (mirad() && m_paramWrap) {
        if (m_paramWrap->isSupport4KType())
            liveOverride = kSubStream;
        const QStringList models = direct ? QStringList(miradMainStreamModels().mid(0, 3)) : miradMainStreamModels();
        if (models.contains(m_paramWrap->m_DeviceNameType))
            liveOverride = kMainStream;
        else if (m_relayMode)
            liveOverride = kSubStream;
    }
    channel->setForcedStream(liveOverride);
}

bool DeviceIteminfo::updateGroupChannels(int channels, int analogChannels)
{
    const int count = qMax(0, channels);
    if (directMode()) {
        m_channelNum = uint(count);
        m_analogNum = uint(qMax(0, analogChannels));
        for (int c = 0; c < count; ++c) {
            kvChannelData *channel = newChannelNode(this);
            channel->setDeviceID(m_id);
            channel->setNO(quint64(c));
            channel->setTreeItemName(defaultChannelName(qint64(channel->getNO())));
            applyNewChannelStreams(channel, true);
            m_channels.append(channel);
        }
        return true;
    }

    m_newChannels.clear();
    KvDeviceChannelTree *tree = kvdeviceops::channelTree();
    const QMap<int, bool> existing = tree ? tree->updateChannels(m_id, count) : QMap<int, bool>();
    if (m_channelNum > uint(count)) {
        m_channelNum = uint(count);
        return true;
    }
    if (m_analogNum != uint(qMax(0, analogChannels))) {
        m_treeChannels = tree ? tree->getChsForDev(m_id) : QList<kvChannelData *>();
        m_analogNum = uint(qMax(0, analogChannels));
        for (kvChannelData *channel : qAsConst(m_treeChannels))
            channel->setTreeItemName(defaultChannelName(qint64(channel->getNO())));
        if (!m_treeChannels.isEmpty()) {
            QList<KvChannelRecord *> records = asRecords(m_treeChannels);
            kvgroupChTable table;
            table.modChannels(records, this);
        }
    }
    m_channelNum = uint(count);
    for (int c = 0; c < count; ++c) {
        if (existing.contains(c))
            continue;
        kvChannelData *channel = newChannelNode(nullptr);
        channel->setGroupID(m_groupId);
        channel->setDeviceID(m_id);
        channel->setNO(quint64(c));
        channel->setTreeItemName(defaultChannelName(qint64(channel->getNO())));
        applyNewChannelStreams(channel, false);
        m_newChannels.append(channel);
    }
    if (m_newChannels.isEmpty())
        return true;
    QList<KvChannelRecord *> records = asRecords(m_newChannels);
    kvgroupChTable table;
    table.addChannels(records, this);
    return false;
}

void DeviceIteminfo::getChsForDev(QList<kvChannelData *> &out, int channel)
{
    for (kvChannelData *node : qAsConst(m_channels)) {
        if (channel == -1) {
            out.append(node);
        } else if (node->getNO() == quint64(channel)) {
            out.append(node);
            return;
        }
    }
}

int DeviceIteminfo::getChState(int channel)
{
    if (m_devType == kDevTypeIpc)
        return m_logined ? kChStateOnline : -1;
    return m_paramWrap ? m_paramWrap->getChState(channel) : -1;
}

void DeviceIteminfo::updateChannelsStates(int channel, int keepPreview, bool fromChannelState)
{
    QList<kvChannelData *> channels;
    getChsForDev(channels, channel);
    for (kvChannelData *node : qAsConst(channels)) {
        const int no = int(node->getNO());
        const int recordState = m_paramWrap ? m_paramWrap->getRecordState(no) : -1;
        int status = m_loginResult;
        int previewStatus = -1;
        if (fromChannelState) {
            const int state = getChState(no);
            if (state == kChStateOnline || state == kChStateConnect) {
                status = kStatusOnline;
            } else if (state == kChStateSleep) {
                status = kStatusOnline;
                previewStatus = kStatusAsleep;
            } else {
                status = kStatusOffline;
            }
        }
        if (!keepPreview)
            node->syncStatusWithDevice(previewStatus == kStatusAsleep ? kStatusAsleep : status);
        node->synChnAndRecordStatus(status, recordState);
    }
    if (m_loginResult == 0 && directMode()) {
        qDebug() << "open all video begin";
        emit openPreviewForDevLogin(channel);
    }
}

void DeviceIteminfo::delChannel(quint64 channel, bool &inUse)
{
    if (!m_conn)
        return;
    if (inUse)
        emit DevLogout(m_id, int(channel));
    m_conn->delChannel(inUse);
}

// ---------------------------------------------------------------------------
// Channel names

QList<kvChannelData *> DeviceIteminfo::channelsForNames() const
{
    if (directMode())
        return m_channels;
    KvDeviceChannelTree *tree = kvdeviceops::channelTree();
    return tree ? tree->getChannelbyDevID(m_id) : QList<kvChannelData *>();
}

void DeviceIteminfo::applyChannelNames(const QList<kvChannelData *> &channels, bool changed)
{
    if (directMode()) {
        // The main window refreshes its channel list view from the nodes.
        if (Model_ServiceLocator::mainWnd() && settings() && settings()->isNormal)
            QMetaObject::invokeMethod(Model_ServiceLocator::mainWnd(), "SetListViewChannelName", Qt::DirectConnection,
                                      Q_ARG(QList<kvChannelData *>, channels));
        return;
    }
    if (changed && !channels.isEmpty()) {
        QList<KvChannelRecord *> records = asRecords(channels);
        kvgroupChTable table;
        table.modChannels(records, const_cast<DeviceIteminfo *>(this));
        // Every tree on screen shows the nodes' names: the ones already open
        // (live view, playback) repaint the new names now, as after a rename
        // in the client, not only the trees built later.
        if (kvTreeModel *tree = kvTreeModel::getGroupModel())
            for (kvChannelData *channel : channels)
                tree->updateItemIcon(channel);
    }
}

void DeviceIteminfo::queryChName(bool fromDevice)
{
    if (m_realProtocol == kMediaPortProtocol) {
        if (!m_conn)
            return;
        m_chNameFromDev = fromDevice;
        const QJsonObject request{{QStringLiteral("message"), kChannelNameMessage},
                                  {QStringLiteral("type"), 1000},
                                  {QStringLiteral("data"), QString()}};
        m_conn->queryParam(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)),
                           kChannelNameMessage, this);
        return;
    }
    m_chNameFromDev = fromDevice;
    querydevchinfo(QJsonObject(), false);
}

void DeviceIteminfo::updateChNameByDev()
{
    m_nameChannels = channelsForNames();
    const QJsonArray names = m_chNameDoc.array();
    QMap<int, QString> byNumber;
    for (int i = 0; i < names.size(); ++i) {
        const QJsonObject entry = names.at(i).toObject();
        const bool longName = entry.value(QStringLiteral("NewNameFlag")).toInt() == kLongNameFlag;
        byNumber.insert(i, entry.value(longName ? QStringLiteral("NewChName") : QStringLiteral("ChnName")).toString());
    }
    bool changed = false;
    for (kvChannelData *channel : qAsConst(m_nameChannels)) {
        const auto found = byNumber.constFind(int(channel->getNO()));
        if (channel->getNO() > quint64(INT_MAX) || found == byNumber.constEnd())
            continue;
        channel->setTreeItemName(found.value());
        changed = true;
    }
    applyChannelNames(m_nameChannels, changed);
}

QList<kvChannelData *> DeviceIteminfo::renameChannels() const
{
    QList<kvChannelData *> out;
    for (const QPointer<kvChannelData> &channel : m_renameChannels)
        if (channel)
            out.append(channel.data());
    return out;
}

void DeviceIteminfo::setChname(QList<kvChannelData *> channels)
{
    if (!m_conn)
        return;
    QJsonArray names = m_chNameDoc.array();
    if (names.isEmpty())
        return;
    for (kvChannelData *channel : qAsConst(channels)) {
        if (!channel || channel->getDeviceID() != quint64(m_id))
            continue;
        const quint64 n = channel->getNO();
        if (n >= quint64(names.size()))
            continue;
        QJsonObject entry = names.at(int(n)).toObject();
        const bool longName = entry.value(QStringLiteral("NewNameFlag")).toInt() == kLongNameFlag;
        entry.insert(longName ? QStringLiteral("NewChName") : QStringLiteral("ChnName"), channel->itemName());
        names.replace(int(n), entry);
    }
    m_chNameDoc.setArray(names);
    const QJsonObject head{{QStringLiteral("message"), kChannelNameMessage},
                           {QStringLiteral("type"), 2000},
                           {QStringLiteral("data"), QString()}};
    m_conn->setParam(QString::fromUtf8(QJsonDocument(head).toJson(QJsonDocument::Compact)),
                     QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)), kChannelNameMessage,
                     this);
}

namespace {
// The client name of an OSD entry: its "name"."text", else its key.
QString osdName(const QString &key, const QJsonObject &entry)
{
    const QJsonObject name = entry.value(QStringLiteral("name")).toObject();
    const QString text = name.value(QStringLiteral("text")).toString();
    return (name.isEmpty() || text.isEmpty()) ? key : text;
}

// The device's own text of an OSD entry, the key only where the entry has no
// "name": the set sends these texts back, so an empty one must stay empty.
QString osdDeviceText(const QString &key, const QJsonObject &entry)
{
    const QJsonObject name = entry.value(QStringLiteral("name")).toObject();
    return name.isEmpty() ? key : name.value(QStringLiteral("text")).toString();
}
} // namespace

void DeviceIteminfo::analyzeChnNameInfo(QJsonObject reply, int status)
{
    qDebug() << "analyzeChnNameInfo" << 3261 << "ChnNameInfo:" << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (status != kStatusJson || reply.isEmpty())
        return;
    m_chNameInfo = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    m_nameChannels = channelsForNames();
    QMap<QString, QString> names;
    for (auto it = m_chNameInfo.constBegin(); it != m_chNameInfo.constEnd(); ++it)
        names.insert(it.key(), osdName(it.key(), it.value().toObject()));
    bool changed = false;
    for (kvChannelData *channel : qAsConst(m_nameChannels)) {
        const auto found = names.constFind(getBoardChName(int(channel->getNO())));
        if (found == names.constEnd() || found.value() == channel->itemName())
            continue;
        channel->setTreeItemName(found.value());
        changed = true;
    }
    applyChannelNames(m_nameChannels, changed);
}

void DeviceIteminfo::SetChnNameInfo(QJsonObject reply, int status)
{
    qDebug() << "SetChnNameInfo" << 3439 << "ChnNameInfo:" << QJsonDocument(reply).toJson(QJsonDocument::Compact);
    if (status != kStatusJson || reply.isEmpty())
        return;
    QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_chNameInfo = data.value(QStringLiteral("channel_info")).toObject();
    m_nameChannels = channelsForNames();
    QMap<QString, QString> names;
    for (auto it = m_chNameInfo.constBegin(); it != m_chNameInfo.constEnd(); ++it)
        names.insert(it.key(), osdDeviceText(it.key(), it.value().toObject()));
    bool changed = false;
    for (kvChannelData *channel : renameChannels()) {
        const QString key = getBoardChName(int(channel->getNO()));
        const auto found = names.find(key);
        if (found == names.end() || found.value() == channel->itemName())
            continue;
        found.value() = channel->itemName();
        changed = true;
    }
    if (!changed)
        return;
    QJsonObject info = m_chNameInfo;
    for (auto it = info.begin(); it != info.end(); ++it) {
        QJsonObject entry = it.value().toObject();
        QJsonObject name = entry.value(QStringLiteral("name")).toObject();
        if (name.isEmpty() || !names.contains(it.key()))
            continue;
        name.insert(QStringLiteral("text"), names.value(it.key()));
        entry.insert(QStringLiteral("name"), name);
        it.value() = entry;
    }
    data.insert(QStringLiteral("channel_info"), info);
    reply.insert(QStringLiteral("data"), data);
    SetDevChInfo(reply);
}

void DeviceIteminfo::querydevchinfo(QJsonObject body, bool forPage)
{
    m_osdPageRequest = forPage;
    if (m_httpObj)
        postAPI(QStringLiteral("/API/ChannelConfig/OSD/Get"), body, 95, kRequestTimeoutSec);
}

void DeviceIteminfo::SetDevChInfo(QJsonObject body)
{
    m_osdPageRequest = true;
    if (m_httpObj)
        postAPI(QStringLiteral("/API/ChannelConfig/OSD/Set"), body, 96, kRequestTimeoutSec);
}

void DeviceIteminfo::getdeviceChannelName()
{
    if (s_bLogoutAllDev || m_realProtocol == kMediaPortProtocol)
        return;
    postAPI(QStringLiteral("/API/ChannelConfig/OSD/Range"), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}},
            237, kRequestTimeoutSec);
}

void DeviceIteminfo::analysisChannelNameRange(int, QJsonObject reply, int status)
{
    Q_UNUSED(status);
    if (!reply.value(QStringLiteral("result")).toString().contains(QLatin1String("success")))
        return;
    m_chNameRange = reply.value(QStringLiteral("data"))
                        .toObject()
                        .value(QStringLiteral("channel_info"))
                        .toObject()
                        .value(QStringLiteral("items"))
                        .toObject();
    if (Model_ServiceLocator::kv_nLoginType != kAccountMode)
        return;
    KvDeviceChannelTree *tree = kvdeviceops::channelTree();
    if (!tree)
        return;
    for (kvChannelData *channel : tree->getChsForDev(m_id)) {
        const QString name = channel->itemName();
        if (name.isEmpty())
            continue;
        const int max = getNameMax(int(channel->getNO()));
        if (max > 0 && name.size() > max)
            channel->setTreeItemName(kvLineEdit::fitted(name, max, 0));
    }
}

int DeviceIteminfo::getNameMax(int channel)
{
    if (m_chNameRange.isEmpty())
        return kDefaultNameMax;
    const QJsonObject items = m_chNameRange.value(QStringLiteral("CH%1").arg(qint64(channel) + 1))
                                  .toObject()
                                  .value(QStringLiteral("items"))
                                  .toObject();
    const auto textMax = [](const QJsonObject &holder) {
        return holder.value(QStringLiteral("name"))
            .toObject()
            .value(QStringLiteral("items"))
            .toObject()
            .value(QStringLiteral("text"))
            .toObject()
            .value(QStringLiteral("max_len"))
            .toInt();
    };
    int max = 0;
    if (m_devType == kDevTypeIpc) {
        max = textMax(items);
    } else {
        const QJsonObject channelName = items.value(QStringLiteral("channel_name")).toObject();
        max = channelName.isEmpty() ? textMax(items) : channelName.value(QStringLiteral("max_len")).toInt();
    }
    return max > 1 ? max : kDefaultNameMax;
}

QString DeviceIteminfo::getBoardChName(int channel)
{
    const qint64 c = channel;
    if (mirad() || m_devType == 0 || m_devType == kDevTypeIpc)
        return QStringLiteral("CH%1").arg(c + 1);
    if (m_devType == kDevTypeNvr) {
        if (m_hasBoardChNames && channel >= 0 && channel < m_boardChNames.size())
            return m_boardChNames.at(channel);
        return QStringLiteral("CH%1").arg(c + 1);
    }
    const quint32 first = quint32(m_analogNum) + quint32(m_magicChNum);
    if (first == 0)
        return (m_channelNum == 1 ? QStringLiteral("CH%1") : QStringLiteral("IP_CH%1")).arg(c + 1);
    if (quint32(channel) < first)
        return QStringLiteral("CH%1").arg(c + 1);
    return QStringLiteral("IP_CH%1").arg(quint32(channel) - first + 1);
}

QStringList DeviceIteminfo::getChannelListString()
{
    QStringList names;
    for (uint c = 0; c < m_channelNum; ++c)
        names.append(getBoardChName(int(c)));
    return names;
}

// ---------------------------------------------------------------------------
// Device page and channel configuration

void DeviceIteminfo::getDevicePage()
{
    if (s_bLogoutAllDev || !m_httpObj)
        return;
    postAPI(QStringLiteral("/API/Login/DevicePage/Get"), envelope(), 189, kRequestTimeoutSec);
}

void DeviceIteminfo::getChannelConfig()
{
    if (!m_httpObj)
        return;
    postAPI(QStringLiteral("/API/ChannelConfig/ChannelConfig/Get"), envelope(), 188, kRequestTimeoutSec);
}

void DeviceIteminfo::devicePageSlot(int, QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "devicePageSlot" << 1384 << "Get device page failed!";
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    bool aiMenu = false;
    if (data.contains(QStringLiteral("main"))) {
        const QJsonArray items = data.value(QStringLiteral("main")).toArray();
        for (const QJsonValue &itemValue : items) {
            const QJsonObject item = itemValue.toObject();
            const QString title = item.value(QStringLiteral("title")).toString();
            const QJsonArray subs = item.value(QStringLiteral("sub")).toArray();
            if (title == QLatin1String("Display")) {
                for (const QJsonValue &subValue : subs) {
                    const QJsonObject sub = subValue.toObject();
                    if (sub.value(QStringLiteral("title")).toString() != QLatin1String("Channel"))
                        continue;
                    for (const QJsonValue &page : sub.value(QStringLiteral("pages")).toArray()) {
                        if (page.toObject().value(QStringLiteral("title")).toString() == QLatin1String("Channel Config")) {
                            m_hasBoardChNames = true;
                            break;
                        }
                    }
                    break;
                }
                break;
            }
            if (title == QLatin1String("Intelligent")) {
                for (const QJsonValue &subValue : subs) {
                    const QJsonObject sub = subValue.toObject();
                    if (sub.value(QStringLiteral("title")).toString() != QLatin1String("Reporting"))
                        continue;
                    for (const QJsonValue &pageValue : sub.value(QStringLiteral("pages")).toArray()) {
                        const QJsonObject page = pageValue.toObject();
                        if (page.value(QStringLiteral("title")).toString() != QLatin1String("Basic Intelligent"))
                            continue;
                        const QString kind = page.value(QStringLiteral("page")).toString();
                        if (kind == QLatin1String("chn_intelligent_analysis"))
                            m_intelligentPageKind = 1;
                        else if (kind == QLatin1String("ai_cc_statistics"))
                            m_intelligentPageKind = 0;
                        break;
                    }
                }
            } else if (title == QLatin1String("AI")) {
                m_devicePage = subs;
                aiMenu = true;
            }
        }
    }
    if (m_hasBoardChNames)
        getChannelConfig();
    if (aiMenu)
        emit devicePageArrived();
}

void DeviceIteminfo::channelConfigSlot(int, QJsonObject reply, int status)
{
    if (status != kStatusJson) {
        qDebug() << "channelConfigSlot" << 1321 << "Get Channel config failed!";
        return;
    }
    m_wirelessMask = 0;
    m_boardChNames.clear();
    m_wirelessNum = 0;
    m_digitalNum = 0;
    const QJsonObject info = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
    QStringList keys = info.keys();
    std::stable_sort(keys.begin(), keys.end(), beforeInChannelOrder);
    QVector<bool> wireless;
    wireless.reserve(keys.size());
    for (const QString &key : qAsConst(keys)) {
        const QString type = info.value(key).toObject().value(QStringLiteral("camera_type")).toString();
        const bool isWireless = type == QLatin1String("Wireless");
        if (isWireless) {
            m_wirelessMask |= quint64(1) << (wireless.size() % kWirelessMaskBits);
            ++m_wirelessNum;
        } else if (type == QLatin1String("Digital")) {
            ++m_digitalNum;
        }
        wireless.append(isWireless);
    }
    int wirelessBefore = 0;
    int otherBefore = 0;
    for (bool isWireless : qAsConst(wireless)) {
        if (isWireless)
            m_boardChNames.append(QStringLiteral("WIFI_CH%1").arg(++wirelessBefore));
        else
            m_boardChNames.append(QStringLiteral("IP_CH%1").arg(++otherBefore));
    }
}
