// Record search and remote playback through the kv_* interface against the
// simulated device: the exact result texts, the record copies named by
// "rsp", refusals, play modes, seeks and the stop rule.
#include "WrapperTestDevice.h"
#include "kvnet_peer_util.h"

#include "CKvDevice.h"
#include "MediaSim.h"
#include "RecordingPictures.h"
#include "ScriptedRecordings.h"
#include "KvStallWatch.h"
#include "KvTestSlowdown.h"
#include "KvVideoSink.h"
#include "kv_connection.h"
#include "media_pack.h"
#include "query_set.h"
#include "record_info.h"
#include "../../kvAdapter/remote_playback.h"
#include "../../kvAdapter/sync_playback.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <sstream>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using kvwraptest::TextLog;
using kvwraptest::WrapperTestDevice;

void on_text(const char *json, void *user)
{
    static_cast<TextLog *>(user)->add(json ? json : "(null)");
}

std::vector<uint8_t> month_record(uint8_t day)
{
    std::vector<uint8_t> r(12, 0);
    kvnet::put_u32(r.data(), 12);
    kvnet::put_u16(r.data() + 4, 2024);
    r[6] = 5;
    r[7] = day;
    return r;
}

template <class T> void append(std::vector<uint8_t> &out, const T &rec)
{
    const auto *b = reinterpret_cast<const uint8_t *>(&rec);
    out.insert(out.end(), b, b + sizeof rec);
}

KvNetRecordFileEx new_entry(uint8_t hour, uint32_t size, std::array<int32_t, 4> types = {1, 2, 3, 4})
{
    KvNetRecordFileEx e{};
    e.size = 76;
    e.start = KvNetRecordTime{2024, 5, 7, hour, 5, 9, 0};
    e.end = KvNetRecordTime{2024, 5, 7, uint8_t(hour + 1), 0, 0, 0};
    e.record_type = 2;
    e.file_size = size;
    e.record_id = 0xfffffffeu; // -2 as a signed value
    e.disk_event_id = 9;
    e.dst_flag = 200;
    std::memcpy(e.record_type_ex, types.data(), sizeof e.record_type_ex);
    std::memcpy(e.new_record_type, "MOTION12", 8); // 8 characters, no terminator
    e.lock = 1;
    return e;
}

// A device whose record search answers are scripted.
struct SearchDevice {
    WrapperTestDevice dev;
    void *handle = nullptr;

    void answer(uint16_t main, std::vector<uint8_t> payload, uint16_t ack = 0)
    {
        dev.sim().on(main, [payload, ack](const devsim::Received &msg, devsim::Link &) {
            return ack ? devsim::Action::answer(msg, ack) : devsim::Action::answer(msg, 0, payload);
        });
    }
    bool login()
    {
        handle = dev.login();
        return handle != nullptr;
    }
};

TEST(PlaybackSearch, month_search_reports_each_day_then_the_end)
{
    SearchDevice d;
    std::vector<uint8_t> days = month_record(3);
    const auto d17 = month_record(17);
    days.insert(days.end(), d17.begin(), d17.end());
    d.answer(kvnet::main_record_query, days);
    ASSERT_TRUE(d.login()) << d.dev.status().joined();
    TextLog log;
    void *s = kv_search_record_by_month(d.handle, R"({"time":"2024-5","channel":"0 5 32","stream type":"main stream"})",
                                        &on_text, &log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(log.wait_for("(null)"));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"{\n\t\"day\" : 3\n}", "{\n\t\"day\" : 17\n}", "(null)"}));
    EXPECT_EQ(kv_stop_search_record(s), 0);
    EXPECT_EQ(kv_stop_search_record(nullptr), -5);
    EXPECT_EQ(kv_search_record_by_month(nullptr, "{}", &on_text, &log), nullptr);
    EXPECT_EQ(kv_search_record_by_month(d.handle, "[1]", &on_text, &log), nullptr);
    EXPECT_EQ(kv_search_record_by_month(d.handle, R"({"channel":"all"})", &on_text, &log), nullptr);
}

TEST(PlaybackSearch, day_search_new_form_reports_entries_indexes_and_copies)
{
    SearchDevice d;
    std::vector<uint8_t> rec;
    append(rec, new_entry(8, 1000));
    append(rec, new_entry(8, 1000)); // the same recording twice
    append(rec, new_entry(9, 2000));
    d.answer(kvnet::main_record_query_new, rec);
    ASSERT_TRUE(d.login());
    TextLog log;
    void *s = kv_search_record_by_day(d.handle, R"({"channel":2,"begin time":"2024-5-7 0:0:0",
        "end time":"2024-5-7 23:59:59","count":10,"stream type":"sub stream"})", &on_text, &log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(log.wait_for("(null)"));
    const auto texts = log.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], "(null)");
    std::vector<Json::Value> v(3);
    for (int i = 0; i < 3; ++i) {
        Json::CharReaderBuilder b;
        std::string err;
        std::istringstream in(texts[size_t(i)]);
        ASSERT_TRUE(Json::parseFromStream(b, in, &v[size_t(i)], &err)) << texts[size_t(i)];
    }
    EXPECT_EQ(v[0]["index"], v[1]["index"]);
    EXPECT_NE(v[0]["index"], v[2]["index"]);
    // The device keeps one copy of a recording: both reports name it.
    EXPECT_EQ(v[0]["rsp"], v[1]["rsp"]);
    EXPECT_NE(v[0]["rsp"], v[2]["rsp"]);
    // The whole text of the first recording, "rsp" and "index" aside.
    const std::string rsp = v[0]["rsp"].asString();
    const std::string expected = "{\n\t\"New type\" : \n\t[\n\t\t1,\n\t\t2,\n\t\t3,\n\t\t4\n\t],\n"
                                 "\t\"disk event id\" : 9,\n\t\"dst flag\" : 200,\n\t\"index\" : " +
                                 v[0]["index"].asString() +
                                 ",\n\t\"lock\" : true,\n\t\"new str record type\" : \"MOTION12\",\n"
                                 "\t\"record id\" : -2,\n\t\"rsp\" : " + rsp +
                                 ",\n\t\"size\" : 1000,\n\t\"time\" : \"2024-05-07 08:05:09 - 2024-05-07 09:00:00\",\n"
                                 "\t\"type\" : 2,\n\t\"union flag\" : 2\n}";
    EXPECT_EQ(texts[0], expected);
    record_copy copy;
    ASSERT_TRUE(find_record_copy(v[2]["rsp"].asUInt64(), copy));
    EXPECT_EQ(copy.channel, 2u);
    EXPECT_EQ(copy.streamType, 1u);
    EXPECT_EQ(copy.form, 2u);
    const KvNetRecordFileEx want = new_entry(9, 2000);
    ASSERT_EQ(copy.entry.size(), sizeof want);
    EXPECT_EQ(std::memcmp(copy.entry.data(), &want, sizeof want), 0);
    // The day search asked for the new form with the count.
    bool asked = false;
    for (const auto &m : d.dev.sim().received())
        if (m.head.main == kvnet::main_record_query_new)
            asked = kvnet::get_u32(m.payload.data()) == 2;
    EXPECT_TRUE(asked);
    EXPECT_EQ(kv_stop_search_record(s), 0);
}

