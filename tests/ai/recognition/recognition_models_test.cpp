// Group and face list models of the recognition page and the decisions of
// its group pages (generated names, name checks, reply meaning).
#include "KvAlarmConfigBtn.h"
#include "KvFaceConfigModel.h"
#include "KvFaceGroupsConfigModel.h"
#include "RecognitionTestAids.h"
#include "kvRecognitionRules.h"
#include "kvChannelData.h"
#include "kvFaceAlarmConfigmodel.h"
#include "kvalarmFDmodel.h"

#include <QSignalSpy>

using namespace recogtest;

namespace {

// Id and Name are inserted last and so replace members of the same name in more.
QJsonObject grp(int id, const QString &name, const QJsonObject &more = {})
{
    QJsonObject g = more;
    g.insert(QStringLiteral("Id"), id);
    g.insert(QStringLiteral("Name"), name);
    return g;
}

// Inserted from the highest id down, while QMap sorts by key. Rows in rising order therefore come
// from the map and not from the order of insertion.
QMap<qint64, QJsonObject> groupMap(int count)
{
    QMap<qint64, QJsonObject> map;
    for (int i = count; i >= 1; --i)
        map.insert(i, grp(i, QStringLiteral("g%1").arg(i)));
    return map;
}

QStringList names(const QJsonArray &groups)
{
    QStringList out;
    for (const QJsonValue &v : groups)
        out << v.toObject().value(QStringLiteral("Name")).toString();
    return out;
}

} // namespace

