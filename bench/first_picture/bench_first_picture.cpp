// The time from opening a channel's live window to its first drawn picture,
// the whole client stack against the simulated recorder on loopback, with
// the stream socket acknowledging every read at once (TCP_QUICKACK, as the
// client does) and with the kernel's delayed acknowledgement (the socket's
// default).
// What the quick acknowledgement saves: a recorder that keeps Nagle's
// algorithm on holds a segment smaller than the path's (its last one) until
// everything it sent before is acknowledged; when what is unacknowledged is
// itself such a small segment, the client's kernel acknowledges it only when
// its delayed acknowledgement is due (some 40 ms: reading a small segment
// frees too little of the window for an acknowledgement of its own), and the
// picture waits that long. Two channels of the simulator, measured in turn:
// - channel 2's live links send through a 16 KiB socket buffer, less than a
//   loopback segment (65,483 bytes): every segment is a small one, as on a
//   LAN from a recorder that writes its packets one at a time, each smaller
//   than a segment. There the wait comes in every round without the quick
//   acknowledgement: the judged figure;
// - channel 1 keeps the socket's default: the simulator writes a picture in
//   pieces of 64 KiB, each one loopback segment and a runt of 53 bytes. The
//   picture waits only when the client acknowledged the segment before the
//   simulator wrote the rest, so that the runt went out alone: a matter of
//   how the two processes are scheduled, 0 or about 40 ms from round to
//   round. Printed, without a goal.
// Rounds alternate (on, off, off, on, ...) within each channel, the channels
// taking turns, so that a drift of the machine weighs on both alike. Each two
// rounds of a channel that follow each other are a pair, one with and one
// without: a figure is the median of the pairs' ratios, which a load that
// comes and goes over the run moves far less than a ratio of two medians
// taken over the whole run.
// Goals: the median of the pairs' first picture with the quick
// acknowledgement over the one without, through the small send buffer, at
// most 0.9; the live pictures after it keep their pace: the gap between
// drawn pictures that 90% of the gaps (of both channels) stay within at most
// 1.05 of the one without (a picture held on the way, or a client slowed by
// the extra call per read, would show as longer gaps). The simulator stamps
// no send times, so the delay of a live picture itself is not measured.
//
//   bench_first_picture [--rounds N] [--live S]     N rounds of each channel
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

// One way the recorder sends, measured in rounds of its own.
struct Condition {
    const char *label;
    int channel; // of the simulator, from 0
    std::vector<Round> quick, delayed;
    // The ratio of each pair of rounds that follow each other, and the time
    // the quick acknowledgement saved in it.
    std::vector<double> pairRatios, pairSavedMs;
    bool pairsDrew = true;
    Round pairFirst;
};

std::vector<double> firsts(const std::vector<Round> &rs)
{
    std::vector<double> v;
    for (const Round &r : rs)
        if (r.firstMs >= 0)
            v.push_back(r.firstMs);
    return v;
}

void addGaps(std::vector<double> &to, const std::vector<Round> &rs)
{
    for (const Round &r : rs)
        to.insert(to.end(), r.gaps.begin(), r.gaps.end());
}

// The first-picture line of a condition; true when its goal was met (or it has none).
bool printFirst(Condition &c, bool judged)
{
    const std::vector<double> quickFirst = firsts(c.quick), delayedFirst = firsts(c.delayed);
    const bool allDrew = quickFirst.size() == c.quick.size() && delayedFirst.size() == c.delayed.size();
    const double ratio = c.pairsDrew && !c.pairRatios.empty() ? median(c.pairRatios) : -1;
    const std::string figure = kvbench::format("medians %.1f ms with", median(quickFirst)) +
                               kvbench::format(", %.1f ms without", median(delayedFirst)) +
                               kvbench::format(", %.1f ms saved", c.pairSavedMs.empty() ? -1.0 : median(c.pairSavedMs)) +
                               kvbench::format(" (%.0f pairs)", double(c.pairRatios.size()));
    const std::string name =
        std::string("first_picture quick acknowledgement over delayed, ") + c.label + ", median of paired rounds' first pictures";
    if (!judged) {
        kvbench::printResult(name, figure, kvbench::format("%.2f", ratio), "-", "-");
        return true;
    }
    const std::string goal = kvbench::format("<= %.1f", kFirstGoal);
    const bool met = allDrew && ratio >= 0 && kvbench::meets(ratio, goal);
    kvbench::printResult(name, figure, kvbench::format("%.2f", ratio), goal + ", every round drawing", met ? "yes" : "NO");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    if (!kvbench::ensureDisplay(argc, argv, "bench_first_picture"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_first_picture");
    const int rounds = std::max(2, int(argDouble(argc, argv, "--rounds", 24)));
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
    Condition conditions[] = {{"the simulator's default socket (printed)", 0},
                              {"a recorder sending less than a segment at a time (16 KiB send buffer)", 1}};
    constexpr int kSmallBufferCondition = 1;
    LiveStack stack;
    const bool started = stack.start(2, "bench_first_picture", fixture.c_str(), kind.width, kind.height,
                                     {"--small-send-buffer-channel", std::to_string(conditions[1].channel)});
    removeDir(scratch);
    if (!started)
        return 1;
    const kv::stream_timing saved = kv::stream_timing_current();

    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
        grid.show();
        runLoop(0.5);
        for (int r = 0; r < rounds; ++r) {
            for (Condition &c : conditions) {
                // on, off, off, on, on, off, ...
                const bool on = ((r + 1) / 2) % 2 == 0;
                kv::stream_timing t = saved;
                t.quick_ack = on;
                kv::set_stream_timing(t);
                const long before = g_pictures.load();
                QElapsedTimer clock;
                clock.start();
                grid.openChannels(stack.channels().mid(c.channel, 1), -1, false);
                const std::vector<double> at = waitForPictures(before, livePictures + 1, clock, kTimeoutMs);
                Round round;
                if (!at.empty())
                    round.firstMs = at.front();
                for (size_t i = 1; i < at.size(); ++i)
                    round.gaps.push_back(at[i] - at[i - 1]);
                std::printf("round %2d, channel %d, quick acknowledgement %s: first picture %.1f ms, %zu pictures after it\n",
                            r + 1, c.channel + 1, on ? "on " : "off", round.firstMs, round.gaps.size());
                (on ? c.quick : c.delayed).push_back(round);
                if (r % 2 == 0) {
                    c.pairFirst = round;
                } else {
                    const double withQuick = on ? round.firstMs : c.pairFirst.firstMs;
                    const double without = on ? c.pairFirst.firstMs : round.firstMs;
                    if (withQuick > 0 && without > 0) {
                        c.pairRatios.push_back(withQuick / without);
                        c.pairSavedMs.push_back(without - withQuick);
                    } else
                        c.pairsDrew = false;
                }
                grid.stopAllPreview();
                runLoop(0.5);
                stack.channelsOnline();
            }
        }
        kv::set_stream_timing(saved);
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        runLoop(0.5);
    }

    bool firstMet = true;
    for (int i = 0; i < 2; ++i)
        firstMet = printFirst(conditions[i], i == kSmallBufferCondition) && firstMet;

    std::vector<double> quickGaps, delayedGaps;
    for (const Condition &c : conditions) {
        addGaps(quickGaps, c.quick);
        addGaps(delayedGaps, c.delayed);
    }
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
