// The general page's database export and import as the operator runs them:
// the options dialog's password rules, the folder and file dialogs, the
// password prompt, the refusal messages and the restart request that the
// window passes on; a file that is no database of this client is refused
// before anything waits, and an import killed before its restart leaves the
// database in use.
#include "ConfigWindowAids.h"
#include "FileAids.h"

#include "DataBaseWrap.h"
#include "Dialog_Base.h"
#include "KvDbExportFile.h"
#include "KvFileDialog.h"
#include "KvShellFiles.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Widget_Config.h"
#include "Widget_config_database.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

namespace {

using lctest::bytesOf;
using lctest::makeClientBase;
using lctest::picture;
using lctest::writeBytes;

const char kPin[] = "24681357";
constexpr int kTextBadFile = 2264;
constexpr int kTextUnreadable = 4100;
constexpr int kTextNotStaged = 4101;
constexpr int kTextNotClientDatabase = 4102;
constexpr int kTextRestartInstalls = 4103;
constexpr int kReasonOtherKey = 4105;
constexpr int kReasonDamaged = 4106;
constexpr int kReasonNoTables = 4107;
constexpr int kReasonNotDatabase = 4310;
constexpr int kReasonUnencrypted = 4311;
constexpr qint64 k212KB = 212 * 1024;
constexpr qint64 k50MB = 50 * 1024 * 1024;
// Where the child run of the kill test reads its file and reports its folders.
const char kChildImportFile[] = "KV_TEST_IMPORT_FILE";
const char kChildReport[] = "KV_TEST_IMPORT_REPORT";
const char kChildInstallFolder[] = "KV_TEST_INSTALL_FOLDER";
constexpr int kTextInstallUnsettled = 4470;
constexpr int kTextSetAside = 4591;

// Random bytes of the given size: the first 64 KB drawn, the rest a hole,
// so that a large one is made at once.
QByteArray randomHead(qint64 size, quint32 seed)
{
    QByteArray bytes(int(qMin<qint64>(size, 64 * 1024)), '\0');
    QRandomGenerator random(seed);
    for (char &c : bytes)
        c = char(random.generate());
    return bytes;
}
bool writeRandom(const QString &path, qint64 size, quint32 seed)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(randomHead(size, seed)) >= 0
        && f.resize(size);
}
// The file grown to `size` by a hole at its end.
bool growTo(const QString &path, qint64 size) { return QFile(path).resize(size); }

// A database keyed with the client's password that lacks the client's tables.
bool makeKeyedWithoutTables(const QString &path)
{
    QFile::remove(path);
    const QString c = QStringLiteral("make-untabled");
    if (!dbtest::openDirect(c, QStringLiteral("SQLITECIPHER"), path, DataBaseWrap::databasePassword()))
        return false;
    bool ok = false;
    dbtest::column(c, QStringLiteral("CREATE TABLE TMarker(Text TEXT)"), &ok);
    dbtest::closeDirect(c);
    return ok;
}

// A database with the client's tables, of the driver and key given.
bool makeWithClientTables(const QString &path, const QString &driver, const QString &key)
{
    QFile::remove(path);
    const QString c = QStringLiteral("make-tables");
    if (!dbtest::openDirect(c, driver, path, key))
        return false;
    bool ok = true;
    for (const char *t : {"TDevice", "TGroup", "TGroupChannel", "TUser"}) {
        bool made = false;
        dbtest::column(c, QStringLiteral("CREATE TABLE %1(ID INTEGER PRIMARY KEY, Name TEXT)").arg(QLatin1String(t)),
                       &made);
        ok = ok && made;
    }
    dbtest::closeDirect(c);
    return ok;
}
// An unencrypted SQLite file with the client's tables.
bool makePlainWithTables(const QString &path) { return makeWithClientTables(path, QStringLiteral("QSQLITE"), QString()); }
// A database of the client's tables keyed with a password not the client's.
bool makeOtherKeyBase(const QString &path)
{
    return makeWithClientTables(path, QStringLiteral("SQLITECIPHER"), QStringLiteral("not the client's key"));
}

// The text of an id up to its argument `arg` ("%2"), with %1 filled: what
// a message that ends with a reason from the system begins with.
QString leadOf(int id, const QString &first) { return LoadStringFromID(id).section(QStringLiteral("%2"), 0, 0).arg(first); }

