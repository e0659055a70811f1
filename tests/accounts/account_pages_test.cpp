// The user management page and its dialogs: adding a user with channel
// rights edited on the device tree, the input rules, modifying, copying
// rights to other users, the check-box header and the deletion refusals.
#include "AccountTestAids.h"
#include "Dialog_Base.h"
#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvChannelRightCheck.h"
#include "KvChannelRightTable.h"
#include "KvComboBox.h"
#include "KvCurUserRight.h"
#include "KvAccountServices.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvPreviewEnv.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "PreviewVideoFrame.h"
#include "KvStoredPassword.h"
#include "KvThemeResources.h"
#include "KvTreeView.h"
#include "ResFun.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "KvAccountSecret.h"
#include "Widget_Account_Add.h"
#include "Widget_Account_Copy.h"
#include "Widget_Account_Table.h"
#include "Widget_SuperUser_register.h"
#include "Widget_UserLogin.h"
#include "kvLineEdit.h"
#include "kvWaitingDialog.h"
#include "kvBaseLineEdit.h"
#include "tree_fixture.h"
#include "TextFitAids.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <iostream>

namespace {

using R = KvCurUserRight::ChannelRight;
// Both fixture passwords are 11 characters long, between the 7 characters the add dialog refuses
// and the 32 bytes it still takes. The guard one is typed into that dialog by addGuard, so a value
// outside these limits would break the tests that start with it.
constexpr char kAdminSecret[] = "Admin-pass1";
constexpr char kGuardSecret[] = "Guard-pass1";

// One TChannelRight row as stored.
struct StoredRight {
    // The defaults matter to readers of the map: QMap::value() on a channel without a row gives a
    // StoredRight with all three rights off. Compare the keys as well when a false value has to
    // come from a stored row.
    bool liveView = false;
    bool ptz = false;
    bool playback = false;
};

// Fixture that builds the user services on a test database, a temporary settings file and the
// device tree of another fixture. SetUp leaves the administrator logged in unless seedAdmin is
// off, and tests then drive the real dialogs and compare them with rows read back from the
// database.
class AccountPages : public AccountTest {
protected:
    // The order is fixed by what each step reads: settings path, theme, devices, the stored
    // administrator, then the registry with its tree model, the user services, and the login last.
    // A failing ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a locator that was not made.
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        *GlobalArg::settingConfigPath() = settingsDir.filePath(QStringLiteral("lumivest.ini"));
        // Closed after the path has been changed, so that settings opened from here on belong to
        // the temporary file and not to one used by an earlier test.
        KvAppSettingItemBase::closeSettings();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        // The borrowed fixture supplies the devices in env. Its own model is dropped at once,
        // because the tests work on the single model that the registry makes below.
        tree.SetUp();
        tree.dropOwnModel();
        // The account is stored before the user services exist, so they find it already there when
        // they are created. Type 0 is the super user and type 1 an ordinary user throughout these
        // tests.
        if (seedAdmin)
            addAccount(QStringLiteral("admin"), 0, QString::fromLatin1(kAdminSecret));
        // The registry makes and owns the shared device tree, as at start-up.
        Model_ServiceLocator::setTreeModelMaker([](QObject *parent) {
            // One object serves as all three parts, so a change made through any of them is seen
            // through the others.
            auto *m = new kvTreeModel(parent);
            return Model_ServiceLocator::TreeModelParts{m, m, m};
        });
        locator = std::make_unique<Model_ServiceLocator>();
        locator->createServices();
        treeModel = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(treeModel, nullptr);
        // The model is filled in this order before initModel. The ch() and idx() helpers look up
        // the result, so no test can address a channel before these four calls are through.
        treeModel->InitData(nullptr);
        treeModel->copyGroupData(true);
        treeModel->copyChannelData();
        treeModel->initModel();
        locator->createUserServices();
        // The registry's own seams (current user and its rights) stay.
        if (seedAdmin)
            logIn(QStringLiteral("admin"), QString::fromLatin1(kAdminSecret));
    }
    // Undoes the static state first and the objects after it. Nearly everything set here is
    // process-wide, so whatever is left standing would reach the next test in the same process.
    void TearDown() override
    {
        // Test runners are lambdas that capture locals of the test body by reference. Those locals
        // are gone by now, so the runner has to go before anything below could open a dialog.
        kvwidgets::setDialogRunner(nullptr);
        Model_ServiceLocator::setCurUser(nullptr);
        // Queued database work is waited for while the registry still exists; only then is the
        // registry destroyed.
        settle();
        locator.reset();
        Model_ServiceLocator::setTreeModelMaker(nullptr);
        kvAccountTableModel::setSeams({});
        tree.TearDown();
        KvAccountSecret::setRunner(nullptr);
        // Zero selects the default strength: SlowSecrets makes the same call and then expects
        // kDefaultIterations in the stored form.
        KvAccountSecret::setIterations(0);
        KvAppSettingItemBase::closeSettings();
    }
    // Fetched from the registry on each call and not kept, because a test may replace the registry
    // to play a restart, and a kept pointer would then be stale.
    static kvAccountTableModel *users() { return Model_ServiceLocator::getUsers(); }
    // ASSERT_EQ returns from this helper only. After a refused login the user list is not
    // refreshed and the test is marked failed, but the caller's next lines still run.
    void logIn(const QString &name, const QString &secret)
    {
        ASSERT_EQ(users()->userlogin(name, secret, false, false, true), kvAccountTableModel::LoggedIn);
        users()->updataUserInfo();
    }
    // Waits until the database worker has run what was queued before.
    static void settle() { DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *) {}); }
    // Reads the rights back from the database and not from the dialog or the model. The map is
    // empty both for an unknown name and for an account without rows, so tests that must tell
    // these apart also ask KvUserTable for the account.
    static QMap<quint64, StoredRight> storedRights(const QString &name)
    {
        // Saves may still be queued on the database worker; without this wait the read could come
        // too early and miss them.
        settle();
        QMap<quint64, StoredRight> out;
        std::unique_ptr<KvUser> user(KvUserTable().getUser(name));
        if (!user)
            return out;
        KvChannelRightTable table;
        // The row objects belong to the caller. Their three flags are copied into plain values
        // first and the rows are deleted afterwards, so the returned map holds no pointers.
        const QMap<quint64, KvChannelRight *> rows = table.getChannelRights(user.get());
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out.insert(it.key(), StoredRight{it.value()->LiveView, it.value()->PTZControl, it.value()->Playback});
        qDeleteAll(rows);
        return out;
    }
    // Fills the add dialog's account fields.
    static void fill(Widget_Account_Add &d, const QString &name, const QString &pwd, const QString &confirm)
    {
        d.nameField()->setText(name);
        d.newPasswordField()->setText(pwd);
        d.confirmField()->setText(confirm);
    }
    // Sets the check state the tree shows for one channel, 2 for checked and 0 for unchecked. The
    // state counts for the right whose row is current in the dialog's list, so pick that row
    // first.
    void setRight(quint64 channel, bool on)
    {
        ASSERT_TRUE(treeModel->setData(idx(ch(channel)), on ? 2 : 0, kvTree::RightsRole));
    }
    // Adds guard through the dialog: live view off on channel 102, PTZ off on 201.
    // What a cell needs to show "Ordinary user" uncut: the text and the
    // style's margin on either side of it.
    static int typeTextWidth(QWidget *view)
    {
        // The margin is the style's focus frame margin plus one pixel, taken once for each side:
        // with a frame margin of 2 it is 3, which adds 6 pixels to the text width.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        return view->fontMetrics().horizontalAdvance(LoadStringFromID(688)) + 2 * margin;
    }
    // The dialog opens with live view current, so the first change is a live-view one; row 1 makes
    // PTZ current for the second. The feature boxes stay checked, which later tests rely on when
    // they click one to turn it off.
    void addGuard()
    {
        // Add mode takes no user and row -1; modify mode passes false, the user and its row in the
        // user list.
        Widget_Account_Add d(true, nullptr, -1);
        fill(d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
        setRight(102, false);
        d.rightsList()->setCurrentRow(1);
        setRight(201, false);
        // The save is finished when click() returns, and an empty tip is the sign that it was
        // accepted.
        d.okButton()->click();
        ASSERT_TRUE(d.tipLabel()->text().isEmpty()) << d.tipLabel()->text().toStdString();
    }
    // NVR-A speaks the media protocol with the given account rights in its
    // login reply; NVR-B, over HTTPS, imposes nothing.
    void setDeviceAccounts(const QJsonObject &nvrALogin)
    {
        // Entry 1 is the recorder of channels 101 to 104 and entry 2 that of 201 and 202. Protocol
        // 2 makes the rights in the login reply count, while with protocol 1 they are not applied.
        DeviceIteminfo *nvrA = tree.env.devs.at(1).get();
        nvrA->m_realProtocol = 2;
        nvrA->m_loginRsp = nvrALogin;
        tree.env.devs.at(2)->m_realProtocol = 1;
    }
    // Returns the first row with exactly this name, or -1 if there is none. Adding, deleting and
    // switching user all change the rows, so look the row up again after such a step.
    int rowOf(const QString &name) const
    {
        for (int r = 0; r < users()->rowCount(); ++r)
            if (users()->GetUserByRow(r)->Name == name)
                return r;
        return -1;
    }
    // Showing the widget and running the events lets layout and style settle before the picture is
    // taken. The widget stays visible afterwards, which tests that go on to measure it depend on.
    static void save(QWidget *w, const char *name)
    {
        w->show();
        QApplication::processEvents();
        w->grab().save(kvtest::pictureDir() + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }
    // Gives the text the message popup holds now, or an empty string before there is a popup. It
    // does not tell whether the text is new, so two equal messages in a row look the same.
    static QString lastMessage()
    {
        return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString();
    }

    // The tree fixture's devices, groups and channels, loaded by the registry's model.
    struct Tree : treetest::TreeFixture {
        // The borrowed fixture is itself a googletest class, whose TestBody is pure virtual. The
        // empty override only lets it exist as a member; the using lines open its protected parts
        // so that this fixture can call them by hand.
        void TestBody() override {}
        using TreeFixture::SetUp;
        using TreeFixture::TearDown;
        void dropOwnModel() { model.reset(); }
        using TreeFixture::env;
    } tree;
    // Borrowed from the registry and fetched once in SetUp. After locator is reset the pointer is
    // stale, so ch(), idx() and setRight() must not be used from then on.
    kvTreeModel *treeModel = nullptr;
    // Gives null for an id the tree does not hold, so a mistyped channel number reaches the caller
    // as a null node.
    kvChannelData *ch(quint64 id) const { return treeModel->getmChannel().value(id, nullptr); }
    QModelIndex idx(kvItemData *n) const { return treeModel->getModelIndex(n); }
    // Held by pointer so that a test can destroy the registry and make a new one in the middle of
    // its run, as at a restart.
    std::unique_ptr<Model_ServiceLocator> locator;
    // The folder and the settings file in it are removed when the fixture object is destroyed,
    // which is after TearDown has closed the settings.
    QTemporaryDir settingsDir;
    // Read in SetUp, so a derived fixture has to change it in its constructor; in the test body it
    // would be too late.
    bool seedAdmin = true;
};

// A profile without any account yet.
class FreshProfile : public AccountPages {
protected:
    // googletest runs the constructor before SetUp, so neither the administrator's account nor its
    // login happens and there is no current user at the start of the test.
    FreshProfile() { seedAdmin = false; }
};

TEST_F(AccountPages, a_new_user_gets_a_row_per_device_channel_with_the_unchecked_rights_cleared)
{
    Widget_Account_Add d(true, nullptr, -1);
    // Hidden boxes are checked as well because they still stand for rights of the account, though
    // the operator cannot reach them.
    for (QCheckBox *b : d.featureBoxes())
        EXPECT_TRUE(b->isChecked()) << "every feature box starts checked, hidden ones included";
    for (quint64 id : {101, 102, 103, 104, 201, 202})
        EXPECT_EQ(ch(id)->checkState(kvTree::RightsRole), 2) << id;
    // isHidden() is asked because the dialog has not been shown yet: isVisible() would be false
    // for each of its children and prove nothing.
    EXPECT_TRUE(d.currentPasswordField()->isHidden());
    EXPECT_TRUE(d.copyButton()->isHidden());
    save(&d, "account_add");
    fill(d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
    setRight(102, false);
    d.rightsList()->setCurrentRow(1); // PTZ: the live-view states go to the map first
    EXPECT_EQ(ch(102)->checkState(kvTree::RightsRole), 2) << "the PTZ right of 102 is still on";
    setRight(201, false);
    d.rightsList()->setCurrentRow(0);
    EXPECT_EQ(ch(102)->checkState(kvTree::RightsRole), 0) << "back on live view the change is kept";
    d.rightsList()->setCurrentRow(1);
    // OK is clicked while PTZ is current. The live-view change on 102 therefore has to come from
    // the dialog's map, and the PTZ change on 201 has to be collected from the tree at this
    // moment.
    d.okButton()->click();

    const QMap<quint64, StoredRight> rows = storedRights(QStringLiteral("guard"));
    // QMap returns its keys in ascending order, so the comparison does not depend on the order in
    // which the rows were written.
    EXPECT_EQ(rows.keys(), (QList<quint64>{101, 102, 103, 104, 201, 202})) << "no rows for custom-group channels";
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        // Each change may touch one right of one channel: 102 loses live view but keeps PTZ, 201
        // loses PTZ but keeps live view, and the other four rows keep both.
        EXPECT_EQ(it->liveView, it.key() != 102) << it.key();
        EXPECT_EQ(it->ptz, it.key() != 201) << it.key();
        EXPECT_TRUE(it->playback) << it.key();
    }
    std::unique_ptr<KvUser> stored(KvUserTable().getUser(QStringLiteral("guard")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Type, 1);
    EXPECT_TRUE(KvAccountSecret::isHashed(stored->Password)) << "never the typed text nor the reversible form";
    EXPECT_EQ(KvAccountSecret::verify(QString::fromLatin1(kGuardSecret), stored->Password),
              KvAccountSecret::Verdict::Matched);
    EXPECT_NE(rowOf(QStringLiteral("guard")), -1);
}

// The form opens 560 x 661, no wider than 560 at least, and in the
// client's English every label and box of it reads whole there.
TEST_F(AccountPages, the_form_opens_560_wide_with_its_english_texts_whole)
{
    for (bool add : {true, false}) {
        SCOPED_TRACE(add ? "add" : "modify");
        // Row 0 is the seeded administrator, the only account here, so the second round opens the
        // form for an existing user.
        Widget_Account_Add d(add, add ? nullptr : users()->GetUserByRow(0), add ? -1 : 0);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.size(), QSize(560, 661));
        EXPECT_EQ(d.minimumWidth(), 560);
        // The form can only stay at 560 if its contents agree: a layout that asked for more would
        // push the window wider or squeeze its widgets.
        EXPECT_LE(d.layout()->minimumSize().width(), 560);
        EXPECT_EQ(textfit::cutTexts(d).toStdString(), "");
    }
}

// The account and its channel rights are one transaction: with the rights'
// write failing (refused by a trigger of the test's own), nothing of the new
// account is stored, the dialog says so and stays open, and the same OK
// stores both once the write works again.
TEST_F(AccountPages, a_failing_rights_write_stores_neither_the_account_nor_its_rights)
{
    // A TEMP trigger lives in the connection and leaves the database file's schema alone.
    // RAISE(ABORT) undoes only the failing statement and keeps the transaction open, so the
    // account row written before it goes away only if the saving code rolls back.
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("CREATE TEMP TRIGGER kv_refuse_rights BEFORE INSERT ON main.TChannelRight "
                                              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")),
              QStringList());
    const int accountsBefore = users()->rowCount();
    Widget_Account_Add d(true, nullptr, -1);
    bool closed = false;
    // doneRequest is the dialog's request to close. The test runs no dialog loop, so this flag
    // stands in for the closing.
    QObject::connect(&d, &Widget_DialogBase::doneRequest, [&] { closed = true; });
    fill(d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
    d.okButton()->click();
    EXPECT_FALSE(closed) << "a failed save reported as done";
    EXPECT_EQ(d.tipLabel()->text(), LoadStringFromID(1173));
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT count(*) FROM TUser WHERE Name = 'guard'")), QStringList{"0"});
    // Counts rights whose account does not exist, the other half that a broken transaction could
    // leave behind.
    EXPECT_EQ(dbtest::baseRows(QStringLiteral("SELECT count(*) FROM TChannelRight WHERE UserID NOT IN (SELECT ID FROM TUser)")),
              QStringList{"0"});
    // The list in memory has to match the database: an account that was not stored must not show
    // up as a row either.
    EXPECT_EQ(users()->rowCount(), accountsBefore);
    EXPECT_EQ(rowOf(QStringLiteral("guard")), -1);

    ASSERT_EQ(dbtest::baseRows(QStringLiteral("DROP TRIGGER temp.kv_refuse_rights")), QStringList());
    // The same dialog is used again without refilling it, so this also shows that the failed save
    // left the typed fields and the rights map as they were.
    d.okButton()->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(storedRights(QStringLiteral("guard")).keys(), (QList<quint64>{101, 102, 103, 104, 201, 202}));
    EXPECT_NE(rowOf(QStringLiteral("guard")), -1);
}

// The child of the case below: adds "guard" through the dialog with the
// first rights row held up by a trigger of the test's own (a join that runs
// for hours), after saying where its database is. Its parent ends it there.
// The trigger first writes a row into a plain database beside it, whose
// journal shows the parent that the hold has begun.
TEST_F(AccountPages, DISABLED_adds_an_account_held_up_before_its_rights)
{
    // Placed in the database's own folder, so the parent can work out its path from the single
    // path printed below.
    const QString held = dbs.dir() + QStringLiteral("/held.db");
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("ATTACH DATABASE '%1' AS held KEY ''").arg(held)), QStringList());
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("CREATE TABLE held.mark(x)")), QStringList());
    // The table gets the numbers 1 to 3000. Joined with itself three times in the trigger it gives
    // 3000 x 3000 x 3000, or 27 billion, combinations to count, which is what holds the write up.
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("CREATE TEMP TABLE kv_slow AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                              "SELECT x + 1 FROM n WHERE x < 3000) SELECT x FROM n")),
              QStringList());
    // The insert into mark has to come before the count, since it opens the journal the parent
    // looks for. The table is named without its database because SQLite does not accept a
    // qualified name in an INSERT inside a trigger.
    ASSERT_EQ(dbtest::baseRows(QStringLiteral("CREATE TEMP TRIGGER kv_hold_rights BEFORE INSERT ON main.TChannelRight "
                                              "BEGIN INSERT INTO mark VALUES(1); "
                                              "SELECT count(*) FROM kv_slow a, kv_slow b, kv_slow c; END")),
              QStringList());
    Widget_Account_Add d(true, nullptr, -1);
    fill(d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
    // Nothing else is left to write once this is said.
    settle();
    // std::endl flushes the line into the pipe. A plain newline could leave it in the buffer while
    // the click below is held up, and the parent would wait for it in vain.
    std::cout << "adding " << dbs.basePath().toStdString() << std::endl;
    d.okButton()->click();
    // Reached only if the click returns, which means that the parent did not end this process
    // during the hold.
    ADD_FAILURE() << "the held-up write ended";
}

