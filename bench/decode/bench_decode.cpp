// Decode throughput of a play instance on camera-like streams (made by ffmpeg)
// against libavcodec decoding the same packets in this process, in the same
// run, with every picture's MD5 checked against `ffmpeg -f framemd5`; and the
// peak memory of 16 decode-only instances against 16 times one.
//
// Player figure: whole frames fed through KvPlayInputNetFrame into a
// decode-only instance that shows pictures as they are decoded, timed from
// the first frame in to the last picture out at the render hook: processor
// time of every thread of the process (the intake's copies, decoding,
// queueing and the hand-off to the hook).
// Reference: libavcodec alone on one thread, opened as the player opens its
// decoder (one thread, low delay), sending the same packets (split and padded
// before either clock starts) and receiving every picture, nothing else.
// Both get the same packets, so the ratio is the player's own cost beyond
// decoding (its copy of each frame taken in, queueing, hand-offs). `ffmpeg -threads 1` (its -benchmark report: reading and parsing
// the file, decoding, a null muxer) is printed beside it without a goal.
// The ratio compares processor time: that is what each window costs, and it
// stays meaningful on a machine busy with other work, where wall time mostly
// measures the scheduler. Each round measures both sides back to back (in
// turn which goes first); the figure is the median of the rounds' own ratios,
// the best times of the rounds are printed beside it. Frames go into the
// player 16 at a time, each batch once all but 8 of the frames before it are
// out, as a camera's frames come (feed() says why). While the two sides of a
// pair are timed, every thread of the process runs on one processor, the
// first of those it was given (kvbench::OneProcessor): the player decodes on
// a worker thread, which the scheduler would put on the other processor, idle
// until then, and on this virtual machine an idle processor runs slower for a
// while after it wakes (pinned to the other processor in turn each round, the
// side timed first was the slower one, by up to a quarter). Each round also
// times a pair free to use every processor given, printed beside without a
// goal: it holds what a decode on another processor than the intake costs,
// which the pinned pair cannot show, together with the wake-ups.
// Capture: the same frames into an instance whose pictures go to a capture
// callback as BMP images, the callback copying each image out as a consumer
// would; processor time from the first frame in to the last image out. Its
// reference does the same work on one thread: libavcodec's pictures converted
// to BMP with the same libyuv conversion into one reused buffer and copied out;
// the last image's pixels must be the reference's. Wall times of both are
// printed beside the ratio.
// Memory: peak resident memory of a child process running 16 instances of
// the 1080p H.264 stream at once (each fed by its own thread, a few frames
// ahead) and of one running a single instance, both above the process's own
// baseline (libraries and input frames), so the ratio compares what the
// instances take.
//
//   bench_decode [--frames N] [--rounds R] [--only name[,name]] [--streams DIR] [--no-memory] [--player-only]
//                [--no-capture]
// --streams keeps the made streams in DIR for later runs; --player-only runs
// the player alone (for a profiler: decoding, then the capture route unless
// --no-capture) and prints no ratios.
#include "BenchFrames.h"
#include "KvPlayer.h"
#include "play/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <libyuv.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvbench;

constexpr double kSpeedGoal = 0.95;
constexpr double kCaptureGoal = 0.95;
constexpr int kCaptureFormat = 0; // BMP: a conversion to 24-bit colour per picture
constexpr double kMemoryGoal = 1.2;
constexpr int kMemoryInstances = 16;
constexpr int kMemoryFrames = 100;
constexpr size_t kMemoryQueueFrames = 8;  // the feeder keeps at most this many frames queued
constexpr int kPictureTimeoutS = 120;
// The timed instances get their frames kFeedBatch at a time, each batch once
// all but kFeedAhead of the frames before it have come out. A decoder that held
// back more pictures than kFeedAhead would stop the feed until the time-out
// (a failed decode); the made streams have no B-frames and the player decodes
// with low delay, so it holds back one at most.
constexpr size_t kFeedBatch = 16;
constexpr size_t kFeedAhead = 8;

using Frames = std::vector<std::vector<uint8_t>>;

// What has come out of one instance (pictures or images), under m.
struct Arrivals {
    std::mutex m;
    std::condition_variable cv;
    size_t count = 0;
    size_t expected = 0;

    // One more, with m held. Only the one waited for wakes the waiting
    // thread: a wake-up each would be the benchmark's cost, not the player's.
    void addWithoutLock()
    {
        if (++count == expected)
            cv.notify_all();
    }
    // false when fewer than n came within the time-out.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lk(m);
        expected = n;
        return cv.wait_for(lk, std::chrono::seconds(kPictureTimeoutS), [&] { return count >= n; });
    }
};

