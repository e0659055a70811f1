// The database transfer worker against the maintenance role of the AI
// device: backups and uploads are byte-exact and agree with hashlib's
// digest; device faults end the transfer as failed and lose nothing.
#include "RecognitionTestAids.h"


using namespace recogtest;

namespace {

// The worker compares this with the device's m_password. The comparison is case-sensitive, since
// the wrong-password test differs from it in case only.
const QString kPassword = QStringLiteral("pw-4711");

struct SizeCase {
    const char *what;
    int size; // -1: a real SQLite database file
    // Chunk requests expected for a backup; -1 leaves the count unchecked, because the size of a
    // generated SQLite file is not known in advance.
    int chunks;
};

// Returns how often op occurs in ops, as text: for ops {1, 1, 2} and op 1 the result is "2". It
// returns no ids.
QString chunkIds(const QList<int> &ops, int op)
{
    return QString::number(ops.count(op));
}

} // namespace

// Each device is paired with one simulated recorder whose request log is read through last(). The
// base fixture keeps the recorders, so those of earlier loop rounds stay in the list while a new
// round adds its own.
class TransferTest : public RecognitionTest {
protected:
    // The id grows with the number of recorders, so devices made in one test differ. A null result
    // is passed on for the caller to check with ASSERT_NE, as ASSERT macros cannot be used in a
    // function that returns a value.
    DeviceIteminfo *device(const QString &dbFile, const QJsonObject &knobs = {},
                           const QString &name = QStringLiteral("Gate 1"))
    {
        DeviceIteminfo *dev = addDatabaseRecorder(7 + recorders.size(), name, dbFile, knobs);
        if (dev)
            dev->m_password = kPassword;
        return dev;
    }
    // Call this before device(): the name takes the recorder count before the new recorder is
    // added, so device0.db belongs to recorder 0 and the next round cannot overwrite it.
    QString makeDeviceFile(int size)
    {
        const QString path = dir.filePath(QStringLiteral("device%1.db").arg(recorders.size()));
        if (size < 0) {
            EXPECT_TRUE(makeSqliteDatabase(path, 300));
        } else {
            // Device files are made with seed 3. Uploaded sources use other seeds, so a replaced
            // file can be told from an untouched one even at equal size.
            EXPECT_TRUE(facestest::writeFile(path, patternBytes(size, 3)));
        }
        return path;
    }
    // Index of the newest recorder, or -1 while there is none, so it is of use only after
    // device().
    int last() const { return int(recorders.size()) - 1; }
};

