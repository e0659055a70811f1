// The switch status page, its details panel and the alarm event page: the
// panel's texts from port status replies, the page's poll of the simulated
// switch, its tables and timer, clearing, and the event page over the model.
#include "KvDeviceStatusPage.h"
#include "KvTestSupport.h"
#include "KvEquipmentHeadView.h"
#include "KvSwitchEnv.h"
#include "KvThemeResources.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "SwitchPeer.h"
#include "SwitchTestAids.h"
#include "kvDevStatusModel.h"
#include "kvDevicedetails.h"
#include "kvEventHandling.h"
#include "kvEventHandlingModel.h"
#include "kvSwitchDevSimulation.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace switchtest;

void savePicture(QWidget *w, const QString &name)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(kvtest::pictureDir() + QStringLiteral("/switch_%1.png").arg(name));
}

QStringList column(const QTableWidget *table, int col)
{
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row)
        out << (table->item(row, col) ? table->item(row, col)->text() : QStringLiteral("<none>"));
    return out;
}

QString cell(const QAbstractItemModel *model, int row, int col) { return model->index(row, col).data().toString(); }

QJsonObject statusReply(const QJsonObject &data) { return QJsonObject{{"htt_status", 200}, {"data", data}}; }

QJsonArray indexes(int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(QJsonObject{{"index", i}});
    return out;
}

class SwitchDetails : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvInitThemeResources();
        loadLanguage();
    }
    void TearDown() override
    {
        KvSwitchEnv::setTopologyOpen(nullptr);
        KvSwitchEnv::setPortList(nullptr);
    }
    DeviceIteminfo sw;
};

TEST_F(SwitchDetails, run_time_texts)
{
    const struct {
        int seconds;
        QList<int> parts;
    } cases[] = {{59, {0, 0, 0, 0, 59}},     {-5, {0, 0, 0, 0, -5}},       {60, {0, 0, 0, 1, 0}},
                 {3599, {0, 0, 0, 59, 59}}, {90061, {0, 1, 1, 1, 1}},     {604800, {1, 0, 0, 0, 0}},
                 {1300000, {2, 1, 1, 6, 40}}};
    for (const auto &c : cases) {
        QString expected = LoadStringFromID(2566);
        for (int part : c.parts)
            expected = expected.arg(part);
        EXPECT_EQ(kvDevicedetails::getRunTime(c.seconds), expected) << c.seconds;
    }
    EXPECT_EQ(kvDevicedetails::getDevType(5, true), "Unknown Switch");
    EXPECT_EQ(kvDevicedetails::getDevType(6, true), "");
    EXPECT_EQ(kvDevicedetails::getDevType(0, false), "Unknown");
}

TEST_F(SwitchDetails, port_labels_follow_the_model)
{
    const struct {
        quint64 code;
        int ports;
        QStringList labels;
    } cases[] = {
        {kvSwitchPorts::kSwitch8Ports, 10, {"Eth1", "Eth2", "Eth3", "Eth4", "Eth5", "Eth6", "Eth7", "Eth8", "G1", "G2"}},
        {kvSwitchPorts::kSwitch4Ports, 6, {"Eth1", "Eth2", "Eth3", "Eth4", "G1", "G2"}},
        {kvSwitchPorts::kSwitch16Ports, 18, {}},
        {12345, 9, {"Eth1", "Eth2", "Eth3", "Eth4", "Eth5", "Eth6", "Eth7", "Eth8", "G1"}},
    };
    for (const auto &c : cases) {
        kvDevicedetails panel(false);
        sw.m_devSubType = c.code;
        panel.InitDevice(&sw);
        panel.AnalyseStatusInfo(161, statusReply({{"port_info", indexes(c.ports)}}), 0);
        QStringList labels = c.labels;
        if (labels.isEmpty()) {
            for (int i = 1; i <= 16; ++i)
                labels << QStringLiteral("Eth%1").arg(i);
            labels << "G1" << "G2";
            EXPECT_EQ(panel.widget->minimumHeight(), 160);
        }
        EXPECT_EQ(column(panel.tableWidget, 0), labels) << c.code;
    }
}

