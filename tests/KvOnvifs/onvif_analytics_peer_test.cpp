// Analytics rules and modules (cell motion and tamper detectors) and relay
// outputs against the simulated camera, whose rules and modules carry vendor
// items that a modify must send back unchanged.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"
#include "onvif/onvif_packbits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {


// An opened camera whose first profile names the analytics configuration VAC_0.
struct AnalyticsCamera : SimCamera {
    // A fatal gtest assertion cannot stand in a constructor, so a camera that did not open is
    // passed over here and the tests assert d.dev themselves right after construction. The token
    // is written into the first profile after opening; requests are later checked to name it as
    // their ConfigurationToken.
    explicit AnalyticsCamera(const QJsonObject &config) : SimCamera(config)
    {
        if (d.dev && d.dev->profiles)
            strcpy(d.dev->profiles[0].vacToken, "VAC_0");
    }
};

// The simulator's log keys attributes by the slash-joined element names, and holds an array with
// one object per element found at that path. A path the request did not contain reads as an empty
// array, because Qt turns an undefined JSON value into an empty object or array; callers therefore
// see a size of 0, not an error.
QJsonArray attrsAt(const QJsonObject &request, const char *path)
{
    return request.value(QStringLiteral("attrs")).toObject().value(QLatin1String(path)).toArray();
}

// The Value of the simple item name in a logged ModifyRules or ModifyAnalyticsModules.
QString itemValue(const QJsonObject &request, const char *list, const QString &name)
{
    // The first item of that name decides; a second one with the same name would go unnoticed
    // here, but itemNames would show it.
    for (const QJsonValue &a : attrsAt(request, list))
        if (a.toObject().value(QStringLiteral("Name")).toString() == name)
            return a.toObject().value(QStringLiteral("Value")).toString();
    // A marker no test expects, so that a missing item cannot pass for an item sent with an empty
    // Value.
    return QStringLiteral("<absent>");
}

// Keeps the order of the request and any duplicates, so one comparison with a list proves that no
// item was dropped, added, doubled or moved.
QStringList itemNames(const QJsonObject &request, const char *list)
{
    QStringList out;
    for (const QJsonValue &a : attrsAt(request, list))
        out << a.toObject().value(QStringLiteral("Name")).toString();
    return out;
}

// Matches the motion and the tamper rule alike, since both are sent as a Rule element; which of
// the two a request carries is told by the Name in its config attributes.
const char *const kRuleItems = "Rule/Parameters/SimpleItem";

