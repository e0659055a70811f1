// The file worker: copy (one, several, refused), conversion of a private
// record file through the real converter (ffprobe as referee), removal with
// thumbnails, and a search that outlives its busy dialog.
#include "LocalFilesFixture.h"
#include "KvTestSupport.h"

#include "FileManagementWork.h"
#include "PlayTestUtil.h"
#include "KvCustomEvent.h"
#include "KvPlayer.h"
#include "KvSmallDisk.h"
#include "RecordTestUtil.h"
#include "devBase.h"

#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Gives each test a new worker whose busy dialog is replaced by counters. Messages of the worker
// are read from m_messages, and a test that starts several jobs clears that list between them.
class FileWork : public LocalFilesFixture
{
protected:
    void SetUp() override
    {
        LocalFilesFixture::SetUp();
        m_work = std::make_unique<FileManagementWork>();
        // The busy dialog is modal; here it records its use and returns at
        // once, as when it closes by its own time limit.
        m_work->setBusyDialog({[this](QObject *, QPoint, int seconds) {
                                   ++m_busyStarts;
                                   m_busySeconds = seconds;
                               },
                               [this] { ++m_busyStops; }});
    }

    void TearDown() override
    {
        // The worker goes before the base tears down, so no job of it is left to use the folders
        // or call back into the fixture.
        m_work.reset();
        LocalFilesFixture::TearDown();
    }

    // Returns false when the time runs out. It accepts more than n messages, so a test that must
    // rule out extra ones has to check the size itself.
    bool waitMessages(int n)
    {
        return kvtest::waitUntil([&] { return m_messages.size() >= n; }, 20000);
    }

    // A file that cannot be opened gives an empty array. The sources compared in these tests have
    // content, so a missing copy still shows as a difference.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<FileManagementWork> m_work;
    // Starts and stops are counted apart, since one job may stop the dialog more than once;
    // m_busySeconds keeps the limit from the latest start.
    int m_busyStarts = 0;
    int m_busyStops = 0;
    int m_busySeconds = 0;
};

TEST_F(FileWork, one_file_copies_and_reports_its_destination)
{
    const QString src = writeFile(m_record + QStringLiteral("/a/1_1_D_C_20240305100000_1.rf"), 100);
    const QString dst = m_install.root() + QStringLiteral("/out/copy.rf");
    QDir().mkpath(QFileInfo(dst).absolutePath());
    // The last entry of the list is the destination and the ones before it are sources. The flag
    // asks for conversion.
    m_work->copyFileWorker({src, dst}, false);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_messages.first().text, dst);
    EXPECT_TRUE(m_messages.first().success);
    EXPECT_EQ(m_messages.first().kind, 1);
    EXPECT_EQ(readAll(dst), readAll(src));
    EXPECT_EQ(m_busyStarts, 1);
    EXPECT_EQ(m_busySeconds, 30);
    // At least one stop is required, not exactly one.
    EXPECT_GE(m_busyStops, 1);
    EXPECT_FALSE(m_work->isThreadRunning());
}

TEST_F(FileWork, several_sources_become_numbered_copies_and_are_never_converted)
{
    const QString a = writeFile(m_capture + QStringLiteral("/s/1.jpg"), 11);
    const QString b = writeFile(m_capture + QStringLiteral("/s/2.rf"), 22);
    const QString c = writeFile(m_capture + QStringLiteral("/s/3.avi"), 33);
    const QString out = m_install.root() + QStringLiteral("/out");
    QDir().mkpath(out);
    // Both values of the flag must give the same files: with several sources, even the .rf file is
    // copied byte for byte.
    for (const bool convert : {false, true}) {
        // The folder is emptied in each round because a copy does not overwrite; an x_1.mp4 left
        // from the first round would make the second one fail.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        m_messages.clear();
        m_work->copyFileWorker({a, b, c, out + QStringLiteral("/x.y.mp4")}, convert);
        ASSERT_TRUE(waitMessages(1));
        // The number goes between the part before the first dot and the last suffix: x.y.mp4
        // becomes x_1.mp4, x_2.mp4 and x_3.mp4. The message names the first copy.
        EXPECT_EQ(m_messages.first().text, out + QStringLiteral("/x_1.mp4"));
        // The kind follows the flag that was passed, even though nothing was converted.
        EXPECT_EQ(m_messages.first().kind, convert ? 2 : 1);
        EXPECT_EQ(readAll(out + QStringLiteral("/x_1.mp4")), readAll(a));
        EXPECT_EQ(readAll(out + QStringLiteral("/x_2.mp4")), readAll(b));
        EXPECT_EQ(readAll(out + QStringLiteral("/x_3.mp4")), readAll(c));
    }
}

