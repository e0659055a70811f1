// The RSD detection page: slider, detection-type boxes and the three keys of
// its Set body, driven as the AI setup window drives it.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"
#include "kvSetupRSDWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

using aisetuptest::compact;
using aisetuptest::fixture;

namespace {

// Each case starts on a shown page already filled from the simulator's files, with CH1 in view. A
// case that needs other data loads again over it. Edits are made on the controls, and results are
// read from the Set body that getJsonObject() returns.
class SetupRSDPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        page = std::make_unique<kvSetupRSDWidget>();
        page->show();
        // If the page is never exposed, gtest skips the case, whose checks on isVisible() would
        // fail without saying why.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        aisetuptest::load(*page, &kvSetupRSDWidget::analysisRSDRange, &kvSetupRSDWidget::analysisRSDData,
                          &kvSetupRSDWidget::updateRSDInterface, fixture("rsd_range.json"), fixture("rsd_get.json"));
    }
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Finds every check box on the page, so the size and order of the list are those of the
    // detection types. It is fetched anew on each call because hideWidget() deletes the boxes and
    // old pointers would dangle.
    QList<QCheckBox *> boxes() { return page->findChildren<QCheckBox *>(); }
    // Steps with the arrow keys, so going from 0 to 2 also opens channel 1 on the way. The index
    // must exist in the box, because the loop ends only when it is reached.
    void chooseChannel(int index)
    {
        QComboBox *c = child<QComboBox>("m_CombRSDchannel");
        while (c->currentIndex() != index)
            QTest::keyClick(c, c->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }
    void save() { QTest::mouseClick(child("m_BtnRSDsave"), Qt::LeftButton); }
    // An absent channel or key reads as an empty object here; absence itself is checked with
    // contains().
    QJsonObject sent(const char *channel)
    {
        return page->getJsonObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }
    std::unique_ptr<kvSetupRSDWidget> page;
};

TEST_F(SetupRSDPageTest, a_value_above_the_range_shows_on_the_label_and_three_keys_go_back)
{
    // The device reports 150 while the slider ends at 100. QSlider clamps its value, so the slider
    // alone would hide the difference; the label has to show the number as received.
    EXPECT_EQ(child<QSlider>("m_HSliderSensitivity")->value(), 100);
    EXPECT_EQ(child<QLabel>("m_LabValueSensitivity")->text(), "150");
    QStringList texts;
    QStringList checked;
    for (QCheckBox *b : boxes()) {
        texts << b->text();
        if (b->isChecked())
            checked << b->text();
    }
    EXPECT_EQ(texts, (QStringList{"Person", "Car", "Bike"})) << "offered order, untranslated";
    EXPECT_EQ(checked, (QStringList{"Person", "Bike"}));
    aisetuptest::savePicture(*page, "ai_setup_rsd_page");

    // Connected before the click, since a spy does not see earlier signals.
    QSignalSpy saved(page.get(), &kvSetupRSDWidget::saveRSDReq);
    save();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(compact(page->getJsonObject()), compact(fixture("rsd_set_after_load.json")));
}

TEST_F(SetupRSDPageTest, edits_survive_a_channel_change_and_go_out_with_the_save)
{
    // Box 1 is "Car", the one kind not ticked after loading. The point near the left edge hits the
    // mark, which the centre of a wide box could miss.
    QTest::mouseClick(boxes().at(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, boxes().at(1)->height() / 2));
    child<QSlider>("m_HSliderSensitivity")->setValue(70);
    EXPECT_EQ(child<QLabel>("m_LabValueSensitivity")->text(), "70");
    // Leaving CH1 stores its form, and coming back fills the form again from what was stored. If
    // either half failed, the save below would send the old values.
    chooseChannel(1);
    ASSERT_EQ(page->currentChannel(), "CH2");
    EXPECT_FALSE(child("m_HSliderSensitivity")->isEnabled()) << "CH2's switch is off";
    EXPECT_FALSE(boxes().at(0)->isEnabled());
    chooseChannel(0);
    save();
    const QJsonObject ch1 = sent("CH1");
    // The list follows the offered order, not the order of clicks: "Car" was ticked last but
    // stands between the two loaded kinds.
    EXPECT_EQ(ch1["detection_type"].toArray(), (QJsonArray{"Person", "Car", "Bike"}));
    EXPECT_EQ(ch1["sensitivity"].toInt(), 70);
    // CH3 has no values from the Get, so saving must not create an entry for it.
    EXPECT_FALSE(page->getJsonObject()["data"].toObject()["channel_info"].toObject().contains("CH3"));
}

