// Standard form of network frames and the size caps of pictures.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using playtest::asFrame;
using playtest::makeFrame;

namespace {

using Bytes = std::vector<uint8_t>;

// in and out are payloads without the frame head. The size of out is also the FrameSize expected
// after conversion.
struct ConvertCase {
    const char *name;
    char type;
    int encode;
    Bytes in;
    Bytes out;
};

class StandardForm : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(StandardForm, rewrites_start_codes_to_four_bytes)
{
    const ConvertCase &c = GetParam();
    Bytes src = makeFrame(c.type, c.encode, 1, c.in);
    __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(asFrame(src));
    ASSERT_NE(copy, nullptr);
    // Fatal on purpose: a wrong size must stop the test before the payload is compared over that
    // many bytes.
    ASSERT_EQ(copy->head.FrameSize, c.out.size());
    EXPECT_EQ(Bytes(copy->payload(), copy->payload() + c.out.size()), c.out);
    // The decoder reads up to 64 bytes past the payload: they are there and zero.
    for (int i = 0; i < kvplay::kStandardTailBytes; ++i)
        ASSERT_EQ(copy->payload()[c.out.size() + size_t(i)], 0) << i;
    // The copy belongs to the caller, so each successful copyToStandardForm needs a matching
    // freeFrame.
    kvplay::freeFrame(copy);
}

// A three-byte code gains one leading zero and a four-byte code is left alone, so the first case
// grows from 9 bytes to 10. The last two cases show that codec 5 and audio frames pass unchanged
// even though they begin with 0, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardForm,
    ::testing::Values(
        ConvertCase{"mixed_codes_grow_by_one_each", 'I', 2, {0, 0, 1, 0x67, 0, 0, 0, 1, 0x68},
                    {0, 0, 0, 1, 0x67, 0, 0, 0, 1, 0x68}},
        ConvertCase{"four_byte_codes_unchanged", 'P', 8, {0, 0, 0, 1, 0x41, 0x9a, 0, 0, 0, 1, 0x42},
                    {0, 0, 0, 1, 0x41, 0x9a, 0, 0, 0, 1, 0x42}},
        ConvertCase{"bytes_before_late_three_byte_code_kept", 'P', 1, {0, 0, 0, 1, 0x41, 7, 0, 0, 1, 0x42},
                    {0, 0, 0, 1, 0x41, 7, 0, 0, 0, 1, 0x42}},
        ConvertCase{"every_unit_three_byte", 'V', 9, {0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3},
                    {0, 0, 0, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 1, 3}},
        ConvertCase{"trailing_start_code_without_unit", 'I', 2, {0, 0, 1, 9, 0, 0, 1},
                    {0, 0, 0, 1, 9, 0, 0, 0, 1}},
        ConvertCase{"no_start_code_copied", 'I', 2, {5, 6, 7}, {5, 6, 7}},
        ConvertCase{"mjpeg_not_walked", 'I', 5, {0, 0, 1, 0xff}, {0, 0, 1, 0xff}},
        ConvertCase{"audio_not_walked", 'A', 1, {0, 0, 1, 0xd5}, {0, 0, 1, 0xd5}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StandardFormBounds, never_writes_past_a_buffer_sized_for_the_original)
{
    // 100 three-byte start codes: the standard form needs 100 more bytes.
    Bytes payload;
    // Each round adds a start code and one unit byte, 4 bytes in all, so the payload is 400 bytes
    // and its standard form 500.
    for (int i = 0; i < 100; ++i)
        payload.insert(payload.end(), {0, 0, 1, uint8_t(0x40 + i % 10)});
    Bytes src = makeFrame('I', 2, 1, payload);
    // 40 for the head, 400 of payload and 64 of tail make 504, while the converted frame needs
    // 604.
    const size_t tight = 40 + payload.size() + 64; // what the old copy allocated
    // The extra 256 bytes are a guard area inside the test's own buffer. An overrun by the 100
    // missing bytes would show up there as changed 0xEE values instead of corrupting the heap.
    Bytes dst(tight + 256, 0xEE);
    EXPECT_EQ(convert_to_standard_frame(asFrame(dst), tight, asFrame(src), true), nullptr);
    for (size_t i = tight; i < dst.size(); ++i)
        ASSERT_EQ(dst[i], 0xEE) << "written past the destination at " << i;
    // With room for the growth it succeeds and the copy helper sizes it so.
    EXPECT_EQ(standard_payload_size(asFrame(src)), payload.size() + 100);
    // Exactly 604 bytes, so this also fails if the conversion demands more room than it uses.
    Bytes big(40 + payload.size() + 100 + 64);
    ASSERT_NE(convert_to_standard_frame(asFrame(big), big.size(), asFrame(src), true), nullptr);
    EXPECT_EQ(asFrame(big)->head.FrameSize, payload.size() + 100);
}

TEST(StandardFormBounds, hostile_payloads_stay_inside_their_copy)
{
    const std::vector<Bytes> payloads = {
        Bytes(4096, 0),                       // only zeros
        Bytes{0, 0},                          // truncated start code
        Bytes{0, 0, 1},                       // start code without a unit
        Bytes{0, 0, 0, 0, 0, 1, 0, 0, 1, 0},  // runs of zeros
    };
    for (const Bytes &p : payloads) {
        Bytes src = makeFrame('P', 2, 1, p);
        __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(asFrame(src));
        ASSERT_NE(copy, nullptr);
        // Each start code takes at least three bytes and adds at most one, so growth cannot pass a
        // third of the payload. For 0, 0, 1 the limit is 3 + 1 + 1 = 5, and the converted form is
        // 4 bytes long.
        EXPECT_LE(copy->head.FrameSize, p.size() + p.size() / 3 + 1);
        kvplay::freeFrame(copy);
    }
}

TEST(AnnexB, refuses_a_buffer_that_does_not_begin_with_a_start_code)
{
    Bytes b = {0, 0, 1, 5, 6};
    const Bytes before = b;
    // A length field needs four bytes and the conversion works in place, so a three-byte code
    // leaves no room for it. The buffer must come back unchanged.
    EXPECT_FALSE(kv_write_annexb_to_mp4(b.data(), b.size()));
    EXPECT_EQ(b, before);
    Bytes ok = {0, 0, 0, 1, 5, 6, 0, 0, 0, 1, 7};
    ASSERT_TRUE(kv_write_annexb_to_mp4(ok.data(), ok.size()));
    // Each start code becomes the big-endian length of its unit. The second unit is one byte long,
    // so its length, 0, 0, 0, 1, looks just like the start code it replaced.
    EXPECT_EQ(ok, (Bytes{0, 0, 0, 2, 5, 6, 0, 0, 0, 1, 7}));
    ASSERT_TRUE(kv_write_mp4_to_annexb(ok.data(), ok.size()));
    EXPECT_EQ(ok, (Bytes{0, 0, 0, 1, 5, 6, 0, 0, 0, 1, 7}));
}

struct SizeCase {
    uint64_t w;
    uint64_t h;
    bool accepted;
};

TEST(PictureSize, computed_in_64_bits_and_capped)
{
    // 65535 x 65535 needs about 6.4 billion bytes, which would wrap to a believable 2.1 billion in
    // 32 bits. 16385 x 2 is tiny in area, so it is refused for its width and not for its total.
    const SizeCase cases[] = {
        {176, 144, true},   {1, 1, true},        {3840, 2160, true}, {8192, 8192, true},
        {0, 144, false},    {65535, 65535, false}, {16385, 2, false}, {16384, 16384, false},
    };
    for (const SizeCase &c : cases) {
        const uint64_t bytes = kvplay::pictureBlockBytes(c.w, c.h);
        EXPECT_EQ(bytes != 0, c.accepted) << c.w << "x" << c.h;
        if (c.accepted) {
            // Chroma sides are rounded up, so 1 x 1 gives 1 + 2 + 104 = 107 bytes, and 176 x 144
            // gives 25344 + 12672 + 104 = 38120.
            EXPECT_EQ(bytes, c.w * c.h + 2 * ((c.w + 1) / 2) * ((c.h + 1) / 2) + 104);
        }
    }
    EXPECT_EQ(kvplay::allocPicture(65535, 65535), nullptr);
}

// A global because the hook is a plain function and cannot capture. Set it to zero before each
// use.
int g_hookCalls = 0;
int decodeHook(__Kv_FRAME_S__ *, __Kv_PICTURE_S__ *, void *, void *)
{
    ++g_hookCalls;
    return 0;
}

TEST(DecodeStep, refuses_frames_the_decoder_must_not_see)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    VideoDecodeWrapper w;
    __Kv_DEC_FRAME_S__ out{};
    Bytes threeByte = makeFrame('I', 2, 1, {0, 0, 1, 0x67, 1, 2});
    // The decode step does not convert by itself: a frame with three-byte codes has to go through
    // the standard form first.
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(threeByte), &out, true), -1);
    Bytes noTag = makeFrame('I', 2, 1, {0, 0, 0, 1, 0x67});
    // Overwrites the first four bytes of the head and leaves the payload valid, so the refusal can
    // come only from the tag.
    std::memcpy(noTag.data(), "XXXX", 4);
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(noTag), &out, true), -1);
    Bytes codec3 = makeFrame('I', 3, 1, {1, 2, 3, 4});
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(codec3), &out, true), -1);
    // A P frame before any key frame waits for one.
    Bytes p = makeFrame('P', 2, 2, {0, 0, 0, 1, 0x41});
    // The start code, tag and codec are all acceptable here, which leaves the missing key frame as
    // the reason.
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(p), &out, true), -1);
}

