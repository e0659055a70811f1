// The GUI connection of an ONVIF device against a recording adapter: the
// login record, status texts, the device information at success, motion and
// channel state reports, the login reply, and callbacks that log devices out.
#include "FakeOnvifCalls.h"
#include "GuiReceiver.h"
#include "KvTestSupport.h"
#include "onvif_connection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

// Exercises onvif_connection without a network: a login leaves its callback record in the fake,
// and the tests then play the adapter by calling those callbacks, through report_status and
// report_alarm or directly from a copy of the record. What the connection makes of each report
// lands in a GUI receiver, whose lists are compared with the expected ones. A login has to come
// first, since the callbacks and their user pointer come from it. The fixture cases run on one
// thread; the later ones use several to check what holds when a logout meets callbacks that are
// still running.
struct Connection : ::testing::Test {
    // The order of these members matters: they are destroyed in reverse, so conn goes first, while
    // the fake and the receiver it refers to still exist.
    FakeOnvifCalls fake;
    GuiReceiver gui;
    onvif_connection conn;

    // The default text names every value the first test looks for; other tests pass their own text
    // to see it refused.
    int login(const char *json = R"({"ip or id":"127.0.0.5","media port":8080,"user":"admin","password":"pw"})")
    {
        // Empty braces leave the fields not set below zero or null, device among them. The record
        // lives on the stack, so it is valid only during the call, whereas gui lasts as long as
        // the fixture.
        device_login_param p{};
        p.json = json;
        p.status_callback = &GuiReceiver::status_cb;
        p.alarm_json_callback = &GuiReceiver::alarm_cb;
        p.user = &gui;
        return conn.login(&p);
    }
    // Runs even when an ASSERT has left the test body early. It also follows tests that have
    // already logged out, so a repeated logout has to be harmless.
    void TearDown() override { conn.logout(); }
};

TEST_F(Connection, login_hands_the_adapter_address_port_credentials_and_both_callbacks)
{
    ASSERT_EQ(login(), 0);
    EXPECT_EQ(fake.last_address, "127.0.0.5");
    EXPECT_EQ(fake.last_connection.port, 8080u);
    EXPECT_EQ(fake.last_user, "admin");
    EXPECT_EQ(fake.last_password, "pw");
    // The adapter gets the connection as its user pointer, not the GUI's: reports reach the
    // connection first, which translates them and calls the GUI's callbacks with the GUI's own
    // pointer.
    EXPECT_EQ(fake.last_connection.user_data, &conn);
    EXPECT_EQ(fake.last_connection.auto_reconnect, 1);
    EXPECT_EQ(fake.last_connection.spare_flag, 1);
    EXPECT_NE(fake.last_connection.alarm_callback, nullptr);
    EXPECT_NE(fake.last_connection.simple_status_callback, nullptr);
}

TEST_F(Connection, login_refuses_a_text_that_is_not_an_object_and_reports_nothing_without_a_handle)
{
    // The first text is valid JSON but an array, the second does not parse. Both answer -3, and
    // the zero count shows that they are refused before the adapter is asked.
    EXPECT_EQ(login("[1,2]"), -3);
    EXPECT_EQ(login("{broken"), -3);
    EXPECT_EQ(fake.count("connection_start"), 0);

    // With a valid text but no handle from the adapter, login answers -1. Code 0 would read
    // "connecting" in a live session, so the empty list shows that none was left behind.
    fake.give_handle = false;
    EXPECT_EQ(login(), -1);
    fake.report_status(0);
    EXPECT_TRUE(gui.statuses().empty());
}

