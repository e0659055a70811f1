// Two-way talk against the simulated device: audio both ways in each talk
// kind and link form, half-duplex keep-alives, a busy device, frames given
// before the link is open.
#include "KvNet.h"
#include "talk_session.h"
#include "media_session_util.h"

// Each test logs a client in to the simulated device, starts a talk through the C interface and
// compares two records: the frames and status codes a Sink gathers from the callbacks, and the
// messages and frames the simulator received. Both fill while the test runs, so a test waits for a
// condition before it compares. The last test needs no device and checks only how the flags choose
// the open message.
KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace mediatest;

namespace {

// The empty initialiser leaves the three kind flags at 0, which selects the old talk until a test
// sets them. The sink's address goes in as the user pointer, so the sink has to live until the
// session is stopped.
KvNetDualtalkParam talk_param(Sink &sink)
{
    KvNetDualtalkParam p{};
    p.data_callback = &Sink::on_frame;
    p.status_callback = &Sink::on_status;
    p.user = &sink;
    p.channel = 5;
    return p;
}

std::vector<Frame> audio() { return devsim::load_audio_fixture(devsim::fixture_path("media_talk.ulaw")); }

struct TalkCase {
    const char *name;
    std::uint8_t new_protocol;
    std::uint8_t full_duplex;
    std::uint8_t analog;
    std::uint16_t main;
    LinkForm form;
};

class TalkKindTest : public ::testing::TestWithParam<TalkCase> {};

TEST_P(TalkKindTest, carries_audio_both_ways)
{
    const TalkCase c = GetParam();
    const std::vector<Frame> voice = audio();
    // Ten of these frames are sent back below, so a short fixture has to end the test before
    // voice[i] is read.
    ASSERT_GE(voice.size(), 20u);
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_talk(voice);
    ASSERT_TRUE(d.login(c.form));
    Sink s;
    KvNetDualtalkParam p = talk_param(s);
    p.new_protocol = c.new_protocol;
    p.full_duplex = c.full_duplex;
    p.analog_channel = c.analog;
    void *h = KvNetStartDualtalk(d.handle, &p);
    ASSERT_NE(h, nullptr);
    // The device's voice arrives whole and in order.
    ASSERT_TRUE(wait_until([&] { return s.frame_count() >= voice.size(); }));
    // The wait above accepts a surplus of frames; comparing the whole lists does not, so a
    // repeated frame fails here.
    EXPECT_EQ(s.frame_list(), voice);
    // The caller's voice reaches the device.
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(KvNetSendDualtalkData(h, reinterpret_cast<const char *>(voice[i].data())), 1);
    // The exact count of ten below needs the frames to have arrived before the stop ends the
    // session.
    ASSERT_TRUE(d.sim.wait_frames(10, kvnettest::wait_ms));
    KvNetStopDualtalk(&h);
    EXPECT_EQ(h, nullptr);
    media.stop();

    const auto got = d.sim.received_frames();
    ASSERT_EQ(got.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(got[i].frame, voice[i]);
        EXPECT_EQ(got[i].sealed, c.form == LinkForm::Sealed);
    }
    const auto opens = d.messages(c.main);
    ASSERT_EQ(opens.size(), 1u);
    // The old open request has a payload of four bytes. The other kinds have 16: their own length
    // first, the channel from talk_param at offset 8 and zero at offset 12.
    if (c.main == kvnet::main_talk_old) {
        ASSERT_EQ(opens[0].payload.size(), 4u);
    } else {
        ASSERT_EQ(opens[0].payload.size(), 16u);
        EXPECT_EQ(kvnet::get_u32(opens[0].payload.data()), 16u);
        EXPECT_EQ(kvnet::get_u32(opens[0].payload.data() + 8), 5u);
        EXPECT_EQ(kvnet::get_u32(opens[0].payload.data() + 12), 0u);
    }
    // Nothing polls for this status after the stop, so it has to be delivered by the time the
    // calls above have returned.
    EXPECT_GE(s.count(KvNetMsgDualtalkClosed), 1);
}

// The number in a row is the open message its flags must lead to: 1, 1, 0 gives 143, and the
// analog flag gives 145 even without new_protocol.
INSTANTIATE_TEST_SUITE_P(Kinds, TalkKindTest,
                         ::testing::Values(TalkCase{"old_sealed", 0, 0, 0, 141, LinkForm::Sealed},
                                           TalkCase{"old_plain", 0, 0, 0, 141, LinkForm::Plain},
                                           TalkCase{"full_duplex_sealed", 1, 1, 0, 143, LinkForm::Sealed},
                                           TalkCase{"full_duplex_scrambled", 1, 1, 0, 143, LinkForm::Scrambled},
                                           TalkCase{"analog_plain", 0, 0, 1, 145, LinkForm::Plain}),
                         [](const ::testing::TestParamInfo<TalkCase> &i) { return std::string(i.param.name); });

class HalfDuplexTest : public ::testing::TestWithParam<LinkForm> {};

TEST_P(HalfDuplexTest, delivers_no_device_audio_and_keeps_the_link_alive)
{
    const std::vector<Frame> voice = audio();
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_talk(voice);
    ASSERT_TRUE(d.login(GetParam()));
    Sink s;
    KvNetDualtalkParam p = talk_param(s);
    // With full_duplex left at 0 this selects the half-duplex kind.
    p.new_protocol = 1;
    void *h = KvNetStartDualtalk(d.handle, &p);
    ASSERT_NE(h, nullptr);
    // Checked with EXPECT: the session is stopped before the device goes.
    EXPECT_TRUE(wait_until([&] { return d.messages(kvnet::main_talk_half_duplex).size() == 1; }));
    // Keep-alives leave every 5 s (scaled), with or without audio to send.
    EXPECT_TRUE(wait_until([&] { return d.sim.keepalives(1) >= 2; }));
    EXPECT_EQ(KvNetSendDualtalkData(h, reinterpret_cast<const char *>(voice[0].data())), 1);
    EXPECT_TRUE(d.sim.wait_frames(1, kvnettest::wait_ms));
    // The device's keep-alives (events without a frame head in frame form)
    // left the link open.
    EXPECT_EQ(s.count(KvNetMsgDualtalkClosed), 0);
    KvNetStopDualtalk(&h);
    media.stop();
    EXPECT_EQ(s.frame_count(), 0u);
    const auto received = d.sim.received_frames();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].frame, voice[0]);
}

