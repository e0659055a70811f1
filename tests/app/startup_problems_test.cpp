// What start-up does with files it cannot read, through the functions main
// runs in its order, with the operator's answers played: a database restored
// from an export takes back only the damaged file, a backup without it or a
// wrong file password changes nothing; a settings file is kept aside before
// anything writes it; a damaged English file is still named.
#include "../database/DbTestSupport.h"
#include "../localconfig/FileAids.h"
#include "CXmlLanguage.h"
#include "KvAppPaths.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "KvStatusBar.h"
#include "GlobalArg.h"
#include "DataBaseWrap.h"
#include "Dialog_Base.h"
#include "KvDbExportFile.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvShownMessage.h"
#include "KvSmallDisk.h"
#include "KvStartup.h"
#include "KvStartupProblems.h"
#include "KvTestSupport.h"
#include "KvWindowStatus.h"
#include "KvWriteFolder.h"
#include "WindowStateCuts.h"
#include "Model_ServiceLocator.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QToolButton>
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace startup_problems {

constexpr int kQuitText = 3756;
constexpr int kRestoreText = 3758;
constexpr int kOkText = 312;
constexpr int kWrongPasswordText = 853;
constexpr int kNotClientDatabaseText = 4102;
constexpr int kOtherKeyText = 4105;
constexpr int kImportUndoneKeptAsText = 4312;
constexpr int kImportUndoneText = 4313;
constexpr int kImportStuckText = 4314;
constexpr int kImportCutShortKeptAsText = 4582;
constexpr int kStuckFilesText = 4584;
constexpr int kStuckCopyLostText = 4586;
constexpr int kStuckFromBeforeText = 4588;
constexpr int kStuckNotThereText = 4595;
constexpr int kSetAsideText = 4591;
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
                if (whileNoticeOpen)
                    whileNoticeOpen();
                if (!pictureOfNext.isEmpty()) {
                    dialog->show();
                    QCoreApplication::processEvents();
                    dialog->grab().save(kvtest::pictureDir() + QLatin1Char('/') + pictureOfNext + QStringLiteral(".png"));
                    pictureOfNext.clear();
                }
                notices << notice->textLabel()->text().remove(QChar(0x200B));
                titles << dialog->getDialogTitle()->title().remove(QChar(0x200B));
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
    QStringList titles;  // the title bar of each notice
    QStringList buttons; // of the last notice
    QString pictureOfNext; // the next notice goes into the test pictures under this name
    QList<int> escapeResults; // what each Escape ended its notice with
    std::function<void()> whileNoticeOpen; // runs while each start-up notice is open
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
        const kvstartup::IniFileState state = kvstartup::checkWindowStateFile(path, when.addSecs(int(&c - &cases.first())));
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

// A window state cut anywhere before its end: start-up tells it, with the
// line it breaks off in, and the main window reads every window, page and
// grid the file held before the cut and every channel whose entry the cut
// left whole. The page's kind is written after its channels, so a cut among
// them once left a page the main window did not open; a cut at a line end
// was not told at all; and a cut through a channel number read a channel
// with its last digits lost.
TEST_F(StartupProblems, a_window_state_cut_anywhere_is_told_and_keeps_what_came_before_the_cut)
{
    const QString path = statusPath();
    const QList<StreamStatus> streams{StreamStatus{1000000123, 0, 1, 0}, StreamStatus{1000000456, 1, 0, 1},
                                      StreamStatus{1000000789, 2, 0, 0}, StreamStatus{1000000987, 3, 0, 0}};
    KvWindowStatusFile::saveWidgetsStatus(path, {windowstatecuts::liveMainWindow(4, streams)}, false);
    const QByteArray whole = fileBytes(path);
    ASSERT_TRUE(whole.endsWith('\n'));
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 15, 0));
    EXPECT_FALSE(kvstartup::checkWindowStateFile(path, when).damaged);
    EXPECT_EQ(KvWindowStatusFile::cutLine(path), 0);
    // The lines where each record's last key before its arrays stands, as
    // the settings class sorts them: a record is known once that line is.
    const int windowFlags = windowstatecuts::lineOf(whole, "1\\maxTabIndex");
    const int pageFlags = windowstatecuts::lineOf(whole, "1\\view_status\\1\\mainViewName");
    const int gridLast = windowstatecuts::lineOf(whole, "mainview_status\\1\\screenIndex");
    ASSERT_GT(windowFlags, 0);
    ASSERT_GT(pageFlags, windowFlags);
    ASSERT_GT(gridLast, pageFlags);
    const QList<windowstatecuts::Cut> cuts = windowstatecuts::everyCut(whole);
    for (int i = 0; i < cuts.size(); ++i) {
        const windowstatecuts::Cut &c = cuts[i];
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_TRUE(writeFile(path, c.bytes));
        const kvstartup::IniFileState state = kvstartup::checkWindowStateFile(path, when.addSecs(i));
        EXPECT_TRUE(state.damaged);
        EXPECT_EQ(state.cutLine, c.line);
        EXPECT_EQ(fileBytes(state.keptAs), c.bytes);
        const QList<WindowStatus> read = KvWindowStatusFile::readWidgetsStatus(path);
        const bool windowKept = c.wholeLines >= windowFlags;
        ASSERT_EQ(read.size(), windowKept ? 1 : 0);
        notices.clear();
        answers = {kOkText};
        kvstartup::tellWindowStateDamage(state);
        ASSERT_EQ(notices.size(), 1);
        const QString notice = QString(notices.first()).remove(QChar(0x200B));
        EXPECT_TRUE(notice.contains(LoadStringFromID(4330).arg(path).arg(c.line))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(LoadStringFromID(windowKept ? 4154 : 4155))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(state.keptAs)) << notice.toStdString();
        if (!windowKept)
            continue;
        EXPECT_TRUE(read[0].isMainWindow);
        EXPECT_TRUE(read[0].isFullScreen);
        ASSERT_EQ(read[0].views.size(), c.wholeLines >= pageFlags ? 1 : 0);
        if (read[0].views.isEmpty())
            continue;
        const ViewStatus &page = read[0].views[0];
        EXPECT_EQ(page.viewType, 1);
        EXPECT_TRUE(page.isCurView);
        EXPECT_EQ(page.mainViewName, QStringLiteral("Hall"));
        ASSERT_EQ(page.mainViews.size(), c.wholeLines >= gridLast ? 1 : 0);
        if (page.mainViews.isEmpty())
            continue;
        EXPECT_EQ(page.mainViews[0].screenIndex, 4);
        const QList<StreamStatus> kept = windowstatecuts::streamsBefore(whole, streams, c.wholeLines);
        const QList<StreamStatus> &streams = page.mainViews[0].streams;
        ASSERT_EQ(streams.size(), kept.size());
        for (int s = 0; s < kept.size(); ++s) {
            EXPECT_EQ(streams[s].groupChannelID, kept[s].groupChannelID);
            EXPECT_EQ(streams[s].videoIndex, kept[s].videoIndex);
            EXPECT_EQ(streams[s].isCurSelected, kept[s].isCurSelected);
            EXPECT_EQ(streams[s].isSoundOn, kept[s].isSoundOn);
        }
    }
}

