// The face detection page() driven as the AI setup window drives it: Range and
// Get replies from the simulator's files, the form the operator sees, and the
// Set body that goes back to the recorder.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"
#include "KvAlarmConfigBtn.h"
#include "KvShownMessage.h"
#include "Model_MsgHelper.h"
#include "kvSetupFDWidget.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

using aisetuptest::compact;
using aisetuptest::fixture;

namespace {

// Each test gets a fresh page and its own message helper. load() feeds the page recorded Range and
// Get replies, the tests then act on the child widgets by object name, and channelSent() reads the
// result back from the Set body. Expectations therefore cover the way from reply to form and back
// to the device's own values.
class SetupFDPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        // The helper is installed before the page exists, so a message the page raises at any
        // point of its life lands in this test's own instance.
        Model_MsgHelper::setInstance(&messages);
        pagePtr = std::make_unique<kvSetupFDWidget>();
        page().show();
        // isVisible() is true only while the parents are shown too, so the row checks depend on
        // the page being on screen before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page(), kvtest::deadlineMs(5000)));
    }
    // The helper is a member and dies with the fixture, so the global pointer is cleared first.
    // The page is destroyed after this call, when no instance is set any more.
    void TearDown() override { Model_MsgHelper::setInstance(nullptr); }

    // The default argument is evaluated at each call, so a plain load() reads the Get file anew
    // and drops the edits of an earlier loop pass. The Range file is the same for every caller,
    // which is why limits such as 1~10 can be written into the tests.
    void load(const QJsonObject &get = fixture("fd_get.json"))
    {
        aisetuptest::load(page(), &kvSetupFDWidget::analysisFDRange, &kvSetupFDWidget::analysisFDData,
                          &kvSetupFDWidget::updateFDInterface, fixture("fd_range.json"), get);
    }
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page().findChild<W *>(QLatin1String(name));
        // ASSERT_NE needs a function returning void, so a wrong name or widget type is reported
        // here and null is still returned. Callers use the result at once, so the name has to
        // exist with exactly the type asked for.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The operator picks an item with the arrow keys (activated follows).
    void choose(const char *box, const QString &text)
    {
        QComboBox *c = child<QComboBox>(box);
        const int target = c->findText(text);
        // Without this stop an unknown text would give target -1, and the loop below would press
        // Up at index 0 forever.
        ASSERT_GE(target, 0) << box << " lacks " << text.toStdString();
        // One key press moves one item, so the items in between are activated as well: going from
        // CH1 to CH10 passes through CH2, and the page handles that change too.
        while (c->currentIndex() != target)
            QTest::keyClick(c, c->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // Selects by position, for boxes where two items can read alike and a text search would stop
    // at the first. The index must exist in the box, or the loop does not end.
    void chooseIndex(const char *box, int index)
    {
        QComboBox *c = child<QComboBox>(box);
        while (c->currentIndex() != index)
            QTest::keyClick(c, c->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    // Reads the Set body as it stands now. A channel that is absent gives an empty object, whose
    // members read as 0, false or an empty string, so a test for absence has to use contains().
    QJsonObject channelSent(const QString &channel)
    {
        return page().getJsonObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }
    bool shown(const char *name) { return child(name)->isVisible(); }
    QString shownMessage() { return kvtest::takeShownMessage(messages); }

    // Declared before the page pointer, so it is destroyed after the page.
    Model_MsgHelper messages;
    // Built after the language table, as the window's pages are.
    std::unique_ptr<kvSetupFDWidget> pagePtr;
    kvSetupFDWidget &page() { return *pagePtr; }
};

TEST_F(SetupFDPageTest, a_load_offers_channels_in_number_order_and_shows_the_first_by_key)
{
    // The spy is attached before the load because the signal is emitted during it. A count of
    // exactly one also shows that filling the channel box does not announce channels by itself.
    QSignalSpy changed(&page(), &kvSetupFDWidget::channelChange);
    load();
    QComboBox *channels = child<QComboBox>("m_CombFDchannel");
    QStringList names;
    for (int i = 0; i < channels->count(); ++i)
        names << channels->itemText(i);
    // A plain text sort would put CH10 before CH2, so this order shows that the number in the key
    // is compared.
    EXPECT_EQ(names, (QStringList{"CH1", "CH2", "CH10"})) << "CH3 carries a reason";
    EXPECT_EQ(channels->currentText(), "CH1");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), "CH1");

    // 25 against the range (1~10) shows 10.
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDsnapFrequency")->value(), 10);
    EXPECT_EQ(child<QLabel>("m_LabFDsnapFrequencyRange")->text(), "(1~10)");
    EXPECT_EQ(child<QComboBox>("m_CombFDsnapNum")->currentText(), aisetuptest::T(1482));
    EXPECT_EQ(child<QComboBox>("m_CombFDapplyMode")->currentText(), aisetuptest::T(966));
    EXPECT_EQ(child<QLabel>("m_LabFDsnapMode")->text(), aisetuptest::T(1462));

    // The rule type row is hidden because the loaded rule uses the detection range row in its
    // place, and the hint is hidden because the load succeeded.
    const std::pair<const char *, bool> rows[] = {
        {"m_CombFDsnapNum", true},        {"m_SpinbFDsnapFrequency", true}, {"m_SpinbFDrollRange", true},
        {"m_BtnFDfrontalDefault", true},  {"m_CombFDdetectionRange", true}, {"m_CombFDruleType", false},
        {"m_LabFDResHint", false},        {"m_BtnFDenhance", true},
    };
    for (const auto &r : rows)
        EXPECT_EQ(shown(r.first), r.second) << r.first;
    page().grab();
    aisetuptest::savePicture(page(), "ai_setup_fd_page");
}

TEST_F(SetupFDPageTest, save_without_edits_sends_every_channel_with_a_bad_area_as_zeros)
{
    load();
    QSignalSpy saved(&page(), &kvSetupFDWidget::savaFDRrq);
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    ASSERT_EQ(saved.count(), 1);
    // The whole body is compared as text. QJsonObject keeps its keys sorted, so the order in which
    // the page inserts them does not matter, while one extra or missing key fails the test.
    EXPECT_EQ(compact(page().getJsonObject()), compact(fixture("fd_set_after_load.json")));
}

TEST_F(SetupFDPageTest, a_minimum_pixel_size_not_below_the_maximum_is_refused)
{
    struct Case {
        int min, max;
        bool sent;
    };
    // The minimum must be strictly smaller: 50 against 50 is refused, 49 against 50 goes out.
    const Case cases[] = {{50, 50, false}, {51, 50, false}, {49, 50, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.min).arg(c.max).toStdString());
        load();
        // Discards a message still waiting from before, so that the check after the click sees
        // just what this Save raised.
        shownMessage();
        QSignalSpy saved(&page(), &kvSetupFDWidget::savaFDRrq);
        child<QSpinBox>("m_SpinbFDminPixel")->setValue(c.min);
        child<QSpinBox>("m_SpinbFDmaxPixel")->setValue(c.max);
        QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
        EXPECT_EQ(saved.count(), c.sent ? 1 : 0);
        EXPECT_EQ(shownMessage(), c.sent ? QString() : aisetuptest::T(1701));
        const QJsonObject ch1 = channelSent("CH1");
        // A refused Save stores neither number: the body keeps the loaded 40 and 500, not one new
        // value beside one old.
        EXPECT_EQ(ch1["min_pixel"].toInt(), c.sent ? c.min : 40);
        EXPECT_EQ(ch1["max_pixel"].toInt(), c.sent ? c.max : 500);
    }
}

