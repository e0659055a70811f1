#include "KvMP4GeneralReader.h"

#include "kv_extra_data.h"
#include "../record/FrameTurns.h"
#include "../record/GeneralReaderCodecs.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
const char *kTag = "Kv_MP4";

bool validTimeBase(const AVRational &tb) { return tb.num > 0 && tb.den > 0; }

// Ticks to whole milliseconds, exactly: a whole number of ticks per
// millisecond was off by several percent for common time bases (12800 ticks a
// second made every time 6 % late) and refused bases under 1000 ticks a second.
// INT64_MIN when the result does not fit.
int64_t ticksToMs(int64_t ticks, const AVRational &tb)
{
    return av_rescale_q_rnd(ticks, tb, AVRational{1, 1000}, AV_ROUND_DOWN);
}
} // namespace

namespace kv_mp4 {

bool demuxer::open(const char *path)
{
    if (opened_) {
        std::printf("[%s], L:%d again open\n", kTag, 443);
        return false;
    }
    opened_ = true;
    path_ = path ? path : "";
    failed_ = false;
    if (!demuxer_init()) {
        stop();
        return false;
    }
    return true;
}

void demuxer::stop()
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 506);
        return;
    }
    if (ctx_)
        avformat_close_input(&ctx_);
    if (pkt_)
        av_packet_free(&pkt_);
    opened_ = false;
    video_index_ = audio_index_ = -1;
    video_frames_ = audio_frames_ = 0;
    start_ms_ = duration_ms_ = 0;
    hide_before_us_ = 0;
}

bool demuxer::demuxer_init()
{
    if (avformat_open_input(&ctx_, path_.c_str(), nullptr, nullptr) < 0) {
        std::printf("[%s], L:%d Could not open input file\n", kTag, 375);
        return false;
    }
    if (avformat_find_stream_info(ctx_, nullptr) < 0) {
        std::printf("[%s], L:%d Failed to retrieve input stream information\n", kTag, 380);
        return false;
    }
    const kv_general::Streams chosen = kv_general::chooseStreams(ctx_);
    video_index_ = chosen.video;
    audio_index_ = chosen.audio;
    av_dump_format(ctx_, 0, path_.c_str(), 0);
    if (video_index_ < 0) {
        kv_general::playsVideo(0, path_.c_str(), -1, nullptr, {kTag, 392, 398, 386});
        return false;
    }
    const AVStream *vs = ctx_->streams[video_index_];
    // Streams with time bases coarser than a millisecond cannot be timed here.
    if (!validTimeBase(vs->time_base))
        return false;
    // Another writer's times need not start at 0 (a clip cut from a
    // camera's stream keeps the stream's times, a writer may be told an
    // offset): the file starts at its first picture's time, which its
    // pictures, its range and its seeks share.
    const int64_t first = vs->start_time != AV_NOPTS_VALUE && vs->start_time > 0 ? ticksToMs(vs->start_time, vs->time_base)
                                                                               : 0;
    start_ms_ = first > 0 ? first : 0;
    // The range is what lies on disk: the video's own duration, unless the
    // file holds less than its index promises (cut short) or states none
    // (Matroska named .mp4), when it ends with the last whole picture in
    // the file. Taken from the index alone, a move into the missing half
    // was answered and showed nothing; taken as 0, every move was refused.
    int64_t endTicks = 0;
    int64_t ms = 0;
    if (kv_general::picturesEndOnDisk(ctx_, path_.c_str(), video_index_, endTicks))
        ms = ticksToMs(endTicks, vs->time_base) - start_ms_;
    else if (vs->duration > 0)
        ms = ticksToMs(vs->duration, vs->time_base);
    else if (ctx_->duration > 0)
        ms = ctx_->duration / 1000;
    duration_ms_ = ms > 0 ? ms : 0;
    if (audio_index_ >= 0) {
        const AVCodecParameters *a = ctx_->streams[audio_index_]->codecpar;
        // Sound the player cannot decode is left out (handed on under
        // another codec's number it reached the AAC decoder as noise).
        audio_encode_ = kv_general::audioEncodeType(a->codec_id);
        channels_ = a->ch_layout.nb_channels;
        sample_rate_ = a->sample_rate;
        if (!validTimeBase(ctx_->streams[audio_index_]->time_base) || audio_encode_ == kv_general::kNoSound
            || channels_ <= 0)
            audio_index_ = -1;
    }
    const AVCodecParameters *v = vs->codecpar;
    // A codec the player cannot decode is refused: handed on under another
    // codec's number, the file opened and showed nothing. So is a file that
    // yields no picture (no key frame).
    video_encode_ = kv_general::videoEncodeType(v->codec_id);
    kv_general::FirstPicture picture;
    if (!kv_general::playsVideo(video_encode_, path_.c_str(), video_index_, v, {kTag, 392, 398, 386}, &picture))
        return false;
    // The range starts with the first picture that can be shown: a clip cut
    // from a stream may hold a minute of pictures before its first key frame
    // that no decoder shows.
    const int64_t shownFrom = picture.pts != AV_NOPTS_VALUE && picture.pts > 0 ? ticksToMs(picture.pts, vs->time_base) : 0;
    if (shownFrom > start_ms_) {
        duration_ms_ = std::max<int64_t>(0, start_ms_ + duration_ms_ - shownFrom);
        start_ms_ = shownFrom;
    }
    turns_ = kv_general::displayTurns(vs);
    const AVRational rate =
        vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    frame_us_ = rate.num > 0 && rate.den > 0 ? av_rescale(1000000, rate.den, rate.num) : 0;
    video_delay_ = std::max(0, v->video_delay);
    parameter_sets_ = v->codec_id == AV_CODEC_ID_H264 || v->codec_id == AV_CODEC_ID_HEVC
                          ? kv_annexb_parameter_sets(v->extradata, size_t(std::max(0, v->extradata_size)),
                                                     v->codec_id == AV_CODEC_ID_HEVC)
                          : std::vector<uint8_t>();
    width_ = v->width;
    height_ = v->height;
    pkt_ = av_packet_alloc();
    return pkt_ != nullptr;
}

