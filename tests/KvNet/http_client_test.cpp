// The SDK's HTTP client against a scripted peer that sees every connection:
// keep-alive reuse and when a connection is closed, the answer to a Digest
// challenge on the same or a new connection, and the session fields it sends.
#include "kv_http_client.h"
#include "KvTestSupport.h"

#include "io_context_pool.h"
#include "kv_net_log.h"
#include "kvnet_peer_util.h"
#include "media_login.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

namespace http = boost::beast::http;
using boost::asio::ip::tcp;

struct SeenRequest {
    int connection = 0;
    std::string method;
    std::string target;
    std::map<std::string, std::string> fields;
    std::string body;
    bool has(const std::string &name) const { return fields.count(name) != 0; }
};

// Answers requests in the order they arrive, on whichever connection they
// come; the script gives the reply bytes of the n-th request (0-based) and
// whether the connection closes after it.
class ScriptedHttpPeer {
public:
    struct Reply {
        std::string bytes;
        bool close = false;
    };
    using Script = std::function<Reply(int n, const SeenRequest &)>;

    // debug_preamble: each connection opens with the relay's debug message
    // (magic, length, text and its zero), read and kept before the requests.
    explicit ScriptedHttpPeer(Script script, bool debug_preamble = false)
        : acc_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}), script_(std::move(script)),
          debug_preamble_(debug_preamble)
    {
        accept_thread_ = std::thread([this] { accept_loop(); });
    }
    ~ScriptedHttpPeer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            for (auto &s : sockets_) {
                boost::system::error_code ec;
                s->shutdown(tcp::socket::shutdown_both, ec);
            }
        }
        // Wakes the blocked accept.
        boost::system::error_code ec;
        tcp::socket wake(io_);
        wake.connect(acc_.local_endpoint(), ec);
        accept_thread_.join();
        for (auto &t : connection_threads_)
            t.join();
    }
    std::uint16_t port() const { return acc_.local_endpoint().port(); }
    std::vector<SeenRequest> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // The debug texts the connections opened with (without their zero), or
    // "(bad preamble)".
    std::vector<std::string> debug_texts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return debug_texts_;
    }

private:
    void accept_loop()
    {
        for (int index = 0;; ++index) {
            auto s = std::make_shared<tcp::socket>(io_);
            boost::system::error_code ec;
            acc_.accept(*s, ec);
            std::lock_guard<std::mutex> lock(mutex_);
            if (ec || stopping_)
                return;
            sockets_.push_back(s);
            connection_threads_.emplace_back([this, s, index] { serve(*s, index); });
        }
    }
    void read_preamble(tcp::socket &s)
    {
        unsigned char head[12] = {};
        boost::system::error_code ec;
        boost::asio::read(s, boost::asio::buffer(head), ec);
        std::string text = "(bad preamble)";
        const std::uint32_t n = std::uint32_t(head[8]) | std::uint32_t(head[9]) << 8 | std::uint32_t(head[10]) << 16 |
                                std::uint32_t(head[11]) << 24;
        if (!ec && std::memcmp(head, kvnet::p2p_debug_magic, 8) == 0 && n > 0 && n <= 4096) {
            std::string body(n, '\0');
            boost::asio::read(s, boost::asio::buffer(&body[0], n), ec);
            if (!ec && body.back() == '\0')
                text = body.substr(0, n - 1);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        debug_texts_.push_back(text);
    }
    void serve(tcp::socket &s, int index)
    {
        if (debug_preamble_)
            read_preamble(s);
        boost::beast::flat_buffer buf;
        for (;;) {
            http::request<http::string_body> req;
            boost::system::error_code ec;
            http::read(s, buf, req, ec);
            if (ec)
                return;
            SeenRequest seen;
            seen.connection = index;
            seen.method = std::string(req.method_string());
            seen.target = std::string(req.target());
            for (const auto &f : req)
                seen.fields[std::string(f.name_string())] = std::string(f.value());
            seen.body = req.body();
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reply = script_(int(seen_.size()), seen);
                seen_.push_back(seen);
            }
            boost::asio::write(s, boost::asio::buffer(reply.bytes), ec);
            if (ec || reply.close) {
                s.shutdown(tcp::socket::shutdown_both, ec);
                return;
            }
        }
    }

    boost::asio::io_context io_;
    tcp::acceptor acc_;
    Script script_;
    const bool debug_preamble_;
    std::vector<std::string> debug_texts_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<tcp::socket>> sockets_;
    std::vector<SeenRequest> seen_;
    std::thread accept_thread_;
    std::vector<std::thread> connection_threads_;
};