// The rsp numbers of one day search (its texts before the end mark).
std::vector<uint64_t> rsp_numbers(const std::vector<std::string> &texts)
{
    std::vector<uint64_t> out;
    for (const auto &t : texts) {
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string err;
        std::istringstream in(t);
        if (Json::parseFromStream(b, in, &v, &err) && v.isMember("rsp"))
            out.push_back(v["rsp"].asUInt64());
    }
    return out;
}

TEST(PlaybackSearch, ten_thousand_day_searches_keep_one_copy_per_recording_until_the_logout)
{
    SearchDevice d;
    std::vector<uint8_t> rec;
    append(rec, new_entry(8, 1000));
    append(rec, new_entry(9, 2000));
    d.answer(kvnet::main_record_query_new, rec);
    ASSERT_TRUE(d.login()) << d.dev.status().joined();
    const size_t start = record_copy_count();
    constexpr int kSearches = 10000;
    constexpr uint32_t kChannels = 4;
    std::vector<uint64_t> first;
    std::vector<uint64_t> last;
    record_copy copy;
    for (int i = 0; i < kSearches; ++i) {
        TextLog log;
        const std::string req = "{\"channel\":" + std::to_string(uint32_t(i) % kChannels) +
                                ",\"begin time\":\"2024-5-7 0:0:0\",\"end time\":\"2024-5-7 23:59:59\","
                                "\"count\":10,\"stream type\":\"main stream\"}";
        void *s = kv_search_record_by_day(d.handle, req.c_str(), &on_text, &log);
        ASSERT_NE(s, nullptr) << i;
        ASSERT_TRUE(log.wait_for("(null)")) << i;
        const auto keys = rsp_numbers(log.texts());
        ASSERT_EQ(keys.size(), 2u) << log.joined();
        ASSERT_EQ(kv_stop_search_record(s), 0);
        // Stopped, the search's numbers still name their copies: a download by file may come now.
        for (uint64_t k : keys)
            ASSERT_TRUE(find_record_copy(k, copy)) << i;
        if (i == 0) {
            first = keys;
            // The first search's first recording goes to the download queue.
            ASSERT_EQ(kv_hold_record_copy(first[0]), 0);
        }
        // One copy per recording of each channel, however often it is searched.
        ASSERT_LE(record_copy_count(), start + kChannels * keys.size()) << i;
        if (i % kChannels == 0)
            last = keys;
    }
    // The first search's numbers still name what they named.
    EXPECT_EQ(last, first) << "channel 0's recordings kept their numbers";
    EXPECT_TRUE(find_record_copy(first[1], copy));
    EXPECT_EQ(kv_device_logout(d.handle), 0);
    EXPECT_FALSE(find_record_copy(first[1], copy));
    // A logout keeps what a queued download still names, until it lets go.
    EXPECT_TRUE(find_record_copy(first[0], copy));
    EXPECT_EQ(record_copy_count(), start + 1);
    EXPECT_EQ(kv_release_record_copy(first[0]), 0);
    EXPECT_EQ(kv_release_record_copy(first[0]), -1);
    EXPECT_FALSE(find_record_copy(first[0], copy));
    EXPECT_EQ(record_copy_count(), start);
    EXPECT_EQ(kv_hold_record_copy(first[0]), -1);
}

TEST(PlaybackSearch, day_search_old_and_extern_forms)
{
    SearchDevice d;
    std::vector<uint8_t> old;
    KvNetRecordFile o{};
    o.size = 56;
    o.start = KvNetRecordTime{2024, 5, 7, 1, 0, 0, 0};
    o.end = KvNetRecordTime{2024, 5, 7, 2, 0, 0, 0};
    o.file_size = 5;
    o.record_type = 4;
    append(old, o);
    d.answer(kvnet::main_record_query, old);
    std::vector<uint8_t> ext;
    for (auto types : {std::array<int32_t, 4>{7, 0, 0, 0}, std::array<int32_t, 4>{0, 0, 0, 0},
                       std::array<int32_t, 4>{1, 0, 2, 0}}) {
        KvNetRecordFileArr a{};
        a.file = new_entry(3, 1, types);
        a.file.size = 84;
        append(ext, a);
    }
    d.answer(kvnet::main_record_query_new, ext);
    ASSERT_TRUE(d.login());
    const char *span = R"("begin time":"2024-5-7 0:0:0","end time":"2024-5-7 23:59:59")";

    TextLog oldLog;
    void *s1 = kv_search_record_by_day(d.handle, (std::string("{") + span + "}").c_str(), &on_text, &oldLog);
    ASSERT_NE(s1, nullptr);
    ASSERT_TRUE(oldLog.wait_for("(null)"));
    ASSERT_EQ(oldLog.size(), 2u);
    EXPECT_NE(oldLog.texts()[0].find("\"New type\" : \n\t[\n\t\t0,\n\t\t0,\n\t\t0,\n\t\t0\n\t]"), std::string::npos);
    EXPECT_NE(oldLog.texts()[0].find("\"union flag\" : 1\n"), std::string::npos);
    EXPECT_EQ(oldLog.texts()[0].find("record id"), std::string::npos);
    kv_stop_search_record(s1);

    TextLog extLog;
    void *s2 = kv_search_record_by_day(d.handle, (std::string("{") + span + R"(,"fusion type":1})").c_str(),
                                       &on_text, &extLog);
    ASSERT_NE(s2, nullptr);
    ASSERT_TRUE(extLog.wait_for("(null)"));
    const auto t = extLog.texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NE(t[0].find("\"New type\" : \n\t[\n\t\t7\n\t]"), std::string::npos) << t[0];
    EXPECT_NE(t[1].find("\"New type\" : \n\t[\n\t\t0\n\t]"), std::string::npos) << t[1];
    EXPECT_NE(t[2].find("\"New type\" : \n\t[\n\t\t1,\n\t\t0,\n\t\t2\n\t]"), std::string::npos) << t[2];
    EXPECT_NE(t[0].find("\"union flag\" : 3\n"), std::string::npos);
    EXPECT_EQ(t[0].find("record type arr"), std::string::npos);
    kv_stop_search_record(s2);
}

