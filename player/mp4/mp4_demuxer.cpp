#include "mp4_demuxer.h"

#include "../record/KvFrameHead.h"
#include "kv_extra_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
constexpr int kRecordLen = 48;
constexpr int kMaxDepth = 16;
constexpr uint64_t kMaxTablePayload = 256u << 20;

bool isContainer(const char *t)
{
    return !std::memcmp(t, "moov", 4) || !std::memcmp(t, "mdia", 4) || !std::memcmp(t, "minf", 4)
           || !std::memcmp(t, "dinf", 4) || !std::memcmp(t, "stbl", 4) || !std::memcmp(t, "mvex", 4);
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
    fmp4_ = false;
    trex_.clear();
    video_trex_ = audio_trex_ = nullptr;
    vlist_.clear();
    alist_.clear();
    vcur_ = acur_ = 0;
    base_time_ = 0;
    tracks_.clear();
    free_blocks_.clear();
    free_ids_.clear();
    items_.clear();
    keys_.clear();
    video_ = audio_ = nullptr;
    has_free_ = false;
    cursor_ = 0;
    pending_ = SIZE_MAX;
    mark_next_ = false;
    open_ = false;
    return 0;
}

int mp4_demuxer::walk(int64_t start, int64_t limit, Track *track, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    int64_t pos = start;
    const int64_t end = std::min<int64_t>(start + limit, file_size_);
    while (end - pos >= 8) {
        BoxHead box;
        const int hr = readBoxHead(file_, pos, end, box);
        if (hr <= 0)
            return hr;
        const char *type = box.type;
        const int64_t payload = box.payload;
        const int64_t body = box.body;
        if (!std::memcmp(type, "moof", 4) && depth == 0) {
            fmp4_ = true;
            moof_start_ = pos;
            return 0;
        }
        if (isContainer(type)) {
            const int rc = walk(body, payload, track, depth + 1);
            if (rc != 0)
                return rc;
        } else if (!std::memcmp(type, "trak", 4)) {
            tracks_.emplace_back();
            const size_t idx = tracks_.size() - 1;
            const int rc = walk(body, payload, &tracks_[idx], depth + 1);
            if (rc != 0)
                return rc;
        } else if (payload > 0 && uint64_t(payload) <= kMaxTablePayload
                   && (!std::memcmp(type, "free", 4) || !std::memcmp(type, "tkhd", 4) || !std::memcmp(type, "mdhd", 4)
                       || !std::memcmp(type, "hdlr", 4) || !std::memcmp(type, "stsd", 4)
                       || !std::memcmp(type, "stts", 4) || !std::memcmp(type, "stss", 4)
                       || !std::memcmp(type, "stsz", 4) || !std::memcmp(type, "stsc", 4)
                       || !std::memcmp(type, "stco", 4) || !std::memcmp(type, "co64", 4)
                       || !std::memcmp(type, "trex", 4))) {
            fixbuffer<4> b;
            if (!loadBody(file_, b, payload))
                return -1;
            const bool isFree = !std::memcmp(type, "free", 4);
            if (!std::memcmp(type, "trex", 4)) {
                b.avio_skip(4);
                Trex t{};
                t.track_id = b.avio_rb32();
                t.desc = b.avio_rb32();
                t.duration = b.avio_rb32();
                t.size = b.avio_rb32();
                t.flags = b.avio_rb32();
                if (!b.overrun())
                    trex_.push_back(t);
            } else if (!isFree && !track) {
                // table boxes outside a track are ignored
            } else if (isFree) {
                if (!has_free_ && payload >= 80) {
                    has_free_ = true;
                    const uint32_t n = b.avio_rb32();
                    b.avio_skip(4);
                    for (uint32_t i = 0; i < n && !b.overrun(); ++i) {
                        const uint32_t id = b.avio_rb32();
                        b.avio_skip(4);
                        const uint32_t len = b.avio_rb32();
                        b.avio_skip(12);
                        if (b.overrun() || len > b.remaining())
                            break; // entry longer than the box: keep what was read
                        free_ids_.push_back(id);
                        free_blocks_.emplace_back(b.data() + b.avio_tell(), b.data() + b.avio_tell() + len);
                        b.avio_skip(len);
                    }
                }
            } else {
                Track &t = *track;
                const int version = b.avio_r8();
                b.avio_skip(3);
                if (!std::memcmp(type, "tkhd", 4)) {
                    b.avio_skip(version == 1 ? 16 : 8);
                    t.track_id = b.avio_rb32();
                } else if (!std::memcmp(type, "mdhd", 4)) {
                    b.avio_skip(version == 1 ? 16 : 8);
                    t.timescale = b.avio_rb32();
                } else if (!std::memcmp(type, "hdlr", 4)) {
                    b.avio_skip(4);
                    char ht[4] = {};
                    for (char &c : ht)
                        c = char(b.avio_r8());
                    if (!std::memcmp(ht, "vide", 4))
                        t.trak_type = 0;
                    else if (!std::memcmp(ht, "soun", 4))
                        t.trak_type = 1;
                } else if (!std::memcmp(type, "stsd", 4)) {
                    parseStsd(b, t);
                } else {
                    const uint32_t n = b.avio_rb32();
                    if (!std::memcmp(type, "stsz", 4)) {
                        t.stsz_const = n;
                        t.stsz_count = b.avio_rb32();
                        if (t.stsz_const == 0 && t.stsz_count <= b.remaining() / 4)
                            for (uint32_t i = 0; i < t.stsz_count; ++i)
                                t.stsz.push_back(b.avio_rb32());
                    } else {
                        const size_t per = !std::memcmp(type, "stts", 4) ? 8
                                           : !std::memcmp(type, "stsc", 4) ? 12
                                           : !std::memcmp(type, "co64", 4) ? 8 : 4;
                        if (n > b.remaining() / per)
                            return -1;
                        for (uint32_t i = 0; i < n; ++i) {
                            if (!std::memcmp(type, "stts", 4)) {
                                t.stts_count.push_back(b.avio_rb32());
                                t.stts_delta.push_back(b.avio_rb32());
                            } else if (!std::memcmp(type, "stss", 4)) {
                                t.stss.push_back(b.avio_rb32());
                            } else if (!std::memcmp(type, "stsc", 4)) {
                                t.stsc_first.push_back(b.avio_rb32());
                                t.stsc_n.push_back(b.avio_rb32());
                                b.avio_skip(4);
                            } else if (!std::memcmp(type, "co64", 4)) {
                                t.stco.push_back(b.avio_rb64());
                            } else {
                                t.stco.push_back(b.avio_rb32());
                            }
                        }
                        if (!std::memcmp(type, "stts", 4))
                            t.duration = stts_duration(t.stts_count, t.stts_delta, t.sample_count);
                    }
                }
            }
        }
        pos = body + payload;
        if (box.endsPastLimit())
            break;
    }
    return 0;
}

