#include "conn_http.h"

#include "KvHostText.h"
#include "http_auth.h"
#include "kv_json.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "kv_tls.h"
#include "media_login.h"
#include "session_conn.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/url/parse.hpp>
#include <json/json.h>

#include <chrono>
#include <sstream>

namespace kvnet {

namespace http = boost::beast::http;

namespace {

constexpr int http_step_timeout_ms = 15000;
constexpr int read_timeout_ms = 30000;
constexpr int logout_timeout_ms = 3000;
constexpr int heartbeat_period_ms = 10000;
constexpr const char http_user_agent[] = "Boost.Beast/266";
constexpr const char http_loopback[] = "127.0.0.1";

std::string compact(const Json::Value &v)
{
    Json::StreamWriterBuilder wb;
    wb["indentation"] = "";
    wb["commentStyle"] = "None";
    return Json::writeString(wb, v);
}

Json::Int64 jint(const Json::Value &o, const char *k)
{
    const Json::Value &v = o[k];
    return v.isInt64() ? v.asInt64() : v.isUInt64() ? static_cast<Json::Int64>(v.asUInt64()) : 0;
}

int oem_number(const std::string &code)
{
    static const struct { const char *code; int number; } table[] = {
        {"B09", 116}, {"B14", 144}, {"B25", 148}, {"B07", 221}, {"C61", 199}, {"Z52", 313},
        {"E41-6", 43}, {"V18", 142}, {"C13", 253}, {"B06", 440}, {"tarvex", 378},
    };
    for (const auto &e : table)
        if (code == e.code)
            return e.number;
    return 0;
}

bool keep_alive(const http::response<http::string_body> &r) { return r.keep_alive(); }

conn_http_or_https::write_hook &main_write_hook()
{
    static conn_http_or_https::write_hook hook;
    return hook;
}

} // namespace

std::string first_event_check_body(const std::string &subscription)
{
    Json::Value v;
    v["version"] = "1.0";
    v["data"] = subscription;
    return compact(v);
}

std::string follow_event_check_body(const std::string &reply_body, const std::string &subscription)
{
    Json::Value reply;
    parse_json(reply_body, reply);
    const Json::Value d = reply.isObject() && reply["data"].isObject() ? reply["data"] : Json::Value(Json::objectValue);
    Json::Value v;
    v["version"] = "1.0";
    Json::Value &o = v["data"];
    o["reader_id"] = jint(d, "reader_id");
    o["sequence"] = jint(d, "sequence");
    o["lap_number"] = jint(d, "lap_number");
    o["plus_eventchk"] = "eventAiPushPic";
    o["subscribe_record_sign"] = true;
    o["subscribe_intelligence"] = true;
    if (subscription.empty()) {
        Json::Value all(Json::arrayValue);
        all.append("all");
        Json::Value item;
        item["event"] = all;
        o["ext_data"]["subscribe_type"].append(item);
    } else {
        Json::Value sub;
        if (!parse_json(subscription, sub))
            return {};
        if (sub.isObject() && sub.isMember("ext_data") && !sub["ext_data"].isNull() &&
            !(sub["ext_data"].isString() && sub["ext_data"].asString().empty()))
            o["ext_data"] = sub["ext_data"];
    }
    return compact(v);
}

std::string login_body(const std::string &oem_code, const std::string &remote_terminal_info,
                       const std::string &register_hash)
{
    Json::Value v;
    Json::Value d(Json::objectValue);
    if (const int n = oem_number(oem_code))
        d["oem_type"] = Json::UInt(n);
    if (!remote_terminal_info.empty())
        d["remote_terminal_info"] = remote_terminal_info;
    if (!register_hash.empty())
        d["register_uid"] = register_hash;
    v["data"] = d.empty() ? Json::Value() : d;
    Json::StreamWriterBuilder wb;
    return Json::writeString(wb, v);
}

conn_http_or_https::conn_http_or_https(session_conn *owner, kv::io_context &io, bool is_https)
    : owner_(owner), io_(io), is_https_(is_https), resolver_(io.asio()), heartbeat_timer_(io.asio())
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create conn_http_or_https\n",
                   static_cast<void *>(this));
}

conn_http_or_https::~conn_http_or_https()
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy conn_http_or_https\n",
                   static_cast<void *>(this));
}