// A device reached over its HTTP interface (the Python device peer) whose
// device description and day search answer are scripted.
struct HttpSearchDevice {
    QTemporaryDir dir;
    std::unique_ptr<kvnettest::Peer> peer;
    WrapperTestDevice dev;

    // description: members added to the device description's "data".
    bool login(const std::string &description)
    {
        const QString script = dir.path() + "/script.json";
        QFile f(script);
        if (!dir.isValid() || !f.open(QIODevice::WriteOnly))
            return false;
        f.write((R"({"/API/Login/DeviceInfo/Get":{"data":{"channel_num":4,"dev_type":5)" + description +
                 R"(}},"/API/Playback/SearchRecord/Search":{"result":"success","data":{"record":[[)"
                 R"({"start_date":"05/07/2024","start_time":"10:15:00","end_date":"05/07/2024",)"
                 R"("end_time":"10:45:30","record_type":8,"size":4096,"record_id":17,"disk_event_id":3}]]}}})")
                    .c_str());
        f.close();
        peer = std::make_unique<kvnettest::Peer>(
            QStringList{"device", "--user", kvnettest::user, "--password", kvnettest::password, "--script", script});
        if (peer->port() == 0)
            return false;
        Json::Value login(Json::objectValue);
        login["ip or id"] = "127.0.0.1";
        login["port"] = peer->port();
        login["user"] = kvnettest::user;
        login["password"] = kvnettest::password;
        login["real_protocol"] = "http";
        return dev.start_login(Json::writeString(Json::StreamWriterBuilder(), login)) == 0 &&
               dev.status().wait_containing("\"status\" : \"success\"");
    }
};

// Whether a plain day search (no "count", no "fusion type") asks for the new
// form follows the device description's "support_playback_new_rec_detail".
TEST(PlaybackSearch, http_device_gets_the_new_form_when_its_description_offers_it)
{
    const struct {
        const char *support;   // the member in the device description, or "" for none
        const char *unionFlag; // what the recording reports
        bool recordId;         // the new form's members are there
    } rows[] = {
        {R"(,"support_playback_new_rec_detail":true)", "\"union flag\" : 2\n", true},
        {R"(,"support_playback_new_rec_detail":false)", "\"union flag\" : 1\n", false},
        {"", "\"union flag\" : 1\n", false},
    };
    for (const auto &row : rows) {
        HttpSearchDevice d;
        ASSERT_TRUE(d.login(row.support)) << row.support << "\n" << d.dev.status().joined();
        TextLog log;
        void *s = kv_search_record_by_day(
            d.dev.handle(), R"({"channel":0,"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 23:59:59"})",
            &on_text, &log);
        ASSERT_NE(s, nullptr) << row.support;
        ASSERT_TRUE(log.wait_for("(null)")) << row.support;
        const auto texts = log.texts();
        ASSERT_EQ(texts.size(), 2u) << row.support << "\n" << log.joined();
        EXPECT_NE(texts[0].find(row.unionFlag), std::string::npos) << row.support << "\n" << texts[0];
        EXPECT_EQ(texts[0].find("\"record id\" : 17") != std::string::npos, row.recordId) << texts[0];
        EXPECT_NE(texts[0].find("2024-05-07 10:15:00 - 2024-05-07 10:45:30"), std::string::npos) << texts[0];
        EXPECT_EQ(kv_stop_search_record(s), 0);
    }
}

// The network SDK asks an HTTP device only for the main and sub stream: a
// search of another stream gives the end mark alone.
TEST(PlaybackSearch, http_device_search_of_a_mobile_or_fourth_stream_gives_only_the_end_mark)
{
    HttpSearchDevice d;
    ASSERT_TRUE(d.login(R"(,"support_playback_new_rec_detail":true)")) << d.dev.status().joined();
    for (const char *stream : {"mobile stream", "fourth stream", "sub stream"}) {
        TextLog log;
        const std::string json = std::string(R"({"channel":0,"begin time":"2024-5-7 0:0:0",)") +
                                 R"("end time":"2024-5-7 23:59:59","stream type":")" + stream + "\"}";
        void *s = kv_search_record_by_day(d.dev.handle(), json.c_str(), &on_text, &log);
        ASSERT_NE(s, nullptr) << stream;
        ASSERT_TRUE(log.wait_for("(null)")) << stream;
        EXPECT_EQ(log.size(), std::string(stream) == "sub stream" ? 2u : 1u) << stream << "\n" << log.joined();
        EXPECT_EQ(kv_stop_search_record(s), 0);
    }
}

// The login reply and the abilities of an HTTP device follow its description.
TEST(PlaybackSearch, http_device_description_reaches_the_login_reply_and_the_abilities)
{
    HttpSearchDevice d;
    ASSERT_TRUE(d.login(R"(,"support_playback_new_rec_detail":true,"support_playback_new_rec_file_download":false,)"
                        R"("talkback":"TalkHalf","device_type":"NVR-HTTP","magic_channel":[1,2],)"
                        R"("autoOpenPreview":false)"))
        << d.dev.status().joined();
    std::vector<char> buffer(65536);
    ASSERT_EQ(kv_get_login_rsp(d.dev.handle(), buffer.data(), int(buffer.size())), 0);
    Json::Value reply;
    Json::CharReaderBuilder b;
    std::string err;
    std::istringstream in(buffer.data());
    ASSERT_TRUE(Json::parseFromStream(b, in, &reply, &err)) << buffer.data();
    EXPECT_TRUE(reply["support_playback_new_rec_detail"].asBool());
    EXPECT_FALSE(reply["support_playback_new_rec_file_download"].asBool());
    EXPECT_EQ(reply["talkback"].asString(), "TalkHalf");
    EXPECT_EQ(reply["device_type"].asString(), "NVR-HTTP");
    EXPECT_EQ(reply["magic_channel_num"].asUInt(), 2u);
    EXPECT_FALSE(reply["autoOpenPreview"].asBool());
    EXPECT_EQ(reply["ChannelNum"].asInt(), 4);

    const struct {
        const char *request;
        int answer;
    } abilities[] = {
        {R"({"term":"new record search"})", 1},
        {R"({"term":"new record download"})", 0},
        {R"({"term":"talk to device"})", 1},
        {R"({"term":"reverse playback"})", 0},
        {R"({"term":"main stream","channel":300})", 0},
    };
    for (const auto &a : abilities)
        EXPECT_EQ(kv_has_ability(d.dev.handle(), a.request), a.answer) << a.request;
}

