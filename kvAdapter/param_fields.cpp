#include "param_fields.h"

#include "KvTextCut.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace kvparam {

namespace {

constexpr uint16_t ipv4_octets = 4;
constexpr int nibble_mask = 0xF;
// Reals at or beyond these ends have no 64-bit integer.
constexpr double int64_low = -9223372036854775808.0;
constexpr double int64_high = 9223372036854775808.0;

std::size_t kind_width(const field &f)
{
    switch (f.k) {
    case kind::u8:
    case kind::i8:
    case kind::nibble:
    case kind::bit: return 1;
    case kind::u16:
    case kind::i16: return 2;
    case kind::u32:
    case kind::i32:
    case kind::f32:
    case kind::ipv4: return 4;
    case kind::u64: return 8;
    case kind::text: return f.width;
    }
    return 1;
}

std::size_t step(const field &f) { return f.stride ? f.stride : kind_width(f); }

std::size_t members_span(const field &f)
{
    std::size_t most = 0;
    for (uint16_t i = 0; i < f.sub_count; ++i)
        most = std::max(most, std::size_t(f.sub[i].offset) + span(f.sub[i]));
    return most;
}

// Member `key` of v, null when v is not an object (jsoncpp throws on
// indexing other types).
const Json::Value &member(const Json::Value &v, const char *key)
{
    if (!v.isObject())
        return Json::Value::nullSingleton();
    return v[key];
}

const Json::Value &entry(const Json::Value &v, Json::ArrayIndex i)
{
    if (!v.isArray() || i >= v.size())
        return Json::Value::nullSingleton();
    return v[i];
}

uint16_t get_u16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

void put_u16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

std::string ipv4_text(const uint8_t *p)
{
    char out[16];
    std::snprintf(out, sizeof out, "%u.%u.%u.%u", p[0], p[1], p[2], p[3]);
    return out;
}

bool parse_ipv4(const std::string &s, uint8_t *out)
{
    uint8_t octets[ipv4_octets] = {};
    std::size_t pos = 0;
    for (uint16_t i = 0; i < ipv4_octets; ++i) {
        if (i) {
            if (pos >= s.size() || s[pos] != '.')
                return false;
            ++pos;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 3) {
            value = value * 10 + unsigned(s[pos] - '0');
            ++pos;
            ++digits;
        }
        if (!digits || value > 255)
            return false;
        octets[i] = uint8_t(value);
    }
    if (pos != s.size())
        return false;
    std::memcpy(out, octets, ipv4_octets);
    return true;
}

} // namespace

namespace {

Json::Value element_value(const field &f, const uint8_t *p)
{
    switch (f.k) {
    case kind::u8: return Json::Int(p[0]);
    case kind::i8: return Json::Int(int8_t(p[0]));
    case kind::u16: return Json::Int(get_u16(p));
    case kind::i16: return Json::Int(int16_t(get_u16(p)));
    case kind::u32: return Json::UInt(get_u32(p));
    case kind::i32: return Json::Int(int32_t(get_u32(p)));
    case kind::f32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return double(v);
    }
    case kind::u64: {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return Json::UInt64(v);
    }
    case kind::text: {
        const auto *end = static_cast<const uint8_t *>(std::memchr(p, 0, f.width));
        return std::string(reinterpret_cast<const char *>(p), end ? std::size_t(end - p) : f.width);
    }
    case kind::nibble: return Json::Int((p[0] >> f.bit) & nibble_mask);
    case kind::bit: return Json::Int((p[0] >> f.bit) & 1);
    case kind::ipv4: return ipv4_text(p);
    }
    return Json::Value();
}

