// Live view through the wrapper against the simulated device: preview frames
// drawn by the player's null sink with the status texts the GUI compares,
// shared streams, stream switching, the frame filter, PTZ commands as the
// device receives them, a picture taken by the device, and talk both ways.
#include "WrapperTestDevice.h"
#include "preview.h"
#include "talk.h"

#include "KvAudioDevice.h"
#include "KvDecimalText.h"
#include "KvNetMsg.h"
#include "KvVideoSink.h"
#include "MediaSim.h"
#include "live_preview.h"
#include "media_login.h"
#include "talk_session.h"
#include "play/KvPlayTypes.h"
#include "KvWideLetters.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Drives the kv_* calls the way a GUI client does and judges them from both ends: return codes,
// callback texts and drawn pictures on the caller's side, recorded messages and frames on the
// device's side. The LivePeer fixture puts a null video sink and a null audio backend in place of
// real output and owns the simulated device. A test scripts the simulator, logs in, starts a
// session and then polls, because frames and texts arrive on other threads. Callback state lives
// on the test's stack, so a session has to be stopped before that state goes out of scope.
KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::status_text;
using kvwraptest::TextLog;
using kvwraptest::wait_until;

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the four bytes instead of casting the pointer, so an unaligned offset is fine. There is
// no bounds check: off + 4 must not exceed the size, which is why tests check a payload's size or
// the message count first. The value is read in host byte order and matches peer_le32 on a
// little-endian host.
uint32_t u32_at(const Bytes &b, size_t off)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

// Builds the bytes by shifting, so the result is little-endian on any host: 0x01020304 becomes 04
// 03 02 01.
Bytes peer_le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// The user pointer must be a TextLog, since the cast is unchecked. A null text is logged as an
// empty string, so it still counts as a callback that came.
void on_text(const char *json, void *user) { static_cast<TextLog *>(user)->add(json ? json : ""); }

std::vector<devsim::Frame> h264_fixture()
{
    // The 96 by 64 given here is the picture size the preview test later expects from the window
    // and from kv_get_frame_width_and_height.
    auto frames = devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be used
    // in a function that returns one. With a short fixture the calling test goes on and fails
    // there as well.
    EXPECT_GE(frames.size(), 10u) << "fixture media_live.h264 (KV_TEST_SOURCE_DIR set?)";
    return frames;
}

// Lets time pass on the SDK's threads (for "nothing more arrives" checks).
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

// Each test gets its own device, sinks and simulator. The sinks are declared before the device, so
// they are destroyed after it and outlive whatever sessions still draw or play into them.
class LivePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wrapper is given plain pointers to fixture members, so both have to be set before a
        // session starts and cleared again before the fixture is destroyed.
        kv::setVideoRendererFactory(&renderers);
        kv::setAudioBackend(&audio);
    }
    void TearDown() override
    {
        // Sessions (and their play instances) go with the device.
        dev.destroy();
        // Comes after the device is destroyed, so no session is left reading from the simulator,
        // and before the sinks are withdrawn, so nothing still running finds them gone.
        media.stop();
        kv::setVideoRendererFactory(nullptr);
        kv::setAudioBackend(nullptr);
    }

    std::vector<devsim::Received> messages(uint16_t main) { return kvwraptest::received_of(dev.sim(), main); }
    // Counts the pictures drawn so far for one window. The window is only compared as a pointer,
    // so tests pass the address of a local int as its handle. Checks for progress compare two
    // counts, not an absolute number.
    size_t pictures_in(void *window)
    {
        size_t n = 0;
        for (const auto &p : renderers.pictures())
            if (p.window == window)
                ++n;
        return n;
    }
    // A preview request for `window` with every callback unset; `user` goes
    // to the callbacks the caller sets.
    static _preview_param_ preview_param(void *device, const char *json, void *window, void *user)
    {
        _preview_param_ p;
        // A callback left unset has to be null, not stack garbage, because the session would
        // otherwise call through it.
        std::memset(&p, 0, sizeof p);
        p.device = device;
        p.json = json;
        p.window = window;
        p.user = user;
        return p;
    }
    // The TextLog becomes the user pointer of the whole request, so a filter passed here receives
    // it too. Tests whose callbacks need other state fill the request themselves through
    // preview_param.
    void *start_preview(void *device, const char *json, void *window, TextLog *status,
                        kv_frame_callback filter = nullptr)
    {
        _preview_param_ p = preview_param(device, json, window, status);
        p.status_callback = &on_text;
        p.frame_filter = filter;
        return kv_start_preview(&p);
    }

    kv::NullVideoRendererFactory renderers;
    kv::NullAudioBackend audio{1u << 24};
    kvwraptest::WrapperTestDevice dev;
    // Built on the simulator inside dev, so it must be declared after dev; it is then destroyed
    // first.
    devsim::MediaDevice media{dev.sim()};
};

// ---------------------------------------------------------------------------
// Preview

TEST_F(LivePeer, preview_frames_reach_the_window_and_stream_events_become_status_texts)
{
    renderers.setKeepPixels(false);
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr) << dev.status().joined();
    TextLog status;
    int window = 0;
    void *s = start_preview(device, R"({"channel":1,"stream type":"sub stream","auto connect":true})", &window,
                            &status);
    ASSERT_NE(s, nullptr);

    // Pictures are drawn on the SDK's threads, so the test polls. The calls below need at least
    // one decoded frame to have a size to report.
    ASSERT_TRUE(wait_until([&] { return pictures_in(&window) >= 5; })) << status.joined();
    const auto first = renderers.pictures().front();
    EXPECT_EQ(first.window, &window);
    EXPECT_EQ(first.width, 96);
    EXPECT_EQ(first.height, 64);
    int w = 0, h = 0;
    EXPECT_EQ(kv_get_frame_width_and_height(s, &w, &h), 0);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    int hasFrame = 0;
    EXPECT_EQ(kv_get_decoded_frame(s, &hasFrame), 0);
    EXPECT_EQ(hasFrame, 1);
    // A live preview has no play mode to set, and the next call hands the same preview to a talk
    // function. Both are refused with -1 and leave the session running, as the checks after them
    // show.
    EXPECT_EQ(kv_set_play_mode(s, R"({"play mode":"normal"})"), -1);
    talk_send_record_data_param notTalk{s, "pcm", 3};
    EXPECT_EQ(kv_talk_send_record_data(&notTalk), -1);

    // The texts as the GUI compares them, in the order the stream opened.
    ASSERT_TRUE(status.wait_for(status_text("network frame arrieved"))) << status.joined();
    // The list is a snapshot, so it is taken only after the arrival text was seen. The two opening
    // texts come before that one, which makes at least three entries; the size check protects the
    // indexing below.
    const auto texts = status.texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], status_text("start open stream"));
    EXPECT_EQ(texts[1], status_text("open stream success"));

    // The open request names the channel and the sub stream.
    const auto opens = messages(kvnet::main_preview_open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(u32_at(opens[0].payload, 0), 1u);
    // The open request starts with the channel as four little-endian bytes, followed by the stream
    // type in byte 4: 1 for the sub stream here, 4 for the zero channel stream in the switching
    // test.
    EXPECT_EQ(opens[0].payload[4], 1);

    EXPECT_EQ(kv_stop_preview(s), 0);
    // The device keeps streaming: nothing reaches the caller or the window any more.
    const size_t texts_at_stop = status.size();
    // Both counts are taken after kv_stop_preview has returned. Any growth during the settle time
    // would therefore be a callback or a picture delivered after the stop.
    const size_t pictures_at_stop = pictures_in(&window);
    settle();
    EXPECT_EQ(status.size(), texts_at_stop);
    EXPECT_EQ(pictures_in(&window), pictures_at_stop);
}

