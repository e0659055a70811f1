// The live view's callbacks as the player really calls them: the session
// layer, the device SDK wrapper, the network SDK and the player against the
// simulated recorder on loopback, streaming the four-quadrant fixture. Each
// callback gets the user pointer the session path hands it, never one a
// test made up.
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvPreviewEnv.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "talk_session.h"
#include "KvThemeResources.h"
#include "MediaSim.h"
#include "PreviewPicStream.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "PreviewVideoSetting.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoSink.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "kvDevThread.h"
#include "live_preview.h"
#include "query_set.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTabWidget>
#include <QImage>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace sessioncb {

constexpr int kWaitMs = 15000;
constexpr int kStopBoundMs = 2000;
// Frames the recorder sends in about three seconds (25 a second).
constexpr long kFramesLater = 75;
// The fixture's quadrants, top left, top right, bottom left, bottom right.
constexpr QRgb kQuadrants[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
// Decoding and scaling blur the colours a little.
constexpr int kTolerance = 60;

bool nearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// The four quadrant colours at the centres of a picture's quarters.
bool showsQuadrants(const QImage &picture, QString *seen)
{
    if (picture.isNull())
        return false;
    const int w = picture.width();
    const int h = picture.height();
    const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    bool all = true;
    QString text;
    for (int i = 0; i < 4; ++i) {
        const QRgb c = picture.pixel(centres[i]);
        text += QStringLiteral("(%1,%2,%3) ").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        all = all && nearColour(c, kQuadrants[i]);
    }
    if (seen)
        *seen = text;
    return all;
}

class SessionCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        kv::setVideoRendererFactory(&renderers);
        kvTreeEnv::install(&env);
        KvPreviewEnv::setChannelLookup([this](quint64 id) {
            for (auto &c : sim.channels)
                if (c->getID() == id)
                    return c.get();
            return static_cast<kvChannelData *>(nullptr);
        });
        frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_EQ(frames.size(), 10u);
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        ASSERT_TRUE(sim.login(device, 4, kWaitMs)) << device.status().joined();
        env.devs[1] = sim.dev.get();
    }

    void TearDown() override
    {
        settle();
        sim.channels.clear();
        sim.dev.reset(); // destroys its session handle: every session of it ends
        settle();
        media.stop();
        KvPreviewEnv::setChannelLookup(nullptr);
        kvTreeEnv::install(nullptr);
        kv::setVideoRendererFactory(nullptr);
    }

    static void settle()
    {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static size_t registeredSessions()
    {
        QMutexLocker lock(&devBase::m_mutex);
        return size_t(devBase::m_previews.size());
    }
    int lastPreviewLink()
    {
        int link = -1;
        for (const auto &m : device.sim().received())
            if (m.head.main == kvnet::main_preview_open)
                link = m.connection;
        return link;
    }
    kvChannelData *channel(int i) { return sim.channels[size_t(i)].get(); }
    // The live grid shown with one window, opened on the first channel: that
    // window's video.
    PreviewVideo *openFirstChannel(KvVideoScreen &grid)
    {
        grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
        grid.resize(640, 480);
        grid.show();
        grid.openChannel(channel(0));
        return grid.windows()[0]->video();
    }

    // The channel settings dialog of a channel, bound as the live cell's menu binds it.
    std::unique_ptr<PreviewVideoSetting> openSettings(int ch)
    {
        auto dialog = std::make_unique<PreviewVideoSetting>(nullptr);
        dialog->setChannel(sim.dev->m_conn, channel(ch));
        dialog->show();
        return dialog;
    }

    kv::NullVideoRendererFactory renderers;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(4)};
    devsim::MediaDevice media{device.sim()};
    std::vector<devsim::Frame> frames;
    pvsim::SimDevice sim;
};

// The picture callback of the channel settings dialog: the player's rendered
// pictures reach the dialog's small live picture, and the client lives on.
TEST_F(SessionCallbacks, settings_dialog_draws_the_channel_s_live_picture)
{
    auto dialog = openSettings(0);
    ASSERT_NE(dialog->previewHandle(), nullptr);
    EXPECT_TRUE(dialog->isEnabled());
    PreviewPicStream *pic = dialog->ui()->PictureStream;
    QString seen;
    ASSERT_TRUE(kvtest::waitUntil([&] { return showsQuadrants(pic->picture(), &seen); }, kWaitMs))
        << seen.toStdString();
    dialog->grab().save(QDir(kvtest::pictureDir()).filePath(QStringLiteral("video_setting_live_picture.png")));
    // The client lives on while some seconds of pictures arrive.
    const long sent = media.live_frames_sent();
    ASSERT_TRUE(kvtest::waitUntil([&] { return media.live_frames_sent() > sent + kFramesLater; }, kWaitMs));
    EXPECT_TRUE(showsQuadrants(pic->picture(), &seen)) << seen.toStdString();
    EXPECT_EQ(registeredSessions(), 1u);

    // Closing the dialog ends its stream: the recorder's link closes.
    const int link = lastPreviewLink();
    ASSERT_GE(link, 0);
    dialog.reset();
    EXPECT_TRUE(device.sim().wait_closed(link, kStopBoundMs));
    EXPECT_EQ(registeredSessions(), 0u);
}

