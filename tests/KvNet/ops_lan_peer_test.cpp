// LAN search and change of network settings against devices answering on
// loopback addresses (the local addresses and the port are injected, nothing
// is broadcast), and remote tests of a connection through the device
// simulator.
#include "DevConnection.h"
#include "KvNetLan.h"
#include "LanResponder.h"
#include "modify_device.h"
#include "search_device.h"
#include "task_pool.h"

#include "KvTestSupport.h"
#include "kvnet_peer_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

KV_TEST_ENVIRONMENT(kvnettest::Env);

using namespace kvnet;
using devsim::Datagram;
using devsim::LanReceived;
using devsim::LanResponder;

namespace {

// The factor by which LanPeer speeds up the protocol clock, so that searches with waits of a
// second or two finish sooner.
constexpr int lan_time_scale = 4;

// inet_addr gives the address in network byte order, the form in which the injected local
// addresses are passed.
std::uint32_t net(const char *text) { return inet_addr(text); }

std::string addr(int last) { return "127.0.0." + std::to_string(last); }

// Search results arriving on SDK threads.
struct Results {
    // Guards the results and the end count, which SDK threads write while the test thread reads
    // them.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<SearchDevRsp> found;
    int ends = 0;
    static int on_result(const SearchDevRsp *rsp, void *user)
    {
        auto *r = static_cast<Results *>(user);
        // Notified under the lock: once the waiter sees the end it may
        // destroy these results, so nothing is touched after unlocking.
        std::lock_guard<std::mutex> lock(r->mutex);
        // A null record is the report that the search has ended; anything else is a device found.
        if (rsp)
            r->found.push_back(*rsp);
        else
            ++r->ends;
        r->cv.notify_all();
        return 1;
    }
    bool wait_end(int timeout_ms = kvnettest::wait_ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before sleeping, so an end reported before this call is not
        // missed. A time-out gives false.
        return cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)), [&] { return ends > 0; });
    }
    // A multiset keeps duplicates, so a device reported twice shows up as two equal entries and
    // fails the comparison.
    std::multiset<std::string> macs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::multiset<std::string> out;
        for (const auto &f : found)
            out.insert(field_text(f.mac_addr, sizeof f.mac_addr));
        return out;
    }
    int end_count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ends;
    }
};

// A device that answers every search with its record.
devsim::LanHandler answers_with(const SearchDevRsp &rsp)
{
    // The record is captured by value because the handler runs after the caller's temporary is
    // gone.
    return [rsp](const LanReceived &req) { return std::vector<Datagram>{LanResponder::search_answer(req, rsp)}; };
}

// The address still receives and records the request, so silent devices count in received().
devsim::LanHandler silent()
{
    return [](const LanReceived &) { return std::vector<Datagram>{}; };
}

// A point-to-point search from `start` to `stop` reporting into `results`.
KvNetSearchDevPoint2PointParam range_param(Results &results, const char *start, const char *stop,
                                           std::uint16_t wait_ms = 0, std::uint8_t kind = 0)
{
    KvNetSearchDevPoint2PointParam p{};
    p.callback = &Results::on_result;
    p.user = &results;
    p.kind = kind;
    // The addresses are copied without a length check, so callers must pass texts that fit the
    // fields.
    std::strcpy(p.start_ip, start);
    std::strcpy(p.stop_ip, stop);
    p.wait_ms = wait_ms;
    return p;
}

class LanPeer : public ::testing::Test {
    kvnettest::TimeScale clock_{lan_time_scale};

protected:
    // The overrides outlast a test unless they are cleared. Left in place, they would point the
    // next search at the port of a responder that is gone.
    void TearDown() override { clear_lan_overrides(); }
    // Start the responder before calling this, since its port is read here.
    void point_at(const LanResponder &responder, std::vector<std::uint32_t> locals, int modify_timeout_ms = 3000)
    {
        lan_overrides o;
        o.port = responder.port();
        // With this set, the given list stands in for the host's own addresses, even when it is
        // empty.
        o.use_interfaces = true;
        o.interfaces = std::move(locals);
        o.modify_receive_timeout_ms = modify_timeout_ms;
        set_lan_overrides(o);
    }
};

// Datagrams grouped by the socket they came from.
std::map<std::pair<std::string, std::uint16_t>, std::vector<LanReceived>> by_socket(const std::vector<LanReceived> &all)
{
    std::map<std::pair<std::string, std::uint16_t>, std::vector<LanReceived>> out;
    for (const auto &r : all)
        out[{r.from, r.from_port}].push_back(r);
    return out;
}

// Compares how the addresses were shared out without depending on the port numbers, which differ
// from run to run.
std::multiset<std::size_t> group_sizes(const std::vector<LanReceived> &all)
{
    std::multiset<std::size_t> out;
    for (const auto &g : by_socket(all))
        out.insert(g.second.size());
    return out;
}

} // namespace

