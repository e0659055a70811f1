#pragma once
// A walk of the whole device tree (its load, a proxy's re-filter) during
// which no device changes. Every group of such a walk asks which device it
// belongs to, and the client's environment answers that by a search of the
// device list: for a large site the walk cost groups times devices. While a
// walk is open on a thread, the environment may answer that thread's
// questions from a table it makes once for the walk.
#include <QtGlobal>

namespace kvtree {

class DeviceWalk {
public:
    DeviceWalk();
    ~DeviceWalk();
    DeviceWalk(const DeviceWalk &) = delete;
    DeviceWalk &operator=(const DeviceWalk &) = delete;

    // A number of the outermost walk open on this thread (one number per
    // walk, never reused), 0 when none is open.
    static quint64 current();
};

} // namespace kvtree
