#pragma once
// The image settings of the simulated recorder's live pictures: what the
// client saves on a channel's image tab (parameter message 508: colour,
// brightness, contrast and saturation, 0 to 100 with 50 as the picture
// itself) is applied to that channel's live pictures, main and sub stream,
// as a camera applies it before it encodes. The stored pictures are decoded,
// changed and encoded again on a worker thread of their own (the newest
// settings of a channel win); the live links go on with them from their next
// key picture. Neutral settings give the stored pictures back unchanged.
#include "MediaSim.h"
#include "ParamStore.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace devsim {

struct ImageSettings {
    static constexpr int neutral_value = 50;
    int colour = neutral_value; // hue: 0 to 100 turns the colours by -180 to +180 degrees
    int brightness = neutral_value;
    int contrast = neutral_value;
    int saturation = neutral_value;

    bool neutral() const;
    bool operator==(const ImageSettings &o) const;
    bool operator!=(const ImageSettings &o) const { return !(*this == o); }
    // The settings of a record of message 508 (colour, brightness, contrast
    // and saturation in its bytes 8 to 11); neutral for a short record.
    static ImageSettings from_record(const std::vector<std::uint8_t> &record);
};

// Changes one 8-bit YUV 4:2:0 picture in place (limited range, as encoded).
void apply_image_settings(const ImageSettings &s, std::uint8_t *y, int y_stride, std::uint8_t *u, int u_stride,
                          std::uint8_t *v, int v_stride, int width, int height);

// The H.264 live frames with the settings applied: the same count, heads,
// sizes and key pictures; empty (and the reason) when they cannot be made.
std::vector<Frame> adjusted_live_frames(const std::vector<Frame> &frames, const ImageSettings &s,
                                        std::string *error = nullptr);

class LiveImage {
public:
    // The image message of a recorder of the line.
    static constexpr std::uint32_t image_message = 508;

    // Watches the saves of the image message in `params` from now on.
    LiveImage(MediaDevice &media, ParamStore &params);
    ~LiveImage();
    LiveImage(const LiveImage &) = delete;
    LiveImage &operator=(const LiveImage &) = delete;

    // The stored live pictures of a channel (0-based) and stream (0 main,
    // 1 sub): handed to the media device at once, and kept to be changed.
    void set_channel_frames(std::uint32_t channel, std::uint8_t stream, std::vector<Frame> frames);
    // Applies settings to a channel (the saves of the image message call it).
    void apply(std::uint32_t channel, const ImageSettings &s);
    // Settings made so far and handed to the media device, per channel.
    ImageSettings shown(std::uint32_t channel) const;
    // Ends the worker (the destructor does it too); idempotent.
    void stop();

private:
    void run();

    MediaDevice &media_;
    ParamStore &params_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<Frame>> stored_;
    std::map<std::uint32_t, ImageSettings> wanted_;
    std::map<std::uint32_t, ImageSettings> shown_;
    std::map<std::uint32_t, unsigned> revision_; // of a channel's stored pictures
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace devsim