void conn_http_or_https::start(const login_info &info)
{
    info_ = info;
    info_.cookie.clear();
    info_.token.clear();
    is_https_ = info_.protocol == "https";
    {
        std::lock_guard<std::mutex> lock(event_mutex_);
        subscription_ = info_.event_check_ext;
    }
    for (auto &c : ch_) {
        c.req = {};
        c.req.version(11);
        c.req.method(http::verb::post);
        c.req.set(http::field::host, kvtext::url_host(info_.ip));
        c.req.set(http::field::user_agent, http_user_agent);
        c.req.set(http::field::content_type, "application/json");
    }
    auto self = shared_from_this();
    resolving_ = true;
    resolver_.async_resolve(info_.ip, std::to_string(info_.port),
                            [self](const boost::system::error_code &ec, boost::asio::ip::tcp::resolver::results_type r) {
                                self->resolving_ = false;
                                if (self->stopped_)
                                    return;
                                if (ec) {
                                    self->fail(ec, "on_resolve err");
                                    return;
                                }
                                self->endpoints_ = r;
                                self->open_stream(main_s);
                                self->open_stream(range_s);
                            });
}

void conn_http_or_https::set_main_write_hook(write_hook hook) { main_write_hook() = std::move(hook); }

void conn_http_or_https::set_check_even(const std::string &text)
{
    Json::Value v;
    std::lock_guard<std::mutex> lock(event_mutex_);
    subscription_.clear();
    if (parse_json(text, v))
        subscription_ = text;
}

void conn_http_or_https::open_stream(which w)
{
    channel &c = ch_[w];
    if (w != range_s)
        c.stages.clear();
    if (!c.s) {
        auto s = std::make_shared<stream>();
        if (is_https_) {
            s->tls = std::make_unique<boost::beast::ssl_stream<boost::beast::tcp_stream>>(
                io_.asio(), ssl_context_manager::instance().context());
            set_sni(s->tls->native_handle(), info_.ip);
        } else {
            s->plain = std::make_unique<boost::beast::tcp_stream>(io_.asio());
        }
        c.s = s;
    }
    if (info_.kv_route) {
        const char *label = w == main_s ? main_stage_label() : w == range_s ? "[conn] login_range" : "[conn] heart_beat";
        c.s->debug_msg = build_p2p_debug_message(label);
        if (w == main_s)
            writing_ = true;
    }
    auto s = c.s;
    s->tcp().expires_after(scaled_ms(http_step_timeout_ms));
    auto self = shared_from_this();
    s->tcp().async_connect(endpoints_, [self, w, s](const boost::system::error_code &ec,
                                                    const boost::asio::ip::tcp::endpoint &) { self->on_connect(w, s, ec); });
}

const char *conn_http_or_https::main_stage_label() const
{
    // The login sent again with its answer to the challenge is told apart.
    if (stage_ == stage_login_first && login_second_)
        return "[conn] login_second";
    return conn_stage_name(stage_);
}

bool conn_http_or_https::stale(which w, const std::shared_ptr<stream> &s)
{
    if (ch_[w].s == s)
        return false;
    boost::system::error_code ec;
    s->tcp().socket().close(ec);
    return true;
}

void conn_http_or_https::on_connect(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec)
{
    if (stopped_ || stale(w, s))
        return;
    if (w == main_s)
        writing_ = false;
    if (ec) {
        fail(ec, "on_connect err");
        return;
    }
    auto self = shared_from_this();
    auto after_debug = [self, w, s] {
        if (self->is_https_) {
            s->tcp().expires_after(scaled_ms(http_step_timeout_ms));
            s->tls->async_handshake(boost::asio::ssl::stream_base::client,
                                    [self, w, s](const boost::system::error_code &e) { self->on_handshake(w, s, e); });
        } else {
            if (w == main_s)
                self->writing_ = false;
            self->first_request(w);
        }
    };
    if (!s->debug_msg.empty()) {
        if (w == main_s)
            writing_ = true;
        boost::asio::async_write(s->tcp().socket(), boost::asio::buffer(s->debug_msg),
                                 [self, w, s, after_debug](const boost::system::error_code &e, std::size_t) {
                                     if (self->stopped_ || self->stale(w, s))
                                         return;
                                     if (e) {
                                         self->fail(e, "write p2p_kv_dbg_msg err");
                                         return;
                                     }
                                     after_debug();
                                 });
        return;
    }
    after_debug();
}

