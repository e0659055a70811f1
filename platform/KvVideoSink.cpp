#include "KvVideoSink.h"

#include <atomic>
#include <cstring>

namespace kv {

class NullVideoRenderer final : public VideoRenderer {
public:
    NullVideoRenderer(NullVideoRendererFactory &f, void *window) : m_f(f), m_window(window) {}
    int update(const VideoPicture &p) override
    {
        RecordedPicture r;
        r.window = m_window;
        r.width = p.width;
        r.height = p.height;
        r.time_us = p.time_us;
        r.pts_us = p.pts_us;
        r.fisheye = p.fisheye;
        if (m_f.m_keepPixels && p.y && p.u && p.v && p.width > 0 && p.height > 0) {
            const size_t w = size_t(p.width), h = size_t(p.height);
            const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
            r.i420.resize(w * h + 2 * cw * ch);
            uint8_t *o = r.i420.data();
            for (size_t row = 0; row < h; ++row, o += w)
                std::memcpy(o, p.y + row * size_t(p.stride_y), w);
            for (size_t row = 0; row < ch; ++row, o += cw)
                std::memcpy(o, p.u + row * size_t(p.stride_uv), cw);
            for (size_t row = 0; row < ch; ++row, o += cw)
                std::memcpy(o, p.v + row * size_t(p.stride_uv), cw);
        }
        m_w = p.width;
        m_h = p.height;
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_pictures.push_back(std::move(r));
        return 0;
    }
    void pictureSize(int *width, int *height) override
    {
        if (m_w == 0)
            return;
        if (width)
            *width = m_w;
        if (height)
            *height = m_h;
    }
    void setFisheyeMode(int mode) override
    {
        std::lock_guard<std::mutex> g(m_f.m_mutex);
        m_f.m_modes.push_back(mode);
    }

private:
    NullVideoRendererFactory &m_f;
    void *m_window;
    int m_w = 0;
    int m_h = 0;
};

std::unique_ptr<VideoRenderer> NullVideoRendererFactory::create(void *window, bool)
{
    return std::make_unique<NullVideoRenderer>(*this, window);
}

std::vector<RecordedPicture> NullVideoRendererFactory::pictures() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pictures;
}

size_t NullVideoRendererFactory::pictureCount() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_pictures.size();
}

std::vector<int> NullVideoRendererFactory::fisheyeModes() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_modes;
}

void NullVideoRendererFactory::clear()
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_pictures.clear();
    m_modes.clear();
}

namespace {
NullVideoRendererFactory &defaultFactory()
{
    static NullVideoRendererFactory f;
    return f;
}
std::atomic<VideoRendererFactory *> g_factory{nullptr};
} // namespace

VideoRendererFactory &videoRendererFactory()
{
    VideoRendererFactory *f = g_factory.load();
    return f ? *f : defaultFactory();
}

void setVideoRendererFactory(VideoRendererFactory *factory)
{
    g_factory.store(factory);
}

} // namespace kv
