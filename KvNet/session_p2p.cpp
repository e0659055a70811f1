#include "session_p2p.h"

#include "KvHostText.h"
#include "kv_json.h"
#include "kv_net_log.h"
#include "kv_time.h"
#include "kv_tls.h"
#include "media_login.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/url/parse.hpp>
#include <INIReader.h>
#include <json/json.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace kvnet {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

namespace {

constexpr int step_timeout_ms = 15000;
constexpr int tcp_resolve_timeout_ms = 5000;
constexpr int cgi_delay_ms = 1000;
constexpr const char old_cgi_path[] = "/cgi-bin/mediaport.cgi";
constexpr const char new_cgi_path[] = "/new-cgi-bin/mediaport.cgi";
constexpr std::size_t probe_reply_size = 2048;
constexpr std::size_t tcp_reply_max = 65536;
constexpr std::uint64_t probe_body_limit = 1024 * 1024;
constexpr std::uint16_t default_helper_port = 59528;
constexpr std::uint16_t id_tcp_port = 7026;
constexpr std::uint16_t http_port = 80;
constexpr const char user_agent[] = "Boost.Beast/266";
constexpr const char loopback[] = "127.0.0.1";

std::atomic<std::uint16_t> g_helper_port{default_helper_port};
std::atomic<std::uint16_t> g_lookup_port{http_port};
std::atomic<std::uint16_t> g_lookup_tcp_port{id_tcp_port};
constexpr std::size_t velmor_host_count = 8;
constexpr const char route_ini_file[] = "/KvNet.ini";
constexpr const char route_ini_section[] = "KvNetRoute";
std::mutex g_velmor_mutex;
std::vector<std::string> g_velmor_hosts;

int mode_of(const std::string &t) { return t == "relay" ? 1 : t == "lan" ? 2 : 0; }
std::uint32_t protocol_flags_of(const std::string &t)
{
    return t == "https" ? 8 : t == "http" ? 2 : t == "media" ? 64 : t == "65000" ? 256 : 0;
}
std::uint16_t parse_port(const std::string &s)
{
    unsigned long v = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000; ++i)
        v = v * 10 + unsigned(s[i] - '0');
    return static_cast<std::uint16_t>(v);
}
std::string between(const std::string &body, const std::string &a, const std::string &b, bool &found)
{
    found = false;
    const auto p = body.find(a);
    if (p == std::string::npos)
        return {};
    const auto q = body.find(b, p + a.size());
    if (q == std::string::npos)
        return {};
    found = true;
    return body.substr(p + a.size(), q - p - a.size());
}

const std::set<std::string> &p2p_types()
{
    static const std::set<std::string> t = {"ip", "velmor", "A02", "id", "quarn qn", "BO3", "ddns", "tutk",
                                            "mirad", "B02", "vv", "kvvv", "shangyun v2", "kv", "ombry"};
    return t;
}
bool is_id_type(const std::string &t) { return t == "id" || t == "velmor" || t == "A02" || t == "quarn qn" || t == "BO3"; }

} // namespace

const char *session_type_name(int t)
{
    switch (t) {
    case 1: return "ctx_check_cgi";
    case 2: return "ctx_check_ddns";
    case 3: return "ctx_check_id";
    case 5: return "target_cgi";
    case 6: return "target_ddns";
    case 7: return "target_id";
    case 8: return "target_media";
    case 9: return "target_velmor";
    case 10: return "target_login_range";
    case 13: return "target_auto";
    default: return "unknown";
    }
}

std::uint16_t p2p_helper_port() { return g_helper_port.load(); }
void set_p2p_helper_port(std::uint16_t port) { g_helper_port.store(port ? port : default_helper_port); }
std::uint16_t lookup_http_port() { return g_lookup_port.load(); }
void set_lookup_http_port(std::uint16_t port) { g_lookup_port.store(port ? port : http_port); }
void set_velmor_ddns_hosts(std::vector<std::string> hosts)
{
    std::lock_guard<std::mutex> lock(g_velmor_mutex);
    g_velmor_hosts = std::move(hosts);
}

std::uint16_t lookup_tcp_port() { return g_lookup_tcp_port.load(); }
void set_lookup_tcp_port(std::uint16_t port) { g_lookup_tcp_port.store(port ? port : id_tcp_port); }

void read_route_config()
{
    const std::string home = get_ios_home_path();
    if (home.empty())
        return;
    INIReader reader(home + route_ini_file);
    if (reader.ParseError() != 0 || !reader.HasValue(route_ini_section, "velmor_ddns_hosts"))
        return;
    std::vector<std::string> hosts;
    std::istringstream names(reader.Get(route_ini_section, "velmor_ddns_hosts", ""));
    for (std::string name; std::getline(names, name, ',') && hosts.size() < velmor_host_count;) {
        const auto first = name.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        hosts.push_back(name.substr(first, name.find_last_not_of(" \t") - first + 1));
    }
    set_velmor_ddns_hosts(std::move(hosts));
}

id_reply parse_id_tcp_reply(const std::string &body)
{
    id_reply r;
    bool f = false;
    r.lan = between(body, "IP: ", "\r\n", f);
    r.web_port = parse_port(between(body, "WEB_PORT: ", "\r\n", f));
    r.media_port = parse_port(between(body, "STREAM_PORT: ", "\r\n", f));
    return r;
}

