// The face and attendance player: spans searched and played around an
// event, the recorded span read on the device's wall clock (run under
// TZ=Asia/Tokyo: marking device times as UTC would move them by nine
// hours), search records released when their search ends, the relay limit
// armed for short relay identifiers and cancelled by Stop, and the speed
// ladder.
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "DeviceIteminfo.h"
#include "FakeSdk.h"
#include "KvClientSvgPushBtn.h"
#include "KvEmapPlaybackWidget.h"
#include "KvFacePicWidget.h"
#include "Model_MsgHelper.h"
#include "KvFacePlaybackWidget.h"
#include "KvVolumeWidget.h"
#include "KvTestSupport.h"
#include "FakeLogins.h"
#include "PlaybackDeviceFixture.h"
#include "PlayStrategyEditions.h"
#include "PreviewTestEnv.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <QTimer>

#include "Widget_Video.h"
#include "KvCustomEvent.h"

#include <gtest/gtest.h>

#include <thread>

#include <functional>
#include <memory>

namespace {

// An event's still picture of one colour (40, 90, 140), encoded.
QByteArray stillPicture(const char *format)
{
    QImage still(320, 180, QImage::Format_RGB32);
    still.fill(QColor(40, 90, 140));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    still.save(&buffer, format);
    return bytes;
}

QDateTime faceAt(const char *t)
{
    return QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TEST(FaceSpans, events_widen_and_attendance_spans_have_minimums)
{
    const QPair<QDateTime, QDateTime> face = KvFacePlaybackWidget::faceSpan(faceAt("2024-03-05 10:00:00"),
                                                                            faceAt("2024-03-05 10:00:00"));
    EXPECT_EQ(face.first, faceAt("2024-03-05 09:59:55"));
    EXPECT_EQ(face.second, faceAt("2024-03-05 10:00:05"));
    struct Row {
        const char *end;
        const char *searchEnd;
        const char *playEnd;
    } rows[] = {{"2024-03-05 10:00:05", "2024-03-05 10:00:30", "2024-03-05 10:00:10"},
                {"2024-03-05 10:00:09", "2024-03-05 10:00:30", "2024-03-05 10:00:10"},
                {"2024-03-05 10:00:10", "2024-03-05 10:00:30", "2024-03-05 10:00:10"},
                {"2024-03-05 10:00:20", "2024-03-05 10:00:30", "2024-03-05 10:00:20"},
                {"2024-03-05 10:00:45", "2024-03-05 10:00:45", "2024-03-05 10:00:45"}};
    const QDateTime begin = faceAt("2024-03-05 10:00:00");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.end);
        EXPECT_EQ(KvFacePlaybackWidget::attendanceSearchEnd(begin, faceAt(r.end)), faceAt(r.searchEnd));
        EXPECT_EQ(KvFacePlaybackWidget::attendancePlayEnd(begin, faceAt(r.end)), faceAt(r.playEnd));
    }
}

TEST(FaceSpans, relay_limit_and_speed_steps)
{
    EXPECT_TRUE(KvFacePlaybackWidget::relayLimited(QStringLiteral("kvv1234567890123456")));   // 19
    EXPECT_FALSE(KvFacePlaybackWidget::relayLimited(QStringLiteral("KVV12345678901234567"))); // 20
    EXPECT_FALSE(KvFacePlaybackWidget::relayLimited(QStringLiteral("ABC123")));
    const QList<QPair<int, const char *>> steps = {{1, "1/16"}, {4, "1/2"}, {5, ""}, {6, "2"}, {9, "16"}, {0, ""}};
    for (const auto &s : steps)
        EXPECT_EQ(KvFacePlaybackWidget::speedLabel(s.first), QLatin1String(s.second)) << s.first;
    EXPECT_EQ(KvFacePlaybackWidget::speedOperation(1), "16 times slower");
    EXPECT_EQ(KvFacePlaybackWidget::speedOperation(12), "normal");
}

class FacePlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvTreeEnv::install(&env);
        device = pbtest::makeDevice(env, 3);
        dev = device.dev.get();
        channel = device.channels[2].get();
        player = std::make_unique<KvFacePlaybackWidget>();
        pbtest::answerDays(
            [](quint64) {
                return QList<QByteArray>{R"({"time":"2024-03-05 09:30:00 - 2024-03-05 09:59:58","union flag":1,"rsp":12345})",
                                         R"({"time":"2024-03-05 09:59:58 - 2024-03-05 10:30:00","union flag":1,"rsp":12346})"};
            },
            "");
        FakeSdk::instance().script("kv_start_remote_playback", [this](FakeCall &call) {
            auto *p = static_cast<const remote_playback_param *>(call.pointers.at(0));
            playRequest = QJsonDocument::fromJson(QByteArray(p->json)).object();
            drawCallback = p->draw_callback;
            drawUser = p->user;
            playDevice = p->device;
            return std::intptr_t(0x3000);
        });
    }
    void TearDown() override
    {
        player.reset();
        pbtest::settle();
        device = {};
        pbtest::settle();
        kvTreeEnv::install(nullptr);
    }
    static QJsonObject lastRequest(const char *name)
    {
        const auto calls = FakeSdk::instance().callsOf(name);
        return calls.empty() ? QJsonObject()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
    }
    void play()
    {
        player->setPlaybackParam(channel, faceAt("2024-03-05 10:00:00"), faceAt("2024-03-05 10:00:00"), {});
        player->OnPlayBtnClick();
        ASSERT_TRUE(kvtest::waitUntil([&] { return player->isPlaying(); }, 5000));
    }

    pvtest::Env env;
    QJsonObject playRequest;
    kv_draw_callback drawCallback = nullptr;
    void *drawUser = nullptr;
    void *playDevice = nullptr; // the device library's session the last play went to
    pbtest::DeviceWithChannels device;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *channel = nullptr;
    std::unique_ptr<KvFacePlaybackWidget> player;
};

TEST_F(FacePlayer, searches_and_plays_the_widened_span_and_releases_the_search)
{
    play();
    const QJsonObject search = lastRequest("kv_search_record_by_day");
    EXPECT_EQ(search.value("begin time").toString(), "2024-03-05 09:59:55");
    EXPECT_EQ(search.value("end time").toString(), "2024-03-05 10:00:05");
    EXPECT_EQ(search.value("channel").toInt(), 2);
    EXPECT_EQ(player->pendingSearches(), 0);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_search_record"), 1);
    const QJsonObject start = playRequest;
    EXPECT_EQ(start.value("begin time").toString(), "2024-03-05 09:59:55");
    EXPECT_EQ(start.value("end time").toString(), "2024-03-05 10:00:05");
    EXPECT_EQ(start.value("stream type").toString(), "main stream");
    // The records found go to the player, which goes through the time between two.
    const QJsonArray records{QJsonObject{{"begin time", "2024-03-05 09:30:00"}, {"end time", "2024-03-05 09:59:58"}},
                             QJsonObject{{"begin time", "2024-03-05 09:59:58"}, {"end time", "2024-03-05 10:30:00"}}};
    EXPECT_EQ(start.value("recordings").toArray(), records) << QJsonDocument(start).toJson().toStdString();
    EXPECT_TRUE(player->videoArea()->isVisibleTo(player.get()));
    // First begin and last end of the records found.
    EXPECT_EQ(player->fileBeginText(), "2024-03-05 09:30:00");
    EXPECT_EQ(player->fileEndText(), "2024-03-05 10:30:00");
    // On the device's wall clock, clamped to the asked span (+1 s).
    QDateTime b;
    QDateTime e;
    player->GetFileTime(b, e);
    EXPECT_EQ(b, faceAt("2024-03-05 09:59:55"));
    EXPECT_EQ(e, faceAt("2024-03-05 10:00:06"));
    player->setFileTimes("2024-03-05 09:59:57", "2024-03-05 10:00:01");
    player->GetFileTime(b, e);
    EXPECT_EQ(b, faceAt("2024-03-05 09:59:57"));
    EXPECT_EQ(e, faceAt("2024-03-05 10:00:01"));
}

