// The grid of live windows and its page: layouts chosen for a number of
// channels, paging, the pause of hidden windows from 65 channels on, the
// window limits and reports of opening channels, the right-click menu, the
// state saved for the next run and restored from it, and drops.
#include "KvVolumeWidget.h"
#include "PreviewFixture.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"

#include "KvAppSettings.h"
#include "KvClientStyleSheet.h"
#include "KvClientSvgPushBtn.h"
#include "KvPreview.h"
#include "KvPreviewDrag.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvWidgetAction.h"
#include "PreviewDevList.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "ResFun.h"
#include "previewTalkWidget.h"
#include "kvpopupwidget.h"
#include "kvDevWrap.h"
#include "KvAlarmConfigBtn.h"

#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QtTest/QTest>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

using namespace pvtest;

namespace {

QString savePicture(QWidget *w, const QString &name) { return kvtest::savePicture(w->grab().toImage(), name); }

class Grid : public Preview {
protected:
    KvVideoScreenLayout *layout(int index) { return KvVideoScreenLayoutManager::instance()->getLayout(index); }
    // Channels 0..n-1 of one device with `channels` channels.
    QList<kvChannelData *> someChannels(int n, quint64 devId = 1)
    {
        DeviceIteminfo *dev = addDevice(devId, 4, n);
        QList<kvChannelData *> out;
        for (int i = 0; i < n; ++i)
            out << addChannel(dev, quint64(i));
        return out;
    }
    static int playing(KvVideoScreen &g)
    {
        int n = 0;
        for (PreviewVideoFrame *f : g.windows())
            n += f->video()->isPlaying() ? 1 : 0;
        return n;
    }
};

TEST_F(Grid, page_chooses_the_first_layout_with_enough_windows)
{
    KvPreview page;
    const QVector<int> counts = page.windowCounts();
    ASSERT_EQ(counts.size(), 19);
    EXPECT_EQ(counts.last(), 128);
    struct Row {
        int channels;
        int index;
    };
    const Row rows[] = {{0, 0}, {1, 0}, {2, 1}, {5, 2}, {10, 5}, {13, 7}, {64, 17}, {65, 18}, {500, 18}};
    for (const Row &r : rows)
        EXPECT_EQ(page.layoutIndexForCount(r.channels), r.index) << r.channels;
    // Every index the page offers is a layout of that many windows.
    for (int i = 0; i < counts.size(); ++i) {
        ASSERT_NE(layout(i), nullptr) << i;
        EXPECT_EQ(layout(i)->count(), counts[i]) << i;
    }
}

// A page opened on an empty grid shows its one page in the page box at once,
// not an empty box until a channel opens.
TEST_F(Grid, an_empty_grid_shows_page_one_of_one)
{
    KvPreview page;
    auto *box = page.findChild<QLineEdit *>(QStringLiteral("m_pEditPage"));
    auto *pages = page.findChild<QLabel *>(QStringLiteral("m_pLabPage"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(page.grid()->isAllPreviewStop());
    EXPECT_EQ(box->text(), QStringLiteral("1"));
    EXPECT_EQ(pages->text(), QStringLiteral("/1"));
}

TEST_F(Grid, device_login_offers_no_128_window_layout)
{
    DeviceIteminfo *dev = addDevice(1, 1, 4);
    for (int i = 0; i < 4; ++i)
        addChannel(dev, quint64(i));
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    // The page reads the device of direct login from the registry; without
    // one it still builds.
    KvPreview page;
    EXPECT_EQ(page.windowCounts().size(), 18);
    EXPECT_EQ(page.layoutIndexForCount(500), 17);
    env.direct = nullptr;
}

// A login device that falls back to a relay link locks the main stream and
// moves every shown channel to its sub stream; leaving relay mode frees the
// main-stream button again.
TEST_F(Grid, relay_mode_of_the_login_device_locks_the_main_stream_and_drops_shown_windows_to_sub)
{
    const QList<kvChannelData *> chs = someChannels(3);
    DeviceIteminfo *dev = env.devs[1];
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    {
        KvPreview page;
        const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
        ASSERT_EQ(streams.size(), 3);
        QToolButton *mainStream = streams[0];
        page.grid()->setLayout(*layout(1));
        page.grid()->openChannels(chs, -1, false);
        settleWorker();
        QList<PreviewVideo *> shown;
        for (PreviewVideoFrame *f : page.grid()->windows())
            if (f->channel()) {
                f->video()->setStreamType(0);
                shown << f->video();
            }
        ASSERT_EQ(shown.size(), 3);
        for (PreviewVideo *v : shown)
            ASSERT_EQ(v->streamType(), 0);
        ASSERT_TRUE(mainStream->isEnabled());

        emit dev->setRelayModeStream(true);
        EXPECT_FALSE(mainStream->isEnabled());
        for (PreviewVideo *v : shown)
            EXPECT_EQ(v->streamType(), 1);

        emit dev->setRelayModeStream(false);
        EXPECT_TRUE(mainStream->isEnabled());
        for (PreviewVideo *v : shown)
            EXPECT_EQ(v->streamType(), 1);
        page.grid()->stopAllPreview();
        settleWorker();
    }
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The login device of a direct login ends its session (the client logs in
// again at once): its windows keep their channels and play on the new
// session once it is logged in, as no first opening comes again; meanwhile
// their channels are off line and shown (3). A new login that is refused
// keeps them so, with nothing started, until the next login succeeds (the
// operator's next attempt): they play on that one.
TEST_F(Grid, a_login_devices_windows_play_on_its_new_session)
{
    const QList<kvChannelData *> chs = someChannels(4);
    DeviceIteminfo *dev = env.devs[1];
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    FakeLogins logins;
    // The channels' windows as the client counts them.
    kvpvInstallTreeHooks();
    struct Uninstall {
        ~Uninstall() { kvTreeEnv::setPreviewHooks(nullptr, nullptr); }
    } uninstall;
    {
        KvPreview page;
        page.resize(1280, 720);
        page.show();
        // The start's login: its channels open once it succeeds.
        dev->ResetLoginCurDev();
        logins.report("success");
        ASSERT_TRUE(dev->isLoggedIn());
        ASSERT_EQ(playing(*page.grid()), 4);
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(refused ? "the new login refused" : "the new login succeeds");
            void *ended = logins.lastSession();
            logins.report("user or password error");
            ASSERT_NE(logins.lastSession(), ended) << "a new login";
            EXPECT_EQ(playing(*page.grid()), 0);
            QList<kvChannelData *> shown;
            for (PreviewVideoFrame *f : page.grid()->windows())
                if (f->channel())
                    shown << f->channel();
            EXPECT_EQ(shown, chs);
            for (kvChannelData *c : chs)
                EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
            const size_t before = starts().size();
            logins.report(refused ? "user or password error" : "success");
            if (refused) {
                QList<kvChannelData *> kept;
                for (PreviewVideoFrame *f : page.grid()->windows())
                    if (f->channel())
                        kept << f->channel();
                EXPECT_EQ(kept, chs) << "a refused login keeps the layout";
                EXPECT_EQ(starts().size(), before);
                EXPECT_EQ(playing(*page.grid()), 0);
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                // The operator's next attempt logs in.
                dev->ResetLoginCurDev();
                logins.report("success");
                ASSERT_TRUE(dev->isLoggedIn());
            }
            EXPECT_EQ(playing(*page.grid()), 4);
            const std::vector<Start> all = starts();
            ASSERT_EQ(all.size(), before + 4);
            for (size_t i = before; i < all.size(); ++i)
                EXPECT_EQ(all[i].device, logins.lastSession());
        }
        page.grid()->stopAllPreview();
        settleWorker();
    }
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The stream buttons of a direct login follow the device: the mobile stream
// only for a digital device (a camera only with the ability), the texts of
// the main, sub and mobile streams, and in the Mirad edition a device that
// is connected through a relay starts with the main stream locked.
TEST_F(Grid, login_devices_choose_their_stream_buttons)
{
    struct Row {
        int type;
        int channels;
        int analog;
        bool relay;
        bool mirad;
        bool mobileShown;
        bool mainEnabled;
        bool wireless = false;
    };
    const Row rows[] = {
        {1, 4, 4, false, false, false, true}, // analog recorder
        {3, 4, 0, false, false, true, true},  // network recorder
        {4, 1, 0, false, false, true, true},  // camera whose abilities keep the mobile stream
        {3, 4, 0, true, false, true, true},   // relay counts in the Mirad edition only
        {3, 4, 0, true, true, true, false},
        {4, 1, 0, false, false, false, true, true}, // wireless camera
    };
    Model_ServiceLocator::kv_nLoginType = 1;
    quint64 id = 10;
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " relay " << r.relay << " mirad " << r.mirad);
        DeviceIteminfo *dev = addDevice(id++, r.type, r.channels, r.analog);
        dev->m_relayMode = r.relay;
        dev->m_paramWrap->m_bWirelessDev = r.wireless;
        env.direct = dev;
        KvAppSettings::instance()->isMirad = r.mirad;
        KvPreview page;
        const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
        ASSERT_EQ(streams.size(), 3);
        EXPECT_EQ(streams[2]->isVisibleTo(streams[2]->parentWidget()), r.mobileShown);
        EXPECT_EQ(streams[0]->isEnabled(), r.mainEnabled);
        EXPECT_EQ(streams[0]->text(), LoadStringFromID(130));
        EXPECT_EQ(streams[1]->text(), LoadStringFromID(272));
        EXPECT_EQ(streams[2]->text(), LoadStringFromID(2076));
    }
    KvAppSettings::instance()->isMirad = false;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The page's first stream choice: the sub stream, the main stream for a
// camera of a direct login and for the Mirad edition's own models; a Mirad
// relay link, which carries no main stream, keeps a camera on the sub stream.
TEST_F(Grid, first_stream_choice_follows_the_login_device)
{
    struct Row {
        const char *name;
        int login;
        int type;
        bool mirad;
        bool relay;
        int stream;
        const char *model = "";
    };
    const QStringList savedModels = DeviceIteminfo::editionRules().miradRelayQuietModels;
    DeviceIteminfo::editionRules().miradRelayQuietModels = QStringList{QStringLiteral("N4")};
    const Row rows[] = {
        {"normal_login", 0, 4, false, false, 1},
        {"camera_of_a_direct_login", 1, 4, false, false, 0},
        {"recorder_of_a_direct_login", 1, 3, false, false, 1},
        {"relay_outside_mirad", 1, 4, false, true, 0},
        {"mirad_camera", 1, 4, true, false, 0},
        {"mirad_camera_over_a_relay", 1, 4, true, true, 1},
        {"mirad_recorder_over_a_relay", 1, 3, true, true, 1},
        {"mirad_listed_model_over_a_relay", 1, 3, true, true, 0, "N4"},
    };
    quint64 id = 70;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        DeviceIteminfo *dev = addDevice(id++, r.type, r.type == 4 ? 1 : 4);
        dev->m_relayMode = r.relay;
        dev->m_paramWrap->m_DeviceNameType = QString::fromLatin1(r.model);
        env.direct = r.login ? dev : nullptr;
        Model_ServiceLocator::kv_nLoginType = r.login;
        KvAppSettings::instance()->isMirad = r.mirad;
        KvPreview::s_streamType = -1;
        KvPreview page;
        const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
        ASSERT_EQ(streams.size(), 3);
        EXPECT_EQ(KvPreview::s_streamType, r.stream);
        EXPECT_TRUE(streams[r.stream]->isChecked());
    }
    DeviceIteminfo::editionRules().miradRelayQuietModels = savedModels;
    KvAppSettings::instance()->isMirad = false;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// After one window was enlarged or the layout restored, the stream buttons
// of a direct login follow the device: the main stream is offered only while
// the layout's windows stay within the device's main-stream limit, the Mirad
// relay keeps it locked, and a Mirad 4K device drops a restored layout to
// the sub stream.
TEST_F(Grid, enlarging_and_restoring_set_the_stream_buttons_of_a_direct_login)
{
    struct Row {
        const char *name;
        int layoutIndex;
        bool mirad;
        bool relay;
        bool fourK;
        bool enlarged;
        bool mainEnabled;
        bool mainChecked;
        bool subChecked;
    };
    const Row rows[] = {
        {"four_windows_within_the_limit", 1, false, false, false, false, true, false, true},
        {"nine_windows_over_the_limit", 4, false, false, false, false, false, false, true},
        {"enlarged_takes_the_main_stream", 4, false, false, false, true, true, true, false},
        {"mirad_relay_keeps_main_locked_when_enlarged", 1, true, true, false, true, false, false, false},
        {"mirad_relay_leaves_main_as_it_is_when_restored", 1, true, true, false, false, false, false, true},
        {"mirad_4k_drops_to_sub", 1, true, false, true, false, false, false, true},
    };
    Model_ServiceLocator::kv_nLoginType = 1;
    quint64 id = 40;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        DeviceIteminfo *dev = addDevice(id++, 3, 8);
        dev->m_paramWrap->m_LoginRsp.insert(QStringLiteral("PreviewNum"), 4);
        dev->m_paramWrap->m_bSupport4KType = r.fourK;
        dev->m_relayMode = r.relay;
        env.direct = dev;
        KvAppSettings::instance()->isMirad = r.mirad;
        KvPreview page;
        MainViewStatus status;
        status.screenIndex = r.layoutIndex;
        page.restoreLastStatus(status);
        const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
        ASSERT_EQ(streams.size(), 3);
        streams[2]->setChecked(true); // exclusive: main and sub are off
        // What the device had before: locked in the Mirad relay, else free.
        streams[0]->setEnabled(!(r.mirad && r.relay));
        emit page.grid()->updateStreamBtnStatusReq(r.enlarged);
        EXPECT_EQ(streams[0]->isEnabled(), r.mainEnabled);
        EXPECT_EQ(streams[0]->isChecked(), r.mainChecked);
        EXPECT_EQ(streams[1]->isChecked(), r.subChecked);
    }
    KvAppSettings::instance()->isMirad = false;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
    // Normal login: restoring checks the sub stream, enlarging changes nothing.
    KvPreview page;
    const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
    ASSERT_EQ(streams.size(), 3);
    streams[0]->setChecked(true); // the buttons are exclusive: sub is off
    ASSERT_FALSE(streams[1]->isChecked());
    emit page.grid()->updateStreamBtnStatusReq(true);
    EXPECT_FALSE(streams[1]->isChecked());
    emit page.grid()->updateStreamBtnStatusReq(false);
    EXPECT_TRUE(streams[1]->isChecked());
}

// A Mirad 4K recorder of a direct login shows its main stream in the
// one-window layout only: a larger layout clicks the sub stream and locks the
// main one; the grid's first 4K report does the same once and marks the
// device. The Plumvane edition moves playing windows to the sub stream in a
// grid and back to the main stream in one window.
TEST_F(Grid, layouts_choose_streams_for_4k_recorders_and_in_the_plumvane_edition)
{
    const QList<kvChannelData *> chs = someChannels(2);
    DeviceIteminfo *dev = env.devs[1];
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    KvAppSettings *s = KvAppSettings::instance();
    s->isMirad = true;
    {
        KvPreview page;
        const QList<QToolButton *> streams = page.findChildren<QToolButton *>(QStringLiteral("streamBtn"));
        ASSERT_EQ(streams.size(), 3);
        streams[0]->setChecked(true);
        // Not yet known as 4K: layouts leave the buttons alone.
        page.switchScreenLayout(4);
        EXPECT_TRUE(streams[0]->isChecked());
        // The grid's report marks the device and drops the grid to sub.
        emit page.grid()->updata4kStreamType();
        EXPECT_TRUE(dev->m_paramWrap->isSupport4KType());
        EXPECT_TRUE(streams[1]->isChecked());
        EXPECT_FALSE(streams[0]->isEnabled());
        page.switchScreenLayout(0);
        EXPECT_TRUE(streams[0]->isEnabled());
        streams[0]->click();
        page.switchScreenLayout(1);
        EXPECT_TRUE(streams[1]->isChecked());
        EXPECT_FALSE(streams[0]->isEnabled());
    }
    s->isMirad = false;
    dev->m_paramWrap->m_bSupport4KType = false;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;

    s->isPlumvane = true;
    {
        KvPreview page;
        page.switchScreenLayout(1);
        page.grid()->openChannels(chs, -1, false);
        settleWorker();
        QList<PreviewVideo *> shown;
        for (PreviewVideoFrame *f : page.grid()->windows())
            if (f->channel() && f->video()->isPlaying())
                shown << f->video();
        ASSERT_EQ(shown.size(), 2);
        page.switchScreenLayout(0);
        for (PreviewVideo *v : shown)
            EXPECT_EQ(v->streamType(), 0);
        page.switchScreenLayout(1);
        for (PreviewVideo *v : shown)
            EXPECT_EQ(v->streamType(), 1);
        page.grid()->stopAllPreview();
        settleWorker();
    }
    s->isPlumvane = false;
}

// The selected window's sound follows the page's sound switch once its
// stream has started; another window's start leaves its sound alone.
TEST_F(Grid, a_selected_window_opens_the_pages_sound_when_its_stream_starts)
{
    const QList<kvChannelData *> chs = someChannels(2);
    KvPreview page;
    page.soundPanel()->openOrCloseSound();
    ASSERT_TRUE(page.soundPanel()->isSoundOn());
    page.grid()->openChannel(chs[0]);
    settleWorker();
    PreviewVideoFrame *first = page.grid()->selectedVideo();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->video()->isPlaying());
    EXPECT_TRUE(first->video()->isSoundOn());
    page.grid()->openChannels({chs[1]}, -1, false);
    settleWorker();
    for (PreviewVideoFrame *f : page.grid()->windows())
        if (f->channel() == chs[1])
            EXPECT_FALSE(f->video()->isSoundOn());
    page.grid()->stopAllPreview();
    settleWorker();
}

// Talk opened in a window switches the page's sound off and its end
// switches it on again at the panel's volume; without sound nothing changes.
TEST_F(Grid, window_talk_mutes_the_page_sound_and_gives_it_back)
{
    const QList<kvChannelData *> chs = someChannels(1);
    KvPreview page;
    page.grid()->openChannel(chs[0]);
    settleWorker();
    ASSERT_NE(page.grid()->selectedVideo(), nullptr);
    KvVolumeWidget *sound = page.soundPanel();
    ASSERT_FALSE(sound->isSoundOn());
    emit page.grid()->talkSound();
    EXPECT_FALSE(sound->isSoundOn()); // nothing to mute
    sound->openOrCloseSound();
    ASSERT_TRUE(sound->isSoundOn());
    emit page.grid()->talkSound();
    EXPECT_FALSE(sound->isSoundOn());
    emit page.grid()->talkSound();
    EXPECT_TRUE(sound->isSoundOn());
    emit page.grid()->talkSound(); // a second talk mutes again
    EXPECT_FALSE(sound->isSoundOn());
    page.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Grid, saved_layout_index_outside_the_table_gives_the_two_by_two_grid)
{
    KvPreview page;
    for (int bad : {-1, 26, 1000}) {
        MainViewStatus s;
        s.screenIndex = bad;
        page.restoreLastStatus(s);
        EXPECT_EQ(page.layoutIndex(), 1) << bad;
        EXPECT_EQ(page.grid()->windowsPerPage(), 4) << bad;
    }
    MainViewStatus good;
    good.screenIndex = 4;
    page.restoreLastStatus(good);
    EXPECT_EQ(page.layoutIndex(), 4);
    EXPECT_EQ(page.grid()->windowsPerPage(), 9);
}

TEST_F(Grid, page_clears_a_window_whose_start_gave_no_session_and_says_so)
{
    KvPreview page;
    const QList<kvChannelData *> chs = someChannels(1);
    refuseStarts.storeRelease(1);
    clearMessage();
    page.grid()->openChannel(chs[0]);
    settleWorker();
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    EXPECT_EQ(cell->channel(), nullptr);
    EXPECT_FALSE(cell->video()->isPlaying());
    EXPECT_EQ(chs[0]->getPreviewStatus(), 1); // the camera is online, not playing
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgNoSession));
}