class ConfigDatabase : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        ASSERT_TRUE(m_out.isValid());
        app = s_install->appDir();
        QDir(app + QStringLiteral("/sqldatabase")).removeRecursively();
        QDir(app + QStringLiteral("/E-Map")).removeRecursively();
        QDir(app + QStringLiteral("/E-Map.new")).removeRecursively();
        ASSERT_TRUE(makeClientBase(app + QStringLiteral("/sqldatabase/base.db"), QStringLiteral("live")));
        liveBase = bytesOf(app + QStringLiteral("/sqldatabase/base.db"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/sqldatabase/Alarm.db"), "ALARM-live"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/sqldatabase/Local.db"), "LOCAL-live"));
        ASSERT_TRUE(writeBytes(app + QStringLiteral("/E-Map/plan.png"), "PNG-live"));
        Model_ServiceLocator::s_bcurPath.clear();
    }
    void TearDown() override
    {
        KvFileDialog::setDialogRunner(nullptr);
        ConfigWindowTest::TearDown();
    }

    // Plays the operator: types into the content's password field and
    // presses OK; the dialog ends with what the content answers.
    void answerDialogs(const QString &typed)
    {
        kvwidgets::setDialogRunner([this, typed](Dialog_Base *dialog) {
            int result = ResultCancelled;
            auto *content = qobject_cast<Widget_DialogBase *>(dialog->contentWidget());
            QObject::connect(content, &Widget_DialogBase::doneRequest, content,
                             [&result](ResultType r, QObject *) { result = r; });
            if (auto *options = qobject_cast<Widget_config_database *>(content)) {
                ++optionDialogs;
                QTest::keyClicks(options->m_pLinePassword, typed);
                typedIntoOptions = options->getDatabasePass();
                options->onOKClicked();
            } else if (auto *prompt = qobject_cast<kvVerifyPassWord *>(content)) {
                ++passwordPrompts;
                prompt->m_pLinePassword->setText(typed);
                prompt->onOKClicked();
            } else if (auto *box = qobject_cast<Widget_ConfirmBox *>(content)) {
                notices << box->messageLabel()->text().remove(QChar(0x200B));
                EXPECT_TRUE(box->okButton()->isVisibleTo(box));
                EXPECT_FALSE(box->cancelButton()->isVisibleTo(box));
                dialog->adjustSize();
                kvtest::savePicture(dialog->grab().toImage(), QStringLiteral("localconfig_import_restart_notice.png"));
                box->okButton()->click();
            }
            return result;
        });
    }
    void chooseInFileDialog(const QString &path)
    {
        KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
            d->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QString live(const char *rel) const { return app + QLatin1String(rel); }

    QString dbFolder() const { return app + QStringLiteral("/sqldatabase"); }
    // The operator imports the file from the general page, typing `typed`
    // where a password is asked; the restart requests the window passed on.
    int importThroughPage(const QString &file, const QString &typed = QString())
    {
        Widget_Config window;
        QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
        answerDialogs(typed);
        chooseInFileDialog(file);
        window.generalPage()->m_pBtnImportDB->click();
        return restart.count();
    }
    // The notice before the restart, naming the copies kept beside base.db.
    QString restartNotice(const QStringList &kept = {QStringLiteral("oldbase.db")}) const
    {
        QStringList paths;
        for (const QString &k : kept)
            paths << QDir::toNativeSeparators(dbFolder() + QLatin1Char('/') + k);
        return LoadStringFromID(kTextRestartInstalls).arg(paths.join(QStringLiteral(", ")));
    }

    QString app;
    QByteArray liveBase;
    QTemporaryDir m_out;
    int optionDialogs = 0;
    int passwordPrompts = 0;
    QString typedIntoOptions;
    QStringList notices;
};

TEST_F(ConfigDatabase, options_dialog_takes_five_to_eight_digits)
{
    struct Case {
        const char *typed;
        const char *kept;
        bool accepted;
    } cases[] = {{"1234", "1234", false}, {"12345", "12345", true}, {"12ab34x5", "12345", true},
                 {"123456789", "12345678", true}};
    for (const Case &c : cases) {
        Widget_config_database options;
        int result = 0;
        QObject::connect(&options, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { result = r; });
        QTest::keyClicks(options.m_pLinePassword, QLatin1String(c.typed));
        EXPECT_EQ(options.getDatabasePass(), QLatin1String(c.kept)) << c.typed;
        options.onOKClicked();
        EXPECT_EQ(result, c.accepted ? int(ResultAccepted) : 0) << c.typed;
        EXPECT_EQ(options.getDatabaseType(), 7);
    }
    Widget_config_database options;
    QTest::keyClicks(options.m_pLinePassword, QStringLiteral("1234"));
    options.onOKClicked();
    EXPECT_EQ(message(), LoadStringFromID(2716));
    savePicture(&options, QStringLiteral("localconfig_export_options"), QSize(400, 0));
}

