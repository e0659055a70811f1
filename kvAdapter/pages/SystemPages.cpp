#include "SystemPages.h"

#include "CKvDevice.h"
#include "KvNetApi.h"
#include "KvTextCut.h"
#include "page_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace system_pages_rows {

using namespace kvparam;

constexpr uint32_t sdk_failed = 0;

std::string text_at(const uint8_t *p, std::size_t width)
{
    const auto *end = static_cast<const uint8_t *>(std::memchr(p, 0, width));
    return std::string(reinterpret_cast<const char *>(p), end ? std::size_t(end - p) : width);
}

// The field zero-padded; a longer text cut before the letter that does not
// fit whole (the short passwords keep the start of the long one).
void put_text(uint8_t *p, std::size_t width, const std::string &t)
{
    std::memset(p, 0, width);
    std::memcpy(p, t.data(), kvtext::utf8_cut(t, width));
}

// A text key: the empty text when absent; false for anything but a text.
bool read_text(const Json::Value &v, std::string &out)
{
    if (v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.asString();
    return true;
}

bool present(const Json::Value &obj, const char *key) { return obj.isObject() && !obj[key].isNull(); }

// ---- SysParamUSer ----

constexpr uint32_t short_password_at = 8;
constexpr uint32_t short_password2_at = 16;
constexpr std::size_t short_password = 8;
constexpr uint32_t long_password_at = 80;
constexpr std::size_t long_password = 32;
const char *const masked_short = "********";
const char *const masked_long = "*************";

const field user_identity[] = {
    text("UserName", 24, 10),
    scalar("HaveSwitch", 34, kind::u8),
    scalar("HaveUser", 35, kind::u8),
    scalar("UserStatus", 36, kind::u8, save::never),
    scalar("PageBit", 37, kind::u8, save::never),
    text("UserName2", 112, 32),
};

// Written for users from the second on: the first user's rights never change.
const field user_rights[] = {
    scalar("UserSetRight", 40, kind::u32),
    scalar("PreviewChannel", 44, kind::u32),
    scalar("PlayBackChannel", 48, kind::u32),
    scalar("BackupChannel", 52, kind::u32),
    scalar("PtzControlChannel", 56, kind::u32),
    scalar("UserPreview", 60, kind::u8),
    scalar("UserPlayBack", 61, kind::u8),
    scalar("UserBackup", 62, kind::u8),
    scalar("UserPtzControl", 63, kind::u8),
    bits("UserRtsp", 64, kind::bit, 4),
    scalar("OnivfRight", 65, kind::u8),
    items("PreviewChannel_EX", 144, kind::u32, 8),
    items("PlayBackChannel_EX", 176, kind::u32, 8),
    items("BackupChannel_EX", 208, kind::u32, 8),
    items("PtzControlChannel_EX", 240, kind::u32, 8),
};

const std::vector<field> &user_rows()
{
    static const std::vector<field> rows = [] {
        std::vector<field> r(std::begin(user_identity), std::end(user_identity));
        r.insert(r.end(), std::begin(user_rights), std::end(user_rights));
        return r;
    }();
    return rows;
}

page_spec user_spec()
{
    page_spec s;
    s.message = SysParamUSer::message;
    s.shape = form::head_list;
    s.record_size = SysParamUSer::record_size;
    s.head_size = SysParamUSer::head_size;
    s.fields = user_rows().data();
    s.field_count = user_rows().size();
    s.list_key = nullptr;
    s.cond = condition::none;
    s.size = size_word::kept;
    return s;
}

bool changed_password(const Json::Value &elem)
{
    int64_t v = 0;
    return present(elem, "bChangedPsw") && read_number(elem["bChangedPsw"], v) && v != 0;
}

// ---- CSysInfBase ----

constexpr uint32_t ddns_status_at = 256;
constexpr uint32_t qiv_mark_at = 291;
constexpr uint8_t qiv_mark = 0xAA;
constexpr uint32_t p2p_uid_at = 340;
constexpr std::size_t p2p_uid_width = 40;
constexpr uint32_t gateway_at = 601;
constexpr uint32_t p2p_switch_at = 56;

const field info_rows[] = {
    scalar("StructSize", 0, kind::u32, save::never),
    text("DeviceName", 4, 36, save::when_present),
    scalar("DeviceID", 40, kind::u32, save::when_present),
    scalar("TvSystem", 44, kind::u8, save::never),
    text("DeviceType", 45, 36, save::never),
    text("MacAddr", 81, 36, save::never),
    text("SoftwareVer", 117, 36, save::never),
    text("HardwareVer", 153, 36, save::never),
    text("IEVer", 189, 36, save::never),
    text("IpAddr", 225, 19, save::never),
    scalar("MobilePort", 244, kind::u32, save::never),
    scalar("Port", 248, kind::u32, save::never),
    scalar("WebPort", 252, kind::u32, save::never),
    text("DdnsHostStatus", ddns_status_at, 36, save::never),
    text("HddStatus", 292, 36, save::never),
    text("P2pKeyID", 328, 12, save::never),
    text("P2pUID", p2p_uid_at, 40, save::never),
    text("AgentVer", 385, 16, save::never),
    text("DongleVer", 401, 32, save::never),
    text("SerialNumber", 433, 17, save::never),
    scalar("DdnsEnabled", 450, kind::u8, save::never),
    scalar("DhcpEnabled", 451, kind::u8, save::never),
    scalar("UpnpEnabled", 452, kind::u8, save::never),
    text("WifiIPAddr", 453, 16, save::never),
    scalar("EnableWifi", 469, kind::u8, save::never),
    scalar("UseIPV6", 470, kind::u8, save::never),
    scalar("P2PSwitchFlag", 471, kind::u8, save::never),
    scalar("DrivesNumber", 472, kind::u8, save::never),
    text("DomainName", 473, 36, save::never),
    text("AgentType", 509, 8, save::never),
    text("SerialNumberEX", 517, 32, save::never),
    text("WifiVer", 549, 36, save::never),
    text("NetMask", 585, 16, save::never),
    text("IPv6Addr", 617, 43, save::never),
    scalar("ClientExtPort", 660, kind::u32, save::never),
    scalar("WebExtPort", 664, kind::u32, save::never),
    scalar("MobileExtPort", 668, kind::u32, save::never),
    scalar("PageBit", 675, kind::u8, save::never),
    text("UseUPNP", 676, 16, save::never),
    scalar("HttpsIntPort", 692, kind::u32, save::never),
    scalar("HttpsExtPort", 696, kind::u32, save::never),
};

const field second_rows[] = {
    text("DeviceIDEx", 8, 32, save::never),
    text("AFVersion", 40, 16, save::never),
    scalar("P2PSwitch", p2p_switch_at, kind::u8, save::when_present),
    text("c0Model", 57, 15, save::never),
    text("NVRVersion", 72, 64, save::never),
    text("INTModelVersion", 136, 72, save::never),
};

page_spec info_spec()
{
    page_spec s = structure_page_spec(form::single, CSysInfBase::message, CSysInfBase::block_size, info_rows);
    s.size = size_word::kept;
    return s;
}

bool p2p_char(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// ---- CSystemID ----

const field system_id_rows[] = {scalar("systemID", 4, kind::u32)};

page_spec system_id_spec()
{
    page_spec s = structure_page_spec(form::single, CSystemID::message, CSystemID::block_size, system_id_rows);
    s.defaults_current = true;
    return s;
}

// ---- SysInfHdd ----

constexpr int size_shift = 10;

const field hdd_settings[] = {
    scalar("OverWrite", 4, kind::u8),
    scalar("RecordState", 5, kind::u8, save::never),
    scalar("ESataRecEnable", 7, kind::u8),
    [] {
        field f = array("OverWriteList", 528, kind::text, 24, extent::all, save::never);
        f.width = 16;
        return f;
    }(),
};

const field disk_rows[] = {
    scalar("HddState", 8, kind::u32, save::never),
    scalar("HddFreeRecord", 32, kind::u32, save::never),
    scalar("HddType", 40, kind::u8, save::never),
    scalar("HddNo", 41, kind::u8, save::never),
    scalar("HddFreeRecord_Min", 42, kind::u8, save::never),
};

page_spec hdd_spec()
{
    page_spec s;
    s.message = SysInfHdd::message;
    s.shape = form::head_list;
    s.record_size = SysInfHdd::record_size;
    s.head_size = SysInfHdd::head_size;
    s.fields = disk_rows;
    s.field_count = count_of(disk_rows);
    s.head_fields = hdd_settings;
    s.head_field_count = count_of(hdd_settings);
    s.list_key = nullptr;
    s.cond = condition::none;
    s.index = index_key::none;
    return s;
}

// ---- CSysMaintain ----

field user_name(const char *key, uint32_t at) { return text(key, at, 32, save::never); }

const field maintain_rows[] = {
    scalar("time_0", 4, kind::u8),
    scalar("time_1", 5, kind::u8),
    scalar("time_2", 6, kind::u8),
    scalar("automaintain", 8, kind::u8),
    scalar("maintainperiod1", 9, kind::u8),
    scalar("maintainperiod2", 10, kind::u8),
    scalar("defaultuserid", 11, kind::u8),
    scalar("EnabledUserList", 12, kind::u8, save::never),
    scalar("EnableUser", 13, kind::u8, save::never),
    scalar("TimeFormat", 14, kind::u8, save::never),
    user_name("UserName_0", 16),
    user_name("UserName_1", 48),
    user_name("UserName_2", 80),
    user_name("UserName_3", 112),
    user_name("UserName_4", 144),
    user_name("UserName_5", 176),
    user_name("UserName_6", 208),
    scalar("IRLed", 272, kind::u8),
};

page_spec maintain_spec()
{
    page_spec s = structure_page_spec(form::single, CSysMaintain::message, CSysMaintain::block_size, maintain_rows);
    s.size = size_word::kept;
    return s;
}

// ---- SysParamDst ----

constexpr uint32_t clock_block_size_at = 4;
constexpr uint32_t clock_block_size = 44;
constexpr uint32_t ntp_block_size_at = 48;
constexpr uint32_t ntp_block_size = 20;
constexpr int rule_elements = 3;
constexpr int64_t year_base = 256;
constexpr int64_t year_shift = 48; // (year + 48) mod 256 = year - 2000 for 2000..2255

const field dst_rows[] = {
    scalar("Year", 8, kind::u16),
    scalar("Month", 10, kind::u8),
    scalar("Day", 11, kind::u8),
    scalar("Hour", 12, kind::u8),
    scalar("Minute", 13, kind::u8),
    scalar("Second", 14, kind::u8),
    scalar("TimeMode", 16, kind::u8),
    scalar("DateMode", 17, kind::u8),
    scalar("Dst", 18, kind::u8),
    scalar("Offset", 19, kind::u8),
    scalar("DstMode", 20, kind::u8),
    scalar("StartMonth", 21, kind::u8),
    scalar("StartWeek", 22, kind::u8),
    scalar("StartWeekDay", 23, kind::u8),
    scalar("EndMonth", 24, kind::u8),
    scalar("EndWeek", 25, kind::u8),
    scalar("EndWeekDay", 26, kind::u8),
    scalar("StartSecond", 27, kind::u8),
    scalar("EndSecond", 28, kind::u8),
    array("StartDate", 32, kind::u8, rule_elements, extent::all, save::never),
    array("StartHour", 36, kind::u8, rule_elements),
    array("EndDate", 40, kind::u8, rule_elements, extent::all, save::never),
    array("EndHour", 44, kind::u8, rule_elements),
};

const field ntp_rows[] = {
    scalar("NtpIPAddr", 52, kind::u8),
    scalar("UseNtp", 56, kind::u8),
    scalar("TimeZone", 57, kind::u8),
    scalar("SyncPeriod", 64, kind::u32),
};

bool with_site(const uint8_t *, const Json::Value *elem) { return !elem || present(*elem, "SiteNumber"); }

const field general_rows[] = {
    scalar("TimeMode", 77, kind::u8),
    scalar("DateMode", 76, kind::u8),
    scalar("AutoLogout", 74, kind::u8),
    scalar("Language", 72, kind::u8),
    scalar("LanguageMask", 68, kind::u32),
    scalar("VideoFormat", 73, kind::u8),
    scalar("ShowWizard", 79, kind::u8),
    text("NtpServAddr", 88, 64),
    scalar("vgaresolution", 81, kind::u8),
    scalar("hybirdEnable", 80, kind::u8, save::never),
    shown_when(scalar("bIEChangeTime", 82, kind::u8), never),
    scalar("ExtendLanguageMask", 84, kind::u32, save::never),
    scalar("TimeZone_EX", 152, kind::u16),
    scalar("PageBit", 83, kind::u8, save::when_present),
    scalar("WaterMark", 154, kind::u8),
    scalar("FishOrFace", 155, kind::u8),
    scalar("ClientAutoLogoutTime", 156, kind::u32),
    saved_when(scalar("SiteNumber", 160, kind::u32), with_site),
    saved_when(text("ServiceUrl", 164, 128), with_site),
    object("DSTSet", 0, dst_rows),
    object("NtpSet", 0, ntp_rows),
};

page_spec dst_spec()
{
    page_spec s = structure_page_spec(form::single, SysParamDst::message, SysParamDst::block_size, general_rows);
    s.size = size_word::kept;
    return s;
}

// ---- SysParamPTZ ----

constexpr uint32_t signal_byte = 15;
constexpr int signal_shift = 6;
constexpr uint8_t signal_keep = 0x3F;
constexpr uint32_t cruise_flag_at = 13;
constexpr uint32_t address_at = 16;
constexpr uint32_t dwell_at = 20;
constexpr int dwell_entries = 256;
constexpr uint32_t tours_at = 276;
constexpr int tours = 8;
constexpr int tour_points = 32;
constexpr int point_bytes = 4;
constexpr int ui_allows_duplicates_a = 50;
constexpr int ui_allows_duplicates_b = 52;
const char *const point_keys[] = {"preset", "speed", "delay", "reservel"};

const field ptz_rows[] = {
    scalar("StructSize", 0, kind::u32, save::never),
    scalar("Protocol", 8, kind::u8),
    scalar("Baudrate", 9, kind::u8),
    scalar("DataBit", 10, kind::u8),
    scalar("StopBit", 11, kind::u8),
    scalar("Check", 12, kind::u8),
    scalar("EnablePtzCruise", cruise_flag_at, kind::u8),
    bits("FocusMode", signal_byte, kind::bit, 5),
    scalar("Number", address_at, kind::u32),
};

page_spec ptz_spec()
{
    page_spec s = list_page_spec(SysParamPTZ::message, SysParamPTZ::record_size, ptz_rows);
    s.size = size_word::kept;
    return s;
}

// Channels that share a non-zero address with another cruising channel.
int duplicate_count(const std::vector<uint8_t> &records, std::size_t n)
{
    std::vector<uint32_t> address(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const uint8_t *r = records.data() + k * SysParamPTZ::record_size;
        address[k] = r[cruise_flag_at] == 1 ? get_u32(r + address_at) : 0;
    }
    int count = 0;
    for (std::size_t l = 0; l + 1 < n; ++l) {
        if (!address[l])
            continue;
        bool found = false;
        for (std::size_t b = l + 1; b < n; ++b) {
            if (address[b] == address[l]) {
                address[b] = 0;
                ++count;
                found = true;
            }
        }
        if (found) {
            address[l] = 0;
            ++count;
        }
    }
    return count;
}

// ---- SysParamSerial ----

const field serial_rows[] = {
    scalar("Protocol", 4, kind::u8),
    scalar("Baudrate", 5, kind::u8),
    scalar("DataBit", 6, kind::u8),
    scalar("StopBit", 7, kind::u8),
    scalar("Check", 8, kind::u8),
    scalar("KbSwitch", 9, kind::u8),
    scalar("FlowCtrl", 10, kind::u8),
};

page_spec serial_spec()
{
    page_spec s = structure_page_spec(form::single, SysParamSerial::message, SysParamSerial::block_size, serial_rows);
    s.size = size_word::kept;
    return s;
}

// ---- ProManage ----

const field protocol_rows[] = {
    scalar("ProtocolMask", 4, kind::u32),
    scalar("EnableSubStream", 8, kind::u8),
    text("ProtocolName", 12, 16),
    scalar("MainPort", 28, kind::u32),
    scalar("MainType", 32, kind::u8),
    scalar("MainTransmisson", 33, kind::u8),
    text("MainSourcePath", 36, 120),
    scalar("SubPort", 156, kind::u32),
    scalar("SubType", 160, kind::u8),
    scalar("SubTransmisson", 161, kind::u8),
    text("SubSourcePath", 164, 120),
};

page_spec protocol_spec()
{
    page_spec s = list_page_spec(ProManage::message, ProManage::record_size, protocol_rows);
    return s;
}

// ---- VideoOutput ----

constexpr uint16_t outputs = 4;
constexpr uint16_t spot_outputs = 2;

const field output_rows[] = {
    array("UseMask", 4, kind::u32, outputs, extent::all, save::never),
    array("ResolutionMask", 20, kind::u32, outputs, extent::all, save::never),
    array("SplitModeMask", 36, kind::u32, outputs, extent::all, save::never),
    scalar("OutputDevFlag", 52, kind::u32, save::never),
    array("AutoSEQTime", 56, kind::u32, outputs),
    array("SeqSplitMode", 72, kind::u8, outputs),
    array("resolution", 76, kind::u8, outputs),
    array("transparency", 80, kind::u8, outputs),
    scalar("HDMIOverscan", 84, kind::u8),
    scalar("HideNCD", 85, kind::u8, save::when_present),
    array("SpotOutSplitModeMode", 86, kind::u8, spot_outputs),
    array("IsStaticMode", 88, kind::u8, outputs),
    array("IsEnFullScreen", 92, kind::u8, outputs),
    array("SpotPollFlag", 96, kind::u32, 8),
    grid("VideoIndex", 128, kind::u8, outputs, 256),
    array("SpotOutSplitModeMask", 1152, kind::u32, spot_outputs),
    scalar("IsSpot", 1160, kind::u8, save::when_present),
};

page_spec output_spec()
{
    page_spec s = structure_page_spec(form::head_list, VideoOutput::message, VideoOutput::block_size, output_rows);
    s.cond = condition::own_structure;
    s.defaults_current = true;
    s.size = size_word::kept;
    return s;
}

} // namespace system_pages_rows

namespace sys = system_pages_rows;
using namespace kvparam;

// ---- SysParamUSer ----

SysParamUSer::SysParamUSer() : param_page(sys::user_spec()) {}

std::string SysParamUSer::QueryAll(std::string data)
{
    Json::Value req;
    if (!m_device || !parse(data, req))
        return param_answer_err;
    int64_t kind = 0;
    if (req.isObject() && !read_number(req["nClient"], kind))
        return param_answer_err;
    client_kind_ = int(kind);
    return param_page::QueryAll(false);
}

void SysParamUSer::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    const std::string long_pw = sys::text_at(record + sys::long_password_at, sys::long_password);
    if (client_kind_ == masked_client) {
        obj["Password"] = sys::masked_short;
        obj["Password2"] = sys::masked_short;
        obj["IsHavePsw"] = long_pw.empty() ? 0 : 1;
        obj["c32Password"] = long_pw.empty() ? "" : sys::masked_long;
        obj["bChangedPsw"] = 0;
        return;
    }
    obj["Password"] = sys::text_at(record + sys::short_password_at, sys::short_password);
    obj["Password2"] = sys::text_at(record + sys::short_password2_at, sys::short_password);
    obj["c32Password"] = long_pw;
}

