// The intercom's sound without a sound server: G.711 against the reference
// values of the standard, captured sound cut into back-channel frames, and
// the speaker's frames decoded for the loudspeaker (null audio devices).
#include "ipsound/TalkAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using kvipsound::IntercomAudio;

TEST(TalkSound, g711_codes_decode_to_the_reference_values_and_samples_survive_the_round_trip)
{
    // Each byte is decoded under both laws. The codes come in pairs that differ only in the top
    // bit, which carries the sign: 0x80 gives 32124 and 0x00 gives -32124 in u-law. A set top bit
    // means positive, and both u-law zeros, 0xFF and 0x7F, decode to 0.
    const struct {
        uint8_t code;
        int16_t ulaw;
        int16_t alaw;
    } cases[] = {{0xFF, 0, 848},         {0x7F, 0, -848},      {0x80, 32124, 5504}, {0x00, -32124, -5504},
                 {0xD5, 716, 8},         {0x55, -716, -8},     {0xAA, 5372, 32256}, {0x2A, -5372, -32256}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(kvipsound::ulawToLinear(c.code), c.ulaw);
        EXPECT_EQ(kvipsound::alawToLinear(c.code), c.alaw);
    }
    // Every sample comes back within its segment's step (G.711 is 13/14-bit).
    for (int v = -32768; v <= 32767; v += 7) {
        const auto s = static_cast<int16_t>(v);
        // The allowed error grows with the sample, as G.711 steps do: 1000 at v = 16000, but never
        // under 16, which holds up to |v| = 271.
        const int step = std::max(16, std::abs(v) / 16);
        // u-law gets 132 more than A-law, so near silence it may be off by 148 where A-law may be
        // off by 16.
        EXPECT_NEAR(kvipsound::ulawToLinear(kvipsound::linearToUlaw(s)), v, step + 132) << v;
        EXPECT_NEAR(kvipsound::alawToLinear(kvipsound::linearToAlaw(s)), v, step) << v;
    }
}

TEST(TalkSound, the_offered_g711_type_is_sent_and_pcmu_when_nothing_fits)
{
    // The order of the offer decides, not the lower number: 8 wins here although 0 is offered too,
    // and 96 is passed over.
    EXPECT_EQ(kvipsound::chooseTalkPayload({96, 8, 0}), 8);
    EXPECT_EQ(kvipsound::chooseTalkPayload({0, 8}), 0);
    EXPECT_EQ(kvipsound::chooseTalkPayload({97}), 0);
    EXPECT_EQ(kvipsound::chooseTalkPayload({}), 0);
}

// The sending callback fills both vectors under the lock, so frames[i] and types[i] belong
// together. count() takes the lock itself and must not be called by a thread that already holds
// it.
struct SentFrames {
    std::mutex lock;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> types;
    std::size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return frames.size();
    }
};

// Neighbouring samples differ by 97, so a lost or shifted byte shows up in the comparison. Values
// run from -16000 to 22703 for n = 400 and stay within int16_t up to n = 503.
std::vector<int16_t> ramp(std::size_t n)
{
    std::vector<int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(i * 97 - 16000);
    return s;
}

