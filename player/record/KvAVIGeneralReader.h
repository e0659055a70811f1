#pragma once
// General reader of AVI files of other origin: libavformat's packets as
// frame records with heads.
#include "BaseRecordFile.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFormatContext;
struct AVPacket;

namespace kv_avi {
class demuxer {
public:
    ~demuxer() { stop(); }
    bool open(const char *path);
    std::vector<uint8_t> read_frame();
    // To the picture at the time (microseconds from the file's start); false
    // at or past its end.
    bool SeekByTime(uint64_t time_us);
    bool GetTimeRange(uint64_t &start_us, uint64_t &end_us);
    // A read of the file failed since it was opened (not its end).
    bool failed() const { return failed_; }
    void stop();

private:
    // A frame record read from the file and not yet handed out. AVI keeps
    // no presentation times: video frames lie in decode order, and with
    // B-frames a picture is shown after frames that follow it in the file.
    // Each video frame's place in presentation order comes from the codec's
    // picture order count, looked at over the frames around it.
    struct Pending {
        std::vector<uint8_t> record;
        bool video = false;
        int64_t index = 0;                 // place in decode order (0, 1, ...)
        std::pair<int64_t, int64_t> order; // coded sequence, picture order count
    };
    bool demuxer_init();
    // Opens the file again with the stream parameters of the first key frame
    // that gives them; false when none does.
    bool reopen_with_later_parameters();
    bool read_data(std::vector<uint8_t> &out);
    // Reads the next packet of a kept stream into ahead_; false at the end.
    bool read_packet();
    bool make_record(Pending &p, const std::vector<uint8_t> &packet, bool key, int64_t dts);
    // The presentation order of a video packet (needs the parser).
    std::pair<int64_t, int64_t> order_of(const uint8_t *data, int size, bool key);
    // Stamps the front video frame by its place in presentation order.
    void stamp_front();
    // The time of the picture at place n (from 0).
    uint64_t place_us(int64_t n) const;
    void reset_order();

    bool opened_ = false;
    bool failed_ = false;
    bool started_ = false;
    std::string path_;
    uint64_t duration_us_ = 0;
    // The first picture's time: the range's start.
    uint64_t start_us_ = 0;
    int video_codec_ = 0;
    int audio_codec_ = -1;
    int channels_ = 0;
    int width_ = 0;
    int height_ = 0;
    int sample_rate_ = 0;
    // Quarter turns clockwise the file asks its pictures to be shown at.
    int turns_ = 0;
    uint32_t video_count_ = 0;
    uint32_t audio_count_ = 0;
    AVFormatContext *ctx_ = nullptr;
    AVPacket *pkt_ = nullptr;
    int video_index_ = -1;
    int audio_index_ = -1;
    AVCodecParserContext *parser_ = nullptr;
    AVCodecContext *parser_ctx_ = nullptr;
    // The parser's input: a frame and the padding behind it.
    std::vector<uint8_t> parse_in_;
    std::deque<Pending> ahead_;
    // Orders of the video frames handed out last, oldest first.
    std::deque<std::pair<int64_t, int64_t>> shown_;
    int64_t sequence_ = 0;
    int64_t highest_order_ = 0;
    int64_t next_index_ = 0;
    bool any_video_ = false;
    bool at_end_ = false;
    // After a seek: the asked time, before which nothing is shown (0: none),
    // and whether no picture has been shown since.
    uint64_t hide_before_us_ = 0;
    bool hiding_ = false;
    // The video's NAL units lie behind length fields (copied from MP4), its
    // parameter sets, as start-code units, in the stream header.
    bool length_prefixed_ = false;
    std::vector<uint8_t> parameter_sets_;
};

class avi_demuxer : public GeneralReader<demuxer> {
public:
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us);
};
} // namespace kv_avi
