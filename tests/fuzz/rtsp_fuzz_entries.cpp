/*
 * Turns arbitrary bytes into input for the RTSP client's reply, description, interleaved-stream
 * and tunnel parsers, and checks through kvfuzz::require what callers may rely on in the results.
 * The entries share the fixed settings of fuzz_param but no changing state: each builds its own
 * objects, so inputs do not influence each other here. The description and stream entries both
 * configure a stream_handler; the stream entry then plays the session's receive loop around it. A
 * refused input ends early with 0, the same value as a full run, so a broken rule shows only
 * through require.
 */
#include "rtsp_fuzz_entries.h"

#include "kv_fuzz_check.h"

#include "header_parser.h"
#include "request_context.h"
#include "session_description.h"
#include "stream_handler.h"
#include "tunnel_head.h"
#include "url_resolve.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReplyBuffer = 204800;
// Size of the first view of a frame. The payload length is read from bytes 12 to 15 of that view,
// which the size check has to cover first.
constexpr std::size_t kFrameHead = 40;

rtsp::client_types::connect_param fuzz_param()
{
    rtsp::client_types::connect_param p;
    p.host = "127.0.0.1";
    p.port = "554";
    p.path = "/live";
    p.user = "u";
    p.password = "p";
    p.with_audio = true;
    return p;
}

// Every view is read to its end, so that a view past its bytes shows under ASan.
unsigned touch(const rtsp::frame_views &frame)
{
    unsigned sum = 0;
    for (const hl::buffer_view &v : frame)
        for (std::size_t i = 0; v.data && i < v.size; ++i)
            sum += v.data[i];
    return sum;
}

} // namespace

// Parses the same bytes as a request and then as a reply. Once parse_reply accepts them, the
// checks of several methods run on that one reply, whichever request it would really answer.
int kvfuzz_rtsp_reply(const std::uint8_t *data, std::size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const auto framing = rtsp::helper::frame_reply(text, size, kReplyBuffer);
    rtsp::helper::header_parser request;
    std::size_t consumed = 0;
    request.parse(text, size, false, consumed);
    kvfuzz::require(consumed <= size, "request parser consumed past its input");

    rtsp::rtsp_client::request_context ctx(fuzz_param());
    ctx.build_request(rtsp::options, false);
    const int n = ctx.parse_reply(text, size);
    // A 120-byte input may give 120 or a negative value, never 119: a success has to account for
    // the whole view.
    kvfuzz::require(n < 0 || static_cast<std::size_t>(n) == size, "reply length is the view's");
    if (n < 0)
        return 0;
    // Fails for a parsed reply that begins with RTSP but was framed as not_rtsp. The size test
    // stands before the string, which reads four bytes.
    kvfuzz::require(framing != rtsp::helper::reply_framing::not_rtsp || size < 4 || std::string(text, 4) != "RTSP",
                    "a reply that begins with RTSP is framed as one");
    ctx.cseq_matches();
    if (ctx.check_options_reply() == 2)
        ctx.build_request(rtsp::options, true);
    ctx.check_describe_reply();
    ctx.check_setup_reply(true);
    // These requests come from the context that has just parsed the reply, so whatever it kept of
    // the reply is within the builder's reach.
    ctx.build_request(rtsp::setup_video, false);
    ctx.build_request(rtsp::play, false);
    ctx.check_play_reply();
    kvfuzz::require(ctx.retry_after_s() <= rtsp::rtsp_client::request_context::kMaxRetryAfterS, "Retry-After is capped");
    std::string location;
    if (ctx.redirect_location(location)) {
        const std::string target = rtsp::rtsp_client::resolve_url(ctx.session_url, location);
        rtsp::rtsp_client::url_parts parts;
        // A target that split_url refuses is no failure; host and path have to be non-empty once
        // it accepts.
        if (rtsp::rtsp_client::split_url(target, parts))
            kvfuzz::require(!parts.host.empty() && !parts.path.empty(), "a usable target names a host and a path");
    }
    ctx.build_request(rtsp::options, false);
    ctx.build_request(rtsp::teardown, false);
    return 0;
}

