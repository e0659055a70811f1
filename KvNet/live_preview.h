#pragma once
// Live video of one channel of a device connection, shared by every caller
// that asks for the same channel, stream and flags: one worker waits for the
// login, opens the stream (its own media-port socket, or the stream client of
// the device HTTP API), receives and fans the frames and status codes out to
// every request, and reopens after a loss while auto-reconnect is on.
#include "DevConnection.h"
#include "KvNetSessions.h"
#include "sync_media_socket.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace kvnet {

class GetPrivateKey;

constexpr std::uint16_t main_preview_open = 71;
constexpr std::size_t preview_open_payload_size = 12;
constexpr int preview_recv_timeout_ms = 15000;
constexpr int preview_recv_timeout_slow_ms = 30000;
constexpr std::uint8_t slow_answer_edition = 9;
constexpr int preview_rcvbuf_bytes = 262144;
constexpr int preview_fail_pause_ms = 1000;
constexpr int preview_refused_pause_ms = 2000;
constexpr std::uint32_t ultra_hd_pixels = 3840u * 2160u;

// Status code of a refusing answer to the live open request (0: none).
std::uint32_t preview_refusal_status(std::uint16_t ack);
// Stream type text of the device HTTP API's live stream.
const char *preview_stream_type_text(std::uint8_t stream_type);

class DevPreview {
public:
    DevPreview(DevConnection *connection, const std::string &tag);
    ~DevPreview();
    DevPreview(const DevPreview &) = delete;
    DevPreview &operator=(const DevPreview &) = delete;

    bool IsSameParam(const KvNetPreviewParam &param) const;
    // Adds a request; the first one starts the worker. Null when refused.
    void *Start(const KvNetPreviewParam &param);
    // Adds a request to the running session; null once its worker has ended
    // (the caller then starts a session of its own).
    void *Join(const KvNetPreviewParam &param);
    // Removes a request; true when it was the last and the worker has ended.
    bool Stop(void *handle);
    bool Owns(void *handle);
    std::size_t request_count();

    static int PreviewFun(void *session);
    void NotifyStatus(std::uint32_t code, const char *text);
    void NotifyHttpStatus(const char *text);
    static void http_status_callback_fun(const char *text, void *session);
    static bool http_data_callback_fun(const char *bytes, int length, void *session);

private:
    struct request {
        KvNetPreviewParam param;
        bool wait_key_frame = true;
        bool late_join = false;
    };

    void Preview();
    // After a run without reconnection: true when a request joined after the
    // run's last status (it gets a run of its own), else marks the session ended.
    bool serve_late_joiners();
    bool waitForStopEvent();
    bool OpenStream();
    void RecvStream();
    void RecvFrames(KvSyncSocketWrapper &sock);
    void RecvPacks(KvSyncSocketWrapper &sock);
    // Frame-number and picture-size watch; true when the frame raises 326.
    bool watch(std::uint8_t *frame);
    void fan_out(const std::uint8_t *frame, std::size_t len, bool ultra_hd, bool log_late_join);
    void http_pass();
    void Interrupt();
    const char *tag() const { return tag_.c_str(); }

    DevConnection *connection_;
    std::string tag_;
    // Key fields, from the first request.
    std::uint32_t protocol_ = 0;
    std::uint32_t channel_ = 0;
    std::uint8_t stream_type_ = 0;
    std::uint8_t content_ = 0;
    std::uint8_t time_position_ = 0;
    std::atomic<bool> auto_reconnect_{false};
    bool frame_arrived_ = false;
    // A refusal no status names was said since the last accepted open
    // (the stream's worker only).
    bool refusal_told_ = false;

    std::mutex request_mutex_;
    std::list<std::unique_ptr<request>> requests_;
    bool ended_ = false; // under request_mutex_: the worker takes no more requests

    manual_event stop_event_;
    manual_event finished_event_;
    bool worker_started_ = false;

    std::mutex socket_mutex_;
    std::unique_ptr<KvSyncSocketWrapper> socket_;

    std::uint32_t pixel_count_ = 0;
    bool lost_ = true;
    std::uint32_t last_number_ = 0;

    std::shared_ptr<GetPrivateKey> key_;
    std::mutex stream_mutex_;
    std::atomic<bool> stream_running_{false};
    std::uint32_t session_index_ = 0;
    void *client_ = nullptr;
};

} // namespace kvnet
