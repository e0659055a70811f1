#pragma once
// The media side of the simulated device: frames of the line's stream format
// made from small H.264, H.265 and G.711 fixtures, and scripted answers to the
// live, playback and talk open requests that then stream those frames on the
// request's link (live: repeated; playback: with play modes, pause and more,
// and the end event; talk: audio both ways).
#include "DeviceSim.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

using Frame = std::vector<std::uint8_t>;

constexpr std::uint8_t encode_h264 = 1;
constexpr std::uint8_t encode_h265 = 2;
constexpr std::uint8_t encode_g711u = 10;
constexpr std::uint64_t fixture_base_time_us = 1715076900000000ull; // 2024-05-07 10:15:00 UTC
constexpr std::uint32_t fixture_frame_interval_us = 100000;

// Path of a fixture below tests/devsim/fixtures.
std::string fixture_path(const std::string &name);

// One frame per access unit of an Annex B file: 'I' for IDR (H.264) or IRAP
// (H.265) pictures, 'P' otherwise; numbers from 1, times one interval apart.
std::vector<Frame> load_video_fixture(const std::string &path, bool hevc, std::uint16_t width,
                                      std::uint16_t height);
// G.711 samples cut into 'A' frames of frame_bytes each.
std::vector<Frame> load_audio_fixture(const std::string &path, std::size_t frame_bytes = 320);

// A frame head and data built by hand.
Frame make_frame(std::uint8_t type, std::uint32_t number, std::uint64_t time_us, const std::vector<std::uint8_t> &data,
                 std::uint16_t width = 0, std::uint16_t height = 0, std::uint8_t encode = encode_h264);

class MediaDevice {
public:
    explicit MediaDevice(DeviceSim &sim);
    ~MediaDevice();
    MediaDevice(const MediaDevice &) = delete;
    MediaDevice &operator=(const MediaDevice &) = delete;

    // Live (main 71): answered with ack; with 0 the frames stream `repeat`
    // times, renumbered consecutively per link. The first live link is
    // dropped after drop_after frames when that is non-zero (the frames sent
    // before arrive, none after).
    // With renumber false the frames keep their own numbers and times.
    void script_live(std::vector<Frame> frames, int repeat, std::uint16_t ack = 0, int drop_after = 0,
                     bool renumber = true);
    // The frames of one channel (0-based, as the open asks) and stream type
    // (0 main, 1 sub), instead of the scripted ones; a link already open goes
    // on with new ones from its next key picture (at the same place in them).
    void set_live_channel_frames(std::uint32_t channel, std::uint8_t stream, std::vector<Frame> frames);

    // Playback (main 121): answered with ack; with 0 the frames stream once
    // the client asks for data (122/121), honouring the play mode of 124, the
    // pause (122/122), and end with the file-end event. The first playback
    // link is dropped after drop_after frames when that is non-zero (the
    // frames sent before arrive, none after). With
    // no_data the device answers the first request for data with event 2.
    void script_playback(std::vector<Frame> frames, std::uint16_t ack = 0, int drop_after = 0, bool no_data = false);
    // How the playback links end (set before the links open):
    // close_after_end: the device closes the link after the file-end event;
    // repos_after_no_data: with no_data, the device then reports reposition
    // done (event 1) and plays the recording on the next request for data;
    // empty_reopens: every link after the first is answered and closed at
    // once, without a frame.
    void set_playback_ending(bool close_after_end, bool repos_after_no_data, bool empty_reopens);
    // Live links send `event` after every `every` frames (0: never).
    void set_live_event(int every, std::uint16_t event);
    // Frames the playback streamer sent, per link.
    std::vector<Frame> playback_sent(int connection);

    // A recorder's timing: the scripted frames are looped, renumbered and
    // timed one interval_us apart from the open's begin up to its end (or
    // max_frames when non-zero), one frame every pace_us; then the file-end
    // event. Without this the frames play once with their own times.
    void set_playback_timing(std::uint32_t interval_us, std::uint32_t pace_us, std::size_t max_frames = 0);
    // Where a timed recording starts for an open of a channel at begin_s
    // (a recorder plays from the first recording at or after the asked
    // time); without it, at the asked begin.
    void set_playback_start(std::function<std::int64_t(std::uint32_t channel, std::int64_t begin_s)> start);
    // A picture of a timed recording at a time, a key picture when asked
    // (the frame's number and times are set by the streamer).
    using PictureSource = std::function<Frame(std::uint64_t time_us, bool key)>;
    // Timed recordings show pictures made for their own times by a source
    // per link (made for the link's channel) instead of looping the scripted
    // frames; a key picture every key_interval pictures.
    void set_playback_pictures(std::function<PictureSource(std::uint32_t channel)> make, std::size_t key_interval);
    // With pictures: where the recording a playback of a channel reached at
    // start_s ends (a recorder plays each recording as long as its index
    // says, then goes on at the next one within the asked span).
    void set_playback_end(std::function<std::int64_t(std::uint32_t channel, std::int64_t start_s)> end);
    // An open whose (channel, begin in seconds since the epoch) this answers
    // non-zero is refused with that ack (a recorder with nothing at the time
    // asked); it is still listed among the opens.
    void set_playback_refusal(std::function<std::uint16_t(std::uint32_t channel, std::int64_t begin_s)> refusal);
    // A recorder slow to answer, or silent: the answer to an open of
    // (channel, begin in seconds since the epoch) comes after this many
    // milliseconds (times the suite's KV_TEST_SLOWDOWN) when it is positive,
    // and never when it is negative (the link stays open and silent); 0
    // answers at once. Such opens are listed among the opens too.
    void set_playback_answer_delay(std::function<int(std::uint32_t channel, std::int64_t begin_s)> delay);
    // Every playback open (a seek reopens) with its channel, span (seconds
    // since the epoch of the open's UTC fields) and the play mode the link
    // was last switched to.
    struct PlaybackOpen {
        int connection = 0;
        std::uint32_t channel = 0;
        std::int64_t begin_s = 0;
        std::int64_t end_s = 0;
        int mode = 0;
    };
    std::vector<PlaybackOpen> playback_opens();
    // Playback links open now (closed links are forgotten by the simulator).
    int open_playback_links();

