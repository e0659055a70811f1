// Replays every saved frame-intake fuzz input (seeds and found cases).
#include "frame_intake_fuzz_entry.h"

#include "KvCorpusReplay.h"

#include <gtest/gtest.h>

TEST(FrameIntakeCorpus, every_saved_input_is_taken_without_fault)
{
    kvtest::replayCorpus("fuzz/player/corpus/frame_intake", kvfuzz_frame_intake);
}
