// Replays every saved input of the export file's header reader.
#include "parser_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(ExportHeaderCorpus, kvtest::Corpus{"fuzz/corpus/export_header", kvfuzz_export_header});
