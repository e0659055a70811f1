#include "DeviceSim.h"

#include "devsim_srp.h"
#include "media_login.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <optional>

namespace devsim {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {
constexpr std::size_t read_chunk = 65536;
constexpr int control_wait_ms = 5000;
constexpr std::uint16_t ack_srp_failed = 10002;
constexpr std::uint16_t ack_srp_unknown_user = 10001;
} // namespace

Action Action::answer(const Received &req, std::uint16_t ack, const std::vector<std::uint8_t> &payload)
{
    kvnet::MsgHeadWrap h;
    h.main = req.head.main;
    h.sub = req.head.sub;
    h.seq = req.head.seq;
    h.ack = ack;
    return reply(kvnet::make_message(h, payload));
}

void Link::set_mode(int mode)
{
    codec_.set_mode(mode);
    mode_fixed_ = true;
}

bool Link::set_keys(const std::uint8_t *key, const std::uint8_t *iv)
{
    return codec_.set_keys(key, kvsrp::key_material_size, iv, kvsrp::key_material_size);
}

struct DeviceSim::Impl {
    struct Conn {
        explicit Conn(asio::io_context &io) : sock(io) {}
        tcp::socket sock;
        kv::buffer rx;
        Link link;
        std::deque<std::vector<std::uint8_t>> outq;
        bool writing = false;
        bool close_after_write = false;
        bool closed = false;
        srp6_server srp;
    };

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    tcp::acceptor acceptor{io};
    std::thread thread;
    bool running = false;

    // Shared with test threads.
    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    std::vector<Received> record;
    std::vector<int> errors;
    std::vector<bool> closed_links;
    std::map<std::uint16_t, Handler> handlers;
    Handler default_handler;
    bool srp_enabled = false;
    std::string srp_user;
    std::string srp_password;
    std::string srp_salt;
    int srp_mode_after = kvnet::mode_srp_gcm;
    std::vector<std::uint8_t> srp_fixed_b;
    SrpFault srp_fault = SrpFault::None;
    int initial_mode = kvnet::mode_plain;
    bool drop_on_accept = false;

    // I/O thread only.
    std::vector<std::shared_ptr<Conn>> conns;

    void accept_next()
    {
        auto conn = std::make_shared<Conn>(io);
        acceptor.async_accept(conn->sock, [this, conn](const boost::system::error_code &ec) {
            if (ec)
                return;
            bool drop_now = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                conn->link.index_ = static_cast<int>(conns.size());
                conn->link.codec_.set_mode(initial_mode);
                if (srp_enabled) {
                    conn->srp.set_account(kvnet::srp_identity_for_user(srp_user), srp_password, srp_salt);
                    conn->srp.set_fixed_b(srp_fixed_b);
                }
                closed_links.push_back(false);
                drop_now = drop_on_accept;
            }
            conns.push_back(conn);
            cv.notify_all();
            if (drop_now)
                close(conn);
            else
                read(conn);
            accept_next();
        });
    }

