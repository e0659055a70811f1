/*
 * Plays recordings from a device in one of two ways, chosen by the kind of connection on each pass
 * of a worker task. On a media connection the worker opens its own socket and hands received
 * frames to the caller's data callback, while a second task sends the queued control messages.
 * Otherwise a stream client runs the transfer and calls back with status and data. The queue, the
 * delivery state, the socket and the stream client each have their own mutex. The C functions at
 * the end wrap one session as an opaque pointer, which the caller gives back to the stop function
 * to end the worker and free it.
 */
#include "remote_playback.h"

#include "kv_json.h"
#include "kv_net_log.h"
#include "media_stream_bridge.h"
#include "media_stream_run.h"
#include "private_key.h"
#include "session_conn.h"
#include "stream_client.h"
#include "task_pool.h"

#include <json/json.h>
#include <sys/socket.h>

#include <cstdio>
#include <ctime>

namespace kvnet {

namespace {

// RecvRecord compares these with the pack type or the frame event. 1 and 7 take the same branch,
// and a value outside this list is passed over without ending the stream.
constexpr std::uint16_t event_repos_done = 1;
constexpr std::uint16_t event_no_data = 2;
constexpr std::uint16_t event_file_end = 4;
constexpr std::uint16_t event_repos_done_alt = 7;
constexpr std::uint16_t event_no_bandwidth = 68;
constexpr int max_unanswered_requests = 2;
// Both counts exceed what the one sender needs to wake. RecordPlay drains the surplus posts before
// the next stream opens.
constexpr int sender_wake_on_stop = 5;
constexpr int sender_wake_on_close = 100;
constexpr std::uint8_t marker_flag_bits = 0x81;
// Modes 20 to 26 play in reverse and 1 to 9 forward with skips. The gap from 10 to 19 sends no
// control message and gives speed 0.
constexpr int first_reverse_mode = 20;
constexpr int last_reverse_mode = 26;
constexpr int last_skip_mode = 9;
constexpr std::size_t time_payload_size = 16;

const char *const mode_texts[] = {
    "unknown", "normal", "I continuous", "I skip 1", "I skip 2", "I skip 3", "I skip 4", "I skip 5", "I skip 6",
    "I skip 7", "I skip 8", "empty", "empty", "empty", "empty", "empty", "empty", "empty", "empty", "empty", "empty",
    "reverse I continuous", "reverse I skip 1", "reverse I skip 2", "reverse I skip 3", "reverse I skip 4",
    "reverse I skip 5", "reverse I skip 6",
};

// Fills exactly 8 bytes, the last one zero. Callers place two of these side by side, begin at +0
// and end at +8, so the size must not change.
void put_time(std::uint8_t *p, const KvNetRecordTime &t)
{
    put_u16(p, t.year);
    p[2] = t.month;
    p[3] = t.day;
    p[4] = t.hour;
    p[5] = t.minute;
    p[6] = t.second;
    p[7] = 0;
}

std::string time_text(const KvNetRecordTime &t)
{
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

} // namespace

const char *playback_mode_text(int mode)
{
    // The limit belongs to the table: mode 26 reads entry 27, the last of 28. A new mode needs
    // both a new entry and a higher limit.
    if (mode < 0 || mode >= 27)
        return "err msg";
    return mode_texts[mode + 1];
}

// Maps a play mode to a signed speed for the stream client's request: 1 to 9 stay as they are, 20
// becomes -1 and 26 becomes -7. Other modes, normal play included, give 0.
int playback_speed_control(int mode)
{
    if (mode >= 1 && mode <= last_skip_mode)
        return mode;
    if (mode >= first_reverse_mode && mode <= last_reverse_mode)
        return -(mode - first_reverse_mode + 1);
    return 0;
}

// Looks up a refused open by its ack. A return of 0 means the ack is not in the table, and name is
// then left untouched, so the caller must set it beforehand. final_refusal is written in both
// cases: true makes OpenRecord end the session, false lets the worker try again, as for ack 69.
std::uint32_t playback_refusal_status(std::uint16_t ack, bool &final_refusal, const char **name)
{
    struct refusal {
        std::uint16_t ack;
        std::uint32_t code;
        const char *name;
        bool final_refusal;
    };
    static const refusal table[] = {
        {322, KvNetMsgRecordPlayDevicePlayback, "KvNetMsgRecordPlayDevicePlayback", true},
        {325, KvNetMsgRecordPlayHDDFormat, "KvNetMsgRecordPlayHDDFormat", true},
        {68, KvNetMsgNoBandWidth, "KvNetMsgNoBandWidth", true},
        {50, KvNetMsgNoPlaybackAuth, "KvNetMsgNoPlaybackAuth", true},
        {407, KvNetMsgNoPlaybackAuth, "KvNetMsgNoPlaybackAuth", true},
        {360, KvNetMsgIsModifyHdd, "KvNetMsgIsModifyHdd", true},
        {409, KvMetMsgPreviewActivateFaile, "KvMetMsgPreviewActivateFaile", true},
        {69, KvNetMsgOverMaxPlaybackNum, "KvNetMsgOverMaxPlaybackNum", false},
    };
    for (const refusal &r : table) {
        if (r.ack == ack) {
            final_refusal = r.final_refusal;
            if (name)
                *name = r.name;
            return r.code;
        }
    }
    final_refusal = false;
    return 0;
}

DevRecordPlayWrapper::DevRecordPlayWrapper(DevConnection *connection, const std::string &tag)
    : connection_(connection), tag_(tag), key_(std::make_shared<GetPrivateKey>(connection))
{
    // The P2P mode of the stream's relay port reaches the caller as a JSON status.
    key_->set_status_sink([this](std::uint32_t, const std::string &json) {
        if (param_.json_status_callback)
            param_.json_status_callback(json.c_str(), param_.user);
    });
}

DevRecordPlayWrapper::~DevRecordPlayWrapper()
{
    // key_ is a shared pointer and its sink captures this, so the sink is taken away before the
    // members go. Stop must have ended the worker by now, because the tasks use this object
    // through a raw pointer.
    key_->set_status_sink(nullptr);
    key_->stop();
    free_queue();
    std::lock_guard<std::mutex> lock(socket_mutex_);
    socket_.reset();
}

// Sets up the state and hands the session to a pool task; the connecting happens there. True
// therefore means that the worker was queued, not that a stream is open. Later failures reach the
// caller through notify.
bool DevRecordPlayWrapper::Start(const KvNetRecordPlayParamEx &param)
{
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call start remote play\n", tag(),
               int(param.channel), static_cast<void *>(this));
    // The struct is copied, but its two strings belong to the caller. They are kept in members and
    // the copied pointers are nulled, so nothing later can read the caller's memory through them.
    // The user pointer and the callbacks are kept as given and must stay valid until Stop returns.
    param_ = param;
    text_ = param.text ? param.text : "";
    record_type_arr_ = param.record_type_arr ? param.record_type_arr : "";
    param_.text = nullptr;
    param_.record_type_arr = nullptr;
    running_ = true;
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        sending_enabled_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(data_mutex_);
        repos_point_us_ = 0;
        end_of_data_ = false;
        have_last_head_ = false;
        // Starts as true so that RecvRecord asks for data by itself on the first stream, without a
        // call to RequestData.
        data_wanted_ = true;
    }
    key_->set_channel(int(param.channel));
    if (task_add([](void *s) { RecordPlayFun(s); }, this) != 0) {
        running_ = false;
        return false;
    }
    worker_started_ = true;
    return true;
}

