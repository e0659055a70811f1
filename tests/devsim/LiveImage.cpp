#include "LiveImage.h"

#include "KvNetMsg.h"
#include "RecordingPictures.h"
#include "media_pack.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace devsim {

namespace {

constexpr std::size_t colour_at = 8;
constexpr std::size_t brightness_at = 9;
constexpr std::size_t contrast_at = 10;
constexpr std::size_t saturation_at = 11;
// Luma steps per step of brightness: the whole scale moves the picture by
// 100 of its 219 steps either way.
constexpr int luma_per_brightness = 2;
constexpr double degrees_per_colour = 3.6;
constexpr double pi = 3.14159265358979323846;
constexpr int luma_low = 16;
constexpr int luma_high = 235;
constexpr int chroma_low = 16;
constexpr int chroma_high = 240;
constexpr int chroma_zero = 128;
constexpr int live_frame_rate = 10;

int clamp_to(int v, int low, int high) { return std::min(high, std::max(low, v)); }

std::vector<Frame> refuse(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return {};
}

// The decoder of the stored pictures and the encoder of the changed ones.
struct Transcoder {
    AVCodecContext *dec = nullptr;
    AVCodecContext *enc = nullptr;
    AVPacket *in = nullptr;
    AVPacket *out = nullptr;
    AVFrame *decoded = nullptr;
    AVFrame *work = nullptr;
    ~Transcoder()
    {
        av_frame_free(&work);
        av_frame_free(&decoded);
        av_packet_free(&out);
        av_packet_free(&in);
        avcodec_free_context(&enc);
        avcodec_free_context(&dec);
    }
};

bool open_encoder(Transcoder &t, int width, int height, int frame_count)
{
    // Key pictures only where the stored ones have them (asked picture by
    // picture): none of its own within the list.
    t.enc = open_picture_encoder(width, height, live_frame_rate, frame_count + 1, "23");
    if (!t.enc || !(t.work = av_frame_alloc()))
        return false;
    t.work->format = AV_PIX_FMT_YUV420P;
    t.work->width = width;
    t.work->height = height;
    return av_frame_get_buffer(t.work, 0) >= 0;
}

} // namespace

bool ImageSettings::neutral() const { return *this == ImageSettings(); }

bool ImageSettings::operator==(const ImageSettings &o) const
{
    return colour == o.colour && brightness == o.brightness && contrast == o.contrast && saturation == o.saturation;
}

ImageSettings ImageSettings::from_record(const std::vector<std::uint8_t> &record)
{
    ImageSettings s;
    if (record.size() <= saturation_at)
        return s;
    s.colour = record[colour_at];
    s.brightness = record[brightness_at];
    s.contrast = record[contrast_at];
    s.saturation = record[saturation_at];
    return s;
}

void apply_image_settings(const ImageSettings &s, std::uint8_t *y, int y_stride, std::uint8_t *u, int u_stride,
                          std::uint8_t *v, int v_stride, int width, int height)
{
    // Contrast spreads the luma around its middle, brightness moves it.
    std::uint8_t luma[256];
    const double gain = double(s.contrast) / ImageSettings::neutral_value;
    const int lift = (s.brightness - ImageSettings::neutral_value) * luma_per_brightness;
    for (int i = 0; i < 256; ++i)
        luma[i] = std::uint8_t(clamp_to(int(std::lround((i - chroma_zero) * gain)) + chroma_zero + lift, luma_low, luma_high));
    for (int row = 0; row < height; ++row) {
        std::uint8_t *p = y + std::ptrdiff_t(row) * y_stride;
        for (int col = 0; col < width; ++col)
            p[col] = luma[p[col]];
    }
    // Colour turns the colours round, saturation scales them.
    const double turn = (s.colour - ImageSettings::neutral_value) * degrees_per_colour * pi / 180.0;
    const double scale = double(s.saturation) / ImageSettings::neutral_value;
    const double cs = std::cos(turn) * scale;
    const double sn = std::sin(turn) * scale;
    for (int row = 0; row < (height + 1) / 2; ++row) {
        std::uint8_t *pu = u + std::ptrdiff_t(row) * u_stride;
        std::uint8_t *pv = v + std::ptrdiff_t(row) * v_stride;
        for (int col = 0; col < (width + 1) / 2; ++col) {
            const double du = pu[col] - chroma_zero;
            const double dv = pv[col] - chroma_zero;
            pu[col] = std::uint8_t(clamp_to(int(std::lround(du * cs - dv * sn)) + chroma_zero, chroma_low, chroma_high));
            pv[col] = std::uint8_t(clamp_to(int(std::lround(du * sn + dv * cs)) + chroma_zero, chroma_low, chroma_high));
        }
    }
}