// Qt paints the video area until the player renders into it: at once for
// another maker's device, on "render picture" for the line's own; a stop
// gives the area back to Qt.
TEST_F(FacePlayer, the_video_area_is_painted_until_the_player_renders_into_it)
{
    play();
    ASSERT_NE(player->videoArea(), nullptr);
    EXPECT_FALSE(player->videoArea()->isRenderBySdk());
    QDevDataEvent rendered(kvevent::RemotePlaybackStatus, R"({"status":"render picture"})", nullptr);
    QCoreApplication::sendEvent(player.get(), &rendered);
    EXPECT_TRUE(player->videoArea()->isRenderBySdk());
    player->OnStopBtnClick();
    EXPECT_FALSE(player->videoArea()->isRenderBySdk());
    // Not playing: a late status changes nothing.
    QDevDataEvent late(kvevent::RemotePlaybackStatus, R"({"status":"render picture"})", nullptr);
    QCoreApplication::sendEvent(player.get(), &late);
    EXPECT_FALSE(player->videoArea()->isRenderBySdk());

    dev->m_factoryType = 1;
    play();
    EXPECT_TRUE(player->videoArea()->isRenderBySdk());
    player->OnStopBtnClick();
    dev->m_factoryType = 0;
}

// The sound button opens the volume pop-up while playing; its switch opens
// the session's sound at the pop-up's volume, and Stop closes the sound
// while the session still exists. The pop-up that was open comes back with
// the next play.
TEST_F(FacePlayer, volume_popup_switches_the_sound_of_the_session)
{
    player->soundButton()->click(); // not playing: nothing opens
    EXPECT_FALSE(player->volumePopup()->isVisible());
    play();
    player->show();
    player->soundButton()->setEnabled(true);
    player->soundButton()->click();
    EXPECT_TRUE(player->volumePopup()->isVisible());
    EXPECT_TRUE(player->volumePopup()->isOpen());
    emit player->volumePopup()->SoundControlReq(true);
    EXPECT_EQ(FakeSdk::instance().count("kv_open_sound"), 1);
    const auto volumes = FakeSdk::instance().callsOf("kv_set_volume");
    ASSERT_EQ(volumes.size(), 1u);
    emit player->volumePopup()->setVolumeReq(60);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_volume"), 2);

    player->volumePopup()->Reset(true, 60, 0, 100); // the switch is on
    const int stopsBefore = FakeSdk::instance().count("kv_stop_playback");
    player->OnStopBtnClick();
    EXPECT_EQ(FakeSdk::instance().count("kv_close_sound"), 1);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), stopsBefore + 1);
    EXPECT_FALSE(player->volumePopup()->isVisible());
    EXPECT_TRUE(player->volumePopup()->isOpen());
    play();
    EXPECT_TRUE(player->volumePopup()->isVisible());
    player->hide();
    EXPECT_FALSE(player->volumePopup()->isOpen());
}

