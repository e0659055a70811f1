// A plate capture played end to end: the plate device of the tree answers
// the capture search over HTTP (the device role of http_peers.py) and holds
// a media-port session, logged in through the real wrapper and network SDK
// to the simulated device, whose recordings the playback searches. The page
// finds the capture; its playback asks the device's day search around the
// capture's time, finds exactly the recording around it and runs it in the
// page's playback dialog, whose window gets the decoded pictures of the
// device's stream.
#include "DeviceIteminfo.h"
#include "License_Plate_Dection.h"
#include "MediaRecorderAids.h"
#include "PlateSearchAids.h"
#include "PlaybackDialogAids.h"
#include "RecorderSim.h"
#include "SessionE2eFixture.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace platesearch;

namespace {

// The first capture of `captures` (channel 0), as the device's clock has it.
QDateTime firstCaptureAt()
{
    return QDateTime::fromSecsSinceEpoch(qint64(captures(1).at(0).toObject().value("StartTime").toDouble()), Qt::UTC);
}

class PlateCaptureMedia : public kve2e::SessionE2e {
protected:
    void SetUp() override
    {
        SessionE2e::SetUp();
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        ASSERT_TRUE(dir.isValid());
        // Channel 0 recorded around the capture and that evening; channel 1
        // recorded at the capture's time too.
        const QDateTime at = firstCaptureAt();
        recordings.add(0, aitest::scheduledRecording(at.addSecs(-10 * 60), 20));
        recordings.add(0, aitest::scheduledRecording(at.addSecs(9 * 3600), 10));
        recordings.add(1, aitest::scheduledRecording(at.addSecs(-10 * 60), 20));
        recordings.install(device.sim());
        ASSERT_TRUE(login()) << device.status().joined();

        tree = std::make_unique<PlateTree>();
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        peer = std::make_unique<Peer>(dir.path(), QStringLiteral("a"));
        ASSERT_GT(peer->port, 0);
        aitest::openHttpSession(tree->a, peer->port);
        QObject::connect(tree->a->m_httpObj, &httpObj::httpRespWithParam, tree->a,
                         &DeviceIteminfo::recHttpRespWithParam);
        // The device object takes the media session (and ends it).
        tree->a->m_conn = dev;
        dev = nullptr;
        page = std::make_unique<License_Plate_Dection>();
        page->resize(1153, 753);
        page->show();
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        peer.reset();
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        SessionE2e::TearDown();
    }

    // Searches the three captures (channels 0, 1 and 2): true once their
    // page shows.
    bool searchThree()
    {
        writeJson(peer->catalogue, {{"captures", captures(3)}, {"capture_knobs", QJsonObject{}}});
        for (quint64 ch : {101, 102, 103})
            tree->mark(ch, 2);
        page->form().searchButton->click();
        return waitFor([&] { return tileIds(page->form().tiles).size() == 3 && page->outstanding() == 0; });
    }

    using Played = aitest::PlaybackSeen;
    // Searches the three captures, then plays capture `n` from the page's
    // play button: what the playback dialog showed.
    Played play(int n)
    {
        Played out;
        if (!searchThree()) {
            ADD_FAILURE() << "the search showed no page";
            return out;
        }
        const int searchesBefore = recordings.searches();
        aitest::watchPlaybackDialogs(
            out, [](Dialog_Base *frame) { EXPECT_EQ(License_Plate_Dection::s_lpdDialog, frame); });
        emit page->form().tiles->picClickReq(QVariant(uuid(n)));
        page->form().playButton->click();
        // The window of a playback that found nothing goes away unseen.
        waitFor([&] {
            return out.runs == 1 || (recordings.searches() > searchesBefore &&
                                     page->findChildren<Widget_Playback_Fisheye *>().isEmpty());
        });
        out.searches = recordings.searches() - searchesBefore;
        return out;
    }

    // Pictures the renderer was given for a native window.
    std::vector<kv::RecordedPicture> picturesOf(void *window) const { return aitest::picturesOf(renderers, window); }

    QTemporaryDir dir;
    devsim::RecorderCatalog recordings;
    std::unique_ptr<PlateTree> tree;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<License_Plate_Dection> page;
};

} // namespace

TEST_F(PlateCaptureMedia, a_found_capture_plays_the_recording_around_it_on_its_channel)
{
    // The device's times are wall-clock times: the recording is listed as
    // the device has it.
    const QString begins = firstCaptureAt().addSecs(-10 * 60).toString(QStringLiteral("hh:mm:ss"));
    for (int n : {0, 1}) {
        const Played p = play(n);
        ASSERT_EQ(p.runs, 1) << n;
        EXPECT_EQ(p.title, LoadStringFromID(422));
        EXPECT_GE(p.searches, 1);
        ASSERT_EQ(p.found.size(), 1) << n << ": " << p.found.join(", ").toStdString();
        EXPECT_TRUE(p.found.first().contains(begins)) << p.found.first().toStdString() << " " << begins.toStdString();
        ASSERT_NE(p.channel, nullptr);
        EXPECT_EQ(p.channel->getNO(), quint64(n));
        EXPECT_EQ(p.channel->getDevice(), tree->a);
        EXPECT_EQ(License_Plate_Dection::s_lpdDialog, nullptr);
    }
}

