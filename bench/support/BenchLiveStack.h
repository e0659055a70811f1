#pragma once
// The live stack of the live-view benchmarks: a renderer factory that
// counts the pictures the GL renderers drew, a device tree environment with
// one device, the event-loop spin and the processor time per picture of a
// phase, and the re-run under xvfb-run without an X display.
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvPlayer.h"
#include "KvVideoSink.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "WrapperTestDevice.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "render/GlRendererFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvbench {

inline std::atomic<long> g_pictures{0};

// Forwards to the GL renderer and counts the pictures it drew.
class CountingRenderer : public kv::VideoRenderer {
public:
    explicit CountingRenderer(std::unique_ptr<kv::VideoRenderer> inner) : m_inner(std::move(inner)) {}
    int update(const kv::VideoPicture &p) override
    {
        const int r = m_inner->update(p);
        if (r == 0)
            ++g_pictures;
        return r;
    }
    void pictureSize(int *w, int *h) override { m_inner->pictureSize(w, h); }
    void setFisheyeMode(int mode) override { m_inner->setFisheyeMode(mode); }
    int fishControl(const void *r) override { return m_inner->fishControl(r); }
    int setColor(const void *c) override { return m_inner->setColor(c); }
    int drawLine(const kv::RectF *l, int n) override { return m_inner->drawLine(l, n); }
    int drawRect(const kv::RectF *r, int n) override { return m_inner->drawRect(r, n); }
    int drawSolidRect(const kv::RectF *r, int n, float a) override { return m_inner->drawSolidRect(r, n, a); }
    int drawHollowCircle(const kv::RectF *r, int n) override { return m_inner->drawHollowCircle(r, n); }
    int drawText(const char *t, const kv::RectF *r) override { return m_inner->drawText(t, r); }
    int drawPicture(int i, const kv::RectF *r, float a) override { return m_inner->drawPicture(i, r, a); }
    int surfaceChange(const void *p) override { return m_inner->surfaceChange(p); }
    int setScaleSize(int s) override { return m_inner->setScaleSize(s); }
    int mouseEvent(float x, float y, float d, int e) override { return m_inner->mouseEvent(x, y, d, e); }
    bool windowInZoomStatus() override { return m_inner->windowInZoomStatus(); }
    int uploadPicture(const char *d, int n) override { return m_inner->uploadPicture(d, n); }
    int deletePicture(int i) override { return m_inner->deletePicture(i); }

private:
    std::unique_ptr<kv::VideoRenderer> m_inner;
};

class CountingFactory : public kv::VideoRendererFactory {
public:
    std::unique_ptr<kv::VideoRenderer> create(void *window, bool fisheye) override
    {
        return std::make_unique<CountingRenderer>(m_gl.create(window, fisheye));
    }

private:
    kv_render::GlRendererFactory m_gl;
};

class Env : public kvTreeEnv {
public:
    DeviceIteminfo *dev = nullptr;
    DeviceIteminfo *deviceById(quint64 id) override { return dev && quint64(dev->m_id) == id ? dev : nullptr; }
};

inline void spin(double seconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Phase {
    double cpu = 0;
    long pictures = 0;
    double perPicture() const { return pictures > 0 ? cpu / double(pictures) : -1; }
};

inline Phase measure(double seconds)
{
    const long p0 = g_pictures.load();
    const double c0 = kvbench::processCpuSeconds();
    spin(seconds);
    Phase ph;
    ph.cpu = kvbench::processCpuSeconds() - c0;
    ph.pictures = g_pictures.load() - p0;
    return ph;
}

inline double argDouble(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    return fallback;
}


// The simulated recorder with `windows` channels streaming the fixture,
// logged in, with the counting renderers installed.
class LiveStack {
public:
    bool start(int windows, const char *fixtures, const char *name)
    {
        kv_net_init(nullptr);
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_factory);
        const std::vector<devsim::Frame> frames =
            devsim::load_video_fixture(std::string(fixtures) + "/quadrants.h264", false, 320, 240);
        if (frames.empty()) {
            std::fprintf(stderr, "%s: fixture missing\n", name);
            return false;
        }
        m_device = std::make_unique<kvwraptest::WrapperTestDevice>(pvsim::recorderFacts(windows));
        m_media = std::make_unique<devsim::MediaDevice>(m_device->sim());
        m_media->set_live_pace_us(devsim::fixture_frame_interval_us);
        m_media->script_live(frames, 1 << 20);
        if (!m_sim.login(*m_device, windows, 15000)) {
            std::fprintf(stderr, "%s: the simulator did not log in\n", name);
            return false;
        }
        m_env.dev = m_sim.dev.get();
        kvTreeEnv::install(&m_env);
        for (auto &ch : m_sim.channels)
            channels << ch.get();
        return true;
    }
    ~LiveStack()
    {
        kvTreeEnv::install(nullptr);
        channels.clear();
        m_sim.channels.clear();
        m_sim.dev.reset();
        if (m_media)
            m_media->stop();
        m_media.reset();
        m_device.reset();
        kv::setVideoRendererFactory(nullptr);
    }
    QList<kvChannelData *> channels;

private:
    CountingFactory m_factory;
    std::unique_ptr<kvwraptest::WrapperTestDevice> m_device;
    std::unique_ptr<devsim::MediaDevice> m_media;
    pvsim::SimDevice m_sim;
    Env m_env;
};

// Without an X display the program runs itself again under xvfb-run; returns
// only when it should go on (or when xvfb-run could not start: then false).
inline bool ensureDisplay(int argc, char **argv, const char *name)
{
    if (std::getenv("DISPLAY") || std::getenv("KV_BENCH_NO_XVFB"))
        return true;
    std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                             const_cast<char *>("-screen 0 1920x1080x24")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    setenv("KV_BENCH_NO_XVFB", "1", 1);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "%s: needs an X display or xvfb-run\n", name);
    return false;
}

} // namespace kvbench