// More than nine entries are stored "1", "10", "11", ... "2": a cut after
// the tenth keeps it though the second is gone.
TEST_F(StartupProblems, a_window_state_cut_keeps_the_entries_numbered_past_nine_before_the_cut)
{
    const QString path = statusPath();
    QList<StreamStatus> streams;
    for (int s = 0; s < 16; ++s)
        streams << StreamStatus{500 + s, s, 0, 0};
    KvWindowStatusFile::saveWidgetsStatus(path, {windowstatecuts::liveMainWindow(9, streams)}, false);
    const QByteArray whole = fileBytes(path);
    const int second = whole.indexOf("stream_status\\2\\");
    ASSERT_GT(second, whole.indexOf("stream_status\\16\\"));
    ASSERT_TRUE(writeFile(path, whole.left(whole.lastIndexOf('\n', second) + 1)));
    const QList<WindowStatus> read = KvWindowStatusFile::readWidgetsStatus(path);
    ASSERT_EQ(read.size(), 1);
    ASSERT_EQ(read[0].views.size(), 1);
    ASSERT_EQ(read[0].views[0].mainViews.size(), 1);
    QList<qint64> ids;
    for (const StreamStatus &s : read[0].views[0].mainViews[0].streams)
        ids << s.groupChannelID;
    EXPECT_EQ(ids, (QList<qint64>{500, 509, 510, 511, 512, 513, 514, 515}));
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

// ---- an install that a kill stops at one of its steps ---------------------------------------

// The child run of the tests below: installs what waits in the folder as the
// restart does and is stopped by a kill after the step the parent names;
// after another step the staged base database may be made one that the
// install cannot rename over base.db.
int g_killStep = 0;
int g_failStep = 0;
int g_steps = 0;
QString g_failFile;

void afterInstallStep(int step)
{
    g_steps = step;
    // A folder in its place: rename(2) of a folder over base.db fails.
    if (step == g_failStep && QFile::remove(g_failFile))
        QDir().mkdir(g_failFile);
    if (step == g_killStep)
        ::raise(SIGKILL);
}

const char kInstallFolder[] = "KV_TEST_INSTALL_FOLDER";
const char kKillStep[] = "KV_TEST_INSTALL_KILL_STEP";
const char kFailStep[] = "KV_TEST_INSTALL_FAIL_STEP";

TEST(InstallKillChild, DISABLED_install_until_the_kill)
{
    const QString folder = qEnvironmentVariable(kInstallFolder);
    ASSERT_FALSE(folder.isEmpty());
    g_killStep = qEnvironmentVariableIntValue(kKillStep);
    g_failStep = qEnvironmentVariableIntValue(kFailStep);
    g_failFile = kvdbexport::Installation(folder).stagedBasePath();
    kvdbexport::setInstallStepHook(afterInstallStep);
    kvdbexport::installStagedImport(folder);
}

// The files of an install: the databases, the layouts and the pictures.
const char *const kSetFiles[] = {"sqldatabase/base.db", "sqldatabase/Alarm.db", "sqldatabase/Local.db",
                                 "screen.xml",          "E-Map/plan.png",       "E-Map/added.png",
                                 "E-Map/own.png"};
using FileSet = QMap<QString, QByteArray>;

// The operator's changes that the settings file cannot take while the client
// runs (a 256 KiB disk filled, the status bar's alarm sound and pop-up mode
// switched): said once in a message that stays and names the folder, with the
// changes in use; said again at the end while the file still cannot take
// them; with room the changes are written and nothing is said.
TEST_F(StartupProblems, settings_the_file_cannot_take_are_said_once_while_running_and_again_at_the_end)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    constexpr int kHeldText = 4532;
    constexpr int kAtEndText = 4528;
    const QString disk = install.root() + QStringLiteral("/settingsdisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 256 << 10, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/lumivest.ini");
    const QByteArray before = "[function-customize]\nAlarmSound=false\nAlarmPopupMode=0\n";
    ASSERT_TRUE(writeFile(path, before));
    const QString oldPath = *GlobalArg::settingConfigPath();
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = path;
    kvstartup::installSettingsWriteNotice();
    const auto shown = [] {
        Widget_Popup *p = Msg()->popup();
        return p && p->isVisible() ? p->textLabel()->text().remove(QChar(0x200B)) : QString();
    };
    {
        Widget_StatusBar bar(false, false);
        bar.show();
        ASSERT_FALSE(bar.soundOn());
        ASSERT_TRUE(kvtest::fillDisk(disk, 0));
        kvtest::takeShownMessage(*Msg());

        bar.button("sound")->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return !shown().isEmpty(); }, 5000));
        // The folder as the small message window shows a path.
        EXPECT_EQ(shown(), LoadStringFromID(kHeldText).arg(kvwritefolder::shortPath(disk).remove(QChar(0x200B))));
        Widget_Popup *popup = Msg()->popup();
        QLabel *label = popup->textLabel();
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        kvtest::savePicture(popup->grab().toImage(), QStringLiteral("settings_cannot_be_written_while_running.png"));
        EXPECT_EQ(kvtest::fileBytes(path), before);
        EXPECT_TRUE(KvAppSettingItemBase::settings()->value(QStringLiteral("function-customize/AlarmSound")).toBool());
        // It stays until the operator closes it.
        popup->closeResponse();
        ASSERT_TRUE(shown().isEmpty());

        // Once: the next change that cannot be written is not said again.
        bar.popActions()[1]->trigger();
        // The handle's write at the next turn, then what it would post.
        QCoreApplication::sendPostedEvents(KvAppSettingItemBase::settings(), QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
        EXPECT_EQ(kvtest::fileBytes(path), before);
    }

    // The end with the disk still full: said, naming the folder. The changes
    // are lost as it says: room that comes back while the message is open
    // saves none of them (the handle's write at the next turn), nor does the
    // last write at exit.
    answers = {kOkText};
    pictureOfNext = QStringLiteral("settings_cannot_be_written_at_the_end");
    whileNoticeOpen = [&] {
        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
        QCoreApplication::sendPostedEvents(KvAppSettingItemBase::settings(), QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    };
    EXPECT_FALSE(kvstartup::tellSettingsUnwrittenAtEnd());
    whileNoticeOpen = nullptr;
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), LoadStringFromID(kAtEndText).arg(disk));
    EXPECT_EQ(kvtest::fileBytes(path), before);
    EXPECT_TRUE(kvstartup::tellSettingsUnwrittenAtEnd());
    KvAppSettingItemBase::setUnreportedWriteFailure(nullptr);
    KvAppSettingItemBase::closeSettings();
    EXPECT_EQ(kvtest::fileBytes(path), before) << "the exit's write saved what was called lost";
    // Nor does the next start say anything more: the operator was told.
    notices.clear();
    kvstartup::tellSettingsLostByEarlierRun();
    EXPECT_TRUE(notices.isEmpty());
    *GlobalArg::settingConfigPath() = oldPath;
}

