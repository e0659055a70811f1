// Calls kept for callers of other platforms and older clients: they answer
// with fixed results and do nothing.
#include "KvNetApi.h"

#include <atomic>

namespace {

constexpr int not_supported = -1;

// Stored for the interface's sake; no operation reads it.
std::atomic<int> g_tutk_many_connection{0};

} // namespace

extern "C" {

int KvNetCheckP2POnlineStatus(const void *, void *) { return not_supported; }
int KvNetRegisterP2PProcessCallback(void *, void *) { return not_supported; }
int KvNetInitP2P(int) { return not_supported; }
int KvNetPausePreview(void *, void *) { return not_supported; }
int KvNetResumePreview(void *, void *) { return not_supported; }
int KvNetPauseRecordPlay(void *) { return not_supported; }
int KvNetResumeRecordPlay(void *) { return not_supported; }
void *KvNetStartP2PTunnel(const void *) { return nullptr; }
void KvNetStopP2PTunnel(void **) {}
void KvNetP2PEnterBackgroundDestroy(void) {}
int KvNetNetworkStatusChanged(int) { return 0; }
int KvNetSetOperatorPlmn(const char *) { return 0; }

int KvNetEnableTutkManyConnection(int enable)
{
    g_tutk_many_connection.store(enable);
    return 0;
}

void KvNetHttpReqDev(void *, const void *) {}
void KvNetHttpReqDevStop(void **) {}
void *KvNetHttpReqDevStart(void *, const void *) { return nullptr; }
int KvNetSetDevInfo(void *, const void *) { return 0; }

} // extern "C"
