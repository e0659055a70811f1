// AVI record files: ffprobe/ffmpeg check what is written, the own reader gives
// frames back with their heads, foreign files go through the general reader.
#include "GeneralReaderLog.h"
#include "RecordTestUtil.h"

#include "mp4/KvMP4RecordFile.h"
#include "record/KvAVIRecordFile.h"
#include "record/avilib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

using namespace rectest;

namespace {
class AviVideoWriter : public ::testing::TestWithParam<VideoCase> {};

std::string writeAvi(const std::string &name, const std::vector<Frame> &frames)
{
    const std::string out = tempPath(name);
    std::remove(out.c_str());
    CKvAVIRecordFile rf;
    EXPECT_EQ(rf.Open(out.c_str(), false), 0);
    for (const Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        EXPECT_GE(rf.WriteFrame(copy.data(), size), 0);
    }
    EXPECT_EQ(rf.Close(), 0);
    return out;
}
} // namespace

TEST_P(AviVideoWriter, file_has_every_frame_evenly_timed_and_decodes_like_the_source)
{
    const VideoCase c = GetParam();
    std::vector<Frame> frames = videoFrames(fixture(c.fixture), c.encodeType, kStart, kStep);
    ASSERT_GT(frames.size(), 10u);
    if (kvframe::isVideoNalCodec(c.encodeType))
        for (Frame &f : frames)
            normaliseStartCodes(f);
    const std::string out = writeAvi(std::string("out_") + c.name + ".avi", frames);
    EXPECT_EQ(codecName(out, "v"), c.codec);
    const std::vector<double> t = packetTimes(out, "v");
    ASSERT_EQ(t.size(), frames.size());
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_NEAR(t[i] - t[i - 1], 0.04, 1e-6);
    EXPECT_EQ(frameMd5(out, "v"), frameMd5(fixture(c.fixture), "v"));

    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    EXPECT_FALSE(rf.usesGeneralReader());
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (size_t i = 0; i < frames.size(); ++i) {
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0) << i;
        ASSERT_EQ(size_t(size), frames[i].bytes.size());
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[i].bytes.data(), frames[i].bytes.size())) << i;
    }
    int size = int(buf.size());
    EXPECT_EQ(rf.ReadFrame(buf.data(), size), -1);
    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, frames.back().head().time_stamp);
    // Seeking just after each key frame lands on it.
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].head().frame_type != 'I')
            continue;
        ASSERT_EQ(rf.SeekByTime(frames[i].head().time_stamp + 1), 0);
        size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        EXPECT_EQ(reinterpret_cast<KvFrameHead *>(buf.data())->FrameNo, frames[i].head().FrameNo);
    }
    EXPECT_EQ(rf.GetKeyFrameCount(), 0);
    EXPECT_EQ(rf.SeekByKeyFrameIndex(0), -1);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AviVideoWriter,
                         ::testing::Values(VideoCase{"h264", "h264", 2, "h264"}, VideoCase{"h265", "h265", 8, "hevc"},
                                           VideoCase{"mjpeg", "mjpeg", 4, "mjpeg"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AviWriter, audio_packs_become_chunks_and_come_back_with_their_heads)
{
    std::vector<Frame> video = videoFrames(fixture("h264"), 2, kStart, kStep);
    std::vector<Frame> audio = audioFrames(fixture("alaw"), 1, kStart + 1);
    std::vector<Frame> all;
    size_t a = 0;
    for (const Frame &v : video) {
        while (a < audio.size() && audio[a].head().time_stamp < v.head().time_stamp)
            all.push_back(audio[a++]);
        all.push_back(v);
    }
    // Every audio frame holds 2 packs of 160 bytes (with their pack headers).
    for (Frame &f : all)
        if (f.head().frame_type == 'A')
            f.head().AudioHead.PackLen = 160;
    const std::string out = writeAvi("out_audio.avi", all);
    EXPECT_EQ(codecName(out, "a"), "pcm_alaw");
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    size_t audioFrames = 0;
    int size = int(buf.size());
    while (rf.ReadFrame(buf.data(), size) == 0) {
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        if (h->frame_type == 'A') {
            EXPECT_EQ(size, 40 + 160);
            ++audioFrames;
        }
        size = int(buf.size());
    }
    EXPECT_EQ(audioFrames, 2 * a);
}

// Files written in the older form keep a copy of each video frame's head at
// the end of its chunk: the reader gives the decoder the payload alone, as it
// does for chunks written without the copy.
TEST(AviReader, a_chunk_that_ends_with_a_copy_of_its_head_gives_the_payload_alone)
{
    const std::vector<Frame> video = videoFrames(fixture("h264"), 2, kStart, kStep);
    ASSERT_GT(video.size(), 4u);
    const std::string out = tempPath("head_copy.avi");
    std::remove(out.c_str());
    avi_file *a = AVI_open_output_file(out.c_str());
    ASSERT_NE(a, nullptr);
    AVI_set_video(a, video[0].head().video.width, video[0].head().video.height, 25, "H264", 12);
    for (size_t i = 0; i < video.size(); ++i) {
        const Frame &f = video[i];
        std::vector<uint8_t> chunk(f.payload(), f.payload() + f.payloadSize());
        // Every other frame in the older form: payload, then the head again.
        if (i % 2 == 0)
            chunk.insert(chunk.end(), f.bytes.begin(), f.bytes.begin() + 40);
        ASSERT_EQ(AVI_write_frame(a, chunk.data(), long(chunk.size()), f.head().frame_type == 'I', f.bytes.data(), 40),
                  0);
    }
    ASSERT_EQ(AVI_close(a), 0);

    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    EXPECT_FALSE(rf.usesGeneralReader());
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (size_t i = 0; i < video.size(); ++i) {
        SCOPED_TRACE(i);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        EXPECT_EQ(h->FrameSize, video[i].payloadSize());
        ASSERT_EQ(size_t(size), 40 + video[i].payloadSize());
        EXPECT_EQ(0, std::memcmp(buf.data() + 40, video[i].payload(), video[i].payloadSize()));
    }
}

TEST(AviGeneralReader, reads_an_ffmpeg_made_file_with_each_codec_kept)
{
    ffmpeg_load::LoadDll(nullptr);
    struct Case {
        const char *fixture;
        int encode;
    };
    for (const Case &c : {Case{"h264", 2}, Case{"mjpeg", 4}}) {
        const std::string path = tempPath(std::string("ff_") + c.fixture + ".avi");
        int status = 0;
        run("ffmpeg -nostdin -loglevel error -y -i " + fixture(c.fixture) + " -c copy " + path, &status);
        ASSERT_EQ(status, 0);
        const size_t n = videoFrames(fixture(c.fixture), c.encode, 0, kStep).size();
        CKvAVIRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true), 0);
        EXPECT_TRUE(rf.usesGeneralReader());
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        size_t frames = 0;
        int size = int(buf.size());
        while (rf.ReadFrame(buf.data(), size) == 0) {
            EXPECT_EQ(reinterpret_cast<KvFrameHead *>(buf.data())->encode_type, c.encode);
            ++frames;
            size = int(buf.size());
        }
        EXPECT_EQ(frames, n);
        uint64_t s = 1, e = 0;
        EXPECT_EQ(rf.GetTimeRange(s, e), 0);
        EXPECT_EQ(s, 0u);
        EXPECT_GT(e, 0u);
    }
}

