// Writes one H.264 stream (made by ffmpeg) through each record-file writer and
// through `ffmpeg -c copy` to MP4, and prints MB/s and the ratio to ffmpeg.
#include "record/BaseRecordFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::vector<std::vector<uint8_t>> loadFrames(const std::string &path)
{
    std::vector<std::vector<uint8_t>> frames;
    AVFormatContext *ctx = nullptr;
    if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) < 0)
        return frames;
    avformat_find_stream_info(ctx, nullptr);
    AVPacket *pkt = av_packet_alloc();
    uint32_t n = 0;
    while (av_read_frame(ctx, pkt) >= 0) {
        std::vector<uint8_t> f(40 + size_t(pkt->size));
        auto *h = reinterpret_cast<KvFrameHead *>(f.data());
        std::memcpy(h->magic, "KvFm", 4);
        h->frame_type = (pkt->flags & AV_PKT_FLAG_KEY) ? 'I' : 'P';
        h->encode_type = 2;
        h->FrameNo = ++n;
        h->FrameSize = uint32_t(pkt->size);
        h->time_stamp = 1700000000000000ull + uint64_t(n) * 40000;
        h->video.width = uint16_t(ctx->streams[0]->codecpar->width);
        h->video.height = uint16_t(ctx->streams[0]->codecpar->height);
        h->video.frame_rate = 25;
        std::memcpy(f.data() + 40, pkt->data, size_t(pkt->size));
        frames.push_back(std::move(f));
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&ctx);
    return frames;
}

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}
} // namespace

int main()
{
    char tmpl[] = "/tmp/kv_bench_mux_XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir)
        return 1;
    const std::string src = std::string(dir) + "/src.h264";
    const std::string gen = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 250 "
                            "-c:v libx264 -preset ultrafast -b:v 8M -g 50 -bf 0 -f h264 " + src;
    if (std::system(gen.c_str()) != 0)
        return 1;
    const auto frames = loadFrames(src);
    size_t bytes = 0;
    for (const auto &f : frames)
        bytes += f.size() - 40;
    const double mb = double(bytes) / (1024.0 * 1024.0);
    constexpr int kRounds = 5;

    const std::string ffOut = std::string(dir) + "/ffmpeg.mp4";
    const std::string ff = "ffmpeg -nostdin -loglevel error -y -r 25 -i " + src + " -c copy " + ffOut;
    double ffBest = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        const auto t0 = Clock::now();
        if (std::system(ff.c_str()) != 0)
            return 1;
        ffBest = std::min(ffBest, seconds(t0, Clock::now()));
    }
    const double ffRate = mb / ffBest;
    std::printf("stream: %zu frames, %.1f MB\n", frames.size(), mb);
    std::printf("%-10s %8.1f MB/s  ratio 1.00\n", "ffmpeg", ffRate);
    for (const char *ext : {"mp4", "avi", "rf"}) {
        const std::string out = std::string(dir) + "/out." + ext;
        double best = 1e9;
        for (int r = 0; r < kRounds; ++r) {
            std::vector<std::vector<uint8_t>> copy = frames;
            const auto t0 = Clock::now();
            auto rf = CBaseRecordFile::CreateForPath(out.c_str());
            if (!rf || rf->Open(out.c_str(), false) != 0)
                return 1;
            for (auto &f : copy) {
                int size = int(f.size());
                rf->WriteFrame(f.data(), size);
            }
            rf->Close();
            best = std::min(best, seconds(t0, Clock::now()));
        }
        const double rate = mb / best;
        std::printf("%-10s %8.1f MB/s  ratio %.2f\n", ext, rate, rate / ffRate);
    }
    std::string cleanup = std::string("rm -rf ") + dir;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
