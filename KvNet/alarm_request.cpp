#include "alarm_request.h"

#include "KvHostText.h"
#include "kv_net_log.h"
#include "kv_tls.h"
#include "media_session_common.h"
#include "task_pool.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <json/json.h>

#include <sys/socket.h>

#include <cstring>
#include <sstream>

namespace kvnet {

namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using Impl = CAlarmRequestInfoWrapper::CAlarmRequestImpl;
using ImplHttp = Impl::CAlarmRequestImplHttp;
using Impl9000 = Impl::CAlarmRequestImpl9000;

namespace {

bool has_member(const Json::Value &data, const char *key)
{
    if (!data.isObject())
        return false;
    const Json::Value *v = data.find(key, key + std::strlen(key));
    return v && !v->isNull();
}

void *status_arg(std::uintptr_t status) { return reinterpret_cast<void *>(status); }

} // namespace

bool parse_alarm_body(const std::string &body, std::string &text, std::uint8_t &report_type)
{
    Json::CharReaderBuilder rb;
    Json::Value root;
    std::string errs;
    std::istringstream in(body);
    if (!Json::parseFromStream(rb, in, &root, &errs) || !root.isObject())
        return false;
    const Json::Value &data = root["data"];
    if (data.isNull() || ((data.isObject() || data.isArray()) && data.empty()))
        return false;
    Json::StreamWriterBuilder wb;
    text = Json::writeString(wb, data);
    if (has_member(data, "FaceInfo"))
        report_type = report_type_face;
    else if (has_member(data, "SnapedObjInfo"))
        report_type = report_type_object;
    else if (has_member(data, "PlateInfo"))
        report_type = report_type_plate;
    else
        report_type = report_type_other;
    return true;
}

http::request<http::empty_body> build_alarm_poll_request(const std::string &ip, const std::string &cookie,
                                                         const std::string &token)
{
    http::request<http::empty_body> req;
    req.method(http::verb::post);
    req.target(alarm_poll_target);
    req.version(11);
    req.set(http::field::host, kvtext::url_host(ip));
    req.set(http::field::user_agent, alarm_user_agent);
    if (!cookie.empty() && !token.empty()) {
        req.set(http::field::cookie, cookie);
        req.set("X-csrftoken", token);
    }
    return req;
}

void build_alarm_subscribe_payload(std::uint32_t login_value, std::uint8_t *payload)
{
    std::memset(payload, 0, alarm_subscribe_payload_size);
    payload[4] = alarm_subscribe_kind;
    put_u32(payload + 8, login_value);
}

// ---- handle -------------------------------------------------------------

CAlarmRequestInfoWrapper::CAlarmRequestInfoWrapper(DevConnection *conn)
    : impl(std::make_shared<CAlarmRequestImpl>(conn)), connection(conn)
{
}

CAlarmRequestInfoWrapper::~CAlarmRequestInfoWrapper() = default;

// ---- supervisor ---------------------------------------------------------

Impl::CAlarmRequestImpl(DevConnection *connection)
    : connection_(connection), io_(connection->io()), timer_(io_.asio())
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_important, "===[ip:null, this:%p]: create CAlarmRequestImpl\n",
                   static_cast<void *>(this));
}

Impl::~CAlarmRequestImpl()
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_important, "===[ip:null, this:%p]: destroy CAlarmRequestImpl\n",
                   static_cast<void *>(this));
}

bool Impl::Start(const AlarmRequestInfo &info)
{
    data_callback_ = info.data_callback;
    status_callback_ = info.status_callback;
    user_ = info.user;
    auto self = shared_from_this();
    auto step = [self] {
        self->running_ = true;
        self->arm();
    };
    if (io_.running_in_this_thread())
        step();
    else
        boost::asio::post(io_.asio(), step);
    return true;
}

void Impl::arm()
{
    timer_.expires_after(scaled_ms(alarm_tick_ms));
    timer_.async_wait([self = shared_from_this()](const boost::system::error_code &ec) { self->handle_timer(ec); });
}

