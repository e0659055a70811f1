#pragma once
#include <QString>
#include <QStringList>

namespace kv {

// Starts a helper program in the background, by path with an argument list
// (never through a shell), so that it outlives the client. Returns false when
// it could not be started; *pid receives its process id on success.
bool startDetached(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

} // namespace kv