int SysParamUSer::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isArray())
        return save_failed;
    device_state &s = state();
    if (s.count == 0)
        return save_failed;
    const std::size_t n = std::min<std::size_t>(root.size(), s.count);
    const Json::Value &first = root.empty() ? Json::Value::nullSingleton() : root[0];
    for (std::size_t i = 0; i < n; ++i)
        if (!root[Json::ArrayIndex(i)].isObject())
            return save_failed;

    if (sys::present(first, "needCheckPswSame")) {
        for (std::size_t i = 0; i < n; ++i) {
            const Json::Value &ei = root[Json::ArrayIndex(i)];
            if (!sys::changed_password(ei))
                continue;
            std::string pw;
            if (!sys::read_text(ei["c32Password"], pw))
                return save_failed;
            for (std::size_t j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const Json::Value &ej = root[Json::ArrayIndex(j)];
                std::string other;
                if (sys::changed_password(ej)) {
                    if (!sys::read_text(ej["c32Password"], other))
                        return save_failed;
                } else {
                    other = sys::text_at(s.records.data() + j * record_size + sys::long_password_at,
                                         sys::long_password);
                }
                if (other == pw)
                    return same_password;
            }
        }
    }
    if (sys::present(first, "CheckCurPsw")) {
        std::string given;
        if (!sys::read_text(first["CheckCurPsw"], given) || given != m_device->login_facts().password)
            return wrong_password;
    }

    std::vector<uint8_t> records = s.records;
    const context ctx = make_context();
    for (std::size_t j = 0; j < n; ++j) {
        const Json::Value &elem = root[Json::ArrayIndex(j)];
        uint8_t *record = records.data() + j * record_size;
        if (!store(sys::user_identity, count_of(sys::user_identity), elem, record, record_size, ctx))
            return save_failed;
        std::string t;
        if (client_kind_ != masked_client) {
            if (!sys::read_text(elem["Password"], t))
                return save_failed;
            sys::put_text(record + sys::short_password_at, sys::short_password, t);
            if (!sys::read_text(elem["Password2"], t))
                return save_failed;
            sys::put_text(record + sys::short_password2_at, sys::short_password, t);
        }
        if (!elem.isMember("bChangedPsw") || sys::changed_password(elem)) {
            // A password cut to its field would be another password.
            if (!sys::read_text(elem["c32Password"], t) || t.size() > sys::long_password)
                return save_failed;
            sys::put_text(record + sys::long_password_at, sys::long_password, t);
        }
        if (j >= 1 && !store(sys::user_rights, count_of(sys::user_rights), elem, record, record_size, ctx))
            return save_failed;
    }
    return send(s, message, s.head, records);
}

