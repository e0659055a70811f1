// The channel alarm service: records kept once per owner, saves of GUI-side
// copies, the alarm recording count and the armed test through the schedule list.
#include "AlarmDbFixture.h"
#include "KvAlarmScheduleTable.h"
#include "KvScheduleModel.h"
#include "KvSharedModelServices.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace {

class ChannelAlarmServiceTest : public AlarmDbTest {
protected:
    void SetUp() override
    {
        AlarmDbTest::SetUp();
        db()->sendSqlexec([](kvDataBase *d) { KvChannelAlarmConfigTable::repairAlarmObjTable(d); });
        service = std::make_unique<kvChannelAlarm>();
    }
    void TearDown() override
    {
        service.reset();
        qDeleteAll(kvChannelAlarm::m_alarmChs);
        kvChannelAlarm::m_alarmChs.clear();
        kvChannelAlarm::setDeviceChannels(nullptr);
        AlarmDbTest::TearDown();
    }
    // Default rows added on the database worker; waits until the service holds them.
    void addDefaults(const QList<KvChannelAlarmConfigTable::ChannelRef> &channels, int expectedTotal)
    {
        db()->sendSqlexec([&](kvDataBase *d) { KvChannelAlarmConfigTable::addAlarmConfig(d, channels); });
        ASSERT_TRUE(kvtest::waitUntil([&] { return kvChannelAlarm::m_alarmChs.size() == expectedTotal; }, 5000));
    }
    static KvChannelAlarmConfig *record(quint64 owner, bool isChannel)
    {
        return kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(owner, isChannel));
    }
    std::unique_ptr<kvChannelAlarm> service;
};

} // namespace

TEST_F(ChannelAlarmServiceTest, keeps_one_record_per_owner_and_level)
{
    addDefaults({{11, 1}, {12, 1}}, 3);
    KvChannelAlarmConfig *first = record(11, true);
    ASSERT_NE(first, nullptr);
    // A second record of a present key (a duplicate row loaded later) is dropped.
    service->addAlarmConfigs({new KvChannelAlarmConfig(11, true)});
    QCoreApplication::processEvents();
    EXPECT_EQ(record(11, true), first);
    EXPECT_EQ(kvChannelAlarm::m_alarmChs.size(), 3);
    service->delAlarmConfigs({11, 99}, true);
    ASSERT_TRUE(kvtest::waitUntil([] { return kvChannelAlarm::m_alarmChs.size() == 2; }, 5000));
    EXPECT_EQ(record(11, true), nullptr);
    EXPECT_NE(record(1, false), nullptr);
}

// A device that gets a new channel gets no second device row: rows load in
// no set order, and a default row loaded first would put the operator's
// saved device settings out of force at the next start.
TEST_F(ChannelAlarmServiceTest, a_new_channel_adds_no_second_device_row_and_the_saved_device_settings_stay_in_force)
{
    addDefaults({{11, 1}}, 2);
    KvChannelAlarmConfig *device = record(1, false);
    ASSERT_NE(device, nullptr);
    const quint64 savedRow = device->ID;
    device->TriggerRecord.set(1);
    device->ScheduleID[3] = 9;
    device->modified = true;
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    service->saveAlarmConfig();
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 5000));
    ASSERT_TRUE(saved[0][0].toBool());
    addDefaults({{12, 1}}, 3);
    EXPECT_EQ(record(1, false), device);
    int deviceRows = 0;
    db()->sendSqlexec([&](kvDataBase *d) {
        QSqlQuery q(*d->getDB());
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM TChannelAlarmConfig WHERE ChannelID = 1 AND isChannel = 0")) &&
            q.next())
            deviceRows = q.value(0).toInt();
    });
    EXPECT_EQ(deviceRows, 1);

    // The next start: the model is filled afresh from every stored row.
    qDeleteAll(kvChannelAlarm::m_alarmChs);
    kvChannelAlarm::m_alarmChs.clear();
    QList<KvChannelAlarmConfig *> rows;
    db()->sendSqlexec([&](kvDataBase *d) { rows = KvChannelAlarmConfigTable::loadAll(d); });
    ASSERT_EQ(rows.size(), 3);
    service->addAlarmConfigs(rows);
    ASSERT_TRUE(kvtest::waitUntil([] { return kvChannelAlarm::m_alarmChs.size() == 3; }, 5000));
    const KvChannelAlarmConfig *back = record(1, false);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID, savedRow);
    EXPECT_TRUE(back->TriggerRecord.test(1));
    EXPECT_EQ(back->ScheduleID[3], 9u);
}

TEST_F(ChannelAlarmServiceTest, save_writes_copies_clears_flags_and_recounts)
{
    kvChannelAlarm::setDeviceChannels([](quint64 dev) { return dev == 1 ? QList<quint64>{11, 12, 13} : QList<quint64>(); });
    addDefaults({{11, 1}, {12, 1}, {21, 2}}, 5);
    EXPECT_EQ(kvChannelAlarm::getalarmChsCount(), 0);
    record(21, true)->TriggerRecord.set(0);
    record(21, true)->modified = true;
    record(1, false)->TriggerRecord.set(1);
    record(1, false)->ScheduleID[3] = 9;
    record(1, false)->modified = true;
    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    service->saveAlarmConfig();
    // The GUI may change a record while the save runs: the save wrote the copy.
    record(21, true)->AlarmLevel[0] = 3;
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 5000));
    EXPECT_TRUE(saved[0][0].toBool());
    for (const KvChannelAlarmConfig *r : qAsConst(kvChannelAlarm::m_alarmChs))
        EXPECT_FALSE(r->modified);
    EXPECT_EQ(kvChannelAlarm::getalarmChsCount(), 4); // 21, and 11, 12, 13 of device 1
    QStringList levels = rows("SELECT AlarmLevel FROM TChannelAlarmConfig WHERE ChannelID = 21 AND isChannel = 1");
    ASSERT_EQ(levels.size(), 1);
    EXPECT_TRUE(levels[0].startsWith("0,"));
    EXPECT_EQ(rows("SELECT ScheduleID FROM TChannelAlarmConfig WHERE ChannelID = 1 AND isChannel = 0")[0]
                  .split(',')
                  .at(3),
              "9");
}

