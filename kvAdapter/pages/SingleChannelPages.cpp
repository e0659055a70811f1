#include "SingleChannelPages.h"

#include "KvPlayer.h"
#include "page_rows.h"

#include <algorithm>

namespace single_channel_rows {

using namespace kvparam;

constexpr uint32_t channel_word_offset = 4;

// ---- LiveParam ----

const field live_rows[] = {
    scalar("IntCrossSwitch", 8, kind::u32),
    scalar("PreviewAudioEnable", 12, kind::u8, save::never),
    scalar("FloodLightMode", 13, kind::u8),
    scalar("FloodLightValue", 14, kind::u8),
    scalar("AudioAlarmSwitch", 15, kind::u8),
    scalar("FlashLight", 16, kind::u8),
    scalar("LineOutVolume", 17, kind::u8),
    scalar("FlashFrequency", 18, kind::u8, save::when_present),
    shown_when(scalar("OperBtn", 22, kind::u8, save::when_present), never),
    shown_when(scalar("SnapFlag", 23, kind::u8, save::when_present), never),
    text("OnvifVersion", 24, 16, save::never),
    scalar("PageBit", 40, kind::u8, save::when_present),
    scalar("RedBlueLightSwitch", 41, kind::u8, save::when_present),
};

page_spec live_spec()
{
    page_spec s = list_page_spec(LiveParam::message, LiveParam::record_size, live_rows);
    s.index = index_key::chn;
    s.defaults = false;
    return s;
}

// ---- VideoSet ----

constexpr uint32_t restore_flag_at = 12;
constexpr uint32_t bit_field_at = 14;
constexpr uint8_t colour_mode_mask = 0x3;
constexpr uint8_t balancing_mask = 0x3; // bits 8-9 of the bit field: bits 0-1 of its high byte

const field sun_time[] = {
    scalar("Hour", 0, kind::u8),
    scalar("Minute", 1, kind::u8),
    scalar("Second", 2, kind::u8, save::never),
};

const field colour_rows[] = {
    scalar("Chroma", 8, kind::u8),
    scalar("Ruvoziness", 9, kind::u8),
    scalar("contrast", 10, kind::u8),
    scalar("saturation", 11, kind::u8),
    bits("DisplayRule", bit_field_at, kind::nibble, 2, save::never),
    bits("ShowDefault", bit_field_at, kind::bit, 6, save::never),
    scalar("Sharpness", 13, kind::u8),
    scalar("Gamma", 16, kind::u8),
    scalar("Chroma2", 17, kind::u8),
    scalar("Ruvoziness2", 18, kind::u8),
    scalar("contrast2", 19, kind::u8),
    scalar("saturation2", 20, kind::u8),
    scalar("Sharpness2", 21, kind::u8),
    object("SunRiseTime", 88, sun_time),
    object("SunSetTime", 92, sun_time),
};

const field colour_one_rows[] = {
    scalar("Chroma", 8, kind::u8),
    scalar("Ruvoziness", 9, kind::u8),
    scalar("contrast", 10, kind::u8),
    scalar("saturation", 11, kind::u8),
    bits("DisplayRule", bit_field_at, kind::nibble, 2),
    bits("ShowDefault", bit_field_at, kind::bit, 6),
    scalar("Sharpness", 13, kind::u8),
    scalar("Gamma", 16, kind::u8),
};

page_spec colour_spec()
{
    page_spec s = list_page_spec(VideoSet::message, VideoSet::record_size, colour_rows);
    s.index = index_key::none;
    return s;
}

// The byte each value key of the colour panel's save writes, and its JSON key.
struct colour_key {
    int key;
    const char *json;
    uint32_t offset;
};
const colour_key colour_keys[] = {
    {1, "Ruvoziness", 9}, {2, "contrast", 10},     {3, "saturation", 11}, {4, "Chroma", 8},
    {7, "Sharpness", 13}, {9, "Gamma", 16},        {10, "ColorRuvozi2", 18}, {11, "contrast2", 19},
    {12, "saturation2", 20}, {13, "Chroma2", 17},  {14, "Sharpness2", 21},
};
constexpr int key_volume = 5;
constexpr int key_restore = 6;
constexpr int key_balancing = 8;

// Sun times are written only when the text carries them: the colour panel
// never sends them, and writing absent ones would zero the device's times.
bool store_sun_times(const Json::Value &root, uint8_t *record)
{
    struct sun_field {
        const char *object;
        const char *key;
        uint32_t offset;
    };
    const sun_field fields[] = {
        {"SunRiseTime", "Hour", 88}, {"SunRiseTime", "Minute", 89},
        {"SunSetTime", "Hour", 92},  {"SunSetTime", "Minute", 93},
    };
    for (const sun_field &f : fields) {
        const Json::Value &obj = root[f.object];
        if (!obj.isObject())
            continue;
        const Json::Value &v = obj[f.key];
        if (v.isNull())
            continue;
        int64_t n = 0;
        if (!read_number(v, n))
            return false;
        record[f.offset] = uint8_t(n);
    }
    return true;
}

// ---- UserAF ----

const field focus_rows[] = {
    scalar("AFMode", 8, kind::u8),
    scalar("PowerMode", 9, kind::u8),
    scalar("TDNAFSwitch", 10, kind::u8),
};

page_spec focus_spec()
{
    page_spec s = list_page_spec(UserAF::message, UserAF::record_size, focus_rows);
    s.index = index_key::none;
    s.defaults_current = true;
    return s;
}

// ---- VideoCover ----

constexpr uint32_t cover_bits_at = 8;
constexpr uint8_t switch_mask = 0x3;
constexpr int mode_shift = 2;
constexpr uint32_t areas_at = 12;
constexpr uint32_t areas2_at = 204;
constexpr int areas = 8;
constexpr int areas2 = 4;
constexpr int area_bytes = 24;
constexpr int grid_bytes = 48;
constexpr int mode_rects = 0;
constexpr int mode_grid = 1;

const char *const rect_keys[] = {"CoverSwitch", "x", "y", "w", "h"};
constexpr int rect_members = 5;
constexpr int rect_first_member = 4;

Json::Value render_rects(const uint8_t *at, int n, bool zero)
{
    Json::Value arr(Json::arrayValue);
    for (int k = 0; k < n; ++k) {
        Json::Value r(Json::objectValue);
        for (int m = 0; m < rect_members; ++m)
            r[rect_keys[m]] = zero ? 0 : int32_t(get_u32(at + k * area_bytes + rect_first_member + 4 * m));
        arr.append(r);
    }
    return arr;
}

// As many rectangles as the array gives (at most n); missing members 0.
bool store_rects(const Json::Value &v, uint8_t *at, int n)
{
    if (v.isNull())
        return true;
    if (!v.isArray())
        return false;
    const int given = int(std::min<Json::ArrayIndex>(v.size(), Json::ArrayIndex(n)));
    for (int k = 0; k < given; ++k) {
        const Json::Value &r = v[k];
        if (!r.isObject() && !r.isNull())
            return false;
        for (int m = 0; m < rect_members; ++m) {
            int64_t x = 0;
            if (!read_number(r.isObject() ? r[rect_keys[m]] : Json::Value(), x))
                return false;
            put_u32(at + k * area_bytes + rect_first_member + 4 * m, uint32_t(x));
        }
    }
    return true;
}

const field cover_rows[] = {
    scalar("VideoCoverNum", 9, kind::u8, save::never),
    scalar("mosaicLevel", 11, kind::u8, save::when_present),
    scalar("resWidth", 300, kind::u32, save::never),
    scalar("resHeight", 304, kind::u32, save::never),
};

page_spec cover_spec() { return list_page_spec(VideoCover::message, VideoCover::record_size, cover_rows); }

// ---- VideoRoi ----

constexpr uint32_t roi_at = 8;
constexpr int roi_regions = 8;
constexpr int roi_bytes = 24;
constexpr uint32_t roi_streams_mask = 7; // channels 0, 1 and 2: the three streams

const field roi_region[] = {
    scalar("RoiIndex", 0, kind::u8),
    scalar("RoiSwitch", 1, kind::u8),
    scalar("IsAbsQp", 2, kind::u8),
    scalar("ROILevel", 3, kind::u8),
    scalar("ROIBgFrameRate", 4, kind::u8),
    scalar("Rect_x", 8, kind::u32),
    scalar("Rect_y", 12, kind::u32),
    scalar("Rect_w", 16, kind::u32),
    scalar("Rect_h", 20, kind::u32),
};

const field roi_rows[] = {
    scalar("StreamType", 4, kind::u32),
    table("roi", roi_at, roi_regions, roi_bytes, roi_region),
    scalar("Maxfps", 200, kind::u8),
};

page_spec roi_spec()
{
    page_spec s = list_page_spec(VideoRoi::message, VideoRoi::record_size, roi_rows);
    s.index = index_key::none;
    s.cond = condition::own_structure;
    s.defaults = false;
    return s;
}

} // namespace single_channel_rows

