#pragma once
// Test groups inside one test program.
//
// The tests of one tests/ folder are linked into one program; ctest runs each
// group of it (the former program of the same name) in a process of its own:
//
//   test_<folder> --kv_group=<name> --kv_app=core|gui --kv_sources=<file>,<file>...
//
// --kv_sources selects the test cases defined in those source files (paths
// relative to the source root); a --gtest_filter narrows that selection
// further. --kv_app chooses QCoreApplication or QApplication (offscreen), and
// the application name becomes the group's name, as it was when each group
// was an executable of its own. Without options every test of the program
// runs under a QApplication. --kv_case_per_process runs each case in a
// process of its own (see runEachCaseInItsOwnProcess).
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace kvtest {

struct GroupOptions {
    std::string name;                 // --kv_group
    bool gui = true;                  // --kv_app=gui (default) or core
    std::vector<std::string> sources; // --kv_sources, empty: the whole program
    bool casePerProcess = false;      // --kv_case_per_process
};

// Takes the --kv_* options out of argv (before GoogleTest and Qt read it).
// Returns false and prints why on a malformed option.
bool takeGroupOptions(int &argc, char **argv, GroupOptions &out);

// Narrows GoogleTest's filter to the group's test cases (and the filter given
// on the command line). Returns false when the group selects no test at all,
// which means a wrong source list rather than an empty group.
bool selectGroup(const GroupOptions &group);

// With --kv_case_per_process: runs each test case that the filter selects
// (after selectGroup) in a process of its own, one after another: this
// program again with the group's name and application kind and a filter
// naming that one case. For groups whose cases start a browser engine: no
// case shares the engine's state or its ending with another. Prints every
// case's ending; returns 0 when each process ended with 0, else 1.
int runEachCaseInItsOwnProcess(const GroupOptions &group, int argc, char **argv);

// True when `file` (as a test's __FILE__ spells it: absolute, relative or
// prefix-mapped) is the source `relative` (a path below the source root).
bool sameSource(const std::string &file, const std::string &relative);

// True when the full test name "Suite.Name" passes a --gtest_filter pattern.
bool filterMatches(const std::string &filter, const std::string &fullName);

// Registers a global environment of type `type` that is set up only when a
// test defined in `file` is about to run; one instance per type however many
// files declare it. Used through KV_TEST_ENVIRONMENT.
bool addScopedEnvironment(const char *file, const std::type_info &type, ::testing::Environment *(*make)());

} // namespace kvtest

#define KV_TEST_CAT_(a, b) a##b
#define KV_TEST_CAT(a, b) KV_TEST_CAT_(a, b)
// KV_TEST_ENVIRONMENT(Env): the tests of this source file need the GoogleTest
// environment Env (set up before the first test, torn down after the last).
// Other groups of the same program run without it.
#define KV_TEST_ENVIRONMENT(Env)                                                                                       \
    static const bool KV_TEST_CAT(kvTestEnvironment_, __COUNTER__) [[maybe_unused]] = ::kvtest::addScopedEnvironment( \
        __FILE__, typeid(Env), []() -> ::testing::Environment * { return new Env; })
