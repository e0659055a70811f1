#pragma once
// The device side of the line's stream protocol on the loopback interface, for
// the SDK's stream-client tests: key message and session answer, live,
// playback and download streams of fixture frames, pause and request-more,
// end of file, talk both ways, heartbeats, and faults on request (dropped
// connections, refusals, hostile bytes).
#include <json/json.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

// One frame in the line's frame format: 40-byte head, then the encoded data.
struct StreamFrame {
    char type = 'P';
    std::uint32_t number = 0;
    std::uint64_t time_us = 0;
    std::vector<std::uint8_t> bytes;
};

// Encode types written into the frame heads of the fixtures.
constexpr std::uint8_t stream_encode_h264 = 2;
constexpr std::uint8_t stream_encode_h265 = 8;
constexpr std::uint8_t stream_encode_g711a = 1;

// Builds one frame (head and data).
StreamFrame make_stream_frame(char type, std::uint8_t encode, std::uint32_t number, std::uint64_t time_us,
                              const std::uint8_t *data, std::size_t size);
// Splits an Annex-B elementary stream (one slice per picture) into frames,
// numbered from first_number, interval_us apart from start_us.
std::vector<StreamFrame> load_annexb_fixture(const std::string &path, bool hevc, std::uint64_t start_us,
                                             std::uint32_t first_number, std::uint64_t interval_us);
// How a device hands its sound packs: the data alone, or behind the pack
// header (00 01, then the number of 16-bit words that follow, little-endian).
enum class sound_packs { bare, with_header };
// G.711 A-law bytes cut into audio frames of chunk bytes, each frame one
// pack (its pack length in the head).
std::vector<StreamFrame> load_g711_fixture(const std::string &path, std::size_t chunk, std::uint64_t start_us,
                                           std::uint64_t interval_us, sound_packs packs = sound_packs::bare);
// Folder of the fixtures (tests/devsim/fixtures in the source tree).
std::string stream_fixture_dir();

// One message as the simulator received it (body opened).
struct StreamMsg {
    int connection = 0;
    unsigned type = 0;
    Json::Value head;
    Json::Value body;
    std::vector<std::uint8_t> payload; // opened
    std::string preamble;              // relay preamble text before this message, if any
    std::uint32_t body_len = 0;        // body length on the wire
};

class StreamSim {
public:
    struct Options {
        std::vector<std::uint8_t> key;     // 32-byte session key
        std::string key_id = "key-1";
        bool plain = false;                // "v1": nothing sealed
        std::vector<StreamFrame> frames;   // what live, playback and download stream
        std::vector<StreamFrame> talk_frames; // what the device says in a talk
        int result = 200;                  // answer to the stream or talk request
        bool talk_encrypt = true;          // the talk answer switches sealing of talk data on
        std::size_t seal_bytes = 64;       // leading frame bytes sealed (0: frames plain)
        int drop_after_frames = -1;        // first connection: close after this many frames
        int pause_every = 0;               // playback: wait for a request for more after so many frames
        bool announce_index_time = true;   // live: "index_time" in each frame body
        std::vector<std::uint8_t> hostile; // bytes sent instead of the first frame
        bool answer_heartbeats = true;     // a silent device ignores them
    };

    explicit StreamSim(Options options);
    ~StreamSim();
    StreamSim(const StreamSim &) = delete;
    StreamSim &operator=(const StreamSim &) = delete;

    int port() const { return port_; }
    std::vector<StreamMsg> received() const;
    // Waits (bounded, timeout_ms times the suite's KV_TEST_SLOWDOWN) until
    // pred holds for the messages received so far.
    bool wait_for(const std::function<bool(const std::vector<StreamMsg> &)> &pred, int timeout_ms) const;
    int connections() const { return connections_.load(); }
    int frames_sent() const { return frames_sent_.load(); }
    int pauses_sent() const { return pauses_sent_.load(); }

private:
    void accept_loop();
    void serve(int fd, int index);

    Options opt_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> frames_sent_{0};
    std::atomic<int> pauses_sent_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<StreamMsg> received_;
    std::vector<std::string> sessions_;
    int next_session_ = 1;
};

} // namespace devsim
