// The alarm clip player over the recording stand-in of the device wrapper:
// file kinds by their first bytes, start, pause and refusals, the player's
// statuses and messages, snapshots (a refused one keeps a file that was
// already there) and the still that appears after the clip was chosen.
#include "AlarmUiAids.h"
#include "FakeSdk.h"
#include "KvAlarmPlayBackWidget.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvFacePicWidget.h"
#include "Widget_Video.h"
#include "devBase.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class AlarmClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        alarmui::loadLanguage();
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_start_local_playback", [this](FakeCall &call) {
            auto *p = static_cast<_local_playback_param_ *>(call.pointers.at(0));
            statusCallback = p->status_callback;
            messageCallback = p->draw_callback;
            record = p->user;
            window = p->window;
            startJson = QByteArray(p->json ? p->json : "");
            return std::intptr_t(0xB000);
        });
        clip = dir.filePath(QStringLiteral("alarm_clip.kvr"));
        writeFile(clip, QByteArray("ALKvFile") + QByteArray(64, '\0'));
        player = std::make_unique<KvAlarmPlayBackWidget>();
        player->resize(320, 240);
    }
    void TearDown() override
    {
        player.reset();
        KvAlarmPlayBackWidget::setCaptureNamer(nullptr);
    }
    // A button of the floating bar, by its tooltip.
    QPushButton *barButton(int tip)
    {
        for (QPushButton *b : player->controlBar()->findChildren<QPushButton *>())
            if (b->toolTip() == LoadStringFromID(tip))
                return b;
        ADD_FAILURE() << "no bar button with tooltip " << tip;
        return player->controlBar()->playButton();
    }
    void status(const char *json)
    {
        statusCallback(json, record);
        QCoreApplication::sendPostedEvents(player.get());
    }

    QTemporaryDir dir;
    QString clip;
    std::unique_ptr<KvAlarmPlayBackWidget> player;
    kv_status_callback statusCallback = nullptr;
    kv_draw_callback messageCallback = nullptr;
    void *record = nullptr;
    void *window = nullptr;
    QByteArray startJson;
};

TEST_F(AlarmClipPlayerTest, file_kind_comes_from_the_first_bytes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int kind;
    };
    const Case cases[] = {{"own.kvr", QByteArray("ALKvFile") + "data", 0},
                          {"hik.mp4", QByteArray("IMKH") + "0000data", 1},
                          {"dh.dav", QByteArray("DHAV") + "0000data", 2},
                          {"short.kvr", QByteArray("IMK"), 0},
                          {"other.avi", QByteArray("RIFF0000AVI "), 0}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        writeFile(path, c.bytes);
        EXPECT_EQ(player->getFileFactory(path), c.kind) << c.name;
    }
    EXPECT_EQ(player->getFileFactory(dir.filePath(QStringLiteral("missing.kvr"))),
              KvAlarmPlayBackWidget::kUnreadableFile);
}

TEST_F(AlarmClipPlayerTest, play_pause_resume_and_refused_mode_change)
{
    player->setfilePath(clip);
    player->play();
    ASSERT_TRUE(player->hasSession());
    EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Playing));
    EXPECT_TRUE(startJson.contains("\"file name\""));
    EXPECT_TRUE(startJson.contains("\"strategy\""));
    EXPECT_TRUE(player->still()->isHidden());

    player->play();
    EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Paused));
    ASSERT_EQ(FakeSdk::instance().count("kv_set_play_mode"), 1);
    EXPECT_EQ(FakeSdk::instance().callsOf("kv_set_play_mode").back().texts.at(0), "{\"operation type\":\"pause\"}");
    FakeSdk::instance().answerWith("kv_set_play_mode", -1);
    player->play();
    EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Paused));
    FakeSdk::instance().answerWith("kv_set_play_mode", 0);
    player->play();
    EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Playing));

    // A new clip stops the running session first.
    player->setfilePath(dir.filePath(QStringLiteral("next.kvr")));
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);
    EXPECT_FALSE(player->hasSession());
    EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Stopped));
}

