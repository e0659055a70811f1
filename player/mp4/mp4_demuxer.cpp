#include "mp4_demuxer.h"

#include "../record/FrameTurns.h"
#include "../record/KvFrameHead.h"
#include "kv_extra_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
constexpr int kRecordLen = 48;
constexpr int kMaxDepth = 16;
// Largest box payload handed to a reader; a larger box is passed over.
constexpr uint64_t kMaxDemuxTablePayload = 256u << 20;

bool isType(const char *t, const char *want)
{
    return std::memcmp(t, want, 4) == 0;
}

bool isContainer(const char *t)
{
    return isType(t, "moov") || isType(t, "mdia") || isType(t, "minf") || isType(t, "dinf") || isType(t, "stbl")
           || isType(t, "mvex");
}

// Tables whose damage makes the track unusable: a count beyond the payload
// fails the open rather than leaving a half table behind.
bool isSampleTable(const char *t)
{
    return isType(t, "stts") || isType(t, "stss") || isType(t, "stsz") || isType(t, "stsc") || isType(t, "stco")
           || isType(t, "co64");
}

atom_basic *newContainer(mp4file &f, const char *t)
{
    if (isType(t, "moov"))
        return new atom_moov(f);
    if (isType(t, "mdia"))
        return new atom_mdia(f);
    if (isType(t, "minf"))
        return new atom_minf(f);
    if (isType(t, "dinf"))
        return new atom_dinf(f);
    if (isType(t, "stbl"))
        return new atom_stbl(f);
    return new atom_mvex(f);
}

// The box object that reads a payload of this type; null for types passed over.
atom_basic *newLeaf(mp4file &f, const char *t, atom_trak *track)
{
    if (isType(t, "ftyp"))
        return new atom_ftyp(f, nullptr);
    if (isType(t, "mvhd"))
        return new atom_mvhd(f, nullptr);
    if (isType(t, "tkhd"))
        return new atom_tkhd(f, track, nullptr);
    if (isType(t, "mdhd"))
        return new atom_mdhd(f, track, nullptr);
    if (isType(t, "hdlr"))
        return new atom_hdlr(f, track);
    if (isType(t, "vmhd"))
        return new atom_vmhd(f);
    if (isType(t, "smhd"))
        return new atom_smhd(f);
    if (isType(t, "stsd"))
        return new atom_stsd(f);
    if (isType(t, "stts"))
        return new atom_stts(f, track);
    if (isType(t, "stss"))
        return new atom_stss(f, track);
    if (isType(t, "stsz"))
        return new atom_stsz(f, track);
    if (isType(t, "stsc"))
        return new atom_stsc(f, track);
    if (isType(t, "stco"))
        return new atom_stco(f, track, false);
    if (isType(t, "co64"))
        return new atom_stco(f, track, true);
    if (isType(t, "trex"))
        return new atom_trex(f);
    if (isType(t, "free"))
        return new atom_free(f);
    return nullptr;
}

struct BoxHead {
    char type[4];
    uint64_t size;   // as declared, header included
    int64_t header;  // 8, or 16 with a 64-bit size
    int64_t payload; // what of the body lies before the limit
    int64_t body;
    bool endsPastLimit() const { return uint64_t(header) + uint64_t(payload) < size; }
};

// Reads the head of the box at pos, the file position then being its body.
// 1: a box; 0: nothing more to read; -1: a malformed head. A size of 0 means
// up to `end`.
int readBoxHead(mp4file &file, int64_t pos, int64_t end, BoxHead &box)
{
    uint8_t h[16];
    if (file.fseek(pos, SEEK_SET) != 0 || file.read(h, 8) != 1)
        return 0;
    uint64_t size = (uint64_t(h[0]) << 24) | (uint64_t(h[1]) << 16) | (uint64_t(h[2]) << 8) | h[3];
    std::memcpy(box.type, h + 4, 4);
    int64_t header = 8;
    if (size == 1) {
        if (end - pos < 16 || file.read(h + 8, 8) != 1)
            return -1;
        size = 0;
        for (int i = 0; i < 8; ++i)
            size = (size << 8) | h[8 + i];
        header = 16;
    } else if (size == 0) {
        size = uint64_t(end - pos);
    }
    if (size < uint64_t(header))
        return -1;
    box.size = size;
    box.header = header;
    box.payload = int64_t(std::min<uint64_t>(size - uint64_t(header), uint64_t(end - pos - header)));
    box.body = pos + header;
    return 1;
}