// The player's reset request arrives on a player thread through the draw
// callback and is carried out on the widget's thread; other codes are not.
TEST_F(FacePlayer, play_reset_from_the_draw_callback)
{
    play();
    ASSERT_NE(drawCallback, nullptr);
    for (unsigned char code : {1, 2}) {
        std::thread player_thread([&] { drawCallback(&code, drawUser); });
        player_thread.join();
    }
    ASSERT_TRUE(kvtest::waitUntil([] { return FakeSdk::instance().count("kv_play_reset") >= 1; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
}

TEST_F(FacePlayer, attendance_plays_at_least_ten_seconds_of_the_exact_span)
{
    player->setAttendancePlaybackParam(channel, faceAt("2024-03-05 10:00:00"), faceAt("2024-03-05 10:00:05"),
                                       true);
    EXPECT_EQ(player->endTime(), faceAt("2024-03-05 10:00:30"));
    player->m_attendBeginTime = faceAt("2024-03-05 10:00:00");
    player->m_attendEndTime = faceAt("2024-03-05 10:00:05");
    player->OnPlayBtnClick();
    ASSERT_TRUE(kvtest::waitUntil([&] { return player->isPlaying(); }, 5000));
    const QJsonObject start = playRequest;
    EXPECT_EQ(start.value("begin time").toString(), "2024-03-05 10:00:00");
    EXPECT_EQ(start.value("end time").toString(), "2024-03-05 10:00:10");
    EXPECT_EQ(start.value("stream type").toString(), "main stream");
}

// The play request asks the key-frame strategy of the edition, as the other
// remote playback windows do: 1 in the Denvar edition, 2 in the Taskel and
// Plessar editions, else 0; the attendance span asks the same.
TEST_F(FacePlayer, the_play_request_asks_the_strategy_of_the_edition)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    for (const pbstrategy::Case &c : pbstrategy::kCases) {
        SCOPED_TRACE(c.strategy);
        pbstrategy::apply(s, c);
        play();
        EXPECT_EQ(playRequest.value("strategy").toInt(-1), c.strategy);
        player->OnStopBtnClick();
        player->setAttendancePlaybackParam(channel, faceAt("2024-03-05 10:00:00"), faceAt("2024-03-05 10:00:05"),
                                           true);
        player->m_attendBeginTime = faceAt("2024-03-05 10:00:00");
        player->m_attendEndTime = faceAt("2024-03-05 10:00:05");
        playRequest = QJsonObject();
        player->OnPlayBtnClick();
        ASSERT_TRUE(kvtest::waitUntil([&] { return player->isPlaying() && !playRequest.isEmpty(); }, 5000));
        EXPECT_EQ(playRequest.value("strategy").toInt(-1), c.strategy);
        player->OnStopBtnClick();
    }
    pbstrategy::reset(s);
}

TEST_F(FacePlayer, relay_limit_is_armed_for_short_relay_ids_and_stop_cancels_it)
{
    struct Row {
        const char *id;
        bool relay;
        bool armed;
    } rows[] = {{"kvv1234567890123456", true, true},
                {"KVV12345678901234567", true, false},
                {"kvv1234567890123456", false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        dev->m_p2pId = QLatin1String(r.id);
        dev->m_relayMode = r.relay;
        play();
        EXPECT_EQ(player->limitTimer()->isActive(), r.armed);
        player->OnStopBtnClick();
        EXPECT_FALSE(player->limitTimer()->isActive());
        EXPECT_FALSE(player->isPlaying());
    }
}

TEST_F(FacePlayer, speed_steps_show_their_labels)
{
    play();
    player->OnFastBtnClick();
    EXPECT_EQ(player->speedStep(), 6);
    EXPECT_EQ(player->speedLabelWidget()->text(), "2");
    EXPECT_EQ(lastRequest("kv_set_play_mode").value("operation type").toString(), "2 times faster");
    player->OnSlowBtnClick();
    EXPECT_EQ(player->speedStep(), 5);
    EXPECT_TRUE(player->speedLabelWidget()->text().isEmpty());
    EXPECT_FALSE(player->playButton()->isEnabled());
    FakeSdk::instance().answerWith("kv_set_play_mode", -1);
    player->OnFastBtnClick();
    EXPECT_EQ(player->speedStep(), 5); // refused: the step stays
}

TEST_F(FacePlayer, logout_of_the_device_stops_and_another_device_is_ignored)
{
    play();
    player->stopPlayBackStream(7, -1);
    EXPECT_TRUE(player->isPlaying());
    player->stopPlayBackStream(1, -1);
    EXPECT_FALSE(player->isPlaying());
    player->setPlaybackParam(channel, faceAt("2024-03-05 10:00:00"), faceAt("2024-03-05 10:00:00"),
                             stillPicture("JPG"));
    player->resize(400, 232);
    player->show();
    QApplication::processEvents();
    player->grab().save(kvtest::pictureDir() + QStringLiteral("/face_playback_widget.png"));
}

// The device's session replaced by a new one, through the device's own
// logins (the device ends it and the client logs in again, Edit Device and
// Save, a wrong password and then the right one): the clip stops with the
// old session and plays again on the new one once it is logged in. After a
// logout for good it stays stopped, and a later Play takes the device's
// session of then, never the ended one.
TEST_F(FacePlayer, the_clip_plays_again_on_its_devices_new_session)
{
    kvtest::FakeLogins logins;
    dev->m_address = QStringLiteral("10.0.0.9");
    dev->ResetLoginCurDev();
    logins.report("success");
    ASSERT_TRUE(dev->isLoggedIn());
    struct Case {
        const char *what;
        std::function<void()> act;
        bool again;
    };
    const Case cases[] = {
        {"the device ends the session", [&] { logins.report("user or password error"); }, true},
        {"Edit Device and Save", [&] { dev->ResetLoginCurDev(); }, true},
        {"a wrong password, then the right one",
         [&] {
             dev->ResetLoginCurDev();
             logins.report("user or password error");
             EXPECT_FALSE(player->isPlaying());
             dev->ResetLoginCurDev();
         },
         true},
        {"a logout for good", [&] { dev->logout(false, true, true, true); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        play();
        const size_t plays = FakeSdk::instance().count("kv_start_remote_playback");
        c.act();
        pbtest::settle();
        EXPECT_FALSE(player->isPlaying());
        if (!dev->m_conn)
            dev->login(false, true, QString());
        logins.report("success");
        ASSERT_TRUE(dev->isLoggedIn());
        if (!c.again) {
            pbtest::settle();
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), plays);
            // Play by hand: on the session of now.
            player->OnPlayBtnClick();
            ASSERT_TRUE(kvtest::waitUntil([&] { return player->isPlaying(); }, 5000));
            EXPECT_EQ(playDevice, logins.lastSession());
            player->OnStopBtnClick();
            continue;
        }
        ASSERT_TRUE(kvtest::waitUntil([&] { return player->isPlaying(); }, 5000));
        EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), plays + 1);
        EXPECT_EQ(playDevice, logins.lastSession());
        player->OnStopBtnClick();
    }
}

// The still picture fills its area with the play mark in the middle; without
// picture bytes the area is the dark placeholder, and a press on it opens
// nothing.
TEST_F(FacePlayer, the_still_picture_carries_the_play_mark_and_fills_its_area)
{
    const QByteArray jpeg = stillPicture("PNG");
    QSignalSpy full(player.get(), &KvFacePlaybackWidget::OnFullScreenReq);
    player->resize(400, 232);
    player->show();
    QApplication::processEvents();
    KvFacePicWidget *area = player->pictureArea();
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->m_isVideo);
    QImage empty = area->grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(5, 5)), KvFacePicWidget::placeholderColour(false));
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(full.count(), 0);

    player->setPlaybackParam(channel, faceAt("2024-03-05 10:00:00"), faceAt("2024-03-05 10:00:00"), jpeg);
    QApplication::processEvents();
    const QImage shown = area->grab().toImage();
    shown.save(kvtest::pictureDir() + QStringLiteral("/face_playback_still_with_play_mark.png"));
    // Stretched over the whole area: the corners hold the picture.
    EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(40, 90, 140));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 3, shown.height() - 3)), QColor(40, 90, 140));
    // The mark differs from the picture in the middle.
    const QRect mark = KvFacePicWidget::playMarkRect(area->size());
    int marked = 0;
    for (int x = mark.left(); x <= mark.right(); ++x)
        marked += QColor(shown.pixel(x, mark.center().y())) != QColor(40, 90, 140) ? 1 : 0;
    EXPECT_GT(marked, mark.width() / 4);
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(full.count(), 1);
}

