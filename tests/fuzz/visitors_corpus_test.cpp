// Replays every saved input of the repeat visitors page's reply rules (seeds and found cases).
#include "KvCorpusReplay.h"
#include "visitors_fuzz_entry.h"

TEST(VisitorsCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/visitors", &kvfuzz_visitors);
}
