// Processor time per rendered picture of the live view with 16 windows,
// over the same figure with one window, in the same run: the whole stack
// (live windows of a grid, session layer, device SDK wrapper, network SDK,
// player, GL renderers drawing into X windows) against the simulated
// recorder on loopback, every channel streaming the four-quadrant fixture at
// ten pictures a second. A picture counts when the renderer has drawn it.
// Processor time is this process's (user plus system, every thread; the
// simulator runs in the process too and streams the same pictures in both
// phases, so its share per picture does not change).
//
//   bench_live_windows [--seconds S] [--warmup S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvPlayer.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoSink.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideoFrame.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "render/GlRendererFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kGoal = 1.3;
constexpr int kWindows = 16;
constexpr int kSixteenWindowLayout = 10;
constexpr int kOneWindowLayout = 0;

std::atomic<long> g_pictures{0};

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

void spin(double seconds)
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

Phase measure(double seconds)
{
    const long p0 = g_pictures.load();
    const double c0 = kvbench::processCpuSeconds();
    spin(seconds);
    Phase ph;
    ph.cpu = kvbench::processCpuSeconds() - c0;
    ph.pictures = g_pictures.load() - p0;
    return ph;
}

double argDouble(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("KV_BENCH_NO_XVFB")) {
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                                 const_cast<char *>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        setenv("KV_BENCH_NO_XVFB", "1", 1);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "bench_live_windows: needs an X display or xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_live_windows");
    const double seconds = argDouble(argc, argv, "--seconds", 8);
    const double warmup = argDouble(argc, argv, "--warmup", 2);

    kv_net_init(nullptr);
    KvPlayInitPlayLib(4, 0, nullptr);
    CountingFactory factory;
    kv::setVideoRendererFactory(&factory);

    const std::vector<devsim::Frame> frames = devsim::load_video_fixture(
        std::string(KV_BENCH_FIXTURES) + "/quadrants.h264", false, 320, 240);
    if (frames.empty()) {
        std::fprintf(stderr, "bench_live_windows: fixture missing\n");
        return 1;
    }
    auto device = std::make_unique<kvwraptest::WrapperTestDevice>(pvsim::recorderFacts(kWindows));
    auto media = std::make_unique<devsim::MediaDevice>(device->sim());
    media->set_live_pace_us(devsim::fixture_frame_interval_us);
    media->script_live(frames, 1 << 20);
    pvsim::SimDevice sim;
    if (!sim.login(*device, kWindows, 15000)) {
        std::fprintf(stderr, "bench_live_windows: the simulator did not log in\n");
        return 1;
    }
    Env env;
    env.dev = sim.dev.get();
    kvTreeEnv::install(&env);
    QList<kvChannelData *> list;
    for (auto &ch : sim.channels)
        list << ch.get();

    Phase one;
    Phase sixteen;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.show();
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kOneWindowLayout));
        grid.openChannels({list.first()}, -1, false);
        spin(warmup);
        one = measure(seconds);
        grid.stopAllPreview();
        spin(0.5);
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kSixteenWindowLayout));
        grid.openChannels(list, -1, false);
        spin(warmup);
        sixteen = measure(seconds);
        grid.stopAllPreview();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        spin(0.5);
    }
    std::printf("1 window:   %ld pictures, %.3f s processor, %.3f ms per picture\n", one.pictures, one.cpu,
                one.perPicture() * 1000);
    std::printf("16 windows: %ld pictures, %.3f s processor, %.3f ms per picture\n", sixteen.pictures, sixteen.cpu,
                sixteen.perPicture() * 1000);
    const double ratio = one.perPicture() > 0 && sixteen.perPicture() > 0 ? sixteen.perPicture() / one.perPicture() : -1;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f ms/picture at 16", sixteen.perPicture() * 1000);
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    const bool met = ratio > 0 && ratio <= kGoal;
    kvbench::printResult("live_windows 16 over 1", figure, ratioText, "<= 1.3", met ? "yes" : "NO");

    kvTreeEnv::install(nullptr);
    sim.channels.clear();
    sim.dev.reset();
    media->stop();
    media.reset();
    device.reset();
    kv::setVideoRendererFactory(nullptr);
    return met ? 0 : 3;
}
