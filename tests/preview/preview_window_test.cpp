// One live window and its cell: the request it sends, what it does with the
// session's statuses, stream switching, the channel status it writes, and
// the channel-to-window map.
#include "PreviewFixture.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvVideoScreen.h"
#include "ResFun.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "PreviewVideoSetting.h"

using namespace pvtest;

namespace {

// Fixture of the window tests. Its cells are built without a parent grid, so a test meets one cell
// with its window and no other cell reacts. Each helper hands over ownership, and the cell with
// its window dies when the test's pointer goes out of scope.
class Window : public Preview {
protected:
    // A cell with no grid: the window handles its own job reports.
    std::unique_ptr<PreviewVideoFrame> cell()
    {
        auto f = std::make_unique<PreviewVideoFrame>(nullptr, false);
        f->resize(320, 240);
        return f;
    }
    // A cell that plays channel 0 of a new device.
    std::unique_ptr<PreviewVideoFrame> playingCell()
    {
        // Uses device id 1, so a test that needs a second camera beside this cell takes another
        // id, as the de-warping test does with 2.
        kvChannelData *ch = addChannel(addDevice(1), 0);
        auto f = cell();
        f->setChannel(ch, true, true);
        // The queued work is finished before the cell is handed out, so a test that counts calls
        // from here on doesn't pick up leftovers of the start.
        settleWorker();
        return f;
    }
};

TEST_F(Window, request_names_channel_stream_and_auto_connect_per_channel_kind)
{
    struct Row {
        const char *what;
        qint64 channelStream;
        int liveDefault;
        const char *expected;
    };
    // The cell writes the stream chosen by "gen/liveDefaultStream" into the
    // channel; the window asks for what the channel then says.
    const Row rows[] = {
        {"default setting: sub", -1, 1, "sub stream"},
        {"setting main", -1, 0, "main stream"},
        {"setting mobile", -1, 2, "mobile stream"},
        {"unknown setting value reads as main", -1, 7, "main stream"},
    };
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 2);
    // The rows share one device and channel, so each row puts back what the row before it changed:
    // the fake library, the recorded starts, the stream of the channel and its status.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        setSetting(QStringLiteral("gen/liveDefaultStream"), r.liveDefault);
        FakeSdk::instance().reset();
        startsSeen.clear();
        // Answers the start in this test's own way: the JSON text of the request is parsed and
        // kept, and a new handle is returned for every call. Window and handle are not filled in
        // here, so only the request may be read from these records.
        FakeSdk::instance().script("kv_start_preview", [this](FakeCall &call) {
            auto *p = static_cast<_preview_param_ *>(call.pointers.at(0));
            Start s;
            s.request = QJsonDocument::fromJson(QByteArray(p->json)).object();
            // The list is guarded because a start may be recorded on a different thread from the
            // one that reads it.
            QMutexLocker lock(&startsMutex);
            startsSeen.push_back(s);
            return std::intptr_t(++nextHandle);
        });
        // Every row writes -1, meaning no stream chosen yet, which leaves the choice to the
        // setting. Without this the stream written by the row before would still stand in the
        // channel.
        ch->setStreamType(r.channelStream);
        // Back to online, so that the 2 expected below can only come from the start of this row.
        ch->setPreviewStatus(1, false);
        auto f = cell();
        f->setChannel(ch, true, true);
        settleWorker();
        ASSERT_EQ(starts().size(), 1u);
        const QJsonObject req = starts()[0].request;
        EXPECT_EQ(req.value("channel").toInt(), 2);
        EXPECT_EQ(req.value("stream type").toString(), QString::fromLatin1(r.expected));
        EXPECT_TRUE(req.value("auto connect").toBool());
        EXPECT_EQ(ch->getPreviewStatus(), 2);
        f->stopPreview(true, false);
        settleWorker();
    }
}

TEST_F(Window, request_follows_the_forced_stream_of_the_channel)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    // The source answers 0 (main) for this one channel and -1, nothing forced, for all others.
    KvPreviewEnv::setForcedStreamSource([ch](kvChannelData *c) { return c == ch ? qint64(0) : qint64(-1); });
    auto f = cell();
    f->setChannel(ch, true, true); // the setting says sub
    settleWorker();
    // Taken back before the first assertion: a failed ASSERT leaves the test at once, and the
    // source would stay installed with a pointer to this test's channel.
    KvPreviewEnv::setForcedStreamSource(nullptr);
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].request.value("stream type").toString(), "main stream");
    // The forced stream is also written into the channel, so channel and window agree on 0
    // although the setting alone would have given 1.
    EXPECT_EQ(ch->getStreamType(), 0);
    EXPECT_EQ(f->video()->streamType(), 0);
}

