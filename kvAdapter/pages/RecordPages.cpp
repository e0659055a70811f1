#include "RecordPages.h"

#include "RecPlan.h"
#include "page_rows.h"

#include <cstdio>

namespace record_pages_rows {

using namespace kvparam;

constexpr uint32_t slot_bytes = 348;
constexpr uint32_t slot_words = 732;
constexpr int camera_type = 4;
constexpr int recorder_type = 6;
constexpr int ui_two = '2';
constexpr int ui_four = '4';

page_spec list_spec(uint32_t message, uint32_t size)
{
    page_spec s;
    s.message = message;
    s.record_size = size;
    return s;
}

day_plane low_named(day_plane p)
{
    p.low = "Low";
    return p;
}

const day_plane intelligent_in_bytes = low_named(byte_plane("Intelligent", slot_bytes, 3));
const day_plane intelligent_in_words = low_named(word_plane("Intelligent", slot_words, 0));
const day_plane ai_planes[] = {
    low_named(word_plane("AI_FD", slot_words, 1)),
    low_named(word_plane("AI_PD", slot_words, 2)),
    low_named(word_plane("aiIntelligent", slot_words, 3)),
};

bool byte_layout(const CKvDevice *device)
{
    const int ui = ui_type(device);
    return device_type_code(device) == recorder_type && ui != ui_two && ui != ui_four;
}

const field new_user_rect[] = {scalar("x", 0, kind::i16), scalar("y", 2, kind::i16), scalar("w", 4, kind::i16),
                               scalar("h", 6, kind::i16)};

const field new_user_rows[] = {
    scalar("delaycount", 8, kind::u32),   scalar("misscount", 12, kind::u32),
    scalar("rminsize_w", 16, kind::u32),  scalar("rminsize_h", 20, kind::u32),
    scalar("rmaxsize_w", 24, kind::u32),  scalar("rmaxsize_h", 28, kind::u32),
    scalar("pminsize", 32, kind::u32),    scalar("pmaxsize", 36, kind::u32),
    scalar("cropused", 40, kind::u32),    scalar("tframeNum", 44, kind::u32),
    object("Rect", 48, new_user_rect),    scalar("HGIntSwitch", 56, kind::u8),
    scalar("SnapShotMode", 64, kind::u32),
    array("SnapShotFrame", 68, kind::u32, 2, extent::json_length),
    scalar("SavePic", 76, kind::u32),
};

page_spec new_user_spec()
{
    page_spec s = list_spec(IntelligentNewUser::message, IntelligentNewUser::record_size);
    s.fields = new_user_rows;
    s.field_count = count_of(new_user_rows);
    return s;
}

const day_plane sound_plane = word_plane("Sound", slot_words, 6);

// The weekly mask of day d of a flat save form: <key>Lo[d], <key>Hi[d].
bool flat_day(const Json::Value &elem, const std::string &key, Json::ArrayIndex d, uint64_t &mask)
{
    const Json::Value &lo = elem[key + "Lo"];
    const Json::Value &hi = elem[key + "Hi"];
    if ((!lo.isNull() && !lo.isArray()) || (!hi.isNull() && !hi.isArray()))
        return false;
    Json::Value day(Json::objectValue);
    day["Lo"] = lo.isArray() && d < lo.size() ? lo[d] : Json::Value();
    day["Hi"] = hi.isArray() && d < hi.size() ? hi[d] : Json::Value();
    return day_mask(day, "Lo", "Hi", RecPlan::slot_count, mask);
}

constexpr uint32_t smart_slots = 8;
const day_plane smart_plane = byte_plane("Smart", smart_slots, 0);
constexpr uint8_t smart_slot_on = 63;

const field config_head_rows[] = {
    scalar("RecordMode", 4, kind::u8),
    scalar("PackTime", 5, kind::u8),
    scalar("PreRecordTime", 6, kind::u8),
    scalar("RedundanceRec", 7, kind::u8),
};

const field config_rows[] = {
    scalar("ChnCloseOrOpen", 8, kind::u8),
    scalar("RecordStreamMode", 9, kind::u8),
    scalar("PreRecSwitch", 10, kind::u8),
    scalar("RecordAudioEnable", 11, kind::u8),
    capability_entries("FrameRateMin", 12, kind::u8),
    capability_entries("FrameRateMax", 13, kind::u8),
    capability_entries("ResolutionWidth", 16, kind::u16),
    capability_entries("ResolutionHight", 18, kind::u16),
    capability_entries("BitrateRange", 20, kind::u32),
    scalar("Num", 108, kind::u8, save::never),
    scalar("ResolutionIndex", 109, kind::u8),
    scalar("OffLineRecSwitch", 111, kind::u8),
    scalar("Audio", 112, kind::u8, save::when_present),
    scalar("EncTypeList", 113, kind::u8, save::never),
    scalar("EncTypeVal", 114, kind::u8, save::when_present),
    scalar("pageBit", 115, kind::u8, save::never),
};

page_spec config_spec()
{
    page_spec s = list_spec(RecConfig::message, RecConfig::record_size);
    s.shape = form::head_list;
    s.head_size = RecConfig::head_size;
    s.head_fields = config_head_rows;
    s.head_field_count = count_of(config_head_rows);
    s.list_key = nullptr;
    s.fields = config_rows;
    s.field_count = count_of(config_rows);
    return s;
}

constexpr uint32_t presence_word = 4;

bool has_status(const uint8_t *record, const Json::Value *) { return get_u32(record + presence_word) != 0; }

const field info_rows[] = {
    shown_when(scalar("RecStatus", 8, kind::u8), has_status),
    shown_when(scalar("RecType", 9, kind::u8), has_status),
    shown_when(scalar("Fps", 10, kind::u8), has_status),
    shown_when(scalar("Bitrate", 12, kind::u32), has_status),
    shown_when(scalar("RecStreamMode", 20, kind::u8), has_status),
    shown_when(scalar("RecordSwitch", 21, kind::u8), has_status),
};

page_spec info_spec()
{
    page_spec s = list_spec(RecInfo::message, RecInfo::record_size);
    s.fields = info_rows;
    s.field_count = count_of(info_rows);
    s.defaults_current = true;
    return s;
}

} // namespace record_pages_rows

