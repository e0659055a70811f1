// libFuzzer target for the media-port message parsers.
#include "media_msg_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return kvfuzz_media_msg(data, size);
}
