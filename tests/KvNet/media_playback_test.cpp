// Remote playback against the simulated device: every play mode, pause and
// more, the end of the recording, refusals, and the reopen at the last key
// frame after a broken stream.
#include "remote_playback.h"
#include "media_session_util.h"

#include <ctime>
#include <string>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

KvNetRecordPlayParamEx play_param(Sink &sink, std::uint8_t mode = 0)
{
    KvNetRecordPlayParamEx p = play_span(sink, 2, {2024, 5, 7, 10, 15, 0, 0}, {2024, 5, 7, 11, 0, 0, 0});
    p.record_type = 0xFF;
    p.play_mode = mode;
    p.stream_type = 0;
    p.open_value = 0x1234;
    return p;
}

std::vector<Frame> fixture()
{
    return devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
}

// The frames a play mode selects from the recording.
std::vector<Frame> expected_for_mode(const std::vector<Frame> &all, int mode)
{
    if (mode == 0)
        return all;
    std::vector<Frame> keys;
    for (const Frame &f : all)
        if (f[4] == 'I')
            keys.push_back(f);
    int step = mode <= 9 ? mode : mode - 19;
    if (mode >= 20)
        std::reverse(keys.begin(), keys.end());
    std::vector<Frame> out;
    for (std::size_t i = 0; i < keys.size(); i += std::size_t(step))
        out.push_back(keys[i]);
    return out;
}

struct ModeCase {
    int mode;
    LinkForm form;
};

class PlaybackModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PlaybackModeTest, plays_the_frames_of_the_mode_to_the_end)
{
    const ModeCase c = GetParam();
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all);
    ASSERT_TRUE(d.login(c.form));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s, std::uint8_t(c.mode));
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(KvNetMsgRecordPlayIFrameEnd) >= 1; }));
    ASSERT_TRUE(wait_until([&] { return s.ends >= 1; }));
    KvNetStopRecordPlay(&h);
    EXPECT_EQ(h, nullptr);
    media.stop();

    const std::vector<Frame> want = expected_for_mode(all, c.mode);
    const std::vector<Frame> got = s.frame_list();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "frame " << i;
    const auto codes = s.code_list();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 303u);
    EXPECT_EQ(codes[1], 304u);
    EXPECT_EQ(codes[2], 324u);

    const auto opens = d.messages(kvnet::main_playback_open);
    ASSERT_EQ(opens.size(), 1u);
    const auto &op = opens[0].payload;
    ASSERT_EQ(op.size(), kvnet::playback_open_payload_size);
    EXPECT_EQ(kvnet::get_u32(op.data() + 4), 2u);
    EXPECT_EQ(kvnet::get_u32(op.data() + 8), 0xFFu);
    EXPECT_EQ(kvnet::get_u16(op.data() + 12), 2024);
    EXPECT_EQ(kvnet::get_u32(op.data() + 64), 0x1234u);
    const bool reverse = c.mode >= 20;
    EXPECT_EQ(op[16], reverse ? 0 : 10);
    EXPECT_EQ(op[17], reverse ? 0 : 15);

    const auto controls = d.messages(kvnet::main_playback_control);
    if (c.mode == 0) {
        EXPECT_TRUE(controls.empty());
    } else {
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].head.sub, c.mode);
        EXPECT_EQ(controls[0].payload.size(), reverse ? 16u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaybackModeTest,
                         ::testing::Values(ModeCase{0, LinkForm::Sealed}, ModeCase{1, LinkForm::Sealed},
                                           ModeCase{3, LinkForm::Sealed}, ModeCase{20, LinkForm::Sealed},
                                           ModeCase{22, LinkForm::Sealed}, ModeCase{0, LinkForm::Plain},
                                           ModeCase{2, LinkForm::Plain}, ModeCase{21, LinkForm::Scrambled}),
                         [](const ::testing::TestParamInfo<ModeCase> &i) {
                             return "mode" + std::to_string(i.param.mode) + "_" + form_name(i.param.form);
                         });

TEST(PlaybackModes, log_texts_and_speed_controls)
{
    EXPECT_STREQ(kvnet::playback_mode_text(0), "normal");
    EXPECT_STREQ(kvnet::playback_mode_text(3), "I skip 2");
    EXPECT_STREQ(kvnet::playback_mode_text(15), "empty");
    EXPECT_STREQ(kvnet::playback_mode_text(26), "reverse I skip 6");
    EXPECT_STREQ(kvnet::playback_mode_text(27), "err msg");
    EXPECT_EQ(kvnet::playback_speed_control(0), 0);
    EXPECT_EQ(kvnet::playback_speed_control(9), 9);
    EXPECT_EQ(kvnet::playback_speed_control(12), 0);
    EXPECT_EQ(kvnet::playback_speed_control(20), -1);
    EXPECT_EQ(kvnet::playback_speed_control(26), -7);
}

