// Instant playback in a live cell: the span arithmetic of the progress
// slider (a table of the cases), the ten-minute window, and a scripted day
// on the recording fake: search, play, seek, end and back to live view.
#include "PreviewFixture.h"

#include "KvAlarmConfigBtn.h"
#include "KvPreview.h"
#include "KvVideoScreen.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "simpPlayback.h"
#include "Widget_Video.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"

#include <QJsonArray>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>

using namespace pvtest;

namespace {

// A device's wall-clock text, Latin digits whatever the machine's locale.
QString wall(const QDateTime &t) { return QLocale::c().toString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
const QRegularExpression kLatinWallClock(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));


QDateTime at(const char *hms) { return QDateTime::fromString(QStringLiteral("2024-05-01 ") + hms, "yyyy-MM-dd hh:mm:ss"); }

QList<RecordSpan> twoSpans()
{
    QList<RecordSpan> spans;
    spans.append({at("10:00:00"), at("10:02:00"), 0, 0});
    spans.append({at("10:05:00"), at("10:08:00"), 0, 0});
    return spans;
}

TEST(PlaybackSpans, are_clipped_to_the_window)
{
    QList<RecordSpan> spans;
    spans.append({at("09:55:00"), at("10:01:00"), 0, 0}); // starts before
    spans.append({at("10:09:00"), at("10:20:00"), 0, 0}); // ends after
    spans.append({at("11:00:00"), at("11:05:00"), 0, 0}); // outside
    EXPECT_EQ(kvspans::clipToWindow(spans, at("10:00:00"), at("10:10:00")), 60 + 60);
    EXPECT_EQ(spans[0].begin, at("10:00:00"));
    EXPECT_EQ(spans[1].end, at("10:10:00"));
    EXPECT_EQ(spans[2].inWindow, 0);
}

struct SliderCase {
    const char *name;
    const char *time;
    int value;
};

class PlaybackSlider : public ::testing::TestWithParam<SliderCase> {};

TEST_P(PlaybackSlider, shows_the_share_of_the_recorded_time)
{
    QList<RecordSpan> spans = twoSpans();
    const qint64 total = kvspans::clipToWindow(spans, at("10:00:00"), at("10:10:00"));
    ASSERT_EQ(total, 300);
    EXPECT_EQ(kvspans::sliderValue(spans, total, at(GetParam().time)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Table, PlaybackSlider,
                         ::testing::Values(SliderCase{"inside_the_second_span", "10:06:00", 60},
                                           SliderCase{"in_no_span_counts_everything", "10:03:00", 100},
                                           SliderCase{"at_the_start_shows_one", "10:00:00", 1},
                                           SliderCase{"one_percent_shows_one", "10:00:03", 1},
                                           SliderCase{"end_of_the_first_span", "10:02:00", 40}),
                         [](const ::testing::TestParamInfo<SliderCase> &i) { return std::string(i.param.name); });

TEST(PlaybackSeek, half_way_lands_thirty_seconds_into_the_second_span)
{
    QList<RecordSpan> spans = twoSpans();
    const qint64 total = kvspans::clipToWindow(spans, at("10:00:00"), at("10:10:00"));
    EXPECT_EQ(kvspans::seekTarget(spans, total, 50), at("10:05:30"));
    EXPECT_EQ(kvspans::seekTarget(spans, total, 0), at("10:00:00"));
    EXPECT_FALSE(kvspans::seekTarget(spans, total, 100).isValid());
}

// A last preview time that does not parse ends the window now: an invalid
// end would send a search for no span at all.
TEST(PlaybackWindow, ends_at_the_last_preview_time_or_now)
{
    const QDateTime now = at("12:00:00");
    EXPECT_EQ(PreviewVideoFrame::playbackWindowEnd("2024-05-01 10:00:00", now), at("10:00:00"));
    EXPECT_EQ(PreviewVideoFrame::playbackWindowEnd("", now), now);
    EXPECT_EQ(PreviewVideoFrame::playbackWindowEnd("garbage", now), now);
    EXPECT_EQ(PreviewVideoFrame::playbackWindowEnd("2024-13-45 99:00:00", now), now);
}

// ---- a scripted day ----------------------------------------------------------------------

class InstantPlayback : public Preview {
protected:
    void SetUp() override
    {
        Preview::SetUp();
        // The play session's callback, kept from its start as the player keeps it.
        FakeSdk::instance().script("kv_start_remote_playback", [this](FakeCall &c) {
            auto *p = static_cast<remote_playback_param *>(c.pointers.at(0));
            playCallback = p->status_callback;
            playUser = p->user;
            playDraw = p->draw_callback;
            playJson = QJsonDocument::fromJson(QByteArray(p->json)).object();
            return std::intptr_t(++nextPlay);
        });
    }
    void TearDown() override
    {
        simpPlayback::setClock(nullptr);
        Preview::TearDown();
    }
    // Hands the search session's callback one text, as the wrapper does.
    static void searchReply(const QJsonObject &o)
    {
        const FakeCall c = FakeSdk::instance().callsOf("kv_search_record_by_day").back();
        auto cb = reinterpret_cast<kv_status_callback>(c.pointers.at(1));
        const QByteArray json = o.isEmpty() ? QByteArray("{}") : QJsonDocument(o).toJson();
        cb(json.constData(), c.pointers.at(2));
        QCoreApplication::processEvents();
    }
    void playStatus(const char *status)
    {
        const QByteArray json = QJsonDocument(QJsonObject{{"channel", 0}, {"status", status}}).toJson();
        playCallback(json.constData(), playUser);
        QCoreApplication::processEvents();
    }
    // Opens instant playback on the first window of `page` with records in
    // its window and the search ended 3 s after it started.
    simpPlayback *playWithRecords(KvPreview &page, QTime &clock)
    {
        PreviewVideoFrame *cell = page.grid()->windows()[0];
        cell->startPlayback();
        settleWorker();
        simpPlayback *pb = PreviewVideoFrame::m_simpePlayback;
        if (!pb || FakeSdk::instance().count("kv_search_record_by_day") == 0)
            return nullptr;
        const QJsonObject asked = searchAsked();
        const QDateTime begin = QDateTime::fromString(asked.value("begin time").toString(), "yyyy-MM-dd hh:mm:ss");
        searchReply({{"time", wall(begin) + " - " +
                                  wall(begin.addSecs(120))}});
        clock = clock.addSecs(3);
        searchReply({});
        return pb;
    }
    // Shows the page with channel 0 of a one-channel device playing live in
    // its first window.
    DeviceIteminfo *showOneChannel(KvPreview &page, kvChannelData **channel = nullptr)
    {
        page.resize(1000, 700);
        page.show();
        DeviceIteminfo *dev = addDevice(1, 4, 1);
        kvChannelData *ch = addChannel(dev, 0);
        page.grid()->openChannel(ch);
        settleWorker();
        if (channel)
            *channel = ch;
        return dev;
    }
    static QJsonObject searchAsked()
    {
        return QJsonDocument::fromJson(
                   QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_search_record_by_day").back().texts.at(0)))
            .object();
    }
    kv_status_callback playCallback = nullptr;
    void *playUser = nullptr;
    kv_draw_callback playDraw = nullptr;
    QJsonObject playJson;
    std::intptr_t nextPlay = 0x7000;
};

TEST_F(InstantPlayback, plays_a_scripted_day_and_returns_to_live)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    showOneChannel(page);
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    ASSERT_TRUE(cell->video()->isPlaying());
    const size_t previewsBefore = starts().size();

    cell->startPlayback();
    settleWorker();
    simpPlayback *pb = PreviewVideoFrame::m_simpePlayback;
    ASSERT_NE(pb, nullptr);
    EXPECT_FALSE(cell->video()->isPlaying());
    ASSERT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 1);
    const QJsonObject asked = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                          FakeSdk::instance().callsOf("kv_search_record_by_day")[0].texts.at(0)))
                                  .object();
    const QDateTime end = QDateTime::fromString(asked.value("end time").toString(), "yyyy-MM-dd hh:mm:ss");
    const QDateTime begin = QDateTime::fromString(asked.value("begin time").toString(), "yyyy-MM-dd hh:mm:ss");
    EXPECT_EQ(begin.secsTo(end), 600);
    // The device reads other digits as zero (the group's Persian-locale variant runs under fa_IR).
    EXPECT_TRUE(kLatinWallClock.match(asked.value("begin time").toString()).hasMatch())
        << asked.value("begin time").toString().toStdString();
    EXPECT_TRUE(kLatinWallClock.match(asked.value("end time").toString()).hasMatch());
    EXPECT_EQ(asked.value("stream type").toString(), "main stream");
    EXPECT_TRUE(cell->isPlayback(true));
    EXPECT_TRUE(page.grid()->windows()[0]->isPlayback(false));