TEST_F(FileWork, a_refused_copy_names_the_files_and_never_overwrites)
{
    const QString src = writeFile(m_capture + QStringLiteral("/s/1.jpg"), 11);
    // The destination is taken by a file of 5 bytes, while the source has 11, so an overwrite
    // would show in the content.
    const QString dst = writeFile(m_install.root() + QStringLiteral("/out/taken.jpg"), 5);
    m_work->copyFileWorker({src, dst}, false);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_FALSE(m_messages.first().success);
    EXPECT_TRUE(m_messages.first().text.startsWith(QStringLiteral("These files could not be copied:")));
    EXPECT_TRUE(m_messages.first().text.contains(src));
    EXPECT_EQ(readAll(dst), QByteArray(5, 'x'));

    // Of several sources, only the one whose copy failed is named.
    const QString gone = m_capture + QStringLiteral("/s/gone.jpg");
    const QString out = m_install.root() + QStringLiteral("/out2");
    QDir().mkpath(out);
    m_messages.clear();
    m_work->copyFileWorker({src, gone, out + QStringLiteral("/p.jpg")}, false);
    ASSERT_TRUE(waitMessages(1));
    // One failed source makes the whole message a failure, although the other copy was made and
    // stays in place.
    EXPECT_FALSE(m_messages.first().success);
    EXPECT_TRUE(m_messages.first().text.contains(gone));
    EXPECT_FALSE(m_messages.first().text.contains(src));
    // The first source still gets number 1; the failure of the second does not undo it.
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/p_1.jpg")));
}

TEST_F(FileWork, conversion_is_refused_while_searching_channels_outside_the_tree)
{
    const QString src = writeFile(m_record + QStringLiteral("/a/1_1_D_C_20240305100000_1.rf"), 100);
    const QString dst = m_install.root() + QStringLiteral("/b.mp4");
    // This flag alone causes the refusal. It is checked before any work starts, so there is
    // neither a destination file nor a busy dialog.
    m_work->setSearchInType(true);
    m_work->copyFileWorker({src, dst}, true);
    // No wait is needed: the refusal is reported before copyFileWorker() returns.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(614));
    EXPECT_FALSE(QFileInfo::exists(dst));
    EXPECT_EQ(m_busyStarts, 0);
}

TEST_F(FileWork, conversion_without_a_device_session_reports_failure)
{
    const QString src = writeFile(m_record + QStringLiteral("/a/1_1_D_C_20240305100000_1.rf"), 100);
    // No session resolver has been set in this test, so the worker has no device session to
    // convert with and reports the failure within the call.
    m_work->copyFileWorker({src, m_install.root() + QStringLiteral("/b.mp4")}, true);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(613));
    EXPECT_FALSE(m_messages.first().success);
    // The worker must not stay marked as converting after a failed start.
    EXPECT_FALSE(m_work->isConverting());
}

