/*
 * Builds the box tree of an MP4 movie for writing and parses the same sample-table boxes back when
 * a file is read. On the way out, write() fills each box's buffer with a zero size, update_size()
 * then adds the sizes up from the leaves and patches them in, and write_to_file() emits the tree
 * in order; the three depend on that sequence. A track gathers samples first, groups them into
 * chunks and builds its boxes last, because the table boxes derive their contents from those
 * samples. On the way in, each read() takes a payload without its box header, stores tables and
 * track fields, and sets a success flag that build_chunks_read() checks before it joins the tables
 * into a per-sample index.
 */
#include "mp4_atoms.h"

#include "../record/GeneralReaderCodecs.h"

#include "kv_extra_data.h"
#include "mp4_muxer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kChunkLimit = 1048576;
constexpr uint32_t kMovieTimescale = 1000;
constexpr int kConfigCapacity = 1024;
constexpr int kFreeEntryHead = 24;
constexpr int64_t kFreeMinPayload = 80;
// Largest table payload a reader loads; a larger one is refused, not truncated.
constexpr int64_t kMaxTablePayload = int64_t(256) << 20;

// Starts a box with 12 bytes: a size, the type, one version byte and three flag bytes. The size
// stays zero until atom_basic::update_size() overwrites the first four bytes, so nothing may be
// put in front of it. The table writers count on this layout: 12 bytes plus a 4-byte entry count
// explain the 16 in their buffer sizes.
template <int N>
void fullBox(fixbuffer<N> &b, const char *type, int version = 0, unsigned flags = 0)
{
    b.avio_wb32(0);
    b.ffio_wfourcc(type);
    b.avio_w8(version);
    b.avio_wb24(flags);
}

// Version 1 header boxes hold times and durations in 64 bits, version 0 in 32.
template <int N>
void putVersioned(fixbuffer<N> &b, bool v1, uint64_t value)
{
    if (v1)
        b.avio_wb64(value);
    else
        b.avio_wb32(unsigned(value));
}

// Creation and modification time of a header box, both `now`.
template <int N>
void putTimes(fixbuffer<N> &b, bool v1, uint64_t now)
{
    putVersioned(b, v1, now);
    putVersioned(b, v1, now);
}

// Passes version, flags and the two times of a header box; returns the
// 32-bit field after them.
template <int N>
uint32_t readAfterTimes(fixbuffer<N> &b)
{
    const int version = b.avio_r8();
    b.avio_skip(3);
    b.avio_skip(version == 1 ? 16 : 8);
    return b.avio_rb32();
}

// Writes a descriptor tag and its length as four groups of seven bits, with the top bit set on all
// but the last. The long form is used even for small values, so a descriptor header has a fixed 5
// bytes, which the length sums in atom_esds::write() rely on. A length of 34 becomes 80 80 80 22
// in hex.
template <int N>
void putDescr(fixbuffer<N> &b, int tag, unsigned len)
{
    b.avio_w8(tag);
    b.avio_w8(int(((len >> 21) & 0x7F) | 0x80));
    b.avio_w8(int(((len >> 14) & 0x7F) | 0x80));
    b.avio_w8(int(((len >> 7) & 0x7F) | 0x80));
    b.avio_w8(int(len & 0x7F));
}

// Reads a box payload from the file into the buffer (bounded by what arrived).
template <int N>
bool loadPayload(mp4file &file, fixbuffer<N> &b, int64_t size)
{
    b.reset();
    // The 1 GiB bound is tested before the casts, so the size fits an int. A payload of zero bytes
    // succeeds without touching the file; a short read gives false, and the caller must then not
    // parse the buffer.
    if (size < 0 || size > (int64_t(1) << 30) || !b.set_dynamic(int(size)))
        return false;
    b.set_loaded(int(size));
    return size == 0 || file.read(b.data(), size_t(size)) == 1;
}
// Loads a table payload and skips version and flags.
template <int N>
bool loadTable(mp4file &file, fixbuffer<N> &b, int64_t size)
{
    if (size < 4 || size > kMaxTablePayload || !loadPayload(file, b, size))
        return false;
    b.avio_skip(4);
    return true;
}

// An entry count is believable only when its entries lie inside the payload;
// this also caps every count by the file size, since the payload came from it.
template <int N>
bool countFits(const fixbuffer<N> &b, uint32_t count, size_t entryBytes)
{
    // The product is taken in 64 bits because a 32-bit one could wrap: 0x20000000 entries of 8
    // bytes would come out as 0 and pass. The overrun test comes first, since a count read past
    // the end means nothing.
    return !b.overrun() && uint64_t(count) * entryBytes <= b.remaining();
}

// Folds A to Z into lower case, so callers must compare with lower-case names: "fLaC" arrives as
// "flac" and "avcC" as "avcc".
template <int N>
void readFourcc(fixbuffer<N> &b, char out[4])
{
    for (int i = 0; i < 4; ++i) {
        const int c = b.avio_r8();
        out[i] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
}

// Takes seven bits per byte until a byte has its top bit clear, and at most four bytes, so the
// result stays below 2^28. Both 80 80 80 22 and a lone 22 (hex) give 34. The caller still has to
// check the length against the bytes that remain.
template <int N>
uint32_t readDescrLen(fixbuffer<N> &b)
{
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = b.avio_r8();
        len = (len << 7) | uint32_t(c & 0x7F);
        if (!(c & 0x80))
            break;
    }
    return len;
}

// Reads an esds payload from its start up to the decoder configuration
// descriptor's body: its version and flags, the ES descriptor with its
// optional fields, then the next descriptor's tag (returned; 0x04 for the
// decoder configuration) and length.
template <int N>
int toDecoderConfig(fixbuffer<N> &b)
{
    b.avio_skip(4); // version and flags
    const int tag = b.avio_r8();
    readDescrLen(b);
    // Tag 0x03 carries optional fields announced by its flag byte: a 2-byte dependency ID, a URL
    // with a leading length byte, and a 2-byte clock reference ID. They must be stepped over in
    // this order or the next tag is read from the wrong place. With another tag just a 2-byte ID
    // is passed.
    if (tag == 0x03) {
        b.avio_skip(2); // ES_ID
        const int flags = b.avio_r8();
        if (flags & 0x80)
            b.avio_skip(2);
        if (flags & 0x40)
            b.avio_skip(size_t(b.avio_r8()));
        if (flags & 0x20)
            b.avio_skip(2);
    } else {
        b.avio_skip(2);
    }
    const int next = b.avio_r8();
    readDescrLen(b);
    return next;
}
} // namespace

// Converts track units to milliseconds and rounds up, so that a movie duration is not shorter than
// its track. With 1001 units at 90000 per second, (1001000 + 89999) / 90000 gives 12, where plain
// division gives 11. The 128-bit intermediate keeps the multiplication by 1000 from overflowing
// for large durations.
uint64_t kv_rescale_ms_up(uint64_t duration, uint32_t timescale)
{
    // The movie duration of a track without timescale counts as 0 ms.
    if (timescale == 0)
        return 0;
    const unsigned __int128 n = (unsigned __int128)duration * kMovieTimescale + (timescale - 1);
    return uint64_t(n / timescale);
}

// --- atom_basic -------------------------------------------------------------

atom_basic::atom_basic(mp4file &file, const char *type) : file_(file)
{
    set_type(type);
}

atom_basic::~atom_basic() = default;

