// The device table's model at scale: 2,000 devices are loaded into
// KvEquipmentModel and sorted (name, address, login state, port, both
// directions) and filtered (name, literal text) through KvEquipmentProxy;
// the same rows in a QStandardItemModel behind a plain QSortFilterProxyModel
// go through the same steps in the same run. The figure is the ratio of the
// two times (median of the rounds); the goal is under 3.
//
//   bench_device_table [--devices N] [--rounds R]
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
#include <memory>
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

// Sorts and filters through the proxy; returns a checksum so nothing is optimised away.
int exercise(QSortFilterProxyModel &proxy, const std::function<void(const QString &)> &filter)
{
    int check = 0;
    for (int column : kSortColumns) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            proxy.sort(column, order);
            check += proxy.index(0, column).data().toString().size();
        }
    }
    for (const char *text : kFilters) {
        filter(QString::fromLatin1(text));
        check += proxy.rowCount();
    }
    return check;
}

double deviceModelRound(const std::vector<Device> &devices, int &check)
{
    std::vector<std::unique_ptr<DeviceIteminfo>> objects;
    objects.reserve(devices.size());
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
    check += exercise(proxy, [&model](const QString &text) {
        model.filterInputDevByName(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    });
    return double(timer.nsecsElapsed()) / 1e6;
}

double standardModelRound(const std::vector<Device> &devices, int &check)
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
    check += exercise(proxy, [&proxy](const QString &text) { proxy.setFilterFixedString(text); });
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvbench::warnIfUnoptimised("bench_device_table");
    const std::vector<Device> devices = makeDevices(count);
    std::vector<double> ratios;
    double bestDevice = 1e300;
    double bestStandard = 1e300;
    int check = 0;
    for (int r = 0; r < rounds; ++r) {
        const double standard = standardModelRound(devices, check);
        const double device = deviceModelRound(devices, check);
        bestDevice = std::min(bestDevice, device);
        bestStandard = std::min(bestStandard, standard);
        ratios.push_back(device / standard);
        std::printf("round %d: device model %.1f ms, standard model %.1f ms, ratio %.2f\n", r + 1, device, standard,
                    device / standard);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("%d devices: best %.1f ms (device model) against %.1f ms (QStandardItemModel); median ratio %.2f "
                "(goal under %.1f) [check %d]\n",
                count, bestDevice, bestStandard, median, kGoal, check);
    char figure[64];
    char ratio[32];
    std::snprintf(figure, sizeof figure, "%d devices load, sort, filter", count);
    std::snprintf(ratio, sizeof ratio, "%.2f", median);
    const bool met = median < kGoal;
    kvbench::printResult("bench_device_table", figure, ratio, "< 3", met ? "yes" : "NO");
    return met ? 0 : 3;
}
