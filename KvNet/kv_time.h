#pragma once
// Time scale of the SDK's protocol timers. Tests run the timers faster by
// setting KV_TIME_SCALE (a divisor, read once) or by calling set_time_scale.
#include <chrono>

namespace kvnet {

int time_scale();
void set_time_scale(int divisor);
// A protocol duration as the timers use it: ms / scale, at least 1 ms.
std::chrono::milliseconds scaled_ms(long long ms);

} // namespace kvnet