// A layout without windows (a custom slot that holds none) is refused: its
// page numbers would divide by zero.
TEST_F(Grid, layout_without_windows_is_refused)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    KvVideoScreenLayout empty(0, 0);
    grid.setLayout(empty);
    EXPECT_EQ(grid.currentLayout(), layout(1));
    EXPECT_EQ(grid.windowsPerPage(), 4);
    EXPECT_EQ(grid.screenPageCount(), 1);
}

TEST_F(Grid, paging_wraps_between_the_first_page_and_the_last_used_window)
{
    KvVideoScreen grid(nullptr);
    grid.resize(400, 300);
    grid.setLayout(*layout(1));
    QSignalSpy pages(&grid, &KvVideoScreen::updatePageInfoRequest);
    // No channel: both directions stay on page 0.
    grid.nextScreenPage();
    EXPECT_EQ(grid.pageStart(), 0);
    grid.prevScreenPage();
    EXPECT_EQ(grid.pageStart(), 0);
    const QList<kvChannelData *> chs = someChannels(10);
    grid.openChannels(chs, -1, false);
    settleWorker();
    EXPECT_EQ(grid.windows().size(), 10);
    EXPECT_EQ(grid.screenPageCount(), 3);
    grid.nextScreenPage();
    EXPECT_EQ(grid.pageStart(), 4);
    grid.nextScreenPage();
    EXPECT_EQ(grid.pageStart(), 8);
    grid.nextScreenPage();
    EXPECT_EQ(grid.pageStart(), 0);
    grid.prevScreenPage();
    EXPECT_EQ(grid.pageStart(), 8);
    grid.firstScreenPage();
    grid.lastScreenPage();
    EXPECT_EQ(grid.pageStart(), 8);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last().at(0).toInt(), 2);
    EXPECT_EQ(pages.last().at(1).toInt(), 3);
    // Emptying the later pages while one is shown goes back to the page of
    // the last used window and selects it.
    grid.windows()[8]->stopPreview(true, true);
    grid.windows()[9]->stopPreview(true, true);
    settleWorker();
    EXPECT_EQ(grid.pageStart(), 4);
    EXPECT_EQ(grid.selectedVideo(), grid.windows()[7]);
}

