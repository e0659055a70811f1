// AudioSpecificConfig reading: the forms of ISO/IEC 14496-3 that an "esds"
// box of a recording or of a foreign file may carry.
#include "mp4/kv_extra_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// "00010 0011 ..." -> bytes, zero padded.
std::vector<uint8_t> bits(const std::string &s)
{
    std::vector<uint8_t> out;
    int n = 0;
    uint8_t cur = 0;
    for (char c : s) {
        // Characters other than 0 and 1 are skipped, so spaces can mark the fields in the tables
        // without changing the bytes.
        if (c != '0' && c != '1')
            continue;
        cur = uint8_t((cur << 1) | (c - '0'));
        if (++n == 8) {
            out.push_back(cur);
            n = 0;
            cur = 0;
        }
    }
    // Left-over bits move to the top of a last byte: the 13 bits "00010 0011 1000" give 0x11, then
    // 11000 shifted by three, 0xC0.
    if (n)
        out.push_back(uint8_t(cur << (8 - n)));
    return out;
}

// The lowest n bits of v as text, highest first. Leading zeros are kept, since a dropped one would
// shift the fields behind it: bin(0x2B7, 11) is 01010110111.
std::string bin(uint64_t v, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// In the rows below, sbr is -1 where no extension is signalled, 0 where one says SBR is absent and
// 1 where it is present.
struct AscCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int rc;
    int objectType;
    int sampleRate;
    int channels;
    int chanConfig;
    int extSampleRate;
    int sbr;
};
class AudioSpecificConfig : public ::testing::TestWithParam<AscCase> {};
} // namespace

TEST_P(AudioSpecificConfig, fields_follow_the_signalling)
{
    const AscCase c = GetParam();
    KvAudioSpecificConfig cfg;
    ASSERT_EQ(parse_audio_specific_config(c.bytes.data(), int(c.bytes.size()), cfg), c.rc);
    // A rejected input has no fields to compare, so the values after rc in such a row are fillers.
    if (c.rc != 0)
        return;
    EXPECT_EQ(cfg.object_type, c.objectType);
    EXPECT_EQ(cfg.sample_rate, c.sampleRate);
    EXPECT_EQ(cfg.channels, c.channels);
    EXPECT_EQ(cfg.chan_config, c.chanConfig);
    EXPECT_EQ(cfg.ext_sample_rate, c.extSampleRate);
    EXPECT_EQ(cfg.sbr, c.sbr);
}

// 0x11 0x90 reads as 00010 0011 0010: object type 2, rate index 3 (48000), two channels. With
// explicit HE-AAC the first rate is the core's, the second goes to ext_sample_rate, and the inner
// type 2 is reported. An escaped type is 32 plus six bits, so 000001 gives 33. The ALS row takes
// its rate and channels (5 + 1) from the ALS header, not from index 3.
INSTANTIATE_TEST_SUITE_P(
    Forms, AudioSpecificConfig,
    ::testing::Values(
        AscCase{"lc_48k_stereo", {0x11, 0x90}, 0, 2, 48000, 2, 2, 0, -1},
        AscCase{"lc_44k_stereo", {0x12, 0x10}, 0, 2, 44100, 2, 2, 0, -1},
        AscCase{"he_aac_explicit", bits("00101 0110 0010 0011 00010"), 0, 2, 24000, 2, 2, 48000, 1},
        AscCase{"he_aac_v2_explicit", bits("11101 0110 0001 0011 00010"), 0, 2, 24000, 1, 1, 48000, 1},
        AscCase{"he_aac_sync_extension",
                bits("00010 0110 0010 000 " + bin(0x2B7, 11) + " 00101 1 0011"), 0, 2, 24000, 2, 2, 48000, 1},
        AscCase{"sync_extension_without_sbr", bits("00010 0110 0010 000 " + bin(0x2B7, 11) + " 00101 0 0011"), 0, 2,
                24000, 2, 2, 0, 0},
        AscCase{"escaped_object_type", bits("11111 000001 0100 0001"), 0, 33, 44100, 1, 1, 0, -1},
        AscCase{"explicit_rate", bits("00010 1111 " + bin(22050, 24) + " 0001"), 0, 2, 22050, 1, 1, 0, -1},
        AscCase{"channel_configuration_above_7", bits("00010 0011 1000"), -1, 0, 0, 0, 0, 0, -1},
        AscCase{"als", bits("11111 000100 0011 0000 00000 " + bin(0x414C5300, 32) + bin(96000, 32) + bin(0, 32) + bin(5, 16)),
                0, 36, 96000, 6, 0, 0, -1},
        AscCase{"als_without_marker", bits("11111 000100 0011 0000 00000 " + bin(0, 24) + std::string(120, '0')), -1, 0, 0, 0, 0, 0, -1},
        AscCase{"empty", {}, -1, 0, 0, 0, 0, 0, -1}),
    [](const auto &info) { return std::string(info.param.name); });
