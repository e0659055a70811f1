// The RTSP message parser, reply framing, request texts and reply checks.
#include "KvCommaLocale.h"
#include "header_parser.h"
#include "process.h"
#include "request_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using rtsp::helper::header_parser;
using rtsp::helper::reply_framing;

namespace {

header_parser::parse_result parse_head(const std::string &text, header_parser &p, bool response = true)
{
    std::size_t consumed = 0;
    return p.parse(text.data(), text.size(), response, consumed);
}

struct head_case {
    const char *name;
    std::string text;
    header_parser::parse_result result;
    const char *key;
    const char *value;
};

class HeadParse : public ::testing::TestWithParam<head_case> {};

TEST_P(HeadParse, reads_head_as_the_table_says)
{
    const head_case &c = GetParam();
    header_parser p;
    EXPECT_EQ(parse_head(c.text, p), c.result);
    if (c.key) {
        EXPECT_EQ(p.header(c.key), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeadParse,
    ::testing::Values(
        head_case{"ok", "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Length: 0\r\n\r\n", header_parser::good, "cseq", "3"},
        head_case{"status", "RTSP/1.0 200 OK\r\n\r\n", header_parser::good, "status_code", "200"},
        head_case{"code_without_text", "RTSP/1.0 200\r\n\r\n", header_parser::bad, nullptr, nullptr},
        // The blank after the code is the one further character the line needs.
        head_case{"code_and_blank", "RTSP/1.0 200 \r\n\r\n", header_parser::good, "status_code", "200"},
        head_case{"code_and_blank_then_header", "RTSP/1.0 200 \r\nCSeq: 4\r\n\r\n", header_parser::good, "cseq",
                  "4"},
        head_case{"code_and_one_character", "RTSP/1.0 404x\r\n\r\n", header_parser::good, "status_code", "404"},
        head_case{"two_digit_code_and_blank", "RTSP/1.0 20 \r\n\r\n", header_parser::bad, nullptr, nullptr},
        head_case{"two_blanks", "RTSP/1.0 404  \r\n\r\n", header_parser::good, "status_code", "404"},
        head_case{"four_digits", "RTSP/1.0 2000 OK\r\n\r\n", header_parser::good, "status_code", "200"},
        head_case{"cr_without_lf", "RTSP/1.0 200 OK\rX\n\r\n", header_parser::bad, nullptr, nullptr},
        head_case{"high_bit", "RTSP/1.0 200 OK\r\nX: \xC3\r\n\r\n", header_parser::good, "x", "\xC3"},
        head_case{"utf8_server", "RTSP/1.0 200 OK\r\nServer: Kamera \xC3\x9C\xE2\x9C\x93 1.0\r\nCSeq: 2\r\n\r\n",
                  header_parser::good, "server", "Kamera \xC3\x9C\xE2\x9C\x93 1.0"},
        head_case{"utf8_then_next_header", "RTSP/1.0 200 OK\r\nServer: \xC3\xA9t\xC3\xA9\r\nCSeq: 2\r\n\r\n",
                  header_parser::good, "cseq", "2"},
        head_case{"no_colon", "RTSP/1.0 200 OK\r\nBroken\r\n\r\n", header_parser::bad, nullptr, nullptr},
        head_case{"session_blanks", "RTSP/1.0 200 OK\r\nSession:   1234;timeout=60\r\n\r\n", header_parser::good,
                  "session", "1234;timeout=60"},
        head_case{"blank_before_colon", "RTSP/1.0 200 OK\r\nContent-Length : 5\r\n\r\n", header_parser::good,
                  "content-length", ""},
        head_case{"joined_challenges",
                  "RTSP/1.0 401 X\r\nWWW-Authenticate: Digest realm=\"a\"\r\nWWW-Authenticate: Basic realm=\"a\"\r\n\r\n",
                  header_parser::good, "www-authenticate", "Digest realm=\"a\";Basic realm=\"a\""},
        // Lines end at LF or CR alone too (RFC 2326 section 4).
        head_case{"lf_only_ends_the_head", "RTSP/1.0 200 OK\n\n", header_parser::good, "status_code", "200"},
        head_case{"lf_line_ends", "RTSP/1.0 200 OK\nCSeq: 3\nContent-Length: 0\n\n", header_parser::good, "cseq",
                  "3"},
        head_case{"cr_line_ends", "RTSP/1.0 200 OK\rCSeq: 3\rSession: 7\r\r", header_parser::good, "session", "7"},
        head_case{"mixed_line_ends", "RTSP/1.0 200 OK\nCSeq: 3\r\nSession: 7\r\r\n", header_parser::good, "session",
                  "7"},
        head_case{"lf_line_without_colon", "RTSP/1.0 200 OK\nBroken\n\n", header_parser::bad, nullptr, nullptr},
        head_case{"crlf_head_waits_for_its_last_lf", "RTSP/1.0 200 OK\r\nCSeq: 3\r\n\r", header_parser::indeterminate,
                  nullptr, nullptr}),
    [](const ::testing::TestParamInfo<head_case> &i) { return std::string(i.param.name); });

TEST(HeadParse, accepts_4095_head_bytes_and_refuses_4096)
{
    const std::string start = "RTSP/1.0 200 OK\r\nX: ";
    for (const std::size_t total : {std::size_t(4095), std::size_t(4096)}) {
        std::string text = start + std::string(total - start.size() - 4, 'a') + "\r\n\r\n";
        ASSERT_EQ(text.size(), total);
        header_parser p;
        EXPECT_EQ(parse_head(text, p), total == 4095 ? header_parser::good : header_parser::bad) << total;
    }
}

TEST(HeadParse, request_line_path_query_and_dot_dot)
{
    header_parser p;
    ASSERT_EQ(parse_head("DESCRIBE rtsp://cam/a%20b?x=1&y=%41#top RTSP/1.0\r\n\r\n", p, false), header_parser::good);
    EXPECT_EQ(p.header("method"), "DESCRIBE");
    EXPECT_EQ(p.header("path"), "rtsp://cam/a b");
    EXPECT_EQ(p.header("query"), "x=1&y=%41");
    EXPECT_EQ(p.query_params["y"], "A");
    EXPECT_EQ(p.header("version_major"), "1");
    header_parser bad;
    EXPECT_EQ(parse_head("GET /x/../y RTSP/1.0\r\n\r\n", bad, false), header_parser::bad);
    header_parser encoded;
    EXPECT_EQ(parse_head("GET /x/%2e%2e/y RTSP/1.0\r\n\r\n", encoded, false), header_parser::good);
    EXPECT_EQ(encoded.header("path"), "/x/../y");
}

TEST(HeadParse, query_pieces)
{
    std::map<std::string, std::string> q;
    rtsp::helper::parse_query("a=1&b&c=3", q);
    EXPECT_EQ(q.size(), 1u);
    q.clear();
    rtsp::helper::parse_query("a=1&a=2&k=v=w", q);
    EXPECT_EQ(q["a"], "2");
    EXPECT_EQ(q["k"], "v=w");
}

struct framing_case {
    const char *name;
    std::string bytes;
    reply_framing expected;
};

class ReplyFraming : public ::testing::TestWithParam<framing_case> {};

TEST_P(ReplyFraming, decides_when_a_reply_is_whole)
{
    const framing_case &c = GetParam();
    EXPECT_EQ(rtsp::helper::frame_reply(c.bytes.data(), c.bytes.size(), 4096), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplyFraming,
    ::testing::Values(
        framing_case{"whole", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", reply_framing::complete},
        framing_case{"head_unfinished", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n", reply_framing::need_more},
        // A first read of under four bytes is waited on, never judged by stale bytes.
        framing_case{"three_bytes", "RTS", reply_framing::need_more},
        framing_case{"one_byte", "R", reply_framing::need_more},
        framing_case{"three_bytes_wrong", "HTT", reply_framing::not_rtsp},
        framing_case{"not_rtsp", "HTTP/1.0 200 OK\r\n\r\n", reply_framing::not_rtsp},
        framing_case{"body_missing", "RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n12345", reply_framing::need_more},
        framing_case{"leading_zero_length", "RTSP/1.0 200 OK\r\nContent-Length: 010\r\n\r\n123456789",
                     reply_framing::need_more},
        // The header name is matched in any letter case.
        framing_case{"lower_case_length", "RTSP/1.0 200 OK\r\ncontent-length: 10\r\n\r\n12345", reply_framing::need_more},
        framing_case{"upper_case_length", "RTSP/1.0 200 OK\r\nCONTENT-LENGTH: 5\r\n\r\n12345", reply_framing::complete},
        framing_case{"body_in_text_only", "RTSP/1.0 200 OK\r\nX: Content-Length: 99\r\n\r\n", reply_framing::complete},
        framing_case{"lf_whole", "RTSP/1.0 200 OK\nCSeq: 1\n\n", reply_framing::complete},
        framing_case{"lf_body_missing", "RTSP/1.0 200 OK\nContent-Length: 10\n\n12345", reply_framing::need_more},
        framing_case{"cr_whole", "RTSP/1.0 200 OK\rCSeq: 1\r\r", reply_framing::complete},
        framing_case{"cr_body_missing", "RTSP/1.0 200 OK\rContent-Length: 10\r\r12345", reply_framing::need_more},
        // After CR LF lines a last CR may still have its LF on the way.
        framing_case{"crlf_last_lf_pending", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r", reply_framing::need_more},
        framing_case{"huge_length", "RTSP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
                     reply_framing::too_large}),
    [](const ::testing::TestParamInfo<framing_case> &i) { return std::string(i.param.name); });

rtsp::client_types::connect_param tcp_param()
{
    rtsp::client_types::connect_param p;
    p.host = "H";
    p.port = "554";
    p.path = "/live";
    p.user = "u";
    p.password = "p";
    return p;
}

void set_reply(rtsp::rtsp_client::request_context &ctx, const std::string &text)
{
    ASSERT_GE(ctx.parse_reply(text.data(), text.size()), 0) << text;
}

// The body starts right after the empty line, whatever ends the lines.
TEST(ReplyBody, starts_after_the_empty_line_for_every_line_end)
{
    for (const char *eol : {"\r\n", "\n", "\r"}) {
        const std::string e = eol;
        rtsp::rtsp_client::request_context ctx(tcp_param());
        const std::string text = "RTSP/1.0 200 OK" + e + "CSeq: 1" + e + "Content-Length: 5" + e + e + "v=0\r\n";
        ASSERT_EQ(rtsp::helper::frame_reply(text.data(), text.size(), 4096), reply_framing::complete) << e.size();
        ASSERT_GE(ctx.parse_reply(text.data(), text.size()), 0) << e.size();
        EXPECT_EQ(ctx.reply_body, "v=0\r\n") << e.size();
        EXPECT_EQ(ctx.reply->header("content-length"), "5") << e.size();
    }
}

TEST(RequestText, bare_options_then_cseq_counts)
{
    rtsp::rtsp_client::request_context ctx(tcp_param());
    EXPECT_EQ(ctx.build_request(rtsp::options, false), "OPTIONS rtsp://H:554/live RTSP/1.0\r\nCSeq: 1\r\n\r\n");
    EXPECT_EQ(ctx.build_request(rtsp::describe, false),
              "DESCRIBE rtsp://H:554/live RTSP/1.0\r\nCSeq: 2\r\nAccept: application/sdp\r\n\r\n");
    auto tunnel = tcp_param();
    tunnel.transport = 1;
    rtsp::rtsp_client::request_context t(tunnel);
    EXPECT_NE(t.build_request(rtsp::options, false).find("CSeq: 2\r\n"), std::string::npos);
}

struct session_url_row {
    const char *name;
    const char *host;
    const char *url; // the request line's URL
};

class SessionUrl : public ::testing::TestWithParam<session_url_row> {};

// The request URL names an IPv6 host in brackets (RFC 3986 section 3.2.2), as
// the SOAP calls to the same camera do.
TEST_P(SessionUrl, names_the_host_as_a_url_writes_it)
{
    const session_url_row &c = GetParam();
    auto p = tcp_param();
    p.host = c.host;
    rtsp::rtsp_client::request_context ctx(p);
    EXPECT_EQ(ctx.session_url, c.url);
    EXPECT_EQ(ctx.build_request(rtsp::options, false),
              "OPTIONS " + std::string(c.url) + " RTSP/1.0\r\nCSeq: 1\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionUrl,
    ::testing::Values(session_url_row{"ipv4", "192.168.1.64", "rtsp://192.168.1.64:554/live"},
                      session_url_row{"host_name", "cam.local", "rtsp://cam.local:554/live"},
                      session_url_row{"ipv6_loopback", "::1", "rtsp://[::1]:554/live"},
                      session_url_row{"ipv6_full", "2001:db8:0:0:0:0:0:5", "rtsp://[2001:db8:0:0:0:0:0:5]:554/live"},
                      session_url_row{"ipv6_already_bracketed", "[fe80::1]", "rtsp://[fe80::1]:554/live"}),
    [](const ::testing::TestParamInfo<session_url_row> &i) { return std::string(i.param.name); });

struct scale_row {
    const char *name;
    double scale;
    const char *header; // the PLAY's Scale
};

class ReplayScale : public ::testing::TestWithParam<scale_row> {};

// The speed of a replay goes out with a '.' (RFC 2326 section 12.34),
// whatever the locale the client runs in.
TEST_P(ReplayScale, is_written_with_a_point_under_a_comma_locale)
{
    const scale_row &c = GetParam();
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    auto p = tcp_param();
    p.replay_start = "20240102T030405Z";
    p.replay_end = "20240102T040000Z";
    p.replay_scale = c.scale;
    rtsp::rtsp_client::request_context ctx(p);
    const std::string play = ctx.build_request(rtsp::play, false);
    EXPECT_NE(play.find("\r\nScale: " + std::string(c.header) + "\r\n"), std::string::npos) << play;
}

INSTANTIATE_TEST_SUITE_P(Table, ReplayScale,
                         ::testing::Values(scale_row{"normal", 1.0, "1.0"}, scale_row{"half", 0.5, "0.5"},
                                           scale_row{"backwards_quarter", -0.25, "-0.25"},
                                           scale_row{"fast", 16, "16.0"}, scale_row{"beyond_the_bound", 100, "64.0"},
                                           scale_row{"unset", 0, "1.0"}),
                         [](const ::testing::TestParamInfo<scale_row> &i) { return std::string(i.param.name); });

TEST(RequestText, setup_carries_session_of_the_first_setup)
{
    rtsp::rtsp_client::request_context ctx(tcp_param());
    ctx.description.video_url = "rtsp://H:554/live/trackID=1";
    ctx.description.audio_url = "rtsp://H:554/live/trackID=2";
    const std::string first = ctx.build_request(rtsp::setup_video, false);
    EXPECT_EQ(first, "SETUP rtsp://H:554/live/trackID=1 RTSP/1.0\r\nCSeq: 1\r\n"
                     "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n\r\n");
    set_reply(ctx, "RTSP/1.0 200 OK\r\nCSeq: 1\r\nSession: A1B2C3;timeout=30\r\n"
                   "Transport: RTP/AVP/TCP; unicast; interleaved=0-1; ssrc=1A2B3C4D\r\n\r\n");
    EXPECT_EQ(ctx.check_setup_reply(true), 0);
    EXPECT_EQ(ctx.video_track.ssrc, 0x1A2B3C4Du);
    const std::string second = ctx.build_request(rtsp::setup_audio, false);
    EXPECT_NE(second.find("Session: A1B2C3\r\n"), std::string::npos);
    const std::string play = ctx.build_request(rtsp::play, false);
    EXPECT_EQ(play, "PLAY rtsp://H:554/live RTSP/1.0\r\nCSeq: 3\r\nSession: A1B2C3\r\nRange: npt=0.000-\r\n\r\n");
}

// The back-channel's requests carry their headers in the catalogue's order:
// a DESCRIBE sent after an earlier challenge carries Authorization last, one
// that answers a challenge first; PLAY names Session and Require, no Range.
TEST(RequestText, back_channel_requests_in_their_header_order)
{
    rtsp::rtsp_client::request_context ctx(tcp_param());
    ctx.auth_required = true;
    ctx.challenge = "Basic realm=\"cam\"";
    ctx.description.backchannel_url = "rtsp://H:554/live/trackID=3";
    const std::string tag = "Require: www.onvif.org/ver20/backchannel\r\n";
    const std::string auth = "Authorization: Basic dTpw\r\n";
    EXPECT_EQ(ctx.build_backchannel_request("DESCRIBE", false),
              "DESCRIBE rtsp://H:554/live RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n" + tag + auth + "\r\n");
    EXPECT_EQ(ctx.build_backchannel_request("DESCRIBE", true),
              "DESCRIBE rtsp://H:554/live RTSP/1.0\r\nCSeq: 2\r\n" + auth + "Accept: application/sdp\r\n" + tag + "\r\n");
    EXPECT_EQ(ctx.build_backchannel_request("SETUP", false),
              "SETUP rtsp://H:554/live/trackID=3 RTSP/1.0\r\nCSeq: 3\r\n" + auth +
                  "Transport: RTP/AVP/TCP;unicast;interleaved=4-5\r\n" + tag + "\r\n");
    ctx.media_session_id = "B1";
    EXPECT_EQ(ctx.build_backchannel_request("PLAY", false),
              "PLAY rtsp://H:554/live RTSP/1.0\r\nCSeq: 4\r\n" + auth + "Session: B1\r\n" + tag + "\r\n");
    EXPECT_EQ(ctx.build_backchannel_request("GET_PARAMETER", false),
              "GET_PARAMETER rtsp://H:554/live RTSP/1.0\r\nCSeq: 5\r\n" + auth + "Session: B1\r\n\r\n");
}

struct options_case {
    const char *name;
    const char *reply;
    int verdict;
    uint32_t keepalive;
};

class OptionsReply : public ::testing::TestWithParam<options_case> {};

TEST_P(OptionsReply, public_methods_choose_the_keepalive)
{
    const options_case &c = GetParam();
    rtsp::rtsp_client::request_context ctx(tcp_param());
    ctx.build_request(rtsp::options, false);
    set_reply(ctx, c.reply);
    EXPECT_EQ(ctx.check_options_reply(), c.verdict);
    if (c.verdict == 0) {
        EXPECT_EQ(ctx.keepalive_method, c.keepalive);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionsReply,
    ::testing::Values(
        options_case{"get_parameter",
                     "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n\r\n", 0,
                     1},
        options_case{"set_preferred", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: DESCRIBE,SETUP,PLAY,SET_PARAMETER,GET_PARAMETER\r\n\r\n",
                     0, 0},
        options_case{"none", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: DESCRIBE, SETUP, PLAY\r\n\r\n", 0, 2},
        // The list is read leniently: method names in any letter case. Read as
        // sent, a camera answering in lower case was refused and asked again for ever.
        options_case{"lower_case", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: describe, setup, play\r\n\r\n", 0, 2},
        options_case{"lower_case_get", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: options, describe, setup, play, get_parameter\r\n\r\n", 0, 1},
        options_case{"mixed_case_set", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: Describe,Setup,Play,Set_Parameter\r\n\r\n", 0, 0},
        // Without a Public header the session is tried and kept alive with
        // OPTIONS: refusing it left a camera that sends none unplayable.
        options_case{"no_public", "RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", 0, 2},
        options_case{"lower_case_play_missing", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: options, describe, setup\r\n\r\n", 1, 0},
        options_case{"play_missing", "RTSP/1.0 200 OK\r\nCSeq: 1\r\nPublic: OPTIONS, DESCRIBE, SETUP, GET_PARAMETER\r\n\r\n", 1, 0},
        options_case{"unauthorized", "RTSP/1.0 401 Unauthorized\r\nCSeq: 1\r\n\r\n", 2, 0},
        options_case{"status_300", "RTSP/1.0 300 X\r\nCSeq: 1\r\n\r\n", 1, 0}),
    [](const ::testing::TestParamInfo<options_case> &i) { return std::string(i.param.name); });

struct cseq_case {
    const char *value;
    bool matches;
};

class CseqMatch : public ::testing::TestWithParam<cseq_case> {};

TEST_P(CseqMatch, leading_digits_compare)
{
    rtsp::rtsp_client::request_context ctx(tcp_param());
    ctx.cseq = 12;
    set_reply(ctx, std::string("RTSP/1.0 200 OK\r\nCSeq: ") + GetParam().value + "\r\n\r\n");
    EXPECT_EQ(ctx.cseq_matches(), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Table, CseqMatch,
                         ::testing::Values(cseq_case{"12", true}, cseq_case{"12abc", true}, cseq_case{"abc", false},
                                           cseq_case{"99999999999", false}, cseq_case{"13", false}));

struct session_case {
    const char *session;
    const char *id;
    uint32_t timeout;
};

class SetupSession : public ::testing::TestWithParam<session_case> {};

TEST_P(SetupSession, id_and_timeout)
{
    rtsp::rtsp_client::request_context ctx(tcp_param());
    set_reply(ctx, std::string("RTSP/1.0 200 OK\r\nCSeq: 0\r\nSession: ") + GetParam().session + "\r\n\r\n");
    ctx.parse_setup_reply(true);
    EXPECT_EQ(ctx.media_session_id, GetParam().id);
    EXPECT_EQ(ctx.session_timeout_s, GetParam().timeout);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupSession,
                         ::testing::Values(session_case{"A1B2C3;timeout=30", "A1B2C3", 30},
                                           session_case{"A1B2C3", "A1B2C3", 0},
                                           session_case{"A1B2C3;timeout=30;x", "A1B2C3", 60},
                                           session_case{"A1B2C3;foo", "A1B2C3", 60}));

TEST(Keepalive, period_follows_the_session_timeout)
{
    // A third of the time-out in whole seconds from 33 s on (34 and 35 s
    // give 11 s, as 33 s does), 11 s without one (60 s, what a time-out that
    // cannot be read counts as, gives 20 s). Below 33 s half of it, at most
    // 11 s: a fixed 11 s left a 12 s time-out a single second of margin, so
    // one late keep-alive let the camera drop the session, and one of 11 s or
    // less none; and that half in milliseconds, since whole seconds sent a
    // time-out of 1 s a keep-alive every 1 s and one of 3 s one every 1 s.
    const uint64_t rows[][2] = {{0, 11000},   {60, 20000},  {33, 11000}, {34, 11000}, {35, 11000},
                                {36, 12000},  {37, 12000},  {90, 30000}, {120, 40000}, {32, 11000},
                                {30, 11000},  {23, 11000},  {22, 11000}, {21, 10500}, {12, 6000},
                                {11, 5500},   {10, 5000},   {3, 1500},   {2, 1000},   {1, 500},
                                {999999999, 333333333000}};
    for (const auto &r : rows)
        EXPECT_EQ(rtsp::rtsp_client::keepalive_period_ms(static_cast<uint32_t>(r[0])), r[1]) << r[0];
}

} // namespace
