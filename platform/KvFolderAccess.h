#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

// True when the client can make files in `folder`: the folder itself, or the
// nearest folder above it that exists when it is still to be made. Asked by
// making (and removing) a file there, since a permission bit says nothing of
// a read-only mount or a kernel folder such as /proc/sys, which even root
// cannot fill. Never for a folder on a mount point whose disk is away
// (isUnderAbsentMount), whose files would go onto the disk underneath.
bool canWriteInto(const QString &folder);

// The same for a folder the client kept from before (a stored picture or
// video folder), which is not to be made again: only the folder itself
// counts. One that no longer exists is away, and so is one on a mount point
// whose disk is away (isUnderAbsentMount: its removable disk unplugged
// leaves an empty mount point, where the files would go onto the disk
// underneath): false, and nothing is made or probed.
bool canWriteIntoKept(const QString &folder);

// Whether files of `folder` would go onto the disk underneath an empty
// mount point, whose disk is away: the folder itself or a folder above it
// that `fstab` names as a mount point, or that the operator chose when it was
// a mount point (noteChosenFolder), with nothing mounted on it now, nearer
// to it than any folder something is mounted on (as /proc/self/mountinfo
// lists them; a mount point that is there but empty counts as away), or, for
// a folder at or below a desktop's mount point of a removable disk
// (/media/<account>/<disk>, /run/media/<account>/<disk>), nothing mounted
// between the folder and /media or /run/media, /media itself included: a
// plain /media/records folder, or a disk mounted at /media, is not away.
// Links of the part of the path that exists are followed first.
bool isUnderAbsentMount(const QString &folder, const QString &fstab = QStringLiteral("/etc/fstab"));

// Folders the operator chose for the client's files (a picture, video or
// record folder) that were mount points when chosen: a disk mounted by hand
// on /mnt/<disk> or /media/usb0 that is unmounted later leaves its folder
// there, empty, on the disk underneath, where nothing else tells it from a
// plain folder. The list is kept with the settings: `folders` as they were
// kept, and `write` takes the list whenever it changes (on the thread that
// notes a folder; null keeps the changes in this process only).
void setChosenMountPoints(const QStringList &folders, std::function<void(const QStringList &)> write);
// A folder just chosen: kept in the list when it is a mount point now, taken
// out of it when it is not.
void noteChosenFolder(const QString &folder);
// A folder chosen before, seen again (at start): kept in the list when it is
// a mount point now; never taken out, since its disk may be away just now.
void noteChosenFolderIfMounted(const QString &folder);
// Whether something is mounted on `folder` itself now.
bool isMountPoint(const QString &folder);

// Whether `folder` is there to take files: a folder that exists and is not
// on a mount point whose disk is away (isUnderAbsentMount), where the files
// would go onto the disk underneath.
bool isFolderThere(const QString &folder);

// Makes `folder` (and the folders above it) unless it is on a mount point
// whose disk is away (isUnderAbsentMount), where it would be made on the
// disk underneath. True when the folder is there to be written into.
bool makeFolderUnlessAway(const QString &folder);

// Makes `folder`, which lies in or below `kept` (a folder the operator chose
// that the client keeps, such as the picture or video folder), with the
// folders between them, only while `kept` itself exists and is not on a
// mount point whose disk is away: a chosen folder that is gone is away
// wherever its disk was mounted, and making it again would put the files on
// the disk underneath. True when `folder` is there to be written into.
bool makeFolderBelowKept(const QString &kept, const QString &folder);

// The name (a QTemporaryFile template) of a new file written beside
// `target` to be renamed over it: hidden, and marked as nothing but such a
// write names files ("." + the file's name + ".kvnew-" + six letters or
// digits), so that what a write cut by a kill leaves can be told from every
// other file of the folder (an administrator's "client.ini.backup" or
// "Alarm.db.v1" beside the file).
QString newFileTemplate(const QString &target);
// Removes what writes of new files for `target` left when a kill cut them:
// the files named by newFileTemplate, and those named after one of them with
// a suffix (".lock" and the like, which QSettings or QSaveFile made for it).
// Nothing else of the folder is touched.
void removeCutNewFiles(const QString &target);

// The permission bits a file written in place of `target` (a new file
// renamed over it) is given, as QSaveFile gives them: those of the file
// there, else 0666 less the process's umask, as the system gives a file it
// creates.
unsigned newFileMode(const QString &target);

} // namespace kv
