// Device management calls against the simulated camera: what each reads into
// its record and what each sends, in the order the schema wants.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

// An opened record with its profiles read, as most device calls need;
// withProfiles false: as the open leaves it.
struct Opened {
    // Opens one session on the simulator and, unless told otherwise, reads the profile list. A
    // failed open leaves dev null and the profile read is skipped, so each test asserts dev before
    // its first call. The result of the profile read is dropped here; a failure would show up in
    // the calls that depend on the list.
    explicit Opened(const OnvifSim &sim, bool withProfiles = true)
    {
        KvNet_Onvif_t req = sim.openRequest();
        KvNet_RetVal_t ret{};
        dev = nvc_dev_open(&req, &ret);
        if (dev && withProfiles)
            NVC_Get_profiles(dev);
    }
    // Declare an Opened after its OnvifSim: locals are destroyed in reverse order, so the session
    // is closed while the simulated camera still exists.
    ~Opened() { nvc_dev_close(dev); }
    NVC_Dev_s *dev = nullptr;
};

// Widens the four mask bytes to int, so that one comparison covers the whole mask and a failure
// prints numbers instead of characters.
std::vector<int> mask(const KvNet_NetworkInfo_s &n) { return std::vector<int>(n.netMask, n.netMask + 4); }

TEST(DeviceInfo, texts_and_counts_are_read_once_the_profiles_are_known)
{
    OnvifSim sim(QJsonObject{});
    Opened bare(sim, false);
    ASSERT_NE(bare.dev, nullptr);
    KvNet_DevInfo_s info{};
    EXPECT_EQ(NVC_Get_DeviceInfo(bare.dev, &info), -1) << "needs the profile list";
    // The refusal comes before any traffic: -1 is returned and the simulator has logged no
    // request. A version that asked first and failed afterwards would not pass.
    EXPECT_TRUE(sim.requests(QStringLiteral("GetDeviceInformation")).isEmpty());

    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    ASSERT_EQ(NVC_Get_DeviceInfo(o.dev, &info), 0);
    // These texts and counts are what the simulator answers to an empty configuration, so a change
    // of its defaults has to be followed here.
    EXPECT_STREQ(info.manufacturer, "SimCam");
    EXPECT_STREQ(info.model, "SC-1");
    EXPECT_STREQ(info.firmwareVersion, "1.2.3");
    EXPECT_STREQ(info.serialNumber, "SN123");
    EXPECT_STREQ(info.hardwareId, "HW9");
    EXPECT_EQ(info.channelCount, 4u);
    EXPECT_EQ(info.relayOutputCount, 1u);
    // Only the return codes matter for these two calls; the record handed to the second is never
    // looked at.
    EXPECT_EQ(NVC_Get_ZeroConfig(o.dev), 0);
    KvNet_Protol_s unused{};
    EXPECT_EQ(NVC_GetVideoSource(o.dev, &unused), 0);
}

TEST(DeviceInfo, overlong_texts_are_cut_to_their_fields)
{
    const QString longModel(200, QLatin1Char('M'));
    OnvifSim sim(QJsonObject{{"device_info", QJsonObject{{"Manufacturer", "A"}, {"Model", longModel},
                                                         {"FirmwareVersion", "F"}, {"SerialNumber", "S"},
                                                         {"HardwareId", "H"}}}});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_DevInfo_s info{};
    ASSERT_EQ(NVC_Get_DeviceInfo(o.dev, &info), 0);
    // 200 letters go in and 63 come out. The string is built up to the first NUL, so the
    // comparison covers the terminator as well as the cut.
    EXPECT_EQ(std::string(info.model), std::string(63, 'M'));
}

// One row of the table: what the simulated camera is configured with (iface, dns), then what the
// record must hold after the read.
struct InterfaceCase {
    QJsonObject iface;
    // Left empty, the key is not passed on and the simulator gives its own DNS answer, which the
    // rows expect as 192.168.1.1.
    QJsonObject dns;
    const char *ip;
    // The value 7 stands for "not written", since the test puts it there before the call.
    int dhcp;
    std::vector<int> mask;
    const char *mac;
    const char *dnsText;
    // Becomes the suffix of the test name, so it must be unique within the table and made of
    // letters, digits and underscores only.
    const char *name;
};

