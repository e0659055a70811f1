// The stream protocol's message layer without a network: building the key
// message and the requests, parsing and dispatching device messages, sealing,
// frame checks, flow control and the small helpers.
#include "stream_test_util.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

struct Fixture {
    TestWrapper w;
    Sink sink;
    std::vector<std::uint8_t> key = test_key();

    explicit Fixture(int channel = 3)
    {
        w.id = "key-1";
        w.set_key_hex(key_hex(key));
        w.channel = channel;
        w.status_cb = &Sink::on_status;
        w.data_cb = &Sink::on_data;
        w.user = &sink;
    }
};

template <class K>
std::shared_ptr<Capture<K>> make(Fixture &f)
{
    return std::make_shared<Capture<K>>(&f.w);
}

// Key message built, session answer fed: the stream request is in sent[0].
template <class K>
std::shared_ptr<Capture<K>> session(Fixture &f)
{
    auto c = make<K>(f);
    kv::buffer first;
    EXPECT_EQ(c->build_first(first), kv::net_success);
    Json::Value head(Json::objectValue);
    head["msg_type"] = 10;
    Json::Value body(Json::objectValue);
    body["check_id"] = "chk-1";
    body["session_id"] = "sess-1";
    EXPECT_EQ(feed_bytes(*c, device_msg_json(f.key, head, body)), kv::net_success);
    return c;
}

std::vector<std::uint8_t> answer(const std::vector<std::uint8_t> &key, unsigned type, int result,
                                 int encrypt_length = -1)
{
    Json::Value head(Json::objectValue);
    head["msg_type"] = type;
    Json::Value body(Json::objectValue);
    body["result"] = result;
    if (encrypt_length >= 0)
        body["encrypt_length"] = encrypt_length;
    return device_msg_json(key, head, body);
}

std::vector<std::uint8_t> frame_msg(const std::vector<std::uint8_t> &key, const std::vector<std::uint8_t> &frame,
                                    std::size_t seal_n)
{
    Json::Value head(Json::objectValue);
    head["msg_type"] = 8;
    Json::Value body(Json::objectValue);
    body["encrypt_length"] = Json::UInt(seal_n ? seal_n + 28 : 0);
    return device_msg_json(key, head, body, frame, seal_n);
}

// A device message of type whose body carries only the session's check id.
std::vector<std::uint8_t> check_msg(const std::vector<std::uint8_t> &key, unsigned type)
{
    Json::Value head(Json::objectValue);
    head["msg_type"] = type;
    Json::Value body(Json::objectValue);
    body["check_id"] = "chk-1";
    return device_msg_json(key, head, body);
}

TEST(StreamMessage, key_message_carries_key_id_and_sealed_seq)
{
    Fixture f;
    auto c = make<kv::live_client>(f);
    kv::buffer b;
    ASSERT_EQ(c->build_first(b), kv::net_success);
    const Opened o = open_buf(f.key, b);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["key_id"].asString(), "key-1");
    EXPECT_FALSE(o.head.isMember("session_id"));
    EXPECT_EQ(o.head["msg_type"].asUInt(), 10u);
    EXPECT_TRUE(o.body["seq"].isUInt());
    EXPECT_EQ(o.t, o.h + o.b);
    EXPECT_EQ(b.readable_bytes(), 16u + o.t);
    // Tabs: the JSON library's default writer.
    EXPECT_NE(std::string(reinterpret_cast<const char *>(b.read_ptr() + 16), o.h).find('\t'), std::string::npos);
}

TEST(StreamMessage, known_session_id_replaces_key_id)
{
    Fixture f;
    f.w.session_id = "sess-9";
    auto c = make<kv::live_client>(f);
    kv::buffer b;
    ASSERT_EQ(c->build_first(b), kv::net_success);
    const Opened o = open_buf(f.key, b);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["session_id"].asString(), "sess-9");
    EXPECT_FALSE(o.head.isMember("key_id"));
}

