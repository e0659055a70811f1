#pragma once
// What the SDK's loopback peer tests share: the device account, the scaled
// clock and SDK start-up, a recorder of status codes, the login reply and
// the Python peers.
#include "DeviceSim.h"
#include "KvNetConnection.h"
#include "KvNetMsg.h"
#include "io_context_pool.h"
#include "kv_line_constants.h"
#include "kv_time.h"
#include "media_login.h"

#include "KvTestGroups.h"
#include "KvTestSupport.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kvnettest {

constexpr const char user[] = "admin";
constexpr const char password[] = "Kv#2024pass";
constexpr const char salt[] = "00A1B2C3D4E5F60718293A4B5C6D7E8F";
constexpr int wait_ms = 10000;
constexpr int fast_time_scale = 50;
// The fast clock on this machine: a slow one (KV_TEST_SLOWDOWN) answers
// within a protocol time-out only when the clock runs that much slower.
inline int fast_scale() { return std::max(1, fast_time_scale / kvtest::slowdown()); }

// Start parameters for a device on loopback with the test account.
inline KvNetConnectionParamV1 loopback_param(std::uint32_t port, std::uint8_t protocol_mask = 1)
{
    KvNetConnectionParamV1 p{};
    p.ip_or_id = "127.0.0.1";
    p.port = port;
    p.user = user;
    p.password = password;
    p.protocol_mask = protocol_mask;
    p.has_real_protocol = 1;
    return p;
}

// The SDK runs once per test group, on a fast clock so that time-outs pass
// quickly. Each test file that uses it declares KV_TEST_ENVIRONMENT(kvnettest::Env).
class Env : public ::testing::Environment {
public:
    void SetUp() override
    {
        kvnet::set_time_scale(fast_scale());
        ::kv_net_init(nullptr);
    }
    void TearDown() override { ::kv_net_uninit(nullptr); }
};

// The SDK with its protocol clock at real speed, for a group whose cases need
// the peer's answers within protocol time-outs (a login within the 15 s
// connect limit, a stream that is never silent for its receive time-out);
// a case that waits for a time-out sets a faster clock for itself
// (TimeScale). Declared instead of Env, by the only source file of a group.
class RealTimeEnv : public Env {
public:
    void SetUp() override
    {
        Env::SetUp();
        kvnet::set_time_scale(1);
    }
};

// The protocol clock at `scale` (1: real time) for one scope, then back to the
// scale it had. A case whose success needs the peer to answer within a
// protocol time-out runs on real time: on the fast clock a 15 s limit is
// 300 ms, which a loaded machine exceeds now and then. Cases that wait for a
// time-out keep the fast clock.
class TimeScale {
public:
    explicit TimeScale(int scale = 1) : previous_(kvnet::time_scale()) { kvnet::set_time_scale(scale); }
    ~TimeScale() { kvnet::set_time_scale(previous_); }
    TimeScale(const TimeScale &) = delete;
    TimeScale &operator=(const TimeScale &) = delete;

private:
    int previous_;
};

// Collects the status codes (and the last HTTP device information) that the
// SDK reports on its own threads.
class Recorder {
public:
    static void on_status(uint32_t code, void *, void *user) { static_cast<Recorder *>(user)->add(code); }
    static void on_http(uint32_t code, const char *dev, const char *ch, void *user)
    {
        auto *r = static_cast<Recorder *>(user);
        {
            std::lock_guard<std::mutex> lock(r->mutex_);
            r->dev_info_ = dev ? dev : "";
            r->channels_ = ch ? ch : "";
        }
        r->add(code);
    }
    void add(uint32_t code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        codes_.push_back(code);
        cv_.notify_all();
    }
    bool wait_for(uint32_t code, int count = 1)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(wait_ms)),
                            [&] { return std::count(codes_.begin(), codes_.end(), code) >= count; });
    }
    long count(uint32_t code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::count(codes_.begin(), codes_.end(), code);
    }
    std::vector<uint32_t> codes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return codes_;
    }
    std::string channels()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return channels_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<uint32_t> codes_;
    std::string dev_info_;
    std::string channels_;
};

// The device's successful login reply.
inline std::vector<uint8_t> login_payload()
{
    std::vector<uint8_t> p(256, 0);
    kvnet::put_u16(p.data() + kvnet::login_reply_marker_offset, kvnet::device_line_marker);
    return p;
}

// SRP offer answered with the GCM mode; every other login answered with success.
inline void script_login(devsim::DeviceSim &sim)
{
    sim.set_srp_account(user, password, salt, kvnet::mode_srp_gcm);
    sim.on(kvnet::main_login_default, [](const devsim::Received &msg, devsim::Link &) {
        if (msg.payload.size() == kvnet::login_extended_size && msg.payload[0] == 0) {
            std::vector<uint8_t> p(8, 0);
            kvnet::put_u32(p.data() + 4, static_cast<uint32_t>(kvnet::mode_srp_gcm));
            return devsim::Action::answer(msg, kvnet::ack_srp_required, p);
        }
        return devsim::Action::answer(msg, 0, login_payload());
    });
}

// A Python peer of the tests, which prints the port it listens on.
class Peer {
public:
    // One of the Python HTTP peers (tests/devsim/http_peers.py).
    explicit Peer(const QStringList &args) : Peer(QStringLiteral("/devsim/http_peers.py"), args) {}
    // The peer `script`, named within the tests' source folder, with `env`.
    Peer(const QString &script, const QStringList &args,
         const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        proc_.setProcessEnvironment(env);
        proc_.setProgram(kvtest::systemPython());
        proc_.setArguments(QStringList{kvtest::sourceDir() + script} + args);
        proc_.start();
        if (proc_.waitForReadyRead(kvtest::deadlineMs(wait_ms)))
            port_ = static_cast<uint16_t>(proc_.readLine().trimmed().toUInt());
    }
    ~Peer()
    {
        proc_.kill();
        proc_.waitForFinished(kvtest::deadlineMs(wait_ms));
    }
    uint16_t port() const { return port_; }
    // Flips one of the peer's switches (see http_peers.py).
    bool signal(int sig) const { return proc_.processId() > 0 && ::kill(pid_t(proc_.processId()), sig) == 0; }

private:
    QProcess proc_;
    uint16_t port_ = 0;
};

} // namespace kvnettest
