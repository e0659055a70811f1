// The device tree over the environment that start-up installs
// (KvDeviceTreeEnv): what the tree shows and does for a device comes from the
// device object, its HTTP device (scripted on loopback) and its session.
#include "DbTestSupport.h"
#include "DeviceOpsTestAids.h"
#include "FakeSdk.h"
#include "KvAppSettings.h"
#include "KvDeviceTreeEnv.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvChannelData.h"
#include "kvDevTableModel.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"
#include "kvTreeDeviceLookup.h"
#include "kvTreeModelProxy.h"

#include <QJsonArray>
#include <QMutex>
#include <cstring>

using namespace devops;

namespace {
// Links the two sides: it is both the ID of the tree group and the m_groupId of the device, and
// the environment finds a group's device by this match.
constexpr quint64 kDeviceGroup = 10;
// Upper limit for polling. The waits end as soon as their condition holds, so a large value costs
// time just when a test fails.
constexpr int kWaitMs = 10000;
} // namespace

// Fixture with a real device list and a real tree joined by IDs: root 1 holds group 10, which
// belongs to device 7 and holds its channel number 0. The tree reaches the device through the
// installed environment, so tests change the device and then look at the tree, or the other way
// round.
class DeviceTreeEnvTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        // Checked before anything else, since the set-up below stores a channel and needs working
        // databases.
        ASSERT_TRUE(dbs.ok());
        DeviceOpsTest::SetUp();
        // The setting lives outside the fixture. It is removed here and again in TearDown, so that
        // each test starts from the default whatever ran before.
        KvAppSettingItemBase::settings()->remove(QStringLiteral("gen/synchronize"));
        // The environment and its device list are in place before the first node is added, so the
        // tree can ask about a device from the start.
        KvDeviceTreeEnv::install();
        KvDeviceTreeEnv::setDeviceModel(&devices);
        device->m_devType = 4;
        device->m_channelNum = 1;
        device->m_groupId = kDeviceGroup;
        devices.addDeviceInfo(device.get(), false);

        auto *root = new kvGroupData;
        root->setID(1);
        root->setTreeItemName(QStringLiteral("root"));
        root->setTreeItemType(kvTree::DeviceRoot);
        tree.addGroup(root, false);
        tree.InitRootChild(root);
        group = new kvGroupData;
        group->setID(kDeviceGroup);
        group->setParentID(1);
        group->setTreeItemName(QStringLiteral("front"));
        group->setTreeItemType(kvTree::Group);
        ASSERT_TRUE(tree.addGroup(group, false));
        channel = new kvChannelData;
        // Number 0 is the first channel. The device's HTTP interface counts from one, so the same
        // channel is "CH1" in the replies and requests below.
        channel->setGroupID(kDeviceGroup);
        channel->setDeviceID(7);
        channel->setNO(0);
        channel->setTreeItemName(QStringLiteral("Old"));
        channel->setTreeItemType(kvTree::Channel);
        ASSERT_TRUE(tree.addChannel(channel, true)); // stored: it gets its row ID
        kvTreeModel::setGroupModel(&tree);
    }
    // Takes the global pointers back while the objects behind them still exist: the tree, the
    // device list and the environment are process-wide, but tree and devices are members that go
    // away with the fixture.
    void TearDown() override
    {
        kvTreeModel::setGroupModel(nullptr);
        // Some tests create a session by hand. It is destroyed before the fake SDK is reset, and
        // the device's pointer is cleared first so that the device does not keep a dangling
        // session.
        if (device->m_conn) {
            devBase *conn = device->m_conn;
            device->m_conn = nullptr;
            devBase::destroyDev(&conn);
        }
        FakeSdk::instance().reset();
        KvDeviceTreeEnv::setDeviceModel(nullptr);
        kvTreeEnv::install(nullptr);
        KvAppSettingItemBase::settings()->remove(QStringLiteral("gen/synchronize"));
        DeviceOpsTest::TearDown();
    }
    // Looked up anew for each use, because a plain QModelIndex must not be kept across changes of
    // the model. Needs channel to be set, so it is not for use after a deletion.
    QModelIndex channelIndex() { return tree.getModelIndex(channel); }
    // Reads the names from the database and not from the tree, to show that a change was really
    // stored. The write may come later than the change in the tree, so callers poll this.
    static QStringList storedNames()
    {
        return dbtest::baseRows(QStringLiteral("SELECT Name FROM TGroupChannel ORDER BY ID"));
    }

    // Members are destroyed in reverse order, so the databases declared first outlast the device
    // list and the tree.
    dbtest::Databases dbs;
    KvEquipmentModel devices;
    kvTreeModel tree;
    // Plain pointers to nodes that live in the tree. A test that deletes the channel through the
    // tree sets its pointer to null, as the node is then gone.
    kvGroupData *group = nullptr;
    kvChannelData *channel = nullptr;
};

