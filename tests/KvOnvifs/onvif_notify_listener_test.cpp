// The notification listener over loopback: what reaches the callback, what
// the sender is answered, the idle limit, stop and restart, and a Notify
// pushed by the simulated camera after a Subscribe.
#include "OnvifSim.h"
#include "KvTestSupport.h"

#include "onvif/onvif_notify_listener.h"
#include "onvif/onvif_notify_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Upper bound in milliseconds for waits that should succeed. The waits return as soon as their
// condition holds, so a large value costs time only when a test fails.
constexpr int kListenerWaitMs = 15000;

// The arguments of one callback call. The text is copied into a string, so it stays valid after
// the callback has returned.
struct Delivery {
    std::string text;
    int length;
    std::string address;
    int port;
};

// Collects the deliveries of one test. The callback adds to it while the test thread reads, so
// each access takes the mutex.
struct Received {
    std::mutex mutex;
    std::vector<Delivery> items;
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items.size();
    }
    // Returns a snapshot, so a test can inspect the deliveries without holding the lock and
    // stalling the callback.
    std::vector<Delivery> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items;
    }
};

// The user pointer is the Received that the test registered with the listener, so that object has
// to live until the listener has stopped. The text is read up to its terminating zero, while the
// length is stored as given; a test can therefore check that the two agree.
void onNotify(const char *text, int length, const char *address, int port, void *user)
{
    auto *r = static_cast<Received *>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->items.push_back({std::string(text), length, address, port});
}

