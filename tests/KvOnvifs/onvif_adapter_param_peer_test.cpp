// The adapter's parameter groups against the simulated camera: what each
// group reads into the line's records, what a set sends, and what is refused
// before anything is sent.
#include "OnvifSim.h"
#include "adapter_ops_test_util.h"

#include "onvif/adapter/param_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace adapter_param_test {

using namespace kv_onvifs::param_ops;

using adapter_test::acceptedOps;

QString osd(const char *token, const char *position, const char *textString)
{
    return QStringLiteral("token=\"%1\"|<tt:VideoSourceConfigurationToken>VSC_0</tt:VideoSourceConfigurationToken>"
                          "<tt:Type>Text</tt:Type><tt:Position>%2</tt:Position><tt:TextString>%3</tt:TextString>")
        .arg(QString::fromUtf8(token), QString::fromUtf8(position), QString::fromUtf8(textString));
}

const char *const kCustomCorner = "<tt:Type>Custom</tt:Type><tt:Pos x=\"1\" y=\"-1\"/>";
const char *const kTwelveHourIso = "<tt:Type>DateAndTime</tt:Type><tt:DateFormat>yyyy-MM-dd</tt:DateFormat>"
                                   "<tt:TimeFormat>hh:mm:ss tt</tt:TimeFormat>";