// The relay's five minutes end the playback with an information pop-up
// (not a failure notice).
TEST_F(FacePlayer, the_relay_limit_stops_with_an_information_pop_up)
{
    dev->m_p2pId = QStringLiteral("kvv1234567890123456");
    dev->m_relayMode = true;
    play();
    ASSERT_TRUE(player->limitTimer()->isActive());
    player->limitTimer()->start(1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !player->isPlaying(); }, 5000));
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(907));
    EXPECT_EQ(Msg()->popup()->duration(), 6000);
}

// What the session tells after a seek or an open: a seek the device refused
// while play goes on where it was keeps the play; one after which nothing
// plays, and a stream the device did not open (two opens failed in a row;
// one alone passes), stop it (it is not left black as if it played); each
// is told with its own text.
TEST_F(FacePlayer, a_refused_seek_or_a_stream_that_did_not_open_is_told_and_only_a_play_that_goes_on_keeps_playing)
{
    struct Row {
        std::vector<const char *> statuses;
        int text;
        bool playsOn;
    };
    const Row rows[] = {{{KV_STATUS_SEEK_REFUSED}, 4527, true},
                        {{KV_STATUS_SEEK_REFUSED_ENDED}, 4640, false},
                        {{"open stream failed", "open stream failed"}, 4641, false},
                        {{"open stream failed", "open stream success", "open stream failed"}, 0, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.statuses.front()) + " x" + std::to_string(row.statuses.size()));
        play();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        const int stops = FakeSdk::instance().count("kv_stop_playback");
        for (const char *status : row.statuses) {
            const QByteArray json = QJsonDocument(QJsonObject{{"status", status}}).toJson(QJsonDocument::Compact);
            QDevDataEvent told(kvevent::RemotePlaybackStatus, json.constData(), nullptr);
            QCoreApplication::sendEvent(player.get(), &told);
        }
        if (row.text == 0) {
            EXPECT_TRUE(!Msg()->popup() || Msg()->popup()->textLabel()->text().isEmpty()) << "nothing told";
            EXPECT_TRUE(player->isPlaying());
            player->OnStopBtnClick();
            continue;
        }
        ASSERT_NE(Msg()->popup(), nullptr);
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(row.text));
        kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("face_playback_notice_%1.png").arg(row.text));
        EXPECT_EQ(player->isPlaying(), row.playsOn);
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), stops + (row.playsOn ? 0 : 1));
        player->OnStopBtnClick();
    }
}

} // namespace


