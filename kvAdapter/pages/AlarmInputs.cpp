#include "AlarmInputs.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "page_rows.h"

#include <algorithm>
#include <utility>

namespace alarm_inputs_rows {

using namespace kvparam;

constexpr uint16_t manager_width = 16; // the records' alarm-output manager bytes
constexpr int camera_type = 4;
constexpr uint32_t default_values = 217;

// ---- AlarmAbnormity ----

const field abnormity_rows[] = {
    scalar("StructSize", 0, kind::u32, save::never),
    scalar("Enable", 8, kind::u8),
    scalar("BuzzerMooTime", 9, kind::u8),
    scalar("ShowMessage", 10, kind::u8),
    scalar("SendEmail", 11, kind::u8),
    scalar("AlarmOut", 12, kind::u8),
    scalar("AlarmOutTime", 13, kind::u8),
    counted(items("AlarmOutManager", 16, kind::u8, manager_width), outputs_from_two),
    grid("AlarmOutManagerEx", 32, kind::u8, 3, 32),
};

page_spec abnormity_spec()
{
    page_spec s;
    s.message = AlarmAbnormity::message;
    s.record_size = AlarmAbnormity::record_size;
    s.fields = abnormity_rows;
    s.field_count = count_of(abnormity_rows);
    s.no_right = false;
    s.cond = condition::none; // asked as one block, for every item
    return s;
}

// JSON object 0 shows buffer item 2 and object 2 item 0: the held records
// are kept in object order and swapped back for the device.
void swap_first_and_third(std::vector<uint8_t> &records)
{
    std::swap_ranges(records.begin(), records.begin() + AlarmAbnormity::record_size,
                     records.begin() + 2 * AlarmAbnormity::record_size);
}

// ---- AlarmIO ----

const field io_rows[] = {
    scalar("StructSize", 0, kind::u32, save::never),
    scalar("IoAlarmSet", 8, kind::u8),
    scalar("AlarmOut", 9, kind::u8),
    scalar("AlarmOutTime", 10, kind::u8),
    scalar("BuzzerMooTime", 11, kind::u8),
    scalar("RecordChannel", 12, kind::u32),
    scalar("RecordDelayTime", 16, kind::u8),
    scalar("ShowMessage", 17, kind::u8),
    scalar("SendEmail", 18, kind::u8),
    scalar("FullScreen", 19, kind::u8),
    // Shown from two outputs on, written from one on.
    counted(array("AlarmOutManager", 20, kind::u8, manager_width, extent::all, save::never), outputs_from_two),
    shown_when(counted(array("AlarmOutManager", 20, kind::u8, manager_width), outputs_from_one), never),
    scalar("Record", 36, kind::u8),
    scalar("AlarmIO", 37, kind::u8),
    scalar("FtpLink", 38, kind::u8),
    scalar("c2CloudNotify", 39, kind::u8, save::when_present),
    array("RecordChannel_EX", 40, kind::u32, 8),
    scalar("PushSwitch", 72, kind::u8),
    scalar("sendToFTP", 73, kind::u8),
    scalar("FtpVideoLink", 74, kind::u8),
    scalar("CloudPicUpload", 75, kind::u8),
    scalar("CloudVideoUpload", 76, kind::u8),
    scalar("FTPUpload", 77, kind::u8),
    scalar("Snapshot", 78, kind::u8, save::when_present),
};

page_spec io_spec()
{
    page_spec s;
    s.message = AlarmIO::message;
    s.record_size = AlarmIO::record_size;
    s.fields = io_rows;
    s.field_count = count_of(io_rows);
    return s;
}

// ---- AlarmNewIO ----

constexpr uint32_t input_offset = 8;
constexpr uint32_t input_size = 152;

// The rows of input record r of an item.
std::vector<field> new_io_rows(uint32_t r)
{
    const uint32_t b = input_offset + input_size * r;
    return {
        scalar("IoAlarmSet", b + 0, kind::u8),
        scalar("AlarmOutTime", b + 1, kind::u8),
        scalar("BuzzerMooTime", b + 2, kind::u8),
        scalar("RecordDelayTime", b + 3, kind::u8),
        scalar("Record", b + 4, kind::u8),
        scalar("LinkFlag", b + 5, kind::u8),
        array("RecordChannel", b + 8, kind::u8, 32),
        grid("AlarmOutManager", b + 40, kind::u8, 3, 32),
        scalar("AlarmOut", b + 136, kind::u8),
        array("AlarmLinkPtzEnable", 464 + 32 * r, kind::u8, 32),
        array("LinkagePtzPresetIndex", 560 + 256 * r, kind::u8, 256),
        array("LinkagePtzPatrolIndex", 1328 + 256 * r, kind::u8, 256),
        array("LinkagePtzPatternIndex", 2096 + 256 * r, kind::u8, 256),
        array("LinkagePtzMode", 2864 + 256 * r, kind::u8, 256),
    };
}

const std::vector<field> &new_io_input(int r)
{
    static const std::vector<field> inputs[AlarmNewIO::inputs_per_item] = {new_io_rows(0), new_io_rows(1),
                                                                           new_io_rows(2)};
    return inputs[r];
}

page_spec new_io_spec()
{
    page_spec s;
    s.message = AlarmNewIO::message;
    s.record_size = AlarmNewIO::record_size;
    s.index = index_key::none;
    return s;
}

} // namespace alarm_inputs_rows

