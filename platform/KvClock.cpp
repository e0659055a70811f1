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

int scaleFromEnvironment(const char *name)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : 0;
}

int ownScale()
{
    const int v = scaleFromEnvironment("KV_TIME_SCALE");
    return v > 0 ? v : 1;
}

int netScale()
{
    const int v = scaleFromEnvironment("KV_NET_TIME_SCALE");
    return v > 0 ? v : ownScale();
}

std::atomic<int> g_scale{ownScale()};
std::atomic<int> g_netScale{netScale()};

int divided(int ms, int scale)
{
    if (scale <= 1 || ms <= 0)
        return ms;
    const int r = ms / scale;
    return r > 0 ? r : 1;
}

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
void setTimeScale(int divisor)
{
    const int scale = divisor > 0 ? divisor : 1;
    g_scale.store(scale);
    g_netScale.store(scale);
}

int scaledMs(int ms) { return divided(ms, g_scale.load()); }
int netScaledMs(int ms) { return divided(ms, g_netScale.load()); }

} // namespace kv