TEST_F(LanPeer, range_of_25_addresses_runs_three_tasks_and_reports_each_device_once)
{
    LanResponder responder;
    // The 25 addresses are cut into tasks of ten: .2 to .11, .12 to .21 and the remaining five,
    // .22 to .26. Each task has at least one answering device, and AA:00 answers in the first two,
    // so duplicates must be dropped across tasks.
    for (int i = 2; i <= 26; ++i) {
        if (i == 3)
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "AA:00", "first")));
        else if (i == 14) // the same device at a second address, in another task
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "AA:00", "first again")));
        else if (i == 15)
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "BB:00", "second")));
        else if (i == 26)
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "CC:00", "third")));
        else
            responder.add(addr(i), silent());
    }
    ASSERT_TRUE(responder.start());
    point_at(responder, {});
    Results results;
    // Kind 255 sends command 631, the one checked below; kind 0 sends 11 instead.
    const KvNetSearchDevPoint2PointParam p = range_param(results, "127.0.0.2", "127.0.0.26", 2000, 255);
    KvNetSearchDevPoint2Point(&p);
    ASSERT_TRUE(results.wait_end());
    EXPECT_EQ(results.macs(), (std::multiset<std::string>{"AA:00", "BB:00", "CC:00"}));
    EXPECT_EQ(results.end_count(), 1);
    // Every answer arrived before the end: the end is the last call.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The end belongs to the whole search and not to each task. Three tasks reporting on their own
    // would have raised the count by now.
    EXPECT_EQ(results.end_count(), 1);
    EXPECT_EQ(results.macs().size(), 3u);

    const auto got = responder.received();
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(group_sizes(got), (std::multiset<std::size_t>{10, 10, 5}));
    std::set<std::string> destinations;
    for (const auto &r : got) {
        destinations.insert(r.to);
        EXPECT_EQ(r.head.main, 631);
        EXPECT_EQ(r.head.sub, 0);
        // The size in the head leaves out the 16 bytes of the head itself: 744 + 16 gives the 760
        // bytes received.
        EXPECT_EQ(r.head.size, 744u);
        EXPECT_EQ(r.length, 760u);
    }
    // With 25 datagrams and 25 different destinations, each address was asked exactly once.
    EXPECT_EQ(destinations.size(), 25u);
    // One request (and seq) per task, different between tasks.
    std::set<std::uint32_t> seqs;
    for (const auto &g : by_socket(got)) {
        // The datagrams of one task share a sequence number, which is how an answer is matched to
        // its task.
        for (const auto &r : g.second)
            EXPECT_EQ(r.head.seq, g.second.front().head.seq);
        seqs.insert(g.second.front().head.seq);
    }
    EXPECT_EQ(seqs.size(), 3u);
}

TEST_F(LanPeer, malformed_and_oversized_answers_are_ignored)
{
    // Builds five answers, each wrong in one respect, so that each check of the receiver is tried
    // by itself.
    auto faults = [](const LanReceived &req, const SearchDevRsp &rsp) {
        std::vector<Datagram> out;
        out.push_back(Datagram(8, 0x55));                       // shorter than a head
        // The request is copied and altered before the answer is built from it, which gives an
        // answer complete in all but its command.
        LanReceived other = req;
        other.head.main = 618;
        out.push_back(LanResponder::search_answer(other, rsp)); // another command
        Datagram sub = LanResponder::search_answer(req, rsp);
        // The sub command is the 16-bit value at offset 6 of the head.
        put_u16(sub.data() + 6, 1);
        out.push_back(sub);                                     // sub not 0
        other = req;
        other.head.seq = req.head.seq + 1;
        out.push_back(LanResponder::search_answer(other, rsp)); // another seq
        Datagram big = LanResponder::search_answer(req, rsp);
        big.resize(2000, 0x77);                                 // longer than a datagram of the search
        // The size in the head is set to 2000 - 16 = 1984 to agree with the longer datagram. Its
        // length is then the only reason to reject it.
        put_u32(big.data() + 8, std::uint32_t(big.size() - 16));
        out.push_back(big);
        return out;
    };
    const SearchDevRsp good = LanResponder::device(addr(2), "GOOD", "good");
    const SearchDevRsp bad = LanResponder::device(addr(3), "BAD", "bad");
    LanResponder responder;
    responder.add(addr(2), [faults, good](const LanReceived &req) {
        auto out = faults(req, good);
        // The valid answer goes out after the faulty ones, so the search must go on receiving past
        // them to find this device.
        out.push_back(LanResponder::search_answer(req, good));
        return out;
    });
    // This address sends faulty answers only. If one of them got through, "BAD" would appear among
    // the results.
    responder.add(addr(3), [faults, bad](const LanReceived &req) { return faults(req, bad); });
    ASSERT_TRUE(responder.start());
    point_at(responder, {});
    Results results;
    const KvNetSearchDevPoint2PointParam p = range_param(results, "127.0.0.2", "127.0.0.3", 2000, 0);
    KvNetSearchDevPoint2Point(&p);
    ASSERT_TRUE(results.wait_end());
    EXPECT_EQ(results.macs(), (std::multiset<std::string>{"GOOD"}));
    const auto got = responder.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].head.main, 11); // kind 0 sends command 11
}

