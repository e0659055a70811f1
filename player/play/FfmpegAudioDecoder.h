#pragma once
// One libavcodec audio decoder with the converter that turns what it gives
// into interleaved 16-bit PCM of a chosen rate and channel count. Shared by
// the AAC and FLAC adapters.
#include "AudioCodecs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace kv {

// The codec's data of one packet of the frame format: the packet without the
// 4-byte packet header (00 01, then its code length in 16-bit words) it may
// begin with. False for a null or empty packet.
bool codec_payload(const void *packet, int packet_bytes, const uint8_t *&data, int &bytes);

class ffmpeg_audio_decoder {
public:
    ffmpeg_audio_decoder() = default;
    ~ffmpeg_audio_decoder();
    ffmpeg_audio_decoder(const ffmpeg_audio_decoder &) = delete;
    ffmpeg_audio_decoder &operator=(const ffmpeg_audio_decoder &) = delete;

    // codec_id is an AVCodecID; the configuration bytes, when given, are the
    // codec's extradata. False when libavcodec has no such decoder.
    bool open(int codec_id, const uint8_t *config, size_t config_bytes);
    bool is_open() const { return m_ctx != nullptr; }
    // One packet in, its PCM appended to out; bytes appended or -1.
    int decode(const uint8_t *data, size_t bytes, KvAudioBuffer &out, pcm_target &target);

private:
    int convert(AVFrame *frame, KvAudioBuffer &out, pcm_target &target);
    AVCodecContext *m_ctx = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    SwrContext *m_swr = nullptr;
    // What the converter was set up for.
    int m_inFormat = -1;
    int m_inRate = 0;
    int m_inChannels = 0;
    int m_outRate = 0;
    int m_outChannels = 0;
    std::vector<uint8_t> m_padded;
};

} // namespace kv