TEST_F(DeviceTreeEnvTest, renaming_a_channel_in_the_tree_writes_the_name_to_the_device_when_names_are_kept_in_step)
{
    // The device answers with its present name, "Old". The client needs this answer before it
    // writes, since the new name goes into the settings just read.
    replies.insert(QStringLiteral("/API/ChannelConfig/OSD/Get"),
                   osdReply(QJsonObject{{QStringLiteral("CH1"), osdName(QStringLiteral("Old"))}}));
    struct Case {
        bool synchronize;
        int status; // the channel's preview status
        QString name;
        bool written;
    };
    // Online (1) and sleeping (6) channels are renamed on the device; an
    // offline one (0) and the setting left off keep the name in the client.
    const QList<Case> cases{{false, 1, QStringLiteral("Gate"), false},
                            {true, 0, QStringLiteral("Yard"), false},
                            {true, 1, QStringLiteral("Porch"), true},
                            {true, 6, QStringLiteral("Drive"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/synchronize"), c.synchronize);
        channel->setPreviewStatus(c.status, false);
        ASSERT_EQ(channel->getPreviewStatus(), c.status);
        // Requests of the previous case are dropped, so the counts and positions below belong to
        // this rename alone.
        server.requests.clear();
        // The name in the tree changes within this call. The database row and the requests to the
        // device follow later and are waited for.
        ASSERT_TRUE(tree.setData(channelIndex(), c.name, Qt::EditRole));
        EXPECT_EQ(channel->itemName(), c.name);
        ASSERT_TRUE(kvtest::waitUntil([&] { return storedNames() == QStringList{c.name}; }, kWaitMs));
        // That nothing is sent cannot be waited for, so settle gives a stray request time to show
        // up before the list is checked.
        if (!c.written) {
            settle();
            EXPECT_TRUE(server.requests.isEmpty()) << paths().join(QLatin1Char(' ')).toStdString();
            continue;
        }
        // A rename on the device is a read followed by a write: Get first, then Set.
        ASSERT_TRUE(kvtest::waitUntil([&] { return server.requests.size() == 2; }, kWaitMs));
        EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/ChannelConfig/OSD/Get"),
                                        QStringLiteral("/API/ChannelConfig/OSD/Set")}));
        // body(1) is the second request, the Set. Its whole "CH1" object is compared, so a setting
        // lost or altered on the way would fail the test just like a wrong name.
        const QJsonObject sent =
            body(1).value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info")).toObject();
        EXPECT_EQ(sent.value(QStringLiteral("CH1")).toObject(), osdName(c.name));
    }
}