bool store_element(const field &f, const Json::Value &v, uint8_t *p)
{
    if (f.k == kind::text) {
        if (!v.isNull() && !v.isString())
            return false;
        std::memset(p, 0, f.width);
        if (v.isString()) {
            const char *b = nullptr;
            const char *e = nullptr;
            v.getString(&b, &e);
            std::memcpy(p, b, kvtext::utf8_cut(b, std::size_t(e - b), f.width));
        }
        return true;
    }
    if (f.k == kind::ipv4) {
        if (v.isNull()) {
            std::memset(p, 0, ipv4_octets);
            return true;
        }
        return v.isString() && parse_ipv4(v.asString(), p);
    }
    if (f.k == kind::f32) {
        double d = 0;
        if (!read_real(v, d))
            return false;
        const float x = float(d);
        std::memcpy(p, &x, sizeof x);
        return true;
    }
    int64_t n = 0;
    if (!read_number(v, n))
        return false;
    const auto u = uint64_t(n);
    switch (f.k) {
    case kind::u8:
    case kind::i8: p[0] = uint8_t(u); break;
    case kind::u16:
    case kind::i16: put_u16(p, uint16_t(u)); break;
    case kind::u32:
    case kind::i32: put_u32(p, uint32_t(u)); break;
    case kind::u64: std::memcpy(p, &u, sizeof u); break;
    case kind::nibble:
        p[0] = uint8_t((p[0] & ~(nibble_mask << f.bit)) | ((u & nibble_mask) << f.bit));
        break;
    case kind::bit: p[0] = uint8_t((p[0] & ~(1u << f.bit)) | ((u & 1u) << f.bit)); break;
    default: return false;
    }
    return true;
}

// Elements a row shows or writes: n, or the device's count capped at n.
uint16_t element_count(const field &f, const context &ctx)
{
    if (!f.count)
        return f.n;
    const int c = f.count(ctx);
    return uint16_t(std::clamp(c, 0, int(f.n)));
}

Json::Value render_members(const field &f, const uint8_t *base, const context &ctx)
{
    Json::Value obj(Json::objectValue);
    // Members lie inside the row's span, which fits() checked.
    render(f.sub, f.sub_count, base, members_span(f), ctx, obj);
    return obj;
}

} // namespace

uint32_t get_u32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void put_u32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

field scalar(const char *key, uint32_t offset, kind k, save mode)
{
    field f;
    f.key = key;
    f.offset = offset;
    f.k = k;
    f.mode = mode;
    return f;
}

field text(const char *key, uint32_t offset, uint16_t width, save mode)
{
    field f = scalar(key, offset, kind::text, mode);
    f.width = width;
    return f;
}

field bits(const char *key, uint32_t offset, kind k, uint8_t bit, save mode)
{
    field f = scalar(key, offset, k, mode);
    f.bit = bit;
    return f;
}

field array(const char *key, uint32_t offset, kind k, uint16_t n, extent ext, save mode, uint16_t stride)
{
    field f = scalar(key, offset, k, mode);
    f.s = shape::array;
    f.n = n;
    f.ext = ext;
    f.stride = stride;
    return f;
}

field grid(const char *key, uint32_t offset, kind k, uint16_t n, uint16_t m, save mode, uint16_t stride)
{
    field f = array(key, offset, k, n, extent::all, mode, stride);
    f.s = shape::grid;
    f.m = m;
    return f;
}

field table(const char *key, uint32_t offset, uint16_t n, uint16_t stride, const field *sub, uint16_t sub_count,
            save mode)
{
    field f = scalar(key, offset, kind::u8, mode);
    f.s = shape::table;
    f.n = n;
    f.stride = stride;
    f.sub = sub;
    f.sub_count = sub_count;
    return f;
}

field object(const char *key, uint32_t offset, const field *sub, uint16_t sub_count, save mode)
{
    field f = scalar(key, offset, kind::u8, mode);
    f.s = shape::object;
    f.sub = sub;
    f.sub_count = sub_count;
    return f;
}

field items(const char *key, uint32_t offset, kind k, uint16_t n, save mode, uint16_t stride)
{
    field f = array(key, offset, k, n, extent::all, mode, stride);
    f.s = shape::items;
    return f;
}

