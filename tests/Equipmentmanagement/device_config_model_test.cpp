// Parameter import and the health table's disk requests against scripted
// loopback devices. Import: the requests as the device receives them, the
// password proof checked against Python's hashlib, and the row states the
// replies lead to. No request carries the plain password.
#include "KvTestSupport.h"
#include "DeviceOpsTestAids.h"
#include "Dialog_Base.h"
#include "KvDeviceHealthModel.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "ModelTesterGuard.h"
#include "kvDeviceConfigModel.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QLineEdit>

namespace devops {
namespace {

// The scripted salt: 32 bytes of 0x5a in base64. The tests pass the same raw bytes to
// hashlibProof, so a change here has to be made there too.
const QByteArray kSaltB64 = QByteArray(32, '\x5a').toBase64();

// Fixture with one device whose salt and import replies are scripted. A test hands the model its
// devices, installs a password answer, calls CheckDevice and waits for a row state. The states met
// here are 0 before an import, 1 while it runs, 2 imported, -1 failed and -2 password mismatch.
class DeviceConfigModelTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        // Has to equal the text the tests type in the dialog; a device with another password ends
        // at -2 and is not asked for a salt.
        device->m_password = QStringLiteral("Secret#1");
        ASSERT_TRUE(m_dir.isValid());
        paramFile = m_dir.filePath("params.bin");
        QFile f(paramFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is explicit because the leading NUL would end a C string. The NUL and the
        // 0xff also show that the import carries binary data unchanged.
        f.write(QByteArray("\x00\x01param\xff", 8));
        f.close();
        // Read-only on purpose: the import only reads it.
        QFile::setPermissions(paramFile, QFileDevice::ReadOwner);
        // Two usable-looking entries that differ in each field, so the seq in the proof tells
        // which one was taken: 7 for the first, 9 for the second.
        setSalt(QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSaltB64)}, {"seq", 7}, {"iter", 1000}},
                           QJsonObject{{"key", "AAAA"}, {"seq", 9}, {"iter", 5}}});
        replies["/API/Maintenance/ParamManagement/Set"] = QJsonObject{{"data", QJsonObject{{"state", "Success"}}}};
    }
    void TearDown() override
    {
        // The runner is set outside the fixture object and would otherwise stay in place for later
        // tests.
        kvwidgets::setDialogRunner(nullptr);
        DeviceOpsTest::TearDown();
    }
    void setSalt(const QJsonArray &keys)
    {
        replies["/API/Maintenance/TransKey/Get"] = QJsonObject{{"data", QJsonObject{{"Key_lists", keys}}}};
    }
    // Plays the operator in the password dialog: types the text and presses
    // OK, or cancels when the text is null.
    void answerPassword(const QString &text)
    {
        // The text is captured by value, as the runner is called after this method has returned.
        // It stays installed, so one call answers the dialogs of several CheckDevice runs.
        kvwidgets::setDialogRunner([text](Dialog_Base *dialog) {
            auto *asker = qobject_cast<kvVerifyPassWord *>(dialog->contentWidget());
            // Null, not empty, means cancel: an empty string would be typed and confirmed. A
            // dialog with other content is cancelled as well.
            if (!asker || text.isNull())
                return -1;
            asker->m_pLinePassword->setText(text);
            asker->onOKClicked();
            // Read after the OK handler has run, so the caller gets the dialog's own verdict on
            // the typed text.
            return dialog->result();
        });
    }
    // Copies the recorded requests whose path matches exactly, in order of arrival, so at(0) is
    // the earliest one.
    QList<FakeRequest> requestsTo(const char *path) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : server.requests) {
            if (r.path == path)
                out << r;
        }
        return out;
    }
    // Computes PBKDF2-HMAC-SHA256 outside the client's code and returns the 32-byte digest in
    // base64. The salt travels as base64 because raw bytes may not survive as a command-line
    // argument. If Python does not run, the result is an empty string.
    static QString hashlibProof(const QString &password, const QByteArray &salt, int iterations)
    {
        QProcess py;
        py.start("/usr/bin/python3",
                 {"-c",
                  "import base64,hashlib,sys;"
                  "print(base64.b64encode(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode(),"
                  " base64.b64decode(sys.argv[2]), int(sys.argv[3]))).decode())",
                  password, QString::fromLatin1(salt.toBase64()), QString::number(iterations)});
        py.waitForFinished(kvtest::deadlineMs(10000));
        return QString::fromLatin1(py.readAllStandardOutput()).trimmed();
    }
    // Holds at once when the row already has the state, so it cannot tell a repeated import from
    // the one before; count requests for that.
    bool statusIs(kvDeviceConfigModel &m, int row, int status)
    {
        return wait([&] { return m.rowStatus(row) == status; });
    }

    QTemporaryDir m_dir;
    QString paramFile;
    // Read by the handler of the 404 test at each salt request, so the test can switch the
    // device's answer between two imports.
    bool notFound = true;
};