    // Two records, one with a detail record of the session's table that the
    // widget must leave alone, then the end of the search 3 s later.
    auto span = [&](int fromMin, int toMin) {
        return wall(begin.addSecs(fromMin * 60)) + " - " +
               wall(begin.addSecs(toMin * 60));
    };
    searchReply({{"time", span(0, 2)}, {"union flag", 1}, {"rsp", 12345}});
    searchReply({{"time", span(5, 8)}});
    searchReply({{"time", "not a span"}});
    clock = clock.addSecs(3);
    searchReply({});
    ASSERT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 1);
    EXPECT_NE(pb->playHandle(), nullptr);
    EXPECT_EQ(pb->totalSeconds(), 300);
    EXPECT_EQ(pb->spans().size(), 2);
    // The player gets the records found: it goes through the time between them.
    const auto record = [&](int fromMin, int toMin) {
        return QJsonObject{{"begin time", wall(begin.addSecs(fromMin * 60))}, {"end time", wall(begin.addSecs(toMin * 60))}};
    };
    EXPECT_EQ(playJson.value("recordings").toArray(), (QJsonArray{record(0, 2), record(5, 8)}))
        << QJsonDocument(playJson).toJson().toStdString();

    // Seeking half way asks for 30 s into the second record.
    pb->Onclicked(50);
    const std::vector<FakeCall> seeks = FakeSdk::instance().callsOf("kv_seek_by_time");
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(seeks.back().texts.at(0))).object().value("curDateTime"),
                  QJsonValue(wall(begin.addSecs(330))));

    // The video comes back while the session is open: the open one is
    // stopped before a new one starts.
    pb->videoLostForVideoScreen(false);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 2);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 1);

    playStatus("file play end");
    settleWorker();
    EXPECT_EQ(pb->playHandle(), nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), 2);
    EXPECT_FALSE(cell->isPlayback(true));
    EXPECT_TRUE(cell->video()->isPlaying());
    EXPECT_EQ(starts().size(), previewsBefore + 1);
}

