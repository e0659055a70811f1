#pragma once
// Files written whole or not at all by the layers below the client's own
// (the player's snapshots, the device session's pictures), which have no Qt:
// the bytes go to a file of their own beside the target, which takes the
// target's name only once every byte was written and the file closed
// without an error. A write that fails (a full disk, a close that reports
// an error) leaves nothing of its own, and a file already under the name
// stays as it was. The client's own files go through kvwritefolder.
#include <cstddef>
#include <string>

namespace kvrec {

// True when `path` now holds exactly `length` bytes of `data`; false (errno
// says why) when nothing changed.
bool writeWholeFile(const std::string &path, const void *data, size_t length);

} // namespace kvrec