int SysParamUSer::ModifyPassword(std::string text)
{
    // The long field is the password itself: cut, it would be another one.
    if (text.size() > sys::long_password)
        return save_failed;
    if (!m_device || QueryAll(false) == param_answer_err)
        return save_failed;
    device_state &s = state();
    if (s.count == 0)
        return save_failed;
    std::vector<uint8_t> records = s.records;
    sys::put_text(records.data() + sys::short_password_at, sys::short_password, text);
    sys::put_text(records.data() + sys::short_password2_at, sys::short_password, text);
    sys::put_text(records.data() + sys::long_password_at, sys::long_password, text);
    return send(s, message, s.head, records);
}

// ---- CSysInfBase ----

CSysInfBase::CSysInfBase() : param_page(sys::info_spec()) {}

std::string CSysInfBase::QueryAll(std::string data)
{
    if (!m_device)
        return param_answer_err;
    std::vector<uint8_t> block(block_size, 0);
    put_u32(block.data(), block_size);
    KvNetQueryParamParamEx q{};
    q.message = message;
    q.single = block.data();
    q.single_size = block_size;
    if (uint8_t(KvNetQueryParamEx(m_device->login_handle(), &q)) == sys::sdk_failed)
        return param_answer_err;
    device_state &s = state();
    s.head = block;

    m_json = Json::Value(Json::objectValue);
    const context ctx = make_context();
    render(sys::info_rows, count_of(sys::info_rows), block.data(), block.size(), ctx, m_json);
    m_json["DdnsHostStatusFirst"] = int(block[sys::ddns_status_at]);
    m_json["IsQIVDDNS"] = block[sys::qiv_mark_at] == sys::qiv_mark;
    char gateway[32];
    const uint8_t *g = block.data() + sys::gateway_at;
    std::snprintf(gateway, sizeof gateway, "%03d.%03d.%03d.%03d", g[0], g[1], g[2], g[3]);
    m_json["GateWay"] = gateway;

    Json::Value req;
    if (!parse(data, req))
        return param_answer_err;
    const Json::Value &flag = req.isObject() ? req["bQuerySecondParam"] : Json::Value::nullSingleton();
    device_state &second = state(1);
    second.head.clear(); // no extension block unless this query delivers it
    if (flag.isBool() ? flag.asBool() : (flag.isNumeric() && flag.asDouble() != 0)) {
        std::vector<uint8_t> ext(second_size, 0);
        put_u32(ext.data(), second_size);
        KvNetQueryParamParamEx q2{};
        q2.message = second_message;
        q2.single = ext.data();
        q2.single_size = second_size;
        if (uint8_t(KvNetQueryParamEx(m_device->login_handle(), &q2)) != sys::sdk_failed) {
            render(sys::second_rows, count_of(sys::second_rows), ext.data(), ext.size(), ctx, m_json);
            second.head = ext;
        }
    }

    // The identifier goes back to the device only when it is well formed.
    uint8_t *uid = s.head.data() + sys::p2p_uid_at;
    for (std::size_t k = 0; k < sys::p2p_uid_width && uid[k]; ++k) {
        if (!sys::p2p_char(uid[k])) {
            std::memset(uid, 0, sys::p2p_uid_width);
            break;
        }
    }
    return write(m_json);
}