TEST(PlaybackSearch, refused_and_empty_answers)
{
    SearchDevice d;
    d.answer(kvnet::main_record_query, {}, kvnet::ack_busy);
    d.answer(kvnet::main_record_query_new, {});
    ASSERT_TRUE(d.login());
    TextLog busy;
    void *s = kv_search_record_by_month(d.handle, R"({"time":"2024-5"})", &on_text, &busy);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(busy.wait_for("{\n\t\"status\" : \"no authority\"\n}"));
    // The wrapper adds nothing after the refusal (the network SDK itself
    // may still end the query with its empty answer).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(busy.texts().front(), "{\n\t\"status\" : \"no authority\"\n}");
    EXPECT_LE(busy.size(), 2u) << busy.joined();
    kv_stop_search_record(s);

    // No entries, or a channel above 255: only the end mark.
    for (const char *json : {R"({"channel":1,"count":1,"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 1:0:0"})",
                             R"({"channel":300,"count":1,"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 1:0:0"})"}) {
        TextLog log;
        void *h = kv_search_record_by_day(d.handle, json, &on_text, &log);
        ASSERT_NE(h, nullptr) << json;
        ASSERT_TRUE(log.wait_for("(null)")) << json;
        EXPECT_EQ(log.size(), 1u) << json;
        kv_stop_search_record(h);
    }
}

// The first recording's delivery blocks; a stop from another thread waits for
// it, and nothing arrives after the stop returned.
struct BlockingLog {
    std::mutex m;
    std::vector<std::string> texts;
    std::atomic<bool> first{false};
    static void cb(const char *json, void *user)
    {
        auto *self = static_cast<BlockingLog *>(user);
        {
            std::lock_guard<std::mutex> g(self->m);
            self->texts.emplace_back(json ? json : "(null)");
        }
        if (!self->first.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    size_t size()
    {
        std::lock_guard<std::mutex> g(m);
        return texts.size();
    }
};

TEST(PlaybackSearch, stop_during_reporting_ends_the_deliveries)
{
    SearchDevice d;
    std::vector<uint8_t> rec;
    for (int i = 0; i < 5; ++i)
        append(rec, new_entry(uint8_t(i), 10));
    d.answer(kvnet::main_record_query_new, rec);
    ASSERT_TRUE(d.login());
    BlockingLog log;
    void *s = kv_search_record_by_day(
        d.handle, R"({"count":5,"begin time":"2024-5-7 0:0:0","end time":"2024-5-7 23:59:59"})", &BlockingLog::cb, &log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return log.first.load(); }));
    EXPECT_EQ(kv_stop_search_record(s), 0);
    const size_t n = log.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(log.size(), n);
    // A delivery already waiting for the session may complete, but the
    // reporting ends early and the end mark never comes.
    EXPECT_LE(n, 2u);
    std::lock_guard<std::mutex> g(log.m);
    EXPECT_NE(log.texts.back(), "(null)");
}

// ---------------------------------------------------------------------------
// Remote playback

std::vector<devsim::Frame> fixture()
{
    return devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
}

class RemotePlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderers.setKeepPixels(false);
        kv::setVideoRendererFactory(&renderers);
        frames = fixture();
        ASSERT_FALSE(frames.empty());
        media.reset(new devsim::MediaDevice(dev.sim()));
        media->script_playback(frames);
        handle = dev.login();
        ASSERT_NE(handle, nullptr) << dev.status().joined();
    }
    void TearDown() override
    {
        if (media)
            media->stop();
        dev.destroy();
        kv::setVideoRendererFactory(nullptr);
    }
    // Playback capability byte and "ControlBit2" of the device information.
    void set_facts(uint8_t capability, uint32_t controlBit2)
    {
        auto &info = static_cast<CKvDevice *>(handle)->connection_state().deviceInfo;
        info[282] = capability;
        std::memcpy(info + 500, &controlBit2, 4);
    }
    void *start(const std::string &json, TextLog &log)
    {
        json_ = json;
        remote_playback_param p{};
        p.device = handle;
        p.json = json_.c_str();
        p.window = &window;
        p.status_callback = &on_text;
        p.user = &log;
        return kv_start_remote_playback(&p);
    }
    std::vector<int> controls()
    {
        std::vector<int> out;
        for (const auto &m : dev.sim().received())
            if (m.head.main == 124)
                out.push_back(m.head.sub);
        return out;
    }
    size_t opens()
    {
        size_t n = 0;
        for (const auto &m : dev.sim().received())
            n += m.head.main == 121 ? 1 : 0;
        return n;
    }

    kv::NullVideoRendererFactory renderers;
    WrapperTestDevice dev;
    std::unique_ptr<devsim::MediaDevice> media;
    std::vector<devsim::Frame> frames;
    void *handle = nullptr;
    int window = 0;
    std::string json_;
};

std::string channel_status(int channel, const char *text)
{
    return "{\n\t\"channel\" : " + std::to_string(channel) + ",\n\t\"status\" : \"" + text + "\"\n}";
}

TEST_F(RemotePlayback, plays_the_recording_and_reports_its_end)
{
    TextLog log;
    void *s = start(R"({"channel":2,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})", log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(log.wait_for(channel_status(2, "record I frame end"))) << log.joined();
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() >= frames.size(); }))
        << renderers.pictureCount();
    EXPECT_TRUE(log.wait_for(channel_status(2, "open stream success"), 1, 1000)) << log.joined();
    char buf[32];
    ASSERT_EQ(kv_get_current_time(s, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf).substr(0, 16), "2024-05-07 10:15");
    EXPECT_GT(kv_get_current_time_millisecond(s), 1715076900000ull - 1);
    auto *session = static_cast<remote_playback *>(s);
    EXPECT_EQ(session->record().channel, 2u);
    EXPECT_EQ(session->record().begin.hour, 10);
    EXPECT_EQ(session->record().original_end.hour, 11);
    EXPECT_EQ(kv_stop_playback(s), 0);
    const size_t n = log.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log.size(), n);
    EXPECT_EQ(kv_stop_playback(nullptr), -5);
}