TEST_F(Window, zero_channel_asks_for_the_zero_stream_of_the_last_channel_and_keeps_it)
{
    // With three channels the last one has index 2, and only that one is asked for as the zero
    // stream. Channel 1 of the same device stays an ordinary channel on the sub stream.
    DeviceIteminfo *dev = addZeroChannelDevice(7, 3);
    kvChannelData *zero = addChannel(dev, 2);
    kvChannelData *plain = addChannel(dev, 1);
    auto f = cell();
    f->setChannel(zero, true, true);
    auto g = cell();
    g->setChannel(plain, true, true);
    settleWorker();
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(starts()[0].request.value("stream type").toString(), "zero stream");
    EXPECT_EQ(starts()[0].request.value("channel").toInt(), 2);
    EXPECT_EQ(starts()[1].request.value("stream type").toString(), "sub stream");
    EXPECT_EQ(starts()[1].request.value("channel").toInt(), 1);
    // Its stream is never switched.
    EXPECT_TRUE(f->video()->setStreamType(0));
    settleWorker();
    // The call above answers true, yet no request goes out: a caller can't tell from the result
    // that the stream was left as it is.
    EXPECT_EQ(FakeSdk::instance().count("kv_switch_stream_type"), 0);
}

TEST_F(Window, start_draws_into_the_native_window_and_stop_closes_the_session)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 1);
    auto f = cell();
    f->setChannel(ch, true, true);
    // There is no wait for the worker before this check. The start has to be made before
    // setChannel returns, and the handle has to be in place by then as well.
    ASSERT_EQ(starts().size(), 1u);
    // The library gets the native handle of the inner video widget, not that of the window around
    // it.
    EXPECT_EQ(starts()[0].window, reinterpret_cast<void *>(f->video()->videoWidget()->winId()));
    EXPECT_FALSE(f->video()->isStarting());
    EXPECT_TRUE(f->video()->isPlaying());
    EXPECT_EQ(f->video()->sessionHandle(), reinterpret_cast<void *>(starts()[0].handle));
    EXPECT_EQ(PreviewMap::getPreviewVideo(ch), QList<PreviewVideo *>{f->video()});

    // With true as the first argument the stop also unbinds the channel, so the cell holds none
    // afterwards. With false the cell keeps it, which the idle picture test relies on.
    f->stopPreview(true, false);
    settleWorker();
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    EXPECT_FALSE(f->video()->isPlaying());
    EXPECT_EQ(f->channel(), nullptr);
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
    EXPECT_EQ(ch->getPreviewStatus(), 1); // the camera is still online
    // A stopped window's status reaches nothing.
    clearMessage();
    // This status gives message 181 and a stop while a session lives, so an empty message shows
    // that the report of the closed session was dropped.
    status(starts()[0], "no authority");
    EXPECT_EQ(lastMessage(), QString());
}

TEST_F(Window, start_without_a_session_clears_the_window_writes_the_status_and_tells_the_operator)
{
    DeviceIteminfo *dev = addDevice(4, 4, 1); // a camera: its channel is online while logged in
    kvChannelData *ch = addChannel(dev, 0);
    // From here on the fixture's start gives no session, the case in which the window must undo
    // its binding by itself.
    refuseStarts.storeRelease(1);
    clearMessage();
    auto f = cell();
    f->setChannel(ch, true, true);
    settleWorker();
    EXPECT_FALSE(f->video()->isPlaying());
    EXPECT_FALSE(f->video()->isStarting());
    EXPECT_EQ(f->channel(), nullptr);
    // The channel goes back to online and not to 0: the camera can still be reached, only this
    // start failed.
    EXPECT_EQ(ch->getPreviewStatus(), 1);
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideo::kMsgNoSession));
    // Without a session there is nothing to close, so no stop may be sent.
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 0);
}

