#pragma once
// Operation log entries of the playback windows. The log writer installs
// its sink at start-up (the arrow points down: playback does not link the
// log pages); without a sink nothing is written.
#include <functional>

class kvChannelData;

namespace kvpblog {

enum class Operation {
    StartRemotePlayback = 1,
    StopRemotePlayback = 2,
};

using Sink = std::function<void(Operation, kvChannelData *)>;

// An empty sink removes the installed one.
void setSink(Sink sink);
void write(Operation operation, kvChannelData *channel);

} // namespace kvpblog
