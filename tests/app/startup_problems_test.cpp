// What start-up does with files it cannot read, through the functions main
// runs in its order, with the operator's answers played: a database restored
// from an export takes back only the damaged file, a backup without it or a
// wrong file password changes nothing; a settings file is kept aside before
// anything writes it; a damaged English file is still named.
#include "../database/DbTestSupport.h"
#include "../localconfig/FileAids.h"
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "DataBaseWrap.h"
#include "Dialog_Base.h"
#include "KvDbExportFile.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvShownMessage.h"
#include "KvStartup.h"
#include "KvStartupProblems.h"
#include "KvTestSupport.h"
#include "KvWindowStatus.h"
#include "KvWriteFolder.h"
#include "Model_ServiceLocator.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace startup_problems {

constexpr int kQuitText = 3756;
constexpr int kRestoreText = 3758;
constexpr int kOkText = 312;
constexpr int kWrongPasswordText = 853;
constexpr int kNotClientDatabaseText = 4102;
constexpr int kOtherKeyText = 4105;
// The answer that stands for Escape in `answers`.
constexpr int kEscape = -1;
const char kFilePassword[] = "4711080";

using dbtest::fileBytes;
using dbtest::writeFile;

class StartupProblems : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbtest::loadPlugins();
        ASSERT_TRUE(install.isValid());
        for (const char *n : {"base.db", "Alarm.db", "Local.db"})
            ASSERT_FALSE(dbtest::copyTemplate(QLatin1String(n), install.appDir()).isEmpty());
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        Model_ServiceLocator::s_bcurPath.clear();
        // The operator: each start-up message is answered with the next
        // button of `answers`, a file password with `password`.
        kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
            int result = ResultCancelled;
            auto *content = qobject_cast<Widget_DialogBase *>(dialog->contentWidget());
            QObject::connect(content, &Widget_DialogBase::doneRequest, content,
                             [&result](ResultType r, QObject *) { result = r; });
            if (auto *notice = qobject_cast<KvStartupNotice *>(content)) {
                notices << notice->textLabel()->text().remove(QChar(0x200B));
                buttons.clear();
                for (QPushButton *b : notice->buttons())
                    buttons << b->text();
                const int answer = answers.isEmpty() ? 0 : answers.takeFirst();
                if (answer == kEscape && !notice->buttons().isEmpty()) {
                    // Pressed where the focus is, on a button: the key goes up to the notice.
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(notice->buttons().first(), &escape);
                    escapeResults << result;
                }
                const QString wanted = answer > 0 ? LoadStringFromID(answer) : QString();
                for (QPushButton *b : notice->buttons())
                    if (b->text() == wanted)
                        b->click();
            } else if (auto *prompt = qobject_cast<kvVerifyPassWord *>(content)) {
                prompt->m_pLinePassword->setText(password);
                prompt->onOKClicked();
            }
            return result;
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        dbtest::releaseConnections();
        UnInitXmlLanguage();
    }
    void chooseInFileDialog(const QString &path)
    {
        KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
            d->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QString db(const char *name) const { return install.appDir() + QStringLiteral("/sqldatabase/") + QLatin1String(name); }
    QString statusPath() const { return install.appDir() + QStringLiteral("/statusConfig.ini"); }
    // The databases handed to their connections as main hands them, then settled.
    bool startDatabases()
    {
        return kvstartup::prepareDatabases(install.appDir(), install.homeDir() + QStringLiteral("/nobackup")) == 0 &&
               kvstartup::settleDatabases(install.appDir(), install.homeDir() + QStringLiteral("/nobackup"), statusPath());
    }
    // An export of another installation's client data: its base and alarm databases.
    QString exportOf(const QByteArray &base, const QByteArray &alarm)
    {
        kvdbexport::Contents c;
        c.base = {!base.isEmpty(), base};
        c.alarm = {!alarm.isEmpty(), alarm};
        const QString path = out.filePath(QStringLiteral("base.bin"));
        return kvdbexport::writeExport(path, c, QLatin1String(kFilePassword)) ? path : QString();
    }
    // The installation's base database, cut inside its second page: its bytes.
    QByteArray damagedBase()
    {
        if (!QDir().mkpath(install.appDir() + QStringLiteral("/sqldatabase"))
            || !QFile::copy(install.appDir() + QStringLiteral("/base.db"), db("base.db"))
            || !dbtest::truncateFile(db("base.db"), 4096 + 10))
            return QByteArray();
        return fileBytes(db("base.db"));
    }
    QStringList keptAside(const char *stem) const
    {
        return QDir(install.appDir() + QStringLiteral("/sqldatabase"))
            .entryList({QLatin1String(stem) + QStringLiteral("-*.db")}, QDir::Files);
    }

    kvtest::TempInstall install;
    QTemporaryDir out;
    QList<int> answers;
    QStringList notices;
    QStringList buttons; // of the last notice
    QList<int> escapeResults; // what each Escape ended its notice with
    QString password = QLatin1String(kFilePassword);
};

