#include "Devlog.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "param_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace devlog_rows {

using kvparam::get_u32;

constexpr std::size_t payload_head = 8;
constexpr int sdk_failed = 0;

uint16_t get_u16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

void put_time(uint8_t *at, const Json::Value &c, const char *suffix)
{
    auto num = [&](const char *key) {
        int64_t v = 0;
        kvparam::read_number(c.isObject() ? c[std::string(key) + suffix] : Json::Value(), v);
        return uint64_t(v);
    };
    at[1] = uint8_t(num("second"));
    at[2] = uint8_t(num("minute"));
    at[3] = uint8_t(num("hour"));
    at[4] = uint8_t(num("day"));
    at[5] = uint8_t(num("month"));
    const auto year = uint16_t(num("year"));
    at[6] = uint8_t(year);
    at[7] = uint8_t(year >> 8);
}

std::string time_text(const uint8_t *t)
{
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", int(get_u16(t + 6)), int(t[5]), int(t[4]),
                  int(t[3]), int(t[2]), int(t[1]));
    return out;
}

// Text of record bytes [from, to), up to its first zero byte.
std::string text_of(const uint8_t *r, std::size_t from, std::size_t to)
{
    const auto *b = reinterpret_cast<const char *>(r + from);
    return std::string(b, strnlen(b, to - from));
}

Json::Value log_info(const uint8_t *r)
{
    Json::Value info(Json::objectValue);
    switch (r[9]) {
    case 0:
        info["UserName"] = text_of(r, 16, 28);
        info["TimeSrc"] = time_text(r + 28);
        info["TimeDst"] = time_text(r + 36);
        info["IPaddr"] = text_of(r, 44, 64);
        break;
    case 1:
        info["UserName"] = text_of(r, 16, 32);
        info["IPaddr"] = text_of(r, 32, 64);
        break;
    case 2:
        info["ChnID"] = Json::UInt(get_u32(r + 16));
        info["Record"] = int(r[20]);
        break;
    case 3:
        info["UserName"] = text_of(r, 16, 28);
        info["DstUser"] = text_of(r, 28, 40);
        info["IPaddr"] = text_of(r, 40, 64);
        break;
    case 4:
        info["UserName"] = text_of(r, 16, 32);
        info["StartTime"] = time_text(r + 32);
        info["EndTime"] = time_text(r + 40);
        info["IPaddr"] = text_of(r, 48, 64);
        break;
    case 5:
        info["UserName"] = text_of(r, 16, 28);
        info["HddID"] = Json::UInt(get_u32(r + 28));
        info["SeriorNo"] = text_of(r, 32, 47);
        info["Result"] = int(int8_t(r[47]));
        info["IPaddr"] = text_of(r, 48, 64);
        break;
    case 6:
        info["UserName"] = text_of(r, 16, 32);
        info["Record"] = int(r[32]);
        info["IPaddr"] = text_of(r, 48, 64);
        break;
    default: break;
    }
    info["MaxSize"] = text_of(r, 16, 64);
    return info;
}

} // namespace devlog_rows

using namespace devlog_rows;

std::string Devlog::QueryAll(std::string data)
{
    Json::Value c;
    if (!m_device || !kvparam::parse(data, c))
        return param_answer_err;
    uint8_t condition[condition_size] = {};
    put_time(condition, c, "1");
    put_time(condition + 8, c, "2");
    int64_t main_type = 0;
    int64_t sub_type = 0;
    if (c.isObject()) {
        kvparam::read_number(c["MainType"], main_type);
        kvparam::read_number(c["SubType"], sub_type);
    }
    kvparam::put_u32(condition + 16, uint32_t(main_type));
    condition[20] = uint8_t(sub_type);
    condition[21] = uint8_t(uint64_t(sub_type) >> 8);

    stored_ = false;
    record_count_ = 0;
    record_size_ = 0;
    reply_.clear();
    KvNetQueryLogParam q{};
    q.query = condition;
    q.user = this;
    q.callback = &Devlog::KvSearchLogCallback;
    if (KvNetQueryLog(m_device->login_handle(), &q) == sdk_failed)
        return param_answer_err;
    if (!stored_)
        return "suc";
    // An answer without records is the empty object, whatever came before.
    m_json = Json::Value(Json::objectValue);
    for (std::size_t i = 0; i < record_count_; ++i) {
        uint8_t r[record_view] = {};
        std::memcpy(r, reply_.data() + i * record_size_, std::min<std::size_t>(record_size_, record_view));
        Json::Value o(Json::objectValue);
        o["time"] = time_text(r);
        o["Level"] = int(r[8]);
        o["MainType"] = int(r[9]);
        o["Operation"] = int(get_u16(r + 12));
        o["LogInfo"] = log_info(r);
        m_json["logArr"].append(std::move(o));
    }
    return kvparam::write(m_json);
}

void Devlog::KvSearchLogCallback(const void *data, uint32_t length, void *user)
{
    if (data && length && user)
        static_cast<Devlog *>(user)->store(static_cast<const uint8_t *>(data), length);
}

void Devlog::SearchLogProc(const void *data, uint32_t length)
{
    if (data && length)
        store(static_cast<const uint8_t *>(data), length);
}

void Devlog::store(const uint8_t *payload, uint32_t length)
{
    if (length < payload_head)
        return; // no count and size: nothing stored
    const uint32_t count = get_u32(payload);
    const uint32_t size = get_u32(payload + 4);
    // Never past the payload: only the whole records it holds; records of
    // no bytes are none.
    const std::size_t room = length - payload_head;
    record_size_ = size;
    record_count_ = size ? std::min<std::size_t>(count, room / size) : 0;
    reply_.assign(payload + payload_head, payload + payload_head + record_count_ * size);
    stored_ = true;
}
