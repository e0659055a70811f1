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
// The figure also needs the marks to be seen: after each phase the screen is
// read back where the four marks of every window go, and each mark's picture
// must be found there over whatever video lies beneath (see MarkCheck). With
// marks every window must show all four; without, none may (else the check
// could not tell a window with marks from one without).
//
//   bench_overlay_marks [--seconds S] [--warmup S]
//
// Without an X display it runs itself again under xvfb-run.
#include "BenchFrames.h"
#include "BenchLiveStack.h"
#include "KvThemeResources.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PreviewVideoMarks.h"
#include "kvChannelData.h"
#include "kvDevThread.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

constexpr double kGoal = 1.2;
// Alarm kinds that give four different marks.
constexpr int kMarkKinds[] = {0, 8, 9, 5};
constexpr int kWindows = 16;
constexpr int kSixteenWindowLayout = 10;
// Screen reads per phase, 0.2 s apart: a window shows its marks when one of
// them finds all four.
constexpr int kScreenReads = 3;

using namespace kvbench;

// Reads a mark's picture back from the screen. The renderer draws it over
// the video as alpha * colour + (1 - alpha) * video, its colour and alpha
// sampled linearly from the picture; whatever the video, a screen pixel then
// lies in [alpha * colour, alpha * colour + (1 - alpha) * 255] on each
// channel. The sample is taken a quarter of a picture pixel either way too
// (the rasteriser need not hit the same point), and the pixel fits when it
// lies in the union of those ranges. Only pixels the picture covers at least
// half are judged (elsewhere the video beneath could give any colour); the
// picture's opaque symbol and its see-through plate are judged apart, so
// that a dark part of the video, which fits the plate, cannot pass for the
// mark.
struct MarkFit {
    int symbolPixels = 0;
    int symbolFits = 0;
    int platePixels = 0;
    int plateFits = 0;
    static double share(int fits, int pixels) { return pixels > 0 ? double(fits) / pixels : 0; }
    bool shown() const
    {
        constexpr int kFewest = 8;
        constexpr double kShare = 0.9;
        return symbolPixels >= kFewest && platePixels >= kFewest && share(symbolFits, symbolPixels) >= kShare &&
               share(plateFits, platePixels) >= kShare;
    }
};

struct Sample {
    double alpha;
    double colour[3];
};

// The picture sampled linearly at (u, v) in picture pixels, edges clamped.
Sample sampleLinear(const QImage &picture, double u, double v)
{
    const int w = picture.width();
    const int h = picture.height();
    u = std::clamp(u, 0.0, w - 1.0);
    v = std::clamp(v, 0.0, h - 1.0);
    const int i = std::min(int(u), w - 2);
    const int j = std::min(int(v), h - 2);
    const double fu = u - i;
    const double fv = v - j;
    Sample s{0, {0, 0, 0}};
    for (int dj = 0; dj < 2; ++dj) {
        for (int di = 0; di < 2; ++di) {
            const double weight = (di ? fu : 1 - fu) * (dj ? fv : 1 - fv);
            const QRgb p = picture.pixel(i + di, j + dj);
            s.alpha += weight * qAlpha(p) / 255.0;
            s.colour[0] += weight * qRed(p);
            s.colour[1] += weight * qGreen(p);
            s.colour[2] += weight * qBlue(p);
        }
    }
    return s;
}

MarkFit fitMark(const QImage &screen, const QImage &picture, const QRect &place)
{
    constexpr int kTolerance = 24;
    constexpr double kJitter = 0.25;
    MarkFit fit;
    if (picture.width() < 2 || picture.height() < 2)
        return fit;
    // The mark's rectangle holds its four edges (see kvmarks::standardMarks):
    // the renderer covers the picture from the left edge to the right one,
    // so the last column drawn is right - 1 and the last row bottom - 1.
    const double left = place.left();
    const double top = place.top();
    const double width = place.right() - left;
    const double height = place.bottom() - top;
    for (int y = place.top(); y < place.bottom(); ++y) {
        for (int x = place.left(); x < place.right(); ++x) {
            if (x < 0 || y < 0 || x >= screen.width() || y >= screen.height())
                continue;
            const double u = (x + 0.5 - left) / width * picture.width() - 0.5;
            const double v = (y + 0.5 - top) / height * picture.height() - 0.5;
            double least = 1;
            double most = 0;
            double low[3] = {255, 255, 255};
            double high[3] = {0, 0, 0};
            for (const double du : {-kJitter, 0.0, kJitter}) {
                for (const double dv : {-kJitter, 0.0, kJitter}) {
                    const Sample s = sampleLinear(picture, u + du, v + dv);
                    least = std::min(least, s.alpha);
                    most = std::max(most, s.alpha);
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], s.alpha * s.colour[c]);
                        high[c] = std::max(high[c], s.alpha * s.colour[c] + (1 - s.alpha) * 255);
                    }
                }
            }
            if (least < 0.5)
                continue;
            const QRgb seen = screen.pixel(x, y);
            const int got[3] = {qRed(seen), qGreen(seen), qBlue(seen)};
            bool fits = true;
            for (int c = 0; c < 3; ++c)
                fits = fits && got[c] >= low[c] - kTolerance && got[c] <= high[c] + kTolerance;
            if (least >= 0.9) {
                ++fit.symbolPixels;
                fit.symbolFits += fits;
            } else if (most < 0.9) {
                ++fit.platePixels;
                fit.plateFits += fits;
            }
        }
    }
    return fit;
}

