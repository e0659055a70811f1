// Record strategies: the stored texts of the week plan and the week
// periods, merging a day's periods, whether a strategy records at a moment,
// and the names of the record files.
#include "KvLocalRecordSchedule.h"
#include "KvLocalRecordStrategy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

_KvPERIODTIME period(const char *start, const char *end)
{
    return {QTime::fromString(QLatin1String(start), QStringLiteral("hh:mm")),
            QTime::fromString(QLatin1String(end), QStringLiteral("hh:mm"))};
}

std::string text(const QList<_KvPERIODTIME> &periods)
{
    KvLocalRecordStrategy::WeekPeriods week;
    week.insert(0, periods);
    return KvLocalRecordStrategy::Time2String(week, 0).toStdString();
}

QStringList weekTexts(const KvLocalRecordStrategy::WeekPlan &plan)
{
    QStringList out;
    for (int day = 0; day < KvLocalRecordStrategy::kDays; ++day)
        out << KvLocalRecordStrategy::QBitArray2String64(plan, day);
    return out;
}

TEST(RecordStrategyTexts, a_monday_of_two_periods_round_trips_through_both_texts)
{
    KvLocalRecordStrategy s;
    for (int cell = 16; cell <= 23; ++cell)
        s.weekPlan[size_t(48 + cell)] = 1;
    for (int cell = 36; cell <= 47; ++cell)
        s.weekPlan[size_t(48 + cell)] = 1;
    s.weekPlan[size_t(6 * 48 + 47)] = 0xFE; // bits without a meaning here are kept
    const QStringList texts = weekTexts(s.weekPlan);
    EXPECT_EQ(texts[1].toStdString(), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,"
                                      "1,1,1,1,1,1,1,1,1,1,1,1,");
    EXPECT_EQ(texts[0], QString(QStringLiteral("0,")).repeated(48));
    EXPECT_TRUE(texts[6].endsWith(QLatin1String("0,254,")));
    EXPECT_EQ(KvLocalRecordStrategy::quint642QbitArray(texts), s.weekPlan);

    s.weekPeriods.insert(1, {period("08:00", "12:00"), period("18:00", "23:59")});
    EXPECT_EQ(KvLocalRecordStrategy::Time2String(s.weekPeriods, 1).toStdString(), "08:00~12:00,18:00~23:59");
    EXPECT_EQ(KvLocalRecordStrategy::Time2String(s.weekPeriods, 2), QString());
    QStringList periodTexts;
    for (int day = 0; day < 7; ++day)
        periodTexts << KvLocalRecordStrategy::Time2String(s.weekPeriods, day);
    const KvLocalRecordStrategy::WeekPeriods back = KvLocalRecordStrategy::String2Time(periodTexts);
    EXPECT_EQ(back.size(), 7); // every day has its key, empty or not
    EXPECT_EQ(back.value(1), s.weekPeriods.value(1));
    EXPECT_TRUE(back.contains(0) && back.value(0).isEmpty());
}

TEST(RecordStrategyTexts, a_fresh_strategy_writes_zero_days_and_no_periods)
{
    KvLocalRecordStrategy s;
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(KvLocalRecordStrategy::QBitArray2String64(s.weekPlan, day), QString(QStringLiteral("0,")).repeated(48));
        EXPECT_TRUE(KvLocalRecordStrategy::Time2String(s.weekPeriods, day).isEmpty());
    }
    EXPECT_EQ(s.localRecordStreamType, 1);
    EXPECT_EQ(s.switchFileTime, 30);
}

TEST(RecordStrategyTexts, day_plan_numbers_are_read_as_their_low_byte_and_bad_parts_as_zero)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<int> cells; // the first cells expected; the rest are 0
    };
    for (const Case &c : {
             Case{"above_255_keeps_its_low_byte", "300,255,256,", {44, 255, 0}},
             Case{"not_a_number_is_zero", "1,x,-1,2.5,,3,", {1, 0, 0, 0, 0, 3}},
             Case{"fewer_than_48_leave_zeros", "7,", {7, 0, 0}},
             Case{"parts_after_the_48th_are_ignored", "", {}},
         }) {
        QString day = QLatin1String(c.text);
        if (QLatin1String(c.name) == QLatin1String("parts_after_the_48th_are_ignored"))
            day = QString(QStringLiteral("9,")).repeated(48) + QStringLiteral("5,5,");
        const KvLocalRecordStrategy::WeekPlan plan = KvLocalRecordStrategy::quint642QbitArray({QString(), day});
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(plan[48 + i], c.cells[i]) << c.name << " cell " << i;
        if (c.cells.empty()) {
            EXPECT_EQ(plan[48 + 47], 9) << c.name;
            EXPECT_EQ(plan[2 * 48], 0) << c.name; // Tuesday is not touched
        }
        for (size_t i = c.cells.size(); i < 48 && !c.cells.empty(); ++i)
            EXPECT_EQ(plan[48 + i], 0) << c.name << " cell " << i;
        for (int i = 0; i < 48; ++i)
            EXPECT_EQ(plan[size_t(i)], 0) << c.name << " Sunday cell " << i;
    }
}

