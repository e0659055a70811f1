// Imaging settings, their ranges and the focus move options against the
// simulated camera, whose settings carry members the record does not hold
// (Priority, Window, Gain, extensions), which a set sends back as read, and
// vendor elements and attributes, which a set sends back only where the
// schema takes them.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString kTtNs = QStringLiteral("{http://www.onvif.org/ver10/schema}");

TEST(Imaging, settings_are_read_with_brightness)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    c.iris = -7; // no Iris in the settings: kept
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    EXPECT_FLOAT_EQ(c.brightness, 50);
    EXPECT_FLOAT_EQ(c.colorSaturation, 40);
    EXPECT_FLOAT_EQ(c.contrast, 30);
    EXPECT_FLOAT_EQ(c.sharpness, 20);
    EXPECT_FLOAT_EQ(c.backlightLevel, 1);
    EXPECT_FLOAT_EQ(c.noiseReductionLevel, 0.3f);
    EXPECT_FLOAT_EQ(c.focusFarLimit, 9);
    EXPECT_FLOAT_EQ(c.exposureTime, 20000);
    EXPECT_FLOAT_EQ(c.crGain, 11);
    EXPECT_FLOAT_EQ(c.iris, -7);
    EXPECT_EQ(c.autoFocusMode, 1);
    EXPECT_EQ(c.irCutFilter, 2);
    EXPECT_EQ(c.backlightMode, 0);
    EXPECT_EQ(c.exposureMode, 0);
    EXPECT_EQ(OnvifSim::value(cam.last("GetImagingSettings"), QStringLiteral("VideoSourceToken")),
              QStringLiteral("VideoSource_0"));
}

TEST(Imaging, a_negative_noise_reduction_level_is_not_copied)
{
    SimCamera cam(QJsonObject{{"noise_reduction", "-1"}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    c.noiseReductionLevel = 0.25f;
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    EXPECT_FLOAT_EQ(c.noiseReductionLevel, 0.25f);
}

// The set sends the camera's element back: the members the record does not
// carry come back unchanged and in order (left out, the camera would reset
// them); the record's values land in the
// members the camera has; nothing is made that the camera lacks.
TEST(Imaging, set_changes_only_the_record_fields_of_the_cameras_settings)
{
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    c.brightness = 61;
    c.noiseReductionLevel = 0.75f;
    c.exposureMode = 1;
    c.autoFocusMode = 0;
    c.focusNearLimit = 5;   // not sent: the camera's limit stays
    c.wdrMode = 1;          // the camera has no WideDynamicRange
    c.iris = 3;             // nor an Iris
    c.backlightMode = 7;    // no mode value: the camera's stays
    ASSERT_EQ(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0);
    const QJsonObject set = cam.last("SetImagingSettings");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_TRUE(set.value(QStringLiteral("auth_ok")).toBool());
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{kTtNs + "BacklightCompensation", kTtNs + "Brightness", kTtNs + "ColorSaturation",
                           kTtNs + "Contrast", kTtNs + "Exposure", kTtNs + "Focus", kTtNs + "IrCutFilter", kTtNs + "Sharpness",
                           kTtNs + "WhiteBalance", kTtNs + "Extension"}));
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("ImagingSettings/Brightness"), QStringLiteral("61"));
    EXPECT_EQ(v("ImagingSettings/Exposure/Mode"), QStringLiteral("MANUAL"));
    EXPECT_EQ(v("ImagingSettings/Exposure/Priority"), QStringLiteral("LowNoise"));
    EXPECT_EQ(v("ImagingSettings/Exposure/Gain"), QStringLiteral("7"));
    EXPECT_TRUE(set.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString().contains(
        QStringLiteral("Window")));
    // The schema's own attributes stay: the window keeps its edges.
    EXPECT_TRUE(set.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString().contains(
        QStringLiteral("bottom=\"1\"")));
    EXPECT_EQ(v("ImagingSettings/Focus/AutoFocusMode"), QStringLiteral("AUTO"));
    EXPECT_EQ(v("ImagingSettings/Focus/NearLimit"), QStringLiteral("0.1"));
    EXPECT_EQ(v("ImagingSettings/Focus/DefaultSpeed"), QStringLiteral("0.5"));
    EXPECT_EQ(v("ImagingSettings/BacklightCompensation/Mode"), QStringLiteral("OFF"));
    EXPECT_EQ(v("ImagingSettings/Extension/ImageStabilization/Mode"), QStringLiteral("OFF"));
    EXPECT_EQ(v("ImagingSettings/Extension/Extension/IrCutFilterAutoAdjustment/BoundaryType"),
              QStringLiteral("Common"));
    EXPECT_EQ(v("ImagingSettings/Extension/Extension/Extension/NoiseReduction/Level"), QStringLiteral("0.75"));
    // Vendor elements where the settings' types take none are not echoed.
    EXPECT_EQ(v("ImagingSettings/Extension/Extension/Extension/Denoise3d"), QString());
    EXPECT_EQ(v("VideoSourceToken"), QStringLiteral("VideoSource_0"));
    EXPECT_FALSE(set.value(QStringLiteral("values")).toObject().contains(QStringLiteral("ForcePersistence")));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    KvNet_ImagingColor_s back{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &back), 0);
    EXPECT_FLOAT_EQ(back.brightness, 61);
    EXPECT_FLOAT_EQ(back.noiseReductionLevel, 0.75f);
}