TEST_F(ConfigDatabase, export_then_import_through_the_page_restarts_onto_the_imported_data)
{
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    answerDialogs(QLatin1String(kPin));
    chooseInFileDialog(m_out.path());
    window.generalPage()->m_pBtnExportDB->click();
    EXPECT_EQ(optionDialogs, 1);
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, m_out.path());
    const QString exported = m_out.path() + QStringLiteral("/base.bin");
    ASSERT_TRUE(QFile::exists(exported));
    EXPECT_TRUE(message().contains(QDir::toNativeSeparators(exported))) << message().toStdString();

    // Another profile's data is live now; the import brings the export back.
    for (const char *rel : {"/sqldatabase/base.db", "/sqldatabase/Alarm.db", "/sqldatabase/Local.db"})
        ASSERT_TRUE(writeBytes(live(rel), "OTHER"));
    QFile::remove(live("/E-Map/plan.png"));
    chooseInFileDialog(exported);
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(passwordPrompts, 1);
    ASSERT_EQ(restart.count(), 1);
    // Told where the files in use go before the client restarts: each one
    // the import replaces (the picture it brings is not there now).
    EXPECT_EQ(notices, QStringList{restartNotice({"oldAlarm.db", "oldLocal.db", "oldbase.db"})});
    EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), QByteArray("OTHER")); // untouched until the restart
    // The restart installs what waits, and keeps what it replaces.
    EXPECT_TRUE(kvdbexport::installStagedImport(app));
    EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), liveBase);
    EXPECT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), QByteArray("ALARM-live"));
    EXPECT_EQ(bytesOf(live("/sqldatabase/Local.db")), QByteArray("LOCAL-live"));
    EXPECT_EQ(bytesOf(live("/E-Map/plan.png")), QByteArray("PNG-live"));
    for (const char *rel : {"/sqldatabase/oldbase.db", "/sqldatabase/oldAlarm.db", "/sqldatabase/oldLocal.db"})
        EXPECT_EQ(bytesOf(live(rel)), QByteArray("OTHER")) << rel;
}

// An export into a full or a read-only folder is told as a failure with the
// system's reason, and no base.bin, whole or partial, is left there: before,
// the success notice linked to a file that did not exist.
TEST_F(ConfigDatabase, an_export_that_cannot_be_written_is_told_with_its_reason_and_leaves_no_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // A picture larger than the room left on the full disk.
    ASSERT_TRUE(writeBytes(app + QStringLiteral("/E-Map/plan.png"), QByteArray(256 * 1024, 'P')));
    struct Case {
        const char *name;
        std::function<bool(const QString &)> spoil;
        int error;
    };
    const Case cases[] = {
        {"full", [](const QString &d) { return kvtest::fillDisk(d, 64 * 1024); }, ENOSPC},
        {"read_only", [](const QString &d) { return kvtest::setDiskReadOnly(d, true); }, EROFS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_out.path() + QLatin1Char('/') + QLatin1String(c.name);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(folder, 1024 * 1024, &error)) << error.toStdString();
        ASSERT_TRUE(c.spoil(folder));
        Widget_Config window;
        answerDialogs(QLatin1String(kPin));
        chooseInFileDialog(folder);
        clearMessage();
        window.generalPage()->m_pBtnExportDB->click();
        const QString path = folder + QStringLiteral("/base.bin");
        EXPECT_EQ(message(), LoadStringFromID(3980).arg(kvwritefolder::shortPath(path),
                                                        QString::fromLocal8Bit(std::strerror(c.error))))
            << message().toStdString();
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->iconName(), QStringLiteral("common/CustomDialog/failed"));
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
        // The whole text inside the message.
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        kvtest::savePicture(Msg()->popup()->grab().toImage(),
                            QStringLiteral("localconfig_export_failed_%1.png").arg(QLatin1String(c.name)));
        kvtest::setDiskReadOnly(folder, false);
    }
}

TEST_F(ConfigDatabase, import_refusals_show_their_text_and_change_nothing)
{
    // A good export of the live data to damage.
    ASSERT_TRUE(kvdbexport::writeExport(m_out.path() + QStringLiteral("/good.bin"),
                                        kvdbexport::collect(kvdbexport::Installation(app), true), QLatin1String(kPin)));
    const QByteArray good = bytesOf(m_out.path() + QStringLiteral("/good.bin"));
    struct Case {
        const char *name;
        QByteArray file;
        const char *password;
        int text; // 0: no message
    } cases[] = {
        {"wrong password", good, "99999999", 853},
        {"bad header", QByteArray("%%%%\n") + good.mid(good.indexOf('\n') + 1), kPin, 2264},
        {"cut file", good.left(good.size() - 3), kPin, 2264},
        {"empty password", good, "", 1671}, // the prompt refuses it and stays open
    };
    for (const Case &c : cases) {
        Widget_Config window;
        QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
        const QString path = m_out.path() + QStringLiteral("/case.bin");
        ASSERT_TRUE(writeBytes(path, c.file));
        clearMessage();
        answerDialogs(QLatin1String(c.password));
        chooseInFileDialog(path);
        const QByteArray before = bytesOf(live("/sqldatabase/Alarm.db"));
        window.generalPage()->m_pBtnImportDB->click();
        EXPECT_EQ(restart.count(), 0) << c.name;
        EXPECT_EQ(message(), c.text ? LoadStringFromID(c.text) : QString()) << c.name;
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newbase.db"))) << c.name;
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newAlarm.db"))) << c.name;
        EXPECT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), before) << c.name;
    }
}

