/*
 * Answers the device tree's questions by passing them on to the equipment model, the device
 * objects and the tables around them. The model is looked up at every call, so a missing model or
 * device gives a null, zero, empty or base class answer. Reads come partly from the device's
 * stored record and partly from its live fields, while changes to the record are made on a copy
 * that is written back whole. The lookup by device group keeps a table between calls, which serves
 * one walk of the tree.
 */
#include "KvDeviceTreeEnv.h"

#include "DeviceIteminfo.h"
#include "KvChannelRightCheck.h"
#include "KvDevParamWrap.h"
#include "KvDeviceHooks.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDevTableModel.h"
#include "kvTreeDeviceLookup.h"

#include <QTimer>
#include <QJsonObject>
#include <algorithm>
#include <climits>

namespace {
KvEquipmentModel *s_model = nullptr;

KvEquipmentModel *equipment()
{
    // The registry is asked again at each call, so a model registered after install() is still
    // found. A model given to setDeviceModel goes before it until null is set.
    return s_model ? s_model : Model_ServiceLocator::getDevicesModel();
}
} // namespace

void KvDeviceTreeEnv::setDeviceModel(KvEquipmentModel *model) { s_model = model; }

void KvDeviceTreeEnv::addImportedDevice(DeviceIteminfo *dev, bool login)
{
    if (KvEquipmentModel *m = equipment())
        m->addDeviceInfo(dev, login);
}

void KvDeviceTreeEnv::sortDevices()
{
    if (KvEquipmentModel *m = equipment())
        m->SortDeviceList();
}

void KvDeviceTreeEnv::startStaggeredLogin()
{
    KvEquipmentModel *m = equipment();
    // Only the timer is started here. Its ticks run the model's loginDevice, which passes over
    // devices that have a session and stops the timer at the end of the list.
    if (m && m->loginTimer())
        m->loginTimer()->start(KvEquipmentModel::kLoginTickMs);
}

namespace {
// The function object is made at the first call, so it exists whenever setSpeakerLookup or
// relatedSpeaker reaches it.
std::function<DeviceIteminfo *(kvChannelData *)> &speakerLookup()
{
    static std::function<DeviceIteminfo *(kvChannelData *)> lookup;
    return lookup;
}
} // namespace

void KvDeviceTreeEnv::setSpeakerLookup(std::function<DeviceIteminfo *(kvChannelData *)> lookup)
{
    speakerLookup() = std::move(lookup);
}

DeviceIteminfo *KvDeviceTreeEnv::relatedSpeaker(kvChannelData *channel)
{
    // The lookup is tested first because calling an empty std::function throws.
    return speakerLookup() ? speakerLookup()(channel) : nullptr;
}

void KvDeviceTreeEnv::install()
{
    // The instance is static since the tree keeps using its address after this function has
    // returned.
    static KvDeviceTreeEnv env;
    kvTreeEnv::install(&env);
}

DeviceIteminfo *KvDeviceTreeEnv::deviceById(quint64 id)
{
    KvEquipmentModel *m = equipment();
    return m ? m->deviceById(id) : nullptr;
}

DeviceIteminfo *KvDeviceTreeEnv::deviceByGroupId(quint64 groupId)
{
    // Group 0 counts as no group. Without this test it would match the first device whose group ID
    // is still 0.
    if (groupId == 0)
        return nullptr;
    KvEquipmentModel *m = equipment();
    if (!m)
        return nullptr;
    // A walk of the whole tree asks this for every group: it is answered from
    // a table made once for the walk, as the search below would answer it.
    if (const quint64 walk = kvtree::DeviceWalk::current()) {
        // The table belongs to one walk number and one model, and a change of either makes it
        // anew. Walk number 0 means that no walk is open and leads to the plain search below.
        if (walk != m_walk || m_walkModel != m) {
            // The first device of a group keeps its place in the table, as the search below also
            // returns the first match. Entries are not refreshed within a walk, so a group ID set
            // meanwhile counts from the next walk on.
            m_byGroup.clear();
            for (DeviceIteminfo *dev : m->devices())
                if (dev && !m_byGroup.contains(deviceGroupId(dev)))
                    m_byGroup.insert(deviceGroupId(dev), dev);
            m_walk = walk;
            m_walkModel = m;
        }
        return m_byGroup.value(groupId, nullptr);
    }
    for (DeviceIteminfo *dev : m->devices())
        if (dev && deviceGroupId(dev) == groupId)
            return dev;
    return nullptr;
}

QList<DeviceIteminfo *> KvDeviceTreeEnv::devices()
{
    KvEquipmentModel *m = equipment();
    if (!m)
        return {};
    QList<DeviceIteminfo *> list = m->devices();
    // The sort works on a copy, so the model's rows keep their order. Devices with equal IDs stay
    // in model order because the sort is stable.
    std::stable_sort(list.begin(), list.end(),
                     [this](DeviceIteminfo *a, DeviceIteminfo *b) { return deviceId(a) < deviceId(b); });
    return list;
}

quint64 KvDeviceTreeEnv::deviceId(const DeviceIteminfo *dev)
{
    return dev ? dev->deviceId() : 0;
}

quint64 KvDeviceTreeEnv::deviceGroupId(const DeviceIteminfo *dev)
{
    return dev ? dev->stored().m_groupId : 0;
}

void KvDeviceTreeEnv::setDeviceGroupId(DeviceIteminfo *dev, quint64 groupId)
{
    if (!dev)
        return;
    // The whole record is copied, changed in one field and stored again, which leaves its other
    // fields as they were.
    KvDeviceRecord record = dev->stored();
    record.m_groupId = groupId;
    dev->setStored(record);
}

