// The ONVIF device object and its live sessions against a recording adapter
// and player: starting, switching and stopping streams, status texts, sound,
// recording, snapshots, the session table, the service facts, the back end's
// handle checks and the LAN search's results.
#include "CONVIFDevice.h"
#include "FakeOnvifCalls.h"
#include "GuiReceiver.h"
#include "KvOnvifGuiBackend.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"
#include "onvif_search_modify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts a logged-in CONVIFDevice in front of the fake adapter and player. A test opens a live
// session with start, then plays the adapter's stream by calling the data and status callbacks
// stored in last_preview, and reads the effect from the fake's call counts and the GUI receiver.
// The device keeps the session table, so sessions are stopped through it, and several tests go on
// using a session's pointer after the stop to see that it is recognised as ended. The later cases
// need no fixture: they cover the session kinds that refuse everything, the back end's handles and
// the device search.
struct Device : ::testing::Test {
    FakeOnvifCalls fake;
    CONVIFDevice dev;
    GuiReceiver gui;

    void SetUp() override
    {
        // This login has no callbacks and no user pointer, so the texts that gui collects come
        // from the streams alone. If the assertion fails, the test body is skipped.
        device_login_param p{};
        p.json = "{}";
        ASSERT_EQ(dev.login(&p), 0);
    }
    // Returns null when the device refuses the start, as casting a null pointer keeps it null;
    // callers check that before using the session.
    onvif_preview *start(const char *json = R"({"channel":1})")
    {
        _preview_param_ p{};
        p.json = json;
        p.window = reinterpret_cast<void *>(0x77);
        p.status_callback = &GuiReceiver::status_cb;
        p.user = &gui;
        return static_cast<onvif_preview *>(dev.start_preview(&p));
    }
};

TEST_F(Device, stream_type_texts_choose_the_stream)
{
    // A missing stream type and an unknown one both give stream 0, and a missing "auto connect"
    // gives 0.
    const struct {
        const char *json;
        int type;
        int autoConnect;
    } rows[] = {
        {R"({"channel":1})", 0, 0},
        {R"({"channel":1,"stream type":"sub stream"})", 1, 0},
        {R"({"channel":1,"stream type":"mobile stream","auto connect":true})", 2, 1},
        {R"({"channel":1,"stream type":"fourth stream"})", 0, 0},
    };
    for (const auto &row : rows) {
        onvif_preview *s = start(row.json);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(fake.last_preview.channel, 1u);
        EXPECT_EQ(fake.last_preview.stream_type, row.type) << row.json;
        EXPECT_EQ(fake.last_preview.auto_reconnect, row.autoConnect) << row.json;
        // The adapter gets the session as its user pointer, so frames and states come to the
        // session, which passes them on to the player and the GUI.
        EXPECT_EQ(fake.last_preview.user, s);
        dev.stop_preview(s);
    }
}

TEST_F(Device, start_sets_up_a_network_stream_play_instance_for_the_window)
{
    ASSERT_NE(start(), nullptr);
    // Each of these is expected exactly once for a single start, and the name is printed with a
    // wrong count.
    for (const char *call : {"play_set_window", "play_register_picture", "play_start"})
        EXPECT_EQ(fake.count(call), 1) << call;
    for (const FakeOnvifCall &c : fake.calls()) {
        if (c.name == "play_create")
            EXPECT_EQ(c.numbers[0], 2);
        if (c.name == "play_set_cushion")
            EXPECT_EQ(c.numbers, (std::vector<long long>{1, 200}));
    }
}

TEST_F(Device, a_stream_that_does_not_start_leaves_no_session)
{
    // A stream value of 0 is the adapter's refusal. The player instance already exists by then, so
    // the one play_destroy shows that it is released again, and the table stays empty.
    fake.next_stream = 0;
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(dev.session_count(), 0u);
    EXPECT_EQ(fake.count("play_destroy"), 1);
    _preview_param_ bad{};
    // This text does not parse, and the start answers null for it as well.
    bad.json = "nope";
    EXPECT_EQ(dev.start_preview(&bad), nullptr);
}

