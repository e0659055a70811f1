#include "RecordingPictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace devsim {

namespace {

constexpr int kGlyphRows = 7;
constexpr int kGlyphColumns = 5;
constexpr int kCellDots = 6; // five columns and one of space
constexpr int kFrameRate = 25;
constexpr std::uint8_t kWhite = 235;
constexpr std::uint8_t kBlack = 16;

struct Glyph {
    char c;
    std::uint8_t rows[kGlyphRows];
};

const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
};
const std::uint8_t kBlank[kGlyphRows] = {};

// Colour bars (Y, U, V) behind the moving square.
const std::uint8_t kBars[][3] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                                 {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {60, 128, 128}};
constexpr int kBarCount = int(sizeof kBars / sizeof kBars[0]);

} // namespace

std::string recording_clock_text(std::uint64_t time_us)
{
    const std::time_t t = std::time_t(time_us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

ClockPlace recording_clock_place(int width, int height)
{
    ClockPlace p;
    p.dot = std::max(1, height / 90);
    const int text_width = int(recording_clock_text(0).size()) * kCellDots * p.dot;
    p.x = std::max(0, (width - text_width) / 2);
    p.y = std::max(0, height - (kGlyphRows + 3) * p.dot);
    return p;
}

const std::uint8_t *clock_glyph(char c)
{
    for (const Glyph &g : kGlyphs)
        if (g.c == c)
            return g.rows;
    return kBlank;
}

struct RecordingPictures::Encoder {
    AVCodecContext *ctx = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::int64_t pts = 0;
    ~Encoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
    }
};

AVCodecContext *open_picture_encoder(int width, int height, int frame_rate, int key_interval, const char *crf)
{
    // The encoder's notes on its start are no news for a simulator's log.
    if (av_log_get_level() > AV_LOG_WARNING)
        av_log_set_level(AV_LOG_WARNING);
    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return nullptr;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return nullptr;
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, frame_rate};
    ctx->framerate = AVRational{frame_rate, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = std::max(1, key_interval);
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    // One picture in, one out, each key picture with its parameter sets: a
    // playback may start, seek or play backwards at any key picture.
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "profile", "baseline", 0);
    av_opt_set(ctx->priv_data, "crf", crf, 0);
    av_opt_set_int(ctx->priv_data, "forced-idr", 1, 0);
    const std::string params = "keyint=" + std::to_string(ctx->gop_size) + ":min-keyint=" +
                               std::to_string(ctx->gop_size) + ":scenecut=0:repeat-headers=1";
    av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        avcodec_free_context(&ctx);
    return ctx;
}

RecordingPictures::RecordingPictures(std::uint32_t channel, int width, int height, int key_interval)
    : channel_(channel), width_(width & ~1), height_(height & ~1), enc_(new Encoder)
{
    enc_->ctx = open_picture_encoder(width_, height_, kFrameRate, key_interval, "30");
    if (!enc_->ctx)
        return;
    enc_->frame = av_frame_alloc();
    enc_->packet = av_packet_alloc();
    if (!enc_->frame || !enc_->packet) {
        avcodec_free_context(&enc_->ctx);
        return;
    }
    enc_->frame->format = AV_PIX_FMT_YUV420P;
    enc_->frame->width = width_;
    enc_->frame->height = height_;
    if (av_frame_get_buffer(enc_->frame, 0) < 0)
        avcodec_free_context(&enc_->ctx);
}

RecordingPictures::~RecordingPictures() = default;

bool RecordingPictures::ok() const { return enc_->ctx != nullptr; }

void RecordingPictures::draw(std::uint64_t time_us)
{
    AVFrame *f = enc_->frame;
    const int w = width_;
    const int h = height_;
    auto fill = [&](int x0, int y0, int x1, int y1, const std::uint8_t (&yuv)[3]) {
        x0 = std::max(0, x0);
        y0 = std::max(0, y0);
        x1 = std::min(w, x1);
        y1 = std::min(h, y1);
        for (int y = y0; y < y1; ++y)
            std::memset(f->data[0] + y * f->linesize[0] + x0, yuv[0], std::size_t(std::max(0, x1 - x0)));
        for (int y = y0 / 2; y < (y1 + 1) / 2; ++y) {
            std::memset(f->data[1] + y * f->linesize[1] + x0 / 2, yuv[1], std::size_t(std::max(0, (x1 + 1) / 2 - x0 / 2)));
            std::memset(f->data[2] + y * f->linesize[2] + x0 / 2, yuv[2], std::size_t(std::max(0, (x1 + 1) / 2 - x0 / 2)));
        }
    };
    for (int b = 0; b < kBarCount; ++b)
        fill(b * w / kBarCount, 0, (b + 1) * w / kBarCount, h, kBars[b]);
    // A square that crosses the picture once every four seconds of the
    // recording, so that a frozen picture shows.
    const int side = h / 5;
    const std::uint64_t period_us = 4000000;
    const int x = int((time_us % period_us) * std::uint64_t(std::max(1, w - side)) / period_us);
    const std::uint8_t square[3] = {kWhite, 128, 128};
    fill(x, (h - side) / 2, x + side, (h - side) / 2 + side, square);

    const std::uint8_t black[3] = {kBlack, 128, 128};
    const std::uint8_t white[3] = {kWhite, 128, 128};
    auto text = [&](const std::string &s, int x0, int y0, int dot) {
        fill(x0 - dot, y0 - dot, x0 + int(s.size()) * kCellDots * dot + dot, y0 + (kGlyphRows + 1) * dot, black);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::uint8_t *rows = clock_glyph(s[i]);
            for (int r = 0; r < kGlyphRows; ++r)
                for (int c = 0; c < kGlyphColumns; ++c)
                    if (rows[r] & (0x10 >> c)) {
                        const int px = x0 + (int(i) * kCellDots + c) * dot;
                        const int py = y0 + r * dot;
                        fill(px, py, px + dot, py + dot, white);
                    }
        }
    };
    const ClockPlace clock = recording_clock_place(w, h);
    text(recording_clock_text(time_us), clock.x, clock.y, clock.dot);
    const std::string name = "CH " + std::to_string(channel_ + 1);
    text(name, w - int(name.size()) * kCellDots * clock.dot - 2 * clock.dot, 2 * clock.dot, clock.dot);
}

std::vector<std::uint8_t> RecordingPictures::picture(std::uint64_t time_us, bool key, bool &is_key)
{
    is_key = false;
    if (!ok() || av_frame_make_writable(enc_->frame) < 0)
        return {};
    draw(time_us);
    enc_->frame->pts = enc_->pts++;
    enc_->frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(enc_->ctx, enc_->frame) < 0)
        return {};
    if (avcodec_receive_packet(enc_->ctx, enc_->packet) < 0)
        return {};
    std::vector<std::uint8_t> out(enc_->packet->data, enc_->packet->data + enc_->packet->size);
    is_key = (enc_->packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(enc_->packet);
    return out;
}

std::function<MediaDevice::PictureSource(std::uint32_t)> recording_picture_sources(int width, int height,
                                                                                  int key_interval)
{
    return [width, height, key_interval](std::uint32_t channel) -> MediaDevice::PictureSource {
        auto pictures = std::make_shared<RecordingPictures>(channel, width, height, key_interval);
        return [pictures, width, height](std::uint64_t time_us, bool key) {
            bool is_key = false;
            const std::vector<std::uint8_t> data = pictures->picture(time_us, key, is_key);
            if (data.empty())
                return Frame{};
            return make_frame(is_key ? 'I' : 'P', 0, time_us, data, std::uint16_t(width), std::uint16_t(height));
        };
    };
}

} // namespace devsim