id_reply parse_id_http_reply(const std::string &body)
{
    id_reply r;
    bool f = false;
    r.lan = between(body, "<LocalIP>", "</LocalIP>", f);
    r.web_port = parse_port(between(body, "<HttpPort>", "</HttpPort>", f));
    r.media_port = parse_port(between(body, "<MediaPort>", "</MediaPort>", f));
    r.wan = between(body, "<RemoteIP>", "</RemoteIP>", f);
    return r;
}

bool parse_ddns_location(const std::string &body, std::string &host, std::uint32_t &port)
{
    host.clear();
    port = 0;
    auto p = body.find("Location:");
    std::size_t skip = 9;
    if (p == std::string::npos) {
        p = body.find("location:");
        if (p == std::string::npos)
            return false;
    }
    const auto e = body.find("\r\n", p);
    std::string v = body.substr(p + skip, e == std::string::npos ? std::string::npos : e - p - skip);
    v.erase(0, v.find_first_not_of(' '));
    const auto h = v.find("http://");
    if (v.size() < 7 || h == std::string::npos)
        return false;
    const std::string rest = v.substr(h + 7);
    const auto colon = rest.find(':');
    const auto slash = rest.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        host = rest.substr(0, colon);
        if (slash != std::string::npos && slash > colon + 1)
            port = parse_port(rest.substr(colon + 1, slash - colon - 1));
    } else {
        host = rest.substr(0, slash);
    }
    return !host.empty();
}

// One short exchange of the route negotiation: an HTTP request (turning into
// the helper's event stream for "/StartP2P"), an HTTPS request, or raw TCP
// bytes. It never interprets the answer; deliver gets status and body.
class simple_exchange : public std::enable_shared_from_this<simple_exchange> {
public:
    using deliver_fn = std::function<void(int type, int status, const std::string &body, const tcp::endpoint &remote)>;
    enum kind_t { k_http, k_https, k_tcp };

    simple_exchange(kv::io_context &io, kind_t kind, int type, deliver_fn deliver)
        : io_(io), kind_(kind), type_(type), deliver_(std::move(deliver)), resolver_(io.asio()), stream_(io.asio()),
          timer_(io.asio())
    {
        if (kind == k_https) {
            tls_ = std::make_unique<boost::beast::ssl_stream<boost::beast::tcp_stream>>(
                io.asio(), ssl_context_manager::instance().context());
        }
        log_life("create");
    }
    ~simple_exchange() { log_life("destroy"); }

    int type() const { return type_; }
    bool is_http() const { return kind_ == k_http; }

    void start(const std::string &host, std::uint16_t port, const std::string &path_or_bytes, const std::string *body,
               bool debug)
    {
        host_ = host;
        if (debug)
            debug_msg_ = build_p2p_debug_message(session_type_name(type_));
        if (kind_ == k_tcp) {
            raw_ = path_or_bytes;
            arm_deadline(tcp_resolve_timeout_ms);
        } else {
            req_.version(11);
            const bool post = path_or_bytes == "/API/Login/Range" || body != nullptr;
            req_.method(kind_ == k_http && post ? http::verb::post : http::verb::get);
            req_.target(path_or_bytes);
            req_.set(http::field::host, kvtext::url_host(host));
            req_.set(http::field::user_agent, user_agent);
            if (kind_ == k_http && body) {
                req_.body() = *body;
                req_.prepare_payload();
            }
            event_stream_ = path_or_bytes == "/StartP2P";
        }
        auto self = shared_from_this();
        resolver_.async_resolve(host, std::to_string(port), [self](const boost::system::error_code &ec, tcp::resolver::results_type r) {
            if (self->stopped_)
                return;
            if (ec)
                return self->fail("resolve err");
            self->connect(r);
        });
    }

    void stop()
    {
        stopped_ = true;
        deliver_ = nullptr;
        boost::system::error_code ec;
        tcp_stream().socket().shutdown(tcp::socket::shutdown_both, ec);
        tcp_stream().socket().close(ec);
        timer_.cancel();
        resolver_.cancel();
    }

private:
    boost::beast::tcp_stream &tcp_stream() { return tls_ ? tls_->next_layer() : stream_; }

