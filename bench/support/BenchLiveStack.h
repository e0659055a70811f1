#pragma once
// The live stack of the live-view benchmarks: the simulated recorder as a
// process of its own (so that this process's processor time is the
// client's alone: its GUI thread, session layer, network SDK, player and
// GL renderers), a renderer factory that counts the pictures the GL
// renderers drew, a device tree environment with one device, phases run on
// the event loop (exec, ended by a timer: the GUI thread sleeps while it
// has nothing to do, as in the client) and their processor time per picture,
// and the re-run under xvfb-run without an X display.
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvPlayer.h"
#include "KvVideoSink.h"
#include "PreviewSimDevice.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "render/GlRendererFactory.h"
#include "render/kv_png.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kvbench {
// Pictures of the stream drawn (each picture once), and draws (a picture
// drawn again counts again).
inline std::atomic<long> g_pictures{0};
inline std::atomic<long> g_draws{0};
// Pictures drawn per window (by its window handle), to tell a window that
// shows nothing from one that shows every picture.
inline std::mutex g_perWindowLock;
inline std::map<void *, long> g_perWindow;

inline std::map<void *, long> picturesPerWindow()
{
    std::lock_guard<std::mutex> g(g_perWindowLock);
    return g_perWindow;
}

// Forwards to the GL renderer and counts the pictures it drew.
class CountingRenderer : public kv::VideoRenderer {
public:
    CountingRenderer(std::unique_ptr<kv::VideoRenderer> inner, void *window) : m_inner(std::move(inner)), m_window(window) {}
    int update(const kv::VideoPicture &p) override
    {
        passSettingsOn();
        const int r = m_inner->update(p);
        if (r == 0) {
            ++g_draws;
            if (p.time_us != m_lastTime) {
                ++g_pictures;
                std::lock_guard<std::mutex> g(g_perWindowLock);
                ++g_perWindow[m_window];
            }
            m_lastTime = p.time_us;
        }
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
    // The player gives its settings (the overlay draw callback, texts, the
    // view area, pictures carried over from an earlier renderer) to this
    // object, which keeps them in its own settings: they go on to the GL
    // renderer, which draws with them, before each picture.
    void passSettingsOn()
    {
        const kv::RenderSettings &mine = settings();
        const kv::RenderSettings &its = m_inner->settings();
        if (its.overlay_draw != mine.overlay_draw || its.overlay_user != mine.overlay_user)
            m_inner->registerOverlayDraw(mine.overlay_draw, mine.overlay_user);
        if (its.draw_fn != mine.draw_fn || its.draw_user != mine.draw_user)
            m_inner->registerDrawFunction(mine.draw_fn, mine.draw_user);
        if (its.before_render != mine.before_render || its.before_render_user != mine.before_render_user)
            m_inner->registerBeforeRender(mine.before_render, mine.before_render_user);
        if (its.message != mine.message || its.message_user != mine.message_user)
            m_inner->setMessageCallback(mine.message, mine.message_user);
        if (its.zoom_fn != mine.zoom_fn || its.zoom_user != mine.zoom_user)
            m_inner->setZoomCallback(mine.zoom_fn, mine.zoom_user);
        if (its.proportion != mine.proportion)
            m_inner->renderActualProportion(mine.proportion);
        if (its.device_key != mine.device_key || its.channel != mine.channel)
            m_inner->setDeviceKey(mine.device_key, mine.channel);
        for (int slot = 0; slot < kv::kOsdSlots; ++slot) {
            const size_t i = size_t(slot);
            if (mine.osd_shown[i] && (!its.osd_shown[i] || std::memcmp(&its.osd[i], &mine.osd[i], sizeof mine.osd[i])))
                m_inner->setOsdString(slot, mine.osd[i]);
            else if (!mine.osd_shown[i] && its.osd_shown[i])
                m_inner->removeOsdString(slot);
        }
        if (mine.view_area_version != m_viewAreaVersion) {
            m_viewAreaVersion = mine.view_area_version;
            m_inner->adjustViewArea(mine.view_area[0], mine.view_area[2], mine.view_area[1], mine.view_area[3]);
        }
        // Uploads go straight to the GL renderer; only pictures carried over
        // from an earlier renderer arrive here, in slots from 1 on.
        for (int slot = 1; slot < kv::kPictureSlots; ++slot) {
            std::vector<uint8_t> &bytes = m_settings.pictures[size_t(slot)];
            if (bytes.empty())
                continue;
            if (m_inner->uploadPicture(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())) != slot)
                std::fprintf(stderr, "bench: a carried-over picture landed in another slot than %d\n", slot);
            bytes.clear();
        }
    }

