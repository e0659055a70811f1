#pragma once
// Content of the dialog that downloads record files kept on the workstation:
// the files of one channel, each copied into the chosen folder. This small
// version lists the files and takes all of them; the local playback pages
// bring the full dialog with its own selection.
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>
#include <QString>

class KvLocalRecordFileInfo;
class QListWidget;
class kvChannelData;

class widget_localplayback_downloadrecord_file : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit widget_localplayback_downloadrecord_file(QWidget *parent = nullptr);

    void SetChannelInfo(kvChannelData *channel, QList<KvLocalRecordFileInfo *> files);
    // Folder of the copies; the settings' record folder until changed.
    void setDownloadPath(const QString &path) { m_downloadPath = path; }
    QString downloadPath() const { return m_downloadPath; }
    // Builds the target of every listed file and ends the dialog accepted;
    // nothing listed, or no folder: nothing is built and the dialog stays.
    void downloadFile();

    // Target path -> file, filled by downloadFile.
    QMap<QString, KvLocalRecordFileInfo *> m_mapDownloadFile;

private:
    kvChannelData *m_channel = nullptr;
    QList<KvLocalRecordFileInfo *> m_files;
    QString m_downloadPath;
    QListWidget *m_list = nullptr;
};