TEST(RecognitionRules, generated_face_group_names)
{
    const QString b = QStringLiteral("Group");
    struct Case {
        const char *what;
        QList<QJsonObject> groups;
        QString expected;
    };
    // The results fit one rule: the last group whose name has the base decides, and only the final
    // digit of its name counts. "Group 7" gives 8, "Group 20" gives 0 + 1 = 1, and "Group 3" after
    // "Group 20" gives 4. Without such a name the count starts at 1.
    const Case cases[] = {
        {"B 2 and B 7", {grp(1, "Group 2"), grp(2, "Group 7")}, "Group 8"},
        {"B 3 lower id, then B 20", {grp(1, "Group 3"), grp(2, "Group 20")}, "Group 1"},
        {"B 20 lower id, then B 3", {grp(1, "Group 20"), grp(2, "Group 3")}, "Group 4"},
        {"no name with B", {grp(1, "Staff"), grp(2, "Visitors")}, "Group 1"},
        {"no groups", {}, "Group 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvrecognition::nextFaceGroupName(b, c.groups), c.expected) << c.what;
}

TEST(RecognitionRules, generated_plate_group_names)
{
    const QString b = QStringLiteral("Plates");
    // Plate groups work differently from face groups: the lowest unused number is taken, so 1, 2
    // and 4 give 3.
    EXPECT_EQ(kvrecognition::nextPlateGroupName(b, {grp(1, "Plates 1"), grp(2, "Plates 2"), grp(3, "Plates 4")}),
              QStringLiteral("Plates 3"));
    EXPECT_EQ(kvrecognition::nextPlateGroupName(b, {}), QStringLiteral("Plates 1"));
    QList<QJsonObject> all;
    for (int i = 1; i <= 64; ++i)
        all << grp(i, QStringLiteral("Plates %1").arg(i));
    // With 1 to 64 all taken the name starts over at 1, so a generated name is no proof that it is
    // unused.
    EXPECT_EQ(kvrecognition::nextPlateGroupName(b, all), QStringLiteral("Plates 1"));
}

TEST(RecognitionRules, names_are_checked_before_a_save)
{
    // 0 means that the names can be saved; 284 stands for an empty name anywhere in the list and
    // 1257 for a repeated one.
    EXPECT_EQ(kvrecognition::groupNamesFault(QJsonArray{grp(1, "a"), grp(2, "b")}), 0);
    EXPECT_EQ(kvrecognition::groupNamesFault(QJsonArray{grp(1, "")}), 284);
    EXPECT_EQ(kvrecognition::groupNamesFault(QJsonArray{grp(1, "a"), grp(2, "")}), 284);
    // The repeat need not be next to the first: the first and third names clash here.
    EXPECT_EQ(kvrecognition::groupNamesFault(QJsonArray{grp(1, "a"), grp(2, "b"), grp(3, "a")}), 1257);
    // Names that differ only in case count as different.
    EXPECT_EQ(kvrecognition::groupNamesFault(QJsonArray{grp(1, "a"), grp(2, "A")}), 0);
}

TEST(RecognitionRules, group_replies_mean_what_they_say)
{
    // Wraps the members under "data", where the reply functions look for them.
    auto r = [](const QJsonObject &data) { return QJsonObject{{QStringLiteral("data"), data}}; };
    // Add and delete: only a "Result" of 0 is a success.
    EXPECT_TRUE(kvrecognition::groupChangeSucceeded(r({{"Result", 0}})));
    EXPECT_FALSE(kvrecognition::groupChangeSucceeded(r({})));
    EXPECT_FALSE(kvrecognition::groupChangeSucceeded(r({{"Result", -3}})));
    // The text "0" is not the number 0, so the type of "Result" matters too.
    EXPECT_FALSE(kvrecognition::groupChangeSucceeded(r({{"Result", "0"}})));
    EXPECT_FALSE(kvrecognition::groupChangeSucceeded(QJsonObject{}));
    // Read: a reply without "data" fails, a missing "Result" reads 0.
    EXPECT_FALSE(kvrecognition::groupReadSucceeded(QJsonObject{}));
    // Reading is more lenient than changing: the same missing "Result" that fails an add or a
    // delete passes here.
    EXPECT_TRUE(kvrecognition::groupReadSucceeded(r({{"Group", QJsonArray()}})));
    EXPECT_FALSE(kvrecognition::groupReadSucceeded(r({{"Result", 1}})));
    // Save: one 0 per group; empty or any non-zero fails.
    EXPECT_TRUE(kvrecognition::groupSaveSucceeded(r({{"Result", QJsonArray{0, 0}}})));
    EXPECT_FALSE(kvrecognition::groupSaveSucceeded(r({{"Result", QJsonArray{}}})));
    EXPECT_FALSE(kvrecognition::groupSaveSucceeded(r({{"Result", QJsonArray{0, 7}}})));
    // Delete: the ids come from the request copy, whatever else the reply holds.
    const QJsonObject del{{"data", QJsonObject{{"Result", 0}, {"Group", QJsonArray{grp(99, "x")}}}},
                          {"vmssendobj", QJsonObject{{"data", QJsonObject{{"Group", QJsonArray{grp(4, "")}}}}}}};
    EXPECT_EQ(kvrecognition::deletedGroupIds(del), QList<int>{4});
}

class GroupsModelTest : public ::testing::Test {
protected:
    // The headers are compared with numbered texts, so these must be loaded before a model is
    // asked for them.
    void SetUp() override { kvtest::loadNumberedTexts(); }
};

TEST_F(GroupsModelTest, rows_follow_the_ids_and_missing_members_read_zero)
{
    KvFaceGroupsConfigModel model;
    QMap<qint64, QJsonObject> map;
    // Id 9 goes in before id 2, yet row 0 must be "two": rows follow the key.
    map.insert(9, grp(9, "nine", {{"Policy", 1}, {"CanDel", 1}, {"Enabled", 1}, {"Extra", "kept"}}));
    map.insert(2, grp(2, "two"));
    model.initData(map);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 5);
    const QModelIndex first = model.index(0, 1);
    EXPECT_EQ(model.data(first).toString(), QStringLiteral("two"));
    // Group 2 has an id and a name only, so each of these roles falls back to 0 instead of giving
    // an invalid value.
    for (int role : {1280, 1281, 1282, 1283})
        EXPECT_EQ(model.data(model.index(0, 3), role).toInt(), 0) << role;
    // The roles from 1280 up are answered outside the name column too; columns 0, 2 and 3 are
    // asked here.
    EXPECT_EQ(model.data(model.index(1, 0), 1284).toInt(), 9);
    EXPECT_EQ(model.data(model.index(1, 2), 1282).toInt(), 1);
    EXPECT_FALSE(model.data(model.index(1, 0)).isValid()) << "names show in column 1 only";
    // 132 is Qt::AlignCenter, the sum of AlignHCenter (4) and AlignVCenter (128).
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(model.headerData(1, Qt::Vertical).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), T(478));
    EXPECT_TRUE(model.flags(first) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);

    // Edits change the copies, other members travel back unchanged.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("renamed")));
    EXPECT_TRUE(model.setData(model.index(1, 0), 0, 1280));
    // Roles 1281 and 1282 can be read but not written. The refused calls emit nothing, so the
    // count below stays at the two accepted edits.
    EXPECT_FALSE(model.setData(model.index(1, 0), 5, 1281));
    EXPECT_FALSE(model.setData(model.index(1, 0), 5, 1282));
    EXPECT_EQ(changed.count(), 2);
    QJsonArray all;
    // The groups are appended in row order with all their members, also those the model shows
    // nowhere, such as "Extra".
    model.GetCurGroupsInfo(all);
    EXPECT_EQ(names(all), (QStringList{"two", "renamed"}));
    const QJsonObject nine = all.at(1).toObject();
    EXPECT_EQ(nine.value("Policy").toInt(), 0);
    EXPECT_EQ(nine.value("CanDel").toInt(), 1);
    EXPECT_EQ(nine.value("Extra").toString(), QStringLiteral("kept"));
    // The model edits its own copies, so a change reaches the device's map only if someone carries
    // it there.
    EXPECT_EQ(map.value(9).value("Name").toString(), QStringLiteral("nine")) << "the device's map is untouched";
}

