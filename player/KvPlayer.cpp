#include "KvPlayer.h"

#include "record/KvFrameHead.h"

#include <atomic>

namespace {
std::atomic<int> g_initCount{0};
}

// The play instances, decoders and renderers are not built yet: initialising
// the library only records that the client asked for it.
int KvPlayInitPlayLib(int, int, const char *)
{
    if (g_initCount++ == 0)
        ffmpeg_load::LoadDll(nullptr);
    return 0;
}

int KvPlayDeinitPlayLib(void)
{
    if (g_initCount > 0 && --g_initCount == 0)
        ffmpeg_load::UnLoadDll();
    return 0;
}