    void log_life(const char *what) const
    {
        if (gEnableHttpStatus && kind_ != k_http)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: %s %s\n", static_cast<const void *>(this),
                       what, kind_ == k_tcp ? "session_simple_tcp" : "session_simple_https");
    }

    void arm_deadline(int ms)
    {
        timer_.expires_after(scaled_ms(ms));
        std::weak_ptr<simple_exchange> weak = shared_from_this();
        timer_.async_wait([weak](const boost::system::error_code &ec) {
            auto self = weak.lock();
            if (self && !ec && !self->stopped_)
                self->fail("timeout");
        });
    }

    void connect(const tcp::resolver::results_type &r)
    {
        if (kind_ == k_tcp)
            arm_deadline(step_timeout_ms);
        else
            tcp_stream().expires_after(scaled_ms(step_timeout_ms));
        auto self = shared_from_this();
        tcp_stream().async_connect(r, [self](const boost::system::error_code &ec, const tcp::endpoint &ep) {
            if (self->stopped_)
                return;
            if (ec)
                return self->fail("connect err");
            self->remote_ = ep;
            self->after_connect();
        });
    }

    void after_connect()
    {
        auto self = shared_from_this();
        if (!debug_msg_.empty()) {
            boost::asio::async_write(tcp_stream().socket(), boost::asio::buffer(debug_msg_),
                                     [self](const boost::system::error_code &ec, std::size_t) {
                                         if (self->stopped_)
                                             return;
                                         if (ec)
                                             return self->fail("write p2p_kv_dbg_msg err");
                                         self->debug_msg_.clear();
                                         self->after_connect();
                                     });
            return;
        }
        if (kind_ == k_tcp)
            return write_tcp();
        if (kind_ == k_https) {
            // The probe names no server: the device answers it whatever name led here.
            tcp_stream().expires_after(scaled_ms(step_timeout_ms));
            tls_->async_handshake(boost::asio::ssl::stream_base::client, [self](const boost::system::error_code &ec) {
                if (self->stopped_)
                    return;
                if (ec)
                    return self->fail("handshake err");
                self->write_http();
            });
            return;
        }
        start_read();
        write_http();
    }

    void write_tcp()
    {
        arm_deadline(step_timeout_ms);
        auto self = shared_from_this();
        boost::asio::async_write(tcp_stream().socket(), boost::asio::buffer(raw_), [self](const boost::system::error_code &ec, std::size_t) {
            if (self->stopped_)
                return;
            if (ec)
                return self->fail("write err");
            self->arm_deadline(step_timeout_ms);
            if (self->type_ == target_media) {
                self->reply_.assign(probe_reply_size, '\0');
                self->tcp_stream().socket().async_read_some(
                    boost::asio::buffer(&self->reply_[0], probe_reply_size),
                    [self](const boost::system::error_code &e, std::size_t) {
                        if (self->stopped_)
                            return;
                        if (e)
                            return self->fail("read err");
                        self->succeed(200, self->reply_);
                    });
            } else {
                auto dyn = boost::asio::dynamic_buffer(self->reply_, tcp_reply_max);
                boost::asio::async_read_until(self->tcp_stream().socket(), dyn, "\r\n\r\n",
                                              [self](const boost::system::error_code &e, std::size_t) {
                                                  if (self->stopped_)
                                                      return;
                                                  if (e)
                                                      return self->fail("read err");
                                                  self->succeed(200, self->reply_);
                                              });
            }
        });
    }

    void write_http()
    {
        writing_ = true;
        tcp_stream().expires_after(scaled_ms(step_timeout_ms));
        auto self = shared_from_this();
        auto done = [self](const boost::system::error_code &ec, std::size_t) {
            self->writing_ = false;
            if (self->stopped_)
                return;
            if (ec)
                return self->fail("write err");
            if (self->kind_ == k_https)
                return self->start_read();
            if (self->queued_events_ > 0) {
                --self->queued_events_;
                self->req_.target("/EventCheck");
                self->write_http();
            }
        };
        if (tls_)
            http::async_write(*tls_, req_, done);
        else
            http::async_write(stream_, req_, done);
    }

    void start_read()
    {
        parser_.emplace();
        parser_->body_limit(probe_body_limit);
        tcp_stream().expires_after(scaled_ms(step_timeout_ms));
        auto self = shared_from_this();
        auto done = [self](const boost::system::error_code &ec, std::size_t) { self->on_read(ec); };
        if (tls_)
            http::async_read(*tls_, buf_, *parser_, done);
        else
            http::async_read(stream_, buf_, *parser_, done);
    }

    void on_read(const boost::system::error_code &ec)
    {
        if (stopped_)
            return;
        if (ec)
            return fail("read err");
        auto res = parser_->release();
        const int status = static_cast<int>(res.result_int());
        std::string body = res.body();
        bool located = false;
        if (kind_ == k_http) {
            auto loc = res.find(http::field::location);
            if (loc != res.end()) {
                body = "location: " + std::string(loc->value()) + "\r\n\r\n" + body;
                located = true;
            }
        }
        if (!event_stream_ || kind_ != k_http) {
            succeed(status, body);
            return;
        }
        // A reply that names a location goes to the owner as it is, whatever
        // its JSON says, and the stream waits for the next event.
        Json::Value v;
        const std::string t =
            !located && parse_json(res.body(), v) && v.isObject() ? jtext(v, "type") : std::string();
        if (located || t == "p2p_result")
            deliver(type_, status, body);
        else if (t == "p2p_status")
            deliver(target_p2p_event, status, body);
        else if (t != "heartbeat") {
            event_stream_ = false;
            deliver(type_, status, body);
            stop();
            return;
        }
        if (stopped_)
            return;
        start_read();
        if (writing_) {
            ++queued_events_;
        } else {
            req_.target("/EventCheck");
            write_http();
        }
    }

    void deliver(int type, int status, const std::string &body)
    {
        if (deliver_) {
            auto d = deliver_;
            d(type, status, body, remote_);
        }
    }

    void succeed(int status, const std::string &body)
    {
        if (delivered_ || stopped_)
            return;
        delivered_ = true;
        timer_.cancel();
        deliver(type_, status, body);
        stop();
    }

    void fail(const char *text)
    {
        if (stopped_ || (delivered_ && !event_stream_))
            return;
        delivered_ = true;
        deliver(type_, 0, text);
        stop();
    }

    kv::io_context &io_;
    kind_t kind_;
    int type_;
    deliver_fn deliver_;
    tcp::resolver resolver_;
    boost::beast::tcp_stream stream_;
    std::unique_ptr<boost::beast::ssl_stream<boost::beast::tcp_stream>> tls_;
    boost::asio::steady_timer timer_;
    std::string host_;
    std::vector<std::uint8_t> debug_msg_;
    std::string raw_;
    std::string reply_;
    http::request<http::string_body> req_;
    boost::beast::flat_buffer buf_;
    std::optional<http::response_parser<http::string_body>> parser_;
    tcp::endpoint remote_;
    bool stopped_ = false;
    bool delivered_ = false;
    bool event_stream_ = false;
    bool writing_ = false;
    int queued_events_ = 0;
};

