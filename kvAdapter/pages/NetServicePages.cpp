#include "NetServicePages.h"

#include "CKvDevice.h"

#include <algorithm>

namespace net_service_rows {

using namespace kvparam;

field text_array(const char *key, uint32_t offset, uint16_t n, uint16_t width)
{
    field f = array(key, offset, kind::text, n);
    f.width = width;
    return f;
}

// ---- FTP (549) ----
constexpr uint32_t ftp_mask_byte = 9;
constexpr uint16_t ftp_channels = 32;

const field ftp_rows[] = {
    text("FtpIpAddr", 4, 16),
    text("FtpLoginName", 20, 64),
    text("FtpLoginPwd", 84, 64),
    scalar("FtpPort", 148, kind::u32),
    scalar("UseFtp", 152, kind::u8),
    scalar("VideoSwitch", 153, kind::u8),
    scalar("useFtpIpAddr2", 155, kind::u8, save::never),
    scalar("SendFileSize", 156, kind::u32),
    text("FilePath", 160, 96),
    text("FtpServer2", 288, 64),
    text("FtpIpAddr2", 352, 64),
    text("CertPem", 416, 4096),
    text("CertPwd", 4512, 64),
    text("PrivateKey", 4576, 4096),
    text("PrivateKeyPwd", 8672, 64),
    scalar("EncMode", 8736, kind::u8),
    scalar("PicResolution", 8737, kind::u8),
    scalar("PicQulity", 8738, kind::u8),
    scalar("VideoStreamType", 8739, kind::u8),
    scalar("EnNormalVideo", 8740, kind::u8),
    scalar("MaxPackInterval", 8741, kind::u8),
    array("NormalVideoSwitch", 8742, kind::u8, ftp_channels),
    scalar("VideoFormat", 8774, kind::u8),
    scalar("FileMode", 8775, kind::u8, save::when_present),
    text("FileName", 8776, 16, save::when_present),
    scalar("PhotoSize", 8792, kind::u8, save::when_present),
};

const field ftp_record_rows[] = {
    scalar("ReqTypeMask", ftp_mask_byte, kind::u8),
};

page_spec ftp_spec()
{
    page_spec s = single_spec(FTP::message, FTP::structure_size, ftp_rows);
    s.no_right_defaults = false;
    s.size = size_word::kept;
    return s;
}

// ---- GB28181 (722) ----
constexpr uint16_t sip_channels = 64;

const field gb_rows[] = {
    scalar("server_port", 4, kind::u32),
    text("server_ip", 8, 32),
    text("server_id", 40, 64),
    text("device_id", 104, 64),
    text_array("channel_nvr_id", 168, sip_channels, 64),
    text("pwd", 4264, 32),
    text("alarm_id", 4296, 32),
    scalar("enableflag", 4328, kind::u8),
    scalar("transprotocol", 4329, kind::u8),
    scalar("local_port", 4332, kind::u32),
};

// ---- HttpSet (804) ----
constexpr uint16_t event_types = 9;
constexpr uint16_t event_entry = 88;

const field event_rows[] = {
    scalar("AlarmType", 0, kind::i8),
    scalar("PostAlarmTime", 1, kind::i8),
    scalar("IntervalTime", 2, kind::i8),
    scalar("AlarmEnable", 3, kind::i8),
    text("MessageInfo", 8, 80),
};

const field http_rows[] = {
    scalar("Switch", 4, kind::i8),
    scalar("CurAlarmType", 5, kind::i8),
    text("c2Name", 12, 32),
    text("c2URL", 44, 128),
    text("UserName", 172, 32),
    text("Password", 204, 32),
    table("data", 236, event_types, event_entry, event_rows),
};

// ---- IEEEX (819) ----
const field ieee_rows[] = {
    scalar("Ieee8021xSwitch", 4, kind::u8),
    scalar("EapolVersion", 36, kind::u32),
    text("EapId", 40, 32),
    text("Password", 72, 32),
};

// ---- RTSP (548) ----
const field rtsp_rows[] = {
    scalar("RtspPort", 4, kind::u32),
    scalar("enAuthMode", 8, kind::u32),
    scalar("RtspEnable", 12, kind::u32),
    text("RtspUserName", 16, 32),
    text("RtspPassword", 48, 32),
    scalar("Checkflag", 80, kind::u8),
    scalar("anonymousLogin", 81, kind::u8),
    scalar("IpEyeEnable", 82, kind::u8),
};

// ---- PlatformSet (529) ----
const field platform_rows[] = {
    text("PlatPuid", 4, 36),
    text("PlatAddr", 40, 36),
    scalar("PlatPort", 76, kind::u32),
    scalar("PlatSelect", 80, kind::u8),
    scalar("PlatEnable", 81, kind::u8),
    scalar("PlatProtocol", 82, kind::u8),
};

// ---- SwitchSet (713) ----
constexpr uint16_t octets = 4;
constexpr uint16_t switch_ports = 16;

const field switch_rows[] = {
    array("IPAddr", 4, kind::u8, octets),
    array("NetMask", 8, kind::u8, octets),
    array("GateWay", 12, kind::u8, octets),
    array("TransmissionMode", 16, kind::u8, switch_ports, extent::all, save::never),
    scalar("SwitchMode", 32, kind::u8),
};

page_spec switch_spec()
{
    page_spec s = current_only(single_spec(SwitchSet::message, SwitchSet::structure_size, switch_rows));
    s.cond = condition::own_structure;
    s.size = size_word::kept;
    return s;
}

// ---- NetDNS (512) ----
const field dns_rows[] = {
    text("HostName", 4, 36),
    text("UserName", 40, 36),
    text("UserPW", 76, 36),
    scalar("DDNSUseFlag", 112, kind::u32, save::never),
    scalar("ServerAddr", 116, kind::u8),
    scalar("UseDDNS", 117, kind::u8),
    scalar("c112UseLoginFlag", 119, kind::u8),
    text("DDNSID", 120, 12),
    text("P2pKeyID", 132, 36, save::never),
    scalar("extendDDNS", 168, kind::u32, save::never),
    scalar("IpType", 172, kind::u8, save::when_present),
    text("UserUrl", 176, 128, save::when_present),
};

// ---- SNMP (825) ----
constexpr uint16_t mac_bytes = 6;

const field snmp_user_rows[] = {
    scalar("Authentication", 0, kind::u8),
    scalar("EncryptedType", 1, kind::i8),
    text("Username", 8, 16),
    text("AuthenticationPassword", 24, 16),
    text("EncryptedPassword", 40, 16),
};

const field snmp_rows[] = {
    scalar("SnmpPort", 4, kind::u32),
    scalar("Trapport", 8, kind::u32),
    scalar("SnmpEnable", 12, kind::u8, save::when_present),
    scalar("SnmpVersions", 81, kind::u8),
    array("Mac", 82, kind::u8, mac_bytes),
    text("readcommunity", 88, 16),
    text("writecommunity", 104, 16),
    text("TrapIPAddr", 120, 32),
    text("IpcIp", 152, 32),
    object("UserR", 184, snmp_user_rows),
    object("UserRW", 240, snmp_user_rows),
};

// ---- NetEmail (514) and NewNetEmail (813) ----
const field email_rows[] = {
    text("SMTP", 4, 36),
    text("SendEmail", 40, 36),
    text("SendEmailPW", 76, 36),
    text("RecvEmail_0", 112, 36),
    text("RecvEmail_1", 148, 36),
    text("RecvEmail_2", 184, 36),
    scalar("Port", 220, kind::u32),
    scalar("EmailSwitch", 224, kind::u8),
    scalar("SSLSwitch", 225, kind::u8),
    scalar("intervaltime", 226, kind::u8),
    text("username", 228, 36),
};

constexpr uint16_t recipients = 3;

const field new_email_rows[] = {
    array("EnReceivePasswd", 4, kind::u8, recipients),
    scalar("StreamType", 7, kind::u8),
    text("SMTP", 8, 128),
    text("SendEmail", 136, 128),
    text("SendEmailPW", 264, 128),
    text("RecvEmail_0", 392, 128),
    text("RecvEmail_1", 520, 128),
    text("RecvEmail_2", 648, 128),
    scalar("Port", 776, kind::u32),
    scalar("EmailSwitch", 780, kind::u8),
    scalar("SSLSwitch", 781, kind::u8),
    scalar("intervaltime", 782, kind::u8),
    text("username", 784, 128),
};

// ---- SSL (822) ----
const field ssl_rows[] = {
    scalar("HttpsType", 4, kind::u32),
    scalar("HttpsSwitch", 8, kind::u8),
    scalar("HttpsPort", 12, kind::u32),
};

// ---- NetVPN (872) ----
const field vpn_rows[] = {
    scalar("VpnSwitch", 4, kind::u8),
    scalar("VpnTlsKeySwitch", 5, kind::u8),
    scalar("VpnNetDev", 6, kind::u8),
    scalar("VpnProtocol", 7, kind::u8),
    scalar("VpnPort", 8, kind::u32),
    text("VpnServerIP", 16, 32),
    text("VpnUserName", 48, 32),
    text("VpnPassword", 80, 32),
    text("VpnCipher", 112, 16),
    text("VpnAddOptions", 128, 256),
    scalar("VpnCompLzo", 384, kind::u8),
};

// ---- IPFilterList (863) ----
constexpr uint16_t range_entries = 64;
constexpr uint16_t range_entry = 40;
constexpr uint16_t address_bytes = 16;

const field range_rows[] = {
    array("StartIPAddress", 0, kind::u8, address_bytes),
    array("EndIPAddress", 16, kind::u8, address_bytes),
    scalar("IPType", 32, kind::u8),
};

const field filter_list_rows[] = {
    scalar("EnableIPFilter", 4, kind::u8),
    scalar("ChooseIPFilter", 5, kind::u8),
    scalar("RestrictedType", 6, kind::u8),
    scalar("BlacklistCount", 8, kind::u32),
    scalar("WhitelistCount", 12, kind::u32),
    table("Blacklist", 16, range_entries, range_entry, range_rows),
    table("Whitelist", 2576, range_entries, range_entry, range_rows),
};

// ---- NetFilter (809) ----
constexpr uint32_t row_count_offset = 4;
constexpr uint32_t first_row = 8;
constexpr uint32_t row_stride = 16;
constexpr uint32_t address_width = 8;
constexpr uint32_t row_types = 264;

const field net_filter_rows[] = {
    scalar("FilterEnable", 280, kind::u8),
    scalar("FilterMode", 281, kind::u8),
};

} // namespace net_service_rows