TEST_F(FileWork, a_private_record_converts_to_mp4_through_the_device_session)
{
    // The id is 4294967299, which would become 3 if it were cut to 32 bits on its way from the
    // file name to the resolver.
    const QString big = QString::number((quint64(1) << 32) + 3);
    const QString src = m_record + QStringLiteral("/a/%1_1_D_C_20240305100000_1.rf").arg(big);
    QDir().mkpath(QFileInfo(src).absolutePath());
    ASSERT_TRUE(playtest::writeH264Record(src.toStdString(), 1700000000000000ull));
    const QString dst = m_install.root() + QStringLiteral("/b.mp4");
    kvDev session(0);
    quint64 asked = 0;
    // The resolver refers to local variables, so the session and asked have to exist for as long
    // as the conversion may use them.
    m_work->setSessionResolver([&](quint64 id) -> devBase * {
        asked = id;
        return &session;
    });
    m_work->copyFileWorker({src, dst}, true);
    // The resolver is called inside copyFileWorker(), so the id can be checked before waiting for
    // the end of the conversion.
    EXPECT_EQ(asked, (quint64(1) << 32) + 3);
    ASSERT_TRUE(waitMessages(1));
    EXPECT_EQ(m_messages.first().text, dst);
    EXPECT_TRUE(m_messages.first().success);
    EXPECT_EQ(m_messages.first().kind, 2);
    EXPECT_FALSE(m_work->isConverting());

    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_name,codec_type:format=format_name"), QStringLiteral("-of"),
                 QStringLiteral("default=nw=1"), dst});
    // This is also false when ffprobe cannot be started, so a missing program fails the test here
    // and not in the text checks below.
    ASSERT_TRUE(probe.waitForFinished(kvtest::deadlineMs(30000)));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("codec_name=h264"))) << out.toStdString();
    // ffprobe names the whole family of formats, beginning with "mov,mp4", and so only this part
    // is looked for.
    EXPECT_TRUE(out.contains(QStringLiteral("format_name=mov,mp4"))) << out.toStdString();
}

// A conversion onto a disk that fills on the way: the converter stops at
// the first frame the target does not take and the worker reports the
// failure (the copy ran on and was reported as done before).
TEST_F(FileWork, a_conversion_onto_a_disk_that_fills_is_reported_as_failed)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString src = m_record + QStringLiteral("/a/5_1_D_C_20240305100000_1.rf");
    QDir().mkpath(QFileInfo(src).absolutePath());
    // Two minutes of the fixture's pictures at 25 frames a second.
    const auto pass =
        rectest::videoFrames(playtest::videoFixture("h264"), 2, 1700000000000000ull, rectest::kStep);
    ASSERT_FALSE(pass.empty());
    size_t passBytes = 0;
    for (const rectest::Frame &f : pass)
        passBytes += f.bytes.size();
    // The integer division plus one rounds the number of passes up, so there are at least 3000
    // frames, and 3000 / 25 is 120 seconds. With 50 frames in a pass it would be 3000 / 50 + 1 =
    // 61 passes, or 3050 frames. The product with passBytes turns passes into bytes.
    std::vector<rectest::Frame> frames = rectest::repeated(pass, (3000 / pass.size() + 1) * passBytes);
    qint64 bytes = 0;
    {
        void *f = KvPlayCreateRecordFile(src.toUtf8().constData());
        ASSERT_NE(f, nullptr);
        for (rectest::Frame &fr : frames) {
            KvPlayInputRecordFile(f, playtest::asFrame(fr.bytes), int(fr.bytes.size()), 0);
            bytes += qint64(fr.bytes.size());
        }
        // The record is finished here, before the conversion below reads it as its source.
        KvPlayDestroyRecordFile(f);
    }
    const QString small = m_install.root() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(small, 32LL << 20, &error)) << error.toStdString();
    // The amount is a third of the frame bytes, counted while writing. This lets the conversion
    // begin and makes the disk run full before the end.
    ASSERT_TRUE(kvtest::fillDisk(small, bytes / 3));
    kvDev session(0);
    m_work->setSessionResolver([&](quint64) -> devBase * { return &session; });
    m_work->copyFileWorker({src, small + QStringLiteral("/c.mp4")}, true);
    // Unlike a failure to start, this one comes while the conversion runs, so the test has to wait
    // for the message.
    ASSERT_TRUE(waitMessages(1));
    EXPECT_FALSE(m_messages.first().success);
    EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(613));
    EXPECT_FALSE(m_work->isConverting());
}

