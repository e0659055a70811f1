// A helper of the start-up tests: installs what an import staged in a
// client's folder as the restart does, printing each step it finishes, and
// is killed (SIGKILL) right after the step given (0: none).
#include "KvDbExportFile.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
int g_killStep = 0;

void afterStep(int step)
{
    std::printf("step %d\n", step);
    std::fflush(stdout);
    if (step == g_killStep)
        std::raise(SIGKILL);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <settings folder> <step to be killed after>\n", argv[0]);
        return 2;
    }
    g_killStep = std::atoi(argv[2]);
    kvdbexport::setInstallStepHook(afterStep);
    return kvdbexport::installStagedImport(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
