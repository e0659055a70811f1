// Local file play and thumbnails of files the record classes wrote.
#include "PlayTestUtil.h"

#include "KvDecimalText.h"
#include "KvPlayer.h"
#include "KvTestSupport.h"
#include "KvVideoSink.h"
#include "play/LocalFilePlay.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using playtest::Messages;

// Writes the H.264 fixture through the record-file entry points, times shifted.
std::string writeRecord(const std::string &name, uint64_t start)
{
    const std::string path = rectest::tempPath(name);
    EXPECT_TRUE(playtest::writeH264Record(path, start));
    return path;
}

class LocalFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        kv::setVideoRendererFactory(&m_renderers);
    }
    void TearDown() override { kv::setVideoRendererFactory(nullptr); }
    std::map<uint64_t, std::vector<uint8_t>> shown()
    {
        std::map<uint64_t, std::vector<uint8_t>> out;
        for (const auto &p : m_renderers.pictures())
            out.emplace(p.time_us, p.i420);
        return out;
    }
    // A file play instance on the file, its messages and pictures watched;
    // null when the file does not open.
    KvPlayHandle openedOn(const std::string &path)
    {
        KvPlayHandle play = KvPlayCreatePlayInstance(0);
        KvPlaySetCallbackMessageEx(play, &Messages::cb, &m_msgs);
        KvPlaySetPlayWnd(play, &m_window);
        if (KvPlayOpenPlayFile(play, path.c_str()) == 0)
            return play;
        ADD_FAILURE() << path << " does not open";
        KvPlayDestroyPlayInstance(play);
        return nullptr;
    }
    kv::NullVideoRendererFactory m_renderers;
    Messages m_msgs;
    int m_window = 0;
};

class LocalFileFormats : public LocalFile, public ::testing::WithParamInterface<const char *> {};

TEST_P(LocalFileFormats, plays_every_frame_as_ffmpeg_decodes_it_then_reports_the_end)
{
    const std::string path = writeRecord(std::string("local_play.") + GetParam(), rectest::kStart);
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    KvPlayHandle play = openedOn(path);
    ASSERT_NE(play, nullptr);
    uint64_t b = 0, e = 0;
    ASSERT_EQ(KvPlayGetPlayFileTimeRange(play, &b, &e), 0);
    EXPECT_EQ(b, rectest::kStart);
    // The private format's index ends at its last key frame.
    EXPECT_GE(e, rectest::kStart + 10 * rectest::kStep);
    EXPECT_LE(e, rectest::kStart + 19 * rectest::kStep);
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(11) && shown().size() == ref.size(); }, 10000))
        << shown().size();
    fprintf(stderr, "took %lld ms\n", timer.elapsed());
    EXPECT_TRUE(m_msgs.has(39));
    size_t i = 0;
    for (const auto &p : shown())
        EXPECT_GE(playtest::psnr(p.second, ref[i++]), 99) << i;
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Formats, LocalFileFormats, ::testing::Values("264", "mp4", "avi"));

class FailedSeek : public LocalFile, public ::testing::WithParamInterface<const char *> {};

// A move the file cannot make (a key frame it does not have) is answered -1
// and the play goes on where it was: every picture is shown once, in order,
// to the end. Stopped and started again around the failed move, the play
// lost the frames it had queued and went on from where the reader had read
// ahead to (here the file's end, which was reported at once).
TEST_P(FailedSeek, leaves_the_play_where_it_was)
{
    const std::string path = writeRecord(std::string("failed_seek.") + GetParam(), rectest::kStart);
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    KvPlayHandle play = openedOn(path);
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !shown().empty(); }, 10000));
    EXPECT_EQ(KvPlaySeekByKeyFrameIndex(play, 1000), -1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(11); }, 10000)) << "no end";
    EXPECT_EQ(shown().size(), ref.size());
    std::vector<uint64_t> times;
    for (const auto &p : m_renderers.pictures())
        if (times.empty() || times.back() != p.time_us)
            times.push_back(p.time_us);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedSeek, ::testing::Values("264", "mp4", "avi"),
                         [](const auto &info) { return std::string(info.param); });

TEST_F(LocalFile, list_passes_over_a_file_that_cannot_be_opened)
{
    const uint64_t secondStart = rectest::kStart + 60ull * 1000000;
    const std::string a = writeRecord("list_a.264", rectest::kStart);
    const std::string c = writeRecord("list_c.264", secondStart);
    std::vector<PlayFileListTextEntry> entries(3);
    std::strncpy(entries[0].path, a.c_str(), sizeof entries[0].path - 1);
    std::strncpy(entries[1].path, rectest::tempPath("missing.264").c_str(), sizeof entries[1].path - 1);
    std::strncpy(entries[2].path, c.c_str(), sizeof entries[2].path - 1);
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    KvPlaySetCallbackMessageEx(play, &Messages::cb, &m_msgs);
    KvPlaySetPlayWnd(play, &m_window);
    ASSERT_EQ(KvPlayOpenPlayFileListEx(play, reinterpret_cast<const char *>(entries.data()), 3), 0);
    KvPlayStartPlay(play);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(11) && shown().size() == 40; }, 15000)) << shown().size();
    auto codes = m_msgs.get();
    codes.erase(std::remove_if(codes.begin(), codes.end(), [](unsigned x) { return x != 39 && x != 43; }),
                codes.end());
    EXPECT_EQ(codes, (std::vector<unsigned>{39, 43, 39}));
    EXPECT_EQ(shown().rbegin()->first, secondStart + 19 * rectest::kStep);
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

TEST_F(LocalFile, list_seek_between_files_starts_the_later_file_at_its_start)
{
    const uint64_t secondStart = rectest::kStart + 60ull * 1000000;
    const std::string a = writeRecord("seek_a.264", rectest::kStart);
    const std::string c = writeRecord("seek_c.264", secondStart);
    std::vector<PlayFileListInfoV1> entries(2);
    std::strncpy(entries[0].path, a.c_str(), sizeof entries[0].path - 1);
    entries[0].start_time = rectest::kStart;
    entries[0].end_time = rectest::kStart + 19 * rectest::kStep;
    std::strncpy(entries[1].path, c.c_str(), sizeof entries[1].path - 1);
    entries[1].start_time = secondStart;
    entries[1].end_time = secondStart + 19 * rectest::kStep;
    KvPlayNewOpenPlayFileListExParamV1 list{entries.data(), 2, 0};
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    KvPlaySetPlayWnd(play, &m_window);
    ASSERT_EQ(KvPlayNewOpenPlayFileListExV1(play, &list), 0);
    EXPECT_EQ(KvPlaySetCurPlayedTimeV1(play, nullptr), -1);
    _SetCurPlayedTimeV1Param_ seek{rectest::kStart + 30ull * 1000000, 2}; // index 2 of 2: searched by time
    ASSERT_EQ(KvPlaySetCurPlayedTimeV1(play, &seek), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !shown().empty(); }, 5000));
    EXPECT_EQ(shown().begin()->first, secondStart);
    seek.time = secondStart + 3600ull * 1000000; // after every file
    EXPECT_EQ(KvPlaySetCurPlayedTimeV1(play, &seek), -1);
    KvPlayDestroyPlayInstance(play);
}

