#pragma once
// A file written while the writer is killed (SIGKILL) at a moment nobody
// chose: a child process writes it again and again and is killed once it has
// replaced the file at least once, so the kill falls somewhere in a later
// write. After every kill the file is judged as it is on disk.
#include "KvTestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// `write(i)` is the child's i-th write; `whole` says whether the bytes found
// after a kill are acceptable. Empty when every round held, else what failed.
inline QString killDuringWrites(const QString &path, int rounds, const std::function<void(int)> &write,
                                const std::function<bool(const QByteArray &)> &whole)
{
    constexpr int kMaxWrites = 100000;
    constexpr int kFirstWriteMs = 30000;
    auto identity = [&path] {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return QByteArray();
        return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
               ':' + QByteArray::number(qlonglong(st.st_size));
    };
    for (int round = 0; round < rounds; ++round) {
        const QByteArray before = identity();
        // The child inherits only this thread: another one caught inside the
        // allocator (a sanitizer's has no fork handlers) would leave its lock
        // held in the child, which then waits for ever.
        const int threads = int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        if (threads != 1)
            return QStringLiteral("round %1: %2 threads at the fork; a writer is forked from one").arg(round).arg(threads);
        const pid_t child = ::fork();
        if (child < 0)
            return QStringLiteral("fork failed");
        if (child == 0) {
            for (int i = 0; i < kMaxWrites; ++i)
                write(i);
            ::_exit(0);
        }
        const bool wrote = waitUntil([&] { return identity() != before; }, kFirstWriteMs);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        if (!wrote)
            return QStringLiteral("round %1: the child never wrote the file").arg(round);
        QFile f(path);
        const QByteArray found = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (!whole(found))
            return QStringLiteral("round %1: %2 bytes that are neither file").arg(round).arg(found.size());
    }
    return QString();
}

} // namespace kvtest