void Impl::handle_timer(const boost::system::error_code &ec)
{
    if (!running_ || ec)
        return;
    if (!http_ && !media_ && connection_->login_event().is_set() && connection_->logged_in()) {
        auto self = shared_from_this();
        if (connection_->IsMediaConnection()) {
            media_ = std::make_shared<CAlarmRequestImpl9000>(self, connection_, data_callback_, status_callback_,
                                                             user_);
            media_->Start();
        } else {
            http_ = std::make_shared<CAlarmRequestImplHttp>(self, connection_, io_, data_callback_, status_callback_,
                                                            user_);
            http_->start_in_loop();
        }
    }
    arm();
}

void Impl::Stop()
{
    auto self = shared_from_this();
    io_.sync_call([self] {
        self->running_ = false;
        self->timer_.cancel();
        if (self->http_) {
            self->http_->close();
            self->http_.reset();
        }
        if (self->media_) {
            self->media_->Stop();
            self->media_.reset();
        }
    });
}

void Impl::drop_http(const CAlarmRequestImplHttp *route)
{
    if (http_.get() == route)
        http_.reset();
}

void Impl::drop_media(const CAlarmRequestImpl9000 *route)
{
    if (media_.get() == route)
        media_.reset();
}

// ---- HTTP route ---------------------------------------------------------

ImplHttp::CAlarmRequestImplHttp(const std::shared_ptr<CAlarmRequestImpl> &supervisor, DevConnection *connection,
                                kv::io_context &io, KvNetAlarmRequestInfoDataCallbackFun data_callback,
                                KvNetAlarmRequestStatusCallbackFun status_callback, void *user)
    : supervisor_(supervisor), connection_(connection), io_(io), resolver_(io.asio()), plain_(io.asio()),
      data_callback_(data_callback), status_callback_(status_callback), user_(user)
{
}

ImplHttp::~CAlarmRequestImplHttp() = default;

boost::beast::tcp_stream &ImplHttp::tcp_layer() { return tls_ ? tls_->next_layer() : plain_; }

void ImplHttp::report_status(std::uintptr_t status)
{
    if (status_callback_)
        status_callback_(status_arg(status), user_);
}

void ImplHttp::start_in_loop()
{
    bool enc = false;
    std::uint32_t login_type = 0;
    connection_->GetLoginInfo(cookie_, token_, ip_, port_, https_, enc, login_type);
    device_key_ = connection_->Info().device_key();

    req_ = build_alarm_poll_request(ip_, cookie_, token_);
    if (https_) {
        tls_ = std::make_unique<boost::beast::ssl_stream<boost::beast::tcp_stream>>(
            io_.asio(), ssl_context_manager::instance().context());
        set_sni(tls_->native_handle(), ip_);
    }
    active_ = true;
    resolver_.async_resolve(ip_, std::to_string(port_),
                            [self = shared_from_this()](const boost::system::error_code &ec,
                                                        const tcp::resolver::results_type &r) {
                                self->on_resolve(ec, r);
                            });
}

void ImplHttp::on_resolve(const boost::system::error_code &ec, const tcp::resolver::results_type &r)
{
    if (!active_)
        return;
    if (ec) {
        on_fail();
        return;
    }
    tcp_layer().expires_after(scaled_ms(alarm_connect_timeout_ms));
    tcp_layer().async_connect(r, [self = shared_from_this()](const boost::system::error_code &e,
                                                             const tcp::endpoint &) { self->on_connect(e); });
}

void ImplHttp::on_connect(const boost::system::error_code &ec)
{
    if (!active_)
        return;
    if (ec) {
        on_fail();
        return;
    }
    if (!tls_) {
        report_status(alarm_status_subscribed);
        write_req();
        return;
    }
    tls_->async_handshake(boost::asio::ssl::stream_base::client,
                          [self = shared_from_this()](const boost::system::error_code &e) { self->on_handshake(e); });
}