TEST_F(SetupFDPageTest, mode_rows_follow_the_choice_and_hidden_rows_are_still_sent)
{
    struct Case {
        const char *box;
        int index;
        std::vector<std::pair<const char *, bool>> rows;
        const char *key;
        const char *sent;
    };
    // The rows list what must be visible after the choice and stays empty where just the sent
    // value matters. The last column is the device's value, which can differ from the shown text.
    const std::vector<Case> cases = {
        {"m_CombFDsnapMode", 0, {{"m_CombFDsnapNum", false}, {"m_SpinbFDsnapFrequency", false}}, "snap_mode", "RealTimeMode"},
        {"m_CombFDsnapMode", 2, {{"m_CombFDsnapNum", true}, {"m_SpinbFDsnapFrequency", true}}, "snap_mode", "IntervalMode"},
        {"m_CombFDapplyMode", 0, {{"m_SpinbFDyawRange", false}, {"m_BtnFDmultiDefault", false}}, "apply_mode", "FrontalView"},
        // Its text reads like FrontalView's in this language table: the item keeps its own device value.
        {"m_CombFDapplyMode", 1, {{"m_SpinbFDyawRange", false}}, "apply_mode", "MultiiView"},
        {"m_CombFDsnapNum", 1, {}, "snap_num", "2"},
        {"m_CombFDdetectionMode", 0, {}, "detection_mode", "StaticMode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.sent);
        load();
        chooseIndex(c.box, c.index);
        for (const auto &r : c.rows)
            EXPECT_EQ(shown(r.first), r.second) << r.first;
        QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
        const QJsonObject ch1 = channelSent("CH1");
        EXPECT_EQ(ch1[c.key].toString(), c.sent);
        // The 10 is the loaded 25 cut to the range 1~10. In the first case the frequency row is
        // hidden at the time of the Save, and its value is still written.
        EXPECT_EQ(ch1["snap_frequency"].toInt(), 10) << "a hidden row is still stored";
    }
}

TEST_F(SetupFDPageTest, the_rule_kind_picks_the_detection_range_or_the_rule_type_row)
{
    load();
    // Choosing the line kind swaps the two rows: the rule type appears and the detection range
    // disappears.
    choose("m_CombFDruleKind", aisetuptest::T(1488));
    EXPECT_TRUE(shown("m_CombFDruleType"));
    EXPECT_FALSE(shown("m_CombFDdetectionRange"));
    EXPECT_EQ(child<QComboBox>("m_CombFDruleType")->itemText(1), "B->A") << "directions are listed unchanged";
    choose("m_CombFDruleType", "B->A");
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    const QJsonObject rule = channelSent("CH1")["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(rule["rule_kind"].toString(), "Line");
    EXPECT_EQ(rule["rule_type"].toString(), "B->A");
    // The detection range row is hidden for a line, yet its value stays in the rule, so switching
    // back to an area finds the earlier mode.
    EXPECT_EQ(rule["detection_range"].toString(), "Customize");
}

// Storing every control whatever the channel's Range listed would send CH2
// the values CH1 left in the hidden controls (face enhancement switched off,
// an apply mode CH2 never had): a key the form did not fill keeps its value.
TEST_F(SetupFDPageTest, values_the_form_was_not_filled_with_keep_the_channel_s_own)
{
    load();
    ASSERT_FALSE(child<KvAlarmConfigBtn>("m_BtnFDenhance")->getBtnStatus()) << "CH1 has face_enhance off";
    chooseIndex("m_CombFDchannel", 1); // CH2: its Range lacks face_enhance, its Get has it on
    EXPECT_EQ(page().currentChannel(), "CH2");
    EXPECT_EQ(child<QComboBox>("m_CombFDapplyMode")->currentText(), "Panorama") << "unknown items are shown as sent";
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    const QJsonObject ch2 = channelSent("CH2");
    // The hidden switch still shows CH1's off state. CH2's own true survives only because Save
    // skips controls that CH2's Range did not fill.
    EXPECT_TRUE(ch2["face_enhance"].toBool());
    EXPECT_EQ(ch2["apply_mode"].toString(), "Panorama");
    // The same rule in the other direction: a control left over from CH1 must not add a key that
    // CH2 does not have.
    EXPECT_FALSE(ch2.contains("snap_frequency"));
}

TEST_F(SetupFDPageTest, presets_are_limited_by_the_spin_box_ranges)
{
    load();
    QTest::mouseClick(child("m_BtnFDfrontalDefault"), Qt::LeftButton);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDpictureQuality")->value(), 100);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDpitchRange")->value(), 30);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDrollRange")->value(), 30);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDyawRange")->value(), 40) << "45 is above the range's 40";
    // The roll value goes from 30 to 180, so the second preset replaces what the first one wrote.
    QTest::mouseClick(child("m_BtnFDmultiDefault"), Qt::LeftButton);
    EXPECT_EQ(child<QSpinBox>("m_SpinbFDrollRange")->value(), 180);
}