TEST_F(Window, statuses_of_the_session_stop_pause_or_switch_the_window)
{
    struct Row {
        const char *status;
        int message;         // 0: none
        bool stillBound;     // the cell keeps its channel
        bool stillPlaying;
        bool namesChannel = false; // the message names the channel
    };
    // The status texts must stay letter for letter as they are. A text the window doesn't know
    // gives no message and leaves it playing, as the sixth row shows, so a changed spelling would
    // turn a stopping row into that case.
    const Row rows[] = {
        {"max preivew number", 134, false, false},
        {"not enough bandwidth", 217, false, false},
        {"no authority", 181, false, false},
        {"network frame arrieved", 0, true, true},
        {"relay mode", 0, true, true},
        {"some status nobody knows", 0, true, true},
        // Refused for a reason the device did not name: told, and the
        // window waits on for the attempts that go on.
        {"device refused", PreviewVideo::kMsgDeviceRefused, true, true, true},
    };
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.status);
        clearMessage();
        startsSeen.clear();
        // A row that stopped the window may leave another status behind, so each row starts from
        // online.
        ch->setPreviewStatus(1, false);
        auto f = cell();
        f->setChannel(ch, true, true);
        settleWorker();
        ASSERT_EQ(starts().size(), 1u);
        status(starts()[0], QString::fromLatin1(r.status));
        settleWorker();
        EXPECT_EQ(f->channel() != nullptr, r.stillBound);
        EXPECT_EQ(f->video()->isPlaying(), r.stillPlaying);
        const QString told = r.message ? LoadStringFromID(r.message) : QString();
        // The text for a refused device has a place for the channel name, filled in here. The
        // other texts are compared as they are loaded.
        EXPECT_EQ(lastMessage(), r.namesChannel ? told.arg(ch->itemName()) : told);
        f->stopPreview(true, false);
        settleWorker();
    }
}

TEST_F(Window, failed_decoder_stops_all_windows_and_frees_the_own_players_decoders)
{
    struct Row {
        int factoryType;
        int clears; // calls releasing the own player's decoder shortage
    };
    // Only factory type 6 releases the shortage, once per failure. Type 3 still asks for all
    // windows to stop, but must not touch the own player's decoders.
    const Row rows[] = {{6, 1}, {3, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.factoryType);
        DeviceIteminfo *dev = addDevice(quint64(10 + r.factoryType));
        dev->m_factoryType = r.factoryType;
        kvChannelData *ch = addChannel(dev, 0);
        startsSeen.clear();
        // The counter runs on across the rows, so each row compares the difference and not the
        // total.
        const int before = FakeSdk::instance().count("kv_clear_resources_shortage");
        auto f = cell();
        f->setChannel(ch, true, true);
        settleWorker();
        ASSERT_EQ(starts().size(), 1u);
        int stopAll = 0;
        // The window only emits the signal; stopping the others is up to whoever listens. Here a
        // counter listens, so the window itself is not stopped by it.
        QObject::connect(f->video(), &PreviewVideo::stopAllPreview, [&stopAll] { ++stopAll; });
        status(starts()[0], QStringLiteral("create decoder failed"));
        EXPECT_EQ(stopAll, 1);
        EXPECT_EQ(FakeSdk::instance().count("kv_clear_resources_shortage") - before, r.clears);
        f->stopPreview(true, false);
        settleWorker();
    }
}

TEST_F(Window, portrait_frame_info_keeps_the_picture_proportion_and_nothing_else)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    auto f = cell();
    f->setChannel(ch, true, true);
    settleWorker();
    // The height decides against the width: 1280 by 720 leaves the scale at 0, while 720 by 1280
    // sets it to 1. The landscape report comes first to show that a frame report alone changes
    // nothing.
    const QString landscape = QStringLiteral("{\"frame_info\":{\"width\":1280,\"height\":720}}");
    status(starts()[0], landscape);
    EXPECT_EQ(f->video()->displayScale(), 0);
    const QString portrait = QStringLiteral("{\"frame_info\":{\"width\":720,\"height\":1280}}");
    status(starts()[0], portrait);
    EXPECT_EQ(f->video()->displayScale(), 1);
    EXPECT_TRUE(f->video()->isPlaying());
}

TEST_F(Window, device_playback_moves_a_main_stream_window_to_the_sub_stream)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    // The setting must be main before the channel is opened. From the sub stream the report would
    // only lead to the short message checked at the end.
    setSetting(QStringLiteral("gen/liveDefaultStream"), 0);
    auto f = cell();
    f->setChannel(ch, true, true);
    settleWorker();
    ASSERT_EQ(f->video()->streamType(), 0);
    clearMessage();
    status(starts()[0], "device playback");
    settleWorker();
    EXPECT_EQ(f->video()->streamType(), 1);
    EXPECT_TRUE(lastMessage().contains(ch->itemName())) << lastMessage().toStdString();
    // Exactly one request so far. The second report below must leave this count at 1, because the
    // window is already on stream 1 and a switch would ask for the stream it has.
    ASSERT_EQ(FakeSdk::instance().count("kv_switch_stream_type"), 1);
    // A second report finds the window on the sub stream: it only says so.
    clearMessage();
    status(starts()[0], "device playback");
    settleWorker();
    EXPECT_EQ(FakeSdk::instance().count("kv_switch_stream_type"), 1);
    EXPECT_EQ(lastMessage(), LoadStringFromID(1038));
}