namespace {
// Overwrites with random bytes the data of the file's first video chunk, or
// of every video chunk that carries the stream's parameters (an H.264
// sequence parameter set).
void damageVideoChunks(const std::string &path, bool everyWithParameters)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), {});
    }
    const size_t movi = bytes.find("movi");
    ASSERT_NE(movi, std::string::npos);
    static const std::string sps("\0\0\1\x67", 4);
    int damaged = 0;
    uint32_t seed = 3;
    for (size_t at = movi + 4; at + 8 <= bytes.size();) {
        uint32_t len = 0;
        std::memcpy(&len, bytes.data() + at + 4, 4);
        if (at + 8 + len > bytes.size())
            break;
        const bool video = bytes.compare(at, 4, "00dc") == 0 || bytes.compare(at, 4, "00db") == 0;
        const bool chosen = video && (everyWithParameters ? bytes.substr(at + 8, len).find(sps) != std::string::npos
                                                          : damaged == 0);
        if (chosen) {
            for (size_t i = at + 8; i < at + 8 + len; ++i) {
                seed = seed * 1103515245u + 12345u;
                bytes[i] = char(seed >> 16);
            }
            ++damaged;
        }
        at += 8 + ((len + 1) & ~1u);
    }
    ASSERT_GT(damaged, 0) << "no video chunk";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Frames {
    std::vector<KvFrameHead> heads;
    std::vector<std::vector<uint8_t>> payloads;
};

