// The demo's recordings on the basic remote playback page: pictures made at
// the live size for their own recording time, so that the clock burnt into
// the picture reads the time the window's title shows.
#include "PlaybackXcbFixture.h"
#include "KvStillValue.h"
#include "RecordingPictures.h"
#include "kvPlaySecond.h"
#include "kvVendorDispatch.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace pbxcb;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
const QString kClockFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

class RecordedPicturesXcb : public PlaybackXcb {
protected:
    void SetUp() override
    {
        PlaybackXcb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        media.set_playback_pictures(devsim::recording_picture_sources(kWidth, kHeight, 25), 25);
        media.set_playback_end(
            [this](std::uint32_t channel, std::int64_t start_s) { return catalog.recording_end_at(channel, start_s); });
    }

    // Plays window 1 of the demo day's search to 08:00:03 and pauses it.
    void playThenPause(Widget_Playback_Video **out)
    {
        ASSERT_NO_FATAL_FAILURE(searchDay({channel(0)}));
        Widget_Playback_Video *w = page->window(0);
        page->playOrPause();
        ASSERT_TRUE(w->isPlaying());
        ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 3; })) << w->titleTime().toStdString();
        page->playOrPause();
        ASSERT_TRUE(wait([&] { return w->isPaused(); }));
        *out = w;
    }
    // The clock the window's picture shows now.
    QString clockShown(Widget_Playback_Video *w)
    {
        QCoreApplication::processEvents();
        return readClock(viewPicture(w));
    }
    // Waits until the window's picture shows a clock that reads as a time.
    bool waitForClockShown(Widget_Playback_Video *w, QString *clock, QDateTime *shown)
    {
        return wait([&] {
            *clock = clockShown(w);
            *shown = QDateTime::fromString(*clock, kClockFormat);
            return shown->isValid();
        });
    }

    // The video view as the display shows it, brought back to the picture's
    // own size.
    QImage viewPicture(Widget_Playback_Video *w)
    {
        QWidget *view = w->videoView();
        const QPoint o = view->mapToGlobal(QPoint(0, 0));
        XImage *img = XGetImage(m_x, DefaultRootWindow(m_x), o.x(), o.y(), unsigned(view->width()),
                                unsigned(view->height()), AllPlanes, ZPixmap);
        if (!img)
            return {};
        QImage shot(view->width(), view->height(), QImage::Format_RGB32);
        for (int j = 0; j < view->height(); ++j)
            for (int i = 0; i < view->width(); ++i)
                shot.setPixel(i, j, QRgb(XGetPixel(img, i, j)) | 0xff000000u);
        XDestroyImage(img);
        return shot.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The clock's characters read back from a picture: for each character
    // cell the glyph of the simulator's font that the lit dots match best.
    static QString readClock(const QImage &picture)
    {
        const devsim::ClockPlace at = devsim::recording_clock_place(kWidth, kHeight);
        const std::string layout = devsim::recording_clock_text(0);
        const std::string alphabet = "0123456789-: ";
        QString out;
        for (std::size_t i = 0; i < layout.size(); ++i) {
            char best = '?';
            int bestWrong = 36;
            for (char c : alphabet) {
                const std::uint8_t *rows = devsim::clock_glyph(c);
                int wrong = 0;
                for (int r = 0; r < 7; ++r)
                    for (int k = 0; k < 5; ++k) {
                        const int x = at.x + (int(i) * 6 + k) * at.dot + at.dot / 2;
                        const int y = at.y + r * at.dot + at.dot / 2;
                        const bool lit = qGray(picture.pixel(x, y)) > 128;
                        wrong += lit != ((rows[r] & (0x10 >> k)) != 0);
                    }
                if (wrong < bestWrong) {
                    bestWrong = wrong;
                    best = c;
                }
            }
            out += QLatin1Char(best);
        }
        return out;
    }
};

TEST_F(RecordedPicturesXcb, a_paused_recording_shows_the_recording_time_of_its_title)
{
    Widget_Playback_Video *w = nullptr;
    ASSERT_NO_FATAL_FAILURE(playThenPause(&w));
    // Paused, the picture stays: its clock reads the recording's time there,
    // the second the title shows.
    QString clock;
    QDateTime shown;
    const bool read = waitForClockShown(w, &clock, &shown);
    // What the display showed when the clock could not be read.
    if (!read)
        savePage(QStringLiteral("playback_recorded_pictures_unread.png"));
    ASSERT_TRUE(read) << "picture " << clock.toStdString() << ", title " << w->titleTime().toStdString();
    const QDateTime title = QDateTime::fromString(w->titleTime(), kClockFormat);
    ASSERT_TRUE(title.isValid()) << w->titleTime().toStdString();
    EXPECT_EQ(shown, title) << clock.toStdString() << " " << w->titleTime().toStdString();
    EXPECT_GE(shown, QDateTime::fromString(QStringLiteral("2024-03-05 08:00:02"), kClockFormat)) << clock.toStdString();
    savePage(QStringLiteral("playback_recorded_pictures.png"));
}

