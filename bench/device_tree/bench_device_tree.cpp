// The device tree of a large site: R recorders of 64 channels each (128 at
// 1x, 2,048 at 16x), every recorder a device group below the device root, on
// the environment start-up installs (the device model's devices). Four
// steps, each against the same work on a QStandardItemModel in the same run:
//   load     the start-up load (loaded rows copied, initModel) with four
//            pages' proxies on the model, as the client has them; reference:
//            the same tree built in a QStandardItemModel under four
//            recursive filter proxies;
//   walk     a view's walk of every node (index, parent, row count, text);
//            reference: the same walk of the QStandardItemModel;
//   filter   one page's re-filter (kvTreeModelProxy::update); reference: a
//            QSortFilterProxyModel's recursive re-filter;
//   burst    every recorder coming back on line one after the other (its
//            channels' and group's states, the device model's status
//            signal), with the four pages following the status as the
//            analysis pages do and the device health table: the GUI
//            thread's processor time until all is settled; reference: two
//            re-filters of the four proxies and two rebuilds of the table
//            (what the burst may cost beyond each device's own notices,
//            which the goal of 8 leaves room for; a re-filter and a rebuild
//            per device cost hundreds of times the reference).
//   remove   the channel adding page's source tree made and every
//            recorder's node taken out of it (Synctogroup); reference: the
//            same rows put in a QStandardItemModel and removed;
//   delete   every recorder checked in the device table and deleted at once
//            (KvEquipmentModel::deletepartInfo: its groups, channels and
//            selections leave the tree); reference: the recorders' groups
//            with their channels and the table's rows removed from
//            QStandardItemModels.
// Goals: each step under its goal against its reference, and the time per
// channel at 16x within 1.5 of that at 1x (scripts/bench.sh judges the
// growth from the work lines). Times are the GUI thread's processor time;
// every step starts with cold caches (kvbench::coldCaches), on both sides
// and at both sizes.
//
//   bench_device_tree [--scale N] [--rounds R]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvDeviceHealthModel.h"
#include "KvDeviceTreeEnv.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kBaseRecorders = 128;
constexpr int kChannels = 64;
constexpr int kPages = 4;
constexpr int kDefaultRounds = 3;
constexpr quint64 kFirstGroup = 100;
const char *const kGoalLoad = "< 3";
const char *const kGoalWalk = "< 3";
const char *const kGoalFilter = "< 3";
const char *const kGoalBurst = "< 8";
const char *const kGoalRemove = "< 3";
// Each deleted channel leaves the tree on its own, followed by the four
// pages' proxies, where the reference takes a group's rows at once; a walk
// of every channel per deleted device reads 30 at 1x and 90 at 4x.
const char *const kGoalDelete = "< 16";

// The start-up environment with the stored rows handed over from memory
// instead of the database.
class BenchEnv : public KvDeviceTreeEnv {
public:
    QList<KvGroupRecord> groups;
    QList<KvChannelRecord> channels;
    bool hasDeviceModel() override { return true; }
    QString text(int id) override { return QStringLiteral("T%1").arg(id); }
    void loadGroups(QMap<quint64, KvGroupRecord *> &out, QObject *) override
    {
        for (const KvGroupRecord &r : qAsConst(groups))
            out.insert(r.m_id, new KvGroupRecord(r));
    }
    void loadChannels(QMap<quint64, KvChannelRecord *> &out, QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> &byDevice,
                      QObject *) override
    {
        for (const KvChannelRecord &r : qAsConst(channels)) {
            auto *c = new KvChannelRecord(r);
            out.insert(r.m_id, c);
            byDevice[r.m_deviceId].insert(r.m_no, c);
        }
    }
    void logGroup(LogOp, kvGroupData *) override {}
    void logChannel(LogOp, kvChannelData *) override {}
};

KvGroupRecord groupRow(quint64 id, const QString &name, quint64 parent, int type)
{
    KvGroupRecord r;
    r.m_id = id;
    r.m_name = name;
    r.m_parentId = parent;
    r.m_groupType = type;
    return r;
}

struct Site {
    int recorders = 0;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    KvEquipmentModel model;
    BenchEnv env;

