// RTSP through the HTTP and HTTPS tunnel: the request heads and the GET reply
// check in memory, the tunnel set-up against a scripted tunnel peer
// (rtsp_tunnel_server.py) on loopback, certificate pinning, and whole sessions.
#include "rtsp_script_fixture.h"
#include "NetNamespace.h"
#include "KvTestSupport.h"

#include "connection_http.h"
#include "hl_strand.h"
#include "kv_tls.h"
#include "tunnel_head.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace rtsptest;
using rtsp::rtsp_client::check_tunnel_reply;
using rtsp::rtsp_client::connection_http;
using rtsp::rtsp_client::tunnel_reply;

namespace {

constexpr int kWaitMs = 15000;
const char kCookie[] = "0b1c2d3e-4f50-4617-8283-949596979899";

// ---- heads and the GET reply check -------------------------------------

TEST(TunnelHead, get_and_post_heads_are_byte_exact_without_host)
{
    EXPECT_EQ(rtsp::rtsp_client::tunnel_get_head("/cam?x=1", kCookie),
              std::string("GET /cam?x=1 HTTP/1.0\r\nCSeq: 1\r\nx-sessioncookie: ") + kCookie +
                  "\r\nAccept: application/x-rtsp-tunnelled\r\nCache-Control: no-cache\r\nPragma: no-cache\r\n\r\n");
    EXPECT_EQ(rtsp::rtsp_client::tunnel_post_head("/cam?x=1", kCookie),
              std::string("POST /cam?x=1 HTTP/1.0\r\nCSeq: 1\r\nx-sessioncookie: ") + kCookie +
                  "\r\nContent-Type: application/x-rtsp-tunnelled\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
                  "Content-Length: 32767\r\nExpires: Sun, 9 Jan 1972 00:00:00 GMT\r\n\r\n");
}

struct reply_row {
    const char *name;
    std::string bytes;
    tunnel_reply expected;
    std::size_t head_size; // on accepted
};

std::string filler_head(std::size_t size, bool blank_at_end)
{
    std::string s = "HTTP/1.0 200 OK\r\n";
    while (s.size() < size)
        s += 'a';
    if (blank_at_end)
        s.replace(s.size() - 4, 4, "\r\n\r\n");
    return s;
}

class TunnelReply : public ::testing::TestWithParam<reply_row> {};

TEST_P(TunnelReply, judges_the_get_reply_head)
{
    const reply_row &r = GetParam();
    std::size_t head = 99;
    EXPECT_EQ(check_tunnel_reply(r.bytes.data(), r.bytes.size(), head), r.expected);
    EXPECT_EQ(head, r.expected == tunnel_reply::accepted ? r.head_size : 0u);
}

const std::string kOk = "HTTP/1.0 200 OK\r\nContent-Type: application/x-rtsp-tunnelled\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, TunnelReply,
    ::testing::Values(
        reply_row{"http10_ok", kOk, tunnel_reply::accepted, kOk.size()},
        reply_row{"http11_ok_bare", "HTTP/1.1 200\r\n\r\n", tunnel_reply::accepted, 16},
        reply_row{"bytes_after_head_are_not_head", kOk + "RTSP/1.0 200 OK\r\n", tunnel_reply::accepted, kOk.size()},
        reply_row{"unauthorized", "HTTP/1.0 401 Unauthorized\r\n\r\n", tunnel_reply::refused, 0},
        reply_row{"200_ok_only_in_a_header", "HTTP/1.0 404 Not Found\r\nX-Note: 200 OK\r\n\r\n", tunnel_reply::refused,
                  0},
        reply_row{"not_http", "RTSP/1.0 200 OK\r\n\r\n", tunnel_reply::refused, 0},
        reply_row{"http2_version", "HTTP/2.0 200 OK\r\n\r\n", tunnel_reply::refused, 0},
        reply_row{"status_2000", "HTTP/1.0 2000 OK\r\n\r\n", tunnel_reply::refused, 0},
        reply_row{"no_blank_line_yet", "HTTP/1.0 200 OK\r\nServer: x\r\n", tunnel_reply::incomplete, 0},
        reply_row{"empty", "", tunnel_reply::incomplete, 0},
        reply_row{"full_buffer_without_blank_line", filler_head(4095, false), tunnel_reply::overlong, 0},
        reply_row{"blank_line_in_the_last_byte", filler_head(4095, true), tunnel_reply::accepted, 4095},
        reply_row{"blank_line_beyond_the_buffer", filler_head(4096, true), tunnel_reply::overlong, 0}),
    [](const ::testing::TestParamInfo<reply_row> &i) { return std::string(i.param.name); });