// The pop-up's text while it is shown (the path's break opportunities left out).
QString shownMessage()
{
    Widget_Popup *p = Msg()->popup();
    return p && p->isVisible() ? p->textLabel()->text().remove(QChar(0x200B)) : QString();
}

// A change the settings file cannot take is told by what its folder shows:
// "when there is room" only for a full disk (and with room the end writes
// it and says nothing); a read-only disk and a folder that is gone are
// named as such.
TEST_F(StartupProblems, settings_the_file_cannot_take_are_told_by_their_cause)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    struct Case {
        const char *name;
        int text;
    };
    const Case cases[] = {{"full", 4532}, {"read_only", 4735}, {"folder_gone", 4736}};
    const QString oldPath = *GlobalArg::settingConfigPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = install.root() + QStringLiteral("/disk_") + QLatin1String(c.name);
        QString error;
        // Room enough not to count as full but where it is to be filled.
        const bool full = c.text == 4532;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, full ? 256 << 10 : 64 << 20, &error)) << error.toStdString();
        const QString folder = disk + QStringLiteral("/config");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/lumivest.ini");
        ASSERT_TRUE(writeFile(path, "[function-customize]\nAlarmSound=false\n"));
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = path;
        kvstartup::installSettingsWriteNotice();
        Widget_StatusBar bar(false, false);
        bar.show();
        ASSERT_NE(KvAppSettingItemBase::settings(), nullptr);
        if (full)
            ASSERT_TRUE(kvtest::fillDisk(disk, 0));
        else if (QLatin1String(c.name) == QLatin1String("read_only"))
            ASSERT_TRUE(kvtest::setDiskReadOnly(disk, true, &error)) << error.toStdString();
        else
            ASSERT_TRUE(QDir(folder).removeRecursively());
        kvtest::takeShownMessage(*Msg());
        bar.button("sound")->click();
        ASSERT_TRUE(kvtest::waitUntil([&] { return !shownMessage().isEmpty(); }, 5000));
        EXPECT_EQ(shownMessage(), LoadStringFromID(c.text).arg(kvwritefolder::shortPath(folder).remove(QChar(0x200B))));
        kvtest::savePicture(Msg()->popup()->grab().toImage(),
                            QStringLiteral("settings_not_written_%1.png").arg(QLatin1String(c.name)));
        Msg()->popup()->closeResponse();
        if (full) {
            ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
            EXPECT_TRUE(kvstartup::tellSettingsUnwrittenAtEnd());
            EXPECT_TRUE(notices.isEmpty());
            const QSettings written(path, QSettings::IniFormat);
            EXPECT_TRUE(written.value(QStringLiteral("function-customize/AlarmSound")).toBool());
        }
        KvAppSettingItemBase::setUnreportedWriteFailure(nullptr);
        KvAppSettingItemBase::closeSettings();
        kvtest::setDiskReadOnly(disk, false);
    }
    *GlobalArg::settingConfigPath() = oldPath;
}

