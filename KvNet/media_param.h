#pragma once
// Parameter request payloads and the parsers of parameter replies of the
// media-port protocol. Device replies are never trusted for sizes: a reply
// that does not add up is refused (result 0) and nothing of it is delivered.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvnet {

// Receives one record, already normalised to the caller's record length.
using record_callback = void (*)(const void *record, std::uint32_t len, void *user);

// Parameter message number whose padded records keep the device's first u32.
constexpr std::uint32_t param_no_keep_device_length = 524;

// u32 n, then the n bytes of a caller buffer whose own first u32 is n. Empty
// for a null buffer or n below 4.
std::vector<std::uint8_t> length_prefixed(const void *record);

// u32 total; the parameter record (a 4-byte record holding 4 when null); u32
// length of the elements that follow; the elements, each a u32 length and
// the element (whose first u32 is its own length). Elements lie one after
// the other in `elements`. Empty when an element length is below 4.
std::vector<std::uint8_t> MakeReqData(const void *record, const void *elements, std::uint32_t count);

// Parses a parameter reply (u32 payload length - 4, the parameter record, an
// optional list). The record goes to destination (record_len bytes) or to
// on_record; list elements, normalised to list_record_len, to on_list.
// param_no is the parameter message number of the request. 1, or 0 for a
// malformed reply.
int ParseRspData(const std::uint8_t *payload, std::size_t len, void *destination, std::uint32_t record_len,
                 record_callback on_record, std::uint32_t list_record_len, record_callback on_list, void *user,
                 std::uint32_t param_no);

// Parses a temporary-parameter reply. With a destination: u32 L (1 ..
// record_len), the record, and trailing bytes copied behind the record after
// the u32 capacity the caller keeps there. Without one: a run of records of
// the first record's length, each handed to on_record (or on_list when no
// record callback is given). 1, or 0 for a malformed reply.
int ParseRspDataEx(const std::uint8_t *payload, std::size_t len, void *destination, std::uint32_t record_len,
                   record_callback on_record, std::uint32_t list_record_len, record_callback on_list, void *user);

// Copies a device record of device_len bytes into out as a record of
// caller_len bytes (zero-padded or cut) whose first u32 is caller_len, unless
// keep_device_length keeps the device's first u32 in a padded record.
void normalise_record(const std::uint8_t *record, std::uint32_t device_len, std::uint32_t caller_len,
                      bool keep_device_length, std::uint8_t *out);

} // namespace kvnet
