#pragma once
// Small helpers of the ONVIF GUI classes for the fixed fields of the
// adapter's records.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace onvifgui {

// The count a one-byte channel number stands for: 255 means 256.
constexpr uint8_t kChannelNumFull = 255;
constexpr int kChannelCountFull = 256;
inline int channel_count(uint8_t channelNum) { return channelNum == kChannelNumFull ? kChannelCountFull : int(channelNum); }

// A text field up to its first zero byte (or its whole width).
template <std::size_t N>
std::string field_text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// An identifier field that counts only when it begins with a digit or a Latin letter.
template <std::size_t N>
std::string id_text(const char (&field)[N])
{
    const unsigned char first = static_cast<unsigned char>(field[0]);
    return first < 0x80 && std::isalnum(first) ? field_text(field) : std::string();
}

// Copies text and its terminating zero into buf when both fit: 0, else -6
// and buf untouched.
inline int copy_reply(const std::string &text, char *buf, int size)
{
    if (!buf || size <= 0 || text.size() >= std::size_t(size))
        return -6;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 0;
}

} // namespace onvifgui