Frames readFrames(CBaseRecordFile &rf)
{
    Frames out;
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (;;) {
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) != 0)
            break;
        KvFrameHead h;
        std::memcpy(&h, buf.data(), sizeof h);
        out.heads.push_back(h);
        out.payloads.emplace_back(buf.begin() + 40, buf.begin() + size);
    }
    return out;
}
} // namespace

// Another writer's AVI whose first key frame is damaged: libavformat found
// the stream's parameters in that frame only and refused the file. When a
// later key frame carries them again (x264's repeated headers), the file
// opens and gives the same frames as the whole file from that key frame on,
// with their times; with them nowhere else it is refused as before.
TEST(AviGeneralReader, a_damaged_first_key_frame_is_played_around_from_the_next_that_carries_the_parameters)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string whole = tempPath("first_key_whole.avi");
    ASSERT_TRUE(encodeBFrameClip(whole, "-x264-params repeat-headers=1"));
    Frames want;
    {
        CKvAVIRecordFile rf;
        ASSERT_EQ(rf.Open(whole.c_str(), true), 0);
        want = readFrames(rf);
    }
    ASSERT_EQ(want.heads.size(), 40u);
    // Its second key frame (12 frames on).
    size_t second = 1;
    while (second < want.heads.size() && want.heads[second].frame_type != 'I')
        ++second;
    ASSERT_EQ(second, 12u);

    const std::string damaged = tempPath("first_key_damaged.avi");
    {
        std::ifstream in(whole, std::ios::binary);
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << in.rdbuf();
    }
    ASSERT_NO_FATAL_FAILURE(damageVideoChunks(damaged, false));
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(damaged.c_str(), true), 0);
    ASSERT_TRUE(rf.usesGeneralReader());
    const Frames got = readFrames(rf);
    ASSERT_EQ(got.heads.size(), want.heads.size() - second);
    for (size_t i = 0; i < got.heads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.heads[i].frame_type, want.heads[second + i].frame_type);
        EXPECT_EQ(got.heads[i].time_stamp, want.heads[second + i].time_stamp);
        EXPECT_EQ(got.heads[i].video.width, 160);
        EXPECT_EQ(got.heads[i].video.height, 120);
        EXPECT_EQ(got.payloads[i], want.payloads[second + i]);
    }
    uint64_t s = 1, e = 0;
    EXPECT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(e, 4000000u);

    // Every key frame that carried them damaged: nothing gives them.
    ASSERT_NO_FATAL_FAILURE(damageVideoChunks(damaged, true));
    CKvAVIRecordFile refused;
    EXPECT_EQ(refused.Open(damaged.c_str(), true), -1);
}