TEST_F(DeviceTreeEnvTest, a_channel_deleted_before_the_device_answers_is_not_written)
{
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/synchronize"), true);
    // The server leaves the Get unanswered, which holds the rename halfway: the request is out,
    // and the name is not yet written.
    silent << QStringLiteral("/API/ChannelConfig/OSD/Get");
    channel->setPreviewStatus(1, false);
    ASSERT_TRUE(tree.setData(channelIndex(), QStringLiteral("Gate"), Qt::EditRole));
    // The deletion has to come after the request was sent. Deleting earlier would test a rename
    // that never started.
    ASSERT_TRUE(kvtest::waitUntil([&] { return server.requests.size() == 1; }, kWaitMs));
    tree.delChannel(channel->getID());
    channel = nullptr;
    // The answer arrives after the node is gone: nothing is sent, nothing breaks.
    device->recHttpResp(95, osdReply(QJsonObject{{QStringLiteral("CH1"), osdName(QStringLiteral("Old"))}}), 0);
    settle();
    // The one request is the Get from before the deletion; a Set would make it two.
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(DeviceTreeEnvTest, the_group_tip_names_the_devices_login_status_and_channel_names_follow_its_limit)
{
    device->m_connectStatus = 1;
    const QModelIndex groupIndex = tree.getModelIndex(group);
    // The tip has three lines: the group's name, a label with the kind of connection, and a label
    // with the status. In the second check login type 3 changes the text of the second line and
    // status 0 that of the third, while the labels stay.
    EXPECT_EQ(tree.data(groupIndex, Qt::ToolTipRole).toString(),
              QStringLiteral("front\n") + T(566) + QLatin1Char(' ') + T(1185) + QLatin1Char('\n') + T(722) + QLatin1Char(' ') + T(68));
    device->m_loginType = 3; // a P2P kind
    device->m_connectStatus = 0;
    EXPECT_EQ(tree.data(groupIndex, Qt::ToolTipRole).toString(),
              QStringLiteral("front\n") + T(566) + QLatin1Char(' ') + T(1184) + QLatin1Char('\n') + T(722) + QLatin1Char(' ') + T(66));

    // Until the device tells its limit the editor takes 31 characters; then the device's.
    EXPECT_EQ(tree.data(channelIndex(), kvTree::NameLimitRole).toInt(), 31);
    // The limit lies deep in the range reply: the "text" item under "name" holds max_len 16.
    const QJsonObject textLimit{{QStringLiteral("max_len"), 16}};
    const QJsonObject range = nameRangeReply(QJsonObject{
        {QStringLiteral("name"),
         QJsonObject{{QStringLiteral("items"), QJsonObject{{QStringLiteral("text"), textLimit}}}}}});
    replies.insert(QStringLiteral("/API/ChannelConfig/OSD/Range"), range);
    // Starts the query. The answer comes later, so the role is polled until it changes from 31 to
    // 16.
    device->getdeviceChannelName();
    ASSERT_TRUE(kvtest::waitUntil([&] { return tree.data(channelIndex(), kvTree::NameLimitRole).toInt() == 16; },
                                  kWaitMs));
}

// The tree keeps copies of the device's state. updateGrpIconStatusForDev fills the group and
// updateChStates the channels, so both have to be called after a change on the device before the
// nodes show it.
TEST_F(DeviceTreeEnvTest, the_device_group_takes_the_devices_abilities_and_its_channels_its_login_state)
{
    device->m_logined = true;
    device->m_loginResult = 0;
    device->m_supportHumanVehicleSearch = true;
    device->m_supportHeatMap = true;
    // The one ability left off, so the check below can tell a copied flag from a group that simply
    // allows everything.
    device->m_supportAiCC = false;
    device->m_supportPlate = true;
    tree.updateGrpIconStatusForDev(device.get());
    EXPECT_EQ(group->getStatus(), 0);
    EXPECT_TRUE(group->humanVehicleCapable);
    EXPECT_TRUE(group->heatMapCapable);
    EXPECT_FALSE(group->crossCountCapable);
    EXPECT_TRUE(group->plateCapable);
    tree.updateChStates(device.get(), -1, false, 0);
    EXPECT_TRUE(channel->getOnline());

    // Logged out by the user (1) or lost (2): offline either way; a channel
    // shown live stays "offline and playing" (3) only when the link was lost.
    struct Case {
        int state;
        int statusAfter;
    };
    // With the channel playing (2), a user logout ends at 0 and a lost link at 3. The last case
    // starts from offline (0) with the device logged in again and ends at 1, so the way back is
    // covered too.
    for (const Case &c : {Case{1, 0}, Case{2, 3}, Case{0, 1}}) {
        SCOPED_TRACE(c.state);
        channel->setPreviewStatus(c.state == 0 ? 0 : 2, false); // 2: online and playing
        device->m_logined = c.state == 0;
        device->m_loginResult = c.state;
        tree.updateGrpIconStatusForDev(device.get());
        tree.updateChStates(device.get(), -1, false, 0);
        EXPECT_EQ(group->getStatus(), c.state == 0 ? 0 : 1);
        EXPECT_EQ(channel->getOnline(), c.state == 0);
        EXPECT_EQ(channel->getPreviewStatus(), c.statusAfter);
    }
}

TEST_F(DeviceTreeEnvTest, a_channel_with_an_open_live_view_is_reported_and_its_deletion_closes_it)
{
    device->m_conn = devBase::createDev(0);
    ASSERT_NE(device->m_conn->m_devHandle, nullptr);
    // Checked before the preview starts, so the later true is known to come from the open view.
    EXPECT_FALSE(tree.hasSteramForCurGroup(group));
    _Stream_Params_ param;
    param.receiver = device.get();
    // Channel 0 here is the number of the fixture's channel; the tree matches an open view to a
    // node by it.
    param.json = "{\"channel\":0}";
    void *session = device->m_conn->startPreview(param);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(tree.hasSteramForCurGroup(group)); // the device group page warns before deleting

    // The device group page's table shows the channel; deleting it there
    // tells the pages showing it to close it and drops the row.
    kvDevTableModel *table = kvDevTableModel::getDevTableModel();
    table->updataChannelInfo({channel});
    ASSERT_EQ(table->rowCount(), 1);
    QSignalSpy closed(device.get(), SIGNAL(DevLogout(qulonglong, int)));
    // Read now, because the node no longer exists after delChannel.
    const quint64 id = channel->getID();
    tree.delChannel(id);
    channel = nullptr;
    ASSERT_EQ(closed.size(), 1);
    // The signal names the view to close by device ID 7 and channel number 0, not by the channel's
    // row ID.
    EXPECT_EQ(closed.first().at(0).toULongLong(), 7u);
    EXPECT_EQ(closed.first().at(1).toInt(), 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return storedNames().isEmpty(); }, kWaitMs));
    // The spy merely records the signal and closes nothing, so the test ends the session itself
    // before TearDown destroys the connection.
    device->m_conn->stopPreview(session);
}

