// The backup task queue against the device simulator through the real device
// wrapper: a by-file task names a recording by the "rsp" key of a day search,
// a by-time task runs to the end (ffprobe reads both files), a logout in the
// middle ends the running download and moves on, and a local copy of a record
// file written by the player runs through the real converter.
#include "KvCutRecordings.h"
#include "DaySearchReply.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "DownloadRecordings.h"
#include "DownloadSim.h"
#include "RecorderSim.h"
#include "RecordingPictures.h"
#include "CXmlLanguage.h"
#include "KvLocalRecordFileInfo.h"
#include "KvPlayer.h"
#include "KvSmallDisk.h"
#include "Model_MsgHelper.h"
#include "KvOneDeviceTree.h"
#include "KvTestSupport.h"
#include "MediaSim.h"
#include "WrapperTestDevice.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvTreeEnv.h"
#include "kv_sdk_wrapper.h"
#include "PlayTestUtil.h"
#include "RecordTestUtil.h"
#include "ops_test_util.h"
#include "record/KvFrameHead.h"
#include "kvVendorDispatch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <ctime>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

class BackupPeerEnv : public ::testing::Environment {
public:
    void SetUp() override { ffmpeg_load::LoadDll(nullptr); }
};
KV_TEST_ENVIRONMENT(BackupPeerEnv);

constexpr quint64 kDevice = 21;

KvPackedDateTime packed(const KvNetRecordTime &t)
{
    return quint64(t.year) | (quint64(t.month) << 16) | (quint64(t.day) << 24) | (quint64(t.hour) << 32)
           | (quint64(t.minute) << 40) | (quint64(t.second) << 48);
}

class BackupPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // As the client's start-up does: the recordings layer tells a file
        // that could not be written.
        kvcutrec::installBackupNotices();
        kvtest::installOneDevice(env, device, channel);
    }
    void TearDown() override
    {
        model.reset();
        devBase *conn = device.m_conn;
        device.m_conn = nullptr;
        // After a login the wrapper device belongs to the simulator's fixture,
        // which ends it; otherwise it is still the session's own.
        if (simDevice)
            conn->m_devHandle = nullptr;
        devBase::destroyDev(&conn);
        kvTreeEnv::install(nullptr);
    }
    bool login()
    {
        // The session takes the simulator fixture's logged-in device in place of
        // the one it made: that one is ended here, not dropped.
        qt_destroy_device(0, device.m_conn->m_devHandle);
        device.m_conn->m_devHandle = sim.login();
        simDevice = true;
        return device.m_conn->m_devHandle != nullptr;
    }
    bool taskReaches(int row, int status)
    {
        return kvtest::waitUntil([&] { return model->tasks().at(row)->status == status; }, 30000);
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // A clip of a recording of all types, in the second record form.
    static KvDownload_Cut cutOf(KvPackedDateTime begin, KvPackedDateTime end)
    {
        KvDownload_Cut cut;
        cut.begin = begin;
        cut.end = end;
        KvBackupRecordFile file;
        file.unionFlag = 2;
        file.recordType = 255;
        cut.files << file;
        return cut;
    }
    // A day search of channel 1 as the playback pages run it.
    QJsonObject daySearch()
    {
        return kvwraptest::day_search_reply(
            device.m_conn->m_devHandle,
            "{\"channel\":1,\"begin time\":\"2024-05-07 00:00:00\",\"end time\":\"2024-05-07 23:59:59\",\"count\":1}");
    }

    QTemporaryDir dir;
    kvwraptest::WrapperTestDevice sim;
    kvtest::OneDeviceTreeEnv env{kDevice};
    DeviceIteminfo device{nullptr};
    bool simDevice = false;
    kvChannelData channel;
    std::unique_ptr<kvPBBackupRecordModel> model = std::make_unique<kvPBBackupRecordModel>();
};