TEST_F(Device, stream_status_codes_reach_the_gui_while_running_only)
{
    onvif_preview *s = start();
    ASSERT_NE(s, nullptr);
    // Six codes give five texts, as 205 has none. Code 104 reads "no authority" for a stream,
    // while for a connection it is the wrong password text.
    for (uint32_t code : {201u, 202u, 209u, 203u, 104u, 205u})
        fake.last_preview.status_callback(code, fake.last_preview.user);
    EXPECT_EQ(gui.statuses(), (std::vector<std::string>{"start open stream", "open stream success",
                                                        "network frame arrieved", "open stream failed",
                                                        "no authority"}));
    // Kept from before the stop, so that both callbacks can be called with the pointer of a
    // session that has ended. Neither the GUI nor the player may notice.
    const KvNetPreviewParam started = fake.last_preview;
    dev.stop_preview(s);
    started.status_callback(202, started.user);
    started.data_callback("frame", 5, started.user);
    EXPECT_EQ(gui.statuses().size(), 5u);
    EXPECT_EQ(fake.count("play_input"), 0);
}

TEST_F(Device, frames_go_to_the_play_instance)
{
    onvif_preview *s = start();
    ASSERT_NE(s, nullptr);
    fake.last_preview.data_callback("0123456789", 10, fake.last_preview.user);
    EXPECT_EQ(fake.count("play_input"), 1);
}

// Live sessions started and stopped while the adapter's stream threads keep
// delivering frames and states: nothing reaches a session's GUI receiver or
// play instance after its stop returned.
TEST_F(Device, start_stop_storm_with_stream_callbacks_in_flight)
{
    constexpr int kRounds = 100;
    // One receiver per round, all kept until the end, so that a status arriving after its
    // session's stop is counted on a live object.
    struct Receiver {
        std::atomic<bool> closed{false};
        std::atomic<int> late{0};
        static void status(const char *, void *user)
        {
            auto *r = static_cast<Receiver *>(user);
            if (r->closed)
                r->late++;
        }
    };
    std::vector<std::unique_ptr<Receiver>> receivers;
    for (int i = 0; i < kRounds; ++i)
        receivers.push_back(std::make_unique<Receiver>());
    // Guards current, which this thread replaces in each round while the stream threads copy it.
    std::mutex m;
    // Starts with a null user pointer, which the threads take as a sign that no session has been
    // started yet.
    KvNetPreviewParam current{};
    std::atomic<bool> stop{false};
    std::vector<std::thread> streams;
    for (int t = 0; t < 3; ++t) {
        streams.emplace_back([&, t] {
            while (!stop) {
                KvNetPreviewParam p;
                {
                    std::lock_guard<std::mutex> lock(m);
                    // Only the copy is made under the lock. The callbacks run outside it, so they
                    // can overlap each other and the stop, which is what this test is about.
                    p = current;
                }
                if (!p.user)
                    continue;
                // Thread 0 delivers frames, thread 1 code 209 and thread 2 code 203, so data and
                // status callbacks both meet the stop.
                if (t == 0)
                    p.data_callback("frame", 5, p.user);
                else
                    p.status_callback(t == 1 ? 209 : 203, p.user);
            }
        });
    }
    // Problems are counted here and judged after the join, because leaving the function with
    // running threads would end the program.
    int inputsAfterStop = 0;
    int failedStarts = 0;
    bool flowing = false;
    for (int round = 0; round < kRounds; ++round) {
        _preview_param_ pp{};
        pp.json = R"({"channel":0})";
        pp.status_callback = &Receiver::status;
        pp.user = receivers[std::size_t(round)].get();
        onvif_base_instance *s = dev.start_preview(&pp);
        if (!s) {
            ++failedStarts;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m);
            current = fake.last_preview;
        }
        // The stream threads are delivering before the starts and stops go on.
        if (round == 0)
            flowing = kvtest::waitUntil([&] { return fake.count("play_input") > 0; }, 60000);
        dev.stop_preview(s);
        // Set after stop_preview has returned, so a status that arrives during the stop is not
        // counted as late.
        receivers[std::size_t(round)]->closed = true;
        // No session is running now, so from here to the next start the number of inputs must
        // stand still, although the stream threads go on using the stopped session's record.
        const int inputs = fake.count("play_input");
        // Callbacks still naming the stopped session are dropped.
        KvNetPreviewParam stale;
        {
            std::lock_guard<std::mutex> lock(m);
            stale = current;
        }
        // This thread makes one late call as well, so each round tests a stale frame even if the
        // stream threads happen to be idle.
        stale.data_callback("frame", 5, stale.user);
        inputsAfterStop += fake.count("play_input") - inputs;
    }
    stop = true;
    for (std::thread &t : streams)
        t.join();
    int late = 0;
    for (const auto &r : receivers)
        late += r->late;
    EXPECT_TRUE(flowing);
    EXPECT_EQ(failedStarts, 0);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(inputsAfterStop, 0);
}

