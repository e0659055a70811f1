// The direct device login of the login dialog: the statuses the spare device
// reports (with the lock count-down), the remembered logins, and a default
// administrator password changed through the device's user list (message
// 505) over the recording fake of the device SDK wrapper.
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "DeviceLoginAids.h"
#include "DeviceLeftovers.h"
#include "FakeSdk.h"
#include "FileSearch.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvComboBox.h"
#include "KvDevForCMSLoginTable.h"
#include "KvDevForCMSLogins.h"
#include "KvDeviceLoginPage.h"
#include "KvEquipmentModelHooks.h"
#include "KvP2PIdExchange.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvToolTipClear.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Device_Add.h"
#include "Widget_UserLogin.h"
#include "kvAccountTableModel.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kv_sdk_wrapper.h"
#include "widget_ChangePwd.h"
#include "kvLineEdit.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QApplication>
#include <QTest>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives a real login page against a scripted SDK. The fixture's fake login keeps the parameters
// it is given and returns a session handle, and a test then plays the device by calling the kept
// callback, emitting the spare device's signals or calling the page's slots. Results are read from
// the page's widgets, the recorded SDK calls and the list of remembered logins. Settings and
// services come first and the page last, because a new page fills its fields from the logins the
// services have loaded. The last group runs a local HTTPS process that swaps a typed identifier
// for the one the login then uses.
int g_session = 0; // the address the fake hands out as the device handle

// Gives each test its own settings file, a reset fake SDK and new services, but no page: a test
// calls makePage() once its settings and remembered logins are in place. login, loginJson and
// logins are written by the fixture's login script, so the first two describe the latest login,
// and a test that loops sets logins back to 0 itself.
class DeviceLoginPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp() at once. gtest then skips the test body but still
        // calls TearDown(), with page and services still null.
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(dir.isValid());
        // Text 1 is the probe for a loaded language, so the file is read only when no earlier test
        // has loaded it. The tests compare texts by id, and a comparison of two empty texts would
        // prove nothing.
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        oldSettingsPath = *GlobalArg::settingConfigPath();
        *GlobalArg::settingConfigPath() = dir.filePath(QStringLiteral("settings.ini"));
        // Comes after the path is switched, so that the next settings() call opens the file in the
        // temporary directory and not one left open from before.
        KvAppSettingItemBase::closeSettings();
        FakeSdk::instance().reset();
        // Copies the whole parameter block, callback and user pointer included, which lets
        // report() answer later as the device would. The non-null return value is the session that
        // ends up in device()->m_conn.
        FakeSdk::instance().script("kv_device_login_ex", [this](FakeCall &call) {
            login = *static_cast<device_login_param *>(call.pointers.at(0));
            // The request text belongs to the caller and is gone after the call.
            loginJson = QByteArray(login.json ? login.json : "");
            // Tests take the request from loginJson, which is a deep copy. With null here, a use
            // of the struct's own text cannot quietly read freed memory.
            login.json = nullptr;
            ++logins;
            return reinterpret_cast<std::intptr_t>(&g_session);
        });
        // This flag and the login kind below are static and outlive a test, so both are set back;
        // otherwise an earlier login would decide how this test starts.
        DeviceIteminfo::s_bLogoutAllDev = false;
        Model_ServiceLocator::kv_nLoginType = 0;
        KvEquipmentModelHooks::install();
        Widget_Device_Add::installLoginKindRules();
        services = kvtest::makeLoginServices();
    }
    void TearDown() override
    {
        kvtest::releaseLoginServices(page, services, oldSettingsPath);
    }
    // The new page is built before the old one is destroyed, so a second call lets two pages exist
    // for a moment. A page.reset() beforehand avoids that.
    void makePage() { page = std::make_unique<KvDeviceLoginPage>(); }
    // The spare device that direct logins use, shared by the pages of a test. Fetch it again after
    // services has been remade instead of keeping the pointer.
    static DeviceIteminfo *device() { return Model_ServiceLocator::getDevForDevLogin(); }
    // Sets the texts by program, so QLineEdit::textEdited is not emitted. A test that depends on
    // typing sends key clicks or emits the signal itself.
    void typeLogin(const QString &address, const QString &port, const QString &user, const QString &password)
    {
        page->addressList()->setEditText(address);
        page->portField()->setText(port);
        page->userField()->setText(user);
        page->passwordField()->setText(password);
    }
    // Starts the login as the button does; the fake took the session.
    void startLogin()
    {
        page->loginButton()->click();
        // The fake answers within the click, so the session is already there when click() returns.
        // A failure leaves only this helper; the calling test runs on.
        ASSERT_NE(device()->m_conn, nullptr);
    }
    // A connection report as the device library sends it.
    void report(const QByteArray &json)
    {
        // Calls the callback on the test's own thread with the user pointer the login handed over.
        // Several event rounds follow because handling one queued event may post another.
        login.status_callback(json.constData(), login.user);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static QString text(int id) { return LoadStringFromID(id); }

    dbtest::Databases dbs;
    QTemporaryDir dir;
    QString oldSettingsPath;
    std::unique_ptr<Model_ServiceLocator> services;
    std::unique_ptr<KvDeviceLoginPage> page;
    // Before the first login the callback in here is null, so report() may only be used after a
    // login has started.
    device_login_param login{};
    QByteArray loginJson;
    // Counts calls of the fixture's login script only. A test that installs its own script in its
    // place gets no count here.
    int logins = 0;
};

