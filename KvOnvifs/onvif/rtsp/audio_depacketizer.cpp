// Audio framing: the ADTS header in front of AAC access units (RFC 3640 AAC-hbr).
#include "jpeg_audio.h"

#include <cstdio>
#include <cstdlib>

namespace rtsp {
namespace codec {
namespace audio {

namespace {
const uint32_t kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
constexpr int kAacLcProfile = 1;

std::string fmtp_param(const std::string &fmtp, const char *key)
{
    std::size_t p = fmtp.find(key);
    if (p == std::string::npos)
        return {};
    p += std::string(key).size();
    const std::size_t e = fmtp.find(';', p);
    return fmtp.substr(p, e == std::string::npos ? std::string::npos : e - p);
}
} // namespace

std::string make_adts_header(std::size_t au_size, const std::string &fmtp, uint32_t clock_rate, uint32_t channels)
{
    unsigned config = 0;
    int profile = kAacLcProfile;
    const std::string c = fmtp_param(fmtp, "config=");
    // The first 16 bits of the AudioSpecificConfig hold everything the ADTS
    // header needs; a longer config (extensions) is cut there.
    if (c.size() >= 4 && std::sscanf(c.substr(0, 4).c_str(), "%4x", &config) == 1) {
        // AudioSpecificConfig: object type (5 bits) is the ADTS profile plus one.
        const int object_type = static_cast<int>(config >> 11);
        if (object_type >= 1 && object_type <= 4)
            profile = object_type - 1;
    } else {
        int index = 13;
        for (int i = 0; i < 13; ++i)
            if (kAdtsRates[i] == clock_rate)
                index = i;
        const unsigned ch = channels == 0 ? 1 : channels > 7 ? 7 : channels;
        config = 0x1000u | (static_cast<unsigned>(index) << 7) | (ch << 3);
    }
    const std::size_t len = au_size + 7;
    std::string h(7, '\0');
    h[0] = static_cast<char>(0xFF);
    h[1] = static_cast<char>(0xF1);
    // AudioSpecificConfig bits 10-7 are the sampling-rate index, bits 6-3 the
    // channel configuration; ADTS carries the index, a private bit left 0 and
    // the configuration's low three bits (its top bit is 0 for 1 to 7).
    h[2] = static_cast<char>((profile << 6) | ((config >> 5) & 0x3C) | ((config >> 5) & 0x01));
    h[3] = static_cast<char>(((config << 3) & 0xC0) | ((len >> 11) & 0x03));
    h[4] = static_cast<char>((len >> 3) & 0xFF);
    h[5] = static_cast<char>(((len << 5) & 0xE0) | 0x1F);
    h[6] = static_cast<char>(0xFC);
    return h;
}

} // namespace audio
} // namespace codec
} // namespace rtsp
