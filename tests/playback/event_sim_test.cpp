// The event tab end to end: the device object logged in to the simulated
// recorder through the real session layer searches two channels of one day
// over the media port; the rows carry each recording's record and disk event
// ids and lock state, and a lock of all rows through the device role of
// http_peers.py changes exactly the rows the device accepted, also where
// two channels share a record id. Rows saved through the event download
// dialog become tasks of the backup page that download each recording to
// an MP4 file (ffprobe counts its frames).
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "KvDialogRunner.h"
#include "KvEventDownloadWidget.h"
#include "Widget_Playback_Fisheye.h"
#include "Widget_Playback_Video.h"
#include "KvPBDownloadFileModel.h"
#include "kvPlayVideoBackupWidget.h"
#include "ops_test_util.h"
#include "KvDateTimeEdit.h"
#include "KvEventPlayBack.h"
#include "KvClientSvgPushBtn.h"
#include "KvShownMessage.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"
#include "PlaybackDeviceFixture.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "RecorderSim.h"
#include "Widget_Event_Playback.h"
#include "WrapperTestDevice.h"
#include "httpObj.h"
#include "kvDevThread.h"
#include "kvPBBackupRecordModel.h"

#include <QNetworkAccessManager>
#include <QRadioButton>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Both fixtures stack a recording catalogue, the simulated device, a logged-in session with two
// channels and a Widget_Event_Playback that takes its channels from a source function. Pieces set
// through static setters, such as the message helper and the tree environment, are installed
// before the login and cleared after the page and the session are gone. A test starts a search,
// waits for the search button to come back, then works on the rows through the model, the buttons
// or OperateRes. Where a dialog would wait for a user, a runner set with setDialogRunner acts in
// its place.
KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

constexpr int kEventSimWaitMs = 20000;

// The third argument is a length, not an end: recording(8, 15, 30, ...) runs from 08:15 to 08:45.
// Times are built as UTC, and the tests expect the rows to show the same clock times unchanged.
devsim::Recording recording(int hour, int minute, int minutes, std::uint32_t recordId, std::uint32_t diskEventId,
                            bool locked)
{
    devsim::Recording r;
    r.begin_s = devsim::utc_seconds(2024, 3, 5, hour, minute);
    r.end_s = r.begin_s + minutes * 60;
    r.types = 4;
    r.size_bytes = 4096;
    r.new_type = "md";
    r.record_id = recordId;
    r.disk_event_id = diskEventId;
    r.locked = locked;
    return r;
}

class EventSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        kvhttp::setSharedManager(&manager);
        // Record 5 is on both channels, on different disk events.
        catalog.add(0, recording(8, 0, 30, 5, 7, false));
        catalog.add(1, recording(8, 15, 30, 5, 8, false));
        catalog.add(1, recording(10, 0, 20, 6, 8, true));
        catalog.install(device.sim());
        ASSERT_TRUE(sim.login(device, 2, kEventSimWaitMs));
        // sim keeps the ownership, so this entry is good only until sim.dev.reset() in TearDown.
        env.devs[1] = sim.dev.get();
        // The peer is told to refuse record 6, the one the catalogue already holds as locked. Its
        // log file is what the lock test reads back to see the request that was sent.
        const quint16 port = pbtest::startDevicePeer(
            peer, {QStringLiteral("--log"), dir.filePath("requests.log"), QStringLiteral("--lock-refuse"), QStringLiteral("6")},
            kEventSimWaitMs);
        ASSERT_NE(port, 0);
        pbtest::attachHttpPeer(sim.dev.get(), port);
        page = std::make_unique<Widget_Event_Playback>();
        // The source lends raw pointers out of sim.channels, so the page has to be destroyed
        // before that list is cleared.
        page->setCheckedChannelSource([this] { return QList<kvChannelData *>{sim.channels[0].get(), sim.channels[1].get()}; });
        page->startField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)));
        page->endField()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    }
    void TearDown() override
    {
        // The page goes first, while its channels, the device and the installed helpers still
        // exist.
        page.reset();
        pbtest::stopPeer(peer, kEventSimWaitMs);
        // A fatal failure in SetUp skips the test body but still runs TearDown, so there may be no
        // device here.
        if (sim.dev)
            pbtest::detachHttpPeer(sim.dev.get());
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        // Handles events already posted to this thread before the channels and the device they may
        // refer to are released.
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        // The three installed pointers lead to members of this fixture, which gtest destroys after
        // each test; clearing them keeps the next test from meeting dangling ones.
        kvhttp::setSharedManager(nullptr);
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    QTemporaryDir dir;
    Model_MsgHelper helper;
    pvtest::Env env;
    QNetworkAccessManager manager;
    QProcess peer;
    // Declared before catalog, sim and page, so it is destroyed after them.
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(2)};
    devsim::RecorderCatalog catalog;
    pvsim::SimDevice sim;
    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventSim, two_channels_listed_with_their_ids_and_locked_as_the_device_accepts)
{
    page->searchRecFilesByDay();
    // The enabled button counts as the end of the search, which relies on searchRecFilesByDay
    // disabling it before it returns.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->searchButton()->isEnabled(); }, kEventSimWaitMs));
    const QList<recordInfo> &rows = page->results();
    ASSERT_EQ(rows.size(), 3);
    // No single id names a row: rows 0 and 1 share record 5, rows 1 and 2 share disk event 8. Only
    // the pair tells them apart, so a change matched on one id would touch a wrong row. The same
    // table serves for the request records below.
    struct Row {
        int channel;
        const char *start;
        int recordId;
        int diskEventId;
        bool lock;
    } expected[] = {{0, "08:00:00", 5, 7, false}, {1, "08:15:00", 5, 8, false}, {1, "10:00:00", 6, 8, true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].channel, expected[i].channel);
        EXPECT_EQ(rows[i].startTimeText, expected[i].start);
        EXPECT_EQ(rows[i].recordId, expected[i].recordId);
        EXPECT_EQ(rows[i].diskEventId, expected[i].diskEventId);
        EXPECT_EQ(rows[i].lock, expected[i].lock);
    }

    // Lock all: the device refuses record 6 (already locked, stays so).
    page->model()->changeSubCheckBox(Qt::Checked);
    // Takes any message shown so far, so that the wait below can end only on the one the lock
    // brings.
    kvtest::takeShownMessage(helper);
    page->lockButton()->click();
    QString shown;
    ASSERT_TRUE(kvtest::waitUntil([&] {
        shown = kvtest::takeShownMessage(helper);
        return !shown.isEmpty();
    }, kEventSimWaitMs));
    EXPECT_EQ(shown, LoadStringFromID(2502));
    const QList<QJsonObject> sent = pbtest::peerRequests(dir.filePath("requests.log"), "/API/Playback/SearchRecord/Set");
    // One request carries the rows of both channels, the already locked one included: the refusal
    // is the device's, not a filter in the page.
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray records = sent[0].value("record").toArray();
    ASSERT_EQ(records.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].toObject().value("record_id").toInt(), expected[i].recordId) << i;
        EXPECT_EQ(records[i].toObject().value("disk_event_id").toInt(), expected[i].diskEventId) << i;
    }
    // Row 2 passes here because it was locked from the start; only the unlock below shows that a
    // refusal leaves a row alone.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(page->results()[i].lock) << i;

    // Unlock all: the refused record 6 stays locked, the others open.
    page->model()->changeSubCheckBox(Qt::Checked);
    page->unlockButton()->click();
    // Row 2 must not change, so there is nothing to wait for on it. It is read once the other two
    // have opened.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->results()[0].lock && !page->results()[1].lock; },
                                  kEventSimWaitMs));
    EXPECT_TRUE(page->results()[2].lock);
    // The model behind the table must agree with the page's results, for the refused row as for an
    // accepted one.
    EXPECT_TRUE(page->model()->getCurRowInfo(2).lock);
    EXPECT_FALSE(page->model()->getCurRowInfo(1).lock);
}

// A listed row plays in the pop-up playback window, which finds the row's
// recording through the same session layer and then runs in the page's
// modal dialog.
TEST_F(EventSim, a_row_plays_in_the_popup_window)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->searchButton()->isEnabled(); }, kEventSimWaitMs));
    ASSERT_EQ(page->results().size(), 3);
    // -1 means the runner has not met a playback window yet, which keeps that apart from a window
    // that found 0 files.
    int found = -1;
    kvChannelData *playing = nullptr;
    // Reads the window while the dialog exists and returns at once, so no modal loop blocks the
    // test.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (auto *w = dialog->findChild<Widget_Playback_Fisheye *>()) {
            found = w->foundFiles().size();
            playing = w->video()->getChannel();
        }
        return int(ResultCancelled);
    });
    // The arguments are row and column; column 8 is the play button.
    page->OperateRes(1, 8); // channel 1, 08:15-08:45
    ASSERT_TRUE(kvtest::waitUntil([&] { return found >= 0; }, kEventSimWaitMs));
    kvwidgets::setDialogRunner(nullptr);
    // Only the row's own recording is found, not the one at 10:00 on the same channel.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(playing, sim.channels[1].get());
}

