// Picture pool: blocks come back to the pool that gave them out and are
// handed out again without being cleared; sizes follow the stream; a picture
// may outlive its pool and its play instance.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "play/PicturePool.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>
#include <mutex>

namespace {

void fill(__Kv_PICTURE_S__ *p, uint8_t value)
{
    const size_t cw = (p->dec.Width + 1) / 2, ch = (p->dec.Height + 1) / 2;
    std::memset(p->dec.PlaneY, value, size_t(p->dec.Width) * p->dec.Height);
    std::memset(p->dec.PlaneU, value, cw * ch);
    std::memset(p->dec.PlaneV, value, cw * ch);
}

TEST(PicturePool, released_block_comes_back_laid_out_with_its_pixels_untouched)
{
    kvplay::PicturePool pool(4);
    __Kv_PICTURE_S__ *p = pool.acquire(63, 47);
    ASSERT_NE(p, nullptr);
    // The layout allocPicture gives: pixels right behind the 96-byte record, planes packed.
    EXPECT_EQ(p->dec.PlaneY, reinterpret_cast<uint8_t *>(p) + kvplay::kPictureHeadBytes);
    EXPECT_EQ(p->dec.PlaneU, p->dec.PlaneY + 63 * 47);
    EXPECT_EQ(p->dec.PlaneV, p->dec.PlaneU + 32 * 24);
    EXPECT_EQ(p->dec.StrideY, 63u);
    EXPECT_EQ(p->dec.StrideUV, 32u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p->dec.PlaneY) % 64, 0u);
    fill(p, 0x5a);
    p->head.FrameNo = 77;
    kvplay::freePicture(p);
    EXPECT_EQ(pool.spareCount(), 1u);
    EXPECT_EQ(pool.outstandingCount(), 0u);

    __Kv_PICTURE_S__ *again = pool.acquire(63, 47);
    ASSERT_EQ(again, p);
    EXPECT_EQ(again->head.FrameNo, 0u); // the record is fresh
    EXPECT_EQ(again->dec.PlaneY[0], 0x5a); // the pixels are not cleared: the decoder's copy writes them all
    EXPECT_EQ(again->dec.PlaneV[32 * 24 - 1], 0x5a);
    kvplay::freePicture(again);
}

TEST(PicturePool, shared_picture_holds_the_decoders_frame_until_released)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 40;
    frame->height = 30;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    kvplay::PicturePool pool(2);
    __Kv_PICTURE_S__ *p = pool.share(frame);
    ASSERT_NE(p, nullptr);
    // No copy: the picture's planes are the frame's, rows as the decoder laid them out.
    EXPECT_EQ(p->dec.PlaneY, frame->data[0]);
    EXPECT_EQ(p->dec.PlaneU, frame->data[1]);
    EXPECT_EQ(p->dec.PlaneV, frame->data[2]);
    EXPECT_EQ(p->dec.StrideY, uint32_t(frame->linesize[0]));
    EXPECT_EQ(p->dec.StrideUV, uint32_t(frame->linesize[1]));
    EXPECT_EQ(p->dec.Width, 40u);
    EXPECT_EQ(p->dec.Height, 30u);
    EXPECT_EQ(av_buffer_get_ref_count(frame->buf[0]), 2);
    kvplay::freePicture(p);
    EXPECT_EQ(av_buffer_get_ref_count(frame->buf[0]), 1); // back to the decoder
    EXPECT_EQ(pool.share(frame), p);                      // the record is recycled
    kvplay::freePicture(p);
    av_frame_free(&frame);
}

TEST(PicturePool, new_size_drops_the_spare_blocks_and_old_blocks_are_freed_on_release)
{
    kvplay::PicturePool pool(4);
    __Kv_PICTURE_S__ *a = pool.acquire(64, 48);
    __Kv_PICTURE_S__ *b = pool.acquire(64, 48);
    kvplay::freePicture(a);
    EXPECT_EQ(pool.spareCount(), 1u);
    __Kv_PICTURE_S__ *c = pool.acquire(32, 16);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dec.Width, 32u);
    EXPECT_EQ(c->dec.PlaneU, c->dec.PlaneY + 32 * 16);
    EXPECT_EQ(pool.spareCount(), 0u);
    kvplay::freePicture(b); // of the old size: freed, not kept
    EXPECT_EQ(pool.spareCount(), 0u);
    kvplay::freePicture(c);
    EXPECT_EQ(pool.spareCount(), 1u);
    EXPECT_EQ(pool.outstandingCount(), 0u);
}