std::size_t span(const field &f)
{
    const std::size_t w = kind_width(f);
    const std::size_t n = f.n ? f.n : 1;
    switch (f.s) {
    case shape::scalar: return w;
    case shape::array:
    case shape::items: return (n - 1) * step(f) + w;
    case shape::grid: {
        const std::size_t row = std::size_t(f.m) * w;
        return (n - 1) * (f.stride ? f.stride : row) + row;
    }
    case shape::table: return (n - 1) * f.stride + members_span(f);
    case shape::object: return members_span(f);
    }
    return w;
}

bool fits(const field *rows, std::size_t count, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        const field &f = rows[i];
        if (!f.key || f.n == 0 || std::size_t(f.offset) + span(f) > size)
            return false;
        if ((f.k == kind::nibble && f.bit > 4) || (f.k == kind::bit && f.bit > 7))
            return false;
        if (f.k == kind::u64 && f.s != shape::scalar)
            return false;
        if ((f.s == shape::table || f.s == shape::object) && !fits(f.sub, f.sub_count, members_span(f)))
            return false;
    }
    return true;
}

bool read_number(const Json::Value &v, int64_t &out)
{
    switch (v.type()) {
    case Json::nullValue: out = 0; return true;
    case Json::booleanValue: out = v.asBool() ? 1 : 0; return true;
    case Json::intValue: out = v.asInt64(); return true;
    case Json::uintValue: out = int64_t(v.asUInt64()); return true;
    case Json::realValue: {
        const double d = std::trunc(v.asDouble());
        if (!(d >= int64_low && d < int64_high))
            return false;
        out = int64_t(d);
        return true;
    }
    default: return false;
    }
}

bool read_real(const Json::Value &v, double &out)
{
    switch (v.type()) {
    case Json::nullValue: out = 0; return true;
    case Json::booleanValue: out = v.asBool() ? 1 : 0; return true;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: out = v.asDouble(); return true;
    default: return false;
    }
}

std::string write(const Json::Value &v)
{
    // One writer per thread, built once: building it per call costs more than
    // a page's rendering, and a writer keeps state while it writes.
    thread_local const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        b["commentStyle"] = "None";
        b["emitUTF8"] = true;
        return std::unique_ptr<Json::StreamWriter>(b.newStreamWriter());
    }();
    std::ostringstream out;
    writer->write(v, &out);
    out << '\n';
    return out.str();
}

