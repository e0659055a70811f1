/*
 * Turns compressed audio packets into interleaved 16-bit PCM appended to a KvAudioBuffer. Once
 * open has succeeded, decode sends a packet to libavcodec and drains the frames it yields, and
 * convert runs each through a swresample context kept from frame to frame. Target fields at zero
 * or below are filled from the first frame, so a caller that passes the same target again gets
 * later frames resampled to that format.
 */
#include "FfmpegAudioDecoder.h"

#include "AudioPlay.h"
#include "record/KvFrameHead.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

namespace kv {

namespace {
constexpr int kPcmSampleBytes = 2;
} // namespace

bool codec_payload(const void *packet, int packet_bytes, const uint8_t *&data, int &bytes)
{
    data = static_cast<const uint8_t *>(packet);
    bytes = packet_bytes;
    if (!data || bytes <= 0)
        return false;
    // A 164-byte packet with the header leaves 160 bytes. A packet that is only the header leaves
    // 0 and still returns true; decode then rejects it.
    if (kvframe::hasAudioPackHeader(data, size_t(bytes))) {
        data += kvframe::kAudioPackHeaderSize;
        bytes -= int(kvframe::kAudioPackHeaderSize);
    }
    return true;
}

ffmpeg_audio_decoder::~ffmpeg_audio_decoder()
{
    swr_free(&m_swr);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_ctx);
}

bool ffmpeg_audio_decoder::open(int codec_id, const uint8_t *config, size_t config_bytes)
{
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(codec_id));
    if (!codec)
        return false;
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    if (!ctx)
        return false;
    if (config && config_bytes > 0) {
        // Must come from the av_malloc family, because avcodec_free_context frees it together with
        // the context. The zeroed padding covers reads past the end.
        ctx->extradata = static_cast<uint8_t *>(av_mallocz(config_bytes + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ctx->extradata) {
            avcodec_free_context(&ctx);
            return false;
        }
        std::memcpy(ctx->extradata, config, config_bytes);
        ctx->extradata_size = int(config_bytes);
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return false;
    }
    // Set only after every step worked, so after a failed first open is_open stays false and
    // decode returns -1.
    m_ctx = ctx;
    return true;
}

int ffmpeg_audio_decoder::decode(const uint8_t *data, size_t bytes, KvAudioBuffer &out, pcm_target &target)
{
    if (!m_ctx || !data || bytes == 0)
        return -1;
    // The decoders read past the end of a packet: it goes in a padded copy.
    m_padded.assign(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(m_padded.data(), data, bytes);
    m_packet->data = m_padded.data();
    m_packet->size = int(bytes);
    const int sent = avcodec_send_packet(m_ctx, m_packet);
    // The packet only borrowed m_padded, whose storage the next assign may move, so no pointer to
    // it is kept.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (sent < 0 && sent != AVERROR(EAGAIN))
        return -1;
    int appended = 0;
    for (;;) {
        // One packet may yield no frame or several. EAGAIN means the decoder wants more input, so
        // a return of 0 bytes is not an error.
        const int got = avcodec_receive_frame(m_ctx, m_frame);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        if (got < 0)
            return -1;
        const int n = convert(m_frame, out, target);
        av_frame_unref(m_frame);
        if (n < 0)
            return -1;
        appended += n;
    }
    return appended;
}

int ffmpeg_audio_decoder::convert(AVFrame *frame, KvAudioBuffer &out, pcm_target &target)
{
    AVChannelLayout inLayout;
    // A missing or invalid layout is replaced by the default one for its channel count, for
    // example stereo for 2.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame->ch_layout) == 0)
        av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0)
        return -1;
    const int inChannels = inLayout.nb_channels;
    if (inChannels <= 0 || frame->sample_rate <= 0) {
        av_channel_layout_uninit(&inLayout);
        return -1;
    }
    if (target.channels <= 0)
        target.channels = inChannels;
    if (target.sample_rate <= 0)
        target.sample_rate = frame->sample_rate;
    // A change on either side, such as 8000 to 16000 Hz input, needs a new converter.
    if (!m_swr || m_inFormat != frame->format || m_inRate != frame->sample_rate || m_inChannels != inChannels
        || m_outRate != target.sample_rate || m_outChannels != target.channels) {
        swr_free(&m_swr);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, target.channels);
        const int made = swr_alloc_set_opts2(&m_swr, &outLayout, AV_SAMPLE_FMT_S16, target.sample_rate, &inLayout,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || swr_init(m_swr) < 0) {
            // Leaves m_swr null, so the next frame tries the setup again.
            swr_free(&m_swr);
            av_channel_layout_uninit(&inLayout);
            return -1;
        }
        m_inFormat = frame->format;
        m_inRate = frame->sample_rate;
        m_inChannels = inChannels;
        m_outRate = target.sample_rate;
        m_outChannels = target.channels;
    }
    av_channel_layout_uninit(&inLayout);
    // An upper bound that includes samples held back by the resampler; swr_convert may deliver
    // fewer.
    const int room = swr_get_out_samples(m_swr, frame->nb_samples);
    if (room < 0)
        return -1;
    // Stereo takes 2 * 2 = 4 bytes per sample time, so 1024 converted samples add 4096 bytes.
    const size_t frameBytes = size_t(target.channels) * kPcmSampleBytes;
    out.ensureWritableBytes(size_t(room) * frameBytes);
    // Taken after the room is ensured, since growing the buffer can move its storage.
    uint8_t *dst = out.beginWrite();
    const int done = swr_convert(m_swr, &dst, room, const_cast<const uint8_t **>(frame->extended_data),
                                 frame->nb_samples);
    if (done < 0)
        return -1;
    out.hasWritten(size_t(done) * frameBytes);
    return int(size_t(done) * frameBytes);
}

} // namespace kv