// The SDK's shut-down does not wait out a search's time: its socket is shut,
// the task reports its end and its worker is joined before the shut-down
// returns (at exit the callbacks it reports into are about to go).
TEST_F(LanPeer, shutdown_ends_a_waiting_search_and_joins_its_worker)
{
    kvnettest::TimeScale clock(1); // the search alone would wait longer than the shut-down's bound
    LanResponder responder;
    responder.add(addr(2), silent());
    ASSERT_TRUE(responder.start());
    point_at(responder, {});
    Results results;
    const KvNetSearchDevPoint2PointParam p = range_param(results, "127.0.0.2", "127.0.0.2", 2000, 0);
    KvNetSearchDevPoint2Point(&p);
    // Waiting for the request to arrive makes sure the search is under way and waiting for answers
    // when the shut-down comes.
    ASSERT_TRUE(kvtest::waitUntil([&] { return responder.received().size() == 1; }, kvnettest::wait_ms));
    EXPECT_EQ(results.end_count(), 0);
    kvnet::task_pool_shutdown();
    // Checked without any wait: the end must have been reported by the time the shut-down returns.
    EXPECT_EQ(results.end_count(), 1);
    EXPECT_EQ(kvnet::task_pool_thread_count(), 0);
    // Searches run again afterwards, to their end.
    Results again;
    const KvNetSearchDevPoint2PointParam q = range_param(again, "127.0.0.2", "127.0.0.2", 200, 0);
    KvNetSearchDevPoint2Point(&q);
    ASSERT_TRUE(again.wait_end(20000));
    // One request from each search, so the interrupted one sent nothing more after the shut-down.
    EXPECT_EQ(responder.received().size(), 2u);
}

TEST_F(LanPeer, unusable_range_sends_nothing_and_still_ends)
{
    LanResponder responder;
    responder.add(addr(2), answers_with(LanResponder::device(addr(2), "AA", "a")));
    ASSERT_TRUE(responder.start());
    point_at(responder, {});
    const struct {
        const char *start;
        const char *stop;
    } rows[] = {{"127.0.0.9", "127.0.0.2"}, {"127.0.0.2", "127.0.0.x"}, {"", "127.0.0.2"}, {"127.0.0.0", "127.1.0.0"}};
    for (const auto &r : rows) {
        Results results;
        const KvNetSearchDevPoint2PointParam p = range_param(results, r.start, r.stop);
        KvNetSearchDevPoint2Point(&p);
        // There is no wait before this check, as an unusable range reports its end before the call
        // returns. A caller waiting for the end is therefore not left hanging.
        EXPECT_EQ(results.end_count(), 1) << r.start << " - " << r.stop;
        EXPECT_TRUE(results.macs().empty());
    }
    // Leaves time for a stray datagram to arrive before checking that there was none.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(responder.received().empty());
}

TEST_F(LanPeer, start_address_text_filling_its_field_is_read_within_it)
{
    LanResponder responder;
    responder.add(addr(2), answers_with(LanResponder::device(addr(2), "AA", "a")));
    ASSERT_TRUE(responder.start());
    point_at(responder, {});
    Results results;
    KvNetSearchDevPoint2PointParam p = range_param(results, "", "127.0.0.2", 1000);
    // Read as an ordinary C string, the text would run on into the fields behind it. Kept within
    // its field it is a long row of ones, so the search finds nothing but still ends.
    std::memset(p.start_ip, '1', sizeof p.start_ip); // no terminator: not an address
    KvNetSearchDevPoint2Point(&p);
    ASSERT_TRUE(results.wait_end());
    EXPECT_TRUE(results.macs().empty());
}

