// Pull-point subscription against the simulated camera: the subscription
// address, PullMessages on a kept context and in one call, and Unsubscribe.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Pulled {
    std::vector<std::pair<std::string, std::string>> messages; // (topic, Message XML)
    int nullCalls = 0;
};

void collect(const char *topic, const char *message, void *user)
{
    auto *p = static_cast<Pulled *>(user);
    if (!topic && !message)
        ++p->nullCalls;
    else
        p->messages.emplace_back(topic ? topic : "?", message ? message : "?");
}

void collectText(const char *text, int length, void *, int, void *user)
{
    static_cast<std::vector<std::string> *>(user)->emplace_back(text, size_t(length));
}

QJsonArray threeMessages()
{
    return QJsonArray{QJsonArray{"tns1:VideoSource/MotionAlarm", "m1"}, QJsonArray{"tns1:Device/Trigger", "m2"},
                      QJsonArray{"tns1:VideoSource/Tamper", "m3"}};
}

// A camera with a pull-point subscription made.
struct Subscribed : SimCamera {
    explicit Subscribed(QJsonObject config) : SimCamera(config, false)
    {
        EXPECT_NE(d.dev, nullptr);
        if (d.dev)
            EXPECT_EQ(NVC_Event_PullPointSubscription(d.dev, 0), 0);
    }
};

TEST(EventsPull, kept_context_delivers_messages_last_first)
{
    Subscribed cam(QJsonObject{{"pull_messages", threeMessages()}});
    ASSERT_NE(cam.d.dev, nullptr);
    const std::string address = cam.d.dev->subscriptionAddress;
    EXPECT_EQ(address, "http://10.0.0.5:8080/onvif/pullpoint/1");

    soap *ctx = nullptr;
    char *endpoint = nullptr;
    ASSERT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &ctx, &endpoint), 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(endpoint, nullptr);
    // The request goes to the device's own address, not to the one in the reply.
    EXPECT_EQ(std::string(endpoint), "http://127.0.0.1:" + std::to_string(cam.sim.port()) + "/onvif/pullpoint/1");

    Pulled p;
    ASSERT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, ctx, endpoint, 5000, 5, collect, &p), 0);
    ASSERT_EQ(p.messages.size(), 3u);
    EXPECT_EQ(p.messages[0].first, "tns1:VideoSource/Tamper");
    EXPECT_EQ(p.messages[1].first, "tns1:Device/Trigger");
    EXPECT_EQ(p.messages[2].first, "tns1:VideoSource/MotionAlarm");
    for (size_t i = 0; i < 3; ++i) {
        const std::string &xml = p.messages[i].second;
        EXPECT_NE(xml.find("SimpleItem"), std::string::npos) << xml;
        EXPECT_NE(xml.find("Value=\"m" + std::to_string(3 - i) + "\""), std::string::npos) << xml;
    }
    EXPECT_EQ(p.nullCalls, 0);

    // The same context again: nothing pending, no callback.
    Pulled again;
    EXPECT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, ctx, endpoint, 5000, 5, collect, &again), 0);
    EXPECT_TRUE(again.messages.empty());
    EXPECT_EQ(again.nullCalls, 0);

    EXPECT_EQ(NVC_Event_PullMsg_DestroySoap(&ctx, &endpoint), 0);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(endpoint, nullptr);
    EXPECT_EQ(NVC_Event_PullMsg_DestroySoap(&ctx, &endpoint), 0); // twice is harmless

    const QList<QJsonObject> pulls = cam.sim.requests(QStringLiteral("PullMessages"));
    ASSERT_EQ(pulls.size(), 2);
    EXPECT_EQ(OnvifSim::value(pulls[0], QStringLiteral("Timeout")), QStringLiteral("PT5S"));
    EXPECT_EQ(OnvifSim::value(pulls[0], QStringLiteral("MessageLimit")), QStringLiteral("5"));
    EXPECT_EQ(pulls[0].value(QStringLiteral("wsa_to")).toString().toStdString(), address);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

