// Replays every saved stream-protocol fuzz input (found cases and seeds).
#include "KvCorpusReplay.h"
#include "stream_frame_fuzz_entry.h"

TEST(StreamFrameCorpus, every_saved_input_parses_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/stream_frame", &kvfuzz_stream_frame);
}