// Ends the session and blocks until the worker is done. The flags and the event come first, so
// that a worker woken by the killed socket or the semaphore sees the stop and does not reopen. It
// must not be called from a callback that runs on the worker, which would then wait for itself.
void DevRecordPlayWrapper::Stop()
{
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] user call stop remote play\n", tag(),
               int(param_.channel), static_cast<void *>(this));
    frames_flowing_ = false;
    running_ = false;
    stop_event_.set();
    key_->stop();
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (socket_)
            socket_->KillSocket(__LINE__);
    }
    sem_.post(sender_wake_on_stop);
    // Without a started worker nothing would set finished_, and this wait would not end.
    if (worker_started_)
        finished_.wait(-1);
    free_queue();
}

void DevRecordPlayWrapper::free_queue()
{
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.clear();
}

// Builds head, extension and payload as one zeroed block, which the sender later takes apart with
// the same offsets. Returns false, and drops the message, while no sender is accepting work.
bool DevRecordPlayWrapper::PushSendMsg(const MsgHeadWrap &head, const std::uint8_t *payload)
{
    std::vector<std::uint8_t> block(msg_head_size + head.ext_len() + head.size, 0);
    head.write(block.data());
    if (head.size && payload)
        std::memcpy(block.data() + msg_head_size + head.ext_len(), payload, head.size);
    {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        if (!sending_enabled_)
            return false;
        queue_.push_back(std::move(block));
    }
    // One post for each queued block, made after the lock is released so that the woken sender can
    // take it at once.
    sem_.post();
    return true;
}

// Gives each message a fresh sequence number and the coding flags of the current login. True means
// queued: a later send failure shows up as a killed socket, not here.
bool DevRecordPlayWrapper::queue_message(std::uint16_t main, std::uint16_t sub, const std::uint8_t *payload,
                                         std::uint32_t size)
{
    MsgHeadWrap h;
    h.main = main;
    h.sub = sub;
    h.size = size;
    h.seq = next_playback_msg_seq();
    h.flags = connection_->Info().head_flags & flags_coding_mask;
    return PushSendMsg(h, payload);
}

// Asks the device for more data and returns 1 if the request was passed on, else 0. It does not
// wait for a delivery in progress on a media connection, so a caller that gets 0 may need to ask
// again.
int DevRecordPlayWrapper::RequestData()
{
    if (connection_->IsMediaConnection()) {
        // A delivery in progress (also one that calls this from its callback)
        // keeps the mutex: nothing is asked then.
        if (data_owner_.load() == std::this_thread::get_id())
            return 0;
        // Locking a std::mutex twice from one thread is undefined, even with a try, which is why
        // the owner check above must come first. The lock then stays held while the queue is
        // filled, so the order is data_mutex_ before queue_mutex_; taking them the other way round
        // elsewhere could deadlock.
        std::unique_lock<std::mutex> lock(data_mutex_, std::try_to_lock);
        if (!lock.owns_lock() || end_of_data_)
            return 0;
        data_wanted_ = true;
        return queue_message(main_playback_flow, sub_playback_more, nullptr, 0) ? 1 : 0;
    }
    if (frames_flowing_) {
        std::lock_guard<std::mutex> lock(stream_mutex_);
        return client_ && stream_bridge::request_more(client_) == 0 ? 1 : 0;
    }
    return 0;
}

void DevRecordPlayWrapper::ask_more() { RequestData(); }

// Sends a status to one place at most. The status callback gets it if status_gate is 0 or a stop
// is under way. With no callback it goes to the connection, unless stopping. With a callback, a
// nonzero gate and no stop, the status is only logged.
void DevRecordPlayWrapper::notify(std::uint32_t code, const char *text)
{
    if (gEnableRecordPlayStatus)
        log_net_error("%s ch:%d recordplay=%p %s\n", tag(), int(param_.channel), static_cast<void *>(this), text);
    if (param_.status_gate == 0 || stop_event_.is_set()) {
        if (param_.status_callback) {
            param_.status_callback(code, param_.user);
            return;
        }
    }
    if (!param_.status_callback && !stop_event_.is_set())
        report_to_connection(connection_, code);
}

