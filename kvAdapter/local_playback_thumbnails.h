#pragma once
// Thumbnails of a record file on the workstation: the player's thumbnail
// instance produces one encoded picture for each moment the caller asks for.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include <cstdint>
#include <string>

class local_playback_thumbnails final : public base_instance {
public:
    local_playback_thumbnails();
    ~local_playback_thumbnails() override;

    // 0 on success; -3 bad request, -1 no player instance, -8/-9/-10/-15/-16/-2
    // by the file's open result.
    int start(const char *json, kv_local_thumbnail_callback cb, void *user);
    int stop() override;
    int input_local_playback_time(uint64_t time) override;

    // {"status": text} of a play status code.
    static std::string status_text(unsigned int code);

    static void CAPTURE_PICTURE_CALLBACK_FUN(void *picture, int length, uint64_t time, void *user);
    static void THUMBNAILS_PLAY_FUN_CALLBACK_FUN(unsigned int code, void *user);

private:
    kv_local_thumbnail_callback callback_ = nullptr;
    void *user_ = nullptr;
};