TEST_F(Connection, status_codes_become_the_lines_status_texts)
{
    // A null text marks a code that must stay silent. Several codes share a text, and 105 stands
    // next to 103 and 104 to show that the password text is not given to a whole range.
    const std::pair<uint32_t, const char *> table[] = {
        {0, "connecting"}, {2, "close"}, {3, "close"}, {4, "close"}, {104, "user or password error"},
        {103, "user or password error"}, {108, "max user"}, {124, "TLS refused by the camera"},
        {125, "events refused by the camera"}, {105, nullptr},
        {999, nullptr},
    };
    ASSERT_EQ(login(), 0);
    std::vector<std::string> want;
    for (const auto &row : table) {
        fake.report_status(row.first);
        if (row.second)
            want.push_back(row.second);
    }
    // Comparing whole lists catches a missing text, an extra one and a wrong order: 11 codes go in
    // and 9 texts come out.
    EXPECT_EQ(gui.statuses(), want);
}

TEST_F(Connection, wrong_password_reports_repeat_until_logout_and_none_after)
{
    ASSERT_EQ(login(), 0);
    // Each attempt sends three codes that all have a text, so three attempts give 9. Nothing is
    // merged or suppressed because it repeats.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fake.report_status(0);
        fake.report_status(104);
        fake.report_status(2);
    }
    EXPECT_EQ(gui.statuses().size(), 9u);
    // The copy keeps the callback and its user pointer beyond the logout, so that a late report
    // can be made directly, without relying on what the fake does after a stop.
    const KvNetConnectionParam started = fake.last_connection;
    conn.logout();
    started.simple_status_callback(0, started.user_data);
    EXPECT_EQ(gui.statuses().size(), 9u);
    EXPECT_EQ(fake.count("connection_stop"), 1);
}

// One device size and what must follow from it: the channel number the device reports, the two
// type words, and the length of the channel list. The length is an int because 256 does not fit
// into the byte that channels is.
struct TypeRow {
    uint8_t channels;
    uint32_t low;
    uint32_t high;
    int listed;
};

// Adds GetParam to the fixture, so that each row runs as a test of its own with a new connection
// and receiver.
class ConnectionSuccess : public Connection, public ::testing::WithParamInterface<TypeRow> {};

TEST_P(ConnectionSuccess, success_sends_the_status_then_the_channel_list_with_the_type_header)
{
    const TypeRow row = GetParam();
    // Has to be set before code 101 is reported, because that success is what makes the connection
    // fetch the device information.
    fake.dev_info.ChannelNum = row.channels;
    ASSERT_EQ(login(), 0);
    fake.report_status(101);

    EXPECT_EQ(gui.statuses(), std::vector<std::string>{"success"});
    const auto messages = gui.messages();
    // A device with no channels gets no message at all, rather than one with an empty list.
    if (row.listed == 0) {
        EXPECT_TRUE(messages.empty());
    } else {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, "KvSDKChannelStatus");
        const Json::Value list = GuiReceiver::parse(messages[0].second);
        ASSERT_TRUE(list.isArray());
        EXPECT_EQ(int(list.size()), row.listed);
        EXPECT_TRUE(list[0]["online"].asBool());
    }
    EXPECT_EQ(conn.login_rsp().LowType, row.low);
    EXPECT_EQ(conn.login_rsp().HighType, row.high);
    // The type words are checked in the stored record and again in the JSON reply. The reply's
    // channel number is the corrected count, 256 for a reported 255, and not the byte from the
    // device.
    const Json::Value reply = GuiReceiver::parse(conn.get_login_rsp());
    EXPECT_EQ(reply["LowType"].asUInt(), row.low);
    EXPECT_EQ(reply["HighType"].asUInt(), row.high);
    EXPECT_EQ(reply["ChannelNum"].asInt(), row.listed);
}

// The single channel has type words of its own, while 4, 255 and 0 channels share the other pair.
// 255, the largest value of the byte, counts as 256 channels.
INSTANTIATE_TEST_SUITE_P(ByChannels, ConnectionSuccess,
                         ::testing::Values(TypeRow{1, 0x00010100, 0x4B480401, 1},
                                           TypeRow{4, 0x00120105, 0x4B760305, 4},
                                           TypeRow{255, 0x00120105, 0x4B760305, 256},
                                           TypeRow{0, 0x00120105, 0x4B760305, 0}));

