#include "stream_handler.h"

#include "digest_client.h"
#include "jpeg_audio.h"
#include "request_context.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace rtsp {
namespace rtsp_client {

namespace {

constexpr uint8_t kInterleaveMarker = 0x24;
constexpr int kRtspInStreamChannel = 82; // 'R' of a reply that arrives between packets
constexpr int kBackchannelRtp = 4;
constexpr std::size_t kRtpHeaderBytes = 12;
constexpr uint32_t kVideoClockHz = 90000;
constexpr uint32_t kDefaultAudioRate = 8000;
constexpr uint32_t kMaxUnitOffset = 0x7FFFFFFF;
constexpr std::size_t kMaxMethodBytes = 32;
const uint8_t kStartCode[4] = {0, 0, 0, 1};
// How far behind the stream a new source's probation packets are kept.
constexpr uint32_t kMaxProbationBytes = 256 * 1024;

// The start code to put in front of bytes that may already begin with one:
// none behind 00 00 00 01, the one byte 00 behind 00 00 01, else 00 00 00 01.
std::size_t start_code_length(const uint8_t *p, std::size_t n)
{
    if (n >= 4 && std::memcmp(p, kStartCode, 4) == 0)
        return 0;
    if (n >= 3 && std::memcmp(p, kStartCode + 1, 3) == 0)
        return 1;
    return 4;
}

uint32_t be32(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
void put_be32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
void put_le(uint8_t *p, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The steady clock in microseconds: a sender report's arrival and its delay since.
int64_t steady_now_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t random_u32()
{
    uint32_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(&v), sizeof v) != 1)
        v = static_cast<uint32_t>(std::time(nullptr)) ^ 0x5A5A5A5Au;
    return v;
}

// RFC 7022: a short-term persistent CNAME of 96 random bits. The login name
// told every camera who runs the client, and two clients of the same user
// sent the same CNAME, which a server takes as one participant.
std::string random_cname()
{
    unsigned char bits[12];
    if (RAND_bytes(bits, sizeof bits) != 1)
        for (auto &b : bits)
            b = static_cast<unsigned char>(random_u32());
    return digest_client::base64_encode(bits, sizeof bits, false);
}

void init_report(std::array<uint8_t, kRtcpTemplateBytes> &t, int channel, uint32_t ssrc)
{
    t.fill(0);
    t[0] = kInterleaveMarker;
    t[1] = static_cast<uint8_t>(channel);
    t[4] = 0x81; // V=2, one report block
    t[5] = 201;  // RR
    t[6] = 0;
    t[7] = 7;
    put_be32(&t[8], ssrc);
    // The report block is filled from the reception figures when it is sent.
    t[36] = 0x81; // SDES, one chunk
    t[37] = 202;
    put_be32(&t[40], ssrc);
}

// UTC seconds and microseconds as the local wall clock, in microseconds.
uint64_t as_local_us(time_t t, uint64_t us)
{
    tm utc{};
    gmtime_r(&t, &utc);
    utc.tm_isdst = -1;
    const time_t m = mktime(&utc);
    const int64_t local_s = 2 * static_cast<int64_t>(t) - static_cast<int64_t>(m);
    return static_cast<uint64_t>(local_s) * 1000000u + us;
}

// NTP time (seconds since 1900 and a binary fraction) as the local wall clock.
uint64_t ntp_as_local_us(uint64_t ntp)
{
    constexpr uint64_t kNtpToUnix = 2208988800u;
    const uint64_t seconds = ntp >> 32;
    const uint64_t us = ((ntp & 0xFFFFFFFFu) * 1000000u) >> 32;
    return as_local_us(static_cast<time_t>(seconds > kNtpToUnix ? seconds - kNtpToUnix : 0), us);
}

uint64_t local_wall_clock_us()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return as_local_us(tv.tv_sec, static_cast<uint64_t>(tv.tv_usec));
}

} // namespace

int64_t stream_handler::track_clock::unwrap(uint32_t ts)
{
    if (!started) {
        started = true;
        extended = ts;
    } else if (new_source) {
        // A new source draws its timestamps from a base of its own (RFC
        // 3550 5.1): its media time goes on from the old source's.
        new_source = false;
        extended += step;
    } else {
        const int32_t d = static_cast<int32_t>(ts - last);
        if (d > 0)
            step = d;
        extended += d;
    }
    last = ts;
    return extended;
}

stream_handler::stream_handler(const client_types::connect_param &param)
    : m_flags(param.session_flags), m_audio_enabled(param.with_audio), m_cname(random_cname())
{
    init_report(m_video_report, 1, random_u32());
    init_report(m_audio_report, 3, random_u32());
}

void stream_handler::configure(const request_context &ctx)
{
    configure(ctx.description, ctx.description.video_encoding, ctx.video_track.rtp_channel,
              ctx.video_track.rtcp_channel, ctx.video_track.ssrc, ctx.audio_track.rtp_channel,
              ctx.audio_track.rtcp_channel, ctx.audio_track.ssrc);
    // Also a replay whose server refused onvif-replay but was asked the clock
    // range in PLAY: packets that carry the replay extension are dated by it.
    m_replay_times = ctx.replaying() || (ctx.param.replay_range_required && !ctx.param.replay_start.empty());
}

void stream_handler::configure(const session_description &d, const std::string &encoding, int video_rtp,
                               int video_rtcp, uint32_t video_ssrc, int audio_rtp, int audio_rtcp,
                               uint32_t audio_ssrc)
{
    m_encoding = encoding;
    m_codec = encoding == "JPEG" ? codec_jpeg : encoding == "H265" ? codec_h265 : codec_h264;
    m_video_rtp = video_rtp;
    m_video_rtcp = video_rtcp;
    m_video_ssrc = video_ssrc;
    m_audio_rtp = audio_rtp;
    m_audio_rtcp = audio_rtcp;
    m_audio_ssrc = audio_ssrc;
    m_video_source = followed_source{video_ssrc != 0, video_ssrc};
    m_audio_source = followed_source{audio_ssrc != 0, audio_ssrc};
    // Receiver reports go on the RTCP channels the SETUP replies granted.
    m_video_report[1] = static_cast<uint8_t>(video_rtcp);
    m_audio_report[1] = static_cast<uint8_t>(audio_rtcp);
    m_video_pt = d.video_payload_type;
    m_audio_pt = d.audio_payload_type;
    m_audio_codec = d.audio_codec;
    m_audio_rate = d.audio_clock_rate;
    m_audio_channels = d.audio_channels;
    m_audio_bits = d.audio_bits_per_sample == 0 ? 16 : d.audio_bits_per_sample;
    m_audio_fmtp = d.audio_fmtp;
    m_described_rate = d.video_frame_rate;
    if (m_audio_rate == 0)
        m_audio_rate = kDefaultAudioRate;
    else if (m_audio_rate < 100)
        m_audio_rate *= 1000; // a rate written in kHz
    m_vps.assign(d.vps.begin(), d.vps.end());
    m_sps.assign(d.sps.begin(), d.sps.end());
    m_pps.assign(d.pps.begin(), d.pps.end());
    uint16_t w = 0;
    uint16_t h = 0;
    if (m_sps.size() > 2) {
        const bool ok = m_codec == codec_h265 ? codec::h265::sps_size(m_sps.data() + 2, m_sps.size() - 2, w, h)
                                              : codec::h264::sps_size(m_sps.data() + 1, m_sps.size() - 1, w, h);
        if (ok) {
            width = w;
            height = h;
        }
    }
}

// ---- units ---------------------------------------------------------------

