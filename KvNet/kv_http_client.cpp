#include "kv_http_client.h"

#include "KvHostText.h"
#include "http_auth.h"
#include "KvTextCut.h"
#include "kv_net_log.h"
#include "kv_tls.h"
#include "media_login.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <cstdio>
#include <optional>

namespace kv {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

namespace {

constexpr std::uint32_t default_connect_timeout_s = 5;
constexpr std::uint32_t default_request_timeout_s = 15;
constexpr std::uint32_t max_timeout_s = 3599;
constexpr std::size_t debug_text_size = 256;
constexpr const char user_agent[] = "Boost.Beast/266";

class http_err_category_impl : public boost::system::error_category {
public:
    const char *name() const noexcept override { return "http_err_category"; }
    std::string message(int v) const override
    {
        switch (v) {
        case 0: return "operation_success";
        case -1: return "operation_fail";
        case -3: return "scheme_err";
        case -4: return "resolve_err";
        case -5: return "connect_err";
        case -6: return "connect_timeout";
        case -7: return "handshake_err";
        case -8: return "write_err";
        case -9: return "write_timeout";
        case -10: return "read_err";
        case -11: return "read_timeout";
        case -12: return "shutdown_err";
        case -13: return "generate_auth_err";
        case -14: return "new_err";
        case -15: return "app_stopped";
        case -16: return "cert_changed";
        default: return "unknown_err";
        }
    }
};

bool polling_target(const std::string &t) { return t == "/API/Event/Check" || t == "/API/AI/processAlarm/Get"; }

// Deadlines outside 1..3599 s come from callers' settings; they are clamped
// instead of ending the process.
std::uint32_t clamp_timeout(std::uint32_t s) { return s < 1 ? 1 : s > max_timeout_s ? max_timeout_s : s; }

} // namespace

const boost::system::error_category &http_err_category()
{
    static http_err_category_impl c;
    return c;
}
boost::system::error_code make_http_error(http_err e) { return {static_cast<int>(e), http_err_category()}; }

// One exchange: connect, optional TLS handshake, write, read.
class private_client : public std::enable_shared_from_this<private_client> {
public:
    private_client(std::shared_ptr<http_client> owner, client_info info)
        : owner_(std::move(owner)), info_(std::move(info)), hold_(owner_->io_.asio())
    {
        connect_timeout_ = clamp_timeout(info_.connect_timeout ? info_.connect_timeout : default_connect_timeout_s);
        request_timeout_ = clamp_timeout(info_.request_timeout ? info_.request_timeout : default_request_timeout_s);
    }

    bool is_https() const { return info_.is_https != 0; }
    bool closed() const { return closed_; }

    void start()
    {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(request_timeout_);
        hold_.expires_at(std::chrono::steady_clock::time_point::max());
        hold_.async_wait([self = shared_from_this()](const boost::system::error_code &) {});
        connect_socket();
    }

    void reuse(client_info info)
    {
        info_.target = std::move(info.target);
        info_.body = std::move(info.body);
        std::snprintf(info_.dbg_msg, sizeof info_.dbg_msg, "%s", info.dbg_msg);
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(request_timeout_);
        send_request();
    }

    void close()
    {
        if (closed_)
            return;
        closed_ = true;
        hold_.cancel();
        if (owner_->current_.lock().get() == this)
            owner_->current_.reset();
        if (!stream_)
            return;
        boost::system::error_code ec;
        if (busy_ || writing_) {
            tcp_stream().socket().cancel(ec);
            tcp_stream().socket().close(ec);
            return;
        }
        if (stream_->tls) {
            tcp_stream().expires_after(std::chrono::seconds(request_timeout_));
            auto s = stream_;
            stream_->tls->async_shutdown([self = shared_from_this(), s](const boost::system::error_code &) {
                boost::system::error_code e;
                s->tls->next_layer().socket().close(e);
            });
        } else {
            tcp_stream().socket().shutdown(tcp::socket::shutdown_both, ec);
            tcp_stream().socket().close(ec);
        }
    }

private:
    struct stream {
        std::unique_ptr<boost::beast::tcp_stream> plain;
        std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls;
    };
    boost::beast::tcp_stream &tcp_stream() { return stream_->tls ? stream_->tls->next_layer() : *stream_->plain; }

    void connect_socket()
    {
        ++attempt_;
        stream_ = std::make_shared<stream>();
        if (is_https()) {
            stream_->tls = std::make_unique<boost::beast::ssl_stream<boost::beast::tcp_stream>>(owner_->io_.asio(),
                                                                                               ssl_context_g());
            kvnet::set_sni(stream_->tls->native_handle(), owner_->login_.host);
        } else {
            stream_->plain = std::make_unique<boost::beast::tcp_stream>(owner_->io_.asio());
        }
        busy_ = true;
        tcp_stream().expires_after(std::chrono::seconds(connect_timeout_));
        tcp_stream().async_connect(owner_->results_, [self = shared_from_this()](const boost::system::error_code &ec,
                                                                                const tcp::endpoint &) { self->on_connect(ec); });
    }