int DevRecordPlayWrapper::RecordPlayFun(void *session)
{
    static_cast<DevRecordPlayWrapper *>(session)->RecordPlay();
    return 0;
}

int DevRecordPlayWrapper::SendFun(void *session)
{
    static_cast<DevRecordPlayWrapper *>(session)->Send();
    return 0;
}

// Despite its name it waits for the login, looking again after each slice. True means logged in
// and not stopped; false means the session was stopped.
bool DevRecordPlayWrapper::waitForStopEvent()
{
    while (!connection_->logged_in()) {
        if (stop_event_.wait(scaled(login_wait_slice_ms)))
            return false;
    }
    return !stop_event_.is_set();
}

// The worker's loop: each turn waits for the login, then runs one stream from open to close,
// either on its own socket or through the stream client. It ends on a stop, on a final refusal, or
// when reopen_after decides against another stream.
void DevRecordPlayWrapper::RecordPlay()
{
    while (running_) {
        if (!connection_->logged_in())
            notify(KvNetMsgRecordPlayWaitLogin, "KvNetMsgRecordPlayWaitLogin");
        if (!waitForStopEvent())
            break;
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] start remote play by auto_reconnect\n", tag(),
                   int(param_.channel), static_cast<void *>(this));
        if (connection_->IsMediaConnection()) {
            notify(KvNetMsgRecordPlayOpenStream, "KvNetMsgRecordPlayOpenStream");
            if (!OpenRecord()) {
                notify(KvNetMsgRecordPlayOpenStreamFail, "KvNetMsgRecordPlayOpenStreamFail");
                // The pause waits on the stop event rather than sleeping, so Stop cuts it short.
                // After a final refusal running_ is already false and the pause is skipped.
                if (running_)
                    stop_event_.wait(scaled(playback_fail_pause_ms));
            } else {
                log_status(log_info, log_cat_important, "[%s ch:%d this:%p] open stream success\n", tag(),
                           int(param_.channel), static_cast<void *>(this));
                notify(KvNetMsgRecordPlayOpenStreamSuccess, "KvNetMsgRecordPlayOpenStreamSuccess");
                // Must be reset before the task is added: a sender that ended quickly would
                // otherwise have its signal wiped. If no task could be added, the event is set by
                // hand, or the wait after the stream would hang.
                sender_finished_.reset();
                if (task_add([](void *s) { SendFun(s); }, this) == 0) {
                    std::lock_guard<std::mutex> lock(queue_mutex_);
                    sending_enabled_ = true;
                } else {
                    sender_finished_.set();
                }
                bool control_sent = false;
                // The play mode itself is the message subtype. It is queued before RecvRecord, so
                // it goes out ahead of the first data request made there. Reverse modes also carry
                // the begin and end times, 8 bytes each.
                const int mode = param_.play_mode;
                if (mode >= 1 && mode <= last_skip_mode) {
                    control_sent = queue_message(main_playback_control, std::uint16_t(mode), nullptr, 0);
                    std::printf("===vest control remote playback channel:%u, msg:%s, ret:%d\n", param_.channel,
                                playback_mode_text(mode), control_sent ? 1 : 0);
                } else if (mode >= first_reverse_mode && mode <= last_reverse_mode) {
                    std::uint8_t p[time_payload_size];
                    put_time(p, param_.begin);
                    put_time(p + 8, param_.end);
                    control_sent = queue_message(main_playback_control, std::uint16_t(mode), p, sizeof p);
                    std::printf("===vest control remote playback channel:%u, msg:%s, begin:%s, end:%s, result:%d\n",
                                param_.channel, playback_mode_text(mode), time_text(param_.begin).c_str(),
                                time_text(param_.end).c_str(), control_sent ? 1 : 0);
                }
                const stream_end end = RecvRecord(control_sent);
                notify(KvNetMsgRecordPlayClosed, "KvNetMsgRecordPlayClosed");
                {
                    // The order matters here: sending is turned off, the sender is woken to notice
                    // it, and its end is awaited before the socket is closed. The sender uses the
                    // socket through a raw pointer outside the lock, and the next OpenRecord
                    // replaces that object.
                    std::lock_guard<std::mutex> lock(queue_mutex_);
                    sending_enabled_ = false;
                }
                {
                    std::lock_guard<std::mutex> lock(data_mutex_);
                    data_wanted_ = true;
                }
                sem_.post(sender_wake_on_close);
                sender_finished_.wait(-1);
                free_queue();
                // Leftover posts would wake the next sender before sending is enabled, and it
                // would end at once.
                while (sem_.wait(0)) {
                }
                {
                    std::lock_guard<std::mutex> lock(socket_mutex_);
                    if (socket_)
                        socket_->CloseSocket(__LINE__);
                }
                if (running_ && !stop_event_.is_set() && !reopen_after(end))
                    running_ = false;
            }
        } else {
            http_pass();
        }
        // Pairs with the registration made in http_status_callback_fun when the stream client
        // reports its local port.
        key_->unregister_p2p_mode_listen(this);
    }
    {
        // client_ is nulled under the lock first, so a RequestData that comes now finds no client,
        // and one already running finishes before the swap. The stop itself runs with the lock
        // free.
        void *client = nullptr;
        {
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client = client_;
            client_ = nullptr;
        }
        if (client)
            stream_bridge::stop_playback(client);
    }
    // Must stay the last use of the object: once this is set, Stop can return and the session can
    // be deleted.
    finished_.set();
}