    std::unique_ptr<kv::VideoRenderer> m_inner;
    void *m_window;
    decltype(kv::VideoPicture::time_us) m_lastTime{};
    int m_viewAreaVersion = 0;
};

class CountingFactory : public kv::VideoRendererFactory {
public:
    std::unique_ptr<kv::VideoRenderer> create(void *window, bool fisheye) override
    {
        return std::make_unique<CountingRenderer>(m_gl.create(window, fisheye), window);
    }

private:
    kv_render::GlRendererFactory m_gl;
};

class Env : public kvTreeEnv {
public:
    DeviceIteminfo *dev = nullptr;
    DeviceIteminfo *deviceById(quint64 id) override { return dev && quint64(dev->m_id) == id ? dev : nullptr; }
};

// Runs the event loop for that long: timers, posted events and window
// events are handled as they come, and the thread sleeps in between.
inline void runLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase {
    double cpu = 0;  // processor time of every thread of this process (the client's)
    double wall = 0;
    long pictures = 0;
    long draws = 0;
    int windowsDrawing = 0; // windows that drew at least one picture
    long fewestPictures = 0; // of the windows that drew
    double perPicture() const { return pictures > 0 ? cpu / double(pictures) : -1; }
    // Processor time per second of wall time: the cores the client keeps busy.
    double cores() const { return wall > 0 ? cpu / wall : -1; }
    double picturesPerSecond() const { return wall > 0 ? double(pictures) / wall : 0; }
};

// One measured phase on the event loop.
inline Phase measure(double seconds)
{
    const long p0 = g_pictures.load();
    const long d0 = g_draws.load();
    const std::map<void *, long> w0 = picturesPerWindow();
    const double c0 = kvbench::processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runLoop(seconds);
    Phase ph;
    ph.cpu = kvbench::processCpuSeconds() - c0;
    ph.wall = wall.nsecsElapsed() / 1e9;
    ph.pictures = g_pictures.load() - p0;
    ph.draws = g_draws.load() - d0;
    for (const auto &[window, count] : picturesPerWindow()) {
        const auto before = w0.find(window);
        const long n = count - (before == w0.end() ? 0 : before->second);
        if (n > 0) {
            ph.fewestPictures = ph.windowsDrawing == 0 ? n : std::min(ph.fewestPictures, n);
            ++ph.windowsDrawing;
        }
    }
    return ph;
}

inline double argDouble(int argc, char **argv, const char *name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atof(argv[i + 1]);
    return fallback;
}