namespace netsvc = net_service_rows;
using kvparam::current_only;
using kvparam::single_spec;

FTP::FTP() : param_page(netsvc::ftp_spec()) {}

std::string FTP::QueryAll(bool dflt)
{
    if (!m_device)
        return param_answer_err;
    kvparam::device_state &s = state();
    const std::string refused = refusal(fetch(s, dflt, message, record_size), dflt);
    if (!refused.empty())
        return refused;
    kvparam::device_state &kept = state(1);
    kept.head.resize(record_size);
    if (s.count) // the last delivered record stays
        std::copy_n(s.records.end() - record_size, record_size, kept.head.begin());
    m_json = Json::Value(Json::objectValue);
    const kvparam::context ctx = make_context();
    kvparam::render_rows(netsvc::ftp_rows, s.head, ctx, m_json);
    kvparam::render_rows(netsvc::ftp_record_rows, kept.head.data(), record_size, ctx, m_json);
    return kvparam::write(m_json);
}

int FTP::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return kvparam::save_failed;
    kvparam::device_state &s = state();
    kvparam::device_state &kept = state(1);
    std::vector<uint8_t> head = s.head;
    std::vector<uint8_t> record = kept.head;
    record.resize(record_size);
    const kvparam::context ctx = make_context();
    if (!kvparam::store_rows(netsvc::ftp_rows, root, head, ctx) ||
        !kvparam::store_rows(netsvc::ftp_record_rows, root, record, ctx))
        return kvparam::save_failed;
    // The size word goes back as delivered; the set's framing needs one when
    // nothing was delivered (and the record's length word).
    if (kvparam::get_u32(head.data()) == 0)
        kvparam::put_u32(head.data(), structure_size);
    kvparam::put_u32(record.data(), record_size);
    const int r = send_items(message, head, record.data(), 1);
    s.head = head;
    kept.head = record;
    return r;
}