// The simulated recorder's channel sends 10 pictures a second, and like some
// devices its frame heads name no rate (byte 36 is 0, which players take for
// 25 a second). The live window's recording of it into an AVI declares the
// rate the pictures keep, so that another player plays it at its pace and
// length, not 2.5 times too fast.
TEST_F(LivePeer, a_live_recording_into_an_avi_declares_the_rate_of_the_channels_pictures)
{
    renderers.setKeepPixels(false);
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    std::vector<devsim::Frame> frames = h264_fixture();
    // The test means something only while the frame head leaves the rate open. It is checked
    // before the frames are moved into the simulator, after which the vector must not be read.
    ASSERT_EQ(frames[0][36], 0) << "the simulator names a rate";
    media.script_live(std::move(frames), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr) << dev.status().joined();
    TextLog status;
    int window = 0;
    void *s = start_preview(device, R"({"channel":1,"stream type":"sub stream","auto connect":true})", &window,
                            &status);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(wait_until([&] { return pictures_in(&window) >= 2; })) << status.joined();
    // mkdtemp writes the final name over the X letters, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/kv_live_rate_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/ch1.avi";
    Json::Value req;
    req["file name"] = path;
    ASSERT_EQ(kv_start_record(s, Json::writeString(Json::StreamWriterBuilder(), req).c_str()), 0);
    const long from = media.live_frames_sent();
    // Waits for frames sent, not for a fixed time: 40 more frames at 10 a second give about four
    // seconds of recording.
    ASSERT_TRUE(wait_until([&] { return media.live_frames_sent() >= from + 40; }));
    ASSERT_EQ(kv_stop_record(s), 0);
    EXPECT_EQ(kv_stop_preview(s), 0);
    // Runs ffprobe for one property of the video stream and returns what it prints, newline
    // included, so a rate reads "10/1\n". If the command cannot be started the result is empty and
    // the expectations below fail. The path is quoted for the shell.
    const auto probe = [&](const char *entry) {
        const std::string cmd = "ffprobe -v error -select_streams v -count_frames -show_entries stream=" + std::string(entry)
                                + " -of csv=p=0 '" + path + "'";
        std::string out;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p))
                out += buf;
            pclose(p);
        }
        return out;
    };
    EXPECT_EQ(probe("r_frame_rate"), "10/1\n");
    // As long as it was recorded: its frames a tenth of a second each.
    const int count = std::atoi(probe("nb_read_frames").c_str());
    // Frames sent are not necessarily frames recorded, so half of the 40 is enough here. The
    // duration is then checked against the count really found in the file. An empty ffprobe answer
    // gives 0 and fails.
    EXPECT_GE(count, 20);
    // ffprobe writes "2.400000" whatever the locale: read as the client reads
    // a peer's number, not through the C library's decimal sign.
    const std::string duration = probe("duration");
    const kvtext::decimal_read seconds = kvtext::read_decimal(duration.c_str());
    // A stop position equal to the start means no number was read at all. The next check wants the
    // stop at the newline, so that the whole text was taken as the number.
    ASSERT_NE(seconds.stop, duration.c_str()) << duration;
    EXPECT_EQ(*seconds.stop, '\n') << duration << " read only in part";
    // With 24 frames the file must last 2.4 seconds. Declared at 25 a second the same frames would
    // last 0.96, far outside the tolerance of 0.05.
    EXPECT_NEAR(seconds.value, count / 10.0, 0.05) << duration;
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder);
}

TEST_F(LivePeer, two_previews_of_one_channel_share_the_stream_and_stop_apart)
{
    renderers.setKeepPixels(false);
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog first, second;
    int w1 = 0, w2 = 0;
    void *s1 = start_preview(device, R"({"channel":0,"stream type":"main stream"})", &w1, &first);
    // Names no stream type and still joins the first preview's stream, so a missing type means the
    // main stream. With another default the device would see a second open message and the count
    // below would be 2.
    void *s2 = start_preview(device, R"({"channel":0})", &w2, &second);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(s1, s2);
    ASSERT_TRUE(wait_until([&] { return pictures_in(&w1) >= 3 && pictures_in(&w2) >= 3; }));
    EXPECT_EQ(messages(kvnet::main_preview_open).size(), 1u);

    ASSERT_EQ(kv_stop_preview(s1), 0);
    const size_t stopped = pictures_in(&w1);
    const size_t running = pictures_in(&w2);
    // Five more pictures in the second window prove that the shared stream survived the first
    // stop. They also give the stopped window time in which a stray picture would have shown, so
    // no settle is needed.
    ASSERT_TRUE(wait_until([&] { return pictures_in(&w2) >= running + 5; }));
    EXPECT_EQ(pictures_in(&w1), stopped);
    EXPECT_EQ(kv_stop_preview(s2), 0);
}

