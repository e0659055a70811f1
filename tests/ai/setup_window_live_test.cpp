// The AI setup window's live picture on the real stack: a recorder reached
// over HTTP for its settings whose session streams the fixture H.264 from the
// media simulator; the player's pictures reach the detection page, the
// function without a picture gets none, and the stream ends with the window.
#include "LiveRecorderAids.h"
#include "SetupWindowAids.h"
#include "kvSetupFDWidget.h"
#include "kvSetupRSDWidget.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 30000;

class SetupWindowLive : public setupwindowtest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        live = std::make_unique<aitest::LiveRecorder>("playback_25fps.h264", 320, 240);
        media = live->media.get();
    }
    void TearDown() override
    {
        window.reset();
        live.reset();
        Fixture::TearDown();
    }
    // Frames the simulator keeps sending over some time: the link is open.
    bool streaming()
    {
        const long from = media->live_frames_sent();
        return kvtest::waitUntil([&] { return media->live_frames_sent() > from + 5; }, kWaitMs);
    }

    std::unique_ptr<aitest::LiveRecorder> live;
    devsim::MediaDevice *media = nullptr;
    DeviceIteminfo *recorder = nullptr;
};

TEST_F(SetupWindowLive, the_channel_s_live_picture_reaches_the_page_and_the_stream_ends_with_the_window)
{
    const int peer = startPeer();
    recorder = addRecorder(1, QStringLiteral("NVR"), peer);
    ASSERT_TRUE(live->attach(recorder));
    makeWindow();
    click(1);
    ASSERT_TRUE(settled());
    auto *fd = qobject_cast<kvSetupFDWidget *>(window->page(kvSetupWidget::FD));
    ASSERT_NE(fd, nullptr);
    // Decoded by the player and drawn at the page's size.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !fd->picture().isNull(); }, kWaitMs));
    EXPECT_EQ(fd->picture().size(), QSize(kvAiSetupPage::kPictureWidth, kvAiSetupPage::kPictureHeight));
    const QImage shown = fd->picture().toImage();
    int lit = 0;
    for (int y = 0; y < shown.height(); y += 8)
        for (int x = 0; x < shown.width(); x += 8)
            if (qGray(shown.pixel(x, y)) > 16)
                ++lit;
    EXPECT_GT(lit, 10); // a picture, not a black frame
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_live"));

    // The remote-site page has no picture: the stream goes on, nothing reaches a page.
    window->selectFunction(kvSetupWidget::RSD);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(streaming());

    // The window's end closes the stream: the simulator stops sending.
    window.reset();
    const long atClose = media->live_frames_sent();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            const long before = media->live_frames_sent();
            QThread::msleep(300);
            return media->live_frames_sent() == before;
        },
        kWaitMs));
    EXPECT_LT(media->live_frames_sent() - atClose, 100);
}

} // namespace
