#pragma once
#include "KvAccountLog.h"
#include "KvShellServices.h"

#include <functional>

class KvCurUserRight;
class KvUser;
class QString;
class QWidget;

// The shell's view of a rights object: none (no local account logged in)
// gives every page on a direct device login, where the device decides, and
// nothing otherwise.
KvUserRights kvShellRightsOf(const KvCurUserRight *rights, bool directLogin);

// The lock screen's check: on an account login the current user's own
// password (stored form), on a direct device login the login device's
// password. An empty entry never unlocks.
bool kvUnlockPasswordMatches(const QString &typed, int loginType, const KvUser *currentUser,
                             const QString &devicePassword);

// Opens the login dialog in switch-user mode over parent; false (nothing
// opened) on a direct device login or with fewer than two accounts.
bool kvSwitchUser(QWidget *parent);

// The accounts' system log writer (KvAccountLog's seam): hands the
// rows to `sink` on an account login only; a direct device login writes no
// log rows.
void kvInstallAccountLog(std::function<void(const KvAccountLog::Entry &)> sink);

// Installs the local accounts' parts at start-up: the shell's rights source,
// the lock screen's check, the switch of users and the hand-over of rights
// for channels added while a user is logged in, and the log writer.
void kvInstallAccountServices();