// What the play session tells after a seek or an open: a seek the device
// refused while play goes on where it was keeps the play; one after which
// nothing plays, a seek the session could not even ask for, and a stream the
// device did not open (two opens failed in a row; one alone, or two with a
// success between, pass) stop it, each told with its own text: the cell is
// not left black as if it played.
TEST_F(InstantPlayback, a_refused_seek_or_a_stream_that_did_not_open_is_told_and_only_a_play_that_goes_on_keeps_playing)
{
    struct Row {
        const char *what;
        std::vector<const char *> statuses;
        int seekResult; // the seek's own result when the row seeks first, else 0
        int text;       // 0: nothing told
        bool playsOn;
    };
    const Row rows[] = {
        {"refused, play goes on", {KV_STATUS_SEEK_REFUSED}, 0, 4527, true},
        {"refused, play ended", {KV_STATUS_SEEK_REFUSED_ENDED}, 0, 4640, false},
        {"no stream to seek from", {}, -1, 4640, false},
        {"two failed opens", {"open stream failed", "open stream failed"}, 0, 4641, false},
        {"one failed open", {"open stream failed"}, 0, 0, true},
        {"a success between", {"open stream failed", "open stream success", "open stream failed"}, 0, 0, true},
    };
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    showOneChannel(page);
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        simpPlayback *pb = playWithRecords(page, clock);
        ASSERT_NE(pb, nullptr);
        ASSERT_NE(pb->playHandle(), nullptr);
        clearMessage();
        const size_t stops = FakeSdk::instance().count("kv_stop_playback");
        if (row.seekResult != 0) {
            FakeSdk::instance().answerWith("kv_seek_by_time", row.seekResult);
            pb->Onclicked(50);
            FakeSdk::instance().answerWith("kv_seek_by_time", 0);
        }
        for (const char *s : row.statuses)
            playStatus(s);
        settleWorker();
        if (row.text == 0)
            EXPECT_TRUE(lastMessage().isEmpty()) << lastMessage().toStdString();
        else
            EXPECT_EQ(lastMessage(), LoadStringFromID(row.text));
        if (row.text != 0 && Msg() && Msg()->popup())
            kvtest::savePicture(Msg()->popup()->grab().toImage(),
                                QStringLiteral("instant_playback_notice_%1.png").arg(row.text));
        EXPECT_EQ(pb->playHandle() != nullptr, row.playsOn);
        EXPECT_EQ(pb->isPlaying(nullptr), row.playsOn);
        EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), stops + (row.playsOn ? 0 : 1));
        // The cell stays on the stopped playback until the operator goes back.
        EXPECT_TRUE(pb->isVisible());
        cell->restorePreviewSlot();
        settleWorker();
        EXPECT_TRUE(cell->video()->isPlaying());
    }
}

