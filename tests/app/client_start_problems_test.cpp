// The built client started on files that were damaged before the start, on
// a display of its own, answered as an operator answers: a base database
// that is cut, scribbled over, sealed with another key or malformed is named
// with its reason and left byte for byte as it was, and so is the window
// state; a new database or a backup takes its place only when asked, the old
// file kept aside; a garbled settings file, a damaged window state, a damaged
// language file (the English one too) and an import whose restart never came
// are each said, and what they held is kept.
#include "../database/DbTestSupport.h"
#include "../preview/ClientUnderX.h"
#include "DataBaseWrap.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <functional>

KV_WRAPPER_TEST_ENVIRONMENTS();

// Named, not anonymous: the test program builds its sources in unity batches.
namespace start_problems_test {

using namespace clientx;

constexpr int kDatabaseTitle = 3750;
constexpr int kDamagedText = 3751;
constexpr int kWrongKeyText = 3752;
constexpr int kQuitText = 3756;
constexpr int kNewDatabaseText = 3757;
constexpr int kRestoreText = 3758;
constexpr int kSettingsTitle = 3761;
constexpr int kLanguageTitle = 3769;
constexpr int kLanguageDamagedText = 3770;
constexpr int kWindowStateTitle = 3984;
constexpr int kWindowStateBadLine = 3985;
constexpr int kWindowStateOpens = 4154;
constexpr int kWindowStateCut = 4330;
constexpr int kImportTitle = 3771;
constexpr int kOkText = 312;
constexpr qint64 kSaltBytes = 16;
constexpr qint64 kPageBytes = 4096;
constexpr int kQuitExitCode = 255;

using dbtest::fileBytes;
using dbtest::writeFile;

// The text of an id without the arguments it takes: what every message
// made from it begins with.
QString lead(int id) { return LoadStringFromID(id).section(QStringLiteral("%1"), 0, 0); }

// The files of a folder whose names begin with `stem` and a dash (dated copies).
QStringList keptAside(const QString &folder, const QString &stem, const QString &suffix)
{
    return QDir(folder).entryList({stem + QStringLiteral("-*") + suffix}, QDir::Files);
}

class StartProblemsBase : public ClientUnderXTexts {
protected:
    void SetUp() override
    {
        ClientUnderXTexts::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dbtest::loadPlugins();
        ASSERT_TRUE(install.writeAppFile(QStringLiteral("debug.ini"), "[function-customize]\nInfoMsg=true\n"));
        // The stored recorder, its live view and the window state, as a
        // client that ran before left them.
        ASSERT_NO_FATAL_FAILURE(seed({}));
        statusBefore = fileBytes(statusPath());
        ASSERT_FALSE(statusBefore.isEmpty());
    }
    QString dbFolder() const { return install.appDir() + QStringLiteral("/sqldatabase"); }
    QString base() const { return dbFolder() + QStringLiteral("/base.db"); }
    QString statusPath() const { return install.appDir() + QStringLiteral("/statusConfig.ini"); }
    QString settingsPath() const { return install.appDir() + QLatin1Char('/') + kvtest::programName().toLower() + ".ini"; }