namespace {
// A list of two files forty seconds long (1000 frames, a key frame every
// ten: more than the play queues, so that the reader stays in its file), a
// minute apart, and a fragmented MP4 without a key frame after them.
struct ListFile {
    std::string path;
    uint64_t startUs;
};
constexpr size_t kListFrames = 1000;
constexpr uint64_t kListSpanUs = (kListFrames - 1) * rectest::kStep;
constexpr uint64_t kGroupUs = 10 * rectest::kStep;

struct ListSeekCase {
    const char *name;
    std::vector<int> files;  // of the list below: 0 and 1 play, 2 has no key frame
    bool started;            // the play runs (on the first file) before the move
    int to;                  // the entry moved to
    uint64_t intoUs;         // from its start
    int result;              // of the move
};
void PrintTo(const ListSeekCase &c, std::ostream *os) { *os << c.name; }

class ListSeek : public LocalFile, public ::testing::WithParamInterface<ListSeekCase> {
protected:
    // The distinct times of the pictures drawn, in drawing order.
    std::vector<uint64_t> drawn()
    {
        std::vector<uint64_t> times;
        for (const auto &p : m_renderers.pictures())
            if (times.empty() || times.back() != p.time_us)
                times.push_back(p.time_us);
        return times;
    }
    size_t firstFrames()
    {
        const auto codes = m_msgs.get();
        return size_t(std::count(codes.begin(), codes.end(), 39u));
    }
};
} // namespace

// A move in a list lands in the file the time lies in: in the current one
// it is moved where it stands (the file is not opened again, which would
// tell its first frame again), another one is taken once it moved. A file
// the move cannot be made in (no key frame to land on) is refused with the
// play left where the picture was, going on from there; closed first and
// moved without a look, the click played that file from its start (here:
// nothing, it has no picture to show) and was answered as made.
TEST_P(ListSeek, lands_in_the_file_of_the_time_or_is_refused_and_leaves_the_play)
{
    const ListSeekCase &c = GetParam();
    const uint64_t second = rectest::kStart + 100ull * 1000000;
    const uint64_t third = rectest::kStart + 200ull * 1000000;
    ListFile all[3] = {{rectest::tempPath(std::string("list_seek_a_") + c.name + ".264"), rectest::kStart},
                       {rectest::tempPath(std::string("list_seek_b_") + c.name + ".264"), second},
                       {rectest::tempPath(std::string("list_seek_no_key_") + c.name + ".mp4"), third}};
    ASSERT_TRUE(playtest::writeH264Record(all[0].path, all[0].startUs, kListFrames));
    ASSERT_TRUE(playtest::writeH264Record(all[1].path, all[1].startUs, kListFrames));
    ASSERT_TRUE(playtest::writeFragmentedWithoutKeyFrames(all[2].path));
    std::vector<PlayFileListInfoV1> entries(c.files.size());
    for (size_t i = 0; i < c.files.size(); ++i) {
        const ListFile &f = all[c.files[i]];
        std::strncpy(entries[i].path, f.path.c_str(), sizeof entries[i].path - 1);
        entries[i].start_time = f.startUs;
        entries[i].end_time = f.startUs + kListSpanUs;
    }
    KvPlayNewOpenPlayFileListExParamV1 list{entries.data(), uint32_t(entries.size()), 0};
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    KvPlaySetCallbackMessageEx(play, &Messages::cb, &m_msgs);
    KvPlaySetPlayWnd(play, &m_window);
    ASSERT_EQ(KvPlayNewOpenPlayFileListExV1(play, &list), 0);
    if (c.started) {
        ASSERT_EQ(KvPlayStartPlay(play), 0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return drawn().size() >= 5; }, 10000)) << drawn().size();
    }
    const size_t before = drawn().size();
    const uint64_t shownUs = before ? drawn().back() : 0;
    const uint64_t target = entries[size_t(c.to)].start_time + c.intoUs;
    _SetCurPlayedTimeV1Param_ seek{target, uint32_t(c.to)};
    EXPECT_EQ(KvPlaySetCurPlayedTimeV1(play, &seek), c.result);
    if (c.result == 0) {
        // The key frame at or before the time, and on from it.
        ASSERT_TRUE(kvtest::waitUntil([&] { return drawn().size() >= before + 5; }, 10000)) << drawn().size();
        const std::vector<uint64_t> times = drawn();
        EXPECT_LE(times[before], target);
        EXPECT_GT(times[before] + kGroupUs, target);
        EXPECT_TRUE(std::is_sorted(times.begin() + long(before), times.end()));
        if (size_t(c.to) == 0 && c.started) {
            EXPECT_EQ(firstFrames(), 1u) << "the current file was opened again";
        }
    } else if (c.started) {
        // On from the picture shown: the frames queued after it, in order.
        ASSERT_TRUE(kvtest::waitUntil([&] { return drawn().size() >= before + 10; }, 10000))
            << "the play stopped at " << drawn().size() << " pictures";
        const std::vector<uint64_t> times = drawn();
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        EXPECT_GT(times[before], shownUs);
        EXPECT_LT(times[before], shownUs + kGroupUs);
    }
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ListSeek,
    ::testing::Values(ListSeekCase{"into_another_file_without_a_key_frame", {0, 2}, true, 1, 400000, -1},
                      ListSeekCase{"in_the_current_file_without_a_key_frame", {2, 0}, false, 0, 400000, -1},
                      ListSeekCase{"into_another_file", {0, 1}, true, 1, 5000000, 0},
                      ListSeekCase{"in_the_current_file", {0, 1}, true, 0, 5000000, 0},
                      ListSeekCase{"into_another_file_before_the_play_started", {0, 1}, false, 1, 5000000, 0},
                      ListSeekCase{"in_the_current_file_before_the_play_started", {0, 1}, false, 0, 5000000, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A move in a single file before its play was started starts the play at
// the new place.
TEST_F(LocalFile, a_move_before_the_play_started_plays_from_the_new_place)
{
    const std::string path = rectest::tempPath("moved_before_start.264");
    ASSERT_TRUE(playtest::writeH264Record(path, rectest::kStart, kListFrames));
    KvPlayHandle play = openedOn(path);
    ASSERT_NE(play, nullptr);
    const uint64_t target = rectest::kStart + 5000000;
    ASSERT_EQ(KvPlaySetCurPlayedTime(play, target), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown().size() >= 5; }, 10000)) << shown().size();
    EXPECT_LE(shown().begin()->first, target);
    EXPECT_GT(shown().begin()->first + kGroupUs, target);
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

TEST_F(LocalFile, refusals)
{
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    EXPECT_EQ(KvPlayOpenPlayFile(play, "/tmp/no_dot_at_all"), -1);
    EXPECT_NE(KvPlayOpenPlayFile(play, rectest::tempPath("absent.mp4").c_str()), 0);
    EXPECT_EQ(KvPlaySetCurPlayedTime(play, 5), -1);
    EXPECT_EQ(KvPlayGetKeyFrameCount(play), 0);
    uint64_t b = 0, e = 0;
    EXPECT_EQ(KvPlayGetPlayFileTimeRange(play, &b, &e), -1);
    KvPlayDestroyPlayInstance(play);
    KvPlayHandle thumbs = KvPlayCreatePlayInstance(7);
    EXPECT_EQ(KvPlayOpenPlayFile(thumbs, "/tmp/x.264"), -1);
    KvPlayDestroyPlayInstance(thumbs);
}

TEST_F(LocalFile, file_info_without_an_instance)
{
    const std::string a = writeRecord("info.264", rectest::kStart);
    KvPlayGetFileInfoParam info{};
    std::strncpy(info.path, a.c_str(), sizeof info.path - 1);
    ASSERT_EQ(KvPlayGetFileInfo(&info), 0);
    EXPECT_EQ(info.start_time, rectest::kStart);
    EXPECT_GE(info.end_time, rectest::kStart + 10 * rectest::kStep);
    EXPECT_LE(info.end_time, rectest::kStart + 19 * rectest::kStep);
    std::strncpy(info.path, "/tmp/nodot", sizeof info.path - 1);
    EXPECT_EQ(KvPlayGetFileInfo(&info), -1);
}

struct Thumbs {
    std::mutex m;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> got;
    static void cb(void *data, int len, uint64_t time, void *user)
    {
        auto *t = static_cast<Thumbs *>(user);
        std::lock_guard<std::mutex> g(t->m);
        const auto *p = static_cast<const uint8_t *>(data);
        t->got.emplace_back(time, std::vector<uint8_t>(p, p + len));
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(m);
        return got.size();
    }
};

// A thumbnail instance on the one file `path`, its pictures going to `thumbs`
// (null when the file did not open).
KvPlayHandle thumbnailsOf(const std::string &path, Thumbs &thumbs)
{
    std::vector<PlayFileListTextEntry> entries(1);
    std::strncpy(entries[0].path, path.c_str(), sizeof entries[0].path - 1);
    KvPlayHandle th = KvPlayCreatePlayInstance(7);
    if (KvPlayOpenPlayFileListEx(th, reinterpret_cast<const char *>(entries.data()), 1) != 0) {
        KvPlayDestroyPlayInstance(th);
        return nullptr;
    }
    KvPlaySetCapturePictureCallback(th, 4, &Thumbs::cb, &thumbs);
    return th;
}

// The luma plane of a thumbnail of w×h, without the decoder's row padding.
std::vector<uint8_t> thumbnailLuma(const std::vector<uint8_t> &raw, int w, int h)
{
    const size_t stride = raw.size() / (size_t(h) * 3 / 2);
    std::vector<uint8_t> luma;
    for (int r = 0; r < h; ++r)
        luma.insert(luma.end(), raw.begin() + long(r * stride), raw.begin() + long(r * stride + size_t(w)));
    return luma;
}

// Writes the frames to a new private record file at `path`; false when the
// file was not made or a frame was refused.
bool writeRecordFile(const std::string &path, std::vector<rectest::Frame> &frames)
{
    void *f = KvPlayCreateRecordFile(path.c_str());
    if (!f)
        return false;
    bool ok = true;
    for (auto &fr : frames)
        ok = ok && KvPlayInputRecordFile(f, playtest::asFrame(fr.bytes), int(fr.bytes.size()), 0) == 0;
    KvPlayDestroyRecordFile(f);
    return ok;
}

TEST_F(LocalFile, thumbnails_at_requested_times_with_the_first_openable_entry)
{
    const std::string a = writeRecord("thumb.264", rectest::kStart);
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    std::vector<PlayFileListTextEntry> entries(2);
    std::strncpy(entries[0].path, "/tmp/absent_thumb_source.264", sizeof entries[0].path - 1);
    std::strncpy(entries[1].path, a.c_str(), sizeof entries[1].path - 1);
    KvPlayHandle th = KvPlayCreatePlayInstance(7);
    ASSERT_EQ(KvPlayOpenPlayFileListEx(th, reinterpret_cast<const char *>(entries.data()), 2), 0);
    Thumbs thumbs;
    KvPlaySetCapturePictureCallback(th, 4, &Thumbs::cb, &thumbs); // raw YUV 4:2:0
    const uint64_t t10 = rectest::kStart + 10 * rectest::kStep;
    KvPlaySetCurPlayedTime(th, rectest::kStart);
    KvPlaySetCurPlayedTime(th, rectest::kStart); // lands on the same frame: no second picture
    KvPlaySetCurPlayedTime(th, t10);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return thumbs.count() >= 2; }, 5000));
    KvPlayStopPlay(th);
    std::lock_guard<std::mutex> g(thumbs.m);
    ASSERT_EQ(thumbs.got.size(), 2u);
    EXPECT_EQ(thumbs.got[0].first, rectest::kStart);
    EXPECT_EQ(thumbs.got[1].first, t10);
    // Raw YUV with the decoder's strides: repack and compare with the key frames.
    auto repack = [&](const std::vector<uint8_t> &raw) {
        const size_t stride = raw.size() / (size_t(h) * 3 / 2);
        std::vector<uint8_t> out;
        for (int r = 0; r < h; ++r)
            out.insert(out.end(), raw.begin() + long(r * stride), raw.begin() + long(r * stride + size_t(w)));
        const size_t c0 = stride * size_t(h);
        for (int plane = 0; plane < 2; ++plane)
            for (int r = 0; r < h / 2; ++r) {
                const size_t off = c0 + size_t(plane) * (stride / 2) * size_t(h / 2) + size_t(r) * (stride / 2);
                out.insert(out.end(), raw.begin() + long(off), raw.begin() + long(off + size_t(w / 2)));
            }
        return out;
    };
    EXPECT_GE(playtest::psnr(repack(thumbs.got[0].second), ref[0]), 99);
    EXPECT_GE(playtest::psnr(repack(thumbs.got[1].second), ref[10]), 99);
    KvPlayDestroyPlayInstance(th);
}