bool parse(const std::string &text, Json::Value &out)
{
    Json::CharReaderBuilder b;
    b["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    std::string errors;
    Json::Value v;
    if (!reader->parse(text.data(), text.data() + text.size(), &v, &errors))
        return false;
    out = std::move(v);
    return true;
}

void render(const field *rows, std::size_t count, const uint8_t *record, std::size_t size, const context &ctx,
            Json::Value &obj)
{
    for (std::size_t i = 0; i < count; ++i) {
        const field &f = rows[i];
        if (std::size_t(f.offset) + span(f) > size)
            continue; // a row outside the structure is never read
        if (f.render_when && !f.render_when(record, nullptr))
            continue;
        const uint8_t *p = record + f.offset;
        switch (f.s) {
        case shape::scalar:
            if (f.k == kind::u64) {
                uint64_t v;
                std::memcpy(&v, p, sizeof v);
                obj[std::string(f.key) + "Lo"] = Json::UInt(uint32_t(v));
                obj[std::string(f.key) + "Hi"] = Json::UInt(uint32_t(v >> 32));
            } else {
                obj[f.key] = element_value(f, p);
            }
            break;
        case shape::array:
        case shape::items: {
            const uint16_t n = element_count(f, ctx);
            if (f.count && n == 0)
                break;
            Json::Value arr(Json::arrayValue);
            for (uint16_t k = 0; k < n; ++k) {
                Json::Value v = element_value(f, p + k * step(f));
                if (f.s == shape::items) {
                    Json::Value item(Json::objectValue);
                    item["item"] = std::move(v);
                    arr.append(std::move(item));
                } else {
                    arr.append(std::move(v));
                }
            }
            obj[f.key] = std::move(arr);
            break;
        }
        case shape::grid: {
            const std::size_t w = kind_width(f);
            const std::size_t row = f.stride ? f.stride : f.m * w;
            Json::Value rowsv(Json::arrayValue);
            for (uint16_t r = 0; r < f.n; ++r) {
                Json::Value cols(Json::arrayValue);
                for (uint16_t c = 0; c < f.m; ++c)
                    cols.append(element_value(f, p + r * row + c * w));
                rowsv.append(std::move(cols));
            }
            obj[f.key] = std::move(rowsv);
            break;
        }
        case shape::table: {
            Json::Value arr(Json::arrayValue);
            for (uint16_t k = 0; k < f.n; ++k)
                arr.append(render_members(f, p + std::size_t(k) * f.stride, ctx));
            obj[f.key] = std::move(arr);
            break;
        }
        case shape::object: obj[f.key] = render_members(f, p, ctx); break;
        }
    }
}

bool store(const field *rows, std::size_t count, const Json::Value &elem, uint8_t *record, std::size_t size,
           const context &ctx)
{
    if (!elem.isObject() && !elem.isNull())
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const field &f = rows[i];
        if (f.mode == save::never || std::size_t(f.offset) + span(f) > size)
            continue;
        if (f.save_when && !f.save_when(record, &elem))
            continue;
        uint8_t *p = record + f.offset;
        if (f.s == shape::scalar && f.k == kind::u64) {
            const Json::Value &lo = member(elem, (std::string(f.key) + "Lo").c_str());
            const Json::Value &hi = member(elem, (std::string(f.key) + "Hi").c_str());
            if (f.mode == save::when_present && lo.isNull() && hi.isNull())
                continue;
            int64_t l = 0;
            int64_t h = 0;
            if (!read_number(lo, l) || !read_number(hi, h))
                return false;
            const uint64_t v = uint64_t(uint32_t(l)) | uint64_t(uint32_t(h)) << 32;
            std::memcpy(p, &v, sizeof v);
            continue;
        }
        const Json::Value &v = member(elem, f.key);
        if (f.mode == save::when_present && v.isNull())
            continue;
        switch (f.s) {
        case shape::scalar:
            if (!store_element(f, v, p))
                return false;
            break;
        case shape::array:
        case shape::items: {
            if (!v.isNull() && !v.isArray())
                return false;
            uint16_t n = element_count(f, ctx);
            if (f.ext == extent::json_length)
                n = uint16_t(std::min<Json::ArrayIndex>(n, v.isArray() ? v.size() : 0));
            for (uint16_t k = 0; k < n; ++k) {
                const Json::Value &e = entry(v, k);
                const Json::Value &x = f.s == shape::items ? member(e, "item") : e;
                if (f.s == shape::items && !e.isNull() && !e.isObject())
                    return false;
                if (!store_element(f, x, p + k * step(f)))
                    return false;
            }
            break;
        }
        case shape::grid: {
            if (!v.isNull() && !v.isArray())
                return false;
            const std::size_t w = kind_width(f);
            const std::size_t row = f.stride ? f.stride : f.m * w;
            for (uint16_t r = 0; r < f.n; ++r) {
                const Json::Value &cols = entry(v, r);
                if (!cols.isNull() && !cols.isArray())
                    return false;
                for (uint16_t c = 0; c < f.m; ++c)
                    if (!store_element(f, entry(cols, c), p + r * row + c * w))
                        return false;
            }
            break;
        }
        case shape::table: {
            if (!v.isNull() && !v.isArray())
                return false;
            uint16_t n = f.n;
            if (f.ext == extent::json_length)
                n = uint16_t(std::min<Json::ArrayIndex>(n, v.isArray() ? v.size() : 0));
            for (uint16_t k = 0; k < n; ++k)
                if (!store(f.sub, f.sub_count, entry(v, k), p + std::size_t(k) * f.stride, members_span(f), ctx))
                    return false;
            break;
        }
        case shape::object:
            if (!store(f.sub, f.sub_count, v, p, members_span(f), ctx))
                return false;
            break;
        }
    }
    return true;
}

