#pragma once
// The field engine of the parameter pages: a device structure described as
// rows (key, offset, kind, shape, save mode) is rendered to a JSON object and
// written back from one. Every read and write stays inside the field and the
// structure; numbers from JSON go through one reader that never throws, and
// answers come from one writer (compact, sorted keys, line feed, bytes of
// texts passed through unchanged).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

class CKvDevice;

namespace kvparam {

// How a field's bytes are read and shown.
enum class kind : uint8_t {
    u8 = 1,     // JSON signed integer of the unsigned byte
    i8,
    u16,
    i16,
    u32,        // JSON unsigned integer
    i32,
    f32,        // JSON real
    u64,        // two JSON unsigned integers under <key>Lo and <key>Hi
    text,       // zero-padded 8-bit bytes of `width`
    nibble,     // 4 bits of a byte from bit `bit` (0 or 4)
    bit,        // bit `bit` of a byte, 0 or 1
    ipv4,       // four octets as dotted text "a.b.c.d"
};

enum class shape : uint8_t {
    scalar = 1,
    array,      // [n] elements `stride` bytes apart (0: the kind's width)
    grid,       // [n][m]: n rows `stride` apart, m elements of the kind's width
    table,      // [n] objects of `sub` fields, `stride` bytes apart
    object,     // one object of `sub` fields
    items,      // [n] objects {"item": v}, elements `stride` bytes apart
};

enum class save : uint8_t {
    always = 1,     // a missing key writes 0 (or the empty text)
    when_present,   // only a key present and not null is written
    never,          // shown, never written back
};

// Array entries written back: all n of them (missing ones read 0), or as
// many as the JSON array holds (at most n).
enum class extent : uint8_t {
    all = 1,
    json_length,
};

struct field;

// What the engine knows of the device while it renders or saves.
struct context {
    const CKvDevice *device = nullptr;
    int alarm_out_count = 0;    // alarm outputs of the device (its login facts)
};

// Hooks a row may carry (null when unused).
using count_hook = int (*)(const context &ctx);                           // element count in place of n
using when_hook = bool (*)(const uint8_t *record, const Json::Value *elem); // the row takes part

struct field {
    const char *key = nullptr;
    uint32_t offset = 0;
    kind k = kind::u8;
    shape s = shape::scalar;
    save mode = save::always;
    uint16_t n = 1;             // elements (array, grid rows, table, items)
    uint16_t m = 1;             // grid columns
    uint16_t stride = 0;        // bytes between elements or rows (0: packed)
    uint16_t width = 0;         // text width in bytes
    uint8_t bit = 0;            // nibble or bit position
    extent ext = extent::all;
    const field *sub = nullptr; // table and object members
    uint16_t sub_count = 0;
    count_hook count = nullptr; // element count from the device (capped at n); 0 leaves the key out
    when_hook render_when = nullptr; // shown only when true (null: always)
    when_hook save_when = nullptr;   // written only when true (null: always)
};

// Row builders, so page tables read as one line per field.
field scalar(const char *key, uint32_t offset, kind k, save mode = save::always);
field text(const char *key, uint32_t offset, uint16_t width, save mode = save::always);
field bits(const char *key, uint32_t offset, kind k, uint8_t bit, save mode = save::always);
field array(const char *key, uint32_t offset, kind k, uint16_t n, extent ext = extent::all,
            save mode = save::always, uint16_t stride = 0);
field grid(const char *key, uint32_t offset, kind k, uint16_t n, uint16_t m, save mode = save::always,
           uint16_t stride = 0);
field table(const char *key, uint32_t offset, uint16_t n, uint16_t stride, const field *sub, uint16_t sub_count,
            save mode = save::always);
field object(const char *key, uint32_t offset, const field *sub, uint16_t sub_count, save mode = save::always);
field items(const char *key, uint32_t offset, kind k, uint16_t n, save mode = save::always, uint16_t stride = 0);
template <std::size_t N>
field table(const char *key, uint32_t offset, uint16_t n, uint16_t stride, const field (&sub)[N],
            save mode = save::always)
{
    return table(key, offset, n, stride, sub, uint16_t(N), mode);
}
template <std::size_t N>
field object(const char *key, uint32_t offset, const field (&sub)[N], save mode = save::always)
{
    return object(key, offset, sub, uint16_t(N), mode);
}

// Bytes a field covers from its offset (for checks against the structure).
std::size_t span(const field &f);
// True when every row (and member) lies inside a structure of `size` bytes.
bool fits(const field *rows, std::size_t count, std::size_t size);

// ---- the one number reader ----
// Integers exactly (an unsigned one above the signed range keeps its bits),
// reals truncated toward zero (refused outside the 64-bit range), bool 0/1,
// null 0; anything else (texts, arrays, objects) is refused: false.
bool read_number(const Json::Value &v, int64_t &out);
bool read_real(const Json::Value &v, double &out);

// ---- the one writer ----
// Compact text of v: no blanks, keys in ascending byte order, bytes of texts
// as they are (8-bit clean), then one line feed.
std::string write(const Json::Value &v);
// Parses a save text (comments allowed); false when it does not parse.
bool parse(const std::string &text, Json::Value &out);

// ---- rendering and saving ----
// Adds the keys of `rows` read from record (size bytes) to obj.
void render(const field *rows, std::size_t count, const uint8_t *record, std::size_t size, const context &ctx,
            Json::Value &obj);
// Writes the keys of elem into record per the rows' save modes. False when a
// value is refused (the record may be partly written: save into a copy).
bool store(const field *rows, std::size_t count, const Json::Value &elem, uint8_t *record, std::size_t size,
           const context &ctx);

// ---- day-mask plane ----
// One record type of a weekly slot grid: per day a 48-bit mask of the slots
// whose slot value has bit `bit` set, shown as <prefix><low> (slots 0..31,
// "Lo" unless told) and <prefix>Hi (slots 32..47); the prefix is the key
// unless told.
struct day_plane {
    const char *key = nullptr;
    const char *prefix = nullptr;   // of the day keys (null: key)
    const char *low = "Lo";         // low-half suffix of the day keys
    uint32_t offset = 0;        // slot (0, 0)
    uint8_t slot_width = 1;     // 1 (byte) or 4 (u32)
    uint16_t day_stride = 48;   // bytes between days
    uint16_t days = 7;          // days shown and written
    uint16_t slot_count = 48;
    uint8_t bit = 0;
    bool rebuild = false;       // false: only this bit of a slot changes; true: the slot is cleared first
};
std::size_t plane_span(const day_plane &p);
// Array of `days` objects {<key>Lo, <key>Hi}.
void render_plane(const day_plane &p, const uint8_t *record, Json::Value &obj);
// Reads the plane's array from elem (a missing day or key clears its slots).
bool store_plane(const day_plane &p, const Json::Value &elem, uint8_t *record);
// The 48-bit mask of one day object: Lo read as an integer (low 32 bits),
// Hi truncated toward zero, shifted by 32; bits above the slots dropped.
bool day_mask(const Json::Value &day, const std::string &lo, const std::string &hi, uint16_t slot_count,
              uint64_t &mask);

// Little-endian access inside a buffer.
uint32_t get_u32(const uint8_t *p);
void put_u32(uint8_t *p, uint32_t v);

} // namespace kvparam
