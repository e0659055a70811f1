// The session description of a DESCRIBE reply.
#include "KvCommaLocale.h"
#include "request_context.h"
#include "session_description.h"

#include <gtest/gtest.h>

#include <string>

using rtsp::rtsp_client::parse_session_description;
using rtsp::rtsp_client::session_description;

namespace {

// The url argument goes both ways: the caller puts the request URL in, and parsing may replace it
// with the session URL. Host H and port 554 are fixed here because the parser needs them to
// complete a base that is only a path.
session_description parse(const std::string &body, std::string &url, const std::string &base = {},
                          bool backchannel = false)
{
    session_description d;
    parse_session_description(d, url, base, body, "H", "554", backchannel);
    return d;
}

TEST(Sdp, content_base_sets_the_session_url)
{
    struct row {
        const char *base;
        const char *url;
    } rows[] = {{"", "rtsp://H:554/live"}, {"rtsp://H/live/", "rtsp://H/live/"}, {"/live/", "rtsp://H:554/live/"}};
    for (const row &r : rows) {
        // Set again for each row, because parse writes into it: otherwise the URL left by one row
        // would be the request URL of the next.
        std::string url = "rtsp://H:554/live";
        // The body has no media section and no control line, so the base alone can change the URL.
        parse("v=0\r\n", url, r.base);
        EXPECT_EQ(url, r.url) << r.base;
    }
}

TEST(Sdp, h264_video_with_parameter_sets_and_pcmu_audio)
{
    std::string url = "rtsp://H:554/live";
    const auto d = parse("v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                         "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0IAKeKQFAe2AtwEBAaQeJEV,aM48gA==\r\n"
                         "a=control:trackID=1\r\nm=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
                         "a=control:rtsp://H/live/track2\r\n",
                         url);
    EXPECT_EQ(d.video_encoding, "H264");
    EXPECT_EQ(d.video_payload_type, 96);
    // Without Content-Base the track lies below the request URL.
    EXPECT_EQ(d.video_url, "rtsp://H:554/live/trackID=1");
    // The base does not end in '/', so relative resolution replaces its last segment: live gives
    // way to trackID=1. The reading used first appends to it instead.
    EXPECT_EQ(d.other_video_url, "rtsp://H:554/trackID=1");
    // A control that is already a full URL is taken unchanged, even though its host part lacks the
    // :554 of the request URL.
    EXPECT_EQ(d.audio_url, "rtsp://H/live/track2");
    EXPECT_TRUE(d.audio_present);
    EXPECT_EQ(d.audio_codec, rtsp::rtsp_client::audio_pcmu);
    EXPECT_EQ(d.audio_clock_rate, 8000u);
    // The first parameter set is 24 base64 characters without padding: six groups of four, three
    // bytes each, so 18 bytes.
    EXPECT_EQ(d.sps.size(), 18u);
    // 0x67 has 7 in its low five bits, the H.264 unit type of a sequence parameter set. This shows
    // that the text before the comma went to sps, and the text after it to pps.
    EXPECT_EQ(static_cast<uint8_t>(d.sps[0]), 0x67);
    EXPECT_EQ(d.pps, std::string("\x68\xce\x3c\x80", 4));
    EXPECT_TRUE(rtsp::rtsp_client::session_description_usable(d, false));
}

struct url_form_case {
    const char *name;
    // Empty when the reply has no Content-Base; the request URL built from the connect parameters
    // is then the base.
    const char *content_base;
    const char *session_control; // "" for none
    const char *control;
    const char *video;           // the container reading, used first
    const char *other_video;     // RFC 3986's
    const char *session;
    const char *other_session;
    // True as soon as one URL of the description has two readings. In base_without_slash the two
    // session URLs are equal, but the video URLs are not, so it is true.
    bool differ;
};

class SdpUrlForms : public ::testing::TestWithParam<url_form_case> {};

// A base (Content-Base, else the request URL) without its trailing '/' reads
// two ways; the other reading is kept for a server that refuses the first,
// and switched to once.
TEST_P(SdpUrlForms, keep_the_rfc_reading_beside_the_container_reading)
{
    const url_form_case &c = GetParam();
    rtsp::client_types::connect_param p;
    p.host = "h";
    p.port = "554";
    p.path = "/live";
    rtsp::rtsp_client::request_context ctx(p);
    std::string body = "v=0\r\n";
    // The session's control line has to come before the m= line: in SDP an attribute after an m=
    // line belongs to that media section.
    if (*c.session_control)
        body += std::string("a=control:") + c.session_control + "\r\n";
    body += std::string("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:") + c.control + "\r\n";
    // Parsed straight into the context, not through the parse helper, since the calls below
    // compare and switch the description and the session URL held there together.
    parse_session_description(ctx.description, ctx.session_url, c.content_base, body, "h", "554", false);
    EXPECT_EQ(ctx.description.video_url, c.video);
    EXPECT_EQ(ctx.description.other_video_url, c.other_video);
    EXPECT_EQ(ctx.session_url, c.session);
    EXPECT_EQ(ctx.description.other_session_url, c.other_session);
    // Asked before the switch, while the first reading is still in use. The four URL checks above
    // depend on the same order, because switching overwrites video_url and session_url.
    EXPECT_EQ(ctx.url_forms_differ(), c.differ);
    // The result says whether a switch took place, so a caller can tell if a retry would use
    // another URL. With equal readings it is false at the first call already.
    EXPECT_EQ(ctx.use_other_url_form(), c.differ);
    EXPECT_FALSE(ctx.use_other_url_form()) << "switched once only";
    // Stays true after the refused second call: that call neither switches back nor clears the
    // mark.
    EXPECT_EQ(ctx.rfc_url_form(), c.differ);
    if (c.differ) {
        EXPECT_EQ(ctx.description.video_url, c.other_video);
        EXPECT_EQ(ctx.session_url, *c.other_session ? c.other_session : c.session);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdpUrlForms,
    ::testing::Values(
        url_form_case{"base_without_slash", "rtsp://h/stream", "", "trackID=1", "rtsp://h/stream/trackID=1",
                      "rtsp://h/trackID=1", "rtsp://h/stream", "rtsp://h/stream", true},
        url_form_case{"base_with_slash", "rtsp://h/stream/", "", "trackID=1", "rtsp://h/stream/trackID=1",
                      "rtsp://h/stream/trackID=1", "rtsp://h/stream/", "rtsp://h/stream/", false},
        url_form_case{"absolute_control", "rtsp://h/stream", "", "rtsp://h/x/v", "rtsp://h/x/v", "rtsp://h/x/v",
                      "rtsp://h/stream", "rtsp://h/stream", false},
        url_form_case{"star", "rtsp://h/stream", "", "*", "rtsp://h/stream", "rtsp://h/stream", "rtsp://h/stream",
                      "rtsp://h/stream", false},
        url_form_case{"session_control_too", "rtsp://h/a/stream", "agg", "v", "rtsp://h/a/stream/v", "rtsp://h/a/v",
                      "rtsp://h/a/stream/agg", "rtsp://h/a/agg", true},
        url_form_case{"no_content_base", "", "", "trackID=1", "rtsp://h:554/live/trackID=1", "rtsp://h:554/trackID=1",
                      "rtsp://h:554/live", "rtsp://h:554/live", true},
        url_form_case{"no_content_base_session_control", "", "agg", "v", "rtsp://h:554/live/v", "rtsp://h:554/v",
                      "rtsp://h:554/live/agg", "rtsp://h:554/agg", true},
        url_form_case{"no_content_base_absolute", "", "", "rtsp://h:554/live/track1", "rtsp://h:554/live/track1",
                      "rtsp://h:554/live/track1", "rtsp://h:554/live", "rtsp://h:554/live", false}),
    [](const ::testing::TestParamInfo<url_form_case> &i) { return std::string(i.param.name); });

// The codec numbers are written out rather than named, so renumbering the codec constants fails
// this table; 2 is the value of audio_pcmu and 1 that of audio_pcma.
struct audio_case {
    const char *name;
    const char *section;
    int codec;
    uint32_t rate;
    uint32_t channels;
    // For the G726 rows this is the number in the encoding name, 40 or 32; the other rows that are
    // present expect 16.
    int bits;
    // When false, the codec, rate, channels and bits of the row are not compared and serve only as
    // fillers.
    bool present;
};

class SdpAudio : public ::testing::TestWithParam<audio_case> {};

TEST_P(SdpAudio, codec_rate_and_sample_size)
{
    const audio_case &c = GetParam();
    std::string url = "rtsp://H:554/live";
    // The video section comes first and is a static JPEG offer without an rtpmap line. The
    // encoding check at the end therefore shows that the audio section's rtpmap does not leak into
    // the video fields.
    const auto d = parse(std::string("v=0\r\nm=video 0 RTP/AVP 26\r\na=control:v\r\n") + c.section, url);
    EXPECT_EQ(d.audio_present, c.present);
    if (c.present) {
        EXPECT_EQ(d.audio_codec, c.codec);
        // The rate is the rtpmap rate: the channel count never divides it.
        EXPECT_EQ(d.audio_clock_rate, c.rate);
        // The count is the third part of the rtpmap, as in 44100/2; without that part it is 1.
        EXPECT_EQ(d.audio_channels, c.channels);
        EXPECT_EQ(d.audio_bits_per_sample, c.bits);
    }
    EXPECT_EQ(d.video_encoding, "JPEG");
}

// The l16_dynamic row has a URL and a well-formed rtpmap, yet no audio is reported: the encoding
// decides, not just the presence of a section.
INSTANTIATE_TEST_SUITE_P(
    Table, SdpAudio,
    ::testing::Values(
        audio_case{"pcmu", "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:a\r\n", 2, 8000, 1, 16, true},
        audio_case{"pcma", "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:a\r\n", 1, 8000, 1, 16, true},
        audio_case{"aac_stereo",
                   "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/44100/2\r\na=fmtp:97 config=1210\r\na=control:a\r\n",
                   10, 44100, 2, 16, true},
        audio_case{"g726_40", "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 G726-40/8000\r\na=control:a\r\n", 7, 8000, 1, 40,
                   true},
        audio_case{"g726_32", "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 G726-32/8000\r\na=control:a\r\n", 6, 8000, 1, 32,
                   true},
        audio_case{"l16_dynamic", "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 L16/8000\r\na=control:a\r\n", 0, 0, 1, 0, false}),
    [](const ::testing::TestParamInfo<audio_case> &i) { return std::string(i.param.name); });

// A description with two video sections: the first one that can be played
// is the track, with its own URL, payload type, encoding and parameter sets.
struct two_video_case {
    const char *name;
    const char *sections;
    const char *url;
    // 0 also stands for a track whose section has no rtpmap line, as in the static JPEG row.
    int payload_type;
    const char *encoding;
    // The decoded bytes, not the base64 text: QUE= decodes to AA and Q0M= to CC, so the value
    // tells which of two H.264 sections was read.
    std::string sps;
};

class SdpTwoVideo : public ::testing::TestWithParam<two_video_case> {};

TEST_P(SdpTwoVideo, the_first_playable_section_is_read_as_one)
{
    const two_video_case &c = GetParam();
    std::string url = "rtsp://H:554/live";
    const auto d = parse(std::string("v=0\r\n") + c.sections, url);
    EXPECT_EQ(d.video_url, c.url);
    EXPECT_EQ(d.video_payload_type, c.payload_type);
    EXPECT_EQ(d.video_encoding, c.encoding);
    EXPECT_EQ(d.sps, c.sps);
    // Usable although a second video section is present, and in one row although the first section
    // is metadata.
    EXPECT_TRUE(rtsp::rtsp_client::session_description_usable(d, false));
}

// In metadata_then_h264 the first section has a URL but no playable encoding, so the track is the
// second one: payload type 98, URL main and sps CC. In h264_then_second_h264 both can be played,
// and nothing of the second, 97, sub or CC, may show up.
INSTANTIATE_TEST_SUITE_P(
    Table, SdpTwoVideo,
    ::testing::Values(
        two_video_case{"h264_then_jpeg",
                       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 sprop-parameter-sets=QUE=,Qg==\r\n"
                       "a=control:main\r\nm=video 0 RTP/AVP 26\r\na=control:jpeg\r\n",
                       "rtsp://H:554/live/main", 96, "H264", "AA"},
        two_video_case{"h264_then_second_h264",
                       "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 sprop-parameter-sets=QUE=,Qg==\r\n"
                       "a=control:main\r\nm=video 0 RTP/AVP 97\r\na=rtpmap:97 H264/90000\r\n"
                       "a=fmtp:97 sprop-parameter-sets=Q0M=,RA==\r\na=control:sub\r\n",
                       "rtsp://H:554/live/main", 96, "H264", "AA"},
        two_video_case{"metadata_then_h264",
                       "m=video 0 RTP/AVP 107\r\na=rtpmap:107 vnd.onvif.metadata/90000\r\na=control:meta\r\n"
                       "m=video 0 RTP/AVP 98\r\na=rtpmap:98 H264/90000\r\na=fmtp:98 sprop-parameter-sets=Q0M=,RA==\r\n"
                       "a=control:main\r\n",
                       "rtsp://H:554/live/main", 98, "H264", "CC"},
        // A static JPEG offer has no rtpmap: no payload type is written, and
        // the H.264 section's parameter sets are not taken.
        two_video_case{"jpeg_then_h264",
                       "m=video 0 RTP/AVP 26\r\na=control:jpeg\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                       "a=fmtp:96 sprop-parameter-sets=QUE=,Qg==\r\na=control:main\r\n",
                       "rtsp://H:554/live/jpeg", 0, "JPEG", ""}),
    [](const ::testing::TestParamInfo<two_video_case> &i) { return std::string(i.param.name); });

// Two audio sections: the one set up (the first receive section with a URL)
// gives the payload type, codec, rate and configuration; later sections,
// the back-channel's included, change none of them.
struct two_audio_case {
    const char *name;
    const char *sections;
    // Whether the parser is asked for a back-channel; only the row with a sendonly section sets
    // it.
    bool backchannel;
    const char *url;
    int payload_type;
    int codec;
    uint32_t rate;
    // The whole line with its a=fmtp: prefix but without the line end, or empty when the section
    // set up has none.
    const char *fmtp;
};

class SdpTwoAudio : public ::testing::TestWithParam<two_audio_case> {};

TEST_P(SdpTwoAudio, the_section_set_up_gives_every_audio_field)
{
    const two_audio_case &c = GetParam();
    std::string url = "rtsp://H:554/live";
    // The empty braces mean no Content-Base, so track URLs are built on the request URL.
    const auto d = parse(std::string("v=0\r\nm=video 0 RTP/AVP 26\r\na=control:v\r\n") + c.sections, url, {},
                         c.backchannel);
    EXPECT_TRUE(d.audio_present);
    EXPECT_EQ(d.audio_url, c.url);
    EXPECT_EQ(d.audio_payload_type, c.payload_type);
    EXPECT_EQ(d.audio_codec, c.codec);
    EXPECT_EQ(d.audio_clock_rate, c.rate);
    // Rows mix sections with and without an fmtp line to catch leaks: pcmu_then_aac must stay
    // empty despite the later config=1408, and aac_then_pcma must not end up with the later x=1.
    EXPECT_EQ(d.audio_fmtp, c.fmtp);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdpTwoAudio,
    ::testing::Values(
        two_audio_case{"pcma_then_pcmu",
                       "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:a1\r\n"
                       "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:a2\r\n",
                       false, "rtsp://H:554/live/a1", 8, rtsp::rtsp_client::audio_pcma, 8000, ""},
        two_audio_case{"pcmu_then_aac",
                       "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=control:a1\r\n"
                       "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/16000\r\na=fmtp:97 config=1408\r\n"
                       "a=control:a2\r\n",
                       false, "rtsp://H:554/live/a1", 0, rtsp::rtsp_client::audio_pcmu, 8000, ""},
        two_audio_case{"aac_then_pcma",
                       "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/16000\r\na=fmtp:97 config=1408\r\n"
                       "a=control:a1\r\nm=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=fmtp:8 x=1\r\n"
                       "a=control:a2\r\n",
                       false, "rtsp://H:554/live/a1", 97, rtsp::rtsp_client::audio_aac, 16000, "a=fmtp:97 config=1408"},
        // A section without a URL is not set up and writes nothing.
        two_audio_case{"no_url_then_pcma",
                       "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"
                       "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:a2\r\n",
                       false, "rtsp://H:554/live/a2", 8, rtsp::rtsp_client::audio_pcma, 8000, ""},
        two_audio_case{"pcma_then_backchannel",
                       "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:a1\r\n"
                       "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\na=sendonly\r\na=control:back\r\n",
                       true, "rtsp://H:554/live/a1", 8, rtsp::rtsp_client::audio_pcma, 8000, ""}),
    [](const ::testing::TestParamInfo<two_audio_case> &i) { return std::string(i.param.name); });

struct frame_rate_case {
    const char *name;
    const char *sections;
    // 0 means that no rate is known.
    double rate;
};

class SdpFrameRate : public ::testing::TestWithParam<frame_rate_case> {};

// The video section's a=framerate gives the stream's frame gap before its
// timestamps have shown one; a line of another section, or one that names
// no rate, gives none.
TEST_P(SdpFrameRate, is_read_from_the_video_section_set_up)
{
    const frame_rate_case &c = GetParam();
    std::string url = "rtsp://H:554/live";
    const auto d = parse(std::string("v=0\r\n") + c.sections, url);
    EXPECT_DOUBLE_EQ(d.video_frame_rate, c.rate);
}

// SDP writes a rate with a '.', whatever the locale the client runs in.
TEST_P(SdpFrameRate, is_read_with_a_point_under_a_comma_locale)
{
    const frame_rate_case &c = GetParam();
    kvtest::CommaDecimalLocale de;
    // Ends the test when the locale is missing: under a '.' locale the check below would pass
    // without proving anything.
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    std::string url = "rtsp://H:554/live";
    // Parsed while the comma locale is in force. A conversion bound to the locale would stop at
    // the '.' and read 29.97 as 29, and would take 29,97 as a number, which the decimal_comma row
    // expects to give 0.
    const auto d = parse(std::string("v=0\r\n") + c.sections, url);
    EXPECT_DOUBLE_EQ(d.video_frame_rate, c.rate);
}

// A macro because string literals join only with other literals: each row appends its own lines to
// this section and still fits a const char pointer.
#define KV_VIDEO "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:v\r\n"
// The value has to be a number to its last character, so 25fps gives 0 and not 25. Zero and
// negative rates also give 0. With two video sections the rate is that of the first, 15, not the
// later 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SdpFrameRate,
    ::testing::Values(frame_rate_case{"whole", KV_VIDEO "a=framerate:25\r\n", 25},
                      frame_rate_case{"decimal", KV_VIDEO "a=framerate:29.97\r\n", 29.97},
                      frame_rate_case{"six_decimals", KV_VIDEO "a=framerate:12.500000\r\n", 12.5},
                      frame_rate_case{"none", KV_VIDEO, 0},
                      frame_rate_case{"not_a_number", KV_VIDEO "a=framerate:fast\r\n", 0},
                      frame_rate_case{"trailing_text", KV_VIDEO "a=framerate:25fps\r\n", 0},
                      frame_rate_case{"decimal_comma", KV_VIDEO "a=framerate:29,97\r\n", 0},
                      frame_rate_case{"zero", KV_VIDEO "a=framerate:0\r\n", 0},
                      frame_rate_case{"negative", KV_VIDEO "a=framerate:-25\r\n", 0},
                      frame_rate_case{"in_the_audio_section",
                                      KV_VIDEO "m=audio 0 RTP/AVP 0\r\na=control:a\r\na=framerate:25\r\n", 0},
                      frame_rate_case{"of_the_section_set_up",
                                      KV_VIDEO "a=framerate:15\r\nm=video 0 RTP/AVP 26\r\na=control:j\r\n"
                                               "a=framerate:5\r\n",
                                      15}),
    [](const ::testing::TestParamInfo<frame_rate_case> &i) { return std::string(i.param.name); });
#undef KV_VIDEO

TEST(Sdp, aac_keeps_the_audio_fmtp_line)
{
    std::string url = "rtsp://H:554/live";
    const auto d = parse("m=video 0 RTP/AVP 26\r\na=control:v\r\nm=audio 0 RTP/AVP 97\r\n"
                         "a=rtpmap:97 MPEG4-GENERIC/16000/2\r\na=fmtp:97 streamtype=5;config=1410\r\na=control:a\r\n",
                         url);
    // The line is kept as received, other parameters such as streamtype included, not cut down to
    // the config value.
    EXPECT_EQ(d.audio_fmtp, "a=fmtp:97 streamtype=5;config=1410");
    EXPECT_EQ(d.audio_clock_rate, 16000u);
}

TEST(Sdp, line_ends_and_unusable_descriptions)
{
    std::string url = "rtsp://H:554/live";
    // The last line has no end: it is not read.
    auto d = parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=control:v", url);
    // Only the control line was cut short, so the missing URL shows that exactly this line was
    // dropped.
    EXPECT_TRUE(d.video_url.empty());
    // A lone CR ends the description.
    d = parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\ra=control:v\r\n", url);
    EXPECT_TRUE(d.video_url.empty());
    // Lower-case encoding names and other codecs are not usable.
    d = parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 h264/90000\r\na=control:v\r\n", url);
    // The body has a complete control line, so the encoding alone makes it unusable; the same
    // holds for the next one.
    EXPECT_FALSE(rtsp::rtsp_client::session_description_usable(d, false));
    d = parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:v\r\n", url);
    EXPECT_FALSE(rtsp::rtsp_client::session_description_usable(d, false));
    // A format that is no number (two blanks) offers nothing, without ending the program.
    d = parse("m=video 0 RTP/AVP  26\r\na=control:v\r\n", url);
    EXPECT_TRUE(d.video_encoding.empty());
}

TEST(Sdp, h265_parameter_sets_and_backchannel_codecs)
{
    std::string url = "rtsp://H:554/live";
    auto d = parse("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H265/90000\r\n"
                   "a=fmtp:96 sprop-vps=QAE=;sprop-sps=QgE=;sprop-pps=RAE=\r\na=control:v\r\n"
                   "m=audio 0 RTP/AVP 0 8\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:9 G722/8000\r\n"
                   "a=sendonly\r\na=control:back\r\n",
                   url, {}, true);
    // The explicit length pins the byte count. QAE= decodes to 40 01, whose first byte shifted
    // right by one is 32, the H.265 unit type of a video parameter set; 42 and 44 give 33 and 34
    // for sps and pps.
    EXPECT_EQ(d.vps, std::string("\x40\x01", 2));
    EXPECT_EQ(d.sps, std::string("\x42\x01", 2));
    EXPECT_EQ(d.pps, std::string("\x44\x01", 2));
    EXPECT_EQ(d.backchannel_url, "rtsp://H:554/live/back");
    EXPECT_EQ(d.other_backchannel_url, "rtsp://H:554/back");
    // The m= line offers formats 0 and 8, which gives two entries in that order; the rtpmap line
    // for 9, a format not offered there, adds none. Asserted because the next check indexes the
    // list.
    ASSERT_EQ(d.backchannel_codecs.size(), 2u);
    EXPECT_EQ(d.backchannel_codecs[1].encoding, "PCMA");
    // The only audio section is sendonly and becomes the back-channel, so there is no track to
    // receive audio from.
    EXPECT_FALSE(d.audio_present);
    EXPECT_EQ(d.audio_payload_type, 0);
}

TEST(Sdp, base64_in_place)
{
    std::string s = "aM48gA==";
    EXPECT_TRUE(rtsp::rtsp_client::base64_decode_in_place(s));
    EXPECT_EQ(s, std::string("\x68\xce\x3c\x80", 4));
    s = "aM4 8gA";
    EXPECT_FALSE(rtsp::rtsp_client::base64_decode_in_place(s));
    // Five characters are one group of four and one left over, which carries six bits and cannot
    // make a byte.
    s = "aM48g";
    EXPECT_FALSE(rtsp::rtsp_client::base64_decode_in_place(s));
}

TEST(Sdp, describe_reply_verdicts)
{
    rtsp::client_types::connect_param p;
    p.host = "H";
    p.port = "554";
    p.path = "/live";
    struct row {
        const char *reply;
        // 0 is a description that can be played, 2 a 401 and 3 a 551. 1 covers both another
        // refusal, such as 404, and a 200 whose description is unusable, as with MP4V-ES. The last
        // row has no Content-Length, and its body is read all the same.
        int verdict;
    } rows[] = {{"RTSP/1.0 551 Option not supported\r\nCSeq: 0\r\n\r\n", 3},
                {"RTSP/1.0 401 Unauthorized\r\nCSeq: 0\r\n\r\n", 2},
                {"RTSP/1.0 404 Not Found\r\nCSeq: 0\r\n\r\n", 1},
                {"RTSP/1.0 200 OK\r\nCSeq: 0\r\nContent-Length: 45\r\n\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/9\r\n",
                 1},
                {"RTSP/1.0 200 OK\r\nCSeq: 0\r\n\r\nm=video 0 RTP/AVP 26\r\na=control:v\r\n", 0}};
    for (const row &r : rows) {
        // A new context for each row, since it holds the parsed reply and description that the
        // verdict is drawn from.
        rtsp::rtsp_client::request_context ctx(p);
        const std::string text = r.reply;
        // Has to come before the verdict, which looks at the reply parsed here. A negative result
        // ends the test, as there would be nothing to judge.
        ASSERT_GE(ctx.parse_reply(text.data(), text.size()), 0);
        EXPECT_EQ(ctx.check_describe_reply(), r.verdict) << r.reply;
    }
}

} // namespace
