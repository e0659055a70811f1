// libFuzzer program of one parser: every input goes to the fuzz entry that
// KV_FUZZ_ENTRY names (set by kv_fuzz_target), the function the corpus
// replay test calls too.
#include <cstddef>
#include <cstdint>

int KV_FUZZ_ENTRY(const std::uint8_t *data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return KV_FUZZ_ENTRY(data, size);
}
