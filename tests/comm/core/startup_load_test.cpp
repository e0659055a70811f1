// Start-up load sequence on real databases (encrypted "base", "Alarm",
// "Local" copied from the templates into a temporary folder): the loads
// answer the registry in order and the last step posts 1039 to the window.
#include "DbTestSupport.h"
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "KvEquipmentTable.h"
#include "KvStartupServices.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "TestReceiver.h"
#include "kvgroupChTable.h"
#include "kvgroupTable.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One main window for the whole process: the registry keeps the first one.
TestReceiver &mainWindow()
{
    static TestReceiver *window = [] {
        auto *w = new TestReceiver;
        Model_ServiceLocator::setMainWnd(w);
        return w;
    }();
    return *window;
}

QStringList &steps()
{
    static QStringList list;
    return list;
}

// Posts a completed load from a database worker, as the table classes do.
void answerFrom(const QString &connection, int type, QObject *receiver)
{
    DataBaseWrap::getSqlDB(connection)->postSqlexec([type, receiver](kvDataBase *) {
        kvgroupTable::notifyUI(type, 3, true, receiver);
    });
}

class FakeTree : public KvStartupTree {
public:
    void InitData(QObject *receiver) override
    {
        steps() << "tree.load";
        qDeleteAll(groups);
        groups.clear();
        kvgroupTable().getGroup(groups, receiver, 0);
        kvgroupChTable().getChannel(channels, byDevice, receiver, 0);
    }
    void copyGroupData(bool) override { steps() << QStringLiteral("groups:%1").arg(groups.size()); }
    void copyChannelData() override { steps() << "channels"; }
    void initModel() override { steps() << "tree.initModel"; }
    void initTreeForRecordStategyIDs(const QList<KvLocalRecordPlan *> &) override { steps() << "tree.schedules"; }
    void addAlarmManualTreeForRecordStategy(const QList<KvLocalRecordPlan *> &) override { steps() << "tree.alarmPlans"; }
    QMap<quint64, kvChannelData *> getmChannel() const override { return {}; }
    QMap<quint64, KvGroupRecord *> groups;
    QMap<quint64, KvChannelRecord *> channels;
    QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> byDevice;
};

class FakeSchedules : public KvStartupSchedules {
public:
    void init(QObject *receiver) override
    {
        steps() << "schedules.load";
        answerFrom(QStringLiteral("Local"), kvevent::RecordSchedulesLoaded, receiver);
    }
    QList<KvLocalRecordPlan *> recordPlans() const override { return {}; }
    QList<KvLocalRecordPlan *> alarmManualPlans() const override { return {}; }
};

class FakeEmaps : public KvStartupEmaps {
public:
    void init(QObject *receiver) override
    {
        steps() << "emaps.load";
        answerFrom(QStringLiteral("base"), kvevent::EmapsLoaded, receiver);
        answerFrom(QStringLiteral("base"), kvevent::EmapObjectsLoaded, receiver);
    }
    void createList() override { steps() << "emaps.list"; }
    void initChMap() override { steps() << "emaps.channels"; }
};

class FakeChannelAlarm : public KvStartupChannelAlarm {
public:
    void readAlarmConfig(QObject *receiver) override
    {
        steps() << "alarm.load";
        answerFrom(QStringLiteral("Alarm"), kvevent::ChannelAlarmConfigLoaded, receiver);
    }
    void checkChannelAlarm(const QMap<quint64, kvChannelData *> &) override { steps() << "alarm.check"; }
};

// The loads answer the registry from the database workers. Declared after
// the registry, this waits until every worker has run what was posted to it,
// so that no answer is posted to a registry that is already gone.
struct WorkersDrained {
    ~WorkersDrained()
    {
        for (const char *name : {"base", "Alarm", "Local"})
            DataBaseWrap::getSqlDB(QString::fromLatin1(name))->sendSqlexec([](kvDataBase *) {});
    }
};

class StartupLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainWindow().events.clear();
        steps().clear();
        ASSERT_TRUE(dbs.ok());
        // As start-up does: the registry makes the device table through the device model.
        KvEquipmentModelHooks::install();
        Model_ServiceLocator::kv_nLoginType = 0;
        Model_ServiceLocator::setTreeService(&tree);
        Model_ServiceLocator::setScheduleService(&schedules);
        Model_ServiceLocator::setEmapService(&emaps);
        Model_ServiceLocator::setChannelAlarmService(&alarm);
        Model_ServiceLocator::setLiveViewHooks([this] { return restored; }, [] { steps() << "liveview"; });
    }
    void TearDown() override
    {
        Model_ServiceLocator::setTreeService(nullptr);
        Model_ServiceLocator::setScheduleService(nullptr);
        Model_ServiceLocator::setEmapService(nullptr);
        Model_ServiceLocator::setChannelAlarmService(nullptr);
        Model_ServiceLocator::setLiveViewHooks(nullptr, nullptr);
        KvAppSettings::instance()->isTolva = false;
    }
    void addStoredDevice(const QString &name)
    {
        KvDeviceRecord record;
        record.m_name = name;
        record.m_address = QStringLiteral("10.1.1.9");
        record.m_user = QStringLiteral("admin");
        record.m_password = QStringLiteral("secret");
        bool ok = false;
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](kvDataBase *db) {
            ok = KvEquipmentTable::addDevice(&record, db);
        });
        ASSERT_TRUE(ok);
    }
    bool waitForStartupDone(int count)
    {
        return kvtest::waitUntil([&] { return mainWindow().ofType(kvevent::StartupDone).size() >= count; }, 10000);
    }

    dbtest::Databases dbs;
    FakeTree tree;
    FakeSchedules schedules;
    FakeEmaps emaps;
    FakeChannelAlarm alarm;
    bool restored = false;
};

