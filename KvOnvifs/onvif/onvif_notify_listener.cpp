// The notification listener: an acceptor and its connections on one
// process-wide service thread (Boost.Asio), so that no locks are needed
// between them.
#include "onvif_notify_listener.h"

#include "onvif_notify_request.h"

#include <boost/asio.hpp>

#include <atomic>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

const char kAnswerOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kAnswerBad[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// A stop waits this long for the service thread (which never blocks for long).
constexpr int kStopWaitMs = 30000;

// The service thread of every listener: created on first use, stopped and
// joined at program exit.
class NetService {
public:
    static NetService &instance()
    {
        static NetService s;
        return s;
    }
    asio::io_context &io() { return m_io; }
    bool onServiceThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    ~NetService()
    {
        m_guard.reset();
        m_io.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    NetService() : m_guard(asio::make_work_guard(m_io)), m_thread([this] { run(); }) {}
    void run()
    {
        for (;;) {
            try {
                m_io.run();
                return;
            } catch (const std::exception &e) {
                fprintf(stderr, "event_server service: %s\n", e.what());
            }
        }
    }
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

class TcpServer : public std::enable_shared_from_this<TcpServer> {
public:
    TcpServer(asio::io_context &io, std::shared_ptr<threadpar> par, int idleMs)
        : m_par(std::move(par)), m_socket(io), m_timer(io), m_idleMs(idleMs)
    {
    }
    tcp::socket &get_sock() { return m_socket; }

    void start()
    {
        m_timer.expires_after(std::chrono::milliseconds(m_idleMs));
        m_timer.async_wait([self = shared_from_this()](const boost::system::error_code &ec) {
            if (!ec)
                self->close();
        });
        read();
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        boost::system::error_code ignored;
        m_socket.close(ignored);
        m_timer.cancel();
        m_par.reset();
    }

private:
    void read()
    {
        const size_t room = event_server::kRequestBufferBytes - 1 - m_count;
        m_socket.async_read_some(asio::buffer(m_buffer + m_count, room),
                                 [self = shared_from_this()](const boost::system::error_code &ec, size_t n) {
                                     self->onRead(ec, n);
                                 });
    }

    void onRead(const boost::system::error_code &ec, size_t n)
    {
        if (m_closed)
            return;
        if (ec) {
            close();
            return;
        }
        m_count += n;
        m_buffer[m_count] = 0;
        switch (event_server::check_request(m_buffer, m_count)) {
        case event_server::RequestCheck::read_on:
            read();
            return;
        case event_server::RequestCheck::drop:
            answer(kAnswerBad, sizeof(kAnswerBad) - 1);
            return;
        case event_server::RequestCheck::complete:
            break;
        }
        if (event_server::is_notification(m_buffer, m_count))
            deliver();
        if (!m_closed)
            answer(kAnswerOk, sizeof(kAnswerOk) - 1);
    }

    void deliver()
    {
        boost::system::error_code ec;
        const tcp::endpoint peer = m_socket.remote_endpoint(ec);
        if (ec) {
            fprintf(stderr, "event_server_TcpServer_check_message remote: %s\n", ec.message().c_str());
            close();
            return;
        }
        m_peerPort = peer.port();
        m_peerAddress = peer.address().to_string();
        const std::shared_ptr<threadpar> par = m_par; // the callback may stop the listener
        if (par && par->callback)
            par->callback(m_buffer, int(m_count), m_peerAddress.c_str(), int(m_peerPort), par->user);
    }

    void answer(const char *text, size_t size)
    {
        asio::async_write(m_socket, asio::buffer(text, size),
                          [self = shared_from_this()](const boost::system::error_code &, size_t) {
                              if (self->m_closed)
                                  return;
                              boost::system::error_code ignored;
                              self->m_socket.shutdown(tcp::socket::shutdown_send, ignored);
                              self->close();
                          });
    }

    std::shared_ptr<threadpar> m_par;
    tcp::socket m_socket;
    asio::steady_timer m_timer;
    int m_idleMs;
    bool m_closed = false;
    char m_buffer[event_server::kRequestBufferBytes] = {};
    size_t m_count = 0;
    uint16_t m_peerPort = 0;
    std::string m_peerAddress;
};

class Listener : public event_server::EventServer, public std::enable_shared_from_this<Listener> {
public:
    // address: IPv6 text or dotted IPv4 (anything else throws).
    Listener(const threadpar &par, const std::string &address, uint16_t port, event_server::Limits limits)
        : m_io(NetService::instance().io()), m_par(std::make_shared<threadpar>(par)),
          m_endpoint(asio::ip::make_address(address), port), m_limits(limits), m_timer(m_io)
    {
    }

    void start() override
    {
        asio::post(m_io, [self = shared_from_this()] { self->startInternal(); });
    }

    void stop() override
    {
        if (NetService::instance().onServiceThread()) {
            stopInternal();
            return;
        }
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> stopped = done->get_future();
        asio::post(m_io, [self = shared_from_this(), done] {
            self->stopInternal();
            done->set_value();
        });
        if (stopped.wait_for(std::chrono::milliseconds(kStopWaitMs)) != std::future_status::ready)
            fprintf(stderr, "event_server stop: the service thread did not answer\n");
    }

    bool listening() const override { return m_boundPort.load() != 0; }
    uint16_t port() const override { return m_boundPort.load(); }

private:
    void startInternal()
    {
        if (m_stopped)
            return;
        try {
            const tcp::endpoint &ep = m_endpoint;
            auto acceptor = std::make_shared<tcp::acceptor>(m_io);
            acceptor->open(ep.protocol());
            acceptor->set_option(tcp::acceptor::reuse_address(true));
            acceptor->bind(ep);
            acceptor->listen(asio::socket_base::max_listen_connections);
            m_acceptor = acceptor;
            m_boundPort = acceptor->local_endpoint().port();
            go();
        } catch (const std::exception &e) {
            fprintf(stderr, "event_server start %s:%u: %s\n", m_endpoint.address().to_string().c_str(),
                    unsigned(m_endpoint.port()), e.what());
            m_timer.expires_after(std::chrono::milliseconds(m_limits.restart_ms));
            m_timer.async_wait([self = shared_from_this()](const boost::system::error_code &ec) {
                if (!ec)
                    self->startInternal();
            });
        }
    }

    void go()
    {
        if (m_stopped || !m_acceptor)
            return;
        auto conn = std::make_shared<TcpServer>(m_io, m_par, m_limits.idle_ms);
        m_acceptor->async_accept(conn->get_sock(),
                                 [self = shared_from_this(), conn](const boost::system::error_code &ec) {
                                     if (self->m_stopped) {
                                         conn->close();
                                         return;
                                     }
                                     if (ec) {
                                         conn->close();
                                     } else {
                                         self->keep(conn);
                                         conn->start();
                                     }
                                     self->go();
                                 });
    }

    void keep(const std::shared_ptr<TcpServer> &conn)
    {
        std::vector<std::weak_ptr<TcpServer>> live;
        for (const auto &w : m_connections)
            if (!w.expired())
                live.push_back(w);
        live.push_back(conn);
        m_connections.swap(live);
    }

    void stopInternal()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        m_timer.cancel();
        if (m_acceptor) {
            boost::system::error_code ignored;
            m_acceptor->close(ignored);
        }
        m_boundPort = 0;
        for (const auto &w : m_connections)
            if (auto c = w.lock())
                c->close();
        m_connections.clear();
        m_par.reset();
    }

    asio::io_context &m_io;
    std::shared_ptr<threadpar> m_par;
    tcp::endpoint m_endpoint;
    event_server::Limits m_limits;
    asio::steady_timer m_timer; // the restart delay
    std::shared_ptr<tcp::acceptor> m_acceptor;
    std::vector<std::weak_ptr<TcpServer>> m_connections;
    bool m_stopped = false;
    std::atomic<uint16_t> m_boundPort{0};
};

// The listeners started through the C functions, by address and port.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::string, uint16_t>, std::shared_ptr<event_server::EventServer>> listeners;
    ~Registry()
    {
        for (auto &l : listeners)
            if (l.second)
                l.second->stop();
    }
};

Registry &registry()
{
    NetService::instance(); // made first, so that it ends after the listeners
    static Registry r;
    return r;
}

} // namespace

