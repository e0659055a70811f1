/*
 * Drives one asynchronous TCP link from name lookup through connect and login into a loop where
 * start_session takes in each read, the codec splits it into messages and dispatch_message routes
 * them. Outgoing messages are packed when they are queued and written one at a time from
 * send_queue_. Requests wait in single_ or list_ under the seq the codec gave them until a reply,
 * a timeout or stop() ends them. A scaled one-second tick sends heartbeats and watches for
 * silence. Failures meet in on_fail, which either reconnects for the legacy login or stops the
 * link for good.
 */
#include "conn_media.h"

#include "kv_line_constants.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "media_login.h"
#include "session_conn.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <mutex>
#include <set>

namespace kvnet {

namespace {

// read_state_ is 0 when the login is still to be sent and has this value while a read is
// outstanding. start_session ends its loop on other values, such as the -1 set after an unpack
// error.
constexpr int read_state_reading = 4586;
constexpr std::size_t rx_grow_bytes = 131072;
// read_more grows the buffer once no more than this is free, so a read starts with over 65535
// bytes of room.
constexpr std::size_t rx_min_free = 65535;
constexpr int receive_check_ticks = 16;
// Compared with >, so a heartbeat goes out on every sixth tick, not every fifth.
constexpr int heartbeat_every_ticks = 5;
constexpr int max_silent_heartbeats = 2;
// A scaled clock (test runs) never shortens the silence a device is allowed
// below this much real time: a loaded machine's scheduling delay is not a
// dead device. At the real time scale the sixteen ticks are longer anyway.
constexpr std::chrono::milliseconds min_real_silence{2000};
constexpr std::uint16_t ack_alarm_report = 18;
// Passed to ProcessAlarmReport for an alarm that arrives as a login reply, in place of the reply's
// own sub.
constexpr std::uint16_t sub_alarm_login_reply = 113;
constexpr std::uint16_t main_alarm_a = 890;
constexpr std::uint16_t main_alarm_b = 891;
constexpr int msg_error = -1;

std::mutex g_srp_mutex;
// Shared by all connections of the process, so the three functions below take g_srp_mutex for each
// access.
std::set<std::string> g_srp_devices;

} // namespace

bool device_used_srp(const std::string &key)
{
    std::lock_guard<std::mutex> lock(g_srp_mutex);
    return g_srp_devices.count(key) != 0;
}
void remember_srp_device(const std::string &key)
{
    std::lock_guard<std::mutex> lock(g_srp_mutex);
    g_srp_devices.insert(key);
}
void forget_srp_devices()
{
    std::lock_guard<std::mutex> lock(g_srp_mutex);
    g_srp_devices.clear();
}

// The acks from 10001 up share the status of ack 12, so a failed SRP exchange looks to the caller
// like a wrong password. An unlisted ack such as 4 gives KvNetLoginRefused.
int login_ack_status(std::uint32_t ack)
{
    switch (ack) {
    case 3: return KvNetLoginDeviceRefused;
    case 10: return KvNetLoginAlreadyLoggedIn;
    case 11: return KvNetLoginUserRejected;
    case 12: return KvNetLoginPasswordRejected;
    case 13: return KvNetLoginAddressFiltered;
    case 14: return KvNetLoginUserDisabled;
    case 15: return KvNetLoginChangePassword;
    case 16: return KvNetLoginMustClose;
    case 50: return KvNetLoginNoRight;
    case 66: return KvNetLoginMaxUsers;
    case 10001: case 10002: case 10004: case 10005: return KvNetLoginPasswordRejected;
    default: return KvNetLoginRefused;
    }
}

conn_media::conn_media(session_conn *supervisor, kv::io_context &io)
    : supervisor_(supervisor), io_(io), socket_(io.asio()), resolver_(io.asio()), timer_(io.asio())
{
}

conn_media::~conn_media() = default;

// Silent once stopped_ is set. LoginStatusFunc may lead back into stop(), so callers with work
// left check stopped_ after this returns.
void conn_media::report(int code, const boost::system::error_code &ec, const std::string &text)
{
    if (supervisor_ && !stopped_)
        supervisor_->LoginStatusFunc(code, ec, text, nullptr);
}

// The timer is armed before the lookup, so a lookup that hangs is cut off by the silence check: no
// heartbeat has been sent yet, and the first check after sixteen ticks fails the link. An excluded
// device gets its status only, with no timer and no socket started.
void conn_media::start(const login_info &info)
{
    if (info.media_excluded) {
        report(KvNetMediaExcluded);
        return;
    }
    info_ = info;
    // Queued unpacked ahead of the login on every connect, the reconnect for the legacy login
    // included.
    if (info_.kv_route)
        debug_msg_ = build_p2p_debug_message("[conn] 9000 login");
    ticks_since_receive_ = 0;
    last_receive_ = std::chrono::steady_clock::now();
    ticks_since_heartbeat_ = 0;
    arm_timer();
    auto self = shared_from_this();
    resolving_ = true;
    resolver_.async_resolve(info_.ip, std::to_string(info_.port),
                            [self](const boost::system::error_code &ec, tcp::resolver::results_type r) {
                                self->resolving_ = false;
                                if (self->stopped_)
                                    return;
                                if (ec) {
                                    self->on_fail(ec, "on_resolve err");
                                    return;
                                }
                                self->endpoints_ = r;
                                self->connect();
                            });
}

// Entered after the lookup and again from on_fail for the legacy login, which reuses endpoints_
// without a new lookup. The silence count starts afresh, so connecting gets its own sixteen ticks.
void conn_media::connect()
{
    report(KvNetConnecting);
    if (stopped_)
        return;
    ticks_since_receive_ = 0;
    last_receive_ = std::chrono::steady_clock::now();
    auto self = shared_from_this();
    boost::asio::async_connect(socket_, endpoints_,
                               [self](const boost::system::error_code &ec, const tcp::endpoint &) { self->on_connect(ec); });
}

void conn_media::on_connect(const boost::system::error_code &ec)
{
    if (stopped_)
        return;
    if (ec) {
        report(KvNetConnectFailed);
        on_fail(ec, "on_resolve err");
        return;
    }
    boost::system::error_code lec;
    const auto local = socket_.local_endpoint(lec);
    // Ties the local port of this link to this object at the supervisor; on_fail and stop()
    // withdraw the entry.
    if (!lec && supervisor_)
        supervisor_->register_p2p_mode_listen({}, this, local.port(), class_transport);
    report(KvNetConnected);
    if (stopped_)
        return;
    // Zero makes the call below send the login instead of treating its 0 bytes as a finished read.
    read_state_ = 0;
    start_session({}, 0);
}

// Serves as the first step after connecting and as the completion handler of each read. Every pass
// that succeeds ends in read_more, which keeps exactly one read outstanding.
void conn_media::start_session(const boost::system::error_code &ec, std::size_t bytes)
{
    // Cleared before anything can fail: on_fail puts a reconnect off while this is set, and no
    // further read would complete to resume it.
    read_pending_ = false;
    ticks_since_receive_ = 0;
    last_receive_ = std::chrono::steady_clock::now();
    if (stopped_)
        return;
    if (ec) {
        on_fail(ec, "start session error");
        return;
    }
    if (read_state_ == read_state_reading) {
        // Bytes of any kind count as a sign of life, not just an answer to a heartbeat.
        heartbeats_since_receive_ = 0;
        rx_.update_write_index(bytes);
        const int rc = codec_.unpack(rx_, [this](const std::uint8_t *m, std::size_t n) { return dispatch_message(m, n); });
        if (stopped_)
            return;
        // This is not only bad framing. handle_login_reply also returns msg_error to ask for the
        // legacy reconnect, and on_fail tells the two apart by reconnect_requested_.
        if (rc != 0) {
            read_state_ = -1;
            on_fail({}, "unpacker error");
            return;
        }
    } else if (read_state_ == 0) {
        if (!debug_msg_.empty() && !enqueue_raw(debug_msg_)) {
            on_fail({}, "packer p2p_kv_dbg_msg error");
            return;
        }
        if (!pack_login()) {
            on_fail({}, "packer error");
            return;
        }
    } else {
        read_state_ = -1;
        return;
    }
    read_more();
}

// Must not run while a read is pending, because growing rx_ could move the memory that read writes
// to. start_session calls it after the bytes of the last read have been unpacked.
void conn_media::read_more()
{
    if (stopped_ || !socket_.is_open())
        return;
    if (rx_.writeable_bytes() <= rx_min_free && rx_.ensure_writeable_bytes(rx_grow_bytes) != 0) {
        on_fail({}, "resize recv buffer error");
        return;
    }
    read_pending_ = true;
    read_state_ = read_state_reading;
    auto self = shared_from_this();
    socket_.async_read_some(boost::asio::buffer(rx_.write_ptr(), rx_.writeable_bytes()),
                            [self](const boost::system::error_code &ec, std::size_t n) { self->start_session(ec, n); });
}

// The form of the login follows srp_state_. The SRP offer (2) is sent without reporting
// KvNetLoginSent, since the login proper comes later from handle_srp, which reports it then.
bool conn_media::pack_login()
{
    login_request req;
    req.user = info_.user;
    req.password = info_.password;
    req.login_value = info_.login_value;
    req.login_type_index = static_cast<int>(info_.oem_type);
    req.client_kind = static_cast<std::uint8_t>(info_.client_kind);
    if (srp_state_ == 2)
        return enqueue(build_login_request(req, true, true));
    // If this report stops the connection, true is returned so that the caller does not take it
    // for a packing error.
    report(KvNetLoginSent);
    if (stopped_)
        return true;
    return enqueue(build_login_request(req, srp_state_ == 1));
}

// Packs with the codec's mode and keys of this moment, so a later change of mode leaves messages
// already queued as they are. False means that packing failed; a write error shows up later, in
// the handler of write_next.
bool conn_media::enqueue(const std::vector<std::uint8_t> &plain, bool heartbeat)
{
    kv::buffer out;
    if (codec_.pack(plain, out, nullptr) != 0)
        return false;
    out_item item;
    item.bytes.assign(out.read_ptr(), out.read_ptr() + out.readable_bytes());
    item.heartbeat = heartbeat;
    send_queue_.push_back(std::move(item));
    if (!write_pending_)
        write_next();
    return true;
}

// For bytes that go out as they are: the debug message, and requests that query_set has packed
// itself to learn their seq.
bool conn_media::enqueue_raw(const std::vector<std::uint8_t> &bytes)
{
    out_item item;
    item.bytes = bytes;
    send_queue_.push_back(std::move(item));
    if (!write_pending_)
        write_next();
    return true;
}

// Two async_write calls at once could mix their bytes on the socket, so write_pending_ admits one
// and its handler starts the next. The front item stays queued until its write completes because
// the buffer points into it; push_back on a deque does not move existing elements.
void conn_media::write_next()
{
    if (send_queue_.empty() || stopped_ || !socket_.is_open())
        return;
    write_pending_ = true;
    auto self = shared_from_this();
    boost::asio::async_write(socket_, boost::asio::buffer(send_queue_.front().bytes),
                             [self](const boost::system::error_code &ec, std::size_t) {
                                 self->write_pending_ = false;
                                 if (self->stopped_)
                                     return;
                                 if (ec || !self->socket_.is_open()) {
                                     self->on_fail(ec, "on_write err");
                                     return;
                                 }
                                 const bool hb = self->send_queue_.front().heartbeat;
                                 self->send_queue_.pop_front();
                                 if (hb) {
                                     // Counted once written, so a heartbeat still in the queue is
                                     // not held against the device.
                                     ++self->heartbeats_since_receive_;
                                     self->heartbeat_sent_ = true;
                                     if (gEnableLoginStatus)
                                         log_net_error("%s send main:32(heatbeat)\n", self->info_.log_tag.c_str());
                                 }
                                 self->write_next();
                             });
}

// Takes one unpacked message: the header, ext_len() bytes of extension, then size bytes of
// payload. The total is checked against len before the payload is touched, so handlers get a
// payload that lies inside the message.
int conn_media::dispatch_message(const std::uint8_t *msg, std::size_t len)
{
    if (len < msg_head_size)
        return msg_error;
    const MsgHeadWrap h = MsgHeadWrap::read(msg);
    if (h.total() > len)
        return msg_error;
    const std::uint8_t *payload = msg + msg_head_size + h.ext_len();
    const std::size_t plen = h.size;
    // A wish to reconnect holds only for the message that raised it.
    reconnect_requested_ = false;
    int rc = 0;
    if (is_login_main(h.main))
        rc = handle_login_reply(h, payload, plen);
    else if (h.main == main_srp)
        rc = handle_srp(h, payload, plen);
    else if (h.main == main_alarm_a || h.main == main_alarm_b) {
        if (supervisor_)
            supervisor_->ProcessAlarmReport(h.sub, payload, h.size);
    }
    else
        dispatch_reply(h, payload, plen);
    if (gEnableLoginStatus)
        log_net_error("%s recv main:%u, sub:%u, size:%u, ack:%u, seq:%u, reconnect:%d, err:%d\n", info_.log_tag.c_str(),
                      h.main, h.sub, h.size, h.ack, h.seq, info_.auto_reconnect ? 1 : 0, rc == 0 ? 0 : -1);
    // A handler may have stopped the connection through the supervisor; its own result no longer
    // matters then.
    return stopped_ ? msg_error : rc;
}

// Returning msg_error sends the failure up to on_fail. reconnect_requested_ is false at this
// point, so the link is closed after the status has been reported.
int conn_media::refuse_login(std::uint32_t ack)
{
    report(login_ack_status(ack));
    // These refusals come from the SRP exchange: the device speaks SRP, so
    // this connection no longer offers SRP nor falls back to the legacy login.
    if (ack == 10001 || ack == 10002 || ack == 10004 || ack == 10005)
        srp_state_ = 1;
    return msg_error;
}

int conn_media::handle_login_reply(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len)
{
    // Until the mode is settled, the flags of each login reply choose the coding of what is sent
    // next. After a successful login or a verified SRP exchange, mode_fixed_ keeps later replies
    // from changing it.
    if (!mode_fixed_) {
        mode_ = (h.flags & flags_coding_mask) ? mode_scrambled : mode_plain;
        codec_.set_mode(mode_);
    }
    // The device takes up the SRP offer. Moving srp_state_ to 1 makes this a single step: a second
    // ack of this kind falls through to the refusal with 10002. The announced mode is only stored
    // here, and handle_srp switches to it once M2 has been verified.
    if (h.ack == ack_srp_required && srp_state_ == 2) {
        srp_state_ = 1;
        if (!login_reply_srp_mode(payload, len, announced_mode_))
            return msg_error;
        const std::string identity = srp_identity_for_user(info_.user);
        std::string a;
        if (!srp_.init_user_password(identity, info_.password.c_str(), "1024") || !srp_.get_A(a))
            return msg_error;
        return enqueue(build_srp_a(a, identity)) ? 0 : msg_error;
    }
    if (h.ack == ack_srp_required)
        return refuse_login(10002);
    // An alarm carried by a login reply does not settle the login, so the link stays open for a
    // further reply.
    if (h.ack == ack_alarm_report) {
        if (supervisor_)
            supervisor_->ProcessAlarmReport(sub_alarm_login_reply, payload, h.size);
        return 0;
    }
    if (h.ack != 0) {
        // Ack 11 or 12 to the SRP offer is taken as a device without SRP rather than as bad
        // credentials, and the link reconnects with srp_state_ 0. If the legacy login then gets 12
        // as well, the state is no longer 2 and refuse_login reports KvNetLoginPasswordRejected.
        if ((h.ack == 11 || h.ack == 12) && srp_state_ == 2) {
            // The legacy login sends the password merely scrambled: a device
            // that has done SRP before must not be downgraded to it.
            if (device_used_srp(info_.device_key())) {
                report(KvNetLegacyLoginRefused);
                return msg_error;
            }
            srp_state_ = 0;
            reconnect_requested_ = true;
            return msg_error;
        }
        return refuse_login(h.ack);
    }
    mode_fixed_ = true;
    if (!login_reply_ok(h, payload, len))
        return msg_error;
    // From here on query_set accepts requests and handle_timer sends heartbeats.
    session_state_ = 1;
    if (srp_used_)
        remember_srp_device(info_.device_key());
    if (!info_.remote_terminal_info.empty() && !enqueue(build_terminal_info(info_.remote_terminal_info)))
        return msg_error;
    // Called after the terminal info is queued, so requests made from this callback go out behind
    // it.
    if (supervisor_)
        supervisor_->LoginStatusFunc(KvNetLoginSuccess, payload, static_cast<std::uint32_t>(len), mode_);
    return 0;
}

// Finishes the exchange begun in handle_login_reply. The device's B and salt yield M1, which is
// sent back; the device answers with M2, and only a matching M2 leads on to the login under the
// session key. A nonzero ack at either step refuses the login.
int conn_media::handle_srp(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len)
{
    if (h.ack != 0)
        return refuse_login(h.ack);
    if (h.sub == sub_srp_exchange_a) {
        std::string b, salt, m1;
        if (!parse_srp_b(payload, len, b, salt) || !srp_.get_M1(b, salt, m1))
            return msg_error;
        return enqueue(build_srp_m1(m1)) ? 0 : msg_error;
    }
    if (h.sub == sub_srp_exchange_m) {
        std::string m2;
        if (!parse_srp_m2(payload, len, m2) || !srp_.authenticated(m2))
            return refuse_login(10002);
        // enqueue packs at once, so the keys and the mode must be in the codec before the login
        // below is queued, or it would leave in the old coding. mode_fixed_ keeps the flags of the
        // coming login reply from undoing this.
        mode_ = static_cast<int>(announced_mode_);
        mode_fixed_ = true;
        srp_.set_mode(mode_);
        const std::uint8_t *key = nullptr;
        const std::uint8_t *iv = nullptr;
        srp_.get_key_iv(key, iv);
        std::size_t key_len = 0;
        srp_.get_key(key_len);
        if (!codec_.set_keys(key, key_len, iv, 16))
            return msg_error;
        codec_.set_mode(mode_);
        srp_used_ = true;
        report(KvNetLoginSent);
        if (stopped_)
            return msg_error;
        login_request req;
        req.user = info_.user;
        req.password = info_.password;
        req.login_value = info_.login_value;
        req.login_type_index = static_cast<int>(info_.oem_type);
        req.client_kind = static_cast<std::uint8_t>(info_.client_kind);
        return enqueue(build_login_request(req, false)) ? 0 : msg_error;
    }
    return 0;
}

// Fires once; handle_timer arms it again. The weak pointer keeps a waiting timer from holding a
// released connection alive.
void conn_media::arm_timer()
{
    timer_.expires_after(scaled_ms(1000));
    std::weak_ptr<conn_media> weak = shared_from_this();
    timer_.async_wait([weak](const boost::system::error_code &ec) {
        auto self = weak.lock();
        if (!self || ec || self->stopped_)
            return;
        self->handle_timer();
    });
}

// Checks for silence first, then sends the heartbeat that is due. Heartbeats written on ticks 6
// and 12 after the last data give a count of 2 at the check on tick 16, which only logs a warning;
// the next check, on tick 32, finds 5 and fails. If they fell on ticks 1, 7 and 13, the count is 3
// and the first check already fails.
void conn_media::handle_timer()
{
    ++ticks_since_receive_;
    ++ticks_since_heartbeat_;
    // When sixteen ticks have passed but not yet two real seconds, the count is kept and the check
    // is repeated on the next tick.
    if (ticks_since_receive_ >= receive_check_ticks &&
        std::chrono::steady_clock::now() - last_receive_ >= min_real_silence) {
        ticks_since_receive_ = 0;
        // No heartbeats go out before login, so a silent lookup, connect or login fails at its
        // first check.
        if (!heartbeat_sent_ || heartbeats_since_receive_ > max_silent_heartbeats) {
            on_fail(boost::asio::error::timed_out, "read timer time out");
            return;
        }
        if (heartbeats_since_receive_ == max_silent_heartbeats && gEnableLoginStatus)
            log_net_error("%s warn:recv_timeout, count:%d\n", info_.log_tag.c_str(), heartbeats_since_receive_);
    }
    if (ticks_since_heartbeat_ > heartbeat_every_ticks) {
        ticks_since_heartbeat_ = 0;
        if (session_state_ == 1 && !enqueue(build_heartbeat(), true)) {
            on_fail({}, "heat_beat timer packer error");
            return;
        }
    }
    if (!stopped_)
        arm_timer();
}

void conn_media::close_socket()
{
    boost::system::error_code ec;
    if (socket_.is_open()) {
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }
}

// Keeps srp_state_, info_ and endpoints_, since the next attempt must know that it is the legacy
// one and where to go. Must not run with a read or write pending: those operations use the memory
// of rx_ and send_queue_, which are cleared here.
void conn_media::reset_for_reconnect()
{
    ticks_since_heartbeat_ = 0;
    heartbeats_since_receive_ = 0;
    heartbeat_sent_ = false;
    rx_.clear();
    rx_.ensure_writeable_bytes(rx_grow_bytes);
    reconnect_requested_ = false;
    ticks_since_receive_ = 0;
    last_receive_ = std::chrono::steady_clock::now();
    send_queue_.clear();
    mode_ = 0;
    mode_fixed_ = false;
    codec_.set_mode(mode_plain);
    codec_.clear_keys();
}

// Common end of lookup, connect, read, write, packing and timer failures. With
// reconnect_requested_ set it may be entered twice for one reconnect: first to close the socket,
// then from the pending operation that this aborts.
void conn_media::on_fail(const boost::system::error_code &ec, const std::string &text)
{
    if (stopped_)
        return;
    if (supervisor_)
        supervisor_->unregister_p2p_mode_listen(this);
    if (reconnect_requested_) {
        close_socket();
        if (read_pending_ || write_pending_)
            return; // the pending operation completes with an error and comes back here
        reset_for_reconnect();
        // Posted rather than called, so that connect starts only after the current handler has
        // returned.
        auto self = shared_from_this();
        boost::asio::post(io_.asio(), [self] {
            if (!self->stopped_)
                self->connect();
        });
        return;
    }
    session_state_ = 2;
    // stop() clears supervisor_, so the pointer is copied first. The supervisor hears of the
    // closing last, when the pending requests have already been ended.
    auto *sup = supervisor_;
    stop();
    if (sup)
        sup->LoginStatusFunc(KvNetConnectionClosed, ec, text, nullptr);
}

// stopped_ is set first because handlers cancelled below still run and must return without acting.
// A second call finds the supervisor cleared, the socket closed and both maps empty.
void conn_media::stop()
{
    stopped_ = true;
    // A link that has gone no longer claims the relay helper's events for its port.
    if (supervisor_)
        supervisor_->unregister_p2p_mode_listen(this);
    supervisor_ = nullptr;
    close_socket();
    timer_.cancel();
    resolver_.cancel();
    abandon_all();
}

// One pending request. The caller's record and callbacks stay the caller's;
// the task only points at them until it completes.
class conn_media::timeout_task : public std::enable_shared_from_this<timeout_task> {
public:
    timeout_task(kv::io_context &io, result_promise promise, query_request *req, int kind, std::uint16_t main,
                 std::uint16_t sub)
        : timer_(io.asio()), promise_(std::move(promise)), req_(req), kind_(kind), main_(main), sub_(sub),
          list_(is_list_kind(kind))
    {
        if (gEnableHttpStatus)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create timeout_task\n", static_cast<void *>(this));
    }
    ~timeout_task()
    {
        if (gEnableHttpStatus)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy timeout_task\n", static_cast<void *>(this));
    }

