#pragma once
// Copies of a text into a field of fixed bytes, for every layer of the
// client: a text goes in whole, or cut before the first letter that does not
// fit whole, so no record ever holds half a UTF-8 letter. One place keeps
// this rule; a field whose cut text would name something else (a path, a
// user name, a password) takes the text whole or not at all.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvtext {

// Bytes of a text of `size` bytes that go into `room` bytes: all of them
// when they fit, else as many as end on a whole UTF-8 letter. Bytes that are
// no UTF-8 (another encoding) are cut where they stand.
std::size_t utf8_cut(const char *text, std::size_t size, std::size_t room);
inline std::size_t utf8_cut(const uint8_t *text, std::size_t size, std::size_t room)
{
    return utf8_cut(reinterpret_cast<const char *>(text), size, room);
}
inline std::size_t utf8_cut(const std::string &text, std::size_t room)
{
    return utf8_cut(text.data(), text.size(), room);
}

// Copies into a field of `capacity` bytes what fits of the text with its
// terminating zero, cut by utf8_cut. Gives the bytes of the text kept (less
// than its size when it was cut).
std::size_t copy_cut(char *field, std::size_t capacity, const char *text, std::size_t size);
inline std::size_t copy_cut(char *field, std::size_t capacity, const std::string &text)
{
    return copy_cut(field, capacity, text.data(), text.size());
}
template <std::size_t N>
std::size_t copy_cut(char (&field)[N], const std::string &text)
{
    return copy_cut(field, N, text.data(), text.size());
}

// The text with its terminating zero into a field of `capacity` bytes when
// it fits whole: true. Else the field is left empty (a zero first) and false.
bool copy_whole(char *field, std::size_t capacity, const char *text, std::size_t size);
inline bool copy_whole(char *field, std::size_t capacity, const std::string &text)
{
    return copy_whole(field, capacity, text.data(), text.size());
}
template <std::size_t N>
bool copy_whole(char (&field)[N], const std::string &text)
{
    return copy_whole(field, N, text.data(), text.size());
}

} // namespace kvtext
