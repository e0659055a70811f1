#pragma once
#include <QString>
#include <QStringList>

namespace kvshell {

// Installs an imported device database ("newbase.db") in the folder as
// "base.db", keeping the replaced one as "oldbase.db"; an "oldbase.db" that
// an earlier install kept moves to its dated name. The new file replaces
// the old by one atomic rename, so whatever fails, a usable "base.db" stays.
// True when the database was swapped. With ofThisRun false no import of
// this run waits: nothing changes, and a "newbase.db" that an earlier run
// left is not installed.
bool installImportedDatabase(const QString &folder, bool ofThisRun = true);

// What runs when the main window is destroyed: the face-picture cache that
// cannot be removed now (it is not empty) goes to "delfile.sh"; a logout or
// restart starts "v.sh". Returns the programs started, each as
// "<script> <args...>", for the log.
struct ExitScripts {
    QString scriptFolder; // ends with "/"
    QString faceCacheFolder;
    bool restart = false;
    qint64 pid = 0;
    QString appName;
    QString appFolder;
};
QStringList runExitScripts(const ExitScripts &e);

} // namespace kvshell
