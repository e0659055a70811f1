// Helper programs end with the test program however it ends: a program that
// started a helper and then aborts, dies on std::terminate or is sent SIGTERM
// leaves no helper running.
#include "KvChildReaper.h"
#include "KvTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

extern char **environ;

namespace {

constexpr int kGoneWaitMs = 20000;

// A process that is gone or only waits to be reaped runs no more.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

pid_t spawnSleeper()
{
    pid_t pid = -1;
    char prog[] = "sleep";
    char arg[] = "600";
    char *argv[] = {prog, arg, nullptr};
    if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

enum class Ending { Abort, Terminate, Sigterm };

struct EndingCase {
    const char *what;
    Ending ending;
};

TEST(ChildReaper, a_helper_goes_with_a_program_that_ends_badly)
{
    kvtest::endChildrenOnExit(); // the test programs' main() does this; once only
    const EndingCase cases[] = {
        {"abort", Ending::Abort},
        {"terminate", Ending::Terminate},
        {"SIGTERM", Ending::Sigterm},
    };
    for (const EndingCase &c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            // The forked program: only calls that are safe after a fork.
            ::close(fds[0]);
            const pid_t helper = spawnSleeper();
            (void)!::write(fds[1], &helper, sizeof helper);
            ::close(fds[1]);
            switch (c.ending) {
            case Ending::Abort:
                std::abort();
            case Ending::Terminate:
                std::terminate();
            case Ending::Sigterm:
                ::raise(SIGTERM);
                break;
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        pid_t helper = -1;
        ASSERT_EQ(::read(fds[0], &helper, sizeof helper), ssize_t(sizeof helper)) << c.what;
        ::close(fds[0]);
        ASSERT_GT(helper, 0) << c.what;
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program) << c.what;
        EXPECT_TRUE(WIFSIGNALED(status)) << c.what << ": the program still ends as it would have";
        const bool gone = kvtest::waitUntil([&] { return !running(helper); }, kGoneWaitMs);
        if (!gone)
            ::kill(helper, SIGKILL);
        EXPECT_TRUE(gone) << c.what << ": helper " << helper << " outlived its program";
    }
}

TEST(ChildReaper, descendants_are_found_below_their_program)
{
    const pid_t helper = spawnSleeper();
    ASSERT_GT(helper, 0);
    const std::vector<pid_t> below = kvtest::descendantsOf(::getpid());
    EXPECT_NE(std::find(below.begin(), below.end(), helper), below.end());
    EXPECT_EQ(std::find(below.begin(), below.end(), ::getpid()), below.end());
    EXPECT_EQ(std::find(below.begin(), below.end(), ::getppid()), below.end());
    ::kill(helper, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(helper, &status, 0), helper);
}

} // namespace