// Covers both roles of the login button: the first press copies the form into the spare device and
// disables it, the second cancels and gives the session up.
TEST_F(DeviceLoginPage, start_fills_the_spare_device_and_locks_the_form)
{
    makePage();
    typeLogin(QStringLiteral(" 127.0.0. 9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw-1"));
    startLogin();
    EXPECT_EQ(Model_ServiceLocator::kv_nLoginType, 1);
    EXPECT_EQ(device()->m_address, QStringLiteral("127.0.0.9")) << "blanks removed";
    // With nothing exchanged or remembered, the identifier is simply the cleaned address.
    EXPECT_EQ(device()->m_p2pId, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(device()->m_port, 9008);
    EXPECT_EQ(device()->m_user, QStringLiteral("admin"));
    EXPECT_EQ(device()->m_password, QStringLiteral("pw-1"));
    EXPECT_EQ(device()->m_loginPortType, 3) << "not remembered: automatic";
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(page->portField()->isEnabled());
    // Text 28 is the button while a login is under way and 2160 the button at rest; later tests
    // use the same pair to tell the two states apart.
    EXPECT_EQ(page->loginButton()->text(), text(28));
    // The kind of login is stored when the login starts, not when it succeeds: no status has been
    // reported yet at this point.
    EXPECT_TRUE(KvAppSettingItemBase::settings()->value(QStringLiteral("Login/LastLoginType")).toBool());
    // A second press cancels.
    page->loginButton()->click();
    EXPECT_EQ(page->tipLabel()->text(), text(896));
    EXPECT_EQ(page->loginButton()->text(), text(2160));
    EXPECT_TRUE(page->portField()->isEnabled());
    // A cancel must also log out, or the session would stay open with no login left to use it.
    EXPECT_EQ(device()->m_conn, nullptr);
}

// A direct device login keeps its snapshots and recordings apart from the
// accounts' ones: once the login page has started it, the files are named in
// the "file-device" folders. The login kind reaches the settings through the
// registry that start-up makes.
TEST_F(DeviceLoginPage, a_direct_login_names_its_files_in_the_device_login_folders)
{
    QSettings *ini = KvAppSettingItemBase::settings();
    ASSERT_NE(ini, nullptr);
    const QString accountPicture = dir.filePath(QStringLiteral("account picture"));
    const QString accountVideo = dir.filePath(QStringLiteral("account video"));
    const QString devicePicture = dir.filePath(QStringLiteral("device picture"));
    const QString deviceVideo = dir.filePath(QStringLiteral("device video"));
    // The chosen folders are there (a chosen folder that is gone is never made).
    for (const QString &folder : {accountPicture, accountVideo, devicePicture, deviceVideo})
        QDir().mkpath(folder);
    ini->setValue(QStringLiteral("file/picture"), accountPicture);
    ini->setValue(QStringLiteral("file/video"), accountVideo);
    ini->setValue(QStringLiteral("file-device/picture"), devicePicture);
    ini->setValue(QStringLiteral("file-device/video"), deviceVideo);
    // Both lambdas pass the same moment and the same options before and after the login, so a
    // changed folder can only come from the login kind.
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 15, 0));
    auto snapshot = [&when] {
        return FileSearch::getCaptureFileName(when, nullptr, FileSearch::MainViewCapture, 0, false, false, -1);
    };
    auto recording = [&when] { return FileSearch::getRecordFileName(when, nullptr, FileSearch::MainViewRecord, 0, true, false); };
    // Before any login: the accounts' folders.
    EXPECT_TRUE(snapshot().startsWith(accountPicture + QLatin1Char('/'))) << snapshot().toStdString();
    // The added slash demands a file inside the folder. The bare folder name as a prefix would
    // also accept a neighbour such as "account video2".
    EXPECT_TRUE(recording().startsWith(accountVideo + QLatin1Char('/'))) << recording().toStdString();

    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw"));
    startLogin();
    // The signal is emitted directly, and the page has handled it when emit returns, so the tip
    // can be read without an event round. Text 361 is what a success leaves there.
    emit device()->sendConnectStatus(1, false, 0);
    ASSERT_EQ(page->tipLabel()->text(), text(361));
    const QString picture = snapshot();
    const QString video = recording();
    EXPECT_TRUE(picture.startsWith(devicePicture + QLatin1Char('/'))) << picture.toStdString();
    EXPECT_TRUE(video.startsWith(deviceVideo + QLatin1Char('/'))) << video.toStdString();
    // The day's folder of each is made in the device folder.
    EXPECT_TRUE(QFileInfo(QFileInfo(picture).absolutePath()).isDir()) << picture.toStdString();
    EXPECT_TRUE(QFileInfo(QFileInfo(video).absolutePath()).isDir()) << video.toStdString();
}

// A typed port the device cannot listen on is refused at the port field
// before anything is sent; an empty field keeps the automatic port.
TEST_F(DeviceLoginPage, a_port_out_of_range_is_refused_at_its_field_and_nothing_is_sent)
{
    struct Case {
        const char *port;
        bool refused;
        // The port the device object must hold once the login has started; it has no meaning in
        // the refused rows.
        int stored;
    };
    // 65535 and 65536 lie on either side of the limit. A typed "0" is refused while an empty field
    // logs in with 0 stored, so the check cannot rest on the converted number alone, which is 0
    // for both.
    for (const Case &c : QList<Case>{{"70000", true, 0}, {"65536", true, 0}, {"0", true, 0}, {"65535", false, 65535},
                                     {"", false, 0}}) {
        SCOPED_TRACE(c.port);
        makePage();
        page->show();
        // The count and the tooltip outlive a row, so both are cleared; a refusal shown for
        // "70000" could otherwise satisfy the check for "65536".
        logins = 0;
        kvtest::clearToolTip();
        typeLogin(QStringLiteral("127.0.0.9"), QString(), QStringLiteral("admin"), QStringLiteral("pw"));
        // Typed key by key, so that a limit built into the field would show. The check that
        // follows makes sure the bad value really got in and that the login button is what refuses
        // it.
        QTest::keyClicks(page->portField(), QLatin1String(c.port));
        ASSERT_EQ(page->portField()->text(), QLatin1String(c.port));
        page->loginButton()->click();
        if (c.refused) {
            EXPECT_EQ(QToolTip::text(), text(3790));
            EXPECT_EQ(logins, 0);
            EXPECT_TRUE(page->portField()->isEnabled());
            // QWidget::focusWidget() names the child of the page that last took the focus, so this
            // holds even when the window is not the active one.
            EXPECT_EQ(page->focusWidget(), page->portField());
            // The refusal has to come before the login kind is switched. With kind 1 left behind,
            // new snapshots and recordings would go to the device login's folders although no
            // login began.
            EXPECT_EQ(Model_ServiceLocator::kv_nLoginType, 0);
        } else {
            EXPECT_EQ(logins, 1);
            EXPECT_EQ(device()->m_port, c.stored);
            page->loginButton()->click(); // cancels
        }
        // Set back by hand, because a started login makes it 1 and the refused rows expect to find
        // 0.
        Model_ServiceLocator::kv_nLoginType = 0;
    }
}

