// The backup task queue over a real device session object whose library
// calls go to the recording fake of the device SDK wrapper: the test plays
// the library's progress callbacks and watches the tasks' states.
#include "../database/DbTestSupport.h"
#include "DeviceTestAids.h"
#include "FakeSdk.h"
#include "KvDevParamWrap.h"
#include "KvCustomEvent.h"
#include "KvLocalOpenRecordTable.h"
#include "KvLocalRecordFileInfo.h"
#include "ModelTesterGuard.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPBBackupRecordModel.h"
#include "kvTreeEnv.h"
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvTestSupport.h"
#include "Model_MsgHelper.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The ids show up in expected texts such as "CH2 of 7", so changing them here means changing those
// too.
constexpr quint64 kDeviceA = 7;
constexpr quint64 kDeviceB = 8;

// Answers the model's questions about devices from a plain map. An id without an entry gives
// nullptr, which is how a channel without a device is played.
class BackupEnv : public kvTreeEnv {
public:
    DeviceIteminfo *deviceById(quint64 id) override { return devices.value(id); }
    int loginMode() override { return 0; }
    QMap<quint64, DeviceIteminfo *> devices;
};

// Two devices, each with a session object and one channel numbered 2. The model is a member with
// an initializer, so it is built before SetUp resets the fake and installs env.
class BackupModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeSdk::instance().reset();
        kvTreeEnv::install(&env);
        for (quint64 id : {kDeviceA, kDeviceB}) {
            auto device = std::make_unique<DeviceIteminfo>(nullptr);
            device->m_id = qlonglong(id);
            device->m_name = QStringLiteral("dev%1").arg(id);
            // The session object is taken back and destroyed by TearDown, not left to the device.
            device->m_conn = devBase::createDev(0);
            env.devices.insert(id, device.get());
            auto channel = std::make_unique<kvChannelData>();
            channel->m_deviceId = id;
            channel->m_no = 2;
            channel->m_name = QStringLiteral("CH2 of %1").arg(id);
            channels.insert(id, channel.get());
            ownedChannels.push_back(std::move(channel));
            devices.push_back(std::move(device));
        }
    }
    void TearDown() override
    {
        // The model goes first, while devices and sessions still exist, because destroying it also
        // releases the record copies its tasks hold.
        model.reset();
        for (auto &device : devices) {
            devBase *conn = device->m_conn;
            // Cleared before the session is destroyed, so that the device never holds a pointer to
            // a dead session.
            device->m_conn = nullptr;
            devBase::destroyDev(&conn);
        }
        devices.clear();
        ownedChannels.clear();
        // env is a member of the fixture, so the installed pointer must not outlive the test.
        kvTreeEnv::install(nullptr);
    }

    // n by-file tasks of one device, saved to "<tag><i>.mp4".
    void addFiles(quint64 device, const QString &tag, int n, quint64 firstRsp = 100)
    {
        // The map is sorted by path, so tag "a" gives a0, a1, a2 in turn. From eleven files on,
        // a10 would come before a2 and the rows would no longer follow i.
        QMap<QString, KvBackupRecordFile> files;
        for (int i = 0; i < n; ++i) {
            KvBackupRecordFile f;
            f.index = i;
            f.unionFlag = 1;
            // Each file has its own number: three files from 100 get 100, 101 and 102. The tests
            // recognise a task's request by it.
            f.rsp = firstRsp + quint64(i);
            f.size = 3 * 1048576;
            files.insert(QStringLiteral("/tmp/%1%2.mp4").arg(tag).arg(i), f);
        }
        model->addRecordByFile(channels.value(device), files, nullptr, QString());
    }
    QList<int> states() const
    {
        QList<int> out;
        for (const _BackupRecord_info_t *t : model->tasks())
            out << t->status;
        return out;
    }
    static std::vector<FakeCall> starts() { return FakeSdk::instance().callsOf("kv_start_download_by_file"); }
    // Plays the library: a report of the n-th started session.
    static void report(int n, const QJsonObject &json, const char *start = "kv_start_download_by_file")
    {
        const FakeCall call = FakeSdk::instance().callsOf(start).at(size_t(n));
        // The last two pointers of a recorded start are the callback and its user pointer, so the
        // same lookup serves downloads and local copies alike.
        const size_t cbAt = call.pointers.size() - 2;
        auto cb = reinterpret_cast<kv_status_callback>(call.pointers.at(cbAt));
        cb(QJsonDocument(json).toJson(QJsonDocument::Compact).constData(), call.pointers.at(cbAt + 1));
        // The callback leaves its report in the event queue; delivering it here means that the
        // model has dealt with it when the helper returns.
        QCoreApplication::sendPostedEvents(nullptr, 0);
    }

    // The model's user pointer of the n-th started session, read while it runs.
    static void *contextOf(int n)
    {
        const FakeCall call = FakeSdk::instance().callsOf("kv_start_download_by_file").at(size_t(n));
        // The last pointer is the session's record, and its user field is what the model itself
        // passed in. Copying that out early lets lateReport work without the record.
        return static_cast<kvSessionRecord *>(call.pointers.back())->user;
    }
    // A report the session queued just before it was stopped, delivered now.
    void lateReport(void *context, const QJsonObject &json)
    {
        // Posted straight to the model with the old context, going round the session's callback,
        // so it can be used after the session was stopped or its task deleted.
        QCoreApplication::postEvent(model.get(), new QDevDataEvent(CustomEventType::DownloadByFile,
                                                                   QJsonDocument(json).toJson().constData(), context));
        QCoreApplication::sendPostedEvents(nullptr, 0);
    }

    // channels and env.devices hold plain pointers into the two owning vectors, so an entry is
    // usable only as long as its owner is in there.
    BackupEnv env;
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    std::vector<std::unique_ptr<kvChannelData>> ownedChannels;
    QMap<quint64, kvChannelData *> channels;
    std::unique_ptr<kvPBBackupRecordModel> model = std::make_unique<kvPBBackupRecordModel>();
};