int stream_handler::scan_unit(unit &u)
{
    for (;;) {
        if (m_scan > m_length || m_length - m_scan < 4)
            return 0;
        const uint8_t *p = m_data + m_scan;
        if (p[0] == kInterleaveMarker) {
            const uint32_t len = (static_cast<uint32_t>(p[2]) << 8) | p[3];
            if (m_length - m_scan < 4u + len)
                return 0;
            u.payload = m_scan + 4;
            u.end = u.next = m_scan + 4 + len;
            u.channel = p[1];
            return 1;
        }
        // A reply to a keep-alive, or a request of the server, between packets.
        // A server may ask (GET_PARAMETER, SET_PARAMETER, ANNOUNCE...): taking
        // its request for broken framing would end live view and recording
        // each time it asks, and leave the request unanswered.
        const bool reply = std::memcmp(p, "RTSP", 4) == 0;
        const int r = skip_message(p, !reply);
        if (r <= 0)
            return r;
    }
}

int stream_handler::skip_message(const uint8_t *p, bool request)
{
    const std::size_t avail = m_length - m_scan;
    std::size_t i = 0;
    if (request) {
        // A method token of capital letters and '_' and a space, or no message at all.
        while (i < avail && i <= kMaxMethodBytes && ((p[i] >= 'A' && p[i] <= 'Z') || p[i] == '_'))
            ++i;
        if (i == 0 || i > kMaxMethodBytes || (i < avail && p[i] != ' '))
            return -1;
        if (i == avail)
            return 0;
    }
    const char *text = reinterpret_cast<const char *>(p);
    const std::size_t head = helper::head_length(text, avail);
    if (head == 0)
        return avail > helper::header_parser::kMaxHeadBytes ? -1 : 0;
    const std::size_t body = helper::content_length(text, head, kMaxUnitOffset);
    if (m_scan + head + body > kMaxUnitOffset)
        return -1;
    if (!request && !m_peeking) {
        helper::header_parser parser;
        std::size_t consumed = 0;
        if (parser.parse(text, head, true, consumed) == helper::header_parser::good)
            server_replies.push_back({parser.header("status_code"), parser.header("cseq"),
                                      parser.header("www-authenticate")});
    }
    if (request && !m_peeking) {
        helper::header_parser parser;
        std::size_t consumed = 0;
        server_request sr;
        if (parser.parse(text, head, false, consumed) == helper::header_parser::good) {
            sr.method = parser.header("method");
            sr.cseq = parser.header("cseq");
            sr.location = parser.header("location");
        } else {
            sr.method.assign(text, i);
        }
        server_requests.push_back(sr);
    }
    m_scan += static_cast<uint32_t>(head + body);
    if (!m_peeking)
        ++units_accepted; // the server speaks: the session is alive
    return 1;
}

bool stream_handler::payload_type_passes(const unit &u) const
{
    if (!(m_flags & kFlagPayloadTypeFilter))
        return true;
    const int pt = m_data[u.payload + 1] & 0x7F;
    return pt == m_video_pt || pt == m_audio_pt;
}

bool stream_handler::accepted(const unit &u) const
{
    const bool rtp = u.channel == m_video_rtp || u.channel == m_audio_rtp || u.channel == kBackchannelRtp;
    if (!rtp || u.end - u.payload < kRtpHeaderBytes)
        return true; // RTCP and short units are judged when they are processed
    const uint8_t *p = m_data + u.payload;
    if (m_video_ssrc != 0) {
        const uint32_t s = be32(p + 8);
        if (s != m_video_ssrc && !(m_audio_enabled && (m_audio_ssrc == 0 || s == m_audio_ssrc)))
            return false;
    }
    return payload_type_passes(u);
}

// A packet of the source a track follows ends the probation of another one:
// two sources at once on a channel never take turns.
void stream_handler::note_current_source(const unit &u)
{
    if (u.end - u.payload < kRtpHeaderBytes)
        return;
    const uint32_t s = be32(m_data + u.payload + 8);
    if (u.channel == m_video_rtp && m_video_source.known && s == m_video_source.ssrc)
        m_video_probation = source_probation();
    else if (u.channel == m_audio_rtp && m_audio_source.known && s == m_audio_source.ssrc)
        m_audio_probation = source_probation();
}

// Without an ssrc in the SETUP reply (or with none in the audio one) every
// SSRC passes the filter: a new one must still start its own numbering and
// timestamps, or its media time would be reckoned from the old source's.
bool stream_handler::from_other_source(const unit &u)
{
    const bool video = u.channel == m_video_rtp;
    const bool audio = u.channel == m_audio_rtp && m_audio_enabled;
    if ((!video && !audio) || u.end - u.payload < kRtpHeaderBytes)
        return false;
    const uint32_t s = be32(m_data + u.payload + 8);
    followed_source &f = video ? m_video_source : m_audio_source;
    if (!f.known) {
        if (!m_peeking)
            f = followed_source{true, s};
        return false;
    }
    return s != f.ssrc;
}

// A camera takes a new SSRC when its encoder restarts or is set up anew (RFC
// 3550 8.2): held to the SETUP's ssrc, the track would skip every packet from
// then on and the picture would stop while the session stays up.
bool stream_handler::follows_new_source(const unit &u)
{
    const bool video = u.channel == m_video_rtp;
    const bool audio = u.channel == m_audio_rtp && m_audio_enabled;
    if ((!video && !audio) || u.end - u.payload < kRtpHeaderBytes || !payload_type_passes(u))
        return false;
    const uint8_t *p = m_data + u.payload;
    const uint32_t s = be32(p + 8);
    const uint16_t seq = static_cast<uint16_t>((p[2] << 8) | p[3]);
    source_probation &pr = video ? m_video_probation : m_audio_probation;
    if (pr.count > 0 && s == pr.ssrc && seq == pr.next_seq) {
        ++pr.count;
    } else {
        pr.ssrc = s;
        pr.count = 1;
        pr.units.clear();
    }
    pr.next_seq = static_cast<uint16_t>(seq + 1);
    if (pr.count < kNewSourcePackets) {
        pr.units.push_back(u);
        return false;
    }
    // Followed: its numbering, its reception figures and its timestamps are
    // its own; the picture goes on from its next key frame. A filter the
    // SETUP set follows it; none is set where the SETUP named no ssrc.
    uint32_t &filter = video ? m_video_ssrc : m_audio_ssrc;
    if (filter != 0)
        filter = s;
    (video ? m_video_source : m_audio_source) = followed_source{true, s};
    reorder_window &w = video ? m_video_order : m_audio_order;
    w.started = false;
    w.resync = true;
    // The packets of the probation are the source's first: dropped, the
    // first 20 ms of sound after each change were lost and the sound's time
    // ran that much early.
    for (const unit &e : pr.units) {
        const uint8_t *q = m_data + e.payload;
        w.hold(e, static_cast<uint16_t>((q[2] << 8) | q[3]), packets_late);
        ++units_accepted;
    }
    (video ? m_video_stats : m_audio_stats) = source_stats();
    (video ? m_video_clock : m_audio_clock).new_source = true;
    if (video)
        m_gap_last_known = false; // its timestamps start from a base of their own
    pr = source_probation();
    return true;
}

int stream_handler::next_accepted_unit(unit &u)
{
    for (;;) {
        const int r = scan_unit(u);
        if (r <= 0)
            return r;
        m_scan = u.next;
        if (accepted(u) && !from_other_source(u)) {
            if (!m_peeking) {
                note_current_source(u);
                ++units_accepted;
            }
            return 1;
        }
        // Looking ahead takes nothing: a unit is judged once, when it is taken.
        if (!m_peeking && follows_new_source(u)) {
            ++units_accepted;
            return 1;
        }
    }
}

// Whether an RTP payload begins a non-IDR slice: a whole one, or the first
// fragment of one (a P slice of a large picture is sent in fragments).
bool stream_handler::begins_non_idr_slice(const uint8_t *p, uint32_t n) const
{
    if (m_codec == codec_h265) {
        int type = (p[0] >> 1) & 0x3F;
        if (type == 49 && n >= 3)
            type = p[2] & 0x3F;
        return type <= 9;
    }
    int type = p[0] & 0x1F;
    if (type == 28 && n >= 2)
        type = p[1] & 0x1F;
    return type == 1;
}