// ---- tunnel set-up against the scripted peer ---------------------------

struct setup_result {
    boost::system::error_code ec;
    bool flag = false;
    std::string first_read;
};

// Runs one tunnel set-up on a strand of the CPU backend and, when it
// succeeded, one read of the GET connection.
class TunnelRun {
public:
    setup_result run(const std::string &port, bool https, bool read_after)
    {
        std::promise<setup_result> done;
        auto fut = done.get_future();
        auto *strand = &m_strand;
        m_tunnel = boost::make_shared<connection_http>(m_strand.native());
        auto tunnel = m_tunnel;
        auto buffer = std::make_shared<std::array<uint8_t, 64>>();
        auto promise = std::make_shared<std::promise<setup_result>>(std::move(done));
        strand->post([tunnel, port, https, read_after, buffer, promise] {
            tunnel->connect("127.0.0.1", port, "/cam", https,
                            [tunnel, read_after, buffer, promise](const boost::system::error_code &ec, bool flag) {
                                setup_result r{ec, flag, {}};
                                if (ec || flag || !read_after) {
                                    promise->set_value(r);
                                    return;
                                }
                                tunnel->read_some(buffer->data(), buffer->size(),
                                                  [r, buffer, promise](const boost::system::error_code &rec,
                                                                       std::size_t n) mutable {
                                                      if (!rec)
                                                          r.first_read.assign(
                                                              reinterpret_cast<const char *>(buffer->data()), n);
                                                      promise->set_value(r);
                                                  });
                            });
        });
        if (fut.wait_for(std::chrono::milliseconds(kvtest::deadlineMs(kWaitMs))) != std::future_status::ready) {
            setup_result r;
            r.ec = boost::asio::error::timed_out;
            return r;
        }
        return fut.get();
    }
    ~TunnelRun()
    {
        if (m_tunnel) {
            auto t = m_tunnel;
            m_strand.post([t] { t->stop(); });
        }
    }

private:
    hl::strand::cpu_strand m_strand;
    boost::shared_ptr<connection_http> m_tunnel;
};

std::vector<QJsonObject> events(py_peer &peer, const char *kind) { return peer.events(kind); }

struct setup_row {
    const char *name;
    const char *reply;
    bool succeeds;
    const char *first_read; // what the first read after the set-up returns
};

class TunnelSetup : public ::testing::TestWithParam<setup_row> {};

TEST_P(TunnelSetup, follows_the_get_reply)
{
    const setup_row &row = GetParam();
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", {"--reply", row.reply})) << peer.errors().toStdString();
    TunnelRun run;
    const setup_result r = run.run(peer.port(), false, row.first_read != nullptr);
    ASSERT_NE(r.ec, boost::asio::error::timed_out) << "no outcome";
    EXPECT_FALSE(r.ec) << r.ec.message();
    EXPECT_EQ(r.flag, !row.succeeds);
    if (row.first_read) {
        EXPECT_EQ(r.first_read, row.first_read);
    }
    // The POST connection is opened only after an accepted GET reply.
    const bool post_seen = kvtest::waitUntil(
        [&] {
            for (const QJsonObject &h : events(peer, "head"))
                if (h["text"].toString().startsWith("POST "))
                    return true;
            return false;
        },
        row.succeeds ? kWaitMs : 300);
    EXPECT_EQ(post_seen, row.succeeds);
}

INSTANTIATE_TEST_SUITE_P(Rows, TunnelSetup,
                         ::testing::Values(setup_row{"bytes_behind_the_head_come_first", "extra", true, "EXTRA-DATA"},
                                           setup_row{"reply_in_pieces_is_collected", "pieces", true, nullptr},
                                           setup_row{"unauthorized_fails", "401", false, nullptr},
                                           setup_row{"head_filling_the_buffer_fails", "overlong", false, nullptr}),
                         [](const ::testing::TestParamInfo<setup_row> &i) { return std::string(i.param.name); });