class NetworkInfo : public ::testing::TestWithParam<InterfaceCase> {};

// Host name and gateway are not part of the table: no row configures them, so the simulator's
// defaults are expected every time, even with the interface disabled.
TEST_P(NetworkInfo, reads_address_mask_mac_dns_host_and_gateway)
{
    const InterfaceCase &c = GetParam();
    QJsonObject config{{"interface", c.iface}};
    if (!c.dns.isEmpty())
        config.insert(QStringLiteral("dns"), c.dns);
    OnvifSim sim(config);
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_NetworkInfo_s n{};
    // Neither 0 nor 1, so a read that leaves the field alone can be told from one that writes
    // "off".
    n.dhcp = 7;
    ASSERT_EQ(NVC_Get_NetworkInterfacesInfo(o.dev, &n), 0);
    EXPECT_STREQ(n.ipAddress, c.ip);
    EXPECT_EQ(n.dhcp, c.dhcp);
    EXPECT_EQ(mask(n), c.mask);
    EXPECT_STREQ(n.macAddress, c.mac);
    EXPECT_STREQ(n.dns, c.dnsText);
    EXPECT_STREQ(n.hostName, "simcam");
    EXPECT_STREQ(n.gateway, "192.168.1.1");
}

// Builds the simulator's interface entry for both parameterised suites. A default QJsonValue is
// JSON null and stands for a side, manual or DHCP, that the camera does not report.
QJsonObject iface(bool enabled, QJsonValue manual, QJsonValue fromDhcp, bool dhcp)
{
    return QJsonObject{{"token", "eth0"}, {"enabled", enabled}, {"mac", "00:1a:2b:3c:4d:5e"}, {"mtu", 1500},
                       {"manual", manual}, {"from_dhcp", fromDhcp}, {"dhcp", dhcp}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkInfo,
    ::testing::Values(
        InterfaceCase{iface(true, QJsonObject{{"Address", "192.168.1.10"}, {"PrefixLength", 24}}, QJsonValue(), false),
                      {}, "192.168.1.10", 0, {255, 255, 255, 0}, "00:1a:2b:3c:4d:5e", "192.168.1.1", "manual"},
        InterfaceCase{iface(true, QJsonValue(), QJsonObject{{"Address", "10.1.2.3"}, {"PrefixLength", 20}}, true),
                      QJsonObject{{"FromDHCP", true}, {"SearchDomain", QJsonArray{}}, {"DNSManual", QJsonArray{}},
                                  {"DNSFromDHCP", QJsonArray{"10.1.0.1"}}},
                      "10.1.2.3", 1, {255, 255, 240, 0}, "00:1a:2b:3c:4d:5e", "10.1.0.1", "dhcp"},
        InterfaceCase{iface(true, QJsonObject{{"Address", "192.168.1.10"}, {"PrefixLength", 40}}, QJsonValue(), false),
                      QJsonObject{{"FromDHCP", false}, {"SearchDomain", QJsonArray{"example.lan"}},
                                  {"DNSManual", QJsonArray{}}, {"DNSFromDHCP", QJsonArray{}}},
                      "192.168.1.10", 0, {255, 255, 0, 0}, "00:1a:2b:3c:4d:5e", "example.lan", "bad_prefix"},
        InterfaceCase{iface(false, QJsonObject{{"Address", "192.168.1.10"}, {"PrefixLength", 24}}, QJsonValue(), false),
                      {}, "", 7, {0, 0, 0, 0}, "", "192.168.1.1", "disabled"}),
    [](const ::testing::TestParamInfo<InterfaceCase> &i) { return std::string(i.param.name); });

TEST(NetworkSet, sends_the_interface_with_a_manual_address)
{
    OnvifSim sim(QJsonObject{});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_NetworkInfo_s n{};
    strcpy(n.ipAddress, "192.168.7.20");
    // Two full bytes are 16 leading one bits, hence the PrefixLength of 16 expected below.
    const unsigned char m[4] = {255, 255, 0, 0};
    memcpy(n.netMask, m, 4);
    ASSERT_EQ(NVC_Set_NetworkInterfacesInfo(o.dev, &n), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("SetNetworkInterfaces")).last();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("InterfaceToken")), QStringLiteral("eth0"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/Enabled")), QStringLiteral("true"));
    // The record was given an address and a mask only. Token, enabled state, duplex and MTU still
    // arrive with real values, so the setter does not take them from the record.
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/Link/Duplex")), QStringLiteral("Full"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/MTU")), QStringLiteral("1500"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/IPv4/Manual/Address")),
              QStringLiteral("192.168.7.20"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/IPv4/Manual/PrefixLength")), QStringLiteral("16"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/IPv4/DHCP")), QStringLiteral("false"));

    // The record still holds 192.168.7.20. With DHCP on, the setter must leave the manual address
    // out of the request altogether, not send it beside the flag.
    n.dhcp = 1;
    ASSERT_EQ(NVC_Set_NetworkInterfacesInfo(o.dev, &n), 0);
    const QJsonObject dhcp = sim.requests(QStringLiteral("SetNetworkInterfaces")).last();
    EXPECT_EQ(OnvifSim::value(dhcp, QStringLiteral("NetworkInterface/IPv4/DHCP")), QStringLiteral("true"));
    EXPECT_FALSE(dhcp.value(QStringLiteral("values")).toObject().contains(QStringLiteral("NetworkInterface/IPv4/Manual/Address")));
    // Checked last so that it covers both requests sent above.
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

