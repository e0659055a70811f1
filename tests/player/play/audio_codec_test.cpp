// AAC and FLAC sound from devices and AAC talk, with ffmpeg as the referee:
// what the player plays is what ffmpeg decodes from the same stream, and the
// talk frames it makes are an AAC stream that ffmpeg reads back as the toneSource.
#include "PlayTestUtil.h"

#include "KvAudioDevice.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "play/AudioPlay.h"
#include "play/DualTalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <ostream>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using playtest::asFrame;

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kCodecFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

Bytes codecReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void codecWriteFile(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// A one-second 440 Hz toneSource of the rate and channel count, as lavfi source.
std::string toneSource(int rate, int channels)
{
    return "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(rate) + " -t 1 -ac " +
           std::to_string(channels) + " ";
}

using playtest::adtsFrames;
using playtest::demuxedPackets;

Bytes codedAudioFrame(int codec, uint32_t no, const Bytes &packet, int rate, int channels)
{
    Bytes b = playtest::makeFrame('A', codec, no, packet);
    auto *h = reinterpret_cast<KvFrameHead *>(b.data());
    h->AudioHead.sample_rate = uint32_t(rate);
    h->AudioHead.channels = uint8_t(channels);
    h->AudioHead.bits_per_sample = 16;
    h->AudioHead.PackLen = uint16_t(packet.size());
    return b;
}

int16_t pcmSampleAt(const Bytes &pcm, size_t i) { return int16_t(uint16_t(pcm[2 * i]) | uint16_t(pcm[2 * i + 1]) << 8); }

// The largest difference of two 16-bit streams over the shorter one.
int maxDifference(const Bytes &a, const Bytes &b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()) / 2; ++i)
        worst = std::max(worst, std::abs(int(pcmSampleAt(a, i)) - int(pcmSampleAt(b, i))));
    return worst;
}

// Zero crossings per second of the first channel: a 440 Hz toneSource has 880.
double crossingsPerSecond(const Bytes &pcm, int rate, int channels)
{
    const size_t frames = pcm.size() / 2 / size_t(channels);
    int crossings = 0;
    for (size_t i = 1; i < frames; ++i) {
        const int a = pcmSampleAt(pcm, (i - 1) * size_t(channels));
        const int b = pcmSampleAt(pcm, i * size_t(channels));
        if ((a < 0) != (b < 0))
            ++crossings;
    }
    return frames ? crossings * double(rate) / double(frames) : 0;
}

class CodecOut : public ::testing::Test {
protected:
    void SetUp() override { kv::setAudioBackend(&m_backend); }
    void TearDown() override { kv::setAudioBackend(nullptr); }
    // What reached the device, without the block of silence that opens it.
    Bytes played()
    {
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        const auto &p = m_backend.log().played;
        return p.size() > 960 ? Bytes(p.begin() + 960, p.end()) : Bytes();
    }
    kv::AudioFormat opened()
    {
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        return m_backend.log().opened.empty() ? kv::AudioFormat{} : m_backend.log().opened.back();
    }
    kv::NullAudioBackend m_backend{1u << 24};
};

struct CodecFormatCase {
    const char *name;
    int rate;
    int channels;
};

class AacFromDevices : public CodecOut, public ::testing::WithParamInterface<CodecFormatCase> {};

