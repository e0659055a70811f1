// Live windows on a real X display (Xvfb in CI) with the whole stack: the
// session layer, the device SDK wrapper, the network SDK, the player and the
// GL renderers, against the simulated recorder on loopback streaming the
// four-quadrant fixture. The colours are read back from the X server.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvDevParamWrap.h"
#include "KvEmapVideoScreen.h"
#include "KvFileSearch.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvPreview.h"
#include "KvPreviewEnv.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "MediaSim.h"
#include "Model_MsgHelper.h"
#include "PreviewTestEnv.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PreviewTree.h"
#include "kvCustomTreeWidget.h"
#include "kvGroupData.h"
#include "previewTalkWidget.h"
#include "talk_session.h"
#include "PreviewSimDevice.h"
#include "VideoControlBarManager.h"
#include "kvChannelOperationLog.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "live_preview.h"
#include "render/GlRendererFactory.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "PreviewScreen.h"
#include "KvStallWatch.h"
#include "KvTestSlowdown.h"
#include "PTZControlWidget.h"
#include "PTZPushButton.h"

#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include <memory>
#include <vector>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kWaitMs = 15000;
constexpr int kStopBoundMs = 2000;


class LiveXcb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !(m_x = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        kv_render::installGlRenderers();
        kvTreeEnv::install(&env);
        KvPreviewEnv::setChannelLookup([this](quint64 id) {
            for (auto &c : sim.channels)
                if (c->getID() == id)
                    return c.get();
            return static_cast<kvChannelData *>(nullptr);
        });
        frames = devsim::load_video_fixture(devsim::fixture_path("quadrants.h264"), false, 320, 240);
        ASSERT_EQ(frames.size(), 10u);
    }

    void TearDown() override
    {
        if (!m_x)
            return;
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset(); // destroys its session handle: every session of it ends
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        media.stop();
        KvPreviewEnv::setChannelLookup(nullptr);
        kvTreeEnv::install(nullptr);
        XCloseDisplay(m_x);
    }

    // Logs a device object in to the simulator, with `n` channels.
    bool loginDevice(int n)
    {
        const bool ok = sim.login(device, n, kWaitMs);
        env.devs[1] = sim.dev.get();
        return ok;
    }
    kvChannelData *channel(int i) { return sim.channels[size_t(i)].get(); }

    // A grid of one window at (40, 40), shown.
    std::unique_ptr<KvVideoScreen> oneWindowGrid(int w, int h)
    {
        auto grid = std::make_unique<KvVideoScreen>(nullptr);
        grid->setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(0));
        grid->setGeometry(40, 40, w, h);
        grid->show();
        return grid;
    }

    pvscreen::Rgb pixel(int x, int y) { return pvscreen::rootPixel(m_x, x, y); }

    // The four quadrant colours in the live window's native view.
    bool showsQuadrants(PreviewVideo *v, QString *seen = nullptr)
    {
        QWidget *view = v->videoWidget();
        const QPoint origin = view->mapToGlobal(QPoint(0, 0));
        const int w = view->width();
        const int h = view->height();
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        bool all = true;
        QString text;
        for (int i = 0; i < 4; ++i) {
            const pvscreen::Rgb c = pixel(origin.x() + centres[i].x(), origin.y() + centres[i].y());
            text += QStringLiteral("(%1,%2,%3) ").arg(c.r).arg(c.g).arg(c.b);
            all = all && pvscreen::near(c, pvscreen::kQuadrants[i]);
        }
        if (seen)
            *seen = text;
        return all;
    }

    bool waitForQuadrants(PreviewVideo *v, QString *seen)
    {
        return kvtest::waitUntil([&] { return showsQuadrants(v, seen); }, kWaitMs);
    }

    int previewOpens()
    {
        int n = 0;
        for (const auto &m : device.sim().received())
            n += m.head.main == kvnet::main_preview_open ? 1 : 0;
        return n;
    }
    int lastPreviewLink()
    {
        int link = -1;
        for (const auto &m : device.sim().received())
            if (m.head.main == kvnet::main_preview_open)
                link = m.connection;
        return link;
    }

    // The links the recorder was asked for a talk on, in order.
    std::vector<int> talkLinks()
    {
        std::vector<int> links;
        for (const auto &m : device.sim().received())
            if (m.head.main >= kvnet::main_talk_old && m.head.main <= kvnet::main_talk_analog)
                links.push_back(m.connection);
        return links;
    }

    // Shows `page` with the logged-in recorder as group 10 of its device
    // tree, the group whose talk entry the cases click; the tree or null.
    PreviewTree *showTalkTree(KvPreview &page, kvGroupData &group)
    {
        page.setGeometry(0, 0, 1000, 700);
        page.show();
        group.setID(10);
        group.setStatus(0);
        env.groupDevs[10] = sim.dev.get();
        return qobject_cast<PreviewTree *>(page.deviceTree()->getPreviewTree());
    }

    static void settle()
    {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    Display *m_x = nullptr;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(4)};
    devsim::MediaDevice media{device.sim()};
    std::vector<devsim::Frame> frames;
    pvsim::SimDevice sim;
};

