#pragma once
#include <QString>

namespace kv {

// True when the client can make files in `folder`: the folder itself, or the
// nearest folder above it that exists when it is still to be made. Asked by
// making (and removing) a file there, since a permission bit says nothing of
// a read-only mount or a kernel folder such as /proc/sys, which even root
// cannot fill.
bool canWriteInto(const QString &folder);

} // namespace kv
