// The e-map tables on a real encrypted base.db: rows written and read back,
// the picType repair, the candidate maps of a new link spot and the picture
// paths moved into the installation's "E-Map" folder.
#include "EmapTestSupport.h"

#include <QSqlQuery>
#include <memory>

namespace {

using EmapTable = emaptest::Fixture;

// A channel ID above the signed 64-bit maximum: kept exact end to end.
constexpr quint64 kBigChannel = 0xFFFFFFFF00000001ull;

// base() hands back one string per row, or "<failed>" when the statement does not run. The test
// walks the repair from a template table, through an older table with rows, to a second run on the
// repaired table.
TEST_F(EmapTable, template_has_both_tables_and_the_repair_adds_pictype_zero_once)
{
    EXPECT_EQ(base("SELECT count(*) FROM TEmap"), QStringList{"0"});
    // count(picType) on an empty table gives 0 only if the column exists; without it the query
    // would fail.
    EXPECT_EQ(base("SELECT count(picType) FROM TEmapObject"), QStringList{"0"});
    // An older file: the table without picType, holding two objects.
    base("DROP TABLE TEmapObject");
    base("CREATE TABLE TEmapObject(ID INTEGER PRIMARY KEY AUTOINCREMENT, CoordinateX DOUBLE, CoordinateY DOUBLE, "
         "Type INTEGER, EmapID INTEGER, ChannelID INTEGER, LinkMapID INTEGER, Name TEXT, ColorName TEXT, "
         "Reserve3 TEXT, Reserve4 TEXT, Reserve5 TEXT)");
    base("INSERT INTO TEmapObject(Type, EmapID, ChannelID, Name) VALUES(0, 1, 7, 'a')");
    base("INSERT INTO TEmapObject(Type, EmapID, LinkMapID, Name) VALUES(1, 1, 2, 'b')");
    // Shows that the rebuilt table really lacks the column, so the zeros read after the repair can
    // only come from the repair.
    EXPECT_EQ(base("SELECT picType FROM TEmapObject"), QStringList{"<failed>"});
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT picType FROM TEmapObject ORDER BY ID"), (QStringList{"0", "0"}));
    // A second start changes nothing: a dome icon chosen since stays.
    base("UPDATE TEmapObject SET picType = 1 WHERE Name = 'a'");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT picType FROM TEmapObject ORDER BY ID"), (QStringList{"1", "0"}));
    EXPECT_EQ(base("SELECT count(*) FROM pragma_table_info('TEmapObject') WHERE name = 'picType'"),
              QStringList{"1"});
}

TEST_F(EmapTable, objects_round_trip_with_background_in_reserve4_and_angle_in_reserve5)
{
    std::unique_ptr<KvEmap> m(map("floor"));
    ASSERT_TRUE(KvEmapTable().addEmapForPath(m.get()));
    // Adding the map writes its new row ID into the object; the spots below need it as their
    // EmapID.
    ASSERT_GT(m->getID(), 0u);
    std::unique_ptr<KvEmapObject> spot(hotSpot(m->getID(), kBigChannel, 105, 90));
    spot->bgColor = QStringLiteral("yellow");
    spot->colorName = QStringLiteral("red");
    spot->ipcAngle = 270;
    spot->picType = 1;
    std::unique_ptr<KvEmapObject> link(linkSpot(m->getID(), 42));
    KvEmapObjectTable table;
    ASSERT_TRUE(table.addEmapObject(spot.get()));
    ASSERT_TRUE(table.addEmapObject(link.get()));
    EXPECT_NE(spot->ID, link->ID);
    // The columns of a row come back joined by spaces: background, angle, icon, colour.
    EXPECT_EQ(base(QStringLiteral("SELECT Reserve4, Reserve5, picType, ColorName FROM TEmapObject WHERE ID = %1")
                       .arg(spot->ID)),
              QStringList{"yellow 270 1 red"});

    QList<KvEmapObject *> read;
    // The list receives heap objects that the caller must delete, hence the unique_ptr pair. The
    // size is asserted first because read[1] would be out of range on a shorter list.
    table.getEmapObjectsByEmapID(m->getID(), read);
    ASSERT_EQ(read.size(), 2);
    std::unique_ptr<KvEmapObject> a(read[0]), b(read[1]);
    // As a signed 64-bit number this ID is -4294967295, and a double would lose its final 1, so
    // equality rules out both a clamp and a detour through floating point.
    EXPECT_EQ(a->ChannelID, kBigChannel);
    EXPECT_EQ(a->LinkMapID, 0u);
    EXPECT_EQ(a->CoordinateX, 105);
    EXPECT_EQ(a->CoordinateY, 90);
    EXPECT_EQ(a->bgColor, QStringLiteral("yellow"));
    EXPECT_EQ(a->ipcAngle, 270);
    EXPECT_EQ(a->picType, 1);
    // Link spots store neither icon nor angle: they read back as 0.
    EXPECT_EQ(b->Type, KvEmapObject::LinkSpot);
    EXPECT_EQ(b->LinkMapID, 42u);
    EXPECT_EQ(b->ChannelID, 0u);
    EXPECT_EQ(b->picType, 0);
    EXPECT_EQ(b->ipcAngle, 0);

    // An update writes the moved position; an unknown type is refused.
    spot->CoordinateX = 300;
    EXPECT_TRUE(table.modifyEmapObject(spot.get()));
    EXPECT_EQ(base(QStringLiteral("SELECT CoordinateX FROM TEmapObject WHERE ID = %1").arg(spot->ID)),
              QStringList{"300"});
    KvEmapObject odd(*spot);
    odd.Type = 2;
    EXPECT_FALSE(table.addEmapObject(&odd));
    EXPECT_FALSE(table.modifyEmapObject(&odd));
    // Still the spot and the link: the refused add left no row behind.
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"2"});
}

