#include "talk.h"

#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"

#include "KvPlayer.h"

#include <cstdio>

namespace {

constexpr unsigned int kPlayKindTalk = 3;
constexpr int32_t kDefaultSampleRate = 8000;
constexpr int32_t kBitsPerSample = 16;
constexpr int32_t kTalkModeHalfDuplex = 2;
constexpr int32_t kTalkModeOther = 1;
constexpr int kPlayerCodecRefused = -4;
constexpr int kCodecRefused = -20;
constexpr size_t kFrameHeadBytes = 40;

int32_t codec_of(const std::string &format)
{
    if (format == "aac lc")
        return 10;
    if (format == "g726 asf 40")
        return 39;
    if (format == "g726 asf" || format == "g726 asf 32")
        return 38;
    if (format == "g726 asf 24")
        return 37;
    if (format == "g726 asf 16")
        return 36;
    return 1;  // G.711 A-law
}

} // namespace

talk::talk(CKvDevice *owner, const char *deviceName, void *connection)
    : base_instance(owner, kv_kind_talk, "talk", deviceName), connection_(connection)
{
}

talk::~talk() { stop(); }

talk::settings talk::make_settings(const Json::Value &req)
{
    settings s;
    const std::string mode = kvwrap::get_text(req, "talk mode");
    const bool aec = kvwrap::get_bool(req, "enable aec");
    const bool kvAec = kvwrap::get_bool(req, "enable kv aec");
    const int32_t option = kvAec ? 2 : aec ? 1 : 0;
    const int32_t fourth = (aec || kvAec) ? 0 : 1;

    s.net.channel = uint32_t(kvwrap::get_int(req, "channel"));
    s.net.speaker_channel = 0;
    if (mode == "full duplex") {
        s.net.new_protocol = 1;
        s.net.full_duplex = 1;
    } else if (mode == "old mode") {
        // talk to the device as a whole
    } else if (mode == "analogue audio") {
        s.net.analog_channel = 1;
    } else {
        s.net.new_protocol = 1;  // half duplex, also for texts not listed
    }
    const bool halfDuplex = s.net.new_protocol == 1 && s.net.full_duplex == 0;

    const int32_t rate = int32_t(kvwrap::get_int(req, "sample rate"));
    s.audio.sample_rate = rate == 0 ? kDefaultSampleRate : rate;
    s.audio.bits_per_sample = kBitsPerSample;
    s.audio.codec = codec_of(kvwrap::get_text(req, "audio format"));
    s.audio.fourth = halfDuplex ? 1 : fourth;
    s.audio.fifth = 0;
    s.audio.external_capture = kvwrap::get_bool(req, "disable record") ? 1 : 0;
    s.audio.talk_mode = halfDuplex ? kTalkModeHalfDuplex : kTalkModeOther;
    s.audio.talk_option = halfDuplex ? 0 : option;
    s.enableDb = kvwrap::get_bool(req, "enable db");
    return s;
}

int talk::start(const char *json, kv_status_callback cb, void *user, kv_frame_callback frameCb,
                kv_decoded_audio_callback decodedAudioCb)
{
    Json::Value req;
    if (!kvwrap::parse_object(json, req)) {
        kvwrap::log_line("[%s] call <talk start> error:kv_parse_json_error\n", deviceName_.c_str());
        return -3;
    }
    play_ = KvPlayCreatePlayInstance(kPlayKindTalk);
    if (!play_)
        return -1;
    statusCallback_ = cb;
    frameCallback_ = frameCb;
    decodedAudioCallback_ = decodedAudioCb;
    user_ = user;
    _ManyCallbacksParam_ hooks{};
    hooks.user = this;
    hooks.audio_decoded = decodedAudioCb ? &talk::DecodedAudioHook : nullptr;
    KvPlayRegisterManyCallbacks(play_, &hooks);

    settings s = make_settings(req);
    enableDb_ = s.enableDb;
    s.net.data_callback = &talk::KvNetDualtalkDataCallbackFun;
    s.net.user = this;
    s.net.status_callback = &talk::KvNetDualtalkStatusCallbackFun;
    s.net.json_status_callback = &talk::KvNetDualtalkHttpStatusCallbackFun;

    set_active(true);
    talk_ = KvNetStartDualtalk(connection_, &s.net);
    if (!talk_) {
        deactivate_locked();
        kvwrap::log_line("[%s] call <talk start> result:fail\n", deviceName_.c_str());
        return -1;
    }
    int r;
    {
        // The device may already stream: its frames reach the play instance
        // under the session mutex, so they wait until it is set up.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        KvPlayRegisterSetDualCallback(play_, &talk::DUAL_SPEAK_CALLBACK_FUN, this);
        KvPlayRegisterSetAudioDbCallback(play_, &talk::AudioDbCallbackFun, this);
        r = KvPlayStartDualTalk_V1(play_, &s.audio);
    }
    kvwrap::log_line("[%s] call <talk start> result:%s\n", deviceName_.c_str(), r == 0 ? "success" : "fail");
    if (r == 0)
        return 0;
    return r == kPlayerCodecRefused ? kCodecRefused : -1;
}

