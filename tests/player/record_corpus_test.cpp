// Replays every saved fuzz input of the record-file readers (seeds and found cases).
#include "record_fuzz_entry.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(RecordCorpus, kvtest::Corpus{"fuzz/player/corpus/private", kvfuzz_private_record},
                      kvtest::Corpus{"fuzz/player/corpus/avi", kvfuzz_avi_record},
                      kvtest::Corpus{"fuzz/player/corpus/mp4", kvfuzz_mp4_record});