TEST_F(StartupProblems, a_restore_from_an_export_takes_back_only_the_damaged_file)
{
    // Sound copies of the installation's own databases, exported earlier.
    const QByteArray goodAlarm = fileBytes(install.appDir() + QStringLiteral("/Alarm.db"));
    ASSERT_TRUE(lctest::makeClientBase(out.filePath(QStringLiteral("other.db")), QStringLiteral("other")));
    const QByteArray otherBase = fileBytes(out.filePath(QStringLiteral("other.db")));
    ASSERT_TRUE(QDir().mkpath(install.appDir() + QStringLiteral("/sqldatabase")));
    ASSERT_TRUE(QFile::copy(install.appDir() + QStringLiteral("/Alarm.db"), db("Alarm.db")));
    ASSERT_TRUE(dbtest::breakPlainPage(db("Alarm.db")));
    const QByteArray damaged = fileBytes(db("Alarm.db"));
    const QString exported = exportOf(otherBase, goodAlarm);
    ASSERT_FALSE(exported.isEmpty());
    chooseInFileDialog(exported);
    answers = {kRestoreText};
    ASSERT_TRUE(startDatabases());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(db("Alarm.db"))) << notices.first().toStdString();
    EXPECT_EQ(fileBytes(db("Alarm.db")), goodAlarm);
    const QStringList kept = keptAside("Alarm");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(fileBytes(db(kept.first().toLatin1().constData())), damaged);
    // The export's base database stays out: the base in use was sound.
    EXPECT_EQ(fileBytes(db("base.db")), fileBytes(install.appDir() + QStringLiteral("/base.db")));
    EXPECT_FALSE(QFile::exists(db("newbase.db")));
    EXPECT_FALSE(QFile::exists(db("newAlarm.db")));
    EXPECT_FALSE(kvdbexport::importStagedThisRun());
    EXPECT_EQ(DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->openState().kind, KvDbOpenState::Readable);
}

struct RefusedRestore {
    const char *name;
    bool alarmInExport;
    const char *password;
    int message; // the pop-up shown, 0: a start-up message instead
};

class StartupRestoreRefused : public StartupProblems, public ::testing::WithParamInterface<RefusedRestore> {};

