#pragma once
// Helper programs of a test (an audio server, an RTSP peer, a device
// simulator) end with the test program however it ends: a normal exit, a
// failed assertion's abort, a crash, a sanitizer's report or a time-out's
// SIGTERM. A helper left running keeps the program's output pipe open, and
// ctest waits for it until its own time-out.
#include <sys/types.h>

#include <vector>

namespace kvtest {

// Installs the endings once: at exit, on std::terminate, on fatal signals
// (the signal is raised again afterwards) and in the sanitizers' death hook.
void endChildrenOnExit();

// Sends SIGKILL to every process that descends from this one. Only system
// calls: it runs inside signal handlers.
void killDescendants();

// The processes that descend from `root` (children first, then theirs).
std::vector<pid_t> descendantsOf(pid_t root);

} // namespace kvtest
