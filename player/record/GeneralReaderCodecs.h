#pragma once
// What the general (libavformat) readers hand on of another writer's file:
// the codecs the player decodes, named by what libavformat reports, and
// whether the file yields a picture at all, and the refusal of one that the
// player cannot play.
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

// Video packets decoded at open in search of a first picture.
constexpr int kPictureSearchPackets = 1024;

// Where a reader logs why it refuses a file: its tag and the line numbers
// its log gives the two refusals.
struct RefusalLog {
    const char *tag;
    int codecLine;
    int pictureLine;
};

// Whether the video stream `videoIndex` of the file at `path` plays: its
// encode type (videoEncodeType of its codec) is one the player decodes, and
// it yields a picture within its first kPictureSearchPackets video packets.
// A refusal is logged as `log` says.
bool playsVideo(int encodeType, const char *path, int videoIndex, const AVCodecParameters *par,
                const RefusalLog &log);

} // namespace kv_general
