// Record download over the media port against the simulated device: by file
// and by time to the end (ffprobe reads the files), device refusals, a
// reconnect after silence, pause and resume into the same file, the size
// limit split, extensions, record-file errors (also a disk that fills only
// at a file's close) and hostile frames.
#include "DownloadSim.h"
#include "KvNetDownload.h"
#include "media_session_util.h"
#include "ops_test_util.h"
#include "record_download.h"

#include "KvSmallDisk.h"
#include "RecordTestUtil.h"
#include "record/BaseRecordFile.h"
#include "record/DiskSync.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Real time: a case succeeds only when the device's answers come within the
// login's connect limit and the download's receive time-out, which the fast
// clock makes 300 and 100 ms. The cases that wait for a time-out or a retry
// set a faster clock once logged in.
KV_TEST_ENVIRONMENT(kvnettest::RealTimeEnv);

using namespace mediatest;

namespace {

constexpr std::uint64_t hour_us = 3600ull * 1000000ull;

struct Code {
    std::uint32_t code, value, index;
};

// Status codes and frames of one download, from the SDK's threads.
struct DlSink {
    std::mutex mutex;
    std::vector<Code> codes;
    std::vector<std::string> texts;
    std::vector<Frame> frames;
    std::vector<std::size_t> frames_at_code; // frames delivered when each code came
    std::uint32_t refuse_number = 0; // the data callback refuses the frame of this number

    static void on_status(uint32_t code, uint32_t value, uint32_t index, void *user)
    {
        auto *s = static_cast<DlSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->codes.push_back({code, value, index});
        s->frames_at_code.push_back(s->frames.size());
    }
    static void on_json(const char *text, void *user)
    {
        auto *s = static_cast<DlSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->texts.emplace_back(text ? text : "");
    }
    static int on_frame(const char *f, uint32_t len, void *user)
    {
        auto *s = static_cast<DlSink *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        s->frames.emplace_back(f, f + len);
        return kvnet::get_u32(reinterpret_cast<const std::uint8_t *>(f) + 8) == s->refuse_number ? 0 : 1;
    }
    long count(std::uint32_t code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(codes.begin(), codes.end(), [code](const Code &c) { return c.code == code; });
    }
    std::vector<Code> list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }
    std::vector<Frame> frame_list()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
    // Files opened: 295 with the value 1.
    long openings()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::count_if(codes.begin(), codes.end(), [](const Code &c) { return c.code == 295 && c.value == 1; });
    }
    // The caller saw every frame of the recording once, in order.
    void expect_each_frame_once(const std::vector<Frame> &sent)
    {
        const auto got = frame_list();
        ASSERT_EQ(got.size(), sent.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], sent[i]) << "frame " << i;
    }
};

KvNetRecordTime record_time(std::uint64_t us)
{
    const std::time_t s = static_cast<std::time_t>(us / 1000000);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return KvNetRecordTime{std::uint16_t(tm.tm_year + 1900), std::uint8_t(tm.tm_mon + 1), std::uint8_t(tm.tm_mday),
                           std::uint8_t(tm.tm_hour), std::uint8_t(tm.tm_min), std::uint8_t(tm.tm_sec), 0};
}

// Recording k: the fixture repeated reps times (numbers and times running
// on), k hours after the fixture's time; its end a minute after its start.
devsim::DownloadRecording recording(int k, int reps = 1)
{
    static const std::vector<Frame> base =
        devsim::load_video_fixture(devsim::fixture_path("media_live.h264"), false, 96, 64);
    devsim::DownloadRecording r;
    const std::uint64_t start = devsim::fixture_base_time_us + std::uint64_t(k) * hour_us;
    std::uint32_t n = 1;
    for (int rep = 0; rep < reps; ++rep)
        for (const Frame &f : base) {
            Frame c = f;
            kvnet::put_u32(c.data() + 8, n);
            kvnet::put_u64(c.data() + 16, start + std::uint64_t(n - 1) * devsim::fixture_frame_interval_us);
            r.frames.push_back(c);
            ++n;
        }
    r.end = record_time(start + 60ull * 1000000ull);
    return r;
}

std::uint64_t bytes_of(const devsim::DownloadRecording &r)
{
    std::uint64_t n = 0;
    for (const Frame &f : r.frames)
        n += f.size();
    return n;
}

std::string temp_path(const std::string &name)
{
    return std::string(::testing::TempDir()) + "kvdl_" + std::to_string(::getpid()) + "_" + name;
}

bool exists(const std::string &p) { return ::access(p.c_str(), F_OK) == 0; }

long file_size(const std::string &p)
{
    std::ifstream f(p, std::ios::binary | std::ios::ate);
    return f ? long(f.tellg()) : -1;
}

std::string head_bytes(const std::string &p, std::size_t n)
{
    std::ifstream f(p, std::ios::binary);
    std::string s(n, '\0');
    f.read(&s[0], std::streamsize(n));
    s.resize(std::size_t(f.gcount()));
    return s;
}

using opstest::probe;