TEST_F(LanPeer, asynchronous_range_search_from_two_local_addresses)
{
    LanResponder responder;
    // The 21 addresses make two blocks, .2 to .11 and .12 to .22. The odd one joins the last
    // block, whereas the point-to-point search gives its remainder a task of its own. XX is in
    // both blocks and each is sent from two local addresses, so four answers must become one
    // report.
    for (int i = 2; i <= 22; ++i) {
        if (i == 2 || i == 21) // one device in both blocks
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "XX", "x")));
        else if (i == 12)
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "YY", "y")));
        else if (i == 13) // no MAC text: never reported
            responder.add(addr(i), answers_with(LanResponder::device(addr(i), "", "nameless")));
        else
            responder.add(addr(i), silent());
    }
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1"), net("127.0.0.40")});
    Results results;
    KvNetSearchDeviceParam p{};
    p.callback = &Results::on_result;
    p.user = &results;
    p.oem_type = -1;
    p.start_ip = "127.0.0.2";
    p.end_ip = "127.0.0.22";
    p.wait_ms = 0; // counts as 1000 ms
    void *h = KvNetStartSearchDevice(&p);
    ASSERT_NE(h, nullptr);
    // Two blocks times two local addresses make four clients.
    EXPECT_EQ(static_cast<CSearchDevice *>(h)->client_count(), 4u);
    ASSERT_TRUE(results.wait_end());
    EXPECT_EQ(results.macs(), (std::multiset<std::string>{"XX", "YY"}));
    EXPECT_EQ(results.end_count(), 1);
    const auto got = responder.received();
    // 21 addresses, each asked once from both local addresses.
    ASSERT_EQ(got.size(), 42u);
    // Blocks of 10 and 11 addresses, each sent from both local addresses.
    EXPECT_EQ(group_sizes(got), (std::multiset<std::size_t>{10, 10, 11, 11}));
    std::set<std::string> sources;
    for (const auto &r : got) {
        sources.insert(r.from);
        EXPECT_EQ(r.head.main, 631);
        // Here each request carries sequence number 0, unlike the point-to-point search, where it
        // differs between tasks.
        EXPECT_EQ(r.head.seq, 0u);
        EXPECT_EQ(r.length, 760u);
    }
    EXPECT_EQ(sources, (std::set<std::string>{"127.0.0.1", "127.0.0.40"}));
    // The clients are gone once the end is reported, but the handle stays valid and still has to
    // be stopped.
    EXPECT_EQ(static_cast<CSearchDevice *>(h)->client_count(), 0u);
    KvNetStopSearchDevice(&h);
    EXPECT_EQ(h, nullptr);
}

