// Replays every saved input of the AI scene window's reply dispatch (seeds and found cases).
#include "KvCorpusReplay.h"
#include "ai_scene_fuzz_entry.h"

TEST(AiSceneCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/ai_scene", &kvfuzz_ai_scene);
}
