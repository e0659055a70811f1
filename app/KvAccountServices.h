#pragma once
#include "KvShellServices.h"

class KvCurUserRight;

// The shell's view of a rights object: none (no local account logged in)
// gives every page on a direct device login, where the device decides, and
// nothing otherwise.
KvUserRights kvShellRightsOf(const KvCurUserRight *rights, bool directLogin);

// Installs the local accounts' parts at start-up: the shell's rights source
// and the hand-over of rights for channels added while a user is logged in.
void kvInstallAccountServices();
