// The live video overload guard through the main window: the resource
// monitor's report reaches the window's slot, which reads the live windows of
// the client (streams of the simulated recorder through the whole stack) and
// the live view page's layout, stops the window started last, and says so.
// The same page's talk with the whole recorder across a new session of it.
#include "CXmlLanguage.h"
#include "KvAppLiveView.h"
#include "KvClock.h"
#include "KvMonitorManage.h"
#include "KvPreview.h"
#include "KvPreviewEnv.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "MainWindow.h"
#include "MediaSim.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "ShellTestInstall.h"
#include "TitleBar.h"
#include "WrapperTestDevice.h"
#include "kvDevThread.h"
#include "talk_session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <gtest/gtest.h>

#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kGuardWaitMs = 30000;
constexpr int kGuardOverloadText = 2957;
constexpr int kGuardHoldMs = 5000;
constexpr int kGuardQuadLayout = 1;
constexpr int kGuardOneWindowLayout = 0;
constexpr int kGuardPlayingWindows = 3;

class OverloadGuardShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        shelltest::useTestInstall();
        kvliveview::installPage();
    }
    void SetUp() override
    {
        Model_ServiceLocator::kv_nLoginType = 0;
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        KvPreviewEnv::setChannelLookup([this](quint64 id) {
            for (auto &c : sim.channels)
                if (c->getID() == id)
                    return c.get();
            return static_cast<kvChannelData *>(nullptr);
        });
        frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_FALSE(frames.empty());
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        ASSERT_TRUE(sim.login(device, kGuardPlayingWindows + 1, kGuardWaitMs)) << device.status().joined();
        env.devs[1] = sim.dev.get();
    }
    void TearDown() override
    {
        kv::setClock(nullptr);
        settle();
        sim.channels.clear();
        sim.dev.reset();
        settle();
        media.stop();
        KvPreviewEnv::setChannelLookup(nullptr);
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }
    static void settle()
    {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static KvPreview *livePage(MainWindow &w) { return qobject_cast<KvPreview *>(w.isPageExist("Mainview")); }
    static bool streaming(PreviewVideo *v) { return v->isPlaying() && !v->isStarting(); }
    // Opens channel i in window i of the page and waits until it streams;
    // each start is at a later millisecond than the one before.
    bool openInOrder(KvPreview *page, int count)
    {
        qint64 previous = 0;
        for (int i = 0; i < count; ++i) {
            if (!kvtest::waitUntil([previous] { return QDateTime::currentMSecsSinceEpoch() > previous; }, kGuardWaitMs))
                return false;
            PreviewVideoFrame *frame = page->grid()->windows()[i];
            page->grid()->setSelectedVideo(frame);
            page->grid()->openChannel(sim.channels[size_t(i)].get());
            if (!kvtest::waitUntil(
                    [&] {
                        settle();
                        return streaming(frame->video());
                    },
                    kGuardWaitMs))
                return false;
            previous = frame->video()->startTime().toMSecsSinceEpoch();
        }
        return true;
    }
    // Shows the client with its live view switched to four windows; the
    // live page, or null where the window has none.
    KvPreview *showLiveQuad(MainWindow &window)
    {
        kvliveview::installWindowSource(window);
        window.resize(1280, 800);
        window.show();
        window.openSubWindow(0, true);
        KvPreview *page = livePage(window);
        if (page)
            page->switchScreenLayout(kGuardQuadLayout);
        return page;
    }
    // The monitor's report, as its timer sends it once a second.
    void report(MainWindow &w, int cpu, int gpu)
    {
        emit w.titleBar()->monitor()->curResourceStatus(cpu, gpu);
        settle();
    }
    QList<bool> streamingWindows(KvPreview *page, int count)
    {
        QList<bool> out;
        for (int i = 0; i < count; ++i)
            out << streaming(page->grid()->windows()[i]->video());
        return out;
    }

    Model_MsgHelper helper;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(kGuardPlayingWindows + 1)};
    devsim::MediaDevice media{device.sim()};
    std::vector<devsim::Frame> frames;
    pvsim::SimDevice sim;
    // The player's timer threads read the installed clock at any moment, also
    // while a case ends: the clock lives as long as the program.
    static kv::ManualClock &programClock()
    {
        static auto *clock = new kv::ManualClock;
        return *clock;
    }
    kv::ManualClock &clock = programClock();
};

