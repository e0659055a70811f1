// Every format the client records in, written through the player's C
// interface from one stream (H.264 and A-law, each picture carrying its
// frame number, the sound a beep at every whole second) with two seconds
// missing, then read back as other tools read it: ffprobe and a whole ffmpeg
// decode say nothing, every picture is at its time, every beep under the
// picture of its second, and no sound is lost. The private format, which no
// other tool reads, is read back through the client's own reader.
#include "PlayTestUtil.h"

#include "KvDecimalText.h"
#include "KvPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace recformats {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 96;
constexpr int kFps = 25;
constexpr int kSeconds = 8;
constexpr int kPictures = kFps * kSeconds;
constexpr uint64_t kFrameUs = 40000;
// The stream's hole: pictures and sound from 3 s to 5 s are missing; the
// pictures after it start with a key frame (one a second).
constexpr int kHoleFrom = 3 * kFps;
constexpr int kHoleTo = 5 * kFps;
// A-law at 8 kHz, 40 ms of it in each sound frame.
constexpr int kRate = 8000;
constexpr int kSoundFrameBytes = 320;
// The beep: 40 ms of 1 kHz at the start of every whole second.
constexpr int kLoud = 3000;
constexpr int kQuietRun = 400;
// Times on a file's time line against the stream's: within a millisecond;
// a beep against its picture: within one picture.
constexpr double kTimeTol = 0.001;
constexpr double kBeepTol = 0.040;

std::string shellWord(const std::string &path) { return "'" + path + "'"; }

// The stream's two sources, made once: numbered pictures and the beeps.
struct Sources {
    std::string video;
    std::string sound;
    int status = -1;     // ffmpeg's exit status
    std::string said;    // and what it printed
};

const Sources &sources()
{
    static const Sources s = [] {
        Sources out{rectest::tempPath("clock.h264"), rectest::tempPath("beeps.wav")};
        const std::string ff = "ffmpeg -nostdin -hide_banner -v error -y ";
        const std::string numbered = playtest::numberedSource(kWidth, kHeight, std::to_string(kFps), kSeconds);
        out.said = rectest::run("(" + ff + numbered + " -c:v libx264 -pix_fmt yuv420p -bf 0 -g " + std::to_string(kFps)
                     + " -f h264 " + shellWord(out.video) + " && " + ff + "-f lavfi -i \"aevalsrc='if(lt(mod(t,1),0.04),"
                     + "0.6*sin(2*PI*1000*t),0)':s=" + std::to_string(kRate) + ":d=" + std::to_string(kSeconds)
                     + "\" -c:a pcm_alaw " + shellWord(out.sound) + ") 2>&1", &out.status);
        return out;
    }();
    return s;
}

std::streamoff fileSize(const std::string &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? std::streamoff(in.tellg()) : std::streamoff(-1);
}

// ffmpeg made both sources: it ended well and neither file is empty.
::testing::AssertionResult sourcesMade()
{
    const Sources &s = sources();
    if (s.status != 0)
        return ::testing::AssertionFailure() << "ffmpeg ended with " << s.status << ": " << s.said;
    for (const std::string &path : {s.video, s.sound})
        if (fileSize(path) <= 0)
            return ::testing::AssertionFailure() << path << " is missing or empty; ffmpeg said: " << s.said;
    return ::testing::AssertionSuccess();
}

// How a sound frame's A-law bytes come: one pack without or with the pack
// header, or two packs that each begin with their own header.
enum class Packs { Bare, WithHeader, TwoWithHeaders };

struct FormatRow {
    const char *name;
    const char *extension;
    Packs packs;
    rectest::FrameClock clock;
    // Each sound frame is sent before the picture of its 40 ms, the first
    // one before the recording's first picture.
    bool soundFirst = false;
};
void PrintTo(const FormatRow &r, std::ostream *os) { *os << r.name; }

// One frame of the stream as it came, kept to check the file against.
struct Sent {
    char type;
    int number; // the picture's number, or the sound frame's
    uint64_t time_us;
    std::vector<uint8_t> sound; // the sound frame's A-law bytes, pack header left out
};

struct Stream {
    std::vector<rectest::Frame> frames; // in the order they are fed
    std::vector<Sent> sent;
};

