// Audio encoder and video source configurations and options against the
// simulated camera (configurations with vendor elements).
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

const QString kVendorNs = QStringLiteral("{urn:vendor:enc}");
const QString kSourceTtNs = QStringLiteral("{http://www.onvif.org/ver10/schema}");

// A camera whose profiles name audio encoder configuration AEC_<i>.
struct AudioCamera : SimCamera {
    explicit AudioCamera(const QJsonObject &config) : SimCamera(config)
    {
        for (int i = 0; d.dev && d.dev->profiles && i < d.dev->profileCount; ++i) {
            snprintf(d.dev->profiles[i].aecToken, sizeof(d.dev->profiles[i].aecToken), "AEC_%d", i);
            strcpy(d.dev->profiles[i].aecName, "AudioEncoder");
        }
    }
};

QJsonObject withMedia2(QJsonObject c)
{
    c.insert(QStringLiteral("media2"), true);
    return c;
}

TEST(AudioEncoder, media_get_and_set_keep_the_devices_element)
{
    AudioCamera cam(withMedia2({{"auth", "digest"}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Audio_Enc_s a{};
    a.streamIndex = 1;
    ASSERT_EQ(NVC_Get_Audio_info(cam.d.dev, &a), 0);
    EXPECT_EQ(a.encoding, 0);
    EXPECT_EQ(a.bitrate, 64u);
    EXPECT_EQ(a.sampleRate, 8u);

    a.encoding = 7; // not an encoding: G711 goes out
    a.bitrate = 32;
    a.sampleRate = 16;
    ASSERT_EQ(NVC_Set_Audio_info(cam.d.dev, &a), 0);
    const QJsonObject set = cam.last("SetAudioEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("G711"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Bitrate")), QStringLiteral("32"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/SampleRate")), QStringLiteral("16"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/SessionTimeout")), QStringLiteral("PT60S"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ForcePersistence")), QStringLiteral("true"));
    EXPECT_EQ(SimCamera::configChildren(set).last(), kVendorNs + QStringLiteral("Agc"));
    EXPECT_EQ(SimCamera::configChildren(set).size(), 8);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

TEST(AudioEncoder, media_set_names_the_configuration_as_the_profile_does)
{
    AudioCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_GT(cam.d.dev->profileCount, 1);
    strcpy(cam.d.dev->profiles[1].aecName, "Profile audio");
    Audio_Enc_s a{};
    a.streamIndex = 1;
    ASSERT_EQ(NVC_Set_Audio_info(cam.d.dev, &a), 0);
    const QJsonObject set = cam.last("SetAudioEncoderConfiguration");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Name")), QStringLiteral("Profile audio"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/UseCount")), QStringLiteral("1"));
}

