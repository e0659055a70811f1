// Fuzz entry of the encoder options' attribute lists: the input is read as
// a FrameRatesSupported, ProfilesSupported and GovLengthRange text.
#include "onvif_fuzz_entries.h"

#include "kv_fuzz_check.h"
#include "onvif/onvif_attr_lists.h"

#include <cstring>
#include <string>
#include <vector>

int kvfuzz_onvif_attr_lists(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size); // cut at the first NUL by the readers
    std::vector<int32_t> rates;
    nvc::parseFrameRates(text.c_str(), rates);
    kvfuzz::require(rates.size() <= size_t(nvc::kFrameRateItems), "at most 100 frame rates");
    for (int32_t r : rates)
        kvfuzz::require(r > 0 && r <= 99999999, "a frame rate is positive and has at most 8 digits");

    char profiles[4][16];
    memset(profiles, 'x', sizeof(profiles));
    const int n = nvc::parseProfiles(text.c_str(), &profiles[0][0], sizeof(profiles[0]), 4);
    kvfuzz::require(n >= 0 && n <= 4, "at most four profiles");
    for (int i = 0; i < n; ++i)
        kvfuzz::require(strnlen(profiles[i], sizeof(profiles[i])) < sizeof(profiles[i]), "a profile ends in its field");

    int32_t min = 7, max = 7;
    if (!nvc::parseIntRange(text.c_str(), &min, &max))
        kvfuzz::require(max == 7, "a failed range leaves the maximum as it was");
    return 0;
}