// The prefix length a manual address keeps when the record gives no mask:
// the length in use on the camera (manual while DHCP is off, else DHCP's).
struct PrefixCase {
    QJsonValue manual;
    QJsonValue fromDhcp;
    bool dhcp;
    // Kept as text, because it is compared with the text of the element that was sent.
    const char *prefix;
    const char *name;
};

class NetworkSetPrefix : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(NetworkSetPrefix, a_manual_address_without_mask_keeps_the_length_in_use)
{
    const PrefixCase &c = GetParam();
    OnvifSim sim(QJsonObject{{"interface", iface(true, c.manual, c.fromDhcp, c.dhcp)}});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_NetworkInfo_s n{};
    strcpy(n.ipAddress, "192.168.7.20");
    ASSERT_EQ(NVC_Set_NetworkInterfacesInfo(o.dev, &n), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("SetNetworkInterfaces")).last();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/IPv4/Manual/Address")),
              QStringLiteral("192.168.7.20"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkInterface/IPv4/Manual/PrefixLength")),
              QString::fromLatin1(c.prefix));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

// The first two rows differ only in the DHCP flag, which alone decides between 24 and 20. The
// third has DHCP off but no manual entry, so the DHCP side's 18 is the only length to take.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkSetPrefix,
    ::testing::Values(
        PrefixCase{QJsonObject{{"Address", "192.168.1.10"}, {"PrefixLength", 24}},
                   QJsonObject{{"Address", "10.1.2.3"}, {"PrefixLength", 20}}, false, "24", "manual_in_use"},
        PrefixCase{QJsonObject{{"Address", "192.168.1.10"}, {"PrefixLength", 24}},
                   QJsonObject{{"Address", "10.1.2.3"}, {"PrefixLength", 20}}, true, "20", "dhcp_in_use"},
        PrefixCase{QJsonValue(), QJsonObject{{"Address", "10.1.2.3"}, {"PrefixLength", 18}}, false, "18",
                   "only_dhcp_known"}),
    [](const ::testing::TestParamInfo<PrefixCase> &i) { return std::string(i.param.name); });