// The simulated recorder (devsim_server) in a process of its own: `channels`
// channels, every one streaming the same fixture at ten pictures a second;
// `more`: further arguments of the simulator.
class SimulatorProcess {
public:
    bool start(int channels, const char *fixture, int width, int height, const char *name,
               const std::vector<std::string> &more = {})
    {
        std::vector<std::string> args{KV_BENCH_DEVSIM_SERVER, "--channels", std::to_string(channels), "--fixture",
                                      fixture, "--width", std::to_string(width), "--height", std::to_string(height)};
        args.insert(args.end(), more.begin(), more.end());
        m_helper = startHelper(args);
        if (const int apart = moveOffOwnProcessors(m_helper.pid))
            std::printf("the device simulator runs apart, on %d processors this benchmark does not use\n", apart);
        char user[64] = {}, password[64] = {};
        unsigned port = 0;
        if (m_helper.pid < 0 ||
            std::sscanf(m_helper.firstLine.c_str(), "devsim port %u user %63s password %63s", &port, user, password) !=
                3) {
            std::fprintf(stderr, "%s: the simulator did not start (%s)\n", name, m_helper.firstLine.c_str());
            return false;
        }
        const QJsonObject login{{QStringLiteral("ip or id"), QStringLiteral("127.0.0.1")},
                                {QStringLiteral("port"), int(port)},
                                {QStringLiteral("user"), QString::fromLatin1(user)},
                                {QStringLiteral("password"), QString::fromLatin1(password)},
                                {QStringLiteral("real_protocol"), QStringLiteral("media")}};
        m_loginJson = QJsonDocument(login).toJson(QJsonDocument::Compact).toStdString();
        return true;
    }
    const std::string &loginJson() const { return m_loginJson; }
    ~SimulatorProcess() { stopHelper(m_helper); }

private:
    Helper m_helper;
    std::string m_loginJson;
};

// The client logged in to the simulated recorder with `channels` channels
// streaming its sub-stream picture (160 x 120, a moving test pattern), with
// the counting renderers installed.
class LiveStack {
public:
    static constexpr int kSubWidth = 160;
    static constexpr int kSubHeight = 120;
    static constexpr double kPicturesPerSecond = 10; // per channel, the simulator's pace

    // Another fixture (an H.264 Annex B file of that size) for every channel
    // when given; simulatorArgs: further arguments of the simulator.
    bool start(int channels, const char *name, const char *fixture = KV_BENCH_SUB_STREAM, int width = kSubWidth,
               int height = kSubHeight, const std::vector<std::string> &simulatorArgs = {})
    {
        if (!m_simulator.start(channels, fixture, width, height, name, simulatorArgs))
            return false;
        kv_net_init(nullptr);
        KvPlayInitPlayLib(4, 0, nullptr);
        // As the client's own renderer set-up: without it the renderers read
        // no uploaded picture, and a live window's marks are never drawn.
        kv_png::load_dll(nullptr);
        kv::setVideoRendererFactory(&m_factory);
        if (!m_sim.login(m_simulator.loginJson(), channels, 15000)) {
            std::fprintf(stderr, "%s: the simulator did not log in\n", name);
            return false;
        }
        m_env.dev = m_sim.dev.get();
        kvTreeEnv::install(&m_env);
        for (auto &ch : m_sim.channels)
            m_channels << ch.get();
        return true;
    }
    ~LiveStack()
    {
        kvTreeEnv::install(nullptr);
        m_channels.clear();
        m_sim.channels.clear();
        m_sim.dev.reset();
        kv::setVideoRendererFactory(nullptr);
    }
    const QList<kvChannelData *> &channels() const { return m_channels; }
    // Every channel online again, as the login left it: the simulator reports
    // no channel states, so a window that stops marks its channel offline
    // and the next phase could not open it.
    void channelsOnline()
    {
        for (kvChannelData *ch : qAsConst(m_channels))
            ch->setPreviewStatus(1, false);
    }

private:
    SimulatorProcess m_simulator;
    CountingFactory m_factory;
    pvsim::SimDevice m_sim;
    Env m_env;
    QList<kvChannelData *> m_channels;
};

// Without an X display the program runs itself again under xvfb-run; returns
// only when it should go on (or when xvfb-run could not start: then false).
inline bool ensureDisplay(int argc, char **argv, const char *name)
{
    if (std::getenv("DISPLAY") || std::getenv("KV_BENCH_NO_XVFB")) {
        // Run again under xvfb-run: its X server draws apart from the client.
        if (std::getenv("DISPLAY") && std::getenv("KV_BENCH_NO_XVFB"))
            if (const int apart = moveDisplayServerOff())
                std::printf("the X server runs apart, on %d processors this benchmark does not use\n", apart);
        return true;
    }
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