// A sound frame's A-law bytes as `packs` packs, each behind its pack header
// (00 01, the number of 16-bit words that follow); the length of one pack.
size_t headedPacks(std::vector<uint8_t> &sound, size_t packs)
{
    const size_t bare = sound.size() / packs;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < packs; ++i) {
        const uint16_t words = uint16_t(bare / 2);
        const uint8_t head[4] = {0x00, 0x01, uint8_t(words), uint8_t(words >> 8)};
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), sound.begin() + std::ptrdiff_t(i * bare), sound.begin() + std::ptrdiff_t((i + 1) * bare));
    }
    sound = out;
    return bare + 4;
}

// Pictures and sound frames in turn, each at the clock's time of its 40 ms,
// the hole left out. A sound frame holds its A-law bytes as the row's packs.
Stream makeStream(const FormatRow &row)
{
    const std::vector<rectest::Frame> pictures = rectest::videoFrames(sources().video, 1, 0, 0);
    const std::vector<rectest::Frame> sound = rectest::audioFrames(sources().sound, 1, 0);
    Stream s;
    for (int i = 0; i < kPictures; ++i) {
        if (i >= kHoleFrom && i < kHoleTo)
            continue;
        const uint64_t t = rectest::clockTime(row.clock, rectest::kStart, kFrameUs, size_t(i));
        auto picture = [&] {
            if (size_t(i) < pictures.size()) {
                rectest::Frame f = pictures[size_t(i)];
                f.head().time_stamp = f.head().time_stamp2 = t;
                f.head().FrameNo = uint32_t(i + 1);
                s.frames.push_back(f);
                s.sent.push_back({char(f.head().frame_type), i, t, {}});
            }
        };
        auto soundFrame = [&] {
            if (size_t(i) < sound.size()) {
                const rectest::Frame &a = sound[size_t(i)];
                std::vector<uint8_t> payload(a.payload(), a.payload() + a.payloadSize());
                s.sent.push_back({'A', i, t, payload});
                size_t packLen = payload.size();
                if (row.packs != Packs::Bare)
                    packLen = headedPacks(payload, row.packs == Packs::TwoWithHeaders ? 2 : 1);
                rectest::Frame f;
                f.bytes.assign(a.bytes.begin(), a.bytes.begin() + 40);
                f.bytes.insert(f.bytes.end(), payload.begin(), payload.end());
                f.head().FrameSize = uint32_t(payload.size());
                f.head().AudioHead.PackLen = uint16_t(packLen);
                f.head().AudioHead.bits_per_sample = 16;
                f.head().time_stamp = f.head().time_stamp2 = t;
                f.head().FrameNo = uint32_t(i + 1);
                s.frames.push_back(f);
            }
        };
        if (row.soundFirst) {
            soundFrame();
            picture();
        } else {
            picture();
            soundFrame();
        }
    }
    return s;
}

// Records the stream through a play instance, as a live view records.
bool record(const Stream &s, const std::string &path)
{
    KvPlayHandle play = KvPlayCreatePlayInstance(2);
    KvFILE_INFO_EX info{};
    info.path = path.c_str();
    bool ok = KvPlayStartlocalrecordFileEx(play, &info) == 0;
    for (const rectest::Frame &f : s.frames) {
        std::vector<uint8_t> copy = f.bytes;
        ok = ok && KvPlayInputNetFrame(play, playtest::asFrame(copy), int(copy.size())) == 0;
    }
    uint64_t begin = 0;
    uint64_t end = 0;
    ok = KvPlayStoplocalrecord(play, &begin, &end) == 0 && ok;
    KvPlayDestroyPlayInstance(play);
    return ok;
}

// ffmpeg's sound of the file on the file's time line, from its time 0 (what
// comes before the first sound, and any hole in it, silent).
std::vector<int16_t> ffmpegSound(const std::string &path)
{
    const std::string raw = path + ".pcm";
    rectest::run("ffmpeg -nostdin -hide_banner -v error -y -copyts -i " + shellWord(path)
                 + " -map 0:a:0 -af aresample=async=1:first_pts=0 -f s16le -ac 1 -ar " + std::to_string(kRate) + " "
                 + shellWord(raw));
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// Where each beep starts, in seconds from the sound's first sample.
std::vector<double> beepStarts(const std::vector<int16_t> &pcm)
{
    std::vector<double> out;
    int quiet = kQuietRun;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const bool loud = std::abs(int(pcm[i])) > kLoud;
        if (loud && quiet >= kQuietRun)
            out.push_back(double(i) / kRate);
        quiet = loud ? 0 : quiet + 1;
    }
    return out;
}

