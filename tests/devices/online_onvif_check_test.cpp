// The background check of the stored ONVIF cameras: the search of kind 3
// through a recording ONVIF back end, the rules for found records, probes to
// loopback listeners and the re-login of a device whose probe did not connect.
#include "DeviceIteminfo.h"
#include "FakeOnvif.h"
#include "FakeSdk.h"
#include "KvClock.h"
#include "KvEquipmentModel.h"
#include "KvOnlineOnvifCheck.h"
#include "KvMulticastExchange.h"
#include "KvTestSupport.h"
#include "PasswordTestAids.h"
#include "Widget_Device_Online.h"
#include "KvXPComboBox.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace {

constexpr int kCheckWaitMs = 20000;
constexpr int kCheckScale = 50;

// The ONVIF back end that keeps the search callback so that the test can answer.
class SearchingOnvif : public FakeOnvif {
public:
    int searchDeviceStart(const char *json, kv_status_callback cb, void *user) override
    {
        callback = cb;
        this->user = user;
        requests.emplace_back(json ? json : "");
        return FakeOnvif::searchDeviceStart(json, cb, user);
    }
    int logins() const { return int(std::count(calls.begin(), calls.end(), std::string("login"))); }

    kv_status_callback callback = nullptr;
    void *user = nullptr;
    std::vector<std::string> requests;
};

class OnvifCheck : public PasswordPages {
protected:
    void SetUp() override
    {
        PasswordPages::SetUp();
        kv::setTimeScale(kCheckScale);
        FakeSdk::instance().reset();
        kvSetOnvifBackend(&onvif);
        devices = std::make_unique<KvEquipmentModel>();
    }
    void TearDown() override
    {
        check.reset();
        for (auto &device : stored)
            device->logout(false, false, false, true);
        QCoreApplication::processEvents();
        devices.reset();
        stored.clear();
        kvSetOnvifBackend(nullptr);
        kv::setTimeScale(1);
        PasswordPages::TearDown();
    }
    void answer(const QByteArray &json)
    {
        ASSERT_NE(onvif.callback, nullptr);
        std::thread([&] { onvif.callback(json.constData(), onvif.user); }).join();
    }
    static QByteArray found(const char *ip, int mediaPort, const char *mac, const char *name = "",
                            const char *p2p = "")
    {
        return QByteArray("{\"ip\":\"") + ip + "\",\"media port\":" + QByteArray::number(mediaPort)
               + ",\"mac addr\":\"" + mac + "\",\"device name\":\"" + name + "\",\"p2p id\":\"" + p2p + "\"}";
    }
    DeviceIteminfo *store(quint16 port, bool loggedIn, int factoryType = KvOnlineOnvifCheck::kOnvifFactoryType)
    {
        stored.push_back(std::make_unique<DeviceIteminfo>(true, nullptr));
        DeviceIteminfo *device = stored.back().get();
        device->m_id = quint64(stored.size() + 700);
        device->m_name = QStringLiteral("onvif%1").arg(stored.size());
        device->m_address = QStringLiteral("127.0.0.1");
        device->m_port = port;
        device->m_factoryType = factoryType;
        device->m_user = QStringLiteral("admin");
        devices->addDeviceInfo(device, false);
        device->m_logined = loggedIn;
        return device;
    }
    // Switches the check on and runs one search at once.
    void startRun()
    {
        check = std::make_unique<KvOnlineOnvifCheck>(devices.get());
        check->OpenOnvifSearchTime();
        ASSERT_TRUE(check->isOn());
        ASSERT_TRUE(check->timer()->isActive());
        check->startOnvifSearch();
        ASSERT_FALSE(check->searchFinished());
    }

    SearchingOnvif onvif;
    std::unique_ptr<KvEquipmentModel> devices;
    std::vector<std::unique_ptr<DeviceIteminfo>> stored;
    std::unique_ptr<KvOnlineOnvifCheck> check;
};

TEST_F(OnvifCheck, found_records_are_cleaned_and_duplicates_dropped)
{
    startRun();
    ASSERT_EQ(onvif.requests.size(), 1u);
    EXPECT_EQ(onvif.requests.at(0), "{\"oem type\":\"default\"}");
    const unsigned first = KvEquipmentModel::s_nNullDeviceID;
    answer(found("10.1.0.1", 80, "00:00:00:00:01:01", "", "ABC1234"));      // 7 characters: dropped
    answer(found("10.1.0.2", 80, "00:00:00:00:01:02", "", "ABCD1234"));     // kept
    answer(found("10.1.0.3", 80, "00:00:00:00:01:03", "named", "ABCD-123")); // hyphen: dropped
    answer(found("10.1.0.2", 80, "00:00:00:00:01:09", "same place"));      // same address and port
    answer(found("10.1.0.3", 81, "00:00:00:00:01:03", "same mac"));        // same address and MAC
    answer(found("10.1.0.3", 82, "00:00:00:00:01:04", "other port"));      // kept
    answer(found("10.1.0.9", 80, "00:00:00:00:01:05", "same p2p", "ABCD1234"));
    QCoreApplication::processEvents();
    ASSERT_EQ(check->foundCount(), 4);
    EXPECT_EQ(check->found(0)->p2pId, QString());
    EXPECT_EQ(check->found(1)->p2pId, QStringLiteral("ABCD1234"));
    EXPECT_EQ(check->found(2)->p2pId, QString());
    EXPECT_EQ(check->found(3)->name, QStringLiteral("other port"));
    // Nameless devices take the next numbers, over the whole program run.
    EXPECT_EQ(check->found(0)->name, LoadStringFromID(587).arg(first));
    EXPECT_EQ(check->found(1)->name, LoadStringFromID(587).arg(first + 1));
    EXPECT_EQ(KvEquipmentModel::s_nNullDeviceID, first + 2);
    answer("{}");
    QCoreApplication::processEvents();
    EXPECT_TRUE(check->searchFinished());
    EXPECT_EQ(check->foundCount(), 0);
    EXPECT_EQ(check->probeCount(), 0);
    EXPECT_TRUE(check->timer()->isActive());
}