TEST_F(SetupFDPageTest, a_failed_or_empty_load_leaves_the_hint_and_the_refresh_button)
{
    struct Case {
        const char *name;
        bool failed;
        int hint;
    };
    const Case cases[] = {{"load failed", true, 373}, {"no channel offered", false, 1039}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a complete form, so both ways of ending up without data have rows to hide.
        load();
        if (c.failed) {
            page().refreshTimeOut();
        } else {
            page().clearData();
            page().updateFDInterface(QString());
            page().grab();
        }
        EXPECT_EQ(child<QLabel>("m_LabFDResHint")->text(), aisetuptest::T(c.hint));
        QStringList visible;
        // Looking at the direct children instead of a fixed list means that a widget newly added
        // to the page and not hidden here fails the test. Inner parts of combo and spin boxes are
        // left out by the flag.
        for (QWidget *w : page().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                visible << w->objectName();
        // findChildren() does not return names in alphabetical order, so they are sorted before
        // the comparison.
        visible.sort();
        EXPECT_EQ(visible, (QStringList{"m_BtnFDrefresh", "m_LabFDResHint"}));
        QSignalSpy refresh(&page(), &kvSetupFDWidget::refreshFDReq);
        QTest::mouseClick(child("m_BtnFDrefresh"), Qt::LeftButton);
        EXPECT_EQ(refresh.count(), 1);
    }
    aisetuptest::savePicture(page(), "ai_setup_fd_hint");
}

TEST_F(SetupFDPageTest, the_enable_switch_greys_the_settings_but_not_the_channel_box)
{
    load();
    QTest::mouseClick(child("m_BtnFDenable"), Qt::LeftButton);
    // The switch slides before it reports its new state.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !child("m_CombFDsnapMode")->isEnabled(); }, 5000));
    EXPECT_FALSE(child("m_SpinbFDminPixel")->isEnabled());
    // The channel box has to stay usable, or a switched-off channel would keep the operator from
    // reaching the others.
    EXPECT_TRUE(child("m_CombFDchannel")->isEnabled());
    QTest::mouseClick(child("m_BtnFDsave"), Qt::LeftButton);
    EXPECT_FALSE(channelSent("CH1")["switch"].toBool());
}

} // namespace