// The session handle and the window stay the same across the switch; only the stream behind them
// is opened anew, which the device sees as a second open message.
TEST_F(LivePeer, switching_the_stream_type_keeps_the_window)
{
    renderers.setKeepPixels(false);
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    int window = 0;
    void *s = start_preview(device, R"({"channel":2,"stream type":"main stream"})", &window, &status);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(wait_until([&] { return pictures_in(&window) >= 2; }));

    // Same type: nothing changes.
    EXPECT_EQ(kv_switch_stream_type(s, R"({"stream type":"Main Stream"})"), 0);
    // The type is compared without regard to case, so neither spelling opens a stream and the
    // count stays at 1.
    EXPECT_EQ(kv_switch_stream_type(s, R"({"stream type":"main stream"})"), 0);
    EXPECT_EQ(messages(kvnet::main_preview_open).size(), 1u);
    // Valid JSON that is not an object is refused with -3, and the running stream is left alone.
    EXPECT_EQ(kv_switch_stream_type(s, "[\"sub stream\"]"), -3);

    EXPECT_EQ(kv_switch_stream_type(s, R"({"stream type":"zero channel stream"})"), 0);
    // The second open reaches the simulator on another thread, so it is waited for before opens[1]
    // is read.
    ASSERT_TRUE(wait_until([&] { return messages(kvnet::main_preview_open).size() == 2; }));
    const auto opens = messages(kvnet::main_preview_open);
    // The switch request named no channel: the 2 comes from the session as it was started.
    EXPECT_EQ(u32_at(opens[1].payload, 0), 2u);
    EXPECT_EQ(opens[1].payload[4], 4);
    const size_t before = pictures_in(&window);
    ASSERT_TRUE(wait_until([&] { return pictures_in(&window) >= before + 3; }));
    EXPECT_EQ(kv_stop_preview(s), 0);
}

// Shared between the test and the SDK's threads, hence the atomics. The answer starts at 0, so
// every frame is refused until the test sets it to 1.
struct FilterState {
    std::atomic<int> seen{0};
    std::atomic<int> answer{0};
    TextLog status;
};

int filter_frames(const char *frame, unsigned int length, void *user)
{
    auto *st = static_cast<FilterState *>(user);
    // Counts only buffers long enough for the 40-byte frame head. The answer is returned for every
    // call, counted or not.
    if (frame && length >= 40)
        ++st->seen;
    return st->answer.load();
}

TEST_F(LivePeer, frame_filter_decides_what_is_played)
{
    renderers.setKeepPixels(false);
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    FilterState st;
    int window = 0;
    // Filled by hand because the status callback and the filter share one user pointer, which must
    // be the FilterState here and not a TextLog.
    _preview_param_ p = preview_param(device, R"({"channel":0})", &window, &st);
    p.status_callback = [](const char *json, void *user) { static_cast<FilterState *>(user)->status.add(json); };
    p.frame_filter = &filter_frames;
    void *s = kv_start_preview(&p);
    ASSERT_NE(s, nullptr);
    // Refused frames: the stream events still arrive, the window stays black.
    ASSERT_TRUE(st.status.wait_for(status_text("network frame arrieved")));
    // Twenty frames must have gone through the filter before zero pictures says anything; checked
    // earlier, the window could be black only because nothing had come yet.
    ASSERT_TRUE(wait_until([&] { return st.seen.load() >= 20; }));
    EXPECT_EQ(pictures_in(&window), 0u);
    // Changed while the stream runs. The filter is asked again for later frames, so the pictures
    // begin without a restart.
    st.answer = 1;
    ASSERT_TRUE(wait_until([&] { return pictures_in(&window) >= 2; }));
    EXPECT_EQ(kv_stop_preview(s), 0);
}

struct PictureSink {
    std::atomic<int> count{0};
    static void cb(PICTURE_RENDER_INFO *info, void *user)
    {
        // A BMP begins with 'B' and has 54 bytes of headers, 14 for the file and 40 for the
        // picture, so a size above 54 means that pixel data follows.
        if (info && info->bmp && info->size > 54 && info->bmp[0] == 'B')
            ++static_cast<PictureSink *>(user)->count;
    }
};

// Uses one preview with both a window and a picture callback. The callback must receive pictures
// while the window's count stays at 0, so the two are alternatives and not copies.
TEST_F(LivePeer, picture_callback_takes_the_pictures_instead_of_the_window)
{
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    PictureSink sink;
    int window = 0;
    _preview_param_ p = preview_param(device, R"({"channel":0})", &window, &sink);
    // The field is an untyped pointer, so the compiler cannot check the signature. PictureSink::cb
    // has to keep exactly the parameters the player calls it with.
    p.picture_callback = reinterpret_cast<void *>(&PictureSink::cb);
    void *s = kv_start_preview(&p);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.count.load() >= 3; }));
    EXPECT_EQ(pictures_in(&window), 0u);
    EXPECT_EQ(kv_stop_preview(s), 0);
}

// Two logs behind one user pointer, so a zoom text can never be mistaken for a status text.
struct ZoomSink {
    TextLog status;
    TextLog zoom;
};

// After a real stream has opened, the test calls the session's callback entries itself, with the
// session handle as user. This reaches events that the simulator does not produce, and each text
// is logged before the call returns.
TEST_F(LivePeer, callbacks_of_a_running_preview)
{
    media.script_live(h264_fixture(), 1000);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    ZoomSink sink;
    int window = 0;
    _preview_param_ p = preview_param(device, R"({"channel":0})", &window, &sink);
    p.status_callback = [](const char *json, void *user) { static_cast<ZoomSink *>(user)->status.add(json); };
    p.zoom_callback = [](const char *json, void *user) { static_cast<ZoomSink *>(user)->zoom.add(json); };
    void *s = kv_start_preview(&p);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(sink.status.wait_for(status_text("network frame arrieved")));

    // The renderer holds the session's zoom entry.
    kv::RenderSettings settings;
    ASSERT_TRUE(renderers.settingsOf(&window, settings));
    EXPECT_EQ(settings.zoom_fn, reinterpret_cast<void *>(&preview::KvPLAY_ZOOM_CALLBACK_fun));
    // The zoom entry receives only this user pointer, so it must be the session's handle for the
    // text to reach the right caller.
    EXPECT_EQ(settings.zoom_user, s);
    // Picture width and height, then the left, top, width and height of the zoomed part. The
    // expected text has the keys in alphabetical order, so 1080 comes before 1920 and 540 before
    // 480.
    const KvPlayZoomCallbackInfo info{1920, 1080, 480, 270, 960, 540};
    preview::KvPLAY_ZOOM_CALLBACK_fun(&info, s);
    ASSERT_EQ(sink.zoom.size(), 1u);
    EXPECT_EQ(sink.zoom.texts()[0], "{\n\t\"picture height\" : 1080,\n\t\"picture width\" : 1920,\n\t\"zoom height\" : "
                                    "540,\n\t\"zoom left\" : 480,\n\t\"zoom top\" : 270,\n\t\"zoom width\" : 960\n}");

    // Events as the network SDK and the player report them.
    sink.status.clear();
    preview::KvNetPreviewStatusCallbackFun(200, s);
    preview::KvNetPreviewStatusCallbackFun(207, s);
    preview::KvNetPreviewStatusCallbackFun(204, s);
    preview::KvNetPreviewStatusCallbackFun(208, s);
    preview::PLAY_FUN_CALLBACK_FUN(99, s);
    preview::PLAY_FUN_CALLBACK_FUN(41, s);
    preview::PLAY_FUN_CALLBACK_V1_FUN("fps:25", s);
    // A null text is dropped: in the expected list "fps:25" is followed directly by the HTTP text.
    preview::PLAY_FUN_CALLBACK_V1_FUN(nullptr, s);
    preview::KvNetPreviewHttpStatusCallbackFun(R"({"status":"http stream"})", s);
    preview::KvNetPreviewHttpStatusCallbackFun(nullptr, s);
    preview::KvNetPreviewDataCallbackFun(nullptr, 0, nullptr);  // no session: dropped
    // Six status codes leave four texts after the filtering below. The player's text is wrapped as
    // a status, while the HTTP text passes as it came. The strings must match to the letter,
    // spelling included, because the GUI compares them.
    const std::vector<std::string> want = {status_text("preivew closed"), status_text("max preivew number"),
                                           status_text("unknown error"),  status_text("device lost"),
                                           status_text("fps:25"),         R"({"status":"http stream"})"};
    std::vector<std::string> got;
    for (const auto &t : sink.status.texts())
        // The running stream may still report its own arrival, first picture and
        // size.
        if (t != status_text("network frame arrieved") && t != status_text("render picture")
            && t.find("frame_info") == std::string::npos)
            got.push_back(t);
    // Compares the whole list, so a missing, extra or reordered text fails.
    EXPECT_EQ(got, want);
    EXPECT_EQ(kv_stop_preview(s), 0);
}

