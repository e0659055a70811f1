#pragma once
// The receive side of one RTSP session after PLAY: cuts the interleaved byte
// stream into units (RFC 2326 10.12), reads RTP headers (RFC 3550), sorts the
// packets into tracks and assembles whole frames, each a 40-byte frame head
// followed by views into the receive buffer.
#include "nal_packet.h"
#include "rtsp_types.h"
#include "session_description.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rtsp {
namespace rtsp_client {

class request_context;

constexpr std::size_t kFrameHeadBytes = 40;
constexpr std::size_t kRtcpTemplateBytes = 44;

class stream_handler {
public:
    enum codec_kind { codec_h264 = 0, codec_h265 = 1, codec_jpeg = 2 };
    // parse() results below zero
    enum { err_framing = -1, err_rtp_header = -2, err_payload = -3, err_channel = -4 };

    explicit stream_handler(const client_types::connect_param &param);

    // Takes the description and SETUP results; presets the picture size from the
    // description's parameter sets.
    void configure(const request_context &ctx);
    void configure(const session_description &d, const std::string &encoding, int video_rtp, int video_rtcp,
                   uint32_t video_ssrc, int audio_rtp, int audio_rtcp, uint32_t audio_ssrc);

    // Runs over the received bytes data[0, length) until one frame is finished
    // (frame not empty) or more bytes are needed. Returns the offset at which
    // the next read must put its bytes (bytes may have been moved to the front),
    // or a negative error. frame_taken: the caller handed the last frame over.
    int parse(uint8_t *data, std::size_t length, frame_views &frame, bool frame_taken, bool &facts_changed);
    // A picture's possible last packet that waits for the next video packet
    // (only that one tells whether the picture ends there). The session
    // bounds the wait by picture_end_wait(): a camera that sends nothing
    // after it would hold the picture until it sends again.
    bool video_waits() const { return m_video_waiting; }
    // How long the wait in progress for the packet after a picture may
    // last. Where only the next packet tells a picture's end (a camera that
    // never marks, one seen to mark every slice, a marked key picture before
    // the marker is known to end pictures): half the stream's frame gap, so
    // that such a picture is handed over before the next one is due, not one
    // frame late; kMaxPictureEndWaitUs while the gap is unknown, and never
    // more. Such a picture is never handed over at its last slice: nothing in
    // that slice tells it is the last (a slice header names only where the
    // slice begins, how much of the picture it holds shows in its coded data,
    // and such a camera's marker is on every slice), so its end is known at
    // the next packet, the next picture's first, or at this bound, whichever
    // comes first: each picture of a camera that marks every slice and sends
    // its pictures one frame gap apart comes about half a frame gap (20 ms
    // at 25 pictures a second) after its last slice. An unmarked slice end of a camera that marks its pictures' ends
    // is, but for a camera that leaves some ends unmarked, a slice inside a
    // picture whose next slice is on its way: it waits at least two frame
    // gaps and kMinSliceWaitUs, so that a link that stalls for a
    // retransmission does not cut the picture (see slice_wait_us). Both
    // double once a wait has ended before a later packet of its picture came
    // (a link that stalls inside pictures longer still), and come back down
    // by one doubling after each run of about ten seconds of pictures with
    // no late slice (see clean_run_pictures).
    int64_t picture_end_wait_us() const;
    // The time between pictures in microseconds: the median of the last
    // steps of the video timestamps between pictures, else the session
    // description's frame rate; 0 while neither is known.
    int64_t frame_gap_us() const;
    static constexpr int64_t kMaxPictureEndWaitUs = 250000;
    static constexpr int64_t kMinPictureEndWaitUs = 5000;
    static constexpr int64_t kMinSliceWaitUs = 300000;
    static constexpr int64_t kMaxSliceWaitUs = 8000000;
    // Counts the waits: a new one has another value.
    uint32_t video_wait_serial() const { return m_video_wait_serial; }
    // Takes the waiting packet as though no video packet followed it, so the
    // picture ends with it. The bytes stay where they are (a read may be
    // filling the buffer after data[length)); the result is parse's, and
    // frame_taken is as there.
    int take_waiting_video(uint8_t *data, std::size_t length, frame_views &frame, bool &facts_changed,
                           bool frame_taken = false);
    // Packets after a gap in a track's sequence, kept in its reorder window
    // for the missing one to come out of its turn: the session bounds the
    // wait by order_wait_us(), since a stream that pauses right after a gap
    // held them until it had sent a window's worth more.
    bool order_waits() const { return m_order_waiting; }
    uint32_t order_wait_serial() const { return m_order_wait_serial; }
    // The packet a server sent out of its turn comes among the next few, a
    // pause of the stream is no reason to wait longer for it: as long as a
    // picture's end waits where only the next packet tells it.
    int64_t order_wait_us() const { return half_gap_wait_us(); }
    // Takes the packets kept after a gap as though the missing ones were
    // lost; called until it hands over no frame. As take_waiting_video.
    int take_past_gaps(uint8_t *data, std::size_t length, frame_views &frame, bool &facts_changed,
                       bool frame_taken = false);

