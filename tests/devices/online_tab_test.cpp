// The online device tab: a search driving the SDK search (recording fake of
// the wrapper) and the multicast half (loopback group, nobody answering),
// completion, the segment filter flow, sorting and a picture.
#include "FakeSdk.h"
#include "DbTestSupport.h"
#include "DevicesE2eAids.h"
#include "KvEquipmentmanagement.h"
#include "MulticastResponder.h"
#include "multicast.pb.h"
#include "devBase.h"
#include "KvClock.h"
#include "KvEquipment.h"
#include "KvEquipmentHeadView.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "Model_MsgHelper.h"
#include "kvLineEdit.h"
#include "KvTableView.h"
#include "KvXPComboBox.h"
#include "PasswordTestAids.h"
#include "Widget_Device_Online.h"
#include "Widget_Device_Online_NetFilter.h"
#include "Widget_Device_Online_Add.h"
#include "widget_device_modify_new.h"
#include "widget_Device_Initialize.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentTable.h"
#include "KvAlarmConfigBtn.h"
#include "KvAppSettings.h"
#include "KvOnlineDevicesDelegate.h"
#include "QBarcode.h"
#include <QApplication>
#include <QJsonArray>
#include <QCheckBox>
#include "kvBaseLineEdit.h"
#include "IPAddress.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QHeaderView>
#include <QMap>
#include <QStyle>
#include <QTableView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// An upper bound for waits on answers; each wait ends as soon as the answer is in.
constexpr int kWaitMs = 20000;
constexpr int kScale = 50;
// The windows the simulated devices answer within (a search, an activation)
// are the tab's own: a loaded machine's answers of another process must fit
// in them, so they are shortened only this much.
constexpr int kDeviceScale = 2;

KvMulticastTransport loopbackGroup()
{
    KvMulticastTransport t;
    t.group = QHostAddress(QStringLiteral("127.0.0.1"));
    // The group's port and the local port are UDP ports of this process's
    // own (a free TCP port may be another process's UDP socket): test
    // processes run side by side. Two draws may give the same port, and a
    // search sent to the transport's own port would come back as an answer.
    t.localPort = kvtest::freeUdpPort();
    do
        t.port = kvtest::freeUdpPort();
    while (t.port == t.localPort);
    t.addresses = [] {
        QNetworkAddressEntry entry;
        // Another local address than the group's, as a real interface has.
        entry.setIp(QHostAddress(QStringLiteral("127.0.0.2")));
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
    // A fresh search in which the SDK finds the given devices.
    void searchFinding(Widget_Device_Online &tab, const QList<QByteArray> &found)
    {
        tab.refresh();
        for (const QByteArray &json : found)
            answer(json);
        answer("{}");
        ASSERT_TRUE(completed(tab));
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

// The multicast search of the tab names the maker of the edition the client
// runs as (set as start-up sets it, from the edition string).
TEST_F(OnlineTab, search_datagram_names_the_maker_of_the_edition)
{
    struct Row {
        const char *edition;
        int protocolType;
        const char *maker; // null: no maker filter
    };
    const Row rows[] = {
        {"NORMAL", 0, nullptr}, {"SORBELL", 0, "148"}, {"NUVIX", 0, "298"},   {"QEL", 0, "199"},
        {"WELGAR", 6, "144"},   {"WELGAR", 0, "43"},   {"VELBROOK", 0, "440"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.edition)).arg(row.protocolType).toStdString());
        KvAppSettings::instance()->InitCampany(QLatin1String(row.edition), QStringLiteral("1.0.0"), false, false);
        Widget_Device_Online tab;
        const QByteArray datagram = tab.multicastExchange()->buildSearchDatagram(row.protocolType);
        ASSERT_GT(datagram.size(), 2);
        multicast::Multicast message;
        ASSERT_TRUE(message.ParseFromArray(datagram.constData() + 2, datagram.size() - 2));
        ASSERT_TRUE(message.has_search());
        EXPECT_EQ(message.search().manufacture_filter(), row.maker != nullptr);
        if (row.maker) {
            ASSERT_EQ(message.search().manufactures_size(), 1);
            EXPECT_EQ(message.search().manufactures(0), std::string(row.maker));
        } else {
            EXPECT_EQ(message.search().manufactures_size(), 0);
        }
    }
    KvAppSettings::instance()->InitCampany(QString(), QStringLiteral("1.0.0"), false, false);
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
    searchFinding(tab, {device("10.0.9.3", "00:11:22:33:46:03", "c"), device("10.0.9.1", "00:11:22:33:46:01", "b"),
                        device("10.0.9.2", "00:11:22:33:46:02", "a")});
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
    // The client's style sheet gives the row buttons their pictures.
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    tab.resize(1700, 360);
    tab.show();
    QCoreApplication::processEvents();
    tab.grab().save(kvtest::pictureDir() + "/lan_online_tab.png");
    // The recorder's P2P button shows its QR picture, not a dot; the camera
    // without an identifier has none.
    const QImage cells = tab.table()->viewport()->grab().toImage();
    auto lit = [&](int row) {
        int count = 0;
        const QModelIndex index = tab.model()->index(row, KvOnlineDevicesModel::kP2PColumn);
        const QRect square = KvOnlineDevicesDelegate::centredSquare(tab.table()->visualRect(index));
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                count += QColor(cells.pixel(x * cells.width() / tab.table()->viewport()->width(),
                                            y * cells.height() / tab.table()->viewport()->height()))
                                 .lightness() > 150;
        return count;
    };
    const int recorder = tab.model()->toList().at(0)->p2pId.isEmpty() ? 1 : 0;
    EXPECT_GT(lit(recorder), 40);
    EXPECT_EQ(lit(1 - recorder), 0);
    qApp->setStyleSheet(QString());
}

// The columns take their given widths and keep them after a search; the
// English titles read whole there (the activation title beside the sort
// mark of the first sorting). Only the IP and MAC columns, whose addresses
// the client's font cuts in every row at 100 and 140 pixels, widen to their
// entries: otherwise no address could be read.
TEST_F(OnlineTab, columns_keep_their_widths_and_only_addresses_cut_in_every_row_widen)
{
    const QList<int> given{40, 100, 100, 100, 70, 100, 85, 140, 200, 120, 90, 40, 100};
    Widget_Device_Online tab;
    QTableView *table = tab.table();
    QHeaderView *header = table->horizontalHeader();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int c = 0; c < given.size(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        EXPECT_EQ(table->columnWidth(c), given.at(c)) << c;
        const QString title = tab.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int arrow = header->isSortIndicatorShown() && header->sortIndicatorSection() == c ? mark : 0;
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + 2 * margin + arrow, given.at(c)) << title.toStdString();
    }
    searchFinding(tab, {device("192.168.100.200", "00:11:22:33:47:01", "front door")});
    const auto entriesNeed = [table](int c) { return static_cast<QAbstractItemView *>(table)->sizeHintForColumn(c); };
    for (int c = 0; c < given.size(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        if (c == 3 || c == 7) {
            EXPECT_GT(entriesNeed(c), given.at(c)) << c;
            EXPECT_EQ(table->columnWidth(c), entriesNeed(c)) << c;
        } else {
            EXPECT_EQ(table->columnWidth(c), given.at(c)) << c;
        }
    }
}

} // namespace

namespace {

// Found inactive devices with their own password rules and answers.
QByteArray activationScript()
{
    return R"({"devices": [
      {"multi_id": "dev-1", "set_pwd_code": 0,
       "info": {"dev_type": "IPC", "dev_name": "one", "mac": "aa:bb:cc:00:00:01", "wired_ip": "127.0.0.11",
                "dev_category": "IPC", "software_version": "V1.0-QZ-200101"},
       "limit": {"password": {"min_length": 8, "max_length": 16, "character_combinations_num": 2,
                              "character_combinations": ["LOWER_ALPHA", "DIGIT"]}}},
      {"multi_id": "dev-2", "set_pwd_code": 0,
       "info": {"dev_type": "IPC", "dev_name": "two", "mac": "aa:bb:cc:00:00:02", "wired_ip": "127.0.0.12",
                "dev_category": "IPC"},
       "limit": {"password": {"min_length": 20, "max_length": 32, "character_combinations_num": 1,
                              "character_combinations": ["DIGIT"]}}},
      {"multi_id": "dev-3", "set_pwd_code": 6,
       "info": {"dev_type": "IPC", "dev_name": "three", "mac": "aa:bb:cc:00:00:03", "wired_ip": "127.0.0.13",
                "dev_category": "IPC"}},
      {"multi_id": "dev-4", "set_pwd_code": 4,
       "info": {"dev_type": "IPC", "dev_name": "four", "mac": "aa:bb:cc:00:00:04", "wired_ip": "127.0.0.14",
                "dev_category": "IPC"}},
      {"multi_id": "dev-5", "set_pwd_code": 0,
       "info": {"dev_type": "NVR", "dev_name": "recorder", "mac": "aa:bb:cc:00:00:05", "wired_ip": "127.0.0.15",
                "dev_category": "NVR", "activated": true, "channel_number": 8}}
    ]})";
}


