// Two-way talk: talk frames from supplied and captured PCM, full duplex playback.
#include "PlayTestUtil.h"

#include "KvAudioDevice.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "play/DualTalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <ostream>
#include <thread>

using playtest::asFrame;

namespace {

using Bytes = std::vector<uint8_t>;

struct Sent {
    std::mutex m;
    std::vector<Bytes> frames;
    std::vector<int> levels;
    static void talk(int length, const char *frame, void *user)
    {
        auto *s = static_cast<Sent *>(user);
        std::lock_guard<std::mutex> g(s->m);
        s->frames.emplace_back(frame, frame + length);
    }
    static void level(int l, int, void *user)
    {
        auto *s = static_cast<Sent *>(user);
        std::lock_guard<std::mutex> g(s->m);
        s->levels.push_back(l);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return frames.size();
    }
    Bytes frame(size_t i)
    {
        std::lock_guard<std::mutex> g(m);
        return frames.at(i);
    }
};

const KvFrameHead &head(const Bytes &b)
{
    return *reinterpret_cast<const KvFrameHead *>(b.data());
}

class Talk : public ::testing::Test {
protected:
    void SetUp() override { kv::setAudioBackend(&m_backend); }
    void TearDown() override { kv::setAudioBackend(nullptr); }
    AudioTalkConfig_Ex config(int codec, int external, int mode = 0)
    {
        AudioTalkConfig_Ex c{};
        c.sample_rate = 8000;
        c.bits_per_sample = 16;
        c.codec = codec;
        c.external_capture = external;
        c.talk_mode = mode;
        return c;
    }
    kv::NullAudioBackend m_backend{1u << 24};
    Sent m_sent;
};

struct CodecCase {
    int codec;
    int sentCodec;
    int blocksPerFrame;
    int codeBytes;
};

class TalkCodecs : public Talk, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(TalkCodecs, supplied_pcm_becomes_frames_of_whole_packets)
{
    const CodecCase &c = GetParam();
    CDualTalk talk;
    ASSERT_EQ(talk.RegisterSetDualCallback(&Sent::talk, &m_sent), 0);
    AudioTalkConfig_Ex cfg = config(c.codec, 1);
    ASSERT_EQ(talk.StartDualTalk(&cfg), 0);
    Bytes pcm(960 * size_t(c.blocksPerFrame), 0);
    for (size_t i = 0; i < pcm.size(); i += 2)
        pcm[i] = uint8_t(i);
    ASSERT_EQ(talk.SendDualTalkData(reinterpret_cast<const char *>(pcm.data()), int(pcm.size())), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_sent.count() == 1; }, 3000));
    const Bytes f = m_sent.frame(0);
    const KvFrameHead &h = head(f);
    EXPECT_EQ(std::string(h.magic, 4), "KvFm");
    EXPECT_EQ(h.frame_type, 'A');
    EXPECT_EQ(h.encode_type, c.sentCodec);
    EXPECT_EQ(h.FrameNo, 1u);
    EXPECT_EQ(h.AudioHead.PackLen, c.codeBytes + 4);
    EXPECT_EQ(h.FrameSize, uint32_t((c.codeBytes + 4) * c.blocksPerFrame));
    EXPECT_EQ(f.size(), 40 + h.FrameSize);
    EXPECT_EQ(h.AudioHead.sample_rate, 8000u);
    EXPECT_EQ(h.time_stamp, h.time_stamp2);
    for (int p = 0; p < c.blocksPerFrame; ++p) {
        const uint8_t *pk = f.data() + 40 + size_t(p) * (c.codeBytes + 4);
        EXPECT_EQ(pk[0], 0x00);
        EXPECT_EQ(pk[1], 0x01);
        EXPECT_EQ(pk[2] | (pk[3] << 8), c.codeBytes / 2);
    }
    talk.StopDualTalk();
}

INSTANTIATE_TEST_SUITE_P(Codecs, TalkCodecs,
                         ::testing::Values(CodecCase{1, 1, 2, 480}, CodecCase{2, 1, 2, 480},
                                           CodecCase{36, 36, 11, 120}, CodecCase{37, 37, 7, 180},
                                           CodecCase{38, 38, 5, 240}, CodecCase{39, 39, 4, 300}));

