#pragma once
// The sessions' road to the newer stream clients of the device HTTP API
// (live, playback, talk), which live in their own units of the SDK.
#include <cstdint>

namespace kvnet {

using stream_status_fn = void (*)(const char *json, void *user);
using stream_data_fn = bool (*)(const char *bytes, int length, void *user);

// The 256-byte start record of a stream client.
struct stream_start_record {
    const char *json = nullptr;
    stream_status_fn status = nullptr;
    stream_data_fn data = nullptr;
    void *user = nullptr;
    std::uint8_t mode_change_marker = 0; // playback: first frame after a mode change
    std::uint8_t seek_marker = 0;        // playback: first frame after a seek
    std::uint8_t reserved0[6] = {};
    const char *text = nullptr;          // playback: optional text
    std::uint8_t reserved[208] = {};
};
static_assert(sizeof(stream_start_record) == 256, "start record of the stream clients");

// Start record for the request json (kept by the caller until the start
// returns), reporting to the callbacks with user.
inline stream_start_record make_start_record(const char *json, stream_status_fn status, stream_data_fn data,
                                             void *user)
{
    stream_start_record rec;
    rec.json = json;
    rec.status = status;
    rec.data = data;
    rec.user = user;
    return rec;
}

namespace stream_bridge {
void *start_preview(const stream_start_record *record);
void *start_remote_playback(const stream_start_record *record);
void *start_talk_to_device(const stream_start_record *record);
void *start_talk_to_channel(const stream_start_record *record);
int update_session_info(void *handle, const char *json);
int stop_preview(void *handle);
int stop_playback(void *handle);
int stop_talk(void *handle);
int request_more(void *handle);
int send_talk_data(void *handle, const char *frame, int length);
} // namespace stream_bridge

} // namespace kvnet
