#pragma once
// The alarm linkage engine as this program runs it: the live-window marks
// and the alarm sounds of the workstation, and the intake's hand-over.
#include "DevMsgDistributor.h"

namespace kvappalarm {
// Installs the engine's services (live windows, sound player) and fills the
// intake hooks that reach it: linkage and the alarm-log writer.
void installLinkage(DevMsgDistributor::Hooks &hooks);
} // namespace kvappalarm
