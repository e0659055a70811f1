#include "KvTextCut.h"

#include <cstring>

namespace kvtext {

std::size_t utf8_cut(const char *text, std::size_t size, std::size_t room)
{
    if (size <= room)
        return size;
    const auto *t = reinterpret_cast<const uint8_t *>(text);
    // The byte after the cut continues a letter: cut before the letter's
    // first byte, when the bytes before it make one (text of another
    // encoding is cut where it stands).
    std::size_t cut = room;
    for (std::size_t back = 0; back < 3 && cut > 0 && (t[cut] & 0xC0) == 0x80; ++back)
        --cut;
    const uint8_t lead = t[cut];
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (cut == room || lead < 0xC2 || lead > 0xF4 || cut + length <= room)
        return room;
    return cut;
}

std::size_t copy_cut(char *field, std::size_t capacity, const char *text, std::size_t size)
{
    if (!field || capacity == 0)
        return 0;
    const std::size_t n = text ? utf8_cut(text, size, capacity - 1) : 0;
    if (n)
        std::memmove(field, text, n);
    field[n] = 0;
    return n;
}

bool copy_whole(char *field, std::size_t capacity, const char *text, std::size_t size)
{
    if (!field || capacity == 0)
        return false;
    if (!text || size >= capacity) {
        field[0] = 0;
        return !text && size == 0;
    }
    if (size)
        std::memmove(field, text, size);
    field[size] = 0;
    return true;
}

} // namespace kvtext