// The protocol and port probe of a device: CGI pages over HTTP and HTTPS, the
// media-port login probe, and on the ID route the API version probe.
class check_cgi : public std::enable_shared_from_this<check_cgi> {
public:
    check_cgi(session_p2p *owner, kv::io_context &io) : owner_(owner), io_(io), timer_(io.asio())
    {
        if (gEnableHttpStatus)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create check_cgi\n", static_cast<void *>(this));
    }
    ~check_cgi()
    {
        if (gEnableHttpStatus)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy check_cgi\n", static_cast<void *>(this));
    }

    void start(const std::string &address, std::uint32_t web_port, std::uint32_t media_port, bool debug, bool id_route,
               bool version_check, int login_type_index, bool new_cgi = false)
    {
        address_ = address;
        web_port_ = web_port;
        media_port_ = media_port;
        debug_ = debug;
        id_route_ = id_route;
        version_check_ = version_check;
        new_cgi_ = new_cgi;
        login_request req;
        req.login_type_index = login_type_index;
        std::vector<std::uint8_t> msg = build_login_request(req, true, true);
        kv::buffer out;
        media_codec codec;
        codec.set_mode(mode_scrambled);
        if (codec.pack(msg, out, nullptr, false) == 0)
            probe_bytes_.assign(reinterpret_cast<const char *>(out.read_ptr()), out.readable_bytes());
        // The media-port probe exists from the start: until it has answered
        // the check is not out of candidates.
        ++outstanding_;
        if (new_cgi_) {
            start_one(simple_exchange::k_http, target_cgi, new_cgi_path, web_port_, slot_new_http);
            start_one(simple_exchange::k_https, target_cgi, new_cgi_path, web_port_, slot_new_https);
            outstanding_ += 2; // the old-path pair, started after the delay
            after_delay([](check_cgi &self) {
                self.outstanding_ -= 2;
                self.start_old_cgi();
                if (self.id_route_)
                    self.after_delay([](check_cgi &s) { s.start_media_probe(); });
            });
        } else {
            start_old_cgi();
            if (id_route_)
                after_delay([](check_cgi &self) { self.start_media_probe(); });
        }
        if (!id_route_)
            start_media_probe();
    }

    void stop()
    {
        stopped_ = true;
        owner_ = nullptr;
        for (auto &e : exchanges_)
            e->stop();
        exchanges_.clear();
        timer_.cancel();
    }

private:
    enum slot : int { slot_none = -1, slot_old_http = 0, slot_old_https = 1, slot_new_http = 2, slot_new_https = 3 };

    void after_delay(void (*step)(check_cgi &))
    {
        timer_.expires_after(scaled_ms(cgi_delay_ms));
        std::weak_ptr<check_cgi> weak = shared_from_this();
        timer_.async_wait([weak, step](const boost::system::error_code &ec) {
            auto self = weak.lock();
            if (self && !ec && !self->stopped_)
                step(*self);
        });
    }

    void start_old_cgi()
    {
        start_one(simple_exchange::k_http, target_cgi, old_cgi_path, web_port_, slot_old_http);
        start_one(simple_exchange::k_https, target_cgi, old_cgi_path, web_port_, slot_old_https);
    }

    void start_media_probe()
    {
        const std::uint32_t port = media_port_ ? media_port_ : web_port_;
        --outstanding_; // counted at the start
        start_one(simple_exchange::k_tcp, target_media, probe_bytes_, port, slot_none);
    }

    void start_one(simple_exchange::kind_t kind, int type, const std::string &what, std::uint32_t port, int slot)
    {
        std::weak_ptr<check_cgi> weak = shared_from_this();
        std::shared_ptr<simple_exchange> ex;
        ex = std::make_shared<simple_exchange>(
            io_, kind, type, [weak, kind, slot](int t, int status, const std::string &body, const tcp::endpoint &) {
                if (auto self = weak.lock())
                    self->handle_result(kind, t, status, body, slot);
            });
        exchanges_.push_back(ex);
        ++outstanding_;
        ex->start(address_, static_cast<std::uint16_t>(port), what, nullptr, debug_);
    }

    void answer(int media, std::uint32_t port, bool changed, const std::string &protocol)
    {
        auto *owner = owner_;
        stop();
        if (owner)
            owner->handle_cgi_callback(address_, port, changed, media, protocol, true);
    }

