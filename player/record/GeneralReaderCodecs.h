#pragma once
// What the general (libavformat) readers hand on of another writer's file:
// the streams libavformat chooses, the codecs the player decodes (named by
// what libavformat reports), the turn the file asks its pictures to be shown
// at, the end of the pictures that lie on disk, whether the file yields a
// picture at all, and the refusal of one that the player cannot play.
#include <cstdint>
#include <vector>

struct AVCodecParameters;
struct AVFormatContext;
struct AVStream;

namespace kv_general {

// The frame head's encode type of a video codec the player decodes (H.264 2,
// MJPEG 4, H.265 8); 0 for any other (the file cannot be played).
int videoEncodeType(int codecId);
// The encode type of a sound codec the player decodes (16-bit linear PCM 0,
// A-law 1, mu-law 2, AAC 10); -1 for any other (the sound is left out, the
// pictures play).
int audioEncodeType(int codecId);
constexpr int kNoSound = -1;

// The streams a file plays, chosen as libavformat chooses them for ffmpeg
// and ffplay (av_find_best_stream): the video stream (the file's default
// one, never a cover picture), and the sound that goes with it; -1 for none.
// Text, data and other streams are passed over wherever they lie.
struct Streams {
    int video = -1;
    int audio = -1;
};
Streams chooseStreams(AVFormatContext *ctx);

// Quarter turns clockwise (0 to 3) that the stream's display matrix asks
// for (a phone held upright), as ffmpeg and ffplay turn its pictures.
int displayTurns(const AVStream *st);
// The same of a display matrix as an MP4 track header keeps it (nine
// values in the box's order, 16.16 and 2.30 fixed point).
int turnsOfMatrix(const int32_t matrix[9]);

// The end of the pictures of the video stream `video` that lie in the file
// (presentation time of the last one's end, in the stream's time base), for
// a file whose index promises more than it holds (a copy or a recording cut
// short) or that states no duration of its own (Matroska); false when the
// index holds the whole stream and states its duration.
bool picturesEndOnDisk(AVFormatContext *ctx, const char *path, int video, int64_t &end);

// The first picture that decoding the video stream `videoIndex` of the file
// from its start gives before the file ends: a file without a key frame (or
// whose every key frame is lost) gives none. `pts` is its time (libavcodec's
// best effort, in the stream's time base), `keyDts` the decode time of the
// key frame it was decoded from (the last one given before it); both
// AV_NOPTS_VALUE when unknown.
struct FirstPicture {
    bool found = false;
    int64_t pts;
    int64_t keyDts;
};
FirstPicture firstPicture(const char *path, int videoIndex, const AVCodecParameters *par);

// Where a reader logs why it refuses a file: its tag and the line numbers
// its log gives the three refusals.
struct RefusalLog {
    const char *tag;
    int codecLine;
    int pictureLine;
    int noVideoLine;
};

// Whether the video stream `videoIndex` of the file at `path` plays: there is
// one (-1: a sound-only file), its encode type (videoEncodeType of its
// codec) is one the player decodes, and it yields a picture (given in
// `first` when asked for). A refusal is logged as `log` says.
bool playsVideo(int encodeType, const char *path, int videoIndex, const AVCodecParameters *par,
                const RefusalLog &log, FirstPicture *first = nullptr);

// A sound packet of G.711 or 16-bit PCM as the payload of one frame: packs
// of at most 65535 bytes, each its 4-byte pack header (00 01, then its count
// of 16-bit words) and an equal share of the packet, whole samples of
// `align` bytes each. Appended to `out`; returns the pack length, 0 when the
// packet cannot be cut so.
uint16_t packSound(const uint8_t *data, int size, int align, std::vector<uint8_t> &out);

} // namespace kv_general
