/*
 * Selects the tests of one group by the source file that defines them and can run each selected
 * case in a process of its own. takeGroupOptions() strips the group options from argv,
 * selectGroup() turns the source list into a GoogleTest filter, and runEachCaseInItsOwnProcess()
 * reads that filter back, so they are called in this order. Environments registered by source
 * files sit in a process-wide map, one per type, and are built only if one of their files has a
 * test to run. The matching of names and paths is done here by small string helpers that the steps
 * share.
 */
#include "KvTestGroups.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <typeindex>

#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {
namespace {

// Empty parts are dropped: "a,,b," gives a and b. The loop may reach begin == text.size(), where
// substr() still yields an empty string.
std::vector<std::string> splitList(const std::string &text, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type begin = 0;
    while (begin <= text.size()) {
        const auto end = text.find(sep, begin);
        const std::string part = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    return parts;
}

// Glob match with '*' and '?', as GoogleTest's filter patterns.
bool globMatches(const char *pattern, const char *name)
{
    // star is the last '*' passed and retry the place in name where its match currently ends. On a
    // mismatch the star swallows one more character and matching resumes behind it: "*ab" on "aab"
    // first fails at the second a, then matches from there.
    const char *star = nullptr;
    const char *retry = nullptr;
    while (*name) {
        if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (*pattern == '*') {
            star = pattern++;
            retry = name;
        } else if (star) {
            pattern = star + 1;
            name = ++retry;
        } else {
            return false;
        }
    }
    // The name is used up, so the pattern matches only if nothing but stars is left of it.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// An empty pattern list matches nothing, which is what filterMatches() needs for a filter without
// a negative part.
bool anyPatternMatches(const std::string &patterns, const std::string &name)
{
    for (const std::string &p : splitList(patterns, ':')) {
        if (globMatches(p.c_str(), name.c_str()))
            return true;
    }
    return false;
}

std::string fullName(const ::testing::TestInfo &info)
{
    return std::string(info.test_suite_name()) + "." + info.name();
}

// Visits every registered test, including those the filter leaves out; callers check should_run()
// or the name themselves.
template <class Fn> void forEachTest(Fn fn)
{
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            fn(*suite.GetTestInfo(t));
    }
}

// A global environment that only acts when one of its files has a test to run.
class ScopedEnvironment : public ::testing::Environment {
public:
    explicit ScopedEnvironment(::testing::Environment *(*make)()) : m_make(make) {}

    void addFile(const char *file) { m_files.insert(file); }

    void SetUp() override
    {
        bool used = false;
        forEachTest([&](const ::testing::TestInfo &info) {
            // The file strings are compared exactly. That works because a test and the macro in
            // the same source file both record the same __FILE__ spelling.
            if (info.should_run() && info.file() && m_files.count(info.file()))
                used = true;
        });
        if (!used)
            return;
        m_env.reset(m_make());
        m_env->SetUp();
    }

    void TearDown() override
    {
        if (m_env)
            m_env->TearDown();
        // Dropping the object lets a repeated run build a new one in SetUp().
        m_env.reset();
    }

private:
    ::testing::Environment *(*m_make)();
    std::set<std::string> m_files;
    std::unique_ptr<::testing::Environment> m_env;
};

// A static inside the function exists from its first call on, so registrations made while the
// program's static objects are initialised do not depend on the order of source files.
std::map<std::type_index, ScopedEnvironment *> &scopedEnvironments()
{
    static std::map<std::type_index, ScopedEnvironment *> envs;
    return envs;
}

// The '=' must follow the option at once: "--kv_group=x" yields x, while "--kv_groups=x" and a
// bare "--kv_group" are not taken and leave value as it was.
bool takeValue(const char *arg, const char *option, std::string &value)
{
    const std::size_t n = std::strlen(option);
    if (std::strncmp(arg, option, n) != 0 || arg[n] != '=')
        return false;
    value = arg + n + 1;
    return true;
}

} // namespace

bool sameSource(const std::string &file, const std::string &relative)
{
    if (relative.empty() || file.size() < relative.size())
        return false;
    if (file.compare(file.size() - relative.size(), relative.size(), relative) != 0)
        return false;
    // The match must begin at a folder boundary: "tests/a.cpp" is the source of "/src/tests/a.cpp"
    // but not of "/src/mytests/a.cpp", where a y comes before it.
    return file.size() == relative.size() || file[file.size() - relative.size() - 1] == '/';
}

bool filterMatches(const std::string &filter, const std::string &name)
{
    // The first '-' starts the exclusions: "A.*:B.*-A.Slow" takes all of A and B except A.Slow.
    // With nothing before the '-', every name is included first.
    const auto dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const bool included = positive.empty() ? true : anyPatternMatches(positive, name);
    return included && !anyPatternMatches(negative, name);
}

bool takeGroupOptions(int &argc, char **argv, GroupOptions &out)
{
    // Arguments that stay are moved down in place. kept never passes i, so no unread argument is
    // overwritten; argv[0] stays where it is.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        std::string value;
        if (takeValue(arg, "--kv_group", value)) {
            out.name = value;
        } else if (takeValue(arg, "--kv_app", value)) {
            if (value != "gui" && value != "core") {
                std::fprintf(stderr, "--kv_app must be gui or core, not '%s'\n", value.c_str());
                return false;
            }
            out.gui = value == "gui";
        } else if (std::strcmp(arg, "--kv_case_per_process") == 0) {
            out.casePerProcess = true;
        } else if (takeValue(arg, "--kv_sources", value)) {
            out.sources = splitList(value, ',');
            if (out.sources.empty()) {
                std::fprintf(stderr, "--kv_sources names no file\n");
                return false;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    // Keeps argv ending in a null pointer, as main() receives it.
    argv[argc] = nullptr;
    return true;
}

// Needs GoogleTest's flags parsed already, since it reads the user's filter and then replaces it.
// Without a source list the filter stays untouched.
bool selectGroup(const GroupOptions &group)
{
    if (group.sources.empty())
        return true;
    const std::string userFilter = GTEST_FLAG_GET(filter);
    std::string selected;
    int inGroup = 0;
    forEachTest([&](const ::testing::TestInfo &info) {
        const std::string file = info.file() ? info.file() : "";
        bool mine = false;
        for (const std::string &s : group.sources)
            mine = mine || sameSource(file, s);
        if (!mine)
            return;
        // Counted before the user's filter is applied, so a wrong source list, which is an error,
        // is told apart from a filter that matches none of the group's tests.
        ++inGroup;
        const std::string name = fullName(info);
        if (!filterMatches(userFilter, name))
            return;
        selected += (selected.empty() ? "" : ":") + name;
    });
    if (inGroup == 0) {
        std::fprintf(stderr, "test group %s: none of its sources defines a test in this program\n",
                     group.name.empty() ? "(unnamed)" : group.name.c_str());
        return false;
    }
    // No match for the user's filter: a pattern that selects nothing.
    GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
    return true;
}

int runEachCaseInItsOwnProcess(const GroupOptions &group, int argc, char **argv)
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool disabledToo = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> cases;
    forEachTest([&](const ::testing::TestInfo &info) {
        const std::string name = fullName(info);
        // Disabled cases are left out as GoogleTest itself would do; a child started for one
        // without the flag would run no test.
        const bool disabled = std::strncmp(info.name(), "DISABLED_", 9) == 0
                              || std::strncmp(info.test_suite_name(), "DISABLED_", 9) == 0;
        if (filterMatches(filter, name) && (disabledToo || !disabled))
            cases.push_back(name);
    });
    std::vector<std::string> failed;
    for (const std::string &name : cases) {
        // The child gets neither --kv_sources nor --kv_case_per_process: the filter naming one
        // case is enough, and the child runs it directly instead of starting processes again.
        std::vector<std::string> args{argv[0], "--kv_group=" + group.name,
                                      std::string("--kv_app=") + (group.gui ? "gui" : "core"),
                                      "--gtest_filter=" + name};
        if (disabledToo)
            args.push_back("--gtest_also_run_disabled_tests");
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        // execv() wants writable pointers. They point into args, which must not change from here
        // on.
        std::vector<char *> raw;
        for (std::string &a : args)
            raw.push_back(&a[0]);
        raw.push_back(nullptr);
        // Brings this process's buffered output out ahead of what the child prints.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execv("/proc/self/exe", raw.data());
            // Reached only when execv() failed. _exit() ends the child without running the exit
            // handlers or flushing the buffers it copied from the parent.
            std::perror("case process: execv");
            ::_exit(127);
        }
        int status = 0;
        // A failed fork gives -1 and must not reach waitpid(), where -1 means any child.
        const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
        const bool passed = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!passed) {
            failed.push_back(name);
            if (waited && WIFSIGNALED(status))
                std::printf("[ case process ] %s ended by signal %d\n", name.c_str(), WTERMSIG(status));
            else if (waited)
                std::printf("[ case process ] %s ended with %d\n", name.c_str(), WEXITSTATUS(status));
            else
                std::printf("[ case process ] %s did not start\n", name.c_str());
        }
    }
    std::printf("[ case process ] %zu cases, each in a process of its own; %zu failed\n", cases.size(), failed.size());
    for (const std::string &name : failed)
        std::printf("[ case process ] FAILED %s\n", name.c_str());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

// The first registration of a type creates the wrapper and fixes its maker; later ones only add
// their file. The result is always true and exists so that the macro can call this from a static
// initialiser.
bool addScopedEnvironment(const char *file, const std::type_info &type, ::testing::Environment *(*make)())
{
    auto &envs = scopedEnvironments();
    auto it = envs.find(type);
    if (it == envs.end()) {
        auto *env = new ScopedEnvironment(make);
        ::testing::AddGlobalTestEnvironment(env); // GoogleTest owns it
        it = envs.emplace(type, env).first;
    }
    it->second->addFile(file);
    return true;
}

} // namespace kvtest