TEST_F(DeviceTreeEnvTest, deleting_the_device_drops_its_channels_from_the_device_group_table)
{
    kvDevTableModel *table = kvDevTableModel::getDevTableModel();
    table->updataChannelInfo({channel});
    ASSERT_EQ(table->rowCount(), 1);
    QList<quint64> ids;
    // Deletes by device ID and reports the row IDs of the removed channels through ids. The table
    // is emptied in the same call, so no waiting is needed.
    tree.delChnByDevID(7, ids);
    channel = nullptr;
    EXPECT_EQ(ids.size(), 1);
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(DeviceTreeEnvTest, a_media_port_device_gets_the_renamed_channels_name_in_its_channel_name_message)
{
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("gen/synchronize"), true);
    // Value 2 is the media port. The rename then goes through the SDK's parameter calls instead of
    // the HTTP requests of the first test.
    device->m_realProtocol = 2;
    device->m_conn = devBase::createDev(0);
    // The device's channel-name document: channel 0 keeps its long name.
    const QByteArray names = QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("NewNameFlag"), 165},
                                                                  {QStringLiteral("NewChName"), QStringLiteral("Old")},
                                                                  {QStringLiteral("ChnName"), QStringLiteral("O")}}})
                                 .toJson(QJsonDocument::Compact);
    // Plays the SDK's query. It returns -1 while the caller's buffer is not larger than the
    // document, so one of exactly names.size() bytes is refused too; otherwise it copies the text
    // and returns 0. names is captured by value, so the script does not depend on the local
    // variable.
    FakeSdk::instance().script("kv_query_param", [names](FakeCall &call) {
        if (call.numbers.empty() || call.numbers[0] <= names.size())
            return std::intptr_t(-1);
        memcpy(call.pointers[1], names.constData(), size_t(names.size()));
        return std::intptr_t(0);
    });
    QStringList sets;
    QMutex setsMutex;
    // May run on a worker thread while the test polls, hence the mutex around sets. Both are
    // captured by reference and must outlive the last call.
    FakeSdk::instance().script("kv_set_param", [&](FakeCall &call) {
        QMutexLocker lock(&setsMutex);
        sets << QString::fromStdString(call.texts.at(1));
        return std::intptr_t(0);
    });
    channel->setPreviewStatus(1, false);
    ASSERT_TRUE(tree.setData(channelIndex(), QStringLiteral("Gate"), Qt::EditRole));
    ASSERT_TRUE(kvtest::waitUntil([&] { QMutexLocker lock(&setsMutex); return !sets.isEmpty(); }, kWaitMs));
    QMutexLocker lock(&setsMutex);
    const QJsonArray written = QJsonDocument::fromJson(sets.first().toUtf8()).array();
    ASSERT_EQ(written.size(), 1);
    // The entry is changed, not rebuilt: the long name becomes "Gate" and the short "ChnName"
    // keeps its "O".
    EXPECT_EQ(written.at(0).toObject().value(QStringLiteral("NewChName")).toString(), QStringLiteral("Gate"));
    EXPECT_EQ(written.at(0).toObject().value(QStringLiteral("ChnName")).toString(), QStringLiteral("O"));
    // Released before the wait, since a further kv_set_param call would need the mutex and the
    // task could then never finish.
    lock.unlock();
    void *handle = device->m_conn->m_devHandle;
    // Waits until no task uses the handle, because TearDown destroys the session and the script
    // above refers to locals of this test.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->isExecutingTask(handle); }, kWaitMs));
}

