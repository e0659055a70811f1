// MP4 record files: written files are checked by ffprobe and ffmpeg, read back
// through the project's readers, and foreign files go through the general reader.
#include "GeneralReaderLog.h"
#include "KvDecimalText.h"
#include "RecordTestUtil.h"
#include "KvSmallDisk.h"

#include <QFileInfo>

#include "mp4/KvMP4RecordFile.h"
#include "mp4/kv_extra_data.h"
#include "record/BaseRecordFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace rectest;

namespace {
class Mp4VideoWriter : public ::testing::TestWithParam<VideoCase> {
protected:
    static void SetUpTestSuite() { ffmpeg_load::LoadDll(nullptr); }
};

// The sound frames among the pictures by time, as a recording gets them;
// `soundUsed` is how many sound frames came before the last picture.
std::vector<Frame> interleaved(const std::vector<Frame> &video, const std::vector<Frame> &audio, size_t &soundUsed)
{
    std::vector<Frame> all;
    size_t &a = soundUsed;
    a = 0;
    for (const Frame &v : video) {
        while (a < audio.size() && (audio[a].head().time_stamp < v.head().time_stamp || (a > 0 && audio[a].head().time_stamp == v.head().time_stamp)))
            all.push_back(audio[a++]);
        all.push_back(v);
    }
    return all;
}

std::string writeMp4(const std::string &name, const std::vector<Frame> &frames)
{
    const std::string out = tempPath(name);
    auto rf = CBaseRecordFile::CreateForPath(out.c_str());
    EXPECT_TRUE(rf);
    EXPECT_EQ(rf->Open(out.c_str(), false), 0);
    for (const Frame &f : frames) {
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        EXPECT_GE(rf->WriteFrame(copy.data(), size), 0);
    }
    EXPECT_EQ(rf->Close(), 0);
    return out;
}
} // namespace

