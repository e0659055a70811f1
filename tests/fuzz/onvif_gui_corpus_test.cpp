// Replays every saved input of the GUI's ONVIF bridge (seeds and found cases).
#include "KvCorpusReplay.h"
#include "onvif_gui_bridge_fuzz_entry.h"

TEST(OnvifGuiBridgeCorpus, every_saved_input_is_handled_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/onvif_gui_bridge", &kvfuzz_onvif_gui_bridge);
}
