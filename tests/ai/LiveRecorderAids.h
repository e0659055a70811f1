#pragma once
// A recorder session of the media simulator for the AI pages' live-picture
// tests: the simulated device streams a fixture H.264 through the real
// wrapper and network SDK into the session a device object holds.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace aitest {

class LiveRecorder {
public:
    // Streams the fixture at the given size, a frame every 40 ms.
    LiveRecorder(const char *fixture, int width, int height)
    {
        facts.channels = 4;
        facts.device_type = 1;
        device = std::make_unique<kvwraptest::WrapperTestDevice>(facts);
        media = std::make_unique<devsim::MediaDevice>(device->sim());
        media->set_live_pace_us(40000);
        media->script_live(devsim::load_video_fixture(devsim::fixture_path(fixture), false, width, height), 1 << 20);
    }
    ~LiveRecorder()
    {
        detach();
        media->stop();
    }
    // Gives dev a session logged in to the simulated recorder; false when the login failed.
    bool attach(DeviceIteminfo *dev)
    {
        owner = dev;
        dev->m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, dev->m_conn->m_devHandle);
        dev->m_conn->m_devHandle = device->login();
        return dev->m_conn->m_devHandle != nullptr;
    }
    // Ends the session (before the device object goes).
    void detach()
    {
        if (!owner || !owner->m_conn)
            return;
        devBase *conn = owner->m_conn;
        owner->m_conn = nullptr;
        conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
        devBase::destroyDev(&conn);
    }

    kvwraptest::DeviceFacts facts;
    std::unique_ptr<kvwraptest::WrapperTestDevice> device;
    std::unique_ptr<devsim::MediaDevice> media;
    DeviceIteminfo *owner = nullptr;
};

// Sessions the device layer has registered (a stopped one is gone).
inline int registeredSessions()
{
    QMutexLocker lock(&devBase::m_mutex);
    return devBase::m_previews.size();
}

// The picture clock a page reads at the start of its picture callback, which
// the player calls on its render thread. The test sets the time (or lets it
// run), counts the render thread's calls, and may hold the render thread in
// its next call, so that a picture arrives after its page or session went.
class RenderClock {
public:
    // The function to hand to a page's setPictureClock.
    static qint64 now()
    {
        State &s = state();
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            ++s.renderCalls;
            std::unique_lock<std::mutex> lock(s.mutex);
            if (s.armed) {
                s.armed = false;
                s.held = true;
                s.changed.notify_all();
                // Bounded: a test that fails never leaves the player stuck.
                s.changed.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(30000)),
                                   [&] { return s.released; });
                s.held = false;
                s.released = false;
                s.changed.notify_all();
            }
        }
        return s.frozen ? s.time.load() : steadyMs();
    }
    // The time stands at ms until set again or run().
    static void set(qint64 ms)
    {
        state().time = ms;
        state().frozen = true;
    }
    static void run() { state().frozen = false; }
    static qint64 steadyMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static long renderCalls() { return state().renderCalls.load(); }
    // Waits until the render thread called the clock `more` times after now.
    static bool waitRenderCalls(long more, int ms = 30000)
    {
        const long from = renderCalls();
        return kvtest::waitUntil([&] { return renderCalls() >= from + more; }, ms);
    }

    // Holds the render thread in its next call, runs stop (on this thread),
    // and lets the held call go on once stop has unregistered a session:
    // the held picture then arrives after its session ended. False when no
    // render call came or no session ended.
    static bool renderLateAcross(const std::function<void()> &stop)
    {
        State &s = state();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.armed = true;
            s.released = false;
        }
        const bool held = kvtest::waitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(s.mutex);
                return s.held;
            },
            30000);
        const int before = registeredSessions();
        std::atomic<bool> ended{false};
        // Stopping may wait for the render thread: the release comes from here.
        std::thread releaser([&] {
            QElapsedTimer t;
            t.start();
            while (registeredSessions() >= before && t.elapsed() < kvtest::deadlineMs(30000))
                QThread::msleep(2);
            ended = registeredSessions() < before;
            release();
        });
        stop();
        releaser.join();
        // The held call has gone on.
        std::unique_lock<std::mutex> lock(s.mutex);
        s.changed.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(30000)), [&] { return !s.held; });
        return held && ended && !s.held;
    }
    // Lets go of a held call and disarms the hold (at a test's end).
    static void release()
    {
        State &s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.armed = false;
        if (s.held)
            s.released = true;
        s.changed.notify_all();
    }

private:
    struct State {
        std::atomic<qint64> time{0};
        std::atomic<bool> frozen{false};
        std::atomic<long> renderCalls{0};
        std::mutex mutex;
        std::condition_variable changed;
        bool armed = false;
        bool held = false;
        bool released = false;
    };
    static State &state()
    {
        static State s;
        return s;
    }
};

} // namespace aitest
