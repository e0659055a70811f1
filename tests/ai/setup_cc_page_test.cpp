// The cross-counting page: its rule canvas (drawing a counting line, corner,
// line-end and whole-rule drags with their limits), the values it loads and
// the Set body it builds, driven as the AI setup window drives it.
#include "AiCanvasPageAids.h"
#include "KvTestSupport.h"
#include "KvAlarmConfigBtn.h"
#include "kvSetupCCountWidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>


namespace {

class SetupCCPageTest : public aisetuptest::CanvasPageTest<kvSetupCCountWidget> {
protected:
    void SetUp() override
    {
        showPage(QSize(1100, 700));
        load(QString());
    }
    void load(const QString &channel)
    {
        page->clearData();
        page->analysisCCRange(aisetuptest::fixture("cc_range.json"));
        page->analysisCCData(aisetuptest::fixture("cc_get.json"));
        page->updateCCInterface(channel);
        paint();
    }
    QJsonObject rule(const QString &channel = QString())
    {
        return page->values(channel.isEmpty() ? page->channel() : channel).value("rule_info").value<QJsonObject>();
    }
    QJsonObject rect() { return rule()["rule_rect"].toObject(); }
    QJsonObject line() { return rule()["rule_line"].toObject(); }
    QPoint corner(int k) { return QPoint(rect()[QString("x%1").arg(k)].toInt(), rect()[QString("y%1").arg(k)].toInt()); }
    QPoint end(int k) { return QPoint(line()[QString("x%1").arg(k)].toInt(), line()[QString("y%1").arg(k)].toInt()); }
    void select()
    {
        // The check box of the loaded rule hangs above line end 1 (60, 120).
        mouse.click(QPoint(65, 110));
        paint();
        ASSERT_TRUE(page->ruleSelected());
    }
    void showChannel(const char *key)
    {
        load(QLatin1String(key));
        ASSERT_EQ(page->channel(), QLatin1String(key));
    }

};

TEST_F(SetupCCPageTest, a_new_line_becomes_a_rule_only_from_200_units_and_away_from_the_edges)
{
    struct Case {
        QPoint from;
        QPoint to;
        bool kept;
    };
    const Case cases[] = {
        {{10, 100}, {209, 100}, false}, // 199 units
        {{10, 100}, {210, 100}, true},  // 200 units
        {{0, 100}, {210, 100}, false},  // an end at 0
        {{10, 0}, {10, 230}, false},
        {{100, 100}, {100, 100}, false}, // a plain click
    };
    for (const Case &c : cases) {
        showChannel("CH3");
        mouse.drag(c.from, c.to);
        paint();
        EXPECT_EQ(page->ruleShown(), c.kept) << c.from.x() << "," << c.from.y() << " -> " << c.to.x();
        EXPECT_EQ(page->editMode(), kvSetupCCountWidget::EditNone);
        if (c.kept) {
            EXPECT_EQ(end(1), c.from);
            EXPECT_EQ(end(2), c.to);
            // 0.375 of the length along the line, 75 units across it, around the midpoint (110, 100).
            EXPECT_EQ(corner(1), QPoint(185, 175));
            EXPECT_EQ(corner(2), QPoint(35, 175));
            EXPECT_EQ(corner(3), QPoint(35, 25));
            EXPECT_EQ(corner(4), QPoint(185, 25));
        } else {
            for (int k = 1; k <= 4; ++k)
                EXPECT_EQ(corner(k), QPoint(0, 0));
            EXPECT_EQ(end(2), QPoint(0, 0));
        }
    }
    showChannel("CH3");
    mouse.drag(QPoint(10, 100), QPoint(210, 100));
    paint();
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_cc_new_rule"));
}

TEST_F(SetupCCPageTest, a_corner_stays_in_its_quadrant_50_units_off_the_line_and_within_half_its_length)
{
    struct Case {
        QPoint to;
        QPoint corner1;
    };
    // Corner 1 of the loaded rule is at (235, 195); the line runs at y 120 from x 60 to 260.
    const Case cases[] = {
        {{235, 169}, {235, 195}}, // 49 units from the line
        {{235, 170}, {235, 170}}, // 50 units
        {{261, 195}, {235, 195}}, // past half the length (101 from the middle)
        {{260, 195}, {260, 195}}, // half the length
        {{150, 195}, {235, 195}}, // into corner 2's quadrant
    };
    for (const Case &c : cases) {
        load(QString());
        select();
        mouse.drag(QPoint(235, 195), c.to);
        EXPECT_EQ(corner(1), c.corner1) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(corner(2), QPoint(85, 195));
        EXPECT_EQ(end(1), QPoint(60, 120));
    }
}

TEST_F(SetupCCPageTest, a_line_end_drag_keeps_a_half_length_of_100_and_carries_the_rectangle)
{
    struct Case {
        QPoint to;
        QPoint end2;
        QPoint corner1;
    };
    const Case cases[] = {
        {{255, 120}, {260, 120}, {235, 195}}, // half length 97.5
        {{264, 120}, {264, 120}, {237, 195}}, // the rectangle slides with the middle
        {{260, 200}, {260, 120}, {235, 195}}, // a corner would leave the picture
    };
    for (const Case &c : cases) {
        load(QString());
        select();
        mouse.drag(QPoint(260, 120), c.to);
        EXPECT_EQ(end(2), c.end2) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(corner(1), c.corner1) << c.to.x() << "," << c.to.y();
    }
}

TEST_F(SetupCCPageTest, a_move_that_would_reach_coordinate_0_moves_nothing)
{
    struct Case {
        QPoint delta;
        bool moved;
    };
    const Case cases[] = {{{-59, 0}, true}, {{-60, 0}, false}, {{0, -44}, true}, {{0, -45}, false}, {{60, 0}, true},
                          {{61, 0}, false}};
    for (const Case &c : cases) {
        load(QString());
        select();
        const QPoint grab(160, 150); // inside the rectangle, off the line's band
        mouse.drag(grab, grab + c.delta);
        const QPoint shift = c.moved ? c.delta : QPoint();
        EXPECT_EQ(end(1), QPoint(60, 120) + shift) << c.delta.x() << "," << c.delta.y();
        EXPECT_EQ(corner(3), QPoint(85, 45) + shift) << c.delta.x() << "," << c.delta.y();
    }
    load(QString());
    select();
    paint();
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_cc_selected_rule"));
}

TEST_F(SetupCCPageTest, without_maxima_or_picture_the_canvas_divides_by_nothing)
{
    showChannel("CH4");
    mouse.drag(QPoint(10, 100), QPoint(250, 100));
    paint();
    EXPECT_EQ(end(1), QPoint(60, 120));
    load(QString());
    page->setPixmap(QPixmap());
    paint();
    mouse.drag(QPoint(0, 0), QPoint(30, 30));
    page->grab();
    EXPECT_EQ(end(1), QPoint(60, 120));
}

// Sent with every later Set, the reset would wipe the count again whenever
// the operator saves another setting.
TEST_F(SetupCCPageTest, reset_count_goes_out_in_one_set_only)
{
    QSignalSpy saves(page.get(), &kvSetupCCountWidget::saveCCountReq);
    QTest::mouseClick(child("m_BtnCCresetCount"), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(sent("CH1")["reset_count"], QJsonValue(true));
    EXPECT_EQ(sent("CH1")["reset_count"], QJsonValue(false));
    EXPECT_EQ(sent("CH3")["reset_count"], QJsonValue(false));
}

TEST_F(SetupCCPageTest, the_set_body_carries_the_loaded_keys_and_checks_the_rectangle)
{
    const QJsonObject body = page->getJsonObject();
    const QJsonObject channels = body["data"].toObject()["channel_info"].toObject();
    EXPECT_EQ(channels.keys(), (QStringList{"CH1", "CH3", "CH4"}));
    const QJsonObject ch1 = channels["CH1"].toObject();
    EXPECT_FALSE(ch1.contains("extra_key"));
    EXPECT_EQ(ch1["alarm_num"].toInt(), 150); // not saved: the Get value goes back
    const QJsonObject r = ch1["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(r["rule_number"].toString(), "rule_number1");
    EXPECT_EQ(r["rule_extra"].toString(), "kept");
    EXPECT_EQ(r["rule_rect"].toObject()["x1"].toInt(), 235);
    // A rule without a proper rectangle goes out as zeros.
    EXPECT_EQ(aisetuptest::compact(channels["CH3"].toObject()["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()),
              R"({"x1":0,"x2":0,"x3":0,"x4":0,"y1":0,"y2":0,"y3":0,"y4":0})");

    // Save clamps the alarm number into its range and keeps the type's device value.
    QTest::mouseClick(child("m_BtnCCsave"), Qt::LeftButton);
    EXPECT_EQ(sent("CH1")["alarm_num"].toInt(), 100);
    EXPECT_EQ(sent("CH1")["type"].toString(), "Person");
    EXPECT_EQ(sent("CH1")["start_time"].toString(), "08:00:00");
    EXPECT_EQ(child<QComboBox>("m_CombCCtype")->currentText(), aisetuptest::T(1381));
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_cc_page"));
}

TEST_F(SetupCCPageTest, channel_keys_travel_as_item_data_not_through_the_shown_text)
{
    // "T1051" is the text of the channel prefix here: a device key holding it
    // must not come back as "CH".
    QJsonObject range = aisetuptest::fixture("cc_range.json");
    QJsonObject get = aisetuptest::fixture("cc_get.json");
    QJsonObject rItems = range["data"].toObject()["channel_info"].toObject()["items"].toObject();
    QJsonObject gInfo = get["data"].toObject()["channel_info"].toObject();
    rItems.insert("T1051 gate", rItems["CH1"]);
    gInfo.insert("T1051 gate", gInfo["CH1"]);
    range = QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", rItems}}}}}};
    get = QJsonObject{{"data", QJsonObject{{"channel_info", gInfo}}}};
    page->clearData();
    page->analysisCCRange(range);
    page->analysisCCData(get);
    QSignalSpy channels(page.get(), &kvSetupCCountWidget::channelChange);
    page->updateCCInterface("T1051 gate");
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels.at(0).at(0).toString(), "T1051 gate");
    QTest::mouseClick(child("m_BtnCCresetCount"), Qt::LeftButton);
    const QJsonObject sentChannels = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_TRUE(sentChannels.contains("T1051 gate"));
    EXPECT_EQ(sentChannels["T1051 gate"].toObject()["reset_count"], QJsonValue(true));
    EXPECT_FALSE(sentChannels.contains("CH gate"));
}

// A channel the device could not serve ("reason" in its Get entry) is still
// offered and shown with defaults, but a Save gives it nothing to send; the
// operator's pick of a rule type there makes an entry of that rule alone,
// which then goes out with its missing rectangle as eight zeros.
TEST_F(SetupCCPageTest, a_channel_without_values_sends_only_a_rule_type_the_operator_picked)
{
    auto *channels = child<QComboBox>("m_CombCCchannel");
    const QStringList listed = [&] {
        QStringList names;
        for (int i = 0; i < channels->count(); ++i)
            names << channels->itemText(i);
        return names;
    }();
    // Listed under its shown name, the channel prefix in the client's words.
    const QString shown = aisetuptest::T(1051) + QStringLiteral("2");
    ASSERT_TRUE(listed.contains(shown)) << listed.join(',').toStdString();
    aisetuptest::pickItem(channels, channels->findText(shown));
    ASSERT_EQ(page->channel(), "CH2");
    EXPECT_FALSE(child<KvAlarmConfigBtn>("m_BtnCCenable")->getBtnStatus());
    EXPECT_EQ(child<QComboBox>("m_CombCCtype")->currentIndex(), 0);
    QTest::mouseClick(child("m_BtnCCsave"), Qt::LeftButton);
    QJsonObject channelInfo = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_FALSE(channelInfo.contains("CH2"));

    // Its switch shows off, which locks the rule controls until switched on.
    auto *types = child<QComboBox>("m_CombCCruleType");
    EXPECT_FALSE(types->isEnabled());
    auto *enable = child<KvAlarmConfigBtn>("m_BtnCCenable");
    QSignalSpy switched(enable, &KvAlarmConfigBtn::statusChange);
    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_TRUE(switched.count() > 0 || switched.wait(kvtest::deadlineMs(10000)));
    ASSERT_TRUE(types->isEnabled());
    aisetuptest::pickItem(types, types->findText("B->A"));
    channelInfo = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    ASSERT_TRUE(channelInfo.contains("CH2"));
    EXPECT_EQ(channelInfo["CH2"].toObject().keys(), QStringList{"rule_info"});
    const QJsonObject r = channelInfo["CH2"].toObject()["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(r["rule_type"].toString(), "B->A");
    EXPECT_EQ(r["rule_number"].toString(), "rule_number1");
    EXPECT_EQ(aisetuptest::compact(r["rule_rect"].toObject()),
              R"({"x1":0,"x2":0,"x3":0,"x4":0,"y1":0,"y2":0,"y3":0,"y4":0})");

    // Emptied for a reload, the page has nothing to send.
    page->clearData();
    EXPECT_EQ(aisetuptest::compact(page->getJsonObject()["data"].toObject()["channel_info"].toObject()), "{}");
}

} // namespace