// The tab against the simulated multicast devices of a script.
class OnlineWithDevices : public OnlineTab {
protected:
    OnlineWithDevices(const QByteArray &script, int rows) : devices(script), m_rows(rows) {}
    void SetUp() override
    {
        OnlineTab::SetUp();
        // The simulated devices answer from another process: a wider window.
        kv::setTimeScale(kDeviceScale);
        ASSERT_NE(devices.port(), 0);
        KvMulticastTransport t = loopbackGroup();
        t.port = devices.port();
        Widget_Device_Online::setMulticastTransport(t);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    // A search that finds the simulated devices (the SDK finds nothing).
    void search(Widget_Device_Online &tab)
    {
        tab.refresh();
        answer("{}");
        ASSERT_TRUE(completed(tab));
        ASSERT_EQ(tab.model()->rowCount(), m_rows);
    }
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    // The initialisation dialog as the operator fills it: password (twice for
    // an inactive device), and the address, or DHCP.
    static void fillInitialisation(const QString &password, const QString &ip, bool dhcp,
                                   const QString &mask = QStringLiteral("255.0.0.0"),
                                   const QString &gateway = QStringLiteral("10.0.0.1"))
    {
        kvwidgets::setDialogRunner([=](Dialog_Base *dialog) {
            auto *page = dialog->findChild<widget_Device_Initialize *>();
            if (!page)
                return int(ResultCancelled);
            page->passwordEdit()->setText(password);
            page->confirmEdit()->setText(password);
            page->dhcpSwitch()->setBtnStatus(dhcp);
            if (!ip.isEmpty())
                page->ipEdit()->setText(ip);
            // A new fixed address goes with a mask and a gateway of its
            // subnet (most devices of the script report none, the others a
            // loopback one no device can be sent): the new addresses of
            // these tests lie in 10.0.0.0/8 unless a test names its own.
            if (!dhcp && !ip.isEmpty()) {
                page->maskEdit()->setText(mask);
                page->gatewayEdit()->setText(gateway);
            }
            int result = int(ResultCancelled);
            QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
            page->modifyButton()->click();
            return result;
        });
    }

    MulticastResponder devices;

private:
    int m_rows;
};

class OnlineActivation : public OnlineWithDevices {
protected:
    OnlineActivation() : OnlineWithDevices(activationScript(), 5) {}
    static KvEquipment *rowNamed(Widget_Device_Online &tab, const char *name)
    {
        for (KvEquipment *row : tab.model()->toList())
            if (row->deviceName == QLatin1String(name))
                return row;
        return nullptr;
    }
};

TEST_F(OnlineActivation, input_checks_send_nothing)
{
    Widget_Device_Online tab;
    search(tab);
    tab.batchActivateButton()->click();
    struct Case {
        const char *password;
        const char *confirmation;
        int textId;
    };
    const Case cases[] = {{"", "abc", 2349}, {"abcd1234", "", 2350}, {"abcd1234", "ABCD1234", 2351}};
    tab.model()->onCheckStateChange(Qt::Checked);
    for (const Case &c : cases) {
        tab.passwordField()->setText(QString::fromLatin1(c.password));
        tab.confirmField()->setText(QString::fromLatin1(c.confirmation));
        tab.activateButton()->click();
        EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId)) << c.textId;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(devices.requests(QStringLiteral("set_pwd")).isEmpty());
}

TEST_F(OnlineActivation, batch_activates_rule_keeping_rows_and_asks_to_add_them)
{
    Widget_Device_Online tab;
    search(tab);
    const int one = tab.model()->toList().indexOf(rowNamed(tab, "one"));
    EXPECT_EQ(tab.model()->index(one, KvOnlineDevicesModel::kActivationColumn).data().toString(),
              LoadStringFromID(1802));
    tab.batchActivateButton()->click();
    EXPECT_TRUE(tab.batchMode());
    EXPECT_FALSE(tab.refreshButton()->isEnabled());
    QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
    tab.model()->onCheckStateChange(Qt::Checked);
    tab.passwordField()->setText(QStringLiteral("abcd1234"));
    tab.confirmField()->setText(QStringLiteral("abcd1234"));
    tab.activateButton()->click();
    ASSERT_NE(rowNamed(tab, "two"), nullptr);
    // The activated recorder is unchecked; "two" breaks its rule and is not sent.
    EXPECT_FALSE(rowNamed(tab, "two")->activationTip.isEmpty());
    EXPECT_TRUE(tab.model()->operationLocked());
    ASSERT_TRUE(kvtest::waitUntil([&] { return addAsked.count() == 1; }, kWaitMs));
    EXPECT_FALSE(tab.model()->operationLocked());
    EXPECT_FALSE(tab.activateLockTimer()->isActive());

    // "three" answers ACTIVATED (success); "four" RULE_NOT_MET with its text.
    QStringList added;
    for (const KvEquipment *row : tab.getAddDeviceLs())
        added << row->deviceName;
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
    EXPECT_TRUE(rowNamed(tab, "one")->activated);
    EXPECT_EQ(rowNamed(tab, "one")->password, QStringLiteral("abcd1234"));
    EXPECT_FALSE(rowNamed(tab, "four")->activated);
    EXPECT_FALSE(rowNamed(tab, "two")->activated);
    EXPECT_TRUE(tab.foundList()->findByMac(QStringLiteral("AA-BB-CC-00-00-01"))->activated);
    EXPECT_EQ(shownMessage(), LoadStringFromID(1826));

    const QList<QJsonObject> sent = devices.requests(QStringLiteral("set_pwd"));
    QStringList ids;
    for (const QJsonObject &o : sent)
        ids << o.value(QStringLiteral("multi_id")).toString();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("dev-1"), QStringLiteral("dev-3"), QStringLiteral("dev-4")}));
    for (const QJsonObject &o : sent) {
        EXPECT_FALSE(o.value(QStringLiteral("conn_ipc_enable")).toBool());
        EXPECT_EQ(o.value(QStringLiteral("conn_ipc_pwd")).toString(), QString());
    }
    tab.batchActivateButton()->click();
    EXPECT_FALSE(tab.batchMode());
    EXPECT_TRUE(tab.refreshButton()->isEnabled());
}

// A found device that the list holds already (same MAC) is not added again:
// its new password replaces the stored one, in memory and in base.db.
TEST_F(OnlineActivation, listed_device_keeps_its_new_password_in_base_db)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    prepareDevicePages();
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("INSERT INTO TDevice (ID, Name, Address, Port, User, Password) "
                                              "VALUES (700, 'one listed', '127.0.0.11', 9000, 'admin', '%1')")
                                   .arg(KvEquipmentTable::MEncrypt(QStringLiteral("old")))),
              QStringList());
    auto listed = std::make_unique<DeviceIteminfo>(true, nullptr);
    listed->m_id = 700;
    listed->m_name = QStringLiteral("one listed");
    listed->m_address = QStringLiteral("127.0.0.11");
    listed->m_port = 9000;
    listed->m_macAddr = QStringLiteral("AA-BB-CC-00-00-01");
    listed->m_user = QStringLiteral("admin");
    listed->m_password = QStringLiteral("old");
    {
        KvEquipmentModel list;
        list.addDeviceInfo(listed.get(), false);
        Widget_Device_Online tab;
        tab.setDevicesModel(&list);
        search(tab);
        tab.batchActivateButton()->click();
        QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
        tab.model()->onCheckStateChange(Qt::Checked);
        tab.passwordField()->setText(QStringLiteral("abcd1234"));
        tab.confirmField()->setText(QStringLiteral("abcd1234"));
        tab.activateButton()->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return addAsked.count() == 1; }, kWaitMs));
        QStringList added;
        for (const KvEquipment *row : tab.getAddDeviceLs())
            added << row->deviceName;
        EXPECT_EQ(added, QStringList{QStringLiteral("three")});
        EXPECT_EQ(listed->m_password, QStringLiteral("abcd1234"));
        const QStringList stored = dbtest::baseRows(QStringLiteral("SELECT Password FROM TDevice WHERE ID = 700"));
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(KvEquipmentTable::MDecrypt(stored.at(0)), QStringLiteral("abcd1234"));
        tab.batchActivateButton()->click();
        listed->logout(false, false, false, true);
        QCoreApplication::processEvents();
    }
}

TEST_F(OnlineActivation, refused_camera_password_offer_sends_nothing)
{
    Widget_Device_Online tab;
    search(tab);
    // The inactive "one" is shown as a recorder whose firmware carries the marker.
    ASSERT_NE(rowNamed(tab, "one"), nullptr);
    rowNamed(tab, "one")->deviceTypeWord = Q_UINT64_C(0x4B76030000000000);
    int offers = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++offers;
        return int(ResultCancelled);
    });
    tab.batchActivateButton()->click();
    tab.model()->onCheckStateChange(Qt::Checked);
    tab.passwordField()->setText(QStringLiteral("abcd1234"));
    tab.confirmField()->setText(QStringLiteral("abcd1234"));
    tab.activateButton()->click();
    EXPECT_EQ(offers, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(devices.requests(QStringLiteral("set_pwd")).isEmpty());
    EXPECT_FALSE(tab.model()->operationLocked());
}

// A network change whose request cannot be sealed changes no flag of the
// page: an activation already on its way still ends as an activation, its
// device offered for adding and the table unlocked.
TEST_F(OnlineActivation, refused_network_change_leaves_a_running_activation_alone)
{
    Widget_Device_Online tab;
    search(tab);
    tab.batchActivateButton()->click();
    QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
    KvEquipment *one = rowNamed(tab, "one");
    ASSERT_NE(one, nullptr);
    tab.model()->onCheckStateChange(Qt::Unchecked);
    one->checkMark = true;
    tab.passwordField()->setText(QStringLiteral("abcd1234"));
    tab.confirmField()->setText(QStringLiteral("abcd1234"));
    tab.activateButton()->click();
    ASSERT_TRUE(tab.model()->operationLocked());
    DevinceInfo *other = tab.foundList()->findByMac(QStringLiteral("AA-BB-CC-00-00-03"));
    ASSERT_NE(other, nullptr);
    DevinceInfo unsealable = *other;
    unsealable.peerPublicKey = "0garbage";
    tab.modifyPassword(QStringLiteral("admin"), QStringLiteral("other-pw1"), &unsealable, true);
    ASSERT_TRUE(kvtest::waitUntil([&] { return addAsked.count() == 1; }, kWaitMs));
    EXPECT_FALSE(tab.model()->operationLocked());
    QStringList added;
    for (const KvEquipment *row : tab.getAddDeviceLs())
        added << row->deviceName;
    EXPECT_EQ(added, QStringList{QStringLiteral("one")});
    EXPECT_EQ(rowNamed(tab, "one")->password, QStringLiteral("abcd1234"));
    tab.batchActivateButton()->click();
}

