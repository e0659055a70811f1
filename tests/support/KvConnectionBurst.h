#pragma once
// The burst of connection changes a whole site coming back on line sends
// through a device model, and what a page that follows those changes shows
// of it: a rebuild at the first change, the state as that change left it,
// and one more rebuild after the burst that shows the last change; not one
// rebuild per change.
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvtest {

// Sends `changes` connection changes through `devices`, one after the
// other; change(i) makes the i-th change on its device and gives the
// device's ID.
inline void burst(KvEquipmentModel *devices, int changes, const std::function<quint64(int)> &change)
{
    for (int i = 0; i < changes; ++i)
        emit devices->devConnectStatusChange(change(i));
}

// A change for burst(): the recorders come back on line one after the
// other, round and round.
template <class Recorders>
std::function<quint64(int)> backOnLineInTurn(const Recorders &recorders)
{
    return [&recorders](int i) {
        DeviceIteminfo *d = recorders.at(i % recorders.size());
        d->m_connectStatus = 1;
        return d->deviceId();
    };
}

// What a page shows of a burst.
struct BurstRebuilds {
    std::function<int()> rebuilds;    // the page's rebuilds so far
    std::function<void()> atFirst;    // checks the state as the first change left it
    std::function<bool()> afterBurst; // true once the page shows what the last change left
    int deadlineMs = 10000;           // for afterBurst, on this machine's scale
};

// Sends a burst of `changes` connection changes through `devices` (change
// as for burst()) and checks what `page` says of it. A fatal failure when
// atFirst() has one or the rebuild after the burst never comes: callers
// wrap it in ASSERT_NO_FATAL_FAILURE.
inline void expectBurstRebuilds(KvEquipmentModel *devices, const std::function<quint64(int)> &change,
                                const BurstRebuilds &page, int changes = 500)
{
    burst(devices, changes, change);
    EXPECT_EQ(page.rebuilds(), 1) << "the first change rebuilds at once";
    page.atFirst();
    if (::testing::Test::HasFatalFailure())
        return;
    // The last change is always followed by a rebuild that shows it.
    ASSERT_TRUE(waitUntil(page.afterBurst, page.deadlineMs)) << "the rebuild after the burst shows the last change";
    EXPECT_EQ(page.rebuilds(), 2);
}

} // namespace kvtest