// The message of settings held for room stays until the operator closes it:
// a notice shown before that (a picture on a full disk) takes its place for
// its own time only, and then it shows again. Once closed, the next notice
// does not bring it back.
TEST_F(StartupProblems, the_held_settings_message_comes_back_after_a_message_that_took_its_place)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = install.root() + QStringLiteral("/settingsdisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 256 << 10, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/lumivest.ini");
    ASSERT_TRUE(writeFile(path, "[function-customize]\nAlarmSound=false\n"));
    const QString oldPath = *GlobalArg::settingConfigPath();
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = path;
    kvstartup::installSettingsWriteNotice();
    {
        Widget_StatusBar bar(false, false);
        bar.show();
        ASSERT_NE(KvAppSettingItemBase::settings(), nullptr);
        ASSERT_TRUE(kvtest::fillDisk(disk, 0));
        kvtest::takeShownMessage(*Msg());
        bar.button("sound")->click();
        const QString held = LoadStringFromID(4532).arg(kvwritefolder::shortPath(disk).remove(QChar(0x200B)));
        ASSERT_TRUE(kvtest::waitUntil([&] { return shownMessage() == held; }, 5000));
        // A snapshot's notice of its full disk, shown for 3 s.
        const QString full = kvwritefolder::diskFullText(disk).remove(QChar(0x200B));
        Msg()->setMsg(kvwritefolder::diskFullText(disk), 3000);
        EXPECT_EQ(shownMessage(), full);
        EXPECT_TRUE(kvtest::waitUntil([&] { return shownMessage() == held; }, 15000)) << shownMessage().toStdString();
        // The operator closes it: the next notice goes and nothing comes back.
        Msg()->popup()->closeResponse();
        Msg()->setMsg(kvwritefolder::diskFullText(disk), 300);
        EXPECT_TRUE(kvtest::waitUntil([&] { return shownMessage().isEmpty(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownMessage().isEmpty()) << shownMessage().toStdString();
    }
    KvAppSettingItemBase::setUnreportedWriteFailure(nullptr);
    ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = oldPath;
}

// A folder of the client's files that start-up cannot make is said once the
// texts are loaded, with why: a base folder on a read-only disk once (not
// each folder below it), a file in the place of a folder by its name.
TEST_F(StartupProblems, a_folder_of_the_clients_files_that_cannot_be_made_is_said_at_start)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    constexpr int kTitle = 4739, kNotMade = 4740, kNotWritable = 4741, kFileInPlace = 4743;
    struct Case {
        const char *name;
        QString folder; // said as not made
        int reason;
    };
    QString error;
    const QString readOnly = install.root() + QStringLiteral("/ro-disk");
    ASSERT_TRUE(kvtest::mountSmallDisk(readOnly, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::setDiskReadOnly(readOnly, true, &error)) << error.toStdString();
    const QString blocked = install.root() + QStringLiteral("/blocked-disk");
    ASSERT_TRUE(kvtest::mountSmallDisk(blocked, 1 << 20, &error)) << error.toStdString();
    ASSERT_TRUE(writeFile(blocked + QStringLiteral("/picture"), "not a folder"));
    const Case cases[] = {{"read-only disk", readOnly, kNotWritable},
                          {"a file in its place", blocked + QStringLiteral("/picture"), kFileInPlace}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An installation on a disk of its own keeps its files beside the program.
        const QString app = QFileInfo(c.folder).absolutePath() == install.root() ? c.folder : QFileInfo(c.folder).absolutePath();
        kv::setAppDirOverride(app, app + QStringLiteral("/Lumivest"));
        KvAppSettings settings;
        kv::setAppDirOverride(install.appDir(), install.appDir() + QStringLiteral("/Lumivest"));
        notices.clear();
        titles.clear();
        answers = {kOkText};
        kvstartup::tellUnmadeFolders(settings);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.first(), LoadStringFromID(kNotMade).arg(c.folder, LoadStringFromID(c.reason)));
        ASSERT_EQ(titles.size(), 1);
        EXPECT_EQ(titles.first().toStdString(), LoadStringFromID(kTitle).toStdString());
    }
    // Folders that are made say nothing.
    KvAppSettings fine;
    notices.clear();
    kvstartup::tellUnmadeFolders(fine);
    EXPECT_TRUE(notices.isEmpty());
}

const char kHeldSettingsFile[] = "KV_TEST_HELD_SETTINGS_FILE";

// The client, in a child: a change its full settings disk cannot take is
// told as held, then the process is killed before any write holds.
TEST(HeldSettingsKillChild, DISABLED_change_held_then_killed)
{
    const QString path = qEnvironmentVariable(kHeldSettingsFile);
    ASSERT_FALSE(path.isEmpty());
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = path;
    bool told = false;
    KvAppSettingItemBase::setUnreportedWriteFailure([&told](const QString &) { told = true; });
    QSettings *settings = KvAppSettingItemBase::settings();
    ASSERT_NE(settings, nullptr);
    settings->setValue(QStringLiteral("function-customize/AlarmSound"), true);
    QCoreApplication::sendPostedEvents(settings, QEvent::UpdateRequest);
    ASSERT_TRUE(told);
    ::raise(SIGKILL);
}

// A change told as held for a full settings disk and lost because the
// client was killed before a write held is said at the next start, once,
// naming the folder; a start after a run that ended well says nothing.
TEST_F(StartupProblems, a_held_change_lost_by_a_kill_is_said_at_the_next_start)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    constexpr int kLostText = 4738;
    const QString disk = install.root() + QStringLiteral("/settingsdisk");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 256 << 10, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/lumivest.ini");
    const QByteArray before = "[function-customize]\nAlarmSound=false\n";
    ASSERT_TRUE(writeFile(path, before));
    const QString oldPath = *GlobalArg::settingConfigPath();
    // A run that ended well (a write held): nothing to say at the next start.
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = path;
    KvAppSettingItemBase::settings()->setValue(QStringLiteral("function-customize/AlarmPopupMode"), 1);
    ASSERT_TRUE(KvAppSettingItemBase::writeSettings());
    KvAppSettingItemBase::closeSettings();
    notices.clear();
    kvstartup::tellSettingsLostByEarlierRun();
    EXPECT_TRUE(notices.isEmpty());
    const QByteArray written = kvtest::fileBytes(path);

    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kHeldSettingsFile), path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                kvtest::argumentsForOneCase(QStringLiteral("HeldSettingsKillChild.DISABLED_change_held_then_killed")));
    ASSERT_TRUE(child.waitForFinished(kvtest::deadlineMs(60000)));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().right(2000).constData();
    EXPECT_EQ(kvtest::fileBytes(path), written);

    // The next start, with room again: said once, naming the folder.
    ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = path;
    notices.clear();
    answers = {kOkText};
    kvstartup::tellSettingsLostByEarlierRun();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), LoadStringFromID(kLostText).arg(disk));
    notices.clear();
    kvstartup::tellSettingsLostByEarlierRun();
    KvAppSettingItemBase::closeSettings();
    KvAppSettingItemBase::settings();
    kvstartup::tellSettingsLostByEarlierRun();
    EXPECT_TRUE(notices.isEmpty()) << "said once";
    KvAppSettingItemBase::closeSettings();
    *GlobalArg::settingConfigPath() = oldPath;
}

