#pragma once
// What the general (libavformat) readers hand on of another writer's file:
// the codecs the player decodes, named by what libavformat reports, and
// whether the file yields a picture at all.
#include <cstdint>

struct AVCodecParameters;

namespace kv_general {

// The frame head's encode type of a video codec the player decodes (H.264 2,
// MJPEG 4, H.265 8); 0 for any other (the file cannot be played).
int videoEncodeType(int codecId);
// The encode type of a sound codec the player decodes (A-law 1, mu-law 2,
// AAC 10); 0 for any other (the sound is left out, the pictures play).
int audioEncodeType(int codecId);
// True when decoding the video stream `videoIndex` of the file from its
// start gives a picture within its first `maxPackets` video packets: a file
// without a key frame (or whose every key frame is lost) gives none.
bool yieldsPicture(const char *path, int videoIndex, const AVCodecParameters *par, int maxPackets);

} // namespace kv_general
