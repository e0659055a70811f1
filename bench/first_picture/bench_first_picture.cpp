// The time from opening a channel's live window to its first drawn picture,
// the whole client stack against the simulated recorder on loopback, with
// the stream socket acknowledging every read at once (TCP_QUICKACK, as the
// client does) and with the kernel's delayed acknowledgement (the socket's
// default). The simulator, as a recorder whose socket keeps its default,
// holds a small segment until what it sent before is acknowledged, so a
// delayed acknowledgement can hold the first picture some 40 ms.
// Rounds alternate (on, off, off, on, ...) so that a drift of the machine
// weighs on both alike. Each two rounds that follow each other are a pair,
// one with and one without: the figure is the median of the pairs' ratios,
// which a load that comes and goes over the run moves far less than a ratio
// of two medians taken over the whole run.
// Goals: the median of the pairs' first picture with the quick
// acknowledgement over the one without at most 0.9; the live pictures after it keep their pace: the gap
// between drawn pictures that 90% of the gaps stay within at most 1.05 of the
// one without (a picture held on the way, or a client slowed by the extra
// call per read, would show as longer gaps). The simulator stamps no send
// times, so the delay of a live picture itself is not measured.
//
//   bench_first_picture [--rounds N] [--live S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "BenchLiveStack.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "stream_transport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kFirstGoal = 0.9;
constexpr double kGapGoal = 1.05;
constexpr int kTimeoutMs = 10000;

