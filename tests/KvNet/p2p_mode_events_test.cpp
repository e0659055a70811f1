// The relay helper's mode events as the supervisor routes them: by the local
// port of a registered listener, to the caller for the connection's own link
// (only when the mode or its texts changed), to a stream session's key
// service for its port, and to nobody while the connection is closed. The
// steps run on the SDK's I/O thread, as the helper's events do.
#include "DevConnection.h"
#include "DeviceSim.h"
#include "KvNetConnection.h"
#include "conn_http.h"
#include "conn_media.h"
#include "private_key.h"
#include "session_conn.h"

#include "kvnet_peer_util.h"

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace kvnet;
using kvnettest::Recorder;

namespace {

struct ModeReport {
    std::uint32_t code;
    bool has_record;
    std::uint32_t size;
    std::uint32_t port;
    std::string regions;
    std::string current;
};

struct ModeSeen {
    std::vector<ModeReport> reports;

    static void on_status(std::uint32_t code, void *data, void *user)
    {
        ModeReport r{code, data != nullptr, 0, 0, {}, {}};
        if (data) {
            const auto *m = static_cast<const KvNetP2PModeInfo *>(data);
            r.size = m->size;
            r.port = m->port;
            r.regions = m->regions_list ? m->regions_list : "(null)";
            r.current = m->current_region ? m->current_region : "(null)";
        }
        static_cast<ModeSeen *>(user)->reports.push_back(r);
    }
};

// A supervisor that is never started: the events are handed to it on the
// I/O thread, and a second step there waits until the posted event has run.
struct ModeSupervisor {
    ModeSeen seen;
    DevConnection handle;
    std::shared_ptr<session_conn> conn;
    int transport = 0; // the address that keys the connection's own link

    ModeSupervisor()
    {
        login_info info;
        info.log_tag = "[relay-1:80]";
        info.user_data = &seen;
        info.status_callback = &ModeSeen::on_status;
        conn = std::make_shared<session_conn>(&handle, handle.io(), "{}", info);
    }
    ~ModeSupervisor() { conn->stop(); }