std::string ok(const std::string &body, const std::string &extra = {})
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

std::string challenge(bool keep_alive)
{
    return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth\"\r\n") +
           (keep_alive ? "" : "Connection: close\r\n") + "Content-Length: 0\r\n\r\n";
}

struct Outcome {
    boost::system::error_code rc;
    int status = 0;
    std::string body;
};

// Runs one request and waits for its result.
Outcome run(kv::http_client &client, const char *target, bool post = true, const std::string &debug = {})
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Outcome out;
    kv::client_info ci;
    ci.target = target;
    ci.body = "{}";
    std::snprintf(ci.dbg_msg, sizeof ci.dbg_msg, "%s", debug.c_str());
    auto cb = [&](const boost::system::error_code &r, const boost::system::error_code &, kv::http_response &res) {
        std::lock_guard<std::mutex> l(m);
        out.rc = r;
        out.status = int(res.result_int());
        out.body = res.body();
        done = true;
        cv.notify_all();
    };
    if (post)
        client.async_post(std::move(ci), cb);
    else
        client.async_get(std::move(ci), cb);
    std::unique_lock<std::mutex> l(m);
    EXPECT_TRUE(cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(kvnettest::wait_ms)), [&] { return done; })) << target;
    return out;
}

std::shared_ptr<kv::http_client> client_for(const ScriptedHttpPeer &peer, bool post = true, const char *user = "admin",
                                            const char *password = "secret")
{
    auto client = kv::http_client::create("test", post);
    kv::login_param lp;
    lp.host = "127.0.0.1";
    lp.port = peer.port();
    lp.user = user;
    lp.password = password;
    client->set_login_param(lp);
    return client;
}

} // namespace

TEST(HttpClientConnections, a_kept_alive_200_carries_the_next_request_and_other_answers_close_the_connection)
{
    ScriptedHttpPeer peer([](int n, const SeenRequest &) {
        switch (n) {
        case 0: return ScriptedHttpPeer::Reply{ok("one")};
        case 1: return ScriptedHttpPeer::Reply{ok("two", "Connection: close\r\n")};
        case 2: return ScriptedHttpPeer::Reply{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"};
        default: return ScriptedHttpPeer::Reply{ok("last")};
        }
    });
    auto client = client_for(peer);
    struct Step {
        const char *target;
        int status;
        const char *body;
    };
    const Step steps[] = {{"/API/A", 200, "one"}, {"/API/B", 200, "two"}, {"/API/C", 404, "gone"}, {"/API/D", 200, "last"}};
    for (const Step &s : steps) {
        const Outcome o = run(*client, s.target);
        EXPECT_FALSE(o.rc) << s.target << ": " << o.rc.message();
        EXPECT_EQ(o.status, s.status) << s.target;
        EXPECT_EQ(o.body, s.body) << s.target;
    }
    client->stop("test", true);
    const auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 4u);
    // A and B share the first connection; B's "close" and C's 404 each end theirs.
    EXPECT_EQ(seen[0].connection, 0);
    EXPECT_EQ(seen[1].connection, 0);
    EXPECT_EQ(seen[2].connection, 1);
    EXPECT_EQ(seen[3].connection, 2);
    EXPECT_EQ(seen[3].target, "/API/D");
}

