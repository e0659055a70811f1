#pragma once
// The recordings a recorder's stream plays, as the window that plays it
// lists them: a gap between two pictures that one recording holds is a still
// stretch of that recording (a smart codec's still scene, an event stream,
// a slow rate), a gap that reaches into the time between two recordings is
// a hole the recorder recorded nothing in.
#include <cstdint>
#include <utility>
#include <vector>

namespace kvplay {

class RecordingSpans {
public:
    enum class Gap { Unknown, Still, Hole };
    // Listed times are whole seconds: a recording listed up to 10:05:00
    // holds pictures stamped up to a second later, and one listed from
    // 10:05:00 goes on from where one listed up to 10:04:59 ended. Listed
    // one second apart the texts cannot show a hole (up to 2 s between two
    // pictures may be either); two seconds apart they show one of at least
    // a second, which the slack keeps apart.
    static constexpr uint64_t kListSlackUs = 1000000;

    // Spans (begin, end) in microseconds of the frames' clock, in any order;
    // spans that overlap or meet within the slack are one. Replaces the list.
    void set(std::vector<std::pair<uint64_t, uint64_t>> spans);
    bool empty() const { return m_spans.empty(); }
    // What lies between two pictures stamped `from` and `to` (either order):
    // Unknown without a list.
    Gap gap(uint64_t from, uint64_t to) const;

private:
    std::vector<std::pair<uint64_t, uint64_t>> m_spans;  // sorted, apart by more than the slack
};

} // namespace kvplay