// Entries of the list type for recordings.
std::vector<std::uint8_t> entries_for(int list_type, const std::vector<devsim::DownloadRecording> &recs,
                                      const char *arr_text, bool zero_size = false)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const auto &r = recs[i];
        const KvNetRecordTime start = record_time(kvnet::get_u64(r.frames.front().data() + 16));
        const auto size = zero_size ? 0u : static_cast<std::uint32_t>(bytes_of(r));
        if (list_type == 1) {
            KvNetRecordFile e{};
            e.size = 56;
            e.start = start;
            e.end = r.end;
            e.record_type = 1;
            e.file_size = size;
            const auto *b = reinterpret_cast<const std::uint8_t *>(&e);
            out.insert(out.end(), b, b + sizeof e);
        } else {
            KvNetRecordFileArr e{};
            e.file.size = list_type == 3 ? 84 : 76;
            e.file.start = start;
            e.file.end = r.end;
            e.file.record_type = 1;
            e.file.file_size = size;
            e.file.record_id = 100 + std::uint32_t(i);
            e.file.disk_event_id = 7;
            e.record_type_arr = arr_text;
            const auto *b = reinterpret_cast<const std::uint8_t *>(&e);
            out.insert(out.end(), b, b + (list_type == 3 ? 84 : 76));
        }
    }
    return out;
}

std::vector<char> names_for(const std::vector<std::string> &paths)
{
    std::vector<char> out(paths.size() * KvNetDownloadNameSize, 0);
    for (std::size_t i = 0; i < paths.size(); ++i)
        std::snprintf(out.data() + i * KvNetDownloadNameSize, KvNetDownloadNameSize, "%s", paths[i].c_str());
    return out;
}

struct FileRequest {
    std::vector<std::uint8_t> entries;
    std::vector<char> names;
    KvNetDownloadByFileParam p{};
};

FileRequest by_file(int list_type, const std::vector<devsim::DownloadRecording> &recs,
                    const std::vector<std::string> &paths, DlSink &sink, bool zero_size = false)
{
    FileRequest r;
    r.entries = entries_for(list_type, recs, "{\"record_type_arr\":[1]}", zero_size);
    r.names = names_for(paths);
    r.p.channel = 3;
    r.p.stream_type = 1;
    r.p.list_type = list_type;
    r.p.entries = r.entries.data();
    r.p.names = r.names.data();
    r.p.count = int(recs.size());
    r.p.status_callback = &DlSink::on_status;
    r.p.json_status_callback = &DlSink::on_json;
    r.p.data_callback = &DlSink::on_frame;
    r.p.user = &sink;
    r.p.request_word = 0xA5A5;
    return r;
}

KvNetDownloadByTimeParam by_time(const devsim::DownloadRecording &rec, const std::string &path, DlSink &sink,
                                 KvNetRecordTime end)
{
    KvNetDownloadByTimeParam p{};
    p.channel = 1;
    p.record_type = 0xFF;
    p.stream_type = 0;
    p.start = record_time(kvnet::get_u64(rec.frames.front().data() + 16));
    p.end = end;
    std::snprintf(p.file_name, sizeof p.file_name, "%s", path.c_str());
    p.end_marks = 1;
    p.status_callback = &DlSink::on_status;
    p.data_callback = &DlSink::on_frame;
    p.user = &sink;
    return p;
}

// Waits for the end status (290) of a started download and stops it.
void wait_end_and_stop(void *h, DlSink &s)
{
    ASSERT_NE(h, nullptr);
    // Stopped even when the end does not come: the download must not outlive
    // the connection and the simulator of the failing test.
    EXPECT_TRUE(wait_until([&] { return s.count(KvNetMsgDownloadRecordFinished) >= 1; }));
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(h, nullptr);
}

void download_to_end(Device &d, const KvNetDownloadByFileParam &p, DlSink &s)
{
    wait_end_and_stop(KvNetStartDownloadByFile(d.handle, &p), s);
}

void download_to_end(Device &d, const KvNetDownloadByTimeParam &p, DlSink &s)
{
    wait_end_and_stop(KvNetStartDownloadByTime(d.handle, &p), s);
}

class DownloadEnv : public ::testing::Environment {
public:
    // In the client the player has started its FFmpeg use before any download.
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(DownloadEnv);

// ---------------------------------------------------------------------------

struct FileCase {
    LinkForm form;
    int list_type;
    const char *ext;
};

class DownloadByFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(DownloadByFileTest, three_entries_end_in_three_complete_files_with_the_status_sequence)
{
    const FileCase c = GetParam();
    const std::vector<devsim::DownloadRecording> recs = {recording(0, 2), recording(1), recording(2, 3)};
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script(recs);
    dev.set_frame_pause_ms(1);
    ASSERT_TRUE(d.login(c.form));
    DlSink s;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(temp_path(std::string("byfile_") + form_name(c.form) + std::to_string(c.list_type) + "_" +
                                  std::to_string(i) + "." + c.ext));
    FileRequest r = by_file(c.list_type, recs, paths, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();

    // 295 (1) opens each file, 291 closes it, one 290 at the very end.
    const auto codes = s.list();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back().code, 290u);
    EXPECT_EQ(codes.back().index, 0u);
    EXPECT_EQ(s.count(290), 1);
    std::vector<std::uint32_t> ends, opens;
    std::uint32_t last_percent = 0;
    std::uint32_t file = 0;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
        const Code &k = codes[i];
        EXPECT_EQ(k.index, file) << "code " << k.code << " at " << i;
        if (k.code == 291) {
            ends.push_back(k.index);
            ++file;
            last_percent = 0;
        } else if (k.code == 295) {
            if (i == 0 || codes[i - 1].code == 291)
                opens.push_back(k.value);
            else
                EXPECT_GE(k.value, last_percent);
            EXPECT_LE(k.value, 100u);
            last_percent = k.value;
        } else {
            ADD_FAILURE() << "unexpected code " << k.code;
        }
    }
    EXPECT_EQ(ends, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(opens, (std::vector<std::uint32_t>{1, 1, 1}));

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(exists(paths[i])) << paths[i];
        if (std::string(c.ext) != "dat")
            EXPECT_EQ(probe(paths[i]), "h264," + std::to_string(recs[i].frames.size())) << paths[i];
        else
            EXPECT_GT(file_size(paths[i]), long(bytes_of(recs[i])));
    }
    EXPECT_EQ(s.frame_list().size(), recs[0].frames.size() + recs[1].frames.size() + recs[2].frames.size());

