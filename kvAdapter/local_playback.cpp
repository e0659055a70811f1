#include "local_playback.h"

#include "CKvDevice.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"
#include "player_callbacks.h"

#include "KvPlayer.h"

#include <cstring>
#include <new>

namespace {
constexpr uint32_t kNoFileIndex = 0xffffffffu;

const char *open_error_name(int code)
{
    switch (code) {
    case -8: return "kv_file_not_found";
    case -9: return "kv_file_access_error";
    case -10: return "kv_need_input_password";
    case -15: return "kv_hk_mp4_file";
    case -16: return "kv_unknown_mp4_file";
    case -21: return "kv_not_passwordorcrc_error";
    default: return "kv_unknown_error";
    }
}
} // namespace

local_playback::local_playback() : base_instance(nullptr, kv_kind_local_playback, "local_playback", "") {}

local_playback::~local_playback()
{
    stop();
}

int local_playback::map_open_result(int playerResult)
{
    switch (playerResult) {
    case 0: return 0;
    case -2: return -8;
    case -3: return -9;
    case -4: return -10;
    case -5: return -15;
    case -6: return -16;
    case -7: return -21;
    default: return -2;
    }
}

const char *local_playback::message_text(unsigned int message)
{
    switch (message) {
    case 1: return "net file not enough";
    case 11: return "file play end";
    case 21: return "create decoder failed";
    case 31: return "file create failed";
    case 32: return "file write failed";
    case 34: return "fisheye frame";
    case 35: return "normal frame";
    case 36: return "decode failed";
    case 37: return "check crc failed";
    case 38: return "need password";
    case 39: return "network frame arrieved";
    case 40: return "render picture";
    case 41: return "device lost";
    case 42: return "device reset";
    case 43: return "file play next";
    default: return "unknown error";
    }
}

int local_playback::start(const _local_playback_param_ *param)
{
    stop();
    Json::Value req;
    if (!param || !pbutil::parse_object(param->json, req)) {
        kvwrap::log_line("[:] call <local_playback start> error:kv_parse_json_error\n");
        return -3;
    }
    const uint32_t channel = pbutil::get_uint(req, "channel");
    cachedDecodedFrame_ = pbutil::get_int(req, "cached decoded frame");
    disableHardwareDecode_ = pbutil::get_bool(req, "disable hardware decode");
    syncPlay_ = pbutil::get_bool(req, "sync play");
    strategy_ = pbutil::get_uint(req, "strategy");

    player_ = KvPlayCreatePlayInstance(0);
    if (!player_) {
        kvwrap::log_line("[:] call <local_playback start> result:fail\n");
        return -1;
    }
    play_ = player_;
    statusCallback_ = param->status_callback;
    reserved_ = param->reserved_callback;
    user_ = param->user;

    _SetPlayWndParam_ wnd{};
    wnd.no_hardware_decode = disableHardwareDecode_ ? 1 : 0;
    wnd.device_key = nullptr;
    wnd.channel = channel;
    KvPlaySetPlayWndEx(player_, param->window, &wnd);

    const std::string password = pbutil::get_string(req, "password");
    std::vector<PlayFileListInfoV1> entries;
    try {
        const std::string single = pbutil::get_string(req, "file name");
        if (!single.empty()) {
            PlayFileListInfoV1 e;
            std::memset(&e, 0, sizeof e);
            if (const int r = pbutil::file_entry_texts(e, single, password, "local_playback start")) {
                stop();
                return r;
            }
            e.open_mode = pbutil::get_int(req, "comv_index");
            entries.push_back(e);
        } else {
            const Json::Value &list = req["file list"];
            if (list.isArray()) {
                for (const auto &item : list) {
                    PlayFileListInfoV1 e;
                    std::memset(&e, 0, sizeof e);
                    const std::string path = item.isObject() ? pbutil::get_string(item, "path") : std::string();
                    if (const int r = pbutil::file_entry_texts(e, path, password, "local_playback start")) {
                        stop();
                        return r;
                    }
                    if (item.isObject()) {
                        e.open_mode = pbutil::get_int(item, "comv_index");
                        e.start_time = pbutil::get_uint64(item, "begin time");
                        e.end_time = pbutil::get_uint64(item, "end time");
                    }
                    entries.push_back(e);
                }
            }
            if (entries.empty()) {
                kvwrap::log_line("[:] call <local_playback start> result:\"file list\" is empty\n");
                stop();
                return -1;
            }
        }
    } catch (const std::bad_alloc &) {
        kvwrap::log_line("[:] call <local_playback start> result:new failed\n");
        stop();
        return -1;
    }

    KvPlayNewOpenPlayFileListExParamV1 listParam{entries.data(), uint32_t(entries.size()), 0};
    const int rc = KvPlayNewOpenPlayFileListExV1(player_, &listParam);
    entries.clear();
    if (rc != 0) {
        stop();
        const int code = map_open_result(rc);
        kvwrap::log_line("[:] call <local_playback start> error:%s\n", open_error_name(code));
        return code;
    }

    kvwrap::set_playback_callbacks(player_, this, *param, zoomCallback_);
    // The active flag comes first so that the first messages are not lost.
    set_active(true);
    if (!syncPlay_)
        KvPlayStartPlay(player_);
    kvwrap::log_line("[:] call <local_playback start> result:success\n");
    return 0;
}

