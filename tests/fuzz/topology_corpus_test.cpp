// Replays every saved input of the topology page's link analysis (seeds and found cases).
#include "KvCorpusReplay.h"
#include "topology_fuzz_entry.h"

TEST(TopologyCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/topology", &kvfuzz_topology);
}