// Follows one import from the salt request to the row text, and compares the cipher with the value
// hashlib gives for the first salt.
TEST_F(DeviceConfigModelTest, proof_equals_hashlib_and_only_the_first_salt_counts)
{
    kvDeviceConfigModel model;
    ModelTesterGuard guard(&model);
    model.setdevicelist({device.get()});
    answerPassword("Secret#1");
    model.CheckDevice(paramFile);
    // Checked before any waiting: CheckDevice returns with the row already marked as running.
    EXPECT_EQ(model.rowStatus(0), 1);
    ASSERT_TRUE(wait([&] { return requestsTo("/API/Maintenance/ParamManagement/Set").size() == 1; }));
    ASSERT_TRUE(statusIs(model, 0, 2));

    const QJsonObject saltBody = QJsonDocument::fromJson(requestsTo("/API/Maintenance/TransKey/Get").at(0).body).object();
    // The whole object is compared, so an additional field in the salt request fails too.
    EXPECT_EQ(saltBody, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"type", QJsonArray{"base_salt"}}}}}));
    const QByteArray raw = requestsTo("/API/Maintenance/ParamManagement/Set").at(0).body;
    // Searched in the raw bytes, which covers each field of the body and not just the ones parsed
    // below.
    EXPECT_FALSE(raw.contains("Secret#1"));
    const QJsonObject data = QJsonDocument::fromJson(raw).object().value("data").toObject();
    EXPECT_FALSE(data.contains("secondary_authentication"));
    const QJsonObject proof = data.value("base_secondary_authentication").toObject();
    EXPECT_EQ(proof.value("seq").toInt(), 7);
    const QString expected = hashlibProof("Secret#1", QByteArray(32, '\x5a'), 1000);
    // An empty string would mean that Python gave no result, not that the proof is wrong.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(proof.value("cipher").toString(), expected);
    EXPECT_EQ(data.value("param").toString(), QString::fromLatin1(QByteArray("\x00\x01param\xff", 8).toBase64()));
    EXPECT_EQ(model.index(0, 2).data().toString(), LoadStringFromID(923));
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