// An address no host has is refused at the address field and nothing is
// sent: 0.0.0.0 reaches this machine, and the others reach no device. The
// edges of each block and the forms the spare device takes (blanks removed,
// IPv6, IPv4 within IPv6) are judged as the login would use them; loopback,
// link-local and names are hosts' own and log in, a link-local IPv6
// address only with its interface (without one it reaches no host). Every
// address logs in by address: an IPv6 address, which has no full stop, went
// to the P2P service as an identifier ("p2p type" "tutk").
TEST_F(DeviceLoginPage, an_address_no_host_has_is_refused_at_its_field_and_nothing_is_sent)
{
    constexpr int kNoHost = 4434;
    constexpr int kNoZone = 4599;
    const struct Case {
        const char *address;
        int refusal; // 0: logs in
    } cases[] = {
        {"0.0.0.0", kNoHost},         {"0.255.255.255", kNoHost}, {" 0.0.0. 0", kNoHost},
        {"255.255.255.255", kNoHost}, {"224.0.0.1", kNoHost},     {"239.255.255.255", kNoHost},
        {"240.0.0.1", kNoHost},       {"::", kNoHost},            {"ff02::1", kNoHost},
        {"::ffff:0.0.0.0", kNoHost},  {"::ffff:224.0.0.251", kNoHost},
        {"1.0.0.0", 0},               {"223.255.255.255", 0},     {"127.0.0.1", 0},
        {"169.254.1.2", 0},           {"::1", 0},                 {"2001:db8::7", 0},
        {"fe80::1", kNoZone},         {"FE80::1:2", kNoZone},     {"fe80::1%lo", 0},
        {"nvr.lobby.example", 0},
        // What the resolver reads as 0.0.0.0 and 224.0.0.1.
        {"0x0", kNoHost},             {"0xe0000001", kNoHost},
        // Longer than an ONVIF camera's login takes: this page logs in with
        // the line's own protocol only, which takes the name whole.
        {"camera-0123456789abcd.lobby.site.example", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        makePage();
        page->show();
        logins = 0;
        kvtest::clearToolTip();
        typeLogin(QString::fromLatin1(c.address), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw"));
        page->loginButton()->click();
        if (c.refusal) {
            EXPECT_EQ(QToolTip::text(), text(c.refusal));
            EXPECT_EQ(logins, 0);
            EXPECT_EQ(device()->m_conn, nullptr);
            EXPECT_TRUE(page->addressList()->isEnabled());
            // In an editable combo box the box or its inner line edit may hold the focus, so
            // either is accepted.
            EXPECT_TRUE(page->addressList()->hasFocus() || page->addressList()->lineEdit()->hasFocus());
            EXPECT_EQ(Model_ServiceLocator::kv_nLoginType, 0);
            EXPECT_EQ(page->loginButton()->text(), text(2160));
        } else {
            EXPECT_EQ(logins, 1);
            EXPECT_EQ(device()->m_address, QString::fromLatin1(c.address));
            EXPECT_EQ(device()->m_factoryType, 0);
            EXPECT_EQ(device()->m_loginType, 0);
            const QJsonObject request = QJsonDocument::fromJson(loginJson).object();
            // Read from the request text, because that is what reaches the SDK; a right value in
            // the device object alone would not prove which address is contacted.
            EXPECT_EQ(request.value(QStringLiteral("ip or id")).toString(), QString::fromLatin1(c.address))
                << loginJson.toStdString();
            EXPECT_EQ(request.value(QStringLiteral("p2p type")).toString(), QStringLiteral("ip"))
                << loginJson.toStdString();
            page->loginButton()->click(); // cancels
        }
        Model_ServiceLocator::kv_nLoginType = 0;
    }
    // A remembered login kept at such an address (before it was refused) is
    // picked into the field and refused the same way.
    {
        // The list lives in a block of its own, so it is gone before new services read the same
        // database.
        KvDevForCMSLogins remembered;
        auto *e = new KvDevForCMSLogin;
        e->IP = QStringLiteral("0.0.0.0");
        e->port = 9008;
        e->user = QStringLiteral("admin");
        e->lastLogin = true;
        ASSERT_TRUE(remembered.addDev(e));
    }
    // The services work with the logins they loaded when they were made, so a row added behind
    // their back needs new ones. The explicit reset() ends the old registry before the next is
    // built.
    services.reset();
    services = kvtest::makeLoginServices();
    makePage();
    page->show();
    logins = 0;
    kvtest::clearToolTip();
    // The entry marked as the last login is picked by a new page without any typing, so the
    // refused address gets into the field on its own.
    ASSERT_EQ(page->addressList()->currentText(), QStringLiteral("0.0.0.0"));
    page->loginButton()->click();
    EXPECT_EQ(QToolTip::text(), text(4434));
    EXPECT_EQ(logins, 0);
}

// Every failing status the device reports ends the login with its text.
TEST_F(DeviceLoginPage, failed_logins_show_the_status_text_and_log_the_device_out)
{
    struct Case {
        const char *status;
        int text;
    };
    // The words are matched exactly as the device sends them, so spellings such as "user logined"
    // and "force close brower" have to stay as they are.
    const Case cases[] = {
        {"connect fail", 895},        {"unknown error", 291},      {"user logined", 299},
        {"user or password error", 302}, {"user no right", 3466},  {"ip filter", 116},
        {"max user", 133},            {"user disabled", 296},      {"force change password", 93},
        {"force close brower", 125},  {"login_failed_or_block", 1745}, {"illegal_param", 1749},
        {"disable media in auto mode", 2031}, {"certificate changed", 3270},
        {"TLS refused by the camera", 3298},
    };
    makePage();
    // One page serves all rows, so each row also shows that the failure before it left the form
    // ready for another login.
    for (const Case &c : cases) {
        typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
        startLogin();
        // Sent as JSON through the SDK callback, which tests the device object's translation of
        // the status words together with the page's choice of text.
        report(QByteArray("{\"status\":\"") + c.status + "\"}");
        EXPECT_EQ(page->tipLabel()->text(), text(c.text)) << c.status;
        EXPECT_EQ(device()->m_conn, nullptr) << c.status;
        EXPECT_FALSE(page->loggingIn()) << c.status;
        EXPECT_TRUE(page->addressList()->isEnabled()) << c.status;
    }
}

TEST_F(DeviceLoginPage, tab_in_the_user_field_goes_to_the_end_of_the_password)
{
    makePage();
    page->show();
    page->activateWindow();
    // Moving the focus by key needs an active window: QApplication::focusWidget() gives null while
    // no window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kvtest::deadlineMs(5000)));
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw-1"));
    page->userField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(page->userField(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->passwordField());
    // A QLineEdit that gets the focus by Tab selects its whole text, and the next key would
    // replace the password. The page has to undo that and put the cursor at 4, the end of "pw-1".
    EXPECT_FALSE(page->passwordField()->hasSelectedText()) << "ready to type, not replace";
    EXPECT_EQ(page->passwordField()->cursorPosition(), 4);
}

TEST_F(DeviceLoginPage, a_locked_device_counts_its_seconds_down_to_zero)
{
    kv::setTimeScale(50);
    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
    startLogin();
    // The device's limit and lock time reach the device object, which reports status 12.
    device()->updateDevLoginStatus(QJsonObject{{QStringLiteral("loginlimitcount"), 5}, {QStringLiteral("times"), 3}});
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(page->lockCountingDown()) << "status 12";
    // Starts the record with the text shown right after the refusal, before the first tick.
    QStringList shown{page->tipLabel()->text()};
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            // A text is noted only when it changes, so polling many times within one tick adds no
            // duplicates. A tick missed between two polls would make the comparison below fail.
            if (shown.last() != page->tipLabel()->text())
                shown << page->tipLabel()->text();
            return !page->lockCountingDown();
        },
        5000));
    // The first tick, a second after the refusal, shows the first count.
    QStringList expected{shown.first()};
    // The refusal text has to differ from the first count. If both were equal, the first tick
    // would change nothing, would not be recorded, and the two lists could not match.
    EXPECT_NE(shown.first(), text(1192).arg(5).arg(3));
    // For a lock of 3 seconds this adds the counts 3, 2, 1 and 0, so five texts are expected
    // together with the refusal. The 0 is shown as well, not skipped at the end.
    for (int s = 3; s >= 0; --s)
        expected << text(1192).arg(5).arg(s);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(device()->m_conn, nullptr);
    EXPECT_TRUE(page->portField()->isEnabled());
}

TEST_F(DeviceLoginPage, a_failure_during_the_count_down_keeps_the_count_down_text)
{
    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
    startLogin();
    // A lock of 30, where the test before uses 3, keeps the count-down running through the checks.
    device()->updateDevLoginStatus(QJsonObject{{QStringLiteral("loginlimitcount"), 5}, {QStringLiteral("times"), 30}});
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->lockCountingDown());
    const QString counting = page->tipLabel()->text();
    // A failure that arrives after the lock must not replace the remaining seconds with its own
    // text, so the tip has to stay exactly as it was.
    page->recvDevConnectStatus(5, false, 0);
    EXPECT_EQ(page->tipLabel()->text(), counting);
    // A new login stops the count-down.
    startLogin();
    EXPECT_FALSE(page->lockCountingDown());
}