int CSysInfBase::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !root.isObject())
        return save_failed;
    device_state &s = state();
    device_state &second = state(1);
    const bool info_keys = sys::present(root, "DeviceID") || sys::present(root, "DeviceName");
    bool ok = true;
    if (info_keys) {
        if (s.head.size() != block_size || get_u32(s.head.data()) == 0)
            return save_failed; // no block of this device to edit
        std::vector<uint8_t> block = s.head;
        if (!store(sys::info_rows, count_of(sys::info_rows), root, block.data(), block.size(), make_context()))
            return save_failed;
        const int r = send(s, message, block, s.records);
        if (r == save_no_right)
            return r;
        ok = r == save_done;
    }
    if (!sys::present(root, "P2PSwitch") || second.head.size() != second_size)
        return ok ? save_done : save_failed;
    std::vector<uint8_t> ext = second.head;
    if (!store(sys::second_rows, count_of(sys::second_rows), root, ext.data(), ext.size(), make_context()))
        return save_failed;
    const int r = send_items(second_message, ext, nullptr, 0);
    second.head = ext;
    if (r == save_no_right)
        return r;
    return ok && r == save_done ? save_done : save_failed;
}

// ---- CSystemID ----

CSystemID::CSystemID() : single_page(sys::system_id_spec()) {}

