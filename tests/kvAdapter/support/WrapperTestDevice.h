#pragma once
// A logged-in wrapper device for the kvAdapter tests.
//
// How to use it (link the test with kv_wrapper_testsupport):
//
//   #include "WrapperTestDevice.h"
//
//   TEST(MyArea, something)
//   {
//       kvwraptest::WrapperTestDevice dev;          // simulator + kv_create_device
//       dev.sim().on(main, handler);                // optional: script the device before login
//       void *h = dev.login();                      // kv_device_login_ex, waits for "success"
//       ASSERT_NE(h, nullptr) << dev.status().joined();
//       ... kv_* calls with h; dev.sim() to script answers and read what arrived;
//       devsim::MediaDevice media(dev.sim()) to stream live, playback or
//       talk (after media.script_playback(...) call dev.answer_heartbeats()) ...
//   }
//
// The network SDK (on a fast clock) and the player (render kind 4) are set up
// once per test group by GoogleTest environments: each test file that uses the
// device declares them with KV_WRAPPER_TEST_ENVIRONMENTS() after its includes.
// The device is destroyed (so every session of it is stopped) before the
// simulator stops. Status texts, named alarm messages and raw alarm records
// that arrive on SDK threads are collected in status(), alarms(), raw_alarms().
#include "DeviceSim.h"
#include "KvTestGroups.h"
#include "kvnet_peer_util.h"
#include "kv_sdk_wrapper.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvwraptest {

// The player, set up before the first test of a group and ended after the last.
class PlayerEnv : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// The network SDK first, then the player.
#define KV_WRAPPER_TEST_ENVIRONMENTS()                                                                                 \
    KV_TEST_ENVIRONMENT(kvnettest::Env);                                                                               \
    KV_TEST_ENVIRONMENT(kvwraptest::PlayerEnv)

constexpr int wait_ms = 30000;

// Waits for a condition on the SDK's threads, bounded.
bool wait_until(const std::function<bool()> &pred, int timeout_ms = wait_ms);

// What the simulated device reports about itself in its login reply (the
// device information record).
struct DeviceFacts {
    int channels = 4;            // 1..256 (256 is sent as 255)
    int analog_channels = 0;
    int device_type = 0;         // 4-bit type (bits 40..43 of the type word)
    uint32_t function_word = 0;  // bit 22: intelligent analysis
    int alarm_outputs = 0;       // AlarmOutNum
    int ui_type = 0;             // UiType character
    uint32_t user_key = 0;       // UserKey
    uint32_t page_control = 0;   // PageControl
    uint32_t control_bit = 0;    // ControlBit (bit 2: a camera with an SD card)
    int video_format = 0;        // VideoFormat
    // The logged-in account may watch, play back, back up and steer every
    // channel, as a device's administrator account may.
    bool full_account_rights = true;
};

// Texts of one callback, in arrival order.
class TextLog {
public:
    void add(std::string text);
    std::vector<std::string> texts() const;
    std::size_t size() const;
    // Waits until a text equal to `text` arrived (count times).
    bool wait_for(const std::string &text, int count = 1, int timeout_ms = wait_ms) const;
    // Waits until some text contains `part`.
    bool wait_containing(const std::string &part, int timeout_ms = wait_ms) const;
    // All texts, separated by blank lines (for failure messages).
    std::string joined() const;
    void clear();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<std::string> texts_;
};

struct NamedMessage {
    std::string name;
    std::string text;
};

class AlarmLog {
public:
    void add(NamedMessage m);
    std::vector<NamedMessage> messages() const;
    std::vector<std::string> texts_of(const std::string &name) const;
    bool wait_for_name(const std::string &name, int count = 1, int timeout_ms = wait_ms) const;
    void clear();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<NamedMessage> messages_;
};

struct RawAlarm {
    int kind = 0;
    std::vector<uint8_t> data;
};

class RawAlarmLog {
public:
    void add(RawAlarm a);
    std::vector<RawAlarm> records() const;
    bool wait_for_kind(int kind, int timeout_ms = wait_ms) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<RawAlarm> records_;
};