// A box name of letters, digits and the like, as every box of the format
// has; random bytes (a damaged head) seldom are.
bool printableType(const char *type)
{
    return std::all_of(type, type + 4, [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Loads a box body of `payload` bytes from the file position into b.
bool loadBody(mp4file &file, fixbuffer<4> &b, int64_t payload)
{
    if (!b.set_dynamic(int(payload)))
        return false;
    b.set_loaded(int(payload));
    return file.read(b.data(), size_t(payload)) == 1;
}
} // namespace

int mp4_demuxer::close()
{
    file_.close();
    if (root_) {
        root_->delete_child_atom();
        delete root_;
        root_ = nullptr;
    }
    video_ = audio_ = nullptr;
    fmp4_ = false;
    moof_start_ = 0;
    video_trex_ = audio_trex_ = nullptr;
    vlist_.clear();
    alist_.clear();
    vcur_ = acur_ = 0;
    moof_pos_ = 0;
    dropped_fragments_ = 0;
    implicit_offset_ = base_offset_ = 0;
    cur_track_ = 0;
    def_duration_ = def_size_ = def_flags_ = 0;
    base_time_ = 0;
    frame_rate_ = 0;
    items_.clear();
    keys_.clear();
    ctts_.clear();
    edits_.clear();
    movie_timescale_ = 0;
    cursor_ = 0;
    pending_ = SIZE_MAX;
    mark_next_ = false;
    open_ = false;
    return 0;
}

int mp4_demuxer::read_atom_tag(atom_basic *parent, int64_t start, int64_t limit, atom_trak *track, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    int64_t pos = start;
    const int64_t end = std::min<int64_t>(start + limit, file_size_);
    while (end - pos >= 8) {
        BoxHead box;
        const int hr = readBoxHead(file_, pos, end, box);
        // A fragmented movie (its track extends) whose first fragment head
        // is damaged plays from the next fragment on, as the fragments walk
        // does past a later damaged one.
        if (depth == 0 && hr != 0 && (hr < 0 || !printableType(box.type) || box.endsPastLimit())) {
            std::vector<atom_basic *> trexes;
            root_->find_all_child_atom("trex", trexes);
            const int64_t next = trexes.empty() ? -1 : nextFragment(pos + 1, end);
            if (next >= 0) {
                root_->set_fmp4(true);
                moof_start_ = next;
                return 0;
            }
        }
        if (hr <= 0)
            return hr;
        const char *type = box.type;
        const int64_t payload = box.payload;
        const int64_t body = box.body;
        if (isType(type, "moof") && depth == 0) {
            // Fragments follow: they are read by parse_fmp4_file, not into the tree.
            root_->set_fmp4(true);
            moof_start_ = pos;
            return 0;
        }
        if (payload > 0) {
            if (isContainer(type)) {
                atom_basic *c = newContainer(file_, type);
                parent->add_child_atom(c);
                c->set_file_offset(uint64_t(body));
                const int rc = read_atom_tag(c, body, payload, track, depth + 1);
                if (rc != 0)
                    return rc;
            } else if (isType(type, "trak")) {
                auto *t = new atom_trak(file_, -1, 0, 0, 0, 0, nullptr);
                parent->add_child_atom(t);
                t->set_file_offset(uint64_t(body));
                const int rc = read_atom_tag(t, body, payload, t, depth + 1);
                if (rc != 0)
                    return rc;
                // An index that cannot be built stays empty; a track that is
                // used needs one (do_after_read_all).
                t->build_chunks_read(uint64_t(file_size_));
            } else if (isType(type, "mdat")) {
                auto *m = new atom_mdat(file_);
                parent->add_child_atom(m);
                m->set_file_offset(uint64_t(body));
                m->set_total_size(payload);
            } else if (isType(type, "edts") && track && uint64_t(payload) <= kMaxDemuxTablePayload) {
                if (readEdits(track, body, payload) != 0)
                    return -1;
            } else if (isType(type, "ctts") && track && uint64_t(payload) <= kMaxDemuxTablePayload) {
                // Read as signed, as ffmpeg reads them (its negative offsets
                // come in a version 1 box, older writers' in version 0).
                fixbuffer<4> b;
                if (file_.fseek(body, SEEK_SET) != 0 || !loadBody(file_, b, payload))
                    return -1;
                b.avio_r8();
                b.avio_rb24();
                const uint32_t entries = b.avio_rb32();
                if (entries > b.remaining() / 8)
                    return -1;
                auto &runs = ctts_[track];
                runs.clear();
                for (uint32_t i = 0; i < entries; ++i) {
                    const uint32_t count = b.avio_rb32();
                    const int32_t offset = int32_t(b.avio_rb32());
                    runs.emplace_back(count, int64_t(offset));
                }
            } else if (uint64_t(payload) <= kMaxDemuxTablePayload) {
                if (isType(type, "mvhd") && !track) {
                    // The movie's time scale, the one an edit list's
                    // durations are given in.
                    fixbuffer<4> b;
                    if (file_.fseek(body, SEEK_SET) != 0 || !loadBody(file_, b, payload))
                        return -1;
                    const int version = b.avio_r8();
                    b.avio_skip(3 + (version == 1 ? 16 : 8));
                    const uint32_t timescale = b.avio_rb32();
                    if (!b.overrun())
                        movie_timescale_ = timescale;
                }
                if (atom_basic *a = newLeaf(file_, type, track)) {
                    parent->add_child_atom(a);
                    a->set_file_offset(uint64_t(body));
                    if (file_.fseek(body, SEEK_SET) != 0)
                        return -1;
                    a->read(payload, track);
                    // Tables outside a track are kept but never used.
                    if (track && isSampleTable(type) && !a->read_ok())
                        return -1;
                }
            }
        }
        pos = body + payload;
        if (box.endsPastLimit())
            break;
    }
    return 0;
}

int mp4_demuxer::readEdits(const atom_trak *track, int64_t start, int64_t limit)
{
    // The edit list ("elst") of a track's edit box: each entry's duration
    // (movie time scale) and the media time it starts at (-1: an empty edit).
    int64_t pos = start;
    const int64_t end = start + limit;
    while (end - pos >= 8) {
        BoxHead box;
        if (readBoxHead(file_, pos, end, box) <= 0)
            return 0;
        if (isType(box.type, "elst") && box.payload > 0) {
            fixbuffer<4> b;
            if (!loadBody(file_, b, box.payload))
                return -1;
            const int version = b.avio_r8();
            b.avio_rb24();
            const uint32_t entries = b.avio_rb32();
            const size_t per = version == 1 ? 20 : 12;
            if (entries > b.remaining() / per)
                return -1;
            auto &edits = edits_[track];
            edits.clear();
            for (uint32_t i = 0; i < entries; ++i) {
                const int64_t duration = version == 1 ? int64_t(b.avio_rb64()) : int64_t(b.avio_rb32());
                const int64_t time = version == 1 ? int64_t(b.avio_rb64()) : int64_t(int32_t(b.avio_rb32()));
                b.avio_rb32(); // media rate
                edits.emplace_back(duration, time);
            }
        }
        pos = box.body + box.payload;
    }
    return 0;
}

int64_t mp4_demuxer::editOffset(const atom_trak *track) const
{
    // As ffmpeg reads the edit list of a fragmented file: a first empty
    // edit delays the track, the first edit with a media time starts it
    // there; the frames before are decoded, not shown. A B-frame stream's
    // edit takes back its reorder delay, a cut copy its frames before the
    // cut. Unread, every picture came that much late.
    const auto found = edits_.find(track);
    if (found == edits_.end() || !track->read_timescale)
        return 0;
    int64_t empty = 0;
    int64_t startTime = 0;
    size_t first = 0;
    const auto &edits = found->second;
    for (size_t i = 0; i < edits.size(); ++i) {
        if (i == 0 && edits[i].second == -1) {
            empty = edits[i].first;
            first = 1;
        } else if (i == first && edits[i].second >= 0) {
            startTime = edits[i].second;
        }
    }
    if (empty && movie_timescale_)
        empty = int64_t((__int128)empty * track->read_timescale / movie_timescale_);
    return startTime - empty;
}

int mp4_demuxer::do_after_read_all()
{
    std::vector<atom_basic *> traks;
    root_->find_all_child_atom("trak", traks);
    // Of several tracks of a kind, the enabled one (the one ffmpeg and
    // every player show), else the first: the last was a camera's sub-stream.
    for (atom_basic *b : traks) {
        auto *t = dynamic_cast<atom_trak *>(b);
        if (!t || (t->trak_type != kTrakVideo && t->trak_type != kTrakAudio))
            continue;
        atom_trak *&chosen = t->trak_type == kTrakVideo ? video_ : audio_;
        if (!chosen || (t->read_enabled && !chosen->read_enabled))
            chosen = t;
    }
    if (!video_)
        return -1;
    auto *tag = dynamic_cast<atom_free *>(root_->find_child_atom("free"));
    if (root_->is_fmp4() || !tag || tag->entries().empty()) {
        if (root_->is_fmp4()) {
            std::vector<atom_basic *> trexes;
            root_->find_all_child_atom("trex", trexes);
            for (atom_basic *b : trexes) {
                auto *trex = dynamic_cast<atom_trex *>(b);
                if (!trex)
                    continue;
                const uint32_t id = trex->get_trex()[0];
                if (audio_ && id == audio_->track_id)
                    audio_trex_ = trex->get_trex();
                if (id == video_->track_id)
                    video_trex_ = trex->get_trex();
            }
            if (video_trex_) {
                fmp4_ = true;
                if (!seedFromMovie(video_, vlist_, true) || (audio_ && !seedFromMovie(audio_, alist_, false)))
                    return -1;
                return parse_fmp4_file(moof_start_);
            }
        }
        return tag ? -1 : -2;
    }
    for (_Kv_FREE_DATA_ &e : tag->entries()) {
        for (atom_trak *t : {video_, audio_}) {
            if (t && e.track_id == t->track_id && !e.data.empty()) {
                t->extra_data = std::move(e.data);
                break;
            }
        }
    }
    if (!root_->find_child_atom("mdat"))
        return -1;
    atom_trak *both[2] = {video_, audio_};
    for (int k = 0; k < 2; ++k) {
        const atom_trak *t = both[k];
        if (!t)
            continue;
        // Every sample needs its place in the file and its head record; a
        // file that lacks either is refused.
        if (t->read_index.empty() || t->extra_data.size() / kRecordLen < t->read_index.size())
            return -1;
        for (size_t s = 0; s < t->read_index.size(); ++s)
            items_.push_back({t->read_index[s].offset, k, s});
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item &x, const Item &y) { return x.offset < y.offset; });
    size_t lastI = SIZE_MAX;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].track != 0)
            continue;
        const uint8_t *rec = video_->extra_data.data() + items_[i].sample * kRecordLen;
        KvFrameHead h;
        std::memcpy(&h, rec, sizeof h);
        if (h.frame_type == 'I')
            lastI = i;
        if (kvframe::isKeyType(h.frame_type))
            keys_.push_back({h.time_stamp, i, lastI == SIZE_MAX ? i : lastI, false});
    }
    return 0;
}

