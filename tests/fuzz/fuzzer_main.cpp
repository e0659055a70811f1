// libFuzzer program of one parser: every input goes to the fuzz entry that
// KV_FUZZ_ENTRY names (set by kv_fuzz_target), the function the corpus
// replay test calls too. KV_FUZZ_INIT, when set, names the entry library's
// one-time set-up (an application, a window, a device list): libFuzzer runs
// it once before the first input, outside every input's time-out and
// outside the inputs-per-second figure.
#include <cstddef>
#include <cstdint>

int KV_FUZZ_ENTRY(const std::uint8_t *data, std::size_t size);

#ifdef KV_FUZZ_INIT
void KV_FUZZ_INIT();

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    KV_FUZZ_INIT();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return KV_FUZZ_ENTRY(data, size);
}