TEST_F(PlateCaptureMedia, a_playback_opened_while_another_runs_leaves_neither_dialog_behind)
{
    // The page goes on handling replies while a playback dialog runs, so a
    // second play can open its dialog inside the first. Each dialog, once
    // closed, is destroyed with its window: the first one must not stay
    // behind (with its stream) because the static named the second.
    ASSERT_TRUE(searchThree());

    QList<QPointer<Dialog_Base>> frames;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        frames << frame;
        EXPECT_EQ(License_Plate_Dection::s_lpdDialog, frame);
        if (frames.size() == 1) {
            emit page->form().tiles->picClickReq(QVariant(uuid(1)));
            page->form().playButton->click();
            EXPECT_TRUE(waitFor([&] { return frames.size() == 2 && frames.at(1).isNull(); }));
        }
        return int(ResultCancelled);
    });
    emit page->form().tiles->picClickReq(QVariant(uuid(0)));
    page->form().playButton->click();
    ASSERT_TRUE(waitFor([&] { return frames.size() == 2; }));
    EXPECT_TRUE(frames.at(0).isNull());
    EXPECT_TRUE(frames.at(1).isNull());
    EXPECT_EQ(License_Plate_Dection::s_lpdDialog, nullptr);
    EXPECT_TRUE(page->findChildren<Widget_Playback_Fisheye *>().isEmpty());
}

TEST_F(PlateCaptureMedia, a_page_that_goes_while_its_playback_runs_takes_the_dialog_with_it)
{
    // The page's destructor destroys the dialog that still runs; the run
    // must not touch that dialog again when its loop returns.
    ASSERT_TRUE(searchThree());

    QPointer<Dialog_Base> frame;
    QPointer<Widget_Playback_Fisheye> window;
    kvwidgets::setDialogRunner([&](Dialog_Base *running) {
        frame = running;
        window = running->findChild<Widget_Playback_Fisheye *>();
        EXPECT_EQ(License_Plate_Dection::s_lpdDialog, running);
        page.reset();
        return int(ResultCancelled);
    });
    emit page->form().tiles->picClickReq(QVariant(uuid(0)));
    page->form().playButton->click();
    ASSERT_TRUE(waitFor([&] { return !page; }));
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(License_Plate_Dection::s_lpdDialog, nullptr);
}

TEST_F(PlateCaptureMedia, a_capture_without_a_recording_opens_no_playback)
{
    clearNotice();
    const Played p = play(2);
    EXPECT_GE(p.searches, 1);
    EXPECT_EQ(lastNotice(), LoadStringFromID(151)); // nothing found
    EXPECT_EQ(p.runs, 0);
    EXPECT_TRUE(page->findChildren<Widget_Playback_Fisheye *>().isEmpty());
    EXPECT_EQ(License_Plate_Dection::s_lpdDialog, nullptr);
}

TEST_F(PlateCaptureMedia, the_playback_dialog_shows_the_pictures_of_the_recording_around_the_capture)
{
    // The device streams its 25 fps test pattern from where the player opens.
    const auto pattern = devsim::load_video_fixture(devsim::fixture_path("playback_25fps.h264"), false, 320, 240);
    ASSERT_FALSE(pattern.empty());
    media.script_playback(pattern);
    media.set_playback_timing(40000, 10000);

    ASSERT_TRUE(searchThree());

    int runs = 0;
    std::vector<kv::RecordedPicture> shown;
    void *played = nullptr;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        auto *w = frame->findChild<Widget_Playback_Fisheye *>();
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(ResultCancelled);
        frame->show();
        void *window = reinterpret_cast<void *>(w->video()->videoView()->winId());
        played = w->getPlayID();
        // Several pictures, so that the stream goes on past its first one.
        waitFor([&] { return picturesOf(window).size() >= 5; });
        shown = picturesOf(window);
        aitest::savePicture(frame, QStringLiteral("plate_capture_playback_dialog"));
        return int(ResultCancelled);
    });
    emit page->form().tiles->picClickReq(QVariant(uuid(0)));
    page->form().playButton->click();
    ASSERT_TRUE(waitFor([&] { return runs == 1; }));
    EXPECT_NE(played, nullptr);
    ASSERT_GE(shown.size(), 5u);

    aitest::expectTestPattern(shown.back(), QStringLiteral("plate_capture_playback_picture"));

    // The player opened the recording of the capture's channel around it.
    const auto opens = media.playback_opens();
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens.back().channel, 0u);
    const qint64 at = firstCaptureAt().toSecsSinceEpoch();
    EXPECT_LE(opens.back().begin_s, at);
    EXPECT_GE(opens.back().end_s, at);
}