TEST(Analytics, rules_give_the_motion_parameters_and_the_tamper_field)
{
    AnalyticsCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    // Filled with a value the reply does not contain: byte 50 reading 0x00 below then shows that
    // the call wrote past the decoded run, and did not just leave the array as it was.
    memset(m.activeCells, 0x55, sizeof(m.activeCells));
    t_VideoCover_Alarm_s t{};
    ASSERT_EQ(NVC_Get_Rules(cam.d.dev, &m, &t), 0);
    EXPECT_EQ(m.minCount, 5);
    EXPECT_EQ(m.alarmOnDelay, 1000);
    EXPECT_EQ(m.alarmOffDelay, 2000);
    EXPECT_EQ(m.activeCells[0], 0xFF); // "z/8=": a run of 50 bytes 0xFF
    // Index 49 is the last byte of the default grid: 22 x 18 = 396 cells at one bit each are 49.5
    // bytes, rounded up to 50.
    EXPECT_EQ(m.activeCells[49], 0xFF);
    EXPECT_EQ(m.activeCells[50], 0x00);
    EXPECT_EQ(t.enabled, 1);
    // The first index is the point, the second its coordinate: 0 for x, 1 for y.
    EXPECT_FLOAT_EQ(t.rulePoints[1][0], 1);
    EXPECT_FLOAT_EQ(t.rulePoints[3][1], 1);
    EXPECT_EQ(OnvifSim::value(cam.last("GetRules"), QStringLiteral("ConfigurationToken")), QStringLiteral("VAC_0"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    t_Motion_alarm_s only{};
    ASSERT_EQ(NVC_Get_Rules(cam.d.dev, &only, nullptr), 0); // either record may be absent
    EXPECT_EQ(only.minCount, 5);
}

// One GetRules reply and what the records must hold afterwards. An expected value equal to the one
// the test puts in beforehand (-3 for minCount, 9 for secondX) means that the call must leave the
// field alone.
struct RuleCase {
    const char *name;
    QJsonArray rules;
    // How many times the simulator is told to repeat the rules in its reply, to reach the limit on
    // their number without writing them all out.
    int repeat;
    int minCount;
    float secondX; // of the tamper rule's second point
    uint8_t enabled;
};

class RuleReplies : public ::testing::TestWithParam<RuleCase> {};

// Reads one reply into records that already hold values. The call returns 0 in all the cases, also
// where nothing was taken from the reply, so the result alone does not tell a caller whether a
// rule was found; the untouched fields do.
TEST_P(RuleReplies, are_read_by_type_and_item_keywords)
{
    const RuleCase &c = GetParam();
    AnalyticsCamera cam(QJsonObject{{"rules", c.rules}, {"rule_repeat", c.repeat}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    // Not 0, as a cleared field could not be told from one left alone.
    m.minCount = -3;
    t_VideoCover_Alarm_s t{};
    t.rulePoints[1][0] = 9;
    ASSERT_EQ(NVC_Get_Rules(cam.d.dev, &m, &t), 0);
    EXPECT_EQ(m.minCount, c.minCount);
    EXPECT_FLOAT_EQ(t.rulePoints[1][0], c.secondX);
    EXPECT_EQ(t.enabled, c.enabled);
}

// Text before the bar is the rule's attributes, text after it the content. The x values rise by
// 0.1 per point, so the second point is known by its 0.2; the item is called MyField, which must
// still be found as the field.
const char *const kField5 =
    "Name=\"T\" Type=\"tt:TamperDetector\"|<tt:Parameters><tt:ElementItem Name=\"MyField\"><tt:Polygon>"
    "<tt:Point x=\"0.1\" y=\"0\"/><tt:Point x=\"0.2\" y=\"0\"/><tt:Point x=\"0.3\" y=\"0\"/>"
    "<tt:Point x=\"0.4\" y=\"0\"/><tt:Point x=\"0.5\" y=\"0\"/></tt:Polygon></tt:ElementItem></tt:Parameters>";
// An empty polygon still counts as a tamper rule: enabled becomes 1 while the points keep what the
// record held.
const char *const kFieldNoPoints =
    "Name=\"T\" Type=\"tt:TamperDetector\"|<tt:Parameters><tt:ElementItem Name=\"Field\"><tt:Polygon/>"
    "</tt:ElementItem></tt:Parameters>";
// Differs from the standard rule in prefix, letter case and a suffix on the type, and in prefix
// and case on MinCount. AlarmOnDelay comes without a Value, which must not stop the read.
const char *const kVendorMotion =
    "Name=\"M\" Type=\"acme:cellmotiondetectorPlus\"|<tt:Parameters>"
    "<tt:SimpleItem Name=\"acme:MINCOUNT\" Value=\"7\"/><tt:SimpleItem Name=\"AlarmOnDelay\"/></tt:Parameters>";

// The first two cases mark the limit: with 1023 copies the 7 is read, with 1024 minCount stays -3.
// Expected values follow the order minCount, secondX, enabled.
INSTANTIATE_TEST_SUITE_P(
    Replies, RuleReplies,
    ::testing::Values(RuleCase{"a_thousand_and_twenty_four_rules_read_nothing", QJsonArray{kVendorMotion}, 1024, -3,
                               9, 0},
                      RuleCase{"a_thousand_and_twenty_three_are_read", QJsonArray{kVendorMotion}, 1023, 7, 9, 0},
                      RuleCase{"type_and_names_match_in_any_case_and_prefix", QJsonArray{kVendorMotion}, 1, 7, 9, 0},
                      RuleCase{"a_five_point_field_gives_its_first_four", QJsonArray{kField5}, 1, -3, 0.2f, 1},
                      RuleCase{"a_field_without_points_is_kept", QJsonArray{kFieldNoPoints}, 1, -3, 9, 1}),
    [](const ::testing::TestParamInfo<RuleCase> &i) { return std::string(i.param.name); });

TEST(Analytics, an_active_cells_value_that_decodes_to_nothing_clears_the_grid)
{
    // The characters of this value are outside the Base64 alphabet, so the item is present but
    // yields no bytes.
    const QJsonArray rules{QStringLiteral("Name=\"M\" Type=\"tt:CellMotionDetector\"|<tt:Parameters>"
                                          "<tt:SimpleItem Name=\"ActiveCells\" Value=\"@@\"/></tt:Parameters>")};
    AnalyticsCamera cam(QJsonObject{{"rules", rules}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    memset(m.activeCells, 0x55, sizeof(m.activeCells));
    ASSERT_EQ(NVC_Get_Rules(cam.d.dev, &m, nullptr), 0);
    // An item that is there but empty means no active cells, unlike an item that is missing: the
    // 0x55 filling must be gone from the whole array, not just from its start.
    for (uint8_t b : m.activeCells)
        ASSERT_EQ(b, 0);
}

TEST(Analytics, the_combined_read_adds_layout_sensitivity_and_the_tamper_module)
{
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    t_VideoCover_Alarm_s t{};
    // Two requests feed the records: the rules give minCount and enabled as in NVC_Get_Rules, the
    // analytics modules give the layout, the sensitivities, the engine's points and its
    // transformation.
    ASSERT_EQ(NVC_Get_Motion_Cover_Param(cam.d.dev, &m, &t), 0);
    EXPECT_EQ(m.minCount, 5);
    EXPECT_EQ(m.columns, 22u);
    EXPECT_EQ(m.rows, 18u);
    EXPECT_EQ(m.sensitivity, 60);
    EXPECT_EQ(t.enabled, 1);
    EXPECT_EQ(t.sensitivity, 40);
    EXPECT_FLOAT_EQ(t.enginePoints[2][0], 0.5f);
    EXPECT_FLOAT_EQ(t.translateX, -0.25f);
    EXPECT_FLOAT_EQ(t.translateY, 0.5f);
    EXPECT_FLOAT_EQ(t.scaleX, 2);
    EXPECT_FLOAT_EQ(t.scaleY, 3);
    EXPECT_EQ(OnvifSim::value(cam.last("GetAnalyticsModules"), QStringLiteral("ConfigurationToken")),
              QStringLiteral("VAC_0"));
}

// With NVC_Get_Rules alone a tamper rule is enough for enabled to be 1. The combined read also
// wants a tamper module: without one, or when the modules cannot be read, enabled must end at 0
// although the rule was found first.
TEST(Analytics, a_tamper_rule_without_a_tamper_module_is_not_enabled)
{
    // The type carries an extra letter at its end and must still be taken for a tamper engine.
    // There is no Translate, so translateX has to stay 0 while the scale is read.
    const QString onlyScale =
        QStringLiteral("Name=\"X\" Type=\"tt:TamperEngineX\"|<tt:Parameters>"
                       "<tt:ElementItem Name=\"Transformation\"><tt:Transformation><tt:Scale x=\"4\" y=\"5\"/>"
                       "</tt:Transformation></tt:ElementItem></tt:Parameters>");
    for (const bool withModule : {false, true}) {
        AnalyticsCamera cam(
            QJsonObject{{"modules", withModule ? QJsonArray{onlyScale} : QJsonArray{}}});
        ASSERT_NE(cam.d.dev, nullptr);
        t_VideoCover_Alarm_s t{};
        ASSERT_EQ(NVC_Get_Motion_Cover_Param(cam.d.dev, nullptr, &t), 0);
        EXPECT_EQ(t.enabled, withModule ? 1 : 0);
        EXPECT_FLOAT_EQ(t.scaleY, withModule ? 5 : 0); // a Transformation with only Scale gives the scale
        EXPECT_FLOAT_EQ(t.translateX, 0);
    }
    AnalyticsCamera failing(QJsonObject{{"faults", QJsonObject{{"GetAnalyticsModules", "500"}}}});
    ASSERT_NE(failing.d.dev, nullptr);
    t_VideoCover_Alarm_s t{};
    // A fault on the second request is passed on as a positive result, whereas a fault on the
    // rules gives -1 below. Callers that test only for -1 would miss this one.
    EXPECT_GT(NVC_Get_Motion_Cover_Param(failing.d.dev, nullptr, &t), 0);
    EXPECT_EQ(t.enabled, 0);
    AnalyticsCamera noRules(QJsonObject{{"faults", QJsonObject{{"GetRules", "500"}}}});
    ASSERT_NE(noRules.d.dev, nullptr);
    EXPECT_EQ(NVC_Get_Motion_Cover_Param(noRules.d.dev, nullptr, &t), -1);
    // The modules are not asked for once the rules have failed.
    EXPECT_TRUE(noRules.sim.requests(QStringLiteral("GetAnalyticsModules")).isEmpty());
}

// The camera's rule goes back with only the record's values: a number of 0
// or less keeps the camera's value; vendor items come back in order.
TEST(Analytics, modify_changes_only_the_motion_values_the_record_gives)
{
    AnalyticsCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    // The record is first filled from the camera, so the layout that goes with the grid is known;
    // the changes below are then the only differences from what the camera holds.
    ASSERT_EQ(NVC_Get_Motion_Cover_Param(cam.d.dev, &m, nullptr), 0);
    // Three ways to give a number: 0 and -1 must leave the camera's 5 and 1000 in place, and 5
    // must replace its 2000.
    m.minCount = 0;
    m.alarmOnDelay = -1;
    m.alarmOffDelay = 5;
    m.activeCells[0] = 0x0F;
    ASSERT_EQ(NVC_Modify_Rules(cam.d.dev, &m, nullptr), 0);
    const QJsonObject mod = cam.last("ModifyRules");
    ASSERT_FALSE(mod.isEmpty());
    EXPECT_TRUE(mod.value(QStringLiteral("auth_ok")).toBool());
    EXPECT_EQ(OnvifSim::value(mod, QStringLiteral("ConfigurationToken")), QStringLiteral("VAC_0"));
    // The list is compared in order, so the vendor item has to stay at the end where the camera
    // put it.
    EXPECT_EQ(itemNames(mod, kRuleItems), (QStringList{"MinCount", "AlarmOnDelay", "AlarmOffDelay", "ActiveCells",
                                                       "v:Zone"}));
    EXPECT_EQ(itemValue(mod, kRuleItems, "MinCount"), QStringLiteral("5"));
    EXPECT_EQ(itemValue(mod, kRuleItems, "AlarmOnDelay"), QStringLiteral("1000"));
    EXPECT_EQ(itemValue(mod, kRuleItems, "AlarmOffDelay"), QStringLiteral("5"));
    EXPECT_EQ(itemValue(mod, kRuleItems, "v:Zone"), QStringLiteral("north"));
    const QJsonObject config = mod.value(QStringLiteral("config")).toObject();
    EXPECT_EQ(config.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Name")),
              QStringLiteral("MyMotionDetectorRule"));
    EXPECT_EQ(config.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Type")),
              QStringLiteral("tt:CellMotionDetector"));
    EXPECT_EQ(OnvifSim::value(mod, QStringLiteral("Rule/Parameters/ElementItem/Days")), QStringLiteral("127"));
    EXPECT_EQ(OnvifSim::value(mod, QStringLiteral("Rule/Parameters/Extension/Note")), QStringLiteral("x"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    // Reading again shows that the camera took the rule: one changed byte at the start, then the
    // rest of the run intact up to byte 49 and zeros from byte 50.
    t_Motion_alarm_s back{};
    ASSERT_EQ(NVC_Get_Rules(cam.d.dev, &back, nullptr), 0);
    EXPECT_EQ(back.alarmOffDelay, 5);
    EXPECT_EQ(back.activeCells[0], 0x0F);
    EXPECT_EQ(back.activeCells[1], 0xFF);
    EXPECT_EQ(back.activeCells[49], 0xFF);
    EXPECT_EQ(back.activeCells[50], 0x00);
}

// The bytes sent are the cells divided by 8 and rounded up: 22 x 18 = 396 gives 50, 16 x 16 = 256
// gives 32, 2039 gives 255. A grid of 50 x 41 = 2050 cells would need 257 and is not sent; nor is
// one with 0 columns, whose product is 0.
struct GridCase {
    const char *name;
    uint32_t columns, rows;
    int bytes; // grid bytes sent; 0: the camera's value stays
};

class ActiveCellsSent : public ::testing::TestWithParam<GridCase> {};

TEST_P(ActiveCellsSent, as_packbits_and_base64_of_the_grid_bytes)
{
    const GridCase &c = GetParam();
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    // Gives 0, 2, 4, 1, 3 over and over. No two neighbours are equal, so the packed form holds no
    // runs and comes out longer than the input, the opposite of the camera's own value.
    for (int i = 0; i < kNvcActiveCellBytes; ++i)
        m.activeCells[i] = uint8_t(i * 7 % 5);
    m.columns = c.columns;
    m.rows = c.rows;
    ASSERT_EQ(NVC_Modify_Rules(cam.d.dev, &m, nullptr), 0);
    const QString sent = itemValue(cam.last("ModifyRules"), kRuleItems, QStringLiteral("ActiveCells"));
    if (c.bytes == 0) {
        // The rule itself is still sent, with the camera's own cells in it; an unusable layout
        // does not make the call fail.
        EXPECT_EQ(sent, QStringLiteral("z/8="));
        return;
    }
    // PackBits puts a header byte before a stretch of at most 128 literal bytes, so 255 bytes
    // without runs take at least 257; the vector has 255 * 4 / 3 + 3 = 343.
    std::vector<uint8_t> packed(size_t(c.bytes) * 4 / 3 + 3);
    const int n = tiff6_PackBits(m.activeCells, c.bytes, packed.data());
    EXPECT_EQ(sent.toStdString(), nvc::base64Encode(packed.data(), size_t(n)));
    // The expected text was made with the same kind of encoder as the sent one, so the text is
    // also decoded and compared with the grid. Only the bytes sent are compared; what the grid
    // holds beyond them never left the record.
    uint8_t back[256];
    ASSERT_TRUE(nvc::decodeActiveCells(sent.toLatin1().constData(), back));
    EXPECT_EQ(memcmp(back, m.activeCells, size_t(c.bytes)), 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, ActiveCellsSent,
                         ::testing::Values(GridCase{"grid_22_by_18", 22, 18, 50}, GridCase{"grid_16_by_16", 16, 16, 32},
                                           GridCase{"grid_2039_cells", 2039, 1, 255},
                                           GridCase{"grid_50_by_41_is_too_large", 50, 41, 0},
                                           GridCase{"no_layout", 0, 18, 0}),
                         [](const ::testing::TestParamInfo<GridCase> &i) { return std::string(i.param.name); });

TEST(Analytics, modify_of_the_tamper_rule_changes_only_its_field_polygon)
{
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    t_VideoCover_Alarm_s t{};
    for (int i = 0; i < 4; ++i) {
        // Multiples of 1/8 are exact in a float, so the text sent can be compared as it is: the
        // fourth point has x = 3 * 0.125 = 0.375.
        t.rulePoints[i][0] = 0.125f * float(i);
        t.rulePoints[i][1] = -0.5f;
    }
    ASSERT_EQ(NVC_Modify_Rules(cam.d.dev, nullptr, &t), 0);
    const QJsonObject mod = cam.last("ModifyRules");
    EXPECT_EQ(mod.value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs")).toObject().value(
                  QStringLiteral("Name")),
              QStringLiteral("MyTamperDetectorRule"));
    const QJsonArray points = attrsAt(mod, "Rule/Parameters/ElementItem/PolygonConfiguration/Polygon/Point");
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points.at(3).toObject().value(QStringLiteral("x")).toString(), QStringLiteral("0.375"));
    EXPECT_EQ(points.at(0).toObject().value(QStringLiteral("y")).toString(), QStringLiteral("-0.5"));
    // The Hint inside the polygon's configuration, the Box beside it and the vendor item v:Level
    // must all survive, as the polygon is replaced inside the camera's rule and the rule is not
    // built anew.
    EXPECT_EQ(OnvifSim::value(mod, QStringLiteral("Rule/Parameters/ElementItem/PolygonConfiguration/Hint")),
              QStringLiteral("edge"));
    EXPECT_EQ(OnvifSim::value(mod, QStringLiteral("Rule/Parameters/ElementItem/Box")), QStringLiteral("1"));
    EXPECT_EQ(itemValue(mod, kRuleItems, "v:Level"), QStringLiteral("3"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

TEST(Analytics, modify_without_a_matching_rule_sends_nothing)
{
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    // With neither record there is nothing to change, and the call says so with -1, but it has
    // read the rules by then: the log holds one GetRules.
    EXPECT_EQ(NVC_Modify_Rules(cam.d.dev, nullptr, nullptr), -1);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetRules")).size(), 1);
    AnalyticsCamera empty(QJsonObject{{"rules", QJsonArray{}}});
    ASSERT_NE(empty.d.dev, nullptr);
    t_Motion_alarm_s m{};
    EXPECT_EQ(NVC_Modify_Rules(empty.d.dev, &m, nullptr), -1);
    // The combined modify gives up when no rule matches, before it reads the modules.
    EXPECT_EQ(NVC_Modify_Motion_Cover_Param(empty.d.dev, &m, nullptr), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("ModifyRules")).isEmpty());
    EXPECT_TRUE(empty.sim.requests(QStringLiteral("ModifyRules")).isEmpty());
    EXPECT_TRUE(empty.sim.requests(QStringLiteral("GetAnalyticsModules")).isEmpty());
}

TEST(Analytics, modify_of_the_modules_changes_only_the_sensitivity)
{
    AnalyticsCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    // The read supplies the values that the modify sends back; only the sensitivity is then
    // changed.
    ASSERT_EQ(NVC_Get_Motion_Cover_Param(cam.d.dev, &m, nullptr), 0);
    m.sensitivity = 75;
    ASSERT_EQ(NVC_Modify_Motion_Cover_Param(cam.d.dev, &m, nullptr), 0);
    const QJsonObject mod = cam.last("ModifyAnalyticsModules");
    ASSERT_FALSE(mod.isEmpty());
    const char *items = "AnalyticsModule/Parameters/SimpleItem";
    EXPECT_EQ(itemNames(mod, items), (QStringList{"Sensitivity", "v:Mode"}));
    EXPECT_EQ(itemValue(mod, items, "Sensitivity"), QStringLiteral("75"));
    EXPECT_EQ(itemValue(mod, items, "v:Mode"), QStringLiteral("day"));
    EXPECT_EQ(attrsAt(mod, "AnalyticsModule/Parameters/ElementItem/CellLayout").at(0).toObject().value(
                  QStringLiteral("Columns")),
              QStringLiteral("22"));
    EXPECT_EQ(cam.last("ModifyRules").value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs"))
                  .toObject().value(QStringLiteral("Name")),
              QStringLiteral("MyMotionDetectorRule")); // the rule goes first
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    t_VideoCover_Alarm_s t{};
    t.sensitivity = 12;
    ASSERT_EQ(NVC_Modify_Motion_Cover_Param(cam.d.dev, nullptr, &t), 0);
    // Which module is changed depends on the record given: the tamper record leads to
    // MyTamperModule, the motion record above to the cell motion module.
    EXPECT_EQ(itemValue(cam.last("ModifyAnalyticsModules"), items, "Sensitivity"), QStringLiteral("12"));
    EXPECT_EQ(cam.last("ModifyAnalyticsModules").value(QStringLiteral("config")).toObject().value(
                  QStringLiteral("attrs")).toObject().value(QStringLiteral("Name")),
              QStringLiteral("MyTamperModule"));
}

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its rule and its module: each modify
// carries them only where the schema's types take them (the item list's
// extension, one element in an element item, whatever that element holds
// unless the schema declares it, as it does a polygon; attributes on the item
// list, not on the rule, the module or an item), and a camera that keeps to
// the schema takes both. Each vendor element and attribute has a name of its
// own.
TEST(Analytics, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    // The names tell the kinds apart in the checks below: v:e marks a vendor element, v:a a vendor
    // attribute, and a leading u an attribute without a prefix. The rest of the name says where it
    // stands.
    const QString rule = QStringLiteral(
        "Name=\"MyMotionDetectorRule\" Type=\"tt:CellMotionDetector\" v:aRoot=\"1\" uRoot=\"1\"|<v:eTop>1</v:eTop>"
        "<tt:Parameters v:aParameters=\"1\"><tt:SimpleItem Name=\"MinCount\" Value=\"5\" uSimple=\"1\"/>"
        "<v:eParameters>1</v:eParameters><tt:SimpleItem Name=\"AlarmOnDelay\" Value=\"1000\"/>"
        "<tt:SimpleItem Name=\"AlarmOffDelay\" Value=\"2000\"/><tt:SimpleItem Name=\"ActiveCells\" Value=\"z/8=\"/>"
        "<tt:ElementItem Name=\"v:Schedule\" uElement=\"1\"><v:eItem>127</v:eItem><v:eItemSecond>1</v:eItemSecond>"
        "</tt:ElementItem><tt:ElementItem Name=\"Area\"><tt:Polygon><tt:Point x=\"0\" y=\"0\"/><tt:Point x=\"1\" y=\"0\"/>"
        "<tt:Point x=\"1\" y=\"1\"/><v:eDeclared>1</v:eDeclared></tt:Polygon></tt:ElementItem>"
        "<tt:Extension><v:eExt>1</v:eExt></tt:Extension></tt:Parameters><v:eLast>1</v:eLast>");
    const QString module = QStringLiteral(
        "Name=\"MyCellMotionModule\" Type=\"tt:CellMotionEngine\" uModule=\"1\"|<tt:Parameters>"
        "<tt:SimpleItem Name=\"Sensitivity\" Value=\"60\"/><tt:ElementItem Name=\"Layout\">"
        "<tt:CellLayout Columns=\"22\" Rows=\"18\"><tt:Transformation><tt:Translate x=\"-1\" y=\"-1\"/>"
        "<tt:Scale x=\"0.090909\" y=\"0.111111\"/></tt:Transformation><v:eLayout>1</v:eLayout></tt:CellLayout>"
        "</tt:ElementItem><v:eModuleParameters>1</v:eModuleParameters></tt:Parameters><v:eModuleTop>1</v:eModuleTop>");
    AnalyticsCamera cam(QJsonObject{{"rules", QJsonArray{rule}}, {"modules", QJsonArray{module}}});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    ASSERT_EQ(NVC_Get_Motion_Cover_Param(cam.d.dev, &m, nullptr), 0);
    m.sensitivity = 75;
    ASSERT_EQ(NVC_Modify_Motion_Cover_Param(cam.d.dev, &m, nullptr), 0) << cam.sim.errorText();
    const QJsonObject modRule = cam.last("ModifyRules");
    const QJsonObject modModule = cam.last("ModifyAnalyticsModules");
    ASSERT_FALSE(modRule.isEmpty());
    ASSERT_FALSE(modModule.isEmpty());
    // Two of the seven remain. eItem is the first element in its element item, and eItemSecond
    // goes because only one fits; eDeclared goes because it sits in a polygon, which the schema
    // declares; eExt is in the Extension. The others stand directly under the rule or its
    // parameters.
    EXPECT_EQ(SimCamera::markedElements(modRule, {"eTop", "eParameters", "eItem", "eItemSecond", "eDeclared", "eExt",
                                                  "eLast"}),
              (QStringList{"eItem", "eExt"}))
        << SimCamera::configXml(modRule).toStdString();
    EXPECT_EQ(SimCamera::markedAttributes(modRule, {"aRoot", "uRoot", "aParameters", "uSimple", "uElement"}),
              QStringList{"aParameters"});
    EXPECT_EQ(itemValue(modRule, kRuleItems, "MinCount"), QString::number(m.minCount));
    // Dropping the vendor element from the polygon must not cost it any of its three points.
    EXPECT_EQ(attrsAt(modRule, "Rule/Parameters/ElementItem/Polygon/Point").size(), 3);
    // Unlike the polygon, the cell layout may hold a foreign element, so eLayout stays.
    EXPECT_EQ(SimCamera::markedElements(modModule, {"eLayout", "eModuleParameters", "eModuleTop"}),
              QStringList{"eLayout"})
        << SimCamera::configXml(modModule).toStdString();
    EXPECT_EQ(SimCamera::markedAttributes(modModule, {"uModule"}), QStringList{});
    EXPECT_EQ(itemValue(modModule, "AnalyticsModule/Parameters/SimpleItem", "Sensitivity"), QStringLiteral("75"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

TEST(Analytics, supported_rules_give_every_parent_topic_in_order)
{
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    // Starts with an entry of its own, to show that the call appends to the caller's list and does
    // not clear it.
    std::list<std::string> topics{"kept"};
    ASSERT_EQ(NVC_Get_SupportedRules(cam.d.dev, &topics), 0);
    // The tamper rule has two topics, and both come, in the order the camera gives them.
    EXPECT_EQ(topics, (std::list<std::string>{"kept", "tns1:RuleEngine/CellMotionDetector/Motion",
                                              "tns1:RuleEngine/TamperDetector/Tamper",
                                              "tns1:RuleEngine/TamperDetector/Blur"}));
}

TEST(Analytics, calls_without_profiles_or_address_send_nothing)
{
    AnalyticsCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    t_Motion_alarm_s m{};
    EXPECT_EQ(NVC_Get_Rules(nullptr, &m, nullptr), -1);
    // Leaves an address of one character, which counts as no address: both the read and the modify
    // must return -1 without reaching the camera.
    cam.d.dev->services->analytics->address[1] = '\0';
    EXPECT_EQ(NVC_Get_Rules(cam.d.dev, &m, nullptr), -1);
    EXPECT_EQ(NVC_Modify_Rules(cam.d.dev, &m, nullptr), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetRules")).isEmpty());
}

// ---- relay outputs ----------------------------------------------------------------

TEST(Relay, the_first_relay_output_gives_settings_and_token)
{
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_RelayOutputs_s r{};
    ASSERT_EQ(NVC_Get_RelayOutputs(cam.d.dev, &r), 0);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.idleState, 1);
    EXPECT_EQ(r.delayTime, 1500);
    // The token is not part of the settings record. It is kept in the device, where the two
    // setters look for it, so a read has to come before them if they are to name a relay.
    EXPECT_STREQ(cam.d.dev->relayToken, "Relay_A");
    EXPECT_EQ(cam.last("GetRelayOutputs").value(QStringLiteral("service")).toString(), QStringLiteral("tds"));
}

// The setters send the token NVC_Get_RelayOutputs kept: an empty one before
// any read (the settings' own read does not supply it).
TEST(Relay, setters_send_the_token_of_the_last_read_and_an_empty_one_before_any)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    ASSERT_EQ(cam.d.dev->relayToken[0], '\0');
    // The fields are mode, idle state and delay in milliseconds. As the checks further down show,
    // 1 goes out as Bistable, 0 as closed and 2250 as PT2.250S.
    KvNet_RelayOutputs_s r{1, 0, 2250};
    ASSERT_EQ(NVC_Set_RelayOutputSettings(cam.d.dev, &r), 0);
    // Setting the settings reads the camera's outputs by itself; this is that read, and the token
    // below stays empty all the same.
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetRelayOutputs")).size(), 1);
    EXPECT_EQ(OnvifSim::value(cam.last("SetRelayOutputSettings"), QStringLiteral("RelayOutputToken")), QString());
    EXPECT_EQ(cam.d.dev->relayToken[0], '\0');
    ASSERT_EQ(NVC_Set_RelayOutputState(cam.d.dev, 1), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("SetRelayOutputState"), QStringLiteral("RelayOutputToken")), QString());
    EXPECT_EQ(cam.sim.requests(QStringLiteral("GetRelayOutputs")).size(), 1); // the state is set without a read

    KvNet_RelayOutputs_s read{};
    // From here on the token is known, and the same setter call as before now names the relay.
    ASSERT_EQ(NVC_Get_RelayOutputs(cam.d.dev, &read), 0);
    ASSERT_EQ(NVC_Set_RelayOutputSettings(cam.d.dev, &r), 0);
    const QJsonObject set = cam.last("SetRelayOutputSettings");
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("RelayOutputToken"), QStringLiteral("Relay_A"));
    EXPECT_EQ(v("Properties/Mode"), QStringLiteral("Bistable"));
    EXPECT_EQ(v("Properties/DelayTime"), QStringLiteral("PT2.250S"));
    EXPECT_EQ(v("Properties/IdleState"), QStringLiteral("closed"));
    KvNet_RelayOutputs_s back{};
    ASSERT_EQ(NVC_Get_RelayOutputs(cam.d.dev, &back), 0);
    EXPECT_EQ(back.mode, 1);
    EXPECT_EQ(back.delayTime, 2250);
    // The number runs against what one may expect: 1 is sent as inactive and 0 as active.
    ASSERT_EQ(NVC_Set_RelayOutputState(cam.d.dev, 1), 0);
    const QJsonObject state = cam.last("SetRelayOutputState");
    EXPECT_EQ(OnvifSim::value(state, QStringLiteral("RelayOutputToken")), QStringLiteral("Relay_A"));
    EXPECT_EQ(OnvifSim::value(state, QStringLiteral("LogicalState")), QStringLiteral("inactive"));
    ASSERT_EQ(NVC_Set_RelayOutputState(cam.d.dev, 0), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("SetRelayOutputState"), QStringLiteral("LogicalState")),
              QStringLiteral("active"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

TEST(Relay, a_failed_read_sends_no_settings_and_a_state_outside_the_two_is_refused)
{
    SimCamera cam(QJsonObject{{"relays", QJsonArray{}}});
    ASSERT_NE(cam.d.dev, nullptr);
    // Refused before anything is sent; it is not passed on as one of the two states.
    EXPECT_EQ(NVC_Set_RelayOutputState(cam.d.dev, 2), -1);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetRelayOutputState")).isEmpty());
    SimCamera failing(QJsonObject{{"faults", QJsonObject{{"GetRelayOutputs", "500"}}}});
    ASSERT_NE(failing.d.dev, nullptr);
    KvNet_RelayOutputs_s r{};
    // The settings call depends on its own read first. When that fails, its positive result is
    // returned and no settings go out.
    EXPECT_GT(NVC_Set_RelayOutputSettings(failing.d.dev, &r), 0);
    EXPECT_TRUE(failing.sim.requests(QStringLiteral("SetRelayOutputSettings")).isEmpty());
}

} // namespace