// A device whose key cannot seal the request gets none, silently: the lock
// taken for it holds the table and the activate button until the lock timer
// gives them back; the search buttons, which only a sent request takes, stay.
TEST_F(OnlineActivation, request_that_cannot_be_sealed_is_dropped_and_the_lock_timer_gives_the_page_back)
{
    Widget_Device_Online tab;
    search(tab);
    QMap<DevinceInfo *, QByteArray> keys;
    for (const char *mac : {"AA-BB-CC-00-00-01", "AA-BB-CC-00-00-03", "AA-BB-CC-00-00-04"}) {
        DevinceInfo *record = tab.foundList()->findByMac(QString::fromLatin1(mac));
        ASSERT_NE(record, nullptr) << mac;
        keys.insert(record, record->peerPublicKey);
        record->peerPublicKey = "0garbage";
    }
    tab.batchActivateButton()->click();
    tab.model()->onCheckStateChange(Qt::Checked);
    tab.passwordField()->setText(QStringLiteral("abcd1234"));
    tab.confirmField()->setText(QStringLiteral("abcd1234"));
    tab.activateButton()->click();
    EXPECT_TRUE(tab.model()->operationLocked());
    EXPECT_TRUE(tab.activateLockTimer()->isActive());
    EXPECT_EQ(tab.activateLockTimer()->interval(), kv::scaledMs(10000));
    EXPECT_FALSE(tab.activateButton()->isEnabled());
    EXPECT_TRUE(tab.batchActivateButton()->isEnabled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(devices.requests(QStringLiteral("set_pwd")).isEmpty());
    EXPECT_TRUE(shownMessage().isEmpty()) << shownMessage().toStdString();
    // The expiry of the lock timer (shortened here) ends the lock.
    auto *lock = const_cast<QTimer *>(tab.activateLockTimer());
    const int lockMs = lock->interval();
    lock->setInterval(50);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !tab.model()->operationLocked(); }, kWaitMs));
    EXPECT_FALSE(lock->isActive());
    EXPECT_TRUE(tab.activateButton()->isEnabled());
    lock->setInterval(lockMs);

    // With their keys back the same click activates as usual.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        it.key()->peerPublicKey = it.value();
    QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
    tab.activateButton()->click();
    EXPECT_TRUE(tab.model()->operationLocked());
    ASSERT_TRUE(kvtest::waitUntil([&] { return addAsked.count() == 1; }, kWaitMs));
    EXPECT_FALSE(tab.model()->operationLocked());
    tab.batchActivateButton()->click();
}

// A search without refresh (the filter's, the operation time-out's) over a
// list that shows the device: a device that has changed since (activated
// elsewhere, restarted with a new key) has its row take the new state, and
// the list still shows it once.
TEST_F(OnlineTab, a_search_without_refresh_merges_a_listed_devices_new_answer_into_its_row)
{
    kv::setTimeScale(kDeviceScale);
    const QByteArray before = R"({"devices": [
      {"multi_id": "dev-1", "info": {"dev_type": "IPC", "dev_name": "one", "mac": "aa:bb:cc:00:00:01",
                                     "wired_ip": "127.0.0.11", "dev_category": "IPC"}}]})";
    const QByteArray after = R"({"devices": [
      {"multi_id": "dev-1b", "info": {"dev_type": "IPC", "dev_name": "one", "mac": "aa:bb:cc:00:00:01",
                                      "wired_ip": "127.0.0.11", "dev_category": "IPC", "activated": true}}]})";
    auto device = std::make_unique<MulticastResponder>(before);
    const quint16 port = device->port();
    ASSERT_NE(port, 0);
    KvMulticastTransport t = loopbackGroup();
    t.port = port;
    Widget_Device_Online::setMulticastTransport(t);
    Widget_Device_Online tab;
    tab.refresh();
    answer("{}");
    ASSERT_TRUE(completed(tab));
    ASSERT_EQ(tab.model()->rowCount(), 1);
    const KvEquipment *row = tab.model()->toList().first();
    EXPECT_FALSE(row->activated);
    EXPECT_EQ(row->multicastId, QByteArray("dev-1"));
    const QByteArray firstKey = row->multicastKey;
    ASSERT_FALSE(firstKey.isEmpty());

    // The device restarts activated, with a new key, on the same port.
    device.reset();
    device = std::make_unique<MulticastResponder>(after, QStringList(),
                                                  QStringList{QStringLiteral("--port"), QString::number(port)});
    ASSERT_EQ(device->port(), port);
    tab.SearchOnlineDev();
    answer("{}");
    ASSERT_TRUE(completed(tab));
    ASSERT_EQ(tab.model()->rowCount(), 1);
    row = tab.model()->toList().first();
    EXPECT_TRUE(row->activated);
    EXPECT_EQ(row->multicastId, QByteArray("dev-1b"));
    EXPECT_NE(row->multicastKey, firstKey);
    const DevinceInfo *record = tab.foundList()->findByMac(QStringLiteral("AA-BB-CC-00-00-01"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->activated);
    EXPECT_EQ(record->peerPublicKey, row->multicastKey);
    EXPECT_EQ(tab.model()->index(0, KvOnlineDevicesModel::kActivationColumn).data().toString(),
              LoadStringFromID(1801)) << "shown as activated";
}

} // namespace

namespace {

TEST_F(OnlineTab, adding_one_row_refuses_address_and_p2p_conflicts)
{
    struct Case {
        const char *other; // SDK result of a second device with another MAC
        bool conflict;
    };
    const Case cases[] = {
        {"{\"ip\":\"10.0.7.1\",\"mac addr\":\"00:00:00:00:07:02\",\"media port\":9000,\"web port\":81}", true},
        {"{\"ip\":\"10.0.7.1\",\"mac addr\":\"00:00:00:00:07:02\",\"media port\":9001,\"web port\":80}", true},
        // The media port of one equal to the web port of the other is no conflict.
        {"{\"ip\":\"10.0.7.1\",\"mac addr\":\"00:00:00:00:07:02\",\"media port\":80,\"web port\":9000}", false},
        {"{\"ip\":\"10.0.7.2\",\"mac addr\":\"00:00:00:00:07:02\",\"media port\":9000,\"web port\":80}", false},
    };
    for (const Case &c : cases) {
        Widget_Device_Online tab;
        searchFinding(tab, {"{\"ip\":\"10.0.7.1\",\"mac addr\":\"00:00:00:00:07:01\",\"device name\":\"a\","
                            "\"media port\":9000,\"web port\":80}",
                            c.other});
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        int asked = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            ++asked;
            auto *add = dialog->findChild<Widget_Device_Online_Add *>();
            add->userField()->setText(QStringLiteral("admin"));
            add->passwordField()->setText(QString());
            add->addButton()->click();
            return int(ResultAccepted);
        });
        QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
        const int row = tab.model()->toList().indexOf(
            [&] {
                for (KvEquipment *r : tab.model()->toList())
                    if (r->deviceName == QLatin1String("a"))
                        return r;
                return static_cast<KvEquipment *>(nullptr);
            }());
        tab.AddDeviceRespone(row);
        EXPECT_EQ(asked, c.conflict ? 0 : 1) << c.other;
        EXPECT_EQ(addAsked.count(), c.conflict ? 0 : 1) << c.other;
        if (c.conflict) {
            EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(2409));
        } else {
            ASSERT_EQ(tab.getAddDeviceLs().size(), 1);
            EXPECT_EQ(tab.getAddDeviceLs().at(0)->user, QStringLiteral("admin"));
            tab.updateDeviceLsStatus();
            EXPECT_TRUE(tab.getAddDeviceLs().at(0)->added);
        }
        kvwidgets::setDialogRunner(nullptr);
    }
}

// A refresh while the add dialog is open (as the operation time-out makes)
// deletes the rows: accepting the dialog afterwards hands nothing on, where
// the deleted row would have reached the page's adding.
TEST_F(OnlineTab, add_dialog_accepted_after_a_refresh_hands_no_deleted_row_on)
{
    Widget_Device_Online tab;
    searchFinding(tab, {device("10.0.7.21", "00:11:22:33:49:01", "x")});
    ASSERT_EQ(tab.model()->toList().size(), 1);
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        tab.refresh(true);
        return int(ResultAccepted);
    });
    QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
    tab.AddDeviceRespone(0);
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(addAsked.count(), 0);
    EXPECT_TRUE(tab.getAddDeviceLs().isEmpty());
    EXPECT_TRUE(tab.model()->toList().isEmpty());
}

TEST_F(OnlineTab, toolbar_add_gives_checked_rows_the_typed_credentials)
{
    Widget_Device_Online tab;
    searchFinding(tab, {device("10.0.7.11", "00:11:22:33:48:01", "x"), device("10.0.7.12", "00:11:22:33:48:02", "y"),
                        device("10.0.7.13", "00:11:22:33:48:03", "z")});
    // Nothing checked: no dialog.
    int asked = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        ++asked;
        auto *add = dialog->findChild<Widget_Device_Online_Add *>();
        add->addButton()->click(); // empty user name: refused, stays open
        EXPECT_TRUE(add->credentials().isEmpty());
        add->userField()->setText(QStringLiteral("operator"));
        add->addButton()->click();
        return int(ResultAccepted);
    });
    tab.addButton()->click();
    EXPECT_EQ(asked, 0);
    tab.model()->toList().at(0)->added = true; // already in the device list
    tab.model()->onCheckStateChange(Qt::Checked);
    QSignalSpy addAsked(&tab, &Widget_Device_Online::AddOnlineDeviceRequest);
    tab.addButton()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(addAsked.count(), 1);
    ASSERT_EQ(tab.getAddDeviceLs().size(), 2);
    for (const KvEquipment *row : tab.getAddDeviceLs()) {
        EXPECT_EQ(row->user, QStringLiteral("operator"));
        EXPECT_EQ(row->password, QString());
        EXPECT_FALSE(row->added);
    }
    // A new search frees the rows: the chosen list is emptied with them.
    tab.refresh();
    EXPECT_TRUE(tab.getAddDeviceLs().isEmpty());
    answer("{}");
    ASSERT_TRUE(completed(tab));
}