// Right after the open (no profile list yet) the interface is read and set
// at the device service; the DNS read after it needs the profiles and fails.
TEST(NetworkSet, the_interface_is_read_and_set_before_the_profiles_are_known)
{
    OnvifSim sim(QJsonObject{});
    Opened bare(sim, false);
    ASSERT_NE(bare.dev, nullptr);
    KvNet_NetworkInfo_s n{};
    EXPECT_EQ(NVC_Get_NetworkInterfacesInfo(bare.dev, &n), -1) << "the DNS read needs the profile list";
    // A result of -1 does not mean an untouched record: address, MAC and mask were filled in
    // before the DNS step failed.
    EXPECT_STREQ(n.ipAddress, "192.168.1.10");
    EXPECT_STREQ(n.macAddress, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(mask(n), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_TRUE(sim.requests(QStringLiteral("GetDNS")).isEmpty());

    // DHCP is off and the address is empty, so the setter has nothing to send and refuses before
    // any request goes out.
    KvNet_NetworkInfo_s empty{};
    EXPECT_EQ(NVC_Set_NetworkInterfacesInfo(bare.dev, &empty), -1) << "manual, without an address";
    EXPECT_TRUE(sim.requests(QStringLiteral("SetNetworkInterfaces")).isEmpty());

    // The record from the failed read is used again with its mask in place; only the address is
    // replaced.
    strcpy(n.ipAddress, "192.168.7.21");
    ASSERT_EQ(NVC_Set_NetworkInterfacesInfo(bare.dev, &n), 0);
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("SetNetworkInterfaces")).last(),
                              QStringLiteral("NetworkInterface/IPv4/Manual/Address")),
              QStringLiteral("192.168.7.21"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

TEST(NetworkSet, dns_host_name_and_gateway_are_sent)
{
    OnvifSim sim(QJsonObject{});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    char dns[] = "8.8.4.4";
    char host[] = "cam-7";
    char gw[] = "192.168.1.254";
    ASSERT_EQ(NVC_Set_DNS(o.dev, dns), 0);
    ASSERT_EQ(NVC_Set_HostName(o.dev, host), 0);
    ASSERT_EQ(NVC_Set_NetworkDefaultGateway(o.dev, gw), 0);
    const QJsonObject d = sim.requests(QStringLiteral("SetDNS")).last();
    // The caller passes just the address text; the setter itself adds that DNS is not from DHCP
    // and that the type is IPv4.
    EXPECT_EQ(OnvifSim::value(d, QStringLiteral("FromDHCP")), QStringLiteral("false"));
    EXPECT_EQ(OnvifSim::value(d, QStringLiteral("DNSManual/Type")), QStringLiteral("IPv4"));
    EXPECT_EQ(OnvifSim::value(d, QStringLiteral("DNSManual/IPv4Address")), QStringLiteral("8.8.4.4"));
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("SetHostname")).last(), QStringLiteral("Name")),
              QStringLiteral("cam-7"));
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("SetNetworkDefaultGateway")).last(),
                              QStringLiteral("IPv4Address")),
              QStringLiteral("192.168.1.254"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

TEST(Protocols, the_direct_pair_reads_three_entries_and_sends_the_valid_ports)
{
    // The direct read goes by position, not by name: the first three entries fill slots 0 to 2 and
    // the rest are ignored. So RTSP's 5554 in the fourth entry never reaches slot 2, and HTTP's 81
    // in the fifth does not replace 8080. Of several ports, the first is taken (8443, not 9443).
    QJsonArray five{QJsonArray{"HTTP", true, QJsonArray{8080}}, QJsonArray{"HTTPS", false, QJsonArray{8443, 9443}},
                    QJsonArray{"RTSP", true, QJsonArray{}}, QJsonArray{"RTSP", false, QJsonArray{5554}},
                    QJsonArray{"HTTP", false, QJsonArray{81}}};
    OnvifSim sim(QJsonObject{{"protocols", five}});
    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser d{nvc_dev_open(&req, &ret)}; // right after the open: no profiles needed
    ASSERT_NE(d.dev, nullptr);
    KvNet_Protol_s p{};
    // A marker that shows whether the port is overwritten by an entry that lists none.
    p.port[2] = 99;
    ASSERT_EQ(NVC_Get_NetworkProtocolRequest(d.dev, &p), 0);
    EXPECT_EQ(p.port[0], 8080u);
    EXPECT_EQ(p.enabled[0], 1);
    EXPECT_EQ(p.port[1], 8443u);
    EXPECT_EQ(p.enabled[1], 0);
    EXPECT_EQ(p.present[2], 1);
    EXPECT_EQ(p.port[2], 99u) << "an entry without ports keeps the port";
    EXPECT_EQ(p.enabled[2], 1);

    // Slot 0 keeps port 0 and is left out. Slot 1 has a port but is not enabled, and is sent all
    // the same with Enabled false: the port decides what is sent, not the flag.
    KvNet_Protol_s set{};
    set.port[1] = 443;
    set.port[2] = 554;
    set.enabled[2] = 1;
    ASSERT_EQ(NVC_Set_NetworkProtocolRequest(d.dev, &set), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("SetNetworkProtocols")).last();
    const QJsonArray names = sent.value(QStringLiteral("values")).toObject().value(QStringLiteral("NetworkProtocols/Name")).toArray();
    EXPECT_EQ(names, (QJsonArray{"HTTPS", "RTSP"}));
    // The last argument counts the entries in the request, not the slots of the record: 0 is HTTPS
    // and 1 is RTSP, as HTTP was left out.
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkProtocols/Enabled"), 0), QStringLiteral("false"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkProtocols/Port"), 1), QStringLiteral("554"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();

    // No usable port at all, (0, 0, 0) or one beyond 65535: the request would
    // carry no protocol, which the schema refuses, so nothing is sent.
    KvNet_Protol_s none{};
    none.port[0] = 0;
    none.port[1] = 70000;
    // Enabled but with port 0: the flag alone does not make an entry worth sending.
    none.enabled[2] = 1;
    KvNet_Protol_s zeros{};
    for (KvNet_Protol_s *p : {&none, &zeros})
        EXPECT_EQ(NVC_Set_NetworkProtocolRequest(d.dev, p), -1);
    // The one request counted is the successful set further up.
    EXPECT_EQ(sim.requests(QStringLiteral("SetNetworkProtocols")).size(), 1) << "nothing more is sent";
}

