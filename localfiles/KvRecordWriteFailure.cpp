#include "KvRecordWriteFailure.h"

#include "CXmlLanguage.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace KvRecordWriteFailure {

QString text(const QString &filePath)
{
    const QStorageInfo disk(QFileInfo(filePath).absolutePath());
    const bool full = disk.isValid() && disk.bytesAvailable() < kDiskFullBelowBytes;
    // The folder is not named: a path does not wrap in the short message.
    return LoadStringFromID(full ? kDiskFullText : kNotWrittenText);
}

} // namespace KvRecordWriteFailure