void conn_http_or_https::on_handshake(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec)
{
    if (stopped_ || stale(w, s))
        return;
    if (ec) {
        fail(ec, "on_handshake err");
        return;
    }
    std::string fp;
    const pin_result pr = check_peer_pin(s->tls->native_handle(), info_.device_key(), fp);
    if (pr == pin_result::mismatch || pr == pin_result::no_certificate) {
        // A different certificate than the one this device showed before:
        // someone may sit in between. The user has to confirm the new one.
        // The report names the pin's key and the new fingerprint so that the
        // user can compare it with the pinned one before trusting it.
        if (owner_) {
            Json::Value d(Json::objectValue);
            d["device_key"] = info_.device_key();
            d["fingerprint"] = fp;
            Json::StreamWriterBuilder compact;
            compact["indentation"] = "";
            std::string detail = Json::writeString(compact, d);
            owner_->LoginStatusFunc(KvNetCertificateChanged, {}, "certificate changed", &detail[0]);
        }
        fail(boost::asio::error::access_denied, "on_handshake err");
        return;
    }
    if (pr == pin_result::unpinned)
        fingerprint_ = fp;
    if (w == main_s)
        writing_ = false;
    first_request(w);
}

void conn_http_or_https::first_request(which w)
{
    if (w == main_s) {
        send_main();
    } else if (w == heartbeat_s) {
        send_heartbeat(true);
    } else {
        prepare(range_s, "/API/Login/Range", std::string());
        ch_[range_s].stages.push_back(stage_login_range);
        write(range_s, true);
    }
}

void conn_http_or_https::prepare(which w, const std::string &target, const std::string &body)
{
    request &r = ch_[w].req;
    r.target(target);
    r.body() = body;
    r.prepare_payload();
    if (!info_.cookie.empty() && !info_.token.empty()) {
        r.set(http::field::cookie, info_.cookie);
        r.set("X-csrftoken", info_.token);
        r.erase(http::field::authorization);
    }
}

void conn_http_or_https::send_main()
{
    channel &c = ch_[main_s];
    switch (stage_) {
    case stage_login_first:
        prepare(main_s, "/API/Web/Login", login_body(info_.oem_code, info_.remote_terminal_info, info_.register_hash));
        stage_ = stage_device_info;
        c.stages.push_back(stage_login_first);
        break;
    case stage_device_info: {
        boost::system::error_code ec;
        const auto remote = c.s->tcp().socket().remote_endpoint(ec);
        if (owner_ && !ec)
            owner_->register_p2p_mode_listen({}, this, remote.port(), class_transport);
        std::string body;
        if (info_.support_new_schedule) {
            Json::Value v;
            v["version"] = "1.0";
            v["data"]["support_new_schedule"] = true;
            body = Json::writeString(Json::StreamWriterBuilder(), v);
        }
        prepare(main_s, "/API/Login/DeviceInfo/Get", body);
        stage_ = stage_channel_info;
        c.stages.push_back(stage_device_info);
        break;
    }
    case stage_channel_info:
        prepare(main_s, "/API/Login/ChannelInfo/Get", std::string());
        stage_ = stage_event_check;
        c.stages.push_back(stage_channel_info);
        break;
    default: {
        std::string body;
        {
            std::lock_guard<std::mutex> lock(event_mutex_);
            if (body_pending_) {
                if (!first_body_built_ || c.stages.empty()) {
                    event_body_ = first_event_check_body(subscription_);
                    first_body_built_ = true;
                } else if (!writing_) {
                    read(main_s);
                    return;
                }
            }
            body = event_body_;
        }
        prepare(main_s, is_switch_ ? "/API/switch/Event/Check" : "/API/Event/Check", body);
        c.stages.push_back(stage_event_check);
        break;
    }
    }
    write(main_s, true);
}