    // One request for the whole list, as the device reads it.
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_FALSE(reqs[0].by_time);
    EXPECT_EQ(reqs[0].head_size, 24u);
    EXPECT_EQ(reqs[0].channel, 3u);
    EXPECT_EQ(reqs[0].stream_type, 1);
    EXPECT_EQ(reqs[0].new_form_flag, c.list_type == 2 ? 1 : 0);
    EXPECT_EQ(reqs[0].request_word, 0xA5A5u);
    ASSERT_EQ(reqs[0].entries.size(), 3u);
    for (const auto &e : reqs[0].entries)
        EXPECT_EQ(e.size(), c.list_type == 1 ? 56u : 76u);
    if (!HasFailure())
        for (const auto &p : paths)
            std::remove(p.c_str());
}

INSTANTIATE_TEST_SUITE_P(Forms, DownloadByFileTest,
                         ::testing::Values(FileCase{LinkForm::Sealed, 2, "avi"}, FileCase{LinkForm::Plain, 1, "mp4"},
                                           FileCase{LinkForm::Scrambled, 3, "avi"},
                                           FileCase{LinkForm::Sealed, 3, "dat"}),
                         [](const ::testing::TestParamInfo<FileCase> &i) {
                             return std::string(form_name(i.param.form)) + "_list" +
                                    std::to_string(i.param.list_type) + "_" + i.param.ext;
                         });

class DownloadByTimeTest : public ::testing::TestWithParam<LinkForm> {};

// The end mark is an event: in frame form an envelope without a frame head.
TEST_P(DownloadByTimeTest, ends_at_the_end_mark_once_and_writes_an_mp4_ffprobe_reads)
{
    const auto rec = recording(0, 2);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    ASSERT_TRUE(d.login(GetParam()));
    DlSink s;
    const std::string path = temp_path(std::string("bytime_") + form_name(GetParam()) + ".mp4");
    KvNetDownloadByTimeParam p = by_time(rec, path, s, rec.end);
    p.total_size = bytes_of(rec);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, p, s));
    dev.stop();
    EXPECT_EQ(s.count(290), 1);
    EXPECT_EQ(s.list().back().code, 290u);
    EXPECT_EQ(s.count(291), 0);
    EXPECT_EQ(s.count(294), 0);
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_TRUE(reqs[0].by_time);
    EXPECT_EQ(reqs[0].new_form_flag, 0);
    ASSERT_EQ(reqs[0].entries.size(), 1u);
    const auto &e = reqs[0].entries[0];
    EXPECT_EQ(kvnet::get_u32(e.data()), 76u);
    EXPECT_EQ(kvnet::get_u32(e.data() + 20), 0xFFu);
    EXPECT_EQ(kvnet::get_u32(e.data() + 28), 0xFFFFFFFFu);
    EXPECT_EQ(kvnet::get_u32(e.data() + 32), 0xFFFFFFFFu);
    if (!HasFailure())
        std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Forms, DownloadByTimeTest, ::testing::Values(LinkForm::Sealed, LinkForm::Plain),
                         [](const ::testing::TestParamInfo<LinkForm> &i) { return std::string(form_name(i.param)); });

TEST(DownloadByTime, a_video_frame_past_the_end_limit_ends_it_and_audio_or_p_frames_do_not)
{
    // The span ends at 10:15:00; the limit is 10:15:05. Past it come an 'A'
    // and a 'P' frame (no end), then an 'I' frame at 10:15:05.5 (the end).
    auto rec = recording(0);
    const std::uint64_t end_us = devsim::fixture_base_time_us;
    const std::uint64_t limit_us = end_us + 5000000ull;
    devsim::DownloadRecording r;
    r.end_mark = false;
    std::uint32_t n = 1;
    for (const Frame &f : rec.frames) {
        Frame c = f;
        kvnet::put_u32(c.data() + 8, n++);
        r.frames.push_back(c);
    }
    r.frames.push_back(devsim::make_frame('A', n++, limit_us + 100000, std::vector<std::uint8_t>(160, 0xFF)));
    Frame late_p = rec.frames[1];
    kvnet::put_u32(late_p.data() + 8, n++);
    kvnet::put_u64(late_p.data() + 16, limit_us + 200000);
    r.frames.push_back(late_p);
    Frame late_i = rec.frames[0];
    kvnet::put_u32(late_i.data() + 8, n++);
    kvnet::put_u64(late_i.data() + 16, limit_us + 500000);
    r.frames.push_back(late_i);
    Frame after = rec.frames[1];
    kvnet::put_u32(after.data() + 8, n++);
    kvnet::put_u64(after.data() + 16, limit_us + 600000);
    r.frames.push_back(after);
    r.end = record_time(end_us);

    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({r});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("endlimit.dat");
    KvNetDownloadByTimeParam p = by_time(r, path, s, r.end);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, p, s));
    dev.stop();
    // Everything up to and including the late 'I' frame, nothing after it.
    const auto got = s.frame_list();
    ASSERT_EQ(got.size(), r.frames.size() - 1);
    EXPECT_EQ(got.back(), late_i);
    EXPECT_EQ(s.count(290), 1);
    std::remove(path.c_str());
}

