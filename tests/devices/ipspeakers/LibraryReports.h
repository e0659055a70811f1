/*
 * Gathers reports in arrival order under one mutex, which the appending callback and both readers
 * take.
 */
#pragma once
// The reports of the speaker library as a test's callback records them, from
// the library's threads.
#include "KvIPsound.h"

#include <mutex>
#include <utility>
#include <vector>

namespace speakertest {

struct Reports {
    std::mutex lock;
    std::vector<IPSoundResParam> list;
    // Static, so self must point to a Reports that outlives the last callback.
    static void record(IPSoundResParam res, void *self)
    {
        auto *r = static_cast<Reports *>(self);
        std::lock_guard<std::mutex> guard(r->lock);
        r->list.push_back(res);
    }
    std::vector<std::pair<int, int>> codes()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<std::pair<int, int>> out;
        // value1 counts for status 101 alone: status 5 with value1 7 gives {5, 0}.
        for (const IPSoundResParam &r : list)
            out.emplace_back(r.status, r.status == 101 ? r.value1 : 0);
        return out;
    }
    bool has(int status)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const IPSoundResParam &r : list)
            if (r.status == status)
                return true;
        return false;
    }
};

} // namespace speakertest