std::vector<const Sent *> sentOf(const Stream &s, bool sound)
{
    std::vector<const Sent *> out;
    for (const Sent &f : s.sent)
        if ((f.type == 'A') == sound)
            out.push_back(&f);
    return out;
}

// The picture number a time belongs to: the stream's clock may stamp many
// pictures alike, but the pictures keep their 40 ms.
double pictureTime(int number, const Stream &s) { return double(number - s.sent.front().number) * kFrameUs / 1e6; }

class RecordingFormats : public ::testing::TestWithParam<FormatRow> {
protected:
    void SetUp() override { KvPlayInitPlayLib(4, 0, nullptr); }
};
class RecordingReadBack : public RecordingFormats {};

TEST_P(RecordingFormats, other_tools_read_the_recording_as_the_stream_was)
{
    const FormatRow &row = GetParam();
    ASSERT_TRUE(sourcesMade());
    const Stream s = makeStream(row);
    ASSERT_EQ(sentOf(s, false).size(), size_t(kPictures - (kHoleTo - kHoleFrom)));
    const std::string path = rectest::tempPath(std::string("formats_") + row.name + "." + row.extension);
    ASSERT_TRUE(record(s, path));
    EXPECT_EQ(rectest::run("ffprobe -v error -show_format -show_streams " + shellWord(path) + " 2>&1 >/dev/null"), "");
    EXPECT_EQ(rectest::run("ffmpeg -nostdin -v error -i " + shellWord(path) + " -f null - 2>&1"), "");

    // Every picture once, in order, at its own time.
    const std::vector<playtest::NumberedPicture> pictures = playtest::ffmpegNumberedPictures(path, kWidth);
    const std::vector<const Sent *> video = sentOf(s, false);
    ASSERT_EQ(pictures.size(), video.size());
    for (size_t i = 0; i < video.size(); ++i) {
        ASSERT_EQ(pictures[i].number, video[i]->number) << i;
        // The first picture out of time tells; the rest follow it.
        ASSERT_NEAR(pictures[i].time_s - pictures[0].time_s, pictureTime(video[i]->number, s), kTimeTol)
            << "picture " << video[i]->number;
    }

    // Each second's beep under the picture of that second, the hole's
    // seconds silent; the sound lasts to the end of its last frame.
    const std::vector<int16_t> pcm = ffmpegSound(path);
    const std::vector<double> beeps = beepStarts(pcm);
    std::vector<int> beepPictures;
    for (const Sent *v : video)
        if (v->number % kFps == 0)
            beepPictures.push_back(v->number);
    ASSERT_EQ(beeps.size(), beepPictures.size());
    std::map<int, double> shownAt;
    for (const playtest::NumberedPicture &p : pictures)
        shownAt[p.number] = p.time_s;
    for (size_t i = 0; i < beeps.size(); ++i)
        EXPECT_NEAR(beeps[i], shownAt[beepPictures[i]], kBeepTol) << "beep of picture " << beepPictures[i];
    const std::vector<const Sent *> sound = sentOf(s, true);
    const double soundEnd = pictureTime(sound.back()->number, s) + double(kSoundFrameBytes) / kRate;
    EXPECT_NEAR(double(pcm.size()) / kRate - pictures[0].time_s, soundEnd, kTimeTol);
}

