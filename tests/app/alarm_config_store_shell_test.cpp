// Deleting a device or a channel in the client takes its alarm linkage
// settings with it: the rows of TChannelAlarmConfig in Alarm.db and the
// records the alarm configuration model keeps in memory.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvAppAlarmEngine.h"
#include "KvChannelAlarmConfigTable.h"
#include "KvEquipmentTable.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

constexpr quint64 kDevice = 501;
constexpr quint64 kChannel = 601;
constexpr quint64 kOtherDevice = 502;
constexpr quint64 kOtherChannel = 602;
constexpr int kWaitMs = 20000;

// Owner ids of the stored rows, as "id/level" texts.
QStringList storedOwners()
{
    QStringList owners;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([&owners](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.exec(QStringLiteral("SELECT ChannelID, isChannel FROM TChannelAlarmConfig ORDER BY ChannelID"));
        while (q.next())
            owners << QStringLiteral("%1/%2").arg(q.value(0).toString(), q.value(1).toString());
    });
    return owners;
}

bool inMemory(quint64 owner, bool channel)
{
    return kvChannelAlarm::m_alarmChs.contains(kvChannelAlarm::Key(owner, channel));
}

TEST(AlarmConfigStoreShell, deleted_devices_and_channels_leave_no_alarm_linkage_behind)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    Model_ServiceLocator::kv_nLoginType = 0;
    kvappalarm::installChannelAlarm();
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->sendSqlexec([](kvDataBase *db) {
        ASSERT_TRUE(KvChannelAlarmConfigTable::repairAlarmObjTable(db));
        KvChannelAlarmConfigTable::addAlarmConfig(db, {{kChannel, kDevice}, {kOtherChannel, kOtherDevice}});
    });
    ASSERT_TRUE(kvtest::waitUntil([] { return inMemory(kDevice, false) && inMemory(kChannel, true); }, kWaitMs));
    ASSERT_EQ(storedOwners(), (QStringList{"501/0", "502/0", "601/1", "602/1"}));

    // The device table's deletion job: the device, its channel, and with them their linkage rows.
    dbtest::Receiver receiver;
    QList<quint64> groups;
    QList<quint64> channels{kChannel};
    KvEquipmentTable().deleteDevice(kDevice, groups, channels, &receiver, {});
    ASSERT_TRUE(receiver.waitFor(1, kWaitMs));
    EXPECT_TRUE(receiver.replies.first().result);
    ASSERT_TRUE(kvtest::waitUntil([] { return !inMemory(kDevice, false) && !inMemory(kChannel, true); }, kWaitMs));
    EXPECT_EQ(storedOwners(), (QStringList{"502/0", "602/1"}));
    // Another device's settings stay, in the table and in memory.
    EXPECT_TRUE(inMemory(kOtherDevice, false));
    EXPECT_TRUE(inMemory(kOtherChannel, true));
}

} // namespace
