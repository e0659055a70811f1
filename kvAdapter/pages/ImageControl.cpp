#include "ImageControl.h"

#include "page_rows.h"

#include <algorithm>

namespace image_control_rows {

using namespace kvparam;

constexpr int mode_list_slot = 1;
constexpr uint32_t channel_word_offset = 4;
constexpr uint32_t mode_offset = 8;
constexpr uint32_t blocks_at = 24;
constexpr int blocks = 3;

const field time_of_day[] = {
    scalar("Hour", 0, kind::u8),
    scalar("Minute", 1, kind::u8),
    scalar("Second", 2, kind::u8),
};
// A camera-mode save keeps the seconds.
const field time_kept_seconds[] = {
    scalar("Hour", 0, kind::u8),
    scalar("Minute", 1, kind::u8),
    scalar("Second", 2, kind::u8, save::never),
};

std::vector<field> image_rows(bool block)
{
    return {
        scalar("IRCutMode", 8, kind::u8),
        scalar("IRCutDelay", 9, kind::u8),
        scalar("IRCutSensitive", 10, kind::u8),
        scalar("Mirror", 11, kind::u8),
        scalar("Flip", 12, kind::u8),
        scalar("Rotate", 13, kind::u8),
        scalar("BackLightMode", 14, kind::u8),
        scalar("BackLightLevel", 15, kind::u8),
        scalar("R3dnrMode", 16, kind::u8),
        scalar("R3dnrThreshTarget", 17, kind::u8),
        scalar("DwdrMode", 18, kind::u8),
        scalar("DwdrStrength", 19, kind::u8),
        scalar("GainControlMode", 20, kind::u8),
        scalar("WBMode", 21, kind::u8),
        scalar("Rgain", 22, kind::u8),
        scalar("Ggain", 23, kind::u8),
        scalar("Bgain", 24, kind::u8),
        scalar("ShutterMode", 25, kind::u8),
        scalar("AgcMode", 27, kind::u8, save::never),
        scalar("eShutterSpeed", 28, kind::i32),
        scalar("FlickerCtrl", 32, kind::u8),
        scalar("DefogMode", 33, kind::u8),
        scalar("DefogStrength", 34, kind::u8),
        scalar("IRISMode", 35, kind::u8),
        scalar("autoFocus", 36, kind::u8),
        scalar("LEDEnable", 37, kind::u8),
        block ? object("StartTime", 38, time_kept_seconds) : object("StartTime", 38, time_of_day),
        block ? object("EndTime", 42, time_kept_seconds) : object("EndTime", 42, time_of_day),
        scalar("HideRotate", 46, kind::u8, block ? save::never : save::always),
        scalar("GainSwitch", 47, kind::u8),
        scalar("ColorGain", 48, kind::u8),
        scalar("RuvoziGain", 49, kind::u8),
        scalar("R2dnrMode", 50, kind::u8),
        scalar("DefogFakeLottery", 51, kind::u8),
        scalar("BackLightZone", 54, kind::u8),
        scalar("AntiShakeEnable", 55, kind::u8),
        scalar("AntiShakeLevel", 56, kind::u8),
        scalar("AntiShakeLevelFlag", 57, kind::u8, save::never),
        scalar("BackLightLevelCheck", 58, kind::u8, save::never),
        scalar("WDRFlag", 59, kind::u8, save::never),
        scalar("HLCSwitch", 60, kind::u8),
        scalar("HLCStrength", 61, kind::u8),
        scalar("IRLEDRuvoziness", 62, kind::u8, save::when_present),
        scalar("IRLEDStrength", 63, kind::u8, save::when_present),
        scalar("IRLEDStrengthEx", 64, kind::u8, save::when_present),
        scalar("IRLEDNum", 65, kind::u8, save::never),
    };
}

const std::vector<field> &record_rows()
{
    static const std::vector<field> rows = image_rows(false);
    return rows;
}

const std::vector<field> &block_rows()
{
    static const std::vector<field> rows = image_rows(true);
    return rows;
}

page_spec image_spec()
{
    page_spec s = list_page_spec(ImgCtrl::message, ImgCtrl::record_size, record_rows());
    return s;
}

Json::Value mode_object(const uint8_t *record, int i, const context &ctx)
{
    Json::Value obj(Json::objectValue);
    obj["ch"] = i;
    obj["mode"] = int(record[mode_offset]);
    Json::Value items(Json::arrayValue);
    for (int k = 0; k < blocks; ++k) {
        Json::Value block(Json::objectValue);
        render(block_rows().data(), block_rows().size(), record + blocks_at + ImgCtrl::record_size * k,
               ImgCtrl::record_size, ctx, block);
        items.append(block);
    }
    obj["item"] = items;
    return obj;
}

// ---- FishEye ----

const field position[] = {
    scalar("x", 0, kind::i16), scalar("y", 2, kind::i16), scalar("w", 4, kind::i16), scalar("h", 6, kind::i16),
};

const field fisheye_rows[] = {
    scalar("code_mode", 4, kind::u8),
    scalar("cur_pos", 5, kind::u8),
    scalar("bsave_pos", 6, kind::u8),
    scalar("mount_mode_0", 16, kind::u8),
    scalar("show_mode_0", 17, kind::u8),
    scalar("mount_mode_1", 32, kind::u8),
    scalar("show_mode_1", 33, kind::u8),
    table("pos", 48, 4, 8, position),
};

page_spec fisheye_spec()
{
    page_spec s = structure_page_spec(form::head_list, FishEye::message, FishEye::structure_size, fisheye_rows);
    s.cond = condition::own_structure;
    s.defaults_current = true;
    return s;
}

// ---- FloodLight ----

constexpr uint32_t mb_row_offset = 13;
constexpr uint8_t rect_rows_first = 200;
constexpr uint8_t rect_rows_last = 202;

bool rect_view(const uint8_t *record, const Json::Value *)
{
    return record[mb_row_offset] >= rect_rows_first && record[mb_row_offset] <= rect_rows_last;
}

bool block_view(const uint8_t *record, const Json::Value *elem) { return !rect_view(record, elem); }

const field rect_region[] = {
    array("MotionNum", 0, kind::u8, 4),
    table("Rect", 4, 4, 8, position),
    array("Sensitivities", 36, kind::u8, 4),
};

const field flood_rows[] = {
    scalar("RuvoziTime", 8, kind::u8),
    scalar("FloodLightMode", 9, kind::u8),
    scalar("FloodLightValue", 10, kind::u8),
    scalar("FloodLightSwitch", 11, kind::u8),
    scalar("StrobeFrequency", 12, kind::u8),
    scalar("MbRow", mb_row_offset, kind::u8, save::never),
    scalar("MbCol", 14, kind::u8, save::never),
    scalar("Sensitivity", 15, kind::u8),
    saved_when(array("BlockRegion", 400, kind::u8, 200, extent::json_length), block_view),
    saved_when(object("RectRegion", 400, rect_region), rect_view),
    scalar("AlarmOutTime", 600, kind::u8),
    scalar("RecordDelayTime", 601, kind::u8),
    scalar("EmailLink", 602, kind::u8),
    scalar("RecordSwitch", 603, kind::u8),
    scalar("AlarmOut", 604, kind::u8),
    scalar("SensitivityExNight", 605, kind::u8),
    scalar("loudAlarmLink", 606, kind::u8),
    scalar("SirenSwitch", 607, kind::u8),
    scalar("SirenValue", 608, kind::u8),
    scalar("SirenTime", 609, kind::u8),
    scalar("ColorImageCtrl", 611, kind::u8),
    scalar("SirenType", 612, kind::u8, save::when_present),
    scalar("PageBit", 613, kind::u8, save::never),
    scalar("WirelessLightMode", 614, kind::u8),
    scalar("RedBlueLightSwitch", 615, kind::u8, save::when_present),
    scalar("RedBlueLightTime", 616, kind::u8, save::when_present),
};

// Each slot byte is rewritten whole from the day's mask.
const day_plane flood_plan[] = {byte_plane("Flood", 16, 0, true)};

page_spec flood_spec()
{
    page_spec s = list_page_spec(FloodLight::message, FloodLight::record_size, flood_rows);
    s.planes = flood_plan;
    s.plane_count = count_of(flood_plan);
    return s;
}

} // namespace image_control_rows