TEST_F(OnlineTab, picture_of_add_dialog)
{
    auto *add = new Widget_Device_Online_Add;
    picture(add, LoadStringFromID(500), QStringLiteral("lan_add_found_devices.png"));
    delete add;
}

} // namespace

namespace {

TEST_F(OnlineTab, sdk_network_change_reports_only_the_latest_request)
{
    QList<QByteArray> sent;
    std::atomic<int> calls{0};
    std::atomic<bool> secondSent{false};
    FakeSdk::instance().script("kv_modify_device", [&](FakeCall &call) {
        sent.append(QByteArray::fromStdString(call.texts.at(0)));
        // The first request fails, but answers only after the second was
        // made; the second succeeds: only the second counts.
        if (calls++ == 0) {
            for (int i = 0; i < kWaitMs && !secondSent; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::intptr_t(-1);
        }
        return std::intptr_t(0);
    });
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    Widget_Device_Online tab;
    DevinceInfo record;
    record.ip = QStringLiteral("10.0.9.50");
    record.originalIp = QStringLiteral("10.0.9.5");
    record.mac = QStringLiteral("00-11-22-33-44-55");
    record.networkMode = QStringLiteral("static");
    record.userName = QStringLiteral("admin");
    record.password = QStringLiteral("pw");
    record.webPort = 80;
    record.mediaPort = 9000;
    record.deviceTypeCode = Q_UINT64_C(0x4B76040000000001);
    QSignalSpy finished(&tab, &Widget_Device_Online::modifyDevInfoFinish);
    // The second request comes while the waiting window of the first is open.
    QTimer::singleShot(0, &tab, [&] {
        tab.ModifyOnlineDevRespone(&record);
        EXPECT_TRUE(tab.modifyTimer()->isActive());
        secondSent = true;
    });
    // Returns when the answer of the latest request has closed the waiting window.
    tab.ModifyOnlineDevRespone(&record);
    ASSERT_TRUE(kvtest::waitUntil([&] { return finished.count() == 2; }, kWaitMs));
    EXPECT_FALSE(tab.modifyTimer()->isActive());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(922));
    ASSERT_EQ(sent.size(), 2);
    const QJsonObject o = QJsonDocument::fromJson(sent.at(0)).object();
    EXPECT_EQ(o.value(QStringLiteral("change ip")).toString(), QStringLiteral("10.0.9.50"));
    EXPECT_EQ(o.value(QStringLiteral("original ip")).toString(), QStringLiteral("10.0.9.5"));
    EXPECT_EQ(o.value(QStringLiteral("network mode")).toString(), QStringLiteral("static"));
    EXPECT_EQ(o.value(QStringLiteral("web port")).toInt(), 80);
    EXPECT_FALSE(o.value(QStringLiteral("point to point")).toBool());
    EXPECT_TRUE(sent.at(0).contains("\"device type ull\":" + QByteArray::number(record.deviceTypeCode)));
}

} // namespace

namespace {

TEST_F(OnlineTab, edit_of_sdk_found_device_sends_the_change_and_searches_again)
{
    QList<QByteArray> sent;
    FakeSdk::instance().script("kv_modify_device", [&](FakeCall &call) {
        sent.append(QByteArray::fromStdString(call.texts.at(0)));
        return std::intptr_t(0);
    });
    Widget_Device_Online tab;
    searchFinding(tab, {device("10.0.9.60", "00:11:22:33:50:01", "cam")});
    kvwidgets::setDialogRunner([](Dialog_Base *dialog) {
        auto *edit = dialog->findChild<widget_device_modify_new *>();
        edit->dhcpBox()->setChecked(false);
        edit->ipEdit()->setText(QStringLiteral("10.0.9.61"));
        // A fixed address needs a mask and gateway; the search reported none.
        edit->maskEdit()->setText(QStringLiteral("255.255.255.0"));
        edit->gatewayEdit()->setText(QStringLiteral("10.0.9.1"));
        edit->passwordEdit()->setText(QStringLiteral("pw"));
        int result = int(ResultCancelled);
        const QMetaObject::Connection done = QObject::connect(
            edit, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
        edit->okButton()->click();
        QObject::disconnect(done);
        return result;
    });
    tab.EidtedDevInfoRespone(0);
    // The tab searched again at once after the dialog closed.
    EXPECT_EQ(requests.size(), 2);
    answer("{}");
    ASSERT_TRUE(completed(tab));
    ASSERT_TRUE(kvtest::waitUntil([&] { return !tab.modifyTimer()->isActive(); }, kWaitMs));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(sent.at(0)).object();
    EXPECT_EQ(o.value(QStringLiteral("change ip")).toString(), QStringLiteral("10.0.9.61"));
    EXPECT_EQ(o.value(QStringLiteral("original ip")).toString(), QStringLiteral("10.0.9.60"));
    EXPECT_EQ(o.value(QStringLiteral("network mode")).toString(), QStringLiteral("static"));
}

} // namespace

namespace {

// Found devices whose network settings change over multicast (and two
// inactive ones activated through the initialisation dialog).
QByteArray networkScript()
{
    return R"({"devices": [
      {"multi_id": "net-ok", "password": "Admin123", "nonce": "a1b2c3d4", "update_code": 0, "answer_twice": true,
       "info": {"dev_name": "ok", "mac": "aa:bb:cc:00:01:01", "wired_ip": "127.0.0.21", "wired_mask": "255.0.0.0",
                "wired_gw": "127.0.0.1", "dev_category": "IPC", "activated": true, "unused_22": true,
                "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-updfail", "password": "Admin123", "nonce": "0102", "update_code": 4,
       "info": {"dev_name": "updfail", "mac": "aa:bb:cc:00:01:02", "wired_ip": "127.0.0.22",
                "dev_category": "IPC", "activated": true, "unused_22": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-nosupport", "password": "Admin123", "nonce_code": 1, "update_code": 1,
       "info": {"dev_name": "nosupport", "mac": "aa:bb:cc:00:01:03", "wired_ip": "127.0.0.23",
                "dev_category": "IPC", "activated": true, "unused_22": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-auth", "password": "Other999", "nonce": "0a0b", "update_code": 0,
       "info": {"dev_name": "auth", "mac": "aa:bb:cc:00:01:04", "wired_ip": "127.0.0.24",
                "dev_category": "IPC", "activated": true, "unused_22": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-new", "nonce": "cafe", "set_pwd_code": 0, "update_code": 0,
       "info": {"dev_name": "new", "mac": "aa:bb:cc:00:01:05", "wired_ip": "127.0.0.25", "dev_category": "IPC",
                "unused_22": true, "media_port": 9000, "web_port": 80},
       "limit": {"password": {"min_length": 8, "max_length": 16, "character_combinations_num": 2,
                              "character_combinations": ["LOWER_ALPHA", "DIGIT"]}}},
      {"multi_id": "net-new2", "nonce": "cafe02", "set_pwd_code": 0, "update_code": 0,
       "info": {"dev_name": "new2", "mac": "aa:bb:cc:00:01:07", "wired_ip": "127.0.0.27", "dev_category": "IPC",
                "unused_22": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-nononce", "password": "Other999", "update_code": 0,
       "info": {"dev_name": "nononce", "mac": "aa:bb:cc:00:01:08", "wired_ip": "127.0.0.28",
                "dev_category": "IPC", "activated": true, "unused_22": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "net-unwired", "password": "Admin123",
       "info": {"dev_name": "unwired", "mac": "aa:bb:cc:00:01:06", "wired_ip": "127.0.0.26",
                "dev_category": "IPC", "activated": true}}
    ]})";
}

constexpr int kNetworkDevices = 8;

class OnlineNetwork : public OnlineWithDevices {
protected:
    OnlineNetwork() : OnlineWithDevices(networkScript(), kNetworkDevices) {}
    void TearDown() override
    {
        for (auto &device : listed)
            device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        deviceList.reset();
        listed.clear();
        OnlineWithDevices::TearDown();
    }
    static int rowOf(Widget_Device_Online &tab, const char *name)
    {
        const QList<KvEquipment *> rows = tab.model()->toList();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i)->deviceName == QLatin1String(name))
                return i;
        return -1;
    }
    // The page's side of the hand-over: what it would add.
    struct Handed {
        QString ip;
        QString user;
        QString password;
    };
    static void watchAdding(Widget_Device_Online &tab, QList<Handed> *out)
    {
        QObject::connect(&tab, &Widget_Device_Online::AddOnlineDeviceRequest, [&tab, out] {
            for (const KvEquipment *row : tab.getAddDeviceLs())
                out->append({row->ipAddress, row->user, row->password});
        });
    }
    DeviceIteminfo *listDevice(const char *ip, quint16 port, const char *mac)
    {
        if (!deviceList) {
            deviceList = std::make_unique<KvEquipmentModel>();
        }
        listed.push_back(std::make_unique<DeviceIteminfo>(true, nullptr));
        DeviceIteminfo *device = listed.back().get();
        device->m_id = quint64(listed.size() + 500);
        device->m_name = QStringLiteral("listed%1").arg(listed.size());
        device->m_address = QString::fromLatin1(ip);
        device->m_port = port;
        device->m_macAddr = QString::fromLatin1(mac);
        device->m_user = QStringLiteral("admin");
        device->m_password = QStringLiteral("old");
        deviceList->addDeviceInfo(device, false);
        return device;
    }
    std::unique_ptr<KvEquipmentModel> deviceList;
    std::vector<std::unique_ptr<DeviceIteminfo>> listed;
};

TEST_F(OnlineNetwork, two_step_change_outcomes_against_the_devices)
{
    struct Case {
        const char *name;
        const char *password;
        const char *newIp;
        bool success;
        int textId;
        bool nonceOk;
    };
    const Case cases[] = {
        // Every answer twice: the repeats neither end nor stall the exchange.
        {"ok", "Admin123", "10.0.0.31", true, 0, true},
        // UPDATE_FAILED counts as success.
        {"updfail", "Admin123", "10.0.0.32", true, 0, true},
        // A NO_SUPPORT nonce answer without a nonce still leads to step 2.
        {"nosupport", "Admin123", "10.0.0.33", false, 1822, true},
        {"auth", "Admin123", "10.0.0.34", false, 1824, true},
        // A nonce answer without a nonce (NO_ERROR) is the nonce answer only:
        // the outcome is the device's answer to step 2.
        {"nononce", "Admin123", "10.0.0.35", false, 1824, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Widget_Device_Online tab;
        search(tab);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        QList<Handed> handed;
        watchAdding(tab, &handed);
        const int before = devices.requests(QStringLiteral("update")).size();
        fillInitialisation(QString::fromLatin1(c.password), QString::fromLatin1(c.newIp), false);
        const int row = rowOf(tab, c.name);
        ASSERT_GE(row, 0);
        tab.EidtedDevInfoRespone(row);
        EXPECT_FALSE(tab.refreshButton()->isEnabled());
        ASSERT_TRUE(kvtest::waitUntil([&] { return tab.delaySearchTimer()->isActive() || tab.refreshButton()->isEnabled(); },
                                      kWaitMs));
        EXPECT_EQ(tab.delaySearchTimer()->isActive(), c.success);
        EXPECT_EQ(tab.delaySearchTimer()->interval(), kv::scaledMs(8000));
        if (c.success) {
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed.at(0).ip, QString::fromLatin1(c.newIp));
            EXPECT_EQ(handed.at(0).user, QStringLiteral("admin"));
            EXPECT_EQ(handed.at(0).password, QString::fromLatin1(c.password));
        } else {
            EXPECT_TRUE(handed.isEmpty());
            EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId));
        }
        // The responder logs a request from its own process: its line may
        // come after the answer did.
        QList<QJsonObject> steps;
        kvtest::waitUntil(
            [&] { return (steps = devices.requests(QStringLiteral("update")).mid(before)).size() >= 2; }, kWaitMs);
        ASSERT_EQ(steps.size(), 2);
        EXPECT_EQ(steps.at(0).value(QStringLiteral("step")).toInt(), 1);
        EXPECT_EQ(steps.at(0).value(QStringLiteral("username")).toString(), QStringLiteral("admin"));
        EXPECT_EQ(steps.at(1).value(QStringLiteral("step")).toInt(), 2);
        EXPECT_EQ(steps.at(1).value(QStringLiteral("nonce_ok")).toBool(), c.nonceOk);
        EXPECT_EQ(steps.at(1).value(QStringLiteral("digest_ok")).toBool(), c.textId != 1824);
        EXPECT_EQ(steps.at(1).value(QStringLiteral("wired_ip")).toString(), QString::fromLatin1(c.newIp));
        EXPECT_FALSE(steps.at(1).value(QStringLiteral("dhcp")).toBool());
        EXPECT_EQ(steps.at(1).value(QStringLiteral("fields")).toArray(), (QJsonArray{14, 15, 16, 21}));
        kvwidgets::setDialogRunner(nullptr);
    }
    // An activated device is never sent a first password.
    EXPECT_TRUE(devices.requests(QStringLiteral("set_pwd")).isEmpty());
}

// The same for the initialisation dialog: after a refresh during it the
// accepted dialog sends nothing for the deleted row and record.
TEST_F(OnlineNetwork, initialisation_accepted_after_a_refresh_sends_nothing)
{
    Widget_Device_Online tab;
    search(tab);
    const int row = rowOf(tab, "ok");
    ASSERT_GE(row, 0);
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        tab.refresh(true);
        return int(ResultAccepted);
    });
    tab.EidtedDevInfoRespone(row);
    kvwidgets::setDialogRunner(nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(devices.requests(QStringLiteral("update")).isEmpty());
    EXPECT_TRUE(devices.requests(QStringLiteral("set_pwd")).isEmpty());
    EXPECT_TRUE(tab.model()->toList().isEmpty());
}