    // The start-up message titled `titleId` is up: its texts (title and text).
    bool waitForNotice(int titleId, QString *texts)
    {
        Item button;
        const bool up = waitForItem([](const Item &i) {
            return i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvStartupNotice");
        }, &button, kStartMs);
        if (!up)
            return false;
        return waitFor([&] {
            return timesShown(QStringLiteral("Dialog_Base"), texts) > 0 && texts->startsWith(LoadStringFromID(titleId));
        });
    }
    bool press(int textId)
    {
        Item button;
        if (!waitForItem([&](const Item &i) {
                return i.kind == QLatin1String("widget") && i.cls == QLatin1String("QPushButton") &&
                       i.text == LoadStringFromID(textId);
            }, &button))
            return false;
        return click(button.rect.center());
    }
    // The message as the screen shows it, into the test pictures.
    void saveNotice(const QString &name)
    {
        Item frame;
        if (waitForItem([](const Item &i) { return i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvStartupNotice"); },
                        &frame)) {
            const QRect around = frame.rect.adjusted(-8, -38, 8, 8).intersected(QRect(QPoint(0, 0), screenSize()));
            // The message inside the screen, whole, and drawn.
            EXPECT_TRUE(QRect(QPoint(0, 0), screenSize()).contains(frame.rect)) << name.toStdString();
            EXPECT_TRUE(waitFor([&] {
                const pvscreen::Rgb c = pixel(frame.rect.topLeft() + QPoint(4, 4));
                return c.r + c.g + c.b > 0;
            })) << name.toStdString();
            saveScreen(name, around.x(), around.y(), around.width(), around.height());
        }
    }
    bool ended(int *code)
    {
        if (!client.waitForFinished(kvtest::programWaitMs(kStartMs)))
            return false;
        output();
        *code = client.exitCode();
        return client.exitStatus() == QProcess::NormalExit;
    }
    bool reachesMainWindow() { return waitFor([&] { return output().contains("main window shown"); }, kStartMs); }

    QByteArray statusBefore;
};

// ---- a base database the client cannot read --------------------------------

struct DamageCase {
    const char *name;
    std::function<bool(const QString &base, const QString &settings)> damage;
    int reasonText;
    QSize screen;
};

class DamagedBase : public StartProblemsBase, public ::testing::WithParamInterface<DamageCase> {
protected:
    QSize screenSize() const override { return GetParam().screen; }
};

TEST_P(DamagedBase, is_named_with_its_reason_and_quitting_leaves_it_and_the_window_state_as_they_were)
{
    const DamageCase &c = GetParam();
    ASSERT_TRUE(c.damage(base(), settingsPath())) << c.name;
    const QByteArray damaged = fileBytes(base());
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kDatabaseTitle, &texts)) << output().right(3000).constData();
    EXPECT_TRUE(texts.contains(lead(c.reasonText))) << texts.toStdString();
    // The file, with the zero-width breaks that let a path wrap after a folder.
    EXPECT_TRUE(texts.remove(QChar(0x200B)).contains(base())) << texts.toStdString();
    saveNotice(QStringLiteral("client_start_base_%1_%2x%3.png")
                   .arg(QLatin1String(c.name))
                   .arg(c.screen.width())
                   .arg(c.screen.height()));
    EXPECT_EQ(fileBytes(base()), damaged) << "changed while the question was up";
    ASSERT_TRUE(press(kQuitText));
    int code = 0;
    ASSERT_TRUE(ended(&code));
    EXPECT_EQ(code, kQuitExitCode);
    EXPECT_FALSE(output().contains("main window shown"));
    EXPECT_EQ(fileBytes(base()), damaged);
    EXPECT_EQ(fileBytes(statusPath()), statusBefore);
    EXPECT_TRUE(keptAside(dbFolder(), QStringLiteral("base"), QStringLiteral(".db")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBase,
    ::testing::Values(
        DamageCase{"cut", [](const QString &b, const QString &) { return dbtest::truncateFile(b, 5 * kPageBytes + 700); },
                   kDamagedText, QSize(1280, 800)},
        DamageCase{"scribbled",
                   [](const QString &b, const QString &) { return dbtest::scribble(b, 168, 8, kSaltBytes); },
                   kDamagedText, QSize(1600, 1000)},
        DamageCase{"another_key",
                   [](const QString &, const QString &settings) {
                       QSettings ini(settings, QSettings::IniFormat);
                       ini.setValue(QStringLiteral("database/basePassword"), QStringLiteral("not the file's key"));
                       ini.sync();
                       return ini.status() == QSettings::NoError;
                   },
                   kWrongKeyText, QSize(1280, 800)},
        DamageCase{"malformed",
                   [](const QString &b, const QString &) {
                       return dbtest::malform(b, QStringLiteral("SQLITECIPHER"), DataBaseWrap::defaultDatabasePassword());
                   },
                   kDamagedText, QSize(1600, 1000)}),
    [](const ::testing::TestParamInfo<DamageCase> &info) { return std::string(info.param.name); });

class StartProblems : public StartProblemsBase {
protected:
    QSize screenSize() const override { return QSize(1280, 800); }
};

TEST_F(StartProblems, a_new_database_takes_the_damaged_one_s_place_which_is_kept_aside)
{
    ASSERT_TRUE(dbtest::truncateFile(base(), 2 * kPageBytes + 100));
    const QByteArray damaged = fileBytes(base());
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kDatabaseTitle, &texts)) << output().right(3000).constData();
    ASSERT_TRUE(press(kNewDatabaseText));
    // The new database holds no account: the client starts as a new installation does.
    ASSERT_TRUE(waitFor([&] { return !keptAside(dbFolder(), QStringLiteral("base"), QStringLiteral(".db")).isEmpty(); }));
    const QStringList kept = keptAside(dbFolder(), QStringLiteral("base"), QStringLiteral(".db"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(dbFolder() + QLatin1Char('/') + kept.first()), damaged);
    // The window state that named the old database's channels is kept with it.
    const QStringList states = keptAside(install.appDir(), QStringLiteral("statusConfig"), QStringLiteral(".ini"));
    ASSERT_EQ(states.size(), 1);
    EXPECT_EQ(fileBytes(install.appDir() + QLatin1Char('/') + states.first()), statusBefore);
    EXPECT_TRUE(waitFor([&] { return timesShown(QStringLiteral("Dialog_Base")) > 1 || output().contains("login dialog shown"); }, kStartMs))
        << output().right(3000).constData();
    EXPECT_TRUE(running());
    EXPECT_NE(fileBytes(base()), damaged);
}

TEST_F(StartProblems, a_backup_takes_the_damaged_database_s_place_and_the_client_starts_on_it)
{
    const QString backup = install.root() + QStringLiteral("/saved-base.db");
    ASSERT_TRUE(QFile::copy(base(), backup));
    ASSERT_TRUE(dbtest::scribble(base(), 7, 6, kSaltBytes));
    const QByteArray damaged = fileBytes(base());
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kDatabaseTitle, &texts)) << output().right(3000).constData();
    ASSERT_TRUE(press(kRestoreText));
    // The client's file dialog: the backup's path typed where a file name goes.
    Item field;
    ASSERT_TRUE(waitForItem([](const Item &i) { return i.kind == QLatin1String("widget") && i.name == QLatin1String("fileNameEdit"); },
                            &field))
        << output().right(3000).constData();
    ASSERT_TRUE(click(field.rect.center()));
    ASSERT_TRUE(type(backup));
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Return")}));
    // The backup's administrator logs in by himself, and its recorder is there.
    ASSERT_TRUE(reachesMainWindow()) << output().right(3000).constData();
    ASSERT_TRUE(dbtest::openDirect(QStringLiteral("restored"), QStringLiteral("SQLITECIPHER"), base(),
                                   DataBaseWrap::defaultDatabasePassword()));
    EXPECT_EQ(dbtest::column(QStringLiteral("restored"), QStringLiteral("SELECT count(*) FROM TDevice")), QStringList{"1"});
    dbtest::closeDirect(QStringLiteral("restored"));
    const QStringList kept = keptAside(dbFolder(), QStringLiteral("base"), QStringLiteral(".db"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(dbFolder() + QLatin1Char('/') + kept.first()), damaged);
    EXPECT_FALSE(QFile::exists(dbFolder() + QStringLiteral("/newbase.db")));
}