// A camera that writes its settings with default namespaces: the echo is
// well-formed (the simulator parsed it), with the schema's members only and a
// vendor element kept where the first extension takes foreign ones.
TEST(Imaging, settings_in_default_namespaces_are_echoed_well_formed)
{
    const QString raw = QStringLiteral(
        "<ImagingSettings xmlns=\"http://www.onvif.org/ver20/imaging/wsdl\">"
        "<Brightness xmlns=\"http://www.onvif.org/ver10/schema\">50</Brightness>"
        "<Focus xmlns=\"http://www.onvif.org/ver10/schema\"><AutoFocusMode>AUTO</AutoFocusMode>"
        "<v:Motor xmlns:v=\"urn:vendor:img\">1</v:Motor></Focus>"
        "<Extension xmlns=\"http://www.onvif.org/ver10/schema\"><v:Hdr xmlns:v=\"urn:vendor:img\">on</v:Hdr></Extension>"
        "<Vendor xmlns=\"urn:vendor:img\">x</Vendor></ImagingSettings>");
    SimCamera cam(QJsonObject{{"imaging_raw", raw}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    EXPECT_FLOAT_EQ(c.brightness, 50);
    c.brightness = 70;
    ASSERT_EQ(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0);
    const QJsonObject set = cam.last("SetImagingSettings");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_FALSE(set.contains(QStringLiteral("error"))) << set.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(SimCamera::configChildren(set), (QStringList{kTtNs + "Brightness", kTtNs + "Focus", kTtNs + "Extension"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Brightness")), QStringLiteral("70"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Focus/Motor")), QString());
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Extension/Hdr")), QStringLiteral("on"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// What the client sent a schema-strict camera: its settings as the client
// read them, the set of brightness 65 and noise reduction 0.5 made of them
// as the camera logged it, and the settings element that set carried.
struct StrictSet {
    KvNet_ImagingColor_s read{};
    QJsonObject request;
    QString xml;
};

// Reads the camera's settings and sets brightness 65 and noise reduction
// 0.5, which the camera takes.
void setBrightnessAndNoiseReduction(SimCamera &cam, StrictSet &out)
{
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &out.read), 0);
    KvNet_ImagingColor_s c = out.read;
    c.brightness = 65;
    c.noiseReductionLevel = 0.5f;
    ASSERT_EQ(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0) << cam.sim.errorText();
    out.request = cam.last("SetImagingSettings");
    ASSERT_FALSE(out.request.isEmpty());
    EXPECT_FALSE(out.request.contains(QStringLiteral("refusal")))
        << out.request.value(QStringLiteral("error")).toString().toStdString();
    out.xml = out.request.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString();
}

// A camera that puts a vendor attribute and an unqualified one of no
// meaning on every element of its settings and refuses whatever its schema
// does not define: the set carries them only on the elements whose types
// take any attribute (the settings, focus, white balance, image
// stabilisation), never on a value or a type that names its attributes (the
// window keeps its edges, focus its AFMode), and is taken, Priority and Gain
// included. Each attribute has a name of its own.
TEST(Imaging, vendor_attributes_are_sent_only_where_the_schema_takes_them)
{
    const QString raw = QStringLiteral(
        "<timg:ImagingSettings xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\" "
        "xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:v=\"urn:vendor:img\" v:aRoot=\"3\" uRoot=\"1\">"
        "<tt:BacklightCompensation v:aBacklight=\"1\" uBacklight=\"1\"><tt:Mode v:aMode=\"1\">OFF</tt:Mode>"
        "<tt:Level uLevel=\"1\">1</tt:Level></tt:BacklightCompensation>"
        "<tt:Brightness v:aBrightness=\"1\" uBrightness=\"1\">50</tt:Brightness>"
        "<tt:Exposure v:aExposure=\"1\" uExposure=\"1\"><tt:Mode>AUTO</tt:Mode><tt:Priority v:aPriority=\"1\">LowNoise"
        "</tt:Priority><tt:Window bottom=\"1\" top=\"0\" right=\"1\" left=\"0\" v:aWindow=\"1\" uWindow=\"1\"/>"
        "<tt:ExposureTime>20000</tt:ExposureTime><tt:Gain uGain=\"1\">7</tt:Gain></tt:Exposure>"
        "<tt:Focus AFMode=\"OnceAfterMove\" v:aFocus=\"1\" uFocus=\"1\"><tt:AutoFocusMode>MANUAL</tt:AutoFocusMode>"
        "<tt:NearLimit v:aNear=\"1\">0.1</tt:NearLimit></tt:Focus>"
        "<tt:IrCutFilter uIrCut=\"1\">AUTO</tt:IrCutFilter>"
        "<tt:WhiteBalance v:aWhiteBalance=\"1\" uWhiteBalance=\"1\"><tt:Mode>AUTO</tt:Mode>"
        "<tt:CrGain>11</tt:CrGain></tt:WhiteBalance>"
        "<tt:Extension v:aExtension=\"1\" uExtension=\"1\"><tt:ImageStabilization v:aStabilization=\"1\" "
        "uStabilization=\"1\"><tt:Mode>OFF</tt:Mode></tt:ImageStabilization><tt:Extension><tt:Extension>"
        "<tt:NoiseReduction v:aNoise=\"1\" uNoise=\"1\"><tt:Level>0.3</tt:Level></tt:NoiseReduction>"
        "</tt:Extension></tt:Extension></tt:Extension></timg:ImagingSettings>");
    SimCamera cam(QJsonObject{{"imaging_raw", raw}, {"strict", true}});
    StrictSet sent;
    ASSERT_NO_FATAL_FAILURE(setBrightnessAndNoiseReduction(cam, sent));
    EXPECT_FLOAT_EQ(sent.read.brightness, 50);
    const QJsonObject &set = sent.request;
    EXPECT_EQ(SimCamera::markedAttributes(
                  set, {"aRoot", "uRoot", "aBacklight", "uBacklight", "aMode", "uLevel", "aBrightness", "uBrightness",
                        "aExposure", "uExposure", "aPriority", "aWindow", "uWindow", "uGain", "AFMode", "aFocus",
                        "uFocus", "aNear", "uIrCut", "aWhiteBalance", "uWhiteBalance", "aExtension", "uExtension",
                        "aStabilization", "uStabilization", "aNoise", "uNoise", "bottom"}),
              (QStringList{"aRoot", "uRoot", "AFMode", "aFocus", "uFocus", "aWhiteBalance", "uWhiteBalance",
                           "aStabilization", "uStabilization", "bottom"}))
        << SimCamera::configXml(set).toStdString();
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Brightness")), QStringLiteral("65"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Focus/NearLimit")), QStringLiteral("0.1"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Exposure/Priority")), QStringLiteral("LowNoise"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Exposure/Gain")), QStringLiteral("7"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Extension/Extension/Extension/NoiseReduction/Level")),
              QStringLiteral("0.5"));
    KvNet_ImagingColor_s back{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &back), 0);
    EXPECT_FLOAT_EQ(back.brightness, 65);
}