    explicit Site(int count) : recorders(count)
    {
        env.groups << groupRow(1, QStringLiteral("Devices"), 0, 1) << groupRow(2, QStringLiteral("Custom"), 0, 10);
        quint64 channelId = 1;
        for (int i = 0; i < count; ++i) {
            // Recorders named in no particular order, as an operator adds them.
            const int scrambled = (i * 7919) % count;
            auto dev = std::make_unique<DeviceIteminfo>(true, nullptr);
            dev->m_id = i + 1;
            dev->m_groupId = kFirstGroup + quint64(i);
            dev->m_name = QStringLiteral("NVR %1").arg(scrambled);
            dev->m_devType = 3;
            dev->m_channelNum = kChannels;
            env.groups << groupRow(dev->m_groupId, dev->m_name, 1, 1);
            for (int c = 0; c < kChannels; ++c) {
                KvChannelRecord r;
                r.m_id = channelId++;
                r.m_name = QStringLiteral("%1 CH%2").arg(dev->m_name).arg(c + 1);
                r.m_groupId = dev->m_groupId;
                r.m_deviceId = quint64(dev->m_id);
                r.m_no = quint64(c);
                env.channels << r;
            }
            model.addDeviceInfo(dev.get(), false);
            devices.push_back(std::move(dev));
        }
        KvDeviceTreeEnv::setDeviceModel(&model);
        kvTreeEnv::install(&env);
    }
    ~Site()
    {
        kvTreeEnv::install(nullptr);
        KvDeviceTreeEnv::setDeviceModel(nullptr);
    }
    int channels() const { return recorders * kChannels; }
};

// The pages' proxies over a tree model, as the analysis pages set theirs up.
std::vector<std::unique_ptr<kvTreeModelProxy>> pageProxies(kvTreeModel *tree)
{
    const kvTreeModelProxy::rexType kinds[kPages] = {kvTreeModelProxy::rexFaceStatistics,
                                                     kvTreeModelProxy::rexHumanVehicleStatistics,
                                                     kvTreeModelProxy::rexHeatMapStatistics,
                                                     kvTreeModelProxy::rexCrossCount};
    std::vector<std::unique_ptr<kvTreeModelProxy>> out;
    for (kvTreeModelProxy::rexType kind : kinds) {
        auto proxy = std::make_unique<kvTreeModelProxy>(true);
        proxy->setRexType(kind);
        proxy->setSourceModel(tree);
        proxy->setDynamicSortFilter(true);
        out.push_back(std::move(proxy));
    }
    return out;
}

// A view's walk: every node's index, its parent, its row count and text.
long long walk(const QAbstractItemModel &m, const QModelIndex &parent)
{
    long long n = 0;
    const int rows = m.rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        n += m.data(i).toString().size();
        n += m.parent(i) == parent ? 1 : 0;
        n += walk(m, i);
    }
    return n;
}

struct Times {
    double load = 0, walk = 0, filter = 0, burst = 0, remove = 0, del = 0;
    long long check = 0;
};