TEST_F(DeviceLoginPage, statuses_after_success_or_of_an_account_login_change_nothing)
{
    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
    startLogin();
    QSignalSpy accepted(page.get(), &KvDeviceLoginPane::loginAccepted);
    // Each call has one thing that makes the page ignore it: true as the second argument here,
    // status 0 in the next. The login still being under way shows that neither ended it.
    page->recvDevConnectStatus(5, true, 0);
    page->recvDevConnectStatus(0, false, 0);
    EXPECT_TRUE(page->loggingIn());
    EXPECT_EQ(accepted.count(), 0);
}

// Success ends the dialog and remembers the login once per address and port.
TEST_F(DeviceLoginPage, success_remembers_the_login_and_keeps_the_password_only_when_asked)
{
    makePage();
    QSignalSpy accepted(page.get(), &KvDeviceLoginPane::loginAccepted);
    // Both 1 and 18 count as success. The box is ticked in the first round only, so the second
    // login has to wipe the password the first one stored.
    for (int status : {1, 18}) {
        typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw"));
        page->rememberBox()->setChecked(status == 1);
        startLogin();
        // Set between the start and the success, as if learnt from the device. The remembered
        // entry must take web port and protocol from the device object, since the form has no such
        // fields.
        device()->m_webPort = 8080;
        device()->m_loginPortType = 2;
        emit device()->sendConnectStatus(status, false, 0);
        EXPECT_EQ(page->tipLabel()->text(), text(361));
    }
    EXPECT_EQ(accepted.count(), 2);
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    ASSERT_EQ(logins->entries().size(), 1) << "one entry per address and port";
    const KvDevForCMSLogin *entry = logins->entries().first();
    EXPECT_EQ(entry->IP, QStringLiteral("127.0.0.9"));
    EXPECT_EQ(entry->port, 9008);
    EXPECT_EQ(entry->webPort, 8080);
    EXPECT_EQ(entry->loginPortType, 2);
    EXPECT_TRUE(entry->lastLogin);
    EXPECT_FALSE(entry->rememberPwd);
    EXPECT_TRUE(entry->password.isEmpty()) << "the second login did not ask to remember";
    // Another port is another entry; a failure resets the learnt protocol.
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("pw"));
    startLogin();
    EXPECT_EQ(device()->m_loginPortType, 2) << "the remembered protocol is used";
    report(R"({"status":"user or password error"})");
    // 3 is the value a login without a remembered entry starts with, and the web port goes back to
    // 0, so the next attempt relies on nothing learnt from the earlier session.
    EXPECT_EQ(logins->entries().first()->loginPortType, 3);
    EXPECT_EQ(logins->entries().first()->webPort, 0);
}

TEST_F(DeviceLoginPage, a_picked_remembered_password_is_never_shown_and_one_key_replaces_it)
{
    {
        // Written through a separate list and read back by the new services below, the way a
        // remembered login survives a restart.
        KvDevForCMSLogins logins;
        auto *e = new KvDevForCMSLogin;
        e->IP = QStringLiteral("cam.local");
        e->port = 80;
        e->user = QStringLiteral("op");
        e->password = QStringLiteral("remembered");
        e->rememberPwd = true;
        e->lastLogin = true;
        ASSERT_TRUE(logins.addDev(e));
    }
    services.reset();
    services = kvtest::makeLoginServices();
    makePage();
    EXPECT_EQ(page->addressList()->currentText(), QStringLiteral("cam.local"));
    EXPECT_EQ(page->portField()->text(), QStringLiteral("80"));
    EXPECT_EQ(page->userField()->text(), QStringLiteral("op"));
    EXPECT_TRUE(page->rememberBox()->isChecked());
    // The eye would reveal the stored password, so it stays hidden until the remembered text has
    // been replaced by typed text.
    EXPECT_FALSE(page->eyeAction()->isVisible());
    EXPECT_EQ(page->passwordField()->echoMode(), QLineEdit::Password);
    // setText() does not emit textEdited, so the next line emits it by hand to imitate one key
    // typed at the end. "rememberedx" without the 10 letters of "remembered" leaves "x".
    page->passwordField()->setText(QStringLiteral("rememberedx"));
    emit page->passwordField()->textEdited(QStringLiteral("rememberedx"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("x"));
    EXPECT_TRUE(page->eyeAction()->isVisible());
    // The letter typed is kept whole, also one of two UTF-16 units (😀),
    // where its second half alone was kept.
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    // A new page starts from the remembered password again, because the replacement typed above
    // was never saved by a login.
    makePage();
    page->passwordField()->setText(QStringLiteral("remembered") + smile);
    emit page->passwordField()->textEdited(QStringLiteral("remembered") + smile);
    EXPECT_EQ(page->passwordField()->text(), smile);
    // Typed after Home, the new password is what was typed, where the
    // remembered password's last letter took the place of the first.
    makePage();
    page->passwordField()->setFocus();
    // Home puts the cursor in front of the hidden text. The "a" typed there has to clear all of
    // it, and "b" and "c" then follow as ordinary typing.
    QTest::keyClick(page->passwordField(), Qt::Key_Home);
    QTest::keyClicks(page->passwordField(), QStringLiteral("abc"));
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("abc"));
    // Deleting the entry empties the fields but keeps the address text.
    page->removeItemRspForDev(Model_ServiceLocator::getDevForCMSLogins()->entries().first()->ID);
    EXPECT_TRUE(page->passwordField()->text().isEmpty());
    EXPECT_TRUE(page->userField()->text().isEmpty());
    EXPECT_TRUE(Model_ServiceLocator::getDevForCMSLogins()->entries().isEmpty());
}

// The device password cannot be selected, copied or pasted, except in the
// Denvar edition, which edits and copies it like any field.
TEST_F(DeviceLoginPage, the_device_password_takes_no_paste_or_copy_except_in_the_denvar_edition)
{
    for (const bool denvar : {false, true}) {
        SCOPED_TRACE(denvar);
        // The page takes this flag while it is being built, so it is on only around makePage().
        // Putting it back at once also keeps a failed assertion further down from leaving it on
        // for later tests.
        KvAppSettings::instance()->isDenvar = denvar;
        makePage();
        KvAppSettings::instance()->isDenvar = false;
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        QLineEdit *field = page->passwordField();
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        field->clear();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), denvar ? QStringLiteral("pasted") : QString());
        // Setting the text by program works in both rounds; only the user's keys are restricted.
        // This gives the select and copy keys something to act on.
        field->setText(QStringLiteral("secret"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(field->hasSelectedText(), denvar);
        // Copy hands the real text out even in password echo, in Denvar only.
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        // In the restricted round the clipboard must still hold "pasted" from the start, which
        // shows that the copy key left it alone.
        EXPECT_EQ(QApplication::clipboard()->text(), denvar ? QStringLiteral("secret") : QStringLiteral("pasted"));
        // Ends this page before the next round builds its own, as makePage() alone would let both
        // exist for a moment.
        page.reset();
    }
}