TEST_F(OnvifCheck, probe_relogs_a_silent_device_after_the_interval)
{
    QTcpServer live;
    ASSERT_TRUE(live.listen(QHostAddress::LocalHost));
    const quint16 silentPort = kvtest::freeLoopbackPort();
    DeviceIteminfo *answered = store(8001, true);
    DeviceIteminfo *answeredOut = store(8002, false);
    DeviceIteminfo *alive = store(live.serverPort(), true);
    DeviceIteminfo *silent = store(silentPort, true);
    DeviceIteminfo *loggedOut = store(8005, false);
    DeviceIteminfo *notOnvif = store(8006, true, 0);
    startRun();
    answer(found("127.0.0.1", 8001, "00:00:00:00:02:01", "a"));
    answer(found("127.0.0.1", 8002, "00:00:00:00:02:02", "b"));
    const int loginsBefore = onvif.logins();
    QSignalSpy ended(check.get(), &KvOnlineOnvifCheck::sendTimeout);
    answer("{}");
    QCoreApplication::processEvents();
    ASSERT_EQ(ended.count(), 1);
    // Probes only for the logged-in ONVIF devices that did not answer.
    EXPECT_EQ(check->probeCount(), 2);
    EXPECT_TRUE(check->probePending());
    ASSERT_TRUE(kvtest::waitUntil([&] { return live.hasPendingConnections(); }, kCheckWaitMs));
    // The answered, logged-out device logs in again.
    EXPECT_TRUE(kvtest::waitUntil([&] { return onvif.logins() > loginsBefore; }, kCheckWaitMs));

    // The next step, 30 s later: the silent device is logged out and in again.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !check->probePending(); }, kCheckWaitMs));
    EXPECT_EQ(silent->m_connectStatus, 2);
    EXPECT_TRUE(alive->m_logined);
    EXPECT_NE(alive->m_connectStatus, 2);
    EXPECT_NE(answered->m_connectStatus, 2);
    EXPECT_NE(loggedOut->m_connectStatus, 2);
    EXPECT_NE(notOnvif->m_connectStatus, 2);
    EXPECT_FALSE(answeredOut->m_connectStatus == 2);
    EXPECT_TRUE(check->timer()->isActive());
}

// A device deleted while its probe runs is probed no longer: the next step
// leaves it alone (a removed device would log in again in the background)
// and still logs out and in again the silent device that stays.
TEST_F(OnvifCheck, a_device_deleted_during_its_probe_is_not_logged_in_again)
{
    DeviceIteminfo *removed = store(kvtest::freeLoopbackPort(), true);
    DeviceIteminfo *kept = store(kvtest::freeLoopbackPort(), true);
    startRun();
    answer("{}");
    QCoreApplication::processEvents();
    ASSERT_EQ(check->probeCount(), 2);
    EXPECT_TRUE(devices->deleteDeviceInfo(-1, nullptr, removed));
    EXPECT_EQ(check->probeCount(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !check->probePending(); }, kCheckWaitMs));
    EXPECT_EQ(kept->m_connectStatus, 2);
    EXPECT_NE(kept->m_conn, nullptr);
    EXPECT_NE(removed->m_connectStatus, 2);
    EXPECT_EQ(removed->m_conn, nullptr) << "the removed device holds no session";
    EXPECT_TRUE(check->timer()->isActive());
}

TEST_F(OnvifCheck, off_check_and_stopped_search)
{
    check = std::make_unique<KvOnlineOnvifCheck>(devices.get());
    // Off: nothing runs and a stop does nothing.
    check->startOnvifSearch();
    check->stopOnvifSearch();
    EXPECT_TRUE(onvif.requests.empty());
    EXPECT_FALSE(check->timer()->isActive());
    check.reset();

    startRun();
    // The online tab's search stops the check's search; the check goes on 30 s later.
    Widget_Device_Online tab;
    tab.protocolBox()->setCurrentIndex(tab.protocolBox()->findData(Widget_Device_Online::kProtocolOnvif));
    tab.refresh();
    EXPECT_TRUE(check->searchFinished());
    EXPECT_TRUE(check->timer()->isActive());
    // While the tab searches, a due search waits another interval.
    const size_t before = onvif.requests.size();
    check->startOnvifSearch();
    EXPECT_EQ(onvif.requests.size(), before);
    EXPECT_TRUE(check->timer()->isActive());
    // The tab's search ends by its time-out; the postponed search follows by the timer.
    ASSERT_TRUE(kvtest::waitUntil([&] { return tab.canBeCloseOrNot(); }, kCheckWaitMs * 2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return onvif.requests.size() == before + 1; }, kCheckWaitMs));
    EXPECT_FALSE(check->searchFinished());
}

} // namespace