Times runOurs(Site &site)
{
    Times t;
    // The device model finds the tree through the service registry, which
    // owns it, as in the client.
    Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
        auto *made = new kvTreeModel(parent);
        return Model_ServiceLocator::TreeModelParts{made, made, made};
    });
    auto services = std::make_unique<Model_ServiceLocator>();
    services->createServices();
    kvTreeModel &tree = *Model_ServiceLocator::getGroupModel();
    kvTreeModel::setGroupModel(&tree);
    auto proxies = pageProxies(&tree);
    kvbench::coldCaches();
    // The steps' processor time on this thread (the machine's other work
    // does not count; see kvbench::ThreadClock).
    kvbench::ThreadClock clock;
    tree.InitData(nullptr);
    tree.copyGroupData(true);
    tree.copyChannelData();
    tree.initModel();
    t.load = clock.seconds();

    kvbench::coldCaches();
    clock.restart();
    t.check += walk(tree, QModelIndex());
    t.walk = clock.seconds();

    kvbench::coldCaches();
    clock.restart();
    proxies.front()->update();
    t.filter = clock.seconds();

    // The burst: the pages follow the device model's status signal as the
    // analysis pages do; the health table follows it itself.
    KvDeviceHealthModel health(&site.model, &tree);
    for (auto &p : proxies)
        QObject::connect(&site.model, &KvEquipmentModel::devConnectStatusChange, p.get(), &kvTreeModelProxy::updateSoon);
    kvbench::coldCaches();
    const double before = kvbench::threadCpuSeconds();
    for (auto &dev : site.devices) {
        dev->m_logined = true;
        dev->m_connectStatus = 1;
        tree.updateChStates(dev.get(), -1, false, 0);
        site.model.sendDevConnectStatus(quint64(dev->m_id));
        tree.updateGrpIconStatusForDev(dev.get());
    }
    // Settled: the windows of the coalesced calls and the tree's own refresh
    // have passed; the event loop sleeps while nothing is due.
    QEventLoop settle;
    QTimer::singleShot(kvTreeModel::kRefreshDelayMs + kvTreeModelProxy::kStatusWindowMs, &settle, &QEventLoop::quit);
    settle.exec();
    t.burst = kvbench::threadCpuSeconds() - before;
    t.check += health.rowCount() + proxies.front()->rowCount();
    for (auto &dev : site.devices) {
        dev->m_logined = false;
        dev->m_connectStatus = 0;
    }

    kvbench::coldCaches();
    clock.restart();
    tree.initDeviceModel();
    t.check += tree.deviceChannels().size();
    for (auto &dev : site.devices)
        tree.Synctogroup(quint64(dev->m_id));
    t.remove = clock.seconds();
    t.check += tree.deviceChannels().isEmpty() ? 1 : 0;

    for (auto &dev : site.devices)
        dev->m_checked = true;
    kvbench::coldCaches();
    clock.restart();
    const bool deleted = site.model.deletepartInfo(nullptr);
    t.del = clock.seconds();
    t.check += deleted && site.model.rowCount() == 0 && tree.getAllChannel(kvTreeModel::AllChannels).isEmpty() ? 1 : 0;
    if (!deleted || site.model.rowCount() != 0)
        std::fprintf(stderr, "device_tree: %d recorders were left after the deletion\n", site.model.rowCount());
    // The next round's site: the same recorders in the table again.
    for (auto &dev : site.devices) {
        dev->m_checked = false;
        site.model.addDeviceInfo(dev.get(), false);
    }
    kvTreeModel::setGroupModel(nullptr);
    services.reset();
    Model_ServiceLocator::setTreeModelMaker(nullptr);
    return t;
}

