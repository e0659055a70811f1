// Replays every saved input of the face search page's device side (seeds and found cases).
#include "KvCorpusReplay.h"
#include "face_search_fuzz_entry.h"

TEST(FaceSearchCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/face_search", &kvfuzz_face_search);
}
