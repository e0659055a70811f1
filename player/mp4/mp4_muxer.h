#pragma once
// Writes frame records into a plain (unfragmented) MP4 file: media data first,
// moov at close, then a "free" tag that keeps every frame's 40-byte head.
//
// moov exists only once the file is closed, so a writer that never closes
// (a crash, a kill, a power loss) would leave media data that no reader can
// locate. While it writes, the muxer therefore puts its samples on disk at
// least once a second with a journal of them beside the file
// (mp4_journal), and recover() finishes such a file later exactly as close
// would have finished it with those samples.
#include "mp4_atoms.h"
#include "mp4_journal.h"
#include "mp4file.h"
#include "../record/DiskSync.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
    // A write to the file failed (a full disk): it takes nothing more.
    bool file_failed() const { return file_.failed(); }
    // After close: the times (µs) of the first and the last sample the file
    // kept; false when it kept none.
    bool kept_range(uint64_t &first_us, uint64_t &last_us) const;

    // Finishes a file whose writer stopped before close from its journal.
    // Every whole sample the file holds is kept: the index goes behind all
    // of them, or (kRecoverFailed) the file and its journal stay as they
    // were for a later try, on a disk with room for the index.
    enum RecoverResult { kRecovered = 0, kNothingToRecover = 1, kNothingKept = 2, kRecoverFailed = -1 };
    static int recover(const char *path, uint64_t *first_us = nullptr, uint64_t *last_us = nullptr);

    // How often the samples written reach the disk with their journal; the
    // clock is every record writer's (kvrec::setFlushClock).
    static constexpr int64_t kCheckpointMs = kvrec::kFlushIntervalMs;
    static void set_clock(std::function<int64_t()> now_ms);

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
    // when samples were dropped. `cap` (when not negative) bounds the bytes
    // the file may take, below what the file system reports free.
    bool keep_written_part(int64_t cap = -1);
    bool write_free_tag();
    // The index behind the media data, the mdat size and the free tag; false
    // when the file could not take them (a full disk) or kept no sample.
    bool finish_file();
    // finish_file of a recovery: the index behind every sample the file
    // holds, or nothing (the file cut back to its samples).
    bool finish_in_place();
    void delete_tree();
    // Puts what was written on disk with its journal when the interval has
    // passed (always for the first sample).
    void checkpoint();
    void journal_track(const atom_trak *t);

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
    std::vector<uint8_t> bare_sound_; // a frame's packs without their headers
    std::vector<uint8_t> scratch_;

    std::string path_;
    mp4_journal journal_;
    int64_t last_checkpoint_ms_ = 0;
    bool checkpointed_ = false;
    std::shared_ptr<kvrec::SyncHandle> media_sync_;
    std::shared_ptr<kvrec::SyncHandle> journal_sync_;
    bool recovering_ = false; // finishing a file from its journal: no sample is dropped, the journal goes only
                              // with a finished file
    bool kept_ = false;
    uint64_t kept_first_us_ = 0;
    uint64_t kept_last_us_ = 0;
};
