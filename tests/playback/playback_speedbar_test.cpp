// The speed bar: normal speed shown at start, a click reports its code once
// and leaves only its button checked, SetCurPlaySpeed shows a code without
// a signal (codes outside 1 to 9 show normal), closing only hides it.
#include "DatePickAids.h"
#include "KvClientSvgPushBtn.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Widget_Playback_PlayControl.h"

#include <QCloseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

int checkedCode(const Widget_Playback_PlayControl &bar)
{
    int code = 0;
    for (int c = 1; c <= Widget_Playback_PlayControl::kCodes; ++c) {
        if (bar.button(c)->isChecked()) {
            if (code)
                return -1; // more than one
            code = c;
        }
    }
    return code;
}

TEST(SpeedBar, starts_at_normal_and_a_click_reports_its_code_once)
{
    kvInitThemeResources();
    Widget_Playback_PlayControl bar;
    EXPECT_EQ(checkedCode(bar), 5);
    EXPECT_EQ(bar.windowFlags() & Qt::Popup, Qt::Popup);
    QSignalSpy speed(&bar, &Widget_Playback_PlayControl::updatePlaySpeed);
    bar.button(8)->click();
    ASSERT_EQ(speed.count(), 1);
    EXPECT_EQ(speed[0][0].value<unsigned char>(), 8);
    EXPECT_EQ(checkedCode(bar), 8);
    bar.button(8)->click(); // the current one again: its code again
    EXPECT_EQ(speed.count(), 2);
    EXPECT_EQ(bar.currentButton(), bar.button(8));
    // Nine pictures, one frame each: the checked one in its checked frame
    // (under the client's style, as the pages show the bar).
    pbdates::applyClientStyleSheet();
    bar.show();
    QTest::mouseClick(bar.button(6), Qt::LeftButton); // an operator's click on 2x
    EXPECT_EQ(checkedCode(bar), 6);
    EXPECT_EQ(speed.count(), 3);
    bar.SetCurPlaySpeed(8); // the window reports 8x
    QCoreApplication::processEvents();
    const QImage shot = bar.grab().toImage();
    shot.scaled(shot.size() * 3).save(kvtest::pictureDir() + QStringLiteral("/playback_speed_bar_8x.png"));
    qApp->setStyleSheet(QString());
}

struct ShowCase {
    int code;
    int shown;
};

class SpeedBarShow : public ::testing::TestWithParam<ShowCase> {};

TEST_P(SpeedBarShow, shows_the_code_without_a_signal)
{
    Widget_Playback_PlayControl bar;
    bar.button(7)->click();
    QSignalSpy speed(&bar, &Widget_Playback_PlayControl::updatePlaySpeed);
    bar.SetCurPlaySpeed(static_cast<unsigned char>(GetParam().code));
    EXPECT_EQ(speed.count(), 0);
    EXPECT_EQ(checkedCode(bar), GetParam().shown);
    EXPECT_EQ(bar.currentButton(), bar.button(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Table, SpeedBarShow,
                         ::testing::Values(ShowCase{3, 3}, ShowCase{9, 9}, ShowCase{0, 5}, ShowCase{10, 5}));

TEST(SpeedBar, closing_hides_and_keeps_the_bar)
{
    Widget_Playback_PlayControl bar;
    bar.show();
    bar.SetCurPlaySpeed(2);
    QCloseEvent e;
    QCoreApplication::sendEvent(&bar, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(checkedCode(bar), 2);
}

} // namespace
