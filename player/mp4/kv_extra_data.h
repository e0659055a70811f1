#pragma once
// Decoder configuration records built from Annex B parameter sets, and the
// AAC configuration taken from an ADTS header.
#include <cstddef>
#include <cstdint>
#include <vector>

// AVCDecoderConfigurationRecord from SPS/PPS; buffer_size in: capacity, out: length (0 = none).
void kv_extra_data_h264(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size);
// HEVCDecoderConfigurationRecord from VPS/SPS/PPS (and SEI); same contract.
void kv_extra_data_h265(const uint8_t *data, int size, uint8_t *buffer, int &buffer_size);
// The parameter sets of a decoder configuration record (avcC for H.264,
// hvcC for H.265, or units already in Annex B) as Annex B units; empty when
// the record holds none or is damaged.
std::vector<uint8_t> kv_annexb_parameter_sets(const uint8_t *config, size_t size, bool hevc);
// Whether an Annex B picture holds a sequence parameter set of its own.
bool kv_carries_sequence_parameters(const uint8_t *data, size_t size, bool hevc);
// Two-byte AudioSpecificConfig from an ADTS header; returns 2 or 0.
int convert_adts_to_raw(const uint8_t *data, int length, uint8_t out[2]);
// MPEG-4 sampling-frequency index of a rate; 15 when the table has none.
int aac_sampling_frequency_index(int rate);
// Writes a 7-byte ADTS header; false when a field does not fit its width.
bool kv_put_adts_header(uint8_t out[7], int profile, int freq_index, int chan_config, int frame_length);

// AudioSpecificConfig of ISO/IEC 14496-3 as far as a reader needs it (explicit
// SBR, ALS and the backward-compatible sync extension are understood).
struct KvAudioSpecificConfig {
    int object_type = 0;
    int sampling_index = 0;
    int sample_rate = 0;
    int chan_config = 0;
    int channels = 0;
    int ext_object_type = 0;
    int ext_sampling_index = 0;
    int ext_sample_rate = 0;
    int sbr = -1;
};
// 0, or -1 for a configuration that cannot be used (values then undefined).
int parse_audio_specific_config(const uint8_t *data, int size, KvAudioSpecificConfig &c);
