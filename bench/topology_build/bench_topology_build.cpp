// One collection of the topology page: the switches' neighbour replies are
// analysed as they come in and the last one builds and places the tree. The
// network is a tree of switches of 16 ports: four child switches on ports 1
// to 4, a camera on each of ports 5 to 15 and the uplink on port 16; every
// port reports all devices behind it, as a switch's address table does. So
// each switch's reply lists every device of the network once, and the
// replies of n switches hold about 12 n^2 port entries: the page must read
// every one of them (a record each, filed under its switch and port), and
// its link analysis walks the entries of the ports it compares. The work of
// a collection therefore grows with the port entries, not the nodes, and the
// judged figure is the time from the start of the collection to the placed
// map per port entry, for 64 switches against 16 (sixteen times the
// entries); goal: the ratio at most 1.5 (a cost per entry that grows with
// the network, such as a search of a list per entry, misses it). The nodes
// grow four times there; their placement is judged on networks whose ports
// report only the device on the other end (16 and 256 switches: sixteen
// times the nodes, as many entries as nodes), per node, goal at most 1.5. The smaller network has 16 switches, not fewer:
// with 4 (188 entries for 48 nodes) the nodes' own cost outweighs the
// entries and would hide a growth of several times. The time per node is
// printed beside it, and a last line gives the placement alone (the
// collected replies placed again below another root).
//
//   bench_topology_build [--switches N] [--rounds R]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvNetTopology.h"
#include "kvGraphicsView.h"
#include "kvRectItem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kGoal = 1.5;
constexpr int kDefaultSwitches = 64;
constexpr int kSmallSwitches = 16;
constexpr int kDefaultRounds = 5;
constexpr int kPorts = 16;
constexpr int kChildren = 4;
constexpr int kFirstCameraPort = 5;
constexpr int kUplink = 16;
constexpr double kSwitchCode = double(0x4B76070001331802ULL);
constexpr double kCameraCode = double(0x0000040000000011ULL);

QString switchMac(int i) { return QStringLiteral("00-aa-00-00-%1-%2").arg(i / 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0')); }
QString cameraMac(int i, int port)
{
    return QStringLiteral("00-bb-%1-%2-00-%3")
        .arg(i / 256, 2, 16, QLatin1Char('0'))
        .arg(i % 256, 2, 16, QLatin1Char('0'))
        .arg(port, 2, 16, QLatin1Char('0'));
}

struct Network {
    int count = 0;
    int entries = 0; // port entries of all replies
    std::vector<std::unique_ptr<DeviceIteminfo>> switches;
    QList<QJsonObject> replies;

    bool neighboursOnly = false; // each port reports only the device on its other end

    explicit Network(int n, bool neighbours = false) : count(n), neighboursOnly(neighbours)
    {
        for (int i = 0; i < n; ++i) {
            auto dev = std::make_unique<DeviceIteminfo>(nullptr);
            dev->m_id = i + 1;
            dev->m_macAddr = switchMac(i);
            dev->m_name = QStringLiteral("Switch %1").arg(i);
            dev->m_address = QStringLiteral("10.%1.%2.1").arg(i / 256).arg(i % 256);
            dev->m_channelNum = kPorts;
            dev->m_devType = 7;
            switches.push_back(std::move(dev));
        }
        for (int i = 0; i < n; ++i) {
            replies << replyOf(i);
            entries += replies.last().value("data").toObject().value("port_dev").toArray().size();
        }
    }
    int parent(int i) const { return i == 0 ? -1 : (i - 1) / kChildren; }
    bool inSubtree(int node, int root) const
    {
        for (int x = node; x >= 0; x = parent(x))
            if (x == root)
                return true;
        return false;
    }
    void devicesOf(int sw, int port, QJsonArray &out) const
    {
        for (int p = kFirstCameraPort; p < kUplink; ++p)
            out.append(QJsonObject{{"index", port}, {"dev_mac", cameraMac(sw, p)}, {"dev_type", kCameraCode},
                                   {"dev_ip", QStringLiteral("10.1.%1.%2").arg(sw).arg(p)}});
        out.append(QJsonObject{{"index", port}, {"dev_mac", switchMac(sw)}, {"dev_type", kSwitchCode}});
    }
    QJsonObject replyOf(int i) const
    {
        QJsonArray ports;
        auto switchEntry = [&](int sw, int port) {
            ports.append(QJsonObject{{"index", port}, {"dev_mac", switchMac(sw)}, {"dev_type", kSwitchCode}});
        };
        for (int c = 0; c < kChildren; ++c) {
            const int child = i * kChildren + c + 1;
            if (child >= count)
                break;
            if (neighboursOnly) {
                switchEntry(child, c + 1);
                continue;
            }
            for (int x = 0; x < count; ++x)
                if (inSubtree(x, child))
                    devicesOf(x, c + 1, ports);
        }
        for (int p = kFirstCameraPort; p < kUplink; ++p)
            ports.append(QJsonObject{{"index", p}, {"dev_mac", cameraMac(i, p)}, {"dev_type", kCameraCode}});
        if (i > 0 && neighboursOnly)
            switchEntry(parent(i), kUplink);
        else if (i > 0)
            for (int x = 0; x < count; ++x)
                if (!inSubtree(x, i))
                    devicesOf(x, kUplink, ports);
        return QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"port_dev", ports}}}};
    }
};