// The status text "{\n\t\"status\" : \"<status>\"\n}" as the wrapper writes it.
std::string status_text(const std::string &status);

// The messages the simulator received with command `main`, in arrival order.
std::vector<devsim::Received> received_of(const devsim::DeviceSim &sim, uint16_t main);

class WrapperTestDevice {
public:
    explicit WrapperTestDevice(DeviceFacts facts = DeviceFacts());
    ~WrapperTestDevice();
    WrapperTestDevice(const WrapperTestDevice &) = delete;
    WrapperTestDevice &operator=(const WrapperTestDevice &) = delete;

    // Starts the simulator (once), scripts its SRP login with the test
    // account and the login reply of `facts` and answers its heartbeats
    // (main 32; a handler set later replaces that, and a silent device is
    // dropped by the SDK after a few heartbeats), creates the device (once),
    // calls kv_device_login_ex with login_json() and waits (bounded) for the
    // "success" status. Returns the device handle, null when any step failed.
    void *login();
    // The same with a login text of the caller's choosing; returns the
    // result of kv_device_login_ex and does not wait.
    int start_login(const std::string &json);

    // {"ip or id": "127.0.0.1", "port": <sim port>, "user", "password",
    //  "real_protocol": "media"} plus the members of `extra` (a JSON object
    // text, may be empty). Starts the simulator when it has not started yet
    // (its port is part of the text).
    std::string login_json(const std::string &extra = std::string());

    devsim::DeviceSim &sim() { return sim_; }
    void *handle() const { return device_; }
    const DeviceFacts &facts() const { return facts_; }
    TextLog &status() { return status_; }
    AlarmLog &alarms() { return alarms_; }
    RawAlarmLog &raw_alarms() { return raw_; }

    // The device account of the simulator.
    static const char *user();
    static const char *password();

    // kv_destroy_device now (the destructor then only stops the simulator).
    void destroy();

    // (Re)installs the heartbeat answer. devsim::MediaDevice::script_playback
    // silences heartbeats; call this after it, or the SDK drops the login
    // link after a few heartbeat periods.
    void answer_heartbeats();

private:
    bool ensure_started();
    static void on_status(const char *json, void *user);
    static void on_alarm(const char *name, const char *json, void *user);
    static void on_raw(int kind, const char *data, int length, void *user);

    DeviceFacts facts_;
    devsim::DeviceSim sim_;
    bool simStarted_ = false;
    void *device_ = nullptr;
    TextLog status_;
    AlarmLog alarms_;
    RawAlarmLog raw_;
};

// The login reply of the simulated device for the given facts.
std::vector<uint8_t> login_reply_payload(const DeviceFacts &facts);

// A device object's own login data (the client's DeviceIteminfo) set to the
// simulator's media port, so that its logins, Edit Device and Save among
// them, reach the simulator as the client's do. A template: this library
// does not link the device objects.
template <class DeviceObject>
void set_device_login(DeviceObject &device, WrapperTestDevice &sim)
{
    device.m_address = QStringLiteral("127.0.0.1");
    device.m_loginType = 0;
    device.m_loginPortType = 2; // media port
    device.m_port = sim.sim().port();
    device.m_mediaPort = sim.sim().port();
    device.m_user = QString::fromLatin1(WrapperTestDevice::user());
    device.m_password = QString::fromLatin1(WrapperTestDevice::password());
}

// A new device object as the client makes those of its list (its parameter
// object and connections made), of this product line (factory type 0),
// named, its login data as above.
template <class DeviceObject>
std::unique_ptr<DeviceObject> make_device_object(WrapperTestDevice &sim, int id, const QString &name)
{
    auto device = std::make_unique<DeviceObject>(true, nullptr);
    device->m_id = id;
    device->m_name = name;
    device->m_factoryType = 0;
    set_device_login(*device, sim);
    return device;
}

} // namespace kvwraptest
