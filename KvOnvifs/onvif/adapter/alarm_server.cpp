#include "alarm_server.h"

#include "alarm_text.h"
#include "io_context.h"
#include "onvif_device_session.h"

#include <boost/asio/write.hpp>

#include <algorithm>
#include <cctype>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace kv_onvifs {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr int kBacklog = 128;
const char kAnswerOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kAnswerBad[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kAnswerTooLarge[] =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// Bytes asked of one read; the buffer grows up to a whole request of the largest size.
constexpr std::size_t kReadBytes = 16 * 1024;
// Headers, the largest body and, for chunked bodies, room for the chunk framing.
constexpr std::size_t kRequestBytes = kPushHeaderBytes + kPushBodyBytes + 64 * 1024;

// The key of a request's path "/onvif_notify_server/<key>" (hex digits, as
// handed out); empty for the bare path and for any other form.
std::string consumer_key(std::string_view request)
{
    const std::size_t space = request.find(' ');
    if (space == std::string_view::npos)
        return {};
    const std::size_t end = request.find_first_of(" ?\r\n", space + 1);
    const std::string_view path =
        request.substr(space + 1, end == std::string_view::npos ? std::string_view::npos : end - space - 1);
    constexpr std::string_view kBase = "/onvif_notify_server/";
    if (path.substr(0, kBase.size()) != kBase)
        return {};
    const std::string_view key = path.substr(kBase.size());
    if (key.empty() || key.size() > 64)
        return "-"; // names no device
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return "-";
    return std::string(key);
}

// Child processes must not inherit the listener (it would stay open, and
// accept nothing, after the server stops) nor the connections.
void close_on_exec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

[[noreturn]] void fatal(const char *step, const boost::system::error_code &ec)
{
    std::fprintf(stderr, "ONVIF alarm server: %s: %s\n", step, ec.message().c_str());
    std::abort();
}

} // namespace

// One accepted connection: reads one request, answers it (200 once it was
// read, whatever it held; 400 when malformed, 413 when too large) and closes.
class session : public std::enable_shared_from_this<session> {
public:
    explicit session(tcp::socket socket) : m_socket(std::move(socket)) {}
    void start()
    {
        m_running = true;
        do_read();
    }
    // Shuts the socket down both ways and closes it (on the I/O thread).
    void stop()
    {
        auto self = shared_from_this();
        asio::post(m_socket.get_executor(), [self] { self->close(); });
    }

private:
    void do_read()
    {
        auto self = shared_from_this();
        const std::size_t room = std::min(kReadBytes, kRequestBytes - m_count);
        if (room == 0) {
            answer(kAnswerTooLarge, sizeof kAnswerTooLarge - 1);
            return;
        }
        m_buffer.resize(m_count + room);
        m_socket.async_read_some(asio::buffer(m_buffer.data() + m_count, room),
                                 [self](const boost::system::error_code &ec, std::size_t n) {
                                     if (ec || !self->m_running) {
                                         self->close();
                                         return;
                                     }
                                     self->parse_msg(n);
                                 });
    }

    void parse_msg(std::size_t n)
    {
        m_count += n;
        std::string body;
        const push_request verdict = check_push_request(m_buffer.data(), m_count, body);
        if (verdict == push_request::read_more) {
            do_read();
            return;
        }
        if (verdict == push_request::too_large) {
            answer(kAnswerTooLarge, sizeof kAnswerTooLarge - 1);
            return;
        }
        bool good = verdict == push_request::complete;
        std::string sender;
        const std::string key = consumer_key(std::string_view(m_buffer.data(), m_count));
        if (good) {
            boost::system::error_code ec;
            const tcp::endpoint peer = m_socket.remote_endpoint(ec);
            if (!ec)
                sender = peer.address().to_string();
        }
        if (good && !sender.empty())
            for (const notification_text &note : split_notify_body(body))
                if (m_running)
                    alarm_server::instance().notify_alarm(sender, key, note.topic, note.message);
        // The request was read: the sender hears so, whatever it held.
        answer(good ? kAnswerOk : kAnswerBad, good ? sizeof kAnswerOk - 1 : sizeof kAnswerBad - 1);
    }

