// The cross-count rule drawn on the live picture: the recorder's session
// streams the fixture H.264 from the media simulator through the real
// wrapper, network SDK and player; the line drawn over the decoded picture is
// saved to the scenario store and read back by a new page, again over live
// video.
#include "LiveRecorderAids.h"
#include "SceneRuleAids.h"
#include "kvAiSetupEditorLook.h"

#include <gtest/gtest.h>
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
        page.reset();
        live.reset();
        RulePage::TearDown();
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

} // namespace
