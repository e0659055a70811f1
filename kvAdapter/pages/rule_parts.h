#pragma once
// Pieces the rule, detection and single-channel pages share beyond the field
// engine: four-decimal rounding of tuning values, rule segments whose
// negative x1 marks an empty entry, the refresh of held records by a
// delivered record's channel bits, and the single record of the pages that
// read and save one channel at a time.
#include "param_page.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvparam {

// The description of a list page: message, record size and the record's rows.
page_spec list_page_spec(uint32_t message, uint32_t record_size, const field *rows, std::size_t count);
template <std::size_t N>
page_spec list_page_spec(uint32_t message, uint32_t record_size, const field (&rows)[N])
{
    return list_page_spec(message, record_size, rows, N);
}
inline page_spec list_page_spec(uint32_t message, uint32_t record_size, const std::vector<field> &rows)
{
    return list_page_spec(message, record_size, rows.data(), rows.size());
}
// The description of a page of one structure (form single or head_list).
page_spec structure_page_spec(form shape, uint32_t message, uint32_t size, const field *rows, std::size_t count);
template <std::size_t N>
page_spec structure_page_spec(form shape, uint32_t message, uint32_t size, const field (&rows)[N])
{
    return structure_page_spec(shape, message, size, rows, N);
}

// The alarm linkage of the detection and rule records, bytes 8..23:
// switch, buzzer, output and record times, four outputs (as many as given
// are written), the record mask of channels 0..31, the four action switches.
// `own` follows.
std::vector<field> with_linkage(std::initializer_list<field> own);
// The linkage, then the rule block of the 440-byte people, face and
// cross-counting records: bytes 24..31, the record masks of channels 32 and
// up at 288, the output rows at 320 and the switches at 416..418, 420, 421.
// `own` follows.
std::vector<field> with_rule_block(std::initializer_list<field> own);
// Record masks of channels 32 and up (as many words as given are written)
// and the three rows of 32 alarm outputs (always written whole).
field record_channel_ex(uint32_t at);
field alarm_out_manager_ex(uint32_t at);

// value rounded to `digits` decimals, exact halves away from zero; the nudge
// of 1e-7 in scaled units absorbs the error of a widened f32.
double Round(double value, short digits);

// Replaces the value of every f32 scalar row in obj by its four-decimal
// rounding.
void render_rounded(const field *rows, std::size_t count, const uint8_t *record, std::size_t size,
                    Json::Value &obj);

// `n` segments of four i16 (x1, y1, x2, y2) from `at`: a negative x1 shows
// all four as 0.
Json::Value render_segments(const uint8_t *at, int n);
// Writes as many segments as the array holds (at most n); members read as
// integers, a missing member 0; a missing array changes nothing. False for
// values that are not numbers.
bool store_segments(const Json::Value &v, uint8_t *at, int n);

// The channel word a single-channel save writes: 1 << c below 32, else
// 0xFFFF0000 + c.
uint32_t channel_word_of(int ch);

class channel_page : public param_page {
public:
    using param_page::param_page;
    void forget(const CKvDevice *device) override;

protected:
    // QueryOne of a page whose answer is the rows of the delivered record
    // (with the channel under `channel_key` unless null).
    std::string query_one_rows(int ch, const field *rows, std::size_t count, const char *channel_key);
    // SaveOne of such a page: the rows written into the record a save of ch
    // starts from, then the size and channel words; 0 and nothing sent
    // without such a record.
    int save_one_rows(int ch, const std::string &text, const field *rows, std::size_t count);

    // One-channel refresh of held records: every held record i (below 32)
    // whose bit i is set in the delivered record's channel word, or the
    // record a 0xFFFF0000 + c word names, takes the delivered bytes.
    // Answers "err" / "no_right" or "" when done; the held list must hold ch.
    std::string refresh_by_bits(int ch, uint32_t message, uint32_t word_offset);

    // Queries channel ch alone into record (zeroed, size word set, then the
    // delivered bytes), kept as the device's single record of ch when the
    // device delivered one; the SDK result (0 failed), 0 for a bad channel.
    int fetch_single(int ch, uint32_t record_size, std::vector<uint8_t> &record);
    // The record a save of channel ch starts from: the one the same device's
    // QueryOne(ch) delivered, else record ch of its last list query; false
    // when the device holds neither.
    bool single_for(int ch, std::vector<uint8_t> &record);
    // Sends record as the one record of `message` for channel ch and keeps
    // it as the device's single record of ch; the result mapped to 0, 1, 2.
    int send_single(int ch, uint32_t message, const std::vector<uint8_t> &record);
    // The single record of ch last fetched or sent for the current device.
    const std::vector<uint8_t> *single(int ch) const;

private:
    std::map<std::pair<const CKvDevice *, int>, std::vector<uint8_t>> singles_;
};

// Pages of one device-wide structure delivered through the head callback of
// the list query (no records): the answer is one object of the head rows
// (plus render_extra), a save writes the object into the structure the
// device's last query delivered. A device whose query never delivered the
// structure cannot save: sending unset bytes would wipe its settings. A
// failed query keeps the structure delivered before.
class held_head_page : public param_page {
public:
    using param_page::param_page;
    using param_page::QueryAll;
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;

protected:
    // The zeroed structure with its size word.
    std::vector<uint8_t> condition_structure() override;
};

// Pages of one structure read with the Ex calls: a failed query keeps the
// structure delivered before, and a device whose query never delivered it
// cannot save (the structure would go out as zeros).
class single_page : public param_page {
public:
    using param_page::param_page;
    using param_page::QueryAll;
    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;
};

} // namespace kvparam
