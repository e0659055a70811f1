// Pictures of a record file's first moment and conversion between record
// formats, with ffmpeg/ffprobe as referee for what was written.
#include "PlayTestUtil.h"

#include "KvPlayer.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "play/LocalFilePlay.h"
#include "record/BaseRecordFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include <unistd.h>

namespace {

std::vector<uint8_t> readAllOfConversion(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// The H.264 fixture written through the record-file entry points (once per name).
std::string writeRecord(const std::string &name)
{
    const std::string path = rectest::tempPath(name);
    if (!readAllOfConversion(path).empty())
        return path;
    EXPECT_TRUE(playtest::writeH264Record(path, rectest::kStart));
    return path;
}

struct Progress {
    std::mutex m;
    std::vector<int> values;
    static void cb(int value, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        std::lock_guard<std::mutex> g(self->m);
        self->values.push_back(value);
    }
    std::vector<int> get()
    {
        std::lock_guard<std::mutex> g(m);
        return values;
    }
    bool done()
    {
        const auto v = get();
        return !v.empty() && v.back() == 100;
    }
    // Told complete (100) or failed (-1).
    bool ended()
    {
        const auto v = get();
        return !v.empty() && (v.back() == 100 || v.back() == -1);
    }
};

class Convert : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvPlayInitPlayLib(4, 0, nullptr);
        m_play = KvPlayCreatePlayInstance(0);
        ASSERT_NE(m_play, nullptr);
    }
    void TearDown() override { KvPlayDestroyPlayInstance(m_play); }
    std::string file(const std::string &name) { return QDir(m_dir.path()).filePath(name.c_str()).toStdString(); }
    // Copies source into target and waits until the copy is told complete
    // or failed (progress gets what cb is told); what it told, empty when it
    // did not start or end.
    std::vector<int> copied(const std::string &source, const std::string &target, Progress &progress, void *user,
                            void (*cb)(int, void *))
    {
        if (KvPlayConvertFileStart(m_play, source.c_str(), target.c_str(), user, cb) != 0)
            return {};
        const bool ended = kvtest::waitUntil([&] { return progress.ended(); }, 60000);
        EXPECT_EQ(KvPlayConvertFileStop(m_play), 0);
        return ended ? progress.get() : std::vector<int>{};
    }
    std::vector<int> copied(const std::string &source, const std::string &target)
    {
        Progress progress;
        return copied(source, target, progress, &progress, &Progress::cb);
    }

    QTemporaryDir m_dir;
    KvPlayHandle m_play = nullptr;
};

class PictureOfFile : public Convert, public ::testing::WithParamInterface<const char *> {};

TEST_P(PictureOfFile, shows_the_first_frame_as_ffmpeg_decodes_it)
{
    const std::string source = writeRecord(std::string("first_picture.") + GetParam());
    const std::string picture = file("first.png");
    KvFILE_INFOEx info{source.c_str(), picture.c_str()};
    ASSERT_EQ(KvPlayCreatePicbylocalFile(m_play, &info), 0);

    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(playtest::videoFixture("h264"), &w, &h);
    ASSERT_FALSE(ref.empty());
    EXPECT_EQ(trimmed(rectest::run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                   picture + "'")),
              "png," + std::to_string(w) + "," + std::to_string(h));
    // Brightness of the written picture against the first decoded frame (colour
    // conversion both ways costs a little precision).
    const std::string gray = picture + ".gray";
    rectest::run("ffmpeg -v error -y -i '" + picture + "' -f rawvideo -pix_fmt gray '" + gray + "'");
    const std::vector<uint8_t> y = readAllOfConversion(gray);
    const std::vector<uint8_t> refY(ref[0].begin(), ref[0].begin() + size_t(w) * h);
    EXPECT_GE(playtest::psnr(y, refY), 30.0);
    // The file is closed again: the instance has nothing open.
    uint64_t b = 0, e = 0;
    EXPECT_EQ(KvPlayGetPlayFileTimeRange(m_play, &b, &e), -1);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureOfFile, ::testing::Values("264", "mp4", "avi"));