TEST(AviGeneralReader, frame_times_follow_the_files_exact_frame_rate)
{
    // Frame n (from 0) is at n frame durations, in whole milliseconds, also at
    // rates that are not whole frames a second: the first at 0, as ffprobe
    // times it.
    ffmpeg_load::LoadDll(nullptr);
    struct Case {
        const char *rate;
        int64_t num, den;
    };
    for (const Case &c : {Case{"30000/1001", 30000, 1001}, Case{"25", 25, 1}, Case{"12.5", 25, 2}}) {
        SCOPED_TRACE(c.rate);
        const std::string path = tempPath(std::string("rate_") + std::to_string(c.num) + ".avi");
        int status = 0;
        run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=" + std::string(c.rate) +
                " -frames:v 120 -c:v mjpeg -q:v 5 -pix_fmt yuvj420p " + path,
            &status);
        ASSERT_EQ(status, 0);
        CKvAVIRecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true), 0);
        ASSERT_TRUE(rf.usesGeneralReader());
        const std::vector<KvFrameHead> heads = readHeads(rf);
        ASSERT_EQ(heads.size(), 120u);
        for (int64_t n = 0; n < 120; ++n)
            EXPECT_EQ(heads[size_t(n)].time_stamp, uint64_t(n * 1000 * c.den / c.num * 1000)) << n;
    }
}

// Another writer's AVI cut from a stream starts with predicted frames: a
// move to its start, before its first key frame, lands on that key frame,
// as in the own readers. Refused, the reader was left where libavformat's
// failed search had read to, frames past the picture shown.
TEST(AviGeneralReader, a_move_before_the_first_key_frame_lands_on_it)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string path = tempPath("cut_before_a_key_frame.avi");
    int status = 0;
    run("ffmpeg -nostdin -loglevel error -y -r 25 -i " + fixture("h264") +
            " -c copy -bsf:v 'noise=drop=lt(n\\,5)' " + path,
        &status);
    ASSERT_EQ(status, 0);
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    ASSERT_TRUE(rf.usesGeneralReader());
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    const auto next = [&] {
        KvFrameHead h{};
        int size = int(buf.size());
        if (rf.ReadFrame(buf.data(), size) == 0)
            std::memcpy(&h, buf.data(), sizeof h);
        return h;
    };
    // The play starts at the first key frame.
    const KvFrameHead first = next();
    ASSERT_EQ(first.frame_type, 'I');
    for (uint64_t at : {uint64_t(0), first.time_stamp / 2}) {
        SCOPED_TRACE(at);
        for (int i = 0; i < 3; ++i)
            next();
        EXPECT_EQ(rf.SeekByTime(at), 0);
        const KvFrameHead landed = next();
        EXPECT_EQ(landed.frame_type, 'I');
        EXPECT_EQ(landed.time_stamp, first.time_stamp);
    }
}

TEST(AviGeneralReader, g711_audio_frames_are_dated_by_the_samples_before_them)
{
    // A-law is one byte a sample at 8000 Hz: each audio frame starts where the
    // bytes of the frames before it end, whatever size ffmpeg gave its packets.
    ffmpeg_load::LoadDll(nullptr);
    const std::string path = tempPath("alaw_video.avi");
    int status = 0;
    run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi "
        "-i sine=frequency=440:sample_rate=8000 -t 3 -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -c:a pcm_alaw " +
            path,
        &status);
    ASSERT_EQ(status, 0);
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    ASSERT_TRUE(rf.usesGeneralReader());
    uint64_t samples = 0;
    size_t audio = 0;
    for (const KvFrameHead &h : readHeads(rf)) {
        if (h.frame_type != 'A')
            continue;
        EXPECT_EQ(h.encode_type, 1);
        EXPECT_EQ(h.time_stamp, samples * 1000 / 8000 * 1000) << audio;
        samples += h.FrameSize - 4; // the pack header is not sound
        ++audio;
    }
    EXPECT_GT(audio, 2u);
    EXPECT_GE(samples, 3u * 8000 - 1000);
}