TEST_F(Device, switching_streams_restarts_the_adapter_stream_only_for_another_type)
{
    onvif_preview *s = start();
    ASSERT_NE(s, nullptr);
    // The session was started without a stream type and so already shows the main stream. Asking
    // for it again answers -1 and leaves the stream running.
    EXPECT_EQ(s->switch_stream_type(R"({"stream type":"main stream"})"), -1);
    EXPECT_EQ(fake.count("stop_preview"), 0);
    EXPECT_EQ(s->switch_stream_type("{"), -3);
    // Another type stops the adapter's stream and starts a second one. The player instance is kept
    // and just has its buffer cleared, which is why play_destroy stays 0.
    ASSERT_EQ(s->switch_stream_type(R"({"stream type":"sub stream"})"), 0);
    EXPECT_EQ(fake.count("stop_preview"), 1);
    EXPECT_EQ(fake.count("start_preview"), 2);
    EXPECT_EQ(fake.last_preview.stream_type, 1);
    EXPECT_EQ(fake.count("play_clear_buffer"), 1);
    EXPECT_EQ(fake.count("play_destroy"), 0);
}

TEST_F(Device, sound_record_capture_and_view_area)
{
    onvif_preview *s = start();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->open_sound(), 0);
    // Opening sound that is already open succeeds, but the player is asked only once.
    EXPECT_EQ(s->open_sound(), 0);
    EXPECT_EQ(fake.count("play_open_sound"), 1);
    EXPECT_EQ(s->close_sound(), 0);
    EXPECT_EQ(fake.count("play_close_sound"), 1);

    record_ex_param result{};
    // Nothing is being recorded yet, so there is nothing to stop.
    EXPECT_EQ(s->stop_record(&result), -1);
    EXPECT_EQ(s->start_record(R"({"file name":"/tmp/a.mp4","max single file size":64})"), 0);
    EXPECT_EQ(fake.last_record_file, "/tmp/a.mp4");
    // A second recording is refused while the first is running; the stop below then ends the first
    // and fills in its begin and end.
    EXPECT_EQ(s->start_record(R"({"file name":"/tmp/b.mp4"})"), -1);
    EXPECT_EQ(s->stop_record(&result), 0);
    EXPECT_EQ(result.begin, 11u);
    EXPECT_EQ(result.end, 22u);

    EXPECT_EQ(s->capture_picture(R"({"picture name":"/tmp/p.png"})"), 0);
    // A text that does not parse answers -3, as it does when switching streams.
    EXPECT_EQ(s->capture_picture("x"), -3);

    // The area is given as fractions of the picture, so it can be turned into pixels only once the
    // picture's size is known. Until then the call succeeds without reaching the player.
    const kv_rect rect{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(s->adjust_render_frame_rect(&rect), 0);
    EXPECT_EQ(fake.count("play_view_area"), 0);  // no picture yet
    fake.picture_width = 800;
    fake.picture_height = 600;
    EXPECT_EQ(s->adjust_render_frame_rect(&rect), 0);
    // For a picture of 800 by 600, 0.25 and 0.75 of the width give 200 and 600, and 0.5 and 1.0 of
    // the height give 300 and 600. The player takes both horizontal edges first and then both
    // vertical ones.
    EXPECT_EQ(fake.calls().back().numbers, (std::vector<long long>{200, 600, 300, 600}));
}