// An address no device can have (loopback, multicast, link-local) is refused
// on the initialisation page and never reaches the device, which took any
// and left its network; the next change, to an address it can have, is the
// one the device gets.
TEST_F(OnlineNetwork, an_address_no_device_can_have_never_reaches_the_device)
{
    Widget_Device_Online tab;
    search(tab);
    const int before = devices.requests(QStringLiteral("update")).size();
    struct Fixed {
        const char *address;
        const char *mask;
        const char *gateway; // of the address's own subnet
    };
    for (const Fixed &f : {Fixed{"127.0.0.91", "255.255.255.0", "127.0.0.1"},
                           Fixed{"224.0.0.91", "255.255.255.0", "224.0.0.1"},
                           Fixed{"169.254.0.91", "255.255.0.0", "169.254.0.1"}}) {
        SCOPED_TRACE(f.address);
        fillInitialisation(QStringLiteral("Admin123"), QString::fromLatin1(f.address), false, QLatin1String(f.mask),
                           QLatin1String(f.gateway));
        tab.EidtedDevInfoRespone(rowOf(tab, "ok"));
        EXPECT_TRUE(tab.refreshButton()->isEnabled()) << "a change runs";
    }
    fillInitialisation(QStringLiteral("Admin123"), QStringLiteral("10.0.0.91"), false);
    tab.EidtedDevInfoRespone(rowOf(tab, "ok"));
    QList<QJsonObject> steps;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return (steps = devices.requests(QStringLiteral("update")).mid(before)).size() >= 2; }, kWaitMs));
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(1).value(QStringLiteral("wired_ip")).toString(), QStringLiteral("10.0.0.91"));
}

TEST_F(OnlineNetwork, changed_device_shows_its_new_address_in_the_delayed_search)
{
    Widget_Device_Online tab;
    search(tab);
    fillInitialisation(QStringLiteral("Admin123"), QStringLiteral("10.0.0.41"), false);
    QSignalSpy searched(&tab, &Widget_Device_Online::searchCompleted);
    tab.EidtedDevInfoRespone(rowOf(tab, "ok"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return tab.delaySearchTimer()->isActive(); }, kWaitMs));
    // The delayed search asks the SDK as well; it finds nothing.
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests.size() == 2; }, kWaitMs * 2));
    answer("{}");
    ASSERT_TRUE(kvtest::waitUntil([&] { return searched.count() == 1; }, kWaitMs));
    const int row = rowOf(tab, "ok");
    ASSERT_GE(row, 0);
    EXPECT_EQ(tab.model()->toList().at(row)->ipAddress, QStringLiteral("10.0.0.41"));
}

TEST_F(OnlineNetwork, switch_to_dhcp_changes_but_neither_updates_nor_adds)
{
    Widget_Device_Online tab;
    search(tab);
    listDevice("127.0.0.22", 9000, "AA-BB-CC-00-01-02");
    tab.setDevicesModel(deviceList.get());
    QList<Handed> handed;
    watchAdding(tab, &handed);
    for (const char *name : {"ok", "updfail"}) {
        const int before = devices.requests(QStringLiteral("update")).size();
        fillInitialisation(QStringLiteral("Admin123"), QString(), true);
        tab.EidtedDevInfoRespone(rowOf(tab, name));
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return devices.requests(QStringLiteral("update")).size() == before + 2; }, kWaitMs)) << name;
        ASSERT_TRUE(kvtest::waitUntil([&] { return tab.delaySearchTimer()->isActive(); }, kWaitMs)) << name;
        const QJsonObject step2 = devices.requests(QStringLiteral("update")).last();
        EXPECT_TRUE(step2.value(QStringLiteral("dhcp")).toBool());
        tab.refresh();
        answer("{}");
        ASSERT_TRUE(completed(tab));
    }
    EXPECT_TRUE(handed.isEmpty());
    // The listed device keeps its address and password.
    EXPECT_EQ(listed.at(0)->m_address, QStringLiteral("127.0.0.22"));
    EXPECT_EQ(listed.at(0)->m_password, QStringLiteral("old"));
}