// A kill between the new account's row and its channel rights (while the
// child above is held up on its first rights row) leaves neither: the next
// opening of the database finds no account without its rights.
TEST_F(AccountPages, a_kill_between_the_account_and_its_rights_leaves_neither)
{
    // A process of its own is needed because the kill has to end the program with no destructor,
    // rollback or closing of the database being run.
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(QStringLiteral("AccountPages.DISABLED_adds_an_account_held_up_before_its_rights")));
    QString base;
    QByteArray said;
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            // Output may arrive in pieces, so it is collected until the marker and the newline
            // after it are both there. For "adding /t/a.db" and a newline, the marker is at 0, the
            // newline at 14, and the path is the 7 characters from position 7.
            said += child.readAllStandardOutput();
            const int at = said.indexOf("adding ");
            const int end = at < 0 ? -1 : said.indexOf('\n', at);
            if (end > at)
                base = QString::fromUtf8(said.mid(at + 7, end - at - 7));
            // A child that has already ended stops the wait as well, so that a start-up failure is
            // reported at once with its output and not after the full time limit.
            return !base.isEmpty() || child.state() == QProcess::NotRunning;
        },
        kvtest::programWaitMs(60000)));
    ASSERT_FALSE(base.isEmpty()) << said.constData() << child.readAllStandardError().constData();
    // The killed child cannot remove its temporary folder, so this test takes its path here and
    // deletes it further down.
    const QString folder = QFileInfo(base).absolutePath();
    // Held on its first rights row once the mark's journal is on the disk.
    const QString mark = folder + QStringLiteral("/held.db-journal");
    // SQLite creates the rollback journal when a transaction starts to change the file and removes
    // it at the commit. While the trigger is still counting, the journal therefore stays on the
    // disk.
    const bool begun = kvtest::waitUntil([&] { return QFileInfo::exists(mark); }, kvtest::programWaitMs(30000));
    // The child is ended before the result of the wait is asserted, so a failure here does not
    // leave it counting in the background.
    child.kill();
    child.waitForFinished(kvtest::programWaitMs(10000));
    ASSERT_TRUE(begun) << "the child never began the write\n" << child.readAllStandardOutput().constData();

    // The database is opened on a separate connection, without the client's services. SQLite drops
    // the unfinished transaction when the file is next read, so the counts below show what a new
    // start would find.
    ASSERT_TRUE(dbtest::openDirect(QStringLiteral("killed"), QStringLiteral("SQLITECIPHER"), base,
                                   DataBaseWrap::defaultDatabasePassword()));
    bool ok = false;
    const QStringList guards = dbtest::column(QStringLiteral("killed"), QStringLiteral("SELECT count(*) FROM TUser WHERE Name = 'guard'"), &ok);
    EXPECT_TRUE(ok);
    const QStringList orphans = dbtest::column(
        QStringLiteral("killed"), QStringLiteral("SELECT count(*) FROM TChannelRight WHERE UserID NOT IN (SELECT ID FROM TUser)"), &ok);
    EXPECT_TRUE(ok);
    // Super users are left out by Type <> 0, because they have no channel rows even when all is
    // well.
    const QStringList without = dbtest::column(
        QStringLiteral("killed"),
        QStringLiteral("SELECT count(*) FROM TUser WHERE Type <> 0 AND ID NOT IN (SELECT UserID FROM TChannelRight)"), &ok);
    EXPECT_TRUE(ok);
    // Connection and folder are released before the counts are compared, so the clean-up is done
    // whatever they show.
    dbtest::closeDirect(QStringLiteral("killed"));
    QDir(folder).removeRecursively();
    EXPECT_EQ(guards, QStringList{"0"}) << "the account was kept without its rights";
    EXPECT_EQ(orphans, QStringList{"0"});
    EXPECT_EQ(without, QStringList{"0"});
}

