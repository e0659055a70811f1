#include "RecPlan.h"

#include "page_rows.h"

namespace {

using namespace kvparam;

constexpr uint32_t smart_enable_offset = 136;
constexpr uint32_t schedule_mode_offset = 137;
constexpr uint8_t schedule_mode_smart = 1;
constexpr uint16_t week_days = 7;
constexpr uint32_t slot_bytes_offset = 348;
constexpr uint32_t slot_words_offset = 732;

// The smart arrays are shown for the records the device marked as smart.
// What a save writes back follows the device's smart flag instead (see
// RecPlan::store_extra), so they are never written by the rows themselves.
bool smart_record(const uint8_t *record, const Json::Value *) { return record[smart_enable_offset] != 0; }

field smart(field f)
{
    f.render_when = smart_record;
    f.mode = save::never;
    return f;
}

const field smart_rows[] = {
    items("SmartNormalResolution", 140, kind::u8, week_days),
    items("SmartAlarmResolution", 148, kind::u8, week_days),
    items("SmartNormalHour", 156, kind::i32, week_days),
    items("SmartAlarmHour", 188, kind::i32, week_days),
};

const field plan_rows[] = {
    scalar("SmartScheduleEnable", smart_enable_offset, kind::u8, save::never),
    scalar("ScheduleMode", schedule_mode_offset, kind::u8),
    scalar("onlySDexit", 138, kind::u8, save::never),
    scalar("PageBit", 139, kind::u8, save::never),
    smart(smart_rows[0]),
    smart(smart_rows[1]),
    smart(smart_rows[2]),
    smart(smart_rows[3]),
    items("SubNormalHour", 220, kind::i32, week_days),
    items("SubMotionHour", 252, kind::i32, week_days),
};

day_plane slot_byte_plane(const char *key, uint8_t bit) { return byte_plane(key, slot_bytes_offset, bit); }

day_plane slot_word_plane(const char *key, uint8_t bit) { return word_plane(key, slot_words_offset, bit); }

const day_plane slot_grid[] = {
    slot_byte_plane("Normal", 0), slot_byte_plane("Motion", 1), slot_byte_plane("Alarm", 2),
    slot_byte_plane("Pir", 7),    slot_word_plane("Intelligent", 0),
};

page_spec plan_spec()
{
    page_spec s;
    s.message = RecPlan::message;
    s.record_size = RecPlan::record_size;
    s.fields = plan_rows;
    s.field_count = sizeof plan_rows / sizeof plan_rows[0];
    s.planes = slot_grid;
    s.plane_count = sizeof slot_grid / sizeof slot_grid[0];
    return s;
}

} // namespace

RecPlan::RecPlan() : param_page(plan_spec()) {}

void RecPlan::render_extra(const uint8_t *record, int, Json::Value &)
{
    if (record[smart_enable_offset] != 0)
        m_smart.insert(m_device);
}

bool RecPlan::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    // Once the device has shown a smart record, its records are saved as
    // smart ones: each carries the mark, and an element in the smart mode
    // gives back the four smart arrays.
    const bool smart_device = m_smart.count(m_device) != 0;
    record[smart_enable_offset] = smart_device ? 1 : 0;
    if (smart_device && record[schedule_mode_offset] == schedule_mode_smart)
        return kvparam::store(smart_rows, sizeof smart_rows / sizeof smart_rows[0], elem, record, record_size,
                              make_context());
    return true;
}

void RecPlan::forget(const CKvDevice *device)
{
    m_smart.erase(device);
    param_page::forget(device);
}

const kvparam::day_plane *RecPlan::planes() { return slot_grid; }

std::size_t RecPlan::plane_count() { return sizeof slot_grid / sizeof slot_grid[0]; }
