#pragma once
#include <QString>

namespace kv {

// Folder of the running executable. Everything the client installs beside
// itself (templates, language files, scripts, settings) is found from here.
// Tests point it at a temporary folder laid out like an installation.
QString appDir();
QString appFilePath();
void setAppDirOverride(const QString &dir, const QString &filePath = QString());

} // namespace kv