// A parameter file that cannot be opened for writing, even by root (a
// read-only kernel attribute), still imports: it is only read.
TEST_F(DeviceConfigModelTest, file_that_cannot_be_written_still_imports)
{
    const QString readOnly = QStringLiteral("/sys/devices/system/cpu/possible");
    QFile probe(readOnly);
    if (!probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no read-only kernel attribute to import";
    // The expected bytes come from the file itself, since its content depends on the machine's
    // processors.
    const QByteArray bytes = probe.readAll();
    probe.close();
    ASSERT_FALSE(QFile(readOnly).open(QIODevice::ReadWrite));
    kvDeviceConfigModel model;
    model.setdevicelist({device.get()});
    answerPassword("Secret#1");
    model.CheckDevice(readOnly);
    ASSERT_TRUE(statusIs(model, 0, 2));
    const QJsonObject data = QJsonDocument::fromJson(requestsTo("/API/Maintenance/ParamManagement/Set").at(0).body)
                                 .object()
                                 .value("data")
                                 .toObject();
    EXPECT_EQ(data.value("param").toString(), QString::fromLatin1(bytes.toBase64()));
}

// Without a usable salt the stored password would be the only proof left, and
// sending it would put the plain password on the wire: nothing is sent and the
// row fails.
TEST_F(DeviceConfigModelTest, no_salt_or_refused_salt_sends_nothing)
{
    // No entry at all, then entries with one unusable part each: 0 iterations, 2000001 iterations,
    // and a key of 5 bytes where the usable one has 32.
    const QJsonArray cases[] = {
        QJsonArray{},
        QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSaltB64)}, {"seq", 1}, {"iter", 0}}},
        QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSaltB64)}, {"seq", 1}, {"iter", 2000001}}},
        QJsonArray{QJsonObject{{"key", "c2hvcnQ="}, {"seq", 1}, {"iter", 1000}}},
    };
    for (const QJsonArray &keys : cases) {
        setSalt(keys);
        server.requests.clear();
        // A new model for each case: a row left at -1 by the case before would satisfy the wait
        // below at once.
        kvDeviceConfigModel model;
        model.setdevicelist({device.get()});
        answerPassword("Secret#1");
        model.CheckDevice(paramFile);
        EXPECT_TRUE(statusIs(model, 0, -1)) << QJsonDocument(keys).toJson().constData();
        // The row may fail before a stray request arrives, so the server gets time to record one.
        settle();
        EXPECT_TRUE(requestsTo("/API/Maintenance/ParamManagement/Set").isEmpty());
        for (const FakeRequest &r : server.requests)
            EXPECT_FALSE(r.body.contains("Secret#1"));
    }
}

// A cancelled dialog leaves the file path and the rows as they were. A typed password is compared
// with each device: the one that differs gets -2, while the matching one still imports.
TEST_F(DeviceConfigModelTest, mismatched_password_and_cancel_contact_nobody)
{
    // Declared before the model, so it is destroyed after it and the model's device pointer stays
    // valid.
    DeviceIteminfo other(nullptr);
    other.m_id = 8;
    other.m_name = QStringLiteral("back");
    other.m_password = QStringLiteral("different");
    kvDeviceConfigModel model;
    model.setdevicelist({device.get(), &other});
    answerPassword(QString());
    model.CheckDevice(paramFile);
    EXPECT_EQ(model.filePath(), QString());
    EXPECT_EQ(model.rowStatus(0), 0);
    EXPECT_EQ(model.index(1, 2).data().toString(), LoadStringFromID(2880));

    answerPassword("Secret#1");
    model.CheckDevice(paramFile);
    EXPECT_EQ(model.filePath(), paramFile);
    EXPECT_EQ(model.rowStatus(1), -2);
    EXPECT_EQ(model.index(1, 2).data().toString(), LoadStringFromID(1672));
    ASSERT_TRUE(statusIs(model, 0, 2));
    // One request in total, from row 0 in the second run: neither the cancel nor the mismatched
    // row asked for a salt.
    EXPECT_EQ(requestsTo("/API/Maintenance/TransKey/Get").size(), 1);

    // The list is appended to, not replaced: 2 rows plus 1 make 3, and the device already listed
    // gets a second row that starts at 0.
    model.setdevicelist({&other});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowStatus(2), 0);
}

// Only the exact text "Failed" fails the row. The lower-case spelling and a reply without a state
// both count as imported.
TEST_F(DeviceConfigModelTest, import_replies_decide_the_state)
{
    const struct {
        QJsonObject reply;
        int status;
    } cases[] = {
        {QJsonObject{{"data", QJsonObject{{"state", "Failed"}}}}, -1},
        {QJsonObject{{"data", QJsonObject{{"state", "failed"}}}}, 2},
        {QJsonObject{{"data", QJsonObject{}}}, 2},
    };
    for (const auto &c : cases) {
        replies["/API/Maintenance/ParamManagement/Set"] = c.reply;
        kvDeviceConfigModel model;
        // The same device fills two rows, and its result has to reach both of them.
        model.setdevicelist({device.get(), device.get()});
        answerPassword("Secret#1");
        model.CheckDevice(paramFile);
        EXPECT_TRUE(statusIs(model, 0, c.status)) << c.status;
        // Read without waiting: both rows have their final state by the time row 0 shows it.
        EXPECT_EQ(model.rowStatus(1), c.status);
    }
}

