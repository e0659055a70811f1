// The calls that talk to the device over a socket of their own (a picture
// the device takes, the parameter backup's export and import, the device
// log search) while the client logs the device out, each through the
// wrapper as the client calls it, against the simulated device: the call
// reads its connection until it ends, so the logout deletes the connection
// only after that.
//
// A program of its own: its getaddrinfo (found before the C library's) holds
// the call's look-up of the device's address, which comes after the call's
// first read of the connection and before its next ones, until the logout
// has stopped the login link and then returned, or a bound passed (a logout
// that waits for the call cannot return meanwhile).
#include "WrapperTestDevice.h"

#include "ApiSim.h"
#include "KvTestSlowdown.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace hold {
std::mutex mutex;
std::condition_variable changed;
// The next look-up is held (set once the device is logged in: the next one
// is the call's, on whatever thread the wrapper runs it).
std::atomic<bool> armed{false};
bool resolving = false;          // the call's look-up began
bool logged_out = false;         // kv_device_logout returned
bool link_closed = false;        // the login link was closed when the look-up went on
bool returned_meanwhile = false; // kv_device_logout returned while the look-up was held
devsim::DeviceSim *sim = nullptr;

void reset(devsim::DeviceSim *device)
{
    std::lock_guard<std::mutex> lock(mutex);
    resolving = logged_out = link_closed = returned_meanwhile = false;
    sim = device;
}
} // namespace hold

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using Real = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (hold::armed.exchange(false)) {
        {
            std::lock_guard<std::mutex> lock(hold::mutex);
            hold::resolving = true;
        }
        hold::changed.notify_all();
        // The logout has stopped the login link (link 0 of the simulator).
        const bool closed = hold::sim->wait_closed(0, kvwraptest::wait_ms);
        std::unique_lock<std::mutex> lock(hold::mutex);
        hold::link_closed = closed;
        hold::returned_meanwhile =
            hold::changed.wait_for(lock, kvtest::scaledMs(1000), [] { return hold::logged_out; });
    }
    return real(node, service, hints, res);
}

namespace {

using Bytes = std::vector<uint8_t>;

Bytes peer_le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Chunks {
    std::mutex mutex;
    std::vector<Bytes> data;
    static void on_data(const void *d, uint32_t len, void *user)
    {
        auto *c = static_cast<Chunks *>(user);
        const auto *p = static_cast<const uint8_t *>(d);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->data.emplace_back(p, p + (p ? len : 0));
    }
};

// One call of the table: the device scripted before the login, the call as
// the client makes it (its result), and what the device's answer left.
struct Row {
    const char *name;
    std::function<void(devsim::DeviceSim &, devsim::TransferSim &)> script;
    std::function<int(void *device)> call;
    std::function<void(devsim::TransferSim &)> check;
};

const Bytes kPicture = {0xFF, 0xD8, 0xFF, 0xE0, 'l', 'a', 't', 'e', 0xFF, 0xD9};
const Bytes kBackup = {1, 2, 3, 4, 5, 6, 7};

std::vector<Row> rows()
{
    static const std::string picture_path = ::testing::TempDir() + "capture_during_logout.jpg";
    static Chunks chunks;
    std::vector<Row> out;
    out.push_back({"picture taken by the device",
                   [](devsim::DeviceSim &sim, devsim::TransferSim &) {
                       std::remove(picture_path.c_str());
                       sim.on(306, [](const devsim::Received &msg, devsim::Link &) {
                           devsim::Action a = devsim::Action::answer(msg, 0, peer_le32(uint32_t(kPicture.size())));
                           a.raw = kPicture;
                           return a;
                       });
                   },
                   [](void *device) {
                       Json::Value req(Json::objectValue);
                       req["channel"] = 1;
                       req["picture name"] = picture_path;
                       return kv_capture_picture_from_device(device,
                                                             Json::writeString(Json::StreamWriterBuilder(), req).c_str());
                   },
                   [](devsim::TransferSim &) { EXPECT_EQ(read_all(picture_path), kPicture) << "written whole"; }});
    out.push_back({"parameter backup export",
                   [](devsim::DeviceSim &, devsim::TransferSim &transfer) {
                       transfer.set_payload(kBackup);
                       std::lock_guard<std::mutex> lock(chunks.mutex);
                       chunks.data.clear();
                   },
                   [](void *device) {
                       remote_export_param p{device, &Chunks::on_data, &chunks};
                       return kv_remote_export(&p);
                   },
                   [](devsim::TransferSim &) {
                       std::lock_guard<std::mutex> lock(chunks.mutex);
                       EXPECT_EQ(chunks.data, std::vector<Bytes>{kBackup});
                   }});
    out.push_back({"parameter backup import", [](devsim::DeviceSim &, devsim::TransferSim &) {},
                   [](void *device) {
                       const Bytes data(100, 0x5A);
                       remote_import_param p{device, data.data(), int32_t(data.size())};
                       return kv_remote_import(&p);
                   },
                   [](devsim::TransferSim &transfer) {
                       const auto imports = transfer.imports();
                       ASSERT_EQ(imports.size(), 2u) << "the opening and the block";
                       EXPECT_EQ(imports[1].payload.size(), 140u);
                   }});
    // A page call: the logout returns only after it in any case (it lets
    // go of the device's pages last), so here the freed connection shows
    // only to the address sanitizer.
    out.push_back({"device log search",
                   [](devsim::DeviceSim &, devsim::TransferSim &transfer) {
                       transfer.set_payload(devsim::TransferSim::log_payload(0, 64, {}));
                   },
                   [](void *device) {
                       Json::Value req(Json::objectValue);
                       req["message"] = 160608;
                       req["type"] = 900;
                       req["data"] = "{}";
                       std::vector<char> answer(1 << 16, 0);
                       return kv_query_param(device, Json::writeString(Json::StreamWriterBuilder(), req).c_str(),
                                             answer.data(), int(answer.size()));
                   },
                   [](devsim::TransferSim &) {}});
    return out;
}

TEST(OwnSocketCallsAtLogout, a_logout_deletes_the_connection_only_after_the_call_under_way_ended)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        kvwraptest::WrapperTestDevice dev;
        devsim::TransferSim transfer(dev.sim());
        row.script(dev.sim(), transfer);
        void *device = dev.login();
        ASSERT_NE(device, nullptr) << dev.status().joined();
        ASSERT_EQ(dev.sim().connection_count(), 1) << "link 0 is the login link";
        hold::reset(&dev.sim());
        hold::armed = true;

        int result = -100, logout = -100;
        std::thread call([&] { result = row.call(device); });
        {
            std::unique_lock<std::mutex> lock(hold::mutex);
            EXPECT_TRUE(
                hold::changed.wait_for(lock, kvtest::scaledMs(kvwraptest::wait_ms), [] { return hold::resolving; }))
                << "the call looked up the device's address";
        }
        std::thread logging_out([&] {
            logout = kv_device_logout(device);
            {
                std::lock_guard<std::mutex> lock(hold::mutex);
                hold::logged_out = true;
            }
            hold::changed.notify_all();
        });
        call.join();
        logging_out.join();
        hold::armed = false;

        EXPECT_TRUE(hold::link_closed) << "the logout had begun while the call was under way";
        EXPECT_EQ(logout, 0);
        EXPECT_FALSE(hold::returned_meanwhile) << "the logout waits for the call under way";
        // The device answered the call it was asked: the call ends as answered.
        EXPECT_EQ(result, 0);
        row.check(transfer);
        hold::reset(nullptr);
    }
}

} // namespace
