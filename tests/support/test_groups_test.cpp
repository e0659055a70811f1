// Selection of a group's test cases inside a shared test program: which
// __FILE__ spellings name a source, and GoogleTest's filter patterns.
#include "KvTestGroups.h"

#include <gtest/gtest.h>

namespace {

// One pairing to judge: a spelling the compiler may give __FILE__, the source's path below the
// root, and whether both name one file.
struct SourceCase {
    const char *file;
    const char *relative;
    bool same;
};

// The shorter path must begin at a directory boundary: "tests/xconfig/edition_test.cpp" ends in
// the text "config/edition_test.cpp", but an x stands before it instead of a slash, so it is
// refused. An empty path names no source, though any text ends in it.
TEST(TestGroups, a_source_is_known_by_its_path_below_the_root_however_file_spells_it)
{
    const SourceCase cases[] = {
        {"tests/config/edition_test.cpp", "tests/config/edition_test.cpp", true},
        {"./tests/config/edition_test.cpp", "tests/config/edition_test.cpp", true},
        {"../tests/config/edition_test.cpp", "tests/config/edition_test.cpp", true},
        {"/work/tree/tests/config/edition_test.cpp", "tests/config/edition_test.cpp", true},
        // Another file whose name ends the same way is not the source.
        {"tests/config/my_edition_test.cpp", "tests/config/edition_test.cpp", false},
        {"tests/xconfig/edition_test.cpp", "config/edition_test.cpp", false},
        {"tests/config/edition_test.cpp", "tests/widgets/edition_test.cpp", false},
        {"edition_test.cpp", "tests/config/edition_test.cpp", false},
        {"tests/config/edition_test.cpp", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kvtest::sameSource(c.file, c.relative), c.same) << c.file << " ~ " << c.relative;
}

struct FilterCase {
    const char *filter;
    const char *name;
    bool passes;
};

// After the dash come exclusions, and colons part the patterns on either side: "*-*.slow*:*.flaky"
// drops Editions.flaky by its second exclusion. With nothing before the dash, whatever is not
// excluded passes. A question mark needs exactly one character, so "Edition?.table" misses
// Edition.table.
TEST(TestGroups, filter_patterns_select_as_googletest_does)
{
    const FilterCase cases[] = {
        {"", "Editions.table", true},
        {"*", "Editions.table", true},
        {"Editions.*", "Editions.table", true},
        {"Editions.*", "AppSettings.table", false},
        {"Edition?.table", "Editions.table", true},
        {"Edition?.table", "Edition.table", false},
        {"A.*:Editions.*", "Editions.table", true},
        {"-Editions.*", "Editions.table", false},
        {"-Editions.*", "AppSettings.read", true},
        {"*-*.slow*", "Editions.slow_path", false},
        {"*-*.slow*:*.flaky", "Editions.flaky", false},
        {"Editions.*-*.slow*", "Editions.fast", true},
        {"Tables/Param.case/*", "Tables/Param.case/3", true},
    };
    // A failed row does not stop the rest, and its message tells which pair it was.
    for (const auto &c : cases)
        EXPECT_EQ(kvtest::filterMatches(c.filter, c.name), c.passes) << c.filter << " on " << c.name;
}

} // namespace