TEST_P(Mp4VideoWriter, file_has_every_frame_evenly_timed_and_decodes_like_the_source)
{
    const VideoCase c = GetParam();
    const std::string src = fixture(c.fixture);
    ASSERT_FALSE(src.empty());
    std::vector<Frame> frames = videoFrames(src, c.encodeType, kStart, kStep);
    ASSERT_GT(frames.size(), 10u);
    if (kvframe::isVideoNalCodec(c.encodeType))
        for (Frame &f : frames)
            normaliseStartCodes(f);
    const std::string out = writeMp4(std::string("out_") + c.name + ".mp4", frames);

    EXPECT_EQ(codecName(out, "v"), c.codec);
    const std::vector<double> t = packetTimes(out, "v");
    ASSERT_EQ(t.size(), frames.size());
    EXPECT_NEAR(t[0], 0.0, 1e-9);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_NEAR(t[i] - t[i - 1], 0.04, 1e-6) << "packet " << i;
    // Every sample lasts one frame interval, the last one included.
    EXPECT_EQ(streamDurationTs(out, "v"), 3600LL * (long long)frames.size());
    // Sync samples: a table only when some frames are not key frames.
    {
        std::ifstream in(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        size_t keys = 0;
        for (const Frame &f : frames)
            keys += f.head().frame_type == 'I';
        const size_t at = bytes.find("stss");
        if (keys == frames.size()) {
            EXPECT_EQ(at, std::string::npos);
        } else {
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(size_t(uint8_t(bytes[at + 11])), keys);
        }
    }
    const auto want = frameMd5(src, "v");
    const auto got = frameMd5(out, "v");
    ASSERT_EQ(want.size(), frames.size());
    EXPECT_EQ(got, want);

    // The own reader gives back every frame bit for bit, with its head.
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    EXPECT_FALSE(rf.usesGeneralReader());
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (size_t i = 0; i < frames.size(); ++i) {
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0) << i;
        ASSERT_EQ(size_t(size), frames[i].bytes.size()) << i;
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[i].bytes.data(), frames[i].bytes.size())) << i;
    }
    int size = int(buf.size());
    EXPECT_EQ(rf.ReadFrame(buf.data(), size), -1);

    // Every key frame can be sought to.
    std::vector<size_t> keys;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].head().frame_type == 'I')
            keys.push_back(i);
    ASSERT_EQ(rf.GetKeyFrameCount(), int(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(rf.SeekByKeyFrameIndex(int(k)), 0);
        size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        EXPECT_EQ(0, std::memcmp(buf.data(), frames[keys[k]].bytes.data(), frames[keys[k]].bytes.size()));
    }
    uint64_t s = 0, e = 0;
    ASSERT_EQ(rf.GetTimeRange(s, e), 0);
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, frames.back().head().time_stamp);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4VideoWriter,
                         ::testing::Values(VideoCase{"h264", "h264", 2, "h264"}, VideoCase{"h265", "h265", 8, "hevc"},
                                           VideoCase{"mjpeg", "mjpeg", 4, "mjpeg"},
                                           VideoCase{"h264_type9", "h264", 9, "h264"},
                                           VideoCase{"h265_type10", "h265", 10, "hevc"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct AudioCase {
    const char *name;
    const char *fixture;
    int encodeType;
    const char *codec;
};

class Mp4AudioWriter : public ::testing::TestWithParam<AudioCase> {};

TEST_P(Mp4AudioWriter, audio_track_is_playable_and_read_back)
{
    const AudioCase c = GetParam();
    const std::string vsrc = fixture("h264");
    const std::string asrc = fixture(c.fixture);
    ASSERT_FALSE(asrc.empty());
    std::vector<Frame> video = videoFrames(vsrc, 2, kStart, kStep);
    for (Frame &f : video)
        normaliseStartCodes(f);
    std::vector<Frame> audio = audioFrames(asrc, c.encodeType, kStart);
    ASSERT_GT(audio.size(), 5u);
    size_t a = 0;
    const std::vector<Frame> all = interleaved(video, audio, a);
    const std::string out = writeMp4(std::string("out_audio_") + c.name + ".mp4", all);
    EXPECT_EQ(codecName(out, "a"), c.codec);
    const std::vector<double> t = packetTimes(out, "a");
    ASSERT_EQ(t.size(), a);
    for (size_t i = 1; i < t.size(); ++i)
        EXPECT_GT(t[i], t[i - 1]);
    if (c.encodeType == 1) {
        // Packets are cut differently; the decoded sound must be the same.
        EXPECT_EQ(streamMd5(out, "a"), streamMd5(asrc, "a"));
    }
    if (c.encodeType == 10) {
        const auto want = frameMd5(asrc, "a");
        const auto got = frameMd5(out, "a");
        ASSERT_GE(want.size(), a);
        EXPECT_EQ(got, std::vector<std::string>(want.begin(), want.begin() + long(a)));
    }
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    size_t audioRead = 0;
    int size = int(buf.size());
    while (rf.ReadFrame(buf.data(), size) == 0) {
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        if (h->frame_type == 'A') {
            if (c.encodeType == 6) {
                EXPECT_EQ(h->encode_type, 1); // G.726 comes back as A-law
            } else {
                const Frame &want = audio[audioRead];
                ASSERT_EQ(size_t(size), want.bytes.size());
                EXPECT_EQ(0, std::memcmp(buf.data() + 40, want.payload(), want.payloadSize()));
            }
            ++audioRead;
        }
        size = int(buf.size());
    }
    EXPECT_EQ(audioRead, a);
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4AudioWriter,
                         ::testing::Values(AudioCase{"alaw", "alaw", 1, "pcm_alaw"},
                                           AudioCase{"aac", "aac48k", 10, "aac"},
                                           AudioCase{"g726", "g726", 6, "pcm_alaw"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A sound frame may come as several packs, each behind its pack header (00
// 01, then the words that follow). The file's sample holds the sound alone
// when every pack has its header, so that other players hear no header
// bytes, and the reader gives the frame back as it came; a frame whose packs
// do not all have one is kept as it came.
TEST(Mp4Writer, sound_packs_are_stored_without_their_headers_and_given_back_as_they_came)
{
    struct Case {
        const char *name;
        size_t packs;
        bool allHeaded; // else the first pack alone has its header
        size_t stored;  // bytes of each sample in the file
    };
    const Case cases[] = {
        {"one_pack_with_its_header", 1, true, 320},
        {"two_packs_each_with_its_header", 2, true, 320},
        {"four_packs_each_with_its_header", 4, true, 320},
        {"two_packs_the_second_without_a_header", 2, false, 324},
    };
    const std::vector<Frame> video = [] {
        std::vector<Frame> v = videoFrames(fixture("h264"), 2, kStart, kStep);
        for (Frame &f : v)
            normaliseStartCodes(f);
        return v;
    }();
    const std::vector<Frame> sound = audioFrames(fixture("alaw"), 1, kStart);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each frame's 320 bytes of A-law as the row's packs.
        std::vector<Frame> audio;
        for (const Frame &f : sound) {
            ASSERT_EQ(f.payloadSize(), 320u);
            const size_t bare = 320 / c.packs;
            Frame out;
            out.bytes.assign(f.bytes.begin(), f.bytes.begin() + 40);
            for (size_t i = 0; i < c.packs; ++i) {
                if (i == 0 || c.allHeaded) {
                    const uint8_t head[4] = {0x00, 0x01, uint8_t(bare / 2), uint8_t(bare / 2 >> 8)};
                    out.bytes.insert(out.bytes.end(), head, head + 4);
                }
                out.bytes.insert(out.bytes.end(), f.payload() + i * bare, f.payload() + (i + 1) * bare);
            }
            out.head().FrameSize = uint32_t(out.payloadSize());
            out.head().AudioHead.PackLen = uint16_t(c.allHeaded ? bare + 4 : out.payloadSize());
            audio.push_back(out);
        }
        size_t a = 0;
        const std::string out = writeMp4(std::string("out_packs_") + c.name + ".mp4", interleaved(video, audio, a));
        ASSERT_GT(a, 5u);
        const std::string sizes = run("ffprobe -v error -select_streams a:0 -show_entries packet=size -of csv=p=0 '" +
                                      out + "'");
        std::string want;
        for (size_t i = 0; i < a; ++i)
            want += std::to_string(c.stored) + "\n";
        EXPECT_EQ(sizes, want);
        if (c.allHeaded) {
            // The decoded sound is the A-law alone, no header byte in it.
            EXPECT_EQ(streamMd5(out, "a"), streamMd5(writeMp4(std::string("out_bare_") + c.name + ".mp4",
                                                              interleaved(video, sound, a)),
                                                     "a"));
        }
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(out.c_str(), true), 0);
        size_t read = 0;
        for (const Frame &f : readRecords(rf)) {
            if (f.head().frame_type != 'A')
                continue;
            ASSERT_LT(read, a);
            const Frame &sent = audio[read++];
            EXPECT_EQ(f.head().AudioHead.PackLen, sent.head().AudioHead.PackLen);
            ASSERT_EQ(f.bytes.size(), sent.bytes.size()) << "sound frame " << read;
            EXPECT_EQ(0, std::memcmp(f.payload(), sent.payload(), sent.payloadSize())) << "sound frame " << read;
        }
        EXPECT_EQ(read, a);
    }
}

TEST(Mp4Writer, frames_before_the_first_key_frame_are_dropped)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    std::vector<Frame> tail(frames.begin() + 1, frames.end()); // starts with P frames up to the next I
    const std::string out = writeMp4("out_dropped.mp4", tail);
    size_t firstKey = 0;
    while (tail[firstKey].head().frame_type != 'I')
        ++firstKey;
    EXPECT_EQ(packetTimes(out, "v").size(), tail.size() - firstKey);
}

// A recording whose track runs beyond 2^32 units of the 90 kHz clock
// (about 13.3 hours) needs the 64-bit durations of version 1: the referee
// sees the whole length, not a wrapped 32-bit one.
TEST(Mp4Writer, a_track_longer_than_32_bits_of_its_timescale_keeps_its_whole_duration)
{
    std::vector<Frame> gop = videoFrames(fixture("h264"), 2, kStart, kStep);
    ASSERT_GT(gop.size(), 2u);
    for (Frame &f : gop)
        normaliseStartCodes(f);
    // Frames 2.9 s apart (under the jump limit of 3 s): 261000 units each.
    constexpr uint64_t kGapUs = 2900000;
    constexpr uint64_t kUnitsPerFrame = 261000;
    constexpr size_t kFrames = 16500; // 4,306,500,000 units
    const std::string out = tempPath("out_long_track.mp4");
    auto rf = CBaseRecordFile::CreateForPath(out.c_str());
    ASSERT_TRUE(rf);
    ASSERT_EQ(rf->Open(out.c_str(), false), 0);
    for (size_t i = 0; i < kFrames; ++i) {
        std::vector<uint8_t> copy = gop[i % gop.size()].bytes;
        auto *head = reinterpret_cast<KvFrameHead *>(copy.data());
        head->time_stamp = kStart + i * kGapUs;
        int size = int(copy.size());
        ASSERT_GE(rf->WriteFrame(copy.data(), size), 0) << i;
    }
    ASSERT_EQ(rf->Close(), 0);
    ASSERT_GT(kUnitsPerFrame * kFrames, 0xFFFFFFFFull);
    EXPECT_EQ(streamDurationTs(out, "v"), (long long)(kUnitsPerFrame * kFrames));
    const std::vector<double> t = packetTimes(out, "v");
    ASSERT_EQ(t.size(), kFrames);
    EXPECT_NEAR(t.back(), double(kFrames - 1) * 2.9, 1e-3);
    // The movie's own length (milliseconds, still 32-bit) agrees.
    const std::string format = run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + out);
    EXPECT_NEAR(kvtext::read_decimal(format.c_str()).value, double(kFrames) * 2.9, 0.01);
    std::remove(out.c_str());
}

TEST(Mp4Writer, three_byte_start_codes_make_a_playable_file)
{
    // Encoders write 00 00 01 before all but the first units of a picture;
    // such frames must give the same pictures as the four-byte form.
    const std::string src = fixture("h264");
    std::vector<Frame> frames = videoFrames(src, 2, kStart, kStep);
    ASSERT_GT(frames.size(), 10u);
    size_t shortened = 0;
    for (Frame &f : frames) {
        normaliseStartCodes(f);
        std::vector<uint8_t> out(f.bytes.begin(), f.bytes.begin() + 40);
        const uint8_t *p = f.payload();
        const size_t n = f.payloadSize();
        for (size_t i = 0; i < n; ++i) {
            if (i > 0 && i + 3 < n && p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 0 && p[i + 3] == 1) {
                ++shortened;
                continue; // drop one zero of every start code but the first
            }
            out.push_back(p[i]);
        }
        f.bytes = out;
        f.head().FrameSize = uint32_t(f.payloadSize());
    }
    ASSERT_GT(shortened, 0u);
    const std::string out = writeMp4("out_three_byte.mp4", frames);
    const auto want = frameMd5(src, "v");
    EXPECT_EQ(frameMd5(out, "v"), want);
}

namespace {
// The frame without its parameter sets, as a camera that sends them only out
// of band delivers it (four-byte start codes).
void dropParameterSets(Frame &f, bool h265)
{
    std::vector<uint8_t> out(f.bytes.begin(), f.bytes.begin() + 40);
    const uint8_t *p = f.payload();
    const size_t n = f.payloadSize();
    size_t at = 0;
    while (at + 4 < n) {
        size_t next = at + 4;
        while (next + 4 <= n && !(p[next] == 0 && p[next + 1] == 0 && p[next + 2] == 0 && p[next + 3] == 1))
            ++next;
        if (next + 4 > n)
            next = n;
        const int type = h265 ? (p[at + 4] >> 1) & 0x3F : p[at + 4] & 0x1F;
        const bool parameterSet = h265 ? type >= 32 && type <= 34 : type == 7 || type == 8;
        if (!parameterSet)
            out.insert(out.end(), p + at, p + next);
        at = next;
    }
    f.bytes = out;
    f.head().FrameSize = uint32_t(out.size() - 40);
}

struct NoParameterSetCase {
    const char *name;
    const char *fixture;
    int encodeType;
    const char *codec;
    const char *box;
};
class Mp4WithoutParameterSets : public ::testing::TestWithParam<NoParameterSetCase> {};
} // namespace

// Without parameter sets there is no configuration record, and the sample
// entry carries no configuration box at all rather than an empty one; the
// file stays readable to ffprobe and to the own reader.
TEST_P(Mp4WithoutParameterSets, file_has_no_configuration_box_and_is_still_read)
{
    const NoParameterSetCase c = GetParam();
    std::vector<Frame> frames = videoFrames(fixture(c.fixture), c.encodeType, kStart, kStep);
    ASSERT_GT(frames.size(), 10u);
    for (Frame &f : frames) {
        normaliseStartCodes(f);
        dropParameterSets(f, c.encodeType == 8);
    }
    const std::string out = writeMp4(std::string("out_no_parameter_sets_") + c.name + ".mp4", frames);
    {
        std::ifstream in(out, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(c.box), std::string::npos);
    }
    // Without parameter sets nothing decodes the pictures; the container is
    // read whole: the track, its picture size and every packet.
    int status = -1;
    const std::string probe = run("ffprobe -v error -nofind_stream_info -show_entries stream=codec_name,width,height "
                                  "-of csv=p=0 " + out + " 2>/dev/null",
                                  &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe, std::string(c.codec) + "," + std::to_string(frames[0].head().video.width) + "," +
                         std::to_string(frames[0].head().video.height) + "\n");
    const std::string packets = run("ffprobe -v error -nofind_stream_info -show_entries packet=pts_time -of csv=p=0 " +
                                    out + " 2>/dev/null");
    EXPECT_EQ(size_t(std::count(packets.begin(), packets.end(), '\n')), frames.size());

    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(out.c_str(), true), 0);
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    size_t read = 0;
    int size = int(buf.size());
    while (rf.ReadFrame(buf.data(), size) == 0) {
        ASSERT_LT(read, frames.size());
        EXPECT_EQ(size_t(size), frames[read].bytes.size()) << read;
        ++read;
        size = int(buf.size());
    }
    EXPECT_EQ(read, frames.size());
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4WithoutParameterSets,
                         ::testing::Values(NoParameterSetCase{"h264", "h264", 2, "h264", "avcC"},
                                           NoParameterSetCase{"h265", "h265", 8, "hevc", "hvcC"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Mp4Writer, full_disk_is_reported)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open("/dev/full", false), 0);
    EXPECT_TRUE(writeThenCloseFails(rf, frames));
}

// The disk fills up while recording: the write is reported failed, and the
// file keeps the frames that reached the disk whole (less room for its
// index) as a file that plays them exactly.
TEST(Mp4Writer, a_disk_that_fills_up_keeps_a_playable_file_of_the_first_frames)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const std::string src = fixture("h264");
    // The fixture twelve times over (each pass begins with its key frame),
    // numbered and timed on: enough data to fill pages of the small disk.
    constexpr int kPasses = 12;
    const std::vector<Frame> pass = videoFrames(src, 2, kStart, kStep);
    std::vector<Frame> frames;
    std::vector<std::string> want;
    const std::vector<std::string> passMd5 = frameMd5(src, "v");
    for (int k = 0; k < kPasses; ++k) {
        const std::vector<Frame> more = videoFrames(src, 2, kStart + uint64_t(k) * pass.size() * kStep, kStep);
        frames.insert(frames.end(), more.begin(), more.end());
        want.insert(want.end(), passMd5.begin(), passMd5.end());
    }
    uint32_t number = 0;
    for (Frame &f : frames) {
        f.head().FrameNo = ++number;
        normaliseStartCodes(f);
    }
    size_t media = 0;
    for (const Frame &f : frames)
        media += f.bytes.size();
    ASSERT_GT(media, size_t(100 * 1024)) << "the frames must outgrow the free space";
    struct Case {
        const char *name;
        qint64 free; // left on the disk when recording begins
        bool empty;  // no whole frame fits: the file stays empty
    };
    for (const Case &c : {Case{"media_data_do_not_fit", qint64(media / 2), false},
                          Case{"media_data_fit_but_not_the_index", qint64(media) + 4096, false},
                          Case{"no_room_at_all", 0, true}}) {
        const QString disk = QString::fromStdString(::testing::TempDir()) + QStringLiteral("disk_") + QLatin1String(c.name);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4 * qint64(media), &error)) << error.toStdString();
        ASSERT_TRUE(kvtest::fillDisk(disk, c.free)) << c.name;
        const std::string out = (disk + QStringLiteral("/rec.mp4")).toStdString();
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(out.c_str(), false), 0) << c.name;
        EXPECT_TRUE(writeThenCloseFails(rf, frames)) << c.name;
        if (c.empty) {
            EXPECT_EQ(QFileInfo(QString::fromStdString(out)).size(), 0) << c.name;
            continue;
        }
        const std::vector<std::string> got = frameMd5(out, "v");
        ASSERT_FALSE(got.empty()) << c.name;
        EXPECT_LT(got.size(), frames.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << c.name << " frame " << i << " of " << got.size();
        const std::vector<double> t = packetTimes(out, "v");
        EXPECT_EQ(t.size(), got.size()) << c.name;
        for (size_t i = 1; i < t.size(); ++i)
            EXPECT_GT(t[i], t[i - 1]) << c.name << " " << i;
    }
}

