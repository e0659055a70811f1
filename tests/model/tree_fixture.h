/*
 * Stands in for the environment that kvTreeModel asks for devices, tables, texts and services, so
 * the model runs without a database or hardware. A test sets public members of the fake to choose
 * answers or failures, acts on the model, then reads the recorded calls back from the same object.
 * The fixture installs the fake, fills it with two devices and a small stored tree, and creates an
 * empty model; the tree appears once load() or loadTested() has run. Devices and rows meant for
 * the loaded tree must therefore be added before that call.
 */
#pragma once
// A device tree on a fake environment: devices made from stored records, a
// group and channel table that hands out IDs (and can be told to fail),
// recorded messages, log entries and service calls.
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvDeviceTreeEnv.h"
#include "kvTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

class kvTreeModelTestAccess {
public:
    // Hands out a reference, so starting or stopping the timer here acts on the model's own timer.
    static QTimer &refreshTimer(kvTreeModel &m) { return m.m_refreshTimer; }
};

namespace treetest {

class FakeEnv : public KvDeviceTreeEnv {
public:
    // ---- devices ----
    DeviceIteminfo *addDevice(quint64 id, quint64 groupId, const QString &name, int type = 5, int channels = 4)
    {
        // The device belongs to devs and the returned pointer is only borrowed. Adding a second
        // device under the same ID destroys the first one, and pointers to it dangle.
        auto dev = std::make_unique<DeviceIteminfo>();
        KvDeviceRecord r;
        r.m_id = qlonglong(id);
        r.m_groupId = groupId;
        r.m_name = name;
        r.m_devType = type;
        r.m_channelNum = uint(channels);
        dev->setStored(r);
        // Read before the move below, which leaves dev empty.
        DeviceIteminfo *p = dev.get();
        devs[id] = std::move(dev);
        return p;
    }
    std::map<quint64, std::unique_ptr<DeviceIteminfo>> devs;
    QSet<quint64> online;
    QMap<quint64, Abilities> abil;
    QMap<quint64, QMap<int, QJsonObject>> libs;
    // The channel number takes the low 8 bits, so it must stay within 0 to 255. Device 2 with
    // channel 1 gives (2 << 8) | 1 = 513.
    QMap<quint64, int> chStates; // (devId << 8 | no) -> state
    QMap<const DeviceIteminfo *, KvDevParamWrap *> wraps;
    bool deviceModel = true;

    bool hasDeviceModel() override { return deviceModel; }
    DeviceIteminfo *deviceById(quint64 id) override
    {
        auto it = devs.find(id);
        return it == devs.end() ? nullptr : it->second.get();
    }
    DeviceIteminfo *deviceByGroupId(quint64 groupId) override
    {
        // A group ID of 0 matches no device, as a device record may hold 0 for "no group". Should
        // two devices share a group, the one with the lower ID answers, because the map is walked
        // in key order.
        for (auto &d : devs)
            if (groupId != 0 && d.second->stored().m_groupId == groupId)
                return d.second.get();
        return nullptr;
    }
    QList<DeviceIteminfo *> devices() override
    {
        QList<DeviceIteminfo *> l;
        for (auto &d : devs)
            l.append(d.second.get());
        return l;
    }
    int loginMode() override { return 0; }
    bool isOnlineDev(const DeviceIteminfo *dev) override { return dev && online.contains(dev->deviceId()); }
    // As the client's environment answers: the device's own login result, 1
    // after a logout (also the logout of a new login in place of the
    // session), 2 after a refused or lost session and before any login; a
    // device a test took off line without a result of its own counts as lost.
    int loginState(const DeviceIteminfo *dev) override
    {
        if (isOnlineDev(dev))
            return 0;
        // For a device that is not in online, a base answer of 0 would contradict the off-line
        // state, so it becomes 2; a 1 from a logout passes through unchanged.
        const int result = KvDeviceTreeEnv::loginState(dev);
        return result == 0 ? 2 : result;
    }
    int chState(const DeviceIteminfo *dev, int no) override
    {
        // A channel without an entry answers -1, which keeps "not set" apart from a stored state
        // of 0.
        return chStates.value((dev->deviceId() << 8) | quint64(no), -1);
    }
    KvDevParamWrap *paramWrap(const DeviceIteminfo *dev) override { return wraps.value(dev, nullptr); }
    Abilities abilities(const DeviceIteminfo *dev) override { return abil.value(dev->deviceId()); }
    QMap<int, QJsonObject> faceLibraries(const DeviceIteminfo *dev) override { return libs.value(dev->deviceId()); }
    int nameMax(const DeviceIteminfo *, int) override { return 24; }