TEST(StreamMessage, live_request_follows_session_answer)
{
    Fixture f;
    f.w.stream_mode = "Substream";
    f.w.index_time = 1234567;
    auto c = session<kv::live_client>(f);
    ASSERT_EQ(c->sent.size(), 1u);
    const Opened o = open_buf(f.key, c->sent[0]);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["session_id"].asString(), "sess-1");
    EXPECT_EQ(o.head["msg_type"].asUInt(), 1u);
    EXPECT_EQ(o.body["check_id"].asString(), "chk-1");
    EXPECT_EQ(o.body["channel"].asInt(), 3);
    EXPECT_EQ(o.body["stream_mode"].asString(), "Substream");
    EXPECT_EQ(o.body["index_time"].asUInt64(), 1234567u);
    EXPECT_EQ(f.w.session_id, "sess-1");
    EXPECT_EQ(f.w.check_id, "chk-1");
}

TEST(StreamMessage, stream_request_seq_follows_key_message_seq)
{
    Fixture f;
    auto c = make<kv::live_client>(f);
    kv::buffer first;
    ASSERT_EQ(c->build_first(first), kv::net_success);
    const unsigned seq = open_buf(f.key, first).body["seq"].asUInt();
    Json::Value head(Json::objectValue);
    head["msg_type"] = 10;
    Json::Value body(Json::objectValue);
    body["check_id"] = "c";
    body["session_id"] = "s";
    ASSERT_EQ(feed_bytes(*c, device_msg_json(f.key, head, body)), kv::net_success);
    ASSERT_EQ(c->sent.size(), 1u);
    EXPECT_EQ(open_buf(f.key, c->sent[0]).body["seq"].asUInt(), seq + 1);
    // The next client starts one further on.
    auto d = make<kv::live_client>(f);
    f.w.session_id.clear();
    kv::buffer next;
    ASSERT_EQ(d->build_first(next), kv::net_success);
    EXPECT_GT(open_buf(f.key, next).body["seq"].asUInt(), seq);
}

TEST(StreamMessage, relay_preamble_precedes_only_the_key_message)
{
    Fixture f(5);
    f.w.relayed = true;
    auto c = session<kv::remote_playback_client>(f);
    // The key message (built in session()) is re-built here to look at it.
    auto d = make<kv::remote_playback_client>(f);
    f.w.session_id.clear();
    kv::buffer b;
    ASSERT_EQ(d->build_first(b), kv::net_success);
    const Opened o = open_buf(f.key, b);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.preamble, "[stream] playback_ch_5");
    ASSERT_EQ(c->sent.size(), 1u);
    EXPECT_NE(std::memcmp(c->sent[0].read_ptr(), "KvP2PMSG", 8), 0);
}

TEST(StreamMessage, plain_mode_leaves_the_body_unsealed)
{
    Fixture f;
    f.w.plain_mode = true;
    auto c = make<kv::live_client>(f);
    kv::buffer b;
    ASSERT_EQ(c->build_first(b), kv::net_success);
    const Opened o = open_buf(f.key, b, true);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["msg_type"].asUInt(), 10u);
    EXPECT_EQ(o.t, o.h + o.b);
    // A sealed frame cannot come on a plain session.
    Json::Value head(Json::objectValue);
    head["msg_type"] = 10;
    Json::Value body(Json::objectValue);
    body["check_id"] = "c";
    body["session_id"] = "s";
    ASSERT_EQ(feed_bytes(*c, device_msg_json({}, head, body)), kv::net_success);
    ASSERT_EQ(feed_bytes(*c, device_msg_json({}, Json::Value(), Json::Value())), kv::net_json_error);
    Json::Value fh(Json::objectValue);
    fh["msg_type"] = 8;
    Json::Value fb(Json::objectValue);
    fb["encrypt_length"] = 100;
    EXPECT_EQ(feed_bytes(*c, device_msg_json({}, fh, fb, test_frame('I', 1, 1, 200))), kv::net_device_version_error);
}

TEST(StreamMessage, short_key_makes_every_seal_fail)
{
    Fixture f;
    f.w.set_key_hex(key_hex(f.key).substr(0, 62));
    EXPECT_EQ(f.w.key.size(), 31u);
    auto c = make<kv::live_client>(f);
    kv::buffer b;
    EXPECT_EQ(c->build_first(b), kv::net_fail);
}