TEST_F(RemotePlayback, refusals)
{
    TextLog log;
    EXPECT_EQ(start("not json", log), nullptr);
    EXPECT_EQ(start(R"({"begin time":"2023-07-01T08:05:09","end time":"2023-07-01 09:00:00"})", log), nullptr);
    remote_playback_param none{};
    EXPECT_EQ(kv_start_remote_playback(&none), nullptr);
    EXPECT_EQ(kv_start_remote_playback(nullptr), nullptr);
    // Begin without end: zero times in the record.
    void *s = start(R"({"begin time":"2024-05-07 10:15:00","stream type":"zero stream"})", log);
    ASSERT_NE(s, nullptr);
    auto *session = static_cast<remote_playback *>(s);
    EXPECT_EQ(session->record().begin.year, 0);
    EXPECT_EQ(session->record().stream_type, 0);
    EXPECT_EQ(kv_seek_by_key_frame_index(s, 0), -1);
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"1 times reverse"})"), -19);
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"bogus"})"), -1);
    EXPECT_EQ(session->set_play_mode("[]"), -3);
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"bad"})"), -1);
    EXPECT_EQ(kv_seek_by_time(s, "[]"), -3);
    EXPECT_EQ(session->switch_stream_type("[]"), -3);
    EXPECT_EQ(kv_stop_playback(s), 0);
}

TEST_F(RemotePlayback, play_modes_reopen_the_stream_by_the_capability_rule)
{
    set_facts(2, 0x2);
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})", log);
    ASSERT_NE(s, nullptr);
    auto *session = static_cast<remote_playback *>(s);
    auto control_seen = [&](int code) {
        return kvwraptest::wait_until([&] {
            const auto c = controls();
            return std::find(c.begin(), c.end(), code) != c.end();
        });
    };
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 1; }));
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"normal"})"), 0);
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"2 times slower"})"), 0);
    EXPECT_EQ(session->current_play_mode(), 4);
    EXPECT_EQ(opens(), 1u);
    // Each reopen sends the device its speed code on the new stream.
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"4 times faster"})"), 0);
    EXPECT_EQ(session->last_speed_code(), 2);
    ASSERT_TRUE(control_seen(2)) << opens();
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"8 times faster"})"), 0);
    EXPECT_EQ(session->last_speed_code(), 4);
    ASSERT_TRUE(control_seen(4)) << opens();
    EXPECT_EQ(opens(), 3u);
    // Pause keeps the mode: a later "8 times faster" changes nothing.
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"pause"})"), 0);
    EXPECT_EQ(session->current_play_mode(), 18);
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"8 times faster"})"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(opens(), 3u);
    // Reverse is allowed by "ControlBit2" bit 1; 1x then 2x reverse reopen once.
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"1 times reverse"})"), 0);
    EXPECT_EQ(session->last_speed_code(), 20);
    ASSERT_TRUE(control_seen(20)) << opens();
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"2 times reverse"})"), 0);
    EXPECT_EQ(session->current_play_mode(), 51);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(opens(), 4u);
    // "isDenvar" makes the capability 0: every code is 0 then, so the player
    // alone turns back to normal and the stream stays.
    EXPECT_EQ(session->set_play_mode(R"({"operation type":"normal","isDenvar":true})"), 0);
    EXPECT_EQ(session->current_play_mode(), 1);
    EXPECT_EQ(session->last_speed_code(), 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(opens(), 4u);
    EXPECT_EQ(kv_stop_playback(s), 0);
}

TEST_F(RemotePlayback, seek_reopens_from_the_new_time_to_the_end_of_its_day)
{
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 18:30:00"})", log);
    ASSERT_NE(s, nullptr);
    auto *session = static_cast<remote_playback *>(s);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 1; }));
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 10:15:01"})"), 0);
    EXPECT_EQ(session->record().begin.second, 1);
    EXPECT_EQ(session->record().end.hour, 23);
    EXPECT_EQ(session->record().end.minute, 59);
    EXPECT_EQ(session->record().end.second, 59);
    EXPECT_EQ(session->record().original_end.hour, 18);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 2; }));
    EXPECT_EQ(kv_seek_by_time_v1(s, R"({"time":"2024-05-07 10:15:02"})"), 0);
    EXPECT_EQ(session->record().begin.second, 2);
    EXPECT_EQ(kv_seek_by_time_v1(s, "[]"), -3);
    ASSERT_TRUE(log.wait_for(channel_status(1, "record I frame end"))) << log.joined();
    // Switching to the same stream changes nothing; another stream reopens.
    EXPECT_EQ(session->switch_stream_type(R"({"stream type":"main stream"})"), 0);
    EXPECT_EQ(session->switch_stream_type(R"({"stream type":"sub stream"})"), 0);
    EXPECT_EQ(session->record().stream_type, 1);
    EXPECT_EQ(session->request_more_frame(), 0);
    EXPECT_EQ(kv_stop_playback(s), 0);
}

// A recorder that refuses to play from the time sought (nothing recorded
// then): the seek is told once the device answered, the attempt is not
// repeated, and play goes on from the place shown, with a stream of its own.
TEST_F(RemotePlayback, a_seek_the_device_refuses_is_told_and_play_goes_on_where_it_was)
{
    constexpr std::int64_t kRefusedAt = 1715083200;  // 2024-05-07 12:00:00
    media->set_playback_refusal([](std::uint32_t, std::int64_t begin_s) -> std::uint16_t {
        return begin_s == kRefusedAt ? 1 : 0;
    });
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 18:30:00"})", log);
    ASSERT_NE(s, nullptr);
    auto *session = static_cast<remote_playback *>(s);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 12:00:00"})"), 0) << "asked";
    ASSERT_TRUE(log.wait_for(channel_status(1, remote_playback::kSeekRefusedText))) << log.joined();
    EXPECT_EQ(log.joined().find("open stream failed"), std::string::npos) << "told as the seek's refusal only";
    EXPECT_EQ(session->record().begin.hour, 10) << "the place sought stayed";
    EXPECT_EQ(session->record().end.hour, 18);
    EXPECT_TRUE(session->has_stream());
    ASSERT_TRUE(kvwraptest::wait_until([&] { return media->playback_opens().size() == 3; }));
    const auto opened = media->playback_opens();
    EXPECT_EQ(opened[1].begin_s, kRefusedAt);
    EXPECT_GE(opened[2].begin_s, 1715076900);
    EXPECT_LT(opened[2].begin_s, kRefusedAt) << "play goes on from the place shown";
    // Not asked again (the stream used to try once a second).
    EXPECT_FALSE(kvwraptest::wait_until([&] { return media->playback_opens().size() > 3; }, 2500));
    // A seek the device takes still plays from its time.
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 10:15:01"})"), 0);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return media->playback_opens().size() == 4; }));
    EXPECT_EQ(media->playback_opens()[3].begin_s, 1715076901);
    EXPECT_EQ(kv_stop_playback(s), 0);
}