    void on_connect(const boost::system::error_code &ec)
    {
        busy_ = false;
        if (!owner_->app_running_)
            return finish(make_http_error(app_stopped), {});
        if (ec == boost::beast::error::timeout)
            return finish(make_http_error(connect_timeout), ec);
        if (ec)
            return finish(make_http_error(connect_err), ec);
        if (owner_->login_.extra[0] && !info_.target.empty()) {
            // The record's text fits a 256-byte field: longer texts are cut,
            // at the end of a whole letter (the relay logs it as UTF-8).
            std::string text = info_.target + ", dgb_msg:" + (info_.dbg_msg[0] ? std::string(info_.dbg_msg) : "empty");
            if (text.size() >= debug_text_size)
                text.resize(kvtext::utf8_cut(text, debug_text_size - 1));
            debug_ = kvnet::build_p2p_debug_message(text);
            busy_ = true;
            boost::asio::async_write(tcp_stream().socket(), boost::asio::buffer(debug_),
                                     [self = shared_from_this()](const boost::system::error_code &e, std::size_t) {
                                         self->busy_ = false;
                                         if (e)
                                             return self->finish(make_http_error(write_err), e);
                                         self->after_connect();
                                     });
            return;
        }
        after_connect();
    }

    void after_connect()
    {
        if (!is_https())
            return send_request();
        busy_ = true;
        stream_->tls->async_handshake(boost::asio::ssl::stream_base::client,
                                      [self = shared_from_this()](const boost::system::error_code &ec) {
                                          self->busy_ = false;
                                          if (!self->owner_->app_running_)
                                              return self->finish(make_http_error(app_stopped), {});
                                          if (ec)
                                              return self->finish(make_http_error(handshake_err), ec);
                                          if (!self->owner_->login_.pin_key.empty()) {
                                              std::string fp;
                                              if (kvnet::check_peer_pin(self->stream_->tls->native_handle(),
                                                                        self->owner_->login_.pin_key,
                                                                        fp) == kvnet::pin_result::mismatch)
                                                  return self->finish(make_http_error(cert_changed), {});
                                          }
                                          self->send_request();
                                      });
    }

    void send_request()
    {
        req_.version(11);
        req_.method(owner_->is_post_ ? http::verb::post : http::verb::get);
        req_.target(info_.target);
        req_.set(http::field::host, kvtext::url_host(owner_->login_.host));
        req_.set(http::field::user_agent, user_agent);
        req_.set(http::field::content_type, "application/json");
        if (!owner_->cookie_.empty() && !owner_->csrf_token_.empty()) {
            req_.set(http::field::cookie, owner_->cookie_);
            req_.set("X-csrftoken", owner_->csrf_token_);
        }
        if (!owner_->burn_token_.empty())
            req_.set("x-burn-token", owner_->burn_token_);
        if (owner_->order_device_id_ != 0)
            req_.set("x_order_device_id", std::to_string(owner_->order_device_id_));
        if (owner_->is_post_) {
            req_.body() = info_.body;
            req_.prepare_payload();
        }
        writing_ = true;
        tcp_stream().expires_after(std::chrono::seconds(request_timeout_));
        auto done = [self = shared_from_this()](const boost::system::error_code &ec, std::size_t) { self->on_write(ec); };
        if (stream_->tls)
            http::async_write(*stream_->tls, req_, done);
        else
            http::async_write(*stream_->plain, req_, done);
    }

    void on_write(const boost::system::error_code &ec)
    {
        writing_ = false;
        if (!owner_->app_running_)
            return finish(make_http_error(app_stopped), {});
        if (ec == boost::beast::error::timeout)
            return finish(make_http_error(write_timeout), ec);
        if (ec)
            return finish(make_http_error(write_err), ec);
        parser_.emplace();
        parser_->header_limit(http_header_limit);
        parser_->body_limit(http_body_limit);
        busy_ = true;
        tcp_stream().expires_after(std::chrono::seconds(request_timeout_));
        auto done = [self = shared_from_this()](const boost::system::error_code &e, std::size_t) { self->on_read(e); };
        if (stream_->tls)
            http::async_read(*stream_->tls, buf_, *parser_, done);
        else
            http::async_read(*stream_->plain, buf_, *parser_, done);
    }