TEST_F(Grid, hidden_windows_stream_up_to_64_channels_and_pause_from_65)
{
    struct Row {
        int channels;
        int playing; // with the 2 x 2 layout shown
    };
    const Row rows[] = {{64, 64}, {65, 4}};
    quint64 dev = 1;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.channels);
        KvVideoScreen grid(nullptr);
        grid.resize(400, 300);
        grid.setLayout(*layout(17)); // 64 windows: every channel starts
        const QList<kvChannelData *> chs = someChannels(r.channels, dev++);
        grid.openChannels(chs, -1, false);
        settleWorker();
        grid.setLayout(*layout(1));
        settleWorker();
        EXPECT_EQ(playing(grid), r.playing);
        // Paused windows keep their channels (status 2) and resume when
        // their page is shown.
        for (kvChannelData *ch : chs)
            EXPECT_EQ(ch->getPreviewStatus(), 2);
        grid.turnToPage(5);
        settleWorker();
        for (int i = 20; i < 24; ++i)
            EXPECT_TRUE(grid.windows()[i]->video()->isPlaying()) << i;
        grid.stopAllPreview();
        settleWorker();
    }
}

// A directly logged-in Mirad recorder streams only the shown page: windows
// leaving the page stop (the selected one excepted) and start again when
// their page is shown; in other editions hidden windows keep streaming.
TEST_F(Grid, a_mirad_direct_login_streams_only_the_shown_page)
{
    const QList<kvChannelData *> chs = someChannels(8);
    env.direct = env.devs[1];
    Model_ServiceLocator::kv_nLoginType = 1;
    KvAppSettings *s = KvAppSettings::instance();
    for (bool mirad : {false, true}) {
        SCOPED_TRACE(mirad);
        s->isMirad = mirad;
        KvVideoScreen grid(nullptr);
        grid.resize(400, 300);
        grid.setLayout(*layout(17)); // every window shown: every channel starts
        grid.openChannels(chs, -1, false);
        settleWorker();
        ASSERT_GE(grid.windows().size(), 8);
        ASSERT_EQ(playing(grid), 8);
        grid.setSelectedVideo(grid.windows()[0]);
        grid.setLayout(*layout(1)); // 2 x 2
        settleWorker();
        ASSERT_EQ(grid.selectedVideo(), grid.windows()[0]);
        auto hiddenPlaying = [&] {
            int n = 0;
            for (PreviewVideoFrame *f : grid.windows())
                n += !f->isVisibleTo(&grid) && f->video()->isPlaying() ? 1 : 0;
            return n;
        };
        EXPECT_EQ(hiddenPlaying(), mirad ? 0 : 4);
        grid.windows()[1]->video()->pausePlayer(false); // a shown window that stopped
        settleWorker();
        grid.nextScreenPage();
        settleWorker();
        for (int i = 4; i < 8; ++i)
            EXPECT_TRUE(grid.windows()[i]->video()->isPlaying()) << i;
        // Window 0 was selected when the page changed: it streams on.
        EXPECT_TRUE(grid.windows()[0]->video()->isPlaying());
        EXPECT_EQ(grid.windows()[2]->video()->isPlaying(), !mirad);
        grid.prevScreenPage();
        settleWorker();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(grid.windows()[i]->video()->isPlaying(), mirad || i != 1) << i;
        EXPECT_EQ(hiddenPlaying(), mirad ? 1 : 4); // window 4, selected on page 1
        grid.stopAllPreview();
        settleWorker();
    }
    s->isMirad = false;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// In the Plumvane edition opening channels tells the page how many windows
// they want, and the page's stream button shows HD for one window and SD for
// more; other editions leave the button alone.
TEST_F(Grid, opening_channels_in_the_plumvane_edition_sets_the_stream_button)
{
    const QList<kvChannelData *> chs = someChannels(4);
    KvAppSettings *s = KvAppSettings::instance();
    struct Row {
        bool plumvane;
        int channels;
        int tooltip; // 0: as the page started
    };
    const Row rows[] = {{true, 1, 2949}, {true, 4, 2948}, {false, 1, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.plumvane << " " << r.channels);
        s->isPlumvane = r.plumvane;
        KvPreview page;
        auto *sdHd = page.findChild<QPushButton *>(QStringLiteral("m_pBtnSdHd"));
        ASSERT_NE(sdHd, nullptr);
        const QString before = sdHd->toolTip();
        QSignalSpy told(page.grid(), &KvVideoScreen::sendsetmainstream);
        page.grid()->openChannels(chs.mid(0, r.channels), -1, true);
        settleWorker();
        if (r.plumvane) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_EQ(told.at(0).at(0).toInt(), r.channels);
            EXPECT_EQ(sdHd->toolTip(), LoadStringFromID(r.tooltip));
        } else {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(sdHd->toolTip(), before);
        }
        page.grid()->stopAllPreview();
        settleWorker();
    }
    s->isPlumvane = false;
}

TEST_F(Grid, opening_channels_stops_at_the_window_limit_of_the_login_mode)
{
    struct Row {
        int login;
        int channels;
        int windows;
    };
    const Row rows[] = {{0, 300, 256}, {1, 70, 64}};
    quint64 dev = 1;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.login);
        Model_ServiceLocator::kv_nLoginType = r.login;
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        const QList<kvChannelData *> chs = someChannels(r.channels, dev++);
        // In direct device login the channels' device is the login device.
        env.direct = r.login ? env.devs[dev - 1] : nullptr;
        grid.openChannels(chs, -1, false);
        settleWorker();
        EXPECT_EQ(grid.windows().size(), r.windows);
        int bound = 0;
        for (PreviewVideoFrame *f : grid.windows())
            bound += f->channel() ? 1 : 0;
        EXPECT_EQ(bound, r.windows);
        EXPECT_EQ(playing(grid), 4); // the shown page only
        grid.stopAllPreview();
        settleWorker();
    }
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

TEST_F(Grid, channels_already_shown_are_not_opened_twice)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    const QList<kvChannelData *> chs = someChannels(3);
    grid.openChannels({chs[0], chs[1]}, -1, false);
    settleWorker();
    QSignalSpy asked(&grid, &KvVideoScreen::ChangeScreenLayoutRequest);
    grid.openChannels(chs, -1, true);
    settleWorker();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].at(0).toInt(), 3);
    EXPECT_EQ(grid.windows()[2]->channel(), chs[2]);
    EXPECT_EQ(int(starts().size()), 3);
}

