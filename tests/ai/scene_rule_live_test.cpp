// The cross-count rule drawn on the live picture: the recorder's session
// streams the fixture H.264 from the media simulator through the real
// wrapper, network SDK and player; the line drawn over the decoded picture is
// saved to the scenario store and read back by a new page, again over live
// video. The player's pictures reach the page at most once per gap, and one
// rendered after the page or its session went is dropped.
#include "LiveRecorderAids.h"
#include "SceneRuleAids.h"
#include "kvAiSetupEditorLook.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace scenerule;

namespace {

constexpr int kLiveWaitMs = 30000;

class LiveRulePage : public RulePage {
protected:
    void SetUp() override
    {
        RulePage::SetUp();
        live = std::make_unique<aitest::LiveRecorder>("media_live.h264", 96, 64);
        media = live->media.get();
        ASSERT_TRUE(live->attach(device));
    }
    void TearDown() override
    {
        aitest::RenderClock::release();
        page.reset();
        live.reset();
        RulePage::TearDown();
        aitest::RenderClock::run();
    }
    // Counts the pictures the page's callback lets through, on the render thread.
    void countPictures()
    {
        passed = 0;
        QObject::connect(page.get(), &kvSceneCCountWidget::sendPicture, page.get(), [this](const QImage &) { ++passed; },
                         Qt::DirectConnection);
    }
    // Opens the page and waits until a decoded frame has replaced the placeholder.
    void openLive()
    {
        ASSERT_NO_FATAL_FAILURE(open());
        const QImage placeholder = page->picture().toImage();
        const long from = media->live_frames_sent();
        ASSERT_TRUE(kvtest::waitUntil([&] { return media->live_frames_sent() > from; }, kLiveWaitMs));
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->picture().toImage() != placeholder; }, kLiveWaitMs));
        page->repaint();
    }
    std::unique_ptr<aitest::LiveRecorder> live;
    devsim::MediaDevice *media = nullptr;
    std::atomic<int> passed{0};
};

TEST_F(LiveRulePage, a_rule_drawn_on_the_live_picture_round_trips_through_the_store)
{
    ASSERT_NO_FATAL_FAILURE(openLive());
    const QSize pic = page->pictureSize();
    ASSERT_GT(pic.width(), 300);
    const QPoint from(pic.width() / 4, pic.height() / 3);
    const QPoint to(pic.width() * 3 / 4, pic.height() / 3);
    drag(from, to);
    const QJsonObject line = page->ruleInfo().value("rule_line").toObject();
    EXPECT_EQ(line.value("x1").toInt(), kvaisetup::editor::toDevice(from, 10000, 10000, pic).x());
    EXPECT_EQ(line.value("x2").toInt(), kvaisetup::editor::toDevice(to, 10000, 10000, pic).x());
    page->repaint();
    ASSERT_TRUE(page->grab().save(kvtest::pictureDir() + "/scene_rule_page_live.png"));
    page->saveButton()->click();
    ASSERT_TRUE(wait([&] { return sets() == 1 && !busy; }));
    const QJsonObject sent = lastSetBody()
                                 .value("data").toObject()
                                 .value("channel_info").toObject()
                                 .value("CH1").toObject()
                                 .value("rule_info").toObject()
                                 .value("rule_number1").toObject()
                                 .value("rule_line").toObject();
    EXPECT_EQ(sent, line);

    // A new page over live video reads the line back from the store.
    page.reset();
    ASSERT_NO_FATAL_FAILURE(openLive());
    EXPECT_EQ(page->ruleInfo().value("rule_line").toObject(), line);
    EXPECT_TRUE(page->ruleExists());
}

// The player calls the page's picture callback with the stream's session
// record: at most one picture per gap of 201 ms gets through, timed by the
// page's clock while the recorder streams 25 pictures a second.
TEST_F(LiveRulePage, the_player_s_pictures_reach_the_page_at_most_once_per_201_ms)
{
    using aitest::RenderClock;
    const qint64 start = 1000000;
    RenderClock::set(start);
    kvSceneCCountWidget::setPictureClock(&RenderClock::now);
    ASSERT_NO_FATAL_FAILURE(open());
    countPictures();
    const QImage placeholder = page->picture().toImage();
    // The gap counts from the stream's start.
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kLiveWaitMs));
    RenderClock::set(start + 200);
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kLiveWaitMs));
    EXPECT_EQ(passed.load(), 0);
    RenderClock::set(start + 201);
    ASSERT_TRUE(kvtest::waitUntil([&] { return passed.load() == 1; }, kLiveWaitMs));
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kLiveWaitMs));
    EXPECT_EQ(passed.load(), 1);
    // The one picture is the decoded frame, drawn at the page's picture size.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->picture().toImage() != placeholder; }, kLiveWaitMs));
    RenderClock::set(start + 401);
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kLiveWaitMs));
    EXPECT_EQ(passed.load(), 1);
    RenderClock::set(start + 402);
    ASSERT_TRUE(kvtest::waitUntil([&] { return passed.load() == 2; }, kLiveWaitMs));
}

// A picture the player renders while the page goes finds no page: the page
// ends its stream as it goes, and the render thread, held in the callback
// until the session is unregistered, reads neither the record nor the page.
TEST_F(LiveRulePage, a_picture_rendered_while_the_page_goes_is_dropped)
{
    using aitest::RenderClock;
    kvSceneCCountWidget::setPictureClock(&RenderClock::now);
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(openLive());
        const int sessions = aitest::registeredSessions();
        EXPECT_TRUE(RenderClock::renderLateAcross([&] { page.reset(); })) << round;
        EXPECT_EQ(aitest::registeredSessions(), sessions - 1) << round;
        QCoreApplication::processEvents();
    }
}

// The device logs out: the page stops its stream and stays; a picture
// rendered after the session ended, past the gap, does not reach it.
TEST_F(LiveRulePage, a_picture_rendered_after_a_logout_is_dropped_and_the_page_stays)
{
    using aitest::RenderClock;
    kvSceneCCountWidget::setPictureClock(&RenderClock::now);
    ASSERT_NO_FATAL_FAILURE(openLive());
    ASSERT_TRUE(page->streaming());
    countPictures();
    const qint64 later = RenderClock::steadyMs() + 3600 * 1000;
    RenderClock::set(later);
    ASSERT_TRUE(kvtest::waitUntil([&] { return passed.load() > 0; }, kLiveWaitMs));
    passed = 0;
    // The held picture comes far past the gap: only the ended session can keep it out.
    EXPECT_TRUE(RenderClock::renderLateAcross([&] {
        RenderClock::set(later + 3600 * 1000);
        emit device->DevLogout(device->deviceId(), -1);
    }));
    EXPECT_FALSE(page->streaming());
    EXPECT_EQ(passed.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->isVisible());
}

} // namespace