TEST_F(InstantPlayback, no_record_within_the_watchdog_goes_back_to_live_and_says_so)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    cell->startPlayback();
    simpPlayback *pb = PreviewVideoFrame::m_simpePlayback;
    ASSERT_NE(pb, nullptr);
    clearMessage();
    clock = clock.addSecs(6);
    pb->OnTimer(); // still searching
    EXPECT_TRUE(cell->isPlayback(true));
    clock = clock.addSecs(10);
    pb->OnTimer();
    settleWorker();
    EXPECT_EQ(lastMessage(), LoadStringFromID(simpPlayback::kMsgNoRecord));
    EXPECT_TRUE(cell->video()->isPlaying());
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 0);
}

// The sound of an instant playback follows the selection: selecting another
// window turns it off and keeps it in mind, selecting the playing window
// again turns it back on; a sound that was off stays off.
TEST_F(InstantPlayback, its_sound_is_off_while_another_window_is_selected)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    page.resize(1000, 700);
    page.show();
    DeviceIteminfo *dev = addDevice(1, 4, 2);
    page.grid()->openChannel(addChannel(dev, 0));
    page.grid()->openChannel(addChannel(dev, 1));
    settleWorker();
    ASSERT_GE(page.grid()->windows().size(), 2);
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    PreviewVideoFrame *other = page.grid()->windows()[1];
    auto select = [](PreviewVideoFrame *w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    };
    select(cell);
    cell->startPlayback();
    settleWorker();
    const QDateTime begin = QDateTime::fromString(
        QJsonDocument::fromJson(
            QByteArray::fromStdString(FakeSdk::instance().callsOf("kv_search_record_by_day").at(0).texts.at(0)))
            .object()
            .value("begin time")
            .toString(),
        "yyyy-MM-dd hh:mm:ss");
    searchReply({{"time", wall(begin) + " - " +
                              wall(begin.addSecs(120))}});
    clock = clock.addSecs(3);
    searchReply({});
    ASSERT_TRUE(cell->isPlayback(true));
    ASSERT_NE(PreviewVideoFrame::m_simpePlayback->playHandle(), nullptr);
    cell->setPlaybackSound(); // the operator's sound button
    ASSERT_TRUE(cell->isOpenPlaybackSound());
    const int closes = FakeSdk::instance().count("kv_close_sound");

    select(other);
    EXPECT_EQ(page.grid()->selectedVideo(), other);
    EXPECT_FALSE(cell->isOpenPlaybackSound());
    EXPECT_TRUE(cell->m_bPlaybackSoundWasOn);
    EXPECT_GT(FakeSdk::instance().count("kv_close_sound"), closes);
    select(cell);
    EXPECT_EQ(page.grid()->selectedVideo(), cell);
    EXPECT_TRUE(cell->isOpenPlaybackSound());

    // Turned off by the operator: it stays off across selections.
    cell->setPlaybackSound();
    ASSERT_FALSE(cell->isOpenPlaybackSound());
    select(other);
    EXPECT_FALSE(cell->m_bPlaybackSoundWasOn);
    select(cell);
    EXPECT_FALSE(cell->isOpenPlaybackSound());
}

