#pragma once
// Writes frame records into a plain (unfragmented) MP4 file: media data first,
// moov at close, then a "free" tag that keeps every frame's 40-byte head.
//
// A writer that is killed before close leaves no moov: the media data are on
// disk but no MP4 reader can locate them, and the file is lost for playback.
#include "mp4_atoms.h"
#include "mp4file.h"

#include <cstdint>
#include <memory>
#include <vector>

struct g726_state_s;

class mp4_muxer {
public:
    explicit mp4_muxer(const char *path = nullptr);
    ~mp4_muxer();
    mp4_muxer(const mp4_muxer &) = delete;
    mp4_muxer &operator=(const mp4_muxer &) = delete;

    int open(const char *path);
    // 0, or -1 when the frame cannot be converted or the file cannot be written.
    int WriteFrame(void *frame, int &size);
    // 0, or -1 when finishing the file failed (full disk, short write).
    int close();

    // What the boxes ask of their muxer.
    uint32_t next_trak_id() const { return next_trak_id_; }
    void next_trak_id_add() { ++next_trak_id_; }
    int64_t get_time() const { return 0; } // creation and modification times stay 0
    bool is_h264() const { return is_h264_; }
    // Sample entry of the video track: 1 avc1, 2 hvc1, 3 mp4v, 0 none.
    int video_entry_kind() const;
    atom_trak *video_trak() const { return atom_trak_video_; }
    atom_trak *audio_trak() const { return atom_trak_audio_; }

    static int ff_avc_parse_nal_units(const uint8_t *data, int size, mp4file &file, bool &ok);
    static int ff_avc_unparse_nal_units(uint8_t *dst, int size, mp4file &file);

private:
    int write_sample(const uint8_t *data, int len, const uint8_t *record, uint64_t time, int type, int codec);
    void build_root_atom();
    void add_trak(atom_trak *trak);
    // Durations, chunks and the index boxes from the sample lists.
    void prepare_index();
    // Bytes of the index (moov and the free tag behind it) as prepared.
    uint64_t index_bytes();
    bool write_moov();
    // A write failed (a full disk): keeps the samples that reached the disk
    // whole, less room for the index, and cuts the file behind them; true
    // when samples were dropped.
    bool keep_written_part();
    bool write_free_tag();
    void delete_tree();

    mp4file file_;
    // The box tree owns every box; the pointers below point into it.
    atom_basic *root_ = nullptr;
    atom_mdat *mdat_ = nullptr;
    atom_moov *moov_ = nullptr;
    atom_trak *atom_trak_video_ = nullptr;
    atom_trak *atom_trak_audio_ = nullptr;
    uint32_t next_trak_id_ = 1;
    bool is_h264_ = false;
    bool is_h265_ = false;
    bool is_mjpeg_ = false;
    bool empty_ = false; // a full disk left no whole sample: the file stays empty
    bool first_head_saved_ = false;
    bool format_changed_ = false;
    uint8_t first_head_[40] = {};
    g726_state_s *g726_[4] = {};
    std::vector<uint8_t> pcm_buffer_;
    std::vector<uint8_t> convert_buffer_;
    std::vector<uint8_t> scratch_;
};
