#pragma once
// The alarm parameter channel: a long-lived two-way JSON channel to one device
// over its media port (AI parameters). A receive task keeps a subscription
// (main 282) open on a socket of its own and hands every pushed text (main
// 283) to the caller; a send task sends the caller's texts and a heartbeat
// every 5 s. Four heartbeats without any message from the device end the
// subscription, which the receive task then renews.
#include "DevConnection.h"
#include "KvNetAlarm.h"
#include "media_session_common.h"
#include "sync_media_socket.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace kvnet {

constexpr std::uint16_t main_alarm_param_subscribe = 282;
constexpr std::uint16_t main_alarm_param_json = 283;
constexpr std::uint32_t alarm_param_subscribe_size = 264;
constexpr int alarm_param_retry_budget = 2147483647;
constexpr int alarm_param_send_timeout_ms = 3000;
constexpr int alarm_param_recv_timeout_ms = 5000;
constexpr int alarm_param_rcvbuf_bytes = 1048576;
constexpr int alarm_param_connect_timeout_ms = 5000;
constexpr int alarm_param_refused_pause_ms = 10000;
constexpr int alarm_param_heartbeat_ms = 5000;
constexpr int alarm_param_max_pending_heartbeats = 4;
constexpr std::size_t alarm_param_piece_threshold = 102400;
constexpr std::size_t alarm_param_piece_size = 1024;
constexpr int alarm_param_piece_pause_ms = 5;
constexpr int alarm_param_stop_posts = 5;

// The 264-byte subscription payload.
std::vector<std::uint8_t> build_alarm_param_subscription(std::uint32_t login_value);
// Whether a whole message of total_bytes (head, extension and payload) goes
// out in pieces: only on connections by identifier without a DDNS server.
bool alarm_param_sent_in_pieces(bool id_without_ddns, std::size_t total_bytes);
// Whether the connection logs in by identifier without a DDNS server.
bool connection_id_without_ddns(DevConnection *connection);

class CAlarmParamInfo {
public:
    explicit CAlarmParamInfo(DevConnection *connection);
    ~CAlarmParamInfo();
    CAlarmParamInfo(const CAlarmParamInfo &) = delete;
    CAlarmParamInfo &operator=(const CAlarmParamInfo &) = delete;

    bool Start(const AlarmParamInfo *info);
    void Send(const AlarmParamJson *msg);
    void Stop();

    static void AlarmRequestInfoRecvFun(void *self);
    static void AlarmRequestInfoSendFun(void *self);

    // Messages waiting for the send task (tests).
    std::size_t queued();

private:
    struct queued_message {
        MsgHeadWrap head;
        std::vector<std::uint8_t> payload;
    };

    void receive_loop();
    void send_loop();
    bool subscribe(const login_info &info);
    void drop_queue();
    void report_status(std::uintptr_t status);

    DevConnection *connection_;
    // Each attempt opens a fresh socket (its SRP login state is per link).
    // Replacing it takes both mutexes; a send holds socket_mutex_, a kill
    // holds only socket_ptr_mutex_.
    std::unique_ptr<KvSyncSocketWrapper> socket_;
    std::mutex socket_mutex_;
    std::mutex socket_ptr_mutex_;
    int heartbeats_pending_ = 0;
    int retry_budget_ = alarm_param_retry_budget;
    std::atomic<bool> running_{false};
    std::atomic<bool> subscribed_{false};
    manual_event send_finished_;
    manual_event stop_event_;
    manual_event recv_finished_;
    bool recv_queued_ = false;
    bool send_queued_ = false;
    counting_semaphore semaphore_;
    std::mutex mutex_;          // the queue and the heartbeat counter
    std::deque<queued_message> queue_;
    KvNetAlarmParamInfoDataCallbackFun data_callback_ = nullptr;
    KvNetAlarmRequestStatusCallbackFun status_callback_ = nullptr;
    void *user_ = nullptr;
};

} // namespace kvnet