int local_playback::stop()
{
    if (!is_active() && !player_)
        return 0;
    deactivate_locked();
    if (player_) {
        KvPlayStopPlay(player_);
        KvPlayDestroyPlayInstance(player_);
        player_ = nullptr;
        play_ = nullptr;
    }
    statusCallback_ = nullptr;
    zoomCallback_ = nullptr;
    reserved_ = nullptr;
    user_ = nullptr;
    syncPlay_ = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        decodedFrames_.clear();
        cachedDecodedFrame_ = 0;
    }
    kvwrap::log_line("[:] call <local_playback stop> result:success\n");
    return 0;
}

int local_playback::get_decoded_frame()
{
    // Nothing fills the queue: there is never a decoded frame to hand out.
    std::lock_guard<std::mutex> lock(queueMutex_);
    return decodedFrames_.empty() ? 0 : 1;
}

int local_playback::seek_by_time(const char *text)
{
    if (!player_)
        return -1;
    return KvPlaySetCurPlayedTimeEX(player_, pbutil::time_text_to_us(text)) == 0 ? 0 : -1;
}

int local_playback::seek_by_time_v1(const char *json)
{
    Json::Value req;
    if (!pbutil::parse_object(json, req)) {
        kvwrap::log_line("[:] call <local_playback seek> error:se_parse_json_error\n");
        return -3;
    }
    if (!player_)
        return -1;
    _SetCurPlayedTimeV1Param_ p;
    std::memset(&p, 0, sizeof p);
    p.time = pbutil::time_text_to_us(pbutil::get_string(req, "time").c_str());
    p.index = req.isMember("index") ? pbutil::get_uint(req, "index", kNoFileIndex) : kNoFileIndex;
    return KvPlaySetCurPlayedTimeV1(player_, &p) == 0 ? 0 : -1;
}

int local_playback::set_play_mode(const char *json)
{
    if (!player_)
        return -1;
    const int mode = pbutil::request_play_mode(json);
    if (mode < 0)
        return mode;
    KvPlaySetPlayModeEx(player_, mode, int(strategy_));
    return 0;
}

int local_playback::seek_by_key_frame_index(int index)
{
    if (!player_)
        return -1;
    return KvPlaySeekByKeyFrameIndex(player_, index) == 0 ? 0 : -1;
}

bool local_playback::is_sync_member()
{
    return syncPlay_ || groupOwned_;
}

void local_playback::deliver_status(const char *text)
{
    if (!is_active() || !statusCallback_)
        return;
    const std::string json = pbutil::status_text(text);
    deliver([&] {
        if (statusCallback_)
            statusCallback_(json.c_str(), user_);
    });
}

void local_playback::PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user)
{
    if (user)
        static_cast<local_playback *>(user)->deliver_status(message_text(message));
}

void local_playback::PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user)
{
    if (user && text)
        static_cast<local_playback *>(user)->deliver_status(text);
}

void local_playback::KvPLAY_ZOOM_CALLBACK_fun(void *info, void *user)
{
    auto *self = static_cast<local_playback *>(user);
    if (!self || !self->is_active())
        return;
    const kv_status_callback cb = self->zoomCallback_;
    if (cb)
        cb(pbutil::zoom_text(info).c_str(), self->user_);
}

// ---- device-less entry points ----

void *CKvDevice::start_local_playback(const _local_playback_param_ *param, kv_error_code &error)
{
    auto *session = new (std::nothrow) local_playback();
    if (!session) {
        error = -1;
        return nullptr;
    }
    error = session->start(param);
    if (error != 0) {
        delete session;
        return nullptr;
    }
    return session;
}

int CKvDevice::stop_local_playback(void *handle)
{
    if (!base_instance::is_live(handle))
        return -5;
    auto *session = static_cast<base_instance *>(handle);
    if (session->is_sync_member())
        return -5;
    const int rc = session->stop();
    delete session;
    return rc;
}

extern "C" void *kv_start_local_playback(_local_playback_param_ *param, kv_error_code &error)
{
    return CKvDevice::start_local_playback(param, error);
}