// Copies exactly four bytes, so a non-empty type must have at least four characters. A null or
// empty one leaves the type all zero, which write() takes as a node without a header of its own.
void atom_basic::set_type(const char *p)
{
    std::memset(type_, 0, sizeof type_);
    if (p && *p)
        std::memcpy(type_, p, 4);
}

// A plain container has no buffer, just a length of 8 for the header that write_to_file() makes up
// from size_ and type_. A node with no type keeps its length and so adds no header around its
// children. Boxes with content override this and, where they can have children, pass the call on
// themselves.
void atom_basic::write()
{
    if (type_[0] || type_[1] || type_[2] || type_[3])
        data_length_ = 8;
    for (atom_basic *c : children_)
        c->write();
}

void atom_basic::read(int64_t, atom_trak *) {}

// Must run after write(), because it sums the lengths that write() set, and before
// write_to_file(), which emits the result. The total covers the box and its whole subtree. A box
// whose data is null and length 0, such as a configuration box without a record, adds nothing.
uint32_t atom_basic::update_size()
{
    uint32_t total = data_length_;
    for (atom_basic *c : children_)
        total += c->update_size();
    size_ = total;
    if (data_ && data_length_ >= 4) {
        // The data pointer refers to the atom's own buffer, so the size is patched in place as
        // big-endian over the zero that the box began with.
        uint8_t *d = const_cast<uint8_t *>(data_);
        d[0] = uint8_t(size_ >> 24);
        d[1] = uint8_t(size_ >> 16);
        d[2] = uint8_t(size_ >> 8);
        d[3] = uint8_t(size_);
    }
    return size_;
}

void atom_basic::write_to_file()
{
    if (written_)
        return;
    // Marks the box before its children are visited, so a repeated call on the tree does not emit
    // it twice. A node without bytes of its own is never marked; its children are visited again
    // and skip themselves by their own marks.
    if (data_length_ != 0)
        written_ = true;
    // The position is kept for later patching: atom_mdat::update_file_size() seeks back to it once
    // the media size is known.
    file_offset_ = uint64_t(file_.ftell());
    if (data_ && data_length_ != 0) {
        file_.write(data_, data_length_);
    } else if (data_length_ != 0) {
        const uint8_t h[8] = {uint8_t(size_ >> 24), uint8_t(size_ >> 16), uint8_t(size_ >> 8), uint8_t(size_),
                              uint8_t(type_[0]),    uint8_t(type_[1]),    uint8_t(type_[2]),   uint8_t(type_[3])};
        file_.write(h, 8);
    }
    for (atom_basic *c : children_)
        c->write_to_file();
}

// Lets the same tree be written again; without it write_to_file() would return at once for each
// box already emitted.
void atom_basic::clear_written()
{
    written_ = false;
    for (atom_basic *c : children_)
        c->clear_written();
}

// Searches depth first and returns the first match, testing a child before that child's own
// descendants. This lets a track find its "stsz" without naming the boxes between. The node itself
// is not tested, and null means no match.
atom_basic *atom_basic::find_child_atom(const char *type)
{
    for (atom_basic *c : children_) {
        if (std::strcmp(c->get_type(), type) == 0)
            return c;
        if (atom_basic *hit = c->find_child_atom(type))
            return hit;
    }
    return nullptr;
}

// Appends to the caller's vector in file order without clearing it, and goes on below a match, so
// nested boxes of the same type are found too.
void atom_basic::find_all_child_atom(const char *type, std::vector<atom_basic *> &out)
{
    for (atom_basic *c : children_) {
        if (std::strcmp(c->get_type(), type) == 0)
            out.push_back(c);
        c->find_all_child_atom(type, out);
    }
}

// The child must come from new: the tree takes ownership and frees it with delete in
// delete_child_atom().
void atom_basic::add_child_atom(atom_basic *child)
{
    child->set_parent_atom(this);
    children_.push_back(child);
}

// Frees the subtree from the bottom up, emptying each child before deleting it. The destructor
// does not free children, so the owner of a tree has to call this before the root goes away.
void atom_basic::delete_child_atom()
{
    for (atom_basic *c : children_) {
        c->delete_child_atom();
        delete c;
    }
    // No dangling pointers stay behind, whatever the caller does next.
    children_.clear();
}

// --- fixed boxes ------------------------------------------------------------

atom_ftyp::atom_ftyp(mp4file &f, const mp4_muxer *muxer) : atom_basic(f, "ftyp")
{
    buf_.avio_wb32(0);
    buf_.ffio_wfourcc("ftyp");
    buf_.ffio_wfourcc("isom");
    buf_.avio_wb32(512);
    buf_.ffio_wfourcc("isom");
    buf_.ffio_wfourcc("iso2");
    if (muxer && muxer->is_h264())
        buf_.ffio_wfourcc("avc1");
    buf_.ffio_wfourcc("mp41");
    // The size is set here already, so the buffer is a complete box as soon as the object exists.
    // The length varies because "avc1" is listed just for H.264.
    buf_.update_size(buf_.length());
    set_data(buf_);
}

atom_mdat::atom_mdat(mp4file &f) : atom_basic(f, "mdat")
{
    // An empty free box in front of a 32-bit mdat header; a 64-bit header
    // takes the place of both.
    buf_.avio_wb32(8);
    buf_.ffio_wfourcc("free");
    buf_.avio_wb32(0);
    buf_.ffio_wfourcc("mdat");
    set_data(buf_);
}