// Connects a new socket and sends the open request. True leaves a connected stream in socket_. On
// a refusal from the table it reports the code, and for a final one clears running_ so that the
// loop ends.
bool DevRecordPlayWrapper::OpenRecord()
{
    first_frame_ = false;
    KvSyncSocketWrapper *sock = nullptr;
    {
        // The check of running_ and the creation share one lock. Stop clears running_ before it
        // takes this lock, so it either finds the new socket and kills it, or the check here sees
        // the stop.
        std::lock_guard<std::mutex> lock(socket_mutex_);
        if (!connection_->logged_in() || !running_)
            return false;
        const login_info info = connection_->Info();
        socket_ = std::make_unique<KvSyncSocketWrapper>(connection_, "playback");
        if (!socket_->Socket(info.ip.c_str(), static_cast<std::uint16_t>(info.port), tag(), true)) {
            socket_.reset();
            return false;
        }
        // The raw pointer lets the connect and the exchange run without the lock, so Stop can kill
        // the socket meanwhile. It stays valid because only this worker replaces socket_ during
        // the session.
        sock = socket_.get();
    }
    const login_info info = connection_->Info();
    std::uint8_t p[playback_open_payload_size] = {};
    put_u32(p, info.login_value);
    put_u32(p + 4, param_.channel);
    put_u32(p + 8, param_.record_type);
    {
        std::lock_guard<std::mutex> lock(data_mutex_);
        // A resume point left by an earlier stream moves the begin time, in UTC fields and whole
        // seconds: 3723500000 us becomes 3723 s, so 01:02:03. Up to a second of frames may come
        // again. The moved begin stays in param_, so a failed open does not lose it; 0 means no
        // point is set.
        if (repos_point_us_) {
            const std::time_t s = static_cast<std::time_t>(repos_point_us_ / 1000000);
            std::tm tm{};
            gmtime_r(&s, &tm);
            param_.begin.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
            param_.begin.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
            param_.begin.day = static_cast<std::uint8_t>(tm.tm_mday);
            param_.begin.hour = static_cast<std::uint8_t>(tm.tm_hour);
            param_.begin.minute = static_cast<std::uint8_t>(tm.tm_min);
            param_.begin.second = static_cast<std::uint8_t>(tm.tm_sec);
            param_.begin.reserved = 0;
            repos_point_us_ = 0;
        }
    }
    put_time(p + 12, param_.begin);
    put_time(p + 20, param_.end);
    // Reverse modes open from midnight of the begin day by clearing hour, minute and second.
    // param_.begin keeps the full time, which RecordPlay then sends with the mode control message.
    if (param_.play_mode >= first_reverse_mode && param_.play_mode <= last_reverse_mode) {
        p[12 + 4] = 0;
        p[12 + 5] = 0;
        p[12 + 6] = 0;
    }
    p[28] = param_.stream_type;
    put_u32(p + 64, param_.open_value);
    // Four values at offsets 68, 72, 76 and 80, directly after the open value at 64. Bytes not set
    // here stay zero from the initialiser.
    for (int i = 0; i < 4; ++i)
        put_u32(p + 68 + 4 * i, param_.record_type_ex[i]);
    MsgHeadWrap h;
    h.main = main_playback_open;
    h.size = playback_open_payload_size;
    h.seq = next_playback_msg_seq();
    h.flags = info.head_flags & flags_coding_mask;
    if (gEnableRecordPlayStatus)
        log_net_error("open record %u:%u:%u\n", unsigned(p[16]), unsigned(p[17]), unsigned(p[18]));
    // The chain stops at the first failure. The options come before the connect because TCP
    // settles its window scaling in the handshake, when a larger receive buffer must already be
    // set.
    if (running_ && sock->SetSendTimeout(scaled(stream_send_timeout_ms)) &&
        sock->SetRecvTimeout(scaled(playback_recv_timeout_ms)) &&
        sock->SetSockOpt(SO_RCVBUF, playback_rcvbuf_bytes, SOL_SOCKET) &&
        sock->ConnectTimeout(scaled(stream_connect_timeout_ms)) && connection_->logged_in()) {
        char dbg[64];
        std::snprintf(dbg, sizeof dbg, "[stream] playback_ch_%u", param_.channel);
        MsgBuf answer;
        const bool answered = sock->SendAndRecvMsg(h, p, answer, true,
                                                   connection_login_type(connection_) == kv_route_login_type, dbg);
        // The answer must match main type, subtype and sequence number and carry ack 0 to count as
        // success.
        if (answered && answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq &&
            answer.head.ack == 0) {
            // Read back from the payload rather than from param_, so the printed begin is the one
            // sent, with the reverse mode's midnight.
            KvNetRecordTime b{};
            b.year = get_u16(p + 12);
            b.month = p[14];
            b.day = p[15];
            b.hour = p[16];
            b.minute = p[17];
            b.second = p[18];
            std::printf("===vest start remote playback channel:%u, begin:%s, end:%s\n", param_.channel,
                        time_text(b).c_str(), time_text(param_.end).c_str());
            return true;
        }
        if (answered && answer.head.ack != 0) {
            bool final_refusal = false;
            const char *name = "";
            const std::uint32_t code = playback_refusal_status(answer.head.ack, final_refusal, &name);
            if (code) {
                if (final_refusal)
                    running_ = false;
                notify(code, name);
            }
        }
    }
    // The object is closed but stays in socket_, where the next OpenRecord replaces it.
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->CloseSocket(__LINE__);
    return false;
}

