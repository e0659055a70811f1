// Replays every saved fuzz input of the record-file readers (seeds and found cases).
#include "record_fuzz_entry.h"

#include "KvCorpusReplay.h"

#include <gtest/gtest.h>

class RecordCorpus : public ::testing::TestWithParam<kvtest::Corpus> {};

TEST_P(RecordCorpus, every_saved_input_is_read_without_fault)
{
    kvtest::replayCorpus(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Readers, RecordCorpus,
                         ::testing::Values(kvtest::Corpus{"fuzz/player/corpus/private", kvfuzz_private_record},
                                           kvtest::Corpus{"fuzz/player/corpus/avi", kvfuzz_avi_record},
                                           kvtest::Corpus{"fuzz/player/corpus/mp4", kvfuzz_mp4_record}),
                         kvtest::corpusTestName);
