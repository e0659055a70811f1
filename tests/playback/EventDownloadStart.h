// Starts the event download dialog's copy to MP4 files in `folder`, as the
// operator does: the folder, the MP4 choice, OK, then the run of records.
// The text of any message shown before is cleared, so a message read after
// the run is the run's own.
#pragma once

#include "KvEventDownloadWidget.h"
#include "Model_MsgHelper.h"

#include <QLabel>
#include <QRadioButton>
#include <QString>

namespace kvtest {

inline void startMp4Download(KvEventDownloadWidget &dialog, const QString &folder)
{
    dialog.setTargetFolder(folder);
    dialog.mp4Radio()->setChecked(true);
    dialog.btnDownLoadOk();
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    dialog.downloadFile();
}

} // namespace kvtest