TEST_F(LocalFile, thumbnail_as_bmp_has_a_top_down_header)
{
    const std::string a = writeRecord("thumb_bmp.264", rectest::kStart);
    KvPlayHandle th = KvPlayCreatePlayInstance(7);
    std::vector<PlayFileListTextEntry> entries(1);
    std::strncpy(entries[0].path, a.c_str(), sizeof entries[0].path - 1);
    ASSERT_EQ(KvPlayOpenPlayFileListEx(th, reinterpret_cast<const char *>(entries.data()), 1), 0);
    Thumbs thumbs;
    KvPlaySetCapturePictureCallback(th, 0, &Thumbs::cb, &thumbs);
    KvPlayStartPlay(th);
    KvPlaySetCurPlayedTime(th, rectest::kStart);
    ASSERT_TRUE(kvtest::waitUntil([&] { return thumbs.count() == 1; }, 5000));
    KvPlayStopPlay(th);
    const auto &bmp = thumbs.got[0].second;
    ASSERT_EQ(bmp.size(), 54u + 176 * 144 * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    int32_t width = 0, height = 0;
    std::memcpy(&width, bmp.data() + 18, 4);
    std::memcpy(&height, bmp.data() + 22, 4);
    EXPECT_EQ(width, 176);
    EXPECT_EQ(height, -144);
    KvPlayDestroyPlayInstance(th);
}

} // namespace