TEST(EventsPull, message_limit_and_messages_without_topic)
{
    Subscribed cam(QJsonObject{{"pull_messages", QJsonArray{QJsonArray{"tns1:A", "a"}, QJsonArray{"", "b"},
                                                            QJsonArray{"tns1:C", "c"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    std::vector<std::string> texts;
    ASSERT_EQ(NVC_Event_PullMsg(cam.d.dev, 5000, 2, collectText, &texts), 0);
    ASSERT_EQ(texts.size(), 1u); // the second message has no topic
    EXPECT_EQ(texts[0].rfind("tns1:A<", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("Value=\"a\""), std::string::npos);
    texts.clear();
    ASSERT_EQ(NVC_Event_PullMsg(cam.d.dev, 5000, 2, collectText, &texts), 0);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("tns1:C<", 0), 0u) << texts[0];
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

struct TimeoutCase {
    int ms;
    const char *sent;
};

class PullTimeout : public ::testing::TestWithParam<TimeoutCase> {};

// Time-outs under a second would give up before the camera answers.
TEST_P(PullTimeout, is_sent_as_a_duration_of_at_least_one_second)
{
    Subscribed cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_Event_PullMsg(cam.d.dev, GetParam().ms, 5, nullptr, nullptr), 0);
    const QJsonObject pull = cam.last("PullMessages");
    EXPECT_EQ(OnvifSim::value(pull, QStringLiteral("Timeout")), QLatin1String(GetParam().sent));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PullTimeout,
                         ::testing::Values(TimeoutCase{5000, "PT5S"}, TimeoutCase{1500, "PT1.500S"},
                                           TimeoutCase{999, "PT1S"}, TimeoutCase{0, "PT1S"},
                                           TimeoutCase{-20, "PT1S"}));

// One pull of at most 5 messages on a kept context made and released for it:
// its result, or -1 when no context was made.
int pullOnKeptContext(NVC_Dev_s *dev, int timeoutMs, Pulled &p)
{
    soap *ctx = nullptr;
    char *endpoint = nullptr;
    if (NVC_Event_PullMsg_CreateSoap(dev, &ctx, &endpoint) != 0)
        return -1;
    const int rc = NVC_Event_PullMsg_Method(dev, ctx, endpoint, timeoutMs, 5, collect, &p);
    NVC_Event_PullMsg_DestroySoap(&ctx, &endpoint);
    return rc;
}

TEST(EventsPull, failed_exchange_reports_once_with_null_texts)
{
    Subscribed cam(QJsonObject{{"faults", QJsonObject{{"PullMessages", "500"}}}, {"pull_messages", threeMessages()}});
    ASSERT_NE(cam.d.dev, nullptr);
    Pulled p;
    EXPECT_GT(pullOnKeptContext(cam.d.dev, 5000, p), 0);
    EXPECT_EQ(p.nullCalls, 1);
    EXPECT_TRUE(p.messages.empty());

    std::vector<std::string> texts;
    EXPECT_GT(NVC_Event_PullMsg(cam.d.dev, 5000, 5, collectText, &texts), 0);
    EXPECT_TRUE(texts.empty()); // the one-call form reports only the result
}

// A camera answers a pull without messages only once the pull's Timeout has
// passed, and its answer takes a moment more to arrive (here the camera's
// clock runs slow: its 2 s are 2.5 s): that answer is awaited beyond the
// Timeout, so an empty pull is no failed exchange and messages the camera
// sends at its end are not lost.
TEST(EventsPull, an_empty_pull_answered_after_its_timeout_succeeds)
{
    Subscribed cam(QJsonObject{{"timed_events", QJsonObject{{"period", 3600.0}, {"scale", 0.8}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    Pulled p;
    EXPECT_EQ(pullOnKeptContext(cam.d.dev, 2000, p), 0);
    EXPECT_EQ(p.nullCalls, 0);
    EXPECT_TRUE(p.messages.empty());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// A pulled reply declaring its own entities is refused like a failed pull;
// the kept context reads the next pull's messages as usual.
TEST(EventsPull, a_hostile_reply_fails_one_pull_and_the_kept_context_pulls_on)
{
    Subscribed cam(
        QJsonObject{{"faults", QJsonObject{{"PullMessages", "entity_bomb*1"}}}, {"pull_messages", threeMessages()}});
    ASSERT_NE(cam.d.dev, nullptr);
    soap *ctx = nullptr;
    char *endpoint = nullptr;
    ASSERT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &ctx, &endpoint), 0);
    Pulled hostile; // the camera hands out its first message in the refused reply
    EXPECT_GT(NVC_Event_PullMsg_Method(cam.d.dev, ctx, endpoint, 5000, 1, collect, &hostile), 0);
    EXPECT_EQ(hostile.nullCalls, 1);
    EXPECT_TRUE(hostile.messages.empty());
    Pulled next;
    EXPECT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, ctx, endpoint, 5000, 5, collect, &next), 0);
    EXPECT_EQ(next.nullCalls, 0);
    ASSERT_EQ(next.messages.size(), 2u);
    EXPECT_EQ(next.messages[0].first, "tns1:VideoSource/Tamper"); // last first
    EXPECT_EQ(next.messages[1].first, "tns1:Device/Trigger");
    NVC_Event_PullMsg_DestroySoap(&ctx, &endpoint);
}

struct TerminationCase {
    int seconds;
    const char *sent; // null: left out
};

class PullPointTermination : public ::testing::TestWithParam<TerminationCase> {};

TEST_P(PullPointTermination, is_sent_only_when_positive)
{
    SimCamera cam(QJsonObject{}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, GetParam().seconds), 0);
    const QJsonObject req = cam.last("CreatePullPointSubscription");
    const QJsonObject values = req.value(QStringLiteral("values")).toObject();
    if (GetParam().sent)
        EXPECT_EQ(OnvifSim::value(req, QStringLiteral("InitialTerminationTime")), QLatin1String(GetParam().sent));
    else
        EXPECT_FALSE(values.contains(QStringLiteral("InitialTerminationTime")));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PullPointTermination,
                         ::testing::Values(TerminationCase{0, nullptr}, TerminationCase{-5, nullptr},
                                           TerminationCase{1000, "PT1000S"}));

TEST(EventsUnsubscribe, clears_the_address_whatever_the_answer)
{
    for (const char *fault : {"", "500"}) {
        SCOPED_TRACE(fault);
        QJsonObject faults;
        if (*fault)
            faults.insert(QStringLiteral("Unsubscribe"), QLatin1String(fault));
        Subscribed cam(QJsonObject{{"faults", faults}});
        ASSERT_NE(cam.d.dev, nullptr);
        const std::string address = cam.d.dev->subscriptionAddress;
        const int rc = NVC_Event_UnSubscribe(cam.d.dev);
        if (*fault)
            EXPECT_GT(rc, 0);
        else
            EXPECT_EQ(rc, 0);
        EXPECT_EQ(cam.d.dev->subscriptionAddress[0], '\0');
        const QJsonObject req = cam.last("Unsubscribe");
        EXPECT_EQ(req.value(QStringLiteral("path")).toString(), QStringLiteral("/onvif/pullpoint/1"));
        EXPECT_EQ(req.value(QStringLiteral("wsa_to")).toString().toStdString(), address);
        // Nothing left to address: no traffic.
        const int before = cam.sim.requests().size();
        soap *ctx = nullptr;
        char *endpoint = nullptr;
        EXPECT_EQ(NVC_Event_UnSubscribe(cam.d.dev), -1);
        EXPECT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &ctx, &endpoint), -1);
        EXPECT_EQ(ctx, nullptr);
        EXPECT_EQ(NVC_Event_PullMsg(cam.d.dev, 5000, 5, nullptr, nullptr), -1);
        EXPECT_EQ(cam.sim.requests().size(), before);
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(EventsPull, missing_arguments_give_minus_one)
{
    soap *ctx = nullptr;
    char *endpoint = nullptr;
    EXPECT_EQ(NVC_Event_PullPointSubscription(nullptr, 0), -1);
    EXPECT_EQ(NVC_Event_UnSubscribe(nullptr), -1);
    EXPECT_EQ(NVC_Event_PullMsg_CreateSoap(nullptr, &ctx, &endpoint), -1);
    EXPECT_EQ(NVC_Event_PullMsg_Method(nullptr, nullptr, nullptr, 5000, 5, collect, nullptr), -1);
    EXPECT_EQ(NVC_Event_PullMsg(nullptr, 5000, 5, collectText, nullptr), -1);

    Subscribed cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, nullptr, &endpoint), -1);
    EXPECT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &ctx, nullptr), -1);
    EXPECT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, nullptr, "http://127.0.0.1:1/x", 5000, 5, collect, nullptr), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("PullMessages")).isEmpty());
}

} // namespace

