/*
 * Makes sample media with ffmpeg, turns it into records (a 40-byte KvFrameHead followed by the
 * payload), and judges what a recorder wrote by decoding or probing it. Samples and test output
 * share one temporary directory, made on first use. Packets read through libavformat become Frame
 * values whose numbers and times are computed here, so a test can predict them. For crash tests a
 * forked child writes and dies without closing, and the parent then examines what is on disk.
 * Hashes of the samples and probe results are kept for the whole program, behind mutexes.
 */
#include "RecordTestUtil.h"

#include "KvDecimalText.h"
#include "KvTestSupport.h"
#include "mp4/mp4_journal.h"
#include "mp4/mp4_muxer.h"
#include "record/DiskSync.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rectest {

const std::string &fixtureDir()
{
    // Runs once per process, so every path built from it names the same directory. If mkdtemp
    // fails, /tmp itself is used and no removal is registered.
    static std::string dir = [] {
        char tmpl[] = "/tmp/kv_rec_fixtures_XXXXXX";
        const char *d = mkdtemp(tmpl);
        // Static because the exit handler captures nothing and runs long after this lambda has
        // returned.
        static char removeCmd[64];
        if (d) {
            std::snprintf(removeCmd, sizeof removeCmd, "rm -rf %s", d);
            std::atexit([] { std::system(removeCmd); });
        }
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

std::string tempPath(const std::string &name)
{
    return fixtureDir() + "/" + name;
}

// Returns the command's standard output; standard error is not captured. The status is the raw
// value from pclose, so on Linux exit code 1 arrives as 256, and -1 means the command could not be
// started.
std::string run(const std::string &cmd, int *status)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        if (status)
            *status = -1;
        return out;
    }
    std::array<char, 4096> buf;
    size_t n;
    // Appended by count, so output holding zero bytes is kept whole.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

namespace {
struct FixtureSpec {
    const char *name;
    const char *file;
    std::string args; // ffmpeg arguments before the output path
    // Set when args read src.h264; such a fixture has to wait until that file is complete.
    bool needsH264;
};

std::vector<FixtureSpec> fixtureSpecs()
{
    // 30 frames at 25 per second last 1.2 s, the length most audio sources here are given too.
    const std::string video = "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 30 ";
    const std::string h264 = fixtureDir() + "/src.h264";
    return {
        {"h264", "src.h264", video + "-c:v libx264 -g 10 -bf 0 -pix_fmt yuv420p -f h264", false},
        {"h265", "src.hevc",
         video + "-c:v libx265 -preset ultrafast -x265-params keyint=10:min-keyint=10:bframes=0:log-level=error "
                 "-pix_fmt yuv420p -f hevc",
         false},
        {"mjpeg", "src_mjpeg.avi", video + "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", false},
        {"alaw", "src_alaw.wav", "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1.2 -c:a pcm_alaw", false},
        {"aac48k", "src.aac", "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -c:a aac -b:a 64k -f adts", false},
        {"g726", "src.g726", "-f lavfi -i sine=frequency=440:sample_rate=8000 -t 1.2 -c:a g726 -b:a 32k -f g726", false},
        {"mp4plain", "ff_plain.mp4",
         "-i " + h264 + " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1.2 -c:v copy -c:a aac -shortest", true},
        {"mp4frag", "ff_frag.mp4",
         "-i " + h264 + " -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1.2 -c:v copy -c:a aac -shortest "
                        "-movflags frag_keyframe+empty_moov",
         true},
    };
}
} // namespace

// Gives the path of a named sample, or an empty string when the name is unknown or ffmpeg made no
// usable file.
std::string fixture(const std::string &name)
{
    // All fixtures are made at once, in parallel, on first use: each ffmpeg
    // start costs most of a second.
    static std::once_flag once;
    // Threads that arrive while the samples are being made wait here until all of them are done.
    std::call_once(once, [] {
        const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
        std::string first;
        std::string second;
        for (const FixtureSpec &f : fixtureSpecs()) {
            const std::string cmd = ff + f.args + " " + fixtureDir() + "/" + f.file;
            (f.needsH264 ? second : first) += "(" + cmd + ") & ";
        }
        // The shell sees "{ (a) & (b) & wait; } && { (c) & wait; }". A bare wait returns 0
        // whatever its jobs did, so one failed encoder does not stop the second group; each file
        // is judged by itself below.
        run("{ " + first + "wait; } && { " + second + "wait; }");
    });
    for (const FixtureSpec &f : fixtureSpecs()) {
        if (name == f.name) {
            const std::string path = fixtureDir() + "/" + f.file;
            struct stat st {};
            // A size of zero counts as failure, since a failed ffmpeg can leave an empty file
            // behind.
            return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? path : std::string();
        }
    }
    return {};
}

namespace {
// Calls fn for each packet of the best stream of the given type, in file order. The packet is
// released right after the call, so fn must copy what it keeps. A file that cannot be opened gives
// no calls and no error. The format name is for raw data whose type cannot be found by probing.
template <typename F>
void forPackets(const std::string &path, AVMediaType type, const char *format, F fn)
{
    AVFormatContext *ctx = nullptr;
    const AVInputFormat *fmt = format ? av_find_input_format(format) : nullptr;
    if (avformat_open_input(&ctx, path.c_str(), fmt, nullptr) < 0)
        return;
    avformat_find_stream_info(ctx, nullptr);
    const int si = av_find_best_stream(ctx, type, -1, -1, nullptr, 0);
    AVPacket *pkt = av_packet_alloc();
    // A negative index means there is no such stream; the loop is then skipped but the packet and
    // context are still freed.
    while (si >= 0 && av_read_frame(ctx, pkt) >= 0) {
        if (pkt->stream_index == si)
            fn(*pkt, *ctx->streams[si]);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
}
} // namespace

// One record per packet, numbered from 1 and spaced evenly whatever times the file holds: with
// startUs 1000000 and stepUs 40000 the third gets 1080000. encodeType is stored as given and not
// compared with the file's codec.
std::vector<Frame> videoFrames(const std::string &path, int encodeType, uint64_t startUs, uint64_t stepUs)
{
    std::vector<Frame> out;
    uint32_t n = 0;
    forPackets(path, AVMEDIA_TYPE_VIDEO, nullptr, [&](const AVPacket &p, const AVStream &st) {
        Frame f;
        // Sized before the head is filled in, because the head lies inside these bytes; the new
        // bytes are zero, so fields not set below read as 0.
        f.bytes.resize(40 + size_t(p.size));
        KvFrameHead &h = f.head();
        std::memcpy(h.magic, "KvFm", 4);
        h.frame_type = (p.flags & AV_PKT_FLAG_KEY) ? 'I' : 'P';
        h.encode_type = uint8_t(encodeType);
        h.FrameNo = ++n;
        h.FrameSize = uint32_t(p.size);
        h.time_stamp = h.time_stamp2 = startUs + stepUs * (n - 1);
        h.video.width = uint16_t(st.codecpar->width);
        h.video.height = uint16_t(st.codecpar->height);
        h.video.frame_rate = 25;
        std::memcpy(f.bytes.data() + 40, p.data, size_t(p.size));
        out.push_back(std::move(f));
    });
    return out;
}

// Like videoFrames, but with the file's own presentation times. Packets come in decoding order, so
// with B-frames the times go back and forth.
std::vector<Frame> videoFramesByPts(const std::string &path, int encodeType, uint64_t startUs)
{
    std::vector<Frame> out = videoFrames(path, encodeType, startUs, 0);
    size_t i = 0;
    int64_t first = AV_NOPTS_VALUE;
    // A second pass over the same file: the i-th packet here is the one that made out[i].
    forPackets(path, AVMEDIA_TYPE_VIDEO, nullptr, [&](const AVPacket &p, const AVStream &st) {
        if (first == AV_NOPTS_VALUE)
            first = st.start_time != AV_NOPTS_VALUE ? st.start_time : p.pts;
        // Rescaled from the stream's time base to microseconds: in a 1/90000 base, 3600 ticks
        // after the start become 40000.
        const int64_t us = av_rescale_q(p.pts - first, st.time_base, AVRational{1, 1000000});
        if (i < out.size())
            out[i].head().time_stamp = out[i].head().time_stamp2 = startUs + uint64_t(us);
        ++i;
    });
    return out;
}

std::vector<Frame> audioFrames(const std::string &path, int encodeType, uint64_t startUs)
{
    std::vector<Frame> out;
    // Raw G.726 has no header to recognise, so its demuxer is named outright.
    const char *fmt = encodeType >= 4 && encodeType <= 7 ? "g726" : nullptr;
    int rate = 8000;
    if (encodeType == 10) {
        // AAC: one ADTS frame per record, as devices send it.
        uint32_t n = 0;
        forPackets(path, AVMEDIA_TYPE_AUDIO, fmt, [&](const AVPacket &p, const AVStream &st) {
            Frame f;
            f.bytes.resize(40 + size_t(p.size));
            KvFrameHead &h = f.head();
            std::memcpy(h.magic, "KvFm", 4);
            h.frame_type = 'A';
            h.encode_type = uint8_t(encodeType);
            h.FrameNo = ++n;
            h.FrameSize = uint32_t(p.size);
            rate = st.codecpar->sample_rate;
            // An AAC frame holds 1024 samples. Multiplying before dividing keeps rounding from
            // adding up: at 48000 Hz the third frame is at 2 * 1024 * 1000000 / 48000 = 42666.
            h.time_stamp = h.time_stamp2 = startUs + uint64_t(n - 1) * 1024 * 1000000 / uint64_t(rate);
            h.AudioHead.sample_rate = uint32_t(rate);
            h.AudioHead.channels = 1;
            h.AudioHead.bits_per_sample = 16;
            h.AudioHead.PackLen = uint16_t(p.size);
            std::memcpy(f.bytes.data() + 40, p.data, size_t(p.size));
            out.push_back(std::move(f));
        });
        return out;
    }
    // G.711 / G.726: the byte stream cut into 40 ms frames.
    std::vector<uint8_t> all;
    forPackets(path, AVMEDIA_TYPE_AUDIO, fmt, [&](const AVPacket &p, const AVStream &) {
        all.insert(all.end(), p.data, p.data + p.size);
    });
    // 40 ms at 8000 Hz is 320 samples: 320 bytes at one byte each, or 160 bytes at four bits each.
    const size_t frameBytes = encodeType == 1 || encodeType == 2 ? 320 : 160;
    uint32_t n = 0;
    // Only whole frames are made; a shorter tail is dropped. 1.2 s at one byte per sample is 9600
    // bytes, so 30 frames.
    for (size_t off = 0; off + frameBytes <= all.size(); off += frameBytes) {
        Frame f;
        f.bytes.resize(40 + frameBytes);
        KvFrameHead &h = f.head();
        std::memcpy(h.magic, "KvFm", 4);
        h.frame_type = 'A';
        h.encode_type = uint8_t(encodeType);
        h.FrameNo = ++n;
        h.FrameSize = uint32_t(frameBytes);
        h.time_stamp = h.time_stamp2 = startUs + uint64_t(n - 1) * 40000;
        h.AudioHead.sample_rate = uint32_t(rate);
        h.AudioHead.channels = 1;
        h.AudioHead.bits_per_sample = 16;
        h.AudioHead.PackLen = uint16_t(frameBytes);
        std::memcpy(f.bytes.data() + 40, all.data() + off, frameBytes);
        out.push_back(std::move(f));
    }
    return out;
}

// Rewrites each start code in the payload as 00 00 00 01, so that payloads differing only in start
// code length compare equal. 00 00 01 65 becomes 00 00 00 01 65 and FrameSize grows by one. Bytes
// before the first start code are not kept.
void normaliseStartCodes(Frame &f)
{
    std::vector<uint8_t> out(f.bytes.begin(), f.bytes.begin() + 40);
    const uint8_t *p = f.payload();
    const uint8_t *end = p + f.payloadSize();
    const uint8_t *sc = ff_avc_find_startcode(p, end);
    while (sc < end) {
        const uint8_t *nal = sc;
        // Skips however many zeros the code has, then the 01 that ends it.
        while (nal < end && *nal == 0)
            ++nal;
        ++nal;
        const uint8_t *next = ff_avc_find_startcode(nal, end);
        const uint8_t code[4] = {0, 0, 0, 1};
        out.insert(out.end(), code, code + 4);
        out.insert(out.end(), nal, next);
        sc = next;
    }
    // From here on the pointers into the old payload are dead, and the head written next is the
    // one in the new bytes.
    f.bytes = out;
    f.head().FrameSize = uint32_t(out.size() - 40);
}

namespace {
// A path as one shell word, whatever it holds (blanks: "Alarm Record").
std::string quoted(const std::string &path)
{
    // Inside single quotes only the quote itself is special: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
} // namespace

// One hash per decoded frame of the first stream of that kind ("v" or "a"). ffmpeg's messages are
// thrown away, so a file it cannot read shows up as an empty list.
std::vector<std::string> frameMd5(const std::string &path, const char *kind)
{
    // Sources are hashed once per program; written files every time.
    static std::recursive_mutex m;
    static std::map<std::string, std::vector<std::string>> cache;
    std::lock_guard<std::recursive_mutex> lock(m);
    // Files under the temporary directory whose names begin with src are taken as never changing.
    // A test that rewrites its own output under such a name would get the first hashes again.
    const bool source = path.rfind(fixtureDir() + "/src", 0) == 0;
    const std::string key = path + "|" + kind;
    if (source) {
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    const std::string out = run(std::string("ffmpeg -nostdin -hide_banner -loglevel error -i ") + quoted(path) + " -map 0:"
                                + kind + ":0 -f framemd5 - 2>/dev/null");
    std::vector<std::string> hashes;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The hash is the last field of a framemd5 line. The blank before it stays, which does no
        // harm as both sides of a comparison carry it.
        const size_t comma = line.rfind(',');
        if (comma != std::string::npos)
            hashes.push_back(line.substr(comma + 1));
    }
    if (source)
        cache[key] = hashes;
    return hashes;
}

// Checks that the video is exactly count frames, repeating pass in order; returns an empty string
// if so, else the first difference. With a pass of 30, frame 65 is compared with pass[5].
std::string videoRepeats(const std::string &path, size_t count, const std::vector<std::string> &pass)
{
    const std::vector<std::string> got = frameMd5(path, "v");
    if (got.size() != count)
        return path + ": " + std::to_string(got.size()) + " frames, not " + std::to_string(count);
    for (size_t i = 0; i < got.size(); ++i)
        if (pass.empty() || got[i] != pass[i % pass.size()])
            return path + ": frame " + std::to_string(i) + " differs";
    return std::string();
}

// One hash over the whole decoded stream, as the text ffmpeg prints. Unlike frameMd5 it does not
// show which frame differs, and nothing is cached.
std::string streamMd5(const std::string &path, const char *kind)
{
    return run(std::string("ffmpeg -nostdin -hide_banner -loglevel error -i ") + quoted(path) + " -map 0:" + kind
               + ":0 -f md5 - 2>/dev/null");
}

namespace {
struct Probe {
    std::string codec;
    // Counted in the stream's own time base, not in seconds; -1 when ffprobe gives none.
    long long durationTs = -1;
    std::vector<double> times;
};

// One ffprobe run per written file and stream kind (each run costs a process start).
const Probe &probe(const std::string &path, const char *kind)
{
    static std::recursive_mutex m;
    static std::map<std::string, Probe> cache;
    std::lock_guard<std::recursive_mutex> lock(m);
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Size and modification time are part of the key, so a file written again under the same path
    // is probed again.
    const std::string key = path + "|" + kind + "|" + std::to_string(st.st_size) + "|"
                            + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const std::string out = run(std::string("ffprobe -v error -select_streams ") + kind
                                + ":0 -show_entries stream=codec_name,duration_ts:packet=pts_time,dts_time -of csv=p=1 " + quoted(path));
    Probe p;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // A line such as "stream,h264,15360" gives the codec h264 and the duration 15360.
        if (line.rfind("stream,", 0) == 0) {
            const std::string rest = line.substr(7);
            const size_t comma = rest.find(',');
            p.codec = rest.substr(0, comma);
            if (comma != std::string::npos && rest.compare(comma + 1, 3, "N/A") != 0)
                p.durationTs = std::atoll(rest.c_str() + comma + 1);
        } else if (line.rfind("packet,", 0) == 0) {
            // AVI packets carry only decoding times; the others carry both.
            const std::string rest = line.substr(7);
            const size_t comma = rest.find(',');
            const std::string pts = rest.substr(0, comma);
            // With a single field, that one serves as both times.
            const std::string dts = comma == std::string::npos ? pts : rest.substr(comma + 1);
            // ffprobe writes '.' whatever the locale the test program took.
            p.times.push_back(kvtext::read_decimal((pts == "N/A" ? dts : pts).c_str()).value);
        }
    }
    // The reference stays good after the lock is released: a std::map does not move its entries,
    // and none is erased here.
    return cache[key] = p;
}
} // namespace

std::vector<double> packetTimes(const std::string &path, const char *kind)
{
    return probe(path, kind).times;
}

std::string codecName(const std::string &path, const char *kind)
{
    return probe(path, kind).codec;
}

long long streamDurationTs(const std::string &path, const char *kind)
{
    return probe(path, kind).durationTs;
}

// True if any write or the close failed. Writing goes on after a failure, and |= always evaluates
// its right side, so Close is reached in every case.
bool writeThenCloseFails(CBaseRecordFile &rf, const std::vector<Frame> &frames)
{
    bool failed = false;
    for (const Frame &f : frames) {
        // WriteFrame is handed a scratch copy, so the caller's frames stay as they were and can be
        // used again.
        std::vector<uint8_t> copy = f.bytes;
        int size = int(copy.size());
        failed |= rf.WriteFrame(copy.data(), size) < 0;
    }
    failed |= rf.Close() != 0;
    return failed;
}

// Forks only once the sync thread is idle. The child gets just the calling thread, so a lock held
// by another thread at that moment would stay locked in the child for good.
pid_t forkWriter()
{
    // One file the syncer is asked to sync before each fork; held for good,
    // so that the syncer's thread never frees it.
    static const std::shared_ptr<kvrec::SyncHandle> marker = [] {
        FILE *f = std::tmpfile();
        return std::make_shared<kvrec::SyncHandle>(f ? fileno(f) : -1);
    }();
    kvrec::requestSync(marker);
    // Its queue is served in order: once the marker is taken, every earlier
    // sync is done and its file let go, and the thread only waits again.
    kvtest::waitUntil([] { return !marker->queued.load(); }, 10000);
    return ::fork();
}

// The child works on its own copy of rf; the parent's object does not change. True means only that
// the child was started and has ended, so a failed Open has to be seen from the file.
bool writeInKilledProcess(CBaseRecordFile &rf, const std::string &path, const std::vector<Frame> &frames)
{
    const pid_t pid = forkWriter();
    if (pid < 0)
        return false;
    if (pid == 0) {
        checkpointEveryFrame();
        if (rf.Open(path.c_str(), false) != 0)
            _exit(1);
        for (const Frame &f : frames) {
            std::vector<uint8_t> copy = f.bytes;
            int size = int(copy.size());
            rf.WriteFrame(copy.data(), size);
        }
        // _exit also skips the exit handlers; with a plain exit the child would delete the fixture
        // directory the parent still uses.
        _exit(0); // no Close, as in a crash
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}

// Each reading of the clock is one flush interval later than the last, so a flush looks due
// whenever the time is asked. The writers here call it in the child, where the change ends with
// the process.
void checkpointEveryFrame()
{
    kvrec::setFlushClock([] {
        static int64_t t = 0;
        return t += kvrec::kFlushIntervalMs;
    });
}

// Both callbacks run in the child, so what they change in memory is not seen by the parent.
bool writeAndKill(const std::string &path, const std::vector<Frame> &frames, const std::function<void()> &inChild,
                  const std::function<void()> &afterFrame)
{
    // The old recording and its journal go first, so whatever is found afterwards comes from this
    // run.
    std::remove(path.c_str());
    std::remove(mp4_journal::path_for(path).c_str());
    const pid_t pid = forkWriter();
    if (pid < 0)
        return false;
    if (pid == 0) {
        checkpointEveryFrame();
        // Runs after the clock is set, so it may put in another one.
        if (inChild)
            inChild();
        std::unique_ptr<CBaseRecordFile> rf = CBaseRecordFile::CreateForPath(path.c_str());
        if (!rf || rf->Open(path.c_str(), false) != 0)
            _exit(1);
        for (const Frame &f : frames) {
            std::vector<uint8_t> copy = f.bytes;
            int size = int(copy.size());
            rf->WriteFrame(copy.data(), size);
            if (afterFrame)
                afterFrame();
        }
        // SIGKILL cannot be caught, so rf is not destroyed and nothing gets a chance to finish the
        // file.
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that could not open the file left with code 1, which gives false here.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Reads from the reader's present position until ReadFrame returns non-zero; the end of the file
// and an error look the same to the caller.
std::vector<Frame> readRecords(CBaseRecordFile &rf)
{
    std::vector<Frame> frames;
    std::vector<uint8_t> buf(kvframe::kMaxFrameBuffer);
    int size = int(buf.size());
    while (rf.ReadFrame(buf.data(), size) == 0) {
        // The head and its payload (a reader may count padding behind it).
        const auto *h = reinterpret_cast<const KvFrameHead *>(buf.data());
        const size_t bytes = std::min(size_t(size), size_t(40) + h->FrameSize);
        frames.push_back({std::vector<uint8_t>(buf.begin(), buf.begin() + std::ptrdiff_t(bytes))});
        // ReadFrame changes size to the record's length, so the full capacity is restored before
        // the next call.
        size = int(buf.size());
    }
    return frames;
}

std::vector<KvFrameHead> readHeads(CBaseRecordFile &rf)
{
    std::vector<KvFrameHead> heads;
    for (const Frame &f : readRecords(rf))
        heads.push_back(f.head());
    return heads;
}

std::vector<int64_t> videoTimesMs(CBaseRecordFile &rf)
{
    std::vector<int64_t> times;
    for (const KvFrameHead &h : readHeads(rf))
        if (h.frame_type != 'A')
            times.push_back(int64_t(h.time_stamp / 1000));
    return times;
}

// Makes 40 frames at 10 per second, with up to three B-frames in a row. The path and options go to
// the shell unquoted, so the path must hold no blanks or other special characters.
bool encodeBFrameClip(const std::string &path, const std::string &options)
{
    int status = 0;
    run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 "
        "-frames:v 40 -c:v libx264 -threads 1 -g 12 -bf 3 -b_strategy 0 " +
            options + (options.empty() ? "" : " ") + path,
        &status);
    return status == 0;
}

// Appends whole passes until their bytes, heads included, exceed minBytes; even 0 gives one pass.
// Frames must be in time order, as the first and last give the length.
std::vector<Frame> repeated(const std::vector<Frame> &pass, size_t minBytes)
{
    std::vector<Frame> frames;
    if (pass.empty())
        return frames;
    // One kStep is added so that the next pass begins a step after the last frame: 30 frames kStep
    // apart span 29 steps, and passUs is 30.
    const uint64_t passUs = pass.back().head().time_stamp - pass.front().head().time_stamp + kStep;
    size_t bytes = 0;
    for (uint64_t k = 0; bytes <= minBytes; ++k) {
        for (Frame f : pass) {
            f.head().time_stamp += k * passUs;
            f.head().FrameNo = uint32_t(frames.size() + 1);
            bytes += f.bytes.size();
            frames.push_back(f);
        }
    }
    return frames;
}

// The time of frame i under each kind of clock. The two with a break change at frame 10.
uint64_t clockTime(FrameClock clock, uint64_t startUs, uint64_t stepUs, size_t i)
{
    constexpr uint64_t kSetBackUs = 600ull * 1000000;
    constexpr uint64_t kRestartUs = 2ull * 1000000;
    constexpr uint64_t kHoleUs = 60ull * 1000000;
    constexpr size_t kChangeAt = 10;
    const uint64_t even = stepUs * i;
    switch (clock) {
    case FrameClock::Even: return startUs + even;
    // The times are unsigned, so startUs must be at least 600 s for the set-back not to wrap.
    case FrameClock::SetBack: return startUs + even - (i >= kChangeAt ? kSetBackUs : 0);
    // With a step of 40000, frame 50 is at startUs again.
    case FrameClock::Restarts: return startUs + even % kRestartUs;
    case FrameClock::Hole: return startUs + even + (i >= kChangeAt ? kHoleUs : 0);
    case FrameClock::Still: return startUs;
    case FrameClock::WholeMs: return startUs + even / 1000 * 1000;
    // With a step of 40000, frames 0 to 24 share startUs and frame 25 is one second on.
    case FrameClock::WholeSeconds: return startUs + even / 1000000 * 1000000;
    }
    return startUs;
}

// Gives count frames by going round pass as often as needed, with new times and numbers only; an
// empty pass gives none.
std::vector<Frame> clocked(const std::vector<Frame> &pass, size_t count, FrameClock clock, uint64_t startUs,
                           uint64_t stepUs)
{
    std::vector<Frame> frames;
    for (size_t i = 0; i < count && !pass.empty(); ++i) {
        Frame f = pass[i % pass.size()];
        f.head().time_stamp = f.head().time_stamp2 = clockTime(clock, startUs, stepUs, i);
        f.head().FrameNo = uint32_t(i + 1);
        frames.push_back(f);
    }
    return frames;
}

// The callback keeps a bare pointer to this object, so it must stay in place until the destructor
// clears the callback. The destructor does not look whose callback is set, so lifetimes should not
// overlap.
SplitNotices::SplitNotices(bool decode) : decode_(decode) { CBaseRecordFile::SetSplitCallback(&SplitNotices::told, this); }

SplitNotices::~SplitNotices() { CBaseRecordFile::SetSplitCallback(nullptr, nullptr); }

// Builds expected and seen texts alike, for example "r.mp4 | a.mp4 1000-2000 | b.mp4".
std::string splitText(const std::string &recording, const std::string &ended, uint64_t startUs, uint64_t endUs,
                      const std::string &next)
{
    return recording + " | " + ended + " " + std::to_string(startUs) + "-" + std::to_string(endUs) + " | " + next;
}

std::string SplitSeen::text() const { return splitText(recording, ended, endedStartUs, endedEndUs, next); }

// Returns a copy taken under the lock, as notices may still be arriving.
std::vector<SplitSeen> SplitNotices::seen() const
{
    std::lock_guard<std::mutex> g(lock_);
    return seen_;
}

std::vector<std::string> SplitNotices::texts() const
{
    std::vector<std::string> out;
    // seen() takes the lock itself; holding lock_ here as well would deadlock.
    for (const SplitSeen &s : seen())
        out.push_back(s.text());
    return out;
}

void SplitNotices::told(const CBaseRecordFile::SplitNotice &n, void *self)
{
    auto *me = static_cast<SplitNotices *>(self);
    SplitSeen s;
    // Copied into strings at once, with null as empty, so nothing depends on the notice after the
    // call.
    s.recording = n.recording ? n.recording : "";
    s.ended = n.ended ? n.ended : "";
    s.next = n.next ? n.next : "";
    s.endedStartUs = n.ended_start_us;
    s.endedEndUs = n.ended_end_us;
    // Decoded during the notice, so the count shows what the ended file holds at that moment. The
    // lock is taken only afterwards, so seen() does not wait for ffmpeg.
    if (me->decode_)
        s.endedVideoFrames = frameMd5(s.ended, "v").size();
    std::lock_guard<std::mutex> g(me->lock_);
    me->seen_.push_back(s);
}

} // namespace rectest
