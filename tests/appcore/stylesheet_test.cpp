#include "GlobalArg.h"
#include "KvAppSettings.h"
#include "KvStyleSheet.h"
#include "KvTestSupport.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class StyleSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("HOME", install.homeDir().toLocal8Bit());
        if (GlobalArg::programName()->isEmpty())
            *GlobalArg::programName() = "Lumivest";
        editions = std::make_unique<KvAppSettings>();
    }
    kvtest::TempInstall install;
    std::unique_ptr<KvAppSettings> editions;
};

const QString kRed1 = "background: rgb(228, 51, 51);font-size:20px;color: white;";
const QString kRed3 = "background: rgb(228, 51, 51);color: white;";

} // namespace

TEST_F(StyleSheet, neutral_edition_title_bars)
{
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 0), "background: rgb(15,76,178);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 1), kRed1);
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 2), "background: rgb(15,76,178);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 3), kRed3);
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 4), "");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, -1), "");
}

TEST_F(StyleSheet, pellorin_and_kemro_use_their_colour_on_every_index)
{
    editions->isKemro = true;
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 1), "background: rgb(242,110,44);font-size:20px;color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 3), "background: rgb(242,110,44);color: white;");
    editions->isPellorin = true; // the earlier row wins
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 0), "background: rgb(69,69,69);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 1), "background: rgb(69,69,69);font-size:20px;color: white;");
}

TEST_F(StyleSheet, olvest_and_zandor_differ_between_index_0_and_2)
{
    editions->isOlvest = true;
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 0), "background: rgb(147,41,0);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 2), "background: rgb(174,36,36);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 1), kRed1);
    editions->isOlvest = false;
    editions->isZandor = true;
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 0), "background: rgb(32, 46, 60);color: white;");
    EXPECT_EQ(KvStyleSheet::titleBarSheet(*editions, 2), "background: rgb(6,8,10);color: white;");
}

TEST_F(StyleSheet, holiday_buttons_by_status)
{
    const QString working = KvStyleSheet::holidayButtonSheet(*editions, 0);
    EXPECT_TRUE(working.startsWith("QPushButton{background-color: rgb(255,255,255);border: 1px solid rgb(231,239,244);"
                                   "border-radius:0px; color:rgb(0,0,0);}"));
    EXPECT_EQ(KvStyleSheet::holidayButtonSheet(*editions, 1), working);
    EXPECT_EQ(KvStyleSheet::holidayButtonSheet(*editions, 2),
              "QPushButton{border: 0px;color:black;border-radius:0px;background-color: rgb(51,110,211);}"
              "QPushButton:pressed{margin: 0px;}");
    EXPECT_TRUE(KvStyleSheet::holidayButtonSheet(*editions, 3).contains("color:rgb(129,120,137);"));
    EXPECT_EQ(KvStyleSheet::holidayButtonSheet(*editions, 9), "");

    editions->isPellorin = true;
    editions->isZandor = true; // Zandor comes first in this table
    EXPECT_TRUE(KvStyleSheet::holidayButtonSheet(*editions, 2).contains("rgb(35,163,164)"));
}

TEST_F(StyleSheet, commands_other_than_the_known_ones_leave_widgets_alone)
{
    KvStyleSheet sheets;
    QPushButton button;
    button.setStyleSheet("color: green;");
    sheets.KvHolidayCalendarButton_("select_false", &button, 2);
    EXPECT_EQ(button.styleSheet(), "color: green;");
    sheets.KvHolidayCalendarButton_("select_true", &button, 2);
    EXPECT_TRUE(button.styleSheet().contains("color:black"));
    sheets.KvHolidayCalendarButton_("select_true", &button, 7);
    EXPECT_EQ(button.styleSheet(), "");

    QWidget bar;
    sheets.DialogTitleBar("SetStyle", &bar, 5);
    EXPECT_EQ(bar.styleSheet(), "");
    sheets.DialogTitleBar("Other", &bar, 0);
    EXPECT_EQ(bar.styleSheet(), "");
    sheets.DialogTitleBar("SetStyle", &bar, 0);
    EXPECT_FALSE(bar.styleSheet().isEmpty());
}
