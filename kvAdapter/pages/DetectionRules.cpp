#include "DetectionRules.h"

#include "page_rows.h"

#include <algorithm>
#include <limits>

namespace detection_rules_rows {

using namespace kvparam;

constexpr uint16_t rule_entries = 16;
constexpr uint32_t rule_rect_at = 32;
constexpr uint32_t rule_line_at = 160;

// Bytes 8..422 and 428..433 of the 440-byte record both messages share.
std::vector<field> linkage_rows()
{
    return with_rule_block({
        scalar("SnapInterval", 419, kind::u8),
        scalar("SnapModel", 422, kind::u8),
        scalar("MinPixel", 428, kind::u16),
        scalar("RuleKind", 430, kind::u8),
        scalar("SnapNum", 431, kind::u8),
        scalar("MotionDet", 433, kind::u8),
    });
}

const std::vector<field> &human_rows()
{
    static const std::vector<field> rows = [] {
        std::vector<field> r = linkage_rows();
        r.push_back(scalar("DetectType", 432, kind::u8));
        return r;
    }();
    return rows;
}

const std::vector<field> &face_rows()
{
    static const std::vector<field> rows = [] {
        std::vector<field> r = linkage_rows();
        const field own[] = {
            scalar("FaceType", 423, kind::u8),
            scalar("RollRange", 424, kind::u8),
            scalar("PitchRange", 425, kind::u8),
            scalar("YawRange", 426, kind::u8),
            scalar("BlurStage", 427, kind::u8),
            scalar("FaceEnhance", 434, kind::u8, save::when_present),
        };
        r.insert(r.end(), std::begin(own), std::end(own));
        return r;
    }();
    return rows;
}

page_spec detection_spec(uint32_t message, const std::vector<field> &rows)
{
    return list_page_spec(message, HumanDetection::record_size, rows);
}

void render_rules(const uint8_t *record, Json::Value &obj)
{
    obj["RuleRect"] = render_segments(record + rule_rect_at, rule_entries);
    obj["RuleLine"] = render_segments(record + rule_line_at, rule_entries);
}

bool store_rules(const Json::Value &elem, uint8_t *record)
{
    return store_segments(elem["RuleRect"], record + rule_rect_at, rule_entries) &&
           store_segments(elem["RuleLine"], record + rule_line_at, rule_entries);
}

// ---- GoodsLostLegacy ----

constexpr uint16_t goods_rects = 32;
constexpr uint32_t goods_rect_at = 40;

const std::vector<field> &goods_rows()
{
    static const std::vector<field> rows = with_linkage({
        scalar("RuleSwitch", 24, kind::u8),
        scalar("RuleType", 25, kind::u8),
        scalar("RuleScene", 26, kind::u8),
        scalar("Sensitive", 27, kind::u8),
        scalar("NewRuleType", 28, kind::u8),
        scalar("AIChannel", 29, kind::i8),
        scalar("DrawLineEnable", 31, kind::u8),
        array("RuleRectEnable", 32, kind::u8, 8, extent::json_length),
        record_channel_ex(296),
        alarm_out_manager_ex(328),
        scalar("FtpLink", 424, kind::u8),
        scalar("sendToFTP", 425, kind::u8),
        scalar("IVALines", 426, kind::u8),
        scalar("PushSwitch", 427, kind::u8),
        scalar("DetonateTime", 428, kind::u8),
        scalar("FtpVideoLink", 429, kind::u8),
        scalar("CloudPicUpload", 430, kind::u8),
        scalar("CloudVideoUpload", 431, kind::u8),
    });
    return rows;
}

page_spec goods_spec() { return list_page_spec(GoodsLostLegacy::message, GoodsLostLegacy::record_size, goods_rows()); }

// ---- IntrusionDetection ----

constexpr uint32_t total_points_at = 8;
constexpr uint32_t points_at = 12;
constexpr int point_bytes = 8;

const field intrusion_rows[] = {
    scalar("totalPoints", total_points_at, kind::i32, save::never),
    scalar("imgResizeFactor", 140, kind::f32),
    scalar("minPersonConf", 144, kind::f32),
    scalar("skipFrameNum", 148, kind::i32),
    scalar("bgsUpdataFactor", 152, kind::i32),
    scalar("BBSInRoiThr", 156, kind::i32),
    scalar("fgInRoiThr", 160, kind::i32),
    scalar("fgPesBBThr", 164, kind::i32),
    scalar("minOverlapRatio", 168, kind::f32),
    scalar("pesRectRatio", 172, kind::f32),
    scalar("pesRectMaxRatio", 176, kind::f32),
    scalar("footRectRatioFrom", 180, kind::f32),
    scalar("footRectRatioTo", 184, kind::f32),
    scalar("Enable", 188, kind::i8),
};

page_spec intrusion_spec()
{
    return list_page_spec(IntrusionDetection::message, IntrusionDetection::record_size, intrusion_rows);
}

// ---- RedMantleDetection ----

const field red_mantle_rows[] = {
    scalar("fImgResizeFactor", 8, kind::f32),
    scalar("minCircleConf", 12, kind::f32),
    scalar("filterSeconds", 16, kind::f32),
    scalar("minFilterSize", 20, kind::i32),
    scalar("nSkipFrames", 24, kind::i32),
    scalar("bgsUpdateSecondsSlow", 28, kind::f32),
    scalar("bgsUpdateSecondsFast", 32, kind::f32),
    scalar("fDetectRatioFixed", 36, kind::f32),
    scalar("fDetectRatioLosted", 40, kind::f32),
    scalar("fDetectRatioOcclusion", 44, kind::f32),
    scalar("fDetectRatioNonOcclusion", 48, kind::f32),
    scalar("vanishKeepSeconds", 52, kind::f32),
    scalar("toFixKeepSeconds", 56, kind::f32),
    scalar("occlusionKeepSeconds", 60, kind::f32),
    scalar("toMonitorWaitSeconds", 64, kind::f32),
    scalar("reinitWaitSeconds", 68, kind::f32),
    scalar("Enable", 72, kind::i8),
};

page_spec red_mantle_spec()
{
    return list_page_spec(RedMantleDetection::message, RedMantleDetection::record_size, red_mantle_rows);
}

// ---- DovraneFD ----

const field dovrane_rows[] = {
    scalar("faceSensitivity", 8, kind::u32),
    scalar("faceQualityEnhancement", 12, kind::u32),
    scalar("picQuality", 16, kind::u32),
    scalar("ploy", 20, kind::u32),
    scalar("bigSourceImageWidth", 24, kind::u32),
    scalar("bigSourceImageHeight", 28, kind::u32),
    scalar("smallSourceImageWidth", 32, kind::u32),
    scalar("smallSourceImageHeight", 36, kind::u32),
    scalar("sceneNumber", 40, kind::u32),
    scalar("minFaceWidth", 44, kind::u32),
    scalar("maxFaceWidth", 48, kind::u32),
    scalar("minFaceHeight", 52, kind::u32),
    scalar("maxFaceHeight", 56, kind::u32),
    scalar("isSendFullImage", 60, kind::u32),
    scalar("isPreviewFaceInfo", 64, kind::u32),
    scalar("faceImageType", 68, kind::i32),
    scalar("fullImageType", 72, kind::i32),
    scalar("bigSourceImageType", 76, kind::i32),
    scalar("smallSourceImageType", 80, kind::i32),
    scalar("SiaIntSwitch", 84, kind::u8),
};

page_spec dovrane_spec()
{
    page_spec s = list_page_spec(DovraneFD::message, DovraneFD::record_size, dovrane_rows);
    s.defaults_current = true;
    s.index = index_key::none;
    return s;
}

} // namespace detection_rules_rows

