#pragma once
// Gives the first-run wizard (a lower layer) the password strength meter of
// the device password pages.
namespace kvaccounts {
void installWizardStrengthMeter();
}