// Fills in the media size once all samples are written; total counts media bytes without any
// header. Up to 0xFFFFFFF7 bytes the sum with the 8-byte header still fits 32 bits, and just the
// size field behind the free box is patched. The file position is put back afterwards even if the
// patch failed, and both outcomes count for the result.
bool atom_mdat::update_file_size(uint64_t total)
{
    const int64_t back = file_.ftell();
    bool ok;
    if (total + 8 <= 0xFFFFFFFFull) {
        const uint32_t sz = uint32_t(total + 8);
        const uint8_t be[4] = {uint8_t(sz >> 24), uint8_t(sz >> 16), uint8_t(sz >> 8), uint8_t(sz)};
        ok = file_.fseek(int64_t(file_offset_) + 8, SEEK_SET) == 0 && file_.write(be, 4) >= 0;
    } else {
        // A size field of 1 announces a 64-bit size after the type. That header needs 16 bytes,
        // exactly the room of the free box and the short header together, so the media data does
        // not move and the stored sample positions stay valid.
        const uint64_t sz = total + 16;
        uint8_t h[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
        for (int i = 0; i < 8; ++i)
            h[8 + i] = uint8_t(sz >> (56 - 8 * i));
        ok = file_.fseek(int64_t(file_offset_), SEEK_SET) == 0 && file_.write(h, 16) >= 0;
    }
    return file_.fseek(back, SEEK_SET) == 0 && ok;
}

void atom_mvhd::write()
{
    uint64_t movieMs = 0;
    // The movie lasts as long as its longest track. Tracks that are absent or have no samples are
    // left out, as they get no boxes from build_atoms() either.
    for (const atom_trak *t : {muxer_->video_trak(), muxer_->audio_trak()})
        if (t && !t->samples.empty())
            movieMs = std::max(movieMs, t->duration_ms());
    // All ones in a 32-bit duration means "unknown", so 0xFFFFFFFE is the largest value that
    // version 0 can carry; above it the times and the duration widen to 64 bits together.
    const bool v1 = movieMs > 0xFFFFFFFEull;
    const uint64_t now = uint64_t(muxer_->get_time());
    buf_.reset();
    fullBox(buf_, "mvhd", v1 ? 1 : 0);
    putTimes(buf_, v1, now);
    buf_.avio_wb32(kMovieTimescale);
    putVersioned(buf_, v1, movieMs);
    buf_.avio_wb32(0x00010000);
    buf_.avio_wb16(0x0100);
    buf_.zeros(10);
    buf_.write_matrix(1, 0, 0, 1, 0, 0);
    buf_.zeros(24);
    buf_.avio_wb32(muxer_->next_trak_id());
    set_data(buf_);
}

void atom_tkhd::write()
{
    const bool video = trak_->trak_type == kTrakVideo;
    const uint64_t ms = trak_->samples.empty() ? 0 : trak_->duration_ms();
    const bool v1 = ms >= 0x7FFFFFFFull;
    const uint64_t now = uint64_t(muxer_ ? muxer_->get_time() : 0);
    buf_.reset();
    // Flags 3 mark the track as enabled and as part of the movie presentation; read() tests the
    // first of these bits.
    fullBox(buf_, "tkhd", v1 ? 1 : 0, 3);
    putTimes(buf_, v1, now);
    buf_.avio_wb32(trak_->track_id);
    buf_.avio_wb32(0);
    putVersioned(buf_, v1, ms);
    buf_.zeros(8);
    buf_.avio_wb16(0);
    buf_.avio_wb16(0);
    // Volume is 8.8 fixed point, so 0x0100 is full volume; a video track carries 0. Width and
    // height below are 16.16 fixed point, which makes 1920 into 0x07800000.
    buf_.avio_wb16(video ? 0 : 0x0100);
    buf_.avio_wb16(0);
    buf_.write_matrix(1, 0, 0, 1, 0, 0);
    buf_.avio_wb32(video ? unsigned(trak_->width) << 16 : 0);
    buf_.avio_wb32(video ? unsigned(trak_->height) << 16 : 0);
    set_data(buf_);
}

void atom_tkhd::read(int64_t size, atom_trak *trak)
{
    if (!loadPayload(file_, buf_, size) || !trak)
        return;
    const int version = buf_.avio_r8();
    const uint32_t flags = buf_.avio_rb24();
    buf_.avio_skip(version == 1 ? 16 : 8);
    const uint32_t id = buf_.avio_rb32();
    if (buf_.overrun())
        return;
    // The ID and the enabled flag are stored before the matrix is read, so a payload that ends
    // early still yields them; read_turns is then left as it was.
    trak->track_id = id;
    constexpr uint32_t kTrackEnabled = 0x1;
    trak->read_enabled = (flags & kTrackEnabled) != 0;
    // Reserved, duration, reserved, layer, alternate group, volume,
    // reserved, then the display matrix.
    buf_.avio_skip(4 + (version == 1 ? 8 : 4) + 8 + 2 + 2 + 2 + 2);
    int32_t matrix[9];
    for (int32_t &v : matrix)
        v = int32_t(buf_.avio_rb32());
    if (!buf_.overrun())
        trak->read_turns = kv_general::turnsOfMatrix(matrix);
}

void atom_mdhd::write()
{
    const uint64_t dur = trak_->samples.empty() ? 0 : uint64_t(trak_->duration);
    const bool v1 = dur >= 0x7FFFFFFFull;
    const uint64_t now = uint64_t(muxer_ ? muxer_->get_time() : 0);
    buf_.reset();
    fullBox(buf_, "mdhd", v1 ? 1 : 0);
    putTimes(buf_, v1, now);
    buf_.avio_wb32(trak_->timescale);
    putVersioned(buf_, v1, dur);
    buf_.avio_wb16(trak_->language);
    buf_.avio_wb16(0);
    set_data(buf_);
}

void atom_mdhd::read(int64_t size, atom_trak *trak)
{
    if (!loadPayload(file_, buf_, size) || !trak)
        return;
    const uint32_t ts = readAfterTimes(buf_);
    if (!buf_.overrun())
        trak->read_timescale = ts;
}

void atom_hdlr::write()
{
    const bool video = trak_->trak_type == kTrakVideo;
    buf_.reset();
    fullBox(buf_, "hdlr");
    buf_.avio_wb32(0);
    buf_.ffio_wfourcc(video ? "vide" : "soun");
    buf_.zeros(12);
    const char *name = video ? "VideoHandler" : "SoundHandler";
    buf_.append(name, 13); // with its terminating zero
    set_data(buf_);
}

void atom_hdlr::read(int64_t size, atom_trak *trak)
{
    if (!loadPayload(file_, buf_, size) || !trak)
        return;
    // Steps over version, flags and a reserved field to the handler type. A type other than "vide"
    // or "soun" leaves trak_type as it was, so such a track keeps the kind it was created with.
    buf_.avio_skip(8);
    char type[4];
    for (char &c : type)
        c = char(buf_.avio_r8());
    if (buf_.overrun())
        return;
    if (std::memcmp(type, "vide", 4) == 0)
        trak->trak_type = kTrakVideo;
    else if (std::memcmp(type, "soun", 4) == 0)
        trak->trak_type = kTrakAudio;
}

void atom_vmhd::write()
{
    buf_.reset();
    // The format asks for flags value 1 in this box, unlike its sound counterpart, which uses 0.
    fullBox(buf_, "vmhd", 0, 1);
    buf_.zeros(8);
    set_data(buf_);
}

void atom_smhd::write()
{
    buf_.reset();
    fullBox(buf_, "smhd");
    buf_.zeros(4);
    set_data(buf_);
}

void atom_dref::write()
{
    buf_.reset();
    fullBox(buf_, "dref");
    buf_.avio_wb32(1);
    buf_.avio_wb32(12);
    buf_.ffio_wfourcc("url ");
    buf_.avio_wb32(1); // media in the same file
    set_data(buf_);
}

void atom_trex::read(int64_t size, atom_trak *)
{
    // Four bytes of version and flags and five 32-bit fields fill the 24 bytes. The fields go
    // through a local array, so a truncated box leaves the stored defaults untouched instead of
    // half replaced.
    fixbuffer<24> b;
    if (!loadPayload(file_, b, size))
        return;
    b.avio_skip(4);
    uint32_t v[5];
    for (uint32_t &x : v)
        x = b.avio_rb32();
    if (!b.overrun())
        std::memcpy(trex_, v, sizeof v);
}

void atom_free::read(int64_t size, atom_trak *)
{
    if (size < kFreeMinPayload)
        return;
    uint8_t head[8];
    if (file_.read(head, 8) != 1)
        return;
    const uint32_t n = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
    // Runs along with the bytes claimed so far: 8 for the head, then 24 plus the data length per
    // entry. In a payload of 100 bytes an entry of 60 brings it to 92 and is kept, while one of 70
    // brings it to 102 and ends the reading. The test comes before resize(), so a false length
    // cannot cause an allocation larger than the box.
    int64_t total = 8;
    for (uint32_t i = 0; i < n; ++i) {
        fixbuffer<kFreeEntryHead> e;
        if (total + kFreeEntryHead > size || !loadPayload(file_, e, kFreeEntryHead))
            return;
        _Kv_FREE_DATA_ d;
        d.track_id = e.avio_rb32();
        e.avio_skip(4);
        d.length = e.avio_rb32();
        total += int64_t(d.length) + kFreeEntryHead;
        // Entries that claim more than the box holds end the tag; the ones before stay.
        if (total > size)
            return;
        d.data.resize(d.length);
        if (d.length && file_.read(d.data.data(), d.length) != 1)
            return;
        entries_.push_back(std::move(d));
    }
}

// --- sample table -----------------------------------------------------------

void atom_stsd::write()
{
    buf_.reset();
    fullBox(buf_, "stsd");
    // The entry count is the number of children, so sample entries must be attached before write()
    // runs.
    buf_.avio_wb32(uint32_t(children_.size()));
    set_data(buf_);
    for (atom_basic *c : children_)
        c->write();
}

void atom_video::write()
{
    buf_.reset();
    buf_.avio_wb32(0);
    buf_.ffio_wfourcc(type_);
    buf_.zeros(6);
    buf_.avio_wb16(1);
    buf_.zeros(16);
    buf_.avio_wb16(unsigned(trak_->width));
    buf_.avio_wb16(unsigned(trak_->height));
    // Both resolutions are 72 dpi in 16.16 fixed point. The 32 zero bytes further down are an
    // empty compressor name, followed by a depth of 24 and the fixed value 0xFFFF.
    buf_.avio_wb32(0x00480000);
    buf_.avio_wb32(0x00480000);
    buf_.avio_wb32(0);
    buf_.avio_wb16(1);
    buf_.zeros(32);
    buf_.avio_wb16(24);
    buf_.avio_wb16(0xFFFF);
    set_data(buf_);
    for (atom_basic *c : children_)
        c->write();
}

void atom_audio::write()
{
    buf_.reset();
    buf_.avio_wb32(0);
    // The code is passed as raw bytes by address, since some of the codes chosen in build_atoms()
    // contain a zero byte and would be cut short as ordinary strings.
    buf_.ffio_wfourcc(&code_);
    buf_.zeros(6);
    buf_.avio_wb16(1);
    buf_.avio_wb16(trak_->codec == 3 ? 1 : 0);
    buf_.avio_wb16(0);
    buf_.avio_wb32(0);
    buf_.avio_wb16(trak_->channels);
    buf_.avio_wb16(trak_->sample_bits);
    buf_.avio_wb16(0);
    buf_.avio_wb16(0);
    // This is the integer half of a 16.16 sample rate, so 48000 fits but 96000 does not. A rate
    // that does not fit is written as 0; the media header still carries the full timescale.
    buf_.avio_wb16(trak_->timescale <= 65535 ? trak_->timescale : 0);
    buf_.avio_wb16(0);
    set_data(buf_);
    for (atom_basic *c : children_)
        c->write();
}

void atom_stts::write()
{
    const auto &s = trak_->samples;
    // Runs of equal duration.
    uint32_t runs = 0;
    // A first pass counts the runs so the buffer can be sized before anything is written. Both
    // passes compare durations as 32-bit values, the form in which they are stored, so the count
    // matches the entries. Durations 40, 40, 40, 33 give two runs, (3, 40) and (1, 33).
    for (size_t i = 0; i < s.size(); ++i)
        if (i == 0 || uint32_t(s[i].duration) != uint32_t(s[i - 1].duration))
            ++runs;
    buf_.reset();
    buf_.set_dynamic(int(16 + 8 * size_t(runs)));
    fullBox(buf_, "stts");
    buf_.avio_wb32(runs);
    size_t i = 0;
    while (i < s.size()) {
        const uint32_t d = uint32_t(s[i].duration);
        size_t j = i;
        while (j < s.size() && uint32_t(s[j].duration) == d)
            ++j;
        buf_.avio_wb32(uint32_t(j - i));
        buf_.avio_wb32(d);
        i = j;
    }
    set_data(buf_);
}

// Lists the key frames by sample number, counted from 1. The entry count comes from has_keyframes
// and the entries from the sample flags; the two agree because update_samle_info() sets both
// together, and any other code that changes one must change the other.
void atom_stss::write()
{
    buf_.reset();
    buf_.set_dynamic(int(16 + 4 * size_t(trak_->has_keyframes)));
    fullBox(buf_, "stss");
    buf_.avio_wb32(unsigned(trak_->has_keyframes));
    for (size_t i = 0; i < trak_->samples.size(); ++i)
        if (trak_->samples[i].flags == 1)
            buf_.avio_wb32(uint32_t(i + 1));
    set_data(buf_);
}

// Stores an entry just where the samples per chunk change, since a reader applies each entry up to
// the next one. Chunks of 5, 5 and 3 samples give (1, 5) and (3, 3). The buffer is sized for the
// worst case of one entry per chunk, and build_chunks_write() must have numbered the chunks
// before.
void atom_stsc::write()
{
    buf_.reset();
    buf_.set_dynamic(int(16 + 12 * trak_->chunk_count));
    fullBox(buf_, "stsc");
    buf_.avio_wb32(0);
    uint32_t entries = 0;
    // No unsigned sample count equals -1, so the first chunk is sure to get an entry.
    int64_t last = -1;
    for (const auto &s : trak_->samples) {
        if (s.chunk_number != 0 && int64_t(s.chunk_samples) != last) {
            buf_.avio_wb32(s.chunk_number);
            buf_.avio_wb32(s.chunk_samples);
            buf_.avio_wb32(1);
            last = s.chunk_samples;
            ++entries;
        }
    }
    // The number of entries is known only after the loop, so it replaces the zero written earlier
    // at offset 12, behind size, type, version and flags.
    buf_.put32(12, entries);
    set_data(buf_);
}

void atom_stsz::write()
{
    const auto &s = trak_->samples;
    bool same = true;
    for (const auto &e : s)
        if (e.size != s[0].size)
            same = false;
    buf_.reset();
    buf_.set_dynamic(int(20 + (same ? 0 : 4 * s.size())));
    fullBox(buf_, "stsz");
    if (same) {
        // A zero in this field tells readers that a size table follows, so the form without a
        // table has to store at least 1, also for a track without samples.
        buf_.avio_wb32(std::max<uint32_t>(1, s.empty() ? 0 : s[0].size));
        buf_.avio_wb32(uint32_t(s.size()));
    } else {
        buf_.avio_wb32(0);
        buf_.avio_wb32(uint32_t(s.size()));
        for (const auto &e : s)
            buf_.avio_wb32(e.size);
    }
    set_data(buf_);
}

void atom_stco::write()
{
    // One class serves both forms, told apart by the first letter of the type: "co64" has 8-byte
    // offsets, "stco" 4-byte ones. A nonzero chunk_number marks the first sample of a chunk, whose
    // position is the chunk's offset.
    const bool co64 = type_[0] == 'c';
    buf_.reset();
    buf_.set_dynamic(int(16 + (co64 ? 8 : 4) * trak_->chunk_count));
    fullBox(buf_, type_);
    buf_.avio_wb32(uint32_t(trak_->chunk_count));
    for (const auto &s : trak_->samples) {
        if (s.chunk_number == 0)
            continue;
        if (co64)
            buf_.avio_wb64(s.position);
        else
            buf_.avio_wb32(uint32_t(s.position));
    }
    set_data(buf_);
}

// --- codec configuration -----------------------------------------------------

namespace {
using ConfigRecordBuilder = void (*)(const uint8_t *, int, uint8_t *, int &);

// Builds a configuration box from the track's first key frame; a stream
// without usable parameter sets gives no record, and then no box at all:
// an empty record makes readers refuse the track.
template <int N>
bool buildConfigBox(fixbuffer<N> &buf, const char *type, const std::vector<uint8_t> &extradata,
                    ConfigRecordBuilder build)
{
    buf.reset();
    if (extradata.empty())
        return false;
    uint8_t rec[kConfigCapacity];
    // The builder takes the capacity in this variable and replaces it with the length of the
    // record, or 0 if it found no usable parameter sets.
    int recLen = int(sizeof rec) - 8;
    build(extradata.data(), int(extradata.size()), rec, recLen);
    if (recLen <= 0)
        return false;
    buf.avio_wb32(0);
    buf.ffio_wfourcc(type);
    buf.append(rec, recLen);
    return true;
}
} // namespace

void atom_avcC::write()
{
    // Forgets the result of an earlier write() first. If no record can be built now, the box has
    // neither data nor length, so update_size() and write_to_file() leave it out entirely. The
    // H.265 box works the same way.
    data_ = nullptr;
    data_length_ = 0;
    if (buildConfigBox(buf_, "avcC", trak_->extradata, kv_extra_data_h264))
        set_data(buf_);
}

void atom_hvcC::write()
{
    data_ = nullptr;
    data_length_ = 0;
    if (buildConfigBox(buf_, "hvcC", trak_->extradata, kv_extra_data_h265))
        set_data(buf_);
}

void atom_esds::write()
{
    uint8_t dsi[2];
    int dsiLen = 0;
    if (audio_ && !trak_->extradata.empty())
        dsiLen = convert_adts_to_raw(trak_->extradata.data(), int(trak_->extradata.size()), dsi);
    // Size of the optional decoder-specific descriptor: a 5-byte header plus the configuration, so
    // 7 for the two AAC bytes. The outer lengths include it. The 27 is made of 3 bytes of ID and
    // flags, a 5-byte header with 13 bytes of decoder fields, and a 5-byte header with 1 byte at
    // the end; with AAC the lengths are 34 and 20.
    const unsigned D = dsiLen ? unsigned(dsiLen) + 5 : 0;
    buf_.reset();
    fullBox(buf_, "esds");
    putDescr(buf_, 0x03, 27 + D);
    buf_.avio_wb16(trak_->track_id);
    buf_.avio_w8(0);
    putDescr(buf_, 0x04, 13 + D);
    // Object type 0x40 is MPEG-4 audio and 0x6C is JPEG; the next byte holds the stream type,
    // audio or visual, in its upper six bits. Buffer size and both bit rates are left at 0.
    buf_.avio_w8(audio_ ? 0x40 : 0x6C);
    buf_.avio_w8(audio_ ? 0x15 : 0x11);
    buf_.avio_wb24(0);
    buf_.avio_wb32(0);
    buf_.avio_wb32(0);
    if (dsiLen) {
        putDescr(buf_, 0x05, 2);
        buf_.append(dsi, 2);
    }
    putDescr(buf_, 0x06, 1);
    buf_.avio_w8(0x02);
    set_data(buf_);
}

// Replaces the stored metadata with a copy, so the caller's bytes may go away afterwards. Null or
// an empty length clears it, and write() then produces just the box head. It has to be called
// before write() to have an effect.
void atom_dfLa::set_metadata(const uint8_t *bytes, int length)
{
    metadata_.clear();
    if (bytes && length > 0)
        metadata_.assign(bytes, bytes + length);
}

void atom_dfLa::write()
{
    buf_.reset();
    fullBox(buf_, "dfLa");
    if (!metadata_.empty() && buf_.set_dynamic(buf_.length() + int(metadata_.size())))
        buf_.append(metadata_.data(), int(metadata_.size()));
    set_data(buf_);
    for (atom_basic *c : children_)
        c->write();
}

// --- reading the sample table -----------------------------------------------

uint64_t atom_stts::count_duration(const std::vector<uint32_t> &counts, const std::vector<uint32_t> &deltas,
                                   uint64_t &samples)
{
    constexpr uint64_t kMinSamplesBeforeOutlier = 100;
    constexpr uint32_t kOutlierFactor = 10;
    samples = 0;
    uint64_t duration = 0;
    const size_t n = std::min(counts.size(), deltas.size());
    for (size_t i = 0; i < n; ++i) {
        // A last run of one sample whose delta is more than about ten times the average counts as
        // one average sample, so that a single stray value does not stretch the track. With counts
        // 200 and 1 and deltas 1000 and 50000 the average is 1000, 50000 / 10 exceeds it, and the
        // total is 201000 instead of 250000. Requiring over 100 earlier samples also rules out a
        // division by zero.
        if (i + 1 == n && i != 0 && counts[i] == 1 && samples > kMinSamplesBeforeOutlier) {
            const uint64_t average = duration / samples;
            if (deltas[i] / kOutlierFactor > average) {
                duration += average;
                samples += 1;
                continue;
            }
        }
        duration += uint64_t(counts[i]) * deltas[i];
        samples += counts[i];
    }
    return duration;
}

void atom_stts::read(int64_t size, atom_trak *trak)
{
    read_ok_ = false;
    counts_.clear();
    deltas_.clear();
    if (!loadTable(file_, buf_, size))
        return;
    const uint32_t n = buf_.avio_rb32();
    // Has to precede reserve(), because the count comes straight from the file and would otherwise
    // decide how much memory is requested.
    if (!countFits(buf_, n, 8))
        return;
    counts_.reserve(n);
    deltas_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        counts_.push_back(buf_.avio_rb32());
        deltas_.push_back(buf_.avio_rb32());
    }
    // Set only after the whole table is in, so a reader of the flag does not meet a partial one.
    // The other tables follow the same pattern: flag and vectors are cleared first, then the flag
    // is raised at the end.
    read_ok_ = true;
    if (trak) {
        uint64_t samples = 0;
        // The outlier correction affects the track's total alone. The stored deltas stay as read,
        // and build_chunks_read() gives them to the samples unchanged.
        const uint64_t duration = count_duration(counts_, deltas_, samples);
        trak->sample_count = samples;
        trak->duration = int64_t(std::min<uint64_t>(duration, uint64_t(INT64_MAX)));
    }
}