std::size_t plane_span(const day_plane &p)
{
    if (!p.days || !p.slot_count)
        return 0;
    return std::size_t(p.days - 1) * p.day_stride + std::size_t(p.slot_count) * p.slot_width;
}

namespace {

uint32_t slot_value(const day_plane &p, const uint8_t *at) { return p.slot_width == 4 ? get_u32(at) : at[0]; }

void set_slot(const day_plane &p, uint8_t *at, uint32_t v)
{
    if (p.slot_width == 4)
        put_u32(at, v);
    else
        at[0] = uint8_t(v);
}

constexpr uint16_t max_slots = 64;

std::string plane_low_key(const day_plane &p) { return std::string(p.prefix ? p.prefix : p.key) + p.low; }

std::string plane_high_key(const day_plane &p) { return std::string(p.prefix ? p.prefix : p.key) + "Hi"; }

} // namespace

void render_plane(const day_plane &p, const uint8_t *record, Json::Value &obj)
{
    const std::string lo = plane_low_key(p);
    const std::string hi = plane_high_key(p);
    Json::Value days(Json::arrayValue);
    for (uint16_t d = 0; d < p.days; ++d) {
        uint64_t mask = 0;
        for (uint16_t k = 0; k < p.slot_count && k < max_slots; ++k) {
            const uint8_t *at = record + p.offset + std::size_t(d) * p.day_stride + std::size_t(k) * p.slot_width;
            if ((slot_value(p, at) >> p.bit) & 1u)
                mask |= uint64_t(1) << k;
        }
        Json::Value day(Json::objectValue);
        day[lo] = Json::UInt(uint32_t(mask));
        day[hi] = Json::UInt(uint32_t(mask >> 32));
        days.append(std::move(day));
    }
    obj[p.key] = std::move(days);
}

bool day_mask(const Json::Value &day, const std::string &lo, const std::string &hi, uint16_t slot_count,
              uint64_t &mask)
{
    if (!day.isNull() && !day.isObject())
        return false;
    int64_t l = 0;
    int64_t h = 0;
    if (!read_number(member(day, lo.c_str()), l) || !read_number(member(day, hi.c_str()), h))
        return false;
    mask = uint64_t(uint32_t(l)) | uint64_t(h) << 32;
    if (slot_count < max_slots)
        mask &= (uint64_t(1) << slot_count) - 1;
    return true;
}

bool store_plane(const day_plane &p, const Json::Value &elem, uint8_t *record)
{
    const Json::Value &days = member(elem, p.key);
    if (!days.isNull() && !days.isArray())
        return false;
    const std::string lo = plane_low_key(p);
    const std::string hi = plane_high_key(p);
    for (uint16_t d = 0; d < p.days; ++d) {
        uint64_t mask = 0;
        if (!day_mask(entry(days, d), lo, hi, p.slot_count, mask))
            return false;
        for (uint16_t k = 0; k < p.slot_count && k < max_slots; ++k) {
            uint8_t *at = record + p.offset + std::size_t(d) * p.day_stride + std::size_t(k) * p.slot_width;
            uint32_t v = p.rebuild ? 0u : slot_value(p, at);
            v &= ~(1u << p.bit);
            if ((mask >> k) & 1u)
                v |= 1u << p.bit;
            set_slot(p, at, v);
        }
    }
    return true;
}

} // namespace kvparam
