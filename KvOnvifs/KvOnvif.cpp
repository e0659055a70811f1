#include "KvOnvif.h"

#include "kv_buffer.h"

namespace {
// The frame buffer's pool for the whole program.
constexpr std::size_t kFrameBufferPoolBytes = 33554432; // 32 MiB
} // namespace

// The adapter's I/O thread and alarm server are not built yet.
int KvOnvifInit(void)
{
    kv_buffer::init(kFrameBufferPoolBytes, {});
    return 1;
}
void KvOnvifRelease(void) {}