namespace rec = record_pages_rows;

IntelligentPlan::IntelligentPlan() : param_page(rec::list_spec(message, record_size)) {}

void IntelligentPlan::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    kvparam::render_plane(rec::byte_layout(m_device) ? rec::intelligent_in_bytes : rec::intelligent_in_words, record,
                          obj);
    static const std::vector<uint8_t> cleared(record_size, 0);
    const bool camera = kvparam::device_type_code(m_device) == rec::camera_type;
    for (const kvparam::day_plane &p : rec::ai_planes)
        kvparam::render_plane(p, camera ? cleared.data() : record, obj); // cameras have no AI bits
}

bool IntelligentPlan::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    if (!kvparam::store_plane(rec::byte_layout(m_device) ? rec::intelligent_in_bytes : rec::intelligent_in_words,
                              elem, record))
        return false;
    if (kvparam::device_type_code(m_device) == rec::camera_type)
        return true;
    for (const kvparam::day_plane &p : rec::ai_planes)
        if (!kvparam::store_plane(p, elem, record))
            return false;
    return true;
}

IntelligentNewUser::IntelligentNewUser() : param_page(rec::new_user_spec()) {}

RecPlanIPC::RecPlanIPC() : param_page(rec::list_spec(message, RecPlan::record_size)) {}

void RecPlanIPC::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    // Normal, Motion, Alarm and Pir of the slot bytes (the schedule's first
    // four planes), and Sound of the slot words.
    constexpr std::size_t byte_kinds = 4;
    for (std::size_t k = 0; k < byte_kinds && k < RecPlan::plane_count(); ++k)
        kvparam::render_plane(RecPlan::planes()[k], record, obj);
    kvparam::render_plane(rec::sound_plane, record, obj);
}

