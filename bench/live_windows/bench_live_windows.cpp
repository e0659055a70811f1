// Processor time per drawn picture of the live view with 1, 4, 16 and 64
// windows: the whole client stack (live windows of a grid, session layer,
// device SDK wrapper, network SDK, player, GL renderers drawing into X
// windows) against the simulated recorder, a process of its own on
// loopback, every channel streaming the simulator's sub-stream picture
// (160 x 120) at ten pictures a second. A picture counts when the renderer
// has drawn it; processor time is this process's (user plus system, every
// thread: all of it is the client's). Each phase runs the event loop, as the
// client does, for the measured time.
// Goals: the cost per picture with 16 windows at most 1.3 times that of one
// window of the 16-window grid, whose pictures are drawn at the same size,
// every window of both drawing; 64 windows draw at least 95% of the pictures
// the recorder sends, every window drawing, and keep at most 2 cores busy.
// Printed without a goal: 16 over one window filling the screen (its
// 160 x 120 pictures drawn at 1280 x 960 cost most of its time, so the
// ratio says little about the 16 windows), and the cores of 64 windows when
// this process may run on 2 cores or fewer (pinned, it can never use more).
//
//   bench_live_windows [--seconds S] [--warmup S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "BenchLiveStack.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvDevThread.h"

#include <QApplication>

#include <cstdio>
#include <sched.h>
#include <vector>

namespace {

constexpr double kSixteenGoal = 1.3;
constexpr double kCoresGoal = 2.0;
constexpr double kDrawnGoal = 0.95;

struct Grid {
    int windows;
    int layout; // index in the layout manager
};
// The four grids as the client lays them out in a 1280 x 960 screen (one
// window fills it), then one window of the 16-window grid: the cost of a
// picture drawn at the size of the 16 windows' pictures.
constexpr Grid kGrids[] = {{1, 0}, {4, 1}, {16, 10}, {64, 17}, {1, 10}};
constexpr int kMostWindows = 64;

using namespace kvbench;

std::string text(const char *format, double value)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The cores this process may run on (its affinity, as taskset sets it).
int allowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (!kvbench::ensureDisplay(argc, argv, "bench_live_windows"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_live_windows");
    const double seconds = argDouble(argc, argv, "--seconds", 8);
    const double warmup = argDouble(argc, argv, "--warmup", 2);

    LiveStack stack;
    if (!stack.start(kMostWindows, "bench_live_windows"))
        return 1;
    const QList<kvChannelData *> &all = stack.channels();

    std::vector<Phase> phases;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.show();
        for (const Grid &g : kGrids) {
            grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(g.layout));
            grid.openChannels(all.mid(0, g.windows), -1, false);
            runLoop(warmup);
            phases.push_back(measure(seconds));
            grid.stopAllPreview();
            runLoop(0.5);
            stack.channelsOnline();
        }
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        runLoop(0.5);
    }
    for (size_t i = 0; i < phases.size(); ++i) {
        const Phase &p = phases[i];
        std::printf("%2d windows (%d drawing, fewest %ld): %6ld pictures (%5.0f/s of %4.0f/s sent; %ld draws), "
                    "%6.3f s processor, %.2f cores, %.3f ms per picture\n",
                    kGrids[i].windows, p.windowsDrawing, p.fewestPictures, p.pictures, p.picturesPerSecond(),
                    kGrids[i].windows * LiveStack::kPicturesPerSecond, p.draws, p.cpu, p.cores(), p.perPicture() * 1000);
    }
    const Phase &one = phases[0];
    const Phase &sixteen = phases[2];
    const Phase &most = phases[3];
    const Phase &oneSmall = phases[4];
    const auto over = [](const Phase &a, const Phase &b) {
        return a.perPicture() > 0 && b.perPicture() > 0 ? a.perPicture() / b.perPicture() : -1;
    };
    const std::string sixteenGoal = kvbench::format("<= %.1f", kSixteenGoal);
    // Full screen: without a goal (see above).
    kvbench::printResult("live_windows 16 over 1 full screen (160 x 120 drawn at 1280 x 960), per picture",
                         text("%.3f ms/picture at 16", sixteen.perPicture() * 1000) +
                             text(", %.3f at 1", one.perPicture() * 1000),
                         kvbench::format("%.2f", over(sixteen, one)), "-", "-");
    // A phase whose windows did not all draw measured fewer windows than it says.
    const bool sameSizeAllDrew = sixteen.windowsDrawing == kGrids[2].windows && oneSmall.windowsDrawing == 1;
    const double sameSize = over(sixteen, oneSmall);
    const bool sameSizeMet = sameSize >= 0 && kvbench::meets(sameSize, sixteenGoal) && sameSizeAllDrew;
    kvbench::printResult("live_windows 16 over 1 of the same size, per picture",
                         text("%.3f ms/picture at 16", sixteen.perPicture() * 1000) +
                             text(", %.3f for one window of the 16", oneSmall.perPicture() * 1000) +
                             text("; windows drawing %.0f", sixteen.windowsDrawing) +
                             text(" of 16 and %.0f of 1", oneSmall.windowsDrawing),
                         kvbench::format("%.2f", sameSize), sixteenGoal + ", every window drawing",
                         sameSizeMet ? "yes" : "NO");
    // The same as growth lines: one window of the grid and sixteen, pictures of one size.
    kvbench::printWork("live_windows processor time, per picture drawn (one window of the 16-window grid, then 16)",
                       1, double(oneSmall.pictures), oneSmall.cpu);
    kvbench::printWork("live_windows processor time, per picture drawn (one window of the 16-window grid, then 16)",
                       16, double(sixteen.pictures), sixteen.cpu);
    bool met = sameSizeMet;
    const int cores = allowedCores();
    if (cores > 0 && cores <= kCoresGoal) {
        kvbench::printResult(kvbench::format("live_windows 64, cores (may run on %d: cannot exceed it)", cores),
                             text("%.3f ms/picture at 64", most.perPicture() * 1000),
                             kvbench::format("%.2f", most.cores()), "-", "-");
    } else {
        met = kvbench::printJudged("live_windows 64, cores",
                                   text("%.3f ms/picture at 64", most.perPicture() * 1000) +
                                       text(", may run on %.0f cores", cores),
                                   most.cores(), kvbench::format("<= %.0f", kCoresGoal)) &&
              met;
    }
    const double sent = kMostWindows * LiveStack::kPicturesPerSecond * most.wall;
    const double drawn = sent > 0 ? double(most.pictures) / sent : -1;
    const bool mostAllDrew = most.windowsDrawing == kMostWindows;
    const std::string drawnGoal = kvbench::format(">= %.2f", kDrawnGoal);
    const bool drawnMet = drawn >= 0 && kvbench::meets(drawn, drawnGoal) && mostAllDrew;
    kvbench::printResult("live_windows 64, drawn of sent",
                         text("%.0f pictures/s", most.picturesPerSecond()) +
                             text(", windows drawing %.0f of 64", most.windowsDrawing),
                         kvbench::format("%.2f", drawn), drawnGoal + ", every window drawing", drawnMet ? "yes" : "NO");
    met = met && drawnMet;
    return met ? 0 : 3;
}
