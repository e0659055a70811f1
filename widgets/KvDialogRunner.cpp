#include "KvDialogRunner.h"

#include "Dialog_Base.h"

namespace {
std::function<int(Dialog_Base *)> &runnerSlot()
{
    static std::function<int(Dialog_Base *)> runner;
    return runner;
}
} // namespace

int kvwidgets::runDialog(Dialog_Base *dialog)
{
    if (runnerSlot())
        return runnerSlot()(dialog);
    return dialog->exec();
}

void kvwidgets::setDialogRunner(std::function<int(Dialog_Base *)> runner) { runnerSlot() = std::move(runner); }
