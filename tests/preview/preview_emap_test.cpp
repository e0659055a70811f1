// The e-map live windows over the recording fake of the device SDK wrapper:
// the grid's round robin, selection, full screen and overlap, the cell's
// menu, start and stop, and its control bar.
#include "PreviewFixture.h"

#include "KvClientSvgPushBtn.h"
#include "KvAppSettings.h"
#include "KvEmapVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvWidgetAction.h"
#include "Model_ServiceLocator.h"
#include "PreviewVideo.h"
#include "kvChannelOperationLog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <QSignalSpy>

using namespace pvtest;

namespace {

class Emap : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        KvPreviewEnv::setRightSource([this](KvPreviewEnv::Right r, kvChannelData *c) {
            if (r == KvPreviewEnv::Capture)
                return !noCaptureRight;
            return !(r == KvPreviewEnv::LiveView && c && noLiveRight.contains(c->getID()));
        });
    }
    bool noCaptureRight = false;
    // A recorder with `n` online channels.
    std::vector<kvChannelData *> channelsOf(int n)
    {
        DeviceIteminfo *dev = addDevice(5, 3, n);
        std::vector<kvChannelData *> out;
        for (int i = 0; i < n; ++i)
            out.push_back(addChannel(dev, quint64(i)));
        return out;
    }
    static QStringList shown(const KvEmapVideoScreen &s)
    {
        QStringList out;
        for (PreviewVideoFrameForEmap *w : s.windows())
            out << (w->getChannel() ? w->getChannel()->itemName() : QStringLiteral("-"));
        return out;
    }
    static void dblClick(QWidget *w)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void press(QWidget *w)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    static void escape(QWidget *w)
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

TEST_F(Emap, four_stacked_windows_and_round_robin_beyond_them)
{
    const auto ch = channelsOf(6);
    KvEmapVideoScreen screen(nullptr);
    screen.resize(300, 800);
    ASSERT_EQ(screen.windows().size(), 4);
    EXPECT_EQ(screen.currentLayout(), screen.columnLayout());
    for (int i = 0; i < 4; ++i)
        screen.openChannel(ch[size_t(i)]);
    settleWorker();
    EXPECT_EQ(shown(screen), (QStringList{"ch501", "ch502", "ch503", "ch504"}));
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[3]);
    EXPECT_EQ(starts().size(), 4u);
    EXPECT_EQ(starts()[0].request.value("stream type").toString(), QStringLiteral("sub stream"));
    // The fifth replaces the first window's channel, the sixth the second's;
    // the selection stays.
    screen.openChannel(ch[4]);
    screen.openChannel(ch[5]);
    settleWorker();
    EXPECT_EQ(shown(screen), (QStringList{"ch505", "ch506", "ch503", "ch504"}));
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[3]);
    // A channel already shown only selects its window, no new stream.
    const size_t before = starts().size();
    screen.openChannel(ch[2]);
    settleWorker();
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[2]);
    EXPECT_EQ(starts().size(), before);
    // Setting the same channel on a cell does not restart it.
    screen.windows()[2]->setChannel(ch[2]);
    settleWorker();
    EXPECT_EQ(starts().size(), before);
    // Stopping a channel empties its window.
    screen.stopChannel(ch[4]);
    EXPECT_EQ(screen.windows()[0]->getChannel(), nullptr);
    EXPECT_FALSE(screen.windows()[0]->video()->isPlaying());
    screen.show();
    QCoreApplication::processEvents();
    screen.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_column.png"));
}

TEST_F(Emap, offline_channels_and_missing_rights_open_nothing)
{
    const auto ch = channelsOf(2);
    KvEmapVideoScreen screen(nullptr);
    for (int status : {0, 3}) {
        clearMessage();
        ch[0]->setPreviewStatus(status, false);
        screen.openChannel(ch[0]);
        EXPECT_EQ(lastMessage(), LoadStringFromID(2337));
    }
    noLiveRight.insert(ch[1]->getID());
    clearMessage();
    screen.openChannel(ch[1]);
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    settleWorker();
    EXPECT_EQ(shown(screen), (QStringList{"-", "-", "-", "-"}));
    EXPECT_TRUE(starts().empty());
}