int mp4_demuxer::open(const char *path)
{
    close();
    const int rc = file_.open(path, true);
    if (rc != 0)
        return rc;
    uint8_t first[64] = {};
    file_.read(first, 64);
    for (int i = 0; i + 4 <= 64; ++i)
        if (!std::memcmp(first + i, "IMKH", 4))
            return -5;
    file_size_ = file_.size();
    read_failed_ = false;
    root_ = new atom_basic(file_, nullptr);
    if (read_atom_tag(root_, 0, file_size_, nullptr, 0) != 0)
        return -1;
    const int done = do_after_read_all();
    if (done != 0)
        return done;
    open_ = true;
    return 0;
}

int64_t mp4_demuxer::nextFragment(int64_t from, int64_t end)
{
    // A fragment's head: its size (at least a movie fragment header and a
    // track fragment), "moof", then the "mfhd" box that opens it.
    constexpr int64_t kChunk = 65536;
    std::vector<uint8_t> buf;
    for (int64_t at = std::max<int64_t>(from, 0); end - at >= 16; at += kChunk - 15) {
        const int64_t n = std::min(kChunk, end - at);
        buf.resize(size_t(n));
        if (file_.fseek(at, SEEK_SET) != 0 || file_.read(buf.data(), size_t(n)) != 1)
            return -1;
        for (int64_t i = 0; i + 16 <= n; ++i) {
            const uint8_t *h = buf.data() + i;
            if (std::memcmp(h + 4, "moof", 4) != 0 || std::memcmp(h + 12, "mfhd", 4) != 0)
                continue;
            const uint64_t size = (uint64_t(h[0]) << 24) | (uint64_t(h[1]) << 16) | (uint64_t(h[2]) << 8) | h[3];
            if (size >= 24 && size <= uint64_t(end - (at + i)))
                return at + i;
        }
        if (n < kChunk)
            break;
    }
    return -1;
}