TEST(PicturePool, keeps_at_most_its_spare_count_and_frees_on_trim)
{
    kvplay::PicturePool pool(2);
    __Kv_PICTURE_S__ *p[4];
    for (auto &x : p)
        x = pool.acquire(16, 16);
    EXPECT_EQ(pool.outstandingCount(), 4u);
    for (auto *x : p)
        kvplay::freePicture(x);
    EXPECT_EQ(pool.spareCount(), 2u);
    EXPECT_EQ(pool.outstandingCount(), 0u);
    pool.trim();
    EXPECT_EQ(pool.spareCount(), 0u);
}

TEST(PicturePool, refuses_sizes_beyond_the_caps)
{
    kvplay::PicturePool pool(2);
    EXPECT_EQ(pool.acquire(0, 16), nullptr);
    EXPECT_EQ(pool.acquire(65535, 65535), nullptr);
    EXPECT_EQ(pool.outstandingCount(), 0u);
}

TEST(PicturePool, picture_released_after_its_pool_is_gone_is_freed)
{
    __Kv_PICTURE_S__ *p = nullptr;
    {
        kvplay::PicturePool pool(2);
        p = pool.acquire(16, 16);
        ASSERT_NE(p, nullptr);
    }
    fill(p, 1); // still the caller's to use
    kvplay::freePicture(p);
}

TEST(PicturePoolDeathTest, second_release_of_a_pooled_picture_stops_instead_of_corrupting_the_pool)
{
    kvplay::PicturePool pool(2);
    __Kv_PICTURE_S__ *p = pool.acquire(16, 16);
    kvplay::freePicture(p);
    EXPECT_DEATH(kvplay::freePicture(p), "");
}

// A render hook that keeps the first picture it gets (answers 1).
struct Keeper {
    std::mutex m;
    __Kv_PICTURE_S__ *kept = nullptr;
    size_t seen = 0;
    static int render(__Kv_PICTURE_S__ *pic, void *user, bool)
    {
        auto *self = static_cast<Keeper *>(user);
        std::lock_guard<std::mutex> g(self->m);
        ++self->seen;
        if (!self->kept) {
            self->kept = pic;
            return 1;
        }
        return 0;
    }
};

TEST(PicturePool, picture_a_render_hook_keeps_stays_valid_after_the_instance_is_destroyed)
{
    KvPlayInitPlayLib(4, 0, nullptr);
    const std::string path = playtest::videoFixture("h264");
    ASSERT_FALSE(path.empty());
    auto frames = rectest::videoFrames(path, 2, rectest::kStart, rectest::kStep);
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    ASSERT_FALSE(ref.empty());
    Keeper keeper;
    KvPlayHandle play = KvPlayCreatePlayInstance(6);
    KvPlaySetCushionRange(play, 0, 0);
    _ManyCallbacksParam_ hooks{};
    hooks.user = &keeper;
    hooks.video_render = &Keeper::render;
    KvPlayRegisterManyCallbacks(play, &hooks);
    KvPlayStartPlay(play);
    for (auto &f : frames)
        KvPlayInputNetFrame(play, playtest::asFrame(f.bytes), int(f.bytes.size()));
    KvPlayInputNetFrame(play, nullptr, 0);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            std::lock_guard<std::mutex> g(keeper.m);
            return keeper.seen >= frames.size();
        },
        10000));
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
    // The kept picture still holds the first picture of the stream, untouched by later ones.
    ASSERT_NE(keeper.kept, nullptr);
    EXPECT_EQ(playtest::packI420(keeper.kept->dec), ref.front());
    EXPECT_EQ(KvPlayFreeFrame(keeper.kept), 0);
}

} // namespace
