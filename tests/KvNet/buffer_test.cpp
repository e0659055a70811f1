/*
 * Checks the byte buffer's capacity and index bookkeeping, then the checked copy helpers and the
 * names of network error codes. A buffer keeps its readable bytes between a read and a write
 * index: appending advances the write index, consuming advances the read index, and asking for
 * room may shift the bytes to the front or enlarge the storage. Two tests start from the same
 * partly consumed buffer, because the choice between shifting and growing shows only when there is
 * a gap in front of the data.
 */
#include "buffer.h"

#include <gtest/gtest.h>

#include <cstring>

using kv::buffer;

namespace {

struct ClassCase {
    std::size_t request;
    std::size_t capacity;
};

class BufferSizeClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(BufferSizeClass, first_reservation_takes_the_size_class)
{
    buffer b;
    ASSERT_EQ(b.ensure_writeable_bytes(GetParam().request), kv::net_success);
    EXPECT_EQ(b.capacity(), GetParam().capacity);
    EXPECT_EQ(b.read_index(), 0u);
    EXPECT_EQ(b.write_index(), 0u);
}

// Small requests round up to a class, so 129 gives 192, while 131072 (0x20000) and 1048577 come
// back at exactly the requested size.
INSTANTIATE_TEST_SUITE_P(Classes, BufferSizeClass,
                         ::testing::Values(ClassCase{1, 128}, ClassCase{128, 128}, ClassCase{129, 192},
                                           ClassCase{0x20000, 131072}, ClassCase{1048576, 1048576},
                                           ClassCase{1048577, 1048577}));

// A buffer of capacity 128 holding 100 readable bytes from read index 20.
buffer offset_buffer()
{
    buffer b;
    unsigned char data[120];
    for (int i = 0; i < 120; ++i)
        data[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(b.append(data, sizeof data), kv::net_success);
    // The 120 bytes took the 128 class; consuming 20 leaves 100 readable and 8 free at the tail.
    b.update_read_index(20);
    return b;
}

TEST(Buffer, compacts_before_growing)
{
    buffer b = offset_buffer();
    ASSERT_EQ(b.capacity(), 128u);
    ASSERT_EQ(b.writeable_bytes(), 8u);
    // 20 bytes don't fit in the 8 at the tail, but together with the 20 consumed ones there are
    // 28, so the data moves to index 0 and the capacity stays.
    ASSERT_EQ(b.ensure_writeable_bytes(20), kv::net_success);
    EXPECT_EQ(b.capacity(), 128u);
    EXPECT_EQ(b.read_index(), 0u);
    EXPECT_EQ(b.write_index(), 100u);
    EXPECT_EQ(b.read_ptr()[0], 20);
    EXPECT_EQ(b.read_ptr()[99], 119);
}

TEST(Buffer, grows_to_the_next_class_and_keeps_the_bytes)
{
    buffer b = offset_buffer();
    // 40 exceeds the 28 bytes that shifting could free, and 100 + 40 = 140 falls in the 192 class.
    ASSERT_EQ(b.ensure_writeable_bytes(40), kv::net_success);
    EXPECT_EQ(b.capacity(), 192u);
    EXPECT_EQ(b.read_index(), 0u);
    EXPECT_EQ(b.write_index(), 100u);
    EXPECT_EQ(b.read_ptr()[0], 20);
    EXPECT_EQ(b.read_ptr()[99], 119);
}

TEST(Buffer, consuming_everything_returns_indexes_to_zero)
{
    buffer b;
    const char text[] = "heartbeat";
    ASSERT_EQ(b.append(text, 9), kv::net_success);
    b.update_read_index(4);
    EXPECT_EQ(b.read_index(), 4u);
    // The read index meets the write index at 9, and a buffer emptied this way starts over from 0.
    b.update_read_index(5);
    EXPECT_EQ(b.read_index(), 0u);
    EXPECT_EQ(b.write_index(), 0u);
}

TEST(Buffer, append_of_nothing_changes_nothing)
{
    buffer b;
    const char x = 'x';
    // A null source succeeds even with length 5, and no storage is taken.
    EXPECT_EQ(b.append(nullptr, 5), kv::net_success);
    EXPECT_EQ(b.append(&x, 0), kv::net_success);
    EXPECT_EQ(b.capacity(), 0u);
    EXPECT_EQ(b.readable_bytes(), 0u);
}

TEST(Buffer, refuses_impossible_sizes_and_keeps_contents)
{
    buffer b;
    ASSERT_EQ(b.append("abc", 3), kv::net_success);
    EXPECT_EQ(b.ensure_writeable_bytes(buffer::max_alloc + 1), kv::net_alloc_error);
    EXPECT_EQ(b.readable_bytes(), 3u);
    EXPECT_EQ(std::memcmp(b.read_ptr(), "abc", 3), 0);
    EXPECT_EQ(buffer::alloc(0), nullptr);
    EXPECT_EQ(buffer::alloc(buffer::max_alloc + 1), nullptr);
}

TEST(Buffer, moves_leave_the_source_empty)
{
    buffer a;
    ASSERT_EQ(a.append("abc", 3), kv::net_success);
    a.set_heartbeat(true);
    buffer b(std::move(a));
    EXPECT_EQ(b.readable_bytes(), 3u);
    EXPECT_TRUE(b.heartbeat());
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.read_ptr(), nullptr);
}

TEST(CheckedCopy, memcpy_s_refuses_each_bad_argument)
{
    char dst[8];
    const char src[8] = "1234567";
    std::memset(dst, 'z', sizeof dst);
    // With a destination size of 0 nothing may be written, so this refusal can't clear the target
    // as the later ones do.
    EXPECT_EQ(kv::memcpy_s(dst, 0, src, 1), kv::copy_err_dest_size);
    EXPECT_EQ(dst[0], 'z'); // untouched
    EXPECT_EQ(kv::memcpy_s(dst, 0x80000000u, src, 1), kv::copy_err_dest_size);
    EXPECT_EQ(kv::memcpy_s(nullptr, 8, src, 1), kv::copy_err_null_dest);
    EXPECT_EQ(kv::memcpy_s(dst, 8, nullptr, 1), kv::copy_err_null_src);
    EXPECT_EQ(dst[0], 0);
    std::memset(dst, 'z', sizeof dst);
    EXPECT_EQ(kv::memcpy_s(dst, 4, src, 5), kv::copy_err_too_small);
    // The last of the 4 declared bytes is zero too, so clearing reaches the end of the stated
    // size.
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(kv::memcpy_s(dst, 8, dst, 8), 0);
    char overlap[16] = "abcdefghijklmno";
    // Source bytes 0 to 5 and target bytes 2 to 7 share 2 to 5; an exact self-copy, as above, is
    // accepted.
    EXPECT_EQ(kv::memcpy_s(overlap + 2, 10, overlap, 6), kv::copy_err_overlap);
    EXPECT_EQ(kv::memcpy_s(dst, 8, src, 8), 0);
    EXPECT_STREQ(dst, "1234567");
}

TEST(CheckedCopy, memmove_s_allows_overlap)
{
    char text[16] = "abcdefghijklmno";
    EXPECT_EQ(kv::memmove_s(text + 2, 10, text, 6), 0);
    EXPECT_EQ(std::string(text, 8), "ababcdef");
}

TEST(CheckedCopy, strcpy_s_takes_at_most_thirty_characters)
{
    char dst[kv::strcpy_s_dest_size];
    const std::string thirty(30, 'a');
    const std::string thirty_one(31, 'b');
    EXPECT_EQ(kv::strcpy_s(dst, thirty.c_str()), 0);
    EXPECT_EQ(std::string(dst), thirty);
    // 30 characters and the terminator take 31 bytes; one character more is refused and leaves an
    // empty string.
    EXPECT_EQ(kv::strcpy_s(dst, thirty_one.c_str()), kv::copy_err_too_small);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(kv::strcpy_s(nullptr, "x"), kv::copy_err_null_dest);
    dst[0] = 'q';
    EXPECT_EQ(kv::strcpy_s(dst, nullptr), kv::copy_err_null_src);
    EXPECT_EQ(dst[0], 0);
    char overlap[40] = "hello";
    EXPECT_EQ(kv::strcpy_s(overlap + 2, overlap), kv::copy_err_overlap);
}

TEST(NetErrorCode, names_known_codes_and_calls_the_rest_unknown)
{
    EXPECT_STREQ(kv::net_error_text(-10), "alloc_error");
    EXPECT_STREQ(kv::net_error_text(-11), "head_size_too_big");
    EXPECT_STREQ(kv::net_error_text(-2), "unknown");
    EXPECT_STREQ(kv::net_error_text(-17), "unknown");
}

} // namespace
