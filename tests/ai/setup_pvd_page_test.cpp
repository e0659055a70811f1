// Both pedestrian and vehicle detection pages (the window's PVD and LPD
// instances), driven with the mouse only: Range and Get replies from the
// simulator's files, the form, the area editor and the Set body.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"
#include "kvSetupPVDWidget.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

using aisetuptest::compact;
using aisetuptest::fixture;

namespace {

// The test parameter is the object name of the instance under test, so each case runs once per
// instance. A case loads the simulator's replies, works the form through the helpers below, and
// reads the result from the Set body in getJsonObject(). Both instances exist in each run; only
// the one behind page is visible.
class SetupPVDPageTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // The texts are loaded before the widgets are built, and the cases compare labels with the
        // same table through aisetuptest::T().
        aisetuptest::loadTexts();
        // The window's two instances, side by side in one parent.
        window = std::make_unique<QWidget>();
        // The window is the parent and deletes both pages, so the raw pointers must not be used
        // after it is gone.
        pvd = new kvSetupPVDWidget(window.get());
        pvd->setObjectName("pvdWidget");
        lpd = new kvSetupPVDWidget(window.get());
        lpd->setObjectName("LPDWidget");
        // findChild() goes by object name, so both names have to be set before this line, and the
        // parameter must equal one of them or page would be null at the resize below.
        page = window->findChild<kvSetupPVDWidget *>(QLatin1String(GetParam()));
        (page == pvd ? lpd : pvd)->hide();
        window->resize(page->size());
        window->show();
        // A fatal failure in SetUp() makes gtest skip the test body. The cases rely on a shown
        // window, because isVisible() is false for a child of a hidden parent whatever the page
        // decided.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kvtest::deadlineMs(5000)));
    }

    // Hands over the page's three steps: Range, Get, then the refresh of the form. Cases call it
    // again inside a loop to put the form back to the fixture's state, so edits of one table row
    // do not leak into the next.
    void load(const QJsonObject &get = fixture("pvd_get.json"))
    {
        aisetuptest::load(*page, &kvSetupPVDWidget::analysisPVDRange, &kvSetupPVDWidget::analysisPVDData,
                          &kvSetupPVDWidget::updatePVDInterface, fixture("pvd_range.json"), get);
    }
    // The simulator's Get reply with some members of one channel replaced.
    static QJsonObject getWith(const QString &channel, const QJsonObject &changes)
    {
        return aisetuptest::withChannelValues(fixture("pvd_get.json"), channel, changes);
    }
    // Looks only below page, so the sibling instance's controls of the same name are never found.
    // It has to use EXPECT rather than ASSERT, since a gtest ASSERT cannot stand in a function
    // that returns a value.
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The boxes share one object name and are told apart by position: 0 is Pedestrian, 1 Motor
    // Vehicle, 2 Non-motorized Vehicle. The lookup is repeated on each call, so no pointer is held
    // across a reload, and value() gives null for an index out of range.
    QCheckBox *typeBox(int i) { return page->findChildren<QCheckBox *>("HeadercheckBox").value(i); }
    // The operator opens the list and clicks the item.
    void pick(const char *box, int index) { aisetuptest::pickItem(child<QComboBox>(box), index); }
    void save() { QTest::mouseClick(child("m_BtnPVDsave"), Qt::LeftButton); }
    // A missing key turns into an empty object at each step, so a channel that is not sent reads
    // as {}. Cases that must prove absence ask contains() instead.
    QJsonObject sent(const QString &channel)
    {
        return page->getJsonObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }
    // grab() renders the page first, so pictureOrigin() is read from a page that has been drawn in
    // its present state. Points given to the result are relative to the picture, not to the page.
    aisetuptest::PictureMouse mouse()
    {
        page->grab();
        return {page, page->pictureOrigin()};
    }
    QJsonObject sentRect(const QString &channel = "CH1")
    {
        return sent(channel)["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject();
    }
    static QJsonObject rect(std::initializer_list<int> v) { return aisetuptest::points(v); }
    // Places the corners clockwise from the top left, moving to each point without a button before
    // the click. The picture is 320 x 240 pixels and the device scale runs to 1000, so x = 32
    // gives 32 * 1000 / 320 = 100 and y = 216 gives 900.
    void placeArea(const aisetuptest::PictureMouse &m)
    {
        for (const QPoint c : {QPoint(32, 24), QPoint(288, 24), QPoint(288, 216), QPoint(32, 216)}) {
            m.move(c, Qt::NoButton);
            m.click(c);
        }
    }

    std::unique_ptr<QWidget> window;
    kvSetupPVDWidget *pvd = nullptr;
    kvSetupPVDWidget *lpd = nullptr;
    kvSetupPVDWidget *page = nullptr;
};