namespace {

// A thumbnail instance over a new record file of the fixture (null when it does not open).
KvPlayHandle openThumbnails(const std::string &name)
{
    const std::string a = writeRecord(name, rectest::kStart);
    std::vector<PlayFileListTextEntry> entries(1);
    std::strncpy(entries[0].path, a.c_str(), sizeof entries[0].path - 1);
    KvPlayHandle th = KvPlayCreatePlayInstance(7);
    if (KvPlayOpenPlayFileListEx(th, reinterpret_cast<const char *>(entries.data()), 1) != 0) {
        KvPlayDestroyPlayInstance(th);
        return nullptr;
    }
    return th;
}

// The thumbnail task takes the picture callback when it starts serving: a
// callback set meanwhile gets pictures from the next start on.
TEST_F(LocalFile, a_new_thumbnail_callback_takes_effect_at_the_next_start)
{
    KvPlayHandle th = openThumbnails("thumb_cb.264");
    ASSERT_NE(th, nullptr);
    Thumbs first;
    Thumbs second;
    KvPlaySetCapturePictureCallback(th, 4, &Thumbs::cb, &first);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    KvPlaySetCurPlayedTime(th, rectest::kStart);
    ASSERT_TRUE(kvtest::waitUntil([&] { return first.count() == 1; }, 5000));
    KvPlaySetCapturePictureCallback(th, 4, &Thumbs::cb, &second);
    const uint64_t t10 = rectest::kStart + 10 * rectest::kStep;
    KvPlaySetCurPlayedTime(th, t10);
    ASSERT_TRUE(kvtest::waitUntil([&] { return first.count() == 2; }, 5000));
    KvPlayStopPlay(th);
    EXPECT_EQ(second.count(), 0u);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    KvPlaySetCurPlayedTime(th, rectest::kStart); // another frame than the last one served
    ASSERT_TRUE(kvtest::waitUntil([&] { return second.count() == 1; }, 5000));
    KvPlayStopPlay(th);
    EXPECT_EQ(first.count(), 2u);
    std::lock_guard<std::mutex> g(second.m);
    EXPECT_EQ(second.got[0].first, rectest::kStart);
    KvPlayDestroyPlayInstance(th);
}

// A stop once serving has begun returns after every queued request is served.
TEST_F(LocalFile, stopping_the_thumbnails_serves_every_queued_request_first)
{
    KvPlayHandle th = openThumbnails("thumb_stop.264");
    ASSERT_NE(th, nullptr);
    Thumbs thumbs;
    KvPlaySetCapturePictureCallback(th, 4, &Thumbs::cb, &thumbs);
    // Alternating between the two key frames: each request is a new picture.
    constexpr int kRequests = 8;
    for (int i = 0; i < kRequests; ++i)
        KvPlaySetCurPlayedTime(th, rectest::kStart + uint64_t(i % 2) * 10 * rectest::kStep);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return thumbs.count() >= 1; }, 5000));
    KvPlayStopPlay(th);
    EXPECT_EQ(thumbs.count(), size_t(kRequests));
    KvPlayDestroyPlayInstance(th);
}

// An owner that stops its thumbnails from inside the first picture it is
// given (a page that has what it asked for): the stop returns, the requests
// already queued are served as after any stop, and the thumbnails start
// again for later requests.
struct StopAtFirstThumbnail {
    KvPlayHandle th = nullptr;
    Thumbs thumbs;
    std::atomic<bool> returned{false};
    static void cb(void *data, int len, uint64_t time, void *user)
    {
        auto *self = static_cast<StopAtFirstThumbnail *>(user);
        const bool first = self->thumbs.count() == 0;
        Thumbs::cb(data, len, time, &self->thumbs);
        if (!first)
            return;
        KvPlayStopPlay(self->th);
        self->returned = true;
    }
};

TEST_F(LocalFile, a_stop_from_inside_a_thumbnail_callback_returns_and_they_start_again)
{
    StopAtFirstThumbnail owner;
    owner.th = openThumbnails("thumb_stop_inside.264");
    ASSERT_NE(owner.th, nullptr);
    KvPlaySetCapturePictureCallback(owner.th, 4, &StopAtFirstThumbnail::cb, &owner);
    constexpr int kRequests = 4;
    for (int i = 0; i < kRequests; ++i)
        KvPlaySetCurPlayedTime(owner.th, rectest::kStart + uint64_t(i % 2) * 10 * rectest::kStep);
    ASSERT_EQ(KvPlayStartPlay(owner.th), 0);
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The instance stays: its stop waits for the thread it is made from.
        ADD_FAILURE() << "the stop from inside the thumbnail callback never returned";
        return;
    }
    // A stop from outside waits until the thread is out.
    EXPECT_EQ(KvPlayStopPlay(owner.th), 0);
    EXPECT_EQ(owner.thumbs.count(), size_t(kRequests));
    ASSERT_EQ(KvPlayStartPlay(owner.th), 0);
    KvPlaySetCurPlayedTime(owner.th, rectest::kStart + 10 * rectest::kStep);
    EXPECT_TRUE(kvtest::waitUntil([&] { return owner.thumbs.count() == size_t(kRequests) + 1; }, 5000))
        << "no thumbnail after the start again";
    KvPlayDestroyPlayInstance(owner.th);
}

// A seek that lands on a frame marked decode-only (the key frame a 'V' frame
// needs) yields the picture of the frame after it, with the requested time.
TEST_F(LocalFile, a_thumbnail_behind_a_decode_only_frame_shows_the_next_frame)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 20u);
    ASSERT_EQ(frames[10].head().frame_type, 'I');
    frames[10].head().frame_type = 'V'; // read after the key frame before it
    const std::string path = rectest::tempPath("thumb_vframe.264");
    ASSERT_TRUE(writeRecordFile(path, frames));
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);

    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const uint64_t t10 = rectest::kStart + 10 * rectest::kStep;
    KvPlaySetCurPlayedTime(th, t10);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return thumbs.count() == 1; }, 5000));
    KvPlayStopPlay(th);
    std::lock_guard<std::mutex> g(thumbs.m);
    EXPECT_EQ(thumbs.got[0].first, t10);
    // Compact the decoder's rows and compare with the fixture's eleventh picture.
    const std::vector<uint8_t> luma = thumbnailLuma(thumbs.got[0].second, w, h);
    const std::vector<uint8_t> want(ref[10].begin(), ref[10].begin() + long(size_t(w) * size_t(h)));
    const std::vector<uint8_t> first(ref[0].begin(), ref[0].begin() + long(size_t(w) * size_t(h)));
    EXPECT_GE(playtest::psnr(luma, want), 99);
    EXPECT_LT(playtest::psnr(luma, first), 99) << "not the decode-only key frame's picture";
    KvPlayDestroyPlayInstance(th);
}

// Two requests at two 'V' frames of one 'I' frame: the reader gives the 'I'
// frame first for each (decode-only), and each gives the picture of its own
// 'V' frame; the frame read last for the first one is its 'V' frame, not
// the 'I' frame the second one starts with again.
TEST_F(LocalFile, thumbnails_at_two_v_frames_of_one_i_frame)
{
    const auto pass = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(pass.size(), 20u);
    // Key frames at 0, 10, 20 and 30; those at 10 and 20 read after the one at 0.
    auto frames = rectest::clocked(pass, 40, rectest::FrameClock::Even, rectest::kStart, rectest::kStep);
    for (const size_t v : {10u, 20u}) {
        ASSERT_EQ(frames[v].head().frame_type, 'I');
        frames[v].head().frame_type = 'V';
    }
    const std::string path = rectest::tempPath("thumb_two_vframes.264");
    ASSERT_TRUE(writeRecordFile(path, frames));
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);

    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const uint64_t t10 = rectest::kStart + 10 * rectest::kStep;
    const uint64_t t20 = rectest::kStart + 20 * rectest::kStep;
    KvPlaySetCurPlayedTime(th, t10);
    KvPlaySetCurPlayedTime(th, t20);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    kvtest::waitUntil([&] { return thumbs.count() >= 2; }, 5000);
    KvPlayStopPlay(th);
    std::lock_guard<std::mutex> g(thumbs.m);
    ASSERT_EQ(thumbs.got.size(), 2u);
    EXPECT_EQ(thumbs.got[0].first, t10);
    EXPECT_EQ(thumbs.got[1].first, t20);
    const auto luma = [&](const std::vector<uint8_t> &raw) { return thumbnailLuma(raw, w, h); };
    const auto refLuma = [&](size_t i) {
        return std::vector<uint8_t>(ref[i].begin(), ref[i].begin() + long(size_t(w) * size_t(h)));
    };
    // Picture 20 is the fixture's first again.
    EXPECT_GE(playtest::psnr(luma(thumbs.got[0].second), refLuma(10)), 99);
    EXPECT_GE(playtest::psnr(luma(thumbs.got[1].second), refLuma(0)), 99);
    KvPlayDestroyPlayInstance(th);
}

