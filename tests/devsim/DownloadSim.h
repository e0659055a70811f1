#pragma once
// The record download side of the simulated device: answers the download
// request (main 131) and streams the frames of the requested recordings on
// the request's link, each recording from the entry's start time on and
// followed by its end mark; with faults on request (a refusing ack, a link
// dropped or held silent after some frames, paced frames). A frame whose head
// does not match its size goes out once, on the first link of a mode-4
// device, in a plain frame envelope.
#include "DeviceSim.h"
#include "KvNetSessions.h"
#include "MediaSim.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace devsim {

struct DownloadRecording {
    KvNetRecordTime end{};        // a request entry names the recording by its end time
    std::vector<Frame> frames;
    bool end_mark = true;         // the end mark follows the frames
};

// One download request as the device read it.
struct DownloadRequest {
    int connection = 0;
    bool by_time = false;         // head byte 1
    std::uint32_t head_size = 0;
    std::uint32_t login_value = 0;
    std::uint32_t channel = 0;
    std::uint8_t stream_type = 0;
    std::uint8_t new_form_flag = 0;
    std::uint32_t request_word = 0;
    std::vector<std::vector<std::uint8_t>> entries;
};

// A recording as a recorder keeps it: the pictures repeated for `seconds`
// from `from_us` on, one every `frame_us`, their numbers and both time
// fields rising all the way (a recorder's clock never restarts when the
// picture content repeats).
DownloadRecording looped_recording(const std::vector<Frame> &pictures, std::uint64_t from_us, int seconds,
                                   std::uint32_t frame_us);

// Parses a request payload; false when it is malformed.
bool parse_download_request(const Received &msg, DownloadRequest &out);
// Seconds since 1970 (UTC) of a record time.
std::uint64_t record_time_seconds(const KvNetRecordTime &t);

class DownloadDevice {
public:
    explicit DownloadDevice(DeviceSim &sim);
    ~DownloadDevice();
    DownloadDevice(const DownloadDevice &) = delete;
    DownloadDevice &operator=(const DownloadDevice &) = delete;

    // Answers every download request with ack; with 0 streams the entries.
    void script(std::vector<DownloadRecording> recordings, std::uint16_t ack = 0);
    // The first download link is dropped after n frames (0: never): what was
    // sent before (frames, end marks) arrives, nothing after.
    void drop_first_after(int frames);
    // The first download link falls silent after n frames until release().
    void hold_first_after(int frames);
    void release();
    // A pause between frames.
    void set_frame_pause_ms(int ms);
    // The first `requests` download requests are refused with ack (a
    // recorder busy for a while, with an answer of its own); the later ones
    // are answered as scripted.
    void refuse_first(int requests, std::uint16_t ack);
    // Recordings made as a download asks for them, for entries that name
    // no scripted recording (a recorder's clip of any span): the pictures
    // that `make` gives for the request's channel, one every frame_us from
    // where the channel's recording at the entry's start begins (`begin_at`)
    // to the entry's end or that recording's end (`end_at`), whichever is
    // first; then the end mark.
    void set_pictures(std::function<MediaDevice::PictureSource(std::uint32_t channel)> make, std::uint32_t frame_us,
                      std::function<std::int64_t(std::uint32_t channel, std::int64_t start_s)> begin_at,
                      std::function<std::int64_t(std::uint32_t channel, std::int64_t start_s)> end_at);

    std::vector<DownloadRequest> requests();
    // Frames sent on a link.
    std::vector<Frame> sent(int connection);
    // Stops and joins the streaming threads (idempotent).
    void stop();

private:
    void stream(DownloadRequest req, bool first);
    // Streams the made pictures of one entry; false when the link failed.
    bool stream_made(int link, std::uint32_t channel, std::int64_t from_s, std::int64_t to_s);
    bool send_lying_frame(int link, const Frame &f);

    DeviceSim &sim_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::thread> threads_;
    std::vector<DownloadRecording> recordings_;
    std::vector<DownloadRequest> requests_;
    std::vector<std::pair<int, Frame>> sent_;
    int drop_after_ = 0;
    int hold_after_ = 0;
    bool released_ = false;
    bool first_seen_ = false;
    int pause_ms_ = 0;
    int refuse_first_ = 0;
    std::uint16_t refuse_ack_ = 0;
    std::function<MediaDevice::PictureSource(std::uint32_t)> make_pictures_;
    std::uint32_t picture_us_ = 0;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> begin_at_;
    std::function<std::int64_t(std::uint32_t, std::int64_t)> end_at_;
};

} // namespace devsim