// A pause late in a second of the recording (the picture's own time past
// the half second) holds that second's picture, and the title names that
// second too, not the next one, from the pause on. Judged on the picture
// the pause holds, wherever it landed: a pause that a busy machine lands
// past the second (or early in one, where rounding and the picture's second
// agree) still has a title that agrees with its picture, and play goes on to
// pause again, aimed by how late the last pause landed, until a pause holds
// a picture late in its second.
TEST_F(RecordedPicturesXcb, a_pause_late_in_a_second_titles_the_second_of_its_picture)
{
    ASSERT_NO_FATAL_FAILURE(searchDay({channel(0)}));
    Widget_Playback_Video *w = page->window(0);
    page->playOrPause();
    ASSERT_TRUE(w->isPlaying());
    ASSERT_TRUE(wait([&] { return playSecond(w) >= 8 * 3600 + 2; })) << w->titleTime().toStdString();
    // The player's time of the picture it draws, in milliseconds.
    const auto pictureMs = [&] { return qt_get_current_time_millisecond(VendorType(0), w->playHandle()); };
    const auto secondOf = [](unsigned long long ms) { return kvpb::secondOfPlayTime(ms).toString(kClockFormat); };
    // The title timer kept from its next tick, as between two ticks: the
    // title names an earlier second than the picture until the pause
    // titles the picture it holds (a pause waited for the tick, up to a
    // second behind the picture).
    QTimer *titleTimer = nullptr;
    for (QTimer *t : w->findChildren<QTimer *>())
        if (t->isActive() && t->interval() == 1000)
            titleTimer = t;
    ASSERT_NE(titleTimer, nullptr);
    constexpr unsigned long long kLateFrom = 600;
    constexpr unsigned long long kLateTo = 850;
    // Past the half second the rounded time names the next second.
    constexpr unsigned long long kRoundsUpFrom = 500;
    // How far past the picture seen the last pause landed.
    unsigned long long lagMs = 0;
    // The picture the pause holds: none newer comes within five of the
    // recording's picture intervals.
    const auto heldPicture = [&] { return kvtest::stillValue<unsigned long long>(pictureMs, 200, kWaitMs); };
    constexpr int kPauses = 10;
    int judged = 0;
    for (int pause = 0; pause < kPauses && judged == 0; ++pause) {
        SCOPED_TRACE(pause);
        if (pause > 0) {
            page->playOrPause();
            ASSERT_TRUE(wait([&] { return w->isPlaying() && !w->isPaused(); }));
        }
        titleTimer->stop();
        const QString before = w->titleTime();
        ASSERT_TRUE(wait([&] {
            const unsigned long long ms = pictureMs();
            const unsigned long long lands = ms + lagMs;
            return lands % 1000 >= kLateFrom && lands % 1000 < kLateTo && secondOf(ms) > before;
        })) << before.toStdString();
        const unsigned long long seen = pictureMs();
        page->playOrPause();
        ASSERT_TRUE(w->isPaused());
        // At once, before any event, and once the picture is still: the
        // title names the held picture's second.
        const QString atOnce = w->titleTime();
        const unsigned long long held = heldPicture();
        EXPECT_EQ(atOnce, secondOf(held)) << "at once, " << held;
        EXPECT_EQ(w->titleTime(), secondOf(held)) << held;
        if (held % 1000 >= kRoundsUpFrom)
            ++judged;
        lagMs = held > seen ? held - seen : 0;
    }
    EXPECT_EQ(judged, 1) << "no pause of " << kPauses << " held a picture late in its second";
    // The picture on screen shows the second the title names.
    QDateTime shown;
    QString clock;
    const bool read = waitForClockShown(w, &clock, &shown);
    ASSERT_TRUE(read) << "picture " << clock.toStdString() << ", title " << w->titleTime().toStdString();
    EXPECT_EQ(w->titleTime(), clock);
    savePage(QStringLiteral("playback_paused_late_in_a_second.png"));
}

// A seek on the time line while paused shows the picture of the new time
// and stays paused there: the clock burnt into the picture reads the time
// sought (the recording reopened there), not the one the pause held.
TEST_F(RecordedPicturesXcb, a_seek_while_paused_shows_the_picture_of_the_new_time_and_stays_paused)
{
    Widget_Playback_Video *w = nullptr;
    ASSERT_NO_FATAL_FAILURE(playThenPause(&w));
    const QString format = kClockFormat;
    const auto shownTime = [&] { return QDateTime::fromString(clockShown(w), format); };
    QDateTime held;
    ASSERT_TRUE(wait([&] { return (held = shownTime()).isValid(); }));

    const std::int64_t reopened = reopenAt(0, QTime(9, 45));
    ASSERT_NE(reopened, -1);
    // The recorder's wall-clock fields, as the picture's clock shows them.
    const QDateTime sought(kDemoDay, QDateTime::fromSecsSinceEpoch(reopened, Qt::UTC).time());
    ASSERT_EQ(sought.time().hour(), 9) << sought.toString(format).toStdString();

    QDateTime shown;
    const bool redrawn = wait([&] {
        shown = shownTime();
        return shown.isValid() && shown >= sought;
    });
    if (!redrawn)
        savePage(QStringLiteral("playback_paused_seek_unread.png"));
    EXPECT_TRUE(redrawn) << "the picture reads " << shown.toString(format).toStdString() << " after a seek to "
                         << sought.toString(format).toStdString() << " (held " << held.toString(format).toStdString()
                         << ")";
    EXPECT_LE(sought.secsTo(shown), 2) << shown.toString(format).toStdString();
    EXPECT_TRUE(w->isPaused());
    // Paused there: the picture does not go on.
    EXPECT_FALSE(kvtest::waitUntil([&] { return shownTime() > shown; }, 1500)) << shownTime().toString(format).toStdString();
    savePage(QStringLiteral("playback_paused_seek.png"));
}

} // namespace
