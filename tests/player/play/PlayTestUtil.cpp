/*
 * Makes media files with ffmpeg, takes streams apart into pictures, packets and audio frames, and
 * computes the reference values that play tests compare against. videoFixture encodes a source
 * stream on first request and keeps its path for the whole process; writeH264Record and
 * writeFragmentedWithoutKeyFrames both build on its h264 stream. numberedSource draws the frame
 * number into the picture and ffmpegNumberedPictures reads it back through drawnNumber, so these
 * must agree on block size, bit order and brightness. Both SteppingClock readings come from one
 * shared timer.
 */
#include "PlayTestUtil.h"

#include "KvDecimalText.h"
#include "KvPlayer.h"

#include <QElapsedTimer>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/md5.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace playtest {

namespace {
// One fixture: the name tests ask for, its file in the fixture folder, and the ffmpeg output
// options that encode the common test picture.
struct Spec {
    const char *name;
    const char *file;
    const char *args;
};
const Spec kSpecs[] = {
    {"h264", "play_src.h264", "-c:v libx264 -g 10 -bf 0 -pix_fmt yuv420p -f h264"},
    {"h265", "play_src.hevc",
     "-c:v libx265 -preset ultrafast -x265-params keyint=10:min-keyint=10:bframes=0:log-level=error -pix_fmt yuv420p -f hevc"},
    {"h265main10", "play_src10.hevc",
     "-c:v libx265 -preset ultrafast -x265-params keyint=10:min-keyint=10:bframes=0:log-level=error -pix_fmt yuv420p10le -f hevc"},
    {"mjpeg422", "play_src422.mjpeg", "-c:v mjpeg -q:v 3 -pix_fmt yuvj422p -f mjpeg"},
    // H.264 Main with two B-frames between references, in MPEG-TS for the packets' presentation times.
    {"h264bframes", "play_src_bf.ts",
     "-c:v libx264 -profile:v main -bf 2 -x264-params b-adapt=0 -g 12 -pix_fmt yuv420p -frames:v 23 -f mpegts"},
};
} // namespace

std::string videoFixture(const std::string &name)
{
    // Each fixture is made once per program, and only when a test asks for it.
    static std::mutex m;
    static std::map<std::string, std::string> made;
    // Held while ffmpeg runs too, so two threads asking for the same fixture cannot write its file
    // at once.
    std::lock_guard<std::mutex> g(m);
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    for (const Spec &s : kSpecs) {
        if (name != s.name)
            continue;
        const std::string path = rectest::fixtureDir() + "/" + s.file;
        // The entry's options come after the common ones, and ffmpeg takes the last value of a
        // repeated option: h264bframes gets its own 23 pictures, the others 20.
        rectest::run(std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=176x144:rate=25 "
                                 "-frames:v 20 ")
                     + s.args + " " + path);
        struct stat st {};
        const bool ok = ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
        // A failure is remembered as an empty path, so later requests get the empty path at once
        // and do not run ffmpeg again.
        return made[name] = ok ? path : std::string();
    }
    return {};
}

std::vector<std::vector<uint8_t>> referenceI420(const std::string &path, int *width, int *height)
{
    const std::string size = rectest::run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "
                                          + path);
    int w = 0, h = 0;
    // If ffprobe gives no size, both stay 0, the frame size below becomes 0 and the result is an
    // empty list.
    std::sscanf(size.c_str(), "%d,%d", &w, &h);
    *width = w;
    *height = h;
    const std::string out = path + ".ref.yuv";
    rectest::run("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + path + " -f rawvideo -pix_fmt yuv420p " + out);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The chroma planes round odd sizes up. For 176x144 this is 25344 + 2 * 88 * 72 = 38016 bytes.
    const size_t frame = size_t(w) * h + 2 * size_t((w + 1) / 2) * ((h + 1) / 2);
    std::vector<std::vector<uint8_t>> frames;
    // The test on frame keeps a zero size from looping forever; an incomplete last picture is
    // dropped.
    for (size_t off = 0; frame && off + frame <= all.size(); off += frame)
        frames.emplace_back(all.begin() + long(off), all.begin() + long(off + frame));
    return frames;
}

// Peak signal-to-noise ratio in dB over all bytes, luma and chroma weighted alike. Buffers of
// different sizes, or empty ones, score 0, the worst result, so a threshold check fails on them.
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        se += d * d;
    }
    // Equal buffers would divide by zero, so they get a fixed 99. One byte off by one in a 176x144
    // picture already gives about 93.9, still below it.
    if (se == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 / (se / double(a.size())));
}

