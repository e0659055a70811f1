// Writes one H.264 stream (made by ffmpeg) through each record-file writer and
// through `ffmpeg -c copy` to MP4, and prints MB/s and the ratio to ffmpeg.
// ffmpeg's time is its own -benchmark real time (its remux loop, without
// its process start); the writers' time is from creating the writer to
// closing the file. Best of the rounds for both.
#include "BenchFrames.h"
#include "record/BaseRecordFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main()
{
    using namespace kvbench;
    warnIfUnoptimised("bench_mux");
    const std::string dir = makeScratchDir("kv_bench_mux");
    if (dir.empty())
        return 1;
    const std::string src = dir + "/src.h264";
    if (!makeH264(src, 250))
        return 1;
    const auto frames = loadFrames(src);
    size_t bytes = 0;
    for (const auto &f : frames)
        bytes += f.size() - 40;
    const double mb = double(bytes) / (1024.0 * 1024.0);
    constexpr int kRounds = 5;

    const std::string ffOut = dir + "/ffmpeg.mp4";
    double ffBest = -1;
    for (int r = 0; r < kRounds; ++r) {
        const Timing t = ffmpegBenchmarkTime("-y -r 25 -i '" + src + "' -c copy '" + ffOut + "'");
        if (t.wall <= 0)
            return 1;
        ffBest = ffBest < 0 ? t.wall : std::min(ffBest, t.wall);
    }
    const double ffRate = mb / ffBest;
    std::printf("stream: %zu frames, %.1f MB\n", frames.size(), mb);
    std::printf("%-10s %8.1f MB/s  ratio 1.00\n", "ffmpeg", ffRate);
    for (const char *ext : {"mp4", "avi", "rf"}) {
        const std::string out = dir + "/out." + ext;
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
        char figure[96], ratio[16];
        std::snprintf(figure, sizeof figure, "%.0f MB/s (ffmpeg -c copy %.0f)", rate, ffRate);
        std::snprintf(ratio, sizeof ratio, "%.2f", rate / ffRate);
        printResult(std::string("mux ") + ext, figure, ratio, "-", "-");
    }
    removeDir(dir);
    return 0;
}