// An ended local record marks the channel's tree row as recorded, written
// to the channel table; a record whose end failed marks nothing.
TEST_F(Window, an_ended_record_marks_the_channel_row)
{
    struct Row {
        const char *name;
        int stopResult;
        bool marked;
    };
    const Row rows[] = {{"stored", 0, true}, {"failed", -1, false}};
    quint64 id = 1;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row takes a new device and channel, so the mark of the first row can't be mistaken
        // for one set by the second.
        DeviceIteminfo *dev = addDevice(id++);
        kvChannelData *ch = addChannel(dev, 0);
        auto f = cell();
        f->setChannel(ch, true, true);
        settleWorker();
        PreviewVideo *v = f->video();
        ASSERT_TRUE(v->isPlaying());
        // Set before the recording begins, so the answer is ready when the second record() call
        // ends it.
        FakeSdk::instance().answerWith("kv_stop_record_ex", r.stopResult);
        v->record();
        ASSERT_TRUE(v->isRecording());
        EXPECT_FALSE(ch->getHasRecord());
        const int writes = env.channelRowWrites;
        // The same call starts and ends a recording. Even when the end fails with -1 the window
        // stops recording; only the mark and the one write to the channel table are left out.
        v->record();
        EXPECT_FALSE(v->isRecording());
        EXPECT_EQ(ch->getHasRecord(), r.marked);
        EXPECT_EQ(env.channelRowWrites - writes, r.marked ? 1 : 0);
        f->stopPreview(true, false);
    }
}

// The editions with the logo pictures show the logo over an idle window and
// the privacy picture over a masked channel (state 7); the others a plain
// background.
TEST_F(Window, idle_windows_show_the_editions_logo_or_privacy_picture)
{
    DeviceIteminfo *dev = addDevice(1, 3, 2);
    QJsonObject reply{{"ChannelNum", 2}};
    // Fills the list of channel states with two entries. Entry 0 belongs to the channel opened
    // below and is the one set to state 7 later.
    dev->m_paramWrap->init(3, reply, 0, true);
    ASSERT_EQ(dev->m_paramWrap->m_chnInfoList.size(), 2);
    kvChannelData *ch = addChannel(dev, 0);
    auto f = cell();
    f->setChannel(ch, true, true);
    settleWorker();
    f->stopPreview(false, false); // the cell keeps its channel
    ASSERT_EQ(f->channel(), ch);
    ASSERT_FALSE(f->video()->isPlaying());
    // Shows the cell and lets pending events run before the window is drawn into an image. The
    // image is also saved, so a failed comparison can be looked at.
    auto shot = [&](const char *name) {
        f->show();
        QApplication::processEvents();
        const QImage picture = f->video()->grab().toImage();
        kvtest::savePicture(picture, QString::fromLatin1(name));
        return picture;
    };
    // Taken before the edition pictures are loaded, as the background the other two shots must
    // differ from.
    const QImage plain = shot("preview_idle_plain.png");
    KvAppSettings *set = KvAppSettings::instance();
    // The flag is needed only while the pictures are loaded, which turns it into the static
    // s_support_OXL. It is put back at once, and the static one after the last shot, since both
    // outlive this test.
    set->isOXL = true;
    VideoScreen::loadEditionPictures();
    set->isOXL = false;
    ASSERT_TRUE(VideoScreen::s_support_OXL);
    ASSERT_NE(VideoScreen::s_blackImg, nullptr);
    ASSERT_FALSE(VideoScreen::s_blackImg->isNull()) << "the logo is a resource of the theme";
    ASSERT_FALSE(VideoScreen::s_PrivacyImg->isNull());
    f->video()->update();
    const QImage logo = shot("preview_idle_logo.png");
    // Now the channel counts as masked. The window is still idle and still holds the channel, so
    // the privacy picture has to replace the logo.
    dev->m_paramWrap->m_chnInfoList[0]->state = 7;
    f->video()->update();
    const QImage privacy = shot("preview_idle_privacy.png");
    VideoScreen::s_support_OXL = false;
    EXPECT_NE(logo, plain);
    EXPECT_NE(privacy, logo);
    EXPECT_NE(privacy, plain);
}

