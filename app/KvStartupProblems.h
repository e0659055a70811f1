#pragma once
// What start-up finds wrong with the files it reads, and says before the
// login: a settings file or a window state that cannot be read whole, a
// damaged language file, an import whose restart never came, and a database
// that is damaged or sealed with another key. A start never runs on a
// database it cannot read and never writes over what it did not read. And
// the settings that the settings file cannot take while the client runs and
// at its end.
#include "KvDbExportFile.h"
#include "Widget_DialogBase.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class KvAppSettings;
class QLabel;
class QPushButton;

// The frame's content of a start-up message: the text, wrapped at a width
// that a 1280 x 800 screen holds, and one button per answer.
class KvStartupNotice : public Widget_DialogBase {
    Q_OBJECT
public:
    // Each answer is a result code and the button's text.
    KvStartupNotice(const QString &text, const QList<QPair<int, QString>> &answers, QWidget *parent = nullptr);
    ~KvStartupNotice() override;

    QLabel *textLabel() const { return m_text; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    // The result code that Escape gives in the frame the notice filters the
    // events of; 0, the default, leaves Escape without effect.
    void setEscapeAnswer(int code) { m_escapeAnswer = code; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_escapeAnswer = 0;
    QLabel *m_text = nullptr;
    QList<QPushButton *> m_buttons;
};

namespace kvstartup {

// An INI file of the client (the settings, the window state) as start-up
// found it, before anything could write it.
struct IniFileState {
    QString path;
    bool damaged = false;
    int badLine = 0; // the first line that is not a setting; 0 when it could not be opened
    QString keptAs;  // the damaged file's copy
    int cutLine = 0; // the window state cut off: the line it breaks off in
};
// Checks such a file. One that QSettings cannot read whole is copied aside
// under a dated name at once, before it is written again with only what
// could be read. A lock file that a killed write left is removed: no other
// client runs now, and QSettings would wait half a minute for it.
IniFileState checkIniFile(const QString &path, const QDateTime &now);
// The window state likewise, and one cut off, which QSettings reads without
// a fault, is damaged too.
IniFileState checkWindowStateFile(const QString &path, const QDateTime &now);

// The texts of start-up's messages, which must be readable even when the
// language file is the damaged one: the loaded table's text, else the
// English built into the program.
QString startupText(int id);

// Each says its finding in a message the operator answers with OK; nothing
// when there is nothing to say. An install that can be neither completed
// nor undone is said with the files it swaps, and may also be set aside.
void tellSettingsDamage(const IniFileState &settings, const QString &edition, bool completeVersion);
void tellWindowStateDamage(const IniFileState &windowState);
void tellLanguageDamage(const QString &languageFile);
void tellStaleImport(const kvdbexport::StaleImport &stale);

// The answers to a database that cannot be opened.
enum class DatabaseAnswer { Quit = 10, NewDatabase, RestoreBackup };

// Settles the databases that prepareDatabases handed to their connections:
// while one did not open whole, the operator hears which file and why and
// answers: quit (nothing changes), a new database (the old file kept aside
// under a dated name), or a backup from an export. True when every database
// is readable, false when the client is to end.
bool settleDatabases(const QString &executableDir, const QString &backupDir, const QString &statusPath);

// The settings file's own writes (at the event-loop turn after a change and
// at the end) that the file cannot take: the first since the file last took
// the changes is said in a message that stays, naming the folder and that
// the changes apply and are written when there is room.
void installSettingsWriteNotice();
// After the event loop: the changes written now, or, when the file still
// cannot take them, dropped and said in a message the operator answers with
// OK (the folder, and that the changes are lost at this end). True when
// written.
bool tellSettingsUnwrittenAtEnd();
// At start, once the texts are loaded: the run before ended (killed) with
// changes its settings file never took, after the operator had heard they
// were held; said in a message the operator answers with OK.
void tellSettingsLostByEarlierRun();
// At start, once the texts are loaded: the folders of the client's files
// that could not be made (KvAppSettings::unmadeFolders), each with why.
void tellUnmadeFolders(const KvAppSettings &settings);

} // namespace kvstartup