// Feeds frames into h as a camera's come, a few at a time, then the end of
// the stream; false when the instance stopped giving out. Given all 250 at
// once, the player's copies (5.6 MB for MJPEG) came on new pages in most
// processes, up to some 1,600 page faults a round as glibc's trim threshold
// stood (for MJPEG about 4 % of the player's time), where a playing client
// copies each frame into a block the frames before it freed.
bool feed(KvPlayHandle h, std::vector<std::vector<uint8_t>> &input, Arrivals &out)
{
    for (size_t i = 0; i < input.size(); ++i) {
        if (i >= kFeedBatch && i % kFeedBatch == 0 && !out.waitFor(i - kFeedAhead))
            return false;
        KvPlayInputNetFrame(h, reinterpret_cast<__Kv_FRAME_S__ *>(input[i].data()), int(input[i].size()));
    }
    KvPlayInputNetFrame(h, nullptr, 0);
    return true;
}

// Pictures arriving at the render hook of one instance.
struct Sink : Arrivals {
    bool hash = false;
    std::vector<std::string> md5s;
    const void *last = nullptr;
    uint32_t lastNo = 0;
};

int onRender(__Kv_PICTURE_S__ *pic, void *user, bool)
{
    auto *s = static_cast<Sink *>(user);
    std::lock_guard<std::mutex> g(s->m);
    // A stalled stream has its last picture drawn again: count each picture once.
    if (pic == s->last && pic->head.FrameNo == s->lastNo)
        return 0;
    s->last = pic;
    s->lastNo = pic->head.FrameNo;
    if (s->hash)
        s->md5s.push_back(i420Md5(pic->dec.PlaneY, pic->dec.PlaneU, pic->dec.PlaneV, int(pic->dec.StrideY),
                                  int(pic->dec.StrideUV), int(pic->dec.Width), int(pic->dec.Height)));
    s->addWithoutLock();
    return 0;
}

KvPlayHandle openDecodeOnly(Sink &sink)
{
    KvPlayHandle h = KvPlayCreatePlayInstance(6);
    if (!h)
        return nullptr;
    KvPlaySetCushionRange(h, 0, 0); // pictures go out as they are decoded, not paced
    _ManyCallbacksParam_ hooks{};
    hooks.user = &sink;
    hooks.video_render = &onRender;
    KvPlayRegisterManyCallbacks(h, &hooks);
    KvPlayStartPlay(h);
    return h;
}

// From the first frame in to the last picture out; negative figures when pictures are missing.
Timing playerTime(const Frames &frames, bool hash, std::vector<std::string> *md5s)
{
    Sink sink;
    sink.hash = hash;
    KvPlayHandle h = openDecodeOnly(sink);
    if (!h)
        return {};
    std::vector<std::vector<uint8_t>> input = frames; // the instance may rewrite what it is given
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    const bool complete = feed(h, input, sink) && sink.waitFor(frames.size());
    Timing t;
    t.wall = seconds(t0, Clock::now());
    t.cpu = processCpuSeconds() - cpu0;
    KvPlayStopPlay(h);
    KvPlayDestroyPlayInstance(h);
    if (md5s) {
        std::lock_guard<std::mutex> g(sink.m);
        *md5s = sink.md5s;
    }
    return complete ? t : Timing{};
}

// Images arriving at a capture callback, each copied out.
struct CaptureSink : Arrivals {
    size_t bytes = 0;
    std::vector<uint8_t> copy;
};

void onCapture(void *data, int length, uint64_t, void *user)
{
    auto *s = static_cast<CaptureSink *>(user);
    // The copy is outside the lock, as a consumer's own work would be.
    if (data && length > 0)
        s->copy.assign(static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + length);
    std::lock_guard<std::mutex> g(s->m);
    s->bytes = size_t(length);
    s->addWithoutLock();
}