TEST_F(Grid, one_channel_goes_to_the_selected_window_or_the_first_free_one)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    const QList<kvChannelData *> chs = someChannels(6);
    chs[5]->setPreviewStatus(0, false);
    noLiveRight.insert(chs[4]->getID());
    clearMessage();
    grid.openChannel(chs[5]);
    EXPECT_EQ(lastMessage(), LoadStringFromID(161));
    grid.openChannel(chs[4]);
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    grid.openChannel(chs[0]);
    EXPECT_EQ(grid.windows()[0]->channel(), chs[0]);
    EXPECT_EQ(grid.selectedVideo(), grid.windows()[0]);
    grid.openChannel(chs[1]); // replaces the selected window's channel
    EXPECT_EQ(grid.windows()[0]->channel(), chs[1]);
    settleWorker();
}

TEST_F(Grid, group_report_names_what_was_left_out)
{
    struct Row {
        int offline;
        int noRight;
        QString expected;
    };
    const QList<kvChannelData *> chs = someChannels(3);
    const QString one = LoadStringFromID(279) + chs[0]->itemName() + " ";
    const Row rows[] = {{1, 0, one + LoadStringFromID(37)},
                        {0, 1, one + LoadStringFromID(180)},
                        {2, 0, LoadStringFromID(251) + LoadStringFromID(37)},
                        {1, 1, LoadStringFromID(251) + LoadStringFromID(179)}};
    DeviceIteminfo *dev = env.devs[1];
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    for (const Row &r : rows) {
        for (kvChannelData *c : chs)
            c->setPreviewStatus(1, false);
        noLiveRight.clear();
        for (int i = 0; i < r.offline; ++i)
            chs[i]->setPreviewStatus(0, false);
        for (int i = 0; i < r.noRight; ++i)
            noLiveRight.insert(chs[r.offline + i]->getID());
        clearMessage();
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        grid.openAllPreview();
        EXPECT_EQ(lastMessage(), r.expected);
        grid.stopAllPreview();
        settleWorker();
    }
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The grid's background and the border of unselected windows in the
// graphite and dark schemes.
TEST_F(Grid, background_and_unselected_border_follow_the_scheme)
{
    const struct {
        const char *edition;
        QColor background;
        const char *border;
    } rows[] = {
        {"NORMAL", QColor(18, 27, 35), ".PreviewVideoFrame { border: 1px solid rgb(245, 247, 248); }"},
        {"GRAPHITESCHEME", QColor(73, 73, 73), ".PreviewVideoFrame { border: 1px solid rgb(73, 73, 73); }"},
        {"DARKSCHEME", QColor(0, 0, 0), "PreviewVideoFrame { border: 1px solid rgb(0, 0, 0); }"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        EXPECT_EQ(grid.palette().color(QPalette::Window), row.background);
        grid.setSelectedVideo(grid.windows()[0]);
        grid.setSelectedVideo(grid.windows()[1]);
        EXPECT_EQ(grid.windows()[0]->styleSheet(), QString::fromLatin1(row.border));
        EXPECT_EQ(grid.windows()[2]->styleSheet(), QString::fromLatin1(row.border));
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// The window menu's edition rules: the proportion entries only in the free
// splitter edition; no menu on an empty window in the edition with three
// stream strategies.
TEST_F(Grid, window_menu_follows_the_free_splitter_and_three_strategy_editions)
{
    const struct {
        const char *edition;
        bool proportion;
        bool menuOnEmptyWindow;
    } rows[] = {
        {"NORMAL", false, true},
        {"FREESPLITTER", true, true},
        {"THREESTRATEGY", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        for (const char *n : {"scale", "original", "scale43", "scale169", "stretch"})
            EXPECT_EQ(grid.action(QString::fromLatin1(n))->isVisible(), row.proportion) << n;
        grid.setSelectedVideo(grid.windows()[1]);
        QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&grid, &right);
        EXPECT_EQ(grid.popMenu()->isVisible(), row.menuOnEmptyWindow);
        grid.popMenu()->hide();
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST_F(Grid, menu_of_an_empty_window_or_a_cruise_offers_only_paging_and_full_screen)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    const QList<kvChannelData *> chs = someChannels(1);
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    auto enabled = [&](const char *n) { return grid.action(QString::fromLatin1(n))->isEnabled(); };
    // An empty selected window.
    grid.setSelectedVideo(grid.windows()[1]);
    QApplication::sendEvent(&grid, &right);
    grid.popMenu()->hide();
    for (const char *n : {"stop", "snap", "record", "stream", "mainStream", "talk", "devTalk", "fisheye", "color"})
        EXPECT_FALSE(enabled(n)) << n;
    for (const char *n : {"prevPage", "nextPage", "fullScreen"})
        EXPECT_TRUE(enabled(n)) << n;
    // A playing window on the sub stream: stop is on, sub is off.
    grid.windows()[0]->setChannel(chs[0], true, true);
    settleWorker();
    grid.setSelectedVideo(grid.windows()[0]);
    QApplication::sendEvent(&grid, &right);
    QApplication::processEvents();
    EXPECT_FALSE(QImage(savePicture(grid.popMenu(), "preview_window_menu.png")).isNull());
    // The rows of hidden items (display proportion here) are not drawn over the others.
    for (QLabel *row : grid.popMenu()->findChildren<QLabel *>())
        if (row->text() == LoadStringFromID(2575))
            EXPECT_FALSE(row->isVisible());
    grid.popMenu()->hide();
    EXPECT_TRUE(enabled("stop"));
    EXPECT_TRUE(enabled("snap"));
    EXPECT_FALSE(enabled("subStream"));
    EXPECT_TRUE(enabled("mainStream"));
    EXPECT_EQ(grid.action("fullScreen")->text(), LoadStringFromID(99));
    // A click on a row triggers its entry once and closes the menu: stop
    // empties the window.
    QApplication::sendEvent(&grid, &right);
    ASSERT_TRUE(grid.popMenu()->isVisible());
    QLabel *stopRow = grid.action("stop")->actionWidget()->label();
    QTest::mouseMove(stopRow, stopRow->rect().center());
    QTest::mouseClick(stopRow, Qt::LeftButton, Qt::NoModifier, stopRow->rect().center());
    EXPECT_FALSE(grid.popMenu()->isVisible());
    QApplication::processEvents();
    settleWorker();
    EXPECT_EQ(grid.windows()[0]->channel(), nullptr);
    grid.windows()[0]->setChannel(chs[0], true, true);
    settleWorker();
    grid.setSelectedVideo(grid.windows()[0]);
    // While the view cruise runs, the same window gets the empty menu.
    grid.SetCuriseStatus(true);
    QApplication::sendEvent(&grid, &right);
    grid.popMenu()->hide();
    EXPECT_FALSE(enabled("stop"));
    EXPECT_FALSE(enabled("mainStream"));
    EXPECT_TRUE(enabled("nextPage"));
    grid.SetCuriseStatus(false);
}

TEST_F(Grid, colour_entry_is_off_for_a_channel_the_recorder_reports_not_configured)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    const QList<kvChannelData *> chs = someChannels(1);
    DeviceIteminfo *dev = chs[0]->getDevice();
    ASSERT_NE(dev, nullptr);
    grid.windows()[0]->setChannel(chs[0], true, true);
    settleWorker();
    grid.setSelectedVideo(grid.windows()[0]);
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    const QString board = dev->getBoardChName(int(chs[0]->getNO()));
    const struct {
        const char *reason;
        bool colour;
    } rows[] = {{"", true}, {"Offline", true}, {"Not configured", false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.reason);
        dev->m_chNameInfo = QJsonObject{{board, QJsonObject{{"reason", QLatin1String(r.reason)}}}};
        QApplication::sendEvent(&grid, &right);
        grid.popMenu()->hide();
        EXPECT_EQ(grid.action(QStringLiteral("color"))->isEnabled(), r.colour);
    }
    dev->m_chNameInfo = QJsonObject();
    grid.windows()[0]->stopPreview(true, false);
    settleWorker();
}

TEST_F(Grid, talk_entries_follow_one_rule_when_the_menu_opens_and_when_a_device_changes)
{
    // A recorder of the HTTP interface that talks to its first channel and
    // to itself.
    DeviceIteminfo *dev = addDevice(5, 3, 2);
    QJsonObject reply{{"ChannelNum", 2}, {"sound", true}, {"talkback", "half duplex"}};
    dev->m_paramWrap->init(3, reply, 0, true);
    dev->m_paramWrap->m_chnInfoList[0]->talkHalf = true;
    kvChannelData *talking = addChannel(dev, 0);
    kvChannelData *mute = addChannel(dev, 1);
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    grid.windows()[0]->setChannel(talking, true, true);
    grid.windows()[1]->setChannel(mute, true, true);
    settleWorker();
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    auto talk = [&] { return grid.action("talk"); };
    struct Row {
        int window;
        int openTalks;
        bool visible;
        bool enabled;
    };
    // (Qt disables an entry it hides.)
    const Row rows[] = {{0, 0, true, true}, {0, 1, true, false}, {1, 0, false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.window * 10 + r.openTalks);
        PreviewVideo::m_nOpenTalk = r.openTalks;
        grid.setSelectedVideo(grid.windows()[r.window]);
        QApplication::sendEvent(&grid, &right);
        if (r.window == 0 && r.openTalks == 0) {
            // The entries of a talking channel with their pictures, and the stream choices.
            QApplication::processEvents();
            EXPECT_FALSE(QImage(savePicture(grid.popMenu(), "preview_window_menu_talk.png")).isNull());
            QMenu *streams = grid.action("stream")->menu();
            ASSERT_NE(streams, nullptr);
            streams->popup(QPoint(400, 100));
            QApplication::processEvents();
            EXPECT_FALSE(QImage(savePicture(streams, "preview_window_menu_streams.png")).isNull());
            streams->hide();
        }
        grid.popMenu()->hide();
        EXPECT_EQ(talk()->isVisible(), r.visible);
        EXPECT_EQ(talk()->isEnabled(), r.enabled);
        EXPECT_TRUE(grid.action("devTalk")->isVisible());
        // The same answer when a device's status change refreshes the entries.
        talk()->setVisible(!r.visible);
        talk()->setEnabled(!r.enabled);
        grid.updateTalkActions();
        EXPECT_EQ(talk()->isVisible(), r.visible);
        EXPECT_EQ(talk()->isEnabled(), r.enabled);
    }
    PreviewVideo::m_nOpenTalk = 0;
    grid.stopAllPreview();
    settleWorker();
}

// A device's status change while the menu is up refreshes the entries for
// the window the menu stands on, and their own widgets follow; a menu that
// stands on no window of the selected channel changes nothing.
TEST_F(Grid, talk_entries_refresh_for_the_window_under_the_menu)
{
    DeviceIteminfo *dev = addDevice(5, 3, 2);
    QJsonObject reply{{"ChannelNum", 2}, {"sound", true}, {"talkback", "half duplex"}};
    dev->m_paramWrap->init(3, reply, 0, true);
    dev->m_paramWrap->m_chnInfoList[0]->talkHalf = true;
    kvChannelData *talking = addChannel(dev, 0);
    kvChannelData *mute = addChannel(dev, 1);
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    grid.resize(800, 600);
    grid.move(40, 40);
    grid.show();
    grid.windows()[0]->setChannel(talking, true, true);
    grid.windows()[1]->setChannel(mute, true, true);
    settleWorker();
    QApplication::processEvents();
    auto centreOf = [&](int i) {
        PreviewVideoFrame *f = grid.windows()[i];
        return QPointF(f->mapToGlobal(f->rect().center()));
    };
    const QPointF at = centreOf(0);
    QMouseEvent right(QEvent::MouseButtonRelease, grid.mapFromGlobal(at.toPoint()), at, Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
    grid.setSelectedVideo(grid.windows()[0]);
    QApplication::sendEvent(&grid, &right);
    KvWidgetAction *talk = grid.action("talk");
    ASSERT_TRUE(talk->isVisible());
    // Over the mute channel's window: not a window of the selected channel.
    grid.popMenu()->move(centreOf(1).toPoint() + QPoint(2, 2));
    talk->setVisible(false);
    grid.updateTalkActions();
    EXPECT_FALSE(talk->isVisible());
    // Back over the talking window: the rule shows the entry and its widget.
    grid.popMenu()->move(at.toPoint() + QPoint(2, 2));
    grid.updateTalkActions();
    EXPECT_TRUE(talk->isVisible());
    ASSERT_NE(talk->actionWidget(), nullptr);
    EXPECT_FALSE(talk->actionWidget()->isHidden());
    grid.popMenu()->hide();
    grid.stopAllPreview();
    settleWorker();
}

TEST_F(Grid, closing_the_grid_window_asks_and_a_yes_logs_the_devices_out)
{
    DeviceIteminfo *a = addDevice(1);
    DeviceIteminfo *b = addDevice(2);
    int asked = 0;
    int answer = 1;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++asked;
        EXPECT_EQ(d->getDialogTitle()->title(), LoadStringFromID(107));
        return answer;
    });
    {
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        grid.show();
        EXPECT_FALSE(grid.close()) << "refused";
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(a->m_logined);
        answer = 0;
        EXPECT_TRUE(grid.close());
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(a->m_logined);
        EXPECT_FALSE(b->m_logined);
    }
    // On a direct device login only the login device goes.
    a->m_logined = true;
    DeviceIteminfo *login = addDevice(3);
    env.direct = login;
    Model_ServiceLocator::kv_nLoginType = 1;
    {
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        grid.show();
        EXPECT_TRUE(grid.close());
    }
    Model_ServiceLocator::kv_nLoginType = 0;
    env.direct = nullptr;
    EXPECT_FALSE(login->m_logined);
    EXPECT_TRUE(a->m_logined);
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(Grid, saved_state_lists_windows_with_channels_and_keeps_gaps)
{
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    const QList<kvChannelData *> chs = someChannels(2);
    MainViewStatus empty;
    grid.getLastStatus(empty);
    EXPECT_TRUE(empty.streams.isEmpty());
    grid.windows()[0]->setChannel(chs[0], true, true);
    grid.windows()[3]->setChannel(chs[1], true, true);
    grid.setSelectedVideo(grid.windows()[3]);
    settleWorker();
    MainViewStatus s;
    grid.getLastStatus(s);
    ASSERT_EQ(s.streams.size(), 2);
    EXPECT_EQ(s.streams[0].videoIndex, 0);
    EXPECT_EQ(s.streams[1].videoIndex, 3);
    EXPECT_EQ(s.streams[1].groupChannelID, qint64(chs[1]->getID()));
    EXPECT_EQ(s.streams[1].isCurSelected, 1);
    EXPECT_EQ(s.isScreenEnlarge, 0);
    grid.maxmizeOrRestoreVideo(false);
    MainViewStatus enlarged;
    grid.getLastStatus(enlarged);
    EXPECT_EQ(enlarged.isScreenEnlarge, 1);
    EXPECT_EQ(enlarged.screenBeginIndex, 3);
}

TEST_F(Grid, restore_reopens_saved_windows_skips_bad_entries_and_waits_for_offline_devices)
{
    const QList<kvChannelData *> chs = someChannels(3);
    chs[2]->setPreviewStatus(0, false); // offline: waited for
    KvVideoScreen grid(nullptr);
    grid.resize(400, 300);
    grid.setLayout(*layout(1));
    grid.show();
    MainViewStatus s;
    s.screenIndex = 1;
    auto entry = [](qint64 id, int index, int selected = 0) {
        StreamStatus e;
        e.groupChannelID = id;
        e.videoIndex = index;
        e.isCurSelected = selected;
        return e;
    };
    s.streams << entry(qint64(chs[0]->getID()), 0) << entry(qint64(chs[1]->getID()), 6, 1) // on page 2
              << entry(9999, 1)                                                            // no such channel
              << entry(qint64(chs[0]->getID()), 100000)                                    // beyond any grid
              << entry(qint64(chs[0]->getID()), -5)                                        // negative
              << entry(qint64(chs[2]->getID()), 2);
    grid.restoreLayoutStatus(s);
    ASSERT_TRUE(grid.isRestoring());
    // The offline channel keeps the restore waiting while the others open.
    grid.doRestorePreview();
    settleWorker();
    EXPECT_TRUE(grid.isRestoring());
    EXPECT_EQ(grid.windows()[0]->channel(), chs[0]);
    EXPECT_EQ(grid.windows()[6]->channel(), chs[1]);
    EXPECT_LT(grid.windows().size(), 256);
    // The device comes online: the next tick finishes the restore.
    chs[2]->setPreviewStatus(1, false);
    grid.doRestorePreview();
    settleWorker();
    EXPECT_FALSE(grid.isRestoring());
    EXPECT_EQ(grid.windows()[2]->channel(), chs[2]);
    EXPECT_EQ(grid.windows().size(), 8);
    // The saved first window was 0: that page is shown, and the selected
    // window, which lies on the second page, gives way to window 0.
    EXPECT_EQ(grid.pageStart(), 0);
    EXPECT_EQ(grid.selectedVideo(), grid.windows()[0]);
    grid.stopAllPreview();
    settleWorker();
}

// Only a channel that is not connected or asleep keeps its entry waiting.
TEST_F(Grid, restore_waits_for_unconnected_and_sleeping_channels_only)
{
    struct Row {
        int state;
        bool waits;
    };
    for (const Row &r : {Row{0, true}, Row{6, true}, Row{1, false}, Row{3, false}}) {
        SCOPED_TRACE(r.state);
        const QList<kvChannelData *> chs = someChannels(1, quint64(r.state) + 1);
        chs[0]->setPreviewStatus(r.state, false);
        KvVideoScreen grid(nullptr);
        grid.setLayout(*layout(1));
        grid.show();
        MainViewStatus s;
        StreamStatus e;
        e.groupChannelID = qint64(chs[0]->getID());
        s.streams << e;
        grid.restoreLayoutStatus(s);
        grid.doRestorePreview();
        settleWorker();
        EXPECT_EQ(grid.isRestoring(), r.waits);
        EXPECT_EQ(grid.windows()[0]->channel(), r.waits ? nullptr : chs[0]);
        grid.stopAllPreview();
        settleWorker();
    }
}

TEST_F(Grid, restore_gives_up_offline_entries_after_ten_ticks_and_is_off_by_setting)
{
    const QList<kvChannelData *> chs = someChannels(1);
    chs[0]->setPreviewStatus(0, false);
    KvVideoScreen grid(nullptr);
    grid.setLayout(*layout(1));
    grid.show();
    MainViewStatus s;
    StreamStatus e;
    e.groupChannelID = qint64(chs[0]->getID());
    s.streams << e;
    grid.restoreLayoutStatus(s);
    for (int i = 0; i < 9; ++i)
        grid.doRestorePreview();
    EXPECT_TRUE(grid.isRestoring());
    grid.doRestorePreview();
    EXPECT_FALSE(grid.isRestoring());
    EXPECT_EQ(grid.windows()[0]->channel(), nullptr);

    setSetting(QStringLiteral("gen/liveviewstatus"), false);
    KvVideoScreen off(nullptr);
    off.setLayout(*layout(1));
    off.restoreLayoutStatus(s);
    EXPECT_FALSE(off.isRestoring());
}

// An enlarged window saves its own index as the first window, whatever page
// it lies on: the restore enlarges that window, not the first of its page.
TEST_F(Grid, restore_enlarges_the_saved_window_also_off_a_page_start)
{
    const QList<kvChannelData *> chs = someChannels(2);
    // As a 4-window grid saves it with window 5 enlarged (its index is the
    // first window then).
    MainViewStatus saved;
    saved.isScreenEnlarge = 1;
    saved.screenBeginIndex = 5;
    StreamStatus a;
    a.groupChannelID = qint64(chs[0]->getID());
    a.videoIndex = 1;
    StreamStatus b;
    b.groupChannelID = qint64(chs[1]->getID());
    b.videoIndex = 5;
    b.isCurSelected = 1;
    saved.streams << a << b;

    KvVideoScreen grid(nullptr);
    grid.resize(400, 300);
    grid.setLayout(*layout(1));
    grid.show();
    grid.restoreLayoutStatus(saved);
    grid.doRestorePreview();
    settleWorker();
    EXPECT_FALSE(grid.isRestoring());
    ASSERT_GT(grid.windows().size(), 5);
    EXPECT_EQ(grid.selectedVideo(), grid.windows()[5]);
    EXPECT_TRUE(grid.isMaximized());
    EXPECT_EQ(grid.pageStart(), 5);
    EXPECT_EQ(grid.windows()[5]->channel(), chs[1]);
    grid.stopAllPreview();
    settleWorker();
}

// Qt hands a drop only to the target of a running drag: the test calls the
// handler itself.
struct DropGrid : KvVideoScreen {
    DropGrid() : KvVideoScreen(nullptr) {}
    using KvVideoScreen::dropEvent;
};

TEST_F(Grid, drops_open_only_channels_this_process_dragged)
{
    DropGrid grid;
    grid.resize(400, 300);
    grid.setLayout(*layout(1));
    grid.show();
    const QList<kvChannelData *> chs = someChannels(1);
    auto drop = [&](QMimeData *data) {
        QDropEvent e(QPointF(10, 10), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        grid.dropEvent(&e);
        settleWorker();
    };
    const QString format = QString::fromLatin1(kvdrag::kGroupTreeFormat);
    // Another program's bytes: 24 bytes of a raw index naming an address.
    QMimeData foreign;
    QByteArray raw(24, '\0');
    quint64 bogus = 0x41414141;
    memcpy(raw.data() + 8, &bogus, 8);
    foreign.setData(format, raw);
    drop(&foreign);
    // Right length, wrong token.
    QMimeData forged;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint64(kvdrag::processToken() ^ 1) << qint32(4) << quint64(chs[0]->getID());
    forged.setData(format, bytes);
    drop(&forged);
    EXPECT_TRUE(grid.isAllPreviewStop());
    // This process's own drag of the channel.
    QMimeData own;
    kvdrag::writePayload(&own, format, 4, chs[0]->getID());
    drop(&own);
    EXPECT_FALSE(grid.isAllPreviewStop());
    EXPECT_EQ(grid.windows()[0]->channel(), chs[0]);
    grid.stopAllPreview();
    settleWorker();
}

TEST_F(Grid, channel_list_rows_and_their_drag)
{
    DeviceIteminfo *dev = addDevice(1, 1, 3);
    for (int i = 0; i < 3; ++i)
        addChannel(dev, quint64(i));
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    PreviewDevList list(nullptr);
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i) {
        list.item(i)->setFlags(list.item(i)->flags() | Qt::ItemIsUserCheckable);
        list.item(i)->setCheckState(i == 1 ? Qt::Unchecked : Qt::Checked);
    }
    QList<int> rows;
    list.getChNo(rows);
    EXPECT_EQ(rows, (QList<int>{0, 2}));
    QList<int> numbers;
    list.getChNos(numbers);
    EXPECT_EQ(numbers, (QList<int>{1, 3}));
    list.setChNo({});
    rows.clear();
    list.getChNo(rows);
    EXPECT_TRUE(rows.isEmpty());
    // The row's drag carries the row and reads back only in this process.
    std::unique_ptr<QMimeData> data(list.dragData(2));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "2");
    const kvdrag::Payload p = kvdrag::readPayload(data.get(), QString::fromLatin1(kvdrag::kGroupTreeFormat));
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.id, 2u);
    // The stream of the channel is the disabled entry of its menu.
    dev->m_channels[0]->setStreamType(1);
    ASSERT_TRUE(list.prepareMenu(0));
    EXPECT_TRUE(list.mainStreamAction()->isEnabled());
    EXPECT_FALSE(list.subStreamAction()->isEnabled());
    // Renames grow and shrink the list.
    list.updataChannelName({dev->m_channels[0]});
    EXPECT_EQ(list.count(), 1);
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

// The mobile-stream entry of a direct login's channel menu belongs to the
// mobile-stream edition: a digital channel of the line's own device that
// has a mobile stream and is not battery powered.
TEST_F(Grid, channel_list_menu_offers_the_mobile_stream_in_its_edition_only)
{
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    dev->m_factoryType = 0;
    addChannel(dev, 0);
    QJsonObject login{{QStringLiteral("ChannelNum"), 1}};
    dev->m_paramWrap->init(4, login, 0, false);
    ASSERT_GE(dev->m_paramWrap->m_chnInfoList.size(), 1);
    env.direct = dev;
    Model_ServiceLocator::kv_nLoginType = 1;
    KvAppSettings *settings = KvAppSettings::instance();
    const QString company = settings->company;
    struct Case {
        const char *edition;
        int factory;
        bool battery;
        bool mobile; // the mobile entry is offered
        bool sub;    // the sub-stream entry is offered
    };
    for (const Case &c : {Case{"NORMAL", 0, false, false, true}, Case{"MOBILESTREAM", 0, false, true, true},
                          Case{"MOBILESTREAM", 3, false, false, true}, Case{"MOBILESTREAM", 0, true, false, false}}) {
        SCOPED_TRACE(std::string(c.edition) + " factory " + std::to_string(c.factory) + (c.battery ? " battery" : ""));
        settings->company = QString::fromLatin1(c.edition);
        dev->m_factoryType = c.factory;
        dev->m_paramWrap->m_chnInfoList[0]->wirelessIpcType = c.battery ? 1 : 0;
        dev->m_channels[0]->setStreamType(1);
        PreviewDevList list(nullptr);
        ASSERT_TRUE(list.prepareMenu(0));
        EXPECT_EQ(list.mobileStreamAction()->isVisible(), c.mobile);
        EXPECT_EQ(list.subStreamAction()->isVisible(), c.sub);
        EXPECT_EQ(dev->m_channels[0]->getStreamType(), c.battery ? 0 : 1);
    }
    settings->company = company;
    env.direct = nullptr;
    Model_ServiceLocator::kv_nLoginType = 0;
}

TEST_F(Grid, page_picture_shows_its_tool_bar_whole)
{
    KvPreview page;
    page.resize(1280, 720);
    page.show();
    const QList<kvChannelData *> chs = someChannels(2);
    page.grid()->openChannels(chs, -1, true);
    settleWorker();
    QApplication::processEvents();
    const QString path = savePicture(&page, "preview_page.png");
    EXPECT_FALSE(QImage(path).isNull());
    // Every shown tool-bar button lies inside the page.
    for (const char *n : {"m_pBtnVolume", "m_pBtnStopAll", "m_pBtnSdHd", "m_pBtnLayout", "m_pBtnFullScreen",
                          "m_pBtnNext", "m_pBtnLast"}) {
        KvClientSvgPushBtn *b = page.button(QString::fromLatin1(n));
        ASSERT_NE(b, nullptr) << n;
        const QRect r(b->mapTo(&page, QPoint(0, 0)), b->size());
        EXPECT_TRUE(page.rect().contains(r)) << n;
    }
    page.grid()->stopAllPreview();
    settleWorker();
}


// On the client's theme every shown button of the tool bar under the grid
// says what it does, and an enabled one's picture stands out from the bar
// (3:1, what a control's picture needs to be seen).
TEST_F(Grid, tool_bar_buttons_say_what_they_do_and_stand_out_from_the_bar)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    {
        KvPreview page;
        page.resize(1280, 720);
        page.show();
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        KvClientSvgPushBtn *stop = page.button(QStringLiteral("m_pBtnStopAll"));
        ASSERT_NE(stop, nullptr);
        const QRect stopRect(stop->mapTo(&page, QPoint(0, 0)), stop->size());
        savePicture(&page, "preview_tool_bar.png");
        // The bar's ground, beside the first button.
        const QRgb ground = shot.pixel(qMax(0, stopRect.left() - 60), stopRect.center().y());
        int checked = 0;
        for (KvClientSvgPushBtn *b : page.findChildren<KvClientSvgPushBtn *>()) {
            const QRect r(b->mapTo(&page, QPoint(0, 0)), b->size());
            if (!b->isVisibleTo(&page) || qAbs(r.center().y() - stopRect.center().y()) > stopRect.height() / 2)
                continue;
            const std::string name = b->objectName().toStdString();
            if (b->objectName() != QLatin1String("m_pBtnDevTalk")) // a talk button without a tooltip of its own
                EXPECT_FALSE(b->toolTip().isEmpty()) << name;
            if (!b->isEnabled())
                continue;
            ++checked;
            EXPECT_GE(kvtest::bestContrast(shot, r, ground), 3.0) << name;
        }
        EXPECT_GE(checked, 5);
    }
    qApp->setStyleSheet(QString());
}

// On the client's theme the window menu's entries (white rows in the dark
// menu) show their whole text, readable (4.5:1, what text needs), and an
// enabled entry's icon stands out from the row (3:1, what a control's
// picture needs). The pictures show the page at 1280x800 and 1600x1000 with
// the menu where the operator sees it.
TEST_F(Grid, window_menu_entries_read_whole_on_the_client_theme)
{
    const kvtest::ClientStyleSheet theme;
    ASSERT_TRUE(theme.ok());
    const QList<kvChannelData *> chs = someChannels(1);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        const QString sizeName = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(sizeName.toStdString());
        KvPreview page;
        page.resize(size);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kvtest::deadlineMs(5000)));
        KvVideoScreen &grid = *page.grid();
        grid.windows()[0]->setChannel(chs[0], true, true);
        settleWorker();
        grid.setSelectedVideo(grid.windows()[0]);
        const QPoint at = grid.windows()[0]->rect().center();
        QMouseEvent right(QEvent::MouseButtonRelease, at, grid.windows()[0]->mapToGlobal(at), Qt::RightButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &right);
        QMenu *menu = grid.popMenu();
        ASSERT_TRUE(menu->isVisible());
        QApplication::processEvents();
        const QImage shot = menu->grab().toImage();
        int rows = 0;
        for (QAction *a : menu->actions()) {
            auto *wa = qobject_cast<KvWidgetAction *>(a);
            if (!wa || !a->isVisible())
                continue;
            KvWidgetActionWidget *w = wa->actionWidget();
            QLabel *label = w->label();
            const std::string name = label->text().toStdString();
            ASSERT_TRUE(w->isVisible()) << name;
            const QRect entry(w->mapTo(menu, QPoint(0, 0)), w->size());
            EXPECT_TRUE(shot.rect().contains(entry)) << name;
            // The whole text inside the label.
            const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                 int(label->alignment()) | Qt::TextWordWrap,
                                                                 label->text());
            EXPECT_LE(text.width(), label->width()) << name;
            EXPECT_LE(text.height(), label->height()) << name;
            // Against the entry's own ground, right of the text.
            const QRgb ground = shot.pixel(entry.right() - 2, entry.top() + 2);
            const QRect labelRect(label->mapTo(menu, QPoint(0, 0)), label->size());
            EXPECT_GE(kvtest::bestContrast(shot, labelRect, ground), a->isEnabled() ? 4.5 : 3.0) << name;
            if (a->isEnabled() && w->iconButton()->isVisible()) {
                const QRect icon(w->iconButton()->mapTo(menu, QPoint(0, 0)), w->iconButton()->size());
                EXPECT_GE(kvtest::bestContrast(shot, icon, ground), 3.0) << name;
            }
            ++rows;
        }
        EXPECT_GE(rows, 5);
        QImage seen = page.grab().toImage();
        {
            QPainter p(&seen);
            p.drawImage(grid.mapTo(&page, grid.windows()[0]->mapTo(&grid, at)) + QPoint(2, 2), shot);
        }
        kvtest::savePicture(seen, QStringLiteral("preview_window_menu_client_%1.png").arg(sizeName));
        menu->hide();
        grid.stopAllPreview();
        settleWorker();
    }
}