TEST_F(Talk, partial_blocks_wait_and_each_external_block_reports_its_level_twice)
{
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    talk.RegisterSetAudioDbCallback(&Sent::level, &m_sent);
    AudioTalkConfig_Ex cfg = config(1, 1);
    talk.StartDualTalk(&cfg);
    Bytes pcm(100, 0);
    talk.SendDualTalkData(reinterpret_cast<const char *>(pcm.data()), 100);
    kvtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(m_sent.count(), 0u);
    Bytes more(1820, 0);
    talk.SendDualTalkData(reinterpret_cast<const char *>(more.data()), int(more.size()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_sent.count() == 1; }, 3000));
    std::lock_guard<std::mutex> g(m_sent.m);
    EXPECT_EQ(m_sent.levels.size(), 4u);
    talk.StopDualTalk();
}

TEST_F(Talk, microphone_blocks_become_frames_and_restart_continues_the_counter)
{
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    AudioTalkConfig_Ex cfg = config(1, 0);
    ASSERT_EQ(talk.StartDualTalk(&cfg), 0);
    {
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        ASSERT_EQ(m_backend.log().open_sources, 1);
    }
    Bytes pcm(1920, 0);
    m_backend.deliver(reinterpret_cast<const char *>(pcm.data()), int(pcm.size()));
    ASSERT_EQ(m_sent.count(), 1u);
    talk.StopDualTalk();
    {
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        EXPECT_EQ(m_backend.log().open_sources, 0);
    }
    AudioTalkConfig_Ex cfg38 = config(38, 0);
    talk.StartDualTalk(&cfg38);
    Bytes five(960 * 5, 0);
    m_backend.deliver(reinterpret_cast<const char *>(five.data()), int(five.size()));
    ASSERT_EQ(m_sent.count(), 2u);
    EXPECT_EQ(head(m_sent.frame(1)).encode_type, 38);
    EXPECT_EQ(head(m_sent.frame(1)).FrameNo, 2u);
    talk.StopDualTalk();
}

TEST_F(Talk, refusals)
{
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    // AAC needs an encoder for the talk's format; none exists for 7000 Hz.
    AudioTalkConfig_Ex aac = config(10, 1);
    aac.sample_rate = 7000;
    EXPECT_EQ(talk.StartDualTalk(&aac), -4);
    AudioTalkConfig_Ex mic = config(1, 0);
    talk.StartDualTalk(&mic);
    EXPECT_EQ(talk.SendDualTalkData("abcd", 4), -1); // not external capture
    EXPECT_EQ(talk.SendDualTalkData(nullptr, 4), -1);
    Bytes video = playtest::makeFrame('I', 2, 1, {0, 0, 0, 1, 0x65});
    EXPECT_EQ(talk.InputNetFrame(asFrame(video), int(video.size())), -1);
    EXPECT_EQ(talk.InputNetFrame(nullptr, 0), -1);
    talk.StopDualTalk();
    // Operations talk does not have answer -1.
    EXPECT_EQ(talk.SetCushionRange(1, 200), -1);
    EXPECT_EQ(talk.SetPlayMode(1, 0), -1);
    EXPECT_EQ(talk.GetFrameRate(), -1);
}

// A frame left half full by a stop is not finished by the next talk: with
// another codec its packets would differ in length within one frame.
TEST_F(Talk, a_new_talk_after_a_stop_starts_a_frame_of_its_own)
{
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    AudioTalkConfig_Ex alaw = config(1, 0);
    ASSERT_EQ(talk.StartDualTalk(&alaw), 0);
    const Bytes one(960, 0);
    m_backend.deliver(reinterpret_cast<const char *>(one.data()), int(one.size())); // one packet, frame open
    talk.StopDualTalk();
    ASSERT_EQ(m_sent.count(), 0u);
    AudioTalkConfig_Ex g726 = config(38, 0);
    ASSERT_EQ(talk.StartDualTalk(&g726), 0);
    const Bytes five(960 * 5, 0);
    m_backend.deliver(reinterpret_cast<const char *>(five.data()), int(five.size()));
    ASSERT_EQ(m_sent.count(), 1u);
    const Bytes f = m_sent.frame(0);
    EXPECT_EQ(head(f).encode_type, 38);
    EXPECT_EQ(head(f).AudioHead.PackLen, 244);
    EXPECT_EQ(head(f).FrameSize, 5u * 244);
    talk.StopDualTalk();
}

