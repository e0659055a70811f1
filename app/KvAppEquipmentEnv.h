#pragma once
// The device model's services of the layers above it: the operation log, the
// alarm engine and the alarm intake.

namespace kvappequipment {
// Installs them (after the log writer and the alarm engine exist).
void install();
} // namespace kvappequipment