TEST_F(TransferTest, backup_and_upload_round_trip_is_byte_exact_for_every_size)
{
    // The sizes sit around the chunk borders: nothing at all, an exact multiple of kChunkBytes,
    // and a last chunk of 4099 bytes, which still needs a request of its own and so makes two.
    const SizeCase cases[] = {
        {"sqlite database", -1, -1},
        {"empty file", 0, 0},
        {"two whole chunks", 2 * DataBase::kChunkBytes, 2},
        {"odd size", DataBase::kChunkBytes + 4099, 2},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString deviceFile = makeDeviceFile(c.size);
        const QByteArray original = readAll(deviceFile);
        DeviceIteminfo *dev = device(deviceFile);
        ASSERT_NE(dev, nullptr);

        // One worker per device and kind, as in the device table: a backup
        // into a folder makes one generated file with the device's bytes.
        QTemporaryDir folder;
        DataBase worker(dev, 0);
        worker.setOperateModel(DataBase::Backup);
        ASSERT_TRUE(runToEnd(worker, kPassword, folder.path()));
        EXPECT_EQ(worker.operateStatus(), DataBase::Succeeded) << messages.join(',').toStdString();
        // After a backup selPath() names the generated file, no longer the folder that was passed
        // in.
        EXPECT_EQ(readAll(worker.selPath()), original);
        EXPECT_EQ(refereeMd5(worker.selPath()), refereeMd5(deviceFile));
        if (c.chunks >= 0) {
            // Op type 1 is the request for a backup chunk. An empty device file needs none, so its
            // count is 0.
            EXPECT_EQ(chunkIds(opTypes(last()), 1), QString::number(c.chunks));
        }
        // The written backup is announced as a file message linking it.
        EXPECT_TRUE(messages.contains(QStringLiteral("file:") + worker.selPath()));

        // Upload of a different file of the same size replaces the device's.
        const QString source = dir.filePath(QStringLiteral("source%1.db").arg(last()));
        // The size of the SQLite case comes from the bytes read earlier, because c.size is only
        // the marker -1 there.
        const QByteArray replacement = c.size < 0 ? patternBytes(original.size(), 9) : patternBytes(c.size, 9);
        ASSERT_TRUE(facestest::writeFile(source, replacement));
        // The same worker now changes direction, which also shows that a finished backup leaves it
        // ready for another transfer.
        worker.setOperateModel(DataBase::Upload);
        ASSERT_TRUE(runToEnd(worker, kPassword, source));
        EXPECT_EQ(worker.operateStatus(), DataBase::Succeeded) << messages.join(',').toStdString();
        dev->m_connectStatus = 0; // no stop request when the worker goes
        EXPECT_EQ(readAll(deviceFile), replacement);
        EXPECT_EQ(refereeMd5(deviceFile), refereeMd5(source));
        const QList<int> ops = opTypes(last());
        // Rounds up to whole chunks: with K for kChunkBytes, a size of 2K + 1 gives 3K / K = 3,
        // while exactly 2K gives 2. An empty upload still sends one import request, unlike an
        // empty backup, which sends no chunk request.
        const int expectedImports = c.size < 0 ? (original.size() + DataBase::kChunkBytes - 1) / DataBase::kChunkBytes
                                    : c.size == 0 ? 1
                                                  : c.chunks;
        EXPECT_EQ(ops.count(3), expectedImports) << "no empty chunk after the last whole one";
        // Op type 4 is the stop request. It closes a complete upload as well as a broken one, and
        // must go out once.
        EXPECT_EQ(ops.count(4), 1);
        EXPECT_TRUE(messages.contains(QStringLiteral("+") + T(2262)));

        // The announced digest is the referee's, in upper case.
        for (const auto &r : requests(last()))
            if (r.second.value(QStringLiteral("OpType")).toInt() == 2)
                EXPECT_EQ(r.second.value(QStringLiteral("MD5")).toString(), refereeMd5(source).toUpper());
        // The list belongs to the fixture and outlives the loop round; a message left over from
        // this size would satisfy the contains() checks of the next.
        messages.clear();
    }
}

// An upload without a path asks for the file with the client's file dialog:
// existing files named "*.db", in the folder used last; only one file whose
// suffix is exactly "db" starts the upload, and its folder is remembered.
TEST_F(TransferTest, an_upload_without_a_path_asks_with_the_clients_file_dialog_for_one_database_file)
{
    const QString deviceFile = makeDeviceFile(100);
    DeviceIteminfo *dev = device(deviceFile);
    ASSERT_NE(dev, nullptr);
    const QString picked = dir.filePath(QStringLiteral("picked"));
    ASSERT_TRUE(QDir().mkpath(picked));
    // The source has the same 100 bytes in length as the device file but another seed, so only the
    // content shows that the upload took place.
    const QString source = picked + QStringLiteral("/source.db");
    const QString upper = picked + QStringLiteral("/upper.DB");
    ASSERT_TRUE(facestest::writeFile(source, patternBytes(100, 5)));
    ASSERT_TRUE(facestest::writeFile(upper, patternBytes(10, 5)));
    // The last used folder is a static shared by the whole process, so it is kept here and put
    // back at the end.
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    const QString start = dir.path();
    // One worker for the device, as the device table keeps it: a worker that
    // goes asks the device to stop an upload.
    DataBase upload(dev, 0);
    upload.setOperateModel(DataBase::Upload);
    // The refused choices come first on the shared worker. The final case thereby also proves that
    // a refusal does not block a later upload.
    const struct {
        const char *what;
        QStringList chosen; // empty: cancelled
        bool starts;
    } cases[] = {
        {"cancelled", {}, false},
        {"two files", {source, upper}, false},
        {"upper-case suffix", {upper}, false},
        {"one database file", {source}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, because the dialog is expected to open in this folder and a
        // refused choice must leave it unchanged.
        Model_ServiceLocator::s_bcurPath = start;
        messages.clear();
        int asked = 0;
        // The runner takes the place of the user at the modal dialog. It captures locals by
        // reference, so it has to be removed again before they go out of scope.
        KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
            ++asked;
            expectDatabaseChooser(d, start);
            if (c.chosen.isEmpty())
                return int(QDialog::Rejected);
            // Several names are handed to a Qt file dialog as one quoted list, such as "source.db"
            // "upper.DB". They carry no folder, so the directory is set before them.
            QStringList quoted;
            for (const QString &f : c.chosen)
                quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
            d->setDirectory(picked);
            d->selectFile(quoted.join(QLatin1Char(' ')));
            return int(QDialog::Accepted);
        });
        if (c.starts) {
            ASSERT_TRUE(runToEnd(upload, kPassword, QString()));
            EXPECT_EQ(upload.operateStatus(), DataBase::Succeeded) << messages.join(',').toStdString();
            EXPECT_EQ(upload.selPath(), source);
            EXPECT_EQ(readAll(deviceFile), patternBytes(100, 5));
            EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QDir(picked).absolutePath());
        } else {
            // The recorder's log runs on through all cases, so the count before the click is
            // compared instead of expecting an empty log.
            const auto sentBefore = requests(last()).size();
            // Called directly and not through runToEnd, since a refused choice starts no transfer
            // whose end could be awaited.
            upload.OnBtnSelPathClick(kPassword, QString());
            EXPECT_EQ(messages, QStringList{T(1206)});
            EXPECT_EQ(requests(last()).size(), sentBefore) << "nothing goes to the device";
            EXPECT_EQ(Model_ServiceLocator::s_bcurPath, start);
        }
        // A refused choice must not open the dialog a second time.
        EXPECT_EQ(asked, 1);
        KvFileDialog::setDialogRunner(nullptr);
    }
    dev->m_connectStatus = 0; // no stop request when the worker goes
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

