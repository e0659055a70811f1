/*
 * Keeps the subscription alive with two tasks that share a socket, a message queue and a count of
 * unanswered heartbeats. The receive task waits for the login, subscribes, delivers messages and
 * starts over when the link ends. The send task drains the queue, which Send fills and which also
 * carries the heartbeats. Start launches both tasks, and Stop wakes each from its waits and
 * returns once both have finished, after which the object may be destroyed. The C functions at the
 * end wrap this life cycle in an opaque handle.
 */
#include "alarm_param_info.h"

#include "kv_net_log.h"
#include "task_pool.h"

#include <json/json.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace kvnet {

namespace {

std::int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::vector<std::uint8_t> build_alarm_param_subscription(std::uint32_t login_value)
{
    // The size stands at offset 0 and the login value at offset 4; the remaining 256 bytes stay
    // zero.
    std::vector<std::uint8_t> p(alarm_param_subscribe_size, 0);
    put_u32(p.data(), alarm_param_subscribe_size);
    put_u32(p.data() + 4, login_value);
    return p;
}

bool alarm_param_sent_in_pieces(bool id_without_ddns, std::size_t total_bytes)
{
    // The limit itself still goes out whole: 102400 bytes are sent at once, 102401 in pieces.
    return id_without_ddns && total_bytes > alarm_param_piece_threshold;
}

bool connection_id_without_ddns(DevConnection *connection)
{
    if (connection_login_type(connection) == 0)
        return false; // by address: no identifier
    Json::CharReaderBuilder rb;
    Json::Value v;
    std::string errs;
    std::istringstream in(connection->login_json());
    if (!Json::parseFromStream(rb, in, &v, &errs) || !v.isObject())
        return false;
    // A missing member reads as null, and asString turns null into an empty string. So a login
    // without the identifier gives false, and one without the server entry counts as having no
    // DDNS.
    return !v["ip or id"].asString().empty() && v["ddns id server addr"].asString().empty();
}

CAlarmParamInfo::CAlarmParamInfo(DevConnection *connection) : connection_(connection) {}

CAlarmParamInfo::~CAlarmParamInfo()
{
    // Both tasks use the socket and this object, so they must have ended before anything is torn
    // down.
    Stop();
    std::lock_guard<std::mutex> lock(socket_ptr_mutex_);
    if (socket_)
        socket_->CloseSocket(__LINE__);
}

// Call it only on a stopped channel, because it resets the events and callbacks that running tasks
// rely on. The events stay set after a Stop, and without the resets a restarted receive loop would
// quit at once.
bool CAlarmParamInfo::Start(const AlarmParamInfo *info)
{
    heartbeats_pending_ = 0;
    retry_budget_ = alarm_param_retry_budget;
    running_ = false;
    subscribed_ = false;
    send_finished_.reset();
    stop_event_.reset();
    recv_finished_.reset();
    data_callback_ = nullptr;
    status_callback_ = nullptr;
    user_ = nullptr;
    if (!info || !connection_ || !info->data_callback)
        return false;
    data_callback_ = info->data_callback;
    status_callback_ = info->status_callback;
    user_ = info->user;
    // Must be set before the tasks are queued, since both loops test it first and would end
    // immediately.
    running_ = true;
    // task_add reports success with 0. The two flags record which tasks exist, so that Stop waits
    // only for those; with the receive task refused, the send task is not queued at all.
    recv_queued_ = task_add(&CAlarmParamInfo::AlarmRequestInfoRecvFun, this) == 0;
    send_queued_ = recv_queued_ && task_add(&CAlarmParamInfo::AlarmRequestInfoSendFun, this) == 0;
    if (!send_queued_) {
        Stop();
        return false;
    }
    return true;
}

// Copies the text, so the caller may reuse its buffer on return. Messages given while no
// subscription is open are dropped without notice.
void CAlarmParamInfo::Send(const AlarmParamJson *msg)
{
    if (!msg || !msg->param || msg->param_size == 0 || !subscribed_)
        return;
    queued_message m;
    m.head.main = main_alarm_param_json;
    m.head.size = msg->param_size;
    m.head.seq = next_stream_msg_seq();
    m.payload.assign(msg->param, msg->param + msg->param_size);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(m));
    }
    semaphore_.post(1);
}

