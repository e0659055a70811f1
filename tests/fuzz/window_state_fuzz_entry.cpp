// The window-state file reader: the bytes are a statusConfig.ini, whole or
// cut off anywhere. Where the file breaks off is named inside it, and what
// is read of it, written back by the client's own writer, reads back the
// same.
#include "KvWindowStatus.h"
#include "kv_fuzz_check.h"
#include "parser_fuzz_entries.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray written(const QString &path, const QList<WindowStatus> &windows)
{
    KvWindowStatusFile::saveWidgetsStatus(path, windows, false);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int kvfuzz_window_state(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    const QString path = dir.filePath(QStringLiteral("statusConfig.ini"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 0;
    }
    const int cut = KvWindowStatusFile::cutLine(path);
    const int lines = bytes.count('\n') + 1;
    kvfuzz::require(cut >= 0 && cut <= lines, "the cut lies in one of the file's lines");
    kvfuzz::require(bytes.isEmpty() || bytes.endsWith('\n') || cut == lines,
                    "a file without its last line break is cut in its last line");
    const QList<WindowStatus> read = KvWindowStatusFile::readWidgetsStatus(path);
    // What the client keeps of any file is a file of its own writing.
    const QString again = dir.filePath(QStringLiteral("again.ini"));
    const QByteArray once = written(again, read);
    kvfuzz::require(KvWindowStatusFile::cutLine(again) == 0, "a written file is whole");
    const QList<WindowStatus> reread = KvWindowStatusFile::readWidgetsStatus(again);
    kvfuzz::require(written(again, reread) == once, "what was read reads back the same");
    return 0;
}
