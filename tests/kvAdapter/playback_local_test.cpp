// Local playback, synchronous playback of local members, file conversion and
// file time, on record files that the player's record-file classes wrote.
#include "PlayTestUtil.h"
#include "wrap_test_util.h"

#include "CKvDevice.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "KvWideLetters.h"
#include "local_playback.h"
#include "record/KvPrivateRecordFile.h"
#include "kv_sdk_wrapper.h"
#include "sync_playback.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Texts a callback received, from any thread.
using Texts = kvwraptest::CallbackTexts;

std::string status(const char *text)
{
    return std::string("{\n\t\"status\" : \"") + text + "\"\n}";
}

std::string writeRecord(const std::string &name, uint64_t start = rectest::kStart)
{
    const std::string path = rectest::tempPath(name);
    EXPECT_TRUE(playtest::writeH264Record(path, start));
    return path;
}

// Writes the H.264 fixture's frames, the first at `start`, to a
// private-format file at `path` protected with `password`. False when the
// file could not be opened.
bool writePrivateRecord(const std::string &path, const char *password, uint64_t start)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, start, rectest::kStep);
    CKvPrivateRecordFile rf;
    const int opened = rf.Open(path.c_str(), false, password);
    EXPECT_EQ(opened, 0) << path;
    if (opened != 0)
        return false;
    for (auto &f : frames) {
        rectest::normaliseStartCodes(f);
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        EXPECT_GE(rf.WriteFrame(copy.data(), size), 0);
    }
    EXPECT_EQ(rf.Close(), 0);
    return true;
}

// A private-format file protected with a password.
std::string writeProtected(const std::string &name, const char *password)
{
    const std::string path = rectest::tempPath(name);
    writePrivateRecord(path, password, rectest::kStart);
    return path;
}

std::string jsonText(const Json::Value &v)
{
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

class LocalPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        m_renderers.setKeepPixels(false);
        kv::setVideoRendererFactory(&m_renderers);
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }

    void *start(const Json::Value &req, kv_error_code &error)
    {
        m_json = jsonText(req);
        _local_playback_param_ p{};
        p.json = m_json.c_str();
        p.window = &m_window;
        p.status_callback = &Texts::cb;
        p.user = &m_texts;
        error = 12345;
        return kv_start_local_playback(&p, error);
    }
    // Plays the file at `path` with no other request keys.
    void *start_file(const std::string &path, kv_error_code &error)
    {
        Json::Value req(Json::objectValue);
        req["file name"] = path;
        return start(req, error);
    }

    // Pictures shown, each once: a stream that stalls or has ended keeps its
    // last picture on screen and redraws it every 40 ms, which is no new
    // picture (a loaded machine's test may look only after a few redraws).
    size_t shownPictures() const
    {
        size_t n = 0;
        uint64_t last = 0;
        for (const kv::RecordedPicture &p : m_renderers.pictures()) {
            if (n == 0 || p.time_us != last)
                ++n;
            last = p.time_us;
        }
        return n;
    }

    kv::NullVideoRendererFactory m_renderers;
    Texts m_texts;
    int m_window = 0;
    std::string m_json;
};

class LocalPlaybackFormats : public LocalPlayback, public ::testing::WithParamInterface<const char *> {};

