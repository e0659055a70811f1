// FLAC sound of the play instances.
#include "AudioCodecs.h"

#include "FfmpegAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kv {

flac_decoder::flac_decoder() = default;
flac_decoder::~flac_decoder() = default;

int flac_decoder::init(const KvFrameHead &)
{
    // Each FLAC frame header tells its own rate, channels and sample size.
    m_decoder.reset();
    return 0;
}

void flac_decoder::clear_up() { m_decoder.reset(); }

int flac_decoder::decode(const void *in, int in_bytes, KvAudioBuffer &out, pcm_target &target)
{
    const uint8_t *p = nullptr;
    int n = 0;
    if (!codec_payload(in, in_bytes, p, n))
        return -1;
    if (!m_decoder) {
        auto decoder = std::make_unique<ffmpeg_audio_decoder>();
        if (!decoder->open(AV_CODEC_ID_FLAC, nullptr, 0))
            return -1;
        m_decoder = std::move(decoder);
    }
    return m_decoder->decode(p, size_t(n), out, target);
}

} // namespace kv
