#pragma once
// G.711 encoding and G.726 decoding used when audio is stored as A-law.
#include <cstdint>

struct g726_state_s;
// rateIndex 0..3 = 16, 24, 32, 40 kbit/s; code words packed MSB first.
g726_state_s *kv_g726_create(int rateIndex);
void kv_g726_destroy(g726_state_s *s);
// Decodes in_bytes of code words into at most max_samples 16-bit samples; count or <= 0.
int kv_g726_decode(g726_state_s *s, const uint8_t *in, int in_bytes, int16_t *out, int max_samples);
// law 0: A-law, else µ-law. Returns the number of bytes written (= samples).
int kv_g711_encode(int law, const int16_t *pcm, int samples, uint8_t *out);
