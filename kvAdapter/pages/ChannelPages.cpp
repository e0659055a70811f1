#include "ChannelPages.h"

#include "page_rows.h"

#include <algorithm>
#include <cstdio>

namespace channel_pages_rows {

using namespace kvparam;

constexpr uint32_t channel_word_offset = 4;
constexpr uint16_t osd_line = 64;

const field live_rows[] = {
    scalar("ChnNamePos_X", 8, kind::u16),
    scalar("ChnNamePos_Y", 10, kind::u16),
    scalar("DateTimePos_X", 12, kind::u16),
    scalar("DateTimePos_Y", 14, kind::u16),
    text("ChnName", 16, 40),
    scalar("ChnNameFlag", 56, kind::u8),
    scalar("PreviewTimeFlag", 57, kind::u8),
    bits("TimeMode", 58, kind::nibble, 0),
    bits("DateMode", 58, kind::nibble, 4),
    scalar("FlickerCtrl", 59, kind::u8),
    scalar("DisplayRule", 60, kind::u8),
    scalar("Covert", 61, kind::u8),
    scalar("Transparent", 62, kind::u8),
    scalar("RecTimeFlag", 63, kind::u8),
    scalar("AHD_QESwitch", 64, kind::u8),
    scalar("NewNameFlag", 65, kind::u8, save::never),
    scalar("ChnName2Enable", 66, kind::u8, save::never),
    scalar("NewOsdLenEnable", 67, kind::u8, save::never),
    scalar("NewChNameStrlen", 68, kind::u8, save::never),
    scalar("ShowLiveFpsFlag", 70, kind::u8, save::when_present),
    scalar("signalStrength", 71, kind::u8, save::when_present),
    text("NewChName", 72, 128),
    scalar("ChnNamePosX2", 200, kind::u16),
    scalar("ChnNamePosY2", 202, kind::u16),
    scalar("WaterMaskPosX", 204, kind::u16),
    scalar("WaterMaskPosY", 206, kind::u16),
    scalar("ShowChnNameFlag2", 208, kind::u8),
    scalar("ChnAlarmPosX", 212, kind::u16, save::when_present),
    scalar("ChnAlarmPosY", 214, kind::u16, save::when_present),
    text("ChnName2", 216, 40),
    scalar("MulitRowOsdPosX", 256, kind::u32),
    scalar("MulitRowOsdPosY", 260, kind::u32),
    [] {
        field f = array("MulitRowOsdContent", 264, kind::text, 11);
        f.width = osd_line;
        return f;
    }(),
    scalar("ShowMulitRowOsdEnable", 968, kind::u8, save::never),
    scalar("ShowMulitRowOsdFlag", 969, kind::u8),
    scalar("TypeAlignment", 970, kind::u8),
    scalar("WaterMark", 971, kind::u8),
    scalar("FontSize", 972, kind::u8),
    scalar("ShowChnAlarmFlag", 973, kind::u8, save::when_present),
    scalar("SupportChnAlarmFlag", 974, kind::u8, save::never),
    [] {
        field f = array("MulitRowOsdContent2", 976, kind::text, 9);
        f.width = osd_line;
        return f;
    }(),
    grid("ColorArr", 1552, kind::u8, 4, 4),
};

page_spec live_spec()
{
    page_spec s;
    s.message = ChLive::message;
    s.record_size = ChLive::record_size;
    s.fields = live_rows;
    s.field_count = count_of(live_rows);
    s.channel_word = channel_word_offset;
    s.no_right_defaults = true;
    return s;
}

constexpr uint32_t present_word = 4;

bool present(const uint8_t *record, const Json::Value *) { return get_u32(record + present_word) != 0; }

const field info_rows[] = {
    shown_when(scalar("ChnStatus", 8, kind::u8), present),
    shown_when(bits("MotionDetection", 9, kind::bit, 0), present),
    shown_when(bits("PrivacyZone", 9, kind::bit, 1), present),
    shown_when(text("ChnAlias", 12, 36), present),
    shown_when(scalar("NewChnAliasFlag", 95, kind::u8), present),
    shown_when(text("ExtendChnAliasMask", 96, 64), present),
};

page_spec info_spec()
{
    page_spec s;
    s.message = ChnInfo::message;
    s.record_size = ChnInfo::record_size;
    s.fields = info_rows;
    s.field_count = count_of(info_rows);
    s.defaults_current = true;
    return s;
}

const field default_rows[] = {
    scalar("DisplaySet_flag", 4, kind::u8),     scalar("RecordSet_flag", 5, kind::u8),
    scalar("NetworkSet_flag", 6, kind::u8),     scalar("AlarmSet_flag", 7, kind::u8),
    scalar("DeviceSet_flag", 8, kind::u8),      scalar("SystemSet_flag", 9, kind::u8),
    scalar("AdvanceSet_flag", 10, kind::u8),    scalar("IntelligentSet_flag", 11, kind::u8),
    scalar("Pairing_flag", 12, kind::u8),
};

page_spec default_spec()
{
    page_spec s;
    s.message = Defaultparam::message;
    s.shape = form::single;
    s.head_size = Defaultparam::block_size;
    s.head_fields = default_rows;
    s.head_field_count = count_of(default_rows);
    return s;
}

} // namespace channel_pages_rows

using namespace kvparam;

ChLive::ChLive() : param_page(channel_pages_rows::live_spec()) {}

std::string ChLive::QueryOne(int ch) { return query_one(ch); }

ChnInfo::ChnInfo() : param_page(channel_pages_rows::info_spec()) {}

void ChnInfo::render_extra(const uint8_t *record, int i, Json::Value &obj)
{
    if (!channel_pages_rows::present(record, nullptr))
        return;
    obj["ChnNo"] = i;
    constexpr uint8_t stream_bits_at = 10;
    const char *keys[] = {"Mainstream", "Substream", "Mobilestream"};
    for (int k = 0; k < 3; ++k) {
        if (!((record[stream_bits_at] >> k) & 1u)) {
            obj[keys[k]] = 0;
            continue;
        }
        const auto w = uint16_t(record[48 + 2 * k] | record[49 + 2 * k] << 8);
        const auto h = uint16_t(record[56 + 2 * k] | record[57 + 2 * k] << 8);
        const uint32_t rate = get_u32(record + 64 + 4 * k);
        char text[64];
        std::snprintf(text, sizeof text, "%d x %d,%dFps,%dKbps", int(w), int(h), int(record[80 + k]), int(rate));
        obj[keys[k]] = text;
    }
}

Defaultparam::Defaultparam() : param_page(channel_pages_rows::default_spec()) {}

int Defaultparam::SaveAll(std::string text)
{
    if (!m_device)
        return save_failed;
    // Every save starts from a cleared block.
    device_state &s = state();
    std::fill(s.head.begin(), s.head.end(), 0);
    return param_page::SaveAll(std::move(text));
}