// Every icon of the grids' menu entries, the "on" states of the talk entries
// included, stands out (3:1) from the entry's white ground and from its
// hovered ground.
TEST_F(Grid, menu_entry_icons_stand_out_from_the_white_and_the_hovered_entry)
{
    for (const char *name :
         {"preview/action_stop", "preview/action_snap", "preview/action_record", "preview/action_record_rec",
          "preview/action_talk", "preview/action_talk_on", "preview/action_ipspeaker_talk",
          "preview/action_ipspeaker_talk_on", "preview/action_ipspeaker_intercom",
          "preview/action_ipspeaker_voicebroadcast", "preview/devaction_talk", "preview/devaction_talk_on",
          "preview/action_fisheye", "preview/action_previouspage", "preview/action_nextpage",
          "preview/action_fullscreen", "preview/action_color", "preview/action_streamSet", "preview/action_hd",
          "preview/action_sd", "preview/action_cif", "preview/action_fs", "preview/action_play"}) {
        const QPixmap icon =
            QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"))).pixmap(20, 20);
        ASSERT_FALSE(icon.isNull()) << name;
        for (const QColor ground : {QColor(0xff, 0xff, 0xff), QColor(0xd3, 0xee, 0xfb)}) {
            QImage row(icon.size(), QImage::Format_RGB32);
            row.fill(ground);
            {
                QPainter p(&row);
                p.drawPixmap(0, 0, icon);
            }
            EXPECT_GE(kvtest::bestContrast(row, row.rect(), ground.rgb()), 3.0) << name << " on " << ground.name().toStdString();
        }
    }
}