bool demuxer::read_data(std::vector<uint8_t> &out)
{
    for (;;) {
        const int rc = av_read_frame(ctx_, pkt_);
        if (rc < 0) {
            // The end of the file, or a read that failed (an I/O error
            // libavformat may also give as its end, keeping it on the stream).
            if (rc != AVERROR_EOF || (ctx_->pb && ctx_->pb->error < 0))
                failed_ = true;
            return false;
        }
        struct Unref {
            AVPacket *p;
            ~Unref() { av_packet_unref(p); }
        } unref{pkt_};
        const int si = pkt_->stream_index;
        if (si != video_index_ && si != audio_index_)
            continue;
        const AVStream *st = ctx_->streams[si];
        const int64_t pts = pkt_->pts != AV_NOPTS_VALUE ? pkt_->pts : pkt_->dts;
        // A time stamp from the file beyond what microseconds can hold is the latest one.
        uint64_t time = 0;
        if (pts > 0) {
            const int64_t ms = ticksToMs(pts, st->time_base);
            if (ms < 0 || __builtin_mul_overflow(uint64_t(ms), uint64_t(1000), &time))
                time = UINT64_MAX;
        }
        // Frames the file's edit list leaves out (those before a cut, or
        // before the time 0 of a file that starts earlier) and those before
        // the time a seek asked for: a picture is decoded, for the pictures
        // that refer to it, but not shown; sound is not played.
        const bool discarded = (pkt_->flags & AV_PKT_FLAG_DISCARD) != 0 || (pts != AV_NOPTS_VALUE && pts < 0);
        const uint64_t duration_us = pkt_->duration > 0 ? uint64_t(std::max<int64_t>(
                                         0, av_rescale_q(pkt_->duration, st->time_base, AVRational{1, 1000000})))
                                                        : uint64_t(frame_us_);
        const bool beforeSeek = hide_before_us_ != 0
                                && (si == video_index_ ? time + duration_us <= hide_before_us_ : time < hide_before_us_);
        const bool hidden = discarded || beforeSeek;
        if (hidden && si == audio_index_)
            continue;
        const int size = pkt_->size;
        KvFrameHead h{};
        std::memcpy(h.magic, "KvFm", 4);
        h.time_stamp = time;
        h.time_stamp2 = time;
        if (si == video_index_) {
            const bool key = (pkt_->flags & AV_PKT_FLAG_KEY) != 0;
            ++video_frames_;
            h.frame_type = key ? 'I' : 'P';
            h.encode_type = uint8_t(video_encode_);
            h.FrameNo = video_frames_;
            h.FrameSize = uint32_t(size);
            h.video.width = uint16_t(width_);
            h.video.height = uint16_t(height_);
            h.video.frame_rate = 30;
            h.video.reserved = 78;
            h.video.vflags = 1;
            kvframe::setTurns(h, turns_);
            const uint8_t *data = pkt_->data;
            int dataLen = size;
            bool headAtEnd = false;
            if (size >= 40 && std::memcmp(data + size - 40, "KvFm", 4) == 0) {
                std::memcpy(&h, data + size - 40, 40);
                h.FrameSize = uint32_t(size - 40);
                h.time_stamp = h.time_stamp2 = time;
                headAtEnd = true;
            }
            out.resize(40 + size_t(dataLen));
            std::memcpy(out.data() + 40, data, size_t(dataLen));
            // A packet whose NAL lengths are damaged is passed over: the
            // file goes on, the decoder waiting for the next key frame (the
            // frame numbers show the gap). An empty record is the file's end.
            if (video_encode_ != 4 && !kv_write_mp4_to_annexb(out.data() + 40, size_t(dataLen))) {
                std::printf("[%s], L:%d video data error\n", kTag, 297);
                out.clear();
                continue;
            }
            if (headAtEnd)
                out.resize(out.size() - 40);
            // Without its parameter sets the decoder cannot start on the key
            // frame: the picture stayed black and the file ended at once.
            if (key && !parameter_sets_.empty() && video_encode_ != 4 &&
                !kv_carries_sequence_parameters(out.data() + 40, out.size() - 40, video_encode_ == 8)) {
                out.insert(out.begin() + 40, parameter_sets_.begin(), parameter_sets_.end());
                h.FrameSize += uint32_t(parameter_sets_.size());
            }
            if (hidden)
                h.flags |= kvframe::kReferenceOnlyFlag;
            std::memcpy(out.data(), &h, 40);
            return true;
        }
        ++audio_frames_;
        h.frame_type = 'A';
        h.encode_type = uint8_t(audio_encode_);
        h.FrameNo = audio_frames_;
        h.AudioHead.sample_rate = uint32_t(sample_rate_);
        h.AudioHead.channels = uint8_t(channels_);
        h.AudioHead.bits_per_sample = 16;
        if (audio_encode_ == 10) {
            uint8_t adts[7];
            // The index of the stream's own rate, not a fixed one.
            const int index = aac_sampling_frequency_index(sample_rate_);
            if (!kv_put_adts_header(adts, 1, index, channels_, size + 7))
                continue;
            h.FrameSize = uint32_t(size + 7);
            h.AudioHead.PackLen = uint16_t(size + 7);
            out.resize(47 + size_t(size));
            std::memcpy(out.data(), &h, 40);
            std::memcpy(out.data() + 40, adts, 7);
            std::memcpy(out.data() + 47, pkt_->data, size_t(size));
        } else {
            // G.711 and linear PCM, in packs behind their pack headers.
            out.assign(40, 0);
            const int align = audio_encode_ == 0 ? 2 * channels_ : channels_;
            const uint16_t packLen = kv_general::packSound(pkt_->data, size, align, out);
            if (packLen == 0)
                continue;
            h.FrameSize = uint32_t(out.size() - 40);
            h.AudioHead.PackLen = packLen;
            std::memcpy(out.data(), &h, 40);
        }
        return true;
    }
}

