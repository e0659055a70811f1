#pragma once
// Fixtures of the player-core tests: streams made by ffmpeg at test time,
// their frames as network frame records, ffmpeg's own decode as referee, and
// a test clock whose wall time can jump while its monotonic time runs on.
#include "RecordTestUtil.h"

#include "KvClock.h"
#include "play/KvPlayTypes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace playtest {

struct VideoFixture {
    const char *name;
    int encodeType;
    double minPsnr;   // against ffmpeg's own decode to 8-bit 4:2:0
};

// Generates (once per program) the fixture of that name: "h264", "h265",
// "h265main10", "mjpeg422", "h264bframes" (MPEG-TS, 23 pictures, B-frames);
// returns its path (empty when ffmpeg failed).
std::string videoFixture(const std::string &name);
// ffmpeg's decode of the first video stream as tightly packed 8-bit I420 frames.
std::vector<std::vector<uint8_t>> referenceI420(const std::string &path, int *width, int *height);
// PSNR in dB of two equally sized byte planes (99 for identical).
double psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);
// A decoded picture's planes packed without padding, as ffmpeg's rawvideo has them.
std::vector<uint8_t> packI420(const __Kv_DEC_FRAME_S__ &d);
// Lower-case hex MD5, the form of `ffmpeg -f framemd5`.
std::string md5Hex(const std::vector<uint8_t> &bytes);

// The packets of a file's streams as libavformat hands them out.
std::vector<std::vector<uint8_t>> demuxedPackets(const std::string &path);
// The ADTS frames of an AAC stream, each by its own 13-bit length.
std::vector<std::vector<uint8_t>> adtsFrames(const std::vector<uint8_t> &stream);

// A frame record of the given type with payload.
std::vector<uint8_t> makeFrame(char type, int encode, uint32_t frameNo, const std::vector<uint8_t> &payload,
                               uint64_t time_us = 0, uint64_t pts_us = 0);
inline __Kv_FRAME_S__ *asFrame(std::vector<uint8_t> &bytes)
{
    return reinterpret_cast<__Kv_FRAME_S__ *>(bytes.data());
}

// Writes the "h264" fixture to path through the record-file entry points,
// frame times from start on (`count` frames: the fixture's over and over, a
// key frame every ten; 0: its own twenty); false when the record file could
// not be created.
bool writeH264Record(const std::string &path, uint64_t start, size_t count = 0);
// The "h264" fixture (25 a second) as a fragmented MP4 of ffmpeg in which no
// sample is marked as a sync sample: a file that opens and reads but has no
// key frame to show or to move to. False when it could not be made.
bool writeFragmentedWithoutKeyFrames(const std::string &path);

// Another writer's MP4 as ffmpeg's libx264 makes it: `pictures` pictures of
// 160x120 at 25 a second, with x264's own B-frames unless `args` says
// otherwise (further ffmpeg output options). False when ffmpeg failed or the
// file has no B-frame.
bool writeOtherWritersMp4(const std::string &path, const std::string &args, int pictures = 30);

// Pictures that carry their frame number as a row of black and white blocks
// of kNumberBlock x kNumberBlock pixels (bit 0 leftmost) at the top of a
// grey picture, the frame numbers a test reads back from what it decoded.
constexpr int kNumberBlock = 16;
// ffmpeg's input arguments for such pictures: width x height at `fps`
// (ffmpeg's rate text), `seconds` long.
std::string numberedSource(int width, int height, const std::string &fps, int seconds);
// The number drawn into a luma plane (its rows `stride` apart) of a picture
// drawn `width` x `height` and shown turned `turns` quarter turns clockwise
// (the height matters only for a turned one).
int drawnNumber(const uint8_t *luma, int stride, int width, int height = 0, int turns = 0);
struct NumberedPicture {
    int number;
    double time_s;
};
// ffmpeg's pictures of a file's first video, drawn `width` wide (and `height`
// high) and turned as ffmpeg turns them by the display matrix, `turns`
// quarter turns clockwise, with their times on the file's own time line
// (-copyts), less `later_s`.
std::vector<NumberedPicture> ffmpegNumberedPictures(const std::string &path, int width, double later_s = 0,
                                                    int height = 0, int turns = 0);

// The codes a play instance's message callback reported, from any thread.
struct Messages {
    std::mutex m;
    std::vector<unsigned> codes;
    static void cb(unsigned code, void *user)
    {
        auto *self = static_cast<Messages *>(user);
        std::lock_guard<std::mutex> g(self->m);
        self->codes.push_back(code);
    }
    std::vector<unsigned> get()
    {
        std::lock_guard<std::mutex> g(m);
        return codes;
    }
    bool has(unsigned c)
    {
        const auto v = get();
        return std::find(v.begin(), v.end(), c) != v.end();
    }
};

// Monotonic time from a real steady clock; wall time shifted by a settable offset.
class SteppingClock final : public kv::Clock {
public:
    qint64 monotonicMs() const override;
    qint64 wallMs() const override;
    void stepWallMs(qint64 delta) { m_offset += delta; }

private:
    std::atomic<qint64> m_offset{0};
};

// A clock that moves only when told; its wall time may go back.
class TestClock final : public kv::Clock {
public:
    qint64 monotonicMs() const override { return m_mono.load(); }
    qint64 wallMs() const override { return m_wall.load(); }
    void advanceMs(qint64 ms) { m_mono += ms; m_wall += ms; }
    void stepWallMs(qint64 delta) { m_wall += delta; }

private:
    std::atomic<qint64> m_mono{1000};
    std::atomic<qint64> m_wall{1700000000000LL};
};

} // namespace playtest
