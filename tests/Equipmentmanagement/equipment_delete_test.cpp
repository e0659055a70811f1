// KvEquipmentModel deletions on a real "base" database: the rows go in one
// queued task answered by event 1030 operation 2; a device whose worker task
// is running is set aside and deleted on the retry after the task ends.
#include "DbTestSupport.h"
#include "EquipmentModelAids.h"
#include "KvClock.h"
#include "KvCustomEvent.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "StoredDevices.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>

namespace {

struct RecordingEnv : KvEquipmentModelEnv {
    QStringList calls;
    void AddDeviceOperation(DeviceIteminfo *d) override { calls << "add " + d->m_name; }
    void DelDeviceOperation(DeviceIteminfo *d) override { calls << "log " + d->m_name; }
    void ClearDevice(DeviceIteminfo *d) override { calls << "events " + d->m_name; }
    void deleteAlarmDevice(quint64 id) override { calls << QStringLiteral("alarms %1").arg(id); }
    void removeAlarmDev(DeviceIteminfo *d) override { calls << "intake " + d->m_name; }
};

class DeleteTest : public EquipmentModelTest {
protected:
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        ASSERT_TRUE(dbs.ok());
        KvEquipmentModelEnv::install(&env);
    }
    void TearDown() override
    {
        if (blocked)
            release.release();
        for (DeviceIteminfo *device : model->devices())
            device->logout(false, false, false, true);
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        KvEquipmentModelEnv::install(nullptr);
        EquipmentModelTest::TearDown();
    }
    // Stores the devices in TDevice and loads them into the model as start-up does.
    void load(const QStringList &names)
    {
        for (const QString &name : names)
            ASSERT_TRUE(kvtest::storeDevice(name));
        ASSERT_TRUE(kvtest::loadStoredDevices(*model));
        ASSERT_EQ(model->rowCount(), names.size());
    }
    static QStringList storedNames() { return kvtest::storedDeviceNames(); }
    // Gives the device a session whose worker task blocks until release.
    void startBlockingTask(DeviceIteminfo *device)
    {
        device->login(false, true, QString());
        ASSERT_NE(device->m_conn, nullptr);
        FakeSdk::instance().script("kv_set_param", [this](FakeCall &) {
            entered.release();
            release.acquire();
            return std::intptr_t(0);
        });
        kvDevWrap::getDevWrap()->postSetMsgToDev(0, device->m_conn->m_devHandle, 7, QStringLiteral("{}"),
                                                 QStringLiteral("{}"), &taskReceiver);
        ASSERT_TRUE(entered.tryAcquire(1, 5000));
        blocked = true;
    }
    void endBlockingTask(DeviceIteminfo *device)
    {
        release.release();
        blocked = false;
        void *handle = device->m_conn->m_devHandle;
        ASSERT_TRUE(kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->isExecutingTask(handle); }, 5000));
    }

    dbtest::Databases dbs;
    RecordingEnv env;
    dbtest::Receiver page;
    QObject taskReceiver; // the task's result event is not looked at
    QSemaphore entered;
    QSemaphore release;
    bool blocked = false;
};

} // namespace

