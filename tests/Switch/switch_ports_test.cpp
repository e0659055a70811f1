// The switch's port replies merged into port records and the port tables'
// rows and texts.
#include "KvPortStatistics.h"
#include "SwitchTestAids.h"
#include "kvDevStatusModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kvSwitchPorts;

namespace {

// Builds one port object of the "port" reply. The name is "P" plus the index, so the first cell of
// a table row tells which port it shows. Flow control is on for odd indexes only, while poe_switch
// is true for uplinks too.
QJsonObject infoPort(int index, const char *category, const char *link = "online", int rate = 3)
{
    return QJsonObject{{"index", index},         {"port_rate", rate},          {"port_duplex", 1},
                       {"poe_switch", true},     {"flow_ctrl", index % 2 == 1}, {"port_name", QStringLiteral("P%1").arg(index)},
                       {"port_category", category}, {"link_state", link}};
}

// Asks for the display role, the default of data(). An invalid QVariant becomes an empty string
// here, so a test that must tell the two apart calls data() itself.
QString cell(const kvDevStatusModel &model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

// Loads the language texts for the tests that compare cells with LoadStringFromID(). The
// SwitchPortValues tests compare with literal texts and do without this fixture.
class SwitchPorts : public ::testing::Test {
protected:
    void SetUp() override { switchtest::loadLanguage(); }
};

TEST(SwitchPortValues, u64_reads_numbers_and_decimal_texts)
{
    // The text 18446744073709551615 is 2^64 - 1, the top of the range. Unusable input gives 0 and
    // not a part of it: "12abc" is not read as 12, and 1e30 is not clamped to the maximum.
    struct Case {
        QJsonValue value;
        quint64 expected;
    } cases[] = {
        {QJsonValue(1234567), 1234567},
        {QJsonValue(QStringLiteral("18446744073709551615")), Q_UINT64_C(18446744073709551615)},
        {QJsonValue(QStringLiteral("5437541296697972738")), Q_UINT64_C(0x4B76070001331802)},
        {QJsonValue(QStringLiteral("12abc")), 0},
        {QJsonValue(-5), 0},
        {QJsonValue(1e30), 0},
        {QJsonValue(true), 0},
        {QJsonValue(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readU64(c.value), c.expected) << c.value.toVariant().toString().toStdString();
    // Numbers as a reply carries them: beyond 2^53 a double would round.
    const QJsonArray parsed = QJsonDocument::fromJson("[9007199254740993, 5437541296697972738, 4294967297, -7, 12.5]")
                                  .array();
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. 4294967297 is
    // 2^32 + 1 and would come out as 1 if cut to 32 bits. The negative number gives 0, and 12.5
    // loses its fraction.
    const quint64 expected[] = {Q_UINT64_C(9007199254740993), Q_UINT64_C(0x4B76070001331802), Q_UINT64_C(4294967297), 0, 12};
    // Fatal on a mismatch, because the loop below indexes expected by the size of the parsed
    // array.
    ASSERT_EQ(parsed.size(), int(sizeof(expected) / sizeof(expected[0])));
    for (int i = 0; i < parsed.size(); ++i)
        EXPECT_EQ(readU64(parsed.at(i)), expected[i]) << i;
    EXPECT_EQ(counterText(readU64(parsed.at(0))), "9,007,199,254,740,993");
}

TEST(SwitchPortValues, device_type_text_by_class_nibble)
{
    // The class is the nibble at bits 40 to 43: 3 gives "NVR", 4 gives "IPC", and 9 and 15 fall
    // back to "DVR". Only a code that is 0 as a whole is "Unknown"; code 1 also has a zero nibble
    // but still reads "DVR".
    const struct {
        quint64 code;
        const char *text;
    } cases[] = {{0, "Unknown"},
                 {Q_UINT64_C(3) << 40, "NVR"},
                 {Q_UINT64_C(4) << 40, "IPC"},
                 {kSwitch16Ports, "SWITCH"},
                 {Q_UINT64_C(9) << 40, "DVR"},
                 {Q_UINT64_C(15) << 40, "DVR"},
                 {1, "DVR"}};
    for (const auto &c : cases)
        EXPECT_EQ(devTypeText(c.code), QLatin1String(c.text)) << c.code;
}

TEST(SwitchPortValues, counters_group_thousands_and_rates_scale_bits)
{
    // 999 and 1000 stand on either side of the first separator, and 1000000 checks that groups of
    // zeros keep their three digits.
    const std::pair<quint64, const char *> counters[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {1000000, "1,000,000"}};
    for (const auto &c : counters)
        EXPECT_EQ(counterText(c.first), QLatin1String(c.second));
    // The input counts bytes and the text counts bits: 129 * 8 = 1032, and 1032 / 1024 = 1.01
    // Kbps. A unit changes only above 1024, so 131072 still reads 1024.00Kbps and one byte more
    // gives 1.00Mbps. A rate of 0 shows dashes, not "0".
    const std::pair<quint64, const char *> rates[] = {
        {0, "--"},           {1, "8"},         {128, "1024"},           {129, "1.01Kbps"},
        {131072, "1024.00Kbps"}, {131073, "1.00Mbps"}, {134217728, "1024.00Mbps"}, {134217729, "1.00Gbps"}};
    for (const auto &r : rates)
        EXPECT_EQ(rateText(r.first), QLatin1String(r.second)) << r.first;
}

TEST(SwitchPortValues, replies_merge_into_one_record_per_port)
{
    KvPortStatisticsMap map;
    mergePortInfo(map, switchtest::reply("port", {infoPort(1, "poe"), infoPort(2, "uplink", "offline")}));
    // The device type 4398046511104 is 4 << 40, hence "IPC" below. send_bytes comes as text and
    // receive_bytes as a number, so both forms have to go through the merge.
    const QJsonObject status = QJsonObject{
        {"index", 1},          {"alias", "cam"},           {"ip", "10.0.0.9"},         {"output_power", "4.5W"},
        {"device_type", "4398046511104"}, {"send_bytes", "1234567"}, {"receive_bytes", 42}, {"send_rate", 129}};
    mergePortStatus(map, switchtest::reply("port_info", {status, QJsonObject{{"index", 3}, {"alias", "nvr"}}}));

    // The keys are the union of both replies: port 1 is in both, port 2 only in the first and port
    // 3 only in the second.
    ASSERT_EQ(map.keys(), (QList<int>{1, 2, 3}));
    const _KvPortStatistics &p1 = map[1];
    EXPECT_EQ(p1.strPortName, "P1");
    EXPECT_EQ(p1.strPortCategory, "poe");
    EXPECT_EQ(p1.strAlias, "cam");
    EXPECT_EQ(p1.strDevType, "IPC");
    EXPECT_EQ(p1.nSendBytes, 1234567u);
    EXPECT_EQ(p1.nReceiveBytes, 42u);
    // A port only in the status reply has no link fields; only in the info reply no counters.
    EXPECT_TRUE(map[3].strPortName.isEmpty());
    EXPECT_EQ(map[3].strDevType, "Unknown");
    EXPECT_EQ(map[2].nSendBytes, 0u);
    EXPECT_TRUE(map[2].strAlias.isEmpty());

    // A later info reply keeps the counters; a port object without "index" is port 0.
    mergePortInfo(map, switchtest::reply("port", {infoPort(1, "poe", "offline"), QJsonObject{{"port_name", "x"}}}));
    EXPECT_EQ(map[1].nSendBytes, 1234567u);
    EXPECT_EQ(map[1].strLinkState, "offline");
    EXPECT_TRUE(map.contains(0));

    // Clearing sets the counters and rates to zero but keeps the records and their descriptive
    // fields, such as the alias.
    clearCounters(map);
    EXPECT_EQ(map[1].nSendBytes, 0u);
    EXPECT_EQ(map[1].nSendRate, 0u);
    EXPECT_EQ(map[1].strAlias, "cam");
}

TEST_F(SwitchPorts, rows_follow_the_ports_present_in_port_order)
{
    KvPortStatisticsMap map;
    QJsonArray ports;
    // Ports 2 to 5 are uplinks and 6 to 9 are PoE ports. Starting at 2 makes row number and port
    // number differ, so a table that took the row for the port would fail.
    for (int port = 2; port <= 9; ++port)
        ports.append(infoPort(port, port <= 5 ? "uplink" : "poe"));
    mergePortInfo(map, switchtest::reply("port", ports));

    kvDevStatusModel state(kvDevStatusModel::kPortState);
    // The spy must exist before AddStatusInfo(). One fill may reset the model once, not once per
    // port.
    QSignalSpy resets(&state, &QAbstractItemModel::modelReset);
    state.AddStatusInfo(map);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(state.rowCount(), 8);
    // No port 1: the first row is port 2 and port 9 still has its row.
    EXPECT_EQ(cell(state, 0, 0), "P2");
    EXPECT_EQ(cell(state, 7, 0), "P9");

    kvDevStatusModel poe(kvDevStatusModel::kPoe);
    poe.AddStatusInfo(map);
    ASSERT_EQ(poe.rowCount(), 4);
    // With the four uplinks left out, row 0 is port 6, hence row + 6.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(cell(poe, row, 0), QStringLiteral("P%1").arg(row + 6)) << "the PoE table shows PoE ports only";
    EXPECT_EQ(cell(poe, 0, 1), LoadStringFromID(75));

    // A model that was never filled has its nine columns but no rows, and asking it for a cell
    // must give an invalid value.
    kvDevStatusModel empty(kvDevStatusModel::kTraffic);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 9);
    EXPECT_FALSE(empty.data(empty.index(0, 0)).isValid());
}

TEST_F(SwitchPorts, port_state_texts)
{
    const QString none = LoadStringFromID(1943);
    // Rates 1, 2 and 3 read 10M, 100M and 1000M; 0 and 7 give the "none" text, and so does rate 1
    // on an uplink, though rate 3 is shown there. Text 75 stands for flow control on and 70 for
    // off. An offline port shows dashes in the three columns, whatever its rate and flow control
    // hold.
    const struct {
        const char *category;
        const char *link;
        int rate;
        bool flow;
        QStringList expected;
    } cases[] = {
        {"poe", "online", 0, true, {none, none, LoadStringFromID(75)}},
        {"poe", "online", 1, false, {"10M", none, LoadStringFromID(70)}},
        {"uplink", "online", 1, false, {none, none, LoadStringFromID(70)}},
        {"poe", "online", 2, false, {"100M", none, LoadStringFromID(70)}},
        {"uplink", "online", 3, false, {"1000M", none, LoadStringFromID(70)}},
        {"poe", "online", 7, false, {none, none, LoadStringFromID(70)}},
        {"poe", "offline", 3, true, {"--", "--", "--"}},
    };
    for (const auto &c : cases) {
        KvPortStatisticsMap map;
        // The subscript creates the record, and the reference fills it in place. This has to be
        // done before AddStatusInfo() gets the map.
        _KvPortStatistics &p = map[1];
        p.nIndex = 1;
        p.strPortName = "Eth1";
        p.strPortCategory = c.category;
        p.strLinkState = c.link;
        p.nPortRate = c.rate;
        p.bFlowCtrl = c.flow;
        kvDevStatusModel model(kvDevStatusModel::kPortState);
        model.AddStatusInfo(map);
        EXPECT_EQ(cell(model, 0, 0), "Eth1");
        EXPECT_EQ((QStringList{cell(model, 0, 1), cell(model, 0, 2), cell(model, 0, 3)}), c.expected)
            << c.category << " " << c.link << " " << c.rate;
        EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_FALSE(model.data(model.index(0, 2), Qt::DecorationRole).isValid());
    }
}

TEST_F(SwitchPorts, traffic_and_message_tables_format_counters_and_rates)
{
    // The values give nine different texts, so two swapped columns would show up. The zeros differ
    // as well: a zero counter reads "0" and a zero rate "--".
    KvPortStatisticsMap map;
    _KvPortStatistics &p = map[1];
    p.strPortName = "Eth1";
    p.nSendBytes = 1234567;
    p.nSendMessages = 1000;
    p.nReceiveBytes = 999;
    p.nReceiveMessages = 0;
    p.nSendRate = 129;
    p.nReceiveRate = 131072;
    p.nSendRatePeak = 0;
    p.nReceiveRatePeak = 128;
    kvDevStatusModel traffic(kvDevStatusModel::kTraffic);
    traffic.AddStatusInfo(map);
    QStringList texts;
    for (int column = 0; column < traffic.columnCount(); ++column)
        texts << cell(traffic, 0, column);
    EXPECT_EQ(texts, (QStringList{"Eth1", "1,234,567", "1,000", "999", "0", "1.01Kbps", "1024.00Kbps", "--", "1024"}));
    EXPECT_EQ(traffic.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(1933));
    // Sections run from 0 to 8, so 9 is the first one past the end.
    EXPECT_FALSE(traffic.headerData(9, Qt::Horizontal).isValid());
    EXPECT_FALSE(traffic.headerData(1, Qt::Vertical).isValid());

    kvDevStatusModel messages(kvDevStatusModel::kMessages);
    messages.AddStatusInfo(map);
    EXPECT_EQ(messages.columnCount(), 3);
    EXPECT_EQ(cell(messages, 0, 1), "1,000");
    EXPECT_EQ(cell(messages, 0, 2), "0");
}

} // namespace
