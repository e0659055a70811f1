#include "KvFolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kv {

bool canWriteInto(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(dir)) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            return false;
        dir = up;
    }
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(dir + QStringLiteral("/.kv-write-probe-XXXXXX"));
    return probe.open();
}

} // namespace kv
