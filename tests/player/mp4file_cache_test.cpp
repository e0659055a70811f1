// The write-behind cache of mp4file: what reaches the disk when, and the
// logical position it reports in between.
#include "mp4/mp4file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
// Returns -1 when stat fails, so a file that was never created can't pass for an empty one of size
// 0.
long long onDisk(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}
} // namespace

TEST(Mp4FileCache, small_writes_wait_in_the_cache_and_big_ones_go_straight_out)
{
    constexpr size_t kCache = mp4file::kCacheSize;
    struct Case {
        const char *name;
        std::vector<size_t> writes;
    };
    // Around each boundary of the cache; every write has its own byte value so
    // that a reordering or a lost spill shows in the file.
    for (const Case &c : {
             Case{"small_writes", {8, 4, 1000}},
             Case{"write_of_exactly_the_room_left", {100, kCache - 100, 3}},
             Case{"write_just_below_the_room_left", {100, kCache - 101, 3}},
             Case{"cache_sized_write_goes_straight_out", {10, kCache, 7}},
             Case{"huge_first_write", {kCache + 5, 2}},
         }) {
        const std::string path = ::testing::TempDir() + "cache.bin";
        mp4file f;
        // Each case reuses the same path, so opening for writing must drop the old content: the
        // last case ends at kCache + 7 bytes, after one of kCache + 17.
        ASSERT_EQ(f.open(path.c_str(), false), 0);
        size_t total = 0;
        std::string expected;
        for (size_t n : c.writes) {
            // Derived from the offset at which the write starts: for 8, 4, 1000 the offsets 0, 8,
            // 12 give 0x44, 0x4C, 0x50.
            const uint8_t value = uint8_t(0x41 + expected.size() % 23 + c.writes.size());
            const std::vector<uint8_t> bytes(n, value);
            expected.append(n, char(value));
            EXPECT_EQ(f.write(bytes.data(), n), int(n)) << c.name;
            total += n;
            // The position counts bytes accepted by write, including any still in the cache.
            EXPECT_EQ(f.ftell(), int64_t(total)) << c.name;
        }
        EXPECT_EQ(f.close(), 0) << c.name;
        // Checked only after close, which has to spill the rest. The size also shows surplus bytes
        // at the end, which the read of total bytes below would miss.
        EXPECT_EQ(onDisk(path), (long long)total) << c.name;
        std::FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string back(total, '\0');
        EXPECT_EQ(std::fread(&back[0], 1, total, in), total) << c.name;
        std::fclose(in);
        EXPECT_TRUE(back == expected) << c.name;
    }
}

TEST(Mp4FileCache, seek_patches_land_after_the_cached_bytes)
{
    const std::string path = ::testing::TempDir() + "patch.bin";
    mp4file f;
    ASSERT_EQ(f.open(path.c_str(), false), 0);
    const uint8_t head[8] = {0, 0, 0, 0, 'm', 'd', 'a', 't'};
    f.write(head, 8);
    f.write("payload", 7);
    const int64_t end = f.ftell();
    // The 15 bytes may still be cached here. They must land before the patch does, or the zeros in
    // head would overwrite the new size.
    ASSERT_EQ(f.fseek(0, SEEK_SET), 0);
    const uint8_t size[4] = {0, 0, 0, 15};
    f.write(size, 4);
    ASSERT_EQ(f.fseek(end, SEEK_SET), 0);
    f.close();
    mp4file r;
    ASSERT_EQ(r.open(path.c_str(), true), 0);
    char back[15];
    // A full read returns 1, not the byte count; at the end of the file it returns 0.
    ASSERT_EQ(r.read(back, 15), 1);
    EXPECT_EQ(std::string(back, 15), std::string("\0\0\0\x0f" "mdatpayload", 15));
    EXPECT_EQ(r.read(back, 1), 0);
}
