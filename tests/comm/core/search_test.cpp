// LAN device search: replies reach only their own live search.
#include "FakeSdk.h"
#include "TestReceiver.h"
#include "devBase.h"
#include "kvDevSearch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// What the search gave the library: the callback to report to and the pointer to hand back with
// it.
struct Started {
    kv_status_callback callback = nullptr;
    void *user = nullptr;
};

// The fake keeps the callback and user pointer of each started search, so a test can play the
// library and reply whenever it likes, even after the stop.
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_search_device", [this](FakeCall &call) {
            started.append({reinterpret_cast<kv_status_callback>(call.pointers.at(0)), call.pointers.at(1)});
            return std::intptr_t(0);
        });
    }
    // The parameter block is a local that ends on return, so the search may not rely on it
    // afterwards.
    searchBase *search(QObject *receiver, void *user)
    {
        _Search_Params_ params;
        params.vendorType = 0;
        params.receiver = receiver;
        params.user = user;
        params.json = "{\"oem type\":\"default\"}";
        return devBase::searchDev(&params);
    }
    QList<Started> started;
};

// Each reply is matched to its search by the user pointer the library returns, so two live
// searches with different receivers must not mix.
TEST_F(SearchTest, two_searches_each_get_their_own_replies)
{
    TestReceiver a;
    TestReceiver b;
    int userA = 1;
    int userB = 2;
    void *first = search(&a, &userA);
    void *second = search(&b, &userB);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_search_device").at(0).texts.at(0), "{\"oem type\":\"default\"}");
    std::thread([&] {
        started.at(0).callback("{\"ip\":\"10.0.0.5\"}", started.at(0).user);
        // The join guarantees that both replies have been handed in before the event loop runs;
        // the events themselves arrive in processEvents on this thread.
        started.at(1).callback("{\"ip\":\"10.0.0.6\"}", started.at(1).user);
    }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(a.events.size(), 1);
    ASSERT_EQ(b.events.size(), 1);
    EXPECT_EQ(a.events.at(0).type, int(kvevent::LanSearchResult));
    EXPECT_EQ(a.events.at(0).data, QByteArray("{\"ip\":\"10.0.0.5\"}"));
    EXPECT_EQ(a.events.at(0).user, &userA);
    EXPECT_EQ(b.events.at(0).user, &userB);
    devBase::searchDevStop(&first);
    devBase::searchDevStop(&second);
    EXPECT_EQ(first, nullptr);
}

// The library may still hold the pointer of a stopped search. It has to be looked up among the
// live searches before anything is read through it, for replies as well as for modifyDev, which
// returns -1 without a library call.
TEST_F(SearchTest, reply_after_stop_produces_no_event)
{
    TestReceiver receiver;
    void *handle = search(&receiver, nullptr);
    devBase::searchDevStop(&handle);
    std::thread([&] { started.at(0).callback("{\"ip\":\"late\"}", started.at(0).user); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.events.isEmpty());
    EXPECT_EQ(devBase::modifyDev(static_cast<searchBase *>(started.at(0).user), "{}"), -1);
    EXPECT_EQ(FakeSdk::instance().count("kv_modify_device"), 0);
}

// A search without a receiver still starts, takes its reply and stops. Stopping accepts a null
// handle and a null pointer to a handle.
TEST_F(SearchTest, null_receiver_posts_nothing_and_stops)
{
    void *handle = search(nullptr, nullptr);
    std::thread([&] { started.at(0).callback("{}", started.at(0).user); }).join();
    devBase::searchDevStop(&handle);
    EXPECT_EQ(handle, nullptr);
    void *none = nullptr;
    devBase::searchDevStop(&none);
    devBase::searchDevStop(nullptr);
}

// The 0 is the fake library's own answer passed through, while a null search gives -1.
TEST_F(SearchTest, modify_goes_to_the_library_while_registered)
{
    TestReceiver receiver;
    void *handle = search(&receiver, nullptr);
    FakeSdk::instance().answerWith("kv_modify_device", 0);
    EXPECT_EQ(devBase::modifyDev(static_cast<searchBase *>(handle), "{\"ip\":\"1.2.3.4\"}"), 0);
    EXPECT_EQ(devBase::modifyDev(nullptr, "{}"), -1);
    devBase::searchDevStop(&handle);
}

} // namespace
