// Replays every saved RTSP fuzz input (seeds and found cases).
#include "KvCorpusReplay.h"
#include "rtsp_fuzz_entries.h"

TEST(RtspCorpus, every_saved_reply_parses_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/rtsp_reply", &kvfuzz_rtsp_reply);
}

TEST(RtspCorpus, every_saved_description_parses_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/rtsp_sdp", &kvfuzz_rtsp_sdp);
}

// The first two bytes of a saved input are settings, so a raw capture needs two bytes put in front
// of it before it can serve here.
TEST(RtspCorpus, every_saved_stream_parses_without_fault)
{
    kvtest::replayCorpus("fuzz/corpus/rtsp_interleaved", &kvfuzz_rtsp_interleaved);
}

TEST(RtspCorpus, every_saved_tunnel_reply_is_judged_without_fault)
{
    // Byte 0 of an input is the read size.
    kvtest::replayCorpus("fuzz/corpus/rtsp_tunnel_reply", &kvfuzz_rtsp_tunnel_reply);
}
