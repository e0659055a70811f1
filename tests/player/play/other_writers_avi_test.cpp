// AVI files of other writers (libavformat's reader), each against ffmpeg's
// reading of it.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

std::vector<WriterRow> aviRows()
{
    const std::string key15 = " -g 15";
    const std::string v30 = "SRC -frames:v 30";
    const std::string withSound = "SRC" + kSound + " -map 0:v -map 1:a -frames:v 30";
    const std::string soundFirst = "SRC" + kSound + " -map 1:a -map 0:v -frames:v 30";
    return {
        {"avi_h264_25fps", "avi_h264_25.avi", "25", 0.04, v30 + kX264 + kNoB + key15, false},
        {"avi_h264_10fps", "avi_h264_10.avi", "10", 0.1, "SRC -frames:v 20" + kX264 + kNoB + " -g 10", false},
        {"avi_h264_0_5fps", "avi_half.avi", "1/2", 2.0, "SRC -frames:v 6" + kX264 + kNoB + " -g 5", false},
        {"avi_h264_29_97fps_key_every_2_002s", "avi_2997.avi", "30000/1001", 1001.0 / 30000,
         "SRC -frames:v 75" + kX264 + kNoB + " -g 60 -keyint_min 60 -sc_threshold 0", false},
        {"avi_h265_25fps", "avi_h265.avi", "25", 0.04,
         v30 + kX265 + " -x265-params keyint=15:bframes=0:log-level=error -tag:v HEVC", false},
        {"avi_mjpeg_29_97fps", "avi_mjpeg.avi", "30000/1001", 1001.0 / 30000, "SRC -frames:v 40 -c:v mjpeg -q:v 3",
         false},
        // AAC's priming puts its first chunk before the first picture's.
        {"avi_h264_aac", "avi_aac.avi", "25", 0.04, withSound + kX264 + kNoB + key15 + " -c:a aac", false},
        {"avi_h264_mp3", "avi_mp3.avi", "25", 0.04, withSound + kX264 + kNoB + key15 + " -c:a libmp3lame -ar 16000", false},
        {"avi_alaw_as_stream_0", "avi_alaw0.avi", "25", 0.04, soundFirst + kX264 + kNoB + key15 + " -c:a pcm_alaw",
         false},
        {"avi_h264_alaw_after", "avi_alaw.avi", "25", 0.04, withSound + kX264 + kNoB + key15 + " -c:a pcm_alaw", false},
        {"avi_copied_from_an_mp4_with_bframes", "avi_copy_bf.avi", "25", 0.04,
         v30 + kX264 + kWithB + key15 + " OUT.src.mp4 && ffmpeg -nostdin -v error -y -i OUT.src.mp4 -c copy", false,
         2 * 0.04},
        // The parameter sets in the stream header alone, none before the key frames.
        {"avi_h264_parameter_sets_in_the_header", "avi_global_header.avi", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " -flags +global_header", false},
        {"avi_mpeg4_part2_refused", "avi_mpeg4.avi", "25", 0.04, "SRC -frames:v 25 -c:v mpeg4", true},
        {"avi_without_key_frames_refused", "avi_nokey.avi", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " -bsf:v 'filter_units=remove_types=5|6'", true},
    };
}

class OtherWritersAvi : public OtherWritersBase, public ::testing::WithParamInterface<WriterRow> {};

TEST_P(OtherWritersAvi, shows_the_pictures_ffmpeg_shows_at_their_times_and_seeks_to_the_picture_at_the_time)
{
    playsAsFfmpegReadsIt(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, OtherWritersAvi, ::testing::ValuesIn(aviRows()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace otherwriters