// Calls the data callback and returns whether the caller takes more data; without a callback it
// returns true. data_mutex_ must be held. The thread id is stored around the call, so that a
// RequestData made inside the callback returns 0 instead of locking the mutex again.
bool DevRecordPlayWrapper::deliver(const std::uint8_t *bytes, std::uint32_t len)
{
    if (!param_.data_callback)
        return true;
    data_owner_ = std::this_thread::get_id();
    const bool ok = param_.data_callback(reinterpret_cast<const char *>(bytes), len, param_.user) != 0;
    data_owner_ = std::thread::id();
    return ok;
}

// Tells the caller that the data ended with a null, zero-length delivery. If no frame was seen, a
// marker, which is a blank frame head with number 1, normally goes first. For a file end in pack
// form the null goes first, and the marker follows only if the callback refused it.
void DevRecordPlayWrapper::deliver_end(bool pack_form, bool file_end, bool frame_seen)
{
    std::lock_guard<std::mutex> lock(data_mutex_);
    if (param_.data_callback) {
        std::uint8_t marker[frame_head_size] = {};
        put_u32(marker + frame_head_number_offset, 1);
        // The marker is passed with length 0 although its pointer leads to a full frame head, so
        // the callback can tell it from the end by the pointer.
        const bool marker_first = !frame_seen && !(file_end && pack_form);
        if (marker_first)
            deliver(marker, 0);
        const bool accepted = deliver(nullptr, 0);
        if (!accepted) {
            if (file_end && pack_form && !frame_seen)
                deliver(marker, 0);
            queue_message(main_playback_flow, sub_playback_pause, nullptr, 0);
            data_wanted_ = false;
        }
    }
    // From here RequestData returns 0 until a reposition event or a new frame clears the flag.
    end_of_data_ = true;
    data_wanted_ = false;
}

// Decides whether RecordPlay opens another stream. Ended data stops the session, a stream with
// frames reopens, and streams without frames are allowed up to a limit. A stream with frames sets
// the count back, so only empty ones in a row add up.
bool DevRecordPlayWrapper::reopen_after(const stream_end &end)
{
    if (end.data_ended) {
        // The device said the data ended (reported as 301 or 309) and then
        // closed the link: a reopen would only repeat the tail and the end.
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] stream closed after the end of the data\n", tag(),
                   int(param_.channel), static_cast<void *>(this));
        return false;
    }
    if (end.frames) {
        empty_opens_ = 0;
        return true;
    }
    if (!connection_->logged_in())
        return true; // the login ended the stream, not the device
    // Fault change: reopening without end, as written, spins against a device
    // that answers every open with no frame (hundreds of opens a minute, and
    // the window never learns why): a few empty streams end the session.
    if (++empty_opens_ < playback_max_empty_opens)
        return true;
    log_status(log_warn, log_cat_important, "[%s ch:%d this:%p] %d streams in a row without a frame, no reopen\n",
               tag(), int(param_.channel), static_cast<void *>(this), empty_opens_);
    if (any_frame_) {
        // The recording gave frames and now gives none: its data ended.
        notify(KvNetMsgRecordPlayNoData, "KvNetMsgRecordPlayNoData");
        // Passing true for frame_seen suppresses the marker, so the caller gets just the null
        // delivery.
        deliver_end(false, false, true);
    } else {
        notify(KvNetMsgRecordPlayOpenStreamFail, "KvNetMsgRecordPlayOpenStreamFail");
    }
    return false;
}