    void close(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed)
            return;
        conn->closed = true;
        boost::system::error_code ignored;
        conn->sock.shutdown(tcp::socket::shutdown_both, ignored);
        conn->sock.close(ignored);
        {
            std::lock_guard<std::mutex> lock(mutex);
            closed_links[static_cast<std::size_t>(conn->link.index())] = true;
        }
        cv.notify_all();
    }

    void read(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed || conn->rx.ensure_writeable_bytes(read_chunk) != kv::net_success)
            return;
        conn->sock.async_read_some(asio::buffer(conn->rx.write_ptr(), conn->rx.writeable_bytes()),
                                   [this, conn](const boost::system::error_code &ec, std::size_t n) {
                                       if (ec) {
                                           close(conn);
                                           return;
                                       }
                                       conn->rx.update_write_index(n);
                                       if (consume(conn))
                                           read(conn);
                                   });
    }

    // Decodes every complete message; false when the link was closed.
    bool consume(const std::shared_ptr<Conn> &conn)
    {
        kvnet::media_codec &codec = conn->link.codec_;
        while (!conn->closed && conn->rx.readable_bytes() >= kvnet::msg_head_size) {
            const kvnet::MsgHeadWrap outer = kvnet::peek_head(conn->rx.read_ptr());
            int rc = 0;
            if (outer.total() > kvnet::max_message_bytes)
                rc = kvnet::codec_err_too_big;
            else if (conn->rx.readable_bytes() < outer.total())
                return true;
            const bool scrambled = outer.scrambled();
            if (!conn->link.mode_fixed_ && scrambled && codec.mode() == kvnet::mode_plain)
                codec.set_mode(kvnet::mode_scrambled);
            const std::uint8_t *plain = nullptr;
            std::size_t plain_len = 0;
            if (rc == 0)
                rc = codec.open_envelope(conn->rx.read_ptr(), static_cast<std::size_t>(outer.total()), &plain,
                                         &plain_len);
            if (rc != 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    errors.push_back(rc);
                }
                cv.notify_all();
                close(conn);
                return false;
            }
            Received msg;
            msg.connection = conn->link.index();
            msg.head = kvnet::MsgHeadWrap::read(plain);
            msg.ext.assign(plain + kvnet::msg_head_size, plain + kvnet::msg_head_size + msg.head.ext_len());
            msg.payload.assign(plain + kvnet::msg_head_size + msg.head.ext_len(), plain + plain_len);
            msg.scrambled = scrambled;
            msg.envelope = outer.main == kvnet::main_envelope;
            msg.link_mode = codec.mode();
            conn->rx.update_read_index(static_cast<std::size_t>(outer.total()));
            {
                std::lock_guard<std::mutex> lock(mutex);
                record.push_back(msg);
            }
            cv.notify_all();
            handle(conn, msg);
        }
        return !conn->closed;
    }

    void handle(const std::shared_ptr<Conn> &conn, const Received &msg)
    {
        Handler handler;
        bool srp = false;
        SrpFault fault = SrpFault::None;
        int mode_after = kvnet::mode_srp_gcm;
        {
            std::lock_guard<std::mutex> lock(mutex);
            srp = srp_enabled && msg.head.main == kvnet::main_srp;
            fault = srp_fault;
            mode_after = srp_mode_after;
            auto it = handlers.find(msg.head.main);
            handler = it != handlers.end() ? it->second : default_handler;
        }
        if (srp) {
            handle_srp(conn, msg, fault, mode_after);
            return;
        }
        if (handler)
            execute(conn, handler(msg, conn->link));
    }

    void handle_srp(const std::shared_ptr<Conn> &conn, const Received &msg, SrpFault fault, int mode_after)
    {
        const std::uint8_t *p = msg.payload.data();
        const std::size_t n = msg.payload.size();
        kvnet::MsgHeadWrap rh;
        rh.main = kvnet::main_srp;
        rh.sub = msg.head.sub;
        rh.seq = msg.head.seq;
        if (msg.head.sub == kvnet::sub_srp_exchange_a) {
            if (fault == SrpFault::SilentAfterA)
                return;
            std::string a_text, identity, b_text, salt_text;
            if (!kvnet::parse_srp_a(p, n, a_text, identity) ||
                !conn->srp.start(a_text, identity, b_text, salt_text)) {
                execute(conn, Action::answer(msg, ack_srp_unknown_user));
                return;
            }
            std::vector<std::uint8_t> reply = kvnet::build_srp_b(b_text, salt_text);
            kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(reply.data());
            h.seq = msg.head.seq;
            h.write(reply.data());
            execute(conn, Action::reply(reply));
            return;
        }
        if (msg.head.sub == kvnet::sub_srp_exchange_m) {
            std::string m1_text, m2_text;
            if (fault == SrpFault::RefuseM1 || !kvnet::parse_srp_m1(p, n, m1_text) ||
                !conn->srp.verify(m1_text, m2_text)) {
                execute(conn, Action::answer(msg, ack_srp_failed));
                return;
            }
            if (fault == SrpFault::WrongM2)
                m2_text[0] = m2_text[0] == 'A' ? 'B' : 'A';
            std::vector<std::uint8_t> reply = kvnet::build_srp_m2(m2_text);
            kvnet::MsgHeadWrap h = kvnet::MsgHeadWrap::read(reply.data());
            h.seq = msg.head.seq;
            h.write(reply.data());
            execute(conn, Action::reply(reply));
            // Everything after the M2 answer travels in the SRP mode.
            conn->link.set_keys(conn->srp.key(), conn->srp.iv());
            conn->link.set_mode(mode_after);
            return;
        }
        execute(conn, Action::answer(msg, ack_srp_failed));
    }

    void execute(const std::shared_ptr<Conn> &conn, const Action &action)
    {
        if (conn->closed)
            return;
        if (action.kind == Action::Kind::Drop) {
            close(conn);
            return;
        }
        if (action.kind == Action::Kind::Silence)
            return;
        for (const std::vector<std::uint8_t> &msg : action.replies) {
            kv::buffer out;
            if (conn->link.codec_.pack(msg, out, nullptr, false) != 0)
                continue;
            std::vector<std::uint8_t> bytes(out.read_ptr(), out.read_ptr() + out.readable_bytes());
            if (action.tamper && !bytes.empty())
                bytes.back() ^= 0x01;
            queue(conn, std::move(bytes));
        }
        if (!action.raw.empty())
            queue(conn, action.raw);
        if (action.drop_after) {
            if (conn->writing || !conn->outq.empty())
                conn->close_after_write = true;
            else
                close(conn);
        }
    }

    void queue(const std::shared_ptr<Conn> &conn, std::vector<std::uint8_t> bytes)
    {
        conn->outq.push_back(std::move(bytes));
        if (!conn->writing)
            write_next(conn);
    }

    void write_next(const std::shared_ptr<Conn> &conn)
    {
        if (conn->closed || conn->outq.empty()) {
            conn->writing = false;
            if (conn->close_after_write)
                close(conn);
            return;
        }
        conn->writing = true;
        asio::async_write(conn->sock, asio::buffer(conn->outq.front()),
                          [this, conn](const boost::system::error_code &ec, std::size_t) {
                              if (!conn->outq.empty())
                                  conn->outq.pop_front();
                              if (ec) {
                                  conn->writing = false;
                                  close(conn);
                                  return;
                              }
                              write_next(conn);
                          });
    }

    // Runs step on the I/O thread and waits for it (bounded).
    bool run_on_io(std::function<void()> step)
    {
        auto task = std::make_shared<std::packaged_task<void()>>(std::move(step));
        std::future<void> done = task->get_future();
        asio::post(io, [task] { (*task)(); });
        return done.wait_for(std::chrono::milliseconds(control_wait_ms)) == std::future_status::ready;
    }

    std::shared_ptr<Conn> conn_at(int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= conns.size())
            return nullptr;
        return conns[static_cast<std::size_t>(index)];
    }
};

