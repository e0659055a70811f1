#include "connection_messages.h"

#include "CKvDevice.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include <algorithm>
#include <cstring>

namespace connection_messages {

namespace {

constexpr std::size_t dev_channel_count_offset = 166;
constexpr std::size_t dev_analog_channel_offset = 245;
constexpr std::size_t dev_alarm_flags_offset = 247;
constexpr uint8_t flag_get_alarm_chns = 1u << 2;
constexpr std::size_t dev_preview_num_offset = 430;
constexpr std::size_t record_max_bytes = 616;
constexpr std::size_t status_record_short_bytes = 36;
constexpr std::size_t video_loss_high_presence = 28;
constexpr std::size_t video_loss_high_state = 60;
constexpr int device_type_ipc_a = 3;
constexpr int device_type_ipc_b = 6;
constexpr uint32_t status_end = 0xFFFFFFFFu;
constexpr uint32_t ability_sleep_bit = 1u << 25;
constexpr uint32_t online_rule_type_bits = (1u << 0) | (1u << 1) | (1u << 3);
constexpr int online_sleeping = 3;

uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A binary record of at most max bytes, zero-padded.
std::vector<uint8_t> padded(const void *data, uint32_t length, std::size_t max)
{
    std::vector<uint8_t> out(max, 0);
    if (data)
        std::memcpy(out.data(), data, std::min<std::size_t>(length, max));
    return out;
}

struct connect_state {
    const char *text;
    int code;
};
constexpr connect_state connect_states[] = {
    {"Offline", 0},           {"Online", 1},       {"Sleep", 3},
    {"Connect", 4},           {"Privacy_Mode", 5}, {"UnAuther", 6},
    {"BandLimit", 7},         {"NotConfigured", 8}, {"FailConnectNetwork", 9},
    {"Connecting", 10},       {"NotActivate", 11}, {"NotPaired", 12},
    {"ResolutionExceed", 13}, {"ExceedLoginNumber", 14}, {"WeakPassword", 15},
    {"LoginBlock", 16},
};

bool is_sleep_state(uint32_t s) { return s == 2 || s == 3 || s == 6; }

int analog_count(const connection_record &conn) { return conn.deviceInfo[dev_analog_channel_offset]; }

// The online rule of kinds 190 and 611; tables.mutex is held.
void apply_online_rule(connection_record &conn, int c, uint32_t s)
{
    connection_tables &t = conn.tables;
    const uint32_t type = uint32_t(device_type_of(conn.deviceInfo));
    if ((type & online_rule_type_bits) == 0)
        return;
    if (is_sleep_state(s) && c < analog_count(conn) && t.videoLoss[c] != 0) {
        t.onlineB[c] = 0;
        return;
    }
    if (std::size_t(c) < t.statusReports.size() && (t.statusReports[std::size_t(c)].Abilities & ability_sleep_bit)) {
        t.onlineB[c] = s == 2 ? 1 : (s == 3 || s == 6) ? online_sleeping : 0;
        return;
    }
    t.onlineB[c] = is_sleep_state(s) ? 1 : 0;
}

int channel_count(const connection_record &conn) { return std::clamp<int>(conn.channelCount, 0, kv_max_channels); }

// "KvSDKChannelStatusEx" from the given per-channel values.
void send_channel_status(connection_record &conn, const std::vector<int32_t> &values)
{
    if (values.empty() || !conn.alarmCallback)
        return;
    Json::Value msg(Json::objectValue);
    Json::Value &list = msg["channel status"];
    list = Json::Value(Json::arrayValue);
    std::string marks = "{";
    list.resize(Json::ArrayIndex(values.size()));
    Json::ArrayIndex i = 0;
    for (int32_t v : values) {
        list[i++]["online"] = v; // in place: a copied entry costs a whole object
        marks += std::to_string(v);
    }
    marks += '}';
    kvwrap::log_line("[%s] ===channel_status:%s\n", conn.name.c_str(), marks.c_str());
    const std::string text = kvwrap::write_styled(msg);
    conn.alarmCallback("KvSDKChannelStatusEx", text.c_str(), conn.user);
}

std::vector<int32_t> online_b_values(connection_record &conn)
{
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    const int n = channel_count(conn);
    return std::vector<int32_t>(conn.tables.onlineB, conn.tables.onlineB + n);
}

void forward_text(connection_record &conn, const char *name, const void *data, uint32_t length)
{
    if (!conn.alarmCallback)
        return;
    const std::string text = data ? std::string(static_cast<const char *>(data), length) : std::string();
    conn.alarmCallback(name, text.c_str(), conn.user);
}

// Kind 65500: the device description of an HTTP login.
void apply_device_description(connection_record &conn, const char *json)
{
    Json::Value root;
    if (!kvwrap::parse_object(json, root) || !root["data"].isObject())
        return;
    const Json::Value &d = root["data"];
    const int channels = int(std::clamp<int64_t>(kvwrap::get_int(d, "channel_num"), 0, kv_max_channels));
    conn.channelCount = channels;
    const Json::Value &type = d["dev_type"];
    uint64_t word = 0;
    if (type.isUInt64())
        word = type.asUInt64();
    else if (type.isInt64())
        word = uint64_t(type.asInt64());
    {
        std::lock_guard<std::mutex> lock(conn.infoMutex);
        conn.deviceInfo[dev_channel_count_offset] = uint8_t(channels == kv_max_channels ? 255 : channels);
        conn.deviceInfo[dev_analog_channel_offset] =
            uint8_t(std::clamp<int64_t>(kvwrap::get_int(d, "analog_channel_num"), 0, 255));
        conn.deviceInfo[dev_preview_num_offset] =
            uint8_t(std::clamp<int64_t>(kvwrap::get_int(d, "preview_num"), 0, 255));
        for (int i = 0; i < 8; ++i)
            conn.deviceInfo[i] = uint8_t(word >> (8 * i));
    }
    const std::string talk = kvwrap::get_text(d, "talkback");
    const Json::Value &aiItems = d["device_preview_AI_item"];
    const bool aiItemsPresent = (aiItems.isString() && !aiItems.asString().empty()) ||
                                ((aiItems.isArray() || aiItems.isObject()) && !aiItems.empty());
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    kv_channel_ability_table &a = conn.tables.abilities;
    a.new_rec_detail = kvwrap::get_bool(d, "support_playback_new_rec_detail") ? 1 : 0;
    a.new_rec_download = kvwrap::get_bool(d, "support_playback_new_rec_file_download") ? 1 : 0;
    a.ai_pic_report = (d["support_ai_pic_report"].isBool() && d["support_ai_pic_report"].asBool()) || aiItemsPresent;
    if (talk == "TalkHalf")
        a.talk_half = 1;
    else if (talk == "TalkFull")
        a.talk_full = 1;
}

// Kind 65501: the channel description; true when at least one item was read.
bool apply_channel_description(connection_record &conn, const char *json, std::vector<int32_t> &states)
{
    Json::Value root;
    if (!kvwrap::parse_object(json, root) || !root["data"].isObject())
        return false;
    const Json::Value &param = root["data"]["channel_param"];
    const Json::Value &items = param.isObject() ? param["items"] : Json::Value::nullSingleton();
    if (!items.isArray() || items.empty())
        return false;
    const Json::ArrayIndex n = std::min<Json::ArrayIndex>(items.size(), kv_max_channels);
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    for (Json::ArrayIndex i = 0; i < n; ++i) {
        const Json::Value &item = items[i];
        if (!item.isObject())
            continue;
        kv_channel_entry &e = conn.tables.channels[i];
        e.connect_state = connect_state_code(kvwrap::get_text(item, "connect_status"));
        const std::string name = kvwrap::get_text(item, "channel").substr(0, kv_channel_name_max);
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.data(), name.size());
        const Json::Value &ability = item["ability"];
        if (!ability.isArray())
            continue;
        kv_channel_ability &f = conn.tables.abilities.channels[i];
        for (const Json::Value &a : ability) {
            if (!a.isString())
                continue;
            const std::string t = a.asString();
            if (t == "Mainstream") f.Mainstream = 1;
            else if (t == "Substream") f.Substream = 1;
            else if (t == "Mobilestream") f.Mobilestream = 1;
            else if (t == "TalkHalf") f.TalkHalf = 1;
            else if (t == "TalkFull") f.TalkFull = 1;
            else if (t == "Ptz") f.Ptz = 1;
            else if (t == "NewPtz") f.NewPtz = 1;
            else if (t == "Fisheye") f.Fisheye = 1;
        }
    }
    const int count = channel_count(conn);
    states.clear();
    for (int c = 0; c < count; ++c)
        states.push_back(conn.tables.channels[c].connect_state);
    return true;
}

// Kind 189: video loss of a type-6 device. True when online table B changed.
bool apply_video_loss(connection_record &conn, const void *data, uint32_t length)
{
    if (device_type_of(conn.deviceInfo) != device_type_ipc_b)
        return false;
    const std::vector<uint8_t> r = padded(data, length, record_max_bytes);
    const int count = channel_count(conn);
    const int analog = analog_count(conn);
    bool reached = false;
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    for (int c = 0; c < count; ++c) {
        uint32_t presence;
        uint32_t state;
        if (c < 32) {
            presence = rd32(r.data());
            state = rd32(r.data() + 4);
        } else {
            const std::size_t word = std::size_t(c - 32) / 32;
            presence = rd32(r.data() + video_loss_high_presence + 4 * word);
            state = rd32(r.data() + video_loss_high_state + 4 * word);
        }
        const uint32_t bit = 1u << (c % 32);
        if (!(presence & bit))
            continue;
        const int32_t lost = (state & bit) ? 1 : 0;
        conn.tables.videoLoss[c] = lost;
        if (c < analog) {
            conn.tables.onlineB[c] = lost;
            reached = true;
        }
    }
    return reached;
}

// Kind 190: one channel's device status. True when a channel was updated.
bool apply_device_status(connection_record &conn, const void *data, uint32_t length)
{
    const bool wide = conn.deviceInfo[dev_alarm_flags_offset] & flag_get_alarm_chns;
    if (!wide && device_type_of(conn.deviceInfo) != device_type_ipc_a)
        return false;
    const std::vector<uint8_t> r = padded(data, length, wide ? record_max_bytes : status_record_short_bytes);
    const uint32_t channel = rd32(r.data());
    const uint32_t status = rd32(r.data() + 4);
    if (channel == status_end || status == status_end)
        return false;
    if (channel >= uint32_t(channel_count(conn)))
        return false;
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    apply_online_rule(conn, int(channel), status);
    return true;
}

// Kind 611: the channel status report. True when a message is due.
bool apply_status_report(connection_record &conn, const void *data, uint32_t length)
{
    const int count = channel_count(conn);
    std::vector<RemoteChnStatusRpt> table(std::size_t(count), RemoteChnStatusRpt{});
    const auto *bytes = static_cast<const uint8_t *>(data);
    if (bytes && length >= 4) {
        const uint32_t entry = rd32(bytes);
        if (entry > 0) {
            const std::size_t available = length / entry;
            const std::size_t n = std::min<std::size_t>(available, table.size());
            for (std::size_t i = 0; i < n; ++i)
                std::memcpy(&table[i], bytes + i * std::size_t(entry),
                            std::min<std::size_t>(entry, sizeof(RemoteChnStatusRpt)));
        }
    }
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    conn.tables.statusReports = std::move(table);
    const int type = device_type_of(conn.deviceInfo);
    if ((type != device_type_ipc_a && type != device_type_ipc_b) || count == 0)
        return false;
    for (int c = 0; c < count; ++c) {
        const RemoteChnStatusRpt &e = conn.tables.statusReports[std::size_t(c)];
        conn.tables.videoLoss[c] = e.VLossState;
        apply_online_rule(conn, c, uint32_t(int32_t(e.CurChnState)));
    }
    return true;
}

} // namespace