// A tunnel stopped while it waits for the GET reply closes its connections
// and reports nothing: its owner may be gone by then.
TEST(TunnelStop, stopped_while_awaiting_the_reply_reports_nothing)
{
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", {"--reply", "silent"})) << peer.errors().toStdString();
    hl::strand::cpu_strand strand;
    auto tunnel = boost::make_shared<connection_http>(strand.native());
    auto reports = std::make_shared<std::atomic<int>>(0);
    strand.post([tunnel, port = peer.port(), reports] {
        tunnel->connect("127.0.0.1", port, "/cam", false,
                        [reports](const boost::system::error_code &, bool) { ++*reports; });
    });
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.events("head").size() == 1; }, kWaitMs));
    strand.post([tunnel] { tunnel->stop(); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return peer.events("closed").size() == 1; }, kWaitMs));
    // The aborted read has completed by now; one more turn of the strand
    // lets any report it would have made run first.
    std::promise<void> turned;
    strand.post([&turned] { turned.set_value(); });
    turned.get_future().wait();
    EXPECT_EQ(reports->load(), 0);
}

// Each HTTPS channel gives its host as the server name. A name the TLS
// library refuses (over 255 characters) is said once per channel, GET and
// POST, and the set-up goes on; a name it takes, or an address, says nothing.
// A plain tunnel makes no TLS stream (it would load the system's certificates
// for nothing), so it says nothing either.
TEST(TunnelSni, a_name_the_library_refuses_is_said_once_per_channel)
{
    struct row {
        std::string host;
        bool tls;
        int said;
    } rows[] = {{std::string(300, 'a') + ".invalid", true, 2},
                {std::string(300, 'a') + ".invalid", false, 0},
                {"camera.invalid", true, 0},
                {"127.0.0.1", true, 0}};
    for (const row &r : rows) {
        hl::strand::cpu_strand strand;
        auto tunnel = boost::make_shared<connection_http>(strand.native());
        ::testing::internal::CaptureStdout();
        std::promise<void> started;
        strand.post([tunnel, &r, &started] {
            tunnel->connect(r.host, "1", "/cam", r.tls, [](const boost::system::error_code &, bool) {});
            tunnel->stop();
            started.set_value();
        });
        started.get_future().wait();
        std::fflush(stdout);
        const std::string out = ::testing::internal::GetCapturedStdout();
        int said = 0;
        for (std::size_t at = out.find("SSL_set_tlsext_host_name fail"); at != std::string::npos;
             at = out.find("SSL_set_tlsext_host_name fail", at + 1))
            ++said;
        EXPECT_EQ(said, r.said) << r.host.size() << " characters, TLS " << r.tls << ": " << out;
    }
}

// ---- TLS: pinned at first use, a changed certificate refused -----------

// A self-signed certificate and its key, as dir/name.crt and dir/name.key.
// openssl reads nothing: its input is the null device. A run that has not
// ended within the deadline is killed and made again once (a sanitized test
// program has been seen to miss the end of one).
bool make_certificate(const QString &dir, const QString &name)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=camera.invalid",
                            "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".crt"});
        if (p.waitForFinished(kvtest::deadlineMs(30000)))
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        p.kill();
        p.waitForFinished(kvtest::deadlineMs(5000));
    }
    return false;
}

class TunnelTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvnet::set_cert_pin_store(nullptr);
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(make_certificate(m_dir.path(), "a"));
    }
    void TearDown() override { kvnet::set_cert_pin_store(nullptr); }
    QStringList tls_args(const char *name)
    {
        return {"--cert", m_dir.filePath(QString(name) + ".crt"), "--key", m_dir.filePath(QString(name) + ".key")};
    }
    QTemporaryDir m_dir;
};

