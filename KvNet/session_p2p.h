#pragma once
// Route negotiation of a device login: direct address, ID lookup at a
// directory server, DDNS name, or a tunnel of the P2P relay helper; then the
// probe that tells media port from HTTP(S) API. Reports once per run to the
// supervisor: a failure text or the address, port and protocol to log in to.
#include "session_conn.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kvnet {

enum session_type : int {
    ctx_check_cgi = 1,
    ctx_check_ddns = 2,
    ctx_check_id = 3,
    ctx_p2p = 4,
    target_cgi = 5,
    target_ddns = 6,
    target_id = 7,
    target_media = 8,
    target_velmor = 9,
    target_login_range = 10,
    target_p2p_start = 11,
    target_p2p_stop = 12,
    target_auto = 13,
    target_p2p_event = 14,
};
const char *session_type_name(int type);

// Port of the P2P relay helper on 127.0.0.1 (tests inject their fake helper's).
std::uint16_t p2p_helper_port();
void set_p2p_helper_port(std::uint16_t port);

// Port of the HTTP directory and DDNS lookups (80); tests point it at their fakes.
std::uint16_t lookup_http_port();
void set_lookup_http_port(std::uint16_t port);

// Port of the TCP directory lookup (7026); tests point it at their fake.
std::uint16_t lookup_tcp_port();
void set_lookup_tcp_port(std::uint16_t port);

// Host names of the Velmor edition's DDNS service (configuration).
void set_velmor_ddns_hosts(std::vector<std::string> hosts);
// Reads those names from the SDK's KvNet.ini beside the program: section
// "KvNetRoute", key "velmor_ddns_hosts", names separated by commas (at most
// eight). A missing file or key leaves the list as it is.
void read_route_config();

// Parsers of lookup replies (exposed for tests).
struct id_reply {
    std::string lan;
    std::string wan;
    std::uint16_t web_port = 0;
    std::uint16_t media_port = 0;
};
id_reply parse_id_tcp_reply(const std::string &body);
id_reply parse_id_http_reply(const std::string &body);
// DDNS redirect: host and port (0 when absent); false without an http:// host.
bool parse_ddns_location(const std::string &body, std::string &host, std::uint32_t &port);

class simple_exchange;
class check_cgi;
class id_connect_race;
class lookup_life;

class session_p2p : public std::enable_shared_from_this<session_p2p> {
public:
    session_p2p(std::weak_ptr<session_conn> supervisor, const std::string &login_json, kv::io_context &io,
                DevConnection *handle, const std::string &log_tag);
    ~session_p2p();

    void start();
    void stop();
    void update_protocol_and_port(const std::string &protocol, std::uint32_t port);

    // Entry points of the lookups and probes.
    void handle_ip_callback(const std::string &address, std::uint32_t web_port, std::uint32_t media_port,
                            const ip_info *p2p);
    void handle_cgi_callback(const std::string &address, std::uint32_t port, bool port_changed, int media_flag,
                             const std::string &protocol, bool from_cgi);
    void handle_simple_session_result(int type, int status, const std::string &body,
                                      const boost::asio::ip::tcp::endpoint &remote);

private:
    bool parse_login_param(const std::string &json);
    void report_fail(const std::string &text);
    void start_p2p();
    void stop_p2p();
    void start_cgi(const std::string &address, std::uint32_t web_port, std::uint32_t media_port);
    std::string helper_body() const;

    std::weak_ptr<session_conn> supervisor_;
    kv::io_context &io_;
    DevConnection *handle_;
    std::string log_tag_;
    std::string ip_or_id_;
    std::uint32_t port_ = 0;
    std::string p2p_type_;
    std::string protocol_;
    bool has_real_protocol_ = false;
    std::uint32_t oem_type_ = 0;
    std::string ddns_server_;
    bool p2p_alone_ = false;
    std::string log_msg_;
    bool version_check_ = false;
    bool new_cgi_ = false;
    std::string log_dev_;
    int is_media_ = -1; // -1 unknown, 1 media, 0 HTTP(S)
    bool id_route_used_ = false;
    bool p2p_route_used_ = false;
    bool kv_p2p_ = false;
    long long p2p_seq_ = 0;
    bool valid_ = false;
    bool stopped_ = false;
    std::shared_ptr<simple_exchange> helper_;
    std::shared_ptr<simple_exchange> lookup_;
    std::shared_ptr<check_cgi> cgi_;
    std::shared_ptr<id_connect_race> race_;
    std::unique_ptr<lookup_life> lookup_life_; // the ID or DDNS lookup of this run, for the log
    std::uint32_t ddns_login_port_ = 0;
    int id_kind_ = 0;
    ip_info result_;
};

} // namespace kvnet
