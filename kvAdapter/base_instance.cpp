#include "base_instance.h"

#include <unordered_set>

namespace {
struct live_sessions {
    std::mutex mutex;
    std::unordered_set<const void *> set;
};
live_sessions &live()
{
    static live_sessions *sessions = new live_sessions; // outlives sessions ended at exit
    return *sessions;
}
} // namespace

base_instance::base_instance(CKvDevice *owner, int32_t kind, const char *kindName, const char *deviceName)
    : owner_(owner), deviceName_(deviceName ? deviceName : ""), kind_(kind), kindName_(kindName ? kindName : "")
{
    std::lock_guard<std::mutex> lock(live().mutex);
    live().set.insert(this);
}

base_instance::~base_instance()
{
    std::lock_guard<std::mutex> lock(live().mutex);
    live().set.erase(this);
}

bool base_instance::is_live(const void *handle)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> lock(live().mutex);
    return live().set.count(handle) != 0;
}

bool base_instance::deactivate_locked()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return active_.exchange(false);
}

int base_instance::get_decoded_frame() { return 0; }
int base_instance::switch_stream_type(const char *) { return -1; }
int base_instance::seek_by_time(const char *) { return -1; }
int base_instance::seek_by_time_v1(const char *) { return -1; }
int base_instance::set_play_mode(const char *) { return -1; }
int base_instance::seek_by_key_frame_index(int) { return -1; }
int base_instance::input_local_playback_time(uint64_t) { return -1; }
int base_instance::send_human_face_param(const char *, int) { return -1; }
int base_instance::start_net() { return -1; }
int base_instance::stop_net_play() { return -1; }
bool base_instance::is_sync_member() { return false; }
void base_instance::leave_device() {}
int base_instance::add_session(base_instance *) { return -1; }
int base_instance::del_session(base_instance *) { return -1; }
int base_instance::deactivate() { return -1; }
int base_instance::delete_playback_thumbnails(const char *) { return -1; }
int base_instance::request_more_frame() { return -1; }
int base_instance::talk_send_record_data(const char *, int) { return -1; }