TEST(RecordStrategyTexts, malformed_periods_are_dropped_and_the_others_kept)
{
    for (const char *bad : {"8:00~9:00", "23:00~24:00", "12:00~08:00", "10:00~10:00", "08:00~", "08:00~09:00~10:00",
                            "ab:cd~10:00", "~"}) {
        const QString day = QStringLiteral("06:00~07:00,") + QLatin1String(bad) + QStringLiteral(",20:00~21:30");
        const KvLocalRecordStrategy::WeekPeriods week = KvLocalRecordStrategy::String2Time({day});
        EXPECT_EQ(text(week.value(0)), "06:00~07:00,20:00~21:30") << bad;
    }
    // A seconds field is accepted.
    EXPECT_EQ(text(KvLocalRecordStrategy::String2Time({QStringLiteral("06:00:30~07:00")}).value(0)), "06:00~07:00");
}

TEST(RecordStrategyPeriods, periods_at_most_a_minute_apart_are_merged)
{
    struct Case {
        const char *name;
        QList<_KvPERIODTIME> in;
        const char *out;
    };
    for (const Case &c : {
             Case{"one_minute_gap_joins", {period("08:00", "09:59"), period("10:00", "11:00")}, "08:00~11:00"},
             Case{"two_minute_gap_stays", {period("08:00", "09:58"), period("10:00", "11:00")}, "08:00~09:58,10:00~11:00"},
             Case{"worked_example",
                  {period("10:00", "11:00"), period("09:00", "10:30"), period("10:45", "12:00"), period("14:00", "15:00"),
                   period("15:01", "16:00"), period("20:00", "19:00")},
                  "09:00~12:00,14:00~16:00"},
         }) {
        QList<_KvPERIODTIME> merged = KvLocalRecordStrategy::MergePeriodTime(c.in);
        std::sort(merged.begin(), merged.end(), KvLocalRecordStrategy::CompareSchSort);
        EXPECT_EQ(text(merged), c.out) << c.name;
    }
}

