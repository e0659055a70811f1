#pragma once
// Readers of the blank-separated attribute lists in encoder options
// (FrameRatesSupported, ProfilesSupported, GovLengthRange). No SOAP runtime:
// text in, fields out; a null text reads as empty.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nvc {

constexpr int kFrameRatePieces = 100;    // pieces read from a FrameRatesSupported text
constexpr size_t kFrameRatePieceChars = 8; // characters kept of one piece

// Appends the whole part of every positive value ("12.5" gives 12) in order;
// zeros, negatives, empty pieces and pieces that are not numbers are dropped.
// Reads at most kFrameRatePieces pieces, each cut to kFrameRatePieceChars.
void parseFrameRates(const char *text, std::vector<int32_t> &out);

// The first maxProfiles names (cut to fit a field of fieldSize bytes) into
// out (maxProfiles fields of fieldSize bytes each); returns how many.
int parseProfiles(const char *text, char *out, size_t fieldSize, int maxProfiles);

// "min max": stores each number read; false unless both were read.
bool parseIntRange(const char *text, int32_t *min, int32_t *max);

} // namespace nvc
