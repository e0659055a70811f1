// Audio playback: G.711/G.726 decoding against independent referees, packet
// layout, priming, volume and the level meter, through the null sound device.
#include "PlayTestUtil.h"

#include "KvAudioDevice.h"
#include "play/AudioPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/bitstream.h>
#include <spandsp/g726.h>

using playtest::asFrame;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened comes back as an empty vector rather than as an error, so callers
// check sizes themselves.
Bytes readAudioFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Code bytes of a sine tone and ffmpeg's own 16-bit decode of them.
void ffmpegG711(const char *format, Bytes &code, Bytes &pcm)
{
    const std::string c = rectest::tempPath(std::string("tone.") + format);
    const std::string p = c + ".s16";
    const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
    rectest::run(ff + "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1 -f " + format + " " + c);
    // The coded file is a bare run of codes with no header, so ffmpeg has to be told its format,
    // rate and channel count again to read it.
    rectest::run(ff + "-f " + format + " -ar 8000 -ac 1 -i " + c + " -f s16le " + p);
    code = readAudioFile(c);
    pcm = readAudioFile(p);
}

// Builds a mono, 16-bit frame record. packLen is the size of one packet inside the payload and is
// passed apart from n, so a test can pack several packets into one frame (n 320 with packLen 160
// makes two) or describe a layout that does not fit.
Bytes audioFrame(int codec, uint32_t no, const uint8_t *code, size_t n, uint16_t packLen, uint32_t rate = 8000)
{
    Bytes b = playtest::makeFrame('A', codec, no, Bytes(code, code + n));
    auto *h = reinterpret_cast<KvFrameHead *>(b.data());
    h->AudioHead.sample_rate = rate;
    h->AudioHead.channels = 1;
    h->AudioHead.bits_per_sample = 16;
    h->AudioHead.PackLen = packLen;
    return b;
}

// Installs its own backend for the length of a test. As a fixture member the backend outlives both
// the test body's wrappers and TearDown, which clears the global pointer before the backend is
// destroyed.
class AudioOut : public ::testing::Test {
protected:
    void SetUp() override { kv::setAudioBackend(&m_backend); }
    void TearDown() override { kv::setAudioBackend(nullptr); }
    // What reached the device, without the block of silence that opens it.
    Bytes played()
    {
        // The copy is made under the log's lock, which is not recursive: a test that already holds
        // it must read the log directly instead of calling this.
        std::lock_guard<std::mutex> g(m_backend.log().mutex);
        const auto &p = m_backend.log().played;
        // A log of 960 bytes or fewer gives an empty result, so a device that was never opened and
        // one that got only its opening silence look the same here.
        return p.size() > 960 ? Bytes(p.begin() + 960, p.end()) : Bytes();
    }
    // A queue large enough to keep everything a test plays.
    kv::NullAudioBackend m_backend{1u << 24};
};

// format serves as ffmpeg's raw format name and as the test's name suffix; codec is the encode
// type put into the frame head, 1 for A-law and 2 for u-law.
struct LawCase {
    const char *format;
    int codec;
};

class G711AgainstFfmpeg : public AudioOut, public ::testing::WithParamInterface<LawCase> {};

TEST_P(G711AgainstFfmpeg, decodes_as_ffmpeg_does)
{
    Bytes code, ref;
    ffmpegG711(GetParam().format, code, ref);
    ASSERT_EQ(code.size() * 2, ref.size());
    AudioRenderWrapper w(false);
    const size_t frameBytes = 320;
    size_t fed = 0;
    // Only whole frames are fed. One second is 8,000 codes, hence 25 frames of 320 with two
    // packets each; of the 16,000 bytes of PCM, 16 blocks or 15,360 bytes are compared and 640
    // stay waiting.
    for (uint32_t n = 1; fed + frameBytes <= code.size(); ++n, fed += frameBytes) {
        Bytes f = audioFrame(GetParam().codec, n, code.data() + fed, frameBytes, 160);
        ASSERT_EQ(w.Update(asFrame(f)), 0);
    }
    const Bytes out = played();
    // Whole 960-byte blocks are played; the rest waits for more.
    ASSERT_EQ(out.size(), (fed * 2) / 960 * 960);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), ref.begin()));
}

INSTANTIATE_TEST_SUITE_P(Laws, G711AgainstFfmpeg,
                         ::testing::Values(LawCase{"alaw", 1}, LawCase{"mulaw", 2}),
                         [](const auto &info) { return std::string(info.param.format); });