void ImplHttp::on_handshake(const boost::system::error_code &ec)
{
    if (!active_)
        return;
    if (ec) {
        on_fail();
        return;
    }
    // The session cookie and token go only to the certificate this device
    // showed at its login.
    std::string fp;
    const pin_result pr = check_peer_pin(tls_->native_handle(), device_key_, fp);
    if (pr == pin_result::mismatch || pr == pin_result::no_certificate) {
        on_fail();
        return;
    }
    report_status(alarm_status_subscribed);
    write_req();
}

void ImplHttp::write_req()
{
    if (!active_)
        return;
    res_ = {};
    buffer_.consume(buffer_.size());
    tcp_layer().expires_after(scaled_ms(alarm_reply_timeout_ms));
    auto done = [self = shared_from_this()](const boost::system::error_code &ec, std::size_t) { self->on_write(ec); };
    if (tls_)
        http::async_write(*tls_, req_, done);
    else
        http::async_write(plain_, req_, done);
}

void ImplHttp::on_write(const boost::system::error_code &ec)
{
    if (!active_)
        return;
    if (ec) {
        on_fail();
        return;
    }
    tcp_layer().expires_after(scaled_ms(alarm_reply_timeout_ms));
    auto done = [self = shared_from_this()](const boost::system::error_code &e, std::size_t) { self->on_read(e); };
    if (tls_)
        http::async_read(*tls_, buffer_, res_, done);
    else
        http::async_read(plain_, buffer_, res_, done);
}

void ImplHttp::on_read(const boost::system::error_code &ec)
{
    if (!active_)
        return;
    if (ec) {
        on_fail();
        return;
    }
    const bool ok = res_.result_int() == 200;
    if (ok && !res_.body().empty() && data_callback_)
        parse_body(res_.body());
    if (!active_)
        return;
    if (ok && res_.keep_alive())
        write_req();
    else
        on_fail();
}

bool ImplHttp::parse_body(const std::string &body)
{
    std::string text;
    KvReportHeadOut head{};
    if (!parse_alarm_body(body, text, head.report_type))
        return false;
    if (data_callback_)
        data_callback_(text.c_str(), static_cast<int>(text.size()), &head, user_);
    return true;
}

void ImplHttp::on_fail()
{
    if (active_)
        report_status(alarm_status_ended);
    if (auto sup = supervisor_.lock())
        sup->drop_http(this);
    close();
}

void ImplHttp::close()
{
    if (!active_)
        return;
    active_ = false;
    boost::system::error_code ec;
    resolver_.cancel();
    tcp_layer().socket().shutdown(tcp::socket::shutdown_both, ec);
    tcp_layer().socket().close(ec);
}

// ---- media route --------------------------------------------------------

Impl9000::CAlarmRequestImpl9000(const std::shared_ptr<CAlarmRequestImpl> &supervisor, DevConnection *connection,
                                KvNetAlarmRequestInfoDataCallbackFun data_callback,
                                KvNetAlarmRequestStatusCallbackFun status_callback, void *user)
    : supervisor_(supervisor), connection_(connection), socket_(connection, "alarm"), data_callback_(data_callback),
      status_callback_(status_callback), user_(user)
{
}

Impl9000::~CAlarmRequestImpl9000() { socket_.CloseSocket(__LINE__); }

bool Impl9000::Start()
{
    const login_info info = connection_->Info();
    login_value_ = info.login_value;
    encrypt_mode_ = info.encrypt_mode;
    head_flags_ = info.head_flags;
    ip_ = info.ip;
    port_ = static_cast<std::uint16_t>(info.port);
    log_tag_ = connection_->log_tag();
    kv_route_ = connection_login_type(connection_) == kv_route_login_type;
    running_ = true;
    auto *arg = new std::shared_ptr<CAlarmRequestImpl9000>(shared_from_this());
    if (task_add(&Impl9000::AlarmRequest9000Callabck, arg) != 0) {
        delete arg;
        return false;
    }
    return true;
}

void Impl9000::AlarmRequest9000Callabck(void *arg)
{
    std::shared_ptr<CAlarmRequestImpl9000> self;
    {
        std::unique_ptr<std::shared_ptr<CAlarmRequestImpl9000>> held(static_cast<std::shared_ptr<CAlarmRequestImpl9000> *>(arg));
        self = *held;
    }
    self->run();
}