namespace img = image_control_rows;
using namespace kvparam;

ImgCtrl::ImgCtrl() : channel_page(img::image_spec()) {}

std::string ImgCtrl::QueryAll(std::string data)
{
    Json::Value req;
    if (!m_device || !parse(data, req) || !(req.isObject() || req.isNull()))
        return param_answer_err;
    const Json::Value &flag = req.isObject() ? req["isDefault"] : Json::Value::nullSingleton();
    if (!flag.isNull() && !flag.isBool())
        return param_answer_err;
    const bool dflt = flag.isBool() && flag.asBool();
    device_state &s = state(img::mode_list_slot);
    const std::string refused = refusal(fetch(s, dflt, mode_message, mode_record_size), dflt);
    if (!refused.empty())
        return refused;
    Json::Value list(Json::arrayValue);
    const context ctx = make_context();
    for (std::size_t i = 0; i < s.count; ++i)
        list.append(img::mode_object(s.records.data() + i * mode_record_size, int(i), ctx));
    return write(list);
}

std::string ImgCtrl::QueryOne(int ch)
{
    const std::string refused = refresh_by_bits(ch, message, img::channel_word_offset);
    if (!refused.empty())
        return refused;
    StructToJson(ch);
    return write(m_json);
}

int ImgCtrl::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isArray() || root.empty())
        return save_failed;
    const Json::Value &first = root[0];
    if (first.isObject() && first.isMember("mode"))
        return save_modes(root);
    if (root.size() < 2)
        return save_one(first);
    return param_page::SaveAll(text);
}