TEST(HttpClientConnections, a_digest_challenge_is_answered_once_on_the_same_or_a_new_connection)
{
    ScriptedHttpPeer peer([](int n, const SeenRequest &) {
        switch (n) {
        case 0: return ScriptedHttpPeer::Reply{challenge(true)};
        case 1: return ScriptedHttpPeer::Reply{ok("in")};
        // The same exchange already answered a challenge: a second one ends it.
        case 2: return ScriptedHttpPeer::Reply{challenge(false), true};
        case 3: return ScriptedHttpPeer::Reply{challenge(false), true};
        default: return ScriptedHttpPeer::Reply{ok("again")};
        }
    });
    auto client = client_for(peer);
    const Outcome first = run(*client, "/API/Login");
    EXPECT_FALSE(first.rc) << first.rc.message();
    EXPECT_EQ(first.body, "in");
    const Outcome second = run(*client, "/API/Second");
    EXPECT_EQ(second.rc, kv::make_http_error(kv::generate_auth_err)) << second.rc.message();
    const Outcome third = run(*client, "/API/Third");
    EXPECT_FALSE(third.rc) << third.rc.message();
    EXPECT_EQ(third.body, "again");
    client->stop("test", true);

    const auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 5u);
    // The kept-alive challenge is answered on its own connection ...
    EXPECT_EQ(seen[0].connection, 0);
    EXPECT_FALSE(seen[0].has("Authorization"));
    EXPECT_EQ(seen[1].connection, 0);
    ASSERT_TRUE(seen[1].has("Authorization"));
    EXPECT_EQ(seen[1].fields.at("Authorization").rfind("Digest username=\"admin\",realm=\"r\",nonce=\"n\",uri=\"/API/Login\"", 0),
              0u)
        << seen[1].fields.at("Authorization");
    // ... which goes on carrying the answer for the next request.
    EXPECT_EQ(seen[2].connection, 0);
    EXPECT_TRUE(seen[2].has("Authorization"));
    // A challenge that closes its connection is answered on a new one.
    EXPECT_EQ(seen[3].connection, 1);
    EXPECT_FALSE(seen[3].has("Authorization"));
    EXPECT_EQ(seen[4].connection, 2);
    EXPECT_EQ(seen[4].target, "/API/Third");
    EXPECT_TRUE(seen[4].has("Authorization"));
}

// The answer a kept-alive connection carries for its next request may meet
// a nonce the device has since let go: a 401 calling it stale is answered
// with the new nonce, on the same connection or, when the 401 closes it, on
// a new one; the request then gets its answer.
TEST(HttpClientConnections, a_carried_answer_whose_nonce_went_stale_is_answered_with_the_new_one)
{
    const auto stale = [](const char *nonce, bool keep_alive) {
        return std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"") + nonce +
               "\", qop=\"auth\", stale=true\r\n" + (keep_alive ? "" : "Connection: close\r\n") +
               "Content-Length: 0\r\n\r\n";
    };
    ScriptedHttpPeer peer([&](int n, const SeenRequest &) {
        switch (n) {
        case 0: return ScriptedHttpPeer::Reply{challenge(true)};
        case 1: return ScriptedHttpPeer::Reply{ok("in")};
        case 2: return ScriptedHttpPeer::Reply{stale("n2", true)};
        case 3: return ScriptedHttpPeer::Reply{stale("n3", false), true};
        default: return ScriptedHttpPeer::Reply{ok("again")};
        }
    });
    auto client = client_for(peer);
    EXPECT_EQ(run(*client, "/API/Login").body, "in");
    const Outcome second = run(*client, "/API/Second");
    EXPECT_FALSE(second.rc) << second.rc.message();
    EXPECT_EQ(second.body, "again");
    client->stop("test", true);

    const auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 5u);
    const auto nonce_of = [](const SeenRequest &r) {
        const std::string a = r.has("Authorization") ? r.fields.at("Authorization") : std::string();
        const std::size_t at = a.find("nonce=\"");
        return at == std::string::npos ? std::string() : a.substr(at + 7, a.find('"', at + 7) - at - 7);
    };
    // The second request carries the first answer, then the answers to the
    // stale nonces: on its connection, then on a new one.
    const std::vector<std::string> nonces = {nonce_of(seen[2]), nonce_of(seen[3]), nonce_of(seen[4])};
    EXPECT_EQ(nonces, (std::vector<std::string>{"n", "n2", "n3"}));
    EXPECT_EQ(seen[2].target, "/API/Second");
    EXPECT_EQ(seen[4].target, "/API/Second");
    EXPECT_EQ(seen[3].connection, 0);
    EXPECT_EQ(seen[4].connection, 1);
}

