#pragma once
#include <QtGlobal>
#include <atomic>

namespace kv {

// Source of time for everything that waits, times out or stamps. Production
// code asks clock() and never the system directly, so tests can drive time.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual qint64 monotonicMs() const = 0;
    // Wall-clock milliseconds since the Unix epoch (UTC).
    virtual qint64 wallMs() const = 0;
};

class SystemClock final : public Clock {
public:
    qint64 monotonicMs() const override;
    qint64 wallMs() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(qint64 startWallMs = 1700000000000LL) : m_wall(startWallMs) {}
    qint64 monotonicMs() const override { return m_mono.load(); }
    qint64 wallMs() const override { return m_wall.load(); }
    void advanceMs(qint64 ms) { m_mono += ms; m_wall += ms; }
private:
    std::atomic<qint64> m_mono{0};
    std::atomic<qint64> m_wall;
};

// The process-wide clock; the system clock unless a test installed another.
Clock &clock();
// Installs a clock (not owned); null restores the system clock.
void setClock(Clock *clock);

// Timer scaling. The client's fixed waits (1 s to 30 s and longer) are written
// as the real durations and passed through scaledMs(), so that tests can run
// them faster. The divisor comes from the environment variable KV_TIME_SCALE
// (a whole number, 1 when unset) or from setTimeScale().
int timeScale();
// Sets the divisor of both scales below.
void setTimeScale(int divisor);
int scaledMs(int ms);
// The limits a device's protocol sets, such as the time an HTTP request has
// for its answer, run on a scale of their own: KV_NET_TIME_SCALE, else
// KV_TIME_SCALE, else setTimeScale(). A client under test may run its own
// waits fast and still give a loaded device its real time to answer.
int netScaledMs(int ms);

} // namespace kv
