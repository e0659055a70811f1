#pragma once
// Two-way talk with a device or one of its channels: the network SDK's talk
// stream joined to a talk play instance that captures, encodes and plays.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetSessions.h"
#include "play/KvPlayTypes.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

class talk final : public base_instance {
public:
    // connection: the device's network SDK connection handle at creation time.
    talk(CKvDevice *owner, const char *deviceName, void *connection);
    ~talk() override;

    // The start step: 0 when both halves run; -3 bad request, -20 the player
    // refused the codec, -1 any other failure.
    int start(const char *json, kv_status_callback cb, void *user, kv_frame_callback frameCb,
              kv_decoded_audio_callback decodedAudioCb);
    int stop() override;
    int talk_send_record_data(const char *data, int length) override;

    // The talk request and audio set-up a request text asks for.
    struct settings {
        KvNetDualtalkParam net{};   // mode flags and channel (callbacks not set)
        AudioTalkConfig_Ex audio{};
        bool enableDb = false;
    };
    static settings make_settings(const Json::Value &req);

    // Network SDK callbacks; user is the session.
    static void KvNetDualtalkDataCallbackFun(const char *frame, uint32_t length, void *user);
    static void KvNetDualtalkStatusCallbackFun(uint32_t code, void *user);
    static void KvNetDualtalkHttpStatusCallbackFun(const char *json, void *user);
    // Player callbacks; user is the session.
    static void DUAL_SPEAK_CALLBACK_FUN(int length, const char *frame, void *user);
    static void AudioDbCallbackFun(int recordDb, int playDb, void *user);
    // The caller's decoded-audio callback takes (block, user): this hook adapts the player's form.
    static int DecodedAudioHook(void *block, void *user, int size, void *object);

    void *talk_handle() const { return talk_; }

private:
    void deliver_status(const std::string &json);

    void *connection_ = nullptr;
    void *talk_ = nullptr;
    kv_status_callback statusCallback_ = nullptr;
    kv_frame_callback frameCallback_ = nullptr;
    kv_decoded_audio_callback decodedAudioCallback_ = nullptr;
    void *user_ = nullptr;
    bool enableDb_ = false;
};
