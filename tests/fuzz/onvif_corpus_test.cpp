// Replays every saved input of the ONVIF client's fuzz targets (seeds and
// found cases).
#include "onvif_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(OnvifCorpus, kvtest::Corpus{"fuzz/corpus/onvif_reply", kvfuzz_onvif_reply},
                      kvtest::Corpus{"fuzz/corpus/onvif_probe_matches", kvfuzz_onvif_probe_matches},
                      kvtest::Corpus{"fuzz/corpus/onvif_text", kvfuzz_onvif_text},
                      kvtest::Corpus{"fuzz/corpus/onvif_attr_lists", kvfuzz_onvif_attr_lists},
                      kvtest::Corpus{"fuzz/corpus/onvif_osd_analytics_reply", kvfuzz_onvif_osd_analytics_reply},
                      kvtest::Corpus{"fuzz/corpus/onvif_active_cells", kvfuzz_onvif_active_cells},
                      kvtest::Corpus{"fuzz/corpus/onvif_notify_request", kvfuzz_onvif_notify_request},
                      kvtest::Corpus{"fuzz/corpus/onvif_transfer_uri", kvfuzz_onvif_transfer_uri},
                      kvtest::Corpus{"fuzz/corpus/onvif_search_reply", kvfuzz_onvif_search_reply},
                      kvtest::Corpus{"fuzz/corpus/onvif_alarm_push", kvfuzz_onvif_alarm_push});