TEST_F(DeviceConfigModelTest, http_404_marks_the_device_failed_and_a_second_ok_imports_once_per_salt)
{
    // Replaces the fixture's handler; apart from the 404 for the salt, requests still get the
    // scripted replies.
    server.handler = [this](const FakeRequest &request) {
        if (request.path == "/API/Maintenance/TransKey/Get" && notFound)
            return FakeReply::json("{}", 404);
        return answer(request);
    };
    kvDeviceConfigModel model;
    ModelTesterGuard guard(&model);
    model.setdevicelist({device.get()});
    answerPassword("Secret#1");
    model.CheckDevice(paramFile);
    EXPECT_TRUE(statusIs(model, 0, -1));
    EXPECT_TRUE(requestsTo("/API/Maintenance/ParamManagement/Set").isEmpty());

    notFound = false;
    server.requests.clear();
    // The failed row can be imported again with the same model, and the installed runner answers
    // the dialog again.
    model.CheckDevice(paramFile);
    ASSERT_TRUE(statusIs(model, 0, 2));
    model.CheckDevice(paramFile);
    // The row is already at 2 from the run before, so the second import is awaited by its request.
    ASSERT_TRUE(wait([&] { return requestsTo("/API/Maintenance/ParamManagement/Set").size() == 2; }));
    // Leaves time for a surplus request. Two runs since the clear have to give exactly two salt
    // requests and two imports.
    settle(300);
    EXPECT_EQ(requestsTo("/API/Maintenance/TransKey/Get").size(), 2);
    EXPECT_EQ(requestsTo("/API/Maintenance/ParamManagement/Set").size(), 2);
    EXPECT_TRUE(guard.failures().isEmpty()) << guard.report();
}

} // namespace
} // namespace devops

namespace devops {
namespace {

using DeviceHealthRefreshTest = DeviceOpsTest;

// Only online recorders and cameras with an HTTP interface are asked; the
// device object keeps what they answer and the next rebuild shows it.
TEST_F(DeviceHealthRefreshTest, refresh_asks_online_http_devices_for_their_disks)
{
    // The values are chosen to divide evenly: sizes by 1024 give 3G of 8G, times by 3600 give 2 of
    // 20 hours.
    replies["/API/StorageConfig/Disk/Get"] = QJsonObject{
        {"data", QJsonObject{{"disk_info", QJsonArray{QJsonObject{{"free_size", 3072},
                                                                  {"total_size", 8192},
                                                                  {"free_time", 7200},
                                                                  {"total_time", 72000}}}}}}};
    device->m_devType = 3;
    device->m_connectStatus = 1;
    // Set up like a reachable recorder on the same server, but with no connected state. If it were
    // asked, the server would count a second disk request.
    DeviceIteminfo offline(nullptr);
    offline.m_id = 9;
    offline.m_devType = 3;
    attachHttp(&offline);
    offline.m_realIp = QStringLiteral("127.0.0.1");
    offline.m_realPort = server.serverPort();
    offline.m_realProtocol = 0;
    KvEquipmentModel devices;
    devices.addDeviceInfo(device.get(), false);
    devices.addDeviceInfo(&offline, false);

    // Creating the model is enough to send the disk requests; nothing else is called before the
    // wait.
    KvDeviceHealthModel health(&devices, nullptr);
    ASSERT_TRUE(wait([&] { return !device->m_diskCapacityText.isEmpty(); }));
    settle();
    EXPECT_EQ(paths().count("/API/StorageConfig/Disk/Get"), 1);
    health.updateDevice();
    ASSERT_EQ(health.rowCount(), 2);
    EXPECT_EQ(health.index(0, 4).data().toString(), QStringLiteral("3G/8G; "));
    EXPECT_EQ(health.index(0, 5).data().toString(), QStringLiteral("2Hour/20Hour; "));
    EXPECT_EQ(health.index(1, 4).data().toString(), LoadStringFromID(155));
    kvtest::releaseDeviceLeftovers(offline);
}

} // namespace
} // namespace devops