// Looks ahead, without taking anything, for the next packet of the video
// channel: whether it starts a new picture (another timestamp) and whether it
// is a non-IDR slice. False when it has not arrived yet: the marker bit alone
// cannot end a key picture whose every slice carries it, and a picture split
// wherever a read happened to end would reach the decoder as two.
bool stream_handler::peek_video_boundary(const unit &cur)
{
    m_timestamp_changes = true;
    m_next_is_non_idr = false;
    m_next_continues = false;
    const uint32_t saved = m_scan;
    // The next packet in sequence may already wait in the reorder window.
    for (const held_unit &h : m_video_order.held) {
        if (h.seq != static_cast<uint16_t>(m_sequence + 1) || h.u.end - h.u.payload <= kRtpHeaderBytes ||
            cur.end - cur.payload < kRtpHeaderBytes)
            continue;
        m_timestamp_changes = be32(m_data + h.u.payload + 4) != be32(m_data + cur.payload + 4);
        m_next_is_non_idr =
            begins_non_idr_slice(m_data + h.u.payload + kRtpHeaderBytes, h.u.end - h.u.payload - kRtpHeaderBytes);
        m_next_continues = !m_timestamp_changes && continues_picture(m_data + h.u.payload + kRtpHeaderBytes,
                                                                     h.u.end - h.u.payload - kRtpHeaderBytes);
        m_next_seen = true;
        return true;
    }
    // A packet of the video channel already waiting in the window, out of
    // its turn, is the next one there too.
    bool found = !m_video_order.held.empty();
    m_peeking = true; // a request seen ahead is recorded when the scan reaches it
    unit n;
    int r = 0;
    while ((r = next_accepted_unit(n)) == 1) {
        if (n.channel != m_video_rtp)
            continue;
        found = true;
        if (n.end - n.payload > kRtpHeaderBytes && cur.end - cur.payload >= kRtpHeaderBytes) {
            m_timestamp_changes = be32(m_data + n.payload + 4) != be32(m_data + cur.payload + 4);
            m_next_is_non_idr =
                begins_non_idr_slice(m_data + n.payload + kRtpHeaderBytes, n.end - n.payload - kRtpHeaderBytes);
            m_next_continues = !m_timestamp_changes && continues_picture(m_data + n.payload + kRtpHeaderBytes,
                                                                         n.end - n.payload - kRtpHeaderBytes);
        }
        m_next_seen = true;
        break;
    }
    m_peeking = false;
    m_scan = saved;
    // Broken framing ahead is met, and reported, when the scan reaches it.
    return found || r < 0;
}

uint32_t stream_handler::compact()
{
    const uint32_t kept = static_cast<uint32_t>(m_length - m_consumed);
    std::memmove(m_data, m_data + m_consumed, kept);
    m_scan -= m_consumed;
    for (piece &p : m_pieces)
        p.offset -= m_consumed;
    for (reorder_window *w : {&m_video_order, &m_audio_order})
        for (held_unit &h : w->held) {
            h.u.payload -= m_consumed;
            h.u.end -= m_consumed;
            h.u.next -= m_consumed;
        }
    for (source_probation *pr : {&m_video_probation, &m_audio_probation})
        for (unit &u : pr->units) {
            u.payload -= m_consumed;
            u.end -= m_consumed;
            u.next -= m_consumed;
        }
    m_consumed = 0;
    m_length = kept;
    return kept;
}

bool stream_handler::parse_rtp_header()
{
    const uint8_t *p = m_data + m_cur.payload;
    uint32_t size = m_cur.end - m_cur.payload;
    if (size < kRtpHeaderBytes + 1 || (p[0] >> 6) != 2)
        return false;
    uint32_t start = kRtpHeaderBytes;
    if (p[0] & 0x20) {
        const uint32_t pad = p[size - 1];
        if (pad >= size - start)
            return false;
        size -= pad;
    }
    start += 4u * (p[0] & 0x0F);
    if (start >= size)
        return false;
    m_packet_has_replay_time = false;
    if (p[0] & 0x10) {
        if (start + 4 > size)
            return false;
        const uint32_t profile = (static_cast<uint32_t>(p[start]) << 8) | p[start + 1];
        const uint32_t words = (static_cast<uint32_t>(p[start + 2]) << 8) | p[start + 3];
        // The ONVIF replay extension: the NTP time of the recording, then
        // flags and the PLAY's CSeq.
        if (profile == kReplayExtension && words >= 3 && start + 4 + 4 * words <= size) {
            m_packet_has_replay_time = true;
            m_packet_replay_ntp = (static_cast<uint64_t>(be32(p + start + 4)) << 32) | be32(p + start + 8);
        }
        start += 4 + 4 * words;
        if (start >= size)
            return false;
    }
    m_marker = (p[1] & 0x80) != 0;
    m_sequence = (static_cast<uint32_t>(p[2]) << 8) | p[3];
    m_timestamp = be32(p + 4);
    m_ssrc = be32(p + 8);
    m_payload = m_cur.payload + start;
    m_payload_end = m_cur.payload + size;
    return true;
}

// Fixed loss fields and a sequence number always in cycle 1 told a camera
// that watches its reports of losses that never happened, and hid the real
// ones: the figures are kept as RFC 3550 A.1 and A.3 count them.
void stream_handler::source_stats::update(uint16_t seq)
{
    if (!started) {
        started = true;
        base_seq = seq;
        max_seq = seq;
        cycles = 0;
        received = 1;
        return;
    }
    ++received;
    const uint16_t delta = static_cast<uint16_t>(seq - max_seq);
    if (delta < kMaxDropout) {
        if (seq < max_seq)
            cycles += 65536; // the sequence wrapped
        max_seq = seq;
    } else if (delta <= 65536 - kMaxMisorder) {
        // A jump this far is a new numbering: counted from here.
        base_seq = seq;
        max_seq = seq;
        cycles = 0;
        received = 1;
        expected_prior = 0;
        received_prior = 0;
    } // else a late or repeated packet
}

void stream_handler::store_report_source(bool video)
{
    auto &t = video ? m_video_report : m_audio_report;
    put_be32(&t[12], m_ssrc);
    (video ? m_video_stats : m_audio_stats).update(static_cast<uint16_t>(m_sequence));
}

// RTCP from the server: the last sender report of each source gives LSR and
// the time it arrived for DLSR (RFC 3550 6.4.1, A.8). Left at 0, they kept a
// camera from measuring the round trip it adapts its sending to.
void stream_handler::read_sender_reports(bool video)
{
    const uint8_t *p = m_data + m_cur.payload;
    uint32_t n = m_cur.end - m_cur.payload;
    while (n >= 4 && (p[0] >> 6) == 2) {
        const uint32_t len = 4u * ((static_cast<uint32_t>(p[2]) << 8 | p[3]) + 1);
        if (len > n)
            break;
        if (p[1] == 200 && len >= 28) {
            source_stats &st = video ? m_video_stats : m_audio_stats;
            st.lsr = be32(p + 10);
            st.has_sr = true;
            st.sr_arrival_us = steady_now_us();
        }
        p += len;
        n -= len;
    }
}

int stream_handler::parse(uint8_t *data, std::size_t length, frame_views &frame, bool frame_taken,
                          bool &facts_changed)
{
    const int r = parse_units(data, length, frame, frame_taken, facts_changed);
    const bool order_waits = m_video_order.waits_past_gap() || m_audio_order.waits_past_gap();
    if (order_waits && !m_order_waiting)
        ++m_order_wait_serial;
    m_order_waiting = order_waits;
    return r;
}