class InstallKill : public StartupProblems {
protected:
    QString app() const { return install.appDir(); }
    FileSet setOf(const QString &root) const
    {
        FileSet set;
        for (const char *rel : kSetFiles) {
            const QString path = root + QLatin1Char('/') + QLatin1String(rel);
            set.insert(QLatin1String(rel), QFileInfo::exists(path) ? fileBytes(path) : QByteArray("<none>"));
        }
        return set;
    }
    // A plain SQLite database (the alarm and local databases are) from the
    // template, with a marker table so that two differ.
    static bool markedPlain(const QString &templ, const QString &path, const QString &marker)
    {
        QFile::remove(path);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::copy(dbtest::templatePath(templ), path))
            return false;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QString c = QStringLiteral("mark-") + marker;
        if (!dbtest::openDirect(c, QStringLiteral("QSQLITE"), path, QString()))
            return false;
        bool ok = false;
        dbtest::column(c, QStringLiteral("CREATE TABLE TMark_%1(x)").arg(marker), &ok);
        dbtest::closeDirect(c);
        return ok;
    }
    // The live set of the installation in `root`, and an export of another
    // set with a picture that replaces one and one that is new.
    void makeSets(const QString &root, const QString &exportFile)
    {
        ASSERT_TRUE(lctest::makeClientBase(root + QStringLiteral("/sqldatabase/base.db"), QStringLiteral("old")));
        ASSERT_TRUE(markedPlain(QStringLiteral("Alarm.db"), root + QStringLiteral("/sqldatabase/Alarm.db"), QStringLiteral("old")));
        ASSERT_TRUE(markedPlain(QStringLiteral("Local.db"), root + QStringLiteral("/sqldatabase/Local.db"), QStringLiteral("old")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/E-Map")));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/screen.xml"), "<screens old=\"1\"/>\n"));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/E-Map/plan.png"), "PLAN-old"));
        ASSERT_TRUE(writeFile(root + QStringLiteral("/E-Map/own.png"), "OWN-old"));
        if (QFileInfo::exists(exportFile))
            return;
        QTemporaryDir other;
        ASSERT_TRUE(lctest::makeClientBase(other.filePath("base.db"), QStringLiteral("new")));
        ASSERT_TRUE(markedPlain(QStringLiteral("Alarm.db"), other.filePath("Alarm.db"), QStringLiteral("new")));
        ASSERT_TRUE(markedPlain(QStringLiteral("Local.db"), other.filePath("Local.db"), QStringLiteral("new")));
        kvdbexport::Contents c;
        c.base = {true, fileBytes(other.filePath("base.db"))};
        c.alarm = {true, fileBytes(other.filePath("Alarm.db"))};
        c.local = {true, fileBytes(other.filePath("Local.db"))};
        c.screen = {true, QByteArray("<screens new=\"1\"/>\n")};
        c.pictures = {{QStringLiteral("added.png"), QByteArray("ADDED-new")}, {QStringLiteral("plan.png"), QByteArray("PLAN-new")}};
        ASSERT_TRUE(kvdbexport::writeExport(exportFile, c, QLatin1String(kFilePassword)));
    }
    // Everything of the installation that an install touches, gone.
    void clearSets(const QString &root)
    {
        dbtest::releaseConnections();
        QDir(root + QStringLiteral("/sqldatabase")).removeRecursively();
        for (const char *d : {"/E-Map", "/E-Map.new"})
            QDir(root + QLatin1String(d)).removeRecursively();
        for (const char *f : {"/screen.xml", "/newscreen.xml"})
            QFile::remove(root + QLatin1String(f));
    }
    // The staged installation of `prepared` again in the installation (made
    // once: keyed databases take a while to make).
    void restage(FileSet *oldSet, FileSet *newSet)
    {
        if (m_prepared.isEmpty()) {
            ASSERT_TRUE(m_preparedDir.isValid());
            ASSERT_NO_FATAL_FAILURE(stage(m_preparedDir.path(), &m_oldSet, &m_newSet));
            m_prepared = m_preparedDir.path();
        }
        clearSets(app());
        QDirIterator it(m_prepared, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = app() + QLatin1Char('/') + QDir(m_prepared).relativeFilePath(from);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(to).absolutePath()));
            ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
        }
        *oldSet = m_oldSet;
        *newSet = m_newSet;
        ASSERT_EQ(setOf(app()), m_oldSet);
    }
    QTemporaryDir m_preparedDir;
    QString m_prepared;
    FileSet m_oldSet, m_newSet;

    // Stages the export as the general page does; the sets before and after.
    void stage(const QString &root, FileSet *oldSet, FileSet *newSet)
    {
        clearSets(root);
        ASSERT_NO_FATAL_FAILURE(makeSets(root, out.filePath(QStringLiteral("other.bin"))));
        *oldSet = setOf(root);
        ASSERT_EQ(kvdbexport::importExport(out.filePath(QStringLiteral("other.bin")), QLatin1String(kFilePassword),
                                           kvdbexport::Installation(root)),
                  kvdbexport::ImportResult::Staged);
        *newSet = *oldSet;
        newSet->insert(QStringLiteral("sqldatabase/base.db"), fileBytes(root + QStringLiteral("/sqldatabase/newbase.db")));
        newSet->insert(QStringLiteral("sqldatabase/Alarm.db"), fileBytes(root + QStringLiteral("/sqldatabase/newAlarm.db")));
        newSet->insert(QStringLiteral("sqldatabase/Local.db"), fileBytes(root + QStringLiteral("/sqldatabase/newLocal.db")));
        newSet->insert(QStringLiteral("screen.xml"), "<screens new=\"1\"/>\n");
        newSet->insert(QStringLiteral("E-Map/plan.png"), "PLAN-new");
        newSet->insert(QStringLiteral("E-Map/added.png"), "ADDED-new");
    }
    // The number of steps of the install, with another one taking the staged
    // base database away after `failStep`: counted on a copy in this process.
    int stepsOfInstall(int failStep)
    {
        QTemporaryDir scratch;
        FileSet o, n;
        stage(scratch.path(), &o, &n);
        g_killStep = 0;
        g_failStep = failStep;
        g_failFile = kvdbexport::Installation(scratch.path()).stagedBasePath();
        kvdbexport::setInstallStepHook(afterInstallStep);
        kvdbexport::installStagedImport(scratch.path());
        kvdbexport::setInstallStepHook(nullptr);
        return g_steps;
    }
    // Installs what waits in a child that a kill stops after `killStep`.
    void installInChild(int killStep, int failStep, bool killed)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kInstallFolder), app());
        env.insert(QLatin1String(kKillStep), QString::number(killStep));
        env.insert(QLatin1String(kFailStep), QString::number(failStep));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    kvtest::argumentsForOneCase(QStringLiteral("InstallKillChild.DISABLED_install_until_the_kill")));
        ASSERT_TRUE(child.waitForFinished(kvtest::deadlineMs(30000)));
        EXPECT_EQ(child.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit)
            << child.readAll().right(2000).constData();
    }
    // An install killed once the alarm database is renamed, before the local
    // one, that no start can complete (a picture it replaces is gone) or undo
    // (the copy kept of the alarm database is gone, in `keptAlarm`).
    void stick(FileSet *oldSet, FileSet *newSet, QByteArray *keptAlarm)
    {
        const QString db = app() + QStringLiteral("/sqldatabase/");
        const int steps = stepsOfInstall(0);
        for (int step = 1; step <= steps; ++step) {
            ASSERT_NO_FATAL_FAILURE(restage(oldSet, newSet));
            ASSERT_NO_FATAL_FAILURE(installInChild(step, 0, true));
            if (!QFile::exists(db + QStringLiteral("newAlarm.db")))
                break;
        }
        ASSERT_TRUE(QFile::exists(db + QStringLiteral("newLocal.db")));
        *keptAlarm = fileBytes(db + QStringLiteral("oldAlarm.db"));
        ASSERT_TRUE(QFile::remove(db + QStringLiteral("oldAlarm.db")));
        ASSERT_TRUE(QFile::rename(app() + QStringLiteral("/E-Map/plan.png"), out.filePath(QStringLiteral("plan.png"))));
    }
    // The next start as main runs it: what an install left is settled, what
    // start-up found is said, and the databases open without a question.
    kvdbexport::StaleImport startAgain()
    {
        const kvdbexport::StaleImport stale =
            kvdbexport::setStaleImportAside(kvdbexport::Installation(app()), QDateTime(QDate(2026, 12, 31), QTime(9, 30)));
        notices.clear();
        kvstartup::tellStaleImport(stale);
        return stale;
    }
    // After the start: the whole old set with the import set aside and said,
    // or the whole new set with every replaced file kept beside base.db.
    void expectWholeSet(const FileSet &oldSet, const FileSet &newSet, const kvdbexport::StaleImport &stale,
                        const FileSet &now)
    {
        const QString db = app() + QStringLiteral("/sqldatabase/");
        EXPECT_TRUE(now == oldSet || now == newSet);
        EXPECT_FALSE(QFile::exists(db + QStringLiteral("install.journal")));
        for (const char *f : {"newbase.db", "newAlarm.db", "newLocal.db"})
            EXPECT_FALSE(QFile::exists(db + QLatin1String(f))) << f;
        EXPECT_FALSE(QFile::exists(app() + QStringLiteral("/newscreen.xml")));
        EXPECT_FALSE(QDir(app() + QStringLiteral("/E-Map.new")).exists());
        if (now == newSet) {
            EXPECT_FALSE(stale.found);
            EXPECT_TRUE(notices.isEmpty());
            const std::pair<const char *, const char *> kept[] = {
                {"oldbase.db", "sqldatabase/base.db"}, {"oldAlarm.db", "sqldatabase/Alarm.db"},
                {"oldLocal.db", "sqldatabase/Local.db"}, {"oldscreen.xml", "screen.xml"},
                {"oldE-Map/plan.png", "E-Map/plan.png"}};
            for (const auto &k : kept)
                EXPECT_EQ(fileBytes(db + QLatin1String(k.first)), oldSet.value(QLatin1String(k.second))) << k.first;
        } else if (now == oldSet) {
            // Said at the start; the imported base database kept to import again.
            EXPECT_TRUE(stale.found);
            EXPECT_EQ(notices.size(), 1);
            // Stopped before it changed a file, not a restart that never
            // came: the install had begun.
            if (stale.install == kvdbexport::InstallRecovery::CutShort && !notices.isEmpty())
                EXPECT_TRUE(notices.first().startsWith(LoadStringFromID(kImportCutShortKeptAsText).section(QStringLiteral("%1"), 0, 0)))
                    << notices.first().toStdString();
            if (QFileInfo(stale.keptAs).isFile())
                EXPECT_EQ(fileBytes(stale.keptAs), newSet.value(QStringLiteral("sqldatabase/base.db")));
        }
        // The databases of the set open, as the start opens them.
        EXPECT_TRUE(startDatabases());
        EXPECT_EQ(notices.size(), now == oldSet ? 1 : 0);
    }
};

