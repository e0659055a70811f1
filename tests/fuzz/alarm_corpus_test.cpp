// Replays every saved input of the alarm report decoders (seeds and found cases).
#include "KvCorpusReplay.h"

#include <cstddef>
#include <cstdint>

int kvfuzz_alarm_report(const std::uint8_t *data, std::size_t size);

KV_CORPUS_REPLAY_TEST(AlarmCorpus, kvtest::Corpus{"fuzz/corpus/alarm_report", kvfuzz_alarm_report});