// Receives until the link fails, the login is lost or the session stops, and hands frames to the
// caller. An end event does not leave the loop, since a reposition or new frames may follow. The
// result tells reopen_after whether frames came and whether the data had ended.
DevRecordPlayWrapper::stream_end DevRecordPlayWrapper::RecvRecord(bool)
{
    stream_end result;
    KvSyncSocketWrapper *sock = nullptr;
    {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        sock = socket_.get();
    }
    if (!sock)
        return result;
    int unanswered = 0;
    {
        std::unique_lock<std::mutex> lock(data_mutex_);
        // The first request goes out without the caller asking and counts as unanswered until a
        // frame is delivered.
        if (data_wanted_ && !end_of_data_) {
            lock.unlock();
            if (queue_message(main_playback_flow, sub_playback_more, nullptr, 0))
                unanswered = 1;
        }
    }
    // The connection's encryption mode fixes the form for the whole stream: complete frames with
    // an event number, or packs that are put together in fb.
    const bool frame_form = connection_->Info().encrypt_mode == std::uint32_t(mode_srp_gcm);
    bool print_next = true;
    bool repos_flag = false;
    bool printed = false;
    FrameBuf fb;
    PackBuf pack;
    while (!stop_event_.is_set() && connection_->logged_in()) {
        std::uint16_t event = 0;
        bool have_frame = false;
        bool ok = false;
        if (frame_form) {
            std::uint32_t encrypted = 0;
            ok = sock->RecvFrameV1(fb, &event, &encrypted);
            if (ok && event == 0) {
                have_frame = true;
                if (!printed) {
                    printed = true;
                    std::printf("[%s ch:%d this:%p] [normal]playback_ch_%u, recv encrypt_frame:%d\n", tag(),
                                int(param_.channel), static_cast<void *>(this), param_.channel, encrypted ? 1 : 0);
                }
            }
        } else {
            ok = sock->RecvPack(pack);
            if (ok) {
                // A nonzero pack type is an event. Type 0 carries media, and have_frame becomes
                // true when addPack reports a frame.
                if (pack.head.PackType != 0)
                    event = pack.head.PackType;
                else
                    have_frame = fb.addPack(pack, true);
            }
        }
        if (!ok) {
            // A timeout is not yet a failure, any other receive error is. The opening request
            // makes unanswered 1, the first timeout asks again and makes it 2, and a second
            // timeout with no frame between ends the stream.
            if (!sock->last_recv_timed_out())
                break;
            if (unanswered >= max_unanswered_requests)
                break;
            bool wanted = false;
            {
                std::lock_guard<std::mutex> lock(data_mutex_);
                wanted = data_wanted_;
            }
            if (wanted) {
                if (queue_message(main_playback_flow, sub_playback_more, nullptr, 0))
                    ++unanswered;
            } else {
                // The caller has paused the data or it has ended, so silence is expected. The
                // heartbeat sends something on the link without asking for frames.
                queue_message(main_heartbeat, 0, nullptr, 0);
            }
            continue;
        }
        if (event == event_repos_done || event == event_repos_done_alt) {
            if (gEnableRecordPlayStatus)
                log_net_error("%s recordplay=%p Repos OK\n", tag(), static_cast<void *>(this));
            // After a reposition the old last frame and resume point belong to another place in
            // the recording, and an earlier end no longer holds. Dropping them lets requests flow
            // again and keeps a later reopen from using the old position.
            std::lock_guard<std::mutex> lock(data_mutex_);
            have_last_head_ = false;
            repos_point_us_ = 0;
            end_of_data_ = false;
            data_wanted_ = true;
            print_next = true;
            repos_flag = true;
            result.data_ended = false;
            continue;
        }
        if (event == event_no_data) {
            notify(KvNetMsgRecordPlayNoData, "KvNetMsgRecordPlayNoData");
            deliver_end(!frame_form, false, first_frame_);
            result.data_ended = true;
            continue;
        }
        if (event == event_file_end) {
            // These defaults are printed when no frame came before the file end.
            std::uint8_t type = ' ';
            std::uint64_t t = 0;
            {
                std::lock_guard<std::mutex> lock(data_mutex_);
                if (have_last_head_) {
                    type = last_head_[frame_type_offset];
                    t = frame_time_us(last_head_);
                }
            }
            std::printf("===vest file_end remote playback channel:%u, type:%c, time:%s\n", param_.channel, type,
                        kv::utc_text(t).c_str());
            notify(KvNetMsgRecordPlayIFrameEnd, "KvNetMsgRecordPlayIFrameEnd");
            deliver_end(!frame_form, true, first_frame_);
            result.data_ended = true;
            continue;
        }
        if (event == event_no_bandwidth) {
            notify(KvNetMsgNoBandWidth, "KvNetMsgNoBandWidth");
            continue;
        }
        if (!have_frame)
            continue;
        std::uint8_t *frame = fb.frame();
        const std::size_t len = fb.frame_length();
        // The head fields read below are at fixed offsets, so a buffer without the magic is
        // dropped before they are touched.
        if (!has_frame_magic(frame, len))
            continue;
        // Set before the callback check, so a session without a data callback still counts as
        // having frames in reopen_after. A frame after an end event also cancels that end.
        result.frames = true;
        result.data_ended = false;
        any_frame_ = true;
        if (!param_.data_callback)
            continue;
        // first_frame_ is cleared by each open, so this status comes once per stream. any_frame_
        // is not cleared there and covers all streams of the session.
        if (!first_frame_) {
            first_frame_ = true;
            notify(KvNetMsgRecordPlayNetworkFrameArrive, "KvNetMsgRecordPlayNetworkFrameArrive");
            // After a mode change or a seek the caller gets a marker ahead of the first frame: 7
            // bytes of its head, two flag bits and length 0. A seek alone also sets number 1. Both
            // request flags are then cleared, so a reopened stream does not send it again.
            if (param_.mode_change_marker || param_.seek_marker) {
                std::uint8_t marker[frame_head_size] = {};
                std::memcpy(marker, frame, 7);
                marker[frame_flags_offset] = frame[frame_flags_offset] & marker_flag_bits;
                if (!param_.mode_change_marker)
                    put_u32(marker + frame_head_number_offset, 1);
                param_.mode_change_marker = 0;
                param_.seek_marker = 0;
                std::lock_guard<std::mutex> lock(data_mutex_);
                deliver(marker, 0);
            }
            log_status(log_info, log_cat_important, "[%s ch:%d this:%p] network frame arrieved\n", tag(),
                       int(param_.channel), static_cast<void *>(this));
        }
        const std::uint8_t type = frame_type(frame);
        {
            std::lock_guard<std::mutex> lock(data_mutex_);
            end_of_data_ = false;
            std::memcpy(last_head_, frame, frame_head_size);
            have_last_head_ = true;
            if (type == 'I' || type == 'V')
                repos_point_us_ = frame_time_us(frame);
        }
        if (print_next && type != 'A') {
            print_next = false;
            std::printf("===vest receive remote playback channel:%u, %s, is_repos:%d, type:%c, no:%u, time:%lld\n",
                        param_.channel, kv::utc_text(frame_time_us(frame)).c_str(), repos_flag ? 1 : 0, type,
                        frame_number(frame), static_cast<long long>(frame_time_us(frame)));
        }
        {
            // The lock is held through the callback, so a RequestData from another thread returns
            // 0 meanwhile. The first refusal queues one pause and clears data_wanted_. Frames
            // already under way are still delivered, but further refusals queue no second pause
            // until data is wanted again.
            std::lock_guard<std::mutex> lock(data_mutex_);
            const bool accepted = deliver(frame, static_cast<std::uint32_t>(len));
            if (!accepted && data_wanted_) {
                queue_message(main_playback_flow, sub_playback_pause, nullptr, 0);
                data_wanted_ = false;
            }
        }
        unanswered = 0;
    }
    // Killed rather than closed, because the sender may still be inside a send on this socket.
    // RecordPlay closes it once the sender has finished.
    std::lock_guard<std::mutex> lock(socket_mutex_);
    if (socket_)
        socket_->KillSocket(__LINE__);
    fb.release();
    return result;
}