// While the start of a stream blocks, the window shows the waiting picture.
TEST_F(Window, a_starting_window_shows_the_waiting_picture)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    auto f = cell();
    f->show();
    QImage during;
    // The window is drawn from inside the start call, the one moment in which it is still
    // starting. Once the call returns a handle the window plays, and a picture taken then would
    // come too late.
    FakeSdk::instance().script("kv_start_preview", [&](FakeCall &) {
        during = f->video()->grab().toImage();
        return std::intptr_t(0x5001);
    });
    f->setChannel(ch, true, true);
    settleWorker();
    ASSERT_FALSE(during.isNull());
    kvtest::savePicture(during, QStringLiteral("preview_starting.png"));
    // The expected picture is stretched to the size of the window without keeping its proportion,
    // then brought to the same pixel format, so that single pixels can be compared.
    const QImage waiting = QImage(ResFun::GetBmpResUrlByName(QStringLiteral("common/Loading"), true))
                               .scaled(during.size())
                               .convertToFormat(during.format());
    ASSERT_FALSE(waiting.isNull());
    // The centre of the picture is the waiting picture's, not the idle fill.
    const QPoint centre(during.width() / 2, during.height() / 2);
    // Two points are checked: the centre must not have the idle fill colour, and a point near the
    // corner must match, which shows that the picture reaches the edge of the window.
    EXPECT_NE(during.pixelColor(centre), QColor::fromRgb(18, 27, 35));
    EXPECT_EQ(during.pixelColor(2, 2), waiting.pixelColor(2, 2));
    f->stopPreview(true, false);
}

TEST_F(Window, closing_the_volume_forgets_the_wish_for_sound_without_a_request)
{
    auto f = playingCell();
    PreviewVideo *v = f->video();
    v->openSound();
    ASSERT_TRUE(v->isSoundOn());
    ASSERT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    // Counted after the sound was opened, since opening it may itself have closed other sounds.
    const int closes = FakeSdk::instance().count("kv_close_sound");
    v->close_Volume();
    EXPECT_FALSE(v->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_close_sound"), closes) << "the session is left alone";
    EXPECT_TRUE(v->isPlaying());
}

// The video settings dialog of a window: not without the device's session
// object; a window whose sound was on has it on again when the dialog closes.
TEST_F(Window, video_settings_dialog_gives_the_sound_back_and_needs_the_device)
{
    int shown = 0;
    PreviewVideo *open = nullptr;
    // Takes the place of the modal dialog: it counts the dialogs, looks for the settings widget
    // inside and returns at once. It refers to local variables, so it must be removed before the
    // test ends.
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++shown;
        EXPECT_NE(frame->findChild<PreviewVideoSetting *>(), nullptr);
        if (open)
            open->closeSound(); // what happened to the sound while it was open
        return 0;
    });
    // A cell that never had a channel has no device, so its window must return without building
    // the dialog.
    auto unbound = cell();
    unbound->video()->openLightAndRGBSetting();
    EXPECT_EQ(shown, 0);

    auto f = playingCell();
    PreviewVideo *v = f->video();
    v->openSound();
    ASSERT_TRUE(v->isSoundOn());
    const int opens = FakeSdk::instance().count("kv_open_sound");
    // From now on the runner closes the sound while the dialog is open. Sound that is on
    // afterwards must therefore have been opened again, which is the one extra open call expected
    // below.
    open = v;
    v->openLightAndRGBSetting();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(v->isSoundOn());
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), opens + 1);

    // The sound is already off when the dialog opens, so there is no wish to bring back and it has
    // to stay off.
    v->closeSound();
    v->openLightAndRGBSetting();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(v->isSoundOn()) << "a window without sound stays without";
    kvwidgets::setDialogRunner(nullptr);
    f->stopPreview(true, false);
}

