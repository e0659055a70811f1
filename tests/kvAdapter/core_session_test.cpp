// The session map of a device and the session base: start, stop, logout and
// destruction, the delivery rule, the base results; and the connection-status
// messages built from status kinds handed straight to the connection's
// callback.
#include "CKvDevice.h"
#include "base_instance.h"
#include "kv_connection.h"
#include "kv_sdk_wrapper.h"
#include "KvNetConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What happened to the test sessions, kept outside them so that it can be
// read after they are deleted.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(const std::string &e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(e);
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

// The smallest session kind: active once started, reports through deliver().
class test_session : public base_instance {
public:
    test_session(CKvDevice *owner, Journal &j, const std::string &tag, bool syncMember = false)
        : base_instance(owner, kv_kind_search_record, "test_session", owner ? owner->name().c_str() : nullptr),
          journal_(j), tag_(tag), sync_(syncMember)
    {
    }
    ~test_session() override
    {
        stop();
        journal_.add("delete " + tag_);
    }
    bool start()
    {
        set_active(true);
        return true;
    }
    int stop() override
    {
        if (!deactivate_locked())
            return 0;
        journal_.add("stop " + tag_);
        return 0;
    }
    bool is_sync_member() override { return sync_; }
    int deactivate() override
    {
        deactivate_locked();
        journal_.add("deactivate " + tag_);
        return 0;
    }
    // A result from an SDK thread.
    template <class Fn> bool emit(Fn &&fn) { return deliver(std::forward<Fn>(fn)); }

private:
    Journal &journal_;
    std::string tag_;
    bool sync_;
};

// A session kind that overrides nothing but stop.
class bare_session : public base_instance {
public:
    bare_session() : base_instance(nullptr, kv_kind_convert_file_type, nullptr, nullptr) {}
    ~bare_session() override { stop(); }
    int stop() override { return 0; }
};

} // namespace

TEST(SessionBase, base_results_of_the_operations_a_kind_does_not_offer)
{
    bare_session s;
    EXPECT_EQ(s.kind(), 0);
    EXPECT_EQ(s.kind_name(), "");
    EXPECT_EQ(s.device_name(), "");
    EXPECT_EQ(s.owner(), nullptr);
    EXPECT_EQ(s.play_instance(), nullptr);
    EXPECT_EQ(s.get_decoded_frame(), 0);
    EXPECT_EQ(s.switch_stream_type("{}"), -1);
    EXPECT_EQ(s.seek_by_time("{}"), -1);
    EXPECT_EQ(s.seek_by_time_v1("{}"), -1);
    EXPECT_EQ(s.set_play_mode("{}"), -1);
    EXPECT_EQ(s.seek_by_key_frame_index(3), -1);
    EXPECT_EQ(s.input_local_playback_time(7), -1);
    EXPECT_EQ(s.send_human_face_param("x", 1), -1);
    EXPECT_EQ(s.start_net(), -1);
    EXPECT_EQ(s.stop_net_play(), -1);
    EXPECT_FALSE(s.is_sync_member());
    s.leave_device();
    EXPECT_EQ(s.add_session(&s), -1);
    EXPECT_EQ(s.del_session(&s), -1);
    EXPECT_EQ(s.deactivate(), -1);
    EXPECT_EQ(s.delete_playback_thumbnails("{}"), -1);
    EXPECT_EQ(s.request_more_frame(), -1);
    EXPECT_EQ(s.talk_send_record_data("x", 1), -1);
}

TEST(SessionMap, failed_start_deletes_and_leaves_the_map_unchanged)
{
    Journal j;
    auto *dev = static_cast<CKvDevice *>(kv_create_device());
    auto *s = new test_session(dev, j, "a");
    EXPECT_EQ(dev->finish_start(s, false), nullptr);
    EXPECT_EQ(j.get(), (std::vector<std::string>{"delete a"}));
    EXPECT_FALSE(dev->is_session_exist(s));
    EXPECT_EQ(dev->finish_start(nullptr, true), nullptr);
    kv_destroy_device(dev);
}