void Impl9000::report_status(std::uintptr_t status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_callback_)
        status_callback_(status_arg(status), user_);
}

bool Impl9000::subscribe()
{
    if (!socket_.Socket(ip_.c_str(), port_, log_tag_.c_str(), true))
        return false;
    if (!(socket_.SetSendTimeout(scaled(alarm_send_timeout_ms)) && socket_.SetRecvTimeout(scaled(alarm_recv_timeout_ms)) &&
          socket_.SetSockOpt(SO_RCVBUF, alarm_rcvbuf_bytes, SOL_SOCKET) &&
          socket_.ConnectTimeout(scaled(alarm_connect_timeout_ms))))
        return false;
    if (!running_)
        return false;
    MsgHeadWrap h;
    h.flags = head_flags_ & flags_coding_mask;
    h.ack = 0;
    h.main = main_alarm_subscribe;
    h.sub = 0;
    h.size = alarm_subscribe_payload_size;
    h.seq = next_stream_msg_seq();
    std::uint8_t payload[alarm_subscribe_payload_size];
    build_alarm_subscribe_payload(login_value_, payload);
    MsgBuf answer;
    if (!socket_.SendAndRecvMsg(h, payload, answer, true, kv_route_, "[normal]/API/AI/processAlarm/Get"))
        return false;
    return answer.head.main == h.main && answer.head.sub == h.sub && answer.head.seq == h.seq && answer.head.ack == 0;
}

void Impl9000::deliver(const std::uint8_t *frame, std::size_t len)
{
    if (len <= frame_head_size || frame[frame_type_offset] != 'I')
        return;
    KvReportHeadOut head;
    std::memcpy(&head, frame + alarm_report_head_offset, sizeof head);
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_callback_)
        data_callback_(reinterpret_cast<const char *>(frame + frame_head_size), static_cast<int>(len - frame_head_size),
                       &head, user_);
}

void Impl9000::receive()
{
    FrameBuf fb;
    PackBuf pack;
    while (running_) {
        if (encrypt_mode_ == std::uint32_t(mode_srp_gcm)) {
            std::uint16_t inner_main = 0;
            if (!socket_.RecvFrameV1(fb, &inner_main))
                break;
            if (inner_main != 0)
                continue;
            deliver(fb.frame(), fb.frame_length());
        } else {
            if (!socket_.RecvPack(pack))
                break;
            if (fb.addPack(pack, true))
                deliver(fb.frame(), fb.frame_length());
        }
    }
}

void Impl9000::run()
{
    if (running_ && subscribe()) {
        report_status(alarm_status_subscribed);
        receive();
    }
    report_status(alarm_status_ended);
    if (auto sup = supervisor_.lock()) {
        std::weak_ptr<CAlarmRequestImpl> weak = sup;
        const CAlarmRequestImpl9000 *me = this;
        boost::asio::post(sup->io().asio(), [weak, me] {
            if (auto s = weak.lock())
                s->drop_media(me);
        });
    }
}

void Impl9000::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        data_callback_ = nullptr;
        status_callback_ = nullptr;
    }
    socket_.KillSocket(__LINE__);
}

} // namespace kvnet

// ---- C interface ----------------------------------------------------------

extern "C" void *KvNetStartAlarmRequestInfo(void *connection, const AlarmRequestInfo *info)
{
    if (!connection || !info)
        return nullptr;
    auto *wrapper = new kvnet::CAlarmRequestInfoWrapper(static_cast<kvnet::DevConnection *>(connection));
    if (!wrapper->impl->Start(*info)) {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

extern "C" void KvNetStopAlarmRequestInfo(void **request)
{
    if (!request || !*request)
        return;
    auto *wrapper = static_cast<kvnet::CAlarmRequestInfoWrapper *>(*request);
    wrapper->impl->Stop();
    delete wrapper;
    *request = nullptr;
}

extern "C" void KvNetAlarmSubscribe(void *, int) {}
