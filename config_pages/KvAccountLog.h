#pragma once
// The system log rows that the local accounts write: logins and logoffs, lock
// and unlock of the screen, and added, modified and deleted accounts.
//
// The accounts sit below the log subsystem: this seam builds the rows as the
// system log stores them and hands them to the writer that start-up installs
// (the log subsystem's, which stores them in TSystemLog of Alarm.db).
#include "kvAccountTableModel.h"

#include <QDateTime>
#include <QString>
#include <functional>

class KvUser;

namespace KvAccountLog {

enum SubType { kLogin = 1, kLogoff = 2, kLock = 3, kUnlock = 4, kAccountChange = 7 };

struct Entry {
    int subType = 0;
    qint64 userId = 0;
    QString time; // "yyyy-MM-dd hh:mm:ss"
    QString text; // empty but for account changes: "<what>: <name>"
};

using Writer = std::function<void(const Entry &)>;
// Null drops every row.
void setWriter(Writer writer);

// The row of an account model's log kind about `user` at `when`. A login or
// logoff is the row of `user`; an added, modified or deleted account is the
// row of the operator who changed it (`acting`, the current user), so that
// it shows under that operator and outlives the deleted account. Without an
// acting user an account change has no row (userId 0, subType 0).
Entry entryFor(kvAccountTableModel::LogKind kind, const KvUser &user, const KvUser *acting, const QDateTime &when);
// Hands the row to the installed writer; an account change without an
// acting user writes nothing.
void write(kvAccountTableModel::LogKind kind, const KvUser &user, const KvUser *acting);
// The lock (true) or unlock (false) of the screen by the current user.
void writeLock(bool locked, const KvUser *current);

} // namespace KvAccountLog