TEST(Mp4Writer, unwritable_path_gives_the_open_error)
{
    CKvMP4RecordFile rf;
    EXPECT_EQ(rf.Open("/nonexistent-folder/x.mp4", false), -2);
}

TEST(Mp4Readers, read_ffmpeg_made_plain_and_fragmented_files)
{
    ffmpeg_load::LoadDll(nullptr);
    const size_t n = videoFrames(fixture("h264"), 2, 0, kStep).size();
    struct Case {
        const char *fixture;
        bool general; // plain foreign files go to the general reader, fragmented ones to the own reader
    };
    for (const Case &c : {Case{"mp4plain", true}, Case{"mp4frag", false}}) {
        SCOPED_TRACE(c.fixture);
        const std::string path = fixture(c.fixture);
        ASSERT_FALSE(path.empty());
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true), 0);
        EXPECT_EQ(rf.usesGeneralReader(), c.general);
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        size_t video = 0;
        size_t audio = 0;
        size_t keys = 0;
        uint64_t lastVideo = 0;
        int size = int(buf.size());
        while (rf.ReadFrame(buf.data(), size) == 0) {
            const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
            if (h->frame_type != 'A') {
                EXPECT_EQ(h->encode_type, 2);
                EXPECT_EQ(0, std::memcmp(buf.data() + 40, "\0\0\0\1", 4));
                if (video) {
                    EXPECT_GT(h->time_stamp, lastVideo);
                }
                lastVideo = h->time_stamp;
                keys += h->frame_type == 'I';
                ++video;
            } else {
                // AAC at 48 kHz carries sampling-frequency index 3 in its ADTS header.
                EXPECT_EQ(buf[40], 0xFF);
                EXPECT_EQ((buf[42] >> 2) & 0xF, 3);
                ++audio;
            }
            size = int(buf.size());
        }
        EXPECT_EQ(video, n);
        EXPECT_GT(audio, 10u);
        EXPECT_EQ(keys, 3u);
        uint64_t s = 1, e = 0;
        EXPECT_EQ(rf.GetTimeRange(s, e), 0);
        EXPECT_EQ(s, 0u);
        EXPECT_GT(e, 1000000u);
        if (!c.general) {
            EXPECT_EQ(rf.GetKeyFrameCount(), 3);
            ASSERT_EQ(rf.SeekByKeyFrameIndex(2), 0);
            size = int(buf.size());
            ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
            EXPECT_EQ(reinterpret_cast<const KvFrameHead *>(buf.data())->frame_type, 'I');
        }
    }
}

