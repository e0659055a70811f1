#pragma once
// Shows a local file in the desktop's file browser: the freedesktop
// FileManager1 ShowItems call on the session bus, or, when no file manager
// answers there, the opener program (xdg-open) on the file's folder. Paths go
// as arguments, never through a shell.
#include <QString>

namespace kv {

enum class RevealRoute {
    FileManager = 1, // ShowItems answered
    Opener,          // the opener program was started on the folder
    Failed,          // neither worked
};

RevealRoute revealFile(const QString &path, const QString &opener = QStringLiteral("xdg-open"));

} // namespace kv
