#pragma once
// Remote playback session: a recorded span of one channel of a logged-in
// recorder, asked for through the network SDK's record play and fed frame by
// frame into a network-file play instance bound to the caller's window.
#include "base_instance.h"

#include "KvNetSessions.h"
#include "api/kv_api_playback.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Json {
class Value;
}

class remote_playback : public base_instance {
public:
    // What the session reads of its device, taken when it is made.
    struct device_facts {
        void *connection = nullptr;
        int playbackCapability = 0;    // playback capability byte of the login reply
        bool reversePlayback = false;  // "ControlBit2" bit 1
    };

    remote_playback(CKvDevice *owner, const std::string &deviceName, const device_facts &facts);
    ~remote_playback() override;

    // Start step: 0, -3 bad request, -1 no play instance, bad time or refused stream.
    int start(const remote_playback_param *param);
    int stop() override;
    int get_decoded_frame() override;
    int switch_stream_type(const char *json) override;
    int seek_by_time(const char *json) override;
    int seek_by_time_v1(const char *json) override;
    int set_play_mode(const char *json) override;
    int start_net() override;
    int stop_net_play() override;
    bool is_sync_member() override;
    void leave_device() override;
    int deactivate() override;
    int request_more_frame() override;

    // Exposed for tests: the record kept for the stream requests and state.
    const KvNetRecordPlayParamEx &record() const { return record_; }
    int current_play_mode() const { return currentMode_; }
    int last_speed_code() const { return lastSpeed_; }
    bool has_stream() const
    {
        std::lock_guard<std::recursive_mutex> lock(netMutex_);
        return stream_ != nullptr;
    }

    // Table functions.
    static int play_mode_of(const std::string &text);  // 0 unknown
    static int speed_code(int mode, int capability, uint32_t strategy, int lastSpeed);
    static bool must_reopen(int from, int to, int capability, uint32_t strategy, int lastSpeed);
    static bool parse_time_text(const std::string &text, KvNetRecordTime &out);
    static const char *stream_status_text(uint32_t code);  // null: dropped
    static const char *player_message_text(unsigned int message);  // null: none
    // What a seek the device refused tells the caller, after its answer: the
    // place played before was opened again and play goes on there; or that
    // place did not open either and nothing plays.
    static constexpr const char *kSeekRefusedText = KV_STATUS_SEEK_REFUSED;
    static constexpr const char *kSeekRefusedEndedText = KV_STATUS_SEEK_REFUSED_ENDED;

    // Network SDK callbacks (user: the session).
    static int KvNetRecordPlayDataCallbackFun(const char *frame, uint32_t length, void *user);
    static void KvNetRecordStatusCallbackFun(uint32_t code, void *user);
    static void KvNetRecordHttpStatusCallbackFun(const char *text, void *user);
    // Player callbacks (user: the session).
    static void PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user);
    static void PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user);
    static void KvPLAY_ZOOM_CALLBACK_fun(void *info, void *user);

private:
    int open_stream(uint8_t modeRestart, uint8_t seekRestart);
    // The request's "recordings" to the player.
    void set_recordings(const Json::Value &list);
    void begin_from_played_time();
    // controlMutex_ held.
    int restart_with_position();
    // Seek state of a stream status (code 304 or 305), on the stream's
    // thread; true when the code answered a seek or its restore (the caller
    // is then told by the seek's own texts, not by the stream's).
    bool seek_answered(uint32_t code);
    // The restorer's loop: reopens the place played before a refused seek.
    void restore_loop();
    // Forgets a seek still unanswered (a newer control call reopened the
    // stream); seekMutex_ held.
    void forget_seek_locked();
    void set_player_mode(int mode, int source);
    void deliver_status(const char *text);
    void destroy_players();
    // The player emptied for a new place (seekMutex_ held).
    void clear_for_new_place_locked();

    void *connection_ = nullptr;
    int capability_ = 0;
    bool reverseAllowed_ = false;
    KvNetRecordPlayParamEx record_;
    int currentMode_ = 1;
    int lastSpeed_ = 0;
    std::mutex queueMutex_;
    std::list<std::vector<uint8_t>> decodedFrames_;
    // Cleared on the player's thread when the group lets it go (message 33).
    std::atomic<void *> player_{nullptr};
    // A play instance that told us (message 33, on its own thread) that it
    // left its group: the session stops using it at once, but it can only be
    // destroyed once that thread is out of it, by stop().
    void *retired_ = nullptr;
    void *stream_ = nullptr;
    uint32_t channel_ = 0;
    kv_status_callback statusCallback_ = nullptr;
    kv_status_callback zoomCallback_ = nullptr;
    kv_frame_filter_callback frameFilter_ = nullptr;
    void *user_ = nullptr;
    bool syncPlay_ = false;
    uint32_t strategy_ = 0;
    mutable std::recursive_mutex netMutex_;
    // Serialises the calls that close and reopen the record stream (seek,
    // play mode, stream type, the group's start) with the restorer.
    std::mutex controlMutex_;
    // A seek returns once its stream is asked for; the device's answer to
    // that open (code 304 or 305 of the record stream) comes on the stream's
    // thread. The player is emptied for the new place only once the device
    // took it, before its first frame. A refusal is handed to the restorer
    // thread, which closes the refused stream (the stream would ask again
    // every second) and opens the place played before; the caller is told
    // once that stream answered. Nothing here waits for the device.
    std::mutex seekMutex_;
    std::condition_variable restoreWanted_;
    bool seekWaiting_ = false;
    bool restoreDue_ = false;      // a refusal the restorer has not taken yet
    bool restoreWaiting_ = false;  // the restored stream's answer is awaited
    bool stopping_ = false;
    uint64_t seekGeneration_ = 0;
    KvNetRecordPlayParamEx seekPlayed_;  // the record before the refused seek
    std::thread restorer_;
    bool reverse_ = false;
    int32_t cachedDecodedFrame_ = 0;
    bool disableHardwareDecode_ = false;
    std::string recordTypeArr_;
};
