#pragma once
// RTSP tunnelled through two HTTP (or HTTPS) connections tied by one session
// cookie: the GET reply body carries the server's stream, the POST body the
// client's Base64 writes. Every member runs on the strand given at
// construction, which is the owning transport connection's.
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rtsp {
namespace rtsp_client {

// Receive buffer of the GET reply head; one byte stays free for a terminator.
constexpr std::size_t kTunnelReplyBuffer = 4096;

class connection_http : public boost::enable_shared_from_this<connection_http> {
public:
    // (error, failed_without_error): the flag is set when a name gave no
    // endpoint or the GET reply was refused, read short or too long.
    using setup_done = std::function<void(const boost::system::error_code &, bool)>;
    using io_done = std::function<void(const boost::system::error_code &, std::size_t)>;

    class conn_impl;

    explicit connection_http(const boost::asio::io_context::strand &strand);
    ~connection_http();
    const std::string &cookie() const { return m_cookie; }

    void connect(const std::string &host, const std::string &port, const std::string &path, bool https,
                 setup_done done);
    // The credentials a 401 to the GET is answered with (Basic or Digest);
    // without them a 401 fails the setup. basic false: a challenge that offers
    // only Basic fails it too.
    void set_credentials(const std::string &user, const std::string &password, bool basic = true);
    // After the setup: writes the whole buffer on the POST connection.
    void write(const uint8_t *data, std::size_t size, io_done done);
    // After the setup: reads from the GET connection; bytes that came behind
    // the GET reply head are handed out first.
    void read_some(uint8_t *data, std::size_t size, io_done done);
    // Bytes of the GET connection not read yet: those behind its reply head
    // and those its socket holds.
    std::size_t unread_bytes() const;
    void stop();

private:
    void go(const boost::system::error_code &ec, bool flag);
    void read_reply();
    void on_reply_bytes(const boost::system::error_code &ec, std::size_t n);
    void finish(const boost::system::error_code &ec, bool flag);
    // After a 401 to the GET: true when the setup starts again with an answer.
    bool answer_challenge(std::size_t head_size);

    boost::asio::io_context::strand m_strand;
    int m_step = 0;
    bool m_stopped = false;
    std::string m_cookie;
    std::string m_path;
    std::string m_host;
    std::string m_port;
    bool m_https = false;
    std::string m_user;
    std::string m_password;
    bool m_basic = true;
    std::string m_challenge;
    std::string m_material_key;
    bool m_challenge_answered = false;
    std::string m_text;
    boost::shared_ptr<conn_impl> m_get;
    boost::shared_ptr<conn_impl> m_post;
    setup_done m_done;
    std::array<char, kTunnelReplyBuffer> m_reply{};
    std::size_t m_received = 0;
    std::vector<uint8_t> m_extra;
    std::size_t m_extra_pos = 0;
};

} // namespace rtsp_client
} // namespace rtsp