TEST_F(EmapTable, a_row_of_unknown_type_reads_without_channel_or_link)
{
    // Written by plain SQL because addEmapObject refuses type 2. Both ID columns are filled, so
    // the zeros below show that reading picks the column by type.
    base("INSERT INTO TEmapObject(Type, EmapID, ChannelID, LinkMapID, Name) VALUES(2, 3, 77, 88, 'odd')");
    QList<KvEmapObject *> read;
    KvEmapObjectTable().getEmapObjectsByEmapID(3, read);
    ASSERT_EQ(read.size(), 1);
    std::unique_ptr<KvEmapObject> o(read[0]);
    EXPECT_EQ(o->ChannelID, 0u);
    EXPECT_EQ(o->LinkMapID, 0u);
    // Deleting the objects of a map without any succeeds.
    EXPECT_TRUE(KvEmapObjectTable().deleteEmapObjectListByEmapId(999));
    // The row belongs to map 3, so deleting for map 999 must leave it.
    EXPECT_EQ(base("SELECT count(*) FROM TEmapObject"), QStringList{"1"});
}

// The links are a to b and d to c. For a, the map itself and b drop out, which leaves c and d.
TEST_F(EmapTable, linked_candidates_leave_out_the_map_and_its_links_and_round_values)
{
    KvEmapTable table;
    std::vector<std::unique_ptr<KvEmap>> maps;
    for (const char *name : {"a", "b", "c", "d"}) {
        maps.emplace_back(map(QLatin1String(name)));
        ASSERT_TRUE(table.addEmapForPath(maps.back().get()));
    }
    KvEmap *a = maps[0].get();
    KvEmap *b = maps[1].get();
    KvEmap *c = maps[2].get();
    KvEmap *d = maps[3].get();
    c->setCenterZoom(116.404, 39.915, 3.7);
    c->width = 210.6;
    // The maps were stored before the centre and width were set, so c has to be written again for
    // the loads to see them.
    ASSERT_TRUE(table.modifyEmap(c));
    std::unique_ptr<KvEmapObject> ab(linkSpot(a->getID(), b->getID()));
    std::unique_ptr<KvEmapObject> da(linkSpot(d->getID(), c->getID()));
    ASSERT_TRUE(KvEmapObjectTable().addEmapObject(ab.get()));
    ASSERT_TRUE(KvEmapObjectTable().addEmapObject(da.get()));

    dbtest::Receiver receiver;
    QList<KvEmap *> candidates;
    table.getLinkedEmaps(a->getID(), candidates, &receiver, &receiver);
    // The load reports its end through the receiver; the list is read only after that reply.
    ASSERT_TRUE(receiver.waitFor(1));
    EXPECT_EQ(receiver.replies[0].type, int(CustomEventType::EmapsLoaded));
    EXPECT_EQ(receiver.replies[0].operation, int(DBOperationCode::Load));
    EXPECT_TRUE(receiver.replies[0].result);
    QStringList names;
    for (KvEmap *m : candidates)
        names << m->getItemName();
    // c is linked only from d: still a candidate for a.
    EXPECT_EQ(names, (QStringList{"c", "d"}));
    // Rounded to nearest, not cut off: 3.7 gives 4, 39.915 gives 40 and 210.6 gives 211, while
    // 116.404 goes down to 116.
    EXPECT_EQ(candidates[0]->zoomRate, 4);
    EXPECT_EQ(candidates[0]->CoordinateX, 116);
    EXPECT_EQ(candidates[0]->CoordinateY, 40);
    EXPECT_EQ(candidates[0]->width, 211);
    qDeleteAll(candidates);

    QMap<quint64, KvEmap *> all;
    table.getEmaps(all, &receiver, &receiver);
    // Replies are counted from the receiver's creation, so the second load is awaited as a total
    // of two.
    ASSERT_TRUE(receiver.waitFor(2));
    ASSERT_EQ(all.size(), 4);
    // The full load keeps the fractions, so the stored row is exact and the rounding belongs to
    // the candidate load alone.
    EXPECT_DOUBLE_EQ(all.value(c->getID())->zoomRate, 3.7);
    EXPECT_DOUBLE_EQ(all.value(c->getID())->CoordinateX, 116.404);
    qDeleteAll(all);
}

TEST_F(EmapTable, stored_picture_paths_move_into_the_emap_folder_beside_the_settings)
{
    const QString folder = emapDir();
    const struct {
        const char *stored;
        QString expected;
    } cases[] = {
        {"/home/old/E-Map/floor.png", folder + "/floor.png"},
        {"C:\\Program Files\\Old\\E-Map\\floor 2.jpg", folder + "/floor 2.jpg"},
        {"plain.bmp", folder + "/plain.bmp"},
    };
    // Only the file name survives, whichever separator precedes it: the Windows path yields "floor
    // 2.jpg" with its space, and a bare name is simply put into the folder.
    for (const auto &c : cases)
        EXPECT_EQ(KvEmapTable::getEmapPath(QLatin1String(c.stored)), c.expected) << c.stored;
}

} // namespace
