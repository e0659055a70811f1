#pragma once
// The side record of an MP4 file while it is written, "<file>.journal": the
// muxer's tracks and one entry per sample that has reached the file. The
// MP4 keeps its index (moov) for the close; when the writer never gets there
// (a crash, a kill, a power loss) the journal lets the next start build the
// index of the samples on disk, exactly as the close would have.
//
// Layout (little-endian): "KvMP4jnl", u32 version, u32 0; then records of
// u8 type, u8 track kind, u16 payload length, the payload and the CRC-32 of
// those bytes. A record cut off or damaged ends the journal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mp4_journal_track {
    int kind = 0;           // kTrakVideo or kTrakAudio
    int codec = 0;          // encode type of the track's sample entry
    uint32_t timescale = 0;
    int a = 0;              // video: width, audio: channels
    int b = 0;              // video: height, audio: bits per sample
    int frame_rate = 0;
    int entry = 0;          // video sample entry: 1 avc1, 2 hvc1, 3 mp4v, 0 none
    std::vector<uint8_t> extradata;
};

struct mp4_journal_sample {
    int kind = 0;
    uint64_t position = 0;
    uint32_t size = 0;
    bool key = false;
    uint64_t time_us = 0;
    uint8_t record[48] = {};
};

struct mp4_journal_contents {
    bool has_header = false;
    uint64_t mdat_offset = 0; // where the free box and mdat header lie
    std::vector<mp4_journal_track> tracks; // in the order they were made
    std::vector<mp4_journal_sample> samples;
};

class mp4_journal {
public:
    static constexpr size_t kRecordLen = 48;

    mp4_journal() = default;
    ~mp4_journal();
    mp4_journal(const mp4_journal &) = delete;
    mp4_journal &operator=(const mp4_journal &) = delete;

    static std::string path_for(const std::string &media);

    // Starts a new journal beside the media file (false when it cannot be
    // made: the file is then written without one).
    bool create(const std::string &media);
    // Takes up the journal of a file written before, to remove it once the
    // file is finished.
    void adopt(const std::string &media) { path_ = path_for(media); }
    bool active() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void add_header(uint64_t mdat_offset);
    void add_track(const mp4_journal_track &t);
    void add_extradata(int kind, const std::vector<uint8_t> &data);
    void add_sample(const mp4_journal_sample &s);
    // Writes the records added since the last call; false when the write
    // failed (nothing more is journaled then).
    bool flush();
    // The media file was finished: the journal goes.
    void remove();

    // Reads what a journal holds up to its first damaged or missing record;
    // false when it is no journal.
    static bool read(const std::string &journal, mp4_journal_contents &out);

private:
    void put(uint8_t type, int kind, const std::vector<uint8_t> &payload);
    void close_fd();

    std::string path_;
    int fd_ = -1;
    std::vector<uint8_t> pending_;
};
