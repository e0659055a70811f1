// The attendance rules store and the live scenes' table on a real encrypted
// base.db: caches and rewrites, transactions that leave a table whole, the
// leave lists, the schema repairs, day classification and overtime weighting.
#include "DataBaseWrap.h"
#include "DbTestSupport.h"
#include "KvDbSchema.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttentdanceSceneTable.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList base(const QString &sql) { return dbtest::baseRows(sql); }

// Waits for the queued jobs before it: a blocking job runs after them.
void flush()
{
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
}

QSharedPointer<schedule> level(const QString &band, double ratio, int restDayLevel = 0)
{
    auto s = QSharedPointer<schedule>::create();
    s->Level_state = true;
    for (QString *day : {&s->Mon, &s->Tue, &s->Wed, &s->Thu, &s->Fri, &s->Sat, &s->Sun})
        *day = band;
    s->Hour_ratio = ratio;
    s->Weekend_overtime = restDayLevel;
    return s;
}

Holiday_data_ holiday(const QString &name, QDate date, int days, int grade = 0)
{
    Holiday_data_ h;
    h.Holiday = name;
    h.Date = date;
    h.Days = days;
    h.Holiday_type = 1;
    h.Grade = grade;
    return h;
}

class AttendanceRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
    }
    // The example levels: 0-2 at 1.5, 2-4 at 2, 4-24 at 3, stored as the overtime page hands them in.
    void saveLevels(kvAttendanceConfigTable &store, int restDayLevel = 0, const QString &first = QStringLiteral("0-2"))
    {
        ScheduleMap levels;
        levels.insert(1, level(first, 1.5, restDayLevel));
        levels.insert(2, level(QStringLiteral("2-4"), 2, restDayLevel));
        levels.insert(3, level(QStringLiteral("4-24"), 3, restDayLevel));
        store.insertWorkOvertimeData(levels);
    }
    dbtest::Databases dbs;
};

const QDate kMonday(2024, 3, 4);
const QDate kSaturday(2024, 3, 9);

TEST_F(AttendanceRules, an_empty_table_leaves_the_rules_as_made_and_the_last_of_two_rows_wins)
{
    {
        kvAttendanceConfigTable store;
        EXPECT_FALSE(store.getbasic().On_duty_time.isValid());
        EXPECT_TRUE(store.getbasic().Rest_time.isEmpty());
    }
    base("INSERT INTO TAttendanceBasicRules(Weekend_settings,On_duty_time,Out_effective_time,Rest_time) "
         "VALUES(96,'08:30','17:00','x')");
    base("INSERT INTO TAttendanceBasicRules(Weekend_settings,On_duty_time,Out_effective_time,Rest_time) "
         "VALUES(64,'09:00','17:00','08:00-08:30')");
    kvAttendanceConfigTable store;
    const basic b = store.getbasic();
    EXPECT_EQ(b.Weekend_settings, 64);
    EXPECT_EQ(b.On_duty_time, QTime(9, 0));
    EXPECT_EQ(b.Out_effective_time[0], QTime(17, 0)); // one time, no "-": the end is invalid
    EXPECT_FALSE(b.Out_effective_time[1].isValid());
    EXPECT_EQ(b.Rest_time, "08:00-08:30");
}

TEST_F(AttendanceRules, basic_rules_round_trip_and_invalid_windows_are_written_as_a_dash)
{
    basic b;
    b.Weekend_settings = 96;
    b.Late = 5;
    b.Leave_early = 10;
    b.No_sign_in = 1;
    b.Not_signed_out = 2;
    b.On_duty_time = QTime(8, 30);
    b.Off_duty_time = QTime(17, 45);
    b.In_effective_time[0] = QTime(7, 0);
    b.In_effective_time[1] = QTime(9, 0);
    b.Rest_time = QStringLiteral("12:00-13:00");
    b.Rest_config = 1;
    {
        kvAttendanceConfigTable store;
        store.insertBasicRulesData(b);
        EXPECT_EQ(store.getbasic().Late, 5); // the cache at once
        flush();
    }
    EXPECT_EQ(base("SELECT Weekend_settings, On_duty_time, Off_duty_time, In_effective_time, Out_effective_time, "
                   "Rest_config FROM TAttendanceBasicRules"),
              QStringList{"96 08:30 17:45 07:00-09:00 - 1"});
    kvAttendanceConfigTable reread;
    const basic r = reread.getbasic();
    EXPECT_EQ(r.Off_duty_time, QTime(17, 45));
    EXPECT_EQ(r.In_effective_time[1], QTime(9, 0));
    EXPECT_FALSE(r.Out_effective_time[0].isValid());
    EXPECT_FALSE(r.Out_effective_time[1].isValid());
    EXPECT_EQ(r.Leave_early, 10);
}

