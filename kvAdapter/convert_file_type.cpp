#include "convert_file_type.h"

#include "CKvDevice.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"

#include "KvPlayer.h"

#include <new>

convert_file_type::convert_file_type() : base_instance(nullptr, kv_kind_convert_file_type, "convert_file_type", "") {}

convert_file_type::~convert_file_type()
{
    stop();
    if (player_) {
        KvPlayDestroyPlayInstance(player_);
        player_ = nullptr;
    }
}

int convert_file_type::start(const char *json, kv_status_callback cb, void *user)
{
    stop();
    Json::Value req;
    if (!pbutil::parse_object(json, req)) {
        kvwrap::log_line("[:] call <convert_file_type start> error:kv_parse_json_error\n");
        return -3;
    }
    const std::string source = pbutil::get_string(req, "source file");
    const std::string target = pbutil::get_string(req, "target file");
    progressCallback_ = cb;
    user_ = user;
    player_ = KvPlayCreatePlayInstance(0);
    if (!player_)
        return -1;
    // Active before the task starts, so that its first report is not lost.
    set_active(true);
    if (KvPlayConvertFileStart(player_, source.c_str(), target.c_str(), this,
                               &convert_file_type::CONVERT_STATUS_CALLBACK_FUN)
        != 0) {
        set_active(false);
        kvwrap::log_line("[:] call <convert_file_type start> result:fail\n");
        return -1;
    }
    kvwrap::log_line("[:] call <convert_file_type start> result:success\n");
    return 0;
}

int convert_file_type::stop()
{
    if (!is_active() && !player_)
        return 0;
    deactivate_locked();
    if (player_) {
        // Waits until the conversion task has ended.
        KvPlayConvertFileStop(player_);
        KvPlayDestroyPlayInstance(player_);
        player_ = nullptr;
    }
    progressCallback_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[:] call <convert_file_type stop> result:success\n");
    return 0;
}

void convert_file_type::CONVERT_STATUS_CALLBACK_FUN(int progress, void *user)
{
    auto *self = static_cast<convert_file_type *>(user);
    if (!self || !self->is_active() || !self->progressCallback_)
        return;
    Json::Value v(Json::objectValue);
    v["progress"] = progress;
    const std::string text = pbutil::write_styled(v);
    self->deliver([&] {
        if (self->progressCallback_)
            self->progressCallback_(text.c_str(), self->user_);
    });
}

// ---- device-less entry points ----

void *CKvDevice::start_convert_file(const char *json, kv_status_callback cb, void *user)
{
    auto *session = new (std::nothrow) convert_file_type();
    if (!session)
        return nullptr;
    if (session->start(json, cb, user) != 0) {
        delete session;
        return nullptr;
    }
    return session;
}

int CKvDevice::stop_convert_file(void *handle)
{
    if (!base_instance::is_live(handle))
        return -5;
    auto *session = static_cast<base_instance *>(handle);
    const int rc = session->stop();
    delete session;
    return rc;
}

extern "C" void *kv_start_convert_file(const char *json, kv_status_callback cb, void *user)
{
    return CKvDevice::start_convert_file(json, cb, user);
}

extern "C" int kv_stop_convert_file(void *ses)
{
    return CKvDevice::stop_convert_file(ses);
}
