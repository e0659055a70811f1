// The MP4 muxer's exact output for small synthetic recordings. The digests were
// taken from files ffprobe accepts; any change of layout shows up here first.
#include "mp4/mp4_demuxer.h"
#include "mp4/mp4_muxer.h"
#include "record/KvFrameHead.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// In microseconds: pictures step by 40000 from here, which is 40 ms or 25 per second.
constexpr uint64_t kStart = 1700000000000000ull;

// Gives lowercase hex, two digits per byte and so 32 for MD5; the digests in the table are
// compared as text and must be written the same way.
std::string md5Hex(const std::string &s)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(s.data(), s.size(), md, &len, EVP_md5(), nullptr);
    std::string hex;
    char b[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        hex += b;
    }
    return hex;
}

// Builds one record: a 40-byte head, then the payload. The vector starts zeroed, so head fields
// not set here are the same on every run. FrameSize counts the payload alone, without the head.
std::vector<uint8_t> frame(char type, int encode, uint32_t no, uint64_t time, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> f(40 + payload.size());
    auto *h = reinterpret_cast<KvFrameHead *>(f.data());
    std::memcpy(h->magic, "KvFm", 4);
    h->frame_type = uint8_t(type);
    h->encode_type = uint8_t(encode);
    h->FrameNo = no;
    h->FrameSize = uint32_t(payload.size());
    h->time_stamp = h->time_stamp2 = time;
    if (type == 'A') {
        // Must agree with the payload: adts() writes 48 kHz into its own header.
        h->AudioHead.sample_rate = encode == 10 ? 48000 : 8000;
        h->AudioHead.channels = 1;
        h->AudioHead.bits_per_sample = 16;
        h->AudioHead.PackLen = uint16_t(payload.size());
    } else {
        h->video.width = 320;
        h->video.height = 240;
        h->video.frame_rate = 25;
    }
    std::memcpy(f.data() + 40, payload.data(), payload.size());
    return f;
}

// A linear congruential generator on wrapping 32-bit arithmetic, so the same n and seed give the
// same bytes on every platform. Seed 0 steps to 12345, whose upper half is 0, and the first byte
// becomes 1. The recorded digests rest on this sequence.
std::vector<uint8_t> pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t((seed >> 16) | 1); // no zero bytes: no accidental start codes
    }
    return v;
}

// Three units behind four-byte start codes; the low five bits of the byte after each give its
// type: 0x67 is 7 (SPS), 0x68 is 8 (PPS), 0x65 is 5 (IDR slice). The slice body is filler, one
// byte longer per frame number, so sample sizes differ.
std::vector<uint8_t> h264Key(uint32_t no)
{
    std::vector<uint8_t> p = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x05, 0x07, 0xEC, 0x04, 0x40,
                              0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80, 0, 0, 0, 1, 0x65};
    const std::vector<uint8_t> body = pattern(300 + no, no);
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// A single non-IDR slice (0x41, type 1) without parameter sets. Number 1 gives 5 + 43 = 48 bytes.
std::vector<uint8_t> h264Delta(uint32_t no)
{
    std::vector<uint8_t> p = {0, 0, 0, 1, 0x41};
    const std::vector<uint8_t> body = pattern(40 + no * 3, no);
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

std::vector<uint8_t> adts(uint32_t no)
{
    const std::vector<uint8_t> body = pattern(120 + no % 7, no + 99);
    // The ADTS length counts its own 7-byte header and is split 2, 8 and 3 bits over three bytes.
    // For number 0 it is 127, giving 0x40, 0x0F and 0xFF.
    const size_t len = body.size() + 7;
    // AAC LC, 48 kHz, one channel.
    std::vector<uint8_t> p = {0xFF, 0xF1, 0x4C, uint8_t(0x40 | (len >> 11)), uint8_t(len >> 3),
                              uint8_t(((len & 7) << 5) | 0x1F), 0xFC};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

struct GoldenCase {
    const char *name;
    int videoEncode;
    int audioEncode; // 0: none
    const char *md5;
};
class Mp4Golden : public ::testing::TestWithParam<GoldenCase> {};
} // namespace

TEST_P(Mp4Golden, muxer_output_is_byte_identical_to_the_reference)
{
    const GoldenCase c = GetParam();
    const std::string path = ::testing::TempDir() + "golden_" + c.name + ".mp4";
    // A file left by an earlier run must not be mistaken for this run's output.
    std::remove(path.c_str());
    {
        mp4_muxer mux;
        ASSERT_EQ(mux.open(path.c_str()), 0);
        uint64_t audioTime = kStart;
        for (uint32_t i = 0; i < 30; ++i) {
            const uint64_t t = kStart + 40000ull * i;
            std::vector<uint8_t> v;
            // Every picture is a key frame here; the H.264 cases have one at 0, 10 and 20.
            if (c.videoEncode == 4)
                v = frame('I', 4, i + 1, t, pattern(200 + i, i));
            else
                v = frame(i % 10 == 0 ? 'I' : 'P', c.videoEncode, i + 1, t, i % 10 == 0 ? h264Key(i) : h264Delta(i));
            int size = int(v.size());
            ASSERT_EQ(mux.WriteFrame(v.data(), size), 0) << i;
            // Sound catches up after each picture, so the file begins with a key frame. AAC steps
            // by 21333 µs (1024 samples at 48 kHz): one frame after pictures 0 and 1, two after
            // picture 2. The 320-byte G.711 frames last 40 ms, one per picture.
            while (c.audioEncode && audioTime <= t) {
                std::vector<uint8_t> a = c.audioEncode == 10
                                             ? frame('A', 10, i + 1, audioTime, adts(i))
                                             : frame('A', c.audioEncode, i + 1, audioTime, pattern(320, i + 7));
                size = int(a.size());
                ASSERT_EQ(mux.WriteFrame(a.data(), size), 0) << i;
                audioTime += c.audioEncode == 10 ? 21333 : 40000;
            }
        }
        ASSERT_EQ(mux.close(), 0);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened also reads as empty, and stops here instead of showing up as
    // a digest mismatch.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(md5Hex(bytes), c.md5) << path;
    // Reading the tables back: 30 frames of 40 ms at 90 kHz.
    mp4_demuxer dmx;
    ASSERT_EQ(dmx.open(path.c_str()), 0);
    ASSERT_NE(dmx.video_track(), nullptr);
    EXPECT_EQ(dmx.video_track()->sample_count, 30u);
    // 108000 ticks: the last frame counts a full interval too, though no later frame marks its
    // end.
    EXPECT_EQ(dmx.video_track()->duration, int64_t(30) * 3600);
}

// The names become part of the test names and of the output paths, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Recordings, Mp4Golden,
                         ::testing::Values(GoldenCase{"h264_only", 2, 0, "94e445f1c134251db6a40e049eaefc18"},
                                           GoldenCase{"h264_aac", 2, 10, "e9795b35319c8588e6618209af7566e4"},
                                           GoldenCase{"mjpeg_alaw", 4, 1, "efe158a9c313956c0ba31f4b82a04d16"},
                                           GoldenCase{"h264_ulaw", 1, 2, "5088234ddc9762e982811a5f33c71854"}),
                         [](const auto &info) { return std::string(info.param.name); });
