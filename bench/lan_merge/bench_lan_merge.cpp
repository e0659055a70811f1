// The merge of a LAN search at scale: N found records, a quarter of them
// second reports of a device (by the SDK and by multicast), go through the
// found-device list into the online-device model; the same records are
// deduplicated by MAC in a QHash in the same run. The figure is the ratio of
// the two times (median of the rounds) at 200 and at N records; the goals are
// a ratio under 10 at N and a ratio at N within twice the ratio at 200.
// With --scale S, N is S times as many (scripts/bench.sh adds a run at 16
// times); the merge's time per record is a work line.
//
//   bench_lan_merge [--records N] [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "KvMulticastExchange.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kGoal = 10.0;
constexpr double kScaleGoal = 2.0;
constexpr int kSmall = 200;
constexpr int kDefaultRecords = 2000;
constexpr int kDefaultRounds = 7;
constexpr int kDuplicateEvery = 4;
bool g_rowsAgree = true; // a merge that loses or doubles devices misses whatever its time

struct Found {
    bool multicast;
    QByteArray json;   // SDK results
    DevinceInfo record; // multicast answers
    QString mac;
};

QString macOf(int device)
{
    return QStringLiteral("00-1A-%1-%2-%3-%4")
        .arg((device >> 24) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((device >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((device >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(device & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::vector<Found> makeRecords(int count)
{
    std::vector<Found> out;
    out.reserve(size_t(count));
    const int devices = count - count / kDuplicateEvery;
    for (int i = 0; i < count; ++i) {
        // Every fourth record reports a device already reported.
        const int device = i % kDuplicateEvery == kDuplicateEvery - 1 ? (i * 7919) % devices : i - i / kDuplicateEvery;
        const QString mac = macOf(device);
        const QString ip = QStringLiteral("10.%1.%2.%3").arg(device / 62500).arg((device / 250) % 250).arg(device % 250 + 1);
        Found f;
        f.mac = mac;
        f.multicast = i % 2 == 1;
        if (f.multicast) {
            f.record.ip = ip;
            f.record.mac = mac;
            f.record.name = QStringLiteral("mc %1").arg(device);
            f.record.multicastId = mac.toLatin1();
            f.record.webPort = 80;
        } else {
            const QJsonObject o{{QStringLiteral("ip"), ip},
                                {QStringLiteral("mac addr"), QString(mac).replace(QLatin1Char('-'), QLatin1Char(':'))},
                                {QStringLiteral("device name"), QStringLiteral("sdk %1").arg(device)},
                                {QStringLiteral("media port"), 9000},
                                {QStringLiteral("p2p id"), QStringLiteral("P2P%1X").arg(device, 8, 10, QLatin1Char('0'))}};
            f.json = QJsonDocument(o).toJson(QJsonDocument::Compact);
        }
        out.push_back(std::move(f));
    }
    return out;
}

// The client's path: parse, filter, merge into the model, sort once.
// The merge's processor time of the last mergeRun.
double g_mergeCpu = 0;

qint64 mergeRun(const std::vector<Found> &records, int *rows)
{
    KvOnlineDevicesModel model;
    KvOnlineFoundList list(&model);
    const kvbench::ThreadClock cpu;
    QElapsedTimer t;
    t.start();
    for (const Found &f : records) {
        if (f.multicast)
            list.addMulticastResult(f.record);
        else
            list.addSdkResult(f.json, 0);
    }
    model.updateModel();
    const qint64 ns = t.nsecsElapsed();
    g_mergeCpu = cpu.seconds();
    *rows = model.rowCount();
    return ns;
}

// The reference: the same records parsed the same way, deduplicated by MAC.
qint64 hashRun(const std::vector<Found> &records, int *rows)
{
    QElapsedTimer t;
    t.start();
    QHash<QString, DevinceInfo> byMac;
    for (const Found &f : records) {
        if (f.multicast) {
            if (!byMac.contains(f.mac))
                byMac.insert(f.mac, f.record);
        } else if (auto d = KvOnlineFoundList::recordFromSdk(f.json, 0)) {
            if (!byMac.contains(d->mac))
                byMac.insert(d->mac, *d);
        }
    }
    const qint64 ns = t.nsecsElapsed();
    *rows = byMac.size();
    return ns;
}

double ratioAt(int count, int rounds, double *mergeSeconds = nullptr)
{
    const std::vector<Found> records = makeRecords(count);
    std::vector<double> ratios, times;
    int mergedRows = 0;
    int hashRows = 0;
    for (int r = 0; r < rounds; ++r) {
        const qint64 merged = mergeRun(records, &mergedRows);
        const qint64 hashed = hashRun(records, &hashRows);
        ratios.push_back(double(merged) / double(std::max<qint64>(hashed, 1)));
        times.push_back(g_mergeCpu);
    }
    if (mergeSeconds)
        *mergeSeconds = kvbench::medianOf(times);
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.at(ratios.size() / 2);
    std::printf("records %5d  rows %5d (hash %5d)  ratio %.2f\n", count, mergedRows, hashRows, median);
    if (mergedRows != hashRows) {
        std::printf("  rows differ: the merge and the reference disagree\n");
        g_rowsAgree = false;
    }
    return median;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int records = kDefaultRecords;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0)
            records = std::max(kSmall, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    kvbench::warnIfUnoptimised("bench_lan_merge");
    const int scale = kvbench::workScale(argc, argv);
    records *= scale;
    const double small = ratioAt(kSmall, rounds);
    double seconds = 0;
    const double large = ratioAt(records, rounds, &seconds);
    kvbench::printWork("lan_merge merge, per record", scale, records, seconds);
    bool met = kvbench::printJudged(kvbench::format("lan_merge %d records vs QHash", records),
                                    kvbench::format("merge / QHash at %d records", records), large,
                                    kvbench::format("< %.0f", kGoal));
    if (scale == 1)
        met = kvbench::printJudged(kvbench::format("lan_merge ratio at %d over at %d", records, kSmall),
                               kvbench::format("%.2f at %d, %.2f at %d", large, records, small, kSmall),
                                   small > 0 ? large / small : -1, kvbench::format("<= %.0f", kScaleGoal)) &&
              met;
    return met && g_rowsAgree ? 0 : 3;
}