    void handle_result(simple_exchange::kind_t kind, int type, int status, const std::string &body, int slot)
    {
        if (stopped_)
            return;
        --outstanding_;
        if (!owner_)
            return stop();
        if (type == target_login_range) {
            Json::Value v;
            if (status == 200 && parse_json(body, v) && v.isObject() && v.isMember("data") && !v["data"].isNull()) {
                if (v["data"].isObject() && v["data"].isMember("http_api_version"))
                    return answer(0, web_port_, false, kind == simple_exchange::k_http ? "http" : "https");
                if (media_port_)
                    return answer(1, media_port_, false, "media");
            }
            return answer(-1, 0, false, "auto");
        }
        int media = -1;
        std::uint32_t port = 0;
        bool changed = false;
        std::string protocol = "auto";
        if (type == target_media && status == 200) {
            media = 1;
            port = media_port_ ? media_port_ : web_port_;
        } else if (type == target_cgi && status == 200) {
            bool found = false;
            const std::string p = between(body, "<port>", "</port>", found);
            if (found) {
                media = 1;
                port = parse_port(p);
                changed = true;
            }
        } else if (type == target_cgi && status == 307) {
            const auto end = body.find("\r\n\r\n");
            if (body.compare(0, 10, "location: ") == 0 && end != std::string::npos) {
                const std::string location = body.substr(10, end - 10);
                if (gEnableHttpStatus)
                    log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: 307, redirect:%s\n",
                               static_cast<void *>(this), location.c_str());
                auto u = boost::urls::parse_uri(location);
                if (u) {
                    media = 0;
                    protocol = u->scheme() == "http" ? "http" : "https";
                    port = u->has_port() ? u->port_number() : (protocol == "http" ? 80 : 443);
                    changed = true;
                }
            }
        } else if (type == target_cgi && status == 404 && !new_cgi_) {
            media = 0;
            protocol = kind == simple_exchange::k_http ? "http" : "https";
            port = web_port_;
        } else if (type == target_cgi && status == 404 && slot >= 0) {
            // Only a device that lacks a page on both paths over one scheme
            // tells which scheme it speaks.
            status_[slot] = 404;
            if (status_[slot_old_http] == 404 && status_[slot_new_http] == 404)
                protocol = "http";
            else if (status_[slot_old_https] == 404 && status_[slot_new_https] == 404)
                protocol = "https";
            if (protocol != "auto") {
                media = 0;
                port = web_port_;
            }
        }
        if (media == -1) {
            if (outstanding_ <= 0)
                answer(-1, 0, false, "auto");
            return;
        }
        if (media == 0 && version_check_ && id_route_) {
            for (auto &e : exchanges_)
                e->stop();
            exchanges_.clear();
            timer_.cancel(); // no delayed probe may start after this
            outstanding_ = 0;
            start_one(protocol == "https" ? simple_exchange::k_https : simple_exchange::k_http, target_login_range,
                      "/API/Login/Range", web_port_, slot_none);
            return;
        }
        answer(media, port, changed, media == 1 ? "media" : protocol);
    }

    session_p2p *owner_;
    kv::io_context &io_;
    boost::asio::steady_timer timer_;
    std::string address_;
    std::uint32_t web_port_ = 0;
    std::uint32_t media_port_ = 0;
    bool debug_ = false;
    bool id_route_ = false;
    bool version_check_ = false;
    bool new_cgi_ = false;
    int status_[4] = {0, 0, 0, 0};
    bool stopped_ = false;
    int outstanding_ = 0;
    std::string probe_bytes_;
    std::vector<std::shared_ptr<simple_exchange>> exchanges_;
};

// The life of the route's ID lookup ("check_id") or DDNS lookup
// ("check_ddns"), as the HTTP status switch logs it: from its start until the
// route drops it at the next start or at the stop.
class lookup_life {
public:
    explicit lookup_life(const char *name) : name_(name) { log("create"); }
    ~lookup_life() { log("destroy"); }
    lookup_life(const lookup_life &) = delete;
    lookup_life &operator=(const lookup_life &) = delete;

private:
    void log(const char *what) const
    {
        if (gEnableHttpStatus)
            log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: %s %s\n", static_cast<const void *>(this),
                       what, name_);
    }
    const char *name_;
};

// The ID lookup's choice between the device's LAN and WAN address: the LAN
// address is tried at once, the WAN address after a second; the first
// connect that succeeds names the address.
class id_connect_race : public std::enable_shared_from_this<id_connect_race> {
public:
    id_connect_race(session_p2p *owner, kv::io_context &io)
        : owner_(owner), io_(io), lan_socket_(io.asio()), wan_socket_(io.asio()), timer_(io.asio())
    {
    }

    void start(const std::string &lan, const std::string &wan, std::uint16_t web_port, std::uint16_t media_port)
    {
        lan_ = lan;
        wan_ = wan;
        web_port_ = web_port;
        media_port_ = media_port;
        connect(lan_socket_, lan_, true);
        timer_.expires_after(scaled_ms(cgi_delay_ms));
        std::weak_ptr<id_connect_race> weak = shared_from_this();
        timer_.async_wait([weak](const boost::system::error_code &ec) {
            auto self = weak.lock();
            if (self && !ec && !self->stopped_)
                self->handle_timer();
        });
    }

    void stop()
    {
        stopped_ = true;
        owner_ = nullptr;
        boost::system::error_code ec;
        lan_socket_.close(ec);
        wan_socket_.close(ec);
        timer_.cancel();
    }

private:
    void handle_timer() { connect(wan_socket_, wan_, false); }