using namespace kvbench;

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value that 90% of v stay within (nearest rank).
double ninetieth(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t rank = (v.size() * 9 + 9) / 10;
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

// Runs the event loop until `count` pictures more than `from` were drawn;
// the milliseconds at which each was seen, from `clock`'s start.
std::vector<double> waitForPictures(long from, int count, const QElapsedTimer &clock, int timeoutMs)
{
    std::vector<double> at;
    QEventLoop loop;
    QTimer poll;
    long seen = from;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const long now = g_pictures.load();
        for (; seen < now && int(at.size()) < count; ++seen)
            at.push_back(clock.nsecsElapsed() / 1e6);
        if (int(at.size()) >= count || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return at;
}

struct Round {
    double firstMs = -1;
    std::vector<double> gaps; // between the drawn pictures after the first
};

} // namespace

int main(int argc, char **argv)
{
    if (!kvbench::ensureDisplay(argc, argv, "bench_first_picture"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_first_picture");
    const int rounds = std::max(2, int(argDouble(argc, argv, "--rounds", 32)));
    const double liveSeconds = argDouble(argc, argv, "--live", 2);
    const int livePictures = std::max(2, int(liveSeconds * LiveStack::kPicturesPerSecond));

    // A camera's 1080p stream: its key pictures span more than one loopback
    // segment, so the last one waits for the acknowledgement of the first.
    const StreamKind &kind = cameraStreams().front();
    const std::string scratch = makeScratchDir("bench_first_picture");
    const std::string fixture = scratch + "/" + kind.name + "." + kind.format;
    if (!makeStream(kind, fixture, 50)) {
        std::fprintf(stderr, "bench_first_picture: ffmpeg did not make the stream\n");
        removeDir(scratch);
        return 1;
    }
    const std::vector<std::vector<uint8_t>> frames = loadFrames(fixture, kind.encode_type);
    size_t keyBytes = 0;
    if (!frames.empty())
        keyBytes = frames.front().size();
    std::printf("stream: %s, first (key) picture %zu bytes\n", kind.label, keyBytes);
    LiveStack stack;
    const bool started = stack.start(1, "bench_first_picture", fixture.c_str(), kind.width, kind.height);
    removeDir(scratch);
    if (!started)
        return 1;
    const kv::stream_timing saved = kv::stream_timing_current();

    std::vector<Round> quick, delayed;
    // The ratio of each pair of rounds that follow each other, and the time
    // the quick acknowledgement saved in it.
    std::vector<double> pairRatios, pairSavedMs;
    bool pairsDrew = true;
    Round pairFirst;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
        grid.show();
        runLoop(0.5);
        for (int r = 0; r < rounds; ++r) {
            // on, off, off, on, on, off, ...
            const bool on = ((r + 1) / 2) % 2 == 0;
            kv::stream_timing t = saved;
            t.quick_ack = on;
            kv::set_stream_timing(t);
            const long before = g_pictures.load();
            QElapsedTimer clock;
            clock.start();
            grid.openChannels(stack.channels().mid(0, 1), -1, false);
            const std::vector<double> at = waitForPictures(before, livePictures + 1, clock, kTimeoutMs);
            Round round;
            if (!at.empty())
                round.firstMs = at.front();
            for (size_t i = 1; i < at.size(); ++i)
                round.gaps.push_back(at[i] - at[i - 1]);
            std::printf("round %2d, quick acknowledgement %s: first picture %.1f ms, %zu pictures after it\n", r + 1,
                        on ? "on " : "off", round.firstMs, round.gaps.size());
            (on ? quick : delayed).push_back(round);
            if (r % 2 == 0) {
                pairFirst = round;
            } else {
                const double withQuick = on ? round.firstMs : pairFirst.firstMs;
                const double without = on ? pairFirst.firstMs : round.firstMs;
                if (withQuick > 0 && without > 0) {
                    pairRatios.push_back(withQuick / without);
                    pairSavedMs.push_back(without - withQuick);
                } else
                    pairsDrew = false;
            }
            grid.stopAllPreview();
            runLoop(0.5);
            stack.channelsOnline();
        }
        kv::set_stream_timing(saved);
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        runLoop(0.5);
    }

    const auto firsts = [](const std::vector<Round> &rs) {
        std::vector<double> v;
        for (const Round &r : rs)
            if (r.firstMs >= 0)
                v.push_back(r.firstMs);
        return v;
    };
    const auto gaps = [](const std::vector<Round> &rs) {
        std::vector<double> v;
        for (const Round &r : rs)
            v.insert(v.end(), r.gaps.begin(), r.gaps.end());
        return v;
    };
    const std::vector<double> quickFirst = firsts(quick), delayedFirst = firsts(delayed);
    const bool allDrew = int(quickFirst.size()) == int(quick.size()) && int(delayedFirst.size()) == int(delayed.size());
    const double q = median(quickFirst), d = median(delayedFirst);
    const double firstRatio = pairsDrew && !pairRatios.empty() ? median(pairRatios) : -1;
    const std::string firstGoal = kvbench::format("<= %.1f", kFirstGoal);
    const bool firstMet = allDrew && firstRatio >= 0 && kvbench::meets(firstRatio, firstGoal);
    kvbench::printResult("first_picture quick acknowledgement over delayed, median of paired rounds' first pictures",
                         kvbench::format("medians %.1f ms with", q) + kvbench::format(", %.1f ms without", d) +
                             kvbench::format(", %.1f ms saved", pairSavedMs.empty() ? -1.0 : median(pairSavedMs)) +
                             kvbench::format(" (%.0f pairs)", double(pairRatios.size())),
                         kvbench::format("%.2f", firstRatio), firstGoal + ", every round drawing",
                         firstMet ? "yes" : "NO");

    const std::vector<double> quickGaps = gaps(quick), delayedGaps = gaps(delayed);
    const double qg = ninetieth(quickGaps), dg = ninetieth(delayedGaps);
    const double gapRatio = qg > 0 && dg > 0 ? qg / dg : -1;
    const std::string gapGoal = kvbench::format("<= %.2f", kGapGoal);
    const bool gapMet = gapRatio >= 0 && kvbench::meets(gapRatio, gapGoal);
    kvbench::printResult("first_picture quick acknowledgement over delayed, live pictures' gap (90th percentile)",
                         kvbench::format("%.1f ms with", qg) + kvbench::format(", %.1f ms without", dg) +
                             kvbench::format("; medians %.1f", median(quickGaps)) +
                             kvbench::format(" and %.1f ms", median(delayedGaps)),
                         kvbench::format("%.2f", gapRatio), gapGoal, gapMet ? "yes" : "NO");
    return firstMet && gapMet ? 0 : 3;
}
