#include "connection_http.h"

#include "digest_client.h"

#include "http_auth.h"
#include "kv_tls.h"
#include "readable_read.h"
#include "tunnel_head.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rtsp {
namespace rtsp_client {

namespace {

// The chain verifies against the system store and the certificate names the host.
bool trusted_by_system(SSL *ssl, const std::string &host)
{
    if (SSL_get_verify_result(ssl) != X509_V_OK)
        return false;
    X509 *cert = SSL_get1_peer_certificate(ssl);
    if (!cert)
        return false;
    const bool match = X509_check_ip_asc(cert, host.c_str(), 0) == 1 ||
                       X509_check_host(cert, host.c_str(), host.size(), 0, nullptr) == 1;
    X509_free(cert);
    return match;
}

// The one TLS context of every tunnel: building it loads the system's whole
// CA bundle, which is the same for every device. Never freed: a connection
// may still use it while the program exits.
boost::asio::ssl::context &tunnel_tls_context()
{
    static boost::asio::ssl::context *context = [] {
        auto *c = new boost::asio::ssl::context(boost::asio::ssl::context::tls_client);
        kvnet::ssl_context_manager::init_ssl_context(*c, std::string());
        boost::system::error_code ignored;
        c->set_default_verify_paths(ignored);
        // The handshake completes whatever the chain; the verdict is taken
        // afterwards, so that a self-signed device can be pinned.
        c->set_verify_mode(boost::asio::ssl::verify_peer);
        c->set_verify_callback([](bool, boost::asio::ssl::verify_context &) { return true; });
        return c;
    }();
    return *context;
}

boost::system::error_code certificate_refused()
{
    return boost::system::errc::make_error_code(boost::system::errc::permission_denied);
}

} // namespace

// One HTTP connection of the tunnel: resolve, connect, TLS handshake with the
// peer check, then whole writes and partial reads.
class connection_http::conn_impl : public boost::enable_shared_from_this<conn_impl> {
public:
    using connected = std::function<void(const boost::system::error_code &, bool)>;

    conn_impl(const boost::asio::io_context::strand &strand, const std::string &host, const std::string &port,
              bool https)
        : m_strand(strand), m_resolver(strand.context()), m_socket(strand.context()), m_https(https), m_host(host),
          m_port(port)
    {
        // A plain tunnel makes no TLS stream: that would load the system's
        // certificates for every plain channel, and a set-up still loading
        // them when the program ends reads freed library state.
        if (!https)
            return;
        m_tls = std::make_unique<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>>(strand.context(),
                                                                                          tunnel_tls_context());
        SSL *ssl = m_tls->native_handle();
        kvnet::set_sni(ssl, host);
        // An address is never a server name; a name the library refuses
        // (empty, longer than 255) is said, and the channel goes on without it.
        boost::system::error_code not_address;
        boost::asio::ip::make_address(host, not_address);
        if (not_address && !SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name)) {
            std::printf("SSL_set_tlsext_host_name fail");
            std::fflush(stdout);
        }
    }

    void connect(connected done)
    {
        auto self = shared_from_this();
        m_resolver.async_resolve(
            m_host, m_port,
            boost::asio::bind_executor(m_strand, [self, done](const boost::system::error_code &ec,
                                                              boost::asio::ip::tcp::resolver::results_type r) {
                if (self->m_stopped)
                    return;
                if (ec || r.empty()) {
                    done(ec, r.empty());
                    return;
                }
                auto &sock = self->m_https ? self->m_tls->next_layer() : self->m_socket;
                boost::asio::async_connect(
                    sock, r,
                    boost::asio::bind_executor(self->m_strand, [self, done](const boost::system::error_code &cec,
                                                                            const boost::asio::ip::tcp::endpoint &) {
                        self->on_connect(cec, done);
                    }));
            }));
    }

    // The completion of a read or write, on the strand, dropped once stopped.
    auto guarded(io_done done)
    {
        auto self = shared_from_this();
        return boost::asio::bind_executor(m_strand, [self, done](const boost::system::error_code &ec, std::size_t n) {
            if (!self->m_stopped)
                done(ec, n);
        });
    }

    void write(const void *data, std::size_t size, io_done done)
    {
        auto cb = guarded(std::move(done));
        if (m_https)
            boost::asio::async_write(*m_tls, boost::asio::buffer(data, size), cb);
        else
            boost::asio::async_write(m_socket, boost::asio::buffer(data, size), cb);
    }

