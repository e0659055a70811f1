// The built client with local accounts on the X display, driven as an
// operator drives it: the administrator, stored in the earlier client's
// form, logs in at the login dialog with "log in automatically" ticked; the
// client starts with the stored recorder's live view, the lock screen's hot
// key locks and the account's password unlocks (each logged), the account's
// stored form is the current one afterwards, and the next start logs in by
// itself.
#include <algorithm>
#include "ClientUnderX.h"

#include <functional>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

using namespace clientx;

// Yes or OK of the confirmation box.
constexpr int kAccountTestOkText = 312;
constexpr int kAccountTestUnlockText = 2166;
// The refusal of a channel the account may not view.
constexpr int kAccountTestNoRightText = 180;
const QString kOperatorPassword = QStringLiteral("Guard-pass2");
// From the unlock button's left edge into the lock screen's password field.
constexpr int kAccountTestFieldOffset = 60;
const QString kAdminPassword = QStringLiteral("Admin-pass1");

bool isNamedWidget(const Item &i, const char *name) { return i.kind == QLatin1String("widget") && i.name == QLatin1String(name); }

class ClientAccounts : public ClientUnderXTexts {
protected:
    void SetUp() override
    {
        ClientUnderXTexts::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Info lines on: they say how far start-up came and what was logged.
        ASSERT_TRUE(install.writeAppFile(QStringLiteral("debug.ini"), "[function-customize]\nInfoMsg=true\n"));
    }
    // seed_install --show-accounts: one line per stored account.
    QByteArray accounts()
    {
        QProcess show;
        show.setProcessChannelMode(QProcess::MergedChannels);
        show.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seed_install"),
                   {QStringLiteral("--app"), install.appDir(), QStringLiteral("--show-accounts"),
                    QStringLiteral("--program"), kvtest::programName()});
        if (!show.waitForFinished(kvtest::deadlineMs(kStartMs)) || show.exitCode() != 0)
            ADD_FAILURE() << show.readAll().constData();
        return show.readAll();
    }
    // The installation's system log rows, oldest first, as "<type> user <account>"
    // (read with the sqlite3 command line while the client runs).
    QStringList systemLog()
    {
        QProcess sqlite;
        // The client may be writing the database: wait for its lock.
        sqlite.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-cmd"), QStringLiteral(".timeout 5000"),
                      install.appDir() + QStringLiteral("/sqldatabase/Alarm.db"),
                      QStringLiteral("SELECT LogType || ' user ' || UserID FROM TSystemLog ORDER BY ID")});
        if (!sqlite.waitForFinished(kvtest::deadlineMs(kStartMs)) || sqlite.exitCode() != 0)
            return {};
        QStringList rows = QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'));
        rows.removeAll(QString());
        return rows;
    }
    // Some live window of the main window shows the fixture's colours.
    bool liveVideoShows()
    {
        for (const QRect &r : gridWindows())
            if (showsQuadrants(r))
                return true;
        return false;
    }
    std::string tail() { return output().right(4000).toStdString(); }
    // A button of the window that holds a widget of class `owner`, by its text.
    static bool isButtonOf(const Item &i, const QString &window, int textId)
    {
        return i.kind == QLatin1String("widget") && i.text == LoadStringFromID(textId) && i.window == window;
    }
    bool waitForButton(const char *owner, int textId, Item *button)
    {
        return waitForItem([&](const Item &i) { return isButtonOf(i, windowOf(QLatin1String(owner)), textId); },
                           button);
    }
    // The button of that text in the window holding `owner`, if the dump shows it now.
    bool findButton(const char *owner, int textId, Item *button) const
    {
        const QString window = windowOf(QLatin1String(owner));
        const QList<Item> found = items([&](const Item &i) { return isButtonOf(i, window, textId); });
        if (found.isEmpty())
            return false;
        *button = found.first();
        return true;
    }
    // A hot key of the main window, pressed with the live view focused, until
    // `shown` holds: a key that comes before the click has given the window
    // the focus (a loaded machine) is pressed again.
    bool pressHotKey(const char *keys, const std::function<bool()> &shown)
    {
        return waitFor([&] {
            if (shown())
                return true;
            if (!click(gridWindows().value(0).center()) || !xdo({QStringLiteral("key"), QLatin1String(keys)}))
                return false;
            return kvtest::waitUntil(shown, kv::scaledMs(5000));
        });
    }
};