// Thumbnails of another writer's MP4 with B-frames (x264's, a key frame
// every second): its decoder gives a picture out only after several frames,
// and its times start at 0. Each thumbnail is the picture of the key frame
// its time falls on, as ffmpeg decodes it, the file's first one included;
// none is a picture of the place asked before it that the decoder still held.
TEST_F(LocalFile, thumbnails_of_another_writers_mp4_with_b_frames)
{
    const std::string path = rectest::tempPath("thumb_bframes.mp4");
    ASSERT_TRUE(playtest::writeOtherWritersMp4(path, "-bf 3 -g 25", 75));
    uint64_t start = 0, end = 0;
    {
        KvPlayHandle play = openedOn(path);
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(KvPlayGetPlayFileTimeRange(play, &start, &end), 0);
        KvPlayDestroyPlayInstance(play);
    }
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(path, &w, &h);
    ASSERT_EQ(ref.size(), 75u);
    constexpr uint64_t kPictureUs = 40000;
    // The start first, then the last key frame and back to the one before
    // it: what a decoder kept of one place would come out for the next.
    const size_t keys[] = {0, 50, 25};
    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    for (const size_t k : keys)
        KvPlaySetCurPlayedTime(th, start + k * kPictureUs);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    const bool all = kvtest::waitUntil([&] { return thumbs.count() == 3; }, 5000);
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    std::lock_guard<std::mutex> g(thumbs.m);
    const size_t got = thumbs.got.size();
    for (size_t i = 0; i < got; ++i) {
        SCOPED_TRACE(thumbs.got[i].first);
        const auto at = std::find_if(std::begin(keys), std::end(keys),
                                     [&](size_t k) { return start + k * kPictureUs == thumbs.got[i].first; });
        ASSERT_NE(at, std::end(keys)) << "a thumbnail for a time not asked";
        const std::vector<uint8_t> luma = thumbnailLuma(thumbs.got[i].second, w, h);
        const std::vector<uint8_t> want(ref[*at].begin(), ref[*at].begin() + long(size_t(w) * size_t(h)));
        EXPECT_GE(playtest::psnr(luma, want), 99);
    }
    ASSERT_TRUE(all) << got << " of 3 thumbnails";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(thumbs.got[i].first, start + keys[i] * kPictureUs);
}

} // namespace

namespace {
// The "h264" fixture at 25 a second copied by ffmpeg into `path` with these
// output options; false when ffmpeg could not.
bool copyOfTheFixture(const std::string &path, const std::string &options)
{
    int status = -1;
    rectest::run("ffmpeg -nostdin -v error -y -r 25 -i '" + playtest::videoFixture("h264") + "' -c copy " + options
                     + " '" + path + "'",
                 &status);
    return status == 0;
}

// A file of the "h264" fixture (key frames at its pictures 0 and 10, 25 a
// second) in a form the player reads: the record-file entry points' own
// files, or ffmpeg's fragmented MP4 of it.
struct PlaceCase {
    const char *name;
    bool fragmented;
    const char *extension;
};
void PrintTo(const PlaceCase &c, std::ostream *os) { *os << c.name; }
class SeekToPlace : public LocalFile, public ::testing::WithParamInterface<PlaceCase> {};
} // namespace