// A default administrator password: the device's users come through
// message 505 and the new password goes back in the same list.
TEST_F(DeviceLoginPage, default_password_is_changed_through_the_user_list)
{
    struct Case {
        int c32Flag;
        QStringList changed;
    };
    // With flag 1 the entry of admin goes back with "New-pass9" in c32Password only and "old" in
    // the other two. With flag 0 it is the reverse: Password and Password2 change and c32Password
    // stays "old".
    const Case cases[] = {{1, {QStringLiteral("c32Password")}},
                          {0, {QStringLiteral("Password"), QStringLiteral("Password2")}}};
    for (const Case &c : cases) {
        // Clears the calls recorded in the round before, so that the counts of one query and one
        // set hold for each round. The login is scripted anew afterwards.
        FakeSdk::instance().reset();
        FakeSdk::instance().script("kv_device_login_ex", [this](FakeCall &call) {
            login = *static_cast<device_login_param *>(call.pointers.at(0));
            return reinterpret_cast<std::intptr_t>(&g_session);
        });
        // guest has a single field and is never changed; the entry is there to show that other
        // users come back from the page as they were read.
        const QByteArray users = R"([{"UserName":"admin","Password":"old","Password2":"old","c32Password":"old"},)"
                                 R"({"UserName":"guest","Password":"g"}])";
        FakeSdk::instance().script("kv_query_param", [users](FakeCall &call) {
            // The answer goes into the caller's buffer, passed as the second pointer, with its
            // closing zero. The return value 0 tells the caller that the query worked.
            std::strcpy(static_cast<char *>(call.pointers.at(1)), users.constData());
            return std::intptr_t(0);
        });
        int setResult = 0;
        // 0 lets the write succeed; the test that follows uses -1 for a refusal.
        FakeSdk::instance().answerWith("kv_set_param", setResult);
        makePage();
        typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
        startLogin();
        // The fake login delivers no reply, so protocol and reply are filled in by hand. The flag
        // in the reply decides which password fields the page changes.
        device()->m_realProtocol = 2;
        device()->m_loginRsp = QJsonObject{{QStringLiteral("c32PasswordFlag"), c.c32Flag}};
        // Reports the login of this session as cancelled. The page is then no longer logging in,
        // but the session stays open because the user list is read and written through it.
        page->OnDevLoginCancel(device()->m_conn);
        EXPECT_FALSE(page->loggingIn());
        // The query runs on another thread and its answer comes back through the event loop, so
        // the change of page has to be waited for.
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->currentPage() == KvDeviceLoginPage::kPasswordPage; }, 5000));
        const auto queries = FakeSdk::instance().callsOf("kv_query_param");
        ASSERT_EQ(queries.size(), 1u);
        const QJsonObject query = QJsonDocument::fromJson(QByteArray::fromStdString(queries.at(0).texts.at(0))).object();
        EXPECT_EQ(query.value(QStringLiteral("message")).toInt(), 505);
        // Message 505 is the same for both directions: type 1000 reads the user list, and type
        // 2000 in the write below sends it back.
        EXPECT_EQ(query.value(QStringLiteral("type")).toInt(), 1000);

        // Takes the password that was chosen on the password page. An empty string here means
        // cancel, as the next test shows.
        page->recieveChangepwd(QStringLiteral("New-pass9"));
        ASSERT_TRUE(kvtest::waitUntil([&] { return page->currentPage() == KvDeviceLoginPage::kDevicePage; }, 5000));
        const auto sets = FakeSdk::instance().callsOf("kv_set_param");
        ASSERT_EQ(sets.size(), 1u);
        const QJsonObject set = QJsonDocument::fromJson(QByteArray::fromStdString(sets.at(0).texts.at(0))).object();
        EXPECT_EQ(set.value(QStringLiteral("message")).toInt(), 505);
        EXPECT_EQ(set.value(QStringLiteral("type")).toInt(), 2000);
        const QJsonArray sent = QJsonDocument::fromJson(QByteArray::fromStdString(sets.at(0).texts.at(1))).array();
        // The list goes back whole, with both users, although only admin has changed.
        ASSERT_EQ(sent.size(), 2);
        for (const QString &key : {QStringLiteral("Password"), QStringLiteral("Password2"), QStringLiteral("c32Password")}) {
            const QString expected = c.changed.contains(key) ? QStringLiteral("New-pass9") : QStringLiteral("old");
            EXPECT_EQ(sent.at(0).toObject().value(key).toString(), expected) << key.toStdString() << c.c32Flag;
        }
        EXPECT_EQ(sent.at(1).toObject().value(QStringLiteral("Password")).toString(), QStringLiteral("g"));
        EXPECT_EQ(device()->m_conn, nullptr) << "logged out for the new login";
        page.reset();
    }
}

TEST_F(DeviceLoginPage, a_refused_user_list_change_keeps_the_password_page)
{
    const QByteArray users = R"([{"UserName":"admin","Password":"old"}])";
    FakeSdk::instance().script("kv_query_param", [users](FakeCall &call) {
        std::strcpy(static_cast<char *>(call.pointers.at(1)), users.constData());
        return std::intptr_t(0);
    });
    // Makes the device refuse the write, while the query before it still succeeds.
    FakeSdk::instance().answerWith("kv_set_param", -1);
    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
    startLogin();
    device()->m_realProtocol = 2;
    page->OnDevLoginCancel(device()->m_conn);
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->currentPage() == KvDeviceLoginPage::kPasswordPage; }, 5000));
    page->recieveChangepwd(QStringLiteral("New-pass9"));
    ASSERT_TRUE(kvtest::waitUntil([&] { return FakeSdk::instance().count("kv_set_param") == 1; }, 5000));
    // A refused write changes nothing that could be waited for, so these rounds give a wrong
    // switch of page the time to happen before the check.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The answer can only have been posted once the task of this session is over. The event round
    // after it delivers that answer, so the check below does not pass merely by coming too early.
    kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->isExecutingTask(&g_session); }, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->currentPage(), KvDeviceLoginPage::kPasswordPage);
    // Cancel goes back to the device page and logs the device out.
    page->recieveChangepwd(QString());
    // The empty password just given is a cancel: nothing is written, and the session that was kept
    // for the user list is given up.
    EXPECT_EQ(page->currentPage(), KvDeviceLoginPage::kDevicePage);
    EXPECT_EQ(device()->m_conn, nullptr);
}