TEST_F(StartupLoadTest, loads_answer_in_order_and_end_with_1039)
{
    addStoredDevice(QStringLiteral("front door"));
    Model_ServiceLocator services;
    WorkersDrained drained;
    services.createServices();
    services.initServices();
    ASSERT_TRUE(waitForStartupDone(1));
    // 1046 and 1061 come from other workers and may land anywhere after the
    // channel step; the rest is fixed.
    QStringList fixed = steps();
    fixed.removeAll(QStringLiteral("tree.schedules"));
    fixed.removeAll(QStringLiteral("tree.alarmPlans"));
    fixed.removeAll(QStringLiteral("alarm.check"));
    EXPECT_EQ(fixed, (QStringList{"tree.load", "groups:" + QString::number(tree.groups.size()), "channels",
                                  "schedules.load", "emaps.load", "alarm.load", "emaps.list", "emaps.channels",
                                  "liveview", "tree.initModel"}));
    ASSERT_TRUE(kvtest::waitUntil([] { return steps().contains("alarm.check") && steps().contains("tree.alarmPlans"); },
                                  5000));
    EXPECT_LT(steps().indexOf("channels"), steps().indexOf("alarm.check"));
    EXPECT_LT(steps().indexOf("channels"), steps().indexOf("tree.schedules"));
    EXPECT_LT(steps().indexOf("tree.schedules"), steps().indexOf("tree.alarmPlans"));
    EXPECT_TRUE(services.servicesReady());
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    ASSERT_NE(devices, nullptr);
    ASSERT_EQ(devices->devices().size(), 1);
    EXPECT_EQ(devices->devices().first()->stored().m_name, QStringLiteral("front door"));
    EXPECT_EQ(devices->devices().first()->stored().m_password, QStringLiteral("secret"));
    EXPECT_EQ(mainWindow().ofType(kvevent::StartupDone).size(), 1);

    // A second 1030 finds the loaded list emptied: no device is added twice.
    QCoreApplication::postEvent(&services, new QDataBaseEvent(kvevent::DevicesLoaded, 3, true, nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(devices->devices().size(), 1);
    // A load event with another operation code changes nothing.
    steps().clear();
    QCoreApplication::postEvent(&services, new QDataBaseEvent(kvevent::ChannelsLoaded, 4, true, nullptr));
    QCoreApplication::postEvent(&services, new QDataBaseEvent(kvevent::EmapObjectsLoaded, 1, true, nullptr));
    QCoreApplication::processEvents();
    EXPECT_TRUE(steps().isEmpty());
    // A second 1050 logs in and posts 1039 again.
    QCoreApplication::postEvent(&services, new QDataBaseEvent(kvevent::EmapObjectsLoaded, 3, true, nullptr));
    ASSERT_TRUE(waitForStartupDone(2));
}

TEST_F(StartupLoadTest, tolva_or_restored_live_view_is_not_opened_again)
{
    Model_ServiceLocator services;
    WorkersDrained drained;
    services.createServices();
    KvAppSettings::instance()->isTolva = true;
    services.initServices();
    ASSERT_TRUE(waitForStartupDone(1));
    EXPECT_FALSE(steps().contains("liveview"));

    KvAppSettings::instance()->isTolva = false;
    restored = true;
    steps().clear();
    QCoreApplication::postEvent(&services, new QDataBaseEvent(kvevent::EmapObjectsLoaded, 3, true, nullptr));
    ASSERT_TRUE(waitForStartupDone(2));
    EXPECT_FALSE(steps().contains("liveview"));
}

TEST_F(StartupLoadTest, without_tree_and_maps_start_up_still_ends)
{
    Model_ServiceLocator::setTreeService(nullptr);
    Model_ServiceLocator::setEmapService(nullptr);
    Model_ServiceLocator services;
    WorkersDrained drained;
    services.createServices();
    services.initServices();
    ASSERT_TRUE(waitForStartupDone(1));
    EXPECT_TRUE(steps().contains("liveview"));
    EXPECT_FALSE(steps().contains("tree.load"));
}

} // namespace
