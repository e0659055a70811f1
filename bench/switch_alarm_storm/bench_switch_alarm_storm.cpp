// A storm of PoE switch alarm reports: 32 switches each send 10,000 reports
// (link down and up, PoE off and on, power limit and its end, in turn) to the
// switch event model, once with the alarm event page open and showing the
// first switch (its table grows and its rows are cleared live) and once with
// no page. The figure is the time per report of each run; the ratio of the
// two is the page's cost, goal at most 3. With --scale S each switch sends S
// times as many reports (scripts/bench.sh adds a run at 16 times); the time
// per report with the page open is a work line.
//
//   bench_switch_alarm_storm [--switches N] [--reports R] [--scale S]
#include "BenchFrames.h"
#include "DeviceIteminfo.h"
#include "Model_ServiceLocator.h"
#include "kvEventHandling.h"
#include "kvEventHandlingModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kGoal = 3.0;
constexpr int kDefaultSwitches = 32;
constexpr int kDefaultReports = 10000;
constexpr int kPorts = 8;

// The processor seconds of the last run's storm.
double g_lastCpu = 0;

// Report n of a switch: one of six kinds on one port, so that alarms and
// their recoveries alternate the way a flapping link makes them.
QJsonObject report(int n)
{
    const int port = 1 + (n / 6) % kPorts;
    QJsonObject item{{"port", port}, {"port_category", "poe"}, {"port_name", "x"}};
    QJsonArray system;
    switch (n % 6) {
    case 0:
        item.insert("link_state", "offline");
        break;
    case 1:
        item.insert("link_state", "online");
        break;
    case 2:
        item.insert("poe_state", "poe close");
        break;
    case 3:
        item.insert("poe_state", "poe open");
        break;
    case 4:
        system.append(QJsonObject{{"poe_power", "max limit"}});
        break;
    default:
        system.append(QJsonObject{{"poe_power", "restore normal"}});
        break;
    }
    const QJsonObject entry{{"time", "05/06/2026 10:11:12"},
                            {"system_alarm", system},
                            {"port_alarm", system.isEmpty() ? QJsonArray{item} : QJsonArray()}};
    return QJsonObject{{"data", QJsonObject{{"first_flag", false}, {"alarm_list", QJsonArray{entry}}}}};
}

// Seconds per report of one run; the page shows the first switch when asked.
double run(int switches, int reports, bool withPage, int &rows)
{
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    for (int i = 0; i < switches; ++i) {
        devices.push_back(std::make_unique<DeviceIteminfo>());
        devices.back()->m_loginResult = 0;
        devices.back()->m_channelNum = kPorts + 1;
        devices.back()->m_name = QStringLiteral("PoE-%1").arg(i);
    }
    auto *model = new kvEventHandlingModel;
    Model_ServiceLocator::setEventModelMaker(
        [model](QObject *) { return Model_ServiceLocator::ServiceParts{model, model}; });
    Model_ServiceLocator locator;
    locator.createServices();
    std::unique_ptr<kvEventHandling> page;
    if (withPage) {
        page = std::make_unique<kvEventHandling>(devices.front().get(), devices.front()->m_name);
        page->show();
    }
    std::vector<QJsonObject> kinds;
    for (int n = 0; n < 6 * kPorts; ++n)
        kinds.push_back(report(n));
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    const kvbench::ThreadClock cpu;
    for (int n = 0; n < reports; ++n) {
        for (int s = 0; s < switches; ++s)
            model->AnalysisAlarmEvent(devices[size_t(s)].get(), kinds[size_t((n + s) % kinds.size())]);
        QCoreApplication::processEvents(); // the page paints what changed
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    g_lastCpu = cpu.seconds();
    rows = model->storedRows(devices.front().get()).size();
    page.reset();
    Model_ServiceLocator::setEventModelMaker(nullptr);
    return seconds / (double(reports) * switches);
}

} // namespace

// The model writes every report to the debug output, which the client's
// debug switches turn off; the storm measures the model and the page.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    int switches = kDefaultSwitches;
    int reports = kDefaultReports;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--switches"))
            switches = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--reports"))
            reports = std::max(1, std::atoi(argv[i + 1]));
    }
    kvbench::warnIfUnoptimised("bench_switch_alarm_storm");
    const int scale = kvbench::workScale(argc, argv);
    reports *= scale;
    int rowsBare = 0;
    int rowsPage = 0;
    const double bare = run(switches, reports, false, rowsBare);
    const double paged = run(switches, reports, true, rowsPage);
    const double pagedCpu = g_lastCpu;
    const double ratio = paged / bare;
    std::printf("%d switches x %d reports: %.2f us per report with no page, %.2f us with the event page "
                "(%d rows of the shown switch kept); ratio %.2f\n",
                switches, reports, bare * 1e6, paged * 1e6, rowsPage, ratio);
    char figure[128];
    char ratioText[32];
    std::snprintf(figure, sizeof figure, "%d switches x %d reports, us per report %.1f / %.1f", switches, reports,
                  paged * 1e6, bare * 1e6);
    std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    const bool met = ratio <= kGoal;
    kvbench::printWork("switch_alarm_storm reports into the model with the page open, per report", scale,
                       double(switches) * reports, pagedCpu);
    kvbench::printResult("bench_switch_alarm_storm" + kvbench::scaleTag(scale), figure, ratioText, "<= 3",
                         met ? "yes" : "NO");
    return met ? 0 : 3;
}