namespace sc = single_channel_rows;
using namespace kvparam;

// ---- LiveParam ----

LiveParam::LiveParam() : channel_page(sc::live_spec()) {}

std::string LiveParam::QueryAll(std::string) { return param_page::QueryAll(false); }

std::string LiveParam::QueryOne(int ch) { return query_one_rows(ch, sc::live_rows, count_of(sc::live_rows), "chn"); }

int LiveParam::SaveOne(int ch, std::string text)
{
    return save_one_rows(ch, text, sc::live_rows, count_of(sc::live_rows));
}

// ---- VideoSet ----

VideoSet::VideoSet() : channel_page(sc::colour_spec()) {}

std::string VideoSet::QueryOne(int ch)
{
    std::vector<uint8_t> record;
    const std::string refused = refusal(fetch_single(ch, record_size, record), false);
    if (!refused.empty())
        return refused;
    m_json = Json::Value(Json::objectValue);
    render(sc::colour_one_rows, count_of(sc::colour_one_rows), record.data(), record.size(), make_context(),
           m_json);
    m_json["ColorMode"] = int(record[sc::bit_field_at] & sc::colour_mode_mask);
    m_json["sound"] = KvPlayGetPlayVolume(nullptr);
    return write(m_json);
}

int VideoSet::SaveOne(int ch, std::string text)
{
    Json::Value root;
    std::vector<uint8_t> record;
    if (!parse_save(text, root) || !root.isObject() || !single_for(ch, record))
        return save_failed;
    put_u32(record.data(), record_size);
    record[sc::restore_flag_at] = 0;
    int64_t key = 0;
    if (!read_number(root["key"], key))
        return save_failed;
    auto value = [&](const char *k, int64_t &out) { return read_number(root[k], out); };
    int64_t v = 0;
    for (const sc::colour_key &c : sc::colour_keys) {
        if (c.key != key)
            continue;
        if (!value(c.json, v))
            return save_failed;
        record[c.offset] = uint8_t(v);
    }
    if (key == sc::key_volume) {
        if (!value("Chroma", v))
            return save_failed;
        KvPlaySetPlayVolume(nullptr, int(v));
    } else if (key == sc::key_restore) {
        record[sc::restore_flag_at] = 1;
    } else if (key == sc::key_balancing) {
        if (!value("LoadBalancing", v))
            return save_failed;
        uint8_t &high = record[sc::bit_field_at + 1];
        high = uint8_t((high & ~sc::balancing_mask) | (uint8_t(v) & sc::balancing_mask));
    }
    if (!sc::store_sun_times(root, record.data()))
        return save_failed;
    put_u32(record.data() + sc::channel_word_offset, channel_word_of(ch));
    return send_single(ch, message, record);
}

