// The heat-map page: four clicks place its quadrilateral (the next corner
// follows the mouse without a button), the switches and the Set body, driven
// as the AI setup window drives it.
#include "AiCanvasPageAids.h"
#include "KvAlarmConfigBtn.h"
#include "kvSetupHMWidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh page that is already shown, loaded from the range and Get fixtures and
// painted, so no state carries over from one test to the next.
class SetupHMPageTest : public aisetuptest::CanvasPageTest<kvSetupHMWidget> {
protected:
    void SetUp() override
    {
        showPage(QSize(900, 600));
        aisetuptest::load(*page, &kvSetupHMWidget::analysisHMRange, &kvSetupHMWidget::analysisHMData,
                          &kvSetupHMWidget::updateHMInterface, aisetuptest::fixture("heatmap_range.json"),
                          aisetuptest::fixture("heatmap_get.json"));
        paint();
    }
    // Takes k from 1 to 4 and reads CH1's stored outline in device units, not pixels. A missing
    // key reads as 0, so an absent outline and a cleared one both give (0, 0).
    QPoint corner(int k)
    {
        const QJsonObject r = page->values("CH1").value("rule_info").toJsonObject()["rule_rect"].toObject();
        return QPoint(r[QString("x%1").arg(k)].toInt(), r[QString("y%1").arg(k)].toInt());
    }
};