// Escape pressed on the question ends the client as Quit does, the file
// left as it was (the question used to stay).
TEST_F(StartProblems, escape_on_the_database_question_quits_and_leaves_the_file)
{
    ASSERT_TRUE(dbtest::truncateFile(base(), 2 * kPageBytes + 100));
    const QByteArray damaged = fileBytes(base());
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kDatabaseTitle, &texts)) << output().right(3000).constData();
    ASSERT_TRUE(xdo({QStringLiteral("key"), QStringLiteral("Escape")}));
    int code = 0;
    ASSERT_TRUE(ended(&code)) << output().right(3000).constData();
    EXPECT_EQ(code, kQuitExitCode);
    EXPECT_EQ(fileBytes(base()), damaged);
    EXPECT_TRUE(keptAside(dbFolder(), QStringLiteral("base"), QStringLiteral(".db")).isEmpty());
}

TEST_F(StartProblems, a_damaged_alarm_database_is_asked_about_and_left_as_it_was)
{
    const QString alarm = dbFolder() + QStringLiteral("/Alarm.db");
    ASSERT_TRUE(dbtest::breakPlainPage(alarm));
    const QByteArray damaged = fileBytes(alarm);
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kDatabaseTitle, &texts)) << output().right(3000).constData();
    EXPECT_TRUE(texts.remove(QChar(0x200B)).contains(alarm)) << texts.toStdString();
    ASSERT_TRUE(press(kQuitText));
    int code = 0;
    ASSERT_TRUE(ended(&code));
    EXPECT_EQ(code, kQuitExitCode);
    EXPECT_EQ(fileBytes(alarm), damaged);
    EXPECT_EQ(fileBytes(statusPath()), statusBefore);
}