// A recorder that refuses the time sought and then the place played before
// as well: nothing plays, and the caller is told so (not that play goes on).
TEST_F(RemotePlayback, a_seek_refused_whose_place_played_before_is_refused_too_is_told_as_ended)
{
    std::atomic<int> answered{0};
    media->set_playback_refusal([&answered](std::uint32_t, std::int64_t) -> std::uint16_t {
        return ++answered > 1 ? 1 : 0;
    });
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 18:30:00"})", log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 12:00:00"})"), 0);
    ASSERT_TRUE(log.wait_for(channel_status(1, remote_playback::kSeekRefusedEndedText))) << log.joined();
    EXPECT_EQ(log.joined().find(channel_status(1, remote_playback::kSeekRefusedText)), std::string::npos)
        << log.joined();
    EXPECT_EQ(kv_stop_playback(s), 0);
}

// A recorder slow to answer a seek, and one that never answers it: the seek
// returns at once (the caller's thread never waits for the device); the slow
// answer lands on the time sought, and the silent one is given up at the
// stream's own limit and play goes on where it was. The protocol clock runs
// slow enough that the stream's limit (15 s, 5 s at a third) lies well
// beyond the bound on the seek's return; the slow answer comes after its
// time times the slowdown, but well inside that limit, which runs on the
// protocol's clock and is not stretched on a slowed machine.
struct SlowSeek {
    const char *name;
    int answerMs;   // negative: never
    int timeScale;  // the protocol clock's divisor (less on a slowed machine)
    bool landsThere;
};
constexpr int kStreamLimitMs = 15000;

class RemotePlaybackSlowSeek : public RemotePlayback, public ::testing::WithParamInterface<SlowSeek> {};

TEST_P(RemotePlaybackSlowSeek, the_seek_returns_at_once_and_its_answer_is_taken_when_it_comes)
{
    constexpr std::int64_t kSoughtAt = 1715083200;  // 2024-05-07 12:00:00
    const SlowSeek row = GetParam();
    const int timeScale = std::max(1, row.timeScale / kvtest::slowdownFactor());
    // The device's wait for the answer, or the stream's limit for a silent
    // one; the simulator multiplies its delay by the slowdown.
    const int answerMs = row.answerMs < 0 ? -1 : kvtest::slowPeerMs(row.answerMs, kStreamLimitMs / 2);
    const int waitMs = answerMs < 0 ? kStreamLimitMs / timeScale : answerMs;
    const int simDelayMs = answerMs < 0 ? -1 : answerMs / kvtest::slowdownFactor();
    const int returnBoundMs = kvtest::stallBoundMs(waitMs);  // well under the device's wait
    kvnettest::TimeScale clock(timeScale);
    media->set_playback_answer_delay([simDelayMs](std::uint32_t, std::int64_t begin_s) {
        return begin_s == kSoughtAt ? simDelayMs : 0;
    });
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 18:30:00"})", log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(log.wait_for(channel_status(1, "open stream success"))) << log.joined();
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 12:00:00"})"), 0);
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(tookMs, returnBoundMs) << "the seek's call, ms";
    if (row.landsThere) {
        ASSERT_TRUE(log.wait_for(channel_status(1, "open stream success"), 2)) << log.joined();
        EXPECT_EQ(media->playback_opens().size(), 2u) << "no place opened again";
        EXPECT_EQ(media->playback_opens().back().begin_s, kSoughtAt);
        EXPECT_EQ(log.joined().find("seek refused"), std::string::npos) << log.joined();
    } else {
        ASSERT_TRUE(log.wait_for(channel_status(1, remote_playback::kSeekRefusedText))) << log.joined();
        ASSERT_GE(media->playback_opens().size(), 3u);
        EXPECT_LT(media->playback_opens().back().begin_s, kSoughtAt) << "play goes on from the place shown";
    }
    EXPECT_EQ(kv_stop_playback(s), 0);
}

INSTANTIATE_TEST_SUITE_P(Recorders, RemotePlaybackSlowSeek,
                         ::testing::Values(SlowSeek{"answers_after_three_seconds", 3000, 1, true},
                                           SlowSeek{"never_answers", -1, 3, false}),
                         [](const ::testing::TestParamInfo<SlowSeek> &info) { return std::string(info.param.name); });

// Stopped while the device has not answered a seek, or while the place
// played before is being opened again: the stop returns promptly and
// nothing reaches the caller afterwards.
TEST_F(RemotePlayback, a_stop_while_a_seek_waits_for_the_device_returns_and_tells_nothing_more)
{
    constexpr std::int64_t kSoughtAt = 1715083200;
    media->set_playback_answer_delay([](std::uint32_t, std::int64_t begin_s) { return begin_s == kSoughtAt ? -1 : 0; });
    TextLog log;
    void *s = start(R"({"channel":1,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 18:30:00"})", log);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    EXPECT_EQ(kv_seek_by_time(s, R"({"curDateTime":"2024-05-07 12:00:00"})"), 0);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return media->playback_opens().size() == 2; }));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(kv_stop_playback(s), 0);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count(),
              kvtest::scaledMs(2000).count())
        << "the stop's call, ms";
    const std::size_t n = log.size();
    EXPECT_FALSE(kvwraptest::wait_until([&] { return log.size() > n; }, 1000)) << log.joined();
}

