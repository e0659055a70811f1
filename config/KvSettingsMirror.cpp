#include "KvSettingsMirror.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {
QString inFolder(const QString &dir, const QString &name)
{
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}
} // namespace

bool mirrorFilePair(const QString &first, const QString &second)
{
    const bool haveFirst = QFileInfo::exists(first);
    const bool haveSecond = QFileInfo::exists(second);
    if (haveFirst == haveSecond)
        return true;
    const QString &from = haveFirst ? first : second;
    const QString &to = haveFirst ? second : first;
    if (QFile::copy(from, to))
        return true;
    // QFile::copy never replaces an existing file; a native copy that broke
    // off half-way may leave a partial target, which must not pass for a copy.
    if (QFileInfo::exists(to))
        QFile::remove(to);
    return false;
}

bool mirrorSettingsFiles(const QString &dir, const QString &programName, bool settings)
{
    const QString settingsFile = inFolder(dir, programName.toLower() + QStringLiteral(".ini"));
    const QString settingsCopy = inFolder(dir, programName + QStringLiteral("Ex.ini"));
    const QString databaseFile = inFolder(dir, programName + QStringLiteral(".db"));
    const QString databaseCopy = inFolder(dir, programName + QStringLiteral("Ex.db"));
    const bool settingsOk = !settings || mirrorFilePair(settingsFile, settingsCopy);
    const bool databaseOk = mirrorFilePair(databaseFile, databaseCopy);
    return settingsOk && databaseOk;
}

} // namespace kv