DeviceSim::DeviceSim() : impl_(std::make_unique<Impl>()) {}

DeviceSim::~DeviceSim() { stop(); }

bool DeviceSim::start()
{
    if (impl_->running)
        return true;
    boost::system::error_code ec;
    const tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(ep.protocol(), ec);
    if (!ec)
        impl_->acceptor.bind(ep, ec);
    if (!ec)
        impl_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return false;
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->work.emplace(asio::make_work_guard(impl_->io));
    impl_->accept_next();
    impl_->thread = std::thread([this] { impl_->io.run(); });
    impl_->running = true;
    return true;
}

void DeviceSim::stop()
{
    if (!impl_->running)
        return;
    impl_->running = false;
    impl_->run_on_io([this] {
        boost::system::error_code ignored;
        impl_->acceptor.close(ignored);
        for (auto &c : impl_->conns)
            impl_->close(c);
    });
    impl_->work.reset();
    impl_->io.stop();
    impl_->thread.join();
    impl_->conns.clear();
}

void DeviceSim::on(std::uint16_t main, Handler handler)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->handlers[main] = std::move(handler);
}

void DeviceSim::set_default(Handler handler)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->default_handler = std::move(handler);
}

void DeviceSim::set_srp_account(const std::string &user, const std::string &password, const std::string &salt_hex,
                                int mode_after)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_enabled = true;
    impl_->srp_user = user;
    impl_->srp_password = password;
    impl_->srp_salt = salt_hex;
    impl_->srp_mode_after = mode_after;
}

void DeviceSim::set_srp_fixed_b(const std::vector<std::uint8_t> &b)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_fixed_b = b;
}

void DeviceSim::set_srp_fault(SrpFault fault)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->srp_fault = fault;
}

void DeviceSim::set_initial_mode(int mode)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->initial_mode = mode;
}

void DeviceSim::set_drop_on_accept(bool on)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->drop_on_accept = on;
}

std::vector<Received> DeviceSim::received() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->record;
}

bool DeviceSim::wait_received(std::size_t n, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                              [&] { return impl_->record.size() >= n; });
}

int DeviceSim::connection_count() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return static_cast<int>(impl_->closed_links.size());
}

std::vector<int> DeviceSim::decode_errors() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->errors;
}

bool DeviceSim::wait_closed(int connection, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return connection >= 0 && static_cast<std::size_t>(connection) < impl_->closed_links.size() &&
               impl_->closed_links[static_cast<std::size_t>(connection)];
    });
}

// The steps below capture copies only: a step that outlives its bounded wait
// must not touch the caller's stack.
bool DeviceSim::send(int connection, const std::vector<std::uint8_t> &plain_msg)
{
    if (!impl_->running)
        return false;
    auto ok = std::make_shared<std::atomic<bool>>(false);
    Impl *impl = impl_.get();
    const bool ran = impl_->run_on_io([impl, connection, plain_msg, ok] {
        auto conn = impl->conn_at(connection);
        if (!conn || conn->closed)
            return;
        impl->execute(conn, Action::reply(plain_msg));
        *ok = true;
    });
    return ran && *ok;
}

bool DeviceSim::send_raw(int connection, const std::vector<std::uint8_t> &bytes)
{
    if (!impl_->running)
        return false;
    auto ok = std::make_shared<std::atomic<bool>>(false);
    Impl *impl = impl_.get();
    const bool ran = impl_->run_on_io([impl, connection, bytes, ok] {
        auto conn = impl->conn_at(connection);
        if (!conn || conn->closed)
            return;
        impl->queue(conn, bytes);
        *ok = true;
    });
    return ran && *ok;
}

void DeviceSim::drop(int connection)
{
    if (!impl_->running)
        return;
    Impl *impl = impl_.get();
    impl_->run_on_io([impl, connection] {
        if (auto conn = impl->conn_at(connection))
            impl->close(conn);
    });
}

} // namespace devsim
