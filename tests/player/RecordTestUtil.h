#pragma once
// Fixtures for the record-file tests: short streams made by ffmpeg once per
// test program, their packets as frame records, and ffprobe/ffmpeg as referee.
#include "record/BaseRecordFile.h"
#include "record/KvFrameHead.h"

#include <cstdint>
#include <sys/types.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rectest {

// Frame times of the generated streams: a fixed start, 25 frames a second.
constexpr uint64_t kStart = 1700000000000000ull;
constexpr uint64_t kStep = 40000;

// A video codec under test: fixture, encode type and the name ffprobe gives it.
struct VideoCase {
    const char *name;
    const char *fixture;
    int encodeType;
    const char *codec;
};

struct Frame {
    std::vector<uint8_t> bytes; // 40-byte head + payload
    const KvFrameHead &head() const { return *reinterpret_cast<const KvFrameHead *>(bytes.data()); }
    KvFrameHead &head() { return *reinterpret_cast<KvFrameHead *>(bytes.data()); }
    const uint8_t *payload() const { return bytes.data() + 40; }
    size_t payloadSize() const { return bytes.size() - 40; }
};

// Folder of this test program's fixtures (made on first use).
const std::string &fixtureDir();
// Generates (once) a fixture by name: "h264", "h265", "mjpeg", "alaw", "aac48k",
// "g726", and returns its path.
std::string fixture(const std::string &name);
// Runs a shell command; returns its standard output.
std::string run(const std::string &cmd, int *status = nullptr);
// Frames of the fixture's first stream: video with encode type, audio with codec.
std::vector<Frame> videoFrames(const std::string &path, int encodeType, uint64_t startUs, uint64_t stepUs);
// The same for a stream whose pictures are reordered (B-frames): frames in
// decode order, numbered so, each with its picture's own time (start plus its
// presentation time), as a camera that sends B-frames stamps them.
std::vector<Frame> videoFramesByPts(const std::string &path, int encodeType, uint64_t startUs);
std::vector<Frame> audioFrames(const std::string &path, int encodeType, uint64_t startUs);
// The frames over and over, each pass timed on after the last and every
// frame numbered in turn, until they hold more than `minBytes` bytes.
std::vector<Frame> repeated(const std::vector<Frame> &pass, size_t minBytes);
// Clocks a device's frames may carry: frames `stepUs` apart (Even); so, with
// the device's clock set back ten minutes after the tenth frame (SetBack);
// restarting from the first frame's time every two seconds (Restarts); a
// minute of frames missing after the tenth frame (Hole); every frame at
// the first frame's time (Still); or frames `stepUs` apart stamped by a clock
// of whole milliseconds (WholeMs: 33, 33, 34 ms at 30 a second) or of whole
// seconds (WholeSeconds: 25 frames at one time, then 25 a second later).
enum class FrameClock { Even, SetBack, Restarts, Hole, Still, WholeMs, WholeSeconds };
// Frame i's time on that clock, the first at `startUs`.
uint64_t clockTime(FrameClock clock, uint64_t startUs, uint64_t stepUs, size_t i);
// `count` frames of `pass` over and over, numbered in turn and timed by the clock.
std::vector<Frame> clocked(const std::vector<Frame> &pass, size_t count, FrameClock clock, uint64_t startUs,
                           uint64_t stepUs);
// All start codes made four-byte, as the player hands frames to record files.
void normaliseStartCodes(Frame &f);
// Hashes of `ffmpeg -f framemd5` for the first stream of the given kind ("v" or "a").
std::vector<std::string> frameMd5(const std::string &path, const char *kind);
// Empty when the video of `path` decodes to `count` frames that repeat the
// fixture frames `pass` (frameMd5 of it) in order; else what differs.
std::string videoRepeats(const std::string &path, size_t count, const std::vector<std::string> &pass);
// md5 of the whole decoded first stream of the kind.
std::string streamMd5(const std::string &path, const char *kind);
// Packet presentation times (seconds) of the first stream of the kind.
std::vector<double> packetTimes(const std::string &path, const char *kind);
std::string codecName(const std::string &path, const char *kind);
// Stream duration in its time base (-1 when unknown).
long long streamDurationTs(const std::string &path, const char *kind);
std::string tempPath(const std::string &name);
// Reads frames from `rf` (open for reading) until it gives none: the
// frames, or their heads.
std::vector<Frame> readRecords(CBaseRecordFile &rf);
std::vector<KvFrameHead> readHeads(CBaseRecordFile &rf);
// The same, the times of the video frames alone in milliseconds, in the
// order `rf` gives them.
std::vector<int64_t> videoTimesMs(CBaseRecordFile &rf);
// Encodes 40 pictures of H.264 (10 a second, key frames 12 apart, up to
// three B-frames between references, in decode order) into `path`, its
// container by extension; `options` (ffmpeg's) come before the file name.
// True when ffmpeg succeeded.
bool encodeBFrameClip(const std::string &path, const std::string &options = {});
// Writes copies of the frames to the record file (open for writing), then
// closes it; true when any write or the close failed.
bool writeThenCloseFails(CBaseRecordFile &rf, const std::vector<Frame> &frames);
// fork() for a child that writes records. The record writers' disk syncer
// is started first and let go idle: the child inherits only the calling
// thread, and a thread caught inside the allocator (a sanitizer's has no
// fork handlers) would leave its lock held in the child for ever. In the
// child the syncer syncs on the writing thread; ThreadSanitizer ends a child
// that starts a thread.
pid_t forkWriter();
// Writes the frames to `rf`, opened on `path`, in a child process that ends
// without closing it, as a killed recorder does, with checkpointEveryFrame;
// false when no child started.
bool writeInKilledProcess(CBaseRecordFile &rf, const std::string &path, const std::vector<Frame> &frames);
// The record writers' clock moves a second each time it looks, so that every
// frame reaches the disk (an MP4's with its journal entry) before the next.
void checkpointEveryFrame();
// Writes the frames to a new record file for `path` (its kind by extension)
// in a child process that is killed (SIGKILL) without closing it, with
// checkpointEveryFrame. In the child `inChild` runs first and `afterFrame`
// after each frame. True when the child was killed.
bool writeAndKill(const std::string &path, const std::vector<Frame> &frames,
                  const std::function<void()> &inChild = {}, const std::function<void()> &afterFrame = {});

// The record writers' notices of size splits (CBaseRecordFile::SplitNotice),
// gathered while the object lives. `endedVideoFrames` is what ffmpeg decoded
// of the ended file when its notice came (none for a file not yet finished).
struct SplitSeen {
    std::string recording;
    std::string ended;
    std::string next;
    uint64_t endedStartUs = 0;
    uint64_t endedEndUs = 0;
    size_t endedVideoFrames = 0;
    // "<recording> | <ended> <start>-<end> | <next>", for comparisons.
    std::string text() const;
};
std::string splitText(const std::string &recording, const std::string &ended, uint64_t startUs, uint64_t endUs,
                      const std::string &next);
class SplitNotices {
public:
    // decode: whether each ended file is decoded at its notice (MP4, AVI).
    explicit SplitNotices(bool decode = false);
    ~SplitNotices();
    SplitNotices(const SplitNotices &) = delete;
    SplitNotices &operator=(const SplitNotices &) = delete;
    std::vector<SplitSeen> seen() const;
    // The text() of each notice, in order.
    std::vector<std::string> texts() const;

private:
    static void told(const CBaseRecordFile::SplitNotice &n, void *self);
    const bool decode_;
    mutable std::mutex lock_;
    std::vector<SplitSeen> seen_;
};

} // namespace rectest