    // The receiver report of one track, RFC 3550 6.4.2, with an SDES CNAME.
    void build_rtcp_rr_pack(std::vector<uint8_t> &out, bool first_track);
    const std::string &cname() const { return m_cname; }
    // The head of the frame last built, for the session's hand-off fields.
    uint8_t *frame_head() { return m_head.data(); }

    uint16_t width = 0;
    uint16_t height = 0;

    // Video and audio packets wait for the ones before them, at most this many.
    static constexpr std::size_t kReorderWindow = 8;
    // RFC 3550 A.1: a jump further back than this is a restart of the numbering.
    static constexpr int kMaxMisorder = 100;
    static constexpr uint16_t kMaxDropout = 3000;
    // RTP packets of video and audio missing from their sequence, and those
    // past their reorder window or repeated.
    uint64_t packets_lost = 0;
    uint64_t packets_late = 0;
    uint64_t frames_dropped = 0;
    // Pictures handed over because the wait for the packet after them ended.
    uint64_t frames_by_wait = 0;
    // RFC 3550 A.1 (MIN_SEQUENTIAL): a source other than the one a track was
    // set up with is followed after this many packets in sequence on the
    // track's channel, with none of the old source between them.
    static constexpr int kNewSourcePackets = 2;
    // Units taken into the stream (packets of a followed source, RTCP,
    // messages of the server): what counts as a live stream. Packets a filter
    // skips do not.
    uint64_t units_accepted = 0;

    // A request the server sent between packets (RFC 2326 section 10), read
    // whole and skipped; the session answers it.
    struct server_request {
        std::string method;
        std::string cseq;
        std::string location;
    };
    std::vector<server_request> server_requests;
    // A reply between packets (to a keep-alive), read whole and skipped.
    struct server_reply {
        std::string status;
        std::string cseq;
        std::string www_authenticate;
    };
    std::vector<server_reply> server_replies;

private:
    struct unit {
        uint32_t payload = 0; // first byte after the 4-byte interleave header
        uint32_t end = 0;
        uint32_t next = 0;
        int channel = -1;
    };
    struct piece {
        uint8_t kind = 0; // 0 continuation, 1 whole NAL unit, 2 first fragment
        uint32_t offset = 0;
        uint32_t length = 0;
        uint8_t header[2] = {0, 0};
    };
    // Reception of one RTP source (RFC 3550 A.1, A.3) and its last sender
    // report (A.8), for the receiver reports.
    struct source_stats {
        bool started = false;
        uint16_t max_seq = 0;
        uint32_t cycles = 0; // wraps counted in units of 65536
        uint32_t base_seq = 0;
        uint32_t received = 0;
        uint32_t expected_prior = 0;
        uint32_t received_prior = 0;
        uint32_t lsr = 0;
        bool has_sr = false;
        int64_t sr_arrival_us = 0; // steady clock
        void update(uint16_t seq);
        uint32_t extended_max() const { return cycles + max_seq; }
    };
    struct held_unit {
        unit u;
        uint16_t seq = 0;
    };
    // The packets of one track put back in sequence order (RFC 3550 A.1).
    struct reorder_window {
        std::vector<held_unit> held;
        bool started = false;
        uint16_t next = 0;
        bool resync = false; // the numbering started anew
        // Keeps a packet until its turn; one whose place has passed or that is
        // held already is counted late and dropped.
        void hold(const unit &u, uint16_t seq, uint64_t &late);
        // The next packet in sequence; when it is missing and the window is
        // full (or past_gaps: its wait has ended), the nearest one after the gap.
        bool take_ready(unit &u, bool past_gaps);
        // Packets are held, and none is the next in sequence.
        bool waits_past_gap() const;
        // The packet of seq is taken: the packets missing before it are
        // counted lost; true after a gap or a new numbering.
        bool note(uint16_t seq, uint64_t &lost);
    };
    struct track_clock {
        bool started = false;
        bool new_source = false; // the next timestamp starts a numbering of its own
        uint32_t last = 0;
        int64_t extended = 0;
        int64_t step = 0; // the last forward step
        int64_t unwrap(uint32_t ts);
    };
    // A source other than a track's, on the track's channel, on probation.
    struct source_probation {
        uint32_t ssrc = 0;
        uint16_t next_seq = 0;
        int count = 0;
        // Its packets so far, kept in the buffer: once the source is
        // followed they are taken as its first ones.
        std::vector<unit> units;
    };

