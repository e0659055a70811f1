#include "remote_playback.h"

#include "CKvDevice.h"
#include "kv_wrapper_log.h"
#include "playback_util.h"
#include "player_callbacks.h"

#include "KvPlayer.h"
#include "kv_time.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kModeNormal = 1;
constexpr int kModePause = 3;
constexpr int kModeSingleFrame = 48;
constexpr int kModeReverseOn = 50;
constexpr int kModeForwardOn = 2;

bool in_normal(int m)
{
    return m == 1 || m == 4 || m == 5 || m == 6 || m == 7 || m == 16;
}

bool in_fast(int m, uint32_t strategy)
{
    return (m == 17 && strategy != 2) || m == 18 || m == 19;
}

bool in_reverse(int m)
{
    return m >= 50 && m <= 54;
}

// 0 none, 1 normal, 2 fast, 3 reverse.
int class_of(int m, uint32_t strategy)
{
    if (in_normal(m))
        return 1;
    if (in_fast(m, strategy))
        return 2;
    if (in_reverse(m))
        return 3;
    return 0;
}

} // namespace

remote_playback::remote_playback(CKvDevice *owner, const std::string &deviceName, const device_facts &facts)
    : base_instance(owner, kv_kind_remote_playback, "remote_playback", deviceName.c_str()),
      connection_(facts.connection), capability_(facts.playbackCapability), reverseAllowed_(facts.reversePlayback)
{
    std::memset(&record_, 0, sizeof record_);
}

remote_playback::~remote_playback()
{
    stop();
}

int remote_playback::play_mode_of(const std::string &text)
{
    return pbutil::remote_play_mode(text);
}

int remote_playback::speed_code(int mode, int capability, uint32_t strategy, int lastSpeed)
{
    const bool s2 = strategy == 2;
    switch (mode) {
    case kModePause:
    case kModeSingleFrame:
        return lastSpeed;
    case 17:
        return capability == 2 ? (s2 ? 0 : 2) : capability == 1 ? (s2 ? 0 : 1) : 0;
    case 18:
        return capability == 2 ? (s2 ? 1 : 4) : capability == 1 ? 1 : 0;
    case 19:
        return capability == 2 ? (s2 ? 2 : 5) : capability == 1 ? 1 : 0;
    case 50:
    case 51:
        return capability == 2 ? 20 : 0;
    case 52:
        return capability == 2 ? 21 : 0;
    case 53:
        return capability == 2 ? 22 : 0;
    case 54:
        return capability == 2 ? 23 : 0;
    default:
        return 0;
    }
}

bool remote_playback::must_reopen(int from, int to, int capability, uint32_t strategy, int lastSpeed)
{
    if (to == from || (in_reverse(to) && in_reverse(from) && to <= 51 && from <= 51))
        return false;
    const int cf = class_of(from, strategy);
    const int ct = class_of(to, strategy);
    if (capability >= 1 && cf && ct && cf != ct)
        return true;
    if (capability == 2 && cf && cf == ct && cf != 1)
        return true;
    return speed_code(to, capability, strategy, lastSpeed) != speed_code(from, capability, strategy, lastSpeed);
}

bool remote_playback::parse_time_text(const std::string &text, KvNetRecordTime &out)
{
    const size_t d1 = text.find('-');
    if (d1 == std::string::npos)
        return false;
    const size_t d2 = text.find('-', d1 + 1);
    if (d2 == std::string::npos)
        return false;
    const size_t sp = text.find(' ', d2 + 1);
    if (sp == std::string::npos)
        return false;
    const size_t c1 = text.find(':', sp + 1);
    if (c1 == std::string::npos)
        return false;
    const size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string::npos)
        return false;
    auto num = [&](size_t from, size_t to) { return std::atoi(text.substr(from, to - from).c_str()); };
    std::memset(&out, 0, sizeof out);
    out.year = uint16_t(num(0, d1));
    out.month = uint8_t(num(d1 + 1, d2));
    out.day = uint8_t(num(d2 + 1, sp));
    out.hour = uint8_t(num(sp + 1, c1));
    out.minute = uint8_t(num(c1 + 1, c2));
    out.second = uint8_t(num(c2 + 1, text.size()));
    return true;
}