TEST(StreamMessage, key_text_decodes_both_cases_and_odd_lengths)
{
    TestWrapper w;
    w.set_key_hex("0aFf1");
    ASSERT_EQ(w.key.size(), 2u);
    EXPECT_EQ(w.key[0], 0x0A);
    EXPECT_EQ(w.key[1], 0xFF);
    w.set_key_hex("a");
    EXPECT_TRUE(w.key.empty());
}

TEST(StreamMessage, missing_ids_refuse_the_key_message)
{
    Fixture f;
    f.w.id.clear();
    auto c = make<kv::live_client>(f);
    kv::buffer b;
    EXPECT_EQ(c->build_first(b), kv::net_fail);
}

struct BadCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    kv::net_error_code code;
};

class StreamParserRejects : public ::testing::TestWithParam<int> {};

std::vector<BadCase> bad_cases()
{
    const auto key = test_key();
    std::vector<BadCase> cases;
    {
        std::vector<std::uint8_t> m(16);
        put32(&m[0], 0x6754504D);
        put32(&m[4], 4);
        put32(&m[8], 4);
        put32(&m[12], 0x1000000 - 16);
        cases.push_back({"total_too_big", m, kv::net_head_size_too_big});
    }
    {
        auto m = answer(key, 1, 200);
        put32(&m[8], 0);
        cases.push_back({"empty_body", m, kv::net_frame_head_size_incorrect});
    }
    {
        auto m = answer(key, 1, 200);
        put32(&m[12], get32(&m[4]) + get32(&m[8]) - 1);
        cases.push_back({"head_and_body_longer_than_total", m, kv::net_frame_head_size_incorrect});
    }
    {
        auto m = answer(key, 1, 200);
        m.back() ^= 1;
        cases.push_back({"body_tag_mismatch", m, kv::net_decript_error});
    }
    cases.push_back({"body_not_json", device_msg(key, "{\"msg_type\":8}", "not json"), kv::net_json_error});
    cases.push_back({"frame_too_short", frame_msg(key, test_frame('I', 1, 5, 0), 0), kv::net_frame_body_size_error});
    {
        auto fr = test_frame('I', 1, 5, 64);
        fr[3] = 'x';
        cases.push_back({"frame_bad_magic", frame_msg(key, fr, 0), kv::net_frame_tag_error_or_size_too_big});
    }
    {
        auto fr = test_frame('I', 1, 5, 64);
        put32(&fr[12], 0x1000001);
        cases.push_back({"frame_length_field_too_big", frame_msg(key, fr, 0), kv::net_frame_tag_error_or_size_too_big});
    }
    {
        auto fr = test_frame('I', 1, 5, 64);
        put32(&fr[12], 65);
        cases.push_back({"frame_declares_more_than_it_has", frame_msg(key, fr, 0), kv::net_frame_body_size_error});
    }
    {
        Json::Value head(Json::objectValue);
        head["msg_type"] = 8;
        Json::Value body(Json::objectValue);
        body["encrypt_length"] = 10000;
        cases.push_back({"sealed_part_longer_than_payload",
                         device_msg_json(key, head, body, test_frame('I', 1, 5, 64)), kv::net_decript_error});
    }
    {
        const auto fr = test_frame('I', 1, 5, 64);
        auto m = frame_msg(key, fr, 32);
        m[m.size() - (fr.size() - 32) - 1] ^= 0x10; // last byte of the sealed part's tag
        cases.push_back({"sealed_frame_tag_mismatch", m, kv::net_decript_error});
    }
    cases.push_back({"no_type_no_result", device_msg(key, "{\"a\":1}", "{\"seq\":1}"), kv::net_fail});
    return cases;
}

