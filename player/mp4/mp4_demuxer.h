#pragma once
// Reads back MP4 files written by mp4_muxer (identified by their free tag of
// frame heads) and fragmented MP4 files frame by frame in file order. The
// boxes are read into the box tree of mp4_atoms; other MP4 files give -2.
#include "mp4_atoms.h"
#include "mp4file.h"

#include <cstdint>
#include <map>
#include <utility>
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
    // A sample the file held when opened could not be read since (an I/O
    // error, or the file cut under the reader): ReadFrame's -1 after it is
    // no end of the file.
    bool read_failed() const { return read_failed_; }

    // One sample of a fragmented file.
    struct KvAVIndexEntry {
        uint64_t pos;
        uint64_t time;   // decode time: track units while parsing, then microseconds
        uint32_t size;
        bool key;
        bool discard;
        // Composition offset in track units (B-frames): the sample is shown
        // at its decode time plus this.
        int64_t offset = 0;
        uint64_t pts = 0; // presentation time in microseconds, after parsing
        // The frame number handed out: its place in the file, counting the
        // samples of fragments left out as damaged as at least one.
        uint32_t number = 0;
        // How long it is shown: track units while parsing, then microseconds.
        uint64_t duration = 0;
        // Before the start its track's edit list gives: decoded, not shown.
        bool hidden = false;
    };

    const atom_trak *video_track() const { return video_; }
    const atom_trak *audio_track() const { return audio_; }
    // The box tree read by open; null when closed.
    const atom_basic *root_atom() const { return root_; }

private:
    // Reads the boxes of `limit` bytes from `start` as children of parent.
    int read_atom_tag(atom_basic *parent, int64_t start, int64_t limit, atom_trak *track, int depth);
    int do_after_read_all();
    int handOut(size_t item, uint8_t *frame, int &size);
    // The packs of a sound sample written without the pack header each of
    // them came with (record and stored size say so); 0 for any other.
    static size_t headedPacksStored(const uint8_t *record, uint32_t stored);
    // Hands out such a sample of the sound track with the headers put back.
    int handOutPacks(size_t sample, size_t packs, uint8_t *frame, int &size);
    int parse_fmp4_file(int64_t start);
    // Reads the edit list of a track's edit box ("edts" payload).
    int readEdits(const atom_trak *track, int64_t start, int64_t limit);
    // Where the track's edit list starts it, in track units: its decode
    // times are moved back by this.
    int64_t editOffset(const atom_trak *track) const;
    // The samples a fragmented file's movie box holds itself (the first
    // fragment, as ffmpeg writes without an empty movie box), ahead of the
    // fragments' in `list`.
    bool seedFromMovie(const atom_trak *track, std::vector<KvAVIndexEntry> &list, bool video);
    int parse_default_atom(int64_t start, int64_t end, int depth);
    // Where the next fragment head ("moof" opened by "mfhd") at or after
    // `from` lies; -1 when there is none before `end`.
    int64_t nextFragment(int64_t from, int64_t end);
    int readFragmentFrame(uint8_t *frame, int &size);
    // The sample at the video or audio cursor; -1 when it cannot be handed
    // out. The cursor moves on only when it is.
    int readFragmentSample(bool audio, uint8_t *frame, int &size);
    // Reads `size` bytes at `pos`; false (noting a failed read) when it cannot.
    bool readSample(uint64_t pos, uint8_t *out, uint32_t size);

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
    // Each track's composition offsets ("ctts") as runs of (count, offset).
    std::map<const atom_trak *, std::vector<std::pair<uint32_t, int64_t>>> ctts_;
    // Each track's edit list as (duration, media time) entries.
    std::map<const atom_trak *, std::vector<std::pair<int64_t, int64_t>>> edits_;
    uint32_t movie_timescale_ = 0;
    int64_t file_size_ = 0;
    atom_basic *root_ = nullptr; // owns the tree, tracks included
    atom_trak *video_ = nullptr;
    atom_trak *audio_ = nullptr;
    std::vector<Item> items_;
    std::vector<KeyEntry> keys_;
    size_t cursor_ = 0;
    size_t pending_ = SIZE_MAX;
    bool mark_next_ = false;
    bool open_ = false;
    // Fragmented files.
    bool fmp4_ = false;
    int64_t moof_start_ = 0;
    const uint32_t *video_trex_ = nullptr; // get_trex() of the track's "trex"
    const uint32_t *audio_trex_ = nullptr;
    int64_t moof_pos_ = 0;
    uint64_t implicit_offset_ = 0;
    uint64_t base_offset_ = 0;
    uint32_t cur_track_ = 0;
    uint32_t def_duration_ = 0, def_size_ = 0, def_flags_ = 0;
    uint64_t base_time_ = 0;
    std::vector<KvAVIndexEntry> vlist_, alist_;
    // Fragments left out as damaged so far while parsing.
    uint32_t dropped_fragments_ = 0;
    size_t vcur_ = 0, acur_ = 0;
    int frame_rate_ = 0;
    bool read_failed_ = false;
};
