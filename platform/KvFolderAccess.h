#pragma once
#include <QString>

namespace kv {

// True when the client can make files in `folder`: the folder itself, or the
// nearest folder above it that exists when it is still to be made. Asked by
// making (and removing) a file there, since a permission bit says nothing of
// a read-only mount or a kernel folder such as /proc/sys, which even root
// cannot fill.
bool canWriteInto(const QString &folder);

// The permission bits a file written in place of `target` (a new file
// renamed over it) is given, as QSaveFile gives them: those of the file
// there, else 0666 less the process's umask, as the system gives a file it
// creates.
unsigned newFileMode(const QString &target);

} // namespace kv