// ---- the e-map playback window ----------------------------------------------------------------

namespace {

TEST(EmapWindowGeometry, sections_and_resizes_keep_the_minimum)
{
    const QSize size(300, 225);
    struct Row {
        int x;
        int y;
        int section;
    } rows[] = {{150, 100, 0}, {0, 100, 1}, {3, 3, 2}, {150, 0, 3}, {299, 0, 4},
                {299, 100, 5}, {299, 224, 6}, {150, 224, 7}, {0, 224, 8}, {4, 4, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(KvEmapPlaybackWidget::sectionAt(QPoint(r.x, r.y), size), r.section) << r.x << "," << r.y;
    const QRect start(100, 100, 400, 300);
    // The bottom-right corner dragged far up and left: minimum size, top-left in place.
    EXPECT_EQ(KvEmapPlaybackWidget::resized(start, 6, QPoint(-1000, -1000), QSize(300, 225)), QRect(100, 100, 300, 225));
    EXPECT_EQ(KvEmapPlaybackWidget::resized(start, 6, QPoint(50, 20), QSize(300, 225)), QRect(100, 100, 450, 320));
    // The top-left corner dragged far down and right: the bottom-right stays.
    EXPECT_EQ(KvEmapPlaybackWidget::resized(start, 2, QPoint(1000, 1000), QSize(300, 225)), QRect(200, 175, 300, 225));
}

} // namespace

class EmapWindow : public FacePlayer {
protected:
    void SetUp() override
    {
        FacePlayer::SetUp();
        window = std::make_unique<KvEmapPlaybackWidget>();
        channel->setTreeItemName(QStringLiteral("Gate camera"));
        pbtest::answerDays([](quint64) { return QList<QByteArray>{R"({"time":"2024-03-05 10:00:00 - 2024-03-05 10:05:00"})"}; },
                           "");
        FakeSdk::instance().script("kv_get_current_time", [this](FakeCall &call) {
            char *buf = static_cast<char *>(const_cast<void *>(call.pointers.at(1)));
            qstrncpy(buf, playTime.constData(), size_t(call.numbers.at(0)));
            return std::intptr_t(0);
        });
    }
    void TearDown() override
    {
        window.reset();
        FacePlayer::TearDown();
    }
    void startSpan()
    {
        window->SetPlaybackParam(channel, faceAt("2024-03-05 10:00:05"), faceAt("2024-03-05 10:04:55"));
        window->Play();
        ASSERT_TRUE(kvtest::waitUntil([&] { return window->isPlaying(); }, 5000));
    }

    QByteArray playTime = "2024-03-05 10:02:30";
    std::unique_ptr<KvEmapPlaybackWidget> window;
};

TEST_F(EmapWindow, span_position_and_seek_follow_the_player)
{
    startSpan();
    EXPECT_EQ(window->channelLabel()->text(), "Gate camera");
    EXPECT_EQ(window->slider()->maximum(), 300);
    EXPECT_EQ(window->totalTimeLabel()->text(), "10:05:00");
    EXPECT_TRUE(window->positionTimer()->isActive());
    window->OnTimerTimeout();
    EXPECT_EQ(window->slider()->value(), 150);
    EXPECT_EQ(window->currentTimeLabel()->text(), "10:02:30");

    // A release at a quarter of the slider seeks to 10:01:15.
    window->resize(400, 225);
    window->show();
    QApplication::processEvents();
    const int quarter = window->slider()->width() / 4;
    QTest::mouseRelease(window->slider(), Qt::LeftButton, Qt::NoModifier, QPoint(quarter, window->slider()->height() / 2));
    const int value = window->slider()->value();
    EXPECT_EQ(value, 300 * quarter / window->slider()->width());
    EXPECT_NEAR(value, 75, 1); // a quarter of 300 s
    const auto seeks = FakeSdk::instance().callsOf("kv_seek_by_time");
    ASSERT_FALSE(seeks.empty());
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray(seeks.back().texts.at(0).c_str())).object().value("curDateTime").toString(),
              QLocale::c().toString(faceAt("2024-03-05 10:00:00").addSecs(value), QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    // A wheel turn changes nothing.
    const int before = window->slider()->value();
    QWheelEvent wheel(QPointF(10, 5), window->slider()->mapToGlobal(QPoint(10, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->slider(), &wheel);
    EXPECT_EQ(window->slider()->value(), before);
    window->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_playback_window.png"));

    // Past the end: stopped and reported.
    QList<bool> ended;
    QObject::connect(window.get(), &KvEmapPlaybackWidget::FilePlayEndSig, [&](bool e) { ended << e; });
    playTime = "2024-03-05 10:05:01";
    window->OnTimerTimeout();
    EXPECT_FALSE(window->isPlaying());
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_EQ(window->currentTimeLabel()->text(), "00:00:00");
    EXPECT_EQ(window->slider()->value(), 0);
    EXPECT_TRUE(window->playButton()->isEnabled());
}

TEST_F(EmapWindow, a_missing_recording_ends_its_own_span_only)
{
    QList<bool> ended;
    QObject::connect(window.get(), &KvEmapPlaybackWidget::FilePlayEndSig, [&](bool e) { ended << e; });
    window->SetPlaybackParam(channel, faceAt("2024-03-05 10:00:05"), faceAt("2024-03-05 10:00:10"));
    window->OnNoVideoFileSlot();
    // The next span is set before the delayed end of the first one.
    window->SetPlaybackParam(channel, faceAt("2024-03-05 10:01:05"), faceAt("2024-03-05 10:01:10"));
    window->OnNoVideoFileSlot();
    // Due after both delayed ends.
    bool after = false;
    QTimer::singleShot(KvEmapPlaybackWidget::kNoRecordDelayMs, [&] { after = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return after; }, 10000));
    EXPECT_EQ(ended, QList<bool>{false});
}

TEST_F(EmapWindow, clearing_or_hiding_stops_and_hide_button_only_reports)
{
    startSpan();
    window->SetPlaybackParam(nullptr, QDateTime(), QDateTime());
    EXPECT_FALSE(window->isPlaying());
    EXPECT_TRUE(window->channelLabel()->text().isEmpty());
    EXPECT_FALSE(window->playButton()->isEnabled());

    startSpan();
    window->show();
    int hides = 0;
    QObject::connect(window.get(), &KvEmapPlaybackWidget::HideBtnClicked, [&] { ++hides; });
    window->hideButton()->click();
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isPlaying());
    window->hide();
    EXPECT_FALSE(window->isPlaying());
}