// A kill at any step of the install at the restart: the next start runs on
// the whole set of files in use before or on the whole imported set, never
// on the imported alarm database beside the old base database (the parts
// used to be renamed over their files one by one, base.db last, and no copy
// of the replaced ones was kept).
TEST_F(InstallKill, a_kill_at_any_step_of_the_install_starts_on_one_whole_set)
{
    const int steps = stepsOfInstall(0);
    ASSERT_GE(steps, 10);
    int oldSets = 0, newSets = 0, cutShort = 0;
    for (int step = 1; step <= steps + 1; ++step) {
        SCOPED_TRACE(step);
        FileSet oldSet, newSet;
        ASSERT_NO_FATAL_FAILURE(restage(&oldSet, &newSet));
        ASSERT_NE(oldSet, newSet);
        ASSERT_NO_FATAL_FAILURE(installInChild(step, 0, step <= steps));
        const kvdbexport::StaleImport stale = startAgain();
        const FileSet now = setOf(app());
        (now == oldSet ? oldSets : newSets) += 1;
        cutShort += stale.install == kvdbexport::InstallRecovery::CutShort;
        expectWholeSet(oldSet, newSet, stale, now);
    }
    // Before its first copy the install is cut short, and what it was to
    // install kept aside; after it, completed.
    EXPECT_EQ(oldSets, 1);
    EXPECT_EQ(newSets, steps);
    EXPECT_EQ(cutShort, 1);
}

