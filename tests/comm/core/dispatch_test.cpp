// Vendor dispatch: each vendor type reaches its back end, and only it.
#include "FakeOnvif.h"
#include "FakeSdk.h"
#include "kvOtherVendors.h"
#include "kvVendorDispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        kvSetOnvifBackend(&onvif);
    }
    void TearDown() override { kvSetOnvifBackend(nullptr); }
    FakeOnvif onvif;
};

class OwnVendorTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { FakeSdk::instance().reset(); }
};

TEST_P(OwnVendorTest, line_vendors_reach_the_own_library_in_every_group)
{
    const int vendor = GetParam();
    FakeSdk &sdk = FakeSdk::instance();
    int dummy = 0;
    _preview_param_ preview{};
    EXPECT_NE(qt_start_preview(vendor, &preview), nullptr);
    qt_stop_preview(vendor, &dummy);
    qt_search_record_by_day(vendor, &dummy, "{\"channel\":1}", nullptr, nullptr);
    qt_query_param(vendor, &dummy, "{}", nullptr, 0);
    qt_send_simple_command(vendor, &dummy, nullptr);
    qt_reset_connection(vendor, &dummy);
    qt_start_sync_playback(vendor, nullptr);
    qt_get_file_time(vendor, "/f", nullptr, 0);
    for (const char *name : {"kv_start_preview", "kv_stop_preview", "kv_search_record_by_day", "kv_query_param",
                             "kv_send_simple_command", "kv_reset_connection", "kv_start_sync_playback",
                             "kv_get_file_time"})
        EXPECT_EQ(sdk.count(name), 1) << name;
    EXPECT_EQ(sdk.callsOf("kv_search_record_by_day").at(0).texts.at(0), "{\"channel\":1}");
}

INSTANTIATE_TEST_SUITE_P(Vendors, OwnVendorTest, ::testing::Values(0, 6, 7));

// One operation of each dispatch group: the own library's function it reaches
// for the line's vendors, and the value answered where no back end serves it.
struct GroupRow {
    const char *kvName;
    std::intptr_t (*call)(int vendor);
    std::intptr_t fallback;
    bool onvifReachesOwnLibrary;
};

int g_dummy = 0;

std::intptr_t ptr(void *p) { return std::intptr_t(p); }

const GroupRow kGroupRows[] = {
    // Own library and 1, 2: ONVIF answers the fallback.
    {"kv_search_record_by_month", [](int v) { return ptr(qt_search_record_by_month(v, &g_dummy, "{}", nullptr, nullptr)); }, 0, false},
    {"kv_start_download_by_time", [](int v) { return ptr(qt_start_download_by_time(v, &g_dummy, "{}", nullptr, nullptr)); }, 0, false},
    {"kv_get_volume", [](int v) { return std::intptr_t(qt_get_volume(v, &g_dummy)); }, -1, false},
    {"kv_seek_by_time", [](int v) { return std::intptr_t(qt_seek_by_time(v, &g_dummy, "{}")); }, -1, false},
    // Own library and 1.
    {"kv_send_simple_command", [](int v) { return std::intptr_t(qt_send_simple_command(v, &g_dummy, nullptr)); }, -1, false},
    // Own library only, -1.
    {"kv_modify_device", [](int v) { return std::intptr_t(qt_modify_device(v, "{}")); }, -1, false},
    {"kv_remote_test", [](int v) { return std::intptr_t(qt_remote_test(v, &g_dummy, 3, "{}", nullptr, nullptr)); }, -1, false},
    {"kv_query_simple_command", [](int v) { return std::intptr_t(qt_query_simple_command(v, &g_dummy, nullptr)); }, -1, false},
    // Own library only, 0 or null.
    {"kv_has_authority", [](int v) { return std::intptr_t(qt_has_authority(v, &g_dummy, "{}")); }, 0, false},
    {"kv_start_talk_to_device", [](int v) { return ptr(qt_start_talk_to_device(v, &g_dummy, "{}", nullptr, nullptr)); }, 0, false},
    {"kv_start_async_query_json", [](int v) { return std::intptr_t(qt_start_async_query_json(v, &g_dummy, nullptr)); }, 0, false},
    // Operations whose ONVIF branch is the own library's function.
    {"kv_get_file_time", [](int v) { return std::intptr_t(qt_get_file_time(v, "/f", nullptr, 0)); }, -1, true},
    {"kv_get_current_time", [](int v) { return std::intptr_t(qt_get_current_time(v, &g_dummy, nullptr, 0)); }, -1, true},
};

