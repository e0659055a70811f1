#include "PicturePool.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace kvplay {

struct PicturePoolCore {
    std::mutex mutex;
    std::vector<void *> spare;         // free pixel blocks of `bytes`
    std::vector<void *> spareShared;   // free record-only blocks (their frame holder kept)
    size_t spareLimit = 0;
    uint64_t bytes = 0;                // pixel block size handed out now
    size_t outstanding = 0;
    bool open = true;                  // false once the owning PicturePool is gone
};

namespace {

// In front of every picture record: who gets the block back, and the
// decoder's frame a shared picture holds. 64-byte blocks and a 32-byte prefix
// put the pixels of a block (record + 96) on a 64-byte boundary.
struct BlockPrefix {
    uint64_t magic;
    PicturePoolCore *pool;   // null for a block of allocPicture
    uint64_t bytes;          // whole block, prefix included
    AVFrame *frame;          // a shared picture's reference to the decoder's frame, else null
};
static_assert(sizeof(BlockPrefix) == 32, "prefix keeps the pixels 64-byte aligned");
constexpr uint64_t kBlockMagic = 0x4b76506963426c6bull; // "KvPicBlk"
constexpr size_t kBlockAlign = 64;
constexpr uint64_t kSharedBlockBytes = sizeof(BlockPrefix) + kPictureHeadBytes;

uint64_t blockBytesFor(uint32_t width, uint32_t height)
{
    const uint64_t picture = pictureBlockBytes(width, height);
    if (picture == 0)
        return 0;
    const uint64_t total = sizeof(BlockPrefix) + picture;
    return (total + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

void *newBlock(uint64_t bytes)
{
    void *b = std::aligned_alloc(kBlockAlign, size_t(bytes));
    if (b)
        static_cast<BlockPrefix *>(b)->frame = nullptr;
    return b;
}

void deleteBlock(void *block)
{
    if (!block)
        return;
    av_frame_free(&static_cast<BlockPrefix *>(block)->frame);
    std::free(block);
}

BlockPrefix *prefixOf(__Kv_PICTURE_S__ *picture)
{
    return reinterpret_cast<BlockPrefix *>(reinterpret_cast<uint8_t *>(picture) - sizeof(BlockPrefix));
}

// Stamps the prefix and a zeroed record (head and decoded record).
__Kv_PICTURE_S__ *stamp(void *block, PicturePoolCore *pool, uint64_t bytes)
{
    auto *prefix = static_cast<BlockPrefix *>(block);
    prefix->magic = kBlockMagic;
    prefix->pool = pool;
    prefix->bytes = bytes;
    auto *p = reinterpret_cast<__Kv_PICTURE_S__ *>(prefix + 1);
    std::memset(p, 0, sizeof *p);
    return p;
}

// The record's planes laid out over the block's own pixels.
__Kv_PICTURE_S__ *layOut(void *block, PicturePoolCore *pool, uint64_t bytes, uint32_t width, uint32_t height)
{
    __Kv_PICTURE_S__ *p = stamp(block, pool, bytes);
    layOutPlanes(p, width, height);
    p->dec.PixelFormat = 1;
    return p;
}

void closeIfLast(PicturePoolCore *pool, bool last)
{
    if (last)
        delete pool;
}

// Takes a block back into its pool, or frees it; the last release of a closed pool ends it.
void giveBack(PicturePoolCore *pool, BlockPrefix *block)
{
    // The decoder's frame goes back to the decoder at once, whatever happens to the block.
    if (block->frame)
        av_frame_unref(block->frame);
    bool last = false;
    {
        std::lock_guard<std::mutex> g(pool->mutex);
        --pool->outstanding;
        if (pool->open) {
            const bool shared = block->bytes == kSharedBlockBytes;
            auto &spare = shared ? pool->spareShared : pool->spare;
            if ((shared || block->bytes == pool->bytes) && spare.size() < pool->spareLimit) {
                block->magic = 0; // a second release of the same picture is caught
                spare.push_back(block);
                block = nullptr;
            }
        }
        last = !pool->open && pool->outstanding == 0;
    }
    deleteBlock(block);
    closeIfLast(pool, last);
}

} // namespace

PicturePool::PicturePool(size_t spare)
    : m_core(new PicturePoolCore)
{
    m_core->spareLimit = spare;
}

PicturePool::~PicturePool()
{
    std::vector<void *> spare, shared;
    bool last;
    {
        std::lock_guard<std::mutex> g(m_core->mutex);
        m_core->open = false;
        spare.swap(m_core->spare);
        shared.swap(m_core->spareShared);
        last = m_core->outstanding == 0;
    }
    for (void *b : spare)
        deleteBlock(b);
    for (void *b : shared)
        deleteBlock(b);
    closeIfLast(m_core, last);
}

void *PicturePool::take(uint64_t bytes, bool shared)
{
    void *block = nullptr;
    std::vector<void *> stale;
    {
        std::lock_guard<std::mutex> g(m_core->mutex);
        auto &spare = shared ? m_core->spareShared : m_core->spare;
        if (!shared && bytes != m_core->bytes) {
            stale.swap(m_core->spare);
            m_core->bytes = bytes;
        } else if (!spare.empty()) {
            block = spare.back();
            spare.pop_back();
        }
        ++m_core->outstanding;
    }
    for (void *b : stale)
        deleteBlock(b);
    if (!block)
        block = newBlock(bytes);
    if (!block) {
        std::lock_guard<std::mutex> g(m_core->mutex);
        --m_core->outstanding;
    }
    return block;
}

__Kv_PICTURE_S__ *PicturePool::acquire(uint32_t width, uint32_t height)
{
    const uint64_t bytes = blockBytesFor(width, height);
    if (bytes == 0)
        return nullptr;
    void *block = take(bytes, false);
    return block ? layOut(block, m_core, bytes, width, height) : nullptr;
}

__Kv_PICTURE_S__ *PicturePool::share(const AVFrame *frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0
        || pictureBlockBytes(uint64_t(frame->width), uint64_t(frame->height)) == 0)
        return nullptr;
    void *block = take(kSharedBlockBytes, true);
    if (!block)
        return nullptr;
    auto *prefix = static_cast<BlockPrefix *>(block);
    if (!prefix->frame)
        prefix->frame = av_frame_alloc();
    if (!prefix->frame || av_frame_ref(prefix->frame, frame) < 0) {
        // Not handed out: back as a plain block, which frees it when the pool is full.
        stamp(block, m_core, kSharedBlockBytes);
        giveBack(m_core, prefix);
        return nullptr;
    }
    __Kv_PICTURE_S__ *p = stamp(block, m_core, kSharedBlockBytes);
    const AVFrame *f = prefix->frame;
    p->dec.PlaneY = f->data[0];
    p->dec.PlaneU = f->data[1];
    p->dec.PlaneV = f->data[2];
    p->dec.Width = uint32_t(f->width);
    p->dec.Height = uint32_t(f->height);
    p->dec.StrideY = uint32_t(f->linesize[0]);
    p->dec.StrideUV = uint32_t(f->linesize[1]);
    p->dec.PixelFormat = 1;
    return p;
}

void PicturePool::trim()
{
    std::vector<void *> spare, shared;
    {
        std::lock_guard<std::mutex> g(m_core->mutex);
        spare.swap(m_core->spare);
        shared.swap(m_core->spareShared);
    }
    for (void *b : spare)
        deleteBlock(b);
    for (void *b : shared)
        deleteBlock(b);
}

size_t PicturePool::spareCount() const
{
    std::lock_guard<std::mutex> g(m_core->mutex);
    return m_core->spare.size() + m_core->spareShared.size();
}

size_t PicturePool::outstandingCount() const
{
    std::lock_guard<std::mutex> g(m_core->mutex);
    return m_core->outstanding;
}

void layOutPlanes(__Kv_PICTURE_S__ *p, uint32_t width, uint32_t height)
{
    uint8_t *pix = reinterpret_cast<uint8_t *>(p) + kPictureHeadBytes;
    const uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
    p->dec.PlaneY = pix;
    p->dec.PlaneU = pix + size_t(width) * height;
    p->dec.PlaneV = p->dec.PlaneU + size_t(cw) * ch;
    p->dec.Width = width;
    p->dec.Height = height;
    p->dec.StrideY = width;
    p->dec.StrideUV = cw;
}

__Kv_PICTURE_S__ *allocPicture(uint32_t width, uint32_t height)
{
    const uint64_t bytes = blockBytesFor(width, height);
    if (bytes == 0)
        return nullptr;
    void *block = newBlock(bytes);
    if (!block)
        return nullptr;
    // Pictures made outside the decoder (black, placeholders, captures) start zeroed as before.
    std::memset(static_cast<uint8_t *>(block) + sizeof(BlockPrefix), 0, size_t(bytes) - sizeof(BlockPrefix));
    return layOut(block, nullptr, bytes, width, height);
}

void freePicture(__Kv_PICTURE_S__ *picture)
{
    if (!picture)
        return;
    BlockPrefix *prefix = prefixOf(picture);
    if (prefix->magic != kBlockMagic)
        std::abort(); // not a picture block of this library (or released twice): freeing it would corrupt the heap
    if (prefix->pool)
        giveBack(prefix->pool, prefix);
    else
        deleteBlock(prefix);
}

} // namespace kvplay