// A day of one recording (the fixture twice, from 10:15:00) that the device
// lists on every channel searched and downloads by its entry.
class EventBackupSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_MsgHelper::setInstance(&helper);
        kvTreeEnv::install(&env);
        dl.script({rec});
        // The catalogue lists the recording on both channels; a download
        // names it by its end time.
        devsim::Recording r;
        r.begin_s = std::int64_t(devsim::fixture_base_time_us / 1000000);
        r.end_s = r.begin_s + 60;
        r.types = 4;
        r.size_bytes = 4096;
        r.new_type = "md";
        catalog.add(0, r);
        catalog.add(1, r);
        catalog.install(device.sim());
        ASSERT_TRUE(sim.login(device, 2, kEventSimWaitMs));
        env.devs[1] = sim.dev.get();
        page = std::make_unique<Widget_Event_Playback>();
        page->setCheckedChannelSource([this] { return QList<kvChannelData *>{sim.channels[0].get(), sim.channels[1].get()}; });
        // The date is taken in UTC because local time could move it: 10:15 UTC is already the next
        // day in a zone 14 hours ahead.
        const QDateTime day = QDateTime::fromSecsSinceEpoch(qint64(devsim::fixture_base_time_us / 1000000), Qt::UTC);
        page->startField()->setDateTime(QDateTime(day.date(), QTime(0, 0, 0)));
        page->endField()->setDateTime(QDateTime(day.date(), QTime(23, 59, 59)));
    }
    void TearDown() override
    {
        // Also covers a test that an ASSERT ended early; the runner captures the fixture and must
        // not outlive it.
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        dl.stop();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        kvTreeEnv::install(nullptr);
        Model_MsgHelper::setInstance(nullptr);
    }

    QTemporaryDir dir;
    Model_MsgHelper helper;
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(2)};
    devsim::DownloadDevice dl{device.sim()};
    devsim::RecorderCatalog catalog;
    // Its frame count is what each downloaded file is measured against.
    const devsim::DownloadRecording rec = kvwraptest::recording(2);
    pvsim::SimDevice sim;
    std::unique_ptr<Widget_Event_Playback> page;
};

TEST_F(EventBackupSim, two_saved_rows_download_to_mp4_files)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->searchButton()->isEnabled(); }, kEventSimWaitMs));
    ASSERT_EQ(page->results().size(), 2);
    page->model()->changeSubCheckBox(Qt::Checked);
    // Fills in the download dialog as a user would; without the expected content it cancels, and
    // no tasks should follow.
    kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
        auto *content = dialog->findChild<KvEventDownloadWidget *>();
        if (!content)
            return int(ResultCancelled);
        content->setTargetFolder(dir.path());
        content->mp4Radio()->setChecked(true);
        content->btnDownLoadOk();
        return int(ResultAccepted);
    });
    kvPlayVideoBackupWidget backup;
    // With backup as the context object, the connection ends when that local widget is destroyed.
    QObject::connect(page.get(), &Widget_Event_Playback::SendBackupRecordSig, &backup,
                     [&backup](QMultiMap<kvChannelData *, recordInfo> records, bool remote, bool encrypt) {
                         backup.addEventBackup(Widget_Event_Playback::toBackupRecords(records), remote, encrypt);
                     });
    page->saveRecords();
    // No wait is needed: page and backup live on the same thread, so the slot runs inside
    // saveRecords.
    ASSERT_EQ(backup.model()->tasks().size(), 2);
    // A task that ends in any state but Finished makes this wait run out and fail the test.
    ASSERT_TRUE(kvtest::waitUntil([&] {
        for (auto *task : backup.model()->tasks())
            if (task->status != Finished)
                return false;
        return true;
    }, 60000));
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
    // Both rows cover the same minute on different channels, so two files also prove that their
    // names do not collide.
    ASSERT_EQ(files.size(), 2);
    for (const QString &name : files)
        EXPECT_EQ(opstest::probe(dir.filePath(name).toStdString()), "h264," + std::to_string(rec.frames.size()))
            << name.toStdString();
    // One request per row, although both name the same recording.
    EXPECT_EQ(dl.requests().size(), 2u);
}

} // namespace
