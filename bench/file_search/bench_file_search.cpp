// Local file search: 100,000 snapshots of 64 channels in 31 date folders of
// one month. The figure is the ratio of a one-channel month search (parse
// every name, filter by time and channel) to a QDirIterator walk that only
// lists the same folders' files, median of the rounds. Goal: at most 2.
#include "BenchFrames.h"
#include "FileSearch.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kDefaultFiles = 100000;
constexpr int kDays = 31;
constexpr int kChannels = 64;
constexpr int kDefaultRounds = 5;
constexpr double kGoal = 2.0;

bool buildTree(const QString &captureRoot, int files)
{
    const QString manual = captureRoot + QStringLiteral("/Manual Capture/");
    for (int day = 1; day <= kDays; ++day) {
        if (!QDir().mkpath(manual + QStringLiteral("202403%1").arg(day, 2, 10, QLatin1Char('0'))))
            return false;
    }
    for (int i = 0; i < files; ++i) {
        const int day = 1 + i % kDays;
        const int channel = 1 + (i / kDays) % kChannels;
        const int secs = i / (kDays * kChannels);
        const QString name = QStringLiteral("%1_0_NVR_Cam_202403%2%3%4%5_0.jpg")
                                 .arg(channel)
                                 .arg(day, 2, 10, QLatin1Char('0'))
                                 .arg(secs / 3600 % 24, 2, 10, QLatin1Char('0'))
                                 .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(secs % 60, 2, 10, QLatin1Char('0'));
        QFile f(manual + QStringLiteral("202403%1/").arg(day, 2, 10, QLatin1Char('0')) + name);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

qint64 walk(const QString &root, int *count)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    QDirIterator it(root + QStringLiteral("/Manual Capture"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    *count = n;
    return t.nsecsElapsed();
}

qint64 search(int *count)
{
    KvFileSearch s;
    s.searchWidget = 0;
    s.fileType = 1;
    s.selectType = 0;
    s.setChannels({7});
    s.beginTime.year = 2024;
    s.beginTime.month = 3;
    s.beginTime.day = 1;
    s.endTime = s.beginTime;
    s.endTime.day = 31;
    s.endTime.hour = 23;
    s.endTime.minute = 59;
    s.endTime.second = 59;
    QElapsedTimer t;
    t.start();
    *count = FileSearch::fileManagementSearchRespone(s).size();
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int files = kDefaultFiles;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(kDays, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    kvbench::warnIfUnoptimised("bench_file_search");
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toUtf8());
    *GlobalArg::programName() = QStringLiteral("Lumivest");
    *GlobalArg::settingConfigPath() = dir.path() + QStringLiteral("/lumivest.ini");
    KvAppSettings *settings = KvAppSettings::instance();
    const QString root = dir.path() + QStringLiteral("/pictures");
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), root);
    if (!settings || !buildTree(root, files)) {
        std::printf("could not build the file tree in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::vector<double> ratios;
    int walked = 0;
    int found = 0;
    for (int r = 0; r < rounds; ++r) {
        const qint64 w = walk(root, &walked);
        const qint64 s = search(&found);
        ratios.push_back(double(s) / double(std::max<qint64>(w, 1)));
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.at(ratios.size() / 2);
    std::printf("files %d in %d date folders, walked %d, one-channel month search found %d\n", files, kDays, walked,
                found);
    std::printf("ratio search / walk: %.2f (goal at most %.0f): %s\n", median, kGoal, median <= kGoal ? "met" : "missed");
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", median);
    kvbench::printResult("bench_file_search", "one-channel month search / QDirIterator walk", ratio, "<= 2",
                         median <= kGoal ? "yes" : "NO");
    return median <= kGoal ? 0 : 3;
}
