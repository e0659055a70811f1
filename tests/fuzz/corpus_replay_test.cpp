// Replays every saved fuzz input (found cases and seeds) through the parsers.
#include "media_msg_fuzz_entry.h"

#include "KvCorpusReplay.h"

#include <gtest/gtest.h>

TEST(MediaMsgCorpus, every_saved_input_parses_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/media_msg", kvfuzz_media_msg);
}
