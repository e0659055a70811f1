// Record download on a device reached over its HTTP API: the session fetches
// the stream key from the scripted HTTP peer and hands the download to the
// stream client, which talks to the stream device simulator behind the same
// port. A file the disk takes only until its close, and a stream client that
// does not start, are told for what they are.
#include "KvNetDownload.h"
#include "KvSmallDisk.h"
#include "ops_test_util.h"
#include "stream_http_device.h"

#include "record/BaseRecordFile.h"
#include "record/DiskSync.h"

#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

KV_TEST_ENVIRONMENT(kvnettest::Env);

namespace {

using opstest::wait_until;
using streamtest::HttpDevice;
using opstest::probe;
using opstest::Texts;

class DownloadEnv : public ::testing::Environment {
public:
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(DownloadEnv);

KvNetDownloadByTimeParam time_request(Texts &t, const std::string &path)
{
    KvNetDownloadByTimeParam p{};
    p.channel = 2;
    p.start = KvNetRecordTime{2024, 5, 1, 10, 0, 0, 0};
    p.end = KvNetRecordTime{2024, 5, 1, 10, 10, 0, 0};
    std::snprintf(p.file_name, sizeof p.file_name, "%s", path.c_str());
    p.end_marks = 1;
    p.status_callback = &Texts::on_status;
    p.json_status_callback = &Texts::on_json;
    p.data_callback = &Texts::on_frame;
    p.user = &t;
    p.record_type_arr = "[3]";
    return p;
}

std::string temp_path(const std::string &name)
{
    return std::string(::testing::TempDir()) + "kvdl_http_" + std::to_string(::getpid()) + "_" + name;
}

const char *const download_ok = "{\"status\":\"download ok\"}";
const char *const download_close = "{\"status\":\"download close\"}";

TEST(DownloadHttpApi, a_download_by_time_runs_through_the_stream_client_and_ends_as_download_ok_and_close)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    const std::string path = temp_path("bytime.avi");
    KvNetDownloadByTimeParam p = time_request(t, path);
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return t.count(download_close) >= 1; }, 20000));
    KvNetStopDownloadFile(&h);

    EXPECT_EQ(t.count(download_ok), 1);
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        EXPECT_EQ(t.frames, int(d.frames.size()));
        EXPECT_TRUE(t.codes.empty());
        // "download ok" comes right before "download close".
        const auto it = std::find(t.texts.begin(), t.texts.end(), download_close);
        ASSERT_NE(it, t.texts.begin());
        EXPECT_EQ(*(it - 1), download_ok);
    }
    // The key was asked for once, and the stream request carries the span.
    int key_requests = 0;
    for (const auto &r : d.peer->requests())
        key_requests += r["path"].asString() == "/API/Web/Get_Private_Key";
    EXPECT_EQ(key_requests, 1);
    bool saw_request = false;
    for (const auto &m : d.sim->received())
        if (m.type == 3) {
            saw_request = true;
            EXPECT_EQ(m.body["channel"].asInt(), 2);
            EXPECT_EQ(m.body["start_time"].asString(), "10:00:00");
            EXPECT_EQ(m.body["end_time"].asString(), "10:10:00");
            EXPECT_EQ(m.body["rec_type_arr"][0].asInt(), 3);
        }
    EXPECT_TRUE(saw_request);
    EXPECT_EQ(probe(path), "h264," + std::to_string(d.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(DownloadHttpApi, pause_and_resume_hand_the_open_file_over_and_store_every_frame_once)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    const std::string path = temp_path("paused.avi");
    KvNetDownloadByTimeParam p = time_request(t, path);
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> lock(t.mutex);
        return t.frames >= 3;
    }, 20000));
    KvNetPauseDownloadFile(&h);
    const int closes = t.count(download_close);
    KvNetResumeDownloadFile(&h);
    ASSERT_TRUE(wait_until([&] { return t.count(download_close) > closes; }, 20000));
    KvNetStopDownloadFile(&h);
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        EXPECT_EQ(t.frames, int(d.frames.size()));
    }
    EXPECT_EQ(probe(path), "h264," + std::to_string(d.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}


// The disk takes every frame of the private file but not its close (no room
// at all, the stdio buffer holds the whole file and the writers' flush
// clock stands still): 294, and the end of the device's data is not told as
// "download ok" and "download close".
TEST(DownloadHttpApi, a_file_the_disk_takes_only_until_its_close_is_told_as_not_written)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString folder = QString::fromStdString(::testing::TempDir()) + QStringLiteral("http_disk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(folder, 4LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(folder, 0));
    kvrec::setFlushClock([] { return std::int64_t(0); });
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    const std::string path = folder.toStdString() + "/closed.dat";
    KvNetDownloadByTimeParam p = time_request(t, path);
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    const bool told = wait_until([&] {
        std::lock_guard<std::mutex> lock(t.mutex);
        return !t.codes.empty();
    }, 20000);
    KvNetStopDownloadFile(&h);
    kvrec::setFlushClock(nullptr);
    ASSERT_TRUE(told);
    std::lock_guard<std::mutex> lock(t.mutex);
    EXPECT_EQ(t.frames, int(d.frames.size())) << "every frame was taken";
    EXPECT_EQ(t.codes, std::vector<std::uint32_t>{KvNetMsgDownloadRecordFileErr});
    EXPECT_EQ(std::count(t.texts.begin(), t.texts.end(), download_ok), 0);
    EXPECT_EQ(std::count(t.texts.begin(), t.texts.end(), download_close), 0);
}

// A frame the caller's frame callback refuses is only not stored: the
// stream client's "write frame failed" for it is no failure of the file.
TEST(DownloadHttpApi, a_frame_the_callback_refuses_is_no_file_error)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    struct Refusing : Texts {
        static int refuse_third(const char *, uint32_t, void *u)
        {
            auto *s = static_cast<Texts *>(u);
            std::lock_guard<std::mutex> lock(s->mutex);
            return ++s->frames == 3 ? 0 : 1;
        }
    } t;
    const std::string path = temp_path("refused.avi");
    KvNetDownloadByTimeParam p = time_request(t, path);
    p.data_callback = &Refusing::refuse_third;
    void *h = KvNetStartDownloadByTime(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return t.count(download_close) >= 1; }, 20000));
    KvNetStopDownloadFile(&h);
    std::lock_guard<std::mutex> lock(t.mutex);
    EXPECT_TRUE(t.codes.empty());
    EXPECT_EQ(probe(path), "h264," + std::to_string(d.frames.size() - 1));
    if (!HasFailure())
        std::remove(path.c_str());
}

