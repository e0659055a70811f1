// Lock and unlock of event records against the device role of
// http_peers.py over loopback: the request names every checked record, the
// device's per-record answer reaches the page through the device object,
// and only the records the device accepted change.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvEventPlayBack.h"
#include "KvNetworkSerial.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PlaybackDeviceFixture.h"
#include "PreviewTestEnv.h"
#include "Widget_Event_Playback.h"
#include "devBase.h"
#include "httpObj.h"
#include "kvChannelData.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture starts a peer process, points a one-channel device at its port and fills the page
// with three records through a scripted day search, so the lock requests are what the peer is
// there to answer. The test clicks the lock button and checks both ends of the exchange: the
// request log on the peer's side, and the lock flags in the page's model and result list. Answers
// arrive asynchronously, so each step polls with a time limit before it compares.
constexpr int kPeerWaitMs = 15000;

class EventLockPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        kvhttp::setSharedManager(&manager);
        // The peer is told to refuse record 2, which is where the expected flags true, false, true
        // come from. A port of 0 ends the set-up, and the test body is then skipped.
        const quint16 port = pbtest::startDevicePeer(
            peer, {QStringLiteral("--log"), dir.filePath("requests.log"), QStringLiteral("--lock-refuse"), QStringLiteral("2")},
            kPeerWaitMs);
        ASSERT_NE(port, 0);
        device = pbtest::makeDevice(env, 1);
        pbtest::attachHttpPeer(device.dev.get(), port);
        page = pbtest::makeEventPage(device);
        // One day search of three records makes the device current.
        pbtest::answerDays([](quint64) {
            QList<QByteArray> items;
            // For id 2 the time reads 02:00:00 to 02:30:00. The three records share disk event id
            // 9, so the record id is what tells them apart.
            for (int id = 1; id <= 3; ++id)
                items << QJsonDocument(QJsonObject{{"time", QStringLiteral("2024-03-05 0%1:00:00 - 2024-03-05 0%1:30:00").arg(id)},
                                                   {"record id", id},
                                                   {"disk event id", 9},
                                                   {"lock", false},
                                                   {"new str record type", "Motion"}})
                             .toJson(QJsonDocument::Compact);
            return items;
        });
        page->searchRecFilesByDay();
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->outstandingSearches() == 0; }, 5000));
        ASSERT_EQ(page->model()->rowCount(), 3);
    }
    void TearDown() override
    {
        // The page goes first, while the device and its channels still exist. The shared manager,
        // tree environment and message helper are members of the fixture, so their global pointers
        // are cleared before the members are destroyed.
        page.reset();
        pbtest::endPeerTest(peer, device, kPeerWaitMs);
        kvhttp::setSharedManager(nullptr);
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    // The lock requests the peer saw: the "record" list of each body.
    QList<QJsonArray> lockRequests() const
    {
        // The log grows during a test: the list has one entry after the first lock and two after
        // the unlock.
        QList<QJsonArray> out;
        for (const QJsonObject &data : pbtest::peerRequests(dir.filePath("requests.log"), "/API/Playback/SearchRecord/Set"))
            out << data.value("record").toArray();
        return out;
    }

    QTemporaryDir dir;
    Model_MsgHelper helper;
    pvtest::Env env;
    QNetworkAccessManager manager;
    QProcess peer;
    pbtest::DeviceWithChannels device;
    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventLockPeer, the_device_locks_the_records_it_accepts)
{
    page->model()->changeSubCheckBox(Qt::Checked);
    page->lockButton()->click();
    QString shown;
    ASSERT_TRUE(kvtest::waitUntil([&] {
        // Reading the message also removes it, so the text is kept in shown for the comparison
        // after the wait.
        shown = kvtest::takeShownMessage(helper);
        return !shown.isEmpty();
    }, kPeerWaitMs));
    EXPECT_EQ(shown, LoadStringFromID(2502));
    const QList<QJsonArray> sent = lockRequests();
    ASSERT_EQ(sent.size(), 1);
    ASSERT_EQ(sent[0].size(), 3);
    EXPECT_EQ(sent[0][1].toObject().value("record_id").toInt(), 2);
    EXPECT_EQ(sent[0][1].toObject().value("disk_event_id").toInt(), 9);
    EXPECT_EQ(sent[0][1].toObject().value("lock"), QJsonValue(true));
    const QList<bool> expected = {true, false, true}; // record 2 refused
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(page->model()->getCurRowInfo(row).lock, expected[row]) << row;
        EXPECT_EQ(page->results()[row].lock, expected[row]) << row;
    }

    // The lock column of a locked row asks for an unlock.
    page->OperateRes(0, 10);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->model()->getCurRowInfo(0).lock; }, kPeerWaitMs));
    const QList<QJsonArray> again = lockRequests();
    ASSERT_EQ(again.size(), 2);
    // The column sends its own row alone, one element where the button sent three.
    EXPECT_EQ(again[1].size(), 1);
    EXPECT_EQ(again[1][0].toObject().value("lock"), QJsonValue(false));
}

} // namespace