// ---- SysInfHdd ----

SysInfHdd::SysInfHdd() : param_page(sys::hdd_spec()) {}

void SysInfHdd::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    const device_state &s = state();
    render(sys::hdd_settings, count_of(sys::hdd_settings), s.head.data(), s.head.size(), make_context(), obj);
    uint64_t total;
    uint64_t free_size;
    std::memcpy(&total, record + 16, sizeof total);
    std::memcpy(&free_size, record + 24, sizeof free_size);
    obj["HddTotalSize"] = Json::UInt(uint32_t(total >> sys::size_shift));
    obj["HddFreeSize"] = Json::UInt(uint32_t(free_size >> sys::size_shift));
}

int SysInfHdd::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root) || !(root.isArray() || root.isObject()))
        return save_failed;
    device_state &s = state();
    if (s.head.size() != head_size || get_u32(s.head.data()) == 0)
        return save_failed; // never delivered by this device
    const Json::Value &first = root.isArray() && !root.empty() ? root[0] : Json::Value::nullSingleton();
    std::vector<uint8_t> head = s.head;
    if (!store(sys::hdd_settings, count_of(sys::hdd_settings), first, head.data(), head.size(), make_context()))
        return save_failed;
    put_u32(head.data(), head_size);
    const int r = send_items(message, head, nullptr, 0); // the disks are never sent
    s.head = head;
    return r;
}