TEST(Mp4GeneralReader, refuses_everything_before_the_library_is_initialised)
{
    ffmpeg_load::UnLoadDll();
    CKvMP4RecordFile rf;
    EXPECT_EQ(rf.Open(fixture("mp4plain").c_str(), true), -1);
    ffmpeg_load::LoadDll(nullptr);
}

namespace {
// A general reader's demuxer that hands out scripted records.
struct ScriptedDemuxer {
    std::vector<std::vector<uint8_t>> records;
    size_t next = 0;
    bool open(const char *) { return true; }
    void stop() {}
    std::vector<uint8_t> read_frame() { return next < records.size() ? records[next++] : std::vector<uint8_t>(); }
    bool SeekByTime(int64_t) { return true; }
};
class ScriptedReader : public GeneralReader<ScriptedDemuxer> {
public:
    explicit ScriptedReader(std::vector<std::vector<uint8_t>> records) { d_.records = std::move(records); }
};
} // namespace

// A record larger than the caller's buffer (a packet whose size is damaged)
// is passed over and the next one handed out: only the end of the records
// ends the file.
TEST(GeneralReader, a_record_too_large_for_the_buffer_is_passed_over)
{
    ffmpeg_load::LoadDll(nullptr);
    ScriptedReader reader({std::vector<uint8_t>(50, 1), std::vector<uint8_t>(500, 2), std::vector<uint8_t>(60, 3)});
    std::vector<uint8_t> buf(100);
    int size = int(buf.size());
    ASSERT_EQ(reader.ReadFrame(buf.data(), size), 0);
    EXPECT_EQ(size, 50);
    size = int(buf.size());
    ASSERT_EQ(reader.ReadFrame(buf.data(), size), 0);
    EXPECT_EQ(size, 60);
    EXPECT_EQ(buf[0], 3);
    size = int(buf.size());
    EXPECT_EQ(reader.ReadFrame(buf.data(), size), -1);
}