// ITU-T G.191 expansion of one code (16-bit, left-justified).
int16_t g191Alaw(uint8_t code)
{
    // A-law codes travel with every other bit inverted, and the XOR undoes that. 0xD5 becomes
    // 0x80: exponent 0, mantissa 0, so the result is +8. 0xAA becomes 0xFF: (31 << 4) + 8 = 504,
    // shifted left by 6, gives 32,256.
    const int ix = code ^ 0x55;
    const int exponent = (ix & 0x7F) >> 4;
    int mantissa = ix & 0x0F;
    // Segments above 0 have an implied leading one that the code does not carry.
    if (exponent > 0)
        mantissa += 16;
    mantissa = (mantissa << 4) + 0x08;
    // Segments 0 and 1 share the same step size, so doubling starts with segment 2.
    if (exponent > 1)
        mantissa <<= exponent - 1;
    return int16_t(ix > 127 ? mantissa : -mantissa);
}

int16_t g191Ulaw(uint8_t code)
{
    const int sign = code < 0x80 ? -1 : 1;
    // Codes are sent inverted. The inversion also sets the int's upper bits, which the masks below
    // remove. 0xFF gives exponent 0 and mantissa 0: 128 + 0 + 4 - 132 = 0. 0x80 gives 7 and 15:
    // 16,384 + 15,360 + 512 - 132 = 32,124.
    int mantissa = ~int(code);
    const int exponent = (mantissa >> 4) & 0x07;
    const int step = 4 << (exponent + 1);
    mantissa &= 0x0F;
    return int16_t(sign * ((0x80 << exponent) + step * mantissa + step / 2 - 4 * 33));
}

class G711AgainstG191 : public AudioOut, public ::testing::WithParamInterface<LawCase> {};

