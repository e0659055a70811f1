// Live preview against the simulated device: every frame of the H.264 and
// H.265 fixtures in order and byte for byte in each link form, one stream
// shared by two callers, refusals, and the reconnect after a dropped link.
#include "live_preview.h"
#include "media_session_util.h"

using namespace mediatest;

// The protocol clock at its real speed: on the fast clock a stream's 15 s
// receive time-out is 300 ms, and a loaded machine that looks at the frames
// later than that sees the session close and open the stream again. No case
// here waits for a protocol time-out.
KV_TEST_ENVIRONMENT(kvnettest::RealTimeEnv);

namespace {

KvNetPreviewParam preview_param(Sink &sink, std::uint32_t channel = 0)
{
    KvNetPreviewParam p{};
    p.channel = channel;
    p.stream_type = 1;
    p.auto_reconnect = 1;
    p.data_callback = &Sink::on_frame;
    p.status_callback = &Sink::on_status;
    p.user = &sink;
    return p;
}

// The 96x64 H.264 fixture the tests that share one stream play.
std::vector<Frame> h264_fixture()
{
    return devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
}

struct LiveCase {
    const char *fixture;
    bool hevc;
    LinkForm form;
};

class LiveFixtureTest : public ::testing::TestWithParam<LiveCase> {};

TEST_P(LiveFixtureTest, delivers_every_frame_in_order_byte_for_byte)
{
    const LiveCase c = GetParam();
    const std::vector<Frame> fixture = devsim::load_video_fixture(devsim::fixture_path(c.fixture), c.hevc, 96, 64);
    ASSERT_GE(fixture.size(), 10u);
    ASSERT_EQ(frame_kind(fixture.front()), 'I');

    Device d;
    devsim::MediaDevice media(d.sim);
    // Twice through: the pack form delivers a frame when the next one starts.
    media.script_live(fixture, 2);
    ASSERT_TRUE(d.login(c.form));

    Sink sink;
    KvNetPreviewParam p = preview_param(sink, 3);
    void *h = KvNetStartPreviewV1(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return sink.frame_count() >= fixture.size(); }));
    KvNetStopPreview(d.handle, &h);
    EXPECT_EQ(h, nullptr);
    media.stop();

    const std::vector<Frame> got = sink.frame_list();
    for (std::size_t i = 0; i < fixture.size(); ++i) {
        ASSERT_EQ(got[i], fixture[i]) << "frame " << i;
    }
    const auto codes = sink.code_list();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], 201u);
    EXPECT_EQ(codes[1], 202u);
    EXPECT_EQ(codes[2], 209u);

    // The open request: main 71, channel, stream type and the login value.
    const auto opens = d.messages(kvnet::main_preview_open);
    ASSERT_EQ(opens.size(), 1u);
    ASSERT_EQ(opens[0].payload.size(), kvnet::preview_open_payload_size);
    EXPECT_EQ(kvnet::get_u32(opens[0].payload.data()), 3u);
    EXPECT_EQ(opens[0].payload[4], 1);
    EXPECT_EQ(opens[0].envelope, c.form == LinkForm::Sealed);
    EXPECT_EQ(opens[0].scrambled, c.form == LinkForm::Scrambled);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LiveFixtureTest,
                         ::testing::Values(LiveCase{"media_live.h264", false, LinkForm::Sealed},
                                           LiveCase{"media_live.h265", true, LinkForm::Sealed},
                                           LiveCase{"media_live.h264", false, LinkForm::Plain},
                                           LiveCase{"media_live.h265", true, LinkForm::Plain},
                                           LiveCase{"media_live.h264", false, LinkForm::Scrambled}),
                         [](const ::testing::TestParamInfo<LiveCase> &i) {
                             return std::string(i.param.hevc ? "h265_" : "h264_") + form_name(i.param.form);
                         });

TEST(LivePreview, two_callers_share_one_stream_and_the_late_one_starts_at_a_key_frame)
{
    const std::vector<Frame> fixture = h264_fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live(fixture, 50);
    ASSERT_TRUE(d.login(LinkForm::Sealed));

    Sink a, b;
    KvNetPreviewParam pa = preview_param(a);
    KvNetPreviewParam pb = preview_param(b);
    void *ha = KvNetStartPreviewV1(d.handle, &pa);
    ASSERT_NE(ha, nullptr);
    ASSERT_TRUE(wait_until([&] { return a.frame_count() >= 3; }));
    void *hb = KvNetStartPreviewV1(d.handle, &pb);
    ASSERT_NE(hb, nullptr);
    EXPECT_NE(ha, hb);
    ASSERT_TRUE(wait_until([&] { return b.frame_count() >= 6; }));

    // One open request served both callers.
    EXPECT_EQ(d.messages(kvnet::main_preview_open).size(), 1u);
    const auto bframes = b.frame_list();
    EXPECT_EQ(frame_kind(bframes.front()), 'I');
    const auto bcodes = b.code_list();
    ASSERT_GE(bcodes.size(), 2u);
    EXPECT_EQ(bcodes[0], 202u);
    EXPECT_EQ(bcodes[1], 209u);
    // The late caller's frames continue the first caller's stream.
    const auto aframes = a.frame_list();
    const auto it = std::find(aframes.begin(), aframes.end(), bframes.front());
    ASSERT_NE(it, aframes.end());

    // Stopping the first caller leaves the stream running for the second.
    KvNetStopPreview(d.handle, &ha);
    const std::size_t before = b.frame_count();
    EXPECT_TRUE(wait_until([&] { return b.frame_count() >= before + 5; }));
    KvNetStopPreview(d.handle, &hb);
    media.stop();
}