    // List requests get no deadline; they last until a reply, remote_test_stop or stop() ends
    // them. The handler holds both objects weakly, so a running timer keeps neither the task nor
    // the connection alive.
    void start(std::weak_ptr<conn_media> conn, std::uint32_t seq, std::uint32_t timeout_ms)
    {
        if (list_)
            return;
        armed_ = true;
        timer_.expires_after(scaled_ms(timeout_ms));
        std::weak_ptr<timeout_task> weak = shared_from_this();
        timer_.async_wait([weak, conn, seq](const boost::system::error_code &ec) {
            auto self = weak.lock();
            if (ec || !self || self->completed_)
                return;
            self->armed_ = false;
            self->complete(0);
            if (auto c = conn.lock()) {
                // The seq may belong to another task by now, so the entry is erased only if it is
                // still this one.
                auto it = c->single_.find(seq);
                if (it != c->single_.end() && it->second == self)
                    c->single_.erase(it);
            }
        });
    }

    // true when the request is finished by this reply.
    bool on_reply(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len)
    {
        if (completed_)
            return true;
        // A single request ends with its first reply, whatever the result.
        if (!list_) {
            complete(handle_single_reply(kind_, *req_, h.main, h.sub, h.ack, payload, len, sub_));
            return true;
        }
        // The records are delivered before the decision to stay open, so those in the closing
        // reply reach the caller too. The promise plays no part here, as it already holds the seq.
        deliver_records(*req_, req_->record_layout, main_, sub_, h.main, h.sub, h.ack, payload, len);
        if (list_stays_open(*req_, main_, h.main))
            return false;
        completed_ = true;
        cancel_timer();
        return true;
    }