    QList<QPair<quint64, quint64>> released;
    void releaseChannel(DeviceIteminfo *dev, quint64 no) override { released.append({dev->deviceId(), no}); }
    // Like the real device list, the environment owns what the import hands it.
    QList<QPair<DeviceIteminfo *, bool>> importedDevices;
    std::vector<std::unique_ptr<DeviceIteminfo>> importedOwned;
    void addImportedDevice(DeviceIteminfo *dev, bool login) override
    {
        importedDevices.append({dev, login});
        // The vector takes ownership, so the pointers listed in importedDevices stay valid for as
        // long as the fake lives and a test must not delete them.
        importedOwned.emplace_back(dev);
    }
    int staggered = 0;
    void startStaggeredLogin() override { ++staggered; }
    quint64 nextDeviceId = 500;
    bool insertDeviceRow(DeviceIteminfo *dev, kvDataBase *) override
    {
        // The record is read, given the next ID and stored back whole, so the other fields
        // survive. The first imported device gets 500, well away from the fixture's devices 1 and
        // 2.
        KvDeviceRecord r = dev->stored();
        r.m_id = qlonglong(nextDeviceId++);
        dev->setStored(r);
        return true;
    }
    QList<quint64> droppedFromTable;
    void dropDeviceTableChannel(kvChannelData *c) override { droppedFromTable.append(c->getID()); }

    // ---- editions, rights ----
    Editions ed;
    int windows = 16;
    bool sync = false;
    QSet<quint64> noLocalRecordRight;
    Editions editions() override { return ed; }
    int playbackWindows() override { return windows; }
    bool synchronizeNames() override { return sync; }
    bool localRecordRight(kvChannelData *c) override { return !noLocalRecordRight.contains(c->getID()); }
    QList<kvChannelData *> renamedOnDevice;
    void renameOnDevice(DeviceIteminfo *, kvChannelData *c) override { renamedOnDevice.append(c); }

    // ---- texts, messages, icons ----
    QStringList messages;
    // The text carries its own ID, so a test checks which text was asked for and not its wording:
    // ID 1721 gives "T1721".
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void showMessage(const QString &t) override { messages.append(t); }
    // The icons returned below are all empty; a test can only tell them apart by the arguments
    // recorded in these lists.
    QList<QPair<int, int>> statusIconAsks;
    QList<QPair<bool, int>> plainIconAsks;
    QList<int> groupIconAsks;
    QIcon chIconForStatus(int status, int dome) override
    {
        statusIconAsks.append({status, dome});
        return QIcon();
    }
    QIcon chIcon(bool on, int dome) override
    {
        plainIconAsks.append({on, dome});
        return QIcon();
    }
    QIcon grpIcon(int status) override
    {
        groupIconAsks.append(status);
        return QIcon();
    }
    QIcon grpSpeakerIcon(int) override { return QIcon(); }
    QIcon themePng(const QString &) override { return QIcon(); }
    QIcon themeSvg(const QString &) override { return QIcon(); }
    // Channel numbers count from 0 and the names from 1, so NO 2 is called "CH3".
    QString channelDefaultName(kvChannelData *c) override { return QStringLiteral("CH%1").arg(c->getNO() + 1); }

    // ---- log ----
    QStringList log;
    // An entry is the kind, the operation's number and the ID: operation 2 on channel 101 reads
    // "c2:101". The ID is taken at the time of the call, so the entry outlives the node.
    void logGroup(LogOp op, kvGroupData *g) override { log << QStringLiteral("g%1:%2").arg(op).arg(g->getID()); }
    void logChannel(LogOp op, kvChannelData *c) override { log << QStringLiteral("c%1:%2").arg(op).arg(c->getID()); }