TEST_F(AccountPages, a_logged_in_user_with_channel_rights_sees_custom_group_channels_as_their_device_channel)
{
    addGuard();
    // NVR-A limits its account: live view on channels 0 to 2, PTZ
    // everywhere, no playback.
    setDeviceAccounts(QJsonObject{{QStringLiteral("UserPreview"), 1},
                                  {QStringLiteral("PreviewChannel"), 0x7},
                                  {QStringLiteral("UserPtzControl"), 1},
                                  {QStringLiteral("PtzControlChannel"), 0xF},
                                  {QStringLiteral("UserPlayBack"), 0}});
    // From here on guard is the current user, whose stored rows are combined with the limits of
    // the device account set above.
    logIn(QStringLiteral("guard"), QString::fromLatin1(kGuardSecret));
    struct Case {
        quint64 channel;
        R right;
        bool allowed;
    };
    // A right needs both the user's row and the device's consent. Mask 0x7 has bits 0 to 2, so
    // 104, the fourth channel with bit value 8, is refused although guard's row allows it.
    // Playback on 101 fails on the device side, while on 202 the device imposes nothing. Capture
    // has no device right, so the user's row decides alone.
    const Case cases[] = {
        {101, R::LiveView, true},  {102, R::LiveView, false}, // the user's own row
        {104, R::LiveView, false},                            // the device account's mask
        {301, R::LiveView, true},                             // "Lobby A1" is 101
        {302, R::PTZ, true},       {201, R::PTZ, false},      {102, R::PTZ, true},
        {302, R::LiveView, true},  {202, R::Playback, true},  {101, R::Playback, false},
        {101, R::Capture, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvChannelAllowed(c.right, ch(c.channel)), c.allowed) << c.channel << " right " << int(c.right);
}

// Rights rows of the add dialog, in the order of its list.
enum RightRow { RowLive = 0, RowPtz, RowCapture, RowRecord, RowPlayback, RowDownload, RowLocalSchedule };

TEST_F(AccountPages, a_restricted_user_logged_in_with_the_start_up_wiring_is_refused_what_it_lacks_in_the_pages)
{
    // Installs the hooks the program sets at start-up, so the pages below ask for rights by the
    // same way as in the running client.
    kvInstallAccountServices();
    // NVR-A's account may do everything on its channels.
    QJsonObject login;
    // Each kind gives a switch and a mask, for example UserPreview = 1 and PreviewChannel = 0xF.
    // The four bits cover channels 101 to 104, so a refusal further down can only come from the
    // user's own row.
    for (const char *kind : {"Preview", "PlayBack", "PtzControl"}) {
        login.insert(QStringLiteral("User") + QLatin1String(kind), 1);
        login.insert(QLatin1String(kind) + QStringLiteral("Channel"), 0xF);
    }
    setDeviceAccounts(login);
    // clerk: no live view on 102, no PTZ on 201, neither capture nor record on
    // 103, no playback and no local record schedule on 104.
    {
        Widget_Account_Add d(true, nullptr, -1);
        fill(d, QStringLiteral("clerk"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
        const struct {
            RightRow row;
            quint64 channel;
        } refused[] = {{RowLive, 102},     {RowPtz, 201},      {RowCapture, 103},
                       {RowRecord, 103},   {RowPlayback, 104}, {RowLocalSchedule, 104}};
        // The row is chosen before the channel is changed, because the tree edits the current
        // right. Moving on to the next row puts the finished states into the map.
        for (const auto &r : refused) {
            d.rightsList()->setCurrentRow(r.row);
            setRight(r.channel, false);
        }
        // Leaves the local schedule row, so that its last change is in the map before OK and the
        // dialog is saved from its first row.
        d.rightsList()->setCurrentRow(RowLive);
        d.okButton()->click();
        ASSERT_TRUE(d.tipLabel()->text().isEmpty()) << d.tipLabel()->text().toStdString();
    }
    using P = KvPreviewEnv;
    // One table serves both users. The admin column is true throughout, although the super user
    // has no channel rows, and the clerk column is false exactly where the loop above took a right
    // away.
    struct Case {
        quint64 channel;
        P::Right right;
        bool admin;
        bool clerk;
    };
    const Case cases[] = {
        {101, P::LiveView, true, true},  {102, P::LiveView, true, false}, {301, P::LiveView, true, true},
        {201, P::PtzControl, true, false}, {202, P::PtzControl, true, true}, {103, P::Capture, true, false},
        {103, P::Record, true, false},   {101, P::Record, true, true},     {104, P::Playback, true, false},
        {103, P::Playback, true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(P::hasRight(c.right, ch(c.channel)), c.admin) << "admin " << c.channel << " right " << int(c.right);
    // Made before the switch of user and used again after it, so the later checks show that the
    // environment asks for the current user on each call.
    KvDeviceTreeEnv startUpEnv; // the tree environment start-up installs (the fixture's own stands in for it)
    EXPECT_TRUE(startUpEnv.localRecordRight(ch(104)));

    // Only the current user changes here; the devices, the tree and the hooks stay the same.
    logIn(QStringLiteral("clerk"), QString::fromLatin1(kGuardSecret));
    for (const Case &c : cases)
        EXPECT_EQ(P::hasRight(c.right, ch(c.channel)), c.clerk) << "clerk " << c.channel << " right " << int(c.right);
    // The tree's local record schedule filter and the playback filter follow the user too.
    EXPECT_FALSE(startUpEnv.localRecordRight(ch(104)));
    EXPECT_TRUE(startUpEnv.localRecordRight(ch(101)));
    EXPECT_FALSE(startUpEnv.playbackRight(ch(104)));
    EXPECT_TRUE(startUpEnv.playbackRight(ch(103)));

    // The live grid refuses the channel without live view and binds no window to it.
    KvVideoScreen grid(nullptr);
    grid.setLayout(*KvVideoScreenLayoutManager::instance()->getLayout(1));
    // Two things are checked: the message appears, and none of the grid's windows has kept the
    // channel.
    grid.openChannel(ch(102));
    EXPECT_EQ(lastMessage(), LoadStringFromID(180));
    for (PreviewVideoFrame *w : grid.windows())
        EXPECT_NE(w->channel(), ch(102));
    // Instant playback from a live window of a channel without playback right.
    PreviewVideoFrame frame(nullptr, false);
    // Binding 104 to a live window works because clerk lacks only playback there, not live view.
    frame.setChannel(ch(104), false, false);
    frame.startPlayback();
    EXPECT_EQ(lastMessage(), LoadStringFromID(PreviewVideoFrame::kMsgNoPlaybackRight));
    EXPECT_EQ(frame.channel(), ch(104)) << "the live window stays as it was";
    // The channel is let go before the frame, and later the tree that owns the channel, are
    // destroyed.
    frame.setChannel(nullptr, false, false);
}

TEST_F(FreshProfile, a_direct_device_login_without_local_accounts_takes_the_device_accounts_rights)
{
    kvInstallAccountServices();
    // Without a current user there are no own rows to consult, so the answers below depend on the
    // login kind and the device alone.
    ASSERT_EQ(Model_ServiceLocator::getCurUser(), nullptr);
    setDeviceAccounts(QJsonObject{{QStringLiteral("UserPreview"), 1},
                                  {QStringLiteral("PreviewChannel"), 0x7},
                                  {QStringLiteral("UserPlayBack"), 0}});
    // Login kind 1 is the direct device login and 0 the account login. With mask 0x7, channel 101
    // (bit 0) is allowed and 104 (bit 3) is not.
    Model_ServiceLocator::kv_nLoginType = 1;
    EXPECT_TRUE(KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch(101)));
    EXPECT_FALSE(KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch(104))) << "outside the account's mask";
    EXPECT_FALSE(KvPreviewEnv::hasRight(KvPreviewEnv::Playback, ch(101)));
    EXPECT_TRUE(KvPreviewEnv::hasRight(KvPreviewEnv::Capture, ch(104))) << "the device has no capture right";
    EXPECT_TRUE(KvPreviewEnv::hasRight(KvPreviewEnv::Playback, ch(201))) << "an HTTPS device imposes nothing";
    // This puts the static login kind back to 0 and is a check as well: capture on 104, allowed
    // four lines earlier, is refused once an account login without a user is assumed.
    Model_ServiceLocator::kv_nLoginType = 0;
    EXPECT_FALSE(KvPreviewEnv::hasRight(KvPreviewEnv::Capture, ch(104))) << "an account login without a user";
}

// Adding a user and a typed-password login derive the password's key at the
// stored strength, which takes seconds: with the start-up wiring the
// derivation runs off the GUI thread while the waiting sign shows, so that
// the client keeps running its events (here a timer's) meanwhile.
enum class SlowSecret { AddUser = 1, TypedLogin };
// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct SlowSecretCase {
    const char *name;
    SlowSecret action;
};

// Joins the page fixture with the parameter interface, so each case gets a fresh database and
// registry.
class SlowSecrets : public AccountPages, public ::testing::WithParamInterface<SlowSecretCase> {};

// A short timer counts its ticks while the waiting sign is visible. Ticks arrive only if the GUI
// thread runs its events, so the count proves both that the sign was up and that the thread was
// free.
TEST_P(SlowSecrets, the_waiting_sign_shows_while_a_password_is_derived_at_full_strength)
{
    kvInstallAccountServices();
    // Zero asks for the default number of iterations, which makes the derivation long enough to be
    // observed; the stored prefix is compared with that number at the end.
    KvAccountSecret::setIterations(0);
    kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog();
    ASSERT_NE(wait, nullptr);
    int ticksWhileWaiting = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileWaiting += wait->window()->isVisible() ? 1 : 0; });
    tick.start();
    if (GetParam().action == SlowSecret::AddUser) {
        Widget_Account_Add d(true, nullptr, -1);
        d.show();
        fill(d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
        d.okButton()->click();
        EXPECT_TRUE(d.tipLabel()->text().isEmpty()) << d.tipLabel()->text().toStdString();
    } else {
        addAccount(QStringLiteral("guard"), 1, QString::fromLatin1(kGuardSecret));
        // Storing the account derives a key too. The count starts again here, so that only the
        // login can satisfy the check below.
        ticksWhileWaiting = 0;
        Widget_UserLogin page(nullptr, false);
        page.setAccountLogin(users());
        page.show();
        page.userList()->lineEdit()->setText(QStringLiteral("guard"));
        page.passwordField()->setText(QString::fromLatin1(kGuardSecret));
        QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
        // The signal is counted straight after the click, so the login has to be complete,
        // derivation included, when click() returns.
        page.loginButton()->click();
        EXPECT_EQ(done.count(), 1) << page.tipLabel()->text().toStdString();
    }
    tick.stop();
    // More than one tick is asked for, so that a single late event after the derivation cannot
    // pass for a running event loop.
    EXPECT_GT(ticksWhileWaiting, 1) << "no sign of work, or the GUI thread was held";
    EXPECT_FALSE(wait->window()->isVisible());
    std::unique_ptr<KvUser> stored(KvUserTable().getUser(QStringLiteral("guard")));
    ASSERT_TRUE(stored);
    // The stored form starts with the algorithm and the iteration count, so its prefix shows which
    // strength was really used.
    EXPECT_TRUE(stored->Password.startsWith(
        QStringLiteral("pbkdf2-sha256$%1$").arg(KvAccountSecret::kDefaultIterations)))
        << "the stored strength is kept: " << stored->Password.left(24).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Paths, SlowSecrets,
                         ::testing::Values(SlowSecretCase{"adding_a_user", SlowSecret::AddUser},
                                           SlowSecretCase{"a_typed_password_login", SlowSecret::TypedLogin}),
                         [](const ::testing::TestParamInfo<SlowSecretCase> &i) { return std::string(i.param.name); });

TEST_F(AccountPages, input_rules_stop_at_the_first_failing_one)
{
    // Stores guard, so that the case which asks for the name guard again fails as a duplicate.
    addGuard();
    struct Case {
        const char *name;
        const char *pwd;
        const char *confirm;
        int text; // 0: accepted
    } const cases[] = {
        {"clerk", "Seven-7", "Seven-7", 1212},   {"clerk", "Eight-88", "Eight-89", 852},
        {"guard", "Eight-88", "Eight-88", 2214}, {"", "Eight-88", "Eight-88", 576},
        {"clerk", "Eight-88", "Eight-88", 0},
        // Over 32 bytes in UTF-8 does not fit the account's stored form, also
        // in fewer characters (17 times e acute is 34 bytes); 32 bytes fit.
        {"clerk", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 4014},
        {"clerk", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 4014},
        {"clerk", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 0},
    };
    for (const Case &c : cases) {
        // A new dialog for each case keeps one tip from showing up in the next. Only checkInput()
        // is called, so accepted input is not saved and the name clerk stays free for the cases
        // that follow.
        Widget_Account_Add d(true, nullptr, -1);
        // The texts are read as UTF-8, so the two bytes of each e acute become one character
        // again: the 17 characters look short, but they take 34 bytes once stored.
        fill(d, QString::fromUtf8(c.name), QString::fromUtf8(c.pwd), QString::fromUtf8(c.confirm));
        EXPECT_EQ(d.checkInput(), c.text == 0) << c.name << " " << c.pwd;
        EXPECT_EQ(d.tipLabel()->text(), c.text ? LoadStringFromID(c.text) : QString()) << c.name << " " << c.pwd;
    }
}

TEST_F(AccountPages, only_name_and_type_headers_reorder_the_rows)
{
    addGuard();
    addAccount(QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pass1"));
    Widget_Account_Table page;
    page.resize(697, 444);
    page.show();
    QApplication::processEvents();
    QAbstractItemModel *model = page.table()->model();
    // Reads column 1 from the table's own model at each call, so it gives the order on the screen
    // at that moment and not the order of storage.
    auto names = [model] {
        QStringList l;
        for (int r = 0; r < model->rowCount(); ++r)
            l << model->index(r, 1).data().toString();
        return l;
    };
    const QStringList ascending = names();
    EXPECT_EQ(ascending, (QStringList{"admin", "clerk", "guard"}));
    AccountCheckBoxHeaderView *header = page.table()->getHeaderView();
    auto clickSection = [header](int section) {
        // The click goes to the middle of the section, away from the edges where the header would
        // start a resize.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Neither the number column nor the operation column may sort: the names keep their order and
    // the sort indicator stays on section 1.
    for (int section : {0, 3}) {
        clickSection(section);
        EXPECT_EQ(names(), ascending) << "section " << section;
        EXPECT_EQ(header->sortIndicatorSection(), 1) << "section " << section;
    }
    // The table is already sorted ascending by name, so the first click on that header turns the
    // order round.
    clickSection(1);
    EXPECT_EQ(names(), (QStringList{"guard", "clerk", "admin"})) << "name again: descending";
}

TEST_F(AccountPages, only_the_last_column_stretches_and_the_others_stay_resizable)
{
    addGuard();
    Widget_Account_Table page;
    page.resize(697, 444);
    page.show();
    QApplication::processEvents();
    QHeaderView *header = page.table()->getHeaderView();
    // Sections up to 3 are read below, so the test stops here if the header has fewer.
    ASSERT_GE(header->count(), 4);
    EXPECT_TRUE(header->stretchLastSection());
    // The last section is left out because its width follows the free space; for five columns the
    // loop covers sections 0 to 3.
    for (int section = 0; section < header->count() - 1; ++section)
        EXPECT_EQ(header->sectionResizeMode(section), QHeaderView::Interactive) << "section " << section;
    // Each column starts wide enough for its texts: "Ordinary user" in the type
    // column, the operation header.
    EXPECT_GE(header->sectionSize(2), typeTextWidth(page.table()));
    EXPECT_GT(header->sectionSize(3), header->fontMetrics().horizontalAdvance(LoadStringFromID(760)));
    // The operator can widen a column by hand.
    const int before = header->sectionSize(1);
    // A fixed or stretched section would not take the new size, so the 40 extra pixels have to be
    // found again exactly.
    header->resizeSection(1, before + 40);
    EXPECT_EQ(header->sectionSize(1), before + 40);
}

TEST_F(AccountPages, tolva_hides_three_boxes_that_the_all_box_still_sets)
{
    // The settings object is shared by the whole process. The old value is saved first and put
    // back after the inner block, when the dialog that used it has been destroyed.
    KvAppSettings *s = KvAppSettings::instance();
    const bool was = s->isTolva;
    s->isTolva = true;
    {
        Widget_Account_Add d(true, nullptr, -1);
        const QList<QCheckBox *> boxes = d.featureBoxes();
        // Positions in the list returned by featureBoxes(), which contains hidden boxes too and so
        // keeps the same numbering for either setting.
        for (int i : {5, 9, 11})
            EXPECT_TRUE(boxes[i]->isHidden()) << i;
        for (QCheckBox *b : boxes)
            if (!b->isHidden())
                b->setChecked(true);
        boxes[9]->setChecked(false); // hidden: does not count
        boxes[5]->setChecked(true);
        // Recomputes the all box from the visible boxes. Box 9 is off but hidden, so the result is
        // still Checked.
        d.OnChkRight();
        EXPECT_EQ(d.allBox()->checkState(), Qt::Checked);
        // The click turns the all box from Checked to Unchecked and passes the new state on to the
        // feature boxes, box 5 among them.
        d.allBox()->click();
        EXPECT_EQ(d.allBox()->checkState(), Qt::Unchecked);
        EXPECT_FALSE(boxes[5]->isChecked()) << "unchecking all reaches the hidden boxes too";
        // Box 9 was switched off by hand before and comes back on here, which shows that the all
        // box writes to hidden boxes in both directions.
        d.allBox()->click();
        EXPECT_EQ(d.allBox()->checkState(), Qt::Checked);
        EXPECT_TRUE(boxes[9]->isChecked());
    }
    s->isTolva = was;
}

TEST_F(AccountPages, a_node_marked_without_check_box_cannot_be_toggled)
{
    // Needed only for the delegate of its tree, which is tried on a small model built below.
    Widget_Account_Add d(true, nullptr, -1);
    QStandardItemModel plain;
    auto *marked = new QStandardItem(QStringLiteral("switch port"));
    // The role normally holds a check state as a number. This text in its place marks a node
    // without a box; the flags are the same as for the other item, so the text alone makes the
    // difference.
    marked->setData(QStringLiteral("UnShowCheckBox"), kvTree::RightsRole);
    marked->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    auto *channel = new QStandardItem(QStringLiteral("A1"));
    channel->setData(int(Qt::Checked), kvTree::RightsRole);
    channel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    plain.appendRow(marked);
    plain.appendRow(channel);
    QTreeView view;
    view.setModel(&plain);
    auto *delegate = qobject_cast<KvChannelRightDelega *>(d.tree()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    view.setItemDelegate(delegate);
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    // The signal asks for the rights tree to be redrawn, so its count tells whether the delegate
    // took a click as a change.
    QSignalSpy repaint(delegate, &KvChannelRightDelega::UpdataRightTree);
    auto clickBox = [&view](int row) {
        // The box is not a widget but is painted by the style, so its place is worked out from the
        // row's rectangle and the style's check indicator. HasCheckIndicator has to be set for the
        // style to reserve room for it.
        const QRect r = view.visualRect(view.model()->index(row, 0));
        QStyleOptionViewItem o;
        o.initFrom(&view);
        o.rect = r;
        o.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &view);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
    };
    clickBox(0);
    EXPECT_EQ(marked->data(kvTree::RightsRole).toString(), QStringLiteral("UnShowCheckBox"));
    EXPECT_EQ(repaint.count(), 0);
    clickBox(1);
    EXPECT_EQ(channel->data(kvTree::RightsRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(repaint.count(), 1);
    // The view does not own the delegate, which comes from the dialog, so it is detached before
    // the two go their own ways.
    view.setItemDelegate(nullptr);
}

TEST_F(AccountPages, a_password_over_32_bytes_is_refused_and_nothing_is_stored)
{
    const QString longSecret = QStringLiteral("a-very-long-password-of-forty-two-bytes!!");
    ASSERT_GT(longSecret.toUtf8().size(), 32);
    Widget_Account_Add d(true, nullptr, -1);
    // QLineEdit cuts a text set by the program to its maximum length as well. With a shorter limit
    // the two fields would differ and a different rule could fail; 64 leaves room for the whole
    // text.
    d.confirmField()->setMaxLength(64); // the new password field takes any length when typed
    fill(d, QStringLiteral("long"), longSecret, longSecret);
    d.okButton()->click();
    EXPECT_EQ(d.tipLabel()->text(), LoadStringFromID(4014));
    EXPECT_EQ(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("long"))), nullptr);
    // 32 bytes are taken and open the account.
    const QString longest = longSecret.left(32);
    // The text is plain ASCII, so 32 characters are 32 bytes, just at the limit. The dialog that
    // has refused the long one is used again.
    fill(d, QStringLiteral("long"), longest, longest);
    d.okButton()->click();
    // A login with the full text shows that the password was stored whole and not shortened.
    EXPECT_EQ(users()->userlogin(QStringLiteral("long"), longest, false, false, true), kvAccountTableModel::LoggedIn);
}

TEST_F(AccountPages, modifying_another_user_keeps_the_stored_password_when_the_fields_stay_empty)
{
    addGuard();
    // The temporary KvUser is deleted at the end of this statement; the QString keeps its own hold
    // on the text.
    const QString before = std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("guard")))->Password;
    const int row = rowOf(QStringLiteral("guard"));
    Widget_Account_Add d(false, users()->GetUserByRow(row), row);
    EXPECT_TRUE(d.currentPasswordField()->isHidden());
    EXPECT_TRUE(d.newPasswordField()->text().isEmpty()) << "the stored form is never shown";
    EXPECT_TRUE(d.tree()->isEnabled());
    // Box 7 stands for LogOP. It is checked for guard, so one click turns it off and gives the
    // save something to change besides the password.
    d.featureBoxes()[7]->click(); // log right off
    d.okButton()->click();
    std::unique_ptr<KvUser> stored(KvUserTable().getUser(QStringLiteral("guard")));
    EXPECT_EQ(stored->Password, before);
    EXPECT_FALSE(stored->LogOP);
    // A short password typed for another user is still refused.
    Widget_Account_Add again(false, users()->GetUserByRow(row), row);
    again.newPasswordField()->setText(QStringLiteral("short"));
    EXPECT_FALSE(again.checkInput());
    EXPECT_EQ(again.tipLabel()->text(), LoadStringFromID(1212));
}

// A valid password of which no stored form can be made (the derivation gives
// nothing) is not taken, for a new account and for another user's new
// password alike: the tip says it was not stored, not that the two differ,
// and the same OK takes it once the derivation works again.
TEST_F(AccountPages, a_password_that_cannot_be_hashed_is_not_stored_and_the_tip_says_so)
{
    addGuard();
    const QString before = std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("guard")))->Password;
    // Puts the normal runner back when the test is left, also when an ASSERT returns early.
    struct RunnerReset {
        ~RunnerReset() { KvAccountSecret::setRunner(nullptr); }
    } reset;
    const QString secret = QStringLiteral("Fresh-pass1");
    for (const bool add : {true, false}) {
        SCOPED_TRACE(add ? "add" : "modify");
        const QString name = QLatin1String(add ? "clerk" : "guard");
        // Looked up in each round, because the first one adds clerk and may move guard to another
        // row.
        const int row = add ? -1 : rowOf(QStringLiteral("guard"));
        Widget_Account_Add d(add, add ? nullptr : users()->GetUserByRow(row), row);
        d.show();
        fill(d, name, secret, secret);
        // This runner receives the derivation and does not run it, so no key comes out and no
        // stored form can be made.
        KvAccountSecret::setRunner([](const std::function<void()> &) {});
        d.okButton()->click();
        EXPECT_EQ(d.tipLabel()->text(), LoadStringFromID(4375));
        EXPECT_EQ(textfit::cutTexts(d).toStdString(), "");
        if (add) {
            d.grab().save(kvtest::pictureDir() + QStringLiteral("/account_add_password_not_stored.png"));
            EXPECT_EQ(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("clerk"))), nullptr);
        } else {
            EXPECT_EQ(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("guard")))->Password, before);
        }
        // With the normal runner back, OK is clicked again on the untouched fields, so the second
        // try has to succeed with the same input.
        KvAccountSecret::setRunner(nullptr);
        d.okButton()->click();
        EXPECT_TRUE(d.tipLabel()->text().isEmpty()) << d.tipLabel()->text().toStdString();
        const std::unique_ptr<KvUser> stored(KvUserTable().getUser(name));
        ASSERT_TRUE(stored);
        EXPECT_EQ(KvAccountSecret::verify(secret, stored->Password), KvAccountSecret::Verdict::Matched);
    }
}

