#pragma once
// The client database export file "base.bin": a Base64 line holding the
// password-sealed header, then the databases, the custom layouts and the
// e-map pictures back to back. Reading, writing and staging live here; the
// general page only asks for folders and passwords.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kvdbexport {

constexpr int kSaltLength = 32;
constexpr int kIvLength = 12;
constexpr int kKeyIterations = 10096;
constexpr int kTagLength = 16;
constexpr char kExportFileName[] = "base.bin";

// What an export holds. A part that is absent has no header entry; a
// present part may be empty (entry with size 0).
struct Part {
    bool present = false;
    QByteArray bytes;
};
struct Picture {
    QString name;
    QByteArray bytes;
};
struct Contents {
    Part base;
    Part alarm;
    Part local;
    Part screen;
    QList<Picture> pictures;
};

// Sizes named by a header text; unnamed parts are 0.
struct HeaderSizes {
    qint64 base = 0;
    qint64 alarm = 0;
    qint64 local = 0;
    qint64 screen = 0;
    struct PictureSize {
        QString name;
        qint64 size = 0;
    };
    QList<PictureSize> pictures;
};

// The files of an installation, all below the folder of the settings file.
struct Installation {
    explicit Installation(const QString &settingsFolder);
    QString folder;
    QString databaseFolder() const;
    QString basePath() const;
    // The alarm and local databases, found without regard to case
    // ("Alarm.db" as the client opens it) or their usual names when absent.
    QString alarmPath() const;
    QString localPath() const;
    QString screenPath() const;
    QString emapFolder() const;
    // Where an import waits for the restart.
    QString stagedBasePath() const;
    QString stagedPath(const QString &target) const;
    QString stagedEmapFolder() const;
};

// Reads the parts: base and alarm always, local when withLocal, the layouts
// and the pictures of E-Map whose names can be carried in the header.
Contents collect(const Installation &inst, bool withLocal);

QString headerText(const Contents &contents);
HeaderSizes parseHeader(const QString &text);
// Whether the parts the header names fit in the bytes after the header line.
bool fitsIn(const HeaderSizes &sizes, quint64 available);

// Letters and digits drawn from the system's secure generator.
QString getRandomString(int length);
// The same bytes in a random order.
QByteArray randomArrangement(QByteArray bytes);

// The Base64 line of the sealed header (no line feed); empty on failure.
QByteArray sealHeader(const QString &header, const QString &password, const QByteArray &salt, const QByteArray &iv);

enum class OpenResult {
    Ok,
    BadLine,       // empty or not Base64 (text 2264)
    WrongPassword, // too short to hold a tag or the tag does not verify (text 853)
};
OpenResult openHeader(const QByteArray &line, const QString &password, QString *header);

// Writes "base.bin" into the folder; false when it cannot be written (a
// partly written file is not left behind), with the system's reason in
// `error` when given.
bool writeExport(const QString &filePath, const Contents &contents, const QString &password,
                 QString *error = nullptr);

// Whether the file is a base database of this client: it opens with the
// client's database key, passes SQLite's integrity check and holds the
// device, group, channel and user tables. The file is only read; `detail`
// gets what the driver or SQLite said.
enum class BaseCheck {
    Good = 1,
    NotDatabase,    // shorter than one page of a keyed database, and not SQLite's
    Unencrypted,    // an SQLite database without a key ("SQLite format 3")
    // Its first page does not open with the key: a database of another key,
    // or bytes that are no database at all (the two look alike).
    OtherKey,
    Damaged,        // the key opens its first page, but pages or the integrity check fail
    NoClientTables, // a sound database without the client's tables
    Unopened,       // the file cannot be opened at all
};
BaseCheck checkBaseDatabase(const QString &path, QString *detail = nullptr);

enum class ImportResult {
    Staged,
    Unreadable,        // missing or unreadable file
    BadLine,           // text 2264
    WrongPassword,     // text 853
    Truncated,         // the file is shorter than its header says: text 2264
    StageFailed,       // a staged file could not be written: nothing kept
    // The base database is not one this client can use (checkBaseDatabase).
    NoDatabase,
    UnencryptedDatabase,
    OtherKeyDatabase,
    DamagedDatabase,
    NotClientDatabase, // without the client's tables
    // An install that a restart began is neither completed nor undone: its
    // staged files are what the next start needs to settle it.
    InstallUnsettled,
};
// Whether an install a restart began is still to be completed or undone
// (its journal is there): no import may stage anything until it is.
bool installUnsettled(const Installation &inst);