// A second import replaces the first that still waits (the staging copy
// used to refuse it without a word and keep the first).
TEST_F(ConfigDatabase, plain_database_import_waits_for_the_restart_and_a_second_replaces_it)
{
    const QString plain = m_out.path() + QStringLiteral("/saved.db");
    ASSERT_TRUE(makeClientBase(plain, QStringLiteral("first")));
    const QByteArray first = bytesOf(plain);
    Widget_Config window;
    QSignalSpy restart(&window, &Widget_Config::rebootVMSSig);
    answerDialogs(QString());
    chooseInFileDialog(plain);
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(restart.count(), 1);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), first);
    ASSERT_TRUE(makeClientBase(plain, QStringLiteral("second")));
    ASSERT_NE(bytesOf(plain), first);
    window.generalPage()->m_pBtnImportDB->click();
    EXPECT_EQ(restart.count(), 2);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), bytesOf(plain));
    // A plain database asks no password; each import says where the
    // database in use goes.
    EXPECT_EQ(passwordPrompts, 0);
    EXPECT_EQ(notices, (QStringList{restartNotice(), restartNotice()}));
}

// Any file put in place of base.db used to be installed at the restart as
// it was: a device list, random bytes, a picture. Each file that is no
// sound base database keyed with the client's password is refused with its
// message before anything waits, and the import that waited before stays.
TEST_F(ConfigDatabase, a_file_that_is_no_database_of_this_client_is_refused_and_what_waited_stays)
{
    const QString earlier = m_out.path() + QStringLiteral("/earlier.db");
    ASSERT_TRUE(makeClientBase(earlier, QStringLiteral("earlier")));
    ASSERT_EQ(importThroughPage(earlier), 1);
    const QByteArray waiting = bytesOf(live("/sqldatabase/newbase.db"));
    ASSERT_EQ(waiting, bytesOf(earlier));

    QByteArray noise(12288, '\0');
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.generate());
    kvdbexport::Contents garbageBase;
    garbageBase.base = {true, noise};
    garbageBase.alarm = {true, QByteArray("ALARM-of-export")};
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
        int text;
        bool asksPassword;
        int reason; // the text of 4102's reason; 0 for the other texts
    };
    const auto bytes = [](const QByteArray &b) { return [b](const QString &p) { return writeBytes(p, b); }; };
    const auto folder = [](const QString &p) { return QDir().mkpath(p); };
    const QByteArray png = picture(Qt::darkCyan, "PNG");
    const auto sized = [](qint64 size, quint32 seed) {
        return [size, seed](const QString &p) { return writeRandom(p, size, seed); };
    };
    const auto clientBase = [](const QString &p) { return makeClientBase(p, QStringLiteral("cut")); };
    // Each reason says what the file is, whatever its size.
    const Case cases[] = {
        // Shorter than one page of a keyed database, and not SQLite's.
        {"devices.json", bytes("{\"auth\": {\"version\": \"v1.0\"}, \"data\": \"AAAA\"}\n"), kTextNotClientDatabase,
         false, kReasonNotDatabase},
        {"empty.db", bytes(QByteArray()), kTextNotClientDatabase, false, kReasonNotDatabase},
        {"picture.db", bytes(png), kTextNotClientDatabase, false, kReasonNotDatabase},
        {"random-1000.db", sized(1000, 1), kTextNotClientDatabase, false, kReasonNotDatabase},
        // Random bytes and a database of another key look alike.
        {"garbage.db", bytes(noise), kTextNotClientDatabase, false, kReasonOtherKey},
        {"random-212k.db", sized(k212KB, 2), kTextNotClientDatabase, false, kReasonOtherKey},
        {"random-212000.db", sized(212000, 3), kTextNotClientDatabase, false, kReasonOtherKey},
        {"random-50m.db", sized(k50MB, 4), kTextNotClientDatabase, false, kReasonOtherKey},
        {"other-key.db", makeOtherKeyBase, kTextNotClientDatabase, false, kReasonOtherKey},
        // SQLite's own header: a database without a key, of any size.
        {"unencrypted.db", makePlainWithTables, kTextNotClientDatabase, false, kReasonUnencrypted},
        {"unencrypted-212k.db", [](const QString &p) { return makePlainWithTables(p) && growTo(p, k212KB); },
         kTextNotClientDatabase, false, kReasonUnencrypted},
        {"unencrypted-50m.db", [](const QString &p) { return makePlainWithTables(p) && growTo(p, k50MB); },
         kTextNotClientDatabase, false, kReasonUnencrypted},
        {"no-tables.db", makeKeyedWithoutTables, kTextNotClientDatabase, false, kReasonNoTables},
        // The key opens the first page, but the rest does not hold.
        {"malformed.db",
         [](const QString &p) {
             return makeClientBase(p, QStringLiteral("malformed"))
                 && dbtest::malform(p, QStringLiteral("SQLITECIPHER"), DataBaseWrap::databasePassword());
         },
         kTextNotClientDatabase, false, kReasonDamaged},
        {"cut-in-page-2.db", [&](const QString &p) { return clientBase(p) && dbtest::truncateFile(p, 4096 + 10); },
         kTextNotClientDatabase, false, kReasonDamaged},
        {"scribbled.db",
         [&](const QString &p) { return clientBase(p) && dbtest::scribble(p, 5, 8, 4096); },
         kTextNotClientDatabase, false, kReasonDamaged},
        {"scribbled-50m.db",
         [&](const QString &p) {
             return clientBase(p) && dbtest::scribble(p, 6, 8, 4096)
                 && growTo(p, k50MB);
         },
         kTextNotClientDatabase, false, kReasonDamaged},
        {"folder.db", folder, kTextUnreadable, false, 0},
        {"garbage-base.bin",
         [&](const QString &p) { return kvdbexport::writeExport(p, garbageBase, QLatin1String(kPin)); },
         kTextNotClientDatabase, true, kReasonOtherKey},
        // Judged before the password is asked.
        {"empty.bin", bytes(QByteArray()), kTextBadFile, false, 0},
        {"picture.bin", bytes(png), kTextBadFile, false, 0},
        {"folder.bin", folder, kTextUnreadable, false, 0},
    };
    const QStringList filesBefore = QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_out.path() + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(c.make(path));
        clearMessage();
        passwordPrompts = 0;
        notices.clear();
        EXPECT_EQ(importThroughPage(path, QLatin1String(kPin)), 0);
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(passwordPrompts, c.asksPassword ? 1 : 0);
        const QString shown = message();
        if (c.text == kTextBadFile)
            EXPECT_EQ(shown, LoadStringFromID(c.text));
        else if (c.reason) {
            EXPECT_EQ(shown, LoadStringFromID(c.text).arg(kvwritefolder::shortPath(path), LoadStringFromID(c.reason)))
                << shown.toStdString();
            // The reason is said once: the text around it does not say it
            // again ("... is not a database (not a database)").
            EXPECT_EQ(shown.count(LoadStringFromID(c.reason)), 1) << shown.toStdString();
        }
        else
            EXPECT_TRUE(shown.startsWith(leadOf(c.text, kvwritefolder::shortPath(path)))) << shown.toStdString();
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->iconName(), QStringLiteral("common/CustomDialog/failed"));
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        if (c.text != kTextBadFile)
            kvtest::savePicture(Msg()->popup()->grab().toImage(),
                                QStringLiteral("localconfig_import_refused_%1.png").arg(QLatin1String(c.name)));
        EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), liveBase);
        EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), waiting);
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newAlarm.db")));
        // No copy of the refused file is left beside the databases.
        EXPECT_EQ(QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}