// From the first frame in to the last image copied out of the capture callback;
// *last gets that image.
Timing captureTime(const Frames &frames, std::vector<uint8_t> *last = nullptr)
{
    CaptureSink sink;
    KvPlayHandle h = KvPlayCreatePlayInstance(6);
    if (!h)
        return {};
    KvPlaySetCushionRange(h, 0, 0);
    KvPlaySetCapturePictureCallback(h, kCaptureFormat, &onCapture, &sink);
    KvPlayStartPlay(h);
    std::vector<std::vector<uint8_t>> input = frames;
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    const bool complete = feed(h, input, sink) && sink.waitFor(frames.size());
    Timing t;
    t.wall = seconds(t0, Clock::now());
    t.cpu = processCpuSeconds() - cpu0;
    KvPlayStopPlay(h);
    KvPlayDestroyPlayInstance(h);
    if (last)
        last->swap(sink.copy);
    return complete && sink.bytes > 0 ? t : Timing{};
}

// libavcodec alone on the same packets in this process, one thread, opened
// as the player opens its decoder. With capture, every picture is converted
// to a BMP image in one reused buffer (the conversion the player's capture
// makes) and copied out as the capture callback does; *last gets the last image.
Timing libavcodecTime(const Frames &padded, int codecId, bool capture, size_t *pictures,
                      std::vector<uint8_t> *last = nullptr)
{
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(codecId));
    AVCodecContext *ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx)
        return {};
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return {};
    }
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::vector<uint8_t> bmp, copy;
    size_t n = 0;
    bool converted = true;
    const auto picture = [&] {
        ++n;
        if (!capture)
            return;
        const int w = frame->width, h = frame->height;
        bmp.resize(size_t(w) * size_t(h) * 3 + 54);
        std::memset(bmp.data(), 0, 54);
        bmp[0] = 'B';
        bmp[1] = 'M';
        converted = libyuv::J420ToRGB24(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                                        frame->data[2], frame->linesize[2], bmp.data() + 54, w * 3, w, h) == 0
                    && converted;
        copy.assign(bmp.begin(), bmp.end());
    };
    const double cpu0 = threadCpuSeconds();
    const auto t0 = Clock::now();
    for (const auto &p : padded) {
        pkt->data = const_cast<uint8_t *>(p.data());
        pkt->size = int(p.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        if (avcodec_send_packet(ctx, pkt) == 0)
            while (avcodec_receive_frame(ctx, frame) == 0)
                picture();
    }
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) == 0)
        picture();
    Timing t;
    t.wall = seconds(t0, Clock::now());
    t.cpu = threadCpuSeconds() - cpu0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    *pictures = n;
    if (last)
        last->swap(copy);
    return converted ? t : Timing{};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.empty() ? 0 : v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void keepBest(Timing &best, const Timing &t)
{
    best.wall = best.wall < 0 ? t.wall : std::min(best.wall, t.wall);
    best.cpu = best.cpu < 0 ? t.cpu : std::min(best.cpu, t.cpu);
}

Frames paddedPayloads(const Frames &frames)
{
    Frames out;
    for (const auto &f : frames) {
        std::vector<uint8_t> p(f.begin() + 40, f.end());
        p.resize(p.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        out.push_back(std::move(p));
    }
    return out;
}

std::string fixed(double v, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

bool fileExists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// ---- memory of many instances (run in a child process each, for a clean peak) ----

long statusKb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atol(line.c_str() + n + 1);
    return -1;
}

int memoryChild(int instances, const std::string &path, uint8_t encodeType)
{
    Frames frames = loadFrames(path, encodeType);
    if (frames.size() > size_t(kMemoryFrames))
        frames.resize(size_t(kMemoryFrames));
    if (frames.empty())
        return 1;
    KvPlayInitPlayLib(4, 0, nullptr);
    const long base = statusKb("VmRSS:");
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<KvPlayHandle> handles;
    for (int i = 0; i < instances; ++i) {
        sinks.push_back(std::make_unique<Sink>());
        handles.push_back(openDecodeOnly(*sinks.back()));
        if (!handles.back())
            return 1;
    }
    // One feeder per instance, as one camera each, kept a few frames ahead of the decoder.
    std::vector<std::thread> feeders;
    for (int i = 0; i < instances; ++i) {
        feeders.emplace_back([&, i] {
            std::vector<std::vector<uint8_t>> input = frames;
            for (auto &f : input) {
                while (size_t(KvPlayGetNetPlayBufNum(handles[size_t(i)])) >= kMemoryQueueFrames)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                KvPlayInputNetFrame(handles[size_t(i)], reinterpret_cast<__Kv_FRAME_S__ *>(f.data()), int(f.size()));
            }
            KvPlayInputNetFrame(handles[size_t(i)], nullptr, 0);
        });
    }
    for (auto &t : feeders)
        t.join();
    bool complete = true;
    for (auto &s : sinks)
        complete = s->waitFor(frames.size()) && complete;
    const long hwm = statusKb("VmHWM:");
    for (auto *h : handles) {
        KvPlayStopPlay(h);
        KvPlayDestroyPlayInstance(h);
    }
    std::printf("@memory %ld %ld %d\n", hwm, base, complete ? 1 : 0);
    return complete ? 0 : 2;
}

bool memoryFigures(const std::string &self, int instances, const std::string &path, int encodeType, long &hwm,
                   long &base)
{
    const std::string out = runCapture("'" + self + "' --memory-child " + std::to_string(instances) + " '" + path
                                       + "' " + std::to_string(encodeType));
    // The decoder prints its own lines on standard output too: find the child's.
    const size_t at = out.find("@memory ");
    int complete = 0;
    return at != std::string::npos && std::sscanf(out.c_str() + at, "@memory %ld %ld %d", &hwm, &base, &complete) == 3
           && complete == 1;
}

} // namespace