// What can be judged of an export file without its password: that it
// opens and begins with a Base64 line (Staged when it does). `detail` gets
// the system's reason for an unreadable file.
ImportResult judgeExportFile(const QString &filePath, QString *detail = nullptr);

// Checks the whole file against its header and its base database with
// checkBaseDatabase, then stages every part beside its target for the
// restart; the live files are not touched, and a refused file leaves what
// waited before it. `detail` gets the reason of a failure.
ImportResult importExport(const QString &filePath, const QString &password, const Installation &inst,
                          QString *detail = nullptr);

// Stages a plain base database that checkBaseDatabase accepts. A staged
// import that still waits (from this run) is replaced whole, its other parts
// with it; a refused file leaves it waiting.
ImportResult stagePlainDatabase(const QString &dbFile, const Installation &inst, QString *detail = nullptr);

// Whether an import of this run staged what waits: only that one is
// installed at this run's restart.
bool importStagedThisRun();

// Drops everything that waits for the restart: an import that was taken
// in at once instead (a start that restores a damaged database).
void discardStagedImport(const Installation &inst);

// How the start found an install that the last run's restart began.
enum class InstallRecovery {
    None,      // none was under way
    Completed, // it was completed: the imported files are in use
    Undone,    // it was undone: the files in use before stay, whole
    Stuck,     // it can be neither completed nor undone: its journal stays
    // It was stopped (a kill, a power loss) before it changed any file in
    // use: what it was to install waits as from a restart that never came.
    CutShort,
};
// Completes the install a kill interrupted, or undoes it when it cannot be
// completed, or one that had begun to be undone.
InstallRecovery recoverInterruptedInstall(const Installation &inst);

// At start nothing staged can be this run's: what waits was left by a run
// whose restart did not come (a kill, a crash, a failed install). It is not
// installed; the staged base database is kept aside under a dated name, the
// other staged parts are removed. An install the restart began is settled
// first.
struct StaleImport {
    bool found = false;
    QDateTime stagedAt; // when the import was staged
    QString keptAs;     // the staged base database's new name, if it had one;
                        // the journal of an install that is stuck
    InstallRecovery install = InstallRecovery::None;
    QString folder; // the installation's folder
};
StaleImport setStaleImportAside(const Installation &inst, const QDateTime &now);

// A file the journal of a stuck install swaps, as it stands now.
struct InstallFile {
    enum class State {
        Imported,         // the imported file is in use; `kept` holds the one from before it
        ImportedCopyLost, // the imported file is in use; no copy of the one from before is left
        ImportedNew,      // the imported file is in use; there was none before it
        FromBefore,       // the file from before the install is in use
        NotThere,         // there was none before it, and the imported one is not installed
        Missing,          // neither is there
    };
    QString path; // the file in use
    QString kept; // the copy of the one from before it
    State state = State::Missing;
};
// The files of a stuck install, in the journal's order; false when its
// journal cannot be read.
bool stuckInstallFiles(const Installation &inst, QList<InstallFile> *files);
// The name setStuckInstallAside gives the journal at `when`.
QString stuckJournalAsideName(const Installation &inst, const QDateTime &when);
// Gives up a stuck install: its journal, and the staged parts it did not
// install, are kept under their names dated `when`, so that no start tries
// it again and an import can be staged; the files in use stay as they are
// and nothing is removed. The journal's new name; empty when it could not
// be moved (then nothing changed).
QString setStuckInstallAside(const Installation &inst, const QDateTime &when);

// At the restart, after the connections are released: installs everything
// an import staged, all or none. A copy of each file it replaces is kept
// beside the base database (oldbase.db, oldAlarm.db, oldLocal.db,
// oldscreen.xml, the folder oldE-Map), the copies of an earlier install
// moving to their dated names. A journal written before the first change
// lets the next start complete or undo an install that a kill interrupted.
// True when the import is in place. The import of this run is then used
// up: the next restart of the run installs only what a later import stages.
bool installStagedImport(const QString &settingsFolder);

// Whether anything waits for the restart.
bool anythingStaged(const Installation &inst);
// The copies the install of what waits keeps: files, and the folder of the
// pictures it replaces.
QStringList filesKeptByInstall(const Installation &inst);

// Called after each step of an install that a later start must find
// completed or undone (a test stops the process there); steps count from 1.
using InstallStepHook = void (*)(int step);
void setInstallStepHook(InstallStepHook hook);

// A picture name that stays inside E-Map.
bool isSafePictureName(const QString &name);

} // namespace kvdbexport
