#include "IPFilter.h"

#include "CKvDevice.h"
#include "KvNetApi.h"

#include <algorithm>

namespace ip_filter_rows {

using namespace kvparam;

constexpr uint32_t first_octet = 8;
constexpr uint32_t low_sixteen = 0xFFFFu;
constexpr uint32_t all_channels = 0xFFFFFFFFu;
constexpr int mask_words = 8;

const field head_rows[] = {
    scalar("FilterSwitch", 4, kind::u8),
};

const field entry_rows[] = {
    scalar("IPAddr_0", 8, kind::u8),
    scalar("IPAddr_1", 9, kind::u8),
    scalar("IPAddr_2", 10, kind::u8),
    scalar("IPAddr_3", 11, kind::u8),
    scalar("Enable", 12, kind::u8),
};

page_spec spec()
{
    page_spec s;
    s.message = IPFilter::message;
    s.shape = form::head_list;
    s.head_size = IPFilter::head_size;
    s.record_size = IPFilter::record_size;
    s.head_fields = head_rows;
    s.head_field_count = count_of(head_rows);
    s.fields = entry_rows;
    s.field_count = count_of(entry_rows);
    s.cond = condition::own_structure;
    return s;
}

} // namespace ip_filter_rows

namespace ipfilter = ip_filter_rows;

IPFilter::IPFilter() : param_page(ipfilter::spec()) {}

std::vector<uint8_t> IPFilter::condition_structure()
{
    KvNetChannelMask m{};
    m.length = sizeof m;
    if (first_sixteen_)
        m.mask[0] = ipfilter::low_sixteen;
    else
        std::fill(m.mask, m.mask + ipfilter::mask_words, ipfilter::all_channels);
    const auto *p = reinterpret_cast<const uint8_t *>(&m);
    return std::vector<uint8_t>(p, p + sizeof m);
}

std::string IPFilter::query(bool first_sixteen)
{
    if (!m_device)
        return param_answer_err;
    first_sixteen_ = first_sixteen;
    kvparam::device_state &s = state();
    const int r = fetch(s, false, message, record_size);
    first_sixteen_ = false;
    const std::string refused = refusal(r, false);
    if (!refused.empty())
        return refused;
    std::size_t n = 0;
    while (n < s.count && s.records[n * record_size + ipfilter::first_octet] != 0)
        ++n;
    m_json = Json::Value(Json::objectValue);
    m_json["Count"] = Json::UInt(n);
    m_json["FilterSwitch"] = int(s.head[4]);
    if (n) {
        Json::Value list(Json::arrayValue);
        for (std::size_t i = 0; i < n; ++i) {
            Json::Value entry(Json::objectValue);
            kvparam::render_rows(ipfilter::entry_rows, s.records.data() + i * record_size, record_size,
                                 make_context(), entry);
            list.append(std::move(entry));
        }
        m_json["IpInfo"] = std::move(list);
    }
    return kvparam::write(m_json);
}

std::string IPFilter::QueryAll(bool) { return query(false); }

std::string IPFilter::QueryAll(std::string data)
{
    Json::Value root;
    if (!parse_save(data, root) || !root.isObject())
        return param_answer_err;
    int64_t ch = 0;
    if (!kvparam::read_number(root["ch"], ch))
        return param_answer_err;
    return query(ch == 0);
}

int IPFilter::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    const Json::Value &list = root["IpInfo"];
    if (!list.isNull() && !list.isArray())
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    std::vector<uint8_t> head = s.head;
    std::vector<uint8_t> records = s.records;
    const kvparam::context ctx = make_context();
    if (!kvparam::store_rows(ipfilter::head_rows, root, head, ctx))
        return kvparam::save_failed;
    kvparam::put_u32(head.data(), head_size);
    const std::size_t given = list.isArray() ? list.size() : 0;
    const std::size_t edited = std::min(given, s.count);
    for (std::size_t i = 0; i < s.count; ++i) {
        uint8_t *record = records.data() + i * record_size;
        if (i < edited) {
            const Json::Value &entry = list[Json::ArrayIndex(i)];
            if (!entry.isObject() || !kvparam::store_rows(ipfilter::entry_rows, entry, record, record_size, ctx))
                return kvparam::save_failed;
        } else {
            record[ipfilter::first_octet] = 0; // the entry becomes empty; its other bytes stay
        }
        kvparam::put_u32(record, record_size);
    }
    return send(s, message, head, records);
}