// ---- the settings, the language file and a waiting import -----------------

TEST_F(StartProblems, a_garbled_settings_file_is_said_with_the_defaults_and_kept_aside)
{
    QByteArray garbage;
    QRandomGenerator rng(1680);
    for (int i = 0; i < 3000; ++i)
        garbage.append(char(rng.bounded(256)));
    ASSERT_TRUE(writeFile(settingsPath(), garbage));
    // Without a mirror: the garbage once went into it before the check, and
    // the damage outlived the repair there.
    const QString mirror = install.appDir() + QLatin1Char('/') + kvtest::programName() + QStringLiteral("Ex.ini");
    QFile::remove(mirror);
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kSettingsTitle, &texts)) << output().right(3000).constData();
    texts.remove(QChar(0x200B));
    EXPECT_TRUE(texts.contains(settingsPath())) << texts.toStdString();
    // Without the complete-version setting the client is one without local accounts.
    EXPECT_TRUE(texts.contains(LoadStringFromID(3766))) << texts.toStdString();
    const QStringList kept = keptAside(install.appDir(), kvtest::programName().toLower(), QStringLiteral(".ini"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(install.appDir() + QLatin1Char('/') + kept.first()), garbage);
    EXPECT_TRUE(texts.contains(kept.first())) << texts.toStdString();
    saveNotice(QStringLiteral("client_start_settings_garbled_1280x800.png"));
    ASSERT_TRUE(press(kOkText));
    EXPECT_TRUE(waitFor([&] { return output().contains("login dialog shown"); }, kStartMs)) << output().right(3000).constData();
    EXPECT_EQ(fileBytes(install.appDir() + QLatin1Char('/') + kept.first()), garbage);
    EXPECT_NE(fileBytes(mirror), garbage);
}

// The window state of an earlier run with a line scribbled over: QSettings
// reads what it can, and the close writes the file anew from that. It is
// said, and the file as it was is kept aside before anything writes it.
TEST_F(StartProblems, a_damaged_window_state_is_said_and_kept_aside_before_the_close_rewrites_it)
{
    QByteArray damaged = statusBefore;
    const int cut = damaged.indexOf('\n', damaged.size() / 2) + 1;
    ASSERT_GT(cut, 0);
    damaged.insert(cut, QByteArray("\x01\x02\xff\xfe not a setting\n"));
    const int badLine = damaged.left(cut).count('\n') + 1;
    ASSERT_TRUE(writeFile(statusPath(), damaged));
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kWindowStateTitle, &texts)) << output().right(3000).constData();
    texts.remove(QChar(0x200B));
    EXPECT_TRUE(texts.contains(LoadStringFromID(kWindowStateBadLine).arg(statusPath()).arg(badLine))) << texts.toStdString();
    const QStringList kept = keptAside(install.appDir(), QStringLiteral("statusConfig"), QStringLiteral(".ini"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(install.appDir() + QLatin1Char('/') + kept.first()), damaged);
    EXPECT_TRUE(texts.contains(kept.first())) << texts.toStdString();
    saveNotice(QStringLiteral("client_start_window_state_damaged_1280x800.png"));
    ASSERT_TRUE(press(kOkText));
    ASSERT_TRUE(reachesMainWindow()) << output().right(3000).constData();
    EXPECT_EQ(fileBytes(install.appDir() + QLatin1Char('/') + kept.first()), damaged);
}

// The window state cut off (a disk that filled, a copy broken off): in its
// last line, the size of its window list; in the middle of a line among the
// live view's channels; at the end of that line. The notice names the line
// it breaks off in and promises the windows and live views the file still
// holds, and the live view opens with the recorder's picture. A page's kind
// is stored after its channels, and a cut among them once left the grid
// empty; a cut at a line end was not told.
struct WindowStateCut {
    const char *name;
    // The bytes of the cut file and the line it breaks off in.
    std::function<QByteArray(const QByteArray &whole, int *line)> cut;
};

class WindowStateCutOff : public StartProblems, public ::testing::WithParamInterface<WindowStateCut> {};