TEST(SessionMap, stop_session_stops_deletes_and_ignores_unknown_handles)
{
    Journal j;
    auto *dev = static_cast<CKvDevice *>(kv_create_device());
    auto *a = new test_session(dev, j, "a");
    auto *b = new test_session(dev, j, "b");
    void *ha = dev->finish_start(a, a->start());
    void *hb = dev->finish_start(b, b->start());
    ASSERT_EQ(ha, a);
    ASSERT_EQ(hb, b);
    dev->add_session(a); // same address again: still one entry
    EXPECT_TRUE(dev->is_session_exist(ha));
    EXPECT_TRUE(dev->is_session_exist(hb));

    int local = 0;
    EXPECT_EQ(dev->stop_session(nullptr), 0);
    EXPECT_EQ(dev->stop_session(&local), 0);
    EXPECT_TRUE(j.get().empty());

    EXPECT_EQ(dev->stop_session(ha), 0);
    EXPECT_EQ(j.get(), (std::vector<std::string>{"stop a", "delete a"}));
    EXPECT_FALSE(dev->is_session_exist(ha));
    EXPECT_TRUE(dev->is_session_exist(hb));
    // The handle is gone from the map: a second stop changes nothing.
    EXPECT_EQ(dev->stop_session(ha), 0);
    EXPECT_EQ(j.get().size(), 2u);
    kv_destroy_device(dev);
    EXPECT_EQ(j.get(), (std::vector<std::string>{"stop a", "delete a", "stop b", "delete b"}));
}

TEST(SessionMap, sync_member_is_only_deactivated_and_leave_removes_without_stopping)
{
    Journal j;
    auto *dev = static_cast<CKvDevice *>(kv_create_device());
    auto *m = new test_session(dev, j, "m", true);
    auto *l = new test_session(dev, j, "l");
    dev->finish_start(m, m->start());
    dev->finish_start(l, l->start());
    EXPECT_EQ(dev->stop_session(m), 0);
    EXPECT_EQ(j.get(), (std::vector<std::string>{"deactivate m"}));
    EXPECT_FALSE(m->is_active());
    EXPECT_FALSE(dev->is_session_exist(m));

    dev->remote_self_from_device_list(l);
    EXPECT_FALSE(dev->is_session_exist(l));
    EXPECT_TRUE(l->is_active());
    kv_destroy_device(dev);
    // Neither belonged to the device any more.
    EXPECT_EQ(j.get(), (std::vector<std::string>{"deactivate m"}));
    delete m;
    delete l;
    EXPECT_EQ(j.get(), (std::vector<std::string>{"deactivate m", "delete m", "stop l", "delete l"}));
}

TEST(SessionMap, logout_stops_and_deletes_every_session_and_logs_each)
{
    static std::mutex linesMutex;
    static std::vector<std::string> lines;
    init_log_ex_param logp{};
    logp.log_callback = [](const char *line, int) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    };
    kv_init_log_ex(&logp);

    Journal j;
    void *h = kv_create_device();
    auto *dev = static_cast<CKvDevice *>(h);
    for (const char *tag : {"x", "y", "z"}) {
        auto *s = new test_session(dev, j, tag);
        dev->finish_start(s, s->start());
    }
    EXPECT_EQ(kv_device_logout(h), 0);
    const auto events = j.get();
    EXPECT_EQ(events.size(), 6u);
    for (const char *tag : {"x", "y", "z"}) {
        EXPECT_NE(std::find(events.begin(), events.end(), std::string("stop ") + tag), events.end());
        EXPECT_NE(std::find(events.begin(), events.end(), std::string("delete ") + tag), events.end());
    }
    // A second logout has nothing left to do.
    EXPECT_EQ(kv_device_logout(h), 0);
    EXPECT_EQ(j.get().size(), 6u);
    kv_destroy_device(h);

    logp.log_callback = nullptr;
    kv_init_log_ex(&logp);
    std::lock_guard<std::mutex> lock(linesMutex);
    int cleared = 0;
    for (const auto &l : lines)
        if (l.find("] [] call <logout_clear_instance> name:test_session\n") != std::string::npos)
            ++cleared;
    EXPECT_EQ(cleared, 3);
}