int kvfuzz_rtsp_sdp(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool backchannel = data[0] & 1;
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const std::size_t n = size - 1;
    // Without a NUL, find returns the end, so nul equals n and the body is empty. For the five
    // bytes a, b, NUL, c, d, nul is 2 and the body takes 5 - 2 - 1 = 2 bytes.
    const std::size_t nul = std::find(rest, rest + n, '\0') - rest;
    const std::string base(rest, nul);
    const std::string body = nul < n ? std::string(rest + nul + 1, n - nul - 1) : std::string();
    rtsp::rtsp_client::session_description d;
    std::string url = "rtsp://127.0.0.1:554/live";
    rtsp::rtsp_client::parse_session_description(d, url, base, body, "127.0.0.1", "554", backchannel);
    if (rtsp::rtsp_client::session_description_usable(d, backchannel))
        kvfuzz::require(!d.video_url.empty(), "a usable description has a video URL");
    // Checked for unusable descriptions too; it asks nothing when the base or the video URL is
    // empty.
    kvfuzz::require(base.empty() || d.video_url.empty() || !d.other_video_url.empty(),
                    "a track of a Content-Base has its other reading");
    // What the session does next with it.
    rtsp::rtsp_client::stream_handler h(fuzz_param());
    // Runs even if the description was judged unusable, so the handler also meets incomplete ones.
    h.configure(d, d.video_encoding, 0, 1, 0, 2, 3, 0);
    return 0;
}

int kvfuzz_rtsp_interleaved(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The tables have four and eight entries because two and three bits index them. Byte 0 = 0x4D
    // picks H265 (low bits 1) and audio entry 3, which is 6; its bit 6 sets the 44100 clock.
    static const char *const kVideo[] = {"H264", "H265", "JPEG", "H264"};
    static const int kAudio[] = {0, 1, 2, 6, 7, 10, 10, 4};
    rtsp::client_types::connect_param p = fuzz_param();
    if (data[0] & 0x20)
        p.session_flags = rtsp::kFlagPayloadTypeFilter;
    rtsp::rtsp_client::stream_handler h(p);
    rtsp::rtsp_client::session_description d;
    d.video_payload_type = 96;
    d.audio_payload_type = 97;
    d.audio_codec = kAudio[(data[0] >> 2) & 7];
    d.audio_clock_rate = (data[0] & 0x40) ? 44100 : 8000;
    d.audio_channels = 2;
    d.audio_fmtp = (data[0] & 0x80) ? "a=fmtp:97 config=1210" : "";
    h.configure(d, kVideo[data[0] & 3], 0, 1, 0, 2, 3, 0);
    const std::size_t chunk = data[1];
    const std::uint8_t *stream = data + 2;
    const std::size_t total = size - 2;

    // As the session reads: bytes appended after the kept ones, parse until
    // more are needed, the kept bytes moved to the front by the parser.
    std::vector<std::uint8_t> buffer(total + 1);
    // Count of kept bytes at the front of buffer. It never exceeds fed, since each new count is
    // checked against the view, so filled + n stays within total and the copy below fits.
    std::size_t filled = 0;
    std::size_t fed = 0;
    rtsp::frame_views frame;
    bool taken = true;
    bool facts = false;
    unsigned sum = 0;
    // Needs a non-empty frame, as it reads frame[0] at once. The length is little-endian: 34 12 00
    // 00 (hex) declares 0x1234 = 4660 bytes, which the views after the head must add up to.
    const auto check = [&] {
        kvfuzz::require(frame[0].size == kFrameHead, "a frame begins with its head");
        std::uint32_t declared = 0;
        for (int i = 0; i < 4; ++i)
            declared |= static_cast<std::uint32_t>(frame[0].data[12 + i]) << (8 * i);
        std::size_t payload = 0;
        for (std::size_t i = 1; i < frame.size(); ++i)
            payload += frame[i].size;
        kvfuzz::require(declared == payload, "the head's length is the payload's");
        sum += touch(frame);
    };
    // An odd chunk: the session's bounds end every wait after each read
    // (for the packet after a picture, for a packet missing from the sequence).
    const bool waits_end = (chunk & 1) != 0;
    while (fed < total) {
        // At least one byte is taken per round, so the loop ends. A total of 10 with chunk 4 gives
        // reads of 4, 4 and 2.
        const std::size_t n = chunk == 0 ? total - fed : std::min(chunk, total - fed);
        std::copy(stream + fed, stream + fed + n, buffer.begin() + static_cast<long>(filled));
        fed += n;
        const std::size_t view = filled + n;
        // One read may complete several frames, so the same view is parsed again until no frame
        // comes out; only then is r used as the number of kept bytes.
        for (;;) {
            const int r = h.parse(buffer.data(), view, frame, taken, facts);
            // Looked at before r is tested, so requests found ahead of a parse error are checked
            // as well. Clearing the list keeps them from being checked twice.
            for (const auto &request : h.server_requests)
                kvfuzz::require(!request.method.empty(), "a request of the server has its method");
            h.server_requests.clear();
            if (r < 0)
                return 0;
            if (!frame.empty()) {
                check();
                taken = true;
                continue;
            }
            taken = false;
            kvfuzz::require(static_cast<std::size_t>(r) <= view, "kept bytes are received bytes");
            filled = static_cast<std::size_t>(r);
            break;
        }
        for (int kind = 0; waits_end && kind < 2; ++kind) {
            while (kind == 0 ? h.order_waits() : h.video_waits()) {
                const int r = kind == 0 ? h.take_past_gaps(buffer.data(), filled, frame, facts, taken)
                                        : h.take_waiting_video(buffer.data(), filled, frame, facts, taken);
                if (r < 0)
                    return 0;
                taken = !frame.empty();
                // A wait that yields no frame ends this kind's loop; otherwise a handler that went
                // on waiting would keep it spinning.
                if (!taken)
                    break;
                check();
            }
        }
    }
    std::vector<std::uint8_t> rr;
    h.build_rtcp_rr_pack(rr, true);
    // The size is tested before bytes 2 and 3 are read. They hold the length in big-endian order
    // without the 4-byte interleave head: 48 bytes must declare 44.
    kvfuzz::require(rr.size() % 4 == 0 && rr.size() >= 48 && static_cast<std::size_t>((rr[2] << 8) | rr[3]) == rr.size() - 4,
                    "a report is whole 32-bit words and its interleave length counts them");
    (void)sum;
    return 0;
}