// A page closed while the device's user list is still being read leaves no
// receiver behind for the late answer.
TEST_F(DeviceLoginPage, a_page_closed_during_the_user_list_query_gets_no_late_answer)
{
    // started tells the test that the query is running, and release holds it there until the page
    // is gone. Both live in this function, so the task must end before the test does.
    QSemaphore started;
    QSemaphore release;
    const QByteArray users = R"([{"UserName":"admin","Password":"old"}])";
    FakeSdk::instance().script("kv_query_param", [&, users](FakeCall &call) {
        started.release();
        release.acquire();
        std::strcpy(static_cast<char *>(call.pointers.at(1)), users.constData());
        return std::intptr_t(0);
    });
    makePage();
    typeLogin(QStringLiteral("127.0.0.9"), QStringLiteral("9008"), QStringLiteral("admin"), QStringLiteral("x"));
    startLogin();
    device()->m_realProtocol = 2;
    page->OnDevLoginCancel(device()->m_conn);
    ASSERT_TRUE(started.tryAcquire(1, kvtest::deadlineMs(5000)));
    // From page.reset() on this is only a key for the look-up in isIntab() and must not be used as
    // an object.
    QObject *closed = page.get();
    // Proves that the page was registered as a receiver. Without this, the opposite check below
    // would also pass for a page that had never been entered.
    EXPECT_TRUE(kvDevWrap::getDevWrap()->isIntab(closed));
    page.reset();
    EXPECT_FALSE(kvDevWrap::getDevWrap()->isIntab(closed));
    release.release();
    // The script still uses the semaphores and the buffer, so the test waits until the task has
    // ended. The event rounds then hand out the late answer, which must no longer find the
    // destroyed page.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->isExecutingTask(&g_session); }, 5000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The device's verdict on a recovered password: success logs in again with
// the new password; each refusal shows its own text.
TEST_F(DeviceLoginPage, recovery_result_logs_in_again_or_names_the_refusal)
{
    struct Case {
        const char *errorCode;
        int text; // 0: no message
    };
    // "xx Not support xx" shows that the error text is searched for the phrase and not compared
    // whole. An unknown error gives no message at all.
    const Case cases[] = {
        {"The request data error", 2959}, {"xx Not support xx", 2514},        {"Authentication failed", 2513},
        {"The password is empty", 2960},  {"The password length error", 2961},
        {"The password is not conform to rules", 2962}, {"Save parameter failed", 2963}, {"something else", 0},
    };
    Model_MsgHelper messages(nullptr);
    // The page reaches its messages through this static pointer. It points at a local object here,
    // so it is set back to null at the end of the test.
    Model_MsgHelper::setInstance(&messages);
    // Gives an empty text when no popup exists yet, so a row that expects no message passes with
    // or without one.
    auto shown = [&] { return messages.popup() ? messages.popup()->textLabel()->text() : QString(); };
    makePage();
    DeviceIteminfo *dev = device();
    for (const Case &c : cases) {
        // The popup is kept between rows with its last text. Without clearing it, the row that
        // expects nothing would still find text 2963 of the row before.
        if (messages.popup())
            messages.popup()->textLabel()->clear();
        // Connected anew for each row, because the page drops this connection once it has handled
        // an answer.
        QObject::connect(dev, &DeviceIteminfo::SetRecoverPwdAuthRes, page.get(), &KvDeviceLoginPage::recvRecoverPswAuthSet);
        emit dev->SetRecoverPwdAuthRes(180, QJsonObject{{QStringLiteral("result"), QStringLiteral("failed")},
                                                       {QStringLiteral("error_code"), QString::fromLatin1(c.errorCode)}},
                                       0);
        EXPECT_EQ(shown(), c.text ? text(c.text) : QString()) << c.errorCode;
        EXPECT_FALSE(page->loggingIn());
    }
    // Shown first, so that finding it hidden afterwards is the work of the success and not its
    // state from the start.
    page->recoverLink()->show();
    QObject::connect(dev, &DeviceIteminfo::SetRecoverPwdAuthRes, page.get(), &KvDeviceLoginPage::recvRecoverPswAuthSet);
    emit dev->SetRecoverPwdAuthRes(180, QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}}, 0);
    EXPECT_EQ(shown(), text(273));
    EXPECT_TRUE(page->recoverLink()->isHidden());
    // Answers arrive only through the device's signal, which is disconnected now.
    emit dev->SetRecoverPwdAuthRes(180, QJsonObject{{QStringLiteral("result"), QStringLiteral("failed")},
                                                   {QStringLiteral("error_code"), QStringLiteral("Not support")}},
                                   0);
    // This answer would have shown text 2514 if it had reached the page; 273 still standing shows
    // that it did not.
    EXPECT_EQ(shown(), text(273));
    Model_MsgHelper::setInstance(nullptr);
}

// The device offers its recovery set-up after other logins too: only the
// one asked for after a first password leads to the new login.
TEST_F(DeviceLoginPage, only_the_asked_recovery_set_up_leads_to_the_new_login)
{
    makePage();
    DeviceIteminfo *dev = device();
    // No first password was set, so nothing waits for this signal and no login may follow. The
    // timer may not exist yet, hence the null check in the next line.
    emit dev->recoverSetupOver();
    EXPECT_FALSE(dev->m_delayLoginTimer && dev->m_delayLoginTimer->isActive());
    // A first password accepted by a device with recovery: the set-up is
    // asked for; without the device's HTTP client it is over at once.
    dev->m_supportRecoverPwd = 1;
    page->recvSetEncyPwdSuccess(146, QJsonObject{{QStringLiteral("result"), QStringLiteral("success")}}, 0);
    // The new login starts through a timer and not from within the answer. The test stops at the
    // running timer, without an event round that could fire it.
    ASSERT_NE(dev->m_delayLoginTimer, nullptr);
    EXPECT_TRUE(dev->m_delayLoginTimer->isActive());
    EXPECT_EQ(page->currentPage(), KvDeviceLoginPage::kDevicePage);
}

// The login dialog with the device side installed: both pages, pictures.
TEST_F(DeviceLoginPage, dialog_offers_the_device_page_and_its_picture_is_saved)
{
    // Registers the maker through which the login widget gets its device pane, so it has to come
    // before the widget is built. The maker is static and is set back to null at the end, for the
    // tests that follow.
    KvDeviceLoginPage::install();
    auto *dialogPage = new Widget_UserLogin(nullptr, false);
    ASSERT_NE(dialogPage->devicePane(), nullptr);
    EXPECT_TRUE(dialogPage->showsDevicePage()) << "without accounts the device page is the only one";
    // isVisibleTo() tells whether the button would show if its parent did, so it works although
    // nothing is on screen yet.
    EXPECT_FALSE(dialogPage->deviceTypeButton()->isVisibleTo(dialogPage));
    auto *pane = static_cast<KvDeviceLoginPage *>(dialogPage->devicePane());
    pane->addressList()->setEditText(QStringLiteral("192.168.1.64"));
    pane->portField()->setText(QStringLiteral("9008"));
    pane->userField()->setText(QStringLiteral("admin"));
    // Written by hand, so the saved picture has a lock text with 5 and 27 in it without a device
    // or a running count.
    pane->tipLabel()->setText(text(1192).arg(5).arg(27));
    // The fields lead with the account page's pictures.
    const struct {
        QLineEdit *field;
        const char *picture;
    } leads[] = {{pane->addressList()->lineEdit(), "login/Device"},
                 {pane->portField(), "login/Port"},
                 {pane->userField(), "login/User"},
                 {pane->passwordField(), "login/Password"}};
    for (const auto &lead : leads) {
        const QImage expected =
            QIcon(ResFun::GetPngResUrlByName(QLatin1String(lead.picture), true)).pixmap(20).toImage();
        // Two null images compare as equal, so a missing picture has to be ruled out before the
        // search below.
        ASSERT_FALSE(expected.isNull()) << lead.picture;
        bool found = false;
        // Icons cannot be compared themselves, so each is drawn at 20 pixels and compared as an
        // image. A field may carry several actions; one match is enough.
        for (QAction *action : lead.field->actions())
            found = found || action->icon().pixmap(20).toImage() == expected;
        EXPECT_TRUE(found) << lead.picture;
    }
    Dialog_Base frame(dialogPage, QString());
    frame.resize(720, 480);
    frame.show();
    // The picture is for looking at and is not compared with anything.
    frame.grab().save(kvtest::pictureDir() + QStringLiteral("/device_login_page.png"));
    pane->passwordPage()->setTips(text(2962));
    pane->encMiradInitPasswordApi(0);
    // The way to the accounts is locked while the password page is up.
    EXPECT_FALSE(dialogPage->accountTypeButton()->isEnabled());
    frame.grab().save(kvtest::pictureDir() + QStringLiteral("/device_login_password_page.png"));
    KvDeviceLoginPane::setMaker(nullptr);
}

