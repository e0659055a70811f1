// Firmware checks, the upgrade offer, the online upgrade and the file upgrade.
#include "DeviceOpsTestAids.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "Model_MsgHelper.h"
#include "batchUpgrade.h"
#include "kvUpgrade.h"

#include <QTimer>

using namespace devops;

namespace {
// Both keys scripted answers and silenced requests by this path, and compares it with the path the
// fake server recorded.
const QString kCheckPath = QStringLiteral("/API/Maintenance/FtpUpgrade/Check");

// The flag and the two versions are set independently, since either can lead to an offer: V1
// against V2 with hasNew false is offered, and so is an empty new version with hasNew true.
QJsonObject checkReply(const QString &cur, const QString &next, bool hasNew, const QJsonObject &langs = QJsonObject())
{
    // The blanks around the device type are deliberate: the dialog is expected to show NVR8
    // without them, so a device that stopped trimming would fail the first test.
    QJsonObject data{{QStringLiteral("cur_version"), cur},
                     {QStringLiteral("new_version"), next},
                     {QStringLiteral("device_type"), QStringLiteral(" NVR8 ")},
                     {QStringLiteral("new_version_tips"), QStringLiteral("fixes")},
                     {QStringLiteral("has_new_firmware"), hasNew}};
    // The key is left out when there are no texts, so such a reply looks like one from a device
    // that sends no language strings and the dialog is built from the versions instead.
    if (!langs.isEmpty())
        data.insert(QStringLiteral("lang_strs"), langs);
    return QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}, {QStringLiteral("data"), data}};
}

// An upgrader that records what it was given and reports when told.
class FakeUpgrader : public KvFirmwareUpgrader {
public:
    using KvFirmwareUpgrader::KvFirmwareUpgrader;
    // The stored number goes back out with both signals, so progress() and status() make sense
    // only after the device has passed its info in.
    void setInfo(const _UPGRADE_DEV_INFO &i) override { info = i; }
    void setSendBuffer(int bytes) override { buffer = bytes; }
    // The bytes are copied, so a test can still compare them after the caller has released its
    // buffer. An empty array afterwards means that no data was started.
    void start(const uchar *data, qint64 size) override { started = QByteArray(reinterpret_cast<const char *>(data), int(size)); }
    // Stops are only counted. Nothing is emitted and the started bytes stay, so any change of the
    // device's state after a stop is the device's own doing.
    void stop() override { ++stops; }
    // Tests read the device's state straight after this call, so they count on the connected slot
    // running inside the emit.
    void progress(int percent) { emit currentProgress(info.number, percent); }
    void status(int code) { emit upgradeStatus(info.number, code); }
    _UPGRADE_DEV_INFO info;
    int buffer = 0;
    QByteArray started;
    int stops = 0;
};
} // namespace