TEST_F(LiveXcb, quadrant_colours_reach_the_screen)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    KvVideoScreen &grid = *g;
    grid.openChannel(channel(0));
    PreviewVideo *v = grid.windows()[0]->video();
    QString seen;
    EXPECT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    grid.stopAllPreview();
    settle();
}

TEST_F(LiveXcb, full_screen_and_back_keep_the_native_views)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    KvPreview page;
    page.setGeometry(0, 0, 1000, 700);
    page.show();
    page.switchScreenLayout(0);
    page.grid()->openChannel(channel(0));
    PreviewVideo *v = page.grid()->windows()[0]->video();
    QString seen;
    ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    const WId before = v->videoWidget()->winId();
    const int opens = previewOpens();
    page.grid()->dofullOrRestoreScreen();
    ASSERT_TRUE(page.grid()->isOnFullScreen());
    EXPECT_EQ(v->videoWidget()->winId(), before);
    EXPECT_TRUE(waitForQuadrants(v, &seen)) << "full screen: " << seen.toStdString();
    page.grid()->dofullOrRestoreScreen();
    EXPECT_FALSE(page.grid()->isOnFullScreen());
    EXPECT_EQ(v->videoWidget()->winId(), before);
    EXPECT_TRUE(waitForQuadrants(v, &seen)) << "back: " << seen.toStdString();
    // The stream was never reopened.
    EXPECT_EQ(previewOpens(), opens);
    page.grid()->stopAllPreview();
    settle();
}

TEST_F(LiveXcb, stop_closes_the_stream_link)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(320, 240);
    KvVideoScreen &grid = *g;
    // The operation log hears the start and the stop, each once, for the channel.
    QList<QPair<kvchlog::Operation, kvChannelData *>> logged;
    kvchlog::setSink([&](kvchlog::Operation op, kvChannelData *c) { logged.append({op, c}); });
    grid.openChannel(channel(0));
    PreviewVideo *v = grid.windows()[0]->video();
    QString seen;
    ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    const int link = lastPreviewLink();
    ASSERT_GE(link, 0);
    grid.stopAllPreview();
    kvchlog::setSink(nullptr);
    EXPECT_TRUE(device.sim().wait_closed(link, kStopBoundMs));
    settle();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(channel(0)->getPreviewStatus(), 0);
    const QList<QPair<kvchlog::Operation, kvChannelData *>> expected{
        {kvchlog::Operation::StartNetworkPreview, channel(0)}, {kvchlog::Operation::StopNetworkPreview, channel(0)}};
    EXPECT_EQ(logged, expected);
}

TEST_F(LiveXcb, refused_stream_tells_the_operator_and_empties_the_window)
{
    media.script_live(frames, 1, 65); // the device allows no more live streams
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(320, 240);
    KvVideoScreen &grid = *g;
    grid.openChannel(channel(0));
    PreviewVideoFrame *cell = grid.windows()[0];
    EXPECT_TRUE(kvtest::waitUntil([&] { return cell->channel() == nullptr; }, kWaitMs));
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(PreviewVideo::kMsgMaxPreview));
    EXPECT_FALSE(cell->video()->isPlaying());
    settle();
}

