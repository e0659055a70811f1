// The online device tab: a search driving the SDK search (recording fake of
// the wrapper) and the multicast half (loopback group, nobody answering),
// completion, the segment filter flow, sorting and a picture.
#include "FakeSdk.h"
#include "devBase.h"
#include "KvClock.h"
#include "KvEquipment.h"
#include "KvEquipmentHeadView.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "KvTableView.h"
#include "KvXPComboBox.h"
#include "PasswordTestAids.h"
#include "Widget_Device_Online.h"
#include "Widget_Device_Online_NetFilter.h"
#include "IPAddress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <thread>

namespace {

constexpr int kWaitMs = 5000;
constexpr int kScale = 50;

KvMulticastTransport loopbackGroup()
{
    KvMulticastTransport t;
    t.group = QHostAddress(QStringLiteral("127.0.0.1"));
    t.port = kvtest::freeLoopbackPort();
    t.addresses = [] {
        QNetworkAddressEntry entry;
        entry.setIp(QHostAddress(QStringLiteral("127.0.0.1")));
        return QList<KvMulticastAddress>{{QNetworkInterface::interfaceFromName(QStringLiteral("lo")), entry}};
    };
    return t;
}

class OnlineTab : public PasswordPages {
protected:
    void SetUp() override
    {
        PasswordPages::SetUp();
        kv::setTimeScale(kScale);
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_search_device", [this](FakeCall &call) {
            callback = reinterpret_cast<kv_status_callback>(call.pointers.at(0));
            user = call.pointers.at(1);
            requests.append(QByteArray::fromStdString(call.texts.at(0)));
            return std::intptr_t(0);
        });
        Widget_Device_Online::setMulticastTransport(loopbackGroup());
    }
    void TearDown() override
    {
        Widget_Device_Online::setMulticastTransport(std::nullopt);
        kv::setTimeScale(1);
        PasswordPages::TearDown();
    }
    // The SDK answers from a library thread, as the device library does.
    void answer(const QByteArray &json)
    {
        ASSERT_NE(callback, nullptr);
        std::thread([&] { callback(json.constData(), user); }).join();
    }
    static QByteArray device(const char *ip, const char *mac, const char *name)
    {
        return QByteArray("{\"ip\":\"") + ip + "\",\"mac addr\":\"" + mac + "\",\"device name\":\"" + name
               + "\",\"media port\":9000,\"web port\":80,\"channel number\":4}";
    }
    static bool completed(Widget_Device_Online &tab)
    {
        return kvtest::waitUntil([&] { return tab.canBeCloseOrNot(); }, kWaitMs);
    }

    kv_status_callback callback = nullptr;
    void *user = nullptr;
    QList<QByteArray> requests;
};

TEST_F(OnlineTab, search_runs_both_halves_and_completes_once_both_are_done)
{
    Widget_Device_Online tab;
    tab.refresh();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0), QByteArray("{\"oem type\":\"default\"}"));
    EXPECT_FALSE(tab.canBeCloseOrNot());
    EXPECT_FALSE(tab.refreshButton()->isEnabled());
    EXPECT_FALSE(tab.multicastDone());
    EXPECT_EQ(tab.searchTimeoutTimer()->interval(), kv::scaledMs(10000));

    answer(device("10.0.9.2", "00:11:22:33:44:02", "b"));
    answer(device("10.0.9.1", "00:11:22:33:44:01", "a"));
    answer(device("10.0.9.1", "00:11:22:33:44:01", "a again"));
    answer("{}");
    // The SDK end alone does not complete: the multicast window is still open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tab.broadcastDone());
    ASSERT_TRUE(completed(tab));
    EXPECT_TRUE(tab.multicastDone());
    EXPECT_FALSE(tab.searchTimeoutTimer()->isActive());
    EXPECT_EQ(tab.model()->rowCount(), 2);
    EXPECT_EQ(tab.totalLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(tab.searchingLabel()->text(), LoadStringFromID(1715));
    EXPECT_TRUE(tab.refreshButton()->isEnabled());
    EXPECT_TRUE(tab.batchActivateButton()->isEnabled());
    // The later SDK name of the same MAC replaces the earlier one.
    QStringList names;
    for (const KvEquipment *row : tab.model()->toList())
        names << row->deviceName;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a again"), QStringLiteral("b")}));

    // A refresh empties the list before searching again.
    tab.refresh();
    EXPECT_EQ(tab.model()->rowCount(), 0);
    EXPECT_EQ(tab.foundList()->size(), 0);
    answer("{}");
    ASSERT_TRUE(completed(tab));
}

