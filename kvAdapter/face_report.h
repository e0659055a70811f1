#pragma once
// The device's binary face and object report block (report type 0): block
// head, records with their heads and data parts, and the optional shared
// picture. The block comes from the device: every read is bounded by the
// bytes that remain, and a block that fails any check is dropped whole.
#include <cstddef>
#include <cstdint>
#include <string>

namespace face_report {

constexpr std::size_t block_head_min = 11;
constexpr std::size_t record_head_size = 112;
constexpr uint16_t min_version = 2;

struct result {
    uint16_t version = 0;
    std::size_t face_count = 0;
    std::size_t object_count = 0;
    std::string faces;        // {"FaceInfo": [...]}
    std::string objects;      // {"SnapedObjInfo": [...]}
};

// False for a malformed block (nothing to deliver then).
bool parse(const uint8_t *data, std::size_t length, result &out);

// {"report type": type, "version": version}
std::string head_text(int reportType, int version);
// "Type" of a snapped object from its record kind and sub-kind.
int object_type(unsigned kind, unsigned subKind);
// Seconds since 1970-01-01 UTC of a date and time whose year is 2000 plus
// yearOffset; 0 for a month or day of 0 or a month above 12.
uint32_t utc_seconds(unsigned yearOffset, unsigned month, unsigned day, unsigned hour, unsigned minute,
                     unsigned second);

} // namespace face_report
