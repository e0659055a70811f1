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
    page_spec s = list_page_spec(LensShade::message, LensShade::record_size, lens_rows);
    s.defaults_current = true;
    s.index = index_key::none;
    return s;
}

// ---- line rules ----

constexpr uint32_t rule_line_at = 32;
constexpr int rule_lines = 32;

const std::vector<field> &perimeter_rows()
{
    static const std::vector<field> rows = with_linkage({
        scalar("RuleSwitch", 24, kind::u8),
        scalar("RuleType", 25, kind::u8),
        scalar("LineTwoWay", 26, kind::u8),
        scalar("RuleScene", 27, kind::u8),
        scalar("Sensitive", 28, kind::u8),
        scalar("NewRuleType", 29, kind::u8),
        scalar("AIChannel", 30, kind::i8),
        record_channel_ex(288),
        scalar("DrawLineEnable", 320, kind::u8),
        scalar("FtpLink", 321, kind::u8),
        scalar("sendToFTP", 322, kind::u8),
        scalar("IVALines", 323, kind::u8),
        scalar("PushSwitch", 324, kind::u8),
        scalar("FtpVideoLink", 325, kind::u8),
        scalar("CloudPicUpload", 326, kind::u8),
        scalar("CloudVideoUpload", 327, kind::u8),
        alarm_out_manager_ex(328),
    });
    return rows;
}

const std::vector<field> &cross_rows()
{
    static const std::vector<field> rows = with_rule_block({});
    return rows;
}

page_spec rule_spec(uint32_t message, bool cross)
{
    return cross ? list_page_spec(message, PeopleCrossCounting::record_size, cross_rows())
                 : list_page_spec(message, PerimeterLine::record_size, perimeter_rows());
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
    page_spec s = list_page_spec(SoundAlarm::message, SoundAlarm::record_size, sound_rows);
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
    page_spec s = structure_page_spec(form::head_list, VoiceCtrl::message, VoiceCtrl::structure_size, voice_rows);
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
    return list_page_spec(TypeMeterRecognition::message, TypeMeterRecognition::record_size, meter_rows);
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
    page_spec s = list_page_spec(ShowIntell::message, ShowIntell::record_size, display_rows);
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

VoiceCtrl::VoiceCtrl() : held_head_page(rp::voice_spec()) {}

TypeMeterRecognition::TypeMeterRecognition() : param_page(rp::meter_spec()) {}

ShowIntell::ShowIntell() : param_page(rp::display_spec()) {}