// The staged base database cannot follow the parts (its rename fails): the parts
// already moved are put back, and a kill at any step of putting them back
// still starts on the whole old set.
TEST_F(InstallKill, an_install_that_base_db_cannot_follow_is_undone_even_when_killed_undoing)
{
    const int plain = stepsOfInstall(0);
    // The steps end with base.db's rename and the journal's removal.
    const int failStep = plain - 2;
    const int steps = stepsOfInstall(failStep);
    ASSERT_GT(steps, failStep + 3);
    for (int step = failStep + 1; step <= steps + 1; ++step) {
        SCOPED_TRACE(step);
        FileSet oldSet, newSet;
        ASSERT_NO_FATAL_FAILURE(restage(&oldSet, &newSet));
        ASSERT_NO_FATAL_FAILURE(installInChild(step, failStep, step <= steps));
        const kvdbexport::StaleImport stale = startAgain();
        const FileSet now = setOf(app());
        EXPECT_EQ(now, oldSet);
        // Said as an install that failed, not as a restart that never came.
        EXPECT_EQ(stale.install, kvdbexport::InstallRecovery::Undone);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.first().contains(LoadStringFromID(kImportUndoneText).section(QStringLiteral("%1"), 1)))
            << notices.first().toStdString();
        expectWholeSet(oldSet, newSet, stale, now);
    }
}

// An interrupted install that the start can neither complete nor undo (the
// copy it kept of a replaced file and a file it is to replace both gone) is
// said, and its staged files and journal stay for the next start, which
// settles it once it can: setting its import aside would leave the set
// mixed for good.
TEST_F(InstallKill, an_install_neither_completed_nor_undone_is_said_and_tried_again)
{
    FileSet oldSet, newSet;
    QByteArray kept;
    ASSERT_NO_FATAL_FAILURE(stick(&oldSet, &newSet, &kept));
    const QString db = app() + QStringLiteral("/sqldatabase/");

    kvdbexport::StaleImport stale = startAgain();
    EXPECT_EQ(stale.install, kvdbexport::InstallRecovery::Stuck);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(LoadStringFromID(kImportStuckText).section(QStringLiteral("%1"), 1).section(QStringLiteral("%2"), 0, 0)))
        << notices.first().toStdString();
    // Each file it swaps is named as it stands: the alarm database imported
    // without the copy of the one before it, the others from before, the
    // picture taken away and the new one neither there nor installed.
    const auto line = [](int id, const char *file, const char *keptAs = nullptr) {
        const QString name = QDir::toNativeSeparators(QLatin1String(file));
        return keptAs ? LoadStringFromID(id).arg(name, QDir::toNativeSeparators(QLatin1String(keptAs)))
                      : LoadStringFromID(id).arg(name);
    };
    const QString files = LoadStringFromID(kStuckFilesText) + QLatin1Char('\n') +
                          QStringList{line(kStuckCopyLostText, "sqldatabase/Alarm.db"),
                                      line(kStuckFromBeforeText, "sqldatabase/Local.db"),
                                      line(kStuckFromBeforeText, "screen.xml"),
                                      line(kStuckNotThereText, "E-Map/added.png"),
                                      line(kStuckNotThereText, "E-Map/plan.png"),
                                      line(kStuckFromBeforeText, "sqldatabase/base.db")}
                              .join(QLatin1Char('\n'));
    EXPECT_TRUE(notices.first().contains(files)) << notices.first().toStdString();
    EXPECT_EQ(buttons, (QStringList{LoadStringFromID(kOkText), LoadStringFromID(kSetAsideText)}));
    EXPECT_TRUE(QFile::exists(db + QStringLiteral("install.journal")));
    EXPECT_TRUE(QFile::exists(db + QStringLiteral("newbase.db")));
    EXPECT_TRUE(QFile::exists(db + QStringLiteral("newLocal.db")));

    // The files back: the next start ends the undoing it had begun.
    ASSERT_TRUE(writeFile(db + QStringLiteral("oldAlarm.db"), kept));
    ASSERT_TRUE(QFile::rename(out.filePath(QStringLiteral("plan.png")), app() + QStringLiteral("/E-Map/plan.png")));
    stale = startAgain();
    EXPECT_EQ(stale.install, kvdbexport::InstallRecovery::Undone);
    EXPECT_EQ(setOf(app()), oldSet);
    expectWholeSet(oldSet, newSet, stale, setOf(app()));
}

