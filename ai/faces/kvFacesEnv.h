#pragma once
// What the face library pages ask of the rest of the client: messages, the
// shared busy indicator, the devices of the device model and the modal
// windows they open. Tests replace single members to drive the pages
// without modal windows.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceIteminfo;
class KvApplyToDeviceModel;
class QWidget;

namespace kvfaces {

struct Env {
    // A notice of 3000 ms; success picks the success look.
    std::function<void(const QString &text, bool success)> message;
    // A success notice naming a written file as a link to it (empty: a
    // plain success notice).
    std::function<void(const QString &path)> fileMessage;
    // The shared busy indicator (it runs its own event loop in the client).
    std::function<void(QWidget *over, int seconds)> startWait;
    std::function<void()> stopWait;
    // Every configured device, in ascending device id.
    std::function<QList<DeviceIteminfo *>()> devices;
    // Registers a window with the main window's top-level list (or removes it).
    std::function<void(QWidget *window, bool add)> topWindow;
    // The folder chooser of the folder import and template copy; empty: none.
    std::function<QString(const QString &start)> chooseFolder;
    // The folder of the program (where the import template lies).
    std::function<QString()> programFolder;
};

// The environment in use (the client's own unless a test installed one).
const Env &env();
// The main window's list of windows it keeps above its video views; the
// client's topWindow hands each window to it. Installed at start-up.
void setTopWindowRegistrar(std::function<void(QWidget *window, bool add)> registrar);
// Tests: replaces the environment; null restores the client's.
void setEnv(const Env *replacement);

// Shortcuts.
void notice(int textId, bool success = false);
void fileNotice(const QString &path);
void startWait(QWidget *over, int seconds);
void stopWait();

// The shared apply-to-devices model (installed in the registry on first use).
KvApplyToDeviceModel *applyModel();

// The shared last-used folder of the file dialogs.
QString lastFolder();
void setLastFolder(const QString &folder);
// The database files chosen for an upload: the client's file dialog for
// existing files named "*.db", opened in the last folder; empty on cancel.
QStringList chooseDatabaseFiles();

} // namespace kvfaces
