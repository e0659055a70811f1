#include "kv_tls.h"

#include <boost/asio/ip/address.hpp>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace kvnet {
namespace {

class memory_pin_store : public cert_pin_store {
public:
    bool get(const std::string &key, std::string &fp) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pins_.find(key);
        if (it == pins_.end())
            return false;
        fp = it->second;
        return true;
    }
    void put(const std::string &key, const std::string &fp) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pins_[key] = fp;
    }
    void remove(const std::string &key) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pins_.erase(key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> pins_;
};

std::mutex g_store_mutex;
std::shared_ptr<cert_pin_store> g_store = make_memory_pin_store();

} // namespace

std::shared_ptr<cert_pin_store> make_memory_pin_store() { return std::make_shared<memory_pin_store>(); }

void set_cert_pin_store(std::shared_ptr<cert_pin_store> store)
{
    std::lock_guard<std::mutex> lock(g_store_mutex);
    g_store = store ? std::move(store) : make_memory_pin_store();
}

std::shared_ptr<cert_pin_store> cert_pins()
{
    std::lock_guard<std::mutex> lock(g_store_mutex);
    return g_store;
}

std::string peer_fingerprint(SSL *ssl)
{
    if (!ssl)
        return {};
    X509 *cert = SSL_get1_peer_certificate(ssl);
    if (!cert)
        return {};
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const int ok = X509_digest(cert, EVP_sha256(), md, &n);
    X509_free(cert);
    if (ok != 1)
        return {};
    std::string out;
    char b[3];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        out += b;
    }
    return out;
}

pin_result check_peer_pin(SSL *ssl, const std::string &device_key, std::string &fp)
{
    fp = peer_fingerprint(ssl);
    if (fp.empty())
        return pin_result::no_certificate;
    std::string pinned;
    if (!cert_pins()->get(device_key, pinned))
        return pin_result::unpinned;
    return pinned == fp ? pin_result::match : pin_result::mismatch;
}

void set_sni(SSL *ssl, const std::string &host)
{
    boost::system::error_code ec;
    boost::asio::ip::make_address(host, ec);
    if (ec && !host.empty())
        SSL_set_tlsext_host_name(ssl, host.c_str());
}

ssl_context_manager &ssl_context_manager::instance()
{
    static ssl_context_manager m;
    return m;
}

ssl_context_manager::ssl_context_manager() : ctx_(boost::asio::ssl::context::tls_client)
{
    init_ssl_context(ctx_, std::string());
}

void ssl_context_manager::init_ssl_context(boost::asio::ssl::context &ctx, const std::string &)
{
    ctx.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                    boost::asio::ssl::context::no_sslv3);
    // No TLS 1.0: TLS 1.1 and later, as older device firmware may speak only 1.1.
    SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_1_VERSION);
    // Self-signed device certificates cannot be verified by a CA chain; the
    // fingerprint pin (check_peer_pin) is checked after the handshake instead.
    ctx.set_verify_mode(boost::asio::ssl::verify_none);
}

} // namespace kvnet

namespace kv {
boost::asio::ssl::context &ssl_context_g()
{
    static boost::asio::ssl::context ctx = [] {
        boost::asio::ssl::context c(boost::asio::ssl::context::tls_client);
        c.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                      boost::asio::ssl::context::no_sslv3);
        SSL_CTX_set_min_proto_version(c.native_handle(), TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(c.native_handle(), TLS1_2_VERSION);
        c.set_verify_mode(boost::asio::ssl::verify_none);
        return c;
    }();
    return ctx;
}
} // namespace kv
