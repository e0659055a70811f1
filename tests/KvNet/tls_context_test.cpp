// The SDK's two TLS client contexts against loopback servers that each speak
// one protocol version: the connection context takes TLS 1.1 and later, the
// HTTP client's context TLS 1.2 only, and neither takes TLS 1.0.
#include "kv_tls.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>
#include <thread>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A self-signed certificate with a fresh RSA key for the server of one test.
struct SelfSigned {
    EVP_PKEY *key = EVP_RSA_gen(2048);
    X509 *cert = X509_new();
    SelfSigned()
    {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("device"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

struct VersionCase {
    const char *name;
    int version;     // the only protocol version the server speaks
    bool connection; // the connection context completes the handshake
    bool httpClient; // the HTTP client's context completes it
};

class TlsVersions : public ::testing::TestWithParam<VersionCase> {};

// One handshake of a client on ctx with a server that speaks only the
// case's version; true when both ends completed it.
bool handshake(asio::ssl::context &ctx, int version)
{
    SelfSigned id;
    asio::ssl::context server_ctx(asio::ssl::context::tls_server);
    SSL_CTX_use_certificate(server_ctx.native_handle(), id.cert);
    SSL_CTX_use_PrivateKey(server_ctx.native_handle(), id.key);
    SSL_CTX_set_min_proto_version(server_ctx.native_handle(), version);
    SSL_CTX_set_max_proto_version(server_ctx.native_handle(), version);
    // Old devices sign nothing in the handshake (RSA key exchange), which is
    // what lets a TLS 1.1 handshake through the library's default security level.
    if (version < TLS1_2_VERSION)
        SSL_CTX_set_cipher_list(server_ctx.native_handle(), "AES128-SHA:@SECLEVEL=0");

    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const unsigned short port = acceptor.local_endpoint().port();
    bool server_ok = false;
    std::thread server([&] {
        boost::system::error_code ec;
        asio::ssl::stream<tcp::socket> s(io, server_ctx);
        acceptor.accept(s.next_layer(), ec);
        if (!ec)
            s.handshake(asio::ssl::stream_base::server, ec);
        server_ok = !ec;
        boost::system::error_code ignored;
        s.next_layer().close(ignored);
    });
    asio::io_context client_io;
    asio::ssl::stream<tcp::socket> c(client_io, ctx);
    boost::system::error_code ec;
    c.next_layer().connect(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
    if (!ec)
        c.handshake(asio::ssl::stream_base::client, ec);
    const bool client_ok = !ec;
    c.next_layer().close(ec);
    server.join();
    return client_ok && server_ok;
}

TEST_P(TlsVersions, each_context_takes_the_versions_it_allows)
{
    EXPECT_EQ(handshake(kvnet::ssl_context_manager::instance().context(), GetParam().version), GetParam().connection);
    EXPECT_EQ(handshake(kv::ssl_context_g(), GetParam().version), GetParam().httpClient);
}

INSTANTIATE_TEST_SUITE_P(Servers, TlsVersions,
                         ::testing::Values(VersionCase{"tls_1_0_only", TLS1_VERSION, false, false},
                                           VersionCase{"tls_1_1_only", TLS1_1_VERSION, true, false},
                                           VersionCase{"tls_1_2_only", TLS1_2_VERSION, true, true},
                                           VersionCase{"tls_1_3_only", TLS1_3_VERSION, true, false}),
                         [](const ::testing::TestParamInfo<VersionCase> &i) { return std::string(i.param.name); });

} // namespace