TEST_F(LivePeer, failed_starts_return_null)
{
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    int window = 0;
    // The device is logged in, so only the request can be at fault: text that does not parse, an
    // array, a number and an empty string. None of them is a JSON object.
    for (const char *bad : {"not json", "[1,2]", "3", ""})
        EXPECT_EQ(start_preview(device, bad, &window, &status), nullptr) << bad;
    // The refusal comes before the network: the device never saw an open message.
    EXPECT_TRUE(messages(kvnet::main_preview_open).empty());

    // A device that is not logged in has no connection: the stream cannot open.
    void *offline = kv_create_device();
    EXPECT_EQ(start_preview(offline, R"({"channel":0})", &window, &status), nullptr);
    kv_destroy_device(offline);
    // A failed start is reported by the null result alone. Not even "start open stream" may reach
    // the callback.
    EXPECT_EQ(status.size(), 0u);
}

// ---------------------------------------------------------------------------
// PTZ

struct PtzDevice {
    // The handler runs on the simulator's side while the test reads the list, so both take this
    // mutex.
    std::mutex mutex;
    std::vector<devsim::Received> got;
    std::vector<uint16_t> acks;  // answers in order; 0 once used up
    void script(devsim::DeviceSim &sim)
    {
        // The handler keeps a pointer to this object, so the object must live as long as PTZ
        // commands can arrive.
        sim.on(101, [this](const devsim::Received &m, devsim::Link &) {
            std::lock_guard<std::mutex> g(mutex);
            got.push_back(m);
            // The message was already added, so its own answer is at size - 1. With {0, 50, 7} the
            // second command is answered 50 and a fourth one 0.
            const uint16_t ack = got.size() <= acks.size() ? acks[got.size() - 1] : 0;
            return devsim::Action::answer(m, ack);
        });
    }
    // Returns a copy made under the lock, so the caller can index it while more commands arrive.
    std::vector<devsim::Received> received()
    {
        std::lock_guard<std::mutex> g(mutex);
        return got;
    }
};

// Builds the expected PTZ payload: the channel, then the given parts, padded with zeros to 44
// bytes. Channel 1 with the parts 0 and 5 gives 01 00 00 00, 00 00 00 00, 05 00 00 00 and 32 zero
// bytes. Parts of more than 40 bytes in total would be cut off.
Bytes ptz_record(uint32_t channel, std::initializer_list<Bytes> parts)
{
    Bytes b = peer_le32(channel);
    for (const Bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    b.resize(44, 0);
    return b;
}

TEST_F(LivePeer, ptz_commands_reach_the_device_with_their_code_and_record)
{
    PtzDevice ptz;
    // One answer for each command that reaches the device: 0 makes the first call return 0, 50
    // becomes -18 and 7 becomes -1.
    ptz.acks = {0, 50, 7};
    ptz.script(dev.sim());
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"normal","channel":1,"speed":5,"operation":"zoom in","flag":"start"})"),
              0);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"preset","channel":1,"index":0,"operation":"call"})"), -18);
    EXPECT_EQ(kv_new_ptz_control(device, R"({"ptz type":"normal","channel":1,"operation":"focus far","flag":"start"})"),
              -1);
    // An unknown operation gives -12 and a request that is no object gives -3. Neither is sent,
    // which is why the device ends up with three commands and not five.
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"normal","operation":"spin"})"), -12);
    EXPECT_EQ(kv_ptz_control(device, "[]"), -3);
    const auto got = ptz.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].head.sub, 11);
    // After the channel come the 0 of "start" and the speed 5. The focus command below, sent
    // through kv_new_ptz_control, carries 1 for the same "start" and no speed.
    EXPECT_EQ(got[0].payload, ptz_record(1, {peer_le32(0), peer_le32(5)}));
    EXPECT_EQ(got[1].head.sub, 93);
    EXPECT_EQ(got[1].payload, ptz_record(1, {peer_le32(1)}));
    EXPECT_EQ(got[2].head.sub, 104);
    EXPECT_EQ(got[2].payload, ptz_record(1, {peer_le32(1)}));
}

// A cruise start takes two commands, the list with code 53 and the start with code 54. The second
// may go out only when the first was accepted, or the device would run a cruise whose list it had
// refused.
TEST_F(LivePeer, refused_cruise_list_sends_nothing_more)
{
    PtzDevice ptz;
    ptz.acks = {50};
    ptz.script(dev.sim());
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"ptzcruise","channel":0,"flag":"start","time":5,"PpCount":2,
                                         "Ppsarray":[3,4]})"),
              -18);
    ASSERT_EQ(ptz.received().size(), 1u);
    EXPECT_EQ(ptz.received()[0].head.sub, 53);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"ptzcruise","channel":0,"flag":"start","PpCount":2,
                                         "Ppsarray":[3,4]})"),
              0);
    const auto got = ptz.received();
    // One command from the refused call and two from the accepted one: 53, then 53 and 54. The
    // scripted 50 is used up by the first, so the others are answered 0.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].head.sub, 53);
    EXPECT_EQ(got[2].head.sub, 54);
    EXPECT_EQ(got[2].payload, ptz_record(0, {peer_le32(1)}));
}