    // ---- tables ----
    quint64 nextGroupId = 100;
    // New groups count from 100 and new channels from 1000, clear of the fixture's stored IDs (1
    // to 20 and 101 to 302), so an added row cannot collide with a loaded one.
    quint64 nextChannelId = 1000;
    bool failAddGroup = false;
    bool failModGroup = false;
    bool failModChannel = false;
    bool failAddChannel = false;
    int modGroupCalls = 0;
    int modChannelCalls = 0;
    QList<quint64> deletedChannelRows;
    QList<quint64> deletedGroupRows;
    QList<quint64> channelRights;
    bool dbAddGroup(kvGroupData &g) override
    {
        // A refused insert returns before the counter moves: the group keeps the ID it had, and
        // the next successful insert gets the number this one would have had.
        if (failAddGroup)
            return false;
        g.setID(nextGroupId++);
        return true;
    }
    // Goes through dbAddGroup, so the failure switch and the ID counter are shared by both ways of
    // adding a group.
    bool dbAddGroupOn(kvGroupData &g, kvDataBase *) override { return dbAddGroup(g); }
    bool dbModGroup(kvGroupData &) override
    {
        // Counted before the failure switch is looked at, so the number covers refused writes too.
        ++modGroupCalls;
        return !failModGroup;
    }
    bool dbDelGroup(quint64 id) override
    {
        deletedGroupRows.append(id);
        return true;
    }
    bool dbAddChannel(kvChannelData &c) override
    {
        if (failAddChannel)
            return false;
        c.setID(nextChannelId++);
        return true;
    }
    bool dbAddChannelOn(kvChannelData &c, kvDataBase *) override { return dbAddChannel(c); }
    bool dbModChannel(kvChannelData &) override
    {
        ++modChannelCalls;
        return !failModChannel;
    }
    bool dbDelChannel(quint64 id) override
    {
        deletedChannelRows.append(id);
        return true;
    }
    // Shares its list with dbDelChannel, so single and bulk deletions show up in the order in
    // which they were made.
    void dbDelChannels(QList<quint64> ids, QObject *) override { deletedChannelRows += ids; }
    void insertChannelRights(kvChannelData &c, kvDataBase *) override { channelRights.append(c.getID()); }
    // Jobs run at once, on a connection whose file is not open: the fakes
    // above stand in for its statements, and no transaction begins on it.
    QStringList jobs;
    void postJob(const QString &connection, std::function<void(kvDataBase *)> job) override
    {
        jobs.append(connection);
        // The database object lives only for this call. A job must not keep the pointer, and its
        // effects are complete when postJob returns.
        kvDataBase unopened;
        job(&unopened);
    }
    // The stored tree handed to a load.
    QList<KvGroupRecord> storedGroups;
    QList<KvChannelRecord> storedChannels;
    void loadGroups(QMap<quint64, KvGroupRecord *> &groups, QObject *) override
    {
        // Hands out heap copies, so the loader holds no pointer into storedGroups and the list can
        // serve another load.
        for (const KvGroupRecord &r : storedGroups)
            groups.insert(r.m_id, new KvGroupRecord(r));
    }
    void loadChannels(QMap<quint64, KvChannelRecord *> &channels,
                      QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice, QObject *) override
    {
        for (const KvChannelRecord &r : storedChannels) {
            auto *c = new KvChannelRecord(r);
            // The same record goes into both maps and must be freed only once. The inner map is a
            // multimap because one device channel can be placed several times: 101 and 301 are
            // both device 1, NO 0.
            channels.insert(r.m_id, c);
            byDevice[r.m_deviceId].insert(r.m_no, c);
        }
    }