void atom_stss::read(int64_t size, atom_trak *trak)
{
    read_ok_ = false;
    numbers_.clear();
    if (!loadTable(file_, buf_, size))
        return;
    const uint32_t n = buf_.avio_rb32();
    if (!countFits(buf_, n, 4))
        return;
    numbers_.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        numbers_.push_back(buf_.avio_rb32());
    read_ok_ = true;
    // An empty table is a successful read but does not reset has_keyframes; build_chunks_read()
    // then finds no sync sample in a video track.
    if (trak && n != 0)
        trak->has_keyframes = int(std::min<uint32_t>(n, INT32_MAX));
}

void atom_stsz::read(int64_t size, atom_trak *trak)
{
    read_ok_ = false;
    sizes_.clear();
    sample_size_ = sample_count_ = 0;
    if (!loadTable(file_, buf_, size))
        return;
    const uint32_t constant = buf_.avio_rb32();
    const uint32_t n = buf_.avio_rb32();
    // A nonzero constant size comes without a table, so the payload cannot confirm the count here.
    // It is accepted as read, and build_chunks_read() limits it by the file size before using it.
    if (buf_.overrun() || (constant == 0 && !countFits(buf_, n, 4)))
        return;
    sample_size_ = constant;
    sample_count_ = n;
    if (constant == 0) {
        sizes_.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            sizes_.push_back(buf_.avio_rb32());
    }
    read_ok_ = true;
    if (trak)
        trak->entry_count = n;
}