TEST_F(SwitchDetails, power_bars_run_time_and_attached_devices)
{
    kvDevicedetails panel(true);
    sw.m_devSubType = kvSwitchPorts::kSwitch8Ports;
    sw.m_address = "10.1.2.3";
    sw.m_devType = 7;
    panel.InitDevice(&sw);
    _PortdevInfo nvr;
    nvr.nDevType = 2;
    nvr.strIp = "10.0.0.20";
    nvr.strName = "Recorder";
    KvSwitchEnv::setPortList([&](const QString &, int) { return QMap<int, _PortdevInfo>{{2, nvr}}; });

    const QJsonArray ports{
        QJsonObject{{"index", 1}, {"multi_channel", 1}, {"device_type", "4398046511104"}, {"ip", "10.0.0.9"}, {"alias", "cam"}},
        QJsonObject{{"index", 2}, {"multi_channel", 2}, {"ip", "ignored"}},
        QJsonObject{{"index", 3}, {"multi_channel", 1}, {"device_type", 0}},
        QJsonObject{{"index", 4}, {"multi_channel", 1}, {"device_type", double(Q_UINT64_C(9) << 40)}},
        QJsonObject{{"index", 5}, {"multi_channel", 3}, {"ip", "x"}}};
    QJsonObject data{{"poe_max", "30W"}, {"poe_peak", "28.5W"}, {"poe_min", "0W"}, {"poe_power", "45.5W"},
                     {"sys_time", "90061"}, {"port_info", ports}};
    emit sw.sendSwitchStatusInfo(161, statusReply(data), 0);
    EXPECT_EQ(panel.m_pLabPOEPercentage->text(), "45.5W/30W");
    EXPECT_EQ(panel.m_pLabPOEPeakPercentage->text(), "28.5W/30W");
    EXPECT_EQ(panel.m_pProgressBarPOE->maximum(), 30);
    EXPECT_EQ(panel.m_pProgressBarPOE->value(), 30) << "over the budget: full";
    EXPECT_EQ(panel.m_pProgressBarPOEPeak->value(), 28);
    EXPECT_EQ(panel.m_pLabDeviceType->text(), "SWITCH");
    EXPECT_EQ(panel.m_pLabDeviceIP->text(), "10.1.2.3");
    EXPECT_FALSE(panel.m_pLabTime->isHidden());
    EXPECT_EQ(panel.m_pLabTime->text(), kvDevicedetails::getRunTime(90061));
    EXPECT_EQ(column(panel.tableWidget, 1), (QStringList{"IPC", "", "Unknown", "DVR", ""})) << "topology closed";
    EXPECT_EQ(column(panel.tableWidget, 2), (QStringList{"10.0.0.9", "", "", "", ""}));
    EXPECT_EQ(column(panel.tableWidget, 3), (QStringList{"cam", "", "", "", ""}));
    EXPECT_TRUE(panel.refreshTimer()->isActive());

    KvSwitchEnv::setTopologyOpen([] { return true; });
    data.remove("sys_time");
    data.insert("poe_max", "");
    data.insert("poe_min", "");
    emit sw.sendSwitchStatusInfo(161, statusReply(data), 0);
    EXPECT_EQ(column(panel.tableWidget, 1).at(1), "NVR");
    EXPECT_EQ(column(panel.tableWidget, 2).at(1), "10.0.0.20");
    EXPECT_EQ(column(panel.tableWidget, 3).at(1), "Recorder");
    EXPECT_EQ(panel.m_pLabTime->text(), kvDevicedetails::getRunTime(90061)) << "no run time: the last one stays";
    EXPECT_EQ(panel.m_pProgressBarPOE->maximum(), 0);
    EXPECT_EQ(panel.m_pLabPOEPercentage->text(), "45.5W/");
    savePicture(&panel, "details_panel");

    // Other message types and failed replies change nothing.
    emit sw.sendSwitchStatusInfo(183, statusReply({{"port_info", indexes(1)}}), 0);
    emit sw.sendSwitchStatusInfo(161, QJsonObject(), 2);
    emit sw.sendSwitchStatusInfo(161, QJsonObject{{"htt_status", 500}, {"data", QJsonObject{{"port_info", indexes(1)}}}}, 1);
    EXPECT_EQ(panel.tableWidget->rowCount(), 5);
}

