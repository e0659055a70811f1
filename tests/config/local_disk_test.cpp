// KvLocalDiskInfo: figures of a tmpfs of known size mounted by the test
// (root only), the statvfs figures of Debian's python3 as referee elsewhere,
// missing folders, and the folder whose volume is asked.
#include "KvLocalDiskInfo.h"
#include "KvTestSupport.h"

#include <QMutex>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr quint64 kMiB = 1024 * 1024;

// Lines come from the disk worker's thread too.
QMutex g_debugMutex;
QStringList g_debugLines;
void captureDebug(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_debugMutex);
    g_debugLines << text;
}

struct DebugCapture {
    DebugCapture()
    {
        {
            QMutexLocker lock(&g_debugMutex);
            g_debugLines.clear();
        }
        m_old = qInstallMessageHandler(captureDebug);
    }
    ~DebugCapture() { qInstallMessageHandler(m_old); }
    bool saw(const QString &text) const
    {
        QMutexLocker lock(&g_debugMutex);
        for (const QString &l : g_debugLines)
            if (l.contains(text))
                return true;
        return false;
    }
    QtMessageHandler m_old;
};

const char kFailureLine[] = "ERROR: Call to GetDiskFreeSpaceEx() failed.";

// A tmpfs of sizeBytes mounted on a temporary folder; skipped without root.
class Tmpfs {
public:
    explicit Tmpfs(quint64 sizeBytes)
    {
        if (geteuid() != 0) {
            m_reason = "mounting a tmpfs needs root";
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(sizeBytes);
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = "the system refused to mount a tmpfs";
            return;
        }
        m_mounted = true;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const char *reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    const char *m_reason = "";
};

bool fill(const QString &path, quint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(int(bytes), 'x')) == qint64(bytes);
}

// os.statvfs of Debian's python3: free blocks, available blocks, total, in bytes.
QList<quint64> referee(const QString &path)
{
    QProcess p;
    p.start(kvtest::systemPython(),
            {"-c", "import os,sys;s=os.statvfs(sys.argv[1]);print(s.f_bfree*s.f_frsize,s.f_bavail*s.f_frsize,"
                   "s.f_blocks*s.f_frsize)",
             path});
    if (!p.waitForFinished(kvtest::deadlineMs(10000)))
        return {};
    QList<quint64> out;
    for (const QByteArray &v : p.readAllStandardOutput().trimmed().split(' '))
        out << v.toULongLong();
    return out;
}

TEST(LocalDiskInfo, tmpfs_with_one_and_a_half_mebibytes_free_reports_one)
{
    Tmpfs fs(4 * kMiB);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason() << "; the statvfs referee case covers the figures";
    ASSERT_TRUE(fill(fs.path() + "/used", 4 * kMiB - 3 * kMiB / 2));
    KvLocalDiskInfo info;
    EXPECT_EQ(info.getDiskFreeSpace(fs.path()), 1u);
    quint64 total = 0, free = 0;
    ASSERT_TRUE(info.getDiskSizeInfo(fs.path() + "/video", total, free));
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(free, 1u);
}

TEST(LocalDiskInfo, record_folder_on_a_mounted_disk_reports_that_disk_not_the_root_volume)
{
    // A disk mounted two levels down, as below /media/<user>/: the folder
    // is asked itself, not the path cut before its second slash.
    Tmpfs fs(8 * kMiB);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason();
    KvLocalDiskInfo info;
    quint64 total = 0, free = 0;
    ASSERT_TRUE(QDir().mkpath(fs.path() + "/video"));
    ASSERT_TRUE(info.getDiskSizeInfo(fs.path() + "/video", total, free));
    EXPECT_EQ(total, 8u);
    // A record folder not made yet is asked through the mounted disk too.
    ASSERT_TRUE(info.getDiskSizeInfo(fs.path() + "/not/yet", total, free));
    EXPECT_EQ(total, 8u);
}

TEST(LocalDiskInfo, figures_match_statvfs_of_python)
{
    QTemporaryDir dir;
    const QList<quint64> ref = referee(dir.path());
    ASSERT_EQ(ref.size(), 3);
    KvLocalDiskInfo info;
    quint64 total = 0, free = 0;
    ASSERT_TRUE(info.getDiskSizeInfo(dir.path(), total, free));
    EXPECT_EQ(total, ref[2] / kMiB);
    // Free space moves with other work on the machine: allow 64 MiB.
    EXPECT_NEAR(double(free), double(ref[1] / kMiB), 64.0);
    EXPECT_NEAR(double(info.getDiskFreeSpace(dir.path())), double(ref[0] / kMiB), 64.0);
}

TEST(LocalDiskInfo, missing_folder_gives_zero_and_the_debug_line)
{
    QTemporaryDir dir;
    DebugCapture capture;
    KvLocalDiskInfo info;
    EXPECT_EQ(info.getDiskFreeSpace(dir.path() + "/missing"), 0u);
    EXPECT_TRUE(capture.saw(kFailureLine));
}

TEST(LocalDiskInfo, size_query_of_an_unaskable_path_leaves_the_outputs)
{
    DebugCapture capture;
    KvLocalDiskInfo info;
    quint64 total = 7, free = 9;
    // No second slash: used whole, and it does not exist.
    EXPECT_FALSE(info.getDiskSizeInfo("/kv-no-such-volume", total, free));
    EXPECT_EQ(total, 7u);
    EXPECT_EQ(free, 9u);
    EXPECT_TRUE(capture.saw(kFailureLine));
}

TEST(LocalDiskInfo, probe_path_cases)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/a"));
    struct Case {
        QString path;
        QString probe;
    } cases[] = {
        {"/data", "/data"},                                  // no second slash: whole
        {dir.path() + "/a", dir.path() + "/a"},              // existing folder itself
        {dir.path() + "/a/b/c", dir.path() + "/a"},          // nearest existing ancestor
        {dir.path() + "/a/", dir.path() + "/a"},             // trailing slash
    };
    for (const Case &c : cases)
        EXPECT_EQ(KvLocalDiskInfo::volumeProbePath(c.path), c.probe) << c.path.toStdString();
}

TEST(LocalDiskInfo, instance_is_one_object)
{
    EXPECT_EQ(KvLocalDiskInfo::instance(), KvLocalDiskInfo::instance());
    EXPECT_NE(KvLocalDiskInfo::instance(), nullptr);
}

} // namespace
