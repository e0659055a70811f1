#include "KvStartupProblems.h"

#include "CXmlLanguage.h"
#include "DataBaseWrap.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDbImportDialogs.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvFileAside.h"
#include "KvIniFile.h"
#include "KvAppSettingItem.h"
#include "Model_MsgHelper.h"
#include "KvBuiltinLanguage.h"
#include "KvStartup.h"
#include "KvWindowStatus.h"
#include "KvWriteFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Wide enough for a path of the client's folders on one or two lines, and
// well inside a 1280 x 800 screen with the frame around it.
constexpr int kTextWidth = 600;
constexpr int kMargin = 24;
constexpr int kSpacing = 20;
constexpr int kButtonMinWidth = 110;
constexpr int kButtonHeight = 30;
constexpr int kTextPointSize = 11;

constexpr int kOkText = 312;
constexpr int kDatabaseTitle = 3750;
constexpr int kDatabaseDamaged = 3751;
constexpr int kDatabaseWrongKey = 3752;
constexpr int kDatabaseUnreadable = 3753;
constexpr int kBaseAnswers = 3754;
constexpr int kOtherAnswers = 3755;
constexpr int kQuitText = 3756;
constexpr int kNewDatabaseText = 3757;
constexpr int kRestoreText = 3758;
constexpr int kBackupWithoutFile = 3759;
constexpr int kCannotSetAside = 3760;
constexpr int kSettingsTitle = 3761;
constexpr int kSettingsBadLine = 3762;
constexpr int kSettingsUnopened = 3763;
constexpr int kSettingsDefaults = 3764;
constexpr int kWithAccounts = 3765;
constexpr int kWithoutAccounts = 3766;
constexpr int kSettingsKeptAs = 3767;
constexpr int kSettingsNotKept = 3768;
constexpr int kLanguageTitle = 3769;
constexpr int kLanguageDamaged = 3770;
constexpr int kLanguageUnopenedTitle = 3733;
constexpr int kLanguageUnopened = 3734;
constexpr int kImportTitle = 3771;
constexpr int kImportKeptAs = 3772;
constexpr int kImportDropped = 3773;
constexpr int kImportUndoneKeptAs = 4312;
constexpr int kImportUndone = 4313;
constexpr int kImportStuck = 4314;
constexpr int kImportCutShortKeptAs = 4582;
constexpr int kImportCutShort = 4583;
constexpr int kStuckFiles = 4584;
constexpr int kStuckImported = 4585;
constexpr int kStuckCopyLost = 4586;
constexpr int kStuckImportedNew = 4587;
constexpr int kStuckFromBefore = 4588;
constexpr int kStuckMissing = 4589;
constexpr int kStuckNotThere = 4595;
constexpr int kStuckSetAsideExplained = 4590;
constexpr int kStuckSetAsideText = 4591;
constexpr int kStuckNotSetAside = 4592;
constexpr int kStuckJournalUnreadable = 4593;
constexpr int kStuckMoreFiles = 4594;
// The files a stuck install names, at most; the rest are counted.
constexpr int kStuckFilesListed = 12;
constexpr int kSetStuckAside = 20;
constexpr int kWindowStateTitle = 3984;
constexpr int kWindowStateBadLine = 3985;
constexpr int kWindowStateUnopened = 3986;
constexpr int kWindowStateCut = 4330;
// What the start makes of the file: what it read (main window only after a
// direct device login), nothing read, or an edition that never restores.
constexpr int kWindowStateOpens = 4154;
constexpr int kWindowStateNoneRead = 4155;
constexpr int kWindowStateNotRestored = 4156;
constexpr int kSettingsUnwrittenTitle = 4533;
constexpr int kSettingsUnwrittenAtEnd = 4528;
constexpr int kSettingsLostByEarlierRun = 4738;
constexpr int kFolderNotMadeTitle = 4739;
constexpr int kFolderNotMade = 4740;
constexpr int kFolderNotWritable = 4741;
constexpr int kFolderDiskFull = 4742;
constexpr int kFolderFileInPlace = 4743;
constexpr int kFolderRefused = 4744;

struct ClientDatabase {
    const char *connection;
    const char *file;
};
const ClientDatabase kDatabases[] = {{"base", "base.db"}, {"Alarm", "Alarm.db"}, {"Local", "Local.db"}};

using kvwritefolder::shownPath;

QDateTime now() { return QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs()); }

