#include "kv_time.h"

#include <atomic>
#include <cstdlib>

namespace kvnet {
namespace {

int scale_from_environment()
{
    const char *v = std::getenv("KV_NET_TIME_SCALE");
    if (!v)
        v = std::getenv("KV_TIME_SCALE");
    if (!v)
        return 1;
    const long n = std::strtol(v, nullptr, 10);
    return n > 0 && n < 100000 ? static_cast<int>(n) : 1;
}

std::atomic<int> g_scale{scale_from_environment()};

} // namespace

int time_scale() { return g_scale.load(); }
void set_time_scale(int divisor) { g_scale.store(divisor > 0 ? divisor : 1); }

std::chrono::milliseconds scaled_ms(long long ms)
{
    const long long v = ms / g_scale.load();
    return std::chrono::milliseconds(v > 0 ? v : 1);
}

} // namespace kvnet