TEST_F(InstantPlayback, control_bar_during_cruise_does_not_start_it)
{
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    page.grid()->controlBar()->m_bCruiseRunning = true;
    page.grid()->controlBar()->OnPlaybackBtnClick();
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), 0);
}

// The edition decides the stream of the search and the player's strategy
// of the play request, and both reach the device session as sent.
TEST_F(InstantPlayback, the_edition_chooses_the_search_stream_and_the_play_strategy)
{
    struct Row {
        const char *name;
        bool tolva, denvar, taskel, plessar;
        int aiStream;
        const char *stream;
        int strategy;
    };
    const Row rows[] = {
        {"tolva_with_ai_sub_stream", true, false, false, false, 1, "sub stream", 0},
        {"tolva_without", true, false, false, false, 0, "main stream", 0},
        {"other_edition_ai_stream_ignored", false, false, false, false, 1, "main stream", 0},
        {"denvar", false, true, true, false, 0, "main stream", 1},
        {"taskel", false, false, true, false, 0, "main stream", 2},
        {"plessar", false, false, false, true, 0, "main stream", 2},
    };
    KvAppSettings *set = KvAppSettings::instance();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        set->isTolva = r.tolva;
        set->isDenvar = r.denvar;
        set->isTaskelEdition = r.taskel;
        set->isPlessarEdition = r.plessar;
        QTime clock(10, 0, 0);
        simpPlayback::setClock([&] { return clock; });
        {
            KvPreview page;
            DeviceIteminfo *dev = addDevice(quint64(&r - rows) + 1, 4, 1);
            dev->m_aiPlaybackStreamType = r.aiStream;
            page.grid()->openChannel(addChannel(dev, 0));
            settleWorker();
            simpPlayback *pb = playWithRecords(page, clock);
            ASSERT_NE(pb, nullptr);
            EXPECT_EQ(searchAsked().value("stream type").toString(), QString::fromLatin1(r.stream));
            ASSERT_NE(pb->playHandle(), nullptr);
            EXPECT_EQ(playJson.value("strategy").toInt(-1), r.strategy);
            EXPECT_EQ(playJson.value("stream type").toString(), QStringLiteral("main stream"));
            pb->stopPlayback();
        }
    }
    set->isTolva = set->isDenvar = set->isTaskelEdition = set->isPlessarEdition = false;
}