int mp4_demuxer::parse_default_atom(int64_t start, int64_t end, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    int64_t pos = start;
    while (end - pos >= 8) {
        BoxHead box;
        const int hr = readBoxHead(file_, pos, end, box);
        if (hr == 0)
            return 0;
        const char *type = box.type;
        const int64_t payload = box.payload;
        const int64_t body = box.body;
        // Between the fragments, a box whose head is damaged (a bad sector:
        // a size past the file's end, a name of no letters) or a fragment
        // whose tables do not read does not end the file: the walk goes on
        // at the next fragment head after it, that fragment's samples left
        // out. Taken for the end, it cut off every fragment after it.
        if (depth == 0) {
            bool damaged = hr < 0 || box.endsPastLimit() || !printableType(type);
            if (!damaged && !std::memcmp(type, "moof", 4)) {
                const size_t videoBefore = vlist_.size();
                const size_t audioBefore = alist_.size();
                moof_pos_ = pos;
                implicit_offset_ = uint64_t(pos);
                if (parse_default_atom(body, body + payload, depth + 1) != 0) {
                    vlist_.resize(videoBefore);
                    alist_.resize(audioBefore);
                    damaged = true;
                }
            }
            // Samples may be lost with it (not with a data box whose size
            // alone is damaged: its fragment's tables were read before it).
            // The frame numbers then show the gap, and the decoder waits for
            // the next key frame, even where a fragment starts without one.
            if (damaged && !vlist_.empty() && !(hr > 0 && !std::memcmp(type, "mdat", 4) && printableType(type)))
                ++dropped_fragments_;
            if (damaged) {
                const int64_t next = nextFragment(pos + 1, end);
                if (next < 0)
                    return 0;
                pos = next;
                continue;
            }
            pos = body + payload;
            continue;
        }
        if (hr < 0)
            return hr;
        if (!std::memcmp(type, "moof", 4)) {
            moof_pos_ = pos;
            implicit_offset_ = uint64_t(pos);
            const int rc = parse_default_atom(body, body + payload, depth + 1);
            if (rc != 0)
                return rc;
        } else if (!std::memcmp(type, "traf", 4)) {
            const int rc = parse_default_atom(body, body + payload, depth + 1);
            if (rc == 1) {
                // sample_count 0 ends this traf only
            } else if (rc != 0) {
                return rc;
            }
        } else if ((!std::memcmp(type, "tfhd", 4) || !std::memcmp(type, "tfdt", 4) || !std::memcmp(type, "trun", 4))
                   && payload > 0 && uint64_t(payload) <= kMaxDemuxTablePayload) {
            fixbuffer<4> b;
            if (!loadBody(file_, b, payload))
                return -1;
            const int version = b.avio_r8();
            const uint32_t flags = b.avio_rb24();
            if (!std::memcmp(type, "tfhd", 4)) {
                const uint32_t id = b.avio_rb32();
                const uint32_t *tr = nullptr; // trex: id, description, duration, size, flags
                if (video_ && id == video_->track_id)
                    tr = video_trex_;
                else if (audio_ && id == audio_->track_id)
                    tr = audio_trex_;
                if (!tr)
                    return -1;
                cur_track_ = id;
                if (flags & 0x1)
                    base_offset_ = b.avio_rb64();
                else if (flags & 0x20000)
                    base_offset_ = uint64_t(moof_pos_);
                else
                    base_offset_ = implicit_offset_;
                if (flags & 0x2)
                    b.avio_rb32();
                def_duration_ = (flags & 0x8) ? b.avio_rb32() : tr[2];
                def_size_ = (flags & 0x10) ? b.avio_rb32() : tr[3];
                def_flags_ = (flags & 0x20) ? b.avio_rb32() : tr[4];
            } else if (!std::memcmp(type, "tfdt", 4)) {
                base_time_ = version == 1 ? b.avio_rb64() : b.avio_rb32();
            } else {
                const bool isVideo = video_ && cur_track_ == video_->track_id;
                const bool isAudio = audio_ && cur_track_ == audio_->track_id;
                if (!isVideo && !isAudio)
                    return -1;
                const uint32_t count = b.avio_rb32();
                if (count == 0)
                    return 1;
                const int32_t dataOffset = (flags & 0x1) ? int32_t(b.avio_rb32()) : 0;
                const bool hasFirst = (flags & 0x4) != 0;
                const uint32_t firstFlags = hasFirst ? b.avio_rb32() : 0;
                size_t per = 0;
                for (uint32_t bit : {0x100u, 0x200u, 0x400u, 0x800u})
                    per += (flags & bit) ? 4 : 0;
                if (per && count > b.remaining() / per)
                    return -1;
                // Runs may overlap and default sizes may be 0, so the file's
                // size caps the samples of all runs together.
                if (count > uint64_t(file_size_) - std::min<uint64_t>(vlist_.size() + alist_.size(), uint64_t(file_size_)))
                    return -1;
                auto &list = isVideo ? vlist_ : alist_;
                uint64_t time = base_time_;
                uint64_t p = base_offset_ + uint64_t(int64_t(dataOffset));
                for (uint32_t i = 0; i < count && !b.overrun(); ++i) {
                    const uint32_t dur = (flags & 0x100) ? b.avio_rb32() : def_duration_;
                    const uint32_t sz = (flags & 0x200) ? b.avio_rb32() : def_size_;
                    uint32_t sf = (flags & 0x400) ? b.avio_rb32() : def_flags_;
                    if (i == 0 && hasFirst)
                        sf = firstFlags;
                    // The composition offset: unsigned in version 0, signed in 1.
                    int64_t offset = 0;
                    if (flags & 0x800) {
                        const uint32_t raw = b.avio_rb32();
                        offset = version == 0 ? int64_t(raw) : int64_t(int32_t(raw));
                    }
                    const bool key = isVideo ? (sf & 0x01010000u) == 0 : true;
                    const bool discard = !list.empty() && list.back().time >= time;
                    // A sample outside the file is never handed out, and
                    // the run ends there: a file cut inside its last
                    // fragment (a power cut, a killed writer) keeps the
                    // samples that reached the disk. Refused whole, the
                    // run lost every picture of that fragment.
                    if (p > uint64_t(file_size_) || sz > uint64_t(file_size_) - p)
                        break;
                    list.push_back({p, time, sz, key, discard, offset, 0});
                    list.back().number = uint32_t(list.size() - 1) + dropped_fragments_;
                    list.back().duration = dur;
                    time += dur;
                    p += sz;
                }
                base_time_ = time;
                implicit_offset_ = p;
            }
        }
        pos = body + payload;
        if (box.endsPastLimit())
            break;
    }
    return 0;
}

