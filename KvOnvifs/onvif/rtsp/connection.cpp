/*
 * Carries one session's bytes over a plain TCP socket or, once connect has made one, over an HTTP
 * tunnel object. Public operations that find themselves on another thread post themselves to the
 * connection's strand, so the stop flag, socket and tunnel need no lock. Results go back through
 * hl::strand::invoke. A timer started by connect counts ticks, and receiving sets the count back
 * to zero. After stop no new result is handed out: operations still pending end without their
 * callback.
 */
#include "connection.h"

#include "connection_http.h"
#include "digest_client.h"
#include "readable_read.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <chrono>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr auto kTickPeriod = std::chrono::seconds(1);
}

// The resolver, socket and timer are built on the plain context, not on the strand, so each
// asynchronous call below has to bind its handler to the strand itself. Nothing runs until
// connect.
connection::connection(int32_t transport, hl::strand::callback<void()> on_timeout, int tick_limit)
    : m_transport(transport), m_resolver(m_strand.context()), m_socket(m_strand.context()), m_tick(m_strand.context()),
      m_tick_limit(tick_limit), m_on_timeout(std::move(on_timeout))
{
}

void connection::connect(const std::string &host, const std::string &port, connect_done done,
                         const std::string &path)
{
    // The handlers hold this pointer, which keeps the connection alive while an operation is
    // pending.
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, host, port, done, path] { self->connect(host, port, done, path); });
        return;
    }
    if (m_stopped)
        return;
    // Armed before resolving, so the time spent on name lookup and connecting counts towards the
    // tick limit too.
    arm_tick();
    if (tunnelled()) {
        // The tunnel gets this connection's own strand, so its callbacks may read m_stopped
        // directly.
        m_tunnel = boost::make_shared<connection_http>(m_strand.native());
        m_tunnel->set_credentials(m_user, m_password, m_basic);
        m_tunnel->connect(host, port, path, m_transport == 2,
                          [self, done](const boost::system::error_code &ec, bool flag) {
                              if (!self->m_stopped)
                                  hl::strand::invoke(done, ec, flag);
                          });
        return;
    }
    m_resolver.async_resolve(
        host, port,
        boost::asio::bind_executor(m_strand.native(), [self, done](const boost::system::error_code &ec,
                                                                   boost::asio::ip::tcp::resolver::results_type r) {
            if (self->m_stopped)
                return;
            // An empty result without an error is reported through the flag alone: done gets a
            // clear error code and true.
            if (ec || r.empty()) {
                hl::strand::invoke(done, ec, r.empty());
                // A failed lookup ends the connection, so no timeout follows it. A failed TCP
                // connect below only reports, and the ticks go on until the owner calls stop.
                self->stop();
                return;
            }
            boost::asio::async_connect(
                self->m_socket, r,
                boost::asio::bind_executor(self->m_strand.native(),
                                           [self, done](const boost::system::error_code &cec,
                                                        const boost::asio::ip::tcp::endpoint &) {
                                               if (self->m_stopped)
                                                   return;
                                               if (!cec) {
                                                   // Small requests should leave at once rather than
                                                   // wait for earlier data to be acknowledged. A
                                                   // refusal costs only delay, so it is not reported.
                                                   boost::system::error_code ignored;
                                                   self->m_socket.set_option(boost::asio::ip::tcp::no_delay(true),
                                                                             ignored);
                                               }
                                               hl::strand::invoke(done, cec, false);
                                           }));
        }));
}

void connection::send(const uint8_t *data, std::size_t size, send_done done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, data, size, done] { self->send(data, size, done); });
        return;
    }
    if (m_stopped)
        return;
    if (m_tunnel) {
        // The POST body is Base64 text: each write is encoded by itself, with
        // its own padding, and no raw byte reaches the tunnel.
        auto text = std::make_shared<std::string>(
            digest_client::base64_encode(data, static_cast<uint32_t>(size), false));
        // The callback holds text because the write reads from it until completion; the caller's
        // own buffer is no longer needed by then. A 4-byte buffer, for example, goes out as 8
        // characters ending in "==".
        m_tunnel->write(reinterpret_cast<const uint8_t *>(text->data()), text->size(),
                        [self, done, text](const boost::system::error_code &ec, std::size_t) {
                            if (!self->m_stopped)
                                hl::strand::invoke(done, ec);
                        });
        return;
    }
    boost::asio::async_write(m_socket, boost::asio::buffer(data, size),
                             boost::asio::bind_executor(m_strand.native(),
                                                        [self, done](const boost::system::error_code &ec, std::size_t) {
                                                            if (self->m_stopped)
                                                                return;
                                                            hl::strand::invoke(done, ec);
                                                        }));
}

