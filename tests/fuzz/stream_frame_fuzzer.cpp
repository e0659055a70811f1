// libFuzzer target for the stream protocol's message parser.
#include "stream_frame_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kvfuzz_stream_frame(data, size);
}