// Each refusing open answer gives its status code, whether it ends the
// session, and the code's own name for the status log.
TEST(PlaybackModes, refusals_give_their_codes_finality_and_names)
{
    struct Row {
        std::uint16_t ack;
        std::uint32_t code;
        bool final_refusal;
        const char *name;
    };
    const Row rows[] = {
        {322, 306, true, "KvNetMsgRecordPlayDevicePlayback"}, {325, 307, true, "KvNetMsgRecordPlayHDDFormat"},
        {68, 308, true, "KvNetMsgNoBandWidth"},               {50, 310, true, "KvNetMsgNoPlaybackAuth"},
        {407, 310, true, "KvNetMsgNoPlaybackAuth"},           {360, 311, true, "KvNetMsgIsModifyHdd"},
        {409, 323, true, "KvMetMsgPreviewActivateFaile"},     {69, 325, false, "KvNetMsgOverMaxPlaybackNum"},
    };
    for (const Row &r : rows) {
        bool final_refusal = !r.final_refusal;
        const char *name = nullptr;
        EXPECT_EQ(kvnet::playback_refusal_status(r.ack, final_refusal, &name), r.code) << r.ack;
        EXPECT_EQ(final_refusal, r.final_refusal) << r.ack;
        ASSERT_NE(name, nullptr) << r.ack;
        EXPECT_STREQ(name, r.name) << r.ack;
    }
    bool final_refusal = true;
    EXPECT_EQ(kvnet::playback_refusal_status(1, final_refusal), 0u);
    EXPECT_FALSE(final_refusal);
}

class PlaybackPauseTest : public ::testing::TestWithParam<LinkForm> {};

TEST_P(PlaybackPauseTest, a_refused_frame_pauses_the_device_once_and_request_data_resumes_it)
{
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all);
    ASSERT_TRUE(d.login(GetParam()));
    Sink s;
    s.refuse_at = 4;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    // The device is told to pause after the refused frame.
    ASSERT_TRUE(wait_until([&] {
        for (const auto &m : d.messages(kvnet::main_playback_flow))
            if (m.head.sub == kvnet::sub_playback_pause)
                return true;
        return false;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t paused_at = s.frame_count();
    EXPECT_LT(paused_at, all.size());
    EXPECT_EQ(KvNetReqRecordData(h), 1);
    ASSERT_TRUE(wait_until([&] { return s.ends >= 1; }));
    KvNetStopRecordPlay(&h);
    media.stop();

    int pauses = 0;
    int mores = 0;
    for (const auto &m : d.messages(kvnet::main_playback_flow)) {
        pauses += m.head.sub == kvnet::sub_playback_pause;
        mores += m.head.sub == kvnet::sub_playback_more;
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_GE(mores, 2);
    EXPECT_EQ(s.frame_list(), all);
}

INSTANTIATE_TEST_SUITE_P(Forms, PlaybackPauseTest, ::testing::Values(LinkForm::Sealed, LinkForm::Plain),
                         [](const ::testing::TestParamInfo<LinkForm> &i) { return std::string(form_name(i.param)); });

TEST(RemotePlayback, reopens_at_the_last_key_frame_after_a_broken_stream)
{
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all, 0, 8);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    p.begin.minute = 0;
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return d.messages(kvnet::main_playback_open).size() >= 2; }));
    KvNetStopRecordPlay(&h);
    media.stop();
    EXPECT_GE(s.count(KvNetMsgRecordPlayClosed), 1);
    EXPECT_EQ(d.messages(kvnet::main_playback_open)[0].payload[17], 0);
    // The last key frame before the break was frame 6 (10:15:00.5 UTC).
    std::uint64_t key_time = 0;
    for (std::size_t i = 0; i < 8; ++i)
        if (all[i][4] == 'I')
            key_time = kvnet::get_u64(all[i].data() + 16);
    const std::time_t secs = std::time_t(key_time / 1000000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    const std::vector<std::uint8_t> second = d.messages(kvnet::main_playback_open)[1].payload;
    EXPECT_EQ(second[15], tm.tm_mday);
    EXPECT_EQ(second[16], tm.tm_hour);
    EXPECT_EQ(second[17], tm.tm_min);
    EXPECT_EQ(second[18], tm.tm_sec);
}