int main(int argc, char **argv)
{
    int frameCount = 250;
    int rounds = 7;
    bool memory = true;
    bool playerOnly = false;
    bool capture = true;
    std::string only;
    std::string streams;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--memory-child" && i + 3 < argc) {
            const int n = std::atoi(argv[i + 1]);
            return memoryChild(n, argv[i + 2], uint8_t(std::atoi(argv[i + 3])));
        } else if (a == "--frames") {
            frameCount = std::max(25, std::atoi(next().c_str()));
        } else if (a == "--rounds") {
            rounds = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--only") {
            only = "," + next() + ",";
        } else if (a == "--streams") {
            streams = next();
        } else if (a == "--no-memory") {
            memory = false;
        } else if (a == "--no-capture") {
            capture = false;
        } else if (a == "--player-only") {
            playerOnly = true;
            memory = false;
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--rounds R] [--only name,...] [--streams DIR] [--no-memory] [--player-only] [--no-capture]\n",
                         argv[0]);
            return 1;
        }
    }
    warnIfUnoptimised("bench_decode");
    const std::string scratch = makeScratchDir("kv_bench_decode");
    if (scratch.empty())
        return 1;
    const std::string dir = streams.empty() ? scratch : streams;
    KvPlayInitPlayLib(4, 0, nullptr);
    bool allMet = true;
    std::string memoryStream;
    for (const StreamKind &kind : cameraStreams()) {
        if (!only.empty() && only.find("," + std::string(kind.name) + ",") == std::string::npos)
            continue;
        const std::string src = dir + "/" + kind.name + "-" + std::to_string(frameCount) + "." + kind.format;
        // Made beside and renamed: an interrupted run leaves no half stream for the next.
        const std::string part = src + ".part." + kind.format;
        if (!fileExists(src) && (!makeStream(kind, part, frameCount) || std::rename(part.c_str(), src.c_str()) != 0)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", kind.name);
            return 1;
        }
        if (kind.width == 1920 && kind.encode_type == 2)
            memoryStream = src;
        const Frames frames = loadFrames(src, kind.encode_type);
        if (playerOnly) {
            const OneProcessor pinned;
            Timing play;
            for (int r = 0; r < rounds; ++r)
                keepBest(play, playerTime(frames, false, nullptr));
            std::printf("%-11s player %.3f ms wall, %.3f ms processor time per picture\n", kind.name,
                        1000 * play.wall / double(frames.size()), 1000 * play.cpu / double(frames.size()));
            if (capture) {
                Timing cap;
                for (int r = 0; r < rounds; ++r)
                    keepBest(cap, captureTime(frames));
                std::printf("%-11s capture %.3f ms wall, %.3f ms processor time per picture\n", kind.name,
                            1000 * cap.wall / double(frames.size()), 1000 * cap.cpu / double(frames.size()));
            }
            continue;
        }
        const Frames padded = paddedPayloads(frames);
        const std::vector<std::string> reference = ffmpegFrameMd5(src);
        if (frames.empty() || reference.size() != frames.size()) {
            std::fprintf(stderr, "%s: %zu frames, %zu reference pictures\n", kind.name, frames.size(), reference.size());
            return 1;
        }
        std::vector<std::string> sums;
        playerTime(frames, true, &sums);
        size_t firstDiff = 0;
        while (firstDiff < sums.size() && firstDiff < reference.size() && sums[firstDiff] == reference[firstDiff])
            ++firstDiff;
        const bool md5Same = sums.size() == reference.size() && firstDiff == sums.size();

        Timing ff, av, play, avCap, cap;
        size_t avPictures = 0;
        std::vector<double> paired, pairedFree, pairedCapture, pairedFfmpeg, wallCapture;
        bool captureSame = true;
        const int codecId = CFFmpegDecoder::CodecIdFor(kind.encode_type);
        // Both sides back to back, in turn which goes first: a slower spell of
        // the machine touches both, and neither always runs on caches the
        // other warmed.
        const auto decodePair = [&](bool referenceFirst, Timing &a, Timing &p) {
            if (referenceFirst) {
                a = libavcodecTime(padded, codecId, false, &avPictures);
                p = playerTime(frames, false, nullptr);
            } else {
                p = playerTime(frames, false, nullptr);
                a = libavcodecTime(padded, codecId, false, &avPictures);
            }
            return a.cpu > 0 && p.cpu > 0 && avPictures == frames.size();
        };
        for (int r = 0; r < rounds; ++r) {
            Timing a, p, freeA, freeP;
            bool decoded;
            int cpu;
            {
                const OneProcessor pinned;
                cpu = pinned.cpu();
                decoded = decodePair(r % 2 == 0, a, p);
            }
            decoded = decoded && decodePair(r % 2 != 0, freeA, freeP);
            const Timing f = ffmpegDecodeTime(src);
            if (f.cpu <= 0 || !decoded) {
                std::fprintf(stderr, "%s: a decode failed (ffmpeg %.3f s; on one processor libavcodec %.3f s, player "
                             "%.3f s; on any processor libavcodec %.3f s, player %.3f s; the last libavcodec run "
                             "gave %zu pictures)\n",
                             kind.name, f.cpu, a.cpu, p.cpu, freeA.cpu, freeP.cpu, avPictures);
                return 1;
            }
            const std::string where = cpu >= 0 ? "on processor " + std::to_string(cpu) : std::string("unpinned");
            std::printf("%-11s round %d %s: libavcodec %.4f s, player %.4f s (%.3f); on any processor: libavcodec "
                        "%.4f s, player %.4f s (%.3f)\n",
                        kind.name, r + 1, where.c_str(), a.cpu, p.cpu, a.cpu / p.cpu, freeA.cpu, freeP.cpu,
                        freeA.cpu / freeP.cpu);
            pairedFree.push_back(freeA.cpu / freeP.cpu);
            keepBest(ff, f);
            keepBest(av, a);
            keepBest(play, p);
            paired.push_back(a.cpu / p.cpu);
            pairedFfmpeg.push_back(f.cpu / p.cpu);
            if (capture) {
                Timing ac, c;
                std::vector<uint8_t> refImage, image;
                const OneProcessor pinned;
                if (r % 2 == 0) {
                    ac = libavcodecTime(padded, codecId, true, &avPictures, &refImage);
                    c = captureTime(frames, &image);
                } else {
                    c = captureTime(frames, &image);
                    ac = libavcodecTime(padded, codecId, true, &avPictures, &refImage);
                }
                // The last image's pixels (behind the 54-byte header) as the reference made them.
                captureSame = captureSame && image.size() == refImage.size() && image.size() > 54
                              && std::equal(image.begin() + 54, image.end(), refImage.begin() + 54);
                if (c.cpu <= 0 || ac.cpu <= 0 || avPictures != frames.size()) {
                    std::fprintf(stderr, "%s: the capture callback did not get every picture (or the reference "
                                 "failed)\n", kind.name);
                    return 1;
                }
                keepBest(avCap, ac);
                keepBest(cap, c);
                pairedCapture.push_back(ac.cpu / c.cpu);
                wallCapture.push_back(ac.wall / c.wall);
            }
        }
        const double n = double(frames.size());
        const double ratio = median(paired);
        const double ffmpegRatio = median(pairedFfmpeg);
        const double bestRatio = av.cpu / play.cpu;
        const double wallRatio = av.wall / play.wall;
        std::printf("%-11s %-40s processor time per picture (best of %d): libavcodec %.3f ms, player %.3f ms, "
                    "ffmpeg command line %.3f ms; player/libavcodec %.2f (of the bests %.2f, wall %.2f), "
                    "player/ffmpeg %.2f; MD5 %s\n",
                    kind.name, kind.label, rounds, 1000 * av.cpu / n, 1000 * play.cpu / n, 1000 * ff.cpu / n, ratio,
                    bestRatio, wallRatio, ffmpegRatio,
                    md5Same ? "same" : ("DIFFERENT from picture " + std::to_string(firstDiff) + " (" +
                                        std::to_string(sums.size()) + " pictures)").c_str());
        const bool met = ratio >= kSpeedGoal && md5Same;
        allMet = allMet && met;
        if (capture) {
            const double captureRatio = median(pairedCapture);
            std::printf("%-11s capture to a copying callback (BMP), processor time per picture (best of %d): "
                        "libavcodec with the same conversion and copy %.3f ms, player %.3f ms; player/reference "
                        "%.2f (of the bests %.2f); wall %.3f ms against %.3f ms (%.2f); last image %s\n",
                        kind.name, rounds, 1000 * avCap.cpu / n, 1000 * cap.cpu / n, captureRatio,
                        avCap.cpu / cap.cpu, 1000 * cap.wall / n, 1000 * avCap.wall / n, median(wallCapture),
                        captureSame ? "same" : "DIFFERENT");
            const bool captureMet = captureRatio >= kCaptureGoal && captureSame;
            allMet = allMet && captureMet;
            printResult(std::string("capture ") + kind.name,
                        fixed(n / cap.cpu, 0) + " BMP pictures per processor second to a copying callback "
                            "(reference " + fixed(n / avCap.cpu, 0) + "); of the bests " +
                            fixed(avCap.cpu / cap.cpu, 2) + ", wall " + fixed(median(wallCapture), 2),
                        fixed(captureRatio, 3),
                        ">= " + fixed(kCaptureGoal, 2) + " of libavcodec + conversion, processor time, last image " +
                            (captureSame ? "same" : "DIFFERENT"),
                        captureMet ? "yes" : "NO");
        }
        printResult(std::string("decode ") + kind.name,
                    fixed(n / play.cpu, 0) + " pictures per processor second (libavcodec " + fixed(n / av.cpu, 0) +
                        "); of the bests " + fixed(bestRatio, 2) + ", wall " + fixed(wallRatio, 2),
                    fixed(ratio, 3),
                    ">= " + fixed(kSpeedGoal, 2) + " of libavcodec, MD5 " + (md5Same ? "same" : "DIFFERENT"),
                    met ? "yes" : "NO");
        printResult(std::string("decode ") + kind.name + " on any processor",
                    "the same pairs free to use every processor given: the decode on another processor than the "
                    "intake, and an idle processor waking",
                    fixed(median(pairedFree), 3), "-", "-");
        // The command line also reads and parses the file and runs a null
        // muxer: a second view, not the judged one.
        printResult(std::string("decode ") + kind.name + " vs ffmpeg command line",
                    fixed(n / ff.cpu, 0) + " pictures per processor second for `ffmpeg -threads 1 -f null`; "
                        "of the bests " + fixed(ff.cpu / play.cpu, 2),
                    fixed(ffmpegRatio, 3), "-", "-");
    }
    if (memory && !memoryStream.empty()) {
        char self[4096] = {};
        const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string exe = len > 0 ? std::string(self, size_t(len)) : std::string(argv[0]);
        long hwm1 = 0, base1 = 0, hwmN = 0, baseN = 0;
        if (!memoryFigures(exe, 1, memoryStream, 2, hwm1, base1)
            || !memoryFigures(exe, kMemoryInstances, memoryStream, 2, hwmN, baseN)) {
            std::fprintf(stderr, "memory: a child failed\n");
            return 1;
        }
        // Above the process's own baseline, so the libraries are not counted sixteen times.
        const double one = double(hwm1 - base1) / 1024.0;
        const double many = double(hwmN - baseN) / 1024.0;
        const double ratio = many / (kMemoryInstances * one);
        std::printf("memory      1 instance %.1f MiB, %d instances %.1f MiB (%.1f MiB each) above a baseline of "
                    "%.1f MiB; ratio to %d x one %.2f\n",
                    one, kMemoryInstances, many, many / kMemoryInstances, double(base1) / 1024.0, kMemoryInstances,
                    ratio);
        const bool met = ratio <= kMemoryGoal;
        allMet = allMet && met;
        printResult("memory 16 x h264-1080p",
                    fixed(many, 0) + " MiB peak (one: " + fixed(one, 0) + " MiB)", fixed(ratio, 2),
                    "<= " + fixed(kMemoryGoal, 1) + " x 16 x one", met ? "yes" : "NO");
    }
    removeDir(scratch);
    return allMet ? 0 : 3;
}