// The PTZ version is taken from the login reply, so the same "zoom in" request that went out as
// code 11 before goes out as 103 after this second login.
TEST_F(LivePeer, new_ptz_version_from_the_login_reply_changes_the_codes)
{
    PtzDevice ptz;
    ptz.script(dev.sim());
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    // Log in again to a device whose login reply reports PTZ version 1.
    Bytes reply = kvwraptest::login_reply_payload(dev.facts());
    reply[452] = 1;
    // Replaces the simulator's own login handler. The reply is captured by value, because the
    // handler can run after this scope has moved on.
    dev.sim().on(kvnet::main_login_default, [reply](const devsim::Received &msg, devsim::Link &) {
        // The login takes two rounds. The opening message is answered with the SRP demand and the
        // mode in bytes 4 to 7 of the payload; the message that follows gets the changed reply.
        if (msg.payload.size() == kvnet::login_extended_size && msg.payload[0] == 0) {
            Bytes p(8, 0);
            std::memcpy(p.data() + 4, peer_le32(uint32_t(kvnet::mode_srp_gcm)).data(), 4);
            return devsim::Action::answer(msg, kvnet::ack_srp_required, p);
        }
        return devsim::Action::answer(msg, 0, reply);
    });
    // Without this the wait below would be met at once by the "success" of the first login, and
    // the commands could go out before the new version is known.
    dev.status().clear();
    ASSERT_EQ(dev.start_login(dev.login_json()), 0);
    ASSERT_TRUE(dev.status().wait_containing("\"status\" : \"success\"")) << dev.status().joined();

    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"normal","operation":"zoom in","flag":"start"})"), 0);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"normal","operation":"left","flag":"stop"})"), 0);
    // This call and the next end with -12 before anything is sent, so the device counts only the
    // two commands above.
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"preset","operation":"call"})"), -12);
    EXPECT_EQ(kv_ptz_control(device, R"({"ptz type":"cruise","flag":"start"})"), -12);
    const auto got = ptz.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].head.sub, 103);
    EXPECT_EQ(got[0].payload, ptz_record(0, {peer_le32(1)}));
    EXPECT_EQ(got[1].head.sub, 3);
    // In these records 1 stands for "start" and 2 for "stop". The channel is 0 because the
    // requests name none.
    EXPECT_EQ(got[1].payload, ptz_record(0, {peer_le32(2)}));
}

// Shows the order of the checks. The shape of the JSON comes first, so an array, a number or a
// string gives -3 even offline. A proper object gets as far as the missing connection: -12 for PTZ
// and -13 for a capture.
TEST_F(LivePeer, device_without_connection)
{
    void *offline = kv_create_device();
    EXPECT_EQ(kv_ptz_control(offline, R"({"ptz type":"normal","operation":"up","flag":"start"})"), -12);
    EXPECT_EQ(kv_new_ptz_control(offline, R"({"ptz type":"normal","operation":"zoom in","flag":"start"})"), -12);
    EXPECT_EQ(kv_capture_picture_from_device(offline, R"({"channel":1,"picture name":"/tmp/x.jpg"})"), -13);
    EXPECT_EQ(kv_capture_picture_from_device(offline, "[]"), -3);
    EXPECT_EQ(kv_ptz_control(offline, "7"), -3);
    EXPECT_EQ(kv_new_ptz_control(offline, "\"x\""), -3);
    kv_destroy_device(offline);
}

// ---------------------------------------------------------------------------
// Picture taken by the device

TEST_F(LivePeer, capture_on_the_device_writes_the_picture_file)
{
    const Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 'p', 'i', 'c', 't', 'u', 'r', 'e', 0xFF, 0xD9};
    std::mutex m;
    std::vector<devsim::Received> requests;
    dev.sim().on(306, [&](const devsim::Received &msg, devsim::Link &) {
        {
            // Locked only while the request is stored, since the handler runs beside the test; the
            // answer is built after the lock is released.
            std::lock_guard<std::mutex> g(m);
            requests.push_back(msg);
        }
        // The answer's payload holds only the picture's length, here 13 as 0D 00 00 00. The
        // picture itself follows as raw bytes, so the two have to agree.
        devsim::Action a = devsim::Action::answer(msg, 0, peer_le32(uint32_t(picture.size())));
        a.raw = picture;
        return a;
    });
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    const std::string path = ::testing::TempDir() + "live_device_capture.jpg";
    // Removes what an earlier run may have left, so the bytes read below can only come from this
    // capture.
    std::remove(path.c_str());
    Json::Value req(Json::objectValue);
    req["channel"] = 3;
    req["picture name"] = path;
    // The call returns once the file is written, so it can be read right away without polling.
    ASSERT_EQ(kv_capture_picture_from_device(device, Json::writeString(Json::StreamWriterBuilder(), req).c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, picture);
    std::lock_guard<std::mutex> g(m);
    ASSERT_EQ(requests.size(), 1u);
    // Protects the reads below: the channel lies at offset 8 of this record, not at its start as
    // in the preview and PTZ messages.
    ASSERT_GE(requests[0].payload.size(), 20u);
    EXPECT_EQ(u32_at(requests[0].payload, 8), 3u);
    EXPECT_EQ(u32_at(requests[0].payload, 12), 8u);
}

// The picture's path of 名 or 😀 reaches the device's record whole while it
// fits its 259 bytes, and the picture is written there; one byte more is
// refused (-22) before anything is asked of the device, where it was cut and
// the picture written under another name.
TEST_F(LivePeer, capture_on_the_device_takes_its_path_whole_or_not_at_all)
{
    const Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 'w', 'i', 'd', 'e', 0xFF, 0xD9};
    std::atomic<int> asked{0};
    dev.sim().on(306, [&](const devsim::Received &msg, devsim::Link &) {
        ++asked;
        devsim::Action a = devsim::Action::answer(msg, 0, peer_le32(uint32_t(picture.size())));
        a.raw = picture;
        return a;
    });
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    constexpr std::size_t kRoom = 259;
    for (const std::string &letter : kvtest::wideLetters()) {
        // The letter's byte length in the name gives each letter its own folder, 3 for 名 and 4 for
        // 😀.
        const std::string folder = ::testing::TempDir() + "live_capture_" + std::to_string(letter.size());
        ::mkdir(folder.c_str(), 0755);
        // One byte below the limit, exactly on it and one above: 258, 259 and 260.
        for (std::size_t bytes : {kRoom - 1, kRoom, kRoom + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            // The folder, then a name of letters ending in ".jpg".
            const std::string path = folder + "/" + kvtest::lettersOf(bytes - folder.size() - 1 - 4, letter) + ".jpg";
            // The length is made up of the folder, one slash, the letters and the four bytes of
            // ".jpg". With a folder of 30 bytes and a target of 259, 224 bytes are left for the
            // letters. The case is worthless if the sum is off by one, so it is checked.
            ASSERT_EQ(path.size(), bytes);
            std::remove(path.c_str());
            Json::Value req(Json::objectValue);
            req["channel"] = 1;
            req["picture name"] = path;
            // Taken for each path, because the counter runs on over all letters and lengths.
            const int before = asked;
            const int r = kv_capture_picture_from_device(device, Json::writeString(Json::StreamWriterBuilder(), req).c_str());
            if (bytes > kRoom) {
                EXPECT_EQ(r, -22);
                EXPECT_EQ(asked, before) << "nothing asked of the device";
                // The refused path has no file to read, and the checks below are for accepted
                // ones.
                continue;
            }
            ASSERT_EQ(r, 0);
            std::ifstream in(path, std::ios::binary);
            const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(written, picture);
        }
    }
}