    void connect(tcp::socket &socket, const std::string &address, bool lan)
    {
        auto self = shared_from_this();
        boost::system::error_code ec;
        const auto ip = boost::asio::ip::make_address(address, ec);
        if (ec) {
            // A directory that gives a name instead of an address: a failed
            // connect of that address.
            boost::asio::post(io_.asio(), [self, lan] {
                self->handler_id_connect(lan, boost::asio::error::host_not_found);
            });
            return;
        }
        socket.async_connect(tcp::endpoint(ip, web_port_), [self, lan](const boost::system::error_code &e) {
            self->handler_id_connect(lan, e);
        });
    }

    void handler_id_connect(bool lan, const boost::system::error_code &ec)
    {
        if (stopped_)
            return;
        std::string &address = lan ? lan_ : wan_;
        if (!ec)
            return report(address);
        address.clear();
        if (!lan_.empty() || !wan_.empty())
            return; // the other address may still answer
        report(address);
    }

    void report(const std::string &address)
    {
        const std::string chosen = address;
        auto *owner = owner_;
        stop();
        if (owner)
            owner->handle_ip_callback(chosen, web_port_, media_port_, nullptr);
    }

    session_p2p *owner_;
    kv::io_context &io_;
    tcp::socket lan_socket_;
    tcp::socket wan_socket_;
    boost::asio::steady_timer timer_;
    std::string lan_;
    std::string wan_;
    std::uint16_t web_port_ = 0;
    std::uint16_t media_port_ = 0;
    bool stopped_ = false;
};

session_p2p::session_p2p(std::weak_ptr<session_conn> supervisor, const std::string &login_json, kv::io_context &io,
                         DevConnection *handle, const std::string &log_tag)
    : supervisor_(std::move(supervisor)), io_(io), handle_(handle), log_tag_(log_tag)
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: create session_p2p\n", static_cast<void *>(this));
    valid_ = parse_login_param(login_json);
}

session_p2p::~session_p2p()
{
    if (gEnableHttpStatus)
        log_status(log_info, log_cat_http_cli, "===[ip:null, this:%p]: destroy session_p2p\n", static_cast<void *>(this));
}

void session_p2p::report_fail(const std::string &text)
{
    if (stopped_)
        return;
    if (auto s = supervisor_.lock())
        s->on_fail(text);
}

bool session_p2p::parse_login_param(const std::string &json)
{
    Json::Value v;
    if (!parse_json(json, v) || !v.isObject()) {
        report_fail("{\"error_code\":\"parse json failed\"}");
        return false;
    }
    ip_or_id_ = jtext(v, "ip or id");
    const std::uint64_t port = juint(v, "port");
    p2p_type_ = jtext(v, "p2p type");
    protocol_ = jtext(v, "protocol");
    has_real_protocol_ = jbool(v, "has_real_protocol");
    oem_type_ = static_cast<std::uint32_t>(juint(v, "oem type int"));
    ddns_server_ = jtext(v, "ddns id server addr");
    p2p_alone_ = juint(v, "p2p alone") != 0;
    log_msg_ = jtext(v, "log_msg");
    if (log_msg_.empty())
        log_msg_ = "empty";
    version_check_ = juint(v, "enable_http_api_version_check") != 0;
    new_cgi_ = juint(v, "enable_new_cgi_check") != 0;
    log_dev_ = jtext(v, "log_dev");
    if (log_dev_.empty())
        log_dev_ = "empty";
    if (p2p_type_ == "velmor" || p2p_type_ == "A02") {
        std::lock_guard<std::mutex> lock(g_velmor_mutex);
        bool ok = false;
        for (const auto &h : g_velmor_hosts)
            ok = ok || h == ddns_server_;
        if (!ok) {
            report_fail("{\"error_code\":\"velmor ddns error\"}");
            return false;
        }
    }
    if (ip_or_id_.empty() || port > 65535 || !p2p_types().count(p2p_type_)) {
        report_fail("{\"error_code\":\"parameter error\"}");
        return false;
    }
    port_ = static_cast<std::uint32_t>(port);
    if (p2p_type_ == "ombry")
        p2p_type_ = "vv";
    if (is_id_type(p2p_type_)) {
        if (ddns_server_.empty()) {
            report_fail("{\"error_code\":\"ddns_id_server_addr empty\"}");
            return false;
        }
        port_ = 0;
    }
    if (protocol_ != "auto" && protocol_ != "http" && protocol_ != "https" && protocol_ != "media" && protocol_ != "65000")
        protocol_ = "auto";
    if (protocol_ == "auto")
        has_real_protocol_ = false;
    else if (has_real_protocol_)
        is_media_ = protocol_ == "media" ? 1 : 0;
    if (p2p_type_ == "kv") {
        if (protocol_ != "65000")
            port_ = 0;
        kv_p2p_ = true;
    }
    return true;
}