int stream_handler::parse_units(uint8_t *data, std::size_t length, frame_views &frame, bool frame_taken,
                                bool &facts_changed)
{
    frame.clear();
    m_data = data;
    m_length = std::min<std::size_t>(length, kMaxUnitOffset);
    if (frame_taken && !m_frame_pending)
        start_frame();
    bool video_waits = false; // until another video unit comes into the window
    for (;;) {
        // Video and audio go on in sequence order, out of their reorder windows.
        if (!video_waits && m_video_order.take_ready(m_cur, m_take_past_gaps)) {
            const int v = on_video_unit(frame, facts_changed);
            if (v < 0)
                return v;
            if (v == 1)
                return 0;
            video_waits = v == kVideoWaits;
            continue;
        }
        if (m_audio_order.take_ready(m_cur, m_take_past_gaps)) {
            if (!parse_rtp_header())
                return err_rtp_header;
            m_audio_order.note(static_cast<uint16_t>(m_sequence), packets_lost);
            return on_audio_unit(frame);
        }
        const int r = next_accepted_unit(m_cur);
        if (r < 0)
            return err_framing;
        if (r == 0)
            break;
        const int ch = m_cur.channel;
        if (ch == m_video_rtcp || ch == m_audio_rtcp) {
            read_sender_reports(ch == m_video_rtcp);
            continue;
        }
        if (ch == kRtspInStreamChannel)
            continue;
        const bool video = ch == m_video_rtp;
        const bool audio = ch == kBackchannelRtp || ch == m_audio_rtp;
        if (!video && !audio)
            return err_channel;
        if (audio && !m_audio_enabled)
            continue;
        if (!parse_rtp_header())
            return err_rtp_header;
        if (video) {
            m_video_order.hold(m_cur, static_cast<uint16_t>(m_sequence), packets_late);
            video_waits = false;
            continue;
        }
        if (ch == m_audio_rtp) {
            m_audio_order.hold(m_cur, static_cast<uint16_t>(m_sequence), packets_late);
            continue;
        }
        // Packets on the back-channel's channel have a numbering of their own.
        return on_audio_unit(frame);
    }
    if (m_consumed != 0 && !m_keep_bytes)
        return static_cast<int>(compact());
    return static_cast<int>(m_length);
}

int stream_handler::take_waiting_video(uint8_t *data, std::size_t length, frame_views &frame, bool &facts_changed,
                                       bool frame_taken)
{
    m_take_waiting = true;
    m_keep_bytes = true;
    const int r = parse(data, length, frame, frame_taken, facts_changed);
    m_take_waiting = false;
    m_keep_bytes = false;
    return r;
}

int stream_handler::take_past_gaps(uint8_t *data, std::size_t length, frame_views &frame, bool &facts_changed,
                                   bool frame_taken)
{
    m_take_past_gaps = true;
    m_keep_bytes = true;
    const int r = parse(data, length, frame, frame_taken, facts_changed);
    m_take_past_gaps = false;
    m_keep_bytes = false;
    return r;
}

// The audio packet in m_cur (its RTP header read) as the frame to hand over.
int stream_handler::on_audio_unit(frame_views &frame)
{
    store_report_source(false);
    if (!on_audio_packet(frame))
        return err_payload;
    if (!m_pieces.empty() || m_frame_size != 0)
        m_frame_pending = true;
    else
        release(m_cur.next);
    return 0;
}

// ---- reorder windows -----------------------------------------------------

void stream_handler::reorder_window::hold(const unit &u, uint16_t seq, uint64_t &late)
{
    if (started) {
        const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(seq - next));
        if (d < 0 && d >= -kMaxMisorder) {
            ++late; // its place has passed: a late or repeated packet
            return;
        }
        if (d < 0) {
            // The numbering started anew: what is held belongs to the old one.
            held.clear();
            started = false;
            resync = true;
        }
    }
    for (const held_unit &h : held)
        if (h.seq == seq) {
            ++late;
            return;
        }
    held.push_back({u, seq});
}

// The next packet in sequence; when it is missing and the window is full,
// or the wait for the missing one has ended, the nearest one after the gap.
bool stream_handler::reorder_window::take_ready(unit &u, bool past_gaps)
{
    if (held.empty())
        return false;
    std::size_t pick = 0;
    if (started) {
        bool found = false;
        uint16_t best = 0xFFFF;
        for (std::size_t i = 0; i < held.size(); ++i) {
            const uint16_t d = static_cast<uint16_t>(held[i].seq - next);
            if (d < best || !found) {
                best = d;
                pick = i;
                found = true;
            }
        }
        if (best != 0 && held.size() <= kReorderWindow && !past_gaps)
            return false;
    }
    u = held[pick].u;
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
    return true;
}

bool stream_handler::reorder_window::waits_past_gap() const
{
    if (!started || held.empty())
        return false;
    for (const held_unit &h : held)
        if (h.seq == next)
            return false;
    return true;
}

bool stream_handler::reorder_window::note(uint16_t seq, uint64_t &lost)
{
    bool gap = resync;
    if (started && seq != next) {
        const uint16_t missing = static_cast<uint16_t>(seq - next);
        if (missing <= kMaxDropout)
            lost += missing;
        gap = true;
    }
    resync = false;
    started = true;
    next = static_cast<uint16_t>(seq + 1);
    return gap;
}

// ---- video ---------------------------------------------------------------

// Bytes before next may go, but never a packet still held in a window or
// kept by a new source's probation.
void stream_handler::release(uint32_t next)
{
    uint32_t floor = next;
    for (const reorder_window *w : {&m_video_order, &m_audio_order})
        for (const held_unit &h : w->held)
            floor = std::min(floor, h.u.payload - 4);
    for (source_probation *pr : {&m_video_probation, &m_audio_probation}) {
        // A source that sent once and then fell silent keeps no bytes for
        // ever: the buffer would grow until the session ended.
        if (!pr->units.empty() && next > pr->units.front().payload &&
            next - pr->units.front().payload > kMaxProbationBytes)
            pr->units.clear();
        for (const unit &u : pr->units)
            floor = std::min(floor, u.payload - 4);
    }
    m_consumed = std::max(m_consumed, floor);
}

// Whether only the next video packet can tell that the current packet ends
// its picture, and so it waits for it: any unmarked end of a picture NAL unit
// (RFC 6184 5.1: the marker bit is a hint, the next timestamp is certain), a
// marked end of a key picture (or an aggregation packet) before the camera
// is known to mark only its pictures' ends, and every marked end once it is
// seen to mark slices inside pictures. Another marked end is looked at with
// the next packet when that is here already: a camera that marks every
// slice is told by a later slice of the same picture before it is known.
// Once it is known, its every slice end waits: the last slice of a picture
// looks like any other (see picture_end_wait_us).
stream_handler::next_need stream_handler::end_needs_next_unit() const
{
    if (m_codec == codec_jpeg)
        return next_unneeded;
    const uint8_t *p = m_data + m_payload;
    const uint32_t n = m_payload_end - m_payload;
    const codec::nal_packet np =
        m_codec == codec_h265 ? codec::h265::parse_payload(p, n) : codec::h264::parse_payload(p, n);
    if (np.kind != codec::nal_packet::aggregation && !np.ends_picture)
        return next_unneeded;
    if (!m_marker || m_marker_inside_pictures)
        return next_awaited;
    if (np.kind == codec::nal_packet::aggregation || np.frame_type == 'I')
        return marker_trusted() ? next_if_here : next_awaited;
    return next_if_here;
}