// The restart installs the checked file and keeps the database in use as
// oldbase.db, as the operator was told; the copy an earlier install kept
// moves to a dated name, and a restart with nothing to install (the cloud
// authorisation's) leaves both, where it used to delete oldbase.db.
TEST_F(ConfigDatabase, the_restart_installs_the_import_and_no_copy_of_an_earlier_database_is_deleted)
{
    const QString folder = dbFolder();
    auto importAndRestart = [&](const QString &marker) {
        const QString file = m_out.path() + QLatin1Char('/') + marker + QStringLiteral(".db");
        EXPECT_TRUE(makeClientBase(file, marker));
        EXPECT_EQ(importThroughPage(file), 1);
        EXPECT_TRUE(kvdbexport::importStagedThisRun());
        EXPECT_TRUE(kvdbexport::installStagedImport(app));
        EXPECT_EQ(bytesOf(folder + QStringLiteral("/base.db")), bytesOf(file));
        return bytesOf(file);
    };
    const QByteArray first = importAndRestart(QStringLiteral("first"));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/oldbase.db")), liveBase);
    EXPECT_EQ(notices, QStringList{restartNotice()});

    importAndRestart(QStringLiteral("second"));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/oldbase.db")), first);
    const QStringList dated = QDir(folder).entryList({QStringLiteral("oldbase-*.db")}, QDir::Files);
    ASSERT_EQ(dated.size(), 1);
    EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + dated.first()), liveBase);

    EXPECT_FALSE(kvdbexport::importStagedThisRun());
    EXPECT_FALSE(kvdbexport::installStagedImport(app));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/oldbase.db")), first);
    EXPECT_EQ(bytesOf(folder + QLatin1Char('/') + dated.first()), liveBase);
}

