#include "face_report.h"

#include "kv_wrapper_json.h"

#include <QByteArray>

#include <cmath>
#include <cstring>
#include <vector>

namespace face_report {

namespace {

constexpr std::size_t off_channel = 4;
constexpr std::size_t off_pic1 = 8;
constexpr std::size_t off_pic2 = 12;
constexpr std::size_t off_snap_id = 16;
constexpr std::size_t off_start = 36;
constexpr std::size_t off_end = 44;
constexpr std::size_t off_kind = 54;
constexpr std::size_t off_score = 56;
constexpr std::size_t off_sub_kind = 57;
constexpr std::size_t off_feature = 64;
constexpr std::size_t off_pic4 = 68;
constexpr std::size_t off_age = 72;
constexpr std::size_t off_beauty = 76;
constexpr std::size_t off_race = 92;
constexpr std::size_t off_expression = 96;
constexpr std::size_t off_gender = 100;
constexpr std::size_t off_glass = 104;
constexpr std::size_t off_mask = 108;
constexpr uint16_t version_feature = 3;
constexpr uint16_t version_picture4 = 4;
constexpr uint16_t version_attributes = 5;
constexpr unsigned kind_face = 0;
constexpr unsigned last_object_kind_with_pictures = 6;
constexpr int type_other = 7;

uint16_t rd16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float rdf(const uint8_t *p)
{
    const uint32_t v = rd32(p);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// A float cut toward zero and kept as a signed 8-bit integer.
int attr(float f)
{
    if (!std::isfinite(f) || f >= 2147483648.0f || f < -2147483648.0f)
        return 0;
    return int(int8_t(uint8_t(uint32_t(int32_t(f)))));
}

struct part {
    const uint8_t *data = nullptr;
    std::size_t size = 0;
    bool present() const { return data != nullptr; }
};

struct record {
    uint8_t head[record_head_size] = {};
    part pic1, pic2, feature, pic4;
};

// Reads a little cursor over the block; every step checks what remains.
class cursor {
public:
    cursor(const uint8_t *data, std::size_t length) : data_(data), length_(length) {}
    std::size_t remaining() const { return length_ - pos_; }
    bool seek(std::size_t pos)
    {
        if (pos > length_)
            return false;
        pos_ = pos;
        return true;
    }
    // A record head: its own length N (at least 4) and its first 112 bytes.
    bool read_head(uint8_t (&head)[record_head_size], std::size_t &n)
    {
        if (remaining() < 4)
            return false;
        n = rd32(data_ + pos_);
        if (n < 4 || n > remaining())
            return false;
        std::memset(head, 0, sizeof head);
        std::memcpy(head, data_ + pos_, n < record_head_size ? n : record_head_size);
        pos_ += n;
        return true;
    }
    // A data part of a signed length: present only when above 0.
    bool take(int32_t len, part &out)
    {
        out = part();
        if (len <= 0)
            return true;
        if (std::size_t(len) > remaining())
            return false;
        out.data = data_ + pos_;
        out.size = std::size_t(len);
        pos_ += std::size_t(len);
        return true;
    }

private:
    const uint8_t *data_;
    std::size_t length_;
    std::size_t pos_ = 0;
};

int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

uint32_t time_at(const uint8_t *h, std::size_t off)
{
    return utc_seconds(rd16(h + off), h[off + 2], h[off + 3], h[off + 4], h[off + 5], h[off + 6]);
}

std::string base64(const part &p, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(p.data), int(size)).toBase64().toStdString();
}

} // namespace

uint32_t utc_seconds(unsigned yearOffset, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    if (month == 0 || month > 12 || day == 0)
        return 0;
    const int64_t days = days_from_civil(2000 + int64_t(yearOffset), month, day);
    return uint32_t(days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60 + int64_t(second));
}

int object_type(unsigned kind, unsigned subKind)
{
    switch (subKind) {
    case 0: return int(kind);
    case 1: return kind == 3 ? 3 : kind == 4 ? 4 : type_other;
    case 2: return kind == 3 ? 5 : kind == 4 ? 6 : type_other;
    default: return type_other;
    }
}

std::string head_text(int reportType, int version)
{
    Json::Value h(Json::objectValue);
    h["report type"] = reportType;
    h["version"] = version;
    return kvwrap::write_styled(h);
}

bool parse(const uint8_t *data, std::size_t length, result &out)
{
    out = result();
    if (!data || length < block_head_min)
        return false;
    const uint32_t headLength = rd32(data);
    const uint32_t parts = rd32(data + 4);
    const uint16_t version = rd16(data + 8);
    const bool shared = data[10] != 0;
    if (headLength > length || version < min_version)
        return false;
    if (shared && parts == 0)
        return false;
    const uint32_t count = shared ? parts - 1 : parts;

    cursor cur(data, length);
    if (!cur.seek(headLength))
        return false;
    std::vector<record> records;
    for (uint32_t i = 0; i < count; ++i) {
        record r;
        std::size_t n = 0;
        if (!cur.read_head(r.head, n))
            return false;
        if (!cur.take(int32_t(rd32(r.head + off_pic1)), r.pic1) || !cur.take(int32_t(rd32(r.head + off_pic2)), r.pic2))
            return false;
        if (version >= version_feature && !cur.take(int32_t(rd32(r.head + off_feature)), r.feature))
            return false;
        if (version >= version_picture4 && !cur.take(int32_t(rd32(r.head + off_pic4)), r.pic4))
            return false;
        records.push_back(r);
    }
    part sharedPicture;
    if (shared) {
        uint8_t head[record_head_size];
        std::size_t n = 0;
        if (!cur.read_head(head, n) || !cur.take(int32_t(rd32(head + off_pic1)), sharedPicture))
            return false;
    }

    Json::Value faces(Json::arrayValue);
    Json::Value objects(Json::arrayValue);
    for (const record &r : records) {
        const uint8_t *h = r.head;
        const unsigned kind = h[off_kind];
        const uint32_t start = time_at(h, off_start);
        uint32_t end = time_at(h, off_end);
        if (end == 0)
            end = start;
        const part pic4 = r.pic4.present() ? r.pic4 : sharedPicture;
        Json::Value o(Json::objectValue);
        o["SnapId"] = Json::UInt(rd32(h + off_snap_id));
        o["Chn"] = Json::UInt(rd32(h + off_channel));
        o["StartTime"] = Json::UInt(start);
        o["EndTime"] = Json::UInt(end);
        if (kind == kind_face) {
            o["Score"] = Json::UInt(h[off_score]);
            if (version >= version_attributes) {
                Json::Value a(Json::objectValue);
                a["Age"] = attr(rdf(h + off_age));
                a["Beauty"] = attr(rdf(h + off_beauty));
                a["Expression"] = attr(rdf(h + off_expression));
                a["Gender"] = attr(rdf(h + off_gender));
                a["GlassType"] = attr(rdf(h + off_glass));
                a["MouthMask"] = attr(rdf(h + off_mask));
                a["Race"] = attr(rdf(h + off_race));
                a["bFAttr"] = true;
                o["FaceAttr"] = a;
            }
            if (r.pic1.present())
                o["Image2"] = base64(r.pic1, r.pic1.size);
            if (r.pic2.present())
                o["Image3"] = base64(r.pic2, r.pic2.size);
            if (pic4.present())
                o["Image4"] = base64(pic4, pic4.size);
            if (r.feature.present() && r.feature.size >= 4)
                o["Feature"] = base64(r.feature, r.feature.size / 4 * 4);
            faces.append(o);
        } else {
            o["Type"] = object_type(kind, h[off_sub_kind]);
            if (kind <= last_object_kind_with_pictures) {
                if (r.pic1.present())
                    o["ObjectImage"] = base64(r.pic1, r.pic1.size);
                if (pic4.present())
                    o["Background"] = base64(pic4, pic4.size);
            }
            objects.append(o);
        }
    }
    out.version = version;
    out.face_count = faces.size();
    out.object_count = objects.size();
    if (!faces.empty()) {
        Json::Value f(Json::objectValue);
        f["FaceInfo"] = faces;
        out.faces = kvwrap::write_styled(f);
    }
    if (!objects.empty()) {
        Json::Value f(Json::objectValue);
        f["SnapedObjInfo"] = objects;
        out.objects = kvwrap::write_styled(f);
    }
    return true;
}

} // namespace face_report
