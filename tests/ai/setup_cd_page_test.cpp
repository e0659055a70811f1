// The crowd-density page: its eight-corner region (placed by clicks, moved,
// checked for crossing edges), the detection range modes and the Set body,
// driven as the AI setup window drives it.
#include "AiCanvasPageAids.h"
#include "KvTestSupport.h"
#include "KvAlarmConfigBtn.h"
#include "kvSetupCDWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QJsonDocument>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SetupCDPageTest : public aisetuptest::CanvasPageTest<kvSetupCDWidget> {
protected:
    void SetUp() override
    {
        showPage(QSize(1000, 750));
        load(QString());
    }
    void load(const QString &channel)
    {
        page->clearData();
        page->analysisCDRange(aisetuptest::fixture("cd_range.json"));
        page->analysisCDData(aisetuptest::fixture("cd_get.json"));
        page->updateCDInterface(channel);
        paint();
    }
    QPoint corner(int k)
    {
        const QJsonObject r = page->values(page->channel()).value("rule_info").toJsonObject()["rule_rect"].toObject();
        return QPoint(r[QString("x%1").arg(k)].toInt(), r[QString("y%1").arg(k)].toInt());
    }
};

TEST_F(SetupCDPageTest, eight_clicks_place_the_region_and_only_the_eighth_release_ends_it)
{
    QTest::mouseClick(child("m_BtnDeleteAll_3"), Qt::LeftButton);
    paint();
    const QPoint clicks[] = {{60, 20}, {100, 20}, {120, 40}, {120, 80}, {100, 100}, {60, 100}, {40, 80}, {40, 40}};
    for (int i = 0; i < 8; ++i) {
        mouse.click(clicks[i]);
        paint();
        EXPECT_EQ(corner(i + 1), clicks[i] * 2) << "click " << i + 1;
        EXPECT_EQ(page->drawing(), i < 7) << "click " << i + 1;
        if (i < 7) {
            mouse.move(QPoint(200, 200), Qt::NoButton);
            EXPECT_EQ(corner(i + 2), QPoint(400, 400)) << "after click " << i + 1;
        }
    }
    paint();
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_cd_region"));
    EXPECT_EQ(sent("CH1")["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()["x8"].toInt(), 80);
}

TEST_F(SetupCDPageTest, a_region_with_crossing_edges_goes_out_as_zeros_and_a_proper_one_unchanged)
{
    const QJsonObject r1 = sent("CH1")["rule_info"].toObject()["rule_number1"].toObject();
    EXPECT_EQ(r1["rule_rect"].toObject()["x3"].toInt(), 240);
    EXPECT_EQ(r1["rule_note"].toString(), "kept");
    const QJsonObject r2 = sent("CH2")["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject();
    ASSERT_EQ(r2.size(), 16);
    for (auto it = r2.begin(); it != r2.end(); ++it)
        EXPECT_EQ(it.value().toInt(), 0) << it.key().toStdString();
    // The values keep the region as drawn.
    load("CH2");
    EXPECT_EQ(corner(3), QPoint(240, 160));
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_cd_crossing"));
}

TEST(SetupCDRegion, crossing_edges_are_found_and_touching_or_parallel_ones_pass)
{
    struct Case {
        const char *name;
        QPoint p[8];
        bool clear;
    };
    const Case cases[] = {
        {"octagon", {{300, 100}, {500, 100}, {600, 200}, {600, 400}, {500, 500}, {300, 500}, {200, 400}, {200, 200}}, true},
        {"corners 3 and 4 swapped",
         {{300, 100}, {500, 100}, {600, 400}, {600, 200}, {500, 500}, {300, 500}, {200, 400}, {200, 200}}, false},
        {"corner on a far edge",
         {{100, 100}, {300, 100}, {300, 300}, {200, 100}, {150, 300}, {50, 300}, {50, 200}, {60, 150}}, true},
        // No two edges meet: a vertical edge beside another edge's x span is no
        // crossing; rejected, the region would go out as zeros and be lost.
        {"vertical edge apart",
         {{10, 100}, {50, 100}, {80, 120}, {80, 0}, {30, 0}, {30, 20}, {5, 20}, {5, 120}}, true},
        {"vertical edge apart, reversed",
         {{5, 120}, {5, 20}, {30, 20}, {30, 0}, {80, 0}, {80, 120}, {50, 100}, {10, 100}}, true},
        {"bow tie", {{0, 0}, {100, 100}, {100, 101}, {100, 102}, {100, 103}, {100, 104}, {0, 100}, {100, 0}}, false},
        {"all zero", {}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvaisetup::regionEdgesClear(c.p), c.clear) << c.name;
}

TEST_F(SetupCDPageTest, full_screen_hides_the_rule_rows_and_a_press_starts_nothing)
{
    load("CH3");
    EXPECT_FALSE(child("m_ComboxRuleNumber")->isVisible());
    EXPECT_FALSE(child("m_BtnDelete_3")->isVisible());
    mouse.click(QPoint(50, 50));
    paint();
    EXPECT_FALSE(page->drawing());
    EXPECT_EQ(corner(1), QPoint(0, 0));
    // The region and the rule switch still go out.
    EXPECT_TRUE(sent("CH3")["rule_info"].toObject()["rule_number1"].toObject()["rule_switch"].toBool());
}

// Saved as "Customize", such an entry would switch the device to a mode the
// operator never chose.
TEST_F(SetupCDPageTest, a_detection_range_without_a_text_goes_back_as_the_device_named_it)
{
    load("CH2");
    auto *range = child<QComboBox>("m_ComboxDTyperange");
    EXPECT_EQ(range->currentText(), "Zone");
    EXPECT_TRUE(child("m_ComboxRuleNumber")->isVisible());
    QTest::mouseClick(child("m_BtnSave_3"), Qt::LeftButton);
    EXPECT_EQ(sent("CH2")["detection_range"].toString(), "Zone");
    load("CH1");
    EXPECT_EQ(range->currentText(), aisetuptest::T(966));
    QTest::mouseClick(child("m_BtnSave_3"), Qt::LeftButton);
    const QJsonObject ch1 = sent("CH1");
    EXPECT_EQ(ch1["detection_range"].toString(), "Customize");
    EXPECT_EQ(ch1["max_pro_time"].toInt(), 120);
    EXPECT_FALSE(ch1.contains("unused_key"));
    EXPECT_FALSE(page->getJsonObject()["data"].toObject()["channel_info"].toObject().contains("CH4"));
}

TEST_F(SetupCDPageTest, a_null_picture_or_a_range_without_maxima_leaves_the_mouse_without_effect)
{
    page->setPixmap(QPixmap());
    paint();
    mouse.click(QPoint(0, 0));
    mouse.drag(QPoint(0, 0), QPoint(20, 20));
    page->grab();
    EXPECT_EQ(corner(1), QPoint(120, 40));

    QJsonObject range = aisetuptest::fixture("cd_range.json");
    const QString noMax = QString::fromUtf8(QJsonDocument(range).toJson()).replace("\"max\": 640", "\"none\": 640");
    page->clearData();
    page->analysisCDRange(QJsonDocument::fromJson(noMax.toUtf8()).object());
    page->analysisCDData(aisetuptest::fixture("cd_get.json"));
    page->updateCDInterface("CH1");
    paint();
    QTest::mouseClick(child("m_BtnDeleteAll_3"), Qt::LeftButton);
    paint();
    mouse.click(QPoint(30, 30));
    page->grab();
    EXPECT_FALSE(page->drawing());
    EXPECT_EQ(corner(1), QPoint(0, 0));
}

TEST_F(SetupCDPageTest, a_whole_region_move_may_reach_the_far_edge_but_not_zero)
{
    struct Case {
        QPoint delta;
        bool moved;
    };
    // The octagon spans x 40..120 and y 20..100 on the picture.
    const Case cases[] = {{{-39, 0}, true}, {{-40, 0}, false}, {{200, 0}, true}, {{201, 0}, false}, {{0, -19}, true},
                          {{0, -20}, false}};
    for (const Case &c : cases) {
        load("CH1");
        mouse.click(QPoint(65, 25)); // the check box at corner 1 (60, 20)
        paint();
        ASSERT_TRUE(page->ruleSelected());
        mouse.drag(QPoint(80, 60), QPoint(80, 60) + c.delta);
        EXPECT_EQ(corner(7), (QPoint(40, 80) + (c.moved ? c.delta : QPoint())) * 2) << c.delta.x() << "," << c.delta.y();
    }
}

} // namespace

namespace {

QJsonObject parsed(const char *json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

// The operator edits one channel, looks at another and comes back: the first
// channel's edits wait in the page, with the enable switch off its controls
// are disabled yet still saved, and one Save sends every channel the device
// answered for (not the one that gave a reason).
TEST_F(SetupCDPageTest, edits_survive_a_channel_change_and_one_save_sends_every_answered_channel)
{
    auto *channels = child<QComboBox>("m_ComboxChannel_3");
    auto *minPixel = child<QSpinBox>("m_SpinBoxMinpix");
    auto *enable = child<KvAlarmConfigBtn>("m_BtnCDEnable");
    ASSERT_EQ(page->channel(), "CH1");
    minPixel->setValue(33);
    // The switch reports its new state once its knob has slid over.
    QSignalSpy switched(enable, &KvAlarmConfigBtn::statusChange);
    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_TRUE(switched.count() > 0 || switched.wait(kvtest::deadlineMs(10000)));
    ASSERT_FALSE(enable->getBtnStatus());
    EXPECT_FALSE(minPixel->isEnabled());
    EXPECT_FALSE(child("m_ComboxCDSensitivity")->isEnabled());
    EXPECT_TRUE(channels->isEnabled());

    aisetuptest::pickItem(channels, channels->findText("CH2"));
    EXPECT_EQ(page->channel(), "CH2");
    EXPECT_EQ(minPixel->value(), 10);
    EXPECT_TRUE(minPixel->isEnabled());
    aisetuptest::pickItem(channels, channels->findText("CH1"));
    EXPECT_EQ(minPixel->value(), 33);
    EXPECT_FALSE(enable->getBtnStatus());
    EXPECT_FALSE(minPixel->isEnabled());

    QSignalSpy saves(page.get(), &kvSetupCDWidget::saveCDReq);
    QTest::mouseClick(child("m_BtnSave_3"), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    const QJsonObject ch1 = sent("CH1");
    EXPECT_EQ(ch1["min_pixel"].toInt(), 33);
    EXPECT_FALSE(ch1["switch"].toBool());
    EXPECT_EQ(sent("CH2")["min_pixel"].toInt(), 10);
    EXPECT_EQ(page->getJsonObject()["data"].toObject()["channel_info"].toObject().keys(),
              (QStringList{"CH1", "CH2", "CH3"}));
}

// A channel the device offers but reports with a reason has no values:
// Delete All and a click on its picture, then Save, send it no region, and
// the channels it does report go as they were.
TEST_F(SetupCDPageTest, delete_all_on_a_channel_reported_with_a_reason_adds_nothing_to_save)
{
    QJsonObject range = aisetuptest::fixture("cd_range.json");
    QJsonObject data = range["data"].toObject();
    QJsonObject info = data["channel_info"].toObject();
    QJsonObject items = info["items"].toObject();
    items.insert("CH4", items["CH1"]);
    info.insert("items", items);
    data.insert("channel_info", info);
    range.insert("data", data);
    page->clearData();
    page->analysisCDRange(range);
    page->analysisCDData(aisetuptest::fixture("cd_get.json"));
    page->updateCDInterface(QString());
    auto *channels = child<QComboBox>("m_ComboxChannel_3");
    ASSERT_GE(channels->findText("CH4"), 0);
    aisetuptest::pickItem(channels, channels->findText("CH4"));
    ASSERT_EQ(page->channel(), "CH4");
    paint();
    QTest::mouseClick(child("m_BtnDeleteAll_3"), Qt::LeftButton);
    mouse.click(QPoint(10, 10));
    paint();
    QSignalSpy saves(page.get(), &kvSetupCDWidget::saveCDReq);
    QTest::mouseClick(child("m_BtnSave_3"), Qt::LeftButton);
    EXPECT_EQ(saves.count(), 1);
    const QJsonObject sentChannels = page->getJsonObject()["data"].toObject()["channel_info"].toObject();
    EXPECT_EQ(sentChannels.keys(), (QStringList{"CH1", "CH2", "CH3"}));
    EXPECT_EQ(sent("CH1")["rule_info"].toObject()["rule_number1"].toObject()["rule_rect"].toObject()["x3"].toInt(), 240);
    EXPECT_FALSE(page->values("CH4").contains("rule_info"));
}

// Values the device's offer does not hold: a sensitivity outside its items
// shows and saves the first item; a number outside its limits shows and
// saves the nearest limit, while its range label shows the limits.
TEST_F(SetupCDPageTest, values_outside_the_offer_show_and_save_the_first_item_or_the_nearest_limit)
{
    page->clearData();
    page->analysisCDRange(parsed(R"({"data":{"channel_info":{"items":{"CH1":{"items":{
        "sensitivity":{"items":[2,4,6]},"max_pro_time":{"min":5,"max":600},"min_pixel":{"min":10,"max":50}}}}}}})"));
    page->analysisCDData(parsed(R"({"data":{"channel_info":{"CH1":{
        "sensitivity":7,"max_pro_time":900,"min_pixel":3,"detection_range":"Customize"}}}})"));
    page->updateCDInterface(QString());
    EXPECT_EQ(child<QComboBox>("m_ComboxCDSensitivity")->currentText(), "2");
    EXPECT_EQ(child<QSpinBox>("m_spinBoxMaxTime")->value(), 600);
    EXPECT_EQ(child<QLabel>("m_LabMaxProScope")->text(), "(5~600)");
    EXPECT_EQ(child<QSpinBox>("m_SpinBoxMinpix")->value(), 10);
    // Rows the offer does not list stay hidden.
    EXPECT_FALSE(child("m_LabDTyperange")->isVisible());
    EXPECT_FALSE(child("m_BtnCDEnable")->isVisible());
    QTest::mouseClick(child("m_BtnSave_3"), Qt::LeftButton);
    const QJsonObject ch1 = sent("CH1");
    EXPECT_EQ(ch1["sensitivity"].toInt(), 2);
    EXPECT_EQ(ch1["max_pro_time"].toInt(), 600);
    EXPECT_EQ(ch1["min_pixel"].toInt(), 10);
    EXPECT_EQ(ch1.keys(), (QStringList{"detection_range", "max_pro_time", "min_pixel", "sensitivity"}));
}

// The Delete and Delete All row stands centred under each new picture.
TEST_F(SetupCDPageTest, the_delete_row_stands_centred_under_each_picture)
{
    auto *row = page->findChild<QHBoxLayout *>(QStringLiteral("hLayout_deleteButton_3"));
    ASSERT_NE(row, nullptr);
    auto *column = qobject_cast<QLayout *>(row->parent());
    ASSERT_NE(column, nullptr);
    struct Case {
        QSize picture;
        int side;
        int top;
    };
    for (const Case &c : {Case{{640, 360}, 230, 396}, Case{{320, 240}, 70, 276}, Case{{181, 100}, 0, 136}}) {
        page->setPixmap(QPixmap(c.picture));
        EXPECT_EQ(row->contentsMargins().left(), c.side) << c.picture.width();
        EXPECT_EQ(row->contentsMargins().right(), c.side) << c.picture.width();
        EXPECT_EQ(column->contentsMargins().top(), c.top) << c.picture.width();
    }
}