// A staging that cannot be written (the disk of the databases full) ends
// with its message and the system's reason; before, an export file ended
// without a word.
TEST_F(ConfigDatabase, an_import_that_cannot_be_staged_ends_with_its_message)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString good = m_out.path() + QStringLiteral("/good.db");
    ASSERT_TRUE(makeClientBase(good, QStringLiteral("good")));
    kvdbexport::Contents contents;
    contents.base = {true, bytesOf(good)};
    const QString exported = m_out.path() + QStringLiteral("/good.bin");
    ASSERT_TRUE(kvdbexport::writeExport(exported, contents, QLatin1String(kPin)));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(dbFolder(), 4 * bytesOf(good).size(), &error)) << error.toStdString();
    ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), liveBase));
    ASSERT_TRUE(kvtest::fillDisk(dbFolder(), 4096));
    for (const QString &file : {good, exported}) {
        SCOPED_TRACE(file.toStdString());
        clearMessage();
        EXPECT_EQ(importThroughPage(file, QLatin1String(kPin)), 0);
        const QString shown = message();
        EXPECT_EQ(shown, LoadStringFromID(kTextNotStaged).arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        ASSERT_TRUE(Msg()->popup());
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("localconfig_import_not_staged.png"));
        EXPECT_FALSE(QFile::exists(live("/sqldatabase/newbase.db")));
        EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), liveBase);
        QStringList left = QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("base.db")});
    }
}