TEST_F(Device, stopping_twice_and_logout_with_three_sessions)
{
    onvif_preview *one = start();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(dev.stop_preview(one), 0);
    // Stopping a session that has already ended answers 0 as well, but the adapter is not asked a
    // second time.
    EXPECT_EQ(dev.stop_preview(one), 0);
    EXPECT_EQ(fake.count("stop_preview"), 1);

    onvif_preview *a = start();
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(dev.session_count(), 3u);
    EXPECT_EQ(dev.logout(), 0);
    EXPECT_EQ(dev.session_count(), 0u);
    // One stream stopped by hand and three by the logout make 4, and each has released its player
    // instance.
    EXPECT_EQ(fake.count("stop_preview"), 4);
    EXPECT_EQ(fake.count("play_destroy"), 4);
    // The logout has already ended this session, so its old pointer is accepted and changes
    // nothing.
    EXPECT_EQ(dev.stop_preview(a), 0);
    EXPECT_EQ(fake.count("stop_preview"), 4);
}

TEST_F(Device, login_again_stops_the_sessions_of_the_first_login)
{
    ASSERT_NE(start(), nullptr);
    device_login_param p{};
    p.json = "{}";
    // SetUp made the first login. This one ends that connection and its running session, so the
    // GUI has to start its streams again.
    ASSERT_EQ(dev.login(&p), 0);
    EXPECT_EQ(dev.session_count(), 0u);
    EXPECT_EQ(fake.count("connection_stop"), 1);
}

TEST_F(Device, service_facts_fit_or_answer_minus_six)
{
    char buf[256];
    ASSERT_EQ(dev.get_service_pages(buf, sizeof buf), 0);
    const std::string text = buf;
    EXPECT_EQ(GuiReceiver::compact(text), R"({"FirmwareUpgrade":true,"SupportOSD":false})");
    std::memset(buf, 'x', sizeof buf);
    // A size equal to the text's length leaves no room for the terminating zero, so it is one byte
    // too small. The answer is -6, and the x bytes filled in before show that nothing was written.
    EXPECT_EQ(dev.get_service_pages(buf, int(text.size())), -6);
    EXPECT_EQ(buf[0], 'x');
    // When the adapter cannot deliver the services, the answer is -1, which the caller can tell
    // from a buffer that is too small.
    fake.services_ok = false;
    EXPECT_EQ(dev.get_service_pages(buf, sizeof buf), -1);
    EXPECT_EQ(dev.get_device_pages(buf, sizeof buf), -1);
}

TEST_F(Device, alarm_switch_and_capture_on_the_device)
{
    // The adapter's answer is not passed on: 0 from it becomes -1 for the caller, and -1 from it
    // becomes 0.
    fake.alarm_answer = 0;
    EXPECT_EQ(dev.alarm_subcribe(1), -1);
    fake.alarm_answer = -1;
    EXPECT_EQ(dev.alarm_subcribe(1), 0);

    // The picture's path goes into the capture record's 259 bytes whole or
    // not at all: one of 名 or 😀 a byte longer is refused (-22) and not
    // asked for, where it was cut and the picture written under another name.
    for (const std::string &letter : kvtest::wideLetters()) {
        // The lengths lie just below, at and just above the limit of 259 bytes. The 5 bytes of
        // "/tmp/" are part of the count, so the letters fill the rest.
        for (std::size_t bytes : {std::size_t(258), std::size_t(259), std::size_t(260)}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const std::string path = "/tmp/" + kvtest::lettersOf(bytes - 5, letter);
            // Cleared in each round, so that a path left by the round before cannot pass for a new
            // request.
            fake.last_capture = KvNetDevCaptureParam{};
            const int r = dev.capture_picture_from_device((R"({"channel":2,"picture name":")" + path + R"("})").c_str());
            if (bytes > 259) {
                EXPECT_EQ(r, -22);
                EXPECT_EQ(fake.last_capture.path[0], '\0') << "not asked for";
                continue;
            }
            // The fake does not deliver a picture until capture_answer is set further down, hence
            // -1. The request was made all the same, and its record can be checked.
            EXPECT_EQ(r, -1);
            // Fields of a packed record are read by value: a reference to one may be misaligned.
            EXPECT_EQ(unsigned(fake.last_capture.channel), 2u);
            EXPECT_EQ(std::string(fake.last_capture.path), path);
            EXPECT_EQ(unsigned(fake.last_capture.request_value), 8u);
        }
    }
    fake.capture_answer = true;
    EXPECT_EQ(dev.capture_picture_from_device(R"({"channel":0})"), 0);
    EXPECT_EQ(dev.capture_picture_from_device("1"), -3);
    onvif_capture_from_device capture;
    // Called without a device, the capture object answers -13, the same code the back end gives
    // for a device that is gone.
    EXPECT_EQ(capture(R"({"channel":0})", nullptr), -13);
}