TEST_F(LiveXcb, dropped_link_comes_back_and_video_loss_pauses_and_resumes)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20, 0, 5); // the first live link drops after five pictures
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(320, 240);
    KvVideoScreen &grid = *g;
    kvChannelData *ch = channel(0);
    grid.openChannel(ch);
    PreviewVideo *v = grid.windows()[0]->video();
    // The session reconnects by itself; the window stays with its channel.
    EXPECT_TRUE(kvtest::waitUntil([&] { return previewOpens() >= 2; }, kWaitMs));
    QString seen;
    EXPECT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(grid.windows()[0]->channel(), ch);
    // Video loss pauses the window and keeps the channel; its return opens
    // the stream again.
    const int opens = previewOpens();
    emit ch->videoState(true);
    settle();
    EXPECT_FALSE(v->isPlaying());
    EXPECT_TRUE(v->isPaused());
    EXPECT_EQ(grid.windows()[0]->channel(), ch);
    emit ch->videoState(false);
    EXPECT_TRUE(kvtest::waitUntil([&] { return previewOpens() > opens; }, kWaitMs));
    EXPECT_TRUE(v->isPlaying());
    EXPECT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    grid.stopAllPreview();
    settle();
}

} // namespace

// ---- what a live window does, on the real stack ------------------------------------------

namespace {
// Runs a referee program and returns its standard output.
QString referee(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(kvtest::deadlineMs(kWaitMs));
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST_F(LiveXcb, an_alarm_mark_is_drawn_into_the_picture)
{
    Model_ServiceLocator::createOverlayPictures();
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    g->openChannel(channel(0));
    PreviewVideo *v = g->windows()[0]->video();
    QString seen;
    ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    QWidget *view = v->videoWidget();
    // The middle of the first mark's place: 32 pixels left of the right edge
    // less 5, 5 pixels from the top; the green quadrant lies there.
    const QPoint mark = view->mapToGlobal(QPoint(view->width() - 5 - 16, 5 + 16));
    EXPECT_TRUE(pvscreen::near(pixel(mark.x(), mark.y()), pvscreen::kQuadrants[1]));
    ASSERT_FALSE(v->pictureHandles().isEmpty());
    v->setMultiAlarm(0, 1);
    EXPECT_TRUE(kvtest::waitUntil([&] { return !pvscreen::near(pixel(mark.x(), mark.y()), pvscreen::kQuadrants[1]); },
                                  kWaitMs));
    // Away from the marks the picture is untouched (read while the mark shows;
    // a single read may meet the window between two pictures).
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            return showsQuadrants(v, &seen) && !pvscreen::near(pixel(mark.x(), mark.y()), pvscreen::kQuadrants[1]);
        },
        kWaitMs))
        << seen.toStdString();
    v->setMultiAlarm(0, 0);
    EXPECT_TRUE(kvtest::waitUntil([&] { return pvscreen::near(pixel(mark.x(), mark.y()), pvscreen::kQuadrants[1]); },
                                  kWaitMs));
    g->stopAllPreview();
    settle();
}