TEST_F(OnlineTab, onvif_search_sends_no_multicast_and_waits_longer)
{
    Widget_Device_Online tab;
    tab.protocolBox()->setCurrentIndex(tab.protocolBox()->findData(Widget_Device_Online::kProtocolOnvif));
    EXPECT_FALSE(tab.batchActivateButton()->isEnabled());
    tab.refresh();
    EXPECT_TRUE(tab.multicastDone());
    EXPECT_EQ(tab.exchange(), nullptr);
    EXPECT_EQ(tab.searchTimeoutTimer()->interval(), kv::scaledMs(30000));
    // No ONVIF back end here: the search ends by its time-out.
    ASSERT_TRUE(completed(tab));
    EXPECT_TRUE(tab.broadcastDone());
    EXPECT_FALSE(tab.batchActivateButton()->isEnabled());
}

TEST_F(OnlineTab, silent_sdk_search_times_out)
{
    Widget_Device_Online tab;
    tab.refresh();
    ASSERT_TRUE(kvtest::waitUntil([&] { return tab.canBeCloseOrNot(); }, kWaitMs));
    EXPECT_TRUE(tab.broadcastDone());
    EXPECT_EQ(tab.totalLabel()->text(), QStringLiteral("0"));
}

TEST_F(OnlineTab, segment_filter_applies_to_one_search_and_is_offered_again)
{
    Widget_Device_Online tab;
    QStringList shownStart;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *filter = dialog->findChild<Widget_Device_Online_NetFilter *>();
        shownStart << filter->startAddress()->getIp();
        filter->setIp(QStringLiteral("10.0.9.10"), QStringLiteral("10.0.9.20"));
        filter->searchButton()->click();
        return int(ResultAccepted);
    });
    tab.filterButton()->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(tab.foundList()->segmentFilterOn());
    answer(device("10.0.9.10", "00:11:22:33:45:10", "in"));
    answer(device("10.0.9.21", "00:11:22:33:45:21", "out"));
    answer(device("10.0.8.15", "00:11:22:33:45:15", "other net"));
    answer("{}");
    ASSERT_TRUE(completed(tab));
    EXPECT_EQ(tab.model()->rowCount(), 1);
    EXPECT_FALSE(tab.foundList()->segmentFilterOn());

    tab.refresh();
    answer(device("10.0.8.15", "00:11:22:33:45:15", "other net"));
    answer("{}");
    ASSERT_TRUE(completed(tab));
    EXPECT_EQ(tab.model()->rowCount(), 1);

    tab.filterButton()->click();
    ASSERT_EQ(shownStart.size(), 2);
    EXPECT_EQ(shownStart.at(0), QStringLiteral("192.168.1.0"));
    EXPECT_EQ(shownStart.at(1), QStringLiteral("10.0.9.10"));
    answer("{}");
    ASSERT_TRUE(completed(tab));
}

TEST_F(OnlineTab, header_clicks_sort_only_sortable_columns)
{
    Widget_Device_Online tab;
    tab.refresh();
    answer(device("10.0.9.3", "00:11:22:33:46:03", "c"));
    answer(device("10.0.9.1", "00:11:22:33:46:01", "b"));
    answer(device("10.0.9.2", "00:11:22:33:46:02", "a"));
    answer("{}");
    ASSERT_TRUE(completed(tab));
    auto *header = static_cast<KvEquipmentHeadView *>(tab.table()->horizontalHeader());
    header->setSortIndicator(3, Qt::AscendingOrder);
    tab.sortByColumnRes(3);
    EXPECT_EQ(tab.model()->toList().first()->ipAddress, QStringLiteral("10.0.9.1"));
    header->setSortIndicator(4, Qt::DescendingOrder);
    tab.sortByColumnRes(4);
    EXPECT_EQ(tab.model()->getCurrentSortColumn(), 3);
    EXPECT_EQ(header->sortIndicatorSection(), 3);
    EXPECT_EQ(tab.model()->toList().first()->ipAddress, QStringLiteral("10.0.9.1"));
}

TEST_F(OnlineTab, picture_of_tab)
{
    Widget_Device_Online tab;
    tab.refresh();
    answer(device("192.168.1.64", "00:11:22:33:47:01", "front door"));
    answer("{\"ip\":\"192.168.1.65\",\"mac addr\":\"00:11:22:33:47:02\",\"device name\":\"yard recorder\","
           "\"media port\":9000,\"web port\":80,\"channel number\":16,\"device type\":\"NVR\","
           "\"device version\":\"V8.2.4-20240101\",\"p2p id\":\"KV12345678\"}");
    answer("{}");
    ASSERT_TRUE(completed(tab));
    tab.resize(1100, 360);
    tab.show();
    tab.grab().save(kvtest::pictureDir() + "/lan_online_tab.png");
}

} // namespace
