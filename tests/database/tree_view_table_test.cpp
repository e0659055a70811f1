// The saved-view tree's tables on a real "base" copy: the rows of groups and
// views, the channels of a view, the repair that adds the tables to an older
// file, and the deletes that take whole subtrees.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "KvTreeViewTable.h"
#include "kvTreeItem.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// Each test runs against the databases held by dbs, after repairBaseDB() has made sure the tree
// tables and the top group are there. The tests write through KvTreeViewTable and check the stored
// rows with plain SQL through base(), so an error shared by the class's writing and reading code
// can't hide itself. Some tests use base() the other way round, to plant rows, drop tables or add
// a trigger before calling the class.
class TreeViewTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a database
        // that did not open or repair.
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
    }
    static QStringList base(const QString &sql) { return dbtest::baseRows(sql); }
    // The caller owns the returned item; the tests put it straight into a unique_ptr. The ID is
    // left alone, since addTreeGroup fills it in.
    static kvTreeItem *item(const QString &name, qint64 parent, int type, int layout = 0)
    {
        auto *i = new kvTreeItem;
        i->name = name;
        i->parentID = parent;
        i->type = type;
        i->screenIndex = layout;
        return i;
    }
    static ViewChInfo info(quint64 ch, quint64 stream)
    {
        ViewChInfo v;
        v.chId = ch;
        v.stream = stream;
        return v;
    }
    // Declared before table, so the databases are set up first and torn down last.
    dbtest::Databases dbs;
    KvTreeViewTable table;
};

TEST_F(TreeViewTable, repair_adds_the_tables_and_the_top_group_to_an_older_file)
{
    // Columns come back joined by spaces: ID 1, ParentID 0, type 1. This is the top group, and the
    // other tests hang their items under it with parent 1.
    EXPECT_EQ(base("SELECT ID, ParentID, type FROM TTreeGroup"), QStringList{"1 0 1"});
    base("DROP TABLE TTreeChannel");
    base("DROP TABLE TTreeGroup");
    // A failed query gives the row "<failed>", not an empty list. That is why isEmpty() further
    // down proves TTreeChannel exists again and merely has no rows.
    EXPECT_EQ(base("SELECT ID FROM TTreeGroup"), QStringList{"<failed>"});
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT ID, ParentID, type FROM TTreeGroup"), QStringList{"1 0 1"});
    EXPECT_TRUE(base("SELECT ID FROM TTreeChannel").isEmpty());
    // A second repair changes nothing.
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TTreeGroup"), QStringList{"1"});
}

TEST_F(TreeViewTable, view_channels_round_trip_in_window_order)
{
    std::unique_ptr<kvTreeItem> view(item("v", 1, kvTreeItem::kView, 3));
    ASSERT_TRUE(table.addTreeGroup(*view));
    // ID 1 belongs to the top group, so a new row must get a higher one. The channel calls below
    // use this ID as GroupID.
    EXPECT_GT(view->ID, 1);
    // Inserted as 5, 0, 1 on purpose: QMap iterates by key, so the rows must be written as 0, 1,
    // 5, which ORDER BY ID makes visible.
    view->channels.insert(5, info(105, 1));
    view->channels.insert(0, info(100, 0));
    view->channels.insert(1, info(101, 2));
    ASSERT_TRUE(table.addTreeViewChs(*view));
    EXPECT_EQ(base(QStringLiteral("SELECT VideoIndex, ChID, ChStream FROM TTreeChannel WHERE GroupID = %1 ORDER BY ID")
                       .arg(view->ID)),
              (QStringList{"0 100 0", "1 101 2", "5 105 1"}));
    QMap<qint64, ViewChInfo> read;
    // A stale entry for window 9, which the view doesn't have. It must be gone after the read, so
    // the map is replaced and not merged into.
    read.insert(9, info(1, 1));
    table.getTreeViewChs(read, view->ID);
    ASSERT_EQ(read.keys(), (QList<qint64>{0, 1, 5}));
    EXPECT_EQ(read[5].chId, 105u);
    EXPECT_EQ(read[1].stream, 2u);
    // Two rows of one window: the later one stays.
    base(QStringLiteral("INSERT INTO TTreeChannel(GroupID,ChID,VideoIndex,ChStream) VALUES(%1,777,1,0)").arg(view->ID));
    table.getTreeViewChs(read, view->ID);
    EXPECT_EQ(read[1].chId, 777u);
    // A view without channels: no statement, true; reading clears the map.
    std::unique_ptr<kvTreeItem> empty(item("e", 1, kvTreeItem::kView));
    ASSERT_TRUE(table.addTreeGroup(*empty));
    EXPECT_TRUE(table.addTreeViewChs(*empty));
    table.getTreeViewChs(read, empty->ID);
    EXPECT_TRUE(read.isEmpty());
    // Replacing the channels leaves only the new rows.
    view->channels.clear();
    view->channels.insert(2, info(102, 1));
    // Four rows are stored at this point, counting the second one for window 1. All of them must
    // go, leaving just window 2.
    EXPECT_TRUE(table.modTreeViewChs(*view));
    EXPECT_EQ(base(QStringLiteral("SELECT VideoIndex, ChID FROM TTreeChannel WHERE GroupID = %1").arg(view->ID)),
              QStringList{"2 102"});
}

