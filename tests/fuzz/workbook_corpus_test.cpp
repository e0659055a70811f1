// Replays every saved input of the device list workbook reader.
#include "parser_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(WorkbookCorpus, kvtest::Corpus{"fuzz/corpus/workbook", kvfuzz_workbook});
