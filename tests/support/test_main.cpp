// The main() of every test program: one group of tests per run (see
// KvTestGroups.h), under a QCoreApplication or an offscreen QApplication.
#include "KvChildReaper.h"
#include "KvTestGroups.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The IP speaker library's stop of its threads, in the programs that link it.
extern "C" __attribute__((weak)) void KvIPsoundRelease();

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
namespace {
// Mesa's software GL driver keeps state it allocated for the life of the
// process, but the driver module is unloaded with the last GL context, so a
// leak check at exit finds those blocks under frames of no known module and
// cannot tell them from the project's own. Kept loaded, they are named by the
// driver and the leak check's rules leave them to it.
void keepGlDriverLoaded()
{
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
        if (dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE))
            return;
}
} // namespace
#endif

namespace {

// A run that is meant to be in a locale of another decimal sign says so
// (scripts/test-comma-locale.sh sets KV_TEST_DECIMAL_SIGN=,): a group whose
// C library writes another sign, because its locale was set back somewhere,
// would test nothing it was run for, and fails loudly instead of passing.
bool decimalSignHolds(const std::string &when)
{
    const char *wanted = std::getenv("KV_TEST_DECIMAL_SIGN");
    if (!wanted || !*wanted)
        return true;
    const char *now = std::localeconv()->decimal_point;
    if (now && std::string(now) == wanted)
        return true;
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::fprintf(stderr,
                 "\n*** KV_TEST_DECIMAL_SIGN is \"%s\" but the C library's decimal sign is \"%s\" (LC_NUMERIC %s) %s:"
                 " this run is not in the locale it was started for ***\n\n",
                 wanted, now ? now : "", numeric ? numeric : "?", when.c_str());
    return false;
}

// The sign after every case: a case (or a fixture) that sets the locale back
// is named, and the group fails.
class DecimalSignWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        if (held)
            held = decimalSignHolds(std::string("after ") + info.test_suite_name() + "." + info.name());
    }
    bool held = true;
};

} // namespace

int main(int argc, char **argv)
{
#if defined(__SANITIZE_ADDRESS__)
    keepGlDriverLoaded();
#endif
    // As the client does: a write to a peer that closed fails with EPIPE
    // (and is handled where it is made) instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Helper programs never outlive the test program, however it ends.
    kvtest::endChildrenOnExit();
    kvtest::GroupOptions group;
    if (!kvtest::takeGroupOptions(argc, argv, group))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    if (!kvtest::selectGroup(group))
        return 1;
    // The cases run in processes of their own; this one starts no application.
    if (group.casePerProcess)
        return kvtest::runEachCaseInItsOwnProcess(group, argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (group.gui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Groups that need a real display ask for xcb; without one they run
        // offscreen and skip their cases.
        if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Before the groups shared a program each was an executable of its own,
    // and names derived from the application name (settings, sockets) must
    // stay apart between groups that ctest runs side by side.
    if (!group.name.empty())
        QCoreApplication::setApplicationName(QString::fromStdString(group.name));
    // The application took the locale of the environment, as the client's does.
    if (!decimalSignHolds("at the start of the group"))
        return 3;
    auto *signWatch = new DecimalSignWatch;
    ::testing::UnitTest::GetInstance()->listeners().Append(signWatch);
    int result = RUN_ALL_TESTS();
    if (!signWatch->held && result == 0)
        result = 3;
    // What the last tests handed to deleteLater goes while the application
    // still lives (a browser profile must not outlive it).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // As the client's exit does: the speaker library's threads (a talk's
    // teardown on its way) end before the program's statics go. The
    // program's own executors are left to their exit handler, whose order
    // some groups test.
    if (KvIPsoundRelease)
        KvIPsoundRelease();
    return result;
}
