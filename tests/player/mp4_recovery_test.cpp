// Record files whose writer never closed them (killed in a child process, as
// a crash or a power loss leaves them) are finished by RepairUnfinished so
// that they play what reached the disk; ffprobe and `ffmpeg -f framemd5` are
// the referee, and a finished MP4 must be byte for byte what a close after
// the same frames writes.
#include "RecordTestUtil.h"
#include "KvSmallDisk.h"

#include "mp4/KvMP4RecordFile.h"
#include "mp4/mp4_journal.h"
#include "record/BaseRecordFile.h"
#include "record/DiskSync.h"
#include "record/KvAVIRecordFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <iterator>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace rectest;

namespace recoverytest {

// Journal layout (mp4_journal.h): a 16-byte head, then records of a 4-byte
// head, the payload and a 4-byte check.
constexpr size_t kJournalHead = 16;
constexpr size_t kHeaderRecord = 4 + 8 + 4;
constexpr size_t kTrackRecord = 4 + 28 + 4;
constexpr size_t kSampleRecord = 4 + 69 + 4;

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

long long fileSize(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

struct StreamCase {
    const char *name;
    const char *video;
    int videoType;
    const char *audio; // null: video only
    int audioType;
};

std::vector<Frame> streamFrames(const StreamCase &c)
{
    std::vector<Frame> video = videoFrames(fixture(c.video), c.videoType, kStart, kStep);
    for (Frame &f : video)
        normaliseStartCodes(f);
    if (!c.audio)
        return video;
    const std::vector<Frame> audio = audioFrames(fixture(c.audio), c.audioType, kStart);
    std::vector<Frame> all;
    size_t a = 0;
    for (const Frame &v : video) {
        while (a < audio.size() && audio[a].head().time_stamp <= v.head().time_stamp && !all.empty())
            all.push_back(audio[a++]);
        all.push_back(v);
    }
    return all;
}

// Writes the frames through the record file and closes it.
void writeClosed(const std::string &path, const std::vector<Frame> &frames)
{
    std::remove(path.c_str());
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), false), 0);
    for (const Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        ASSERT_GE(rf.WriteFrame(copy.data(), size), 0);
    }
    ASSERT_EQ(rf.Close(), 0);
}

std::vector<Frame> firstFrames(const std::vector<Frame> &frames, size_t n)
{
    return std::vector<Frame>(frames.begin(), frames.begin() + long(n));
}

size_t videoCount(const std::vector<Frame> &frames)
{
    size_t n = 0;
    for (const Frame &f : frames)
        n += f.head().frame_type != 'A';
    return n;
}

class Mp4Recovery : public ::testing::TestWithParam<StreamCase> {
protected:
    static void SetUpTestSuite() { ffmpeg_load::LoadDll(nullptr); }
};

} // namespace recoverytest
using namespace recoverytest;

