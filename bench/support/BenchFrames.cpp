#include "BenchFrames.h"

#include "record/BaseRecordFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kvbench {

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

std::string makeScratchDir(const char *name)
{
    std::string tmpl = std::string("/tmp/") + name + "_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    const char *dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string();
}

void removeDir(const std::string &dir)
{
    if (!dir.empty())
        std::system(("rm -rf '" + dir + "'").c_str());
}

bool makeH264(const std::string &path, int frames)
{
    const std::string gen = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "
                            + std::to_string(frames)
                            + " -c:v libx264 -preset ultrafast -b:v 8M -g 50 -bf 0 -f h264 '" + path + "'";
    return std::system(gen.c_str()) == 0;
}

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

double bestCommandSeconds(const std::string &command, int rounds)
{
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0)
            return -1;
        best = std::min(best, seconds(t0, Clock::now()));
    }
    return best;
}

} // namespace kvbench
