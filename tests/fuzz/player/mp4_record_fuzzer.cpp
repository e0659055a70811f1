// libFuzzer target: the mp4 record-file reader on arbitrary file contents.
#include "record_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return kvfuzz_mp4_record(data, size);
}
