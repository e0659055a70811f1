// Decodes one 1080p H.264 stream (made by ffmpeg) through the player's video
// decoder, frame by frame as a play instance does, and through
// `ffmpeg -threads 1 -f null`, and prints frames per second and the ratio.
#include "BenchFrames.h"
#include "KvPlayer.h"
#include "play/StandardFrame.h"
#include "play/VideoDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    using namespace kvbench;
    const int count = argc > 1 ? std::max(25, std::atoi(argv[1])) : 500;
    constexpr int kRounds = 3;
    const std::string dir = makeScratchDir("kv_bench_decode");
    if (dir.empty())
        return 1;
    const std::string src = dir + "/src.h264";
    if (!makeH264(src, count)) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    const auto frames = loadFrames(src);
    if (frames.empty())
        return 1;

    const double ffBest =
        bestCommandSeconds("ffmpeg -nostdin -loglevel error -threads 1 -i " + src + " -f null -", kRounds);
    if (ffBest <= 0)
        return 1;

    KvPlayInitPlayLib(4, 0, nullptr);
    double best = 1e9;
    size_t pictures = 0;
    for (int r = 0; r < kRounds; ++r) {
        VideoDecodeWrapper dec;
        pictures = 0;
        const auto t0 = Clock::now();
        for (const auto &bytes : frames) {
            // The same path as a stream play instance: standard-form copy, then decode.
            auto *frame = reinterpret_cast<const __Kv_FRAME_S__ *>(bytes.data());
            __Kv_FRAME_S__ *copy = kvplay::copyToStandardForm(frame);
            if (!copy)
                return 1;
            __Kv_DEC_FRAME_S__ out{};
            if (dec.DecodeVideoFrame(copy, &out, true) == 0)
                ++pictures;
            kvplay::freeFrame(copy);
        }
        best = std::min(best, seconds(t0, Clock::now()));
    }
    const double ffFps = double(frames.size()) / ffBest;
    const double fps = double(pictures) / best;
    std::printf("stream: %zu frames of 1920x1080 H.264, %zu pictures decoded\n", frames.size(), pictures);
    std::printf("%-8s %8.1f frames/s  ratio 1.00 (includes process start)\n", "ffmpeg", ffFps);
    std::printf("%-8s %8.1f frames/s  ratio %.2f\n", "player", fps, fps / ffFps);
    removeDir(dir);
    return pictures == frames.size() ? 0 : 2;
}