TEST(Mp4Reader, refuses_files_marked_imkh)
{
    const std::string path = tempPath("imkh.mp4");
    std::ofstream(path, std::ios::binary) << std::string(10, '\0') << "IMKH" << std::string(100, '\0');
    CKvMP4RecordFile rf;
    EXPECT_EQ(rf.Open(path.c_str(), true), -5);
}

TEST(Mp4Reader, unfinished_recording_is_refused_cleanly)
{
    std::vector<Frame> frames = videoFrames(fixture("h264"), 2, kStart, kStep);
    for (Frame &f : frames)
        normaliseStartCodes(f);
    const std::string full = writeMp4("out_trunc_src.mp4", frames);
    std::ifstream in(full, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (size_t cut : {size_t(10), bytes.size() / 2, bytes.size() - 30}) {
        const std::string path = tempPath("trunc.mp4");
        std::ofstream(path, std::ios::binary) << bytes.substr(0, cut);
        CKvMP4RecordFile rf;
        const int rc = rf.Open(path.c_str(), true);
        if (rc == 0) {
            std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
            int size = int(buf.size());
            for (int i = 0; i < 1000 && rf.ReadFrame(buf.data(), size) == 0; ++i)
                size = int(buf.size());
        }
    }
}

TEST(AdtsConfig, table_of_headers)
{
    const uint8_t lc[7] = {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC};
    uint8_t asc[2];
    ASSERT_EQ(convert_adts_to_raw(lc, 7, asc), 2);
    EXPECT_EQ(asc[0], 0x12);
    EXPECT_EQ(asc[1], 0x10);
    uint8_t bad[7] = {0xFF, 0xF1, 0x50 | (13 << 2), 0x80, 0x02, 0x1F, 0xFC};
    bad[2] = uint8_t(0x40 | (13 << 2));
    EXPECT_EQ(convert_adts_to_raw(bad, 7, asc), 0);
    EXPECT_EQ(aac_sampling_frequency_index(48000), 3);
    EXPECT_EQ(aac_sampling_frequency_index(8000), 11);
    EXPECT_EQ(aac_sampling_frequency_index(44100), 4);
}

namespace {
// Frame times as a device may send them, offsets in ms from kStart, and the
// packet times (ms) the file must give: strictly rising, one frame apart.
struct TimeCase {
    const char *name;
    std::vector<int64_t> sentMs;
    std::vector<int64_t> fileMs;
};

void PrintTo(const TimeCase &c, std::ostream *os) { *os << c.name; }

class Mp4WriterTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(Mp4WriterTimes, packet_times_rise_and_are_never_shared)
{
    const TimeCase c = GetParam();
    std::vector<Frame> source = videoFrames(fixture("h264"), 2, kStart, kStep);
    ASSERT_EQ(source.size() % 10, 0u); // whole groups of pictures, each opened by a key frame
    ASSERT_EQ(source[0].head().frame_type, 'I');
    std::vector<Frame> frames;
    for (size_t i = 0; i < c.sentMs.size(); ++i) {
        Frame f = source[i % source.size()];
        normaliseStartCodes(f);
        f.head().time_stamp = f.head().time_stamp2 = uint64_t(int64_t(kStart) + c.sentMs[i] * 1000);
        frames.push_back(f);
    }
    const std::string out = writeMp4(std::string("out_times_") + c.name + ".mp4", frames);
    const std::vector<double> t = packetTimes(out, "v");
    ASSERT_EQ(t.size(), c.fileMs.size());
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_NEAR(t[i], double(c.fileMs[i]) / 1000.0, 1e-6) << "packet " << i;
        if (i > 0)
            EXPECT_GT(t[i], t[i - 1]) << "packet " << i;
    }
}

// A recording whose pictures repeat every two seconds with its clock
// starting over each time, as a looping source sends it.
std::vector<int64_t> restartingEvery2s(int frames)
{
    std::vector<int64_t> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(int64_t(i % 50) * 40);
    return out;
}

std::vector<int64_t> evenly(int frames)
{
    std::vector<int64_t> out;
    for (int i = 0; i < frames; ++i)
        out.push_back(int64_t(i) * 40);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Mp4WriterTimes,
    ::testing::Values(TimeCase{"even", {0, 40, 80, 120, 160}, {0, 40, 80, 120, 160}},
                      TimeCase{"first_time_repeated", {0, 0, 40, 80, 120}, {0, 40, 80, 120, 160}},
                      TimeCase{"time_repeated_inside", {0, 40, 40, 80, 120}, {0, 40, 80, 120, 160}},
                      TimeCase{"all_one_time", {0, 0, 0, 0}, {0, 40, 80, 120}},
                      TimeCase{"back_by_one_second", {1000, 1040, 1080, 80, 120}, {0, 40, 80, 120, 160}},
                      TimeCase{"back_by_ten_seconds", {10000, 10040, 10080, 80, 120}, {0, 40, 80, 120, 160}},
                      TimeCase{"forward_jump_of_ten_seconds", {0, 40, 10040, 10080}, {0, 40, 80, 120}},
                      TimeCase{"restart_every_two_seconds", restartingEvery2s(120), evenly(120)}),
    [](const auto &info) { return std::string(info.param.name); });
} // namespace