void atom_stsc::read(int64_t size, atom_trak *)
{
    read_ok_ = false;
    first_chunks_.clear();
    per_chunk_.clear();
    if (!loadTable(file_, buf_, size))
        return;
    const uint32_t n = buf_.avio_rb32();
    if (!countFits(buf_, n, 12))
        return;
    first_chunks_.reserve(n);
    per_chunk_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        first_chunks_.push_back(buf_.avio_rb32());
        per_chunk_.push_back(buf_.avio_rb32());
        buf_.avio_skip(4); // sample description index
    }
    read_ok_ = true;
}

void atom_stco::read(int64_t size, atom_trak *)
{
    read_ok_ = false;
    offsets_.clear();
    if (!loadTable(file_, buf_, size))
        return;
    // The entry width follows from the box type the atom was created with, and the count check
    // must use that same width.
    const bool wide = std::memcmp(type_, "co64", 4) == 0;
    const uint32_t n = buf_.avio_rb32();
    if (!countFits(buf_, n, wide ? 8 : 4))
        return;
    offsets_.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        offsets_.push_back(wide ? buf_.avio_rb64() : buf_.avio_rb32());
    read_ok_ = true;
}

void atom_stsd::parse_stsd_video(atom_trak *trak)
{
    buf_.avio_skip(16);
    const int w = int(buf_.avio_rb16());
    const int h = int(buf_.avio_rb16());
    if (!buf_.overrun()) {
        trak->read_width = w;
        trak->read_height = h;
    }
}