// A camera that puts vendor elements (of a namespace of its own, which a
// schema-strict camera validates like any other) under every member of its
// settings and refuses what its schema does not take: the set carries them
// only where the schema's wildcards take them (the focus, white balance,
// image stabilisation and defogging extensions, the first extension before
// its members), never inside a member that has none, and noise reduction
// with its level alone; an element of no namespace is no foreign one the
// first extension takes; the set is taken.
TEST(Imaging, vendor_elements_are_echoed_only_where_the_schema_takes_them)
{
    const QString raw = QStringLiteral(
        "<timg:ImagingSettings xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\" "
        "xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:x=\"http://vendor.example/imaging\">"
        "<tt:BacklightCompensation><tt:Mode>OFF</tt:Mode><tt:Level>1</tt:Level><x:B>1</x:B></tt:BacklightCompensation>"
        "<tt:Brightness>50</tt:Brightness>"
        "<tt:Exposure><tt:Mode>AUTO</tt:Mode><tt:Priority>LowNoise</tt:Priority>"
        "<tt:Window bottom=\"1\" top=\"0\" right=\"1\" left=\"0\"><x:W>1</x:W></tt:Window>"
        "<tt:ExposureTime>20000</tt:ExposureTime><x:E>1</x:E><tt:Gain>7</tt:Gain></tt:Exposure>"
        "<tt:Focus><tt:AutoFocusMode>MANUAL</tt:AutoFocusMode><x:F>1</x:F><tt:NearLimit>0.1</tt:NearLimit>"
        "<tt:Extension><x:FE>1</x:FE></tt:Extension></tt:Focus>"
        "<tt:IrCutFilter>AUTO</tt:IrCutFilter>"
        "<tt:WideDynamicRange><tt:Mode>OFF</tt:Mode><x:D>1</x:D></tt:WideDynamicRange>"
        "<tt:WhiteBalance><tt:Mode>AUTO</tt:Mode><tt:CrGain>11</tt:CrGain><x:WB>1</x:WB>"
        "<tt:Extension><x:WBE>1</x:WBE></tt:Extension></tt:WhiteBalance>"
        "<tt:Extension><Bare>1</Bare><tt:ImageStabilization><tt:Mode>OFF</tt:Mode><x:IS>1</x:IS>"
        "<tt:Extension><x:ISE>1</x:ISE></tt:Extension></tt:ImageStabilization><x:X1>1</x:X1>"
        "<tt:Extension><tt:IrCutFilterAutoAdjustment><tt:BoundaryType>Common</tt:BoundaryType><x:IR>1</x:IR>"
        "<tt:Extension><x:IRE>1</x:IRE></tt:Extension></tt:IrCutFilterAutoAdjustment><x:X2>1</x:X2>"
        "<tt:Extension><tt:ToneCompensation><tt:Mode>OFF</tt:Mode><x:TC>1</x:TC>"
        "<tt:Extension><x:TCE>1</x:TCE></tt:Extension></tt:ToneCompensation>"
        "<tt:Defogging><tt:Mode>OFF</tt:Mode><x:DF>1</x:DF><tt:Extension><x:DFE>1</x:DFE></tt:Extension></tt:Defogging>"
        "<tt:NoiseReduction><x:Extra>1</x:Extra><tt:Level>0.3</tt:Level><x:After>2</x:After></tt:NoiseReduction>"
        "<x:X3>1</x:X3><tt:Extension><x:X4>1</x:X4></tt:Extension>"
        "</tt:Extension></tt:Extension></tt:Extension><x:Top>1</x:Top></timg:ImagingSettings>");
    SimCamera cam(QJsonObject{{"imaging_raw", raw}, {"strict", true}});
    StrictSet sent;
    ASSERT_NO_FATAL_FAILURE(setBrightnessAndNoiseReduction(cam, sent));
    EXPECT_FLOAT_EQ(sent.read.noiseReductionLevel, 0.3f);
    const QJsonObject &set = sent.request;
    const QString &xml = sent.xml;
    EXPECT_EQ(SimCamera::markedElements(set, {"B", "W", "E", "F", "FE", "D", "WB", "WBE", "Bare", "IS", "ISE", "X1",
                                              "IR", "IRE", "X2", "TC", "TCE", "DF", "DFE", "Extra", "After", "X3", "X4",
                                              "Top"}),
              (QStringList{"FE", "WBE", "ISE", "X1", "DFE"}))
        << xml.toStdString();
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Extension/Extension/Extension/NoiseReduction/Level")),
              QStringLiteral("0.5"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Brightness")), QStringLiteral("65"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Exposure/Gain")), QStringLiteral("7"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Extension/Extension/IrCutFilterAutoAdjustment/BoundaryType")),
              QStringLiteral("Common"));
    EXPECT_TRUE(xml.contains(QStringLiteral("bottom=\"1\""))) << "the window keeps its edges";
    KvNet_ImagingColor_s back{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &back), 0);
    EXPECT_FLOAT_EQ(back.noiseReductionLevel, 0.5f);
}