TEST_F(AccountPages, editing_oneself_needs_the_current_password_and_a_different_new_one)
{
    addGuard();
    logIn(QStringLiteral("guard"), QString::fromLatin1(kGuardSecret));
    // After an ordinary user has logged in, the list holds that user alone, so row 0 is guard
    // itself and the dialog opens in its form for one's own account.
    KvUser *me = users()->GetUserByRow(0);
    Widget_Account_Add d(false, me, 0);
    EXPECT_FALSE(d.currentPasswordField()->isHidden());
    EXPECT_FALSE(d.allBox()->isEnabled());
    for (QCheckBox *b : d.featureBoxes())
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(d.defaultButton()->isEnabled());
    // The check flag is missing because the dialog locks the shared tree model, not just its own
    // view of it.
    EXPECT_FALSE(treeModel->flags(idx(ch(101))) & Qt::ItemIsUserCheckable) << "the tree is disabled";
    save(&d, "account_modify_self");
    struct Case {
        const char *current;
        const char *next;
        int text;
    } const cases[] = {{"wrong-one", "Another-1", 851}, {kGuardSecret, kGuardSecret, 2773}, {kGuardSecret, "Another-1", 0}};
    // The three cases pass the rules one by one: a wrong current password, a right one with an
    // unchanged new password, then both in order. checkInput() stores nothing, so the current
    // password stays valid for the next case. The tip is compared only where a rule fails.
    for (const Case &c : cases) {
        d.currentPasswordField()->setText(QLatin1String(c.current));
        fill(d, QStringLiteral("guard"), QLatin1String(c.next), QLatin1String(c.next));
        EXPECT_EQ(d.checkInput(), c.text == 0) << c.current;
        if (c.text)
            EXPECT_EQ(d.tipLabel()->text(), LoadStringFromID(c.text));
    }
}