TEST_P(LocalPlaybackFormats, plays_the_file_to_its_end_and_reports_status_texts)
{
    const std::string path = writeRecord(std::string("wrap_local.") + GetParam());
    Json::Value req(Json::objectValue);
    req["file name"] = path;
    req["channel"] = 3;
    // "file list" is not read when "file name" is set.
    req["file list"][0]["path"] = "/nonexistent/x.264";
    kv_error_code error;
    void *h = start(req, error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return m_texts.has(status("file play end")) && shownPictures() == 20u; }, 15000))
        << shownPictures() << " pictures shown";
    // The play time follows the picture hand-off on the decoding thread: wait
    // for the last picture's time as well, not only for its arrival.
    const auto lastMs = static_cast<unsigned long long>((rectest::kStart + 19 * rectest::kStep + 500) / 1000);
    ASSERT_TRUE(kvtest::waitUntil([&] { return kv_get_current_time_millisecond(h) == lastMs; }, 15000))
        << "time " << kv_get_current_time_millisecond(h);
    EXPECT_TRUE(m_texts.has(status("network frame arrieved")));
    char buf[32];
    ASSERT_EQ(kv_get_current_time(h, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "2023-11-14 22:13:21"); // last frame 22:13:20.76
    EXPECT_EQ(kv_get_current_time(h, buf, 19), -6); // no room for the terminating zero
    EXPECT_EQ(kv_get_current_time_millisecond(h), lastMs);
    EXPECT_EQ(kv_stop_playback(h), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, LocalPlaybackFormats, ::testing::Values("264", "mp4", "avi"));

TEST_F(LocalPlayback, open_failures_give_the_wrapper_codes_and_no_handle)
{
    const std::string pw = writeProtected("wrap_pw.264", "right");
    const std::string foreign = rectest::tempPath("wrap_foreign.mp4");
    {
        std::ofstream out(foreign, std::ios::binary);
        std::string head(128, '\0');
        std::memcpy(&head[4], "IMKH", 4);
        out << head;
    }
    const struct {
        std::string file;
        const char *password;
        int code;
    } cases[] = {
        {pw, nullptr, -10},
        {pw, "wrong", -21},
        {foreign, nullptr, -15},
    };
    for (const auto &c : cases) {
        Json::Value req(Json::objectValue);
        req["file name"] = c.file;
        if (c.password)
            req["password"] = c.password;
        kv_error_code error;
        EXPECT_EQ(start(req, error), nullptr) << c.file;
        EXPECT_EQ(error, c.code) << c.file << " " << (c.password ? c.password : "");
    }
    // A missing file: whatever the record-file classes answer, mapped by the table.
    for (const char *name : {"wrap_missing.mp4", "wrap_missing.264", "wrap_missing.avi"}) {
        const std::string missing = rectest::tempPath(name);
        KvPlayHandle probe = KvPlayCreatePlayInstance(0);
        const int player = KvPlayOpenPlayFile(probe, missing.c_str());
        KvPlayDestroyPlayInstance(probe);
        ASSERT_NE(player, 0);
        Json::Value req(Json::objectValue);
        req["file name"] = missing;
        kv_error_code error;
        EXPECT_EQ(start(req, error), nullptr);
        EXPECT_EQ(error, local_playback::map_open_result(player)) << name;
    }
    Json::Value ok(Json::objectValue);
    ok["file name"] = pw;
    ok["password"] = "right";
    kv_error_code error;
    void *h = start(ok, error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(kv_stop_playback(h), 0);
}

TEST_F(LocalPlayback, bad_requests)
{
    kv_error_code error = 0;
    _local_playback_param_ p{};
    p.json = "[1,2]";
    EXPECT_EQ(kv_start_local_playback(&p, error), nullptr);
    EXPECT_EQ(error, -3);
    p.json = "{not json";
    EXPECT_EQ(kv_start_local_playback(&p, error), nullptr);
    EXPECT_EQ(error, -3);
    Json::Value empty(Json::objectValue);
    empty["file list"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(start(empty, error), nullptr);
    EXPECT_EQ(error, -1);
    EXPECT_EQ(kv_stop_playback(nullptr), -5);
}

TEST_F(LocalPlayback, open_result_table)
{
    const int table[][2] = {{0, 0}, {-2, -8}, {-3, -9}, {-4, -10}, {-5, -15}, {-6, -16}, {-7, -21}, {-1, -2}, {-9, -2}};
    for (const auto &row : table)
        EXPECT_EQ(local_playback::map_open_result(row[0]), row[1]) << row[0];
}

TEST_F(LocalPlayback, list_plays_every_file_with_the_common_password)
{
    const uint64_t second = rectest::kStart + 60ull * 1000000;
    const std::string a = writeProtected("wrap_list_a.264", "pw");
    const std::string b = rectest::tempPath("wrap_list_b.264");
    ASSERT_TRUE(writePrivateRecord(b, "pw", second));
    Json::Value req(Json::objectValue);
    req["password"] = "pw";
    req["file list"][0]["path"] = a;
    req["file list"][0]["begin time"] = Json::UInt64(rectest::kStart);
    req["file list"][0]["end time"] = Json::UInt64(rectest::kStart + 19 * rectest::kStep);
    req["file list"][1]["path"] = b;
    req["file list"][1]["begin time"] = Json::UInt64(second);
    req["file list"][1]["end time"] = Json::UInt64(second + 19 * rectest::kStep);
    kv_error_code error;
    void *h = start(req, error);
    ASSERT_NE(h, nullptr) << error;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return m_texts.has(status("file play end")) && shownPictures() == 40u; }, 15000))
        << shownPictures() << " pictures shown";
    EXPECT_TRUE(m_texts.has(status("file play next")));
    EXPECT_EQ(kv_stop_playback(h), 0);
}

