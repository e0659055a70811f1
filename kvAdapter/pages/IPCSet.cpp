#include "IPCSet.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "page_rows.h"

#include <cstdio>
#include <cstring>

namespace ipc_set_rows {

using namespace kvparam;

constexpr int search_slot = 1;
constexpr int channel_word_bits = 32;
constexpr uint32_t far_channel = 0xFFFF0000u;
constexpr uint32_t enable_at = 90;
constexpr uint32_t selector_at = 4;
constexpr uint32_t device_type_at = 96;
constexpr uint32_t network_type_at = 8;
constexpr int sdk_failed = 0;
constexpr int sdk_no_right = 2;
enum operation { op_add = 0, op_modify = 1, op_delete = 2, op_network = 3 };

// ---- the channel record as GetAll shows it ----
const field channel_rows[] = {
    scalar("IP0", 8, kind::u8),           scalar("IP1", 9, kind::u8),
    scalar("IP2", 10, kind::u8),          scalar("IP3", 11, kind::u8),
    scalar("Port", 12, kind::u32),        text("UserName", 16, 36),
    text("UserPW", 52, 36),               scalar("ChnNo", 88, kind::u8),
    scalar("Protocol", 89, kind::u8),     scalar("Enable", 90, kind::u8),
    scalar("ChnMax", 91, kind::u8),       scalar("IPChnStatus", 92, kind::u8),
    scalar("Version", 93, kind::u8),      scalar("switchmode", 94, kind::u8),
    scalar("u64devType_Low", 96, kind::i32), scalar("u64devType_High", 100, kind::i32),
    text("macAddr", 104, 36),             text("IpcName", 140, 36),
    text("DevType2", 176, 36),            text("Manufacturer", 212, 36),
    text("SoftVersion", 248, 36),         scalar("mask", 284, kind::ipv4),
    text("DevAlias", 288, 36),            scalar("AliasPos", 324, kind::u8),
    text("sIPAddr", 328, 64),             array("GateWay", 392, kind::u8, 4),
    array("dns1", 396, kind::u8, 4),      array("dns2", 400, kind::u8, 4),
    scalar("IEport", 404, kind::u32),     text("P2pUID", 410, 32),
    scalar("poeflag", 442, kind::u8),     scalar("poePhyMode", 444, kind::u8),
    text("Ipv6Addr", 456, 64),            scalar("netMode", 520, kind::u8),
    text("MainStreamPath", 528, 120),     text("SubStreamPath", 648, 120),
};

// ---- a found camera ----
const field search_rows[] = {
    scalar("IPAddr", 4, kind::ipv4),
    array("Netmask", 8, kind::u8, 4),     scalar("Netmask_0", 8, kind::u8),   scalar("Netmask_1", 9, kind::u8),
    scalar("Netmask_2", 10, kind::u8),    scalar("Netmask_3", 11, kind::u8),
    array("GateWay", 12, kind::u8, 4),    scalar("GateWay_0", 12, kind::u8),  scalar("GateWay_1", 13, kind::u8),
    scalar("GateWay_2", 14, kind::u8),    scalar("GateWay_3", 15, kind::u8),
    array("Dns1", 16, kind::u8, 4),       scalar("Dns1_0", 16, kind::u8),     scalar("Dns1_1", 17, kind::u8),
    scalar("Dns1_2", 18, kind::u8),       scalar("Dns1_3", 19, kind::u8),
    array("Dns2", 20, kind::u8, 4),       scalar("Dns2_0", 20, kind::u8),     scalar("Dns2_1", 21, kind::u8),
    scalar("Dns2_2", 22, kind::u8),       scalar("Dns2_3", 23, kind::u8),
    scalar("port", 24, kind::u32),        scalar("WebPort", 28, kind::u32),
    text("UserName", 40, 36),             text("UserPW", 76, 72),
    scalar("Protocol", 148, kind::u8),    scalar("chnmax", 149, kind::u8),
    scalar("Version", 150, kind::u8),     scalar("switchmode", 151, kind::u8),
    text("MacAddr", 152, 36),             scalar("switchflag", 188, kind::u8),
    scalar("portnum", 189, kind::u8),     scalar("NetWorekMode", 191, kind::u8),
    scalar("DevTypeULLlo", 192, kind::i32), scalar("DevTypeULLhi", 196, kind::i32),
    text("hardware", 200, 36),            text("softversion", 236, 36),
    text("devtype", 272, 24),             text("manufacturer", 296, 40),
    array("MulChannel", 336, kind::u8, 8), text("Ipv6Addr", 344, 64),
};
constexpr uint32_t search_class_at = 32;
constexpr std::size_t search_class_width = 8;

// ---- what the saves read ----
bool present(const Json::Value *elem, const char *key) { return elem && elem->isObject() && !(*elem)[key].isNull(); }
bool has_dns1(const uint8_t *, const Json::Value *e) { return present(e, "Dns1_0"); }
bool has_dns2(const uint8_t *, const Json::Value *e) { return present(e, "Dns2_0"); }
bool has_netmask(const uint8_t *, const Json::Value *e) { return present(e, "Netmask_0"); }
bool has_gateway(const uint8_t *, const Json::Value *e) { return present(e, "GateWay_0"); }

field group(const char *key, uint32_t at, when_hook h) { return saved_when(scalar(key, at, kind::u8), h); }

const field add_rows[] = {
    text("ip", 328, 64),
    text("Ipv6Addr", 456, 64, save::when_present),
    text("MainStreamPath", 528, 120, save::when_present),
    text("SubStreamPath", 648, 120, save::when_present),
    scalar("port", 12, kind::u32),
    scalar("protocol", 89, kind::u8),
    text("username", 16, 36),
    text("password", 52, 36),
    text("manufacturer", 212, 36, save::when_present),
    text("mac", 104, 36, save::when_present),
    text("softversion", 248, 36, save::when_present),
    text("devtype", 176, 36, save::when_present),
    scalar("chnmax", 91, kind::u8, save::when_present),
    scalar("WebPort", 404, kind::u32, save::when_present),
    group("Dns1_0", 396, has_dns1), group("Dns1_1", 397, has_dns1), group("Dns1_2", 398, has_dns1),
    group("Dns1_3", 399, has_dns1),
    group("Dns2_0", 400, has_dns2), group("Dns2_1", 401, has_dns2), group("Dns2_2", 402, has_dns2),
    group("Dns2_3", 403, has_dns2),
    group("mask_0", 284, has_netmask), group("mask_1", 285, has_netmask), group("mask_2", 286, has_netmask),
    group("mask_3", 287, has_netmask),
    group("GateWay_0", 392, has_gateway), group("GateWay_1", 393, has_gateway), group("GateWay_2", 394, has_gateway),
    group("GateWay_3", 395, has_gateway),
    scalar("Version", 93, kind::u8, save::when_present),
    scalar("switchflag", 408, kind::u8, save::when_present),
    scalar("portnum", 409, kind::u8, save::when_present),
    array("MulChannel", 448, kind::u8, 8, extent::all, save::when_present),
    scalar("netMode", 520, kind::u8, save::when_present),
};

const field modify_rows[] = {
    text("devalias", 288, 36),
    scalar("aliaspos", 324, kind::u8),
    scalar("poeflag", 442, kind::u8),
    scalar("netMode", 520, kind::u8),
    text("ip", 328, 64),
    text("Ipv6Addr", 456, 64, save::when_present),
    scalar("netmask_0", 284, kind::u8), scalar("netmask_1", 285, kind::u8),
    scalar("netmask_2", 286, kind::u8), scalar("netmask_3", 287, kind::u8),
    group("GateWay_0", 392, has_gateway), group("GateWay_1", 393, has_gateway), group("GateWay_2", 394, has_gateway),
    group("GateWay_3", 395, has_gateway),
    scalar("port", 12, kind::u32),
    scalar("protocol", 89, kind::u8),
    scalar("poePhyMode", 444, kind::u8),
    text("username", 16, 36),
    text("MainStreamPath", 528, 120, save::when_present),
    text("SubStreamPath", 648, 120, save::when_present),
    text("password", 52, 36),
    text("mac", 104, 36, save::when_present),
    scalar("ChnNo", 88, kind::u8, save::when_present),
    scalar("chnmax", 91, kind::u8, save::when_present),
};

const field network_rows[] = {
    scalar("ChannelMask", 4, kind::u32),
    scalar("httpPort", 16, kind::u32),
    scalar("mediaPort", 20, kind::u32),
    scalar("Protocol", 24, kind::u32),
    scalar("Version", 28, kind::u8),
    scalar("netMode", 29, kind::u8),
    text("DevType", 60, 64),
    text("Manufacturer", 124, 64),
    text("DevVersion", 188, 64),
    array("oldIPAddr", 252, kind::u8, 4),
    array("ipaddr", 316, kind::u8, 4),
    array("submask", 380, kind::u8, 4),
    array("gateway", 444, kind::u8, 4),
    text("macaddr", 508, 64),
    array("dns1", 572, kind::u8, 4),
    array("dns2", 636, kind::u8, 4),
    text("UserName", 700, 32),
    text("Password", 732, 32),
    text("Ipv6Addr", 764, 64, save::when_present),
};

page_spec channel_spec()
{
    page_spec s;
    s.message = IPCSet::message;
    s.record_size = IPCSet::record_size;
    s.fields = channel_rows;
    s.field_count = count_of(channel_rows);
    return s;
}

std::string endpoint(const uint8_t *address, uint32_t port)
{
    char out[32];
    std::snprintf(out, sizeof out, "%u.%u.%u.%u:%u", address[0], address[1], address[2], address[3], port);
    return out;
}

// The u64 of two halves read as numbers (low 32 bits each); false when one
// is not a number.
bool halves(const Json::Value &lo, const Json::Value &hi, uint8_t *at)
{
    int64_t l = 0;
    int64_t h = 0;
    if (!read_number(lo, l) || !read_number(hi, h))
        return false;
    put_u32(at, uint32_t(l));
    put_u32(at + 4, uint32_t(h));
    return true;
}

// The record an item names ("boundchannel", "deleteindex"): false when it is
// missing or not a number. A missing one is no channel 0: reading it so would
// rebind or release channel 0's camera for a request that named none.
bool int_of(const Json::Value &v, const char *key, int64_t &out)
{
    return v.isObject() && v.isMember(key) && read_number(v[key], out);
}

void append_found(const void *record, void *user)
{
    auto *s = static_cast<device_state *>(user);
    const auto *p = static_cast<const uint8_t *>(record);
    s->records.insert(s->records.end(), p, p + s->record_size);
    ++s->count;
}

} // namespace ipc_set_rows

