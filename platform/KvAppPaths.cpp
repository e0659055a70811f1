#include "KvAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>

namespace kv {
namespace {
QMutex g_mutex;
QString g_dir;
QString g_file;
} // namespace

QString appDir()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_dir.isEmpty())
            return g_dir;
    }
    return QCoreApplication::applicationDirPath();
}

QString appFilePath()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_file.isEmpty())
            return g_file;
    }
    return QCoreApplication::applicationFilePath();
}

void setAppDirOverride(const QString &dir, const QString &filePath)
{
    QMutexLocker lock(&g_mutex);
    g_dir = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
    g_file = filePath;
    if (!g_dir.isEmpty() && g_file.isEmpty())
        g_file = g_dir + QLatin1String("/") + QCoreApplication::applicationName();
}

} // namespace kv
