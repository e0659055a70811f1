#pragma once
// Record folders a clip cannot be started in, each made real under a folder
// of its own inside the case's mount namespace (KV_RUN_IN_MOUNT_NAMESPACE):
// a small tmpfs filled up, the same made read-only, and a file where the
// folder should be. With the text the client names such a folder by.
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

// Tries a clip in each refusing record folder below `root`, with saved
// paths shown and hidden: `ini`'s record folders (of local and of device
// recordings) are set to the case's folder, the message shown last is
// cleared, and tryClip(c, folder) starts the clip and checks what it told;
// afterBoth(c, folder) runs when both tries of a case are done. A fatal
// failure (a folder that could not be spoiled, or one of tryClip's) ends
// the loop: callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void tryClipsInRefusingFolders(
    QSettings *ini, const QString &root,
    const std::function<void(const RefusingRecordFolder &c, const QString &folder)> &tryClip,
    const std::function<void(const RefusingRecordFolder &c, const QString &folder)> &afterBoth)
{
    for (const RefusingRecordFolder &c : refusingRecordFolders()) {
        const QString folder = spoiledRecordFolder(c, root);
        ASSERT_FALSE(folder.isEmpty()) << c.name;
        for (const char *key : {"file/video", "file-device/video"})
            ini->setValue(QLatin1String(key), folder);
        for (bool showPath : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (showPath ? ", paths shown" : ", paths hidden"));
            ini->setValue(QStringLiteral("gen/showsavepath"), showPath);
            if (Msg()->popup())
                Msg()->popup()->textLabel()->clear();
            tryClip(c, folder);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        afterBoth(c, folder);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Undoes what keeps `root`'s case folders from being removed.
inline void releaseRecordFolders(const QString &root)
{
    for (const RefusingRecordFolder &c : refusingRecordFolders())
        kvtest::setDiskReadOnly(root + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral("/disk"), false);
}

} // namespace pbtest