TEST_F(SetupRSDPageTest, a_type_with_an_ampersand_shows_whole_and_goes_back_as_the_device_named_it)
{
    // The outer "items" hold channels and settings; the innermost one is the list of kinds the
    // channel offers.
    const QJsonObject range = QJsonDocument::fromJson(
        R"({"data": {"channel_info": {"items": {"CH1": {"items": {"switch": {},
            "detection_type": {"items": {"items": ["Glass & Metal", "Person"]}}}}}}}})").object();
    const QJsonObject get = QJsonDocument::fromJson(
        R"({"data": {"channel_info": {"CH1": {"switch": true, "detection_type": ["Glass & Metal"]}}}})").object();
    aisetuptest::load(*page, &kvSetupRSDWidget::analysisRSDRange, &kvSetupRSDWidget::analysisRSDData,
                      &kvSetupRSDWidget::updateRSDInterface, range, get);
    // Fatal, because the indexes 0 and 1 used below need exactly these two boxes.
    ASSERT_EQ(boxes().size(), 2);
    QCheckBox *glass = boxes().at(0);
    EXPECT_TRUE(glass->isChecked());
    // No "&" turned into a shortcut mark: the box shows the device's text.
    EXPECT_TRUE(QKeySequence::mnemonic(glass->text()).isEmpty());
    // Undoes the doubling, so "Glass && Metal" on the box has to equal the device's "Glass &
    // Metal".
    EXPECT_EQ(QString(glass->text()).replace("&&", "&"), "Glass & Metal");
    QTest::mouseClick(boxes().at(1), Qt::LeftButton, Qt::NoModifier, QPoint(8, boxes().at(1)->height() / 2));
    save();
    // The body must carry the device's spelling with one "&", not the text as held by the box.
    EXPECT_EQ(sent("CH1")["detection_type"].toArray(), (QJsonArray{"Glass & Metal", "Person"}));
}

// A setting the channel's range does not offer is hidden, and its control
// still holds the channel shown before: the save keeps the channel's own value
// instead of sending the other channel's.
TEST_F(SetupRSDPageTest, a_setting_the_range_does_not_offer_keeps_its_received_value)
{
    // CH2 offers only the switch, yet the Get below reports a sensitivity and a kind for it.
    const QJsonObject range = QJsonDocument::fromJson(
        R"({"data": {"channel_info": {"items": {
            "CH1": {"items": {"switch": {}, "sensitivity": {"min": 1, "max": 100},
                              "detection_type": {"items": {"items": ["Person", "Car"]}}}},
            "CH2": {"items": {"switch": {}}}}}}})").object();
    const QJsonObject get = QJsonDocument::fromJson(
        R"({"data": {"channel_info": {
            "CH1": {"switch": true, "sensitivity": 50, "detection_type": ["Person"]},
            "CH2": {"switch": true, "sensitivity": 20, "detection_type": ["Car"]}}}})").object();
    aisetuptest::load(*page, &kvSetupRSDWidget::analysisRSDRange, &kvSetupRSDWidget::analysisRSDData,
                      &kvSetupRSDWidget::updateRSDInterface, range, get);
    // 70 differs from both loaded values, 50 and 20, so the numbers sent at the end tell which
    // channel they came from.
    child<QSlider>("m_HSliderSensitivity")->setValue(70);
    chooseChannel(1);
    ASSERT_EQ(page->currentChannel(), "CH2");
    EXPECT_FALSE(child("m_HSliderSensitivity")->isVisible());
    QTest::mouseClick(child("m_BtnRSDenable"), Qt::LeftButton);
    // The controls follow the switch after a delay, so the state is polled for up to five seconds
    // instead of being read right after the click.
    EXPECT_TRUE(kvtest::waitUntil([&] { return !child("m_HSliderSensitivity")->isEnabled(); }, 5000));
    save();
    const QJsonObject ch2 = sent("CH2");
    EXPECT_FALSE(ch2["switch"].toBool()) << "the switch is offered and was turned off";
    EXPECT_EQ(ch2["sensitivity"].toInt(), 20);
    EXPECT_EQ(ch2["detection_type"].toArray(), (QJsonArray{"Car"}));
    EXPECT_EQ(sent("CH1")["sensitivity"].toInt(), 70) << "stored when CH1 was left";
}

TEST_F(SetupRSDPageTest, the_switch_enables_the_slider_and_the_boxes)
{
    // CH2 is loaded with its switch off, so this click turns it on and the slider has to change
    // from disabled to enabled.
    chooseChannel(1);
    QTest::mouseClick(child("m_BtnRSDenable"), Qt::LeftButton);
    EXPECT_TRUE(kvtest::waitUntil([&] { return child("m_HSliderSensitivity")->isEnabled(); }, 5000));
    for (QCheckBox *b : boxes())
        EXPECT_TRUE(b->isEnabled());
    save();
    EXPECT_TRUE(sent("CH2")["switch"].toBool());
}

TEST_F(SetupRSDPageTest, hiding_twice_deletes_the_boxes_once_and_a_channel_without_values_saves_nothing)
{
    // The second call finds no boxes left and must neither crash nor delete them again.
    page->hideWidget();
    page->hideWidget();
    EXPECT_TRUE(boxes().isEmpty());
    // The channel is shown by a direct call, which also brings back the controls that hideWidget()
    // had hidden.
    page->updateRSDInterface("CH3");
    EXPECT_FALSE(child("m_HSliderSensitivity")->isVisible()) << "CH3's range offers only the switch";
    EXPECT_TRUE(child("m_BtnRSDenable")->isVisible());
    save();
    EXPECT_FALSE(page->getJsonObject()["data"].toObject()["channel_info"].toObject().contains("CH3"));
    // After a timeout the form gives way to the hint and the refresh button, even though the page
    // had data before.
    page->refreshTimeOut();
    EXPECT_EQ(child<QLabel>("m_LabRSDResHint")->text(), aisetuptest::T(373));
    EXPECT_TRUE(child("m_BtnRSDrefresh")->isVisible());
    EXPECT_FALSE(child("m_BtnRSDsave")->isVisible());
}

} // namespace
