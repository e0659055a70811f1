// The WS-Addressing header of every request of every service the client
// speaks, with the WS-Security header beside it: one row per service, each
// against a camera that asks for HTTP Digest and the UsernameToken on every
// request (so that every request is answered to a challenge as well). The
// simulator logs the header it read and whether the action is the one the
// published definitions bind to the operation; in its strict mode it refuses
// a request whose header lacks a part or names another action.
#include "OnvifSim.h"

#include "onvif/onvif_ptz.h"
#include "onvif/onvif_search.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUrl>

#include <cstring>
#include <functional>
#include <string>

namespace addressing_test {

struct Row {
    const char *name;
    // Operations the call must have sent (each logged at least once).
    std::vector<const char *> ops;
    std::function<void(NVC_Dev_s *)> call;
};

class Addressing : public ::testing::TestWithParam<Row> {};

// Operations sent to a subscription's own address, whose wsa:To is that
// address as the camera handed it out.
bool toSubscription(const QString &op)
{
    return op == "PullMessages" || op == "Renew" || op == "Unsubscribe" || op == "SetSynchronizationPoint";
}

TEST_P(Addressing, every_request_names_its_wsdl_action_a_fresh_message_id_its_address_and_carries_the_token)
{
    const Row &row = GetParam();
    SimCamera cam(QJsonObject{{"auth", "digest+wsse"}, {"media2", true}});
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    if (cam.d.dev->profiles)
        strcpy(cam.d.dev->profiles[0].vacToken, "VAC_0");
    row.call(cam.d.dev);

    QSet<QString> sent;
    QSet<QString> messageIds;
    const QString own = QStringLiteral("127.0.0.1:%1").arg(cam.sim.port());
    int requests = 0;
    for (const QJsonObject &o : cam.sim.requests()) {
        if (o.value(QStringLiteral("kind")).toString() != QLatin1String("request"))
            continue;
        ++requests;
        const QString op = o.value(QStringLiteral("op")).toString();
        const std::string where = op.toStdString() + " at " + o.value(QStringLiteral("path")).toString().toStdString();
        sent << op;
        const QJsonObject wsa = o.value(QStringLiteral("wsa")).toObject();
        EXPECT_FALSE(wsa.value(QStringLiteral("action")).toString().isEmpty()) << where;
        EXPECT_TRUE(wsa.value(QStringLiteral("wsdl_action")).toBool())
            << where << ": " << wsa.value(QStringLiteral("action")).toString().toStdString();
        const QString id = wsa.value(QStringLiteral("message_id")).toString();
        EXPECT_TRUE(id.startsWith(QLatin1String("urn:uuid:"))) << where << ": " << id.toStdString();
        EXPECT_FALSE(messageIds.contains(id)) << where << ": " << id.toStdString() << " sent twice";
        messageIds << id;
        EXPECT_EQ(wsa.value(QStringLiteral("reply_to")).toString(),
                  QStringLiteral("http://www.w3.org/2005/08/addressing/anonymous"))
            << where;
        const QUrl to(wsa.value(QStringLiteral("to")).toString());
        EXPECT_EQ(to.path(), o.value(QStringLiteral("path")).toString()) << where;
        if (!toSubscription(op))
            EXPECT_EQ(QStringLiteral("%1:%2").arg(to.host()).arg(to.port()), own) << where;
        // Digest and the token on every accepted request; the first refused
        // try of each request has neither (no credentials before a challenge).
        if (o.value(QStringLiteral("auth_ok")).toBool()) {
            EXPECT_TRUE(o.contains(QStringLiteral("wsse"))) << where;
            EXPECT_EQ(o.value(QStringLiteral("authorization_scheme")).toString(), QStringLiteral("Digest")) << where;
        }
    }
    EXPECT_GT(requests, 0);
    for (const char *op : row.ops)
        EXPECT_TRUE(sent.contains(QLatin1String(op))) << op << " not sent";
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

void device(NVC_Dev_s *dev)
{
    KvNet_DevInfo_s info{};
    EXPECT_EQ(NVC_Get_DeviceInfo(dev, &info), 0);
}
void media(NVC_Dev_s *dev) { EXPECT_EQ(NVC_GetStreamUriNew(dev), 0); }
void media2(NVC_Dev_s *dev) { EXPECT_EQ(NVC_Get_Profiles2(dev), 0); }
void ptz(NVC_Dev_s *dev)
{
    KvNet_Ptz_Ctl_s c{};
    c.enPtzCmd = 10; // to a preset
    strcpy(c.token, "3");
    EXPECT_EQ(NVC_Control_PTZ_Operation(dev, &c), 0);
}
void imaging(NVC_Dev_s *dev)
{
    KvNet_ImagingColor_s c{};
    EXPECT_EQ(NVC_Get_ImagingColorInfo(dev, &c), 0);
}
void events(NVC_Dev_s *dev)
{
    bool policy = false;
    bool pull = false;
    EXPECT_EQ(NVC_Event_GetCap(dev, &policy, &pull), 0);
    ASSERT_EQ(NVC_Event_PullPointSubscription(dev, 60), 0);
    EXPECT_EQ(NVC_Event_SetSynchronizationPoint(dev), 0);
    EXPECT_EQ(NVC_Event_PullMsg(dev, 1000, 10, [](const char *, int, void *, int, void *) {}, nullptr), 0);
    EXPECT_EQ(NVC_Event_Renew(dev, 60), 0);
    EXPECT_EQ(NVC_Event_UnSubscribe(dev), 0);
}
void search(NVC_Dev_s *dev)
{
    ASSERT_EQ(NVC_FindRecordings(dev), 0);
    EXPECT_EQ(NVC_GetRecordResults(dev), 0);
}
void replay(NVC_Dev_s *dev)
{
    search(dev);
    KvNetNewQueryRecordParamEx_t query{};
    EXPECT_EQ(NVC_QueryRemotePlayback(dev, &query), 0);
}
void recording(NVC_Dev_s *dev) { EXPECT_EQ(NVC_ExportRecordData(dev, 1796083200, 1797329045, "MP4"), 0); }
void analytics(NVC_Dev_s *dev)
{
    t_Motion_alarm_s m{};
    t_VideoCover_Alarm_s t{};
    EXPECT_EQ(NVC_Get_Rules(dev, &m, &t), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Services, Addressing,
    ::testing::Values(Row{"device", {"GetCapabilities", "GetServices", "GetDeviceInformation"}, device},
                      Row{"media", {"GetProfiles", "GetStreamUri"}, media},
                      Row{"media2", {"GetProfiles"}, media2},
                      Row{"ptz", {"GotoPreset"}, ptz},
                      Row{"imaging", {"GetImagingSettings"}, imaging},
                      Row{"events", {"GetServiceCapabilities", "CreatePullPointSubscription", "SetSynchronizationPoint",
                                     "PullMessages", "Renew", "Unsubscribe"},
                          events},
                      Row{"search", {"FindRecordings", "GetRecordingSearchResults"}, search},
                      Row{"replay", {"GetReplayUri"}, replay},
                      Row{"recording", {"ExportRecordedData"}, recording},
                      Row{"analytics", {"GetRules"}, analytics}),
    [](const ::testing::TestParamInfo<Row> &i) { return std::string(i.param.name); });

} // namespace addressing_test