TEST(AviWriter, killed_writer_file_is_repaired_up_to_the_last_complete_frame)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    const std::string path = tempPath("killed.avi");
    std::remove(path.c_str());
    {
        CKvAVIRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, path, frames));
    }
    // Cut the last chunk in half as well.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    bytes.resize(bytes.size() - 50);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(AVI_repair(path.c_str()), 0);
    EXPECT_EQ(packetTimes(path, "v").size(), frames.size() - 1);
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    size_t n = 0;
    int size = int(buf.size());
    while (rf.ReadFrame(buf.data(), size) == 0) {
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[n].bytes.data(), frames[n].bytes.size()));
        ++n;
        size = int(buf.size());
    }
    EXPECT_EQ(n, frames.size() - 1);
    EXPECT_EQ(AVI_repair(path.c_str()), 0); // a complete file stays as it is
}

// A recording with a hole (its pictures and sound), its writer killed, is
// repaired with the hole kept: the pictures after it at their own times,
// and the own reader gives back every frame as it came, the hole's filling
// passed over.
TEST(AviWriter, killed_writer_file_with_a_hole_is_repaired_with_the_hole_kept)
{
    const std::vector<Frame> video = videoFrames(fixture("h264"), 2, kStart, kStep);
    const std::vector<Frame> sound = audioFrames(fixture("alaw"), 1, kStart);
    ASSERT_EQ(video.size(), 30u); // key frames at 0, 10 and 20
    ASSERT_GE(sound.size(), video.size());
    constexpr size_t kHoleFrom = 10;
    constexpr size_t kHoleTo = 20;
    std::vector<Frame> frames;
    std::vector<size_t> kept;
    for (size_t i = 0; i < video.size(); ++i) {
        if (i >= kHoleFrom && i < kHoleTo)
            continue;
        Frame v = video[i];
        normaliseStartCodes(v);
        frames.push_back(v);
        frames.push_back(sound[i]);
        kept.push_back(i);
    }
    const std::string path = tempPath("killed_hole.avi");
    std::remove(path.c_str());
    {
        CKvAVIRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, path, frames));
    }
    ASSERT_EQ(AVI_repair(path.c_str()), 0);
    const std::vector<double> times = packetTimes(path, "v");
    ASSERT_EQ(times.size(), kept.size());
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_NEAR(times[k] - times[0], double(kept[k] * kStep) / 1e6, 1e-6) << "picture " << kept[k];
    // The sound lasts as the recording did, its hole silent.
    const std::string pcmBytes = run("ffmpeg -nostdin -v error -i '" + path + "' -map 0:a -f s16le -ac 1 -ar 8000 - | wc -c");
    EXPECT_EQ(std::atol(pcmBytes.c_str()), long(video.size() * kStep / 1000000.0 * 8000 * 2)) << pcmBytes;
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    // Read to the reader's end (bounded, for a reader that never ends):
    // frames after the last one written are counted too.
    size_t n = 0;
    int size = int(buf.size());
    while (n < 2 * frames.size() && rf.ReadFrame(buf.data(), size) == 0) {
        if (n < frames.size())
            EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + size), frames[n].bytes) << "frame " << n;
        ++n;
        size = int(buf.size());
    }
    EXPECT_EQ(n, frames.size()) << "frames read, " << frames.size() << " written";
}

namespace {
struct RepairedRate {
    const char *name;
    FrameClock clock;
    size_t frames;
};
void PrintTo(const RepairedRate &c, std::ostream *os) { *os << c.name; }
class AviRepairedRate : public ::testing::TestWithParam<RepairedRate> {};
} // namespace

// A recording whose writer was killed, repaired, declares the rate its
// frames' times keep (10 a second here), not the one its frame heads named
// (25), nor one of the span its clock covered where the clock went back or
// jumped.
TEST_P(AviRepairedRate, a_repaired_file_declares_the_rate_of_its_frames_times)
{
    const RepairedRate &c = GetParam();
    std::vector<Frame> frames = clocked(videoFrames(fixture("h264"), 2, kStart, 100000), c.frames, c.clock, kStart,
                                        100000);
    for (Frame &f : frames) {
        normaliseStartCodes(f);
        f.head().video.frame_rate = 25;
    }
    const std::string path = tempPath(std::string("killed_rate_") + c.name + ".avi");
    std::remove(path.c_str());
    {
        CKvAVIRecordFile writer;
        ASSERT_TRUE(writeInKilledProcess(writer, path, frames));
    }
    ASSERT_EQ(AVI_repair(path.c_str()), 0);
    EXPECT_EQ(run("ffprobe -v error -select_streams v -show_entries stream=r_frame_rate,avg_frame_rate -of csv=p=0 '"
                  + path + "'"),
              "10/1,10/1\n");
}