TEST_F(ClientAccounts, the_administrator_logs_in_at_the_dialog_and_by_itself_after_a_restart)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--login-dialog"),
                                          QStringLiteral("--old-form"), QStringLiteral("--admin-password"),
                                          kAdminPassword}));
    EXPECT_TRUE(accounts().contains("account admin form earlier auto-login 0 logins 0"));
    Item dialog;
    Item password;
    Item autoLogin;
    ASSERT_TRUE(waitForItem([](const Item &i) { return isNamedWidget(i, "Widget_UserLogin"); }, &dialog)) << tail();
    ASSERT_TRUE(waitForItem([](const Item &i) { return isNamedWidget(i, "m_EdtAccountPwd"); }, &password)) << tail();
    // The form's two boxes share their style name; automatic login is the right one.
    ASSERT_TRUE(waitFor([&] {
        const QList<Item> boxes = items([](const Item &i) { return isNamedWidget(i, "HeadercheckBox"); });
        if (boxes.size() < 2)
            return false;
        autoLogin = *std::max_element(boxes.begin(), boxes.end(), [](const Item &a, const Item &b) {
            return a.rect.x() < b.rect.x();
        });
        return true;
    })) << tail();
    // Painted once its background covers the screen's black there.
    EXPECT_TRUE(waitFor([&] {
        const pvscreen::Rgb c = pixel(dialog.rect.topLeft() + QPoint(4, 4));
        return c.r + c.g + c.b > 0;
    }));
    saveScreen(QStringLiteral("client_account_login_dialog.png"), dialog.rect.x(), dialog.rect.y(),
               dialog.rect.width(), dialog.rect.height());
    // The geometry dump never holds what a password field holds.
    ASSERT_TRUE(click(autoLogin.rect.center()));
    ASSERT_TRUE(click(password.rect.center()));
    ASSERT_TRUE(type(kAdminPassword));
    EXPECT_TRUE(items([](const Item &i) { return i.text.contains(kAdminPassword); }).isEmpty());
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));

    ASSERT_TRUE(waitFor([&] { return output().contains("main window shown") && liveVideoShows(); })) << tail();
    // The row reaches Alarm.db through the database worker: wait for it.
    EXPECT_TRUE(waitFor([&] { return systemLog().contains(QStringLiteral("1 user 1")); }))
        << "the login is logged for the administrator";

    // Control+U (the lock screen's hot key) locks; the account's password unlocks.
    Item unlock;
    ASSERT_TRUE(pressHotKey("ctrl+u", [&] { return findButton("Widget_Account_Lock", kAccountTestUnlockText, &unlock); }))
        << tail();
    EXPECT_TRUE(waitFor([&] { return systemLog().contains(QStringLiteral("3 user 1")); })) << tail();
    saveScreen(QStringLiteral("client_account_locked.png"));
    // The password field stands left of the button.
    ASSERT_TRUE(click(unlock.rect.center() - QPoint(unlock.rect.width() / 2 + kAccountTestFieldOffset, 0)));
    ASSERT_TRUE(type(kAdminPassword));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(waitFor([&] { return systemLog().contains(QStringLiteral("4 user 1")); })) << tail();
    EXPECT_FALSE(output().contains(kAdminPassword.toUtf8()));

    requestClose(windowOf(QStringLiteral("KvPreview")));
    Item ok;
    ASSERT_TRUE(waitForButton("Widget_ConfirmBox", kAccountTestOkText, &ok)) << tail();
    ASSERT_TRUE(click(ok.rect.center()));
    ASSERT_TRUE(client.waitForFinished(kvtest::deadlineMs(kStartMs))) << tail();
    EXPECT_TRUE(systemLog().contains(QStringLiteral("2 user 1"))) << "closing logs the administrator off";
    // Migrated at that login; the automatic login is stored.
    EXPECT_TRUE(accounts().contains("account admin form current auto-login 1 logins 1"));

    // The next start asks for nothing and records no new login.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitFor([&] { return output().contains("main window shown") && liveVideoShows(); })) << tail();
    EXPECT_FALSE(output().contains("login dialog shown"));
    client.kill();
    client.waitForFinished(kvtest::deadlineMs(kStartMs));
    EXPECT_TRUE(accounts().contains("account admin form current auto-login 1 logins 1"));
}

// The switch-user hot key (Control+I) opens the login dialog over the
// running client; the second account logs in after the operator confirms
// that the live windows stop; the logoff of the administrator and the login
// of the new user are logged in that order, and no live video plays on.
TEST_F(ClientAccounts, switching_to_a_second_account_logs_the_first_off)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--operator"), QStringLiteral("guard:") + kOperatorPassword}));
    ASSERT_TRUE(waitFor([&] { return output().contains("main window shown") && liveVideoShows(); })) << tail();
    EXPECT_FALSE(output().contains("login dialog shown")) << "the administrator logged in by itself";
    Item name;
    Item password;
    ASSERT_TRUE(pressHotKey("ctrl+i", [&] {
        const QList<Item> found = items([](const Item &i) { return isNamedWidget(i, "m_EdtAccountName"); });
        if (!found.isEmpty())
            name = found.first();
        return !found.isEmpty();
    })) << tail();
    ASSERT_TRUE(waitForItem([](const Item &i) { return isNamedWidget(i, "m_EdtAccountPwd"); }, &password)) << tail();
    EXPECT_TRUE(items([](const Item &i) { return isNamedWidget(i, "LBtnLogin"); }).isEmpty())
        << "no login-type buttons in switch-user mode";
    ASSERT_TRUE(click(name.rect.center()));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("guard")));
    ASSERT_TRUE(click(password.rect.center()));
    ASSERT_TRUE(type(kOperatorPassword));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    Item yes;
    ASSERT_TRUE(waitForButton("Widget_ConfirmBox", kAccountTestOkText, &yes)) << tail();
    ASSERT_TRUE(click(yes.rect.center()));
    ASSERT_TRUE(waitFor([&] { return systemLog().contains(QStringLiteral("1 user 2")); })) << tail();
    const QStringList rows = systemLog();
    const int logoff = rows.indexOf(QStringLiteral("2 user 1"));
    ASSERT_GE(logoff, 0);
    EXPECT_LT(logoff, rows.indexOf(QStringLiteral("1 user 2")));
    EXPECT_TRUE(accounts().contains("account guard form current auto-login 0 logins 1"));
    // Confirmed: no live video plays on for the new user.
    EXPECT_TRUE(waitFor([&] { return !liveVideoShows(); })) << tail();
    saveScreen(QStringLiteral("client_account_switched.png"));
}

