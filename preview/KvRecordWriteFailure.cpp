#include "KvRecordWriteFailure.h"

#include "Model_MsgHelper.h"
#include "kvLocalDiskMng.h"

#include <QDebug>

bool KvRecordWriteFailure::handle(const QString &file, const std::function<void()> &end)
{
    if (file.isEmpty() || file == m_toldFile)
        return false;
    m_toldFile = file;
    // Read before the end: the end frees what the file could not use.
    const QString text = kvLocalDiskMng::writeFailedText(file);
    if (end)
        end();
    qInfo() << "record file not written:" << file;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, false, 0, false, kMessageMs, true);
    return true;
}