int ask(const QString &title, const QString &text, const QList<QPair<int, QString>> &answers, int escapeAnswer = 0)
{
    auto *notice = new KvStartupNotice(text, answers);
    notice->setEscapeAnswer(escapeAnswer);
    Dialog_Base dialog(notice, title, nullptr);
    dialog.installEventFilter(notice);
    dialog.raise();
    dialog.activateWindow();
    dialog.setWindowStaysOnTopHint(true);
    return kvwidgets::runDialog(&dialog);
}

void tell(const QString &title, const QString &text)
{
    qInfo() << "start-up message:" << title << text;
    ask(title, text, {{ResultConfirmed, kvstartup::startupText(kOkText)}});
}

// The damaged file and what SQLite keeps beside it: a journal left with it
// must not roll its pages into the file that takes its place.
QString setDatabaseAside(const QString &path, const QDateTime &when)
{
    const QString aside = kv::moveAside(path, when);
    if (aside.isEmpty())
        return aside;
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(companion);
        if (QFileInfo::exists(file) && !QFile::rename(file, aside + QLatin1String(companion)))
            qWarning() << "cannot keep aside with its database:" << file;
    }
    return aside;
}

} // namespace

// ---------------------------------------------------------------- KvStartupNotice

KvStartupNotice::KvStartupNotice(const QString &text, const QList<QPair<int, QString>> &answers, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvStartupNotice"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("KvStartupNoticeText"));
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSize(kTextPointSize);
    m_text->setFont(font);
    m_text->setWordWrap(true);
    m_text->setFixedWidth(kTextWidth);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text);
    auto *row = new QHBoxLayout;
    row->setSpacing(kSpacing);
    row->addStretch();
    for (const auto &answer : answers) {
        auto *button = new QPushButton(answer.second, this);
        button->setObjectName(QStringLiteral("tablebtn"));
        button->setMinimumSize(kButtonMinWidth, kButtonHeight);
        const int code = answer.first;
        connect(button, &QPushButton::clicked, this, [this, code] { emit doneRequest(ResultType(code), nullptr); });
        row->addWidget(button);
        m_buttons << button;
    }
    row->addStretch();
    layout->addLayout(row);
    kvdialogs::registerTopWidget(this, true);
}

KvStartupNotice::~KvStartupNotice() { kvdialogs::registerTopWidget(this, false); }