TEST_P(Mp4Recovery, killed_writer_file_becomes_the_file_its_close_would_have_written)
{
    const StreamCase c = GetParam();
    const std::vector<Frame> frames = streamFrames(c);
    ASSERT_GT(frames.size(), 10u);
    const std::vector<std::string> sourceMd5 = frameMd5(fixture(c.video), "v");
    for (const size_t n : {frames.size() / 2, frames.size()}) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(n) + " frames");
        const std::vector<Frame> written = firstFrames(frames, n);
        const std::string cut = tempPath(std::string("killed_") + c.name + ".mp4");
        ASSERT_TRUE(writeAndKill(cut, written));
        // As the kill left it: media data without an index, and a journal.
        EXPECT_TRUE(frameMd5(cut, "v").empty());
        ASSERT_TRUE(exists(mp4_journal::path_for(cut)));

        ASSERT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kRepaired);
        EXPECT_FALSE(exists(mp4_journal::path_for(cut)));
        const std::string closed = tempPath(std::string("closed_") + c.name + ".mp4");
        ASSERT_NO_FATAL_FAILURE(writeClosed(closed, written));
        EXPECT_TRUE(slurp(cut) == slurp(closed)) << "the finished file differs from a closed one";
        const std::vector<std::string> got = frameMd5(cut, "v");
        ASSERT_EQ(got.size(), videoCount(written));
        EXPECT_EQ(got, std::vector<std::string>(sourceMd5.begin(), sourceMd5.begin() + long(got.size())));
        if (c.audio) {
            EXPECT_FALSE(packetTimes(cut, "a").empty());
        }

        // The own reader gives the frames back with their heads and times.
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(cut.c_str(), true), 0);
        EXPECT_FALSE(rf.usesGeneralReader());
        uint64_t begin = 0;
        uint64_t end = 0;
        ASSERT_EQ(rf.GetTimeRange(begin, end), 0);
        EXPECT_EQ(begin, kStart);
        EXPECT_GE(end, written.back().head().time_stamp - kStep);

        // Asked again, nothing changes.
        EXPECT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kNothingToRepair);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Mp4Recovery,
                         ::testing::Values(StreamCase{"h264", "h264", 2, nullptr, 0},
                                           StreamCase{"h264_alaw", "h264", 2, "alaw", 1},
                                           StreamCase{"h265_aac", "h265", 8, "aac48k", 10},
                                           StreamCase{"mjpeg_g726", "mjpeg", 4, "g726", 6}),
                         [](const auto &info) { return std::string(info.param.name); });

// What the kill left damaged: the recovered file keeps the frames before the
// damage, exactly as a close after them.
TEST(Mp4RecoveryDamage, a_cut_or_damaged_journal_or_a_cut_sample_ends_the_frames_kept)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::vector<Frame> frames = streamFrames(StreamCase{"h264", "h264", 2, nullptr, 0});
    const size_t n = frames.size();
    struct Case {
        const char *name;
        size_t kept;
        std::function<void(const std::string &media, const std::string &journal)> damage;
    };
    const Case cases[] = {
        {"journal_cut_inside_its_last_record", n - 1,
         [](const std::string &, const std::string &j) {
             std::string b = slurp(j);
             spit(j, b.substr(0, b.size() - 10));
         }},
        {"journal_record_damaged_five_from_the_end", n - 5,
         [](const std::string &, const std::string &j) {
             std::string b = slurp(j);
             b[b.size() - 5 * kSampleRecord + 20] ^= 0x5A;
             spit(j, b);
         }},
        {"last_sample_cut_short", n - 1,
         [&](const std::string &m, const std::string &) {
             std::string b = slurp(m);
             spit(m, b.substr(0, b.size() - frames.back().payloadSize() / 2));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cut = tempPath(std::string("damaged_") + c.name + ".mp4");
        ASSERT_TRUE(writeAndKill(cut, frames));
        c.damage(cut, mp4_journal::path_for(cut));
        ASSERT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kRepaired);
        const std::string closed = tempPath(std::string("damaged_closed_") + c.name + ".mp4");
        ASSERT_NO_FATAL_FAILURE(writeClosed(closed, firstFrames(frames, c.kept)));
        EXPECT_TRUE(slurp(cut) == slurp(closed));
        EXPECT_EQ(frameMd5(cut, "v").size(), c.kept);
    }
}

TEST(Mp4RecoveryDamage, a_journal_without_a_whole_sample_leaves_an_empty_file)
{
    const std::vector<Frame> frames = streamFrames(StreamCase{"h264", "h264", 2, nullptr, 0});
    const std::string cut = tempPath("no_sample.mp4");
    ASSERT_TRUE(writeAndKill(cut, frames));
    const std::string journal = mp4_journal::path_for(cut);
    // Up to the track: the first sample's entry never reached the disk.
    spit(journal, slurp(journal).substr(0, kJournalHead + kHeaderRecord + kTrackRecord));
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kNothingKept);
    EXPECT_EQ(fileSize(cut), 0);
    EXPECT_FALSE(exists(journal));
}