TEST_F(BackupPeerTest, by_file_task_downloads_the_recording_the_day_search_named)
{
    devsim::DownloadDevice dl(sim.sim());
    const auto rec = kvwraptest::recording(2);
    dl.script({rec});
    const std::vector<uint8_t> entry = kvwraptest::day_search_entry(rec);
    uint32_t bytes = 0;
    for (const auto &f : rec.frames)
        bytes += uint32_t(f.size());
    const KvNetRecordTime begin = kvwraptest::record_time(devsim::fixture_base_time_us);
    sim.sim().on(112, [entry](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, entry);
    });
    ASSERT_TRUE(login()) << sim.status().joined();

    // The day search gives out the key the download must name.
    const QJsonObject found = daySearch();
    ASSERT_FALSE(found.isEmpty());

    KvBackupRecordFile file;
    file.rsp = quint64(found.value("rsp").toDouble());
    file.unionFlag = found.value("union flag").toInt();
    file.begin = packed(begin);
    file.end = packed(rec.end);
    file.size = bytes;
    model->addRecordByFile(&channel, {{path("byfile.avi"), file}}, nullptr, QString());
    ASSERT_TRUE(taskReaches(0, Finished)) << model->tasks().at(0)->status;
    dl.stop();
    EXPECT_EQ(opstest::probe(path("byfile.avi").toStdString()), "h264," + std::to_string(rec.frames.size()));
    const auto requests = dl.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].by_time);
    ASSERT_EQ(requests[0].entries.size(), 1u);
    EXPECT_EQ(requests[0].entries[0], entry);
}

// One page shows a day's list; another page searches the same device and
// channel again and finds another recording. A download queued from the
// first list still names its own recording and downloads it; the logout
// ends the numbers.
TEST_F(BackupPeerTest, a_list_searched_again_elsewhere_still_downloads_what_it_shows)
{
    devsim::DownloadDevice dl(sim.sim());
    const auto rec = kvwraptest::recording(2);
    dl.script({rec});
    const std::vector<uint8_t> shown = kvwraptest::day_search_entry(rec);
    // Another recording of the same channel: record id 4243.
    std::vector<uint8_t> later = shown;
    const uint32_t otherId = 4243;
    std::memcpy(later.data() + 28, &otherId, 4);
    std::atomic<int> searches{0};
    sim.sim().on(112, [&](const devsim::Received &msg, devsim::Link &) {
        return devsim::Action::answer(msg, 0, searches++ == 0 ? shown : later);
    });
    ASSERT_TRUE(login()) << sim.status().joined();

    const QJsonObject first = daySearch();
    ASSERT_FALSE(first.isEmpty());
    const QJsonObject again = daySearch();
    ASSERT_FALSE(again.isEmpty());
    ASSERT_NE(again.value("rsp").toDouble(), first.value("rsp").toDouble());
    // The same recording found a third time keeps the number it had.
    searches = 0;
    EXPECT_EQ(daySearch().value("rsp").toDouble(), first.value("rsp").toDouble());

    KvBackupRecordFile file;
    file.rsp = quint64(first.value("rsp").toDouble());
    file.unionFlag = first.value("union flag").toInt();
    file.begin = packed(kvwraptest::record_time(devsim::fixture_base_time_us));
    file.end = packed(rec.end);
    model->addRecordByFile(&channel, {{path("shown.avi"), file}}, nullptr, QString());
    ASSERT_TRUE(taskReaches(0, Finished)) << model->tasks().at(0)->status;
    dl.stop();
    const auto requests = dl.requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].entries.size(), 1u);
    EXPECT_EQ(requests[0].entries[0], shown);

    // After the logout a number of that device names nothing.
    kv_device_logout(device.m_conn->m_devHandle);
    EXPECT_NE(qt_hold_record_copy(0, quint64(again.value("rsp").toDouble())), 0);
}