// An ordinary account without the live-view right of Camera 2 logs in at
// the login dialog: a double click on Camera 2 in the device tree brings up
// the refusal and no window plays it; Camera 1 plays. The installation's
// client runs its timers 100 times faster, so the refusal's message window
// closes within some 30 ms, often before a dump lists it: its showing is
// read from the dump's record of windows shown.
TEST_F(ClientAccounts, a_user_without_the_live_view_right_of_a_channel_cannot_open_it)
{
    ASSERT_NO_FATAL_FAILURE(seedAndStart({QStringLiteral("--login-dialog"), QStringLiteral("--admin-password"),
                                          kAdminPassword, QStringLiteral("--operator"),
                                          QStringLiteral("guard:") + kOperatorPassword,
                                          QStringLiteral("--operator-no-live"), QStringLiteral("2"),
                                          QStringLiteral("--empty-grid")}));
    Item name;
    Item password;
    ASSERT_TRUE(waitForItem([](const Item &i) { return isNamedWidget(i, "m_EdtAccountName"); }, &name)) << tail();
    ASSERT_TRUE(waitForItem([](const Item &i) { return isNamedWidget(i, "m_EdtAccountPwd"); }, &password)) << tail();
    ASSERT_TRUE(click(name.rect.center()));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(type(QStringLiteral("guard")));
    ASSERT_TRUE(click(password.rect.center()));
    ASSERT_TRUE(type(kOperatorPassword));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(waitFor([&] { return output().contains("main window shown"); })) << tail();
    EXPECT_TRUE(waitFor([&] { return systemLog().contains(QStringLiteral("1 user 2")); })) << tail();

    auto row = [&](const QString &text, Item *found) {
        return waitForItem(
            [&](const Item &i) {
                return i.kind == QLatin1String("row") && i.cls == QLatin1String("PreviewTree") && i.text == text;
            },
            found);
    };
    auto rows = [&] {
        QString out;
        for (const Item &i : items([](const Item &i) { return i.kind == QLatin1String("row"); }))
            out += i.cls + QLatin1Char(' ') + i.text + QLatin1Char('\n');
        return out.toStdString();
    };
    auto shown = [&](const QString &text) {
        return !items([&](const Item &i) {
                    return i.kind == QLatin1String("row") && i.cls == QLatin1String("PreviewTree") && i.text == text;
                }).isEmpty();
    };
    Item root;
    ASSERT_TRUE(row(QStringLiteral("All Devices"), &root)) << tail();
    Item recorder;
    if (!shown(QStringLiteral("Simulated recorder")))
        ASSERT_TRUE(doubleClick(root.rect.center()));
    ASSERT_TRUE(row(QStringLiteral("Simulated recorder"), &recorder)) << rows() << tail();
    if (!shown(QStringLiteral("Camera 2")))
        ASSERT_TRUE(doubleClick(recorder.rect.center()));
    Item camera2;
    ASSERT_TRUE(row(QStringLiteral("Camera 2"), &camera2)) << tail();
    const QList<QRect> windows = gridWindows();
    ASSERT_FALSE(windows.isEmpty());

    const QString popup = QStringLiteral("Widget_Popup");
    const int messagesBefore = timesShown(popup);
    ASSERT_TRUE(doubleClick(camera2.rect.center()));
    QString said;
    EXPECT_TRUE(waitFor([&] { return timesShown(popup, &said) > messagesBefore; })) << "the refusal is shown\n" << tail();
    EXPECT_TRUE(said.contains(LoadStringFromID(kAccountTestNoRightText))) << said.toStdString();
    saveScreen(QStringLiteral("client_account_no_live_right.png"));
    Item camera1;
    ASSERT_TRUE(row(QStringLiteral("Camera 1"), &camera1)) << tail();
    ASSERT_TRUE(doubleClick(camera1.rect.center()));
    EXPECT_TRUE(waitFor([&] { return liveVideoShows(); })) << "Camera 1 plays\n" << tail();
    // Exactly one window plays: the refused channel never started.
    int playing = 0;
    for (const QRect &r : gridWindows())
        playing += showsQuadrants(r) ? 1 : 0;
    EXPECT_EQ(playing, 1);
}

} // namespace