// Another writer's MP4 whose times start an hour in (without B-frames): its
// picture is made from its first picture, where its range starts.
TEST_F(Convert, picture_of_a_file_whose_times_start_far_from_0)
{
    const std::string source = file("hour_in.mp4");
    int status = -1;
    rectest::run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -frames:v 20 -c:v libx264 -g 10 "
                 "-pix_fmt yuv420p -bf 0 -output_ts_offset 3600 '" + source + "' 2>&1",
                 &status);
    ASSERT_EQ(status, 0);
    const std::string picture = file("hour_in.png");
    KvFILE_INFOEx info{source.c_str(), picture.c_str()};
    ASSERT_EQ(KvPlayCreatePicbylocalFile(m_play, &info), 0);
    EXPECT_EQ(trimmed(rectest::run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                   picture + "'")),
              "png,160,120");
}

// Another writer's MP4 with B-frames, as x264 writes by default: the
// decoder gives its first picture out only after several frames. The
// picture is that first picture as ffmpeg decodes it, wherever the file's
// times start and however it is laid out.
struct OtherWriterCase {
    const char *name;
    const char *args;
};

void PrintTo(const OtherWriterCase &c, std::ostream *os) { *os << c.name; }

class PictureOfOtherWritersFile : public Convert, public ::testing::WithParamInterface<OtherWriterCase> {};

TEST_P(PictureOfOtherWritersFile, is_its_first_picture)
{
    const OtherWriterCase &c = GetParam();
    const std::string source = file(std::string(c.name) + ".mp4");
    ASSERT_TRUE(playtest::writeOtherWritersMp4(source, c.args));
    const std::string picture = file(std::string(c.name) + ".png");
    KvFILE_INFOEx info{source.c_str(), picture.c_str()};
    ASSERT_EQ(KvPlayCreatePicbylocalFile(m_play, &info), 0);
    EXPECT_EQ(trimmed(rectest::run("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '" +
                                   picture + "'")),
              "png,160,120");
    const std::string gray = picture + ".gray";
    rectest::run("ffmpeg -v error -y -i '" + picture + "' -f rawvideo -pix_fmt gray '" + gray + "'");
    const std::vector<uint8_t> y = readAllOfConversion(gray);
    ASSERT_EQ(y.size(), size_t(160 * 120));
    // Nearest the first picture of the first four by far (the colour
    // conversions both ways through the PNG cost about 2 dB more on this
    // source's fine colour detail than on the fixture's).
    int w = 0, h = 0;
    const auto ref = playtest::referenceI420(source, &w, &h);
    ASSERT_GE(ref.size(), 4u);
    const auto luma = [&](size_t n) { return std::vector<uint8_t>(ref[n].begin(), ref[n].begin() + long(y.size())); };
    const double toFirst = playtest::psnr(y, luma(0));
    EXPECT_GE(toFirst, 27.0);
    for (size_t n = 1; n < 4; ++n)
        EXPECT_GT(toFirst, playtest::psnr(y, luma(n)) + 3.0) << "as near picture " << n << " as the first";
    // The file is closed again.
    uint64_t b = 0, e = 0;
    EXPECT_EQ(KvPlayGetPlayFileTimeRange(m_play, &b, &e), -1);
}