// Polls every 5 ms until the predicate holds. The predicate is tried before any sleep and once
// more at the deadline, so a condition that turns true during the last sleep still counts. It may
// run many times, so its side effects have to tolerate repetition.
bool waitFor(const std::function<bool()> &pred, int ms = kListenerWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::deadlineMs(ms));
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A blocking TCP client with bounded waits.
class Client {
public:
    // A colon in the address selects IPv6. A failure is not reported here but kept for
    // connected(), which a test checks before it relies on the connection.
    Client(const char *address, uint16_t port)
    {
        const bool v6 = strchr(address, ':') != nullptr;
        m_fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Without this, the kernel may hold back a small write until the previous one is
        // acknowledged and merge the parts that a test sends one after the other.
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_storage ss{};
        socklen_t len = 0;
        if (v6) {
            auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(port);
            inet_pton(AF_INET6, address, &a->sin6_addr);
            len = sizeof(*a);
        } else {
            auto *a = reinterpret_cast<sockaddr_in *>(&ss);
            a->sin_family = AF_INET;
            a->sin_port = htons(port);
            inet_pton(AF_INET, address, &a->sin_addr);
            len = sizeof(*a);
        }
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&ss), len) == 0;
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // True once the TCP handshake is done. The kernel completes that from the listen queue, so it
    // does not prove that the listener has accepted the connection yet.
    bool connected() const { return m_connected; }
    // The port the system gave this end of the connection, in host byte order. It is the sender
    // port the listener should report, which lets a test match a delivery to its client.
    int localPort() const
    {
        sockaddr_storage ss{};
        socklen_t len = sizeof(ss);
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&ss), &len);
        return ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    }
    // A short write counts as failure. MSG_NOSIGNAL turns a write to a closed connection into an
    // error return; otherwise SIGPIPE would end the whole test program.
    bool send(const std::string &data) { return ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size()); }
    // Reads until the peer closes; reset tells whether it closed by a reset.
    std::string readToEnd(bool *reset, bool *timedOut)
    {
        std::string out;
        *reset = false;
        *timedOut = false;
        // One deadline covers the whole read, so a peer that sends a byte now and then cannot
        // extend it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::deadlineMs(kListenerWaitMs));
        for (;;) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     end - std::chrono::steady_clock::now())
                                     .count());
            pollfd p{m_fd, POLLIN, 0};
            // The remaining time is tested first because poll takes a negative timeout as "wait
            // forever". An error from poll is also reported as a timeout.
            if (left <= 0 || poll(&p, 1, left) <= 0) {
                *timedOut = true;
                return out;
            }
            char buf[4096];
            const ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
            if (n == 0)
                return out;
            // Only ECONNRESET sets the reset flag; another error ends the read with both flags
            // false. Bytes received before that are still returned.
            if (n < 0) {
                *reset = errno == ECONNRESET;
                return out;
            }
            out.append(buf, size_t(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

std::string notifyBody()
{
    return "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\"><env:Body><wsnt:Notify><wsnt:NotificationMessage>"
           "<wsnt:Topic>tns1:VideoSource/MotionAlarm</wsnt:Topic></wsnt:NotificationMessage></wsnt:Notify></env:Body>"
           "</env:Envelope>";
}

// The length header is passed in as a complete line without its line break, so a case can announce
// a wrong length, spell the name differently or leave the header out.
std::string post(const std::string &body, const std::string &lengthHeader)
{
    return "POST /onvif_notify_server HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
           + lengthHeader + "\r\n\r\n" + body;
}

// The same notification as other cameras write it.
const char kDefaultNamespaceNotify[] =
    "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body><Notify xmlns=\"http://docs.oasis-open.org/wsn/b-2\">"
    "<NotificationMessage><Topic>tns1:VideoSource/MotionAlarm</Topic></NotificationMessage></Notify></Body></Envelope>";
// The prefixes differ from the other bodies, but they are bound to the same two namespace URIs, so
// this has to be recognised too.
const char kNumberedNotify[] =
    "<ns0:Envelope xmlns:ns0=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns1=\"http://docs.oasis-open.org/wsn/b-2\">"
    "<ns0:Body><ns1:Notify><ns1:NotificationMessage><ns1:Topic>ns2:VideoSource/MotionAlarm</ns1:Topic>"
    "</ns1:NotificationMessage></ns1:Notify></ns0:Body></ns0:Envelope>";
// The element names match but their namespace is urn:vendor, so a search for the bare names would
// wrongly deliver it.
const char kVendorNotify[] =
    "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:v=\"urn:vendor\"><e:Body><v:Notify>"
    "<v:NotificationMessage>x</v:NotificationMessage></v:Notify></e:Body></e:Envelope>";

std::string posted(const std::string &body) { return post(body, "Content-Length: " + std::to_string(body.size())); }

std::string notifyRequest()
{
    return post(notifyBody(), "Content-Length: " + std::to_string(notifyBody().size()));
}

// A started listener on loopback with a system-chosen port.
struct Started {
    // Port 0 lets the system choose, so tests do not collide. The constructor returns after
    // listening was seen or the wait ran out, hence port() can be used right away. EXPECT is used
    // because the ASSERT macros return from the function, which a constructor does not allow.
    explicit Started(const char *address = "127.0.0.1", event_server::Limits limits = {})
        : listener(event_server::EventServer::create(threadpar{&received, onNotify}, address, 0, limits))
    {
        listener->start();
        EXPECT_TRUE(waitFor([&] { return listener->listening(); }));
    }
    // Stops the listener before the members are destroyed, while the Received that the callback
    // writes to still exists.
    ~Started() { listener->stop(); }
    Received received;
    std::shared_ptr<event_server::EventServer> listener;
};

// One request and its expected outcome. Delivery and status are independent: a well-formed request
// without a notification is answered 200 but gives no callback.
struct RequestCase {
    const char *name;
    std::vector<std::string> parts; // written one after the other
    bool delivered;
    const char *status; // the answer's status line
};

class ListenerRequest : public ::testing::TestWithParam<RequestCase> {};

// Reading to the end also waits for the listener to close, so the answer is complete when it is
// examined. A reset is checked separately because closing a socket with unread input makes TCP
// reset the connection, which can cost the sender the answer.
TEST_P(ListenerRequest, is_delivered_once_and_answered_then_closed_normally)
{
    Started s;
    Client c("127.0.0.1", s.listener->port());
    ASSERT_TRUE(c.connected());
    std::string whole;
    for (const std::string &part : GetParam().parts) {
        ASSERT_TRUE(c.send(part));
        whole += part;
    }
    bool reset = false;
    bool timedOut = false;
    const std::string answer = c.readToEnd(&reset, &timedOut);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(reset) << "the connection was reset";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "HTTP/1.1 400" therefore accepts any reason phrase.
    EXPECT_EQ(answer.rfind(GetParam().status, 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\nContent-Length: 0\r\n"), std::string::npos) << answer;
    // The callback runs before the answer is written.
    const std::vector<Delivery> got = s.received.copy();
    if (!GetParam().delivered) {
        EXPECT_TRUE(got.empty());
        return;
    }
    ASSERT_EQ(got.size(), 1u);
    // The callback gets the request as sent, headers included, joined again from its parts.
    EXPECT_EQ(got[0].text, whole);
    EXPECT_EQ(got[0].length, int(whole.size()));
    EXPECT_EQ(got[0].address, "127.0.0.1");
    EXPECT_EQ(got[0].port, c.localPort());
}

// The segments are bytes 0 to 29, 30 to 129 and the rest, so the first cut falls inside the
// headers. One case sends 120 body bytes but announces 100. In the last case the request line
// takes 17 bytes, and the filler brings the total to kRequestBufferBytes - 1 without a blank line
// ever ending the headers.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerRequest,
    ::testing::Values(
        RequestCase{"one_segment", {notifyRequest()}, true, "HTTP/1.1 200 OK\r\n"},
        RequestCase{"several_segments",
                    {notifyRequest().substr(0, 30), notifyRequest().substr(30, 100), notifyRequest().substr(130)},
                    true, "HTTP/1.1 200 OK\r\n"},
        RequestCase{"header_name_in_lower_case",
                    {post(notifyBody(), "content-length:   " + std::to_string(notifyBody().size()))}, true,
                    "HTTP/1.1 200 OK\r\n"},
        RequestCase{"length_zero", {post("", "Content-Length: 0")}, false, "HTTP/1.1 400"},
        RequestCase{"more_body_than_announced", {post(std::string(120, 'x'), "Content-Length: 100")}, false,
                    "HTTP/1.1 400"},
        RequestCase{"length_not_a_number", {post(notifyBody(), "Content-Length: many")}, false, "HTTP/1.1 400"},
        RequestCase{"length_above_the_limit", {post(notifyBody(), "Content-Length: 10241")}, false, "HTTP/1.1 400"},
        RequestCase{"no_length", {post(notifyBody(), "X-Length: 5")}, false, "HTTP/1.1 400"},
        RequestCase{"no_notification_message", {post("hello", "Content-Length: 5")}, false, "HTTP/1.1 200 OK\r\n"},
        RequestCase{"default_namespace", {posted(kDefaultNamespaceNotify)}, true, "HTTP/1.1 200 OK\r\n"},
        RequestCase{"numbered_prefixes", {posted(kNumberedNotify)}, true, "HTTP/1.1 200 OK\r\n"},
        RequestCase{"a_vendor_element_of_that_name", {posted(kVendorNotify)}, false, "HTTP/1.1 200 OK\r\n"},
        // Exactly what fits the buffer, so that nothing is left unread when the listener closes.
        RequestCase{"headers_never_end",
                    {std::string("POST / HTTP/1.1\r\n") + std::string(event_server::kRequestBufferBytes - 1 - 17, 'h')},
                    false, "HTTP/1.1 400"}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

// The second client sends first, so the order of connecting cannot stand in for the right port.
TEST(Listener, two_connections_give_two_callbacks_with_their_own_ports)
{
    Started s;
    Client a("127.0.0.1", s.listener->port());
    Client b("127.0.0.1", s.listener->port());
    ASSERT_TRUE(a.connected() && b.connected());
    ASSERT_TRUE(b.send(notifyRequest()));
    ASSERT_TRUE(a.send(notifyRequest()));
    ASSERT_TRUE(waitFor([&] { return s.received.count() == 2; }));
    std::set<int> ports;
    for (const Delivery &d : s.received.copy())
        ports.insert(d.port);
    // Compared as sets because the order of the callbacks does not matter. If both deliveries
    // named the same port, the set would shrink to one entry and the comparison would fail.
    EXPECT_EQ(ports, (std::set<int>{a.localPort(), b.localPort()}));
}

// The headers never end, so only the idle limit can close this connection. The sender gets no
// answer at all, unlike a malformed request, which gets a 400. A false timedOut shows that the
// listener closed it, not the client's own deadline.
TEST(Listener, a_silent_connection_is_closed_after_the_idle_limit)
{
    event_server::Limits limits;
    limits.idle_ms = 300;
    Started s("127.0.0.1", limits);
    Client c("127.0.0.1", s.listener->port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send("POST / HTTP/1.1\r\n")); // and nothing more
    bool reset = false;
    bool timedOut = false;
    EXPECT_EQ(c.readToEnd(&reset, &timedOut), "");
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(s.received.count(), 0u);
}

// Started is not used here, because it would record a failure on a host without IPv6 loopback,
// where this test is to be skipped.
TEST(Listener, an_ipv6_sender_is_named_by_its_ipv6_address)
{
    Received received;
    auto listener = event_server::EventServer::create(threadpar{&received, onNotify}, "::1", 0);
    listener->start();
    if (!waitFor([&] { return listener->listening(); }, 3000)) {
        listener->stop();
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    Client c("::1", listener->port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(notifyRequest()));
    EXPECT_TRUE(waitFor([&] { return received.count() == 1; }));
    listener->stop();
    const std::vector<Delivery> got = received.copy();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].address, "::1");
    EXPECT_EQ(got[0].port, c.localPort());
}

TEST(Listener, stop_closes_the_connections_and_no_callback_follows)
{
    Started s;
    // Kept in a variable because port() returns 0 once the listener has stopped.
    const uint16_t port = s.listener->port();
    Client open("127.0.0.1", port);
    ASSERT_TRUE(open.connected());
    const std::string request = notifyRequest();
    // Only 40 bytes are sent, so this request stays incomplete and cannot cause a callback before
    // the stop.
    ASSERT_TRUE(open.send(request.substr(0, 40)));
    // The connection is accepted once the listener's next accept is pending again; a
    // complete request on another connection shows that.
    Client probe("127.0.0.1", port);
    ASSERT_TRUE(probe.send(request));
    ASSERT_TRUE(waitFor([&] { return s.received.count() == 1; }));

    s.listener->stop();
    EXPECT_FALSE(s.listener->listening());
    EXPECT_EQ(s.listener->port(), 0);
    bool reset = false;
    bool timedOut = false;
    open.send(request.substr(40)); // may fail: the listener has closed it
    // Either a normal close or a reset is accepted here; what matters is that the connection ends
    // before the deadline.
    open.readToEnd(&reset, &timedOut);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(Client("127.0.0.1", port).connected());
    // The one delivery is the probe's. The rest of the half-sent request, written after the stop,
    // must not add a second.
    EXPECT_EQ(s.received.count(), 1u);
    s.listener->stop(); // twice is harmless
}

TEST(Listener, a_port_in_use_is_tried_again_until_it_is_free)
{
    const int blocker = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 in the address, so the system picks a free one; getsockname reads it
    // back below.
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr *>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(blocker, 1), 0);
    socklen_t len = sizeof(a);
    getsockname(blocker, reinterpret_cast<sockaddr *>(&a), &len);
    const uint16_t port = ntohs(a.sin_port);

    Received received;
    event_server::Limits limits;
    // A short pause between attempts, so that the retry falls well within the wait below.
    limits.restart_ms = 100;
    auto listener = event_server::EventServer::create(threadpar{&received, onNotify}, "127.0.0.1", port, limits);
    listener->start();
    EXPECT_FALSE(listener->listening());
    ::close(blocker);
    // start() is not called again: the listener has to get the port by its own retry once the
    // blocker is closed.
    EXPECT_TRUE(waitFor([&] { return listener->listening(); }));
    EXPECT_EQ(listener->port(), port);
    listener->stop();
}

// Goes through the plain functions, which identify a listener by port and address. Starting the
// same pair twice gives -1, and so does stopping it a second time.
TEST(ListenerInterface, start_twice_stop_and_bad_address)
{
    Received received;
    // The port has to be known beforehand, since these functions take it from the caller and
    // return only a result code.
    const uint16_t port = kvtest::freeLoopbackPort();
    ASSERT_EQ(NVC_Rec_AlarmMsg_ThreadBody(onNotify, &received, port, "127.0.0.1"), 0);
    EXPECT_EQ(NVC_Rec_AlarmMsg_ThreadBody(onNotify, &received, port, "127.0.0.1"), -1);
    std::unique_ptr<Client> c;
    // There is no listening() to ask here, so the test connects until it succeeds. Each attempt
    // uses a new Client, and the assignment closes the one before; the last one stays open for the
    // request.
    ASSERT_TRUE(waitFor([&] {
        c = std::make_unique<Client>("127.0.0.1", port);
        return c->connected();
    }));
    ASSERT_TRUE(c->send(notifyRequest()));
    EXPECT_TRUE(waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(NVC_Rec_AlarmMsg_Stop(port, "127.0.0.1"), 0);
    EXPECT_EQ(NVC_Rec_AlarmMsg_Stop(port, "127.0.0.1"), -1);
    EXPECT_FALSE(Client("127.0.0.1", port).connected());
    // A host name is refused, as is a null address: the address has to be a numeric one.
    EXPECT_EQ(NVC_Rec_AlarmMsg_ThreadBody(onNotify, &received, port, "camera.local"), -1);
    EXPECT_EQ(NVC_Rec_AlarmMsg_ThreadBody(onNotify, &received, port, nullptr), -1);
    EXPECT_EQ(event_server::EventServer::create(threadpar{}, "127.0.0.1", 0)->onvif_check_ip_change("a", "b"), -1);
}

TEST(ListenerPush, a_notify_pushed_after_subscribe_gives_one_callback_and_a_200)
{
    Started s;
    SimCamera cam(QJsonObject{{"notify_on_subscribe", true}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_EvnetInfo_s info{};
    strcpy(info.localIp, "127.0.0.1");
    // The camera pushes to the address and port given in the subscription, so the port can be
    // filled in only after the listener has one.
    info.localPort = s.listener->port();
    ASSERT_EQ(NVC_Event_SubscribeProcess(cam.d.dev, &info), 0);
    ASSERT_TRUE(waitFor([&] { return s.received.count() == 1; }));
    QJsonObject notify;
    // The callback runs before the answer is written, so the camera may log the result only after
    // the delivery was counted. This needs a wait of its own.
    ASSERT_TRUE(waitFor([&] {
        for (const QJsonObject &o : cam.sim.requests())
            if (o.value(QStringLiteral("kind")).toString() == QStringLiteral("notify"))
                notify = o;
        return !notify.isEmpty();
    }));
    EXPECT_EQ(notify.value(QStringLiteral("status")).toInt(), 200) << QJsonDocument(notify).toJson().toStdString();
    EXPECT_EQ(notify.value(QStringLiteral("content_length")).toString(), QStringLiteral("0"));
    const std::vector<Delivery> got = s.received.copy();
    EXPECT_EQ(got[0].address, "127.0.0.1");
    EXPECT_NE(got[0].text.find("tns1:VideoSource/MotionAlarm"), std::string::npos);
    // Counted again at the end, after the camera has its answer, so a second callback by then
    // would show.
    EXPECT_EQ(s.received.count(), 1u);
}

} // namespace
