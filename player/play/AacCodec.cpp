// AAC sound: the decoder of the play instances and the encoder of talk.
#include "AudioCodecs.h"

#include "FfmpegAudioDecoder.h"
#include "mp4/kv_extra_data.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace kv {

namespace {

constexpr int kAdtsHeaderBytes = 7;
// The frame length field of an ADTS header has 13 bits and counts the header too, so 8191 is the
// longest frame it can state.
constexpr int kAdtsMaxFrameBytes = 8191;
constexpr int kNoFrequencyIndex = 15;
constexpr int kMaxChannelConfig = 7;
constexpr int kAacObjectLc = 2;
// A bit rate the encoder keeps at every rate of the ADTS table: four bits
// per sample, at most 64 kbit/s per channel.
constexpr int64_t kBitsPerSample = 4;
constexpr int64_t kMaxBitRatePerChannel = 64000;

// Looks for the twelve set sync bits and the two layer bits at zero. The mask 0xF6 leaves out the
// MPEG version bit and the CRC flag, so FF F1 and FF F9 both pass.
bool is_adts(const uint8_t *p, int n) { return n >= kAdtsHeaderBytes && p[0] == 0xFF && (p[1] & 0xF6) == 0xF0; }

} // namespace

aac_decode::aac_decode() = default;
aac_decode::~aac_decode() = default;

int aac_decode::init(const KvFrameHead &head)
{
    // Without a decoder the next decode call opens a new one from its own packet and the format
    // stored here.
    m_decoder.reset();
    m_rate = int(head.AudioHead.sample_rate);
    m_channels = head.AudioHead.channels;
    return 0;
}

int aac_decode::decode(const void *in, int in_bytes, KvAudioBuffer &out, pcm_target &target)
{
    const uint8_t *p = nullptr;
    int n = 0;
    if (!codec_payload(in, in_bytes, p, n))
        return -1;
    // Opened on the first packet, since only its bytes show whether the stream is ADTS or raw. The
    // choice holds until init is called; after a failed open m_decoder stays null and the next
    // packet tries again.
    if (!m_decoder) {
        auto decoder = std::make_unique<ffmpeg_audio_decoder>();
        bool opened = false;
        if (is_adts(p, n)) {
            opened = decoder->open(AV_CODEC_ID_AAC, nullptr, 0);
        } else {
            // Raw access units carry no configuration: AAC LC of the head's format.
            const int index = aac_sampling_frequency_index(m_rate);
            if (index == kNoFrequencyIndex || m_channels <= 0 || m_channels > kMaxChannelConfig)
                return -1;
            // The two-byte AudioSpecificConfig: five bits of object type, four of frequency index,
            // four of channel configuration. The index is split across the bytes: index 11 with
            // one channel gives 0x15 0x88.
            const uint8_t config[2] = {uint8_t((kAacObjectLc << 3) | (index >> 1)),
                                       uint8_t(((index & 1) << 7) | (m_channels << 3))};
            opened = decoder->open(AV_CODEC_ID_AAC, config, sizeof config);
        }
        if (!opened)
            return -1;
        m_decoder = std::move(decoder);
    }
    return m_decoder->decode(p, size_t(n), out, target);
}

struct aac_encode::state {
    // Also cleans up a constructor that returns early: the three libav calls accept pointers that
    // are still null.
    ~state()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
    }
    AVCodecContext *ctx = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int channels = 0;
    int frequencyIndex = kNoFrequencyIndex;
    int pcmBytes = 0;
    int64_t pts = 0;
    // ADTS frames made but not handed out yet: one goes out per block.
    std::deque<std::vector<uint8_t>> ready;
};