// A path of exactly `bytes` bytes under `root`, of folders of `letter`s
// (at most 240 bytes each) and a file name of letters and ".264".
std::string widePath(const std::string &root, std::size_t bytes, const std::string &letter)
{
    std::string path = root;
    ::mkdir(path.c_str(), 0755);
    while (bytes - path.size() > 250) {
        path += "/" + kvtest::lettersOf(240, letter);
        ::mkdir(path.c_str(), 0755);
    }
    path += "/" + kvtest::lettersOf(bytes - path.size() - 1 - 4, letter) + ".264";
    return path;
}

// A local file's path goes into the player's entry of 1024 bytes (1023 and
// the terminator) and its password into 64: each whole or not at all. Paths
// of 名 and 😀 of 1022 and 1023 bytes open their files; one of 1024 bytes is
// refused (-22) by the playback, the file time and the thumbnails, however
// it is there, where it was cut and another path opened, or none. A password
// of 62 and 63 bytes opens its protected file; 64 bytes are refused (-23),
// never tried cut.
TEST_F(LocalPlayback, a_path_or_password_longer_than_its_entry_is_refused_not_cut)
{
    constexpr std::size_t kPath = 1023;
    constexpr std::size_t kPassword = 63;
    for (const std::string &letter : kvtest::wideLetters()) {
        const std::string root = rectest::tempPath("wrap_wide_" + std::to_string(letter.size()));
        for (std::size_t bytes : {kPath - 1, kPath, kPath + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + "-byte path of " + std::to_string(letter.size()) + "-byte letters");
            const std::string path = widePath(root, bytes, letter);
            ASSERT_EQ(path.size(), bytes);
            ASSERT_TRUE(writePrivateRecord(path, nullptr, rectest::kStart));
            kv_error_code error;
            void *h = start_file(path, error);
            const int expected = bytes > kPath ? -22 : 0;
            EXPECT_EQ(error, expected);
            EXPECT_EQ(h != nullptr, expected == 0);
            if (h)
                EXPECT_EQ(kv_stop_playback(h), 0);
            Json::Value list(Json::objectValue);
            list["file list"].append(Json::Value(Json::objectValue))["path"] = path;
            h = start(list, error);
            EXPECT_EQ(error, expected) << "in a file list";
            if (h)
                EXPECT_EQ(kv_stop_playback(h), 0);
            char buf[256] = {};
            Json::Value timeReq(Json::objectValue);
            timeReq["file name"] = path;
            const std::string timeJson = jsonText(timeReq);
            get_file_time_v1_param p{timeJson.c_str(), buf, int32_t(sizeof buf)};
            EXPECT_EQ(kv_get_file_time_v1(&p), expected) << "file time";
            Json::Value thumbs(Json::objectValue);
            thumbs["file name"] = path;
            void *t = kv_start_local_playback_thumbnails(
                jsonText(thumbs).c_str(), [](const char *, int, const char *, void *) {}, nullptr);
            EXPECT_EQ(t != nullptr, expected == 0) << "thumbnails";
            if (t)
                kv_stop_local_playback_thumbnails(t);
        }
        for (std::size_t bytes : {kPassword - 1, kPassword, kPassword + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + "-byte password of " + std::to_string(letter.size()) +
                         "-byte letters");
            const std::string password = kvtest::lettersOf(bytes, letter);
            const std::string path = rectest::tempPath("wrap_wide_password_" + std::to_string(bytes) + ".264");
            ASSERT_TRUE(writePrivateRecord(path, password.c_str(), rectest::kStart));
            Json::Value req(Json::objectValue);
            req["file name"] = path;
            req["password"] = password;
            kv_error_code error;
            void *h = start(req, error);
            EXPECT_EQ(error, bytes > kPassword ? -23 : 0);
            if (h)
                EXPECT_EQ(kv_stop_playback(h), 0);
        }
    }
}

