#include "G7xx.h"

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/bitstream.h>
#include <spandsp/g711.h>
#include <spandsp/g726.h>

g726_state_s *kv_g726_create(int rateIndex)
{
    static const int rates[4] = {16000, 24000, 32000, 40000};
    if (rateIndex < 0 || rateIndex > 3)
        return nullptr;
    return g726_init(nullptr, rates[rateIndex], G726_ENCODING_LINEAR, G726_PACKING_LEFT);
}

void kv_g726_destroy(g726_state_s *s)
{
    if (s)
        g726_free(s);
}

int kv_g726_decode(g726_state_s *s, const uint8_t *in, int in_bytes, int16_t *out, int max_samples)
{
    if (!s || !in || in_bytes <= 0 || !out)
        return -1;
    // 16 kbit/s yields 4 samples per byte: never let the decoder run past out.
    if (in_bytes * 4 > max_samples)
        return -1;
    return g726_decode(s, out, in, in_bytes);
}

int kv_g711_encode(int law, const int16_t *pcm, int samples, uint8_t *out)
{
    if (!pcm || !out || samples <= 0)
        return 0;
    for (int i = 0; i < samples; ++i)
        out[i] = law == 0 ? linear_to_alaw(pcm[i]) : linear_to_ulaw(pcm[i]);
    return samples;
}