    // Talk (141, 142, 143, 145): answered with ack; with 0 the link carries
    // frames both ways; the device sends `audio` (and keep-alives in half
    // duplex).
    void script_talk(std::vector<Frame> audio, std::uint16_t ack = 0);

    // Live frames one interval apart instead of as fast as the link takes
    // them (0, the default: no pause). For a device that streams for a long
    // time, as a real one does.
    void set_live_pace_us(std::uint32_t interval_us) { live_pace_us_ = interval_us; }
    // A channel's live links send through a socket buffer of that many
    // bytes (DeviceSim::set_send_buffer); 0 keeps the socket's default.
    void set_live_send_buffer(std::uint32_t channel, int bytes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_send_buffers_[channel] = bytes;
    }
    // Live frames sent so far, over all links.
    long live_frames_sent() const { return live_sent_.load(); }
    // Live links open now (links the client closed are not counted).
    int open_live_links();

    // Stops and joins the streaming threads (idempotent).
    void stop();

private:
    struct playback_link {
        std::mutex mutex;
        std::int64_t begin_s = 0;
        std::int64_t end_s = 0;
        std::uint32_t channel = 0;
        std::size_t open_index = 0;
        std::condition_variable cv;
        bool paused = true;
        int mores = 0;   // requests for data (122/121) so far
        int mode = 0;
        std::vector<Frame> sent;
    };
    void spawn(std::function<void()> fn);
    // How many of the links are still open.
    int count_open(const std::vector<int> &links);
    void stream_playback(int connection, std::shared_ptr<playback_link> st);
    void stream_timed_playback(int connection, std::shared_ptr<playback_link> st, const std::vector<Frame> &frames,
                               int mode);
    void stream_recorded_playback(int connection, std::shared_ptr<playback_link> st, int mode);
    // Sends one timed frame on a playback link (after any pause); false when
    // the link or the device ends.
    bool send_timed(int connection, playback_link &st, Frame f, std::uint32_t number, std::uint64_t time_us,
                    std::uint32_t pace_us);

    // The simulator's thread may outlive this device (a test's simulator
    // made before it) and runs a handler it has already taken outside its
    // lock: each handler of this device runs only while the device lives,
    // and the destructor waits for one that runs.
    struct Life {
        std::recursive_mutex mutex;
        bool alive = true;
    };
    void on(std::uint16_t main, Handler handler);
    // Waits that long (scaled); false when the device stops first.
    bool pause_unless_stopped(int ms);

    DeviceSim &sim_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::vector<Frame> live_frames_;
    std::vector<int> live_links_;
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<Frame>> live_channel_frames_;
    // Counts the replacements of a channel's frames: open links take new ones at a key picture.
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::uint64_t> live_channel_generation_;
    std::set<int> stream_links_; // links that carry a live, playback or talk stream
    int live_repeat_ = 1;
    int live_drop_after_ = 0;
    bool live_renumber_ = true;
    std::atomic<std::uint32_t> live_pace_us_{0};
    std::map<std::uint32_t, int> live_send_buffers_;
    std::atomic<long> live_sent_{0};
    int first_live_link_ = -1;
    std::vector<Frame> playback_frames_;
    int playback_drop_after_ = 0;
    bool playback_no_data_ = false;
    int first_playback_link_ = -1;
    bool playback_close_after_end_ = false;
    bool playback_repos_after_no_data_ = false;
    bool playback_empty_reopens_ = false;
    int live_event_every_ = 0;
    std::uint16_t live_event_ = 0;
    std::map<int, std::shared_ptr<playback_link>> playback_;
    std::vector<Frame> talk_audio_;
    std::uint32_t timed_interval_us_ = 0;
    std::uint32_t timed_pace_us_ = 0;
    std::size_t timed_max_frames_ = 0;
    std::vector<PlaybackOpen> opens_;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> playback_start_;
    std::function<std::uint16_t(std::uint32_t, std::int64_t)> playback_refusal_;
    std::function<int(std::uint32_t, std::int64_t)> playback_answer_delay_;
    std::mutex pause_mutex_;
    std::condition_variable pause_cv_;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> playback_end_;
    std::function<PictureSource(std::uint32_t)> playback_pictures_;
    std::size_t picture_key_interval_ = 1;
};

} // namespace devsim