TEST_F(RemotePlayback, sync_members_wait_for_their_group)
{
    TextLog la, lb, group;
    const std::string ja = R"({"channel":1,"sync play":true,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    void *a = start(ja, la);
    const std::string jb = R"({"channel":2,"sync play":true,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    void *b = start(jb, lb);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(opens(), 0u); // no stream before the group starts them
    void *members[2] = {a, b};
    sync_playback_param p{members, 2, &on_text, &group};
    void *g = kv_start_sync_playback(&p);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 2; }));
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    // The caller's stop only deactivates a member.
    EXPECT_EQ(kv_stop_playback(a), 0);
    // Removing one of two stops the whole group, keeping the members.
    EXPECT_EQ(kv_sync_playback_del_session(g, b), 0);
    char buf[32];
    EXPECT_EQ(kv_get_current_time(g, buf, sizeof buf), -1); // no group player any more
    EXPECT_EQ(static_cast<base_instance *>(g)->set_play_mode(R"({"operation type":"normal"})"), -1);
    // Adding starts the group again with the new member alone.
    TextLog lc;
    const std::string jc = R"({"channel":3,"sync play":true,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    void *c = start(jc, lc);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(kv_sync_playback_add_session(g, c), 0);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 3; }));
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    EXPECT_EQ(static_cast<base_instance *>(g)->set_play_mode(R"({"operation type":"normal"})"), 0);
    // The group deletes every member it has held, the stopped ones included.
    EXPECT_EQ(kv_stop_playback(g), 0);
}

// A session that cannot join a running group's time line (one started to
// play on its own, not as a member) is refused and left out, as at the
// group's start, where it was taken in and the add answered as made; the
// group plays on with the members it had.
TEST_F(RemotePlayback, a_session_that_cannot_join_is_not_added_to_a_running_group)
{
    TextLog la, lb, lc, group;
    const auto request = [](int channel, bool member) {
        return "{\"channel\":" + std::to_string(channel) + ",\"sync play\":" + (member ? "true" : "false") +
               R"(,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    };
    const std::string ja = request(1, true), jb = request(2, true), jc = request(3, false);
    void *a = start(ja, la);
    void *b = start(jb, lb);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    void *members[2] = {a, b};
    sync_playback_param p{members, 2, &on_text, &group};
    void *g = kv_start_sync_playback(&p);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return opens() == 2; }));
    void *alone = start(jc, lc);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(kv_sync_playback_add_session(g, alone), -1);
    auto *groupSession = static_cast<sync_playback *>(g);
    EXPECT_EQ(groupSession->joined_count(), 2u);
    EXPECT_EQ(groupSession->member_count(), 2u);
    const size_t drawn = renderers.pictureCount();
    EXPECT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > drawn; }));
    EXPECT_EQ(kv_stop_playback(alone), 0);
    EXPECT_EQ(kv_stop_playback(g), 0);
}

TEST_F(RemotePlayback, a_member_removed_from_a_running_group_gives_up_its_player)
{
    std::vector<std::unique_ptr<TextLog>> logs;
    std::vector<std::string> texts;
    void *members[3] = {};
    for (int i = 0; i < 3; ++i) {
        logs.emplace_back(new TextLog);
        members[i] = start("{\"channel\":" + std::to_string(i) +
                               R"(,"sync play":true,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})",
                           *logs.back());
        ASSERT_NE(members[i], nullptr);
    }
    char buf[32];
    EXPECT_EQ(kv_get_current_time(members[0], buf, sizeof buf), -1); // no picture yet
    TextLog group;
    sync_playback_param p{members, 3, &on_text, &group};
    void *g = kv_start_sync_playback(&p);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return renderers.pictureCount() > 0; }));
    EXPECT_EQ(kv_sync_playback_del_session(g, members[2]), 0);
    // The group tells the member (message 33): its stream closes and its
    // player is no longer used.
    ASSERT_TRUE(kvwraptest::wait_until(
        [&] { return static_cast<base_instance *>(members[2])->play_instance() == nullptr; }));
    EXPECT_FALSE(static_cast<remote_playback *>(members[2])->has_stream());
    EXPECT_EQ(kv_get_current_time(members[2], buf, sizeof buf), -1);
    EXPECT_EQ(static_cast<base_instance *>(members[2])->set_play_mode(R"({"operation type":"normal"})"), -1);
    EXPECT_EQ(kv_stop_playback(g), 0);
}

int refuse_all(void *, unsigned int, void *user)
{
    ++*static_cast<std::atomic<int> *>(user);
    return 0; // taken by the caller, not played
}

TEST_F(RemotePlayback, frame_filter_sees_frames_first)
{
    std::atomic<int> seen{0};
    json_ = R"({"channel":2,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    remote_playback_param p{};
    p.device = handle;
    p.json = json_.c_str();
    p.window = &window;
    p.user = &seen; // the filter gets the caller's user pointer
    p.frame_filter = &refuse_all;
    void *s = kv_start_remote_playback(&p);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return seen.load() >= int(frames.size()); })) << seen.load();
    EXPECT_EQ(renderers.pictureCount(), 0u);
    EXPECT_EQ(kv_stop_playback(s), 0);
}

struct StopWatch {
    std::atomic<int> frames{0};
    std::atomic<int> texts{0};
};

TEST_F(RemotePlayback, stopped_while_the_device_streams_reports_nothing_more)
{
    // The recording sent many times over: the stop lands while frames still arrive.
    std::vector<devsim::Frame> many;
    for (int i = 0; i < 40; ++i)
        many.insert(many.end(), frames.begin(), frames.end());
    media->script_playback(many);
    StopWatch w;
    json_ = R"({"channel":2,"begin time":"2024-05-07 10:15:00","end time":"2024-05-07 11:00:00"})";
    remote_playback_param p{};
    p.device = handle;
    p.json = json_.c_str();
    p.window = &window;
    p.user = &w;
    p.status_callback = [](const char *, void *user) { ++static_cast<StopWatch *>(user)->texts; };
    p.frame_filter = [](void *, unsigned int, void *user) {
        ++static_cast<StopWatch *>(user)->frames;
        return 1;
    };
    void *s = kv_start_remote_playback(&p);
    ASSERT_NE(s, nullptr);
    // Stopped even if no frame came: the caller's state must outlive the session.
    EXPECT_TRUE(kvwraptest::wait_until([&] { return w.frames.load() >= 5; }));
    EXPECT_EQ(kv_stop_playback(s), 0);
    const int frames_at_stop = w.frames.load();
    const int texts_at_stop = w.texts.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(w.frames.load(), frames_at_stop);
    EXPECT_EQ(w.texts.load(), texts_at_stop);
}

// Recordings of a recorder played by time: the stream runs from one
// recording into the next, and the player goes through the hole between two
// (40 ms after the last picture before it) while it waits out a recording's
// own slow rate and, when the window listed the recordings, a still stretch
// inside one. The simulated recorder streams scripted recordings; the
// player's renderer keeps, of every picture, when the pacing had it due,
// and the schedule is judged on that, not on how fast the machine showed it.