std::vector<Frame> adjusted_live_frames(const std::vector<Frame> &frames, const ImageSettings &s, std::string *error)
{
    if (frames.empty())
        return refuse(error, "no pictures");
    Transcoder t;
    const AVCodec *decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!decoder || !(t.dec = avcodec_alloc_context3(decoder)))
        return refuse(error, "no H.264 decoder");
    t.dec->flags |= AV_CODEC_FLAG_LOW_DELAY;
    t.dec->thread_count = 1;
    t.in = av_packet_alloc();
    t.out = av_packet_alloc();
    t.decoded = av_frame_alloc();
    if (avcodec_open2(t.dec, decoder, nullptr) < 0 || !t.in || !t.out || !t.decoded)
        return refuse(error, "the H.264 decoder does not open");

    std::vector<std::vector<std::uint8_t>> pictures;
    std::vector<bool> keys;
    std::size_t made = 0;
    std::string failure;
    const auto drain_encoder = [&] {
        while (avcodec_receive_packet(t.enc, t.out) == 0) {
            pictures.emplace_back(t.out->data, t.out->data + t.out->size);
            keys.push_back((t.out->flags & AV_PKT_FLAG_KEY) != 0);
            av_packet_unref(t.out);
        }
    };
    // Each decoded picture, changed and encoded; the k-th one shows the k-th
    // stored frame (no picture is reordered in these streams).
    const auto encode = [&](AVFrame *picture) {
        if (made >= frames.size())
            return;
        if (!t.enc) {
            if (picture->format != AV_PIX_FMT_YUV420P && picture->format != AV_PIX_FMT_YUVJ420P) {
                failure = "pictures not in 4:2:0";
                return;
            }
            if (!open_encoder(t, picture->width, picture->height, int(frames.size()))) {
                failure = "no H.264 encoder (libx264)";
                return;
            }
        }
        if (picture->width != t.work->width || picture->height != t.work->height ||
            av_frame_make_writable(t.work) < 0 || av_frame_copy(t.work, picture) < 0) {
            failure = "a picture of another size";
            return;
        }
        apply_image_settings(s, t.work->data[0], t.work->linesize[0], t.work->data[1], t.work->linesize[1],
                             t.work->data[2], t.work->linesize[2], t.work->width, t.work->height);
        t.work->pts = std::int64_t(made);
        t.work->pict_type = frames[made][4] == 'I' ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        ++made;
        if (avcodec_send_frame(t.enc, t.work) < 0) {
            failure = "the encoder refuses a picture";
            return;
        }
        drain_encoder();
    };
    for (const Frame &f : frames) {
        if (f.size() < kvnet::frame_head_size)
            return refuse(error, "a frame without its head");
        const std::size_t size = f.size() - kvnet::frame_head_size;
        if (av_new_packet(t.in, int(size)) < 0)
            return refuse(error, "no room for a frame");
        std::memcpy(t.in->data, f.data() + kvnet::frame_head_size, size);
        const int sent = avcodec_send_packet(t.dec, t.in);
        av_packet_unref(t.in);
        if (sent < 0)
            return refuse(error, "a stored frame does not decode");
        while (failure.empty() && avcodec_receive_frame(t.dec, t.decoded) == 0) {
            encode(t.decoded);
            av_frame_unref(t.decoded);
        }
        if (!failure.empty())
            return refuse(error, failure);
    }
    avcodec_send_packet(t.dec, nullptr);
    while (failure.empty() && avcodec_receive_frame(t.dec, t.decoded) == 0) {
        encode(t.decoded);
        av_frame_unref(t.decoded);
    }
    if (!failure.empty())
        return refuse(error, failure);
    if (!t.enc)
        return refuse(error, "no picture decoded");
    avcodec_send_frame(t.enc, nullptr);
    drain_encoder();
    if (pictures.size() != frames.size())
        return refuse(error, "the encoder gave " + std::to_string(pictures.size()) + " pictures for " +
                                 std::to_string(frames.size()));
    std::vector<Frame> out;
    out.reserve(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Frame &f = frames[k];
        if ((f[4] == 'I') != keys[k])
            return refuse(error, "a key picture out of place");
        out.push_back(make_frame(f[4], kvnet::get_u32(f.data() + 8), kvnet::get_u64(f.data() + 16), pictures[k],
                                 kvnet::get_u16(f.data() + 32), kvnet::get_u16(f.data() + 34), f[5]));
    }
    return out;
}