TEST_F(DeleteTest, batch_sets_aside_a_busy_device_and_retries_it_after_the_task)
{
    load({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DeviceIteminfo *a = model->getDeviceByRow(0);
    DeviceIteminfo *b = model->getDeviceByRow(1);
    a->m_checked = true;
    b->m_checked = true;
    startBlockingTask(b);
    QSignalSpy gone(model.get(), &KvEquipmentModel::devConnectStatusChange);

    EXPECT_TRUE(model->deletepartInfo(&page));
    EXPECT_FALSE(model->isNoExistExecuTaskDev());
    EXPECT_EQ(model->execuTaskDevices(), QList<qulonglong>{b->deviceId()});
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->getDeviceByRow(0), b);
    EXPECT_TRUE(b->m_checked);
    EXPECT_NE(b->m_conn, nullptr);
    EXPECT_EQ(model->getDevItemByID(a->deviceId()), nullptr);
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(env.calls, (QStringList{"events a", QStringLiteral("alarms %1").arg(a->deviceId()), "log a",
                                      "intake a"}));
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_EQ(page.replies.at(0).type, int(kvevent::DevicesLoaded));
    EXPECT_EQ(page.replies.at(0).operation, 2);
    EXPECT_TRUE(page.replies.at(0).result);
    EXPECT_EQ(storedNames(), (QStringList{"b", "c"}));

    // The task ends; the page's retry on CompleteQueryDevInfo deletes b.
    endBlockingTask(b);
    EXPECT_TRUE(model->deletepartInfo(&page));
    EXPECT_TRUE(model->isNoExistExecuTaskDev());
    ASSERT_TRUE(page.waitFor(2));
    EXPECT_EQ(page.replies.at(1).operation, 2);
    EXPECT_EQ(storedNames(), (QStringList{"c"}));
    EXPECT_EQ(model->rowCount(), 1);
    // Deletion drops the object without destroying it.
    EXPECT_EQ(b->m_name, QStringLiteral("b"));
}

TEST_F(DeleteTest, single_deletion_waits_for_the_task_and_a_batch_of_busy_devices_deletes_nothing)
{
    load({QStringLiteral("a"), QStringLiteral("b")});
    DeviceIteminfo *a = model->getDeviceByRow(0);
    startBlockingTask(a);
    EXPECT_FALSE(model->deleteDeviceInfo(0, &page, a));
    EXPECT_EQ(model->pendingDeleteDevice(), a);
    EXPECT_EQ(model->rowCount(), 2);
    a->m_checked = true;
    EXPECT_FALSE(model->deletepartInfo(&page));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(env.calls.isEmpty());

    endBlockingTask(a);
    EXPECT_TRUE(model->deleteDeviceInfo(0, &page, a));
    EXPECT_EQ(model->pendingDeleteDevice(), nullptr);
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_EQ(page.replies.at(0).operation, 2);
    EXPECT_EQ(storedNames(), (QStringList{"b"}));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("a"), QStringLiteral("a")), QStringLiteral("a"));
}