TEST_F(LanPeer, asynchronous_search_stopped_early_gives_no_end_report)
{
    LanResponder responder;
    responder.add(addr(2), answers_with(LanResponder::device(addr(2), "AA", "a")));
    responder.add(addr(3), silent());
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1")});
    Results results;
    KvNetSearchDeviceParam p{};
    p.callback = &Results::on_result;
    p.user = &results;
    p.start_ip = "127.0.0.2";
    p.end_ip = "127.0.0.3";
    // Far longer than the test runs, so the search cannot reach its own end before it is stopped.
    p.wait_ms = 60000;
    void *h = KvNetStartSearchDevice(&p);
    ASSERT_NE(h, nullptr);
    // The stop must come in the middle of the search: one device is already reported and the
    // silent one is still awaited.
    ASSERT_TRUE(kvtest::waitUntil([&] { return results.macs().size() == 1; }, kvnettest::wait_ms));
    KvNetStopSearchDevice(&h);
    EXPECT_EQ(h, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A stopped search reports no end, so a caller must not stop it and then wait for one.
    EXPECT_EQ(results.end_count(), 0);
    EXPECT_EQ(responder.received().size(), 2u);
}

namespace {

// Tool reports arriving on the SDK's I/O thread.
struct ToolReports {
    std::mutex mutex;
    std::vector<std::string> texts;
    static void on_report(const char *json, void *user)
    {
        auto *r = static_cast<ToolReports *>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        // The text is copied into a string here, so the pointer is needed only during the call.
        r->texts.push_back(json);
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
};

// A device answering each tool datagram with its address, MAC and type.
devsim::LanHandler tool_answers()
{
    return [](const LanReceived &req) {
        // The answer starts with its own size, 96. The four address bytes follow at 4 in reading
        // order, the MAC text at 8 and the type at 24. The rest stays zero, so there is no version
        // text and the report must leave the version out.
        std::vector<std::uint8_t> body(96, 0);
        put_u32(body.data(), 96);
        const std::uint8_t ip4[4] = {127, 0, 0, 50};
        std::memcpy(body.data() + 4, ip4, 4);
        std::strcpy(reinterpret_cast<char *>(body.data() + 8), "001122334455");
        std::strcpy(reinterpret_cast<char *>(body.data() + 24), "IPC");
        MsgHeadWrap h;
        h.main = req.head.main;
        // The answer repeats the command and sequence number of the request it belongs to.
        h.seq = req.head.seq;
        return std::vector<Datagram>{make_message(h, body)};
    };
}

} // namespace

TEST_F(LanPeer, broadcast_tool_repeats_the_network_from_every_local_address_until_stopped)
{
    LanResponder responder;
    responder.add(addr(50), tool_answers());
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1"), net("127.0.0.40")});
    // Starting from the current overrides keeps the port and local addresses that point_at has
    // just set; only the destination is added.
    lan_overrides o = current_lan_overrides();
    // This field is in host byte order, unlike the local addresses, which net() gives in network
    // order. The last byte 0x32 is 50.
    o.tool_destination = 0x7F000032; // 127.0.0.50 instead of the broadcast address
    set_lan_overrides(o);
    ToolReports reports;
    const char *json = "{\"ssid\":\"office\",\"ssid_password\":\"pa55\",\"send_interval_millisecond\":50}";
    KvNetBoardCastToolParam p{json, &ToolReports::on_report, &reports};
    void *h = KvNetStartBoardCastTool(&p);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(static_cast<CBoardCastTool *>(h)->client_count(), 2u);
    // Three rounds from each address: the tool goes on by itself.
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            const auto groups = by_socket(responder.received());
            // Both sockets must have sent before the rounds are counted, or three rounds from one
            // address alone would be enough.
            if (groups.size() != 2)
                return false;
            for (const auto &g : groups)
                if (g.second.size() < 3)
                    return false;
            return true;
        },
        kvnettest::wait_ms));
    ASSERT_TRUE(kvtest::waitUntil([&] { return reports.count() >= 2; }, kvnettest::wait_ms));
    KvNetStopBoardCastTool(&h);
    EXPECT_EQ(h, nullptr);
    // The count is taken after the stop has returned. At an interval of 50 ms, a tool still
    // running would send several more rounds during the sleep that follows.
    const std::size_t sent = responder.received().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(responder.received().size(), sent) << "nothing leaves after the stop";

    std::set<std::string> sources;
    for (const auto &g : by_socket(responder.received())) {
        sources.insert(g.first.first);
        // The count starts again for each socket. This relies on by_socket keeping the order of
        // arrival.
        std::uint32_t seq = 0;
        for (const auto &r : g.second) {
            EXPECT_EQ(r.to, addr(50));
            // A head of 16 bytes and a body of 76.
            EXPECT_EQ(r.length, 92u);
            EXPECT_EQ(r.head.main, 49153);
            EXPECT_EQ(r.head.sub, 0);
            EXPECT_EQ(r.head.size, 76u);
            EXPECT_EQ(r.head.seq, seq++) << "each client counts its own datagrams";
            ASSERT_EQ(r.payload.size(), 76u);
            // The body starts with its own size; the network name follows at offset 4 and its
            // password at 40.
            EXPECT_EQ(get_u32(r.payload.data()), 76u);
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.payload.data() + 4)), "office");
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(r.payload.data() + 40)), "pa55");
        }
    }
    EXPECT_EQ(sources, (std::set<std::string>{"127.0.0.1", "127.0.0.40"}));
    // The texts are read directly here, so the lock that count() would take is taken by hand.
    std::lock_guard<std::mutex> lock(reports.mutex);
    for (const auto &t : reports.texts) {
        EXPECT_NE(t.find("\"ip\" : \"127.0.0.50\""), std::string::npos) << t;
        EXPECT_NE(t.find("\"mac addr\" : \"001122334455\""), std::string::npos) << t;
        EXPECT_NE(t.find("\"device type\" : \"IPC\""), std::string::npos) << t;
        EXPECT_EQ(t.find("device version"), std::string::npos) << t;
    }
}

TEST_F(LanPeer, broadcast_tool_ignores_other_answers_and_needs_a_local_address)
{
    LanResponder responder;
    // Another command, a sub other than 0 and a datagram shorter than the
    // head: none is a tool answer.
    responder.add(addr(51), [](const LanReceived &req) {
        MsgHeadWrap other;
        other.main = 631;
        other.seq = req.head.seq;
        MsgHeadWrap sub;
        // The command is right here, so the sub of 1 must be enough to have the answer ignored.
        sub.main = req.head.main;
        sub.sub = 1;
        const std::vector<std::uint8_t> body(96, 1);
        return std::vector<Datagram>{make_message(other, body), make_message(sub, body), Datagram(10, 0)};
    });
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1")});
    lan_overrides o = current_lan_overrides();
    o.tool_destination = 0x7F000033;
    set_lan_overrides(o);
    ToolReports reports;
    KvNetBoardCastToolParam p{"{\"ssid\":\"x\",\"send_interval_millisecond\":50}", &ToolReports::on_report,
                              &reports};
    void *h = KvNetStartBoardCastTool(&p);
    ASSERT_NE(h, nullptr);
    // By the third request the answers to earlier rounds have been sent, so the tool has had the
    // chance to report them wrongly.
    ASSERT_TRUE(responder.wait_received(3, kvnettest::wait_ms));
    KvNetStopBoardCastTool(&h);
    EXPECT_EQ(reports.count(), 0u);
    // A start without a JSON text is refused with a null handle.
    KvNetBoardCastToolParam no_text{nullptr, &ToolReports::on_report, &reports};
    EXPECT_EQ(KvNetStartBoardCastTool(&no_text), nullptr);
    // With an empty list of local addresses there is nothing to send from, so the same request
    // that worked above is refused.
    o.interfaces.clear();
    set_lan_overrides(o);
    EXPECT_EQ(KvNetStartBoardCastTool(&p), nullptr);
}