TEST_F(FileWork, a_conversion_reported_as_failed_is_stopped_and_reported)
{
    const QString src = m_record + QStringLiteral("/a/5_1_D_C_20240305100000_1.rf");
    QDir().mkpath(QFileInfo(src).absolutePath());
    ASSERT_TRUE(playtest::writeH264Record(src.toStdString(), 1700000000000000ull));
    kvDev session(0);
    m_work->setSessionResolver([&](quint64) -> devBase * { return &session; });
    m_work->copyFileWorker({src, m_install.root() + QStringLiteral("/c.avi")}, true);
    // The conversion must really be running here, since a failure report without one is ignored,
    // as the end of this test shows.
    ASSERT_TRUE(m_work->isConverting());
    // The converter's report without a progress value means failure; it is
    // handled before any progress already queued.
    QDevDataEvent failed(FileManagementWork::kProgressEvent, "{}", m_work.get());
    // sendEvent() calls the handler before it returns, which puts this report ahead of queued ones
    // and makes a wait needless. It does not take ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(m_work.get(), &failed);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_FALSE(m_messages.first().success);
    EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(613));
    EXPECT_FALSE(m_work->isConverting());
    // Reports still on their way after the stop show nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages.size(), 1);
    // Progress below 100 is ignored; without a running conversion nothing shows.
    m_messages.clear();
    // postEvent() takes ownership and deletes the event after delivery, so these events must be
    // created with new, unlike the one sent above.
    QCoreApplication::postEvent(m_work.get(),
                                new QDevDataEvent(FileManagementWork::kProgressEvent, "{\"progress\":40}", m_work.get()));
    QCoreApplication::postEvent(m_work.get(), new QDevDataEvent(FileManagementWork::kProgressEvent, "{}", m_work.get()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(FileWork, removal_takes_the_thumbnails_of_recordings_only)
{
    const QString rec = writeFile(m_record + QStringLiteral("/r/1_1_D_C_20240305100000_1.mp4"));
    const QString recThumb = writeFile(m_record + QStringLiteral("/r/1_1_D_C_20240305100000_1.png"));
    const QString snap = writeFile(m_capture + QStringLiteral("/s/1_0_D_C_20240305100000_0.jpg"));
    const QString snapSibling = writeFile(m_capture + QStringLiteral("/s/1_0_D_C_20240305100000_0.png"));
    QSignalSpy done(m_work.get(), &FileManagementWork::removeFileFinished);
    // The second path does not exist, and the job must still finish and emit its signal. The flag
    // false means that no thumbnail is looked for.
    m_work->removeFileWorker({snap, m_capture + QStringLiteral("/s/gone.jpg")}, false);
    ASSERT_TRUE(done.wait(kvtest::deadlineMs(10000)));
    EXPECT_FALSE(QFileInfo::exists(snap));
    // The .png beside the snapshot has the same base name, just as a thumbnail would, but here it
    // may be a picture of its own and has to stay.
    EXPECT_TRUE(QFileInfo::exists(snapSibling));
    // With the flag true, the .png with the base name of the recording is removed along with it.
    m_work->removeFileWorker({rec}, true);
    ASSERT_TRUE(done.wait(kvtest::deadlineMs(10000)));
    EXPECT_FALSE(QFileInfo::exists(rec));
    EXPECT_FALSE(QFileInfo::exists(recThumb));
    // Removal runs without the busy dialog, for both calls.
    EXPECT_EQ(m_busyStarts, 0);
}

TEST_F(FileWork, a_search_that_outlives_its_busy_dialog_still_delivers)
{
    const QString snap = writeFile(m_capture + QStringLiteral("/Manual Capture/20240305/1_0_D_C_20240305100000_0.jpg"));
    // Hold the worker thread so that the search is still running when the
    // dialog has closed by its limit.
    QSemaphore gate;
    // This is queued before the search, so the worker takes it first and blocks in it. The search
    // cannot begin until the gate is released.
    QMetaObject::invokeMethod(m_work->copyWorker(), [&gate] { gate.acquire(); }, Qt::QueuedConnection);
    KvFileSearch s;
    s.searchWidget = 0;
    s.fileType = 1;
    s.selectType = 1;
    s.beginTime.year = 2024;
    s.beginTime.month = 3;
    s.beginTime.day = 5;
    s.endTime = s.beginTime;
    // The end is 23 o'clock on the same day, so the snapshot of 10:00:00 lies inside the span.
    s.endTime.hour = 23;
    QSignalSpy result(m_work.get(), &FileManagementWork::searchFinishedRequest);
    m_work->searchFileWorker(s);
    EXPECT_EQ(m_busyStarts, 1);
    // The replaced dialog has already returned, yet the timer still runs; it is the timer that
    // later ends the work.
    EXPECT_TRUE(m_work->waitTimer()->isActive());
    EXPECT_EQ(m_work->waitTimer()->interval(), 30000);
    // The gate is still closed, so a result at this point would mean that the search did not go
    // through the worker's queue.
    EXPECT_EQ(result.count(), 0);
    // The work timer fires while the search still runs: its stop sequence
    // waits for the search, and the result arrives afterwards.
    std::thread release([&gate] {
        // The release comes from another thread because the stop sequence blocks this one while it
        // waits for the worker; a release placed after that wait would not be reached.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    // Changing the interval of an active timer restarts it, so it fires after about 1 ms instead
    // of 30 s, well before the release at 100 ms.
    m_work->waitTimer()->setInterval(1);
    const bool delivered = kvtest::waitUntil([&] { return result.count() == 1; }, 30000);
    release.join(); // before any return: a joinable thread must not be destroyed
    ASSERT_TRUE(delivered);
    EXPECT_EQ(result.first().first().toStringList(), QStringList({snap}));
    // The late result must not leave the worker thread running.
    EXPECT_FALSE(m_work->isThreadRunning());
}

TEST_F(FileWork, a_search_posted_while_the_worker_is_busy_is_done_before_the_worker_stops)
{
    const QString snap = writeFile(m_capture + QStringLiteral("/Manual Capture/20240305/1_0_D_C_20240305100000_0.jpg"));
    // The worker is already inside an earlier job when the search is posted,
    // and the busy dialog's limit ends the wait before that job is over.
    m_work->removeFileWorker({}, false); // starts the worker thread
    // Two semaphores are needed: entered tells this thread that the job has begun, and gate keeps
    // the job from ending.
    QSemaphore entered;
    QSemaphore gate;
    QMetaObject::invokeMethod(
        m_work->copyWorker(),
        [&entered, &gate] {
            entered.release();
            gate.acquire();
        },
        Qt::QueuedConnection);
    // Without this wait the search could be posted before the worker is inside the job, which is
    // the case that the previous test covers.
    ASSERT_TRUE(entered.tryAcquire(1, 30000));
    KvFileSearch s;
    s.searchWidget = 0;
    s.fileType = 1;
    s.selectType = 1;
    s.beginTime.year = 2024;
    s.beginTime.month = 3;
    s.beginTime.day = 5;
    s.endTime = s.beginTime;
    s.endTime.hour = 23;
    QSignalSpy result(m_work.get(), &FileManagementWork::searchFinishedRequest);
    // The search now lies in the queue behind a running job. Stopping the thread right after that
    // job would lose it, so the stop has to let queued work finish.
    m_work->searchFileWorker(s);
    std::thread release([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    // As in the previous test, the timer fires while the gate is still closed, so the stop begins
    // before the search does.
    m_work->waitTimer()->setInterval(1);
    const bool delivered = kvtest::waitUntil([&] { return result.count() == 1; }, 30000);
    release.join();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(result.first().first().toStringList(), QStringList({snap}));
    EXPECT_FALSE(m_work->isThreadRunning());
}

TEST_F(FileWork, a_search_of_more_channels_than_the_record_holds_is_refused)
{
    KvFileSearch s;
    // The count is set by hand because setChannels() refuses such a list and would leave the count
    // at 0.
    s.channelCount = KvFileSearch::kMaxChannels + 1;
    QSignalSpy result(m_work.get(), &FileManagementWork::searchFinishedRequest);
    m_work->searchFileWorker(s);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages.first().text, KvLocalFilesHooks::text(FileManagementWork::kMsgTooManyChannels));
    EXPECT_EQ(m_busyStarts, 0);
    // A refused search emits no result, not even an empty one, so a caller that waits for the
    // signal has only the message to go by.
    EXPECT_EQ(result.count(), 0);
}

} // namespace
