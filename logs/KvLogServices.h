#pragma once
// What the log subsystem lends the layers below it, installed at start-up:
// the tree's group and channel rows, the alarm rows' device log and
// operation names, the account model's deletions, the accounts' system rows
// and the log tables' start-up repair.
#include <QString>

namespace kvlogs {

// One system row of the accounts (log-in, log-off, lock, unlock, account
// change) with its own account, time and comment; nothing under a direct
// device login.
void writeAccountRow(int subType, qint64 userId, const QString &time, const QString &comment);

// Makes TSystemLog and TOperationLog in an Alarm.db that lacks them.
bool repairLogTables();

void installServices();

} // namespace kvlogs