// The player draws into the widget only while a session renders; the
// channel's video state and its device's logout reach the widget, and the
// player's reset request reaches the session through the draw report.
TEST_F(InstantPlayback, follows_the_channel_the_device_and_the_player)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    kvChannelData *ch = nullptr;
    DeviceIteminfo *dev = showOneChannel(page, &ch);
    simpPlayback *pb = playWithRecords(page, clock);
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(pb->playHandle(), nullptr);
    EXPECT_FALSE(pb->videoWidget()->isRenderBySdk()) << "the line's own player says when it renders";
    playStatus("render picture");
    EXPECT_TRUE(pb->videoWidget()->isRenderBySdk());

    // A report without a reset asks nothing; message 2 resets the player.
    ASSERT_NE(playDraw, nullptr);
    unsigned char info[8] = {1};
    playDraw(info, playUser);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 0);
    info[0] = 2;
    playDraw(info, playUser);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
    playDraw(nullptr, playUser);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);

    // Video lost: the playback pauses; back: a new session.
    const int modes = FakeSdk::instance().count("kv_set_play_mode");
    emit ch->videoState(true);
    EXPECT_EQ(FakeSdk::instance().count("kv_set_play_mode"), modes + 1);
    EXPECT_EQ(pb->playState(), simpPlayback::kStatePaused);
    emit ch->videoState(false);
    EXPECT_EQ(FakeSdk::instance().count("kv_start_remote_playback"), 2);

    // Another device's logout changes nothing; this one's stops it.
    const int stops = FakeSdk::instance().count("kv_stop_playback");
    emit dev->DevLogout(qulonglong(dev->m_id) + 1, -1);
    EXPECT_NE(pb->playHandle(), nullptr);
    emit dev->DevLogout(qulonglong(dev->m_id), -1);
    EXPECT_EQ(pb->playHandle(), nullptr);
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_playback"), stops + 1);
    EXPECT_FALSE(pb->videoWidget()->isRenderBySdk());
    // The draw report of a session that is gone reaches nobody.
    playDraw(info, playUser);
    QCoreApplication::processEvents();
    EXPECT_EQ(FakeSdk::instance().count("kv_play_reset"), 1);
}

// Every preview stopped while a cell plays back takes the cell's channel;
// leaving playback then shows the cell's empty window, not a blank cell.
TEST_F(InstantPlayback, a_cell_that_lost_its_channel_shows_its_window_again)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    showOneChannel(page);
    PreviewVideoFrame *cell = page.grid()->windows()[0];
    simpPlayback *pb = playWithRecords(page, clock);
    ASSERT_NE(pb, nullptr);
    ASSERT_FALSE(cell->video()->isVisible());
    const size_t previewsBefore = starts().size();

    page.grid()->stopAllPreview();
    ASSERT_EQ(cell->channel(), nullptr);
    pb->returnButton()->click();
    settleWorker();
    EXPECT_FALSE(cell->isPlayback(true));
    EXPECT_FALSE(pb->isVisible());
    EXPECT_TRUE(cell->video()->isVisible());
    EXPECT_EQ(cell->video()->geometry(), QRect(1, 1, cell->width() - 2, cell->height() - 2));
    EXPECT_FALSE(cell->video()->isPlaying());
    EXPECT_EQ(starts().size(), previewsBefore) << "nothing to preview";
    EXPECT_EQ(page.grid()->selectedVideo(), cell);
}

TEST_F(InstantPlayback, another_makers_player_renders_at_once)
{
    QTime clock(10, 0, 0);
    simpPlayback::setClock([&] { return clock; });
    KvPreview page;
    DeviceIteminfo *dev = addDevice(1, 4, 1);
    page.grid()->openChannel(addChannel(dev, 0));
    settleWorker();
    dev->m_factoryType = 3;
    simpPlayback *pb = playWithRecords(page, clock);
    ASSERT_NE(pb, nullptr);
    ASSERT_NE(pb->playHandle(), nullptr);
    EXPECT_TRUE(pb->videoWidget()->isRenderBySdk());
}

} // namespace