    int parse_units(uint8_t *data, std::size_t length, frame_views &frame, bool frame_taken, bool &facts_changed);
    int scan_unit(unit &u);
    // 1 a message head skipped (and a request recorded), 0 more bytes needed, -1 not a message.
    int skip_message(const uint8_t *p, bool request);
    int next_accepted_unit(unit &u);
    bool accepted(const unit &u) const;
    bool payload_type_passes(const unit &u) const;
    // A unit of another source on a track's channel: true once that source
    // has passed its probation and the track follows it.
    bool follows_new_source(const unit &u);
    // An RTP unit on a track's channel whose SSRC is not the one the track
    // follows (the SETUP's, or else the first one seen).
    bool from_other_source(const unit &u);
    void note_current_source(const unit &u);
    // False when the next video unit is not in the buffer yet.
    bool peek_video_boundary(const unit &cur);
    bool begins_non_idr_slice(const uint8_t *payload, uint32_t n) const;
    uint32_t compact();
    bool parse_rtp_header();

    int on_audio_unit(frame_views &frame);
    // 1 a frame finished, 0 more packets needed, kVideoWaits the unit waits
    // in its window for the next video unit, below zero an error.
    static constexpr int kVideoWaits = 2;
    int on_video_unit(frame_views &frame, bool &facts_changed);
    // How the current packet's end of a picture depends on the next video
    // packet: not at all, looked at when it is already here, or waited for.
    enum next_need { next_unneeded, next_if_here, next_awaited };
    next_need end_needs_next_unit() const;
    void note_video_sequence();
    void begin_access_unit();
    void drop_access_unit(uint32_t release_to);
    void release(uint32_t next);
    void read_sender_reports(bool video);
    void note_slice(const uint8_t *nal_header);
    // Whether a NAL header (or the slice an FU or aggregation payload
    // carries) is of a picture others refer to.
    bool is_reference(const uint8_t *nal_header) const;
    bool carries_reference(const uint8_t *p, uint32_t n) const;
    bool starts_picture() const;
    bool starts_picture(const uint8_t *p, uint32_t n) const;
    // A later slice of a picture (not its first one), or a part of one.
    bool continues_picture(const uint8_t *p, uint32_t n) const;
    // What the packet after a marked slice end tells of the camera's marker.
    void judge_marker();
    void note_taken_video();
    // A marked end of a key picture ends it without a wait for the next packet.
    bool marker_trusted() const { return !m_marker_inside_pictures && (m_p_after_i || m_marker_ends_pictures); }
    bool on_video_packet(frame_views &frame, bool &finished, bool &facts_changed);
    bool on_nal_packet(bool &finished, bool &facts_changed);
    // The parameter sets an aggregation packet brought so far: the first of
    // each kind is kept, and an SPS whose picture size cannot be read is passed over.
    struct aggregation_sets {
        bool vps = false, sps = false, pps = false;
    };
    bool add_whole_nal(uint32_t offset, uint32_t size, bool &ends_picture, char &type, bool &facts_changed,
                       aggregation_sets *aggregation = nullptr);
    bool on_jpeg_packet(bool &finished, bool &facts_changed);
    bool on_audio_packet(frame_views &frame);
    void start_frame();
    void build_frame(frame_views &frame, bool audio);
    void fill_frame_head(bool audio);
    void store_report_source(bool video);

    // configuration
    int m_codec = codec_h264;
    std::string m_encoding;
    int m_video_rtp = 0, m_video_rtcp = 1, m_audio_rtp = 2, m_audio_rtcp = 3;
    uint32_t m_video_ssrc = 0, m_audio_ssrc = 0;
    int m_video_pt = -1, m_audio_pt = -1;
    int32_t m_flags = 0;
    bool m_audio_enabled = false;
    int m_audio_codec = 0;
    uint32_t m_audio_rate = 8000;
    uint32_t m_audio_channels = 1;
    int m_audio_bits = 16;
    std::string m_audio_fmtp;