// An import whose base database the disk takes but whose alarm database
// (small, so that it fails only at its close) it cannot: the import ends
// with its message and nothing is staged, where the alarm database was
// staged empty and the restart would have installed it.
TEST_F(ConfigDatabase, an_import_whose_small_part_the_disk_refuses_at_its_close_stages_nothing)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString good = m_out.path() + QStringLiteral("/good.db");
    ASSERT_TRUE(makeClientBase(good, QStringLiteral("good")));
    kvdbexport::Contents contents;
    contents.base = {true, bytesOf(good)};
    contents.alarm = {true, QByteArray(5000, 'a')};
    const QString exported = m_out.path() + QStringLiteral("/good.bin");
    ASSERT_TRUE(kvdbexport::writeExport(exported, contents, QLatin1String(kPin)));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(dbFolder(), 4 * bytesOf(good).size() + (256 << 10), &error))
        << error.toStdString();
    ASSERT_TRUE(writeBytes(live("/sqldatabase/base.db"), liveBase));
    // Room for the base database's copy, none for the alarm database.
    constexpr qint64 kPage = 4096;
    ASSERT_TRUE(kvtest::fillDisk(dbFolder(), (bytesOf(good).size() + kPage - 1) / kPage * kPage));
    clearMessage();
    EXPECT_EQ(importThroughPage(exported, QLatin1String(kPin)), 0);
    EXPECT_EQ(message(), LoadStringFromID(kTextNotStaged).arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    QStringList left = QDir(dbFolder()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(left, QStringList{QStringLiteral("base.db")});
}

// The install child of the test below: installs what waits as the restart
// does and is killed once the alarm database is in place, before the rest.
QString g_stagedAlarm;
void killOnceTheAlarmDatabaseMoved(int)
{
    if (!QFile::exists(g_stagedAlarm))
        ::raise(SIGKILL);
}

TEST(ConfigDatabaseChild, DISABLED_install_until_the_alarm_database_is_in_place)
{
    const QString folder = qEnvironmentVariable(kChildInstallFolder);
    ASSERT_FALSE(folder.isEmpty());
    const kvdbexport::Installation inst(folder);
    g_stagedAlarm = inst.stagedPath(inst.alarmPath());
    kvdbexport::setInstallStepHook(killOnceTheAlarmDatabaseMoved);
    kvdbexport::installStagedImport(folder);
}

// Every file an install reads or writes, by its path below the folder.
QMap<QString, QByteArray> installFiles(const QString &app)
{
    QMap<QString, QByteArray> files;
    for (const char *dir : {"/sqldatabase", "/E-Map", "/E-Map.new"}) {
        QDirIterator it(app + QLatin1String(dir), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            files.insert(QDir(app).relativeFilePath(f), bytesOf(f));
        }
    }
    for (const char *f : {"/screen.xml", "/newscreen.xml"})
        if (QFileInfo::exists(app + QLatin1String(f)))
            files.insert(QLatin1String(f + 1), bytesOf(app + QLatin1String(f)));
    return files;
}

// An install the start could neither complete nor undo keeps its journal
// and staged files for the next start. An import in that run used to
// remove them and stage its own under the same names, and the next start
// then ran the first journal on the second import's files. Each import is
// refused with its own reason while the journal is there, before a
// password is asked, and changes nothing; once the install is settled
// imports are taken again.
TEST_F(ConfigDatabase, an_import_while_an_earlier_install_is_unsettled_is_refused_and_stages_nothing)
{
    // An export of a marked set: a base database, the alarm and local
    // databases, the layouts and a picture that replaces the live one.
    const auto exportOf = [this](const QString &marker, kvdbexport::Contents *c) {
        const QString base = m_out.filePath(marker + QStringLiteral(".db"));
        const QString file = m_out.filePath(marker + QStringLiteral(".bin"));
        const QByteArray m = marker.toLatin1();
        c->alarm = {true, "ALARM-" + m};
        c->local = {true, "LOCAL-" + m};
        c->screen = {true, "<screens " + m + "=\"1\"/>"};
        c->pictures = {{QStringLiteral("plan.png"), "PNG-" + m}};
        if (!makeClientBase(base, marker))
            return QString();
        c->base = {true, bytesOf(base)};
        return kvdbexport::writeExport(file, *c, QLatin1String(kPin)) ? file : QString();
    };
    kvdbexport::Contents first;
    const QString firstFile = exportOf(QStringLiteral("first"), &first);
    ASSERT_FALSE(firstFile.isEmpty());
    ASSERT_EQ(importThroughPage(firstFile, QLatin1String(kPin)), 1);

    // Its restart is killed with the alarm database in place.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildInstallFolder), app);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(
                    QStringLiteral("ConfigDatabaseChild.DISABLED_install_until_the_alarm_database_is_in_place")));
    ASSERT_TRUE(child.waitForFinished(kvtest::deadlineMs(30000)));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().right(2000).constData();
    ASSERT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), QByteArray("ALARM-first"));
    ASSERT_EQ(bytesOf(live("/sqldatabase/newLocal.db")), QByteArray("LOCAL-first"));

    // The next start can neither complete it (a picture it replaces is
    // gone) nor undo it (the copy it kept of the alarm database is gone).
    const QByteArray keptAlarm = bytesOf(live("/sqldatabase/oldAlarm.db"));
    ASSERT_TRUE(QFile::remove(live("/sqldatabase/oldAlarm.db")));
    ASSERT_TRUE(QFile::rename(live("/E-Map/plan.png"), m_out.filePath(QStringLiteral("plan.png"))));
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 30));
    ASSERT_EQ(kvdbexport::setStaleImportAside(kvdbexport::Installation(app), now).install,
              kvdbexport::InstallRecovery::Stuck);
    const QMap<QString, QByteArray> unsettled = installFiles(app);
    ASSERT_TRUE(unsettled.contains(QStringLiteral("sqldatabase/install.journal")));
    ASSERT_EQ(unsettled.value(QStringLiteral("sqldatabase/newbase.db")), first.base.bytes);

    // A second import of either kind, and a file that would be refused anyway.
    kvdbexport::Contents second;
    const QString secondFile = exportOf(QStringLiteral("second"), &second);
    ASSERT_FALSE(secondFile.isEmpty());
    const QString secondBase = m_out.filePath(QStringLiteral("second.db"));
    const QString notADatabase = m_out.filePath(QStringLiteral("devices.db"));
    ASSERT_TRUE(writeBytes(notADatabase, "{\"data\": \"AAAA\"}\n"));
    for (const QString &file : {secondFile, secondBase, notADatabase}) {
        SCOPED_TRACE(file.toStdString());
        clearMessage();
        passwordPrompts = 0;
        notices.clear();
        EXPECT_EQ(importThroughPage(file, QLatin1String(kPin)), 0);
        EXPECT_EQ(message(), LoadStringFromID(kTextInstallUnsettled));
        // It names the way out that the start offers, not only a restart,
        // which alone would say the same at every start.
        EXPECT_TRUE(message().contains(LoadStringFromID(kTextSetAside))) << message().toStdString();
        EXPECT_EQ(passwordPrompts, 0);
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_EQ(installFiles(app), unsettled);
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->iconName(), QStringLiteral("common/CustomDialog/failed"));
        QLabel *label = Msg()->popup()->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    kvtest::savePicture(Msg()->popup()->grab().toImage(), QStringLiteral("localconfig_import_install_unsettled.png"));

    // The files back: the next start undoes the install, and an import is
    // taken again.
    ASSERT_TRUE(writeBytes(live("/sqldatabase/oldAlarm.db"), keptAlarm));
    ASSERT_TRUE(QFile::rename(m_out.filePath(QStringLiteral("plan.png")), live("/E-Map/plan.png")));
    ASSERT_EQ(kvdbexport::setStaleImportAside(kvdbexport::Installation(app), now).install,
              kvdbexport::InstallRecovery::Undone);
    EXPECT_EQ(bytesOf(live("/sqldatabase/base.db")), liveBase);
    EXPECT_EQ(bytesOf(live("/sqldatabase/Alarm.db")), QByteArray("ALARM-live"));
    EXPECT_EQ(bytesOf(live("/E-Map/plan.png")), QByteArray("PNG-live"));
    clearMessage();
    EXPECT_EQ(importThroughPage(secondFile, QLatin1String(kPin)), 1);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newbase.db")), second.base.bytes);
    EXPECT_EQ(bytesOf(live("/sqldatabase/newAlarm.db")), second.alarm.bytes);
}