TEST_F(LiveXcb, a_three_second_record_and_a_snapshot_are_readable_files)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KvAppSettings *s = KvAppSettings::instance();
    const QString savedVideo = s->file_video.defaultValue();
    const QString savedPicture = s->file_picture.defaultValue();
    // The folders are there, as the client's start makes its own.
    QDir().mkpath(dir.path() + QStringLiteral("/video"));
    QDir().mkpath(dir.path() + QStringLiteral("/picture"));
    s->file_video.setDefaultValue(dir.path() + QStringLiteral("/video"));
    s->file_picture.setDefaultValue(dir.path() + QStringLiteral("/picture"));
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    g->openChannel(channel(0));
    PreviewVideo *v = g->windows()[0]->video();
    QString seen;
    ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();

    const QString picture = v->capture();
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(kvtest::waitUntil([&] { return QFileInfo(picture).size() > 0; }, kWaitMs)) << picture.toStdString();
    int rc = -1;
    const QString size = referee(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("import sys;from PIL import Image;im=Image.open(sys.argv[1]);im.load();"
                                                 "print('%dx%d'%im.size)"),
                                  picture},
                                 &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(size, QStringLiteral("320x240"));

    v->record();
    ASSERT_TRUE(v->isRecording());
    // The record's length is what is checked: three seconds of stream, as the
    // simulator sent it (on a loaded machine three seconds of wall clock held
    // only 1.6 s of stream).
    const long from = media.live_frames_sent();
    const long frames = long(3000000 / devsim::fixture_frame_interval_us);
    ASSERT_TRUE(kvtest::waitUntil([&] { return media.live_frames_sent() >= from + frames; }, kWaitMs));
    v->record();
    ASSERT_FALSE(v->isRecording());
    const QString file = v->recordFile();
    const QString duration =
        referee(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file},
                &rc);
    EXPECT_EQ(rc, 0) << file.toStdString();
    EXPECT_GE(duration.toDouble(), 2.0) << duration.toStdString();
    EXPECT_LE(duration.toDouble(), 4.0) << duration.toStdString();
    // The file page lists the snapshot among the channel's manual files of today.
    KvFileSearch search;
    search.searchWidget = 0;
    search.fileType = 1;
    search.selectType = 0;
    EXPECT_TRUE(search.setChannels({channel(0)->getID()}));
    const QDate today = QDate::currentDate();
    search.beginTime.year = quint16(today.year());
    search.beginTime.month = quint8(today.month());
    search.beginTime.day = quint8(today.day());
    search.endTime = search.beginTime;
    search.endTime.hour = 23;
    search.endTime.minute = 59;
    search.endTime.second = 59;
    EXPECT_EQ(FileSearch::fileManagementSearchRespone(search), QStringList{QFileInfo(picture).absoluteFilePath()});
    // The recording is named the same way (the page lists recordings only from 20 KB on, more than this
    // short stream holds).
    const FileSearch::NameFields recordName = FileSearch::parseFileName(QFileInfo(file).fileName());
    EXPECT_TRUE(recordName.ok) << file.toStdString();
    EXPECT_EQ(recordName.channelId, channel(0)->getID());
    EXPECT_EQ(recordName.time.date(), today);
    EXPECT_TRUE(FileSearch::IsRecordFile(file));
    g->stopAllPreview();
    settle();
    s->file_video.setDefaultValue(savedVideo);
    s->file_picture.setDefaultValue(savedPicture);
}

TEST_F(LiveXcb, control_bar_shows_on_a_playing_window)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    g->openChannel(channel(0));
    PreviewVideoFrame *f = g->windows()[0];
    QString seen;
    ASSERT_TRUE(waitForQuadrants(f->video(), &seen)) << seen.toStdString();
    QCursor::setPos(f->mapToGlobal(f->rect().center()));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(f, &enter);
    VideoControlBarManager *m = g->controlBar();
    ASSERT_TRUE(m->isControlBarVisible());
    m->updateControlBar();
    m->bar()->grab().save(kvtest::pictureDir() + "/preview_controlbar_live.png");
    EXPECT_TRUE(m->buttonByName("capture")->isVisibleTo(m->bar()));
    EXPECT_TRUE(m->buttonByName("record")->isVisibleTo(m->bar()));
    // The bar sits over the bottom of the picture and the picture goes on.
    EXPECT_TRUE(waitForQuadrants(f->video(), &seen)) << seen.toStdString();
    g->stopAllPreview();
    settle();
}

TEST_F(LiveXcb, window_talk_opens_a_talk_link_and_closes_it)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    media.script_talk({});
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    g->openChannel(channel(0));
    PreviewVideo *v = g->windows()[0]->video();
    QString seen;
    ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
    v->openTalk(false);
    ASSERT_TRUE(v->isTalkOpen());
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 1);
    auto talkOpens = [&] {
        int n = 0;
        for (const auto &m : device.sim().received())
            n += (m.head.main >= 141 && m.head.main <= 145) ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(kvtest::waitUntil([&] { return talkOpens() >= 1; }, kWaitMs));
    v->openTalk(false);
    EXPECT_FALSE(v->isTalkOpen());
    EXPECT_EQ(v->talkHandle(), nullptr);
    EXPECT_EQ(PreviewVideo::m_nOpenTalk, 0);
    g->stopAllPreview();
    settle();
}