TEST(Mp4GeneralReader, frame_times_range_and_seeking_follow_the_files_own_clock)
{
    // Foreign files with a key frame every half second, in time bases that are
    // not whole ticks per millisecond (10240, ffmpeg's for 10 frames a second;
    // 600, QuickTime's). Frame n is at n x 100 ms, the range is 5 s, and a seek
    // reads from the key frame at or before the time (2.7 s: 2.5 s, not the
    // whole second's 2 s); the frames before the time are for decoding only,
    // the first one shown is the picture at the time.
    ffmpeg_load::LoadDll(nullptr);
    for (const char *timescale : {"0", "600", "90000"}) {
        SCOPED_TRACE(timescale);
        const std::string path = tempPath(std::string("halfsecond_keys_") + timescale + ".mp4");
        std::remove(path.c_str());
        int status = -1;
        run("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -frames:v 50 -c:v libx264 -g 5 "
            "-keyint_min 5 -sc_threshold 0 -bf 0 -pix_fmt yuv420p -video_track_timescale " +
                std::string(timescale) + " " + path + " 2>&1",
            &status);
        ASSERT_EQ(status, 0);
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true), 0);
        ASSERT_TRUE(rf.usesGeneralReader());
        const std::vector<KvFrameHead> heads = readHeads(rf);
        ASSERT_EQ(heads.size(), 50u);
        for (size_t n = 0; n < heads.size(); ++n)
            EXPECT_EQ(heads[n].time_stamp, n * 100000) << n;
        uint64_t start = 1, end = 0;
        ASSERT_EQ(rf.GetTimeRange(start, end), 0);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, 5000000u);
        struct Case {
            uint64_t seekUs;
            uint64_t landsUs;
        };
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        for (const Case &c : {Case{2700000, 2500000}, Case{2000000, 2000000}, Case{3950000, 3500000}, Case{0, 0}}) {
            SCOPED_TRACE(c.seekUs);
            ASSERT_EQ(rf.SeekByTime(c.seekUs), 0);
            int size = int(buf.size());
            ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
            const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
            EXPECT_EQ(h->frame_type, 'I');
            EXPECT_EQ(h->time_stamp, c.landsUs);
            while ((h->flags & kvframe::kReferenceOnlyFlag) != 0) {
                size = int(buf.size());
                ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
            }
            EXPECT_EQ(h->time_stamp, c.seekUs / 100000 * 100000);
        }
        // The end has no picture: the reader stays where it was.
        EXPECT_EQ(rf.SeekByTime(end), -1);
    }
}