TEST_F(Grid, channel_stream_is_stored_with_the_channel_before_its_windows_switch)
{
    KvPreview page;
    const QList<kvChannelData *> chs = someChannels(2);
    setSetting(QStringLiteral("gen/liveDefaultStream"), 0);
    page.grid()->openChannels(chs, -1, true); // main stream
    struct Row {
        bool writable;
        int expectStream;
        int switches;
        int message;
    };
    const Row rows[] = {{false, 0, 0, 239}, {true, 1, 1, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.writable);
        env.channelRowsWritable = r.writable;
        const int before = FakeSdk::instance().count("kv_switch_stream_type");
        clearMessage();
        page.subStream(chs[0]);
        EXPECT_EQ(chs[0]->getStreamType(), r.expectStream);
        EXPECT_EQ(FakeSdk::instance().count("kv_switch_stream_type") - before, r.switches);
        EXPECT_EQ(lastMessage(), r.message ? LoadStringFromID(r.message) : QString());
    }
    // The other channel's window was not touched; without a channel in
    // client login nothing happens.
    EXPECT_EQ(page.grid()->windows()[1]->video()->streamType(), 0);
    const int writes = env.channelRowWrites;
    page.mainStream();
    EXPECT_EQ(env.channelRowWrites, writes);
    page.grid()->stopAllPreview();
}