// The e-map windows show the simulator's stream (the sub stream), keep it
// through the 2 x 2 full screen and back, and stop it with their channel.
TEST_F(LiveXcb, emap_windows_show_the_stream_in_both_layouts)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(2)) << device.status().joined();
    QWidget main;
    main.setGeometry(0, 0, 420, 860);
    auto *stack = new QStackedWidget(&main);
    stack->setGeometry(0, 0, 420, 860);
    auto *screen = new KvEmapVideoScreen(stack);
    stack->addWidget(screen);
    main.show();
    screen->openChannel(channel(0));
    screen->openChannel(channel(1));
    QString seen;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(waitForQuadrants(screen->windows()[i]->video(), &seen)) << "window " << i << ": " << seen.toStdString();
    const int opens = previewOpens();
    screen->dofullOrRestoreScreen();
    ASSERT_TRUE(screen->isFullScreen());
    EXPECT_TRUE(waitForQuadrants(screen->windows()[1]->video(), &seen)) << "full screen: " << seen.toStdString();
    screen->dofullOrRestoreScreen();
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_TRUE(waitForQuadrants(screen->windows()[0]->video(), &seen)) << "back: " << seen.toStdString();
    EXPECT_EQ(previewOpens(), opens);
    screen->stopChannel(channel(0));
    screen->stopChannel(channel(1));
    EXPECT_FALSE(screen->windows()[0]->video()->isPlaying());
    settle();
}

