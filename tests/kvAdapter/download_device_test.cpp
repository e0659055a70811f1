// Record download through the kv_* interface on a logged-in device of the
// simulator: by time to the end (ffprobe reads the file), the caller's data
// callback, nothing after kv_stop_download, and refused by-file requests.
#include "WrapperTestDevice.h"
#include "wrap_test_util.h"
#include "ops_test_util.h"

#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "MediaSim.h"
#include "kv_sdk_wrapper.h"

#include "record/BaseRecordFile.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

using kvwraptest::WrapperTestDevice;
using kvwraptest::record_time;
using kvwraptest::recording;

namespace {

using kvwraptest::read_json;

struct Caller {
    std::mutex mutex;
    std::vector<std::string> texts;
    std::vector<uint32_t> blocks;
    std::atomic<int> calls{0};
    static void on_status(const char *json, void *user)
    {
        auto *c = static_cast<Caller *>(user);
        ++c->calls;
        std::lock_guard<std::mutex> lock(c->mutex);
        c->texts.emplace_back(json);
    }
    static int on_data(const char *, uint32_t length, void *user)
    {
        auto *c = static_cast<Caller *>(user);
        ++c->calls;
        std::lock_guard<std::mutex> lock(c->mutex);
        c->blocks.push_back(length);
        return 1;
    }
    bool has_status(const std::string &s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &t : texts)
            if (read_json(t)["status"].asString() == s)
                return true;
        return false;
    }
    std::vector<std::string> list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
};

std::string text_of(const KvNetRecordTime &t)
{
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return b;
}

std::string time_request(const devsim::DownloadRecording &r, const std::string &path)
{
    Json::Value v;
    v["channel"] = 1;
    v["streamtype"] = 0;
    v["union flag"] = 2;
    v["type"] = 255;
    v["New Type"] = Json::Value(Json::arrayValue);
    v["begin time"] = text_of(record_time(devsim::fixture_base_time_us));
    v["end time"] = text_of(r.end);
    v["file name"] = path;
    uint64_t total = 0;
    for (const auto &f : r.frames)
        total += f.size();
    v["Size"] = Json::UInt64(total);
    Json::StreamWriterBuilder w;
    return Json::writeString(w, v);
}

using opstest::probe;

std::string temp_path(const std::string &name)
{
    return std::string(::testing::TempDir()) + "kvwrapdl_" + std::to_string(::getpid()) + "_" + name;
}

class DownloadEnv : public ::testing::Environment {
public:
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(DownloadEnv);

TEST(WrapperDownload, by_time_runs_to_the_end_and_reports_as_json_texts)
{
    WrapperTestDevice dev;
    devsim::DownloadDevice dl(dev.sim());
    const auto rec = recording(2);
    dl.script({rec});
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    Caller c;
    const std::string path = temp_path("bytime.avi");
    const std::string json = time_request(rec, path);
    download_by_time_param p{h, json.c_str(), &Caller::on_status, &Caller::on_data, &c};
    void *ses = kv_start_download_by_time_v1(&p);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return c.has_status("download close"); }));
    EXPECT_EQ(kv_stop_download(ses), 0);
    dl.stop();

    const auto texts = c.list();
    ASSERT_FALSE(texts.empty());
    const Json::Value first = read_json(texts.front());
    EXPECT_EQ(first["status"].asString(), "download percent");
    EXPECT_EQ(first["percent"].asUInt(), 1u);
    EXPECT_EQ(read_json(texts.back())["status"].asString(), "download close");
    EXPECT_EQ(texts.back(), "{\n\t\"percent\" : 0,\n\t\"status\" : \"download close\"\n}");
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        EXPECT_EQ(c.blocks.size(), rec.frames.size());
    }
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));

    // The device was asked for channel 1, main stream, record type 255, by time.
    const auto reqs = dl.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_TRUE(reqs[0].by_time);
    EXPECT_EQ(reqs[0].channel, 1u);
    ASSERT_EQ(reqs[0].entries.size(), 1u);
    uint32_t type = 0;
    std::memcpy(&type, reqs[0].entries[0].data() + 20, 4);
    EXPECT_EQ(type, 255u);
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(WrapperDownload, nothing_reaches_the_caller_after_kv_stop_download)
{
    WrapperTestDevice dev;
    devsim::DownloadDevice dl(dev.sim());
    const auto rec = recording(10);
    dl.script({rec});
    dl.set_frame_pause_ms(5);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    Caller c;
    const std::string path = temp_path("stopped.avi");
    const std::string json = time_request(rec, path);
    download_by_time_param p{h, json.c_str(), &Caller::on_status, &Caller::on_data, &c};
    void *ses = kv_start_download_by_time_v1(&p);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return c.calls.load() >= 10; }));
    EXPECT_EQ(kv_stop_download(ses), 0);
    const int at_stop = c.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(c.calls.load(), at_stop);
    EXPECT_FALSE(c.has_status("download close"));
    dl.stop();
    std::remove(path.c_str());
}

