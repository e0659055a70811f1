// MP4 files of other writers (libavformat's reader), fragmented MP4 (the
// project's own reader) and containers the player does not take, each
// against ffmpeg's reading of it.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

std::vector<WriterRow> mp4Rows()
{
    const std::string key15 = " -g 15";
    const std::string hevc15 = " -x265-params keyint=15:bframes=0:log-level=error -tag:v hvc1";
    const std::string hevc15b = " -x265-params keyint=15:bframes=2:b-adapt=0:log-level=error -tag:v hvc1";
    // Every 2.002 s at 29.97 a second; every 10 s at 10 a second.
    const std::string key2002 = " -g 60 -keyint_min 60 -sc_threshold 0";
    const std::string key10s = " -g 100 -keyint_min 100 -sc_threshold 0";
    const std::string v30 = "SRC -frames:v 30";
    const std::string withSound = "SRC" + kSound + " -map 0:v -map 1:a -frames:v 30";
    const std::string soundFirst = "SRC" + kSound + " -map 1:a -map 0:v -frames:v 30";
    return {
        {"mp4_h264_25fps", "mp4_h264_25.mp4", "25", 0.04, v30 + kX264 + kNoB + key15, false},
        {"mp4_h264_bframes_25fps", "mp4_h264_bf.mp4", "25", 0.04, v30 + kX264 + kWithB + key15, false},
        {"mp4_h265_25fps", "mp4_h265.mp4", "25", 0.04, v30 + kX265 + hevc15, false},
        {"mp4_h265_bframes_25fps", "mp4_h265_bf.mp4", "25", 0.04, v30 + kX265 + hevc15b, false},
        {"mp4_h264_29_97fps_key_every_2_002s", "mp4_2997.mp4", "30000/1001", 1001.0 / 30000,
         "SRC -frames:v 75" + kX264 + kNoB + key2002, false},
        {"mp4_h264_10fps_key_every_10s", "mp4_10fps_key10.mp4", "10", 0.1, "SRC -frames:v 110" + kX264 + kNoB + key10s,
         false},
        {"mp4_h264_0_5fps", "mp4_half.mp4", "1/2", 2.0, "SRC -frames:v 6" + kX264 + kNoB + " -g 5", false},
        {"mp4_h264_aac_after", "mp4_aac.mp4", "25", 0.04, withSound + kX264 + kNoB + key15 + " -c:a aac", false},
        {"mp4_h264_aac_first", "mp4_aac_first.mp4", "25", 0.04, soundFirst + kX264 + kNoB + key15 + " -c:a aac", false},
        {"mp4_h264_mp3", "mp4_mp3.mp4", "25", 0.04, withSound + kX264 + kNoB + key15 + " -c:a libmp3lame -ar 16000", false},
        {"mp4_from_an_hour", "mp4_hour.mp4", "25", 0.04, v30 + kX264 + kWithB + key15 + " -output_ts_offset 3600",
         false},
        {"mp4_starting_before_0", "mp4_negative.mp4", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " -output_ts_offset -1 -avoid_negative_ts disabled", false},
        {"mp4_cut_with_an_edit_list", "mp4_cut.mp4", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " OUT.src.mp4 && ffmpeg -nostdin -v error -y -ss 0.3 -i OUT.src.mp4 -c copy",
         false},
        {"mp4_mpeg4_part2_refused", "mp4_mpeg4.mp4", "25", 0.04, "SRC -frames:v 25 -c:v mpeg4", true},
        {"mp4_without_key_frames_refused", "mp4_nokey.mp4", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " -bsf:v 'filter_units=remove_types=5|6'", true},
        // Fragmented MP4.
        {"fmp4_h264_25fps", "fmp4_h264.mp4", "25", 0.04, v30 + kX264 + kNoB + key15 + kFragmented, false},
        {"fmp4_h264_bframes", "fmp4_h264_bf.mp4", "25", 0.04, v30 + kX264 + kWithB + key15 + kFragmented, false},
        {"fmp4_h264_bframes_negative_offsets", "fmp4_negcts.mp4", "25", 0.04,
         v30 + kX264 + kWithB + key15 + kFragmented + "+negative_cts_offsets", false},
        {"fmp4_h265_aac", "fmp4_h265.mp4", "25", 0.04, withSound + kX265 + hevc15 + " -c:a aac" + kFragmented, false},
        {"fmp4_from_an_hour", "fmp4_hour.mp4", "25", 0.04,
         v30 + kX264 + kNoB + key15 + " -output_ts_offset 3600" + kFragmented, false},
        {"fmp4_29_97fps_key_every_2_002s", "fmp4_2997.mp4", "30000/1001", 1001.0 / 30000,
         "SRC -frames:v 75" + kX264 + kNoB + key2002 + kFragmented, false},
        // Containers the player does not take (only the private format, AVI and MP4).
        {"mkv_refused", "mkv_h264.mkv", "25", 0.04, "SRC -frames:v 25" + kX264 + kNoB, true},
        {"ts_refused", "ts_h264.ts", "25", 0.04, "SRC -frames:v 25" + kX264 + kNoB, true},
    };
}

class OtherWritersMp4 : public OtherWritersBase, public ::testing::WithParamInterface<WriterRow> {};

TEST_P(OtherWritersMp4, shows_the_pictures_ffmpeg_shows_at_their_times_and_seeks_to_the_picture_at_the_time)
{
    playsAsFfmpegReadsIt(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, OtherWritersMp4, ::testing::ValuesIn(mp4Rows()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace otherwriters