TEST_P(StreamParserRejects, bad_message_fails_with_its_code_and_delivers_nothing)
{
    const BadCase c = bad_cases()[std::size_t(GetParam())];
    SCOPED_TRACE(c.name);
    Fixture f;
    auto client = session<kv::live_client>(f);
    EXPECT_EQ(feed_bytes(*client, answer(f.key, 1, 200)), kv::net_success);
    EXPECT_EQ(feed_bytes(*client, c.bytes), c.code);
    EXPECT_TRUE(f.sink.frames.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, StreamParserRejects, ::testing::Range(0, 12));

TEST(StreamMessage, split_message_waits_and_two_messages_dispatch_in_order)
{
    Fixture f;
    auto c = session<kv::live_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 1, 200)), kv::net_success);
    const auto f1 = test_frame('I', 1, 1000000, 300);
    const auto f2 = test_frame('P', 2, 1100000, 200);
    auto m1 = frame_msg(f.key, f1, 64);
    auto m2 = frame_msg(f.key, f2, 0);
    kv::buffer b;
    b.append(m1.data(), 20);
    EXPECT_EQ(c->feed(b), kv::net_success);
    EXPECT_TRUE(f.sink.frames.empty());
    EXPECT_EQ(b.readable_bytes(), 20u);
    b.append(m1.data() + 20, m1.size() - 20);
    b.append(m2.data(), m2.size());
    EXPECT_EQ(c->feed(b), kv::net_success);
    ASSERT_EQ(f.sink.frames.size(), 2u);
    EXPECT_EQ(f.sink.frames[0], f1);
    EXPECT_EQ(f.sink.frames[1], f2);
    EXPECT_EQ(b.readable_bytes(), 0u);
    // Start record first, with 2 at offset 8.
    ASSERT_EQ(f.sink.starts.size(), 1u);
    std::int32_t mark = 0;
    std::memcpy(&mark, f.sink.starts[0].data() + 8, 4);
    EXPECT_EQ(mark, 2);
    EXPECT_TRUE(f.sink.has_status("open stream success"));
    EXPECT_TRUE(f.sink.has_status("network frame arrieved"));
    EXPECT_EQ(f.w.last_number, 2u);
    EXPECT_EQ(f.w.last_key_time_us, 1000000u);
}

TEST(StreamMessage, wholly_sealed_frame_is_delivered_intact)
{
    Fixture f;
    auto c = session<kv::live_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 1, 200)), kv::net_success);
    const auto fr = test_frame('I', 1, 1000000, 100);
    ASSERT_EQ(feed_bytes(*c, frame_msg(f.key, fr, fr.size())), kv::net_success);
    ASSERT_EQ(f.sink.frames.size(), 1u);
    EXPECT_EQ(f.sink.frames[0], fr);
}

struct ResultCase {
    int result;
    const char *status; // null: no such report
};

class StreamDeviceResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(StreamDeviceResult, result_other_than_200_reports_and_fails)
{
    Fixture f;
    auto c = session<kv::live_client>(f);
    EXPECT_EQ(feed_bytes(*c, answer(f.key, 1, GetParam().result)), kv::net_fail);
    EXPECT_TRUE(f.sink.has_status("open stream failed"));
    if (GetParam().status)
        EXPECT_TRUE(f.sink.has_status(GetParam().status));
    else
        EXPECT_EQ(f.sink.statuses.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, StreamDeviceResult,
                         ::testing::Values(ResultCase{400, "id not found"}, ResultCase{403, "json format invalid"},
                                           ResultCase{407, nullptr}, ResultCase{411, "talk busy"},
                                           ResultCase{416, "in_ECO_mode"}, ResultCase{500, nullptr}));

TEST(StreamMessage, end_before_any_frame_gives_start_record_with_one_then_null)
{
    Fixture f;
    auto c = session<kv::remote_playback_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 2, 200)), kv::net_success);
    ASSERT_EQ(feed_bytes(*c, check_msg(f.key, 6)), kv::net_success);
    ASSERT_EQ(f.sink.starts.size(), 1u);
    std::int32_t mark = 0;
    std::memcpy(&mark, f.sink.starts[0].data() + 8, 4);
    EXPECT_EQ(mark, 1);
    EXPECT_EQ(f.sink.ends, 1);
    EXPECT_TRUE(f.sink.has_status("record no data"));
}