// Logout deletes the device's sessions while the caller may still hold their
// handles: every call on such a handle is refused as a missing session.
TEST(SessionMap, calls_on_a_handle_deleted_by_logout_are_refused)
{
    Journal j;
    void *h = kv_create_device();
    auto *dev = static_cast<CKvDevice *>(h);
    auto *s = new test_session(dev, j, "gone");
    void *handle = dev->finish_start(s, s->start());
    ASSERT_EQ(handle, static_cast<void *>(s));
    EXPECT_TRUE(base_instance::is_live(handle));
    EXPECT_EQ(kv_device_logout(h), 0);
    EXPECT_FALSE(base_instance::is_live(handle));

    EXPECT_EQ(kv_stop_preview(handle), -5);
    EXPECT_EQ(kv_stop_search_record(handle), -5);
    EXPECT_EQ(kv_stop_download(handle), -5);
    EXPECT_EQ(kv_stop_talk(handle), -5);
    EXPECT_EQ(kv_stop_playback(handle), -5);
    EXPECT_EQ(kv_stop_upgrade(handle), -5);
    EXPECT_EQ(kv_stop_human_face_alarm_report(handle), -5);
    EXPECT_EQ(kv_open_sound(handle), -5);
    EXPECT_EQ(kv_switch_stream_type(handle, "{}"), -5);
    EXPECT_EQ(kv_seek_by_time(handle, "{}"), -5);
    int hasFrame = 1;
    EXPECT_EQ(kv_get_decoded_frame(handle, &hasFrame), 0);
    EXPECT_EQ(hasFrame, 0);
    EXPECT_EQ(j.get().size(), 2u); // stopped and deleted once, by the logout
    kv_destroy_device(h);
}

