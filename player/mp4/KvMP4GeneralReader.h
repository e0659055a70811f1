#pragma once
// General reader of MP4 files of other origin (fragmented included):
// libavformat's packets as frame records with heads.
#include "../record/BaseRecordFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace kv_mp4 {
// General reader: packets of a foreign MP4 file as frame records.
class demuxer {
public:
    ~demuxer() { stop(); }
    bool open(const char *path);
    void stop();
    // Next frame record; empty at the end of the file.
    std::vector<uint8_t> read_frame();
    // To the picture at the time (microseconds on the file's clock, the one
    // its pictures and its range are stamped with); false past the end.
    bool SeekByTime(uint64_t time_us);
    bool GetTimeRange(uint64_t &start_us, uint64_t &end_us);
    uint64_t start_us() const { return uint64_t(start_ms_) * 1000; }
    // A read of the file failed since it was opened (not its end).
    bool failed() const { return failed_; }

private:
    bool demuxer_init();
    bool read_data(std::vector<uint8_t> &out);
    // After a seek: the decode time of the key frame landed on when it is
    // shown after `atTicks`, else
    // AV_NOPTS_VALUE. Reads a packet: the caller seeks again.
    int64_t keyLandedOnShownAfter(int64_t atTicks);

    bool opened_ = false;
    bool failed_ = false;
    std::string path_;
    AVFormatContext *ctx_ = nullptr;
    AVPacket *pkt_ = nullptr;
    int video_index_ = -1;
    int audio_index_ = -1;
    int64_t duration_ms_ = 0;
    // The video's first time (its first picture's, ms): the file's start.
    int64_t start_ms_ = 0;
    int video_encode_ = 0;
    // The stream's parameter sets as Annex B units, for key frames that do
    // not carry them (MP4 writers keep them in the sample description only).
    std::vector<uint8_t> parameter_sets_;
    int width_ = 0;
    int height_ = 0;
    int audio_encode_ = -1;
    // Quarter turns clockwise the file asks its pictures to be shown at.
    int turns_ = 0;
    int channels_ = 0;
    int sample_rate_ = 0;
    uint32_t video_frames_ = 0;
    uint32_t audio_frames_ = 0;
    // One picture's duration (from the stream's rate) and the pictures the
    // codec may reorder by.
    int64_t frame_us_ = 0;
    int video_delay_ = 0;
    // After a seek: the asked time, before which nothing is shown (0: none).
    uint64_t hide_before_us_ = 0;
};

class mp4_demuxer : public GeneralReader<demuxer> {
public:
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us);
    int GetKeyFrameCount() { return 0; }
    // The reader counts no key frames: index n stands for n seconds into the file.
    int SeekByKeyFrameIndex(int n) { return n < 0 ? -1 : SeekByTime(d_.start_us() + uint64_t(n) * 1000000); }
};
} // namespace kv_mp4