// The last preview time is what the session says at its stop; a session
// that knows no played time leaves it empty, never an earlier session's.
TEST_F(Window, a_stop_keeps_the_sessions_play_time_and_an_unknown_one_leaves_it_empty)
{
    const char *played = "2024-05-01 10:00:00";
    // Stands for the session's clock: it copies the text into the caller's buffer, never more than
    // the size passed, or returns -1 once played is null. As played is captured by reference, the
    // test changes the answer without a new script.
    FakeSdk::instance().script("kv_get_current_time", [&](FakeCall &c) -> std::intptr_t {
        if (!played)
            return -1;
        qstrncpy(static_cast<char *>(c.pointers.at(1)), played, size_t(c.numbers.at(0)));
        return 0;
    });
    auto f = playingCell();
    f->video()->pausePlayer(false);
    EXPECT_EQ(f->getLastPrevTime(), QStringLiteral("2024-05-01 10:00:00"));
    // The cell still holds the time of the first session here. The second stop must empty it and
    // not let the old value stand for a session that has none.
    played = nullptr;
    f->video()->startPreview(true);
    settleWorker();
    ASSERT_TRUE(f->video()->isPlaying());
    f->video()->pausePlayer(false);
    EXPECT_TRUE(f->getLastPrevTime().isEmpty()) << f->getLastPrevTime().toStdString();
    // Removed before the final stop, because the script refers to the local variable above.
    FakeSdk::instance().script("kv_get_current_time", nullptr);
    f->stopPreview(true, false);
}

// Each start leaves de-warping off; the session's "fisheye frame" status
// turns the channel's fisheye mode on again. A camera opened in a window
// that de-warped a fisheye camera before gets the mouse for zoom.
TEST_F(Window, a_start_ends_de_warping_until_the_session_reports_a_fisheye_frame)
{
    auto f = playingCell();
    PreviewVideo *v = f->video();
    v->setFisheyeModeRsp(2);
    ASSERT_TRUE(v->isFisheyeActive());
    // The mode is also kept in the channel. The start ends de-warping in the window only, and the
    // later status takes its mode 2 from here.
    f->channel()->setPreviewFishMode(2);
    v->pausePlayer(false);
    // The restart is a new session with its own handle, so the status below must go to the record
    // of that start and not to the first one.
    startsSeen.clear();
    v->startPreview(true);
    settleWorker();
    ASSERT_TRUE(v->isPlaying());
    EXPECT_FALSE(v->isFisheyeActive());
    ASSERT_EQ(starts().size(), 1u);
    status(starts()[0], QStringLiteral("fisheye frame"));
    settleWorker();
    EXPECT_TRUE(v->isFisheyeActive());
    EXPECT_EQ(v->fisheyeMode(), 2);

    // Another camera in the same cell: its mouse drives the zoom.
    kvChannelData *other = addChannel(addDevice(2), 0);
    // The cell is not stopped first: opening another channel replaces the session, and de-warping
    // of the earlier camera must not carry over.
    f->setChannel(other, true, true);
    settleWorker();
    ASSERT_TRUE(v->isPlaying());
    EXPECT_FALSE(v->isFisheyeActive());
    f->stopPreview(true, false);
}

TEST_F(Window, stream_switch_by_load_and_login_mode)
{
    struct Row {
        const char *what;
        int login;
        int cpu;
        int gpu;
        int target;
        bool accepted;
        int switches;
    };
    // Threshold "gen/cpuThreshold" 85 by default.
    const Row rows[] = {
        {"main, idle", 0, 10, 10, 0, true, 1},
        {"main, processor busy", 0, 90, 10, 0, false, 0},
        {"main, graphics busy", 0, 10, 86, 0, false, 0},
        {"main at the threshold", 0, 85, 85, 0, true, 1},
        {"main, busy, device login", 1, 99, 99, 0, true, 1},
        {"mobile, busy", 0, 99, 99, 2, true, 1},
        {"fourth, busy", 0, 99, 99, 3, true, 1},
        {"the stream it has", 0, 0, 0, 1, true, 0},
    };
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    // The device of a direct login, needed by the row with login type 1. It is cleared at the end,
    // together with the login type, which is static and would reach later tests.
    env.direct = dev;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        Model_ServiceLocator::kv_nLoginType = r.login;
        ch->setPreviewStatus(1, false);
        auto f = cell();
        f->setChannel(ch, true, true); // sub stream
        settleWorker();
        ASSERT_EQ(f->video()->streamType(), 1);
        const int before = FakeSdk::instance().count("kv_switch_stream_type");
        // Set only after the start, so the window has reached the sub stream under normal load and
        // the row measures the switch alone.
        load.cpu = r.cpu;
        load.gpu = r.gpu;
        EXPECT_EQ(f->video()->setStreamType(r.target), r.accepted);
        settleWorker();
        EXPECT_EQ(FakeSdk::instance().count("kv_switch_stream_type") - before, r.switches);
        // A refused switch leaves the window on stream 1, where it began.
        EXPECT_EQ(f->video()->streamType(), r.accepted ? r.target : 1);
        load = KvPreviewEnv::Load();
        f->stopPreview(true, false);
        settleWorker();
    }
    Model_ServiceLocator::kv_nLoginType = 0;
    env.direct = nullptr;
}