struct RefusalCase {
    std::uint16_t ack;
    std::uint32_t code;
};

class DownloadRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DownloadRefusalTest, a_refusing_ack_reports_its_code_once_and_ends_the_worker)
{
    const RefusalCase c = GetParam();
    const auto rec = recording(0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec}, c.ack);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    // The refusal must come within the 5 s receive time-out, made 1 s; the
    // second between tries made 200 ms, so the wait below spans three.
    const kvnettest::TimeScale clock(5);
    DlSink s;
    const std::string path = temp_path("refused.avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(c.code) >= 1; }));
    // No further attempt follows (a retry would come within a scaled second).
    std::this_thread::sleep_for(std::chrono::milliseconds(kvnet::scaled(3000)));
    KvNetStopDownloadFile(&h);
    dev.stop();
    const auto codes = s.list();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].code, c.code);
    EXPECT_EQ(codes[0].value, 0u);
    EXPECT_EQ(codes[0].index, 0u);
    EXPECT_EQ(dev.requests().size(), 1u);
    EXPECT_FALSE(exists(path));
}

INSTANTIATE_TEST_SUITE_P(Acks, DownloadRefusalTest,
                         ::testing::Values(RefusalCase{50, 310}, RefusalCase{407, 310}, RefusalCase{68, 308},
                                           RefusalCase{322, 306}, RefusalCase{325, 307}, RefusalCase{360, 311}),
                         [](const ::testing::TestParamInfo<RefusalCase> &i) {
                             return "ack" + std::to_string(i.param.ack);
                         });

// A refusal none of the table's codes names: the caller is told once (312,
// value 0, the current file's index), and the device is asked again every
// second until the download is stopped.
class DownloadUnknownRefusalTest : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(DownloadUnknownRefusalTest, is_told_once_and_asked_again_every_second_until_stopped)
{
    const auto rec = recording(0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec}, GetParam());
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    // The second between tries made 100 ms; each try's link still has its
    // 5 s receive time-out made 500 ms to be answered in.
    const kvnettest::TimeScale clock(10);
    DlSink s;
    FileRequest r = by_file(2, {rec}, {temp_path("unknown_ack.avi")}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return dev.requests().size() >= 3; }));
    KvNetStopDownloadFile(&h);
    const std::size_t after_stop = dev.requests().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(kvnet::scaled(2000)));
    EXPECT_EQ(dev.requests().size(), after_stop);
    const auto codes = s.list();
    ASSERT_EQ(codes.size(), 1u) << "told once, not at every attempt";
    EXPECT_EQ(codes[0].code, std::uint32_t(KvNetMsgDownloadRecordRefused));
    EXPECT_EQ(codes[0].value, 0u);
    EXPECT_EQ(codes[0].index, 0u);
}

INSTANTIATE_TEST_SUITE_P(Acks, DownloadUnknownRefusalTest, ::testing::Values(1, 69, 409),
                         [](const ::testing::TestParamInfo<std::uint16_t> &i) {
                             return "ack" + std::to_string(i.param);
                         });