TEST_F(Connection, device_information_is_fetched_with_full_rights_and_full_length)
{
    ASSERT_EQ(login(), 0);
    fake.report_status(101);
    // Exactly one call is required here, so the loop below cannot pass by finding none to check.
    ASSERT_EQ(fake.count("get_dev_info"), 1);
    for (const FakeOnvifCall &c : fake.calls()) {
        if (c.name != "get_dev_info")
            continue;
        EXPECT_EQ(c.numbers[0], static_cast<long long>(sizeof(LoginRsp)));
        EXPECT_EQ(c.numbers[1], 0x0F0F0F0F);
        EXPECT_EQ(c.numbers[2], 0x0F);
        EXPECT_EQ(c.numbers[3], 0x0F);
    }
}

TEST_F(Connection, undelivered_device_information_keeps_no_type_header_and_sends_no_list)
{
    // A failed fetch does not turn the login into a failure: the GUI still reads "success", but
    // the type words stay 0 and no channel list follows.
    fake.dev_info_ok = false;
    ASSERT_EQ(login(), 0);
    fake.report_status(101);
    EXPECT_EQ(gui.statuses(), std::vector<std::string>{"success"});
    EXPECT_TRUE(gui.messages().empty());
    EXPECT_EQ(conn.login_rsp().HighType, 0u);
}

TEST_F(Connection, channel_state_reports_mark_channels_with_status_2_online)
{
    fake.dev_info.ChannelNum = 3;
    ASSERT_EQ(login(), 0);
    fake.report_status(101);
    // The answer has one entry for each of the device's three channels, however many the report
    // names: one entry gives [1,0,0]. That row follows [0,1,0], so it also shows that channels
    // missing from a report go offline instead of keeping their state. Status 1 counts as offline.
    const struct {
        const char *report;
        const char *want;  // compact, or null: nothing sent
    } rows[] = {
        {R"({"data":[{"ChnStatus":0},{"ChnStatus":2},{"ChnStatus":0}]})",
         R"({"channel status":[{"online":0},{"online":1},{"online":0}]})"},
        {R"({"data":[{"ChnStatus":2}]})", R"({"channel status":[{"online":1},{"online":0},{"online":0}]})"},
        {R"({"data":[{"ChnStatus":1},{"ChnStatus":2},{"ChnStatus":2}]})",
         R"({"channel status":[{"online":0},{"online":1},{"online":1}]})"},
        {R"(["not an object"])", nullptr},
        {R"({"data":)", nullptr},
    };
    for (const auto &row : rows) {
        // The success above has already sent a channel list, so each row is judged by the growth
        // of the message list and not by its size.
        const std::size_t before = gui.messages().size();
        fake.report_alarm(611, row.report, uint32_t(std::strlen(row.report)));
        const auto messages = gui.messages();
        if (!row.want) {
            EXPECT_EQ(messages.size(), before) << row.report;
            continue;
        }
        ASSERT_EQ(messages.size(), before + 1) << row.report;
        EXPECT_EQ(messages.back().first, "KvSDKChannelStatusEx");
        // Compacting removes the layout and leaves the keys in sorted order, so the comparison
        // does not depend on how the message was formatted.
        EXPECT_EQ(GuiReceiver::compact(messages.back().second), row.want);
    }
}

TEST_F(Connection, motion_reports_carry_channel_and_state_and_other_kinds_are_dropped)
{
    ASSERT_EQ(login(), 0);
    // Two 32-bit values, the channel and then the state: channel 3 with motion on.
    const uint32_t on[2] = {3, 1};
    fake.report_alarm(191, on, sizeof on);
    // Five bytes instead of eight: the channel 2 with its lowest byte first, then a state of a
    // single byte. Such a short report still has to count.
    const uint8_t shortReport[5] = {2, 0, 0, 0, 1};
    fake.report_alarm(191, shortReport, sizeof shortReport);
    // The same bytes under another kind: three reports go in, and two messages are expected.
    fake.report_alarm(192, on, sizeof on);
    const auto messages = gui.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, "OtherSDKAlarmStatus");
    EXPECT_EQ(GuiReceiver::compact(messages[0].second), R"({"data":[{"channel":3,"motion":1}]})");
    EXPECT_EQ(GuiReceiver::compact(messages[1].second), R"({"data":[{"channel":2,"motion":1}]})");
}

