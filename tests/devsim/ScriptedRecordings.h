#pragma once
// A recorder's recordings of one channel as one playback stream, as the
// recorder streams a span by time: the pictures of each recording in turn,
// each at its own rate from its own start, the time between two recordings
// left out (a hole in what was recorded), and a still stretch where a
// recording has one (a smart codec's still scene, an event recording).
// Pictures are the fixture's frames from its first key frame on, in order.
#include "MediaSim.h"

#include <cstdint>
#include <vector>

namespace devsim {

struct ScriptedRecording {
    std::uint64_t begin_us = 0;     // the first picture's time (whole seconds: the list's times are)
    std::size_t pictures = 0;
    std::uint32_t interval_us = 0;  // from one picture to the next
    // After picture still_after (from 0) the next one comes still_us later;
    // 0: no still stretch.
    std::size_t still_after = 0;
    std::uint64_t still_us = 0;
    // The time of its last picture.
    std::uint64_t last_us() const;
};

// The stream: frames numbered in turn over all recordings, each with its
// picture's time in the first time stamp and, in the second (the pts), the
// same time less pts_origin (0: the time itself; a device whose pts counts
// from the start of its stream); every recording starts with a key picture.
std::vector<Frame> scripted_recordings(const std::vector<Frame> &fixture, const std::vector<ScriptedRecording> &recordings,
                                       std::uint64_t pts_origin = 0);

} // namespace devsim