int talk::stop()
{
    if (!is_active() && !talk_ && !play_)
        return 0;
    // Under the session mutex: a running report or talk-frame send finishes
    // first and none starts afterwards, so the talk handle can go.
    deactivate_locked();
    if (talk_)
        KvNetStopDualtalk(&talk_);
    talk_ = nullptr;
    if (play_) {
        KvPlayStopDualTalk(play_);
        KvPlayDestroyPlayInstance(play_);
        play_ = nullptr;
    }
    statusCallback_ = nullptr;
    frameCallback_ = nullptr;
    decodedAudioCallback_ = nullptr;
    user_ = nullptr;
    enableDb_ = false;
    kvwrap::log_line("[%s] call <talk stop> result:success\n", deviceName_.c_str());
    return 0;
}

int talk::talk_send_record_data(const char *data, int length)
{
    // A negative length cannot describe a buffer: refused rather than handed on.
    if (!talk_ || !data || !play_ || length < 0)
        return -1;
    KvPlaySendDualTalkData(play_, data, length);
    return 0;
}

void talk::deliver_status(const std::string &json)
{
    deliver([&] {
        if (statusCallback_)
            statusCallback_(json.c_str(), user_);
    });
}

void talk::KvNetDualtalkDataCallbackFun(const char *frame, uint32_t length, void *user)
{
    auto *self = static_cast<talk *>(user);
    if (!self)
        return;
    // Under the session mutex, so that a frame waits while start sets the
    // play instance up; the frames reach it all the same, and the client
    // passes no received-frame callback, so no caller sees a difference.
    self->deliver([&] {
        if (!self->play_)
            return;
        if (self->frameCallback_ && self->frameCallback_(frame, length, self->user_) != 1)
            return;
        KvPlayInputNetFrame(self->play_, reinterpret_cast<__Kv_FRAME_S__ *>(const_cast<char *>(frame)), int(length));
    });
}

void talk::KvNetDualtalkStatusCallbackFun(uint32_t code, void *user)
{
    auto *self = static_cast<talk *>(user);
    if (!self || code != KvNetMsgDualtalkClosed)
        return;
    Json::Value v(Json::objectValue);
    v["status"] = "talk close";
    self->deliver_status(kvwrap::write_styled(v));
}

void talk::KvNetDualtalkHttpStatusCallbackFun(const char *json, void *user)
{
    auto *self = static_cast<talk *>(user);
    if (!self || !json)
        return;
    self->deliver([&] {
        if (self->statusCallback_)
            self->statusCallback_(json, self->user_);
    });
}

void talk::DUAL_SPEAK_CALLBACK_FUN(int length, const char *frame, void *user)
{
    auto *self = static_cast<talk *>(user);
    if (!self || !frame || length < int(kFrameHeadBytes))
        return;
    self->deliver([&] {
        if (self->talk_)
            KvNetSendDualtalkData(self->talk_, frame);
    });
}

void talk::AudioDbCallbackFun(int recordDb, int playDb, void *user)
{
    auto *self = static_cast<talk *>(user);
    if (!self)
        return;
    char text[64];
    std::snprintf(text, sizeof text, "{\"record db\": %d, \"play db\": %d}", recordDb, playDb);
    self->deliver([&] {
        if (self->enableDb_ && self->statusCallback_)
            self->statusCallback_(text, self->user_);
    });
}

int talk::DecodedAudioHook(void *block, void *user, int, void *)
{
    auto *self = static_cast<talk *>(user);
    const kv_decoded_audio_callback cb = self ? self->decodedAudioCallback_ : nullptr;
    // Without the caller's hook the block is played as usual.
    return cb ? cb(block, self->user_) : 1;
}