// ---- CSysMaintain ----

CSysMaintain::CSysMaintain() : single_page(sys::maintain_spec()) {}

// ---- SysParamDst ----

SysParamDst::SysParamDst() : single_page(sys::dst_spec()) {}

bool SysParamDst::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    const Json::Value &dst = elem["DSTSet"];
    struct date_rule {
        const char *key;
        uint32_t at;
    };
    const date_rule rules[] = {{"StartDate", 32}, {"EndDate", 40}};
    for (const date_rule &r : rules) {
        const Json::Value &v = dst.isObject() ? dst[r.key] : Json::Value::nullSingleton();
        if (!v.isNull() && !v.isArray())
            return false;
        for (int k = 0; k < sys::rule_elements; ++k) {
            int64_t x = 0;
            if (!read_number(v.isArray() && Json::ArrayIndex(k) < v.size() ? v[k] : Json::Value(), x))
                return false;
            // A four-digit year is kept as years since 2000.
            record[r.at + k] = uint8_t(x >= sys::year_base ? (x + sys::year_shift) % sys::year_base : x);
        }
    }
    put_u32(record + sys::clock_block_size_at, sys::clock_block_size);
    put_u32(record + sys::ntp_block_size_at, sys::ntp_block_size);
    return true;
}

// ---- SysParamPTZ ----