    void answer(const char *text, std::size_t size)
    {
        auto self = shared_from_this();
        asio::async_write(m_socket, asio::buffer(text, size),
                          [self](const boost::system::error_code &, std::size_t) { self->close(); });
    }

    void close()
    {
        if (!m_running.exchange(false))
            return;
        boost::system::error_code ec;
        m_socket.shutdown(tcp::socket::shutdown_both, ec);
        m_socket.close(ec);
    }

    tcp::socket m_socket;
    std::atomic<bool> m_running{false};
    std::vector<char> m_buffer;
    std::size_t m_count = 0;
};

alarm_server &alarm_server::instance()
{
    static alarm_server server;
    return server;
}

alarm_server::alarm_server() : m_acceptor(io_context::instance().context())
{
    std::lock_guard<std::mutex> lock(m_acceptor_mutex);
    open_listener();
}

void alarm_server::open_listener()
{
    boost::system::error_code ec;
    const tcp::endpoint any(tcp::v4(), 0);
    m_acceptor.open(any.protocol(), ec);
    if (ec)
        fatal("open", ec);
    close_on_exec(m_acceptor.native_handle());
    m_acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (ec)
        fatal("set_option", ec);
    m_acceptor.bind(any, ec);
    if (ec)
        fatal("bind", ec);
    m_acceptor.listen(kBacklog, ec);
    if (ec)
        fatal("listen", ec);
}

void alarm_server::start()
{
    {
        std::lock_guard<std::mutex> lock(m_acceptor_mutex);
        if (m_running.exchange(true))
            return;
        if (!m_acceptor.is_open())
            open_listener();
    }
    start_accept();
}

void alarm_server::start_accept()
{
    std::lock_guard<std::mutex> lock(m_acceptor_mutex);
    if (!m_running || !m_acceptor.is_open())
        return;
    m_acceptor.async_accept([this](const boost::system::error_code &ec, tcp::socket socket) {
        if (!ec && m_running) {
            close_on_exec(socket.native_handle());
            auto s = std::make_shared<session>(std::move(socket));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sessions.remove_if([](const std::weak_ptr<session> &w) { return w.expired(); });
                m_sessions.push_back(s);
            }
            s->start();
        }
        if (ec == asio::error::operation_aborted)
            return;
        start_accept();
    });
}

void alarm_server::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_acceptor_mutex);
        m_running = false;
        boost::system::error_code ec;
        m_acceptor.close(ec);
    }
    std::list<std::shared_ptr<session>> open;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &w : m_sessions)
            if (auto s = w.lock())
                open.push_back(s);
    }
    for (auto &s : open)
        s->stop();
}

uint16_t alarm_server::local_port()
{
    std::lock_guard<std::mutex> lock(m_acceptor_mutex);
    boost::system::error_code ec;
    const tcp::endpoint ep = m_acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void alarm_server::subscribe(const std::weak_ptr<device> &dev, const std::string &key, bool add)
{
    if (!m_running)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!add) {
        m_table.erase(key);
        return;
    }
    // A live device keeps its key; the entry of a device that is gone gives way.
    auto it = m_table.find(key);
    if (it == m_table.end())
        m_table.emplace(key, dev);
    else if (it->second.expired())
        it->second = dev;
}

void alarm_server::notify_alarm(const std::string &sender, const std::string &key, std::string_view topic,
                                std::string_view message)
{
    std::shared_ptr<device> dev;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A camera with two interfaces, or behind address translation, pushes
        // from an address other than the one logged in to: the path decides.
        const auto it = m_table.find(key.empty() ? sender : kConsumerKeyMark + key);
        if (it == m_table.end())
            return;
        dev = it->second.lock();
    }
    if (dev)
        dev->notify_alarm(topic, message);
}

std::size_t alarm_server::session_count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions.remove_if([](const std::weak_ptr<session> &w) { return w.expired(); });
    return m_sessions.size();
}

} // namespace kv_onvifs
