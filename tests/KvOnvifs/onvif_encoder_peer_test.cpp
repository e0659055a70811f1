// Video encoder configurations and options over Media and Media2 against the
// simulated camera, whose configurations carry vendor elements.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Both constants are the front half of an expanded name, "{namespace}local". Adding a local name
// gives the form that configChildren is compared with, so kVendor + "Sharpen" is
// "{urn:vendor:enc}Sharpen" and can't be mistaken for a schema member with the same local name.
const QString kVendor = QStringLiteral("{urn:vendor:enc}");
const QString kTt = QStringLiteral("{http://www.onvif.org/ver10/schema}");

// Builds the simulator's settings with Media2 switched on. The extra keys are inserted afterwards,
// and an insert replaces a key that is already there, so a test can also override media2 itself.
QJsonObject config(const QJsonObject &extra = {})
{
    QJsonObject c{{"media2", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        c.insert(it.key(), it.value());
    return c;
}

// Reads one attribute of the configuration element in a recorded request. A missing key at any
// depth yields an empty object or string in Qt, so an absent attribute fails the comparison with
// the expected text and doesn't crash the test.
QString attrOf(const QJsonObject &set, const char *name)
{
    return set.value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs")).toObject().value(
        QLatin1String(name)).toString();
}

// ---- Media -----------------------------------------------------------------------------

TEST(VideoEncoder, media_getter_copies_the_configuration)
{
    SimCamera cam(config());
    ASSERT_NE(cam.d.dev, nullptr);
    Video_Enc_s enc{};
    // Index 1 and not 0: a getter that ignored the index would read the first profile, and the
    // token check below would show VEC_0 in place of VEC_1.
    enc.streamIndex = 1;
    ASSERT_EQ(NVC_Get_Video_info(cam.d.dev, &enc), 0);
    // Encoding 2 is the record's code for H264, and h264Profile 1 below is its code for Main.
    EXPECT_EQ(enc.encoding, 2);
    EXPECT_EQ(enc.width, 1920);
    EXPECT_EQ(enc.height, 1080);
    EXPECT_EQ(enc.frameRateLimit, 25);
    EXPECT_EQ(enc.bitrateLimit, 4096);
    EXPECT_FLOAT_EQ(enc.quality, 4.0f);
    EXPECT_EQ(enc.govLength, 50);
    EXPECT_EQ(enc.h264Profile, 1);
    // This stands before the stream getter is called, so that last() still means the request made
    // by the getter above.
    EXPECT_EQ(OnvifSim::value(cam.sim.requests(QStringLiteral("GetVideoEncoderConfiguration")).last(),
                              QStringLiteral("ConfigurationToken")),
              QStringLiteral("VEC_1"));

    // The other record type must give the same numbers for the same configuration. Its
    // encodingType uses the same code, 2 for H264, and its fields are unsigned, hence the u
    // suffixes.
    KvNet_VideoStream_s stream{};
    stream.streamIndex = 1;
    ASSERT_EQ(NVC_Get_VideoStreamInfo(cam.d.dev, &stream), 0);
    EXPECT_EQ(stream.frameRate, 25u);
    EXPECT_EQ(stream.bitrate, 4096u);
    EXPECT_EQ(stream.encodingType, 2u);
    EXPECT_EQ(stream.govLength, 50u);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// One pair of texts as a camera writes them, and the codes they must read as. Encodings: JPEG 0,
// MPEG4 1, H264 2, H265 3, other text 0xFFFF. Profiles: Baseline 0, Main and Extended 1, High 2,
// other text 0.
struct EncodingCase {
    const char *encoding;
    const char *profile;
    uint16_t wantEncoding;
    uint8_t wantProfile;
};

class MediaEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(MediaEncoding, maps_encoding_and_h264_profile)
{
    const EncodingCase &c = GetParam();
    // The part before the bar holds the configuration's attributes, the part after it the child
    // elements. QString::arg replaces only a percent sign followed by a number, so "%(tok)s"
    // passes through untouched for the simulator to fill in.
    const QString vec = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:Encoding>%1</tt:Encoding><tt:Quality>3</tt:Quality>"
                                       "<tt:H264><tt:GovLength>10</tt:GovLength><tt:H264Profile>%2</tt:H264Profile>"
                                       "</tt:H264>")
                            .arg(QLatin1String(c.encoding), QLatin1String(c.profile));
    // The override is keyed by configuration token. The zeroed record below asks for stream index
    // 0, whose configuration is VEC_0.
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", vec}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Video_Enc_s enc{};
    enc.width = 77; // no Resolution in the reply: kept
    ASSERT_EQ(NVC_Get_Video_info(cam.d.dev, &enc), 0);
    EXPECT_EQ(enc.encoding, c.wantEncoding);
    EXPECT_EQ(enc.h264Profile, c.wantProfile);
    EXPECT_EQ(enc.width, 77);
}

// Extended has no code of its own and reads as 1, like Main. An unknown profile falls to 0, the
// same as Baseline, while an unknown encoding gets 0xFFFF, so that it can't pass for JPEG, which
// is 0.
INSTANTIATE_TEST_SUITE_P(Cases, MediaEncoding,
                         ::testing::Values(EncodingCase{"JPEG", "Baseline", 0, 0}, EncodingCase{"MPEG4", "Main", 1, 1},
                                           EncodingCase{"H264", "Extended", 2, 1},
                                           EncodingCase{"H264", "High", 2, 2},
                                           EncodingCase{"H265", "Odd", 3, 0}, // as many H.265 cameras write it
                                           EncodingCase{"MPV4-ES", "Odd", 0xFFFF, 0}));

// A configuration nested far past any real one (it is read whole, vendor
// members included, to be sent back): refused with the runtime's status, no
// crash, nothing sent back, and the record works on.
TEST(MediaEncodingHostile, a_configuration_nested_past_any_real_one_is_refused)
{
    SimCamera cam(config({{"faults", QJsonObject{{"GetVideoEncoderConfiguration", "deep_inner"}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Video_Enc_s enc{};
    // A marker value: it must survive the failed read, which shows that the record isn't partly
    // filled before the reply has been accepted.
    enc.width = 77;
    EXPECT_NE(NVC_Get_Video_info(cam.d.dev, &enc), 0);
    EXPECT_EQ(enc.width, 77);
    // The setter has to read the configuration before it can send it back, so the same fault stops
    // it at the read. The empty request list below proves that it gives up there and doesn't send
    // an element made from the record alone.
    KvNet_VideoStream_s stream{};
    stream.width = 640;
    stream.height = 360;
    EXPECT_NE(NVC_Set_VideoStreamInfo(cam.d.dev, &stream), 0);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetVideoEncoderConfiguration")).isEmpty());
    // A different call on the same handle must still succeed after the two failures.
    EXPECT_EQ(NVC_Get_profiles(cam.d.dev), 0);
}

// Every setter sends the device's element back: the members it does not
// carry (GuaranteedFrameRate, SessionTimeout, Multicast) and the vendor
// elements come back unchanged and in order, also after a Digest retry.
struct SetterCase {
    const char *name;
    // A std::function hides which record type a setter takes, so one test body can drive the
    // setters of both services.
    std::function<int(NVC_Dev_s *)> set;
    // Selects the expected service prefix, the expected member order, and where
    // GuaranteedFrameRate is looked for: an attribute in Media2, an element in Media.
    bool media2;
    const char *changedPath; // a value the setter changed
    const char *changedValue;
};

class SetterKeepsTheElement : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SetterKeepsTheElement, vendor_elements_and_unknown_members_come_back_in_order)
{
    const SetterCase &c = GetParam();
    // With Digest a request can go out twice, first refused with a challenge and then repeated
    // with credentials. The checks below look at the last one sent, so they cover an element that
    // had to be written again.
    SimCamera cam(config({{"auth", "digest"}}));
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(c.set(cam.d.dev), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(set.value(QStringLiteral("service")).toString(), QLatin1String(c.media2 ? "tr2" : "trt"));
    // The order is part of the check, because the schema defines these members as a sequence, and
    // the two services differ. Media has Quality before RateControl and Multicast near the end;
    // Media2 has Multicast before Quality and no H264 part, since its GOP length and profile are
    // attributes of the configuration.
    const QStringList want =
        c.media2 ? QStringList{kTt + "Name", kTt + "UseCount", kTt + "Encoding", kTt + "Resolution",
                               kTt + "RateControl", kTt + "Multicast", kTt + "Quality", kVendor + "Sharpen",
                               kVendor + "Roi"}
                 : QStringList{kTt + "Name", kTt + "UseCount", kTt + "Encoding", kTt + "Resolution", kTt + "Quality",
                               kTt + "RateControl", kTt + "H264", kTt + "Multicast", kTt + "SessionTimeout",
                               kTt + "GuaranteedFrameRate", kVendor + "Sharpen", kVendor + "Roi"};
    EXPECT_EQ(SimCamera::configChildren(set), want);
    // The paths use local names only, so a vendor element is found like a schema member. The
    // namespace has already been checked by the list comparison above.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Sharpen")), QStringLiteral("3"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Roi/Zone")), QStringLiteral("1"));
    // This is a plain substring search in the configuration's XML: it shows that the vendor
    // attribute is still there, not which element carries it.
    EXPECT_TRUE(set.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString().contains(
        QStringLiteral("mode=\"auto\"")));
    if (c.media2) {
        EXPECT_EQ(attrOf(set, "GuaranteedFrameRate"), QStringLiteral("true"));
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Port")), QStringLiteral("5000"));
    } else {
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/GuaranteedFrameRate")), QStringLiteral("true"));
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/SessionTimeout")), QStringLiteral("PT60S"));
    }
    EXPECT_EQ(attrOf(set, "token"), QLatin1String(c.media2 ? "VEC_0" : "VEC_0"));
    // Guards against a setter that passes the checks above merely by echoing the camera's element:
    // the value from the record must have gone in as well.
    EXPECT_EQ(OnvifSim::value(set, QLatin1String(c.changedPath)), QLatin1String(c.changedValue));
    EXPECT_TRUE(set.value(QStringLiteral("auth_ok")).toBool());
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// Shared by the two suites below, the plain camera and the marked one. Each entry picks a value
// that differs from the camera's own, so that changedPath really shows a change.
const SetterCase kEncoderSetters[] = {
    SetterCase{"Set_Video_info",
               [](NVC_Dev_s *dev) {
                   // Positional initialisation, so the values must follow the field order: stream
                   // index, encoding, width, height, frame rate, bit rate, quality, GOP length,
                   // H.264 profile. The closing 2 is what has to appear as "High", where the
                   // camera had Main.
                   Video_Enc_s e{0, 2, 1280, 720, 15, 2048, 5.0f, 30, 2};
                   return NVC_Set_Video_info(dev, &e);
               },
               false, "Configuration/H264/H264Profile", "High"},
    SetterCase{"Set_VideoStreamInfo",
               [](NVC_Dev_s *dev) {
                   // encodingType stays 0 here, which is the code for JPEG in the encoder record.
                   // StreamSetPersistence below shows that a zero in this record doesn't turn an
                   // H264 camera into a JPEG one.
                   KvNet_VideoStream_s s{};
                   s.width = 640;
                   s.height = 360;
                   s.frameRate = 12;
                   s.bitrate = 512;
                   s.quality = 2.0f;
                   return NVC_Set_VideoStreamInfo(dev, &s);
               },
               false, "Configuration/RateControl/BitrateLimit", "512"},
    SetterCase{"Set_H265VideoStreamInfo",
               [](NVC_Dev_s *dev) {
                   KvNet_VideoStream_s s{};
                   s.width = 1280;
                   s.height = 720;
                   s.frameRate = 20;
                   s.bitrate = 1024;
                   // The encoding sent follows this field and not the setter's name: the camera's
                   // Media2 configuration is H265, and code 2 has to go out as H264.
                   s.encodingType = 2;
                   s.quality = 3.0f;
                   return NVC_Set_H265VideoStreamInfo(dev, &s);
               },
               true, "Configuration/Encoding", "H264"}};

// The last argument names each instance after its case. GoogleTest needs such names to be unique
// and made of letters, digits and underscores, which is why the case names look like identifiers.
INSTANTIATE_TEST_SUITE_P(Setters, SetterKeepsTheElement, ::testing::ValuesIn(kEncoderSetters),
                         [](const ::testing::TestParamInfo<SetterCase> &i) { return std::string(i.param.name); });

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its configuration: each setter sends
// them only where the schema's types take them (after the configuration's and
// the multicast's members; in Media2 also after the resolution's and the rate
// control's; attributes where a type takes any), and a camera that keeps to
// the schema takes the set. Each vendor element and attribute has a name of
// its own.
const char *const kMarkedVec1 =
    "token=\"%(tok)s\" v:aRoot=\"1\" uRoot=\"1\"|<tt:Name>VideoEncoder</tt:Name><v:eTop>1</v:eTop>"
    "<tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>"
    "<tt:Resolution uResolution=\"1\"><tt:Width>1920</tt:Width><v:eResolution>1</v:eResolution>"
    "<tt:Height>1080</tt:Height></tt:Resolution><tt:Quality>4</tt:Quality>"
    "<tt:RateControl><tt:FrameRateLimit>25</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval>"
    "<tt:BitrateLimit>4096</tt:BitrateLimit><v:eRateControl>1</v:eRateControl></tt:RateControl>"
    "<tt:MPEG4><tt:GovLength>30</tt:GovLength><tt:Mpeg4Profile>SP</tt:Mpeg4Profile><v:eMpeg4>1</v:eMpeg4></tt:MPEG4>"
    "<tt:H264><tt:GovLength>50</tt:GovLength><v:eH264>1</v:eH264><tt:H264Profile>Main</tt:H264Profile></tt:H264>"
    "<tt:Multicast v:aMulticast=\"1\"><tt:Address uAddress=\"1\"><tt:Type>IPv4</tt:Type>"
    "<tt:IPv4Address>239.0.0.1</tt:IPv4Address><v:eAddress>1</v:eAddress></tt:Address>"
    "<v:eMulticastEarly>1</v:eMulticastEarly><tt:Port>5000</tt:Port><tt:TTL>1</tt:TTL>"
    "<tt:AutoStart>false</tt:AutoStart><v:eMulticast>1</v:eMulticast></tt:Multicast>"
    "<tt:SessionTimeout>PT60S</tt:SessionTimeout><v:eLast>1</v:eLast><eBare>1</eBare>";
// The Media2 counterpart. The first letter of a marker tells its kind: e for an element, a for an
// attribute in the vendor namespace, u for an attribute without a namespace. "Early" marks an
// element standing between schema members and not after them. A new marker must also be added to
// the lists in the test below.
const char *const kMarkedVec2 =
    "token=\"%(tok)s\" GovLength=\"60\" Profile=\"Main\" v:aRoot=\"1\" uRoot=\"1\"|"
    "<tt:Name>VideoEncoder2</tt:Name><v:eTop>1</v:eTop><tt:UseCount>1</tt:UseCount><tt:Encoding>H265</tt:Encoding>"
    "<tt:Resolution v:aResolution=\"1\"><tt:Width>2560</tt:Width><v:eResolutionEarly>1</v:eResolutionEarly>"
    "<tt:Height>1440</tt:Height><v:eResolution>1</v:eResolution></tt:Resolution>"
    "<tt:RateControl ConstantBitRate=\"true\" uRateControl=\"1\"><tt:FrameRateLimit>25</tt:FrameRateLimit>"
    "<v:eRateControlEarly>1</v:eRateControlEarly><tt:BitrateLimit>6144</tt:BitrateLimit>"
    "<v:eRateControl>1</v:eRateControl></tt:RateControl>"
    "<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>239.1.1.1</tt:IPv4Address>"
    "<v:eAddress>1</v:eAddress></tt:Address><tt:Port>5000</tt:Port><tt:TTL>2</tt:TTL>"
    "<tt:AutoStart>false</tt:AutoStart><v:eMulticast>1</v:eMulticast></tt:Multicast>"
    "<tt:Quality>5</tt:Quality><v:eLast>1</v:eLast>";

class SetterMarkedCamera : public ::testing::TestWithParam<SetterCase> {};

TEST_P(SetterMarkedCamera, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    const SetterCase &c = GetParam();
    // Both configurations are given, so one camera serves whichever service the setter under test
    // talks to.
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", kMarkedVec1}}}, {"vec2", QJsonObject{{"VEC_0", kMarkedVec2}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    // A setter that sent a marked element in a place the schema doesn't allow would be refused
    // here already; the simulator's error text then says why.
    ASSERT_EQ(c.set(cam.d.dev), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    ASSERT_FALSE(set.isEmpty());
    // The names from both configurations together, not only those expected back. A marker sent
    // where it mustn't be then appears as an extra entry and breaks the comparison, instead of
    // passing unnoticed.
    const QStringList elements{"eTop", "eResolutionEarly", "eResolution", "eRateControlEarly", "eRateControl",
                               "eMpeg4", "eH264", "eAddress", "eMulticastEarly", "eMulticast", "eLast", "eBare"};
    const QStringList attributes{"aRoot", "uRoot", "uResolution", "aResolution", "uRateControl", "aMulticast",
                                 "uAddress"};
    if (c.media2) {
        // Of the eight marked elements in kMarkedVec2 only eAddress is dropped. The two "Early"
        // ones are kept, although they stood between members when the camera sent them.
        EXPECT_EQ(SimCamera::markedElements(set, elements),
                  (QStringList{"eTop", "eResolutionEarly", "eResolution", "eRateControlEarly", "eRateControl",
                               "eMulticast", "eLast"}))
            << SimCamera::configXml(set).toStdString();
        // All four marked attributes of kMarkedVec2 come back, the ones without a namespace
        // included.
        EXPECT_EQ(SimCamera::markedAttributes(set, attributes),
                  (QStringList{"aRoot", "uRoot", "aResolution", "uRateControl"}));
    } else {
        // Of the ten marked elements in kMarkedVec1, the five under Resolution, RateControl,
        // MPEG4, H264 and Address are dropped. eBare, which has no prefix, is kept like a vendor
        // element.
        EXPECT_EQ(SimCamera::markedElements(set, elements),
                  (QStringList{"eTop", "eMulticastEarly", "eMulticast", "eLast", "eBare"}))
            << SimCamera::configXml(set).toStdString();
        // uResolution and uAddress are left out, since those two types take no further attributes
        // in Media. aMulticast stays.
        EXPECT_EQ(SimCamera::markedAttributes(set, attributes), (QStringList{"aRoot", "uRoot", "aMulticast"}));
        // The encoder record has no field for the MPEG4 part, yet the part itself must come back;
        // only the vendor element inside it is removed.
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/MPEG4/Mpeg4Profile")), QStringLiteral("SP"));
    }
    EXPECT_EQ(OnvifSim::value(set, QLatin1String(c.changedPath)), QLatin1String(c.changedValue));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Setters, SetterMarkedCamera, ::testing::ValuesIn(kEncoderSetters),
                         [](const ::testing::TestParamInfo<SetterCase> &i) { return std::string(i.param.name); });

TEST(VideoEncoder, media_set_sends_the_record_and_makes_h264_in_its_place)
{
    // No H264 part: it is made before Multicast; the vendor element stays last.
    const char *vec = "token=\"%(tok)s\"|<tt:Name></tt:Name><tt:UseCount>2</tt:UseCount><tt:Encoding>MPEG4</tt:Encoding>"
                      "<tt:Resolution><tt:Width>1</tt:Width><tt:Height>1</tt:Height></tt:Resolution>"
                      "<tt:Quality>1</tt:Quality><tt:Multicast><tt:Port>0</tt:Port></tt:Multicast>"
                      "<v:Tag>x</v:Tag>";
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", vec}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    // The camera's MPEG4 has code 1, so 0xFFFF differs from it and H264 goes out. In EncoderWords
    // the same 0xFFFF keeps the camera's text, because there the camera's own encoding was the
    // unknown one.
    Video_Enc_s e{0, 0xFFFF, 800, 600, 10, 100, 2.5f, 40, 1};
    ASSERT_EQ(NVC_Set_Video_info(cam.d.dev, &e), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    // H264 follows Quality directly, as this camera has no RateControl and none is made up.
    // SessionTimeout is new as well: the camera gave none, and it has to be placed before the
    // vendor element.
    EXPECT_EQ(SimCamera::configChildren(set), (QStringList{kTt + "Name", kTt + "UseCount", kTt + "Encoding", kTt + "Resolution",
                                          kTt + "Quality", kTt + "H264", kTt + "Multicast", kTt + "SessionTimeout",
                                          kVendor + "Tag"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("H264"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Name")), QStringLiteral("VideoEncoder0"))
        << "an empty Name is replaced by the profile's encoder name";
    // The record has no use count, so the 2 can only come from the configuration that was read.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/UseCount")), QStringLiteral("2"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Resolution/Width")), QStringLiteral("800"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Quality")), QStringLiteral("2.5"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/H264/GovLength")), QStringLiteral("40"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/H264/H264Profile")), QStringLiteral("Main"));
    // The encoder setter asks for persistence although this Multicast has no address. The stream
    // setter sends false for the same Multicast, see StreamSetPersistence.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ForcePersistence")), QStringLiteral("true"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// The Multicast part a camera reports, the ForcePersistence text the stream setter must send for
// it, and the port that must go out.
struct PersistCase {
    const char *multicast;
    const char *want;
    const char *port; // the Multicast Port sent: the camera's own, or 0 when it gave none
};

class StreamSetPersistence : public ::testing::TestWithParam<PersistCase> {};

TEST_P(StreamSetPersistence, follows_the_multicast_address)
{
    const QString vec = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:Encoding>H264</tt:Encoding><tt:Quality>1</tt:Quality>%1")
                            .arg(QLatin1String(GetParam().multicast));
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", vec}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoStream_s s{};
    s.width = 320;
    s.height = 240;
    ASSERT_EQ(NVC_Set_VideoStreamInfo(cam.d.dev, &s), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ForcePersistence")), QLatin1String(GetParam().want));
    // The zeroed record has encodingType 0, yet the camera's H264 goes out.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("H264"));
    EXPECT_FALSE(SimCamera::configChildren(set).contains(kTt + "RateControl")) << "no RateControl is made";
    // The required Multicast goes out whole: the camera's members as read, the
    // missing ones completed (no address of its own: IPv4 0.0.0.0), and a
    // SessionTimeout of PT0S when the camera gave none.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Port")), QLatin1String(GetParam().port));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Address/Type")), QStringLiteral("IPv4"));
    if (QLatin1String(GetParam().want) == QLatin1String("false"))
        EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Address/IPv4Address")),
                  QStringLiteral("0.0.0.0"));
    // No case supplies TTL or AutoStart, so 1 and false are the values the client fills in itself.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/TTL")), QStringLiteral("1"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/AutoStart")), QStringLiteral("false"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/SessionTimeout")), QStringLiteral("PT0S"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamSetPersistence,
    ::testing::Values(PersistCase{"", "false", "0"},
                      PersistCase{"<tt:Multicast><tt:Port>0</tt:Port></tt:Multicast>", "false", "0"},
                      PersistCase{"<tt:Multicast><tt:Port>5000</tt:Port></tt:Multicast>", "false", "5000"},
                      PersistCase{"<tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>239.0.0.1"
                                  "</tt:IPv4Address></tt:Address></tt:Multicast>",
                                  "true", "0"}));

// A camera writing H265 in Media 1 reads as H.265 (3) and keeps its encoding
// when set: read as another encoding (0xFFFF), it would be sent back as H264,
// and a Save of the camera's other settings would switch its stream to H.264.
TEST(VideoEncoder, media_h265_is_read_and_kept)
{
    const QString vec = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:Encoding>H265</tt:Encoding><tt:Quality>1</tt:Quality>");
    // H265 isn't in the Media schema's list of encodings, so the simulator's strict checking is
    // turned off for this camera. The JPEG camera below keeps it on and can therefore end with a
    // check for no errors.
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", vec}}}, {"strict", false}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Video_Enc_s e{};
    ASSERT_EQ(NVC_Get_Video_info(cam.d.dev, &e), 0);
    EXPECT_EQ(e.encoding, 3);
    // The record goes back exactly as it was read: code 3 has to become the text H265 again.
    ASSERT_EQ(NVC_Set_Video_info(cam.d.dev, &e), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("SetVideoEncoderConfiguration"), QStringLiteral("Configuration/Encoding")),
              QStringLiteral("H265"));
    // An H.265 (or JPEG) configuration read without an H.264 part gets none.
    EXPECT_FALSE(SimCamera::configChildren(cam.last("SetVideoEncoderConfiguration")).contains(kTt + "H264"));
    // JPEG has code 0, the same as an untouched record. A setter that took 0 for "not set" and
    // fell back to H264 would fail the Encoding check below.
    const QString jpeg = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                        "<tt:Encoding>JPEG</tt:Encoding><tt:Quality>1</tt:Quality>");
    SimCamera still(config({{"vec1", QJsonObject{{"VEC_0", jpeg}}}}));
    ASSERT_NE(still.d.dev, nullptr);
    Video_Enc_s j{};
    ASSERT_EQ(NVC_Get_Video_info(still.d.dev, &j), 0);
    ASSERT_EQ(NVC_Set_Video_info(still.d.dev, &j), 0);
    const QJsonObject set = still.last("SetVideoEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("JPEG"));
    EXPECT_FALSE(SimCamera::configChildren(set).contains(kTt + "H264"));
    EXPECT_TRUE(still.sim.errors().isEmpty()) << still.sim.errorText();
}

// A read and a set of the Media 1 encoder send the camera's encoding and
// H.264 profile back in its own words where the caller left them as read:
// the record has fewer codes than the texts ("Extended" reads as Main, a
// text outside the enumeration as 0xFFFF), and a Save of the bit rate would
// otherwise change the camera's stream. What the caller changes goes out in
// the record's words.
struct EncoderWordsCase {
    const char *name;
    const char *encoding, *profile;    // the camera's
    // Applied between the read and the set. An empty function stands for a caller that leaves both
    // the encoding and the profile alone.
    std::function<void(Video_Enc_s &)> change;
    const char *wantEncoding, *wantProfile;
};

class EncoderWords : public ::testing::TestWithParam<EncoderWordsCase> {};

TEST_P(EncoderWords, go_back_as_read_where_the_caller_left_them)
{
    const EncoderWordsCase &c = GetParam();
    const QString vec = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:Encoding>%1</tt:Encoding><tt:Quality>1</tt:Quality>"
                                       "<tt:H264><tt:GovLength>30</tt:GovLength><tt:H264Profile>%2</tt:H264Profile>"
                                       "</tt:H264>")
                            .arg(QLatin1String(c.encoding), QLatin1String(c.profile));
    // Strict checking is off because some of these texts, such as "Odd" and "MPV4-ES", are outside
    // the schema's lists and are nevertheless expected to be sent back.
    SimCamera cam(config({{"vec1", QJsonObject{{"VEC_0", vec}}}, {"strict", false}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Video_Enc_s e{};
    ASSERT_EQ(NVC_Get_Video_info(cam.d.dev, &e), 0);
    // Changed in every case, so "unchanged" in a case name speaks only of the encoding and the
    // profile.
    e.bitrateLimit = 2048;
    c.change(e);
    ASSERT_EQ(NVC_Set_Video_info(cam.d.dev, &e), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QLatin1String(c.wantEncoding));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/H264/H264Profile")), QLatin1String(c.wantProfile));
}

// Extended reads as 1: left at 1 it goes back as Extended, set to 2 it becomes High, set to 0
// Baseline. "Odd" reads as 0 and, left at 0, goes back as "Odd", not as Baseline. In the last case
// only the encoding changes, and the H264 part is still sent with its High. Writing 1 over an
// Extended that was read as 1 can't be told from leaving it alone.
INSTANTIATE_TEST_SUITE_P(
    Cameras, EncoderWords,
    ::testing::Values(
        EncoderWordsCase{"extended_profile_unchanged", "H264", "Extended", [](Video_Enc_s &) {}, "H264", "Extended"},
        EncoderWordsCase{"a_profile_outside_the_enumeration_unchanged", "H264", "Odd", [](Video_Enc_s &) {}, "H264",
                         "Odd"},
        EncoderWordsCase{"an_encoding_outside_the_enumeration_unchanged", "MPV4-ES", "Main", [](Video_Enc_s &) {},
                         "MPV4-ES", "Main"},
        EncoderWordsCase{"extended_changed_to_high", "H264", "Extended", [](Video_Enc_s &v) { v.h264Profile = 2; },
                         "H264", "High"},
        EncoderWordsCase{"extended_changed_to_baseline", "H264", "Extended", [](Video_Enc_s &v) { v.h264Profile = 0; },
                         "H264", "Baseline"},
        EncoderWordsCase{"h264_changed_to_jpeg", "H264", "High", [](Video_Enc_s &v) { v.encoding = 0; }, "JPEG", "High"}),
    [](const ::testing::TestParamInfo<EncoderWordsCase> &i) { return std::string(i.param.name); });

// Preconditions and failed reads: nothing is sent.
TEST(VideoEncoder, refused_calls_send_nothing)
{
    // The reads of a Media configuration fail with the fault "500", and Media2 has no
    // configuration to list, so each setter fails in its own way.
    SimCamera cam(config({{"faults", QJsonObject{{"GetVideoEncoderConfiguration", "500"}}}, {"vec2_count", 0}}));
    ASSERT_NE(cam.d.dev, nullptr);
    const int profiles = cam.d.dev->profileCount;
    Video_Enc_s enc{};
    // The first index past the end: valid ones run from 0 to profileCount - 1.
    enc.streamIndex = uint8_t(profiles);
    EXPECT_EQ(NVC_Get_Video_info(cam.d.dev, &enc), -1);
    EXPECT_EQ(NVC_Set_Video_info(cam.d.dev, &enc), -1);
    KvNet_VideoStream_s s{};
    s.streamIndex = 256; // would wrap to profile 0 in an 8-bit index
    EXPECT_EQ(NVC_Get_VideoStreamInfo(cam.d.dev, &s), -1);
    // The index must be refused before anything goes over the network. This count has to be taken
    // here, since the next setter call does send a read.
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetVideoEncoderConfiguration")).size(), 0);

    enc.streamIndex = 0;
    // The sign tells the two kinds of failure apart: -1 is the client's own refusal, a positive
    // number is a status passed on from the failed request.
    EXPECT_GT(NVC_Set_Video_info(cam.d.dev, &enc), 0) << "the failed read's runtime status";
    s.streamIndex = 0;
    EXPECT_EQ(NVC_Set_H265VideoStreamInfo(cam.d.dev, &s), -1) << "no configuration listed";
    // Covers both setters above: neither may send a configuration when it had none to start from.
    EXPECT_EQ(cam.sim.requests(QStringLiteral("SetVideoEncoderConfiguration")).size(), 0);
    EXPECT_EQ(NVC_Get_Video_info(nullptr, &enc), -1);
    EXPECT_EQ(NVC_Get_VideoEncoderConfigs(cam.d.dev, nullptr), -1);
}

// ---- Media2 ----------------------------------------------------------------------------

TEST(VideoEncoder, media2_stream_getter_reads_the_first_configuration)
{
    // Ten configurations for one profile, so that the list getter's count and the stream getter's
    // choice of the first one are both put to the test.
    SimCamera cam(config({{"vec2_count", 10}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoEncConfig_t list{};
    // In this record the stream index is an input kept in the first item. It selects the profile,
    // which is why the tokens below begin with VEC_2.
    list.item[0].streamIndex = 2;
    ASSERT_EQ(NVC_Get_VideoEncoderConfigs(cam.d.dev, &list), 0);
    EXPECT_EQ(list.count, 10);
    EXPECT_STREQ(list.item[0].token, "VEC_2");
    EXPECT_STREQ(list.item[7].token, "VEC_2_7");
    EXPECT_STREQ(list.item[0].encoding, "H265");
    EXPECT_STREQ(list.item[0].profile, "Main");
    EXPECT_EQ(list.item[0].govLength, 60);
    EXPECT_EQ(list.item[0].constantBitRate, 1);
    EXPECT_EQ(list.item[0].streamIndex, 2u) << "the input field is not written";
    const QJsonObject req = cam.sim.requests(QStringLiteral("GetVideoEncoderConfigurations")).last();
    // The token isn't built from the index: index 2 has to be looked up among the profiles, and
    // its token is Profile_101.
    EXPECT_EQ(OnvifSim::value(req, QStringLiteral("ProfileToken")), QStringLiteral("Profile_101"));

    KvNet_VideoStream_s s{};
    // The stream record is zeroed, so this reads index 0 and takes the first of the listed
    // configurations.
    ASSERT_EQ(NVC_Get_H265VideoStreamInfo(cam.d.dev, &s), 0);
    EXPECT_EQ(s.frameRate, 29u) << "29.97 cut to a whole number";
    EXPECT_EQ(s.encodingType, 3u);
    EXPECT_EQ(s.bitrate, 6144u);
    EXPECT_EQ(s.width, 2560u);
    EXPECT_STREQ(s.profile, "Main");
    EXPECT_FLOAT_EQ(s.quality, 5.0f);
}

TEST(VideoEncoder, media2_unknown_encoding_reads_as_all_bits_set)
{
    const char *vec = "token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>MPV4-ES"
                      "</tt:Encoding><tt:Resolution><tt:Width>1</tt:Width><tt:Height>1</tt:Height></tt:Resolution>"
                      "<tt:Quality>1</tt:Quality>";
    SimCamera cam(config({{"vec2", QJsonObject{{"VEC_0", vec}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoStream_s s{};
    ASSERT_EQ(NVC_Get_H265VideoStreamInfo(cam.d.dev, &s), 0);
    // The field is 32 bits wide here, so the mark for an unknown encoding is 0xFFFFFFFF, where the
    // 16-bit field of the Media record holds 0xFFFF. Code that compares the two records mustn't
    // mix them up.
    EXPECT_EQ(s.encodingType, 0xFFFFFFFFu);
}

// A record read and passed back unchanged, as a caller that changes nothing
// does: the camera keeps every setting, only the frame rate comes back as
// the whole number the record holds.
TEST(VideoEncoder, media2_record_passed_back_unchanged_keeps_the_camera_settings)
{
    SimCamera cam(config());
    ASSERT_NE(cam.d.dev, nullptr);
    // A snapshot in the list record, which keeps the frame rate as a fraction; the stream record
    // passed back below can't.
    KvNet_VideoEncConfig_t before{};
    ASSERT_EQ(NVC_Get_VideoEncoderConfigs(cam.d.dev, &before), 0);
    KvNet_VideoStream_s s{};
    ASSERT_EQ(NVC_Get_H265VideoStreamInfo(cam.d.dev, &s), 0);
    ASSERT_EQ(s.encodingType, 3u);
    ASSERT_EQ(NVC_Set_H265VideoStreamInfo(cam.d.dev, &s), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("H265"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Port")), QStringLiteral("5000"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Address/IPv4Address")),
              QStringLiteral("239.1.1.1"));

    KvNet_VideoEncConfig_t after{};
    // The simulator now holds what was sent, so a second read shows what a camera would be left
    // with. The rate goes from 29.97 to 29 in the stream record and returns as 29.0.
    ASSERT_EQ(NVC_Get_VideoEncoderConfigs(cam.d.dev, &after), 0);
    const auto &b = before.item[0];
    const auto &a = after.item[0];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.token, b.token);
    EXPECT_STREQ(a.encoding, "H265");
    EXPECT_STREQ(a.profile, "Main");
    EXPECT_EQ(a.govLength, 60);
    EXPECT_EQ(a.width, 2560);
    EXPECT_EQ(a.height, 1440);
    EXPECT_EQ(a.bitrateLimit, 6144);
    EXPECT_EQ(a.constantBitRate, 1);
    EXPECT_FLOAT_EQ(a.quality, 5.0f);
    EXPECT_FLOAT_EQ(b.frameRateLimit, 29.97f);
    EXPECT_FLOAT_EQ(a.frameRateLimit, 29.0f) << "the record holds whole frames per second";
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// A Media2 configuration without rate control (it is optional) goes back
// without one: zeros are what reading it leaves, and a frame rate limit of 0
// is no rate a camera can take.
TEST(VideoEncoder, media2_set_adds_no_rate_control_the_configuration_did_not_have)
{
    const QString vec = QStringLiteral(
        "token=\"%(tok)s\" GovLength=\"60\" Profile=\"Main\"|<tt:Name>VideoEncoder2</tt:Name>"
        "<tt:UseCount>1</tt:UseCount><tt:Encoding>H265</tt:Encoding><tt:Resolution><tt:Width>2560</tt:Width>"
        "<tt:Height>1440</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality>");
    SimCamera cam(config({{"vec2", QJsonObject{{"VEC_0", vec}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoStream_s s{};
    ASSERT_EQ(NVC_Get_H265VideoStreamInfo(cam.d.dev, &s), 0);
    ASSERT_EQ(NVC_Set_H265VideoStreamInfo(cam.d.dev, &s), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_FALSE(SimCamera::configChildren(set).contains(kTt + "RateControl")) << SimCamera::configXml(set).toStdString();
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The first three fields go into the record, the last three are the texts that must be sent. A GOP
// length of 0 and an empty profile mean that the caller leaves them open.
struct GovCase {
    uint32_t govLength;
    const char *profile;
    uint32_t encodingType;
    const char *wantGov;
    const char *wantProfile;
    const char *wantEncoding;
};

class Media2Set : public ::testing::TestWithParam<GovCase> {};

TEST_P(Media2Set, keeps_what_the_record_leaves_open)
{
    const GovCase &c = GetParam();
    SimCamera cam(config());
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoStream_s s{};
    s.width = 640;
    s.height = 480;
    s.frameRate = 15;
    s.bitrate = 700;
    s.govLength = c.govLength;
    s.encodingType = c.encodingType;
    strcpy(s.profile, c.profile);
    ASSERT_EQ(NVC_Set_H265VideoStreamInfo(cam.d.dev, &s), 0);
    const QJsonObject set = cam.last("SetVideoEncoderConfiguration");
    // In Media2 the GOP length and the profile are attributes of the configuration, so they are
    // read with attrOf and not by an element path.
    EXPECT_EQ(attrOf(set, "GovLength"), QLatin1String(c.wantGov));
    EXPECT_EQ(attrOf(set, "Profile"), QLatin1String(c.wantProfile));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QLatin1String(c.wantEncoding));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/RateControl/FrameRateLimit")), QStringLiteral("15"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/RateControl/BitrateLimit")), QStringLiteral("700"));

    // The device now holds what was sent.
    KvNet_VideoStream_s back{};
    ASSERT_EQ(NVC_Get_H265VideoStreamInfo(cam.d.dev, &back), 0);
    EXPECT_EQ(back.width, 640u);
    // The camera started with constant bit rate on, and the record's 0 turned it off. Unlike a GOP
    // length of 0, a 0 here is a value and not a wish to keep the camera's setting, so a caller
    // should read the record before setting it.
    EXPECT_EQ(back.constantBitRate, 0);
}

// The first case keeps the camera's 60, Main and H265. The second replaces all three, with code 2
// going out as H264.
INSTANTIATE_TEST_SUITE_P(Cases, Media2Set,
                         ::testing::Values(GovCase{0, "", 3, "60", "Main", "H265"},
                                           GovCase{30, "High", 2, "30", "High", "H264"},
                                           // An encoding of no known number keeps the camera's: an
                                           // empty Encoding is no value the camera can take.
                                           GovCase{0, "", 9, "60", "Main", "H265"}));

// ---- Options ----------------------------------------------------------------------------

TEST(VideoEncoder, media_options_keep_each_block_limit)
{
    SimCamera cam(config({{"enc_options", QJsonObject{{"jpeg", 40}, {"mpeg4", 10}, {"h264", 13}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    // make_unique zeroes the record. The checks below that an entry past the limit is 0 rely on
    // this.
    auto opts = std::make_unique<KvNet_VideoEncOpts_t>();
    ASSERT_EQ(NVC_Get_VideoEncoderConfigOptions(cam.d.dev, opts.get()), 0);
    EXPECT_EQ(opts->qualityMin, 1);
    EXPECT_EQ(opts->qualityMax, 10);
    // The count is what the camera listed, not what was stored: MPEG4 reports 10 with 8 kept, H264
    // 13 with 12 kept. Code that walks the entries must also stop at the size of the array.
    EXPECT_EQ(opts->jpeg.resolutionCount, 40);
    EXPECT_EQ(opts->jpeg.resolution[31].width, 131);
    EXPECT_EQ(opts->mpeg4.resolutionCount, 10);
    // The simulator numbers the sizes, 200 + i for MPEG4 entry i, so the heights show that the
    // first eight were kept in the camera's order.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(opts->mpeg4.resolution[i].height, 200 + i);
    EXPECT_EQ(opts->mpeg4.resolution[8].width, 0) << "only 8 MPEG4 resolutions are kept";
    EXPECT_EQ(opts->h264.resolutionCount, 13);
    EXPECT_EQ(opts->h264.resolution[12].width, 0) << "only 12 H264 resolutions are kept";
    EXPECT_EQ(opts->jpeg.govLengthRange.max, 0) << "JPEG has no GOP range";
    EXPECT_EQ(opts->mpeg4.govLengthRange.max, 60);
    EXPECT_EQ(opts->h264.frameRateRange.max, 60);
    EXPECT_EQ(opts->h264.encodingIntervalRange.max, 4);
    EXPECT_EQ(opts->h264.bitrateRange.min, 64);
    EXPECT_EQ(opts->h264.bitrateRange.max, 16384);
}

TEST(VideoEncoder, media2_options_read_the_attribute_lists)
{
    // The list is uneven on purpose. The double space must not produce an entry, the 0 is dropped
    // and 12.5 is cut to 12, which leaves 30, 25, 15 and 12. GovLengthRange carries a minimum
    // only.
    QJsonArray sets{QJsonObject{{"Encoding", "H264"}, {"Resolutions", 2}, {"FrameRatesSupported", "30 25  15 0 12.5"},
                                {"ProfilesSupported", "Baseline Main Extended High High10"},
                                {"GovLengthRange", "1"}, {"ConstantBitRateSupported", "true"}},
                    QJsonObject{{"Encoding", "JPEG"}, {"Resolutions", 40}}};
    SimCamera cam(config({{"enc2_options", sets}}));
    ASSERT_NE(cam.d.dev, nullptr);
    auto opts = std::make_unique<KvNet_VideoEnc2Opts_t>();
    // A marker that tells "not written" from "written as 0" when the range in the reply has no
    // maximum.
    opts->item[0].govLengthRange.max = 77;
    ASSERT_EQ(NVC_Get_VideoEncoder2ConfigOptions(cam.d.dev, opts.get()), 0);
    ASSERT_EQ(opts->count, 2);
    const KvNet_VideoEnc2OptsItem_s &h = opts->item[0];
    EXPECT_EQ(h.frameRates, (std::vector<int32_t>{30, 25, 15, 12}));
    // Five profiles are listed and four kept. Here the count is the number stored, unlike
    // resolutionCount, which reports all 40 below. It is an ASSERT because the lines after it
    // index into the list.
    ASSERT_EQ(h.profileCount, 4);
    EXPECT_STREQ(h.profiles[0], "Baseline");
    EXPECT_STREQ(h.profiles[3], "High");
    EXPECT_EQ(h.govLengthRange.min, 1);
    EXPECT_EQ(h.govLengthRange.max, 77) << "a missing maximum is left as it was";
    EXPECT_EQ(h.constantBitRateSupported, 1);
    // The quality range is fractional in Media2, whereas the Media options above hold whole
    // numbers.
    EXPECT_FLOAT_EQ(h.qualityRange.max, 9.5f);
    EXPECT_EQ(h.bitrateRange.max, 8192);
    EXPECT_STREQ(opts->item[1].encoding, "JPEG");
    EXPECT_EQ(opts->item[1].resolutionCount, 40);
    EXPECT_EQ(opts->item[1].resolution[31].width, 131);
    // The JPEG set leaves out the constant bit rate and frame rate attributes: the flag reads as 0
    // and the list stays empty, and the call still succeeds.
    EXPECT_EQ(opts->item[1].constantBitRateSupported, 0);
    EXPECT_TRUE(opts->item[1].frameRates.empty());
}

} // namespace