TEST_F(Window, stopped_window_writes_the_channel_status_of_its_device)
{
    struct Row {
        const char *what;
        int devType;
        bool loggedIn;
        bool pause;
        int expected;
    };
    // Stop and pause give the same status while the camera is online. Once it is gone, a pause
    // gives 3 and a stop 0. For device type 1 being logged in is not enough: without a known
    // channel state the result is 0.
    const Row rows[] = {
        {"camera online, stop", 4, true, false, 1},
        {"camera online, pause", 4, true, true, 1},
        {"camera gone, pause", 4, false, true, 3},
        {"camera gone, stop", 4, false, false, 0},
        {"recorder with unknown channel state, stop", 1, true, false, 0},
    };
    quint64 id = 10;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        DeviceIteminfo *dev = addDevice(++id, r.devType, 1);
        kvChannelData *ch = addChannel(dev, 0);
        auto f = cell();
        f->setChannel(ch, true, true);
        settleWorker();
        // The login is changed while the window plays, so the status has to be worked out from the
        // device as it is at the stop and not as it was at the start.
        dev->m_logined = r.loggedIn;
        dev->m_connectStatus = r.loggedIn ? 1 : 0;
        if (r.pause)
            f->video()->pausePlayer(false);
        else
            f->stopPreview(true, false);
        settleWorker();
        EXPECT_EQ(ch->getPreviewStatus(), r.expected);
    }
}

TEST_F(Window, window_destroyed_while_paused_leaves_the_channel_map)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    auto f = cell();
    f->setChannel(ch, true, true);
    settleWorker();
    // With true the pause leaves the channel at 2. The same call with false gives an online
    // channel 1 in the test above.
    f->video()->pausePlayer(true);
    settleWorker();
    ASSERT_EQ(PreviewMap::getPreviewVideo(ch).size(), 1);
    EXPECT_EQ(ch->getPreviewStatus(), 2);
    // Kept only as an address to look for. After the reset below the object is gone and must not
    // be used through this pointer.
    PreviewVideo *gone = f->video();
    f.reset();
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch).isEmpty());
    EXPECT_FALSE(PreviewMap::getAllPreviewVideo().contains(gone));
    EXPECT_FALSE(PreviewVideoBase::isWnd(reinterpret_cast<QWidget *>(gone)));
}

TEST_F(Window, window_destroyed_while_playing_ends_its_session)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    {
        auto f = cell();
        f->setChannel(ch, true, true);
    }
    // The cell was destroyed right after setChannel, with no wait in between. Its session must
    // have been opened by then and closed exactly once by the time the destructor returns.
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_preview"), 1);
    // A status the library still sends for that session reaches nothing.
    status(starts()[0], "max preivew number");
    settleWorker();
}

TEST_F(Window, opening_the_channel_of_another_cell_of_the_grid_moves_it)
{
    DeviceIteminfo *dev = addDevice(1);
    kvChannelData *ch = addChannel(dev, 0);
    // Only cells of one grid give way to each other. The two made here belong to it, the third
    // does not and may show the same channel at the same time.
    KvVideoScreen grid(nullptr);
    PreviewVideoFrame *a = grid.createVideoFrame(false);
    PreviewVideoFrame *b = grid.createVideoFrame(false);
    auto other = cell(); // a cell of no grid keeps playing
    a->setChannel(ch, true, true);
    other->setChannel(ch, true, true);
    settleWorker();
    b->setChannel(ch, true, true);
    settleWorker();
    // Opening the channel in b unbinds it from a, so the grid never shows it twice.
    EXPECT_EQ(a->channel(), nullptr);
    EXPECT_EQ(b->channel(), ch);
    EXPECT_TRUE(other->video()->isPlaying());
    // The same channel again in the same cell only confirms the status.
    const int startsBefore = int(starts().size());
    b->setChannel(ch, true, true);
    settleWorker();
    EXPECT_EQ(int(starts().size()), startsBefore);
    EXPECT_EQ(ch->getPreviewStatus(), 2);
}

