#pragma once
// What the ONVIF adapter's callbacks deliver to a test, with waits on
// conditions, and a connection to the simulated camera that ends with its scope.
#include "KvOnvif.h"
#include "KvTestSupport.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace onvif_adapter_test {

constexpr int kWaitMs = 20000;

// What the adapter's callbacks delivered, with waits on conditions. The
// callbacks write under m from the adapter's threads: every reader holds it,
// and the readers here take it themselves, also where the caller holds it
// already (a wait's condition, a block of its own under m).
struct Events {
    std::recursive_mutex m;
    std::condition_variable_any cv;
    std::vector<uint32_t> statuses;
    std::vector<std::pair<uint16_t, std::string>> alarms; // kind, data as bytes
    std::vector<uint32_t> liveStatuses;
    int frames = 0;
    bool frameHeadsConsistent = true;
    std::vector<uint64_t> frameTimes; // the times of the first video frames (bytes 16-23 of their heads)
    uint8_t lastVideoCodec = 0; // byte 5 of the last video frame head (2 H.264, 8 H.265)
    std::function<void(uint32_t)> onStatus;   // run on the adapter's thread
    std::function<void(uint16_t)> onAlarm;

    // Waits for pred, woken by every callback and at least every 50 ms (for
    // conditions that no callback announces).
    template <class Pred> bool wait(Pred pred, int ms = kWaitMs)
    {
        // Only bounds a hang: slow machines and sanitizers get more.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(ms) * kvtest::slowdown());
        std::unique_lock<std::recursive_mutex> lock(m);
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            cv.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    }
    std::vector<uint32_t> statusCopy()
    {
        std::lock_guard<std::recursive_mutex> lock(m);
        return statuses;
    }
    int count(uint16_t kind)
    {
        std::lock_guard<std::recursive_mutex> lock(m);
        int n = 0;
        for (auto &a : alarms)
            n += a.first == kind ? 1 : 0;
        return n;
    }
};

inline void onStatus(uint32_t code, void *user)
{
    auto *e = static_cast<Events *>(user);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        e->statuses.push_back(code);
    }
    e->cv.notify_all();
    if (e->onStatus)
        e->onStatus(code);
}

inline void onAlarm(uint16_t kind, void *data, uint32_t length, void *user)
{
    auto *e = static_cast<Events *>(user);
    {
        std::lock_guard<std::recursive_mutex> lock(e->m);
        e->alarms.emplace_back(kind, std::string(static_cast<const char *>(data), length));
    }
    e->cv.notify_all();
    if (e->onAlarm)
        e->onAlarm(kind);
}

// A connection record for the simulator on 127.0.0.1.
inline KvNetConnectionParam connection(quint16 port, Events &e, const char *password = "secret")
{
    KvNetConnectionParam p{};
    p.ip_or_id = "127.0.0.1";
    p.port = port;
    p.user = "admin";
    p.password = password;
    p.user_data = &e;
    p.auto_reconnect = 1;
    p.alarm_callback = onAlarm;
    p.spare_flag = 1;
    p.simple_status_callback = onStatus;
    return p;
}

// Stops a connection when the test leaves its scope, also after a failed
// assertion, before the events its callbacks write to are gone.
struct Connection {
    void *handle = nullptr;
    explicit Connection(const KvNetConnectionParam &p) : handle(KvOnvifConnectionStart(&p)) {}
    ~Connection() { KvOnvifConnectionStop(&handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

// The status that tells, after a login, that the event service refuses the
// credentials (KvOnvif.h): a notice, not a state of the connection.
constexpr uint32_t kEventsRefusedNotice = 125;

// True once the connection reported 101 as its latest status (a notice after it aside).
inline bool loggedIn(Events &e)
{
    return e.wait([&] {
        for (auto it = e.statuses.rbegin(); it != e.statuses.rend(); ++it)
            if (*it != kEventsRefusedNotice)
                return *it == 101;
        return false;
    });
}

// Logged in at the first attempt: the statuses begin with 0, then 101.
inline ::testing::AssertionResult loggedInAtFirstTry(Events &e)
{
    const bool in = loggedIn(e);
    const std::vector<uint32_t> s = e.statusCopy();
    if (in && s.size() >= 2 && s[0] == 0 && s[1] == 101)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "statuses " << ::testing::PrintToString(s);
}

// How many times the adapter's log (a capture of the process's output) says `text`.
inline size_t timesSaid(const std::string &log, const char *text)
{
    size_t said = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++said;
    return said;
}

} // namespace onvif_adapter_test
