// libFuzzer target for the stream play instance's frame intake.
#include "frame_intake_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kvfuzz_frame_intake(data, size);
}