// The live cell's Colour entry: the channel settings dialog opens over the
// playing cell with its own live picture, and when it is closed the cell's
// stream is the one that remains.
TEST_F(SessionCallbacks, live_cell_colour_entry_opens_the_dialog_with_its_live_picture)
{
    KvVideoScreen grid(nullptr);
    PreviewVideo *video = openFirstChannel(grid);
    ASSERT_TRUE(kvtest::waitUntil([&] { return registeredSessions() == 1; }, kWaitMs));
    bool drawn = false;
    QString seen;
    // The channel has every tab: colour, flood light, siren and the red and
    // blue light.
    KvDevParamWrap *wrap = sim.dev->m_paramWrap;
    wrap->m_bApiDev = true; // the recorder reports its channels' abilities
    while (wrap->m_chnInfoList.isEmpty())
        wrap->m_chnInfoList.append(new ChnStatusInfo);
    ChnStatusInfo *abilities = wrap->m_chnInfoList.at(0);
    abilities->color = abilities->floodlight = abilities->audioAlarm = abilities->redBlueLight = true;
    // The client's style sheet, as the client loads it at start-up.
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    struct Restore {
        ~Restore() { qApp->setStyleSheet(QString()); }
    } restore;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        frame->show();
        auto *content = frame->findChild<PreviewVideoSetting *>();
        if (!content)
            return 0;
        PreviewPicStream *pic = content->ui()->PictureStream;
        drawn = kvtest::waitUntil([&] { return showsQuadrants(pic->picture(), &seen); }, kWaitMs);
        // The client lives on while some seconds of pictures arrive.
        const long sent = media.live_frames_sent();
        kvtest::waitUntil([&] { return media.live_frames_sent() > sent + kFramesLater; }, kWaitMs);
        drawn = drawn && showsQuadrants(pic->picture(), &seen);
        frame->grab().save(QDir(kvtest::pictureDir()).filePath(QStringLiteral("video_setting_from_live_cell.png")));
        // Each tab over the simulator's picture, in the client's theme, on
        // the screen the test runs on.
        const QSize screen = frame->screen()->size();
        QTabWidget *tabs = content->ui()->tabWidget;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            kvtest::savePicture(frame->grab().toImage(),
                                QStringLiteral("video_setting_from_live_cell_theme_%1_%2x%3.png")
                                    .arg(tabs->widget(i)->objectName())
                                    .arg(screen.width())
                                    .arg(screen.height()));
        }
        return 0;
    });
    video->openLightAndRGBSetting();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(drawn) << seen.toStdString();
    EXPECT_EQ(registeredSessions(), 1u); // the dialog's stream ended with it
    EXPECT_TRUE(video->isPlaying());
    grid.stopAllPreview();
    settle();
}

// Pictures rendered while the dialog goes are dropped: dialogs opened and
// closed again and again while the recorder streams leave nothing behind.
TEST_F(SessionCallbacks, settings_dialog_closed_while_pictures_arrive_drops_them)
{
    for (int round = 0; round < 4; ++round) {
        auto dialog = openSettings(round % 2);
        ASSERT_NE(dialog->previewHandle(), nullptr) << round;
        PreviewPicStream *pic = dialog->ui()->PictureStream;
        ASSERT_TRUE(kvtest::waitUntil([&] { return showsQuadrants(pic->picture(), nullptr); }, kWaitMs)) << round;
        dialog.reset(); // while the render thread is handing over pictures
        EXPECT_EQ(registeredSessions(), 0u) << round;
        settle();
    }
}