// Does nothing unless Start got as far as setting running_, so a repeated call is harmless.
// Callbacks run on the receive task and must not call this, as it would wait for the very task it
// runs on.
void CAlarmParamInfo::Stop()
{
    if (!running_)
        return;
    running_ = false;
    subscribed_ = false;
    stop_event_.set();
    {
        // subscribe tests running_ under this same mutex before it creates a socket. Either the
        // new socket is already visible here and gets killed, or subscribe sees the stop and
        // creates none.
        std::lock_guard<std::mutex> lock(socket_ptr_mutex_);
        if (socket_)
            socket_->KillSocket(__LINE__);
    }
    if (recv_queued_)
        recv_finished_.wait(-1);
    // Wakes the send task, which could otherwise sleep for a whole heartbeat interval before
    // noticing the stop.
    semaphore_.post(alarm_param_stop_posts);
    if (send_queued_)
        send_finished_.wait(-1);
    recv_queued_ = false;
    send_queued_ = false;
    drop_queue();
}

std::size_t CAlarmParamInfo::queued()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void CAlarmParamInfo::drop_queue()
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
}

// The status travels as the pointer's own value, not as an address: 1 once a subscription is
// accepted, 2 when it has ended.
void CAlarmParamInfo::report_status(std::uintptr_t status)
{
    if (status_callback_)
        status_callback_(reinterpret_cast<void *>(status), user_);
}

void CAlarmParamInfo::AlarmRequestInfoRecvFun(void *self) { static_cast<CAlarmParamInfo *>(self)->receive_loop(); }

void CAlarmParamInfo::AlarmRequestInfoSendFun(void *self) { static_cast<CAlarmParamInfo *>(self)->send_loop(); }

bool CAlarmParamInfo::subscribe(const login_info &info)
{
    KvSyncSocketWrapper *sock = nullptr;
    {
        std::lock_guard<std::mutex> send_lock(socket_mutex_);
        // Taken after socket_mutex_, the same order as in receive_loop; reversing it in one place
        // could deadlock.
        std::lock_guard<std::mutex> lock(socket_ptr_mutex_);
        if (!running_)
            return false;
        socket_ = std::make_unique<KvSyncSocketWrapper>(connection_, "alarm_param");
        // The plain pointer stays valid after the locks are released because socket_ is replaced
        // only here, on the receive task.
        sock = socket_.get();
        if (!sock->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), connection_->log_tag().c_str(), true))
            return false;
    }
    if (!(sock->SetSendTimeout(scaled(alarm_param_send_timeout_ms)) &&
          sock->SetRecvTimeout(scaled(alarm_param_recv_timeout_ms)) &&
          sock->SetSockOpt(SO_RCVBUF, alarm_param_rcvbuf_bytes, SOL_SOCKET) &&
          sock->ConnectTimeout(scaled(alarm_param_connect_timeout_ms))))
        return false;
    // Connecting takes time, so the login or the channel may have ended meanwhile.
    if (!connection_->login_event().is_set() || !running_)
        return false;
    MsgHeadWrap h;
    h.flags = info.head_flags & flags_coding_mask;
    h.main = main_alarm_param_subscribe;
    h.size = alarm_param_subscribe_size;
    h.seq = next_stream_msg_seq();
    const std::vector<std::uint8_t> payload = build_alarm_param_subscription(info.login_value);
    MsgBuf answer;
    if (!sock->SendAndRecvMsg(h, payload.data(), answer, true, false, nullptr))
        return false;
    // The answer must echo the request's main, sub and sequence number, and an ack of 0 means
    // accepted.
    return answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq && answer.head.ack == 0;
}

void CAlarmParamInfo::receive_loop()
{
    // Only a receive error lowers the budget. Refused subscriptions and links ended by missing
    // heartbeat answers leave it unchanged.
    while (running_ && retry_budget_ > 0) {
        {
            std::lock_guard<std::mutex> send_lock(socket_mutex_);
            std::lock_guard<std::mutex> lock(socket_ptr_mutex_);
            if (socket_)
                socket_->CloseSocket(__LINE__);
        }
        {
            // Each new link starts with no pending heartbeats and an empty queue, so texts meant
            // for the previous link are not sent on this one.
            std::lock_guard<std::mutex> lock(mutex_);
            heartbeats_pending_ = 0;
            queue_.clear();
        }
        bool stopped = false;
        // Waits on the stop event in slices, so a stop interrupts even a long wait for the login.
        while (!connection_->login_event().is_set()) {
            if (stop_event_.wait(scaled(login_wait_slice_ms))) {
                stopped = true;
                break;
            }
        }
        // A set login event without a successful login ends the task for good. running_ stays
        // true, so the send task continues until Stop.
        if (stopped || stop_event_.is_set() || !connection_->logged_in() || !running_)
            break;
        const login_info info = connection_->Info();
        if (!subscribe(info)) {
            if (!running_)
                break;
            // Waiting on the event instead of sleeping lets Stop cut the pause short.
            stop_event_.wait(scaled(alarm_param_refused_pause_ms));
            continue;
        }
        subscribed_ = true;
        report_status(1);
        KvSyncSocketWrapper *sock = socket_.get();
        MsgBuf msg;
        while (true) {
            if (sock->RecvMsg(msg)) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    heartbeats_pending_ = 0;
                }
                if (msg.head.main == main_alarm_param_json) {
                    // msg is reused for the next message, so the callback must copy what it wants
                    // to keep. It should go by the size passed, as no terminator is added here.
                    if (data_callback_)
                        data_callback_(reinterpret_cast<const char *>(msg.payload.data()),
                                       static_cast<int>(msg.head.size), user_);
                } else if (msg.head.main != main_heartbeat) {
                    std::printf("************CAlarmParamInfo recv unknown msg:%d\n", int(msg.head.main));
                    std::fflush(stdout);
                }
            } else if (!sock->last_recv_timed_out()) {
                std::lock_guard<std::mutex> lock(mutex_);
                --retry_budget_;
                break;
            }
            bool go_on = running_ && connection_->login_event().is_set();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                go_on = go_on && heartbeats_pending_ < alarm_param_max_pending_heartbeats;
            }
            if (!go_on)
                break;
        }
        // Cleared before the report, so a text sent from within the status callback is already
        // refused.
        subscribed_ = false;
        report_status(2);
    }
    // Has to stay the last statement: once it is set, Stop can return and the object may be
    // deleted.
    recv_finished_.set();
}