TEST_F(BackupPeerTest, by_time_task_runs_to_the_end_and_a_logout_ends_the_next_one)
{
    devsim::DownloadDevice dl(sim.sim());
    const auto rec = kvwraptest::recording(2);
    dl.script({rec});
    ASSERT_TRUE(login()) << sim.status().joined();

    const KvDownload_Cut cut = cutOf(packed(kvwraptest::record_time(devsim::fixture_base_time_us)), packed(rec.end));
    QMap<QString, KvDownload_Cut> cuts{{path("a_bytime.avi"), cut}};
    model->addRecordByTime(&channel, cuts, QString());
    ASSERT_TRUE(taskReaches(0, Finished)) << model->tasks().at(0)->status;
    EXPECT_EQ(opstest::probe(path("a_bytime.avi").toStdString()), "h264," + std::to_string(rec.frames.size()));

    // A second download, slowed down, and the device logs out while it runs.
    dl.script({kvwraptest::recording(30)});
    dl.set_frame_pause_ms(20);
    model->addRecordByTime(&channel, {{path("b_slow.avi"), cut}, {path("c_waiting.avi"), cut}}, QString());
    ASSERT_TRUE(taskReaches(1, Downloading));
    emit device.DevLogout(kDevice, -1);
    EXPECT_EQ(model->tasks().at(1)->status, Unavailable);
    EXPECT_EQ(model->tasks().at(2)->status, Unavailable);
    EXPECT_EQ(model->tasks().at(0)->status, Finished);
    EXPECT_FALSE(model->isBusy());
    // No late report changes a task that went with its device.
    kvtest::waitUntil([] { return false; }, 200);
    EXPECT_EQ(model->tasks().at(1)->status, Unavailable);
    dl.stop();
}

// A device that never answers a download request (no record service):
// each started task ends as failed after the bounded wait, the queue goes
// on to the next, and nothing stays "Waiting". A download whose device
// answered is not failed by the wait, however long it takes.
TEST_F(BackupPeerTest, a_download_the_device_never_answers_fails_and_the_queue_goes_on)
{
    // The minute's wait for the first report, run a hundred times as fast.
    constexpr int kFast = 100;
    kv::setTimeScale(kFast);
    struct Restore {
        ~Restore() { kv::setTimeScale(1); }
    } restore;
    ASSERT_TRUE(login()) << sim.status().joined();
    const auto rec = kvwraptest::recording(2);
    const KvDownload_Cut cut = cutOf(packed(kvwraptest::record_time(devsim::fixture_base_time_us)), packed(rec.end));
    model->addRecordByTime(&channel, {{path("a_silent.avi"), cut}, {path("b_silent.avi"), cut}}, QString());
    ASSERT_TRUE(taskReaches(0, UnknownError)) << model->tasks().at(0)->status;
    ASSERT_TRUE(taskReaches(1, UnknownError)) << model->tasks().at(1)->status;
    EXPECT_FALSE(model->isBusy());
    EXPECT_EQ(model->tasks().at(0)->handle, nullptr);

    // With a download service that answers, slowly (a second's frames
    // against a wait of 0.6 s), the task runs to its end.
    devsim::DownloadDevice dl(sim.sim());
    dl.script({rec});
    dl.set_frame_pause_ms(20);
    model->addRecordByTime(&channel, {{path("c_slow.avi"), cut}}, QString());
    ASSERT_TRUE(taskReaches(2, Finished)) << model->tasks().at(2)->status;
    EXPECT_EQ(opstest::probe(path("c_slow.avi").toStdString()), "h264," + std::to_string(rec.frames.size()));
    dl.stop();
}

