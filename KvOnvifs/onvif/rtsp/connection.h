#pragma once
// The transport of one RTSP session: TCP with interleaved media, or the same
// through an HTTP or HTTPS tunnel (transport 1 or 2). Resolves and connects,
// writes whole buffers, reads what has arrived, and tells its owner when
// nothing has been received for a number of one-second ticks.
#include "hl_strand.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rtsp {
namespace rtsp_client {

class connection_http;

class connection : public boost::enable_shared_from_this<connection> {
public:
    using strand_tag = hl::strand::__cpu_tag;
    using connect_done = hl::strand::callback<void(boost::system::error_code, bool)>;
    using send_done = hl::strand::callback<void(boost::system::error_code)>;
    using receive_done = hl::strand::callback<void(boost::system::error_code, std::size_t)>;

    connection(int32_t transport, hl::strand::callback<void()> on_timeout, int tick_limit);
    hl::strand::cpu_strand &strand() { return m_strand; }

    // done(error, no_endpoint), on the owner's strand.
    // path: the stream URL's path (and query), the request path of a tunnel.
    void connect(const std::string &host, const std::string &port, connect_done done,
                 const std::string &path = "/");
    // Writes the whole buffer; it must stay valid until done runs. Through a
    // tunnel each buffer goes out Base64-encoded by itself.
    void send(const uint8_t *data, std::size_t size, send_done done);
    // Reads at least one byte, at most size.
    void receive(uint8_t *data, std::size_t size, receive_done done);
    // done(true) when bytes have come that the owner has not been handed yet:
    // a read that took them has its completion on the way to the owner ahead
    // of done, and bytes not read yet are counted in the socket. Through a
    // TLS tunnel, whose reads run ahead, a read ending at that moment may be
    // missed. done runs on the owner's strand.
    void ask_unread(hl::strand::callback<void(bool)> done);
    // The credentials a tunnel answers an HTTP 401 with; call before connect.
    // basic: whether a Basic-only challenge may be answered (as for RTSP).
    void set_credentials(const std::string &user, const std::string &password, bool basic = true);
    // From now on a read is no sign of life by itself: only note_life() (the
    // owner found something in it that belongs to the stream) restarts the
    // count of silent ticks. Both may be called from any thread.
    void count_life_by_owner() { m_life_by_owner = true; }
    void note_life() { m_ticks = 0; }
    void stop();

private:
    void arm_tick();
    void on_tick(const boost::system::error_code &ec);
    bool tunnelled() const { return m_transport == 1 || m_transport == 2; }

    hl::strand::cpu_strand m_strand;
    bool m_stopped = false;
    int32_t m_transport;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::ip::tcp::socket m_socket;
    int m_reads_taken = 0; // reads that took bytes whose completion has not run yet
    boost::asio::steady_timer m_tick;
    std::atomic<int> m_ticks{0};
    std::atomic<bool> m_life_by_owner{false};
    int m_tick_limit;
    hl::strand::callback<void()> m_on_timeout;
    boost::shared_ptr<connection_http> m_tunnel;
    std::string m_user;
    std::string m_password;
    bool m_basic = true;
};

} // namespace rtsp_client
} // namespace rtsp