TEST_P(SetupPVDPageTest, save_without_edits_sends_the_channels_with_values)
{
    load();
    // The spy has to be connected before the click, as it counts only signals sent after its
    // construction.
    QSignalSpy saved(page, &kvSetupPVDWidget::savePVDReq);
    save();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(compact(page->getJsonObject()), compact(fixture("pvd_set_after_load.json")));
    EXPECT_EQ(child<QSpinBox>("m_SpinbPVDsensitivity")->value(), 10);
    EXPECT_EQ(child<QLabel>("m_LabPVDsensitivityRange")->text(), "(10~50)");
    // The parameter in the name keeps the pictures of the two instances from overwriting each
    // other.
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_%1_array_form").arg(GetParam()));
}

TEST_P(SetupPVDPageTest, the_array_form_sends_the_checked_kinds)
{
    struct Case {
        const char *name;
        // Indexes for typeBox(). A click toggles, so {0} clears the loaded Pedestrian and {2} adds
        // a second kind to it.
        std::vector<int> clicks; // check boxes clicked
        QJsonArray sent;
    };
    const std::vector<Case> cases = {
        {"unchanged", {}, QJsonArray{"Pedestrian"}},
        {"all cleared", {0}, QJsonArray{}},
        {"both allowed kinds", {2}, QJsonArray{"Pedestrian", "Non-motorized Vehicle"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh load; the checks that follow confirm that Pedestrian is
        // ticked again before the row's clicks.
        load();
        EXPECT_TRUE(typeBox(0)->isVisible());
        EXPECT_TRUE(typeBox(0)->isChecked());
        EXPECT_FALSE(typeBox(1)->isVisible()) << "Motor Vehicle is not allowed";
        EXPECT_TRUE(typeBox(2)->isVisible());
        EXPECT_FALSE(child("m_CombPVDdetectionType")->isVisible());
        // A check box reacts only on its mark or text. The default click point is the widget's
        // centre, which can miss both in a wide box, so the click goes 8 pixels from the left
        // edge.
        for (int i : c.clicks)
            QTest::mouseClick(typeBox(i), Qt::LeftButton, Qt::NoModifier, QPoint(8, typeBox(i)->height() / 2));
        save();
        EXPECT_EQ(sent("CH1")["detection_type"].toArray(), c.sent);
    }
}

TEST_P(SetupPVDPageTest, the_string_form_lists_texts_and_sends_device_values)
{
    struct Case {
        int pick; // -1: no pick
        const char *sent;
    };
    // Without a pick, the device's own value has to come back. Index 2 must send "Vehicle", the
    // device's word, and not the translated text shown in the list.
    const Case cases[] = {{-1, "Pedestrian & Vehicle"}, {2, "Vehicle"}, {0, "Off"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        load();
        pick("m_CombPVDchannel", 1);
        // The rest of the row is meaningless on another channel, so a failed switch ends the test
        // here.
        ASSERT_EQ(page->currentChannel(), "CH2");
        QComboBox *types = child<QComboBox>("m_CombPVDdetectionType");
        EXPECT_TRUE(types->isVisible());
        EXPECT_FALSE(typeBox(0)->isVisible());
        EXPECT_EQ(types->itemText(3), aisetuptest::T(1492));
        if (c.pick >= 0)
            pick("m_CombPVDdetectionType", c.pick);
        save();
        EXPECT_EQ(sent("CH2")["detection_type"].toString(), c.sent);
        // Back on the array form, the boxes come back and the combo box goes.
        pick("m_CombPVDchannel", 0);
        EXPECT_TRUE(typeBox(0)->isVisible());
        EXPECT_FALSE(types->isVisible());
    }
}

// A channel the operator never opened goes out with the detection type the
// device reported: a named kind as that string, anything else as a list (an
// empty string is a list of one empty string, a non-list no kind at all).
TEST_P(SetupPVDPageTest, an_unopened_channel_sends_its_detection_type_as_read)
{
    struct Case {
        const char *name;
        QJsonValue reported;
        QJsonValue sent;
    };
    const Case cases[] = {
        {"named kind", "Vehicle", "Vehicle"},
        {"empty string", "", QJsonArray{""}},
        {"list", QJsonArray{"Pedestrian", "Motor Vehicle"}, QJsonArray{"Pedestrian", "Motor Vehicle"}},
        {"empty list", QJsonArray{}, QJsonArray{}},
        {"number", 7, QJsonArray{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(getWith("CH2", {{"detection_type", c.reported}}));
        // CH1 must be on show: once CH2 is opened, its detection type is stored from the form and
        // the values under test would no longer be the ones read from the device.
        ASSERT_EQ(page->currentChannel(), "CH1");
        // Comparing as JSON text keeps the kinds of value apart and readable in a failure: "" and
        // [""] differ, as do a missing value and an empty list.
        auto text = [](const QJsonValue &v) { return compact(QJsonObject{{"detection_type", v}}); };
        EXPECT_EQ(text(sent("CH2")["detection_type"]), text(c.sent));
    }
}

// As on the face detection page: storing the controls of keys CH2's Range
// does not list would send CH2 the sensitivity and snap mode CH1 left there.
TEST_P(SetupPVDPageTest, values_the_form_was_not_filled_with_keep_the_channel_s_own)
{
    load(getWith("CH2", {{"sensitivity", 42}, {"snap_mode", "IntervalMode"}}));
    // This is a precondition: the control holds 10 while CH2 reported 42, so the 42 expected after
    // the save can only come from CH2's own values.
    ASSERT_EQ(child<QSpinBox>("m_SpinbPVDsensitivity")->value(), 10) << "CH1's sensitivity, held to its range";
    pick("m_CombPVDchannel", 1);
    ASSERT_EQ(page->currentChannel(), "CH2");
    save();
    const QJsonObject sentCh2 = sent("CH2");
    EXPECT_EQ(sentCh2["sensitivity"].toInt(), 42);
    EXPECT_EQ(sentCh2["snap_mode"].toString(), "IntervalMode");
    EXPECT_EQ(sentCh2["detection_type"].toString(), "Pedestrian & Vehicle") << "a filled key is still stored";
}

TEST_P(SetupPVDPageTest, snap_rows_follow_the_interval_mode_and_hidden_rows_are_still_sent)
{
    load();
    EXPECT_FALSE(child("m_CombPVDsnapNum")->isVisible());
    // The rows must be brought into view first, because the next picks are made with the mouse on
    // visible controls.
    pick("m_CombPVDsnapMode", 2);
    EXPECT_TRUE(child("m_CombPVDsnapNum")->isVisible());
    EXPECT_TRUE(child("m_SpinbPVDsnapFrequency")->isVisible());
    // Index 0 is "Unlimited". It is chosen while the row is visible, and must still be sent after
    // the mode goes back to "Default" and hides the row.
    pick("m_CombPVDsnapNum", 0);
    pick("m_CombPVDsnapMode", 0);
    EXPECT_FALSE(child("m_CombPVDsnapNum")->isVisible());
    save();
    const QJsonObject ch1 = sent("CH1");
    EXPECT_EQ(ch1["snap_mode"].toString(), "Default");
    EXPECT_EQ(ch1["snap_num"].toString(), "Unlimited");
    EXPECT_EQ(ch1["snap_frequency"].toInt(), 4);
}

TEST_P(SetupPVDPageTest, a_channel_without_values_stores_nothing_and_an_empty_get_shows_the_hint)
{
    load();
    pick("m_CombPVDchannel", 2);
    ASSERT_EQ(page->currentChannel(), "CH3");
    // Save on it still sends the channels that have values.
    QSignalSpy saves(page, &kvSetupPVDWidget::savePVDReq);
    save();
    EXPECT_EQ(saves.count(), 1);
    // contains() is needed here, since sent("CH3") would look the same for an empty entry as for
    // none.
    EXPECT_FALSE(page->getJsonObject()["data"].toObject()["channel_info"].toObject().contains("CH3"));

    // The values are cleared and only the Range is read again, without a Get. The empty channel
    // name then stands for a device that returned no channel to show.
    page->clearData();
    page->analysisPVDRange(fixture("pvd_range.json"));
    page->updatePVDInterface(QString());
    EXPECT_EQ(child<QLabel>("m_LabPVDResHint")->text(), aisetuptest::T(1039));
    EXPECT_TRUE(child("m_BtnPVDrefresh")->isVisible());
    EXPECT_FALSE(child("m_BtnPVDsave")->isVisible());
}

TEST_P(SetupPVDPageTest, four_clicks_place_the_area_and_full_screen_ignores_them)
{
    load();
    placeArea(mouse());
    EXPECT_EQ(compact(sentRect()), compact(rect({100, 100, 900, 100, 900, 900, 100, 900})));
    page->grab();
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_%1_area").arg(GetParam()));

    // CH2 is full screen: presses change nothing.
    pick("m_CombPVDchannel", 1);
    // The body is captured after the switch to CH2, so the comparison covers only the mouse
    // actions below and not what opening the channel may store.
    const QJsonObject before = sentRect("CH2");
    const auto m = mouse();
    m.click({40, 30});
    m.drag({160, 120}, {200, 160});
    EXPECT_EQ(compact(sentRect("CH2")), compact(before));
}

TEST_P(SetupPVDPageTest, a_whole_area_move_may_reach_the_far_edges_but_not_zero)
{
    struct Case {
        const char *name;
        QPoint to;
        QJsonObject sent;
    };
    // The area spans 100 to 900 and is dragged from the picture's centre (160, 120). Moving by +32
    // and +24 pixels adds 100 on both axes and ends exactly at 1000. Moving by -32 and -24 would
    // end at 0, so the whole move is dropped and the area stays where it was.
    const Case cases[] = {
        {"to the right and bottom edges", {192, 144}, rect({200, 200, 1000, 200, 1000, 1000, 200, 1000})},
        {"to x = 0 and y = 0", {128, 96}, rect({100, 100, 900, 100, 900, 900, 100, 900})},
        // Each step converts once: -31 px is -96 across 1000, -23 px is -95.
        {"to x = 1 and y = 1", {129, 97}, rect({4, 5, 804, 5, 804, 805, 4, 805})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        const auto m = mouse();
        placeArea(m);
        // The page is drawn between placing, selecting and dragging, so each step acts on a page
        // that already shows the one before.
        page->grab();
        m.click({40, 30}); // select through the check box
        page->grab();
        m.drag({160, 120}, c.to);
        EXPECT_EQ(compact(sentRect()), compact(c.sent));
    }
}

// These strings must match the object names given in SetUp(). gtest numbers them, so a case ending
// in /0 ran on pvdWidget and one ending in /1 on LPDWidget.
INSTANTIATE_TEST_SUITE_P(BothInstances, SetupPVDPageTest, ::testing::Values("pvdWidget", "LPDWidget"));

} // namespace