TEST_F(TransferTest, a_lower_case_device_digest_still_checks_the_backup)
{
    const QString deviceFile = makeDeviceFile(5000);
    // The knob makes the recorder answer with a lower-case digest, while the worker's own is upper
    // case; the comparison therefore has to ignore case.
    DeviceIteminfo *dev = device(deviceFile, {{QStringLiteral("lower_md5"), true}});
    ASSERT_NE(dev, nullptr);
    QTemporaryDir folder;
    DataBase backup(dev, 0);
    backup.setOperateModel(DataBase::Backup);
    ASSERT_TRUE(runToEnd(backup, kPassword, folder.path()));
    EXPECT_EQ(backup.operateStatus(), DataBase::Succeeded);
    EXPECT_EQ(readAll(backup.selPath()), readAll(deviceFile));
}

TEST_F(TransferTest, a_device_that_delivers_short_chunks_fails_the_digest)
{
    const QString deviceFile = makeDeviceFile(3 * DataBase::kChunkBytes);
    DeviceIteminfo *dev = device(deviceFile, {{QStringLiteral("short_chunks"), true}});
    ASSERT_NE(dev, nullptr);
    QTemporaryDir folder;
    DataBase backup(dev, 0);
    backup.setOperateModel(DataBase::Backup);
    ASSERT_TRUE(runToEnd(backup, kPassword, folder.path()));
    EXPECT_EQ(backup.operateStatus(), DataBase::Failed);
    // Three chunks are announced, so three are requested however few bytes each reply brings. A
    // worker that went on until all the bytes had arrived might never end.
    EXPECT_EQ(opTypes(last()).count(1), 3) << "chunk requests are bounded by the announced size";
    EXPECT_TRUE(messages.contains(T(2263)));
}

TEST_F(TransferTest, an_upload_offset_outside_the_file_stops_and_fails_even_when_the_stop_succeeds)
{
    // One offset lies before the start of the file and one behind its end, as the source has 4096
    // bytes.
    for (int badPos : {-5, 9000}) {
        SCOPED_TRACE(badPos);
        const QString deviceFile = makeDeviceFile(100);
        // With stop_result 0 the device accepts the stop, so a worker that judged by the last
        // reply alone would report success here.
        DeviceIteminfo *dev = device(deviceFile, {{QStringLiteral("bad_pos"), badPos},
                                                  {QStringLiteral("stop_result"), 0}});
        ASSERT_NE(dev, nullptr);
        const QString source = dir.filePath(QStringLiteral("source.db"));
        ASSERT_TRUE(facestest::writeFile(source, patternBytes(4096, 2)));
        DataBase upload(dev, 0);
        upload.setOperateModel(DataBase::Upload);
        upload.OnBtnSelPathClick(kPassword, source);
        // Both conditions are awaited, because the stop request reaches the recorder and the
        // status leaves Running at separate moments.
        ASSERT_TRUE(waitFor([&] { return opTypes(last()).contains(4) && upload.operateStatus() != DataBase::Running; }));
        EXPECT_EQ(upload.operateStatus(), DataBase::Failed);
        EXPECT_FALSE(opTypes(last()).contains(3)) << "no chunk is read from outside the file";
        // These are the bytes makeDeviceFile() wrote: the broken upload left the device's database
        // as it was.
        EXPECT_EQ(readAll(deviceFile), patternBytes(100, 3));
        EXPECT_TRUE(messages.contains(T(3690)));
        dev->m_connectStatus = 0;
    }
}