namespace {

KvNetNewDevInfo change_to(const char *target, const char *user, const char *password)
{
    KvNetNewDevInfo info;
    // The change test compares the whole struct byte by byte with what was sent, so no byte of it
    // may be left undefined, padding included.
    std::memset(&info, 0, sizeof info);
    // The device must answer with this leading text. change_verdicts shows that "99" in its place
    // is not taken as a confirmation.
    std::strcpy(info.head, "12");
    std::strncpy(info.user, user, sizeof info.user);
    std::strncpy(info.password, password, sizeof info.password);
    info.original_ip = inet_addr(target);
    info.new_ip = inet_addr("127.0.0.99");
    info.netmask = inet_addr("255.0.0.0");
    std::strcpy(info.mac_addr, "001122334455");
    info.media_port = 9000;
    info.web_port = 80;
    info.net_mode = 2;
    info.fixed1 = 1;
    info.point_to_point = 1;
    return info;
}

// An answer has a result code and a text, and both count: only code 0 together with the expected
// text confirms the change.
devsim::LanHandler modify_answers(std::uint16_t ack, const std::string &text)
{
    return [ack, text](const LanReceived &req) {
        return std::vector<Datagram>{LanResponder::modify_answer(req, ack, text)};
    };
}

} // namespace

TEST_F(LanPeer, change_is_sent_from_every_local_address_in_both_forms)
{
    LanResponder responder;
    responder.add(addr(5), modify_answers(0, "12"));
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1"), net("127.0.0.7")});
    const KvNetNewDevInfo info = change_to("127.0.0.5", "admin", "secret");
    // The call blocks until the outcome is known and returns 1 once the change is confirmed.
    EXPECT_EQ(KvNetSetNewDevInfoEx(&info), 1);
    const auto got = responder.received();
    // Two local addresses times two forms of the request.
    ASSERT_EQ(got.size(), 4u);
    std::multiset<std::pair<std::string, std::uint16_t>> seen;
    const std::vector<std::uint8_t> full(reinterpret_cast<const std::uint8_t *>(&info),
                                         reinterpret_cast<const std::uint8_t *>(&info) + sizeof info);
    for (const auto &r : got) {
        seen.insert({r.from, r.head.main});
        // Command 13 carries the whole struct unchanged, and command 12 the short form.
        if (r.head.main == 13) {
            EXPECT_EQ(r.payload, full);
        } else {
            EXPECT_EQ(r.payload, build_short_form(info));
        }
    }
    EXPECT_EQ(seen, (std::multiset<std::pair<std::string, std::uint16_t>>{
                        {"127.0.0.1", 12}, {"127.0.0.1", 13}, {"127.0.0.7", 12}, {"127.0.0.7", 13}}));
}

TEST_F(LanPeer, change_verdicts)
{
    // User and password texts too long for the short form leave only the full one, hence one
    // datagram in the first row and two in the others. A failed change returns 0 whether the code
    // or the text is at fault.
    const struct {
        const char *name;
        std::uint16_t ack;
        const char *text;
        const char *user;
        const char *password;
        int result;
        std::size_t datagrams;
    } rows[] = {
        {"confirmed, long texts: no short form", 0, "12", "administrator", "a-long-password", 1, 1},
        {"other leading text", 0, "99", "admin", "secret", 0, 2},
        {"refused by result code", 7, "12", "admin", "secret", 0, 2},
    };
    for (const auto &r : rows) {
        // A new responder for each row starts the datagram count at zero.
        LanResponder responder;
        responder.add(addr(5), modify_answers(r.ack, r.text));
        ASSERT_TRUE(responder.start());
        // The short receive time-out keeps the failing rows from waiting out the default of 3000
        // ms.
        point_at(responder, {net("127.0.0.1")}, 400);
        const KvNetNewDevInfo info = change_to("127.0.0.5", r.user, r.password);
        EXPECT_EQ(KvNetSetNewDevInfoEx(&info), r.result) << r.name;
        EXPECT_EQ(responder.received().size(), r.datagrams) << r.name;
    }
    // Nobody answers.
    LanResponder responder;
    responder.add(addr(5), silent());
    ASSERT_TRUE(responder.start());
    point_at(responder, {net("127.0.0.1")}, 300);
    const KvNetNewDevInfo info = change_to("127.0.0.5", "admin", "secret");
    // Silence gives the same 0 as a refusal, so the result alone does not tell a caller which it
    // was.
    EXPECT_EQ(KvNetSetNewDevInfoEx(&info), 0);
}