TEST_F(DeleteTest, switch_passes_its_group_among_the_extra_ids)
{
    load({QStringLiteral("switch")});
    DeviceIteminfo *sw = model->getDeviceByRow(0);
    sw->m_devType = 7;
    sw->m_groupId = 4242;
    EXPECT_FALSE(model->deleteDeviceInfo(-1, &page, nullptr)); // no row, no device: nothing
    EXPECT_TRUE(model->deleteDeviceInfo(-1, &page, sw));
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_EQ(page.replies.at(0).ids, QList<quint64>{4242});
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(DeleteTest, edit_stores_the_row_and_rekeys_the_name_map)
{
    load({QStringLiteral("a")});
    DeviceIteminfo *a = model->getDeviceByRow(0);
    a->m_name = QStringLiteral("renamed");
    EXPECT_EQ(model->ModifyDeviceInfo(0, a), 0);
    EXPECT_EQ(storedNames(), QStringList{"renamed"});
    EXPECT_EQ(model->getNewDevName(QStringLiteral("a"), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(model->getNewDevName(QStringLiteral("renamed"), QStringLiteral("renamed")),
              QStringLiteral("renamed(1)"));
}

// Edit Device and Save log the row's device out and in again: its logout
// tells what shows its channels that a new session follows, so the live
// windows keep them for it. A deletion, and a device put in the row of
// another, end the session for good.
TEST_F(DeleteTest, an_edit_in_place_tells_its_logout_that_a_new_session_follows)
{
    load({QStringLiteral("a"), QStringLiteral("b")});
    DeviceIteminfo *a = model->getDeviceByRow(0);
    DeviceIteminfo *b = model->getDeviceByRow(1);
    QList<bool> told;
    QObject receiver;
    for (DeviceIteminfo *d : {a, b})
        QObject::connect(d, &DeviceIteminfo::DevLogout, &receiver, [&told, d](qulonglong, int) {
            told << d->replacesSession();
        });
    a->login(false, true, QString());
    ASSERT_NE(a->m_conn, nullptr);
    const int logins = FakeSdk::instance().count("kv_device_login_ex");
    EXPECT_EQ(model->ModifyDeviceInfo(0, a), 0);
    EXPECT_EQ(told, QList<bool>{true});
    EXPECT_NE(a->m_conn, nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), logins + 1) << "one new login, not two";
    EXPECT_FALSE(a->replacesSession());
    told.clear();
    EXPECT_TRUE(model->deleteDeviceInfo(-1, &page, b));
    EXPECT_EQ(told, QList<bool>{false});
    ASSERT_TRUE(page.waitFor(1));
}

// A device deleted while its delayed login after a password change waits,
// alone or among the checked ones: the deletion ends it with the session,
// and the removed device does not log in in the background. A third
// device's delayed login, started after the deletions, tells when theirs
// would have run.
TEST_F(DeleteTest, a_deleted_device_does_not_log_in_on_its_delayed_login)
{
    load({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    DeviceIteminfo *a = model->getDeviceByRow(0);
    DeviceIteminfo *b = model->getDeviceByRow(1);
    DeviceIteminfo *c = model->getDeviceByRow(2);
    kv::setTimeScale(100);
    for (DeviceIteminfo *d : {a, b}) {
        d->login(false, true, QString());
        ASSERT_NE(d->m_conn, nullptr);
        d->ResetDelayLogin();
    }
    EXPECT_TRUE(model->deleteDeviceInfo(0, &page, a));
    ASSERT_TRUE(page.waitFor(1));
    b->m_checked = true;
    EXPECT_TRUE(model->deletepartInfo(&page));
    ASSERT_TRUE(page.waitFor(2));
    const int logins = FakeSdk::instance().count("kv_device_login_ex");
    c->ResetDelayLogin();
    ASSERT_TRUE(kvtest::waitUntil([&] { return c->m_conn != nullptr; }, 5000));
    QCoreApplication::processEvents();
    kv::setTimeScale(1);
    EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), logins + 1) << "only the stored device logs in";
    EXPECT_EQ(a->m_conn, nullptr);
    EXPECT_EQ(b->m_conn, nullptr);
    EXPECT_EQ(storedNames(), QStringList{"c"});
}

// The live snapshot column drops the entries of a face device when the tree
// model names it: a single deletion names every face device, a batch only
// those logged in; devices without the face operations are never named.
TEST_F(DeleteTest, face_devices_take_their_snapshot_entries_with_them)
{
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *tree = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{tree, tree, tree};
    });
    auto services = std::make_unique<Model_ServiceLocator>();
    services->createServices();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    ASSERT_NE(tree, nullptr);
    qRegisterMetaType<DeviceIteminfo *>();
    QSignalSpy named(tree, &kvTreeModel::removeFaceList);

    load({QStringLiteral("face"), QStringLiteral("plain"), QStringLiteral("faceOn"), QStringLiteral("faceOff"),
          QStringLiteral("plainOn")});
    DeviceIteminfo *face = model->getDeviceByRow(0);
    DeviceIteminfo *plain = model->getDeviceByRow(1);
    DeviceIteminfo *faceOn = model->getDeviceByRow(2);
    DeviceIteminfo *faceOff = model->getDeviceByRow(3);
    DeviceIteminfo *plainOn = model->getDeviceByRow(4);
    face->m_supportFaceOp = true;
    faceOn->m_supportFaceOp = true;
    faceOff->m_supportFaceOp = true;

    EXPECT_TRUE(model->deleteDeviceInfo(-1, &page, face));
    EXPECT_TRUE(model->deleteDeviceInfo(-1, &page, plain));
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.at(0).at(0).value<DeviceIteminfo *>(), face);

    named.clear();
    for (DeviceIteminfo *device : {faceOn, faceOff, plainOn})
        device->m_checked = true;
    faceOn->m_logined = true;
    plainOn->m_logined = true;
    EXPECT_TRUE(model->deletepartInfo(&page));
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.at(0).at(0).value<DeviceIteminfo *>(), faceOn);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_TRUE(page.waitFor(3));

    services.reset();
    Model_ServiceLocator::setTreeModelMaker(nullptr);
}