TEST_F(ChannelAlarmServiceTest, armed_test_reads_the_schedule_list_with_user_schedules)
{
    // A user schedule stored before start: Monday 08:30-09:00 only.
    ScheduleInfo user;
    user.name = "mornings";
    user.plan[48 + 17] = 1;
    KvAlarmScheduleTable table;
    qDeleteAll(table.getAllSchedule()); // creates the built-in rows
    ASSERT_TRUE(table.addAlarmSchedule(&user));
    // The list is made before the channel alarm load ran: it still holds the user schedule.
    kvsharedmodels::installRegistryModels();
    kvsharedmodels::setScheduleStore(service.get());
    KvScheduleModel *model = Model_ServiceLocator::getAlarmScheduleModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->schedules().size(), 4);

    KvChannelAlarmConfig config(11, true);
    config.ScheduleID[0] = user.id;
    config.ScheduleID[1] = 1;
    config.ScheduleID[2] = 2;
    config.ScheduleID[3] = 77; // unknown
    const QDateTime inside(QDate(2026, 3, 2), QTime(8, 45));
    const QDateTime outside(QDate(2026, 3, 2), QTime(9, 0));
    EXPECT_TRUE(kvChannelAlarm::checkAlarmConfig(&config, 0, inside));
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(&config, 0, outside));
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(&config, 1, inside));
    EXPECT_TRUE(kvChannelAlarm::checkAlarmConfig(&config, 2, outside));
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(&config, 3, inside));
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(&config, 58, inside));
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(nullptr, 0, inside));
    // No moment (a report without its time): a user schedule is not armed,
    // "ON" still is.
    EXPECT_FALSE(kvChannelAlarm::checkAlarmConfig(&config, 0, QDateTime()));
    EXPECT_TRUE(kvChannelAlarm::checkAlarmConfig(&config, 2, QDateTime()));
    kvsharedmodels::setScheduleStore(nullptr);
}

TEST_F(ChannelAlarmServiceTest, deleting_a_schedule_disarms_its_users_and_saves_them)
{
    ScheduleInfo user;
    user.name = "nights";
    user.plan[0] = 1;
    KvAlarmScheduleTable table;
    qDeleteAll(table.getAllSchedule()); // creates the built-in rows
    ASSERT_TRUE(table.addAlarmSchedule(&user));
    addDefaults({{11, 1}, {12, 1}}, 3);
    // A model of its own: the registry's one keeps the store of the test that made it.
    auto model = std::make_unique<KvScheduleModel>(service.get());

    // Channel 11 uses the schedule for two types, the device record for one;
    // channel 12 keeps the always-on schedule.
    record(11, true)->ScheduleID[0] = user.id;
    record(11, true)->ScheduleID[8] = user.id;
    record(1, false)->ScheduleID[2] = user.id;
    record(12, true)->ScheduleID[0] = 2;
    int row = -1;
    for (int i = 0; i < model->schedules().size(); ++i) {
        if (model->schedules().at(i)->id == user.id)
            row = i;
    }
    ASSERT_GE(row, 0);

    QSignalSpy saved(service.get(), &kvChannelAlarm::saveFinished);
    model->deleteSchInfo(row);
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 1; }, 5000));
    EXPECT_TRUE(saved[0][0].toBool());
    EXPECT_EQ(record(11, true)->ScheduleID[0], KvChannelAlarmConfig::kScheduleOff);
    EXPECT_EQ(record(11, true)->ScheduleID[8], KvChannelAlarmConfig::kScheduleOff);
    EXPECT_EQ(record(1, false)->ScheduleID[2], KvChannelAlarmConfig::kScheduleOff);
    EXPECT_EQ(record(12, true)->ScheduleID[0], 2u);
    for (const KvChannelAlarmConfig *r : qAsConst(kvChannelAlarm::m_alarmChs))
        EXPECT_FALSE(r->modified);
    // The stored rows say the same: nothing refers to the deleted schedule.
    const QStringList stored = rows("SELECT ScheduleID FROM TChannelAlarmConfig WHERE ChannelID = 11 AND isChannel = 1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].split(',').at(0), "1");
    EXPECT_EQ(stored[0].split(',').at(8), "1");
    EXPECT_FALSE(stored[0].split(',').contains(QString::number(user.id)));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM TAlarmSchedule WHERE ID = %1").arg(user.id)).size(), 0);

    // A save with no record modified still ends with its success report.
    service->saveAlarmConfig();
    ASSERT_TRUE(kvtest::waitUntil([&] { return saved.count() == 2; }, 5000));
    EXPECT_TRUE(saved[1][0].toBool());
}
