#pragma once
#include <QDateTime>
#include <QString>

namespace kv {

// A file kept aside beside its place, named by when it was set aside:
// "<folder>/<name>-<yyyyMMdd-HHmmss>.<suffix>" (a file without a suffix has
// none), with "-2", "-3", ... added while such a file exists. The stamp's
// digits are Latin whatever the machine's locale.
QString datedAsideName(const QString &path, const QDateTime &when);

// Renames the file to its dated name in one step, or copies it there; the
// path it was kept as, empty when it could not be (the file stays as it was).
QString moveAside(const QString &path, const QDateTime &when);
QString copyAside(const QString &path, const QDateTime &when);

} // namespace kv