INSTANTIATE_TEST_SUITE_P(
    BFrames, PictureOfOtherWritersFile,
    ::testing::Values(OtherWriterCase{"x264_defaults", ""},
                      OtherWriterCase{"x264_defaults_an_hour_in", "-output_ts_offset 3600"},
                      OtherWriterCase{"three_b_frames_an_hour_in", "-bf 3 -g 12 -output_ts_offset 3600"},
                      OtherWriterCase{"fragmented", "-movflags frag_keyframe+empty_moov"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Convert, picture_refusals)
{
    const std::string source = writeRecord("refusal_picture.264");
    std::vector<uint8_t> whole = readAllOfConversion(source);
    // Cut inside its first frame: no frame is whole.
    const std::string truncated = file("truncated.264");
    {
        std::ofstream out(truncated, std::ios::binary);
        out.write(reinterpret_cast<const char *>(whole.data()), 56 + 60);
    }
    const std::string garbage = file("garbage.mp4");
    std::ofstream(garbage, std::ios::binary) << "not a record file at all";
    const std::string missingDir = file("no/such/dir/p.png");
    const std::string good = file("ok.bmp");
    struct Case {
        const char *what;
        const char *source;
        const char *picture;
    };
    const Case cases[] = {
        {"null source", nullptr, good.c_str()},
        {"missing source", "/nonexistent/x.264", good.c_str()},
        {"source without dot", "/tmp/nodot", good.c_str()},
        {"truncated source", truncated.c_str(), good.c_str()},
        {"garbage source", garbage.c_str(), good.c_str()},
        {"null picture", source.c_str(), nullptr},
        {"picture without dot", source.c_str(), "/tmp/nodot"},
        {"picture folder missing", source.c_str(), missingDir.c_str()},
    };
    for (const Case &c : cases) {
        KvFILE_INFOEx info{c.source, c.picture};
        EXPECT_EQ(KvPlayCreatePicbylocalFile(m_play, &info), -1) << c.what;
        uint64_t b = 0, e = 0;
        EXPECT_EQ(KvPlayGetPlayFileTimeRange(m_play, &b, &e), -1) << c.what;
    }
    EXPECT_EQ(KvPlayCreatePicbylocalFile(m_play, nullptr), -1);
    // Cut to a third, it still holds its first pictures (its frames are
    // walked, its index lost with its end): the picture is made.
    const std::string third = file("third.264");
    {
        std::ofstream out(third, std::ios::binary);
        out.write(reinterpret_cast<const char *>(whole.data()), std::streamsize(whole.size() / 3));
    }
    KvFILE_INFOEx cut{third.c_str(), good.c_str()};
    EXPECT_EQ(KvPlayCreatePicbylocalFile(m_play, &cut), 0);
    KvFILE_INFOEx info{source.c_str(), good.c_str()};
    EXPECT_EQ(KvPlayCreatePicbylocalFile(nullptr, &info), -1);
    // Other kinds do not make pictures of files.
    KvPlayHandle stream = KvPlayCreatePlayInstance(2);
    EXPECT_EQ(KvPlayCreatePicbylocalFile(stream, &info), -1);
    KvPlayDestroyPlayInstance(stream);
    // After all that the instance still works.
    EXPECT_EQ(KvPlayCreatePicbylocalFile(m_play, &info), 0);
    const std::vector<uint8_t> bmp = readAllOfConversion(good);
    ASSERT_GE(bmp.size(), 2u);
    EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM");
}

struct Target {
    const char *source;
    const char *target;
};

class ConvertFormats : public Convert, public ::testing::WithParamInterface<Target> {};

TEST_P(ConvertFormats, copies_every_frame_and_reports_tenths_up_to_100)
{
    const std::string source = writeRecord(std::string("convert_src.") + GetParam().source);
    const std::string target = file(std::string("converted.") + GetParam().target);
    Progress progress;
    ASSERT_EQ(KvPlayConvertFileStart(m_play, source.c_str(), target.c_str(), &progress, &Progress::cb), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return progress.done(); }, 20000));
    EXPECT_EQ(KvPlayConvertFileStop(m_play), 0);

    const auto values = progress.get();
    EXPECT_LE(values.size(), 12u);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i] % 10, 0) << i;
        if (i > 0) {
            EXPECT_GE(values[i], values[i - 1]) << i;
        }
    }

    // The converted file holds the same pictures: decoded by ffmpeg where it
    // can read the format, and by the time range otherwise.
    KvPlayGetFileInfoParam info{};
    std::strncpy(info.path, target.c_str(), sizeof info.path - 1);
    ASSERT_EQ(KvPlayGetFileInfo(&info), 0);
    EXPECT_EQ(info.start_time, rectest::kStart);
    if (std::strcmp(GetParam().target, "264") != 0) {
        EXPECT_EQ(rectest::frameMd5(target, "v"), rectest::frameMd5(playtest::videoFixture("h264"), "v"));
    } else {
        EXPECT_GE(info.end_time, rectest::kStart + 10 * rectest::kStep);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ConvertFormats,
                         ::testing::Values(Target{"264", "mp4"}, Target{"264", "avi"}, Target{"mp4", "avi"},
                                           Target{"avi", "264"}),
                         [](const ::testing::TestParamInfo<Target> &i) {
                             return std::string("from_") + i.param.source + "_to_" + i.param.target;
                         });