// A killed writer's file finished where the index does not fit behind its
// samples: a disk with no room left (the file system says so), and a file
// that may not grow (RLIMIT_FSIZE: every write of the index fails while
// the file system reports room, round after round). The finish fails, the
// file keeps every sample and its journal, and a later finish with room is
// the file a close after all the frames writes.
class Mp4RecoveryDisk : public ::testing::TestWithParam<const char *> {};

TEST_P(Mp4RecoveryDisk, a_file_whose_index_does_not_fit_keeps_its_samples_and_journal_for_a_later_finish)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    ffmpeg_load::LoadDll(nullptr);
    // The fixture twelve times over, timed on: an index of some 20 KB, more
    // than the room left in the file's last page.
    std::vector<Frame> frames;
    const size_t passFrames = videoFrames(fixture("h264"), 2, kStart, kStep).size();
    for (int k = 0; k < 12; ++k) {
        std::vector<Frame> pass = videoFrames(fixture("h264"), 2, kStart + uint64_t(k) * passFrames * kStep, kStep);
        frames.insert(frames.end(), pass.begin(), pass.end());
    }
    uint32_t number = 0;
    for (Frame &f : frames) {
        f.head().FrameNo = ++number;
        normaliseStartCodes(f);
    }
    const QString disk = QString::fromStdString(::testing::TempDir()) + QStringLiteral("recovery_disk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 16LL << 20, &error)) << error.toStdString();
    const std::string closed = tempPath("recovery_disk_closed.mp4");
    ASSERT_NO_FATAL_FAILURE(writeClosed(closed, frames));
    {
        const char *refusal = GetParam();
        const std::string cut = (disk + QStringLiteral("/cut_") + QLatin1String(refusal) + QStringLiteral(".mp4")).toStdString();
        const std::string journal = mp4_journal::path_for(cut);
        ASSERT_TRUE(writeAndKill(cut, frames));
        const std::string media = slurp(cut);
        const std::string journalBytes = slurp(journal);
        ASSERT_FALSE(journalBytes.empty());
        if (std::string(refusal) == "disk_full") {
            ASSERT_TRUE(kvtest::fillDisk(disk, 0));
            EXPECT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kRepairFailed);
            ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
        } else {
            const pid_t pid = forkWriter();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(4096), rlim_t(4096)};
                setrlimit(RLIMIT_FSIZE, &limit);
                _exit(CBaseRecordFile::RepairUnfinished(cut.c_str()) == CBaseRecordFile::kRepairFailed ? 0 : 2);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed finish is told: " << status;
        }
        // Nothing of the samples went, the journal stays and names them all.
        EXPECT_TRUE(frameMd5(cut, "v").empty());
        EXPECT_EQ(slurp(journal), journalBytes);
        const std::string after = slurp(cut);
        EXPECT_LE(after.size(), media.size());
        EXPECT_TRUE(after == media.substr(0, after.size()));
        ASSERT_EQ(CBaseRecordFile::RepairUnfinished(cut.c_str()), CBaseRecordFile::kRepaired);
        EXPECT_FALSE(exists(journal));
        EXPECT_TRUE(slurp(cut) == slurp(closed)) << "the finished file differs from a closed one";
        EXPECT_EQ(frameMd5(cut, "v").size(), videoCount(frames));
    }
}

INSTANTIATE_TEST_SUITE_P(Refusals, Mp4RecoveryDisk, ::testing::Values("disk_full", "file_size_limit"),
                         [](const auto &info) { return std::string(info.param); });

