// Replays every saved input of the custom layout file reader, the firmware
// upgrade's HTTP reply reader and the window-state file reader.
#include "parser_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(LayoutUpgradeCorpus, kvtest::Corpus{"fuzz/corpus/screen_layouts", kvfuzz_screen_layouts},
                      kvtest::Corpus{"fuzz/corpus/upgrade_reply", kvfuzz_upgrade_reply},
                      kvtest::Corpus{"fuzz/corpus/window_state", kvfuzz_window_state});
