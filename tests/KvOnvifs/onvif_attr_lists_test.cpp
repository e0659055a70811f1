// The attribute lists of encoder options: frame rates, profiles, GOP range.
#include "onvif/onvif_attr_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RatesCase {
    const char *text;
    // Holds just the numbers the parser should add; the test puts the leading 7 in front itself.
    std::vector<int32_t> want;
};

class FrameRates : public ::testing::TestWithParam<RatesCase> {};

TEST_P(FrameRates, keep_the_positive_whole_parts_in_order)
{
    std::vector<int32_t> got{7}; // the reader only appends
    nvc::parseFrameRates(GetParam().text, got);
    // Starting both vectors with 7 makes a parser that clears its output fail, even in the empty
    // and null cases.
    std::vector<int32_t> want{7};
    want.insert(want.end(), GetParam().want.begin(), GetParam().want.end());
    EXPECT_EQ(got, want) << (GetParam().text ? GetParam().text : "(null)");
}

// In the first case the double space adds no item, 0 is dropped and 12.5 gives 12; 0.5 is dropped
// because its whole part is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameRates,
    ::testing::Values(RatesCase{"30 25  15 0 12.5", {30, 25, 15, 12}}, RatesCase{" 30 25", {30, 25}},
                      RatesCase{"abc 7 x9 -5 0.5", {7}}, RatesCase{"", {}}, RatesCase{nullptr, {}},
                      // a item keeps 8 characters: the rest of it is dropped
                      RatesCase{"123456789 5", {12345678, 5}}, RatesCase{"99999999999 3", {99999999, 3}},
                      RatesCase{"25\t30\n", {25, 30}}));

TEST(FrameRates, read_at_most_one_hundred_items)
{
    std::string text;
    // Number i is also item i, so a last value of 100 shows that the first hundred items are kept,
    // not the last.
    for (int i = 1; i <= 150; ++i)
        text += std::to_string(i) + " ";
    std::vector<int32_t> got;
    nvc::parseFrameRates(text.c_str(), got);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got.front(), 1);
    EXPECT_EQ(got.back(), 100);
}

struct ProfilesCase {
    const char *text;
    std::vector<std::string> want;
};

class Profiles : public ::testing::TestWithParam<ProfilesCase> {};

TEST_P(Profiles, keep_the_first_four_names_cut_to_their_field)
{
    char out[4][16];
    // Filled with a non-zero byte so that a name stored without its terminator fails the
    // comparison.
    memset(out, 'x', sizeof(out));
    // The row size of 16 leaves 15 characters and a terminator, and a fifth name such as High10 is
    // neither stored nor counted.
    const int n = nvc::parseProfiles(GetParam().text, &out[0][0], sizeof(out[0]), 4);
    // Must stop here on a mismatch, since the loop indexes both out and want up to n.
    ASSERT_EQ(n, int(GetParam().want.size()));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::string(out[i]), GetParam().want[size_t(i)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Profiles,
    ::testing::Values(ProfilesCase{"Baseline Main Extended High High10", {"Baseline", "Main", "Extended", "High"}},
                      ProfilesCase{"  Main   High ", {"Main", "High"}}, ProfilesCase{"", {}},
                      ProfilesCase{nullptr, {}}, ProfilesCase{"AVeryLongProfileNameIndeed Main", {"AVeryLongProfil", "Main"}}));

struct RangeCase {
    const char *text;
    // The expected return value: false can still come with a stored min, as "4 y" gives 4 and -1.
    bool both;
    int32_t min, max; // expected, starting from -1, -1
};

class IntRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(IntRange, stores_each_number_read)
{
    int32_t min = -1, max = -1;
    EXPECT_EQ(nvc::parseIntRange(GetParam().text, &min, &max), GetParam().both);
    EXPECT_EQ(min, GetParam().min);
    EXPECT_EQ(max, GetParam().max);
}

// Reading stops at the first item that fails: "x 5" and the number too large for int32_t leave
// both values at -1, although a 5 follows.
INSTANTIATE_TEST_SUITE_P(Cases, IntRange,
                         ::testing::Values(RangeCase{"1 150", true, 1, 150}, RangeCase{"  3   9 ", true, 3, 9},
                                           RangeCase{"1", false, 1, -1}, RangeCase{"", false, -1, -1},
                                           RangeCase{nullptr, false, -1, -1}, RangeCase{"x 5", false, -1, -1},
                                           RangeCase{"4 y", false, 4, -1},
                                           RangeCase{"99999999999 5", false, -1, -1}));

} // namespace
