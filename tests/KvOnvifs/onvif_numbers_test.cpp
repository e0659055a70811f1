// Numbers the ONVIF client reads from a camera and writes to it (xs:float
// values of configurations, xs:duration texts, the SOAP runtime's own
// floats) with the C library in a comma-decimal locale, as in a client that
// took the operator's German locale: every number keeps its '.'.
#include "KvCommaLocale.h"
#include "OnvifParsedXml.h"
#include "onvif/onvif_dom.h"
#include "onvif/onvif_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace onvif_numbers {

#define KV_NEED_COMMA_LOCALE(de) \
    ASSERT_TRUE((de).active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh"

// A configuration element read as the client reads a reply.
using Parsed = onviftest::ParsedXml;

struct duration_row {
    const char *name;
    const char *text;
    int64_t ms;
};

class Duration : public ::testing::TestWithParam<duration_row> {};

TEST_P(Duration, reads_its_fraction_with_a_point_under_a_comma_locale)
{
    const duration_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    KV_NEED_COMMA_LOCALE(de);
    EXPECT_EQ(nvc::durationMs(c.text), c.ms) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Duration,
    ::testing::Values(duration_row{"whole_seconds", "PT5S", 5000}, duration_row{"half_a_second", "PT0.5S", 500},
                      duration_row{"seconds_and_millis", "PT1.250S", 1250},
                      duration_row{"minutes_and_fraction", "PT1M30.5S", 90500},
                      duration_row{"day_and_half_an_hour", "P1DT0.5H", 88200000},
                      duration_row{"signed_plus", "PT+0.5S", 500},
                      // Milliseconds the client writes itself read back as written.
                      duration_row{"one_and_a_millisecond", "PT1.001S", 1001},
                      duration_row{"odd_millis", "PT0.007S", 7},
                      // xs:duration knows no decimal comma, whatever the locale.
                      duration_row{"comma_fraction", "PT1,5S", -1},
                      duration_row{"negative", "PT-1S", -1}, duration_row{"not_a_number", "PTnanS", -1},
                      duration_row{"infinite", "PTinfS", -1}, duration_row{"no_unit", "PT1.5", -1}),
    [](const ::testing::TestParamInfo<duration_row> &i) { return std::string(i.param.name); });

struct value_row {
    const char *name;
    const char *text; // the element's text as the camera wrote it
    bool number;
    double value;
};

class ConfigValue : public ::testing::TestWithParam<value_row> {};

// An element's and an attribute's value, read from a parsed reply.
TEST_P(ConfigValue, is_read_with_a_point_under_a_comma_locale)
{
    const value_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    KV_NEED_COMMA_LOCALE(de);
    Parsed p(std::string("<Speed x=\"") + c.text + "\"><Value>" + c.text + "</Value></Speed>");
    ASSERT_TRUE(p.ok());
    soap_dom_element *value = p.firstChild();
    ASSERT_NE(value, nullptr);
    double d = -7;
    EXPECT_EQ(nvc::dom::toDouble(value->text, &d), c.number) << c.text;
    if (c.number) {
        EXPECT_EQ(d, c.value) << c.text;
    }
    float f = -7;
    EXPECT_EQ(nvc::dom::attrFloat(p.root(), "x", &f), c.number) << c.text;
    if (c.number) {
        EXPECT_EQ(f, float(c.value)) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigValue,
    ::testing::Values(value_row{"half", "0.5", true, 0.5}, value_row{"negative", "-0.25", true, -0.25},
                      value_row{"whole", "100", true, 100}, value_row{"exponent", "1E-3", true, 0.001},
                      value_row{"plus", "+1.5", true, 1.5},
                      value_row{"blanks_around", " 0.75\n", true, 0.75},
                      // A value is the whole text: a comma, or anything after
                      // the number, makes it no value.
                      value_row{"decimal_comma", "1,5", false, 0}, value_row{"comma_fraction", "0,75", false, 0},
                      value_row{"trailing_letters", "0.75abc", false, 0},
                      value_row{"out_of_range", "1e999", false, 0}, value_row{"letters", "fast", false, 0}),
    [](const ::testing::TestParamInfo<value_row> &i) { return std::string(i.param.name); });

struct written_row {
    const char *name;
    double value;
    const char *text; // as "%g" writes it in the C locale
};

class WrittenValue : public ::testing::TestWithParam<written_row> {};

// What a setter writes into the element and the attribute it sends back.
TEST_P(WrittenValue, is_written_with_a_point_under_a_comma_locale)
{
    const written_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    KV_NEED_COMMA_LOCALE(de);
    Parsed p("<PanTilt xmlns=\"http://www.onvif.org/ver10/schema\" x=\"0\"><Value>0</Value></PanTilt>");
    ASSERT_TRUE(p.ok());
    nvc::dom::setAttrFloat(p.root(), "x", c.value);
    EXPECT_STREQ(nvc::dom::attr(p.root(), "x"), c.text);
    ASSERT_TRUE(nvc::dom::setChildFloat(p.root(), "Value", c.value));
    soap_dom_element *value = p.firstChild();
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, WrittenValue,
                         ::testing::Values(written_row{"half", 0.5, "0.5"}, written_row{"negative", -0.75, "-0.75"},
                                           written_row{"whole", 1, "1"}, written_row{"small", 1e-05, "1e-05"},
                                           written_row{"six_digits", 0.1234567, "0.123457"}),
                         [](const ::testing::TestParamInfo<written_row> &i) { return std::string(i.param.name); });

// The SOAP runtime's own float and double fields (PTZ positions and speeds
// of the generated serializers): the runtime reads and writes them in a C
// locale of its own.
struct soap_row {
    const char *name;
    const char *text;
    bool number; // the runtime takes the text as an xs:float and an xs:double
    double value;
};

class SoapRuntimeNumber : public ::testing::TestWithParam<soap_row> {};

TEST_P(SoapRuntimeNumber, keeps_its_point_under_a_comma_locale)
{
    const soap_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    KV_NEED_COMMA_LOCALE(de);
    soap *s = soap_new();
    double d = -7;
    s->error = SOAP_OK;
    EXPECT_EQ(soap_s2double(s, c.text, &d) == SOAP_OK, c.number) << c.text;
    float f = -7;
    s->error = SOAP_OK;
    EXPECT_EQ(soap_s2float(s, c.text, &f) == SOAP_OK, c.number) << c.text;
    if (c.number) {
        EXPECT_EQ(d, c.value) << c.text;
        EXPECT_EQ(f, float(c.value)) << c.text;
        // Written back as the camera wrote it.
        EXPECT_STREQ(soap_double2s(s, d), c.text);
        EXPECT_STREQ(soap_float2s(s, f), c.text);
    }
    soap_free(s);
}

INSTANTIATE_TEST_SUITE_P(Table, SoapRuntimeNumber,
                         ::testing::Values(soap_row{"half", "0.5", true, 0.5},
                                           soap_row{"negative", "-0.25", true, -0.25},
                                           soap_row{"whole", "1", true, 1}, soap_row{"comma", "0,5", false, 0}),
                         [](const ::testing::TestParamInfo<soap_row> &i) { return std::string(i.param.name); });

struct host_row {
    const char *name;
    const char *host;
    const char *url_host;
};

class UrlHost : public ::testing::TestWithParam<host_row> {};

// The host of a URL by the one rule of the SOAP calls and the RTSP client.
TEST_P(UrlHost, brackets_an_ipv6_address_only)
{
    const host_row &c = GetParam();
    EXPECT_EQ(nvc::urlHost(c.host), c.url_host);
    NVC_Dev_s dev{};
    snprintf(dev.address, sizeof dev.address, "%s", c.host);
    char url[256];
    nvc::buildUrlAt(&dev, 80, "onvif/device_service", url, sizeof url);
    EXPECT_EQ(std::string(url), "http://" + std::string(c.url_host) + ":80/onvif/device_service");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlHost,
    ::testing::Values(host_row{"ipv4", "192.168.1.10", "192.168.1.10"}, host_row{"name", "cam.local", "cam.local"},
                      host_row{"ipv6_loopback", "::1", "[::1]"},
                      host_row{"ipv6_full", "2001:db8:1:2:3:4:5:6", "[2001:db8:1:2:3:4:5:6]"},
                      host_row{"already_bracketed", "[fe80::1]", "[fe80::1]"},
                      host_row{"ipv6_with_zone", "fe80::1%eth0", "[fe80::1%eth0]"}),
    [](const ::testing::TestParamInfo<host_row> &i) { return std::string(i.param.name); });

} // namespace onvif_numbers