TEST_P(StartupRestoreRefused, changes_nothing_and_asks_again)
{
    const RefusedRestore &c = GetParam();
    ASSERT_TRUE(QDir().mkpath(install.appDir() + QStringLiteral("/sqldatabase")));
    ASSERT_TRUE(QFile::copy(install.appDir() + QStringLiteral("/Alarm.db"), db("Alarm.db")));
    ASSERT_TRUE(dbtest::truncateFile(db("Alarm.db"), 4096 + 10));
    const QByteArray damaged = fileBytes(db("Alarm.db"));
    const QString exported = exportOf(fileBytes(install.appDir() + QStringLiteral("/base.db")),
                                      c.alarmInExport ? QByteArray("alarm") : QByteArray());
    ASSERT_FALSE(exported.isEmpty());
    chooseInFileDialog(exported);
    password = QLatin1String(c.password);
    answers = c.message ? QList<int>{kRestoreText, kQuitText} : QList<int>{kRestoreText, kOkText, kQuitText};
    EXPECT_FALSE(startDatabases()) << c.name;
    EXPECT_EQ(kvtest::takeShownMessage(*Msg()), c.message ? LoadStringFromID(c.message) : QString()) << c.name;
    // Asked again after the refusal, and quit.
    EXPECT_EQ(notices.size(), c.message ? 2 : 3) << c.name;
    EXPECT_EQ(fileBytes(db("Alarm.db")), damaged) << c.name;
    EXPECT_TRUE(keptAside("Alarm").isEmpty()) << c.name;
    EXPECT_FALSE(QFile::exists(db("newbase.db"))) << c.name;
    EXPECT_FALSE(kvdbexport::importStagedThisRun()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Backups, StartupRestoreRefused,
                         ::testing::Values(RefusedRestore{"backup_without_the_file", false, kFilePassword, 0},
                                           RefusedRestore{"wrong_file_password", true, "1234567", kWrongPasswordText}),
                         [](const ::testing::TestParamInfo<RefusedRestore> &info) { return std::string(info.param.name); });

// Escape on the question quits, as its Quit button does: before, the frame
// passed the key over and the question stayed.
TEST_F(StartupProblems, escape_on_the_database_question_quits_and_leaves_the_file)
{
    const QByteArray damaged = damagedBase();
    ASSERT_FALSE(damaged.isEmpty());
    answers = {kEscape};
    EXPECT_FALSE(startDatabases());
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(escapeResults, QList<int>{int(kvstartup::DatabaseAnswer::Quit)});
    EXPECT_EQ(fileBytes(db("base.db")), damaged);
    EXPECT_TRUE(keptAside("base").isEmpty());
}

// A backup chosen for a damaged base database is checked like an import:
// random bytes named .db are refused with their message, nothing takes the
// damaged file's place, and the question comes again.
TEST_F(StartupProblems, a_backup_that_is_no_database_of_this_client_is_refused_and_asked_again)
{
    const QByteArray damaged = damagedBase();
    ASSERT_FALSE(damaged.isEmpty());
    const QString garbage = out.filePath(QStringLiteral("garbage.db"));
    ASSERT_TRUE(writeFile(garbage, QByteArray(8192, 'g')));
    chooseInFileDialog(garbage);
    answers = {kRestoreText, kQuitText};
    EXPECT_FALSE(startDatabases());
    EXPECT_EQ(kvtest::takeShownMessage(*Msg()),
              LoadStringFromID(kNotClientDatabaseText).arg(kvwritefolder::shortPath(garbage), LoadStringFromID(kOtherKeyText)));
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(fileBytes(db("base.db")), damaged);
    EXPECT_TRUE(keptAside("base").isEmpty());
    EXPECT_FALSE(QFile::exists(db("newbase.db")));
    EXPECT_FALSE(kvdbexport::importStagedThisRun());
}

TEST_F(StartupProblems, a_settings_file_that_cannot_be_read_is_kept_aside_before_anything_writes_it)
{
    const QString path = install.appDir() + QStringLiteral("/lumivest.ini");
    const QByteArray garbled("[function-customize]\ncomplete_version=true\n\x01\x02 not a setting\n");
    ASSERT_TRUE(writeFile(path, garbled));
    // What a write killed while QSettings made its lock left behind.
    ASSERT_TRUE(writeFile(path + QStringLiteral(".lock"), QByteArray()));
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 15, 0));
    const kvstartup::IniFileState state = kvstartup::checkIniFile(path, when);
    EXPECT_TRUE(state.damaged);
    EXPECT_EQ(state.badLine, 3);
    EXPECT_EQ(state.keptAs, install.appDir() + QStringLiteral("/lumivest-20240305-101500.ini"));
    EXPECT_EQ(fileBytes(state.keptAs), garbled);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
    // The settings are written again afterwards; the copy stays as it was.
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("gen/cpuThreshold"), 70);
    }
    EXPECT_EQ(fileBytes(state.keptAs), garbled);
    answers = {kOkText};
    kvstartup::tellSettingsDamage(state, QStringLiteral("lumivest"), false);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(path)) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(state.keptAs)) << notices.first().toStdString();

    ASSERT_TRUE(writeFile(path, "[gen]\ncpuThreshold=70\n"));
    EXPECT_FALSE(kvstartup::checkIniFile(path, when).damaged);
}