TEST_F(Connection, second_login_logs_the_first_session_out)
{
    ASSERT_EQ(login(), 0);
    const KvNetConnectionParam first = fake.last_connection;
    ASSERT_EQ(login(), 0);
    // The one stop was made by the second login itself, as the test has not logged out yet.
    EXPECT_EQ(fake.count("connection_stop"), 1);
    EXPECT_EQ(fake.count("connection_start"), 2);
    // A single "connecting" shows that the report went to one session and not to both.
    fake.report_status(0);
    EXPECT_EQ(gui.statuses(), std::vector<std::string>{"connecting"});
    (void)first;
}

TEST(ConnectionReply, login_reply_converts_texts_bits_and_special_values)
{
    LoginRsp r{};
    r.ChannelNum = 255;
    // 52 is sent as 50 together with UI52Type true. The second half of the test sends 51, which
    // passes unchanged and without that member.
    r.UiType = 52;
    // An id that starts with "-" becomes an empty text, whereas "X1" further down is kept.
    std::strcpy(r.p2pId, "-abc");
    std::strcpy(r.DeviceName, "cam");
    // Bit 9 comes out as PtzHiddenFlag 1, and the value 10 placed from bit 17 upwards as
    // CloudSGSerSwitch 10. In the second word, bit 1 gives PtzSupported 1 and the two bits from
    // bit 2 give PasswordSwitch 3.
    r.AbilityFlags = (1u << 9) | (0xAu << 17);
    r.AbilityFlags2 = 1u << 1 | 3u << 2;
    r.WizardFlag = 3;
    // With all 32 bits set, the value shows whether the reply keeps it unsigned or turns it into
    // -1.
    r.PreviewChannel_EX[7] = 0xFFFFFFFF;
    Json::Value o = GuiReceiver::parse(onvif_connection::login_reply_json(r));
    EXPECT_EQ(o["ChannelNum"].asInt(), 256);
    EXPECT_EQ(o["UiType"].asInt(), 50);
    EXPECT_TRUE(o["UI52Type"].asBool());
    EXPECT_EQ(o["p2pId"].asString(), "");
    EXPECT_EQ(o["DeviceName"].asString(), "cam");
    EXPECT_EQ(o["PtzHiddenFlag"].asInt(), 1);
    EXPECT_EQ(o["CloudSGSerSwitch"].asInt(), 10);
    EXPECT_EQ(o["PtzSupported"].asInt(), 1);
    EXPECT_EQ(o["PasswordSwitch"].asInt(), 3);
    EXPECT_EQ(o["WizardFlag"].asInt(), 1);
    EXPECT_EQ(o["PreviewChannel_EX"][7].asUInt(), 0xFFFFFFFFu);
    EXPECT_TRUE(o["FishEye"].isObject());

    r.UiType = 51;
    std::strcpy(r.p2pId, "X1");
    o = GuiReceiver::parse(onvif_connection::login_reply_json(r));
    EXPECT_EQ(o["UiType"].asInt(), 51);
    EXPECT_FALSE(o.isMember("UI52Type"));
    EXPECT_EQ(o["p2pId"].asString(), "X1");
}

// Logs conn in with the receiver's two callbacks.
int loginTo(onvif_connection &conn, GuiReceiver &gui)
{
    device_login_param p{};
    // An empty object is enough for a login to succeed against the fake; the tests using this
    // helper need no address or user.
    p.json = "{}";
    p.status_callback = &GuiReceiver::status_cb;
    p.alarm_json_callback = &GuiReceiver::alarm_cb;
    p.user = &gui;
    return conn.login(&p);
}