// Fixture for a device that is ready to check and upgrade. It supplies the parameter wrap and the
// three timers that the upgrade code uses, and can replace the real upgraders by fakes. Tests
// either let requests travel to the fake server or hand an answer straight to recHttpResp, where
// 171 stands for a manual check, 235 for an automatic one and 236 for the key list.
class DeviceUpgradeTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        DeviceOpsTest::SetUp();
        auto *wrap = new KvDevParamWrap(device.get());
        // The check is refused when the device has no parameter wrap, so the wrap is filled from a
        // login reply that announces the upgrade support before it is attached.
        QJsonObject login{{QStringLiteral("support_ftp_upgrade"), true}};
        wrap->init(3, login, 0, true);
        device->m_paramWrap = wrap;
        // The timers have the device as parent and are deleted with it. The fixture connects no
        // slot to them; tests look at isActive() to see whether the device started or stopped one.
        device->m_ftpProgressTimer = new QTimer(device.get());
        device->m_upgradeTimeoutTimer = new QTimer(device.get());
        device->m_upgradeTimeoutTimer->setSingleShot(true);
        // This only stores the interval of six minutes; the timer starts once an upload reaches
        // 100 percent. A version comparison counts only while it runs.
        device->m_upgradeTimeoutTimer->setInterval(360000);
        device->m_upgradeResultTimer = new QTimer(device.get());
        device->m_upgradeResultTimer->setSingleShot(true);
        // Ten seconds, started by the device when an upgrade ends or is stopped.
        device->m_upgradeResultTimer->setInterval(10000);
    }
    void TearDown() override
    {
        // The factory outlives the test and its lambda holds this fixture's address, so it must be
        // removed before the fixture goes. The test for a missing upgrader also depends on finding
        // no factory left behind.
        batchUpgrade::setUpgraderFactory(nullptr);
        DeviceOpsTest::TearDown();
    }

    // The device's upgraders are fakes; `upgrader` is the last one made.
    void useFakeUpgraders()
    {
        // The protocol argument is ignored, so every protocol gets a fake. The member stays null
        // until the device asks for an upgrader, so a test may use it only after startUpgrade.
        batchUpgrade::setUpgraderFactory([this](int, QObject *parent) {
            upgrader = new FakeUpgrader(parent);
            return upgrader;
        });
    }

    // Writes a firmware file of that name and content into the test's folder.
    void writeFirmware(const QString &name, const QByteArray &content, QString *path)
    {
        QFile file(firmwareDir.path() + QLatin1Char('/') + name);
        // A fatal assertion only leaves this function, which must return void for it. That is why
        // the path comes back through a pointer and callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; without it the device could read a file shorter than
        // the content.
        file.close();
        *path = file.fileName();
    }

    FakeUpgrader *upgrader = nullptr;
    // The folder and its files are removed with the fixture, and GoogleTest builds a new fixture
    // for each test, so equal file names do not meet.
    QTemporaryDir firmwareDir;
};

TEST_F(DeviceUpgradeTest, automatic_check_finding_newer_firmware_marks_it_and_opens_no_dialog)
{
    // The flag says there is no new firmware, yet V1 differs from V2: the difference alone has to
    // be enough for state 1.
    replies.insert(kCheckPath, checkReply(QStringLiteral("V1"), QStringLiteral("V2"), false));
    device->CheckFtpOrHttpUpgrade();
    ASSERT_TRUE(wait([&] { return device->m_upgradeInfoState == 1; }));
    EXPECT_EQ(body(0), QJsonObject());
    EXPECT_TRUE(dialogs.upgrades.isEmpty());
    EXPECT_FALSE(device->upgradeHelper().m_autoCheckOutstanding);

    // The next activation of the main window shows the stored result.
    EXPECT_EQ(device->ishasUpgrade(true), 2);
    ASSERT_EQ(dialogs.upgrades.size(), 1);
    const KvUpgradeDialogContent content = dialogs.upgrades.first();
    EXPECT_FALSE(content.infoOnly);
    EXPECT_EQ(content.model, T(554, QStringLiteral("NVR8")));
    EXPECT_EQ(content.current, T(555, QStringLiteral("V1")));
    EXPECT_EQ(content.newVersion, T(556, QStringLiteral("V2")));
    EXPECT_EQ(content.message, QStringLiteral("fixes"));
    EXPECT_TRUE(content.connectApiFtpStatus);
}

TEST_F(DeviceUpgradeTest, manual_request_while_automatic_check_is_out_takes_it_over)
{
    // The server records this request but gives no answer, which keeps the automatic check
    // outstanding for the rest of the test.
    silent << kCheckPath;
    device->CheckFtpOrHttpUpgrade();
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    // The result 1 reports the outstanding check. Passed on to upgradebymethod it means taking
    // that check over, while 0 sends a new request, as the next test shows.
    const int pending = device->ishasUpgrade(false);
    EXPECT_EQ(pending, 1);
    device->upgradebymethod(pending, nullptr);
    EXPECT_EQ(dialogs.waits, QList<int>{35});
    EXPECT_EQ(device->upgradeHelper().m_checkStatus, kvUpgrade::kCheckManual);
    // A second request would arrive asynchronously, so the count is read only after giving it time
    // to show up.
    settle();
    EXPECT_EQ(server.requests.size(), 1);

    // Its answer now opens the dialog and closes the waiting indicator.
    device->recHttpResp(235, checkReply(QStringLiteral("V1"), QStringLiteral("V2"), true), 0);
    EXPECT_EQ(dialogs.upgrades.size(), 1);
    EXPECT_GE(dialogs.stops, 1);
}

