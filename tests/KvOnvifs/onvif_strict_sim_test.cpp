// The strict mode of the simulated camera (tests/onvifsim/onvif_sim_strict.py)
// refuses what a camera that keeps to the published definitions refuses: a
// body that does not validate (SOAP Sender fault, HTTP 400) and an operation
// sent to an address that does not serve its service (ter:ActionNotSupported).
#include "OnvifSim.h"
#include "KvTestSupport.h"

#include "onvif/onvif_client.h"
#include "onvif/onvif_schema_echo.h"

#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const char *const kStreamSetup = "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                                 "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>";
const char *const kToken = "<trt:ProfileToken>Profile_1</trt:ProfileToken>";

// The WS-Addressing header of a request: its action, a message id, its address.
QByteArray addressing(const char *action, const char *path)
{
    return QByteArray("<e:Header><a:Action>") + action + "</a:Action><a:MessageID>urn:uuid:0f1e2d3c-0000-4000-8000-"
           "000000000001</a:MessageID><a:To>http://127.0.0.1" + path + "</a:To></e:Header>";
}

// One SOAP 1.2 request by hand; the reply's status line and body. header:
// the SOAP header as sent (null: the WS-Addressing header of action).
QByteArray post(quint16 port, const char *path, const QByteArray &body, const char *action,
                const char *header = nullptr)
{
    const QByteArray envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e:Envelope "
                                "xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
                                "xmlns:a=\"http://www.w3.org/2005/08/addressing\" "
                                "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
                                "xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
                                + (header ? QByteArray(header) : addressing(action, path)) + "<e:Body>"
                                + body + "</e:Body></e:Envelope>";
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(s.waitForConnected(kvtest::deadlineMs(10000)));
    s.write(QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\"\r\n"
            "Content-Length: " + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
    QByteArray reply;
    // The simulator closes every connection after its answer.
    while (s.state() != QAbstractSocket::UnconnectedState && s.waitForReadyRead(kvtest::deadlineMs(15000)))
        reply += s.readAll();
    return reply + s.readAll();
}

struct BodyCase {
    const char *name;
    const char *children;
    bool valid;
};

class StrictBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(StrictBody, is_validated_against_the_published_definitions)
{
    OnvifSim sim(QJsonObject{{"strict", true}});
    const QByteArray reply = post(sim.port(), "/onvif/Media",
                                  QByteArray("<trt:GetStreamUri>") + GetParam().children + "</trt:GetStreamUri>",
                                  "http://www.onvif.org/ver10/media/wsdl/GetStreamUri");
    const QList<QJsonObject> logged = sim.requests(QStringLiteral("GetStreamUri"));
    ASSERT_EQ(logged.size(), 1);
    if (GetParam().valid) {
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.constData();
        EXPECT_TRUE(sim.errors().isEmpty()) << sim.errorText();
    } else {
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 400")) << reply.constData();
        EXPECT_TRUE(reply.contains("Sender")) << reply.constData();
        EXPECT_TRUE(reply.contains("InvalidArgs")) << reply.constData();
        EXPECT_EQ(logged[0].value(QStringLiteral("refusal")).toString(), QStringLiteral("InvalidArgs"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictBody,
    ::testing::Values(BodyCase{"in_order", "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                                           "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
                                           "<trt:ProfileToken>Profile_1</trt:ProfileToken>",
                               true},
                      BodyCase{"children_swapped", "<trt:ProfileToken>Profile_1</trt:ProfileToken>"
                                                   "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                                                   "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>",
                               false},
                      BodyCase{"value_outside_its_enumeration",
                               "<trt:StreamSetup><tt:Stream>RTP-Broadcast</tt:Stream><tt:Transport>"
                               "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
                               "<trt:ProfileToken>Profile_1</trt:ProfileToken>",
                               false},
                      BodyCase{"required_child_missing", "<trt:ProfileToken>Profile_1</trt:ProfileToken>", false},
                      // A vendor element is validated like any other: refused inside a transport,
                      // whose type takes none.
                      BodyCase{"vendor_element_where_no_wildcard_takes_it",
                               "<trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                               "<tt:Protocol>RTSP</tt:Protocol><v:x xmlns:v=\"urn:vendor:x\">1</v:x></tt:Transport>"
                               "</trt:StreamSetup><trt:ProfileToken>Profile_1</trt:ProfileToken>",
                               false}),
    [](const ::testing::TestParamInfo<BodyCase> &i) { return std::string(i.param.name); });

// Where each form of an operation is served: a relay output's settings in
// the device service's form only at the device address, in the DeviceIO form
// only at the DeviceIO address; a Media request never at the device address.
struct AddressCase {
    const char *name;
    const char *path;
    const char *body;
    const char *action;
    bool refused;
};

const char *const kRelayTds = "<tds:SetRelayOutputSettings xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">"
                              "<tds:RelayOutputToken>R1</tds:RelayOutputToken><tds:Properties><tt:Mode>Bistable</tt:Mode>"
                              "<tt:DelayTime>PT1S</tt:DelayTime><tt:IdleState>open</tt:IdleState></tds:Properties>"
                              "</tds:SetRelayOutputSettings>";
const char *const kRelayTmd = "<tmd:SetRelayOutputSettings xmlns:tmd=\"http://www.onvif.org/ver10/deviceIO/wsdl\">"
                              "<tmd:RelayOutput token=\"R1\"><tt:Properties><tt:Mode>Bistable</tt:Mode>"
                              "<tt:DelayTime>PT1S</tt:DelayTime><tt:IdleState>open</tt:IdleState></tt:Properties>"
                              "</tmd:RelayOutput></tmd:SetRelayOutputSettings>";
const char *const kTdsAction = "http://www.onvif.org/ver10/device/wsdl/SetRelayOutputSettings";
const char *const kTmdAction = "http://www.onvif.org/ver10/deviceIO/wsdl/SetRelayOutputSettings";

struct HeaderCase {
    const char *name;
    QByteArray header;
    const char *refusal; // null: accepted
};

class StrictAddressing : public ::testing::TestWithParam<HeaderCase> {};

// WS-Addressing 1.0 SOAP binding: a request without Action, MessageID or To
// is refused, as is one whose wsa:Action is not the SOAP action or not the
// action the definitions bind to the operation.
TEST_P(StrictAddressing, refuses_a_request_without_its_addressing_header)
{
    OnvifSim sim(QJsonObject{{"strict", true}});
    const char *action = "http://www.onvif.org/ver10/media/wsdl/GetStreamUri";
    const QByteArray reply = post(sim.port(), "/onvif/Media", QByteArray("<trt:GetStreamUri>") + kStreamSetup + kToken
                                  + "</trt:GetStreamUri>", action, GetParam().header.constData());
    const QList<QJsonObject> logged = sim.requests(QStringLiteral("GetStreamUri"));
    ASSERT_EQ(logged.size(), 1) << reply.constData();
    const char *refusal = GetParam().refusal;
    EXPECT_EQ(logged[0].value(QStringLiteral("refusal")).toString(), QLatin1String(refusal ? refusal : ""))
        << reply.constData();
    EXPECT_EQ(reply.startsWith("HTTP/1.1 200"), refusal == nullptr) << reply.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Header, StrictAddressing,
    ::testing::Values(
        HeaderCase{"complete", addressing("http://www.onvif.org/ver10/media/wsdl/GetStreamUri", "/onvif/Media"), nullptr},
        HeaderCase{"no_header", "", "MessageAddressingHeaderRequired"},
        HeaderCase{"no_message_id",
                   "<e:Header><a:Action>http://www.onvif.org/ver10/media/wsdl/GetStreamUri</a:Action>"
                   "<a:To>http://127.0.0.1/onvif/Media</a:To></e:Header>",
                   "MessageAddressingHeaderRequired"},
        HeaderCase{"another_action", addressing("http://www.onvif.org/ver10/media/wsdl/GetProfiles", "/onvif/Media"),
                   "ActionMismatch"}),
    [](const ::testing::TestParamInfo<HeaderCase> &i) { return std::string(i.param.name); });

class StrictAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(StrictAddresses, serve_each_operation_at_its_services_address)
{
    OnvifSim sim(QJsonObject{{"strict", true}});
    const QByteArray reply = post(sim.port(), GetParam().path, GetParam().body, GetParam().action);
    const QList<QJsonObject> logged = sim.requests(QStringLiteral("SetRelayOutputSettings"));
    ASSERT_EQ(logged.size(), 1) << reply.constData();
    EXPECT_EQ(logged[0].value(QStringLiteral("refusal")).toString() == QLatin1String("ActionNotSupported"),
              GetParam().refused)
        << reply.constData();
    EXPECT_EQ(reply.startsWith("HTTP/1.1 500"), GetParam().refused) << reply.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Relay, StrictAddresses,
    ::testing::Values(AddressCase{"device_form_at_the_device", "/onvif/device_service", kRelayTds, kTdsAction, false},
                      AddressCase{"device_form_at_deviceio", "/onvif/deviceio", kRelayTds, kTdsAction, true},
                      AddressCase{"deviceio_form_at_the_device", "/onvif/device_service", kRelayTmd, kTmdAction, true},
                      AddressCase{"deviceio_form_at_deviceio", "/onvif/deviceio", kRelayTmd, kTmdAction, false}),
    [](const ::testing::TestParamInfo<AddressCase> &i) { return std::string(i.param.name); });

// A Media request at the device service's address is refused as a strict
// camera refuses it, and the client reports the failure; at the Media address
// the same call succeeds.
TEST(StrictAddress, an_operation_at_another_services_address_is_not_supported)
{
    OnvifSim sim(QJsonObject{{"strict", true}});
    const QByteArray body = QByteArray("<trt:GetStreamUri>") + kStreamSetup + kToken + "</trt:GetStreamUri>";
    const QByteArray reply =
        post(sim.port(), "/onvif/device_service", body, "http://www.onvif.org/ver10/media/wsdl/GetStreamUri");
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 500")) << reply.constData();
    EXPECT_TRUE(reply.contains("ActionNotSupported")) << reply.constData();
    EXPECT_TRUE(reply.contains("Receiver")) << reply.constData();

    KvNet_Onvif_t req = sim.openRequest();
    KvNet_RetVal_t ret{};
    DevCloser d{nvc_dev_open(&req, &ret)};
    ASSERT_NE(d.dev, nullptr);
    ASSERT_EQ(NVC_Get_Service(d.dev), 0);
    char media[sizeof(d.dev->services->media->address)];
    std::memcpy(media, d.dev->services->media->address, sizeof(media));
    std::memcpy(d.dev->services->media->address, d.dev->services->device->address, sizeof(media));
    EXPECT_NE(NVC_Get_profiles(d.dev), 0);
    const QList<QJsonObject> refused = sim.requests(QStringLiteral("GetProfiles"));
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.last().value(QStringLiteral("refusal")).toString(), QStringLiteral("ActionNotSupported"));

    std::memcpy(d.dev->services->media->address, media, sizeof(media));
    EXPECT_EQ(NVC_Get_profiles(d.dev), 0);
    EXPECT_EQ(sim.requests(QStringLiteral("GetProfiles")).last().value(QStringLiteral("refusal")).toString(), QString());
}

// The table by which the setters trim what they send back of a camera's
// element names, for every type it holds, the members, wildcards and
// attributes of the published definitions, in their order
// (tests/onvifsim/check_echo_table.py reads the definitions as the strict
// camera does).
TEST(StrictEchoTable, every_type_has_the_members_wildcards_and_attributes_of_the_definitions)
{
    QProcess check;
    check.start(kvtest::systemPython(), {kvtest::sourceDir() + QStringLiteral("/onvifsim/check_echo_table.py")});
    ASSERT_TRUE(check.waitForStarted(kvtest::deadlineMs(10000)));
    check.write(QByteArray::fromStdString(nvc::dom::schemaEchoTable()));
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(kvtest::programWaitMs(120000)));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

} // namespace
