#pragma once
// The turn a video frame's picture is shown at: bits 14 and 15 of the frame
// head's video flags word hold the quarter turns clockwise (0 to 3) that
// the file asks for (an MP4's display matrix: a phone held upright). The
// readers of other writers' files set them; the decoder turns the picture.
#include "KvFrameHead.h"

#include <cstdint>

namespace kvframe {

constexpr int kTurnShift = 14;
constexpr uint16_t kTurnMask = 0xC000;

inline int turnsOf(const KvFrameHead &h)
{
    return (h.video.vflags & kTurnMask) >> kTurnShift;
}

inline void setTurns(KvFrameHead &h, int turns)
{
    h.video.vflags = uint16_t((h.video.vflags & ~kTurnMask) | ((unsigned(turns) & 3u) << kTurnShift));
}

} // namespace kvframe