TEST_F(TransferTest, the_device_name_becomes_a_safe_file_name_in_the_folder)
{
    const QString deviceFile = makeDeviceFile(10);
    // The slash, colon, asterisk and question mark each become one underscore, so "a/b:c*?" gives
    // "a_b_c__". A slash left in place would point into a subfolder.
    DeviceIteminfo *dev = device(deviceFile, {}, QStringLiteral("a/b:c*?"));
    ASSERT_NE(dev, nullptr);
    QTemporaryDir folder;
    DataBase backup(dev, 0);
    backup.setOperateModel(DataBase::Backup);
    ASSERT_TRUE(runToEnd(backup, kPassword, folder.path()));
    const QFileInfo made(backup.selPath());
    EXPECT_EQ(made.absolutePath(), QDir(folder.path()).absolutePath());
    // Only the beginning is compared, since the generated name goes on after the device name.
    EXPECT_TRUE(made.fileName().startsWith(QStringLiteral("a_b_c__"))) << made.fileName().toStdString();
    EXPECT_TRUE(made.fileName().endsWith(QStringLiteral(".db")));
    EXPECT_EQ(backup.operateStatus(), DataBase::Succeeded);
}

TEST_F(TransferTest, a_wrong_password_sends_nothing)
{
    const QString deviceFile = makeDeviceFile(10);
    DeviceIteminfo *dev = device(deviceFile);
    ASSERT_NE(dev, nullptr);
    QTemporaryDir folder;
    DataBase backup(dev, 0);
    backup.setOperateModel(DataBase::Backup);
    backup.OnBtnSelPathClick(QStringLiteral("PW-4711"), folder.path());
    EXPECT_EQ(backup.operateStatus(), DataBase::PasswordError);
    EXPECT_EQ(messages, QStringList{T(2168)});
    // A request that should not exist can only be ruled out after the event loop has had some time
    // to send it.
    QTest::qWait(50);
    EXPECT_TRUE(opTypes(last()).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(TransferTest, a_worker_deleted_while_uploading_to_an_online_device_sends_the_stop)
{
    const QString deviceFile = makeDeviceFile(10);
    DeviceIteminfo *dev = device(deviceFile);
    ASSERT_NE(dev, nullptr);
    { DataBase idle(dev, 0); }
    // The worker never started a transfer and had no model set, yet its end sends the stop while
    // the device is online. This is why the other tests set m_connectStatus to 0 or switch to
    // Backup before their worker goes.
    ASSERT_TRUE(waitFor([&] { return opTypes(last()) == QList<int>{4}; }));
}

// Replies handed straight to the worker: what a hostile or broken device
// answers must not reach the file or end as a success.
class TransferReplyTest : public RecognitionTest {
protected:
    // No recorder stands behind this device; the tests call the reply handler themselves.
    // extraDevices owns the device and dev only points to it. The target starts as an existing
    // empty file, so a single byte written to it would show.
    void SetUp() override
    {
        RecognitionTest::SetUp();
        extraDevices.push_back(std::make_unique<DeviceIteminfo>(nullptr));
        dev = extraDevices.back().get();
        dev->m_realProtocol = 0;
        dev->m_faceOperate = new FaceOperateObj(dev);
        target = dir.filePath(QStringLiteral("backup.db"));
        ASSERT_TRUE(facestest::writeFile(target, QByteArray()));
    }
    // Wraps the fields in the "data" object in which the handler looks for them.
    static QJsonObject reply(const QJsonObject &data) { return {{QStringLiteral("data"), data}}; }
    DeviceIteminfo *dev = nullptr;
    QString target;
};

TEST_F(TransferReplyTest, a_refused_backup_chunk_is_not_written)
{
    DataBase worker(dev, 0);
    worker.setOperateModel(DataBase::Backup);
    // Set directly, so the worker has a file to write to without a transfer having been started.
    worker.m_SelPath = target;
    // The result comes as an array here and as a plain number in other tests; both forms must be
    // understood. The reply also carries data, so the refusal alone keeps the file empty.
    worker.OnDBOperatRespondProcess(reply({{QStringLiteral("MsgId"), QStringLiteral("DataBase_Backup_VMS")},
                                           {QStringLiteral("Result"), QJsonArray{5}},
                                           {QStringLiteral("Data"), QStringLiteral("anVuaw==")}}),
                                    0);
    EXPECT_EQ(worker.operateStatus(), DataBase::Failed);
    EXPECT_EQ(readAll(target), QByteArray());
}

TEST_F(TransferReplyTest, replies_decide_by_their_result_and_kind)
{
    struct Case {
        const char *what;
        int model;
        QJsonObject data;
        // Passed as the second argument of the handler; 1 means that the request brought no usable
        // reply.
        int failed;
        int status;
    };
    // Only a known message id with a readable result changes the status. An unknown id, or fields
    // of the wrong JSON type, leave the worker Idle and must not pass for a result of 0.
    const Case cases[] = {
        {"no usable reply", DataBase::Backup, {}, 1, DataBase::Failed},
        {"number result on a backup reply", DataBase::Backup,
         {{"MsgId", "DataBase_Backup_VMS"}, {"Result", 3}, {"Data", ""}}, 0, DataBase::Failed},
        {"stop reply refusing", DataBase::Upload, {{"MsgId", "DataBase_StopImport_VMS"}, {"Result", 2}}, 0,
         DataBase::Failed},
        {"stop reply accepting", DataBase::Upload, {{"MsgId", "DataBase_StopImport_VMS"}, {"Result", 0}}, 0,
         DataBase::Succeeded},
        {"unknown message id", DataBase::Upload, {{"MsgId", "Other_VMS"}, {"Result", 0}}, 0, DataBase::Idle},
        {"hostile shapes", DataBase::Upload, {{"MsgId", QJsonArray{1}}, {"Result", QJsonObject{}}}, 0,
         DataBase::Idle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh worker for each case starts as Idle, so no status is carried over from the case
        // before.
        DataBase worker(dev, 0);
        worker.setOperateModel(c.model);
        worker.m_SelPath = target;
        worker.OnDBOperatRespondProcess(reply(c.data), c.failed);
        EXPECT_EQ(worker.operateStatus(), c.status);
        worker.setOperateModel(DataBase::Backup); // no stop request at teardown
    }
}

TEST_F(TransferReplyTest, an_upload_that_failed_on_the_way_stays_failed_after_a_good_stop_reply)
{
    DataBase worker(dev, 0);
    worker.setOperateModel(DataBase::Upload);
    worker.m_SelPath = target;
    // Result 4 refuses an import chunk. The failure must stick: the stop reply with result 0 that
    // follows would give Succeeded on a fresh worker, as the table above shows.
    worker.OnDBOperatRespondProcess(reply({{QStringLiteral("MsgId"), QStringLiteral("DataBase_DoingImport_VMS")},
                                           {QStringLiteral("Result"), 4}}),
                                    0);
    worker.OnDBOperatRespondProcess(reply({{QStringLiteral("MsgId"), QStringLiteral("DataBase_StopImport_VMS")},
                                           {QStringLiteral("Result"), 0}}),
                                    0);
    EXPECT_EQ(worker.operateStatus(), DataBase::Failed);
    // A worker that goes while set to Upload asks for a stop; Backup prevents that here.
    worker.setOperateModel(DataBase::Backup);
}

TEST_F(TransferReplyTest, the_digest_of_an_empty_file_is_upper_case)
{
    DataBase worker(dev, 0);
    worker.m_SelPath = target;
    QString md5;
    // The digest is taken from the file at m_SelPath and returned through the argument; 0 means
    // success.
    EXPECT_EQ(worker.CalcMD5Value(md5), 0);
    EXPECT_EQ(md5, refereeMd5(target).toUpper());
    worker.m_SelPath = dir.filePath(QStringLiteral("missing.db"));
    // A file that cannot be opened gives -1 and a message to the user.
    EXPECT_EQ(worker.CalcMD5Value(md5), -1);
    EXPECT_TRUE(messages.contains(T(1207)));
    worker.setOperateModel(DataBase::Backup);
}
