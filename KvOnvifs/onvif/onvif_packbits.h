#pragma once
// The ActiveCells value of the ONVIF cell motion detector: the cell grid
// packed with TIFF 6.0 PackBits (tiff6_PackBits, onvif_client.h) and written
// in Base64 (the network SDK's codec). No SOAP runtime: bytes in, bytes out,
// every read bounded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nvc {

// Packed ActiveCells bytes read back at most: the worst case of tiff6_PackBits
// for a full grid (256 bytes give at most 344 packed bytes) fits.
constexpr size_t kActiveCellsPackedMax = 512;
// Grids of this many cells and more are not sent (cells + 8 must stay below 2048).
constexpr uint32_t kActiveCellsMaxCells = 2040;

// RFC 4648 Base64 with padding.
std::string base64Encode(const uint8_t *data, size_t len);

// The grid of an ActiveCells value: 256 bytes, zero beyond what the value
// unpacks to; false (grid all zero) when the value is empty or not Base64.
bool decodeActiveCells(const char *value, uint8_t (&grid)[256]);
// The ActiveCells value of a columns x rows grid: the first ceil(cells / 8)
// bytes packed and in Base64; empty when the grid has no cells or too many.
std::string encodeActiveCells(const uint8_t (&grid)[256], uint32_t columns, uint32_t rows);

} // namespace nvc