TEST_F(GroupsModelTest, plate_batches_take_five_groups_at_a_time)
{
    KvFaceGroupsConfigModel model;
    model.initData(groupMap(12));
    struct Case {
        int start;
        QStringList names;
    };
    // start is a position among the groups and not an id or a batch number. Twelve groups give
    // batches of 5, 5 and 2, and a start past the end leaves the array empty.
    const Case cases[] = {
        {0, {"g1", "g2", "g3", "g4", "g5"}},
        {5, {"g6", "g7", "g8", "g9", "g10"}},
        {10, {"g11", "g12"}},
        {15, {}},
    };
    for (const Case &c : cases) {
        QJsonArray batch;
        model.GetBatchCurGroupsInfo(batch, c.start);
        EXPECT_EQ(names(batch), c.names) << c.start;
    }
}

TEST_F(GroupsModelTest, add_delete_and_the_switch_change_the_copies)
{
    KvFaceGroupsConfigModel model;
    model.initData(groupMap(3));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Id 2 exists already, so its record is replaced in place and no row is inserted.
    model.addData(grp(2, "replaced"));
    EXPECT_EQ(inserted.count(), 0);
    model.addData(grp(0, "first"));
    ASSERT_EQ(inserted.count(), 1);
    // The second argument of rowsInserted is the first new row. Id 0 sorts before id 1 and so goes
    // to the top, which moves id 2 down to row 2.
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("replaced"));
    EXPECT_EQ(model.getGroupinfoCout(), 4);
    model.deleteData(1);
    // An id that no group has is ignored; ids 0, 2 and 3 remain.
    model.deleteData(77);
    EXPECT_EQ(model.getGroupinfoCout(), 3);

    KvAlarmConfigBtn toggle;
    // The switch is matched to its group by this id, not by a row. Id 3 sits in row 2 after the
    // deletion.
    toggle.m_itemId = 3;
    toggle.setBtnStatus(true);
    model.setdataChange(&toggle);
    // A null button is ignored, and so is the unknown id 42 below.
    model.setdataChange(nullptr);
    EXPECT_EQ(model.data(model.index(2, 4), 1283).toInt(), 1);
    toggle.m_itemId = 42;
    model.setdataChange(&toggle);
    EXPECT_FALSE(model.isArrivalslimit());
    model.initData(groupMap(16));
    // Sixteen groups reach the limit, while the three from before do not.
    EXPECT_TRUE(model.isArrivalslimit());
    model.clearData();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(GroupsModelTest, face_list_check_states_follow_the_rows)
{
    KvFaceConfigModel model;
    // The second and third records have wrongly typed or missing members, which must read as empty
    // text and not fail.
    model.setInfo({QJsonObject{{"Name", "Ann"}, {"IdCode", "X1"}, {"Phone", 555}},
                   QJsonObject{{"Name", 12}}, QJsonObject{}});
    QSignalSpy states(&model, &KvFaceConfigModel::checkStateToHeaderView);
    // The values are those of Qt::CheckState: 2 checks a row and 0 unchecks it.
    auto check = [&](int row, int value) { return model.setData(model.index(row, 0), value, 2304); };
    EXPECT_TRUE(check(0, 2));
    EXPECT_TRUE(check(2, 2));
    EXPECT_TRUE(check(1, 2));
    EXPECT_TRUE(check(1, 0));
    EXPECT_TRUE(check(0, 0));
    EXPECT_TRUE(check(2, 0));
    QList<int> seen;
    for (const QList<QVariant> &s : states)
        seen << s.at(0).toInt();
    // With three rows the list grows to 1, 2 and 3 entries and shrinks to 2, 1 and 0, which gives
    // 1, 1, 2 and then 1, 1, 0. The signal comes with every change, also when the state stays the
    // same.
    EXPECT_EQ(seen, (QList<int>{1, 1, 2, 1, 1, 0}));

    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("Ann"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("X1"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QString()) << "a number is no phone text";
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());
    EXPECT_FALSE(model.index(3, 0).isValid());
    // The check state is written through its own role only.
    EXPECT_FALSE(model.setData(model.index(0, 0), 2, Qt::EditRole));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), T(106));

    // A header state of 2 checks all rows from the top down. A state of 1 clears them all,
    // although as a reported state 1 means that some rows are checked.
    model.headerViewStateToTable(2);
    EXPECT_EQ(model.getChkLs(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(model.data(model.index(1, 0), 2304).toBool());
    model.headerViewStateToTable(1);
    EXPECT_TRUE(model.getChkLs().isEmpty());
    model.m_chkList = {1};
    // Filling the model leaves the checked rows alone: row 1 stays listed although no row is left.
    // Whoever replaces the rows has to clear the list as well.
    model.setInfo({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.getChkLs(), QList<int>{1});
}

// The checked rows keep the order they were checked in, a row checked twice
// is listed twice and an uncheck takes out its first entry, however many
// rows were checked and unchecked before (the gaps unchecks leave are
// dropped as the list goes on).
TEST_F(GroupsModelTest, face_list_checked_rows_keep_their_order_through_many_unchecks)
{
    const int rows = 400;
    QList<QJsonObject> faces;
    for (int r = 0; r < rows; ++r)
        faces << QJsonObject{{"Name", QStringLiteral("face %1").arg(r)}};
    KvFaceConfigModel model;
    model.setInfo(faces);
    auto check = [&](int row, int value) { return model.setData(model.index(row, 0), value, 2304); };
    // A plain list that gets the same steps and serves as the reference. It holds 400 + 134 = 534
    // entries after the checks and 334 after the 200 unchecks.
    QList<int> expected;
    // Checked from the last row down, every third row once more.
    for (int r = rows - 1; r >= 0; --r) {
        check(r, 2);
        expected << r;
        if (r % 3 == 0) {
            check(r, 2);
            expected << r;
        }
    }
    EXPECT_EQ(model.getChkLs(), expected);
    // Every even row unchecked once: its first entry goes.
    for (int r = 0; r < rows; r += 2) {
        check(r, 0);
        // removeOne takes out the first match only, the rule the model has to follow. Row 6 was
        // listed twice and stays checked, while row 2 is gone.
        expected.removeOne(r);
    }
    EXPECT_EQ(model.getChkLs(), expected);
    // The size must count the entries that are left and not the gaps between them.
    EXPECT_EQ(model.m_chkList.size(), expected.size());
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(model.data(model.index(r, 0), 2304).toBool(), expected.contains(r)) << r;
    QList<int> walked;
    // Iterating has to skip the gaps just as getChkLs does; qAsConst makes the loop use the const
    // iterators.
    for (int row : qAsConst(model.m_chkList))
        walked << row;
    EXPECT_EQ(walked, expected);
    // The header state counts entries, repeats included.
    EXPECT_EQ(model.headerState(), 1);
    // One uncheck removes one entry, so a row still listed twice, such as row 3, needs two.
    for (int r = 0; r < rows; ++r)
        while (model.m_chkList.contains(r))
            check(r, 0);
    EXPECT_TRUE(model.getChkLs().isEmpty());
    EXPECT_EQ(model.headerState(), 0);
}

TEST_F(GroupsModelTest, face_alarm_policies_read_and_write_their_records)
{
    QStringList titles{QString(), QString(), T(478), T(75), T(1435), T(743), T(1), T(1426)};
    kvalarmFDmodel model(titles);
    QMap<int, kvalarmFDmodel::Record> rows;
    // Policies run 0, 1, 2, 0, 1, and only row 1 has "CanDel" 0, which makes it the fixed group.
    // Its policy is then set to 2, the same as row 2, so that both kinds can be compared with one
    // value.
    for (int r = 0; r < 5; ++r)
        rows.insert(r, kvalarmFDmodel::Record{{"Id", r + 1}, {"Name", QStringLiteral("p%1").arg(r)},
                                              {"Policy", r % 3}, {"CanDel", r == 1 ? 0 : 1}, {"Similarity", 70},
                                              {"AlarmOut", QJsonObject{{"Local", QJsonArray{"out1"}}}}});
    rows[1].insert("Policy", 2);
    model.setAlarmInfo(rows);
    model.setAlarmInfo({});
    ASSERT_EQ(model.rowCount(), 5) << "an empty result keeps the rows";

    // Column 3: a fixed group names its policy; others give the number.
    EXPECT_EQ(model.data(model.index(1, 3)).toString(), T(2186));
    EXPECT_FALSE(model.data(model.index(1, 3), Qt::EditRole).isValid());
    EXPECT_EQ(model.data(model.index(2, 3), Qt::EditRole).toInt(), 2);
    EXPECT_FALSE(model.data(model.index(2, 3)).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(4, 0), 1));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(4, 0));
    // One write to column 0 announces the whole range from column 0 to 3, so a view repaints these
    // cells together.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model.index(4, 3));
    // Writing the policy in column 3 is accepted without a signal. Row 4 held policy 1 before, so
    // the 0 read back proves the write.
    EXPECT_TRUE(model.setData(model.index(4, 3), 0));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.rows().value(4).value("Policy").toInt(), 0);

    // setData refuses columns 2 and 4; their values come in through the two setters below, which
    // take the row number.
    EXPECT_FALSE(model.setData(model.index(2, 2), 1));
    EXPECT_FALSE(model.setData(model.index(2, 4), 10));
    model.Setsimilaritydata(2, 80);
    model.SetEnabledata(2, 1);
    EXPECT_EQ(model.data(model.index(2, 4), Qt::EditRole).toInt(), 80);
    EXPECT_EQ(model.data(model.index(2, 2), Qt::EditRole).toInt(), 1);
    model.Setsimilaritydata(9, 80);
    EXPECT_EQ(model.rowCount(), 5) << "no record is made for a row that holds none";

    // The alarm output record belongs to column 5 alone; the same role in column 6 gives nothing.
    EXPECT_TRUE(model.data(model.index(0, 5), kvalarmFDmodel::kAlarmOutRole).toJsonObject().contains("Local"));
    EXPECT_FALSE(model.data(model.index(0, 6), kvalarmFDmodel::kAlarmOutRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    // Column 4 is marked editable so that an editor can open, even though setData takes no value
    // there.
    EXPECT_TRUE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), T(478));
}