TEST(DownloadPause, resume_continues_the_same_file_without_duplicates)
{
    const auto rec = recording(0, 2); // 40 frames, key frames every 5
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    dev.hold_first_after(13);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("paused.avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.frame_list().size() >= 13; }));
    KvNetPauseDownloadFile(&h);
    ASSERT_NE(h, nullptr);
    dev.release();
    EXPECT_EQ(s.count(291), 0);
    KvNetResumeDownloadFile(&h);
    ASSERT_TRUE(wait_until([&] { return s.count(290) >= 1; }));
    KvNetStopDownloadFile(&h);
    dev.stop();

    // The caller saw every frame once, in order.
    ASSERT_NO_FATAL_FAILURE(s.expect_each_frame_once(rec.frames));
    // The second request starts at the last stored key frame (frame 11, 1.0 s).
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 2u);
    const std::uint64_t key_s = kvnet::get_u64(rec.frames[10].data() + 16) / 1000000;
    const KvNetRecordTime want = record_time(key_s * 1000000);
    EXPECT_EQ(std::memcmp(reqs[1].entries[0].data() + 4, &want, 7), 0);
    // One file, complete: the first 295 (1) only, no second opening.
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));
    EXPECT_EQ(s.openings(), 1);
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(DownloadPause, pause_and_stop_without_resume_finish_the_kept_file)
{
    const auto rec = recording(0, 2);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    dev.hold_first_after(12);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("paused_stopped.avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.frame_list().size() >= 12; }));
    KvNetPauseDownloadFile(&h);
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(h, nullptr);
    dev.release();
    dev.stop();
    EXPECT_EQ(probe(path), "h264,12");
    if (!HasFailure())
        std::remove(path.c_str());
}

struct BreakCase {
    const char *name;
    bool drop; // the device closes the link; otherwise it falls silent
    LinkForm form;
};

class DownloadReconnectTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(DownloadReconnectTest, a_broken_link_is_asked_again_from_the_last_key_frame_and_no_frame_is_stored_twice)
{
    const BreakCase c = GetParam();
    const auto rec = recording(0, 2);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    if (c.drop)
        dev.drop_first_after(13);
    else
        dev.hold_first_after(13);
    ASSERT_TRUE(d.login(c.form));
    // A silent link ends at the 5 s receive time-out, made 1 s: more than a
    // loaded machine's pause between frames, less than the wait for the end.
    const kvnettest::TimeScale clock(c.drop ? 1 : 5);
    DlSink s;
    const std::string path = temp_path(std::string("reconnect_") + c.name + ".avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.release();
    dev.stop();
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 2u);
    const KvNetRecordTime want = record_time(kvnet::get_u64(rec.frames[10].data() + 16) / 1000000 * 1000000);
    EXPECT_EQ(std::memcmp(reqs[1].entries[0].data() + 4, &want, 7), 0);
    EXPECT_EQ(s.count(290), 1);
    EXPECT_EQ(s.count(291), 1);
    // The device sent frames 11 to 13 again; the caller and the file have each frame once.
    EXPECT_GT(dev.sent(reqs[1].connection).size(), rec.frames.size() - 13);
    ASSERT_NO_FATAL_FAILURE(s.expect_each_frame_once(rec.frames));
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Breaks, DownloadReconnectTest,
                         ::testing::Values(BreakCase{"closed_sealed", true, LinkForm::Sealed},
                                           BreakCase{"closed_plain", true, LinkForm::Plain},
                                           BreakCase{"silent_sealed", false, LinkForm::Sealed}),
                         [](const ::testing::TestParamInfo<BreakCase> &i) { return std::string(i.param.name); });

TEST(DownloadReconnect, a_break_after_an_entry_ended_asks_the_next_entry_from_its_own_start)
{
    const std::vector<devsim::DownloadRecording> recs = {recording(0), recording(1)};
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script(recs);
    dev.drop_first_after(int(recs[0].frames.size())); // right after the first end mark
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::vector<std::string> paths = {temp_path("entry0.avi"), temp_path("entry1.avi")};
    FileRequest r = by_file(2, recs, paths, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
    const auto reqs = dev.requests();
    ASSERT_EQ(reqs.size(), 2u);
    ASSERT_EQ(reqs[1].entries.size(), 1u);
    const KvNetRecordTime start1 = record_time(kvnet::get_u64(recs[1].frames[0].data() + 16));
    EXPECT_EQ(std::memcmp(reqs[1].entries[0].data() + 4, &start1, 7), 0);
    EXPECT_EQ(probe(paths[0]), "h264," + std::to_string(recs[0].frames.size()));
    EXPECT_EQ(probe(paths[1]), "h264," + std::to_string(recs[1].frames.size()));
    if (!HasFailure())
        for (const auto &p : paths)
            std::remove(p.c_str());
}

struct EmptyCase {
    const char *name;
    bool drop; // the device closes each link after its answer; otherwise it falls silent
    LinkForm form;
};

class DownloadEmptyTest : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(DownloadEmptyTest, a_device_that_answers_every_request_with_no_frame_ends_the_download_with_292)
{
    const EmptyCase c = GetParam();
    const auto rec = recording(0, 2);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    ASSERT_TRUE(d.login(c.form));
    // Each empty answer must come within the 5 s receive time-out, made 1 s;
    // a silent link's three time-outs then end the worker within about 4 s.
    const kvnettest::TimeScale clock(5);
    d.sim.on(131, [&](const devsim::Received &msg, devsim::Link &) {
        devsim::Action a = devsim::Action::answer(msg, 0);
        a.drop_after = c.drop;
        return a;
    });
    DlSink s;
    const std::string path = temp_path(std::string("empty_") + c.name + ".avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(KvNetMsgDownloadRecordNoFile) >= 1; }));
    // The worker has ended: no further request follows (a silent link would
    // have been asked again after one receive time-out).
    std::this_thread::sleep_for(std::chrono::milliseconds(kvnet::scaled(2 * kvnet::download_recv_timeout_ms)));
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(d.messages(131).size(), std::size_t(kvnet::download_max_empty_opens));
    const auto codes = s.list();
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].code, 292u);
    EXPECT_EQ(codes[0].index, 0u);
    EXPECT_FALSE(exists(path));
}

INSTANTIATE_TEST_SUITE_P(Devices, DownloadEmptyTest,
                         ::testing::Values(EmptyCase{"closed_sealed", true, LinkForm::Sealed},
                                           EmptyCase{"closed_plain", true, LinkForm::Plain},
                                           EmptyCase{"silent_sealed", false, LinkForm::Sealed}),
                         [](const ::testing::TestParamInfo<EmptyCase> &i) { return std::string(i.param.name); });

// Seven key frames of 300 KiB, 0.5 s apart from t0 on; the recording ends
// a minute after t0.
devsim::DownloadRecording split_recording(std::uint64_t t0)
{
    devsim::DownloadRecording r;
    for (std::uint32_t i = 0; i < 7; ++i)
        r.frames.push_back(
            devsim::make_frame('I', i + 1, t0 + i * 500000ull, std::vector<std::uint8_t>(300 * 1024, std::uint8_t(i))));
    r.end = record_time(t0 + 60000000ull);
    return r;
}

TEST(DownloadSplit, a_size_limit_splits_at_the_next_key_frame_named_by_its_time)
{
    // Key frames of 300 KiB, 0.5 s apart from 2024-03-05 10:15:28.4 UTC: after
    // the fourth the file holds more than 1 MiB, and the fifth (10:15:30.4)
    // opens rec_2024-03-05_10-15-30.dat.
    const std::uint64_t t0 = 1709633728400000ull;
    const devsim::DownloadRecording r = split_recording(t0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({r});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("rec.dat");
    const std::string next = path.substr(0, path.size() - 4) + "_2024-03-05_10-15-30.dat";
    KvNetDownloadByTimeParam p = by_time(r, path, s, r.end);
    p.max_file_size_mib = 1;
    p.total_size = 7ull * (40 + 300 * 1024); // percentages in steps of 14
    rectest::SplitNotices notices;
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, p, s));
    dev.stop();
    ASSERT_TRUE(exists(path));
    ASSERT_TRUE(exists(next)) << next;
    // The split is told with the first file's span: its four frames.
    EXPECT_EQ(notices.texts(), std::vector<std::string>{rectest::splitText(path, path, t0, t0 + 3 * 500000ull, next)});
    const long frame_bytes = 40 + 300 * 1024;
    EXPECT_GE(file_size(path), 4 * frame_bytes);
    EXPECT_LT(file_size(path), 5 * frame_bytes);
    EXPECT_GE(file_size(next), 3 * frame_bytes);
    EXPECT_EQ(s.openings(), 1);
    std::remove(path.c_str());
    std::remove(next.c_str());
}