TEST_F(BackupModelTest, one_task_runs_at_a_time_and_the_request_names_the_recording_by_its_rsp_key)
{
    // Attached while the model is still empty, so that the guard sees the insertions as well as
    // the later changes; its failures are read at the end.
    ModelTesterGuard guard(model.get());
    addFiles(kDeviceA, "a", 3);
    // The first task has already been started, but it keeps the state Waiting until its first
    // progress report. The number of starts, not the state, tells that it runs.
    EXPECT_EQ(states(), (QList<int>{Waiting, Waiting, Waiting}));
    ASSERT_EQ(starts().size(), 1u);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(starts().at(0).texts.at(0))).object();
    EXPECT_EQ(request.value("rsp").toInt(), 100);
    EXPECT_EQ(request.value("file name").toString(), QStringLiteral("/tmp/a0.mp4"));
    EXPECT_FALSE(request.contains("password"));
    // The number in the request has to be the rsp given with the file, not the memory address of
    // the task's descriptor.
    const quint64 address = quint64(reinterpret_cast<quintptr>(model->tasks().at(0)->recordDescriptor.data()));
    EXPECT_NE(quint64(request.value("rsp").toDouble()), address);

    report(0, {{"status", "download percent"}, {"percent", 40}});
    EXPECT_EQ(states().at(0), Downloading);
    EXPECT_EQ(model->index(0, 5).data(kvPBBackupRecordModel::ProgressRole).toInt(), 40);
    // Reaching 100 percent finishes the task without a separate closing report, and the next start
    // happens while this report is handled.
    report(0, {{"status", "download percent"}, {"percent", 100}});
    EXPECT_EQ(states().at(0), Finished);
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(model->index(0, 7).data(kvPBBackupRecordModel::SavedPathRole).toString(), QStringLiteral("/tmp/a0.mp4"));
    // A close without any percentage before it also counts as finished. It starts the third
    // session, which the next report addresses as number 2.
    report(1, {{"status", "download close"}});
    EXPECT_EQ(states(), (QList<int>{Finished, Finished, Waiting}));
    report(2, {{"status", "record no data"}});
    EXPECT_EQ(states(), (QList<int>{Finished, Finished, NoFile}));
    // NoFile is one of the error states, so the state column turns red. As no task is left
    // waiting, the queue is idle.
    EXPECT_EQ(model->index(2, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(model->isBusy());
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// Every queued task by file holds the record copy its number names, so that
// a later search of the channel leaves it to the queue, and lets it go when
// the task leaves the list; a number the wrapper does not know is held by
// nothing and never released.
TEST_F(BackupModelTest, queued_tasks_hold_their_record_copies_until_they_leave_the_list)
{
    // Number 102 plays the copy that the wrapper does not know: holding it gives -1, holding any
    // other gives 0.
    FakeSdk::instance().script("kv_hold_record_copy",
                               [](FakeCall &call) -> std::intptr_t { return call.numbers.at(0) == 102 ? -1 : 0; });
    auto numbers = [](const char *name) {
        QList<long long> out;
        for (const FakeCall &c : FakeSdk::instance().callsOf(name))
            out << c.numbers.at(0);
        // Sorted so that the expectations do not depend on the order in which tasks are held or
        // released.
        std::sort(out.begin(), out.end());
        return out;
    };
    addFiles(kDeviceA, "a", 3);
    EXPECT_EQ(numbers("kv_hold_record_copy"), (QList<long long>{100, 101, 102}));
    EXPECT_TRUE(numbers("kv_release_record_copy").isEmpty());
    // Finished, the task still lists its file; deleting the row lets it go.
    report(0, {{"status", "download percent"}, {"percent", 100}});
    EXPECT_TRUE(numbers("kv_release_record_copy").isEmpty());
    model->DeleteSingleRecord(0);
    EXPECT_EQ(numbers("kv_release_record_copy"), (QList<long long>{100}));
    addFiles(kDeviceA, "b", 1, 200);
    model.reset();
    // Row 100 was released by its deletion. Destroying the model adds 101 and 200, but not 102,
    // because its hold had been refused.
    EXPECT_EQ(numbers("kv_release_record_copy"), (QList<long long>{100, 101, 200}));
}

TEST_F(BackupModelTest, failed_start_is_unavailable_and_the_next_starts_in_the_same_call)
{
    // A return of 0 is a failed start and any other value a session. Looking for rsp 100 in the
    // request makes just the first task fail.
    FakeSdk::instance().script("kv_start_download_by_file", [](FakeCall &call) -> std::intptr_t {
        return call.texts.at(0).find("\"rsp\":100") != std::string::npos ? 0 : 0x5000;
    });
    addFiles(kDeviceA, "a", 2);
    // No report was played, so both starts happened inside addRecordByFile: the failure moved the
    // queue on at once. The second task runs although it still reads Waiting.
    EXPECT_EQ(states(), (QList<int>{Unavailable, Waiting}));
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_TRUE(model->isBusy());
    EXPECT_EQ(model->index(0, 5).data().toString(), LoadStringFromID(2872));
}

// A download whose stream from the device did not open made no file: the
// task fails with the device's unknown error, the operator is told that the
// stream did not open (not that a file could not be written), and the next
// task starts.
TEST_F(BackupModelTest, a_download_whose_stream_did_not_open_is_told_so_and_the_queue_goes_on)
{
    // The language is needed for the text comparison below; without it both sides could be empty
    // and would match whatever was shown.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    addFiles(kDeviceA, "a", 2);
    // A popup may be left over from an earlier test. Clearing its text makes sure that a match
    // comes from this report.
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    report(0, {{"status", "open stream failed"}});
    // The failed task does not block the queue: the second start belongs to the task that still
    // reads Waiting.
    EXPECT_EQ(states(), (QList<int>{UnknownError, Waiting}));
    EXPECT_EQ(starts().size(), 2u);
    ASSERT_TRUE(Msg()->popup());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(4510));
    EXPECT_FALSE(LoadStringFromID(4510).isEmpty());
    UnInitXmlLanguage();
}

TEST_F(BackupModelTest, stop_all_start_all_and_a_late_event_after_stop)
{
    addFiles(kDeviceA, "a", 3);
    report(0, {{"status", "download percent"}, {"percent", 10}});
    void *first = contextOf(0);
    model->StopRecord();
    EXPECT_EQ(states(), (QList<int>{Stopped, Stopped, Stopped}));
    // Only the running task has a session, so three stopped tasks take a single stop call.
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_download"), 1);
    EXPECT_FALSE(model->isBusy());
    lateReport(first, {{"status", "download percent"}, {"percent", 20}});
    // The late 20 percent must not turn the stopped task back into Downloading.
    EXPECT_EQ(states().at(0), Stopped);
    model->StartRecord();
    // Stopped tasks return to Waiting, and the queue begins at the top again: the second start is
    // a0 once more, although it had already reached 10 percent.
    EXPECT_EQ(states(), (QList<int>{Waiting, Waiting, Waiting}));
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_EQ(QByteArray::fromStdString(starts().at(1).texts.at(0)).contains("/tmp/a0.mp4"), true);
}

TEST_F(BackupModelTest, deleting_the_running_task_starts_the_next_and_duplicates_are_dropped)
{
    addFiles(kDeviceA, "a", 2);
    addFiles(kDeviceA, "a", 2); // same targets: nothing new
    EXPECT_EQ(model->rowCount(), 2);
    // An empty path counts as taken, so a task can never be added without a target.
    EXPECT_TRUE(model->isRepeatPath(QString()));
    void *first = contextOf(0);
    model->DeleteSingleRecord(0);
    EXPECT_EQ(model->rowCount(), 1);
    // Deleting the running a0 starts a1, which moves up to row 0. The two starts are therefore a0
    // and a1.
    EXPECT_EQ(starts().size(), 2u);
    EXPECT_EQ(model->tasks().at(0)->fileName, QStringLiteral("/tmp/a1.mp4"));
    lateReport(first, {{"status", "download ok"}}); // a late report of the deleted task
    // The report carries the context of the deleted a0. If it were matched by row or by whichever
    // task is running, a1 would wrongly finish here.
    EXPECT_EQ(states(), (QList<int>{Waiting}));
    // Here the list is emptied although its one task is running, and the queue must not stay busy
    // afterwards.
    model->DeleteRecord(false);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(model->isBusy());
}

TEST_F(BackupModelTest, logout_marks_the_device_tasks_unavailable_and_moves_on_to_another_device)
{
    addFiles(kDeviceA, "a", 4);
    addFiles(kDeviceB, "b", 1, 500);
    ASSERT_EQ(starts().size(), 1u);
    emit env.devices.value(kDeviceA)->DevLogout(kDeviceA, 3); // one channel: ignored
    EXPECT_EQ(states().at(0), Waiting);
    // Channel -1 stands for the whole device, unlike the single channel 3 above.
    emit env.devices.value(kDeviceA)->DevLogout(kDeviceA, -1);
    // All four tasks of the first device fail together, not only the one that ran. The task still
    // reading Waiting belongs to the second device and has just been started.
    EXPECT_EQ(states(), (QList<int>{Unavailable, Unavailable, Unavailable, Unavailable, Waiting}));
    EXPECT_EQ(FakeSdk::instance().count("kv_stop_download"), 1);
    ASSERT_EQ(starts().size(), 2u);
    EXPECT_NE(starts().at(1).texts.at(0).find("\"rsp\":500"), std::string::npos);
    model->StartRecord();
    // Starting all does not bring this task back to Waiting, in contrast to a stopped one.
    EXPECT_EQ(states().at(0), Unavailable);
}

TEST_F(BackupModelTest, local_copy_progress_above_100_finishes_at_100)
{
    QMultiMap<kvChannelData *, KvBackupEventRecord> records;
    KvBackupEventRecord r;
    // The date is read day first: 05/03 turns into 03-05 in the task's begin time, checked below.
    r.date = QStringLiteral("05/03/2026");
    r.beginTime = QStringLiteral("10:00:00");
    r.endTime = QStringLiteral("10:05:00");
    r.targetPath = QStringLiteral("/tmp/copy.mp4");
    r.localPath = QStringLiteral("/tmp/source.kv");
    records.insert(channels.value(kDeviceA), r);
    model->addRecordEvent(records, QString(), false);
    // A record with a local path is converted from that file, so the start to look for is the
    // convert call and not a download.
    ASSERT_EQ(FakeSdk::instance().count("kv_start_convert_file"), 1);
    EXPECT_EQ(model->tasks().at(0)->beginTime, QStringLiteral("2026-03-05 10:00:00"));
    // Copies report a bare "progress" number instead of a status and a percentage, and the
    // callback has to be taken from the convert call.
    report(0, {{"progress", 50}}, "kv_start_convert_file");
    EXPECT_EQ(states().at(0), Downloading);
    report(0, {{"progress", 150}}, "kv_start_convert_file");
    EXPECT_EQ(states().at(0), Finished);
    // 150 is cut to 100, and passing 100 ends the task just as reaching it does.
    EXPECT_EQ(model->tasks().at(0)->progress, 100);
}

// The workstation's own record files: one copy task per readable file, with
// its span from the save times when they are set, and no password.
TEST_F(BackupModelTest, local_files_become_copies_and_unreadable_or_repeated_ones_are_left_out)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeFile = [&dir](const char *name, int bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'r'));
        return f.fileName();
    };
    const QDate day(2026, 3, 5);
    // Both spans are set and the save times win: the task runs from 10:00 to 10:30, not from 9:00
    // to 11:00.
    KvLocalRecordFileInfo saved;
    saved.path = writeFile("saved.kv", 1000);
    saved.saveStartTime = QDateTime(day, QTime(10, 0, 0));
    saved.saveTime = QDateTime(day, QTime(10, 30, 0));
    saved.start = QDateTime(day, QTime(9, 0, 0));
    saved.end = QDateTime(day, QTime(11, 0, 0));
    // Without save times the task falls back to the recording's own start and end.
    KvLocalRecordFileInfo unsaved;
    unsaved.path = writeFile("unsaved.kv", 2048);
    unsaved.start = QDateTime(day, QTime(12, 0, 0));
    unsaved.end = QDateTime(day, QTime(12, 10, 0));
    KvLocalRecordFileInfo missing;
    missing.path = dir.filePath(QStringLiteral("gone.kv"));
    const QString first = dir.filePath(QStringLiteral("1.mp4"));
    // Five entries, two usable: the others are a file that does not exist, an empty target and a
    // null info.
    const QMap<QString, KvLocalRecordFileInfo *> files{{first, &saved},
                                                       {dir.filePath(QStringLiteral("2.mp4")), &unsaved},
                                                       {dir.filePath(QStringLiteral("3.mp4")), &missing},
                                                       {QString(), &saved},
                                                       {dir.filePath(QStringLiteral("4.mp4")), nullptr}};
    model->addLocalByFile(channels.value(kDeviceA), files);

    ASSERT_EQ(model->rowCount(), 2);
    const struct {
        QString source;
        QString begin;
        QString end;
        quint64 size;
    } expected[] = {{saved.path, "2026-03-05 10:00:00", "2026-03-05 10:30:00", 1000},
                    {unsaved.path, "2026-03-05 12:00:00", "2026-03-05 12:10:00", 2048}};
    for (int row = 0; row < 2; ++row) {
        const _BackupRecord_info_t *task = model->tasks().at(row);
        EXPECT_EQ(task->downloadType, _BackupRecord_info_t::LocalCopy) << row;
        EXPECT_EQ(task->sourceFile, expected[row].source) << row;
        EXPECT_EQ(task->beginTime, expected[row].begin) << row;
        EXPECT_EQ(task->endTime, expected[row].end) << row;
        // The test sets no size in the infos, so 1000 and 2048 have to come from the files written
        // above.
        EXPECT_EQ(task->fileSize, expected[row].size) << row;
        EXPECT_TRUE(task->password.isEmpty()) << row;
        EXPECT_EQ(task->maxFileSize, 0) << row;
        // A copy carries channel number 0 although the channel itself has number 2; its name and
        // device id still come from the channel.
        EXPECT_EQ(task->channel, 0) << row;
        EXPECT_EQ(task->unionFlag, 1) << row;
        EXPECT_EQ(task->deviceId, kDeviceA) << row;
        EXPECT_EQ(task->channelName, QStringLiteral("CH2 of 7")) << row;
    }
    // One copy runs: from the source file to the target, nothing more.
    const auto copies = FakeSdk::instance().callsOf("kv_start_convert_file");
    ASSERT_EQ(copies.size(), 1u);
    const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(copies.at(0).texts.at(0))).object();
    // The whole object is compared, so an extra key in the request would fail the test as well.
    EXPECT_EQ(request, (QJsonObject{{"source file", saved.path}, {"target file", first}}));

    // The same target again, and a channel without a device: nothing added,
    // and the latter does not even reset the views.
    model->addLocalByFile(channels.value(kDeviceA), {{first, &unsaved}});
    EXPECT_EQ(model->rowCount(), 2);
    // Created only after the repeated target was tried, so that it watches just the two calls
    // without a device.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    kvChannelData orphan;
    // env has no device 99, so deviceById returns nullptr for this channel.
    orphan.m_deviceId = 99;
    model->addLocalByFile(&orphan, {{dir.filePath(QStringLiteral("5.mp4")), &unsaved}});
    model->addLocalByFile(nullptr, {{dir.filePath(QStringLiteral("6.mp4")), &unsaved}});
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(model->rowCount(), 2);
}