// The remember setting of the Quarn edition hides the account page's box;
// the device page keeps its own.
TEST_F(DeviceLoginPage, hiding_the_remembered_password_box_leaves_the_device_page_box)
{
    KvDeviceLoginPage::install();
    Widget_UserLogin dialogPage(nullptr, false);
    auto *pane = static_cast<KvDeviceLoginPage *>(dialogPage.devicePane());
    ASSERT_NE(pane, nullptr);
    dialogPage.setRememberPwdVisible(false);
    EXPECT_FALSE(dialogPage.rememberBox()->isVisibleTo(&dialogPage));
    EXPECT_TRUE(pane->rememberBox()->isVisibleTo(pane));
    KvDeviceLoginPane::setMaker(nullptr);
}

TEST_F(DeviceLoginPage, dialog_with_accounts_switches_pages_and_sends_the_login_to_the_shown_one)
{
    KvDeviceLoginPage::install();
    kvAccountTableModel accounts;
    Widget_UserLogin dialogPage(nullptr, false);
    // The accounts arrive after the widget has been built, so it has to decide again which page
    // leads; without them it would show the device page.
    dialogPage.setAccountLogin(&accounts);
    EXPECT_FALSE(dialogPage.showsDevicePage()) << "accounts first";
    EXPECT_TRUE(dialogPage.deviceTypeButton()->isVisibleTo(&dialogPage));
    dialogPage.deviceTypeButton()->click();
    ASSERT_TRUE(dialogPage.showsDevicePage());
    auto *pane = static_cast<KvDeviceLoginPage *>(dialogPage.devicePane());
    pane->addressList()->setEditText(QStringLiteral("127.0.0.9"));
    pane->portField()->setText(QStringLiteral("9008"));
    // The login goes to the page that is shown. The device pane logs in through the fixture's
    // fake, so one counted login proves that it got the call.
    dialogPage.loginResponse();
    EXPECT_TRUE(pane->loggingIn());
    EXPECT_EQ(logins, 1);
    // Leaving the device page works even while its login is under way, unlike on the password
    // page, where this button is disabled.
    dialogPage.accountTypeButton()->click();
    EXPECT_FALSE(dialogPage.showsDevicePage());
    // Switching the user offers the accounts only.
    Widget_UserLogin switching(nullptr, true);
    switching.setAccountLogin(&accounts);
    EXPECT_EQ(switching.devicePane(), nullptr);
    // Even a last login made by device must not bring the page up here, as this dialog has no
    // device pane to show.
    switching.lastLoginByDevice(true);
    EXPECT_FALSE(switching.showsDevicePage());
    // The Tolva edition offers no login-type buttons.
    KvAppSettings::instance()->isTolva = true;
    Widget_UserLogin tolva(nullptr, false);
    tolva.setAccountLogin(&accounts);
    // Put back before the checks, since the widget has made its choice by now and a failed check
    // must not leave the flag on.
    KvAppSettings::instance()->isTolva = false;
    // The device pane still exists in this edition; only the buttons that switch between the pages
    // are gone.
    EXPECT_NE(tolva.devicePane(), nullptr);
    EXPECT_FALSE(tolva.accountTypeButton()->isVisibleTo(&tolva));
    EXPECT_FALSE(tolva.deviceTypeButton()->isVisibleTo(&tolva));
    KvDeviceLoginPane::setMaker(nullptr);
}

// ---- the identifier exchange of the Mirad edition ----

constexpr int kExchangeWaitMs = 20000;
// Twelve characters is the length that gets exchanged; an identifier of twenty, such as
// "TWENTYCHARACTERSID00" in the last test, is used as typed.
const QString kTypedId = QStringLiteral("ABCDEFGHIJKL");
// Shares nothing with the typed one, so a login that carries it can only have got it from the
// service or from a remembered entry.
const QString kRealId = QStringLiteral("REALID00000000000042");

// Against the loopback HTTPS service of p2p_exchange_peer.py.
class DeviceLoginExchange : public DeviceLoginPage {
protected:
    void SetUp() override
    {
        DeviceLoginPage::SetUp();
        // A fatal failure in the base SetUp() leaves only that function, so it is asked for here.
        // settings then stays null, which TearDown() allows for.
        if (HasFatalFailure())
            return;
        settings = KvAppSettings::instance();
        wasMirad = settings->isMirad;
        settings->isMirad = true;
    }
    void TearDown() override
    {
        // The added authorities are static state. Without emptying them, the case of the untrusted
        // certificate could pass on trust left by an earlier test.
        KvP2PIdExchange::setExtraCaCertificates({});
        if (settings)
            settings->isMirad = wasMirad;
        // Ends the service while the temporary directory with its log and certificate still
        // exists.
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(kvtest::deadlineMs(kExchangeWaitMs));
        }
        DeviceLoginPage::TearDown();
    }
    // Starts the service (`extra`: its options) and names it in the settings
    // with `scheme`; `trusted`: its certificate is one of the client's authorities.
    void startService(const QStringList &extra, bool trusted, const QString &scheme = QStringLiteral("https"))
    {
        peer.start(kvtest::systemPython(),
                   QStringList{kvtest::sourceDir() + QStringLiteral("/devices/p2p_exchange_peer.py"),
                               QStringLiteral("--cert-out"), dir.filePath(QStringLiteral("service.pem")),
                               QStringLiteral("--log"), dir.filePath(QStringLiteral("service.log")),
                               QStringLiteral("--map"), kTypedId + QLatin1Char('=') + kRealId} +
                       extra);
        // The first line of output is the port number, and its arrival is the sign that the
        // service is ready. The certificate file is read after this, so it has to be written by
        // then.
        ASSERT_TRUE(peer.waitForReadyRead(kvtest::deadlineMs(kExchangeWaitMs))) << peer.readAllStandardError().constData();
        const int port = peer.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        // The service itself does not change with the scheme. Naming it with "http" shows whether
        // the client turns down an address without TLS.
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("Login/P2PIdExchangeServer"),
                                                   QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port));
        // Without this step the client knows no authority for the certificate and must turn the
        // service down, which one of the refusal cases relies on.
        if (trusted) {
            QFile pem(dir.filePath(QStringLiteral("service.pem")));
            ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
            KvP2PIdExchange::setExtraCaCertificates(QSslCertificate::fromData(pem.readAll(), QSsl::Pem));
        }
    }
    // The uids the service was asked for.
    QStringList askedUids() const
    {
        QStringList out;
        QFile log(dir.filePath(QStringLiteral("service.log")));
        // A log that is not there counts as no request and gives an empty list. Each line is one
        // JSON object, and the empty piece after the last line break is skipped.
        if (log.open(QIODevice::ReadOnly))
            for (const QByteArray &line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QJsonDocument::fromJson(line).object().value(QStringLiteral("uid")).toString();
        return out;
    }
    QJsonObject loginRequest() const { return QJsonDocument::fromJson(loginJson).object(); }
    // Unlike startLogin() this demands no session after the click, because a login that waits for
    // the exchange has none yet.
    void startIdLogin(const QString &address)
    {
        makePage();
        typeLogin(address, QStringLiteral("6000"), QStringLiteral("admin"), QStringLiteral("pw"));
        page->loginButton()->click();
    }

    KvAppSettings *settings = nullptr;
    bool wasMirad = false;
    QProcess peer;
};