void conn_http_or_https::write(which w, bool read_after)
{
    auto s = ch_[w].s;
    if (!s)
        return;
    s->tcp().expires_after(scaled_ms(http_step_timeout_ms));
    if (w == main_s) {
        writing_ = true;
        request_in_write_ = true;
        if (main_write_hook())
            main_write_hook()(*this, std::string(ch_[w].req.target()));
    }
    auto self = shared_from_this();
    auto done = [self, w, s, read_after](const boost::system::error_code &ec, std::size_t) {
        self->on_write(w, s, read_after, ec);
    };
    if (s->tls)
        http::async_write(*s->tls, ch_[w].req, done);
    else
        http::async_write(*s->plain, ch_[w].req, done);
}

void conn_http_or_https::on_write(which w, std::shared_ptr<stream> s, bool read_after, const boost::system::error_code &ec)
{
    if (w == main_s && ch_[main_s].s == s) {
        request_in_write_ = false;
        if (logout_after_write_) {
            logout_after_write_ = false;
            writing_ = false;
            if (ec) {
                close_stream(main_s);
                return;
            }
            // The device answers the request just written: its reply is read
            // before the link closes. A link closed under that reply is
            // reset, and the device may then drop the log-out behind it.
            if (read_after && !main_read_pending_)
                read(main_s);
            send_logout();
            return;
        }
    }
    if (stopped_ || stale(w, s))
        return;
    if (w == main_s) {
        writing_ = false;
        if (stage_ == stage_channel_info) {
            if (ec) {
                fail(ec, "on_write err");
                return;
            }
            // The channel request follows the device request on the same
            // connection before the first reply is read.
            send_main();
            return;
        }
    }
    if (ec) {
        fail(ec, "on_write err");
        return;
    }
    if (read_after)
        read(w);
}

void conn_http_or_https::read(which w)
{
    auto s = ch_[w].s;
    if (!s)
        return;
    ch_[w].res = {};
    if (w == main_s)
        main_read_pending_ = true;
    s->tcp().expires_after(scaled_ms(read_timeout_ms));
    auto self = shared_from_this();
    auto done = [self, w, s](const boost::system::error_code &ec, std::size_t) { self->on_read(w, s, ec); };
    if (s->tls)
        http::async_read(*s->tls, ch_[w].buf, ch_[w].res, done);
    else
        http::async_read(*s->plain, ch_[w].buf, ch_[w].res, done);
}

void conn_http_or_https::on_read(which w, std::shared_ptr<stream> s, const boost::system::error_code &ec)
{
    if (w == main_s && (ch_[main_s].s == s || !ch_[main_s].s))
        main_read_pending_ = false;
    if (stopped_ || stale(w, s))
        return;
    channel &c = ch_[w];
    int stage = 0;
    if (!c.stages.empty()) {
        stage = c.stages.front();
        c.stages.pop_front();
    }
    if (ec) {
        fail(ec, "on_read err");
        return;
    }
    if (w == range_s) {
        bool sw = false;
        range_answered_ = true;
        if (owner_)
            owner_->LoginStatusFunc(int(c.res.result_int()), c.res.body(), stage_login_range, info_.cookie, info_.token, sw);
        if (stopped_)
            return;
        close_stream(range_s);
        // A login reply that came first is handled now that the device has
        // said whether it awaits its first password.
        const int held = held_login_stage_;
        held_login_stage_ = 0;
        if (held != 0 && ch_[main_s].s)
            on_main_reply(held);
        return;
    }
    if (w == heartbeat_s) {
        on_heartbeat_reply(stage);
        return;
    }
    if (stage == stage_login_first && !range_answered_) {
        // Its refusal or success would be reported before the range reply
        // could stop the login of a device without a password yet.
        held_login_stage_ = stage;
        return;
    }
    on_main_reply(stage);
}