Times runReference(const Site &site)
{
    Times t;
    QStandardItemModel model;
    std::vector<std::unique_ptr<QSortFilterProxyModel>> proxies;
    for (int i = 0; i < kPages; ++i) {
        auto p = std::make_unique<QSortFilterProxyModel>();
        p->setRecursiveFilteringEnabled(true);
        p->setDynamicSortFilter(true);
        p->setSourceModel(&model);
        proxies.push_back(std::move(p));
    }
    kvbench::coldCaches();
    // The steps' processor time on this thread (the machine's other work
    // does not count; see kvbench::ThreadClock).
    kvbench::ThreadClock clock;
    auto *devicesRoot = new QStandardItem(QStringLiteral("Devices"));
    auto *customRoot = new QStandardItem(QStringLiteral("Custom"));
    model.appendRow(devicesRoot);
    model.appendRow(customRoot);
    // Groups in name order, as the tree lists them.
    QList<QPair<QString, int>> order;
    for (int i = 0; i < site.recorders; ++i)
        order << qMakePair(site.devices.at(size_t(i))->m_name, i);
    std::sort(order.begin(), order.end());
    for (const auto &o : order) {
        auto *group = new QStandardItem(o.first);
        devicesRoot->appendRow(group);
        for (int c = 0; c < kChannels; ++c)
            group->appendRow(new QStandardItem(site.env.channels.at(o.second * kChannels + c).m_name));
    }
    t.load = clock.seconds();

    kvbench::coldCaches();
    clock.restart();
    t.check += walk(model, QModelIndex());
    t.walk = clock.seconds();

    kvbench::coldCaches();
    clock.restart();
    proxies.front()->setFilterFixedString(QStringLiteral("CH"));
    t.filter = clock.seconds();

    // What two coalesced runs of the burst cost: the four re-filters and a
    // table rebuild of one row per recorder, twice.
    kvbench::coldCaches();
    const double before = kvbench::threadCpuSeconds();
    for (int run = 0; run < 2; ++run) {
        for (auto &p : proxies)
            p->setFilterFixedString(run ? QStringLiteral("CH") : QStringLiteral("NVR"));
        QStandardItemModel table(0, 6);
        for (int i = 0; i < site.recorders; ++i) {
            QList<QStandardItem *> row;
            row << new QStandardItem(QString::number(i + 1)) << new QStandardItem(site.devices.at(size_t(i))->m_name)
                << new QStandardItem(QStringLiteral("Online")) << new QStandardItem(QStringLiteral("-"))
                << new QStandardItem(QStringLiteral("-")) << new QStandardItem(QStringLiteral("-"));
            table.appendRow(row);
        }
        t.check += table.rowCount();
    }
    t.burst = kvbench::threadCpuSeconds() - before;

    kvbench::coldCaches();
    clock.restart();
    QStandardItemModel source;
    for (int i = 0; i < site.recorders; ++i) {
        auto *device = new QStandardItem(site.devices.at(size_t(i))->m_name);
        for (int c = 0; c < kChannels; ++c)
            device->appendRow(new QStandardItem(QStringLiteral("CH%1").arg(c + 1)));
        source.appendRow(device);
    }
    t.check += source.rowCount();
    while (source.rowCount() > 0)
        source.removeRow(source.rowCount() - 1);
    t.remove = clock.seconds();

    // The deletion: every recorder's group with its channels out of the
    // tree, and its row out of the table.
    QStandardItemModel table(0, 6);
    for (int i = 0; i < site.recorders; ++i) {
        QList<QStandardItem *> row;
        for (int c = 0; c < 6; ++c)
            row << new QStandardItem(site.devices.at(size_t(i))->m_name);
        table.appendRow(row);
    }
    kvbench::coldCaches();
    clock.restart();
    while (devicesRoot->rowCount() > 0)
        devicesRoot->removeRow(devicesRoot->rowCount() - 1);
    while (table.rowCount() > 0)
        table.removeRow(table.rowCount() - 1);
    t.del = clock.seconds();
    t.check += devicesRoot->rowCount() == 0 ? 1 : 0;
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    kvbench::warnIfUnoptimised("bench_device_tree");
    const int scale = kvbench::workScale(argc, argv);
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));

    Site site(kBaseRecorders * scale);
    std::vector<double> load, walkTimes, filter, burst, removal, deletion, rLoad, rWalk, rFilter, rBurst, rRemoval,
        rDeletion;
    long long check = 0;
    for (int r = 0; r < rounds; ++r) {
        const Times ours = runOurs(site);
        const Times ref = runReference(site);
        check += ours.check + ref.check;
        load.push_back(ours.load);
        walkTimes.push_back(ours.walk);
        filter.push_back(ours.filter);
        burst.push_back(ours.burst);
        removal.push_back(ours.remove);
        deletion.push_back(ours.del);
        rLoad.push_back(ref.load);
        rWalk.push_back(ref.walk);
        rFilter.push_back(ref.filter);
        rBurst.push_back(ref.burst);
        rRemoval.push_back(ref.remove);
        rDeletion.push_back(ref.del);
        std::printf("round %d, %d recorders x %d channels: load %.1f ms (ref %.1f), walk %.1f (%.1f), "
                    "filter %.1f (%.1f), burst %.1f (%.1f), remove %.1f (%.1f), delete %.1f (%.1f)\n",
                    r + 1, site.recorders, kChannels, ours.load * 1e3, ref.load * 1e3, ours.walk * 1e3, ref.walk * 1e3,
                    ours.filter * 1e3, ref.filter * 1e3, ours.burst * 1e3, ref.burst * 1e3, ours.remove * 1e3,
                    ref.remove * 1e3, ours.del * 1e3, ref.del * 1e3);
    }
    const std::string tag = kvbench::scaleTag(scale);
    const double channels = site.channels();
    bool met = true;
    auto judge = [&](const char *step, const std::vector<double> &ours, const std::vector<double> &ref, const char *goal) {
        const double m = kvbench::medianOf(ours), mr = kvbench::medianOf(ref);
        met = kvbench::printJudged(kvbench::format("device_tree %s vs QStandardItemModel%s", step, tag.c_str()),
                                   kvbench::format("%.1f ms for %d channels, reference %.1f ms", m * 1e3,
                                                   int(channels), mr * 1e3),
                                   mr > 0 ? m / mr : -1, goal) &&
              met;
        kvbench::printWork(kvbench::format("device_tree %s per channel", step), scale, channels, m);
    };
    judge("load", load, rLoad, kGoalLoad);
    judge("walk", walkTimes, rWalk, kGoalWalk);
    judge("filter", filter, rFilter, kGoalFilter);
    judge("burst", burst, rBurst, kGoalBurst);
    judge("remove", removal, rRemoval, kGoalRemove);
    judge("delete", deletion, rDeletion, kGoalDelete);
    if (check == 0)
        std::fprintf(stderr, "device_tree: nothing was walked\n");
    return met && check != 0 ? 0 : 3;
}
