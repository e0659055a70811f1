#include "AlarmLinkage.h"

#include "AlarmMotion.h"
#include "page_rows.h"

namespace alarm_linkage_rows {

using namespace kvparam;

constexpr uint32_t channel_word_offset = 4;

// ---- AlarmPIR ----

const field point[] = {scalar("x", 0, kind::u16), scalar("y", 2, kind::u16)};

const std::vector<field> &pir_rows()
{
    static const std::vector<field> rows = [] {
        std::vector<field> r = AlarmMotion::shared_rows();
        const field own[] = {
            scalar("PIRFlag", 280, kind::u8, save::never),
            scalar("LightLinkage", 283, kind::u8),
            scalar("LoudSpeaker", 284, kind::u8),
            scalar("FtpVideoLink", 285, kind::u8),
            scalar("CloudPicUpload", 286, kind::u8),
            scalar("CloudVideoUpload", 287, kind::u8),
            scalar("sendToFTP", 288, kind::u8, save::when_present),
            scalar("Snapshot", 289, kind::u8, save::when_present),
            array("RecordChannel_EX", 312, kind::u32, 8),
            grid("AlarmOutManagerEx", 344, kind::u8, 3, 32),
            // As many points as the array holds are written, each whole.
            [] {
                field f = table("DetectArea", 440, 8, 4, point);
                f.ext = extent::json_length;
                return f;
            }(),
        };
        r.insert(r.end(), std::begin(own), std::end(own));
        return r;
    }();
    return rows;
}

page_spec pir_spec()
{
    page_spec s;
    s.message = AlarmPIR::message;
    s.record_size = AlarmPIR::record_size;
    s.fields = pir_rows().data();
    s.field_count = pir_rows().size();
    s.channel_word = channel_word_offset;
    return s;
}

// ---- AlarmPlan ----

constexpr uint32_t plan_slots = 8;

day_plane alarm_kind(const char *key, uint8_t bit)
{
    day_plane p = byte_plane(key, plan_slots, bit, bit == 0); // kind 1 rebuilds each slot byte
    p.prefix = "Alarm";
    return p;
}

const day_plane alarm_kinds[] = {
    alarm_kind("Alarm1", 0), alarm_kind("Alarm2", 1), alarm_kind("Alarm3", 2), alarm_kind("Alarm4", 3),
    alarm_kind("Alarm5", 4), alarm_kind("Alarm6", 5), alarm_kind("Alarm7", 6), alarm_kind("Alarm8", 7),
};

page_spec plan_spec()
{
    page_spec s;
    s.message = AlarmPlan::message;
    s.record_size = AlarmPlan::record_size;
    s.planes = alarm_kinds;
    s.plane_count = count_of(alarm_kinds);
    return s;
}

// ---- AlarmPtz ----

const field ptz_rows[] = {
    scalar("ChnSwitch", 8, kind::u8),
    scalar("MotionLinkage", 9, kind::u8),
    scalar("IOLinkage", 10, kind::u8),
    scalar("PIRLinkage", 11, kind::u8),
    scalar("IntelliLinkage", 12, kind::u8),
    array("AlarmLinkagePtzChn", 16, kind::u8, 32),
    array("LinkagePtzPointIndex", 48, kind::u8, 32),
    array("AlarmLinkPtzEnable", 80, kind::u8, 32),
};

const field ptz_structure[] = {grid("NoChData", 8, kind::u8, 256, 256, save::never)};

page_spec ptz_spec()
{
    page_spec s;
    s.message = AlarmPtz::message;
    s.shape = form::head_list;
    s.record_size = AlarmPtz::record_size;
    s.head_size = AlarmPtz::structure_size;
    s.fields = ptz_rows;
    s.field_count = count_of(ptz_rows);
    s.head_fields = ptz_structure;
    s.head_field_count = count_of(ptz_structure);
    s.list_key = "AllChData";
    return s;
}

} // namespace alarm_linkage_rows

using namespace kvparam;

AlarmPIR::AlarmPIR() : param_page(alarm_linkage_rows::pir_spec()) {}

std::string AlarmPIR::QueryOne(int ch) { return query_one(ch); }

AlarmPlan::AlarmPlan() : param_page(alarm_linkage_rows::plan_spec()) {}

AlarmPtz::AlarmPtz() : param_page(alarm_linkage_rows::ptz_spec()) {}

int AlarmPtz::SaveAll(std::string text)
{
    // The records' array ("AllChData" of the query); the whole query object
    // is refused.
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return save_failed;
    device_state &s = state();
    std::vector<uint8_t> edited;
    if (!edit_records(root, s, edited))
        return save_failed;
    return send(s, message, {}, edited);
}