struct ExtCase {
    const char *name;
    const char *magic; // first bytes of the file; null: neither RIFF nor an MP4 box
};

class DownloadExtensionTest : public ::testing::TestWithParam<ExtCase> {};

// The extension is read in any letter case: cameras and phones name their
// files CLIP.AVI.
TEST_P(DownloadExtensionTest, the_first_three_characters_of_the_extension_choose_the_kind)
{
    const ExtCase c = GetParam();
    const auto rec = recording(0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path(c.name);
    FileRequest r = by_file(2, {rec}, {path}, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
    const std::string head = head_bytes(path, 8);
    ASSERT_EQ(head.size(), 8u);
    if (c.magic && std::string(c.magic) == "RIFF")
        EXPECT_EQ(head.substr(0, 4), "RIFF");
    else if (c.magic)
        EXPECT_EQ(head.substr(4, 4), c.magic);
    else
        EXPECT_TRUE(head.substr(0, 4) != "RIFF" && head.substr(4, 4) != "ftyp");
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Names, DownloadExtensionTest,
                         ::testing::Values(ExtCase{"lower.avi", "RIFF"}, ExtCase{"upper.AVI", "RIFF"},
                                           ExtCase{"longer.mp4x", "ftyp"}, ExtCase{"other.dat", nullptr}),
                         [](const ::testing::TestParamInfo<ExtCase> &i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST(DownloadFileErrors, a_path_without_a_dot_reports_294_for_its_index_and_ends)
{
    const std::vector<devsim::DownloadRecording> recs = {recording(0), recording(1), recording(2)};
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script(recs);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    // The second name has no extension, though its folder's name has a dot.
    const std::string folder = temp_path("dotted.d");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::vector<std::string> paths = {temp_path("first.avi"), folder + "/nodot", temp_path("third.avi")};
    FileRequest r = by_file(2, recs, paths, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(294) >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(kvnet::scaled(2000)));
    KvNetStopDownloadFile(&h);
    dev.stop();
    const auto codes = s.list();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back().code, 294u);
    EXPECT_EQ(codes.back().index, 1u);
    EXPECT_EQ(s.count(294), 1);
    EXPECT_EQ(s.count(290), 0);
    EXPECT_TRUE(exists(paths[0]));
    EXPECT_FALSE(exists(paths[1]));
    EXPECT_FALSE(exists(paths[2]));
    std::remove(paths[0].c_str());
    ::rmdir(folder.c_str());
}

TEST(DownloadFileErrors, a_file_that_does_not_open_reports_294)
{
    const auto rec = recording(0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    FileRequest r = by_file(2, {rec}, {temp_path("missing_dir/x.avi")}, s);
    void *h = KvNetStartDownloadByFile(d.handle, &r.p);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(wait_until([&] { return s.count(294) >= 1; }));
    KvNetStopDownloadFile(&h);
    EXPECT_EQ(s.count(295), 0);
    EXPECT_EQ(s.count(290), 0);
}

TEST(DownloadFrames, a_frame_whose_head_claims_more_than_arrived_is_refused_and_the_download_goes_on)
{
    auto rec = recording(0);
    // A P frame whose head claims nearly 4 GiB of data.
    Frame liar = rec.frames[7];
    kvnet::put_u32(liar.data() + 12, 0xFFFFFFF0u);
    devsim::DownloadRecording sent = rec;
    sent.frames.insert(sent.frames.begin() + 7, liar);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({sent});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("hostile.avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
    // The link was given up at the bad frame and asked again from the last
    // key frame (frame 6, 0.5 s: the device resends from 10:15:00).
    EXPECT_EQ(dev.requests().size(), 2u);
    for (const Frame &f : s.frame_list())
        EXPECT_EQ(kvnet::get_u32(f.data() + 12) + 40u, f.size());
    EXPECT_EQ(s.count(294), 0);
    const std::string probed = probe(path);
    EXPECT_EQ(probed.rfind("h264,", 0), 0u) << probed;
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(DownloadFrames, a_frame_the_callback_refuses_is_not_stored)
{
    const auto rec = recording(0);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    s.refuse_number = 20; // the last P frame
    const std::string path = temp_path("refused_frame.avi");
    FileRequest r = by_file(2, {rec}, {path}, s);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
    EXPECT_EQ(s.frame_list().size(), rec.frames.size());
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size() - 1));
    if (!HasFailure())
        std::remove(path.c_str());
}

TEST(DownloadProgress, an_entry_of_size_zero_reports_no_percentage)
{
    const auto rec = recording(0, 3);
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    dev.set_frame_pause_ms(2);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = temp_path("zero.dat");
    FileRequest r = by_file(2, {rec}, {path}, s, true);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
    const auto codes = s.list();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].code, 295u);
    EXPECT_EQ(codes[0].value, 1u);
    EXPECT_EQ(codes[1].code, 291u);
    EXPECT_EQ(codes[2].code, 290u);
    std::remove(path.c_str());
}

// One recording downloaded by file with its frames paced. Progress is
// reported at most every 300 ms, made 30 ms: several reports while the paced
// frames arrive, with a 500 ms receive time-out. adjust may change the request.
void paced_download(int list_type, const devsim::DownloadRecording &rec, const std::string &path, DlSink &s,
                    const std::function<void(FileRequest &)> &adjust = {})
{
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec});
    dev.set_frame_pause_ms(10);
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    const kvnettest::TimeScale clock(10);
    FileRequest r = by_file(list_type, {rec}, {path}, s);
    if (adjust)
        adjust(r);
    ASSERT_NO_FATAL_FAILURE(download_to_end(d, r.p, s));
    dev.stop();
}