aac_encode::aac_encode(int sample_rate, int channels, int bits, int profile)
{
    // The talk side captures 16-bit PCM; LC is the profile devices take.
    if (bits != 16 || channels <= 0 || channels > kMaxChannelConfig || profile != kProfileLc)
        return;
    // Built in a local and moved to m_state as the last step, so a set m_state means every part
    // below is ready, and any early return leaves get_pcm_length at 0.
    auto s = std::make_unique<state>();
    s->frequencyIndex = aac_sampling_frequency_index(sample_rate);
    if (s->frequencyIndex == kNoFrequencyIndex)
        return;
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || !(s->ctx = avcodec_alloc_context3(codec)))
        return;
    s->ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s->ctx->sample_rate = sample_rate;
    av_channel_layout_default(&s->ctx->ch_layout, channels);
    // At 8000 Hz this gives 32000 bit/s per channel; at 44100 Hz the product 176400 is cut to
    // 64000.
    s->ctx->bit_rate = std::min<int64_t>(kBitsPerSample * sample_rate, kMaxBitRatePerChannel) * channels;
    s->ctx->profile = FF_PROFILE_AAC_LOW;
    if (avcodec_open2(s->ctx, codec, nullptr) < 0 || s->ctx->frame_size <= 0)
        return;
    s->frame = av_frame_alloc();
    s->packet = av_packet_alloc();
    if (!s->frame || !s->packet)
        return;
    s->frame->format = AV_SAMPLE_FMT_FLTP;
    s->frame->sample_rate = sample_rate;
    s->frame->nb_samples = s->ctx->frame_size;
    // The buffer is sized from the format, sample count and channel layout, so these are set
    // first.
    if (av_channel_layout_copy(&s->frame->ch_layout, &s->ctx->ch_layout) < 0 || av_frame_get_buffer(s->frame, 0) < 0)
        return;
    s->channels = channels;
    // Two bytes per sample: a frame of 1024 samples in mono takes 2048 bytes.
    s->pcmBytes = s->ctx->frame_size * channels * 2;
    m_state = std::move(s);
}

aac_encode::~aac_encode() = default;

int aac_encode::get_pcm_length() const { return m_state ? m_state->pcmBytes : 0; }

int aac_encode::encode(const void *pcm, int in_bytes, void *out, int capacity)
{
    if (!m_state || !pcm || !out || in_bytes != m_state->pcmBytes)
        return -1;
    state &s = *m_state;
    // The encoder may still hold a reference to the samples of the last call; this gives the frame
    // a buffer of its own before they are overwritten.
    if (av_frame_make_writable(s.frame) < 0)
        return -1;
    const auto *samples = static_cast<const int16_t *>(pcm);
    const int count = s.ctx->frame_size;
    for (int c = 0; c < s.channels; ++c) {
        // Splits the interleaved input into one float plane per channel, scaled so that -32768
        // becomes -1.0.
        auto *plane = reinterpret_cast<float *>(s.frame->extended_data[c]);
        for (int i = 0; i < count; ++i)
            plane[i] = float(samples[i * s.channels + c]) / 32768.0f;
    }
    s.frame->pts = s.pts;
    s.pts += count;
    if (avcodec_send_frame(s.ctx, s.frame) < 0)
        return -1;
    // One frame sent may yield no packet or several, so packets are taken until the encoder asks
    // for more input.
    for (;;) {
        const int got = avcodec_receive_packet(s.ctx, s.packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
            break;
        if (got < 0)
            return -1;
        const int length = s.packet->size + kAdtsHeaderBytes;
        std::vector<uint8_t> adts(size_t(std::max(length, kAdtsHeaderBytes)));
        // The header's profile field is the object type less one, so LC goes in as 1. The length
        // passed includes the header.
        const bool fits = length <= kAdtsMaxFrameBytes
                          && kv_put_adts_header(adts.data(), kAacObjectLc - 1, s.frequencyIndex, s.channels, length);
        if (fits)
            std::memcpy(adts.data() + kAdtsHeaderBytes, s.packet->data, size_t(s.packet->size));
        // Released before the test below, so that the failing path drops the packet's data as
        // well.
        av_packet_unref(s.packet);
        if (!fits)
            return -1;
        s.ready.push_back(std::move(adts));
    }
    if (s.ready.empty())
        return 0;
    // Taken off the queue before its size is checked: a frame too long for out is given up, and
    // the next call goes on with the one after it.
    const std::vector<uint8_t> next = std::move(s.ready.front());
    s.ready.pop_front();
    if (int(next.size()) > capacity)
        return -1;
    std::memcpy(out, next.data(), next.size());
    return int(next.size());
}

} // namespace kv
