// The line-crossing and perimeter pages share their form and Set body: every
// case here runs on both, from the simulator's Range and Get files, with the
// mouse only.
#include "RulePageAids.h"

#include "KvAlarmConfigBtn.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using aisetuptest::compact;
using rulepagetest::RulePageTest;

namespace {

// The base class depends on the template parameter, so its members are not found by plain name.
// That is why the cases write this-> before each helper and this->template before child<T>().
template <class Page>
class RulePagesTest : public RulePageTest<Page> {};

using Pages = ::testing::Types<kvSetupLcdWidget, kvSetupPidWidget>;
// Registers the two page types and has to stand before the first TYPED_TEST. Each case is then
// built and run once per type, with TypeParam as the page class.
TYPED_TEST_SUITE(RulePagesTest, Pages);

TYPED_TEST(RulePagesTest, save_without_edits_sends_every_channel_as_loaded)
{
    // Connected before the load, because it is the load that announces the channel. Exactly one
    // signal is expected, and the fatal count check guards the at(0) after it.
    QSignalSpy shown(this->page.get(), &TypeParam::channelChange);
    this->load();
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "CH1");
    // Channels are in numeric order: sorted as text, "CH10" would come before "CH2".
    EXPECT_EQ(this->texts(this->box("m_ComboxChannel")), (QStringList{"CH1", "CH2", "CH3", "CH10"}));
    EXPECT_EQ(this->texts(this->box("m_ComboxRNumber")), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(this->box("m_ComboxRNumber")->currentText(), "1");
    EXPECT_EQ(this->texts(this->box("m_ComboxRType")), (QStringList{"A->B", "B->A", "A<-->B"}));
    EXPECT_EQ(this->box("m_ComboxRType")->currentText(), "A->B");
    EXPECT_EQ(this->box("m_ComboxSensitivity")->currentText(), "3");
    EXPECT_EQ(this->box("m_ComboxScene")->currentText(), aisetuptest::T(1497)) << "\"indoor\" is not \"Indoor\"";
    EXPECT_EQ(this->box("m_ComboxDType")->currentText(), aisetuptest::T(1492)) << "a kind the box does not list";
    EXPECT_FALSE(this->child("widget")->isVisible());
    EXPECT_TRUE(this->template child<KvAlarmConfigBtn>("m_BtnRSwitch")->getBtnStatus());

    QSignalSpy saved(this->page.get(), &TypeParam::saveReq);
    this->save();
    EXPECT_EQ(saved.count(), 1);
    // The boxes checked above show "Outdoor" and a kind the device did not report, yet the body
    // has to equal the stored one. Display fallbacks must not reach the Set body.
    EXPECT_EQ(compact(this->page->getHttpObject()), compact(this->fx("set_after_load")));

    // Delete and Delete All sit under the picture, centred on it.
    const auto m = this->mouse();
    QWidget *del = this->child("m_BtnDelete");
    QWidget *all = this->child("m_BtnDeleteAll");
    // Both checks are relative to the picture's origin, so they hold wherever the layout puts it.
    // The picture is 320 wide, which puts its middle at origin.x() + 160; the pair is measured
    // from the left edge of Delete to the right edge of Delete All.
    EXPECT_EQ(del->y(), m.origin.y() - 30 + 240 + 36);
    EXPECT_EQ((del->x() + all->x() + all->width()) / 2, m.origin.x() + 160);
    // The page's class name goes into the file name, so the two types do not overwrite each
    // other's picture.
    aisetuptest::savePicture(*this->page, QStringLiteral("ai_setup_%1_loaded").arg(QLatin1String(TypeParam::staticMetaObject.className())));
}

// The scene and string-form detection type boxes know only their own entries:
// a device value they do not list goes back unchanged until the operator
// picks an entry. Sending what the box shows would overwrite the device's
// "indoor" with "Outdoor" at a save of any other setting.
TYPED_TEST(RulePagesTest, scene_and_detection_type_keep_the_device_value_unless_picked)
{
    struct Case {
        int scenePick; // string id of the picked entry, 0: none
        int typePick;
        const char *scene;
        const char *type;
    };
    // Two rows pick the entry the box already shows: 1497 is on display for "indoor" and 1492 for
    // "Motor Vehicle". Such a pick still counts and replaces the device's value, so the page
    // cannot rely on the index having changed.
    const Case cases[] = {
        {0, 0, "indoor", "Motor Vehicle"},    {1498, 0, "Indoor", "Motor Vehicle"},
        {1497, 995, "Outdoor", "Off"},        {0, 917, "indoor", "Vehicle"},
        {0, 1492, "indoor", "Pedestrian & Vehicle"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " / " + c.type);
        // A fresh load also has to forget the picks of the row before, or the rows with 0 would
        // send those.
        this->load();
        if (c.scenePick)
            this->pick("m_ComboxScene", aisetuptest::T(c.scenePick));
        if (c.typePick)
            this->pick("m_ComboxDType", aisetuptest::T(c.typePick));
        this->save();
        EXPECT_EQ(this->sent("CH1")["scene"].toString(), c.scene);
        EXPECT_EQ(this->sent("CH1")["detection_type"].toString(), c.type);
    }
}

// A channel not on show keeps its scene as received, and so does the shown
// one while its box is left alone.
TYPED_TEST(RulePagesTest, a_channel_left_unshown_sends_its_scene_as_received)
{
    // CH2 is given a scene its box could not show and is then never opened, so its value can only
    // come from the Get.
    this->load(aisetuptest::withChannelValues(this->fx("get"), "CH2", {{"scene", "indoor"}}));
    // CH1 on show holds "indoor" too: its box shows "Outdoor".
    EXPECT_EQ(this->box("m_ComboxScene")->currentText(), aisetuptest::T(1497));
    this->save();
    EXPECT_EQ(this->sent("CH2")["scene"].toString(), "indoor");
    EXPECT_EQ(this->sent("CH1")["scene"].toString(), "indoor");
}

TYPED_TEST(RulePagesTest, array_form_sends_the_checked_kinds)
{
    struct Case {
        const char *name;
        // Object names of the boxes to toggle. CH2 loads with only Pedestrian ticked, so one click
        // on it leaves an empty list.
        std::vector<const char *> clicks;
        QJsonArray sent;
    };
    const std::vector<Case> cases = {
        {"unchanged: the unknown kind is dropped", {}, QJsonArray{"Pedestrian"}},
        {"all cleared", {"m_pChkPedestrian"}, QJsonArray{}},
        {"two kinds", {"m_pChkNomotorizedVehicle"}, QJsonArray{"Pedestrian", "Non-motorized Vehicle"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        this->load();
        // CH2 uses the list form of the detection type: the group of check boxes replaces the
        // combo box that CH1 shows.
        this->pick("m_ComboxChannel", "CH2");
        EXPECT_TRUE(this->child("widget")->isVisible());
        EXPECT_FALSE(this->child("m_ComboxDType")->isVisible());
        EXPECT_TRUE(this->template child<QCheckBox>("m_pChkPedestrian")->isChecked());
        EXPECT_FALSE(this->template child<QCheckBox>("m_pChkMotorVehicle")->isChecked());
        // The detection is off on CH2: the kinds can be changed once it is on.
        EXPECT_FALSE(this->child("widget")->isEnabled());
        this->click("m_BtnEnable");
        // Disabled boxes ignore the mouse, and the group is enabled some time after the click on
        // the switch. Clicking without this wait could leave the kinds unchanged.
        ASSERT_TRUE(kvtest::waitUntil([&] { return this->child("widget")->isEnabled(); }, 5000));
        for (const char *b : c.clicks) {
            QCheckBox *box = this->template child<QCheckBox>(b);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
        }
        this->save();
        EXPECT_EQ(this->sent("CH2")["detection_type"].toArray(), c.sent);
        // The switch goes out as on because the case had to turn it on to reach the boxes.
        EXPECT_EQ(this->sent("CH2")["switch"], QJsonValue(true));
        // Unlike the scene, a sensitivity that is not offered is replaced on saving: CH2 reported
        // 9, the box fell back to its first item, and 1 is sent.
        EXPECT_EQ(this->sent("CH2")["sensitivity"], QJsonValue(1)) << "9 is not offered: the first item is shown";
    }
}

// CH2's Get carries "iva_lines" but its Range does not: the switch is not
// filled for CH2 and still shows CH1's value, which must not be stored.
TYPED_TEST(RulePagesTest, a_value_without_a_control_for_the_channel_keeps_its_stored_value)
{
    this->load();
    // CH1's false is what the control goes on showing after the change to CH2, whose stored value
    // is true. The two differ, so a wrongly stored control would turn CH2's value to false.
    EXPECT_FALSE(this->template child<KvAlarmConfigBtn>("m_BtnDMaking")->getBtnStatus());
    this->pick("m_ComboxChannel", "CH2");
    EXPECT_FALSE(this->child("m_BtnDMaking")->isVisible());
    this->save();
    EXPECT_EQ(this->sent("CH2")["iva_lines"], QJsonValue(true));
    // Going back and saving again checks the other direction: CH1 still sends its own false, and
    // leaving CH2 did not change its true.
    this->pick("m_ComboxChannel", "CH1");
    this->save();
    EXPECT_EQ(this->sent("CH1")["iva_lines"], QJsonValue(false));
    EXPECT_EQ(this->sent("CH2")["iva_lines"], QJsonValue(true));
}

TYPED_TEST(RulePagesTest, a_channel_that_answered_reason_goes_out_only_after_its_form_was_stored)
{
    this->load();
    EXPECT_FALSE(this->sent("CH1").isEmpty());
    EXPECT_TRUE(this->sent("CH3").isEmpty());
    // Opening CH3 only shows its form. Nothing is stored until the channel is left or saved, so
    // the body still has no CH3 at this point.
    this->pick("m_ComboxChannel", "CH3");
    EXPECT_TRUE(this->child("m_BtnEnable")->isVisible());
    EXPECT_FALSE(this->child("m_ComboxRNumber")->isVisible());
    EXPECT_TRUE(this->sent("CH3").isEmpty());
    this->pick("m_ComboxChannel", "CH1");
    const QJsonObject rule{{"rule_number", "rule_number"}};
    // What storing the form of a channel without values yields: no settings, an empty rule_info
    // and a rule name without a number. "page" equals the one sent for CH1, and chn_index names
    // the channel itself.
    const QJsonObject expected{
        {"rule_info", QJsonObject()}, {"rule", rule}, {"page", this->sent("CH1")["page"]}, {"chn_index", "CH3"}};
    EXPECT_EQ(this->sent("CH3"), expected);
}

TYPED_TEST(RulePagesTest, the_rule_box_reopens_on_the_rule_last_saved_and_each_rule_keeps_its_switch)
{
    this->load();
    auto *ruleSwitch = this->template child<KvAlarmConfigBtn>("m_BtnRSwitch");
    // Choosing another rule first stores the rule on show and then fills the form from the new
    // one. The switch is therefore checked after each pick, before it is clicked.
    this->pick("m_ComboxRNumber", "2");
    EXPECT_FALSE(ruleSwitch->getBtnStatus()) << "rule 2's own switch";
    this->click("m_BtnRSwitch");
    EXPECT_TRUE(ruleSwitch->getBtnStatus());
    this->pick("m_ComboxRNumber", "3");
    EXPECT_TRUE(ruleSwitch->getBtnStatus()) << "rule 3's own switch";
    this->click("m_BtnRSwitch");
    // Leaving the channel stores rule 3, which makes it the rule CH1 was last saved on.
    this->pick("m_ComboxChannel", "CH2");
    EXPECT_EQ(this->texts(this->box("m_ComboxRNumber")), (QStringList{"1", "2"}));
    this->pick("m_ComboxChannel", "CH1");
    // The last saved rule is put first and the others follow in rising order: with 3 saved last,
    // 1, 2, 3, 4 becomes 3, 1, 2, 4.
    EXPECT_EQ(this->texts(this->box("m_ComboxRNumber")), (QStringList{"3", "1", "2", "4"}));
    EXPECT_EQ(this->box("m_ComboxRNumber")->currentText(), "3");
    EXPECT_FALSE(ruleSwitch->getBtnStatus());
    this->save();
    // Rules 1 and 4 were not edited and keep their loaded switches, while 2 was turned on and 3
    // turned off. A switch stored under the wrong rule would show up in one of these four lines.
    EXPECT_EQ(this->sentRule("CH1", 1)["rule_switch"], QJsonValue(true));
    EXPECT_EQ(this->sentRule("CH1", 2)["rule_switch"], QJsonValue(true));
    EXPECT_EQ(this->sentRule("CH1", 3)["rule_switch"], QJsonValue(false));
    EXPECT_EQ(this->sentRule("CH1", 4)["rule_switch"], QJsonValue(false));
    EXPECT_EQ(this->sent("CH1")["rule"].toObject()["rule_number"], QJsonValue("rule_number3"));
    EXPECT_EQ(this->sentRule("CH1", 1)["extra"], QJsonValue(7)) << "members the page does not know go back";
}

TYPED_TEST(RulePagesTest, a_rule_type_the_range_does_not_offer_stays_until_one_is_picked)
{
    // Rule 3 of CH1 is stored with "Sideways" (LCD) or without a shape (PID);
    // give both pages the unknown type.
    QJsonObject rules =
        this->fx("get")["data"].toObject()["channel_info"].toObject()["CH1"].toObject()["rule_info"].toObject();
    // Qt's JSON objects are values, so rule3 is a copy. The change counts only once it is put back
    // into rules, and rules into the reply.
    QJsonObject rule3 = rules["rule_number3"].toObject();
    rule3["rule_type"] = "Sideways";
    rules["rule_number3"] = rule3;
    const QJsonObject get = this->getWithRules(rules);
    this->load(get);
    this->pick("m_ComboxRNumber", "3");
    // The box has no entry for "Sideways" and shows its first one, so the save that follows must
    // not take the type from the box.
    EXPECT_EQ(this->box("m_ComboxRType")->currentText(), "A->B");
    this->save();
    EXPECT_EQ(this->sentRule("CH1", 3)["rule_type"], QJsonValue("Sideways"));
    this->pick("m_ComboxRType", "A<-->B");
    EXPECT_EQ(this->sentRule("CH1", 3)["rule_type"], QJsonValue("A<-->B")) << "stored when picked, before a save";
}

TYPED_TEST(RulePagesTest, delete_all_clears_every_rule_and_adds_the_missing_ones)
{
    // The member that holds the coordinates is named differently per page type, so the name comes
    // from the fixture's traits.
    const char *geometry = TestFixture::Tr::geometry;
    this->load();
    this->pick("m_ComboxChannel", "CH2");
    // The whole body is compared, so Delete without a selection may not touch any channel or rule.
    const QJsonObject before = this->page->getHttpObject();
    this->click("m_BtnDelete");
    EXPECT_EQ(compact(this->page->getHttpObject()), compact(before)) << "nothing was selected";
    // Rule 2 must have real coordinates here; otherwise the zeros expected after Delete All would
    // prove nothing.
    EXPECT_NE(this->sentRule("CH2", 2)[geometry].toObject(), this->zeros());

    this->click("m_BtnDeleteAll");
    const QJsonObject rule2 = this->sentRule("CH2", 2);
    EXPECT_EQ(rule2[geometry].toObject(), this->zeros());
    EXPECT_EQ(rule2["rule_type"], QJsonValue("A->B"));
    EXPECT_EQ(rule2["rule_switch"], QJsonValue(false));
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        // Rules 3 and 4 were not in CH2's reply. They are added with just coordinates and a name,
        // whereas the existing rule 2 also carries its type and switch.
        const QJsonObject added{{geometry, this->zeros()}, {"rule_number", QStringLiteral("rule_number%1").arg(n)}};
        EXPECT_EQ(this->sentRule("CH2", n), added);
    }
    EXPECT_EQ(this->sentRule("CH1", 1)[geometry].toObject().value("x1"), QJsonValue(100)) << "other channels keep theirs";
}

TYPED_TEST(RulePagesTest, the_detection_switch_off_disables_the_settings_but_not_the_channel_and_deletion)
{
    this->load();
    this->pick("m_ComboxChannel", "CH2");
    // CH2 is loaded with its detection off, so all of these have to start disabled. The second
    // list holds what must stay usable: without the channel box or the switch the operator could
    // not get out of this state.
    const char *settings[] = {"m_ComboxSensitivity", "m_ComboxScene", "m_ComboxRNumber", "m_ComboxRType",
                              "widget", "m_BtnRSwitch"};
    for (const char *name : settings)
        EXPECT_FALSE(this->child(name)->isEnabled()) << name;
    for (const char *name : {"m_ComboxChannel", "m_BtnEnable", "m_BtnDelete", "m_BtnDeleteAll", "m_BtnSave"})
        EXPECT_TRUE(this->child(name)->isEnabled()) << name;
    this->click("m_BtnEnable");
    // Enabling is not immediate after the click. One control is waited for, and the rest are then
    // expected to be enabled at the same moment.
    ASSERT_TRUE(kvtest::waitUntil([&] { return this->child("m_ComboxScene")->isEnabled(); }, 5000));
    for (const char *name : settings)
        EXPECT_TRUE(this->child(name)->isEnabled()) << name;
}

TYPED_TEST(RulePagesTest, without_channel_data_only_the_notice_and_refresh_show)
{
    QSignalSpy refresh(this->page.get(), &TypeParam::refreshReq);
    // The Get still holds all channels, but the Range lists none. The Range alone decides which
    // channels are offered, so the page has to behave as if there were no data.
    this->load(this->fx("get"), QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", QJsonObject()}}}}}});
    auto *hint = this->template child<QLabel>("m_LabResHint");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), aisetuptest::T(1039));
    for (const char *name : {"m_BtnSave", "m_ComboxChannel", "m_BtnDelete", "m_LabRNumber"})
        EXPECT_FALSE(this->child(name)->isVisible()) << name;
    this->click("m_BtnRefresh");
    EXPECT_EQ(refresh.count(), 1);
    this->save();
    // With no channel on show the current name is empty, and storing the form under it would add
    // an entry with an empty key.
    EXPECT_TRUE(this->sent("").isEmpty()) << "no channel is invented";

    // A normal load brings the form back first, so the timeout is tested on a page that was
    // showing data.
    this->load();
    this->page->refreshTimeOut();
    EXPECT_EQ(hint->text(), aisetuptest::T(373));
    EXPECT_TRUE(this->child("m_BtnRefresh")->isVisible());
    EXPECT_FALSE(this->child("m_BtnSave")->isVisible());
}

TYPED_TEST(RulePagesTest, a_reload_keeps_the_channel_on_show_while_the_device_lists_it)
{
    this->load();
    // The last channel is chosen because a page that simply started over would go to CH1, which
    // makes the two outcomes easy to tell apart.
    this->pick("m_ComboxChannel", "CH10");
    this->load();
    EXPECT_EQ(this->page->currentChannel(), "CH10");
    EXPECT_EQ(this->box("m_ComboxChannel")->currentText(), "CH10");
    QJsonObject range = this->fx("range");
    QJsonObject data = range["data"].toObject();
    QJsonObject info = data["channel_info"].toObject();
    QJsonObject items = info["items"].toObject();
    // Each level was taken out as a copy, so after the removal every object has to be put back
    // into its parent, from the inside out.
    items.remove("CH10");
    info["items"] = items;
    data["channel_info"] = info;
    range["data"] = data;
    this->load(this->fx("get"), range);
    // CH10 is gone from the Range although the Get still has its values, so the page falls back to
    // the first channel listed.
    EXPECT_EQ(this->page->currentChannel(), "CH1");
}

} // namespace
