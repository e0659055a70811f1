#include "human_face_sessions.h"

#include "CKvDevice.h"
#include "face_report.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include "KvNet.h"

#include <mutex>

namespace {

constexpr uint8_t report_type_binary = 0;
constexpr uintptr_t status_success = 1;
constexpr uintptr_t status_fail = 2;
constexpr int result_null_session = -5;
constexpr int result_wrong_kind = -1;

bool passed_through(uint8_t type) { return type == 1 || type == 2 || type == 6 || type == 7; }

// {"status": "success"} or {"status": "fail"}; empty for other codes.
std::string status_text(uintptr_t code)
{
    if (code != status_success && code != status_fail)
        return {};
    Json::Value v(Json::objectValue);
    v["status"] = code == status_success ? "success" : "fail";
    return kvwrap::write_styled(v);
}

} // namespace

// ---- face alarm report --------------------------------------------------

human_face_alarm_report::human_face_alarm_report(CKvDevice *owner, const char *deviceName)
    : base_instance(owner, kv_kind_human_face_alarm_report, "human_face_alarm_report", deviceName)
{
}

human_face_alarm_report::~human_face_alarm_report() { stop(); }

bool human_face_alarm_report::start(void *netConnection, const human_face_alarm_report_param &param)
{
    netConnection_ = netConnection;
    dataCallback_ = param.data_callback;
    statusCallback_ = param.status_callback;
    user_ = param.user;
    AlarmRequestInfo info{};
    info.data_callback = &human_face_alarm_report::KvNetAlarmRequestInfoDataCallbackFun;
    info.status_callback = &human_face_alarm_report::KvNetAlarmRequestStatusCallbackFun;
    info.user = this;
    // Active before the handle exists: the first report may come at once.
    set_active(true);
    request_ = netConnection_ ? KvNetStartAlarmRequestInfo(netConnection_, &info) : nullptr;
    set_active(request_ != nullptr);
    return request_ != nullptr;
}

int human_face_alarm_report::stop()
{
    if (!is_active() && !request_)
        return 0;
    deactivate_locked();
    KvNetStopAlarmRequestInfo(&request_);
    dataCallback_ = nullptr;
    statusCallback_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[%s] call <human_face_alarm_report stop> result:success\n", device_name().c_str());
    return 0;
}

void human_face_alarm_report::KvNetAlarmRequestInfoDataCallbackFun(const char *data, int length,
                                                                   const KvReportHeadOut *head, void *session)
{
    if (session)
        static_cast<human_face_alarm_report *>(session)->on_report(data, length, head);
}

void human_face_alarm_report::KvNetAlarmRequestStatusCallbackFun(void *code, void *session)
{
    if (session)
        static_cast<human_face_alarm_report *>(session)->on_status(reinterpret_cast<uintptr_t>(code));
}

void human_face_alarm_report::on_report(const char *data, int length, const KvReportHeadOut *head)
{
    const kv_face_data_callback cb = dataCallback_;
    if (!is_active() || !cb || !data || length <= 0 || !head)
        return;
    void *user = user_;
    const uint8_t type = head->report_type;
    if (passed_through(type)) {
        const std::string headText = face_report::head_text(type, head->version);
        cb(data, length, headText.c_str(), user);
        return;
    }
    if (type != report_type_binary)
        return;
    face_report::result r;
    if (!face_report::parse(reinterpret_cast<const uint8_t *>(data), std::size_t(length), r))
        return;
    if (r.face_count) {
        const std::string headText = face_report::head_text(1, r.version);
        cb(r.faces.c_str(), int(r.faces.size()), headText.c_str(), user);
    }
    if (r.object_count) {
        const std::string headText = face_report::head_text(2, r.version);
        cb(r.objects.c_str(), int(r.objects.size()), headText.c_str(), user);
    }
}

void human_face_alarm_report::on_status(uintptr_t code)
{
    const kv_status_callback cb = statusCallback_;
    const std::string text = status_text(code);
    if (text.empty() || !is_active() || !cb)
        return;
    cb(text.c_str(), user_);
}

// ---- face parameters ----------------------------------------------------

human_face_remote_param::human_face_remote_param(CKvDevice *owner, const char *deviceName)
    : base_instance(owner, kv_kind_human_face_remote_param, "human_face_remote_param", deviceName)
{
}

human_face_remote_param::~human_face_remote_param() { stop(); }