TEST(PreviewMapRules, map_keeps_pairs_once_and_finds_by_device_and_channel)
{
    pvtest::Env env;
    // These tests run without the fixture, so they install the environment themselves. It lives on
    // the stack and must be taken out again before the test returns.
    kvTreeEnv::install(&env);
    DeviceIteminfo dev(nullptr);
    dev.m_id = 9;
    env.devs[9] = &dev;
    kvChannelData ch;
    ch.setDeviceID(9);
    // The number is 65539; its low 16 bits are 3, which is why the lookup with channel 3 finds the
    // same windows.
    ch.setNO(65536 + 3);
    PreviewVideoFrame f1(nullptr, false);
    PreviewVideoFrame f2(nullptr, false);
    PreviewVideo *w1 = f1.video();
    PreviewVideo *w2 = f2.video();
    // The same pair is mapped twice on purpose and must count once. The window mapped last comes
    // first in the list.
    PreviewMap::mapChToVideo(&ch, w1);
    PreviewMap::mapChToVideo(&ch, w1);
    PreviewMap::mapChToVideo(&ch, w2);
    EXPECT_EQ(PreviewMap::getPreviewVideo(&ch), (QList<PreviewVideo *>{w2, w1}));
    // Channel numbers keep their low 16 bits in the key.
    EXPECT_EQ(PreviewMap::getPreviewVideo(devch_index{9, 3}).size(), 2);
    // Only the named pair is removed. The key itself has to find nothing once the last window has
    // left.
    PreviewMap::breakChToVideoMap(&ch, w2);
    EXPECT_EQ(PreviewMap::getPreviewVideo(&ch), QList<PreviewVideo *>{w1});
    PreviewMap::breakChToVideoMap(&ch, w1);
    EXPECT_TRUE(PreviewMap::getPreviewVideo(&ch).isEmpty());
    EXPECT_TRUE(PreviewMap::getPreviewVideo(devch_index{9, 3}).isEmpty());
    kvTreeEnv::install(nullptr);
}

TEST(PreviewMapRules, digital_channels_by_device_kind_and_counts)
{
    struct Row {
        int type;
        unsigned channels;
        unsigned analog;
        unsigned long long channel;
        bool digital;
    };
    // The analog channels come first: with 8 of 16 analog, channels 0 to 7 are analog and 8 to 15
    // digital. With no analog channels even channel 0 is digital, whatever the device type.
    const Row rows[] = {
        {1, 16, 8, 7, false}, {1, 16, 8, 8, true}, {1, 16, 8, 15, true}, {3, 8, 0, 0, true},
        {3, 8, 8, 7, false},  {0, 4, 4, 3, false}, {4, 1, 1, 0, false},  {4, 1, 0, 0, true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(IsDigtalChannel(r.type, r.channels, r.analog, r.channel), r.digital)
            << r.type << " " << r.channels << " " << r.analog << " " << r.channel;
    // The device as a whole is judged differently from its channels: type 3 with 8 of 8 analog
    // channels counts as digital, although its channel 7 above does not.
    EXPECT_TRUE(IsDigtalDev(3, 8, 8));
    EXPECT_FALSE(IsDigtalDev(0, 4, 4));
}

TEST(PreviewZeroChannel, sub_picture_under_the_press)
{
    PreviewVideoFrame f(nullptr, false);
    PreviewVideo *v = f.video();
    // A side of 300 makes the cells easy to work out: 100 wide for a split of 6 or 9, 150 for 4
    // and 75 for 8 or 16.
    v->resize(300, 300);
    struct Row {
        int split;
        QPoint press;
        int expected;
    };
    // In a split of 6 the large picture 0 takes two by two cells, 1 and 2 lie to its right, and
    // the bottom row begins with 3. In a split of 16 the press at x 299 falls in column 299 / 75 =
    // 3 of row 0, which gives 3. A split without a layout, such as 5, gives -1.
    const Row rows[] = {{6, {250, 50}, 1}, {6, {50, 250}, 3}, {6, {50, 50}, 0}, {4, {200, 200}, 3},
                        {9, {250, 250}, 8}, {16, {299, 0}, 3}, {8, {299, 299}, 7}, {5, {10, 10}, -1}};
    for (const Row &r : rows) {
        v->setLastPressPoint(r.press);
        EXPECT_EQ(v->QureyCurClickZeroChnNum(r.split), r.expected) << r.split;
    }
}

} // namespace