bool mp4_demuxer::seedFromMovie(const atom_trak *track, std::vector<KvAVIndexEntry> &list, bool video)
{
    // Left out, the first fragment's pictures (a second or more) never played.
    const auto found = ctts_.find(track);
    static const std::vector<std::pair<uint32_t, int64_t>> kNone;
    const auto &runs = found == ctts_.end() ? kNone : found->second;
    size_t run = 0;
    uint32_t used = 0;
    uint64_t time = 0;
    for (const sample_index_entry &s : track->read_index) {
        // A sample outside the file is never handed out.
        if (s.offset > uint64_t(file_size_) || s.size > uint64_t(file_size_) - s.offset)
            return false;
        while (run < runs.size() && used >= runs[run].first) {
            ++run;
            used = 0;
        }
        int64_t offset = 0;
        if (run < runs.size()) {
            offset = runs[run].second;
            ++used;
        }
        KvAVIndexEntry e{s.offset, time, s.size, video ? s.type == 'I' : true, false, offset, 0};
        e.number = uint32_t(list.size());
        e.duration = s.duration;
        list.push_back(e);
        time += s.duration;
    }
    return true;
}

int mp4_demuxer::parse_fmp4_file(int64_t start)
{
    const int rc = parse_default_atom(start, file_size_, 0);
    bool ok = rc == 0 && video_->codec_kind != -1 && video_->read_timescale && video_->read_width && video_->read_height
              && !vlist_.empty();
    if (ok && audio_)
        ok = audio_->codec_kind != -1 && audio_->read_timescale && audio_->read_sample_size && audio_->read_sample_rate
             && audio_->read_channels;
    if (!ok) {
        vlist_.clear();
        alist_.clear();
        return -1;
    }
    // Track units to microseconds, rounded to nearest (halves up).
    auto rescale = [](uint64_t v, uint32_t ts) {
        return uint64_t(((unsigned __int128)v * 1000000 + ts / 2) / ts);
    };
    // Pictures are stamped by their presentation time (decode time plus the
    // composition offset), the order and pace in which they are shown: paced
    // by their decode times, a file with B-frames played at about half speed.
    // Signed offsets (a writer's negative composition offsets) may put a
    // picture before its decode time: the whole track is moved on by the
    // largest such lead, as ffmpeg times it, so the first picture is not
    // shown before the first decode time. Held at 0 instead, the track ran
    // two frames early and its first pictures shared one time.
    // The edit list moves each track back by where it starts the track;
    // what comes before the start (a cut copy's frames before the cut) is
    // decoded, not shown, its sound not played.
    int64_t lead = 0;
    for (const auto &e : vlist_)
        lead = std::max(lead, -e.offset);
    const int64_t videoEdit = editOffset(video_);
    for (auto &e : vlist_) {
        const int64_t shown = int64_t(e.time) + e.offset + lead - videoEdit;
        e.hidden = shown < 0;
        e.pts = rescale(uint64_t(std::max<int64_t>(shown, 0)), video_->read_timescale);
        e.time = rescale(e.time, video_->read_timescale);
        e.duration = rescale(e.duration, video_->read_timescale);
    }
    const uint64_t last = vlist_.back().time;
    frame_rate_ = last ? int(uint64_t(vlist_.size()) * 1000000 / last) : 0;
    if (audio_) {
        const int64_t audioEdit = editOffset(audio_);
        for (auto &e : alist_) {
            const int64_t at = int64_t(e.time) - audioEdit;
            e.hidden = at < 0;
            e.time = rescale(uint64_t(std::max<int64_t>(at, 0)), audio_->read_timescale);
            e.pts = e.time;
        }
    }
    return 0;
}