// A damaged window state is told with what the start makes of it, read as
// the main window reads it: the windows and live views before a cut, none
// when its first line is gone (nothing is under its array then), and an
// edition that never restores its windows says so.
TEST_F(StartupProblems, a_damaged_window_state_is_told_as_the_main_window_will_open_it)
{
    const QString path = install.appDir() + QStringLiteral("/statusConfig.ini");
    WindowStatus main;
    main.windowGeometry = QRect(0, 0, 1280, 1000);
    main.isMainWindow = true;
    ViewStatus view;
    view.viewType = 1;
    view.mainViews << MainViewStatus();
    main.views << view;
    KvWindowStatusFile::saveWidgetsStatus(path, {main}, false);
    const QByteArray whole = fileBytes(path);
    // Cut off in the middle of the main window's geometry key.
    const QByteArray cut = whole.left(whole.indexOf("windowGeometry") + 6);
    const QByteArray scribbled = QByteArray("\x01\x02 not a setting") + whole.mid(whole.indexOf('\n'));
    KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings->isTolva;
    struct Case {
        const char *what;
        QByteArray bytes;
        bool tolva;
        int opens;
        int windows; // as the main window reads the file
    };
    const QList<Case> cases{
        {"cut off", cut, false, 4154, 1},
        {"first line scribbled", scribbled, false, 4155, 0},
        {"cut off, an edition that never restores", cut, true, 4156, 1},
    };
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 15, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(path, c.bytes));
        settings->isTolva = c.tolva;
        const kvstartup::IniFileState state = kvstartup::checkIniFile(path, when.addSecs(int(&c - &cases.first())));
        ASSERT_TRUE(state.damaged);
        EXPECT_EQ(KvWindowStatusFile::readWidgetsStatus(path).size(), c.windows);
        notices.clear();
        answers = {kOkText};
        kvstartup::tellWindowStateDamage(state);
        ASSERT_EQ(notices.size(), 1);
        for (int id : {4154, 4155, 4156})
            EXPECT_EQ(notices.first().contains(LoadStringFromID(id)), id == c.opens)
                << id << ": " << notices.first().toStdString();
        EXPECT_TRUE(notices.first().contains(state.keptAs)) << notices.first().toStdString();
    }
    settings->isTolva = tolva;
    // The main window opens its live view from the cut file.
    ASSERT_TRUE(writeFile(path, cut));
    const QList<WindowStatus> read = KvWindowStatusFile::readWidgetsStatus(path);
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read[0].isMainWindow);
    ASSERT_EQ(read[0].views.size(), 1);
    EXPECT_EQ(read[0].views[0].viewType, 1);
}

// The English file itself damaged: the message's own texts come after the
// damage, and the English file beside the program is that same file. They
// come from the English built into the program: before, the message was its
// bare facts ("1797:3: Premature end of document. (1793)").
TEST_F(StartupProblems, a_damaged_english_file_is_told_in_english_with_its_place)
{
    QByteArray english = fileBytes(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(english.isEmpty());
    CXmlLanguage texts;
    texts.ReadXml(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    ASSERT_FALSE(texts.LoadStringFromID(3770).isEmpty());
    const QString path = install.appDir() + QStringLiteral("/Language/ENU.xml");
    ASSERT_TRUE(QDir().mkpath(install.appDir() + QStringLiteral("/Language")));
    ASSERT_TRUE(writeFile(path, english.left(english.indexOf("</string>", english.size() / 3))));
    InitXmlLanguage(path);
    const XmlLanguageDamage damage = XmlLanguageDamageFound();
    ASSERT_TRUE(damage.found);
    ASSERT_TRUE(LoadStringFromID(3770).isEmpty());
    EXPECT_EQ(kvstartup::startupText(3770), texts.LoadStringFromID(3770));
    EXPECT_EQ(kvstartup::startupText(kOkText), QStringLiteral("OK"));
    answers = {kOkText};
    kvstartup::tellLanguageDamage(path);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), texts.LoadStringFromID(3770)
                                   .arg(path)
                                   .arg(damage.line)
                                   .arg(damage.column)
                                   .arg(damage.error)
                                   .arg(damage.textsRead));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

// A language file that does not open at all leaves every text empty: it is
// named with the file's reason in English, whether or not the English file
// is there (it may be the one missing).
TEST_F(StartupProblems, a_language_file_that_does_not_open_is_named_with_its_reason)
{
    const QString english = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    CXmlLanguage texts;
    texts.ReadXml(english);
    ASSERT_FALSE(texts.LoadStringFromID(3734).isEmpty());
    struct Case {
        const char *file;
        bool englishThere;
    };
    for (const Case &c : {Case{"DEU.xml", true}, Case{"ENU.xml", false}, Case{"DEU.xml", false}}) {
        SCOPED_TRACE(std::string(c.file) + (c.englishThere ? " beside ENU.xml" : " alone"));
        QTemporaryDir appDir;
        ASSERT_TRUE(appDir.isValid());
        ASSERT_TRUE(QDir().mkpath(appDir.path() + QStringLiteral("/Language")));
        if (c.englishThere) {
            ASSERT_TRUE(QFile::copy(english, appDir.path() + QStringLiteral("/Language/ENU.xml")));
        }
        const QString path = appDir.path() + QStringLiteral("/Language/") + QLatin1String(c.file);
        InitXmlLanguage(path);
        ASSERT_TRUE(XmlLanguageDamageFound().found);
        ASSERT_FALSE(XmlLanguageDamageFound().opened);
        const QString reason = XmlLanguageDamageFound().error;
        EXPECT_TRUE(LoadStringFromID(3734).isEmpty());
        notices.clear();
        answers = {kOkText};
        kvstartup::tellLanguageDamage(path);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first(), texts.LoadStringFromID(3734).arg(path, reason));
        // Its one button reads OK either way, never blank.
        EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    }
}

} // namespace startup_problems
