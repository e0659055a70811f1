#include "NetBase.h"

#include "CKvDevice.h"
#include "KvNetApi.h"

namespace net_base_rows {

using namespace kvparam;

constexpr uint32_t default_values = 217;
constexpr int sdk_failed = 0;
constexpr uint16_t octets = 4;
constexpr uint16_t switch_ports = 16;
constexpr uint16_t strategies = 2;
constexpr uint16_t credential = 36;
constexpr uint32_t ipv6_flag = 265;
constexpr int slot_base = 0;
constexpr int slot_ipv6 = 1;
constexpr int slot_rtsp = 2;

enum class credentials { none = 1, pppoe, mobile, wireless };

// Which credential texts a save writes: the new "NetworkMode" or the
// settings page that sends the save ("curPage").
credentials chosen(const Json::Value *elem)
{
    int64_t mode = 0;
    int64_t page = 0;
    if (elem && elem->isObject()) {
        if (!read_number((*elem)["NetworkMode"], mode))
            mode = 0;
        if (!read_number((*elem)["curPage"], page))
            page = 0;
    }
    if (mode == 1 || page == 1)
        return credentials::pppoe;
    if (mode == 3 || page == 2)
        return credentials::mobile;
    if (mode == 4 || page == 3)
        return credentials::wireless;
    return credentials::none;
}

bool pppoe(const uint8_t *, const Json::Value *elem) { return chosen(elem) == credentials::pppoe; }
bool mobile(const uint8_t *, const Json::Value *elem) { return chosen(elem) == credentials::mobile; }
bool mobile_or_wireless(const uint8_t *, const Json::Value *elem)
{
    const credentials c = chosen(elem);
    return c == credentials::mobile || c == credentials::wireless;
}
bool with_switch(const uint8_t *, const Json::Value *elem)
{
    return elem && elem->isObject() && !(*elem)["switchIPAddr"].isNull();
}

const field base_rows[] = {
    items("IPAddr", 4, kind::u8, octets),
    items("NetMask", 8, kind::u8, octets),
    items("GateWay", 12, kind::u8, octets),
    scalar("Port", 16, kind::u32),
    scalar("WebPort", 20, kind::u32),
    scalar("NetworkMode", 24, kind::u8),
    scalar("UseUPNP", 25, kind::u8),
    scalar("MobilePort", 26, kind::u16),
    items("dns1", 28, kind::u8, octets),
    items("dns2", 32, kind::u8, octets),
    saved_when(text("PPPOEuser", 36, credential), pppoe),
    saved_when(text("Password", 72, credential), pppoe),
    saved_when(text("APN", 108, credential), mobile),
    saved_when(text("DialCode", 144, credential), mobile),
    saved_when(text("WirelessUser", 180, credential), mobile_or_wireless),
    saved_when(text("WirelessPwd", 216, credential), mobile_or_wireless),
    scalar("EncodeFlag", 252, kind::u8),
    scalar("PPPoEState", 254, kind::u8, save::never),
    items("PPPoEIPaddr", 255, kind::u8, octets, save::never),
    scalar("BandWidth", 259, kind::u8),
    scalar("IpKBPort", 262, kind::u16),
    scalar("UseIPV6", ipv6_flag, kind::u8, save::never),
    scalar("EnablePPPOE", 266, kind::u8),
    scalar("Enable3G", 267, kind::u8),
    scalar("EnableDHCP", 268, kind::u8),
    scalar("DownloadSpeed", 269, kind::u8),
    scalar("P2Pswitch", 270, kind::u8, save::when_present),
    scalar("Connect_Procotol", 271, kind::u8),
    scalar("WifiStation", 272, kind::u8, save::never),
    scalar("EnableWifi", 273, kind::u8),
    items("WifiIPAdrr", 274, kind::u8, octets),
    scalar("DnsType", 278, kind::u8, save::when_present),
    saved_when(text("User3G", 280, credential), mobile),
    saved_when(text("Pwd3G", 316, credential), mobile),
    saved_when(array("switchIPAddr", 352, kind::u8, octets), with_switch),
    saved_when(array("switchNetMask", 356, kind::u8, octets), with_switch),
    saved_when(array("switchGateWay", 360, kind::u8, octets), with_switch),
    scalar("ClientAutoExtPort", 364, kind::u16),
    scalar("WebAutoExtPort", 366, kind::u16),
    array("TransmissionMode", 368, kind::u8, switch_ports, extent::all, save::never),
    scalar("SwitchMode", 384, kind::u8),
    scalar("TOEFlag", 385, kind::u8, save::when_present),
    array("UpnpMapingStrategy", 386, kind::u8, strategies, extent::all, save::when_present),
    scalar("HttpsAutoExtPort", 388, kind::u16, save::when_present),
    scalar("RtspAutoExtPort", 390, kind::u16, save::when_present),
    text("ExternIP", 400, 16, save::never),
    scalar("ExternPortStatus", 416, kind::u8, save::never),
    scalar("ExternWebPortStatus", 417, kind::u8, save::never),
    scalar("ExternMobilePortStatus", 418, kind::u8, save::never),
    scalar("ExternRtspPortStatus", 419, kind::u8, save::never),
    scalar("ExternHttpsPortStatus", 420, kind::u8, save::never),
    scalar("useUPnPStrategy", 422, kind::u8, save::never),
    scalar("UPnPAutoSwitch", 423, kind::u8),
    scalar("ClientExtPort", 424, kind::u32),
    scalar("WebExtPort", 428, kind::u32),
    scalar("MobileExtPort", 432, kind::u32),
    array("UseUPNPsingle", 436, kind::u8, switch_ports),
    scalar("HttpsIntPort", 452, kind::u32),
    scalar("HttpsExtPort", 456, kind::u32),
};

const field ipv6_rows[] = {
    scalar("prefixlen", 4, kind::i32),
    text("Local_ipv6_addr", 8, 40),
    text("Global_ipv6_addr", 48, 40),
    text("ipv6_dns_addr", 88, 40),
};

const field rtsp_rows[] = {
    scalar("RtspPort", 4, kind::u32),
    scalar("IpEyeEnable", 82, kind::u8),
    scalar("RtspExtPort", 84, kind::u32),
};

} // namespace net_base_rows