namespace devops {
namespace {

// The device role of http_peers.py answers the salt and import paths and
// logs every request body; its session cookie and token are fixed.
class DeviceConfigPeerTest : public DeviceConfigModelTest {
protected:
    // Starts the peer, reads the port it prints as its first line and points the device at it. A
    // line that is no number reads as 0 and counts as a failed start.
    bool startPeer(const QString &saltKeys)
    {
        logPath = m_dir.filePath("peer.log");
        peer.setProgram(kvtest::systemPython());
        peer.setArguments({kvtest::sourceDir() + "/devsim/http_peers.py", "device", "--log", logPath,
                           "--salt-keys", saltKeys});
        peer.start();
        device->m_realPort = int(kvtest::readFirstLine(peer, 10000).toUInt());
        if (device->m_realPort == 0)
            return false;
        device->m_port = device->m_realPort;
        // No login runs in these tests, so the session values are put on the device by hand.
        device->m_cookie = QStringLiteral("session=5f2c1e9d");
        device->m_token = QStringLiteral("tok-81af");
        return device->m_realPort > 0;
    }
    void TearDown() override
    {
        // The peer is ended before the base cleanup, as it logs into the fixture's temporary
        // directory.
        peer.kill();
        peer.waitForFinished(kvtest::deadlineMs(10000));
        DeviceConfigModelTest::TearDown();
    }
    // Each log line is a JSON object whose body is itself JSON text, hence the second parse. A
    // query is cut off before comparing, so "/a?x=1" matches "/a". A log that cannot be opened
    // gives an empty list.
    QList<QJsonObject> loggedBodies(const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value("path").toString().section(QLatin1Char('?'), 0, 0) == path)
                out << QJsonDocument::fromJson(entry.value("body").toString().toUtf8()).object();
        }
        return out;
    }

    QProcess peer;
    QString logPath;
};

TEST_F(DeviceConfigPeerTest, import_reaches_the_device_peer_with_the_proof_and_never_the_password)
{
    // Sequence and iteration count differ from the scripted reply's 7 and 1000, so the proof can
    // only match if the peer's salt was used.
    const QJsonArray keys{QJsonObject{{"key", QString::fromLatin1(kSaltB64)}, {"seq", 11}, {"iter", 2048}}};
    ASSERT_TRUE(startPeer(QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))));
    kvDeviceConfigModel model;
    model.setdevicelist({device.get()});
    answerPassword("Secret#1");
    model.CheckDevice(paramFile);
    ASSERT_TRUE(statusIs(model, 0, 2)) << model.rowStatus(0);

    const QList<QJsonObject> salts = loggedBodies("/API/Maintenance/TransKey/Get");
    ASSERT_EQ(salts.size(), 1);
    EXPECT_EQ(salts.at(0).value("data").toObject().value("type").toArray(), QJsonArray{"base_salt"});
    const QList<QJsonObject> imports = loggedBodies("/API/Maintenance/ParamManagement/Set");
    ASSERT_EQ(imports.size(), 1);
    const QJsonObject data = imports.at(0).value("data").toObject();
    EXPECT_FALSE(data.contains("secondary_authentication"));
    EXPECT_EQ(data.value("base_secondary_authentication").toObject().value("seq").toInt(), 11);
    EXPECT_EQ(data.value("base_secondary_authentication").toObject().value("cipher").toString(),
              hashlibProof("Secret#1", QByteArray(32, '\x5a'), 2048));
    EXPECT_EQ(data.value("param").toString(), QString::fromLatin1(QByteArray("\x00\x01param\xff", 8).toBase64()));
    // The whole log is searched, so a request to some other path would show the password too.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("Secret#1"));
}

// A device that lists no salt never receives the stored password in clear.
TEST_F(DeviceConfigPeerTest, peer_without_salts_gets_no_import)
{
    ASSERT_TRUE(startPeer("[]"));
    kvDeviceConfigModel model;
    model.setdevicelist({device.get()});
    answerPassword("Secret#1");
    model.CheckDevice(paramFile);
    ASSERT_TRUE(statusIs(model, 0, -1));
    settle(300);
    // The logged salt request also proves that the log was readable; without it, the empty import
    // list below would say nothing.
    EXPECT_EQ(loggedBodies("/API/Maintenance/TransKey/Get").size(), 1);
    EXPECT_TRUE(loggedBodies("/API/Maintenance/ParamManagement/Set").isEmpty());
}

} // namespace
} // namespace devops
