#pragma once
// Small pieces the media-port stream sessions share: waits on their stop
// events on the SDK's time scale, frame-head fields, and the hand-over of a
// session's status code to the connection's own callback.
#include "DevConnection.h"
#include "KvNetMsg.h"
#include "kv_time.h"
#include "media_pack.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace kvnet {

constexpr char frame_magic[] = "KvFm";
constexpr std::size_t frame_type_offset = 4;
constexpr std::size_t frame_flags_offset = 7;
constexpr std::size_t frame_time_offset = 16;
constexpr std::size_t frame_width_offset = 32;
constexpr std::size_t frame_height_offset = 34;
constexpr std::uint32_t kv_route_login_type = 24;
constexpr int stream_send_timeout_ms = 5000;
constexpr int stream_connect_timeout_ms = 5000;
constexpr int login_wait_slice_ms = 100;
constexpr int stream_client_wait_slice_ms = 5000;

// A protocol wait in milliseconds on the SDK's time scale.
inline int scaled(int ms) { return static_cast<int>(scaled_ms(ms).count()); }

inline bool has_frame_magic(const std::uint8_t *frame, std::size_t len)
{
    return frame && len >= frame_head_size && std::memcmp(frame, frame_magic, 4) == 0;
}
inline std::uint8_t frame_type(const std::uint8_t *frame) { return frame[frame_type_offset]; }
inline std::uint32_t frame_number(const std::uint8_t *frame) { return get_u32(frame + frame_head_number_offset); }
inline std::uint64_t frame_time_us(const std::uint8_t *frame) { return get_u64(frame + frame_time_offset); }

// Hands a code to the connection's status callback while it is logged in.
inline void report_to_connection(DevConnection *connection, std::uint32_t code)
{
    if (connection && connection->logged_in())
        connection->report(code, nullptr);
}

// Login type of the connection (24: relayed, the debug record goes first).
inline std::uint32_t connection_login_type(DevConnection *connection)
{
    std::string cookie, token, ip;
    std::uint32_t port = 0;
    std::uint32_t type = 0;
    bool https = false;
    bool enc = false;
    connection->GetLoginInfo(cookie, token, ip, port, https, enc, type);
    return type;
}

// Counting semaphore of the sessions' send tasks: a count under a mutex.
class counting_semaphore {
public:
    void post(int n = 1)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            count_ += n;
        }
        cv_.notify_all();
    }
    // -1 waits without limit; false on time-out.
    bool wait(int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        auto ready = [this] { return count_ > 0; };
        if (timeout_ms < 0)
            cv_.wait(lock, ready);
        else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready))
            return false;
        --count_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    long count_ = 0;
};

} // namespace kvnet