TEST_F(LocalPlayback, operations_while_playing)
{
    const std::string path = writeRecord("wrap_ops.264");
    kv_error_code error;
    void *h = start_file(path, error);
    ASSERT_NE(h, nullptr);
    auto *s = static_cast<base_instance *>(h);
    EXPECT_EQ(s->set_play_mode(R"({"operation type":"1 times reverse"})"), -1);
    EXPECT_EQ(s->set_play_mode(R"({"operation type":"bogus"})"), -1);
    EXPECT_EQ(s->set_play_mode("nope"), -3);
    EXPECT_EQ(s->set_play_mode(R"({"operation type":"2 times faster"})"), 0);
    EXPECT_EQ(KvPlayGetPlayMode(s->play_instance()), 16);
    EXPECT_EQ(s->set_play_mode(R"({"operation type":"normal"})"), 0);
    EXPECT_EQ(kv_seek_by_time_v1(h, "nope"), -3);
    EXPECT_EQ(kv_seek_by_time(nullptr, "x"), -5);
    EXPECT_EQ(kv_seek_by_time_v1(nullptr, "x"), -5);
    EXPECT_EQ(kv_seek_by_key_frame_index(nullptr, 0), -5);
    EXPECT_EQ(kv_seek_by_key_frame_index(h, 0), 0);
    // The private reader does not take its last key frame (of two): the move
    // fails, and the play stays where it was.
    EXPECT_EQ(kv_seek_by_key_frame_index(h, 1), -1);
    EXPECT_FALSE(s->is_sync_member());
    EXPECT_EQ(kv_stop_playback(h), 0);
}

TEST_F(LocalPlayback, no_status_after_stop)
{
    const std::string path = writeRecord("wrap_nocb.264");
    kv_error_code error;
    for (int i = 0; i < 5; ++i) {
        void *h = start_file(path, error);
        ASSERT_NE(h, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(i * 10));
        EXPECT_EQ(kv_stop_playback(h), 0);
        const size_t n = m_texts.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(m_texts.size(), n);
    }
}

// ---------------------------------------------------------------------------
// Synchronous playback of local members

class SyncLocal : public LocalPlayback {
protected:
    void *member(const std::string &path, Texts &texts, std::string &json)
    {
        Json::Value req(Json::objectValue);
        req["file name"] = path;
        req["sync play"] = true;
        json = jsonText(req);
        _local_playback_param_ p{};
        p.json = json.c_str();
        p.window = &m_window;
        p.status_callback = &Texts::cb;
        p.user = &texts;
        kv_error_code error = 0;
        void *h = kv_start_local_playback(&p, error);
        EXPECT_EQ(error, 0);
        return h;
    }
};

TEST_F(SyncLocal, two_members_play_on_one_time_line_and_the_group_owns_them)
{
    Texts ta, tb, group;
    std::string ja, jb;
    void *a = member(writeRecord("wrap_sync_a.264"), ta, ja);
    void *b = member(writeRecord("wrap_sync_b.264", rectest::kStart + rectest::kStep / 2), tb, jb);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A member is not started alone and cannot be stopped by its caller.
    EXPECT_TRUE(static_cast<base_instance *>(a)->is_sync_member());
    EXPECT_EQ(kv_stop_playback(a), -5);
    void *members[2] = {a, b};
    sync_playback_param p{members, 2, &Texts::cb, &group};
    void *g = kv_start_sync_playback(&p);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(kv_stop_playback(a), -5);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return group.has("{\n\t\"channel\" : 4294967295,\n\t\"status\" : \"file play end\"\n}"); }, 15000))
        << group.size();
    EXPECT_GE(m_renderers.pictureCount(), 40u);
    char buf[32];
    EXPECT_EQ(kv_get_current_time(g, buf, sizeof buf), 0);
    EXPECT_EQ(static_cast<base_instance *>(g)->set_play_mode(R"({"operation type":"1 times reverse"})"), -1);
    EXPECT_EQ(static_cast<base_instance *>(g)->set_play_mode(R"({"operation type":"pause"})"), 0);
    EXPECT_EQ(kv_seek_by_time_v1(g, "nope"), -3);
    EXPECT_EQ(kv_seek_by_time_v1(g, R"({"time":"2023-11-14 22:13:20"})"), 0);
    // Local members cannot be added or removed later.
    EXPECT_EQ(kv_sync_playback_del_session(g, a), -1);
    EXPECT_EQ(kv_sync_playback_add_session(g, nullptr), -1);
    EXPECT_EQ(kv_stop_playback(g), 0); // stops and deletes both members
    const size_t n = group.size() + ta.size() + tb.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(group.size() + ta.size() + tb.size(), n);
}

