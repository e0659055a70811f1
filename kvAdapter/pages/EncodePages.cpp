#include "EncodePages.h"

#include "CKvDevice.h"
#include "page_rows.h"

#include <algorithm>

namespace encode_pages_rows {

using namespace kvparam;

// The pages' columns of the encoding record.
enum column : unsigned {
    main_page = 1,
    sub_page = 2,
    mobile_page = 4,
    alarm_main = 8,
    alarm_stream = 16,
    area = 32, // the record inside the 160-byte area record
};
constexpr unsigned every = main_page | sub_page | mobile_page | alarm_main | alarm_stream | area;
constexpr unsigned alarms = alarm_main | alarm_stream;

struct cell {
    field f;
    unsigned shown;
    unsigned saved;     // always
    unsigned present;   // only when present and not null
};

const std::vector<cell> &cells()
{
    static const std::vector<cell> all = {
        {scalar("BitRateMode", 8, kind::u8), every, every, 0},
        {scalar("Bitrate", 9, kind::u8), every, every, 0},
        {scalar("CustomBitrate", 10, kind::u16), every, every, 0},
        {scalar("BitrateType", 12, kind::u8), every, every, 0},
        {scalar("VideoQuality", 13, kind::u8), every, every, 0},
        {scalar("AudioSwitch", 14, kind::u8), every, every, 0},
        {scalar("Num", 15, kind::u8), every, 0, 0},
        {scalar("IFrameInterval", 16, kind::u8), every, every, 0},
        {scalar("Fps", 17, kind::u8), every, every, 0},
        {scalar("ResolutionsetIndex", 18, kind::u8), every, every, 0},
        {scalar("HaveAudio", 19, kind::u8), every, 0, 0},
        {capability_entries("FrameRateMin", 20, kind::u8), every, 0, 0},
        {capability_entries("FrameRateMax", 21, kind::u8), every, 0, 0},
        {capability_entries("ResolutionWidth", 24, kind::u16), every, 0, 0},
        {capability_entries("ResolutionHight", 26, kind::u16), every, 0, 0},
        {capability_entries("BitrateRange", 28, kind::u32), every, 0, 0},
        {scalar("VideoSwitch", 116, kind::u8), sub_page | mobile_page | area, sub_page | mobile_page | area, 0},
        {scalar("AudioEncType", 117, kind::u8), mobile_page | area, main_page | mobile_page | alarms | area, 0},
        {scalar("VideoEncType", 118, kind::u8), every, every, 0},
        {scalar("ProfileLevel", 119, kind::u8), every, every, 0},
        {scalar("UsedEncType", 120, kind::u8), every, every, 0},
        {scalar("AMRSwitch", 121, kind::u8), main_page | alarms, main_page | alarms, 0},
        {scalar("SoleResolutionMode", 122, kind::u8), main_page | alarms, 0, 0},
        {bits("UseJPEG", 123, kind::bit, 0), every, 0, 0},
        {bits("HideEncType", 123, kind::bit, 1), every, 0, 0},
        // The alarm page shows the main record's switch and writes the one of
        // the alarm record when its object carries it.
        {scalar("OSDSwitch", 125, kind::u8), main_page | sub_page | mobile_page | alarm_main | area,
         main_page | sub_page | area, mobile_page | alarm_stream},
        {scalar("pageBit", 126, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
        {scalar("reserver0", 127, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
        {scalar("reserver1", 128, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
        {scalar("reserver2", 129, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
        {scalar("reserver3", 130, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
        {scalar("reserver4", 131, kind::u8), main_page | sub_page | mobile_page, 0, main_page | sub_page | mobile_page},
    };
    return all;
}

constexpr uint32_t area_shift = 20;

std::vector<field> column_rows(column c)
{
    std::vector<field> rows;
    for (const cell &x : cells()) {
        if (!((x.shown | x.saved | x.present) & c))
            continue;
        field f = x.f;
        f.mode = (x.saved & c) ? save::always : (x.present & c) ? save::when_present : save::never;
        if (!(x.shown & c))
            f.render_when = never;
        if (c == area)
            f.offset += area_shift;
        rows.push_back(f);
    }
    if (c == area) {
        static const field rect[] = {scalar("x", 0, kind::i16), scalar("y", 2, kind::i16), scalar("w", 4, kind::i16),
                                     scalar("h", 6, kind::i16)};
        rows.push_back(scalar("res_w", 8, kind::i16, save::never));
        rows.push_back(scalar("res_h", 10, kind::i16, save::never));
        rows.push_back(object("rect", 12, rect));
        rows.push_back(scalar("areaSwitch", 152, kind::u8));
    }
    return rows;
}

const std::vector<field> &rows_of(column c)
{
    static const std::vector<field> main_rows = column_rows(main_page);
    static const std::vector<field> sub_rows = column_rows(sub_page);
    static const std::vector<field> mobile_rows = column_rows(mobile_page);
    static const std::vector<field> alarm_main_rows = column_rows(alarm_main);
    static const std::vector<field> alarm_stream_rows = column_rows(alarm_stream);
    static const std::vector<field> area_rows = column_rows(area);
    switch (c) {
    case main_page: return main_rows;
    case sub_page: return sub_rows;
    case mobile_page: return mobile_rows;
    case alarm_main: return alarm_main_rows;
    case alarm_stream: return alarm_stream_rows;
    case area: break;
    }
    return area_rows;
}

page_spec encode_spec(uint32_t message, column c)
{
    page_spec s;
    s.message = message;
    s.record_size = MainEncode::record_size;
    s.fields = rows_of(c).data();
    s.field_count = rows_of(c).size();
    return s;
}

// Objects of the held records (with "ch"), plus "TvSystem" when asked.
Json::Value render_list(const std::vector<field> &rows, const device_state &s, const context &ctx,
                        const Json::Value &tv_system)
{
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < s.count; ++i) {
        Json::Value obj(Json::objectValue);
        obj["ch"] = Json::UInt(i);
        if (!tv_system.isNull())
            obj["TvSystem"] = tv_system;
        render_record(rows, s.records.data() + i * s.record_size, s.record_size, ctx, obj);
        list.append(std::move(obj));
    }
    return list;
}

// Writes the elements (or their member `key`) into a copy of the records.
bool store_list(const std::vector<field> &rows, const Json::Value &list, const char *key, const device_state &s,
                const context &ctx, std::vector<uint8_t> &out)
{
    out = s.records;
    const std::size_t n = std::min<std::size_t>(list.size(), s.count);
    for (std::size_t j = 0; j < n; ++j) {
        const Json::Value &elem = list[Json::ArrayIndex(j)];
        if (!elem.isObject())
            return false;
        const Json::Value &part = key ? elem[key] : elem;
        uint8_t *record = out.data() + j * s.record_size;
        if (!store(rows.data(), rows.size(), part, record, s.record_size, ctx))
            return false;
        put_u32(record, s.record_size);
    }
    return true;
}

constexpr int main_slot = 0;
constexpr int second_slot = 1;

} // namespace encode_pages_rows

namespace enc = encode_pages_rows;

MainEncode::MainEncode() : param_page(enc::encode_spec(message, enc::main_page)) {}

SubEncode::SubEncode() : param_page(enc::encode_spec(message, enc::sub_page)) {}

MobileEncode::MobileEncode() : param_page(enc::encode_spec(message, enc::mobile_page)) {}

std::string MobileEncode::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    const kv_login_facts facts = m_device->login_facts();
    const bool area_mode = (facts.PageControl & area_page_bit) != 0;
    // The mode of this query decides the form of the next save.
    kvparam::device_state &plain = state(enc::main_slot);
    kvparam::device_state &areas = state(enc::second_slot);
    plain.count = areas.count = 0;
    plain.records.clear();
    areas.records.clear();
    kvparam::device_state &s = area_mode ? areas : plain;
    if (area_mode)
        dflt = false; // the area records have no default values
    const std::string refused = refusal(
        fetch(s, dflt, area_mode ? area_message : message, area_mode ? area_record_size : MainEncode::record_size),
        dflt);
    if (!refused.empty())
        return refused;
    return kvparam::write(enc::render_list(enc::rows_of(area_mode ? enc::area : enc::mobile_page), s,
                                           make_context(), Json::Int(facts.VideoFormat)));
}

int MobileEncode::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return kvparam::save_failed;
    kvparam::device_state &areas = state(enc::second_slot);
    const bool area_mode = areas.count != 0;
    kvparam::device_state &s = area_mode ? areas : state(enc::main_slot);
    std::vector<uint8_t> edited;
    if (!enc::store_list(enc::rows_of(area_mode ? enc::area : enc::mobile_page), root, nullptr, s, make_context(),
                         edited))
        return kvparam::save_failed;
    return send(s, area_mode ? area_message : message, {}, edited);
}

AlarmEncode::AlarmEncode() : param_page(enc::encode_spec(message, enc::alarm_main)) {}

std::string AlarmEncode::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    kvparam::device_state &mains = state(enc::main_slot);
    kvparam::device_state &alarms = state(enc::second_slot);
    mains.count = 0;
    mains.records.clear();
    std::string refused = refusal(fetch(alarms, dflt, message, MainEncode::record_size), dflt);
    if (refused.empty())
        refused = refusal(fetch(mains, dflt, MainEncode::message, MainEncode::record_size), dflt);
    if (!refused.empty())
        return refused;
    const kvparam::context ctx = make_context();
    Json::Value list = enc::render_list(enc::rows_of(enc::alarm_main), mains, ctx, Json::Value());
    const Json::Value streams = enc::render_list(enc::rows_of(enc::alarm_stream), alarms, ctx, Json::Value());
    // Alarm record i beside main record i, while the device sent one.
    for (Json::ArrayIndex i = 0; i < list.size() && i < streams.size(); ++i)
        list[i]["AlarmStream"] = streams[i];
    return kvparam::write(list);
}

int AlarmEncode::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return kvparam::save_failed;
    kvparam::device_state &mains = state(enc::main_slot);
    kvparam::device_state &alarms = state(enc::second_slot);
    const kvparam::context ctx = make_context();
    std::vector<uint8_t> edited_mains;
    std::vector<uint8_t> edited_alarms;
    if (!enc::store_list(enc::rows_of(enc::alarm_main), root, nullptr, mains, ctx, edited_mains) ||
        !enc::store_list(enc::rows_of(enc::alarm_stream), root, "AlarmStream", alarms, ctx, edited_alarms))
        return kvparam::save_failed;
    const int first = send(alarms, message, {}, edited_alarms);
    if (first != kvparam::save_done)
        return first;
    return send(mains, MainEncode::message, {}, edited_mains);
}