namespace {

struct CapCase {
    QJsonObject attrs;
    bool policy, pull;
};

class EventCaps : public ::testing::TestWithParam<CapCase> {};

TEST_P(EventCaps, are_true_only_when_present_and_true)
{
    SimCamera cam(QJsonObject{{"event_caps", GetParam().attrs}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    bool policy = true, pull = true;
    ASSERT_EQ(NVC_Event_GetCap(cam.d.dev, &policy, &pull), 0);
    EXPECT_EQ(policy, GetParam().policy);
    EXPECT_EQ(pull, GetParam().pull);
    EXPECT_EQ(NVC_Event_GetCap(cam.d.dev, nullptr, &pull), -1);
    EXPECT_EQ(NVC_Event_GetCap(cam.d.dev, &policy, nullptr), -1);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventCaps,
    ::testing::Values(CapCase{QJsonObject{{"WSSubscriptionPolicySupport", "true"}, {"WSPullPointSupport", "true"}},
                              true, true},
                      CapCase{QJsonObject{{"WSSubscriptionPolicySupport", "1"}}, true, false},
                      CapCase{QJsonObject{{"WSPullPointSupport", "false"}}, false, false}, CapCase{QJsonObject{}, false, false}));

// The device service's form of the question, asked at the event address of
// a camera that serves both services at one path (the event address told
// from the device's own by its query).
struct TdsCapCase {
    const char *name;
    QJsonObject faults;
    bool withEventService;
    bool policyBefore, pullBefore;
    int result; // 0, -1, or 1 for any other failure
    bool policy, pull;
};

void PrintTo(const TdsCapCase &c, std::ostream *os)
{
    *os << c.name;
}

class EventCapsDeviceForm : public ::testing::TestWithParam<TdsCapCase> {};

TEST_P(EventCapsDeviceForm, answers_false_and_keeps_the_outputs_on_failure)
{
    const TdsCapCase &c = GetParam();
    SimCamera cam(QJsonObject{{"events_path", "onvif/device_service?service=events"}, {"faults", c.faults}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_NE(cam.d.dev->services, nullptr);
    ASSERT_NE(cam.d.dev->services->events, nullptr);
    if (!c.withEventService)
        cam.d.dev->services->events->address[0] = 0;
    bool policy = c.policyBefore, pull = c.pullBefore;
    const int rc = NVC_Event_GetCap_tds(cam.d.dev, &policy, &pull);
    if (c.result == 1)
        EXPECT_GT(rc, 0);
    else
        EXPECT_EQ(rc, c.result);
    EXPECT_EQ(policy, c.policy);
    EXPECT_EQ(pull, c.pull);

    const QList<QJsonObject> asked = cam.sim.requests(QStringLiteral("GetServiceCapabilities"));
    if (c.withEventService) {
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last().value(QStringLiteral("service")).toString(), QStringLiteral("tds"));
        EXPECT_EQ(asked.last().value(QStringLiteral("path")).toString(),
                  QStringLiteral("/onvif/device_service?service=events"));
    } else {
        EXPECT_TRUE(asked.isEmpty());
    }
    // Both outputs are required: nothing is asked or written without one.
    policy = pull = true;
    EXPECT_EQ(NVC_Event_GetCap_tds(cam.d.dev, nullptr, &pull), -1);
    EXPECT_EQ(NVC_Event_GetCap_tds(cam.d.dev, &policy, nullptr), -1);
    EXPECT_TRUE(policy && pull);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetServiceCapabilities")).size(), asked.size());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventCapsDeviceForm,
    ::testing::Values(
        // The camera refuses the event service's form and answers the device service's.
        TdsCapCase{"answered", QJsonObject{{"tev:GetServiceCapabilities", "500"}}, true, true, true, 0, false, false},
        TdsCapCase{"refused", QJsonObject{{"tds:GetServiceCapabilities", "500"}}, true, true, false, 1, true, false},
        TdsCapCase{"cut_reply", QJsonObject{{"tds:GetServiceCapabilities", "cut"}}, true, false, true, 1, false, true},
        TdsCapCase{"no_event_service", QJsonObject{}, false, true, true, -1, false, false}),
    [](const ::testing::TestParamInfo<TdsCapCase> &info) { return std::string(info.param.name); });

// The event properties: one request at the event service, the reply's topic
// set and dialects are read past; the status is the camera's answer.
struct PropertiesCase {
    const char *name;
    QJsonObject config;
    bool withEventService;
    int result; // 0, -1, or 1 for the runtime's code of a failure
    bool asked;
};

void PrintTo(const PropertiesCase &c, std::ostream *os)
{
    *os << c.name;
}

class EventProperties : public ::testing::TestWithParam<PropertiesCase> {};

TEST_P(EventProperties, are_asked_at_the_event_service)
{
    const PropertiesCase &c = GetParam();
    SimCamera cam(c.config, false);
    ASSERT_NE(cam.d.dev, nullptr);
    if (!c.withEventService)
        cam.d.dev->services->events->address[0] = 0;
    const int rc = NVC_Get_Event_Properties(cam.d.dev);
    if (c.result == 1)
        EXPECT_GT(rc, 0);
    else
        EXPECT_EQ(rc, c.result);
    const QList<QJsonObject> asked = cam.sim.requests(QStringLiteral("GetEventProperties"));
    EXPECT_EQ(!asked.isEmpty(), c.asked);
    if (!asked.isEmpty()) {
        EXPECT_EQ(asked.last().value(QStringLiteral("service")).toString(), QStringLiteral("tev"));
        EXPECT_EQ(asked.last().value(QStringLiteral("path")).toString(), QStringLiteral("/onvif/events"));
    }
    EXPECT_EQ(NVC_Get_Event_Properties(nullptr), -1);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventProperties,
    ::testing::Values(
        PropertiesCase{"answered", QJsonObject{}, true, 0, true},
        PropertiesCase{"with_digest", QJsonObject{{"auth", "digest"}}, true, 0, true},
        PropertiesCase{"with_the_token_only", QJsonObject{{"auth", "wsse"}}, true, 0, true},
        PropertiesCase{"refused", QJsonObject{{"faults", QJsonObject{{"GetEventProperties", "500"}}}}, true, 1, true},
        PropertiesCase{"cut_reply", QJsonObject{{"faults", QJsonObject{{"GetEventProperties", "cut"}}}}, true, 1, true},
        PropertiesCase{"no_event_service", QJsonObject{}, false, -1, false}),
    [](const ::testing::TestParamInfo<PropertiesCase> &info) { return std::string(info.param.name); });

TEST(EventsSubscription, renew_and_synchronization_point_use_the_subscription)
{
    Subscribed cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    const QString address = QLatin1String(cam.d.dev->subscriptionAddress);
    ASSERT_EQ(NVC_Event_Renew(cam.d.dev, 0), 0);
    ASSERT_EQ(NVC_Event_Renew(cam.d.dev, 90), 0);
    ASSERT_EQ(NVC_Event_SetSynchronizationPoint(cam.d.dev), 0);
    const QList<QJsonObject> renews = cam.sim.requests(QStringLiteral("Renew"));
    ASSERT_EQ(renews.size(), 2);
    EXPECT_EQ(OnvifSim::value(renews[0], QStringLiteral("TerminationTime")), QStringLiteral("PT0S"));
    EXPECT_EQ(OnvifSim::value(renews[1], QStringLiteral("TerminationTime")), QStringLiteral("PT90S"));
    EXPECT_EQ(renews[0].value(QStringLiteral("path")).toString(), QStringLiteral("/onvif/pullpoint/1"));
    EXPECT_EQ(renews[0].value(QStringLiteral("wsa_to")).toString(), address);
    EXPECT_EQ(cam.last("SetSynchronizationPoint").value(QStringLiteral("path")).toString(),
              QStringLiteral("/onvif/pullpoint/1"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    // After Unsubscribe there is nothing to renew: no traffic.
    ASSERT_EQ(NVC_Event_UnSubscribe(cam.d.dev), 0);
    const int before = cam.sim.requests().size();
    EXPECT_EQ(NVC_Event_Renew(cam.d.dev, 0), -1);
    EXPECT_EQ(NVC_Event_SetSynchronizationPoint(cam.d.dev), -1);
    EXPECT_EQ(cam.sim.requests().size(), before);
}

// A camera that keeps WS-BaseNotification time on the real clock, granting
// at most maxLife seconds and raising no events of its own.
QJsonObject timedCamera(int maxLife)
{
    return QJsonObject{{"timed_events", QJsonObject{{"max_life", maxLife}, {"period", 100000}}}};
}

TEST(EventsTimed, granted_life_is_kept_and_a_renewal_with_no_time_ends_the_subscription)
{
    SimCamera cam(timedCamera(45), false);
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), 0);
    EXPECT_EQ(cam.d.dev->subscriptionSeconds, 45);
    EXPECT_EQ(NVC_Event_Renew(cam.d.dev, 30), 0);
    // PT0S ends the subscription at once: the next renewal finds none.
    EXPECT_EQ(NVC_Event_Renew(cam.d.dev, 0), 0);
    EXPECT_NE(NVC_Event_Renew(cam.d.dev, 30), 0);
    // The camera no longer knows it; the record forgets it all the same.
    EXPECT_NE(NVC_Event_UnSubscribe(cam.d.dev), 0);
    EXPECT_EQ(cam.d.dev->subscriptionSeconds, 0);

    KvNet_EvnetInfo_s info{};
    info.terminationSeconds = 1000;
    std::strcpy(info.localIp, "127.0.0.1");
    info.localPort = 9;
    ASSERT_EQ(NVC_Event_SubscribeProcess(cam.d.dev, &info), 0);
    EXPECT_EQ(cam.d.dev->subscriptionSeconds, 45); // asked 1000, granted 45
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(EventsTimed, an_empty_pull_waits_out_the_timeout_without_failing)
{
    SimCamera cam(timedCamera(60), false);
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), 0);
    soap *context = nullptr;
    char *endpoint = nullptr;
    ASSERT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &context, &endpoint), 0);
    Pulled p;
    // The camera answers only when the Timeout has passed.
    EXPECT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, context, endpoint, 1500, 5, collect, &p), 0);
    NVC_Event_PullMsg_DestroySoap(&context, &endpoint);
    EXPECT_EQ(p.nullCalls, 0);
    EXPECT_TRUE(p.messages.empty());
}

} // namespace