// Moves every fragment of a fragmented MP4 `seconds` on: each track
// fragment's base decode time ('tfdt', 32 or 64 bits) grows by that many
// ticks of the (one) track's time scale ('mdhd').
void moveFragmentsOn(const std::string &path, uint64_t seconds)
{
    std::FILE *f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> b;
    for (int ch; (ch = std::fgetc(f)) != EOF;)
        b.push_back(uint8_t(ch));
    const auto be = [&](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | b[at + size_t(i)];
        return v;
    };
    const auto put = [&](size_t at, int bytes, uint64_t v) {
        for (int i = bytes - 1; i >= 0; --i, v >>= 8)
            b[at + size_t(i)] = uint8_t(v);
    };
    const auto find = [&](const char *type, size_t from) {
        for (size_t i = from; i + 8 <= b.size(); ++i)
            if (std::memcmp(&b[i], type, 4) == 0)
                return i;
        return b.size();
    };
    const size_t mdhd = find("mdhd", 0);
    ASSERT_LT(mdhd + 24, b.size());
    const bool longTimes = b[mdhd + 4] == 1;
    const uint64_t scale = be(mdhd + (longTimes ? 24 : 16), 4);
    ASSERT_GT(scale, 0u);
    int moved = 0;
    for (size_t at = find("tfdt", 0); at < b.size(); at = find("tfdt", at + 4)) {
        const int bytes = b[at + 4] == 1 ? 8 : 4;
        put(at + 8, bytes, be(at + 8, bytes) + seconds * scale);
        ++moved;
    }
    ASSERT_GT(moved, 0);
    std::rewind(f);
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
}

// Another writer's file whose times do not start at 0: told an offset of an
// hour, or remuxed from an MPEG-TS with its times kept (as clips cut from a
// camera's stream are). Its range starts at its first picture's time and
// lasts its 5 s, and a seek to a time of that range (the time line the
// range, the pictures and the time shown share) reads from the last key
// frame at or before that time, as in a file that starts at 0 (from the
// first key frame before the file's start); an index seek counts its
// seconds from the file's start. A fragmented file whose
// fragments carry such times goes to the own reader, which holds the same
// for its range's start and its seeks by its own rules.
TEST(Mp4GeneralReader, a_file_whose_first_time_is_far_from_0_starts_its_range_and_its_seeks_there)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string encode = "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -frames:v 50 -c:v libx264 "
                               "-g 5 -keyint_min 5 -sc_threshold 0 -pix_fmt yuv420p ";
    struct Case {
        const char *name;
        std::string make;  // {} stands for the target
        uint64_t firstUs;  // as ffprobe gives the first picture
        bool general;      // read by the general reader (a fragmented file by the own one)
        bool fragmentsAnHourIn = false;
        bool bframes = false;
    };
    const std::string ts = tempPath("offset_source.ts");
    const Case cases[] = {
        // With B-frames: the first picture shown is not the first decoded.
        {"output_ts_offset", encode + "-bf 2 -output_ts_offset 3600 {}", 3600000000u, true, false, true},
        // MPEG-TS starts 1.4 s after its given start.
        {"remuxed_ts", encode + "-bf 0 -output_ts_offset 3600 " + ts + " && ffmpeg -v error -y -copyts -i " + ts +
                           " -c copy {}",
         3601400000u, true},
        // ffmpeg starts every fragmented file at 0; a camera's fragments
        // carry their stream's times (each fragment's decode time moved on an hour).
        {"fragmented", encode + "-bf 0 -movflags frag_keyframe+empty_moov+default_base_moof {}", 3600000000u, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempPath(std::string("far_start_") + c.name + ".mp4");
        std::string cmd = c.make;
        for (size_t at; (at = cmd.find("{}")) != std::string::npos;)
            cmd.replace(at, 2, path);
        int status = -1;
        run(cmd + " 2>&1", &status);
        ASSERT_EQ(status, 0);
        if (c.fragmentsAnHourIn)
            ASSERT_NO_FATAL_FAILURE(moveFragmentsOn(path, 3600));
        CKvMP4RecordFile rf;
        ASSERT_EQ(rf.Open(path.c_str(), true), 0);
        ASSERT_EQ(rf.usesGeneralReader(), c.general);
        const std::vector<KvFrameHead> heads = readHeads(rf);
        ASSERT_EQ(heads.size(), 50u);
        uint64_t first = UINT64_MAX;
        for (const KvFrameHead &h : heads)
            first = std::min<uint64_t>(first, h.time_stamp);
        EXPECT_EQ(first, c.firstUs);
        uint64_t start = 0, end = 0;
        ASSERT_EQ(rf.GetTimeRange(start, end), 0);
        EXPECT_EQ(start, c.firstUs);
        // Both readers' ranges end where the last picture ends: the
        // stream's 5 s.
        EXPECT_EQ(end, c.firstUs + 5000000u);
        // A key frame every half second from the first picture on.
        const auto keyAtOrBefore = [&](uint64_t us) {
            return us < first ? first : first + (us - first) / 500000 * 500000;
        };
        std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
        for (const uint64_t toUs : {uint64_t(2500000), uint64_t(3900000), uint64_t(0)}) {
            SCOPED_TRACE(toUs);
            ASSERT_EQ(rf.SeekByTime(start + toUs), 0);
            int size = int(buf.size());
            ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
            const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
            EXPECT_EQ(h->frame_type, 'I');
            // Both readers take the key frame at or before the time. The
            // general one starts a reorder delay early on B-frames (their
            // key frames are found by decode times): the key frame before
            // may be read first, for decoding only.
            if (!c.general)
                EXPECT_EQ(h->time_stamp, start + toUs / 500000 * 500000);
            else if (c.bframes)
                EXPECT_TRUE(h->time_stamp == keyAtOrBefore(start + toUs)
                            || h->time_stamp + 500000 == keyAtOrBefore(start + toUs)) << h->time_stamp;
            else
                EXPECT_EQ(h->time_stamp, keyAtOrBefore(start + toUs));
            EXPECT_GE(h->time_stamp + 1000000, start + toUs) << "more than a second before the time sought";
        }
        // The own reader counts the key frames it indexed.
        if (!c.general)
            continue;
        ASSERT_EQ(rf.SeekByKeyFrameIndex(2), 0);
        int size = int(buf.size());
        ASSERT_EQ(rf.ReadFrame(buf.data(), size), 0);
        const uint64_t indexed = reinterpret_cast<const KvFrameHead *>(buf.data())->time_stamp;
        if (c.bframes)
            EXPECT_TRUE(indexed == start + 2000000 || indexed + 500000 == start + 2000000) << indexed;
        else
            EXPECT_EQ(indexed, start + 2000000);
    }
}

