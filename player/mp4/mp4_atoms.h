#pragma once
// The MP4 box tree: one class per box. Every box serialises its payload into
// its own buffer; a bottom-up walk sizes the tree and a pre-order walk writes
// it through the file's cache.
#include "mp4file.h"

#include <cstdint>
#include <vector>

class mp4_muxer;
class atom_trak;

class atom_basic {
public:
    atom_basic(mp4file &file, const char *type);
    virtual ~atom_basic();
    atom_basic(const atom_basic &) = delete;
    atom_basic &operator=(const atom_basic &) = delete;

    // Serialises the payload, then lets the children serialise.
    virtual void write();
    // Parses the payload that starts at the file's position (behind the header).
    virtual void read(int64_t size, atom_trak *trak);

    void set_type(const char *p);
    const char *get_type() const { return type_; }
    uint32_t update_size();
    void write_to_file();
    atom_basic *find_child_atom(const char *type);
    void find_all_child_atom(const char *type, std::vector<atom_basic *> &out);
    void add_child_atom(atom_basic *child);
    bool has_child_atom() const { return !children_.empty(); }
    // Deletes every descendant; the caller discards this box right after.
    void delete_child_atom();
    atom_basic *get_parent_atom() const { return parent_; }
    void set_parent_atom(atom_basic *p) { parent_ = p; }
    uint64_t get_file_offset() const { return file_offset_; }
    void set_file_offset(uint64_t o) { file_offset_ = o; }
    void set_fmp4(bool f) { fmp4_ = f; }
    bool is_fmp4() const { return fmp4_; }
    uint32_t get_size() const { return size_; }
    // A box already in the file (a writer taking up a file again).
    void mark_written(uint64_t offset)
    {
        written_ = true;
        file_offset_ = offset;
    }
    // The box and its descendants are to be written again.
    void clear_written();
    // True once read() parsed a whole payload; damaged tables leave it false.
    bool read_ok() const { return read_ok_; }
    const std::vector<atom_basic *> &children() const { return children_; }

protected:
    // Points the box at a serialised buffer (its own header included).
    template <int N>
    void set_data(fixbuffer<N> &b)
    {
        data_ = b.data();
        data_length_ = uint32_t(b.length());
    }

    mp4file &file_;
    char type_[5] = {};
    const uint8_t *data_ = nullptr;
    uint32_t data_length_ = 0;
    uint64_t file_offset_ = 0;
    bool fmp4_ = false;
    bool written_ = false;
    bool read_ok_ = false;
    uint32_t size_ = 0;
    atom_basic *parent_ = nullptr;
    std::vector<atom_basic *> children_;
};

// Containers: an 8-byte header and the children.
class atom_moov : public atom_basic {
public:
    explicit atom_moov(mp4file &f) : atom_basic(f, "moov") {}
};
class atom_mdia : public atom_basic {
public:
    explicit atom_mdia(mp4file &f) : atom_basic(f, "mdia") {}
};
class atom_minf : public atom_basic {
public:
    explicit atom_minf(mp4file &f) : atom_basic(f, "minf") {}
};
class atom_dinf : public atom_basic {
public:
    explicit atom_dinf(mp4file &f) : atom_basic(f, "dinf") {}
};
class atom_stbl : public atom_basic {
public:
    explicit atom_stbl(mp4file &f) : atom_basic(f, "stbl") {}
};
class atom_mvex : public atom_basic {
public:
    explicit atom_mvex(mp4file &f) : atom_basic(f, "mvex") {}
};

class atom_ftyp : public atom_basic {
public:
    atom_ftyp(mp4file &f, const mp4_muxer *muxer);
    void write() override {}

private:
    fixbuffer<32> buf_;
};

// The 8-byte free box and the mdat header that follow ftyp.
class atom_mdat : public atom_basic {
public:
    explicit atom_mdat(mp4file &f);
    void write() override {}
    // Patches the mdat size once the media length is known; false on a failed write.
    bool update_file_size(uint64_t total);
    void set_total_size(int64_t s) { total_size_ = s; }
    int64_t get_total_size() const { return total_size_; }

private:
    fixbuffer<16> buf_;
    int64_t total_size_ = 0;
};

