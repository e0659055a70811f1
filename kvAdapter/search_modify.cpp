#include "search_modify.h"

#include "CKvDevice.h"
#include "KvTextCut.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Made for every search; released by the search's null report.
struct search_context {
    kv_status_callback callback = nullptr;
    void *user = nullptr;
    uint8_t code = 0;
};

constexpr char modify_head[] = "12";

std::string field(const char *p, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && p[n])
        ++n;
    return std::string(p, n);
}

// A text into a field of `width` bytes, which a full one holds without a
// terminator: a longer text is cut before the letter that does not fit whole.
void copy_cut(char *dst, std::size_t width, const std::string &text)
{
    std::memcpy(dst, text.data(), kvtext::utf8_cut(text, width));
}

// A user name or a password: whole, or not at all (cut, it would be another).
void copy_whole(char *dst, std::size_t width, const std::string &text)
{
    if (text.size() <= width)
        std::memcpy(dst, text.data(), text.size());
}

// Standard dotted quad; anything else (or a missing key) gives 0.
uint32_t address_of(const Json::Value &request, const char *key)
{
    in_addr a{};
    const std::string text = kvwrap::get_text(request, key);
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return 0;
    return a.s_addr;
}

uint64_t unsigned64(const Json::Value &request, const char *key)
{
    const Json::Value &v = request[key];
    if (v.isUInt64())
        return v.asUInt64();
    if (v.isInt64())
        return uint64_t(v.asInt64());
    if (v.isDouble() && v.asDouble() >= 0)
        return uint64_t(v.asDouble());
    return 0;
}

const char *mode_text(uint32_t mode)
{
    switch (mode) {
    case 0: return "dhcp";
    case 1: return "pppoe";
    case 2: return "static";
    default: return "unknown";
    }
}

} // namespace

uint8_t search_modify::oem_code(const std::string &text)
{
    static const std::map<std::string, uint8_t> codes = {
        {"default", 0}, {"qiv", 2},  {"B09", 2},   {"plumvane", 3}, {"B29", 3}, {"welgar", 4},
        {"B14", 4},     {"sorbell", 6}, {"B25", 6}, {"nuvix", 7},   {"B07", 7}, {"qel", 8},
        {"C61", 8},     {"Z52", 11}, {"E41-6", 12}, {"V18", 13},    {"B06", 15}};
    const auto it = codes.find(text);
    return it == codes.end() ? 0 : it->second;
}

Json::Value search_modify::device_report(const SearchDevRsp &r)
{
    Json::Value j(Json::objectValue);
    j["ip"] = field(r.ip, sizeof r.ip);
    j["host name"] = field(r.host_name, sizeof r.host_name);
    j["netmask"] = field(r.netmask, sizeof r.netmask);
    j["gateway"] = field(r.gateway, sizeof r.gateway);
    j["dns1"] = field(r.dns1, sizeof r.dns1);
    j["dns2"] = field(r.dns2, sizeof r.dns2);
    j["media port"] = Json::UInt(r.media_port);
    j["web port"] = Json::UInt(r.web_port);
    j["network mode"] = mode_text(r.net_mode);
    j["device type"] = field(r.device_type, sizeof r.device_type);
    j["device type ull"] = Json::UInt64(r.device_type_ull);
    j["device version"] = field(r.device_version, sizeof r.device_version);
    j["device id"] = Json::UInt(r.device_id);
    j["device name"] = field(r.device_name, sizeof r.device_name);
    j["mac addr"] = field(r.mac_addr, sizeof r.mac_addr);
    j["channel number"] = Json::UInt(r.channel_num);
    j["version"] = int(r.version);
    j["net interface"] = int(r.net_interface);
    j["p2p id"] = field(r.p2p_id, sizeof r.p2p_id);
    j["manufacture"] = field(r.manufacturer, sizeof r.manufacturer);
    j["rtsp port"] = int(r.rtsp_port);
    j["analogy channel number"] = int(r.analog_channel_num);
    j["sys_channel_num"] = Json::UInt(r.sys_channel_num);
    if (r.sys_month >= 1 && r.sys_month <= 12 && r.sys_day >= 1 && r.sys_day <= 31 && r.sys_hour <= 23 &&
        r.sys_minute <= 59 && r.sys_second <= 59) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int(r.sys_year), int(r.sys_month),
                      int(r.sys_day), int(r.sys_hour), int(r.sys_minute), int(r.sys_second));
        j["system time"] = text;
    }
    return j;
}