TEST_P(WindowStateCutOff, opens_the_live_view_it_holds_as_its_notice_says)
{
    int line = 0;
    const QByteArray cut = GetParam().cut(statusBefore, &line);
    ASSERT_GT(line, 0);
    ASSERT_FALSE(cut.isEmpty());
    ASSERT_TRUE(writeFile(statusPath(), cut));
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kWindowStateTitle, &texts)) << output().right(3000).constData();
    texts.remove(QChar(0x200B));
    EXPECT_TRUE(texts.contains(LoadStringFromID(kWindowStateCut).arg(statusPath()).arg(line))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(LoadStringFromID(kWindowStateOpens))) << texts.toStdString();
    saveNotice(QStringLiteral("client_start_window_state_cut_%1_1280x800.png").arg(QLatin1String(GetParam().name)));
    ASSERT_TRUE(press(kOkText));
    ASSERT_TRUE(reachesMainWindow()) << output().right(3000).constData();
    QList<QRect> cells;
    EXPECT_TRUE(waitFor([&] { return !(cells = gridWindows()).isEmpty() && showsQuadrants(cells[0]); }, kStartMs))
        << output().right(3000).constData();
}

// The start of line `n` (from 1) of `whole`.
int lineStart(const QByteArray &whole, int n)
{
    int at = 0;
    for (int i = 1; i < n && at >= 0; ++i)
        at = whole.indexOf('\n', at) + 1;
    return at;
}

// The line holding the third channel's window index: the first two
// channels' entries are whole before it.
int thirdChannelLine(const QByteArray &whole)
{
    const int at = whole.indexOf("stream_status\\3\\videoIndex=");
    return at < 0 ? 0 : whole.left(at).count('\n') + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, WindowStateCutOff,
    ::testing::Values(
        WindowStateCut{"in_the_last_line",
                       [](const QByteArray &whole, int *line) {
                           *line = whole.count('\n');
                           return whole.left(whole.lastIndexOf("\nsize=") + 5);
                       }},
        WindowStateCut{"in_the_middle_of_a_channel_line",
                       [](const QByteArray &whole, int *line) {
                           *line = thirdChannelLine(whole);
                           const int from = lineStart(whole, *line);
                           return whole.left(from + (whole.indexOf('\n', from) - from) / 2);
                       }},
        WindowStateCut{"at_the_end_of_a_channel_line",
                       [](const QByteArray &whole, int *line) {
                           *line = thirdChannelLine(whole);
                           return whole.left(lineStart(whole, *line + 1));
                       }}),
    [](const ::testing::TestParamInfo<WindowStateCut> &info) { return std::string(info.param.name); });

// The English file itself cut in the middle: the texts of its message come
// after the cut, and the English file beside the program is that same
// file. The message is still in words, from the English built into the
// program, not the bare place and error it was.
TEST_F(StartProblems, a_damaged_english_file_is_told_in_english)
{
    const QString path = install.appDir() + QStringLiteral("/Language/ENU.xml");
    QByteArray english = fileBytes(path);
    ASSERT_FALSE(english.isEmpty());
    english = english.left(english.indexOf("</string>", english.size() / 2));
    ASSERT_TRUE(writeFile(path, english));
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kLanguageTitle, &texts)) << output().right(3000).constData();
    texts.remove(QChar(0x200B));
    EXPECT_TRUE(texts.contains(lead(kLanguageDamagedText) + path)) << texts.toStdString();
    saveNotice(QStringLiteral("client_start_english_damaged_1280x800.png"));
    ASSERT_TRUE(press(kOkText));
    EXPECT_TRUE(reachesMainWindow()) << output().right(3000).constData();
}