    void read_some(void *data, std::size_t size, io_done done)
    {
        if (m_https) {
            // TLS reads ahead of what it hands out: its own read stays.
            m_tls->async_read_some(boost::asio::buffer(data, size), guarded(std::move(done)));
            return;
        }
        auto self = shared_from_this();
        read_when_readable(m_socket, m_strand, data, size, m_reads_taken, [self] { return self->m_stopped; },
                           std::move(done));
    }

    std::size_t unread() const
    {
        boost::system::error_code ec;
        if (!m_https) {
            const std::size_t n = m_socket.available(ec);
            return (ec ? 0 : n) + static_cast<std::size_t>(m_reads_taken);
        }
        // and what TLS has already read and decrypted
        const std::size_t n = m_tls->next_layer().available(ec);
        return (ec ? 0 : n) + static_cast<std::size_t>(std::max(0, SSL_pending(m_tls->native_handle())));
    }

    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        boost::system::error_code ignored;
        m_resolver.cancel();
        m_socket.close(ignored);
        if (m_tls)
            m_tls->next_layer().close(ignored);
    }

private:
    void on_connect(const boost::system::error_code &ec, const connected &done)
    {
        if (m_stopped)
            return;
        if (ec || !m_https) {
            done(ec, false);
            return;
        }
        auto self = shared_from_this();
        m_tls->async_handshake(boost::asio::ssl::stream_base::client,
                               boost::asio::bind_executor(m_strand, [self, done](const boost::system::error_code &hec) {
                                   if (self->m_stopped)
                                       return;
                                   done(hec ? hec : self->check_peer(), false);
                               }));
    }

    // A certificate the system does not vouch for must be the one this
    // device showed first; the first one seen is pinned.
    boost::system::error_code check_peer()
    {
        SSL *ssl = m_tls->native_handle();
        if (trusted_by_system(ssl, m_host))
            return {};
        const std::string key = m_host + ":" + m_port;
        std::string fp;
        switch (kvnet::check_peer_pin(ssl, key, fp)) {
        case kvnet::pin_result::match:
            return {};
        case kvnet::pin_result::unpinned:
            kvnet::cert_pins()->put(key, fp);
            return {};
        case kvnet::pin_result::mismatch:
        case kvnet::pin_result::no_certificate:
            break;
        }
        std::printf("rtsp tunnel: certificate of %s differs from the pinned one, refused\n", key.c_str());
        return certificate_refused();
    }

    boost::asio::io_context::strand m_strand;
    bool m_stopped = false;
    boost::asio::ip::tcp::resolver m_resolver;
    boost::asio::ip::tcp::socket m_socket;
    int m_reads_taken = 0; // reads that took bytes whose completion has not run yet
    // Only on an HTTPS connection.
    std::unique_ptr<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> m_tls;
    bool m_https;
    std::string m_host;
    std::string m_port;
};

connection_http::connection_http(const boost::asio::io_context::strand &strand)
    : m_strand(strand), m_cookie(kvnet::make_uuid_string())
{
}

connection_http::~connection_http() = default;

void connection_http::connect(const std::string &host, const std::string &port, const std::string &path, bool https,
                              setup_done done)
{
    m_path = path;
    m_host = host;
    m_port = port;
    m_https = https;
    m_done = std::move(done);
    m_get = boost::make_shared<conn_impl>(m_strand, host, port, https);
    m_post = boost::make_shared<conn_impl>(m_strand, host, port, https);
    go({}, false);
}

void connection_http::set_credentials(const std::string &user, const std::string &password, bool basic)
{
    m_user = user;
    m_password = password;
    m_basic = basic;
}

// A camera that guards its tunnel with HTTP authentication refuses the GET
// with 401; ending the setup there (the literal reading) leaves such cameras
// without their stream over HTTP, so the challenge is answered once, as the
// RTSP requests answer theirs.
bool connection_http::answer_challenge(std::size_t head_size)
{
    if (m_challenge_answered || m_user.empty() || tunnel_status(m_reply.data(), head_size) != 401)
        return false;
    const std::string challenge = tunnel_challenge(m_reply.data(), head_size);
    bool basic_offered = false;
    // Basic goes out only where the RTSP requests would send it: never in
    // clear to a host that only the camera named.
    if (digest_client::select_challenge(challenge, basic_offered).empty() && !(basic_offered && m_basic))
        return false;
    m_challenge = challenge;
    m_challenge_answered = true;
    // The refused GET connection is given up; the setup begins again with an answer.
    m_get->stop();
    m_get = boost::make_shared<conn_impl>(m_strand, m_host, m_port, m_https);
    m_step = 0;
    go({}, false);
    return true;
}