// An owner that stops the copy from inside its first progress report (a
// cancel taken as the progress is shown): the stop returns, the copy tells
// nothing more, and the instance copies again afterwards.
struct StopAtFirstReport {
    KvPlayHandle play = nullptr;
    std::atomic<bool> entered{false}, returned{false};
    Progress after;  // the reports after the stop
    static void cb(int value, void *user)
    {
        auto *self = static_cast<StopAtFirstReport *>(user);
        if (self->entered.exchange(true)) {
            Progress::cb(value, &self->after);
            return;
        }
        EXPECT_EQ(KvPlayConvertFileStop(self->play), 0);
        self->returned = true;
    }
};

TEST_F(Convert, a_stop_from_inside_a_progress_report_returns_and_the_copy_ends)
{
    const std::string source = writeRecord("stop_inside_convert.264");
    StopAtFirstReport owner;
    owner.play = m_play;
    ASSERT_EQ(KvPlayConvertFileStart(m_play, source.c_str(), file("stopped.mp4").c_str(), &owner,
                                     &StopAtFirstReport::cb),
              0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return owner.entered.load(); }, 20000)) << "no report";
    if (!kvtest::waitUntil([&] { return owner.returned.load(); }, 10000)) {
        // The instance stays: its stop waits for the copy it is made from.
        ADD_FAILURE() << "the stop from inside the report waited for itself";
        return;
    }
    // A stop from outside waits for the copy to be gone.
    EXPECT_EQ(KvPlayConvertFileStop(m_play), 0);
    EXPECT_EQ(owner.after.get(), std::vector<int>{}) << "the stopped copy went on telling";
    const auto values = copied(source, file("again.mp4"));
    ASSERT_FALSE(values.empty()) << "the second copy did not end";
    EXPECT_EQ(values.back(), 100);
}

TEST_F(Convert, start_refusals_leave_no_file_open)
{
    const std::string source = writeRecord("refusal_convert.264");
    const std::string target = file("t.mp4");
    Progress p;
    struct Case {
        const char *what;
        const char *source;
        const char *target;
        bool withCallback;
    };
    const Case cases[] = {
        {"null source", nullptr, target.c_str(), true},
        {"empty source", "", target.c_str(), true},
        {"null target", source.c_str(), nullptr, true},
        {"empty target", source.c_str(), "", true},
        {"no callback", source.c_str(), target.c_str(), false},
        {"missing source", "/nonexistent/a.264", target.c_str(), true},
        {"target without dot", source.c_str(), "/tmp/nodot", true},
        {"target folder missing", source.c_str(), "/nonexistent/dir/t.mp4", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KvPlayConvertFileStart(m_play, c.source, c.target, &p, c.withCallback ? &Progress::cb : nullptr),
                  -1)
            << c.what;
        uint64_t b = 0, e = 0;
        EXPECT_EQ(KvPlayGetPlayFileTimeRange(m_play, &b, &e), -1) << c.what;
    }
    EXPECT_TRUE(p.get().empty());
    EXPECT_EQ(KvPlayConvertFileStop(m_play), 0); // nothing running
    EXPECT_EQ(KvPlayConvertFileStart(nullptr, source.c_str(), target.c_str(), &p, &Progress::cb), -1);
    EXPECT_EQ(KvPlayConvertFileStop(nullptr), -1);
}

TEST_F(Convert, stop_and_destruction_during_a_conversion_end_it_cleanly)
{
    const std::string source = writeRecord("stop_convert.264");
    for (int round = 0; round < 3; ++round) {
        Progress p;
        KvPlayHandle play = KvPlayCreatePlayInstance(0);
        const std::string target = file("stopped" + std::to_string(round) + ".avi");
        ASSERT_EQ(KvPlay264ToAviStart(play, source.c_str(), target.c_str(), &p, &Progress::cb), 0);
        if (round == 0) {
            EXPECT_EQ(KvPlay264ToAviStop(play), 0);
            // Idle again: a new conversion may start.
            ASSERT_EQ(KvPlayConvertFileStart(play, source.c_str(), target.c_str(), &p, &Progress::cb), 0);
            ASSERT_TRUE(kvtest::waitUntil([&] { return p.done(); }, 20000));
        }
        KvPlayDestroyPlayInstance(play); // waits for a conversion still running
    }
}