TEST(DownloadProgress, paced_frames_report_rising_percentages_up_to_the_whole_file)
{
    const auto rec = recording(0, 4);
    DlSink s;
    const std::string path = temp_path("paced.dat");
    ASSERT_NO_FATAL_FAILURE(paced_download(2, rec, path, s));
    std::vector<std::uint32_t> percents;
    const auto codes = s.list();
    for (std::size_t i = 1; i < codes.size(); ++i)
        if (codes[i].code == 295)
            percents.push_back(codes[i].value);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    EXPECT_LE(percents.back(), 100u);
    EXPECT_GE(percents.back(), 80u);
    std::remove(path.c_str());
}

// A device that sends more than the entry lists (the listed size is the
// device's own figure): the running percentage passes the size long before the
// last frame. A caller ends its task at 100, so 100 comes only once the file is
// closed, right before its end, and the file holds every frame.
TEST(DownloadProgress, a_file_larger_than_listed_reaches_100_only_when_it_is_closed)
{
    const auto rec = recording(0, 4);
    DlSink s;
    const std::string path = temp_path("larger_than_listed.avi");
    ASSERT_NO_FATAL_FAILURE(paced_download(1, rec, path, s, [](FileRequest &r) {
        KvNetRecordFile listed{};
        std::memcpy(&listed, r.entries.data(), sizeof listed);
        listed.file_size /= 4;
        std::memcpy(r.entries.data(), &listed, sizeof listed);
    }));
    const auto codes = s.list();
    std::vector<std::uint32_t> percents;
    for (std::size_t i = 1; i < codes.size(); ++i) {
        if (codes[i].code != 295)
            continue;
        percents.push_back(codes[i].value);
        if (codes[i].value == 100) {
            EXPECT_EQ(s.frames_at_code[i], rec.frames.size()) << "100 only once every frame is in";
            ASSERT_LT(i + 1, codes.size());
            EXPECT_EQ(codes[i + 1].code, 291u) << "100 right before the file's end";
        }
    }
    ASSERT_GE(percents.size(), 2u);
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(std::count(percents.begin(), percents.end(), 100u), 1);
    EXPECT_EQ(probe(path), "h264," + std::to_string(rec.frames.size()));
    if (!HasFailure())
        std::remove(path.c_str());
}


// A small disk of its own (inside a private mount namespace) with `left`
// bytes free; the writers' flush clock stands still, so that what they hold
// in their caches reaches the disk only when they must (a full cache, the
// close).
class SmallDownloadDisk {
public:
    bool make(const std::string &name, qint64 left)
    {
        folder_ = QString::fromStdString(::testing::TempDir()) + QStringLiteral("dl_disk_") + QString::fromStdString(name);
        QString error;
        if (!kvtest::mountSmallDisk(folder_, 16LL << 20, &error) || !kvtest::fillDisk(folder_, left)) {
            ADD_FAILURE() << "no small disk: " << error.toStdString();
            return false;
        }
        kvrec::setFlushClock([] { return std::int64_t(0); });
        return true;
    }
    ~SmallDownloadDisk() { kvrec::setFlushClock(nullptr); }
    std::string path(const std::string &file) const { return folder_.toStdString() + "/" + file; }

private:
    QString folder_;
};