void conn_http_or_https::on_main_reply(int stage)
{
    channel &c = ch_[main_s];
    const int status = static_cast<int>(c.res.result_int());
    const std::string body = c.res.body();
    bool report = owner_ != nullptr;
    bool close_after = !keep_alive(c.res);
    bool go_on = true;
    std::string error_text;
    if (status == 200 && stage == stage_event_check) {
        if (body.empty()) {
            error_text = "event_check empty";
            close_after = true;
            go_on = false;
            report = false;
        } else {
            std::string sub;
            {
                std::lock_guard<std::mutex> lock(event_mutex_);
                sub = subscription_;
            }
            Json::Value v;
            if (parse_json(body, v)) {
                const std::string next = follow_event_check_body(body, sub);
                if (!next.empty()) {
                    std::lock_guard<std::mutex> lock(event_mutex_);
                    event_body_ = next;
                    body_pending_ = false;
                }
            }
        }
    } else if (status == 200 && stage == stage_login_first) {
        const std::string cookie(c.res[http::field::set_cookie]);
        const std::string token(c.res["X-csrftoken"]);
        if (cookie.empty() || token.empty()) {
            error_text = "cookie or token empty";
            close_after = true;
            go_on = false;
            report = false;
        } else {
            info_.cookie = cookie;
            info_.token = token;
            // The first certificate a device shows at a successful login is the one trusted later.
            if (!fingerprint_.empty()) {
                cert_pins()->put(info_.device_key(), fingerprint_);
                fingerprint_.clear();
            }
            close_stream(heartbeat_s);
            open_stream(heartbeat_s);
        }
    } else if (status == 307) {
        if (info_.ip == http_loopback) {
            const std::string location(c.res[http::field::location]);
            std::string protocol;
            std::uint32_t port = 0;
            if (!location.empty()) {
                auto u = boost::urls::parse_uri(location);
                if (!u) {
                    fail({}, std::string());
                    return;
                }
                protocol = u->scheme() == "http" ? "http" : "https";
                port = u->has_port() ? u->port_number() : (protocol == "http" ? 80 : 443);
                if (gEnableHttpStatus)
                    log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: 307, redirect:%s, port:%d, protocol:%s\n",
                               static_cast<void *>(this), location.c_str(), int(port), protocol.c_str());
            }
            if (owner_)
                owner_->reset_all_conn_and_p2p(protocol, port);
            return;
        }
        go_on = false;
    } else if (status == 401) {
        std::string auth;
        const std::string challenge = preferred_challenge(c.res, http::field::www_authenticate);
        const bool first = !login_second_ && c.req.find(http::field::authorization) == c.req.end();
        // A device that calls the answer's nonce stale refuses nothing: the
        // login goes again with the answer to its new nonce, however often it
        // asks, within the login's time. Any other 401 to an answer (or one
        // still stale when that time is up) refuses the credentials.
        const bool renewed = login_second_ && stage == stage_login_first &&
                             std::chrono::steady_clock::now() < login_deadline_ &&
                             stale_nonce_renewed(challenge, std::string(c.req[http::field::authorization]));
        if ((first || renewed) && !info_.user.empty() &&
            make_authorization(info_.user, info_.password, challenge, "POST", "/API/Web/Login", auth)) {
            c.req.set(http::field::authorization, auth);
            if (first)
                login_deadline_ = std::chrono::steady_clock::now() + scaled_ms(http_step_timeout_ms);
            login_second_ = true;
            stage_ = stage_login_first;
            report = false;
        } else {
            go_on = false;
        }
    } else if (status != 200) {
        go_on = false;
    }
    if (owner_ && owner_->first_login_seen()) {
        go_on = false;
    } else if (report) {
        if (!owner_->LoginStatusFunc(status, body, stage, info_.cookie, info_.token, is_switch_)) {
            go_on = false;
        } else if (!close_after) {
            send_main();
            return;
        }
    } else if (go_on && !close_after) {
        send_main();
        return;
    }
    if (stopped_)
        return;
    close_stream(main_s);
    if (go_on)
        open_stream(main_s);
    else
        fail({}, error_text);
}

void conn_http_or_https::send_heartbeat(bool read_after)
{
    prepare(heartbeat_s, heartbeat_mode_ == 2 ? "/API/Login/Heartbeat" : "/API/SystemConfig/General/Get",
            heartbeat_mode_ == 2 ? "{\"data\":{\"keep_alive\":true}}" : "");
    ch_[heartbeat_s].stages.push_back(stage_heart_beat);
    write(heartbeat_s, read_after);
}