TEST(StreamMessage, playback_first_frame_flag_copies_the_frame_head)
{
    Fixture f;
    f.w.first_frame_flag1 = true;
    auto c = session<kv::remote_playback_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 2, 200)), kv::net_success);
    auto fr = test_frame('I', 1, 1000000, 100);
    fr[5] = 0x11;
    fr[6] = 0x22;
    fr[7] = 0xFF;
    ASSERT_EQ(feed_bytes(*c, frame_msg(f.key, fr, 0)), kv::net_success);
    ASSERT_EQ(f.sink.starts.size(), 1u);
    const auto &s = f.sink.starts[0];
    EXPECT_EQ(std::memcmp(s.data(), "KvFmI", 5), 0);
    EXPECT_EQ(s[5], 0x11);
    EXPECT_EQ(s[6], 0x22);
    EXPECT_EQ(s[7], 0x81);
    std::int32_t mark = -1;
    std::memcpy(&mark, s.data() + 8, 4);
    EXPECT_EQ(mark, 0);
    EXPECT_FALSE(f.w.first_frame_flag1);
}

int count_type(const std::vector<kv::buffer> &sent, const std::vector<std::uint8_t> &key, unsigned type)
{
    int n = 0;
    for (const auto &b : sent) {
        const Opened o = open_msg(key, b.read_ptr(), b.readable_bytes());
        n += o.ok && o.head["msg_type"].asUInt() == type;
    }
    return n;
}

TEST(StreamMessage, pause_is_answered_at_once_while_the_consumer_accepts)
{
    Fixture f;
    auto c = session<kv::remote_playback_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 2, 200)), kv::net_success);
    ASSERT_EQ(feed_bytes(*c, check_msg(f.key, 4)), kv::net_success);
    EXPECT_EQ(count_type(c->sent, f.key, 5), 1);
}

TEST(StreamMessage, refused_frame_holds_the_request_for_more_until_asked)
{
    Fixture f;
    f.sink.accept = false;
    auto c = session<kv::remote_playback_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 2, 200)), kv::net_success);
    ASSERT_EQ(feed_bytes(*c, frame_msg(f.key, test_frame('I', 1, 1000000, 64), 0)), kv::net_success);
    ASSERT_EQ(feed_bytes(*c, check_msg(f.key, 4)), kv::net_success);
    EXPECT_EQ(count_type(c->sent, f.key, 5), 0);
    c->handle_request_more(true);
    EXPECT_EQ(count_type(c->sent, f.key, 5), 1);
}

TEST(StreamMessage, nothing_is_built_before_the_stream_is_established)
{
    Fixture f;
    auto c = session<kv::talk_client>(f);
    kv::buffer beat;
    EXPECT_EQ(c->beat(beat), kv::net_success);
    EXPECT_EQ(beat.readable_bytes(), 0u);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 11, 200, 0)), kv::net_success);
    EXPECT_EQ(c->beat(beat), kv::net_success);
    const Opened o = open_buf(f.key, beat);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["msg_type"].asUInt(), 9u);
    EXPECT_TRUE(beat.heartbeat());
}

class TalkSealing : public ::testing::TestWithParam<int> {};

TEST_P(TalkSealing, talk_answer_decides_whether_talk_frames_are_sealed)
{
    Fixture f;
    auto c = session<kv::talk_client>(f);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 11, 200, GetParam())), kv::net_success);
    const auto fr = test_frame('A', 1, 1000, 160);
    kv::buffer data;
    data.append(fr.data(), fr.size());
    const std::size_t before = c->sent.size();
    ASSERT_EQ(c->send(std::move(data)), kv::net_success);
    ASSERT_EQ(c->sent.size(), before + 1);
    const Opened o = open_buf(f.key, c->sent.back());
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.head["msg_type"].asUInt(), 8u);
    EXPECT_EQ(o.body["encrypt_length"].asUInt(), GetParam() ? fr.size() + 28 : 0u);
    EXPECT_EQ(o.payload, fr);
    EXPECT_EQ(o.t, o.h + o.b + fr.size() + (GetParam() ? 28u : 0u));
}

INSTANTIATE_TEST_SUITE_P(Modes, TalkSealing, ::testing::Values(0, 1));

struct TalkBodyCase {
    int channel;
    bool analogue;
    bool speaker;
    const char *expect; // compact form of the kind's keys
};

class TalkBody : public ::testing::TestWithParam<TalkBodyCase> {};

