#include "local_playback_thumbnails.h"

#include "KvPlayer.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"

#include <cstring>

namespace {
constexpr unsigned int thumbnails_kind = 7;
constexpr int picture_png = 1;
constexpr int picture_jpeg = 2;
constexpr uint64_t ms_to_us = 1000;
} // namespace

local_playback_thumbnails::local_playback_thumbnails()
    : base_instance(nullptr, kv_kind_local_playback_thumbnails, "local_playback_thumbnails", "")
{
}

local_playback_thumbnails::~local_playback_thumbnails() { stop(); }

std::string local_playback_thumbnails::status_text(unsigned int code)
{
    const char *text;
    switch (code) {
    case 1: text = "net file not enough"; break;
    case 11: text = "file play end"; break;
    case 21: text = "create decoder failed"; break;
    case 31: text = "file create failed"; break;
    case 32: text = "file write failed"; break;
    default: text = "unknown error"; break;
    }
    Json::Value v;
    v["status"] = text;
    return kvwrap::write_styled(v);
}

int local_playback_thumbnails::start(const char *json, kv_local_thumbnail_callback cb, void *user)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req)) {
        kvwrap::log_line("[:] call <local_playback_thumbnails start> error:kv_parse_json_error\n");
        return -3;
    }
    const int format = kvwrap::get_text(req, "picture type") == "png" ? picture_png : picture_jpeg;
    PlayFileListInfoV1 entry{};
    if (const int r = pbutil::file_entry_texts(entry, kvwrap::get_text(req, "file name"),
                                               kvwrap::get_text(req, "password"), "local_playback_thumbnails start"))
        return r;
    play_ = KvPlayCreatePlayInstance(thumbnails_kind);
    if (!play_) {
        kvwrap::log_line("[:] call <local_playback_thumbnails start> result:fail\n");
        return -1;
    }
    callback_ = cb;
    user_ = user;
    KvPlayNewOpenPlayFileListExParamV1 list{&entry, 1, 0};
    const int rc = KvPlayNewOpenPlayFileListExV1(play_, &list);
    if (rc == 0) {
        KvPlaySetCapturePictureCallback(play_, format, &local_playback_thumbnails::CAPTURE_PICTURE_CALLBACK_FUN, this);
        KvPlaySetCallbackMessageEx(play_, &local_playback_thumbnails::THUMBNAILS_PLAY_FUN_CALLBACK_FUN, this);
        KvPlayStartPlay(play_);
        set_active(true);
        kvwrap::log_line("[:] call <local_playback_thumbnails start> result:success\n");
        return 0;
    }
    const char *error;
    int result;
    switch (rc) {
    case -2: error = "kv_file_not_found"; result = -8; break;
    case -3: error = "kv_file_access_error"; result = -9; break;
    case -4: error = "kv_need_input_password"; result = -10; break;
    case -5: error = "kv_hk_mp4_file"; result = -15; break;
    case -6: error = "kv_unknown_mp4_file"; result = -16; break;
    default: error = "kv_unknown_error"; result = -2; break;
    }
    kvwrap::log_line("[:] call <local_playback_thumbnails start> error:%s\n", error);
    return result;
}

int local_playback_thumbnails::input_local_playback_time(uint64_t time)
{
    if (!is_active() || !play_)
        return -1;
    return KvPlaySetCurPlayedTime(play_, time * ms_to_us) == 0 ? 0 : -1;
}

void local_playback_thumbnails::CAPTURE_PICTURE_CALLBACK_FUN(void *picture, int length, uint64_t, void *user)
{
    auto *self = static_cast<local_playback_thumbnails *>(user);
    if (!self || !picture || length == 0)
        return;
    self->deliver([&] {
        if (self->callback_)
            self->callback_(static_cast<const char *>(picture), length, nullptr, self->user_);
    });
}

void local_playback_thumbnails::THUMBNAILS_PLAY_FUN_CALLBACK_FUN(unsigned int code, void *user)
{
    auto *self = static_cast<local_playback_thumbnails *>(user);
    if (!self)
        return;
    const std::string text = status_text(code);
    self->deliver([&] {
        if (self->callback_)
            self->callback_(nullptr, 0, text.c_str(), self->user_);
    });
}

int local_playback_thumbnails::stop()
{
    if (!is_active() && !play_)
        return 0;
    deactivate_locked();
    if (play_) {
        KvPlayStopPlay(play_);
        KvPlayDestroyPlayInstance(play_);
        play_ = nullptr;
    }
    callback_ = nullptr;
    user_ = nullptr;
    kvwrap::log_line("[:] call <local_playback_thumbnails stop> result:success\n");
    return 0;
}