namespace {

struct SubscribeCase {
    const char *reference; // the simulator's kind of reply
    int seconds;
    int result;
    const char *stored;      // the subscription address afterwards
    const char *termination; // null: left out
};

class Subscribe : public ::testing::TestWithParam<SubscribeCase> {};

TEST_P(Subscribe, stores_the_reference_address)
{
    const SubscribeCase &c = GetParam();
    SimCamera cam(QJsonObject{{"subscribe_ref", c.reference}}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    strcpy(cam.d.dev->subscriptionAddress, "http://old");
    KvNet_EvnetInfo_s info{};
    info.terminationSeconds = c.seconds;
    strcpy(info.localIp, "127.0.0.9");
    info.localPort = 8123;
    EXPECT_EQ(NVC_Event_SubscribeProcess(cam.d.dev, &info), c.result);
    EXPECT_STREQ(cam.d.dev->subscriptionAddress, c.stored);
    const QJsonObject req = cam.last("Subscribe");
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("ConsumerReference/Address")),
              QStringLiteral("http://127.0.0.9:8123/onvif_notify_server"));
    if (c.termination)
        EXPECT_EQ(OnvifSim::value(req, QStringLiteral("InitialTerminationTime")), QLatin1String(c.termination));
    else
        EXPECT_FALSE(req.value(QStringLiteral("values")).toObject().contains(QStringLiteral("InitialTerminationTime")));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Subscribe,
    ::testing::Values(SubscribeCase{"address", 1000, 0, "http://10.0.0.5:8080/onvif/subscription/2", "PT1000S"},
                      SubscribeCase{"foreign", 0, 0, "http://10.0.0.5:8080/onvif/subscription/3", nullptr},
                      // The address is the text of the child, never a namespace or attribute that reads "http".
                      SubscribeCase{"foreign_http_namespace", 0, 0, "http://10.0.0.5:8080/onvif/subscription/4",
                                    nullptr},
                      SubscribeCase{"none", -3, -1, "http://old", nullptr}));

