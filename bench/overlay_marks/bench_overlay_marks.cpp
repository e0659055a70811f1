// Processor time per drawn picture of 16 live windows that each draw four
// status marks (motion, PIR, covered and smart-analysis alarms) over the
// same 16 windows without marks, in the same run: the whole client stack
// (live windows and their draw callback, session layer, device SDK wrapper,
// network SDK, player, GL renderers drawing into X windows) against the
// simulated recorder, a process of its own on loopback, every channel
// streaming the simulator's sub-stream picture at ten pictures a second. A
// picture counts when the renderer has drawn it; processor time is this
// process's (every thread: all of it is the client's). Each phase runs the
// event loop, as the client does, for the measured time.
//
//   bench_overlay_marks [--seconds S] [--warmup S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "BenchLiveStack.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "kvChannelData.h"
#include "kvDevThread.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr double kGoal = 1.2;
// Alarm kinds that give four different marks.
constexpr int kMarkKinds[] = {0, 8, 9, 5};
constexpr int kWindows = 16;
constexpr int kSixteenWindowLayout = 10;

using namespace kvbench;

} // namespace

int main(int argc, char **argv)
{
    if (!kvbench::ensureDisplay(argc, argv, "bench_overlay_marks"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_overlay_marks");
    const double seconds = argDouble(argc, argv, "--seconds", 8);
    const double warmup = argDouble(argc, argv, "--warmup", 2);

    LiveStack stack;
    if (!stack.start(kWindows, "bench_overlay_marks"))
        return 1;
    const QList<kvChannelData *> &list = stack.channels();

    Model_ServiceLocator::createOverlayPictures();
    Phase bare;
    Phase marked;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.show();
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kSixteenWindowLayout));
        grid.openChannels(list, -1, false);
        runLoop(warmup);
        bare = measure(seconds);
        for (PreviewVideoFrame *f : grid.windows())
            for (int kind : kMarkKinds)
                f->video()->setMultiAlarm(kind, 1);
        runLoop(warmup);
        marked = measure(seconds);
        grid.stopAllPreview();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        runLoop(0.5);
    }
    std::printf("no marks:     %ld pictures, %.3f s processor, %.3f ms per picture\n", bare.pictures, bare.cpu,
                bare.perPicture() * 1000);
    std::printf("four marks:   %ld pictures, %.3f s processor, %.3f ms per picture\n", marked.pictures, marked.cpu,
                marked.perPicture() * 1000);
    const double ratio = bare.perPicture() > 0 && marked.perPicture() > 0 ? marked.perPicture() / bare.perPicture() : -1;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f ms/picture with marks", marked.perPicture() * 1000);
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    const bool met = ratio > 0 && ratio <= kGoal;
    kvbench::printResult("overlay_marks 16 windows, 4 marks over none", figure, ratioText, "<= 1.2", met ? "yes" : "NO");

    return met ? 0 : 3;
}
