#pragma once
// The editions of a remote play request's key-frame strategy, for the
// playback windows that ask it: 1 in the Denvar edition (which wins), 2 in
// the Taskel and Plessar editions, else 0.
#include "KvAppSettings.h"

namespace pbstrategy {

struct Case {
    bool denvar;
    bool taskel;
    bool plessar;
    int strategy;
};

inline constexpr Case kCases[] = {{false, false, false, 0}, {true, false, false, 1}, {true, true, false, 1},
                                  {false, true, false, 2},  {false, false, true, 2}};

inline void apply(KvAppSettings *s, const Case &c)
{
    s->isDenvar = c.denvar;
    s->isTaskelEdition = c.taskel;
    s->isPlessarEdition = c.plessar;
}

inline void reset(KvAppSettings *s) { apply(s, kCases[0]); }

} // namespace pbstrategy
