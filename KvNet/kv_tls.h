#pragma once
// TLS client contexts of the SDK and the device certificate pins. Devices
// present self-signed certificates, so trust is placed in the first
// certificate a device showed at a successful login (its SHA-256 fingerprint);
// a later different certificate is refused.
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace kvnet {

// Where pins live; in memory unless the application installs its own store.
class cert_pin_store {
public:
    virtual ~cert_pin_store() = default;
    virtual bool get(const std::string &device_key, std::string &fingerprint) = 0;
    virtual void put(const std::string &device_key, const std::string &fingerprint) = 0;
    virtual void remove(const std::string &device_key) = 0;
};

std::shared_ptr<cert_pin_store> make_memory_pin_store();
// Installs the process-wide store; null restores a fresh in-memory one.
void set_cert_pin_store(std::shared_ptr<cert_pin_store> store);
std::shared_ptr<cert_pin_store> cert_pins();

enum class pin_result { match, unpinned, mismatch, no_certificate };
// Lower-case hexadecimal SHA-256 of the peer certificate (DER); empty without one.
std::string peer_fingerprint(SSL *ssl);
// Compares the peer certificate with the device's pin; unpinned leaves the
// fingerprint in fp so that the caller pins it once the login succeeded.
pin_result check_peer_pin(SSL *ssl, const std::string &device_key, std::string &fp);
// Sends SNI when host is a name, not an address literal.
void set_sni(SSL *ssl, const std::string &host);

class ssl_context_manager {
public:
    static ssl_context_manager &instance();
    boost::asio::ssl::context &context() { return ctx_; }
    static void init_ssl_context(boost::asio::ssl::context &ctx, const std::string &host);

private:
    ssl_context_manager();
    boost::asio::ssl::context ctx_;
};

} // namespace kvnet

namespace kv {
// The SDK HTTP client's context.
boost::asio::ssl::context &ssl_context_g();
} // namespace kv