// ADTS frames, one per audio frame as devices and the RTSP path send them,
// play as ffmpeg decodes them; so do the same access units without their
// ADTS headers, configured from the frame head, and ADTS frames behind the
// frame format's own packet header.
TEST_P(AacFromDevices, plays_what_ffmpeg_decodes_with_or_without_adts_headers)
{
    const CodecFormatCase c = GetParam();
    const std::string stream = rectest::tempPath(std::string("tone_") + c.name + ".aac");
    const std::string ref = stream + ".s16";
    rectest::run(kCodecFfmpeg + toneSource(c.rate, c.channels) + "-c:a aac -b:a 48k -f adts " + stream);
    rectest::run(kCodecFfmpeg + "-i " + stream + " -f s16le " + ref);
    const std::vector<Bytes> frames = adtsFrames(codecReadFile(stream));
    const Bytes want = codecReadFile(ref);
    ASSERT_GE(frames.size(), 5u);

    enum class Form { adts, raw, packetHeader };
    for (Form form : {Form::adts, Form::raw, Form::packetHeader}) {
        SCOPED_TRACE(form == Form::adts ? "adts" : form == Form::raw ? "raw" : "packet header");
        TearDown();
        kv::NullAudioBackend backend{1u << 24};
        kv::setAudioBackend(&backend);
        {
            AudioRenderWrapper w(false);
            uint32_t no = 1;
            for (const Bytes &f : frames) {
                Bytes unit = form == Form::raw ? Bytes(f.begin() + 7, f.end()) : f;
                if (form == Form::packetHeader) {
                    const size_t words = f.size() / 2;
                    unit.insert(unit.begin(), {0x00, 0x01, uint8_t(words), uint8_t(words >> 8)});
                }
                Bytes a = codedAudioFrame(10, no++, unit, c.rate, c.channels);
                ASSERT_EQ(w.Update(asFrame(a)), 0);
            }
        }
        std::lock_guard<std::mutex> g(backend.log().mutex);
        const auto &p = backend.log().played;
        ASSERT_GT(p.size(), 960u);
        const Bytes got(p.begin() + 960, p.end());
        // Whole 960-byte blocks are played; less than one waits.
        EXPECT_EQ(got.size(), want.size() / 960 * 960);
        EXPECT_LE(maxDifference(got, want), 1);
        ASSERT_FALSE(backend.log().opened.empty());
        EXPECT_EQ(backend.log().opened[0].sample_rate, c.rate);
        EXPECT_EQ(backend.log().opened[0].channels, c.channels);
        EXPECT_EQ(backend.log().opened[0].bits_per_sample, 16);
        kv::setAudioBackend(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AacFromDevices,
                         ::testing::Values(CodecFormatCase{"mono8k", 8000, 1}, CodecFormatCase{"mono16k", 16000, 1},
                                           CodecFormatCase{"stereo44k", 44100, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

class FlacFromDevices : public CodecOut, public ::testing::WithParamInterface<CodecFormatCase> {};

// FLAC is lossless: the frames of an encoded toneSource play back as the toneSource's
// own samples.
TEST_P(FlacFromDevices, plays_the_samples_that_were_encoded)
{
    const CodecFormatCase c = GetParam();
    const std::string pcm = rectest::tempPath(std::string("tone_") + c.name + ".s16");
    const std::string flac = pcm + ".flac";
    rectest::run(kCodecFfmpeg + toneSource(c.rate, c.channels) + "-f s16le " + pcm);
    rectest::run(kCodecFfmpeg + "-f s16le -ar " + std::to_string(c.rate) + " -ac " + std::to_string(c.channels) + " -i " +
                 pcm + " -c:a flac " + flac);
    const Bytes source = codecReadFile(pcm);
    const std::vector<Bytes> packets = demuxedPackets(flac);
    ASSERT_GE(packets.size(), 2u);
    {
        AudioRenderWrapper w(false);
        uint32_t no = 1;
        for (const Bytes &p : packets) {
            Bytes a = codedAudioFrame(200, no++, p, c.rate, c.channels);
            ASSERT_EQ(w.Update(asFrame(a)), 0);
        }
    }
    const Bytes got = played();
    EXPECT_EQ(got.size(), source.size() / 960 * 960);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), source.begin()));
    EXPECT_EQ(opened().sample_rate, c.rate);
    EXPECT_EQ(opened().channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Formats, FlacFromDevices,
                         ::testing::Values(CodecFormatCase{"mono8k", 8000, 1}, CodecFormatCase{"stereo48k", 48000, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// Damaged packets are refused, and the stream plays on with the next good one.
TEST_F(CodecOut, damaged_aac_and_flac_packets_are_refused_and_the_stream_goes_on)
{
    struct Case {
        int codec;
        const char *encoder;
        const char *format;
    };
    for (const Case c : {Case{10, "aac", "adts"}, Case{200, "flac", "flac"}}) {
        SCOPED_TRACE(c.encoder);
        TearDown();
        kv::NullAudioBackend backend{1u << 24};
        kv::setAudioBackend(&backend);
        const std::string file = rectest::tempPath(std::string("damaged.") + c.format);
        rectest::run(kCodecFfmpeg + toneSource(8000, 1) + "-c:a " + c.encoder + " -f " + c.format + " " + file);
        const std::vector<Bytes> packets = c.codec == 10 ? adtsFrames(codecReadFile(file)) : demuxedPackets(file);
        ASSERT_GE(packets.size(), 3u);
        AudioRenderWrapper w(false);
        // A packet of noise where the codec's sync word should be.
        const Bytes noise(200, 0x5A);
        Bytes bad = codedAudioFrame(c.codec, 1, noise, 8000, 1);
        EXPECT_EQ(w.Update(asFrame(bad)), -1);
        uint32_t no = 2;
        for (const Bytes &p : packets) {
            Bytes a = codedAudioFrame(c.codec, no++, p, 8000, 1);
            EXPECT_EQ(w.Update(asFrame(a)), 0);
        }
        std::lock_guard<std::mutex> g(backend.log().mutex);
        EXPECT_GT(backend.log().played.size(), 960u * 4);
        kv::setAudioBackend(nullptr);
    }
}

// A stream instance with its sound open plays the AAC frames it is fed,
// through the same intake and frame taking as video.
TEST_F(CodecOut, stream_instance_with_open_sound_plays_aac_it_is_fed)
{
    const std::string stream = rectest::tempPath("instance.aac");
    rectest::run(kCodecFfmpeg + toneSource(8000, 1) + "-c:a aac -b:a 32k -f adts " + stream);
    const std::vector<Bytes> frames = adtsFrames(codecReadFile(stream));
    ASSERT_GE(frames.size(), 5u);
    KvPlayHandle play = KvPlayCreatePlayInstance(6);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_EQ(KvPlayOpenSound(play), 0);
    uint32_t no = 1;
    for (const Bytes &f : frames) {
        Bytes a = codedAudioFrame(10, no++, f, 8000, 1);
        ASSERT_EQ(KvPlayInputNetFrame(play, asFrame(a), int(a.size())), 0);
    }
    EXPECT_TRUE(kvtest::waitUntil([&] { return played().size() >= 960u * 8; }, 10000)) << played().size();
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

// The operator turns the sound on and off while the stream plays: the frames
// keep coming on another thread while the decode takes them, and the sound
// turned on at the end plays what comes after it.
TEST_F(CodecOut, sound_turned_on_and_off_while_frames_come_plays_once_on)
{
    const std::string stream = rectest::tempPath("toggled.aac");
    rectest::run(kCodecFfmpeg + toneSource(8000, 1) + "-c:a aac -b:a 32k -f adts " + stream);
    const std::vector<Bytes> packets = adtsFrames(codecReadFile(stream));
    ASSERT_GE(packets.size(), 5u);
    KvPlayHandle play = KvPlayCreatePlayInstance(6);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    std::atomic<bool> feeding{true};
    std::atomic<uint32_t> fed{0};
    std::thread network([&] {
        uint32_t no = 1;
        while (feeding) {
            for (const Bytes &p : packets) {
                Bytes a = codedAudioFrame(10, no++, p, 8000, 1);
                KvPlayInputNetFrame(play, asFrame(a), int(a.size()));
            }
            ++fed;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        const uint32_t round = fed;
        ASSERT_EQ(KvPlayOpenSound(play), 0);
        KvPlaySetPlayVolume_s(play, 80);
        EXPECT_TRUE(kvtest::waitUntil([&] { return fed > round; }, 10000));
        ASSERT_EQ(KvPlayCloseSound(play), 0);
    }
    ASSERT_EQ(KvPlayOpenSound(play), 0);
    const size_t before = played().size();
    EXPECT_TRUE(kvtest::waitUntil([&] { return played().size() >= before + 960u * 8; }, 10000))
        << "nothing played once the sound was on";
    feeding = false;
    network.join();
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

// An owner whose audio hook stops the play or closes the sound (a window
// closed as its sound is handed over): the call returns, nothing more of the
// frame in hand is heard, and the sound plays again once it is opened again.
struct StopInAudioHook {
    KvPlayHandle play = nullptr;
    bool closeSoundOnly = false;
    std::function<size_t()> heard;
    std::atomic<bool> entered{false}, returned{false};
    size_t heardAtStop = 0;
    void inside()
    {
        if (entered.exchange(true))
            return;
        heardAtStop = heard();
        if (closeSoundOnly)
            KvPlayCloseSound(play);
        else
            KvPlayStopPlay(play);
        returned = true;
    }
    // Decodes G.711 A-law as the owner's own decoder would: every code byte
    // one sample (the values do not matter here).
    static int decode(void *in, void *out, void *user, void *)
    {
        static_cast<StopInAudioHook *>(user)->inside();
        const auto *head = static_cast<const KvFrameHead *>(in);
        const uint32_t len = 2 * head->AudioHead.PackLen;
        std::memset(static_cast<uint8_t *>(out) + 48, 0x11, len);
        std::memcpy(static_cast<uint8_t *>(out) + 44, &len, 4);
        return 0;
    }
    static int decoded(void *, void *user, int, void *)
    {
        static_cast<StopInAudioHook *>(user)->inside();
        return 1;
    }
};

struct AudioHookCase {
    const char *name;
    bool decodeHook;  // else the decoded-sound hook
    bool closeSoundOnly;
};
void PrintTo(const AudioHookCase &c, std::ostream *os) { *os << c.name; }

class StopInsideAudioHooks : public CodecOut, public ::testing::WithParamInterface<AudioHookCase> {};

TEST_P(StopInsideAudioHooks, a_stop_from_inside_returns_and_the_sound_plays_again_later)
{
    const AudioHookCase &c = GetParam();
    KvPlayHandle play = KvPlayCreatePlayInstance(6);
    ASSERT_NE(play, nullptr);
    StopInAudioHook owner;
    owner.play = play;
    owner.closeSoundOnly = c.closeSoundOnly;
    owner.heard = [this] { return played().size(); };
    _ManyCallbacksParam_ hooks{};
    hooks.user = &owner;
    if (c.decodeHook)
        hooks.audio_decode = &StopInAudioHook::decode;
    else
        hooks.audio_decoded = &StopInAudioHook::decoded;
    ASSERT_EQ(KvPlayRegisterManyCallbacks(play, &hooks), 0);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_EQ(KvPlayOpenSound(play), 0);
    const Bytes code(960, 0xD5);
    uint32_t no = 1;
    const auto feed = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Bytes a = codedAudioFrame(1, no++, code, 8000, 1);
            ASSERT_EQ(KvPlayInputNetFrame(play, asFrame(a), int(a.size())), 0);
        }
    };
    ASSERT_NO_FATAL_FAILURE(feed(1));
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "the hook was never called";
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The instance stays: its stop waits on the lock its hook runs under.
        ADD_FAILURE() << "the stop from inside the audio hook never returned";
        return;
    }
    // Once the frame in hand is through (a stop from outside waits for it),
    // nothing of it was heard after the stop.
    ASSERT_EQ(KvPlayStopPlay(play), 0);
    EXPECT_EQ(played().size(), owner.heardAtStop) << "sound was heard after the stop";
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_EQ(KvPlayOpenSound(play), 0);
    ASSERT_NO_FATAL_FAILURE(feed(4));
    EXPECT_TRUE(kvtest::waitUntil([&] { return played().size() >= owner.heardAtStop + 1920; }, 10000))
        << "nothing heard once the sound was opened again";
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Owners, StopInsideAudioHooks,
                         ::testing::Values(AudioHookCase{"play_stopped_from_the_decode_hook", true, false},
                                           AudioHookCase{"sound_closed_from_the_decode_hook", true, true},
                                           AudioHookCase{"play_stopped_from_the_decoded_sound_hook", false, false},
                                           AudioHookCase{"sound_closed_from_the_decoded_sound_hook", false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct TalkFramesOut {
    std::mutex m;
    std::vector<Bytes> frames;
    static void talk(int length, const char *frame, void *user)
    {
        auto *s = static_cast<TalkFramesOut *>(user);
        std::lock_guard<std::mutex> g(s->m);
        s->frames.emplace_back(frame, frame + length);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return frames.size();
    }
};

struct AacTalkCase {
    const char *name;
    int rate;
};

class AacTalk : public CodecOut, public ::testing::WithParamInterface<AacTalkCase> {};

// Talk in AAC: every talk frame carries one ADTS frame, its packet length is
// the whole payload, and the frames' payloads in a row are an AAC stream that
// ffmpeg decodes back to the toneSource at the talk's rate.
TEST_P(AacTalk, supplied_pcm_becomes_an_aac_stream_ffmpeg_reads_back)
{
    const AacTalkCase c = GetParam();
    const std::string pcmFile = rectest::tempPath(std::string("talk_") + c.name + ".s16");
    rectest::run(kCodecFfmpeg + toneSource(c.rate, 1) + "-f s16le " + pcmFile);
    const Bytes pcm = codecReadFile(pcmFile);

    TalkFramesOut sent;
    CDualTalk talk;
    ASSERT_EQ(talk.RegisterSetDualCallback(&TalkFramesOut::talk, &sent), 0);
    AudioTalkConfig_Ex cfg{};
    cfg.sample_rate = c.rate;
    cfg.bits_per_sample = 16;
    cfg.codec = 10;
    cfg.external_capture = 1;
    ASSERT_EQ(talk.StartDualTalk(&cfg), 0);
    ASSERT_EQ(talk.SendDualTalkData(reinterpret_cast<const char *>(pcm.data()), int(pcm.size())), 0);
    // 1024 samples a block; the encoder holds one block back.
    const size_t blocks = pcm.size() / 2048;
    ASSERT_TRUE(kvtest::waitUntil([&] { return sent.count() >= blocks - 1; }, 5000)) << sent.count();
    talk.StopDualTalk();

    Bytes stream;
    uint32_t expectNo = 1;
    {
        std::lock_guard<std::mutex> g(sent.m);
        for (const Bytes &f : sent.frames) {
            const auto &h = *reinterpret_cast<const KvFrameHead *>(f.data());
            EXPECT_EQ(std::string(h.magic, 4), "KvFm");
            EXPECT_EQ(h.frame_type, 'A');
            EXPECT_EQ(h.encode_type, 10);
            EXPECT_EQ(h.FrameNo, expectNo++);
            EXPECT_EQ(f.size(), 40 + h.FrameSize);
            EXPECT_EQ(h.AudioHead.PackLen, h.FrameSize);
            EXPECT_EQ(h.AudioHead.sample_rate, uint32_t(c.rate));
            EXPECT_EQ(h.AudioHead.channels, 1);
            EXPECT_LE(f.size(), 1400u);
            ASSERT_EQ(adtsFrames(Bytes(f.begin() + 40, f.end())).size(), 1u);
            stream.insert(stream.end(), f.begin() + 40, f.end());
        }
    }
    const std::string aac = rectest::tempPath(std::string("talk_") + c.name + ".aac");
    codecWriteFile(aac, stream);
    const std::string back = aac + ".s16";
    rectest::run(kCodecFfmpeg + "-f aac -i " + aac + " -f s16le " + back);
    const Bytes decoded = codecReadFile(back);
    ASSERT_GE(decoded.size(), pcm.size() / 2);
    // Past the encoder's priming, the toneSource is there at its pitch.
    const Bytes steady(decoded.begin() + long(decoded.size() / 4), decoded.end());
    EXPECT_NEAR(crossingsPerSecond(steady, c.rate, 1), 880.0, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, AacTalk, ::testing::Values(AacTalkCase{"r8k", 8000}, AacTalkCase{"r16k", 16000}),
                         [](const auto &info) { return std::string(info.param.name); });

// AAC talk is refused only where no encoder can be made: a rate outside the
// ADTS table, or samples that are not 16 bits wide.
TEST_F(CodecOut, aac_talk_without_an_encoder_for_its_format_is_refused)
{
    struct Case {
        int rate;
        int bits;
        int result;
    };
    for (const Case c : {Case{8000, 16, 0}, Case{7000, 16, -4}, Case{8000, 8, -4}}) {
        TalkFramesOut sent;
        CDualTalk talk;
        talk.RegisterSetDualCallback(&TalkFramesOut::talk, &sent);
        AudioTalkConfig_Ex cfg{};
        cfg.sample_rate = c.rate;
        cfg.bits_per_sample = c.bits;
        cfg.codec = 10;
        cfg.external_capture = 1;
        EXPECT_EQ(talk.StartDualTalk(&cfg), c.result) << c.rate << "/" << c.bits;
        talk.StopDualTalk();
    }
}

} // namespace