    // Stop or failure: the callback gets the empty delivery, else the
    // promise 0.
    void abandon()
    {
        if (completed_)
            return;
        completed_ = true;
        cancel_timer();
        // A list request already has its seq in the promise, so this delivery is its sign of the
        // end and set_result below changes nothing. A single request still waiting learns of it
        // through the 0.
        if (req_->callback && (list_ || promise_set_)) {
            query_delivery d;
            d.main = main_;
            d.sub = sub_;
            d.end = true;
            d.abandoned = true;
            req_->callback(d);
        }
        set_result(0);
    }

    // The first value wins; std::promise throws when it is set a second time.
    void set_result(std::uint32_t v)
    {
        if (promise_set_)
            return;
        promise_set_ = true;
        promise_->set_value(v);
    }

private:
    // The promise is set last: the waiting caller may release the request record as soon as it
    // wakes, and nothing here reads req_ after that.
    void complete(std::uint32_t v)
    {
        completed_ = true;
        cancel_timer();
        set_result(v);
    }
    void cancel_timer()
    {
        if (armed_) {
            armed_ = false;
            timer_.cancel();
        }
    }

    boost::asio::steady_timer timer_;
    result_promise promise_;
    query_request *req_;
    int kind_;
    std::uint16_t main_;
    std::uint16_t sub_;
    bool list_;
    bool completed_ = false;
    bool armed_ = false;
    bool promise_set_ = false;
};

// Sets the promise on every path, so a caller waiting on its future gets 0 for a request that
// cannot be sent. Only a null promise is dropped without a sign.
void conn_media::query_set(result_promise promise, query_request *request, std::uint16_t main, int kind,
                           std::uint32_t value)
{
    if (!promise)
        return;
    query_message msg;
    if (!request || session_state_ != 1 || stopped_ || !socket_.is_open() ||
        !build_query_message(kind, main, value, *request, msg)) {
        promise->set_value(0);
        return;
    }
    MsgHeadWrap head;
    head.main = msg.main;
    head.sub = msg.sub;
    const std::vector<std::uint8_t> plain = make_message(head, msg.payload);
    kv::buffer out;
    // The seq comes from packing and is the key under which dispatch_reply finds the task, so the
    // message is packed here and must not be packed again by enqueue.
    std::uint32_t seq = 0;
    if (codec_.pack(plain, out, &seq) != 0) {
        promise->set_value(0);
        return;
    }
    std::vector<std::uint8_t> bytes(out.read_ptr(), out.read_ptr() + out.readable_bytes());
    // Waits for no reply: 1 means queued, not carried out by the device.
    if (kind == tt_simple_cmd) {
        enqueue_raw(bytes);
        promise->set_value(1);
        return;
    }
    auto task = std::make_shared<timeout_task>(io_, promise, request, kind, msg.main, msg.sub);
    if (is_list_kind(kind)) {
        // The task is in its map before the bytes are queued, so it is there when a reply arrives.
        // A list caller gets its seq at once and needs it for remote_test_stop.
        list_[seq] = task;
        task->set_result(seq);
    } else {
        single_[seq] = task;
        task->start(weak_from_this(), seq, query_timeout_ms(kind, *request));
    }
    enqueue_raw(bytes);
}

// Drops the local entry even when the link is down, without a final delivery to the callback. The
// stop message has no payload; its main is the first two bytes of record, which must hold at least
// those.
void conn_media::remote_test_stop(std::uint32_t seq, const void *record)
{
    list_.erase(seq);
    if (!record || session_state_ != 1 || stopped_ || !socket_.is_open())
        return;
    MsgHeadWrap head;
    head.main = get_u16(static_cast<const std::uint8_t *>(record));
    enqueue(make_message(head, nullptr, 0));
}

// The route of the reply limits the search to one map; for other routes single_ is tried first,
// then list_.
void conn_media::dispatch_reply(const MsgHeadWrap &h, const std::uint8_t *payload, std::size_t len)
{
    const reply_route route = route_of_reply(h.main, h.sub);
    auto *map = &single_;
    auto it = single_.end();
    if (route != reply_route::list)
        it = single_.find(h.seq);
    if (it == single_.end() && route != reply_route::single) {
        map = &list_;
        it = list_.find(h.seq);
    }
    if (it == map->end())
        return; // nobody asked for this seq (a late reply to a finished request)
    auto task = it->second;
    if (task->on_reply(h, payload, len)) {
        // The callback may have changed the map, for instance through remote_test_stop, so the old
        // iterator is not used again. The local shared pointer keeps the task alive meanwhile.
        auto again = map->find(h.seq);
        if (again != map->end() && again->second == task)
            map->erase(again);
    }
}

// The maps are emptied before the callbacks run, so a callback that comes back into this object
// cannot disturb the loops.
void conn_media::abandon_all()
{
    auto single = std::move(single_);
    auto list = std::move(list_);
    single_.clear();
    list_.clear();
    for (auto &kv : single)
        kv.second->abandon();
    for (auto &kv : list)
        kv.second->abandon();
}

} // namespace kvnet