TEST(DecodeStep, decode_hook_gets_no_block_for_hostile_head_sizes)
{
    VideoDecodeWrapper w;
    _ManyCallbacksParam_ cb{};
    cb.video_decode = decodeHook;
    w.RegisterManyCallbacks(&cb);
    Bytes f = makeFrame('I', 2, 1, {0, 0, 0, 1, 0x65});
    // Points into f, so later changes to the head apply to the same frame and the two decode calls
    // differ only in picture size.
    auto *h = reinterpret_cast<KvFrameHead *>(f.data());
    h->video.width = 65535;
    h->video.height = 65535;
    __Kv_DEC_FRAME_S__ out{};
    g_hookCalls = 0;
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(f), &out, true), -1);
    // The result alone would not tell whether the hook ran and failed; the counter shows that the
    // size was refused before the hook was reached.
    EXPECT_EQ(g_hookCalls, 0);
    h->video.width = 32;
    h->video.height = 16;
    EXPECT_EQ(w.DecodeVideoFrame(asFrame(f), &out, true), 0);
    EXPECT_EQ(g_hookCalls, 1);
    EXPECT_EQ(out.Width, 32u);
    // Half the width of 32. The hook fills in nothing, so these values come from the frame head
    // and not from decoded data.
    EXPECT_EQ(out.StrideUV, 16u);
}

} // namespace
