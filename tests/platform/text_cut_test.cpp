// The one cut of a text into a field of fixed bytes that every layer uses:
// it keeps a text whole when it fits, else stops before the first letter
// that does not fit whole; a field whose cut text would name something else
// takes the text whole or is left empty.
#include "KvTextCut.h"

#include "KvWideLetters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The cut keeps texts of other encodings as they stand: it steps back only
// over the rest of a UTF-8 letter that began before the end.
TEST(TextCut, a_cut_steps_back_only_over_a_letter_begun_before_the_end)
{
    struct Case {
        const char *name;
        std::string text;
        std::size_t room;
        std::size_t kept;
    };
    const Case cases[] = {
        {"fits", "ab\xe5\x90\x8d", 5, 5},
        {"ASCII", "abcdef", 4, 4},
        {"three-byte letter after one byte", "ab\xe5\x90\x8d", 3, 2},
        {"three-byte letter after two bytes", "ab\xe5\x90\x8d", 4, 2},
        {"four-byte letter after three bytes", "a\xf0\x9f\x98\x80", 4, 1},
        {"two-byte letter", "J\xc3\xb6rg", 2, 1},
        {"letter ends at the end", "a\xe5\x90\x8d" "b", 4, 4},
        {"Latin-1 bytes", "caf\xe9s\xe9", 4, 4},
        {"continuation bytes without a lead", "a\x80\x80\x80\x80", 3, 3},
        {"a lead too short for its bytes", "a\xc3\x80\x80", 3, 3},
        {"nothing fits", "\xe5\x90\x8d", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kvtext::utf8_cut(c.text, c.room), c.kept) << c.name;
        EXPECT_EQ(kvtext::utf8_cut(reinterpret_cast<const uint8_t *>(c.text.data()), c.text.size(), c.room), c.kept)
            << c.name;
    }
}

// A field of N bytes holds N - 1 bytes of text and its terminator: 名 and 😀
// at N - 2, N - 1 and N bytes of text.
TEST(TextCut, a_copy_into_a_field_keeps_whole_letters_and_its_terminator)
{
    constexpr std::size_t kField = 32;
    for (const std::string &letter : kvtest::wideLetters()) {
        for (std::size_t bytes : {kField - 2, kField - 1, kField}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes of " + std::to_string(letter.size()) + "-byte letters");
            const std::string text = kvtest::lettersOf(bytes, letter);
            char field[kField + 4];
            std::memset(field, 'x', sizeof field);
            const std::size_t n = kvtext::copy_cut(field, kField, text);
            const std::string kept = kvtest::keptOf(bytes, letter, kField - 1);
            EXPECT_EQ(n, kept.size());
            EXPECT_EQ(std::string(field), kept);
            EXPECT_EQ(field[kField], 'x') << "nothing past the field";

            char whole[kField];
            std::memset(whole, 'x', sizeof whole);
            EXPECT_EQ(kvtext::copy_whole(whole, text), bytes < kField);
            EXPECT_EQ(std::string(whole), bytes < kField ? text : std::string());
        }
    }
}

TEST(TextCut, no_field_takes_nothing)
{
    char field[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kvtext::copy_cut(field, 0, std::string("ab")), 0u);
    EXPECT_EQ(field[0], 'x');
    EXPECT_FALSE(kvtext::copy_whole(field, 0, std::string()));
    EXPECT_TRUE(kvtext::copy_whole(field, std::string()));
    EXPECT_EQ(field[0], 0);
    EXPECT_TRUE(kvtext::copy_whole(field, sizeof field, nullptr, 0));
}

} // namespace
