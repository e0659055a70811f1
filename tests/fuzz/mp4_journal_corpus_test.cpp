// Replays every saved input of the MP4 journal reader.
#include "parser_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(Mp4JournalCorpus, kvtest::Corpus{"fuzz/corpus/mp4_journal", kvfuzz_mp4_journal});