    void on_read(const boost::system::error_code &ec)
    {
        busy_ = false;
        if (!owner_->app_running_)
            return finish(make_http_error(app_stopped), {});
        if (ec == boost::beast::error::timeout)
            return finish(make_http_error(read_timeout), ec);
        if (ec)
            return finish(make_http_error(read_err), ec);
        http_response res = parser_->release();
        const int status = static_cast<int>(res.result_int());
        const bool keep = status == 200 && res.keep_alive();
        if (status == 401) {
            const std::string challenge = kvnet::preferred_challenge(res, http::field::www_authenticate);
            std::string auth;
            // A request that carried an answer is answered again only when the
            // device called its nonce stale: that refuses nothing, however
            // often it comes within the request's time. Any other 401 to an
            // answer (or one still stale when that time is up) ends it.
            const auto sent = req_.find(http::field::authorization);
            const bool answerable = sent == req_.end() || (std::chrono::steady_clock::now() < deadline_ &&
                                                           kvnet::stale_nonce_renewed(challenge, std::string(sent->value())));
            const bool ok = !owner_->login_.user.empty() && !owner_->login_.password.empty() && answerable &&
                            kvnet::make_authorization(owner_->login_.user, owner_->login_.password, challenge,
                                                      owner_->is_post_ ? "POST" : "GET", info_.target, auth);
            if (!ok)
                return finish(make_http_error(generate_auth_err), {});
            req_.set(http::field::authorization, auth);
            if (res.keep_alive())
                return send_request();
            boost::system::error_code e;
            tcp_stream().socket().close(e);
            buf_.clear();
            return connect_socket();
        }
        if (!closed_)
            owner_->deliver(res, ec, info_.target);
        if (!keep)
            close();
    }

    void finish(const boost::system::error_code &result, const boost::system::error_code &detail)
    {
        if (!closed_)
            owner_->finish_post(result, detail, info_.target);
        close();
    }

    std::shared_ptr<http_client> owner_;
    client_info info_;
    boost::asio::steady_timer hold_;
    std::shared_ptr<stream> stream_;
    std::vector<std::uint8_t> debug_;
    http::request<http::string_body> req_;
    boost::beast::flat_buffer buf_;
    std::optional<http::response_parser<http::string_body>> parser_;
    int attempt_ = 0;
    bool closed_ = false;
    bool busy_ = false;
    bool writing_ = false;
    std::uint32_t connect_timeout_ = default_connect_timeout_s;
    std::uint32_t request_timeout_ = default_request_timeout_s;
    // The end of the request's time: answers to stale nonces stop there.
    std::chrono::steady_clock::time_point deadline_{};
};

std::shared_ptr<http_client> http_client::create(const char *msg, bool is_post)
{
    return std::shared_ptr<http_client>(new http_client(msg ? msg : "null", is_post));
}

http_client::http_client(const char *msg, bool is_post)
    : io_(kv::net_io_pool::instance().get_io_context()), is_post_(is_post), msg_(msg), resolver_(io_.asio())
{
    empty_response_.version(11);
    empty_response_.result(http::status::ok);
    if (gEnableHttpStatus)
        kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli, "===[ip:null, this:%p]: create http_client, msg:%s\n",
                          static_cast<void *>(this), msg_.c_str());
}

http_client::~http_client()
{
    if (gEnableHttpStatus)
        kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli, "===[ip:%s, this:%p]: destroy http_client\n",
                          ip_label().c_str(), static_cast<void *>(this));
}

void http_client::set_login_param(login_param param)
{
    io_.sync_call([&] {
        if (app_running_)
            return; // a running client keeps its device
        login_ = std::move(param);
        app_running_ = true;
    });
}

void http_client::set_tokens(const std::string &cookie, const std::string &csrf, const std::string &burn, int order_id)
{
    io_.sync_call([&] {
        cookie_ = cookie;
        csrf_token_ = csrf;
        burn_token_ = burn;
        order_device_id_ = order_id;
    });
}

void http_client::async_post(client_info info, http_callback cb) { queue(std::move(info), std::move(cb), false, false); }
void http_client::async_get(client_info info, http_callback cb) { queue(std::move(info), std::move(cb), false, false); }

void http_client::post(client_info info, http_callback cb, bool re_resolve)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
        waiter_ = true;
    }
    queue(std::move(info), std::move(cb), re_resolve, true);
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return signalled_; });
    waiter_ = false;
}

void http_client::queue(client_info info, http_callback cb, bool re_resolve, bool)
{
    auto self = shared_from_this();
    auto step = [self, info = std::move(info), cb = std::move(cb), re_resolve]() mutable {
        self->callback_ = std::move(cb);
        if (re_resolve)
            self->results_ = {};
        if (self->app_running_) {
            self->start_in_loop(std::move(info));
        } else {
            if (gEnableHttpStatus && !polling_target(info.target))
                kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli,
                                  "===[ip:%s, this:%p]: start post(%d):%s, dbg_msg:%s, result:closed because app stopped\n",
                                  self->ip_label().c_str(), static_cast<void *>(self.get()), int(info.is_https),
                                  info.target.c_str(), info.dbg_msg[0] ? info.dbg_msg : "empty");
            self->finish_post(make_http_error(app_stopped), {}, info.target);
        }
    };
    if (io_.running_in_this_thread())
        step();
    else
        boost::asio::post(io_.asio(), std::move(step));
}