namespace {
struct GroupSeekCase {
    const char *name;
    std::vector<bool> movable; // each member's file: forty seconds that play, or one without a key frame
    int result;
};
void PrintTo(const GroupSeekCase &c, std::ostream *os) { *os << c.name; }
class SyncGroupSeek : public SyncLocal, public ::testing::WithParamInterface<GroupSeekCase> {};
} // namespace

// A group's move is answered with the first refusal of a member (a file it
// cannot move in), where it was answered as made whatever the members said.
// Every member is asked, and those that could move stay at the new place:
// a member's own move back would land on a key frame, not on the picture it
// showed, and the windows that moved show the time that was asked for.
TEST_P(SyncGroupSeek, is_refused_as_its_first_member_refuses_and_moves_every_member_that_can)
{
    const GroupSeekCase &c = GetParam();
    std::vector<Texts> texts(c.movable.size());
    std::vector<std::string> jsons(c.movable.size());
    std::vector<void *> members;
    for (size_t i = 0; i < c.movable.size(); ++i) {
        const std::string path = rectest::tempPath(std::string("group_seek_") + c.name + "_" + std::to_string(i) +
                                                   (c.movable[i] ? ".264" : ".mp4"));
        ASSERT_TRUE(c.movable[i] ? playtest::writeH264Record(path, rectest::kStart, 1000)
                                 : playtest::writeFragmentedWithoutKeyFrames(path));
        members.push_back(member(path, texts[i], jsons[i]));
        ASSERT_NE(members.back(), nullptr);
    }
    Texts group;
    sync_playback_param p{members.data(), int(members.size()), &Texts::cb, &group};
    void *g = kv_start_sync_playback(&p);
    ASSERT_NE(g, nullptr);
    const uint64_t target = rectest::kStart + 20ull * 1000000;
    EXPECT_EQ(kv_seek_by_time(g, "2023-11-14 22:13:40"), c.result);
    // The members that could move play from the key frame before the time.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            for (const kv::RecordedPicture &pic : m_renderers.pictures())
                if (pic.time_us <= target && pic.time_us + 10 * rectest::kStep > target)
                    return true;
            return false;
        },
        15000));
    EXPECT_EQ(kv_stop_playback(g), 0);
}