// A deletion of checked devices from the device table takes with them, from
// the tree the registry holds: their groups and the groups below them, their
// channels (also those placed in a custom group) and every selection of
// those channels; the other device keeps its channels, its selections and
// its local recording ticks, which are set again once for the deletion
// (once per device, a deletion of many devices walked every channel per
// device).
TEST_F(DeleteTest, a_batch_takes_the_devices_groups_channels_and_selections_from_the_tree_and_ticks_once)
{
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *tree = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{tree, tree, tree};
    });
    auto services = std::make_unique<Model_ServiceLocator>();
    services->createServices();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    ASSERT_NE(tree, nullptr);
    load({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    auto group = [&](quint64 id, quint64 parent, const QString &name, int type) {
        auto *g = new kvGroupData;
        g->setID(id);
        g->setParentID(parent);
        g->setTreeItemName(name);
        g->setTreeItemType(type);
        EXPECT_TRUE(tree->addGroup(g, false));
        return g;
    };
    tree->InitRootChild(group(1, 0, QStringLiteral("Devices"), kvTree::DeviceRoot));
    group(2, 0, QStringLiteral("Custom"), kvTree::Group);
    quint64 nextChannel = 1;
    auto channel = [&](quint64 groupId, quint64 deviceId, quint64 no) {
        auto *c = new kvChannelData;
        c->setID(nextChannel++);
        c->setGroupID(groupId);
        c->setDeviceID(deviceId);
        c->setNO(no);
        c->setTreeItemName(QStringLiteral("CH%1").arg(no + 1));
        c->setTreeItemType(kvTree::Channel);
        c->setLocalRecordStrategyID(5);
        EXPECT_TRUE(tree->addChannel(c, false));
        return c;
    };
    QMap<QString, QList<kvChannelData *>> channels;
    for (int row = 0; row < 3; ++row) {
        DeviceIteminfo *device = model->getDeviceByRow(row);
        device->m_groupId = 10 + quint64(row);
        group(device->m_groupId, 1, device->m_name, kvTree::Group);
        group(20 + quint64(row), device->m_groupId, device->m_name + QStringLiteral(" sub"), kvTree::Group);
        for (quint64 no = 0; no < 2; ++no)
            channels[device->m_name] << channel(device->m_groupId, device->deviceId(), no);
        channels[device->m_name] << channel(20 + quint64(row), device->deviceId(), 2);
        channels[device->m_name] << channel(2, device->deviceId(), 0); // a custom placement
    }
    for (const QList<kvChannelData *> &list : qAsConst(channels))
        for (kvChannelData *c : list)
            ASSERT_TRUE(tree->setData(tree->getModelIndex(c), 2, kvTree::PlaybackRole));
    tree->updateTreeForLocalRecordStategyID(5);
    kvChannelData *kept = channels.value(QStringLiteral("b")).first();
    const QModelIndex keptIndex = tree->getModelIndex(kept);
    ASSERT_TRUE(keptIndex.isValid());
    ASSERT_EQ(tree->data(keptIndex, kvTree::LocalRecordRole).toInt(), 2);

    int keptTicks = 0;
    QObject::connect(tree, &QAbstractItemModel::dataChanged, tree,
                     [&](const QModelIndex &from, const QModelIndex &to, const QVector<int> &) {
                         if (from == keptIndex && to == keptIndex)
                             ++keptTicks;
                     });
    model->getDeviceByRow(0)->m_checked = true;
    model->getDeviceByRow(2)->m_checked = true;
    EXPECT_TRUE(model->deletepartInfo(&page));
    ASSERT_TRUE(page.waitFor(1));
    EXPECT_EQ(storedNames(), QStringList{"b"});

    for (quint64 id : {10, 12, 20, 22})
        EXPECT_EQ(tree->getGroupByGrpID(id), nullptr) << id;
    for (quint64 id : {1, 2, 11, 21})
        EXPECT_NE(tree->getGroupByGrpID(id), nullptr) << id;
    QList<kvChannelData *> left = tree->getAllChannel(kvTreeModel::AllChannels);
    std::sort(left.begin(), left.end());
    QList<kvChannelData *> keptChannels = channels.value(QStringLiteral("b"));
    std::sort(keptChannels.begin(), keptChannels.end());
    EXPECT_EQ(left, keptChannels);
    QList<kvChannelData *> selected = tree->playbackList();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, keptChannels);
    EXPECT_EQ(tree->data(tree->getModelIndex(kept), kvTree::LocalRecordRole).toInt(), 2);
    EXPECT_EQ(keptTicks, 1) << "the kept channel's tick is set once for the deletion";

    services.reset();
    Model_ServiceLocator::setTreeModelMaker(nullptr);
}