TEST(TalkSound, captured_sound_goes_out_in_20ms_frames_only_while_sending_is_on)
{
    kv::NullAudioBackend backend;
    SentFrames sent;
    IntercomAudio audio(backend);
    audio.open([&sent](const hl::shared_buffer &f, uint8_t type) {
        std::lock_guard<std::mutex> guard(sent.lock);
        // The bytes are copied, so the test can read them after the callback has returned.
        sent.frames.emplace_back(f.data, f.data + f.size);
        sent.types.push_back(type);
    });
    {
        std::lock_guard<std::mutex> guard(backend.log().mutex);
        EXPECT_EQ(backend.log().open_sources, 1);
        ASSERT_EQ(backend.log().opened.size(), 1u);
        EXPECT_EQ(backend.log().opened[0].sample_rate, 8000);
        EXPECT_EQ(backend.log().opened[0].channels, 1);
    }
    const std::vector<int16_t> before = ramp(400);
    // Had even the odd half frame of this been kept, its 80 samples plus the 400 sent later would
    // make three frames, and the count of two below would fail.
    backend.deliver(reinterpret_cast<const char *>(before.data()), int(before.size() * 2));
    EXPECT_EQ(sent.count(), 0u) << "nothing goes out before the back-channel runs";

    audio.startSending(kvipsound::kPayloadPcma);
    // 2.5 frames in blocks that end inside samples.
    const std::vector<int16_t> pcm = ramp(400);
    const char *bytes = reinterpret_cast<const char *>(pcm.data());
    // All three cuts are odd, so each splits a 2-byte sample whose first half must wait for the
    // next block. The first frame (320 bytes) fills up in the third block, the second (640) in the
    // last.
    const int cuts[] = {101, 219, 479};
    int at = 0;
    for (int cut : cuts) {
        backend.deliver(bytes + at, cut - at);
        at = cut;
    }
    backend.deliver(bytes + at, 800 - at);
    ASSERT_EQ(sent.count(), 2u);
    for (std::size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const std::vector<uint8_t> &frame = sent.frames[f];
        ASSERT_EQ(frame.size(), 40u + 160u);
        EXPECT_EQ(std::memcmp(frame.data(), "KvFm", 4), 0);
        EXPECT_EQ(frame[4], 'A');
        uint64_t pts = 0;
        std::memcpy(&pts, &frame[24], 8);
        // Time stamps count microseconds from the start of sending: 0, then 20000 for the second
        // 20 ms frame.
        EXPECT_EQ(pts, f * 20000u);
        EXPECT_EQ(frame[38] | (frame[39] << 8), 160);
        EXPECT_EQ(sent.types[f], kvipsound::kPayloadPcma);
        for (std::size_t i = 0; i < 160; ++i)
            ASSERT_EQ(frame[40 + i], kvipsound::linearToAlaw(pcm[f * 160 + i])) << i;
    }

    audio.close();
    // Half a frame was still pending at the close.
    backend.deliver(bytes, 800);
    EXPECT_EQ(sent.count(), 2u) << "nothing goes out after the close";
    std::lock_guard<std::mutex> guard(backend.log().mutex);
    EXPECT_EQ(backend.log().open_sources, 0);
}

// A received audio frame as the RTSP receive path hands it over: head, the
// 4-byte block header, the G.711 bytes.
struct ReceivedFrame {
    std::vector<uint8_t> head = std::vector<uint8_t>(40, 0);
    std::vector<uint8_t> prefix{0x00, 0x01, 0x50, 0x00};
    std::vector<uint8_t> payload;
    ReceivedFrame(uint8_t codec, uint32_t rate, std::vector<uint8_t> bytes) : payload(std::move(bytes))
    {
        std::memcpy(head.data(), "KvFm", 4);
        head[4] = 'A';
        head[5] = codec;
        std::memcpy(&head[32], &rate, 4);
    }
    // The views point into this object's vectors, so it must outlive them.
    rtsp::frame_views views() const
    {
        return {{head.data(), head.size()}, {prefix.data(), prefix.size()}, {payload.data(), payload.size()}};
    }
};

TEST(TalkSound, the_speakers_g711_is_played_and_other_sound_is_left_out)
{
    std::vector<uint8_t> codes(160);
    // Multiplying by 3 modulo 256 repeats no value within 160 steps, so 160 different codes of
    // both signs are tried.
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<uint8_t>(i * 3);
    const struct {
        const char *name;
        uint8_t codec;
        uint32_t rate;
        bool played;
    } cases[] = {{"PCMU", 2, 8000, true}, {"PCMA", 1, 8000, true}, {"AAC", 10, 8000, false},
                 {"PCMU at 16 kHz", 2, 16000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kv::NullAudioBackend backend;
        IntercomAudio audio(backend);
        audio.open([](const hl::shared_buffer &, uint8_t) {});
        const ReceivedFrame frame(c.codec, c.rate, codes);
        audio.play(frame.views());
        std::vector<int16_t> expected;
        if (c.played)
            for (uint8_t code : codes)
                expected.push_back(c.codec == 1 ? kvipsound::alawToLinear(code) : kvipsound::ulawToLinear(code));
        {
            std::lock_guard<std::mutex> guard(backend.log().mutex);
            const std::vector<uint8_t> &played = backend.log().played;
            // The log counts bytes, two per sample: 320 for a played frame, 0 for one left out.
            ASSERT_EQ(played.size(), expected.size() * 2);
            // Nothing played leaves both empty, with null data memcmp must not get.
            if (!played.empty())
                EXPECT_EQ(std::memcmp(played.data(), expected.data(), played.size()), 0);
        }
        audio.close();
        audio.play(frame.views());
        std::lock_guard<std::mutex> guard(backend.log().mutex);
        EXPECT_EQ(backend.log().played.size(), expected.size() * 2) << "nothing is played after the close";
    }
}

} // namespace
