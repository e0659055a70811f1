#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class KvAppSettings;
class Model_ServiceLocator;

// The decisions main() takes on its way up, kept apart from main() so that
// each can be checked on its own.
namespace kvstartup {

// "x:<scale>": only exactly one argument with a colon counts. The scale is
// applied when, read as a single-precision number, it is above 1.1 or from
// 0.1 to 0.8; the text is then used as written.
struct ScaleArgument {
    bool apply = false;
    QString text;
    double value = 0.0;
};
ScaleArgument parseScaleArgument(const QStringList &argumentsAfterProgram);

// The three switches of the debug switch file; all off when it is missing.
struct DebugSwitches {
    bool fileFound = false;
    bool debug = false;
    bool info = false;
    bool warning = false;
};
DebugSwitches readDebugSwitches(const QString &path);

// The web engine (Chromium) refuses to start as root inside its sandbox and
// ends the process. As other Chromium-based programs do, a client that runs
// as root switches the sandbox off ("QTWEBENGINE_DISABLE_SANDBOX"), unless
// the environment already decides; true when the switch was set here.
bool allowWebEngineAsRoot(bool runsAsRoot);

// The language file, its code and the Qt translation for a language bit.
struct LanguageChoice {
    QString code;
    QString file;          // relative to the executable folder, begins with "/Language/"
    QString qtTranslation; // relative to the executable folder, or empty
};
// An edition may ship a language file of its own beside the plain one:
// "<language>_<EDITION>.xml" in the language folder of executableDir (when
// given), the edition string in capitals. It is taken when it is there.
LanguageChoice chooseLanguage(uint languageBit, const KvAppSettings &editions,
                              const QString &executableDir = QString());

// The JSON texts of network parameters handed to the device libraries.
QList<QByteArray> networkParameters(bool mirad, const QString &p2pDirectory, bool hardwareDecoding,
                                    int gpuNumber, const QString &cacheDirectory);

// A database file is read and written by its owner only.
void setDatabasePermissions(const QString &path);

// Creates the database folder and copies missing databases from their
// templates (owner-only permissions), merging a backup "base.db" into a new
// one. Hands each file to its connection. Returns 0, or -1 when a template
// cannot be copied.
int prepareDatabases(const QString &executableDir, const QString &backupDir);

// The subsystems' services, the user registry and the accounts, installed in
// this order once the registry exists; each later installer only adds to
// what an earlier one set.
void installUserServices(Model_ServiceLocator &services);

} // namespace kvstartup

// Once-flags of the device library release: 0 while a library is initialised.
extern unsigned char s_global_init_lib;
extern unsigned char s_global_onvif_init_lib;
// Releases the player, the network SDK and the ONVIF adapter, each at most once.
void kvReleaseDeviceLibraries();
// The handler registered at exit: releases the player and the network SDK
// when s_global_init_lib says no orderly shutdown did.
void kvExitGuard();