bool atom_stsd::seekChild(const char *wanted, size_t from, size_t end, uint32_t &size)
{
    // readFourcc gives box types in lower case.
    size_t pos = from;
    // Testing end against 8 first keeps the subtraction from wrapping below zero for short
    // entries. On success the read position is right behind the child's 8-byte header, while size
    // still includes that header, so callers subtract 8 to get the payload.
    while (end >= 8 && pos <= end - 8) {
        buf_.avio_seek_set(pos);
        const uint32_t childSize = buf_.avio_rb32();
        char childType[4];
        readFourcc(buf_, childType);
        // 64-bit sizes, sizes below a header and children past their entry end the search.
        if (buf_.overrun() || childSize < 8 || childSize > end - pos)
            return false;
        if (!std::memcmp(childType, wanted, 4)) {
            size = childSize;
            return true;
        }
        pos += childSize;
    }
    return false;
}

void atom_stsd::read_video_config(atom_trak *trak, size_t from, size_t end)
{
    uint32_t size = 0;
    // Kind 0 looks for the H.264 record and kind 1 for the H.265 one, in the lower-case spelling
    // of readFourcc(). seekChild() has already confined the child to its entry, so size - 8 bytes
    // are present at the current position.
    if (seekChild(trak->codec_kind == 0 ? "avcc" : "hvcc", from, end, size))
        trak->read_parameter_sets = kv_annexb_parameter_sets(buf_.current(), size - 8, trak->codec_kind == 1);
}

bool atom_stsd::namesOtherThanJpeg(size_t from, size_t end)
{
    uint32_t size = 0;
    // A missing or unreadable descriptor gives false, so in doubt the caller goes on treating the
    // track as Motion JPEG.
    if (!seekChild("esds", from, end, size))
        return false;
    if (toDecoderConfig(buf_) != 0x04)
        return false;
    constexpr int kJpeg = 0x6C;
    const int object = buf_.avio_r8();
    return !buf_.overrun() && object != kJpeg;
}

void atom_stsd::parse_stsd_audio(atom_trak *trak)
{
    buf_.avio_skip(8); // version, revision, vendor
    const int channels = int(buf_.avio_rb16());
    const int bits = int(buf_.avio_rb16());
    buf_.avio_skip(4);
    // The rate is 16.16 fixed point and its integer half is kept. For AAC this is a first value,
    // which atom_esds::parse() replaces when the configuration is usable.
    const int rate = int(buf_.avio_rb32() >> 16);
    if (!buf_.overrun()) {
        trak->read_channels = channels;
        trak->read_sample_size = bits;
        trak->read_sample_rate = rate;
    }
}

void atom_stsd::read(int64_t size, atom_trak *trak)
{
    read_ok_ = false;
    if (!trak || !loadTable(file_, buf_, size))
        return;
    // Clears the results of an earlier read, because the entries below may set just some of these
    // fields.
    trak->read_width = trak->read_height = trak->read_bit_rate = 0;
    trak->read_channels = trak->read_sample_size = trak->read_aac_profile = 0;
    trak->read_freq_index = trak->read_sample_rate = trak->read_chan_config = 0;
    // The entries taken before a damaged one stay; the reading just ends there.
    read_ok_ = true;
    // Position plus remaining bytes gives the end of the payload in buffer coordinates, the same
    // scale as start and end below, so entry sizes can be checked against it.
    const size_t loaded = buf_.avio_tell() + buf_.remaining();
    const uint32_t count = buf_.avio_rb32();
    for (uint32_t e = 0; e < count && !buf_.overrun(); ++e) {
        const size_t start = buf_.avio_tell();
        const uint32_t entrySize = buf_.avio_rb32();
        char type[4];
        readFourcc(buf_, type);
        // An entry below 8 bytes, or one that runs past the box, ends the reading.
        if (entrySize < 8 || buf_.overrun() || entrySize > loaded - start)
            break;
        const size_t end = start + entrySize;
        // Passes the six reserved bytes and the data reference index common to all sample entries;
        // a shorter entry has no room for them.
        if (entrySize >= 16)
            buf_.avio_skip(8);
        const bool video = !std::memcmp(type, "avc1", 4) || !std::memcmp(type, "hvc1", 4)
                           || !std::memcmp(type, "hev1", 4) || !std::memcmp(type, "hevc", 4)
                           || !std::memcmp(type, "mp4v", 4);
        if (video) {
            // The first letter is enough here because the test above admits few types: "avc1"
            // gives 0, "mp4v" gives 2, and the H.265 names give 1.
            trak->codec_kind = type[0] == 'a' ? 0 : type[0] == 'm' ? 2 : 1;
            parse_stsd_video(trak);
            if (trak->codec_kind != 2 && !buf_.overrun())
                read_video_config(trak, start + kVisualEntryBytes, end);
            // "mp4v" holds Motion JPEG unless its esds names another object
            // type: an MPEG-4 Part 2 track (ffmpeg's mpeg4) handed on as
            // MJPEG played nothing; it is no codec this reader hands on.
            if (trak->codec_kind == 2 && !buf_.overrun() && namesOtherThanJpeg(start + kVisualEntryBytes, end))
                trak->codec_kind = -1;
        } else {
            if (!std::memcmp(type, "flac", 4)) {
                trak->codec_kind = 4;
                parse_stsd_audio(trak);
            } else if (!std::memcmp(type, "mp4a", 4)) {
                parse_stsd_audio(trak);
            }
            // Looks at the one box directly behind the audio fields. The comparison is a strict
            // one, so a bare 8-byte header at the end of the entry is not examined.
            if (!buf_.overrun() && end > buf_.avio_tell() + 8) {
                const uint32_t childSize = buf_.avio_rb32();
                char childType[4];
                readFourcc(buf_, childType);
                // 64-bit sizes, sizes below a header and children that leave
                // their entry are passed over.
                if (!std::memcmp(childType, "esds", 4) && childSize >= 8 && childSize - 8 <= end - buf_.avio_tell()) {
                    // The descriptor is parsed from the bytes already in this buffer, not from the
                    // file, whose position is past the whole box by now. The new atom becomes a
                    // child of this one, which takes over its ownership.
                    auto *esds = new atom_esds(file_, trak, true);
                    esds->read(int64_t(childSize) - 8, buf_.current());
                    add_child_atom(esds);
                }
            }
        }
        if (buf_.overrun())
            break;
        // Moves to the declared end of the entry whatever was consumed, so child boxes that were
        // not read do not disturb the next entry.
        buf_.avio_seek_set(end);
    }
}

