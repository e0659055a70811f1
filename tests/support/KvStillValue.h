#pragma once
// Waiting for a value that changes to settle, as a paused player's picture.
#include "KvTestSupport.h"

#include <QTest>

#include <functional>

namespace kvtest {

// The value read() settles on: read again every stillMs of the event loop
// until two reads in a row agree, or deadlineMs(timeoutMs) passes (then the
// last one read). A paused player's picture stamp, for one.
template <typename T>
T stillValue(const std::function<T()> &read, int stillMs, int timeoutMs)
{
    T held = read();
    waitUntil(
        [&] {
            QTest::qWait(stillMs);
            const T now = read();
            const bool still = now == held;
            held = now;
            return still;
        },
        timeoutMs);
    return held;
}

} // namespace kvtest