// The demo recorder's download service: a clip of any span inside a
// catalogue recording downloads its pictures, 25 a second, and a clip that
// runs past the recording's end stops there.
TEST_F(BackupPeerTest, a_clip_of_the_catalogue_downloads_as_the_recording_plays)
{
    constexpr std::uint32_t kFrameUs = 40000;
    devsim::RecorderCatalog catalog;
    catalog.add_demo_day(4);
    devsim::DownloadDevice dl(sim.sim());
    dl.set_pictures(
        devsim::recording_picture_sources(176, 144, 25), kFrameUs,
        [&catalog](std::uint32_t ch, std::int64_t s) { return catalog.first_recorded_at(ch, s); },
        [&catalog](std::uint32_t ch, std::int64_t s) { return catalog.recording_end_at(ch, s); });
    dl.script({});
    ASSERT_TRUE(login()) << sim.status().joined();
    const auto at = [](int h, int m, int s) {
        return packed(kvwraptest::record_time(std::uint64_t(devsim::utc_seconds(2024, 3, 5, h, m, s)) * 1000000));
    };
    struct Row {
        const char *file;
        KvPackedDateTime begin;
        KvPackedDateTime end;
        int frames;
    };
    const Row rows[] = {{"inside.avi", at(8, 0, 10), at(8, 0, 14), 4 * 25},
                        {"past_the_end.avi", at(9, 29, 58), at(9, 31, 0), 2 * 25}};
    int row = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.file);
        model->addRecordByTime(&channel, {{path(r.file), cutOf(r.begin, r.end)}}, QString());
        ASSERT_TRUE(taskReaches(row, Finished)) << model->tasks().at(row)->status;
        EXPECT_EQ(opstest::probe(path(r.file).toStdString()), "h264," + std::to_string(r.frames));
        ++row;
    }
    dl.stop();
}

TEST_F(BackupPeerTest, local_copy_converts_a_record_file_through_the_real_converter)
{
    const std::string source = path("local.264").toStdString();
    ASSERT_TRUE(playtest::writeH264Record(source, rectest::kStart));
    QMultiMap<kvChannelData *, KvBackupEventRecord> records;
    KvBackupEventRecord r;
    r.date = QStringLiteral("14/11/2023");
    r.beginTime = QStringLiteral("22:13:20");
    r.endTime = QStringLiteral("22:13:22");
    r.targetPath = path("local_copy.avi");
    r.localPath = QString::fromStdString(source);
    records.insert(&channel, r);
    model->addRecordEvent(records, QString(), false);
    ASSERT_TRUE(taskReaches(0, Finished)) << model->tasks().at(0)->status;
    EXPECT_EQ(model->tasks().at(0)->progress, 100);
    const std::string probed = opstest::probe(path("local_copy.avi").toStdString());
    EXPECT_EQ(probed.rfind("h264,", 0), 0u) << probed;
    EXPECT_FALSE(model->isBusy());
}

// The workstation's own recordings, two files written by the player's record
// writer, copied one after the other through the real converter.
TEST_F(BackupPeerTest, local_record_files_are_copied_in_turn_through_the_real_converter)
{
    KvLocalRecordFileInfo first;
    first.path = path("first.264");
    first.saveStartTime = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20));
    first.saveTime = first.saveStartTime.addSecs(2);
    KvLocalRecordFileInfo second;
    second.path = path("second.264");
    second.start = first.saveTime;
    second.end = second.start.addSecs(2);
    for (const KvLocalRecordFileInfo *file : {&first, &second})
        ASSERT_TRUE(playtest::writeH264Record(file->path.toStdString(), rectest::kStart));

    model->addLocalByFile(&channel, {{path("a_copy.avi"), &first}, {path("b_copy.avi"), &second}});
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->tasks().at(0)->fileSize, quint64(QFileInfo(first.path).size()));
    // The second waits while the first runs.
    EXPECT_EQ(model->tasks().at(1)->status, Waiting);
    EXPECT_EQ(model->tasks().at(1)->handle, nullptr);
    ASSERT_TRUE(taskReaches(0, Finished)) << model->tasks().at(0)->status;
    ASSERT_TRUE(taskReaches(1, Finished)) << model->tasks().at(1)->status;
    EXPECT_FALSE(model->isBusy());
    for (const char *copy : {"a_copy.avi", "b_copy.avi"}) {
        const std::string probed = opstest::probe(path(copy).toStdString());
        EXPECT_EQ(probed.rfind("h264,", 0), 0u) << copy << ": " << probed;
    }
}

