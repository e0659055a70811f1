#pragma once
// The record folders' disks: which file system a folder lives on and how
// much room it has, both measured at the folder itself: a folder on a disk of
// its own is measured on that disk, never on the one its path starts on, or a
// full record disk would count as having room and recording would stop on it
// instead of moving on. Also the default reserve and the deleting of record
// files and of emptied day folders.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kvlocaldisk {

// The nearest folder of `path` that exists (the path itself when it does);
// empty for an empty path.
QString nearestExistingFolder(const QString &path);

struct Volume {
    QString root;      // the mount point
    QByteArray device; // the file system's device
    bool valid = false;
};
// The file system of the folder, measured at its nearest existing folder.
Volume volumeOf(const QString &folder);
// Whether the two folders live on the same file system.
bool sameVolume(const QString &a, const QString &b);
// Room for an unprivileged writer and total size, in MiB; 0 when the folder
// cannot be measured.
quint64 freeMiB(const QString &folder);
quint64 totalMiB(const QString &folder);

// The reserve a new record folder gets from the room it has: 9 GiB with at
// least 12 GiB available, else all but 1 GiB; a disk with 1 GiB or less
// gets a reserve above its room (it counts as full).
quint64 defaultReserveMiB(quint64 availableMiB);
// A size in MiB as GB with three decimals (8976 gives "8.766").
QString gbText(quint64 mib);

// Deletes a record file and, once it is gone, the picture beside it; true
// when the file is gone afterwards (it was deleted or already missing),
// false when it could not be deleted.
bool deleteRecordFile(const QString &path);
// Removes `folder` when it is empty and its parent exists; true when it was
// removed.
bool removeEmptyFolder(const QString &folder);
// The picture beside a record file: the path up to its last "." (or the
// whole path) followed by ".png".
QString pictureOf(const QString &recordFile);

} // namespace kvlocaldisk