TEST_F(TunnelTls, self_signed_certificate_is_pinned_at_first_use_and_a_changed_one_refused)
{
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", QStringList{"--reply", "extra"} + tls_args("a")))
        << peer.errors().toStdString();
    const std::string key = "127.0.0.1:" + peer.port();
    {
        TunnelRun run;
        const setup_result r = run.run(peer.port(), true, true);
        ASSERT_FALSE(r.ec) << r.ec.message();
        EXPECT_FALSE(r.flag);
        EXPECT_EQ(r.first_read, "EXTRA-DATA");
    }
    ASSERT_TRUE(kvtest::waitUntil([&] { return events(peer, "head").size() == 2; }, kWaitMs));
    std::string pinned;
    ASSERT_TRUE(kvnet::cert_pins()->get(key, pinned));
    EXPECT_EQ(pinned.size(), 64u);

    // Same key, another certificate: as if the device's certificate changed.
    kvnet::cert_pins()->put(key, std::string(64, '0'));
    TunnelRun again;
    const setup_result r = again.run(peer.port(), true, false);
    EXPECT_TRUE(r.ec) << "a changed certificate must fail the set-up";
    EXPECT_NE(r.ec, boost::asio::error::timed_out);
    // Nothing was written after the handshake: no request head reached the peer
    // over the refused connection (the first tunnel sent two).
    ASSERT_TRUE(kvtest::waitUntil([&] { return events(peer, "tls").size() >= 3; }, kWaitMs));
    EXPECT_EQ(events(peer, "head").size(), 2u);
}

// ---- the TLS context: one CA load per process, none for plain HTTP ------