// The session kinds an ONVIF device does not offer answer -1 to everything,
// and none of them touches the adapter or the player.
template <class Session>
void refusesEverything()
{
    // The owner is just a number with no device behind it. The session has to hand it back
    // unchanged, and the operations below must give their answer without using it.
    Session s(reinterpret_cast<void *>(0x10));
    const kv_rect rect{0, 0, 1, 1};
    const kv_color color{};
    record_ex_param out{};
    EXPECT_EQ(s.owner(), reinterpret_cast<void *>(0x10));
    EXPECT_EQ(s.stop(), -1);
    EXPECT_EQ(s.set_play_mode("{}"), -1);
    EXPECT_EQ(s.open_sound(), -1);
    EXPECT_EQ(s.close_sound(), -1);
    EXPECT_EQ(s.set_volume(5), -1);
    EXPECT_EQ(s.switch_stream_type(R"({"stream type":"sub stream"})"), -1);
    EXPECT_EQ(s.start_record("{}"), -1);
    EXPECT_EQ(s.stop_record(&out), -1);
    EXPECT_EQ(s.capture_picture("{}"), -1);
    EXPECT_EQ(s.adjust_render_frame_rect(&rect), -1);
    EXPECT_EQ(s.set_color(&color), -1);
    EXPECT_EQ(s.draw_rect(&rect, 1), -1);
}

TEST(OnvifSessions, kinds_without_an_onvif_service_refuse_every_operation)
{
    // Created although no call is expected: it would record one, and the empty list at the end
    // shows that none was made.
    FakeOnvifCalls fake;
    refusesEverything<onvif_remote_playback>();
    refusesEverything<onvif_local_playback>();
    refusesEverything<onvif_download_record>();
    refusesEverything<onvif_search_record>();
    EXPECT_TRUE(fake.calls().empty());
}

TEST(OnvifBackend, stale_device_and_session_handles_answer_failures)
{
    FakeOnvifCalls fake;
    GuiReceiver gui;
    KvOnvifBackend &backend = kvonvifgui::backend();
    void *dev = backend.addDevice();
    ASSERT_NE(dev, nullptr);
    // Set before the success is reported, because the device's type and channel count are taken
    // from the information fetched then.
    fake.dev_info.ChannelNum = 1;
    device_login_param p{};
    p.device = dev;
    p.json = "{}";
    p.status_callback = &GuiReceiver::status_cb;
    p.user = &gui;
    ASSERT_EQ(backend.login(dev, &p), 0);
    fake.report_status(101);
    EXPECT_EQ(backend.deviceType(dev) & 0xF, 4);
    EXPECT_EQ(backend.channelCount(dev), 1);

    _preview_param_ pp{};
    pp.json = "{}";
    void *ses = backend.startPreview(dev, &pp);
    ASSERT_NE(ses, nullptr);
    // A running session's handle leads back to its device. After the stop the same handle gives
    // null, and operations on it answer -1.
    EXPECT_EQ(backend.sessionDevice(ses), dev);
    EXPECT_EQ(backend.stopPreview(dev, ses), 0);
    EXPECT_EQ(backend.sessionDevice(ses), nullptr);
    EXPECT_EQ(backend.openSound(ses), -1);

    backend.deleteDevice(dev);
    // Deleting the device also ends its connection, without a logout by the caller.
    EXPECT_EQ(fake.count("connection_stop"), 1);
    // The old handle is used on purpose: login and PTZ answer -13 for it, deviceType answers -1.
    EXPECT_EQ(backend.login(dev, &p), -13);
    EXPECT_EQ(backend.ptzOperation(dev, "{}"), -13);
    EXPECT_EQ(backend.deviceType(dev), -1);
    // Deleting a device that is already gone has to be harmless.
    backend.deleteDevice(dev);
}