int stream_handler::on_video_unit(frame_views &frame, bool &facts_changed)
{
    if (!parse_rtp_header())
        return err_rtp_header;
    // Where the next unit of the channel tells whether a picture ends here,
    // the unit waits for it: taken at once, the picture would end wherever a
    // read happened to end. The session's bound on the wait takes it as
    // though nothing followed.
    const bool by_wait = m_take_waiting;
    m_take_waiting = false;
    m_next_seen = false;
    judge_marker();
    const next_need need = end_needs_next_unit();
    if (need != next_unneeded) {
        if (by_wait) {
            m_next_seen = true;
            m_timestamp_changes = true;
            m_next_is_non_idr = false;
            m_next_continues = false;
        } else if (!peek_video_boundary(m_cur) && need == next_awaited) {
            if (!m_video_waiting)
                ++m_video_wait_serial;
            // Also an unmarked end of a camera that marks its pictures' ends
            // may be a picture's end: one that marks only some of them held
            // its last picture before a pause until it sent again. Mostly it
            // is a slice inside a picture, which waits longer.
            m_waiting_for_slice = !m_marker && m_marker_ends_pictures && !m_marker_inside_pictures;
            m_video_waiting = true;
            m_video_order.held.push_back({m_cur, static_cast<uint16_t>(m_sequence)});
            return kVideoWaits;
        }
    }
    m_video_waiting = false;
    store_report_source(true);
    note_video_sequence();
    bool finished = false;
    m_ending_by_wait = by_wait;
    const bool ok = on_video_packet(frame, finished, facts_changed);
    m_ending_by_wait = false;
    if (!ok)
        return err_payload;
    note_taken_video();
    if (!finished)
        return 0;
    m_frame_pending = false;
    return 1;
}

// A gap in the sequence: the picture it lies in is damaged. When the packet
// after the gap belongs to the picture being assembled, only that picture
// lost packets; otherwise that picture lost its end, whole pictures may be
// gone, and the next one may lack its start: pictures wait for a key frame.
void stream_handler::note_video_sequence()
{
    if (!m_video_order.note(static_cast<uint16_t>(m_sequence), packets_lost))
        return;
    if (m_au_open && m_timestamp == m_au_ts) {
        m_au_damaged = true;
        return;
    }
    if (m_au_open) {
        m_au_damaged = true;
        drop_access_unit(m_cur.payload - 4);
    }
    m_need_key = m_codec != codec_jpeg;
    m_damage_next = !starts_picture();
}

// The packet after a marked slice end, in sequence: the next picture (its
// timestamp, or its first slice) shows that the marker ended a picture; a
// later slice of the same picture shows a camera that marks every slice.
// Once seen to end pictures (and never inside one), the marker ends key
// pictures at once when nothing follows yet: a stream of key pictures alone
// would else hold each until the next came. Once seen inside a picture, no
// marked end is a picture's end before the next packet shows it.
void stream_handler::judge_marker()
{
    if (m_codec == codec_jpeg || !m_prev_marked_end ||
        static_cast<uint16_t>(m_sequence) != static_cast<uint16_t>(m_prev_seq + 1))
        return; // after a gap the packet between may have been the next picture's
    if (m_timestamp != m_prev_ts || starts_picture())
        m_marker_ends_pictures = true;
    else if (continues_picture(m_data + m_payload, m_payload_end - m_payload))
        m_marker_inside_pictures = true;
}

void stream_handler::note_taken_video()
{
    const uint8_t *p = m_data + m_payload;
    const uint32_t n = m_payload_end - m_payload;
    bool slice_end = false;
    if (m_codec != codec_jpeg) {
        const codec::nal_packet np =
            m_codec == codec_h265 ? codec::h265::parse_payload(p, n) : codec::h264::parse_payload(p, n);
        slice_end = np.ends_picture && np.kind != codec::nal_packet::aggregation;
    }
    m_prev_marked_end = m_marker && slice_end;
    m_prev_ts = m_timestamp;
    m_prev_seq = static_cast<uint16_t>(m_sequence);
}

// Whether the current packet begins a picture: the first slice of it
// (first_mb_in_slice 0, or H.265's first_slice_segment_in_pic_flag), or
// parameter sets and delimiters ahead of one. Else earlier parts of its
// picture may be among the packets lost.
bool stream_handler::starts_picture() const { return starts_picture(m_data + m_payload, m_payload_end - m_payload); }

bool stream_handler::starts_picture(const uint8_t *p, uint32_t n) const
{
    if (m_codec == codec_jpeg)
        return n >= 4 && p[1] == 0 && p[2] == 0 && p[3] == 0; // fragment offset 0
    if (m_codec == codec_h265) {
        if (n < 3)
            return false;
        const int type = (p[0] >> 1) & 0x3F;
        if (type <= 31)
            return (p[2] & 0x80) != 0;
        if (type == 49) // FU
            return n >= 4 && (p[2] & 0x80) && ((p[2] & 0x3F) > 31 || (p[3] & 0x80));
        if (type == 48) // AP: its first unit
            return n >= 5 && ((p[4] >> 1) & 0x3F) >= 32 && ((p[4] >> 1) & 0x3F) <= 35;
        return type >= 32 && type <= 35;
    }
    if (n < 2)
        return false;
    const int type = p[0] & 0x1F;
    if (type >= 1 && type <= 5)
        return (p[1] & 0x80) != 0;
    if (type == 28) { // FU-A
        const int t = p[1] & 0x1F;
        return (p[1] & 0x80) && (t == 7 || t == 8 || t == 9 || (t >= 1 && t <= 5 && n >= 3 && (p[2] & 0x80)));
    }
    if (type == 24) // STAP-A: its first unit
        return n >= 4 && ((p[3] & 0x1F) == 7 || (p[3] & 0x1F) == 8 || (p[3] & 0x1F) == 9 || (p[3] & 0x1F) == 6);
    return type == 6 || type == 7 || type == 8 || type == 9;
}

// A slice that is not its picture's first (or a fragment of a slice that is
// no first fragment of a picture's first slice); a first unit of an
// aggregation packet that is such a slice. SEI and other units after a
// marked slice say nothing of where the picture ends.
bool stream_handler::continues_picture(const uint8_t *p, uint32_t n) const
{
    if (m_codec == codec_jpeg || n < 2 || starts_picture(p, n))
        return false;
    if (m_codec == codec_h265) {
        int type = (p[0] >> 1) & 0x3F;
        if (type == 49 && n >= 3)
            type = p[2] & 0x3F;
        else if (type == 48 && n >= 5)
            type = (p[4] >> 1) & 0x3F;
        return type <= 31;
    }
    int type = p[0] & 0x1F;
    if ((type == 28 || type == 29) && n >= 2)
        type = p[1] & 0x1F;
    else if (type == 24 && n >= 4)
        type = p[3] & 0x1F;
    return type >= 1 && type <= 5;
}

void stream_handler::begin_access_unit()
{
    if (m_au_open && m_timestamp != m_au_ts) {
        if (m_pieces.empty() && !m_au_damaged) {
            m_au_open = false; // it held nothing to show (skipped packets, parameter sets)
        } else {
            // A new picture began before this one ended: its end never came.
            m_au_damaged = true;
            drop_access_unit(m_cur.payload - 4);
        }
    }
    if (m_au_open)
        return;
    m_au_open = true;
    m_au_ts = m_timestamp;
    m_au_damaged = m_damage_next;
    m_damage_next = false;
    m_au_slice_seen = false;
    m_au_reference = false;
    m_nal_open = false;
    m_au_has_replay_time = false;
}

// The picture is not handed on. A damaged reference picture (or one whose
// kind is unknown) leaves the pictures after it without their reference:
// they wait for the next key frame.
void stream_handler::drop_access_unit(uint32_t release_to)
{
    ++frames_dropped;
    if (m_au_damaged && (m_au_reference || !m_au_slice_seen) && m_codec != codec_jpeg)
        m_need_key = true;
    start_frame();
    m_au_open = false;
    m_au_damaged = false;
    m_nal_open = false;
    release(release_to);
}

// A step further than this between two pictures' timestamps is a jump of
// the stream's clock, not its frame gap.
constexpr int32_t kMaxGapTicks = 10 * static_cast<int32_t>(kVideoClockHz);