// ---- UserAF ----

UserAF::UserAF() : channel_page(sc::focus_spec()) {}

std::string UserAF::QueryOne(int ch) { return query_one_rows(ch, sc::focus_rows, count_of(sc::focus_rows), "chn"); }

int UserAF::SaveOne(int ch, std::string text)
{
    return save_one_rows(ch, text, sc::focus_rows, count_of(sc::focus_rows));
}

// ---- VideoCover ----

VideoCover::VideoCover() : channel_page(sc::cover_spec()) {}

std::string VideoCover::QueryOne(int ch)
{
    const std::string refused = refresh_by_bits(ch, message, sc::channel_word_offset);
    if (!refused.empty())
        return refused;
    StructToJson(ch);
    return write(m_json);
}

void VideoCover::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    const uint8_t b = record[sc::cover_bits_at];
    const int mode = (b >> sc::mode_shift) & sc::switch_mask;
    obj["VideoCoverSwitch"] = b & sc::switch_mask;
    obj["ShelterMode"] = mode;
    if (mode == sc::mode_rects || mode == sc::mode_grid) {
        obj["VideoCoverArea"] = sc::render_rects(record + sc::areas_at, sc::areas, mode == sc::mode_grid);
        Json::Value grid(Json::arrayValue);
        for (int j = 0; j < sc::grid_bytes; ++j)
            grid.append(mode == sc::mode_grid ? int(record[sc::areas_at + j]) : 0);
        obj["regionSonix"] = grid;
    }
    obj["VideoCoverArea2"] = sc::render_rects(record + sc::areas2_at, sc::areas2, false);
}