// A camera's values of no finite number go back as the schema writes them
// ("INF", "-INF", "NaN"), where they went as "inf" and "nan" and a camera
// that checks the schema refused the whole set.
TEST(Imaging, values_of_no_finite_number_go_back_as_the_camera_wrote_them)
{
    SimCamera cam(QJsonObject{{"imaging", QStringLiteral("<tt:Brightness>50</tt:Brightness>"
                                                         "<tt:ColorSaturation>NaN</tt:ColorSaturation>"
                                                         "<tt:Contrast>INF</tt:Contrast>"
                                                         "<tt:Sharpness>-INF</tt:Sharpness>")},
                              {"strict", true}});
    ASSERT_NE(cam.d.dev, nullptr) << cam.sim.errorText();
    KvNet_ImagingColor_s c{};
    ASSERT_EQ(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    c.brightness = 65;
    ASSERT_EQ(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetImagingSettings");
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Brightness")), QStringLiteral("65"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/ColorSaturation")), QStringLiteral("NaN"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Contrast")), QStringLiteral("INF"));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Sharpness")), QStringLiteral("-INF"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(Imaging, a_failed_read_sends_no_set)
{
    SimCamera cam(QJsonObject{{"faults", QJsonObject{{"GetImagingSettings", "500"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    c.brightness = 9;
    EXPECT_GT(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0);
    EXPECT_GT(NVC_Get_ImagingColorInfo(cam.d.dev, &c), 0);
    EXPECT_FLOAT_EQ(c.brightness, 9);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetImagingSettings")).isEmpty());
}

// A camera whose reply carries no settings still gets the set, naming the
// video source alone: nothing of the record is sent.
TEST(Imaging, a_read_without_settings_sends_the_source_alone)
{
    SimCamera cam(QJsonObject{{"imaging_raw", QStringLiteral(" ")}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingColor_s c{};
    c.brightness = 61;
    c.exposureMode = 1;
    EXPECT_EQ(NVC_Set_ImagingColorInfo(cam.d.dev, &c), 0);
    const QJsonObject set = cam.last("SetImagingSettings");
    ASSERT_FALSE(set.isEmpty());
    EXPECT_FALSE(OnvifSim::value(set, QStringLiteral("VideoSourceToken")).isEmpty());
    EXPECT_EQ(SimCamera::configChildren(set), QStringList{});
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("ImagingSettings/Brightness")), QString());
}

struct ModesCase {
    QJsonArray modes;
    int8_t count;
    uint8_t first, second;
};

class FocusModes : public ::testing::TestWithParam<ModesCase> {};

TEST_P(FocusModes, are_kept_only_when_at_most_two)
{
    SimCamera cam(QJsonObject{{"af_modes", GetParam().modes}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_ImagingParamRange_s r{};
    r.autoFocusModeCount = 9;
    r.autoFocusModes[0] = r.autoFocusModes[1] = 9;
    ASSERT_EQ(NVC_Get_ImagingParamRange(cam.d.dev, &r), 0);
    EXPECT_EQ(r.autoFocusModeCount, GetParam().count);
    EXPECT_EQ(r.autoFocusModes[0], GetParam().first);
    EXPECT_EQ(r.autoFocusModes[1], GetParam().second);
    EXPECT_FLOAT_EQ(r.brightnessMax, 100);
    EXPECT_FLOAT_EQ(r.colorSaturationMin, 1);
    EXPECT_FLOAT_EQ(r.gainMax, 48);
    EXPECT_FLOAT_EQ(r.irisMin, -5);
    EXPECT_FLOAT_EQ(r.wdrLevelMax, 96);
    EXPECT_FLOAT_EQ(r.ybGainMin, 6);
    EXPECT_FLOAT_EQ(r.backlightLevelMax, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, FocusModes,
                         ::testing::Values(ModesCase{QJsonArray{"AUTO", "MANUAL"}, 2, 0, 1},
                                           ModesCase{QJsonArray{"MANUAL"}, 1, 1, 9},
                                           ModesCase{QJsonArray{"AUTO", "MANUAL", "AUTO"}, 9, 9, 9}));

// Without profiles the reads and the set still go to the camera, without a
// video source token, and the camera answers for itself; only the focus move
// options need the profiles.
TEST(Imaging, without_profiles_requests_go_without_a_source_and_move_options_are_refused)
{
    SimCamera cam(QJsonObject{}, false);
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(cam.d.dev->profiles, nullptr);
    KvNet_ImagingColor_s c{};
    const int read = NVC_Get_ImagingColorInfo(cam.d.dev, &c);
    EXPECT_NE(read, -1);
    KvNet_ImagingParamRange_s r{};
    EXPECT_NE(NVC_Get_ImagingParamRange(cam.d.dev, &r), -1);
    EXPECT_NE(NVC_Set_ImagingColorInfo(cam.d.dev, &c), -1);
    // A camera that refuses the read (a strict one wants the source) gets no set.
    EXPECT_EQ(cam.sim.requests(QStringLiteral("SetImagingSettings")).isEmpty(), read != 0);
    for (const char *op : {"GetImagingSettings", "GetOptions", "SetImagingSettings"}) {
        EXPECT_FALSE(cam.last(op).value(QStringLiteral("values")).toObject().contains(
            QStringLiteral("VideoSourceToken")))
            << op;
    }
    KvNet_MoveOptions_s m{};
    EXPECT_EQ(NVC_GetMoveOptions(cam.d.dev, &m), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetMoveOptions")).isEmpty());
}

TEST(Imaging, move_options_and_the_device_address_rule)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_MoveOptions_s m{};
    ASSERT_EQ(NVC_GetMoveOptions(cam.d.dev, &m), 0);
    EXPECT_FLOAT_EQ(m.continuousSpeedMin, -1);
    EXPECT_FLOAT_EQ(m.continuousSpeedMax, 1);

    cam.d.dev->services->device->address[0] = '\0';
    KvNet_ImagingParamRange_s r{};
    EXPECT_EQ(NVC_Get_ImagingParamRange(cam.d.dev, &r), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetOptions")).isEmpty());
    EXPECT_EQ(NVC_Get_ImagingColorInfo(nullptr, nullptr), -1);
}

} // namespace
