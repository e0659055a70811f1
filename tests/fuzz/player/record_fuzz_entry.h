#pragma once
// Entry points shared by the record-file fuzz targets and the corpus replay:
// the bytes become a file that the reader opens, reads to the end and seeks in.
#include <cstddef>
#include <cstdint>

int kvfuzz_private_record(const uint8_t *data, size_t size);
int kvfuzz_avi_record(const uint8_t *data, size_t size);
int kvfuzz_mp4_record(const uint8_t *data, size_t size);
// The one-time set-up of the three (libFuzzer's initialisation).
void kvfuzz_record_init();