// A recorder that refuses the download with a code the table does not name:
// the caller hears at once that the device refused it, where the download
// stood still without a word while it was asked again every second; the
// download goes on asking.
TEST(WrapperDownload, a_refusal_the_table_does_not_name_reaches_the_caller_once)
{
    WrapperTestDevice dev;
    devsim::DownloadDevice dl(dev.sim());
    const auto rec = recording(10);
    dl.script({rec}, 69);
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    Caller c;
    const std::string path = temp_path("refused.avi");
    const std::string json = time_request(rec, path);
    download_by_time_param p{h, json.c_str(), &Caller::on_status, &Caller::on_data, &c};
    void *ses = kv_start_download_by_time_v1(&p);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return c.has_status(KV_STATUS_DOWNLOAD_REFUSED); }));
    // Still asked: a second request after the one refused.
    EXPECT_TRUE(kvwraptest::wait_until([&] { return dl.requests().size() >= 2; }));
    EXPECT_EQ(kv_stop_download(ses), 0);
    dl.stop();
    const std::vector<std::string> texts = c.list();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(read_json(texts[0])["status"].asString(), KV_STATUS_DOWNLOAD_REFUSED);
    std::remove(path.c_str());
}

TEST(WrapperDownload, by_file_takes_the_record_copy_a_day_search_reported)
{
    WrapperTestDevice dev;
    devsim::DownloadDevice dl(dev.sim());
    const auto rec = recording(2);
    dl.script({rec});
    // The day search (new form) reports this recording.
    const std::vector<uint8_t> entry = kvwraptest::day_search_entry(rec);
    dev.sim().on(112, [entry](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, entry);
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();

    Caller search;
    void *s = kv_search_record_by_day(
        h, "{\"channel\":1,\"begin time\":\"2024-05-07 00:00:00\",\"end time\":\"2024-05-07 23:59:59\",\"count\":1}",
        &Caller::on_status, &search);
    ASSERT_NE(s, nullptr);
    Json::Value found;
    ASSERT_TRUE(kvwraptest::wait_until([&] {
        for (const auto &t : search.list()) {
            const Json::Value v = read_json(t);
            if (v.isMember("rsp")) {
                found = v;
                return true;
            }
        }
        return false;
    }));
    kv_stop_search_record(s);
    ASSERT_EQ(found["union flag"].asInt(), 2);

    Caller c;
    const std::string path = temp_path("byfile.avi");
    Json::Value req;
    req["rsp"] = found["rsp"];
    req["union flag"] = 2;
    req["file name"] = path;
    Json::StreamWriterBuilder w;
    const std::string json = Json::writeString(w, req);
    download_by_file_param p{h, json.c_str(), &Caller::on_status, &Caller::on_data, &c};
    void *ses = kv_start_download_by_file_v1(&p);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return c.has_status("download close"); }));
    EXPECT_TRUE(c.has_status("download ok"));
    EXPECT_EQ(kv_stop_download(ses), 0);
    dl.stop();
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));
    // The device was asked for the reported recording, channel 1, in the new form.
    const auto reqs = dl.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_FALSE(reqs[0].by_time);
    EXPECT_EQ(reqs[0].channel, 1u);
    EXPECT_EQ(reqs[0].new_form_flag, 1);
    ASSERT_EQ(reqs[0].entries.size(), 1u);
    EXPECT_EQ(reqs[0].entries[0], entry);
    if (!HasFailure())
        std::remove(path.c_str());
}

// The "rsp" numbers of one day search of channel 1 on `day`, once it ended.
struct DaySearch {
    std::mutex mutex;
    std::vector<uint64_t> rsps;
    bool ended = false;
    static void on_text(const char *json, void *user)
    {
        auto *d = static_cast<DaySearch *>(user);
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!json) {
            d->ended = true; // the end mark
            return;
        }
        const Json::Value v = read_json(json);
        if (v.isMember("rsp"))
            d->rsps.push_back(v["rsp"].asUInt64());
    }
};

std::vector<uint64_t> day_search_rsps(void *h, const std::string &day)
{
    DaySearch search;
    const std::string req = "{\"channel\":1,\"begin time\":\"" + day + " 00:00:00\",\"end time\":\"" + day +
                            " 23:59:59\",\"count\":1}";
    void *s = kv_search_record_by_day(h, req.c_str(), &DaySearch::on_text, &search);
    if (!s)
        return {};
    kvwraptest::wait_until([&] {
        std::lock_guard<std::mutex> lock(search.mutex);
        return search.ended;
    });
    kv_stop_search_record(s);
    std::lock_guard<std::mutex> lock(search.mutex);
    return search.rsps;
}