TEST_F(AttendanceRules, holidays_are_cached_in_the_order_given_before_the_write_runs_and_round_trip)
{
    kvAttendanceConfigTable store;
    const QList<Holiday_data_> list{holiday(QStringLiteral("Gründungstag \"1\"'s"), QDate(2024, 10, 1), 7, 2),
                                    holiday(QStringLiteral("劳动节"), QDate(2024, 5, 1), 3)};
    store.insertHolidayData(list);
    ASSERT_EQ(store.getholiday().size(), 2);
    EXPECT_EQ(store.getholiday().at(0).Holiday, list.at(0).Holiday);
    flush();
    kvAttendanceConfigTable reread;
    ASSERT_EQ(reread.getholiday().size(), 2);
    EXPECT_EQ(reread.getholiday().at(0).Holiday, list.at(0).Holiday);
    EXPECT_EQ(reread.getholiday().at(0).Grade, 2);
    EXPECT_EQ(reread.getholiday().at(1).Holiday, QStringLiteral("劳动节"));
    EXPECT_EQ(reread.getholiday().at(1).Date, QDate(2024, 5, 1));
}

TEST_F(AttendanceRules, a_statement_failing_midway_leaves_the_table_as_it_was)
{
    kvAttendanceConfigTable store;
    store.insertHolidayData({holiday(QStringLiteral("Old"), QDate(2024, 1, 1), 1)});
    flush();
    // The second insert fails: nothing of the rewrite may stay.
    ASSERT_EQ(base("CREATE TRIGGER refuse_second BEFORE INSERT ON TAttendanceHolidaySetting "
                   "WHEN NEW.Holiday = 'B' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QStringList());
    store.insertHolidayData({holiday(QStringLiteral("A"), QDate(2024, 2, 1), 1),
                             holiday(QStringLiteral("B"), QDate(2024, 3, 1), 1)});
    EXPECT_EQ(store.getholiday().size(), 2); // the cache keeps what was saved
    flush();
    EXPECT_EQ(base("SELECT Holiday FROM TAttendanceHolidaySetting"), QStringList{"Old"});
    // The same for the levels.
    saveLevels(store);
    ASSERT_EQ(base("CREATE TRIGGER refuse_level BEFORE INSERT ON TAttendanceOvertimeSetting "
                   "WHEN NEW.Overtime_level = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              QStringList());
    ScheduleMap two;
    two.insert(1, level(QStringLiteral("0-1"), 1));
    two.insert(3, level(QStringLiteral("1-2"), 1));
    store.insertWorkOvertimeData(two);
    EXPECT_EQ(base("SELECT Overtime_level, Mon FROM TAttendanceOvertimeSetting ORDER BY Overtime_level"),
              (QStringList{"1 0-2", "2 2-4", "3 4-24"}));
}

TEST_F(AttendanceRules, an_empty_level_map_empties_the_table_and_keeps_the_cache)
{
    kvAttendanceConfigTable store;
    saveLevels(store);
    store.insertWorkOvertimeData(ScheduleMap());
    EXPECT_EQ(base("SELECT COUNT(*) FROM TAttendanceOvertimeSetting"), QStringList{"0"});
    EXPECT_EQ(store.getSchedule().size(), 3);
}

TEST_F(AttendanceRules, later_rows_of_one_level_replace_earlier_ones)
{
    base("INSERT INTO TAttendanceOvertimeSetting(Overtime_level,Mon,Hour_ratio) VALUES(1,'0-1',1.5)");
    base("INSERT INTO TAttendanceOvertimeSetting(Overtime_level,Mon,Hour_ratio) VALUES(1,'0-5',2.5)");
    kvAttendanceConfigTable store;
    ASSERT_EQ(store.getSchedule().size(), 1);
    EXPECT_EQ(store.getSchedule().value(1)->Mon, "0-5");
    EXPECT_EQ(store.getSchedule().value(1)->Hour_ratio, 2.5);
}

TEST_F(AttendanceRules, leave_types_go_to_their_own_group_wherever_their_rows_stand)
{
    base("INSERT INTO TAttendanceType(L_Type,Type) VALUES('A','x')");
    base("INSERT INTO TAttendanceType(L_Type,Type) VALUES('B','y')");
    base("INSERT INTO TAttendanceType(L_Type,Type) VALUES('A','z')");
    QMap<QString, QStringList> types;
    kvAttendanceConfigTable::getChirdMap(types);
    EXPECT_EQ(types.value(QStringLiteral("A")), (QStringList{"x", "z"}));
    EXPECT_EQ(types.value(QStringLiteral("B")), QStringList{"y"});
}

TEST_F(AttendanceRules, leave_groups_and_types_are_saved_in_the_setup_window_order)
{
    ASSERT_TRUE(kvAttendanceConfigTable::deleteTypeData());
    ASSERT_TRUE(kvAttendanceConfigTable::deleteLeaveTypeData());
    QMap<QString, QStringList> types;
    types.insert(QStringLiteral("Sick"), {"Short", "Long"});
    types.insert(QStringLiteral("Annual"), {});
    kvAttendanceConfigTable::insertLeaveTypeData({"Sick", "Annual"});
    kvAttendanceConfigTable::insertTypeData(types, {"Sick", "Annual"});
    QStringList groups;
    kvAttendanceConfigTable::getGroupList(groups);
    EXPECT_EQ(groups, (QStringList{"Sick", "Annual"}));
    QMap<QString, QStringList> read;
    kvAttendanceConfigTable::getChirdMap(read);
    EXPECT_EQ(read.value(QStringLiteral("Sick")), (QStringList{"Short", "Long"}));
    EXPECT_FALSE(read.contains(QStringLiteral("Annual"))); // no type row, so no key
    base("DROP TABLE TAttendanceType");
    EXPECT_FALSE(kvAttendanceConfigTable::deleteTypeData());
}

TEST_F(AttendanceRules, the_repair_adds_the_two_rest_columns_with_their_defaults_and_leaves_current_tables_alone)
{
    base("DROP TABLE TAttendanceBasicRules");
    base("CREATE TABLE TAttendanceBasicRules(Weekend_settings INTEGER, Late INTEGER)");
    base("INSERT INTO TAttendanceBasicRules(Weekend_settings, Late) VALUES(96, 5)");
    base("DROP TABLE TAttendanceScene");
    base("CREATE TABLE TAttendanceScene(ID INTEGER PRIMARY KEY AUTOINCREMENT, DeviceID INTEGER, ThemeName TEXT, "
         "GroupIDList TEXT, ChannelIDList TEXT)");
    base("INSERT INTO TAttendanceScene(DeviceID, ThemeName) VALUES(7, 'Old')");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT Rest_time, Rest_config FROM TAttendanceBasicRules"),
              QStringList{"08:00-08:30 12:00-13:00 17:00-18:00 0"});
    EXPECT_EQ(base("SELECT Type, StartTime, EndTime, IndexTime FROM TAttendanceScene"), QStringList{"1   0"});
    // A second run finds the columns and changes nothing.
    base("UPDATE TAttendanceBasicRules SET Rest_config = 3");
    ASSERT_TRUE(KvDbSchema::repairBaseDB());
    EXPECT_EQ(base("SELECT Rest_config FROM TAttendanceBasicRules"), QStringList{"3"});
}

// ---- day classification and overtime weighting ---------------------------

TEST_F(AttendanceRules, holidays_cover_their_days_in_list_order)
{
    kvAttendanceConfigTable store;
    store.insertHolidayData({holiday(QStringLiteral("October"), QDate(2024, 10, 1), 7),
                             holiday(QStringLiteral("May"), QDate(2024, 5, 1), 3),
                             holiday(QStringLiteral("Zero"), QDate(2024, 6, 1), 0),
                             holiday(QStringLiteral("New Year"), QDate(2024, 12, 30), 5),
                             holiday(QStringLiteral("Leap"), QDate(2024, 2, 27), 4)});
    struct Case {
        QDate day;
        const char *name;
    };
    const Case cases[] = {{QDate(2024, 5, 2), "May"},   {QDate(2024, 5, 3), "May"},      {QDate(2024, 5, 4), ""},
                          {QDate(2024, 6, 1), "Zero"},  {QDate(2024, 10, 7), "October"}, {QDate(2024, 4, 30), ""},
                          // Across the year's end, and across 29 February of a leap year.
                          {QDate(2025, 1, 3), "New Year"}, {QDate(2025, 1, 4), ""},
                          {QDate(2024, 2, 29), "Leap"},    {QDate(2024, 3, 1), "Leap"},  {QDate(2024, 3, 2), ""}};
    for (const Case &c : cases)
        EXPECT_EQ(store.isHoliday(c.day).Holiday, QString::fromUtf8(c.name)) << c.day.toString().toStdString();
    EXPECT_EQ(store.isHoliday(QDate(2024, 5, 4)).Holiday_type, 0);
}

struct WeightCase {
    const char *name;
    QDate day;
    float hours;
    float weighted;
};

TEST_F(AttendanceRules, overtime_is_weighted_by_the_bands_on_an_ordinary_day)
{
    kvAttendanceConfigTable store;
    saveLevels(store);
    const WeightCase cases[] = {{"inside the first band", kMonday, 1, 1.5f},
                                {"first band full, one hour of the second", kMonday, 3, 5},
                                {"every band full and six hours above", kMonday, 30, 73},
                                {"no hours", kMonday, 0, 0},
                                {"invalid day", QDate(), 3, 0}};
    for (const WeightCase &c : cases)
        EXPECT_FLOAT_EQ(store.getTodaytype(c.day, c.hours), c.weighted) << c.name;
}

TEST_F(AttendanceRules, hours_below_the_first_band_count_once)
{
    kvAttendanceConfigTable store;
    saveLevels(store, 0, QStringLiteral("1-3"));
    EXPECT_FLOAT_EQ(store.getTodaytype(kMonday, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(store.getTodaytype(kMonday, 2), 2.5f);
    saveLevels(store, 0, QStringLiteral("2-2"));
    EXPECT_FLOAT_EQ(store.getTodaytype(kMonday, 1.5f), 1.5f);
    saveLevels(store, 0, QString());
    EXPECT_FLOAT_EQ(store.getTodaytype(kMonday, 3), 0); // no band on Mondays
}

TEST_F(AttendanceRules, a_graded_holiday_weighs_everything_at_its_level_on_rest_days_as_well)
{
    kvAttendanceConfigTable store;
    basic b;
    b.Weekend_settings = 32 | 64;
    store.insertBasicRulesData(b);
    saveLevels(store);
    store.insertHolidayData({holiday(QStringLiteral("Graded"), QDate(2024, 3, 8), 2, 3)});
    EXPECT_FLOAT_EQ(store.getTodaytype(QDate(2024, 3, 8), 3), 9);
    EXPECT_FLOAT_EQ(store.getTodaytype(kSaturday, 3), 9);
}

TEST_F(AttendanceRules, the_rest_day_level_weighs_the_same_before_and_after_a_restart)
{
    // Every choice of rest-day level, and none: the store just saved and a
    // fresh store reading the table give the same weight.
    for (int chosen = 0; chosen <= 3; ++chosen) {
        float before = 0;
        {
            kvAttendanceConfigTable store;
            basic b;
            b.Weekend_settings = 32; // Saturday
            store.insertBasicRulesData(b);
            saveLevels(store, chosen);
            before = store.getTodaytype(kSaturday, 3);
            EXPECT_EQ(base(QStringLiteral("SELECT Weekend_overtime FROM TAttendanceOvertimeSetting ORDER BY "
                                          "Overtime_level"))
                          .join(QLatin1Char(',')),
                      QStringList({chosen == 1 ? "1" : "0", chosen == 2 ? "1" : "0", chosen == 3 ? "1" : "0"})
                          .join(QLatin1Char(',')));
            flush();
        }
        kvAttendanceConfigTable fresh;
        const float expected[] = {5, 4.5f, 6, 9}; // bands; 3 x 1.5; 3 x 2; 3 x 3
        EXPECT_FLOAT_EQ(before, expected[chosen]) << chosen;
        EXPECT_FLOAT_EQ(fresh.getTodaytype(kSaturday, 3), expected[chosen]) << chosen;
        // A working day keeps its bands.
        EXPECT_FLOAT_EQ(fresh.getTodaytype(kMonday, 3), 5) << chosen;
    }
}

TEST_F(AttendanceRules, the_page_s_level_records_are_not_changed_by_the_save)
{
    kvAttendanceConfigTable store;
    ScheduleMap levels;
    levels.insert(1, level(QStringLiteral("0-2"), 1.5, 2));
    levels.insert(2, level(QStringLiteral("2-4"), 2, 2));
    store.insertWorkOvertimeData(levels);
    EXPECT_EQ(levels.value(1)->Weekend_overtime, 2);
    EXPECT_EQ(store.getSchedule().value(1)->Weekend_overtime, 0);
    EXPECT_EQ(store.getSchedule().value(2)->Weekend_overtime, 1);
}

// ---- the live scenes' table ----------------------------------------------

TEST_F(AttendanceRules, scenes_are_found_by_device_and_kind_and_the_later_row_wins)
{
    kvAttentdanceSceneTable table;
    std::unique_ptr<attendanceScene> none(table.getAttendanceScene(5, 1));
    EXPECT_TRUE(none->ThemeName.isEmpty());
    EXPECT_EQ(none->IndexTime, 0);
    EXPECT_TRUE(none->StartTime.isEmpty());

    const quint64 bigDevice = (quint64(1) << 40) + 7;
    attendanceScene face;
    face.DeviceID = qint64(bigDevice);
    face.Type = 2;
    face.ThemeName = QStringLiteral("Lobby 'A'");
    face.ChannelIDList = QStringLiteral("1-3");
    face.StartTime = QStringLiteral("2024-03-04 08:00:00");
    face.IndexTime = 4;
    table.addAttendanceScene(&face);
    EXPECT_GT(face.ID, 0);
    attendanceScene work = face;
    work.Type = 1;
    work.ThemeName = QStringLiteral("Office");
    work.GroupIDList = QStringLiteral("4294967297-2");
    table.addAttendanceScene(&work);
    attendanceScene later = work;
    later.ThemeName = QStringLiteral("Office 2");
    table.addAttendanceScene(&later);

    std::unique_ptr<attendanceScene> got(table.getAttendanceScene(bigDevice, 2));
    EXPECT_EQ(got->ID, face.ID);
    EXPECT_EQ(got->ThemeName, face.ThemeName);
    EXPECT_EQ(got->StartTime, face.StartTime);
    EXPECT_EQ(got->IndexTime, 4);
    got.reset(table.getAttendanceScene(bigDevice, 1));
    EXPECT_EQ(got->ID, later.ID);
    EXPECT_EQ(got->ThemeName, "Office 2");
    EXPECT_EQ(got->GroupIDList, "4294967297-2");
    // Another device whose id shares the low 32 bits sees nothing.
    got.reset(table.getAttendanceScene(7, 1));
    EXPECT_TRUE(got->ThemeName.isEmpty());

    later.ChannelIDList = QStringLiteral("9");
    table.ModifyAttendanceScene(&later);
    got.reset(table.getAttendanceScene(bigDevice, 1));
    EXPECT_EQ(got->ChannelIDList, "9");
}

} // namespace
