// Local file search: 100,000 snapshots of 64 channels in 31 date folders of
// one month. The figure is the ratio of a one-channel month search (parse
// every name, filter by time and channel) to a QDirIterator walk that only
// lists the same folders' files, median of the rounds. Goal: at most 2, and
// the search finds exactly the files of that channel and month that the walk
// lists (picked from the walk's paths by their name fields, outside the
// clock); every round's count and the last round's files are compared. The
// same search over a sixteenth of the files (6,250) runs first, so that the
// search's time per file at the full count is judged against it as growth
// (work lines of scales 1 and 16; a 16x run of 1,600,000 files is more
// than a benchmark should write).
//
//   bench_file_search [--files N] [--rounds R]
#include "BenchFrames.h"
#include "FileSearch.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
constexpr int kChannel = 7;
const QDateTime kFrom(QDate(2024, 3, 1), QTime(0, 0, 0));
const QDateTime kTo(QDate(2024, 3, 31), QTime(23, 59, 59));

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

// The walk's answer to the search: the files it lists whose name
// ("<channel>_<stream>_<device>_<camera>_<yyyyMMddhhmmss>_<n>.jpg") has the
// channel and a time inside the month. Not timed.
QStringList expectedFiles(const QString &root)
{
    QStringList out;
    QDirIterator it(root + QStringLiteral("/Manual Capture"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        const QStringList fields = it.fileName().split(QLatin1Char('_'));
        if (fields.size() < 6 || fields.at(0).toInt() != kChannel)
            continue;
        const QDateTime at = QDateTime::fromString(fields.at(4), QStringLiteral("yyyyMMddHHmmss"));
        if (at.isValid() && at >= kFrom && at <= kTo)
            out << path;
    }
    out.sort();
    return out;
}

qint64 search(QStringList *found)
{
    KvFileSearch s;
    s.searchWidget = 0;
    s.fileType = 1;
    s.selectType = 0;
    s.setChannels({kChannel});
    s.beginTime.year = kFrom.date().year();
    s.beginTime.month = kFrom.date().month();
    s.beginTime.day = kFrom.date().day();
    s.endTime = s.beginTime;
    s.endTime.day = kTo.date().day();
    s.endTime.hour = kTo.time().hour();
    s.endTime.minute = kTo.time().minute();
    s.endTime.second = kTo.time().second();
    QElapsedTimer t;
    t.start();
    *found = FileSearch::fileManagementSearchRespone(s);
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
    // The growth's 1x: a sixteenth of the files, its own tree.
    {
        const int small = std::max(kDays, files / 16);
        const QString root = dir.path() + QStringLiteral("/small/pictures");
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), root);
        if (!settings || !buildTree(root, small)) {
            std::printf("could not build the file tree in %s\n", qPrintable(root));
            return 1;
        }
        std::vector<double> times;
        QStringList found;
        for (int r = 0; r < rounds; ++r)
            times.push_back(search(&found) / 1e9);
        kvbench::printWork("file_search one-channel month search, per file", 1, small, kvbench::medianOf(times));
    }
    const QString root = dir.path() + QStringLiteral("/pictures");
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), root);
    if (!settings || !buildTree(root, files)) {
        std::printf("could not build the file tree in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const QStringList expected = expectedFiles(root);
    std::vector<double> ratios, searchTimes;
    int walked = 0;
    QStringList found;
    bool sameCounts = true;
    for (int r = 0; r < rounds; ++r) {
        const qint64 w = walk(root, &walked);
        const qint64 s = search(&found);
        ratios.push_back(double(s) / double(std::max<qint64>(w, 1)));
        searchTimes.push_back(s / 1e9);
        sameCounts = sameCounts && walked == files && found.size() == expected.size();
    }
    kvbench::printWork("file_search one-channel month search, per file", 16, files, kvbench::medianOf(searchTimes));
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.at(ratios.size() / 2);
    found.sort();
    const bool sameFiles = sameCounts && found == expected;
    std::printf("files %d in %d date folders, walked %d, channel %d month search found %lld, the walk's files of it "
                "%lld: %s\n",
                files, kDays, walked, kChannel, qlonglong(found.size()), qlonglong(expected.size()),
                sameFiles ? "the same files" : "DIFFERENT");
    const bool met = median <= kGoal && sameFiles;
    std::printf("ratio search / walk: %.2f (goal at most %.0f): %s\n", median, kGoal, met ? "met" : "missed");
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", median);
    kvbench::printResult("bench_file_search",
                         kvbench::format("one-channel month search / QDirIterator walk, %lld of %d files found%s",
                                         qlonglong(found.size()), walked,
                                         sameFiles ? "" : ", DIFFERENT from the walk's files"),
                         ratio, "<= 2, the walk's files", met ? "yes" : "NO");
    return met ? 0 : 3;
}