void session_p2p::start()
{
    if (!valid_)
        return;
    stopped_ = false;
    log_status(log_info, log_cat_important, "[%s ch:%d this:%p] start check protocol\n", log_tag_.c_str(), 0,
               static_cast<void *>(handle_));
    std::weak_ptr<session_p2p> weak = shared_from_this();
    auto deliver = [weak](int type, int status, const std::string &body, const tcp::endpoint &remote) {
        if (auto self = weak.lock())
            self->handle_simple_session_result(type, status, body, remote);
    };
    lookup_life_.reset();
    if (p2p_type_ == "ip") {
        handle_ip_callback(ip_or_id_, port_, 0, nullptr);
    } else if (p2p_type_ == "velmor" || p2p_type_ == "A02") {
        lookup_life_ = std::make_unique<lookup_life>("check_id");
        id_route_used_ = true;
        id_kind_ = target_velmor;
        lookup_ = std::make_shared<simple_exchange>(io_, simple_exchange::k_tcp, target_velmor, deliver);
        lookup_->start(ddns_server_, lookup_tcp_port(), "DIRGETSVRINFO BMSP/0.3\r\nID:" + ip_or_id_ + "\r\n\r\n\r\n", nullptr, false);
    } else if (is_id_type(p2p_type_)) {
        lookup_life_ = std::make_unique<lookup_life>("check_id");
        id_route_used_ = true;
        id_kind_ = target_id;
        const std::string path = p2p_type_ == "id" ? "/queryinfo.php?DevID=" + ip_or_id_ : "/get_info?dev_id=" + ip_or_id_;
        lookup_ = std::make_shared<simple_exchange>(io_, simple_exchange::k_http, target_id, deliver);
        lookup_->start(ddns_server_, lookup_http_port(), path, nullptr, false);
    } else if (p2p_type_ == "ddns") {
        lookup_life_ = std::make_unique<lookup_life>("check_ddns");
        ddns_login_port_ = port_;
        lookup_ = std::make_shared<simple_exchange>(io_, simple_exchange::k_http, target_ddns, deliver);
        lookup_->start(ip_or_id_, lookup_http_port(), "/", nullptr, false);
    } else {
        start_p2p();
    }
}

std::string session_p2p::helper_body() const
{
    Json::Value b;
    b["ip or id"] = ip_or_id_;
    b["web port"] = Json::UInt(port_);
    b["p2p alone"] = p2p_alone_;
    b["log_msg"] = log_msg_;
    b["p2p type"] = p2p_type_;
    b["protocol"] = protocol_;
    return Json::writeString(Json::StreamWriterBuilder(), b);
}

void session_p2p::start_p2p()
{
    if (stopped_)
        return;
    p2p_route_used_ = true;
    std::weak_ptr<session_p2p> weak = shared_from_this();
    helper_ = std::make_shared<simple_exchange>(
        io_, simple_exchange::k_http, target_p2p_start,
        [weak](int type, int status, const std::string &body, const tcp::endpoint &remote) {
            if (auto self = weak.lock())
                self->handle_simple_session_result(type, status, body, remote);
        });
    const std::string body = helper_body();
    helper_->start(loopback, p2p_helper_port(), "/StartP2P", &body, false);
}

void session_p2p::stop_p2p()
{
    if (helper_) {
        helper_->stop();
        helper_.reset();
    }
    if (p2p_seq_ != 0) {
        Json::Value b;
        b["p2p_seq"] = Json::Int64(p2p_seq_);
        b["p2p_type"] = p2p_type_;
        b["log_msg"] = log_msg_;
        const std::string body = Json::writeString(Json::StreamWriterBuilder(), b);
        auto ex = std::make_shared<simple_exchange>(io_, simple_exchange::k_http, target_p2p_stop, nullptr);
        ex->start(loopback, p2p_helper_port(), "/StopP2P", &body, false);
    }
}

void session_p2p::stop()
{
    stopped_ = true;
    stop_p2p();
    if (lookup_) {
        lookup_->stop();
        lookup_.reset();
    }
    if (cgi_) {
        cgi_->stop();
        cgi_.reset();
    }
    if (race_) {
        race_->stop();
        race_.reset();
    }
    lookup_life_.reset();
    result_ = ip_info();
}

void session_p2p::update_protocol_and_port(const std::string &protocol, std::uint32_t port)
{
    if (protocol.empty() && port == 0)
        return;
    if (gEnableP2PStatus)
        log_net_error("%s update_protocol_and_port: port:%d, protocol:%s\n", log_dev_.c_str(), int(port),
                      protocol.empty() ? "empty" : protocol.c_str());
    if (!protocol.empty())
        protocol_ = protocol;
    if (port != 0)
        port_ = port;
}

