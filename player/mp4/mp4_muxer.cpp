#include "mp4_muxer.h"

#include "kv_extra_data.h"
#include "mp4_demuxer.h"
#include "../record/DiskSync.h"
#include "../record/G7xx.h"
#include "../record/KvFrameHead.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {
constexpr uint32_t kVideoTimescale = 90000;
constexpr int64_t kJumpLimitUs = 3000000;
constexpr int64_t kDefaultFrameUs = 40000;
constexpr int kMuxRecordLen = 48;
constexpr size_t kExtradataSize = 1024;
// Rounds of fitting the index behind fewer samples when the disk took less
// than it reported free.
constexpr int kIndexFitRounds = 8;
constexpr int64_t kDefaultBlock = 4096;

int g726RateIndex(int encode)
{
    switch (encode) {
    case 4: case 36: return 0;
    case 5: case 37: return 1;
    case 6: case 38: return 2;
    case 7: case 39: return 3;
    default: return -1;
    }
}

// Codec of an Annex B stream whose encode type does not name it: 1 H.264, 2 H.265, 0 unknown.
int sniffNalCodec(const uint8_t *data, size_t len)
{
    const uint8_t *end = data + len;
    const uint8_t *p = ff_avc_find_startcode(data, end);
    while (p < end) {
        while (p < end && *p == 0)
            ++p;
        if (p >= end)
            break;
        ++p;
        if (p >= end)
            break;
        const int h265 = (p[0] >> 1) & 0x3F;
        const int h264 = p[0] & 0x1F;
        if (h265 == 32 && (p[0] & 0x81) == 0)
            return 2;
        if (h264 == 7 && (p[0] & 0x80) == 0)
            return 1;
        p = ff_avc_find_startcode(p, end);
    }
    return 0;
}

int64_t toUnits(int64_t us, uint32_t timescale)
{
    return int64_t(double(us) / 1000000.0 * double(timescale));
}

} // namespace

mp4_muxer::mp4_muxer(const char *path)
{
    for (int i = 0; i < 4; ++i)
        g726_[i] = kv_g726_create(i);
    if (path)
        open(path);
}

mp4_muxer::~mp4_muxer()
{
    close();
    for (auto *s : g726_)
        kv_g726_destroy(s);
}

void mp4_muxer::set_clock(std::function<int64_t()> now_ms)
{
    kvrec::setFlushClock(std::move(now_ms));
}

int mp4_muxer::open(const char *path)
{
    close();
    path_ = path ? path : "";
    checkpointed_ = false;
    kept_ = false;
    return file_.open(path, false);
}