// A move by time shows the picture at the time asked (the last one at or
// before it, decoded from the key frame before it) at once, stamped with
// that time, and plays on from there: no picture of the frames between the
// key frame and the time is shown. Landing on the key frame after the time
// skipped what happened at it; shown from the key frame before it, the play
// went back up to a group of pictures.
TEST_P(SeekToPlace, shows_the_picture_at_the_time_asked_and_plays_on_from_it)
{
    const PlaceCase &c = GetParam();
    const std::string path = rectest::tempPath(std::string("seek_place_") + c.name + c.extension);
    if (c.fragmented) {
        ASSERT_TRUE(copyOfTheFixture(path, "-movflags frag_keyframe+empty_moov+default_base_moof"));
    } else {
        ASSERT_TRUE(playtest::writeH264Record(path, rectest::kStart));
    }
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    ASSERT_EQ(ref.size(), 20u);
    KvPlayHandle play = openedOn(path);
    ASSERT_NE(play, nullptr);
    uint64_t start = 0, end = 0;
    ASSERT_EQ(KvPlayGetPlayFileTimeRange(play, &start, &end), 0);
    // Between pictures 5 and 6, after the key frame of picture 0 and before
    // that of picture 10.
    constexpr size_t kAt = 5;
    const uint64_t asked = start + kAt * rectest::kStep + rectest::kStep / 2;
    ASSERT_EQ(KvPlaySetCurPlayedTime(play, asked), 0);
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(11); }, 10000)) << "no end";
    std::vector<kv::RecordedPicture> pictures;
    for (const auto &p : m_renderers.pictures())
        if (pictures.empty() || pictures.back().time_us != p.time_us)
            pictures.push_back(p);
    ASSERT_EQ(pictures.size(), ref.size() - kAt);
    EXPECT_EQ(pictures[0].time_us, asked);
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (i > 0)
            EXPECT_EQ(pictures[i].time_us, start + (kAt + i) * rectest::kStep) << i;
        EXPECT_GE(playtest::psnr(pictures[i].i420, ref[kAt + i]), 99) << "picture " << kAt + i;
    }
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(Readers, SeekToPlace,
                         ::testing::Values(PlaceCase{"private", false, ".264"}, PlaceCase{"own_mp4", false, ".mp4"},
                                           PlaceCase{"fragmented_mp4", true, ".mp4"}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// A file of another writer, one key frame for its 10 s at 30 fps, each
// picture a flat grey whose luma is 16 + frame number mod 200 (lossless).
std::string longGroupFile(const std::string &ext)
{
    const std::string path = rectest::tempPath("thumb_long_group" + ext);
    int status = -1;
    const std::string said = rectest::run(
        "ffmpeg -nostdin -v error -y -f lavfi -t 10 -i \"color=c=gray:s=64x48:r=30,geq=lum='16+mod(N\\,200)'"
        ":cb=128:cr=128\" -c:v libx264 -preset ultrafast -qp 0 -g 300 -bf 0 -pix_fmt yuv420p '"
            + path + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << said;
    return status == 0 ? path : std::string();
}

// A time for ffmpeg's -ss, with the point it reads whatever the machine's
// locale (std::to_string wrote "2,000000" under a French one).
std::string seekText(double seconds) { return kvtext::fixed_text(seconds, 6); }

// The first luma byte ffmpeg shows at `seconds` into the file.
int ffmpegLumaAt(const std::string &path, double seconds)
{
    const std::string out =
        rectest::run("ffmpeg -nostdin -v error -ss " + seekText(seconds) + " -i '" + path
                     + "' -frames:v 1 -f rawvideo -pix_fmt yuv420p - | od -An -tu1 -N1");
    return out.empty() ? -1 : std::stoi(out);
}

class LongGroupThumbnail : public LocalFile, public ::testing::WithParamInterface<const char *> {};

} // namespace

// A place far past the one key frame of its group: every frame before it is
// decoded, and the picture is the one ffmpeg shows at that time.
TEST_P(LongGroupThumbnail, shows_the_picture_at_the_time_asked)
{
    const std::string path = longGroupFile(GetParam());
    ASSERT_FALSE(path.empty());
    constexpr double kAt = 9.5;
    const int want = ffmpegLumaAt(path, kAt);
    ASSERT_EQ(want, 16 + 285 % 200) << "ffmpeg's picture at 9.5 s";
    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const uint64_t at = uint64_t(kAt * 1e6);
    KvPlaySetCurPlayedTime(th, at);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    const bool got = kvtest::waitUntil([&] { return thumbs.count() == 1; }, 10000);
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    ASSERT_TRUE(got) << "no picture";
    std::lock_guard<std::mutex> g(thumbs.m);
    EXPECT_EQ(thumbs.got[0].first, at);
    ASSERT_FALSE(thumbs.got[0].second.empty());
    EXPECT_EQ(int(thumbs.got[0].second[0]), want);
}

INSTANTIATE_TEST_SUITE_P(Containers, LongGroupThumbnail, ::testing::Values(".mp4", ".avi"),
                         [](const auto &info) { return std::string(info.param + 1); });

namespace {

// Another writer's file of flat grey pictures, 30 a second, each one's luma
// 16 + its number mod 200 (lossless, no B-frames); `options` are ffmpeg's
// output options (key frame interval, bitstream filter).
std::string greyRampFile(const std::string &name, int seconds, const std::string &options)
{
    const std::string path = rectest::tempPath(name);
    int status = -1;
    const std::string said = rectest::run(
        "ffmpeg -nostdin -v error -y -f lavfi -t " + std::to_string(seconds)
            + " -i \"color=c=gray:s=64x48:r=30,geq=lum='16+mod(N\\,200)':cb=128:cr=128\" -c:v libx264"
              " -preset ultrafast -qp 0 -bf 0 -pix_fmt yuv420p "
            + options + " '" + path + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << said;
    return status == 0 ? path : std::string();
}

// Pictures ffmpeg decodes from `seconds` into the file to its end.
int ffmpegPicturesFrom(const std::string &path, double seconds)
{
    const std::string out = rectest::run("ffmpeg -nostdin -v quiet -ss " + seekText(seconds) + " -i '" + path
                                         + "' -map 0:v -f framecrc - | grep -c '^0,'");
    return out.empty() ? -1 : std::stoi(out);
}

int keyFramesOf(const std::string &path)
{
    const std::string out = rectest::run("ffprobe -v error -select_streams v -show_entries packet=flags -of csv=p=0 '"
                                         + path + "' | grep -c K");
    return out.empty() ? -1 : std::stoi(out);
}

// Places (seconds) asked of a file: those that give no thumbnail before and
// after one that does.
struct DamagedCase {
    const char *name;
    const char *extension;
    int seconds;
    const char *options;
    double before;
    double good;
    double after;
    // ffmpeg decodes no picture from the failing places on: the file's
    // frames there are damaged (else the place lies further past its key
    // frame than thumbnails decode).
    bool damaged;
};
void PrintTo(const DamagedCase &c, std::ostream *os) { *os << c.name; }
class DamagedThumbnail : public LocalFile, public ::testing::WithParamInterface<DamagedCase> {};

} // namespace

// A place whose frames give no picture ends with no thumbnail, after a
// bounded number of frames, and the requests after it are served: the one
// at a good place gets its own picture (what ffmpeg shows there), and one
// failing after it gets nothing, not a picture the decoder kept.
TEST_P(DamagedThumbnail, gives_no_picture_and_serves_the_next_request)
{
    const DamagedCase &c = GetParam();
    const std::string path = greyRampFile(std::string("thumb_damaged_") + c.name + c.extension, c.seconds, c.options);
    ASSERT_FALSE(path.empty());
    const int want = ffmpegLumaAt(path, c.good);
    ASSERT_EQ(want, 16 + int(c.good * 30) % 200) << "ffmpeg's picture at the good place";
    for (const double failing : {c.before, c.after}) {
        if (c.damaged) {
            EXPECT_EQ(ffmpegPicturesFrom(path, failing), 0) << "ffmpeg decodes pictures from " << failing << " s";
        } else {
            // One key frame, its group decoded up to the place by ffmpeg.
            EXPECT_EQ(keyFramesOf(path), 1);
            EXPECT_EQ(ffmpegLumaAt(path, failing), 16 + int(failing * 30) % 200);
        }
    }
    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const auto us = [](double s) { return uint64_t(s * 1e6); };
    KvPlaySetCurPlayedTime(th, us(c.before));
    KvPlaySetCurPlayedTime(th, us(c.good));
    KvPlaySetCurPlayedTime(th, us(c.after));
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    const bool served = kvtest::waitUntil([&] { return thumbs.count() >= 1; }, 10000);
    // The stop returns once every queued request was served.
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    ASSERT_TRUE(served) << "the good place got no picture";
    std::lock_guard<std::mutex> g(thumbs.m);
    ASSERT_EQ(thumbs.got.size(), 1u);
    EXPECT_EQ(thumbs.got[0].first, us(c.good));
    ASSERT_FALSE(thumbs.got[0].second.empty());
    EXPECT_EQ(int(thumbs.got[0].second[0]), want);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedThumbnail,
    ::testing::Values(
        // Every byte but one of two changed in each frame from 2 s on, a key
        // frame every second: the first request reads from a damaged key
        // frame, the last one from a damaged frame after the good place.
        DamagedCase{"avi_slices", ".avi", 12, "-g 30 -bsf:v \"noise=amount='if(gte(pts*tb\\,2)\\,2\\,0)'\"", 5.0, 1.0,
                    3.0, true},
        // One key frame for 40 s: 25 s and 30 s lie more than a group of
        // 10 s at 60 fps past it.
        DamagedCase{"mp4_long_group", ".mp4", 40, "-g 1200", 30.0, 5.0, 25.0, false},
        DamagedCase{"avi_long_group", ".avi", 40, "-g 1200", 30.0, 5.0, 25.0, false}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// The NAL units of an Annex-B payload of the given H.264 types, start codes kept.
std::vector<uint8_t> nalUnitsOf(const rectest::Frame &f, std::initializer_list<int> types)
{
    const uint8_t *p = f.payload();
    const size_t n = f.payloadSize();
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < n; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1)
            starts.push_back(i + 3);
    std::vector<uint8_t> out;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : n;
        const int type = p[starts[k]] & 0x1f;
        if (std::find(types.begin(), types.end(), type) == types.end())
            continue;
        const uint8_t code[] = {0, 0, 0, 1};
        out.insert(out.end(), code, code + 4);
        size_t last = end;
        while (last > starts[k] && p[last - 1] == 0) // the next start code's leading zero
            --last;
        out.insert(out.end(), p + starts[k], p + last);
    }
    return out;
}

rectest::Frame withPayload(const rectest::Frame &like, const std::vector<uint8_t> &payload)
{
    rectest::Frame f;
    f.bytes.assign(like.bytes.begin(), like.bytes.begin() + 40);
    f.bytes.insert(f.bytes.end(), payload.begin(), payload.end());
    f.head().FrameSize = uint32_t(payload.size());
    return f;
}

} // namespace

// A recording whose frames marked as key frames hold only predicted
// pictures (their own key picture lost): the decoder takes each and gives
// no picture. A thumbnail there reads a bounded number of them and ends
// with none: the key frame that comes after more of them is not the
// picture of the time asked. The requests after it are served, a thumbnail
// of the file's one good key frame with that frame's picture; the picture
// of a file's first moment fails on a file of such frames alone, and the
// instance then makes that of a good file.
TEST_F(LocalFile, frames_that_never_give_a_picture_end_a_thumbnail_without_one)
{
    const auto pass = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_EQ(pass.size(), 20u);
    ASSERT_EQ(pass[0].head().frame_type, 'I');
    ASSERT_EQ(pass[10].head().frame_type, 'I');
    const std::vector<uint8_t> sets = nalUnitsOf(pass[0], {7, 8});
    ASSERT_FALSE(sets.empty());
    // More than a thumbnail reads past from the second place asked (400).
    constexpr size_t kBroken = 700;
    std::vector<rectest::Frame> frames;
    std::vector<uint8_t> brokenStream;
    for (size_t i = 0; i < kBroken; ++i) {
        const rectest::Frame &p = pass[1 + i % 9];
        ASSERT_EQ(p.head().frame_type, 'P');
        std::vector<uint8_t> payload = sets;
        payload.insert(payload.end(), p.payload(), p.payload() + p.payloadSize());
        brokenStream.insert(brokenStream.end(), payload.begin(), payload.end());
        frames.push_back(withPayload(p, payload));
        frames.back().head().frame_type = 'I';
    }
    for (size_t j = 10; j < 20; ++j)
        frames.push_back(pass[j]);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].head().FrameNo = uint32_t(i + 1);
        frames[i].head().time_stamp = frames[i].head().time_stamp2 = rectest::kStart + i * rectest::kStep;
    }
    // ffmpeg decodes no picture of the broken frames.
    const std::string raw = rectest::tempPath("thumb_broken.h264");
    {
        FILE *out = std::fopen(raw.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(brokenStream.data(), 1, brokenStream.size(), out), brokenStream.size());
        std::fclose(out);
    }
    EXPECT_EQ(rectest::run("ffmpeg -nostdin -v quiet -f h264 -i '" + raw + "' -f framecrc - | grep -c '^0,'"), "0\n");
    const std::string path = rectest::tempPath("thumb_broken_keys.264");
    ASSERT_TRUE(writeRecordFile(path, frames));
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    ASSERT_EQ(ref.size(), 20u);

    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const uint64_t good = rectest::kStart + kBroken * rectest::kStep;
    KvPlaySetCurPlayedTime(th, rectest::kStart);
    KvPlaySetCurPlayedTime(th, rectest::kStart + 400 * rectest::kStep);
    KvPlaySetCurPlayedTime(th, good);
    KvPlaySetCurPlayedTime(th, rectest::kStart + 5 * rectest::kStep);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    const bool served = kvtest::waitUntil([&] { return thumbs.count() >= 1; }, 10000);
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    ASSERT_TRUE(served) << "the good key frame got no picture";
    {
        std::lock_guard<std::mutex> g(thumbs.m);
        ASSERT_EQ(thumbs.got.size(), 1u);
        EXPECT_EQ(thumbs.got[0].first, good);
        const auto &raw420 = thumbs.got[0].second;
        const size_t stride = raw420.size() / (size_t(h) * 3 / 2);
        std::vector<uint8_t> luma;
        for (int r = 0; r < h; ++r)
            luma.insert(luma.end(), raw420.begin() + long(r * stride), raw420.begin() + long(r * stride + size_t(w)));
        EXPECT_GE(playtest::psnr(luma, std::vector<uint8_t>(ref[10].begin(), ref[10].begin() + long(w * h))), 99);
    }

    // The picture of a file's first moment.
    std::vector<rectest::Frame> brokenOnly(frames.begin(), frames.begin() + long(kBroken));
    const std::string broken = rectest::tempPath("picture_broken_keys.264");
    ASSERT_TRUE(writeRecordFile(broken, brokenOnly));
    const std::string picture = rectest::tempPath("picture_broken_keys.bmp");
    std::remove(picture.c_str());
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    KvFILE_INFOEx info{broken.c_str(), picture.c_str()};
    EXPECT_EQ(KvPlayCreatePicbylocalFile(play, &info), -1);
    EXPECT_EQ(std::fopen(picture.c_str(), "rb"), nullptr) << "a picture was written";
    const std::string fine = writeRecord("picture_after_broken.264", rectest::kStart);
    KvFILE_INFOEx next{fine.c_str(), picture.c_str()};
    EXPECT_EQ(KvPlayCreatePicbylocalFile(play, &next), 0);
    const std::string said = rectest::run("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + picture + "'");
    EXPECT_EQ(said, std::to_string(w) + "," + std::to_string(h) + "\n");
    KvPlayDestroyPlayInstance(play);
}

// Another writer's AVI that keeps its parameter sets in the stream header
// alone: the thumbnails are the pictures ffmpeg shows at their times.
TEST_F(LocalFile, thumbnails_of_an_avi_with_its_parameter_sets_in_its_header)
{
    const std::string path = greyRampFile("thumb_global_header.avi", 4, "-g 30 -flags +global_header");
    ASSERT_FALSE(path.empty());
    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    const double places[] = {2.0, 1.0};
    for (const double s : places)
        KvPlaySetCurPlayedTime(th, uint64_t(s * 1e6));
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    const bool all = kvtest::waitUntil([&] { return thumbs.count() == 2; }, 10000);
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    ASSERT_TRUE(all) << thumbs.count() << " of 2 thumbnails";
    std::lock_guard<std::mutex> g(thumbs.m);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(thumbs.got[i].first, uint64_t(places[i] * 1e6));
        ASSERT_FALSE(thumbs.got[i].second.empty());
        EXPECT_EQ(int(thumbs.got[i].second[0]), ffmpegLumaAt(path, places[i])) << places[i] << " s";
    }
}