namespace ipc = ipc_set_rows;

IPCSet::IPCSet() : param_page(ipc::channel_spec()) {}

uint32_t IPCSet::selector(int channel)
{
    return channel < ipc::channel_word_bits ? 1u << channel : ipc::far_channel + uint32_t(channel);
}

void IPCSet::forget(const CKvDevice *device)
{
    enabled_.erase(device);
    param_page::forget(device);
}

std::string IPCSet::QueryAll(bool)
{
    if (!m_device)
        return param_answer_err;
    const std::string refused = refusal(fetch(state(), false, message, record_size), false);
    return refused.empty() ? GetAll() : refused;
}

std::string IPCSet::GetAll()
{
    if (!m_device)
        return param_answer_err;
    const kvparam::device_state &s = state();
    std::set<std::string> &enabled = enabled_[m_device];
    enabled.clear();
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < s.count; ++i) {
        const uint8_t *r = s.records.data() + i * record_size;
        StructToJson(int(i));
        list.append(m_json);
        if (r[ipc::enable_at])
            enabled.insert(ipc::endpoint(r + 8, kvparam::get_u32(r + 12)));
    }
    return kvparam::write(list);
}

std::string IPCSet::QueryAll2()
{
    if (!m_device)
        return param_answer_err;
    kvparam::device_state &found = state(ipc::search_slot);
    found.records.clear();
    found.count = 0;
    found.record_size = search_record_size;
    const uint32_t key = m_device->login_facts().UserKey;
    KvNetQueryTemporaryParamParam q{};
    q.main = search_command;
    q.list = &key;
    q.list_size = sizeof key;
    q.record_size = search_record_size;
    q.record_callback = ipc::append_found;
    q.user = &found;
    const int r = uint8_t(KvNetQueryTemporaryParam(m_device->login_handle(), &q));
    if (r == ipc::sdk_failed)
        return param_answer_err;
    if (r == ipc::sdk_no_right)
        return param_answer_no_right; // refused: an empty list would read as "no camera found"
    Json::Value list(Json::arrayValue);
    if (found.count == 1 && found.records[4] == 0)
        return kvparam::write(list);
    const std::set<std::string> &enabled = enabled_[m_device];
    const kvparam::context ctx = make_context();
    for (std::size_t i = 0; i < found.count; ++i) {
        const uint8_t *f = found.records.data() + i * search_record_size;
        if (enabled.count(ipc::endpoint(f + 4, kvparam::get_u32(f + 24))) ||
            std::strncmp(reinterpret_cast<const char *>(f + ipc::search_class_at), "NVR",
                         std::min<std::size_t>(3, ipc::search_class_width)) == 0)
            continue;
        Json::Value obj(Json::objectValue);
        kvparam::render(ipc::search_rows, kvparam::count_of(ipc::search_rows), f, search_record_size, ctx, obj);
        list.append(std::move(obj));
    }
    return kvparam::write(list);
}

