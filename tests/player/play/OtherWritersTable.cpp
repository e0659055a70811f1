#include "OtherWritersTable.h"

#include "KvDecimalText.h"
#include "KvTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace otherwriters {

const std::string kX264 = " -c:v libx264 -pix_fmt yuv420p -qp 20";
const std::string kNoB = " -bf 0";
const std::string kWithB = " -x264-params bframes=2:b-adapt=0";
const std::string kX265 = " -c:v libx265 -pix_fmt yuv420p -preset ultrafast -qp 20";
const std::string kFragmented = " -movflags frag_keyframe+empty_moov+default_base_moof";
const std::string kSound = " -f lavfi -t 3 -i sine=frequency=440:sample_rate=8000";

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 96;
// The frame number's bits, one block of kBlock x kBlock pixels each, in the
// top row of the picture (10 bits: pictures 0 to 1023).
constexpr int kBlock = 16;
constexpr int kBits = kWidth / kBlock;
// The source's length: more than the longest row takes.
constexpr int kSourceSeconds = 13;
// Player message: the file's end was reached.
constexpr unsigned kMsgEnd = 11;
// Pictures looked at after a seek.
constexpr size_t kPicturesAfterSeek = 2;

// The frame number drawn into a picture's luma plane (its rows `stride` apart).
int drawnNumber(const uint8_t *luma, int stride)
{
    int n = 0;
    for (int b = 0; b < kBits; ++b)
        if (luma[size_t(kBlock / 2) * size_t(stride) + size_t(b * kBlock + kBlock / 2)] > 128)
            n |= 1 << b;
    return n;
}

std::string quoted(const std::string &path) { return "'" + path + "'"; }

// The frame number as blocks over a grey picture, at `fps`.
std::string numberedSource(const std::string &fps)
{
    return "-f lavfi -t " + std::to_string(kSourceSeconds) + " -i \"color=c=gray:s=" + std::to_string(kWidth) + "x"
           + std::to_string(kHeight) + ":r=" + fps + ",geq=lum='if(lt(Y," + std::to_string(kBlock)
           + "),if(mod(floor(N/pow(2,floor(X/" + std::to_string(kBlock) + "))),2),235,16),128)':cb=128:cr=128\"";
}

// ffprobe's start and duration of the file, in seconds.
void ffprobeRange(const std::string &path, double &start, double &duration)
{
    const std::string out =
        rectest::run("ffprobe -v error -show_entries format=start_time,duration -of default=nw=1 " + quoted(path));
    const size_t s = out.find("start_time=");
    const size_t d = out.find("duration=");
    start = s == std::string::npos ? 0 : kvtext::read_decimal(out.c_str() + s + 11).value;
    duration = d == std::string::npos ? 0 : kvtext::read_decimal(out.c_str() + d + 9).value;
}

// The encode type under which the player decodes the file's sound, by the
// codec ffprobe names; 0 when it has none the player decodes.
int soundTypeByFfprobe(const std::string &path)
{
    const std::string codec = rectest::codecName(path, "a");
    if (codec.find("aac") == 0)
        return 10;
    if (codec.find("pcm_alaw") == 0)
        return 1;
    if (codec.find("pcm_mulaw") == 0)
        return 2;
    return 0;
}

// The encode types of the sound frames the file's reader hands on.
std::set<int> soundTypesRead(const std::string &path)
{
    std::set<int> types;
    std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
    if (!rf || rf->Open(path.c_str(), true) != 0)
        return {-1};
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    for (;;) {
        int size = int(buf.size());
        if (rf->ReadFrame(buf.data(), size) != 0)
            break;
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        if (h->frame_type == 'A')
            types.insert(h->encode_type);
    }
    return types;
}

// Makes the row's file; empty when ffmpeg could not.
std::string makeFile(const WriterRow &row)
{
    const std::string path = rectest::fixtureDir() + "/" + row.file;
    std::string cmd = row.make;
    for (size_t at; (at = cmd.find("OUT")) != std::string::npos;)
        cmd.replace(at, 3, path);
    const size_t src = cmd.find("SRC");
    if (src != std::string::npos)
        cmd.replace(src, 3, numberedSource(row.fps));
    int status = -1;
    const std::string said = rectest::run("ffmpeg -nostdin -v error -y " + cmd + " " + quoted(path) + " 2>&1", &status);
    if (status != 0) {
        ADD_FAILURE() << said;
        return {};
    }
    return path;
}

} // namespace

void OtherWritersBase::SetUp()
{
    KvPlayInitPlayLib(4, 0, nullptr);
    kv::setVideoRendererFactory(&m_renderers);
}

void OtherWritersBase::TearDown()
{
    close();
    kv::setVideoRendererFactory(nullptr);
}

std::vector<OtherWritersBase::Shown> OtherWritersBase::ffmpegPictures(const std::string &path, double later_s)
{
    const std::string raw = path + ".ref.gray";
    const std::string log = rectest::run("ffmpeg -nostdin -hide_banner -loglevel info -y -copyts -i " + quoted(path)
                                         + " -map 0:v:0 -vf crop=" + std::to_string(kWidth) + ":"
                                         + std::to_string(kBlock) + ":0:0,showinfo -fps_mode passthrough -pix_fmt gray "
                                         + "-f rawvideo " + quoted(raw) + " 2>&1");
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> times;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("pts_time:");
        if (line.find("showinfo") != std::string::npos && at != std::string::npos)
            times.push_back(kvtext::read_decimal(line.c_str() + at + 9).value - later_s);
    }
    const size_t frame = size_t(kWidth) * kBlock;
    std::vector<Shown> out;
    for (size_t i = 0; i < times.size() && (i + 1) * frame <= bytes.size(); ++i)
        out.push_back({drawnNumber(bytes.data() + i * frame, kWidth), times[i]});
    return out;
}

