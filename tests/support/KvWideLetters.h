#pragma once
// Texts for the tables of byte-limited fields and records: for a limit of N
// bytes of UTF-8 a table tries N - 1, N and N + 1 bytes made of 名 (three
// bytes) and 😀 (four bytes beyond the first 65536, two UTF-16 units), so
// that one byte more always cuts a letter and what is kept shows whether a
// copy stopped before the letter or inside it.
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace kvtest {

// A text of exactly `bytes` bytes that ends in `letter` (a UTF-8 letter of
// two to four bytes): ASCII "a"s first, then as many letters as fit, so the
// last byte always ends a letter and one byte less cuts it.
inline std::string lettersOf(std::size_t bytes, const std::string &letter)
{
    const std::size_t n = bytes / letter.size();
    std::string s(bytes - n * letter.size(), 'a');
    for (std::size_t i = 0; i < n; ++i)
        s += letter;
    return s;
}

inline QString lettersText(std::size_t bytes, const std::string &letter)
{
    return QString::fromStdString(lettersOf(bytes, letter));
}

// What a field of `room` bytes keeps whole of lettersOf(bytes, letter): the
// text itself when it fits, else its "a"s and as many whole letters as fit
// after them (one byte over keeps the text less its last letter).
inline std::string keptOf(std::size_t bytes, const std::string &letter, std::size_t room)
{
    const std::string s = lettersOf(bytes, letter);
    if (s.size() <= room)
        return s;
    const std::size_t ascii = bytes % letter.size();
    if (room <= ascii)
        return s.substr(0, room);
    return s.substr(0, ascii + (room - ascii) / letter.size() * letter.size());
}

// The two letters the tables use: 名 (three bytes) and 😀 (four).
inline const std::vector<std::string> &wideLetters()
{
    static const std::vector<std::string> letters{"\xe5\x90\x8d", "\xf0\x9f\x98\x80"};
    return letters;
}

} // namespace kvtest