int mp4_demuxer::readFragmentFrame(uint8_t *frame, int &size)
{
    // A sample that cannot be handed out (its NAL lengths damaged, its bytes
    // unreadable, too large) is passed over and the next one read: the file
    // goes on, the decoder waiting for the next key frame (the frame numbers
    // show the gap). Taken for the file's end, it ended the play there.
    const int capacity = size;
    while (vcur_ < vlist_.size() || acur_ < alist_.size()) {
        const bool audio = acur_ < alist_.size() && (vcur_ >= vlist_.size() || alist_[acur_].pos < vlist_[vcur_].pos);
        size = capacity;
        if (readFragmentSample(audio, frame, size) == 0)
            return 0;
        ++(audio ? acur_ : vcur_);
    }
    return -1;
}

int mp4_demuxer::readFragmentSample(bool audio, uint8_t *frame, int &size)
{
    KvFrameHead h{};
    std::memcpy(h.magic, "KvFm", 4);
    if (!audio) {
        const KvAVIndexEntry &e = vlist_[vcur_];
        const int kind = video_->codec_kind;
        const int encode = kind == 0 ? 2 : kind == 1 ? 8 : kind == 2 ? 4 : -1;
        const std::vector<uint8_t> &sets = video_->read_parameter_sets;
        if (encode < 0 || uint64_t(e.size) + 40 + sets.size() > uint64_t(size))
            return -1;
        if (!readSample(e.pos, frame + 40, e.size))
            return -1;
        if (encode != 4 && !kv_write_mp4_to_annexb(frame + 40, e.size))
            return -1;
        // Fragments keep the parameter sets in the sample description only:
        // without them the decoder cannot start on the key frame.
        uint32_t payload = e.size;
        if (e.key && encode != 4 && !sets.empty() && !kv_carries_sequence_parameters(frame + 40, e.size, encode == 8)) {
            std::memmove(frame + 40 + sets.size(), frame + 40, e.size);
            std::memcpy(frame + 40, sets.data(), sets.size());
            payload += uint32_t(sets.size());
        }
        h.frame_type = e.key ? 'I' : 'P';
        h.encode_type = uint8_t(encode);
        h.FrameNo = e.number;
        h.FrameSize = payload;
        h.time_stamp = h.time_stamp2 = e.pts;
        h.video.width = uint16_t(video_->read_width);
        h.video.height = uint16_t(video_->read_height);
        h.video.frame_rate = uint8_t(frame_rate_);
        kvframe::setTurns(h, video_->read_turns);
        if (e.hidden)
            h.flags |= kvframe::kReferenceOnlyFlag;
        std::memcpy(frame, &h, 40);
        size = int(40 + payload);
        ++vcur_;
        return 0;
    }
    const KvAVIndexEntry &e = alist_[acur_];
    // Sound before the track's start (its edit list) is not played: passed over.
    if (e.hidden || audio_->codec_kind != 3 || uint64_t(e.size) + 47 > uint64_t(size))
        return -1;
    uint8_t adts[7];
    if (!kv_put_adts_header(adts, audio_->read_aac_profile, audio_->read_freq_index, audio_->read_chan_config,
                            int(e.size) + 7))
        return -1;
    if (!readSample(e.pos, frame + 47, e.size))
        return -1;
    h.frame_type = 'A';
    h.encode_type = 10;
    h.FrameNo = uint32_t(acur_);
    h.FrameSize = e.size + 7;
    h.time_stamp = h.time_stamp2 = e.time;
    h.AudioHead.sample_rate = uint32_t(audio_->read_sample_rate);
    h.AudioHead.channels = uint8_t(audio_->read_channels);
    h.AudioHead.bits_per_sample = uint8_t(audio_->read_sample_size);
    h.AudioHead.PackLen = uint16_t(e.size + 7);
    std::memcpy(frame, &h, 40);
    std::memcpy(frame + 40, adts, 7);
    size = int(47 + e.size);
    ++acur_;
    return 0;
}