TEST(LivePreview, different_flags_open_a_second_stream)
{
    const std::vector<Frame> fixture = h264_fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live(fixture, 50);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink a, b;
    KvNetPreviewParam pa = preview_param(a);
    KvNetPreviewParam pb = preview_param(b);
    pb.content = 1;
    void *ha = KvNetStartPreviewV1(d.handle, &pa);
    void *hb = KvNetStartPreviewV1(d.handle, &pb);
    ASSERT_TRUE(ha && hb);
    ASSERT_TRUE(wait_until([&] { return a.frame_count() >= 2 && b.frame_count() >= 2; }));
    EXPECT_EQ(d.messages(kvnet::main_preview_open).size(), 2u);
    KvNetStopPreview(d.handle, &ha);
    KvNetStopPreview(d.handle, &hb);
    media.stop();
}

TEST(LivePreview, resumes_after_the_device_drops_the_link)
{
    const std::vector<Frame> fixture = h264_fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live(fixture, 50, 0, 7);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetPreviewParam p = preview_param(s);
    void *h = KvNetStartPreviewV1(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(204) >= 1 && s.frame_count() >= 20; }));
    KvNetStopPreview(d.handle, &h);
    media.stop();

    EXPECT_GE(d.messages(kvnet::main_preview_open).size(), 2u);
    EXPECT_GE(s.count(202), 2);
    // After the loss the stream restarts at a key frame and runs in order.
    const auto frames = s.frame_list();
    ASSERT_GE(frames.size(), 20u);
    EXPECT_EQ(frame_no(frames[6]), 7u);
    EXPECT_EQ(frame_kind(frames[7]), 'I');
    EXPECT_EQ(frame_no(frames[7]), 1u);
}

TEST(LivePreview, stream_events_between_frames_are_skipped_and_the_stream_goes_on)
{
    // Frame form: each event is an envelope without a frame head.
    const std::vector<Frame> fixture = h264_fixture();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live(fixture, 1);
    media.set_live_event(5, 68);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetPreviewParam p = preview_param(s);
    void *h = KvNetStartPreviewV1(d.handle, &p);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(wait_until([&] { return s.frame_count() >= fixture.size(); }));
    const long closed = s.count(KvNetMsgPreviewStreamClosed);
    KvNetStopPreview(d.handle, &h);
    media.stop();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(d.messages(kvnet::main_preview_open).size(), 1u);
    const auto got = s.frame_list();
    ASSERT_EQ(got.size(), fixture.size());
    for (std::size_t i = 0; i < fixture.size(); ++i)
        EXPECT_EQ(got[i], fixture[i]) << "frame " << i;
}

TEST(LivePreview, ultra_hd_key_frames_raise_326_and_lost_frames_are_still_delivered)
{
    using devsim::make_frame;
    const std::vector<std::uint8_t> data(64, 1);
    std::vector<Frame> frames = {
        make_frame('I', 1, 1, data, 3840, 2160), make_frame('P', 2, 2, data), make_frame('P', 4, 4, data),
        make_frame('I', 5, 5, data, 1920, 1080), make_frame('I', 6, 6, data, 3840, 2160), make_frame('P', 7, 7, data),
        make_frame('P', 8, 8, data),
    };
    for (LinkForm form : {LinkForm::Sealed, LinkForm::Plain}) {
        Device d;
        devsim::MediaDevice media(d.sim);
        media.script_live(frames, 1, 0, 0, false);
        ASSERT_TRUE(d.login(form));
        Sink s;
        KvNetPreviewParam p = preview_param(s);
        p.auto_reconnect = 0;
        void *h = KvNetStartPreviewV1(d.handle, &p);
        ASSERT_NE(h, nullptr);
        // The pack form delivers a frame once the next one starts: six of seven.
        ASSERT_TRUE(wait_until([&] { return s.frame_count() >= 6; }));
        KvNetStopPreview(d.handle, &h);
        media.stop();
        const auto got = s.frame_list();
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], frames[i]) << form_name(form) << " frame " << i;
        EXPECT_EQ(s.count(KvNetMsgPreviewUltraHd), 2) << form_name(form);
    }
}

struct RefusalCase {
    std::uint16_t ack;
    std::uint32_t code; // an acknowledgement the table does not name is told as a refusal all the same
};

class LiveRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LiveRefusalTest, maps_the_refusal_then_reports_the_failed_open)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live({}, 1, GetParam().ack);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetPreviewParam p = preview_param(s);
    p.auto_reconnect = 0;
    void *h = KvNetStartPreviewV1(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(203) >= 1; }));
    KvNetStopPreview(d.handle, &h);
    // The failed open is told even when the refusal has no code of its own.
    std::vector<std::uint32_t> expected{201u, 203u};
    if (GetParam().code)
        expected.insert(expected.begin() + 1, GetParam().code);
    const auto codes = s.code_list();
    ASSERT_GE(codes.size(), expected.size());
    EXPECT_EQ(std::vector<std::uint32_t>(codes.begin(), codes.begin() + expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Acks, LiveRefusalTest,
                         ::testing::Values(RefusalCase{408, 309}, RefusalCase{50, 309}, RefusalCase{65, 208},
                                           RefusalCase{68, 308}, RefusalCase{322, 306}, RefusalCase{409, 323},
                                           RefusalCase{1, KvNetMsgPreviewRefused},
                                           RefusalCase{999, KvNetMsgPreviewRefused}));

// A refusal no status names, answered to every open of a stream that
// reconnects: said once while the attempts go on, not at each of them.
TEST(LivePreview, a_refusal_no_status_names_is_told_once_while_the_attempts_go_on)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live({}, 1, 999);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetPreviewParam p = preview_param(s);
    p.auto_reconnect = 1;
    void *h = KvNetStartPreviewV1(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(203) >= 3; }));
    KvNetStopPreview(d.handle, &h);
    EXPECT_EQ(s.count(KvNetMsgPreviewRefused), 1);
}

TEST(LivePreview, suppressed_statuses_reach_nobody_and_a_request_without_callback_reaches_the_connection)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live({}, 1, 408);
    kvnettest::Recorder conn_codes;
    d.p.status_callback = &kvnettest::Recorder::on_status;
    d.p.user_data = &conn_codes;
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink quiet, loud;
    KvNetPreviewParam q = preview_param(quiet);
    q.auto_reconnect = 0;
    q.status_suppression = 1;
    void *hq = KvNetStartPreviewV1(d.handle, &q);
    ASSERT_NE(hq, nullptr);
    KvNetPreviewParam l = preview_param(loud);
    l.auto_reconnect = 0;
    l.status_callback = nullptr;
    void *hl = KvNetStartPreviewV1(d.handle, &l);
    ASSERT_NE(hl, nullptr);
    EXPECT_TRUE(conn_codes.wait_for(203));
    KvNetStopPreview(d.handle, &hq);
    KvNetStopPreview(d.handle, &hl);
    EXPECT_TRUE(quiet.code_list().empty());
    EXPECT_GE(conn_codes.count(309), 1);
}

// A second request for the same stream, made after the first one's refused
// run has ended (no reconnection), gets a run of its own and hears its outcome
// instead of joining the ended session and hearing nothing.
TEST(LivePreview, a_request_after_a_refused_run_ended_gets_its_own_run)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_live({}, 1, 408);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink first, second;
    KvNetPreviewParam a = preview_param(first);
    a.auto_reconnect = 0;
    void *ha = KvNetStartPreviewV1(d.handle, &a);
    ASSERT_NE(ha, nullptr);
    ASSERT_TRUE(wait_until([&] { return first.count(203) >= 1; }));
    KvNetPreviewParam b = preview_param(second);
    b.auto_reconnect = 0;
    void *hb = KvNetStartPreviewV1(d.handle, &b);
    ASSERT_NE(hb, nullptr);
    EXPECT_TRUE(wait_until([&] { return second.count(203) >= 1; }));
    EXPECT_GE(second.count(309), 1);
    KvNetStopPreview(d.handle, &hb);
    KvNetStopPreview(d.handle, &ha);
    EXPECT_EQ(first.count(309), 1) << "the first caller's run is not repeated";
}

TEST(LivePreview, waits_for_the_login_and_refuses_datagram_requests)
{
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    // Never answers the login: the session waits with 200.
    KvNetConnectionParamV1 cp{};
    cp.ip_or_id = "127.0.0.1";
    cp.port = sim.port();
    cp.user = kvnettest::user;
    cp.password = kvnettest::password;
    cp.protocol_mask = 1;
    void *conn = KvNetConnectionStartV1(&cp);
    ASSERT_NE(conn, nullptr);
    Sink s;
    KvNetPreviewParam p = preview_param(s);
    p.protocol = 1;
    EXPECT_EQ(KvNetStartPreviewV1(conn, &p), nullptr);
    p.protocol = 0;
    void *h = KvNetStartPreviewV1(conn, &p);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(wait_until([&] { return s.count(200) >= 1; }));
    KvNetStopPreview(conn, &h);
    EXPECT_EQ(h, nullptr);
    // An unknown handle changes nothing.
    void *bogus = &s;
    KvNetStopPreview(conn, &bogus);
    EXPECT_EQ(bogus, nullptr);
    KvNetConnectionStop(&conn);
}

} // namespace
