// A picture the device takes while the client logs the device out, both
// through the wrapper as the client calls them, against the simulated
// device: the capture reads its connection until it ends, so the logout
// deletes the connection only after that.
//
// A program of its own: its getaddrinfo (found before the C library's) holds
// the capture's look-up of the device's address, which comes after the
// capture's first read of the connection and before its next ones, until
// the logout has stopped the login link and then returned, or a bound
// passed (a logout that waits for the capture cannot return meanwhile).
#include "WrapperTestDevice.h"

#include "KvTestSlowdown.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace hold {
std::mutex mutex;
std::condition_variable changed;
bool resolving = false;    // the capture's look-up began
bool logged_out = false;   // kv_device_logout returned
bool link_closed = false;  // the login link was closed when the look-up went on
bool returned_meanwhile = false; // kv_device_logout returned while the look-up was held
devsim::DeviceSim *sim = nullptr;
thread_local bool capture_thread = false;
} // namespace hold

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    using Real = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (hold::capture_thread) {
        hold::capture_thread = false;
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

TEST(CaptureLogout, a_logout_during_a_capture_deletes_the_connection_after_the_capture_ended)
{
    const Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 'l', 'a', 't', 'e', 0xFF, 0xD9};
    kvwraptest::WrapperTestDevice dev;
    dev.sim().on(306, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0, peer_le32(uint32_t(picture.size())));
        a.raw = picture;
        return a;
    });
    void *device = dev.login();
    ASSERT_NE(device, nullptr) << dev.status().joined();
    ASSERT_EQ(dev.sim().connection_count(), 1) << "link 0 is the login link";
    hold::sim = &dev.sim();

    const std::string path = ::testing::TempDir() + "capture_during_logout.jpg";
    std::remove(path.c_str());
    Json::Value req(Json::objectValue);
    req["channel"] = 1;
    req["picture name"] = path;
    const std::string json = Json::writeString(Json::StreamWriterBuilder(), req);

    int captured = -100, logout = -100;
    std::thread capture([&] {
        hold::capture_thread = true;
        captured = kv_capture_picture_from_device(device, json.c_str());
    });
    {
        std::unique_lock<std::mutex> lock(hold::mutex);
        EXPECT_TRUE(hold::changed.wait_for(lock, kvtest::scaledMs(kvwraptest::wait_ms), [] { return hold::resolving; }))
            << "the capture looked up the device's address";
    }
    std::thread logging_out([&] {
        logout = kv_device_logout(device);
        {
            std::lock_guard<std::mutex> lock(hold::mutex);
            hold::logged_out = true;
        }
        hold::changed.notify_all();
    });
    capture.join();
    logging_out.join();

    EXPECT_TRUE(hold::link_closed) << "the logout had begun while the capture was under way";
    EXPECT_EQ(logout, 0);
    EXPECT_FALSE(hold::returned_meanwhile) << "the logout waits for the capture under way";
    // The device answered the capture it was asked for: its picture is written whole.
    EXPECT_EQ(captured, 0);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), picture);
    hold::sim = nullptr;
}

} // namespace