void stream_handler::note_picture_step()
{
    if (m_gap_last_known) {
        const int32_t d = static_cast<int32_t>(m_timestamp - m_gap_last_ts);
        if (d > 0 && d <= kMaxGapTicks)
            m_gap_steps[m_gap_count++ % kGapSteps] = static_cast<uint32_t>(d);
    }
    m_gap_last_known = true;
    m_gap_last_ts = m_timestamp;
}

int64_t stream_handler::frame_gap_us() const
{
    if (m_gap_count > 0) {
        // The median: a server that stamps two pictures one tick apart, or
        // a picture lost between two, moves it by one step at most.
        const std::size_t n = std::min(m_gap_count, kGapSteps);
        std::array<uint32_t, kGapSteps> steps = m_gap_steps;
        std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(n / 2),
                         steps.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<int64_t>(steps[n / 2]) * 1000000 / kVideoClockHz;
    }
    if (m_described_rate > 0)
        return static_cast<int64_t>(1000000.0 / m_described_rate);
    return 0;
}

int64_t stream_handler::half_gap_wait_us() const
{
    const int64_t gap = frame_gap_us();
    if (gap <= 0)
        return kMaxPictureEndWaitUs;
    const int64_t wait = (gap / 2) << m_wait_doublings;
    return std::max(kMinPictureEndWaitUs, std::min(kMaxPictureEndWaitUs, wait));
}

// An unmarked slice end of a camera that marks its pictures' ends. Two
// frame gaps: were it the picture's end after all (a camera that leaves
// some unmarked), the next picture ends the wait within one, the second
// allows for its jitter. At least kMinSliceWaitUs: a segment lost on the
// way comes again only after TCP's retransmission timeout, 200 ms at the
// least, plus the round trip of a WAN, 4G or Wi-Fi link; half a frame gap
// (20 ms at 25 pictures a second) handed the first slice over as the whole
// picture and lost the rest. So only a pause of the camera ends this wait.
// At most kMaxSliceWaitUs, within the session's ten-second silence watch.
int64_t stream_handler::slice_wait_us() const
{
    const int64_t wait = std::max(2 * frame_gap_us(), kMinSliceWaitUs) << m_wait_doublings;
    return std::min(kMaxSliceWaitUs, wait);
}

// A doubled bound outlasts the stalls that doubled it: a camera that marks
// every slice, its half-gap bound doubled past the frame gap, had each
// picture handed over only when the next one began (one frame late), and a
// camera that marks its pictures' ends kept a slice wait of seconds before
// every pause. About ten seconds of the stream's pictures without a late
// slice undo one doubling: long enough that a link which stalls now and
// then keeps its longer bound, at any frame rate (the frame gap counts the
// pictures; 25 a second while it is unknown). At least three pictures,
// where one picture comes every few seconds.
uint32_t stream_handler::clean_run_pictures() const
{
    constexpr int64_t kCleanRunUs = 10000000;
    const int64_t gap = frame_gap_us();
    if (gap <= 0)
        return static_cast<uint32_t>(kCleanRunUs / 40000);
    return static_cast<uint32_t>(std::max<int64_t>(3, kCleanRunUs / gap));
}

void stream_handler::note_clean_picture()
{
    if (m_wait_doublings == 0)
        return;
    if (++m_clean_pictures >= clean_run_pictures()) {
        --m_wait_doublings;
        m_clean_pictures = 0;
    }
}

int64_t stream_handler::picture_end_wait_us() const
{
    return m_video_waiting && m_waiting_for_slice ? slice_wait_us() : half_gap_wait_us();
}

void stream_handler::start_frame()
{
    m_pieces.clear();
    m_frame_size = 0;
    m_frame_type = 0;
    m_awaiting_type = true;
    m_jpeg_header_len = 0;
}

bool stream_handler::on_video_packet(frame_views &frame, bool &finished, bool &facts_changed)
{
    finished = false;
    if (m_taken_unseen && m_timestamp == m_taken_ts && !starts_picture()) {
        // Its picture was handed over before it came: too late to join.
        // A picture's first slice on that timestamp begins a picture of its own.
        const uint8_t *p = m_data + m_payload;
        const uint32_t n = m_payload_end - m_payload;
        if (continues_picture(p, n)) {
            // The picture handed over lacks this slice: the pictures that
            // refer to it would be decoded against a broken one, so they
            // wait for the next key frame as after a loss.
            if (carries_reference(p, n))
                m_need_key = true;
            // Where the wait's bound handed it over, the link stalls longer
            // than the bound inside pictures: later waits last longer.
            if (m_taken_by_wait) {
                if (m_wait_doublings < kMaxWaitDoublings)
                    ++m_wait_doublings;
                m_taken_by_wait = false; // one picture lengthens the bound once
                m_clean_pictures = 0;
            }
        }
        ++packets_late;
        if (m_pieces.empty())
            release(m_cur.next);
        return true;
    }
    m_taken_unseen = false;
    begin_access_unit();
    if (m_packet_has_replay_time && !m_au_has_replay_time) {
        m_au_has_replay_time = true; // the picture's first packet that carries it
        m_au_replay_ntp = m_packet_replay_ntp;
    }
    const bool ok = m_codec == codec_jpeg ? on_jpeg_packet(finished, facts_changed)
                                          : on_nal_packet(finished, facts_changed);
    if (ok && finished) {
        // A picture the wait hands over may yet have a slice to come late.
        if (!m_ending_by_wait)
            note_clean_picture();
        // Only a whole picture, and after a loss only from a key frame on.
        const bool key = m_frame_type == 'I';
        if (m_au_damaged || (m_need_key && !key)) {
            finished = false;
            drop_access_unit(m_cur.next);
            return ok;
        }
        if (key)
            m_need_key = false;
        m_au_open = false;
        m_taken_unseen = m_codec != codec_jpeg && (m_ending_by_wait || (m_marker && !m_next_seen));
        m_taken_by_wait = m_ending_by_wait;
        if (m_ending_by_wait)
            ++frames_by_wait;
        m_taken_ts = m_timestamp;
        note_picture_step();
        m_frame_ts = m_video_clock.unwrap(m_timestamp);
        build_frame(frame, false);
        release(m_cur.next);
    }
    return ok;
}

bool stream_handler::add_whole_nal(uint32_t offset, uint32_t size, bool &ends_picture, char &type,
                                   bool &facts_changed, aggregation_sets *aggregation)
{
    const uint8_t *p = m_data + offset;
    const codec::nal_packet np =
        m_codec == codec_h265 ? codec::h265::parse_payload(p, size) : codec::h264::parse_payload(p, size);
    if (np.kind == codec::nal_packet::skip)
        return true;
    if (np.kind != codec::nal_packet::whole)
        return false;
    if (size <= np.header_len)
        return true; // a header without payload is dropped
    if (np.is_sps) {
        if (aggregation && aggregation->sps)
            return true;
        uint16_t w = 0;
        uint16_t h = 0;
        const bool ok = m_codec == codec_h265 ? codec::h265::sps_size(p + 2, size - 2, w, h)
                                              : codec::h264::sps_size(p + 1, size - 1, w, h);
        if (!ok)
            return aggregation != nullptr; // inside an aggregation it is passed over
        if (aggregation)
            aggregation->sps = true;
        if (w != width || h != height) {
            width = w;
            height = h;
            facts_changed = true;
        }
        m_sps.assign(p, p + size);
        return true;
    }
    if (np.is_pps) {
        if (aggregation && aggregation->pps)
            return true;
        if (aggregation)
            aggregation->pps = true;
        m_pps.assign(p, p + size);
        return true;
    }
    if (np.is_vps) {
        if (aggregation && aggregation->vps)
            return true;
        if (aggregation)
            aggregation->vps = true;
        m_vps.assign(p, p + size);
        return true;
    }
    if (m_nal_open) {
        m_au_damaged = true; // a fragmented unit before this one lost its end
        m_nal_open = false;
    }
    if (np.frame_type != 0)
        note_slice(np.nal_header);
    piece pc;
    pc.kind = 1;
    pc.offset = offset + static_cast<uint32_t>(np.header_len);
    pc.length = size - static_cast<uint32_t>(np.header_len);
    pc.header[0] = np.nal_header[0];
    pc.header[1] = np.nal_header[1];
    m_pieces.push_back(pc);
    m_frame_size += size;
    if (np.frame_type != 0) {
        type = np.frame_type;
        ends_picture = np.ends_picture;
    } else {
        ends_picture = false;
    }
    return true;
}