TEST(Subscribe, without_info_or_service_sends_nothing)
{
    SimCamera cam(QJsonObject{}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    EXPECT_EQ(NVC_Event_SubscribeProcess(cam.d.dev, nullptr), -1);
    KvNet_EvnetInfo_s info{};
    EXPECT_EQ(NVC_Event_SubscribeProcess(nullptr, &info), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("Subscribe")).isEmpty());
}

} // namespace

namespace {

// A pull point address that fills its field (as wide as a stream URI) is
// taken whole; a longer one is no subscription (a cut one would pull from
// another path): the call fails, saying the address is too long, and no pull
// goes out. A pull goes to the path on the client's host, as far as that URL
// fits its field whole.
TEST(EventsPull, a_subscription_address_is_taken_whole_or_not_at_all)
{
    const std::string host = "http://10.0.0.5:8080/";
    for (const size_t length : {size_t(200), size_t(256), size_t(300), size_t(1000), size_t(1023), size_t(1024),
                                size_t(1100)}) {
        const QString path = QStringLiteral("onvif/") + QString(int(length - host.size() - 6), QLatin1Char('p'));
        SimCamera cam(QJsonObject{{"pullpoint_path", path}}, false);
        ASSERT_NE(cam.d.dev, nullptr);
        const bool fits = length < sizeof(cam.d.dev->subscriptionAddress);
        EXPECT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 0), fits ? 0 : kNvcAddressTooLong) << length;
        EXPECT_EQ(std::string(cam.d.dev->subscriptionAddress), fits ? host + path.toStdString() : std::string())
            << length;
        const std::string here = "http://127.0.0.1:" + std::to_string(cam.sim.port()) + "/";
        const bool urlFits = length - host.size() + here.size() < size_t(kNvcUriBytes);
        std::vector<std::string> texts;
        NVC_Event_PullMsg(cam.d.dev, 1000, 5, collectText, &texts);
        EXPECT_EQ(cam.sim.requests(QStringLiteral("PullMessages")).size(), fits && urlFits ? 1 : 0) << length;
    }
}