TEST_F(TreeViewTable, view_channels_keep_unsigned_64_bit_values_exact)
{
    std::unique_ptr<kvTreeItem> view(item("wide", 1, kvTreeItem::kView));
    ASSERT_TRUE(table.addTreeGroup(*view));
    // The edges of the signed range: 0, 2^63-1, 2^63 and 2^64-1. The last two don't fit a signed
    // 64-bit integer, which is the widest integer SQLite stores. Each stream is the complement of
    // its channel ID, so both columns get values from either half of the range.
    const quint64 values[] = {0, quint64(INT64_MAX), quint64(INT64_MAX) + 1, ~quint64(0)};
    qint64 window = 0;
    for (quint64 v : values)
        view->channels.insert(window++, info(v, ~v));
    ASSERT_TRUE(table.addTreeViewChs(*view));
    QMap<qint64, ViewChInfo> read;
    table.getTreeViewChs(read, view->ID);
    ASSERT_EQ(read.keys(), view->channels.keys());
    for (auto it = view->channels.constBegin(); it != view->channels.constEnd(); ++it) {
        EXPECT_EQ(read[it.key()].chId, it.value().chId) << "window " << it.key();
        EXPECT_EQ(read[it.key()].stream, it.value().stream) << "window " << it.key();
    }
}

TEST_F(TreeViewTable, failed_insert_reports_failure_and_writes_no_channel_rows)
{
    // The trigger blocks inserts into TTreeGroup alone. TTreeChannel still accepts rows, so the
    // zero count at the end shows that the channel calls wrote nothing for a view whose ID stayed
    // 0.
    base("CREATE TRIGGER refuse BEFORE INSERT ON TTreeGroup BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::unique_ptr<kvTreeItem> view(item("v", 1, kvTreeItem::kView));
    view->channels.insert(0, info(100, 1));
    EXPECT_FALSE(table.addTreeGroup(*view));
    EXPECT_EQ(view->ID, 0);
    EXPECT_FALSE(table.addTreeViewChs(*view));
    EXPECT_FALSE(table.modTreeViewChs(*view));
    EXPECT_EQ(base("SELECT COUNT(*) FROM TTreeChannel"), QStringList{"0"});
}

TEST_F(TreeViewTable, deleting_a_group_takes_its_subtree_and_their_channels)
{
    std::unique_ptr<kvTreeItem> g(item("g", 1, kvTreeItem::kGroup));
    ASSERT_TRUE(table.addTreeGroup(*g));
    // The chain is g, sub, deep, with the channel on the lowest level. Deleting g must therefore
    // go down more than one level, while keep, a sibling of g, holds its row and channel.
    std::unique_ptr<kvTreeItem> sub(item("sub", g->ID, kvTreeItem::kGroup));
    ASSERT_TRUE(table.addTreeGroup(*sub));
    std::unique_ptr<kvTreeItem> deep(item("deep", sub->ID, kvTreeItem::kView));
    ASSERT_TRUE(table.addTreeGroup(*deep));
    std::unique_ptr<kvTreeItem> keep(item("keep", 1, kvTreeItem::kView));
    ASSERT_TRUE(table.addTreeGroup(*keep));
    deep->channels.insert(0, info(1, 1));
    keep->channels.insert(0, info(2, 1));
    ASSERT_TRUE(table.addTreeViewChs(*deep));
    ASSERT_TRUE(table.addTreeViewChs(*keep));
    EXPECT_TRUE(table.delTreeGroup(g->ID));
    EXPECT_EQ(base("SELECT Name FROM TTreeGroup ORDER BY ID"), (QStringList{"View", "keep"}));
    EXPECT_EQ(base("SELECT ChID FROM TTreeChannel"), QStringList{"2"});
    // 0 is the parent of the top group and no row's own ID; the call must report failure.
    EXPECT_FALSE(table.delTreeGroup(0));
}

TEST_F(TreeViewTable, rows_read_back_with_a_null_path_written_as_empty_text)
{
    std::unique_ptr<kvTreeItem> g(item("g", 1, kvTreeItem::kGroup));
    ASSERT_TRUE(table.addTreeGroup(*g));
    // The item's path was never set, so the insert stores NULL.
    EXPECT_EQ(base(QStringLiteral("SELECT Path IS NULL FROM TTreeGroup WHERE ID = %1").arg(g->ID)), QStringList{"1"});
    QList<kvTreeItem *> rows = table.getTreegroup();
    // The top group and g, in that order, which is why rows[1] is g.
    ASSERT_EQ(rows.size(), 2);
    kvTreeItem *read = rows[1];
    EXPECT_EQ(read->name, QStringLiteral("g"));
    EXPECT_EQ(read->parentID, 1);
    read->name = QStringLiteral("h");
    EXPECT_TRUE(table.modTreeGroup(*read));
    // After the read and write back, "h 0 1" means the new name, Path no longer NULL, and Path
    // equal to empty text.
    EXPECT_EQ(base(QStringLiteral("SELECT Name, Path IS NULL, Path = '' FROM TTreeGroup WHERE ID = %1").arg(g->ID)),
              QStringList{"h 0 1"});
    // getTreegroup hands over ownership of the items, so the caller deletes them. The pointer read
    // is dangling from here on.
    qDeleteAll(rows);
    // A parent beyond the 32-bit range reads back as its low 32 bits.
    base("INSERT INTO TTreeGroup(ID,Name,ParentID,ScreenIndex,type) VALUES(900,'far',4294967303,0,0)");
    rows = table.getTreegroup();
    ASSERT_EQ(rows.size(), 3);
    // 4294967303 is 2^32 + 7, so the low 32 bits leave 7.
    EXPECT_EQ(rows[2]->parentID, 7);
    qDeleteAll(rows);
}

} // namespace