INSTANTIATE_TEST_SUITE_P(Clocks, AviRepairedRate,
                         ::testing::Values(RepairedRate{"even", FrameClock::Even, 20},
                                           RepairedRate{"set_back", FrameClock::SetBack, 20},
                                           RepairedRate{"restarting", FrameClock::Restarts, 40},
                                           RepairedRate{"with_a_minute_missing", FrameClock::Hole, 20}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AviWriter, full_disk_is_reported)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open("/dev/full", false), 0);
    EXPECT_TRUE(writeThenCloseFails(rf, frames));
}

TEST(AviReader, non_avi_and_damaged_files_are_refused_or_read_safely)
{
    const std::string path = tempPath("notavi.avi");
    std::ofstream(path, std::ios::binary) << "this is not a RIFF file at all";
    CKvAVIRecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), true), -1);
    EXPECT_STREQ((AVI_errno = 99, AVI_strerror()), "avilib - Unkown Error");
}

TEST(AviGeneralReader, calls_before_open_print_their_line_and_leave_the_range_as_it_was)
{
    expectLinesBeforeOpen<kv_avi::demuxer>(
        "[Kv_AVI], L:274 There is no call open\n"
        "[Kv_AVI], L:303 There is no call open\n"
        "[Kv_AVI], L:286 There is no call open\n"
        "[Kv_AVI], L:287  beginTime:7  endTime:9\n"
        "[Kv_AVI], L:318 There is no call open\n");
}

namespace {
// Video times of a file's frames in the order the file holds them,
// milliseconds from the first.
std::vector<int64_t> videoTimesInFileOrder(CBaseRecordFile &rf)
{
    std::vector<int64_t> times = videoTimesMs(rf);
    for (size_t i = times.size(); i-- > 0;)
        times[i] -= times[0];
    return times;
}
} // namespace

// AVI keeps no presentation times: with B-frames its frames lie in decode
// order. Each is stamped where it is shown, as the same stream in an MP4
// (which keeps them) has it: stamped by its place in the file, a picture
// shown after the frames that follow it came too soon and the rest late,
// and the file played at about half speed.
TEST(AviGeneralReader, b_frames_are_stamped_where_they_are_shown)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string avi = tempPath("bframes.avi");
    const std::string mp4 = tempPath("bframes_ref.mp4");
    ASSERT_TRUE(encodeBFrameClip(avi));
    ASSERT_TRUE(encodeBFrameClip(mp4));
    CKvAVIRecordFile rf;
    ASSERT_EQ(rf.Open(avi.c_str(), true), 0);
    ASSERT_TRUE(rf.usesGeneralReader());
    CKvMP4RecordFile ref;
    ASSERT_EQ(ref.Open(mp4.c_str(), true), 0);
    const std::vector<int64_t> got = videoTimesInFileOrder(rf);
    const std::vector<int64_t> want = videoTimesInFileOrder(ref);
    ASSERT_EQ(got.size(), 40u);
    EXPECT_EQ(got, want);
    // After a seek the frames of the new place are stamped alike.
    ASSERT_EQ(rf.SeekByTime(2000000), 0);
    const std::vector<int64_t> after = videoTimesMs(rf);
    ASSERT_GE(after.size(), 10u);
    const std::vector<int64_t> wantAfter(want.end() - int64_t(after.size()), want.end());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i] - after[0], wantAfter[i] - wantAfter[0]) << i;
}
