#pragma once
// Synchronous playback: several playback sessions (started with "sync play")
// on one common time line of a synchronous play instance. The group owns its
// members: its stop stops, removes and deletes them.
#include "base_instance.h"

#include "api/kv_api_playback.h"

#include <set>
#include <vector>

class sync_playback : public base_instance {
public:
    sync_playback();
    ~sync_playback() override;

    // Start step: 0, or -1 (no group player, no members, a member without
    // play instance, a remote member whose stream does not open).
    int start(const sync_playback_param *param);
    int stop() override;
    int seek_by_time(const char *text) override;
    int seek_by_time_v1(const char *json) override;
    int set_play_mode(const char *json) override;
    int add_session(base_instance *member) override;
    int del_session(base_instance *member) override;

    size_t member_count() const { return members_.size(); }
    size_t joined_count() const { return joined_.size(); }

    // Player message of the group player (user pointer: the group).
    static void PLAY_FUN_CALLBACK_FUN(unsigned int message, void *user);
    static const char *message_text(unsigned int message);

private:
    int start_members(base_instance *const *members, size_t count);
    int stop_group(bool keepMembers);

    void *group_ = nullptr;
    std::vector<base_instance *> members_;
    std::set<base_instance *> joined_;
    kv_status_callback statusCallback_ = nullptr;
    void *user_ = nullptr;
};
