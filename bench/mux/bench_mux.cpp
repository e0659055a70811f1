// Writes one H.264 stream (made by ffmpeg) through each record-file writer
// (MP4, AVI, the private format) and through libavformat's MP4 muxer in this
// process, on the same packets, and judges each writer's MB/s against the
// muxer's.
//
// Like for like: both sides get the frames already in memory (read before
// either clock starts) and are timed from creating their output file to
// closing it, so both pay for the file's creation, every write and the close.
// The muxer is given the stream's parameters as `ffmpeg -c copy` gives them
// (read from the file, untimed) and the Annex B packets as they are, which it
// turns into length-prefixed samples as the MP4 writer does. Every round
// writes new files on both sides, so no side truncates the last round's
// file. The sides take turns going first; the best round of each counts.
// Once, untimed, ffprobe counts the packets of the last MP4 and AVI files:
// a writer that left frames out misses its goal. Beside them, printed without
// a goal: libavformat writing its crash-safe form (a fragmented MP4 handed to
// the file once a second) against its plain MP4, the price of its safety as
// the writers pay theirs (each hands its frames to the file once a second).
// With --scale S the stream is S times as long (scripts/bench.sh adds a run
// at 16 times, 4,000 frames): each writer's time per frame is a work line, so
// that an index or a table that costs more as the file grows misses its goal.
//
//   bench_mux [--scale S]
#include "BenchFrames.h"
#include "record/BaseRecordFile.h"
#include "record/KvFrameHead.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kvbench::Clock;

constexpr int kRounds = 5;
constexpr int kFrames = 250;
constexpr int kFrameHead = 40;
constexpr int kFramesPerSecond = 25;
const char *const kGoal = ">= 1.0 of libavformat's MP4 muxer";

using Frames = std::vector<std::vector<uint8_t>>;

// The stream's parameters as libavformat reads them from the file (its SPS
// and PPS as extra data), for the muxer; false when the file does not open.
bool readStreamParameters(const std::string &path, AVCodecParameters *into)
{
    AVFormatContext *in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0)
        return false;
    const bool ok = avformat_find_stream_info(in, nullptr) >= 0 && in->nb_streams == 1
                    && avcodec_parameters_copy(into, in->streams[0]->codecpar) >= 0;
    avformat_close_input(&in);
    return ok;
}

// Seconds libavformat's MP4 muxer takes to write the frames to path, from
// creating the file to closing it; negative on failure. Fragmented, it writes
// its crash-safe form: a moov without samples first, then a fragment at every
// key frame and at least every second, its buffer handed to the file at the
// first packet and then once a second, as the record writers hand theirs.
double libavformatSeconds(const Frames &frames, const AVCodecParameters *params, const std::string &path,
                          bool fragmented = false)
{
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return -1;
    const auto t0 = Clock::now();
    AVFormatContext *out = nullptr;
    bool ok = avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) >= 0;
    AVStream *st = ok ? avformat_new_stream(out, nullptr) : nullptr;
    ok = st && avcodec_parameters_copy(st->codecpar, params) >= 0;
    if (ok) {
        st->codecpar->codec_tag = 0;
        st->time_base = AVRational{1, kFramesPerSecond};
        AVDictionary *options = nullptr;
        if (fragmented) {
            av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
            av_dict_set(&options, "frag_duration", "1000000", 0);
        }
        ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, &options) >= 0;
        av_dict_free(&options);
    }
    auto lastFlush = Clock::now();
    bool flushed = false;
    int64_t n = 0;
    for (auto it = frames.begin(); ok && it != frames.end(); ++it, ++n) {
        const auto *head = reinterpret_cast<const KvFrameHead *>(it->data());
        pkt->data = const_cast<uint8_t *>(it->data()) + kFrameHead;
        pkt->size = int(it->size()) - kFrameHead;
        pkt->stream_index = 0;
        pkt->flags = head->frame_type == 'I' ? AV_PKT_FLAG_KEY : 0;
        pkt->pts = pkt->dts = av_rescale_q(n, AVRational{1, kFramesPerSecond}, st->time_base);
        pkt->duration = av_rescale_q(1, AVRational{1, kFramesPerSecond}, st->time_base);
        ok = av_write_frame(out, pkt) >= 0;
        if (ok && fragmented && (!flushed || Clock::now() - lastFlush >= std::chrono::seconds(1))) {
            avio_flush(out->pb);
            lastFlush = Clock::now();
            flushed = true;
        }
    }
    if (ok)
        ok = av_write_trailer(out) >= 0;
    if (out && out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    const auto t1 = Clock::now();
    av_packet_free(&pkt);
    return ok ? kvbench::seconds(t0, t1) : -1;
}

// Seconds the record-file writer for path's extension takes to write the
// frames, from creating the writer to closing the file; negative on failure.
double writerSeconds(Frames frames, const std::string &path)
{
    const auto t0 = Clock::now();
    auto rf = CBaseRecordFile::CreateForPath(path.c_str());
    if (!rf || rf->Open(path.c_str(), false) != 0)
        return -1;
    for (auto &f : frames) {
        int size = int(f.size());
        rf->WriteFrame(f.data(), size);
    }
    rf->Close();
    return kvbench::seconds(t0, Clock::now());
}

