#pragma once
// Free and total space of the workstation's volumes, in whole mebibytes.
// Local recording asks it whether a record folder still has room; the
// download and backup windows show the free space of their target folder.
#include <QObject>
#include <QString>

class KvLocalDiskInfo : public QObject {
    Q_OBJECT
public:
    explicit KvLocalDiskInfo(QObject *parent = nullptr);

    // The process-wide instance; first called on the GUI thread.
    static KvLocalDiskInfo *instance();

    // All free blocks of the volume holding the path (reserved ones
    // included), in MiB; 0 when the path cannot be asked.
    quint64 getDiskFreeSpace(const QString &path) const;

    // Total size and the space free to unprivileged users of the volume that
    // holds the folder, in MiB. A folder that does not exist yet is asked
    // through its nearest existing ancestor; a path with a single leading
    // slash ("/data") is asked as it is. False leaves both outputs unchanged.
    bool getDiskSizeInfo(const QString &path, quint64 &totalMiB, quint64 &freeMiB) const;

    // The folder whose volume getDiskSizeInfo asks for the path.
    static QString volumeProbePath(const QString &path);
};
