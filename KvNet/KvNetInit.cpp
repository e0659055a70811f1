// Process-wide set-up and tear-down of the network SDK.
#include "KvNet.h"

#include "global_config.h"
#include "io_context_pool.h"
#include "kv_net_log.h"
#include "session_p2p.h"
#include "task_pool.h"

#include <cerrno>
#include <cstring>

// Callers fill these records themselves, so a changed size or field offset would break programs
// built against the earlier layout; the build stops instead.
static_assert(sizeof(KvNetP2PServerInfo) == 528, "P2P server record layout");
static_assert(offsetof(KvNetP2PServerInfo, init_value1) == 280, "P2P server record layout");
static_assert(offsetof(KvNetLogParam, switches) == 256, "log parameter layout");

extern "C" int KvNetInit(void)
{
    kvnet::read_log_config();
    kvnet::read_route_config();
    kv_net_init(nullptr);
    return 1;
}

extern "C" int KvNetRelease(void)
{
    kvnet::close_log();
    // Kept before the pool shuts down, because the caller gets the result of this step.
    const int rc = kv_net_uninit(nullptr);
    // The SDK's own workers end with it (the player's pool has its own life).
    kvnet::task_pool_shutdown();
    return rc;
}

// errno belongs to the calling thread, so ask on the thread whose call failed. A value with none
// of the KvNetErrorBits set is reported as 0.
extern "C" int KvNetGetLastError(void)
{
    const unsigned value = static_cast<unsigned>(errno);
    return (value & KvNetErrorBits) != 0 ? errno : 0;
}

extern "C" void KvNetInitP2PServerInfo(const KvNetP2PServerInfo *info)
{
    if (info)
        kvnet::global_config::instance().set_p2p_server_info(*info);
}

extern "C" void KvNetInitLog(const KvNetLogParam *param)
{
    // With a log file already open, neither the switches nor the path change.
    if (!param || kvnet::log_file_open())
        return;
    for (int i = 0; i < kvnet::log_switch_count; ++i)
        *kvnet::log_switch(i) = param->switches[i] != 0;
    // The extra zero byte ends a path that fills its whole field.
    char path[sizeof param->log_path + 1] = {};
    std::memcpy(path, param->log_path, sizeof param->log_path);
    kvnet::open_log_file_if_none(path);
}

extern "C" void KvNetSetEncription(void) {}

extern "C" void KvNetInitLX2PPath(void) {}
