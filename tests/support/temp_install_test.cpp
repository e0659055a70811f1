// A test install of the client: the program and its data files are its own
// copies, its shared libraries are the build's. Groups make such installs
// side by side, sixteen at once on a large CI machine: a copy of a debug
// build's libraries in each (about a gigabyte) filled the disk, and the
// clients and X servers of the groups after it could not start.
#include "KvTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

bool isLibraryName(const QString &name)
{
    return name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."));
}

TEST(TempInstall, holds_the_client_in_a_few_megabytes_beside_the_builds_libraries)
{
    ASSERT_FALSE(kvtest::programDir().isEmpty()) << "KV_PROGRAM_DIR";
    kvtest::TempInstall install(true);
    ASSERT_TRUE(install.isValid());
    ASSERT_TRUE(QFileInfo(install.programPath()).isExecutable());

    QStringList built;
    for (const QFileInfo &fi : QDir(kvtest::programDir()).entryInfoList(QDir::Files))
        if (isLibraryName(fi.fileName()))
            built << fi.fileName();
    ASSERT_FALSE(built.isEmpty()) << "the build's libraries sit beside the program";

    qint64 ownBytes = 0;
    QDirIterator it(install.appDir(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink()) {
            EXPECT_TRUE(fi.exists()) << "a link to nothing: " << fi.fileName().toStdString();
            continue;
        }
        ownBytes += fi.size();
    }
    for (const QString &name : built) {
        const QFileInfo there(install.appDir() + QLatin1Char('/') + name);
        EXPECT_TRUE(there.exists()) << name.toStdString();
        EXPECT_TRUE(there.isSymLink()) << name.toStdString() << " was copied";
    }
    EXPECT_LT(ownBytes, 100ll * 1024 * 1024) << "the install's own files take " << ownBytes / (1024 * 1024) << " MB";
}

} // namespace
