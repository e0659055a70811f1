// The full-screen alarm video: the pop-up time (6 s, or 0: until closed),
// Escape, the screen index of the settings and a second alarm's restart.
#include "KvAlarmVideoFullScreen.h"
#include "kvChannelData.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows an alarm channel in KvAlarmVideoFullScreen and checks when the widget appears, when it
// closes and which screen it covers. The settings reach the widget through a static source
// function that reads the fixture's member, so a test changes the member before it adds a channel.
// The close timer and Escape must both end in the same state: hidden and without a channel.
class FullScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvAlarmVideoFullScreen::setSettingsSource([this] { return settings; });
        gate.setTreeItemName(QStringLiteral("Gate"));
        yard.setTreeItemName(QStringLiteral("Yard"));
    }
    // The source function captures the fixture, so it must be removed before the fixture is gone.
    void TearDown() override { KvAlarmVideoFullScreen::setSettingsSource(nullptr); }
    KvAlarmVideoFullScreen::Settings settings;
    kvChannelData gate;
    kvChannelData yard;
};

TEST_F(FullScreenTest, pop_up_time_arms_the_close_timer_and_zero_keeps_the_video)
{
    struct Case {
        int seconds;
        bool timed;
    };
    // A negative time behaves like 0: the video is shown but no timer runs.
    for (const Case &c : {Case{6, true}, Case{0, false}, Case{-3, false}}) {
        settings.seconds = c.seconds;
        KvAlarmVideoFullScreen screen;
        EXPECT_TRUE(screen.isHidden());
        screen.addChannelPreview(&gate);
        EXPECT_FALSE(screen.isHidden()) << c.seconds;
        EXPECT_EQ(screen.getChannel(), &gate);
        EXPECT_EQ(screen.closeTimer()->isActive(), c.timed) << c.seconds;
        if (c.timed) {
            EXPECT_EQ(screen.closeTimer()->interval(), 6000);
            EXPECT_TRUE(screen.closeTimer()->isSingleShot());
            // Raises the timer's signal by hand, so the test does not wait six seconds.
            QMetaObject::invokeMethod(screen.closeTimer(), "timeout"); // the time is up
            EXPECT_TRUE(screen.isHidden());
            EXPECT_EQ(screen.getChannel(), nullptr);
        }
    }
}

TEST_F(FullScreenTest, escape_closes_and_a_second_alarm_switches_the_channel)
{
    KvAlarmVideoFullScreen screen;
    // A null channel must not bring up an empty window.
    screen.addChannelPreview(nullptr);
    EXPECT_TRUE(screen.isHidden());
    screen.addChannelPreview(&gate);
    screen.addChannelPreview(&yard);
    EXPECT_EQ(screen.getChannel(), &yard);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&screen, &other);
    EXPECT_FALSE(screen.isHidden());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&screen, &escape);
    // A key event starts out accepted, so false here means that it was ignored during handling.
    EXPECT_FALSE(escape.isAccepted()); // travels on to the parent
    EXPECT_TRUE(screen.isHidden());
    EXPECT_EQ(screen.getChannel(), nullptr);
    EXPECT_FALSE(screen.closeTimer()->isActive());
}

TEST_F(FullScreenTest, screen_setting_out_of_range_takes_the_widgets_screen)
{
    struct Case {
        int setting;
        int screens;
        int widgetScreen;
        int chosen;
    };
    // Valid settings run from 0 to screens - 1. With two screens, 2 is already out of range and
    // gives the widget's screen 1, while 1 is used as it is even though the widget is on screen 0.
    const Case cases[] = {{-1, 2, 1, 1}, {3, 2, 0, 0}, {2, 2, 1, 1}, {1, 2, 0, 1}, {0, 1, 0, 0}, {-5, 2, 1, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(KvAlarmVideoFullScreen::screenIndex(c.setting, c.screens, c.widgetScreen), c.chosen) << c.setting;

    // On this display: a setting beyond the screens covers the widget's screen.
    settings.screen = 3;
    KvAlarmVideoFullScreen screen;
    screen.addChannelPreview(&gate);
    // The expected screen is looked up after the widget was shown, so the check holds for
    // whichever screen the widget is on.
    EXPECT_EQ(screen.geometry(), QApplication::desktop()->screenGeometry(QApplication::desktop()->screenNumber(&screen)));
}

} // namespace