namespace rules = detection_rules_rows;
using namespace kvparam;

HumanDetection::HumanDetection() : param_page(rules::detection_spec(message, rules::human_rows())) {}

void HumanDetection::render_extra(const uint8_t *record, int, Json::Value &obj) { rules::render_rules(record, obj); }

bool HumanDetection::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    return rules::store_rules(elem, record);
}

FaceDetection::FaceDetection() : param_page(rules::detection_spec(message, rules::face_rows())) {}

void FaceDetection::render_extra(const uint8_t *record, int, Json::Value &obj) { rules::render_rules(record, obj); }

bool FaceDetection::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    return rules::store_rules(elem, record);
}

std::string FaceDetection::QueryAll(std::string data)
{
    Json::Value req;
    if (!m_device || !parse(data, req) || !req.isObject())
        return param_answer_err;
    // The caller names the message of the face kind's defaults (the web pages
    // send 873 or 874); it is asked as named, an unsigned number.
    int64_t kind_message = 0;
    if (!read_number(req["defaultKind"], kind_message) || kind_message < 0 ||
        kind_message > int64_t(std::numeric_limits<uint32_t>::max()))
        return param_answer_err;
    device_state &s = state();
    if (refusal(fetch(s, true, uint32_t(kind_message), record_size), true) == param_answer_err)
        return param_answer_err;
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < s.count; ++i) {
        StructToJson(int(i));
        list.append(m_json);
    }
    return write(list);
}

