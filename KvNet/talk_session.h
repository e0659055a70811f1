#pragma once
// A voice conversation with a device or one of its channels: the caller's
// audio frames go to the device, the device's frames come back. Opened once,
// it runs until stopped or until its link breaks; it never reopens.
#include "DevConnection.h"
#include "KvNetSessions.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kvnet {

class GetPrivateKey;

constexpr std::uint16_t main_talk_old = 141;
constexpr std::uint16_t main_talk_half_duplex = 142;
constexpr std::uint16_t main_talk_full_duplex = 143;
constexpr std::uint16_t main_talk_analog = 145;
constexpr std::uint16_t ack_talk_busy = 20;
constexpr std::uint16_t talk_keepalive_type = 6;
constexpr int talk_open_send_timeout_ms = 3000;
constexpr int talk_open_recv_timeout_ms = 5000;
constexpr int talk_send_timeout_ms = 5000;
constexpr int talk_recv_timeout_ms = 15000;
constexpr int talk_keepalive_ms = 5000;
constexpr int talk_sender_wait_ms = 5000;

enum class talk_kind { analog, full_duplex, half_duplex, old_mode };

talk_kind talk_kind_of(const KvNetDualtalkParam &param);
std::uint16_t talk_open_main(talk_kind kind);

class DevDualtalkWrapper {
public:
    explicit DevDualtalkWrapper(DevConnection *connection);
    ~DevDualtalkWrapper();
    DevDualtalkWrapper(const DevDualtalkWrapper &) = delete;
    DevDualtalkWrapper &operator=(const DevDualtalkWrapper &) = delete;

    bool Start(const KvNetDualtalkParam &param);
    // One frame; 1 when it was taken, 0 when it was dropped.
    int SendData(const std::uint8_t *frame);
    void Stop();

    static int RecvFun(void *session);
    static int SendFun(void *session);
    static void http_status_callback_fun(const char *text, void *session);
    static bool http_data_callback_fun(const char *bytes, int length, void *session);

private:
    void Recv();
    void Sender();
    bool waitForStopEvent();
    void notify(std::uint32_t code, const char *text);
    void receive_media(KvSyncSocketWrapper &sock);
    void http_pass();
    const char *tag() const { return tag_.c_str(); }

    DevConnection *connection_;
    std::string tag_;
    KvNetFrameCallbackFun data_callback_ = nullptr;
    void *user_ = nullptr;
    std::uint64_t status_gate_ = 0;
    talk_kind kind_ = talk_kind::old_mode;
    bool speaker_channel_ = false;
    std::uint32_t channel_ = 0;
    KvNetStreamStatusCallbackFun status_callback_ = nullptr;
    KvNetJsonStatusCallbackFun json_status_callback_ = nullptr;

    std::atomic<bool> stopped_{false};
    std::mutex socket_mutex_;
    std::unique_ptr<KvSyncSocketWrapper> socket_;
    std::mutex queue_mutex_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool talking_ = false;
    bool encrypted_ = false;
    bool frame_form_ = false;
    counting_semaphore sem_;
    manual_event recv_finished_;
    manual_event sender_finished_;
    manual_event stop_event_;
    bool recv_started_ = false;
    bool sender_started_ = false;

    std::shared_ptr<GetPrivateKey> key_;
    std::mutex stream_mutex_;
    std::uint32_t session_index_ = 0;
    std::atomic<bool> stream_running_{false};
    std::atomic<bool> frames_flowing_{false};
    void *client_ = nullptr;
};

} // namespace kvnet
