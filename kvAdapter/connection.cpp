#include "kv_connection.h"

#include "CKvDevice.h"
#include "connection_messages.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include "KvNet.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Device information record (KvNetGetDevInfo).
constexpr std::size_t dev_channel_count_offset = 166;
constexpr std::size_t dev_function_word_offset = 228;
constexpr uint32_t function_intelligent_analysis = 1u << 22;
constexpr int device_type_ipc_a = 3;
constexpr int device_type_ipc_b = 6;
constexpr int device_type_dvr = 4;

// HTTP device information record (KvNetGetHttpDevInfo).
constexpr std::size_t http_real_address = 0;
constexpr std::size_t http_address_used = 64;
constexpr std::size_t http_port_used = 96;
constexpr std::size_t http_is_https = 100;
constexpr std::size_t http_password_enc = 101;
constexpr std::size_t http_support_recover = 102;
constexpr std::size_t http_use_recover = 103;
constexpr std::size_t http_token = 104;
constexpr std::size_t http_cookie = 232;
constexpr std::size_t http_user_name = 488;
constexpr std::size_t http_real_port = 520;
constexpr std::size_t http_protocol = 524;
constexpr std::size_t http_flag_bytes = 548;
const char *const http_flag_names[] = {
    "activation_pwd",
    "syn_activation_pwd_enable",
    "bHas_default_connect_pwd",
    "bHas_system_default_pwd",
    "recover_password_need_authentication",
    "set_recover_password_flag",
    "set_recover_password_enable",
};

// Start-up commands after a media-port login (simple command 890).
constexpr uint32_t simple_command_main = 890;
constexpr uint32_t command_610 = 610;
constexpr uint32_t command_611 = 611;
constexpr uint32_t command_612 = 612;
constexpr uint32_t command_613 = 613;

uint32_t get_u32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t get_u16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A NUL-terminated text field of at most size bytes.
std::string field_text(const uint8_t *p, std::size_t size)
{
    const void *end = std::memchr(p, 0, size);
    return std::string(reinterpret_cast<const char *>(p),
                       end ? static_cast<const uint8_t *>(end) - p : size);
}

int device_type_of(const uint8_t *info)
{
    uint64_t word;
    std::memcpy(&word, info, sizeof word);
    return int((word >> 40) & 0xF);
}

bool is_mode_kind(uint32_t kind)
{
    return kind == 121 || kind == 122 || kind == 127 || kind == 156 || kind == 157;
}

void send_simple_command(void *handle, uint32_t command)
{
    KvNetSimpleCmdParam cmd{};
    cmd.main = simple_command_main;
    cmd.sub = command;
    KvNetSimpleCmd(handle, &cmd);
}

// The connection's handle. The SDK may report the login from its own thread
// before the start call that made the connection has handed the handle back
// to the login: a report of an open connection waits for it a short while.
void *await_handle(const connection_record &conn)
{
    void *handle = conn.handle.load();
    for (int i = 0; !handle && conn.open.load() && i < 5000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        handle = conn.handle.load();
    }
    return handle;
}

// Clears the stored device information and reads the device's own again
// (handle: the connection's handle); false when the device gave none.
bool reread_device_info(connection_record &conn, void *&handle)
{
    {
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        std::memset(conn.deviceInfo, 0, sizeof conn.deviceInfo);
        std::memset(conn.httpDeviceInfo, 0, sizeof conn.httpDeviceInfo);
    }
    connection_messages::reset_tables(conn);
    handle = await_handle(conn);
    uint8_t info[sizeof conn.deviceInfo] = {};
    if (!KvNetGetDevInfo(handle, info, sizeof info))
        return false;
    {
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        std::memcpy(conn.deviceInfo, info, sizeof info);
    }
    const int channels = conn.deviceInfo[dev_channel_count_offset];
    conn.channelCount = channels == 255 ? 256 : channels;
    return true;
}

// The device's HTTP information record, put in place under the lock; the
// stored one stays when the connection has none to give.
void store_http_device_info(connection_record &conn, void *handle)
{
    // The SDK fills in its fields over the record it is given.
    uint8_t info[sizeof conn.httpDeviceInfo];
    {
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        std::memcpy(info, conn.httpDeviceInfo, sizeof info);
    }
    if (!KvNetGetHttpDevInfo(handle, info, sizeof info))
        return;
    std::lock_guard<std::mutex> lock(conn.infoMutex);
    std::memcpy(conn.httpDeviceInfo, info, sizeof info);
}