class SwitchStatusPagePeer : public SwitchDetails {
protected:
    void SetUp() override
    {
        SwitchDetails::SetUp();
        kvhttp::setSharedManager(&manager);
    }
    void TearDown() override
    {
        page.reset();
        peer.stop();
        delete sw.m_httpObj;
        sw.m_httpObj = nullptr;
        kvhttp::setSharedManager(nullptr);
        SwitchDetails::TearDown();
    }
    void open(const QJsonObject &script)
    {
        ASSERT_TRUE(peer.start(script));
        bindSwitch(sw, peer.port, kvSwitchPorts::kSwitch8Ports);
        page.reset(new KvDeviceStatusPage(&sw));
    }

    QNetworkAccessManager manager;
    SwitchPeer peer;
    std::unique_ptr<KvDeviceStatusPage> page;
};

TEST_F(SwitchStatusPagePeer, both_replies_fill_the_tables_and_start_the_timer)
{
    open(fixture("ports_8.json"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->statisticsModel()->rowCount() == 10; }, kPeerWaitMs));
    EXPECT_TRUE(page->refreshTimer()->isActive());
    EXPECT_EQ(page->refreshTimer()->interval(), 10000);
    QStringList asked = peer.requests().mid(0, 2);
    asked.sort(); // two connections: the peer may see them in either order
    EXPECT_EQ(asked, (QStringList{"/API/switch/portConfig/info/Get", "/API/switch/portConfig/status/Get"}));

    const kvDevStatusModel *state = page->portStatusModel();
    ASSERT_EQ(state->rowCount(), 10);
    EXPECT_EQ(cell(state, 0, 0), "Eth1");
    EXPECT_EQ(cell(state, 0, 1), "1000M");
    EXPECT_EQ(cell(state, 2, 1), "--") << "an offline port";
    EXPECT_EQ(cell(state, 8, 0), "G1");
    const kvDevStatusModel *traffic = page->statisticsModel();
    ASSERT_EQ(traffic->columnCount(), 9) << "the 8-port model has the traffic table";
    EXPECT_EQ(cell(traffic, 0, 1), "1,234,567");
    EXPECT_EQ(cell(traffic, 0, 3), "18,446,744,073,709,551,615");
    EXPECT_EQ(cell(traffic, 0, 5), "1.01Kbps");
    EXPECT_EQ(cell(traffic, 0, 6), "1024.00Kbps");
    EXPECT_EQ(cell(traffic, 1, 1), "5,000");
    EXPECT_EQ(cell(traffic, 1, 7), "1.00Gbps");
    // The given widths 85, 85, 110, 120 and 130, where the English titles
    // read whole; a twenty-digit byte count, cut in every row at 120 pixels
    // and unreadable, widens its column to the entries.
    QTableView *stats = page->m_pStatisticsTable;
    QHeaderView *statsHeader = stats->horizontalHeader();
    const int margin = statsHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, statsHeader);
    const auto entriesNeed = [stats](int c) { return static_cast<QAbstractItemView *>(stats)->sizeHintForColumn(c); };
    const QList<int> given{85, 85, 110, 120, 130};
    for (int c = 0; c < given.size(); ++c) {
        EXPECT_EQ(stats->columnWidth(c), qMax(given.at(c), entriesNeed(c))) << c;
        const QString title = traffic->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_LE(statsHeader->fontMetrics().horizontalAdvance(title) + 2 * margin, given.at(c)) << title.toStdString();
    }
    EXPECT_GT(entriesNeed(3), 120);
    EXPECT_EQ(page->poeModel()->rowCount(), 8);
    EXPECT_EQ(cell(page->poeModel(), 0, 2), "6.5W");
    EXPECT_EQ(page->portStatistics().value(2).strDevType, "NVR");

    // The embedded panel got the status reply.
    EXPECT_EQ(page->m_DeviceStatusWidget->m_pLabPOEPercentage->text(), "45.5W/30W");
    EXPECT_EQ(page->m_DeviceStatusWidget->tableWidget->rowCount(), 10);
    EXPECT_TRUE(page->m_DeviceStatusWidget->m_pGroBoxBaseInfo->isHidden());
    EXPECT_FALSE(page->m_DeviceStatusWidget->refreshTimer()->isActive());
    savePicture(page.get(), "status_page_device");

    // Clearing zeroes the statistics at once and asks the switch.
    QTest::mouseClick(page->m_btnEmpty, Qt::LeftButton);
    EXPECT_EQ(cell(traffic, 0, 1), "0");
    EXPECT_EQ(cell(traffic, 0, 5), "--");
    EXPECT_EQ(cell(page->poeModel(), 0, 2), "6.5W") << "the PoE table keeps its data";
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return peer.requests().contains(QStringLiteral("/API/switch/portConfig/status/Clear")); }, kPeerWaitMs));

    // Interval choice restarts the timer; a press on list row 2 shows the statistics.
    page->comboBox->setCurrentIndex(0);
    EXPECT_EQ(page->refreshTimer()->interval(), 5000);
    page->show();
    QApplication::processEvents();
    const QRect row2 = page->m_StatusListview->visualRect(page->m_StatusListview->model()->index(2, 0));
    QTest::mouseClick(page->m_StatusListview->viewport(), Qt::RightButton, {}, row2.center());
    EXPECT_EQ(page->stackedWidget->currentIndex(), 0) << "a right press is swallowed";
    QTest::mouseClick(page->m_StatusListview->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(page->stackedWidget->currentIndex(), 2);
    EXPECT_EQ(page->listDelegate()->pressedRow(), 2);
    const QImage list = page->m_StatusListview->viewport()->grab().toImage();
    EXPECT_EQ(QColor(list.pixel(row2.left() + 1, row2.center().y())), QColor(Qt::red));
    EXPECT_NE(QColor(list.pixel(row2.left() + 6, row2.center().y())), QColor(Qt::red));
    savePicture(page.get(), "status_page_statistics");
    page->SwitchDevInfoPage(1);
    savePicture(page.get(), "status_page_ports");
    page->SwitchDevInfoPage(3);
    savePicture(page.get(), "status_page_poe");
}