std::vector<uint8_t> demuxer::read_frame()
{
    std::vector<uint8_t> out;
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 455);
        return out;
    }
    read_data(out);
    return out;
}

bool demuxer::SeekByTime(uint64_t time_us)
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 491);
        return false;
    }
    // The picture at the asked time: the key frame at or before it is read
    // first, and the pictures between the two are decoded but not shown. A
    // time at or past the file's end has no picture: the reader stays.
    uint64_t start = 0;
    uint64_t end = 0;
    GetTimeRange(start, end);
    if (time_us >= end || time_us > uint64_t(INT64_MAX))
        return false;
    const uint64_t at = std::max(time_us, start);
    const AVRational tb = ctx_->streams[video_index_]->time_base;
    // Key frames are found by their decode times, which lie up to the
    // codec's reorder delay before the pictures' own: the search starts that
    // much earlier, so that it lands on a key frame shown at or before the time.
    const int64_t delay_us = int64_t(video_delay_) * frame_us_;
    int64_t target = av_rescale_q_rnd(int64_t(at) - delay_us, AVRational{1, 1000000}, tb, AV_ROUND_DOWN);
    const int64_t atTicks = av_rescale_q_rnd(int64_t(at), AVRational{1, 1000000}, tb, AV_ROUND_DOWN);
    // A key frame shown after the time (an open group's: the pictures shown
    // before it in the group it opens need the group before, and a seek by
    // decode times lands on it) is passed over for the one before it, until
    // the key frame landed on is shown at or before the time.
    constexpr int kKeyFramesBack = 8;
    int64_t previous = AV_NOPTS_VALUE;
    for (int back = 0;; ++back) {
        if (av_seek_frame(ctx_, video_index_, target, AVSEEK_FLAG_BACKWARD) < 0
            && av_seek_frame(ctx_, video_index_, target, 0) < 0)
            return false;
        const int64_t landedDts = back < kKeyFramesBack ? keyLandedOnShownAfter(atTicks) : AV_NOPTS_VALUE;
        // None before it (the file's first key frame): it stays.
        if (landedDts == AV_NOPTS_VALUE || landedDts == previous)
            break;
        previous = landedDts;
        target = landedDts - 1;
    }
    // The look at the key frame read past it: back to it.
    if (av_seek_frame(ctx_, video_index_, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(ctx_, video_index_, target, 0) < 0)
        return false;
    hide_before_us_ = at;
    return true;
}

