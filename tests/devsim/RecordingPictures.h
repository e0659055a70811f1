#pragma once
// The pictures of a simulated recording, made as a playback asks for them:
// a moving pattern with the channel number and the recording's own clock
// burnt in ("2024-03-05 08:00:00", the device's wall-clock fields), encoded
// as H.264 (Annex B) one picture at a time, so that a recording of any
// length plays at the live size without a stored clip.
#include "MediaSim.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;

namespace devsim {

// An x264 encoder of 4:2:0 pictures: one packet for each picture at once,
// every key picture an IDR with its parameter sets, key pictures
// key_interval apart unless a picture asks to be one; null without libx264.
// The caller frees it with avcodec_free_context.
AVCodecContext *open_picture_encoder(int width, int height, int frame_rate, int key_interval, const char *crf);

// The clock text a picture shows for a time (microseconds since the epoch of
// the wall-clock fields, read as UTC).
std::string recording_clock_text(std::uint64_t time_us);

// Where the clock stands in a picture of the given size: its top-left
// corner and the size of one dot of the 5 x 7 characters (each character
// cell is 6 dots wide), for tests that read it back.
struct ClockPlace {
    int x = 0;
    int y = 0;
    int dot = 1;
};
ClockPlace recording_clock_place(int width, int height);

// The seven rows of a character of the clock (bit 4 is the leftmost of five
// columns); blank for a character the font does not have.
const std::uint8_t *clock_glyph(char c);

class RecordingPictures {
public:
    // Pictures of a channel (0-based; shown from 1) at width x height, a key
    // picture every key_interval pictures.
    RecordingPictures(std::uint32_t channel, int width, int height, int key_interval);
    ~RecordingPictures();
    RecordingPictures(const RecordingPictures &) = delete;
    RecordingPictures &operator=(const RecordingPictures &) = delete;

    // False when no H.264 encoder could be opened.
    bool ok() const;
    // The next picture, showing time_us; a key picture (with its parameter
    // sets) when key is set or the interval is due. Empty on an encoder
    // failure; is_key tells what was made.
    std::vector<std::uint8_t> picture(std::uint64_t time_us, bool key, bool &is_key);

private:
    struct Encoder;
    void draw(std::uint64_t time_us);
    std::uint32_t channel_;
    int width_;
    int height_;
    std::unique_ptr<Encoder> enc_;
};

// The sources of MediaDevice::set_playback_pictures: each playback link gets
// its channel's pictures at width x height, a key picture every key_interval.
std::function<MediaDevice::PictureSource(std::uint32_t channel)> recording_picture_sources(int width, int height,
                                                                                          int key_interval);

} // namespace devsim
