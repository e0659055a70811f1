#include "CaptureReport.h"

#include "CKvDevice.h"
#include "page_rows.h"

#include <algorithm>

namespace capture_report_rows {

using namespace kvparam;

page_spec single_spec(uint32_t message, uint32_t size, const field *rows, std::size_t count)
{
    page_spec s;
    s.message = message;
    s.shape = form::single;
    s.head_size = size;
    s.head_fields = rows;
    s.head_field_count = count;
    return s;
}

page_spec list_spec(uint32_t message, uint32_t size, const field *rows, std::size_t count)
{
    page_spec s;
    s.message = message;
    s.record_size = size;
    s.fields = rows;
    s.field_count = count;
    return s;
}

const field report_rows[] = {
    text("ReportIpAddr1", 4, 64),
    text("ReportIpAddr2", 68, 64),
    scalar("Port1", 132, kind::u32),
    scalar("Port2", 136, kind::u32),
    scalar("ReportTypeMask", 140, kind::u32, save::never),
    scalar("ReportType", 144, kind::u32),
    scalar("ReportPeriod", 148, kind::u8),
    scalar("EnableReport", 149, kind::i8),
};

page_spec report_spec()
{
    page_spec s = single_spec(OVRAReport::message, OVRAReport::structure_size, report_rows, count_of(report_rows));
    s.defaults_current = true;
    return s;
}

const field analog_rows[] = {
    text("ChnName", 8, 20, save::never),
    scalar("Status", 28, kind::u8),
    scalar("NewNameFlag", 31, kind::u8, save::never),
    text("ExtendChnNameMask", 32, 64, save::never),
};

page_spec analog_spec()
{
    page_spec s = list_spec(AnalogCh::message, AnalogCh::record_size, analog_rows, count_of(analog_rows));
    s.size = size_word::kept;
    return s;
}

const field upgrade_rows[] = {
    scalar("AutoUpgradeEnable", 4, kind::u8),
    scalar("AutoUpgradePrompt", 5, kind::u8),
    text("DeviceType", 16, 36, save::never),
    text("SoftwareVer", 52, 36, save::never),
};

constexpr uint32_t capture_slots = 8;

// The Normal pass rebuilds each slot byte; the other kinds add their bit.
const day_plane capture_kinds[] = {
    byte_plane("Normal", capture_slots, 0, true), byte_plane("Motion", capture_slots, 1),
    byte_plane("Intelligent", capture_slots, 3),  byte_plane("Alarm", capture_slots, 2),
    byte_plane("Pir", capture_slots, 7),
};

const field capture_plan_rows[] = {scalar("PageBit", 392, kind::u8, save::never)};

page_spec capture_plan_spec()
{
    page_spec s = list_spec(CaptureJh::message, CaptureJh::record_size, capture_plan_rows,
                            count_of(capture_plan_rows));
    s.planes = capture_kinds;
    s.plane_count = count_of(capture_kinds);
    return s;
}

constexpr uint16_t resolution_stride = 12;

const field capture_rows[] = {
    scalar("ChnEnable", 8, kind::u8),
    scalar("ManualEnable", 9, kind::u8),
    scalar("StreamType", 10, kind::u8),
    scalar("NormalCapInterv", 11, kind::u8),
    scalar("AlarmCapInterv", 12, kind::u8),
    scalar("HideStreamType", 13, kind::u8, save::never),
    scalar("AlarmCapEncIndex", 14, kind::u8, save::when_present),
    scalar("AlarmCapQuality", 15, kind::u8, save::when_present),
    array("MainResolutionWidth", 20, kind::u16, 3, extent::all, save::never, resolution_stride),
    array("MainResolutionHeight", 22, kind::u16, 3, extent::all, save::never, resolution_stride),
    array("SubResolutionWidth", 56, kind::u16, 3, extent::all, save::never, resolution_stride),
    array("SubResolutionHeight", 58, kind::u16, 3, extent::all, save::never, resolution_stride),
    text("FileName", 88, 64, save::when_present),
    scalar("FileMode", 152, kind::u8, save::when_present),
    scalar("PhotoSize", 153, kind::u8, save::when_present),
    scalar("EmailCapEnable", 154, kind::u8, save::when_present),
    scalar("FTPCapEnable", 155, kind::u8, save::when_present),
    // Unsigned as the query shows them: the low 32 bits of the value, so a
    // queried interval above 2^31 - 1 saves unchanged.
    scalar("EmailCapInterv", 160, kind::u32, save::when_present),
    scalar("FTPCapInterv", 164, kind::u32, save::when_present),
};

} // namespace capture_report_rows

using namespace kvparam;

OVRAReport::OVRAReport() : param_page(capture_report_rows::report_spec()) {}

AnalogCh::AnalogCh() : param_page(capture_report_rows::analog_spec()) {}

std::size_t AnalogCh::shown(const device_state &s) const
{
    return m_device ? std::min<std::size_t>(s.count, m_device->login_facts().AnalogChNum) : 0;
}

AutoUpgrade::AutoUpgrade()
    : param_page(capture_report_rows::single_spec(message, structure_size, capture_report_rows::upgrade_rows, count_of(capture_report_rows::upgrade_rows)))
{
}

CaptureJh::CaptureJh() : param_page(capture_report_rows::capture_plan_spec()) {}

CaptureSet::CaptureSet() : param_page(capture_report_rows::list_spec(message, record_size, capture_report_rows::capture_rows, count_of(capture_report_rows::capture_rows))) {}
