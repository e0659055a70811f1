#pragma once
// Small helpers the page tables share.
#include "param_fields.h"
#include "param_page.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kvparam {

template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N])
{
    return N;
}

// The row with its hooks set.
inline field counted(field f, count_hook h)
{
    f.count = h;
    return f;
}
inline field shown_when(field f, when_hook h)
{
    f.render_when = h;
    return f;
}
inline field saved_when(field f, when_hook h)
{
    f.save_when = h;
    return f;
}

// Render or save hook of a row that is never shown (written only).
inline bool never(const uint8_t *, const Json::Value *) { return false; }

// Alarm outputs of the device, 0 below two (the manager arrays are shown
// only from two outputs on), and as many as there are from one on.
inline int outputs_from_two(const context &ctx) { return ctx.alarm_out_count < 2 ? 0 : ctx.alarm_out_count; }
inline int outputs_from_one(const context &ctx) { return ctx.alarm_out_count; }

// The device type code of the login reply (bits 40..43 of its type word).
int device_type_code(const CKvDevice *device);
// The interface type character of the login reply ('4' is reported as '2'
// with its own mark: both answer '2' or '4' here as they were sent).
int ui_type(const CKvDevice *device);

// A weekly plane of slot bytes (7 days of 48) from `offset`.
day_plane byte_plane(const char *key, uint32_t offset, uint8_t bit, bool rebuild = false);
// A weekly plane of slot words (7 days of 48 words, 192 bytes a day).
day_plane word_plane(const char *key, uint32_t offset, uint8_t bit, bool rebuild = false);

// Eight capability entries of 12 bytes from `at`, shown as objects
// {"item": v} and never written.
inline field capability_entries(const char *key, uint32_t at, kind k)
{
    constexpr uint16_t entry_stride = 12;
    constexpr uint16_t entries = 8;
    return items(key, at, k, entries, save::never, entry_stride);
}

// A save text that must be an array: false for "null", a text that does not
// parse and anything but an array.
inline bool parse_list(const std::string &text, Json::Value &root)
{
    return text != "null" && parse(text, root) && root.isArray();
}

// Renders rows and planes of one record into obj.
void render_record(const std::vector<field> &rows, const uint8_t *record, std::size_t size, const context &ctx,
                   Json::Value &obj);

} // namespace kvparam