// ---------------------------------------------------------------------------
// Talk

// Device audio the talk play instance can play: A-law, 8 kHz.
std::vector<devsim::Frame> device_voice(int count)
{
    std::vector<devsim::Frame> out;
    for (int i = 0; i < count; ++i) {
        // A 40-byte frame head and 960 bytes of sound. The fill value also lands in the head,
        // which is why the head is cleared before its fields are set.
        Bytes f(40 + 960, 0xD5);
        auto *h = reinterpret_cast<KvFrameHead *>(f.data());
        std::memset(h, 0, 40);
        std::memcpy(h->magic, "KvFm", 4);
        h->frame_type = 'A';
        h->encode_type = 1;
        h->FrameNo = uint32_t(i + 1);
        h->FrameSize = 960;
        // A-law has one byte per sample, so 960 bytes at 8000 samples a second last 120 ms, the
        // step of 120000 microseconds. The third frame is stamped 240000 after the base time.
        h->time_stamp = devsim::fixture_base_time_us + uint64_t(i) * 120000;
        h->time_stamp2 = h->time_stamp;
        h->AudioHead.sample_rate = 8000;
        h->AudioHead.channels = 1;
        h->AudioHead.bits_per_sample = 16;
        h->AudioHead.PackLen = 960;
        out.push_back(f);
    }
    return out;
}

// Everything a talk session's callbacks touch. The counters are atomic because frames arrive on
// SDK threads while the test polls, and the object must outlive the session that holds its
// address.
struct TalkCaller {
    TextLog status;
    std::atomic<int> frames{0};
    std::atomic<int> accept{1};
    static int on_frame(const char *frame, unsigned int length, void *user)
    {
        auto *c = static_cast<TalkCaller *>(user);
        // Byte 4 of the frame head is the frame type. The length is checked first, so that a short
        // buffer is never read.
        if (frame && length >= 40 && frame[4] == 'A')
            ++c->frames;
        return c->accept.load();
    }
};

void *start_talk(void *device, const std::string &json, TalkCaller &caller)
{
    talk_to_device_param p;
    std::memset(&p, 0, sizeof p);
    p.device = device;
    // Borrowed from the argument, which is often a temporary: it is valid during the start call
    // and gone soon after.
    p.json = json.c_str();
    p.status_callback = [](const char *text, void *user) { static_cast<TalkCaller *>(user)->status.add(text); };
    p.frame_callback = &TalkCaller::on_frame;
    p.user = &caller;
    return kv_start_talk_to_device_v1(&p);
}

// The device's AAC voice: the ADTS frames of a tone ffmpeg encoded, one
// frame each, as devices send them.
std::vector<devsim::Frame> device_aac_voice(const std::string &path)
{
    // Encodes two seconds of a 440 Hz tone at 8000 samples a second. The ADTS form puts a header
    // with a length before each frame, which lets the loop below cut the file into frames.
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                            "sine=frequency=440:sample_rate=8000 -t 2 -c:a aac -b:a 32k -f adts " + path;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    const Bytes s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<devsim::Frame> out;
    for (size_t at = 0; at + 7 <= s.size() && s[at] == 0xFF;) {
        // The ADTS frame length has 13 bits: the low two of byte 3, all of byte 4 and the top
        // three of byte 5. Low bits 0 with 0x20 and 0x7F give 256 + 3 = 259. It includes the
        // header itself.
        const size_t len = (size_t(s[at + 3] & 0x03) << 11) | (size_t(s[at + 4]) << 3) | (s[at + 5] >> 5);
        // A length below the 7-byte header is malformed, and a length of 0 would keep the loop at
        // the same place for ever. A frame that runs past the end of the file is left out.
        if (len < 7 || at + len > s.size())
            break;
        Bytes f(40, 0);
        auto *h = reinterpret_cast<KvFrameHead *>(f.data());
        std::memcpy(h->magic, "KvFm", 4);
        h->frame_type = 'A';
        h->encode_type = 10;
        h->FrameNo = uint32_t(out.size() + 1);
        h->FrameSize = uint32_t(len);
        // An AAC frame holds 1024 samples, which last 128 ms at 8000 a second.
        h->time_stamp = devsim::fixture_base_time_us + uint64_t(out.size()) * 128000;
        h->time_stamp2 = h->time_stamp;
        h->AudioHead.sample_rate = 8000;
        h->AudioHead.channels = 1;
        h->AudioHead.bits_per_sample = 16;
        // Narrowed to 16 bits without loss, since a 13-bit length is at most 8191.
        h->AudioHead.PackLen = uint16_t(len);
        f.insert(f.end(), s.begin() + long(at), s.begin() + long(at + len));
        out.push_back(f);
        at += len;
    }
    return out;
}