TEST_F(StartProblems, a_damaged_language_file_is_named_with_its_place_and_its_texts_before_the_damage_stay)
{
    // A German file of this installation: the English texts marked, cut in
    // the middle of a text.
    QByteArray german = fileBytes(install.appDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(german.isEmpty());
    german.replace("<string>", "<string>DE:");
    german = german.left(german.size() / 2);
    ASSERT_TRUE(writeFile(install.appDir() + QStringLiteral("/Language/DEU.xml"), german));
    {
        QSettings ini(settingsPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("function-customize/LanguageCurrent"), 8);
    }
    const int cutLine = german.count('\n') + 1;
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kLanguageTitle, &texts)) << output().right(3000).constData();
    texts.remove(QChar(0x200B));
    EXPECT_TRUE(texts.contains(install.appDir() + QStringLiteral("/Language/DEU.xml"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral(" %1,").arg(cutLine))) << cutLine << ": " << texts.toStdString();
    saveNotice(QStringLiteral("client_start_language_damaged_1280x800.png"));
    // The answer button's text is one read before the damage: the German one.
    Item ok;
    ASSERT_TRUE(waitForItem([](const Item &i) {
        return i.kind == QLatin1String("widget") && i.cls == QLatin1String("QPushButton") &&
               i.text == QStringLiteral("DE:") + LoadStringFromID(kOkText);
    }, &ok));
    ASSERT_TRUE(click(ok.rect.center()));
    EXPECT_TRUE(reachesMainWindow()) << output().right(3000).constData();
}

