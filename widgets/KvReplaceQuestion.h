#pragma once
#include <QString>

namespace kvwidgets {
// Asks whether the file at `path` may be replaced, naming the file (a long
// name shortened in its middle: the box wraps only at spaces). True when the
// operator confirms.
bool askReplaceFile(const QString &path);
} // namespace kvwidgets
