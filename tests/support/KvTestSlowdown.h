#pragma once
// The suite's factor for deadlines on slow machines without Qt, for the
// fixtures that do not link the test support (the device simulator):
// KV_TEST_SLOWDOWN, 1 when unset or not a whole number of at least 1.
#include <chrono>
#include <climits>
#include <cstdlib>

namespace kvtest {

inline int slowdownFactor()
{
    static const int factor = [] {
        const char *text = std::getenv("KV_TEST_SLOWDOWN");
        if (!text || !*text)
            return 1;
        char *end = nullptr;
        const long v = std::strtol(text, &end, 10);
        return *end == '\0' && v >= 1 && v <= INT_MAX ? static_cast<int>(v) : 1;
    }();
    return factor;
}

// A bound of ms milliseconds on this machine.
inline std::chrono::milliseconds scaledMs(long long ms)
{
    return std::chrono::milliseconds(ms * slowdownFactor());
}

} // namespace kvtest