TEST(RecordStrategySchedule, a_strategy_records_inside_its_periods_ends_included_on_their_weekday)
{
    KvLocalRecordStrategy s;
    s.weekPeriods.insert(0, {period("08:00", "09:00")});                          // Sunday
    s.weekPeriods.insert(6, {period("10:00", "10:00"), period("22:00", "23:59")}); // Saturday
    s.weekPeriods.insert(2, {});                                                  // Tuesday: a key, no period
    const auto at = [](const char *t) { return QDateTime::fromString(QLatin1String(t), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")); };
    struct Case {
        const char *time; // 2024-03-03 is a Sunday
        bool records;
    };
    for (const Case &c : {
             Case{"2024-03-03 08:00:00.000", true},
             Case{"2024-03-03 09:00:00.000", true},
             Case{"2024-03-03 09:00:00.001", false},
             Case{"2024-03-03 07:59:59.999", false},
             Case{"2024-03-04 08:30:00.000", false}, // Monday: no key
             Case{"2024-03-05 08:30:00.000", false}, // Tuesday: no period
             Case{"2024-03-09 10:00:00.000", false}, // Saturday: a period without length never records
             Case{"2024-03-09 23:59:00.000", true},
             Case{"2024-03-10 08:30:00.000", true},  // the next Sunday
         }) {
        EXPECT_EQ(kvlocalrecord::recordsAt(&s, at(c.time)), c.records) << c.time;
    }
    s.recordType = 1; // an alarm strategy never records by time
    EXPECT_FALSE(kvlocalrecord::recordsAt(&s, at("2024-03-03 08:30:00.000")));
    EXPECT_FALSE(kvlocalrecord::recordsAt(nullptr, at("2024-03-03 08:30:00.000")));
}

class RecordFileNames : public ::testing::Test {
protected:
    // The record folder the operator chose, there.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/Rec"))); }
    kvlocalrecord::RecordFileName request(const QString &name, quint64 id = 57)
    {
        kvlocalrecord::RecordFileName r;
        r.recordPath = dir.path() + QStringLiteral("/Rec");
        r.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        r.channelId = id;
        r.channelName = name;
        r.factoryType = 0;
        return r;
    }
    QTemporaryDir dir;
};

// A record folder that is gone (its disk unmounted, wherever it was mounted)
// is not made again: the recording gets no file rather than one on the disk
// underneath, and only a day folder is ever made below the record folder.
TEST_F(RecordFileNames, a_record_folder_that_is_gone_gets_no_file_and_is_not_made_again)
{
    ASSERT_TRUE(QDir(dir.path() + QStringLiteral("/Rec")).removeRecursively());
    EXPECT_TRUE(kvlocalrecord::recordFileName(request(QStringLiteral("Front door"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Rec")));
}

TEST_F(RecordFileNames, names_follow_folder_day_channel_and_time)
{
    const QString day = dir.path() + QStringLiteral("/Rec/20240305/");
    EXPECT_EQ(kvlocalrecord::recordFileName(request(QStringLiteral("Front door"))),
              day + QStringLiteral("57_Front door_20240305140709.mp4"));
    EXPECT_TRUE(QFileInfo(day).isDir());
    struct Case {
        const char *name;
        int factory;
        int type;
        bool mirad;
        const char *file; // empty: no name at all
    };
    for (const Case &c : {
             Case{"hik_suffix", 1, 2, false, "57_A_20240305140709_hik.mp4"},
             Case{"dh_suffix", 2, 1, false, "57_A_20240305140709_dh.avi"},
             Case{"private_format", 0, 0, false, "57_A_20240305140709.kf"},
             Case{"private_format_mirad", 0, 3, true, "57_A_20240305140709.mf"},
             Case{"unknown_format", 0, 5, false, ""},
         }) {
        kvlocalrecord::RecordFileName r = request(QStringLiteral("A"));
        r.factoryType = c.factory;
        r.recordFileType = c.type;
        r.mirad = c.mirad;
        const QString got = kvlocalrecord::recordFileName(r);
        EXPECT_EQ(got, *c.file ? day + QLatin1String(c.file) : QString()) << c.name;
    }
}

TEST_F(RecordFileNames, unsafe_characters_are_replaced_and_long_names_cut_to_whole_characters)
{
    const QString day = dir.path() + QStringLiteral("/Rec/20240305/");
    EXPECT_EQ(kvlocalrecord::recordFileName(request(QStringLiteral("Cam/1:a?"), 7)),
              day + QStringLiteral("7_Cam_1_a__20240305140709.mp4"));
    const QString controls = QStringLiteral("a\tb\nc") + QChar(0x7F) + QChar(0x01) + QStringLiteral("\\*<>|\"d");
    EXPECT_EQ(kvlocalrecord::recordFileName(request(controls, 7)), day + QStringLiteral("7_a_b_c________d_20240305140709.mp4"));
    // 150 three-byte characters: the name is cut so that the file name stays
    // within 200 bytes, and no character is split.
    const QString longName(150, QChar(0x6E2F));
    const QString got = kvlocalrecord::recordFileName(request(longName, 7));
    const QString file = QFileInfo(got).fileName();
    EXPECT_LE(file.toUtf8().size(), kvlocalrecord::kMaxFileNameBytes);
    EXPECT_GT(file.toUtf8().size(), kvlocalrecord::kMaxFileNameBytes - 3);
    EXPECT_TRUE(file.endsWith(QLatin1String("_20240305140709.mp4")));
    EXPECT_EQ(QString::fromUtf8(file.toUtf8()), file);
    QFile f(got);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << got.toStdString(); // the file system takes it
}

TEST_F(RecordFileNames, no_folder_no_name)
{
    kvlocalrecord::RecordFileName r = request(QStringLiteral("A"));
    r.recordPath.clear();
    EXPECT_TRUE(kvlocalrecord::recordFileName(r).isEmpty());
    // A file where the day folder would be.
    QDir().mkpath(dir.path() + QStringLiteral("/Blocked"));
    QFile block(dir.path() + QStringLiteral("/Blocked/20240305"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    r.recordPath = dir.path() + QStringLiteral("/Blocked/");
    EXPECT_TRUE(kvlocalrecord::recordFileName(r).isEmpty());
}

} // namespace