TEST_F(SwitchStatusPagePeer, one_failing_reply_leaves_the_tables_empty)
{
    QJsonObject script = fixture("ports_8.json");
    script.insert("fail", QJsonArray{"info"});
    QSignalSpy failed(&sw, &DeviceIteminfo::sendSwitchRemoteSetting);
    open(script);
    ASSERT_TRUE(failed.wait(kvtest::deadlineMs(kPeerWaitMs)) || !failed.isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->m_DeviceStatusWidget->tableWidget->rowCount() == 10; }, kPeerWaitMs));
    EXPECT_EQ(page->statisticsModel()->rowCount(), 0);
    EXPECT_EQ(page->portStatusModel()->rowCount(), 0);
    EXPECT_FALSE(page->refreshTimer()->isActive()) << "no further poll until refresh";
    // A statistics table of message counts for the 16-port model.
    DeviceIteminfo big;
    big.m_devSubType = kvSwitchPorts::kSwitch16Ports;
    KvDeviceStatusPage other(&big);
    EXPECT_EQ(other.statisticsModel()->columnCount(), 3);
    KvDeviceStatusPage none(nullptr);
    EXPECT_EQ(none.statisticsModel()->columnCount(), 9);
}

class SwitchEventPage : public SwitchDetails {
protected:
    void SetUp() override
    {
        SwitchDetails::SetUp();
        model = new kvEventHandlingModel;
        Model_ServiceLocator::setEventModelMaker([this](QObject *) {
            return Model_ServiceLocator::ServiceParts{model, model};
        });
        locator.createServices();
        sw.m_loginResult = 0;
        sw.m_name = "Lobby";
        sw.m_channelNum = 10;
    }
    void TearDown() override
    {
        Model_ServiceLocator::setEventModelMaker(nullptr);
        SwitchDetails::TearDown();
    }
    void report(int port, const char *link)
    {
        const QJsonObject item{{"port", port}, {"port_category", "poe"}, {"link_state", link}};
        const QJsonObject entry{{"time", "05/06/2026 10:11:12"}, {"port_alarm", QJsonArray{item}}};
        model->AnalysisAlarmEvent(&sw, {{"data", QJsonObject{{"alarm_list", QJsonArray{entry}}}}});
    }
    Model_ServiceLocator locator;
    kvEventHandlingModel *model = nullptr;
};