bool RecPlanIPC::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    struct kind_bit {
        const char *key;
        uint8_t bit;
    };
    static const kind_bit byte_kinds[] = {{"Normal", 0}, {"Motion", 1}, {"Alarm", 2}, {"Pir", 7}};
    const uint8_t sound_bit = rec::sound_plane.bit;
    for (Json::ArrayIndex d = 0; d < RecPlan::week_days; ++d) {
        uint64_t masks[4] = {};
        uint64_t sound = 0;
        for (std::size_t k = 0; k < 4; ++k)
            if (!rec::flat_day(elem, byte_kinds[k].key, d, masks[k]))
                return false;
        if (!rec::flat_day(elem, "Sound", d, sound))
            return false;
        for (uint16_t s = 0; s < RecPlan::slot_count; ++s) {
            uint8_t v = 0; // the whole slot byte is rebuilt
            for (std::size_t k = 0; k < 4; ++k)
                v = uint8_t(v | (((masks[k] >> s) & 1u) << byte_kinds[k].bit));
            record[rec::slot_bytes + d * RecPlan::slot_count + s] = v;
            kvparam::put_u32(record + rec::slot_words + d * rec::sound_plane.day_stride + 4u * s,
                             uint32_t((sound >> s) & 1u) << sound_bit);
        }
    }
    return true;
}

RecPlanSmart::RecPlanSmart() : param_page(rec::list_spec(message, record_size)) {}

void RecPlanSmart::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    kvparam::render_plane(rec::smart_plane, record, obj);
}

bool RecPlanSmart::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    const Json::Value &days = elem["Smart"];
    if (!days.isNull() && !days.isArray())
        return false;
    for (Json::ArrayIndex d = 0; d < rec::smart_plane.days; ++d) {
        uint64_t mask = 0;
        if (!kvparam::day_mask(days.isArray() && d < days.size() ? days[d] : Json::Value(), "SmartLo", "SmartHi",
                               rec::smart_plane.slot_count, mask))
            return false;
        for (uint16_t s = 0; s < rec::smart_plane.slot_count; ++s)
            record[rec::smart_slots + d * rec::smart_plane.day_stride + s] =
                (mask >> s) & 1u ? rec::smart_slot_on : 0;
    }
    return true;
}

RecConfig::RecConfig() : param_page(rec::config_spec()) {}

void RecConfig::render_extra(const uint8_t *, int, Json::Value &obj)
{
    if (const kvparam::device_state *s = held())
        kvparam::render(rec::config_head_rows, kvparam::count_of(rec::config_head_rows), s->head.data(),
                        s->head.size(), make_context(), obj);
}

int RecConfig::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    std::vector<uint8_t> edited;
    if (!edit_records(root, s, edited))
        return kvparam::save_failed;
    // The device-wide values come from the element "curCh" of the first
    // element names (none there: all 0).
    int64_t cur = 0;
    if (!root.empty() && root[0].isObject() && !kvparam::read_number(root[0]["curCh"], cur))
        return kvparam::save_failed;
    const Json::Value source =
        cur >= 0 && uint64_t(cur) < root.size() ? root[Json::ArrayIndex(cur)] : Json::Value();
    std::vector<uint8_t> head = s.head;
    if (!kvparam::store(rec::config_head_rows, kvparam::count_of(rec::config_head_rows), source, head.data(),
                        head.size(), make_context()))
        return kvparam::save_failed;
    kvparam::put_u32(head.data(), head_size);
    return send(s, message, head, edited);
}

RecInfo::RecInfo() : param_page(rec::info_spec()) {}

void RecInfo::render_extra(const uint8_t *record, int i, Json::Value &obj)
{
    if (!rec::has_status(record, nullptr))
        return;
    obj["ChnNo"] = i;
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", int(record[16] | record[17] << 8), int(record[18] | record[19] << 8));
    obj["Resolution"] = text;
}