void session_p2p::handle_simple_session_result(int type, int status, const std::string &body, const tcp::endpoint &remote)
{
    if (stopped_)
        return;
    if (type == target_p2p_event) {
        Json::Value v;
        if (parse_json(body, v) && v.isObject() && v.isMember("local_tcp_port")) {
            const std::string regions = jtext(v, "regions_list");
            const std::string current = jtext(v, "current_region");
            if (auto s = supervisor_.lock())
                s->on_kv_p2p_msg(static_cast<std::uint16_t>(juint(v, "local_tcp_port")), mode_of(jtext(v, "p2p_mode")),
                                 regions.empty() ? nullptr : regions.c_str(), current.empty() ? nullptr : current.c_str());
        }
        return;
    }
    if (type == target_p2p_start) {
        Json::Value v;
        std::uint32_t port = 0;
        ip_info info;
        std::uint32_t flags = 0;
        bool have = false;
        if (status == 200 && parse_json(body, v) && v.isObject()) {
            have = true;
            p2p_seq_ = v["p2p_seq"].isInt64() ? v["p2p_seq"].asInt64() : 0;
            flags = protocol_flags_of(jtext(v, "protocol"));
            info.p2p_mode = static_cast<std::uint16_t>(mode_of(jtext(v, "p2p_mode")));
            info.vid = static_cast<std::uint16_t>(juint(v, "vid"));
            info.pid = static_cast<std::uint16_t>(juint(v, "pid"));
            info.gid = static_cast<std::uint16_t>(juint(v, "gid"));
            port = static_cast<std::uint32_t>(juint(v, "port") % 65536);
        }
        if (gEnableP2PStatus)
            log_net_error("%s set_event_for_p2p_callback_process: port:%d, protocol:%d\n", log_dev_.c_str(), int(port),
                          int(flags));
        info.port = flags; // carries the protocol flags into handle_ip_callback
        handle_ip_callback(loopback, port, 0, have ? &info : nullptr);
        return;
    }
    if (type == target_id || type == target_velmor) {
        const id_reply r = type == target_velmor ? parse_id_tcp_reply(body) : parse_id_http_reply(body);
        std::uint16_t web = r.web_port, media = r.media_port;
        if (web == 0 || (r.lan.empty() && r.wan.empty()))
            web = media = 0;
        if (lookup_) {
            lookup_->stop();
            lookup_.reset();
        }
        if (!r.lan.empty() && !r.wan.empty()) {
            if (race_)
                race_->stop();
            race_ = std::make_shared<id_connect_race>(this, io_);
            race_->start(r.lan, r.wan, web, media);
            return;
        }
        handle_ip_callback(!r.lan.empty() ? r.lan : r.wan, web, media, nullptr);
        return;
    }
    if (type == target_ddns) {
        std::string host;
        std::uint32_t port = 0;
        if (status == 200)
            host = remote.address().to_string();
        else if (status != 0)
            parse_ddns_location(body, host, port);
        // A name that answers itself, or a redirect without a port, leaves
        // the port the user gave.
        if (host.empty())
            port = 0;
        else if (port == 0)
            port = ddns_login_port_;
        if (lookup_) {
            lookup_->stop();
            lookup_.reset();
        }
        handle_ip_callback(host, port, 0, nullptr);
    }
}

void session_p2p::handle_ip_callback(const std::string &address, std::uint32_t web_port, std::uint32_t media_port,
                                     const ip_info *p2p)
{
    if (stopped_)
        return;
    if (web_port == 0) {
        if (media_port == 0) {
            report_fail("handle_ip_callback fail");
            return;
        }
        is_media_ = 1;
    } else if (p2p) {
        result_.p2p_mode = p2p->p2p_mode;
        result_.vid = p2p->vid;
        result_.pid = p2p->pid;
        result_.gid = p2p->gid;
        result_.text1 = p2p->text1;
        result_.text2 = p2p->text2;
        const std::uint32_t flags = p2p->port;
        if (kv_p2p_ && flags) {
            if (flags & 8) { protocol_ = "https"; is_media_ = 0; }
            else if (flags & 2) { protocol_ = "http"; is_media_ = 0; }
            else if (flags & 64) { protocol_ = "media"; is_media_ = 1; }
            else if (flags & 256) { protocol_ = "65000"; is_media_ = 1; }
        }
    }
    start_cgi(address, web_port, media_port);
}

void session_p2p::start_cgi(const std::string &address, std::uint32_t web_port, std::uint32_t media_port)
{
    if (stopped_)
        return;
    if (is_media_ != -1) {
        const std::uint32_t port = is_media_ == 1 && id_route_used_ ? media_port : web_port;
        handle_cgi_callback(address, port, false, is_media_, protocol_, false);
        return;
    }
    if (cgi_)
        cgi_->stop();
    cgi_ = std::make_shared<check_cgi>(this, io_);
    cgi_->start(address, web_port, media_port, kv_p2p_, id_route_used_, version_check_, static_cast<int>(oem_type_),
                new_cgi_);
}

void session_p2p::handle_cgi_callback(const std::string &address, std::uint32_t port, bool port_changed, int media_flag,
                                      const std::string &protocol, bool from_cgi)
{
    if (stopped_)
        return;
    if (port == 0 || media_flag == -1) {
        report_fail("handle_cgi_callback failed");
        return;
    }
    std::string proto = protocol;
    if (media_flag == 1)
        proto = "media";
    else if (proto == "auto") {
        report_fail("handle_cgi_callback failed");
        return;
    }
    is_media_ = media_flag;
    protocol_ = proto;
    std::string msg = "unsupport cgi";
    bool flag = false;
    if (from_cgi && port_changed && (media_flag == 0 || port_ != 0)) {
        port_ = port;
        if (p2p_route_used_) {
            stop_p2p();
            start_p2p();
            return;
        }
        msg = media_flag == 1 ? "support cgi" : "unsupport cgi";
    } else if (from_cgi && media_flag == 1) {
        msg = "support cgi";
        flag = true;
    }
    result_.address = address;
    result_.port = port;
    result_.protocol = proto;
    result_.web_port = port_;
    result_.p2p_used = p2p_route_used_;
    if (auto s = supervisor_.lock())
        s->on_success(msg, result_, flag);
}

} // namespace kvnet
