#include "kvTreeDeviceLookup.h"

#include <atomic>

namespace kvtree {

namespace {
std::atomic<quint64> s_lastWalk{0};
thread_local int t_depth = 0;
thread_local quint64 t_walk = 0;
} // namespace

DeviceWalk::DeviceWalk()
{
    if (t_depth++ == 0)
        t_walk = ++s_lastWalk;
}

DeviceWalk::~DeviceWalk()
{
    if (--t_depth == 0)
        t_walk = 0;
}

quint64 DeviceWalk::current() { return t_walk; }

} // namespace kvtree