TEST_F(StartProblems, an_import_whose_restart_never_came_is_said_kept_aside_and_not_installed)
{
    QTemporaryDir other;
    const QString imported = dbtest::copyTemplate(QStringLiteral("base.db"), other.path());
    ASSERT_FALSE(imported.isEmpty());
    ASSERT_TRUE(QFile::copy(imported, dbFolder() + QStringLiteral("/newbase.db")));
    ASSERT_NO_FATAL_FAILURE(start());
    QString texts;
    ASSERT_TRUE(waitForNotice(kImportTitle, &texts)) << output().right(3000).constData();
    const QStringList kept = keptAside(dbFolder(), QStringLiteral("newbase"), QStringLiteral(".db"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(texts.remove(QChar(0x200B)).contains(kept.first())) << texts.toStdString();
    EXPECT_EQ(fileBytes(dbFolder() + QLatin1Char('/') + kept.first()), fileBytes(imported));
    EXPECT_FALSE(QFile::exists(dbFolder() + QStringLiteral("/newbase.db")));
    saveNotice(QStringLiteral("client_start_import_not_installed_1280x800.png"));
    ASSERT_TRUE(press(kOkText));
    // The stored administrator logs in by himself: the client runs on its own database.
    ASSERT_TRUE(reachesMainWindow()) << output().right(3000).constData();
}

// ---- an import's install that a kill stopped ---------------------------------------------

// The steps of the install of the import staged below (its alarm database,
// a picture and its base database, each replacing a file in use): 1 the
// copies of an earlier install set aside, 2 the journal written, 3-5 the
// copies of the files in use kept, 6-8 the renames (the alarm database, the
// picture, base.db last), 9 the journal removed.
struct KilledInstallCase {
    const char *name;
    int step;
    bool newSet; // the start runs on the imported set, not the one before
};

class KilledInstall : public StartProblemsBase, public ::testing::WithParamInterface<KilledInstallCase> {
protected:
    QSize screenSize() const override { return QSize(1280, 800); }
    QString alarm() const { return dbFolder() + QStringLiteral("/Alarm.db"); }
    QString picture() const { return install.appDir() + QStringLiteral("/E-Map/plan.png"); }
    // Whether the database holds what the query counts.
    static bool holds(const QString &path, const QString &driver, const QString &password, const QString &sql)
    {
        const QString c = QStringLiteral("killed-install-check");
        if (!dbtest::openDirect(c, driver, path, password))
            return false;
        const QStringList rows = dbtest::column(c, sql);
        dbtest::closeDirect(c);
        return rows == QStringList{QStringLiteral("1")};
    }
    bool importedBase(const QString &path) const
    {
        return holds(path, QStringLiteral("SQLITECIPHER"), DataBaseWrap::defaultDatabasePassword(),
                     QStringLiteral("SELECT count(*) FROM TGroup WHERE Name = 'imported'"));
    }
    bool importedAlarm(const QString &path) const
    {
        return holds(path, QStringLiteral("QSQLITE"), QString(),
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'TImported'"));
    }
};

// The client killed in its restart at a step of the install: the next start
// runs on the alarm database, base database and pictures in use before, the
// import said and kept, or on the imported ones with a copy of each replaced
// file beside base.db; never on the imported alarm database beside the old
// base.db, as a kill just before base.db's rename used to leave it.
TEST_P(KilledInstall, the_next_start_runs_on_the_whole_old_or_the_whole_imported_set)
{
    const KilledInstallCase &c = GetParam();
    ASSERT_TRUE(QFileInfo::exists(alarm())) << "seeded without Alarm.db";
    ASSERT_TRUE(QDir().mkpath(install.appDir() + QStringLiteral("/E-Map")));
    ASSERT_TRUE(writeFile(picture(), "PLAN-old"));
    const QByteArray oldBase = fileBytes(base());
    const QByteArray oldAlarm = fileBytes(alarm());
    // The import, staged as the general page stages it: another copy of the
    // stored data with a group and a table of its own, and a new picture.
    ASSERT_TRUE(QFile::copy(base(), dbFolder() + QStringLiteral("/newbase.db")));
    ASSERT_TRUE(QFile::copy(alarm(), dbFolder() + QStringLiteral("/newAlarm.db")));
    {
        const QString k = QStringLiteral("stage-import");
        ASSERT_TRUE(dbtest::openDirect(k, QStringLiteral("SQLITECIPHER"), dbFolder() + QStringLiteral("/newbase.db"),
                                       DataBaseWrap::defaultDatabasePassword()));
        bool ok = false;
        dbtest::column(k, QStringLiteral("INSERT INTO TGroup(Name, parentID, GroupType) VALUES('imported', 0, 1)"), &ok);
        dbtest::closeDirect(k);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(dbtest::openDirect(k, QStringLiteral("QSQLITE"), dbFolder() + QStringLiteral("/newAlarm.db"), QString()));
        dbtest::column(k, QStringLiteral("CREATE TABLE TImported(x)"), &ok);
        dbtest::closeDirect(k);
        ASSERT_TRUE(ok);
    }
    ASSERT_TRUE(QDir().mkpath(install.appDir() + QStringLiteral("/E-Map.new")));
    ASSERT_TRUE(writeFile(install.appDir() + QStringLiteral("/E-Map.new/plan.png"), "PLAN-new"));

    // The restart's install, killed after the step.
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kv_install_until_kill"),
                    {install.appDir(), QString::number(c.step)});
    ASSERT_TRUE(installer.waitForFinished(kvtest::programWaitMs(kStartMs)));
    const QByteArray steps = installer.readAll();
    ASSERT_EQ(installer.exitStatus(), QProcess::CrashExit) << steps.constData();
    ASSERT_TRUE(steps.endsWith(QByteArray("step ") + QByteArray::number(c.step) + '\n')) << steps.constData();

    ASSERT_NO_FATAL_FAILURE(start());
    if (!c.newSet) {
        QString texts;
        ASSERT_TRUE(waitForNotice(kImportTitle, &texts)) << output().right(3000).constData();
        ASSERT_TRUE(press(kOkText));
    }
    ASSERT_TRUE(reachesMainWindow()) << output().right(3000).constData();
    EXPECT_FALSE(output().contains("Database cannot be opened"));
    EXPECT_EQ(importedBase(base()), c.newSet);
    EXPECT_EQ(importedAlarm(alarm()), c.newSet);
    EXPECT_EQ(fileBytes(picture()), c.newSet ? QByteArray("PLAN-new") : QByteArray("PLAN-old"));
    EXPECT_FALSE(QFile::exists(dbFolder() + QStringLiteral("/install.journal")));
    EXPECT_FALSE(QFile::exists(dbFolder() + QStringLiteral("/newAlarm.db")));
    if (c.newSet) {
        EXPECT_EQ(fileBytes(dbFolder() + QStringLiteral("/oldbase.db")), oldBase);
        EXPECT_EQ(fileBytes(dbFolder() + QStringLiteral("/oldAlarm.db")), oldAlarm);
        EXPECT_EQ(fileBytes(dbFolder() + QStringLiteral("/oldE-Map/plan.png")), QByteArray("PLAN-old"));
    } else {
        const QStringList kept = keptAside(dbFolder(), QStringLiteral("newbase"), QStringLiteral(".db"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(importedBase(dbFolder() + QLatin1Char('/') + kept.first()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledInstall,
    ::testing::Values(KilledInstallCase{"before_the_journal", 1, false},
                      KilledInstallCase{"copies_kept", 5, true},
                      KilledInstallCase{"alarm_renamed", 6, true},
                      KilledInstallCase{"all_but_base_renamed", 7, true},
                      KilledInstallCase{"base_renamed", 8, true}),
    [](const ::testing::TestParamInfo<KilledInstallCase> &info) { return std::string(info.param.name); });

} // namespace start_problems_test
