// Replays every saved input of the AI request object's intake (seeds and found cases).
#include "KvCorpusReplay.h"
#include "face_operate_fuzz_entry.h"

TEST(FaceOperateCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/face_operate", &kvfuzz_face_operate);
}