TEST_F(Emap, selection_by_channel_id)
{
    const auto ch = channelsOf(2);
    KvEmapVideoScreen screen(nullptr);
    screen.openChannel(ch[0]);
    screen.openChannel(ch[1]);
    settleWorker();
    screen.setSelectedVideo(qulonglong(ch[0]->getID()));
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[0]);
    EXPECT_EQ(screen.windows()[0]->styleSheet(), QLatin1String(KvEmapVideoScreen::selectedStyle()));
    // An id no window shows removes the highlight and selects no other window.
    screen.setSelectedVideo(qulonglong(999999));
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[0]);
    EXPECT_EQ(screen.windows()[0]->styleSheet(), QLatin1String(KvEmapVideoScreen::normalStyle()));
    // A press selects the window and names its channel.
    QSignalSpy pressed(&screen, &KvEmapVideoScreen::pressPreview);
    press(screen.windows()[1]);
    EXPECT_EQ(screen.selectedVideo(), screen.windows()[1]);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toULongLong(), ch[1]->getID());
}

TEST_F(Emap, full_screen_quad_single_and_back)
{
    const auto ch = channelsOf(2);
    QMainWindow main;
    auto *stack = new QStackedWidget(&main);
    main.setCentralWidget(stack);
    auto *screen = new KvEmapVideoScreen(stack);
    stack->addWidget(screen);
    main.show();
    screen->openChannel(ch[0]);
    settleWorker();
    // Double click while embedded: nothing.
    dblClick(screen->windows()[0]);
    EXPECT_EQ(screen->currentLayout(), screen->columnLayout());

    escape(screen);
    EXPECT_TRUE(screen->isFullScreen());
    EXPECT_EQ(screen->currentLayout(), screen->quadLayout());
    EXPECT_EQ(screen->parentWidget(), nullptr);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(screen->windows()[0]->fullScreenAction()->text(), LoadStringFromID(202));
    // Closing now is refused.
    clearMessage();
    EXPECT_FALSE(screen->close());
    EXPECT_EQ(lastMessage(), LoadStringFromID(1758));
    // A double click on a window without a channel changes nothing.
    press(screen->windows()[3]);
    dblClick(screen->windows()[3]);
    EXPECT_EQ(screen->currentLayout(), screen->quadLayout());
    // With a channel: that window alone, then the quad again.
    press(screen->windows()[0]);
    dblClick(screen->windows()[0]);
    EXPECT_EQ(screen->currentLayout(), screen->singleLayout());
    EXPECT_EQ(screen->firstWindow(), 0);
    EXPECT_EQ(screen->grid()->count(), 1);
    // Opening a channel while one window is alone does nothing.
    screen->openChannel(ch[1]);
    settleWorker();
    EXPECT_EQ(shown(*screen), (QStringList{"ch501", "-", "-", "-"}));
    dblClick(screen->windows()[0]);
    EXPECT_EQ(screen->currentLayout(), screen->quadLayout());

    escape(screen);
    EXPECT_FALSE(screen->isFullScreen());
    EXPECT_EQ(screen->parentWidget(), stack);
    EXPECT_EQ(screen->currentLayout(), screen->columnLayout());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(screen->windows()[0]->fullScreenAction()->text(), LoadStringFromID(99));
}

TEST_F(Emap, overlap_floats_the_windows_and_returns_them_in_order)
{
    const auto ch = channelsOf(4);
    KvEmapVideoScreen screen(nullptr);
    screen.resize(300, 800);
    screen.show();
    for (kvChannelData *c : ch)
        screen.openChannel(c);
    settleWorker();
    const QList<PreviewVideoFrameForEmap *> before = screen.windows();
    const QList<PreviewVideoFrameForEmap *> floating = screen.getScreens();
    EXPECT_TRUE(screen.isOverlap());
    for (PreviewVideoFrameForEmap *w : floating) {
        EXPECT_EQ(w->parentWidget(), nullptr);
        EXPECT_EQ(w->size(), QSize(300, 225));
        EXPECT_TRUE(w->controlBar()->zoomButton()->isHidden());
    }
    screen.getScreens();
    EXPECT_FALSE(screen.isOverlap());
    ASSERT_EQ(screen.windows(), before);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(before[i]->parentWidget(), &screen);
        int row = -1, column = -1, rs = 0, cs = 0;
        screen.grid()->getItemPosition(screen.grid()->indexOf(before[i]), &row, &column, &rs, &cs);
        EXPECT_EQ(row, i);
        EXPECT_EQ(column, 0);
    }
}