TEST(Mp4GeneralReader, calls_before_open_print_their_line_and_leave_the_range_as_it_was)
{
    expectLinesBeforeOpen<kv_mp4::demuxer>(
        "[Kv_MP4], L:455 There is no call open\n"
        "[Kv_MP4], L:491 There is no call open\n"
        "[Kv_MP4], L:476 There is no call open\n"
        "[Kv_MP4], L:506 There is no call open\n");
}

// A fragmented MP4 with B-frames: each frame is stamped where it is shown
// (decode time and composition offset), as the same stream in a plain MP4
// has it; by its decode time alone the file played at about half speed.
TEST(Mp4FragmentedReader, b_frames_are_stamped_where_they_are_shown)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string fragmented = tempPath("bframes_fragmented.mp4");
    const std::string plain = tempPath("bframes_plain.mp4");
    ASSERT_TRUE(encodeBFrameClip(fragmented, "-movflags frag_keyframe+empty_moov+default_base_moof"));
    ASSERT_TRUE(encodeBFrameClip(plain));
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(fragmented.c_str(), true), 0);
    ASSERT_FALSE(rf.usesGeneralReader());
    CKvMP4RecordFile ref;
    ASSERT_EQ(ref.Open(plain.c_str(), true), 0);
    ASSERT_TRUE(ref.usesGeneralReader());
    std::vector<int64_t> got = videoTimesMs(rf);
    std::vector<int64_t> want = videoTimesMs(ref);
    ASSERT_EQ(got.size(), 40u);
    ASSERT_EQ(want.size(), 40u);
    // The plain file starts its time at its first picture; the fragments keep
    // the encoder's delay before it (ffmpeg writes no edit list for
    // fragments behind an empty movie box).
    const int64_t shift = *std::min_element(got.begin(), got.end()) - *std::min_element(want.begin(), want.end());
    for (int64_t &t : got)
        t -= shift;
    EXPECT_EQ(got, want);
    uint64_t start = 0, end = 0;
    ASSERT_EQ(rf.GetTimeRange(start, end), 0);
    EXPECT_EQ(int64_t(start / 1000), *std::min_element(got.begin(), got.end()) + shift);
    // The range ends where the last picture shown ends.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(int64_t(end / 1000), want.back() + (want[1] - want[0]) + shift);
}

namespace {
struct OffsetCase {
    const char *name;
    const char *movflags;
};
class Mp4FragmentOffsets : public ::testing::TestWithParam<OffsetCase> {};
} // namespace

// A fragmented MP4 with B-frames whose composition offsets are signed (a
// writer's negative offsets) is timed as ffprobe times it: the pictures and
// the range where ffprobe has them, not two frames early. One whose movie box
// holds the first fragment's samples plays them too (left out, its first
// 1.2 s never played).
TEST_P(Mp4FragmentOffsets, pictures_are_timed_as_ffprobe_times_them)
{
    ffmpeg_load::LoadDll(nullptr);
    const std::string path = tempPath(std::string("fragment_offsets_") + GetParam().name + ".mp4");
    ASSERT_TRUE(encodeBFrameClip(path, std::string("-movflags ") + GetParam().movflags));
    std::vector<int64_t> want;
    for (const double t : packetTimes(path, "v"))
        want.push_back(int64_t(std::llround(t * 1000)));
    CKvMP4RecordFile rf;
    ASSERT_EQ(rf.Open(path.c_str(), true), 0);
    ASSERT_FALSE(rf.usesGeneralReader());
    std::vector<int64_t> got = videoTimesMs(rf);
    ASSERT_EQ(got.size(), 40u);
    ASSERT_EQ(want.size(), 40u);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    uint64_t start = 0, end = 0;
    ASSERT_EQ(rf.GetTimeRange(start, end), 0);
    EXPECT_EQ(int64_t(start / 1000), want.front());
    // The range ends where the last picture shown ends.
    EXPECT_EQ(int64_t(end / 1000), want.back() + (want[1] - want[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, Mp4FragmentOffsets,
    ::testing::Values(OffsetCase{"unsigned_offsets", "frag_keyframe+empty_moov+default_base_moof"},
                      OffsetCase{"negative_offsets", "frag_keyframe+empty_moov+default_base_moof+negative_cts_offsets"},
                      // The first fragment's samples in the movie box itself
                      // (with negative offsets there ffprobe times the movie
                      // box's samples two frames before the fragments', a
                      // hole of its own in the middle of the stream).
                      OffsetCase{"first_fragment_in_the_movie_box", "frag_keyframe"}),
    [](const auto &info) { return std::string(info.param.name); });