int mp4_demuxer::handOut(size_t itemIdx, uint8_t *frame, int &size)
{
    const Item &it = items_[itemIdx];
    const atom_trak &t = it.track == 0 ? *video_ : *audio_;
    const uint8_t *rec = t.extra_data.data() + it.sample * kRecordLen;
    const auto *h = reinterpret_cast<const KvFrameHead *>(rec);
    const uint32_t sz = t.read_index[it.sample].size;
    const int capacity = size;
    size_t prefix = 40;
    const size_t packs = it.track == 1 && h->encode_type != 10 ? headedPacksStored(rec, sz) : 0;
    if (packs > 1)
        return handOutPacks(it.sample, packs, frame, size);
    if (it.track == 1) {
        if (h->encode_type == 10)
            prefix = 47;
        else if (kvframe::hasAudioPackHeader(rec + 40, size_t(sz) + kvframe::kAudioPackHeaderSize))
            prefix = 44;
    }
    if (uint64_t(prefix) + sz > uint64_t(capacity))
        return -1;
    std::memcpy(frame, rec, prefix);
    // The stored head's length is not trusted: the head handed out counts
    // what follows it in this frame.
    const uint32_t frameSize = uint32_t(prefix - 40 + sz);
    std::memcpy(frame + offsetof(KvFrameHead, FrameSize), &frameSize, sizeof frameSize);
    if (!readSample(t.read_index[it.sample].offset, frame + prefix, sz))
        return -1;
    if (it.track == 0 && kvframe::isVideoNalCodec(h->encode_type)) {
        if (!kv_write_mp4_to_annexb(frame + 40, sz))
            return -1;
    }
    if (it.track == 0 && mark_next_) {
        frame[7] |= kvframe::kReferenceOnlyFlag;
        mark_next_ = false;
    }
    size = int(prefix + sz);
    return 0;
}

size_t mp4_demuxer::headedPacksStored(const uint8_t *rec, uint32_t stored)
{
    // The frame came as packs that each began with their header (the first
    // one kept in the record), and the sample holds their sound alone.
    const auto *h = reinterpret_cast<const KvFrameHead *>(rec);
    const size_t packLen = h->AudioHead.PackLen;
    if (packLen <= kvframe::kAudioPackHeaderSize || h->FrameSize == 0 || h->FrameSize % packLen != 0
        || !kvframe::hasAudioPackHeader(rec + 40, packLen))
        return 0;
    const size_t packs = h->FrameSize / packLen;
    return packs * (packLen - kvframe::kAudioPackHeaderSize) == stored ? packs : 0;
}

int mp4_demuxer::handOutPacks(size_t sample, size_t packs, uint8_t *frame, int &size)
{
    // The sound frame as it came: every pack behind its own header again.
    const atom_trak &t = *audio_;
    const uint8_t *rec = t.extra_data.data() + sample * kRecordLen;
    const uint32_t stored = t.read_index[sample].size;
    const size_t packLen = reinterpret_cast<const KvFrameHead *>(rec)->AudioHead.PackLen;
    const size_t bare = packLen - kvframe::kAudioPackHeaderSize;
    const size_t whole = packs * packLen;
    if (40 + whole > size_t(size))
        return -1;
    uint8_t *sound = frame + 40;
    uint8_t *read = sound + packs * kvframe::kAudioPackHeaderSize;
    if (!readSample(t.read_index[sample].offset, read, stored))
        return -1;
    // Front to back: each pack lands at or before where its sound was read.
    for (size_t i = 0; i < packs; ++i) {
        uint8_t *pack = sound + i * packLen;
        std::memmove(pack + kvframe::kAudioPackHeaderSize, read + i * bare, bare);
        std::memcpy(pack, rec + 40, kvframe::kAudioPackHeaderSize);
    }
    std::memcpy(frame, rec, 40);
    const uint32_t frameSize = uint32_t(whole);
    std::memcpy(frame + offsetof(KvFrameHead, FrameSize), &frameSize, sizeof frameSize);
    size = int(40 + whole);
    return 0;
}

bool mp4_demuxer::readSample(uint64_t pos, uint8_t *out, uint32_t size)
{
    if (file_.fseek(int64_t(pos), SEEK_SET) == 0 && (size == 0 || file_.read(out, size) == 1))
        return true;
    // A sample the file held when it was opened could not be read (an I/O
    // error, or the file was cut under the reader); one the tables place
    // past the file's end is damage, passed over like any other.
    if (pos <= uint64_t(file_size_) && size <= uint64_t(file_size_) - pos)
        read_failed_ = true;
    return false;
}