int connect_state_code(const std::string &text)
{
    for (const connect_state &s : connect_states)
        if (text == s.text)
            return s.code;
    return -1;
}

int device_type_of(const uint8_t *deviceInfo)
{
    return deviceInfo[5] & 0x0F;
}

void reset_tables(connection_record &conn)
{
    connection_tables &t = conn.tables;
    std::lock_guard<std::mutex> lock(t.mutex);
    std::memset(t.onlineA, 0, sizeof t.onlineA);
    std::memset(t.onlineB, 0, sizeof t.onlineB);
    std::memset(t.channels, 0, sizeof t.channels);
    std::memset(t.videoLoss, 0, sizeof t.videoLoss);
    std::memset(&t.abilities, 0, sizeof t.abilities);
}

void release_tables(connection_record &conn)
{
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    std::vector<RemoteChnStatusRpt>().swap(conn.tables.statusReports);
}

void mark_all_online(connection_record &conn)
{
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    const int n = channel_count(conn);
    for (int c = 0; c < n; ++c) {
        conn.tables.onlineA[c] = 1;
        conn.tables.onlineB[c] = 1;
    }
}

void channel_status_report(const connection_record &conn, int channel, RemoteChnStatusRpt *out)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof *out);
    std::lock_guard<std::mutex> lock(conn.tables.mutex);
    if (channel >= 0 && channel < conn.channelCount && std::size_t(channel) < conn.tables.statusReports.size())
        *out = conn.tables.statusReports[std::size_t(channel)];
}