// The client's own reader gives back every frame at its time, and every
// sound frame's A-law bytes whole, each pack behind the header it came with
// (its pack length in the head handed out; an AVI hands out each pack alone).
TEST_P(RecordingReadBack, the_clients_reader_gives_back_every_frame_at_its_time)
{
    const FormatRow &row = GetParam();
    ASSERT_TRUE(sourcesMade());
    const Stream s = makeStream(row);
    const std::string path = rectest::tempPath(std::string("own_") + row.name + "." + row.extension);
    ASSERT_TRUE(record(s, path));
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
    ASSERT_TRUE(rf && rf->Open(path.c_str(), true) == 0);
    const size_t packsSent = row.packs == Packs::TwoWithHeaders ? 2 : 1;
    std::vector<Sent> read;
    std::vector<size_t> packsRead; // of each sound frame read
    for (const rectest::Frame &frame : rectest::readRecords(*rf)) {
        const KvFrameHead &h = frame.head();
        Sent f{char(h.frame_type), int(h.FrameNo) - 1, h.time_stamp, {}};
        if (f.type != 'A') {
            read.push_back(f);
            continue;
        }
        const size_t packLen = row.packs == Packs::Bare ? frame.payloadSize() : h.AudioHead.PackLen;
        ASSERT_TRUE(packLen > 4 && frame.payloadSize() % packLen == 0) << "sound frame " << f.number;
        for (size_t at = 0; at < frame.payloadSize(); at += packLen) {
            const uint8_t *p = frame.payload() + at;
            size_t n = packLen;
            if (row.packs != Packs::Bare) {
                EXPECT_TRUE(p[0] == 0 && p[1] == 1 && size_t(p[2] | (p[3] << 8)) == (n - 4) / 2)
                    << "sound frame " << f.number << " at " << at;
                p += 4;
                n -= 4;
            }
            f.sound.insert(f.sound.end(), p, p + n);
        }
        const size_t packs = frame.payloadSize() / packLen;
        // The next pack of a frame handed out pack by pack.
        if (!read.empty() && read.back().type == 'A' && read.back().number == f.number && packsRead.back() < packsSent) {
            read.back().sound.insert(read.back().sound.end(), f.sound.begin(), f.sound.end());
            packsRead.back() += packs;
            continue;
        }
        read.push_back(f);
        packsRead.push_back(packs);
    }
    rf->Close();
    for (const bool soundKind : {false, true}) {
        SCOPED_TRACE(soundKind ? "sound" : "pictures");
        const std::vector<const Sent *> want = sentOf(s, soundKind);
        std::vector<const Sent *> got;
        for (const Sent &f : read)
            if ((f.type == 'A') == soundKind)
                got.push_back(&f);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i]->number, want[i]->number) << i;
            ASSERT_EQ(got[i]->time_us, want[i]->time_us) << "frame " << want[i]->number;
            ASSERT_EQ(got[i]->sound, want[i]->sound) << "frame " << want[i]->number;
        }
    }
}

using Clock = rectest::FrameClock;
const FormatRow kOtherToolsRead[] = {
    {"mp4_bare_packs", "mp4", Packs::Bare, Clock::Even},
    {"mp4_packs_with_header", "mp4", Packs::WithHeader, Clock::Even},
    {"mp4_stamped_in_whole_seconds", "mp4", Packs::Bare, Clock::WholeSeconds},
    {"avi_bare_packs", "avi", Packs::Bare, Clock::Even},
    {"avi_packs_with_header", "avi", Packs::WithHeader, Clock::Even},
    {"mp4_two_packs_each_with_header", "mp4", Packs::TwoWithHeaders, Clock::Even},
    {"avi_two_packs_each_with_header", "avi", Packs::TwoWithHeaders, Clock::Even},
    {"avi_stamped_in_whole_seconds", "avi", Packs::Bare, Clock::WholeSeconds},
    {"mp4_sound_sent_before_its_picture", "mp4", Packs::Bare, Clock::Even, true},
    {"avi_sound_sent_before_its_picture", "avi", Packs::Bare, Clock::Even, true},
};
// The private format no other tool reads.
const FormatRow kOwnOnly[] = {
    {"private_bare_packs", "rf", Packs::Bare, Clock::Even},
    {"private_packs_with_header", "rf", Packs::WithHeader, Clock::Even},
    {"private_two_packs_each_with_header", "rf", Packs::TwoWithHeaders, Clock::Even},
    {"private_sound_sent_before_its_picture", "rf", Packs::Bare, Clock::Even, true},
};
const auto rowName = [](const auto &info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Formats, RecordingFormats, ::testing::ValuesIn(kOtherToolsRead), rowName);
INSTANTIATE_TEST_SUITE_P(Formats, RecordingReadBack, ::testing::ValuesIn(kOtherToolsRead), rowName);
INSTANTIATE_TEST_SUITE_P(Private, RecordingReadBack, ::testing::ValuesIn(kOwnOnly), rowName);

} // namespace
} // namespace recformats
