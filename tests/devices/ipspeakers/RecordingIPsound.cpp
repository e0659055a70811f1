/*
 * Puts three local functions into the speaker call table that record what they are given instead
 * of reaching a speaker. Starts, plays, stops and open connections sit in one Library shared by
 * the whole program, and the functions here touch it under its mutex. An accepted start files its
 * callback under a new handle, report() finds it there to deliver a status, and a stop removes it.
 */
#include "RecordingIPsound.h"

#include <thread>

namespace ipsound_double {

Library &library()
{
    static Library lib;
    return lib;
}

namespace {
void *startTalk(IPSoundTalkParam *p)
{
    Library &lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    StartCall call{p->address, p->port, p->user, p->password, p->url, p->playFile, nullptr};
    if (lib.refuseStarts > 0) {
        --lib.refuseStarts;
    } else {
        // The handle is a number and points to nothing: 0x1000 first, then 0x1001. uninstall()
        // leaves the counter alone, so a handle from an earlier test never matches a later
        // connection.
        call.handle = reinterpret_cast<void *>(lib.nextHandle++);
        lib.open[call.handle] = {p->callback, p->userData};
    }
    // Refused starts are recorded too, with a null handle, which is why lastHandle() skips nulls.
    lib.starts.push_back(call);
    return call.handle;
}

int sendPlayFile(void *handle, IPSoundPlayFileParam *p)
{
    Library &lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.plays.push_back(PlayCall{handle, p->filePath, p->playCount});
    return 0;
}

int stopTalk(void *handle)
{
    Library &lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.stops.push_back(handle);
    lib.open.erase(handle);
    return 0;
}
} // namespace

void install()
{
    uninstall();
    kvipsound::Calls calls;
    calls.startTalk = &startTalk;
    calls.sendPlayFile = &sendPlayFile;
    calls.stopTalk = &stopTalk;
    kvipsound::setCalls(calls);
}

void uninstall()
{
    kvipsound::setCalls(kvipsound::Calls());
    Library &lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    lib.starts.clear();
    lib.plays.clear();
    lib.stops.clear();
    lib.open.clear();
    lib.refuseStarts = 0;
}

bool report(void *handle, int status, int value1, int value2)
{
    // Copied out so the lock is free before the callback runs. A callback that stops its
    // connection takes the same lock on the reporter thread, and would deadlock with the join
    // below if it were still held.
    KvIPsoundStatusCallback callback = nullptr;
    void *userData = nullptr;
    {
        Library &lib = library();
        std::lock_guard<std::mutex> guard(lib.lock);
        auto it = lib.open.find(handle);
        if (it == lib.open.end())
            return false;
        callback = it->second.first;
        userData = it->second.second;
    }
    IPSoundResParam res;
    res.status = status;
    res.value1 = value1;
    res.value2 = value2;
    std::thread reporter([=] { callback(res, userData); });
    reporter.join();
    return true;
}

void *lastHandle()
{
    Library &lib = library();
    std::lock_guard<std::mutex> guard(lib.lock);
    for (auto it = lib.starts.rbegin(); it != lib.starts.rend(); ++it)
        if (it->handle)
            return it->handle;
    return nullptr;
}

} // namespace ipsound_double