TEST(Protocols, the_service_pair_takes_usable_ports_and_sets_http_alone)
{
    // Here entries are matched by name, and ports outside 1 to 65535 are passed over. HTTP offers
    // only 0 and 70000, so slot 0 keeps its 1234; HTTPS skips 0 and takes 8443.
    QJsonArray list{QJsonArray{"HTTP", false, QJsonArray{0, 70000}}, QJsonArray{"HTTPS", false, QJsonArray{0, 8443}},
                    QJsonArray{"RTSP", false, QJsonArray{554}}, QJsonArray{"RTSP", false, QJsonArray{5554}}};
    OnvifSim sim(QJsonObject{{"protocols", list}});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_Protol_s p{};
    p.port[0] = 1234;
    ASSERT_EQ(NVC_GetNetworkProtocol(o.dev, &p), 0);
    EXPECT_EQ(p.port[0], 1234u);
    EXPECT_EQ(p.enabled[0], 0);
    EXPECT_EQ(p.port[1], 8443u);
    // The camera reported HTTPS as disabled, yet the flag is 1: in this read it tells that a
    // usable port was found. The present field is not set, unlike in the direct read.
    EXPECT_EQ(p.enabled[1], 1);
    EXPECT_EQ(p.port[2], 5554u) << "a later entry of the same protocol wins";
    EXPECT_EQ(p.present[1], 0);

    KvNet_Protol_s set{};
    set.port[0] = 8081;
    set.enabled[0] = 1;
    // A valid HTTPS port is given on purpose, to show that this setter sends the HTTP entry and
    // nothing else.
    set.port[1] = 443;
    ASSERT_EQ(NVC_SetNetworkProtocol(o.dev, &set), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("SetNetworkProtocols")).last();
    EXPECT_EQ(sent.value(QStringLiteral("values")).toObject().value(QStringLiteral("NetworkProtocols/Name")).toArray(),
              (QJsonArray{"HTTP"}));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("NetworkProtocols/Port")), QStringLiteral("8081"));
}

