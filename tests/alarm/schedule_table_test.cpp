// The alarm schedule table, its week bitmap and the armed test.
#include "AlarmDbFixture.h"
#include "KvAlarmScheduleTable.h"

#include <memory>

namespace {
struct Owned {
    QList<ScheduleInfo *> list;
    ~Owned() { qDeleteAll(list); }
};
} // namespace

TEST_F(AlarmDbTest, first_load_creates_the_three_built_in_schedules)
{
    KvAlarmScheduleTable table;
    Owned loaded{table.getAllSchedule()};
    ASSERT_EQ(loaded.list.size(), 3);
    const char *names[] = {"OFF", "ON", "5*24"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.list[i]->id, quint64(i + 1));
        EXPECT_EQ(loaded.list[i]->name, names[i]);
    }
    const qulonglong all = 281474976710655ULL; // 2^48 - 1
    EXPECT_EQ(rows("SELECT SundayPlan, MondayPlan, FridayPlan, SaturdayPlan FROM TAlarmSchedule ORDER BY ID"),
              (QStringList{"0|0|0|0", QString("%1|%1|%1|%1").arg(all), QString("0|%1|%1|0").arg(all)}));
    // A second load finds the table and adds nothing.
    Owned again{table.getAllSchedule()};
    EXPECT_EQ(again.list.size(), 3);
}

TEST_F(AlarmDbTest, user_schedules_round_trip_through_the_table)
{
    KvAlarmScheduleTable table;
    Owned built{table.getAllSchedule()};
    ScheduleInfo info;
    info.name = "night";
    info.plan[0] = 1;              // Sunday 00:00
    info.plan[48 + 16] = 1;        // Monday 08:00
    info.plan[48 + 17] = 1;        // Monday 08:30
    info.plan[6 * 48 + 47] = 1;    // Saturday 23:30
    info.plan[2 * 48 + 5] = 2;     // bit 0 clear: not armed
    ASSERT_TRUE(table.addAlarmSchedule(&info));
    EXPECT_EQ(info.id, 4u);
    EXPECT_EQ(rows("SELECT SundayPlan, MondayPlan, TuesdayPlan, SaturdayPlan FROM TAlarmSchedule WHERE ID = 4"),
              QStringList{"1|196608|0|140737488355328"});
    // Bits above 47 are dropped on reading; the next update writes them as 0.
    ASSERT_TRUE(exec({"UPDATE TAlarmSchedule SET WednesdayPlan = 1125899906842625 WHERE ID = 4"})); // 2^50 + 1
    Owned loaded{table.getAllSchedule()};
    ASSERT_EQ(loaded.list.size(), 4);
    ScheduleInfo *back = loaded.list[3];
    EXPECT_EQ(back->name, "night");
    int armed = 0;
    for (quint8 b : back->plan)
        armed += b;
    EXPECT_EQ(armed, 5);
    EXPECT_EQ(back->plan[3 * 48], 1);
    back->name = "night 2";
    ASSERT_TRUE(table.modifyAlarmSchedule(back));
    EXPECT_EQ(rows("SELECT Name, WednesdayPlan FROM TAlarmSchedule WHERE ID = 4"), QStringList{"night 2|1"});
    // Same names are accepted; deleting an id that is gone still succeeds.
    ScheduleInfo twin;
    twin.name = "night 2";
    EXPECT_TRUE(table.addAlarmSchedule(&twin));
    ASSERT_TRUE(table.delAlarmSchedule(back));
    EXPECT_TRUE(table.delAlarmSchedule(back));
    EXPECT_EQ(rows("SELECT ID FROM TAlarmSchedule ORDER BY ID"), (QStringList{"1", "2", "3", "5"}));
}

TEST_F(AlarmDbTest, failed_statements_report_false_and_keep_the_id)
{
    ASSERT_TRUE(exec({"CREATE TABLE TAlarmSchedule(ID INTEGER PRIMARY KEY, Name TEXT NOT NULL)"}));
    KvAlarmScheduleTable table;
    ScheduleInfo info;
    EXPECT_FALSE(table.addAlarmSchedule(&info));
    EXPECT_EQ(info.id, 0u);
    EXPECT_FALSE(table.modifyAlarmSchedule(&info));
    Owned loaded{table.getAllSchedule()}; // wrong columns: nothing loads
    EXPECT_TRUE(loaded.list.isEmpty());
}