// The client killed after its import was staged and before its restart:
// the next start installs nothing, keeps the database in use, and sets the
// waiting file aside under a dated name to be imported again.
TEST_F(ConfigDatabase, an_import_killed_before_its_restart_leaves_the_database_in_use)
{
    const QString file = m_out.path() + QStringLiteral("/imported.db");
    ASSERT_TRUE(makeClientBase(file, QStringLiteral("imported")));
    const QString report = m_out.path() + QStringLiteral("/child.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildImportFile), file);
    env.insert(QLatin1String(kChildReport), report);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(QStringLiteral("ConfigDatabase.DISABLED_import_then_wait_for_the_kill")));
    ASSERT_TRUE(child.waitForStarted(kvtest::deadlineMs(10000)));
    const bool staged = kvtest::waitUntil(
        [&] { return QFile::exists(report) || child.state() == QProcess::NotRunning; }, 60000);
    child.kill();
    child.waitForFinished(kvtest::deadlineMs(10000));
    const QByteArray output = child.readAll();
    ASSERT_TRUE(staged && QFile::exists(report)) << output.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    const QStringList dirs = QString::fromUtf8(bytesOf(report)).split(QLatin1Char('\n'));
    ASSERT_EQ(dirs.size(), 2) << output.constData();
    const QString childApp = dirs.at(1);
    // The child's database in use as it was when its import waited.
    const QByteArray childBase = bytesOf(report + QStringLiteral(".base"));
    ASSERT_FALSE(childBase.isEmpty());
    const QString folder = childApp + QStringLiteral("/sqldatabase");
    ASSERT_EQ(bytesOf(folder + QStringLiteral("/newbase.db")), bytesOf(file));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/base.db")), childBase);

    // The next start, as main runs it before the databases open.
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 30, 0));
    const kvdbexport::StaleImport stale = kvdbexport::setStaleImportAside(kvdbexport::Installation(childApp), now);
    EXPECT_TRUE(stale.found);
    EXPECT_EQ(stale.keptAs, folder + QStringLiteral("/newbase-20261231-093000.db"));
    EXPECT_EQ(bytesOf(stale.keptAs), bytesOf(file));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newbase.db")));
    // Its restart installs nothing either.
    EXPECT_FALSE(kvdbexport::installStagedImport(childApp));
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/base.db")), childBase);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/oldbase.db")));
    QDir(dirs.at(0)).removeRecursively();
}

// The child run of the test above: imports through the page, reports its
// folders once the import waits for its restart, and waits to be killed.
TEST_F(ConfigDatabase, DISABLED_import_then_wait_for_the_kill)
{
    const QString file = qEnvironmentVariable(kChildImportFile);
    const QString report = qEnvironmentVariable(kChildReport);
    ASSERT_FALSE(file.isEmpty() || report.isEmpty());
    ASSERT_EQ(importThroughPage(file), 1);
    // Written whole, then named: the parent never reads half a report.
    ASSERT_TRUE(writeBytes(report + QStringLiteral(".base"), bytesOf(live("/sqldatabase/base.db"))));
    ASSERT_TRUE(writeBytes(report + QStringLiteral(".part"), (s_install->root() + QLatin1Char('\n') + app).toUtf8()));
    ASSERT_TRUE(QFile::rename(report + QStringLiteral(".part"), report));
    kvtest::waitUntil([] { return false; }, 600000);
}

} // namespace