    void event(std::uint16_t port, int mode, const char *regions, const char *current)
    {
        handle.io().sync_call([&] { conn->on_kv_p2p_msg(port, mode, regions, current); });
        handle.io().sync_call([] {});
    }
    void on_io(const std::function<void()> &step) { handle.io().sync_call(step); }
};

TEST(P2PModeEvents, the_links_own_port_reports_each_change_once)
{
    ModeSupervisor s;
    s.on_io([&] { s.conn->register_p2p_mode_listen({}, &s.transport, 5000, class_transport); });
    s.event(4999, 2, "x", "y");         // nobody's port: nothing
    s.event(5000, 1, "eu,us", "eu");    // 122 with the texts
    s.event(5000, 1, "eu,us", "eu");    // the same again: nothing
    s.event(5000, 1, "eu,us", "us");    // only the current region changed: 122
    s.event(5000, 2, nullptr, nullptr); // 127 without texts
    s.event(5000, 0, "", "");           // 121
    s.event(5000, 5, "eu", "eu");       // unknown mode: 157 without a record
    ASSERT_EQ(s.seen.reports.size(), 5u);
    const ModeReport &a = s.seen.reports[0];
    EXPECT_EQ(a.code, uint32_t(KvNetModeRelay));
    ASSERT_TRUE(a.has_record);
    EXPECT_EQ(a.size, 144u);
    EXPECT_EQ(a.port, 0u);
    EXPECT_EQ(a.regions, "eu,us");
    EXPECT_EQ(a.current, "eu");
    EXPECT_EQ(s.seen.reports[1].code, uint32_t(KvNetModeRelay));
    EXPECT_EQ(s.seen.reports[1].current, "us");
    EXPECT_EQ(s.seen.reports[2].code, uint32_t(KvNetModeLan));
    EXPECT_EQ(s.seen.reports[2].regions, "(null)");
    EXPECT_EQ(s.seen.reports[2].current, "(null)");
    EXPECT_EQ(s.seen.reports[3].code, uint32_t(KvNetModeP2P));
    EXPECT_EQ(s.seen.reports[4].code, uint32_t(KvNetModeUnknown));
    EXPECT_FALSE(s.seen.reports[4].has_record);
}

TEST(P2PModeEvents, an_event_before_the_registration_is_claimed_by_the_next_pass)
{
    ModeSupervisor s;
    s.event(6000, 1, "eu", "eu");
    EXPECT_TRUE(s.seen.reports.empty());
    s.on_io([&] {
        s.conn->register_p2p_mode_listen({}, &s.transport, 6000, class_transport);
        s.conn->process_p2p_msg();
    });
    ASSERT_EQ(s.seen.reports.size(), 1u);
    EXPECT_EQ(s.seen.reports[0].code, uint32_t(KvNetModeRelay));
    // Claimed once: a further pass finds nothing.
    s.on_io([&] { s.conn->process_p2p_msg(); });
    EXPECT_EQ(s.seen.reports.size(), 1u);
}

TEST(P2PModeEvents, a_stream_sessions_port_goes_to_its_key_service_not_to_the_caller)
{
    ModeSupervisor s;
    auto key = std::make_shared<GetPrivateKey>(&s.handle);
    std::vector<std::string> texts;
    key->set_status_sink([&](std::uint32_t kind, const std::string &t) {
        if (kind == class_preview)
            texts.push_back(t);
    });
    int preview = 0;
    s.on_io([&] { s.conn->register_p2p_mode_listen(key, &preview, 7000, class_preview); });
    s.event(7000, 2, "eu", "eu");
    s.event(7000, 2, "eu", "eu");
    s.event(7000, 1, "eu", "eu");
    EXPECT_TRUE(s.seen.reports.empty());
    EXPECT_EQ(texts, (std::vector<std::string>{"{\"status\":\"lan mode\"}", "{\"status\":\"relay mode\"}"}));
    // A session that is gone consumes its event without effect.
    key.reset();
    s.event(7000, 0, "", "");
    EXPECT_EQ(texts.size(), 2u);
    s.on_io([&] { s.conn->unregister_p2p_mode_listen(&preview); });
}

TEST(P2PModeEvents, an_event_while_the_connection_is_closed_is_dropped)
{
    ModeSupervisor s;
    s.on_io([&] {
        s.conn->register_p2p_mode_listen({}, &s.transport, 5000, class_transport);
        s.conn->LoginStatusFunc(KvNetConnectionClosed, {}, "test close", nullptr);
    });
    ASSERT_EQ(s.conn->login_state(), 2);
    s.seen.reports.clear();
    s.event(5000, 1, "eu", "eu");
    EXPECT_TRUE(s.seen.reports.empty());
    // Removed, not kept: a later pass does not report it either.
    s.on_io([&] { s.conn->process_p2p_msg(); });
    EXPECT_TRUE(s.seen.reports.empty());
}

// A login link of the supervisor, started by the test as the supervisor's
// holder starts one and then stopped as the holder stops it when it replaces
// the link (a new route result, a redirect, a connect time-out).
struct LinkSupervisor {
    Recorder rec;
    DevConnection handle;
    std::shared_ptr<session_conn> conn;

    LinkSupervisor()
    {
        login_info info;
        info.log_tag = "[link-1:80]";
        info.user_data = &rec;
        info.status_callback = &Recorder::on_status;
        info.http_status_callback = &Recorder::on_http;
        conn = std::make_shared<session_conn>(&handle, handle.io(), "{}", info);
    }
    ~LinkSupervisor() { conn->stop(); }

