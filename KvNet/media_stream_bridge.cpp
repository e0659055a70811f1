// The sessions' calls into the newer stream clients. The start records the
// sessions fill are laid out as the clients' own records (JSON text, status
// and data callbacks, user pointer, then the playback flags at byte 32), with
// room behind them for fields the clients do not read.
#include "media_stream_bridge.h"

#include "stream_api.h"

#include <cstddef>

static_assert(offsetof(kvnet::stream_start_record, mode_change_marker) ==
                  offsetof(kv_net_playback_start_param, first_frame_flag1) &&
              offsetof(kvnet::stream_start_record, seek_marker) ==
                  offsetof(kv_net_playback_start_param, first_frame_flag2) &&
              offsetof(kvnet::stream_start_record, user) == offsetof(kv_net_start_param, user),
              "start records of the stream clients");

namespace kvnet {
namespace stream_bridge {

namespace {
const kv_net_start_param *live_record(const stream_start_record *r)
{
    return reinterpret_cast<const kv_net_start_param *>(r);
}
} // namespace

void *start_preview(const stream_start_record *r) { return kv_net_start_preview(live_record(r)); }
void *start_remote_playback(const stream_start_record *r)
{
    return kv_net_start_remote_playback(reinterpret_cast<const kv_net_playback_start_param *>(r));
}
void *start_talk_to_device(const stream_start_record *r) { return kv_net_start_talk_to_device(live_record(r)); }
void *start_talk_to_channel(const stream_start_record *r) { return kv_net_start_talk_to_channel(live_record(r)); }
int update_session_info(void *h, const char *json) { return kv_net_update_session_info(h, json); }
int stop_preview(void *h) { return kv_net_stop_preview(h); }
int stop_playback(void *h) { return kv_net_stop_playback(h); }
int stop_talk(void *h) { return kv_net_stop_talk(h); }
int request_more(void *h) { return kv_net_remote_playback_request_more(h, 0); }
int send_talk_data(void *h, const char *frame, int length) { return kv_net_send_talk_data(h, frame, length); }

} // namespace stream_bridge
} // namespace kvnet