// The sender task of one stream. It takes one block for each wake and sends it outside the locks,
// so a slow link does not block those who queue messages. It ends when sending is turned off, a
// send fails or the session stops.
void DevRecordPlayWrapper::Send()
{
    for (;;) {
        sem_.wait(-1);
        std::vector<std::uint8_t> msg;
        {
            std::lock_guard<std::mutex> lock(queue_mutex_);
            if (!sending_enabled_)
                break;
            // There can be more posts than blocks, for example after free_queue, so an empty queue
            // is no reason to end.
            if (queue_.empty())
                continue;
            msg = std::move(queue_.front());
            queue_.pop_front();
        }
        const MsgHeadWrap h = MsgHeadWrap::read(msg.data());
        if (gEnableRecordPlayStatus)
            log_net_error("%s ch:%d, recordplay=%p SendMsg type=%u, subtype=%u\n", tag(), int(param_.channel),
                          static_cast<void *>(this), unsigned(h.main), unsigned(h.sub));
        KvSyncSocketWrapper *sock = nullptr;
        {
            std::lock_guard<std::mutex> lock(socket_mutex_);
            sock = socket_.get();
        }
        // Killing the socket on a failed send makes the receive in RecvRecord fail too, so the
        // whole stream ends instead of running on without a sender.
        if (!sock || !sock->SendMsg(h, h.size ? msg.data() + msg_head_size + h.ext_len() : nullptr, true)) {
            std::lock_guard<std::mutex> lock(socket_mutex_);
            if (socket_)
                socket_->KillSocket(__LINE__);
            break;
        }
        if (stop_event_.is_set())
            break;
    }
    sender_finished_.set();
}

// One pass through the stream client: fetch the key, start or update the client, then wait for the
// run to end. The client is kept between passes and stopped when the worker ends. Each failure
// pauses on the stop event, so the loop does not spin and Stop is not delayed.
void DevRecordPlayWrapper::http_pass()
{
    frames_flowing_ = false;
    std::string id, key;
    bool version_flag = false;
    int login_type = 0;
    if (key_->get_private_key(id, key, version_flag, login_type)) {
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] get private_key success\n", tag(),
                   int(param_.channel), static_cast<void *>(this));
        const std::uint32_t index = begin_stream_run(stream_mutex_, session_index_, stream_running_);
        Json::Value j = stream_client_request(id, key, connection_->Info(), index, login_type, tag_);
        void *client = nullptr;
        {
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client = client_;
        }
        bool running = false;
        // An existing client gets just the new session data. The playback settings below go only
        // to a newly started one.
        if (client) {
            const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
            running = stream_bridge::update_session_info(client, text.c_str()) == 0;
        } else {
            j["version"] = version_flag ? "v0" : "v1";
            j["channel"] = Json::UInt(param_.channel);
            const std::uint8_t st = param_.stream_type;
            // Types other than 0, 2 and 6 are sent as the sub stream.
            j["stream type"] = st == 0 ? "main stream" : st == 2 ? "mobile stream" : st == 6 ? "fourth stream" : "sub stream";
            j["record type"] = Json::UInt(param_.record_type);
            j["begin time"] = time_text(param_.begin);
            j["end time"] = time_text(param_.end);
            j["original begin time"] = time_text(param_.original_begin);
            j["original end time"] = time_text(param_.original_end);
            j["speed control"] = playback_speed_control(param_.play_mode);
            j["request frame count"] = playback_request_frames;
            Json::Value ex(Json::arrayValue);
            for (std::uint32_t v : param_.record_type_ex)
                ex.append(Json::UInt(v));
            j["record_type_ex"] = ex;
            j["dst_flag"] = Json::UInt(param_.dst_flag);
            Json::Value arr;
            // Text that does not parse as JSON is left out and the playback starts without it.
            if (!record_type_arr_.empty() && parse_json(record_type_arr_, arr))
                j["record_type_arr"] = arr;
            const std::string text = Json::writeString(Json::StreamWriterBuilder(), j);
            stream_start_record rec =
                make_start_record(text.c_str(), &DevRecordPlayWrapper::http_status_callback_fun,
                                  &DevRecordPlayWrapper::http_data_callback_fun, this);
            // If both flags are set, the mode change wins. The flag passed on is cleared, so it is
            // not given to another start.
            if (param_.mode_change_marker) {
                rec.mode_change_marker = 1;
                param_.mode_change_marker = 0;
            } else if (param_.seek_marker) {
                rec.seek_marker = 1;
                param_.seek_marker = 0;
            }
            rec.text = text_.empty() ? nullptr : text_.c_str();
            client = stream_bridge::start_remote_playback(&rec);
            // Callbacks can come before the client is stored here. RequestData checks client_ and
            // returns 0 until then.
            std::lock_guard<std::mutex> lock(stream_mutex_);
            client_ = client;
            running = client != nullptr;
        }
        if (!running) {
            // No stream client: the pass fails and is tried again later.
            stream_running_ = false;
            notify(KvNetMsgRecordPlayOpenStreamFail, "KvNetMsgRecordPlayOpenStreamFail");
            stop_event_.wait(scaled(playback_fail_pause_ms));
        }
        wait_stream_run(stop_event_, stream_running_, connection_);
    } else {
        // No key (the device refused or does not serve it): the next pass
        // waits as after a failed stream start, so that a refusing device is
        // not asked again at once, over and over.
        stop_event_.wait(scaled(playback_fail_pause_ms));
    }
    notify(KvNetMsgRecordPlayClosed, "KvNetMsgRecordPlayClosed");
}

