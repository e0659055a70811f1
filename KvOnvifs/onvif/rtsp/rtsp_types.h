#pragma once
// Parameter, state and result records of the RTSP client.
#include "hl_strand.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv_buffer {
class sync_write;
}

namespace rtsp {

namespace rtsp_client {
struct backchannel_codec;
}

using frame_views = std::vector<hl::buffer_view>;
using frame_function = std::function<void(const frame_views &)>;

class client_types {
public:
    enum connect_state { connected = 0, auth_failed = 1, disconnected = 2 };
    enum talkback_result_type { talk_ready = 0, talk_failed = 1, talk_send_failed = 3 };

    struct stream_param {
        int kind = 0; // 0 video facts, 1 the audio announcement
        int width = 0;
        int height = 0;
        std::string encoding_name;
        bool has_audio = false;
        // Of the session so far: video packets lost, and pictures dropped for
        // a loss (damaged, or waiting for the next key frame).
        uint64_t packets_lost = 0;
        uint64_t frames_dropped = 0;
    };

    struct connect_param {
        std::string host;
        std::string port;
        std::string path;
        std::string user;
        std::string password;
        int32_t transport = 0;
        uint8_t frame_rate = 0;
        uint8_t channel = 0;
        uint8_t stream_index = 0;
        bool with_audio = false;
        uint8_t talk_mark = 0;
        bool video_flag_a = false;
        bool video_flag_b = false;
        hl::strand::callback<void(connect_state)> state_callback;
        hl::strand::callback<void(stream_param)> stream_callback;
        // Frame-buffer writers, not owned: every frame when frame_callback is
        // empty; audio frames while a talk handler exists and
        // talk_frame_callback is empty.
        kv_buffer::sync_write *main_writer = nullptr;
        kv_buffer::sync_write *talk_writer = nullptr;
        frame_function frame_callback;
        // Audio frames while a back-channel talk handler exists.
        frame_function talk_frame_callback;
        int32_t session_flags = 0;
        int32_t rtcp_keepalive = 0;
        // A recording to replay (ONVIF replay): SETUP and PLAY require
        // onvif-replay, PLAY asks for Range: clock=<start>-<end> and Scale,
        // and frames carry the recording's wall-clock time from each packet's
        // replay header extension. An empty start is a live stream.
        std::string replay_start; // UTC, as "20240102T030405Z" or with ".123" before the Z
        std::string replay_end;   // empty: to the end of the recording
        double replay_scale = 1.0;
        // The replay address names no times: a server that refuses the
        // onvif-replay requirement is still asked for the clock range in PLAY,
        // the only place that names them.
        bool replay_range_required = false;
    };

    // Talk status of a talk-only session.
    enum talk_status { talk_running = 1, talk_auth_failed = 2, talk_ended = 3 };

    // A talk-only session: the camera's audio track is played and audio
    // handed in through talkonly_send goes out on the back-channel.
    struct connect_param_talk {
        std::string host;
        std::string port;
        std::string path;
        std::string user;
        std::string password;
        int32_t talk_option = 0; // RTP payload type of frames handed in with -1
        uint8_t channel = 0;
        uint8_t stream_index = 0;
        std::function<void(int)> talk_status_callback;
        frame_function talk_audio_callback;
        std::function<void(const std::vector<rtsp_client::backchannel_codec> &)> talk_formats_callback;
    };
};

// session_flags bits
constexpr int32_t kFlagPayloadTypeFilter = 1;
constexpr int32_t kFlagQuickRetry = 2;
// Never answer a challenge with Basic (credentials in clear): Digest only.
constexpr int32_t kFlagNoBasic = 4;

namespace rtsp_client {

// What a session's stream handler counted, readable from any thread.
// What the sessions of one stream learnt of the server, for the next session.
struct server_facts {
    // The server knows tracks by RFC 3986's reading of a Content-Base
    // without its trailing '/', not by the container reading.
    std::atomic<bool> rfc_track_urls{false};
};

struct stream_figures {
    std::atomic<uint64_t> packets_lost{0};   // video and audio packets missing from their sequence
    std::atomic<uint64_t> packets_late{0};   // video and audio packets past their reorder window, or repeated
    std::atomic<uint64_t> frames_dropped{0}; // pictures not handed on for a loss
    std::atomic<uint64_t> frames_delivered{0};
    // pictures handed over when the wait for the packet after them ended
    std::atomic<uint64_t> frames_by_wait{0};
    // the bound of the last such wait, in microseconds
    std::atomic<uint64_t> wait_bound_us{0};
    // waits for a packet missing from a track's sequence ended by their bound
    std::atomic<uint64_t> order_waits_ended{0};
};

enum error_type {
    send_failed = 0,
    bad_reply = 1,
    stream_error = 2,
    io_error = 3,
    timeout = 4,
    reply_mismatch = 5,
    request_refused = 6,
    unauthorized = 7,
    buffer_overflow = 8,
    stopped = 9,
    redirected = 10, // the server named another URL; the owner follows it
};

} // namespace rtsp_client

enum method_type {
    options = 0,
    describe = 1,
    setup_video = 3,
    setup_audio = 4,
    play = 5,
    teardown = 6,
    get_parameter = 9,
    set_parameter = 13,
    rtcp_report = 20,
};

} // namespace rtsp