TEST_F(AccountPages, copying_gives_the_chosen_users_the_features_and_channel_rights_of_the_map)
{
    addGuard();
    addAccount(QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pass1"));
    addAccount(QStringLiteral("porter"), 1, QStringLiteral("Porter-pass1"));
    // The two accounts were written straight to the database; the list in memory learns of them by
    // this call.
    users()->updataUserInfo();
    const int row = rowOf(QStringLiteral("guard"));
    Widget_Account_Add d(false, users()->GetUserByRow(row), row);
    // Box 6 stands for DeviceOP. The change exists only in the dialog, so finding it later at
    // clerk but not at guard shows that the copy takes the dialog's state.
    d.featureBoxes()[6]->click(); // device right off, not saved for guard
    int listed = 0;
    // Takes the place of the modal loop: it gets the dialog that would have been shown, operates
    // it and returns its result. Dialogs other than the copy dialog are answered with cancel.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *copy = qobject_cast<Widget_Account_Copy *>(dialog->contentWidget());
        if (!copy)
            return int(ResultCancelled);
        listed = copy->table()->rowCount();
        save(copy, "account_copy");
        // Column 0 holds the check box and column 1 the name. Only clerk is ticked, so porter can
        // serve as the account that must not change.
        for (int i = 0; i < copy->table()->rowCount(); ++i)
            if (copy->table()->item(i, 1)->text() == QLatin1String("clerk"))
                copy->table()->item(i, 0)->setCheckState(Qt::Checked);
        int result = int(ResultCancelled);
        // The dialog reports its result by a signal. The lambda refers to the local variable
        // result, so the connection is cut before that variable goes out of scope.
        const QMetaObject::Connection answered
            = QObject::connect(copy, &Widget_DialogBase::doneRequest,
                               [&](ResultType r, QObject *) { result = int(r); });
        copy->saveButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    d.OnBtnCopy();
    // Clerk and porter are listed; the administrator is not offered, and neither is the user being
    // edited.
    EXPECT_EQ(listed, 2) << "every ordinary user but guard";
    EXPECT_EQ(lastMessage(), LoadStringFromID(690));
    std::unique_ptr<KvUser> clerk(KvUserTable().getUser(QStringLiteral("clerk")));
    EXPECT_FALSE(clerk->DeviceOP);
    EXPECT_TRUE(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("guard")))->DeviceOP)
        << "the copy does not save the edited user";
    EXPECT_TRUE(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("porter")))->DeviceOP);
    // clerk had no rows: it gets every one of guard's.
    const QMap<quint64, StoredRight> rows = storedRights(QStringLiteral("clerk"));
    // The keys are compared first, so the false values below come from copied rows and not from
    // the defaults of a missing one.
    EXPECT_EQ(rows.keys(), storedRights(QStringLiteral("guard")).keys());
    EXPECT_FALSE(rows.value(102).liveView);
    EXPECT_FALSE(rows.value(201).ptz);
    EXPECT_TRUE(rows.value(101).liveView);
    // Copying writes the rights for another account, but must not leave that account's ID in the
    // dialog's own map, or a later OK would save guard's rights under the wrong user.
    for (KvChannelRight *r : d.rights())
        EXPECT_EQ(r->UserID, users()->GetUserByRow(row)->ID) << "the dialog's map keeps its user";
}