LiveImage::LiveImage(MediaDevice &media, ParamStore &params) : media_(media), params_(params)
{
    // Settings the store already holds (a fixture may start a channel away
    // from the middle).
    const std::vector<ParamStore::Record> records = params_.records(image_message);
    for (std::size_t c = 0; c < records.size(); ++c)
        wanted_[std::uint32_t(c)] = ImageSettings::from_record(records[c]);
    worker_ = std::thread([this] { run(); });
    params_.on_set(image_message, [this](const std::vector<ParamStore::Record> &current) {
        for (std::size_t c = 0; c < current.size(); ++c)
            apply(std::uint32_t(c), ImageSettings::from_record(current[c]));
    });
}

LiveImage::~LiveImage() { stop(); }

void LiveImage::stop()
{
    params_.on_set(image_message, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void LiveImage::set_channel_frames(std::uint32_t channel, std::uint8_t stream, std::vector<Frame> frames)
{
    media_.set_live_channel_frames(channel, stream, frames);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stored_[{channel, stream}] = std::move(frames);
        // Pictures made before for this channel are of the old ones.
        shown_.erase(channel);
        ++revision_[channel];
    }
    wake_.notify_all();
}

void LiveImage::apply(std::uint32_t channel, const ImageSettings &s)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_[channel] = s;
    }
    wake_.notify_all();
}

ImageSettings LiveImage::shown(std::uint32_t channel) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = shown_.find(channel);
    return it != shown_.end() ? it->second : ImageSettings();
}

void LiveImage::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // A channel whose pictures do not show what is wanted yet.
        bool found = false;
        std::uint32_t channel = 0;
        ImageSettings wanted;
        for (const auto &w : wanted_) {
            const auto shown = shown_.find(w.first);
            const ImageSettings now = shown != shown_.end() ? shown->second : ImageSettings();
            if (shown == shown_.end() ? !w.second.neutral() : now != w.second) {
                found = true;
                channel = w.first;
                wanted = w.second;
                break;
            }
        }
        if (!found) {
            wake_.wait(lock);
            continue;
        }
        std::vector<std::pair<std::uint8_t, std::vector<Frame>>> streams;
        for (const auto &s : stored_)
            if (s.first.first == channel)
                streams.emplace_back(s.first.second, s.second);
        const unsigned revision = revision_[channel];
        lock.unlock();
        for (auto &s : streams) {
            std::vector<Frame> made;
            if (!wanted.neutral()) {
                std::string why;
                made = adjusted_live_frames(s.second, wanted, &why);
                if (made.empty())
                    std::fprintf(stderr, "devsim: channel %u keeps its pictures: %s\n", unsigned(channel + 1),
                                 why.c_str());
            }
            media_.set_live_channel_frames(channel, s.first, made.empty() ? std::move(s.second) : std::move(made));
        }
        lock.lock();
        // Pictures stored meanwhile are made again at the next round.
        if (revision_[channel] == revision)
            shown_[channel] = wanted;
    }
}

} // namespace devsim
