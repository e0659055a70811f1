#pragma once
// Operation log entries of the live and playback windows and of the
// channel settings dialog. The log writer
// installs its sink at start-up (the arrow points down: the windows do not
// link the log pages); without a sink nothing is written.
#include <functional>

class kvChannelData;

namespace kvchlog {

enum class Operation {
    StartNetworkPreview = 1,
    StopNetworkPreview = 2,
    StartRemotePlayback = 3,
    StopRemotePlayback = 4,
    StartLocalPlayback = 5,
    StopLocalPlayback = 6,
    SetCameraParameter = 7,
};

using Sink = std::function<void(Operation, kvChannelData *)>;

// An empty sink removes the installed one.
void setSink(Sink sink);
void write(Operation operation, kvChannelData *channel);

} // namespace kvchlog