class DispatchGroupTest : public DispatchTest, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(DispatchGroupTest, each_vendor_reaches_its_back_end_or_answers_the_fallback)
{
    const GroupRow row = GetParam();
    FakeSdk &sdk = FakeSdk::instance();
    int expected = 0;
    for (int vendor : {0, 6, 7}) {
        row.call(vendor);
        EXPECT_EQ(sdk.count(row.kvName), ++expected) << "vendor " << vendor;
    }
    const std::intptr_t onvifAnswer = row.call(3);
    if (row.onvifReachesOwnLibrary) {
        EXPECT_EQ(sdk.count(row.kvName), ++expected) << "ONVIF";
    } else {
        EXPECT_EQ(onvifAnswer, row.fallback) << "ONVIF";
        EXPECT_TRUE(onvif.calls.empty());
    }
    // The other makers' fixed-answer back ends never reach the own library.
    row.call(1);
    row.call(2);
    for (int vendor : {4, 5, -1}) {
        EXPECT_EQ(row.call(vendor), row.fallback) << "vendor " << vendor;
    }
    EXPECT_EQ(sdk.count(row.kvName), expected) << "no other vendor reaches the own library";
    EXPECT_EQ(int(sdk.calls().size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Groups, DispatchGroupTest, ::testing::ValuesIn(kGroupRows),
                         [](const auto &info) { return std::string(info.param.kvName); });

TEST(DispatchUnknownVendor, answers_fallbacks_without_any_call)
{
    FakeSdk::instance().reset();
    int dummy = 0;
    _preview_param_ preview{};
    for (int vendor : {4, 5, 8, -1, 1000}) {
        EXPECT_EQ(qt_start_preview(vendor, &preview), nullptr);
        EXPECT_EQ(qt_stop_preview(vendor, &dummy), -1);
        EXPECT_EQ(qt_has_ability(vendor, &dummy, "{}"), 0);
        EXPECT_EQ(qt_upload_picture_from_memory(vendor, &dummy, "x", 1), 0);
        EXPECT_EQ(qt_get_current_time_millisecond(vendor, &dummy), 0u);
        EXPECT_EQ(qt_get_file_time(vendor, "/f", nullptr, 0), -1);
    }
    EXPECT_TRUE(FakeSdk::instance().calls().empty());
}

TEST_F(DispatchTest, other_makers_answer_fixed_values)
{
    int dummy = 0;
    _preview_param_ preview{};
    for (int vendor : {1, 2}) {
        EXPECT_EQ(qt_create_device(vendor), nullptr);
        EXPECT_EQ(qt_start_preview(vendor, &preview), nullptr);
        EXPECT_EQ(qt_device_login(vendor, nullptr, "{}", nullptr, nullptr, nullptr, nullptr), -1);
        EXPECT_EQ(qt_get_channel_number(vendor, &dummy), -1);
        EXPECT_EQ(qt_search_device_stop(vendor), -1);
        EXPECT_EQ(qt_get_volume(vendor, &dummy), -1);
        // Operations the other makers do not offer: the dispatch's own fallback.
        EXPECT_EQ(qt_capture_picture_from_device(vendor, &dummy, "{}"), -1);
    }
    EXPECT_EQ(qt_send_simple_command(1, &dummy, nullptr), -1);
    EXPECT_EQ(qt_query_param_config(1, &dummy, "{}", nullptr, 0), -1);
    EXPECT_EQ(qt_get_current_time_millisecond(2, &dummy), 0u);
    EXPECT_TRUE(FakeSdk::instance().calls().empty());
    EXPECT_TRUE(onvif.calls.empty());
}

TEST_F(DispatchTest, onvif_reaches_the_adapter_and_some_calls_the_own_library)
{
    void *dev = qt_create_device(3);
    ASSERT_EQ(dev, &onvif.device);
    EXPECT_EQ(qt_device_login(3, dev, "{}", nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(qt_query_param_config(3, dev, "{}", nullptr, 0), 0);
    EXPECT_EQ(qt_get_service_config(3, dev, nullptr, 0), 0);
    int session = 0;
    qt_get_current_time(3, &session, nullptr, 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_get_current_time"), 1);
    EXPECT_EQ(qt_search_record_by_day(3, dev, "{}", nullptr, nullptr), nullptr);
    EXPECT_EQ(qt_query_param_config(0, dev, "{}", nullptr, 0), -1);
    EXPECT_EQ(qt_search_device_stop(0), -1);
    EXPECT_EQ(FakeSdk::instance().count("kv_search_device"), 0);
    EXPECT_EQ((std::vector<std::string>{"addDevice", "login", "queryParam", "servicePages"}), onvif.calls);
}

TEST_F(DispatchTest, login_record_carries_the_six_values_in_order)
{
    int dev = 0;
    int user = 0;
    kv_status_callback status = [](const char *, void *) {};
    kv_alarm_json_callback alarm = [](const char *, const char *, void *) {};
    device_login_param seen{};
    FakeSdk::instance().script("kv_device_login_ex", [&seen](FakeCall &call) {
        seen = *static_cast<device_login_param *>(call.pointers.at(0));
        return std::intptr_t(0);
    });
    qt_device_login(0, &dev, "{\"user\":\"u\"}", status, alarm, nullptr, &user);
    EXPECT_EQ(seen.device, &dev);
    EXPECT_STREQ(seen.json, "{\"user\":\"u\"}");
    EXPECT_EQ(seen.status_callback, status);
    EXPECT_EQ(seen.alarm_json_callback, alarm);
    EXPECT_EQ(seen.alarm_binary_callback, nullptr);
    EXPECT_EQ(seen.user, &user);
}

TEST_F(DispatchTest, onvif_login_reply_must_fit_with_its_terminator)
{
    onvif.reply = std::string(100, 'r');
    char buffer[101];
    EXPECT_EQ(onvif_get_login_rsp(&onvif.device, buffer, 100), -6);
    EXPECT_EQ(onvif_get_login_rsp(&onvif.device, buffer, 101), 0);
    EXPECT_EQ(std::strlen(buffer), 100u);
    onvif.reply.clear();
    EXPECT_EQ(onvif_get_login_rsp(&onvif.device, buffer, 101), -6);
    EXPECT_EQ(onvif_get_login_rsp(nullptr, buffer, 101), -4);
}

TEST_F(DispatchTest, onvif_channel_count_255_stands_for_256)
{
    onvif.channels = 255;
    EXPECT_EQ(onvif_get_channel_number(&onvif.device), 256);
    onvif.channels = 16;
    EXPECT_EQ(onvif_get_channel_number(&onvif.device), 16);
    EXPECT_EQ(onvif_get_channel_number(nullptr), -1);
    onvif.type = 0x1F4;
    EXPECT_EQ(onvif_get_device_type(&onvif.device), 4);
    EXPECT_EQ(onvif_get_analogy_channel_number(&onvif.device), 0);
}

TEST_F(DispatchTest, onvif_session_calls_refuse_null_sessions)
{
    EXPECT_EQ(onvif_stop_preview(nullptr), -5);
    int stranger = 0;
    EXPECT_EQ(onvif_stop_preview(&stranger), -5);
    EXPECT_EQ(onvif_stop_preview(&onvif.session), 0);
    EXPECT_EQ(onvif_open_sound(nullptr), -5);
    EXPECT_EQ(onvif_set_volume(&onvif.session, 3), -1);
    EXPECT_EQ(onvif_get_volume(&onvif.session), -1);
    EXPECT_EQ(onvif_ptz_control(nullptr, "{}"), -4);
    char zone[32];
    std::memset(zone, 'q', sizeof zone);
    EXPECT_EQ(onvif_get_current_time(&onvif.session, zone, sizeof zone), 0);
    EXPECT_STREQ(zone, "UTC+08:00");
    EXPECT_EQ(onvif_get_current_time(nullptr, zone, sizeof zone), -5);
    char empty[8];
    EXPECT_EQ(onvif_get_file_time("/f", empty, sizeof empty), 0);
    EXPECT_STREQ(empty, "null");
}

TEST(OnvifWithoutAdapter, devices_get_no_handle_and_calls_fail)
{
    kvSetOnvifBackend(nullptr);
    EXPECT_EQ(qt_create_device(3), nullptr);
    EXPECT_EQ(qt_device_logout(3, nullptr), -4);
}

} // namespace
