// The ONVIF client's text rules without a network: URLs, token grouping,
// WS-Discovery answers, HTTP dates, fault texts, masks and the nonce.
#include "onvif/onvif_client.h"
#include "onvif/onvif_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

NVC_Dev_s record(const char *address, uint8_t https, uint16_t httpPort, uint32_t httpsPort, const char *path = "")
{
    NVC_Dev_s dev{};
    strcpy(dev.address, address);
    dev.https = https;
    dev.httpPort = httpPort;
    dev.httpsPort = httpsPort;
    strcpy(dev.deviceServicePath, path);
    return dev;
}

struct UrlCase {
    const char *address;
    uint8_t https;
    uint16_t httpPort;
    uint32_t httpsPort;
    const char *path;
    const char *url;
};

class DeviceServiceUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DeviceServiceUrl, is_built_from_the_record)
{
    const UrlCase &c = GetParam();
    NVC_Dev_s dev = record(c.address, c.https, c.httpPort, c.httpsPort, c.path);
    char url[256];
    nvc_device_service_url(&dev, url);
    EXPECT_STREQ(url, c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceServiceUrl,
    ::testing::Values(UrlCase{"fe80::1", 0, 80, 443, "", "http://[fe80::1]:80/onvif/device_service"},
                      UrlCase{"192.168.1.10", 1, 80, 443, "", "https://192.168.1.10:443/onvif/device_service"},
                      UrlCase{"192.168.1.10", 0, 8080, 443, "x", "http://192.168.1.10:8080/onvif/device_service"},
                      UrlCase{"cam.local", 0, 80, 443, "onvif/dev", "http://cam.local:80/onvif/dev"},
                      UrlCase{"fe80::1", 1, 80, 8443, "ws/dev", "https://[fe80::1]:8443/ws/dev"},
                      // The full form of an IPv6 address holds no "::": bracketed all the same.
                      UrlCase{"2001:db8:1:2:3:4:5:6", 0, 8080, 443, "", "http://[2001:db8:1:2:3:4:5:6]:8080/onvif/device_service"},
                      UrlCase{"0:0:0:0:0:0:0:1", 1, 80, 8443, "", "https://[0:0:0:0:0:0:0:1]:8443/onvif/device_service"}));

struct EndPointCase {
    const char *name;
    const char *service;
    const char *url;
    const char *deviceXAddr = nullptr; // the camera's own device service address (null: not known yet)
    uint8_t https = 0;
    uint16_t httpPort = 80; // the device port the client was given
    const char *device = "192.168.1.10"; // the device address the client was given
};

class EndPoint : public ::testing::TestWithParam<EndPointCase> {};

// The host is always the one the client was given (the camera's is wrong
// behind address translation); so is the port, unless the camera names
// another port for the service than for its device service: an event
// service that listens on a port of its own is reached there. Whatever form
// the address takes, the URL has a scheme and a host.
TEST_P(EndPoint, keeps_the_given_host_and_takes_a_port_of_the_service_s_own)
{
    const EndPointCase &c = GetParam();
    NVC_Dev_s dev = record(c.device, c.https, c.httpPort, 443);
    NVC_Device_Capa_s device{};
    NVC_Service_Table_s services{};
    if (c.deviceXAddr) {
        strcpy(device.address, c.deviceXAddr);
        services.device = &device;
        dev.services = &services;
    }
    char url[256];
    GetEndPointStr(c.service, url, &dev);
    EXPECT_STREQ(url, c.url);
    EXPECT_EQ(nvc::callableUrl(url), *c.url != 0) << url;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndPoint,
    ::testing::Values(
        // Behind address translation: the camera's host and port are its own
        // idea of itself, and every service shares its device port.
        EndPointCase{"translated_host_and_port", "http://10.0.0.5:8080/onvif/Media",
                     "http://192.168.1.10:80/onvif/Media", "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"translated_host_default_port", "HTTP://10.0.0.5/onvif/ptz_service",
                     "http://192.168.1.10:80/onvif/ptz_service", "http://10.0.0.5/onvif/device_service"},
        EndPointCase{"port_written_out_as_the_scheme_s_own", "http://10.0.0.5:80/onvif/imaging",
                     "http://192.168.1.10:80/onvif/imaging", "http://10.0.0.5/onvif/device_service"},
        // A service on a port of its own keeps it, under the client's host.
        EndPointCase{"events_on_their_own_port", "http://10.0.0.5:8081/onvif/events",
                     "http://192.168.1.10:8081/onvif/events", "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"own_port_beside_a_device_port_named_by_default", "http://10.0.0.5:8000/onvif/Media",
                     "http://192.168.1.10:8000/onvif/Media", "http://10.0.0.5/onvif/device_service"},
        // An address without a port is one on the device port, as cameras
        // leave the port out of every address alike.
        EndPointCase{"no_port_beside_a_device_port_named", "http://10.0.0.5/onvif/search",
                     "http://192.168.1.10:18080/onvif/search", "http://10.0.0.5:8080/onvif/device_service", 0, 18080},
        EndPointCase{"no_port_beside_none_named", "http://10.0.0.5/onvif/search",
                     "http://192.168.1.10:18080/onvif/search", "http://10.0.0.5/onvif/device_service", 0, 18080},
        EndPointCase{"own_port_over_https", "https://10.0.0.5:8443/onvif/replay",
                     "https://192.168.1.10:8443/onvif/replay", "https://10.0.0.5/onvif/device_service", 1},
        // Before the camera named its device address, the port the client
        // was given is the measure; the first address of a list counts.
        EndPointCase{"device_address_not_known", "http://10.0.0.5:8080/onvif/Media http://[fe80::2]/onvif/Media",
                     "http://192.168.1.10:8080/onvif/Media"},
        EndPointCase{"device_address_not_known_same_port", "http://10.0.0.5:80/onvif/Media",
                     "http://192.168.1.10:80/onvif/Media"},
        // A camera that names http addresses while it is spoken to over
        // https: its ports say nothing of the https one.
        EndPointCase{"http_address_on_an_https_session", "http://10.0.0.5:8081/onvif/events",
                     "https://192.168.1.10:443/onvif/events", "http://10.0.0.5/onvif/device_service", 1},
        EndPointCase{"ipv6_service_address", "http://[fe80::2]:8081/onvif/events",
                     "http://192.168.1.10:8081/onvif/events", "http://[fe80::2]/onvif/device_service"},
        EndPointCase{"unreadable_port_is_not_taken", "http://10.0.0.5:80x/onvif/events",
                     "http://192.168.1.10:80/onvif/events", "http://10.0.0.5/onvif/device_service"},
        // A user part is no part of the host: its colon is no port's, and its
        // credentials are not the session's.
        EndPointCase{"user_part_before_an_own_port", "http://admin:pw@10.0.0.5:8081/onvif/events",
                     "http://192.168.1.10:8081/onvif/events", "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"user_part_before_the_device_port", "http://admin:pw@10.0.0.5:8080/onvif/Media",
                     "http://192.168.1.10:80/onvif/Media", "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"user_part_without_a_password", "http://admin@10.0.0.5/onvif/Media",
                     "http://192.168.1.10:80/onvif/Media", "http://10.0.0.5/onvif/device_service"},
        EndPointCase{"user_part_with_an_at_sign", "http://admin:p@ss@10.0.0.5:8081/onvif/events",
                     "http://192.168.1.10:8081/onvif/events", "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"user_part_of_the_device_address", "http://10.0.0.5:8081/onvif/events",
                     "http://192.168.1.10:80/onvif/events", "http://admin:pw@10.0.0.5:8081/onvif/device_service"},
        // A path alone (a valid xs:anyURI) is one on the device's host and
        // port, in the session's scheme.
        EndPointCase{"path_alone", "/onvif/media_service", "http://192.168.1.10:80/onvif/media_service",
                     "/onvif/device_service"},
        EndPointCase{"path_alone_on_the_device_port", "/onvif/media_service",
                     "http://192.168.1.10:18080/onvif/media_service", nullptr, 0, 18080},
        EndPointCase{"path_alone_over_https", "/onvif/events", "https://192.168.1.10:443/onvif/events",
                     "/onvif/device_service", 1},
        EndPointCase{"relative_path", "onvif/Media", "http://192.168.1.10:80/onvif/Media"},
        // Without a scheme: the host and port as in a whole address.
        EndPointCase{"no_scheme_own_port", "10.0.0.5:8081/onvif/events", "http://192.168.1.10:8081/onvif/events",
                     "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"no_scheme_device_port", "10.0.0.5:8080/onvif/events", "http://192.168.1.10:80/onvif/events",
                     "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"no_scheme_beside_a_device_address_without_one", "10.0.0.5:8080/onvif/events",
                     "http://192.168.1.10:80/onvif/events", "10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"no_scheme_no_port", "10.0.0.5/onvif/Media", "http://192.168.1.10:80/onvif/Media",
                     "http://10.0.0.5:8080/onvif/device_service"},
        EndPointCase{"no_scheme_over_https", "10.0.0.5:8443/onvif/replay", "https://192.168.1.10:8443/onvif/replay",
                     "https://10.0.0.5/onvif/device_service", 1},
        EndPointCase{"no_scheme_ipv6", "[fe80::2]:8081/onvif/events", "http://192.168.1.10:8081/onvif/events",
                     "http://[fe80::2]/onvif/device_service"},
        EndPointCase{"no_scheme_two_slashes", "//10.0.0.5:8081/onvif/events", "http://192.168.1.10:8081/onvif/events",
                     "http://10.0.0.5:8080/onvif/device_service"},
        // A scheme without a host: the rest is a path, whose '@' the runtime
        // must not read as the end of a user part.
        EndPointCase{"scheme_without_a_host", "http:/@10.0.0.5:8080/onvif/Media2",
                     "http://192.168.1.10:80/%4010.0.0.5:8080/onvif/Media2"},
        // A device given as an IPv6 address in full form is bracketed as
        // the short form is.
        EndPointCase{"full_form_ipv6_device", "http://10.0.0.5:8080/onvif/Media",
                     "http://[2001:db8:1:2:3:4:5:6]:80/onvif/Media", "http://10.0.0.5:8080/onvif/device_service", 0,
                     80, "2001:db8:1:2:3:4:5:6"},
        EndPointCase{"full_form_ipv6_device_path_alone", "/onvif/events",
                     "http://[2001:db8:1:2:3:4:5:6]:8080/onvif/events", nullptr, 0, 8080, "2001:db8:1:2:3:4:5:6"},
        EndPointCase{"short_form_ipv6_device", "http://10.0.0.5/onvif/Media", "http://[fe80::1]:80/onvif/Media",
                     nullptr, 0, 80, "fe80::1"},
        // An address that names its host alone is the device's root on the
        // device's host: copied as it stands, it would call the camera's inner
        // address behind address translation, or in the clear in a session
        // over HTTPS.
        EndPointCase{"host_alone_is_the_devices_root_not_an_inner_address_behind_translation", "http://10.0.0.5",
                     "http://192.168.1.10:80/"},
        EndPointCase{"a_slash_alone_is_the_devices_root_not_an_inner_address_behind_translation", "http://10.0.0.5/",
                     "http://192.168.1.10:80/"},
        EndPointCase{"host_alone_over_https_is_not_called_in_the_clear", "http://10.0.0.5",
                     "https://192.168.1.10:443/", nullptr, 1},
        EndPointCase{"empty", "", ""}, EndPointCase{"blank", "   ", ""},
        EndPointCase{"scheme_alone", "http://", ""}),
    [](const ::testing::TestParamInfo<EndPointCase> &i) { return std::string(i.param.name); });

// A URL that fills the 256-byte field is called; one byte more and it would
// be cut into another path: it is none (empty, not callable), and nothing is
// written past the field.
TEST(EndPointText, a_service_address_too_long_for_the_url_gives_none_rather_than_a_cut_one)
{
    NVC_Dev_s dev = record("192.168.1.10", 0, 80, 443);
    const std::string head = "http://192.168.1.10:80/";
    for (const size_t length : {size_t(255), size_t(256), size_t(600)}) {
        const std::string path(length - head.size(), 'p');
        char url[256 + 16];
        memset(url, 'Z', sizeof(url));
        GetEndPointStr(("http://h/" + path).c_str(), url, &dev);
        EXPECT_EQ(std::string(url), length < 256 ? head + path : std::string()) << length;
        EXPECT_EQ(nvc::callableUrl(url), length < 256) << length;
        EXPECT_EQ(url[256], 'Z') << length;
    }
}

struct EscapeCase {
    const char *path;
    const char *url;
};

class UrlPathEscape : public ::testing::TestWithParam<EscapeCase> {};

// What the SOAP runtime would read otherwise (an '@' as the end of a user
// part, a blank or line break as the end of the request line) and the bytes
// a URI does not hold as they are go percent-encoded, which names the same
// path; escapes written by the camera stay as written.
TEST_P(UrlPathEscape, escapes_what_the_runtime_or_the_request_line_would_misread)
{
    NVC_Dev_s dev = record("192.168.1.10", 0, 80, 443);
    char url[256];
    ASSERT_TRUE(nvc::buildUrl(&dev, GetParam().path, url, sizeof(url)));
    EXPECT_STREQ(url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UrlPathEscape,
    ::testing::Values(EscapeCase{"onvif/media@10.0.0.5", "http://192.168.1.10:80/onvif/media%4010.0.0.5"},
                      EscapeCase{"onvif/my media", "http://192.168.1.10:80/onvif/my%20media"},
                      EscapeCase{"onvif/a\r\nHost: evil", "http://192.168.1.10:80/onvif/a%0D%0AHost:%20evil"},
                      EscapeCase{"onvif/\x01\x7f", "http://192.168.1.10:80/onvif/%01%7F"},
                      EscapeCase{"onvif/caf\xc3\xa9", "http://192.168.1.10:80/onvif/caf%C3%A9"},
                      EscapeCase{"onvif/\"<>\\^`{|}", "http://192.168.1.10:80/onvif/%22%3C%3E%5C%5E%60%7B%7C%7D"},
                      EscapeCase{"onvif/a%20b?x=1&y=/2", "http://192.168.1.10:80/onvif/a%20b?x=1&y=/2"}));

// An escape grows a path threefold: the escaped URL must fit whole.
TEST(UrlPathEscapeRoom, an_escaped_path_that_no_longer_fits_gives_no_url)
{
    NVC_Dev_s dev = record("192.168.1.10", 0, 80, 443);
    char url[128];
    memset(url, 'Z', sizeof(url));
    // "http://192.168.1.10:80/" and 20 escapes of 3: 83 bytes and the end.
    EXPECT_TRUE(nvc::buildUrl(&dev, std::string(20, '@').c_str(), url, 84));
    EXPECT_EQ(strlen(url), 83u);
    // 21 escapes: 86 bytes, one more than room is given for.
    EXPECT_FALSE(nvc::buildUrl(&dev, std::string(21, '@').c_str(), url, 86));
    EXPECT_STREQ(url, "");
    EXPECT_EQ(url[86], 'Z');
}

struct WholeCase {
    size_t length;
    bool taken;
};

class CopyWhole : public ::testing::TestWithParam<WholeCase> {};

// A 64-character token (the longest ONVIF allows) fills a token field; one
// more and the field stays empty: a cut token would name another item.
TEST_P(CopyWhole, takes_a_token_that_fits_and_refuses_a_longer_one)
{
    const std::string token(GetParam().length, 't');
    char field[kNvcTokenBytes + 8];
    memset(field, 'Z', sizeof(field));
    EXPECT_EQ(nvc::copyWhole(field, kNvcTokenBytes, token.c_str(), "test token"), GetParam().taken);
    EXPECT_EQ(std::string(field), GetParam().taken ? token : std::string());
    EXPECT_EQ(field[kNvcTokenBytes], 'Z');
}

INSTANTIATE_TEST_SUITE_P(Lengths, CopyWhole,
                         ::testing::Values(WholeCase{0, true}, WholeCase{63, true}, WholeCase{64, true},
                                           WholeCase{65, false}, WholeCase{300, false}));

TEST(CopyWholeIf, keeps_the_field_without_a_text_and_empties_it_for_one_too_long)
{
    char field[8] = "kept";
    EXPECT_TRUE(nvc::copyWholeIf(field, sizeof(field), nullptr, "test"));
    EXPECT_STREQ(field, "kept");
    EXPECT_FALSE(nvc::copyWholeIf(field, sizeof(field), "12345678", "test"));
    EXPECT_STREQ(field, "");
    EXPECT_TRUE(nvc::copyWhole(field, sizeof(field), nullptr, "test"));
}

struct FindCase {
    const char *text;
    const char *key;
    const char *term;
    int result;
    const char *out;
};

class FindNumStr : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindNumStr, finds_the_text_between_key_and_terminator)
{
    const FindCase &c = GetParam();
    char out[64];
    strcpy(out, "unchanged");
    EXPECT_EQ(onvifFindNumStr(c.text, c.key, c.term, out), c.result);
    EXPECT_STREQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindNumStr,
    ::testing::Values(FindCase{"Channels=4;Relays=1", "channels=", ";", 0, "4"},
                      FindCase{"a KEY:x;y", "key:", ";", 0, "x"},
                      FindCase{"key:v", "key:", ";", -1, "unchanged"},
                      FindCase{"nothing here", "key", ";", -1, "unchanged"},
                      FindCase{"ends with key", "key", ";", -1, "unchanged"},
                      FindCase{"key;;", "key", ";", 0, ""},
                      FindCase{"A=b", "a=", "B", -1, "unchanged"}));

TEST(FindNumStrArgs, missing_arguments_give_minus_one)
{
    char out[8];
    EXPECT_EQ(onvifFindNumStr(nullptr, "k", ";", out), -1);
    EXPECT_EQ(onvifFindNumStr("k;", nullptr, ";", out), -1);
    EXPECT_EQ(onvifFindNumStr("k;", "k", nullptr, out), -1);
    EXPECT_EQ(onvifFindNumStr("k;", "k", ";", nullptr), -1);
}

// Groups tokens in order into a first-read table, as the profile reader does.
std::vector<std::vector<std::string>> groupAll(const std::vector<std::string> &tokens, int channels)
{
    std::vector<NVC_Channel_s> table(size_t(channels > 0 ? channels : 1));
    std::vector<std::vector<NVC_Channel_Stream_s>> store(table.size());
    std::vector<std::vector<std::string>> out(table.size());
    for (const std::string &t : tokens) {
        const int ch = nvc::groupChannel(t.c_str(), channels, table.data());
        if (ch < 0)
            continue;
        NVC_Channel_Stream_s e{};
        strncpy(e.token, t.c_str(), sizeof(e.token) - 1);
        store[size_t(ch)].push_back(e);
        table[size_t(ch)].entries = store[size_t(ch)].data();
        table[size_t(ch)].entryCount = int(store[size_t(ch)].size());
        out[size_t(ch)].push_back(t);
    }
    return out;
}

struct GroupCase {
    std::vector<std::string> tokens;
    int channels;
    std::vector<std::vector<std::string>> grouping;
};

class Grouping : public ::testing::TestWithParam<GroupCase> {};

TEST_P(Grouping, puts_each_token_into_its_channel)
{
    EXPECT_EQ(groupAll(GetParam().tokens, GetParam().channels), GetParam().grouping);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(
        GroupCase{{"Profile_1", "Profile_2", "Profile_101", "Profile_201"}, 4,
                  {{"Profile_1", "Profile_101"}, {"Profile_2", "Profile_201"}, {}, {}}},
        GroupCase{{"MediaProfile000", "MediaProfile001", "MediaProfile100", "MediaProfile101"}, 2,
                  {{"MediaProfile000", "MediaProfile001"}, {"MediaProfile100", "MediaProfile101"}}},
        GroupCase{{"MediaProfile000", "MediaProfile100"}, 2, {{"MediaProfile000", "MediaProfile100"}, {}}},
        GroupCase{{"ProfileToken1", "ProfileToken2", "ProfileToken3"}, 3, {{"ProfileToken1"}, {"ProfileToken2"}, {}}},
        GroupCase{{"token:1/2/3/4/2/main", "protoken_0_sub"}, 2, {{"protoken_0_sub"}, {"token:1/2/3/4/2/main"}}},
        GroupCase{{"abc1", "nodigits"}, 2, {{}, {"abc1"}}},
        GroupCase{{"x", "Profile_9", "anything"}, 1, {{"x", "Profile_9", "anything"}}},
        // A recognised form that fits no channel does not fall back to the digit search.
        GroupCase{{"Profile_7"}, 2, {{}, {}}},
        GroupCase{{"Profile_99999999999999999999", "Profile_-5"}, 2, {{}, {}}},
        // A token form without its final text is no form: the digit search applies.
        GroupCase{{"token:1/2/3/4/2/"}, 2, {{}, {"token:1/2/3/4/2/"}}}));

TEST(GroupingCount, no_channels_groups_nothing)
{
    EXPECT_EQ(nvc::groupChannel("Profile_1", 0, nullptr), -1);
    EXPECT_EQ(nvc::groupChannel("Profile_1", -2, nullptr), -1);
    EXPECT_EQ(nvc::groupChannel(nullptr, 2, nullptr), -1);
}

struct ProbeCase {
    const char *xaddrs;
    bool kept;
    const char *ipv4;
    const char *ipv6;
    int port;
    int https;
    const char *path;
};

class ProbeMatch : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeMatch, reads_the_service_addresses)
{
    const ProbeCase &c = GetParam();
    MVC_Probe_s p;
    memset(&p, 0x5A, sizeof(p));
    ASSERT_EQ(nvc::parseProbeMatch(c.xaddrs, nullptr, nullptr, &p), c.kept);
    if (!c.kept)
        return;
    EXPECT_STREQ(p.ipv4Address, c.ipv4);
    EXPECT_STREQ(p.ipv6Address, c.ipv6);
    EXPECT_EQ(p.port, c.port);
    EXPECT_EQ(p.https, c.https);
    EXPECT_STREQ(p.servicePath, c.path);
    EXPECT_STREQ(p.mac, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeMatch,
    ::testing::Values(
        ProbeCase{"http://192.168.1.20/onvif/device_service", true, "192.168.1.20", "", 80, 0, "onvif/device_service"},
        ProbeCase{"https://192.168.1.20:8443/onvif/device_service", true, "192.168.1.20", "", 8443, 1,
                  "onvif/device_service"},
        ProbeCase{"http://[fe80::1]:8080/onvif/device_service http://192.168.1.20:8080/onvif/device_service", true,
                  "192.168.1.20", "fe80::1", 8080, 0, "onvif/device_service"},
        ProbeCase{"http://192.168.1.20:81/a http://[fe80::9]/b", true, "192.168.1.20", "fe80::9", 81, 0, "a"},
        ProbeCase{"http://[fe80::1]/onvif/device_service", true, "", "fe80::1", 80, 0, "onvif/device_service"},
        ProbeCase{"http://cam.local/onvif/device_service", false, "", "", 0, 0, ""},
        ProbeCase{"http://192.168.1.300/onvif/device_service", false, "", "", 0, 0, ""},
        ProbeCase{"http://[fe80::zz]/x", false, "", "", 0, 0, ""},
        ProbeCase{"http://[fe80::1/x", false, "", "", 0, 0, ""},
        ProbeCase{"http://192.168.1.20:99999/x", false, "", "", 0, 0, ""},
        ProbeCase{"ftp://192.168.1.20/x", false, "", "", 0, 0, ""},
        ProbeCase{"", false, "", "", 0, 0, ""}));

TEST(ProbeScopes, scope_texts_and_mac_address_are_taken)
{
    MVC_Probe_s p;
    ASSERT_TRUE(nvc::parseProbeMatch(
        "http://192.168.1.20/onvif/device_service",
        "onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/Cam1 onvif://www.onvif.org/hardware/HW2",
        "urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d5e", &p));
    EXPECT_STREQ(p.name, "Cam1");
    EXPECT_STREQ(p.hardware, "HW2");
    EXPECT_STREQ(p.manufacturer, "");
    EXPECT_STREQ(p.vendor, "");
    EXPECT_STREQ(p.mac, "00-1a-2b-3c-4d-5e");

    ASSERT_TRUE(nvc::parseProbeMatch("http://1.2.3.4/x",
                                     "onvif://www.onvif.org/MANUFACTURER/Acme onvif://www.onvif.org/vender/V1",
                                     "urn:uuid:short-1234", &p));
    EXPECT_STREQ(p.manufacturer, "Acme");
    EXPECT_STREQ(p.vendor, "V1");
    EXPECT_STREQ(p.mac, "");
}

struct ScopeCase {
    const char *scope; // the text after "onvif://www.onvif.org/name/"
    const char *name;
};

class ProbeScopeName : public ::testing::TestWithParam<ScopeCase> {};

// A scope is a URI: a name of blanks or letters beyond ASCII comes
// percent-encoded and is shown decoded. The 35-byte cut falls after the
// decoding, so never inside an escape, and before a letter that does not fit
// whole.
TEST_P(ProbeScopeName, is_decoded_and_cut_before_a_whole_letter)
{
    MVC_Probe_s p;
    const std::string scopes = std::string("onvif://www.onvif.org/name/") + GetParam().scope + " onvif://x/hardware/H1";
    ASSERT_TRUE(nvc::parseProbeMatch("http://1.2.3.4/x", scopes.c_str(), nullptr, &p));
    EXPECT_STREQ(p.name, GetParam().name);
    EXPECT_STREQ(p.hardware, "H1");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProbeScopeName,
    ::testing::Values(
        ScopeCase{"My%20Camera", "My Camera"},
        ScopeCase{"Caf%C3%A9%20Nord", "Caf\xc3\xa9 Nord"},
        ScopeCase{"100%25", "100%"},
        // Escapes that are none stay as written.
        ScopeCase{"50%", "50%"}, ScopeCase{"a%zzb", "a%zzb"}, ScopeCase{"a%2", "a%2"},
        // 34 letters and an escaped blank: the blank is the 35th byte.
        ScopeCase{"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN%20tail", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN "},
        // 33 letters and an escaped two-byte letter: it would end at byte 35, fits.
        ScopeCase{"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN%C3%A9x", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN\xc3\xa9"},
        // 34 letters and an escaped two-byte letter: the letter does not fit whole, nor does its escape.
        ScopeCase{"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN%C3%A9", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        // The same letter written unescaped by a camera.
        ScopeCase{"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN\xc3\xa9", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"}));

TEST(ProbeScopes, long_scope_texts_are_cut_to_35_characters_and_a_bare_key_gives_nothing)
{
    MVC_Probe_s p;
    const std::string scopes = "onvif://www.onvif.org/name/" + std::string(80, 'N') + " hardware";
    ASSERT_TRUE(nvc::parseProbeMatch("http://1.2.3.4/x", scopes.c_str(), nullptr, &p));
    EXPECT_EQ(std::string(p.name), std::string(35, 'N'));
    EXPECT_STREQ(p.hardware, "");
}

struct DateCase {
    const char *reply;
    bool found;
    const char *created;
};

class HttpDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(HttpDate, becomes_the_created_time)
{
    char out[32] = {};
    const std::string r = GetParam().reply;
    EXPECT_EQ(nvc::createdFromHttpDate(r.data(), r.size(), out), GetParam().found);
    EXPECT_STREQ(out, GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpDate,
    ::testing::Values(
        DateCase{"HTTP/1.1 401 Unauthorized\r\nDate: Tue, 15 Dec 2026 10:04:05 GMT\r\n\r\n", true,
                 "2026-12-15T10:04:05Z"},
        DateCase{"HTTP/1.1 401 x\r\ndate: Fri, 01 Jan 2027 00:00:09 GMT\r\nServer: s\r\n", true, "2027-01-01T00:00:09Z"},
        DateCase{"HTTP/1.1 401 x\r\nServer: s\r\n\r\n", false, ""},
        DateCase{"HTTP/1.1 401 x\r\nDate: yesterday\r\n", false, ""},
        DateCase{"HTTP/1.1 401 x\r\nDate: Tue, 15 Foo 2026 10:04:05 GMT\r\n", false, ""},
        DateCase{"HTTP/1.1 401 x\r\nDate: Tue, 45 Dec 2026 10:04:05 GMT\r\n", false, ""},
        DateCase{"Date: ", false, ""}));

struct ZoneTimeCase {
    const char *zone;
    const char *local; // "2026-03-29T01:59:59"
    const char *utc;   // null: the zone cannot be read
};

class LocalToUtc : public ::testing::TestWithParam<ZoneTimeCase> {};

// A camera's local time to UTC by its POSIX zone: offsets count west, and
// summer time begins and ends at the local times its rules name.
TEST_P(LocalToUtc, takes_the_offset_of_the_time_of_year)
{
    const ZoneTimeCase &c = GetParam();
    tm t{};
    ASSERT_NE(strptime(c.local, "%Y-%m-%dT%H:%M:%S", &t), nullptr);
    int64_t utc = 0;
    ASSERT_EQ(nvc::localToUtc(c.zone, int64_t(timegm(&t)), &utc), c.utc != nullptr) << c.zone;
    if (!c.utc)
        return;
    const time_t at = time_t(utc);
    tm u{};
    gmtime_r(&at, &u);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &u);
    EXPECT_STREQ(text, c.utc) << c.zone << " " << c.local;
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalToUtc,
    ::testing::Values(
        ZoneTimeCase{"CST-8", "2027-01-02T20:21:22", "2027-01-02T12:21:22"},
        ZoneTimeCase{"<-03>3", "2026-12-31T22:00:00", "2027-01-01T01:00:00"},
        ZoneTimeCase{"IST-5:30", "2026-06-01T05:30:00", "2026-06-01T00:00:00"},
        ZoneTimeCase{"UTC", "2026-06-01T05:30:00", "2026-06-01T05:30:00"},
        // Central Europe: summer time from 02:00 on the last Sunday of March to
        // 03:00 summer time on the last Sunday of October (29 March, 25 October 2026).
        ZoneTimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", "2026-03-29T01:59:59", "2026-03-29T00:59:59"},
        ZoneTimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", "2026-03-29T03:00:00", "2026-03-29T01:00:00"},
        ZoneTimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", "2026-10-25T01:59:59", "2026-10-24T23:59:59"},
        ZoneTimeCase{"CET-1CEST,M3.5.0,M10.5.0/3", "2026-10-25T03:00:00", "2026-10-25T02:00:00"},
        // The fifth week is the last one of a month that has four of that weekday.
        ZoneTimeCase{"XST3XDT,M2.5.0,M9.5.0", "2026-02-22T03:00:00", "2026-02-22T05:00:00"},
        // Southern summer across the year's end; the summer offset written out.
        ZoneTimeCase{"AEST-10AEDT-11,M10.1.0,M4.1.0/3", "2026-01-15T12:00:00", "2026-01-15T01:00:00"},
        ZoneTimeCase{"AEST-10AEDT,M10.1.0,M4.1.0/3", "2026-07-15T12:00:00", "2026-07-15T02:00:00"},
        // Day numbers: J60 is 1 March in every year; 59 counts from 0 and 29 February,
        // so it is 29 February in a leap year.
        ZoneTimeCase{"XST5XDT,J60,J300", "2024-03-01T03:00:00", "2024-03-01T07:00:00"},
        ZoneTimeCase{"XST5XDT,J60,J300", "2024-02-29T12:00:00", "2024-02-29T17:00:00"},
        ZoneTimeCase{"XST5XDT,59,299", "2024-02-29T12:00:00", "2024-02-29T16:00:00"},
        // A summer zone without rules takes those of the United States.
        ZoneTimeCase{"EST5EDT", "2026-03-08T01:59:59", "2026-03-08T06:59:59"},
        ZoneTimeCase{"EST5EDT", "2026-07-01T12:00:00", "2026-07-01T16:00:00"},
        // No zone: a bare name other than UTC's, no offset, bad rules, text after the end.
        ZoneTimeCase{"", "2026-06-01T00:00:00", nullptr}, ZoneTimeCase{"EST", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"GMT+", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"CST-8x", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"+8", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"CST-25", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"CST-8CDT,M13.1.0,M11.1.0", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"CST-8CDT,M3.2.0", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"<+0530-5:30", "2026-06-01T00:00:00", nullptr},
        ZoneTimeCase{"Asia/Shanghai", "2026-06-01T00:00:00", nullptr}));

TEST(HttpDateBounds, a_date_after_the_given_length_is_not_read)
{
    const std::string r = "HTTP/1.1 401 x\r\nDate: Tue, 15 Dec 2026 10:04:05 GMT\r\n";
    char out[32] = {};
    EXPECT_FALSE(nvc::createdFromHttpDate(r.data(), 10, out));
}

TEST(WsseFault, needs_wsse_on_authorisation_faults_only)
{
    EXPECT_TRUE(nvc::faultNeedsWsse("ter:NotAuthorized", nullptr));
    EXPECT_TRUE(nvc::faultNeedsWsse("TER:notauthorized", "x"));
    EXPECT_TRUE(nvc::faultNeedsWsse(nullptr, "Sender not Authorized"));
    EXPECT_TRUE(nvc::faultNeedsWsse("ter:InvalidArgVal", "Unauthorized"));
    EXPECT_FALSE(nvc::faultNeedsWsse("ter:InvalidArgVal", "bad value"));
    EXPECT_FALSE(nvc::faultNeedsWsse(nullptr, nullptr));
}

struct LiteralAddressCase {
    const char *xml;
    const char *address; // null: none found
};

class LiteralAddress : public ::testing::TestWithParam<LiteralAddressCase> {};

TEST_P(LiteralAddress, is_taken_from_the_text_only)
{
    std::string out = "old";
    const bool found = nvc::addressInLiteral(GetParam().xml, out);
    EXPECT_EQ(found, GetParam().address != nullptr);
    if (GetParam().address)
        EXPECT_EQ(out, GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralAddress,
    ::testing::Values(LiteralAddressCase{"<v:Ref xmlns:v=\"urn:v\">http://h/sub/3</v:Ref>", "http://h/sub/3"},
                      LiteralAddressCase{"<v:Ref xmlns:v=\"http://vendor/ev\" a='http://x>y'><v:At>http://h/4</v:At>"
                                         "</v:Ref>",
                                         "http://h/4"},
                      LiteralAddressCase{"<v:Ref><!-- http://no --><v:At>https://h/5</v:At></v:Ref>", "https://h/5"},
                      LiteralAddressCase{"<v:Ref xmlns:v=\"http://vendor/ev\">none</v:Ref>", nullptr},
                      LiteralAddressCase{"<v:Ref unterminated=\"http://x", nullptr},
                      LiteralAddressCase{nullptr, nullptr}));

struct MaskCase {
    int length;
    int result;
    std::vector<int> mask;
};

class PrefixToMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PrefixToMask, sets_the_covered_bits)
{
    unsigned char m[4] = {};
    EXPECT_EQ(PrefixLengthToNetMask(m, GetParam().length), GetParam().result);
    EXPECT_EQ(std::vector<int>(m, m + 4), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefixToMask,
                         ::testing::Values(MaskCase{0, 0, {0, 0, 0, 0}}, MaskCase{8, 0, {255, 0, 0, 0}},
                                           MaskCase{16, 0, {255, 255, 0, 0}}, MaskCase{20, 0, {255, 255, 240, 0}},
                                           MaskCase{24, 0, {255, 255, 255, 0}}, MaskCase{32, 0, {255, 255, 255, 255}},
                                           MaskCase{33, -1, {0, 0, 0, 0}}, MaskCase{-1, -1, {0, 0, 0, 0}}));

TEST(MaskToPrefix, counts_bits_up_to_the_first_zero_byte)
{
    struct {
        std::vector<unsigned char> mask;
        int prefix;
    } cases[] = {{{255, 255, 255, 0}, 24}, {{255, 0, 255, 0}, 8}, {{255, 255, 255, 255}, 32}, {{0, 255, 0, 0}, 0}};
    for (auto &c : cases) {
        int n = 0;
        EXPECT_EQ(NetMaskToPrefixLength(c.mask.data(), &n), 0);
        EXPECT_EQ(n, c.prefix);
    }
    int n = 0;
    EXPECT_EQ(NetMaskToPrefixLength(nullptr, &n), -1);
}

// The nonce must not be predictable: no time prefix, no repeats. A nonce
// a camera or a listener can guess lets a captured token be replayed.
TEST(Nonce, comes_from_a_cryptographic_source)
{
    std::set<std::string> seen;
    std::set<std::string> prefixes;
    for (int i = 0; i < 200; ++i) {
        char nonce[20];
        ASSERT_EQ(soap_wsse_rand_nonce(nonce, sizeof(nonce)), 0);
        seen.insert(std::string(nonce, sizeof(nonce)));
        prefixes.insert(std::string(nonce, 4));
    }
    EXPECT_EQ(seen.size(), 200u);
    // A time-based first word would repeat within one second.
    EXPECT_GT(prefixes.size(), 190u);
    EXPECT_EQ(soap_wsse_rand_nonce(nullptr, 20), -1);
}

} // namespace