TEST_F(AlarmClipPlayerTest, missing_or_refused_clips_are_reported)
{
    struct Case {
        const char *file;
        bool exists;
        int text;
    };
    const Case cases[] = {{"gone.kvr", false, 1120}, {"clip.avi", true, 653}, {"clip.AVI", true, 653},
                          {"clip.mp4", true, 654}};
    FakeSdk::instance().answerWith("kv_start_local_playback", 0);
    for (const Case &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        if (c.exists)
            writeFile(path, "RIFF0000AVI data");
        alarmui::clearMessage();
        player->setfilePath(path);
        player->play();
        ASSERT_FALSE(LoadStringFromID(c.text).isEmpty()) << c.text;
        EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(c.text)) << c.file;
        EXPECT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Stopped)) << c.file;
        EXPECT_FALSE(player->still()->isHidden()) << c.file;
        EXPECT_FALSE(player->videoSurface()->isRenderBySdk()) << c.file;
    }
}

// A click on the still starts the clip into the client's video surface; the
// player draws there while the clip plays (paused too) and Qt paints the
// surface again whichever way the clip ends.
TEST_F(AlarmClipPlayerTest, the_player_draws_into_the_video_surface_while_the_clip_plays)
{
    using End = std::function<void()>;
    const struct {
        const char *name;
        End end;
    } ends[] = {
        {"stop button", [this] { barButton(268)->click(); }},
        {"file play end", [this] { status("{\"status\":\"file play end\"}"); }},
        {"check crc failed", [this] { status("{\"status\":\"check crc failed\"}"); }},
        {"create decoder failed", [this] { status("{\"status\":\"create decoder failed\"}"); }},
        {"full screen", [this] { player->fullScreen(); }},
        {"next clip", [this] { player->setfilePath(dir.filePath(QStringLiteral("next.kvr"))); }},
    };
    for (const auto &e : ends) {
        FakeSdk::instance().reset();
        SetUp();
        player->show();
        const QList<Widget_Video *> surfaces = player->findChildren<Widget_Video *>();
        ASSERT_EQ(surfaces.size(), 1) << e.name;
        Widget_Video *surface = surfaces.first();
        player->setfilePath(clip);
        EXPECT_FALSE(surface->isRenderBySdk()) << e.name;
        alarmui::mouse(player.get(), QEvent::MouseButtonRelease, QPoint(100, 100));
        ASSERT_TRUE(player->hasSession()) << e.name;
        EXPECT_EQ(window, reinterpret_cast<void *>(surface->winId())) << e.name;
        EXPECT_TRUE(surface->isVisible()) << e.name;
        EXPECT_TRUE(surface->isRenderBySdk()) << e.name;
        EXPECT_TRUE(surface->testAttribute(Qt::WA_PaintOnScreen)) << e.name;
        status("{\"status\":\"render picture\"}");
        EXPECT_TRUE(surface->isRenderBySdk()) << e.name;
        player->play(); // pause
        ASSERT_EQ(player->playState(), int(KvAlarmPlayBackWidget::Paused)) << e.name;
        EXPECT_TRUE(surface->isRenderBySdk()) << e.name;
        player->play(); // resume
        e.end();
        EXPECT_FALSE(player->hasSession()) << e.name;
        EXPECT_FALSE(surface->isRenderBySdk()) << e.name;
        EXPECT_FALSE(surface->testAttribute(Qt::WA_PaintOnScreen)) << e.name;
        EXPECT_TRUE(surface->isHidden()) << e.name;
        EXPECT_FALSE(player->still()->isHidden()) << e.name;
    }
}

TEST_F(AlarmClipPlayerTest, player_statuses_stop_the_clip_with_their_messages)
{
    struct Case {
        const char *json;
        bool stops;
        int text; // 0: no message
        int resourceClears;
    };
    const Case cases[] = {{"{\"status\":\"file play end\"}", true, 0, 0},
                          {"{\"status\":\"check crc failed\"}", true, 2396, 0},
                          {"{\"status\":\"create decoder failed\"}", true, 1117, 1},
                          {"{\"status\":\"render picture\"}", false, 0, 0},
                          {"{\"status\":\"File Play End\"}", false, 0, 0},
                          {"not json", false, 0, 0}};
    for (const Case &c : cases) {
        FakeSdk::instance().reset();
        SetUp();
        player->setfilePath(clip);
        player->play();
        ASSERT_TRUE(player->hasSession());
        alarmui::clearMessage();
        status(c.json);
        EXPECT_EQ(!player->hasSession(), c.stops) << c.json;
        ASSERT_TRUE(!c.text || !LoadStringFromID(c.text).isEmpty()) << c.text;
        EXPECT_EQ(alarmui::lastMessage(), c.text ? LoadStringFromID(c.text) : QString()) << c.json;
        EXPECT_EQ(FakeSdk::instance().count("kv_clear_resources_shortage"), c.resourceClears) << c.json;
    }
}