class atom_mvhd : public atom_basic {
public:
    atom_mvhd(mp4file &f, const mp4_muxer *muxer) : atom_basic(f, "mvhd"), muxer_(muxer) {}
    void write() override;

private:
    const mp4_muxer *muxer_;
    fixbuffer<120> buf_;
};

class atom_tkhd : public atom_basic {
public:
    atom_tkhd(mp4file &f, atom_trak *trak, const mp4_muxer *muxer) : atom_basic(f, "tkhd"), trak_(trak), muxer_(muxer) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;

private:
    atom_trak *trak_;
    const mp4_muxer *muxer_;
    fixbuffer<104> buf_;
};

class atom_mdhd : public atom_basic {
public:
    atom_mdhd(mp4file &f, atom_trak *trak, const mp4_muxer *muxer) : atom_basic(f, "mdhd"), trak_(trak), muxer_(muxer) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;

private:
    atom_trak *trak_;
    const mp4_muxer *muxer_;
    fixbuffer<48> buf_;
};

class atom_hdlr : public atom_basic {
public:
    atom_hdlr(mp4file &f, atom_trak *trak) : atom_basic(f, "hdlr"), trak_(trak) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;

private:
    atom_trak *trak_;
    fixbuffer<64> buf_;
};

class atom_vmhd : public atom_basic {
public:
    explicit atom_vmhd(mp4file &f) : atom_basic(f, "vmhd") {}
    void write() override;

private:
    fixbuffer<24> buf_;
};

class atom_smhd : public atom_basic {
public:
    explicit atom_smhd(mp4file &f) : atom_basic(f, "smhd") {}
    void write() override;

private:
    fixbuffer<16> buf_;
};

class atom_dref : public atom_basic {
public:
    explicit atom_dref(mp4file &f) : atom_basic(f, "dref") {}
    void write() override;

private:
    fixbuffer<32> buf_;
};

// Read only: plain files are never fragmented when written.
class atom_trex : public atom_basic {
public:
    explicit atom_trex(mp4file &f) : atom_basic(f, "trex") {}
    void write() override {}
    void read(int64_t size, atom_trak *trak) override;
    const uint32_t *get_trex() const { return trex_; }

private:
    uint32_t trex_[5] = {};
};

struct _Kv_FREE_DATA_ {
    uint32_t track_id = 0;
    uint32_t length = 0;
    std::vector<uint8_t> data;
};

// The free tag behind moov that keeps the frame heads; the muxer writes it.
class atom_free : public atom_basic {
public:
    explicit atom_free(mp4file &f) : atom_basic(f, "free") {}
    void write() override {}
    void read(int64_t size, atom_trak *trak) override;
    std::vector<_Kv_FREE_DATA_> &entries() { return entries_; }

private:
    std::vector<_Kv_FREE_DATA_> entries_;
};

// Sample table boxes.
class atom_stsd : public atom_basic {
public:
    explicit atom_stsd(mp4file &f) : atom_basic(f, "stsd") {}
    void write() override;
    // Takes the stream facts of each sample entry into the track; an "esds"
    // child of an audio entry becomes a child of this box.
    void read(int64_t size, atom_trak *trak) override;

private:
    // A visual sample entry's header with its fixed fields (ISO/IEC 14496-12):
    // its child boxes follow.
    static constexpr size_t kVisualEntryBytes = 86;
    void parse_stsd_video(atom_trak *trak);
    // Moves to the body of the first child box of this type (in lower case)
    // among the children from `from` up to `end`, its size in `size`; false
    // when there is none whole.
    bool seekChild(const char *wanted, size_t from, size_t end, uint32_t &size);
    // The parameter sets of the avcC or hvcC child of a video entry, among
    // the children from `from` up to `end`.
    void read_video_config(atom_trak *trak, size_t from, size_t end);
    // Whether the esds child of an "mp4v" entry (among the children from
    // `from` up to `end`) names another object type than JPEG; false
    // without one.
    bool namesOtherThanJpeg(size_t from, size_t end);
    void parse_stsd_audio(atom_trak *trak);
    fixbuffer<16> buf_;
};

class atom_video : public atom_basic {
public:
    atom_video(mp4file &f, atom_trak *trak, const char *type) : atom_basic(f, type), trak_(trak) {}
    void write() override;

private:
    atom_trak *trak_;
    fixbuffer<88> buf_;
};