// Talk in "aac lc" both ways: the device's AAC voice is heard, and what the
// caller says reaches the device as AAC frames, one ADTS frame each.
TEST_F(LivePeer, aac_talk_plays_the_device_and_sends_aac_frames)
{
    // The process id keeps test runs that go on at the same time from writing the same file.
    const std::string voicePath = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                  "/kv_live_peer_aac_voice_" + std::to_string(::getpid()) + ".aac";
    const auto voice = device_aac_voice(voicePath);
    // The frames are already in memory, so the file can go before any check ends the test.
    std::remove(voicePath.c_str());
    ASSERT_GE(voice.size(), 10u);
    media.script_talk(voice);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TalkCaller caller;
    void *t = start_talk(device, R"({"talk mode":"full duplex","audio format":"aac lc","disable record":true})",
                         caller);
    ASSERT_NE(t, nullptr) << caller.status.joined();
    ASSERT_TRUE(wait_until([&] { return caller.frames.load() >= 1; }));

    // 12288 bytes are 6144 samples of 16 bits, or six AAC frames of 1024. Only three are waited
    // for, so the test does not depend on the encoder giving out its last ones.
    Bytes pcm(2048 * 6, 0);
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto v = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i / 2) / 8000));
        pcm[i] = uint8_t(v);
        // The high byte is taken from the unsigned value, so negative samples split cleanly: -2
        // becomes FE FF.
        pcm[i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    talk_send_record_data_param send{t, reinterpret_cast<const char *>(pcm.data()), uint32_t(pcm.size())};
    EXPECT_EQ(kv_talk_send_record_data(&send), 0);
    ASSERT_TRUE(dev.sim().wait_frames(3, kvwraptest::wait_ms));
    for (const auto &sent : dev.sim().received_frames()) {
        // Guards the reads of the ADTS header, which starts right after the 40-byte frame head.
        ASSERT_GE(sent.frame.size(), 40u + 7u);
        const auto &h = *reinterpret_cast<const KvFrameHead *>(sent.frame.data());
        EXPECT_EQ(h.frame_type, 'A');
        EXPECT_EQ(h.encode_type, 10);
        EXPECT_EQ(h.AudioHead.PackLen, h.FrameSize);
        EXPECT_EQ(sent.frame[40], 0xFF); // ADTS sync word
        // The mask keeps the last four sync bits and the two layer bits and ignores the MPEG
        // version and checksum bits, so both 0xF1 and 0xF9 pass.
        EXPECT_EQ(sent.frame[41] & 0xF6, 0xF0);
    }
    // The device's AAC voice reaches the speaker.
    ASSERT_TRUE(wait_until([&] {
        // The log is filled by the playing side, so its size may be read only under its own mutex.
        std::lock_guard<std::mutex> g(audio.log().mutex);
        return audio.log().played.size() > 960u * 4;
    }));
    EXPECT_EQ(kv_stop_talk(t), 0);
}

struct PeerTalkCase {
    const char *name;
    bool enableDb;
    int accept;     // what the received-frame callback answers
};

// Adds the case parameter to the LivePeer fixture, so every case runs with a fresh device and
// fresh sinks.
class TalkPeer : public LivePeer, public ::testing::WithParamInterface<PeerTalkCase> {};

TEST_P(TalkPeer, audio_goes_both_ways_and_levels_are_reported_when_asked)
{
    const PeerTalkCase c = GetParam();
    const auto voice = device_voice(30);
    media.script_talk(voice);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TalkCaller caller;
    caller.accept = c.accept;
    Json::Value req(Json::objectValue);
    req["channel"] = 2;
    req["talk mode"] = "full duplex";
    req["disable record"] = true;
    req["enable db"] = c.enableDb;
    void *t = start_talk(device, Json::writeString(Json::StreamWriterBuilder(), req), caller);
    ASSERT_NE(t, nullptr);

    // Once the device's voice flows, the link is open: audio the caller
    // supplies is encoded and sent to the device.
    ASSERT_TRUE(wait_until([&] { return caller.frames.load() >= 1; }));
    Bytes pcm(1920 * 4, 0);
    for (size_t i = 0; i < pcm.size(); i += 2)
        pcm[i + 1] = uint8_t(i * 7);
    talk_send_record_data_param send{t, reinterpret_cast<const char *>(pcm.data()), uint32_t(pcm.size())};
    EXPECT_EQ(kv_talk_send_record_data(&send), 0);
    ASSERT_TRUE(dev.sim().wait_frames(1, kvwraptest::wait_ms));
    const auto sent = dev.sim().received_frames();
    EXPECT_EQ(sent[0].frame[4], 'A');
    EXPECT_EQ(sent[0].frame[5], 1);  // G.711 A-law

    // The device's voice reaches the caller's frame callback, and the speaker only when it lets it.
    ASSERT_TRUE(wait_until([&] { return caller.frames.load() >= int(voice.size()); }));
    if (c.accept == 1) {
        ASSERT_TRUE(wait_until([&] {
            std::lock_guard<std::mutex> g(audio.log().mutex);
            return !audio.log().played.empty();
        }));
    } else {
        // Sleeps before taking the lock. Held during the wait, the mutex would keep the player
        // from logging sound and could hide the very thing the check looks for.
        settle();
        std::lock_guard<std::mutex> g(audio.log().mutex);
        EXPECT_TRUE(audio.log().played.empty());
    }

    // Besides the levels only "talk close" may come: the device stops
    // sending after its clip and the link times out.
    const std::regex level("\\{\"record db\": [0-9]+, \"play db\": 0\\}");
    // Counts the level texts and fails on any other text except "talk close", so each call also
    // checks the whole log.
    auto levels = [&] {
        size_t n = 0;
        for (const auto &text : caller.status.texts()) {
            if (std::regex_match(text, level))
                ++n;
            else
                EXPECT_EQ(text, status_text("talk close"));
        }
        return n;
    };
    if (c.enableDb) {
        // The levels come from the sound sent above and arrive later on another thread, so one is
        // waited for before they are counted.
        ASSERT_TRUE(caller.status.wait_containing("record db")) << caller.status.joined();
        EXPECT_GE(levels(), 1u);
    } else {
        settle();
        EXPECT_EQ(levels(), 0u) << caller.status.joined();
    }

    const auto opens = messages(kvnet::main_talk_full_duplex);
    ASSERT_EQ(opens.size(), 1u);
    // The talk request holds its channel at offset 8, here the 2 given in the JSON.
    EXPECT_EQ(u32_at(opens[0].payload, 8), 2u);

    EXPECT_EQ(kv_stop_talk(t), 0);
    const size_t texts = caller.status.size();
    settle();
    EXPECT_EQ(caller.status.size(), texts);
}

