// Session upkeep in memory: URL resolution of track controls and redirects,
// the replies that redirect or ask to wait, keep-alive and TEARDOWN texts,
// requests of the server between interleaved packets, granted channels.
#include "request_context.h"
#include "rtsp_test_util.h"
#include "session_description.h"
#include "stream_handler.h"
#include "url_resolve.h"

#include <gtest/gtest.h>

#include <string>

using rtsp::rtsp_client::request_context;
using rtsp::rtsp_client::resolve_url;
using rtsp::rtsp_client::split_url;
using rtsp::rtsp_client::url_parts;
using rtsptest::bytes;

namespace {

struct resolve_row {
    const char *name;
    const char *base;
    const char *ref;
    const char *target;
};

class ResolveUrl : public ::testing::TestWithParam<resolve_row> {};

TEST_P(ResolveUrl, gives_the_track_url)
{
    EXPECT_EQ(resolve_url(GetParam().base, GetParam().ref), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResolveUrl,
    ::testing::Values(
        resolve_row{"relative_base_with_slash", "rtsp://h:554/cam/", "trackID=1", "rtsp://h:554/cam/trackID=1"},
        resolve_row{"relative_base_without_slash", "rtsp://h:554/cam", "trackID=1", "rtsp://h:554/cam/trackID=1"},
        resolve_row{"absolute_taken_as_is", "rtsp://h:554/cam/", "rtsp://other:8554/x/track1",
                    "rtsp://other:8554/x/track1"},
        resolve_row{"absolute_other_case", "rtsp://h/cam/", "RTSP://h/y", "RTSP://h/y"},
        resolve_row{"star_is_the_base", "rtsp://h:554/cam", "*", "rtsp://h:554/cam"},
        resolve_row{"base_with_query", "rtsp://h/cam/realmonitor?channel=1&subtype=0", "trackID=0",
                    "rtsp://h/cam/realmonitor?channel=1&subtype=0/trackID=0"},
        resolve_row{"base_with_query_and_slash", "rtsp://h/cam/realmonitor?channel=1/", "trackID=0",
                    "rtsp://h/cam/realmonitor?channel=1/trackID=0"},
        resolve_row{"absolute_path", "rtsp://h:554/cam/", "/media/track2", "rtsp://h:554/media/track2"},
        resolve_row{"network_path", "rtsp://h:554/cam/", "//g:8554/t", "rtsp://g:8554/t"},
        resolve_row{"dot_segments", "rtsp://h/a/b/", "../c/./t1", "rtsp://h/a/c/t1"},
        resolve_row{"query_only", "rtsp://h/cam?x=1", "?y=2", "rtsp://h/cam?y=2"},
        resolve_row{"root_base", "rtsp://h:554", "track1", "rtsp://h:554/track1"}),
    [](const ::testing::TestParamInfo<resolve_row> &i) { return std::string(i.param.name); });

struct control_case {
    const char *name;
    const char *content_base;    // "" for none
    const char *session_control; // nullptr for none
    const char *track_control;
    const char *video;     // the SETUP URL
    const char *aggregate; // the URL of PLAY, keep-alives and TEARDOWN
};

class ControlUrl : public ::testing::TestWithParam<control_case> {};

// RFC 2326 C.1.1: tracks and the aggregate resolve against Content-Base,
// else against the request URL, both taken as a container (a relative
// control lies below the base); "*" and a missing session-level control are
// the base exactly as written.
TEST_P(ControlUrl, track_and_aggregate_urls)
{
    const control_case &c = GetParam();
    std::string sdp = "v=0\r\n";
    if (c.session_control)
        sdp += std::string("a=control:") + c.session_control + "\r\n";
    sdp += std::string("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:") + c.track_control +
           "\r\nm=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:rtsp://h:554/abs/audio\r\n";
    rtsp::rtsp_client::session_description d;
    std::string url = "rtsp://h:554/live";
    rtsp::rtsp_client::parse_session_description(d, url, c.content_base, sdp, "h", "554", false);
    EXPECT_EQ(d.video_url, c.video);
    EXPECT_EQ(url, c.aggregate);
    EXPECT_EQ(d.audio_url, "rtsp://h:554/abs/audio");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlUrl,
    ::testing::Values(
        control_case{"star_without_base", "", nullptr, "*", "rtsp://h:554/live", "rtsp://h:554/live"},
        control_case{"star_with_base", "rtsp://h:554/base/", nullptr, "*", "rtsp://h:554/base/", "rtsp://h:554/base/"},
        control_case{"relative_base", "/b2", nullptr, "*", "rtsp://h:554/b2", "rtsp://h:554/b2"},
        control_case{"relative_without_base", "", nullptr, "trackID=1", "rtsp://h:554/live/trackID=1",
                     "rtsp://h:554/live"},
        control_case{"relative_below_base", "rtsp://h:554/live/", nullptr, "trackID=1", "rtsp://h:554/live/trackID=1",
                     "rtsp://h:554/live/"},
        control_case{"session_star", "rtsp://h:554/live/", "*", "trackID=1", "rtsp://h:554/live/trackID=1",
                     "rtsp://h:554/live/"},
        control_case{"session_absolute", "rtsp://h:554/live/", "rtsp://h:554/agg", "trackID=1",
                     "rtsp://h:554/live/trackID=1", "rtsp://h:554/agg"},
        control_case{"session_relative", "rtsp://h:554/live/", "all", "trackID=1", "rtsp://h:554/live/trackID=1",
                     "rtsp://h:554/live/all"},
        control_case{"session_relative_without_base", "", "all", "v", "rtsp://h:554/live/v", "rtsp://h:554/live/all"}),
    [](const ::testing::TestParamInfo<control_case> &i) { return std::string(i.param.name); });

TEST(SplitUrl, reads_redirect_targets)
{
    url_parts u;
    ASSERT_TRUE(split_url("rtsp://user:pw@Cam.example:8554/a/b?c=1", u));
    EXPECT_EQ(u.scheme, "rtsp");
    EXPECT_EQ(u.host, "Cam.example");
    EXPECT_EQ(u.port, "8554");
    EXPECT_EQ(u.path, "/a/b?c=1");
    EXPECT_EQ(u.user, "user");
    ASSERT_TRUE(split_url("RTSP://[::1]/x", u));
    EXPECT_EQ(u.scheme, "rtsp");
    EXPECT_EQ(u.host, "::1");
    EXPECT_EQ(u.port, "");
    ASSERT_TRUE(split_url("rtsp://h", u));
    EXPECT_EQ(u.path, "/");
    for (const char *bad : {"/relative", "rtsp://h:port/x", "rtsp://:554/x", "rtsp://[::1/x", "rtsp://h:123456/"})
        EXPECT_FALSE(split_url(bad, u)) << bad;
}

rtsp::client_types::connect_param upkeep_param()
{
    rtsp::client_types::connect_param p;
    p.host = "h";
    p.port = "554";
    p.path = "/live";
    return p;
}

void reply(request_context &ctx, const std::string &text)
{
    ASSERT_GE(ctx.parse_reply(text.data(), text.size()), 0) << text;
}

struct status_row {
    const char *name;
    const char *reply;
    bool redirect;
    const char *location;
    uint32_t retry_after_s;
};

class ReplyVerdict : public ::testing::TestWithParam<status_row> {};

TEST_P(ReplyVerdict, redirects_and_busy_servers)
{
    request_context ctx(upkeep_param());
    ctx.build_request(rtsp::describe, false);
    reply(ctx, GetParam().reply);
    std::string location;
    EXPECT_EQ(ctx.redirect_location(location), GetParam().redirect);
    if (GetParam().redirect) {
        EXPECT_EQ(location, GetParam().location);
    }
    EXPECT_EQ(ctx.retry_after_s(), GetParam().retry_after_s);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyVerdict,
    ::testing::Values(
        status_row{"moved_301", "RTSP/1.0 301 Moved\r\nCSeq: 1\r\nLocation: rtsp://g/x\r\n\r\n", true, "rtsp://g/x", 0},
        status_row{"found_302", "RTSP/1.0 302 Found\r\nCSeq: 1\r\nLocation:  rtsp://g/y \r\n\r\n", true, "rtsp://g/y", 0},
        status_row{"see_other_303", "RTSP/1.0 303 See Other\r\nCSeq: 1\r\nLocation: /z\r\n\r\n", true, "/z", 0},
        status_row{"temporary_307", "RTSP/1.0 307 Temporary\r\nCSeq: 1\r\nLocation: rtsp://g/t\r\n\r\n", true,
                   "rtsp://g/t", 0},
        status_row{"302_without_location", "RTSP/1.0 302 Found\r\nCSeq: 1\r\n\r\n", false, "", 0},
        status_row{"305_use_proxy", "RTSP/1.0 305 Use Proxy\r\nCSeq: 1\r\nLocation: rtsp://p/\r\n\r\n", false, "", 0},
        status_row{"busy_503_seconds", "RTSP/1.0 503 Busy\r\nCSeq: 1\r\nRetry-After: 7\r\n\r\n", false, "", 7},
        status_row{"busy_503_capped", "RTSP/1.0 503 Busy\r\nCSeq: 1\r\nRetry-After: 3600\r\n\r\n", false, "", 60},
        status_row{"busy_503_date", "RTSP/1.0 503 Busy\r\nCSeq: 1\r\nRetry-After: Fri, 31 Dec 1999 23:59:59 GMT\r\n\r\n",
                   false, "", 0},
        status_row{"busy_503_huge", "RTSP/1.0 503 Busy\r\nCSeq: 1\r\nRetry-After: 99999999999999\r\n\r\n", false, "", 0},
        status_row{"retry_after_on_200", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nRetry-After: 9\r\n\r\n", false, "", 0}),
    [](const ::testing::TestParamInfo<status_row> &i) { return std::string(i.param.name); });

TEST(UpkeepRequests, teardown_checked_play_and_the_options_keep_alive_carry_the_session)
{
    request_context ctx(upkeep_param());
    const std::string first = ctx.build_request(rtsp::options, false);
    EXPECT_EQ(first.find("Session:"), std::string::npos) << "no session before SETUP";
    ctx.media_session_id = "S9";
    // Once a session exists an OPTIONS is its keep-alive (for a server without
    // parameter methods) and names it: an OPTIONS without it refreshed nothing,
    // and the server dropped the session at its time-out.
    EXPECT_EQ(ctx.build_request(rtsp::options, false),
              "OPTIONS rtsp://h:554/live RTSP/1.0\r\nCSeq: 2\r\nSession: S9\r\n\r\n");
    EXPECT_EQ(ctx.build_request(rtsp::teardown, false),
              "TEARDOWN rtsp://h:554/live RTSP/1.0\r\nCSeq: 3\r\nSession: S9\r\n\r\n");
    struct row {
        const char *status;
        int verdict;
    } rows[] = {{"200 OK", 0}, {"454 Session Not Found", 1}, {"500 Internal Server Error", 1},
                {"302 Found", 1},  {"401 Unauthorized", 2}};
    for (const row &r : rows) {
        ctx.build_request(rtsp::play, false);
        reply(ctx, std::string("RTSP/1.0 ") + r.status + "\r\nCSeq: " + std::to_string(ctx.cseq) + "\r\n\r\n");
        EXPECT_EQ(ctx.check_play_reply(), r.verdict) << r.status;
    }
}

// A session that had to authenticate answers its challenge in the OPTIONS
// keep-alive too, as in every other request after it.
TEST(UpkeepRequests, the_options_keep_alive_of_an_authenticated_session_carries_credentials)
{
    rtsp::client_types::connect_param p = upkeep_param();
    p.user = "admin";
    p.password = "right";
    request_context ctx(p);
    ctx.build_request(rtsp::options, false);
    ctx.take_challenge("Basic realm=\"cam\"");
    ctx.media_session_id = "S9";
    const std::string keepalive = ctx.build_request(rtsp::options, false);
    EXPECT_NE(keepalive.find("\r\nAuthorization: Basic YWRtaW46cmlnaHQ=\r\n"), std::string::npos) << keepalive;
    EXPECT_NE(keepalive.find("\r\nSession: S9\r\n"), std::string::npos) << keepalive;
}

// The stream handler, fed interleaved bytes with server requests between packets.
struct fed_stream {
    rtsp::rtsp_client::stream_handler handler{[] {
        rtsp::client_types::connect_param p;
        p.with_audio = false;
        return p;
    }()};
    std::vector<rtsptest::frame> frames;
    int last = 0;

    void configure(int video_rtp, int video_rtcp)
    {
        rtsp::rtsp_client::session_description d;
        handler.configure(d, "H264", video_rtp, video_rtcp, 0, 2, 3, 0);
    }
    void feed(bytes data)
    {
        rtsp::frame_views frame;
        bool facts = false;
        std::size_t length = data.size();
        bool taken = true;
        for (;;) {
            last = handler.parse(data.data(), length, frame, taken, facts);
            if (last < 0 || frame.empty())
                return;
            frames.push_back(rtsptest::copy_frame(frame));
            taken = true;
        }
    }
};

bytes text_bytes(const std::string &s) { return bytes(s.begin(), s.end()); }

TEST(ServerRequests, are_read_between_packets_and_the_stream_goes_on)
{
    fed_stream s;
    s.configure(0, 1);
    bytes data;
    rtsptest::append(data, rtsptest::interleave({0, 96, 0, 0, 0x1234, true, {0x65, 0x88, 0x80}}));
    rtsptest::append(data, text_bytes("OPTIONS rtsp://c/ RTSP/1.0\r\nCSeq: 7\r\n\r\n"));
    rtsptest::append(data, text_bytes("SET_PARAMETER rtsp://c/ RTSP/1.0\r\nCSeq: 8\r\nContent-Length: 4\r\n\r\nab\xC3\xA9"));
    rtsptest::append(data, text_bytes("RTSP/1.0 200 OK\r\nCSeq: 3\r\nServer: \xC3\x9C\r\n\r\n"));
    rtsptest::append(data, text_bytes("REDIRECT rtsp://c/ RTSP/1.0\r\nCSeq: 9\r\nLocation: rtsp://d/e\r\n\r\n"));
    rtsptest::append(data, rtsptest::interleave({0, 96, 1, 3000, 0x1234, true, {0x41, 0x9a, 1}}));
    rtsptest::append(data, rtsptest::interleave({0, 96, 2, 6000, 0x1234, true, {0x41, 0x9a, 2}}));
    s.feed(data);
    ASSERT_GE(s.last, 0);
    ASSERT_EQ(s.frames.size(), 3u);
    EXPECT_EQ(s.frames[2].payload, (bytes{0, 0, 0, 1, 0x41, 0x9a, 2}));
    const auto &r = s.handler.server_requests;
    ASSERT_EQ(r.size(), 3u) << "each request once, also when the parser looked ahead over it";
    EXPECT_EQ(r[0].method, "OPTIONS");
    EXPECT_EQ(r[0].cseq, "7");
    EXPECT_EQ(r[1].method, "SET_PARAMETER");
    EXPECT_EQ(r[1].cseq, "8");
    EXPECT_EQ(r[2].method, "REDIRECT");
    EXPECT_EQ(r[2].location, "rtsp://d/e");
}

TEST(ServerRequests, a_request_cut_short_waits_and_noise_is_still_an_error)
{
    fed_stream s;
    s.configure(0, 1);
    const std::string head = "GET_PARAMETER rtsp://c/ RTSP/1.0\r\nCSeq: 4\r\n\r\n";
    bytes data = text_bytes(head.substr(0, 20));
    s.feed(data);
    EXPECT_EQ(s.last, 20) << "the bytes kept for the next read";
    EXPECT_TRUE(s.handler.server_requests.empty());
    data = text_bytes(head);
    rtsptest::append(data, rtsptest::interleave({0, 96, 0, 0, 0x1234, true, {0x65, 0x88, 0x80}}));
    // A key picture ends when the next unit of its channel has another timestamp.
    rtsptest::append(data, rtsptest::interleave({0, 96, 1, 3000, 0x1234, false, {0x06, 0x05, 0x01}}));
    s.feed(data);
    EXPECT_EQ(s.frames.size(), 1u);
    ASSERT_EQ(s.handler.server_requests.size(), 1u);
    EXPECT_EQ(s.handler.server_requests[0].method, "GET_PARAMETER");
    for (const char *noise : {"xxxx", "OPT\x01", "get_parameter x RTSP/1.0\r\n\r\n"}) {
        fed_stream n;
        n.configure(0, 1);
        n.feed(text_bytes(noise));
        EXPECT_LT(n.last, 0) << noise;
    }
}

TEST(GrantedChannels, receiver_reports_go_on_the_granted_rtcp_channels)
{
    fed_stream s;
    s.configure(10, 11);
    std::vector<uint8_t> rr;
    s.handler.build_rtcp_rr_pack(rr, true);
    ASSERT_GT(rr.size(), 4u);
    EXPECT_EQ(rr[1], 11);
    rtsp::rtsp_client::session_description d;
    s.handler.configure(d, "H264", 10, 11, 0, 12, 13, 0);
    s.handler.build_rtcp_rr_pack(rr, false);
    EXPECT_EQ(rr[1], 13);
    bytes data = rtsptest::interleave({10, 96, 0, 0, 0x1234, true, {0x65, 0x88, 0x80}});
    // A key picture ends when the next unit of its channel has another timestamp.
    rtsptest::append(data, rtsptest::interleave({10, 96, 1, 3000, 0x1234, false, {0x06, 0x05, 0x01}}));
    s.feed(data);
    EXPECT_EQ(s.frames.size(), 1u) << "video read on the granted channel";
}

} // namespace
