// Replays every saved frame-buffer fuzz input (seeds and found cases).
#include "KvCorpusReplay.h"
#include "kv_buffer_fuzz_entries.h"

TEST(KvBufferCorpus, every_saved_request_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/kv_buffer_request", &kvfuzz_kv_buffer_request);
}

TEST(KvBufferCorpus, every_saved_frame_sequence_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/kv_buffer_frames", &kvfuzz_kv_buffer_frames);
}