TEST_F(OverloadGuardShell, a_lasting_overload_stops_the_live_window_started_last_unless_one_window_shows)
{
    MainWindow window;
    KvPreview *page = showLiveQuad(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->grid()->currentLayout(), KvVideoScreenLayoutManager::instance()->getLayout(kGuardQuadLayout));
    ASSERT_TRUE(openInOrder(page, kGuardPlayingWindows));
    kv::setClock(&clock);
    kvtest::takeShownMessage(helper);

    // The first report over the threshold (85 by default) only starts the
    // timing; five seconds later the window started last stops, once.
    report(window, 90, 10);
    EXPECT_EQ(streamingWindows(page, kGuardPlayingWindows), (QList<bool>{true, true, true}));
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
    clock.advanceMs(kGuardHoldMs);
    report(window, 90, 10);
    EXPECT_EQ(streamingWindows(page, kGuardPlayingWindows), (QList<bool>{true, true, false}));
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(kGuardOverloadText));
    clock.advanceMs(1000);
    report(window, 10, 90); // the graphics load counts the same; the wait begins again
    EXPECT_EQ(streamingWindows(page, kGuardPlayingWindows), (QList<bool>{true, true, false}));
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());

    // While the live view shows one window, a lasting overload stops nothing.
    page->switchScreenLayout(kGuardOneWindowLayout);
    settle();
    ASSERT_EQ(page->grid()->currentLayout(), KvVideoScreenLayoutManager::instance()->getLayout(kGuardOneWindowLayout));
    const QList<bool> before = streamingWindows(page, kGuardPlayingWindows);
    kvtest::takeShownMessage(helper);
    clock.advanceMs(kGuardHoldMs);
    report(window, 99, 0);
    EXPECT_EQ(streamingWindows(page, kGuardPlayingWindows), before);
    EXPECT_TRUE(kvtest::takeShownMessage(helper).isEmpty());
    page->grid()->stopAllPreview();
    settle();
}

// The sources the live view's installation puts in place: the resource
// monitor's figures refuse a main-stream switch over the threshold, and a
// channel opens the stream its device forces on it.
TEST_F(OverloadGuardShell, the_monitor_load_refuses_a_main_stream_switch_and_a_forced_stream_wins)
{
    MainWindow window;
    KvPreview *page = showLiveQuad(window);
    ASSERT_NE(page, nullptr);
    kvChannelData *forced = sim.channels[0].get();
    kvChannelData *plain = sim.channels[1].get();
    forced->setStreamType(1);
    forced->setForcedStream(0);
    plain->setStreamType(1);
    ASSERT_TRUE(openInOrder(page, 2));
    PreviewVideo *forcedWindow = page->grid()->windows()[0]->video();
    PreviewVideo *plainWindow = page->grid()->windows()[1]->video();
    EXPECT_EQ(forcedWindow->streamType(), 0);
    EXPECT_EQ(forced->getStreamType(), 0);
    EXPECT_EQ(plainWindow->streamType(), 1);
    kvtest::takeShownMessage(helper);

    const QString refused = LoadStringFromID(2956) + LoadStringFromID(2953);
    struct Row {
        int cpu;
        int gpu;
        bool switched;
    };
    // The default threshold is 85; either figure over it refuses.
    for (const Row row : {Row{95, 0, false}, Row{10, 90, false}, Row{85, 85, true}}) {
        SCOPED_TRACE(testing::Message() << row.cpu << "/" << row.gpu);
        MonitorManage::s_cpuUsageRate = row.cpu;
        MonitorManage::s_gpuUsageRate = row.gpu;
        EXPECT_EQ(plainWindow->setStreamType(0), row.switched);
        EXPECT_EQ(plainWindow->streamType(), row.switched ? 0 : 1);
        EXPECT_EQ(kvtest::takeShownMessage(helper), row.switched ? QString() : refused);
    }
    page->grid()->stopAllPreview();
    settle();
}

// The live view page's talk with the whole recorder across a new session of
// it (Edit Device and Save: the device object logs out and in again to the
// simulator): the talk ends with the old session, told, its icon off, and
// opens again on the new one, told; the recorder is asked for it again.
TEST_F(OverloadGuardShell, the_pages_device_talk_opens_again_on_the_recorders_new_session)
{
    media.script_talk({});
    const auto talksAsked = [this] { return pvsim::talksAsked(device); };
    // The device object logs in to the simulator itself, as the client's does.
    sim.addressAt(device);
    DeviceIteminfo *d = sim.dev.get();
    MainWindow window;
    KvPreview *page = showLiveQuad(window);
    ASSERT_NE(page, nullptr);
    page->openDevTalkForDev(d);
    ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
    ASSERT_TRUE(kvtest::waitUntil([&] { return talksAsked() == 1; }, kGuardWaitMs));
    kvtest::takeShownMessage(helper);
    devBase *const oldSession = d->m_conn;

    d->ResetLoginCurDev();
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk) << "the icon is off";
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(KvPreview::kMsgTalkEndedForSession));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            return d->isLoggedIn() && KvPreview::s_bOpenDevTalk;
        },
        kGuardWaitMs))
        << "status " << d->m_connectStatus;
    EXPECT_NE(d->m_conn, oldSession);
    EXPECT_EQ(kvtest::takeShownMessage(helper), LoadStringFromID(KvPreview::kMsgTalkAgain));
    EXPECT_TRUE(kvtest::waitUntil([&] { return talksAsked() == 2; }, kGuardWaitMs)) << "asked on the new session";
    page->openDevTalkForDev(d); // the operator ends it
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
    settle();
}

} // namespace
