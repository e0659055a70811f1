// The playback time line at scale: 16 record bars of 3,000 record files
// each (the whole day, in the order a search answers) are painted by the
// bars themselves (segments, priorities, clipping to the ruler); the same
// rectangles filled with plain QPainter calls are the reference, in the same
// run. The figure is the ratio of the two times (median of the rounds); the
// goal is at most 3. With --scale S each bar holds S times N files
// (scripts/bench.sh adds a run at 16 times); the bars' taking of the
// search's files and their repaint, per file, are work lines.
//
//   bench_playback_timeline [--files N] [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvRecordBars.h"
#include "kvTimeControlItem.h"
#include "kvTimeHeadWidge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kGoal = 3.0;
constexpr int kBars = 16;
constexpr int kDefaultFiles = 3000;
constexpr int kDefaultRounds = 7;
constexpr int kWidth = 1400;
constexpr int kBarHeight = 25;
constexpr int kDaySeconds = 86400;
const quint32 kTypes[] = {2, 4, 8, 64, 256, 16};

DateTime at(int second)
{
    DateTime d;
    d.year = 2024;
    d.month = 3;
    d.day = 5;
    d.hour = quint8(second / 3600);
    d.minute = quint8(second / 60 % 60);
    d.second = quint8(second % 60);
    return d;
}

void fill(Widget_Playback_TimeCtrl &ctrl, int files)
{
    const int span = kDaySeconds / files;
    for (int bar = 0; bar < kBars; ++bar) {
        for (int i = 0; i < files; ++i) {
            _recfile_info_t f;
            const int begin = i * span + (bar * 7 + i) % std::max(1, span / 4);
            f.detail.begin = at(begin);
            f.detail.end = at(std::min(kDaySeconds - 1, begin + span * 3 / 4 + (i % 3)));
            f.detail.type = kTypes[(i + bar) % 6];
            f.fillColor = kvrecordbars::fillColorByType(f.detail.type, nullptr, false);
            ctrl.AddWndRecTime(bar, f, f.detail.type, nullptr, nullptr);
        }
    }
}

double barsRound(Widget_Playback_TimeCtrl &ctrl, QImage &image)
{
    QElapsedTimer t;
    t.start();
    for (int bar = 0; bar < kBars; ++bar) {
        kvTimeControlItem *item = ctrl.getTimeItemWidget(bar);
        item->render(&image, QPoint(0, bar * kBarHeight), QRegion(), QWidget::DrawChildren);
    }
    return t.nsecsElapsed() / 1e6;
}

double plainRound(const std::vector<std::vector<kvrecordbars::Segment>> &segments, QImage &image)
{
    QElapsedTimer t;
    t.start();
    QPainter p(&image);
    for (int bar = 0; bar < kBars; ++bar) {
        const int y = bar * kBarHeight;
        p.fillRect(QRect(kvTimeRuler::kOrigin, y, kWidth - kvTimeRuler::kOrigin, kBarHeight), QColor(199, 214, 222));
        for (const auto &s : segments[size_t(bar)])
            p.fillRect(QRect(QPoint(s.left, y), QPoint(s.right, y + kBarHeight - 2)), s.color);
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    int files = kDefaultFiles;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--files"))
            files = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    const int scale = kvbench::workScale(argc, argv);
    files *= scale;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_playback_timeline");
    Widget_Playback_TimeCtrl ctrl(nullptr, kBars);
    ctrl.setFixedHeight(30 + kBars * 30);
    ctrl.resize(kWidth, ctrl.height());
    ctrl.show();
    QCoreApplication::processEvents();
    const kvbench::ThreadClock filling;
    fill(ctrl, files);
    kvbench::printWork("playback_timeline bars take a search's files, per file", scale, double(kBars) * files,
                       filling.seconds());
    std::vector<std::vector<kvrecordbars::Segment>> segments;
    for (int bar = 0; bar < kBars; ++bar) {
        const auto s = kvrecordbars::barSegments(*ctrl.getAllRecFiles(bar), ctrl.head()->ruler());
        segments.emplace_back(s.begin(), s.end());
    }
    QImage image(kWidth, kBars * kBarHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ratios, barTimes;
    double bestBars = 1e300;
    double bestPlain = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const double plain = plainRound(segments, image);
        const kvbench::ThreadClock barsCpu;
        const double bars = barsRound(ctrl, image);
        barTimes.push_back(barsCpu.seconds());
        bestBars = std::min(bestBars, bars);
        bestPlain = std::min(bestPlain, plain);
        ratios.push_back(bars / plain);
        std::printf("round %d: record bars %.2f ms, plain fills %.2f ms, ratio %.2f\n", r + 1, bars, plain,
                    bars / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("%d bars x %d files: best %.2f ms (bars) against %.2f ms (plain fills); median ratio %.2f "
                "(goal at most %.1f)\n",
                kBars, files, bestBars, bestPlain, median, kGoal);
    char figure[64];
    char ratio[32];
    std::snprintf(figure, sizeof figure, "%d bars x %d files repaint", kBars, files);
    std::snprintf(ratio, sizeof ratio, "%.2f", median);
    const bool met = median <= kGoal;
    kvbench::printWork("playback_timeline repaint, per file", scale, double(kBars) * files, kvbench::medianOf(barTimes));
    kvbench::printResult("bench_playback_timeline" + kvbench::scaleTag(scale), figure, ratio, "<= 3", met ? "yes" : "NO");
    return met ? 0 : 3;
}