uint64_t mp4_demuxer::stts_duration(const std::vector<uint32_t> &counts, const std::vector<uint32_t> &deltas,
                                    uint64_t &samples)
{
    constexpr uint64_t kMinSamplesBeforeOutlier = 100;
    constexpr uint32_t kOutlierFactor = 10;
    samples = 0;
    uint64_t duration = 0;
    const size_t n = std::min(counts.size(), deltas.size());
    for (size_t i = 0; i < n; ++i) {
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

namespace {

uint32_t readDescrLen(fixbuffer<4> &b)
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

// The esds payload of an audio sample entry: AAC facts from its AudioSpecificConfig.
void parseEsds(fixbuffer<4> &b, size_t end, mp4_demuxer::Track &t)
{
    b.avio_skip(4);
    int tag = b.avio_r8();
    readDescrLen(b);
    if (tag == 0x03) {
        b.avio_skip(2);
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
    tag = b.avio_r8();
    readDescrLen(b);
    if (tag != 0x04)
        return;
    const int object = b.avio_r8();
    b.avio_skip(1 + 3 + 4);
    const uint32_t avgBitrate = b.avio_rb32();
    if (b.overrun())
        return;
    t.read_bit_rate = int(avgBitrate);
    const bool aac = object == 0x40 || object == 0x66 || object == 0x67 || object == 0x68;
    tag = b.avio_r8();
    const uint32_t len = readDescrLen(b);
    if (tag != 0x05 || object == 0x69 || object == 0x6B)
        return;
    // The decoder-specific bytes must lie inside the payload.
    if (len == 0 || len > (1u << 30) || b.overrun() || b.avio_tell() + len > end || len > b.remaining())
        return;
    if (!aac)
        return;
    t.codec_kind = 3;
    KvAudioSpecificConfig cfg;
    if (parse_audio_specific_config(b.current(), int(len), cfg) != 0)
        return;
    b.avio_skip(len);
    t.read_channels = cfg.channels;
    if (cfg.object_type == 29 && cfg.sampling_index <= 2)
        t.read_sample_rate = cfg.sampling_index == 0 ? 44100 : cfg.sampling_index == 1 ? 48000 : 32000;
    else if (cfg.ext_sample_rate)
        t.read_sample_rate = cfg.ext_sample_rate;
    else
        t.read_sample_rate = cfg.sample_rate;
    t.read_aac_profile = cfg.object_type - 1;
    t.read_freq_index = cfg.sampling_index;
    t.read_chan_config = cfg.chan_config;
}
} // namespace

void mp4_demuxer::parseStsd(fixbuffer<4> &b, Track &t)
{
    const uint32_t count = b.avio_rb32();
    for (uint32_t e = 0; e < count && !b.overrun(); ++e) {
        const size_t start = b.avio_tell();
        const uint32_t size = b.avio_rb32();
        char et[4];
        for (char &c : et)
            c = char(std::tolower(b.avio_r8()));
        if (size < 8 || b.overrun())
            break;
        const size_t end = std::min(start + size, start + b.remaining() + 8);
        if (size >= 16)
            b.avio_skip(8);
        const bool video = !std::memcmp(et, "avc1", 4) || !std::memcmp(et, "hvc1", 4) || !std::memcmp(et, "hev1", 4)
                           || !std::memcmp(et, "hevc", 4) || !std::memcmp(et, "mp4v", 4);
        if (video) {
            t.codec_kind = et[0] == 'a' ? 0 : et[0] == 'm' ? 2 : 1;
            b.avio_skip(16);
            t.read_width = int(b.avio_rb16());
            t.read_height = int(b.avio_rb16());
        } else if (!std::memcmp(et, "mp4a", 4) || !std::memcmp(et, "flac", 4)) {
            if (et[0] == 'f')
                t.codec_kind = 4;
            b.avio_skip(8);
            t.read_channels = int(b.avio_rb16());
            t.read_sample_size = int(b.avio_rb16());
            b.avio_skip(4);
            t.read_sample_rate = int(b.avio_rb32() >> 16);
            if (end > b.avio_tell() + 8) {
                const uint32_t csize = b.avio_rb32();
                char ct[4];
                for (char &c : ct)
                    c = char(std::tolower(b.avio_r8()));
                if (!std::memcmp(ct, "esds", 4) && csize >= 8)
                    parseEsds(b, std::min(end, b.avio_tell() + csize - 8), t);
            }
        }
        if (b.overrun())
            break;
        b.avio_skip(0);
        // next entry
        if (start + size <= b.avio_tell() || start + size > b.avio_tell() + b.remaining())
            break;
        b.avio_skip(start + size - b.avio_tell());
    }
}

int mp4_demuxer::parseFragmentBoxes(int64_t start, int64_t end, int depth)
{
    if (depth > kMaxDepth)
        return -1;
    int64_t pos = start;
    while (end - pos >= 8) {
        BoxHead box;
        const int hr = readBoxHead(file_, pos, end, box);
        if (hr <= 0)
            return hr;
        const char *type = box.type;
        const int64_t payload = box.payload;
        const int64_t body = box.body;
        if (!std::memcmp(type, "moof", 4)) {
            moof_pos_ = pos;
            implicit_offset_ = uint64_t(pos);
            const int rc = parseFragmentBoxes(body, body + payload, depth + 1);
            if (rc != 0)
                return rc;
        } else if (!std::memcmp(type, "traf", 4)) {
            const int rc = parseFragmentBoxes(body, body + payload, depth + 1);
            if (rc == 1) {
                // sample_count 0 ends this traf only
            } else if (rc != 0) {
                return rc;
            }
        } else if ((!std::memcmp(type, "tfhd", 4) || !std::memcmp(type, "tfdt", 4) || !std::memcmp(type, "trun", 4))
                   && payload > 0 && uint64_t(payload) <= kMaxTablePayload) {
            fixbuffer<4> b;
            if (!loadBody(file_, b, payload))
                return -1;
            const int version = b.avio_r8();
            const uint32_t flags = b.avio_rb24();
            if (!std::memcmp(type, "tfhd", 4)) {
                const uint32_t id = b.avio_rb32();
                const Trex *tr = nullptr;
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
                def_duration_ = (flags & 0x8) ? b.avio_rb32() : tr->duration;
                def_size_ = (flags & 0x10) ? b.avio_rb32() : tr->size;
                def_flags_ = (flags & 0x20) ? b.avio_rb32() : tr->flags;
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
                auto &list = isVideo ? vlist_ : alist_;
                uint64_t time = base_time_;
                uint64_t p = base_offset_ + uint64_t(int64_t(dataOffset));
                for (uint32_t i = 0; i < count && !b.overrun(); ++i) {
                    const uint32_t dur = (flags & 0x100) ? b.avio_rb32() : def_duration_;
                    const uint32_t sz = (flags & 0x200) ? b.avio_rb32() : def_size_;
                    uint32_t sf = (flags & 0x400) ? b.avio_rb32() : def_flags_;
                    if (i == 0 && hasFirst)
                        sf = firstFlags;
                    if (flags & 0x800)
                        b.avio_rb32();
                    const bool key = isVideo ? (sf & 0x01010000u) == 0 : true;
                    const bool discard = !list.empty() && list.back().time >= time;
                    // A sample outside the file is never handed out.
                    if (p + sz > uint64_t(file_size_))
                        return -1;
                    list.push_back({p, time, sz, key, discard});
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

int mp4_demuxer::parse_fmp4_file(int64_t start)
{
    for (const Trex &t : trex_) {
        if (audio_ && t.track_id == audio_->track_id)
            audio_trex_ = &t;
        if (video_ && t.track_id == video_->track_id)
            video_trex_ = &t;
    }
    if (!video_trex_)
        return -1;
    const int rc = parseFragmentBoxes(start, file_size_, 0);
    bool ok = rc == 0 && video_->codec_kind != -1 && video_->timescale && video_->read_width && video_->read_height
              && !vlist_.empty();
    if (ok && audio_)
        ok = audio_->codec_kind != -1 && audio_->timescale && audio_->read_sample_size && audio_->read_sample_rate
             && audio_->read_channels;
    if (!ok) {
        vlist_.clear();
        alist_.clear();
        return -1;
    }
    auto rescale = [](uint64_t v, uint32_t ts) { return uint64_t((unsigned __int128)v * 1000000 / ts); };
    for (auto &e : vlist_)
        e.time = rescale(e.time, video_->timescale);
    const uint64_t last = vlist_.back().time;
    frame_rate_ = last ? int(uint64_t(vlist_.size()) * 1000000 / last) : 0;
    if (audio_)
        for (auto &e : alist_)
            e.time = rescale(e.time, audio_->timescale);
    return 0;
}

int mp4_demuxer::readFragmentFrame(uint8_t *frame, int &size)
{
    const bool haveV = vcur_ < vlist_.size();
    const bool haveA = acur_ < alist_.size();
    if (!haveV && !haveA)
        return -1;
    const bool audio = haveA && (!haveV || alist_[acur_].pos < vlist_[vcur_].pos);
    KvFrameHead h{};
    std::memcpy(h.magic, "KvFm", 4);
    if (!audio) {
        const KvAVIndexEntry &e = vlist_[vcur_];
        const int kind = video_->codec_kind;
        const int encode = kind == 0 ? 2 : kind == 1 ? 8 : kind == 2 ? 4 : -1;
        if (encode < 0 || uint64_t(e.size) + 40 > uint64_t(size))
            return -1;
        if (file_.fseek(int64_t(e.pos), SEEK_SET) != 0 || (e.size && file_.read(frame + 40, e.size) != 1))
            return -1;
        if (encode != 4 && !kv_write_mp4_to_annexb(frame + 40, e.size))
            return -1;
        h.frame_type = e.key ? 'I' : 'P';
        h.encode_type = uint8_t(encode);
        h.FrameNo = uint32_t(vcur_);
        h.FrameSize = e.size;
        h.time_stamp = h.time_stamp2 = e.time;
        h.video.width = uint16_t(video_->read_width);
        h.video.height = uint16_t(video_->read_height);
        h.video.frame_rate = uint8_t(frame_rate_);
        std::memcpy(frame, &h, 40);
        size = int(40 + e.size);
        ++vcur_;
        return 0;
    }
    const KvAVIndexEntry &e = alist_[acur_];
    if (audio_->codec_kind != 3 || uint64_t(e.size) + 47 > uint64_t(size))
        return -1;
    uint8_t adts[7];
    if (!kv_put_adts_header(adts, audio_->read_aac_profile, audio_->read_freq_index, audio_->read_chan_config,
                            int(e.size) + 7))
        return -1;
    if (file_.fseek(int64_t(e.pos), SEEK_SET) != 0 || (e.size && file_.read(frame + 47, e.size) != 1))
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

bool mp4_demuxer::buildIndex(Track &t)
{
    const uint32_t count = t.stsz_count;
    if (count == 0 || (t.stsz_const == 0 && t.stsz.size() != count) || t.stsc_first.empty())
        return false;
    size_t a = 0;
    size_t entry = 0;
    for (size_t i = 0; i < t.stco.size() && a < count; ++i) {
        while (entry + 1 < t.stsc_first.size() && t.stsc_first[entry + 1] == i + 1)
            ++entry;
        uint64_t off = t.stco[i];
        for (uint32_t k = 0; k < t.stsc_n[entry] && a < count; ++k, ++a) {
            const uint32_t sz = t.stsz_const ? t.stsz_const : t.stsz[a];
            if (off + sz > uint64_t(file_size_))
                return false;
            t.read_index.push_back({off, sz});
            off += sz;
        }
    }
    return t.read_index.size() == count;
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
    const int w = walk(0, file_size_, nullptr, 0);
    if (w != 0)
        return -1;
    if (fmp4_ || !has_free_ || free_blocks_.empty()) {
        for (auto &t : tracks_) {
            if (t.trak_type == 0)
                video_ = &t;
            else if (t.trak_type == 1)
                audio_ = &t;
        }
        if (fmp4_ && video_) {
            if (parse_fmp4_file(moof_start_) != 0)
                return -1;
            open_ = true;
            return 0;
        }
        return has_free_ ? -1 : -2;
    }
    if (free_blocks_.empty())
        return -1;
    for (auto &t : tracks_) {
        if (t.trak_type == 0)
            video_ = &t;
        else if (t.trak_type == 1)
            audio_ = &t;
    }
    if (!video_)
        return -1;
    Track *both[2] = {video_, audio_};
    for (int k = 0; k < 2; ++k) {
        Track *t = both[k];
        if (!t)
            continue;
        for (size_t i = 0; i < free_ids_.size(); ++i)
            if (free_ids_[i] == t->track_id)
                t->records = std::move(free_blocks_[i]);
        // Every sample needs its head record; a file that lacks them is refused.
        if (!buildIndex(*t) || t->records.size() < t->read_index.size() * kRecordLen)
            return -1;
        for (size_t s = 0; s < t->read_index.size(); ++s)
            items_.push_back({t->read_index[s].offset, k, s});
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item &x, const Item &y) { return x.offset < y.offset; });
    size_t lastI = SIZE_MAX;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].track != 0)
            continue;
        const uint8_t *rec = video_->records.data() + items_[i].sample * kRecordLen;
        const auto *h = reinterpret_cast<const KvFrameHead *>(rec);
        if (h->frame_type == 'I')
            lastI = i;
        if (h->frame_type == 'I' || h->frame_type == 'V')
            keys_.push_back({h->time_stamp, i, lastI == SIZE_MAX ? i : lastI, false});
    }
    open_ = true;
    return 0;
}

int mp4_demuxer::handOut(size_t itemIdx, uint8_t *frame, int &size)
{
    const Item &it = items_[itemIdx];
    const Track &t = it.track == 0 ? *video_ : *audio_;
    const uint8_t *rec = t.records.data() + it.sample * kRecordLen;
    const auto *h = reinterpret_cast<const KvFrameHead *>(rec);
    const uint32_t sz = t.read_index[it.sample].size;
    const int capacity = size;
    size_t prefix = 40;
    if (it.track == 1) {
        if (h->encode_type == 10)
            prefix = 47;
        else if (rec[40] == 0 && rec[41] == 1 && (unsigned(rec[42]) | (unsigned(rec[43]) << 8)) == sz / 2)
            prefix = 44;
    }
    if (uint64_t(prefix) + sz > uint64_t(capacity))
        return -1;
    std::memcpy(frame, rec, prefix);
    if (file_.fseek(int64_t(t.read_index[it.sample].offset), SEEK_SET) != 0
        || (sz && file_.read(frame + prefix, sz) != 1))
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

int mp4_demuxer::ReadFrame(uint8_t *frame, int &size)
{
    if (open_ && fmp4_)
        return readFragmentFrame(frame, size);
    if (!open_ || cursor_ >= items_.size())
        return -1;
    const int rc = handOut(cursor_, frame, size);
    if (rc != 0)
        return rc;
    const bool video = items_[cursor_].track == 0;
    ++cursor_;
    if (video && pending_ != SIZE_MAX) {
        cursor_ = pending_;
        pending_ = SIZE_MAX;
    }
    return 0;
}

int mp4_demuxer::SeekByTime(uint64_t time_us)
{
    if (!open_)
        return -1;
    if (fmp4_) {
        for (size_t i = 0; i < vlist_.size(); ++i) {
            if (!vlist_[i].key || vlist_[i].time < time_us)
                continue;
            vcur_ = i;
            for (size_t a = 0; a < alist_.size(); ++a) {
                if (alist_[a].pos >= vlist_[i].pos) {
                    acur_ = a;
                    break;
                }
            }
            return 0;
        }
        return -1;
    }
    for (const KeyEntry &k : keys_) {
        if (k.excluded || k.time < time_us)
            continue;
        if (k.refItem == k.item) {
            cursor_ = k.item;
            pending_ = SIZE_MAX;
        } else {
            cursor_ = k.refItem;
            pending_ = k.item;
            mark_next_ = true;
        }
        return 0;
    }
    return -1;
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
                return SeekByTime(e.time);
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
        start_us = 0;
        end_us = vlist_.back().time;
        return 0;
    }
    if (!open_ || !video_ || video_->read_index.empty())
        return -1;
    const auto *first = reinterpret_cast<const KvFrameHead *>(video_->records.data());
    const auto *last = reinterpret_cast<const KvFrameHead *>(video_->records.data()
                                                             + (video_->read_index.size() - 1) * kRecordLen);
    start_us = first->time_stamp;
    end_us = last->time_stamp;
    if (video_->read_index.size() >= 2) {
        const auto *second = reinterpret_cast<const KvFrameHead *>(video_->records.data() + kRecordLen);
        if (second->frame_type == 'V') {
            start_us = second->time_stamp;
            if (!keys_.empty())
                keys_[0].excluded = true;
            mark_next_ = true;
        }
    }
    return 0;
}
