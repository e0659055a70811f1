#include "KvShellFiles.h"

#include "KvDetachedProcess.h"

#include <QDebug>
#include <QDir>

namespace kvshell {

QStringList runExitScripts(const ExitScripts &e)
{
    QStringList started;
    qDebug() << "face filePath: " << e.faceCacheFolder;
    if (!e.faceCacheFolder.isEmpty() && QDir(e.faceCacheFolder).exists() && !QDir().rmdir(e.faceCacheFolder)) {
        const QString script = e.scriptFolder + QStringLiteral("delfile.sh");
        const QStringList args{QString::number(e.pid), e.faceCacheFolder};
        kv::startDetached(script, args);
        qDebug() << "start:" << script << args;
        started << (QStringList{script} + args).join(QLatin1Char(' '));
    }
    if (e.restart) {
        const QString script = e.scriptFolder + QStringLiteral("v.sh");
        const QStringList args{QString::number(e.pid), e.appName, e.appFolder};
        qDebug() << "appName: " << e.appFolder + QLatin1Char('/') + e.appName;
        kv::startDetached(script, args);
        qDebug() << "start:" << script << args;
        started << (QStringList{script} + args).join(QLatin1Char(' '));
    }
    return started;
}

} // namespace kvshell
