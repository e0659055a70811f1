#pragma once
#include <QString>
#include <QStringList>

namespace kvshell {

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