void route_alarm_report(connection_record &conn, uint16_t kind, const void *data, uint32_t length)
{
    if (!conn.open)
        return;
    // The tables follow every report; the messages need the alarm-message callback.
    {
        switch (kind) {
        case kind_alarm_json:
            forward_text(conn, "MsgAlarmJsonInfo", data, length);
            break;
        case kind_http_device_description:
            apply_device_description(conn, std::string(static_cast<const char *>(data ? data : ""), data ? length : 0).c_str());
            break;
        case kind_http_channel_description: {
            std::vector<int32_t> states;
            const std::string text(static_cast<const char *>(data ? data : ""), data ? length : 0);
            if (apply_channel_description(conn, text.c_str(), states))
                send_channel_status(conn, states);
            break;
        }
        case kind_http_alarm:
            forward_text(conn, "MsgHttpAlarmInfo", data, length);
            break;
        case kind_switch_alarm_status:
            forward_text(conn, "KvSDKSwitchAlarmStatusEx", data, length);
            break;
        case kind_http_login_range:
            forward_text(conn, "MsgHttpLoginRangeInfo", data, length);
            break;
        case kind_video_loss:
            if (apply_video_loss(conn, data, length))
                send_channel_status(conn, online_b_values(conn));
            break;
        case kind_device_status:
            if (apply_device_status(conn, data, length))
                send_channel_status(conn, online_b_values(conn));
            break;
        case kind_channel_status_report:
            if (apply_status_report(conn, data, length))
                send_channel_status(conn, online_b_values(conn));
            break;
        default:
            break;
        }
    }
    if (conn.open && conn.rawAlarmCallback)
        conn.rawAlarmCallback(kind, static_cast<const char *>(data), int(length), conn.user);
}

void apply_http_login_info(connection_record &conn, const char *deviceJson, const char *channelJson)
{
    if (deviceJson)
        apply_device_description(conn, deviceJson);
    std::vector<int32_t> states;
    if (channelJson && apply_channel_description(conn, channelJson, states))
        send_channel_status(conn, states);
}

void on_alarm_report(CKvDevice &device, uint16_t kind, const void *data, uint32_t length)
{
    route_alarm_report(device.connection_state(), kind, data, length);
}

void on_http_login_info(CKvDevice &device, const char *deviceJson, const char *channelJson)
{
    apply_http_login_info(device.connection_state(), deviceJson, channelJson);
}

} // namespace connection_messages