const char *remote_playback::stream_status_text(uint32_t code)
{
    switch (code) {
    case 300: return "preivew closed";
    case 301: return "record no data";
    case 302: return nullptr;
    case 303: return "start open stream";
    case 304: return "open stream success";
    case 305: return "open stream failed";
    case 306: return "device playback";
    case 307: return "hdd format";
    case 308: return "not enough bandwidth";
    case 309: return "record I frame end";
    case 310: return "no authority";
    case 311: return "modify hdd";
    case 323: return "preview active failed";
    case 324: return "network frame arrieved";
    case 325: return "max playback number";
    default: return "unknown error";
    }
}

const char *remote_playback::player_message_text(unsigned int message)
{
    switch (message) {
    case 1: return nullptr;
    case 11: return "file play end";
    case 21: return "create decoder failed";
    case 31: return "file create failed";
    case 32: return "file write failed";
    case 33: return nullptr;
    case 34: return "fisheye frame";
    case 35: return "normal frame";
    case 40: return "render picture";
    case 41: return "device lost";
    case 42: return "device reset";
    case 43: return "file play next";
    default: return "unknown error";
    }
}

int remote_playback::start(const remote_playback_param *param)
{
    stop();
    Json::Value req;
    if (!param || !pbutil::parse_object(param->json, req)) {
        kvwrap::log_line("[%s] call <remote_playback start> error:kv_parse_json_error\n", device_name().c_str());
        return -3;
    }
    channel_ = pbutil::get_uint(req, "channel");
    cachedDecodedFrame_ = pbutil::get_int(req, "cached decoded frame");
    disableHardwareDecode_ = pbutil::get_bool(req, "disable hardware decode");
    syncPlay_ = pbutil::get_bool(req, "sync play");
    strategy_ = pbutil::get_uint(req, "strategy");
    statusCallback_ = param->status_callback;
    frameFilter_ = param->frame_filter;
    user_ = param->user;

    player_ = KvPlayCreatePlayInstance(1);
    play_ = player_.load();
    if (!player_)
        return -1;
    KvPlaySetCallbackMessageEx(player_, &remote_playback::PLAY_FUN_CALLBACK_FUN, this);
    _SetPlayWndParam_ wnd{};
    wnd.no_hardware_decode = disableHardwareDecode_ ? 1 : 0;
    wnd.device_key = device_name().empty() ? nullptr : device_name().c_str();
    wnd.channel = channel_;
    KvPlaySetPlayWndEx(player_, param->window, &wnd);
    kvwrap::set_playback_callbacks(player_, this, *param, zoomCallback_);
    set_recordings(req["recordings"]);
    if (!syncPlay_)
        KvPlayStartPlay(player_);

    const uint32_t streamCode = pbutil::stream_type_code(pbutil::get_string(req, "stream type"));
    std::memset(&record_, 0, sizeof record_);
    const std::string begin = pbutil::get_string(req, "begin time");
    const std::string end = pbutil::get_string(req, "end time");
    if (!begin.empty() && !end.empty()) {
        KvNetRecordTime b, e;
        if (!parse_time_text(begin, b) || !parse_time_text(end, e))
            return -1;
        record_.begin = b;
        record_.original_begin = b;
        record_.end = e;
        record_.original_end = e;
    }
    record_.channel = channel_;
    record_.record_type = pbutil::get_uint(req, "record type");
    record_.data_callback = &remote_playback::KvNetRecordPlayDataCallbackFun;
    record_.status_callback = &remote_playback::KvNetRecordStatusCallbackFun;
    record_.json_status_callback = &remote_playback::KvNetRecordHttpStatusCallbackFun;
    record_.user = this;
    record_.stream_type = uint8_t(streamCode);
    const Json::Value &ex = req["record type ex"];
    if (ex.isArray())
        for (Json::ArrayIndex i = 0; i < ex.size() && i < 4; ++i)
            record_.record_type_ex[i] = ex[i].isConvertibleTo(Json::uintValue) && !ex[i].isString() ? ex[i].asUInt() : 0;
    const Json::Value &dst = req["dst flag"];
    record_.dst_flag = dst.isBool() ? (dst.asBool() ? 1 : 2) : 0;
    const Json::Value &arr = req["record type arr"];
    if (arr.isArray()) {
        recordTypeArr_ = pbutil::write_compact(arr);
        record_.record_type_arr = recordTypeArr_.c_str();
    }
    if (syncPlay_) {
        set_active(true);
        kvwrap::log_line("[%s ch:%d] call <remote_playback start> result:success\n", device_name().c_str(),
                         int(channel_));
        return 0;
    }
    // Active before the stream opens, so that its first frames are taken.
    set_active(true);
    const bool opened = open_stream(0, 0) == 0;
    if (!opened)
        set_active(false);
    kvwrap::log_line("[%s ch:%d] call <remote_playback start> result:%s\n", device_name().c_str(), int(channel_),
                     opened ? "success" : "fail");
    return opened ? 0 : -1;
}

