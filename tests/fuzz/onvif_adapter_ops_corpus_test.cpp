// Replays every saved input of the ONVIF adapter's camera-text fuzz target.
#include "onvif_adapter_ops_fuzz_entry.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(OnvifAdapterTextsCorpus,
                      kvtest::Corpus{"fuzz/corpus/onvif_adapter_texts", kvfuzz_onvif_adapter_texts});