bool VideoCover::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    int64_t sw = 0;
    if (!read_number(elem["VideoCoverSwitch"], sw))
        return false;
    uint8_t &b = record[sc::cover_bits_at];
    b = uint8_t((b & ~sc::switch_mask) | (uint8_t(sw) & sc::switch_mask)); // the mode is never changed here
    const int mode = (b >> sc::mode_shift) & sc::switch_mask;
    if (mode == sc::mode_rects && !sc::store_rects(elem["VideoCoverArea"], record + sc::areas_at, sc::areas))
        return false;
    if (mode == sc::mode_grid) {
        const Json::Value &grid = elem["regionSonix"];
        if (!grid.isNull() && !grid.isArray())
            return false;
        for (int j = 0; j < sc::grid_bytes; ++j) {
            int64_t v = 0;
            if (!read_number(grid.isArray() && Json::ArrayIndex(j) < grid.size() ? grid[j] : Json::Value(), v))
                return false;
            record[sc::areas_at + j] = uint8_t(v);
        }
    }
    return sc::store_rects(elem["VideoCoverArea2"], record + sc::areas2_at, sc::areas2);
}

// ---- VideoRoi ----

VideoRoi::VideoRoi() : param_page(sc::roi_spec()) {}

std::vector<uint8_t> VideoRoi::condition_structure()
{
    std::vector<uint8_t> mask(4 + 8 * 4, 0);
    put_u32(mask.data(), uint32_t(mask.size()));
    put_u32(mask.data() + 4, sc::roi_streams_mask);
    return mask;
}

std::string VideoRoi::QueryAll(bool)
{
    if (!m_device)
        return param_answer_err;
    device_state &s = state();
    const int r = fetch(s, false, message, record_size);
    if (refusal(r, false) == param_answer_no_right)
        return param_answer_no_right;
    if (s.count == 0)
        return param_answer_err; // a failed query that delivered records is still shown
    Json::Value data(Json::arrayValue);
    for (std::size_t i = 0; i < s.count; ++i) {
        StructToJson(int(i));
        data.append(m_json);
    }
    Json::Value obj(Json::objectValue);
    obj["data"] = data;
    return write(obj);
}

int VideoRoi::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return save_failed;
    const Json::Value &data = root["data"];
    if (!data.isNull() && !data.isArray())
        return save_failed;
    device_state &s = state();
    std::vector<uint8_t> records = s.records;
    const context ctx = make_context();
    // Every held record is written; one the text lacks gets zeros.
    for (std::size_t i = 0; i < s.count; ++i) {
        const Json::Value &elem =
            data.isArray() && i < data.size() ? data[Json::ArrayIndex(i)] : Json::Value::nullSingleton();
        uint8_t *record = records.data() + i * record_size;
        if (!store(sc::roi_rows, count_of(sc::roi_rows), elem, record, record_size, ctx))
            return save_failed;
        for (int k = 0; k < sc::roi_regions; ++k)
            record[sc::roi_at + k * sc::roi_bytes] = uint8_t(k);
        put_u32(record, record_size);
    }
    return send(s, message, {}, records);
}
