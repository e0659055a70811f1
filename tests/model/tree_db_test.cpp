// The tree on the real "base" database through the default environment:
// load, add, rename, move and delete reach the group and channel tables.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

QStringList base(const QString &sql)
{
    QStringList out;
    DataBaseWrap::getSqlDB("base")->sendSqlexec([&](kvDataBase *db) {
        if (!db || !db->execSql(sql)) {
            out << QStringLiteral("<failed>");
            return;
        }
        while (db->getQuery()->next())
            out << db->getQuery()->value(0).toString();
    });
    return out;
}

class TreeDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        kvTreeEnv::install(nullptr);
        // The two fixed roots, one device group and its two channels.
        for (const QString &sql :
             {QStringLiteral("INSERT OR IGNORE INTO TGroup(ID,Name,parentID,GroupType) VALUES(1,'Devices',0,1)"),
              QStringLiteral("INSERT OR IGNORE INTO TGroup(ID,Name,parentID,GroupType) VALUES(2,'Custom',0,10)"),
              QStringLiteral("INSERT INTO TGroup(ID,Name,parentID,GroupType) VALUES(10,'NVR',1,1)"),
              QStringLiteral("INSERT INTO TGroupChannel(ID,Name,GroupID,DeviceID,NO,StreamType) VALUES(101,'c1',10,1,0,1)"),
              // The second channel has a local recording stored.
              QStringLiteral("INSERT INTO TGroupChannel(ID,Name,GroupID,DeviceID,NO,StreamType,HasRecord) "
                             "VALUES(102,'c2',10,1,1,1,1)")})
            ASSERT_NE(base(sql), QStringList{"<failed>"}) << qPrintable(sql);
        model = std::make_unique<kvTreeModel>();
        model->InitData(&receiver);
        ASSERT_TRUE(receiver.waitFor(2));
        model->copyGroupData(true);
        model->copyChannelData();
        model->initModel();
    }
    void TearDown() override { model.reset(); }

    dbtest::Databases dbs;
    dbtest::Receiver receiver;
    std::unique_ptr<kvTreeModel> model;
};

} // namespace

TEST_F(TreeDbTest, load_edit_and_delete_reach_the_tables)
{
    ASSERT_FALSE(model->isTreePending());
    kvGroupData *nvr = model->getGroupByGrpID(10);
    ASSERT_NE(nvr, nullptr);
    ASSERT_EQ(nvr->childCount(), 2);

    // A new custom group gets its row ID from the table.
    auto *lobby = new kvGroupData;
    lobby->setTreeItemName("Lobby");
    lobby->setParentID(2);
    lobby->setGroupType(2);
    ASSERT_TRUE(model->addGroup(lobby, true));
    ASSERT_NE(lobby->getID(), 0u);
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TGroup WHERE ID=%1").arg(lobby->getID())), QStringList{"Lobby"});

    // Rename and move a channel; both rows are written.
    kvChannelData *c1 = model->getChForID(101, kvTreeModel::EveryChannel);
    ASSERT_TRUE(model->setData(model->getModelIndex(c1), QStringLiteral("Door"), Qt::EditRole));
    EXPECT_EQ(base("SELECT Name FROM TGroupChannel WHERE ID=101"), QStringList{"Door"});
    model->dragInModRes(model->getModelIndex(c1), model->getModelIndex(lobby));
    EXPECT_EQ(base("SELECT GroupID FROM TGroupChannel WHERE ID=101"),
              QStringList{QString::number(lobby->getID())});
    EXPECT_EQ(lobby->childAt(0), c1);

    // Deleting removes the rows.
    model->delChannel(102);
    DataBaseWrap::getSqlDB("base")->sendSqlexec(sqlCallback());
    EXPECT_TRUE(base("SELECT ID FROM TGroupChannel WHERE ID=102").isEmpty());
    const quint64 lobbyId = lobby->getID();
    model->delChannel(101);
    model->delGroup(lobbyId);
    DataBaseWrap::getSqlDB("base")->sendSqlexec(sqlCallback());
    EXPECT_TRUE(base(QStringLiteral("SELECT ID FROM TGroup WHERE ID=%1").arg(lobbyId)).isEmpty());
    EXPECT_EQ(model->getGroupByGrpID(lobbyId), nullptr);
}

// The record flag is kept across restarts: loaded into the channel node, and
// written back unchanged when another kept setting of the channel is stored.
TEST_F(TreeDbTest, a_stored_record_flag_is_loaded_and_kept_by_the_next_write)
{
    kvChannelData *c1 = model->getChForID(101, kvTreeModel::EveryChannel);
    kvChannelData *c2 = model->getChForID(102, kvTreeModel::EveryChannel);
    ASSERT_NE(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    EXPECT_FALSE(c1->getHasRecord());
    EXPECT_TRUE(c2->getHasRecord());
    // A rename writes all ten columns of the row.
    ASSERT_TRUE(model->setData(model->getModelIndex(c2), QStringLiteral("Gate"), Qt::EditRole));
    EXPECT_EQ(base("SELECT Name FROM TGroupChannel WHERE ID=102"), QStringList{"Gate"});
    EXPECT_EQ(base("SELECT HasRecord FROM TGroupChannel WHERE ID=102"), QStringList{"1"});
    ASSERT_TRUE(model->setData(model->getModelIndex(c1), QStringLiteral("Door"), Qt::EditRole));
    EXPECT_EQ(base("SELECT HasRecord FROM TGroupChannel WHERE ID=101"), QStringList{"0"});
}

TEST_F(TreeDbTest, stored_alarm_strategies_reach_their_channels)
{
    QStringList failed;
    DataBaseWrap::getSqlDB("Alarm")->sendSqlexec([&](kvDataBase *db) {
        for (const char *sql : {"CREATE TABLE IF NOT EXISTS TChannelAlarmStrategy(ChannelID INTEGER, StrategyID INTEGER)",
                                "DELETE FROM TChannelAlarmStrategy",
                                "INSERT INTO TChannelAlarmStrategy VALUES(102,7)",
                                "INSERT INTO TChannelAlarmStrategy VALUES(999,3)"}) {
            if (!db || !db->execSql(QLatin1String(sql)))
                failed << QLatin1String(sql);
        }
    });
    ASSERT_TRUE(failed.isEmpty()) << qPrintable(failed.join(QLatin1Char('\n')));
    model->initAlarmStrategy();
    EXPECT_EQ(model->getChForID(101, kvTreeModel::chType(3))->getAlarmStrategyID(), -1);
    EXPECT_EQ(model->getChForID(102, kvTreeModel::chType(3))->getAlarmStrategyID(), 7);
}
