// Processor time per rendered picture of the live view with 16 windows,
// over the same figure with one window, in the same run: the whole stack
// (live windows of a grid, session layer, device SDK wrapper, network SDK,
// player, GL renderers drawing into X windows) against the simulated
// recorder on loopback, every channel streaming the four-quadrant fixture at
// ten pictures a second. A picture counts when the renderer has drawn it.
// Processor time is this process's (user plus system, every thread; the
// simulator runs in the process too and streams the same pictures in both
// phases, so its share per picture does not change).
//
//   bench_live_windows [--seconds S] [--warmup S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "BenchLiveStack.h"
#include "DeviceIteminfo.h"
#include "KvCustomEvent.h"
#include "KvDevParamWrap.h"
#include "KvPlayer.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoSink.h"
#include "MediaSim.h"
#include "PreviewSimDevice.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideoFrame.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "render/GlRendererFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kGoal = 1.3;
constexpr int kWindows = 16;
constexpr int kSixteenWindowLayout = 10;
constexpr int kOneWindowLayout = 0;

using namespace kvbench;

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
    if (!stack.start(kWindows, KV_BENCH_FIXTURES, "bench_live_windows"))
        return 1;
    const QList<kvChannelData *> list = stack.channels;

    Phase one;
    Phase sixteen;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.show();
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kOneWindowLayout));
        grid.openChannels({list.first()}, -1, false);
        spin(warmup);
        one = measure(seconds);
        grid.stopAllPreview();
        spin(0.5);
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kSixteenWindowLayout));
        grid.openChannels(list, -1, false);
        spin(warmup);
        sixteen = measure(seconds);
        grid.stopAllPreview();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        spin(0.5);
    }
    std::printf("1 window:   %ld pictures, %.3f s processor, %.3f ms per picture\n", one.pictures, one.cpu,
                one.perPicture() * 1000);
    std::printf("16 windows: %ld pictures, %.3f s processor, %.3f ms per picture\n", sixteen.pictures, sixteen.cpu,
                sixteen.perPicture() * 1000);
    const double ratio = one.perPicture() > 0 && sixteen.perPicture() > 0 ? sixteen.perPicture() / one.perPicture() : -1;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f ms/picture at 16", sixteen.perPicture() * 1000);
    char ratioText[32];
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    const bool met = ratio > 0 && ratio <= kGoal;
    kvbench::printResult("live_windows 16 over 1", figure, ratioText, "<= 1.3", met ? "yes" : "NO");

    return met ? 0 : 3;
}