    // stream position
    uint8_t *m_data = nullptr;
    std::size_t m_length = 0;
    uint32_t m_scan = 0;
    uint32_t m_consumed = 0;
    unit m_cur;
    bool m_timestamp_changes = true;
    bool m_next_is_non_idr = false;
    bool m_next_continues = false;      // it is a later slice of the current packet's picture
    bool m_frame_pending = false;
    bool m_peeking = false;
    bool m_next_seen = false;    // the look-ahead found the next video packet
    bool m_video_waiting = false;
    uint32_t m_video_wait_serial = 0;
    bool m_take_waiting = false;
    bool m_order_waiting = false;
    uint32_t m_order_wait_serial = 0;
    bool m_take_past_gaps = false;
    bool m_ending_by_wait = false;
    bool m_keep_bytes = false;
    // A picture handed over without a look at the packet after it (the wait
    // ended, or the marker was trusted with nothing after it yet): packets
    // of its timestamp that come after it have no picture to join.
    bool m_taken_unseen = false;
    bool m_taken_by_wait = false;
    uint32_t m_taken_ts = 0;

    // the stream's frame gap: the description's rate, and the last forward
    // steps of the timestamps between pictures (90 kHz ticks)
    double m_described_rate = 0;
    static constexpr std::size_t kGapSteps = 8;
    std::array<uint32_t, kGapSteps> m_gap_steps{};
    std::size_t m_gap_count = 0;
    bool m_gap_last_known = false;
    uint32_t m_gap_last_ts = 0;
    // waits that ended before a later packet of their picture came: each doubles the bound
    int m_wait_doublings = 0;
    static constexpr int kMaxWaitDoublings = 6;
    // pictures ended since the last late slice, or since a doubling was undone
    uint32_t m_clean_pictures = 0;
    uint32_t clean_run_pictures() const;
    void note_clean_picture();
    // the wait in progress is for an unmarked slice end of a camera that marks its pictures' ends
    bool m_waiting_for_slice = false;
    void note_picture_step();
    int64_t half_gap_wait_us() const;
    int64_t slice_wait_us() const;

    // the current RTP packet
    uint32_t m_payload = 0;
    uint32_t m_payload_end = 0;
    bool m_marker = false;
    uint32_t m_timestamp = 0;
    uint32_t m_sequence = 0;
    uint32_t m_ssrc = 0;

    // the frame being assembled
    std::vector<piece> m_pieces;
    uint32_t m_frame_size = 0;
    char m_frame_type = 0;
    bool m_awaiting_type = true;
    bool m_p_after_i = false;
    // A marked slice end was followed by the next picture (another timestamp,
    // or a picture's first slice on the same one): the camera marks its
    // pictures' ends. Followed by a later slice of the same picture: it marks
    // slices, and its marker never ends a picture by itself.
    bool m_marker_ends_pictures = false;
    bool m_marker_inside_pictures = false;
    // the video packet taken last: a marked slice end, its timestamp and sequence number
    bool m_prev_marked_end = false;
    uint32_t m_prev_ts = 0;
    uint16_t m_prev_seq = 0;
    bool m_last_was_i = false;
    std::vector<uint8_t> m_vps, m_sps, m_pps;
    std::array<uint8_t, 1024> m_jpeg_header{};
    std::size_t m_jpeg_header_len = 0;
    uint32_t m_video_count = 0, m_audio_count = 0;
    std::string m_adts;
    std::array<uint8_t, 4> m_audio_prefix{};
    std::array<uint8_t, kFrameHeadBytes> m_head{};
    track_clock m_video_clock, m_audio_clock;
    int64_t m_frame_ts = 0;

    // reorder windows and loss
    reorder_window m_video_order;
    reorder_window m_audio_order;
    source_stats m_video_stats, m_audio_stats;
    source_probation m_video_probation, m_audio_probation;
    // The source each track follows; unknown until a SETUP names one or a
    // first packet comes.
    struct followed_source {
        bool known = false;
        uint32_t ssrc = 0;
    };
    followed_source m_video_source, m_audio_source;
    // the access unit (picture) being assembled
    bool m_au_open = false;
    uint32_t m_au_ts = 0;
    bool m_au_damaged = false;
    bool m_au_slice_seen = false;
    bool m_au_reference = false;
    bool m_nal_open = false;     // a fragmented NAL unit began and has not ended
    bool m_damage_next = false;  // the picture after a gap may lack its start
    bool m_need_key = false;     // pictures wait for the next key frame
    // the ONVIF replay extension of the current packet and of the picture
    static constexpr uint32_t kReplayExtension = 0xABAC;
    bool m_replay_times = false; // a replay session: frames are dated by the extension
    bool m_packet_has_replay_time = false;
    uint64_t m_packet_replay_ntp = 0;
    bool m_au_has_replay_time = false;
    uint64_t m_au_replay_ntp = 0;

    std::array<uint8_t, kRtcpTemplateBytes> m_video_report{};
    std::array<uint8_t, kRtcpTemplateBytes> m_audio_report{};
    std::string m_cname;
};

} // namespace rtsp_client
} // namespace rtsp