// The middle value switches the level texts on, the last is the callback's answer. The name
// becomes part of the test's name, so it must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, TalkPeer,
                         ::testing::Values(PeerTalkCase{"levels_played", true, 1}, PeerTalkCase{"quiet_played", false, 1},
                                           PeerTalkCase{"levels_refused_frames", true, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LivePeer, talk_stopped_while_the_device_speaks_gets_nothing_more)
{
    // A long clip sent without pause: the stop lands while frames still arrive.
    media.script_talk(device_voice(3000));
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TalkCaller caller;
    Json::Value req(Json::objectValue);
    req["channel"] = 2;
    req["talk mode"] = "full duplex";
    req["disable record"] = true;
    req["enable db"] = true;
    void *t = start_talk(device, Json::writeString(Json::StreamWriterBuilder(), req), caller);
    ASSERT_NE(t, nullptr);
    // Stopped even if no frame came: the caller's state must outlive the session.
    EXPECT_TRUE(wait_until([&] { return caller.frames.load() >= 3; })) << caller.status.joined();
    EXPECT_EQ(kv_stop_talk(t), 0);
    // Read after the stop has returned, so each later callback counts as one too many, although
    // most of the clip is still unsent.
    const int frames = caller.frames.load();
    const size_t texts = caller.status.size();
    settle();
    EXPECT_EQ(caller.frames.load(), frames);
    EXPECT_EQ(caller.status.size(), texts);
}

// Each mode must open its own message type. A mode text that is not known falls back to half
// duplex, so that message is expected twice.
TEST_F(LivePeer, talk_modes_open_their_message)
{
    media.script_talk({});
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    const std::pair<const char *, uint16_t> modes[] = {
        {"half duplex", kvnet::main_talk_half_duplex},
        {"old mode", kvnet::main_talk_old},
        {"analogue audio", kvnet::main_talk_analog},
        {"anything else", kvnet::main_talk_half_duplex},
    };
    size_t halfDuplex = 0;
    for (const auto &m : modes) {
        TextLog status;
        Json::Value req(Json::objectValue);
        req["talk mode"] = m.first;
        req["disable record"] = true;
        const std::string json = Json::writeString(Json::StreamWriterBuilder(), req);
        void *t = kv_start_talk_to_channel(device, json.c_str(), &on_text, &status);
        ASSERT_NE(t, nullptr) << m.first;
        if (m.second == kvnet::main_talk_half_duplex)
            ++halfDuplex;
        // The simulator keeps its messages over the whole test. The first half duplex round
        // therefore expects 1 in total and the last one 2, while the other modes occur once.
        const size_t want = m.second == kvnet::main_talk_half_duplex ? halfDuplex : 1;
        EXPECT_TRUE(wait_until([&] { return messages(m.second).size() == want; })) << m.first;
        // Stopped within the round, because the session writes to the TextLog that ends with it.
        EXPECT_EQ(kv_stop_talk(t), 0);
    }
}

// The start returns a session although the device refuses: the refusal comes later, as a status
// text. The handle still has to be stopped.
TEST_F(LivePeer, busy_device_reports_talk_close_once)
{
    media.script_talk({}, kvnet::ack_talk_busy);
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    void *t = kv_start_talk_to_device(device, R"({"talk mode":"full duplex","disable record":true})", &on_text,
                                      &status);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(status.wait_for(status_text("talk close")));
    // Gives a second "talk close" time to arrive; the comparison below accepts exactly one.
    settle();
    EXPECT_EQ(status.texts(), std::vector<std::string>{status_text("talk close")});
    EXPECT_EQ(kv_stop_talk(t), 0);
}

// Covers the three places a start can fail: the request, the encoder and the connection. Each
// gives null without a status text, so a caller learns of it from the result alone.
TEST_F(LivePeer, talk_start_failures_return_null)
{
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    EXPECT_EQ(kv_start_talk_to_device(device, "{talk", &on_text, &status), nullptr);
    EXPECT_EQ(kv_start_talk_to_device(device, "[]", &on_text, &status), nullptr);
    // The player has no AAC encoder for 7000 Hz: everything started is stopped again.
    media.script_talk({});
    EXPECT_EQ(kv_start_talk_to_device(device, R"({"audio format":"aac lc","sample rate":7000,"disable record":true})",
                                      &on_text, &status),
              nullptr);
    void *offline = kv_create_device();
    EXPECT_EQ(kv_start_talk_to_device(offline, R"({"talk mode":"full duplex"})", &on_text, &status), nullptr);
    kv_destroy_device(offline);
    EXPECT_EQ(status.size(), 0u);
}

// Passes a talk session to the calls it has to refuse, then raises its callbacks directly to see
// which of them reach the caller.
TEST_F(LivePeer, talk_session_operations)
{
    media.script_talk({});
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    void *t = kv_start_talk_to_device(device, R"({"talk mode":"full duplex","disable record":true})", &on_text,
                                      &status);
    ASSERT_NE(t, nullptr);
    // Null data with a length of 10 is refused, so the length is never used to read from it.
    talk_send_record_data_param nothing{t, nullptr, 10};
    EXPECT_EQ(kv_talk_send_record_data(&nothing), -1);
    // This and the next call belong to stream and play sessions. A talk handle is told apart from
    // those and gets -1.
    EXPECT_EQ(kv_switch_stream_type(t, R"({"stream type":"sub stream"})"), -1);
    EXPECT_EQ(kv_set_play_mode(t, "{}"), -1);

    // Only 350 of the talk status codes is reported; HTTP texts pass unchanged.
    ASSERT_TRUE(wait_until([&] { return messages(kvnet::main_talk_full_duplex).size() == 1; }));
    status.clear();
    talk::KvNetDualtalkStatusCallbackFun(351, t);
    talk::KvNetDualtalkStatusCallbackFun(KvNetMsgDualtalkClosed, t);
    talk::KvNetDualtalkHttpStatusCallbackFun(R"({"status":"talk busy"})", t);
    talk::KvNetDualtalkHttpStatusCallbackFun(nullptr, t);
    talk::AudioDbCallbackFun(55, 0, t);  // "enable db" was not asked for
    // (The idle link may also time out and report "talk close" itself.)
    size_t closes = 0, http = 0;
    for (const auto &text : status.texts()) {
        if (text == status_text("talk close"))
            ++closes;
        else if (text == R"({"status":"talk busy"})")
            ++http;
        else
            ADD_FAILURE() << text;
    }
    // At least one, because the idle link may add its own. The HTTP text has no other source here,
    // so it must come exactly once, and whatever the other calls might log ends in ADD_FAILURE.
    EXPECT_GE(closes, 1u);
    EXPECT_EQ(http, 1u);
    EXPECT_EQ(kv_stop_talk(t), 0);
}

// A talk session that the device's logout deleted is refused like a null
// one when the caller still sends with its handle.
TEST_F(LivePeer, sending_to_a_talk_its_device_logout_deleted_is_refused)
{
    media.script_talk({});
    void *device = dev.login();
    ASSERT_NE(device, nullptr);
    TextLog status;
    void *t = kv_start_talk_to_device(device, R"({"talk mode":"full duplex","disable record":true})", &on_text,
                                      &status);
    ASSERT_NE(t, nullptr);
    // The logout deletes the sessions of the device, so from here on the handle is only a stale
    // address.
    ASSERT_EQ(kv_device_logout(device), 0);
    const Bytes pcm(960, 0);
    talk_send_record_data_param send{t, reinterpret_cast<const char *>(pcm.data()), uint32_t(pcm.size())};
    // The handle must be recognised as gone without being read. The result is -5, unlike the -1 a
    // live talk session gives for null data, and stopping it again is refused the same way.
    EXPECT_EQ(kv_talk_send_record_data(&send), -5);
    EXPECT_EQ(kv_stop_talk(t), -5);
}

} // namespace
