#include "rule_parts.h"

#include "CKvDevice.h"
#include "KvNetApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kvparam {

namespace {

constexpr double round_nudge = 0.0000001;
constexpr short shown_decimals = 4;
constexpr int segment_bytes = 8;
constexpr int word_bits = 32;
constexpr uint32_t high_marker = 0xFFFF0000u;
constexpr uint32_t sdk_failed = 0;
constexpr uint32_t channel_word_at = 4; // of a single-channel record

int16_t get_i16(const uint8_t *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

void put_u16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

KvNetChannelMask only_channel(int ch)
{
    KvNetChannelMask m{};
    m.length = sizeof m;
    m.mask[ch / word_bits] = 1u << (ch % word_bits);
    return m;
}

struct bit_refresh {
    device_state *state = nullptr;
    uint32_t word_offset = 0;
};

void refresh_records(const void *record, void *user)
{
    auto *r = static_cast<bit_refresh *>(user);
    device_state &s = *r->state;
    const auto *p = static_cast<const uint8_t *>(record);
    const uint32_t word = get_u32(p + r->word_offset);
    if ((word & high_marker) == high_marker) {
        const std::size_t c = word & 0xFFFFu;
        if (c < s.count)
            std::memcpy(s.records.data() + c * s.record_size, p, s.record_size);
        return;
    }
    for (std::size_t i = 0; i < s.count && i < std::size_t(word_bits); ++i)
        if ((word >> i) & 1u)
            std::memcpy(s.records.data() + i * s.record_size, p, s.record_size);
}

struct single_fill {
    std::vector<uint8_t> *record = nullptr;
    bool delivered = false;
};

void copy_single(const void *record, void *user)
{
    auto *f = static_cast<single_fill *>(user);
    const auto *p = static_cast<const uint8_t *>(record);
    std::memcpy(f->record->data(), p, f->record->size());
    f->delivered = true;
}

} // namespace

page_spec list_page_spec(uint32_t message, uint32_t record_size, const field *rows, std::size_t count)
{
    page_spec s;
    s.message = message;
    s.record_size = record_size;
    s.fields = rows;
    s.field_count = count;
    return s;
}

page_spec structure_page_spec(form shape, uint32_t message, uint32_t size, const field *rows, std::size_t count)
{
    page_spec s;
    s.message = message;
    s.shape = shape;
    s.head_size = size;
    s.head_fields = rows;
    s.head_field_count = count;
    return s;
}

std::vector<field> with_linkage(std::initializer_list<field> own)
{
    std::vector<field> rows = {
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
    };
    rows.insert(rows.end(), own);
    return rows;
}

std::vector<field> with_rule_block(std::initializer_list<field> own)
{
    std::vector<field> rows = with_linkage({
        scalar("RuleSwitch", 24, kind::u8),
        scalar("RuleScene", 25, kind::u8),
        scalar("Sensitive", 26, kind::u8),
        scalar("RuleType", 27, kind::u8),
        scalar("RuleTypeAdd", 28, kind::u8),
        scalar("DrawLineEnable", 29, kind::u8),
        scalar("sendToFTP", 30, kind::u8),
        scalar("FtpLink", 31, kind::u8),
        record_channel_ex(288),
        alarm_out_manager_ex(320),
        scalar("IVALines", 416, kind::u8),
        scalar("PushSwitch", 417, kind::u8),
        scalar("FtpVideoLink", 418, kind::u8),
        scalar("CloudPicUpload", 420, kind::u8),
        scalar("CloudVideoUpload", 421, kind::u8),
    });
    rows.insert(rows.end(), own);
    return rows;
}

field record_channel_ex(uint32_t at) { return array("RecordChannel_EX", at, kind::u32, 8, extent::json_length); }

field alarm_out_manager_ex(uint32_t at) { return grid("AlarmOutManagerEx", at, kind::u8, 3, 32); }

double Round(double value, short digits)
{
    const double p = std::pow(10.0, digits);
    const double s = value < 0 ? -round_nudge : round_nudge;
    return std::floor(p * (value + 5.0 / std::pow(10.0, digits + 1)) + s) / p;
}

void render_rounded(const field *rows, std::size_t count, const uint8_t *record, std::size_t size,
                    Json::Value &obj)
{
    for (std::size_t i = 0; i < count; ++i) {
        const field &f = rows[i];
        if (f.k != kind::f32 || f.s != shape::scalar || std::size_t(f.offset) + 4 > size)
            continue;
        float v;
        std::memcpy(&v, record + f.offset, sizeof v);
        obj[f.key] = Round(double(v), shown_decimals);
    }
}

Json::Value render_segments(const uint8_t *at, int n)
{
    Json::Value arr(Json::arrayValue);
    for (int k = 0; k < n; ++k) {
        const uint8_t *p = at + k * segment_bytes;
        const bool empty = get_i16(p) < 0;
        Json::Value seg(Json::objectValue);
        seg["x1"] = empty ? 0 : get_i16(p);
        seg["y1"] = empty ? 0 : get_i16(p + 2);
        seg["x2"] = empty ? 0 : get_i16(p + 4);
        seg["y2"] = empty ? 0 : get_i16(p + 6);
        arr.append(seg);
    }
    return arr;
}

bool store_segments(const Json::Value &v, uint8_t *at, int n)
{
    if (v.isNull())
        return true;
    if (!v.isArray())
        return false;
    const char *keys[] = {"x1", "y1", "x2", "y2"};
    const int given = int(std::min<Json::ArrayIndex>(v.size(), Json::ArrayIndex(n)));
    for (int k = 0; k < given; ++k) {
        const Json::Value &seg = v[Json::ArrayIndex(k)];
        if (!seg.isObject() && !seg.isNull())
            return false;
        for (int m = 0; m < 4; ++m) {
            int64_t x = 0;
            if (!read_number(seg.isObject() ? seg[keys[m]] : Json::Value(), x))
                return false;
            put_u16(at + k * segment_bytes + 2 * m, uint16_t(x));
        }
    }
    return true;
}

uint32_t channel_word_of(int ch)
{
    return ch < word_bits ? 1u << ch : high_marker + uint32_t(ch);
}

void channel_page::forget(const CKvDevice *device)
{
    for (auto it = singles_.begin(); it != singles_.end();)
        it = it->first.first == device ? singles_.erase(it) : std::next(it);
    param_page::forget(device);
}

std::string channel_page::query_one_rows(int ch, const field *rows, std::size_t count, const char *channel_key)
{
    std::vector<uint8_t> record;
    const std::string refused = refusal(fetch_single(ch, spec().record_size, record), false);
    if (!refused.empty())
        return refused;
    m_json = Json::Value(Json::objectValue);
    if (channel_key)
        m_json[channel_key] = ch;
    render(rows, count, record.data(), record.size(), make_context(), m_json);
    return write(m_json);
}

int channel_page::save_one_rows(int ch, const std::string &text, const field *rows, std::size_t count)
{
    Json::Value root;
    std::vector<uint8_t> record;
    if (!parse_save(text, root) || !root.isObject() || !single_for(ch, record))
        return save_failed;
    if (!store(rows, count, root, record.data(), record.size(), make_context()))
        return save_failed;
    put_u32(record.data(), uint32_t(record.size()));
    put_u32(record.data() + channel_word_at, channel_word_of(ch));
    return send_single(ch, message_now(), record);
}

std::string channel_page::refresh_by_bits(int ch, uint32_t message, uint32_t word_offset)
{
    if (!m_device || ch < 0 || ch >= max_channels)
        return param_answer_err;
    device_state &s = state();
    if (std::size_t(ch) >= s.count)
        return param_answer_err; // the channel's record was never delivered
    const KvNetChannelMask mask = only_channel(ch);
    bit_refresh r;
    r.state = &s;
    r.word_offset = word_offset;
    KvNetQueryParamParam q{};
    q.message = message;
    q.channels = &mask;
    q.list_item_size = s.record_size;
    q.list_callback = refresh_records;
    q.user = &r;
    return refusal(KvNetQueryParam(m_device->login_handle(), &q), false);
}

int channel_page::fetch_single(int ch, uint32_t record_size, std::vector<uint8_t> &record)
{
    if (!m_device || ch < 0 || ch >= max_channels || record_size < 4)
        return int(sdk_failed);
    record.assign(record_size, 0);
    put_u32(record.data(), record_size);
    const KvNetChannelMask mask = only_channel(ch);
    single_fill f;
    f.record = &record;
    KvNetQueryParamParam q{};
    q.message = message_now();
    q.channels = &mask;
    q.list_item_size = record_size;
    q.list_callback = copy_single;
    q.user = &f;
    const int r = uint8_t(KvNetQueryParam(m_device->login_handle(), &q));
    // Only a delivered record stands for the channel in a later save.
    if (r != int(sdk_failed) && f.delivered)
        singles_[{m_device, ch}] = record;
    return r;
}

const std::vector<uint8_t> *channel_page::single(int ch) const
{
    auto it = singles_.find({m_device, ch});
    return it == singles_.end() ? nullptr : &it->second;
}

bool channel_page::single_for(int ch, std::vector<uint8_t> &record)
{
    if (!m_device || ch < 0 || ch >= max_channels)
        return false;
    if (const std::vector<uint8_t> *kept = single(ch)) {
        record = *kept;
        return true;
    }
    const device_state &s = state();
    if (std::size_t(ch) >= s.count)
        return false;
    const uint8_t *p = s.records.data() + std::size_t(ch) * s.record_size;
    record.assign(p, p + s.record_size);
    return true;
}

int channel_page::send_single(int ch, uint32_t message, const std::vector<uint8_t> &record)
{
    const int r = send_items(message, {}, record.data(), 1);
    singles_[{m_device, ch}] = record;
    return r;
}

std::string held_head_page::QueryAll(bool dflt)
{
    if (!m_device || (dflt && !spec().defaults && !spec().defaults_current))
        return param_answer_err;
    if (dflt && spec().defaults_current)
        dflt = false;
    device_state &s = state();
    const std::vector<uint8_t> before = s.head;
    const std::string refused = refusal(fetch(s, dflt, message_now(), 0), dflt);
    if (!refused.empty()) {
        s.head = before;
        return refused;
    }
    m_json = Json::Value(Json::objectValue);
    render(spec().head_fields, spec().head_field_count, s.head.data(), s.head.size(), make_context(), m_json);
    render_extra(s.head.data(), -1, m_json);
    return write(m_json);
}

int held_head_page::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return save_failed;
    device_state &s = state();
    if (s.head.size() < 4 || get_u32(s.head.data()) == 0)
        return save_failed; // never delivered by this device
    std::vector<uint8_t> head = s.head;
    if (!store(spec().head_fields, spec().head_field_count, root, head.data(), head.size(), make_context()) ||
        !store_extra(root, head.data(), -1))
        return save_failed;
    if (spec().size == size_word::set)
        put_u32(head.data(), uint32_t(head.size()));
    return send(s, message_now(), head, s.records);
}

std::vector<uint8_t> held_head_page::condition_structure()
{
    std::vector<uint8_t> c(spec().head_size, 0);
    if (c.size() >= 4)
        put_u32(c.data(), uint32_t(c.size()));
    return c;
}

std::string single_page::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    device_state &s = state();
    const std::vector<uint8_t> before = s.head;
    std::string answer = param_page::QueryAll(dflt);
    if (answer == param_answer_err || answer == param_answer_no_right)
        s.head = before;
    return answer;
}

int single_page::SaveAll(std::string text)
{
    if (!m_device)
        return save_failed;
    const device_state &s = state();
    if (s.head.size() < 4 || get_u32(s.head.data()) == 0)
        return save_failed; // never delivered by this device
    return param_page::SaveAll(std::move(text));
}

} // namespace kvparam