TEST(Mp4RecoveryDamage, finished_files_and_files_without_a_journal_stay_as_they_are)
{
    const std::vector<Frame> frames = streamFrames(StreamCase{"h264", "h264", 2, nullptr, 0});
    const std::string path = tempPath("finished.mp4");
    ASSERT_NO_FATAL_FAILURE(writeClosed(path, frames));
    // A normal close leaves no journal.
    EXPECT_FALSE(exists(mp4_journal::path_for(path)));
    const std::string before = slurp(path);
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(path.c_str()), CBaseRecordFile::kNothingToRepair);
    EXPECT_TRUE(slurp(path) == before);

    // A journal left beside a finished file (the writer stopped between its
    // close and the journal's removal) goes; the file is not touched.
    const std::string killed = tempPath("finished_killed.mp4");
    ASSERT_TRUE(writeAndKill(killed, frames));
    spit(mp4_journal::path_for(path), slurp(mp4_journal::path_for(killed)));
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(path.c_str()), CBaseRecordFile::kNothingToRepair);
    EXPECT_TRUE(slurp(path) == before);
    EXPECT_FALSE(exists(mp4_journal::path_for(path)));
}

// The other formats: an AVI gets its index from its chunks, a private file
// needs nothing (its reader walks the frames).
TEST(RecordRepair, killed_avi_is_indexed_and_private_files_need_nothing)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    const std::string avi = tempPath("repair_killed.avi");
    std::remove(avi.c_str());
    {
        CKvAVIRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, avi, frames));
    }
    EXPECT_TRUE(packetTimes(avi, "v").size() < frames.size());
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(avi.c_str()), CBaseRecordFile::kRepaired);
    EXPECT_EQ(packetTimes(avi, "v").size(), frames.size());
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(avi.c_str()), CBaseRecordFile::kNothingToRepair);

    // An AVI cut before its header was whole holds nothing a later try could
    // finish; one that cannot be opened may still be.
    const std::string young = tempPath("repair_young.avi");
    spit(young, slurp(avi).substr(0, 20));
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(young.c_str()), CBaseRecordFile::kNothingKept);
    std::remove(young.c_str());
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(young.c_str()), CBaseRecordFile::kRepairFailed);

    const std::string rf = tempPath("repair_killed.rf");
    std::remove(rf.c_str());
    {
        auto writer = CBaseRecordFile::CreateForPath(rf.c_str());
        ASSERT_TRUE(writeInKilledProcess(*writer, rf, frames));
    }
    const std::string before = slurp(rf);
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished(rf.c_str()), CBaseRecordFile::kNothingToRepair);
    EXPECT_TRUE(slurp(rf) == before);
    EXPECT_EQ(CBaseRecordFile::RepairUnfinished("no-extension"), CBaseRecordFile::kRepairFailed);
}

// The AVI and private writers hand their frames to the file in large writes
// at least once a second: a writer killed with a second's frames still held
// keeps every frame written before that second, and its file is finished as
// any other killed recording.
TEST(RecordRepair, killed_avi_and_private_writers_keep_every_frame_before_their_last_second)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    ASSERT_GT(frames.size(), 10u);
    // The clock passes a second as this many frames are written.
    const size_t handed = frames.size() / 2;
    for (const char *kind : {"avi", "rf"}) {
        const std::string path = tempPath(std::string("flush_killed.") + kind);
        std::remove(path.c_str());
        const pid_t pid = forkWriter();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            static int64_t now = 0;
            kvrec::setFlushClock([] { return now; });
            std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
            if (!rf || rf->Open(path.c_str(), false) != 0)
                _exit(1);
            for (size_t i = 0; i < frames.size(); ++i) {
                if (i + 1 == handed)
                    now += kvrec::kFlushIntervalMs;
                std::vector<uint8_t> copy = frames[i].bytes;
                int size = int(copy.size());
                rf->WriteFrame(copy.data(), size);
            }
            raise(SIGKILL);
            _exit(2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kind;
        ASSERT_GE(CBaseRecordFile::RepairUnfinished(path.c_str()), 0) << kind;
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
        ASSERT_EQ(rf->Open(path.c_str(), true), 0) << kind;
        const std::vector<KvFrameHead> heads = readHeads(*rf);
        ASSERT_GE(heads.size(), handed) << kind;
        ASSERT_LE(heads.size(), frames.size()) << kind;
        for (size_t i = 0; i < heads.size(); ++i)
            EXPECT_EQ(heads[i].time_stamp, frames[i].head().time_stamp) << kind << " frame " << i;
    }
}

