/*
 * Runs the SDK wrapper against a simulated device and collects what its callbacks deliver, so a
 * test can start a login and then wait for the outcome. The first login or login text scripts and
 * starts the simulator, then creates the wrapper device. The callbacks get the WrapperTestDevice
 * as their user pointer and append to three logs, each guarded by its own mutex. Adding to a log
 * wakes the waits on it, which makes the logs the meeting point between the callbacks and the
 * test. The device has to be destroyed before the simulator and the logs go away.
 */
#include "WrapperTestDevice.h"
#include "KvTestSupport.h"

#include "KvPlayer.h"
#include "kvnet_peer_util.h"
#include "media_login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <json/json.h>

namespace kvwraptest {

namespace {

constexpr std::size_t reply_size = 1232;
constexpr std::size_t reply_type_byte = 5;        // bits 40..43 of the type word
constexpr std::size_t reply_channels = 166;
constexpr std::size_t reply_function_word = 228;
constexpr std::size_t reply_analog_channels = 245;
constexpr std::size_t reply_user_key = 160;
constexpr std::size_t reply_video_format = 167;
constexpr std::size_t reply_alarm_outputs = 169;
constexpr std::size_t reply_ui_type = 234;
constexpr std::size_t reply_page_control = 416;
constexpr std::size_t reply_control_bit = 464;
// The account's rights: the channel masks of live view, playback, backup and
// PTZ (u32 each), their four flags (u8 each), and the four arrays of eight
// u32 words for channels from 32 on.
constexpr std::size_t reply_rights_masks = 124;
constexpr std::size_t reply_rights_flags = 140;
// Four arrays of 8 words of 4 bytes take 128 bytes, so they fill offsets 288 to 415 and end right
// where the page control word begins at 416.
constexpr std::size_t reply_rights_words = 288;
// The SDK drops a link on which nothing arrives after its heartbeats.
constexpr std::uint16_t main_heartbeat = 32;

} // namespace

void PlayerEnv::SetUp() { KvPlayInitPlayLib(4, 0, nullptr); }
void PlayerEnv::TearDown() { KvPlayDeinitPlayLib(); }

bool wait_until(const std::function<bool()> &pred, int timeout_ms)
{
    return kvtest::waitUntil(pred, timeout_ms);
}

void TextLog::add(std::string text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    texts_.push_back(std::move(text));
    // Waiters may be looking for different texts, so waking a single one could pick a thread whose
    // condition is still false and leave the right one asleep.
    cv_.notify_all();
}

std::vector<std::string> TextLog::texts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while callbacks keep adding
    // texts.
    return texts_;
}

std::size_t TextLog::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_.size();
}

bool TextLog::wait_for(const std::string &text, int count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first sleep, so texts that arrived before the call count
    // too. The count runs over the whole log since the last clear(), not from the start of the
    // wait.
    return cv_.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)),
                        [&] { return std::count(texts_.begin(), texts_.end(), text) >= count; });
}

bool TextLog::wait_containing(const std::string &part, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)), [&] {
        return std::any_of(texts_.begin(), texts_.end(),
                           [&](const std::string &t) { return t.find(part) != std::string::npos; });
    });
}

std::string TextLog::joined() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const auto &t : texts_)
        out += t + "\n\n";
    return out;
}

void TextLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Waiters are not notified, as an emptied log cannot bring a text they are waiting for. Clear
    // before triggering an action whose text may already be in the log from an earlier one.
    texts_.clear();
}

void AlarmLog::add(NamedMessage m)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(m));
    cv_.notify_all();
}

std::vector<NamedMessage> AlarmLog::messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> AlarmLog::texts_of(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto &m : messages_)
        if (m.name == name)
            out.push_back(m.text);
    return out;
}

bool AlarmLog::wait_for_name(const std::string &name, int count, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)), [&] {
        return std::count_if(messages_.begin(), messages_.end(),
                             [&](const NamedMessage &m) { return m.name == name; }) >= count;
    });
}

void AlarmLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

void RawAlarmLog::add(RawAlarm a)
{
    std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(std::move(a));
    cv_.notify_all();
}

std::vector<RawAlarm> RawAlarmLog::records() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

bool RawAlarmLog::wait_for_kind(int kind, int timeout_ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)), [&] {
        return std::any_of(records_.begin(), records_.end(), [&](const RawAlarm &r) { return r.kind == kind; });
    });
}

std::string status_text(const std::string &status)
{
    return "{\n\t\"status\" : \"" + status + "\"\n}";
}

std::vector<devsim::Received> received_of(const devsim::DeviceSim &sim, uint16_t main)
{
    std::vector<devsim::Received> out;
    for (const auto &m : sim.received())
        if (m.head.main == main)
            out.push_back(m);
    return out;
}

std::vector<uint8_t> login_reply_payload(const DeviceFacts &facts)
{
    std::vector<uint8_t> p(reply_size, 0);
    kvnet::put_u16(p.data() + kvnet::login_reply_marker_offset, kvnet::device_line_marker);
    // The mask keeps the type inside the low four bits of byte 5, which are bits 40 to 43 (5 * 8 =
    // 40). A type of 17 would go out as 1.
    p[reply_type_byte] = static_cast<uint8_t>(facts.device_type & 0xF);
    // The field is one byte: a plain cast would turn 256 channels into 0, so 256 and above are
    // sent as 255.
    p[reply_channels] = static_cast<uint8_t>(facts.channels >= 256 ? 255 : facts.channels);
    kvnet::put_u32(p.data() + reply_function_word, facts.function_word);
    p[reply_analog_channels] = static_cast<uint8_t>(facts.analog_channels);
    kvnet::put_u32(p.data() + reply_user_key, facts.user_key);
    p[reply_video_format] = static_cast<uint8_t>(facts.video_format);
    p[reply_alarm_outputs] = static_cast<uint8_t>(facts.alarm_outputs);
    p[reply_ui_type] = static_cast<uint8_t>(facts.ui_type);
    kvnet::put_u32(p.data() + reply_page_control, facts.page_control);
    kvnet::put_u32(p.data() + reply_control_bit, facts.control_bit);
    if (facts.full_account_rights) {
        // Four masks of 4 bytes each, at offsets 124, 128, 132 and 136; the flags follow directly
        // at 140.
        for (std::size_t mask = reply_rights_masks; mask < reply_rights_masks + 4 * 4; mask += 4)
            kvnet::put_u32(p.data() + mask, 0xFFFFFFFFu);
        for (std::size_t flag = reply_rights_flags; flag < reply_rights_flags + 4; ++flag)
            p[flag] = 1;
        for (std::size_t word = reply_rights_words; word < reply_rights_words + 4 * 8 * 4; word += 4)
            kvnet::put_u32(p.data() + word, 0xFFFFFFFFu);
    }
    return p;
}

WrapperTestDevice::WrapperTestDevice(DeviceFacts facts) : facts_(facts) {}

WrapperTestDevice::~WrapperTestDevice()
{
    // Runs while the simulator still answers and the logs still exist, since members are destroyed
    // after this body. Callbacks arriving during the teardown therefore still find a valid object.
    destroy();
    sim_.stop();
}

void WrapperTestDevice::destroy()
{
    // Resetting the handle makes a second call do nothing, so a test may destroy the device early
    // and the destructor can call this again. A later login creates a new device on the simulator
    // that is already running.
    if (device_) {
        kv_destroy_device(device_);
        device_ = nullptr;
    }
}

void WrapperTestDevice::answer_heartbeats()
{
    sim_.on(main_heartbeat, [](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 0); });
}

const char *WrapperTestDevice::user() { return kvnettest::user; }
const char *WrapperTestDevice::password() { return kvnettest::password; }