TEST(AdapterParams, overlay_positions_map_onto_the_line_grid)
{
    struct Row {
        float x, y;
        uint16_t gx, gy;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> rows = {
        {0, 0, 352, 288}, {-1, 1, 0, 0}, {1, -1, 704, 576}, {-0.5f, 0.75f, 176, 72},
        // Out of range or not a number: kept on the grid.
        {-3, 4, 0, 0}, {7, -9, 704, 576}, {nan, nan, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
        EXPECT_EQ(grid_x(r.x), r.gx);
        EXPECT_EQ(grid_y(r.y), r.gy);
    }
    EXPECT_FLOAT_EQ(onvif_x(176), -0.5f);
    EXPECT_FLOAT_EQ(onvif_y(72), 0.75f);
    EXPECT_FLOAT_EQ(onvif_x(352), 0.0f);
    EXPECT_FLOAT_EQ(onvif_y(576), -1.0f);
}

TEST(AdapterParams, ipv4_texts_are_read_only_when_every_part_is_a_byte)
{
    struct Row {
        const char *text;
        bool ok;
        uint8_t bytes[4];
    };
    const std::vector<Row> rows = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"300.1.1.1", false, {7, 7, 7, 7}}, // not stored as 44.1.1.1
        {"1.2.3", false, {7, 7, 7, 7}},
        {"1.2.3.4.5", false, {7, 7, 7, 7}},
        {"1.2.3.", false, {7, 7, 7, 7}},
        {"a.b.c.d", false, {7, 7, 7, 7}},
        {"1234.1.1.1", false, {7, 7, 7, 7}},
        {"1.2.3.4 ", false, {7, 7, 7, 7}},
        {"", false, {7, 7, 7, 7}},
        {"fe80::1", false, {7, 7, 7, 7}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        uint8_t out[4] = {7, 7, 7, 7};
        EXPECT_EQ(parse_ipv4(r.text, out), r.ok);
        EXPECT_EQ(memcmp(out, r.bytes, 4), 0);
    }
}

TEST(AdapterParams, system_information_fills_the_line_record)
{
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifSysBaseInfo_t rec{};
    EXPECT_TRUE(fill_system_info(cam.d.dev, &rec));
    EXPECT_EQ(rec.size, sizeof(rec));
    EXPECT_STREQ(rec.DeviceName, "SimCam");
    EXPECT_STREQ(rec.SoftwareVer, "1.2.3");
    EXPECT_STREQ(rec.HardwareVer, "HW9");
    EXPECT_STREQ(rec.SerialNumberEX, "SN123");
    EXPECT_STREQ(rec.MacAddr, "00:1a:2b:3c:4d:5e");
    EXPECT_STREQ(rec.IpAddr, "127.0.0.1");
    EXPECT_EQ(rec.WebPort, cam.sim.port());
}

TEST(AdapterParams, system_information_after_a_failed_read_is_filled_and_says_false)
{
    const QString longName(60, QLatin1Char('M'));
    SimCamera cam(QJsonObject{
        {"faults", QJsonObject{{"GetNetworkInterfaces", "500"}}},
        {"device_info", QJsonObject{{"Manufacturer", longName}, {"Model", "SC-1"}, {"FirmwareVersion", "1.2.3"},
                                    {"SerialNumber", "SN123"}, {"HardwareId", "HW9"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifSysBaseInfo_t rec{};
    memset(&rec, 0x55, sizeof(rec));
    EXPECT_FALSE(fill_system_info(cam.d.dev, &rec));
    EXPECT_STREQ(rec.MacAddr, "");
    // A name longer than its field is cut and stays terminated.
    EXPECT_EQ(std::string(rec.DeviceName), std::string(sizeof(rec.DeviceName) - 1, 'M'));
    EXPECT_STREQ(rec.SoftwareVer, "1.2.3");
}

TEST(AdapterParams, overlays_read_into_the_live_record)
{
    SimCamera cam(QJsonObject{{"osds", QJsonArray{osd("OSD_9", "<tt:Type>UpperLeft</tt:Type>",
                                                      "<tt:Type>Plain</tt:Type><tt:PlainText>Lobby</tt:PlainText>"),
                                                  osd("OSD_1", kCustomCorner, kTwelveHourIso)}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifLiveParam_t rec{};
    ASSERT_TRUE(fill_live(cam.d.dev, &rec));
    EXPECT_EQ(rec.size, sizeof(rec));
    EXPECT_STREQ(rec.ChnName, "Lobby");
    EXPECT_EQ(rec.ShowChnNameFlag, 1);
    EXPECT_EQ(rec.ChnNamePosX, 352);
    EXPECT_EQ(rec.ChnNamePosY, 288);
    EXPECT_EQ(rec.ShowDateTimeFlag, 1);
    EXPECT_EQ(rec.DateTimePosX, 704);
    EXPECT_EQ(rec.DateTimePosY, 576);
    EXPECT_EQ(rec.DateTimeMode, (3 << 4) | 1); // yyyy-MM-dd, twelve-hour
}

TEST(AdapterParams, overlay_set_changes_or_deletes_the_cameras_items)
{
    SimCamera cam(QJsonObject{}); // a date/time item OSD_1 and a text item OSD_2
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifLiveParam_t live{};
    live.size = sizeof(live);
    strcpy(live.ChnName, "Hall");
    live.ShowChnNameFlag = 1;
    live.ChnNamePosX = 176;
    live.ChnNamePosY = 72;
    live.ShowDateTimeFlag = 0;
    const int from = cam.sim.requests().size();
    ASSERT_TRUE(set_live(cam.d.dev, live));
    // The set reads the item it changes first.
    EXPECT_EQ(acceptedOps(cam.sim, from), (QStringList{"GetOSDs", "DeleteOSD", "GetOSD", "SetOSD"}));
    EXPECT_EQ(OnvifSim::value(cam.last("DeleteOSD"), QStringLiteral("OSDToken")), QStringLiteral("OSD_1"));
    const QJsonObject set = cam.last("SetOSD");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("OSD/TextString/PlainText")), QStringLiteral("Hall"));
    const QJsonObject pos = set.value(QStringLiteral("attrs"))
                                .toObject()
                                .value(QStringLiteral("OSD/Position/Pos"))
                                .toArray()
                                .at(0)
                                .toObject();
    EXPECT_DOUBLE_EQ(pos.value(QStringLiteral("x")).toString().toDouble(), -0.5);
    EXPECT_DOUBLE_EQ(pos.value(QStringLiteral("y")).toString().toDouble(), 0.75);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The live record holds 39 bytes of a name: a camera's longer overlay text is
// shown cut before a whole letter, and saved back unchanged it goes to the
// camera as the camera wrote it, under its 64-character token; a name the
// operator changed goes as typed.
TEST(AdapterParams, an_overlay_text_longer_than_the_record_goes_back_whole_when_unchanged)
{
    const QString token64(64, QLatin1Char('o'));
    // 38 bytes, then a letter of two bytes across the record's 39th byte.
    const QString head = QStringLiteral("Entrance hall, east wing, camera 12345");
    ASSERT_EQ(head.size(), 38);
    const QString text = head + QStringLiteral("\u00e9 north door");
    SimCamera cam(QJsonObject{{"osds", QJsonArray{osd(token64.toUtf8().constData(), "<tt:Type>UpperLeft</tt:Type>",
                                                      ("<tt:Type>Plain</tt:Type><tt:PlainText>" + text.toStdString()
                                                       + "</tt:PlainText>").c_str())}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifLiveParam_t rec{};
    ASSERT_TRUE(fill_live(cam.d.dev, &rec));
    EXPECT_EQ(QString::fromUtf8(rec.ChnName), head);
    ASSERT_TRUE(set_live(cam.d.dev, rec));
    QJsonObject set = cam.last("SetOSD");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("OSD/TextString/PlainText")), text);
    EXPECT_EQ(set.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("OSD")).toArray().at(0).toObject()
                  .value(QStringLiteral("token")).toString(),
              token64);
    strcpy(rec.ChnName, "Entrance");
    ASSERT_TRUE(set_live(cam.d.dev, rec));
    set = cam.last("SetOSD");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("OSD/TextString/PlainText")), QStringLiteral("Entrance"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(AdapterParams, overlay_set_on_a_camera_without_items_creates_only_what_is_shown)
{
    SimCamera cam(QJsonObject{{"osds", QJsonArray{}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifLiveParam_t live{};
    int from = cam.sim.requests().size();
    ASSERT_TRUE(set_live(cam.d.dev, live));
    EXPECT_EQ(acceptedOps(cam.sim, from), QStringList{"GetOSDs"}); // nothing shown, nothing sent
    live.ShowDateTimeFlag = 1;
    live.DateTimeMode = (1 << 4) | 1;
    live.DateTimePosX = 352;
    live.DateTimePosY = 288;
    from = cam.sim.requests().size();
    ASSERT_TRUE(set_live(cam.d.dev, live));
    EXPECT_EQ(acceptedOps(cam.sim, from), (QStringList{"GetOSDs", "CreateOSD"}));
    const QJsonObject made = cam.last("CreateOSD");
    EXPECT_EQ(OnvifSim::value(made, QStringLiteral("OSD/TextString/Type")), QStringLiteral("DateAndTime"));
    EXPECT_EQ(OnvifSim::value(made, QStringLiteral("OSD/TextString/DateFormat")), QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(OnvifSim::value(made, QStringLiteral("OSD/TextString/TimeFormat")), QStringLiteral("hh:mm:ss tt"));
    EXPECT_EQ(OnvifSim::value(made, QStringLiteral("OSD/Position/Type")), QStringLiteral("Custom"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(AdapterParams, presets_are_answered_as_json_or_as_records)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    preset_answer a;
    ASSERT_TRUE(read_presets(cam.d.dev, 0, &a));
    EXPECT_EQ(a.nodes_result, 0);
    ASSERT_EQ(a.presets.size(), 3u);

    struct Got {
        bool text;
        std::vector<std::string> texts;
        std::vector<KvOnvifPresetItem_t> items;
        int ends = 0;
    };
    KvNetQueryParamParam p{};
    p.list_callback = [](const void *answer, void *user) {
        auto *g = static_cast<Got *>(user);
        if (!answer)
            ++g->ends;
        else if (g->text)
            g->texts.emplace_back(static_cast<const char *>(answer));
        else
            g->items.push_back(*static_cast<const KvOnvifPresetItem_t *>(answer));
    };
    Got json{true};
    p.user = &json;
    p.list_item_size = 0;
    deliver_presets(a, p);
    ASSERT_EQ(json.texts.size(), 1u);
    EXPECT_EQ(json.texts[0], R"({"presets":[{"name":"Door","token":"1"},{"name":"Gate","token":"2"},)"
                             R"({"name":"Yard","token":"3"}],"max presets":255})");
    EXPECT_EQ(json.ends, 1);

    Got records{false};
    p.user = &records;
    p.list_item_size = kPresetItemBytes;
    deliver_presets(a, p);
    ASSERT_EQ(records.items.size(), 3u);
    EXPECT_STREQ(records.items[2].name, "Yard");
    EXPECT_STREQ(records.items[2].token, "3");
    EXPECT_EQ(records.items[2].size, 136u);
    EXPECT_EQ(records.ends, 1);

    Got other{false};
    p.user = &other;
    p.list_item_size = 64;
    deliver_presets(a, p);
    EXPECT_TRUE(other.items.empty());
    EXPECT_EQ(other.ends, 1);
}

// The JSON answer the client reads carries a preset token of 64 characters
// whole; the 136-byte record has 64 bytes for it with its end, so such a
// preset gets no record there rather than a cut token.
TEST(AdapterParams, a_preset_token_of_64_characters_reaches_the_json_whole_and_no_record_cut)
{
    const QString token64(64, QLatin1Char('T'));
    SimCamera cam(QJsonObject{{"ptz_presets", QJsonArray{QJsonArray{token64, "Door"}, QJsonArray{"2", "Gate"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    preset_answer a;
    ASSERT_TRUE(read_presets(cam.d.dev, 0, &a));
    struct Got {
        std::vector<std::string> texts;
        std::vector<KvOnvifPresetItem_t> items;
        bool text = true;
    } got;
    KvNetQueryParamParam p{};
    p.user = &got;
    p.list_callback = [](const void *answer, void *user) {
        auto *g = static_cast<Got *>(user);
        if (answer && g->text)
            g->texts.emplace_back(static_cast<const char *>(answer));
        else if (answer)
            g->items.push_back(*static_cast<const KvOnvifPresetItem_t *>(answer));
    };
    deliver_presets(a, p);
    ASSERT_EQ(got.texts.size(), 1u);
    EXPECT_EQ(got.texts[0], R"({"presets":[{"name":"Door","token":")" + token64.toStdString()
                                + R"("},{"name":"Gate","token":"2"}],"max presets":255})");
    got.text = false;
    p.list_item_size = kPresetItemBytes;
    deliver_presets(a, p);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_STREQ(got.items[0].token, "2");
}

TEST(AdapterParams, firmware_upgrade_start_reports_where_and_how_long)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifUpgradeInfo_t rec{};
    ASSERT_TRUE(fill_firmware_upgrade(cam.d.dev, &rec));
    EXPECT_EQ(rec.size, sizeof(rec));
    EXPECT_EQ(std::string(rec.url), QStringLiteral("http://127.0.0.1:%1/onvif/upload/firmware")
                                         .arg(cam.sim.port())
                                         .toStdString());
    EXPECT_EQ(rec.UploadDelay, 5000u);
    EXPECT_EQ(rec.ExpectedDownTime, 120000u);
}

// The upgrade page posts the firmware to the URL the start reports, and only
// to the device's own host: an upload URI in any form the client takes an
// address in is reported as the device's URL (the camera's path at the
// device's address and port), where the page refused a path alone, a host
// name or an IPv6 host as another host's. One that cannot be used is told as
// written (and refused there); one too long for the record is no address
// and the start is told failed.
struct UpgradeUrlCase {
    const char *name;
    const char *uploadHost; // the simulator's form of the UploadUri
    bool deviceUrl;         // reported as the device's own URL
};

class FirmwareUpgradeUrl : public ::testing::TestWithParam<UpgradeUrlCase> {};

TEST_P(FirmwareUpgradeUrl, names_the_device_in_every_form_of_the_upload_uri)
{
    SimCamera cam(QJsonObject{{"upload_host", GetParam().uploadHost}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvOnvifUpgradeInfo_t rec{};
    // One too long for the record is refused: no address and a failed start.
    EXPECT_EQ(fill_firmware_upgrade(cam.d.dev, &rec), GetParam().deviceUrl);
    if (GetParam().deviceUrl)
        EXPECT_EQ(std::string(rec.url),
                  QStringLiteral("http://127.0.0.1:%1/onvif/upload/firmware").arg(cam.sim.port()).toStdString());
    else
        EXPECT_EQ(std::string(rec.url), "");
    EXPECT_EQ(rec.UploadDelay, 5000u);
}

INSTANTIATE_TEST_SUITE_P(Forms, FirmwareUpgradeUrl,
                         ::testing::Values(UpgradeUrlCase{"host_name", "name", true},
                                           UpgradeUrlCase{"path_alone", "path", true},
                                           UpgradeUrlCase{"path_without_its_slash", "relative", true},
                                           UpgradeUrlCase{"no_scheme", "no_scheme", true},
                                           UpgradeUrlCase{"ipv6_host", "ipv6", true},
                                           UpgradeUrlCase{"user_part", "user", true},
                                           UpgradeUrlCase{"too_long_for_the_record", "long", false}),
                         [](const ::testing::TestParamInfo<UpgradeUrlCase> &i) { return std::string(i.param.name); });

// The line record the adapter reads from the camera, `rtspPort` its media
// port.
void readNetwork(SimCamera &cam, uint32_t rtspPort, KvOnvifNetworkParam_t &rec)
{
    ASSERT_NE(cam.d.dev, nullptr);
    rec = KvOnvifNetworkParam_t{};
    ASSERT_TRUE(fill_network(cam.d.dev, rtspPort, &rec));
}

// A line record as the network page sends it: a /24 mask and no DNS server.
KvOnvifNetworkParam_t pageRecord(uint8_t mode, uint32_t webPort, const uint8_t (&ip)[4], const uint8_t (&gateway)[4])
{
    KvOnvifNetworkParam_t rec{};
    rec.size = sizeof(rec);
    rec.NetworkMode = mode;
    rec.WebPort = webPort;
    memcpy(rec.IPAddr, ip, 4);
    const uint8_t mask[4] = {255, 255, 255, 0};
    memcpy(rec.NetMask, mask, 4);
    memcpy(rec.GateWay, gateway, 4);
    return rec;
}

TEST(AdapterParams, network_settings_read_into_the_line_record)
{
    struct Row {
        const char *name;
        QJsonObject iface;
        uint8_t ip[4];
        uint8_t mode, dhcp;
    };
    const QJsonObject lan{{"Address", "192.168.1.10"}, {"PrefixLength", 24}};
    const QJsonObject wide{{"Address", "300.1.1.1"}, {"PrefixLength", 24}};
    auto iface = [](const QJsonValue &manual, const QJsonValue &fromDhcp, bool dhcp) {
        return QJsonObject{{"token", "eth0"}, {"enabled", true}, {"mac", "00:1a:2b:3c:4d:5e"}, {"mtu", 1500},
                           {"manual", manual}, {"from_dhcp", fromDhcp}, {"dhcp", dhcp}};
    };
    const std::vector<Row> rows = {
        {"manual", iface(lan, QJsonValue(), false), {192, 168, 1, 10}, 1, 0},
        {"dhcp", iface(QJsonValue(), lan, true), {192, 168, 1, 10}, 0, 1},
        {"no byte", iface(wide, QJsonValue(), false), {0, 0, 0, 0}, 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SimCamera cam(QJsonObject{{"interface", r.iface}});
        KvOnvifNetworkParam_t rec{};
        ASSERT_NO_FATAL_FAILURE(readNetwork(cam, 8554, rec));
        EXPECT_EQ(rec.size, sizeof(rec));
        EXPECT_EQ(memcmp(rec.IPAddr, r.ip, 4), 0);
        const uint8_t mask[4] = {255, 255, 255, 0};
        const uint8_t gw[4] = {192, 168, 1, 1};
        EXPECT_EQ(memcmp(rec.NetMask, mask, 4), 0);
        EXPECT_EQ(memcmp(rec.GateWay, gw, 4), 0);
        EXPECT_EQ(memcmp(rec.dns1, gw, 4), 0);
        EXPECT_EQ(rec.NetworkMode, r.mode);
        EXPECT_EQ(rec.EnableDHCP, r.dhcp);
        EXPECT_EQ(rec.Port, 8554u);
        EXPECT_EQ(rec.WebPort, 80u);
        EXPECT_EQ(rec.RtspPort, 554);
        EXPECT_EQ(rec.HttpsPort, 443u);
    }
}

// A manual address goes with its gateway, sent first: a camera that refuses
// the gateway (it checks what it is given) is left as it was, with its port
// untouched. No gateway goes under DHCP, where the camera takes it from the
// network, nor for a page's empty gateway (0.0.0.0), which would leave the
// camera without a route; the address, which moves the camera, goes last.
// DHCP asked of this camera, on a fixed address, changes its interface to
// DHCP (read first, then set last), where only the port went and the set
// answered true with the camera still on its fixed address.
TEST(AdapterParams, network_set_sends_the_gateway_first_and_only_with_a_manual_address_that_has_one)
{
    struct Row {
        const char *name;
        uint8_t mode;
        uint32_t webPort;
        uint8_t ip[4];
        uint8_t gateway[4];
        bool result;
        QStringList ops;
    };
    // What the camera has is read first, to be put back at a later refusal.
    const QStringList reads{"GetNetworkInterfaces", "GetDNS", "GetHostname", "GetNetworkDefaultGateway",
                            "GetNetworkProtocols"};
    const QStringList manualOps = reads + QStringList{"SetNetworkDefaultGateway", "SetNetworkProtocols",
                                                      "GetNetworkInterfaces", "SetNetworkInterfaces"};
    const QStringList dhcpOps = reads + QStringList{"SetNetworkProtocols", "GetNetworkInterfaces",
                                                    "SetNetworkInterfaces"};
    const std::vector<Row> rows = {
        {"dhcp", 0, 8080, {0, 0, 0, 0}, {192, 168, 1, 254}, true, dhcpOps},
        {"dhcp without gateway", 0, 8080, {0, 0, 0, 0}, {0, 0, 0, 0}, true, dhcpOps},
        {"manual", 1, 8080, {192, 168, 1, 20}, {192, 168, 1, 254}, true, manualOps},
        {"manual without gateway", 1, 8080, {192, 168, 1, 20}, {0, 0, 0, 0}, true,
         reads + QStringList{"SetNetworkProtocols", "GetNetworkInterfaces", "SetNetworkInterfaces"}},
        // The camera refuses a gateway no host has: nothing else is sent.
        {"manual with a refused gateway", 1, 8080, {192, 168, 1, 20}, {224, 0, 0, 1}, false,
         reads + QStringList{"SetNetworkDefaultGateway"}},
        // Values that would leave the camera unreachable are refused unsent.
        {"port 0", 0, 0, {0, 0, 0, 0}, {192, 168, 1, 254}, false, {}},
        {"port too high", 0, 70000, {0, 0, 0, 0}, {192, 168, 1, 254}, false, {}},
        {"manual without address", 1, 80, {0, 0, 0, 0}, {192, 168, 1, 254}, false, {}},
    };
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const KvOnvifNetworkParam_t rec = pageRecord(r.mode, r.webPort, r.ip, r.gateway);
        const int from = cam.sim.requests().size();
        EXPECT_EQ(set_network(cam.d.dev, rec), r.result);
        EXPECT_EQ(acceptedOps(cam.sim, from), r.ops);
        if (!r.result)
            continue;
        EXPECT_EQ(OnvifSim::value(cam.last("SetNetworkProtocols"), QStringLiteral("NetworkProtocols/Port")),
                  QString::number(r.webPort));
        if (r.ops.contains(QStringLiteral("SetNetworkDefaultGateway")))
            EXPECT_EQ(OnvifSim::value(cam.last("SetNetworkDefaultGateway"), QStringLiteral("IPv4Address")),
                      QStringLiteral("192.168.1.254"));
        if (r.ops.contains(QStringLiteral("SetNetworkInterfaces")))
            EXPECT_EQ(OnvifSim::value(cam.last("SetNetworkInterfaces"), QStringLiteral("NetworkInterface/IPv4/DHCP")),
                      r.mode == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// DHCP asked of a camera already on DHCP reads its interface and changes
// only the port: a new DHCP request could move it. A camera on a fixed
// address that refuses the change to DHCP makes the set false, where it
// was true and the camera stayed where it was.
TEST(AdapterParams, network_set_to_dhcp_changes_the_interface_only_of_a_camera_on_a_fixed_address)
{
    const QJsonObject onDhcp{{"token", "eth0"}, {"enabled", true}, {"mac", "00:1a:2b:3c:4d:5e"}, {"mtu", 1500},
                             {"manual", QJsonValue()},
                             {"from_dhcp", QJsonObject{{"Address", "192.168.1.77"}, {"PrefixLength", 24}}},
                             {"dhcp", true}};
    struct Row {
        const char *name;
        QJsonObject script;
        bool result;
        int interfaceSets;
    };
    const std::vector<Row> rows = {
        {"on DHCP", QJsonObject{{"interface", onDhcp}}, true, 0},
        {"fixed, refusing the change", QJsonObject{{"faults", QJsonObject{{"SetNetworkInterfaces", "500"}}}}, false, 1},
        // The interface does not read: the change is tried, and fails with the read it needs.
        {"an interface that does not read", QJsonObject{{"faults", QJsonObject{{"GetNetworkInterfaces", "500"}}}},
         false, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SimCamera cam(r.script);
        ASSERT_NE(cam.d.dev, nullptr);
        KvOnvifNetworkParam_t rec{};
        rec.size = sizeof(rec);
        rec.NetworkMode = 0;
        rec.WebPort = 8080;
        const int from = cam.sim.requests().size();
        EXPECT_EQ(set_network(cam.d.dev, rec), r.result);
        EXPECT_TRUE(acceptedOps(cam.sim, from).contains(QStringLiteral("SetNetworkProtocols")));
        EXPECT_EQ(acceptedOps(cam.sim, from).count(QStringLiteral("SetNetworkInterfaces")), r.interfaceSets);
    }
}

// The DNS server of a fixed address reaches the camera and the next read
// shows it, where the page checked the field, said the save worked and
// nothing sent it. Under DHCP the field is not the operator's; 0.0.0.0 is
// none, and one the camera has already goes no second time.
TEST(AdapterParams, network_set_sends_a_changed_dns_server_with_a_fixed_address)
{
    struct Row {
        const char *name;
        uint8_t mode;
        uint8_t dns[4];
        QJsonObject faults;
        bool result;
        int dnsSets; // sent, a refused one too
        uint8_t readBack[4];
    };
    const std::vector<Row> rows = {
        {"fixed, a new server", 1, {8, 8, 4, 4}, {}, true, 1, {8, 8, 4, 4}},
        {"fixed, the camera's own", 1, {192, 168, 1, 1}, {}, true, 0, {192, 168, 1, 1}},
        {"fixed, none", 1, {0, 0, 0, 0}, {}, true, 0, {192, 168, 1, 1}},
        {"dhcp", 0, {8, 8, 4, 4}, {}, true, 0, {192, 168, 1, 1}},
        {"fixed, refused", 1, {8, 8, 4, 4}, QJsonObject{{"SetDNS", "500"}}, false, 1, {192, 168, 1, 1}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SimCamera cam(QJsonObject{{"faults", r.faults}});
        KvOnvifNetworkParam_t rec{};
        ASSERT_NO_FATAL_FAILURE(readNetwork(cam, 554, rec));
        rec.NetworkMode = r.mode;
        memcpy(rec.dns1, r.dns, 4);
        const int from = cam.sim.requests().size();
        EXPECT_EQ(set_network(cam.d.dev, rec), r.result);
        const QStringList ops = acceptedOps(cam.sim, from);
        EXPECT_EQ(ops.count(QStringLiteral("SetDNS")), r.dnsSets);
        if (!r.result) { // a refused server changes nothing after it
            EXPECT_FALSE(ops.contains(QStringLiteral("SetNetworkInterfaces")));
        }
        if (r.dnsSets) {
            EXPECT_EQ(OnvifSim::value(cam.last("SetDNS"), QStringLiteral("DNSManual/IPv4Address")),
                      QStringLiteral("8.8.4.4"));
            EXPECT_EQ(OnvifSim::value(cam.last("SetDNS"), QStringLiteral("FromDHCP")), QStringLiteral("false"));
        }
        KvOnvifNetworkParam_t after{};
        fill_network(cam.d.dev, 554, &after);
        EXPECT_EQ(memcmp(after.dns1, r.readBack, 4), 0);
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
    }
}

// Cameras that keep what they are given and refuse a part of a change: one
// that refuses the new address after it took the gateway, DNS server and
// port, and one that checks a gateway against the subnet it is in. A
// refused step puts back what went before it, where the first camera was
// left with a new gateway and its old address; a gateway of the new subnet
// follows the interface, where a move to another subnet could never be
// saved; the next read shows what the camera holds.
TEST(AdapterParams, network_set_leaves_a_camera_changed_whole_or_as_it_was)
{
    struct Row {
        const char *name;
        QJsonObject script;
        uint8_t mode;
        uint8_t ip[4];
        uint8_t gateway[4];
        bool result;
        QStringList sets; // the changes the camera took, in order
        const char *ipAfter;
        const char *gatewayAfter;
        const char *dnsAfter;
        uint32_t portAfter;
    };
    const QJsonObject refusesAddress{{"network_kept", true}, {"refused_interface_addresses", QJsonArray{"192.168.1.20"}}};
    const QJsonObject checksSubnet{{"network_kept", true}, {"gateway_in_subnet", true}};
    QJsonObject refusesGateway = checksSubnet;
    refusesGateway.insert("faults", QJsonObject{{"SetNetworkDefaultGateway", "500"}});
    QJsonObject refusesDhcp{{"network_kept", true}, {"faults", QJsonObject{{"SetNetworkInterfaces", "500"}}}};
    const std::vector<Row> rows = {
        {"the new address refused", refusesAddress, 1, {192, 168, 1, 20}, {192, 168, 1, 254}, false,
         {"SetNetworkDefaultGateway", "SetDNS", "SetNetworkProtocols", "SetNetworkProtocols", "SetDNS",
          "SetNetworkDefaultGateway"},
         "192.168.1.10", "192.168.1.1", "192.168.1.1", 80},
        {"a gateway in the subnet it is in", checksSubnet, 1, {192, 168, 1, 20}, {192, 168, 1, 254}, true,
         {"SetNetworkDefaultGateway", "SetDNS", "SetNetworkProtocols", "SetNetworkInterfaces"},
         "192.168.1.20", "192.168.1.254", "8.8.4.4", 8080},
        {"moved to another subnet", checksSubnet, 1, {10, 0, 0, 20}, {10, 0, 0, 1}, true,
         {"SetDNS", "SetNetworkProtocols", "SetNetworkInterfaces", "SetNetworkDefaultGateway"},
         "10.0.0.20", "10.0.0.1", "8.8.4.4", 8080},
        // A gateway in neither subnet goes first and is refused: nothing changes.
        {"a gateway in neither subnet", checksSubnet, 1, {10, 0, 0, 20}, {172, 16, 0, 1}, false, {},
         "192.168.1.10", "192.168.1.1", "192.168.1.1", 80},
        // Refused after the move: the camera goes back to its old address.
        {"moved, then the gateway refused", refusesGateway, 1, {10, 0, 0, 20}, {10, 0, 0, 1}, false,
         {"SetDNS", "SetNetworkProtocols", "SetNetworkInterfaces", "SetNetworkInterfaces", "SetNetworkProtocols",
          "SetDNS"},
         "192.168.1.10", "192.168.1.1", "192.168.1.1", 80},
        {"DHCP refused", refusesDhcp, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, false,
         {"SetNetworkProtocols", "SetNetworkProtocols"}, "192.168.1.10", "192.168.1.1", "192.168.1.1", 80},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SimCamera cam(r.script);
        ASSERT_NE(cam.d.dev, nullptr);
        KvOnvifNetworkParam_t rec = pageRecord(r.mode, 8080, r.ip, r.gateway);
        const uint8_t dns[4] = {8, 8, 4, 4};
        memcpy(rec.dns1, dns, 4);
        const int from = cam.sim.requests().size();
        EXPECT_EQ(set_network(cam.d.dev, rec), r.result);
        QStringList sets;
        const QList<QJsonObject> all = cam.sim.requests();
        for (int i = from; i < all.size(); ++i) {
            const QString op = all[i].value(QStringLiteral("op")).toString();
            const bool refused = all[i].contains(QStringLiteral("refusal"))
                                 || r.script.value("faults").toObject().contains(op);
            if (op.startsWith(QLatin1String("Set")) && all[i].value(QStringLiteral("auth_ok")).toBool() && !refused)
                sets << op;
        }
        EXPECT_EQ(sets, r.sets);
        KvOnvifNetworkParam_t after{};
        fill_network(cam.d.dev, 554, &after);
        char text[64];
        snprintf(text, sizeof text, "%u.%u.%u.%u", after.IPAddr[0], after.IPAddr[1], after.IPAddr[2], after.IPAddr[3]);
        EXPECT_STREQ(text, r.ipAfter);
        snprintf(text, sizeof text, "%u.%u.%u.%u", after.GateWay[0], after.GateWay[1], after.GateWay[2],
                 after.GateWay[3]);
        EXPECT_STREQ(text, r.gatewayAfter);
        snprintf(text, sizeof text, "%u.%u.%u.%u", after.dns1[0], after.dns1[1], after.dns1[2], after.dns1[3]);
        EXPECT_STREQ(text, r.dnsAfter);
        EXPECT_EQ(after.WebPort, r.portAfter);
        for (const QJsonObject &request : cam.sim.requests()) // the camera's own refusals only
            EXPECT_TRUE(!request.contains(QStringLiteral("error")) || request.contains(QStringLiteral("refusal")))
                << cam.sim.errorText();
    }
}

TEST(AdapterParams, reboot_and_factory_default_reach_the_camera)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_TRUE(reboot(cam.d.dev));
    EXPECT_EQ(cam.sim.requests(QStringLiteral("SystemReboot")).size(), 1);
    EXPECT_TRUE(factory_default(cam.d.dev));
    EXPECT_EQ(OnvifSim::value(cam.last("SetSystemFactoryDefault"), QStringLiteral("FactoryDefault")),
              QStringLiteral("Soft"));
}

} // namespace adapter_param_test
