#pragma once
// A partial read that leaves the bytes in the socket until it takes them on
// the reading strand: it waits until the socket is readable, then reads what
// is there without blocking. Until then the socket's own count (FIONREAD)
// shows them, so a question asked on the same strand ("has anything come?")
// is never answered "no" while a read already holds bytes whose completion
// is on its way, as it can be with async_read_some on several threads.
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <utility>

namespace rtsp {
namespace rtsp_client {

// done(error, bytes) runs on strand; stopped() is asked first after each wait.
template <class Strand, class Stopped, class Done>
void read_when_readable(boost::asio::ip::tcp::socket &socket, const Strand &strand, void *data, std::size_t size,
                        Stopped stopped, Done done)
{
    socket.async_wait(boost::asio::socket_base::wait_read,
                      boost::asio::bind_executor(strand, [&socket, strand, data, size, stopped,
                                                          done](const boost::system::error_code &ec) mutable {
                          if (stopped())
                              return;
                          if (ec) {
                              done(ec, 0);
                              return;
                          }
                          boost::system::error_code rec;
                          socket.non_blocking(true, rec);
                          const std::size_t n = rec ? 0 : socket.read_some(boost::asio::buffer(data, size), rec);
                          if (rec == boost::asio::error::would_block || rec == boost::asio::error::try_again) {
                              read_when_readable(socket, strand, data, size, std::move(stopped), std::move(done));
                              return;
                          }
                          done(rec, n);
                      }));
}

} // namespace rtsp_client
} // namespace rtsp