    // ---- services ----
    QList<quint64> stoppedRecords;
    QList<QPair<quint64, int>> insertedRecords;
    QList<quint64> alarmForgotten;
    QMap<quint64, DeviceIteminfo *> speakers; // channel id -> speaker device
    QMap<quint64, int> previewWindows;
    QList<quint64> restarted;
    void stopLocalRecord(kvChannelData *c) override { stoppedRecords.append(c->getID()); }
    void insertLocalRecordRow(kvChannelData *c, int s) override { insertedRecords.append({c->getID(), s}); }
    void alarmForgetChannel(kvChannelData *c) override { alarmForgotten.append(c->getID()); }
    DeviceIteminfo *relatedSpeaker(kvChannelData *c) override { return speakers.value(c->getID(), nullptr); }
    int previewWindowCount(kvChannelData *c) override { return previewWindows.value(c->getID(), 0); }
    void restartPreviews(kvChannelData *c) override { restarted.append(c->getID()); }
};

inline KvGroupRecord groupRow(quint64 id, const QString &name, quint64 parent, int type = 1)
{
    KvGroupRecord r;
    r.m_id = id;
    r.m_name = name;
    r.m_parentId = parent;
    r.m_groupType = type;
    return r;
}

inline KvChannelRecord channelRow(quint64 id, const QString &name, quint64 group, quint64 dev, quint64 no)
{
    KvChannelRecord r;
    r.m_id = id;
    r.m_name = name;
    r.m_groupId = group;
    r.m_deviceId = dev;
    r.m_no = no;
    return r;
}

// A loaded tree:
//   1 "Devices" (device root)
//     10 "NVR-A"  (device 1): channels 101..104 (NO 0..3)
//     11 "NVR-B"  (device 2): channels 201..202 (NO 0..1)
//   2 "Custom" (custom-group root, type 10)
//     20 "Lobby" (custom, type 2): channels 301 (dev 1 NO 0), 302 (dev 2 NO 1)
class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSignalSpy and queued connections can only copy a signal argument whose type is
        // registered, so this comes before any signal is watched.
        qRegisterMetaType<DeviceIteminfo *>();
        // Installed before the model is constructed, so that model code finds an environment from
        // its first call on.
        kvTreeEnv::install(&env);
        env.addDevice(1, 10, QStringLiteral("NVR-A"));
        env.addDevice(2, 11, QStringLiteral("NVR-B"));
        env.online << 1 << 2;
        env.storedGroups = {groupRow(1, QStringLiteral("Devices"), 0), groupRow(2, QStringLiteral("Custom"), 0, 10),
                            groupRow(10, QStringLiteral("NVR-A"), 1), groupRow(11, QStringLiteral("NVR-B"), 1),
                            groupRow(20, QStringLiteral("Lobby"), 2, 2)};
        // Yields IDs 101 to 104, names A1 to A4 and NO 0 to 3.
        for (quint64 i = 0; i < 4; ++i)
            env.storedChannels.append(channelRow(101 + i, QStringLiteral("A%1").arg(i + 1), 10, 1, i));
        env.storedChannels.append(channelRow(201, QStringLiteral("B1"), 11, 2, 0));
        env.storedChannels.append(channelRow(202, QStringLiteral("B2"), 11, 2, 1));
        env.storedChannels.append(channelRow(301, QStringLiteral("Lobby A1"), 20, 1, 0));
        env.storedChannels.append(channelRow(302, QStringLiteral("Lobby B2"), 20, 2, 1));
        model = std::make_unique<kvTreeModel>();
    }
    void TearDown() override
    {
        // The tester goes first because it watches the model, and the model goes while the
        // environment is still installed. The pointer is cleared last, before env itself is
        // destroyed with the fixture.
        tester.reset();
        model.reset();
        kvTreeEnv::install(nullptr);
    }
    void load()
    {
        // Groups are copied before channels and initModel comes last; tests rely on this one
        // sequence, so keep the order when adding a step.
        model->InitData(nullptr);
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    // Loads with a model tester attached from the start.
    void loadTested()
    {
        // Attached to the still empty model, so the signals sent while the tree is built are
        // checked as well. In Warning mode a finding is a log message and fails no test by itself;
        // the test class has to collect it.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        load();
    }
    // Looks in the channel map, which also holds channels that have no place in the tree; an
    // unknown ID gives null.
    kvChannelData *ch(quint64 id) { return model->getmChannel().value(id, nullptr); }
    kvGroupData *grp(quint64 id) { return model->getGroupByGrpID(id); }
    QModelIndex idx(kvItemData *n) { return model->getModelIndex(n); }
    QStringList childNames(kvItemData *n)
    {
        QStringList l;
        for (kvItemData *c : n->children())
            l << c->itemName();
        return l;
    }

    // Declared before the model, so it is destroyed after it even if TearDown did not run.
    FakeEnv env;
    std::unique_ptr<kvTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace treetest