// Milliseconds of one collection, best of the rounds; the processor
// milliseconds of the best in *cpuMs.
double collectionMs(KvNetTopology &page, const Network &net, int rounds, int *nodes, double *cpuMs = nullptr)
{
    double best = -1;
    QList<DeviceIteminfo *> asked;
    for (const auto &s : net.switches)
        asked << s.get();
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        const kvbench::ThreadClock cpu;
        page.OnclearSceneRes();
        page.view()->startCollection(asked);
        for (int i = 0; i < net.count; ++i)
            page.OnAnalyseSwitchRes(net.replies.at(i), net.switches.at(size_t(i)).get(), 0);
        const double ms = clock.nsecsElapsed() / 1e6;
        const double cpuNow = cpu.seconds() * 1e3;
        *nodes = page.levelItems().size();
        if (best < 0 || ms < best) {
            best = ms;
            if (cpuMs)
                *cpuMs = cpuNow;
        }
    }
    return best;
}

// Milliseconds per placed node of placing the collected replies again below
// another root (no reply reading), best of the rounds.
double perNodeRerooted(KvNetTopology &page, int rounds)
{
    double best = -1;
    for (int r = 0; r < rounds; ++r) {
        // Always another switch than the current root: the page keeps the
        // chosen root over collections, and the same root places nothing.
        const QString current = page.rootSwitchItem() ? page.rootSwitchItem()->m_strMac : QString();
        const QString root = switchMac(current == switchMac(1) ? 0 : 1);
        QElapsedTimer clock;
        clock.start();
        page.ResettoMap(page.switchInfo().value(root).pItem);
        const double ms = clock.nsecsElapsed() / 1e6;
        const int nodes = page.levelItems().size();
        const double each = nodes > 0 ? ms / nodes : ms;
        if (best < 0 || each < best)
            best = each;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    int switches = kDefaultSwitches;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--switches") == 0)
            switches = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_topology_build");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const Network small(kSmallSwitches);
    const Network large(switches);
    KvNetTopology page;
    page.collectionTimer()->stop();
    int smallNodes = 0;
    int largeNodes = 0;
    double aCpu = 0, bCpu = 0, nfCpu = 0, nmCpu = 0;
    const double a = collectionMs(page, small, rounds, &smallNodes, &aCpu);
    const double ra = perNodeRerooted(page, rounds);
    const double b = collectionMs(page, large, rounds, &largeNodes, &bCpu);
    const double rb = perNodeRerooted(page, rounds);
    // Placement at sixteen times the nodes, on networks of neighbours.
    int fewNodes = 0, manyNodes = 0;
    const Network few(kSmallSwitches, true);
    const double nf = collectionMs(page, few, rounds, &fewNodes, &nfCpu);
    const Network many(kSmallSwitches * 16, true);
    const double nm = collectionMs(page, many, rounds, &manyNodes, &nmCpu);
    kvbench::printWork("topology_build collection and placement, per port entry", 1, small.entries, aCpu / 1e3);
    kvbench::printWork("topology_build collection and placement, per port entry", 16, large.entries, bCpu / 1e3);
    kvbench::printWork("topology_build collection and placement of neighbours, per node", 1, fewNodes, nfCpu / 1e3);
    kvbench::printWork("topology_build collection and placement of neighbours, per node", 16, manyNodes, nmCpu / 1e3);
    std::printf("topology_build: neighbours only, %d and %d switches, %d and %d nodes: %.4f and %.4f ms per node\n",
                kSmallSwitches, kSmallSwitches * 16, fewNodes, manyNodes, fewNodes ? nf / fewNodes : 0.0,
                manyNodes ? nm / manyNodes : 0.0);
    if (smallNodes <= 0 || largeNodes <= 0 || a <= 0 || b <= 0) {
        std::fprintf(stderr, "topology_build: no map was placed (%d and %d nodes)\n", smallNodes, largeNodes);
        return 1;
    }
    const double entryA = 1000 * a / small.entries, entryB = 1000 * b / large.entries;
    std::printf("topology_build: %d switches, %d port entries, %d nodes: %.3f ms, %.3f us per entry, %.4f ms per node\n",
                kSmallSwitches, small.entries, smallNodes, a, entryA, a / smallNodes);
    std::printf("topology_build: %d switches, %d port entries, %d nodes: %.3f ms, %.3f us per entry, %.4f ms per node\n",
                switches, large.entries, largeNodes, b, entryB, b / largeNodes);
    // The same placement without reading replies: how much of the growth is the replies' size.
    std::printf("topology_build: placement alone (new root): %.4f and %.4f ms per node, ratio %.2f\n", ra, rb,
                ra > 0 ? rb / ra : 0.0);
    const bool met = kvbench::printJudged(
        kvbench::format("topology_build per port entry, %d over %d switches", switches, kSmallSwitches),
        kvbench::format("%.3f us/entry at %d (%d entries), %.3f at %d; per node %.4f and %.4f ms", entryB, switches,
                        large.entries, entryA, kSmallSwitches, b / largeNodes, a / smallNodes),
        entryB / entryA, kvbench::format("<= %.1f", kGoal));
    kvbench::printResult("topology_build per node, " + std::to_string(switches) + " over " + std::to_string(kSmallSwitches),
                         kvbench::format("%.4f ms/node at %d", b / largeNodes, switches),
                         kvbench::format("%.2f", (b / largeNodes) / (a / smallNodes)), "-", "-");
    kvbench::printResult("topology_build placement alone, per node", kvbench::format("%.4f ms/node at %d", rb, switches),
                         kvbench::format("%.2f", ra > 0 ? rb / ra : -1), "-", "-");
    return met ? 0 : 3;
}