TEST(HttpClientConnections, without_a_password_a_challenge_is_not_answered)
{
    ScriptedHttpPeer peer([](int, const SeenRequest &) { return ScriptedHttpPeer::Reply{challenge(true)}; });
    auto client = client_for(peer, true, "admin", "");
    const Outcome o = run(*client, "/API/X");
    EXPECT_EQ(o.rc, kv::make_http_error(kv::generate_auth_err)) << o.rc.message();
    client->stop("test", true);
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST(HttpClientFields, session_fields_go_only_as_a_pair_and_a_get_has_no_body)
{
    ScriptedHttpPeer peer([](int, const SeenRequest &) { return ScriptedHttpPeer::Reply{ok("x")}; });
    struct Case {
        const char *cookie;
        const char *csrf;
        const char *burn;
        int order;
        bool post;
    };
    const Case cases[] = {
        {"c=1", "", "", 0, true},
        {"", "t-1", "", 0, false},
        {"c=1", "t-1", "b-1", 7, false},
        {"c=1", "t-1", "", 0, true},
    };
    for (const Case &c : cases) {
        auto client = client_for(peer, c.post);
        client->set_tokens(c.cookie, c.csrf, c.burn, c.order);
        EXPECT_FALSE(run(*client, "/API/Fields", c.post).rc);
        client->stop("test", true);
    }
    const auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const SeenRequest &r = seen[i];
        const Case &c = cases[i];
        const bool pair = *c.cookie && *c.csrf;
        EXPECT_EQ(r.method, c.post ? "POST" : "GET") << i;
        EXPECT_EQ(r.fields.at("Host"), "127.0.0.1") << i;
        EXPECT_EQ(r.fields.at("User-Agent"), "Boost.Beast/266") << i;
        EXPECT_EQ(r.fields.at("Content-Type"), "application/json") << i;
        EXPECT_EQ(r.has("Cookie"), pair) << i;
        EXPECT_EQ(r.has("X-csrftoken"), pair) << i;
        if (pair) {
            EXPECT_EQ(r.fields.at("Cookie"), c.cookie) << i;
            EXPECT_EQ(r.fields.at("X-csrftoken"), c.csrf) << i;
        }
        EXPECT_EQ(r.has("x-burn-token"), *c.burn != 0) << i;
        EXPECT_EQ(r.has("x_order_device_id"), c.order != 0) << i;
        if (c.order)
            EXPECT_EQ(r.fields.at("x_order_device_id"), std::to_string(c.order)) << i;
        EXPECT_EQ(r.has("Content-Length"), c.post) << i;
        EXPECT_EQ(r.body, c.post ? "{}" : "") << i;
    }
}

// A relayed connection opens with a debug text of at most 255 bytes (the
// target and the caller's text): a longer one ends before the first letter
// that does not fit whole, never inside a UTF-8 letter.
TEST(HttpClientFields, the_relay_debug_text_is_cut_at_a_whole_letter)
{
    ScriptedHttpPeer peer([](int, const SeenRequest &) { return ScriptedHttpPeer::Reply{ok("x"), true}; }, true);
    const std::string lead = "/API/Debug, dgb_msg:";
    struct Case {
        const char *letter;
        std::size_t at;   // where the letter starts in the debug text
        std::size_t kept; // bytes of the text the peer gets
    };
    const Case cases[] = {
        {"a", 254, 255},                // the last byte that fits
        {"\xc3\xa9", 253, 255},         // a 2-byte letter ending at byte 255
        {"\xc3\xa9", 254, 254},         // one that would end at byte 256
        {"\xe4\xb8\xad", 253, 253},     // 3 bytes, one of which does not fit
        {"\xf0\x9f\x93\xb7", 252, 252}, // 4 bytes, one of which does not fit
    };
    for (const Case &c : cases) {
        const std::string debug = std::string(c.at - lead.size(), 'd') + c.letter + "tail";
        const std::string whole = lead + debug;
        auto client = kv::http_client::create("test", true);
        kv::login_param lp;
        lp.host = "127.0.0.1";
        lp.port = peer.port();
        lp.extra[0] = 1; // a relayed connection
        client->set_login_param(lp);
        EXPECT_FALSE(run(*client, "/API/Debug", true, debug).rc) << c.at;
        client->stop("test", true);
        const auto texts = peer.debug_texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), whole.substr(0, c.kept)) << c.at << " " << c.letter;
    }
    EXPECT_EQ(peer.requests().size(), std::size(cases));
}