int mp4_demuxer::ReadFrame(uint8_t *frame, int &size)
{
    if (open_ && fmp4_)
        return readFragmentFrame(frame, size);
    // A sample that cannot be handed out is passed over, as in a fragmented
    // file: the decoder waits for the next key frame (the frame numbers the
    // heads keep show the gap).
    const int capacity = size;
    while (open_ && cursor_ < items_.size()) {
        size = capacity;
        const int rc = handOut(cursor_, frame, size);
        const bool video = items_[cursor_].track == 0;
        // The mark was for this frame, the one before the key frame a seek
        // went to; the key frame itself is shown.
        if (rc != 0 && video)
            mark_next_ = false;
        ++cursor_;
        if (video && pending_ != SIZE_MAX) {
            cursor_ = pending_;
            pending_ = SIZE_MAX;
        }
        if (rc == 0)
            return 0;
    }
    return -1;
}

int mp4_demuxer::SeekByTime(uint64_t time_us)
{
    if (!open_)
        return -1;
    // The key frame at or before the time, the picture there decoding from
    // it (the player shows from the time on); before the first key frame, the
    // first. Taken at or after the time, an event at the time asked was
    // skipped. Left where it was, the reader went on from the frames it had
    // read ahead of the picture shown, seconds away from both, or from the
    // file's start.
    if (fmp4_) {
        // At or past the end of the picture shown last there is nothing to
        // show: the reader stays where it was, as the other readers do.
        uint64_t start_us = 0;
        uint64_t end_us = 0;
        if (GetTimeRange(start_us, end_us) != 0 || time_us >= end_us)
            return -1;
        size_t chosen = SIZE_MAX;
        size_t first = SIZE_MAX;
        for (size_t i = 0; i < vlist_.size(); ++i) {
            if (!vlist_[i].key)
                continue;
            if (first == SIZE_MAX || vlist_[i].pts < vlist_[first].pts)
                first = i;
            if (vlist_[i].pts <= time_us && (chosen == SIZE_MAX || vlist_[i].pts >= vlist_[chosen].pts))
                chosen = i;
        }
        if (chosen == SIZE_MAX)
            chosen = first;
        if (chosen == SIZE_MAX)
            return -1;
        vcur_ = chosen;
        acur_ = alist_.size();
        for (size_t a = 0; a < alist_.size(); ++a) {
            if (alist_[a].pos >= vlist_[chosen].pos) {
                acur_ = a;
                break;
            }
        }
        return 0;
    }
    const KeyEntry *chosen = nullptr;
    for (const KeyEntry &k : keys_) {
        if (k.excluded)
            continue;
        if (chosen && k.time > time_us)
            break;
        chosen = &k;
    }
    if (!chosen)
        return -1;
    if (chosen->refItem == chosen->item) {
        cursor_ = chosen->item;
        pending_ = SIZE_MAX;
    } else {
        cursor_ = chosen->refItem;
        pending_ = chosen->item;
        mark_next_ = true;
    }
    return 0;
}

int mp4_demuxer::GetKeyFrameCount()
{
    if (fmp4_)
        return int(std::count_if(vlist_.begin(), vlist_.end(), [](const KvAVIndexEntry &e) { return e.key; }));
    return int(keys_.size());
}

int mp4_demuxer::SeekByKeyFrameIndex(int index)
{
    if (fmp4_) {
        int n = 0;
        for (const auto &e : vlist_)
            if (e.key && n++ == index)
                return SeekByTime(e.pts);
        return -1;
    }
    if (index < 0 || index >= int(keys_.size()))
        return -1;
    return SeekByTime(keys_[size_t(index)].time);
}

int mp4_demuxer::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (open_ && fmp4_) {
        if (vlist_.empty())
            return -1;
        // From the picture shown first to the end of the one shown last
        // (with B-frames neither is where the file has it), as the readers
        // of other writers' files give it: a move at that end or past it is
        // refused, one inside the last picture lands on it.
        // The pictures before the first key frame are never shown (a clip
        // cut from a stream may hold a minute of them): the range starts
        // with the pictures decoded from it.
        const auto key = std::find_if(vlist_.begin(), vlist_.end(), [](const KvAVIndexEntry &e) { return e.key; });
        const auto from = key == vlist_.end() ? vlist_.begin() : key;
        const bool anyShown = std::any_of(from, vlist_.end(), [](const KvAVIndexEntry &e) { return !e.hidden; });
        bool first = true;
        for (auto it = from; it != vlist_.end(); ++it) {
            const KvAVIndexEntry &e = *it;
            if (anyShown && e.hidden)
                continue;
            const uint64_t shownFor = e.duration ? e.duration : (frame_rate_ > 0 ? 1000000u / unsigned(frame_rate_) : 0);
            start_us = first ? e.pts : std::min(start_us, e.pts);
            end_us = first ? e.pts + shownFor : std::max(end_us, e.pts + shownFor);
            first = false;
        }
        return 0;
    }
    if (!open_ || !video_ || video_->read_index.empty())
        return -1;
    const auto *first = reinterpret_cast<const KvFrameHead *>(video_->extra_data.data());
    const auto *last = reinterpret_cast<const KvFrameHead *>(video_->extra_data.data()
                                                             + (video_->read_index.size() - 1) * kRecordLen);
    start_us = first->time_stamp;
    end_us = last->time_stamp;
    if (video_->read_index.size() >= 2) {
        const auto *second = reinterpret_cast<const KvFrameHead *>(video_->extra_data.data() + kRecordLen);
        if (second->frame_type == 'V') {
            start_us = second->time_stamp;
            if (!keys_.empty())
                keys_[0].excluded = true;
            mark_next_ = true;
        }
    }
    return 0;
}