TEST_P(G711AgainstG191, every_code_expands_as_the_itu_formula_gives)
{
    // Three frames of 320 codes run through all 256 values; two whole 960-byte
    // blocks (960 samples) come out.
    Bytes codes(960);
    // The cast wraps at 256, so each code comes at least three times, and 0 to 191 a fourth time.
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = uint8_t(i);
    AudioRenderWrapper w(false);
    for (uint32_t n = 0; n < 3; ++n) {
        Bytes f = audioFrame(GetParam().codec, n + 1, codes.data() + n * 320, 320, 160);
        ASSERT_EQ(w.Update(asFrame(f)), 0);
    }
    const Bytes out = played();
    // The third frame brings the PCM to exactly 1,920 bytes, the amount that starts output, so
    // nothing is left waiting and every code can be checked.
    ASSERT_EQ(out.size(), codes.size() * 2);
    for (size_t i = 0; i < codes.size(); ++i) {
        // The device gets its samples low byte first: 0x08 0x00 is 8.
        const int16_t got = int16_t(uint16_t(out[2 * i]) | uint16_t(out[2 * i + 1]) << 8);
        const int16_t want = GetParam().codec == 1 ? g191Alaw(codes[i]) : g191Ulaw(codes[i]);
        ASSERT_EQ(got, want) << "code " << int(codes[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, G711AgainstG191,
                         ::testing::Values(LawCase{"alaw", 1}, LawCase{"mulaw", 2}),
                         [](const auto &info) { return std::string(info.param.format); });

class G726AgainstSpandsp : public AudioOut, public ::testing::WithParamInterface<int> {};

TEST_P(G726AgainstSpandsp, decodes_each_rate_as_a_fresh_spandsp_decoder_does)
{
    const int codec = GetParam();
    // Codecs 36 to 39 map to 16,000, 24,000, 32,000 and 40,000 bits a second.
    const int rate = (codec - 36) * 8000 + 16000;
    // Encode a tone with one spandsp state, decode with another as referee.
    std::vector<int16_t> tone(8000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
    g726_state_t *enc = g726_init(nullptr, rate, G726_ENCODING_LINEAR, G726_PACKING_LEFT);
    Bytes code(tone.size());
    // One byte per sample is more than any of these rates needs (5,000 bytes at the highest), so
    // the buffer is trimmed to the count the encoder returns.
    code.resize(size_t(g726_encode(enc, code.data(), tone.data(), int(tone.size()))));
    g726_free(enc);
    // G.726 adapts to what it has already decoded, so the referee needs a state of its own that
    // starts fresh, with the same bit packing as the encoder.
    g726_state_t *dec = g726_init(nullptr, rate, G726_ENCODING_LINEAR, G726_PACKING_LEFT);
    std::vector<int16_t> ref(code.size() * 8);
    ref.resize(size_t(g726_decode(dec, ref.data(), code.data(), int(code.size()))));
    g726_free(dec);

    // One wrapper takes all frames: its decoder state must carry over from frame to frame, or its
    // output would drift from the referee, which decodes the stream in one go.
    AudioRenderWrapper w(false);
    // From 80 bytes at the lowest rate to 200 at the highest, this is always 320 samples, so no
    // code is split between two frames.
    const size_t frameBytes = size_t(rate / 8 / 25); // 40 ms
    size_t fed = 0;
    for (uint32_t n = 1; fed + frameBytes <= code.size(); ++n, fed += frameBytes) {
        Bytes f = audioFrame(codec, n, code.data() + fed, frameBytes, uint16_t(frameBytes));
        ASSERT_EQ(w.Update(asFrame(f)), 0);
    }
    const Bytes out = played();
    ASSERT_GT(out.size(), 960u * 10);
    EXPECT_EQ(std::memcmp(out.data(), ref.data(), out.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, G726AgainstSpandsp, ::testing::Values(36, 37, 38, 39));

TEST_F(AudioOut, packet_headers_are_skipped_only_when_the_first_packet_has_one)
{
    Bytes payload;
    for (int p = 0; p < 4; ++p) {
        // A packet header is 0x00 0x01 and then the data length in 16-bit words, low byte first:
        // 0x0050 is 80 words, the 160 bytes that follow. With its header a packet takes 164 bytes,
        // the length given in the frame head.
        payload.insert(payload.end(), {0x00, 0x01, 0x50, 0x00});
        payload.insert(payload.end(), 160, 0xD5);
    }
    AudioRenderWrapper w(false);
    Bytes f = audioFrame(1, 1, payload.data(), payload.size(), 164);
    ASSERT_EQ(w.Update(asFrame(f)), 0);
    // 640 samples = 1280 bytes: still below the 1920 bytes that start output.
    EXPECT_EQ(played().size(), 0u);
    Bytes again = audioFrame(1, 2, payload.data(), payload.size(), 164);
    ASSERT_EQ(w.Update(asFrame(again)), 0);
    // Two frames make 2,560 bytes of PCM without the headers: two blocks play and 640 bytes wait.
    EXPECT_EQ(played().size(), 2560u / 960 * 960);

    // The same packets without a header on the first one decode whole.
    AudioOut::TearDown();
    // A second backend brings an empty log, so the count below does not include what the first
    // wrapper played.
    kv::NullAudioBackend other{1u << 24};
    kv::setAudioBackend(&other);
    AudioRenderWrapper w2(false);
    // This spoils the header of the first packet alone. The other three still begin with 0x00
    // 0x01, but the first packet decides for the whole frame.
    payload[0] = 0xD5;
    Bytes g = audioFrame(1, 1, payload.data(), payload.size(), 164);
    ASSERT_EQ(w2.Update(asFrame(g)), 0);
    Bytes h = audioFrame(1, 2, payload.data(), payload.size(), 164);
    ASSERT_EQ(w2.Update(asFrame(h)), 0);
    std::lock_guard<std::mutex> lock(other.log().mutex);
    EXPECT_EQ(other.log().played.size() - 960, (2u * 4 * 164 * 2) / 960 * 960);
}

TEST_F(AudioOut, malformed_packet_layout_is_refused_and_nothing_plays)
{
    AudioRenderWrapper w(false);
    Bytes code(1000, 0xD5);
    // 1,000 bytes hold three packets of 320 with 40 left over, so the payload is not a whole
    // number of packets.
    Bytes f = audioFrame(1, 1, code.data(), code.size(), 320);
    EXPECT_EQ(w.Update(asFrame(f)), -1);
    // A packet length of zero cannot divide any payload and is refused in the same way.
    Bytes z = audioFrame(1, 2, code.data(), code.size(), 0);
    EXPECT_EQ(w.Update(asFrame(z)), -1);
    EXPECT_EQ(played().size(), 0u);
}

TEST_F(AudioOut, first_frame_of_960_code_bytes_plays_at_once_480_waits)
{
    Bytes code(960, 0xD5);
    {
        // 480 codes become 960 bytes, half of what starts output. The second frame reaches 1,920,
        // and then both blocks play together.
        AudioRenderWrapper w(false);
        Bytes f = audioFrame(1, 1, code.data(), 480, 480);
        ASSERT_EQ(w.Update(asFrame(f)), 0);
        EXPECT_EQ(played().size(), 0u);
        Bytes g = audioFrame(1, 2, code.data(), 480, 480);
        ASSERT_EQ(w.Update(asFrame(g)), 0);
        EXPECT_EQ(played().size(), 1920u);
    }
}

TEST_F(AudioOut, volume_above_100_plays_as_100_and_mute_silences)
{
    AudioRenderWrapper w(false);
    Bytes code(960, 0xD5);
    Bytes f = audioFrame(1, 1, code.data(), code.size(), 960);
    w.Update(asFrame(f));
    EXPECT_EQ(w.SetVolume_s(150), 0);
    // The getter gives back the value as it was set; only the volume handed to the device is
    // capped.
    EXPECT_EQ(w.GetVolume_s(), 150);
    w.SetMute_s(true);
    w.SetMute_s(false);
    std::lock_guard<std::mutex> g(m_backend.log().mutex);
    const auto &v = m_backend.log().volumes;
    ASSERT_GE(v.size(), 3u);
    // Counting from the end leaves out volumes logged earlier. The last three come from the volume
    // call, the mute and the unmute, which returns to the capped volume.
    EXPECT_DOUBLE_EQ(v[v.size() - 3], 1.0);
    EXPECT_DOUBLE_EQ(v[v.size() - 2], 0.0);
    EXPECT_DOUBLE_EQ(v[v.size() - 1], 1.0);
}

TEST_F(AudioOut, sample_rate_change_reopens_the_device_at_the_new_rate)
{
    AudioRenderWrapper w(false);
    Bytes code(960, 0xD5);
    Bytes a = audioFrame(1, 1, code.data(), code.size(), 960, 8000);
    w.Update(asFrame(a));
    Bytes b = audioFrame(1, 2, code.data(), code.size(), 960, 16000);
    w.Update(asFrame(b));
    std::lock_guard<std::mutex> g(m_backend.log().mutex);
    // Each frame's 960 codes are enough to start output by themselves, and the device is opened
    // exactly once per rate.
    ASSERT_EQ(m_backend.log().opened.size(), 2u);
    EXPECT_EQ(m_backend.log().opened[0].sample_rate, 8000);
    EXPECT_EQ(m_backend.log().opened[1].sample_rate, 16000);
}

// A change of codec in mid-stream drops the PCM not yet played and waits for
// 1,920 bytes of the new codec before it plays again.
TEST_F(AudioOut, codec_change_drops_waiting_pcm_and_primes_again)
{
    AudioRenderWrapper w(false);
    Bytes alaw(1200, 0xD5);  // 2,400 bytes of PCM: 1,920 play, 480 wait
    Bytes a = audioFrame(1, 1, alaw.data(), alaw.size(), 1200);
    ASSERT_EQ(w.Update(asFrame(a)), 0);
    EXPECT_EQ(played().size(), 1920u);
    Bytes ulaw(480, 0xFF);   // 960 bytes of u-law PCM: below the priming mark
    Bytes b = audioFrame(2, 2, ulaw.data(), ulaw.size(), 480);
    ASSERT_EQ(w.Update(asFrame(b)), 0);
    EXPECT_EQ(played().size(), 1920u);  // the 480 A-law bytes left over are gone, not played
    Bytes c = audioFrame(2, 3, ulaw.data(), ulaw.size(), 480);
    ASSERT_EQ(w.Update(asFrame(c)), 0);
    // A-law 0xD5 expands to 8 and u-law 0xFF to 0, so a leftover A-law sample would show up as a
    // nonzero byte.
    const Bytes out = played();
    ASSERT_EQ(out.size(), 1920u + 1920u);
    // u-law 0xFF is silence: nothing of the A-law tail came through.
    EXPECT_TRUE(std::all_of(out.begin() + 1920, out.end(), [](uint8_t v) { return v == 0; }));
}

// Stopping the sound of a stream forgets its volume and mute: the next frame
// plays at 50 and unmuted, whatever was set before.
TEST_F(AudioOut, stop_brings_volume_back_to_50_and_unmutes)
{
    AudioRenderWrapper w(false);
    Bytes code(960, 0xD5);
    Bytes f = audioFrame(1, 1, code.data(), code.size(), 960);
    ASSERT_EQ(w.Update(asFrame(f)), 0);
    // Both settings differ from the state expected after a stop, so the checks below can tell a
    // reset from values merely kept.
    w.SetVolume_s(80);
    w.SetMute_s(true);
    EXPECT_EQ(w.Stop(), 0);
    EXPECT_EQ(w.Start(), 0);
    EXPECT_EQ(w.GetVolume_s(), 50);
    EXPECT_EQ(w.GetMute_s(), 0);
    Bytes g = audioFrame(1, 2, code.data(), code.size(), 960);
    ASSERT_EQ(w.Update(asFrame(g)), 0);
    std::lock_guard<std::mutex> lock(m_backend.log().mutex);
    ASSERT_FALSE(m_backend.log().volumes.empty());
    EXPECT_DOUBLE_EQ(m_backend.log().volumes.back(), 0.5);
}

struct DecodedHook {
    int answer = 0;
    size_t bytes = 0;
    static int cb(void *block, void *user, int size, void *)
    {
        auto *self = static_cast<DecodedHook *>(user);
        uint32_t told = 0;
        // The block carries its PCM length as 32 bits at offset 44, and it must agree with the
        // size argument.
        std::memcpy(&told, static_cast<uint8_t *>(block) + 44, 4);
        EXPECT_EQ(told, uint32_t(size));
        self->bytes += size_t(size);
        return self->answer;
    }
};

// The decoded-audio hook sees every primed block of PCM: 0 keeps it from the
// speaker, 1 lets it play, anything else also keeps it and fails the frame.
TEST_F(AudioOut, decoded_audio_hook_decides_what_is_heard)
{
    struct Case {
        int answer;
        int result;
        size_t heard;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1920}, {2, -1, 0}};
    for (const Case &c : cases) {
        AudioOut::TearDown();
        kv::NullAudioBackend backend{1u << 24};
        kv::setAudioBackend(&backend);
        // The hook is declared before the wrapper that holds a pointer to it, so it is destroyed
        // after the wrapper.
        DecodedHook hook;
        hook.answer = c.answer;
        _ManyCallbacksParam_ p{};
        p.user = &hook;
        p.audio_decoded = &DecodedHook::cb;
        AudioRenderWrapper w(false);
        w.RegisterManyCallbacks(&p);
        Bytes code(960, 0xD5);
        Bytes f = audioFrame(1, 1, code.data(), code.size(), 960);
        EXPECT_EQ(w.Update(asFrame(f)), c.result) << c.answer;
        // The hook is handed all 1,920 bytes whatever it answers, even when its answer fails the
        // frame.
        EXPECT_EQ(hook.bytes, 1920u) << c.answer;
        {
            // The lock is released at the end of this scope, before the wrapper is stopped.
            std::lock_guard<std::mutex> g(backend.log().mutex);
            const size_t played = backend.log().played.size();
            // The sizes are unsigned, so without the comparison an empty log would wrap to a huge
            // number.
            EXPECT_EQ(played > 960 ? played - 960 : 0, c.heard) << c.answer;
        }
        w.Stop();
        kv::setAudioBackend(nullptr);
    }
}

TEST(AudioLevel, level_of_a_block)
{
    std::vector<int16_t> block(480, 1000);
    // The second argument counts bytes: 480 samples are 960.
    EXPECT_EQ(BaseAudio::AudioLevel(block.data(), 960), 62);
    std::vector<int16_t> silence(480, 0);
    EXPECT_EQ(BaseAudio::AudioLevel(silence.data(), 960), 0);
}

TEST(AudioBuffer, compacts_before_it_grows)
{
    KvAudioBuffer b(16);
    Bytes data(12, 1);
    b.append(data.data(), data.size());
    // This leaves 2 readable bytes and only 4 free behind them, so the next 12 fit only if the 2
    // are first moved to the front.
    b.hasRead(10);
    b.append(data.data(), 12);  // 2 readable + 12 fit after compaction
    EXPECT_EQ(b.readableBytes(), 14u);
    // Nothing in front of the readable bytes shows that they were moved; growing at the end alone
    // would have left the 10 read bytes there.
    EXPECT_EQ(b.prependableBytes(), 0u);
    // 14 + 12 = 26 exceeds the 16 asked for at the start, so this time the buffer has to grow, and
    // it keeps what it held.
    b.append(data.data(), 12);
    EXPECT_EQ(b.readableBytes(), 26u);
}

} // namespace