GB28181::GB28181() : param_page(single_spec(message, structure_size, netsvc::gb_rows)) {}

HttpSet::HttpSet() : param_page(current_only(single_spec(message, structure_size, netsvc::http_rows))) {}

IEEEX::IEEEX() : head_page(current_only(single_spec(message, structure_size, netsvc::ieee_rows))) {}

RTSP::RTSP() : param_page(single_spec(message, structure_size, netsvc::rtsp_rows)) {}

PlatformSet::PlatformSet() : param_page(current_only(single_spec(message, structure_size, netsvc::platform_rows))) {}

SwitchSet::SwitchSet() : head_page(netsvc::switch_spec()) {}

std::vector<uint8_t> SwitchSet::condition_structure()
{
    std::vector<uint8_t> c(structure_size, 0);
    kvparam::put_u32(c.data(), structure_size);
    return c;
}

bool SwitchSet::store_extra(const Json::Value &, uint8_t *record, int)
{
    // The size word goes back as delivered; a save before any delivery needs one.
    if (kvparam::get_u32(record) == 0)
        kvparam::put_u32(record, structure_size);
    return true;
}

NetDNS::NetDNS() : param_page(single_spec(message, structure_size, netsvc::dns_rows)) {}

SNMP::SNMP() : head_page(single_spec(message, structure_size, netsvc::snmp_rows)) {}

