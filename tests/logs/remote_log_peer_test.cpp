// The device log over the real device wrapper and network SDK against the
// device simulator: the asynchronous JSON query "LOG_getlogInfo" answered in
// several messages that end with "SendOver", and a second search while the
// first one is still answering.
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvNetMsg.h"
#include "KvRemoteLogObj.h"
#include "LogTestSupport.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvVendorDispatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr std::uint16_t kJsonMain = 429;

// The simulated recorder's side of "LOG_getlogInfo": each query is kept; the
// test answers it with as many messages as it likes on the query's link.
class LogQueryDevice {
public:
    LogQueryDevice()
    {
        sim.sim().on(kJsonMain, [this](const devsim::Received &msg, devsim::Link &) {
            std::lock_guard<std::mutex> lock(mutex);
            queries.push_back(msg);
            return devsim::Action::silence();
        });
    }
    bool waitQueries(std::size_t n)
    {
        return kvwraptest::wait_until([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return queries.size() >= n;
        });
    }
    std::string queryText(std::size_t i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::string(queries.at(i).payload.begin(), queries.at(i).payload.end());
    }
    // One answer message to query i: `records` records, the last with SendOver.
    bool answer(std::size_t i, int records, bool over)
    {
        devsim::Received msg;
        {
            std::lock_guard<std::mutex> lock(mutex);
            msg = queries.at(i);
        }
        QJsonArray logInfo;
        for (int r = 0; r < records; ++r)
            logInfo.append(QJsonObject{{"MainType", 2},
                                       {"Operation", r},
                                       {"SubInfo", QJsonObject{{"ChnID", r}}},
                                       {"time", QJsonObject{{"time", QJsonObject{{"year", 2024}, {"month", 3},
                                                                                {"day", 9}, {"hour", 10},
                                                                                {"minute", 0}, {"second", r}}}}}});
        QJsonObject data{{"logInfo", logInfo}, {"Total", 5}};
        if (over)
            data.insert("SendOver", 1);
        const QByteArray text = QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
        kvnet::MsgHeadWrap h;
        h.main = msg.head.main;
        h.sub = msg.head.sub;
        h.seq = msg.head.seq;
        h.ack = 0;
        return sim.sim().send(msg.connection,
                              kvnet::make_message(h, std::vector<std::uint8_t>(text.begin(), text.end())));
    }

    kvwraptest::WrapperTestDevice sim;
    std::mutex mutex;
    std::vector<devsim::Received> queries;
};

class RemoteLogPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(language.isValid());
        ASSERT_TRUE(logtest::loadTestLanguage(language.path()));
        KvRemoteLogObj::initOpert();
        wrap.m_bApiDev = true; // announces the JSON log query
        device.m_paramWrap = &wrap;
        device.m_name = QStringLiteral("NVR sim");
        device.m_realProtocol = 2;
        device.m_conn = devBase::createDev(0);
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, device.m_conn->m_devHandle);
        device.m_conn->m_devHandle = peer.sim.login();
        ASSERT_NE(device.m_conn->m_devHandle, nullptr) << peer.sim.status().joined();
    }
    void TearDown() override
    {
        obj.reset();
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        conn->m_devHandle = nullptr; // the simulator's fixture ends the wrapper device
        devBase::destroyDev(&conn);
        device.m_paramWrap = nullptr;
        UnInitXmlLanguage();
    }

    QTemporaryDir language;
    LogQueryDevice peer;
    KvDevParamWrap wrap;
    DeviceIteminfo device{nullptr};
    logtest::RowSink sink;
    std::unique_ptr<KvRemoteLogObj> obj = std::make_unique<KvRemoteLogObj>(&sink);
};

TEST_F(RemoteLogPeer, answers_in_several_messages_make_one_event)
{
    const QDateTime from(QDate(2024, 3, 9), QTime(0, 0));
    ASSERT_TRUE(obj->OnSearchLog(from, from.addSecs(86399), 2, &device, 3));
    ASSERT_TRUE(peer.waitQueries(1));
    const QJsonObject query = QJsonDocument::fromJson(QByteArray::fromStdString(peer.queryText(0))).object();
    EXPECT_EQ(query.value("msgType").toString(), "LOG_getlogInfo");
    EXPECT_EQ(logtest::member(query, {"data", "MainType"}).toInt(), 2);
    ASSERT_TRUE(peer.answer(0, 2, false));
    ASSERT_TRUE(peer.answer(0, 2, false));
    ASSERT_TRUE(peer.answer(0, 1, true));
    ASSERT_TRUE(sink.waitEvents(1));
    ASSERT_EQ(sink.rows.size(), 5);
    EXPECT_EQ(sink.rows[0]->m_deviceName, "NVR sim");
    EXPECT_EQ(sink.rows[1]->m_channelName, "CH2");
    EXPECT_EQ(sink.rows[4]->m_time, "2024-03-09 10:00:00");
    EXPECT_EQ(sink.rows[0]->m_typeName, logtest::t(2551));
}

TEST_F(RemoteLogPeer, a_second_search_gets_only_its_own_rows)
{
    const QDateTime from(QDate(2024, 3, 9), QTime(0, 0));
    ASSERT_TRUE(obj->OnSearchLog(from, from.addSecs(86399), 255, &device, 0));
    ASSERT_TRUE(peer.waitQueries(1));
    ASSERT_TRUE(peer.answer(0, 3, false));
    ASSERT_TRUE(obj->OnSearchLog(from.addDays(-1), from, 255, &device, 0));
    ASSERT_TRUE(peer.waitQueries(2));
    // The first query goes on answering after it was stopped: dropped.
    peer.answer(0, 4, true);
    ASSERT_TRUE(peer.answer(1, 1, true));
    ASSERT_TRUE(sink.waitEvents(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events, 1);
    EXPECT_EQ(sink.rows.size(), 1);
}

} // namespace