// A download is listed open from its start until it ends, with the span it
// fetches: a start after a kill finds there how much of it the file holds.
TEST_F(BackupModelTest, a_running_download_is_listed_open_with_the_span_it_fetches_until_it_ends)
{
    // The list of open downloads is kept in a database, which the fixture does not provide, so
    // this test brings its own.
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    QMap<QString, KvBackupRecordFile> files;
    KvBackupRecordFile f;
    f.unionFlag = 1;
    f.rsp = 100;
    f.size = 3 * 1048576;
    // Packed time: the year is in the lowest 16 bits, then month, day, hour, minute and second
    // follow from bits 16, 24, 32, 40 and 48. Here 8 << 32 is 8 o'clock, and the end adds 30 << 40
    // for half past nine.
    f.begin = 2026ull | (3ull << 16) | (5ull << 24) | (8ull << 32);
    f.end = 2026ull | (3ull << 16) | (5ull << 24) | (9ull << 32) | (30ull << 40);
    files.insert(QStringLiteral("/tmp/hall.mp4"), f);
    model->addRecordByFile(channels.value(kDeviceA), files, nullptr, QString());
    ASSERT_EQ(starts().size(), 1u);
    const QList<KvLocalOpenRecordTable::Entry> open = KvLocalOpenRecordTable::all();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].kind, KvLocalOpenRecordTable::DownloadFile);
    EXPECT_EQ(open[0].record.path, QStringLiteral("/tmp/hall.mp4"));
    EXPECT_EQ(open[0].record.start, QDateTime(QDate(2026, 3, 5), QTime(8, 0, 0)));
    EXPECT_EQ(open[0].record.end, QDateTime(QDate(2026, 3, 5), QTime(9, 30, 0)));
    report(0, {{"status", "download percent"}, {"percent", 100}});
    EXPECT_EQ(states(), QList<int>{Finished});
    // The entry has to go once the task is finished; one that stayed would look like a download
    // cut off by a kill.
    EXPECT_TRUE(KvLocalOpenRecordTable::all().isEmpty());
}