void atom_esds::read(int64_t size, atom_trak *trak)
{
    read_ok_ = false;
    if (loadPayload(file_, buf_, size))
        parse(trak ? trak : trak_);
}

void atom_esds::read(int64_t size, const uint8_t *bytes)
{
    read_ok_ = false;
    if (size >= 0 && size <= kMaxTablePayload && (bytes || size == 0) && buf_.load(bytes, int(size)))
        parse(trak_);
}

// Both read() forms end here with the payload loaded. Results are stored step by step: the bit
// rate stays even if the decoder-specific part is missing, and an AAC object type sets codec_kind
// 3 before its configuration is checked. read_ok_ therefore becomes true only when the
// configuration was usable too.
void atom_esds::parse(atom_trak *trak)
{
    if (!trak)
        return;
    int tag = toDecoderConfig(buf_);
    if (tag != 0x04 || buf_.overrun())
        return;
    const int object = buf_.avio_r8();
    buf_.avio_skip(1 + 3 + 4); // stream type, bufferSizeDB, maxBitrate
    const uint32_t avgBitrate = buf_.avio_rb32();
    if (buf_.overrun())
        return;
    trak->read_bit_rate = int(avgBitrate);
    const bool aac = object == 0x40 || object == 0x66 || object == 0x67 || object == 0x68;
    tag = buf_.avio_r8();
    const uint32_t len = readDescrLen(buf_);
    if (tag != 0x05 || object == 0x69 || object == 0x6B || buf_.overrun())
        return;
    // The decoder-specific bytes must lie inside the payload.
    if (len == 0 || len > (1u << 30) || len > buf_.remaining())
        return;
    if (!aac)
        return;
    trak->codec_kind = 3;
    KvAudioSpecificConfig cfg;
    if (parse_audio_specific_config(buf_.current(), int(len), cfg) != 0)
        return;
    buf_.avio_skip(len);
    trak->read_channels = cfg.channels;
    if (cfg.object_type == 29 && cfg.sampling_index <= 2)
        trak->read_sample_rate = cfg.sampling_index == 0 ? 44100 : cfg.sampling_index == 1 ? 48000 : 32000;
    else if (cfg.ext_sample_rate)
        trak->read_sample_rate = cfg.ext_sample_rate;
    else
        trak->read_sample_rate = cfg.sample_rate;
    // ADTS headers number the profiles one below the MPEG-4 object type, so AAC-LC, type 2, is
    // stored as 1.
    trak->read_aac_profile = cfg.object_type - 1;
    trak->read_freq_index = cfg.sampling_index;
    trak->read_chan_config = cfg.chan_config;
    read_ok_ = true;
}

// --- atom_trak ----------------------------------------------------------------

atom_trak::atom_trak(mp4file &f, int kind, int codec_, uint32_t timescale_, int a, int b, mp4_muxer *muxer)
    : atom_basic(f, "trak"), trak_type(kind), codec(codec_), timescale(timescale_), muxer_(muxer)
{
    // Only a track made for writing has a muxer; it takes the next free ID and moves the counter
    // on, so each such track gets an ID of its own. A track made for reading gets its ID from
    // atom_tkhd::read().
    if (muxer) {
        track_id = muxer->next_trak_id();
        muxer->next_trak_id_add();
        extradata_size = kConfigCapacity;
    }
    // The two general arguments depend on the kind: channels and bits per sample for audio, width
    // and height for video.
    if (kind == kTrakAudio) {
        channels = uint32_t(a);
        sample_bits = uint32_t(b);
    } else if (kind == kTrakVideo) {
        width = a;
        height = b;
    }
}

// Packs three lower-case letters into five bits each, with 'a' as 1. For "und" the values are 21,
// 14 and 4, which gives 0x55C4. Characters below 0x60, upper-case letters among them, give -1.
int atom_trak::ff_mov_iso639_to_lang(const char lang[3])
{
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const unsigned char c = static_cast<unsigned char>(lang[i]);
        if (c < 0x60)
            return -1;
        code = (code << 5) | ((c - 0x60) & 0xFF);
    }
    return code;
}

uint64_t atom_trak::duration_ms() const
{
    return kv_rescale_ms_up(uint64_t(std::max<int64_t>(duration, 0)), timescale);
}

void atom_trak::update_samle_info(uint64_t position, uint32_t size, bool key, uint64_t time_us, int64_t dur)
{
    // Grows in large steps, to 2048 entries at first and more than double after that, to keep
    // reallocations rare while recording. References into samples do not survive this call.
    if (samples.size() == samples.capacity())
        samples.reserve((samples.size() + 1024) * 2);
    sample_entry e;
    e.position = position;
    e.size = size;
    e.flags = key ? 1 : 2;
    e.time_us = time_us;
    e.duration = dur;
    samples.push_back(e);
    if (key)
        ++has_keyframes;
    total_bytes += size;
}

// Groups samples into chunks: a sample joins the open chunk if it starts where the previous one
// ended and the chunk stays below 1 MiB. After 600000 bytes a sample of 500000 opens a new chunk,
// as does one that follows data of the other track. Number and sample count are kept on the
// chunk's first sample, which atom_stsc and atom_stco read later. It works once; a nonzero
// chunk_count makes it return.
void atom_trak::build_chunks_write()
{
    if (chunk_count != 0 || samples.empty())
        return;
    size_t open = 0;
    uint64_t running = samples[0].size;
    samples[0].chunk_number = 1;
    chunk_count = 1;
    for (size_t i = 1; i < samples.size(); ++i) {
        sample_entry &s = samples[i];
        if (samples[open].position + running == s.position && running + s.size < kChunkLimit) {
            running += s.size;
            samples[open].chunk_samples += s.sample_units;
        } else {
            s.chunk_number = samples[open].chunk_number + 1;
            open = i;
            running = s.size;
            ++chunk_count;
        }
    }
}

namespace {
// Copies the four characters in memory order, so that writing the value back by address gives the
// same bytes on any byte order.
uint32_t fourcc(const char *c)
{
    uint32_t v;
    std::memcpy(&v, c, 4);
    return v;
}
} // namespace