// ---------------------------------------------------------------------------
// Remote tests through a connection

namespace {

struct Device {
    devsim::DeviceSim sim;
    KvNetConnectionParamV1 p{};
    void *handle = nullptr;

    bool login()
    {
        if (!sim.start())
            return false;
        // The login is scripted before the connection starts, because the connection logs in by
        // itself as soon as it is up.
        kvnettest::script_login(sim);
        p = kvnettest::loopback_param(sim.port());
        handle = KvNetConnectionStartV1(&p);
        // Starting only returns a handle. The login completes in the background and has to be
        // waited for.
        return handle && kvtest::waitUntil([this] { return conn()->logged_in(); }, kvnettest::wait_ms);
    }
    DevConnection *conn() { return static_cast<DevConnection *>(handle); }
    // The connection is stopped in the destructor body, while the simulator is still alive;
    // members are destroyed only after the body has run.
    ~Device() { KvNetConnectionStop(&handle); }
    // Goes through all messages and keeps the latest match, so a second message of the same
    // command replaces the first. Without a match the output is left untouched.
    bool last(std::uint16_t main, devsim::Received &out)
    {
        bool found = false;
        for (const auto &m : sim.received())
            if (m.head.main == main) {
                out = m;
                found = true;
            }
        return found;
    }
};

struct Answers {
    std::mutex mutex;
    std::vector<std::uint16_t> types;
    std::vector<std::string> data;
    // Counted apart from the data, so that a null pointer can be told from an empty answer.
    int null_data = 0;
    static void on_answer(uint16_t type, const char *d, uint32_t len, void *user)
    {
        auto *a = static_cast<Answers *>(user);
        std::lock_guard<std::mutex> lock(a->mutex);
        a->types.push_back(type);
        if (d)
            a->data.emplace_back(d, d + len);
        else
            ++a->null_data;
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return types.size();
    }
};

// The remote tests run on the protocol clock at its real speed. On the fast
// clock the login's 15 s connect limit is 300 ms, which a loaded machine's
// login exceeds now and then, and a connection without automatic reconnection
// then never logs in; a request's 10 s would be 200 ms. No case here waits
// for a protocol time-out.
class LanRemoteTest : public ::testing::Test {
    kvnettest::TimeScale real_time_;
};

KvNetRemoteTestParam test_record(std::uint16_t type, const std::vector<std::uint8_t> &payload, Answers &a)
{
    KvNetRemoteTestParam t{};
    t.type = type;
    // The record only points at the payload, which must stay alive while the record is in use. An
    // empty payload becomes null, which is why a temporary one can be passed for it.
    t.data = payload.empty() ? nullptr : payload.data();
    t.length = std::uint32_t(payload.size());
    t.callback = &Answers::on_answer;
    t.user = &a;
    t.timeout_ms = 10000;
    return t;
}

} // namespace

TEST_F(LanRemoteTest, answer_reaches_the_callback_with_its_type)
{
    Device d;
    ASSERT_TRUE(d.login());
    // The handler is set before the request is sent, so the simulator knows the answer when the
    // message arrives.
    d.sim.on(336, [](const devsim::Received &m, devsim::Link &) {
        return devsim::Action::answer(m, 0, std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    });
    d.sim.on(420, [](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, {}); });
    Answers a;
    const std::vector<std::uint8_t> payload(32, 0x5A);
    const KvNetRemoteTestParam t = test_record(336, payload, a);
    EXPECT_EQ(KvNetRemoteTest(d.handle, &t), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return a.count() == 1; }, kvnettest::wait_ms));
    devsim::Received sent;
    ASSERT_TRUE(d.last(336, sent));
    EXPECT_EQ(sent.payload, payload);
    EXPECT_EQ(a.types[0], 336);
    EXPECT_EQ(a.data[0], std::string("\x01\x02\x03\x04\x05"));

    // An answer without bytes arrives as an empty answer, not as null data.
    const KvNetRemoteTestParam scan = test_record(420, {}, a);
    EXPECT_EQ(KvNetRemoteTest(d.handle, &scan), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return a.count() == 2; }, kvnettest::wait_ms));
    EXPECT_EQ(a.types[1], 420);
    EXPECT_EQ(a.data[1], std::string());
    EXPECT_EQ(a.null_data, 0);
}