void remote_playback::set_recordings(const Json::Value &list)
{
    // The recordings the caller found in the span, each with its "begin
    // time" and "end time" (time texts of the device's clock, as the frames
    // are stamped): the player tells a still stretch inside one from the
    // time between two. Entries without both texts are passed over.
    if (!list.isArray())
        return;
    std::vector<uint64_t> spans;
    for (const Json::Value &r : list) {
        if (!r.isObject())
            continue;
        const std::string begin = pbutil::get_string(r, "begin time");
        const std::string end = pbutil::get_string(r, "end time");
        KvNetRecordTime b, e;
        if (!parse_time_text(begin, b) || !parse_time_text(end, e))
            continue;
        spans.push_back(pbutil::time_text_to_us(begin.c_str()));
        spans.push_back(pbutil::time_text_to_us(end.c_str()));
    }
    if (!spans.empty())
        KvPlaySetRecordingSpans(player_, spans.data(), int(spans.size() / 2));
}

int remote_playback::open_stream(uint8_t modeRestart, uint8_t seekRestart)
{
    KvNetRecordPlayParamEx copy = record_;
    copy.mode_change_marker = modeRestart;
    copy.seek_marker = seekRestart;
    void *s = KvNetStartRecordPlayV2(connection_, &copy);
    {
        std::lock_guard<std::recursive_mutex> lock(netMutex_);
        stream_ = s;
    }
    lastSpeed_ = record_.play_mode;
    return s ? 0 : -1;
}

int remote_playback::stop_net_play()
{
    std::lock_guard<std::recursive_mutex> lock(netMutex_);
    if (stream_)
        KvNetStopRecordPlay(&stream_);
    stream_ = nullptr;
    return 0;
}

void remote_playback::begin_from_played_time()
{
    const uint64_t t = player_ ? KvPlayGetCurPlayedTime(player_) : 0;
    if (t == 0)
        return;
    int y, mo, d, h, mi, s;
    pbutil::split_time_us(t, y, mo, d, h, mi, s);
    record_.begin.year = uint16_t(y);
    record_.begin.month = uint8_t(mo);
    record_.begin.day = uint8_t(d);
    record_.begin.hour = uint8_t(h);
    record_.begin.minute = uint8_t(mi);
    record_.begin.second = uint8_t(s);
    record_.begin.reserved = 0;
}

int remote_playback::restart_with_position()
{
    stop_net_play();
    KvPlayClearFrameBuffer(player_);
    KvPlayClearFlagEx(player_, 1);
    begin_from_played_time();
    return open_stream(0, 0);
}

int remote_playback::switch_stream_type(const char *json)
{
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!stream_ || !player_)
        return -1;
    Json::Value req;
    if (!pbutil::parse_object(json, req))
        return -3;
    const uint32_t code = pbutil::stream_type_code(pbutil::get_string(req, "stream type"));
    if (code == record_.stream_type)
        return 0;
    record_.stream_type = uint8_t(code);
    {
        // A seek not answered yet is given up: play goes on from the picture shown.
        std::lock_guard<std::mutex> lock(seekMutex_);
        forget_seek_locked();
    }
    return restart_with_position();
}

