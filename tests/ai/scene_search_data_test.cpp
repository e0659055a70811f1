// The figures of the cross-counting statistics page: pie maps keyed by the
// channel id, totals, the averages over the begun slots and the slot labels.
#include "AiTestAids.h"
#include "KvDate.h"
#include "kvSceneSearchData.h"

#include <gtest/gtest.h>

using namespace scenesearch;

namespace {

QJsonObject slot(double enter, double exit, double stay)
{
    return QJsonObject{{"EnterCnt", enter}, {"ExitCnt", exit}, {"StayCnt", stay}};
}

QJsonObject channel(int id, const QJsonArray &num)
{
    return QJsonObject{{"ChnId", id}, {"Num", num}};
}

TEST(SceneSearchData, an_analogue_and_an_ip_channel_of_the_same_number_keep_a_slice_each)
{
    // Channel 0 is "CH1", channel 4 "IP_CH1": both names carry the number 1.
    const auto names = [](int id) { return id == 0 ? QStringLiteral("CH1") : QStringLiteral("IP_CH1"); };
    const QJsonObject reply{{"data", QJsonObject{{"Channels", QJsonArray{channel(0, {slot(5, 2, 3), slot(1, 0, 1)}),
                                                                         channel(4, {slot(7, 1, 24)}), QJsonValue(),
                                                                         QJsonObject()}}}}};
    const QDateTime now(QDate(2026, 3, 15), QTime(9, 30));
    const Figures f = readStatistics(reply, false, names, QStringLiteral("Ch"), QStringLiteral("Group "),
                                     QDate(2026, 2, 14), now);
    ASSERT_EQ(f.entries.size(), 2);
    EXPECT_EQ(f.entries[0].text, "Ch1");
    EXPECT_EQ(f.entries[1].text, "IP Ch1");
    EXPECT_EQ(f.entries[1].id, 4);
    // Two slices (they used to share key 0, the later replacing the first).
    EXPECT_EQ(f.enter, (QMap<quint64, double>{{0, 6}, {4, 7}}));
    EXPECT_EQ(f.exit, (QMap<quint64, double>{{0, 2}, {4, 1}}));
    EXPECT_EQ(f.enterTotal, 13);
    // Inside: the stay sum averaged over the slot count of "Num" (not 24, 7
    // or 12: a past month's days) -> 4 / 2 and 24 / 1.
    EXPECT_EQ(f.inside, (QMap<quint64, double>{{0, 2}, {4, 24}}));
    EXPECT_EQ(f.slotCounts.value(4).size(), 1);

    const QJsonObject groups{{"data", QJsonObject{{"Groups", QJsonArray{QJsonObject{{"GroupId", 2}, {"Num", QJsonArray{slot(4, 4, 0)}}}}}}}};
    const Figures g = readStatistics(groups, true, names, "Ch", "Group ", QDate(2026, 3, 14), now);
    ASSERT_EQ(g.entries.size(), 1);
    EXPECT_EQ(g.entries[0].text, "Group 3");
    EXPECT_EQ(g.enter.value(2), 4);
}

TEST(SceneSearchData, averages_count_the_slots_of_the_searched_period_that_have_begun)
{
    struct Case {
        int slotCount;
        QDate searched;
        QDateTime now;
        double expected;
    };
    const QDateTime wednesday(QDate(2026, 3, 11), QTime(9, 30));
    const QDateTime may(QDate(2026, 5, 20), QTime(12, 0));
    const Case cases[] = {
        {24, QDate(2026, 3, 11), wednesday, 120.0 / 10},  // today at 09:30: ten hours begun
        {24, QDate(2026, 3, 10), wednesday, 120.0 / 24},  // yesterday
        {7, QDate(2026, 3, 9), wednesday, 120.0 / 3},     // this week on a Wednesday
        {7, QDate(2026, 3, 2), wednesday, 120.0 / 7},     // last week
        {30, QDate(2026, 4, 10), QDateTime(QDate(2026, 6, 1), QTime(8, 0)), 120.0 / 30},
        {31, QDate(2026, 3, 2), wednesday, 120.0 / 11},   // this month on the 11th
        {12, QDate(2026, 1, 3), may, 120.0 / 5},          // this year in May
        {12, QDate(2025, 7, 3), may, 120.0 / 12},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(average(120, c.slotCount, c.searched, c.now), c.expected)
            << c.slotCount << " " << c.searched.toString().toStdString();
    EXPECT_EQ(average(0, 24, QDate(2026, 3, 11), wednesday), 0);
}

TEST(SceneSearchData, slot_labels_name_hours_week_days_month_days_and_months)
{
    aitest::loadNumberedTexts();
    const QDate searched(2026, 2, 11);
    EXPECT_TRUE(slotLabels(0, searched).isEmpty());
    const QStringList hours = slotLabels(24, searched);
    ASSERT_EQ(hours.size(), 24);
    EXPECT_TRUE(hours[9].endsWith(" 9:00"));
    const QStringList week = slotLabels(7, searched);
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first(), KvDate::display(QDate(2026, 2, 9), KvDate::DisplayDateFormat(0)));
    const QStringList month = slotLabels(31, searched);
    ASSERT_EQ(month.size(), 31);
    EXPECT_FALSE(month[27].isEmpty());
    EXPECT_TRUE(month[28].isEmpty()); // 29 February 2026 does not exist
    EXPECT_EQ(slotLabels(12, searched).size(), 12);
}

} // namespace