// An audio sample entry has no type of its own: its four-byte code (which may
// be zero bytes) is only written.
class atom_audio : public atom_basic {
public:
    atom_audio(mp4file &f, atom_trak *trak, uint32_t code) : atom_basic(f, nullptr), trak_(trak), code_(code) {}
    void write() override;

private:
    atom_trak *trak_;
    uint32_t code_;
    fixbuffer<36> buf_;
};

class atom_stts : public atom_basic {
public:
    // Samples and duration of a table. A single last sample whose delta is
    // over ten times the average so far (a recording cut off mid-gap) counts
    // with the average instead, once more than 100 samples precede it.
    static uint64_t count_duration(const std::vector<uint32_t> &counts, const std::vector<uint32_t> &deltas,
                                   uint64_t &samples);
    const std::vector<uint32_t> &counts() const { return counts_; }
    const std::vector<uint32_t> &deltas() const { return deltas_; }

    atom_stts(mp4file &f, atom_trak *trak) : atom_basic(f, "stts"), trak_(trak) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;

private:
    atom_trak *trak_;
    fixbuffer<4> buf_;
    std::vector<uint32_t> counts_, deltas_;
};

class atom_stss : public atom_basic {
public:
    atom_stss(mp4file &f, atom_trak *trak) : atom_basic(f, "stss"), trak_(trak) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;
    const std::vector<uint32_t> &numbers() const { return numbers_; }

private:
    atom_trak *trak_;
    fixbuffer<4> buf_;
    std::vector<uint32_t> numbers_;
};

class atom_stsz : public atom_basic {
public:
    atom_stsz(mp4file &f, atom_trak *trak) : atom_basic(f, "stsz"), trak_(trak) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;
    uint32_t sample_size() const { return sample_size_; }
    uint32_t sample_count() const { return sample_count_; }
    const std::vector<uint32_t> &sizes() const { return sizes_; }

private:
    atom_trak *trak_;
    fixbuffer<4> buf_;
    uint32_t sample_size_ = 0;
    uint32_t sample_count_ = 0;
    std::vector<uint32_t> sizes_;
};

class atom_stsc : public atom_basic {
public:
    atom_stsc(mp4file &f, atom_trak *trak) : atom_basic(f, "stsc"), trak_(trak) {}
    void write() override;
    void read(int64_t size, atom_trak *trak) override;
    const std::vector<uint32_t> &first_chunks() const { return first_chunks_; }
    const std::vector<uint32_t> &per_chunk() const { return per_chunk_; }

private:
    atom_trak *trak_;
    fixbuffer<4> buf_;
    std::vector<uint32_t> first_chunks_, per_chunk_;
};

// stco, or co64 when the last sample lies beyond 4 GiB.
class atom_stco : public atom_basic {
public:
    atom_stco(mp4file &f, atom_trak *trak, bool co64) : atom_basic(f, co64 ? "co64" : "stco"), trak_(trak) {}
    void write() override;
    // 32-bit offsets for "stco", 64-bit for "co64" (the box's type decides).
    void read(int64_t size, atom_trak *trak) override;
    const std::vector<uint64_t> &offsets() const { return offsets_; }

private:
    atom_trak *trak_;
    fixbuffer<4> buf_;
    std::vector<uint64_t> offsets_;
};

// Codec configuration boxes.
class atom_avcC : public atom_basic {
public:
    atom_avcC(mp4file &f, atom_trak *trak) : atom_basic(f, "avcC"), trak_(trak) {}
    void write() override;

private:
    atom_trak *trak_;
    fixbuffer<1024> buf_;
};

class atom_hvcC : public atom_basic {
public:
    atom_hvcC(mp4file &f, atom_trak *trak) : atom_basic(f, "hvcC"), trak_(trak) {}
    void write() override;

private:
    atom_trak *trak_;
    fixbuffer<1024> buf_;
};

class atom_esds : public atom_basic {
public:
    atom_esds(mp4file &f, atom_trak *trak, bool audio) : atom_basic(f, "esds"), trak_(trak), audio_(audio) {}
    void write() override;
    // Takes the audio facts (bit rate, AAC configuration) into the track;
    // reads `size` bytes from the file, or parses bytes already in memory.
    void read(int64_t size, atom_trak *trak) override;
    void read(int64_t size, const uint8_t *bytes);

private:
    atom_trak *trak_;
    bool audio_;
    void parse(atom_trak *trak);
    fixbuffer<256> buf_;
};