constexpr uint64_t kSecond = 1000000;
// The fixture's day: recordings from 10:15:00 on.
constexpr uint64_t kT0 = devsim::fixture_base_time_us;
// A jump is shown one default interval after the picture before.
constexpr uint64_t kJumpUs = 40000;

struct GapCase {
    const char *name;
    std::vector<devsim::ScriptedRecording> recordings;
    bool listed;  // the window hands the player its list of the recordings
    // What the pacing should space each picture from the one before: its
    // time's distance, except at these pictures (index in the stream, from
    // 0), which are due one jump after the one before.
    std::vector<size_t> jumps;
    // The pts of the stream count from this time (0: they are the times).
    uint64_t pts_origin = 0;
};

void PrintTo(const GapCase &c, std::ostream *os) { *os << c.name; }

class RecordingGaps : public RemotePlayback, public ::testing::WithParamInterface<GapCase> {
protected:
    static uint64_t timeOf(const devsim::Frame &f)
    {
        uint64_t t = 0;
        for (int i = 7; i >= 0; --i)
            t = t << 8 | f[16 + size_t(i)];
        return t;
    }
    // The request of the playback window for the channel's span, with its
    // list of the recordings when it hands it on.
    std::string request() const
    {
        Json::Value r(Json::objectValue);
        r["channel"] = 1;
        r["begin time"] = devsim::recording_clock_text(kT0);
        r["end time"] = devsim::recording_clock_text(kT0 + 3600 * kSecond);
        if (GetParam().listed) {
            Json::Value list(Json::arrayValue);
            for (const devsim::ScriptedRecording &rec : GetParam().recordings) {
                Json::Value one(Json::objectValue);
                one["begin time"] = devsim::recording_clock_text(rec.begin_us);
                // The list gives whole seconds: the recording ends within the second after.
                one["end time"] = devsim::recording_clock_text(rec.last_us());
                list.append(one);
            }
            r["recordings"] = list;
        }
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        return Json::writeString(w, r);
    }
    // The due time of each picture's first drawing, by its time.
    std::map<uint64_t, uint64_t> dueByTime()
    {
        std::map<uint64_t, uint64_t> out;
        for (const auto &p : renderers.pictures())
            out.emplace(p.time_us, p.due_us);
        return out;
    }
    // The session's status texts: it reports until the device is destroyed.
    TextLog log;
};

TEST_P(RecordingGaps, each_picture_is_due_by_its_time_and_a_hole_is_gone_through)
{
    const GapCase &c = GetParam();
    const std::vector<devsim::Frame> scripted = devsim::scripted_recordings(frames, c.recordings, c.pts_origin);
    ASSERT_FALSE(scripted.empty());
    media->script_playback(scripted);
    void *session = start(request(), log);
    ASSERT_NE(session, nullptr);
    // The whole stream at its own pace, holes left out; a slow machine takes longer.
    const uint64_t lastUs = timeOf(scripted.back());
    ASSERT_TRUE(kvwraptest::wait_until([&] { return dueByTime().count(lastUs) == 1; },
                                       int((lastUs - timeOf(scripted.front())) / 1000) + kvwraptest::wait_ms))
        << dueByTime().size() << " of " << scripted.size() << " pictures drawn";
    const std::map<uint64_t, uint64_t> due = dueByTime();
    for (size_t i = 1; i < scripted.size(); ++i) {
        SCOPED_TRACE(i);
        const uint64_t t = timeOf(scripted[i]);
        const uint64_t before = timeOf(scripted[i - 1]);
        ASSERT_EQ(due.count(t), 1u) << "never drawn";
        ASSERT_NE(due.at(t), 0u) << "not paced";
        const bool jump = std::find(c.jumps.begin(), c.jumps.end(), i) != c.jumps.end();
        EXPECT_EQ(int64_t(due.at(t) - due.at(before)), int64_t(jump ? kJumpUs : t - before))
            << (t - before) / 1000 << " ms after the picture before in the recording";
    }
    EXPECT_EQ(kv_stop_playback(session), 0);
}

using devsim::ScriptedRecording;

// Ten pictures a second for 2 s, then nothing for 10 s, then the next recording.
const std::vector<ScriptedRecording> kHole = {ScriptedRecording{kT0, 20, 100000},
                                              ScriptedRecording{kT0 + 12 * kSecond, 10, 100000}};
// One picture every 2 s: its own pace, held by every picture.
const std::vector<ScriptedRecording> kHalfFps = {ScriptedRecording{kT0, 4, 2000000}};
// A still scene of 5 s inside one recording of ten pictures a second.
const std::vector<ScriptedRecording> kStill = {ScriptedRecording{kT0, 12, 100000, 5, 5 * kSecond}};
// The hole after a recording at one picture every 2 s.
const std::vector<ScriptedRecording> kHalfFpsThenHole = {ScriptedRecording{kT0, 3, 2000000},
                                                         ScriptedRecording{kT0 + 16 * kSecond, 5, 100000}};

INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingGaps,
    ::testing::Values(
        // The hole: the first picture of the second recording comes 40 ms
        // after the last one of the first, with the window's list and
        // without (the stream had gone at ten pictures a second).
        GapCase{"hole_of_10s_between_two_listed_recordings", kHole, true, {20}},
        GapCase{"hole_of_10s_without_a_list", kHole, false, {20}},
        GapCase{"recorded_at_0_5_fps_listed", kHalfFps, true, {}},
        GapCase{"recorded_at_0_5_fps_without_a_list", kHalfFps, false, {}},
        GapCase{"hole_after_a_0_5_fps_recording", kHalfFpsThenHole, true, {3}},
        // Inside one listed recording a still stretch keeps its time; with
        // no list it cannot be told from a hole and is gone through.
        GapCase{"still_stretch_of_5s_in_a_listed_recording", kStill, true, {}},
        GapCase{"still_stretch_of_5s_without_a_list", kStill, false, {6}},
        // The list is in the frames' times; a device whose pts count from
        // the start of its stream is judged by those times all the same.
        GapCase{"still_stretch_of_5s_in_a_listed_recording_with_pts_from_the_start", kStill, true, {}, kT0},
        GapCase{"recorded_at_0_5_fps_listed_with_pts_from_the_start", kHalfFps, true, {}, kT0},
        GapCase{"hole_of_10s_between_two_listed_recordings_with_pts_from_the_start", kHole, true, {20}, kT0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