int remote_playback::seek_by_time(const char *json)
{
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!stream_ || !player_)
        return -1;
    Json::Value req;
    if (!pbutil::parse_object(json, req))
        return -3;
    KvNetRecordTime t;
    if (!parse_time_text(pbutil::get_string(req, "curDateTime"), t))
        return -1;
    // The place played, should the device refuse the new one.
    const KvNetRecordPlayParamEx played = record_;
    record_.begin = t;
    record_.end.hour = 23;
    record_.end.minute = 59;
    record_.end.second = 59;
    stop_net_play();
    const int capability = pbutil::get_bool(req, "isDenvar") || strategy_ == 1 ? 0 : capability_;
    record_.play_mode = uint8_t(speed_code(currentMode_, capability, strategy_, lastSpeed_));
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        forget_seek_locked();
        seekWaiting_ = true;
        seekPlayed_ = played;
    }
    const int opened = open_stream(0, 1);
    if (opened != 0) {
        // No stream: nothing plays, and the place shown is left as it was.
        std::lock_guard<std::mutex> lock(seekMutex_);
        seekWaiting_ = false;
    }
    return opened;
}

void remote_playback::forget_seek_locked()
{
    ++seekGeneration_;
    seekWaiting_ = false;
    restoreDue_ = false;
    restoreWaiting_ = false;
}

bool remote_playback::seek_answered(uint32_t code)
{
    bool refused = false;
    bool told = false;
    bool restored = false;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        if (stopping_)
            return false;
        if (seekWaiting_) {
            seekWaiting_ = false;
            if (code == KvNetMsgRecordPlayOpenStreamSuccess) {
                // On the stream's thread, before its first frame.
                clear_for_new_place_locked();
                return false;
            }
            // Refused (a recorder with nothing at that time, or no answer
            // within the stream's limits): the restorer takes it from here.
            restoreDue_ = true;
            refused = true;
            if (!restorer_.joinable())
                restorer_ = std::thread([this] { restore_loop(); });
            restoreWanted_.notify_all();
        } else if (restoreWaiting_) {
            restoreWaiting_ = false;
            told = true;
            restored = code == KvNetMsgRecordPlayOpenStreamSuccess;
        } else {
            return false;
        }
    }
    if (refused) {
        kvwrap::log_line("[%s ch:%d] call <remote_playback seek> error:refused by the device\n",
                         device_name().c_str(), int(channel_));
        return true;
    }
    if (told) {
        if (restored)
            deliver_status(stream_status_text(code));
        deliver_status(restored ? kSeekRefusedText : kSeekRefusedEndedText);
    }
    return true;
}

void remote_playback::restore_loop()
{
    for (;;) {
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(seekMutex_);
            restoreWanted_.wait(lock, [&] { return restoreDue_ || stopping_; });
            if (stopping_)
                return;
            generation = seekGeneration_;
        }
        bool ended = false;
        {
            std::lock_guard<std::mutex> control(controlMutex_);
            KvNetRecordPlayParamEx played;
            {
                std::lock_guard<std::mutex> lock(seekMutex_);
                // A later control call reopened the stream meanwhile.
                if (stopping_ || !restoreDue_ || generation != seekGeneration_)
                    continue;
                restoreDue_ = false;
                restoreWaiting_ = true;
                played = seekPlayed_;
            }
            // The refused stream is not asked again; play goes on from the
            // picture shown, and the caller is told once that stream answers.
            record_ = played;
            if (player_ && restart_with_position() == 0)
                continue;
            std::lock_guard<std::mutex> lock(seekMutex_);
            ended = restoreWaiting_ && generation == seekGeneration_;
            restoreWaiting_ = false;
        }
        if (ended)
            deliver_status(kSeekRefusedEndedText);
    }
}

void remote_playback::clear_for_new_place_locked()
{
    if (void *p = player_.load()) {
        KvPlayClearFrameBuffer(p);
        KvPlayClearFlagEx(p, 1);
        KvPlayClearTime(p);
    }
}

int remote_playback::seek_by_time_v1(const char *json)
{
    Json::Value req;
    if (!pbutil::parse_object(json, req)) {
        kvwrap::log_line("[:] call <remote_playback seek> error:se_parse_json_error\n");
        return -3;
    }
    Json::Value seek(Json::objectValue);
    seek["curDateTime"] = pbutil::get_string(req, "time");
    seek["isDenvar"] = false;
    return seek_by_time(pbutil::write_compact(seek).c_str());
}