// A device logout stops the dialog's picture; pictures of the stopped
// session no longer reach it, and the dialog stays open with its last one.
TEST_F(SessionCallbacks, settings_dialog_logout_stops_the_picture_and_keeps_the_dialog)
{
    auto dialog = openSettings(0);
    PreviewPicStream *pic = dialog->ui()->PictureStream;
    ASSERT_TRUE(kvtest::waitUntil([&] { return showsQuadrants(pic->picture(), nullptr); }, kWaitMs));
    const int link = lastPreviewLink();
    emit sim.dev->DevLogout(sim.dev->deviceId(), -1);
    EXPECT_EQ(dialog->previewHandle(), nullptr);
    EXPECT_TRUE(device.sim().wait_closed(link, kStopBoundMs));
    EXPECT_EQ(registeredSessions(), 0u);
    settle();
    EXPECT_TRUE(dialog->isVisible());
}

// The answer callback of an asynchronous JSON request (the lens-mode write
// of the PTZ panel): it reaches the control bar manager that asked, and an
// answer that arrives after that manager went is dropped.
TEST_F(SessionCallbacks, lens_mode_answer_reaches_its_manager_and_a_late_one_is_dropped)
{
    std::atomic<bool> hold{false};
    std::atomic<int> asked{0};
    device.sim().on(kvnet::main_list_429, [&](const devsim::Received &msg, devsim::Link &) {
        ++asked;
        // A held answer waits until the test lets it go (bounded).
        for (int i = 0; hold.load() && i < kvtest::deadlineMs(kWaitMs) / 10; ++i)
            QThread::msleep(10);
        const std::string reply = R"({"msgType":"setAfocusInfo","data":{"result":"success"}})";
        return devsim::Action::answer(msg, 0, std::vector<uint8_t>(reply.begin(), reply.end()));
    });
    KvVideoScreen grid(nullptr);
    grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
    grid.resize(320, 240);
    grid.openChannel(channel(0));
    PreviewVideo *video = grid.windows()[0]->video();

    auto manager = std::make_unique<VideoControlBarManager>(nullptr);
    QSignalSpy answered(manager.get(), &VideoControlBarManager::sendPTZJSonDataRes);
    video->setPTZ(manager.get(), 1, 0, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answered.count() == 1; }, kWaitMs)) << device.status().joined();
    EXPECT_TRUE(answered.at(0).at(0).toBool());

    // A manager that goes while its write is still unanswered.
    auto gone = std::make_unique<VideoControlBarManager>(nullptr);
    hold = true;
    video->setPTZ(gone.get(), 1, 0, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return asked.load() == 2; }, kWaitMs));
    gone.reset();
    hold = false;
    // Answers come back in order on the link: once the next one reached the
    // live manager, the late one was delivered and dropped.
    video->setPTZ(manager.get(), 1, 0, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return answered.count() == 2; }, kWaitMs));
    settle();
    EXPECT_EQ(answered.count(), 2);
    grid.stopAllPreview();
    settle();
}

// A live window's talk across a new session of the recorder (Edit Device
// and Save: the device object logs out and in again to the simulator): the
// talk ends with the old session, told, and opens again on the new one,
// told; the recorder is asked for a talk once more.
TEST_F(SessionCallbacks, a_live_windows_talk_opens_again_on_the_recorders_new_session)
{
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    struct Restore {
        ~Restore() { Model_MsgHelper::setInstance(nullptr); }
    } restore;
    media.script_talk({});
    const auto talksAsked = [this] { return pvsim::talksAsked(device); };
    // The device object logs in to the simulator itself, as the client's does.
    sim.addressAt(device);
    DeviceIteminfo *d = sim.dev.get();
    KvVideoScreen grid(nullptr);
    PreviewVideo *video = openFirstChannel(grid);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            return video->isPlaying() && !video->isStarting();
        },
        kWaitMs));
    video->openTalk(false);
    ASSERT_TRUE(video->isTalkOpen());
    ASSERT_TRUE(kvtest::waitUntil([&] { return talksAsked() == 1; }, kWaitMs));
    kvtest::takeShownMessage(messages);
    devBase *const oldSession = d->m_conn;

    d->ResetLoginCurDev();
    EXPECT_FALSE(video->isTalkOpen());
    EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgTalkEndedForSession));
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->isLoggedIn(); }, kWaitMs)) << "status " << d->m_connectStatus;
    EXPECT_NE(d->m_conn, oldSession);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            settle();
            return video->isPlaying() && video->isTalkOpen();
        },
        kWaitMs));
    EXPECT_EQ(kvtest::takeShownMessage(messages), LoadStringFromID(PreviewVideo::kMsgTalkAgain));
    EXPECT_TRUE(kvtest::waitUntil([&] { return talksAsked() == 2; }, kWaitMs)) << "asked on the new session";
    video->openTalk(false);
    EXPECT_FALSE(video->isTalkOpen());
    grid.stopAllPreview();
    settle();
    PreviewVideo::m_nOpenTalk = 0;
}

} // namespace sessioncb
