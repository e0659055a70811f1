#include "RulePages.h"

#include "page_rows.h"

namespace rule_pages_rows {

using namespace kvparam;

// The record's room for alarm outputs.
constexpr uint16_t alarm_output_room = 17;

field device_outputs(uint32_t at)
{
    return counted(array("AlarmOutManager", at, kind::u8, alarm_output_room), outputs_from_one);
}

const field lens_rows[] = {
    scalar("ODSwitch", 8, kind::u8),
    scalar("Sensitivity", 9, kind::u8),
    scalar("EmailLink", 10, kind::u8),
    scalar("FtpLink", 11, kind::u8),
    scalar("Alarmout", 12, kind::u8),
    scalar("LatchTime", 13, kind::u8),
    scalar("sendToFTP", 14, kind::u8),
    scalar("RecordDelayTime", 15, kind::u8),
    scalar("ShowMessage", 16, kind::u8),
    scalar("FullScreen", 17, kind::u8),
    scalar("RecordSwitch", 18, kind::u8),
    scalar("BuzzerMooTime", 19, kind::u8),
    array("RecordChannel", 24, kind::u32, 8),
    device_outputs(56),
    scalar("FtpVideoLink", 73, kind::u8),
    scalar("CloudPicUpload", 74, kind::u8),
    scalar("CloudVideoUpload", 75, kind::u8),
};

page_spec lens_spec()
{
    page_spec s;
    s.message = LensShade::message;
    s.record_size = LensShade::record_size;
    s.fields = lens_rows;
    s.field_count = count_of(lens_rows);
    s.defaults_current = true;
    s.index = index_key::none;
    return s;
}

// ---- line rules ----

constexpr uint32_t rule_line_at = 32;
constexpr int rule_lines = 32;

const field perimeter_rows[] = {
    scalar("ChnSwitch", 8, kind::u8),
    scalar("BuzzerMooTime", 9, kind::u8),
    scalar("AlarmOutTime", 10, kind::u8),
    scalar("RecordDelayTime", 11, kind::u8),
    array("AlarmOutManager", 12, kind::u8, 4, extent::json_length),
    scalar("RecordChannel", 16, kind::u32),
    scalar("Record", 20, kind::u8),
    scalar("ShowMessage", 21, kind::u8),
    scalar("SendEmail", 22, kind::u8),
    scalar("FullScreen", 23, kind::u8),
    scalar("RuleSwitch", 24, kind::u8),
    scalar("RuleType", 25, kind::u8),
    scalar("LineTwoWay", 26, kind::u8),
    scalar("RuleScene", 27, kind::u8),
    scalar("Sensitive", 28, kind::u8),
    scalar("NewRuleType", 29, kind::u8),
    scalar("AIChannel", 30, kind::i8),
    array("RecordChannel_EX", 288, kind::u32, 8, extent::json_length),
    scalar("DrawLineEnable", 320, kind::u8),
    scalar("FtpLink", 321, kind::u8),
    scalar("sendToFTP", 322, kind::u8),
    scalar("IVALines", 323, kind::u8),
    scalar("PushSwitch", 324, kind::u8),
    scalar("FtpVideoLink", 325, kind::u8),
    scalar("CloudPicUpload", 326, kind::u8),
    scalar("CloudVideoUpload", 327, kind::u8),
    grid("AlarmOutManagerEx", 328, kind::u8, 3, 32),
};

const field cross_rows[] = {
    scalar("ChnSwitch", 8, kind::u8),
    scalar("BuzzerMooTime", 9, kind::u8),
    scalar("AlarmOutTime", 10, kind::u8),
    scalar("RecordDelayTime", 11, kind::u8),
    array("AlarmOutManager", 12, kind::u8, 4, extent::json_length),
    scalar("RecordChannel", 16, kind::u32),
    scalar("Record", 20, kind::u8),
    scalar("ShowMessage", 21, kind::u8),
    scalar("SendEmail", 22, kind::u8),
    scalar("FullScreen", 23, kind::u8),
    scalar("RuleSwitch", 24, kind::u8),
    scalar("RuleScene", 25, kind::u8),
    scalar("Sensitive", 26, kind::u8),
    scalar("RuleType", 27, kind::u8),
    scalar("RuleTypeAdd", 28, kind::u8),
    scalar("DrawLineEnable", 29, kind::u8),
    scalar("sendToFTP", 30, kind::u8),
    scalar("FtpLink", 31, kind::u8),
    array("RecordChannel_EX", 288, kind::u32, 8, extent::json_length),
    grid("AlarmOutManagerEx", 320, kind::u8, 3, 32),
    scalar("IVALines", 416, kind::u8),
    scalar("PushSwitch", 417, kind::u8),
    scalar("FtpVideoLink", 418, kind::u8),
    scalar("CloudPicUpload", 420, kind::u8),
    scalar("CloudVideoUpload", 421, kind::u8),
};

page_spec rule_spec(uint32_t message, bool cross)
{
    page_spec s;
    s.message = message;
    s.record_size = cross ? PeopleCrossCounting::record_size : PerimeterLine::record_size;
    s.fields = cross ? cross_rows : perimeter_rows;
    s.field_count = cross ? count_of(cross_rows) : count_of(perimeter_rows);
    return s;
}

// ---- SoundAlarm ----

const field sound_rows[] = {
    scalar("AudioAlarmSwitch", 8, kind::u8),
    scalar("RiseSwitch", 9, kind::u8),
    scalar("SoundIntensity", 10, kind::u8),
    scalar("RiseSensitivity", 11, kind::u8),
    scalar("DeclineSensitivity", 12, kind::u8),
    scalar("DeclineSwitch", 13, kind::u8),
    scalar("AlarmOut", 14, kind::u8),
    scalar("AlarmOutTime", 15, kind::u8),
    scalar("RecordSwitch", 16, kind::u8),
    scalar("RecordDelayTime", 17, kind::u8),
    scalar("EmailLink", 18, kind::u8),
    scalar("FtpUploadSwitch", 19, kind::u8),
    scalar("AudioInputEnable", 20, kind::u8),
    scalar("BuzzerMooTime", 21, kind::u8),
    scalar("sendToFTP", 22, kind::u8, save::when_present),
    scalar("Snapshot", 23, kind::u8, save::when_present),
    array("RecordChannel", 408, kind::u32, 8),
    scalar("ShowMessage", 440, kind::u8),
    scalar("FullScreen", 441, kind::u8),
    device_outputs(442),
    scalar("FtpVideoLink", 459, kind::u8),
    scalar("CloudPicUpload", 460, kind::u8),
    scalar("CloudVideoUpload", 461, kind::u8),
};

const day_plane sound_plan[] = {byte_plane("Sound", 24, 0, true)};

page_spec sound_spec()
{
    page_spec s;
    s.message = SoundAlarm::message;
    s.record_size = SoundAlarm::record_size;
    s.fields = sound_rows;
    s.field_count = count_of(sound_rows);
    s.planes = sound_plan;
    s.plane_count = count_of(sound_plan);
    return s;
}

// ---- VoiceCtrl ----

const field voice_rows[] = {
    scalar("VoiceCtrl", 4, kind::u8),
    scalar("MicInVolume", 5, kind::u8),
    scalar("LineOutVolume", 6, kind::u8),
    scalar("AdecEncoding", 7, kind::u8),
    scalar("AudioSampleRate", 10, kind::u8),
    scalar("AudioSampleEnable", 11, kind::u8, save::never),
    scalar("AdecEncodingSupport", 12, kind::u8, save::never),
};

page_spec voice_spec()
{
    page_spec s;
    s.message = VoiceCtrl::message;
    s.shape = form::head_list;
    s.head_size = VoiceCtrl::structure_size;
    s.head_fields = voice_rows;
    s.head_field_count = count_of(voice_rows);
    s.cond = condition::own_structure;
    s.defaults_current = true;
    s.size = size_word::kept;
    return s;
}

// ---- TypeMeterRecognition ----

const field meter_rows[] = {
    scalar("left", 8, kind::i32),
    scalar("top", 12, kind::i32),
    scalar("width", 16, kind::i32),
    scalar("height", 20, kind::i32),
    scalar("begangle", 24, kind::i32),
    scalar("anglescale", 28, kind::i32),
    scalar("initv", 32, kind::i32),
    scalar("valuescale", 36, kind::i32),
    scalar("Enable", 40, kind::i8),
};

page_spec meter_spec()
{
    page_spec s;
    s.message = TypeMeterRecognition::message;
    s.record_size = TypeMeterRecognition::record_size;
    s.fields = meter_rows;
    s.field_count = count_of(meter_rows);
    return s;
}

// ---- ShowIntell ----

const field display_rows[] = {
    scalar("FunSwitchDisplay", 8, kind::u32, save::never),
    scalar("RecordDisplay", 12, kind::u32, save::never),
    scalar("EmailDisplay", 16, kind::u32, save::never),
    scalar("AlarmOutDisplay", 20, kind::u32, save::never),
    scalar("AlramDisplay", 24, kind::u32, save::never),
    scalar("InCountDisplay", 28, kind::u32, save::never),
    scalar("OutCountDisplay", 32, kind::u32, save::never),
    scalar("SceneDisplay", 36, kind::u8, save::never),
    scalar("CloudVideoIsUsed", 37, kind::u8, save::never),
    scalar("CloudPictureIsUsed", 38, kind::u8, save::never),
    scalar("FtpVideoIsUsed", 39, kind::u8, save::never),
    scalar("FtpPictureIsUsed", 40, kind::u8, save::never),
};

page_spec display_spec()
{
    page_spec s;
    s.message = ShowIntell::message;
    s.record_size = ShowIntell::record_size;
    s.fields = display_rows;
    s.field_count = count_of(display_rows);
    s.defaults_current = true;
    return s;
}

} // namespace rule_pages_rows

namespace rp = rule_pages_rows;
using namespace kvparam;

LensShade::LensShade() : param_page(rp::lens_spec()) {}

PerimeterRule::PerimeterRule(uint32_t message, bool cross_counting) : param_page(rp::rule_spec(message, cross_counting))
{
}

void PerimeterRule::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    obj["RuleLine"] = render_segments(record + rp::rule_line_at, rp::rule_lines);
}

bool PerimeterRule::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    return store_segments(elem["RuleLine"], record + rp::rule_line_at, rp::rule_lines);
}

SoundAlarm::SoundAlarm() : param_page(rp::sound_spec()) {}

VoiceCtrl::VoiceCtrl() : head_page(rp::voice_spec()) {}

TypeMeterRecognition::TypeMeterRecognition() : param_page(rp::meter_spec()) {}

ShowIntell::ShowIntell() : param_page(rp::display_spec()) {}