void remote_playback::set_player_mode(int mode, int source)
{
    if (in_reverse(mode)) {
        if (!reverse_) {
            KvPlaySetPlayModeEx(player_, kModeReverseOn, int(strategy_));
            reverse_ = true;
        }
        static const int kForward[5] = {1, 16, 17, 18, 19};
        KvPlaySetPlayModeEx(player_, kForward[mode - 50], source);
    } else if (mode == kModePause || mode == kModeSingleFrame) {
        KvPlaySetPlayModeEx(player_, mode, source);
    } else {
        if (reverse_) {
            KvPlaySetPlayModeEx(player_, kModeForwardOn, int(strategy_));
            reverse_ = false;
        }
        KvPlaySetPlayModeEx(player_, mode, source);
    }
}

int remote_playback::set_play_mode(const char *json)
{
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!player_)
        return -1;
    Json::Value req;
    if (!pbutil::parse_object(json, req))
        return -3;
    const int mode = play_mode_of(pbutil::get_string(req, "operation type"));
    if (mode == 0)
        return -1;
    if (in_reverse(mode) && !reverseAllowed_)
        return -19;
    const bool denvar = pbutil::get_bool(req, "isDenvar");
    const int capability = denvar || strategy_ == 1 ? 0 : capability_;
    const int source = denvar ? 1 : int(strategy_);
    if (must_reopen(currentMode_, mode, capability, strategy_, lastSpeed_)) {
        if (mode != kModePause)
            currentMode_ = mode;
        {
            std::lock_guard<std::mutex> lock(seekMutex_);
            forget_seek_locked();
        }
        stop_net_play();
        KvPlayClearFrameBuffer(player_);
        KvPlayClearFlagEx(player_, 1);
        set_player_mode(mode, source);
        begin_from_played_time();
        record_.play_mode = uint8_t(speed_code(mode, capability, strategy_, lastSpeed_));
        return open_stream(1, 0);
    }
    if (mode != kModePause)
        currentMode_ = mode;
    set_player_mode(mode, source);
    return 0;
}

int remote_playback::start_net()
{
    std::lock_guard<std::mutex> control(controlMutex_);
    if (!syncPlay_)
        return -1;
    return open_stream(0, 0);
}

bool remote_playback::is_sync_member()
{
    return syncPlay_;
}

int remote_playback::deactivate()
{
    deactivate_locked();
    return 0;
}

int remote_playback::request_more_frame()
{
    std::lock_guard<std::recursive_mutex> lock(netMutex_);
    if (!stream_)
        return -1;
    KvNetReqRecordData(stream_);
    return 0;
}

int remote_playback::get_decoded_frame()
{
    std::lock_guard<std::mutex> lock(queueMutex_);
    return decodedFrames_.empty() ? 0 : 1;
}

void remote_playback::destroy_players()
{
    // Taken out under the lock, stopped outside it: the player's threads
    // call back in (a request for more frames takes the lock) and its stop
    // waits for them.
    void *players[2];
    {
        std::lock_guard<std::recursive_mutex> lock(netMutex_);
        players[0] = player_.exchange(nullptr);
        play_ = nullptr;
        players[1] = retired_;
        retired_ = nullptr;
    }
    for (void *p : players) {
        if (p) {
            KvPlayStopPlay(p);
            KvPlayDestroyPlayInstance(p);
        }
    }
}

int remote_playback::stop()
{
    deactivate_locked();
    std::thread restorer;
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        stopping_ = true;
        forget_seek_locked();
        restorer = std::move(restorer_);
        restoreWanted_.notify_all();
    }
    // Outside the control lock, which the restorer takes.
    if (restorer.joinable())
        restorer.join();
    {
        std::lock_guard<std::mutex> control(controlMutex_);
        stop_net_play();
        destroy_players();
    }
    {
        std::lock_guard<std::mutex> lock(seekMutex_);
        stopping_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        decodedFrames_.clear();
        currentMode_ = kModeNormal;
        lastSpeed_ = 0;
        syncPlay_ = false;
        reverse_ = false;
        cachedDecodedFrame_ = 0;
    }
    kvwrap::log_line("[%s ch:%d] call <remote_playback stop> result:success\n", device_name().c_str(), int(channel_));
    return 0;
}