const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// Opens of a file, counted by inotify while the object lives.
class OpenCounter {
public:
    explicit OpenCounter(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens seen since the last call; an open is queued before it returns.
    int take()
    {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        ssize_t got;
        while ((got = ::read(m_fd, buf, sizeof buf)) > 0)
            for (char *p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event *>(p)->len)
                n += (reinterpret_cast<inotify_event *>(p)->mask & IN_OPEN) ? 1 : 0;
        return n;
    }

private:
    int m_fd;
    int m_watch = -1;
};

// The CA bundle is read where SSL_CERT_FILE points, at each load.
class CaBundleAt {
public:
    explicit CaBundleAt(const QString &path) : m_old(qgetenv("SSL_CERT_FILE")), m_had(qEnvironmentVariableIsSet("SSL_CERT_FILE"))
    {
        qputenv("SSL_CERT_FILE", QFile::encodeName(path));
    }
    ~CaBundleAt()
    {
        if (m_had)
            qputenv("SSL_CERT_FILE", m_old);
        else
            qunsetenv("SSL_CERT_FILE");
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(TunnelTlsContext, the_ca_bundle_is_loaded_once_per_process_and_never_for_plain_http)
{
    if (!QFile::exists(kSystemBundle))
        GTEST_SKIP() << "no system CA bundle";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bundle = dir.filePath("bundle.pem");
    ASSERT_TRUE(QFile::copy(kSystemBundle, bundle));
    CaBundleAt at(bundle);
    OpenCounter opens(bundle);
    ASSERT_TRUE(opens.ok());
    kvtest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const std::string port = std::to_string(refusing.port());

    for (int i = 0; i < 2; ++i) {
        TunnelRun run;
        const setup_result r = run.run(port, false, false);
        ASSERT_TRUE(r.ec) << "a refused connection fails the set-up";
        ASSERT_NE(r.ec, boost::asio::error::timed_out);
    }
    EXPECT_EQ(opens.take(), 0) << "a plain HTTP tunnel needs no TLS context";

    // The context may have been built by an earlier case of this program.
    for (int i = 0; i < 3; ++i) {
        TunnelRun run;
        const setup_result r = run.run(port, true, false);
        ASSERT_TRUE(r.ec);
        ASSERT_NE(r.ec, boost::asio::error::timed_out);
    }
    EXPECT_LE(opens.take(), 1) << "every HTTPS tunnel shares one context";
}

// ---- quitting while a tunnel is being set up --------------------------

// Set for the program run again by the case below: the FIFO that stands in
// for the CA bundle (SSL_CERT_FILE), so that the set-up blocks inside the
// CA load until the program's exit feeds it.
const char kQuitFifo[] = "KV_TEST_TUNNEL_QUIT_FIFO";

std::string g_quit_fifo;
int g_quit_writer = -1;
std::string g_quit_bundle;

// Runs after the backends' stop: the CA load must be over by then.
void quit_check()
{
    const int fd = ::open(g_quit_fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
        std::printf("quit: a backend thread was still inside the CA load after main returned\n");
        std::fflush(stdout);
        ::_exit(3);
    }
    std::printf("quit: no backend work after main\n");
    std::fflush(stdout);
}

// The first exit handler to run: lets the blocked CA load go on.
void quit_feed()
{
    std::size_t at = 0;
    while (at < g_quit_bundle.size()) {
        const ssize_t n = ::write(g_quit_writer, g_quit_bundle.data() + at, g_quit_bundle.size() - at);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }
    ::close(g_quit_writer);
}

TEST(TunnelQuit, DISABLED_program_returns_from_main_inside_the_ca_load)
{
    if (!qEnvironmentVariableIsSet(kQuitFifo))
        GTEST_SKIP() << "run by TunnelQuit.a_client_that_quits_during_a_tunnel_set_up_stops_its_threads_first";
    g_quit_fifo = QFile::encodeName(qEnvironmentVariable(kQuitFifo)).toStdString();
    QFile system(kSystemBundle);
    ASSERT_TRUE(system.open(QIODevice::ReadOnly));
    g_quit_bundle = system.readAll().toStdString();
    // Registered before the client builds the backends, so it runs after
    // their stop at exit.
    ASSERT_EQ(std::atexit(quit_check), 0);

    auto client = boost::make_shared<rtsp::client>();
    auto p = make_param(std::make_shared<collector>(), "1", "/cam");
    p.transport = 2;
    client->connect(p);
    // A reader of the FIFO: the set-up is inside the CA load.
    ASSERT_TRUE(kvtest::waitUntil(
        [] {
            g_quit_writer = ::open(g_quit_fifo.c_str(), O_WRONLY | O_NONBLOCK);
            return g_quit_writer >= 0;
        },
        kWaitMs));
    ASSERT_EQ(fcntl(g_quit_writer, F_SETFL, 0), 0);
    ASSERT_EQ(std::atexit(quit_feed), 0);
    std::printf("quit: returning with the set-up inside the CA load\n");
}

TEST(TunnelQuit, a_client_that_quits_during_a_tunnel_set_up_stops_its_threads_first)
{
    if (!QFile::exists(kSystemBundle))
        GTEST_SKIP() << "no system CA bundle";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("bundle.pem");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kQuitFifo), fifo);
    env.insert(QStringLiteral("SSL_CERT_FILE"), fifo);
    env.insert(QStringLiteral("SSL_CERT_DIR"), dir.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(
                    QStringLiteral("TunnelQuit.DISABLED_program_returns_from_main_inside_the_ca_load")));
    ASSERT_TRUE(kvtest::waitUntil([&] { return child.state() == QProcess::Running; }, kWaitMs));
    const bool ended = kvtest::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 4 * kWaitMs);
    if (!ended) {
        // A reader left blocked on the FIFO is let go before the child is ended.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        child.kill();
        child.waitForFinished(kvtest::deadlineMs(kWaitMs));
    }
    const QByteArray out = child.readAll();
    ASSERT_TRUE(ended) << out.constData();
    EXPECT_TRUE(out.contains("quit: returning with the set-up inside the CA load")) << out.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("quit: no backend work after main")) << out.constData();
    EXPECT_FALSE(out.contains("Sanitizer")) << out.constData();
}

// ---- whole sessions through the tunnel ---------------------------------

class TunnelSession : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto &c : m_clients)
            c->close();
    }
    void connect(py_peer &peer, int32_t transport, int32_t rtcp_keepalive = 0, int32_t session_flags = 0)
    {
        auto c = boost::make_shared<rtsp::client>();
        auto p = make_param(m_cp, peer.port(), "/cam", "admin", "pw");
        p.transport = transport;
        p.rtcp_keepalive = rtcp_keepalive;
        p.session_flags |= session_flags;
        c->connect(p);
        m_clients.push_back(c);
    }
    std::shared_ptr<collector> m_cp = std::make_shared<collector>();
    std::vector<boost::shared_ptr<rtsp::client>> m_clients;
};