TEST_F(DeviceLoginExchange, a_twelve_character_id_is_exchanged_over_verified_https_and_the_real_one_logs_in)
{
    // An assertion that fails inside startService() leaves only that function; this wrapper makes
    // the test stop as well.
    ASSERT_NO_FATAL_FAILURE(startService({}, true));
    startIdLogin(kTypedId);
    // Checked right after the click, before the event loop has run, so the answer cannot have been
    // handled yet.
    EXPECT_EQ(logins, 0) << "the login waits for the answer";
    ASSERT_TRUE(kvtest::waitUntil([&] { return logins == 1; }, kExchangeWaitMs));
    EXPECT_EQ(askedUids(), QStringList{kTypedId});
    EXPECT_EQ(loginRequest().value(QStringLiteral("ip or id")).toString(), kRealId);
    EXPECT_EQ(loginRequest().value(QStringLiteral("p2p type")).toString(), QStringLiteral("tutk"));
    // The success remembers the real identifier with the typed one.
    page->recvDevConnectStatus(1, false, 2);
    KvDevForCMSLogins *remembered = Model_ServiceLocator::getDevForCMSLogins();
    ASSERT_EQ(remembered->entries().size(), 1);
    // The entry stays under the identifier the user typed, with the real one beside it. The next
    // login with the typed one can then do without the service, as the last test shows.
    EXPECT_EQ(remembered->entries().first()->IP, kTypedId);
    EXPECT_EQ(remembered->entries().first()->p2pId, kRealId);
}

// One row for each reason to use no answer. A refused certificate or scheme ends the exchange
// before a uid is sent, so asked is false there; in the other two rows the request arrives and the
// answer is of no use. Only a true value is checked.
struct ExchangeRefusal {
    const char *name;
    bool trusted;
    const char *scheme;
    const char *option; // of the service, or null
    const char *typed;
    bool asked; // the service sees the request
};

class DeviceLoginExchangeRefused : public DeviceLoginExchange,
                                   public ::testing::WithParamInterface<ExchangeRefusal> {};

// None of these answers is used: the login stays under way (until its
// time-out) and the device is never asked.
TEST_P(DeviceLoginExchangeRefused, starts_no_login)
{
    const ExchangeRefusal &c = GetParam();
    QStringList options;
    if (c.option)
        options << QString::fromLatin1(c.option);
    ASSERT_NO_FATAL_FAILURE(startService(options, c.trusted, QString::fromLatin1(c.scheme)));
    startIdLogin(QString::fromLatin1(c.typed));
    // running() turns false however the exchange ends. Only after that does the absence of a login
    // mean something.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !page->exchange()->running(); }, kExchangeWaitMs));
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(page->loggingIn());
    EXPECT_EQ(page->loginButton()->text(), text(28));
    if (c.asked)
        EXPECT_EQ(askedUids().size(), 1);
}

// The name in each row becomes part of the test's name, so it has to be unique and without blanks
// or dashes. "ZZZZZZZZZZZZ" has the right length but is not in the service's map.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceLoginExchangeRefused,
    ::testing::Values(ExchangeRefusal{"untrusted_certificate", false, "https", nullptr, "ABCDEFGHIJKL", false},
                      ExchangeRefusal{"plain_http_service", true, "http", nullptr, "ABCDEFGHIJKL", false},
                      ExchangeRefusal{"unknown_uid", true, "https", nullptr, "ZZZZZZZZZZZZ", true},
                      ExchangeRefusal{"answer_without_id", true, "https", "--no-id", "ABCDEFGHIJKL", true}),
    [](const ::testing::TestParamInfo<ExchangeRefusal> &info) { return std::string(info.param.name); });

TEST_F(DeviceLoginExchange, an_answer_after_a_cancel_starts_no_login)
{
    ASSERT_NO_FATAL_FAILURE(startService({}, true));
    startIdLogin(kTypedId);
    page->loginButton()->click(); // cancels
    // The cancel has to stop the exchange too, not only the waiting login.
    EXPECT_FALSE(page->exchange()->running());
    // Called directly, because the stopped exchange delivers nothing more. The page itself has to
    // notice that no login is waiting for this identifier.
    page->setRealP2PID(kRealId); // an answer that was already on its way
    EXPECT_EQ(logins, 0);
}

TEST_F(DeviceLoginExchange, a_remembered_real_id_and_the_other_forms_log_in_without_asking)
{
    ASSERT_NO_FATAL_FAILURE(startService({}, true));
    auto *entry = new KvDevForCMSLogin;
    entry->IP = kTypedId;
    entry->port = 6000;
    entry->user = QStringLiteral("admin");
    entry->p2pId = kRealId;
    // Added to the list the services already hold, so the page sees it without new services being
    // made.
    ASSERT_TRUE(Model_ServiceLocator::getDevForCMSLogins()->addDev(entry));
    // The rows are the three ways past the exchange: a twelve-character identifier whose real one
    // is remembered, a longer identifier used as typed, and an address, which logs in with the
    // kind "ip".
    struct Case {
        QString typed;
        QString target;
        QString type;
    } const cases[] = {
        {kTypedId, kRealId, QStringLiteral("tutk")},
        {QStringLiteral("TWENTYCHARACTERSID00"), QStringLiteral("TWENTYCHARACTERSID00"), QStringLiteral("tutk")},
        {QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.9"), QStringLiteral("ip")},
    };
    int expected = 0;
    for (const Case &c : cases) {
        startIdLogin(c.typed);
        // The login has to be counted within the click, with no waiting, since there is no answer
        // to wait for. gtest evaluates the argument once, so expected grows by one in each row.
        EXPECT_EQ(logins, ++expected) << c.typed.toStdString();
        EXPECT_EQ(loginRequest().value(QStringLiteral("ip or id")).toString(), c.target);
        EXPECT_EQ(loginRequest().value(QStringLiteral("p2p type")).toString(), c.type);
        page->loginButton()->click(); // cancels
    }
    // The service is running and its certificate is accepted, so the empty log means that nobody
    // asked, not that it could not be reached.
    EXPECT_TRUE(askedUids().isEmpty());
}

} // namespace