// The stream client refuses the request (an entry whose listed size is 0):
// no file was touched, and the caller is told that the stream did not open,
// not that a file could not be written.
TEST(DownloadHttpApi, a_stream_client_that_does_not_start_is_told_as_a_stream_that_did_not_open)
{
    HttpDevice d;
    ASSERT_TRUE(d.start());
    Texts t;
    KvNetRecordFileEx entry{};
    entry.size = 76;
    entry.start = KvNetRecordTime{2024, 5, 1, 10, 0, 0, 0};
    entry.end = KvNetRecordTime{2024, 5, 1, 10, 10, 0, 0};
    entry.file_size = 0;
    std::vector<char> names(KvNetDownloadNameSize, 0);
    const std::string path = temp_path("never.avi");
    std::snprintf(names.data(), names.size(), "%s", path.c_str());
    KvNetDownloadByFileParam p{};
    p.channel = 2;
    p.list_type = KvNetDownloadListRecordFileEx;
    p.entries = &entry;
    p.names = names.data();
    p.count = 1;
    p.status_callback = &Texts::on_status;
    p.json_status_callback = &Texts::on_json;
    p.data_callback = &Texts::on_frame;
    p.user = &t;
    void *h = KvNetStartDownloadByFile(&d.conn, &p);
    ASSERT_NE(h, nullptr);
    const bool told = wait_until([&] { return t.count("{\"status\":\"open stream failed\"}") >= 1; }, 20000);
    KvNetStopDownloadFile(&h);
    EXPECT_TRUE(told);
    std::lock_guard<std::mutex> lock(t.mutex);
    EXPECT_TRUE(t.codes.empty());
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

} // namespace