namespace {

constexpr std::uint16_t kMainPtz = 101;

// PTZ over the device session: a press and a release of "up" on the selected
// live window reach the simulated recorder as two PTZ messages, and the
// operator's start is logged once.
TEST_F(LiveXcb, ptz_up_press_and_release_reach_the_recorder_over_the_session)
{
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    device.sim().on(kMainPtz, [](const devsim::Received &msg, devsim::Link &) { return devsim::Action::answer(msg, 0); });
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    auto g = oneWindowGrid(640, 480);
    g->openChannel(channel(0));
    PreviewVideoFrame *f = g->windows()[0];
    g->setSelectedVideo(f);
    VideoControlBarManager *m = g->controlBar();
    int logged = 0;
    VideoControlBarManager::setPtzLogSink([&](kvChannelData *) { ++logged; });
    m->ptzNormalRes(1, true, 5, QStringLiteral("Ptz_Cmd_Up"));
    m->ptzNormalRes(1, false, 5, QStringLiteral("Ptz_Cmd_Up"));
    ASSERT_TRUE(device.sim().wait_received(1, kWaitMs));
    std::vector<devsim::Received> ptz;
    EXPECT_TRUE(kvtest::waitUntil(
        [&] {
            ptz = kvwraptest::received_of(device.sim(), kMainPtz);
            return ptz.size() >= 2;
        },
        kWaitMs));
    // The start's answer is logged once it came back.
    EXPECT_TRUE(kvtest::waitUntil([&] { return logged >= 1; }, kWaitMs));
    settle();
    VideoControlBarManager::setPtzLogSink(nullptr);
    ASSERT_EQ(ptz.size(), 2u);
    EXPECT_NE(ptz[0].payload, ptz[1].payload) << "a start and a stop";
    EXPECT_EQ(logged, 1);
    g->stopAllPreview();
    settle();
}

// PTZ on a recorder slow to answer (3 s, times the slowdown but well inside
// the 25 s limit, which runs on real time) or one that never answers: the
// window's thread waits for neither (a PTZ command used to hold the whole
// client until the answer or the 25 s limit), and the answer still reaches
// the preset table. The silent recorder's limit runs on a tenth of the
// clock (2.5 s per request), on less of a fraction on a slowed machine so
// that it stays well beyond the bound; a set that follows is answered and
// shows.
const int kSlowPtzAnswerMs = kvtest::slowPeerMs(3000, 12000);
constexpr int kPtzLimitMs = 25000;
const int kSilentPtzClock = std::max(1, 10 / kvtest::slowdownFactor());
constexpr int kPtzStallBoundMs = 750;

class LivePtzXcb : public LiveXcb {
protected:
    // A playing window of the recorder, selected, its PTZ panel at hand.
    void openWindow()
    {
        media.set_live_pace_us(devsim::fixture_frame_interval_us);
        media.script_live(frames, 1 << 20);
        ASSERT_TRUE(loginDevice(1)) << device.status().joined();
        grid = oneWindowGrid(640, 480);
        grid->openChannel(channel(0));
        // Shown and drawn before a case watches the window's thread: the
        // window's mapping and its first pictures are no part of a stall.
        QString seen;
        ASSERT_TRUE(waitForQuadrants(grid->windows()[0]->video(), &seen)) << seen.toStdString();
        grid->setSelectedVideo(grid->windows()[0]);
        panel = grid->controlBar()->ptzPanel();
        ASSERT_NE(panel, nullptr);
    }
    // The panel's set button on preset row `row`.
    void setPreset(int row)
    {
        panel->getPresetTable()->setCurrentCell(row, 0);
        panel->presetSite();
    }
    std::vector<devsim::Received> ptzReceived() { return kvwraptest::received_of(device.sim(), kMainPtz); }
    void TearDown() override
    {
        if (grid) {
            grid->stopAllPreview();
            settle();
        }
        grid.reset();
        LiveXcb::TearDown();
    }
    std::unique_ptr<KvVideoScreen> grid;
    PTZControlWidget *panel = nullptr;
};

TEST_F(LivePtzXcb, a_recorder_slow_to_answer_a_preset_set_leaves_the_window_responsive_and_the_preset_shows)
{
    kvnettest::TimeScale realClock{1};
    device.sim().on(kMainPtz, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    openWindow();
    KvStallWatch watch;
    setPreset(0);
    std::vector<devsim::Received> asked;
    ASSERT_TRUE(kvtest::waitUntil([&] { return !(asked = ptzReceived()).empty(); }, kWaitMs));
    const devsim::Received set = asked.front();
    QTimer::singleShot(kSlowPtzAnswerMs, [&] { device.sim().send_action(set.connection, devsim::Action::answer(set, 0)); });
    ASSERT_TRUE(kvtest::waitUntil([&] { return panel->presetRows() == std::vector<int>{0}; }, kWaitMs))
        << "the answer did not reach the table";
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(kSlowPtzAnswerMs)) << "the window's longest stall, ms";
    EXPECT_EQ(channel(0)->m_presetCount, 1);
    EXPECT_EQ(channel(0)->m_presetTimes.keys(), QList<int>{1});
}

TEST_F(LivePtzXcb, a_recorder_that_never_answers_ptz_leaves_the_window_responsive_and_a_later_answer_shows)
{
    std::atomic<bool> answering{false};
    device.sim().on(kMainPtz, [&answering](const devsim::Received &msg, devsim::Link &) {
        return answering ? devsim::Action::answer(msg, 0) : devsim::Action::silence();
    });
    openWindow();
    // Logged in and playing on real time; the unanswered requests wait out
    // their 25 s limit on a tenth of it.
    kvnettest::TimeScale tenthClock{kSilentPtzClock};
    const int silentMs = kPtzLimitMs / kSilentPtzClock;
    KvStallWatch watch;
    // A press of "up" and a preset set, neither answered.
    panel->PtzDisc->resize(144, 144);
    QTest::mousePress(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    QTest::mouseRelease(panel->PtzDisc, Qt::LeftButton, {}, QPoint(72, 12));
    setPreset(2);
    // One after the other, each once the one before ran out of time.
    ASSERT_TRUE(kvtest::waitUntil([&] { return ptzReceived().size() >= 3; }, kWaitMs));
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(silentMs)) << "the window's longest stall, ms";
    answering = true;
    setPreset(0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return channel(0)->m_presetTimes.contains(1); }, 2 * kWaitMs))
        << "the answered set did not reach the books";
    EXPECT_EQ(panel->presetRows(), std::vector<int>{0}) << "the answered set shows, the unanswered one not";
    EXPECT_LT(watch.longestMs(), kvtest::stallBoundMs(silentMs)) << "the window's longest stall, ms";
    EXPECT_EQ(channel(0)->m_presetTimes.keys(), QList<int>{1}) << "the unanswered set left the books";
}

// A talk started on a recorder that never answers the talk link's opening:
// the window's thread waits for neither the link nor the answer (the talk
// session opens its link and waits for the answer on its own threads), from
// a live window's talk button and from the device tree's talk entry, and a
// stop while the link still waits closes it without waiting either.
constexpr int kTalkSilenceMs = 1000;