TEST_F(Emap, cell_menu_drag_logout_and_control_bar)
{
    const auto ch = channelsOf(2);
    PreviewVideoFrameForEmap cell(nullptr);
    cell.resize(320, 240);
    // Empty: only full screen usable.
    cell.prepareMenu();
    EXPECT_FALSE(cell.stopAction()->isEnabled());
    EXPECT_FALSE(cell.snapshotAction()->isEnabled());
    EXPECT_FALSE(cell.recordAction()->isEnabled());
    EXPECT_FALSE(cell.colourAction()->isEnabled());
    EXPECT_TRUE(cell.fullScreenAction()->isEnabled());
    // With a channel of another maker (factory type 6 here): colour disabled.
    cell.setChannel(ch[0]);
    settleWorker();
    ASSERT_EQ(starts().size(), 1u);
    cell.prepareMenu();
    EXPECT_TRUE(cell.stopAction()->isEnabled());
    EXPECT_FALSE(cell.colourAction()->isEnabled());
    ch[0]->getDevice()->m_factoryType = 0;
    cell.prepareMenu();
    EXPECT_TRUE(cell.colourAction()->isEnabled());
    // Dragging only while movable.
    cell.move(50, 50);
    QTest::mousePress(&cell, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&cell, &move);
    EXPECT_EQ(cell.pos(), QPoint(50, 50));
    cell.setMovable(true);
    QCoreApplication::sendEvent(&cell, &move);
    EXPECT_EQ(cell.pos(), QPoint(70, 60));
    QTest::mouseRelease(&cell, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    QMouseEvent after(QEvent::MouseMove, QPointF(80, 80), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&cell, &after);
    EXPECT_EQ(cell.pos(), QPoint(70, 60));
    // Control bar: no capture right, snapshot disabled and refused.
    noCaptureRight = true;
    cell.controlBar()->updateButtonStatus();
    EXPECT_FALSE(cell.controlBar()->snapshotButton()->isEnabled());
    clearMessage();
    cell.controlBar()->doStartCapture();
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    noCaptureRight = false;
    EXPECT_EQ(cell.controlBar()->recordIcon(), QStringLiteral("playback/Controlbar_record"));
    // A maker whose devices have no digital zoom: four buttons, zoom hidden.
    EXPECT_FALSE(cell.controlBar()->zoomButton()->isHidden());
    ch[0]->getDevice()->m_factoryType = 1;
    cell.controlBar()->updateButtonStatus();
    EXPECT_TRUE(cell.controlBar()->zoomButton()->isHidden());
    EXPECT_FALSE(cell.controlBar()->stopButton()->isHidden());
    EXPECT_FALSE(cell.controlBar()->fullScreenButton()->isHidden());
    // A logout of the device for all channels stops the window.
    emit ch[0]->getDevice()->DevLogout(ch[0]->getDeviceID(), -1);
    EXPECT_FALSE(cell.video()->isPlaying());
    EXPECT_EQ(cell.video()->channel(), nullptr);
    cell.show();
    QCoreApplication::processEvents();
    cell.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_cell.png"));
}

// The bar's zoom button follows the window's digital zoom, the grid's reset
// turns it off, and a record without the right is refused with a message.
TEST_F(Emap, control_bar_zoom_follows_the_window_and_a_refused_record_says_so)
{
    const auto ch = channelsOf(1);
    QWidget grid; // a cell on its own (floating) never offers zoom
    PreviewVideoFrameForEmap cell(&grid);
    cell.resize(320, 240);
    cell.setChannel(ch[0]);
    settleWorker();
    KvVideoControlBar *bar = cell.controlBar();
    ASSERT_FALSE(bar->zoomButton()->isHidden());
    bar->zoomButton()->click();
    EXPECT_TRUE(cell.video()->isZoom());
    EXPECT_TRUE(bar->zoomButton()->isChecked());
    bar->updateBtnZoomStatus();
    EXPECT_FALSE(cell.video()->isZoom());
    EXPECT_FALSE(bar->zoomButton()->isChecked());
    bar->updateBtnZoomStatus(); // zoom already off: nothing changes
    EXPECT_FALSE(cell.video()->isZoom());
    KvPreviewEnv::setRightSource([](KvPreviewEnv::Right r, kvChannelData *) { return r != KvPreviewEnv::Record; });
    bar->updateButtonStatus();
    EXPECT_FALSE(bar->recordButton()->isEnabled());
    EXPECT_TRUE(bar->snapshotButton()->isEnabled());
    clearMessage();
    bar->doStartOrStopRecord();
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    EXPECT_EQ(FakeSdk::instance().count("kv_start_record"), 0);
    EXPECT_FALSE(cell.video()->isRecording());
    EXPECT_EQ(bar->recordIcon(), QStringLiteral("playback/Controlbar_record"));
    bar->resize(200, KvVideoControlBar::kHeight);
    bar->show();
    QCoreApplication::processEvents();
    bar->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_control_bar.png"));
}

// An e-map window is a reduced start: the edition's e-map stream, its draw
// callback but no overlay pictures or alarm marks, and the tree's play marks
// of the channel left to the live grids. Closing a cell that plays writes the
// stop to the operation log.
// An e-map start hands the player the main window's waiting picture: the
// loading one for P2P logins and battery cameras, else the normal one; none
// without a main window.
TEST_F(Emap, a_cell_start_carries_the_waiting_picture_of_its_device_kind)
{
    QObject mainWindow;
    struct Row {
        const char *name;
        bool mainWindow;
        int loginType;
        bool battery;
        int picture; // -1: none
    };
    const Row rows[] = {{"no_main_window", false, 0, false, -1},
                        {"direct", true, 0, false, 1},
                        {"p2p", true, 3, false, 0},
                        {"battery", true, 0, true, 0}};
    quint64 deviceId = 40;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Model_ServiceLocator::setMainWnd(r.mainWindow ? &mainWindow : nullptr);
        DeviceIteminfo *dev = addDevice(++deviceId, 3, 1);
        dev->m_loginType = r.loginType;
        dev->m_paramWrap->m_bWirelessBattery = r.battery;
        kvChannelData *ch = addChannel(dev, 0);
        ch->setPreviewStatus(1, false);
        auto cell = std::make_unique<PreviewVideoFrameForEmap>(nullptr);
        cell->resize(320, 240);
        const size_t before = starts().size();
        cell->setChannel(ch);
        settleWorker();
        ASSERT_EQ(starts().size(), before + 1);
        const QByteArray seen = starts().back().waitingPicture;
        if (r.picture < 0) {
            EXPECT_TRUE(seen.isEmpty());
        } else {
            EXPECT_EQ(seen, PreviewVideo::emapWaitingPicture(r.picture));
            EXPECT_TRUE(seen.startsWith("BM"));
            EXPECT_FALSE(QImage::fromData(seen, "BMP").isNull());
        }
        cell->stopCurPreview();
    }
    EXPECT_NE(PreviewVideo::emapWaitingPicture(0), PreviewVideo::emapWaitingPicture(1));
    Model_ServiceLocator::setMainWnd(nullptr);
}