namespace {

// The rule editor, driven by mouse events on the live picture.
class SetupFDEditorTest : public SetupFDPageTest {
protected:
    // The Get reply with CH1's rule object members replaced.
    static QJsonObject getWithRule(const QJsonObject &members)
    {
        // toObject() returns a copy, so a change to the rule does not reach the reply by itself.
        // Each level is taken out, changed and inserted again from the inside outwards; leaving
        // out one insert would load the unchanged fixture.
        QJsonObject get = fixture("fd_get.json");
        QJsonObject data = get["data"].toObject();
        QJsonObject channels = data["channel_info"].toObject();
        QJsonObject ch1 = channels["CH1"].toObject();
        QJsonObject info = ch1["rule_info"].toObject();
        QJsonObject rule = info["rule_number1"].toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            rule.insert(it.key(), it.value());
        info.insert("rule_number1", rule);
        ch1.insert("rule_info", info);
        channels.insert("CH1", ch1);
        data.insert("channel_info", channels);
        get.insert("data", data);
        return get;
    }
    // The numbers come in pairs, x1, y1, x2, y2 and so on: four pairs for an area, two for a line.
    static QJsonObject points(std::initializer_list<int> v) { return aisetuptest::points(v); }
    // Paints (the editor learns where the picture is and what it shows).
    aisetuptest::PictureMouse mouse()
    {
        page().grab();
        // Positions in the tests are picture pixels; the origin turns them into page positions. It
        // is read after the paint, so a test takes a new mouse after a load or another change of
        // what is shown.
        return {&page(), page().pictureOrigin()};
    }
    // These are read without a click on Save: a shape drawn on the picture reaches the body at
    // once, while the values of the form's controls are stored by Save.
    QJsonObject sentRule() { return channelSent(page().currentChannel())["rule_info"].toObject()["rule_number1"].toObject(); }
    QJsonObject sentRect() { return sentRule()["rule_rect"].toObject(); }
    QJsonObject sentLine() { return sentRule()["rule_line"].toObject(); }
    void placeArea(const aisetuptest::PictureMouse &m, const std::vector<QPoint> &corners)
    {
        for (const QPoint &c : corners) {
            // Moves without a button first, as a hand would, because the corner still to be placed
            // follows the mouse between clicks.
            m.move(c, Qt::NoButton);
            m.click(c);
        }
    }
    const std::vector<QPoint> kCorners{{32, 24}, {288, 24}, {288, 216}, {32, 216}};
    // kCorners in device units. The picture is 320 by 240 pixels and the scale ends at 1000, so x
    // 32 gives 32 * 1000 / 320 = 100 and y 216 gives 216 * 1000 / 240 = 900.
    const QJsonObject kPlacedRect = points({100, 100, 900, 100, 900, 900, 100, 900});
};

TEST_F(SetupFDEditorTest, four_clicks_place_the_area_and_the_next_corner_follows_the_mouse)
{
    // A rectangle of zeros counts as no area yet, so the first press places corner 1 instead of
    // selecting or moving something.
    load(getWithRule({{"rule_rect", points({0, 0, 0, 0, 0, 0, 0, 0})}}));
    const auto m = mouse();
    placeArea(m, {kCorners[0], kCorners[1]});
    m.move({288, 216}, Qt::NoButton);
    // A detour: the waiting third corner goes along and comes back, and must leave no trace in the
    // final rectangle.
    m.move({200, 100}, Qt::NoButton);
    m.move(kCorners[2], Qt::NoButton);
    page().grab();
    aisetuptest::savePicture(page(), "ai_setup_fd_area_drawing");
    placeArea(m, {kCorners[2], kCorners[3]});
    m.move({100, 100}, Qt::NoButton); // drawing is over: the mouse changes nothing
    EXPECT_EQ(compact(sentRect()), compact(kPlacedRect));

    // Finished: the next press selects through the check box instead of starting again.
    page().grab();
    // The point lies on the check box by corner 1 at (32, 24). Had the press begun a new area,
    // corner 1 would now read (125, 125).
    m.click({40, 30});
    aisetuptest::savePicture(page(), "ai_setup_fd_area_selected");
    EXPECT_EQ(compact(sentRect()), compact(kPlacedRect));
}

TEST_F(SetupFDEditorTest, a_handle_grabs_six_pixels_left_or_up_but_not_six_right_or_down)
{
    struct Case {
        QPoint press;
        bool select;
        bool grabs;
    };
    // Corner 3 stands at (288, 216). Its handle reaches from 6 pixels before it to 5 pixels after
    // it on each axis, so 282 and 293 grab while 294 does not.
    const Case cases[] = {
        {{282, 210}, true, true},  {{293, 221}, true, true},   {{294, 216}, true, false},
        {{288, 222}, true, false}, {{288, 216}, false, false}, // an unselected area has no handles
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.press.x()).arg(c.press.y()).toStdString());
        load();
        const auto m = mouse();
        if (c.select) {
            m.click({40, 30});
            // The editor learns during painting what it shows, so the selection is painted before
            // the drag looks for a handle.
            page().grab();
        }
        m.drag(c.press, {250, 200});
        const QJsonObject rect = sentRect();
        // A grabbed corner jumps to the mouse and does not keep the distance to the press point:
        // both grabbing cases end at 250 * 1000 / 320 = 781 and 200 * 1000 / 240 = 833.
        EXPECT_EQ(rect["x3"].toInt(), c.grabs ? 781 : 900);
        EXPECT_EQ(rect["y3"].toInt(), c.grabs ? 833 : 900);
        EXPECT_EQ(rect["x1"].toInt(), 100);
    }
}