TEST(Clock, the_setter_sends_utc_with_the_full_year)
{
    OnvifSim sim(QJsonObject{});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    KvNet_SysTemDateAndTime_s t{};
    strcpy(t.timeZone, "CET-1CEST,M3.5.0,M10.5.0/3");
    t.dateTimeType = 0;
    t.daylightSavings = 1;
    // The record counts years from 2000: 26 must go out as 2026. The other numbers are sent as
    // they are and without padding, so second 7 is "7".
    t.year = 26;
    t.month = 3;
    t.day = 9;
    t.hour = 23;
    t.minute = 58;
    t.second = 7;
    ASSERT_EQ(NVC_Set_SystemDateAndTime(o.dev, &t), 0);
    const QJsonObject sent = sim.requests(QStringLiteral("SetSystemDateAndTime")).last();
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("DateTimeType")), QStringLiteral("Manual"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("DaylightSavings")), QStringLiteral("true"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("TimeZone/TZ")), QStringLiteral("CET-1CEST,M3.5.0,M10.5.0/3"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("UTCDateTime/Date/Year")), QStringLiteral("2026"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("UTCDateTime/Time/Minute")), QStringLiteral("58"));
    EXPECT_EQ(OnvifSim::value(sent, QStringLiteral("UTCDateTime/Time/Second")), QStringLiteral("7"));
    EXPECT_TRUE(sim.errors().isEmpty()) << sim.errors().join('\n').toStdString();
}

TEST(Users, are_listed_appended_and_deleted_in_order)
{
    OnvifSim sim(QJsonObject{});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    // Starts with one blank entry to show that the call appends: the simulator's two users make it
    // three, and the checks begin at the second element.
    std::list<KvNet_Users_s> users(1);
    ASSERT_EQ(NVC_Get_Users(o.dev, &users), 0);
    ASSERT_EQ(users.size(), 3u);
    auto it = std::next(users.begin());
    EXPECT_STREQ(it->userName, "admin");
    // The ONVIF user list carries no passwords, so the field stays empty.
    EXPECT_STREQ(it->password, "");
    EXPECT_EQ(it->userLevel, 0u);
    EXPECT_EQ(std::next(it)->userLevel, 2u);

    // Deliberately not in alphabetical order, so that sorting inside the call would be noticed.
    std::list<std::string> names{"b", "a"};
    ASSERT_EQ(NVC_Delete_Users(o.dev, &names), 0);
    EXPECT_EQ(sim.requests(QStringLiteral("DeleteUsers")).last().value(QStringLiteral("values")).toObject()
                  .value(QStringLiteral("Username")).toArray(),
              (QJsonArray{"b", "a"}));
    // An empty list is refused with -1, as there is no user to name in the request.
    std::list<std::string> none;
    EXPECT_EQ(NVC_Delete_Users(o.dev, &none), -1);
}

TEST(Maintenance, reboot_needs_its_buffer_and_factory_default_sends_its_kind)
{
    OnvifSim sim(QJsonObject{});
    Opened o(sim);
    ASSERT_NE(o.dev, nullptr);
    EXPECT_EQ(NVC_RebootDev_Operation(o.dev, nullptr), -1);
    EXPECT_TRUE(sim.requests(QStringLiteral("SystemReboot")).isEmpty());
    // The buffer is required, but a successful reboot call leaves its content as it was; callers
    // cannot expect the camera's message in it.
    char message[64] = "keep";
    ASSERT_EQ(NVC_RebootDev_Operation(o.dev, message), 0);
    EXPECT_STREQ(message, "keep");
    // Kind 1 is sent as "Soft".
    ASSERT_EQ(NVC_SetFactoryDefault_Operation(o.dev, 1), 0);
    EXPECT_EQ(OnvifSim::value(sim.requests(QStringLiteral("SetSystemFactoryDefault")).last(),
                              QStringLiteral("FactoryDefault")),
              QStringLiteral("Soft"));
}

} // namespace