TEST(RemotePlayback, end_before_any_frame_gives_the_marker_then_the_end)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback({});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.ends >= 1 && s.count(309) >= 1; }));
    KvNetStopRecordPlay(&h);
    media.stop();
    std::lock_guard<std::mutex> lock(s.mutex);
    ASSERT_EQ(s.frames.size(), 1u);
    ASSERT_GE(s.lengths.size(), 2u);
    EXPECT_EQ(s.lengths[0], 0u);
    EXPECT_EQ(kvnet::get_u32(s.frames[0].data() + 8), 1u);
    EXPECT_EQ(s.lengths[1], 0u);
}

TEST(RemotePlayback, no_data_reports_301_and_ends_the_data)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(fixture(), 0, 0, true);
    ASSERT_TRUE(d.login(LinkForm::Plain));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(301) >= 1 && s.ends >= 1; }));
    // With the data ended a request for more asks nothing.
    EXPECT_EQ(KvNetReqRecordData(h), 0);
    KvNetStopRecordPlay(&h);
    media.stop();
}

struct PlaybackRefusal {
    std::uint16_t ack;
    std::uint32_t code;
    bool retried;
};

class PlaybackRefusalTest : public ::testing::TestWithParam<PlaybackRefusal> {};

TEST_P(PlaybackRefusalTest, final_refusals_end_the_session_others_retry)
{
    const PlaybackRefusal c = GetParam();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(fixture(), c.ack);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(c.code) >= 1 && s.count(305) >= 1; }));
    if (c.retried) {
        EXPECT_TRUE(wait_until([&] { return d.messages(kvnet::main_playback_open).size() >= 2; }));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    KvNetStopRecordPlay(&h);
    media.stop();
    if (!c.retried) {
        EXPECT_EQ(d.messages(kvnet::main_playback_open).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Acks, PlaybackRefusalTest,
                         ::testing::Values(PlaybackRefusal{407, 310, false}, PlaybackRefusal{50, 310, false},
                                           PlaybackRefusal{325, 307, false}, PlaybackRefusal{360, 311, false},
                                           PlaybackRefusal{69, 325, true},
                                           // Not in the table: only the failed open is told, and the
                                           // session tries again.
                                           PlaybackRefusal{1, 305, true}, PlaybackRefusal{999, 305, true}));

TEST(RemotePlayback, mode_change_marker_comes_before_the_first_frame)
{
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    p.seek_marker = 1;
    void *h = nullptr;
    ASSERT_NO_FATAL_FAILURE(play_to_the_end(d, p, s, h));
    KvNetStopRecordPlay(&h);
    media.stop();
    std::lock_guard<std::mutex> lock(s.mutex);
    ASSERT_GE(s.frames.size(), 2u);
    EXPECT_EQ(s.lengths[0], 0u);
    EXPECT_EQ(std::memcmp(s.frames[0].data(), all[0].data(), 7), 0);
    EXPECT_EQ(kvnet::get_u32(s.frames[0].data() + 8), 1u);
    EXPECT_EQ(kvnet::get_u32(s.frames[0].data() + 12), 0u);
    EXPECT_EQ(s.frames[1], all[0]);
}

TEST(RemotePlayback, older_start_forms_and_null_handles)
{
    EXPECT_EQ(KvNetStartRecordPlayV2(nullptr, nullptr), nullptr);
    EXPECT_EQ(KvNetStartRecordPlay(nullptr, nullptr), nullptr);
    EXPECT_EQ(KvNetReqRecordData(nullptr), 0);
    void *none = nullptr;
    KvNetStopRecordPlay(&none);
    KvNetStopRecordPlay(nullptr);

    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s, 1);
    // Only the first 64 bytes count: the play mode at 61 is kept, the rest zero.
    void *h = KvNetStartRecordPlay(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.ends >= 1; }));
    KvNetStopRecordPlay(&h);
    media.stop();
    EXPECT_EQ(s.frame_list(), expected_for_mode(all, 1));
    const auto opens = d.messages(kvnet::main_playback_open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(kvnet::get_u32(opens[0].payload.data() + 64), 0u);
}


// The device's stream events in both link forms (frame form: an envelope
// whose inner message is the event, without a frame head; pack form: a pack
// of that type): the statuses and deliveries of each, and no reopen after
// the end.
struct EventCase {
    const char *name;
    LinkForm form;
    bool no_data;         // the device answers the first request for data with event 2
    bool repos;           // ... then reports reposition done and plays on the next request
    bool close_after_end; // the device closes the link after the end of the recording
    long want_309;
    long want_301;
};

class PlaybackEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(PlaybackEventTest, events_give_the_statuses_and_deliveries_of_the_pack_form)
{
    const EventCase c = GetParam();
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all, 0, 0, c.no_data);
    media.set_playback_ending(c.close_after_end, c.repos, false);
    ASSERT_TRUE(d.login(c.form));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    if (c.no_data) {
        EXPECT_TRUE(wait_until([&] { return s.count(KvNetMsgRecordPlayNoData) == 1 && s.ends == 1; }));
        if (c.repos) {
            // Reposition done lifts the end of the data: the caller may ask again.
            EXPECT_TRUE(wait_until([&] { return KvNetReqRecordData(h) == 1; }));
        } else {
            EXPECT_EQ(KvNetReqRecordData(h), 0);
        }
    }
    if (c.want_309) {
        EXPECT_TRUE(wait_until([&] { return s.count(KvNetMsgRecordPlayIFrameEnd) >= 1 && s.ends >= 1 + c.no_data; }));
    }
    if (c.close_after_end) {
        EXPECT_TRUE(wait_until([&] { return s.count(KvNetMsgRecordPlayClosed) >= 1; }));
        // Time for a reopen that must not come.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    KvNetStopRecordPlay(&h);
    media.stop();

    EXPECT_EQ(s.count(KvNetMsgRecordPlayIFrameEnd), c.want_309);
    EXPECT_EQ(s.count(KvNetMsgRecordPlayNoData), c.want_301);
    EXPECT_EQ(s.count(KvNetMsgRecordPlayClosed), 1);
    EXPECT_EQ(s.count(KvNetMsgRecordPlayOpenStreamFail), 0);
    EXPECT_EQ(d.messages(kvnet::main_playback_open).size(), 1u);
    EXPECT_EQ(s.ends, long(c.want_309) + long(c.want_301));
    std::vector<Frame> want;
    if (c.no_data) {
        // The marker head (frame number 1, length 0) before the first end.
        std::vector<Frame> got = s.frame_list();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(frame_no(got[0]), 1u);
        EXPECT_EQ(got[0].size(), kvnet::frame_head_size);
        got.erase(got.begin());
        EXPECT_EQ(got, c.repos ? all : want);
    } else {
        EXPECT_EQ(s.frame_list(), all);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, PlaybackEventTest,
    ::testing::Values(EventCase{"end_of_recording_sealed", LinkForm::Sealed, false, false, false, 1, 0},
                      EventCase{"end_of_recording_plain", LinkForm::Plain, false, false, false, 1, 0},
                      EventCase{"end_then_closed_sealed", LinkForm::Sealed, false, false, true, 1, 0},
                      EventCase{"end_then_closed_plain", LinkForm::Plain, false, false, true, 1, 0},
                      EventCase{"no_data_sealed", LinkForm::Sealed, true, false, false, 0, 1},
                      EventCase{"no_data_plain", LinkForm::Plain, true, false, false, 0, 1},
                      EventCase{"reposition_done_sealed", LinkForm::Sealed, true, true, false, 1, 1},
                      EventCase{"reposition_done_plain", LinkForm::Plain, true, true, false, 1, 1}),
    [](const ::testing::TestParamInfo<EventCase> &i) { return std::string(i.param.name); });

// A device that accepts every reopen and gives no frame: the session stops
// reopening after a few opened streams and reports the end of the data when
// frames came before, else the failure.
struct EmptyReopenCase {
    const char *name;
    LinkForm form;
    int frames_first; // frames of the first link before it breaks (0: none at all)
};

class PlaybackEmptyReopenTest : public ::testing::TestWithParam<EmptyReopenCase> {};

TEST_P(PlaybackEmptyReopenTest, ends_after_a_bounded_number_of_opens)
{
    const EmptyReopenCase c = GetParam();
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all, 0, c.frames_first);
    media.set_playback_ending(false, false, true);
    if (c.frames_first == 0) {
        // Every link, the first too, is answered and closed at once.
        d.sim.on(kvnet::main_playback_open, [](const devsim::Received &msg, devsim::Link &) {
            devsim::Action a = devsim::Action::answer(msg, 0);
            a.drop_after = true;
            return a;
        });
    }
    ASSERT_TRUE(d.login(c.form));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s);
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    ASSERT_NE(h, nullptr);
    const std::uint32_t end_code = c.frames_first ? KvNetMsgRecordPlayNoData : KvNetMsgRecordPlayOpenStreamFail;
    EXPECT_TRUE(wait_until([&] { return s.count(end_code) >= 1; }));
    // Time for a reopen that must not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(kvtest::deadlineMs(50)));
    KvNetStopRecordPlay(&h);
    media.stop();

    const std::size_t empty = std::size_t(kvnet::playback_max_empty_opens);
    EXPECT_EQ(d.messages(kvnet::main_playback_open).size(), c.frames_first ? empty + 1 : empty);
    EXPECT_EQ(s.count(end_code), 1);
    EXPECT_EQ(s.count(KvNetMsgRecordPlayClosed), long(c.frames_first ? empty + 1 : empty));
    EXPECT_EQ(s.count(KvNetMsgRecordPlayIFrameEnd), 0);
    const std::vector<Frame> got = s.frame_list();
    EXPECT_EQ(got, std::vector<Frame>(all.begin(), all.begin() + c.frames_first));
    EXPECT_EQ(s.ends, c.frames_first ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, PlaybackEmptyReopenTest,
                         ::testing::Values(EmptyReopenCase{"never_a_frame_sealed", LinkForm::Sealed, 0},
                                           EmptyReopenCase{"never_a_frame_plain", LinkForm::Plain, 0},
                                           EmptyReopenCase{"frames_then_none_sealed", LinkForm::Sealed, 8},
                                           EmptyReopenCase{"frames_then_none_plain", LinkForm::Plain, 8}),
                         [](const ::testing::TestParamInfo<EmptyReopenCase> &i) { return std::string(i.param.name); });

