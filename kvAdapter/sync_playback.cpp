#include "sync_playback.h"

#include "CKvDevice.h"
#include "kv_wrapper_log.h"
#include "local_playback.h"
#include "playback_util.h"

#include "KvPlayer.h"

#include <algorithm>
#include <new>

namespace {
constexpr uint32_t kGroupChannel = 0xffffffffu;

// A member that the group took in is the group's: the caller's stop must
// leave it alone even after the group has stopped it.
void mark_owned(base_instance *member)
{
    if (auto *local = dynamic_cast<local_playback *>(member))
        local->set_group_owned();
}
} // namespace

sync_playback::sync_playback() : base_instance(nullptr, kv_kind_sync_playback, "sync_playback", "") {}

sync_playback::~sync_playback()
{
    stop();
    // Members kept by a group that stopped itself (fewer than two members
    // left) were stopped and removed from their devices: only the group
    // still knows them.
    for (auto *m : members_)
        delete m;
    members_.clear();
}

const char *sync_playback::message_text(unsigned int message)
{
    switch (message) {
    case 11: return "file play end";
    case 21: return "create decoder failed";
    case 31: return "file create failed";
    case 32: return "file write failed";
    default: return "unknown error";
    }
}

int sync_playback::start(const sync_playback_param *param)
{
    stop();
    group_ = KvPlayCreatePlayInstance(4);
    play_ = group_;
    if (!group_ || !param || !param->sessions || param->count <= 0) {
        kvwrap::log_line("[:] call <sync_playback start> result:fail\n");
        return -1;
    }
    statusCallback_ = param->status_callback;
    user_ = param->user;
    return start_members(reinterpret_cast<base_instance *const *>(param->sessions), size_t(param->count));
}

int sync_playback::start_members(base_instance *const *members, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        base_instance *m = members[i];
        if (!m || !m->play_instance())
            return -1;
        KvPlayAddSyncPlayInstance(group_, m->play_instance());
        if (m->owner() && m->start_net() != 0) {
            // The member stays the caller's: it must not keep pointing to a
            // group player that is about to go.
            KvPlayDelSyncPlayInstance(group_, m->play_instance());
            return -1;
        }
        members_.push_back(m);
        joined_.insert(m);
        mark_owned(m);
    }
    KvPlaySetCallbackMessageEx(group_, &sync_playback::PLAY_FUN_CALLBACK_FUN, this);
    set_active(true);
    KvPlayStartPlay(group_);
    kvwrap::log_line("[:] call <sync_playback start> result:success\n");
    return 0;
}

int sync_playback::stop_group(bool keepMembers)
{
    if (!is_active() && !group_)
        return 0;
    deactivate_locked();
    for (auto *m : members_)
        if (m->owner())
            m->stop_net_play();
    if (group_) {
        KvPlayStopPlay(group_);
        for (auto *m : members_) {
            m->stop();
            m->leave_device();
            if (!keepMembers)
                delete m;
        }
        KvPlayDestroyPlayInstance(group_);
        group_ = nullptr;
        play_ = nullptr;
    }
    if (!keepMembers)
        members_.clear();
    joined_.clear();
    kvwrap::log_line("[:] call <sync_playback stop> result:success\n");
    return 0;
}

int sync_playback::stop()
{
    return stop_group(false);
}

int sync_playback::seek_by_time(const char *text)
{
    if (!group_)
        return -1;
    // Every member is asked; the answer is the first member that could not
    // ask for the new place (a file with nothing to land on at that time, a
    // recorder's stream that did not open again). A recorder that refuses
    // the place answers later, on its stream's thread: that member goes on
    // from the picture it showed and tells its window by its status. The
    // members that moved stay there: a move back would land on a key frame,
    // not on the picture they showed, and their windows show the time asked
    // for.
    int result = 0;
    for (auto *m : members_) {
        const int rc = m->seek_by_time(text);
        if (result == 0)
            result = rc;
    }
    return result;
}

int sync_playback::seek_by_time_v1(const char *json)
{
    Json::Value req;
    if (!pbutil::parse_object(json, req)) {
        kvwrap::log_line("[:] call <sync_remote_playback seek> error:se_parse_json_error\n");
        return -3;
    }
    return seek_by_time(pbutil::get_string(req, "time").c_str());
}

int sync_playback::set_play_mode(const char *json)
{
    if (!group_)
        return -1;
    const int mode = pbutil::request_play_mode(json);
    if (mode < 0)
        return mode;
    KvPlaySetPlayMode(group_, mode, 0);
    return 0;
}

int sync_playback::add_session(base_instance *member)
{
    if (!member || !member->owner())
        return -1;
    if (!group_) {
        // A group that stopped itself starts again with this member alone.
        group_ = KvPlayCreatePlayInstance(4);
        play_ = group_;
        statusCallback_ = nullptr;
        user_ = nullptr;
        if (!group_)
            return -1;
        base_instance *one[1] = {member};
        return start_members(one, 1);
    }
    KvPlayAddSyncPlayInstance(group_, member->play_instance());
    if (member->start_net() != 0) {
        // As at the start: a session that cannot play as a member (one
        // started to play on its own, a stream that does not open) stays the
        // caller's and out of the time line, where it was taken in and the
        // add answered as made.
        KvPlayDelSyncPlayInstance(group_, member->play_instance());
        return -1;
    }
    if (std::find(members_.begin(), members_.end(), member) == members_.end())
        members_.push_back(member);
    joined_.insert(member);
    return 0;
}

int sync_playback::del_session(base_instance *member)
{
    if (!member || !member->owner())
        return -1;
    // Fewer than two members would be left: the whole group stops.
    if (joined_.size() - joined_.count(member) < 2) {
        stop_group(true);
        return 0;
    }
    KvPlayDelSyncPlayInstance(group_, member->play_instance());
    joined_.erase(member);
    return 0;
}

void sync_playback::PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user)
{
    auto *self = static_cast<sync_playback *>(user);
    if (!self || !self->is_active() || !self->statusCallback_)
        return;
    const std::string text = pbutil::status_text(message_text(message), true, kGroupChannel);
    self->deliver([&] {
        if (self->statusCallback_)
            self->statusCallback_(text.c_str(), self->user_);
    });
}

// ---- device-less entry points ----

void *CKvDevice::start_sync_playback(const sync_playback_param *param)
{
    auto *group = new (std::nothrow) sync_playback();
    if (!group)
        return nullptr;
    if (group->start(param) != 0) {
        delete group;
        return nullptr;
    }
    return group;
}

extern "C" void *kv_start_sync_playback(sync_playback_param *param)
{
    return CKvDevice::start_sync_playback(param);
}

extern "C" int kv_sync_playback_add_session(void *group, void *ses)
{
    if (!base_instance::is_live(group) || !base_instance::is_live(ses))
        return -1;
    return static_cast<base_instance *>(group)->add_session(static_cast<base_instance *>(ses));
}

extern "C" int kv_sync_playback_del_session(void *group, void *ses)
{
    if (!base_instance::is_live(group) || !base_instance::is_live(ses))
        return -1;
    return static_cast<base_instance *>(group)->del_session(static_cast<base_instance *>(ses));
}