TEST_F(Convert, destruction_just_as_a_conversion_ends_waits_for_its_task)
{
    // The task closes its files after its last report: a destruction in that
    // moment must still wait for the task to leave the instance.
    const std::string source = writeRecord("ending_convert.264");
    for (int round = 0; round < 8; ++round) {
        Progress p;
        KvPlayHandle play = KvPlayCreatePlayInstance(0);
        const std::string target = file("ending" + std::to_string(round) + ".avi");
        ASSERT_EQ(KvPlayConvertFileStart(play, source.c_str(), target.c_str(), &p, &Progress::cb), 0);
        ASSERT_TRUE(kvtest::waitUntil([&] { return p.done(); }, 20000));
        if (round % 2)
            EXPECT_EQ(KvPlayConvertFileStop(play), 0);
        KvPlayDestroyPlayInstance(play);
    }
}

// A file whose frames carry three-byte start codes (written by a writer that
// left them as the camera sent them) converts into frames with four-byte ones.
TEST_F(Convert, three_byte_start_codes_come_out_as_four_byte_ones)
{
    auto frames = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GE(frames.size(), 10u);
    for (auto &f : frames)
        rectest::normaliseStartCodes(f);
    const std::string source = file("three_byte_codes.264");
    {
        auto writer = CBaseRecordFile::CreateForPath(source.c_str());
        ASSERT_EQ(writer->Open(source.c_str(), false), 0);
        for (const auto &f : frames) {
            // Every 00 00 00 01 of the standard form becomes 00 00 01.
            std::vector<uint8_t> b(f.bytes.begin(), f.bytes.begin() + 40);
            for (size_t i = 40; i < f.bytes.size(); ++i) {
                if (i + 3 < f.bytes.size() && f.bytes[i] == 0 && f.bytes[i + 1] == 0 && f.bytes[i + 2] == 0 &&
                    f.bytes[i + 3] == 1)
                    continue;
                b.push_back(f.bytes[i]);
            }
            reinterpret_cast<KvFrameHead *>(b.data())->FrameSize = uint32_t(b.size() - 40);
            ASSERT_LT(b.size(), f.bytes.size());
            int size = int(b.size());
            ASSERT_EQ(writer->WriteFrame(b.data(), size), 0);
        }
        writer->Close();
    }
    const std::string target = file("four_byte_codes.264");
    Progress progress;
    ASSERT_EQ(KvPlayConvertFileStart(m_play, source.c_str(), target.c_str(), &progress, &Progress::cb), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return progress.done(); }, 20000));
    EXPECT_EQ(KvPlayConvertFileStop(m_play), 0);

    auto reader = CBaseRecordFile::CreateForPath(target.c_str());
    ASSERT_EQ(reader->Open(target.c_str(), true), 0);
    std::vector<uint8_t> back(2 * 1024 * 1024);
    for (size_t n = 0; n < frames.size(); ++n) {
        int size = int(back.size());
        ASSERT_EQ(reader->ReadFrame(back.data(), size), 0) << n;
        const auto *h = reinterpret_cast<const KvFrameHead *>(back.data());
        const std::vector<uint8_t> payload(back.begin() + 40, back.begin() + 40 + long(h->FrameSize));
        const std::vector<uint8_t> expected(frames[n].bytes.begin() + 40, frames[n].bytes.end());
        EXPECT_EQ(payload, expected) << n;
    }
}

} // namespace

// A copy is complete only once its target is closed: an MP4 keeps up to
// 512 KiB in its cache and writes its index at the close, so a disk that
// takes all but the last few hundred KiB of the copy takes every frame and
// fails only the close. The copy is then told failed, never complete.
// A record file of a couple of MiB in the format its name's extension chooses.
void writeLargeSource(const std::string &path)
{
    const std::vector<rectest::Frame> pass =
        rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    std::vector<rectest::Frame> frames = rectest::repeated(pass, size_t(2) << 20);
    for (rectest::Frame &f : frames)
        rectest::normaliseStartCodes(f);
    auto writer = CBaseRecordFile::CreateForPath(path.c_str());
    ASSERT_EQ(writer->Open(path.c_str(), false), 0);
    for (const rectest::Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        ASSERT_EQ(writer->WriteFrame(copy.data(), size), 0);
    }
    ASSERT_EQ(writer->Close(), 0);
}

