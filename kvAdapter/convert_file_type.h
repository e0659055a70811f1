#pragma once
// File conversion session: a local-file play instance copies the frames of
// one record file into a new file of another container and reports the
// progress as {"progress": n}.
#include "base_instance.h"

#include "api/kv_api_types.h"

class convert_file_type : public base_instance {
public:
    convert_file_type();
    ~convert_file_type() override;

    // Start step: 0 running, -3 bad request, -1 refused by the player.
    int start(const char *json, kv_status_callback cb, void *user);
    int stop() override;

    // Progress callback of the player (user pointer: the session).
    static void CONVERT_STATUS_CALLBACK_FUN(int progress, void *user);

private:
    void *player_ = nullptr;   // not the base's play instance: no time reads here
    void *user_ = nullptr;
    kv_status_callback progressCallback_ = nullptr;
};
