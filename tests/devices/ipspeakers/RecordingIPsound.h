#pragma once
// A recording double of the IP speaker library's three calls. It keeps a
// copy of every record it is given (the caller frees its strings on return)
// and reports statuses from a thread of its own, as the library does.
#include "KvIPsound.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ipsound_double {

struct StartCall {
    std::string address;
    std::string port;
    std::string user;
    std::string password;
    std::string url;
    bool playFile = false;
    void *handle = nullptr; // null: refused
};

struct PlayCall {
    void *handle = nullptr;
    std::string path;
    int playCount = 0;
};

struct Library {
    std::mutex lock;
    std::vector<StartCall> starts;
    std::vector<PlayCall> plays;
    std::vector<void *> stops;
    int refuseStarts = 0; // the next n starts return null
    // Open connections: handle -> (callback, user data).
    std::map<void *, std::pair<KvIPsoundStatusCallback, void *>> open;
    std::uintptr_t nextHandle = 0x1000;
};

Library &library();
// Installs the double in the manager's call table, empty.
void install();
void uninstall();
// Calls the status callback of an open connection from a new thread and
// waits for that thread; false when the handle is not open.
bool report(void *handle, int status, int value1 = 0, int value2 = 0);
// The handle of the last successful start, null when none.
void *lastHandle();

} // namespace ipsound_double