    static login_info record(std::uint16_t port, const char *protocol)
    {
        login_info i;
        i.log_tag = "[link-1:80]";
        i.ip = "127.0.0.1";
        i.port = i.login_port = port;
        i.user = kvnettest::user;
        i.password = kvnettest::password;
        i.protocol = i.protocol_requested = protocol;
        return i;
    }
    void event(std::uint16_t port, int mode)
    {
        handle.io().sync_call([&] { conn->on_kv_p2p_msg(port, mode, "eu", "eu"); });
        handle.io().sync_call([] {});
    }
    // While the link runs its port's event is its own; once it has been
    // stopped the next mode change of that port reaches nobody.
    template <class Link>
    void expect_port_released_by_stop(const std::shared_ptr<Link> &link, std::uint16_t port)
    {
        event(port, 1);
        EXPECT_EQ(rec.count(KvNetModeRelay), 1);
        handle.io().sync_call([&] { link->stop(); });
        event(port, 2);
        EXPECT_EQ(rec.count(KvNetModeLan), 0);
    }
};

TEST(P2PModeEvents, an_http_link_stopped_by_its_supervisor_no_longer_claims_its_port)
{
    kvnettest::TimeScale real_time;
    kvnettest::Peer dev({"device", "--user", kvnettest::user, "--password", kvnettest::password});
    ASSERT_NE(dev.port(), 0);
    LinkSupervisor s;
    std::shared_ptr<conn_http_or_https> link;
    s.handle.io().sync_call([&] {
        link = std::make_shared<conn_http_or_https>(s.conn.get(), s.handle.io(), false);
        link->start(LinkSupervisor::record(dev.port(), "http"));
    });
    ASSERT_TRUE(s.rec.wait_for(KvNetHttpLoginSuccess));
    // The HTTP link registers the port it is connected to.
    s.expect_port_released_by_stop(link, dev.port());
}

TEST(P2PModeEvents, a_media_link_stopped_by_its_supervisor_no_longer_claims_its_port)
{
    kvnettest::TimeScale real_time;
    devsim::DeviceSim sim;
    ASSERT_TRUE(sim.start());
    kvnettest::script_login(sim);
    LinkSupervisor s;
    std::shared_ptr<conn_media> link;
    s.handle.io().sync_call([&] {
        link = std::make_shared<conn_media>(s.conn.get(), s.handle.io());
        link->start(LinkSupervisor::record(sim.port(), "media"));
    });
    ASSERT_TRUE(s.rec.wait_for(KvNetLoginSuccess));
    // The media link registers its own end of the connection.
    const std::uint16_t port = sim.peer_port(sim.connection_count() - 1);
    ASSERT_NE(port, 0);
    s.expect_port_released_by_stop(link, port);
}

} // namespace

// A key service's registration step waits on the I/O thread while the
// connection it names goes: the handle's end waits for what is under way
// there, and the step finds the handle gone and reads nothing of it. The
// handle stands in storage the test overwrites after its end, so a step
// that still read it would take a session from those bytes.
TEST(P2PModeEvents, a_key_service_step_left_on_the_io_thread_reads_no_connection_that_went)
{
    for (const bool unregister : {false, true}) {
        alignas(DevConnection) unsigned char storage[sizeof(DevConnection)];
        auto *handle = new (storage) DevConnection();
        kv::io_context &io = handle->io();
        ASSERT_TRUE(io.thread_running());
        auto key = std::make_shared<GetPrivateKey>(handle);
        // The I/O thread is held until the handle's end has been reached.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> holding;
        boost::asio::post(io.asio(), [released, &holding] {
            holding.set_value();
            released.wait();
        });
        holding.get_future().wait();
        int listener = 0;
        if (unregister)
            key->unregister_p2p_mode_listen(&listener);
        else
            key->register_p2p_mode_listen(&listener, 7100, class_preview);
        std::atomic<bool> ended{false};
        std::thread releaser([&] {
            // Without a wait at the handle's end it returns at once; with one,
            // the thread is let go after a while, and the end completes then.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kvtest::programWaitMs(1000));
            while (!ended && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            release.set_value();
        });
        handle->~DevConnection();
        std::memset(storage, 0xA5, sizeof storage);
        ended = true;
        releaser.join();
        io.sync_call([] {}); // the posted step has run
        key.reset();
        SUCCEED() << (unregister ? "unregister" : "register");
    }
}