// Creates the whole box tree of a track, but fills none of it; that is left to write(). A track
// without samples stays empty, and a second call does nothing because children exist already. It
// belongs after the last sample, since the choice of stss and co64 depends on the complete list.
void atom_trak::build_atoms()
{
    if (samples.empty() || has_child_atom())
        return;
    const bool video = trak_type == kTrakVideo;
    add_child_atom(new atom_tkhd(file_, this, muxer_));
    auto *mdia = new atom_mdia(file_);
    add_child_atom(mdia);
    mdia->add_child_atom(new atom_mdhd(file_, this, muxer_));
    mdia->add_child_atom(new atom_hdlr(file_, this));
    auto *minf = new atom_minf(file_);
    mdia->add_child_atom(minf);
    if (video)
        minf->add_child_atom(new atom_vmhd(file_));
    else
        minf->add_child_atom(new atom_smhd(file_));
    auto *dinf = new atom_dinf(file_);
    minf->add_child_atom(dinf);
    dinf->add_child_atom(new atom_dref(file_));
    auto *stbl = new atom_stbl(file_);
    minf->add_child_atom(stbl);
    auto *stsd = new atom_stsd(file_);
    stbl->add_child_atom(stsd);
    if (video) {
        // The muxer decides the video entry: 1 is H.264, 2 is H.265 and 3 is Motion JPEG. With 0
        // no sample entry is added.
        const int kind = muxer_ ? muxer_->video_entry_kind() : 0;
        if (kind) {
            auto *entry = new atom_video(file_, this, kind == 1 ? "avc1" : kind == 2 ? "hvc1" : "mp4v");
            stsd->add_child_atom(entry);
            if (kind == 3) {
                entry->add_child_atom(new atom_esds(file_, this, false));
            } else if (kind == 1) {
                entry->add_child_atom(new atom_avcC(file_, this));
            } else {
                entry->add_child_atom(new atom_hvcC(file_, this));
            }
        }
    } else {
        uint32_t code = 0;
        switch (codec) {
        case 0: code = fourcc("ms\0\1"); break;
        case 1: code = fourcc("alaw"); break;
        case 2: code = fourcc("ulaw"); break;
        case 3: code = fourcc("ms\0a"); break;
        case 10: code = fourcc("mp4a"); break;
        case 200: code = fourcc("fLaC"); break;
        default: break;
        }
        auto *entry = new atom_audio(file_, this, code);
        stsd->add_child_atom(entry);
        if (codec == 10)
            entry->add_child_atom(new atom_esds(file_, this, true));
        else if (codec == 200)
            entry->add_child_atom(new atom_dfLa(file_, this));
    }
    stbl->add_child_atom(new atom_stts(file_, this));
    // Readers take a missing sync table to mean that each sample is a key frame, so the table is
    // omitted when all of them are. It is also omitted when no key frame was counted.
    if (video && has_keyframes > 0 && size_t(has_keyframes) < samples.size())
        stbl->add_child_atom(new atom_stss(file_, this));
    stbl->add_child_atom(new atom_stsc(file_, this));
    stbl->add_child_atom(new atom_stsz(file_, this));
    // The last sample's position decides between 32-bit and 64-bit chunk offsets; from 4 GiB on
    // the wide form is used.
    stbl->add_child_atom(new atom_stco(file_, this, samples.back().position >= 0x100000000ull));
}

// Joins the separate tables into one entry per sample with offset, size, type and duration. Chunk
// offsets give the start, the sample-to-chunk table says how many samples follow, and each sample
// begins where the one before it ended. Any contradiction returns false with an empty index, so
// callers get a complete index or none.
bool atom_trak::build_chunks_read(uint64_t file_size)
{
    read_index.clear();
    auto *stsz = dynamic_cast<atom_stsz *>(find_child_atom("stsz"));
    auto *stsc = dynamic_cast<atom_stsc *>(find_child_atom("stsc"));
    atom_basic *chunks = find_child_atom("stco");
    if (!chunks)
        chunks = find_child_atom("co64");
    auto *stco = dynamic_cast<atom_stco *>(chunks);
    if (!stsz || !stsc || !stco || !stsz->read_ok() || !stsc->read_ok() || !stco->read_ok())
        return false;
    const uint32_t count = stsz->sample_count();
    const uint32_t constant = stsz->sample_size();
    const std::vector<uint32_t> &sizes = stsz->sizes();
    const std::vector<uint32_t> &firsts = stsc->first_chunks();
    const std::vector<uint32_t> &perChunk = stsc->per_chunk();
    if (count == 0 || firsts.empty() || (constant == 0 && sizes.size() != count))
        return false;
    // Chunks may overlap, so a constant-size table could place each byte
    // many times over: a file holds no more samples than bytes.
    if (count > file_size)
        return false;

    // Optional tables: without stts every duration is 0, without stss every
    // sample is a sync sample.
    auto *stts = dynamic_cast<atom_stts *>(find_child_atom("stts"));
    if (stts && !stts->read_ok())
        stts = nullptr;
    auto *stss = dynamic_cast<atom_stss *>(find_child_atom("stss"));
    if (stss && !stss->read_ok())
        stss = nullptr;
    static const std::vector<uint32_t> kNone;
    const std::vector<uint32_t> &runCounts = stts ? stts->counts() : kNone;
    const std::vector<uint32_t> &runDeltas = stts ? stts->deltas() : kNone;
    const std::vector<uint32_t> &syncs = stss ? stss->numbers() : kNone;
    // Sync numbers normally count from 1, while the loop counts from 0. A table whose first entry
    // is 0 is taken to count from 0 instead, and then nothing is added.
    const uint64_t syncBase = !syncs.empty() && syncs[0] > 0 ? 1 : 0;
    const char ordinary = trak_type == kTrakVideo ? 'P' : 'A';

    size_t run = 0;
    uint64_t takenFromRun = 0;
    size_t nextSync = 0;
    size_t entry = 0;
    uint64_t a = 0;
    const std::vector<uint64_t> &offsets = stco->offsets();
    for (size_t i = 0; i < offsets.size() && a < count; ++i) {
        // Moves to the next entry when its first chunk, counted from 1, is reached. With first
        // chunks 1 and 3 and counts 5 and 3, chunks 1 and 2 take five samples and chunk 3 takes
        // three. The last entry serves all remaining chunks.
        while (entry + 1 < firsts.size() && firsts[entry + 1] == i + 1)
            ++entry;
        uint64_t offset = offsets[i];
        for (uint32_t k = 0; k < perChunk[entry] && a < count; ++k, ++a) {
            sample_index_entry e;
            e.size = constant ? constant : sizes[size_t(a)];
            // A sample outside the file ends the index: checked before it is
            // stored, which also caps a constant-size table's count.
            if (offset > file_size || e.size > file_size - offset) {
                read_index.clear();
                return false;
            }
            e.offset = offset;
            offset += e.size;
            if (!stss) {
                e.type = 'I';
            } else {
                e.type = ordinary;
                // Just the next expected number is compared, which needs no search but relies on
                // an ascending table. Audio samples stay 'A' when a sync table is present.
                if (ordinary == 'P' && nextSync < syncs.size() && a + syncBase == syncs[nextSync]) {
                    e.type = 'I';
                    ++nextSync;
                }
            }
            if (run < runDeltas.size()) {
                e.duration = runDeltas[run];
                // Steps to the next run once the current one is used up. The last run is not left,
                // so samples beyond the table's total keep its duration.
                if (++takenFromRun >= runCounts[run] && run + 1 < runDeltas.size()) {
                    ++run;
                    takenFromRun = 0;
                }
            }
            read_index.push_back(e);
        }
    }
    // Too few chunks for the declared samples is a failure; surplus chunks do no harm, as the
    // loops stop at the count.
    if (read_index.size() != count) {
        read_index.clear();
        return false;
    }
    return true;
}
