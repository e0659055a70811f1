#include "KvRecordWriteFailure.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"

#include <QDebug>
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

bool ManualNotice::handle(const QString &file, const std::function<void()> &end)
{
    if (file.isEmpty() || file == m_toldFile)
        return false;
    m_toldFile = file;
    // Read before the end: the end frees what the file could not use.
    const QString notice = text(file);
    if (end)
        end();
    qInfo() << "record file not written:" << file;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(notice, false, 0, false, kMessageMs, true);
    return true;
}

} // namespace KvRecordWriteFailure