TEST(BackupModelTime, packed_time_text_carries_the_daylight_saving_mark)
{
    const quint64 t = 2026ull | (3ull << 16) | (5ull << 24) | (10ull << 32) | (4ull << 40) | (9ull << 48);
    EXPECT_EQ(kvPBBackupRecordModel::getTime(t), QStringLiteral("2026-03-05 10:04:09"));
    // The mark sits from bit 56 upwards: 1 and 2 give DST1 and DST2 between date and time. Any
    // value other than these, such as the 3 below, is tried as plain time without a mark.
    EXPECT_EQ(kvPBBackupRecordModel::getTime(t | (1ull << 56)), QStringLiteral("2026-03-05 DST1-10:04:09"));
    EXPECT_EQ(kvPBBackupRecordModel::getTime(t | (2ull << 56)), QStringLiteral("2026-03-05 DST2-10:04:09"));
    EXPECT_EQ(kvPBBackupRecordModel::getTime(t | (3ull << 56)), QStringLiteral("2026-03-05 10:04:09"));
}

} // namespace

namespace {

TEST_F(BackupModelTest, cells_show_states_times_and_colours)
{
    ModelTesterGuard guard(model.get());
    QMap<QString, KvBackupRecordFile> files;
    KvBackupRecordFile plain;
    plain.begin = 2026ull | (3ull << 16) | (5ull << 24) | (10ull << 32);
    // The minutes of begin are zero, so setting bits is enough to add 5 minutes: 10:00 becomes
    // 10:05.
    plain.end = plain.begin | (5ull << 40);
    plain.size = 3 * 1048576 + 524288;
    KvBackupRecordFile dst = plain;
    // Only the begin of the second file gets the mark. Its end stays plain, which is why column 2
    // is empty in that row while column 3 shows a time.
    dst.begin |= 1ull << 56;
    files.insert(QStringLiteral("/tmp/p.mp4"), plain);
    files.insert(QStringLiteral("/tmp/q.mp4"), dst);
    model->addRecordByFile(channels.value(kDeviceA), files, nullptr, QStringLiteral("pw"));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 8);
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("CH2 of 7"));
    EXPECT_FALSE(model->index(0, 2).data().toString().isEmpty());
    EXPECT_EQ(model->index(1, 2).data().toString(), QString()); // "DST1-" does not read back
    EXPECT_FALSE(model->index(1, 3).data().toString().isEmpty());
    // 3 * 1048576 + 524288 bytes are three and a half units of 1048576, shown with two decimals.
    EXPECT_EQ(model->index(0, 4).data().toString(), QStringLiteral("3.50M"));
    EXPECT_EQ(model->index(0, 5).data().toString(), LoadStringFromID(774));
    // Row 1 is only queued behind row 0, yet it counts as running, so a waiting task can be
    // stopped too.
    EXPECT_TRUE(model->index(1, 6).data(kvPBBackupRecordModel::RunningRole).toBool());
    // The saved path is offered only when the task has finished; before that the role gives an
    // invalid value.
    EXPECT_FALSE(model->index(1, 7).data(kvPBBackupRecordModel::SavedPathRole).isValid());
    // 132 is 128 + 4, vertically and horizontally centred. The flags 33 are 32 + 1, enabled and
    // selectable, so the cells cannot be edited.
    EXPECT_EQ(model->index(1, 3).data(Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(int(model->flags(model->index(0, 0))), 33);
    // The password goes to the session but never to the log's copy of the request.
    EXPECT_NE(starts().at(0).texts.at(0).find("\"password\":\"pw\""), std::string::npos);

    // A stopped task names its state, not the record buttons' action.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    // The state is written into the task directly. That is enough here because the cell text is
    // worked out from the task each time it is read.
    model->tasks().at(1)->status = Stopped;
    EXPECT_EQ(model->index(1, 5).data().toString(), QStringLiteral("Stopped"));
    UnInitXmlLanguage();
    // A state outside the table shows nothing and offers no stop.
    model->tasks().at(1)->status = 13;
    EXPECT_EQ(model->index(1, 5).data().toString(), QString());
    EXPECT_FALSE(model->index(1, 6).data(kvPBBackupRecordModel::RunningRole).toBool());
    // Red only for the device's error states.
    const struct {
        int status;
        QColor colour;
    } colours[] = {{NoBandwidth, QColor(255, 0, 0)}, {StorageFileError, QColor(255, 0, 0)},
                   {Stopped, QColor(0, 0, 0)},       {Unavailable, QColor(0, 0, 0)},
                   {Finished, QColor(0, 0, 0)}};
    for (const auto &c : colours) {
        model->tasks().at(1)->status = c.status;
        EXPECT_EQ(model->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), c.colour) << c.status;
    }
    // The light-text edition, selected by its edition string, and the
    // Graphite edition, which is the same edition.
    for (const char *edition : {"LIGHTTEXT", "GRAPHITE"}) {
        SCOPED_TRACE(edition);
        KvAppSettings::instance()->InitCampany(QLatin1String(edition), QStringLiteral("1.0.0"), false, false);
        model->tasks().at(1)->status = Stopped;
        // Only the ordinary text colour depends on the edition; the error red checked next stays
        // the same.
        EXPECT_EQ(model->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(221, 221, 221));
        model->tasks().at(1)->status = NoBandwidth;
        EXPECT_EQ(model->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    }
    // The settings object is shared by the whole process, so the normal edition is put back;
    // otherwise later tests would get the light text colour.
    KvAppSettings::instance()->InitCampany(QStringLiteral("NORMAL"), QStringLiteral("1.0.0"), false, false);
    EXPECT_FALSE(KvAppSettings::instance()->isLightText);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace

namespace {

TEST_F(BackupModelTest, time_line_pieces_and_face_spans_become_time_span_tasks)
{
    const QDateTime begin(QDate(2026, 3, 5), QTime(8, 0, 0));
    _KvDownloadInfo piece;
    piece.channel = channels.value(kDeviceA);
    piece.streamType = 1;
    piece.recordType = 4;
    piece.recordTypeArr = QStringLiteral("[4]");
    piece.begin = begin;
    piece.end = begin.addSecs(60);
    // The second entry has an empty target and adds no task.
    model->addRecordByBackup({{QStringLiteral("/tmp/piece.mp4"), piece}, {QString(), piece}}, QString());
    _KvFaceRecordTimeInfo span;
    span.channel = 9;
    span.name = QStringLiteral("Face 1");
    span.begin = begin;
    span.end = begin.addSecs(5);
    span.targetPath = QStringLiteral("/tmp/face.mp4");
    // The same span is given twice and so has the same target path; only the first becomes a task.
    model->addFaceBackup(env.devices.value(kDeviceB), {span, span}, QString());
    model->addFaceBackup(nullptr, {span}, QString());
    ASSERT_EQ(model->rowCount(), 2); // empty and repeated paths dropped
    const auto requests = FakeSdk::instance().callsOf("kv_start_download_by_time");
    // Two tasks are listed but one is started: the face span waits until the piece before it has
    // ended.
    ASSERT_EQ(requests.size(), 1u);
    const QJsonObject request =
        QJsonDocument::fromJson(QByteArray::fromStdString(requests.at(0).texts.at(0))).object();
    EXPECT_EQ(request.value("begin time").toString(), QStringLiteral("2026-03-05 08:00:00"));
    // The number is the channel's own m_no, which the fixture sets to 2.
    EXPECT_EQ(request.value("channel").toInt(), 2);
    EXPECT_EQ(request.value("type").toInt(), 4);
    EXPECT_EQ(request.value("record type arr").toString(), QStringLiteral("[4]"));
    EXPECT_EQ(request.value("streamtype").toInt(), 1);
    // A face task takes its name and channel number from the span, and its device from the first
    // argument.
    EXPECT_EQ(model->tasks().at(1)->channelName, QStringLiteral("Face 1"));
    EXPECT_EQ(model->tasks().at(1)->channel, 9);
    EXPECT_EQ(model->tasks().at(1)->deviceId, kDeviceB);
}

} // namespace

namespace {

TEST_F(BackupModelTest, devices_of_factory_type_1_get_their_own_channel_numbers)
{
    DeviceIteminfo *device = env.devices.value(kDeviceA);
    device->m_factoryType = 1;
    KvDevParamWrap wrap;
    std::vector<std::unique_ptr<ChnStatusInfo>> records;
    // The numbers differ from their positions on purpose: the channel's m_no of 2 picks the third
    // record, whose number is 12.
    for (int n : {10, 11, 12}) {
        records.push_back(std::make_unique<ChnStatusInfo>());
        records.back()->dwChannelNo = n;
        wrap.m_chnInfoList << records.back().get();
    }
    device->m_paramWrap = &wrap;
    addFiles(kDeviceA, "f", 1);
    EXPECT_EQ(model->tasks().at(0)->channel, 12); // position 2
    // With another factory type m_no is used as it is, although the same records are still
    // attached. The new tag keeps the path from being dropped as a repeat.
    device->m_factoryType = 6;
    addFiles(kDeviceA, "g", 1);
    EXPECT_EQ(model->tasks().at(1)->channel, 2);
    // wrap and the records are locals while the device lives until TearDown, so the list is
    // emptied and the device detached before they go out of scope.
    wrap.m_chnInfoList.clear();
    device->m_paramWrap = nullptr;
}

} // namespace

namespace {

TEST_F(BackupModelTest, a_cell_or_a_whole_row_is_reported_changed_and_a_rectangle_outside_the_columns_is_not)
{
    addFiles(kDeviceA, "c", 3);
    ASSERT_EQ(model->rowCount(), 3);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    struct Case {
        int column;
        QModelIndex from;
        QModelIndex to;
    };
    // Column -1 means the whole row, reported as columns 0 to 7; any other case names exactly one
    // cell.
    const Case cases[] = {{-1, model->index(1, 0), model->index(1, 7)},
                          {5, model->index(1, 5), model->index(1, 5)},
                          {0, model->index(1, 0), model->index(1, 0)}};
    for (const Case &c : cases) {
        changed.clear();
        model->dataBackupinfoChange(model->tasks().at(1), c.column);
        ASSERT_EQ(changed.size(), 1) << c.column;
        EXPECT_EQ(changed.first().at(0).toModelIndex(), c.from) << c.column;
        EXPECT_EQ(changed.first().at(1).toModelIndex(), c.to) << c.column;
    }
    // A task no longer in the table reports nothing.
    _BackupRecord_info_t gone;
    changed.clear();
    model->dataBackupinfoChange(&gone, -1);
    EXPECT_TRUE(changed.isEmpty());

    // The table has columns 0 to 7. A rectangle reaching -1 or 8 is dropped whole, not cut down to
    // the part that fits.
    const struct {
        int firstColumn;
        int lastColumn;
        bool emitted;
    } rects[] = {{0, 7, true}, {-1, 3, false}, {2, 8, false}, {6, 6, true}};
    for (const auto &r : rects) {
        changed.clear();
        // The arguments are first column, first row, last column, last row, so each rectangle
        // covers rows 0 to 2.
        model->updataModelBackupItem(r.firstColumn, 0, r.lastColumn, 2);
        EXPECT_EQ(changed.size(), r.emitted ? 1 : 0) << r.firstColumn << "-" << r.lastColumn;
    }
    // A progress report changes the task's whole row.
    changed.clear();
    // Called directly with 40 percent, without a session report, so that the one change signal
    // counted comes from this call.
    model->RevCallbackRes(model->tasks().at(0), 40, Downloading, true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model->index(0, 7));
}

} // namespace