// A local copy onto a disk that fills on the way: the copy stops at the
// first frame the target does not take and its row is not marked complete
// (it ran to the end and read 100 before); the operator is told that the
// disk is full and how far the copy got of the record's span, as the copy
// plays it. Event records and the workstation's own files go the same way.
class BackupCopyDiskTest : public BackupPeerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackupCopyDiskTest, a_local_copy_onto_a_disk_that_fills_stops_and_tells_how_far_it_got)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    if (LoadStringFromID(4350).isEmpty())
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    // Two minutes of the fixture's pictures at 25 frames a second.
    const auto pass = rectest::videoFrames(playtest::videoFixture("h264"), 2, rectest::kStart, rectest::kStep);
    ASSERT_GT(pass.size(), 0u);
    size_t passBytes = 0;
    for (const rectest::Frame &f : pass)
        passBytes += f.bytes.size();
    std::vector<rectest::Frame> frames = rectest::repeated(pass, (120 * 25 / pass.size() + 1) * passBytes);
    ASSERT_GE(frames.size(), size_t(120 * 25));
    frames.resize(120 * 25);
    const QString source = path("source.264");
    qint64 bytes = 0;
    {
        void *f = KvPlayCreateRecordFile(source.toUtf8().constData());
        ASSERT_NE(f, nullptr);
        for (rectest::Frame &fr : frames) {
            KvPlayInputRecordFile(f, playtest::asFrame(fr.bytes), int(fr.bytes.size()), 0);
            bytes += qint64(fr.bytes.size());
        }
        KvPlayDestroyRecordFile(f);
    }
    const QString small = dir.path() + QStringLiteral("/small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(small, 32LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(small, bytes / 3));
    const QString target = small + QStringLiteral("/copy.mp4");
    // The record's span as the file keeps it (the device's clock, field by field).
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(qint64(rectest::kStart / 1000000), Qt::UTC);
    KvLocalRecordFileInfo file;
    if (GetParam()) {
        QMultiMap<kvChannelData *, KvBackupEventRecord> records;
        KvBackupEventRecord r;
        r.date = begin.toString(QStringLiteral("dd/MM/yyyy"));
        r.beginTime = begin.toString(QStringLiteral("hh:mm:ss"));
        r.endTime = begin.addSecs(120).toString(QStringLiteral("hh:mm:ss"));
        r.targetPath = target;
        r.localPath = source;
        records.insert(&channel, r);
        model->addRecordEvent(records, QString(), false);
    } else {
        file.path = source;
        file.saveStartTime = QDateTime(begin.date(), begin.time());
        file.saveTime = file.saveStartTime.addSecs(120);
        model->addLocalByFile(&channel, {{target, &file}});
    }
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_TRUE(kvtest::waitUntil([&] { return model->tasks().at(0)->status >= Finished; }, 60000));
    EXPECT_EQ(model->tasks().at(0)->status, StorageFileError);
    EXPECT_LT(model->tasks().at(0)->progress, 100);
    EXPECT_FALSE(model->isBusy());
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    const QString shown = Msg()->popup()->textLabel()->text();
    kvtest::savePicture(Msg()->popup()->grab().toImage(),
                        GetParam() ? QStringLiteral("copy_disk_full_notice_event.png")
                                   : QStringLiteral("copy_disk_full_notice_file.png"));
    const QRegularExpression held(
        QRegularExpression::escape(LoadStringFromID(4350).arg(QStringLiteral("HELDTIME"), QStringLiteral("0:02:00")))
            .replace(QStringLiteral("HELDTIME"), QStringLiteral("0:0(\\d):(\\d\\d)")));
    const QRegularExpressionMatch m = held.match(shown);
    ASSERT_TRUE(m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == shown.size()) << shown.toStdString();
    const int heldSecs = m.captured(1).toInt() * 60 + m.captured(2).toInt();
    EXPECT_GT(heldSecs, 0);
    EXPECT_LT(heldSecs, 120);
    // What the copy plays, as ffprobe reads it: the time the notice names.
    const std::string probed = opstest::probe(target.toStdString());
    ASSERT_EQ(probed.rfind("h264,", 0), 0u) << probed;
    EXPECT_NEAR(double(heldSecs), std::atoi(probed.c_str() + 5) / 25.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Copies, BackupCopyDiskTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "event_record" : "local_record_file");
                         });

} // namespace