TEST_F(OnlineNetwork, new_address_of_another_listed_device_writes_nothing)
{
    struct Case {
        const char *ip;
        quint16 port;
        bool clash;
    };
    // Another device at the new address on the media port or the web port
    // clashes; on another port it does not.
    const Case cases[] = {{"10.0.0.51", 9000, true}, {"10.0.0.51", 80, true}, {"10.0.0.51", 8000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        Widget_Device_Online tab;
        search(tab);
        deviceList.reset();
        listed.clear();
        listDevice(c.ip, c.port, "AA-BB-CC-99-99-99");
        tab.setDevicesModel(deviceList.get());
        QList<Handed> handed;
        watchAdding(tab, &handed);
        // The device answers UPDATE_FAILED: it keeps its address for the next round.
        fillInitialisation(QStringLiteral("Admin123"), QStringLiteral("10.0.0.51"), false);
        tab.EidtedDevInfoRespone(rowOf(tab, "updfail"));
        ASSERT_TRUE(kvtest::waitUntil([&] { return tab.delaySearchTimer()->isActive(); }, kWaitMs));
        EXPECT_EQ(handed.isEmpty(), c.clash);
    }
}

TEST_F(OnlineNetwork, same_mac_in_the_list_takes_address_and_password)
{
    Widget_Device_Online tab;
    search(tab);
    DeviceIteminfo *same = listDevice("127.0.0.22", 9000, "AA-BB-CC-00-01-02");
    tab.setDevicesModel(deviceList.get());
    QList<Handed> handed;
    watchAdding(tab, &handed);
    fillInitialisation(QStringLiteral("Admin123"), QStringLiteral("10.0.0.61"), false);
    tab.EidtedDevInfoRespone(rowOf(tab, "updfail"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return tab.delaySearchTimer()->isActive(); }, kWaitMs));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(same->m_address, QStringLiteral("10.0.0.61"));
    EXPECT_EQ(same->m_password, QStringLiteral("Admin123"));
}

TEST_F(OnlineNetwork, single_activation_with_and_without_network_change)
{
    struct Case {
        const char *name;
        const char *newIp; // empty: the address stays
        const char *shownIp;
        int updateSteps;
    };
    for (const Case &c : {Case{"new", "", "127.0.0.25", 0}, Case{"new2", "10.0.0.71", "10.0.0.71", 2}}) {
        SCOPED_TRACE(c.newIp);
        Widget_Device_Online tab;
        search(tab);
        QList<Handed> handed;
        watchAdding(tab, &handed);
        const int setBefore = devices.requests(QStringLiteral("set_pwd")).size();
        const int updBefore = devices.requests(QStringLiteral("update")).size();
        fillInitialisation(QStringLiteral("abcd1234"), QString::fromLatin1(c.newIp), false);
        tab.EidtedDevInfoRespone(rowOf(tab, c.name));
        ASSERT_TRUE(kvtest::waitUntil([&] { return handed.size() == 1; }, kWaitMs));
        EXPECT_EQ(handed.at(0).password, QStringLiteral("abcd1234"));
        EXPECT_EQ(handed.at(0).ip, QString::fromLatin1(c.shownIp));
        const QList<QJsonObject> sets = devices.requests(QStringLiteral("set_pwd")).mid(setBefore);
        ASSERT_EQ(sets.size(), 1);
        EXPECT_FALSE(sets.at(0).value(QStringLiteral("conn_ipc_enable")).toBool());
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return devices.requests(QStringLiteral("update")).size() == updBefore + c.updateSteps; }, kWaitMs));
        if (c.updateSteps)
            EXPECT_TRUE(devices.requests(QStringLiteral("update")).last().value(QStringLiteral("digest_ok")).toBool());
    }
}

// Records every button of the page that becomes enabled while armed.
class EnablingWatch : public QObject {
public:
    explicit EnablingWatch(const QList<QPushButton *> &buttons)
    {
        for (QPushButton *b : buttons)
            b->installEventFilter(this);
    }
    bool armed = false;
    QStringList enabled;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *b = qobject_cast<QPushButton *>(watched);
        if (armed && b && event->type() == QEvent::EnabledChange && b->isEnabled())
            enabled << b->text();
        return false;
    }
};

// Between the activation answer and the final answer of the network change
// that follows it, the page keeps its search, filter and batch buttons
// disabled and gives back none of its controls.
TEST_F(OnlineNetwork, activation_followed_by_a_change_keeps_the_controls_locked_until_the_final_answer)
{
    Widget_Device_Online tab;
    search(tab);
    QList<Handed> handed;
    watchAdding(tab, &handed);
    ASSERT_NE(tab.exchange(), nullptr);
    EnablingWatch watch({tab.refreshButton(), tab.filterButton(), tab.batchActivateButton(), tab.activateButton(),
                         tab.addButton()});
    bool activated = false;
    bool lockedAfterActivation = false;
    bool changed = false;
    // Connected after the page: these run once the page has handled each answer.
    QObject::connect(tab.exchange(), &KvMulticastExchange::activationFinished, &tab,
                     [&](const QByteArray &, bool success, int) {
                         activated = success;
                         lockedAfterActivation = !tab.refreshButton()->isEnabled() && !tab.filterButton()->isEnabled()
                                                 && !tab.batchActivateButton()->isEnabled();
                         watch.armed = true;
                     });
    QObject::connect(tab.exchange(), &KvMulticastExchange::networkChangeFinished, &tab,
                     [&](const QByteArray &, bool success, int) {
                         changed = success;
                         watch.armed = false;
                     });
    const int updBefore = devices.requests(QStringLiteral("update")).size();
    fillInitialisation(QStringLiteral("abcd1234"), QStringLiteral("10.0.0.72"), false);
    tab.EidtedDevInfoRespone(rowOf(tab, "new2"));
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_FALSE(tab.refreshButton()->isEnabled());
    ASSERT_TRUE(kvtest::waitUntil([&] { return changed; }, kWaitMs));
    EXPECT_TRUE(activated);
    EXPECT_TRUE(lockedAfterActivation);
    EXPECT_TRUE(watch.enabled.isEmpty()) << qPrintable(watch.enabled.join(QStringLiteral(", ")));
    // Both steps of the change reached the device, and the changed device is handed on.
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return devices.requests(QStringLiteral("update")).size() == updBefore + 2; }, kWaitMs));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.at(0).ip, QStringLiteral("10.0.0.72"));
}

// Two inactive recorders whose firmware offers a camera password, one of
// which says (field 34 of its answer) that it holds one for its cameras.
QByteArray cameraPasswordScript()
{
    return R"({"devices": [
      {"multi_id": "rec-kept", "set_pwd_code": 0,
       "info": {"dev_type": "NVR", "dev_name": "kept", "mac": "aa:bb:cc:00:03:01", "wired_ip": "127.0.0.81",
                "dev_category": "NVR", "channel_number": 4, "software_version": "V8.3.0-240101",
                "unused_22": true, "unused_34": true, "media_port": 9000, "web_port": 80}},
      {"multi_id": "rec-none", "set_pwd_code": 0,
       "info": {"dev_type": "NVR", "dev_name": "none", "mac": "aa:bb:cc:00:03:02", "wired_ip": "127.0.0.82",
                "dev_category": "NVR", "channel_number": 4, "software_version": "V8.3.0-240101",
                "unused_22": true, "media_port": 9000, "web_port": 80}}
    ]})";
}

class OnlineCameraPassword : public OnlineWithDevices {
protected:
    OnlineCameraPassword() : OnlineWithDevices(cameraPasswordScript(), 2) {}
};

// The recorder that holds a camera password shows it in the initialisation
// page as a masked placeholder, which the set-password request then leaves
// out; the other recorder's camera password box stays empty.
TEST_F(OnlineCameraPassword, a_recorder_holding_a_camera_password_shows_the_masked_placeholder)
{
    struct Case {
        const char *name;
        bool placeholder;
    };
    for (const Case &c : {Case{"kept", true}, Case{"none", false}}) {
        SCOPED_TRACE(c.name);
        Widget_Device_Online tab;
        search(tab);
        int row = -1;
        const QList<KvEquipment *> rows = tab.model()->toList();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i)->deviceName == QLatin1String(c.name))
                row = i;
        ASSERT_GE(row, 0);
        bool opened = false;
        bool boxShown = false;
        QString shown;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *page = dialog->findChild<widget_Device_Initialize *>();
            if (!page)
                return int(ResultCancelled);
            opened = true;
            boxShown = !page->activationPwdEdit()->isHidden();
            shown = page->activationPwdEdit()->text();
            echo = page->activationPwdEdit()->echoMode();
            if (!c.placeholder)
                return int(ResultCancelled);
            page->passwordEdit()->setText(QStringLiteral("abcd1234"));
            page->confirmEdit()->setText(QStringLiteral("abcd1234"));
            int result = int(ResultCancelled);
            QObject::connect(page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
            page->modifyButton()->click();
            return result;
        });
        tab.EidtedDevInfoRespone(row);
        kvwidgets::setDialogRunner(nullptr);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(shown, c.placeholder ? widget_Device_Initialize::placeholder() : QString());
        if (!c.placeholder)
            continue;
        EXPECT_EQ(echo, QLineEdit::Password);
        // The placeholder is not a password: the cameras keep theirs.
        QList<QJsonObject> sets;
        ASSERT_TRUE(kvtest::waitUntil([&] { return !(sets = devices.requests(QStringLiteral("set_pwd"))).isEmpty(); },
                                      kWaitMs));
        EXPECT_EQ(sets.at(0).value(QStringLiteral("multi_id")).toString(), QStringLiteral("rec-kept"));
        EXPECT_EQ(sets.at(0).value(QStringLiteral("conn_ipc_pwd")).toString(), QString());
        EXPECT_FALSE(sets.at(0).value(QStringLiteral("conn_ipc_enable")).toBool());
    }
}

// An inactive device that takes the set-password request and never answers.
QByteArray silentScript()
{
    return R"({"devices": [
      {"multi_id": "quiet-1", "silent": true,
       "info": {"dev_name": "quiet", "mac": "aa:bb:cc:00:02:01", "wired_ip": "127.0.0.31", "dev_category": "IPC",
                "unused_22": true, "media_port": 9000, "web_port": 80}}
    ]})";
}

class OnlineSilent : public OnlineWithDevices {
protected:
    OnlineSilent() : OnlineWithDevices(silentScript(), 1) {}
};

