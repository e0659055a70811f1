// The event tab on a real X display with the whole stack against the
// simulated recorder: a listed row's play button opens the pop-up playback
// window in its dialog, and that window shows the row's recording moving.
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvDateTimeEdit.h"
#include "KvEventPlayBack.h"
#include "PlaybackXcbFixture.h"
#include "Widget_Event_Playback.h"
#include "Widget_Playback_Fisheye.h"

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace pbxcb;

constexpr int kPlayColumn = 8;

class EventXcb : public PlaybackXcbStack {
protected:
    void SetUp() override
    {
        PlaybackXcbStack::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = std::make_unique<Widget_Event_Playback>();
        page->setCheckedChannelSource([this] { return QList<kvChannelData *>{channel(0)}; });
        page->startField()->setDateTime(QDateTime(kDemoDay, QTime(0, 0, 0)));
        page->endField()->setDateTime(QDateTime(kDemoDay, QTime(23, 59, 59)));
        page->resize(1200, 800);
        page->move(0, 0);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void dropPage() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
    }

    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventXcb, a_rows_play_button_opens_a_window_that_shows_its_recording)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(wait([&] { return page->searchButton()->isEnabled() && !page->results().isEmpty(); }));
    ASSERT_EQ(page->results().size(), 2);
    ASSERT_EQ(page->results().first().startTimeText, QStringLiteral("08:00:00"));

    bool ran = false;
    bool contentShown = false;
    bool picture = false;
    bool moving = false;
    int playedFrom = -1;
    // Plays the operator: the dialog is shown as exec() shows it, and looked at.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        ran = true;
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return int(ResultCancelled);
        auto *window = dialog->findChild<Widget_Playback_Fisheye *>();
        if (!window)
            return int(ResultCancelled);
        contentShown = window->isVisible() && window->video()->videoView()->isVisible();
        Widget_Playback_Video *video = window->video();
        // The recording is a pattern of colour bars: red at the left edge,
        // yellow a little left of the middle.
        picture = contentShown && wait([&] {
            return pvscreen::near(viewPixel(video, 0.08, 0.85), pvscreen::Rgb{255, 0, 0}) &&
                   pvscreen::near(viewPixel(video, 0.42, 0.85), pvscreen::Rgb{255, 255, 0});
        });
        const pvscreen::Rgb first = viewPixel(video, 0.3, 0.7);
        moving = picture && wait([&] {
            playedFrom = playSecond(video);
            return playedFrom >= 8 * 3600 && !pvscreen::near(viewPixel(video, 0.3, 0.7), first);
        });
        saveWidget(dialog, QStringLiteral("event_row_playing.png"));
        dialog->hide();
        return int(ResultCancelled);
    });
    page->OperateRes(0, kPlayColumn);
    ASSERT_TRUE(wait([&] { return ran; }));
    EXPECT_TRUE(contentShown) << "the dialog showed an empty frame";
    EXPECT_TRUE(picture) << "no picture in the play window";
    EXPECT_TRUE(moving) << "play time " << playedFrom;
    EXPECT_LT(playedFrom, 9 * 3600 + 30 * 60) << "plays outside the row's recording";
    EXPECT_TRUE(wait([&] { return media.open_playback_links() == 0; }));
}

} // namespace