void conn_http_or_https::on_heartbeat_reply(int stage)
{
    channel &c = ch_[heartbeat_s];
    const int status = static_cast<int>(c.res.result_int());
    bool close_after = !(status == 200 && keep_alive(c.res));
    bool go_on = true;
    bool fallback = false;
    if (status == 200) {
        heartbeat_answered_ = true;
        if (!timer_started_) {
            timer_started_ = true;
            arm_heartbeat_timer();
        }
    } else if (status == 404 && heartbeat_mode_ == 2 && stage == stage_heart_beat) {
        heartbeat_mode_ = 1;
        fallback = true;
    } else {
        go_on = false;
    }
    if (!fallback && owner_) {
        bool sw = is_switch_;
        if (!owner_->LoginStatusFunc(status, c.res.body(), stage, info_.cookie, info_.token, sw)) {
            go_on = false;
            close_after = true;
        }
    }
    if (stopped_)
        return;
    if (close_after) {
        close_stream(heartbeat_s);
        if (go_on)
            open_stream(heartbeat_s);
        else
            fail({}, std::string());
        return;
    }
    read(heartbeat_s);
}

void conn_http_or_https::arm_heartbeat_timer()
{
    timer_armed_ = true;
    heartbeat_timer_.expires_after(scaled_ms(heartbeat_period_ms));
    std::weak_ptr<conn_http_or_https> weak = shared_from_this();
    heartbeat_timer_.async_wait([weak](const boost::system::error_code &ec) {
        auto self = weak.lock();
        if (!self || ec)
            return;
        self->timer_armed_ = false;
        if (self->stopped_ || !self->ch_[heartbeat_s].s)
            return;
        self->send_heartbeat(false);
        self->arm_heartbeat_timer();
    });
}

void conn_http_or_https::logout()
{
    if (logging_out_)
        return;
    logging_out_ = true;
    if (request_in_write_ && ch_[main_s].s && !info_.cookie.empty() && !info_.token.empty()) {
        // The session's next request is still going out: the log-out is
        // written right after it instead of being dropped.
        logout_after_write_ = true;
        log_status(log_info, log_cat_important, "[%s:%d this:%p] logout follows the request being written\n",
                   info_.ip.c_str(), int(info_.port), static_cast<void *>(this));
        return;
    }
    send_logout();
}

void conn_http_or_https::send_logout()
{
    auto s = ch_[main_s].s;
    if (s && !info_.cookie.empty() && !info_.token.empty() && !writing_) {
        prepare(main_s, "/API/Web/Logout", std::string());
        s->tcp().expires_after(scaled_ms(logout_timeout_ms));
        writing_ = true;
        auto self = shared_from_this();
        auto done = [self, s](const boost::system::error_code &e, std::size_t) {
            self->writing_ = false;
            boost::system::error_code ec;
            if (!e && self->main_read_pending_) {
                // Closing now would reset the link while the device still
                // sends the event reply, and it could lose the logout; the
                // pending read ends with that reply, end of stream or the
                // 3-second deadline, and the stream closes when it is released.
                s->tcp().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ec);
                return;
            }
            s->tcp().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
            s->tcp().socket().close(ec);
        };
        if (s->tls)
            http::async_write(*s->tls, ch_[main_s].req, done);
        else
            http::async_write(*s->plain, ch_[main_s].req, done);
        ch_[main_s].s.reset();
        return;
    }
    close_stream(main_s);
}

void conn_http_or_https::fail(const boost::system::error_code &ec, const std::string &text)
{
    if (stopped_)
        return;
    info_.cookie.clear();
    info_.token.clear();
    auto *owner = owner_;
    stop();
    if (owner)
        owner->LoginStatusFunc(KvNetConnectionClosed, ec, text, nullptr);
}

void conn_http_or_https::close_stream(which w)
{
    auto s = ch_[w].s;
    if (!s)
        return;
    boost::system::error_code ec;
    s->tcp().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    s->tcp().socket().close(ec);
    ch_[w].s.reset();
    ch_[w].buf.clear();
}

void conn_http_or_https::stop()
{
    if (stopped_)
        return;
    stopped_ = true;
    // A link that has gone no longer claims the relay helper's events for its port.
    if (owner_)
        owner_->unregister_p2p_mode_listen(this);
    owner_ = nullptr;
    logout();
    close_stream(heartbeat_s);
    close_stream(range_s);
    if (timer_armed_)
        heartbeat_timer_.cancel();
    resolver_.cancel();
}

} // namespace kvnet
