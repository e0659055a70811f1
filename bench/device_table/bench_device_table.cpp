// The device table's model at scale: 2,000 devices are loaded into
// KvEquipmentModel and sorted (name, address, login state, port, both
// directions) and filtered (name, literal text) through KvEquipmentProxy;
// the same rows in a QStandardItemModel behind a plain QSortFilterProxyModel
// go through the same steps in the same run. The figure is the ratio of the
// two times (median of the rounds); the goal is under 3, and both show the
// same rows: every round the same row count after each filter, and one more
// untimed pass the same rows after each step, each sort of the device table
// in its own order (names without case, addresses by their numbers, login
// state, port).
//
// With --scale S the table holds S times N devices (scripts/bench.sh adds a
// run at 16 times); the device model's time per device is a work line.
//
//   bench_device_table [--devices N] [--rounds R] [--scale S]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "kvCustomTreeWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 3.0;
constexpr int kDefaultDevices = 2000;
constexpr int kDefaultRounds = 5;
const int kSortColumns[] = {KvEquipmentModel::ColName, KvEquipmentModel::ColAddress, KvEquipmentModel::ColStatus,
                            KvEquipmentModel::ColPort};
const char *const kFilters[] = {"cam", "0.1", "gate 1", ""};

struct Device {
    QString name;
    QString address;
    quint16 port;
    bool online;
    int status;
};

std::vector<Device> makeDevices(int count)
{
    std::vector<Device> devices;
    devices.reserve(size_t(count));
    const char *const kinds[] = {"cam", "gate", "yard", "hall", "NVR"};
    for (int i = 0; i < count; ++i) {
        // Names and addresses in no particular order, as operators add them.
        const int scrambled = (i * 7919) % count;
        devices.push_back({QStringLiteral("%1 %2").arg(QLatin1String(kinds[i % 5])).arg(scrambled),
                           QStringLiteral("10.%1.%2.%3").arg(scrambled % 7).arg((scrambled / 7) % 250).arg(scrambled % 250 + 1),
                           quint16(9000 + scrambled % 100), i % 3 != 0, i % 3 == 0 ? 2 : 1});
    }
    return devices;
}

// What a pass through the steps showed.
struct Steps {
    std::vector<int> shown;        // rows after each filter
    std::vector<QStringList> rows; // when asked: the names after each step, sorted
    bool ordered = true;           // when given an order: every sort left its rows in it
};
using RowOrder = std::function<bool(const QModelIndex &, const QModelIndex &)>;

// The device table's order of two rows of a column, written again from what
// the table promises, to check its sorts against.
bool deviceTableLess(const QModelIndex &left, const QModelIndex &right)
{
    switch (left.column()) {
    case KvEquipmentModel::ColName:
        return QString::compare(left.data().toString(), right.data().toString(), Qt::CaseInsensitive) < 0;
    case KvEquipmentModel::ColAddress: {
        const QStringList l = left.data().toString().split(QLatin1Char('.'));
        const QStringList r = right.data().toString().split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            if (l.value(i).toInt() != r.value(i).toInt())
                return l.value(i).toInt() < r.value(i).toInt();
        return false;
    }
    case KvEquipmentModel::ColStatus:
        return KvEquipmentProxy::compareLogStatus(left, right);
    default:
        return left.data().toULongLong() < right.data().toULongLong();
    }
}

QStringList shownNames(const QSortFilterProxyModel &proxy)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row)
        names << proxy.index(row, KvEquipmentModel::ColName).data().toString();
    names.sort();
    return names;
}

// Sorts and filters through the proxy; returns a checksum so nothing is
// optimised away. The rows and the order are read only when asked (outside
// the timed rounds).
int exercise(QSortFilterProxyModel &proxy, const std::function<void(const QString &)> &filter, Steps &steps,
             bool readRows, const RowOrder &order)
{
    int check = 0;
    for (int column : kSortColumns) {
        for (Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.sort(column, direction);
            check += proxy.index(0, column).data().toString().size();
            if (readRows)
                steps.rows.push_back(shownNames(proxy));
            for (int row = 1; order && row < proxy.rowCount(); ++row) {
                const QModelIndex before = proxy.index(row - 1, column);
                const QModelIndex after = proxy.index(row, column);
                if (direction == Qt::AscendingOrder ? order(after, before) : order(before, after))
                    steps.ordered = false;
            }
        }
    }
    for (const char *text : kFilters) {
        filter(QString::fromLatin1(text));
        check += proxy.rowCount();
        steps.shown.push_back(proxy.rowCount());
        if (readRows)
            steps.rows.push_back(shownNames(proxy));
    }
    return check;
}

// The device model's processor time of the last deviceModelRound.
double g_deviceCpu = 0;

