// The LAN device search of the session layer through the real wrapper and
// network SDK to devices answering on loopback addresses: the search
// callback gets the search object as its user pointer and posts each report
// to the requester, and a stopped search reaches nobody.
#include "KvCustomEvent.h"
#include "KvTestSupport.h"
#include "LanResponder.h"
#include "TestReceiver.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvDevSearch.h"
#include "kvnet_peer_util.h"
#include "search_device.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace lansearch {

constexpr int kWaitMs = 10000;
// Two devices at three addresses: the third answers with the first one's MAC.
constexpr int kAddresses = 3;
const char *const kRequest = R"({"oem type":"B14","start ip":"127.0.0.2","stop ip":"127.0.0.4"})";

std::string addr(int last) { return "127.0.0." + std::to_string(last); }

class LanSearchE2e : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 2; i < 2 + kAddresses; ++i) {
            SearchDevRsp rsp = devsim::LanResponder::device(addr(i), i == 4 ? "MAC-B" : "MAC-A", "cam");
            rsp.media_port = 9000;
            responder.add(addr(i), [rsp](const devsim::LanReceived &req) {
                return std::vector<devsim::Datagram>{devsim::LanResponder::search_answer(req, rsp)};
            });
        }
        ASSERT_TRUE(responder.start());
        kvnet::lan_overrides o;
        o.port = responder.port();
        o.use_interfaces = true;
        o.interfaces = {inet_addr("127.0.0.1")};
        kvnet::set_lan_overrides(o);
    }
    void TearDown() override
    {
        devBase::searchDevStop(&search);
        kvnet::clear_lan_overrides();
    }
    // The reports of a search in arrival order; the end is one without text.
    static bool ended(const TestReceiver &r)
    {
        const auto e = r.ofType(kvevent::LanSearchResult);
        return !e.isEmpty() && e.last().data.isNull();
    }

    kvnettest::TimeScale realTime;
    devsim::LanResponder responder;
    TestReceiver receiver;
    // A LAN search as the online tab starts it, reporting to `receiver`.
    void startSearch()
    {
        _Search_Params_ p;
        p.receiver = &receiver;
        p.user = &searchUser;
        p.json = kRequest;
        search = devBase::searchDev(&p);
        ASSERT_NE(search, nullptr);
    }

    int searchUser = 0;
    void *search = nullptr;
};

TEST_F(LanSearchE2e, each_device_is_reported_to_the_requester_once_then_the_end)
{
    ASSERT_NO_FATAL_FAILURE(startSearch());
    ASSERT_TRUE(kvtest::waitUntil([&] { return ended(receiver); }, kWaitMs));
    const auto reports = receiver.ofType(kvevent::LanSearchResult);
    ASSERT_EQ(reports.size(), 3);
    std::set<QString> macs;
    for (int i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].user, &searchUser);
        const QJsonObject o = QJsonDocument::fromJson(reports[i].data).object();
        macs.insert(o.value(QStringLiteral("mac addr")).toString());
        EXPECT_EQ(o.value(QStringLiteral("ip")).toString().left(8), QStringLiteral("127.0.0."));
    }
    EXPECT_EQ(macs, (std::set<QString>{QStringLiteral("MAC-A"), QStringLiteral("MAC-B")}));
}

TEST_F(LanSearchE2e, a_search_stopped_before_its_answers_reaches_nobody)
{
    ASSERT_NO_FATAL_FAILURE(startSearch());
    devBase::searchDevStop(&search);
    EXPECT_EQ(search, nullptr);
    // The devices still answer the requests that went out; the reports of
    // the search that is gone are dropped.
    ASSERT_TRUE(kvtest::waitUntil([&] { return int(responder.received().size()) >= kAddresses; }, kWaitMs));
    kvtest::waitUntil([] { return false; }, 500);
    EXPECT_TRUE(receiver.ofType(kvevent::LanSearchResult).isEmpty());
}

} // namespace lansearch