TEST_F(SetupHMPageTest, four_clicks_place_the_corners_and_the_next_one_follows_the_mouse)
{
    // The loaded outline has to go first, so that the clicks below start at corner 1.
    QTest::mouseClick(child("m_BtnDeleteAll"), Qt::LeftButton);
    paint();
    for (int k = 1; k <= 4; ++k)
        ASSERT_EQ(corner(k), QPoint(0, 0));
    // The points go round the picture in order, so the sides do not cross. A crossed outline would
    // be sent as zeros and fail the last check.
    const QPoint clicks[] = {{10, 10}, {200, 12}, {210, 150}, {15, 140}};
    for (int i = 0; i < 4; ++i) {
        mouse.click(clicks[i]);
        paint();
        // Two device units per pixel.
        EXPECT_EQ(corner(i + 1), clicks[i] * 2) << "click " << i + 1;
        EXPECT_EQ(page->drawing(), i < 3) << "click " << i + 1;
        // The next corner takes the pointer's position: (100, 100) is stored as (200, 200) until
        // the next click replaces it. After the fourth click no corner is left to follow.
        if (i < 3) {
            mouse.move(QPoint(100, 100), Qt::NoButton);
            EXPECT_EQ(corner(i + 2), QPoint(200, 200)) << "after click " << i + 1;
        }
    }
    // Once placed, a move without a button changes nothing.
    mouse.move(QPoint(300, 200), Qt::NoButton);
    // This is still the fourth click, (15, 140) doubled; following the mouse would have given
    // (600, 400).
    EXPECT_EQ(corner(4), QPoint(30, 280));
    paint();
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_hm_placed"));
    const QJsonObject sent = page->getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    EXPECT_EQ(aisetuptest::compact(sent["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()),
              R"({"x1":20,"x2":400,"x3":420,"x4":30,"y1":20,"y2":24,"y3":300,"y4":280})");
}

TEST_F(SetupHMPageTest, the_set_body_sends_every_channel_with_values_and_a_crossed_outline_as_zeros)
{
    const QJsonObject channels = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    // QJsonObject returns its keys sorted, so this checks which channels are sent, not their order
    // in the fixture.
    EXPECT_EQ(channels.keys(), (QStringList{"CH1", "CH2"}));
    const QJsonObject rule1 = channels["CH1"].toObject()["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(rule1["rule_color"].toString(), "red");
    EXPECT_EQ(rule1["rule_rect"].toObject()["x2"].toInt(), 500);
    EXPECT_EQ(aisetuptest::compact(
                  channels["CH2"].toObject()["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()),
              R"({"x1":0,"x2":0,"x3":0,"x4":0,"y1":0,"y2":0,"y3":0,"y4":0})");
}

TEST_F(SetupHMPageTest, the_heat_map_switch_governs_the_rule_controls_and_save_keeps_their_states)
{
    auto *enable = child<KvAlarmConfigBtn>("m_BtnHMenable");
    auto *ruleSwitch = child<KvAlarmConfigBtn>("m_BtnHMruleSwitch");
    // The switch has to start on, or turning it off below would prove nothing.
    ASSERT_TRUE(enable->getBtnStatus());
    enable->setBtnStatus(false);
    EXPECT_FALSE(child("m_CombHMruleNumber")->isEnabled());
    EXPECT_FALSE(ruleSwitch->isEnabled());
    // Disabling the rule switch must not turn it off, because its state is still sent on save.
    EXPECT_TRUE(ruleSwitch->getBtnStatus());
    // A spy records only signals emitted after it is built, so it comes before the click.
    QSignalSpy saves(page.get(), &kvSetupHMWidget::saveHMapReq);
    QTest::mouseClick(child("m_BtnHMsave"), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    const QJsonObject ch1 = page->getJsonObject()["data"].toObject()["channel_info"].toObject()["CH1"].toObject();
    EXPECT_FALSE(ch1["switch"].toBool());
    EXPECT_TRUE(ch1["rule_info"].toObject()["rule_number1"].toObject()["rule_switch"].toBool());
}

TEST_F(SetupHMPageTest, delete_needs_the_rule_selected_and_a_null_picture_ignores_the_mouse)
{
    // Nothing is selected yet, so Delete leaves the outline where the fixture put it.
    QTest::mouseClick(child("m_BtnDelete"), Qt::LeftButton);
    EXPECT_EQ(corner(1), QPoint(100, 100));
    page->setPixmap(QPixmap());
    paint();
    mouse.click(QPoint(0, 0));
    // Grabbing renders the widget, so painting without a picture is exercised too.
    page->grab();
    EXPECT_EQ(corner(1), QPoint(100, 100));
    // Delete All needs neither a selection nor a picture.
    QTest::mouseClick(child("m_BtnDeleteAll"), Qt::LeftButton);
    EXPECT_EQ(corner(1), QPoint(0, 0));
}

// A channel the device reported with a reason has no values: Delete All and
// Save on it, by the button and by the mouse, send it no rule, and the
// channels it does report go unchanged.
TEST_F(SetupHMPageTest, delete_all_on_a_channel_reported_with_a_reason_adds_nothing_to_save)
{
    auto *channels = child<QComboBox>("m_CombHMchannel");
    // Besides fixing the position, this guarantees a third entry, without which the key loop below
    // would never end.
    ASSERT_EQ(channels->findText("CH3"), 2);
    // The operator picks the channel with the arrow keys (activated follows).
    while (channels->currentIndex() < 2)
        QTest::keyClick(channels, Qt::Key_Down);
    ASSERT_EQ(channels->currentText(), "CH3");
    paint();
    QTest::mouseClick(child("m_BtnDeleteAll"), Qt::LeftButton);
    // With the outline cleared, a click would normally place corner 1; here it must store nothing.
    mouse.click(QPoint(10, 10));
    paint();
    QSignalSpy saves(page.get(), &kvSetupHMWidget::saveHMapReq);
    QTest::mouseClick(child("m_BtnHMsave"), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    const QJsonObject sent = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_EQ(sent.keys(), (QStringList{"CH1", "CH2"}));
    EXPECT_EQ(sent["CH1"].toObject()["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()["x2"].toInt(),
              500);
    // Checks the stored values as well as the body, since a rule could be kept for CH3 and merely
    // left out when sending.
    EXPECT_FALSE(page->values("CH3").contains("rule_info"));
}

} // namespace
