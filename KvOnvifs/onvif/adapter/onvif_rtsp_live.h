#pragma once
// One RTSP stream of an ONVIF device: live view of a media profile (tried at
// the device's address and, when the camera names another host, at that
// host too; the first to deliver a frame wins), a given RTSP address, or the
// replay of a recording. Connection states become the line's stream status
// codes; frames (KvFrameHead and payload) go to the caller's frame callback.
//
// Always created shared. stop() waits for a caller's callback in flight on
// another thread, so callers may free what their callbacks use once it
// returns; a callback may itself call stop().
#include "KvOnvif.h"
#include "adapter_text.h"
#include "onvif/rtsp/client.h"

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv_onvifs {

class device;

// Live status codes.
enum : uint32_t {
    kLiveAnnounce = 201,
    kLivePlaying = 202,
    kLiveClosed = 203,
    kLiveRefused = 104,
    kLiveOther = 209,
};
// Replay status codes.
enum : uint32_t {
    kReplayPlaying = 304,
    kReplayRefused = 300,
    kReplayClosed = 305,
    kReplayOther = 303,
    kReplayStreamInfo = 324,
};
constexpr uint8_t kStreamFrameRate = 25;
constexpr std::size_t kFrameHeadBytes = 40;
constexpr std::size_t kFramePayloadLengthOffset = 12;

class rtsp_live : public std::enable_shared_from_this<rtsp_live> {
public:
    explicit rtsp_live(std::weak_ptr<device> dev);
    ~rtsp_live();
    rtsp_live(const rtsp_live &) = delete;
    rtsp_live &operator=(const rtsp_live &) = delete;

    // Live view of the device's profile (channel, stream type).
    void start(const KvNetPreviewParam &param);
    // Live view of a given address (one connection, the device's port).
    void start(const KvNetPreviewParam &param, const std::string &address);
    // Replay of a recording at the given address; range: the PLAY Range
    // that names the times (empty when the address itself carries them).
    void start(const KvNetRecordPlayParamEx &param, const std::string &address, const std::string &range = {});
    void stop();
    // 1 when control is given, the stream is running and connected at all; changes nothing.
    int set_command(const rtsp_play_control *control);

    // Test view: connections made (0, 1 or 2) and whether one has won.
    int connection_count();
    bool has_winner();

private:
    enum class which { first = 0, second = 1 };
    struct conn {
        boost::shared_ptr<rtsp::client> client;
        bool won = false;
        bool played_once = false;
        std::vector<uint8_t> buffer;    // reused for every frame, grown only
    };

    // The device and the parts of the stream address (fetched for a live view when unset).
    bool address_parts(std::shared_ptr<device> &dev, rtsp_address &parts);
    void connect(which w, const std::string &host, const std::string &port, const std::string &target, bool no_basic);
    void state_cb(which w, rtsp::client_types::connect_state state);
    void stream_info_cb(which w);
    void write_cb(which w, const rtsp::frame_views &views);
    void frame_callback(which w, const uint8_t *frame, std::size_t size);
    void report(uint32_t code, bool live);
    // Runs a caller's callback while running, counted as in flight.
    template <class Fn> void call_out(Fn &&fn);
    bool enter();
    void leave();
    void close_connections();

    std::weak_ptr<device> m_device;
    hl::strand::global_strand m_strand;
    std::mutex m_mutex;                 // guards the connections and the winner flags
    conn m_conn[2];
    bool m_announce = false;
    bool m_second_wanted = false;
    bool m_refused_reported = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_connected{false};
    std::string m_address;
    std::string m_play_range; // replay of an address without times: the clock range it needs
    bool m_stored = false;
    bool m_replay = false;
    KvNetPreviewParam m_live{};
    KvNetRecordPlayParamEx m_play{};

    std::mutex m_calls_mutex;
    std::condition_variable m_calls_idle;
    int m_calls = 0;
};

} // namespace kv_onvifs