// ffprobe's count of the video packets in a file; -1 when it cannot read it.
int packetCount(const std::string &path)
{
    const std::string out = kvbench::runCapture("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                                                "stream=nb_read_packets -of csv=p=0 '" + path + "'");
    return out.empty() ? -1 : std::atoi(out.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kvbench;
    warnIfUnoptimised("bench_mux");
    const int scale = workScale(argc, argv);
    const std::string tag = scaleTag(scale);
    const std::string dir = makeScratchDir("kv_bench_mux");
    if (dir.empty())
        return 1;
    const std::string src = dir + "/src.h264";
    if (!makeH264(src, kFrames * scale))
        return 1;
    const Frames frames = loadFrames(src);
    AVCodecParameters *params = avcodec_parameters_alloc();
    if (frames.empty() || !params || !readStreamParameters(src, params)) {
        std::fprintf(stderr, "bench_mux: the stream could not be read\n");
        return 1;
    }
    size_t bytes = 0;
    for (const auto &f : frames)
        bytes += f.size() - kFrameHead;
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("stream: %zu frames, %.1f MB\n", frames.size(), mb);

    const std::vector<std::string> kinds = {"mp4", "avi", "rf"};
    double refBest = 1e9;
    double fragBest = 1e9;
    std::vector<double> best(kinds.size(), 1e9);
    std::vector<std::string> last(kinds.size());
    for (int r = 0; r < kRounds; ++r) {
        // Which side goes first alternates: the first write of a round meets
        // a colder page cache and a processor that may have slept.
        auto reference = [&] {
            const std::string out = dir + "/ref." + std::to_string(r) + ".mp4";
            const double s = libavformatSeconds(frames, params, out);
            std::remove(out.c_str());
            return s;
        };
        auto fragmented = [&] {
            const std::string out = dir + "/frag." + std::to_string(r) + ".mp4";
            const double s = libavformatSeconds(frames, params, out, true);
            std::remove(out.c_str());
            return s;
        };
        const double firstRef = r % 2 == 0 ? reference() : 0;
        const double firstFrag = r % 2 == 0 ? fragmented() : 0;
        for (size_t k = 0; k < kinds.size(); ++k) {
            const std::string out = dir + "/out." + std::to_string(r) + "." + kinds[k];
            const double s = writerSeconds(frames, out);
            if (s < 0) {
                std::fprintf(stderr, "bench_mux: the %s writer failed\n", kinds[k].c_str());
                return 1;
            }
            best[k] = std::min(best[k], s);
            if (!last[k].empty())
                std::remove(last[k].c_str());
            last[k] = out;
        }
        const double frag = r % 2 == 0 ? firstFrag : fragmented();
        const double ref = r % 2 == 0 ? firstRef : reference();
        if (ref < 0 || frag < 0) {
            std::fprintf(stderr, "bench_mux: libavformat's MP4 muxer failed\n");
            return 1;
        }
        refBest = std::min(refBest, ref);
        fragBest = std::min(fragBest, frag);
    }
    const double refRate = mb / refBest;
    const double fragRate = mb / fragBest;
    std::printf("%-10s %8.1f MB/s  ratio 1.00\n", "libavformat mp4", refRate);
    std::printf("%-10s %8.1f MB/s  ratio %.2f (fragmented, flushed once a second)\n", "libavformat mp4",
                fragRate, fragRate / refRate);
    int failed = 0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const double rate = mb / best[k];
        // The private format has no reader outside the client; the others
        // must hold every frame.
        const int packets = kinds[k] == "rf" ? int(frames.size()) : packetCount(last[k]);
        const bool whole = packets == int(frames.size());
        std::printf("%-10s %8.1f MB/s  ratio %.2f  packets %d of %zu; %.2f of the fragmented muxer\n",
                    kinds[k].c_str(), rate, rate / refRate, packets, frames.size(), rate / fragRate);
        const std::string figure = format("%.0f MB/s (libavformat MP4 %.0f)%s", rate, refRate,
                                          whole ? "" : ", frames missing");
        if (!printJudged("mux " + kinds[k] + tag, figure, whole ? rate / refRate : -1, kGoal))
            ++failed;
        printWork("mux " + kinds[k] + " writer, per frame", scale, double(frames.size()), best[k]);
    }
    // The cost of libavformat's own crash safety, beside the writers' (each
    // of which keeps a killed recording to within about a second).
    printResult("mux fragmented MP4 of libavformat, flushed once a second" + tag,
                format("%.0f MB/s (unfragmented %.0f)", fragRate, refRate), format("%.2f", fragRate / refRate), "-",
                "-");
    avcodec_parameters_free(&params);
    removeDir(dir);
    return failed ? 3 : 0;
}