int ImgCtrl::save_one(const Json::Value &elem)
{
    int64_t ch = -1;
    if (!elem.isObject() || !read_number(elem["ch"], ch))
        return save_failed;
    device_state &s = state();
    if (ch < 0 || uint64_t(ch) >= s.count)
        return save_failed; // no such record held: nothing is sent
    std::vector<uint8_t> records = s.records;
    uint8_t *record = records.data() + std::size_t(ch) * record_size;
    if (!store(img::record_rows().data(), img::record_rows().size(), elem, record, record_size, make_context()))
        return save_failed;
    put_u32(record, record_size);
    const int r = send_items(message, {}, record, 1);
    s.records = records;
    return r;
}

int ImgCtrl::save_modes(const Json::Value &list)
{
    device_state &s = state(img::mode_list_slot);
    std::vector<uint8_t> records = s.records;
    const context ctx = make_context();
    const std::size_t n = std::min<std::size_t>(list.size(), s.count);
    for (std::size_t j = 0; j < n; ++j) {
        const Json::Value &elem = list[Json::ArrayIndex(j)];
        if (!elem.isObject())
            return save_failed;
        uint8_t *record = records.data() + j * mode_record_size;
        int64_t mode = 0;
        if (!read_number(elem["mode"], mode))
            return save_failed;
        record[img::mode_offset] = uint8_t(mode);
        const Json::Value &items = elem["item"];
        if (!items.isNull() && !items.isArray())
            return save_failed;
        for (int k = 0; k < img::blocks; ++k) {
            const Json::Value &block =
                items.isArray() && Json::ArrayIndex(k) < items.size() ? items[k] : Json::Value::nullSingleton();
            if (!store(img::block_rows().data(), img::block_rows().size(), block,
                       record + img::blocks_at + record_size * k, record_size, ctx))
                return save_failed;
        }
        put_u32(record, mode_record_size);
    }
    return send(s, mode_message, {}, records);
}

FishEye::FishEye() : held_head_page(img::fisheye_spec()) {}

FloodLight::FloodLight() : param_page(img::flood_spec()) {}
