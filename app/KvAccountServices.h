#pragma once
#include "KvAccountLog.h"
#include "KvCpuMeter.h"
#include "KvPreviewEnv.h"
#include "KvShellServices.h"

#include <functional>

class KvCurUserRight;
class KvUser;
class QString;
class QWidget;
class kvChannelData;

// The shell's view of a rights object: none (no local account logged in)
// gives every page on a direct device login, where the device decides, and
// nothing otherwise.
KvUserRights kvShellRightsOf(const KvCurUserRight *rights, bool directLogin);

// The lock screen's check: on an account login the current user's own
// password (stored form), on a direct device login the login device's
// password, exactly. An empty entry unlocks only an account whose stored
// password is empty, or a device login made with an empty password.
bool kvUnlockPasswordMatches(const QString &typed, int loginType, const KvUser *currentUser,
                             const QString &devicePassword);

// The live view's and playback's right on a channel: the current user's
// channel rights with the device account's (on a direct device login only
// the device's).
bool kvPreviewRightAllowed(KvPreviewEnv::Right right, kvChannelData *channel);

// Whether the title bar's switch of users opens the login dialog: on an
// account login with at least two stored accounts.
bool kvSwitchUserOffered(int loginType, int storedAccounts);
// Opens the login dialog in switch-user mode over parent; false (nothing
// opened) on a direct device login or with fewer than two stored accounts.
bool kvSwitchUser(QWidget *parent);

// The accounts' system log writer (KvAccountLog's seam): hands the
// rows to `sink` on an account login only; a direct device login writes no
// log rows.
void kvInstallAccountLog(std::function<void(const KvAccountLog::Entry &)> sink);

// Who the title bar's clock names in its tool tip: the login device (its P2P
// identifier or address, its type, its login time) on a direct device login,
// the current user (name, type, login time) on an account login.
KvCpuLoginInfo kvCurrentLoginInfo();

// Installs the local accounts' parts at start-up: where a password's key
// derivation runs (off the GUI thread, with the waiting sign shown), the shell's rights source,
// the live view's and playback's channel rights, the device tree's follow-up
// of a new user's rights, the lock screen's check, the switch of users and the hand-over of rights
// for channels added while a user is logged in, the log writer and the
// login named by the title bar's clock.
void kvInstallAccountServices();