TEST_F(SetupFDEditorTest, the_mouse_counts_only_after_four_pixels_along_one_axis)
{
    struct Case {
        QPoint to;
        int x3, y3;
    };
    // Three pixels still count as a click, four as a drag. The results are cut, not rounded: 292
    // gives 912.5 and is stored as 912, 220 gives 916.67 and is stored as 916.
    const Case cases[] = {{{291, 216}, 900, 900}, {{288, 219}, 900, 900}, {{292, 216}, 912, 900}, {{288, 220}, 900, 916}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.to.x()).arg(c.to.y()).toStdString());
        load();
        const auto m = mouse();
        m.click({40, 30});
        page().grab();
        m.drag({288, 216}, c.to);
        EXPECT_EQ(sentRect()["x3"].toInt(), c.x3);
        EXPECT_EQ(sentRect()["y3"].toInt(), c.y3);
    }
}

TEST_F(SetupFDEditorTest, the_whole_area_moves_up_to_the_picture_edges_and_no_further)
{
    struct Case {
        const char *name;
        QPoint to;
        QJsonObject rect;
    };
    // The edges themselves are allowed: moving by (32, 24) pixels puts corner 3 on (320, 240),
    // which is 1000 in both directions, and the opposite move puts corner 1 on 0.
    const Case cases[] = {
        {"to the right and bottom edges", {192, 144}, points({200, 200, 1000, 200, 1000, 1000, 200, 1000})},
        {"to the top-left corner", {128, 96}, points({0, 0, 800, 0, 800, 800, 0, 800})},
        {"past the right edge", {196, 120}, kPlacedRect},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load();
        const auto m = mouse();
        m.click({40, 30});
        page().grab();
        m.press({160, 120});
        // A step that would leave the picture is dropped as a whole. The area stays at 900 and is
        // not pushed on to the edge, although 32 of the 33 pixels would fit.
        if (QByteArray(c.name) == "past the right edge")
            m.move({193, 120}); // 33 px: corner 3 would land on x = 321
        else
            m.move(c.to);
        m.release(c.to);
        EXPECT_EQ(compact(sentRect()), compact(c.rect));
    }
}