INSTANTIATE_TEST_SUITE_P(Members, SyncGroupSeek,
                         ::testing::Values(GroupSeekCase{"every_member_moves", {true, true}, 0},
                                           GroupSeekCase{"a_later_member_cannot_move", {true, false}, -1},
                                           GroupSeekCase{"the_first_member_cannot_move", {false, true}, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncLocal, start_fails_on_a_member_without_play_instance)
{
    Texts ta, group;
    std::string ja;
    void *a = member(writeRecord("wrap_sync_c.264"), ta, ja);
    ASSERT_NE(a, nullptr);
    // A conversion session has no play instance of the base.
    void *conv = kv_start_convert_file(
        jsonText([] {
            Json::Value v(Json::objectValue);
            v["source file"] = rectest::tempPath("wrap_sync_c.264");
            v["target file"] = rectest::tempPath("wrap_sync_c_out.avi");
            return v;
        }()).c_str(),
        nullptr, nullptr);
    ASSERT_NE(conv, nullptr);
    void *members[2] = {a, conv};
    sync_playback_param p{members, 2, &Texts::cb, &group};
    EXPECT_EQ(kv_start_sync_playback(&p), nullptr); // `a` was taken in and is deleted with the group
    EXPECT_EQ(kv_stop_convert_file(conv), 0);       // the failing member stays the caller's
    sync_playback_param none{members, 0, &Texts::cb, &group};
    EXPECT_EQ(kv_start_sync_playback(&none), nullptr);
    EXPECT_EQ(kv_start_sync_playback(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Conversion

TEST_F(LocalPlayback, conversion_reports_progress_and_writes_a_playable_file)
{
    const std::string source = writeRecord("wrap_conv.264");
    const std::string target = rectest::tempPath("wrap_conv_out.avi");
    std::remove(target.c_str());
    Json::Value req(Json::objectValue);
    req["source file"] = source;
    req["target file"] = target;
    Texts progress;
    void *h = kv_start_convert_file(jsonText(req).c_str(), &Texts::cb, &progress);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return progress.has("{\n\t\"progress\" : 100\n}"); }, 15000));
    // Steps of 10, never falling, each in the stream writer's form.
    int last = -10;
    for (const auto &text : progress.all()) {
        int n = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "{\n\t\"progress\" : %d\n}", &n), 1) << text;
        EXPECT_EQ(text, "{\n\t\"progress\" : " + std::to_string(n) + "\n}");
        EXPECT_EQ(n % 10, 0) << n;
        EXPECT_GE(n, last);
        last = n;
    }
    EXPECT_EQ(last, 100);
    // The session keeps its instance until stopped; no time reads on it.
    char buf[32];
    EXPECT_EQ(kv_get_current_time(h, buf, sizeof buf), -1);
    EXPECT_EQ(kv_seek_by_key_frame_index(h, 0), -1);
    EXPECT_EQ(kv_stop_convert_file(h), 0);
    EXPECT_EQ(kv_stop_convert_file(nullptr), -5);
    char text[256];
    ASSERT_EQ(kv_get_file_time(target.c_str(), text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("\"begin time\" : \"2023-11-14 22:13:20\""), std::string::npos) << text;
}

TEST_F(LocalPlayback, conversion_refusals_and_no_progress_after_stop)
{
    Texts progress;
    EXPECT_EQ(kv_start_convert_file("[]", &Texts::cb, &progress), nullptr);
    EXPECT_EQ(kv_start_convert_file(R"({"source file":"","target file":"/tmp/x.avi"})", &Texts::cb, &progress),
              nullptr);
    const std::string source = writeRecord("wrap_conv2.264");
    Json::Value req(Json::objectValue);
    req["source file"] = source;
    req["target file"] = rectest::tempPath("wrap_conv2_out.mp4");
    for (int i = 0; i < 3; ++i) {
        void *h = kv_start_convert_file(jsonText(req).c_str(), &Texts::cb, &progress);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(kv_stop_convert_file(h), 0);
        const size_t n = progress.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(progress.size(), n);
    }
}

// ---------------------------------------------------------------------------
// File time and key frames

TEST_F(LocalPlayback, file_time_rounds_to_seconds_and_milliseconds)
{
    // Frames from 2023-07-10 14:40:00.4 to 14:50:00.6 (the index of the
    // private format ends at its last key frame).
    const uint64_t t0 = 1689000000400000ull;
    const uint64_t t1 = 1689000600600000ull;
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, t0, 1000);
    size_t lastKey = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].head().frame_type == 'I') {
            lastKey = i;
            break;
        }
    ASSERT_GT(lastKey, 0u);
    frames.resize(lastKey + 1);
    frames.back().head().time_stamp = frames.back().head().time_stamp2 = t1;
    const std::string path = rectest::tempPath("wrap_time.264");
    void *f = KvPlayCreateRecordFile(path.c_str());
    ASSERT_NE(f, nullptr);
    for (auto &fr : frames)
        KvPlayInputRecordFile(f, playtest::asFrame(fr.bytes), int(fr.bytes.size()), 0);
    KvPlayDestroyRecordFile(f);

    const std::string expected = "{\n\t\"begin time\" : \"2023-07-10 14:40:00\",\n"
                                 "\t\"begin time millisecond\" : 1689000000400,\n"
                                 "\t\"end time\" : \"2023-07-10 14:50:01\",\n"
                                 "\t\"end time millisecond\" : 1689000600600\n}";
    char buf[512];
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(kv_get_file_time(path.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), expected);

    // The length must be strictly below the buffer length; the buffer is
    // untouched otherwise.
    char small[512];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(kv_get_file_time(path.c_str(), small, int(expected.size())), -6);
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(kv_get_file_time(path.c_str(), small, int(expected.size()) + 1), 0);

    // Second form: "filename" wins over "file name"; "file name" alone is found.
    const struct {
        std::string json;
        int rc;
    } cases[] = {
        {R"({"filename":")" + path + R"(","file name":"/nonexistent.mp4"})", 0},
        {R"({"file name":")" + path + R"("})", 0},
        {R"({"file_name":")" + path + R"("})", 0},
        {"[]", -1},
        {"not json", -1},
    };
    for (const auto &c : cases) {
        char out[512] = {};
        get_file_time_v1_param p{c.json.c_str(), out, int(sizeof out)};
        EXPECT_EQ(kv_get_file_time_v1(&p), c.rc) << c.json;
        if (c.rc == 0)
            EXPECT_EQ(std::string(out), expected);
    }
    EXPECT_EQ(kv_get_file_time_v1(nullptr), -1);
    get_file_time_v1_param nobuf{cases[0].json.c_str(), nullptr, 0};
    EXPECT_EQ(kv_get_file_time_v1(&nobuf), -6);
}