// Windows of the grid that show all four marks in one of a few reads of the
// screen. A window's share is that of its best read, the share of fitting
// pixels of its worst mark; the least and the greatest of the windows' are
// kept (with marks the least tells how near the check came to failing,
// without the greatest).
struct MarkCheck {
    int windows = 0;
    int shown = 0;
    double leastShare = 1;
    double greatestShare = 0;
};

MarkCheck checkMarks(const QList<PreviewVideoFrame *> &windows)
{
    unsigned alarmBits = 0;
    for (int kind : kMarkKinds)
        alarmBits |= 1u << kvmarks::alarmBit(kind);
    const QList<QImage> pictures = Model_ServiceLocator::getPicList();
    std::vector<bool> shown(size_t(windows.size()), false);
    std::vector<double> best(size_t(windows.size()), 0);
    for (int read = 0; read < kScreenReads; ++read) {
        if (read > 0)
            runLoop(0.2);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        for (int w = 0; w < windows.size(); ++w) {
            PreviewVideo *video = windows.at(w)->video();
            const QWidget *view = video->videoWidget();
            kvmarks::Input in;
            in.width = view->width();
            in.height = view->height();
            in.alarmBits = alarmBits;
            in.handles = pictures.size();
            const QPoint origin = view->mapToGlobal(QPoint(0, 0));
            int marks = 0;
            double least = 1;
            for (const kvmarks::Mark &m : kvmarks::standardMarks(in)) {
                if (m.picture >= pictures.size() || !((alarmBits >> m.picture) & 1u))
                    continue;
                const MarkFit fit = fitMark(screen, pictures.at(m.picture), m.rect.translated(origin));
                marks += fit.shown();
                least = std::min({least, MarkFit::share(fit.symbolFits, fit.symbolPixels),
                                  MarkFit::share(fit.plateFits, fit.platePixels)});
            }
            shown[size_t(w)] = shown[size_t(w)] || marks == int(std::size(kMarkKinds));
            best[size_t(w)] = std::max(best[size_t(w)], least);
        }
    }
    MarkCheck check;
    check.windows = windows.size();
    for (size_t w = 0; w < shown.size(); ++w) {
        check.shown += shown[w];
        check.leastShare = std::min(check.leastShare, best[w]);
        check.greatestShare = std::max(check.greatestShare, best[w]);
    }
    return check;
}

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

    // The marks' pictures are theme resources: without them every upload fails and no mark is drawn.
    kvInitThemeResources();
    Model_ServiceLocator::createOverlayPictures();
    Phase bare;
    Phase marked;
    MarkCheck bareMarks;
    MarkCheck markedMarks;
    {
        KvVideoScreen grid(nullptr);
        grid.setGeometry(0, 0, 1280, 960);
        grid.show();
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(kSixteenWindowLayout));
        grid.openChannels(list, -1, false);
        runLoop(warmup);
        bare = measure(seconds);
        bareMarks = checkMarks(grid.windows());
        for (PreviewVideoFrame *f : grid.windows())
            for (int kind : kMarkKinds)
                f->video()->setMultiAlarm(kind, 1);
        runLoop(warmup);
        marked = measure(seconds);
        markedMarks = checkMarks(grid.windows());
        grid.stopAllPreview();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        runLoop(0.5);
    }
    std::printf("no marks:     %ld pictures, %.3f s processor, %.3f ms per picture\n", bare.pictures, bare.cpu,
                bare.perPicture() * 1000);
    std::printf("four marks:   %ld pictures, %.3f s processor, %.3f ms per picture\n", marked.pictures, marked.cpu,
                marked.perPicture() * 1000);
    std::printf("marks seen in %d of %d windows with marks (least share of fitting pixels %.2f), "
                "in %d of %d without (greatest share %.2f)\n",
                markedMarks.shown, markedMarks.windows, markedMarks.leastShare, bareMarks.shown, bareMarks.windows,
                bareMarks.greatestShare);
    const double ratio = bare.perPicture() > 0 && marked.perPicture() > 0 ? marked.perPicture() / bare.perPicture() : -1;
    const bool seen = markedMarks.windows == kWindows && markedMarks.shown == kWindows && bareMarks.shown == 0;
    const bool met = ratio > 0 && ratio <= kGoal && seen;
    kvbench::printResult("overlay_marks 16 windows, 4 marks over none",
                         kvbench::format("%.3f ms/picture with marks; marks seen in %d of %d windows, %d of %d without",
                                         marked.perPicture() * 1000, markedMarks.shown, markedMarks.windows,
                                         bareMarks.shown, bareMarks.windows),
                         kvbench::format("%.2f", ratio), "<= 1.2, marks seen in every window", met ? "yes" : "NO");
    return met ? 0 : 3;
}