// Kind 101: the device information is read again and the start-up commands
// are sent.
void read_media_device_info(connection_record &conn)
{
    void *handle = nullptr;
    if (!reread_device_info(conn, handle))
        return;
    if (!conn.noAutoCommands) {
        const int type = device_type_of(conn.deviceInfo);
        if (type == device_type_ipc_a || type == device_type_ipc_b) {
            send_simple_command(handle, command_611);
            send_simple_command(handle, command_610);
        } else if (type == device_type_dvr) {
            send_simple_command(handle, command_610);
        }
        if (get_u32(conn.deviceInfo + dev_function_word_offset) & function_intelligent_analysis) {
            send_simple_command(handle, command_612);
            send_simple_command(handle, command_613);
        }
    }
    store_http_device_info(conn, handle);
}

// Kinds 151 and 152: an HTTP login.
void read_http_device_info(connection_record &conn)
{
    void *handle = nullptr;
    if (!reread_device_info(conn, handle))
        return;
    store_http_device_info(conn, handle);
}

void add_info(connection_record &conn, uint32_t kind, Json::Value &msg, const char *deviceInfo,
              const char *channelInfo, bool fromHttp)
{
    const uint8_t *h = conn.httpDeviceInfo;
    if (h[http_real_address] == 0)
        return;
    Json::Value info(Json::objectValue);
    info["real_ip_or_id"] = field_text(h + http_real_address, 64);
    info["real_port"] = Json::Int(get_u32(h + http_real_port));
    info["protocol"] = field_text(h + http_protocol, 16);
    info["ip"] = field_text(h + http_address_used, 32);
    info["port"] = Json::Int(get_u32(h + http_port_used));
    info["isApiDev"] = kind != 101;
    if (kind != 101) {
        info["token"] = field_text(h + http_token, 128);
        info["cookie"] = field_text(h + http_cookie, 256);
        info["is_https"] = int(h[http_is_https]);
        info["password_enc"] = int(h[http_password_enc]);
        const std::string user = field_text(h + http_user_name, 32);
        if (!user.empty())
            info["username"] = user;
        info["support_recover_password"] = int(h[http_support_recover]);
        info["use_recover_password"] = int(h[http_use_recover]);
        for (std::size_t i = 0; i < sizeof http_flag_names / sizeof *http_flag_names; ++i)
            info[http_flag_names[i]] = h[http_flag_bytes + i] != 0;
    }
    if (fromHttp) {
        info["device_info"] = deviceInfo ? deviceInfo : "";
        info["channel_info"] = channelInfo ? channelInfo : "";
        if (conn.device)
            connection_messages::on_http_login_info(*conn.device, deviceInfo, channelInfo);
    }
    msg["info"] = info;
}

// Kind 101: every channel reported online to the alarm-message callback.
void send_channels_online(connection_record &conn)
{
    const int channels = conn.channelCount;
    if (!conn.alarmCallback || channels <= 0)
        return;
    const int type = device_type_of(conn.deviceInfo);
    if (type == device_type_ipc_a || type == device_type_ipc_b)
        return;
    connection_messages::mark_all_online(conn);
    Json::Value list(Json::arrayValue);
    Json::Value ex(Json::objectValue);
    Json::Value &exList = ex["channel status"];
    exList = Json::Value(Json::arrayValue);
    std::string marks = "{";
    for (int i = 0; i < channels; ++i) {
        Json::Value one(Json::objectValue);
        one["online"] = true;
        list.append(one);
        Json::Value oneEx(Json::objectValue);
        oneEx["online"] = 1;
        exList.append(oneEx);
        marks += '1';
    }
    marks += '}';
    kvwrap::log_line("[%s] ===channel_status:%s\n", conn.name.c_str(), marks.c_str());
    const std::string text = kvwrap::write_styled(list);
    conn.alarmCallback("KvSDKChannelStatus", text.c_str(), conn.user);
    const std::string textEx = kvwrap::write_styled(ex);
    conn.alarmCallback("KvSDKChannelStatusEx", textEx.c_str(), conn.user);
}

void on_status(connection_record &conn, uint32_t kind, void *detail, const char *deviceInfo, const char *channelInfo,
               bool fromHttp)
{
    if (!conn.open || !conn.statusCallback)
        return;
    switch (kind) {
    case 101:
        conn.loginState = 3;
        read_media_device_info(conn);
        break;
    case 151:
    case 152:
        conn.loginState = kind == 151 ? 2 : 1;
        read_http_device_info(conn);
        break;
    case 154:
        store_http_device_info(conn, await_handle(conn));
        break;
    case 121:
        conn.connectionMode = "p2p mode";
        break;
    case 122:
        conn.connectionMode = "relay mode";
        break;
    case 127:
        conn.connectionMode = "lan mode";
        break;
    case 156:
    case 157:
        conn.connectionMode.clear();
        conn.vid = conn.pid = conn.gid = 0;
        break;
    default:
        break;
    }
    if (is_mode_kind(kind) && detail && !fromHttp) {
        const auto *rec = static_cast<const uint8_t *>(detail);
        conn.vid = get_u16(rec + 8);
        conn.pid = get_u16(rec + 10);
        conn.gid = get_u16(rec + 12);
    }
    const std::string text = connection::status_text(kind);
    if (text.empty())
        return;
    Json::Value msg(Json::objectValue);
    msg["status"] = text;
    if (detail && !fromHttp && !is_mode_kind(kind))
        msg["http_body"] = static_cast<const char *>(detail);
    if (kind == 101 || kind == 151 || kind == 152 || kind == 154)
        add_info(conn, kind, msg, deviceInfo, channelInfo, fromHttp);
    const std::string out = kvwrap::write_styled(msg);
    {
        std::lock_guard<std::mutex> lock(conn.statusMutex);
        conn.lastStatus = msg;
    }
    conn.statusCallback(out.c_str(), conn.user);
    if (text == "success" && !conn.connectionMode.empty()) {
        Json::Value mode(Json::objectValue);
        mode["status"] = conn.connectionMode;
        if (conn.vid || conn.pid || conn.gid) {
            mode["vid"] = int(conn.vid);
            mode["pid"] = int(conn.pid);
            mode["gid"] = int(conn.gid);
        }
        const std::string modeText = kvwrap::write_styled(mode);
        conn.statusCallback(modeText.c_str(), conn.user);
    }
    if (kind == 101)
        send_channels_online(conn);
}

} // namespace

