// The attendance scene's cycle on its two heavy steps, fed the device's
// replies directly (an HTTP device without a connection: the requests are
// built, nothing goes out):
// (a) the walk over five groups whose 10,000 added-face ids overlap, which
// de-duplicates them, and (b) the rebuild of counters and cards for 2,000
// people seen with their face information. The figure is the time of both
// as a ratio to a hash-indexed reference doing the same work on plain
// records in the same run, goal below 2. Medians of the rounds. Both sides
// are handed the same replies, made before their clocks start, and read
// them out of the reply objects inside their clocks. With --scale S the
// groups hold S times as many ids and S times as many people are seen
// (scripts/bench.sh adds a run at 16 times); both steps' times per id and
// per person are work lines.
//
//   bench_attendance_cycle [rounds | --rounds R] [--scale S]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "kvAttendanceSceneCycle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kGroups = 5;
constexpr int kRounds = 5;
// The sizes of the work, times the scale of the run (main sets them).
int g_idsPerGroup = 2000;
int g_groupOffset = 1500; // each group's ids start this far after the last's: they overlap
int g_people = 2000;
constexpr double kGoal = 2.0;
constexpr qint64 kBase = qint64(1) << 32;

QJsonObject reply(const char *msgId, QJsonObject data)
{
    data.insert(QStringLiteral("MsgId"), QLatin1String(msgId));
    return {{QStringLiteral("data"), data}};
}

QJsonArray groupIds(int g)
{
    QJsonArray ids;
    for (int i = 0; i < g_idsPerGroup; ++i)
        ids << QJsonValue(kBase + g * g_groupOffset + i); // overlapping groups
    return ids;
}

