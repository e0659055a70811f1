#include "KvChildReaper.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>

// Present when a sanitizer's run-time is linked in: it calls the hook before
// it ends the program on a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace kvtest {
namespace {

// The process table is read into fixed storage: no allocation, so that a
// signal handler may do it.
constexpr int kMaxProcesses = 1 << 15;
struct Entry {
    pid_t pid;
    pid_t parent;
};
Entry g_table[kMaxProcesses];
pid_t g_found[kMaxProcesses];
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;

// The parent of `pid` from /proc/<pid>/stat ("pid (name) state ppid ..."),
// or -1. The name may hold spaces and parentheses: the last ')' ends it.
pid_t parentOf(pid_t pid)
{
    char path[32] = "/proc/";
    int at = 6;
    char digits[16];
    int n = 0;
    for (pid_t v = pid; v > 0 && n < 15; v /= 10)
        digits[n++] = char('0' + v % 10);
    while (n > 0)
        path[at++] = digits[--n];
    const char tail[] = "/stat";
    for (const char *t = tail; *t; ++t)
        path[at++] = *t;
    path[at] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char buf[512];
    const ssize_t got = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (got <= 0)
        return -1;
    buf[got] = '\0';
    int close = -1;
    for (int i = 0; i < int(got); ++i)
        if (buf[i] == ')')
            close = i;
    // ") S 1234 ..."
    int i = close + 1;
    if (close < 0 || i + 3 >= int(got))
        return -1;
    i += 3; // ") S "
    pid_t parent = 0;
    bool any = false;
    while (i < int(got) && buf[i] >= '0' && buf[i] <= '9') {
        parent = parent * 10 + (buf[i++] - '0');
        any = true;
    }
    return any ? parent : -1;
}

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

int readTable()
{
    const int fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int count = 0;
    alignas(8) char buf[8192];
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (got <= 0)
            break;
        for (long off = 0; off < got;) {
            const auto *d = reinterpret_cast<const LinuxDirent64 *>(buf + off);
            off += d->d_reclen;
            pid_t pid = 0;
            const char *c = d->d_name;
            if (*c < '1' || *c > '9')
                continue;
            for (; *c >= '0' && *c <= '9'; ++c)
                pid = pid * 10 + (*c - '0');
            if (*c != '\0' || count >= kMaxProcesses)
                continue;
            const pid_t parent = parentOf(pid);
            if (parent > 0)
                g_table[count++] = Entry{pid, parent};
        }
    }
    ::close(fd);
    return count;
}

// Descendants of root into g_found, breadth first; their number.
int findDescendants(pid_t root)
{
    const int count = readTable();
    int found = 0;
    int next = 0;
    pid_t parent = root;
    for (;;) {
        for (int i = 0; i < count && found < kMaxProcesses; ++i)
            if (g_table[i].parent == parent)
                g_found[found++] = g_table[i].pid;
        if (next >= found)
            break;
        parent = g_found[next++];
    }
    return found;
}

constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction g_previous[sizeof kSignals / sizeof kSignals[0]];
std::terminate_handler g_previousTerminate = nullptr;

void onSignal(int sig, siginfo_t *info, void *context)
{
    killDescendants();
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction &old = g_previous[i];
        // A handler that was there before (a sanitizer's) goes on as it would have.
        if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
            old.sa_sigaction(sig, info, context);
            return;
        }
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
            old.sa_handler(sig);
            return;
        }
    }
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void onTerminate()
{
    killDescendants();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

void atExit() { killDescendants(); }

} // namespace

std::vector<pid_t> descendantsOf(pid_t root)
{
    while (g_busy.test_and_set(std::memory_order_acquire)) {
    }
    const int n = findDescendants(root);
    std::vector<pid_t> out(g_found, g_found + n);
    g_busy.clear(std::memory_order_release);
    return out;
}

void killDescendants()
{
    // A second ending (a signal inside the exit) finds the table in use:
    // the first one does the work.
    if (g_busy.test_and_set(std::memory_order_acquire))
        return;
    const int n = findDescendants(::getpid());
    for (int i = 0; i < n; ++i)
        ::kill(g_found[i], SIGKILL);
    g_busy.clear(std::memory_order_release);
}

void endChildrenOnExit()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::atexit(&atExit);
    g_previousTerminate = std::set_terminate(&onTerminate);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(&killDescendants);
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
        // A signal the program was told to ignore stays ignored.
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0
            || (!(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_IGN))
            continue;
        struct sigaction sa = {};
        sa.sa_sigaction = &onSignal;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        ::sigaction(kSignals[i], &sa, nullptr);
    }
}

} // namespace kvtest
