#pragma once
// Pictures for decoded video, recycled per play instance.
//
// A picture either shares the decoder's own frame (8-bit 4:2:0, the common
// case: no copy at all; the frame's buffer goes back to the decoder's pool
// when the picture is released) or owns a block whose pixels one copy or
// conversion wrote. Every picture record (pooled or not) sits behind a small
// hidden prefix that names the pool it came from, so kvplay::freePicture (and
// KvPlayFreeFrame for a picture a render hook kept) returns a pooled record to
// its pool and frees any other. The pool's shared state lives until its last
// picture is back, so a hook may release a picture after the instance is gone.
#include "KvPlayTypes.h"

#include <cstddef>
#include <cstdint>

struct AVFrame;

namespace kvplay {

struct PicturePoolCore;

class PicturePool {
public:
    // spare: free blocks kept for reuse at most (more are freed when released).
    explicit PicturePool(size_t spare);
    ~PicturePool();
    PicturePool(const PicturePool &) = delete;
    PicturePool &operator=(const PicturePool &) = delete;

    // A picture of the size with head and plane pointers laid out like
    // allocPicture's; its pixels are not cleared (the decoder's copy writes
    // every byte). Blocks are sized from the pictures asked for: a new size
    // drops the free blocks of the old one. Null for a size beyond the caps or
    // when memory runs out.
    __Kv_PICTURE_S__ *acquire(uint32_t width, uint32_t height);
    // A picture whose planes are the given 8-bit 4:2:0 frame's, held by a
    // reference to it until the picture is released (strides are the
    // frame's). Null when the frame cannot be referenced or its size is beyond the caps.
    __Kv_PICTURE_S__ *share(const AVFrame *frame);

    // Frees the spare blocks (a stopped instance keeps no pictures).
    void trim();

    // Free blocks kept, and pictures handed out and not yet released.
    size_t spareCount() const;
    size_t outstandingCount() const;

private:
    void *take(uint64_t bytes, bool shared);
    PicturePoolCore *m_core;
};

} // namespace kvplay
