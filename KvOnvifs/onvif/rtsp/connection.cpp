#include "connection.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <chrono>

namespace rtsp {
namespace rtsp_client {

namespace {
constexpr auto kTickPeriod = std::chrono::seconds(1);
}

connection::connection(int32_t transport, hl::strand::callback<void()> on_timeout, int tick_limit)
    : m_transport(transport), m_resolver(m_strand.context()), m_socket(m_strand.context()), m_tick(m_strand.context()),
      m_tick_limit(tick_limit), m_on_timeout(std::move(on_timeout))
{
}

void connection::connect(const std::string &host, const std::string &port, connect_done done)
{
    auto self = shared_from_this();
    if (!m_strand.running_in_this_thread()) {
        m_strand.post([self, host, port, done] { self->connect(host, port, done); });
        return;
    }
    if (m_stopped)
        return;
    arm_tick();
    if (m_transport != 0) {
        // The HTTP tunnel is not part of this transport: the attempt fails as a
        // connect failure, and the owner retries over plain TCP.
        hl::strand::invoke(done, boost::system::error_code(boost::asio::error::operation_not_supported), false);
        return;
    }
    m_resolver.async_resolve(
        host, port,
        boost::asio::bind_executor(m_strand.native(), [self, done](const boost::system::error_code &ec,
                                                                   boost::asio::ip::tcp::resolver::results_type r) {
            if (self->m_stopped)
                return;
            if (ec || r.empty()) {
                hl::strand::invoke(done, ec, r.empty());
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
    m_socket.async_read_some(boost::asio::buffer(data, size),
                             boost::asio::bind_executor(m_strand.native(), [self, done](const boost::system::error_code &ec,
                                                                                        std::size_t n) {
                                 if (self->m_stopped)
                                     return;
                                 self->m_ticks = 0;
                                 hl::strand::invoke(done, ec, n);
                             }));
}

void connection::arm_tick()
{
    auto self = shared_from_this();
    m_tick.expires_after(kTickPeriod);
    m_tick.async_wait(boost::asio::bind_executor(
        m_strand.native(), [self](const boost::system::error_code &ec) { self->on_tick(ec); }));
}

void connection::on_tick(const boost::system::error_code &)
{
    if (m_stopped)
        return;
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
    m_stopped = true;
    boost::system::error_code ignored;
    m_resolver.cancel();
    m_tick.cancel();
    m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    m_socket.close(ignored);
    m_on_timeout.reset();
}

} // namespace rtsp_client
} // namespace rtsp