namespace {

// A file in one of the forms the player reads, its pictures 25 a second.
struct RuleCase {
    const char *name;
    const char *extension;
    // The project's own record files of the "h264" fixture (key frames at
    // its pictures 0 and 10), or another writer's file that ffmpeg makes
    // (these arguments; its pictures are the reference).
    bool own;
    const char *ffmpeg;
};
void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name; }
class ThumbnailRule : public LocalFile, public ::testing::WithParamInterface<RuleCase> {};

} // namespace

// Every reader gives the thumbnail of the picture at the time asked (the
// last one at or before it), its own record files as those of other
// writers, and a request that lands on the picture just given gets none,
// also with a decoder that reorders pictures. Given the key frame the
// reader landed on, a thumbnail came up to a group early for some readers;
// compared by the frames read, a request after one with B-frames got the
// same picture a second time.
TEST_P(ThumbnailRule, the_picture_at_the_time_asked_once)
{
    const RuleCase &c = GetParam();
    const std::string path = rectest::tempPath(std::string("thumb_rule_") + c.name + c.extension);
    std::string source = playtest::videoFixture("h264");
    if (c.own && !c.ffmpeg) {
        ASSERT_TRUE(playtest::writeH264Record(path, rectest::kStart));
    } else if (c.own) {
        ASSERT_TRUE(copyOfTheFixture(path, c.ffmpeg));
    } else {
        ASSERT_TRUE(playtest::writeOtherWritersMp4(path, c.ffmpeg, 50));
        source = path;
    }
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(source, &w, &h);
    ASSERT_GE(ref.size(), 20u);
    uint64_t start = 0, end = 0;
    {
        KvPlayHandle play = openedOn(path);
        ASSERT_NE(play, nullptr);
        ASSERT_EQ(KvPlayGetPlayFileTimeRange(play, &start, &end), 0);
        KvPlayDestroyPlayInstance(play);
    }
    // Between pictures 12 and 13 (after the key frame of picture 10, or 0),
    // the same again, then picture 3's own time.
    const uint64_t between = start + 12 * rectest::kStep + rectest::kStep / 2;
    const uint64_t at3 = start + 3 * rectest::kStep;
    Thumbs thumbs;
    KvPlayHandle th = thumbnailsOf(path, thumbs);
    ASSERT_NE(th, nullptr);
    for (const uint64_t t : {between, between, at3})
        KvPlaySetCurPlayedTime(th, t);
    ASSERT_EQ(KvPlayStartPlay(th), 0);
    kvtest::waitUntil([&] { return thumbs.count() >= 2; }, 10000);
    // The stop returns once every request was served.
    KvPlayStopPlay(th);
    KvPlayDestroyPlayInstance(th);
    std::lock_guard<std::mutex> g(thumbs.m);
    ASSERT_EQ(thumbs.got.size(), 2u);
    const std::pair<uint64_t, size_t> want[] = {{between, 12}, {at3, 3}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(thumbs.got[i].first, want[i].first) << i;
        const std::vector<uint8_t> luma = thumbnailLuma(thumbs.got[i].second, w, h);
        const size_t k = want[i].second;
        EXPECT_GE(playtest::psnr(luma, std::vector<uint8_t>(ref[k].begin(), ref[k].begin() + long(size_t(w) * size_t(h)))),
                  99)
            << "not picture " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ThumbnailRule,
    ::testing::Values(RuleCase{"private", ".264", true, nullptr}, RuleCase{"own_mp4", ".mp4", true, nullptr},
                      RuleCase{"own_avi", ".avi", true, nullptr},
                      RuleCase{"fragmented_mp4", ".mp4", true, "-movflags frag_keyframe+empty_moov+default_base_moof"},
                      RuleCase{"other_mp4_bframes", ".mp4", false, "-bf 3 -g 25"},
                      RuleCase{"other_avi_bframes", ".avi", false, "-bf 3 -g 25"},
                      RuleCase{"fragmented_mp4_bframes", ".mp4", false,
                               "-bf 3 -g 25 -movflags frag_keyframe+empty_moov+default_base_moof"}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {
// An owner that stops its file play from inside its answer to one message
// (a window that closes as it is told the file could not be read on, a list
// player stopped as it is told the next file starts). The messages it is
// given after that stop returned are kept.
struct StopOnMessage {
    KvPlayHandle play = nullptr;
    std::atomic<unsigned> code{0};
    std::atomic<bool> entered{false}, returned{false};
    std::mutex m;
    std::vector<unsigned> after;  // the messages after the stop returned
    static void cb(unsigned c, void *user)
    {
        auto *self = static_cast<StopOnMessage *>(user);
        if (self->returned) {
            std::lock_guard<std::mutex> g(self->m);
            self->after.push_back(c);
            return;
        }
        if (c != self->code || self->entered.exchange(true))
            return;
        KvPlayStopPlay(self->play);
        self->returned = true;
    }
    std::vector<unsigned> told()
    {
        std::lock_guard<std::mutex> g(m);
        return after;
    }
};

struct StopOnMessageCase {
    const char *name;
    unsigned code;
    // The pictures shown once the play starts again: from the file's start,
    // or from the second file of the list.
    bool list;
    // One frame of the file marked as encrypted, read with no password.
    bool encryptedFrame;
};
void PrintTo(const StopOnMessageCase &c, std::ostream *os) { *os << c.name; }

// The frame head magic of the `n`th frame of a private recording turned into
// that of an encrypted frame (the file read without a password stops there).
void markFrameEncrypted(const std::string &path, int n)
{
    std::FILE *f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::vector<char> bytes(1 << 22);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
    int seen = 0;
    for (size_t i = 0; i + 4 <= size; ++i)
        if (std::memcmp(&bytes[i], "KvFm", 4) == 0 && ++seen == n) {
            ASSERT_EQ(std::fseek(f, long(i), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite("KvFe", 1, 4, f), 4u);
            break;
        }
    std::fclose(f);
    ASSERT_EQ(seen, n) << "the recording has fewer frames";
}

class StopFromInsideFilePlay : public LocalFile, public ::testing::WithParamInterface<StopOnMessageCase> {};

// The stop returns (the reader that tells the message is not waited for by
// the stop made from inside it), the reader ends with it, and the play
// starts again where the reader was.
TEST_P(StopFromInsideFilePlay, a_stop_from_inside_the_readers_message_returns_and_the_play_goes_on_later)
{
    const StopOnMessageCase &c = GetParam();
    const uint64_t secondStart = rectest::kStart + 60ull * 1000000;
    const std::string a = writeRecord(std::string("stop_inside_a_") + c.name + ".264", rectest::kStart);
    if (c.encryptedFrame)
        ASSERT_NO_FATAL_FAILURE(markFrameEncrypted(a, 5));
    StopOnMessage owner;
    owner.code = c.code;
    KvPlayHandle play = KvPlayCreatePlayInstance(0);
    ASSERT_NE(play, nullptr);
    owner.play = play;
    KvPlaySetCallbackMessageEx(play, &StopOnMessage::cb, &owner);
    KvPlaySetPlayWnd(play, &m_window);
    if (c.list) {
        const std::string b = writeRecord(std::string("stop_inside_b_") + c.name + ".264", secondStart);
        std::vector<PlayFileListTextEntry> entries(2);
        std::strncpy(entries[0].path, a.c_str(), sizeof entries[0].path - 1);
        std::strncpy(entries[1].path, b.c_str(), sizeof entries[1].path - 1);
        ASSERT_EQ(KvPlayOpenPlayFileListEx(play, reinterpret_cast<const char *>(entries.data()), 2), 0);
    } else {
        ASSERT_EQ(KvPlayOpenPlayFile(play, a.c_str()), 0);
    }
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 10000)) << "never told " << c.code;
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The instance stays: its stop waits for the reader it is made from.
        ADD_FAILURE() << "the stop from inside the reader's message waited for itself";
        return;
    }
    // A stop and a start from outside wait for the reader to be out, and
    // the play goes on from where it was read to.
    ASSERT_EQ(KvPlayStopPlay(play), 0);
    const size_t before = m_renderers.pictures().size();
    ASSERT_EQ(KvPlayStartPlay(play), 0);
    if (c.list)
        EXPECT_TRUE(kvtest::waitUntil([&] { return shown().count(secondStart + 19 * rectest::kStep) == 1; }, 10000))
            << "the second file did not play to its end";
    else if (c.encryptedFrame)
        EXPECT_TRUE(kvtest::waitUntil(
            [&] {
                const auto t = owner.told();
                return std::find(t.begin(), t.end(), 11u) != t.end();
            },
            10000))
            << "the end of what can be read was not told";
    else
        EXPECT_TRUE(kvtest::waitUntil([&] { return m_renderers.pictures().size() >= before + 3; }, 10000))
            << "nothing played after the stop";
    KvPlayStopPlay(play);
    KvPlayDestroyPlayInstance(play);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, StopFromInsideFilePlay,
    ::testing::Values(StopOnMessageCase{"first_frame_read", 39, false, false},
                      StopOnMessageCase{"next_file_of_the_list", 43, true, false},
                      StopOnMessageCase{"frame_that_cannot_be_read", 36, false, true}),
    [](const auto &info) { return std::string(info.param.name); });
} // namespace