bool human_face_remote_param::start(void *netConnection, const human_face_param &param)
{
    netConnection_ = netConnection;
    dataCallback_ = param.data_callback;
    statusCallback_ = param.status_callback;
    user_ = param.user;
    AlarmParamInfo info{};
    info.data_callback = &human_face_remote_param::KvNetAlarmParamInfoDataCallbackFun;
    info.status_callback = &human_face_remote_param::KvNetAlarmRequestStatusCallbackFun;
    info.user = this;
    set_active(true);
    request_ = netConnection_ ? KvNetStartAlarmParamInfo(netConnection_, &info) : nullptr;
    set_active(request_ != nullptr);
    return request_ != nullptr;
}

int human_face_remote_param::stop()
{
    if (!is_active() && !request_)
        return 0;
    deactivate_locked();
    KvNetStopAlarmParamInfo(&request_);
    dataCallback_ = nullptr;
    statusCallback_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[%s] call <human_face_remote_param stop> result:success\n", device_name().c_str());
    return 0;
}

int human_face_remote_param::send_human_face_param(const char *data, int length)
{
    if (!is_active() || !request_ || !data || length == 0)
        return 0;
    AlarmParamJson msg{};
    msg.param = data;
    msg.param_size = uint32_t(length);
    KvNetSendAlarmParamJson(request_, &msg);
    return 0;
}

void human_face_remote_param::KvNetAlarmParamInfoDataCallbackFun(const char *text, int length, void *session)
{
    if (session)
        static_cast<human_face_remote_param *>(session)->on_data(text, length);
}

void human_face_remote_param::KvNetAlarmRequestStatusCallbackFun(void *code, void *session)
{
    if (session)
        static_cast<human_face_remote_param *>(session)->on_status(reinterpret_cast<uintptr_t>(code));
}

void human_face_remote_param::on_data(const char *text, int length)
{
    const kv_face_op_data_callback cb = dataCallback_;
    if (is_active() && cb)
        cb(text, length, user_);
}

void human_face_remote_param::on_status(uintptr_t code)
{
    const kv_status_callback cb = statusCallback_;
    const std::string text = status_text(code);
    if (text.empty() || !is_active() || !cb)
        return;
    cb(text.c_str(), user_);
}

// ---- device -------------------------------------------------------------

void *CKvDevice::start_human_face_alarm_report(const human_face_alarm_report_param *param)
{
    if (!param)
        return nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto &s : sessions_)
            if (s.second && s.second->kind() == kv_kind_human_face_alarm_report)
                return nullptr;
    }
    auto *session = new human_face_alarm_report(this, name().c_str());
    session->stop();
    const bool ok = session->start(login_handle(), *param);
    kvwrap::log_line("[%s] call <human_face_alarm_report start> result:%s\n", name().c_str(), ok ? "success" : "fail");
    return finish_start(session, ok);
}

int CKvDevice::stop_human_face_alarm_report(void *handle)
{
    stop_session(handle);
    return 0;
}

void *CKvDevice::start_human_face_param(const human_face_param *param)
{
    if (!param)
        return nullptr;
    auto *session = new human_face_remote_param(this, name().c_str());
    session->stop();
    const bool ok = session->start(login_handle(), *param);
    kvwrap::log_line("[%s] call <human_face_remote_param start> result:%s\n", name().c_str(), ok ? "success" : "fail");
    return finish_start(session, ok);
}

int CKvDevice::stop_human_face_param(void *handle)
{
    stop_session(handle);
    return 0;
}

// ---- C interface --------------------------------------------------------

extern "C" void *kv_start_human_face_alarm_report(human_face_alarm_report_param *param)
{
    CKvDevice *device = param ? CKvDevice::get_device(param->device) : nullptr;
    return device ? device->start_human_face_alarm_report(param) : nullptr;
}

extern "C" int kv_stop_human_face_alarm_report(void *ses)
{
    auto *session = base_instance::from_handle(ses);
    if (!session || !session->owner())
        return result_null_session;
    return session->owner()->stop_human_face_alarm_report(ses);
}

extern "C" void *kv_start_human_face_param(human_face_param *param)
{
    CKvDevice *device = param ? CKvDevice::get_device(param->device) : nullptr;
    return device ? device->start_human_face_param(param) : nullptr;
}

extern "C" int kv_send_human_face_param(void *ses, const char *data, int length)
{
    auto *session = base_instance::from_handle(ses);
    if (!session)
        return result_null_session;
    if (session->kind() != kv_kind_human_face_remote_param)
        return result_wrong_kind;
    return session->send_human_face_param(data, length);
}

extern "C" int kv_stop_human_face_param(void *ses)
{
    auto *session = base_instance::from_handle(ses);
    if (!session || !session->owner())
        return result_null_session;
    return session->owner()->stop_human_face_param(ses);
}