TEST_F(Grid, strategy_button_cycles_main_and_sub_and_switches_playing_windows)
{
    KvPreview page;
    KvClientSvgPushBtn *b = page.button("m_pBtnSdHd");
    EXPECT_EQ(b->toolTip(), LoadStringFromID(2948));
    EXPECT_EQ(page.getCurStreamStrategy(), 1);
    const QList<kvChannelData *> chs = someChannels(2);
    page.grid()->openChannels(chs, -1, true);
    settleWorker();
    clearMessage();
    b->click();
    settleWorker();
    EXPECT_EQ(page.getCurStreamStrategy(), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2955));
    EXPECT_EQ(FakeSdk::instance().count("kv_switch_stream_type"), 2);
    EXPECT_EQ(QSettings(dir.path() + "/client.ini", QSettings::IniFormat).value("gen/liveDefaultStream").toInt(), 0);
    b->click();
    EXPECT_EQ(page.getCurStreamStrategy(), 1);
    page.grid()->stopAllPreview();
    settleWorker();
}

// A main window that announces its moves, as the client's does.
class MovingWindow : public QWidget {
    Q_OBJECT
signals:
    void windowBaseMove();
};

// The talk bar shown over the grid while it is full screen follows the main
// window's moves once the grid is back in it.
TEST_F(Grid, the_talk_bar_follows_the_main_window_after_full_screen)
{
    MovingWindow main;
    main.setGeometry(0, 0, 800, 600);
    auto *stack = new QStackedWidget(&main);
    stack->setGeometry(0, 0, 800, 600);
    auto *splitter = new QSplitter(stack);
    stack->addWidget(splitter);
    auto *grid = new KvVideoScreen(nullptr);
    splitter->addWidget(grid);
    grid->setLayout(*layout(1));
    main.show();
    QCoreApplication::processEvents();
    grid->dofullOrRestoreScreen();
    ASSERT_TRUE(grid->isOnFullScreen());
    previewTalkWidget *talk = previewTalkWidget::GetInstance();
    talk->ShowWidget(grid);
    ASSERT_TRUE(talk->isVisible());
    grid->dofullOrRestoreScreen();
    ASSERT_FALSE(grid->isOnFullScreen());
    ASSERT_EQ(talk->widgetParent(), grid);
    QCoreApplication::processEvents();
    talk->bar()->move(-500, -500); // somewhere else
    emit main.windowBaseMove();
    const QPoint origin = grid->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(talk->bar()->x(), origin.x() + (grid->width() - grid->width() / 4) / 2);
    talk->HideWidget();
}

// The bar takes a quarter of the grid's width, centred two pixels below its
// top; it follows only its own top-level window; after a hide it comes back
// with the icon and the name it showed.
TEST_F(Grid, the_talk_bar_keeps_its_look_over_a_hide_and_follows_only_its_window)
{
    MovingWindow main;
    main.setGeometry(100, 50, 1280, 700);
    auto *grid = new QWidget(&main);
    grid->setGeometry(0, 0, 1280, 600);
    MovingWindow other;
    other.setGeometry(0, 0, 200, 100);
    main.show();
    other.show();
    QCoreApplication::processEvents();
    kvChannelData *ch = someChannels(1)[0];
    ch->setTreeItemName(QStringLiteral("Cam 1"));
    previewTalkWidget *talk = previewTalkWidget::GetInstance();
    talk->setChannel(ch);
    talk->ShowWidget(grid);
    ASSERT_TRUE(talk->isVisible());
    const QPoint origin = grid->mapToGlobal(QPoint(0, 0));
    const QPoint placed(origin.x() + 480, origin.y() + 2);
    EXPECT_EQ(talk->bar()->size(), QSize(320, 38));
    EXPECT_EQ(talk->bar()->pos(), placed);
    talk->bar()->move(-500, -500);
    emit other.windowBaseMove();
    EXPECT_EQ(talk->bar()->pos(), QPoint(-500, -500)) << "another window's move is not followed";
    emit main.windowBaseMove();
    EXPECT_EQ(talk->bar()->pos(), placed);
    talk->HideWidget();
    EXPECT_FALSE(talk->isVisible());
    EXPECT_EQ(talk->channel(), nullptr);
    talk->ShowWidget(grid);
    EXPECT_EQ(talk->bar()->label()->toolTip(), QStringLiteral("Cam 1"));
    EXPECT_EQ(talk->showIconName(), QStringLiteral("preview/talkShow"));
    talk->HideWidget();
    talk->setChannel(nullptr);
}

} // namespace