bool stream_handler::on_nal_packet(bool &finished, bool &facts_changed)
{
    const uint8_t *p = m_data + m_payload;
    const uint32_t n = m_payload_end - m_payload;
    const codec::nal_packet np =
        m_codec == codec_h265 ? codec::h265::parse_payload(p, n) : codec::h264::parse_payload(p, n);
    bool ends_picture = false;
    char type = 0;
    switch (np.kind) {
    case codec::nal_packet::fail:
        return false;
    case codec::nal_packet::skip:
        return true;
    case codec::nal_packet::aggregation: {
        // Every unit of an aggregation packet counts: parameter sets are stored,
        // slices and the rest join the frame in order. A camera that packs its
        // parameter sets and a slice into one packet would otherwise lose that
        // picture, and with it every key frame.
        bool ok = true;
        aggregation_sets sets;
        codec::walk_aggregation(p, n, np.header_len, [&](std::size_t off, std::size_t size) {
            if (ok)
                ok = add_whole_nal(m_payload + static_cast<uint32_t>(off), static_cast<uint32_t>(size), ends_picture,
                                   type, facts_changed, &sets);
        });
        if (!ok)
            return false;
        break;
    }
    case codec::nal_packet::whole:
        if (!add_whole_nal(m_payload, n, ends_picture, type, facts_changed))
            return false;
        break;
    case codec::nal_packet::fragment: {
        if (n <= np.payload_skip)
            return true;
        // A fragment is part of a whole only after its start and before its
        // end: one without its start, or a start before the last one ended,
        // is a damaged picture (RFC 6184 5.8, RFC 7798 4.4.3).
        if (np.first_fragment) {
            if (m_nal_open)
                m_au_damaged = true;
            m_nal_open = !np.last_fragment;
        } else if (!m_nal_open) {
            m_au_damaged = true;
        } else if (np.last_fragment) {
            m_nal_open = false;
        }
        if (np.frame_type != 0)
            note_slice(np.nal_header);
        piece pc;
        pc.kind = np.first_fragment ? 2 : 0;
        pc.offset = m_payload + static_cast<uint32_t>(np.payload_skip);
        pc.length = n - static_cast<uint32_t>(np.payload_skip);
        pc.header[0] = np.nal_header[0];
        pc.header[1] = np.nal_header[1];
        m_pieces.push_back(pc);
        m_frame_size += pc.length + (np.first_fragment ? static_cast<uint32_t>(np.header_len) : 0);
        type = np.frame_type;
        ends_picture = np.ends_picture;
        break;
    }
    }
    if (m_awaiting_type && type != 0) {
        m_frame_type = type;
        m_awaiting_type = false;
    }
    if (!ends_picture || m_pieces.empty())
        return true;
    if (!m_marker) {
        // A camera that never marks (or missed it here): the picture ends
        // where the next video packet carries another timestamp.
        if (!m_next_seen || !m_timestamp_changes)
            return true;
    } else if (m_next_seen) {
        // The next packet tells: only a later slice of the same picture
        // shows a marker inside it; a P slice after a key slice never is
        // one (no picture holds both kinds). The first slice of a picture
        // on the same timestamp begins a picture of its own, as a server
        // whose clock rounds sends them.
        const bool p_follows_key = type == 'I' && m_next_is_non_idr;
        if (p_follows_key)
            m_p_after_i = true;
        if (m_next_continues && !p_follows_key)
            return true;
    }
    if (m_frame_type == 0)
        m_frame_type = type;
    finished = true;
    return true;
}

// Whether the picture is a reference for others: H.264 nal_ref_idc, or an
// H.265 type that is not a sub-layer non-reference picture.
void stream_handler::note_slice(const uint8_t *nal_header)
{
    m_au_slice_seen = true;
    m_au_reference = m_au_reference || is_reference(nal_header);
}

bool stream_handler::is_reference(const uint8_t *nal_header) const
{
    if (m_codec == codec_h265) {
        const int type = (nal_header[0] >> 1) & 0x3F;
        return !(type <= 14 && type % 2 == 0);
    }
    return (nal_header[0] & 0x60) != 0;
}

bool stream_handler::carries_reference(const uint8_t *p, uint32_t n) const
{
    if (m_codec == codec_h265) {
        const int type = (p[0] >> 1) & 0x3F;
        if (type == 49 && n >= 3) { // FU: the unit's type in its header
            const uint8_t header = static_cast<uint8_t>((p[2] & 0x3F) << 1);
            return is_reference(&header);
        }
        if (type == 48 && n >= 5) // AP: its first unit
            return is_reference(p + 4);
        return is_reference(p);
    }
    // The NRI of an FU indicator or an aggregation header is that of its units.
    return is_reference(p);
}

