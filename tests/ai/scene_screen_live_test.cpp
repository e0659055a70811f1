// Scene preview windows playing the live video of the media simulator's
// recorder through the real wrapper, network SDK and player: only the shown
// page holds live links.
#include "LiveRecorderAids.h"
#include "SceneViewAids.h"

#include "KvVideoScreenLayout.h"
#include "kvAISceneScreen.h"
#include "kvScenePreview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kScreenLinkWaitMs = 30000;

class SceneScreenLive : public sceneview::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        makeDevice(4);
        // The recorder's own session replaces the recorded one.
        rec->device.m_conn = nullptr;
        live = std::make_unique<aitest::LiveRecorder>("media_live.h264", 96, 64);
        ASSERT_TRUE(live->attach(&rec->device));
        screen = std::make_unique<kvAISceneScreen>();
        screen->resize(640, 480);
        screen->show();
    }
    void TearDown() override
    {
        screen.reset();
        live.reset();
        ViewTest::TearDown();
    }
    bool linksBecome(int n)
    {
        return kvtest::waitUntil([&] { return live->media->open_live_links() == n; }, kScreenLinkWaitMs);
    }
    std::unique_ptr<aitest::LiveRecorder> live;
    std::unique_ptr<kvAISceneScreen> screen;
};

TEST_F(SceneScreenLive, hidden_windows_hold_no_live_link_after_paging_or_an_empty_channel_list)
{
    screen->setChannelVideo(rec->all());
    ASSERT_TRUE(linksBecome(4));
    const long from = live->media->live_frames_sent();
    ASSERT_TRUE(kvtest::waitUntil([&] { return live->media->live_frames_sent() > from + 8; }, kScreenLinkWaitMs));
    // The player draws into the native windows: the X server's picture shows it.
    QTest::qWait(200);
    QGuiApplication::primaryScreen()
        ->grabWindow(screen->winId())
        .save(kvtest::pictureDir() + QStringLiteral("/scene_screen_live.png"));
    screen->setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
    ASSERT_TRUE(linksBecome(1));
    screen->nextScreenPage();
    EXPECT_EQ(screen->pageStart(), 1);
    ASSERT_TRUE(linksBecome(1));
    EXPECT_TRUE(screen->windows()[1]->isPlaying());
    EXPECT_FALSE(screen->windows()[0]->isPlaying());
    screen->setChannelVideo({});
    ASSERT_TRUE(linksBecome(0));
    EXPECT_EQ(screen->windows().size(), 4);
}

} // namespace