TEST_P(TalkBody, talk_request_names_its_target)
{
    const TalkBodyCase tc = GetParam();
    Fixture f(tc.channel);
    f.w.analogue_channel = tc.analogue;
    f.w.speaker_channel = tc.speaker;
    auto c = session<kv::talk_client>(f);
    ASSERT_EQ(c->sent.size(), 1u);
    Json::Value body = open_buf(f.key, c->sent[0]).body;
    EXPECT_EQ(open_buf(f.key, c->sent[0]).head["msg_type"].asUInt(), 11u);
    body.removeMember("check_id");
    body.removeMember("seq");
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    EXPECT_EQ(Json::writeString(b, body), tc.expect);
}

INSTANTIATE_TEST_SUITE_P(Table, TalkBody,
                         ::testing::Values(TalkBodyCase{-1, true, false, "{}"},
                                           TalkBodyCase{3, true, false, "{\"analogy_channel\":true,\"channel\":3}"},
                                           TalkBodyCase{3, true, true, "{\"analogy_channel\":true,\"channel\":3}"},
                                           TalkBodyCase{2, false, true, "{\"channel\":2,\"speaker_channel\":true}"},
                                           TalkBodyCase{0, false, false, "{\"channel\":0}"}));

TEST(StreamMessage, half_duplex_talk_reports_arrival_with_the_answer)
{
    Fixture f;
    auto c = session<kv::talk_client>(f);
    c->set_half_duplex(true);
    ASSERT_EQ(feed_bytes(*c, answer(f.key, 11, 200, 1)), kv::net_success);
    EXPECT_TRUE(f.sink.has_status("network frame arrieved"));
}

TEST(StreamMessage, playback_request_in_reverse_plays_from_original_begin)
{
    Fixture f;
    f.w.speed = -1;
    ASSERT_TRUE(kv::split_stream_time("2024-05-01 09:00:00", f.w.begin_date, f.w.begin_time, true));
    ASSERT_TRUE(kv::split_stream_time("2024-05-01 10:00:00", f.w.end_date, f.w.end_time, true));
    ASSERT_TRUE(kv::split_stream_time("2024-05-01 08:30:00", f.w.orig_begin_date, f.w.orig_begin_time, true));
    f.w.record_type_ex = {0, 5, 0, 0};
    auto c = session<kv::remote_playback_client>(f);
    ASSERT_EQ(c->sent.size(), 1u);
    const Opened o = open_buf(f.key, c->sent[0]);
    EXPECT_EQ(o.head["msg_type"].asUInt(), 2u);
    EXPECT_EQ(o.body["start_date"].asString(), "05/01/2024");
    EXPECT_EQ(o.body["start_time"].asString(), "08:30:00");
    EXPECT_EQ(o.body["end_time"].asString(), "09:00:00");
    EXPECT_EQ(o.body["play_speed"].asInt(), -1);
    ASSERT_EQ(o.body["record_type_ex"].size(), 2u);
    EXPECT_EQ(o.body["record_type_ex"][1].asInt(), 5);
}

TEST(StreamMessage, split_stream_time_table)
{
    std::string d, t;
    EXPECT_TRUE(kv::split_stream_time("2024-5-1 8:30:0", d, t, true));
    EXPECT_EQ(d, "05/01/2024");
    EXPECT_EQ(t, "08:30:00");
    EXPECT_TRUE(kv::split_stream_time("0000-00-00 00:00:00", d, t, true));
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(kv::split_stream_time("2024-05-01T08:30:00", d, t, true));
    EXPECT_FALSE(kv::split_stream_time("2024-05-01 08:30", d, t, true));
    EXPECT_FALSE(kv::split_stream_time("", d, t, true));
}

TEST(StreamMessage, masked_log_tags)
{
    EXPECT_EQ(kv::masked_log_tag("192.168.1.10", 9000), "192***10_9000");
    EXPECT_EQ(kv::masked_log_tag("10.0.0.5", 9000), "10***5_9000");
    EXPECT_EQ(kv::masked_log_tag("fe80::1", 9000), "fe80***1_9000");
    EXPECT_EQ(kv::masked_log_tag("camera", 9000), "null_9000");
    EXPECT_EQ(kv::masked_log_tag("a.b", 9000), "null_9000");
}