// Collects the texts of a search and counts its end marks apart from them: a null text adds to
// ends and leaves the list alone. The user pointer must be a SearchResults.
struct SearchResults {
    std::vector<std::string> texts;
    int ends = 0;
    static void cb(const char *json, void *user)
    {
        auto *self = static_cast<SearchResults *>(user);
        if (json)
            self->texts.emplace_back(json);
        else
            ++self->ends;
    }
};

TEST(OnvifSearch, results_become_the_guis_json_and_a_null_text_ends_the_search)
{
    FakeOnvifCalls fake;
    // Plays the adapter's search: one found device, then a null record for the end. The results
    // are read right after the start returns, without any waiting, so the script has to have run
    // by then.
    fake.search_script = [](const KvNetSearchDevParam &param) {
        SearchDevRsp r{};
        std::strcpy(r.ip, "127.0.0.7");
        r.web_port = 80;
        std::strcpy(r.device_type, "IPC");
        std::strcpy(r.device_name, "HW-1");
        std::strcpy(r.mac_addr, "aa:bb");
        std::strcpy(r.manufacturer, "Maker");
        // An id that begins with "#" comes out as an empty text, as the expected JSON shows.
        std::strcpy(r.p2p_id, "#x");
        r.channel_num = 1;
        param.callback(&r, param.user);
        param.callback(nullptr, param.user);
    };
    SearchResults results;
    // A search without a user pointer or without a callback answers -1, and the adapter is not
    // asked.
    EXPECT_EQ(onvif_search_modify::search_device_start("", &SearchResults::cb, nullptr), -1);
    EXPECT_EQ(onvif_search_modify::search_device_start("", nullptr, &results), -1);
    EXPECT_EQ(fake.count("search_start"), 0);
    ASSERT_EQ(CONVIFDevice::search_device_start("", &SearchResults::cb, &results), 0);
    ASSERT_EQ(results.texts.size(), 1u);
    EXPECT_EQ(results.ends, 1);
    // Fields the script leaves at zero still appear, as 0 or an empty text, and the network mode
    // reads "dhcp" for them. The keys are in alphabetical order, as the JSON library sorts them.
    EXPECT_EQ(GuiReceiver::compact(results.texts[0]),
              R"({"analogy channel number":0,"channel number":1,"device name":"HW-1","device type":"IPC",)"
              R"("device type ull":0,"device version":"","dns1":"","dns2":"","gateway":"","ip":"127.0.0.7",)"
              R"("mac addr":"aa:bb","manufacture":"Maker","media port":0,"netmask":"","network mode":"dhcp",)"
              R"("p2p id":"","sys_channel_num":0,"web port":80})");

    // A new search ends the one before (its handle would otherwise never be freed).
    ASSERT_EQ(CONVIFDevice::search_device_start("", &SearchResults::cb, &results), 0);
    EXPECT_EQ(fake.count("search_stop"), 1);
    // The search belongs to no device object, so it is stopped here. A further stop with no search
    // running answers 0 and does not reach the adapter.
    EXPECT_EQ(CONVIFDevice::search_device_stop(), 0);
    EXPECT_EQ(fake.count("search_stop"), 2);
    EXPECT_EQ(CONVIFDevice::search_device_stop(), 0);
    EXPECT_EQ(fake.count("search_stop"), 2);
}

} // namespace