TEST_F(LanRemoteTest, pir_test_goes_as_message_211_and_answers_as_723)
{
    Device d;
    ASSERT_TRUE(d.login());
    // Answer in chunks: offset, chunk bytes, then [step, length, bytes] chunks.
    std::vector<std::uint8_t> reply(8 + 8 + 3 + 8 + 2, 0);
    put_u32(reply.data() + 4, 8 + 3 + 8 + 2);
    put_u32(reply.data() + 12, 3);
    std::memcpy(reply.data() + 16, "abc", 3);
    put_u32(reply.data() + 23, 2);
    std::memcpy(reply.data() + 27, "de", 2);
    d.sim.on(211, [reply](const devsim::Received &m, devsim::Link &) { return devsim::Action::answer(m, 0, reply); });
    std::vector<std::uint8_t> payload(36, 0xFF);
    put_u32(payload.data(), 36);
    Answers a;
    const KvNetRemoteTestParam t = test_record(723, payload, a);
    EXPECT_EQ(KvNetRemoteTest(d.handle, &t), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return a.count() == 1; }, kvnettest::wait_ms));
    devsim::Received sent;
    ASSERT_TRUE(d.last(211, sent));
    // The message goes out under command 211, and the type the caller asked for travels in the sub
    // field.
    EXPECT_EQ(sent.head.sub, 723);
    // The payload is sent behind a 4-byte length, so the caller's 36 bytes start at offset 4.
    EXPECT_EQ(get_u32(sent.payload.data()), 36u);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.payload.begin() + 4, sent.payload.end()), payload);
    EXPECT_EQ(a.types[0], 723);
    // The caller gets the bytes of the chunks joined together, without their headers, and under
    // type 723 rather than 211.
    EXPECT_EQ(a.data[0], "abcde");
}

TEST_F(LanRemoteTest, stopped_request_tells_the_device_and_takes_no_late_answer)
{
    Device d;
    ASSERT_TRUE(d.login());
    Answers a;
    const std::vector<std::uint8_t> payload(308, 1);
    const KvNetRemoteTestParam t = test_record(301, payload, a);
    // The returned id is also the sequence number of the message sent, which the check below
    // confirms. 0 stands for a request that was not made.
    const std::uint32_t id = KvNetRemoteTestEx(d.handle, &t);
    ASSERT_NE(id, 0u);
    devsim::Received sent;
    ASSERT_TRUE(kvtest::waitUntil([&] { return d.last(301, sent); }, kvnettest::wait_ms));
    EXPECT_EQ(sent.head.seq, id);
    KvNetRemoteTestStopEx(d.handle, &t, id);
    // The stop is a second message of command 301 with no payload. The first one, with its 308
    // bytes, is still in the list, so finding a 301 is not enough and the latest must be empty.
    ASSERT_TRUE(kvtest::waitUntil([&] { return d.last(301, sent) && sent.payload.empty(); }, kvnettest::wait_ms));
    // A late answer made by hand, with the command and sequence number of the stopped request, so
    // that it would be delivered if the request were still known.
    MsgHeadWrap h;
    h.main = 301;
    h.seq = id;
    ASSERT_TRUE(d.sim.send(0, make_message(h, std::vector<std::uint8_t>{7})));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(a.count(), 0u);
    // A second stop of the same id does nothing.
    KvNetRemoteTestStopEx(d.handle, &t, id);
    KvNetRemoteTestStopEx(d.handle, &t, 0);
}

TEST_F(LanRemoteTest, refused_without_a_login)
{
    DevConnection idle;
    Answers a;
    const std::vector<std::uint8_t> payload(20, 0);
    const KvNetRemoteTestParam t = test_record(309, payload, a);
    // Without a login the request is refused at once with 0, and the callback is not called.
    EXPECT_EQ(KvNetRemoteTest(&idle, &t), 0);
    EXPECT_EQ(KvNetRemoteTestEx(&idle, &t), 0u);
    KvNetRemoteTestStopEx(&idle, &t, 3);
    EXPECT_EQ(a.count(), 0u);
}

TEST_F(LanRemoteTest, connection_loss_ends_a_pending_request_once)
{
    auto d = std::make_unique<Device>();
    ASSERT_TRUE(d->login());
    Answers a;
    const std::vector<std::uint8_t> payload(72, 0);
    const KvNetRemoteTestParam t = test_record(365, payload, a);
    EXPECT_EQ(KvNetRemoteTest(d->handle, &t), 1);
    devsim::Received sent;
    // The request must have reached the device before the connection goes, or there would be
    // nothing pending to end.
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->last(365, sent); }, kvnettest::wait_ms));
    KvNetConnectionStop(&d->handle);
    // Checked without waiting: the pending request is ended before the stop returns, and only
    // once.
    EXPECT_EQ(a.count(), 1u);
    // A lost connection reaches the callback as an empty answer with data that is not null, the
    // same form as a real answer without bytes.
    EXPECT_EQ(a.data.at(0), std::string());
}
