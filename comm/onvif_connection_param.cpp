// The parameter pages' requests for an ONVIF device: a JSON request naming a
// group by "type" becomes one of the line's parameter messages for the
// adapter, and its answer record the reply {"data": {...}}.
#include "onvif_connection.h"

#include "onvif_gui_calls.h"
#include "onvif_param_records.h"

#include "KvTextCut.h"
#include "kv_wrapper_json.h"
#include "onvif_gui_text.h"
#include "onvif_live_limits.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using namespace onvif_param;

constexpr uint32_t kNoMessage = 0;
constexpr uint32_t kPlainDeviceAnswerSize = 64;
constexpr std::size_t kChnNameBytes = onvif_live::kChannelNameBytes;
constexpr int kAddressParts = 4;
constexpr int kByteMax = 255;
constexpr int64_t kMaskChannels = 256;
constexpr uint32_t kChannelMaskLength = sizeof(KvNetChannelMask);

// One plain query: the asking connection and its message number. The
// answer callback accepts it only while it is its connection's current one.
struct query_context {
    onvif_connection *conn;
    uint32_t message;
};

std::mutex s_param_mutex;
std::map<const onvif_connection *, std::unique_ptr<query_context>> s_onvifParam;

// The text, zero-padded, of at most `limit` bytes and never past the
// field's terminator: a longer one is cut before the letter that does not
// fit whole, so the camera is never sent half a letter.
template <std::size_t N>
void set_text(char (&field)[N], const std::string &text, std::size_t limit = N - 1)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), kvtext::utf8_cut(text, std::min(limit, N - 1)));
}

// Copies an answer record whose first u32 is its length, at most sizeof(T).
template <class T>
T answer_record(const void *answer)
{
    T record{};
    uint32_t length = 0;
    std::memcpy(&length, answer, sizeof length);
    std::memcpy(&record, answer, std::min<std::size_t>(length, sizeof record));
    return record;
}

Json::Value base_info_json(const base_info_502 &r)
{
    Json::Value d(Json::objectValue);
    d["DeviceName"] = onvifgui::field_text(r.DeviceName);
    d["SoftwareVer"] = onvifgui::field_text(r.SoftwareVer);
    d["HardwareVer"] = onvifgui::field_text(r.HardwareVer);
    d["SerialNumberEX"] = onvifgui::field_text(r.SerialNumberEX);
    d["IpAddr"] = onvifgui::field_text(r.IpAddr);
    d["WebPort"] = Json::UInt(r.WebPort);
    d["MacAddr"] = onvifgui::field_text(r.MacAddr);
    return d;
}

Json::Value live_json(const live_573 &r)
{
    Json::Value d(Json::objectValue);
    d["ChnName"] = onvifgui::field_text(r.ChnName);
    d["DateMode"] = Json::UInt(r.DateTimeMode >> 4);
    d["TimeMode"] = Json::UInt(r.DateTimeMode & 0x0F);
    d["ShowDateTimeFlag"] = Json::UInt(r.ShowDateTimeFlag);
    d["ShowChnNameFlag"] = Json::UInt(r.ShowChnNameFlag);
    d["DateTimePosX"] = Json::UInt(r.DateTimePosX);
    d["DateTimePosY"] = Json::UInt(r.DateTimePosY);
    d["ChnNamePosX"] = Json::UInt(r.ChnNamePosX);
    d["ChnNamePosY"] = Json::UInt(r.ChnNamePosY);
    return d;
}

Json::Value upgrade_json(const upgrade_331 &r)
{
    Json::Value d(Json::objectValue);
    d["UploadDelay"] = Json::UInt64(r.UploadDelay);
    d["ExpectedDownTime"] = Json::UInt64(r.ExpectedDownTime);
    d["url"] = onvifgui::field_text(r.url);
    return d;
}

Json::Value network_json(const network_511 &r)
{
    Json::Value d(Json::objectValue);
    d["NetMask"] = onvif_connection::byteToQString(r.NetMask, kAddressParts);
    d["IPAddr"] = onvif_connection::byteToQString(r.IPAddr, kAddressParts);
    d["EnableDHCP"] = Json::UInt(r.EnableDHCP);
    d["NetworkMode"] = Json::UInt(r.NetworkMode);
    d["dns1"] = onvif_connection::byteToQString(r.dns1, kAddressParts);
    d["GateWay"] = onvif_connection::byteToQString(r.GateWay, kAddressParts);
    d["WebPort"] = Json::UInt(r.WebPort);
    d["Port"] = Json::UInt(r.Port);
    return d;
}

