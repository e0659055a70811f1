// The start-code scan that the MP4 writer, the extra-data reader and the
// player's NAL walk share: the next 00 00 01 at or after the start, reported
// from its first zero when a fourth zero comes before it (00 00 00 01), or
// the end when there is none. Buffers of non-zero filler with codes placed at
// every offset, codes cut by the buffer's end and zeros that start no code.
#include "record/KvFrameHead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kFiller = 0x65;

struct Found {
    long at; // offset of the answer, the buffer's size for "none"
};

Found scan(const std::vector<uint8_t> &buf, size_t from = 0)
{
    const uint8_t *begin = buf.data();
    const uint8_t *end = begin + buf.size();
    return Found{long(ff_avc_find_startcode(begin + from, end) - begin)};
}

std::vector<uint8_t> filled(size_t size) { return std::vector<uint8_t>(size, kFiller); }

void place(std::vector<uint8_t> &buf, size_t at, std::initializer_list<uint8_t> bytes)
{
    size_t i = at;
    for (uint8_t b : bytes)
        buf[i++] = b;
}

} // namespace

TEST(StartCodeScan, finds_a_three_byte_code_at_every_offset)
{
    for (size_t size : {3u, 4u, 7u, 16u, 67u}) {
        for (size_t at = 0; at + 3 <= size; ++at) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at);
            auto buf = filled(size);
            place(buf, at, {0, 0, 1});
            EXPECT_EQ(scan(buf).at, long(at));
        }
    }
}

TEST(StartCodeScan, reports_a_four_byte_code_from_its_first_zero_at_every_offset)
{
    for (size_t size : {4u, 5u, 9u, 33u, 70u}) {
        for (size_t at = 0; at + 4 <= size; ++at) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at);
            auto buf = filled(size);
            place(buf, at, {0, 0, 0, 1});
            EXPECT_EQ(scan(buf).at, long(at));
        }
    }
}

TEST(StartCodeScan, a_zero_before_the_start_is_not_part_of_the_code)
{
    // Scanning from inside 00 00 00 01: the byte before the start is not read
    // as the fourth zero.
    auto buf = filled(12);
    place(buf, 4, {0, 0, 0, 1});
    EXPECT_EQ(scan(buf, 5).at, 5);
    EXPECT_EQ(scan(buf, 4).at, 4);
    EXPECT_EQ(scan(buf, 6).at, 12); // 00 01 alone is no code
}

TEST(StartCodeScan, finds_the_first_of_several_codes)
{
    auto buf = filled(40);
    place(buf, 9, {0, 0, 1});
    place(buf, 20, {0, 0, 0, 1});
    EXPECT_EQ(scan(buf).at, 9);
    EXPECT_EQ(scan(buf, 10).at, 20);
    EXPECT_EQ(scan(buf, 21).at, 21); // the 00 00 01 inside 00 00 00 01
    EXPECT_EQ(scan(buf, 22).at, 40);
}

struct NoCodeCase {
    const char *name;
    std::vector<uint8_t> tail; // the buffer's last bytes, after filler
};

class StartCodeAbsent : public testing::TestWithParam<NoCodeCase> {};

TEST_P(StartCodeAbsent, answers_the_end)
{
    for (size_t lead : {0u, 1u, 2u, 15u}) {
        SCOPED_TRACE(testing::Message() << "after " << lead << " filler bytes");
        auto buf = filled(lead);
        buf.insert(buf.end(), GetParam().tail.begin(), GetParam().tail.end());
        EXPECT_EQ(scan(buf).at, long(buf.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zeros, StartCodeAbsent,
    testing::Values(NoCodeCase{"empty", {}}, NoCodeCase{"one_zero_at_the_end", {0}},
                    NoCodeCase{"two_zeros_cut_by_the_end", {0, 0}},
                    NoCodeCase{"three_zeros_cut_by_the_end", {0, 0, 0}},
                    NoCodeCase{"zero_zero_two", {0, 0, 2, kFiller}},
                    NoCodeCase{"zero_one", {0, 1, kFiller, 0, 1}},
                    NoCodeCase{"zero_filler_one", {0, kFiller, 1, 0, 7, 1}},
                    NoCodeCase{"run_of_zeros_then_two", {0, 0, 0, 0, 0, 2}},
                    NoCodeCase{"one_zero_zero", {1, 0, 0}}),
    [](const testing::TestParamInfo<NoCodeCase> &i) { return std::string(i.param.name); });

TEST(StartCodeScan, finds_a_code_in_the_last_three_bytes)
{
    auto buf = filled(10);
    place(buf, 7, {0, 0, 1});
    EXPECT_EQ(scan(buf).at, 7);
    // And behind a run of zeros: the last zero before 00 00 01 starts it.
    auto run = filled(10);
    place(run, 3, {0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(scan(run).at, 6);
}

TEST(StartCodeScan, finds_codes_among_zeros_that_are_not_codes)
{
    // Zero bytes everywhere a picture has them (00 xx, 00 00 xx with xx > 1)
    // and the one real code far in.
    std::vector<uint8_t> buf;
    for (int i = 0; i < 500; ++i) {
        buf.push_back(0);
        buf.push_back(uint8_t(2 + i % 200));
        buf.push_back(0);
        buf.push_back(0);
        buf.push_back(uint8_t(3 + i % 250));
    }
    const long at = long(buf.size());
    buf.insert(buf.end(), {0, 0, 0, 1, 0x67});
    EXPECT_EQ(scan(buf).at, at);
}