KvNetNewDevInfo search_modify::modify_record(const Json::Value &request)
{
    KvNetNewDevInfo info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.head, modify_head, sizeof modify_head - 1);
    // The found-device dialogs take 32 bytes at most; a longer name or
    // password is not sent cut (it would be another one).
    copy_whole(info.user, sizeof info.user, kvwrap::get_text(request, "user"));
    copy_whole(info.password, sizeof info.password, kvwrap::get_text(request, "password"));
    info.original_ip = address_of(request, "original ip");
    info.new_ip = address_of(request, "change ip");
    info.netmask = address_of(request, "netmask");
    info.gateway = address_of(request, "gateway");
    info.dns1 = address_of(request, "dns1");
    info.dns2 = address_of(request, "dns2");
    copy_cut(info.mac_addr, sizeof info.mac_addr, kvwrap::get_text(request, "mac addr"));
    info.device_type_ull = unsigned64(request, "device type ull");
    info.media_port = int32_t(kvwrap::get_int(request, "media port"));
    info.web_port = int32_t(kvwrap::get_int(request, "web port"));
    const std::string mode = kvwrap::get_text(request, "network mode");
    info.net_mode = mode == "pppoe" ? 1 : mode == "static" ? 2 : 0;
    info.fixed1 = 1;
    info.fixed2 = 0;
    const Json::Value &p2p = request["point to point"];
    info.point_to_point = p2p.isBool() && p2p.asBool() ? 1 : 0;
    return info;
}

KvNetSearchDevPoint2PointParam search_modify::point_to_point_record(const std::string &start,
                                                                    const std::string &stop, uint8_t code,
                                                                    void *context)
{
    KvNetSearchDevPoint2PointParam p;
    std::memset(&p, 0, sizeof p);
    p.callback = &search_modify::KvNetSearchDevCallbackFun;
    p.user = context;
    p.kind = code;
    copy_cut(p.start_ip, sizeof p.start_ip, start);
    copy_cut(p.stop_ip, sizeof p.stop_ip, stop);
    return p;
}

int search_modify::KvNetSearchDevCallbackFun(const SearchDevRsp *rsp, void *context)
{
    auto *ctx = static_cast<search_context *>(context);
    if (!ctx)
        return 1;
    if (!rsp) {
        if (ctx->callback)
            ctx->callback(nullptr, ctx->user);
        // Released also without a callback: the null report is the search's end.
        delete ctx;
        return 1;
    }
    if (!ctx->callback)
        return 1;
    const std::string text = kvwrap::write_styled(device_report(*rsp));
    ctx->callback(text.c_str(), ctx->user);
    return 1;
}

int search_modify::search_device(const char *json, kv_status_callback cb, void *user)
{
    Json::Value request;
    if (!kvwrap::parse_object(json, request)) {
        kvwrap::log_line("[:] call <searh_device> error:kv_parse_json_error\n");
        return -3;
    }
    auto *ctx = new search_context;
    ctx->callback = cb;
    ctx->user = user;
    ctx->code = oem_code(kvwrap::get_text(request, "oem type"));
    const std::string start = kvwrap::get_text(request, "start ip");
    const std::string stop = kvwrap::get_text(request, "stop ip");
    if (!start.empty() && !stop.empty()) {
        const KvNetSearchDevPoint2PointParam p = point_to_point_record(start, stop, ctx->code, ctx);
        KvNetSearchDevPoint2Point(&p);
        kvwrap::log_line("[:] call <searh_device udp_point_to_point> result:success\n");
    } else {
        KvNetSearchDevParam p;
        std::memset(&p, 0, sizeof p);
        p.callback = &search_modify::KvNetSearchDevCallbackFun;
        p.user = ctx;
        p.kind = ctx->code;
        KvNetSearchDev(&p);
        kvwrap::log_line("[:] call <searh_device normal> result:success\n");
    }
    return 0;
}

int search_modify::modify_device(const char *json)
{
    Json::Value request;
    if (!kvwrap::parse_object(json, request)) {
        kvwrap::log_line("[:] call <modify_device> error:kv_parse_json_error\n");
        return -3;
    }
    const KvNetNewDevInfo info = modify_record(request);
    if (KvNetSetNewDevInfoEx(&info)) {
        kvwrap::log_line("[:] call <modify_device> result:success\n");
        return 0;
    }
    kvwrap::log_line("[:] call <modify_device> result:fail\n");
    return -1;
}

int CKvDevice::search_device(const char *json, kv_status_callback cb, void *user)
{
    return search_modify::search_device(json, cb, user);
}

int CKvDevice::modify_device(const char *json) { return search_modify::modify_device(json); }

extern "C" int kv_search_device(const char *json, kv_status_callback cb, void *user)
{
    return CKvDevice::search_device(json, cb, user);
}

extern "C" int kv_modify_device(const char *json) { return CKvDevice::modify_device(json); }
