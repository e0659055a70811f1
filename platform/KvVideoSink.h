#pragma once
// Hand-off of decoded pictures to whatever draws them into a native view.
// The OpenGL renderers implement VideoRenderer and install their factory at
// start-up; until then (and in tests) the null renderer keeps what it is given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

// One I420 picture; the planes stay valid only during update().
struct VideoPicture {
    int width = 0;
    int height = 0;
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    int stride_y = 0;
    int stride_uv = 0;
    uint64_t time_us = 0;
    uint64_t pts_us = 0;
    int channel = 0;
    bool fisheye = false;
};

class VideoRenderer {
public:
    virtual ~VideoRenderer() = default;
    // 0 drawn; -2 the drawing resources ran short.
    virtual int update(const VideoPicture &picture) = 0;
    // Size of the picture last drawn; leaves the values alone before the first.
    virtual void pictureSize(int *width, int *height) = 0;
    // Fisheye view mode; 41 (or 0 for renderers without fisheye) switches de-warping off.
    virtual void setFisheyeMode(int mode) = 0;
};

class VideoRendererFactory {
public:
    virtual ~VideoRendererFactory() = default;
    // A renderer for a native window; null when none can be made.
    virtual std::unique_ptr<VideoRenderer> create(void *window, bool fisheye) = 0;
};

// Pictures the null renderer was given, in order, with their pixels copied
// tightly packed (I420, luma then U then V).
struct RecordedPicture {
    void *window = nullptr;
    int width = 0;
    int height = 0;
    uint64_t time_us = 0;
    uint64_t pts_us = 0;
    bool fisheye = false;
    std::vector<uint8_t> i420;
};

class NullVideoRendererFactory final : public VideoRendererFactory {
public:
    std::unique_ptr<VideoRenderer> create(void *window, bool fisheye) override;
    // Copies of everything drawn so far.
    std::vector<RecordedPicture> pictures() const;
    size_t pictureCount() const;
    std::vector<int> fisheyeModes() const;
    void clear();
    // Keep pixels (default) or only the sizes and times.
    void setKeepPixels(bool keep) { m_keepPixels = keep; }

private:
    friend class NullVideoRenderer;
    mutable std::mutex m_mutex;
    std::vector<RecordedPicture> m_pictures;
    std::vector<int> m_modes;
    bool m_keepPixels = true;
};

VideoRendererFactory &videoRendererFactory();
// Installs a factory (not owned); null restores the null factory.
void setVideoRendererFactory(VideoRendererFactory *factory);

} // namespace kv