std::vector<OtherWritersBase::Shown> OtherWritersBase::shown() const
{
    // A picture drawn again (the render cycle redraws the one on screen) is one.
    std::vector<Shown> out;
    uint64_t last = UINT64_MAX;
    for (const auto &p : m_renderers.pictures()) {
        if (p.width != kWidth || p.height != kHeight || p.i420.size() < size_t(kWidth) * kHeight)
            continue;
        const int n = drawnNumber(p.i420.data(), kWidth);
        if (!out.empty() && out.back().number == n && p.time_us == last)
            continue;
        last = p.time_us;
        out.push_back({n, double(int64_t(p.time_us)) / 1e6});
    }
    return out;
}

int OtherWritersBase::open(const std::string &path)
{
    close();
    m_play = KvPlayCreatePlayInstance(0);
    KvPlaySetCallbackMessageEx(m_play, &playtest::Messages::cb, &m_msgs);
    KvPlaySetPlayWnd(m_play, &m_window);
    return KvPlayOpenPlayFile(m_play, path.c_str());
}

void OtherWritersBase::close()
{
    if (m_play) {
        KvPlayStopPlay(m_play);
        KvPlayDestroyPlayInstance(m_play);
        m_play = nullptr;
    }
    std::lock_guard<std::mutex> g(m_msgs.m);
    m_msgs.codes.clear();
}

std::string OtherWritersBase::listed(const std::vector<Shown> &v)
{
    std::string s;
    for (const auto &p : v)
        s += std::to_string(p.number) + "@" + kvtext::fixed_text(p.time_s, 3) + " ";
    return s;
}

void OtherWritersBase::playsAsFfmpegReadsIt(const WriterRow &row)
{
    const std::string path = makeFile(row);
    ASSERT_FALSE(path.empty());
    const std::vector<Shown> ref = ffmpegPictures(path, row.ffmpeg_later_s);
    if (row.refused) {
        // A file the player cannot show is refused at open (the windows then
        // tell the operator that the file cannot be played).
        EXPECT_NE(open(path), 0) << "ffmpeg shows " << ref.size() << " pictures";
        return;
    }
    ASSERT_FALSE(ref.empty());
    // Sound is handed on only in a codec the player decodes, under its own
    // number (MP3 named AAC reached the AAC decoder).
    const int sound = soundTypeByFfprobe(path);
    EXPECT_EQ(soundTypesRead(path), sound ? std::set<int>{sound} : std::set<int>{});
    ASSERT_EQ(open(path), 0);
    // Ranges and seeks within one picture interval; each picture's time
    // within a little more than half of one (the player keeps whole
    // milliseconds, and ffmpeg guesses the last pictures' times of an AVI
    // with B-frames).
    const double tol = row.interval_s * 1.01;
    const double pictureTol = row.interval_s * 0.6;

    // The range: from the first picture to the end of the last.
    double start = 0;
    double duration = 0;
    ffprobeRange(path, start, duration);
    uint64_t begin_us = 0;
    uint64_t end_us = 0;
    ASSERT_EQ(KvPlayGetPlayFileTimeRange(m_play, &begin_us, &end_us), 0);
    const double first = ref.front().time_s;
    const double last = ref.back().time_s;
    EXPECT_NEAR(double(begin_us) / 1e6, first, tol);
    EXPECT_NEAR(double(end_us) / 1e6, last + row.interval_s, tol) << "ffprobe: from " << start << " for " << duration;

    // Every picture ffmpeg shows, in its order, each at its time; played at
    // the file's own pace (a faster mode may leave pictures out).
    ASSERT_EQ(KvPlayStartPlay(m_play), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_msgs.has(kMsgEnd); }, 30000)) << "no end; " << listed(shown());
    const std::vector<Shown> got = shown();
    ASSERT_EQ(got.size(), ref.size()) << "player " << listed(got) << "\nffmpeg " << listed(ref);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].number, ref[i].number) << i;
        EXPECT_NEAR(got[i].time_s, ref[i].time_s, pictureTol) << i << " picture " << ref[i].number;
    }

    // A seek to the middle of a file just opened (no picture of another place
    // drawn): the picture ffmpeg shows at that time comes first, and the play
    // goes on with the pictures after it.
    const double mid = first + (last - first) / 2 + row.interval_s / 3;
    const auto at = std::find_if(ref.begin(), ref.end(), [&](const Shown &p) { return p.time_s > mid; }) - 1;
    ASSERT_GE(at - ref.begin(), 0);
    ASSERT_EQ(open(path), 0);
    m_renderers.clear();
    ASSERT_EQ(KvPlaySetCurPlayedTime(m_play, uint64_t(mid * 1e6)), 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !shown().empty(); }, 10000)) << "nothing after the seek to " << mid;
    const size_t expected = std::min<size_t>(kPicturesAfterSeek, size_t(ref.end() - at));
    ASSERT_TRUE(kvtest::waitUntil([&] { return shown().size() >= expected || m_msgs.has(kMsgEnd); }, 30000));
    const std::vector<Shown> after = shown();
    ASSERT_GE(after.size(), expected) << listed(after);
    for (size_t i = 0; i < expected; ++i) {
        EXPECT_EQ(after[i].number, at[i].number) << "seek to " << mid << ": " << listed(after);
        EXPECT_NEAR(after[i].time_s, at[i].time_s, tol) << i;
    }

    // A seek past the end has no picture to show: it is refused.
    EXPECT_EQ(KvPlaySetCurPlayedTime(m_play, uint64_t((last + 2 * row.interval_s) * 1e6)), -1);
}

} // namespace otherwriters