TEST_F(DeviceUpgradeTest, equal_versions_show_information_only_for_a_manual_check)
{
    // No manual check has been asked for here, so equal versions only set state 2 and stay silent.
    device->recHttpResp(235, checkReply(QStringLiteral("V1"), QStringLiteral("V1"), false), 0);
    EXPECT_TRUE(dialogs.upgrades.isEmpty());
    EXPECT_EQ(device->m_upgradeInfoState, 2);
    device->upgradebymethod(0, nullptr);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(dialogs.waits, QList<int>{35});
    // The same versions as before, now after a manual request: the operator is waiting for a
    // result and gets a dialog without an offer.
    device->recHttpResp(171, checkReply(QStringLiteral("V1"), QStringLiteral("V1"), false), 0);
    ASSERT_EQ(dialogs.upgrades.size(), 1);
    EXPECT_TRUE(dialogs.upgrades.first().infoOnly);
    EXPECT_EQ(dialogs.upgrades.first().info, T(553));
}

TEST_F(DeviceUpgradeTest, language_tip_falls_back_to_english)
{
    // False marks the check as manual, which lets the answer open a dialog without a request
    // having been sent.
    device->upgradeHelper().setCheckStatus(false);
    // Neither key is meant to match the language in use, so the ENU text is taken. It replaces the
    // new version line, and the model line stays empty.
    device->recHttpResp(171,
                        checkReply(QStringLiteral("V1"), QStringLiteral("V2"), true,
                                   QJsonObject{{QStringLiteral("ENU"), QStringLiteral("english tip")},
                                               {QStringLiteral("XYZ"), QStringLiteral("other")}}),
                        0);
    ASSERT_EQ(dialogs.upgrades.size(), 1);
    EXPECT_EQ(dialogs.upgrades.first().newVersion, QStringLiteral("english tip"));
    EXPECT_TRUE(dialogs.upgrades.first().model.isEmpty());
}

TEST_F(DeviceUpgradeTest, no_button_marks_the_offer)
{
    // The dialog is answered with no. The offer must survive that as state 1.
    dialogs.upgradeResult = -1;
    device->upgradeHelper().setCheckStatus(false);
    // The reverse of the first test: there is no version to compare, so the flag alone makes the
    // offer and a general text stands in for the version.
    device->recHttpResp(171, checkReply(QStringLiteral("V1"), QStringLiteral(""), true), 0);
    ASSERT_EQ(dialogs.upgrades.size(), 1);
    EXPECT_EQ(dialogs.upgrades.first().newVersion, T(2470));
    EXPECT_EQ(device->m_upgradeInfoState, 1);
}

TEST_F(DeviceUpgradeTest, failed_check_clears_last_data)
{
    // Data of an earlier check is planted first, so that the empty record below proves the failure
    // cleared it.
    device->upgradeHelper().setLastData(QJsonObject{{QStringLiteral("x"), 1}}, true);
    device->recHttpResp(235, QJsonObject{{QStringLiteral("result"), QStringLiteral("fail")},
                                         {QStringLiteral("reason"), QStringLiteral("CHK_VER_RES_TIMEOUT")}},
                        0);
    EXPECT_TRUE(device->upgradeHelper().m_lastData.isEmpty());
    EXPECT_FALSE(device->upgradeHelper().m_autoCheckOutstanding);
    EXPECT_EQ(device->ishasUpgrade(true), 2); // availability not 1
}

