#include "KvClock.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace kv {
namespace {

QElapsedTimer &monotonicBase()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// Never destroyed: a thread that ends with the program may still ask for
// the time while the program's static objects are torn down.
SystemClock &systemClock()
{
    static SystemClock *const system = new SystemClock;
    return *system;
}

// Null: the system clock.
std::atomic<Clock *> g_clock{nullptr};

int scaleFromEnvironment()
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue("KV_TIME_SCALE", &ok);
    return ok && v > 0 ? v : 1;
}

std::atomic<int> g_scale{scaleFromEnvironment()};

} // namespace

qint64 SystemClock::monotonicMs() const { return monotonicBase().elapsed(); }
qint64 SystemClock::wallMs() const { return QDateTime::currentMSecsSinceEpoch(); }

Clock &clock()
{
    Clock *const installed = g_clock.load();
    return installed ? *installed : systemClock();
}
void setClock(Clock *c) { g_clock.store(c); }

int timeScale() { return g_scale.load(); }
void setTimeScale(int divisor) { g_scale.store(divisor > 0 ? divisor : 1); }

int scaledMs(int ms)
{
    const int s = g_scale.load();
    if (s <= 1 || ms <= 0)
        return ms;
    const int r = ms / s;
    return r > 0 ? r : 1;
}

} // namespace kv