int IPCSet::SaveAll(std::string text)
{
    Json::Value root;
    int64_t type = -1;
    if (!m_device || !kvparam::parse(text, root) || !root.isObject() ||
        !kvparam::read_number(root.get("type", Json::Value()), type)) // a missing type reads 0: add
        return kvparam::save_failed;
    const Json::Value &data = root["data"];
    switch (type) {
    case ipc::op_add: return AddIpc(data);
    case ipc::op_modify: return ModifyIPCInfo(data);
    case ipc::op_delete: return DeleteIpc(data);
    case ipc::op_network: return setRemoteIpcNet(data);
    default: return kvparam::save_failed;
    }
}

int IPCSet::AddIpc(const Json::Value &data)
{
    kvparam::device_state &s = state();
    if (!m_device || !data.isArray() || data.empty() || data.size() > s.count)
        return kvparam::save_failed;
    std::vector<uint8_t> edited = s.records;
    std::vector<uint8_t> out;
    const kvparam::context ctx = make_context();
    for (const Json::Value &item : data) {
        int64_t ch = -1;
        // A channel outside the held list refuses the whole add: nothing sent.
        if (!item.isObject() || !ipc::int_of(item, "boundchannel", ch) || ch < 0 || uint64_t(ch) >= s.count)
            return kvparam::save_failed;
        uint8_t *r = edited.data() + std::size_t(ch) * record_size;
        if (!kvparam::store(ipc::add_rows, kvparam::count_of(ipc::add_rows), item, r, record_size, ctx))
            return kvparam::save_failed;
        if (!item["DevTypeULLlo"].isNull() && !item["DevTypeULLhi"].isNull() &&
            !ipc::halves(item["DevTypeULLlo"], item["DevTypeULLhi"], r + ipc::device_type_at))
            return kvparam::save_failed;
        int64_t enable = 1;
        if (!item["Enable"].isNull() && !kvparam::read_number(item["Enable"], enable))
            return kvparam::save_failed;
        r[ipc::enable_at] = uint8_t(enable);
        kvparam::put_u32(r, record_size);
        kvparam::put_u32(r + ipc::selector_at, selector(int(ch)));
        out.insert(out.end(), r, r + record_size);
    }
    s.records = edited;
    return send_items(message, {}, out.data(), data.size());
}