Json::Value general_json(const general_524 &r)
{
    Json::Value d(Json::objectValue);
    d["TimeZone"] = onvifgui::field_text(r.TimeZone);
    d["DateTimeType"] = r.DateTimeType;
    d["DaylightSavings"] = r.DaylightSavings;
    d["SyncTime"] = r.SyncTime;
    d["Year"] = r.Year;
    d["Month"] = r.Month;
    d["Day"] = r.Day;
    d["Hour"] = r.Hour;
    d["Minute"] = r.Minute;
    d["Second"] = r.Second;
    d["HostMode"] = r.HostMode;
    d["NTPServer"] = onvifgui::field_text(r.NTPServer);
    return d;
}

// The channel a request names, as the line's channel mask (bit c of the
// 256-bit mask for channel c); false when it names none.
bool channel_mask_of(const Json::Value &req, KvNetChannelMask &mask)
{
    if (!req.isMember("channel") || !req["channel"].isNumeric())
        return false;
    const int64_t channel = kvwrap::get_int(req, "channel");
    if (channel < 0 || channel >= kMaskChannels)
        return false;
    mask = KvNetChannelMask{};
    mask.length = kChannelMaskLength;
    mask.mask[channel / 32] = 1u << (channel % 32);
    return true;
}

Json::Value reply_of(Json::Value data)
{
    Json::Value reply(Json::objectValue);
    reply["data"] = std::move(data);
    return reply;
}

} // namespace

std::string onvif_connection::byteToQString(const uint8_t *bytes, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += '.';
        text += std::to_string(unsigned(bytes[i]));
    }
    return text;
}

bool onvif_connection::QStringTobyte(const std::string &text, uint8_t out[4])
{
    uint8_t parsed[kAddressParts];
    bool present[kAddressParts] = {};
    std::size_t start = 0;
    for (int part = 0; part < kAddressParts && start <= text.size(); ++part) {
        const std::size_t dot = text.find('.', start);
        const std::string field = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        char *end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        const bool number = !field.empty() && end && *end == 0;
        // A number that is no byte would be stored as another address.
        if (number && (value < 0 || value > kByteMax))
            return false;
        parsed[part] = number ? uint8_t(value) : 0;
        present[part] = true;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    for (int part = 0; part < kAddressParts; ++part) {
        if (present[part])
            out[part] = parsed[part];
    }
    return true;
}

void onvif_connection::forget_param_query()
{
    std::lock_guard<std::mutex> lock(s_param_mutex);
    s_onvifParam.erase(this);
}

int onvif_connection::query_param(const char *json, char *buf, int size)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    {
        std::lock_guard<std::mutex> lock(s_param_mutex);
        s_onvifParam.erase(this);
        param_reply_.clear();
    }
    const std::string type = kvwrap::get_text(req, "type");
    onvif_gui_calls &calls = onvif_gui_calls::current();

    if (kvwrap::get_int(req, "flag") == 0) {
        KvNetQueryParamParam q{};
        q.single_size = kPlainDeviceAnswerSize;
        // The presets of a recorder's channel are that channel's, not the first one's.
        KvNetChannelMask channels{};
        if (channel_mask_of(req, channels))
            q.channels = &channels;
        uint32_t message = kNoMessage;
        if (type == "BaseParam") {
            message = kMsgBaseInfo;
            q.single_size = sizeof(base_info_502);
            q.single_callback = &onvif_connection::param_callback;
        } else if (type == "LiveParam") {
            message = kMsgLive;
            q.list_item_size = sizeof(live_573);
            q.list_callback = &onvif_connection::param_callback;
        } else if (type == "Upgrade") {
            message = kMsgUpgrade;
            q.list_item_size = sizeof(upgrade_331);
            q.list_callback = &onvif_connection::param_callback;
        } else if (type == "PTZPreset") {
            message = kMsgPtzPreset;
            q.list_item_size = 0;
            q.list_callback = &onvif_connection::param_callback;
        }
        q.message = message;
        auto context = std::make_unique<query_context>(query_context{this, message});
        q.user = context.get();
        {
            std::lock_guard<std::mutex> lock(s_param_mutex);
            s_onvifParam[this] = std::move(context);
        }
        void *handle = this->handle();
        if (!handle || !calls.query_param(handle, &q))
            return -1;
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(s_param_mutex);
            reply = param_reply_;
        }
        return onvifgui::copy_reply(reply, buf, size);
    }

    KvNetQueryParamParamEx q{};
    extended_answer answer{};
    q.message = type == "NetworkParam" ? kMsgNetwork : type == "GeneralParam" ? kMsgGeneral : kNoMessage;
    q.single = &answer;
    q.single_size = sizeof answer;
    void *handle = this->handle();
    if (!handle || !calls.query_param_ex(handle, &q))
        return -1;
    Json::Value data(Json::objectValue);
    if (q.message == kMsgNetwork)
        data = network_json(answer.network);
    else if (q.message == kMsgGeneral)
        data = general_json(answer.general);
    return onvifgui::copy_reply(kvwrap::write_styled(reply_of(data)), buf, size);
}