TEST_F(AlarmClipPlayerTest, reset_message_only_while_a_clip_plays)
{
    player->setfilePath(clip);
    player->play();
    unsigned char other = 1;
    unsigned char reset = 2;
    messageCallback(&other, record);
    messageCallback(&reset, record);
    QCoreApplication::sendPostedEvents(player.get(), QEvent::MetaCall);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
    const void *stale = record;
    player->stop();
    messageCallback(&reset, const_cast<void *>(stale)); // the stopped session is no longer registered
    QCoreApplication::sendPostedEvents(player.get(), QEvent::MetaCall);
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
}

TEST_F(AlarmClipPlayerTest, refused_snapshot_keeps_a_file_that_was_there_before)
{
    const QString target = dir.filePath(QStringLiteral("snap.png"));
    KvAlarmPlayBackWidget::setCaptureNamer([&](const QString &, const QString &) { return target; });

    // No clip plays: refused.
    ASSERT_FALSE(LoadStringFromID(657).isEmpty());
    writeFile(target, "operator's earlier picture");
    alarmui::clearMessage();
    player->capture();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(657));
    EXPECT_TRUE(QFile::exists(target));

    // A refusal that left a half-written file behind removes it.
    QFile::remove(target);
    player->setfilePath(clip);
    player->play();
    FakeSdk::instance().script("kv_capture_picture", [&](FakeCall &) {
        writeFile(target, "partial");
        return std::intptr_t(-1);
    });
    player->capture();
    EXPECT_FALSE(QFile::exists(target));

    FakeSdk::instance().answerWith("kv_capture_picture", 0);
    alarmui::clearMessage();
    player->capture();
    EXPECT_TRUE(alarmui::lastMessage().contains(target)) << alarmui::lastMessage().toStdString();

    KvAlarmPlayBackWidget::setCaptureNamer([](const QString &, const QString &) { return QString(); });
    player->capture();
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(657));
}

TEST_F(AlarmClipPlayerTest, still_written_after_the_choice_appears_by_the_poll)
{
    EXPECT_EQ(KvAlarmPlayBackWidget::stillPath(QStringLiteral("/r/a.b/x.avi")), QStringLiteral("/r/a.b/x.png"));
    player->setfilePath(clip);
    const QString still = KvAlarmPlayBackWidget::stillPath(clip);
    EXPECT_NE(player->still()->m_picPath, still);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(still));
    EXPECT_TRUE(kvtest::waitUntil([&] { return player->still()->m_picPath == still; }, 10000));
    player->show();
    alarmui::savePicture(player.get(), QStringLiteral("alarm_clip_player_still"));
}

} // namespace

// The player's strategy follows the edition: 1 for Denvar, 2 for the graphite
// scheme (the Kemro edition) and the clip strategy edition, 0 otherwise.
TEST_F(AlarmClipPlayerTest, clip_strategy_follows_the_edition)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct Case {
        bool KvAppSettings::*flag;
        const char *strategy;
    };
    const Case cases[] = {{nullptr, "\"strategy\":0"},
                          {&KvAppSettings::isDenvar, "\"strategy\":1"},
                          {&KvAppSettings::isKemro, "\"strategy\":2"},
                          {&KvAppSettings::clipStrategyEdition, "\"strategy\":2"}};
    for (const Case &c : cases) {
        if (c.flag)
            settings->*c.flag = true;
        auto clipPlayer = std::make_unique<KvAlarmPlayBackWidget>();
        clipPlayer->setfilePath(clip);
        clipPlayer->play();
        EXPECT_TRUE(QJsonDocument::fromJson(startJson).toJson(QJsonDocument::Compact).contains(c.strategy))
            << startJson.constData();
        clipPlayer.reset();
        if (c.flag)
            settings->*c.flag = false;
    }
}