// Another writer's MP4 whose times start an hour in (ffmpeg told an offset):
// its file time starts at its first picture and lasts its 6 s, the range the
// local player's window counts the time it shows and its seeks from.
TEST_F(LocalPlayback, file_time_of_a_file_whose_times_start_far_from_0)
{
    const std::string path = rectest::tempPath("offset_hour.mp4");
    std::remove(path.c_str());
    int status = -1;
    rectest::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -frames:v 60 -c:v libx264 -g 10 "
                 "-pix_fmt yuv420p -output_ts_offset 3600 " + path + " 2>&1",
                 &status);
    ASSERT_EQ(status, 0);
    const std::string expected = "{\n\t\"begin time\" : \"1970-01-01 01:00:00\",\n"
                                 "\t\"begin time millisecond\" : 3600000,\n"
                                 "\t\"end time\" : \"1970-01-01 01:00:06\",\n"
                                 "\t\"end time millisecond\" : 3606000\n}";
    char buf[512] = {};
    ASSERT_EQ(kv_get_file_time(path.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), expected);
}

TEST_F(LocalPlayback, file_time_open_failures)
{
    const std::string pw = writeProtected("wrap_time_pw.264", "right");
    char buf[512];
    EXPECT_EQ(kv_get_file_time(pw.c_str(), buf, sizeof buf), -10);
    const std::string wrong = R"({"filename":")" + pw + R"(","password":"wrong"})";
    get_file_time_v1_param p{wrong.c_str(), buf, int(sizeof buf)};
    EXPECT_EQ(kv_get_file_time_v1(&p), -2); // not -21 as in the playback
    const std::string right = R"({"filename":")" + pw + R"(","password":"right"})";
    get_file_time_v1_param q{right.c_str(), buf, int(sizeof buf)};
    EXPECT_EQ(kv_get_file_time_v1(&q), 0);
    // A path of 1,500 characters is cut and then not found.
    const std::string longPath = R"({"filename":"/)" + std::string(1499, 'a') + R"("})";
    get_file_time_v1_param l{longPath.c_str(), buf, int(sizeof buf)};
    EXPECT_LT(kv_get_file_time_v1(&l), 0);
}

TEST_F(LocalPlayback, key_frame_count)
{
    const std::string path = writeRecord("wrap_keys.264");
    EXPECT_EQ(kv_get_file_key_frame_count(path.c_str()), 2);
    EXPECT_EQ(kv_get_file_key_frame_count(rectest::tempPath("wrap_none.264").c_str()), 0);
    EXPECT_EQ(kv_get_file_key_frame_count("/nodot"), 0);
}

} // namespace
