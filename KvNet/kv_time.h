#pragma once
// Time scale of the SDK's protocol timers. Tests run the timers faster by
// setting KV_TIME_SCALE (a divisor, read once) or by calling set_time_scale;
// KV_NET_TIME_SCALE, when set, gives the protocol timers a divisor of their
// own, so that a program whose other timers run fast can keep real protocol
// limits.
#include <chrono>

namespace kvnet {

int time_scale();
void set_time_scale(int divisor);
// A protocol duration as the timers use it: ms / scale, at least 1 ms.
std::chrono::milliseconds scaled_ms(long long ms);

} // namespace kvnet