namespace netbase = net_base_rows;

NetBase::NetBase() : param_page(kvparam::single_spec(message, structure_size, netbase::base_rows)) {}

std::vector<uint8_t> &NetBase::held(int slot, uint32_t size)
{
    std::vector<uint8_t> &b = state(slot).head;
    if (b.size() != size)
        b.assign(size, 0);
    return b;
}

int NetBase::query_in_place(uint32_t msg, std::vector<uint8_t> &buffer, bool dflt)
{
    std::fill(buffer.begin(), buffer.end(), 0);
    kvparam::put_u32(buffer.data(), uint32_t(buffer.size()));
    KvNetQueryParamParamEx q{};
    q.message = msg;
    q.single = buffer.data();
    q.single_size = uint32_t(buffer.size());
    void *handle = m_device->login_handle();
    return uint8_t(dflt ? KvNetQueryDefaultParamEx(handle, &q, netbase::default_values)
                        : KvNetQueryParamEx(handle, &q));
}

std::string NetBase::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    std::vector<uint8_t> &base = held(netbase::slot_base, structure_size);
    if (query_in_place(message, base, dflt) == netbase::sdk_failed)
        return param_answer_err;
    m_json = Json::Value(Json::objectValue);
    const kvparam::context ctx = make_context();
    kvparam::render_rows(netbase::base_rows, base, ctx, m_json);
    // The IPv6 and RTSP keys always show current values, and only when
    // their structures arrived.
    std::vector<uint8_t> &ipv6 = held(netbase::slot_ipv6, ipv6_size);
    if (query_in_place(ipv6_message, ipv6, false) != netbase::sdk_failed)
        kvparam::render_rows(netbase::ipv6_rows, ipv6, ctx, m_json);
    std::vector<uint8_t> &rtsp = held(netbase::slot_rtsp, rtsp_size);
    if (query_in_place(rtsp_message, rtsp, false) != netbase::sdk_failed)
        kvparam::render_rows(netbase::rtsp_rows, rtsp, ctx, m_json);
    return kvparam::write(m_json);
}

int NetBase::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    std::vector<uint8_t> base = held(netbase::slot_base, structure_size);
    std::vector<uint8_t> ipv6 = held(netbase::slot_ipv6, ipv6_size);
    std::vector<uint8_t> rtsp = held(netbase::slot_rtsp, rtsp_size);
    const kvparam::context ctx = make_context();
    // Edits go into copies: a refused value changes nothing.
    if (!kvparam::store_rows(netbase::base_rows, root, base, ctx))
        return kvparam::save_failed;
    kvparam::put_u32(base.data(), structure_size);
    const bool with_ipv6 = base[netbase::ipv6_flag] != 0;
    if (with_ipv6) {
        if (!kvparam::store_rows(netbase::ipv6_rows, root, ipv6, ctx))
            return kvparam::save_failed;
        kvparam::put_u32(ipv6.data(), ipv6_size);
    }
    if (!kvparam::store_rows(netbase::rtsp_rows, root, rtsp, ctx))
        return kvparam::save_failed;
    kvparam::put_u32(rtsp.data(), rtsp_size);
    // The edits stay whatever the device answers; the next query replaces them.
    held(netbase::slot_base, structure_size) = base;
    held(netbase::slot_ipv6, ipv6_size) = ipv6;
    held(netbase::slot_rtsp, rtsp_size) = rtsp;

    const int rtsp_sent = send_items(rtsp_message, rtsp, nullptr, 0);
    if (rtsp_sent == kvparam::save_no_right)
        return kvparam::save_no_right;
    const int base_sent = send_items(message, base, nullptr, 0);
    if (!with_ipv6)
        return base_sent == kvparam::save_done && rtsp_sent == kvparam::save_done ? kvparam::save_done
                                                                                     : kvparam::save_failed;
    const int ipv6_sent = send_items(ipv6_message, ipv6, nullptr, 0);
    return base_sent == kvparam::save_done && ipv6_sent == kvparam::save_done ? kvparam::save_done
                                                                               : kvparam::save_failed;
}