SysParamPTZ::SysParamPTZ() : channel_page(sys::ptz_spec()) {}

void SysParamPTZ::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    obj["SignalType"] = int(record[sys::signal_byte] >> sys::signal_shift);
}

bool SysParamPTZ::store_extra(const Json::Value &elem, uint8_t *record, int)
{
    int64_t v = 0;
    if (!read_number(elem["SignalType"], v))
        return false;
    uint8_t &b = record[sys::signal_byte];
    b = uint8_t((b & sys::signal_keep) | uint8_t(v << sys::signal_shift));
    return true;
}

int SysParamPTZ::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_list(text, root))
        return save_failed;
    device_state &s = state();
    std::vector<uint8_t> records;
    if (!edit_records(root, s, records))
        return save_failed;
    const std::size_t analog = std::min<std::size_t>(m_device->login_facts().AnalogChNum, s.count);
    const int ui = ui_type(m_device);
    if (sys::duplicate_count(records, analog) >= 2 && ui != sys::ui_allows_duplicates_a &&
        ui != sys::ui_allows_duplicates_b) {
        s.records = records; // the edits stay held; nothing is sent
        return duplicate_addresses;
    }
    return send(s, message, {}, records);
}

std::string SysParamPTZ::QueryOne(int ch)
{
    std::vector<uint8_t> record;
    const std::string refused = refusal(fetch_single(ch, record_size, record), false);
    if (!refused.empty())
        return refused;
    m_json = Json::Value(Json::objectValue);
    Json::Value dwell(Json::arrayValue);
    for (int k = 0; k < sys::dwell_entries; ++k)
        dwell.append(int(record[sys::dwell_at + k]));
    m_json["ChnCruiseTime"] = dwell;
    Json::Value tours(Json::arrayValue);
    for (int t = 0; t < sys::tours; ++t) {
        Json::Value tour(Json::arrayValue);
        for (int j = 0; j < sys::tour_points; ++j) {
            const uint8_t *p = record.data() + sys::tours_at + (t * sys::tour_points + j) * sys::point_bytes;
            Json::Value point(Json::objectValue);
            for (int m = 0; m < sys::point_bytes; ++m)
                point[sys::point_keys[m]] = int(p[m]);
            tour.append(point);
        }
        tours.append(tour);
    }
    m_json["Tour"] = tours;
    return write(m_json);
}