TEST(StreamMessage, play_speed_names)
{
    EXPECT_EQ(kv::play_speed_name(-7), "reverse I skip 6");
    EXPECT_EQ(kv::play_speed_name(-2), "reverse I skip 1");
    EXPECT_EQ(kv::play_speed_name(-1), "reverse I continuous");
    EXPECT_EQ(kv::play_speed_name(0), "normal");
    EXPECT_EQ(kv::play_speed_name(1), "I continuous");
    EXPECT_EQ(kv::play_speed_name(9), "I skip 8");
    EXPECT_EQ(kv::play_speed_name(10), "unknown");
    EXPECT_EQ(kv::play_speed_name(11), "err msg");
    EXPECT_EQ(kv::play_speed_name(-8), "err msg");
}

TEST(StreamMessage, session_params_copy_present_keys_only)
{
    TestWrapper w;
    Json::Value v(Json::objectValue);
    v["media port"] = 9000;
    v["ip"] = "192.168.1.10";
    v["channel"] = 4;
    v["version"] = "v1";
    v["session_index"] = 7;
    v["login_type_kv_p2p"] = true;
    EXPECT_EQ(w.parse_session_param(v, false), 0);
    EXPECT_EQ(w.log_tag, "192***10_9000");
    EXPECT_EQ(w.channel, 4);
    EXPECT_TRUE(w.plain_mode);
    EXPECT_TRUE(w.relayed);
    EXPECT_EQ(w.session_index, 7u);
    Json::Value more(Json::objectValue);
    more["version"] = "v0";
    more["log_dev"] = "dev-a";
    EXPECT_EQ(w.parse_session_param(more, true), 0);
    EXPECT_TRUE(w.plain_mode);
    EXPECT_EQ(w.channel, -1);
    EXPECT_EQ(w.log_tag, "dev-a");
    EXPECT_EQ(w.ip, "192.168.1.10");
}

TEST(StreamMessage, stream_interface_rejects_null_handles_and_records)
{
    EXPECT_EQ(kv_net_search_device(), -1);
    EXPECT_EQ(kv_net_update_session_info(nullptr, "{}"), -5);
    EXPECT_EQ(kv_net_pause_preview(nullptr), -5);
    EXPECT_EQ(kv_net_stop_preview(nullptr), -5);
    EXPECT_EQ(kv_net_remote_playback_request_more(nullptr, 0), -5);
    EXPECT_EQ(kv_net_send_talk_data(nullptr, "x", 1), -5);
    EXPECT_EQ(kv_net_stop_talk(nullptr), -5);
    EXPECT_EQ(kv_net_stop_download(nullptr), -5);
    EXPECT_EQ(kv_net_stop_download_by_pause(nullptr, nullptr), -5);
    EXPECT_EQ(kv_net_start_preview(nullptr), nullptr);
    kv_net_start_param no_data{"{}", nullptr, nullptr, nullptr};
    EXPECT_EQ(kv_net_start_preview(&no_data), nullptr);
    Sink s;
    kv_net_start_param bad_json{"{not json", &Sink::on_status, &Sink::on_data, &s};
    EXPECT_EQ(kv_net_start_preview(&bad_json), nullptr);
    EXPECT_EQ(kv_net_start_talk_to_device(&bad_json), nullptr);
}

TEST(StreamMessage, download_by_file_without_size_is_refused)
{
    const std::string json = "{\"id\":\"k\",\"key\":\"00\",\"ip\":\"127.0.0.1\",\"media port\":1,"
                             "\"begin time\":\"2024-05-01 10:00:00\",\"end time\":\"2024-05-01 10:01:00\","
                             "\"file name\":\"/tmp/x.dat\"}";
    kv_net_download_start_param p{json.c_str(), nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(kv_net_start_download_by_file(&p), nullptr);
    const std::string bad_time = "{\"begin time\":\"2024-05-01\",\"end time\":\"2024-05-01 10:01:00\"}";
    kv_net_download_start_param q{bad_time.c_str(), nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(kv_net_start_download_by_time(&q), nullptr);
}

} // namespace
