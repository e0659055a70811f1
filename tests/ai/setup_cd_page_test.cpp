// The crowd-density page: its eight-corner region (placed by clicks, moved,
// checked for crossing edges), the detection range modes and the Set body,
// driven as the AI setup window drives it.
#include "AiCanvasPageAids.h"
#include "kvSetupCDWidget.h"

#include <QComboBox>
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
        // No two edges meet: a vertical edge beside another edge's x span is no crossing.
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
