// Replays every saved multicast datagram input (seeds and found cases).
#include "KvCorpusReplay.h"

int kvfuzz_multicast_datagram(const std::uint8_t *data, std::size_t size);

KV_CORPUS_REPLAY_TEST(MulticastCorpus, kvtest::Corpus{"fuzz/corpus/multicast_datagram", kvfuzz_multicast_datagram});