void remote_playback::deliver_status(const char *text)
{
    if (!text || !statusCallback_)
        return;
    const std::string json = pbutil::status_text(text, true, channel_);
    deliver([&] {
        if (statusCallback_)
            statusCallback_(json.c_str(), user_);
    });
}

int remote_playback::KvNetRecordPlayDataCallbackFun(const char *frame, uint32_t length, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    void *player = self ? self->player_.load() : nullptr;
    if (!player || !self->is_active())
        return 0;
    if (self->frameFilter_) {
        const int r = self->frameFilter_(const_cast<char *>(frame), length, self->user_);
        if (r == 2)
            return 0;
        if (r != 1)
            return 1;
    }
    const int rc = KvPlayInputNetFrame(player, reinterpret_cast<__Kv_FRAME_S__ *>(const_cast<char *>(frame)),
                                       int(length));
    return rc == -1 ? 0 : 1;
}

void remote_playback::KvNetRecordStatusCallbackFun(uint32_t code, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    if (!self)
        return;
    if ((code == KvNetMsgRecordPlayOpenStreamSuccess || code == KvNetMsgRecordPlayOpenStreamFail) &&
        self->seek_answered(code))
        return;
    self->deliver_status(stream_status_text(code));
}

void remote_playback::KvNetRecordHttpStatusCallbackFun(const char *text, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    if (!self || !text)
        return;
    self->deliver([&] {
        if (self->statusCallback_)
            self->statusCallback_(text, self->user_);
    });
}

void remote_playback::PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    if (!self)
        return;
    if (message == 1) {
        self->request_more_frame();
    } else if (message == 33) {
        self->stop_net_play();
        std::lock_guard<std::recursive_mutex> lock(self->netMutex_);
        if (self->player_) {
            self->retired_ = self->player_;
            self->player_ = nullptr;
            self->play_ = nullptr;
        }
    }
    self->deliver_status(player_message_text(message));
}

void remote_playback::PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    if (self && text)
        self->deliver_status(text);
}

void remote_playback::KvPLAY_ZOOM_CALLBACK_fun(void *info, void *user)
{
    auto *self = static_cast<remote_playback *>(user);
    if (!self || !self->is_active())
        return;
    const kv_status_callback cb = self->zoomCallback_;
    if (cb)
        cb(pbutil::zoom_text(info).c_str(), self->user_);
}

void remote_playback::leave_device()
{
    if (owner_)
        owner_->remote_self_from_device_list(this);
}

// ---- device entry points ----

namespace {

constexpr size_t kPlaybackCapabilityOffset = 282;
constexpr size_t kPlaybackControlBit2Offset = 500;
constexpr uint32_t kReversePlaybackBit = 1u << 1;

uint32_t control_bit2(const CKvDevice &device)
{
    uint32_t v = 0;
    const auto info = device.device_info_copy();
    std::memcpy(&v, info.data() + kPlaybackControlBit2Offset, sizeof v);
    return v;
}

} // namespace

void *CKvDevice::start_remote_playback(const remote_playback_param *param)
{
    remote_playback::device_facts facts;
    facts.connection = login_handle();
    facts.playbackCapability = device_info_copy()[kPlaybackCapabilityOffset];
    facts.reversePlayback = (control_bit2(*this) & kReversePlaybackBit) != 0;
    auto *session = new (std::nothrow) remote_playback(this, name(), facts);
    if (!session)
        return nullptr;
    const int rc = session->start(param);
    return finish_start(session, rc == 0);
}

int CKvDevice::stop_playback(void *handle)
{
    stop_session(handle);
    return 0;
}

int CKvDevice::start_sync_remote_playback(const char *, void **, kv_status_callback, void *)
{
    return 0;
}

extern "C" void *kv_start_remote_playback(remote_playback_param *param)
{
    if (!param || !param->device)
        return nullptr;
    return static_cast<CKvDevice *>(param->device)->start_remote_playback(param);
}

extern "C" int kv_stop_playback(void *ses)
{
    if (!base_instance::is_live(ses))
        return -5;
    auto *session = static_cast<base_instance *>(ses);
    if (CKvDevice *owner = session->owner())
        return owner->stop_playback(ses);
    return CKvDevice::stop_local_playback(ses);
}