// A failed check tells the operator why: the known reasons by their texts,
// any other reason as it came, else the device's error code (one code of
// the Tolva edition by its text); an automatic check tells nothing.
TEST_F(DeviceUpgradeTest, failed_check_shows_its_reason_unless_the_check_was_automatic)
{
    // One row describes one failed answer and the text expected for it; an empty text means that
    // nothing is shown.
    struct Row {
        const char *reason;
        const char *errorCode;
        bool tolva;
        QString shown;
    };
    // The timeout row also has an error code, which shows that the reason wins. The
    // pack_download_fialed code appears with the edition flag off and on, because only the flag
    // turns it into a text.
    const Row rows[] = {
        {"CHK_VER_RES_VERINFOERROR", "", false, T(2342)},
        {"CHK_VER_RES_NETWORKERROR", "", false, T(373)},
        {"CHK_VER_RES_CHECKERROR", "", false, T(2343)},
        {"CHK_VER_RES_NO_NEWVER", "", false, T(2344)},
        {"CHK_VER_RES_TIMEOUT", "x", false, T(2345)},
        {"CHK_VER_RES_SOMETHING_ELSE", "", false, QStringLiteral("CHK_VER_RES_SOMETHING_ELSE")},
        {"", "pack_download_fialed", false, QStringLiteral("pack_download_fialed")},
        {"", "pack_download_fialed", true, T(2757)},
        {"", "other_code", true, QStringLiteral("other_code")},
        {"", "", false, QString()},
    };
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    for (const Row &row : rows) {
        Model_MsgHelper helper;
        // Each row gets its own helper, so a popup left by the row before cannot satisfy the
        // check.
        Model_MsgHelper::setInstance(&helper);
        settings->isTolva = row.tolva;
        const QJsonObject failed{{QStringLiteral("result"), QStringLiteral("fail")},
                                 {QStringLiteral("reason"), QString::fromLatin1(row.reason)},
                                 {QStringLiteral("error_code"), QString::fromLatin1(row.errorCode)}};
        device->m_autoUpgradeCheck = false;
        device->recHttpResp(171, failed, 0);
        // The settings object is shared by the whole process, so the flag is put back before
        // anything else runs.
        settings->isTolva = false;
        // A missing popup is read as an empty string, which lets the last row share this
        // comparison.
        EXPECT_EQ(helper.popup() ? helper.popup()->getUrlText() : QString(), row.shown) << row.reason << row.errorCode;

        // The same failure again as an automatic check, with a new helper because the first one
        // may already hold a popup.
        device->m_autoUpgradeCheck = true;
        Model_MsgHelper quiet;
        Model_MsgHelper::setInstance(&quiet);
        device->recHttpResp(235, failed, 0);
        EXPECT_EQ(quiet.popup(), nullptr) << row.reason << row.errorCode;
        // Both helpers live on the stack of this pass, so the global pointer must be cleared
        // before they are destroyed.
        Model_MsgHelper::setInstance(nullptr);
    }
}

TEST_F(DeviceUpgradeTest, check_paths_and_protocol)
{
    EXPECT_TRUE(device->checkUpgradeDevice(false, 171));
    // Without the wrap nothing tells whether the device supports the upgrade, and the check is
    // refused.
    device->m_paramWrap = nullptr;
    EXPECT_FALSE(device->checkUpgradeDevice(false, 171));
    device->m_realProtocol = 2;
    EXPECT_FALSE(device->checkUpgradeDevice(false, 171));
    // The request of the first call reaches the server later, hence the wait before its path is
    // read.
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(paths().first(), kCheckPath);
}

TEST_F(DeviceUpgradeTest, online_upgrade_derives_the_key_and_polls_progress_after_http_200)
{
    // The password feeds the key derivation. Changing it, the key or the iteration count means
    // computing the expected cipher anew.
    device->m_password = QStringLiteral("pw-secret");
    replies.insert(QStringLiteral("/API/Maintenance/TransKey/Get"),
                   QJsonObject{{QStringLiteral("result"), QStringLiteral("success")},
                               {QStringLiteral("data"),
                                QJsonObject{{QStringLiteral("Key_lists"),
                                             QJsonArray{QJsonObject{{QStringLiteral("key"), QStringLiteral("c2FsdHNhbHQ=")},
                                                                    {QStringLiteral("seq"), 3},
                                                                    {QStringLiteral("iter"), 1000}}}}}}});
    QSignalSpy states(device.get(), SIGNAL(sendftpUpgradeInfo(int, QJsonObject, int)));
    device->upgradeDevice(false);
    // The upgrade request needs the key, seq and iter from the first answer, so the two go out one
    // after the other.
    ASSERT_TRUE(wait([&] { return server.requests.size() == 2; }));
    EXPECT_EQ(paths(), (QStringList{QStringLiteral("/API/Maintenance/TransKey/Get"),
                                    QStringLiteral("/API/Maintenance/FtpUpgrade/Upgrade")}));
    EXPECT_EQ(body(0).value(QStringLiteral("data")).toObject(),
              (QJsonObject{{QStringLiteral("type"), QJsonArray{QStringLiteral("base_salt")}}}));
    // PBKDF2-HMAC-SHA256, 1000 rounds, 32 bytes, computed by Python's hashlib.
    EXPECT_EQ(body(1).value(QStringLiteral("data")).toObject(),
              (QJsonObject{{QStringLiteral("base_secondary_authentication"),
                            QJsonObject{{QStringLiteral("seq"), 3},
                                        {QStringLiteral("cipher"), QStringLiteral("Q2Hj5IQg7ZSFKLJx/C9uJUXucHx+E1j5wSQI8JKGayU=")}}}}));
    ASSERT_TRUE(wait([&] { return states.size() == 2; }));
    EXPECT_TRUE(device->m_ftpProgressTimer->isActive()); // the fake device answers with HTTP 200
    // Calling by name goes through Qt's meta-object system, which ignores access control, and the
    // direct connection makes the effect visible on the next line.
    QMetaObject::invokeMethod(device.get(), "stopftpTimer", Qt::DirectConnection);
    EXPECT_FALSE(device->m_ftpProgressTimer->isActive());
}