INSTANTIATE_TEST_SUITE_P(Forms, HalfDuplexTest, ::testing::Values(LinkForm::Sealed, LinkForm::Plain),
                         [](const ::testing::TestParamInfo<LinkForm> &i) { return std::string(form_name(i.param)); });

TEST(Talk, a_busy_device_reports_busy_then_closed)
{
    Device d;
    devsim::MediaDevice media(d.sim);
    media.script_talk({}, kvnet::ack_talk_busy);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    Sink s;
    KvNetDualtalkParam p = talk_param(s);
    void *h = KvNetStartDualtalk(d.handle, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(KvNetMsgDualtalkClosed) >= 1; }));
    KvNetStopDualtalk(&h);
    media.stop();
    // The codes are read after the stop, so the exact count of two also shows that stopping a
    // session that has already closed adds no second closed status.
    const auto codes = s.code_list();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], KvNetEDualtalkBusy);
    EXPECT_EQ(codes[1], std::uint32_t(KvNetMsgDualtalkClosed));
    // The session never reopens.
    EXPECT_EQ(d.messages(kvnet::main_talk_old).size(), 1u);
}

TEST(Talk, frames_given_before_the_link_is_open_are_dropped)
{
    const std::vector<Frame> voice = audio();
    Device d;
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    // No answer to the open request: the link never opens.
    Sink s;
    KvNetDualtalkParam p = talk_param(s);
    void *h = KvNetStartDualtalk(d.handle, &p);
    ASSERT_NE(h, nullptr);
    // The start hands out a handle before the link is up, so a caller can send too early; 0 tells
    // it that the frame was not taken.
    EXPECT_EQ(KvNetSendDualtalkData(h, reinterpret_cast<const char *>(voice[0].data())), 0);
    ASSERT_TRUE(wait_until([&] { return s.count(KvNetMsgDualtalkClosed) >= 1; }));
    EXPECT_EQ(KvNetSendDualtalkData(h, reinterpret_cast<const char *>(voice[1].data())), 0);
    KvNetStopDualtalk(&h);
    EXPECT_TRUE(d.sim.received_frames().empty());
    EXPECT_EQ(KvNetStartDualtalk(nullptr, &p), nullptr);
    EXPECT_EQ(KvNetSendDualtalkData(nullptr, nullptr), 0);
}

TEST(TalkKinds, flags_select_the_open_message)
{
    KvNetDualtalkParam p{};
    EXPECT_EQ(kvnet::talk_open_main(kvnet::talk_kind_of(p)), 141);
    p.new_protocol = 1;
    EXPECT_EQ(kvnet::talk_open_main(kvnet::talk_kind_of(p)), 142);
    p.full_duplex = 1;
    EXPECT_EQ(kvnet::talk_open_main(kvnet::talk_kind_of(p)), 143);
    // The flags add up from step to step: all three are set here, and the analog one wins over the
    // other two.
    p.analog_channel = 1;
    EXPECT_EQ(kvnet::talk_open_main(kvnet::talk_kind_of(p)), 145);
}

} // namespace