int SysParamPTZ::SaveOne(int ch, std::string text)
{
    Json::Value root;
    std::vector<uint8_t> record;
    if (!parse_save(text, root) || !root.isObject() || !single_for(ch, record))
        return save_failed;
    const Json::Value &tours = root["Tour"];
    if (!tours.isNull() && !tours.isArray())
        return save_failed;
    for (int t = 0; t < sys::tours; ++t) {
        const Json::Value &tour =
            tours.isArray() && Json::ArrayIndex(t) < tours.size() ? tours[t] : Json::Value::nullSingleton();
        if (!tour.isNull() && !tour.isArray())
            return save_failed;
        for (int j = 0; j < sys::tour_points; ++j) {
            const Json::Value &point =
                tour.isArray() && Json::ArrayIndex(j) < tour.size() ? tour[j] : Json::Value::nullSingleton();
            if (!point.isNull() && !point.isObject())
                return save_failed;
            uint8_t *p = record.data() + sys::tours_at + (t * sys::tour_points + j) * sys::point_bytes;
            for (int m = 0; m < sys::point_bytes; ++m) {
                int64_t v = 0;
                if (!read_number(point.isObject() ? point[sys::point_keys[m]] : Json::Value(), v))
                    return save_failed;
                p[m] = uint8_t(v);
            }
        }
    }
    put_u32(record.data(), record_size);
    put_u32(record.data() + 4, channel_word_of(ch));
    return send_single(ch, message, record);
}

// ---- SysParamSerial, ProManage, VideoOutput ----

SysParamSerial::SysParamSerial() : single_page(sys::serial_spec()) {}

ProManage::ProManage() : param_page(sys::protocol_spec()) {}

VideoOutput::VideoOutput() : held_head_page(sys::output_spec()) {}