TEST_F(Emap, a_cell_plays_the_edition_stream_without_overlays_and_leaves_the_tree_marks)
{
    EditionScope edition("NORMAL");
    std::vector<std::pair<int, kvChannelData *>> logged;
    kvchlog::setSink([&](kvchlog::Operation op, kvChannelData *c) { logged.push_back({int(op), c}); });
    struct SinkGuard {
        ~SinkGuard() { kvchlog::setSink(kvchlog::Sink()); }
    } sinkGuard;
    struct Row {
        const char *edition;
        const char *stream;
    };
    quint64 deviceId = 20;
    for (const Row &r : {Row{"NORMAL", "sub stream"}, Row{"EMAPMAINSTREAM", "main stream"}}) {
        SCOPED_TRACE(r.edition);
        edition.set(r.edition);
        logged.clear();
        const std::vector<kvChannelData *> ch{addChannel(addDevice(++deviceId, 3, 1), 0)};
        ch[0]->setPreviewStatus(1, false);
        ch[0]->updateAlarmList(0, true); // motion: an e-map window draws no mark for it
        const size_t before = starts().size();
        const int uploads = FakeSdk::instance().count("kv_upload_picture_from_memory");
        auto cell = std::make_unique<PreviewVideoFrameForEmap>(nullptr);
        cell->resize(320, 240);
        cell->setChannel(ch[0]);
        settleWorker();
        ASSERT_EQ(starts().size(), before + 1);
        EXPECT_EQ(starts().back().request.value("stream type").toString(), QLatin1String(r.stream));
        ASSERT_TRUE(cell->video()->isPlaying());
        EXPECT_EQ(cell->video()->streamType(), QLatin1String(r.stream) == "main stream" ? 0 : 1);
        EXPECT_EQ(FakeSdk::instance().count("kv_upload_picture_from_memory"), uploads);
        EXPECT_TRUE(cell->video()->pictureHandles().isEmpty());
        EXPECT_EQ(cell->video()->getCurAlarmCount(), 0);
        EXPECT_EQ(ch[0]->getPreviewStatus(), 1) << "the tree's mark is the live grids'";
        // Stopping from the menu keeps the mark as well and logs nothing.
        cell->stopCurPreview();
        QCoreApplication::processEvents();
        EXPECT_FALSE(cell->video()->isPlaying());
        EXPECT_EQ(ch[0]->getPreviewStatus(), 1);
        EXPECT_TRUE(logged.empty());
        // A cell closed while it plays stops and logs the stop.
        cell->setChannel(ch[0]);
        settleWorker();
        ASSERT_TRUE(cell->video()->isPlaying());
        cell.reset();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].first, int(kvchlog::Operation::StopNetworkPreview));
        EXPECT_EQ(logged[0].second, ch[0]);
        EXPECT_EQ(ch[0]->getPreviewStatus(), 1);
    }
}

} // namespace