TEST_F(TunnelSession, plays_through_the_http_tunnel_with_exact_heads_and_only_base64_on_post)
{
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", {"--reply", "ok"})) << peer.errors().toStdString();
    connect(peer, 1, 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_cp->frame_count() >= 5; }, kWaitMs)) << peer.errors().toStdString();
    // The receiver reports of an RTCP keep-alive go into the POST body as well.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !events(peer, "rtcp").empty(); }, kWaitMs));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_cp->state_list().empty(); }, kWaitMs));
    EXPECT_EQ(m_cp->states_told(1), std::vector<int>{rtsp::client::connected});

    const auto heads = events(peer, "head");
    ASSERT_EQ(heads.size(), 2u);
    const QString get = heads[0]["text"].toString();
    const QString post = heads[1]["text"].toString();
    const QRegularExpression cookie_re("x-sessioncookie: ([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\r\n");
    const auto m = cookie_re.match(get);
    ASSERT_TRUE(m.hasMatch()) << get.toStdString();
    const std::string cookie = m.captured(1).toStdString();
    EXPECT_EQ(get.toStdString(), rtsp::rtsp_client::tunnel_get_head("/cam", cookie));
    EXPECT_EQ(post.toStdString(), rtsp::rtsp_client::tunnel_post_head("/cam", cookie));

    std::vector<std::string> methods;
    for (const QJsonObject &r : events(peer, "request"))
        methods.push_back(r["method"].toString().toStdString());
    ASSERT_GE(methods.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 4),
              (std::vector<std::string>{"OPTIONS", "DESCRIBE", "SETUP", "PLAY"}));
    EXPECT_TRUE(events(peer, "raw").empty()) << "a byte outside Base64 was written on POST";

    // A second session builds its own tunnel with a new cookie.
    connect(peer, 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return events(peer, "head").size() >= 4; }, kWaitMs));
    const auto more = events(peer, "head");
    EXPECT_EQ(cookie_re.match(more[2]["text"].toString()).captured(1),
              cookie_re.match(more[3]["text"].toString()).captured(1));
    EXPECT_NE(cookie_re.match(more[2]["text"].toString()).captured(1).toStdString(), cookie);
}

TEST_F(TunnelSession, https_owner_with_a_refused_certificate_retries_over_tls_and_never_in_clear)
{
    kvnet::set_cert_pin_store(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(make_certificate(dir.path(), "b"));
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py",
                           {"--reply", "ok", "--cert", dir.filePath("b.crt"), "--key", dir.filePath("b.key")}))
        << peer.errors().toStdString();
    kvnet::cert_pins()->put("127.0.0.1:" + peer.port(), std::string(64, 'f'));
    connect(peer, 2);
    // The first attempt ends as a connect failure; the retry, 5 s later,
    // comes back to the same port over TLS instead of plain RTSP on 554.
    ASSERT_TRUE(kvtest::waitUntil([&] { return events(peer, "tls").size() >= 2; }, 3 * kWaitMs))
        << peer.errors().toStdString();
    const auto s = m_cp->state_list();
    EXPECT_NE(std::find(s.begin(), s.end(), rtsp::client::disconnected), s.end());
    EXPECT_TRUE(events(peer, "head").empty()) << "nothing may be written to a refused peer";
    EXPECT_TRUE(m_cp->frame_list().empty());
    EXPECT_TRUE(events(peer, "tls_error").empty()) << "a plain-text connection reached the TLS port";
    kvnet::set_cert_pin_store(nullptr);
}

