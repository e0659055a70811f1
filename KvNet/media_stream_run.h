#pragma once
// The runs of the newer stream clients behind the sessions (preview,
// playback, talk): each run has its own session index, a status of an
// earlier run ends nothing, and the session's worker waits while it runs.
#include "DevConnection.h"
#include "kv_json.h"
#include "media_session_common.h"

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kvnet {

// Opens a stream client run: the next session index, with the run marked running.
inline std::uint32_t begin_stream_run(std::mutex &mutex, std::uint32_t &session_index, std::atomic<bool> &running)
{
    std::lock_guard<std::mutex> lock(mutex);
    const std::uint32_t index = ++session_index;
    running = true;
    return index;
}

// Keys every stream client request of a run carries; the session adds its own.
inline Json::Value stream_client_request(const std::string &id, const std::string &key, const login_info &info,
                                         std::uint32_t session_index, int login_type, const std::string &tag)
{
    Json::Value j;
    j["id"] = id;
    j["key"] = key;
    j["ip"] = info.ip;
    j["media port"] = Json::UInt(info.port);
    j["session_index"] = Json::UInt(session_index);
    j["login_type_kv_p2p"] = login_type == int(kv_route_login_type) ? 1 : 0;
    j["log_dev"] = tag;
    return j;
}

// Waits while the stream client runs, until stopped, the run ends or the
// connection logs out; looks again every wait slice.
inline void wait_stream_run(const manual_event &stop, const std::atomic<bool> &running, DevConnection *connection)
{
    while (running) {
        if (stop.wait(scaled(stream_client_wait_slice_ms)) || !connection->logged_in())
            break;
    }
}

// A "network closed" status of the current run (or a later one) ends the run;
// one of an earlier run does not.
inline void end_stream_run(const Json::Value &status, std::mutex &mutex, const std::uint32_t &session_index,
                           std::atomic<bool> &running)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (juint(status, "session_index") >= session_index)
        running = false;
}

} // namespace kvnet
