#pragma once
// Full disks for tests: the test runs again, alone, in a private mount
// namespace (unshare -rm) with a temporary folder (TMPDIR) of its own, where it may mount small
// tmpfs file systems that nobody else sees and that vanish with it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kvtest {

// True in the run inside the namespace.
bool insideMountNamespace();

struct NamespaceRun {
    bool available = false; // false: namespaces are refused here (output says why)
    int exitCode = -1;
    bool passed = false;    // the inner run reported its one test passed
    bool skipped = false;   // the inner run skipped its one test (output says why)
    QString output;
};
// Runs the current test of this program again inside a private mount
// namespace and waits for it (at most waitMs). With `network`, inside a
// private network namespace too, its loopback up (unshare -rmn): the test may
// bind any port there, 53 included.
NamespaceRun runCurrentTestInMountNamespace(int waitMs = 120000, bool network = false);

// Inside the namespace: mounts a tmpfs of `bytes` at `folder` (created).
bool mountSmallDisk(const QString &folder, qint64 bytes, QString *error = nullptr);
// Inside the namespace: mounts the file or folder `source` over `target`
// (mount --bind), as the system's table of disks (/etc/fstab) of a test, or
// a folder of the same disk mounted on a mount point.
bool bindOver(const QString &source, const QString &target, QString *error = nullptr);
// Inside the namespace: a table of disks (/etc/fstab) naming each of
// `mountPoints` as the mount point of a removable disk, bound over the
// system's one; the file is written to `file`.
bool useFstab(const QString &file, const QStringList &mountPoints, QString *error = nullptr);
// Inside the namespace: the folder a desktop mounts this account's removable
// disks in, /run/media/<account> (made), on a tmpfs mounted at /run, so that
// /run/media lies on a disk mounted above it, as /media lies on the system
// disk; empty when it cannot be made.
QString removableDisksFolder(QString *error = nullptr);
// Inside the namespace: makes the disk mounted at `folder` read-only, or
// writable again.
bool setDiskReadOnly(const QString &folder, bool readOnly, QString *error = nullptr);
// Free bytes of the file system of `folder` for an unprivileged writer; -1
// when unknown.
qint64 freeBytes(const QString &folder);
// Fills the file system of `folder` with the file `<folder>/.filler` until at
// most `leftBytes` are free; false when it cannot.
bool fillDisk(const QString &folder, qint64 leftBytes);
// The bytes of the file at `path` (empty when it cannot be read): what a
// test of a disk that refused a write compares with the file before.
QByteArray fileBytes(const QString &path);

} // namespace kvtest

// The body of a test that needs small disks: outside the namespace it runs
// the test again inside and reports that run; inside it goes on.
#define KV_RUN_IN_MOUNT_NAMESPACE() KV_RUN_IN_NAMESPACE_WITH_NETWORK(false)
// The same inside a private network namespace too (its own name server).
#define KV_RUN_IN_MOUNT_AND_NETWORK_NAMESPACE() KV_RUN_IN_NAMESPACE_WITH_NETWORK(true)
#define KV_RUN_IN_NAMESPACE_WITH_NETWORK(network)                                                                     \
    do {                                                                                                             \
        if (!kvtest::insideMountNamespace()) {                                                                       \
            const kvtest::NamespaceRun run_ = kvtest::runCurrentTestInMountNamespace(120000, network);               \
            if (!run_.available)                                                                                     \
                GTEST_SKIP() << "no private mount namespace here: " << run_.output.toStdString();                    \
            if (run_.skipped)                                                                                        \
                GTEST_SKIP() << "skipped inside the namespace: " << run_.output.toStdString();                       \
            EXPECT_EQ(run_.exitCode, 0) << run_.output.toStdString();                                                \
            EXPECT_TRUE(run_.passed) << run_.output.toStdString();                                                   \
            return;                                                                                                  \
        }                                                                                                            \
    } while (0)
