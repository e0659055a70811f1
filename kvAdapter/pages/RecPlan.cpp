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

// The smart arrays belong to records the device marked as smart: shown only
// for them, and read back only for them when the element selects the smart
// schedule. The mark itself is the device's and is never written.
bool smart_record(const uint8_t *record, const Json::Value *) { return record[smart_enable_offset] != 0; }

bool smart_save(const uint8_t *record, const Json::Value *elem)
{
    if (!smart_record(record, elem) || !elem || !elem->isObject())
        return false;
    int64_t mode = 0;
    return read_number((*elem)["ScheduleMode"], mode) && uint8_t(mode) == schedule_mode_smart;
}

field smart(field f)
{
    f.render_when = smart_record;
    f.save_when = smart_save;
    return f;
}

const field plan_rows[] = {
    scalar("SmartScheduleEnable", smart_enable_offset, kind::u8, save::never),
    scalar("ScheduleMode", schedule_mode_offset, kind::u8),
    scalar("onlySDexit", 138, kind::u8, save::never),
    scalar("PageBit", 139, kind::u8, save::never),
    smart(items("SmartNormalResolution", 140, kind::u8, week_days)),
    smart(items("SmartAlarmResolution", 148, kind::u8, week_days)),
    smart(items("SmartNormalHour", 156, kind::i32, week_days)),
    smart(items("SmartAlarmHour", 188, kind::i32, week_days)),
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

const kvparam::day_plane *RecPlan::planes() { return slot_grid; }

std::size_t RecPlan::plane_count() { return sizeof slot_grid / sizeof slot_grid[0]; }
