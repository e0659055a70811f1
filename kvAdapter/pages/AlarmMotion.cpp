#include "AlarmMotion.h"

namespace {

using namespace kvparam;

constexpr uint32_t mb_row_offset = 52;
// "MbRow" values of a record whose region is up to four rectangles.
constexpr uint8_t rect_rows_first = 200;
constexpr uint8_t rect_rows_last = 202;
constexpr uint32_t channel_word_offset = 4;
constexpr uint16_t alarm_outputs_max = 16;

bool rect_view(const uint8_t *record, const Json::Value *)
{
    return record[mb_row_offset] >= rect_rows_first && record[mb_row_offset] <= rect_rows_last;
}

bool block_view(const uint8_t *record, const Json::Value *elem) { return !rect_view(record, elem); }

int alarm_outputs(const context &ctx) { return ctx.alarm_out_count; }

field alarm_out_manager()
{
    field f = array("AlarmOutManager", 56, kind::u8, alarm_outputs_max);
    f.count = alarm_outputs;
    return f;
}

const field rect_box[] = {
    scalar("x", 0, kind::i16), scalar("y", 2, kind::i16), scalar("w", 4, kind::i16), scalar("h", 6, kind::i16),
};

const field rect_region[] = {
    array("MotionNum", 0, kind::u8, 4),
    table("Rect", 4, 4, 8, rect_box),
    array("Sensitivities", 36, kind::u8, 4),
};

field with_save_when(field f, when_hook h)
{
    f.save_when = h;
    return f;
}

const field motion_rows[] = {
    scalar("Sensitivity", 8, kind::u8),
    scalar("ChnSwitch", 9, kind::u8),
    scalar("SendEmail", 10, kind::u8),
    scalar("BuzzerMooTime", 11, kind::u8),
    scalar("RecordChannel", 12, kind::u32),
    scalar("RecordDelayTime", 16, kind::u8),
    scalar("Record", 17, kind::u8),
    scalar("ShowMessage", 18, kind::u8),
    scalar("FullScreen", 19, kind::u8),
    array("RegionSetting", 20, kind::u8, 32, extent::json_length),
    scalar("MbRow", mb_row_offset, kind::u8, save::never),
    scalar("MbCol", 53, kind::u8, save::never),
    scalar("AlarmOut", 54, kind::u8),
    scalar("AlarmOutTime", 55, kind::u8),
    alarm_out_manager(),
    with_save_when(array("BlockRegion", 72, kind::u8, 200, extent::json_length), block_view),
    with_save_when(object("RectRegion", 72, rect_region), rect_view),
    scalar("FtpLink", 272, kind::u8),
    scalar("PushSwitch", 273, kind::u8),
    scalar("WirelessAlarmSensor", 274, kind::u8),
    scalar("LlluminationRing", 275, kind::u8),
    scalar("AudioAlert", 276, kind::u8),
    scalar("AudioSelect", 277, kind::u8),
    scalar("AlarmDurationTime", 278, kind::u8),
    scalar("CloudNotify", 279, kind::u8),
    scalar("Pirflag", 280, kind::u8, save::never),
    scalar("SensitivityExNight", 281, kind::u8),
    scalar("onlySDexit", 282, kind::u8, save::never),
    scalar("sendToFTP", 283, kind::u8),
    scalar("LightLinkage", 284, kind::u8),
    scalar("LoudSpeaker", 285, kind::u8),
    scalar("Distance", 286, kind::u8),
    scalar("PageBit", 287, kind::u8, save::never),
    scalar("FtpVideoLink", 288, kind::u8),
    scalar("CloudPicUpload", 289, kind::u8),
    scalar("CloudVideoUpload", 290, kind::u8),
    scalar("FTPUpload", 291, kind::u8),
    scalar("Snapshot", 294, kind::u8, save::when_present),
    scalar("HumanDetect", 295, kind::u8, save::when_present),
    array("RecordChannel_EX", 312, kind::u32, 8),
    grid("AlarmOutManagerEx", 344, kind::u8, 3, 32),
};

page_spec motion_spec()
{
    page_spec s;
    s.message = AlarmMotion::message;
    s.record_size = AlarmMotion::record_size;
    s.fields = motion_rows;
    s.field_count = sizeof motion_rows / sizeof motion_rows[0];
    s.channel_word = channel_word_offset;
    return s;
}

} // namespace

AlarmMotion::AlarmMotion() : param_page(motion_spec()) {}

std::vector<kvparam::field> AlarmMotion::shared_rows()
{
    constexpr uint32_t shared_end = 280;
    std::vector<field> rows;
    for (const field &f : motion_rows)
        if (f.offset < shared_end)
            rows.push_back(f);
    return rows;
}

std::string AlarmMotion::QueryOne(int ch) { return query_one(ch); }
