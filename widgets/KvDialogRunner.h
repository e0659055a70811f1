#pragma once
#include <functional>

class Dialog_Base;

namespace kvwidgets {
// Runs a modal dialog and returns its result code. Production runs exec();
// tests install a runner that plays the user and returns a code.
int runDialog(Dialog_Base *dialog);
void setDialogRunner(std::function<int(Dialog_Base *)> runner);
} // namespace kvwidgets