TEST(SessionDelivery, result_after_stop_is_dropped)
{
    Journal j;
    test_session s(nullptr, j, "s");
    int calls = 0;
    EXPECT_FALSE(s.emit([&] { ++calls; })); // not started
    s.start();
    EXPECT_TRUE(s.emit([&] { ++calls; }));
    EXPECT_EQ(s.stop(), 0);
    EXPECT_FALSE(s.emit([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.stop(), 0); // idempotent
    EXPECT_EQ(j.get(), (std::vector<std::string>{"stop s"}));
}

TEST(SessionDelivery, stop_waits_for_a_running_delivery)
{
    Journal j;
    test_session s(nullptr, j, "s");
    s.start();
    std::promise<void> inCallback;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> callbackDone{false};
    std::thread sdk([&] {
        s.emit([&] {
            inCallback.set_value();
            released.wait();
            callbackDone = true;
        });
    });
    inCallback.get_future().wait();
    std::atomic<bool> stopped{false};
    std::thread gui([&] {
        s.stop();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load()); // still inside the caller's callback
    release.set_value();
    gui.join();
    sdk.join();
    EXPECT_TRUE(callbackDone.load());
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(s.emit([] {}));
}

// ---- connection-status messages from status kinds ----

namespace {

struct StatusSink {
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, std::string>> alarms;
    static void on_status(const char *json, void *user) { static_cast<StatusSink *>(user)->texts.push_back(json); }
    static void on_alarm(const char *name, const char *json, void *user)
    {
        static_cast<StatusSink *>(user)->alarms.emplace_back(name, json);
    }
};

std::string st(const std::string &status) { return "{\n\t\"status\" : \"" + status + "\"\n}"; }

// A device whose connection is open (no network SDK connection behind it)
// with the sink as its callbacks.
struct OpenDevice {
    void *handle = kv_create_device();
    CKvDevice *dev = static_cast<CKvDevice *>(handle);
    StatusSink sink;
    OpenDevice()
    {
        connection_record &c = dev->connection_state();
        c.statusCallback = &StatusSink::on_status;
        c.alarmCallback = &StatusSink::on_alarm;
        c.user = &sink;
        c.open = true;
    }
    ~OpenDevice() { kv_destroy_device(handle); }
    connection_record &conn() { return dev->connection_state(); }
    void status(uint32_t kind, void *detail = nullptr)
    {
        connection::KvNetConnectionCallbackFun(kind, detail, &conn());
    }
};

} // namespace

TEST(ConnectionStatus, kinds_give_their_exact_texts)
{
    const struct {
        uint32_t kind;
        const char *status; // null: no message
    } rows[] = {
        {0, "connecting"},   {1, nullptr},  {2, "close"}, {3, "close"}, {4, "close"},
        {100, nullptr},      {102, "user logined"}, {103, "user or password error"},
        {104, "user or password error"}, {105, nullptr}, {106, "user no right"}, {107, "ip filter"},
        {108, "max user"},   {109, nullptr}, {110, "user disabled"}, {111, "force change password"},
        {112, "force close brower"}, {113, "forbidden ip"}, {150, nullptr}, {153, "login_failed_or_block"},
        {154, "first_login_flag"}, {155, "illegal_param"}, {158, "http api version error"},
        {159, "http have login"}, {160, "disable media in auto mode"}, {161, nullptr}, {164, "certificate changed"},
    };
    for (const auto &r : rows) {
        OpenDevice d;
        d.status(r.kind);
        if (r.status)
            EXPECT_EQ(d.sink.texts, std::vector<std::string>{st(r.status)}) << r.kind;
        else
            EXPECT_TRUE(d.sink.texts.empty()) << r.kind;
    }
}

TEST(ConnectionStatus, detail_text_goes_out_as_http_body)
{
    OpenDevice d;
    char body[] = "{\"error_code\":\"verify_failed\"}";
    d.status(104, body);
    ASSERT_EQ(d.sink.texts.size(), 1u);
    EXPECT_EQ(d.sink.texts[0], "{\n\t\"http_body\" : \"{\\\"error_code\\\":\\\"verify_failed\\\"}\",\n"
                               "\t\"status\" : \"user or password error\"\n}");
    // The last status is kept, parsed.
    std::lock_guard<std::mutex> lock(d.conn().statusMutex);
    EXPECT_EQ(d.conn().lastStatus["status"].asString(), "user or password error");
}

TEST(ConnectionStatus, mode_kind_then_success_sends_the_mode_second)
{
    OpenDevice d;
    KvNetP2PModeInfo m{};
    m.size = sizeof m;
    m.vid = 7;
    m.pid = 8;
    m.gid = 9;
    d.status(121, &m);
    EXPECT_TRUE(d.sink.texts.empty());
    d.status(101);
    ASSERT_EQ(d.sink.texts.size(), 2u);
    EXPECT_EQ(d.sink.texts[0], st("success"));
    EXPECT_EQ(d.sink.texts[1], "{\n\t\"gid\" : 9,\n\t\"pid\" : 8,\n\t\"status\" : \"p2p mode\",\n\t\"vid\" : 7\n}");
    // 157 forgets the mode: the next success comes alone.
    d.status(157);
    d.status(101);
    ASSERT_EQ(d.sink.texts.size(), 3u);
    EXPECT_EQ(d.sink.texts[2], st("success"));
    // A mode without numbers carries none.
    KvNetP2PModeInfo zero{};
    d.status(127, &zero);
    d.status(0);
    d.status(101);
    ASSERT_EQ(d.sink.texts.size(), 6u);
    EXPECT_EQ(d.sink.texts[3], st("connecting"));
    EXPECT_EQ(d.sink.texts[5], st("lan mode"));
    EXPECT_EQ(d.conn().loginState.load(), 3);
}

TEST(ConnectionStatus, relay_mode_after_http_success)
{
    OpenDevice d;
    KvNetP2PModeInfo m{};
    d.status(122, &m);
    connection::KvNetHttpConnectionCallbackFun(151, "{}", "{}", &d.conn());
    ASSERT_EQ(d.sink.texts.size(), 2u);
    EXPECT_EQ(d.sink.texts[0], st("success"));
    EXPECT_EQ(d.sink.texts[1], st("relay mode"));
    EXPECT_EQ(d.conn().loginState.load(), 2);
    connection::KvNetHttpConnectionCallbackFun(152, "{}", "{}", &d.conn());
    EXPECT_EQ(d.conn().loginState.load(), 1);
}

TEST(ConnectionStatus, nothing_after_logout_or_without_callback_or_user)
{
    OpenDevice d;
    d.conn().open = false; // as after logout
    d.status(0);
    d.status(101);
    connection::KvNetHttpConnectionCallbackFun(151, "{}", "{}", &d.conn());
    EXPECT_TRUE(d.sink.texts.empty());
    EXPECT_EQ(d.conn().loginState.load(), 0);

    d.conn().open = true;
    d.conn().statusCallback = nullptr;
    d.status(0);
    EXPECT_TRUE(d.sink.texts.empty());

    connection::KvNetConnectionCallbackFun(0, nullptr, nullptr);
    connection::KvNetHttpConnectionCallbackFun(151, "{}", "{}", nullptr);
    connection::KvNetAlarmRptCallbackFun(1, nullptr, 0, nullptr);
}

TEST(ConnectionStatus, logout_closes_and_forgets_the_callbacks)
{
    OpenDevice d;
    EXPECT_EQ(kv_device_logout(d.handle), 0);
    EXPECT_FALSE(d.conn().open.load());
    EXPECT_EQ(d.conn().statusCallback, nullptr);
    EXPECT_EQ(d.conn().alarmCallback, nullptr);
    EXPECT_EQ(d.conn().user, nullptr);
    d.status(0);
    EXPECT_TRUE(d.sink.texts.empty());
}

// ---- management-server callback ----

TEST(DeviceWeb, management_server_gets_kind5_type35_only)
{
    struct Got {
        std::vector<std::pair<unsigned, std::string>> calls;
    } got;
    void *h = kv_create_device();
    auto *dev = static_cast<CKvDevice *>(h);
    cms_register_callback_param p{};
    p.callback = [](unsigned type, const char *json, void *user) {
        static_cast<Got *>(user)->calls.emplace_back(type, json ? json : "<null>");
    };
    p.user = &got;
    EXPECT_EQ(kv_cms_register_callback(h, &p), 0);
    Json::Value v(Json::objectValue);
    v["Page"] = 429;
    v["ParamData"] = Json::Value(Json::objectValue);
    dev->SendMsgToWeb(35, 5, v);
    dev->SendMsgToWeb(34, 5, v);
    dev->SendMsgToWeb(35, 6, v);
    dev->SendMsgToWeb(35, 7, v); // no remote-test callback set: dropped
    dev->SendMsgToWeb(35, 7, static_cast<void *>(nullptr));
    ASSERT_EQ(got.calls.size(), 1u);
    EXPECT_EQ(got.calls[0].first, 35u);
    EXPECT_EQ(got.calls[0].second, "{\n\t\"Page\" : 429,\n\t\"ParamData\" : {}\n}");
    kv_destroy_device(h);
}

// ---- the "info" member of the success messages ----

namespace {

void put_text(uint8_t *rec, std::size_t offset, const char *text) { std::memcpy(rec + offset, text, std::strlen(text)); }
void put_u32(uint8_t *rec, std::size_t offset, uint32_t v) { std::memcpy(rec + offset, &v, sizeof v); }

// An HTTP device information record as the network SDK fills it.
void fill_http_info(uint8_t *h, bool withUser)
{
    put_text(h, 0, "dev.example");
    put_text(h, 64, "192.0.2.7");
    put_u32(h, 96, 443);
    h[100] = 1;  // HTTPS
    h[101] = 1;  // password encryption
    h[102] = 1;  // recovery supported
    h[103] = 0;  // recovery in use
    put_text(h, 104, "tok123");
    put_text(h, 232, "sid=abc");
    if (withUser)
        put_text(h, 488, "admin");
    put_u32(h, 520, 8443);
    put_text(h, 524, "https");
    const uint8_t flags[] = {1, 0, 1, 0, 1, 0, 1};
    std::memcpy(h + 548, flags, sizeof flags);
}

// Status and alarm messages in one order.
struct OrderSink {
    std::vector<std::string> events;
    static void on_status(const char *json, void *user)
    {
        static_cast<OrderSink *>(user)->events.push_back(std::string("status ") + json);
    }
    static void on_alarm(const char *name, const char *, void *user)
    {
        static_cast<OrderSink *>(user)->events.push_back(std::string("alarm ") + name);
    }
};

} // namespace

TEST(ConnectionStatus, first_login_info_of_an_http_device)
{
    for (bool withUser : {true, false}) {
        OpenDevice d;
        fill_http_info(d.conn().httpDeviceInfo, withUser);
        // No SDK connection behind the record: KvNetGetHttpDevInfo leaves it.
        connection::KvNetHttpConnectionCallbackFun(154, "{\"d\":1}", "{\"c\":2}", &d.conn());
        ASSERT_EQ(d.sink.texts.size(), 1u);
        const std::string tail = withUser ? "\t\t\"use_recover_password\" : 0,\n\t\t\"username\" : \"admin\"\n"
                                          : "\t\t\"use_recover_password\" : 0\n";
        EXPECT_EQ(d.sink.texts[0],
                  "{\n\t\"info\" : \n\t{\n"
                  "\t\t\"activation_pwd\" : true,\n"
                  "\t\t\"bHas_default_connect_pwd\" : true,\n"
                  "\t\t\"bHas_system_default_pwd\" : false,\n"
                  "\t\t\"channel_info\" : \"{\\\"c\\\":2}\",\n"
                  "\t\t\"cookie\" : \"sid=abc\",\n"
                  "\t\t\"device_info\" : \"{\\\"d\\\":1}\",\n"
                  "\t\t\"ip\" : \"192.0.2.7\",\n"
                  "\t\t\"isApiDev\" : true,\n"
                  "\t\t\"is_https\" : 1,\n"
                  "\t\t\"password_enc\" : 1,\n"
                  "\t\t\"port\" : 443,\n"
                  "\t\t\"protocol\" : \"https\",\n"
                  "\t\t\"real_ip_or_id\" : \"dev.example\",\n"
                  "\t\t\"real_port\" : 8443,\n"
                  "\t\t\"recover_password_need_authentication\" : true,\n"
                  "\t\t\"set_recover_password_enable\" : true,\n"
                  "\t\t\"set_recover_password_flag\" : false,\n"
                  "\t\t\"support_recover_password\" : 1,\n"
                  "\t\t\"syn_activation_pwd_enable\" : false,\n"
                  "\t\t\"token\" : \"tok123\",\n" +
                      tail + "\t},\n\t\"status\" : \"first_login_flag\"\n}")
            << withUser;
    }
}

TEST(ConnectionStatus, no_info_without_an_address_in_the_http_record)
{
    OpenDevice d;
    connection::KvNetHttpConnectionCallbackFun(154, "{}", "{}", &d.conn());
    ASSERT_EQ(d.sink.texts.size(), 1u);
    EXPECT_EQ(d.sink.texts[0], st("first_login_flag"));
}

TEST(ConnectionStatus, media_login_info_has_no_http_members)
{
    OpenDevice d;
    fill_http_info(d.conn().httpDeviceInfo, true);
    // 101 reads the records again: without a connection they stay zero, so
    // there is no address and no info.
    d.status(101);
    ASSERT_EQ(d.sink.texts.size(), 1u);
    EXPECT_EQ(d.sink.texts[0], st("success"));
    EXPECT_EQ(d.conn().httpDeviceInfo[0], 0);
}

TEST(ConnectionStatus, channel_description_reaches_the_alarm_callback_before_the_status)
{
    void *h = kv_create_device();
    auto *dev = static_cast<CKvDevice *>(h);
    OrderSink sink;
    connection_record &c = dev->connection_state();
    c.statusCallback = &OrderSink::on_status;
    c.alarmCallback = &OrderSink::on_alarm;
    c.user = &sink;
    c.open = true;
    fill_http_info(c.httpDeviceInfo, true);
    connection::KvNetHttpConnectionCallbackFun(
        154, R"({"data": {"channel_num": 2, "analog_channel_num": 0}})",
        R"({"data": {"channel_param": {"items": [{"channel": "Door", "connect_status": "online"},
                                                 {"channel": "Yard", "connect_status": "offline"}]}}})",
        &c);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[0], "alarm KvSDKChannelStatusEx");
    EXPECT_EQ(sink.events[1].rfind("status {", 0), 0u);
    kv_destroy_device(h);
}
