/*
 * Runs a program through QProcess apart from the caller, in the program's own folder and with an
 * empty standard input.
 */
#include "KvDetachedProcess.h"

#include <QFileInfo>
#include <QProcess>

namespace kv {

bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

} // namespace kv