GoodsLostLegacy::GoodsLostLegacy() : param_page(rules::goods_spec()) {}

void GoodsLostLegacy::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    // Each coordinate on its own: a negative one shows 0, any other its
    // unsigned value.
    Json::Value arr(Json::arrayValue);
    const char *keys[] = {"x1", "y1", "x2", "y2"};
    for (int k = 0; k < rules::goods_rects; ++k) {
        Json::Value rect(Json::objectValue);
        for (int m = 0; m < 4; ++m) {
            const uint8_t *p = record + rules::goods_rect_at + 8 * k + 2 * m;
            const auto v = uint16_t(p[0] | p[1] << 8);
            rect[keys[m]] = int16_t(v) < 0 ? 0 : int(v);
        }
        arr.append(rect);
    }
    obj["RuleRect"] = arr;
}

bool GoodsLostLegacy::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    return store_segments(elem["RuleRect"], record + rules::goods_rect_at, rules::goods_rects);
}

IntrusionDetection::IntrusionDetection() : param_page(rules::intrusion_spec()) {}

void IntrusionDetection::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    render_rounded(rules::intrusion_rows, count_of(rules::intrusion_rows), record, record_size, obj);
    const auto total = int32_t(get_u32(record + rules::total_points_at));
    if (total <= 0)
        return;
    // The record holds 16 points, whatever count the device claims.
    const int shown = std::min(total, max_points);
    Json::Value points(Json::arrayValue);
    for (int k = 0; k < shown; ++k) {
        const uint8_t *p = record + rules::points_at + k * rules::point_bytes;
        Json::Value pt(Json::objectValue);
        pt["x"] = int32_t(get_u32(p));
        pt["y"] = int32_t(get_u32(p + 4));
        points.append(pt);
    }
    obj["points"] = points;
}

bool IntrusionDetection::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    int64_t total = 0;
    if (!read_number(elem["totalPoints"], total))
        return false;
    // A count above the points the record holds is stored as that many.
    const auto count = int32_t(std::min<int64_t>(int32_t(total), max_points));
    put_u32(record + rules::total_points_at, uint32_t(count));
    const Json::Value &points = elem["points"];
    if (!points.isNull() && !points.isArray())
        return false;
    for (int k = 0; k < count; ++k) {
        const Json::Value &pt = points.isArray() && Json::ArrayIndex(k) < points.size() ? points[k] : Json::Value();
        if (!pt.isNull() && !pt.isObject())
            return false;
        int64_t x = 0;
        int64_t y = 0;
        if (!read_number(pt.isObject() ? pt["x"] : Json::Value(), x) ||
            !read_number(pt.isObject() ? pt["y"] : Json::Value(), y))
            return false;
        uint8_t *p = record + rules::points_at + k * rules::point_bytes;
        put_u32(p, uint32_t(x));
        put_u32(p + 4, uint32_t(y));
    }
    return true;
}

RedMantleDetection::RedMantleDetection() : param_page(rules::red_mantle_spec()) {}

void RedMantleDetection::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    render_rounded(rules::red_mantle_rows, count_of(rules::red_mantle_rows), record, record_size, obj);
}

DovraneFD::DovraneFD() : param_page(rules::dovrane_spec()) {}