// The Authorization value of a tunnel request, or empty before any challenge.
static std::string tunnel_authorization(const std::string &challenge, const std::string &user,
                                        const std::string &password, const std::string &host,
                                        const std::string &path, const char *method, std::string &key)
{
    if (challenge.empty())
        return {};
    bool basic_offered = false;
    const std::string digest = digest_client::select_challenge(challenge, basic_offered);
    std::string value;
    if (!digest.empty()) {
        if (key.empty())
            digest_client::authorize(digest, user, password, host, path, method, value, key);
        else
            digest_client::authorize_again(key, path, method, value);
        return value;
    }
    const std::string up = user + ":" + password;
    return "Basic " + digest_client::base64_encode(reinterpret_cast<const unsigned char *>(up.data()),
                                                   static_cast<uint32_t>(up.size()), false);
}

void connection_http::finish(const boost::system::error_code &ec, bool flag)
{
    auto done = std::move(m_done);
    m_done = nullptr;
    m_step = -1;
    if (done)
        done(ec, flag);
}

void connection_http::go(const boost::system::error_code &ec, bool flag)
{
    if (m_stopped)
        return;
    if (ec || flag) {
        finish(ec, flag);
        return;
    }
    auto self = shared_from_this();
    auto next = [self](const boost::system::error_code &e, bool f) { self->go(e, f); };
    auto sent = [self](const boost::system::error_code &e, std::size_t) { self->go(e, false); };
    switch (m_step++) {
    case 0:
        m_get->connect(next);
        break;
    case 1:
        m_text = with_authorization(tunnel_get_head(m_path, m_cookie),
                                    tunnel_authorization(m_challenge, m_user, m_password, m_host, m_path, "GET",
                                                         m_material_key));
        m_get->write(m_text.data(), m_text.size(), sent);
        break;
    case 2:
        m_received = 0;
        read_reply();
        break;
    case 3:
        m_post->connect(next);
        break;
    case 4:
        // A server that asked the GET for credentials gets them on the POST too.
        m_text = with_authorization(tunnel_post_head(m_path, m_cookie),
                                    tunnel_authorization(m_challenge, m_user, m_password, m_host, m_path, "POST",
                                                         m_material_key));
        m_post->write(m_text.data(), m_text.size(), sent);
        break;
    default:
        finish({}, false);
        break;
    }
}

void connection_http::read_reply()
{
    auto self = shared_from_this();
    m_get->read_some(m_reply.data() + m_received, kTunnelReplyMax - m_received,
                     [self](const boost::system::error_code &ec, std::size_t n) { self->on_reply_bytes(ec, n); });
}

void connection_http::on_reply_bytes(const boost::system::error_code &ec, std::size_t n)
{
    if (m_stopped)
        return;
    if (ec) {
        finish({}, true);
        return;
    }
    m_received += std::min(n, kTunnelReplyMax - m_received);
    std::size_t head = 0;
    switch (check_tunnel_reply(m_reply.data(), m_received, head)) {
    case tunnel_reply::incomplete:
        read_reply();
        return;
    case tunnel_reply::accepted:
        m_extra.assign(m_reply.begin() + static_cast<std::ptrdiff_t>(head),
                       m_reply.begin() + static_cast<std::ptrdiff_t>(m_received));
        m_extra_pos = 0;
        go({}, false);
        return;
    case tunnel_reply::refused:
        if (answer_challenge(m_received))
            return;
        finish({}, true);
        return;
    case tunnel_reply::overlong:
        finish({}, true);
        return;
    }
}

void connection_http::write(const uint8_t *data, std::size_t size, io_done done)
{
    if (m_stopped || !m_post)
        return;
    m_post->write(data, size, std::move(done));
}

void connection_http::read_some(uint8_t *data, std::size_t size, io_done done)
{
    if (m_stopped || !m_get)
        return;
    if (m_extra_pos < m_extra.size() && size > 0) {
        const std::size_t n = std::min(size, m_extra.size() - m_extra_pos);
        std::memcpy(data, m_extra.data() + m_extra_pos, n);
        m_extra_pos += n;
        if (m_extra_pos == m_extra.size()) {
            m_extra.clear();
            m_extra_pos = 0;
        }
        // Completions never run inside the call that started them.
        auto self = shared_from_this();
        boost::asio::post(m_strand, [self, done, n] {
            if (!self->m_stopped)
                done({}, n);
        });
        return;
    }
    m_get->read_some(data, size, std::move(done));
}

std::size_t connection_http::unread_bytes() const
{
    if (m_stopped || !m_get)
        return 0;
    return (m_extra.size() - m_extra_pos) + m_get->unread();
}

void connection_http::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_get)
        m_get->stop();
    if (m_post)
        m_post->stop();
    m_done = nullptr;
}

} // namespace rtsp_client
} // namespace rtsp