// The backup list queues downloads by the numbers of one search and runs
// them one after another; a later search of the same channel (on any page)
// must not take the numbers the queue still holds.
TEST(WrapperDownload, queued_download_still_runs_after_a_later_search_of_its_channel)
{
    WrapperTestDevice dev;
    devsim::DownloadDevice dl(dev.sim());
    const auto rec = recording(2);
    dl.script({rec});
    const std::vector<uint8_t> first = kvwraptest::day_search_entry(rec);
    std::vector<uint8_t> second = first;
    const uint32_t otherId = 5151;
    std::memcpy(second.data() + 28, &otherId, 4);
    std::atomic<int> searches{0};
    dev.sim().on(112, [&](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, searches++ == 0 ? first : second);
    });
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();

    const std::vector<uint64_t> day1 = day_search_rsps(h, "2024-05-07");
    ASSERT_EQ(day1.size(), 1u);
    ASSERT_EQ(kv_hold_record_copy(day1[0]), 0); // queued
    const std::vector<uint64_t> day2 = day_search_rsps(h, "2024-05-08");
    ASSERT_EQ(day2.size(), 1u);
    ASSERT_NE(day2[0], day1[0]);

    Caller c;
    const std::string path = temp_path("queued.avi");
    Json::Value req;
    req["rsp"] = Json::UInt64(day1[0]);
    req["union flag"] = 2;
    req["file name"] = path;
    Json::StreamWriterBuilder w;
    const std::string json = Json::writeString(w, req);
    void *ses = kv_start_download_by_file(h, json.c_str(), &Caller::on_status, &c);
    ASSERT_NE(ses, nullptr);
    ASSERT_TRUE(kvwraptest::wait_until([&] { return c.has_status("download close"); }));
    EXPECT_TRUE(c.has_status("download ok"));
    EXPECT_EQ(kv_stop_download(ses), 0);
    dl.stop();
    // The device was asked for the first search's recording.
    const auto asked = dl.requests();
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].entries.size(), 1u);
    EXPECT_EQ(asked[0].entries[0], first);

    // Out of the queue, both searches' numbers still name their copies, for
    // the lists that still show them, until the device logs out.
    EXPECT_EQ(kv_release_record_copy(day1[0]), 0);
    for (uint64_t rsp : {day1[0], day2[0]}) {
        EXPECT_EQ(kv_hold_record_copy(rsp), 0);
        EXPECT_EQ(kv_release_record_copy(rsp), 0);
    }
    EXPECT_EQ(kv_device_logout(h), 0);
    EXPECT_EQ(kv_hold_record_copy(day1[0]), -1);
    EXPECT_EQ(kv_hold_record_copy(day2[0]), -1);
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(WrapperDownload, by_file_refuses_unknown_or_zero_rsp_and_odd_forms_and_leaves_no_session)
{
    WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    Caller c;
    for (const char *json :
         {"{\"rsp\":0,\"union flag\":2,\"file name\":\"/tmp/a.avi\"}",
          "{\"rsp\":140737488355328,\"union flag\":2,\"file name\":\"/tmp/a.avi\"}",
          "{\"rsp\":\"12\",\"union flag\":2,\"file name\":\"/tmp/a.avi\"}",
          "{\"rsp\":-4,\"union flag\":2,\"file name\":\"/tmp/a.avi\"}",
          "{\"rsp\":12,\"union flag\":9,\"file name\":\"/tmp/a.avi\"}", "not json", "[]"})
        EXPECT_EQ(kv_start_download_by_file(h, json, &Caller::on_status, &c), nullptr) << json;
    EXPECT_TRUE(c.list().empty());
}

TEST(WrapperDownload, by_time_refuses_requests_without_a_file_name_or_times)
{
    WrapperTestDevice dev;
    void *h = dev.login();
    ASSERT_NE(h, nullptr) << dev.status().joined();
    Caller c;
    const auto rec = recording(1);
    Json::Value v = read_json(time_request(rec, "/tmp/x.avi"));
    Json::StreamWriterBuilder w;
    Json::Value noName = v;
    noName.removeMember("file name");
    Json::Value noBegin = v;
    noBegin.removeMember("begin time");
    Json::Value badForm = v;
    badForm["union flag"] = 7;
    Json::Value badSize = v;
    badSize["Size"] = "big";
    for (const Json::Value &req : {noName, noBegin, badForm, badSize}) {
        const std::string text = Json::writeString(w, req);
        EXPECT_EQ(kv_start_download_by_time(h, text.c_str(), &Caller::on_status, &c), nullptr) << text;
    }
}

} // namespace