TEST_F(DeviceTreeEnvTest, the_face_picture_tree_lists_the_devices_face_libraries)
{
    device->CreateConnection(); // as a stored device gets it: the ability object
    ASSERT_NE(device->m_paramWrap, nullptr);
    // The ability object is initialised from a login reply, so the face ability is given as the
    // reply's key.
    QJsonObject login{{QStringLiteral("support_face_config"), true}};
    device->m_paramWrap->init(4, login, 0, true);
    device->m_logined = true;
    device->m_faceGroups = {{1, QJsonObject{{QStringLiteral("Id"), 1}, {QStringLiteral("Name"), QStringLiteral("Staff")}}},
                            {2, QJsonObject{{QStringLiteral("Id"), 2}, {QStringLiteral("Name"), QStringLiteral("Stranger")}}},
                            {4, QJsonObject{{QStringLiteral("Id"), 4}, {QStringLiteral("Name"), QStringLiteral("Block")}}},
                            {9, QJsonObject{{QStringLiteral("Id"), 9}, {QStringLiteral("Name"), QStringLiteral("Guests")}}}};
    // The face tree is added as one more top-level row, so the old row count is also the index of
    // the new row.
    const int before = tree.rowCount();
    tree.initFaceDevModel();
    ASSERT_EQ(tree.rowCount(), before + 1);
    const QModelIndex faceGroup = tree.index(before, 0);
    EXPECT_EQ(tree.data(faceGroup, Qt::DisplayRole).toString(), QStringLiteral("front"));
    QStringList entries;
    for (int r = 0; r < tree.rowCount(faceGroup); ++r)
        entries << tree.data(tree.index(r, 0, faceGroup), Qt::DisplayRole).toString();
    // The captured faces first, then the libraries by key; strangers and key 4 have none.
    EXPECT_EQ(entries, (QStringList{T(913), QStringLiteral("Staff"), QStringLiteral("Guests")}));
    tree.delFaceDevModel();
    EXPECT_EQ(tree.rowCount(), before);
}