bool KvStartupNotice::eventFilter(QObject *watched, QEvent *event)
{
    // The frame passes Escape over, from whichever of its controls has the
    // focus; a notice that has an answer for it gives that one.
    if (event->type() == QEvent::KeyPress && m_escapeAnswer != 0
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit doneRequest(ResultType(m_escapeAnswer), nullptr);
        return true;
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

namespace kvstartup {

IniFileState checkIniFile(const QString &path, const QDateTime &when)
{
    IniFileState state;
    state.path = path;
    QFile::remove(path + QStringLiteral(".lock"));
    const kv::IniTextCheck check = kv::checkIniText(path);
    if (check.whole())
        return state;
    state.damaged = true;
    state.badLine = check.badLine;
    // Kept before anything writes the file: the first write rewrites it
    // with only what could be read.
    if (check.opened)
        state.keptAs = kv::copyAside(path, when);
    qWarning() << "file cannot be read whole:" << path << "line" << check.badLine << "kept as" << state.keptAs;
    return state;
}

IniFileState checkWindowStateFile(const QString &path, const QDateTime &when)
{
    IniFileState state = checkIniFile(path, when);
    state.cutLine = KvWindowStatusFile::cutLine(path);
    if (state.cutLine > 0 && !state.damaged) {
        state.damaged = true;
        state.keptAs = kv::copyAside(path, when);
        qWarning() << "window state cut off:" << path << "line" << state.cutLine << "kept as" << state.keptAs;
    }
    return state;
}

QString startupText(int id)
{
    const QString loaded = LoadStringFromID(id);
    if (!loaded.isEmpty() || !XmlLanguageDamageFound().found)
        return loaded;
    // The loaded file broke off before this text, or did not open at all.
    // The English file beside the program may be that very file, and then
    // the message was its bare facts: the copy built into the program.
    static const std::unique_ptr<CXmlLanguage> english = [] {
        auto texts = std::make_unique<CXmlLanguage>();
        texts->ReadXml(kvBuiltinEnglishFile());
        return texts;
    }();
    return english->LoadStringFromID(id);
}

void tellSettingsDamage(const IniFileState &settings, const QString &edition, bool completeVersion)
{
    if (!settings.damaged)
        return;
    const QString what = settings.badLine > 0
        ? startupText(kSettingsBadLine).arg(shownPath(settings.path)).arg(settings.badLine)
        : startupText(kSettingsUnopened).arg(shownPath(settings.path));
    const QString defaults = startupText(kSettingsDefaults)
                                 .arg(edition, startupText(completeVersion ? kWithAccounts : kWithoutAccounts));
    const QString kept = settings.keptAs.isEmpty() ? startupText(kSettingsNotKept)
                                                   : startupText(kSettingsKeptAs).arg(shownPath(settings.keptAs));
    tell(startupText(kSettingsTitle), what + QStringLiteral("\n\n") + defaults + QStringLiteral("\n\n") + kept);
}

void tellWindowStateDamage(const IniFileState &windowState)
{
    if (!windowState.damaged)
        return;
    // Read as far as it goes and written anew at the close: said, with the
    // copy that keeps what it held.
    // A cut through a line leaves a part that is no setting: said as the cut.
    QString what;
    if (windowState.cutLine > 0 && (windowState.badLine == 0 || windowState.badLine == windowState.cutLine))
        what = startupText(kWindowStateCut).arg(shownPath(windowState.path)).arg(windowState.cutLine);
    else if (windowState.badLine > 0)
        what = startupText(kWindowStateBadLine).arg(shownPath(windowState.path)).arg(windowState.badLine);
    else
        what = startupText(kWindowStateUnopened).arg(shownPath(windowState.path));
    const QString kept = windowState.keptAs.isEmpty() ? startupText(kSettingsNotKept)
                                                      : startupText(kSettingsKeptAs).arg(shownPath(windowState.keptAs));
    // Said as the main window will restore it: read the same way.
    const KvAppSettings *settings = KvAppSettings::instance();
    int opens = kWindowStateOpens;
    if (settings && settings->isTolva)
        opens = kWindowStateNotRestored;
    else if (KvWindowStatusFile::readWidgetsStatus(windowState.path).isEmpty())
        opens = kWindowStateNoneRead;
    tell(startupText(kWindowStateTitle), what + QStringLiteral("\n\n") + startupText(opens) + QStringLiteral("\n\n") + kept);
}

void tellLanguageDamage(const QString &languageFile)
{
    const XmlLanguageDamage damage = XmlLanguageDamageFound();
    if (!damage.found)
        return;
    if (!damage.opened) {
        tell(startupText(kLanguageUnopenedTitle),
             startupText(kLanguageUnopened).arg(shownPath(languageFile), damage.error));
        return;
    }
    const QString text = startupText(kLanguageDamaged)
                             .arg(shownPath(languageFile))
                             .arg(damage.line)
                             .arg(damage.column)
                             .arg(damage.error)
                             .arg(damage.textsRead);
    tell(startupText(kLanguageTitle), text);
}

namespace {

// What a stuck install's files are now, one line each, named within the
// client's folder.
QString stuckFilesText(const kvdbexport::Installation &inst)
{
    QList<kvdbexport::InstallFile> files;
    if (!kvdbexport::stuckInstallFiles(inst, &files))
        return startupText(kStuckJournalUnreadable);
    const QDir root(inst.folder);
    const auto name = [&root](const QString &path) { return shownPath(QDir::toNativeSeparators(root.relativeFilePath(path))); };
    using State = kvdbexport::InstallFile::State;
    QString text = startupText(kStuckFiles);
    for (int i = 0; i < files.size() && i < kStuckFilesListed; ++i) {
        const kvdbexport::InstallFile &f = files.at(i);
        const QString file = name(f.path);
        QString line;
        switch (f.state) {
        case State::Imported:
            line = startupText(kStuckImported).arg(file, name(f.kept));
            break;
        case State::ImportedCopyLost:
            line = startupText(kStuckCopyLost).arg(file);
            break;
        case State::ImportedNew:
            line = startupText(kStuckImportedNew).arg(file);
            break;
        case State::FromBefore:
            line = startupText(kStuckFromBefore).arg(file);
            break;
        case State::NotThere:
            line = startupText(kStuckNotThere).arg(file);
            break;
        case State::Missing:
            line = startupText(kStuckMissing).arg(file);
            break;
        }
        text += QLatin1Char('\n') + line;
    }
    if (files.size() > kStuckFilesListed)
        text += QLatin1Char('\n') + startupText(kStuckMoreFiles).arg(files.size() - kStuckFilesListed);
    return text;
}

// An install that can be neither completed nor undone: said with its files,
// and the operator may give it up, which keeps its journal aside.
void tellStuckImport(const kvdbexport::StaleImport &stale, const QString &when)
{
    const kvdbexport::Installation inst(stale.folder);
    const QDateTime asideAt = now();
    const QString text = startupText(kImportStuck).arg(when, shownPath(stale.keptAs)) + QStringLiteral("\n\n")
        + stuckFilesText(inst) + QStringLiteral("\n\n")
        + startupText(kStuckSetAsideExplained).arg(shownPath(kvdbexport::stuckJournalAsideName(inst, asideAt)));
    qInfo() << "start-up message:" << startupText(kImportTitle) << text;
    const int answer = ask(startupText(kImportTitle), text,
                           {{ResultConfirmed, startupText(kOkText)}, {kSetStuckAside, startupText(kStuckSetAsideText)}},
                           ResultConfirmed);
    if (answer != kSetStuckAside)
        return;
    if (kvdbexport::setStuckInstallAside(inst, asideAt).isEmpty())
        tell(startupText(kImportTitle), startupText(kStuckNotSetAside).arg(shownPath(stale.keptAs)));
}

} // namespace

void tellStaleImport(const kvdbexport::StaleImport &stale)
{
    if (!stale.found)
        return;
    const QString when = KvDateTime::display(stale.stagedAt, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
    using kvdbexport::InstallRecovery;
    if (stale.install == InstallRecovery::Stuck) {
        tellStuckImport(stale, when);
        return;
    }
    // An install the restart began and could not complete was undone; one
    // stopped before it changed a file was cut short.
    const bool undone = stale.install == InstallRecovery::Undone;
    const bool cutShort = stale.install == InstallRecovery::CutShort;
    const int id = stale.keptAs.isEmpty() ? (undone ? kImportUndone : cutShort ? kImportCutShort : kImportDropped)
                                          : (undone ? kImportUndoneKeptAs : cutShort ? kImportCutShortKeptAs : kImportKeptAs);
    const QString text = stale.keptAs.isEmpty() ? startupText(id).arg(when) : startupText(id).arg(when, shownPath(stale.keptAs));
    tell(startupText(kImportTitle), text);
}

namespace {

DatabaseAnswer askAboutDatabase(const QString &path, const KvDbOpenState &state, bool isBase, const QDateTime &when)
{
    const int reason = state.kind == KvDbOpenState::WrongKey ? kDatabaseWrongKey
        : state.kind == KvDbOpenState::Damaged                ? kDatabaseDamaged
                                                              : kDatabaseUnreadable;
    const QString aside = QFileInfo(kv::datedAsideName(path, when)).fileName();
    const QString text = startupText(reason).arg(shownPath(path), state.detail) + QStringLiteral("\n\n") +
                         startupText(isBase ? kBaseAnswers : kOtherAnswers).arg(aside);
    qInfo() << "database cannot be opened:" << path << state.detail;
    const int answer = ask(startupText(kDatabaseTitle), text,
                           {{int(DatabaseAnswer::Quit), startupText(kQuitText)},
                            {int(DatabaseAnswer::NewDatabase), startupText(kNewDatabaseText)},
                            {int(DatabaseAnswer::RestoreBackup), startupText(kRestoreText)}},
                           int(DatabaseAnswer::Quit));
    // The frame's close button and Escape quit as well.
    if (answer == int(DatabaseAnswer::NewDatabase) || answer == int(DatabaseAnswer::RestoreBackup))
        return DatabaseAnswer(answer);
    return DatabaseAnswer::Quit;
}

// The staged copy of the damaged file from the backup the operator chose;
// empty when none (the reason said).
QString stageBackup(const QString &path, bool isBase, const QString &exeDir)
{
    const QString file = kvdbimport::chooseImportFile(!isBase);
    if (file.isEmpty())
        return QString();
    const kvdbexport::Installation inst(exeDir);
    const bool staged = kvdbimport::isExportFile(file) ? kvdbimport::stageExportFile(file, nullptr, inst)
                                                      : isBase && kvdbimport::stagePlainFile(file, inst);
    if (!staged)
        return QString();
    const QString copy = isBase ? inst.stagedBasePath() : inst.stagedPath(path);
    if (!QFileInfo::exists(copy)) {
        kvdbexport::discardStagedImport(inst);
        tell(startupText(kDatabaseTitle),
             startupText(kBackupWithoutFile).arg(shownPath(file), QFileInfo(path).fileName()));
        return QString();
    }
    return copy;
}

} // namespace

bool settleDatabases(const QString &exeDir, const QString &backupDir, const QString &statusPath)
{
    const QString dbDir = exeDir + QStringLiteral("/sqldatabase");
    for (;;) {
        const ClientDatabase *bad = nullptr;
        KvDbOpenState state;
        for (const ClientDatabase &db : kDatabases) {
            state = DataBaseWrap::getSqlDB(QLatin1String(db.connection))->openState();
            if (state.kind != KvDbOpenState::Readable) {
                bad = &db;
                break;
            }
        }
        if (!bad)
            return true;
        const QString path = dbDir + QLatin1Char('/') + QLatin1String(bad->file);
        const bool isBase = bad == &kDatabases[0];
        // The name the dialog announces is the one the file gets.
        const QDateTime when = now();
        const DatabaseAnswer answer = askAboutDatabase(path, state, isBase, when);
        if (answer == DatabaseAnswer::Quit) {
            qInfo() << "start-up ends, the database is left as it was:" << path;
            return false;
        }
        const QString backup = answer == DatabaseAnswer::RestoreBackup ? stageBackup(path, isBase, exeDir) : QString();
        if (answer == DatabaseAnswer::RestoreBackup && backup.isEmpty())
            continue;

        // The file is closed before it moves; the connections start again
        // once the new file is in place.
        DataBaseWrap::releaseClientConnections(false);
        const QString aside = setDatabaseAside(path, when);
        if (aside.isEmpty()) {
            qWarning() << "cannot keep the database aside:" << path;
            kvdbexport::discardStagedImport(kvdbexport::Installation(exeDir));
            tell(startupText(kDatabaseTitle), startupText(kCannotSetAside).arg(shownPath(path)));
        } else {
            qInfo() << "database kept aside as" << aside;
            // The live views of the window state name the old file's channels.
            if (isBase && QFileInfo::exists(statusPath))
                kv::copyAside(statusPath, when);
            if (!backup.isEmpty()) {
                if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) == 0)
                    setDatabasePermissions(path);
                else
                    qWarning() << "cannot restore" << backup << "as" << path;
                // Only the damaged file comes back from the backup.
                kvdbexport::discardStagedImport(kvdbexport::Installation(exeDir));
            }
        }
        if (prepareDatabases(exeDir, backupDir) != 0)
            return false;
    }
}

void installSettingsWriteNotice()
{
    // Heard on whichever thread wrote: the message is the GUI thread's.
    const auto onGuiThread = [](std::function<void()> call) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    };
    KvAppSettingItemBase::setUnreportedWriteFailure(
        [onGuiThread](const QString &folder) {
            qWarning() << "settings: the file cannot take the changes, said once:" << folder;
            // It stays until the operator closes it: a message shown before
            // that (a picture on a full disk) takes its place for its own
            // time only.
            onGuiThread([folder] {
                if (Model_MsgHelper *m = Msg())
                    m->setStandingMsg(kvwritefolder::settingsHeldText(folder));
            });
        },
        [onGuiThread] {
            // Written after all: the notice is not brought back.
            onGuiThread([] {
                if (Model_MsgHelper *m = Msg())
                    m->setStandingMsg(QString());
            });
        });
}

bool tellSettingsUnwrittenAtEnd()
{
    if (KvAppSettingItemBase::writeSettings())
        return true;
    const QString file = KvAppSettingItemBase::settingsFile();
    if (file.isEmpty())
        return false;
    // Lost as the message says: room that comes back while it is open, or
    // the last write at exit, saves none of them.
    KvAppSettingItemBase::dropHeldChanges();
    tell(startupText(kSettingsUnwrittenTitle),
         startupText(kSettingsUnwrittenAtEnd).arg(shownPath(QFileInfo(file).absolutePath())));
    return false;
}

void tellUnmadeFolders(const KvAppSettings &settings)
{
    QStringList lines;
    for (const KvAppSettings::UnmadeFolder &u : settings.unmadeFolders()) {
        int reason = kFolderRefused;
        switch (u.error) {
        case EROFS:
        case EACCES:
        case EPERM:
            reason = kFolderNotWritable;
            break;
        case ENOSPC:
        case EDQUOT:
            reason = kFolderDiskFull;
            break;
        case EEXIST:
        case ENOTDIR:
            reason = kFolderFileInPlace;
            break;
        default:
            break;
        }
        qWarning() << "start-up: cannot make" << u.path << "errno" << u.error;
        lines << startupText(kFolderNotMade).arg(shownPath(u.path), startupText(reason));
    }
    if (!lines.isEmpty())
        tell(startupText(kFolderNotMadeTitle), lines.join(QStringLiteral("\n\n")));
}

void tellSettingsLostByEarlierRun()
{
    const QString folder = KvAppSettingItemBase::lostByEarlierRun();
    if (folder.isEmpty())
        return;
    KvAppSettingItemBase::forgetLostByEarlierRun();
    tell(startupText(kSettingsUnwrittenTitle), startupText(kSettingsLostByEarlierRun).arg(shownPath(folder)));
}

} // namespace kvstartup
