// Deleting a device or a channel in the client takes its alarm linkage
// settings with it: the rows of TChannelAlarmConfig in Alarm.db and the
// records the alarm configuration model keeps in memory. The stored alarm
// strategy of each channel (TChannelAlarmStrategy) reaches the device tree's
// channels as the client starts.
#include "../database/DbTestSupport.h"
#include "DataBaseWrap.h"
#include "KvAppAlarmEngine.h"
#include "KvChannelAlarmConfigTable.h"
#include "KvEquipmentTable.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QCoreApplication>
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

bool execOn(const char *connection, const QStringList &sqls)
{
    bool ok = false;
    DataBaseWrap::getSqlDB(QLatin1String(connection))->sendSqlexec([&](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        ok = true;
        for (const QString &sql : sqls)
            ok = q.exec(sql) && ok;
    });
    return ok;
}

TEST(AlarmConfigStoreShell, stored_channel_strategies_reach_the_tree_channels_at_start_up)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    // The Alarm.db template holds the table; a row for a channel that no
    // longer exists is left alone.
    ASSERT_TRUE(execOn("Alarm", {"INSERT INTO TChannelAlarmStrategy(ChannelID, StrategyID) VALUES (601, 7)",
                                 "INSERT INTO TChannelAlarmStrategy(ChannelID, StrategyID) VALUES (602, 9)",
                                 "INSERT INTO TChannelAlarmStrategy(ChannelID, StrategyID) VALUES (999, 3)"}));
    ASSERT_TRUE(execOn("base", {"INSERT INTO TGroupChannel(ID, Name, GroupID, DeviceID, NO) VALUES (601, 'a', 10, 501, 0)",
                                "INSERT INTO TGroupChannel(ID, Name, GroupID, DeviceID, NO) VALUES (602, 'b', 10, 501, 1)",
                                "INSERT INTO TGroupChannel(ID, Name, GroupID, DeviceID, NO) VALUES (603, 'c', 10, 501, 2)"}));
    Model_ServiceLocator::kv_nLoginType = 0;
    // As the client's start does: the alarm service, then the tree and the load.
    kvappalarm::installChannelAlarm();
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *model = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{model, model, model};
    });
    {
        Model_ServiceLocator services;
        services.createServices();
        services.initServices();
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(tree, nullptr);
        auto strategy = [tree](quint64 id) {
            kvChannelData *ch = tree->getmChannel().value(id, nullptr);
            return ch ? ch->getAlarmStrategyID() : qint64(-2);
        };
        ASSERT_TRUE(kvtest::waitUntil([&] { return strategy(601) == 7; }, kWaitMs));
        EXPECT_EQ(strategy(602), 9);
        EXPECT_EQ(strategy(603), -1);
        // Every load posted to the workers has run before the registry goes.
        for (const char *name : {"base", "Alarm", "Local"})
            DataBaseWrap::getSqlDB(QString::fromLatin1(name))->sendSqlexec([](kvDataBase *) {});
        QCoreApplication::processEvents();
    }
    Model_ServiceLocator::setTreeModelMaker(nullptr);
}

} // namespace