int64_t demuxer::keyLandedOnShownAfter(int64_t atTicks)
{
    // The first video packet where the reader stands; the reader is moved
    // back there by the caller's next seek.
    while (av_read_frame(ctx_, pkt_) >= 0) {
        struct Unref {
            AVPacket *p;
            ~Unref() { av_packet_unref(p); }
        } unref{pkt_};
        if (pkt_->stream_index != video_index_)
            continue;
        const bool later = (pkt_->flags & AV_PKT_FLAG_KEY) && pkt_->pts != AV_NOPTS_VALUE && pkt_->pts > atTicks
                           && pkt_->dts != AV_NOPTS_VALUE;
        return later ? pkt_->dts : AV_NOPTS_VALUE;
    }
    return AV_NOPTS_VALUE;
}

bool demuxer::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 476);
        return false;
    }
    // A time beyond what microseconds can hold is the latest one, as for the frames.
    uint64_t start = 0;
    uint64_t end = 0;
    if (__builtin_mul_overflow(uint64_t(start_ms_), uint64_t(1000), &start))
        start = UINT64_MAX;
    if (__builtin_add_overflow(start, uint64_t(duration_ms_) * 1000, &end))
        end = UINT64_MAX;
    start_us = start;
    end_us = end;
    return true;
}

int mp4_demuxer::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (!ffmpeg_load::s_ffmpeg_init_success)
        return -1;
    if (!d_.GetTimeRange(start_us, end_us))
        return -1;
    return start_us == end_us ? -1 : 0;
}

} // namespace kv_mp4