// While a set-password request awaits its answer, choosing a protocol again
// gives the batch activation back no sooner than the answer (or the time-out);
// a search completed meanwhile ends that wait.
TEST_F(OnlineSilent, protocol_choice_keeps_the_batch_button_of_a_running_activation)
{
    Widget_Device_Online tab;
    search(tab);
    fillInitialisation(QStringLiteral("abcd1234"), QString(), false);
    tab.EidtedDevInfoRespone(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return devices.requests(QStringLiteral("set_pwd")).size() == 1; }, kWaitMs));
    EXPECT_FALSE(tab.batchActivateButton()->isEnabled());
    const int onvif = tab.protocolBox()->findData(Widget_Device_Online::kProtocolOnvif);
    ASSERT_GE(onvif, 0);
    tab.protocolBox()->setCurrentIndex(onvif);
    tab.protocolBox()->setCurrentIndex(0);
    EXPECT_FALSE(tab.batchActivateButton()->isEnabled());
    // A search that completes meanwhile ends the wait for the answer: no
    // time-out searches again later.
    ASSERT_TRUE(tab.exchange()->operationRunning());
    tab.refreshButton()->setEnabled(true);
    tab.refreshButton()->click();
    answer("{}");
    ASSERT_TRUE(completed(tab));
    EXPECT_FALSE(tab.exchange()->operationRunning());
    // Without an operation the choice decides at once.
    kv::setTimeScale(kScale);
    Widget_Device_Online idle;
    idle.protocolBox()->setCurrentIndex(idle.protocolBox()->findData(Widget_Device_Online::kProtocolOnvif));
    EXPECT_FALSE(idle.batchActivateButton()->isEnabled());
    idle.protocolBox()->setCurrentIndex(0);
    EXPECT_TRUE(idle.batchActivateButton()->isEnabled());
}

TEST_F(OnlineNetwork, unwired_activated_device_is_refused_without_dialog)
{
    Widget_Device_Online tab;
    search(tab);
    int shown = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++shown;
        return int(ResultCancelled);
    });
    tab.EidtedDevInfoRespone(rowOf(tab, "unwired"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(shownMessage(), LoadStringFromID(2550));
    EXPECT_TRUE(devices.requests(QStringLiteral("update")).isEmpty());
}

} // namespace

namespace {

class OnlineTolva : public OnlineTab {
protected:
    void SetUp() override
    {
        OnlineTab::SetUp();
        qRegisterMetaType<DeviceIteminfo *>();
        KvAppSettings::instance()->isTolva = true;
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
    }
    void TearDown() override
    {
        KvAppSettings::instance()->isTolva = false;
        for (auto &device : made)
            device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        deviceList.reset();
        made.clear();
        OnlineTab::TearDown();
    }
    DeviceIteminfo *makeDevice(const QString &ip, quint16 port)
    {
        made.push_back(std::make_unique<DeviceIteminfo>(true, nullptr));
        DeviceIteminfo *device = made.back().get();
        device->m_id = quint64(made.size() + 800);
        device->m_address = ip;
        device->m_port = port;
        return device;
    }
    static QString shownMessage() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }

    std::unique_ptr<KvEquipmentModel> deviceList;
    std::vector<std::unique_ptr<DeviceIteminfo>> made;
};

TEST_F(OnlineTolva, single_add_watches_the_login_of_the_device)
{
    struct Case {
        const char *what;
        bool listed;     // the device list already holds it
        int status;      // connection status reported; 0: no report at all
        int result;
        int textId;
    };
    const Case cases[] = {
        {"online", false, 1, int(ResultConfirmed), 0},
        {"login error", false, 7, int(ResultCancelled), 2775},
        {"first password", false, 15, int(ResultCancelled), 1693},
        {"silence", false, 0, int(ResultCancelled), 2775},
        {"listed, online", true, 1, int(ResultConfirmed), 0},
        {"listed, silence", true, 0, int(ResultCancelled), 2775},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        Widget_Device_Online tab;
        searchFinding(tab, {device("10.0.7.21", "00:11:22:33:49:01", "cam")});
        deviceList = std::make_unique<KvEquipmentModel>();
        DeviceIteminfo *listedDevice = nullptr;
        if (c.listed) {
            listedDevice = makeDevice(QStringLiteral("10.0.7.21"), 9000);
            deviceList->addDeviceInfo(listedDevice, false);
        }
        tab.setDevicesModel(deviceList.get());
        // The page: adds the device and relays it to the open dialog.
        DeviceIteminfo *added = nullptr;
        QObject::connect(&tab, &Widget_Device_Online::AddOnlineDeviceRequest, [&] {
            ASSERT_EQ(tab.getAddDeviceLs().size(), 1);
            added = makeDevice(tab.getAddDeviceLs().at(0)->ipAddress, tab.getAddDeviceLs().at(0)->mediaPort);
            emit tab.sendOnlineDeviceSig(added);
        });
        QSignalSpy preview(&tab, &Widget_Device_Online::OpenPreviewSig);
        QSignalSpy removed(&tab, &Widget_Device_Online::delLoginFailDev);
        int result = 99;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *add = dialog->findChild<Widget_Device_Online_Add *>();
            EXPECT_EQ(add->userField()->text(), QStringLiteral("admin"));
            EXPECT_EQ(add->addButton()->text(), LoadStringFromID(715));
            QObject::connect(add, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
            add->passwordField()->setText(QStringLiteral("pw"));
            add->addButton()->click();
            EXPECT_FALSE(add->addButton()->isEnabled());
            EXPECT_EQ(add->statusLabel()->text(), LoadStringFromID(2778));
            DeviceIteminfo *watched = c.listed ? listedDevice : added;
            EXPECT_NE(watched, nullptr);
            if (watched && c.status != 0) {
                // A report that is neither online nor an error keeps it waiting.
                watched->m_connectStatus = 3;
                emit watched->webConnectstatus(3);
                EXPECT_EQ(result, 99);
                watched->m_connectStatus = c.status;
                emit watched->webConnectstatus(c.status);
            }
            kvtest::waitUntil([&] { return result != 99; }, kWaitMs);
            return result;
        });
        tab.AddDeviceRespone(0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(added != nullptr, !c.listed);
        DeviceIteminfo *watched = c.listed ? listedDevice : added;
        EXPECT_EQ(preview.count(), c.result == int(ResultConfirmed) ? 1 : 0);
        if (!preview.isEmpty())
            EXPECT_EQ(preview.at(0).at(0).value<DeviceIteminfo *>(), watched);
        // Only a device this add created goes again after a failure.
        EXPECT_EQ(removed.count(), c.result == int(ResultCancelled) && !c.listed ? 1 : 0);
        if (c.textId)
            EXPECT_EQ(shownMessage(), LoadStringFromID(c.textId));
        // The row this add handed over is marked added once its device is online.
        EXPECT_EQ(tab.model()->toList().at(0)->added, c.result == int(ResultConfirmed) && !c.listed);
        kvwidgets::setDialogRunner(nullptr);
    }
}

// The found device's add waits for its login: a login that failed because
// its host name did not resolve ends the wait with the cause and the name,
// not the bare failure; a device that was reached and refused keeps it.
TEST_F(OnlineTolva, single_add_of_a_device_whose_host_name_did_not_resolve_ends_with_the_cause)
{
    struct Case {
        const char *what;
        QStringList statuses; // as the device's login reports them, in order
        int textId;
        bool withName;
    };
    const Case cases[] = {
        {"not known", {"connecting", "host not found", "connect fail"}, 4745, true},
        {"name server silent", {"connecting", "name server no answer", "connect fail", "connecting"}, 4746, true},
        {"reached and refused", {"connecting", "user or password error"}, 2775, false},
    };
    const QString host = QStringLiteral("lobby.cameras.test");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        Widget_Device_Online tab;
        searchFinding(tab, {device("10.0.7.22", "00:11:22:33:49:02", "cam")});
        deviceList = std::make_unique<KvEquipmentModel>();
        tab.setDevicesModel(deviceList.get());
        DeviceIteminfo *added = nullptr;
        QObject::connect(&tab, &Widget_Device_Online::AddOnlineDeviceRequest, [&] {
            added = makeDevice(host, 9000);
            emit tab.sendOnlineDeviceSig(added);
        });
        int result = 99;
        kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
            auto *add = dialog->findChild<Widget_Device_Online_Add *>();
            QObject::connect(add, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
            add->addButton()->click();
            EXPECT_NE(added, nullptr);
            if (added)
                for (const QString &status : c.statuses)
                    added->updateInfoByOthers(status, nullptr);
            for (int i = 0; result == 99 && i < 30; ++i)
                add->ShowCountDown();
            return result;
        });
        tab.AddDeviceRespone(0);
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(result, int(ResultCancelled));
        // What the operator reads (the name may break after its dots).
        EXPECT_EQ(shownMessage().remove(QChar(0x200B)),
                  c.withName ? LoadStringFromID(c.textId).arg(host) : LoadStringFromID(c.textId));
    }
}

TEST_F(OnlineTab, p2p_action_shows_the_id_as_qr_code)
{
    Widget_Device_Online tab;
    searchFinding(tab, {"{\"ip\":\"10.0.7.31\",\"mac addr\":\"00:11:22:33:4A:01\",\"device name\":\"cam\","
                        "\"media port\":9000,\"web port\":80,\"p2p id\":\"KV12345678\"}"});
    QString shown;
    QString encoded;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *code = dialog->findChild<Widget_QBarcode *>();
        EXPECT_NE(code, nullptr);
        if (code) {
            shown = code->m_pP2PShowEdit->text();
            encoded = code->m_pQBarcode->text();
            dialog->show();
            dialog->grab().save(kvtest::pictureDir() + "/lan_p2p_qr.png");
        }
        return int(ResultCancelled);
    });
    emit tab.delegate()->GetP2PIDInfoRequest(0);
    EXPECT_EQ(shown, QStringLiteral("KV12345678"));
    EXPECT_EQ(encoded, QStringLiteral("KV12345678"));
}