TEST(ScheduleBitmap, text_and_integer_forms_convert_both_ways)
{
    KvAlarmScheduleTable::Plan plan{};
    const QString zeros = KvAlarmScheduleTable::quin8ToQString(plan.data(), 0);
    EXPECT_EQ(zeros, QString("0,").repeated(48));
    plan = KvAlarmScheduleTable::QStringToquint8({zeros, "1,x,257,", "", "1,1", "", "", "", "1,1,1"});
    EXPECT_EQ(plan[48], 1);
    EXPECT_EQ(plan[49], 0); // not a number
    EXPECT_EQ(plan[50], 1); // low 8 bits of 257
    EXPECT_EQ(plan[3 * 48 + 1], 1);
    int sum = 0;
    for (quint8 b : plan)
        sum += b;
    EXPECT_EQ(sum, 4); // the eighth entry is ignored
    const auto back = KvAlarmScheduleTable::int64Toquin8({1, 196608, 0, 0, 0, 0, 140737488355328ULL});
    EXPECT_EQ(KvAlarmScheduleTable::quin8ToInt64(back.data(), 0), 1u);
    EXPECT_EQ(KvAlarmScheduleTable::quin8ToInt64(back.data(), 1), 196608u);
    EXPECT_EQ(KvAlarmScheduleTable::quin8ToInt64(back.data(), 6), 140737488355328ULL);
}

TEST(ScheduleBitmap, armed_index_and_armed_test)
{
    struct Row {
        QDateTime time;
        int index;
    };
    const Row rows[] = {
        {QDateTime(QDate(2026, 3, 1), QTime(0, 10)), 0},    // Sunday
        {QDateTime(QDate(2026, 3, 2), QTime(8, 45)), 65},   // Monday
        {QDateTime(QDate(2026, 3, 7), QTime(23, 59)), 335}, // Saturday
        {QDateTime(QDate(2026, 3, 4), QTime(12, 30)), 3 * 48 + 25},
        // Both ends of a day and of the week.
        {QDateTime(QDate(2026, 3, 1), QTime(23, 29)), 46},              // Sunday
        {QDateTime(QDate(2026, 3, 1), QTime(23, 30)), 47},
        {QDateTime(QDate(2026, 3, 2), QTime(0, 0)), 48},                // Monday
        {QDateTime(QDate(2026, 3, 6), QTime(23, 59, 59)), 5 * 48 + 47}, // Friday
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), 6 * 48},            // Saturday
    };
    for (const Row &r : rows)
        EXPECT_EQ(KvAlarmScheduleTable::armedIndex(r.time), r.index) << r.time.toString().toStdString();

    ScheduleInfo off;
    off.id = 1;
    ScheduleInfo on;
    on.id = 2;
    ScheduleInfo user;
    user.id = 7;
    user.plan[65] = 1;
    // The built-in ids answer without reading a plan, even a contrary one.
    off.plan.fill(1);
    const QList<ScheduleInfo *> list{&off, &on, &user};
    const QDateTime monday0845(QDate(2026, 3, 2), QTime(8, 45));
    const QDateTime monday0915(QDate(2026, 3, 2), QTime(9, 15));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(list, 1, monday0845));
    EXPECT_TRUE(KvAlarmScheduleTable::isArmed({}, 2, monday0845));
    EXPECT_TRUE(KvAlarmScheduleTable::isArmed(list, 7, monday0845));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(list, 7, monday0915));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(list, 99, monday0845));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(list, 0, monday0845));

    // The last half hour of Saturday and the first of Sunday are slots 335 and 0.
    ScheduleInfo edges;
    edges.id = 8;
    edges.plan[335] = 1;
    edges.plan[0] = 3; // bit 0 counts
    edges.plan[47] = 2; // bit 0 clear: not armed
    const QList<ScheduleInfo *> withEdges{&edges};
    EXPECT_TRUE(KvAlarmScheduleTable::isArmed(withEdges, 8, QDateTime(QDate(2026, 3, 7), QTime(23, 30))));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(withEdges, 8, QDateTime(QDate(2026, 3, 7), QTime(23, 29))));
    EXPECT_TRUE(KvAlarmScheduleTable::isArmed(withEdges, 8, QDateTime(QDate(2026, 3, 8), QTime(0, 0))));
    EXPECT_FALSE(KvAlarmScheduleTable::isArmed(withEdges, 8, QDateTime(QDate(2026, 3, 1), QTime(23, 45))));
    // Packed, the last slot of a day is bit 47 and the first bit 0.
    EXPECT_EQ(KvAlarmScheduleTable::quin8ToInt64(edges.plan.data(), 6), quint64(1) << 47);
    EXPECT_EQ(KvAlarmScheduleTable::quin8ToInt64(edges.plan.data(), 0), 1u);
}