TEST_F(DeviceTreeEnvTest, the_ai_pages_device_trees_show_the_device_by_the_abilities_it_reports)
{
    device->m_logined = true;
    device->m_loginResult = 0;
    device->m_realProtocol = 0; // HTTP
    struct Case {
        kvTreeModelProxy::rexType kind;
        // A pointer to the device's flag, so one loop can switch the ability that belongs to each
        // page kind.
        bool DeviceIteminfo::*ability;
    };
    const Case cases[] = {{kvTreeModelProxy::rexCrossCount, &DeviceIteminfo::m_supportAiCC},
                          {kvTreeModelProxy::rexLicensePlate, &DeviceIteminfo::m_supportPlate}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        kvTreeModelProxy proxy(false);
        proxy.setSourceModel(&tree);
        proxy.setRexType(c.kind);
        // First off, then on, through the same proxy: the group has to appear after the change and
        // not just when the proxy is made.
        for (bool able : {false, true}) {
            device->m_supportAiCC = device->m_supportPlate = false;
            device.get()->*(c.ability) = able;
            // Two steps are needed: the device's flag is first copied to the group, and then the
            // proxy filters again on the group's copy.
            tree.updateGrpIconStatusForDev(device.get());
            proxy.update();
            // mapFromSource gives an invalid index for a row that is filtered out, so validity
            // stands for being shown.
            EXPECT_EQ(proxy.mapFromSource(tree.getModelIndex(group)).isValid(), able);
        }
    }
    // A licence-plate device reached over the media port has no plate page.
    device->m_supportPlate = true;
    device->m_realProtocol = 2;
    tree.updateGrpIconStatusForDev(device.get());
    kvTreeModelProxy proxy(false);
    proxy.setSourceModel(&tree);
    proxy.setRexType(kvTreeModelProxy::rexLicensePlate);
    proxy.update();
    EXPECT_FALSE(proxy.mapFromSource(tree.getModelIndex(group)).isValid());
}

// A walk of the whole tree (a re-filter) answers each group's device from a
// table made once for the walk, the device the search of the device list
// finds; a change of the devices between walks is seen by the next walk, and
// a group without a device has none.
TEST_F(DeviceTreeEnvTest, a_walk_of_the_tree_finds_each_groups_device_as_the_device_list_does)
{
    kvTreeEnv *env = kvTreeEnv::instance();
    {
        // The walk lasts as long as this object, so the braces set its extent. Leaving the inner
        // block ends the nested object, and the outer walk goes on.
        const kvtree::DeviceWalk walk;
        EXPECT_EQ(env->deviceByGroupId(kDeviceGroup), device.get());
        EXPECT_EQ(env->deviceByGroupId(11), nullptr);
        {
            const kvtree::DeviceWalk inner; // within the outer walk: the same table
            EXPECT_EQ(env->deviceByGroupId(kDeviceGroup), device.get());
        }
    }
    // Changed with no walk open, so no table made earlier can still be in use.
    device->m_groupId = 11;
    EXPECT_EQ(env->deviceByGroupId(11), device.get()) << "outside a walk the list is searched";
    {
        const kvtree::DeviceWalk walk;
        EXPECT_EQ(env->deviceByGroupId(11), device.get()) << "the next walk sees the change";
        // The old group must now have no device. A table kept from the first walk would still give
        // one here.
        EXPECT_EQ(env->deviceByGroupId(kDeviceGroup), nullptr);
    }
    device->m_groupId = kDeviceGroup;
}