void connection::receive(uint8_t *data, std::size_t size, receive_done done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, data, size, done] { self->receive(data, size, done); });
        return;
    }
    if (m_stopped)
        return;
    if (m_tunnel) {
        m_tunnel->read_some(data, size, [self, done](const boost::system::error_code &ec, std::size_t n) {
            if (self->m_stopped)
                return;
            // Any completed read, even a failed one, restarts the count unless the owner has taken
            // over judging life.
            if (!self->m_life_by_owner)
                self->m_ticks = 0;
            hl::strand::invoke(done, ec, n);
        });
        return;
    }
    // The bytes stay in the socket until this strand reads them: ask_unread
    // sees them there or finds their completion already handed on.
    read_when_readable(
        m_socket, m_strand.native(), data, size, m_reads_taken, [self] { return self->m_stopped; },
        [self, done](const boost::system::error_code &ec, std::size_t n) {
            if (!self->m_life_by_owner)
                self->m_ticks = 0;
            hl::strand::invoke(done, ec, n);
        });
}

void connection::ask_unread(hl::strand::callback<void(bool)> done)
{
    auto self = shared_from_this();
    // Posted behind whatever this strand has queued: a read completed
    // meanwhile is handed to the owner before the answer.
    m_strand.post([self, done] {
        if (self->m_stopped)
            return;
        boost::system::error_code ec;
        // The tunnel adds its own taken reads to its figure, since m_reads_taken here moves only
        // for the plain socket. If the socket query fails, it counts as nothing unread.
        const std::size_t unread = self->m_tunnel ? self->m_tunnel->unread_bytes() : self->m_socket.available(ec);
        hl::strand::invoke(done, self->m_reads_taken > 0 || (!ec && unread > 0));
    });
}

// Stores without moving to the strand. connect copies the values into the tunnel once, so a later
// call does not reach a tunnel already made.
void connection::set_credentials(const std::string &user, const std::string &password, bool basic)
{
    m_user = user;
    m_password = password;
    m_basic = basic;
}

// The pending wait owns a reference, so dropping the last outside pointer does not end the
// connection while it ticks; stop does.
void connection::arm_tick()
{
    auto self = shared_from_this();
    m_tick.expires_after(kTickPeriod);
    m_tick.async_wait(boost::asio::bind_executor(
        m_strand.native(), [self](const boost::system::error_code &ec) { self->on_tick(ec); }));
}

// The error code can be ignored: stop sets m_stopped before it cancels the timer, so a cancelled
// wait returns at the first check.
void connection::on_tick(const boost::system::error_code &)
{
    if (m_stopped)
        return;
    // With a limit of 10, nine silent ticks re-arm the timer and the tenth reports. The timer is
    // then left unarmed, so the timeout is told once, and closing is left to the owner.
    if (++m_ticks < m_tick_limit) {
        arm_tick();
        return;
    }
    hl::strand::invoke(m_on_timeout);
}

void connection::stop()
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self] { self->stop(); });
        return;
    }
    if (m_stopped)
        return;
    // Set before anything is cancelled, so that handlers completing with an abort error find it
    // and stay silent. It also makes a second stop harmless.
    m_stopped = true;
    boost::system::error_code ignored;
    m_resolver.cancel();
    m_tick.cancel();
    // The socket may never have been opened, as with a tunnel, so errors from closing it mean
    // nothing here.
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    // Releases whatever the callback holds, which could otherwise keep the owner and this
    // connection alive through each other.
    m_on_timeout.reset();
    if (m_tunnel)
        m_tunnel->stop();
}

} // namespace rtsp_client
} // namespace rtsp