TEST(AudioEncoder, a_reply_without_configuration_gives_minus_one_and_no_set)
{
    AudioCamera cam(QJsonObject{{"aec1_missing", true}});
    ASSERT_NE(cam.d.dev, nullptr);
    Audio_Enc_s a{};
    a.bitrate = 5;
    EXPECT_EQ(NVC_Get_Audio_info(cam.d.dev, &a), -1);
    EXPECT_EQ(a.bitrate, 5u);
    EXPECT_EQ(NVC_Set_Audio_info(cam.d.dev, &a), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetAudioEncoderConfiguration")).isEmpty());
    a.streamIndex = uint8_t(cam.d.dev->profileCount);
    EXPECT_EQ(NVC_Get_Audio_info(cam.d.dev, &a), -1);
}

TEST(AudioEncoder, media_options_keep_eight_sets_and_eight_items)
{
    AudioCamera cam(QJsonObject{{"audio_options", QJsonObject{{"sets", 10}, {"bitrates", 12}, {"rates", 0}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    auto o = std::make_unique<KvNet_AudioEncOpts_t>();
    o->option[0].sampleRateCount = 9;
    ASSERT_EQ(NVC_Get_Audio_infoOptions(cam.d.dev, o.get()), 0);
    EXPECT_EQ(o->optionCount, 10);
    EXPECT_EQ(o->option[0].bitrateCount, 8);
    EXPECT_EQ(o->option[0].bitrates[7], 128);
    EXPECT_EQ(o->option[1].encoding[0], 1) << "G726";
    EXPECT_EQ(o->option[7].encoding[0], 1);
    EXPECT_EQ(o->option[0].sampleRateCount, 9) << "Media leaves an empty list's count";
}

TEST(AudioEncoder, media2_options_configs_and_set)
{
    AudioCamera cam(withMedia2({{"audio_options", QJsonObject{{"sets", 2}, {"bitrates", 3}, {"rates", 0}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    auto o = std::make_unique<KvNet_AudioEncOpts_t>();
    o->optionCount = 55;
    o->option[0].sampleRateCount = 9;
    ASSERT_EQ(NVC_Get_AudioEncoderConfigOptions(cam.d.dev, o.get()), 0);
    EXPECT_EQ(o->optionCount, 2);
    EXPECT_STREQ(o->option[0].encoding, "PCMU");
    EXPECT_STREQ(o->option[1].encoding, "G726");
    EXPECT_EQ(o->option[0].bitrateCount, 3);
    EXPECT_EQ(o->option[0].sampleRateCount, 0) << "Media2 writes an empty list's count";

    KvNet_AudioEncConfig_t list{};
    ASSERT_EQ(NVC_Get_AudioEncoderConfigs(cam.d.dev, &list), 0);
    EXPECT_EQ(list.count, 1);
    EXPECT_STREQ(list.item[0].token, "AEC_0");
    EXPECT_STREQ(list.item[0].encoding, "PCMU");

    Kv_AudioEncConfig_t c{};
    strcpy(c.name, "ignored");
    strcpy(c.encoding, "G726");
    c.bitrate = 24;
    c.sampleRate = 8;
    ASSERT_EQ(NVC_Set_AudioEncoderConfig(cam.d.dev, &c), 0);
    const QJsonObject set = cam.last("SetAudioEncoderConfiguration");
    EXPECT_EQ(set.value(QStringLiteral("service")).toString(), QStringLiteral("tr2"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Name")), QStringLiteral("AudioEncoder2"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Encoding")), QStringLiteral("G726"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Multicast/Port")), QStringLiteral("5002"));
    EXPECT_EQ(SimCamera::configChildren(set).last(), kVendorNs + QStringLiteral("Agc"));
}

// A Media2 audio set names the device's configuration by the device's token
// (never the record's); one the device lists without a token is sent back
// without one, and the device's answer decides. The encoding is the record's.
struct AudioTokenCase {
    const char *name;
    const char *attrs;  // the device configuration's attributes
    const char *sentToken;  // null: the set carries no token
};

class AudioSetToken : public ::testing::TestWithParam<AudioTokenCase> {};

TEST_P(AudioSetToken, names_the_devices_configuration)
{
    const QString aud = QLatin1String(GetParam().attrs) +
                        QStringLiteral("|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>PCMU</tt:Encoding>"
                                       "<tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate>");
    AudioCamera cam(withMedia2({{"aec2", QJsonObject{{"AEC_0", aud}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_AudioEncConfig_t c{};
    strcpy(c.token, "mine");
    strcpy(c.encoding, "G726");
    const int result = NVC_Set_AudioEncoderConfig(cam.d.dev, &c);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetAudioEncoderConfigurations")).size(), 1);
    const QList<QJsonObject> sets = cam.sim.requests(QStringLiteral("SetAudioEncoderConfiguration"));
    ASSERT_EQ(sets.size(), 1);
    const QJsonObject attrs =
        sets[0].value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs")).toObject();
    if (!GetParam().sentToken) {
        EXPECT_FALSE(attrs.contains(QStringLiteral("token")));
        // A camera that checks the request refuses it; the refusal is the result.
        EXPECT_EQ(result == 0, cam.sim.errors().isEmpty()) << result;
        return;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(OnvifSim::value(sets[0], QStringLiteral("Configuration/Encoding")), QStringLiteral("G726"));
    EXPECT_EQ(attrs.value(QStringLiteral("token")).toString(), QLatin1String(GetParam().sentToken));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioSetToken,
                         ::testing::Values(AudioTokenCase{"device_token", "token=\"dev_aec\"", "dev_aec"},
                                           AudioTokenCase{"no_device_token", "", nullptr}),
                         [](const ::testing::TestParamInfo<AudioTokenCase> &i) { return std::string(i.param.name); });

// A read and a set of the video source configuration sends the camera's
// own scene orientation back where the caller left it as it was read: the
// record's codes name only AUTO and three vendor words, so "Horizon" reads as
// 0, and 0 written back as "Close" would turn the camera, or have one that
// checks its values ("Below", "Horizon", "Above" here) refuse the whole set.
// What the caller changes goes out in the record's words.
struct SceneCase {
    const char *name;
    const char *mode, *orientation;          // the camera's
    std::function<void(Kv_VideoSourceInfo &)> change; // the caller's, after the read
    const char *wantMode, *wantOrientation;   // sent
    bool checked;                             // the camera takes only its three words
};

class SceneOrientationSet : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneOrientationSet, sends_the_cameras_words_for_what_the_caller_left)
{
    const SceneCase &c = GetParam();
    const QString vsc = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:SourceToken>S</tt:SourceToken>"
                                       "<tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
                                       "<tt:Extension><tt:Rotate><tt:Mode>OFF</tt:Mode><tt:Degree>0</tt:Degree></tt:Rotate>"
                                       "<tt:Extension><tt:SceneOrientation><tt:Mode>%1</tt:Mode>"
                                       "<tt:Orientation>%2</tt:Orientation></tt:SceneOrientation>"
                                       "</tt:Extension></tt:Extension>")
                            .arg(QLatin1String(c.mode), QLatin1String(c.orientation));
    QJsonObject config{{"vsc", QJsonObject{{"VSC_0", vsc}}}, {"strict", true}};
    if (c.checked)
        config.insert("vsc_orientations", QJsonArray{"Below", "Horizon", "Above"});
    SimCamera cam(config);
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_VideoSourceInfo info{};
    ASSERT_EQ(NVC_Get_VideoSourceInfo(cam.d.dev, &info), 0);
    c.change(info);
    ASSERT_EQ(NVC_Set_VideoSourceInfo(cam.d.dev, &info), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetVideoSourceConfiguration");
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("Configuration/Extension/Extension/SceneOrientation/Mode"), QLatin1String(c.wantMode));
    EXPECT_EQ(v("Configuration/Extension/Extension/SceneOrientation/Orientation"), QLatin1String(c.wantOrientation));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, SceneOrientationSet,
    ::testing::Values(
        SceneCase{"horizon_unchanged", "MANUAL", "Horizon", [](Kv_VideoSourceInfo &) {}, "MANUAL", "Horizon", true},
        SceneCase{"horizon_unchanged_on_a_camera_taking_any_text", "MANUAL", "Horizon", [](Kv_VideoSourceInfo &) {},
                  "MANUAL", "Horizon", false},
        SceneCase{"above_in_auto_unchanged", "AUTO", "Above", [](Kv_VideoSourceInfo &) {}, "AUTO", "Above", true},
        SceneCase{"rotation_changed_orientation_left", "MANUAL", "Below",
                  [](Kv_VideoSourceInfo &i) {
                      i.rotateMode = 1;
                      i.rotateDegree = 180;
                  },
                  "MANUAL", "Below", true},
        SceneCase{"mode_changed_orientation_left", "MANUAL", "Horizon",
                  [](Kv_VideoSourceInfo &i) { i.sceneOrientationMode = 1; }, "AUTO", "Horizon", true},
        SceneCase{"vendor_word_unchanged", "MANUAL", "LensFilp", [](Kv_VideoSourceInfo &) {}, "MANUAL", "LensFilp",
                  false},
        SceneCase{"changed_to_a_vendor_word", "MANUAL", "Horizon", [](Kv_VideoSourceInfo &i) { i.lensFlip = 3; },
                  "MANUAL", "LensAngle", false},
        SceneCase{"a_vendor_word_changed_to_none", "AUTO", "LensAngle", [](Kv_VideoSourceInfo &i) { i.lensFlip = 0; },
                  "AUTO", "Close", false}),
    [](const ::testing::TestParamInfo<SceneCase> &i) { return std::string(i.param.name); });

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its audio encoder configuration: each
// set carries them only where the schema's types take them (after the
// configuration's and the multicast's members; attributes where a type takes
// any, which the address does not), and a camera that keeps to the schema
// takes it. Each vendor element and attribute has a name of its own.
struct AudioMarkedCase {
    const char *name;
    const char *key;       // the simulator's configuration of the service
    const char *encoding;  // the camera's encoding in it
    bool multicastFirst;   // Media2 orders the multicast before bitrate and sample rate
    std::function<int(NVC_Dev_s *)> set;
};

class AudioMarkedCamera : public ::testing::TestWithParam<AudioMarkedCase> {};

TEST_P(AudioMarkedCamera, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    const AudioMarkedCase &c = GetParam();
    const QString rates = QStringLiteral("<tt:Bitrate>64</tt:Bitrate><tt:SampleRate>8</tt:SampleRate>");
    const QString multicast = QStringLiteral(
        "<tt:Multicast v:aMulticast=\"1\"><tt:Address uAddress=\"1\"><tt:Type>IPv4</tt:Type>"
        "<tt:IPv4Address>0.0.0.0</tt:IPv4Address><v:eAddress>1</v:eAddress></tt:Address><tt:Port>0</tt:Port>"
        "<v:eMulticastEarly>1</v:eMulticastEarly><tt:TTL>1</tt:TTL><tt:AutoStart>false</tt:AutoStart>"
        "<v:eMulticast>1</v:eMulticast></tt:Multicast>");
    const QString aud = QStringLiteral("token=\"AEC_0\" v:aRoot=\"1\" uRoot=\"1\"|<tt:Name>AudioEncoder</tt:Name>"
                                       "<v:eTop>1</v:eTop><tt:UseCount>1</tt:UseCount><tt:Encoding>%1</tt:Encoding>")
                            .arg(QLatin1String(c.encoding)) +
                        (c.multicastFirst ? multicast + rates
                                          : rates + multicast + QStringLiteral("<tt:SessionTimeout>PT60S</tt:SessionTimeout>")) +
                        QStringLiteral("<v:eLast>1</v:eLast>");
    AudioCamera cam(withMedia2({{c.key, QJsonObject{{"AEC_0", aud}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(c.set(cam.d.dev), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetAudioEncoderConfiguration");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(SimCamera::markedElements(set, {"eTop", "eAddress", "eMulticastEarly", "eMulticast", "eLast"}),
              (QStringList{"eTop", "eMulticastEarly", "eMulticast", "eLast"}))
        << SimCamera::configXml(set).toStdString();
    EXPECT_EQ(SimCamera::markedAttributes(set, {"aRoot", "uRoot", "aMulticast", "uAddress"}),
              (QStringList{"aRoot", "uRoot", "aMulticast"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Bitrate")), QStringLiteral("32"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Setters, AudioMarkedCamera,
                         ::testing::Values(AudioMarkedCase{"media", "aec1", "G711", false,
                                                           [](NVC_Dev_s *dev) {
                                                               Audio_Enc_s a{};
                                                               a.bitrate = 32;
                                                               a.sampleRate = 8;
                                                               return NVC_Set_Audio_info(dev, &a);
                                                           }},
                                           AudioMarkedCase{"media2", "aec2", "PCMU", true,
                                                           [](NVC_Dev_s *dev) {
                                                               Kv_AudioEncConfig_t a{};
                                                               strcpy(a.encoding, "G726");
                                                               a.bitrate = 32;
                                                               a.sampleRate = 8;
                                                               return NVC_Set_AudioEncoderConfig(dev, &a);
                                                           }}),
                         [](const ::testing::TestParamInfo<AudioMarkedCase> &i) { return std::string(i.param.name); });

TEST(VideoSource, options_keep_their_limits)
{
    SimCamera cam(QJsonObject{{"vsc_degrees", QJsonArray{0, 90, 180, 270, 45, 135, 225}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_VideoSourceOpts_t o{};
    ASSERT_EQ(NVC_Get_VideoSourceConfigOptions(cam.d.dev, &o), 0);
    EXPECT_EQ(o.rotateDegreeCount, 7);
    EXPECT_EQ(o.rotateDegrees[5], 135);
    EXPECT_EQ(o.rotateModeCount, 4);
    EXPECT_EQ(o.rotateModes[2], 2);
    EXPECT_EQ(o.sourceTokenCount, 6);
    EXPECT_STREQ(o.sourceTokens[4], "VS_4");
    EXPECT_EQ(o.widthRange.max, 1920);
    EXPECT_EQ(o.yRange.min, 1);
}

struct OrientationCase {
    const char *vsc; // children after SourceToken and Bounds
    int32_t wantMode, wantFlip;
};

class SourceOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(SourceOrientation, is_read_only_below_a_rotate)
{
    const QString vsc = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:SourceToken>S</tt:SourceToken>%1")
                            .arg(QLatin1String(GetParam().vsc));
    SimCamera cam(QJsonObject{{"vsc", QJsonObject{{"VSC_0", vsc}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_VideoSourceInfo info{};
    info.sceneOrientationMode = 9;
    info.lensFlip = 9;
    ASSERT_EQ(NVC_Get_VideoSourceInfo(cam.d.dev, &info), 0);
    EXPECT_EQ(info.sceneOrientationMode, GetParam().wantMode);
    EXPECT_EQ(info.lensFlip, GetParam().wantFlip);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceOrientation,
    ::testing::Values(
        OrientationCase{"<tt:Extension><tt:Rotate><tt:Mode>ON</tt:Mode></tt:Rotate><tt:Extension><tt:SceneOrientation>"
                        "<tt:Mode>AUTO</tt:Mode><tt:Orientation>AngleFlip</tt:Orientation></tt:SceneOrientation>"
                        "</tt:Extension></tt:Extension>",
                        1, 2},
        OrientationCase{"<tt:Extension><tt:Rotate><tt:Mode>ON</tt:Mode></tt:Rotate><tt:Extension><tt:SceneOrientation>"
                        "<tt:Mode>MANUAL</tt:Mode><tt:Orientation>Upside</tt:Orientation></tt:SceneOrientation>"
                        "</tt:Extension></tt:Extension>",
                        0, 0},
        OrientationCase{"<tt:Extension><tt:Extension><tt:SceneOrientation><tt:Mode>AUTO</tt:Mode>"
                        "<tt:Orientation>LensFilp</tt:Orientation></tt:SceneOrientation></tt:Extension></tt:Extension>",
                        9, 9}));

TEST(VideoSource, set_changes_the_devices_element)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_VideoSourceInfo info{};
    ASSERT_EQ(NVC_Get_VideoSourceInfo(cam.d.dev, &info), 0);
    EXPECT_STREQ(info.sourceToken, "VideoSource_0");
    EXPECT_EQ(info.bounds.width, 1920);
    EXPECT_EQ(info.useCount, 2);
    EXPECT_EQ(info.lensFlip, 2);
    info.rotateMode = 1;
    info.rotateDegree = 180;
    info.lensFlip = 0;
    info.bounds.width = 1280;
    ASSERT_EQ(NVC_Set_VideoSourceInfo(cam.d.dev, &info), 0);
    const QJsonObject set = cam.last("SetVideoSourceConfiguration");
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("Configuration/Extension/Rotate/Mode"), QStringLiteral("ON"));
    EXPECT_EQ(v("Configuration/Extension/Rotate/Degree"), QStringLiteral("180"));
    EXPECT_EQ(v("Configuration/Extension/Extension/SceneOrientation/Orientation"), QStringLiteral("Close"));
    EXPECT_EQ(v("ForcePersistence"), QStringLiteral("false"));
    EXPECT_TRUE(set.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString().contains(
        QStringLiteral("width=\"1280\"")));
    // The camera's vendor mode goes back with the set (sending the record alone
    // would wipe a setting the record cannot hold), where the schema takes
    // foreign elements: before the Extension, though the camera wrote it
    // after; there a camera that keeps to the schema would refuse the set.
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{kSourceTtNs + "Name", kSourceTtNs + "UseCount", kSourceTtNs + "SourceToken", kSourceTtNs + "Bounds",
                           kVendorNs + "Corridor", kSourceTtNs + "Extension"}));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its video source configuration: the set
// carries them only where the schema's types take them (foreign elements
// between the bounds and the extension, the schema's own namespace in the
// rotation's and the second extension's wildcards, anything in a lens
// description and its projection; attributes where a type takes any, which
// the bounds do not), and a camera that keeps to the schema takes it. A
// vendor element written after the extension goes back before it; one
// without a namespace is no foreign element and stays out. Each vendor
// element and attribute has a name of its own.
TEST(VideoSource, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    const QString vsc = QStringLiteral(
        "token=\"%(tok)s\" v:aRoot=\"1\" uRoot=\"1\"|<tt:Name>VideoSourceConfig</tt:Name><tt:UseCount>2</tt:UseCount>"
        "<tt:SourceToken>VideoSource_0</tt:SourceToken><v:eTop>1</v:eTop>"
        "<tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\" v:aBounds=\"1\" uBounds=\"1\"/><eBare>1</eBare>"
        "<tt:Extension><tt:Rotate Mirror=\"false\" v:aRotate=\"1\"><tt:Mode>OFF</tt:Mode><tt:Degree>0</tt:Degree>"
        "<v:eRotate>1</v:eRotate><tt:Extension><v:eRotateExt>1</v:eRotateExt><tt:eRotateOwn>1</tt:eRotateOwn>"
        "</tt:Extension></tt:Rotate><v:eExt>1</v:eExt>"
        "<tt:Extension><tt:LensDescription FocalLength=\"4\" uLens=\"1\"><tt:Offset x=\"0\" y=\"0\" v:aOffset=\"1\"/>"
        "<tt:Projection><tt:Angle>0</tt:Angle><tt:Radius>0</tt:Radius><v:eProjection>1</v:eProjection></tt:Projection>"
        "<tt:XFactor>1</tt:XFactor><v:eLens>1</v:eLens></tt:LensDescription>"
        "<tt:SceneOrientation><tt:Mode>MANUAL</tt:Mode><v:eScene>1</v:eScene><tt:Orientation>AngleFlip</tt:Orientation>"
        "</tt:SceneOrientation><v:eExt2>1</v:eExt2><tt:eExt2Own>1</tt:eExt2Own></tt:Extension></tt:Extension>"
        "<v:eLast>1</v:eLast>");
    SimCamera cam(QJsonObject{{"vsc", QJsonObject{{"VSC_0", vsc}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_VideoSourceInfo info{};
    ASSERT_EQ(NVC_Get_VideoSourceInfo(cam.d.dev, &info), 0);
    info.rotateMode = 1;
    info.rotateDegree = 180;
    ASSERT_EQ(NVC_Set_VideoSourceInfo(cam.d.dev, &info), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetVideoSourceConfiguration");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(SimCamera::markedElements(set, {"eTop", "eBare", "eRotate", "eRotateExt", "eRotateOwn", "eExt",
                                              "eProjection", "eLens", "eScene", "eExt2", "eExt2Own", "eLast"}),
              (QStringList{"eTop", "eRotateOwn", "eProjection", "eLens", "eExt2Own", "eLast"}))
        << SimCamera::configXml(set).toStdString();
    EXPECT_EQ(SimCamera::markedAttributes(set, {"aRoot", "uRoot", "aBounds", "uBounds", "aRotate", "uLens", "aOffset"}),
              (QStringList{"aRoot", "uRoot", "aRotate", "uLens", "aOffset"}));
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{kSourceTtNs + "Name", kSourceTtNs + "UseCount", kSourceTtNs + "SourceToken",
                           kSourceTtNs + "Bounds", kVendorNs + "eTop", kVendorNs + "eLast", kSourceTtNs + "Extension"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("Configuration/Extension/Rotate/Degree")), QStringLiteral("180"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// The elements of a logged configuration in document order, each as
// "prefix-less local name", vendor ones marked "v:".
QStringList elementsOf(const QJsonObject &request)
{
    QStringList out;
    QXmlStreamReader xml(request.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString());
    bool first = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (first) { // the Configuration itself
            first = false;
            continue;
        }
        const bool tt = xml.namespaceUri() == QLatin1String("http://www.onvif.org/ver10/schema");
        out << (tt ? QString() : QStringLiteral("v:")) + xml.name().toString();
    }
    return out;
}

// A camera whose element lacks the rotation or the scene orientation still
// gets both, built from the record, in the places the schema gives them:
// the Extension after the vendor elements, Rotate before the inner
// Extension, SceneOrientation in it.
struct SourceSetCase {
    const char *name;
    const char *extension; // the camera's Extension element, or none ("")
};

class VideoSourceSet : public ::testing::TestWithParam<SourceSetCase> {};

TEST_P(VideoSourceSet, builds_rotate_and_scene_orientation_from_the_record)
{
    const QString vsc = QStringLiteral("token=\"%(tok)s\"|<tt:Name>n</tt:Name><tt:UseCount>1</tt:UseCount>"
                                       "<tt:SourceToken>S</tt:SourceToken>"
                                       "<tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
                                       "<v:Corridor>1</v:Corridor>%1")
                            .arg(QLatin1String(GetParam().extension));
    SimCamera cam(QJsonObject{{"vsc", QJsonObject{{"VSC_0", vsc}}}, {"strict", true}});
    ASSERT_NE(cam.d.dev, nullptr);
    Kv_VideoSourceInfo info{};
    ASSERT_EQ(NVC_Get_VideoSourceInfo(cam.d.dev, &info), 0);
    info.rotateMode = 1;
    info.rotateDegree = 90;
    info.sceneOrientationMode = 1;
    info.lensFlip = 3;
    ASSERT_EQ(NVC_Set_VideoSourceInfo(cam.d.dev, &info), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetVideoSourceConfiguration");
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("Configuration/Extension/Rotate/Mode"), QStringLiteral("ON"));
    EXPECT_EQ(v("Configuration/Extension/Rotate/Degree"), QStringLiteral("90"));
    EXPECT_EQ(v("Configuration/Extension/Extension/SceneOrientation/Mode"), QStringLiteral("AUTO"));
    EXPECT_EQ(v("Configuration/Extension/Extension/SceneOrientation/Orientation"), QStringLiteral("LensAngle"));
    EXPECT_EQ(elementsOf(set),
              (QStringList{"Name", "UseCount", "SourceToken", "Bounds", "v:Corridor", "Extension", "Rotate", "Mode",
                           "Degree", "Extension", "SceneOrientation", "Mode", "Orientation"}));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, VideoSourceSet,
    ::testing::Values(
        SourceSetCase{"no_extension", ""},
        SourceSetCase{"rotate_only", "<tt:Extension><tt:Rotate><tt:Mode>OFF</tt:Mode></tt:Rotate></tt:Extension>"},
        SourceSetCase{"scene_orientation_only",
                      "<tt:Extension><tt:Extension><tt:SceneOrientation><tt:Mode>MANUAL</tt:Mode></tt:SceneOrientation>"
                      "</tt:Extension></tt:Extension>"},
        SourceSetCase{"empty_extensions", "<tt:Extension><tt:Extension/></tt:Extension>"}),
    [](const ::testing::TestParamInfo<SourceSetCase> &i) { return std::string(i.param.name); });

} // namespace