NetEmail::NetEmail() : param_page(single_spec(message, structure_size, netsvc::email_rows)) {}

NewNetEmail::NewNetEmail() : param_page(single_spec(message, structure_size, netsvc::new_email_rows)) {}

SSL::SSL() : head_page(current_only(single_spec(message, structure_size, netsvc::ssl_rows))) {}

NetVPN::NetVPN() : head_page(current_only(single_spec(message, structure_size, netsvc::vpn_rows))) {}

IPFilterList::IPFilterList() : param_page(single_spec(message, structure_size, netsvc::filter_list_rows)) {}

NetFilter::NetFilter() : param_page(current_only(single_spec(message, structure_size, netsvc::net_filter_rows))) {}

void NetFilter::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    const int reported = int32_t(kvparam::get_u32(record + netsvc::row_count_offset));
    const int shown = std::clamp(reported, 0, int(rows));
    obj["RowNum"] = shown;
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < shown; ++i) {
        const uint8_t *row = record + netsvc::first_row + std::size_t(i) * netsvc::row_stride;
        Json::Value entry(Json::objectValue);
        entry["Type"] = int(record[netsvc::row_types + std::size_t(i)]);
        Json::Value address(Json::arrayValue);
        for (uint32_t k = 0; k < netsvc::address_width; ++k)
            address.append(int(row[k]));
        entry["AddressArr"] = std::move(address);
        list.append(std::move(entry));
    }
    obj["RowsData"] = std::move(list);
}

bool NetFilter::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    const Json::Value &list = elem["RowsData"];
    if (!list.isNull() && !list.isArray())
        return false;
    const Json::ArrayIndex n = list.isArray() ? list.size() : 0;
    if (n > rows)
        return false;
    kvparam::put_u32(record + netsvc::row_count_offset, n);
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        const Json::Value &entry = list[i];
        if (!entry.isObject())
            return false;
        int64_t type = 0;
        if (!kvparam::read_number(entry["Type"], type))
            return false;
        record[netsvc::row_types + i] = uint8_t(type);
        const Json::Value &address = entry["AddressArr"];
        if (!address.isNull() && !address.isArray())
            return false;
        uint8_t *row = record + netsvc::first_row + std::size_t(i) * netsvc::row_stride;
        for (uint32_t k = 0; k < netsvc::address_width; ++k) {
            int64_t b = 0;
            if (!kvparam::read_number(address.isArray() ? address[k] : Json::Value(), b))
                return false;
            row[k] = uint8_t(b);
        }
    }
    return true;
}