bool stream_handler::on_jpeg_packet(bool &finished, bool &facts_changed)
{
    const uint8_t *p = m_data + m_payload;
    const uint32_t n = m_payload_end - m_payload;
    if (n < codec::jpeg::kMainHeaderBytes)
        return false;
    const uint32_t fragment_offset = (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
    const int type = p[4];
    const int q = p[5];
    const uint16_t w = static_cast<uint16_t>(p[6] * 8);
    const uint16_t h = static_cast<uint16_t>(p[7] * 8);
    if (type >= 128)
        return false;
    uint32_t i = codec::jpeg::kMainHeaderBytes;
    uint16_t restart = 0;
    if (type >= 64) {
        if (i + 4 > n)
            return false;
        restart = static_cast<uint16_t>((p[i] << 8) | p[i + 1]);
        i += 4;
    }
    if (fragment_offset == 0) {
        uint8_t tables[128];
        int count = 2;
        if (q >= 1 && q <= 99) {
            codec::jpeg::make_tables(q, tables);
        } else if (q >= 128) {
            if (i + 4 > n)
                return false;
            const uint32_t len = (static_cast<uint32_t>(p[i + 2]) << 8) | p[i + 3];
            i += 4;
            if (len > sizeof tables || i + len > n)
                return false;
            std::memcpy(tables, p + i, len);
            count = static_cast<int>(len / 64);
            i += len;
        } else {
            return false;
        }
        start_frame();
        m_jpeg_header_len = codec::jpeg::make_header(m_jpeg_header.data(), type, w, h, tables, count, restart);
        m_frame_size += static_cast<uint32_t>(m_jpeg_header_len);
    }
    if (i >= n)
        return false;
    if (m_jpeg_header_len == 0)
        return true; // no first packet of this frame: nothing to show it with
    piece pc;
    pc.offset = m_payload + i;
    pc.length = n - i;
    m_pieces.push_back(pc);
    m_frame_size += pc.length;
    if (m_marker) {
        m_frame_type = 'I';
        if (w != width || h != height) {
            width = w;
            height = h;
            facts_changed = true;
        }
        finished = true;
    }
    return true;
}

// ---- audio ---------------------------------------------------------------

bool stream_handler::on_audio_packet(frame_views &frame)
{
    uint32_t off = m_payload;
    uint32_t n = m_payload_end - m_payload;
    if (n == 0)
        return false;
    m_adts.clear();
    if (m_audio_codec == audio_aac && n >= 4) {
        const uint8_t *p = m_data + off;
        const uint32_t header_bits = (static_cast<uint32_t>(p[0]) << 8) | p[1];
        const uint32_t section = 2 + (header_bits + 7) / 8;
        if (header_bits >= 16 && section <= n) {
            const uint32_t au_size = ((static_cast<uint32_t>(p[2]) << 8) | p[3]) >> 3;
            if (section + au_size == n) {
                const uint8_t *au = p + section;
                if (!(au_size >= 2 && au[0] == 0xFF && (au[1] & 0xFE) == 0xF0))
                    m_adts = codec::audio::make_adts_header(au_size, m_audio_fmtp, m_audio_rate, m_audio_channels);
                off += section;
                n = au_size;
            }
        }
    }
    m_frame_ts = m_audio_clock.unwrap(m_timestamp);
    const uint32_t saved_payload = m_payload;
    m_payload = off;
    m_payload_end = off + n;
    build_frame(frame, true);
    m_payload = saved_payload;
    return true;
}

// ---- frame output --------------------------------------------------------

void stream_handler::build_frame(frame_views &frame, bool audio)
{
    frame.clear();
    frame.push_back({m_head.data(), kFrameHeadBytes});
    if (audio) {
        const uint32_t n = m_payload_end - m_payload;
        if (m_audio_codec == audio_aac) {
            if (!m_adts.empty())
                frame.push_back({reinterpret_cast<const uint8_t *>(m_adts.data()), m_adts.size()});
        } else {
            m_audio_prefix = {0x00, 0x01, static_cast<uint8_t>((n / 2) & 0xFF), static_cast<uint8_t>((n / 2) >> 8)};
            frame.push_back({m_audio_prefix.data(), m_audio_prefix.size()});
        }
        frame.push_back({m_data + m_payload, n});
        fill_frame_head(true);
        return;
    }
    uint32_t size = 0;
    if (m_codec == codec_jpeg) {
        frame.push_back({m_jpeg_header.data(), m_jpeg_header_len});
        size += static_cast<uint32_t>(m_jpeg_header_len);
    } else if (m_frame_type == 'I') {
        for (const std::vector<uint8_t> *ps : {&m_vps, &m_sps, &m_pps}) {
            if (ps->empty())
                continue;
            const std::size_t start = start_code_length(ps->data(), ps->size());
            if (start != 0) {
                frame.push_back({kStartCode, start});
                size += static_cast<uint32_t>(start);
            }
            frame.push_back({ps->data(), ps->size()});
            size += static_cast<uint32_t>(ps->size());
        }
    }
    const std::size_t header_len = m_codec == codec_h265 ? 2 : 1;
    for (const piece &pc : m_pieces) {
        if (m_codec != codec_jpeg && (pc.kind == 1 || pc.kind == 2)) {
            const std::size_t start = start_code_length(m_data + pc.offset, pc.length);
            if (start != 0)
                frame.push_back({kStartCode, start});
            frame.push_back({pc.header, header_len});
            size += static_cast<uint32_t>(start + header_len);
        }
        frame.push_back({m_data + pc.offset, pc.length});
        size += pc.length;
    }
    m_frame_size = size;
    fill_frame_head(false);
}

void stream_handler::fill_frame_head(bool audio)
{
    m_head.fill(0);
    std::memcpy(m_head.data(), "KvFm", 4);
    // A replayed frame has the recording's time; a live one the time it came.
    const bool replay_time = m_replay_times && (audio ? m_packet_has_replay_time : m_au_has_replay_time);
    const uint64_t ntp = audio ? m_packet_replay_ntp : m_au_replay_ntp;
    put_le(&m_head[16], replay_time ? ntp_as_local_us(ntp) : local_wall_clock_us(), 8);
    const uint64_t ts = m_frame_ts < 0 ? 0 : static_cast<uint64_t>(m_frame_ts);
    if (audio) {
        const uint32_t payload = (m_payload_end - m_payload) +
                  (m_audio_codec == audio_aac ? static_cast<uint32_t>(m_adts.size()) : 4u);
        m_head[4] = 'A';
        m_head[5] = static_cast<uint8_t>(m_audio_codec);
        put_le(&m_head[8], m_audio_count++, 4);
        put_le(&m_head[12], payload, 4);
        // Media time in microseconds at the track's exact clock rate.
        put_le(&m_head[24], ts * 1000000u / m_audio_rate, 8);
        put_le(&m_head[32], m_audio_rate, 4);
        m_head[36] = 1;
        m_head[37] = static_cast<uint8_t>(m_audio_bits);
        put_le(&m_head[38], payload & 0xFFFF, 2);
        return;
    }
    m_head[4] = static_cast<uint8_t>(m_frame_type == 'I' ? 'I' : 'P');
    m_head[5] = m_codec == codec_jpeg ? 5 : m_codec == codec_h265 ? 8 : 2;
    put_le(&m_head[8], m_video_count++, 4);
    put_le(&m_head[12], m_frame_size, 4);
    put_le(&m_head[24], ts * 1000000u / kVideoClockHz, 8);
    put_le(&m_head[32], width, 2);
    put_le(&m_head[34], height, 2);
    m_head[37] = 1;
}

// ---- RTCP ----------------------------------------------------------------

void stream_handler::build_rtcp_rr_pack(std::vector<uint8_t> &out, bool first_track)
{
    // Report block (RFC 3550 6.4.1): loss as A.3 counts it, the extended
    // highest sequence number with its real wraps, and LSR and DLSR from the
    // last sender report of the source (A.8). No jitter is claimed.
    auto &t = first_track ? m_video_report : m_audio_report;
    source_stats &st = first_track ? m_video_stats : m_audio_stats;
    if (st.started) {
        const uint32_t expected = st.extended_max() - st.base_seq + 1;
        const int64_t lost = static_cast<int64_t>(expected) - static_cast<int64_t>(st.received);
        const int64_t clamped = std::max<int64_t>(-0x800000, std::min<int64_t>(0x7FFFFF, lost));
        const uint32_t expected_interval = expected - st.expected_prior;
        const uint32_t received_interval = st.received - st.received_prior;
        st.expected_prior = expected;
        st.received_prior = st.received;
        const int64_t lost_interval = static_cast<int64_t>(expected_interval) - received_interval;
        t[16] = expected_interval == 0 || lost_interval <= 0
                    ? 0
                    : static_cast<uint8_t>(std::min<int64_t>(255, (lost_interval << 8) / expected_interval));
        const uint32_t cumulative = static_cast<uint32_t>(clamped) & 0xFFFFFF;
        t[17] = static_cast<uint8_t>(cumulative >> 16);
        t[18] = static_cast<uint8_t>(cumulative >> 8);
        t[19] = static_cast<uint8_t>(cumulative);
        put_be32(&t[20], st.extended_max());
    }
    put_be32(&t[24], 0);
    if (st.has_sr) {
        const int64_t since = std::max<int64_t>(0, steady_now_us() - st.sr_arrival_us);
        put_be32(&t[28], st.lsr);
        put_be32(&t[32], static_cast<uint32_t>(std::min<int64_t>(0xFFFFFFFF, since * 65536 / 1000000)));
    }

    const std::string &name = m_cname;
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    std::size_t z = 1;
    while ((10 + n + z) % 4 != 0)
        ++z;
    out.assign(46 + n + z, 0);
    std::memcpy(out.data(), (first_track ? m_video_report : m_audio_report).data(), kRtcpTemplateBytes);
    const std::size_t il = 42 + n + z;
    out[2] = static_cast<uint8_t>(il >> 8);
    out[3] = static_cast<uint8_t>(il & 0xFF);
    const std::size_t sdes_words = (10 + n + z) / 4 - 1;
    out[38] = static_cast<uint8_t>(sdes_words >> 8);
    out[39] = static_cast<uint8_t>(sdes_words & 0xFF);
    out[44] = 1; // CNAME
    out[45] = static_cast<uint8_t>(n);
    std::memcpy(out.data() + 46, name.data(), n);
}

} // namespace rtsp_client
} // namespace rtsp
