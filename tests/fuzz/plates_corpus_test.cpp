// Replays every saved input of the plate pages' list files, capture replies and plate database replies (seeds and found cases).
#include "KvCorpusReplay.h"
#include "plates_fuzz_entry.h"

TEST(PlatesCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/plates", &kvfuzz_plates);
}