// One channel's bit of each group's "ChnFlags": channel 9 is bit 1 of
// element 1; the groups travel back as they came, with the changed bit.
TEST(FaceGroupChannelFlags, the_channel_bit_of_each_group_is_read_and_flipped)
{
    kvtest::loadNumberedTexts();
    kvFaceAlarmConfigmodel model;
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), T(75));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    kvChannelData nine;
    // 9 / 8 = 1 picks the element and 9 % 8 = 1 the bit, so the mask is 2. Channels count from 0.
    nine.setNO(9);
    // The three groups have the bit clear, the bit set and no element for this channel.
    const QJsonObject reply{{"Group", QJsonArray{grp(1, "Staff", {{"ChnFlags", QJsonArray{0, 0}}}),
                                                 grp(2, "VIP", {{"ChnFlags", QJsonArray{255, 2}}}),
                                                 grp(3, "Short", {{"ChnFlags", QJsonArray{255}}})}}};
    model.initData(reply, &nine);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.getObject(), (QJsonObject{{"Group", reply.value("Group")}})) << "unchanged as they came";
    const int role = kvFaceAlarmConfigmodel::kChannelFlagRole;
    EXPECT_EQ(role, 269);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Staff");
    EXPECT_FALSE(model.data(model.index(0, 1)).isValid());
    // The flag can be read in both columns, while the name shows in column 0 only.
    EXPECT_EQ(model.data(model.index(0, 1), role).toInt(), 0);
    EXPECT_EQ(model.data(model.index(1, 0), role).toInt(), 1);
    EXPECT_EQ(model.data(model.index(2, 0), role).toInt(), 0) << "a short array reads 0";

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(model.index(0, 1), 1, role));
    EXPECT_EQ(changed.count(), 1);
    auto flagsOf = [&](int row) {
        return model.getObject().value("Group").toArray().at(row).toObject().value("ChnFlags").toArray();
    };
    EXPECT_EQ(flagsOf(0), (QJsonArray{0, 2}));
    ASSERT_TRUE(model.setData(model.index(0, 1), 0, role));
    EXPECT_EQ(flagsOf(0), (QJsonArray{0, 0}));
    ASSERT_TRUE(model.setData(model.index(1, 0), 0, role));
    // Only the channel's bit goes; the 255 of the first eight channels is untouched.
    EXPECT_EQ(flagsOf(1), (QJsonArray{255, 0}));
    // Any value but 0 sets the bit: 7 is not stored as such but turns on the mask 2.
    ASSERT_TRUE(model.setData(model.index(2, 0), 7, role));
    EXPECT_EQ(flagsOf(2), (QJsonArray{255, 2})) << "extended to the channel's element";

    EXPECT_FALSE(model.setData(model.index(0, 0), 1, Qt::EditRole));
    // There is no row 5, so the index is invalid and nothing is written.
    EXPECT_FALSE(model.setData(model.index(5, 0), 1, role));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    // A null channel keeps channel 9; another channel reads its own bit.
    model.initData(reply, nullptr);
    // The model keeps the pointer and no copy, so the channel object must live as long as the
    // model uses it.
    EXPECT_EQ(model.channel(), &nine);
    EXPECT_EQ(model.data(model.index(1, 0), role).toInt(), 1);
    kvChannelData zero;
    zero.setNO(0);
    model.initData(reply, &zero);
    // Channel 0 is bit 0 of element 0: set in 255, clear in 0.
    EXPECT_EQ(model.data(model.index(1, 0), role).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 0), role).toInt(), 0);
}