int kvfuzz_rtsp_tunnel_reply(const std::uint8_t *data, std::size_t size)
{
    using rtsp::rtsp_client::kTunnelReplyMax;
    using rtsp::rtsp_client::tunnel_reply;
    if (size == 0)
        return 0;
    // Zero becomes the full size, which is more than the bytes left after byte 0, so one read
    // takes them all, up to kTunnelReplyMax.
    const std::size_t step = data[0] ? data[0] : size;
    std::string received;
    for (std::size_t at = 1; at < size && received.size() < kTunnelReplyMax;) {
        const std::size_t n = std::min({step, size - at, kTunnelReplyMax - received.size()});
        received.append(reinterpret_cast<const char *>(data + at), n);
        at += n;
        // Reset for each call, so that the zero check below speaks of this verdict. The whole of
        // received is judged again after every read.
        std::size_t head = 0;
        const tunnel_reply r = rtsp::rtsp_client::check_tunnel_reply(received.data(), received.size(), head);
        if (r == tunnel_reply::accepted) {
            // Has to come before the blank-line check, where head - 4 would wrap for a smaller
            // head.
            kvfuzz::require(head >= 4 && head <= received.size(), "accepted head lies inside the bytes");
            kvfuzz::require(received.compare(head - 4, 4, "\r\n\r\n") == 0, "accepted head ends in a blank line");
            kvfuzz::require(received.compare(0, 7, "HTTP/1.") == 0, "accepted head has an HTTP/1.x status line");
            return 0;
        }
        kvfuzz::require(head == 0, "no head size unless accepted");
        if (r == tunnel_reply::refused) {
            rtsp::rtsp_client::tunnel_status(received.data(), received.size());
            const std::string challenge = rtsp::rtsp_client::tunnel_challenge(received.data(), received.size());
            kvfuzz::require(challenge.size() <= received.size(), "a challenge comes from the head");
        }
        kvfuzz::require(r != tunnel_reply::overlong || received.size() == kTunnelReplyMax, "overlong only when full");
        // Incomplete is the one verdict that asks for more bytes; the others end the dialogue.
        if (r != tunnel_reply::incomplete)
            return 0;
    }
    return 0;
}