void CAlarmParamInfo::send_loop()
{
    std::int64_t last_heartbeat = now_ms();
    const bool pieces = connection_id_without_ddns(connection_);
    while (running_) {
        semaphore_.wait(scaled(alarm_param_heartbeat_ms));
        std::unique_lock<std::mutex> lock(mutex_);
        // Measured by the clock rather than by the semaphore timing out, so frequent texts cannot
        // hold the heartbeat back.
        if (now_ms() - last_heartbeat >= scaled(alarm_param_heartbeat_ms)) {
            queued_message hb;
            hb.head.main = main_heartbeat;
            hb.head.size = 0;
            hb.head.seq = next_stream_msg_seq();
            queue_.push_back(std::move(hb));
            ++heartbeats_pending_;
            last_heartbeat = now_ms();
        }
        // One wake-up empties the whole queue. Posts left over from messages already sent merely
        // cause a pass that finds nothing.
        while (!queue_.empty()) {
            queued_message m = std::move(queue_.front());
            queue_.pop_front();
            // Released during the send, so a slow link blocks neither Send nor the receive task's
            // counter reset. The message has been moved out, so clearing the queue meanwhile does
            // not affect it.
            lock.unlock();
            if (running_ && subscribed_) {
                // Keeps the receive task from closing or replacing the socket in the middle of a
                // message.
                std::lock_guard<std::mutex> send_lock(socket_mutex_);
                if (socket_) {
                    // Keeps the message's extension bits and takes the coding bits from the
                    // current login, read at sending time because a new login may have changed
                    // them.
                    m.head.flags = static_cast<std::uint8_t>((m.head.flags & flags_ext_mask) |
                                                             (connection_->Info().head_flags & flags_coding_mask));
                    const std::size_t total = msg_head_size + m.head.ext_len() + m.payload.size();
                    const bool in_pieces = alarm_param_sent_in_pieces(pieces, total);
                    socket_->SendMsg(m.head, m.payload.empty() ? nullptr : m.payload.data(), true,
                                     in_pieces ? alarm_param_piece_size : 0,
                                     in_pieces ? scaled(alarm_param_piece_pause_ms) : 0, false, nullptr);
                }
            }
            lock.lock();
        }
    }
    send_finished_.set();
}

} // namespace kvnet

// ---- C interface ----------------------------------------------------------

extern "C" void *KvNetStartAlarmParamInfo(void *connection, const AlarmParamInfo *info)
{
    if (!connection || !info || !info->data_callback)
        return nullptr;
    auto *channel = new kvnet::CAlarmParamInfo(static_cast<kvnet::DevConnection *>(connection));
    // A failed Start has already ended any task it queued, so the channel can be deleted directly.
    if (!channel->Start(info)) {
        delete channel;
        return nullptr;
    }
    return channel;
}

extern "C" void KvNetSendAlarmParamJson(void *channel, const AlarmParamJson *msg)
{
    if (!channel)
        return;
    static_cast<kvnet::CAlarmParamInfo *>(channel)->Send(msg);
}

// Takes the address of the handle so it can be cleared, which turns a second call into a no-op. No
// other thread may be using the channel, since it is deleted here.
extern "C" void KvNetStopAlarmParamInfo(void **channel)
{
    if (!channel || !*channel)
        return;
    auto *c = static_cast<kvnet::CAlarmParamInfo *>(*channel);
    c->Stop();
    delete c;
    *channel = nullptr;
}
