#pragma once
// PNG pictures decoded from memory for drawing over the video.
#include <cstddef>
#include <cstdint>

// Head of a decoded picture; the pixel rows follow the reserved header room
// in the same allocation (free the whole block with std::free).
struct kv_png_picture {
    uint8_t *data;      // first pixel row
    uint32_t width;
    uint32_t height;
    uint32_t stride;    // row length in bytes, a multiple of 4
    uint32_t channels;  // 4 RGBA, 3 RGB, 1 grey or palette index
    uint8_t alpha;      // the rows carry an alpha channel
    uint8_t reserved[7];
};

class kv_png {
public:
    kv_png() = default;
    ~kv_png() = default;
    // Enables decoding; the path is not used. Returns 0.
    static int load_dll(const char *path);
    static int unload_dll();
    // A picture with headerSize bytes reserved in front of the pixels
    // (at least sizeof(kv_png_picture)), or null.
    static kv_png_picture *read_from_memory(const void *data, size_t length, size_t headerSize);

private:
    static bool s_png_init_success;
};
