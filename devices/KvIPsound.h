#pragma once
// The C interface of the IP speaker library libKvIPsound: the records the
// client hands over and the three calls. The library copies every string it
// keeps; the caller releases them as soon as a call returns.
#include <cstdint>

extern "C" {

// A status report of the library, passed by value to the status callback.
struct IPSoundResParam {
    int32_t status = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
};

typedef void (*KvIPsoundStatusCallback)(IPSoundResParam res, void *userData);

// What opens one talk connection: eight 8-byte slots.
struct IPSoundTalkParam {
    const char *address;
    const char *port;
    const char *user;
    const char *password;
    const char *url;
    bool playFile; // false: intercom, true: file play
    KvIPsoundStatusCallback callback;
    void *userData;
};

// What a file play sends on an open file-play connection.
struct IPSoundPlayFileParam {
    const char *filePath;
    int32_t playCount; // -1: until the connection is stopped
};

#if defined(KVIPSOUND_LIBRARY)
#define KVIPSOUND_EXPORT __attribute__((visibility("default")))
#else
#define KVIPSOUND_EXPORT
#endif

// Opens a talk connection (RTSP back-channel) to address:port/url; null when
// the speaker cannot be reached. Reports come on a thread of the library
// until KvIPsoundStopTalk returns.
KVIPSOUND_EXPORT void *KvIPsoundStartTalk(IPSoundTalkParam *param);
// Plays a WAV or MP3 file playCount times on a file-play connection.
KVIPSOUND_EXPORT int KvIPsoundSendPlayFile(void *handle, IPSoundPlayFileParam *param);
// Closes the connection; no report of it follows once this returns.
KVIPSOUND_EXPORT int KvIPsoundStopTalk(void *handle);
// Stops the library's threads and waits for them: what a stopped talk still
// has on its way (its TEARDOWN to the speaker) ends unsent. Once, when the
// program ends, after its talks were stopped and before its statics go: left
// to the library's own exit handler, the threads would still run while the
// statics they use are destroyed. A later call, or a talk started after it,
// does nothing.
KVIPSOUND_EXPORT void KvIPsoundRelease();
// Tests: connections asked for port `port` go to port `to` (null `to` ends
// the redirection).
KVIPSOUND_EXPORT void KvIPsoundRedirectPort(const char *port, const char *to);

} // extern "C"

static_assert(sizeof(void *) != 8 || sizeof(IPSoundTalkParam) == 64, "eight 8-byte slots");
static_assert(sizeof(void *) != 8 || sizeof(IPSoundPlayFileParam) == 16, "a pointer, a count and padding");

namespace kvipsound {

// The three calls of the library. The manager goes through this table so
// tests can put a recording double in the library's place (null members
// behave as a library that cannot connect).
struct Calls {
    void *(*startTalk)(IPSoundTalkParam *param) = &KvIPsoundStartTalk;
    int (*sendPlayFile)(void *handle, IPSoundPlayFileParam *param) = &KvIPsoundSendPlayFile;
    int (*stopTalk)(void *handle) = &KvIPsoundStopTalk;
};

void setCalls(const Calls &calls);
const Calls &calls();

} // namespace kvipsound