TEST_F(DeviceUpgradeTest, device_without_key_list_gets_the_password_as_secondary_authentication)
{
    device->m_password = QStringLiteral("pw");
    // An answer with empty data stands for a device that offers no keys. The upgrade request then
    // follows with the password itself, under a different field name.
    device->recHttpResp(236, QJsonObject{{QStringLiteral("data"), QJsonObject()}}, 0);
    ASSERT_TRUE(wait([&] { return server.requests.size() == 1; }));
    EXPECT_EQ(body(0).value(QStringLiteral("data")).toObject(),
              (QJsonObject{{QStringLiteral("secondary_authentication"), QStringLiteral("pw")}}));
}

TEST_F(DeviceUpgradeTest, file_that_cannot_be_opened_ends_with_code_2)
{
    // With an upgrader at hand, the unreadable file is the only thing that can end the upgrade.
    // The same path without one gives a different code further down.
    useFakeUpgraders();
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));
    device->startUpgrade(QStringLiteral("/nonexistent/firmware.bin"));
    // The two values are unrelated although both are 2: the state says that the upgrade is over,
    // the kind says why.
    EXPECT_EQ(device->m_upgradeState, 2);
    EXPECT_EQ(device->m_upgradeKind, 2);
    EXPECT_FALSE(device->m_upgradeNewer);
    ASSERT_EQ(over.size(), 1);
    // The signal carries the device's number, the same 7 that the upgrader is given.
    EXPECT_EQ(over.first().at(0).toULongLong(), 7u);
    EXPECT_TRUE(device->m_upgradeResultTimer->isActive());
}

TEST_F(DeviceUpgradeTest, file_shorter_than_the_upgrade_head_ends_with_code_2_without_a_start)
{
    useFakeUpgraders();
    QString firmware;
    // One byte less than the 1024 that the successful tests write, so this pins the limit exactly.
    ASSERT_NO_FATAL_FAILURE(writeFirmware(QStringLiteral("short.bin"), QByteArray(1023, 'S'), &firmware));
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));
    device->startUpgrade(firmware);
    EXPECT_EQ(device->m_upgradeKind, 2);
    EXPECT_EQ(device->m_upgradeState, 2);
    // The fake is used here without a null check, so it has to be created before the length is
    // examined.
    EXPECT_TRUE(upgrader->started.isEmpty());
    EXPECT_EQ(over.size(), 1);
}

TEST_F(DeviceUpgradeTest, protocol_without_upgrader_ends_once_with_its_code)
{
    // No factory is installed. The file is missing as well, but the missing upgrader decides the
    // code, and the end is reported once rather than once for each cause.
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));
    device->startUpgrade(QStringLiteral("/nonexistent/firmware.bin"));
    EXPECT_EQ(device->m_upgradeState, 2);
    EXPECT_EQ(device->m_upgradeKind, batchUpgrade::kNoUpgrader);
    EXPECT_EQ(over.size(), 1);
}

