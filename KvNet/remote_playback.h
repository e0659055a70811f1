#pragma once
// Recorded video of one channel for one caller, from a begin to an end time:
// the device's play modes, flow control toward the device (pause when the
// caller refuses a frame, more when it asks) and reopening from the last key
// frame after a broken stream. A worker receives; on the media port a second
// task sends the control messages.
#include "DevConnection.h"
#include "KvNetSessions.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvnet {

class GetPrivateKey;

constexpr std::uint16_t main_playback_open = 121;
constexpr std::uint16_t main_playback_flow = 122;
constexpr std::uint16_t sub_playback_more = 121;
constexpr std::uint16_t sub_playback_pause = 122;
constexpr std::uint16_t main_playback_control = 124;
constexpr std::size_t playback_open_payload_size = 84;
constexpr int playback_recv_timeout_ms = 15000;
constexpr int playback_rcvbuf_bytes = 65536;
constexpr int playback_fail_pause_ms = 1000;
constexpr int playback_request_frames = 200;
// Opened streams in a row that deliver no frame before the session stops
// reopening.
constexpr int playback_max_empty_opens = 3;

// Log text of a play mode ("err msg" for 27 and above).
const char *playback_mode_text(int mode);
// "speed control" of the device HTTP API's playback for a play mode.
int playback_speed_control(int mode);
// Status code of a refusing open answer (0: none); final refusals end the
// session.
std::uint32_t playback_refusal_status(std::uint16_t ack, bool &final_refusal, const char **name = nullptr);

class DevRecordPlayWrapper {
public:
    DevRecordPlayWrapper(DevConnection *connection, const std::string &tag);
    ~DevRecordPlayWrapper();
    DevRecordPlayWrapper(const DevRecordPlayWrapper &) = delete;
    DevRecordPlayWrapper &operator=(const DevRecordPlayWrapper &) = delete;

    bool Start(const KvNetRecordPlayParamEx &param);
    void Stop();
    // The caller's request for more data; 1 when asked, 0 otherwise.
    int RequestData();
    bool PushSendMsg(const MsgHeadWrap &head, const std::uint8_t *payload);

    static int RecordPlayFun(void *session);
    static int SendFun(void *session);
    static void http_status_callback_fun(const char *text, void *session);
    static bool http_data_callback_fun(const char *bytes, int length, void *session);

private:
    void RecordPlay();
    bool waitForStopEvent();
    bool OpenRecord();
    // How an opened stream ended: whether it delivered a frame, and whether
    // the device had ended the data (no data or end of the recording) with
    // no frame after it.
    struct stream_end {
        bool frames = false;
        bool data_ended = false;
    };
    stream_end RecvRecord(bool control_sent);
    // After a stream ended: false when the session must not reopen.
    bool reopen_after(const stream_end &end);
    void Send();
    void notify(std::uint32_t code, const char *text);
    void http_pass();
    bool queue_message(std::uint16_t main, std::uint16_t sub, const std::uint8_t *payload, std::uint32_t size);
    void ask_more();
    // Data delivery under the data mutex.
    bool deliver(const std::uint8_t *bytes, std::uint32_t len);
    // The end of the data to the caller; frame_seen: a frame was delivered
    // before (otherwise a marker head goes first).
    void deliver_end(bool pack_form, bool file_end, bool frame_seen);
    void free_queue();
    const char *tag() const { return tag_.c_str(); }

    DevConnection *connection_;
    std::string tag_;
    KvNetRecordPlayParamEx param_{};
    std::string text_;
    std::string record_type_arr_;
    std::atomic<bool> running_{false};
    manual_event stop_event_;
    manual_event sender_finished_;
    manual_event finished_;
    bool worker_started_ = false;

    std::mutex socket_mutex_;
    std::unique_ptr<KvSyncSocketWrapper> socket_;

    std::mutex queue_mutex_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool sending_enabled_ = false;
    counting_semaphore sem_;

    std::mutex data_mutex_;
    std::atomic<std::thread::id> data_owner_{};
    bool data_wanted_ = true;
    bool end_of_data_ = false;
    std::uint64_t repos_point_us_ = 0;
    std::uint8_t last_head_[frame_head_size] = {};
    bool have_last_head_ = false;
    bool first_frame_ = false;
    bool any_frame_ = false;      // a frame arrived in this session
    int empty_opens_ = 0;         // opened streams in a row without a frame

    std::shared_ptr<GetPrivateKey> key_;
    std::mutex stream_mutex_;
    std::atomic<bool> frames_flowing_{false};
    std::atomic<bool> stream_running_{false};
    std::uint32_t session_index_ = 0;
    void *client_ = nullptr;
};

} // namespace kvnet