TEST_F(Talk, each_microphone_block_reports_its_level_once)
{
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    talk.RegisterSetAudioDbCallback(&Sent::level, &m_sent);
    AudioTalkConfig_Ex cfg = config(1, 0);
    ASSERT_EQ(talk.StartDualTalk(&cfg), 0);
    Bytes pcm(960 * 3, 0);
    for (size_t i = 0; i < pcm.size(); i += 2)
        pcm[i + 1] = uint8_t(i / 960 * 40); // three blocks, three loudnesses
    m_backend.deliver(reinterpret_cast<const char *>(pcm.data()), int(pcm.size()));
    std::vector<int> levels;
    {
        std::lock_guard<std::mutex> g(m_sent.m);
        levels = m_sent.levels;
    }
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_LT(levels[0], levels[1]);
    EXPECT_LT(levels[1], levels[2]);
    talk.StopDualTalk();
}

// Mode 2 with an option asks for the echo-cancelling device, which this system
// does not have: such a talk opens no microphone and sends nothing until a
// later configuration (mode 1 with option 2, or external capture) leaves it.
TEST_F(Talk, echo_cancelling_choice_captures_nothing_until_a_later_configuration_clears_it)
{
    struct Step {
        int mode;
        int option;
        int external;
        bool captures;
    };
    const Step steps[] = {
        {2, 1, 0, false}, // echo cancelling asked for: no capture object
        {1, 1, 0, false}, // another pair leaves the choice as it was
        {1, 2, 0, true},  // mode 1 with option 2 clears it
        {2, 2, 0, false},
        {2, 1, 1, true},  // external PCM never goes through echo cancelling
    };
    CDualTalk talk;
    talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
    const Bytes pcm(1920, 0);
    size_t expected = 0;
    for (const Step &s : steps) {
        AudioTalkConfig_Ex cfg = config(1, s.external, s.mode);
        cfg.talk_option = s.option;
        ASSERT_EQ(talk.StartDualTalk(&cfg), 0) << s.mode << "/" << s.option;
        // A capture object made anew needs the callback again; while the
        // choice holds the registration goes nowhere.
        talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
        {
            std::lock_guard<std::mutex> g(m_backend.log().mutex);
            EXPECT_EQ(m_backend.log().open_sources, s.captures && !s.external ? 1 : 0) << s.mode << "/" << s.option;
        }
        if (s.external) {
            EXPECT_EQ(talk.SendDualTalkData(reinterpret_cast<const char *>(pcm.data()), int(pcm.size())), 0);
            ++expected;
            ASSERT_TRUE(kvtest::waitUntil([&] { return m_sent.count() == expected; }, 3000));
        } else {
            EXPECT_EQ(talk.SendDualTalkData(reinterpret_cast<const char *>(pcm.data()), int(pcm.size())), -1);
            m_backend.deliver(reinterpret_cast<const char *>(pcm.data()), int(pcm.size()));
            if (s.captures)
                ++expected;
            EXPECT_EQ(m_sent.count(), expected) << s.mode << "/" << s.option;
        }
        talk.StopDualTalk();
    }
}

// An owner whose talk callback stops the talk (the device hung up, the window
// closed as a frame goes out): the stop returns, nothing more of the PCM in
// hand is sent, the microphone is closed, and a talk started again sends.
struct StopInTalkCallback {
    KvPlayHandle play = nullptr;
    bool fromLevel = false;
    std::atomic<int> frames{0};
    std::atomic<bool> entered{false}, returned{false};
    void inside()
    {
        if (entered.exchange(true))
            return;
        KvPlayStopDualTalk(play);
        returned = true;
    }
    static void talk(int, const char *, void *user)
    {
        auto *o = static_cast<StopInTalkCallback *>(user);
        ++o->frames;
        if (!o->fromLevel)
            o->inside();
    }
    static void level(int, int, void *user)
    {
        auto *o = static_cast<StopInTalkCallback *>(user);
        if (o->fromLevel)
            o->inside();
    }
};