TEST_F(DeviceUpgradeTest, file_upgrade_progress_then_version_comparison)
{
    useFakeUpgraders();
    QString firmware;
    // Padding to exactly 1024 bytes gives the shortest file that is accepted.
    const QByteArray content = QByteArray("FIRMWARE").leftJustified(1024, '.');
    ASSERT_NO_FATAL_FAILURE(writeFirmware(QStringLiteral("fw.bin"), content, &firmware));
    device->m_version = QStringLiteral("V1");
    // Only the value between "session=" and the semicolon may reach the upgrader, so abc is
    // expected and the path attribute is dropped.
    device->m_cookie = QStringLiteral("session=abc; path=/");
    device->m_token = QStringLiteral("tok");
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));
    device->startUpgrade(firmware);
    ASSERT_NE(upgrader, nullptr);
    // The upgrader receives the whole file, head included.
    EXPECT_EQ(upgrader->started, content);
    EXPECT_EQ(upgrader->info.session, QStringLiteral("abc"));
    EXPECT_EQ(upgrader->info.csrfToken, QStringLiteral("tok"));
    EXPECT_EQ(upgrader->info.number, 7);
    EXPECT_EQ(device->m_upgradeState, 1);
    EXPECT_EQ(device->m_upgradeKind, 4);
    // The version is kept at the start because the later comparison needs the one from before the
    // upgrade.
    EXPECT_EQ(device->m_oldVersion, QStringLiteral("V1"));

    upgrader->status(12); // still going on
    EXPECT_EQ(device->m_upgradeState, 1);
    EXPECT_EQ(device->m_upgradeKind, 12);
    // A complete upload is not yet a success: the kind becomes 19, the state stays open and the
    // timer limits the wait for the device to return.
    upgrader->progress(100);
    EXPECT_EQ(device->m_upgradeKind, 19);
    EXPECT_TRUE(device->m_upgradeTimeoutTimer->isActive());

    // The device comes back with the same version.
    QMetaObject::invokeMethod(device.get(), "compareVersion", Qt::DirectConnection);
    // V1 against the stored V1 means that nothing was installed: kind 5, and the upgrade ends. The
    // comparison also uses up the timer.
    EXPECT_EQ(device->m_upgradeKind, 5);
    EXPECT_FALSE(device->m_upgradeNewer);
    EXPECT_EQ(device->m_upgradeState, 2);
    EXPECT_EQ(over.size(), 1);
    // Without a running completion timer a version report changes nothing.
    device->m_version = QStringLiteral("V2");
    QMetaObject::invokeMethod(device.get(), "compareVersion", Qt::DirectConnection);
    // With the timer still running, V2 against the stored V1 would have given kind 1 and a second
    // end signal.
    EXPECT_EQ(device->m_upgradeKind, 5);
    EXPECT_EQ(over.size(), 1);
}

TEST_F(DeviceUpgradeTest, upgrader_failure_ends_the_upgrade_and_new_version_succeeds)
{
    useFakeUpgraders();
    QString firmware;
    ASSERT_NO_FATAL_FAILURE(writeFirmware(QStringLiteral("fw.sw"), QByteArray(1024, 'X'), &firmware));
    QSignalSpy over(device.get(), SIGNAL(upgradeOver(qulonglong)));
    device->startUpgrade(firmware);
    // Code 9 ends the run at once, unlike code 12 above, which only changes the kind.
    upgrader->status(9);
    EXPECT_EQ(device->m_upgradeState, 2);
    EXPECT_EQ(device->m_upgradeKind, 9);
    EXPECT_EQ(over.size(), 1);

    // A second run whose device reports a new version.
    device->m_version = QStringLiteral("V1");
    // The ended run must not block a new one on the same device.
    device->startUpgrade(firmware);
    upgrader->progress(100);
    device->m_version = QStringLiteral("V2");
    // Here the comparison is reached through the device's information reply instead of being
    // called by name. V2 against the stored V1 gives kind 1.
    device->analyzeinformation(QJsonObject{{QStringLiteral("result"), QStringLiteral("success")},
                                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("software_version"), QStringLiteral("V2")}}}},
                               0);
    EXPECT_EQ(device->m_upgradeKind, 1);
    EXPECT_TRUE(device->m_upgradeNewer);

    device->stopUpgrade();
    // One stop before the second attempt reused the upgrader, one for the stop.
    EXPECT_EQ(upgrader->stops, 2);
}

