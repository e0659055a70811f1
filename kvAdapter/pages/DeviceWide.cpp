#include "DeviceWide.h"

#include "page_rows.h"

namespace device_wide_rows {

using namespace kvparam;

constexpr uint16_t sensors = 16;
constexpr uint16_t sensor_name = 64;

const field sensor_rows[] = {
    scalar("DispatchedFlag", 4, kind::u32),
    array("ChangeDispatched", 16, kind::u8, sensors),
    [] {
        field f = array("SensorName", 32, kind::text, sensors);
        f.width = sensor_name;
        return f;
    }(),
};

page_spec sensor_spec()
{
    page_spec s;
    s.message = IOAlarmManage::message;
    s.shape = form::single;
    s.head_size = IOAlarmManage::structure_size;
    s.head_fields = sensor_rows;
    s.head_field_count = count_of(sensor_rows);
    s.defaults_current = true;
    return s;
}

constexpr uint16_t windows = 256;

const field zero_rows[] = {
    text("ChnName", 4, 64),
    scalar("Position", 68, kind::u8),
    scalar("fps", 69, kind::u8),
    scalar("resolution", 70, kind::u8),
    scalar("zeroChnSwitch", 71, kind::u8),
    scalar("bitrate", 72, kind::u8),
    scalar("SplitMode", 73, kind::u8),
    scalar("DwellTime", 74, kind::u8),
    array("ChnList", 80, kind::u8, windows),
};

page_spec zero_spec()
{
    page_spec s;
    s.message = ZeroChannel::message;
    s.shape = form::head_list;
    s.head_size = ZeroChannel::structure_size;
    s.head_fields = zero_rows;
    s.head_field_count = count_of(zero_rows);
    s.cond = condition::own_structure;
    s.defaults_current = true;
    s.size = size_word::kept;
    return s;
}

} // namespace device_wide_rows

namespace wide = device_wide_rows;

IOAlarmManage::IOAlarmManage() : param_page(wide::sensor_spec()) {}

ZeroChannel::ZeroChannel() : param_page(wide::zero_spec()) {}

std::vector<uint8_t> ZeroChannel::condition_structure()
{
    std::vector<uint8_t> c(structure_size, 0);
    kvparam::put_u32(c.data(), structure_size);
    return c;
}

std::string ZeroChannel::QueryAll(bool)
{
    if (!m_device)
        return param_answer_err;
    kvparam::device_state &s = state();
    const std::string refused = refusal(fetch(s, false, message, 0), false);
    if (!refused.empty())
        return refused;
    m_json = Json::Value(Json::objectValue);
    kvparam::render(wide::zero_rows, kvparam::count_of(wide::zero_rows), s.head.data(), s.head.size(),
                    make_context(), m_json);
    return kvparam::write(m_json);
}

int ZeroChannel::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    std::vector<uint8_t> head = s.head;
    if (!kvparam::store(wide::zero_rows, kvparam::count_of(wide::zero_rows), root, head.data(), head.size(),
                        make_context()))
        return kvparam::save_failed;
    return send(s, message, head, s.records);
}