TEST_F(SwitchEventPage, rows_checks_and_clear)
{
    DeviceIteminfo quiet;
    {
        kvEventHandling empty(&quiet, "quiet");
        EXPECT_EQ(empty.m_pTableViewEvent->model()->rowCount(), 0);
        EXPECT_EQ(empty.header()->state(), 0);
    }
    report(3, "offline");
    report(4, "offline");
    kvEventHandling page(&sw, "Lobby");
    EXPECT_EQ(page.m_pTableViewEvent->model(), model);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(page.header()->state(), 0) << "the first state is sent before the connections";
    EXPECT_EQ(page.m_pTableViewEvent->columnWidth(0), 20);
    EXPECT_GE(page.m_pTableViewEvent->columnWidth(2), 170);
    EXPECT_GE(page.m_pTableViewEvent->columnWidth(2), static_cast<QAbstractItemView *>(page.m_pTableViewEvent)->sizeHintForColumn(2)) << "no time cut";
    // The time needs more than the given 170 pixels in the client's font:
    // cut in every row it could not be read, so its column widened; the
    // number column keeps its 20 pixels, where its English title reads whole.
    EXPECT_GT(static_cast<QAbstractItemView *>(page.m_pTableViewEvent)->sizeHintForColumn(2), 170);
    EXPECT_EQ(page.m_pTableViewEvent->columnWidth(1), 20);
    {
        QHeaderView *h = page.m_pTableViewEvent->horizontalHeader();
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        EXPECT_LE(h->fontMetrics().horizontalAdvance(model->headerData(1, Qt::Horizontal).toString()) + 2 * margin, 20);
    }
    EXPECT_EQ(page.m_pBtnClear->text(), LoadStringFromID(969));

    // A live report appends; checking one row shows partial, all rows checked.
    report(5, "offline");
    EXPECT_EQ(model->rowCount(), 3);
    page.fitColumns(); // else shortly after the rows changed
    model->setData(model->index(0, 0), 2, Qt::CheckStateRole);
    EXPECT_EQ(page.header()->state(), 1);
    page.header()->onCheckStateChangeToTable(2); // as a click on the box sets it
    emit page.header()->checkStateChange(2);
    EXPECT_EQ(model->data(model->index(2, 0), Qt::CheckStateRole).toInt(), 2);
    // Resets close together paint once the table's cool-down has passed.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.m_pTableViewEvent->viewport()->updatesEnabled(); }, 5000));
    savePicture(&page, "event_page");
    // The event text is never cut: on a narrow page the table scrolls, on a
    // wide one the last column reaches the page's edge.
    QTableView *table = page.m_pTableViewEvent;
    const int eventText = static_cast<QAbstractItemView *>(table)->sizeHintForColumn(5);
    EXPECT_GE(table->columnWidth(5), eventText);
    page.resize(1600, 618);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            return table->horizontalHeader()->sectionViewportPosition(5) + table->columnWidth(5) ==
                   table->viewport()->width();
        },
        5000));
    EXPECT_GE(table->columnWidth(5), eventText);

    // Clear drops the checked rows; the node returns to normal.
    model->setData(model->index(2, 0), 0, Qt::CheckStateRole);
    QSignalSpy node(&sw, &DeviceIteminfo::sendSwitchStatus);
    QTest::mouseClick(page.m_pBtnClear, Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(node.isEmpty()) << "one alarm row is left";
    model->setData(model->index(0, 0), 2, Qt::CheckStateRole);
    QTest::mouseClick(page.m_pBtnClear, Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(node.size(), 1);
    EXPECT_EQ(node.at(0).at(0).toInt(), 0);
}

} // namespace