namespace event_server {

std::shared_ptr<EventServer> EventServer::create(const threadpar &par, const std::string &address, uint16_t port,
                                                 Limits limits)
{
    return std::make_shared<Listener>(par, address, port, limits);
}

int EventServer::onvif_check_ip_change(const char *, const char *) { return -1; }

} // namespace event_server

int recvAlarmMsg(const threadpar &par, const char *localAddress, uint16_t port)
{
    try {
        const std::string address = localAddress ? localAddress : "";
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        const auto key = std::make_pair(address, port);
        if (r.listeners.count(key)) {
            fprintf(stderr, "recvAlarmMsg: a listener on %s:%u is already started\n", address.c_str(), unsigned(port));
            return -1;
        }
        auto listener = event_server::EventServer::create(par, address, port);
        listener->start();
        r.listeners.emplace(key, listener);
        return 0;
    } catch (const std::exception &e) {
        fprintf(stderr, "recvAlarmMsg Exception: %s\n", e.what());
        return -1;
    }
}

int NVC_Rec_AlarmMsg_ThreadBody(NVC_NotifyCallback callback, void *user, uint16_t port, const char *localAddress)
{
    const threadpar par{user, callback};
    return recvAlarmMsg(par, localAddress, port);
}

int NVC_Rec_AlarmMsg_Stop(uint16_t port, const char *localAddress)
{
    std::shared_ptr<event_server::EventServer> listener;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.listeners.find({localAddress ? localAddress : "", port});
        if (it == r.listeners.end())
            return -1;
        listener = std::move(it->second);
        r.listeners.erase(it);
    }
    listener->stop();
    return 0;
}