using namespace kvparam;

AlarmAbnormity::AlarmAbnormity() : param_page(alarm_inputs_rows::abnormity_spec()) {}

std::string AlarmAbnormity::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    device_state &s = state();
    // The block form: no channel selection, the items copied straight into
    // a zeroed buffer of six, so what the device did not send reads as zeros.
    s.records.assign(records * record_size, 0);
    s.count = 0;
    s.record_size = record_size;
    KvNetQueryParamParamEx q{};
    q.message = message;
    q.list = s.records.data();
    q.list_item_size = record_size;
    q.list_count = uint32_t(records);
    void *handle = m_device->login_handle();
    const int r = uint8_t(dflt ? KvNetQueryDefaultParamEx(handle, &q, alarm_inputs_rows::default_values)
                               : KvNetQueryParamEx(handle, &q));
    const std::string refused = refusal(r, dflt);
    if (!refused.empty()) {
        s.records.clear();
        return refused;
    }
    s.count = records;
    alarm_inputs_rows::swap_first_and_third(s.records);
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < records; ++i) {
        StructToJson(int(i));
        list.append(m_json);
    }
    return write(list);
}

int AlarmAbnormity::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root))
        return save_failed;
    device_state &s = state();
    if (s.count != records) { // never queried: a zeroed buffer
        s.records.assign(records * record_size, 0);
        s.count = records;
    }
    std::vector<uint8_t> edited;
    if (!edit_records(root, s, edited))
        return save_failed;
    alarm_inputs_rows::swap_first_and_third(edited);
    // Items the device never sent are sent as items too, with their size.
    for (std::size_t i = 0; i < records; ++i)
        put_u32(edited.data() + i * record_size, record_size);
    const int r = send(s, message, {}, edited);
    alarm_inputs_rows::swap_first_and_third(s.records);
    return r;
}

AlarmIO::AlarmIO() : param_page(alarm_inputs_rows::io_spec()) {}

uint32_t AlarmIO::message_now() const
{
    return device_type_code(m_device) == alarm_inputs_rows::camera_type ? camera_message : message;
}

AlarmNewIO::AlarmNewIO() : param_page(alarm_inputs_rows::new_io_spec()) {}

std::string AlarmNewIO::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    device_state &s = state();
    const std::string refused = refusal(fetch(s, dflt, message, record_size), dflt);
    if (!refused.empty())
        return refused;
    // Object a shows input a / n of item a % n: first input 0 of every item.
    const context ctx = make_context();
    Json::Value list(Json::arrayValue);
    for (std::size_t a = 0; a < inputs_per_item * s.count; ++a) {
        Json::Value obj(Json::objectValue);
        render_record(alarm_inputs_rows::new_io_input(int(a / s.count)), s.records.data() + (a % s.count) * record_size, record_size,
                      ctx, obj);
        list.append(std::move(obj));
    }
    return write(list);
}

int AlarmNewIO::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return save_failed;
    device_state &s = state();
    std::vector<uint8_t> edited = s.records;
    const context ctx = make_context();
    const std::size_t n = std::min<std::size_t>(root.size(), inputs_per_item * s.count);
    for (std::size_t a = 0; a < n; ++a) {
        const std::vector<field> &rows = alarm_inputs_rows::new_io_input(int(a / s.count));
        uint8_t *item = edited.data() + (a % s.count) * record_size;
        if (!store(rows.data(), rows.size(), root[Json::ArrayIndex(a)], item, record_size, ctx))
            return save_failed;
        put_u32(item, record_size);
    }
    return send(s, message, {}, edited);
}