// The device management page hands the rows the online tab chose to its
// device table; the tab then marks them added and unchecks its rows, except
// in the Tolva edition, whose add dialog marks a row once its device is
// confirmed. An empty choice still makes the round.
namespace {

// The add dialog of found devices answered with the user "admin" and no
// password; the device table's notices are confirmed.
int addAsAdmin(Dialog_Base *dialog)
{
    auto *add = dialog->findChild<Widget_Device_Online_Add *>();
    if (!add)
        return int(ResultConfirmed);
    add->userField()->setText(QStringLiteral("admin"));
    add->addButton()->click();
    return int(ResultAccepted);
}

} // namespace

TEST_F(OnlineTab, the_page_adds_the_chosen_rows_and_the_tab_marks_them_by_edition)
{
    struct Case {
        const char *name;
        bool tolva;
        bool choose; // the rows go through the tab's add button; else nothing is chosen
        bool marked; // the rows end added and unchecked
        int listed;  // devices in the device list afterwards
    };
    const Case cases[] = {
        {"normal", false, true, true, 2},
        {"tolva", true, true, false, 2},
        {"empty choice", false, false, true, 0},
    };
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    for (const Case &c : cases) {
        dbtest::Databases dbs;
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        auto devices = std::make_unique<KvEquipmentModel>();
        KvAppSettings::instance()->isTolva = c.tolva;
        {
            KvEquipmentmanagement page(nullptr, devices.get());
            auto *tab = qobject_cast<Widget_Device_Online *>(page.onlineDevices());
            ASSERT_NE(tab, nullptr);
            searchFinding(*tab, {device("10.0.7.41", "00:11:22:33:4B:01", "gate"),
                                 device("10.0.7.42", "00:11:22:33:4B:02", "yard")});
            tab->model()->onCheckStateChange(Qt::Checked);
            if (c.choose) {
                kvwidgets::setDialogRunner(addAsAdmin);
                tab->addButton()->click();
            } else {
                emit tab->AddOnlineDeviceRequest();
            }
            ASSERT_TRUE(kvtest::waitUntil([&] { return devices->devices().size() == c.listed; }, kWaitMs)) << c.name;
            DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
            QCoreApplication::processEvents();
            EXPECT_EQ(devices->devices().size(), c.listed) << c.name;
            for (const KvEquipment *row : tab->model()->toList()) {
                EXPECT_EQ(row->added, c.marked && c.choose) << c.name;
                EXPECT_EQ(row->checkMark, !c.marked) << c.name;
            }
            kvwidgets::setDialogRunner(nullptr);
        }
        KvAppSettings::instance()->isTolva = false;
        releaseDeviceModel(devices);
    }
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
}

// A found device that reports an address no host has (0.0.0.0 before it has
// one, and the blocks beside it) is not added through the page, whether
// chosen with others or alone: it would be tried every few seconds for good.
// It is named, and its row stays as it was; the others are added, the edges
// beside each block among them.
TEST_F(OnlineTab, a_found_device_at_an_address_no_host_has_is_not_added_and_is_named)
{
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    prepareDevicePages();
    auto devices = std::make_unique<KvEquipmentModel>();
    {
        KvEquipmentmanagement page(nullptr, devices.get());
        auto *tab = qobject_cast<Widget_Device_Online *>(page.onlineDevices());
        ASSERT_NE(tab, nullptr);
        const struct Found {
            const char *ip;
            const char *name;
            bool added;
        } found[] = {
            {"0.0.0.0", "unset", false},          {"1.0.0.1", "low", true},
            {"224.0.0.9", "multicast", false},    {"223.255.255.254", "high", true},
            {"255.255.255.255", "broadcast", false}, {"10.0.7.61", "gate", true},
            // What the resolver reads as 0.0.0.0.
            {"0x0", "hex", false},
        };
        QList<QByteArray> answers;
        int mac = 0;
        for (const Found &f : found)
            answers << device(f.ip, QStringLiteral("00:11:22:33:4C:%1").arg(++mac, 2, 10, QLatin1Char('0')).toLatin1(),
                              f.name);
        searchFinding(*tab, answers);
        ASSERT_EQ(tab->model()->toList().size(), int(std::size(found)));
        const auto shown = [] { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); };
        const auto rowOf = [&](const char *name) -> KvEquipment * {
            for (KvEquipment *r : tab->model()->toList())
                if (r->deviceName == QLatin1String(name))
                    return r;
            return nullptr;
        };
        // Alone, by the row's own add button: refused before its dialog.
        int asked = 0;
        kvwidgets::setDialogRunner([&](Dialog_Base *) {
            ++asked;
            return int(ResultCancelled);
        });
        QSignalSpy addAsked(tab, &Widget_Device_Online::AddOnlineDeviceRequest);
        tab->AddDeviceRespone(tab->model()->toList().indexOf(rowOf("unset")));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(addAsked.count(), 0);
        EXPECT_EQ(shown(), LoadStringFromID(4438).arg(QStringLiteral("unset")));

        // Chosen with the others.
        kvwidgets::setDialogRunner(addAsAdmin);
        tab->model()->onCheckStateChange(Qt::Checked);
        tab->addButton()->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return devices->devices().size() == 3; }, kWaitMs));
        EXPECT_EQ(shown(), LoadStringFromID(4438).arg(QStringLiteral("unset, multicast, hex, broadcast"))) << shown().toStdString();
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
        QCoreApplication::processEvents();
        QStringList listed;
        for (DeviceIteminfo *d : devices->devices())
            listed << d->m_address;
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"1.0.0.1", "10.0.7.61", "223.255.255.254"}));
        for (const Found &f : found) {
            SCOPED_TRACE(f.name);
            ASSERT_NE(rowOf(f.name), nullptr);
            EXPECT_EQ(rowOf(f.name)->added, f.added);
        }
        kvwidgets::setDialogRunner(nullptr);
    }
    releaseDeviceModel(devices);
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
}

// The start-up wizard's search through the page: in the TOLVA edition its end
// offers the first found device that the list does not hold for adding, and
// the device added there lands in the list; elsewhere the search only shows.
TEST_F(OnlineTab, wizard_search_offers_the_first_new_device_in_the_tolva_edition)
{
    struct Case {
        const char *name;
        bool tolva;
        int offered; // add dialogs opened by the end of the search
        int listed;  // devices in the device list afterwards
    };
    const Case cases[] = {{"tolva", true, 1, 2}, {"normal", false, 0, 1}};
    qRegisterMetaType<DeviceIteminfo *>();
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dbtest::Databases dbs;
        ASSERT_TRUE(dbs.ok());
        prepareDevicePages();
        auto devices = std::make_unique<KvEquipmentModel>();
        // The first found device is in the list already (same address and media port).
        // It goes with the model, as the devices it loads do.
        auto *listed = new DeviceIteminfo(true, devices.get());
        listed->m_id = 900;
        listed->m_name = QStringLiteral("gate");
        listed->m_address = QStringLiteral("10.0.7.51");
        listed->m_port = 9000;
        devices->addDeviceInfo(listed, false);
        KvAppSettings::instance()->isTolva = c.tolva;
        requests.clear();
        int offered = 0;
        QString offeredIp;
        {
            KvEquipmentmanagement page(nullptr, devices.get());
            auto *tab = qobject_cast<Widget_Device_Online *>(page.onlineDevices());
            ASSERT_NE(tab, nullptr);
            tab->setDevicesModel(devices.get());
            kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
                auto *add = dialog->findChild<Widget_Device_Online_Add *>();
                if (!add)
                    return int(ResultConfirmed);
                ++offered;
                QObject::connect(add, &Widget_Device_Online_Add::AddCurDevSig,
                                 [&offeredIp](KvEquipment *row) { offeredIp = row->ipAddress; });
                add->passwordField()->setText(QStringLiteral("pw"));
                add->addButton()->click();
                // The device came online while the dialog waited.
                return int(ResultConfirmed);
            });
            QSignalSpy preview(tab, &Widget_Device_Online::OpenPreviewSig);
            page.OpenWizard(true);
            EXPECT_EQ(page.tabWidget->currentWidget(), tab);
            EXPECT_TRUE(tab->fromWizard());
            ASSERT_EQ(requests.size(), 1);
            requests.clear();
            answer(device("10.0.7.51", "00:11:22:33:4C:01", "gate"));
            answer(device("10.0.7.52", "00:11:22:33:4C:02", "yard"));
            answer(device("10.0.7.53", "00:11:22:33:4C:03", "dock"));
            answer("{}");
            ASSERT_TRUE(completed(*tab));
            EXPECT_FALSE(tab->fromWizard());
            EXPECT_EQ(offered, c.offered);
            if (c.offered) {
                EXPECT_EQ(offeredIp, QStringLiteral("10.0.7.52"));
                ASSERT_EQ(preview.size(), 1);
                EXPECT_EQ(preview.at(0).at(0).value<DeviceIteminfo *>()->m_address, QStringLiteral("10.0.7.52"));
            }
            ASSERT_TRUE(kvtest::waitUntil([&] { return devices->devices().size() == c.listed; }, kWaitMs));
            if (c.tolva)
                EXPECT_EQ(devices->devices().last()->m_address, QStringLiteral("10.0.7.52"));
            // A later search is the operator's own: it offers nothing.
            searchFinding(*tab, {device("10.0.7.54", "00:11:22:33:4C:04", "mast")});
            EXPECT_EQ(offered, c.offered);
            kvwidgets::setDialogRunner(nullptr);
            DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {});
            QCoreApplication::processEvents();
        }
        KvAppSettings::instance()->isTolva = false;
        releaseDeviceModel(devices);
    }
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
}

} // namespace
