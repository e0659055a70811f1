#pragma once
// What the short request sessions of the media port share (thumbnails,
// timing, capture, device pictures): the folder check, and one worker pass
// that waits for the login, opens its own socket and exchanges the request.
#include "DevConnection.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvnet {

constexpr int tool_retry_pause_ms = 1000;
constexpr int tool_rcvbuf_bytes = 1048576;

// Removes trailing slashes and creates every missing level (mode 0777);
// true when the folder exists afterwards.
bool make_dirs(const std::string &path);

// Socket settings of one request session.
struct tool_socket_setup {
    int send_timeout_ms = 5000;
    int recv_timeout_ms = 5000;
    int rcvbuf_bytes = tool_rcvbuf_bytes;
};

// Socket, flags and events common to the request sessions. The event is the
// stop signal of the caller and the finished signal of the worker at once.
class media_tool_conn {
public:
    media_tool_conn(DevConnection *connection, const char *tag);
    virtual ~media_tool_conn();
    media_tool_conn(const media_tool_conn &) = delete;
    media_tool_conn &operator=(const media_tool_conn &) = delete;

    // Queues fn(this) on the task pool; false when the pool refused it.
    bool start_worker(void (*fn)(void *));
    // Clears running and shuts the socket down; when the connection is not
    // logged in (or always, with set_event) sets the event so that the worker
    // leaves its waits; then waits for the worker's end.
    void stop_worker(bool set_event = false);

    bool running() const { return running_; }
    DevConnection *connection() const { return connection_; }

protected:
    // Step 1 of a pass: close the socket and wait for the login in slices.
    // False when the session should end.
    bool wait_login();
    // Step 2: socket, settings, connect, login check, request and answer
    // with the request's main, sub and seq.
    bool exchange(const tool_socket_setup &setup, MsgHeadWrap head, const std::uint8_t *payload, MsgBuf &answer);
    // Step 2 with the default socket settings: true when the answer matches
    // the request and its ack is 0.
    bool request_accepted(std::uint16_t main, const std::uint8_t *payload, std::size_t size);
    // Step 3: pause before the next attempt (false when stopped meanwhile).
    bool retry_pause();
    // Head of a request: the connection's coding bits and the next message number.
    MsgHeadWrap request_head(std::uint16_t main, std::size_t size) const;
    std::uint32_t login_value() const;
    void finish()
    {
        event_.set();
        done_.set();
    }

    DevConnection *connection_;
    std::mutex socket_mutex_;
    std::unique_ptr<KvSyncSocketWrapper> socket_;
    std::atomic<bool> running_{false};
    bool worker_started_ = false;
    manual_event event_;
    // Set by the worker alone when it ends; the stop waits on it, so that the
    // session is never freed under a running worker.
    manual_event done_;
    std::string tag_;
};

} // namespace kvnet