// A GUI callback that logs another ONVIF device out must return: before,
// callbacks ran under the connections' common lock that logout takes too.
TEST(ConnectionCallbacks, gui_callback_logging_another_device_out_does_not_deadlock)
{
    FakeOnvifCalls fake;
    onvif_connection a;
    onvif_connection b;
    GuiReceiver guiA;
    GuiReceiver guiB;
    ASSERT_EQ(loginTo(a, guiA), 0);
    // Taken before b logs in, because that login overwrites last_connection.
    const KvNetConnectionParam startA = fake.last_connection;
    ASSERT_EQ(loginTo(b, guiB), 0);
    // GuiReceiver calls on_status after releasing its own mutex, so a lock held here could only
    // come from the connections.
    guiA.on_status = [&b](const std::string &) { b.logout(); };

    // On a thread of the adapter, as the adapter reports.
    auto done = std::async(std::launch::async, [&] { startA.simple_status_callback(2, startA.user_data); });
    ASSERT_EQ(done.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 60))), std::future_status::ready) << "deadlock";
    EXPECT_EQ(guiA.statuses(), std::vector<std::string>{"close"});
    // The one stop is b's, made from inside a's callback; a is still logged in at this point.
    EXPECT_EQ(fake.count("connection_stop"), 1);
    // guiA is declared after a and is therefore destroyed before it, so the session has to end
    // while its receiver still exists.
    a.logout();
}

// Logout returns only after the connection's callbacks on other threads have
// ended: the GUI's user pointer may be gone right after it.
TEST(ConnectionCallbacks, logout_waits_for_a_callback_in_flight)
{
    FakeOnvifCalls fake;
    onvif_connection conn;
    GuiReceiver gui;
    ASSERT_EQ(loginTo(conn, gui), 0);

    // Two signals fix the order: entered tells the test that the callback is running, and release
    // lets it finish. A promise can be set only once, so a single status may be reported here.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> callbackEnded{false};
    gui.on_status = [&](const std::string &) {
        entered.set_value();
        released.wait();
        callbackEnded = true;
    };
    // Needs a thread of its own, as the report does not return until the callback has been
    // released.
    std::thread adapter([&] { fake.report_status(0); });
    // Without this wait the logout could run before the callback had begun and would have nothing
    // to wait for.
    entered.get_future().wait();

    std::atomic<bool> endedAtLogout{false};
    // The flag is copied on the logout's own thread directly after it returns, so it tells whether
    // the callback had ended by then.
    auto logout = std::async(std::launch::async, [&] {
        conn.logout();
        endedAtLogout = callbackEnded.load();
    });
    // A logout that does not wait ends at once; give it the chance to show it.
    const bool endedEarly = logout.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(500))) == std::future_status::ready;
    // Released only after the timed wait above, so a logout that returned before this point cannot
    // have waited for the callback.
    release.set_value();
    logout.wait();
    adapter.join();
    EXPECT_FALSE(endedEarly);
    EXPECT_TRUE(endedAtLogout.load());
}

// A callback that logs its own connection out does not wait for itself.
TEST(ConnectionCallbacks, callback_logging_its_own_connection_out_returns)
{
    FakeOnvifCalls fake;
    onvif_connection conn;
    GuiReceiver gui;
    ASSERT_EQ(loginTo(conn, gui), 0);
    // The logout runs on the very thread whose callback it would otherwise have to wait for.
    gui.on_status = [&conn](const std::string &) { conn.logout(); };
    auto done = std::async(std::launch::async, [&] { fake.report_status(104); });
    ASSERT_EQ(done.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(1000 * 60))), std::future_status::ready) << "deadlock";
    // The adapter's stop runs on a thread of its own; wait for it.
    for (int i = 0; i < 6000 && fake.count("connection_stop") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above gives up after 6000 pauses of 10 ms, about a minute, so a stop that never
    // comes fails here.
    EXPECT_EQ(fake.count("connection_stop"), 1);
    // The session has ended, so this code adds nothing: the one text is that of code 104.
    fake.report_status(0);
    EXPECT_EQ(gui.statuses().size(), 1u);
}

} // namespace