TEST_F(LiveXcb, a_talk_the_recorder_never_answers_leaves_the_window_responsive)
{
    for (std::uint16_t main = kvnet::main_talk_old; main <= kvnet::main_talk_analog; ++main)
        device.sim().on(main, [](const devsim::Received &, devsim::Link &) { return devsim::Action::silence(); });
    media.set_live_pace_us(devsim::fixture_frame_interval_us);
    media.script_live(frames, 1 << 20);
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    kvnettest::TimeScale realClock{1};
    // The link asked for its talk, unanswered; then a second of that silence,
    // well inside the talk's wait for the answer.
    auto waitUnanswered = [&](size_t before, int &link) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return talkLinks().size() > before; }, kWaitMs));
        link = talkLinks().back();
        QElapsedTimer silent;
        silent.start();
        while (silent.elapsed() < kTalkSilenceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    {
        SCOPED_TRACE("live window");
        auto g = oneWindowGrid(640, 480);
        g->openChannel(channel(0));
        PreviewVideo *v = g->windows()[0]->video();
        QString seen;
        ASSERT_TRUE(waitForQuadrants(v, &seen)) << seen.toStdString();
        const size_t before = talkLinks().size();
        KvStallWatch watch;
        v->openTalk(false);
        EXPECT_TRUE(v->isTalkOpen()) << "the talk shows as open at once, as before";
        int link = -1;
        waitUnanswered(before, link);
        v->openTalk(false);
        EXPECT_FALSE(v->isTalkOpen());
        EXPECT_LT(watch.longestMs(), kvtest::scaledMs(kPtzStallBoundMs).count()) << "the window's longest stall, ms";
        EXPECT_TRUE(device.sim().wait_closed(link, kWaitMs)) << "the talk link stays open";
        g->stopAllPreview();
        settle();
    }
    {
        SCOPED_TRACE("device tree");
        KvPreview page;
        kvGroupData group;
        PreviewTree *tree = showTalkTree(page, group);
        ASSERT_NE(tree, nullptr);
        const size_t before = talkLinks().size();
        KvStallWatch watch;
        emit tree->clickGroup(&group, PreviewTree::DevTalk);
        EXPECT_TRUE(KvPreview::s_bOpenDevTalk) << "the talk shows as open at once, as before";
        int link = -1;
        waitUnanswered(before, link);
        emit tree->clickGroup(&group, PreviewTree::DevTalk);
        EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
        EXPECT_LT(watch.longestMs(), kvtest::scaledMs(kPtzStallBoundMs).count()) << "the window's longest stall, ms";
        EXPECT_TRUE(device.sim().wait_closed(link, kWaitMs)) << "the talk link stays open";
        env.groupDevs.clear();
        settle();
    }
}

// The device tree's talk entry talks with the whole recorder: a talk link
// opens at the simulator and a second click closes it; a recorder that
// refuses (busy with another client) ends the talk, reported as closed.
TEST_F(LiveXcb, tree_talk_entry_talks_with_the_recorder)
{
    ASSERT_TRUE(loginDevice(1)) << device.status().joined();
    struct Case {
        const char *name;
        std::uint16_t ack;
        int message; // what ends the talk: 0 the second click
    };
    const Case cases[] = {{"answered", 0, 0}, {"busy", kvnet::ack_talk_busy, 166}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        media.script_talk({}, c.ack);
        KvPreview page;
        kvGroupData group;
        PreviewTree *tree = showTalkTree(page, group);
        ASSERT_NE(tree, nullptr);
        const size_t before = talkLinks().size();
        if (Model_MsgHelper *m = Msg())
            if (m->popup())
                m->popup()->textLabel()->clear();
        emit tree->clickGroup(&group, PreviewTree::DevTalk);
        ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
        EXPECT_EQ(previewTalkWidget::GetInstance()->device(), sim.dev.get());
        ASSERT_TRUE(kvtest::waitUntil([&] { return talkLinks().size() > before; }, kWaitMs));
        const int link = talkLinks().back();
        if (c.message) {
            EXPECT_TRUE(kvtest::waitUntil([] { return !KvPreview::s_bOpenDevTalk; }, kWaitMs));
            Model_MsgHelper *m = Msg();
            ASSERT_TRUE(m && m->popup());
            EXPECT_EQ(m->popup()->textLabel()->text(), LoadStringFromID(c.message));
        } else {
            emit tree->clickGroup(&group, PreviewTree::DevTalk);
            EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
        }
        EXPECT_TRUE(device.sim().wait_closed(link, kWaitMs)) << "the talk link stays open";
        EXPECT_EQ(previewTalkWidget::GetInstance()->device(), nullptr);
        env.groupDevs.clear();
        settle();
    }
}

} // namespace