void http_client::start_in_loop(client_info info)
{
    auto cur = current_.lock();
    const char *how = !results_.empty() && cur && !cur->closed() && cur->is_https() == (info.is_https != 0)
                          ? "send_request"
                          : !results_.empty() ? "connect_socket" : "async_resolve";
    if (gEnableHttpStatus && !polling_target(info.target))
        kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli, "===[ip:%s, this:%p]: start post(%d):%s, dbg_msg:%s, %s\n",
                          ip_label().c_str(), static_cast<void *>(this), int(info.is_https), info.target.c_str(),
                          info.dbg_msg[0] ? info.dbg_msg : "empty", how);
    if (how[0] == 's') {
        cur->reuse(std::move(info));
        return;
    }
    if (!results_.empty()) {
        new_exchange(std::move(info));
        return;
    }
    auto self = shared_from_this();
    auto shared_info = std::make_shared<client_info>(std::move(info));
    resolver_.async_resolve(login_.host, std::to_string(login_.port),
                            [self, shared_info](const boost::system::error_code &ec, tcp::resolver::results_type r) {
                                if (!self->app_running_)
                                    return self->finish_post(make_http_error(app_stopped), {}, shared_info->target);
                                if (ec)
                                    return self->finish_post(make_http_error(resolve_err), ec, shared_info->target);
                                self->results_ = r;
                                self->new_exchange(std::move(*shared_info));
                            });
}

void http_client::new_exchange(client_info info)
{
    if (auto cur = current_.lock())
        cur->close();
    auto ex = std::make_shared<private_client>(shared_from_this(), std::move(info));
    current_ = ex;
    ex->start();
}

void http_client::release_waiter()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiter_) {
        signalled_ = true;
        cv_.notify_all();
    }
}

void http_client::deliver(http_response &res, const boost::system::error_code &detail, const std::string &target)
{
    bool called = false;
    if (callback_) {
        auto cb = std::move(callback_);
        callback_ = nullptr;
        cb(make_http_error(operation_success), detail, res);
        called = true;
    }
    release_waiter();
    if (gEnableHttpStatus) {
        const int status = static_cast<int>(res.result_int());
        if (status == 200) {
            if (!polling_target(target))
                kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli,
                                  "===[ip:%s, this:%p]: stop post:%s, callback data:%d===<%d>, send_to_app:%d\n",
                                  ip_label().c_str(), static_cast<void *>(this), target.c_str(), status,
                                  int(res.body().size()), called ? 1 : 0);
        } else {
            const std::string &body = res.body();
            const std::string head = body.empty() ? "empty body" : body.substr(0, kvtext::utf8_cut(body, 255));
            kvnet::log_status(kvnet::log_err, kvnet::log_cat_http_cli,
                              "===[ip:%s, this:%p]: stop post:%s, callback data:%d===<%s>, send_to_app:%d\n",
                              ip_label().c_str(), static_cast<void *>(this), target.c_str(), status, head.c_str(),
                              called ? 1 : 0);
        }
    }
}

void http_client::finish_post(const boost::system::error_code &result, const boost::system::error_code &detail,
                              const std::string &target)
{
    bool called = false;
    if (callback_) {
        auto cb = std::move(callback_);
        callback_ = nullptr;
        http_response empty = empty_response_;
        cb(result, detail, empty);
        called = true;
    }
    release_waiter();
    if (gEnableHttpStatus)
        kvnet::log_status(kvnet::log_err, kvnet::log_cat_http_cli,
                          "===[ip:%s, this:%p]: stop post:%s, callback fail:%s===<%d-%s>, send_to_app:%d\n",
                          ip_label().c_str(), static_cast<void *>(this), target.c_str(), result.message().c_str(),
                          detail.value(), detail.message().c_str(), called ? 1 : 0);
}

void http_client::stop(const char *msg, bool drop_callback)
{
    if (gEnableHttpStatus)
        kvnet::log_status(kvnet::log_info, kvnet::log_cat_http_cli, "===[ip:null, this:%p]: stop http client, msg:%s\n",
                          static_cast<void *>(this), msg ? msg : "null");
    io_.sync_call([this, drop_callback] {
        if (drop_callback)
            callback_ = nullptr;
        app_running_ = false;
        finish_post(make_http_error(app_stopped), {}, "null");
        if (auto cur = current_.lock())
            cur->close();
        current_.reset();
    });
}

} // namespace kv
