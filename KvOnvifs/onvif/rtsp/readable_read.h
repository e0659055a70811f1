#pragma once
// A partial read that takes the bytes out of the socket only on the reading
// strand: what has come is read at once (without blocking), else the read
// waits until the socket is readable and reads then. Until then the socket's
// own count (FIONREAD) shows them, and from then until their completion has
// run the count `taken` does, so a question asked on the same strand ("has
// anything come?") is never answered "no" while a read already holds bytes
// whose completion is on its way, as it can be with async_read_some, whose
// reactor reads on any thread of the pool.
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <utility>

namespace rtsp {
namespace rtsp_client {

// Call on strand. done(error, bytes) runs on strand, never inside this
// call; stopped() is asked first. taken: reads that took bytes whose
// completion has not run yet (it outlives the read, as the socket does).
template <class Strand, class Stopped, class Done>
void read_when_readable(boost::asio::ip::tcp::socket &socket, const Strand &strand, void *data, std::size_t size,
                        int &taken, Stopped stopped, Done done)
{
    boost::system::error_code ec;
    if (!socket.non_blocking())
        socket.non_blocking(true, ec);
    const std::size_t n = ec ? 0 : socket.read_some(boost::asio::buffer(data, size), ec);
    if (ec != boost::asio::error::would_block && ec != boost::asio::error::try_again) {
        ++taken;
        boost::asio::post(strand, [&taken, stopped, done, ec, n]() mutable {
            --taken;
            if (!stopped())
                done(ec, n);
        });
        return;
    }
    socket.async_wait(boost::asio::socket_base::wait_read,
                      boost::asio::bind_executor(strand, [&socket, strand, data, size, &taken, stopped,
                                                          done](const boost::system::error_code &wec) mutable {
                          if (stopped())
                              return;
                          if (wec) {
                              done(wec, 0);
                              return;
                          }
                          read_when_readable(socket, strand, data, size, taken, std::move(stopped), std::move(done));
                      }));
}

} // namespace rtsp_client
} // namespace rtsp