QString KvDeviceTreeEnv::deviceName(const DeviceIteminfo *dev)
{
    return dev ? dev->stored().m_name : QString();
}

int KvDeviceTreeEnv::deviceType(const DeviceIteminfo *dev)
{
    return dev ? dev->stored().m_devType : 0;
}

int KvDeviceTreeEnv::channelCount(const DeviceIteminfo *dev)
{
    return dev ? int(dev->stored().m_channelNum) : 0;
}

quint64 KvDeviceTreeEnv::analogChannelCount(const DeviceIteminfo *dev)
{
    return dev ? dev->stored().m_analogNum : 0;
}

bool KvDeviceTreeEnv::isOnlineDev(const DeviceIteminfo *dev)
{
    return dev && dev->isLoggedIn();
}

int KvDeviceTreeEnv::realProtocol(const DeviceIteminfo *dev)
{
    // Without a device the media port is reported, not 0, since 0 would mean HTTP.
    return dev ? dev->m_realProtocol : kMediaPortProtocol;
}

bool KvDeviceTreeEnv::isP2pLogin(const DeviceIteminfo *dev)
{
    // P2P kinds are 1 to 12.
    return dev && dev->stored().m_loginType >= 1 && dev->stored().m_loginType <= 12;
}

int KvDeviceTreeEnv::loginState(const DeviceIteminfo *dev)
{
    return dev ? dev->m_loginResult : kvTreeEnv::loginState(dev);
}

QString KvDeviceTreeEnv::loginStatusText(const DeviceIteminfo *dev)
{
    return dev ? dev->getDevLoginStatus() : QString();
}

int KvDeviceTreeEnv::nameMax(const DeviceIteminfo *dev, int no)
{
    // getNameMax is not a const method, hence the cast. Without a device the base class gives the
    // limit.
    return dev ? const_cast<DeviceIteminfo *>(dev)->getNameMax(no) : kvTreeEnv::nameMax(dev, no);
}

KvDevParamWrap *KvDeviceTreeEnv::paramWrap(const DeviceIteminfo *dev)
{
    // The search covers direct children only, so a wrap that sits deeper in the object tree is not
    // returned.
    return dev ? dev->findChild<KvDevParamWrap *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QObject *KvDeviceTreeEnv::deviceObject(DeviceIteminfo *dev)
{
    return dev;
}

kvTreeEnv::Abilities KvDeviceTreeEnv::abilities(const DeviceIteminfo *dev)
{
    Abilities a;
    if (!dev)
        return a;
    // The face ability comes from the stored record, the other four from the device's live fields.
    a.face = dev->stored().m_supportFaceOp;
    a.humanVehicle = dev->m_supportHumanVehicleSearch;
    a.heatMap = dev->m_supportHeatMap;
    a.crossCount = dev->m_supportAiCC;
    a.plate = dev->m_supportPlate;
    return a;
}

QMap<int, QJsonObject> KvDeviceTreeEnv::faceLibraries(const DeviceIteminfo *dev)
{
    QMap<int, QJsonObject> out;
    if (!dev)
        return out;
    // Keys that do not fit an int are left out. Cut to 32 bits, 4294967297 would become 1 and take
    // the place of library 1.
    for (auto it = dev->m_faceGroups.cbegin(); it != dev->m_faceGroups.cend(); ++it)
        if (it.key() >= INT_MIN && it.key() <= INT_MAX)
            out.insert(int(it.key()), it.value());
    return out;
}

bool KvDeviceTreeEnv::hasOpenStream(DeviceIteminfo *dev, quint64 no)
{
    // delChannel uses the flag both ways: false asks whether the channel is in use, and the answer
    // comes back in the same variable. releaseChannel passes true to have the channel closed.
    bool inUse = false;
    if (dev)
        dev->delChannel(no, inUse);
    return inUse;
}

void KvDeviceTreeEnv::releaseChannel(DeviceIteminfo *dev, quint64 no)
{
    bool release = true;
    if (dev)
        dev->delChannel(no, release);
}

void KvDeviceTreeEnv::renameOnDevice(DeviceIteminfo *dev, kvChannelData *channel)
{
    if (!dev || !channel)
        return;
    // The list must be set before the query is sent, as the answer to the query works from it.
    // Assigning it leaves this channel as the sole entry.
    dev->m_renameChannels = {channel};
    dev->queryChName(false);
}

void KvDeviceTreeEnv::dropDeviceTableChannel(kvChannelData *channel)
{
    if (kvDevTableModel *table = kvDevTableModel::getDevTableModel())
        table->delChnbydev(channel);
}

bool KvDeviceTreeEnv::insertDeviceRow(DeviceIteminfo *dev, kvDataBase *db)
{
    if (!dev || !db)
        return false;
    // The table gets a copy of the record by pointer, and the device takes that copy over only
    // once the row is written. A failed insert leaves the device unchanged.
    KvDeviceRecord record = dev->stored();
    if (!KvEquipmentTable::addDevice(&record, db))
        return false;
    dev->setStored(record);
    return true;
}

void KvDeviceTreeEnv::addAlarmConfigRows(kvDataBase *db, const QList<kvChannelData *> &channels)
{
    // With no hooks installed, no alarm rows are written and the import goes on.
    if (KvDeviceHooks *h = DeviceIteminfo::hooks())
        h->addAlarmConfig(db, channels);
}

bool KvDeviceTreeEnv::localRecordRight(kvChannelData *channel)
{
    return kvChannelAllowed(KvCurUserRight::ChannelRight::LocalRecordSchedule, channel);
}

bool KvDeviceTreeEnv::playbackRight(kvChannelData *channel)
{
    return kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, channel);
}