void connection::KvNetConnectionCallbackFun(uint32_t kind, void *detail, void *user)
{
    if (user)
        on_status(*static_cast<connection_record *>(user), kind, detail, nullptr, nullptr, false);
}

void connection::KvNetHttpConnectionCallbackFun(uint32_t kind, const char *deviceInfo, const char *channelInfo,
                                                void *user)
{
    if (user)
        on_status(*static_cast<connection_record *>(user), kind, nullptr, deviceInfo, channelInfo, true);
}

void connection::KvNetAlarmRptCallbackFun(uint16_t kind, void *data, uint32_t length, void *user)
{
    if (!user)
        return;
    auto &conn = *static_cast<connection_record *>(user);
    if (!conn.open || !conn.device)
        return;
    connection_messages::on_alarm_report(*conn.device, kind, data, length);
}

const char *connection::status_text(uint32_t kind)
{
    switch (kind) {
    case 0:
        return "connecting";
    case 2:
    case 3:
    case 4:
        return "close";
    case 101:
    case 151:
    case 152:
        return "success";
    case 102:
        return "user logined";
    case 103:
    case 104:
        return "user or password error";
    case 106:
        return "user no right";
    case 107:
        return "ip filter";
    case 108:
        return "max user";
    case 110:
        return "user disabled";
    case 111:
        return "force change password";
    case 112:
        return "force close brower";
    case 113:
        return "forbidden ip";
    case 153:
        return "login_failed_or_block";
    case 154:
        return "first_login_flag";
    case 155:
        return "illegal_param";
    case 158:
        return "http api version error";
    case 159:
        return "http have login";
    case 160:
        return "disable media in auto mode";
    case 164:
        return "certificate changed";
    case 166:
        return "host not found";
    case 167:
        return "name server no answer";
    default:
        return "";
    }
}

int connection::protocol_mode(const std::string &text)
{
    if (text.find("auto") != std::string::npos)
        return 7;
    std::string work = text;
    int mode = 0;
    struct Word {
        const char *word;
        int value;
    };
    for (const Word &w : {Word{"media", 1}, Word{"https", 4}, Word{"http", 2}}) {
        const std::size_t at = work.find(w.word);
        if (at == std::string::npos)
            continue;
        mode += w.value;
        work.replace(at, std::strlen(w.word), std::strlen(w.word), '0');
    }
    return mode;
}

uint32_t connection::p2p_type_number(const std::string &text)
{
    static const struct {
        const char *text;
        uint32_t number;
    } table[] = {
        {"ip", 0},     {"id", 1},      {"tutk", 2},     {"mirad", 4},       {"B02", 4},
        {"vv", 5},     {"kvvv", 7},    {"velmor", 10},  {"quarn qn", 11},   {"B03", 11},
        {"RUV", 14},   {"ombry", 21},  {"ddns", 23},    {"shangyun v2", 9}, {"kv", 24},
        {"A02", 10},
    };
    for (const auto &row : table)
        if (text == row.text)
            return row.number;
    return 0;
}

uint8_t connection::oem_type_number(const std::string &text)
{
    static const struct {
        const char *text;
        uint8_t number;
    } table[] = {
        {"default", 0}, {"qiv", 2},   {"B09", 2},   {"plumvane", 3}, {"B29", 3},  {"welgar", 4},
        {"B14", 4},     {"sorbell", 6}, {"B25", 6}, {"nuvix", 7},    {"B07", 7},  {"qel", 8},
        {"C61", 8},     {"Z52", 11},  {"E41-6", 12}, {"V18", 13},    {"B06", 15},
    };
    for (const auto &row : table)
        if (text == row.text)
            return row.number;
    return 0;
}
