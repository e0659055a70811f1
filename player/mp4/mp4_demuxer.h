#pragma once
// Reads back MP4 files written by mp4_muxer (identified by their free tag of
// frame heads) frame by frame in file order. Other MP4 files give -2.
#include "mp4file.h"

#include <cstdint>
#include <deque>
#include <vector>

class mp4_demuxer {
public:
    mp4_demuxer() = default;
    ~mp4_demuxer() { close(); }
    mp4_demuxer(const mp4_demuxer &) = delete;
    mp4_demuxer &operator=(const mp4_demuxer &) = delete;

    int open(const char *path);
    int close();
    // Appends the next frame (head + data) to frame; size is in: capacity, out: length.
    int ReadFrame(uint8_t *frame, int &size);
    int SeekByTime(uint64_t time_us);
    int GetKeyFrameCount();
    int SeekByKeyFrameIndex(int index);
    int GetTimeRange(uint64_t &start_us, uint64_t &end_us);

    // Samples and duration of an stts table. A single last sample whose delta
    // is over ten times the average so far (a recording cut off mid-gap)
    // counts with the average instead, once more than 100 samples precede it.
    static uint64_t stts_duration(const std::vector<uint32_t> &counts, const std::vector<uint32_t> &deltas,
                                  uint64_t &samples);

    struct Track {
        int trak_type = -1;
        uint32_t track_id = 0;
        uint32_t timescale = 0;
        int codec_kind = -1;
        std::vector<uint32_t> stts_count, stts_delta, stss, stsz, stsc_first, stsc_n;
        uint32_t stsz_const = 0;
        uint32_t stsz_count = 0;
        std::vector<uint64_t> stco;
        struct Sample {
            uint64_t offset;
            uint32_t size;
        };
        std::vector<Sample> read_index;
        std::vector<uint8_t> records; // 48 bytes per sample
        int read_width = 0, read_height = 0;
        int read_channels = 0, read_sample_size = 0, read_sample_rate = 0;
        int read_aac_profile = 0, read_freq_index = 0, read_chan_config = 0;
        int read_bit_rate = 0;
        uint64_t sample_count = 0; // from stts
        uint64_t duration = 0;     // from stts, in timescale units
    };
    // One sample of a fragmented file.
    struct KvAVIndexEntry {
        uint64_t pos;
        uint64_t time;   // track units while parsing, then microseconds
        uint32_t size;
        bool key;
        bool discard;
    };

    const Track *video_track() const { return video_; }
    const Track *audio_track() const { return audio_; }

private:
    int walk(int64_t start, int64_t limit, Track *track, int depth);
    bool buildIndex(Track &t);
    int handOut(size_t item, uint8_t *frame, int &size);
    int parse_fmp4_file(int64_t start);
    int parseFragmentBoxes(int64_t start, int64_t end, int depth);
    int readFragmentFrame(uint8_t *frame, int &size);
    void parseStsd(fixbuffer<4> &b, Track &t);

    struct Item {
        uint64_t offset;
        int track;    // 0 video, 1 audio
        size_t sample;
    };
    struct KeyEntry {
        uint64_t time;
        size_t item;
        size_t refItem;
        bool excluded;
    };
    mp4file file_;
    int64_t file_size_ = 0;
    std::deque<Track> tracks_; // stable addresses while nested boxes are read
    bool has_free_ = false;
    std::vector<std::vector<uint8_t>> free_blocks_;
    std::vector<uint32_t> free_ids_;
    Track *video_ = nullptr;
    Track *audio_ = nullptr;
    std::vector<Item> items_;
    std::vector<KeyEntry> keys_;
    size_t cursor_ = 0;
    size_t pending_ = SIZE_MAX;
    bool mark_next_ = false;
    bool open_ = false;
    // Fragmented files.
    bool fmp4_ = false;
    int64_t moof_start_ = 0;
    struct Trex {
        uint32_t track_id, desc, duration, size, flags;
    };
    std::vector<Trex> trex_;
    const Trex *video_trex_ = nullptr;
    const Trex *audio_trex_ = nullptr;
    int64_t moof_pos_ = 0;
    uint64_t implicit_offset_ = 0;
    uint64_t base_offset_ = 0;
    uint32_t cur_track_ = 0;
    uint32_t def_duration_ = 0, def_size_ = 0, def_flags_ = 0;
    uint64_t base_time_ = 0;
    std::vector<KvAVIndexEntry> vlist_, alist_;
    size_t vcur_ = 0, acur_ = 0;
    int frame_rate_ = 0;
};
