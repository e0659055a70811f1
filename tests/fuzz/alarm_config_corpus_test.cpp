// Replays every saved input of the AI alarm page's reply readers (seeds and found cases).
#include "KvCorpusReplay.h"
#include "alarm_config_fuzz_entry.h"

TEST(AlarmConfigCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/alarm_config", &kvfuzz_alarm_config);
}
