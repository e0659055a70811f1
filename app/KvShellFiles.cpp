#include "KvShellFiles.h"

#include "KvClock.h"
#include "KvDetachedProcess.h"
#include "KvFileAside.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace kvshell {

bool installImportedDatabase(const QString &folder, bool ofThisRun)
{
    const QDir dir(folder);
    const QString base = dir.filePath(QStringLiteral("base.db"));
    const QString fresh = dir.filePath(QStringLiteral("newbase.db"));
    const QString old = dir.filePath(QStringLiteral("oldbase.db"));
    // A restart with nothing to install leaves oldbase.db: it may be the
    // only copy of the operator's database from before the last import.
    if (!ofThisRun || !QFile::exists(fresh))
        return false;
    // The copy an earlier install kept is never deleted: it moves to its
    // dated name beside it.
    if (QFile::exists(old) &&
        kv::moveAside(old, QDateTime::fromMSecsSinceEpoch(kv::clock().wallMs())).isEmpty()) {
        qWarning() << "database install: cannot keep the earlier copy" << old << "- nothing is installed";
        return false;
    }
    // The previous database is copied aside first and rename(2) replaces
    // base.db in one step: a failed or interrupted install never leaves the
    // folder without base.db, which the next start would make afresh from
    // the empty template, losing every device.
    if (QFile::exists(base) && !QFile::copy(base, old)) {
        qWarning() << "database install: cannot keep the previous database as" << old;
        return false;
    }
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(base).constData()) != 0) {
        qWarning() << "database install: cannot install" << fresh << "- the previous database stays";
        return false;
    }
    return true;
}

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
