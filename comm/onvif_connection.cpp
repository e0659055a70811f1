#include "onvif_connection.h"

#include "onvif_callback_gate.h"
#include "onvif_gui_calls.h"
#include "onvif_gui_text.h"
#include "kv_wrapper_json.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr uint32_t kStatusLoggedIn = 101;
constexpr uint16_t kAlarmMotion = 191;
constexpr uint16_t kAlarmChannelStatus = 611;
constexpr uint32_t kMotionRecordBytes = 616;
constexpr int kChannelOnlineStatus = 2;
constexpr uint8_t kRightsFill = 0x0F;

constexpr uint32_t kCameraLowType = 0x00010100;
constexpr uint32_t kCameraHighType = 0x4B480401;
constexpr uint32_t kRecorderLowType = 0x00120105;
constexpr uint32_t kRecorderHighType = 0x4B760305;

// The connections between login and logout; the adapter's callbacks reach
// only these user pointers, and logout waits for the callbacks that did.
onvif_callback_gate s_conn_gate;
// Guards the device information against the GUI's readers.
std::mutex s_rsp_mutex;

} // namespace

// One call into the GUI's callbacks for a connection that is logged in, with
// the callbacks as they were when it began.
struct onvif_connection_delivery {
    onvif_connection *conn = nullptr;
    kv_status_callback status_cb = nullptr;
    kv_alarm_json_callback alarm_cb = nullptr;
    void *user = nullptr;
    onvif_callback_gate::pass pass;

    explicit onvif_connection_delivery(void *userPointer)
        : pass(s_conn_gate, userPointer, [this, userPointer] {
              auto *c = static_cast<onvif_connection *>(userPointer);
              if (!c->logged_in_)
                  return false;
              conn = c;
              status_cb = c->status_cb_;
              alarm_cb = c->alarm_cb_;
              user = c->user_;
              return true;
          })
    {
    }
    bool active() const { return pass.ok(); }
    LoginRsp rsp() const { return conn->login_rsp(); }
};

onvif_connection::onvif_connection() = default;

void *onvif_connection::handle() const
{
    return s_conn_gate.locked([this] { return handle_; });
}

onvif_connection::~onvif_connection()
{
    // The owner logs out first; this only makes sure no callback can find a
    // connection that is gone.
    forget_param_query();
    s_conn_gate.close(this);
}

const char *onvif_connection::status_text(int64_t code)
{
    switch (code) {
    case 0: return "connecting";
    case 2:
    case 3:
    case 4: return "close";
    case 101: return "success";
    case 102: return "user logined";
    case 103:
    case 104: return "user or password error";
    case 106: return "user no right";
    case 107: return "ip filter";
    case 108: return "max user";
    case 110: return "user disabled";
    case 111: return "force change password";
    case 112: return "force close brower";
    case 113: return "forbidden ip";
    case 121: return "p2p mode";
    case 122: return "relay mode";
    case 124: return "TLS refused by the camera";
    case 125: return "events refused by the camera";
    default: return nullptr;
    }
}

void onvif_connection::write_type_header(LoginRsp &rsp)
{
    if (rsp.ChannelNum == 1) {
        rsp.LowType = kCameraLowType;
        rsp.HighType = kCameraHighType;
    } else {
        rsp.LowType = kRecorderLowType;
        rsp.HighType = kRecorderHighType;
    }
}

int onvif_connection::login(const device_login_param *param)
{
    logout();
    Json::Value req;
    if (!param || !kvwrap::parse_object(param->json, req))
        return -3;
    status_cb_ = param->status_callback;
    alarm_cb_ = param->alarm_json_callback;
    user_ = param->user;
    {
        std::lock_guard<std::mutex> rspLock(s_rsp_mutex);
        std::memset(&rsp_, 0, sizeof rsp_);
    }

    const std::string address = kvwrap::get_text(req, "ip or id");
    const std::string user = kvwrap::get_text(req, "user");
    const std::string password = kvwrap::get_text(req, "password");
    KvNetConnectionParam start{};
    start.ip_or_id = address.c_str();
    start.port = uint32_t(kvwrap::get_int(req, "media port"));
    start.user = user.c_str();
    start.password = password.c_str();
    start.user_data = this;
    start.auto_reconnect = 1;  // the alarm-report switch
    start.alarm_callback = &onvif_connection::alarm_callback_fun;
    start.spare_flag = 1;      // the connection-report switch
    start.simple_status_callback = &onvif_connection::connect_callback_fun;
    void *handle = onvif_gui_calls::current().connection_start(&start);

    s_conn_gate.open(this, [this, handle] {
        handle_ = handle;
        logged_in_ = handle != nullptr;
    });
    return handle ? 0 : -1;
}

int onvif_connection::logout()
{
    // After this no callback of this connection reaches the GUI: the ones
    // running on other threads have ended.
    void *handle = nullptr;
    const bool fromOwnCallback = s_conn_gate.close(this, [this, &handle] {
        logged_in_ = false;
        handle = handle_;
    });
    if (handle && fromOwnCallback) {
        // The adapter's stop waits for the thread that runs this callback.
        std::thread([handle]() mutable { onvif_gui_calls::current().connection_stop(&handle); }).detach();
    } else if (handle) {
        onvif_gui_calls::current().connection_stop(&handle);
    }
    s_conn_gate.locked([this] {
        handle_ = nullptr;
        status_cb_ = nullptr;
        alarm_cb_ = nullptr;
        user_ = nullptr;
    });
    return 0;
}