bool WrapperTestDevice::ensure_started()
{
    if (!simStarted_) {
        sim_.set_srp_account(kvnettest::user, kvnettest::password, kvnettest::salt, kvnet::mode_srp_gcm);
        const std::vector<uint8_t> reply = login_reply_payload(facts_);
        // The reply is captured by value because the handler outlives this function.
        sim_.on(kvnet::main_login_default, [reply](const devsim::Received &msg, devsim::Link &) {
            // Login takes two steps. A message of the extended size whose first byte is 0 is
            // answered with the demand for SRP and the mode at byte 4 of an 8-byte payload; any
            // other login message gets the device record.
            if (msg.payload.size() == kvnet::login_extended_size && msg.payload[0] == 0) {
                std::vector<uint8_t> p(8, 0);
                kvnet::put_u32(p.data() + 4, static_cast<uint32_t>(kvnet::mode_srp_gcm));
                return devsim::Action::answer(msg, kvnet::ack_srp_required, p);
            }
            return devsim::Action::answer(msg, 0, reply);
        });
        answer_heartbeats();
        if (!sim_.start())
            return false;
        // Set only after a successful start, so a failed one is tried again by the next call.
        simStarted_ = true;
    }
    if (!device_)
        device_ = kv_create_device();
    return device_ != nullptr;
}

std::string WrapperTestDevice::login_json(const std::string &extra)
{
    // Must come before sim_.port() is read, as the port goes into the text.
    ensure_started();
    Json::Value req(Json::objectValue);
    req["ip or id"] = "127.0.0.1";
    req["port"] = sim_.port();
    req["user"] = kvnettest::user;
    req["password"] = kvnettest::password;
    req["real_protocol"] = "media";
    if (!extra.empty()) {
        Json::CharReaderBuilder rb;
        std::istringstream in(extra);
        Json::Value more;
        std::string errors;
        if (Json::parseFromStream(rb, in, &more, &errors) && more.isObject())
            for (const auto &key : more.getMemberNames())
                req[key] = more[key];
    }
    Json::StreamWriterBuilder wb;
    return Json::writeString(wb, req);
}

int WrapperTestDevice::start_login(const std::string &json)
{
    if (!ensure_started())
        return -100;
    device_login_param p;
    // Fields not set below stay zero.
    std::memset(&p, 0, sizeof p);
    p.device = device_;
    p.json = json.c_str();
    p.status_callback = &WrapperTestDevice::on_status;
    p.alarm_json_callback = &WrapperTestDevice::on_alarm;
    p.alarm_binary_callback = &WrapperTestDevice::on_raw;
    // The callbacks cast this pointer back, so the object must stay at its address while the
    // device exists; copying is deleted for the class.
    p.user = this;
    return kv_device_login_ex(&p);
}

void *WrapperTestDevice::login()
{
    if (!ensure_started())
        return nullptr;
    if (start_login(login_json()) != 0)
        return nullptr;
    // Searches the whole status log, so before logging in again clear status(), or an earlier
    // success ends the wait at once.
    if (!status_.wait_containing("\"status\" : \"success\""))
        return nullptr;
    return device_;
}

void WrapperTestDevice::on_status(const char *json, void *user)
{
    // A null text is stored as an empty one, because building a std::string from null is
    // undefined.
    static_cast<WrapperTestDevice *>(user)->status_.add(json ? json : "");
}

void WrapperTestDevice::on_alarm(const char *name, const char *json, void *user)
{
    static_cast<WrapperTestDevice *>(user)->alarms_.add({name ? name : "", json ? json : ""});
}

void WrapperTestDevice::on_raw(int kind, const char *data, int length, void *user)
{
    RawAlarm a;
    a.kind = kind;
    // The bytes are copied for use after the callback returns. With null data or a length of 0 or
    // less the record is still added, empty, so wait_for_kind() sees its kind.
    if (data && length > 0)
        a.data.assign(data, data + length);
    static_cast<WrapperTestDevice *>(user)->raw_.add(std::move(a));
}

} // namespace kvwraptest
