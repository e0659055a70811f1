#pragma once
// Local playback session: one record file of the local disk, or an ordered
// list of them, played in one window by a local-file play instance; the
// player's messages reach the caller as {"status": text}.
#include "base_instance.h"

#include "api/kv_api_playback.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

class local_playback : public base_instance {
public:
    local_playback();
    ~local_playback() override;

    // Start step: 0, or the wrapper's result code (-3 bad request, -1 no
    // play instance or empty list, -8/-9/-10/-15/-16/-21/-2 open failures).
    int start(const _local_playback_param_ *param);
    int stop() override;
    int get_decoded_frame() override;
    int seek_by_time(const char *text) override;
    int seek_by_time_v1(const char *json) override;
    int set_play_mode(const char *json) override;
    int seek_by_key_frame_index(int index) override;
    bool is_sync_member() override;
    // Taken in by a synchronous playback: from now on only the group stops
    // and deletes this session.
    void set_group_owned() { groupOwned_ = true; }

    // Player open result to the wrapper's result code.
    static int map_open_result(int playerResult);

    // Player callbacks (user pointer: the session).
    static void PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user);
    static void PLAY_FUN_CALLBACK_V1_FUN(const char *text, void *user);
    static void KvPLAY_ZOOM_CALLBACK_fun(void *info, void *user);
    static const char *message_text(unsigned int message);

private:
    void deliver_status(const char *text);

    void *player_ = nullptr;
    kv_status_callback statusCallback_ = nullptr;
    kv_status_callback zoomCallback_ = nullptr;
    void *reserved_ = nullptr;
    void *user_ = nullptr;
    bool syncPlay_ = false;
    std::atomic<bool> groupOwned_{false};
    std::mutex queueMutex_;
    std::list<std::vector<uint8_t>> decodedFrames_;
    int32_t cachedDecodedFrame_ = 0;
    bool disableHardwareDecode_ = false;
    uint32_t strategy_ = 0;
};