QJsonArray snaps(int first, int count)
{
    const qint64 midnight = QDateTime(QDate(2026, 5, 6), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    QJsonArray out;
    for (int p = first; p < first + count; ++p)
        out << QJsonObject{{QStringLiteral("MatchedFaceId"), QJsonValue(kBase + p)},
                           {QStringLiteral("StartTime"), midnight + 8 * 3600 + p},
                           {QStringLiteral("EndTime"), midnight + 8 * 3600 + p + 3},
                           {QStringLiteral("Chn"), p % 4},
                           {QStringLiteral("UUId"), p}};
    return out;
}

QJsonArray infos(int first, int count)
{
    QJsonArray out;
    for (int p = first; p < first + count; ++p)
        out << QJsonObject{{QStringLiteral("Id"), QJsonValue(kBase + p)},
                           {QStringLiteral("GrpId"), 1 + p % kGroups},
                           {QStringLiteral("Name"), QStringLiteral("person %1").arg(p)},
                           {QStringLiteral("Image1"), QStringLiteral("anBn")}};
    return out;
}

// The device's replies to the group walk, one per group: made before either
// side's clock starts, and handed to both.
std::vector<QJsonObject> groupReplies()
{
    std::vector<QJsonObject> out;
    for (int g = 0; g < kGroups; ++g)
        out.push_back(reply("Attendance_GetAddedFacesId_VMS", {{QStringLiteral("FaceIds"), groupIds(g)}}));
    return out;
}

// The processor seconds of the last cycle's walk and rebuild.
double g_walkCpu = 0;
double g_rebuildCpu = 0;

// The cycle: returns {walk ms, rebuild ms}.
std::pair<double, double> runCycle(DeviceIteminfo *device)
{
    kvAttendanceSceneCycle cycle;
    cycle.setDevice(device);
    cycle.m_groupIds = {1, 2, 3, 4, 5};
    cycle.setcurGroupdata();
    const std::vector<QJsonObject> groups = groupReplies();
    QElapsedTimer t;
    t.start();
    const kvbench::ThreadClock walkCpu;
    cycle.startCycle();
    for (const QJsonObject &g : groups)
        cycle.Attendance_rspSlot(g);
    const double walk = t.nsecsElapsed() / 1e6;
    g_walkCpu = walkCpu.seconds();
    cycle.Attendance_rspSlot(reply("Attendance_SearchSnapedFaces_VMS", {{QStringLiteral("Count"), g_people}}));
    for (int p = 0; p < g_people; p += 50)
        cycle.Attendance_rspSlot(reply("Attendance_GetSnapedFaces_VMS",
                                       {{QStringLiteral("Count"), 50}, {QStringLiteral("SnapedFaceInfo"), snaps(p, 50)}}));
    for (int p = 0; p < g_people - 50; p += 50)
        cycle.Attendance_rspSlot(reply("Attendance_GetAddedFacesById_VMS", {{QStringLiteral("FaceInfo"), infos(p, 50)}}));
    const QJsonObject last = reply("Attendance_GetAddedFacesById_VMS",
                                   {{QStringLiteral("FaceInfo"), infos(g_people - 50, 50)}});
    kvbench::coldCaches();
    t.restart();
    const kvbench::ThreadClock rebuildCpu;
    cycle.Attendance_rspSlot(last); // the rebuild
    const double rebuild = t.nsecsElapsed() / 1e6;
    g_rebuildCpu = rebuildCpu.seconds();
    if (cycle.m_picInfos.size() != g_people || cycle.m_faceIds.size() != (kGroups - 1) * g_groupOffset + g_idsPerGroup)
        std::fprintf(stderr, "unexpected result: %d cards, %d ids\n", int(cycle.m_picInfos.size()),
                     int(cycle.m_faceIds.size()));
    return {walk, rebuild};
}

struct Card {
    QString name;
    qint64 group;
    QTime first;
    QTime last;
    QByteArray picture;
};

// The reference: the same work on plain records with hash look-ups.
std::pair<double, double> runReference()
{
    const std::vector<QJsonObject> groups = groupReplies();
    // The face information pages as the cycle collects them before its
    // rebuild: all but the last page are in hand when the clock starts.
    std::vector<QJsonObject> objects;
    for (int p = 0; p < g_people - 50; p += 50)
        for (const QJsonValue &v : infos(p, 50))
            objects.push_back(v.toObject());
    const QJsonObject last = reply("Attendance_GetAddedFacesById_VMS",
                                   {{QStringLiteral("FaceInfo"), infos(g_people - 50, 50)}});
    QElapsedTimer t;
    t.start();
    QSet<qint64> seen;
    std::vector<qint64> ids;
    for (const QJsonObject &g : groups) {
        // Read out of the reply as the cycle reads it.
        const QJsonObject data = g.value(QStringLiteral("data")).toObject();
        if (data.value(QStringLiteral("MsgId")).toString() != QLatin1String("Attendance_GetAddedFacesId_VMS"))
            continue;
        for (const QJsonValue &v : data.value(QStringLiteral("FaceIds")).toArray()) {
            const qint64 id = v.toVariant().toLongLong();
            if (!seen.contains(id)) {
                seen.insert(id);
                ids.push_back(id);
            }
        }
    }
    const double walk = t.nsecsElapsed() / 1e6;
    kvbench::coldCaches();
    t.restart();
    for (const QJsonValue &v : last.value(QStringLiteral("data")).toObject().value(QStringLiteral("FaceInfo")).toArray())
        objects.push_back(v.toObject());
    QHash<qint64, int> infoOf;
    for (int i = 0; i < int(objects.size()); ++i)
        infoOf.insert(objects[size_t(i)].value(QStringLiteral("Id")).toVariant().toLongLong(), i);
    std::vector<Card> cards;
    for (int p = 0; p < g_people; ++p) {
        const QJsonObject &o = objects[size_t(infoOf.value(kBase + p))];
        const QTime at = QTime(8, 0).addSecs(p);
        cards.push_back({o.value(QStringLiteral("Name")).toString(),
                         o.value(QStringLiteral("GrpId")).toVariant().toLongLong(), at, at,
                         QByteArray::fromBase64(o.value(QStringLiteral("Image1")).toString().toLatin1())});
    }
    std::stable_sort(cards.begin(), cards.end(), [](const Card &a, const Card &b) { return a.last > b.last; });
    const double rebuild = t.nsecsElapsed() / 1e6;
    return {walk, rebuild};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_attendance_cycle");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    int rounds = kRounds;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--scale"))
            ++i;
        else if (std::atoi(argv[i]) > 0)
            rounds = std::atoi(argv[i]);
    }
    const int scale = kvbench::workScale(argc, argv);
    g_idsPerGroup *= scale;
    g_groupOffset *= scale;
    g_people *= scale;
    DeviceIteminfo device(nullptr);
    device.m_id = 1;
    device.m_realProtocol = 0;
    for (qint64 g = 1; g <= kGroups; ++g)
        device.m_faceGroups.insert(g, QJsonObject{{QStringLiteral("Id"), g}, {QStringLiteral("Name"), QString::number(g)}});
    std::vector<double> walks, rebuilds, refWalks, refRebuilds, ratios, walkCpus, rebuildCpus;
    for (int r = 0; r < rounds; ++r) {
        const auto c = runCycle(&device);
        const auto ref = runReference();
        walks.push_back(c.first);
        walkCpus.push_back(g_walkCpu);
        rebuildCpus.push_back(g_rebuildCpu);
        rebuilds.push_back(c.second);
        refWalks.push_back(ref.first);
        refRebuilds.push_back(ref.second);
        ratios.push_back((c.first + c.second) / std::max(1e-6, ref.first + ref.second));
    }
    std::printf("de-duplicate %d added faces: cycle %.2f ms, reference %.2f ms\n", kGroups * g_idsPerGroup,
                median(walks), median(refWalks));
    std::printf("rebuild for %d people: cycle %.2f ms, reference %.2f ms\n", g_people, median(rebuilds),
                median(refRebuilds));
    const double ratio = median(ratios);
    kvbench::printWork("attendance_cycle de-duplicate the groups' ids, per id", scale, double(kGroups) * g_idsPerGroup,
                       kvbench::medianOf(walkCpus));
    kvbench::printWork("attendance_cycle rebuild counters and cards, per person", scale, g_people,
                       kvbench::medianOf(rebuildCpus));
    const bool met = kvbench::printJudged(
        "attendance_cycle de-duplicate and rebuild vs hash reference" + kvbench::scaleTag(scale),
        kvbench::format("%.2f ms (reference %.2f)", median(walks) + median(rebuilds), median(refWalks) + median(refRebuilds)),
        ratio, kvbench::format("< %.0f", kGoal));
    return met ? 0 : 3;
}