TEST_F(SetupFDEditorTest, full_screen_detection_ignores_presses_on_the_area)
{
    const std::pair<int, bool> cases[] = {{0, false}, {1, true}}; // FullScreen, Customize
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        load(getWithRule({{"rule_rect", points({0, 0, 0, 0, 0, 0, 0, 0})}}));
        chooseIndex("m_CombFDdetectionRange", c.first);
        // mouse() paints after the mode was chosen, so the clicks meet the editor in the new mode.
        // The same four clicks place an area in one mode and nothing in the other.
        placeArea(mouse(), kCorners);
        EXPECT_EQ(compact(sentRect()), compact(c.second ? kPlacedRect : points({0, 0, 0, 0, 0, 0, 0, 0})));
    }
}

TEST_F(SetupFDEditorTest, a_new_line_follows_the_drag_and_a_click_leaves_no_line)
{
    struct Case {
        QPoint from, to;
        QJsonObject line;
    };
    // The second drag covers 3 pixels and so counts as a click. Kept, it would leave a stub from
    // 100 to 109; instead the line goes back to zeros.
    const Case cases[] = {
        {{32, 120}, {288, 120}, points({100, 500, 900, 500})},
        {{32, 120}, {35, 120}, points({0, 0, 0, 0})},
    };
    for (const auto &c : cases) {
        load(getWithRule({{"rule_kind", "Line"}}));
        mouse().drag(c.from, c.to);
        EXPECT_EQ(compact(sentLine()), compact(c.line));
    }
    page().grab();
    aisetuptest::savePicture(page(), "ai_setup_fd_line");
}