struct ReferenceCase {
    bool push;
    const char *style; // how the camera writes its reference parameters (onvif_sim_events.py reference())
    const char *name;
};

class ReferenceParameters : public ::testing::TestWithParam<ReferenceCase> {};

// A camera that names its subscriptions by reference parameters under one
// shared address: every request to the subscription echoes them as headers
// marked wsa:IsReferenceParameter="true", with wsa:To the address as handed
// out, each with the namespaces it was read in (also those its reply
// declared further out); the camera finds the subscription, pulls give its
// messages, and the Unsubscribe ends it.
TEST_P(ReferenceParameters, are_echoed_in_every_request_to_the_subscription)
{
    const ReferenceCase &c = GetParam();
    SimCamera cam(QJsonObject{{"timed_events", QJsonObject{{"reference_parameters", c.style}, {"period", 0.2}}}},
                  false);
    ASSERT_NE(cam.d.dev, nullptr);
    if (c.push) {
        KvNet_EvnetInfo_s info{};
        info.terminationSeconds = 60;
        strcpy(info.localIp, "127.0.0.1");
        info.localPort = 9; // nothing listens: only the subscription's own requests count here
        ASSERT_EQ(NVC_Event_SubscribeProcess(cam.d.dev, &info), 0);
        EXPECT_EQ(NVC_Event_SetSynchronizationPoint(cam.d.dev), 0);
    } else {
        ASSERT_EQ(NVC_Event_PullPointSubscription(cam.d.dev, 60), 0);
        EXPECT_EQ(NVC_Event_SetSynchronizationPoint(cam.d.dev), 0);
        Pulled p;
        soap *ctx = nullptr;
        char *endpoint = nullptr;
        ASSERT_EQ(NVC_Event_PullMsg_CreateSoap(cam.d.dev, &ctx, &endpoint), 0);
        EXPECT_EQ(NVC_Event_PullMsg_Method(cam.d.dev, ctx, endpoint, 5000, 5, collect, &p), 0);
        NVC_Event_PullMsg_DestroySoap(&ctx, &endpoint);
        EXPECT_FALSE(p.messages.empty());
    }
    const std::string address = cam.d.dev->subscriptionAddress;
    EXPECT_EQ(address, "http://10.0.0.5:8080/onvif/events/manager");
    EXPECT_EQ(NVC_Event_Renew(cam.d.dev, 60), 0);
    EXPECT_EQ(NVC_Event_UnSubscribe(cam.d.dev), 0);
    const QList<QJsonObject> refs = cam.sim.ofKind("reference");
    ASSERT_GE(refs.size(), c.push ? 3 : 4);
    for (const QJsonObject &r : refs) {
        EXPECT_TRUE(r.value(QStringLiteral("marked")).toBool()) << r.value(QStringLiteral("op")).toString().toStdString();
        EXPECT_EQ(r.value(QStringLiteral("to")).toString().toStdString(), address);
    }
    EXPECT_TRUE(cam.sim.ofKind("unknown_subscription").isEmpty());
    EXPECT_EQ(cam.sim.ofKind("unsubscribed").size(), 1);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceParameters,
                         ::testing::Values(ReferenceCase{false, "element", "pull_point"},
                                           ReferenceCase{true, "element", "push"},
                                           ReferenceCase{false, "response", "pull_point_prefix_declared_outside"},
                                           ReferenceCase{true, "response", "push_prefix_declared_outside"},
                                           ReferenceCase{false, "default", "pull_point_default_namespace"},
                                           ReferenceCase{true, "attribute", "push_vendor_attribute"}),
                         [](const ::testing::TestParamInfo<ReferenceCase> &i) { return std::string(i.param.name); });

} // namespace
