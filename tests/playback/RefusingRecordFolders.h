#pragma once
// Record folders a clip cannot be started in, each made real under a folder
// of its own inside the case's mount namespace (KV_RUN_IN_MOUNT_NAMESPACE):
// a small tmpfs filled up, the same made read-only, and a file where the
// folder should be. With the text the client names such a folder by.
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <vector>

namespace pbtest {

struct RefusingRecordFolder {
    const char *name;
    // Makes the record folder under `root` unusable; returns that folder
    // (empty when it could not be made so).
    std::function<QString(const QString &root)> spoil;
    int text;
};

inline std::vector<RefusingRecordFolder> refusingRecordFolders()
{
    return {
        {"full",
         [](const QString &root) {
             const QString disk = root + QStringLiteral("/disk");
             return kvtest::mountSmallDisk(disk, 16LL << 20) && kvtest::fillDisk(disk, 1LL << 20)
                        ? disk + QStringLiteral("/video")
                        : QString();
         },
         kvwritefolder::kRecordingDiskFull},
        {"read_only",
         [](const QString &root) {
             const QString disk = root + QStringLiteral("/disk");
             return kvtest::mountSmallDisk(disk, 16LL << 20) && kvtest::setDiskReadOnly(disk, true)
                        ? disk + QStringLiteral("/video")
                        : QString();
         },
         kvwritefolder::kRecordingNotWritable},
        {"not_a_folder",
         [](const QString &root) {
             const QString blocked = root + QStringLiteral("/blocked");
             QFile file(blocked);
             return file.open(QIODevice::WriteOnly) && file.write("x") == 1 ? blocked : QString();
         },
         kvwritefolder::kRecordingNoFolder},
    };
}

// `c`'s folder below `root`, in a folder of the case's own name.
inline QString spoiledRecordFolder(const RefusingRecordFolder &c, const QString &root)
{
    const QString own = root + QLatin1Char('/') + QLatin1String(c.name);
    return QDir().mkpath(own) ? c.spoil(own) : QString();
}

// Undoes what keeps `root`'s case folders from being removed.
inline void releaseRecordFolders(const QString &root)
{
    for (const RefusingRecordFolder &c : refusingRecordFolders())
        kvtest::setDiskReadOnly(root + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral("/disk"), false);
}

} // namespace pbtest