TEST_F(SetupFDEditorTest, a_line_is_grabbed_within_seven_pixels_across_its_slope)
{
    struct Case {
        const char *name;
        QJsonObject line;
        QPoint checkBox, press, to;
        QJsonObject moved;
    };
    // In pixels the flat line runs from (32, 120) to (288, 124.8) and the steep one from (160, 24)
    // to (166.4, 216).
    const QJsonObject flat = points({100, 500, 900, 520});
    const QJsonObject steep = points({500, 100, 520, 900});
    // The distance is taken to the line at the press point. At x 160 the flat line is at y 122.4,
    // so 116 is 6.4 away and grabs, while 112 is 10.4 away. At y 120 the steep one is at x 163.2,
    // so 168 grabs and 171, 7.8 away, does not. Past its end a line cannot be grabbed, even at the
    // right height.
    const Case cases[] = {
        {"flat, above", flat, {40, 110}, {160, 116}, {160, 124}, points({100, 533, 900, 553})},
        {"flat, too far above", flat, {40, 110}, {160, 112}, {160, 120}, flat},
        {"flat, beside its end", flat, {40, 110}, {296, 122}, {296, 130}, flat},
        {"steep, right", steep, {150, 30}, {168, 120}, {176, 120}, points({525, 100, 545, 900})},
        {"steep, too far right", steep, {150, 30}, {171, 120}, {179, 120}, steep},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(getWithRule({{"rule_kind", "Line"}, {"rule_line", c.line}}));
        const auto m = mouse();
        m.click(c.checkBox);
        page().grab();
        m.drag(c.press, c.to);
        // Eight pixels down are 33.3 units, so 520 becomes 553. Had the end been rounded to a
        // whole pixel first, 124 or 125, the result would be 550 or 554.
        EXPECT_EQ(compact(sentLine()), compact(c.moved));
    }
    aisetuptest::savePicture(page(), "ai_setup_fd_line_selected");
}

TEST_F(SetupFDEditorTest, no_scale_or_no_picture_leaves_the_mouse_without_effect)
{
    // CH10's area has no "max" and its line a "max" of 0.
    load();
    chooseIndex("m_CombFDchannel", 2);
    ASSERT_EQ(page().currentChannel(), "CH10");
    // Taken before any mouse action, because the expected outcome is the channel's own loaded
    // rectangle, whatever it holds.
    const QJsonObject before = sentRule();
    placeArea(mouse(), kCorners);
    chooseIndex("m_CombFDruleKind", 1);
    mouse().drag({32, 120}, {288, 120});
    EXPECT_EQ(compact(sentRule()["rule_rect"].toObject()), compact(before["rule_rect"].toObject()));
    // toInt() gives 0 for a missing member too, so this accepts a line of zeros as well as no line
    // at all.
    EXPECT_TRUE(sentRule()["rule_line"].toObject().value("x2").toInt() == 0);

    // A null picture on a channel with a scale.
    load(getWithRule({{"rule_rect", points({0, 0, 0, 0, 0, 0, 0, 0})}}));
    // The page is the one that just showed CH10, so CH1 is chosen explicitly; its scale is valid
    // and leaves the picture as the sole obstacle.
    chooseIndex("m_CombFDchannel", 0);
    ASSERT_EQ(page().currentChannel(), "CH1");
    page().setPixmap(QPixmap());
    // A null pixmap is 0 by 0 pixels, so no position can be converted to units. Four clicks are
    // sent because that many would otherwise complete an area.
    placeArea(mouse(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    EXPECT_EQ(compact(sentRect()), compact(points({0, 0, 0, 0, 0, 0, 0, 0})));
}

} // namespace