// An AVI whose held chunks the file cannot all take (a size limit, as a full
// disk): the recording is reported failed, and the file names only the
// chunks it holds whole, in order, none cut off behind them.
TEST(AviFullDisk, a_file_stopped_by_its_size_limit_keeps_its_whole_chunks_in_order)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    size_t media = 0;
    for (Frame &f : frames) {
        normaliseStartCodes(f);
        media += f.payloadSize();
    }
    const std::string path = tempPath("size_limit.avi");
    std::remove(path.c_str());
    const pid_t pid = forkWriter();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(media / 2), rlim_t(media / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        CKvAVIRecordFile rf;
        if (rf.Open(path.c_str(), false) != 0)
            _exit(1);
        _exit(writeThenCloseFails(rf, frames) ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the loss is reported: " << status;

    ASSERT_GE(CBaseRecordFile::RepairUnfinished(path.c_str()), 0);
    const size_t played = packetTimes(path, "v").size();
    EXPECT_GT(played, 1u);
    EXPECT_LT(played, frames.size());
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    const std::vector<KvFrameHead> heads = readHeads(rf);
    ASSERT_EQ(heads.size(), played);
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(heads[i].time_stamp, frames[i].head().time_stamp) << i;
}

// A file that may not grow past a limit (RLIMIT_FSIZE: the writes fail while
// the file system still reports free space, as a disk whose own bookkeeping
// takes more than it said): the recording is reported failed, and the file
// keeps the frames that fit with its index and its frames' heads, so that
// its span is the one it holds.
TEST(Mp4FullDisk, a_file_stopped_by_its_size_limit_keeps_its_frames_and_their_times)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::vector<Frame> frames = streamFrames(StreamCase{"h264", "h264", 2, nullptr, 0});
    size_t media = 0;
    for (const Frame &f : frames)
        media += f.payloadSize();
    const std::string path = tempPath("size_limit.mp4");
    std::remove(path.c_str());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = forkWriter();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(media / 2), rlim_t(media / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        CKvMP4RecordFile rf;
        if (rf.Open(path.c_str(), false) != 0)
            _exit(1);
        const bool failed = writeThenCloseFails(rf, frames);
        uint64_t span[3] = {failed ? 1u : 0u, 0, 0};
        rf.GetTimeRange(span[1], span[2]);
        if (write(pipeFds[1], span, sizeof span) != sizeof span)
            _exit(3);
        _exit(0);
    }
    ::close(pipeFds[1]);
    uint64_t span[3] = {};
    const ssize_t got = read(pipeFds[0], span, sizeof span);
    ::close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(got, ssize_t(sizeof span));
    EXPECT_EQ(span[0], 1u) << "the loss is reported";

    const std::vector<std::string> md5 = frameMd5(path, "v");
    ASSERT_GT(md5.size(), 1u);
    ASSERT_LT(md5.size(), frames.size());
    const std::vector<std::string> want = frameMd5(fixture("h264"), "v");
    EXPECT_EQ(md5, std::vector<std::string>(want.begin(), want.begin() + long(md5.size())));
    // The writer's span is the frames kept, not the frames given.
    EXPECT_EQ(span[1], kStart);
    EXPECT_EQ(span[2], frames[md5.size() - 1].head().time_stamp);
    // The frames' heads are in the file: the own reader gives the same span.
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    EXPECT_FALSE(rf.usesGeneralReader());
    uint64_t begin = 0;
    uint64_t end = 0;
    ASSERT_EQ(rf.GetTimeRange(begin, end), 0);
    EXPECT_EQ(begin, span[1]);
    EXPECT_EQ(end, span[2]);
}