#include "preview_grid_test.moc"

namespace pagewiring {

using namespace pvtest;

class PageWiring : public Preview {
protected:
    void TearDown() override
    {
        KvPreview::s_bOpenDevTalk = false;
        env.direct = nullptr;
        Model_ServiceLocator::kv_nLoginType = 0;
        Preview::TearDown();
    }
    // A recorder of the HTTP interface whose first channel has a white light.
    DeviceIteminfo *lightRecorder(quint64 id)
    {
        DeviceIteminfo *dev = addDevice(id, 3, 2);
        QJsonObject reply{{"ChannelNum", 2}};
        dev->m_paramWrap->init(3, reply, 0, true);
        dev->m_paramWrap->m_chnInfoList[0]->floodlight = true;
        dev->m_realProtocol = 0;
        return dev;
    }
};

// The device talk button of a direct login shows for a device that talks,
// and a click talks with that device.
TEST_F(PageWiring, direct_login_shows_the_device_talk_button_for_a_talking_device)
{
    struct Row {
        const char *name;
        int login;
        bool talks;
        bool shown;
    };
    const Row rows[] = {{"talking recorder", 1, true, true},
                        {"silent recorder", 1, false, false},
                        {"account login", 0, true, false}};
    quint64 id = 20;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        DeviceIteminfo *dev = addDevice(id++, 3, 4);
        QJsonObject reply{{"DualtalkShowTag", r.talks ? 1 : 0}};
        dev->m_paramWrap->init(3, reply, 0, false);
        Model_ServiceLocator::kv_nLoginType = r.login;
        env.direct = r.login ? dev : nullptr;
        KvPreview page;
        page.resize(1280, 720);
        page.show();
        KvClientSvgPushBtn *talk = page.button(QStringLiteral("m_pBtnDevTalk"));
        EXPECT_EQ(talk->isVisible(), r.shown);
        if (!r.shown)
            continue;
        const size_t before = FakeSdk::instance().callsOf("kv_start_talk_to_device").size();
        talk->click();
        EXPECT_EQ(FakeSdk::instance().callsOf("kv_start_talk_to_device").size(), before + 1);
        EXPECT_TRUE(KvPreview::s_bOpenDevTalk);
        EXPECT_EQ(KvPreview::s_devTalkDeviceId, dev->deviceId());
        talk->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_devtalk_button_on.png"));
        talk->parentWidget()->grab().save(kvtest::pictureDir() + QStringLiteral("/preview_devlogin_toolbar.png"));
        talk->click(); // ends it
        EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
    }
}

// The Tolva edition's window menu offers no talk entries.
TEST_F(PageWiring, tolva_window_menu_offers_no_talk)
{
    DeviceIteminfo *dev = addDevice(5, 3, 2);
    QJsonObject reply{{"ChannelNum", 2}, {"sound", true}, {"talkback", "half duplex"}};
    dev->m_paramWrap->init(3, reply, 0, true);
    dev->m_paramWrap->m_chnInfoList[0]->talkHalf = true;
    KvVideoScreen grid(nullptr);
    grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(1));
    grid.windows()[0]->setChannel(addChannel(dev, 0), true, true);
    settleWorker();
    grid.setSelectedVideo(grid.windows()[0]);
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    for (bool tolva : {false, true}) {
        SCOPED_TRACE(tolva);
        KvAppSettings::instance()->isTolva = tolva;
        QApplication::sendEvent(&grid, &right);
        grid.popMenu()->hide();
        EXPECT_EQ(grid.action(QStringLiteral("talk"))->isVisible(), !tolva);
        EXPECT_FALSE(grid.action(QStringLiteral("speakerTalk"))->isVisible());
    }
    KvAppSettings::instance()->isTolva = false;
    grid.stopAllPreview();
    settleWorker();
}

// The page's auto-focus callbacks of the device layer: only their own
// message kinds with a data object reach the page's signals.
TEST_F(PageWiring, auto_focus_callbacks_emit_only_for_their_own_answers)
{
    KvPreview page;
    QSignalSpy query(&page, &KvPreview::ParsePTZJsonData);
    QSignalSpy set(&page, &KvPreview::sendPTZJSonDataRes);
    struct Row {
        const char *text;
        int queries;
        int sets;
        bool ok;
    };
    const Row rows[] = {
        {R"({"msgType":"getAfocusInfo","data":{"AfMode":1}})", 1, 0, false},
        {R"({"msgType":"getAfocusInfo","data":{}})", 0, 0, false},
        {R"({"msgType":"setAfocusInfo","data":{"result":"success"}})", 0, 1, true},
        {R"({"msgType":"setAfocusInfo","data":{"result":"failed"}})", 0, 1, false},
        {R"({"msgType":"setAfocusInfo"})", 0, 0, false},
        {R"({"msgType":"other","data":{"result":"success"}})", 0, 0, false},
        {R"({"msgType":"getAfocusInfo",)", 0, 0, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        query.clear();
        set.clear();
        const QByteArray text(r.text);
        KvPreview::PTZQueryCallBack(text.constData(), text.size(), &page);
        KvPreview::PTZSetCallBack(true, text.constData(), text.size(), &page);
        KvPreview::PTZQueryCallBack(text.constData(), text.size(), nullptr);
        KvPreview::PTZSetCallBack(true, text.constData(), text.size(), nullptr);
        EXPECT_EQ(query.count(), r.queries);
        EXPECT_EQ(set.count(), r.sets);
        if (r.queries)
            EXPECT_EQ(query.at(0).at(0).toJsonObject().value("AfMode").toInt(), 1);
        if (r.sets)
            EXPECT_EQ(set.at(0).at(0).toBool(), r.ok);
    }
}

// A selected window that stops and plays again gets its light button back.
TEST_F(PageWiring, the_selected_window_playing_again_gets_its_light_button_back)
{
    DeviceIteminfo *dev = lightRecorder(7);
    KvPreview page;
    page.resize(1280, 720);
    page.show();
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    page.grid()->setSelectedVideo(page.grid()->windows()[0]);
    KvClientSvgPushBtn *light = page.button(QStringLiteral("m_pBtnLight"));
    ASSERT_TRUE(light->isEnabled());
    PreviewVideo *v = page.grid()->windows()[0]->video();
    v->pausePlayer(true);
    settleWorker();
    EXPECT_FALSE(light->isEnabled()) << "a stopped window has no light to switch";
    v->startPreview(true);
    settleWorker();
    ASSERT_TRUE(v->isPlaying());
    EXPECT_TRUE(light->isEnabled());
    page.grid()->stopAllPreview();
    settleWorker();
}

// Widget events of the page: the device information panel follows the
// page's size, hiding the page closes its scale pop-up, and a page moved to
// another window ends the device talk shown over its grid.
TEST_F(PageWiring, page_events_keep_the_panels_with_the_page)
{
    DeviceIteminfo *dev = lightRecorder(8);
    QWidget window;
    auto *page = new KvPreview(&window);
    page->resize(1000, 700);
    window.resize(1000, 700);
    window.show();
    page->onBtnDevInfoClicked(dev);
    ASSERT_NE(page->devInfoPanel(), nullptr);
    EXPECT_EQ(page->devInfoPanel()->size(), QSize(1000, 700));
    page->resize(1200, 760);
    EXPECT_EQ(page->devInfoPanel()->size(), QSize(1200, 760));
    page->devInfoPanel()->hide();

    page->OnSwitchScaleClicked();
    ASSERT_TRUE(page->switchScalePopup()->isVisible());
    page->hide();
    EXPECT_FALSE(page->switchScalePopup()->isVisible());
    page->show();

    page->openDevTalkForDev(dev);
    ASSERT_TRUE(KvPreview::s_bOpenDevTalk);
    ASSERT_EQ(previewTalkWidget::GetInstance()->widgetParent(), page->grid());
    QWidget other;
    page->setParent(&other);
    EXPECT_FALSE(KvPreview::s_bOpenDevTalk);
    EXPECT_EQ(previewTalkWidget::GetInstance()->device(), nullptr);
    delete page;
}

// A page that goes takes itself out of the device layer's answer table, so
// that a parameter answer still on its way is not posted to it.
TEST_F(PageWiring, a_closed_page_leaves_the_answer_table)
{
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    ASSERT_NE(wrap, nullptr);
    int device = 0;
    auto *page = new KvPreview;
    wrap->postSimpleMsgToDev(0, &device, 0, 0, page);
    ASSERT_TRUE(wrap->isIntab(page));
    delete page;
    EXPECT_FALSE(wrap->isIntab(page));
    EXPECT_TRUE(kvtest::waitUntil([&] { return !wrap->existDevId(&device); }, 5000));
}

} // namespace pagewiring