void onvif_connection::InitDeviceAndChannelInfo()
{
    // Called within a delivery: the handle stays valid until it ends.
    LoginRsp info{};
    std::memset(&info.UserSetRight, kRightsFill, sizeof info.UserSetRight);
    std::memset(&info.PreviewChannel, kRightsFill, sizeof info.PreviewChannel);
    std::memset(&info.PlayBackChannel, kRightsFill, sizeof info.PlayBackChannel);
    std::memset(&info.BackupChannel, kRightsFill, sizeof info.BackupChannel);
    std::memset(&info.PtzControlChannel, kRightsFill, sizeof info.PtzControlChannel);
    info.UserPreview = info.UserPlayBack = info.UserBackup = info.UserPtzControl = kRightsFill;
    std::memset(info.RightsReserved, kRightsFill, sizeof info.RightsReserved);
    void *handle = this->handle();
    if (onvif_gui_calls::current().get_dev_info(handle, &info, uint32_t(sizeof info)))
        write_type_header(info);
    std::lock_guard<std::mutex> rspLock(s_rsp_mutex);
    rsp_ = info;
}

void onvif_connection::connect_callback_fun(uint32_t code, void *user)
{
    onvif_connection_delivery d(user);
    if (d.active() && d.status_cb)
        d.conn->connect_callback_process(code, d);
}

void onvif_connection::connect_callback_process(int64_t code, const onvif_connection_delivery &d)
{
    const char *text = status_text(code);
    if (code == kStatusLoggedIn)
        InitDeviceAndChannelInfo();
    if (text) {
        Json::Value status(Json::objectValue);
        status["status"] = text;
        d.status_cb(kvwrap::write_styled(status).c_str(), d.user);
    }
    if (code == kStatusLoggedIn && d.alarm_cb) {
        Json::Value list(Json::arrayValue);
        const int channels = onvifgui::channel_count(d.rsp().ChannelNum);
        for (int i = 0; i < channels; ++i) {
            Json::Value entry(Json::objectValue);
            entry["online"] = true;
            list.append(entry);
        }
        if (!list.empty())
            d.alarm_cb("KvSDKChannelStatus", kvwrap::write_styled(list).c_str(), d.user);
    }
}

void onvif_connection::alarm_callback_fun(uint16_t kind, void *data, uint32_t length, void *user)
{
    if (kind != kAlarmMotion && kind != kAlarmChannelStatus)
        return;
    onvif_connection_delivery d(user);
    if (!d.active() || !d.alarm_cb)
        return;
    if (kind == kAlarmMotion)
        d.conn->process_alarm_to_json(kind, data, length, d);
    else
        d.conn->process_channel_status(kind, data, length, d);
}

void onvif_connection::process_alarm_to_json(uint16_t, const void *data, uint32_t length,
                                             const onvif_connection_delivery &d)
{
    uint8_t record[kMotionRecordBytes] = {};
    if (data)
        std::memcpy(record, data, std::min<uint32_t>(length, kMotionRecordBytes));
    uint32_t channel = 0;
    int32_t motion = 0;
    std::memcpy(&channel, record, sizeof channel);
    std::memcpy(&motion, record + sizeof channel, sizeof motion);
    Json::Value item(Json::objectValue);
    item["channel"] = Json::UInt(channel);
    item["motion"] = Json::Int(motion);
    Json::Value report(Json::objectValue);
    report["data"].append(item);
    d.alarm_cb("OtherSDKAlarmStatus", kvwrap::write_styled(report).c_str(), d.user);
}

void onvif_connection::process_channel_status(uint16_t, const void *data, uint32_t length,
                                              const onvif_connection_delivery &d)
{
    Json::Value status;
    const std::string text = data ? std::string(static_cast<const char *>(data), length) : std::string();
    if (!kvwrap::parse_object(text.c_str(), status))
        return;
    const Json::Value &list = status["data"];
    Json::Value channels(Json::arrayValue);
    const int count = onvifgui::channel_count(d.rsp().ChannelNum);
    for (int i = 0; i < count; ++i) {
        int online = 0;
        if (list.isArray() && Json::ArrayIndex(i) < list.size()) {
            const Json::Value &item = list[Json::ArrayIndex(i)];
            if (item.isObject() && item["ChnStatus"].isIntegral() && item["ChnStatus"].asInt64() == kChannelOnlineStatus)
                online = 1;
        }
        Json::Value entry(Json::objectValue);
        entry["online"] = online;
        channels.append(entry);
    }
    if (channels.empty())
        return;
    Json::Value report(Json::objectValue);
    report["channel status"] = channels;
    d.alarm_cb("KvSDKChannelStatusEx", kvwrap::write_styled(report).c_str(), d.user);
}

LoginRsp onvif_connection::login_rsp() const
{
    std::lock_guard<std::mutex> rspLock(s_rsp_mutex);
    return rsp_;
}

std::string onvif_connection::get_login_rsp() const
{
    return login_reply_json(login_rsp());
}