double deviceModelRound(const std::vector<Device> &devices, int &check, Steps &steps, bool readRows = false)
{
    std::vector<std::unique_ptr<DeviceIteminfo>> objects;
    objects.reserve(devices.size());
    const kvbench::ThreadClock cpu;
    QElapsedTimer timer;
    timer.start();
    KvEquipmentModel model;
    KvEquipmentProxy proxy;
    model.setProxyModel(&proxy);
    proxy.setSourceModel(&model);
    qlonglong id = 1;
    for (const Device &d : devices) {
        objects.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        DeviceIteminfo *device = objects.back().get();
        device->m_id = id++;
        device->m_name = d.name;
        device->m_address = d.address;
        device->m_port = d.port;
        device->m_logined = d.online;
        device->m_connectStatus = d.status;
        model.addDeviceInfo(device, false);
    }
    model.InitModel();
    check += exercise(
        proxy,
        [&model](const QString &text) {
            model.filterInputDevByName(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
        },
        steps, readRows, readRows ? RowOrder(deviceTableLess) : RowOrder());
    g_deviceCpu = cpu.seconds();
    return double(timer.nsecsElapsed()) / 1e6;
}

double standardModelRound(const std::vector<Device> &devices, int &check, Steps &steps, bool readRows = false)
{
    QElapsedTimer timer;
    timer.start();
    QStandardItemModel model(0, KvEquipmentModel::ColumnCount);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterKeyColumn(KvEquipmentModel::ColName);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    for (const Device &d : devices) {
        QList<QStandardItem *> row;
        for (int column = 0; column < KvEquipmentModel::ColumnCount; ++column)
            row << new QStandardItem;
        row[KvEquipmentModel::ColName]->setText(d.name);
        row[KvEquipmentModel::ColAddress]->setText(d.address);
        row[KvEquipmentModel::ColPort]->setData(uint(d.port), Qt::DisplayRole);
        row[KvEquipmentModel::ColStatus]->setData(d.online, KvEquipmentModel::DevLoginedRole);
        row[KvEquipmentModel::ColStatus]->setData(d.status, KvEquipmentModel::DevConnStatusRole);
        row[KvEquipmentModel::ColCheck]->setCheckable(true);
        model.appendRow(row);
    }
    check += exercise(
        proxy, [&proxy](const QString &text) { proxy.setFilterFixedString(text); }, steps, readRows, RowOrder());
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    int count = kDefaultDevices;
    int rounds = kDefaultRounds;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--devices"))
            count = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    const int scale = kvbench::workScale(argc, argv);
    count *= scale;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_device_table");
    const std::vector<Device> devices = makeDevices(count);
    std::vector<double> ratios;
    double bestDevice = 1e300;
    double bestStandard = 1e300;
    int check = 0;
    bool sameCounts = true;
    std::vector<int> shown;
    std::vector<double> deviceTimes;
    for (int r = 0; r < rounds; ++r) {
        Steps standardSteps;
        Steps deviceSteps;
        const double standard = standardModelRound(devices, check, standardSteps);
        const double device = deviceModelRound(devices, check, deviceSteps);
        bestDevice = std::min(bestDevice, device);
        bestStandard = std::min(bestStandard, standard);
        ratios.push_back(device / standard);
        deviceTimes.push_back(g_deviceCpu);
        sameCounts = sameCounts && deviceSteps.shown == standardSteps.shown;
        shown = deviceSteps.shown;
        std::printf("round %d: device model %.1f ms, standard model %.1f ms, ratio %.2f\n", r + 1, device, standard,
                    device / standard);
    }
    // One untimed pass more that reads every step's rows on both sides.
    Steps standardRows;
    Steps deviceRows;
    standardModelRound(devices, check, standardRows, true);
    deviceModelRound(devices, check, deviceRows, true);
    const bool sameRows = deviceRows.rows == standardRows.rows && deviceRows.shown == standardRows.shown;
    const bool same = sameCounts && sameRows && deviceRows.ordered;
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::string counts;
    for (int n : shown)
        counts += (counts.empty() ? "" : "/") + std::to_string(n);
    std::printf("%d devices: best %.1f ms (device model) against %.1f ms (QStandardItemModel); median ratio %.2f "
                "(goal under %.1f) [check %d]; rows after the filters %s; rows %s, every round's counts %s, "
                "sorts %s\n",
                count, bestDevice, bestStandard, median, kGoal, check, counts.c_str(),
                sameRows ? "the same" : "DIFFERENT", sameCounts ? "the same" : "DIFFERENT",
                deviceRows.ordered ? "in order" : "OUT OF ORDER");
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.2f", median);
    const bool met = median < kGoal && same;
    kvbench::printWork("device_table load, sort and filter, per device", scale, count, kvbench::medianOf(deviceTimes));
    kvbench::printResult("bench_device_table" + kvbench::scaleTag(scale),
                         kvbench::format("%d devices load, sort, filter; filtered rows %s%s", count, counts.c_str(),
                                         same ? "" : ", rows DIFFERENT from the reference's or out of order"),
                         ratio, "< 3, the same rows", met ? "yes" : "NO");
    return met ? 0 : 3;
}
