// PNG overlay pictures decoded from memory: layouts, transparency handling,
// refusals and damaged input.
#include "RenderTestUtil.h"
#include "render/kv_png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The picture header and its pixels lie in one malloc-style block, as the address check in the
// first RGB test shows, so a single free releases both and data must not be freed by itself.
struct FreeBlock {
    void operator()(kv_png_picture *p) const { std::free(p); }
};
using Picture = std::unique_ptr<kv_png_picture, FreeBlock>;

// A refused picture comes back as a null Picture, which the tests compare with nullptr. The last
// argument is the header size, and the pixels are expected to begin exactly that many bytes into
// the block.
Picture decode(const std::vector<uint8_t> &bytes)
{
    return Picture(kv_png::read_from_memory(bytes.data(), bytes.size(), sizeof(kv_png_picture)));
}

// Each sample is ten times its offset in the unpadded rows, so a value tells where it came from: 3
// x 3 = 9 bytes per row puts 0 to 80 in the first row and 90 to 170 in the second.
rtest::PngLayout rgb3x2()
{
    rtest::PngLayout s;
    s.width = 3;
    s.height = 2;
    s.colorType = 2;
    for (int i = 0; i < 18; ++i)
        s.rows.push_back(uint8_t(i * 10));
    return s;
}

// Must run before anything enables decoding (tests run in file order).
TEST(KvPng, refuses_to_decode_before_it_is_enabled)
{
    // The next test decodes these same bytes, so the null here comes from the missing load_dll
    // call and not from the file.
    EXPECT_EQ(decode(rtest::makePng(rgb3x2())), nullptr);
}

class KvPngEnabled : public ::testing::Test {
protected:
    void SetUp() override { kv_png::load_dll(nullptr); }
};

TEST_F(KvPngEnabled, rgb_rows_are_padded_to_four_bytes_without_alpha)
{
    auto p = decode(rtest::makePng(rgb3x2()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 3u);
    EXPECT_EQ(p->height, 2u);
    EXPECT_EQ(p->channels, 3u);
    // Three RGB pixels take 9 bytes, rounded up to 12; bytes 9 to 11 are padding, whose values are
    // not checked.
    EXPECT_EQ(p->stride, 12u);
    EXPECT_EQ(p->alpha, 0);
    EXPECT_EQ(p->data[0], 0);
    EXPECT_EQ(p->data[8], 80);
    EXPECT_EQ(p->data[12], 90);  // second row starts after the padding
    EXPECT_EQ(reinterpret_cast<uint8_t *>(p.get()) + sizeof(kv_png_picture), p->data);
}

TEST_F(KvPngEnabled, rgba_picture_keeps_its_alpha)
{
    rtest::PngLayout s;
    s.width = 3;
    s.height = 2;
    s.colorType = 6;
    // Samples equal their offsets. A row of 3 x 4 = 12 bytes needs no padding, so the alpha of the
    // second row's first pixel is at 12 + 3 and holds 15.
    for (int i = 0; i < 24; ++i)
        s.rows.push_back(uint8_t(i));
    auto p = decode(rtest::makePng(s));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->stride, 12u);
    EXPECT_EQ(p->channels, 4u);
    EXPECT_EQ(p->alpha, 1);
    EXPECT_EQ(p->data[12 + 3], 15);
}

// trns holds one alpha per palette index, from index 0 up; indices past its end are opaque.
// channels is the expected result: 1 for kept indices, 4 for RGBA.
struct PaletteCase {
    const char *name;
    std::vector<uint8_t> trns;
    uint32_t channels;
};

class KvPngPalette : public KvPngEnabled, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(KvPngPalette, transparency_table_decides_between_indices_and_rgba)
{
    rtest::PngLayout s;
    s.width = 3;
    s.height = 1;
    s.colorType = 3;
    s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    s.rows = {0, 1, 2};
    s.trns = GetParam().trns;
    auto p = decode(rtest::makePng(s));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->channels, GetParam().channels);
    if (p->channels == 1) {
        EXPECT_EQ(p->data[1], 1);  // palette index kept
    } else {
        EXPECT_EQ(p->alpha, 1);
        // The first pixel uses index 0, which is red, and its alpha must be the table's first
        // entry. With two_transparent_indices that alpha is 0, yet the red byte still has to be
        // 255.
        EXPECT_EQ(p->data[0], 255);
        EXPECT_EQ(p->data[3], GetParam().trns[0]);
    }
}

// A single fully transparent index among opaque ones keeps the indices. An alpha between 0 and
// 255, such as 128, or a second transparent index turns the picture into RGBA.
INSTANTIATE_TEST_SUITE_P(
    Tables, KvPngPalette,
    ::testing::Values(PaletteCase{"one_transparent_index", {255, 0, 255}, 1},
                      PaletteCase{"partial_alpha", {128}, 4},
                      PaletteCase{"two_transparent_indices", {0, 0, 255}, 4}),
    [](const ::testing::TestParamInfo<PaletteCase> &i) { return std::string(i.param.name); });

TEST_F(KvPngEnabled, grey_with_alpha_becomes_rgba)
{
    rtest::PngLayout s;
    s.width = 2;
    s.height = 1;
    s.colorType = 4;
    // Pairs of grey and alpha: the first pixel's 100 is repeated in the colour channels and its
    // 200 moves to the fourth byte.
    s.rows = {100, 200, 50, 25};
    auto p = decode(rtest::makePng(s));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->channels, 4u);
    EXPECT_EQ(p->data[0], 100);
    EXPECT_EQ(p->data[1], 100);
    EXPECT_EQ(p->data[3], 200);
}

TEST_F(KvPngEnabled, seven_bytes_are_refused_silently)
{
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a};
    testing::internal::CaptureStdout();
    EXPECT_EQ(decode(bytes), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(KvPngEnabled, signature_alone_is_a_read_error)
{
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    testing::internal::CaptureStdout();
    EXPECT_EQ(decode(bytes), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading the PNG file.");
}

TEST_F(KvPngEnabled, every_truncation_fails_cleanly)
{
    const std::vector<uint8_t> whole = rtest::makePng(rgb3x2());
    // Shorter cuts are refused without a message, so the loop starts at the full signature. IEND
    // takes 12 bytes, so even the longest cut has lost the last byte of the chunk before it.
    for (size_t n = 8; n < whole.size() - 12; ++n) {  // IEND may be missing without harm
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        testing::internal::CaptureStdout();
        auto p = decode(cut);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(p, nullptr) << "cut at " << n;
        EXPECT_EQ(out, "Error reading the PNG file.") << "cut at " << n;
    }
}

TEST_F(KvPngEnabled, forged_huge_size_is_refused_before_allocating)
{
    rtest::PngLayout s;
    s.width = 1000000;
    s.height = 1000000;
    s.colorType = 6;
    testing::internal::CaptureStdout();
    EXPECT_EQ(decode(rtest::makePng(s)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading the PNG file.");
}

TEST_F(KvPngEnabled, sixteen_bit_channels_are_stripped_to_eight)
{
    rtest::PngLayout s;
    s.width = 1;
    s.height = 1;
    s.depth = 16;
    s.colorType = 2;
    // Samples are big-endian, 0x1234, 0xabcd and 0xff00, and the high byte is kept. The last one
    // tells this from rounded scaling, which would give 0xfe.
    s.rows = {0x12, 0x34, 0xab, 0xcd, 0xff, 0x00};
    auto p = decode(rtest::makePng(s));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->data[0], 0x12);
    EXPECT_EQ(p->data[1], 0xab);
    EXPECT_EQ(p->data[2], 0xff);
}

} // namespace