// The copy dialog alone: the source is never offered, a ticked name picks
// every offered account of that name, Cancel ends with -1 and picks nobody.
TEST_F(AccountPages, the_copy_dialog_offers_every_other_account_and_picks_all_of_a_ticked_name)
{
    KvUser source(QStringLiteral("guard"), 1);
    KvUser clerkA(QStringLiteral("clerk"), 1);
    KvUser clerkB(QStringLiteral("clerk"), 1);
    KvUser porter(QStringLiteral("porter"), 1);
    // A different object with the source's name. It has to be left out too, so a comparison of
    // pointers would not be enough.
    KvUser sameAsSource(QStringLiteral("guard"), 1);
    Widget_Account_Copy copy(&source, {&clerkA, &source, &porter, &sameAsSource, &clerkB});
    // Five accounts go in and three rows come out: the source and its namesake drop out, and
    // clerk, porter and the second clerk remain.
    ASSERT_EQ(copy.table()->rowCount(), 3);
    EXPECT_EQ(copy.table()->columnCount(), 2);
    EXPECT_TRUE(copy.table()->horizontalHeader()->isHidden());
    EXPECT_FALSE(copy.table()->showGrid());
    EXPECT_EQ(copy.table()->columnWidth(0), Widget_Account_Copy::kCheckColumnWidth);
    EXPECT_EQ(copy.cancelButton()->text(), LoadStringFromID(28));
    EXPECT_EQ(copy.saveButton()->text(), LoadStringFromID(221));
    EXPECT_EQ(copy.cancelButton()->objectName(), QStringLiteral("tablebtn"));
    EXPECT_EQ(copy.saveButton()->objectName(), QStringLiteral("tablebtn"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(copy.table()->item(r, 0)->checkState(), Qt::Unchecked);

    int result = 1;
    QObject::connect(&copy, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
    // Saving with nothing ticked is allowed: the dialog confirms and hands back an empty choice.
    copy.saveButton()->click();
    EXPECT_EQ(result, int(ResultConfirmed));
    EXPECT_TRUE(copy.chosenUsers().isEmpty()) << "nothing ticked";

    copy.table()->item(0, 0)->setCheckState(Qt::Checked); // the first "clerk" row
    copy.saveButton()->click();
    // Only one of the two clerk rows was ticked. Both objects come back, in the order in which
    // they were offered.
    EXPECT_EQ(copy.chosenUsers(), (QList<KvUser *>{&clerkA, &clerkB}));

    copy.cancelButton()->click();
    EXPECT_EQ(result, int(ResultCancelled));
    save(&copy, "account_copy_table");
}

// Cancel through the account dialog's copy button copies nothing and shows no message.
TEST_F(AccountPages, cancelling_the_copy_dialog_copies_nothing)
{
    addGuard();
    addAccount(QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pass1"));
    users()->updataUserInfo();
    const int row = rowOf(QStringLiteral("guard"));
    Widget_Account_Add d(false, users()->GetUserByRow(row), row);
    d.featureBoxes()[6]->click();
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *copy = qobject_cast<Widget_Account_Copy *>(dialog->contentWidget());
        if (!copy)
            return int(ResultCancelled);
        // Each offered row is ticked, so only the Cancel answer can keep the rights from being
        // copied.
        for (int i = 0; i < copy->table()->rowCount(); ++i)
            copy->table()->item(i, 0)->setCheckState(Qt::Checked);
        // Starts as confirmed, so a cancelled result can come only from the dialog's signal.
        int result = int(ResultConfirmed);
        const QMetaObject::Connection answered
            = QObject::connect(copy, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        copy->cancelButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    d.OnBtnCopy();
    EXPECT_NE(lastMessage(), LoadStringFromID(690));
    std::unique_ptr<KvUser> clerk(KvUserTable().getUser(QStringLiteral("clerk")));
    EXPECT_TRUE(clerk->DeviceOP) << "the unsaved feature change did not reach clerk";
    // addAccount gives an account no channel rows, so one single row here would have come from the
    // copy.
    EXPECT_TRUE(storedRights(QStringLiteral("clerk")).isEmpty());
}

TEST_F(AccountPages, the_page_offers_check_boxes_and_deletion_only_where_allowed)
{
    addGuard();
    addAccount(QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pass1"));
    Widget_Account_Table page;
    page.resize(697, 444);
    EXPECT_FALSE(page.addButton()->isHidden());
    EXPECT_FALSE(page.deleteButton()->isHidden());
    AccountCheckBoxHeaderView *header = page.table()->getHeaderView();
    QAbstractItemModel *model = page.table()->model();
    ASSERT_EQ(model->rowCount(), 3);
    // The fifth column, index 4, is the check column; an ordinary user's table has only four.
    ASSERT_EQ(model->columnCount(), 5);
    const int admin = rowOf(QStringLiteral("admin"));
    EXPECT_FALSE(model->index(admin, 0).data(Qt::UserRole + 2).toBool()) << "no check box, no delete button";
    save(&page, "account_page");
    // The header's box: 13 by 13 pixels, 3 pixels right of the sections
    // before the check column, from y 9 to y 21 whatever the header's height.
    auto expectBoxAt9 = [header](const char *where) {
        // Adds up the widths of sections 0 to 3 to find where the check column begins. It is
        // worked out anew on each call, because the page is resized and themed between the calls.
        int before = 0;
        for (int section = 0; section < 4; ++section)
            before += header->sectionSize(section);
        const QRect box = header->boxRect();
        EXPECT_EQ(box.left(), before + 3) << where;
        EXPECT_EQ(box.top(), 9) << where << ", a header " << header->height() << " high";
        // QRect's bottom is the last row inside the box, so 9 to 21 are 13 pixels.
        EXPECT_EQ(box.bottom(), 21) << where;
        EXPECT_EQ(box.size(), QSize(13, 13)) << where;
    };
    expectBoxAt9("plain");
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
        // The style sheet is set on the whole application, so it is cleared after the loop to keep
        // it from later tests.
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
            page.resize(size);
            save(&page, size.width() == 1600 ? "account_page_theme_1600" : "account_page_theme_1280");
            EXPECT_GE(header->sectionSize(2), typeTextWidth(page.table()))
                << "themed, " << size.width() << " wide: the type text is not cut";
            expectBoxAt9("themed");
        }
        qApp->setStyleSheet(QString());
        page.resize(697, 444);
    }

    // Rows to header: all deletable rows checked, then one unchecked.
    const int guard = rowOf(QStringLiteral("guard"));
    const int clerk = rowOf(QStringLiteral("clerk"));
    // Only guard and clerk can be deleted, so the two decide the header's state: one checked gives
    // PartiallyChecked, both give Checked, although the administrator's row stays unchecked.
    model->setData(model->index(guard, 4), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(header->state(), Qt::PartiallyChecked);
    model->setData(model->index(clerk, 4), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(header->state(), Qt::Checked);
    model->setData(model->index(clerk, 4), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(header->state(), Qt::PartiallyChecked);
    model->setData(model->index(guard, 4), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(header->state(), Qt::Unchecked);

    // Header to rows, and a press beside the square keeps the state yet signals.
    page.show();
    QApplication::processEvents();
    // The spy stores the signal's argument in a QVariant, which needs the type to be registered.
    qRegisterMetaType<Qt::CheckState>();
    QSignalSpy changes(header, &AccountCheckBoxHeaderView::checkStateChange);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    EXPECT_EQ(header->state(), Qt::Checked);
    EXPECT_EQ(model->index(guard, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Six pixels right of the box is still inside the section. The state stays, but the signal is
    // sent, which brings the count to 2 together with the click on the box.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().bottomRight() + QPoint(6, 0));
    EXPECT_EQ(header->state(), Qt::Checked);
    EXPECT_EQ(changes.count(), 2);
    save(&page, "account_page_checked");

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    EXPECT_EQ(header->state(), Qt::Unchecked);
    EXPECT_EQ(model->index(guard, 4).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    int confirms = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++confirms;
        return int(ResultConfirmed);
    });
    // With nothing checked the page shows a message and does not ask for confirmation at all,
    // hence the zero count of dialogs.
    page.OnDelBtnClicked();
    EXPECT_EQ(lastMessage(), LoadStringFromID(855)) << "nothing checked";
    EXPECT_EQ(confirms, 0);
}

TEST_F(AccountPages, a_super_user_among_the_checked_refuses_the_whole_deletion)
{
    // A super user of an older database: neither named "admin" nor the first row.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        // The change is run on the database worker, which owns the connection. It alters ID and
        // name only, so Type still marks the super user and the old password still opens the
        // account.
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TUser SET ID = 7, Name = 'chief' WHERE Name = 'admin'")));
    });
    addAccount(QStringLiteral("clerk"), 1, QStringLiteral("Clerk-pass1"));
    logIn(QStringLiteral("chief"), QString::fromLatin1(kAdminSecret));
    Widget_Account_Table page;
    QAbstractItemModel *model = page.table()->model();
    ASSERT_EQ(model->rowCount(), 2);
    ASSERT_NE(rowOf(QStringLiteral("chief")), -1);
    page.resize(697, 444);
    page.show();
    QApplication::processEvents();
    AccountCheckBoxHeaderView *header = page.table()->getHeaderView();
    // The box in the header checks both rows at once, the logged-in super user's among them.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    ASSERT_EQ(header->state(), Qt::Checked);
    int confirms = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++confirms;
        return int(ResultConfirmed);
    });
    page.OnDelBtnClicked();
    // The refusal comes after the confirmation: the question is asked once, then the message
    // appears and clerk stays although it could have been deleted alone.
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(lastMessage(), LoadStringFromID(857));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("clerk")))) << "nothing deleted";
    // Cancelled confirmation: nothing either.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->boxRect().center());
    // The header click has cleared both rows, so clerk is now the only one checked. It stays
    // checked after the cancelled question, and the confirmed one then deletes it.
    model->setData(model->index(rowOf(QStringLiteral("clerk")), 4), Qt::Checked, Qt::CheckStateRole);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    page.OnDelBtnClicked();
    EXPECT_EQ(model->rowCount(), 2);
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    page.OnDelBtnClicked();
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_FALSE(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("clerk"))));
}

