#pragma once
// Aids of the picture tab tests: the export dialog played by a runner that
// saves into a folder, and ffprobe as the referee of a saved picture.
#include "Dialog_Base.h"
#include "KvTestSupport.h"
#include "KvDialogRunner.h"
#include "KvPicExportDlg.h"
#include "kvBaseLineEdit.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pictest {

// The next export dialogs save into `folder` under `name` and are accepted.
inline void saveInto(const QString &folder, const QString &name)
{
    kvwidgets::setDialogRunner([folder, name](Dialog_Base *dialog) {
        auto *content = dialog->findChild<KvPicExportDlg *>();
        if (!content)
            return int(ResultCancelled);
        content->folderField()->setText(folder);
        content->nameField()->setText(name);
        content->save();
        return int(ResultAccepted);
    });
}

// "codec,width,height" of the picture as ffprobe reads it; empty when
// ffprobe refuses the file.
inline QString probe(const QString &path, int waitMs)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    if (!p.waitForFinished(kvtest::deadlineMs(waitMs)) || p.exitCode() != 0)
        return QString();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace pictest