TEST_F(DeviceUpgradeTest, stop_during_upgrade_resets_to_stopped)
{
    useFakeUpgraders();
    QString firmware;
    ASSERT_NO_FATAL_FAILURE(writeFirmware(QStringLiteral("fw.img"), QByteArray(1024, 'X'), &firmware));
    device->startUpgrade(firmware);
    // A stop shares state 2 with a finished upgrade; kind 0 tells them apart.
    device->stopUpgrade();
    EXPECT_EQ(device->m_upgradeState, 2);
    EXPECT_EQ(device->m_upgradeKind, 0);
    EXPECT_TRUE(device->m_upgradeResultTimer->isActive());
}

TEST_F(DeviceUpgradeTest, ftp_check_result_with_file_offers_the_ftp_upgrade)
{
    const QJsonObject data = kvUpgrade::createData(QStringLiteral("{\"status\": 1}"));
    EXPECT_EQ(kvUpgrade::analysisData(data), 1);
    EXPECT_EQ(kvUpgrade::analysisData(kvUpgrade::createData(QStringLiteral("not json"))), 0);
    // The argument types are matched by name with the slot's signature. A mismatch would only make
    // the call return false, and the state check below would then reveal it.
    QMetaObject::invokeMethod(device.get(), "recvFtpUpgradeInfo", Qt::DirectConnection, Q_ARG(QJsonObject, data),
                              Q_ARG(bool, false));
    EXPECT_EQ(device->m_upgradeInfoState, 1);
    EXPECT_TRUE(dialogs.upgrades.isEmpty());
    // As with the other check, the result is only stored on arrival and shown when the main window
    // asks for it.
    EXPECT_EQ(device->ishasUpgrade(true), 2);
    ASSERT_EQ(dialogs.upgrades.size(), 1);
    EXPECT_TRUE(dialogs.upgrades.first().ftpFile);
    EXPECT_EQ(dialogs.upgrades.first().model, T(557));
}

// A plain test without the fixture, since these conversions and the record need neither device nor
// server.
TEST(FirmwareCheckRecord, ftp_answers_become_check_messages_and_read_back)
{
    const QJsonObject one = kvUpgrade::createData(QStringLiteral("{\"status\": 1}"));
    EXPECT_EQ(one, (QJsonObject{{"msgType", "getFtpUpgradeInfo"}, {"data", QJsonObject{{"NewFtpUpgradeFile", 1}}}}));
    // Empty text, null, a string and an array all count as no file, while a numeric status passes
    // unchanged, even -1.
    const struct {
        const char *answer;
        int files;
    } answers[] = {{"", 0}, {"{\"status\": null}", 0}, {"{\"status\": \"x\"}", 0}, {"[1]", 0}, {"{\"status\": -1}", -1}};
    for (const auto &a : answers)
        EXPECT_EQ(kvUpgrade::analysisData(kvUpgrade::createData(QString::fromLatin1(a.answer))), a.files) << a.answer;
    // A message without the expected type gives -1, whereas the right type with empty data gives
    // 0, so the two cases stay distinguishable.
    EXPECT_EQ(kvUpgrade::analysisData(QJsonObject{{"reason", "x"}}), -1);
    EXPECT_EQ(kvUpgrade::analysisData(QJsonObject{{"msgType", "getFtpUpgradeInfo"}, {"data", QJsonObject{}}}), 0);

    kvUpgrade record;
    EXPECT_EQ(record.m_checkStatus, kvUpgrade::kCheckNone);
    // True records an automatic check as 1 and false a manual one as 2; the tests above use the
    // second form to make answers open dialogs.
    record.setCheckStatus(true);
    EXPECT_EQ(record.m_checkStatus, 1);
    record.setCheckStatus(false);
    EXPECT_EQ(record.m_checkStatus, 2);
    void *handle = nullptr;
    kvUpgrade::closeSession(nullptr, handle); // nothing to close
    EXPECT_EQ(handle, nullptr);
}
