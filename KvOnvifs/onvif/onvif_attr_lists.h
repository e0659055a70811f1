#pragma once
// Readers of the blank-separated attribute lists in encoder options
// (FrameRatesSupported, ProfilesSupported, GovLengthRange). No SOAP runtime:
// text in, fields out; a null text reads as empty.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nvc {

constexpr int kFrameRateItems = 100;    // items read from a FrameRatesSupported text
constexpr size_t kFrameRateItemChars = 8; // characters kept of one item

// Appends the whole part of every positive value ("12.5" gives 12) in order;
// zeros, negatives, empty items and items that are not numbers are dropped.
// Reads at most kFrameRateItems items, each cut to kFrameRateItemChars.
void parseFrameRates(const char *text, std::vector<int32_t> &out);

// The first maxProfiles names (cut to fit a field of fieldSize bytes) into
// out (maxProfiles fields of fieldSize bytes each); returns how many.
int parseProfiles(const char *text, char *out, size_t fieldSize, int maxProfiles);

// "min max": stores each number read; false unless both were read.
bool parseIntRange(const char *text, int32_t *min, int32_t *max);

} // namespace nvc
