// The AI setup window's live picture on the real stack: a recorder reached
// over HTTP for its settings whose session streams the fixture H.264 from the
// media simulator; the player's pictures reach the detection page at most
// once per gap, the function without a picture gets none, the stream ends
// with the window, and a picture rendered after its session ended is dropped.
#include "LiveRecorderAids.h"
#include "SetupWindowAids.h"
#include "kvSetupFDWidget.h"
#include "kvSetupRSDWidget.h"

#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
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
        aitest::RenderClock::release();
        window.reset();
        live.reset();
        Fixture::TearDown();
        aitest::RenderClock::run();
    }
    // A window showing the detection page of the live recorder, its clock the test's.
    kvSetupFDWidget *openLive()
    {
        kvSetupWidget::setPictureClock(&aitest::RenderClock::now);
        const int peer = startPeer();
        recorder = addRecorder(1, QStringLiteral("NVR"), peer);
        if (!live->attach(recorder))
            return nullptr;
        makeWindow();
        click(1);
        if (!settled())
            return nullptr;
        passed = 0;
        QObject::connect(window.get(), &kvSetupWidget::sendPicture, window.get(), [this](const QImage &) { ++passed; },
                         Qt::DirectConnection);
        return qobject_cast<kvSetupFDWidget *>(window->page(kvSetupWidget::FD));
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
    std::atomic<int> passed{0};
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

// The player's pictures, timed by the window's clock: of two 150 ms apart
// one reaches the page; with the remote-site function selected the picture
// goes nowhere, and the page selected again gets the next one.
TEST_F(SetupWindowLive, of_two_pictures_150_ms_apart_one_reaches_the_page_and_rsd_gets_none)
{
    using aitest::RenderClock;
    const qint64 start = 1000000;
    RenderClock::set(start);
    kvSetupFDWidget *fd = openLive();
    ASSERT_NE(fd, nullptr);
    const qint64 blank = fd->picture().cacheKey(); // the page's picture before any frame
    // The gap counts from the stream's start.
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(passed.load(), 0);
    EXPECT_EQ(fd->picture().cacheKey(), blank);
    RenderClock::set(start + 201);
    ASSERT_TRUE(kvtest::waitUntil([&] { return fd->picture().cacheKey() != blank; }, kWaitMs));
    EXPECT_EQ(fd->picture().size(), QSize(kvAiSetupPage::kPictureWidth, kvAiSetupPage::kPictureHeight));
    const qint64 first = fd->picture().cacheKey();
    RenderClock::set(start + 351);
    ASSERT_TRUE(RenderClock::waitRenderCalls(5, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(passed.load(), 1);
    EXPECT_EQ(fd->picture().cacheKey(), first);
    aisetuptest::savePicture(*window, QStringLiteral("ai_setup_window_picture"));

    window->selectFunction(kvSetupWidget::RSD);
    ASSERT_TRUE(settled());
    RenderClock::set(start + 651);
    ASSERT_TRUE(kvtest::waitUntil([&] { return passed.load() == 2; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(fd->picture().cacheKey(), first);
    // Back on the detection page, the next picture reaches it.
    window->selectFunction(kvSetupWidget::FD);
    ASSERT_TRUE(settled());
    const qint64 reloaded = fd->picture().cacheKey();
    RenderClock::set(start + 951);
    EXPECT_TRUE(kvtest::waitUntil([&] { return fd->picture().cacheKey() != reloaded; }, kWaitMs));
    EXPECT_EQ(passed.load(), 3);
}

// A picture the player renders while the window goes finds no window: the
// render thread, held in the callback until the window's session is
// unregistered, reads neither the record nor the window.
TEST_F(SetupWindowLive, a_picture_rendered_while_the_window_goes_is_dropped)
{
    using aitest::RenderClock;
    kvSetupFDWidget *fd = openLive();
    ASSERT_NE(fd, nullptr);
    ASSERT_TRUE(kvtest::waitUntil([&] { return passed.load() > 0; }, kWaitMs));
    const int sessions = aitest::registeredSessions();
    EXPECT_TRUE(RenderClock::renderLateAcross([&] { window.reset(); }));
    EXPECT_EQ(aitest::registeredSessions(), sessions - 1);
    QCoreApplication::processEvents();
}

// The recorder logs out: the window stops its stream and stays; a picture
// rendered after the session ended, past the gap, does not reach it.
TEST_F(SetupWindowLive, a_picture_rendered_after_a_logout_is_dropped_and_the_window_stays)
{
    using aitest::RenderClock;
    const qint64 start = RenderClock::steadyMs();
    RenderClock::set(start);
    kvSetupFDWidget *fd = openLive();
    ASSERT_NE(fd, nullptr);
    const qint64 blank = fd->picture().cacheKey();
    RenderClock::set(start + 3600 * 1000);
    ASSERT_TRUE(kvtest::waitUntil([&] { return fd->picture().cacheKey() != blank; }, kWaitMs));
    const qint64 shown = fd->picture().cacheKey();
    const int before = passed.load();
    // The held picture comes far past the gap: only the ended session can keep it out.
    EXPECT_TRUE(RenderClock::renderLateAcross([&] {
        RenderClock::set(start + 2 * 3600 * 1000);
        emit recorder->DevLogout(recorder->deviceId(), -1);
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(passed.load(), before);
    EXPECT_EQ(fd->picture().cacheKey(), shown);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