int mp4_muxer::ff_avc_parse_nal_units(const uint8_t *data, int size, mp4file &file, bool &ok)
{
    const uint8_t *end = data + size;
    const bool trailer = size >= 40 && std::memcmp(end - 40, "KvFm", 4) == 0;
    if (trailer)
        end -= 40;
    const uint8_t *nal = ff_avc_find_startcode(data, end);
    int total = 0;
    for (;;) {
        while (nal < end && *nal == 0)
            ++nal;
        if (nal >= end)
            break;
        ++nal; // the 01
        if (nal >= end)
            break;
        const uint8_t *next = ff_avc_find_startcode(nal, end);
        // The unit is the last when only zero bytes (and at most one final byte) follow.
        bool last = true;
        for (const uint8_t *q = next; q < end; ++q) {
            if (*q != 0 && q + 1 != end) {
                last = false;
                break;
            }
        }
        uint32_t length = uint32_t(next - nal);
        if (last && trailer)
            length = uint32_t(end + 40 - nal);
        uint8_t be[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
        if (file.write(be, 4) < 0 || file.write(nal, length) < 0)
            ok = false;
        total += 4 + int(length);
        if (last && trailer)
            break;
        nal = next;
    }
    return total;
}

int mp4_muxer::ff_avc_unparse_nal_units(uint8_t *dst, int size, mp4file &file)
{
    int total = 0;
    uint8_t be[4];
    if (file.read(be, 4) != 1)
        return -1;
    uint32_t len = (uint32_t(be[0]) << 24) | (uint32_t(be[1]) << 16) | (uint32_t(be[2]) << 8) | be[3];
    total += int(std::min<uint32_t>(len, 0x7fffffff)) + 4;
    while (total <= size && total > 0) {
        dst[0] = 0; dst[1] = 0; dst[2] = 0; dst[3] = 1;
        if (len && file.read(dst + 4, len) != 1)
            return -1;
        dst += 4 + len;
        if (total >= size)
            break;
        if (file.read(be, 4) != 1)
            return -1;
        len = (uint32_t(be[0]) << 24) | (uint32_t(be[1]) << 16) | (uint32_t(be[2]) << 8) | be[3];
        if (len > uint32_t(size))
            return size + 1;
        total += int(len) + 4;
    }
    return total;
}

void mp4_muxer::build_root_atom()
{
    if (root_)
        return;
    // ftyp and the mdat placeholder reach the file at once; the media data follow.
    root_ = new atom_basic(file_, nullptr);
    root_->add_child_atom(new atom_ftyp(file_, this));
    mdat_ = new atom_mdat(file_);
    root_->add_child_atom(mdat_);
    root_->write_to_file();
    // A file that cannot have its journal is written all the same.
    if (!path_.empty() && journal_.create(path_))
        journal_.add_header(mdat_->get_file_offset());
}

void mp4_muxer::add_trak(atom_trak *trak)
{
    if (!moov_) {
        moov_ = new atom_moov(file_);
        moov_->add_child_atom(new atom_mvhd(file_, this));
        root_->add_child_atom(moov_);
    }
    moov_->add_child_atom(trak);
    journal_track(trak);
}

void mp4_muxer::journal_track(const atom_trak *t)
{
    if (!journal_.active())
        return;
    mp4_journal_track j;
    j.kind = t->trak_type;
    j.codec = t->codec;
    j.timescale = t->timescale;
    const bool video = t->trak_type == kTrakVideo;
    j.a = video ? t->width : int(t->channels);
    j.b = video ? t->height : int(t->sample_bits);
    j.frame_rate = t->frame_rate;
    j.entry = video ? video_entry_kind() : 0;
    journal_.add_track(j);
}

void mp4_muxer::checkpoint()
{
    if (!journal_.active())
        return;
    const int64_t now = kvrec::flushClockMs();
    if (checkpointed_ && now - last_checkpoint_ms_ < kCheckpointMs)
        return;
    const bool first = !checkpointed_;
    checkpointed_ = true;
    last_checkpoint_ms_ = now;
    // The samples first: the journal names only samples that are in the file.
    if (file_.flush() != 0 || !journal_.flush())
        return;
    // The disk is asked to keep them from the second time on, so a file of
    // less than a second never waits for it.
    if (first)
        return;
    if (!media_sync_)
        media_sync_ = std::make_shared<kvrec::SyncHandle>(file_.fd());
    if (!journal_sync_)
        journal_sync_ = std::make_shared<kvrec::SyncHandle>(journal_.fd());
    kvrec::requestSync(media_sync_);
    kvrec::requestSync(journal_sync_);
}

void mp4_muxer::delete_tree()
{
    if (root_) {
        root_->delete_child_atom();
        delete root_;
    }
    root_ = nullptr;
    mdat_ = nullptr;
    moov_ = nullptr;
    atom_trak_video_ = nullptr;
    atom_trak_audio_ = nullptr;
}

int mp4_muxer::WriteFrame(void *frame, int &)
{
    if (!file_.is_open() || !frame)
        return -1;
    auto *head = static_cast<KvFrameHead *>(frame);
    const uint8_t *payload = static_cast<uint8_t *>(frame) + 40;
    int len = int(head->FrameSize);
    const uint8_t *rec = static_cast<uint8_t *>(frame);
    uint8_t convertedHead[40];

    if (head->frame_type == 'A') {
        const int rate = g726RateIndex(head->encode_type);
        if (rate >= 0) {
            const int block = head->AudioHead.PackLen;
            if (block <= 4 || block > len)
                return -1;
            const bool hdr = kvframe::hasAudioPackHeader(payload, size_t(block));
            pcm_buffer_.resize(size_t(len) * 8);
            size_t pcm = 0;
            for (int off = 0; off + block <= len; off += block) {
                const int skip = hdr ? int(kvframe::kAudioPackHeaderSize) : 0;
                const uint8_t *b = payload + off + skip;
                const int n = block - skip;
                const int samples = kv_g726_decode(g726_[rate], b, n,
                                                   reinterpret_cast<int16_t *>(pcm_buffer_.data() + pcm),
                                                   int((pcm_buffer_.size() - pcm) / 2));
                if (samples <= 0)
                    return -1;
                pcm += size_t(samples) * 2;
            }
            convert_buffer_.resize(pcm / 2 + 40);
            const int alaw = kv_g711_encode(0, reinterpret_cast<const int16_t *>(pcm_buffer_.data()), int(pcm / 2),
                                            convert_buffer_.data() + 40);
            if (alaw <= 0)
                return -1;
            std::memcpy(convertedHead, head, 40);
            auto *ch = reinterpret_cast<KvFrameHead *>(convertedHead);
            ch->encode_type = 1;
            ch->FrameSize = uint32_t(alaw);
            ch->AudioHead.PackLen = uint16_t(alaw);
            std::memcpy(convert_buffer_.data(), convertedHead, 40);
            head = reinterpret_cast<KvFrameHead *>(convert_buffer_.data());
            payload = convert_buffer_.data() + 40;
            len = alaw;
            rec = convert_buffer_.data();
        }
        if (!atom_trak_audio_) {
            atom_trak_audio_ = new atom_trak(file_, kTrakAudio, head->encode_type, head->AudioHead.sample_rate,
                                             head->AudioHead.channels ? head->AudioHead.channels : 1,
                                             head->AudioHead.bits_per_sample ? head->AudioHead.bits_per_sample : 16, this);
            build_root_atom();
            add_trak(atom_trak_audio_);
        }
        if (head->encode_type != 10 && head->encode_type != 200) {
            // The sample holds bare sound, which other players decode: the
            // header of every pack stays out (the reader puts them back by
            // the frame head's pack length). A frame of several packs kept
            // them inside, and ffmpeg played their bytes as sound.
            const size_t packLen = head->AudioHead.PackLen;
            const size_t packs = kvframe::headedPacks(payload, size_t(len), packLen);
            if (packs > 1) {
                const size_t bare = packLen - kvframe::kAudioPackHeaderSize;
                bare_sound_.resize(packs * bare);
                for (size_t i = 0; i < packs; ++i)
                    std::memcpy(bare_sound_.data() + i * bare, payload + i * packLen + kvframe::kAudioPackHeaderSize,
                                bare);
                payload = bare_sound_.data();
                len = int(bare_sound_.size());
            } else if (kvframe::hasAudioPackHeader(payload, size_t(len))) {
                payload += kvframe::kAudioPackHeaderSize;
                len -= int(kvframe::kAudioPackHeaderSize);
            }
        }
    } else if (!atom_trak_video_) {
        atom_trak_video_ = new atom_trak(file_, kTrakVideo, head->encode_type, kVideoTimescale, head->video.width,
                                         head->video.height, this);
        atom_trak_video_->frame_rate = head->video.frame_rate;
        const int e = head->encode_type;
        is_h264_ = e == 1 || e == 2;
        is_h265_ = e == 7 || e == 8;
        is_mjpeg_ = e == 4 || e == 5;
        // Types 9 and 10 carry H.264 or H.265 without saying which: without
        // a look at the stream the track had no sample entry, and no other
        // player could decode the file.
        if (e == 9 || e == 10) {
            const int sniff = sniffNalCodec(payload, size_t(len));
            is_h264_ = sniff == 1;
            is_h265_ = sniff == 2;
        }
        build_root_atom();
        add_trak(atom_trak_video_);
    }
    if (first_head_saved_ && !format_changed_ && head->frame_type != 'A') {
        const auto *f = reinterpret_cast<const KvFrameHead *>(first_head_);
        if (f->encode_type != head->encode_type || f->video.width != head->video.width
            || f->video.height != head->video.height)
            format_changed_ = true;
    }
    if (!first_head_saved_) {
        std::memcpy(first_head_, head, 40);
        first_head_saved_ = true;
    }
    uint8_t record[kMuxRecordLen] = {};
    int rc;
    // The copy with the frame head behind it is needed only once the stream's
    // format changed: the buffer is made then, not for every file.
    if (head->frame_type != 'A' && format_changed_ && scratch_.empty())
        scratch_.resize(kvframe::kMaxFrameBuffer);
    if (head->frame_type != 'A' && format_changed_ && size_t(len) + 80 <= scratch_.size()) {
        std::memcpy(scratch_.data(), head, 40);
        reinterpret_cast<KvFrameHead *>(scratch_.data())->FrameSize = uint32_t(len + 40);
        std::memcpy(scratch_.data() + 40, payload, size_t(len));
        std::memcpy(scratch_.data() + 40 + len, head, 40);
        std::memcpy(record, scratch_.data(), 40);
        std::memcpy(record + 40, scratch_.data() + 40, size_t(std::min(len, 8)));
        rc = write_sample(scratch_.data() + 40, len + 40, record, head->time_stamp, head->frame_type,
                          head->encode_type);
    } else {
        std::memcpy(record, rec, 40);
        std::memcpy(record + 40, rec + 40, size_t(std::min<uint32_t>(reinterpret_cast<const KvFrameHead *>(rec)->FrameSize, 8)));
        rc = write_sample(payload, len, record, head->time_stamp, head->frame_type, head->encode_type);
    }
    checkpoint();
    return rc;
}

int mp4_muxer::write_sample(const uint8_t *data, int len, const uint8_t *record, uint64_t time, int type, int codec)
{
    const int64_t position = file_.ftell();
    bool ok = true;
    atom_trak *trak;
    uint32_t written;
    if (type != 'A') {
        trak = atom_trak_video_;
        int w = 0;
        if (kvframe::isVideoNalCodec(codec))
            w = ff_avc_parse_nal_units(data, len, file_, ok);
        if (w == 0) {
            // No start code (or not a NAL codec): the bytes go in unchanged,
            // so the sample table always matches the media data.
            if (file_.write(data, size_t(len)) < 0)
                ok = false;
            w = len;
        }
        written = uint32_t(w);
        if (trak->extradata.empty() && type == 'I' && kvframe::isVideoNalCodec(codec)) {
            trak->extradata.assign(kExtradataSize, 0);
            std::memcpy(trak->extradata.data(), data, std::min<size_t>(kExtradataSize, size_t(len)));
            journal_.add_extradata(trak->trak_type, trak->extradata);
        }
    } else {
        trak = atom_trak_audio_;
        if (trak->extradata.empty() && codec == 10) {
            trak->extradata.assign(kExtradataSize, 0);
            std::memcpy(trak->extradata.data(), data, std::min<size_t>(kExtradataSize, size_t(len)));
            journal_.add_extradata(trak->trak_type, trak->extradata);
        }
        if (codec == 10 && len >= 7 && data[0] == 0xFF && (data[1] & 0xF0) == 0xF0) {
            data += 7;
            len -= 7;
        }
        if (file_.write(data, size_t(len)) < 0)
            ok = false;
        written = uint32_t(len);
    }
    const bool key = type == 'I' || type == 'A';
    trak->update_samle_info(uint64_t(position), written, key, time, 0);
    trak->extra_data.insert(trak->extra_data.end(), record, record + kMuxRecordLen);
    if (journal_.active()) {
        mp4_journal_sample j;
        j.kind = trak->trak_type;
        j.position = uint64_t(position);
        j.size = written;
        j.key = key;
        j.time_us = time;
        std::memcpy(j.record, record, kMuxRecordLen);
        journal_.add_sample(j);
    }
    return ok && !file_.failed() ? 0 : -1;
}

namespace {
// Each sample lasts until the next one starts; the last sample gets the
// interval before it (or one frame time when it is alone). No sample lasts
// 0: a time that repeats or goes back (a device's clock set back, a frame
// sent twice) takes the previous sample's duration, or one frame time at the
// start, so that no two samples of the file share a time and the file's
// times keep rising. Samples that share one time and then move forward (a
// clock of whole seconds stamps 25 pictures alike) last the stream's usual
// interval each, the last of them what is left of the step to the next time
// (a hole behind them, or, for a frame sent twice, nothing: then the rule
// above): each lasting the step, a second of such a stream lasted 25, and
// the sound ran ahead of the pictures.
void finishDurations(atom_trak &t, int64_t frameUs)
{
    const size_t n = t.samples.size();
    const int64_t oneFrame = std::max<int64_t>(1, toUnits(frameUs > 0 ? frameUs : kDefaultFrameUs, t.timescale));
    std::vector<kvframe::FrameRun> runs;
    for (const sample_entry &e : t.samples) {
        if (!runs.empty() && runs.back().time_us == e.time_us)
            ++runs.back().frames;
        else
            runs.push_back({e.time_us, 1});
    }
    const double usual = kvframe::rateOfRuns(runs.data(), runs.size()).middle_gap_us;
    int64_t prev = -1;
    t.duration = 0;
    auto keep = [&](size_t i, int64_t d) {
        if (d <= 0)
            d = prev > 0 ? prev : oneFrame;
        t.samples[i].duration = d;
        prev = d;
        t.duration += d;
    };
    for (size_t i = 0; i < n;) {
        const uint64_t time = t.samples[i].time_us;
        size_t end = i + 1;
        while (end < n && t.samples[end].time_us == time)
            ++end;
        const size_t k = end - i;
        const int64_t step = end < n ? int64_t(t.samples[end].time_us) - int64_t(time) : 0;
        if (k > 1 && step > 0 && step <= kJumpLimitUs) {
            const double each = usual > 0 ? usual : double(step) / double(k);
            // Durations from the times they reach, so that they add up to the step.
            int64_t reached = 0;
            for (size_t m = 1; m < k; ++m) {
                const int64_t at = toUnits(int64_t(each * double(m)), t.timescale);
                keep(i + m - 1, at - reached);
                reached = at;
            }
            keep(end - 1, toUnits(step, t.timescale) - reached);
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            if (i + 1 < n) {
                int64_t gap = int64_t(t.samples[i + 1].time_us) - int64_t(t.samples[i].time_us);
                if (gap > kJumpLimitUs || gap < -kJumpLimitUs)
                    gap = kDefaultFrameUs;
                keep(i, toUnits(gap, t.timescale));
            } else {
                keep(i, 0);
            }
        }
    }
}

} // namespace

int mp4_muxer::video_entry_kind() const
{
    if (is_h264_)
        return 1;
    if (is_h265_)
        return 2;
    if (is_mjpeg_)
        return 3;
    return 0;
}

void mp4_muxer::prepare_index()
{
    atom_trak *tracks[2] = {atom_trak_video_, atom_trak_audio_};
    for (atom_trak *t : tracks) {
        if (!t || t->samples.empty())
            continue;
        int64_t lastUs = kDefaultFrameUs;
        if (t->trak_type == kTrakVideo && t->frame_rate > 0)
            lastUs = 1000000 / t->frame_rate;
        if (t->trak_type == kTrakAudio) {
            // One byte per sample per channel for G.711; others keep the frame interval.
            lastUs = 0;
            if ((t->codec == 1 || t->codec == 2) && t->timescale)
                lastUs = int64_t(t->samples.back().size) / int64_t(t->channels) * 1000000 / int64_t(t->timescale);
        }
        finishDurations(*t, lastUs);
        // Chunks are built anew: a full disk may have cut the sample list.
        for (sample_entry &e : t->samples) {
            e.chunk_samples = 1;
            e.chunk_number = 0;
        }
        t->chunk_count = 0;
        t->build_chunks_write();
        t->build_atoms();
    }
}

uint64_t mp4_muxer::index_bytes()
{
    uint64_t bytes = 0;
    if (root_ && moov_) {
        root_->write();
        root_->update_size();
        bytes += moov_->get_size();
    }
    bytes += 16;
    for (atom_trak *t : {atom_trak_video_, atom_trak_audio_})
        if (t)
            bytes += 24 + t->extra_data.size();
    return bytes;
}

bool mp4_muxer::write_moov()
{
    if (!root_ || !moov_)
        return true;
    root_->write();
    root_->update_size();
    root_->write_to_file();
    return !file_.failed();
}

bool mp4_muxer::keep_written_part(int64_t cap)
{
    const int64_t onDisk = file_.abandon_unwritten();
    if (onDisk < 0 || !mdat_)
        return true;
    size_t before = 0;
    for (atom_trak *t : {atom_trak_video_, atom_trak_audio_})
        if (t)
            before += t->samples.size();
    // What the file may take in the end, in whole blocks: its blocks now and
    // the free ones, less one for the file system's own bookkeeping.
    const int64_t reported = file_.block_size();
    const int64_t block = reported > 0 ? reported : 4096;
    const auto blocks = [block](int64_t bytes) { return (bytes + block - 1) / block * block; };
    int64_t budget = blocks(onDisk) + std::max<int64_t>(file_.free_space(), 0) - block;
    if (cap >= 0)
        budget = std::min(budget, cap);
    atom_trak *tracks[2] = {atom_trak_video_, atom_trak_audio_};
    // The media data begin behind the free box and the mdat header.
    const uint64_t dataStart = mdat_->get_file_offset() + 16;
    int64_t limit = onDisk;
    uint64_t cut = dataStart;
    for (int round = 0; round < 64; ++round) {
        // Keeps the samples that lie whole below the limit (a prefix of each track).
        cut = dataStart;
        for (atom_trak *t : tracks) {
            if (!t)
                continue;
            size_t kept = 0;
            while (kept < t->samples.size() && int64_t(t->samples[kept].position + t->samples[kept].size) <= limit)
                ++kept;
            t->samples.resize(kept);
            t->extra_data.resize(std::min(t->extra_data.size(), kept * size_t(kMuxRecordLen)));
            t->total_bytes = 0;
            t->has_keyframes = 0;
            for (const sample_entry &e : t->samples) {
                t->total_bytes += e.size;
                if (e.flags == 1)
                    ++t->has_keyframes;
                cut = std::max<uint64_t>(cut, e.position + e.size);
            }
        }
        prepare_index();
        const int64_t need = blocks(int64_t(cut) + int64_t(index_bytes()));
        if (need <= budget || cut == dataStart)
            break;
        limit = int64_t(cut) - (need - budget);
    }
    size_t after = 0;
    for (atom_trak *t : tracks)
        if (t)
            after += t->samples.size();
    // Without a whole sample the file is left empty: nothing to play.
    empty_ = after == 0;
    file_.truncate(empty_ ? 0 : int64_t(cut));
    return after < before;
}

bool mp4_muxer::write_free_tag()
{
    atom_trak *tracks[2] = {atom_trak_video_, atom_trak_audio_};
    uint32_t n = 0;
    uint64_t total = 16;
    for (atom_trak *t : tracks) {
        if (t && !t->extra_data.empty()) {
            ++n;
            total += 24 + t->extra_data.size();
        }
    }
    if (n == 0 || total > 0xFFFFFFFFull)
        return true;
    fixbuffer<24> b;
    b.avio_wb32(uint32_t(total));
    b.ffio_wfourcc("free");
    b.avio_wb32(n);
    b.avio_wb32(0);
    if (file_.write(b.data(), size_t(b.length())) < 0)
        return false;
    for (atom_trak *t : tracks) {
        if (!t || t->extra_data.empty())
            continue;
        fixbuffer<24> e;
        e.avio_wb32(t->track_id);
        e.avio_wb32(uint32_t(t->samples.size()));
        e.avio_wb32(uint32_t(t->extra_data.size()));
        e.avio_wb32(0);
        e.avio_wb64(uint64_t(file_.ftell()));
        if (file_.write(e.data(), size_t(e.length())) < 0
            || file_.write(t->extra_data.data(), t->extra_data.size()) < 0)
            return false;
    }
    return true;
}

bool mp4_muxer::finish_in_place()
{
    prepare_index();
    if (file_.flush() != 0)
        return false;
    const int64_t mediaEnd = file_.ftell();
    uint64_t total = 0;
    for (atom_trak *t : {atom_trak_video_, atom_trak_audio_})
        if (t)
            total += t->total_bytes;
    if (write_moov() && mdat_->update_file_size(total) && write_free_tag() && file_.flush() == 0)
        return true;
    // The samples the journal names stay in the file, whole, for a try on a
    // disk that has room for their index: dropping some to make room would
    // lose what a later try keeps.
    file_.abandon_unwritten();
    file_.truncate(mediaEnd);
    return false;
}

bool mp4_muxer::finish_file()
{
    if (recovering_)
        return finish_in_place();
    // The media data go out first; when they did not all fit, or the index
    // would not fit behind them, the file keeps what fits whole.
    prepare_index();
    bool lost = file_.flush() != 0;
    const int64_t space = file_.free_space();
    if (lost || (space >= 0 && space < int64_t(index_bytes()) + std::max<int64_t>(file_.block_size(), kDefaultBlock)))
        lost = keep_written_part() || lost;
    const int64_t reported = file_.block_size();
    const int64_t block = reported > 0 ? reported : kDefaultBlock;
    for (int round = 0;; ++round) {
        if (empty_)
            return false;
        const int64_t mediaEnd = file_.ftell();
        uint64_t total = 0;
        for (atom_trak *t : {atom_trak_video_, atom_trak_audio_})
            if (t)
                total += t->total_bytes;
        // moov, then the mdat size (known only now), then the free tag with
        // every sample's head: a file without the tag loses its frames' times.
        if (write_moov() && mdat_->update_file_size(total) && write_free_tag() && file_.flush() == 0)
            return !lost;
        if (round == kIndexFitRounds)
            return false;
        // The file system took less than it said it had free (its own
        // bookkeeping, a size limit): the index goes behind fewer samples,
        // within what the file could reach.
        lost = true;
        const int64_t reached = file_.abandon_unwritten();
        file_.truncate(mediaEnd);
        if (moov_)
            moov_->clear_written();
        keep_written_part(reached < 0 ? -1 : std::max<int64_t>(0, reached - round * block));
    }
}

bool mp4_muxer::kept_range(uint64_t &first_us, uint64_t &last_us) const
{
    if (!kept_)
        return false;
    first_us = kept_first_us_;
    last_us = kept_last_us_;
    return true;
}

int mp4_muxer::close()
{
    if (!file_.is_open()) {
        delete_tree();
        return 0;
    }
    bool ok = true;
    kept_ = false;
    if (root_) {
        ok = finish_file();
        for (atom_trak *t : {atom_trak_video_, atom_trak_audio_}) {
            if (empty_ || !t || t->samples.empty())
                continue;
            const uint64_t first = t->samples.front().time_us;
            const uint64_t last = t->samples.back().time_us;
            kept_first_us_ = kept_ ? std::min(kept_first_us_, first) : first;
            kept_last_us_ = kept_ ? std::max(kept_last_us_, last) : last;
            kept_ = true;
        }
    }
    empty_ = false;
    // A recording long enough to have been synced is on disk before its
    // journal goes: a power loss right after the close still finds the one or the other.
    if ((media_sync_ || (recovering_ && ok)) && file_.flush() == 0)
        ::fdatasync(file_.fd());
    const int rc = file_.close();
    // A file finished from its journal keeps the journal until it is whole.
    if (!recovering_ || (ok && rc == 0))
        journal_.remove();
    media_sync_.reset();
    journal_sync_.reset();
    delete_tree();
    next_trak_id_ = 1;
    is_h264_ = is_h265_ = is_mjpeg_ = false;
    return ok && rc == 0 ? 0 : -1;
}

int mp4_muxer::recover(const char *path, uint64_t *first_us, uint64_t *last_us)
{
    if (!path)
        return kRecoverFailed;
    const std::string journal = mp4_journal::path_for(path);
    mp4_journal_contents j;
    if (!mp4_journal::read(journal, j))
        return kNothingToRecover;
    // A writer stopped between its close and the journal's removal left a
    // finished file: it stays as it is.
    {
        ::mp4_demuxer finished;
        if (finished.open(path) == 0) {
            ::unlink(journal.c_str());
            return kNothingToRecover;
        }
    }
    mp4_muxer m;
    if (m.file_.open_existing(path) != 0)
        return kRecoverFailed;
    m.path_ = path;
    m.journal_.adopt(path);
    const int64_t size = m.file_.size();
    m.root_ = new atom_basic(m.file_, nullptr);
    for (const mp4_journal_track &t : j.tracks) {
        if (t.kind != kTrakVideo || m.atom_trak_video_)
            continue;
        m.is_h264_ = t.entry == 1;
        m.is_h265_ = t.entry == 2;
        m.is_mjpeg_ = t.entry == 3;
    }
    auto *ftyp = new atom_ftyp(m.file_, &m);
    ftyp->mark_written(0);
    m.root_->add_child_atom(ftyp);
    m.mdat_ = new atom_mdat(m.file_);
    m.mdat_->mark_written(j.mdat_offset);
    m.root_->add_child_atom(m.mdat_);
    for (const mp4_journal_track &t : j.tracks) {
        atom_trak *&slot = t.kind == kTrakVideo ? m.atom_trak_video_ : m.atom_trak_audio_;
        if ((t.kind != kTrakVideo && t.kind != kTrakAudio) || slot)
            continue;
        slot = new atom_trak(m.file_, t.kind, t.codec, t.timescale, t.a, t.b, &m);
        slot->frame_rate = t.frame_rate;
        slot->extradata = t.extradata;
        m.add_trak(slot);
    }
    // Each track keeps its samples up to the first that is not whole in the file.
    const uint64_t dataStart = j.mdat_offset + 16;
    bool ended[2] = {false, false};
    uint64_t cut = dataStart;
    for (const mp4_journal_sample &s : j.samples) {
        atom_trak *t = s.kind == kTrakVideo ? m.atom_trak_video_ : s.kind == kTrakAudio ? m.atom_trak_audio_ : nullptr;
        if (!t || ended[s.kind])
            continue;
        if (!j.has_header || s.position < dataStart || size < 0 || s.position + s.size > uint64_t(size)) {
            ended[s.kind] = true;
            continue;
        }
        t->update_samle_info(s.position, s.size, s.key, s.time_us, 0);
        t->extra_data.insert(t->extra_data.end(), s.record, s.record + kMuxRecordLen);
        cut = std::max<uint64_t>(cut, s.position + s.size);
    }
    const bool any = (m.atom_trak_video_ && !m.atom_trak_video_->samples.empty())
                     || (m.atom_trak_audio_ && !m.atom_trak_audio_->samples.empty());
    if (!any) {
        // Nothing whole reached the disk: the file is left as an empty one.
        m.file_.truncate(0);
        m.delete_tree();
        m.file_.close();
        m.journal_.remove();
        return kNothingKept;
    }
    m.file_.truncate(int64_t(cut));
    m.recovering_ = true;
    if (m.close() != 0)
        return kRecoverFailed;
    uint64_t first = 0;
    uint64_t last = 0;
    if (!m.kept_range(first, last))
        return kNothingKept;
    if (first_us)
        *first_us = first;
    if (last_us)
        *last_us = last;
    return kRecovered;
}