int IPCSet::ModifyIPCInfo(const Json::Value &data)
{
    kvparam::device_state &s = state();
    int64_t ch = -1;
    if (!m_device || !ipc::int_of(data, "boundchannel", ch) || ch < 0 || uint64_t(ch) >= s.count)
        return kvparam::save_failed;
    std::vector<uint8_t> record(s.records.begin() + std::ptrdiff_t(ch * record_size),
                                s.records.begin() + std::ptrdiff_t((ch + 1) * record_size));
    if (!kvparam::store(ipc::modify_rows, kvparam::count_of(ipc::modify_rows), data, record.data(), record_size,
                        make_context()))
        return kvparam::save_failed;
    kvparam::put_u32(record.data(), record_size);
    kvparam::put_u32(record.data() + ipc::selector_at, selector(int(ch)));
    std::copy(record.begin(), record.end(), s.records.begin() + std::ptrdiff_t(ch * record_size));
    return send_items(message, {}, record.data(), 1);
}

int IPCSet::DeleteIpc(const Json::Value &data)
{
    kvparam::device_state &s = state();
    if (!m_device || !data.isArray() || data.empty())
        return kvparam::save_failed;
    std::vector<uint8_t> edited = s.records;
    std::vector<uint8_t> out;
    std::size_t n = 0;
    for (Json::ArrayIndex i = 0; i < data.size() && i < s.count; ++i) {
        int64_t index = -1;
        // An index outside the held list refuses the whole release.
        if (!ipc::int_of(data[i], "deleteindex", index) || index < 0 || uint64_t(index) >= s.count)
            return kvparam::save_failed;
        uint8_t *r = edited.data() + std::size_t(index) * record_size;
        r[ipc::enable_at] = 0;
        out.insert(out.end(), r, r + record_size);
        ++n;
    }
    if (!n)
        return kvparam::save_failed;
    s.records = edited;
    return send_items(message, {}, out.data(), n);
}

int IPCSet::setRemoteIpcNet(const Json::Value &data)
{
    if (!m_device || !data.isObject())
        return kvparam::save_failed;
    std::vector<uint8_t> block(network_record_size, 0);
    if (!kvparam::store(ipc::network_rows, kvparam::count_of(ipc::network_rows), data, block.data(), block.size(),
                        make_context()) ||
        !ipc::halves(data["DevTypeULL_Low"], data["DevTypeULL_High"], block.data() + ipc::network_type_at))
        return kvparam::save_failed;
    kvparam::put_u32(block.data(), network_record_size);
    return send_items(network_message, {}, block.data(), 1);
}
