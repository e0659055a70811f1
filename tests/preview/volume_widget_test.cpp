// The value pop-up: Reset, init and device reports set the switch without a
// report, the label shows the given value even where the slider bounds its
// own, the button flips and reports, a user's change of the slider reports
// its value, and closing hides the pop-up with its state kept.
#include "KvClientSvgPushBtn.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvVolumeWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// googletest builds a new fixture object for each test, so the counts start at zero. The spies
// connect to the widget in their initialisers, so it must stay declared before them.
class VolumeWidget : public ::testing::Test {
protected:
    void SetUp() override { kvInitThemeResources(); }
    KvVolumeWidget widget;
    QSignalSpy volume{&widget, &KvVolumeWidget::setVolumeReq};
    QSignalSpy sound{&widget, &KvVolumeWidget::SoundControlReq};
    QSignalSpy closed{&widget, &KvVolumeWidget::volumepageclose};
};

TEST_F(VolumeWidget, reset_is_quiet_and_a_later_user_change_reports_its_value)
{
    widget.Reset(true, 40, 0, 100);
    EXPECT_EQ(widget.valueLabel()->text(), QStringLiteral("40"));
    EXPECT_TRUE(widget.m_bSoundOn);
    EXPECT_EQ(widget.shownImage(), QStringLiteral("preview/soundOn"));
    EXPECT_EQ(volume.count(), 0);
    EXPECT_EQ(sound.count(), 0);
    // Unlike Reset, this moves the slider through its own action handling, as a key press would:
    // one single step takes 40 to 41.
    widget.slider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A fatal check, because at(0) below needs a recorded signal.
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(0).toInt(), 41);
    EXPECT_EQ(widget.valueLabel()->text(), QStringLiteral("41"));
    EXPECT_EQ(widget.volume(), 41);
}

TEST_F(VolumeWidget, reset_outside_the_range_shows_the_value_while_the_slider_keeps_its_bound)
{
    widget.Reset(false, 150, 0, 100);
    EXPECT_EQ(widget.valueLabel()->text(), QStringLiteral("150"));
    // QSlider clamps 150 to its maximum of 100, so the label cannot be filled from the slider's
    // value here.
    EXPECT_EQ(widget.slider()->value(), 100);
    EXPECT_EQ(volume.count(), 0);
}

TEST_F(VolumeWidget, init_picks_the_images_of_its_kind_and_switches_off)
{
    // The row order matters: kind 3 expects the Buzzer images only because the kSiren row ran just
    // before it on the same widget.
    const struct {
        int kind;
        const char *on;
        const char *off;
    } cases[] = {{KvVolumeWidget::kLight, "preview/Light_on", "preview/Light_off"},
                 {KvVolumeWidget::kSiren, "preview/Buzzer_on", "preview/Buzzer_off"},
                 {3, "preview/Buzzer_on", "preview/Buzzer_off"}, // unknown: the images stay
                 {KvVolumeWidget::kSound, "preview/soundOn", "preview/soundOff"}};
    for (const auto &c : cases) {
        // Switches on first; otherwise the check after init would pass even if init left the
        // switch alone.
        widget.recvHttpAlarmInfo(true, 0);
        widget.init(c.kind);
        EXPECT_FALSE(widget.m_bSoundOn) << c.kind;
        EXPECT_EQ(widget.shownImage(), QLatin1String(c.off)) << c.kind;
        widget.recvHttpAlarmInfo(true, 7);
        EXPECT_EQ(widget.shownImage(), QLatin1String(c.on)) << c.kind;
    }
    // Covers the whole loop: four init calls and eight device reports.
    EXPECT_EQ(sound.count(), 0);
    EXPECT_EQ(volume.count(), 0);
}

TEST_F(VolumeWidget, two_clicks_report_on_then_off)
{
    // The new widget starts switched off, so the first click reports true and the second false.
    widget.switchButton()->click();
    widget.switchButton()->click();
    ASSERT_EQ(sound.count(), 2);
    EXPECT_TRUE(sound.at(0).at(0).toBool());
    EXPECT_FALSE(sound.at(1).at(0).toBool());
    EXPECT_FALSE(widget.m_bSoundOn);
}

TEST_F(VolumeWidget, closing_hides_and_keeps_the_state)
{
    widget.Reset(true, 60, 0, 100);
    widget.show();
    // Showing a window is asynchronous, so wait until it is exposed before grabbing its picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget, kvtest::deadlineMs(5000)));
    widget.grab().save(kvtest::pictureDir() + QStringLiteral("/volume_widget.png"));
    widget.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(widget.isVisible());
    // Shown again without another Reset, so 60 and the switched-on state can only be what the
    // widget kept.
    widget.show();
    EXPECT_EQ(widget.valueLabel()->text(), QStringLiteral("60"));
    EXPECT_TRUE(widget.m_bSoundOn);
    widget.hide();
}

} // namespace
