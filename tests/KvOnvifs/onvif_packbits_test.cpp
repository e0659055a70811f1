// TIFF 6.0 PackBits as the cell motion detector's ActiveCells uses it, and
// the Base64 form of the value.
#include "onvif/onvif_client.h"
#include "onvif/onvif_packbits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> pack(const std::vector<uint8_t> &in)
{
    std::vector<uint8_t> out(in.size() * 4 / 3 + 3, 0xEE);
    const int n = tiff6_PackBits(in.data(), int(in.size()), out.data());
    EXPECT_EQ(out[size_t(n)], 0) << "a zero byte follows the packets";
    out.resize(size_t(n));
    return out;
}

std::vector<uint8_t> unpack(const std::vector<uint8_t> &packed, int capacity = 4096)
{
    std::vector<uint8_t> out{};
    out.resize(size_t(capacity));
    out.resize(size_t(tiff6_unPackBits(packed.data(), int(packed.size()), out.data(), capacity)));
    return out;
}

struct PackCase {
    const char *name;
    std::vector<uint8_t> in;
    std::vector<uint8_t> packed;
};

class PackBits : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackBits, gives_the_packets_and_unpacks_to_the_input)
{
    EXPECT_EQ(pack(GetParam().in), GetParam().packed);
    EXPECT_EQ(unpack(GetParam().packed), GetParam().in);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PackBits,
    ::testing::Values(PackCase{"two_equal_bytes_already_run", {1, 1, 2}, {0xFF, 1, 0, 2}},
                      PackCase{"one_byte", {7}, {0, 7}},
                      PackCase{"a_literal_gives_up_its_last_byte_to_a_run", {1, 2, 3, 3, 3}, {1, 1, 2, 0xFE, 3}},
                      PackCase{"differing_bytes_stay_one_literal", {4, 5, 6}, {2, 4, 5, 6}},
                      PackCase{"a_run_then_a_literal", {9, 9, 9, 1, 2}, {0xFE, 9, 1, 1, 2}},
                      PackCase{"three_hundred_equal_bytes_are_three_runs", std::vector<uint8_t>(300, 0xAB),
                               {0x81, 0xAB, 0x81, 0xAB, 0xD5, 0xAB}}),
    [](const ::testing::TestParamInfo<PackCase> &i) { return std::string(i.param.name); });

TEST(PackBits, a_literal_holds_at_most_128_bytes)
{
    std::vector<uint8_t> in(200);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i);
    const std::vector<uint8_t> packed = pack(in);
    ASSERT_EQ(packed.size(), 202u);
    EXPECT_EQ(packed[0], 127);
    EXPECT_EQ(packed[129], 71);
    EXPECT_EQ(unpack(packed), in);
}

TEST(PackBits, the_worst_case_fits_the_stated_room)
{
    std::vector<uint8_t> in;
    for (int i = 0; i < 85; ++i) { // a single byte and a pair, over and over
        in.push_back(uint8_t(2 * i));
        in.push_back(uint8_t(2 * i + 1));
        in.push_back(uint8_t(2 * i + 1));
    }
    in.push_back(0xF0);
    const std::vector<uint8_t> packed = pack(in);
    EXPECT_EQ(packed.size(), 85u * 4 + 2);
    EXPECT_LE(packed.size() + 1, in.size() * 4 / 3 + 3);
    EXPECT_EQ(unpack(packed), in);
}

TEST(PackBits, unpacking_stops_at_the_capacity_and_counts_without_output)
{
    const std::vector<uint8_t> packed{0x81, 1, 0x81, 2, 0x80, 3, 5, 6, 7};
    EXPECT_EQ(unpack(packed, 200).size(), 200u);
    EXPECT_EQ(tiff6_unPackBits(packed.data(), int(packed.size()), nullptr, 0), 256 + 3);
    // A literal header without its bytes and a run header at the end give what is there.
    const std::vector<uint8_t> cut{5, 1, 2};
    EXPECT_EQ(unpack(cut), (std::vector<uint8_t>{1, 2}));
    const std::vector<uint8_t> lone{0xFE};
    EXPECT_TRUE(unpack(lone).empty());
}

TEST(ActiveCells, base64_round_trip_and_bad_values)
{
    EXPECT_EQ(nvc::base64Encode(reinterpret_cast<const uint8_t *>("ab"), 2), "YWI=");
    uint8_t grid[256];
    memset(grid, 0x33, sizeof(grid));
    EXPECT_FALSE(nvc::decodeActiveCells("", grid));
    EXPECT_EQ(grid[0], 0);
    memset(grid, 0x33, sizeof(grid));
    EXPECT_FALSE(nvc::decodeActiveCells("not base64!", grid));
    EXPECT_EQ(grid[255], 0);
    EXPECT_TRUE(nvc::decodeActiveCells("z/8=", grid));
    EXPECT_EQ(grid[49], 0xFF);
    EXPECT_EQ(grid[50], 0);
}

TEST(ActiveCells, a_scattered_full_grid_reads_back_whole)
{
    uint8_t grid[256];
    for (int i = 0; i < 256; ++i)
        grid[i] = uint8_t(i % 3 == 0 ? i : 0x5A); // single bytes and pairs: the packed form grows
    const std::string value = nvc::encodeActiveCells(grid, 2039, 1);
    ASSERT_FALSE(value.empty());
    EXPECT_GT(value.size(), 340u);
    uint8_t back[256];
    ASSERT_TRUE(nvc::decodeActiveCells(value.c_str(), back));
    EXPECT_EQ(memcmp(back, grid, 255), 0);
    EXPECT_TRUE(nvc::encodeActiveCells(grid, 2040, 1).empty());
    EXPECT_TRUE(nvc::encodeActiveCells(grid, 0, 7).empty());
}

} // namespace