TEST_F(TunnelSession, a_401_to_the_get_is_answered_with_the_session_credentials)
{
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", {"--reply", "basic"})) << peer.errors().toStdString();
    connect(peer, 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_cp->frame_count() >= 3; }, kWaitMs)) << peer.errors().toStdString();
    // The state report comes on its own strand: it may follow the first frames.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_cp->state_list().empty(); }, kWaitMs));
    EXPECT_EQ(m_cp->states_told(1), std::vector<int>{rtsp::client::connected});
    ASSERT_TRUE(kvtest::waitUntil([&] { return events(peer, "head").size() >= 3; }, kWaitMs));
    const auto heads = events(peer, "head");
    const QString answer = "Authorization: Basic " + QByteArray("admin:pw").toBase64();
    EXPECT_TRUE(heads[0]["text"].toString().startsWith("GET "));
    EXPECT_FALSE(heads[0]["text"].toString().contains("Authorization")) << "credentials only when asked";
    EXPECT_TRUE(heads[1]["text"].toString().startsWith("GET "));
    EXPECT_TRUE(heads[1]["text"].toString().contains(answer));
    EXPECT_TRUE(heads[2]["text"].toString().startsWith("POST "));
    EXPECT_TRUE(heads[2]["text"].toString().contains(answer));
    EXPECT_TRUE(events(peer, "post_refused").empty());
}

// A session that may not send Basic (a host only the camera named) sends it
// through the tunnel neither: the Basic-only 401 ends the set-up unanswered.
TEST_F(TunnelSession, a_basic_only_401_to_the_get_is_not_answered_when_basic_is_barred)
{
    py_peer peer;
    ASSERT_TRUE(peer.start("rtsp_tunnel_server.py", {"--reply", "basic"})) << peer.errors().toStdString();
    connect(peer, 1, 0, rtsp::kFlagNoBasic);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !m_cp->state_list().empty(); }, kWaitMs))
        << peer.errors().toStdString();
    const auto s = m_cp->state_list();
    EXPECT_EQ(std::find(s.begin(), s.end(), rtsp::client::connected), s.end());
    EXPECT_TRUE(m_cp->frame_list().empty());
    const auto heads = events(peer, "head");
    ASSERT_FALSE(heads.empty());
    for (const QJsonObject &h : heads)
        EXPECT_FALSE(h["text"].toString().contains("Authorization")) << h["text"].toString().toStdString();
}

constexpr char kInsideNamespace[] = "KV_RTSP_TUNNEL_TEST_IN_NAMESPACE";

// A camera whose HTTP tunnel fails gets its video back over plain RTSP on
// port 554, the RTSP port, not on the tunnel's HTTP port that the URL named;
// the tunnel is not tried again. Binding 554 takes a privilege, so the case
// runs again in a private user and network namespace of its own, where the
// plain server listens on 554 of a loopback nothing else shares.
TEST_F(TunnelSession, a_failed_http_tunnel_is_retried_as_plain_rtsp_on_port_554)
{
    if (qEnvironmentVariableIsEmpty(kInsideNamespace)) {
        QString output;
        int code = -1;
        if (!kvtest::runInsideNamespace("TunnelSession.a_failed_http_tunnel_is_retried_as_plain_rtsp_on_port_554",
                                        kInsideNamespace, output, code))
            GTEST_SKIP() << "no private network namespace here: " << output.toStdString();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    py_peer tunnel;
    ASSERT_TRUE(tunnel.start("rtsp_tunnel_server.py", {"--reply", "overlong"})) << tunnel.errors().toStdString();
    py_peer plain;
    QTemporaryDir dir;
    ASSERT_TRUE(start_script_server(plain, dir, QJsonObject{{"replies", standard_replies()}, {"listen_port", 554}},
                                    small_stream(30)));
    ASSERT_EQ(plain.port(), "554");
    connect(tunnel, 1);
    // The first attempt fails at the GET; the retry, 5 s later, plays.
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_cp->frame_count() >= 5; }, 3 * kWaitMs))
        << tunnel.errors().toStdString() << plain.lines().join('\n').toStdString();
    const auto requests = plain.events("request");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0]["method"].toString(), "OPTIONS");
    EXPECT_EQ(requests[0]["uri"].toString(), "rtsp://127.0.0.1:554/cam");
    const auto heads = events(tunnel, "head");
    ASSERT_EQ(heads.size(), 1u) << "the tunnel's port was tried again";
    EXPECT_TRUE(heads[0]["text"].toString().startsWith("GET /cam HTTP/1.0")) << "the first attempt is the tunnel";
}

} // namespace