void onvif_connection::param_callback(const void *answer, void *user)
{
    auto *context = static_cast<query_context *>(user);
    if (!context || !context->conn)
        return;
    uint32_t message = 0;
    onvif_connection *conn = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_param_mutex);
        auto it = s_onvifParam.find(context->conn);
        if (it == s_onvifParam.end() || it->second.get() != context)
            return;
        message = context->message;
        conn = context->conn;
    }
    conn->fill_param(message, answer);
}

void onvif_connection::fill_param(uint32_t message, const void *answer)
{
    Json::Value data;  // null unless the answer gives members
    if (message == kMsgPtzPreset) {
        // A later call without an answer closes the list and keeps the reply.
        Json::Value presets;
        if (!answer || !kvwrap::parse_object(static_cast<const char *>(answer), presets))
            return;
        data = presets;
    } else if (answer && message == kMsgBaseInfo) {
        data = base_info_json(answer_record<base_info_502>(answer));
    } else if (answer && message == kMsgLive) {
        data = live_json(answer_record<live_573>(answer));
    } else if (answer && message == kMsgUpgrade) {
        data = upgrade_json(answer_record<upgrade_331>(answer));
    }
    const std::string text = kvwrap::write_styled(reply_of(data));
    std::lock_guard<std::mutex> lock(s_param_mutex);
    param_reply_ = text;
}

int onvif_connection::set_param(const char *json, const char *)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req))
        return -3;
    const std::string type = kvwrap::get_text(req, "type");
    KvNetSetParamParam s{};
    live_573 live{};
    network_511 net{};
    if (type == "LiveParam") {
        s.message = kMsgLive;
        live.size = sizeof live;
        set_text(live.ChnName, kvwrap::get_text(req, "ChnName"), kChnNameBytes);
        // Date mode in the high half of the byte, time mode in the low half.
        live.DateTimeMode =
            uint8_t(((kvwrap::get_int(req, "DateMode") & 0x0F) << 4) | (kvwrap::get_int(req, "TimeMode") & 0x0F));
        live.ShowDateTimeFlag = uint8_t(kvwrap::get_int(req, "ShowDateTimeFlag"));
        live.ShowChnNameFlag = uint8_t(kvwrap::get_int(req, "ShowChnNameFlag"));
        live.DateTimePosX = uint16_t(kvwrap::get_int(req, "DateTimePosX"));
        live.DateTimePosY = uint16_t(kvwrap::get_int(req, "DateTimePosY"));
        live.ChnNamePosX = uint16_t(kvwrap::get_int(req, "ChnNamePosX"));
        live.ChnNamePosY = uint16_t(kvwrap::get_int(req, "ChnNamePosY"));
        s.items = &live;
        s.item_count = 1;
    } else if (type == "Restore") {
        s.message = kMsgRestore;
    } else if (type == "Reboot") {
        s.message = kMsgReboot;
    } else if (type == "NetworkParam") {
        s.message = kMsgNetwork;
        net.size = sizeof net;
        if (!QStringTobyte(kvwrap::get_text(req, "NetMask"), net.NetMask) ||
            !QStringTobyte(kvwrap::get_text(req, "IPAddr"), net.IPAddr) ||
            !QStringTobyte(kvwrap::get_text(req, "GateWay"), net.GateWay) ||
            !QStringTobyte(kvwrap::get_text(req, "dns1"), net.dns1))
            return -3;
        net.NetworkMode = uint8_t(kvwrap::get_int(req, "NetworkMode"));
        net.WebPort = uint32_t(kvwrap::get_int(req, "WebPort"));
        net.Port = uint32_t(kvwrap::get_int(req, "Port"));
        s.single = &net;
    }
    void *handle = this->handle();
    if (!handle)
        return -1;
    return onvif_gui_calls::current().set_param(handle, &s) ? 0 : -1;
}