TEST_F(AccountPages, a_delete_button_works_only_on_rows_that_may_go)
{
    addGuard();
    Widget_Account_Table page;
    page.resize(697, 444);
    page.show();
    QApplication::processEvents();
    AccountCheckBoxTableView *view = page.table();
    int confirms = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++confirms;
        return int(ResultConfirmed);
    });
    // The buttons in column 3 are painted by a delegate and are not widgets, so the point to press
    // comes from the delegate's own buttonRect for that cell.
    auto pressDelete = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 3));
        const QPoint at = kvAccountTableBtnDelegate::buttonRect(cell, kvAccountTableBtnDelegate::DeleteButton).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    };
    pressDelete(rowOf(QStringLiteral("admin")));
    // A count of zero shows that the press was ignored before the question, not that the question
    // was answered with no.
    EXPECT_EQ(confirms, 0) << "the logged-in administrator's own row";
    EXPECT_EQ(view->model()->rowCount(), 2);
    pressDelete(rowOf(QStringLiteral("guard")));
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(view->model()->rowCount(), 1);
    // The rights have to go with the account; the account itself is looked up separately in the
    // next check.
    EXPECT_TRUE(storedRights(QStringLiteral("guard")).isEmpty());
    EXPECT_FALSE(std::unique_ptr<KvUser>(KvUserTable().getUser(QStringLiteral("guard"))));
}

TEST_F(AccountPages, an_ordinary_user_sees_only_itself_without_add_delete_or_check_column)
{
    addGuard();
    logIn(QStringLiteral("guard"), QString::fromLatin1(kGuardSecret));
    Widget_Account_Table page;
    EXPECT_TRUE(page.addButton()->isHidden());
    EXPECT_TRUE(page.deleteButton()->isHidden());
    QAbstractItemModel *model = page.table()->model();
    EXPECT_EQ(model->rowCount(), 1);
    // Four columns in place of five: the check column is left out, as there is nothing here that
    // this user could delete.
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_TRUE(model->index(0, 0).data(Qt::UserRole + 2).toBool());
    EXPECT_FALSE(model->index(0, 0).data(Qt::UserRole + 1).toBool()) << "its own delete button is disabled";
    save(&page, "account_page_ordinary");
}