// 60 passes of the fixture (about 6.6 KB each) 40 ms apart: the minute of
// the recording holds them all.
devsim::DownloadRecording close_case_recording()
{
    constexpr int reps = 60;
    constexpr std::uint64_t frame_us = 40000;
    devsim::DownloadRecording r = recording(0, reps);
    const std::uint64_t start = kvnet::get_u64(r.frames.front().data() + 16);
    for (std::size_t i = 0; i < r.frames.size(); ++i)
        kvnet::put_u64(r.frames[i].data() + 16, start + i * frame_us);
    return r;
}

struct CloseCase {
    const char *ext;
    bool by_time;
};

class DownloadCloseTest : public ::testing::TestWithParam<CloseCase> {};

// The disk takes every frame but not all that the writer holds back for its
// close (the MP4 writer's cache and index, the private format's and the AVI
// writer's buffers): the download is told as a file that could not be
// written (294 for its index), never as ended (291) or finished (290), and
// no 100 is reported. A second entry is not asked for.
TEST_P(DownloadCloseTest, a_file_the_disk_takes_only_until_its_close_is_told_as_not_written)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const CloseCase c = GetParam();
    const devsim::DownloadRecording rec = close_case_recording();
    const std::uint64_t clip = bytes_of(rec);
    ASSERT_GT(clip, 300u * 1024u);
    ASSERT_LT(clip, 480u * 1024u) << "the clip must fit the writers' caches";
    SmallDownloadDisk disk;
    ASSERT_TRUE(disk.make(std::string(c.ext) + (c.by_time ? "_time" : "_file"), qint64(clip) - 280 * 1024));
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({rec, recording(1)});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = disk.path(std::string("closed.") + c.ext);
    void *h = nullptr;
    FileRequest r;
    KvNetDownloadByTimeParam t{};
    if (c.by_time) {
        t = by_time(rec, path, s, rec.end);
        h = KvNetStartDownloadByTime(d.handle, &t);
    } else {
        r = by_file(2, {rec, recording(1)}, {path, disk.path(std::string("second.") + c.ext)}, s);
        h = KvNetStartDownloadByFile(d.handle, &r.p);
    }
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(wait_until([&] { return s.count(294) + s.count(290) >= 1; }));
    KvNetStopDownloadFile(&h);
    dev.stop();
    EXPECT_EQ(s.frame_list().size(), rec.frames.size()) << "every frame was taken";
    EXPECT_EQ(s.count(294), 1);
    EXPECT_EQ(s.count(291), 0);
    EXPECT_EQ(s.count(290), 0);
    for (const Code &code : s.list()) {
        EXPECT_FALSE(code.code == 295 && code.value == 100) << "100 told for a file not whole";
        if (code.code == 294)
            EXPECT_EQ(code.index, 0u);
    }
    EXPECT_EQ(dev.requests().size(), 1u);
    EXPECT_FALSE(exists(disk.path(std::string("second.") + c.ext)));
}

INSTANTIATE_TEST_SUITE_P(Writers, DownloadCloseTest,
                         ::testing::Values(CloseCase{"mp4", false}, CloseCase{"mp4", true}, CloseCase{"dat", false},
                                           CloseCase{"dat", true}, CloseCase{"avi", false}, CloseCase{"avi", true}),
                         [](const ::testing::TestParamInfo<CloseCase> &i) {
                             return std::string(i.param.ext) + (i.param.by_time ? "_by_time" : "_by_file");
                         });

// A size split whose ended part the disk takes only until its close (four
// key frames of 300 KiB: the private format's 512 KiB buffer holds the last
// 176 KiB of them): 294, the download ends there, and no split is told nor
// a further part made.
TEST(DownloadSplit, a_part_the_disk_takes_only_until_its_close_ends_the_download_as_not_written)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const std::uint64_t t0 = 1709633728400000ull;
    const devsim::DownloadRecording r = split_recording(t0);
    SmallDownloadDisk disk;
    ASSERT_TRUE(disk.make("split", (1LL << 20) + 64 * 1024));
    Device d;
    devsim::DownloadDevice dev(d.sim);
    dev.script({r});
    ASSERT_TRUE(d.login(LinkForm::Sealed));
    DlSink s;
    const std::string path = disk.path("rec.dat");
    const std::string next = disk.path("rec_2024-03-05_10-15-30.dat");
    KvNetDownloadByTimeParam p = by_time(r, path, s, r.end);
    p.max_file_size_mib = 1;
    rectest::SplitNotices notices;
    void *h = KvNetStartDownloadByTime(d.handle, &p);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(wait_until([&] { return s.count(294) + s.count(290) >= 1; }));
    KvNetStopDownloadFile(&h);
    dev.stop();
    EXPECT_EQ(s.count(294), 1);
    EXPECT_EQ(s.count(290), 0);
    EXPECT_TRUE(notices.texts().empty());
    EXPECT_FALSE(exists(next));
}

} // namespace