// What a session prints to standard output for the field's logs: the open
// with the begin and end it sent, the control of a play mode, the first
// video frame of the stream and the end of the recording, each once.
struct PrintCase {
    int mode;
    LinkForm form;
    const char *control; // the control line, empty when the mode sends none
};

class PlaybackPrintTest : public ::testing::TestWithParam<PrintCase> {};

std::string utc_seconds(std::uint64_t us)
{
    const std::time_t t = std::time_t(us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    return b;
}

std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_P(PlaybackPrintTest, prints_open_control_first_frame_and_file_end)
{
    const PrintCase c = GetParam();
    const std::vector<Frame> all = fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_playback(all);
    ASSERT_TRUE(d.login(c.form));
    Sink s;
    KvNetRecordPlayParamEx p = play_param(s, std::uint8_t(c.mode));
    testing::internal::CaptureStdout();
    void *h = KvNetStartRecordPlayV2(d.handle, &p);
    EXPECT_NE(h, nullptr);
    const bool ended = wait_until([&] { return s.count(KvNetMsgRecordPlayIFrameEnd) >= 1 && s.ends >= 1; });
    KvNetStopRecordPlay(&h);
    const std::string out = testing::internal::GetCapturedStdout();
    media.stop();
    ASSERT_TRUE(ended);

    // Reverse modes open from the start of the begin day.
    const char *begin = c.mode >= 20 ? "2024-05-07 00:00:00" : "2024-05-07 10:15:00";
    EXPECT_EQ(occurrences(out, std::string("===vest start remote playback channel:2, begin:") + begin +
                                   ", end:2024-05-07 11:00:00\n"),
              1u)
        << out;
    if (*c.control)
        EXPECT_EQ(occurrences(out, c.control), 1u) << out;
    else
        EXPECT_EQ(occurrences(out, "===vest control remote playback"), 0u) << out;

    const std::vector<Frame> got = s.frame_list();
    ASSERT_FALSE(got.empty());
    const Frame &first = got.front();
    const std::uint64_t first_us = kvnet::get_u64(first.data() + 16);
    const std::string receive = "===vest receive remote playback channel:2, " + utc_seconds(first_us) +
                                ", is_repos:0, type:" + char(frame_kind(first)) +
                                ", no:" + std::to_string(frame_no(first)) + ", time:" + std::to_string(first_us) + "\n";
    EXPECT_EQ(occurrences(out, receive), 1u) << out;
    EXPECT_EQ(occurrences(out, "===vest receive remote playback"), 1u) << out;

    const Frame &last = got.back();
    const std::string file_end = std::string("===vest file_end remote playback channel:2, type:") +
                                 char(frame_kind(last)) + ", time:" + utc_seconds(kvnet::get_u64(last.data() + 16)) + "\n";
    EXPECT_EQ(occurrences(out, file_end), 1u) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlaybackPrintTest,
    ::testing::Values(PrintCase{0, LinkForm::Sealed, ""},
                      PrintCase{3, LinkForm::Plain, "===vest control remote playback channel:2, msg:I skip 2, ret:1\n"},
                      PrintCase{20, LinkForm::Sealed,
                                "===vest control remote playback channel:2, msg:reverse I continuous, "
                                "begin:2024-05-07 10:15:00, end:2024-05-07 11:00:00, result:1\n"}),
    [](const ::testing::TestParamInfo<PrintCase> &i) {
        return "mode" + std::to_string(i.param.mode) + "_" + form_name(i.param.form);
    });

} // namespace
