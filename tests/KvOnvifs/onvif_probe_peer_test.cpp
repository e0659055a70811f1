// The WS-Discovery round trip over real multicast: the test runs itself again
// inside a private user and network namespace whose loopback carries
// multicast (nothing leaves the machine), where the simulator's responder
// answers a probe from 127.0.0.2 and the found camera is then opened.
#include "NetNamespace.h"
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const kInsideVar = "KV_ONVIF_PROBE_NETNS";

void collect(nvc_probe_item_s *item, void *user)
{
    static_cast<std::vector<nvc_probe_item_s> *>(user)->push_back(*item);
}

TEST(Probe, finds_the_cameras_that_answer_and_opens_the_one_found)
{
    if (qEnvironmentVariableIsEmpty(kInsideVar)) {
        QString output;
        int code = -1;
        const std::string name = "Probe.finds_the_cameras_that_answer_and_opens_the_one_found";
        if (!kvtest::runInsideNamespace(name, kInsideVar, output, code))
            GTEST_SKIP() << "no private network namespace here: " << output.toStdString();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // Inside the namespace: a camera on 127.0.0.2 and the discovery responder.
    OnvifSim camera(QJsonObject{}, {QStringLiteral("--host"), QStringLiteral("127.0.0.2")});
    ASSERT_NE(camera.port(), 0);
    const QString xaddr = QStringLiteral("http://127.0.0.2:%1/onvif/device_service").arg(camera.port());
    QJsonArray devices;
    devices.append(QJsonObject{{"xaddrs", xaddr},
                               {"scopes", "onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/Cam1 "
                                          "onvif://www.onvif.org/hardware/HW2 onvif://www.onvif.org/manufacturer/Acme"},
                               {"endpoint", "urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d5e"}});
    // The probing host itself and a camera known only by name are not reported.
    devices.append(QJsonObject{{"xaddrs", "http://127.0.0.1/onvif/device_service"}, {"endpoint", "urn:uuid:a-b"}});
    devices.append(QJsonObject{{"xaddrs", "http://cam.local/onvif/device_service"}, {"endpoint", "urn:uuid:c-d"}});
    devices.append(QJsonObject{{"xaddrs", "https://127.0.0.3:8443/onvif/device_service https://[::1]:8443/onvif/x"},
                               {"endpoint", "urn:uuid:e-f"}});
    // Answers coming first that declare their own entities (no SOAP message
    // carries a DTD), that are no XML or no SOAP are dropped, each alone.
    for (const char *kind : {"entity_bomb", "garbage", "not_soap"})
        devices.prepend(QJsonObject{{"xaddrs", "http://127.0.0.4/onvif/device_service"},
                                    {"endpoint", "urn:uuid:0-1"},
                                    {"hostile", kind}});
    OnvifSim responder(QJsonObject{{"devices", devices}},
                       {QStringLiteral("--discovery"), QStringLiteral("--answer-from"), QStringLiteral("127.0.0.2")});
    ASSERT_EQ(responder.port(), 3702);

    std::vector<nvc_probe_item_s> found;
    NVC_Discovery_s req{};
    strcpy(req.localAddress, "127.0.0.1");
    req.timeoutSeconds = 1;
    req.listenSeconds = 3;
    req.callback = collect;
    ASSERT_EQ(nvc_probe(&req, &found, "test"), 0);
    ASSERT_TRUE(responder.errors().isEmpty()) << responder.errors().join('\n').toStdString();
    ASSERT_EQ(responder.requests(QStringLiteral("Probe")).size(), 1);
    ASSERT_EQ(found.size(), 2u);
    const nvc_probe_item_s &cam = found[0];
    EXPECT_STREQ(cam.ipv4Address, "127.0.0.2");
    EXPECT_EQ(cam.port, camera.port());
    EXPECT_EQ(cam.https, 0);
    EXPECT_STREQ(cam.servicePath, "onvif/device_service");
    EXPECT_STREQ(cam.name, "Cam1");
    EXPECT_STREQ(cam.hardware, "HW2");
    EXPECT_STREQ(cam.manufacturer, "Acme");
    EXPECT_STREQ(cam.mac, "00-1a-2b-3c-4d-5e");
    EXPECT_STREQ(cam.tag, "test");
    EXPECT_STREQ(found[1].ipv4Address, "127.0.0.3");
    EXPECT_STREQ(found[1].ipv6Address, "::1");
    EXPECT_EQ(found[1].port, 8443);
    EXPECT_EQ(found[1].https, 1);

    KvNet_Onvif_t open{};
    strcpy(open.address, cam.ipv4Address);
    open.httpPort = uint16_t(cam.port);
    strcpy(open.deviceServicePath, cam.servicePath);
    strcpy(open.userName, "admin");
    strcpy(open.password, "secret");
    KvNet_RetVal_t ret{};
    DevCloser dev{nvc_dev_open(&open, &ret)};
    ASSERT_NE(dev.dev, nullptr) << ret.code;
    EXPECT_EQ(camera.requests(QStringLiteral("GetCapabilities")).size(), 1);
}

TEST(ProbeArgs, missing_callback_user_or_tag_is_refused)
{
    NVC_Discovery_s req{};
    std::vector<nvc_probe_item_s> found;
    EXPECT_EQ(nvc_probe(&req, &found, "test"), -1);
    req.callback = collect;
    EXPECT_EQ(nvc_probe(&req, nullptr, "test"), -1);
    EXPECT_EQ(nvc_probe(&req, &found, nullptr), -1);
    EXPECT_EQ(nvc_probe(nullptr, &found, "test"), -1);
    MVC_Probe_s work{};
    EXPECT_EQ(NVC_discovery(&work, &req, &found, nullptr), -1);
}

} // namespace
