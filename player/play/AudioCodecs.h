#pragma once
// AAC and FLAC sound of the play instances, and the AAC encoder of two-way
// talk, on libavcodec. Decoders hand out interleaved 16-bit PCM at the rate
// and channel count the stream's frame heads give, as the G.711 and G.726
// paths do, so the output device needs no other format.
#include "KvPlayTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class KvAudioBuffer;

namespace kv {

class ffmpeg_audio_decoder;

// The PCM format a decoder delivers. A member that is 0 on entry takes the
// decoded stream's own value (a frame head without a rate or a channel count).
struct pcm_target {
    int channels = 0;
    int sample_rate = 0;
};

// AAC: ADTS frames as the devices, the RTSP path and the MP4 reader deliver
// them, or raw access units, configured as AAC LC from the frame head.
class aac_decode {
public:
    aac_decode();
    ~aac_decode();
    aac_decode(const aac_decode &) = delete;
    aac_decode &operator=(const aac_decode &) = delete;
    // Takes the stream's rate and channel count for raw access units.
    int init(const KvFrameHead &head);
    // Decodes one packet and appends its PCM to out: the bytes appended (0
    // when the decoder holds the samples back), or -1 for a packet it cannot
    // decode.
    int decode(const void *in, int in_bytes, KvAudioBuffer &out, pcm_target &target);

private:
    std::unique_ptr<ffmpeg_audio_decoder> m_decoder;
    int m_rate = 0;
    int m_channels = 0;
};

// FLAC: frames with their own frame headers; no stream header is needed.
class flac_decoder {
public:
    flac_decoder();
    ~flac_decoder();
    flac_decoder(const flac_decoder &) = delete;
    flac_decoder &operator=(const flac_decoder &) = delete;
    int init(const KvFrameHead &head);
    int decode(const void *in, int in_bytes, KvAudioBuffer &out, pcm_target &target);
    void clear_up();

private:
    std::unique_ptr<ffmpeg_audio_decoder> m_decoder;
};

// AAC LC encoder of talk: blocks of get_pcm_length() bytes of 16-bit PCM in,
// ADTS frames out (the form the AAC decoders of devices and of this player
// read without a separate configuration).
class aac_encode {
public:
    static constexpr int kProfileLc = 2;
    aac_encode(int sample_rate, int channels, int bits, int profile);
    ~aac_encode();
    aac_encode(const aac_encode &) = delete;
    aac_encode &operator=(const aac_encode &) = delete;
    // Bytes of PCM one encode call takes; 0 when no encoder could be made.
    int get_pcm_length() const;
    // Encodes one block: the ADTS frame's length written to out (at most
    // capacity bytes), 0 while the encoder still gathers its look-ahead, -1
    // on failure.
    int encode(const void *pcm, int in_bytes, void *out, int capacity);

private:
    struct state;
    std::unique_ptr<state> m_state;
};

} // namespace kv