// Copies the planes row by row, leaving out the padding between width and stride, so the result
// has the same layout as a picture from referenceI420 and can be compared byte for byte.
std::vector<uint8_t> packI420(const __Kv_DEC_FRAME_S__ &d)
{
    const size_t w = d.Width, h = d.Height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> out;
    out.reserve(w * h + 2 * cw * ch);
    for (size_t r = 0; r < h; ++r)
        out.insert(out.end(), d.PlaneY + r * d.StrideY, d.PlaneY + r * d.StrideY + w);
    for (const uint8_t *plane : {d.PlaneU, d.PlaneV})
        for (size_t r = 0; r < ch; ++r)
            out.insert(out.end(), plane + r * d.StrideUV, plane + r * d.StrideUV + cw);
    return out;
}

std::string md5Hex(const std::vector<uint8_t> &bytes)
{
    uint8_t digest[16];
    av_md5_sum(digest, bytes.data(), int(bytes.size()));
    char hex[33];
    // Each call writes two digits and a terminator; the next call overwrites that terminator, and
    // the last one lands in hex[32].
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Returns the packets of all streams, in the order the demuxer delivers them. The bytes are copied
// because av_packet_unref gives up the packet's data before the next read.
std::vector<std::vector<uint8_t>> demuxedPackets(const std::string &path)
{
    std::vector<std::vector<uint8_t>> out;
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return out;
    AVPacket *pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        out.emplace_back(pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return out;
}

std::vector<std::vector<uint8_t>> adtsFrames(const std::vector<uint8_t> &s)
{
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    // Seven bytes are the shortest ADTS header. The mask checks the sync bits and that the layer
    // is 0, and ignores the MPEG version and checksum bits, so either value of those passes.
    while (at + 7 <= s.size() && s[at] == 0xFF && (s[at + 1] & 0xF6) == 0xF0) {
        // The 13-bit length is spread over three bytes and includes the header. Bytes 0x80, 0x2E,
        // 0x7F give 0 + 368 + 3 = 371.
        const size_t len = (size_t(s[at + 3] & 0x03) << 11) | (size_t(s[at + 4]) << 3) | (s[at + 5] >> 5);
        // A length below the header's own would stall or misplace the walk, and a frame cut off at
        // the end is not returned.
        if (len < 7 || at + len > s.size())
            break;
        out.emplace_back(s.begin() + long(at), s.begin() + long(at + len));
        at += len;
    }
    return out;
}

std::vector<uint8_t> makeFrame(char type, int encode, uint32_t frameNo, const std::vector<uint8_t> &payload,
                               uint64_t time_us, uint64_t pts_us)
{
    // The header takes the first 40 bytes and the payload follows. The vector starts zeroed, so
    // header fields not set below are 0.
    std::vector<uint8_t> b(40 + payload.size());
    auto *h = reinterpret_cast<KvFrameHead *>(b.data());
    std::memcpy(h->magic, "KvFm", 4);
    h->frame_type = uint8_t(type);
    h->encode_type = uint8_t(encode);
    h->FrameNo = frameNo;
    h->FrameSize = uint32_t(payload.size());
    h->time_stamp = time_us;
    h->time_stamp2 = pts_us;
    if (type != 'A') {
        h->video.width = 176;
        h->video.height = 144;
        h->video.frame_rate = 25;
    }
    std::memcpy(b.data() + 40, payload.data(), payload.size());
    return b;
}

namespace {
// The timer starts on the first call from anywhere, so readings count from that moment and not
// from program start.
QElapsedTimer &steady()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
} // namespace

bool writeH264Record(const std::string &path, uint64_t start, size_t count)
{
    auto frames = rectest::videoFrames(videoFixture("h264"), 2, start, rectest::kStep);
    // A count of 0 keeps the frames as videoFrames returned them; any other count has clocked lay
    // out that many at even steps from start.
    if (count)
        frames = rectest::clocked(frames, count, rectest::FrameClock::Even, start, rectest::kStep);
    void *f = KvPlayCreateRecordFile(path.c_str());
    for (auto &fr : frames)
        KvPlayInputRecordFile(f, asFrame(fr.bytes), int(fr.bytes.size()), 0);
    KvPlayDestroyRecordFile(f);
    return f != nullptr;
}

namespace {
uint32_t readBe32(const std::string &b, size_t at)
{
    // The casts to uint8_t matter where char is signed: a byte such as 0xF0 would otherwise extend
    // its sign over the higher bytes. The caller makes sure four bytes are there.
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
void writeBe32(std::string &b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + size_t(k)] = char(v >> (24 - 8 * k));
}
// Marks every sample the boxes in [from, to) describe as a non-sync sample
// that depends on others: the track defaults of trex and tfhd and the run's
// first-sample and per-sample flags. False when a box does not fit.
bool clearSyncFlags(std::string &b, size_t from, size_t to)
{
    // Two fields of the sample flags: 0x01000000 says the sample depends on others, 0x00010000
    // that it is not a sync sample.
    constexpr uint32_t kNonSync = 0x01010000;
    for (size_t at = from; at + 8 <= to;) {
        const uint32_t size = readBe32(b, at);
        // A size below 8 could not cover the box's own header, and 0 would never advance. This
        // also turns down the special sizes 0 (to the end) and 1 (64-bit size).
        if (size < 8 || size > to - at)
            return false;
        const std::string type = b.substr(at + 4, 4);
        const size_t body = at + 8;
        // Only boxes on the way to the flags are entered; others, such as mdat, are stepped over
        // unchanged.
        if (type == "moov" || type == "mvex" || type == "moof" || type == "traf") {
            if (!clearSyncFlags(b, body, at + size))
                return false;
        } else if (type == "trex" && size >= 32) {
            // The default flags follow five 4-byte fields: version and flags, track ID,
            // description index, duration and size.
            writeBe32(b, body + 20, kNonSync);
        } else if (type == "tfhd" && size >= 16) {
            const uint32_t flags = readBe32(b, body) & 0xffffff;
            size_t field = body + 8;
            // Optional fields before the default flags move them: the base data offset takes 8
            // bytes, the others 4. With flags 0x38, duration and size are present and the default
            // flags lie at body + 16.
            for (uint32_t bit : {0x1u, 0x2u, 0x8u, 0x10u})
                field += (flags & bit) ? (bit == 0x1 ? 8 : 4) : 0;
            if ((flags & 0x20) && field + 4 <= at + size)
                writeBe32(b, field, kNonSync);
        } else if (type == "trun" && size >= 16) {
            const uint32_t flags = readBe32(b, body) & 0xffffff;
            const uint32_t count = readBe32(b, body + 4);
            size_t field = body + 8 + ((flags & 0x1) ? 4 : 0);
            if (flags & 0x4) {
                writeBe32(b, field, kNonSync);
                field += 4;
            }
            // Size of one sample's entry, which holds only the fields whose bits are set. With
            // flags 0xF00 an entry is 16 bytes and its flags start at byte 8, after duration and
            // size.
            size_t per = 0;
            for (uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u})
                per += (flags & bit) ? 4 : 0;
            const size_t flagsAt = ((flags & 0x100) ? 4 : 0) + ((flags & 0x200) ? 4 : 0);
            // The bound stops at the last entry that fits in the box, whatever count claims.
            for (uint32_t i = 0; (flags & 0x400) && i < count && field + per * (i + 1) <= at + size; ++i)
                writeBe32(b, field + per * i + flagsAt, kNonSync);
        }
        at += size;
    }
    return true;
}
} // namespace

// Remuxes the h264 fixture into fragments, then overwrites the sample flags in place. No byte is
// added or removed, so box sizes and data offsets stay valid.
bool writeFragmentedWithoutKeyFrames(const std::string &path)
{
    const std::string source = videoFixture("h264");
    if (source.empty())
        return false;
    int status = -1;
    // A raw H.264 stream carries no container times, so -r 25 before the input sets the rate. The
    // coded pictures are copied, so only the container's flags will deny the key frames.
    rectest::run("ffmpeg -nostdin -hide_banner -loglevel error -y -r 25 -i '" + source +
                     "' -c copy -movflags frag_keyframe+empty_moov+default_base_moof '" + path + "'",
                 &status);
    if (status != 0)
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // On failure the file at path is left as ffmpeg wrote it.
    if (bytes.empty() || !clearSyncFlags(bytes, 0, bytes.size()))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

bool writeOtherWritersMp4(const std::string &path, const std::string &args, int pictures)
{
    int status = -1;
    rectest::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=25 -frames:v " +
                     std::to_string(pictures) + " -c:v libx264 -pix_fmt yuv420p " + args + " '" + path + "' 2>&1",
                 &status);
    if (status != 0)
        return false;
    // Success also requires a B-frame in the result: with args that switch them off, or too few
    // pictures, the file would not exercise reordering.
    const std::string types =
        rectest::run("ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 '" + path + "'");
    return types.find('B') != std::string::npos;
}

qint64 SteppingClock::monotonicMs() const
{
    return steady().elapsed();
}

qint64 SteppingClock::wallMs() const
{
    // The offset moves only this reading, never monotonicMs. With 500 ms elapsed and an offset of
    // -2000 it gives 1699999998500.
    return 1700000000000LL + steady().elapsed() + m_offset.load();
}

std::string numberedSource(int width, int height, const std::string &fps, int seconds)
{
    const std::string block = std::to_string(kNumberBlock);
    // Block b, counted from the left, shows bit b of frame number N: 235 when set, 16 when not.
    // Frame 5 has blocks 0 and 2 white. Below the row the picture is plain gray.
    return "-f lavfi -t " + std::to_string(seconds) + " -i \"color=c=gray:s=" + std::to_string(width) + "x"
           + std::to_string(height) + ":r=" + fps + ",geq=lum='if(lt(Y," + block + "),if(mod(floor(N/pow(2,floor(X/"
           + block + "))),2),235,16),128)':cb=128:cr=128\"";
}

// Width and height are those of the picture before turning, while stride belongs to the buffer as
// shown. Numbers repeat once they need more bits than the width has blocks.
int drawnNumber(const uint8_t *luma, int stride, int width, int height, int turns)
{
    int n = 0;
    for (int b = 0; b < width / kNumberBlock; ++b) {
        // The block's middle as drawn, then where the turn put it.
        const int x = b * kNumberBlock + kNumberBlock / 2;
        const int y = kNumberBlock / 2;
        int tx = x, ty = y;
        // In a 160x120 picture the drawn point (24, 8) is found at (111, 24) after one clockwise
        // turn, (135, 111) after two and (8, 135) after three.
        switch (turns) {
        case 1: tx = height - 1 - y; ty = x; break;
        case 2: tx = width - 1 - x; ty = height - 1 - y; break;
        case 3: tx = y; ty = width - 1 - x; break;
        default: break;
        }
        // The threshold lies between the two levels, and sampling the middle of a block keeps
        // clear of edges blurred by lossy coding.
        if (luma[size_t(ty) * size_t(stride) + size_t(tx)] > 128)
            n |= 1 << b;
    }
    return n;
}

std::vector<NumberedPicture> ffmpegNumberedPictures(const std::string &path, int width, double later_s, int height,
                                                    int turns)
{
    // Pictures shown as drawn: the row of blocks alone; turned ones whole.
    const bool turned = turns % 4 != 0;
    // ffmpeg applies the file's rotation before the filters, so an odd number of turns gives rows
    // as long as the original height.
    const int shownWidth = turns % 2 ? height : width;
    const size_t frame = turned ? size_t(width) * size_t(height) : size_t(width) * kNumberBlock;
    const std::string crop = turned ? "" : "crop=" + std::to_string(width) + ":" + std::to_string(kNumberBlock) + ":0:0,";
    const std::string raw = path + ".ref.gray";
    // showinfo reports at info level, hence the log level and 2>&1. The option -copyts keeps the
    // file's own times, and passthrough neither drops nor repeats pictures, so the n-th report
    // belongs to the n-th raw picture.
    const std::string log = rectest::run("ffmpeg -nostdin -hide_banner -loglevel info -y -copyts -i '" + path
                                         + "' -map 0:v:0 -vf " + crop + "showinfo -fps_mode passthrough "
                                         + "-pix_fmt gray -f rawvideo '" + raw + "' 2>&1");
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> times;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("pts_time:");
        // ffmpeg writes its numbers with a '.', whatever the locale.
        if (line.find("showinfo") != std::string::npos && at != std::string::npos)
            times.push_back(kvtext::read_decimal(line.c_str() + at + 9).value - later_s);
    }
    std::vector<NumberedPicture> out;
    // Pairs times and pictures by position and stops at the shorter of the two.
    for (size_t i = 0; i < times.size() && (i + 1) * frame <= bytes.size(); ++i)
        out.push_back({drawnNumber(bytes.data() + i * frame, shownWidth, width, height, turns), times[i]});
    return out;
}

} // namespace playtest