// The head of a refused answer's body goes to the log: its first 255 bytes
// at most, ending before the first letter that does not fit whole.
TEST(HttpClientFields, the_logged_head_of_a_refused_answer_ends_at_a_whole_letter)
{
    const std::string body = std::string(254, 'b') + "\xc3\xa9" + "tail";
    ScriptedHttpPeer peer([&](int, const SeenRequest &) {
        return ScriptedHttpPeer::Reply{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body};
    });
    kv::io_context &io = kv::net_io_pool::instance().get_io_context();
    auto client = client_for(peer);
    testing::internal::CaptureStdout();
    io.sync_call([] { gEnableHttpStatus = true; });
    const Outcome out = run(*client, "/API/Refused");
    io.sync_call([] { gEnableHttpStatus = false; });
    client->stop("test", true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.status, 500);
    EXPECT_NE(log.find("===<" + std::string(254, 'b') + ">"), std::string::npos) << log;
}

TEST(HttpClientRunning, a_client_that_is_not_running_answers_app_stopped_at_once)
{
    ScriptedHttpPeer peer([](int, const SeenRequest &) { return ScriptedHttpPeer::Reply{ok("x")}; });
    // Never started.
    auto idle = kv::http_client::create("test", true);
    EXPECT_EQ(run(*idle, "/API/Idle").rc, kv::make_http_error(kv::app_stopped));
    // Stopped after a request; the login data stays, so a new start runs again.
    auto client = client_for(peer);
    EXPECT_FALSE(run(*client, "/API/First").rc);
    client->stop("test", false);
    EXPECT_EQ(run(*client, "/API/AfterStop").rc, kv::make_http_error(kv::app_stopped));
    kv::login_param lp;
    lp.host = "127.0.0.1";
    lp.port = peer.port();
    client->set_login_param(lp);
    EXPECT_FALSE(run(*client, "/API/Again").rc);
    client->stop("test", true);
    const auto seen = peer.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/API/First");
    EXPECT_EQ(seen[1].target, "/API/Again");
}

// A device that never answers: the stop tells the pending caller "app_stopped"
// unless it drops the callback, and a caller blocked in post is released in
// both cases.
TEST(HttpClientRunning, stop_ends_a_pending_request_as_its_flag_says)
{
    ScriptedHttpPeer peer([](int, const SeenRequest &) { return ScriptedHttpPeer::Reply{""}; });
    for (const bool drop : {false, true}) {
        auto client = client_for(peer);
        std::mutex m;
        std::condition_variable cv;
        int calls = 0;
        boost::system::error_code rc;
        bool returned = false;
        std::thread caller([&] {
            kv::client_info ci;
            ci.target = "/API/Pending";
            client->post(std::move(ci),
                         [&](const boost::system::error_code &r, const boost::system::error_code &, kv::http_response &) {
                             std::lock_guard<std::mutex> l(m);
                             ++calls;
                             rc = r;
                         },
                         false);
            std::lock_guard<std::mutex> l(m);
            returned = true;
            cv.notify_all();
        });
        // This round's request has reached the device.
        const std::size_t round = drop ? 2 : 1;
        const auto sent = [&] { return peer.requests().size() >= round; };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::deadlineMs(kvnettest::wait_ms));
        while (!sent() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(sent()); // the stop below releases the caller either way
        client->stop("test", drop);
        {
            std::unique_lock<std::mutex> l(m);
            EXPECT_TRUE(cv.wait_for(l, std::chrono::milliseconds(kvtest::deadlineMs(kvnettest::wait_ms)), [&] { return returned; }))
                << "drop " << drop;
        }
        caller.join();
        std::lock_guard<std::mutex> l(m);
        if (drop) {
            EXPECT_EQ(calls, 0);
        } else {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(rc, kv::make_http_error(kv::app_stopped));
        }
    }
}

TEST(HttpClientLimits, a_body_beyond_8_MiB_is_a_read_error)
{
    const std::size_t limit = 8u * 1024 * 1024;
    ScriptedHttpPeer peer([&](int n, const SeenRequest &) {
        const std::size_t size = n == 0 ? limit : limit + 1;
        return ScriptedHttpPeer::Reply{ok(std::string(size, 'a')), true};
    });
    auto client = client_for(peer);
    const Outcome at = run(*client, "/API/AtLimit");
    EXPECT_FALSE(at.rc) << at.rc.message();
    EXPECT_EQ(at.body.size(), limit);
    EXPECT_EQ(run(*client, "/API/BeyondLimit").rc, kv::make_http_error(kv::read_err));
    client->stop("test", true);
}