struct TalkStopCase {
    const char *name;
    int external;    // else the microphone
    bool fromLevel;  // else the talk-frame callback
};
void PrintTo(const TalkStopCase &c, std::ostream *os) { *os << c.name; }

class StopInsideTalkCallback : public Talk, public ::testing::WithParamInterface<TalkStopCase> {};

TEST_P(StopInsideTalkCallback, the_stop_returns_sends_nothing_more_and_a_new_talk_sends)
{
    const TalkStopCase &c = GetParam();
    KvPlayHandle play = KvPlayCreatePlayInstance(3);
    ASSERT_NE(play, nullptr);
    StopInTalkCallback owner;
    owner.play = play;
    owner.fromLevel = c.fromLevel;
    ASSERT_EQ(KvPlayRegisterSetDualCallback(play, &StopInTalkCallback::talk, &owner), 0);
    ASSERT_EQ(KvPlayRegisterSetAudioDbCallback(play, &StopInTalkCallback::level, &owner), 0);
    AudioTalkConfig_Ex cfg = config(1, c.external);
    ASSERT_EQ(KvPlayStartDualTalk_V1(play, &cfg), 0);
    // Supplied PCM goes through the record thread; the microphone's blocks
    // come on the device's own thread.
    std::thread mic;
    const auto speak = [&](const Bytes &pcm) {
        if (c.external) {
            EXPECT_EQ(KvPlaySendDualTalkData(play, reinterpret_cast<const char *>(pcm.data()), int(pcm.size())), 0);
            return;
        }
        mic = std::thread([this, &pcm] { m_backend.deliver(reinterpret_cast<const char *>(pcm.data()), int(pcm.size())); });
    };
    const Bytes twoFrames(1920 * 2, 0);
    speak(twoFrames);
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "the callback was never called";
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The instance stays: its stop waits for the thread it is made on.
        ADD_FAILURE() << "the stop from inside the callback never returned";
        if (mic.joinable())
            mic.detach();
        return;
    }
    if (mic.joinable())
        mic.join();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(m_backend.log().mutex);
            return m_backend.log().open_sources == 0;
        },
        10000))
        << "the microphone stayed open";
    ASSERT_EQ(KvPlayStopDualTalk(play), 0);
    const int sentBeforeStop = c.fromLevel ? 0 : 1;
    EXPECT_EQ(owner.frames.load(), sentBeforeStop) << "PCM in hand was sent after the stop";
    ASSERT_EQ(KvPlayStartDualTalk_V1(play, &cfg), 0);
    const Bytes oneFrame(1920, 0);
    speak(oneFrame);
    if (mic.joinable())
        mic.join();
    EXPECT_TRUE(kvtest::waitUntil([&] { return owner.frames.load() == sentBeforeStop + 1; }, 10000))
        << "the talk started again sent nothing";
    KvPlayStopDualTalk(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Owners, StopInsideTalkCallback,
                         ::testing::Values(TalkStopCase{"supplied_pcm", 1, false}, TalkStopCase{"microphone", 0, false},
                                           TalkStopCase{"supplied_pcm_level", 1, true},
                                           TalkStopCase{"microphone_level", 0, true}),
                         [](const ::testing::TestParamInfo<TalkStopCase> &i) { return std::string(i.param.name); });

TEST_F(Talk, device_audio_plays_only_in_full_duplex)
{
    Bytes code(960, 0xD5);
    Bytes f = playtest::makeFrame('A', 1, 1, code);
    auto *h = reinterpret_cast<KvFrameHead *>(f.data());
    h->AudioHead.sample_rate = 8000;
    h->AudioHead.channels = 1;
    h->AudioHead.bits_per_sample = 16;
    h->AudioHead.PackLen = 960;
    for (int mode : {2, 1}) {
        CDualTalk talk;
        talk.RegisterSetDualCallback(&Sent::talk, &m_sent);
        AudioTalkConfig_Ex cfg = config(1, 1, mode);
        talk.StartDualTalk(&cfg);
        EXPECT_EQ(talk.InputNetFrame(asFrame(f), int(f.size())), 0);
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        EXPECT_EQ(m_backend.log().played.empty(), mode == 2) << mode;
    }
}

} // namespace
