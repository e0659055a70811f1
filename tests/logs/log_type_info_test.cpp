// The log type table: which alarm sub-types each edition offers, in order.
#include "KvLogTypeInfo.h"
#include "LogTestSupport.h"

#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"

namespace {

using logtest::t;

// Keeps the codes in list order, so the comparisons below check the order of the rows as well as
// which rows are there.
QList<int> codes(const QVector<KvLogTypeInfo::Entry> &list)
{
    QList<int> out;
    for (const auto &e : list)
        out << e.first;
    return out;
}

class LogTypeInfo : public logtest::LogDb {};

TEST_F(LogTypeInfo, alarm_list_per_edition)
{
    struct Case {
        const char *name;
        KvLogTypeInfo::Editions editions;
        int rows;
        QList<int> head;
        QList<int> tail;
    };
    KvLogTypeInfo::Editions none;
    KvLogTypeInfo::Editions tolva;
    tolva.tolva = true;
    KvLogTypeInfo::Editions gristan;
    gristan.gristan = true;
    KvLogTypeInfo::Editions quarn;
    quarn.quarn = true;
    // A case pins the row count and both ends of the list, not the middle. A row added or removed
    // for an edition changes rows, and one that is moved shows only when it crosses into head or
    // tail.
    const Case cases[] = {
        {"no edition", none, 46, {74, 3, 5, 11, 4, 44}, {66, 67, 68}},
        {"tolva", tolva, 21, {74, 3, 11, 22, 44, 40}, {55, 56, 59}},
        {"gristan", gristan, 49, {74, 3, 5, 11, 4, 44, 23, 6}, {37, 38, 39, 40}},
        {"quarn", quarn, 50, {74, 3, 5, 11, 4, 44}, {66, 67, 68}},
    };
    for (const Case &c : cases) {
        KvLogTypeInfo info(c.editions, nullptr);
        const QList<int> all = codes(info.m_alarmTypes);
        EXPECT_EQ(all.size(), c.rows) << c.name;
        EXPECT_EQ(all.mid(0, c.head.size()), c.head) << c.name;
        // The tail starts at the size minus its own length: for tolva 21 - 3 = 18, so positions 18
        // to 20 must hold 55, 56 and 59.
        EXPECT_EQ(all.mid(all.size() - c.tail.size()), c.tail) << c.name;
    }
    // Tolva drops the disk row; Gristan drops the two-part row 40 in favour of the one-part one.
    EXPECT_FALSE(codes(KvLogTypeInfo(tolva, nullptr).m_alarmTypes).contains(23));
    const auto g = KvLogTypeInfo(gristan, nullptr).m_alarmTypes;
    EXPECT_EQ(g.last().second, t(1143));
    // Together with the check on the last text this shows that the single row 40 left is the
    // one-part one at the end.
    EXPECT_EQ(codes(g).count(40), 1);
}

// The table the log page builds reads the edition of the client settings:
// each edition name gives the list of its flag.
TEST_F(LogTypeInfo, the_edition_of_the_client_settings_chooses_the_alarm_list)
{
    kvtest::TempInstall install;
    ASSERT_TRUE(install.isValid());
    *GlobalArg::programName() = QStringLiteral("Lumivest");
    *GlobalArg::settingConfigPath() = install.appDir() + QStringLiteral("/lumivest.ini");
    // The name and path are set first, then the settings are closed and only then asked for, so
    // that instance() works with the temporary install.
    KvAppSettingItemBase::closeSettings();
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        const char *company;
        // Pointer to the flag the company name should switch on; null stands for a name that sets
        // no flag, so the expected list is that of default Editions.
        bool KvLogTypeInfo::Editions::*flag;
    };
    const Case cases[] = {{"GRISTAN", &KvLogTypeInfo::Editions::gristan}, {"TOLVA", &KvLogTypeInfo::Editions::tolva},
                          {"QUARN", &KvLogTypeInfo::Editions::quarn},     {"DENVAR", &KvLogTypeInfo::Editions::denvar},
                          {"VEXLOR", &KvLogTypeInfo::Editions::vexlor},   {"lumivest", nullptr}};
    for (const Case &c : cases) {
        settings->InitCampany(QString::fromLatin1(c.company), QStringLiteral("1.0.0"), false, false);
        KvLogTypeInfo::Editions expected;
        if (c.flag)
            expected.*(c.flag) = true;
        // The constructor without editions reads the settings at the time of the call, so a new
        // object is built after each InitCampany().
        EXPECT_EQ(codes(KvLogTypeInfo(nullptr).m_alarmTypes), codes(KvLogTypeInfo(expected, nullptr).m_alarmTypes))
            << c.company;
    }
    // The Gristan list ends with the four one-part device log rows.
    settings->InitCampany(QStringLiteral("GRISTAN"), QStringLiteral("1.0.0"), false, false);
    // With 49 rows for gristan, mid(45) leaves exactly the last 49 - 45 = 4.
    EXPECT_EQ(codes(KvLogTypeInfo(nullptr).m_alarmTypes).mid(45), (QList<int>{37, 38, 39, 40}));
    // The settings object is shared by the whole process, so the lumivest name is put back before
    // the test ends.
    settings->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
    KvAppSettingItemBase::closeSettings();
}

TEST_F(LogTypeInfo, texts_are_two_part_with_the_separator)
{
    KvLogTypeInfo info(KvLogTypeInfo::Editions(), nullptr);
    EXPECT_EQ(info.m_alarmTypes.at(0).second, t(14));
    EXPECT_EQ(info.m_alarmTypes.at(1).second, t(751) + " -- " + t(2059));
    // The list order is the selector order, not the numeric one: position 0 holds 13, and position
    // 1 holds code 1. Sorting the table would make a search use the wrong code.
    EXPECT_EQ(codes(info.m_operationTypes), (QList<int>{13, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(codes(info.m_systemTypes), (QList<int>{8, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(info.m_systemTypes.at(4).second, t(2166));
    // Index 3 has no list and gives null, so a caller has to test the pointer before using it.
    EXPECT_EQ(info.list(3), nullptr);
}

} // namespace