TEST_F(AccountPages, saving_ones_own_account_asks_for_the_restart_and_leaves_the_tree_enabled)
{
    Widget_Account_Table page;
    QSignalSpy reboot(&page, &Widget_Account_Table::rebootduechangepwd);
    // Plays the user in the dialog that modifyRow opens: types the current and the new password,
    // clicks OK and passes the dialog's answer back.
    kvwidgets::setDialogRunner([](Dialog_Base *dialog) {
        auto *d = qobject_cast<Widget_Account_Add *>(dialog->contentWidget());
        if (!d)
            return int(ResultCancelled);
        d->currentPasswordField()->setText(QString::fromLatin1(kAdminSecret));
        d->newPasswordField()->setText(QStringLiteral("Admin-pass2"));
        d->confirmField()->setText(QStringLiteral("Admin-pass2"));
        int result = int(ResultCancelled);
        const QMetaObject::Connection answered
            = QObject::connect(d, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        d->okButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    // Returns after the dialog has been answered, so the signal, the message and the tree can be
    // checked directly afterwards.
    page.table()->modifyRow(rowOf(QStringLiteral("admin")));
    EXPECT_EQ(reboot.count(), 1);
    EXPECT_EQ(lastMessage(), LoadStringFromID(273));
    // The dialog locks the shared tree while one edits one's own account. The model lives on after
    // the dialog, so the lock has to be lifted when it closes.
    EXPECT_TRUE(treeModel->flags(idx(ch(101))) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(users()->userlogin(QStringLiteral("admin"), QStringLiteral("Admin-pass2"), false, false, true),
              kvAccountTableModel::LoggedIn);
    EXPECT_TRUE(storedRights(QStringLiteral("admin")).isEmpty()) << "the super user keeps no channel rows";
}

TEST_F(AccountPages, every_account_login_attempt_records_the_account_kind_for_the_next_start)
{
    const QString key = QStringLiteral("Login/LastLoginType");
    for (const char *secret : {"wrong-password", kAdminSecret}) {
        // Both the stored value and the static login kind are first set to the device login, so
        // that a value left untouched by the attempt would be noticed.
        KvAppSettingItemBase::settings()->setValue(key, true);
        Model_ServiceLocator::kv_nLoginType = 1;
        // The result is ignored on purpose: the wrong password and the right one both have to
        // record the account login.
        users()->userlogin(QStringLiteral("admin"), QLatin1String(secret), false, false, true);
        EXPECT_FALSE(KvAppSettingItemBase::settings()->value(key).toBool()) << secret;
        EXPECT_EQ(Model_ServiceLocator::kv_nLoginType, 0) << secret;
    }
    // Closed first, so that the check below reads what has reached the file. A missing key would
    // give the default true and fail, so the key has to be written as false.
    KvAppSettingItemBase::closeSettings();
    EXPECT_FALSE(QSettings(*GlobalArg::settingConfigPath(), QSettings::IniFormat).value(key, true).toBool())
        << "written to the settings file";
}

TEST_F(FreshProfile, wizard_login_rights_switch_lock_restart_and_an_old_account_migrated)
{
    ASSERT_EQ(users()->getSuperUser(), nullptr);
    // Both recorders over HTTPS: the devices limit nothing here.
    for (auto &d : tree.env.devs)
        d.second->m_realProtocol = 1;
    // An account of an earlier installation, in the reversible form.
    {
        // Written past the user list, straight into the table, as an existing database would hold
        // it. The second argument of setPassword is the length of the typed password.
        KvUser veteran(QStringLiteral("veteran"), 1);
        veteran.setPassword(KvStoredPassword::encrypt(QStringLiteral("Old-pass1")), 9);
        ASSERT_TRUE(KvUserTable().addUser(&veteran));
    }

    // First run: the wizard, then start-up makes the administrator and logs it in.
    Widget_SuperUser_register wizard;
    wizard.passwordField()->setText(QString::fromLatin1(kAdminSecret));
    wizard.confirmField()->setText(QString::fromLatin1(kAdminSecret));
    wizard.loginBox()->setChecked(true);
    wizard.nextButton()->click();
    wizard.answer(0)->setText(QStringLiteral("Rex"));
    wizard.answer(1)->setText(QStringLiteral("Blue7"));
    QSignalSpy done(&wizard, &Widget_DialogBase::doneRequest);
    wizard.finishButton()->click();
    ASSERT_EQ(done.count(), 1);
    auto *admin = new KvUser(QStringLiteral("admin"), 0);
    // The length is stored beside the hash because it cannot be recovered from it.
    admin->setPassword(KvAccountSecret::hash(wizard.password()), wizard.passwordLength());
    ASSERT_TRUE(users()->addUser(admin));
    ASSERT_TRUE(wizard.loginRequested());
    // The wizard only collects the password. The account is made from it above, and this login
    // with the same text shows that both steps fit together.
    logIn(QStringLiteral("admin"), QString::fromLatin1(kAdminSecret));

    // The administrator adds a user with channel rights on the page.
    Widget_Account_Table page;
    EXPECT_FALSE(page.addButton()->isHidden());
    kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
        auto *d = qobject_cast<Widget_Account_Add *>(dialog->contentWidget());
        if (!d)
            return int(ResultCancelled);
        fill(*d, QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), QString::fromLatin1(kGuardSecret));
        // Live view is current when the dialog opens, so this takes guard's live view on 102.
        setRight(102, false);
        int result = int(ResultCancelled);
        const QMetaObject::Connection answered
            = QObject::connect(d, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = int(r); });
        d->okButton()->click();
        QObject::disconnect(answered);
        return result;
    });
    page.OnAddBtnClicked();
    EXPECT_NE(rowOf(QStringLiteral("guard")), -1);

    // Switch user: the page follows the new user's rights.
    ASSERT_EQ(users()->userlogin(QStringLiteral("guard"), QString::fromLatin1(kGuardSecret), true, true, true),
              kvAccountTableModel::LoggedIn);
    // The page was built for the administrator and has not been made again, so the buttons can be
    // hidden only because it follows the change of user.
    EXPECT_TRUE(page.addButton()->isHidden());
    EXPECT_TRUE(page.deleteButton()->isHidden());
    EXPECT_FALSE(kvChannelAllowed(R::LiveView, ch(102)));
    EXPECT_TRUE(kvChannelAllowed(R::LiveView, ch(101)));

    // Lock and unlock: only the logged-in user's own password opens.
    const KvUser *me = Model_ServiceLocator::getCurUser();
    EXPECT_TRUE(kvUnlockPasswordMatches(QString::fromLatin1(kGuardSecret), 0, me, QString()));
    // The administrator's password does not open a screen that guard has locked, and an empty
    // input does not either.
    EXPECT_FALSE(kvUnlockPasswordMatches(QString::fromLatin1(kAdminSecret), 0, me, QString()));
    EXPECT_FALSE(kvUnlockPasswordMatches(QString(), 0, me, QString()));

    // Restart: the most recent user comes back and may log in by itself.
    // (The administrator's login lies a while back, as it would between the two.)
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        // The restart picks the account with the latest login time. The logins of this test lie so
        // close together that the administrator's is moved back to make the order certain.
        QSqlQuery q(*db->getDB());
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE TUser SET LastLoginTime = '2020-01-01 08:00:00' WHERE Name = 'admin'")));
    });
    Model_ServiceLocator::setCurUser(nullptr);
    // The old registry is destroyed before the new one is made. A plain assignment would make the
    // new one first, and for a moment two of them would share the static state.
    locator.reset();
    locator = std::make_unique<Model_ServiceLocator>();
    // Only the user services are made this time. There is no tree any more, so the helpers for
    // channels cannot be used below this point.
    locator->createUserServices();
    locator->initUserServices();
    KvUser *current = Model_ServiceLocator::getCurUser();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name, QStringLiteral("guard"));
    // Stored by the switch to guard above, the one login in this test made with all its flags on.
    EXPECT_TRUE(current->autoLogin());
    EXPECT_TRUE(users()->checkPwd(current)) << "the automatic login of start-up goes ahead";
    // This login takes no typed password; it goes by what was remembered for the account.
    EXPECT_EQ(users()->userloginRemembered(QStringLiteral("guard"), true, true, false), kvAccountTableModel::LoggedIn);

    // The old account still logs in and is stored in the current form from then on.
    ASSERT_EQ(users()->userlogin(QStringLiteral("veteran"), QStringLiteral("Old-pass1"), false, false, true),
              kvAccountTableModel::LoggedIn);
    std::unique_ptr<KvUser> veteran(KvUserTable().getUser(QStringLiteral("veteran")));
    // The successful login has replaced the reversible form by a hash. The second login that
    // follows shows that the new form still accepts the same password.
    EXPECT_TRUE(KvAccountSecret::isHashed(veteran->Password));
    EXPECT_EQ(users()->userlogin(QStringLiteral("veteran"), QStringLiteral("Old-pass1"), false, false, true),
              kvAccountTableModel::LoggedIn);
}

} // namespace