// Takes the stream client's status as JSON text; anything that is not a JSON object is dropped. It
// keeps frames_flowing_ current, which RequestData needs before it asks the client for more.
void DevRecordPlayWrapper::http_status_callback_fun(const char *text, void *session)
{
    auto *self = static_cast<DevRecordPlayWrapper *>(session);
    Json::Value v;
    if (!self || !text || !parse_json(text, v) || !v.isObject())
        return;
    const std::string status = jtext(v, "status");
    if (status == "network closed") {
        self->frames_flowing_ = false;
        end_stream_run(v, self->stream_mutex_, self->session_index_, self->stream_running_);
    } else if (status == "network frame arrieved") {
        self->frames_flowing_ = true;
        log_status(log_info, log_cat_important, "[%s ch:%d this:%p] network frame arrieved\n", self->tag(),
                   int(self->param_.channel), session);
    }
    // This status is used up here: the port is registered with the key object and the text is not
    // passed to the caller. Other statuses, "network closed" included, go on to the JSON callback.
    if (v.isMember("local_tcp_port")) {
        self->key_->register_p2p_mode_listen(self, static_cast<std::uint16_t>(juint(v, "local_tcp_port")),
                                             class_playback);
        return;
    }
    if (gEnableRecordPlayStatus)
        log_net_error("%s ch:%d recordplay=%p %s\n", self->tag(), int(self->param_.channel), session, text);
    if (self->param_.json_status_callback)
        self->param_.json_status_callback(text, self->param_.user);
}

// Passes data straight to the caller, without the mutex and thread id that deliver relies on.
// Without a callback it returns true, as if the data were accepted, and a negative length becomes
// 0.
bool DevRecordPlayWrapper::http_data_callback_fun(const char *bytes, int length, void *session)
{
    auto *self = static_cast<DevRecordPlayWrapper *>(session);
    if (!self || !self->param_.data_callback)
        return true;
    return self->param_.data_callback(bytes, static_cast<std::uint32_t>(length < 0 ? 0 : length), self->param_.user) != 0;
}

} // namespace kvnet

using kvnet::DevConnection;
using kvnet::DevRecordPlayWrapper;

// Callers hand this struct over as raw memory, so its size and offsets are part of the interface.
// These checks stop the build if a change of fields or padding moves one of them.
static_assert(sizeof(KvNetRecordPlayParamEx) == 368, "playback request layout");
static_assert(offsetof(KvNetRecordPlayParamEx, status_gate) == 48 && offsetof(KvNetRecordPlayParamEx, stream_type) == 60 &&
                  offsetof(KvNetRecordPlayParamEx, open_value) == 64 &&
                  offsetof(KvNetRecordPlayParamEx, json_status_callback) == 72 &&
                  offsetof(KvNetRecordPlayParamEx, record_type_ex) == 96 &&
                  offsetof(KvNetRecordPlayParamEx, dst_flag) == 112 &&
                  offsetof(KvNetRecordPlayParamEx, record_type_arr) == 120 && offsetof(KvNetRecordPlayParamEx, text) == 128,
              "playback request layout");

namespace {
// The shorter forms are leading parts of the full struct. 64 bytes end just before open_value; 80
// bytes include it and json_status_callback at 72, but not record_type_ex at 96.
constexpr std::size_t oldest_form_bytes = 64;
constexpr std::size_t extended_form_bytes = 80;

void *start_play(void *connection, const KvNetRecordPlayParamEx &p)
{
    auto *conn = static_cast<DevConnection *>(connection);
    auto *s = new DevRecordPlayWrapper(conn, conn->log_tag());
    // If the worker could not be queued, no task holds the object and it can be deleted without
    // Stop.
    if (!s->Start(p)) {
        delete s;
        return nullptr;
    }
    return s;
}

// Copies the first n bytes into a zeroed full struct, so the fields an older caller does not know
// read as 0 or null. n must not exceed the size of the struct, and param must point to at least n
// readable bytes.
void *start_prefix(void *connection, const void *param, std::size_t n)
{
    if (!connection || !param)
        return nullptr;
    KvNetRecordPlayParamEx p{};
    std::memcpy(&p, param, n);
    return start_play(connection, p);
}
} // namespace

extern "C" {

void *KvNetStartRecordPlayV2(void *connection, const KvNetRecordPlayParamEx *param)
{
    if (!connection || !param)
        return nullptr;
    return start_play(connection, *param);
}

void *KvNetStartRecordPlay(void *connection, const void *param)
{
    return start_prefix(connection, param, oldest_form_bytes);
}

void *KvNetStartRecordPlayEx(void *connection, const void *param)
{
    return start_prefix(connection, param, extended_form_bytes);
}

// Stop comes before the delete because the worker uses the object until it has finished. The
// caller's pointer is then nulled, so a second call with the same variable returns at the check.
void KvNetStopRecordPlay(void **session)
{
    if (!session || !*session)
        return;
    auto *s = static_cast<DevRecordPlayWrapper *>(*session);
    s->Stop();
    delete s;
    *session = nullptr;
}

int KvNetReqRecordData(void *session)
{
    // A null session gives 0, the same value as a request that was not passed on.
    return session ? static_cast<DevRecordPlayWrapper *>(session)->RequestData() : 0;
}

int KvNetReposRecordData(void *) { return 0; }
int KvNetReplayRecordData(void *) { return 0; }
int KvNetReqRecordPlayCtrol(void *) { return 0; }

} // extern "C"