// The way out of an install that stays stuck (its copy is gone for good):
// the message names its files, and Set aside keeps the journal and the parts
// it did not install under the dated names it announced. The client then
// starts on the files as they are, no start tries the install again or takes
// its parts for an import that waits, and an import is taken in again.
TEST_F(InstallKill, a_stuck_install_set_aside_at_the_start_lets_the_client_import_again)
{
    FileSet oldSet, newSet;
    QByteArray kept;
    ASSERT_NO_FATAL_FAILURE(stick(&oldSet, &newSet, &kept));
    const QString db = app() + QStringLiteral("/sqldatabase/");
    const FileSet inUse = setOf(app());
    const QStringList waiting{db + QStringLiteral("newbase.db"), db + QStringLiteral("newLocal.db"),
                              app() + QStringLiteral("/newscreen.xml")};
    for (const QString &f : waiting)
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
    ASSERT_TRUE(QFileInfo(app() + QStringLiteral("/E-Map.new")).isDir());

    answers << kSetAsideText;
    pictureOfNext = QStringLiteral("startup_import_stuck_set_aside");
    kvdbexport::StaleImport stale = startAgain();
    EXPECT_EQ(stale.install, kvdbexport::InstallRecovery::Stuck);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_FALSE(QFile::exists(db + QStringLiteral("install.journal")));
    const QStringList journals = QDir(db).entryList({QStringLiteral("install-*.journal")}, QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    // The name the message announced is the one it got.
    EXPECT_TRUE(notices.first().contains(QDir::toNativeSeparators(db + journals.first()))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(LoadStringFromID(kStuckFilesText)));
    const QString stamp = journals.first().mid(int(qstrlen("install-")), int(qstrlen("yyyyMMdd-HHmmss")));
    for (const QString &f : waiting) {
        const QFileInfo info(f);
        EXPECT_FALSE(info.exists()) << f.toStdString();
        EXPECT_TRUE(QFile::exists(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('-') + stamp +
                                  QLatin1Char('.') + info.suffix()))
            << f.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(app() + QStringLiteral("/E-Map.new")));
    EXPECT_TRUE(QFileInfo(app() + QStringLiteral("/E-Map-") + stamp + QStringLiteral(".new")).isDir());
    EXPECT_EQ(setOf(app()), inUse);
    EXPECT_FALSE(kvdbexport::installUnsettled(kvdbexport::Installation(app())));

    // The next start finds nothing to settle or to set aside.
    stale = startAgain();
    EXPECT_FALSE(stale.found);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(setOf(app()), inUse);
    EXPECT_EQ(kvdbexport::importExport(out.filePath(QStringLiteral("other.bin")), QLatin1String(kFilePassword),
                                       kvdbexport::Installation(app())),
              kvdbexport::ImportResult::Staged);
}

// The disk of the databases fills (the recordings write there too) while
// the install keeps its copies of the files it replaces, at the restart or
// at the start that completes an install a kill stopped: a copy that does
// not fit ends the install before any file moved. Its undoing used to
// begin by rewriting the journal, which the full disk refused, and the
// start said that the files in use might be part imported; now the copies
// made go and the start says the install failed and the files in use
// before it stay, whole. Filled after the last copy of the restart, the
// renames need no room: the install completes.
// Full to its last page: tmpfs counts its pages loosely, so a file or two
// may still grow once it says it has no room.
bool fillToTheLastPage(const QString &folder)
{
    if (!kvtest::fillDisk(folder, 0))
        return false;
    QFile filler(folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray page(4096, '\0');
    for (int i = 0; i < 4096; ++i)
        if (filler.write(page) != page.size() || !filler.flush())
            return true;
    return false;
}
int g_fillStep = 0;
QString g_fillFolder;
bool g_filled = false;
void fillAfterStep(int step)
{
    if (step == g_fillStep)
        g_filled = fillToTheLastPage(g_fillFolder);
}

TEST_F(InstallKill, a_disk_that_fills_while_the_copies_are_kept_leaves_the_files_in_use_and_is_told_undone)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString db = app() + QStringLiteral("/sqldatabase");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(db, 64 * 1024 * 1024, &error)) << error.toStdString();
    // Copies of the base, alarm and local databases, the layouts and the
    // picture the import replaces; the journal is written before them.
    constexpr int kJournalStep = 2;
    constexpr int kCopies = 5;
    const QStringList copies{QStringLiteral("oldbase.db"), QStringLiteral("oldAlarm.db"), QStringLiteral("oldLocal.db"),
                             QStringLiteral("oldscreen.xml"), QStringLiteral("oldE-Map")};
    for (const bool killed : {false, true}) {
        int undone = 0;
        for (int fillStep = kJournalStep; fillStep <= kJournalStep + kCopies; ++fillStep) {
            SCOPED_TRACE(testing::Message() << (killed ? "killed, full at the next start" : "at the restart")
                                            << ", full after step " << fillStep);
            FileSet oldSet, newSet;
            ASSERT_NO_FATAL_FAILURE(restage(&oldSet, &newSet));
            if (killed) {
                ASSERT_NO_FATAL_FAILURE(installInChild(fillStep, 0, true));
                ASSERT_TRUE(fillToTheLastPage(db));
            } else {
                g_fillStep = fillStep;
                g_fillFolder = db;
                g_filled = false;
                kvdbexport::setInstallStepHook(fillAfterStep);
                const bool installed = kvdbexport::installStagedImport(app());
                kvdbexport::setInstallStepHook(nullptr);
                ASSERT_TRUE(g_filled);
                EXPECT_EQ(installed, fillStep == kJournalStep + kCopies);
            }
            const kvdbexport::StaleImport stale = startAgain();
            const FileSet now = setOf(app());
            // The start that completes a killed install makes its copies
            // again, on the full disk.
            if (killed || fillStep < kJournalStep + kCopies) {
                ++undone;
                EXPECT_EQ(now, oldSet);
                EXPECT_EQ(stale.install, kvdbexport::InstallRecovery::Undone);
                ASSERT_EQ(notices.size(), 1);
                EXPECT_TRUE(notices.first().contains(
                    LoadStringFromID(kImportUndoneKeptAsText).section(QStringLiteral("%1"), 1).section(QStringLiteral("%2"), 0, 0)))
                    << notices.first().toStdString();
                for (const QString &c : copies)
                    EXPECT_FALSE(QFileInfo::exists(db + QLatin1Char('/') + c)) << c.toStdString();
            } else {
                EXPECT_EQ(now, newSet);
            }
            ASSERT_TRUE(QFile::remove(db + QStringLiteral("/.filler")));
            expectWholeSet(oldSet, newSet, stale, now);
        }
        EXPECT_EQ(undone, killed ? kCopies + 1 : kCopies);
    }
}

} // namespace startup_problems