namespace {

// Logins and logouts while the adapter's threads keep reporting: nothing
// reaches the GUI's user pointer of a session after its logout returned.
TEST(ConnectionCallbacks, login_logout_storm_with_reports_in_flight)
{
    constexpr int kRounds = 200;
    FakeOnvifCalls fake;
    onvif_connection conn;
    // The GUI side of one login; closed once its logout returned.
    struct Gui {
        std::atomic<bool> closed{false};
        std::atomic<int> late{0};
        std::atomic<int> seen{0};
        void note()
        {
            seen++;
            if (closed)
                late++;
        }
    };
    // Each login has its own receiver, and all of them live until the end. A callback that comes
    // too late therefore finds a live object and is counted. Pointers are used because atomics
    // cannot be moved and the addresses handed out must not change.
    std::vector<std::unique_ptr<Gui>> guis;
    for (int i = 0; i < kRounds; ++i)
        guis.push_back(std::make_unique<Gui>());
    // These two capture nothing, so they convert to the plain function pointers that the login
    // record takes.
    auto status = [](const char *, void *user) { static_cast<Gui *>(user)->note(); };
    auto alarm = [](const char *, const char *, void *user) { static_cast<Gui *>(user)->note(); };
    auto login = [&](int round) {
        device_login_param p{};
        p.json = "{}";
        p.status_callback = status;
        p.alarm_json_callback = alarm;
        p.user = guis[std::size_t(round)].get();
        return conn.login(&p);
    };
    fake.dev_info.ChannelNum = 2;
    ASSERT_EQ(login(0), 0);
    // One copy serves all rounds: its user pointer is conn, which stays the same object through
    // every login. Reading the fake's record from the threads would race with the logins that
    // write it.
    const KvNetConnectionParam start = fake.last_connection;

    std::atomic<bool> stop{false};
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        reporters.emplace_back([&, t] {
            uint32_t motion[2] = {0, 1};
            char channels[] = R"({"data":[{"ChnStatus":2}]})";
            while (!stop) {
                if (t == 0)
                    start.alarm_callback(191, motion, sizeof motion, start.user_data);
                else if (t == 1)
                    start.simple_status_callback(101, start.user_data);
                else if (t == 2)
                    start.alarm_callback(611, channels, uint32_t(sizeof channels - 1), start.user_data);
                else
                    start.simple_status_callback(2, start.user_data);
            }
        });
    }
    // The reports are flowing before the logins and logouts begin.
    const bool flowing = kvtest::waitUntil([&] { return guis[0]->seen > 0; }, 60000);
    // Failures are counted and not asserted: an ASSERT would leave the function while the threads
    // are joinable, and destroying such a thread ends the program.
    int failedLogins = 0;
    for (int round = 1; round < kRounds; ++round) {
        // The receiver is marked closed only once logout has returned. A callback during the
        // logout is allowed; one after it counts as late.
        conn.logout();
        guis[std::size_t(round - 1)]->closed = true;
        failedLogins += login(round) == 0 ? 0 : 1;
    }
    conn.logout();
    guis.back()->closed = true;
    // Set after the last logout, so the threads can still report to a connection that has no
    // session.
    stop = true;
    for (std::thread &t : reporters)
        t.join();
    // The totals are taken after the threads have been joined, when no count can change any more.
    int late = 0;
    int seen = 0;
    for (const auto &g : guis) {
        late += g->late;
        seen += g->seen;
    }
    EXPECT_TRUE(flowing);
    EXPECT_EQ(failedLogins, 0);
    EXPECT_EQ(late, 0);
    // Zero late calls would mean nothing if no callback had arrived at all.
    EXPECT_GT(seen, 0);
}

} // namespace