class atom_dfLa : public atom_basic {
public:
    atom_dfLa(mp4file &f, atom_trak *trak) : atom_basic(f, "dfLa"), trak_(trak) {}
    void write() override;
    // The FLAC metadata blocks the box carries behind its version and
    // flags (a copy); null or no bytes leave the box without blocks.
    void set_metadata(const uint8_t *bytes, int length);

private:
    [[maybe_unused]] atom_trak *trak_; // FLAC needs no stream facts yet
    std::vector<uint8_t> metadata_;
    fixbuffer<16> buf_;
};

struct sample_entry {
    uint64_t position = 0;
    int64_t duration = 0;
    uint32_t size = 0;
    uint32_t chunk_samples = 1;
    uint32_t chunk_number = 0;
    uint32_t sample_units = 1;
    uint32_t flags = 2;
    uint64_t time_us = 0;
};

enum KvTrakType { kTrakVideo = 0, kTrakAudio = 1 };

// One sample of a track read from a file.
struct sample_index_entry {
    char type = 'P'; // 'I' sync sample, else 'P' (video) or 'A' (other tracks)
    uint32_t size = 0;
    uint64_t offset = 0;
    uint32_t duration = 0; // stts delta, in the track's timescale
};

// Track box and the track's model: samples while recording, its sub-tree at close.
class atom_trak : public atom_basic {
public:
    atom_trak(mp4file &f, int kind, int codec, uint32_t timescale, int a, int b, mp4_muxer *muxer);

    static int ff_mov_iso639_to_lang(const char lang[3]);
    // Builds tkhd, mdia and everything below when the track has samples.
    void build_atoms();
    void update_samle_info(uint64_t position, uint32_t size, bool key, uint64_t time_us, int64_t duration);
    void build_chunks_write();
    // Track duration in milliseconds, rounded up.
    uint64_t duration_ms() const;
    // Builds read_index from the stts, stss, stsc, stsz and stco/co64 boxes
    // read into this track. The tables must agree: every stsz sample is
    // placed by a chunk and lies within the first file_size bytes. Otherwise
    // false and an empty index; samples are counted against file_size before
    // they are stored, so a forged count cannot size an allocation.
    bool build_chunks_read(uint64_t file_size);

    int trak_type = -1;
    uint32_t track_id = 0;
    int codec = 0;
    uint32_t language = 0x55C4;
    uint32_t timescale = 0;
    uint32_t read_timescale = 0;
    int64_t duration = 0;
    uint32_t channels = 1;
    uint32_t sample_bits = 16;
    uint64_t total_bytes = 0;
    int width = 0;
    int height = 0;
    int frame_rate = 0;
    int has_keyframes = 0;
    uint64_t chunk_count = 0;
    size_t extradata_size = 0;
    std::vector<sample_entry> samples;
    std::vector<uint8_t> extradata;  // first 1024 bytes of the first key frame / AAC frame
    std::vector<uint8_t> extra_data; // 48-byte frame-head records, one per sample

    // Facts a reader takes from the boxes (stsd, esds, stts, stsz).
    int codec_kind = -1; // 0 H.264, 1 H.265, 2 mp4v, 3 AAC, 4 FLAC
    int read_width = 0, read_height = 0;
    // From the track header: whether the track is enabled (the one players
    // take of several of a kind), and the quarter turns clockwise its
    // display matrix asks for.
    bool read_enabled = false;
    int read_turns = 0;
    // The video's parameter sets from its avcC or hvcC, as Annex B units.
    std::vector<uint8_t> read_parameter_sets;
    int read_bit_rate = 0;
    int read_channels = 0, read_sample_size = 0, read_sample_rate = 0;
    int read_aac_profile = 0, read_freq_index = 0, read_chan_config = 0;
    uint64_t sample_count = 0; // samples counted in stts
    uint64_t entry_count = 0;  // stsz sample count
    std::vector<sample_index_entry> read_index; // one entry per sample, built by build_chunks_read

private:
    mp4_muxer *muxer_;
};

// Milliseconds of a duration in timescale units, rounded up (0 without a timescale).
uint64_t kv_rescale_ms_up(uint64_t duration, uint32_t timescale);