TEST_F(Convert, a_copy_whose_disk_fills_at_its_close_is_told_failed_not_complete)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // A source of a couple of MiB in the private format.
    const std::string source = file("large_source.264");
    ASSERT_NO_FATAL_FAILURE(writeLargeSource(source));
    for (const char *suffix : {"mp4", "avi", "264"}) {
        SCOPED_TRACE(suffix);
        // The whole copy on a disk with room.
        const std::string whole = file(std::string("whole.") + suffix);
        const std::vector<int> complete = copied(source, whole);
        ASSERT_FALSE(complete.empty());
        ASSERT_EQ(complete.back(), 100);
        const qint64 size = QFileInfo(QString::fromStdString(whole)).size();
        ASSERT_GT(size, qint64(1) << 20);
        // A disk that takes all of it but the last 300 KiB.
        const QString disk = QString::fromStdString(::testing::TempDir()) + QStringLiteral("copy_disk_") + suffix;
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 2 * size, &error)) << error.toStdString();
        ASSERT_TRUE(kvtest::fillDisk(disk, size - 300 * 1024));
        const std::string target = (disk + QStringLiteral("/copy.") + suffix).toStdString();
        const std::vector<int> told = copied(source, target);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), -1);
        EXPECT_EQ(std::count(told.begin(), told.end(), 100), 0) << "told complete";
    }
}

namespace {

// Progress of a copy whose source is cut to half its size under the reader
// once the first frames are copied, as a removable disk pulled mid-copy or a
// failing sector loses the rest of it.
struct CutSource {
    Progress progress;
    std::string path;
    std::atomic<bool> cut{false};
    static void cb(int value, void *user)
    {
        auto *self = static_cast<CutSource *>(user);
        if (!self->cut.exchange(true)) {
            const QFileInfo info(QString::fromStdString(self->path));
            EXPECT_EQ(::truncate(self->path.c_str(), off_t(info.size() / 2)), 0);
        }
        Progress::cb(value, &self->progress);
    }
};

// The readers stop alike at their file's end and at a read that fails; a
// copy whose source could not be read to its end is told failed (-1), not
// complete (100), whatever the format and its reader: the private one, the
// client's own MP4 and AVI readers, and the general reader of another
// writer's MP4.
TEST_F(Convert, a_copy_whose_source_cannot_be_read_to_its_end_is_told_failed_not_complete)
{
    const std::string own = file("whole.264");
    ASSERT_NO_FATAL_FAILURE(writeLargeSource(own));
    std::vector<std::string> sources{own};
    for (const char *suffix : {"mp4", "avi"}) {
        const std::string copy = file(std::string("whole.") + suffix);
        const std::vector<int> whole = copied(own, copy);
        ASSERT_FALSE(whole.empty());
        ASSERT_EQ(whole.back(), 100);
        sources.push_back(copy);
    }
    const std::string foreign = file("ffmpeg.mp4");
    int status = -1;
    rectest::run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25 -t 6 -vf noise=alls=30:allf=t -c:v libx264 "
                 "-bf 0 -g 25 -pix_fmt yuv420p '" + foreign + "'",
                 &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(QFileInfo(QString::fromStdString(foreign)).size(), qint64(256) << 10);
    sources.push_back(foreign);
    for (const std::string &whole : sources) {
        SCOPED_TRACE(whole);
        const std::string suffix = whole.substr(whole.rfind('.'));
        const std::string source = file("cut_source" + suffix);
        QFile::remove(QString::fromStdString(source));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(whole), QString::fromStdString(source)));
        const std::string target = file(std::string("cut_copy") + (suffix == ".264" ? ".mp4" : ".264"));
        // Read to its end, the same source is copied whole.
        const std::vector<int> uncut = copied(source, target);
        ASSERT_FALSE(uncut.empty());
        EXPECT_EQ(uncut.back(), 100);
        CutSource run;
        run.path = source;
        const std::vector<int> told = copied(source, target, run.progress, &run, &CutSource::cb);
        ASSERT_TRUE(run.cut);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), -1) << ::testing::PrintToString(told);
        EXPECT_EQ(std::count(told.begin(), told.end(), 100), 0) << "told complete";
    }
}

} // namespace
