#include "KvAVIGeneralReader.h"

#include "FrameTurns.h"
#include "GeneralReaderCodecs.h"
#include "../mp4/kv_extra_data.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
const char *kTag = "Kv_AVI";
// Video frames looked at ahead of, and behind, the one handed out to place
// it in presentation order: more than a codec lets a picture move (H.264
// and H.265 reorder at most 16).
constexpr size_t kOrderWindow = 20;
} // namespace

namespace kv_avi {

bool demuxer::open(const char *path)
{
    if (opened_) {
        std::printf("[%s], L:%d again open\n", kTag, 261);
        return false;
    }
    path_ = path ? path : "";
    failed_ = false;
    opened_ = true;
    if (!demuxer_init()) {
        stop();
        return false;
    }
    return true;
}

bool demuxer::demuxer_init()
{
    if (avformat_open_input(&ctx_, path_.c_str(), nullptr, nullptr) < 0) {
        std::printf("[%s], L:%d Could not open input file\n", kTag, 197);
        return false;
    }
    if (avformat_find_stream_info(ctx_, nullptr) < 0 && !reopen_with_later_parameters()) {
        std::printf("[%s], L:%d Failed to retrieve input stream information\n", kTag, 202);
        return false;
    }
    const kv_general::Streams chosen = kv_general::chooseStreams(ctx_);
    video_index_ = chosen.video;
    audio_index_ = chosen.audio;
    av_dump_format(ctx_, 0, path_.c_str(), 0);
    if (video_index_ < 0) {
        kv_general::playsVideo(0, path_.c_str(), -1, nullptr, {kTag, 213, 219, 207});
        return false;
    }
    duration_us_ = ctx_->duration > 0 ? uint64_t(ctx_->duration) : 0;
    if (audio_index_ >= 0) {
        const AVCodecParameters *a = ctx_->streams[audio_index_]->codecpar;
        // Sound the player cannot decode is left out (handed on under
        // another codec's number it reached the AAC decoder as noise).
        audio_codec_ = kv_general::audioEncodeType(a->codec_id);
        channels_ = a->ch_layout.nb_channels;
        sample_rate_ = a->sample_rate;
        if (audio_codec_ == kv_general::kNoSound || channels_ <= 0)
            audio_index_ = -1;
    }
    const AVCodecParameters *v = ctx_->streams[video_index_]->codecpar;
    // Each codec keeps its own number (MJPEG is not H.265), and one the
    // player cannot decode is refused: handed on under another codec's
    // number, the file opened and showed nothing. So is a file that yields
    // no picture (no key frame).
    video_codec_ = kv_general::videoEncodeType(v->codec_id);
    kv_general::FirstPicture picture;
    if (!kv_general::playsVideo(video_codec_, path_.c_str(), video_index_, v, {kTag, 213, 219, 207}, &picture))
        return false;
    turns_ = kv_general::displayTurns(ctx_->streams[video_index_]);
    width_ = v->width;
    height_ = v->height;
    // The range is the pictures' own: the container's duration also counts
    // sound that runs on after the last picture.
    const AVStream *vs = ctx_->streams[video_index_];
    if (vs->duration > 0 && vs->time_base.num > 0 && vs->time_base.den > 0)
        duration_us_ = uint64_t(av_rescale_q(vs->duration, vs->time_base, AVRational{1, 1000000}));
    // A stream copied from MP4 (ffmpeg -c copy) keeps its NAL units behind
    // length fields and its parameter sets in the stream header, and a
    // writer given a global header keeps them there alone too; the decoder
    // takes start codes, with the parameter sets at a key frame.
    const bool nal = v->codec_id == AV_CODEC_ID_H264 || v->codec_id == AV_CODEC_ID_HEVC;
    length_prefixed_ = nal && v->extradata_size > 0 && v->extradata[0] == 1;
    parameter_sets_ = nal ? kv_annexb_parameter_sets(v->extradata, size_t(std::max(0, v->extradata_size)),
                                                     v->codec_id == AV_CODEC_ID_HEVC)
                          : std::vector<uint8_t>();
    // The range starts with the first picture that can be shown, that of
    // the key frame it is decoded from: a clip cut from a stream may hold a
    // minute of pictures before its first key frame that no decoder shows.
    const AVRational rate = vs->r_frame_rate;
    start_us_ = 0;
    if (picture.keyDts != AV_NOPTS_VALUE && picture.keyDts > 0 && vs->time_base.num > 0 && vs->time_base.den > 0
        && rate.num > 0 && rate.den > 0)
        start_us_ = std::min(duration_us_,
                             place_us(av_rescale_q_rnd(picture.keyDts, vs->time_base, av_inv_q(rate), AV_ROUND_NEAR_INF)));
    pkt_ = av_packet_alloc();
    reset_order();
    return pkt_ != nullptr;
}

bool demuxer::reopen_with_later_parameters()
{
    // The stream's parameters (an H.264 or H.265 stream's parameter sets)
    // are taken from its first key frame: when that one is damaged, libavformat
    // gives up on the whole file. Another writer's file often carries them
    // again at every key frame: the next one that does gives them, and the
    // file is opened again knowing them (its damaged frames are played around).
    const int vi = kv_general::chooseStreams(ctx_).video;
    if (vi < 0 || ctx_->streams[vi]->codecpar->extradata_size > 0)
        return false;
    const AVBitStreamFilter *filter = av_bsf_get_by_name("extract_extradata");
    AVBSFContext *bsf = nullptr;
    if (!filter || av_bsf_alloc(filter, &bsf) < 0)
        return false;
    std::vector<uint8_t> found;
    AVPacket *pkt = av_packet_alloc();
    if (pkt && avcodec_parameters_copy(bsf->par_in, ctx_->streams[vi]->codecpar) >= 0 && av_bsf_init(bsf) >= 0) {
        // Up to the file's end, as the search for a first picture goes.
        while (found.empty() && av_read_frame(ctx_, pkt) >= 0) {
            const bool candidate = pkt->stream_index == vi && (pkt->flags & AV_PKT_FLAG_KEY);
            // The filter, like every part of libavcodec, reads into the
            // padding behind the packet: it is zeroed first.
            if (candidate && av_grow_packet(pkt, 0) >= 0 && av_bsf_send_packet(bsf, pkt) >= 0) {
                while (av_bsf_receive_packet(bsf, pkt) >= 0) {
                    size_t size = 0;
                    const uint8_t *data = av_packet_get_side_data(pkt, AV_PKT_DATA_NEW_EXTRADATA, &size);
                    if (data && size > 0 && found.empty())
                        found.assign(data, data + size);
                    av_packet_unref(pkt);
                }
            }
            av_packet_unref(pkt);
        }
    }
    av_packet_free(&pkt);
    av_bsf_free(&bsf);
    if (found.empty() || found.size() > size_t(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    avformat_close_input(&ctx_);
    if (avformat_open_input(&ctx_, path_.c_str(), nullptr, nullptr) < 0 || unsigned(vi) >= ctx_->nb_streams)
        return false;
    AVCodecParameters *par = ctx_->streams[vi]->codecpar;
    av_freep(&par->extradata);
    par->extradata = static_cast<uint8_t *>(av_mallocz(found.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return false;
    std::memcpy(par->extradata, found.data(), found.size());
    par->extradata_size = int(found.size());
    return avformat_find_stream_info(ctx_, nullptr) >= 0;
}

void demuxer::reset_order()
{
    ahead_.clear();
    shown_.clear();
    sequence_ = 0;
    highest_order_ = 0;
    next_index_ = 0;
    any_video_ = false;
    at_end_ = false;
    if (parser_)
        av_parser_close(parser_);
    parser_ = nullptr;
    avcodec_free_context(&parser_ctx_);
    if (!ctx_ || video_index_ < 0)
        return;
    // A parser starts afresh with each place in the file: the picture order
    // counts it gives depend on the frames it saw.
    const AVCodecParameters *v = ctx_->streams[video_index_]->codecpar;
    parser_ = av_parser_init(v->codec_id);
    parser_ctx_ = parser_ ? avcodec_alloc_context3(nullptr) : nullptr;
    if (parser_ && (!parser_ctx_ || avcodec_parameters_to_context(parser_ctx_, v) < 0)) {
        av_parser_close(parser_);
        parser_ = nullptr;
        avcodec_free_context(&parser_ctx_);
    }
    if (parser_)
        parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

std::pair<int64_t, int64_t> demuxer::order_of(const uint8_t *data, int size, bool key)
{
    // Without a parser (or for a codec without reordering) every picture is
    // shown in file order: the count stays 0 and each key frame starts a
    // coded sequence of its own.
    int64_t poc = 0;
    if (parser_ && parser_ctx_ && size > 0) {
        // The parser reads past the end of what it is given (a start-code
        // scan takes several bytes at a time): the frame goes in a copy with
        // the zeroed padding libavcodec requires behind every input, or a
        // damaged frame at the end of an allocation crashes the client.
        parse_in_.resize(size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE);
        std::memcpy(parse_in_.data(), data, size_t(size));
        std::memset(parse_in_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        uint8_t *out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser_, parser_ctx_, &out, &outSize, parse_in_.data(), size, AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        poc = parser_->output_picture_number;
    }
    // A key frame whose count does not go on from those before it (an IDR
    // picture starts again at 0) begins a sequence shown after all of theirs.
    if (key && any_video_ && poc <= highest_order_) {
        ++sequence_;
        highest_order_ = poc;
    }
    any_video_ = true;
    highest_order_ = std::max(highest_order_, poc);
    return {sequence_, poc};
}

void demuxer::stop()
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 318);
        return;
    }
    if (ctx_)
        avformat_close_input(&ctx_);
    if (pkt_)
        av_packet_free(&pkt_);
    opened_ = false;
    started_ = false;
    video_index_ = audio_index_ = -1;
    reset_order();
    video_count_ = audio_count_ = 0;
    hide_before_us_ = 0;
    hiding_ = false;
}

bool demuxer::read_packet()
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
        if (!started_) {
            if (si != video_index_ || pkt_->flags != AV_PKT_FLAG_KEY)
                continue;
            started_ = true;
        }
        Pending p;
        p.video = si == video_index_;
        const std::vector<uint8_t> packet(pkt_->data, pkt_->data + pkt_->size);
        if (!make_record(p, packet, (pkt_->flags & AV_PKT_FLAG_KEY) != 0, pkt_->dts))
            continue;
        ahead_.push_back(std::move(p));
        return true;
    }
}

bool demuxer::make_record(Pending &p, const std::vector<uint8_t> &packet, bool key, int64_t dts)
{
    KvFrameHead h{};
    std::memcpy(h.magic, "KvFm", 4);
    const int size = int(packet.size());
    const uint8_t *data = packet.data();
    std::vector<uint8_t> &out = p.record;
    if (p.video) {
        const AVStream *st = ctx_->streams[video_index_];
        ++video_count_;
        // The frame's place in decode order from its time in the index (a
        // seek lands on a key frame before the time asked for), else counted.
        const AVRational rate = st->r_frame_rate;
        int64_t index = next_index_;
        if (dts != AV_NOPTS_VALUE && dts >= 0 && st->time_base.num > 0 && st->time_base.den > 0 && rate.num > 0
            && rate.den > 0)
            index = av_rescale_q_rnd(dts, st->time_base, av_inv_q(rate), AV_ROUND_NEAR_INF);
        next_index_ = index + 1;
        p.index = index;
        p.order = order_of(data, size, key);
        if (size >= 40 && std::memcmp(data + size - 40, "KvFm", 4) == 0) {
            std::memcpy(&h, data + size - 40, 40);
            h.FrameSize = uint32_t(size - 40);
            out.resize(size_t(size));
            std::memcpy(out.data(), &h, 40);
            std::memcpy(out.data() + 40, data, size_t(size - 40));
            return true;
        }
        std::vector<uint8_t> annexb;
        if (length_prefixed_) {
            // A packet whose length fields do not fit it is passed over.
            annexb.assign(data, data + size);
            if (!kv_write_mp4_to_annexb(annexb.data(), annexb.size()))
                return false;
            data = annexb.data();
        }
        // The decoder knows no stream header: a key frame brings them.
        const size_t length = annexb.empty() ? size_t(size) : annexb.size();
        if (key && !parameter_sets_.empty() && !kv_carries_sequence_parameters(data, length, video_codec_ == 8)) {
            if (annexb.empty())
                annexb.assign(data, data + size);
            annexb.insert(annexb.begin(), parameter_sets_.begin(), parameter_sets_.end());
            data = annexb.data();
        }
        const int payload = annexb.empty() ? size : int(annexb.size());
        h.frame_type = key ? 'I' : 'P';
        h.encode_type = uint8_t(video_codec_);
        h.flags &= uint8_t(~0x82);
        h.FrameNo = video_count_;
        h.FrameSize = uint32_t(payload);
        h.video.width = uint16_t(width_);
        h.video.height = uint16_t(height_);
        h.video.frame_rate = 30;
        h.video.reserved = 0x4E;
        h.video.vflags = 1;
        kvframe::setTurns(h, turns_);
        out.resize(40 + size_t(payload));
        std::memcpy(out.data(), &h, 40);
        std::memcpy(out.data() + 40, data, size_t(payload));
        return true;
    }
    ++audio_count_;
    const AVStream *st = ctx_->streams[audio_index_];
    // G.711 and linear PCM go in packs behind their pack headers, dated by
    // the samples before them, from the packet's time: counting packets as
    // single ticks of the stream's time base dated every packet within its
    // first milliseconds.
    const bool packed = audio_codec_ == 0 || audio_codec_ == 1 || audio_codec_ == 2;
    const int64_t pts = pkt_->pts != AV_NOPTS_VALUE ? pkt_->pts : pkt_->dts;
    const bool timed = packed && pts >= 0 && st->time_base.num > 0 && st->time_base.den > 0;
    const int64_t ms = timed ? av_rescale_q_rnd(pts, st->time_base, AVRational{1, 1000}, AV_ROUND_DOWN) : 0;
    const uint64_t time = timed ? uint64_t(ms > 0 ? ms : 0) * 1000 : uint64_t(audio_count_) * 128000;
    out.assign(40, 0);
    uint16_t packLen = 0;
    if (packed) {
        const int align = audio_codec_ == 0 ? 2 * channels_ : channels_;
        packLen = kv_general::packSound(data, size, align, out);
        if (packLen == 0)
            return false;
    } else {
        out.insert(out.end(), data, data + size);
        if (out.size() - 40 > 0xFFFF)
            return false;
        packLen = uint16_t(size);
    }
    h.frame_type = 'A';
    h.encode_type = uint8_t(audio_codec_);
    h.FrameNo = audio_count_;
    h.FrameSize = uint32_t(out.size() - 40);
    h.time_stamp = h.time_stamp2 = time;
    h.AudioHead.sample_rate = uint32_t(sample_rate_);
    h.AudioHead.channels = uint8_t(channels_);
    h.AudioHead.bits_per_sample = 16;
    h.AudioHead.PackLen = packLen;
    std::memcpy(out.data(), &h, 40);
    return true;
}

void demuxer::stamp_front()
{
    Pending &f = ahead_.front();
    // Its place in presentation order: its place in the file, moved back by
    // the later frames shown before it and on by the earlier ones shown after.
    int64_t place = f.index;
    for (size_t i = 1; i < ahead_.size(); ++i)
        if (ahead_[i].video && ahead_[i].order < f.order)
            ++place;
    for (const auto &o : shown_)
        if (o > f.order)
            --place;
    shown_.push_back(f.order);
    if (shown_.size() > kOrderWindow)
        shown_.pop_front();
    // Picture n (from 0) is at n frame durations, in whole milliseconds: the
    // first at 0, as every other player shows it (counted from 1, each came
    // one frame late). The rate is taken exactly: a whole number of frames a
    // second put the frames of a 29.97 fps file 3 % late. Without a rate,
    // one second a frame.
    const int64_t n = std::max<int64_t>(place, 0);
    const uint64_t time = place_us(n);
    auto *h = reinterpret_cast<KvFrameHead *>(f.record.data());
    h->time_stamp = h->time_stamp2 = time;
    // Before the time a seek asked for, a picture is decoded (the pictures
    // after it refer to it) but not shown: the first one shown is the one
    // on screen at that time.
    if (hide_before_us_ != 0 && time + place_us(1) <= hide_before_us_)
        h->flags |= kvframe::kReferenceOnlyFlag;
    else
        hiding_ = false;
}

uint64_t demuxer::place_us(int64_t n) const
{
    const AVRational rate = ctx_->streams[video_index_]->r_frame_rate;
    const int64_t ms = rate.num > 0 && rate.den > 0 ? av_rescale_rnd(n * 1000, rate.den, rate.num, AV_ROUND_DOWN)
                                                    : n * 1000;
    return uint64_t(std::max<int64_t>(ms, 0)) * 1000;
}

bool demuxer::read_data(std::vector<uint8_t> &out)
{
    for (;;) {
        // Enough video frames ahead of the first one to place it.
        for (;;) {
            size_t videoAhead = 0;
            for (size_t i = 1; i < ahead_.size(); ++i)
                videoAhead += ahead_[i].video ? 1 : 0;
            if (at_end_ || (!ahead_.empty() && (!ahead_.front().video || videoAhead >= kOrderWindow)))
                break;
            if (!read_packet())
                at_end_ = true;
        }
        if (ahead_.empty())
            return false;
        // Sound goes with the pictures shown: none before the first one after a seek.
        if (!ahead_.front().video && hiding_) {
            ahead_.pop_front();
            continue;
        }
        if (ahead_.front().video)
            stamp_front();
        out = std::move(ahead_.front().record);
        ahead_.pop_front();
        return true;
    }
}

std::vector<uint8_t> demuxer::read_frame()
{
    std::vector<uint8_t> out;
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 274);
        return out;
    }
    read_data(out);
    return out;
}

bool demuxer::SeekByTime(uint64_t time_us)
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 303);
        return false;
    }
    // The picture at the asked time: the key frame at or before it is read
    // first, and the pictures between the two are decoded but not shown. A
    // time at or past the file's end has no picture: the reader stays.
    if (time_us >= duration_us_ || time_us > uint64_t(INT64_MAX / 1000))
        return false;
    const AVStream *st = ctx_->streams[video_index_];
    const AVRational rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0 || st->time_base.num <= 0 || st->time_base.den <= 0)
        return false;
    // The picture's place, then that of the frame decoded with it: key
    // frames lie up to the codec's reorder delay earlier in the file than
    // where they are shown, so the search starts that much earlier.
    const int64_t place = av_rescale_rnd(int64_t(time_us), rate.num, int64_t(rate.den) * 1000000, AV_ROUND_DOWN);
    const int64_t from = std::max<int64_t>(0, place - std::max(0, st->codecpar->video_delay));
    const int64_t ts = av_rescale_q_rnd(from, av_inv_q(rate), st->time_base, AV_ROUND_DOWN);
    // Before the first key frame (a file cut from a stream starts with
    // predicted frames) the first one, as the own readers land. Refused
    // there, the reader was left where libavformat's failed search had read
    // to, frames past the picture shown.
    if (av_seek_frame(ctx_, video_index_, ts, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(ctx_, video_index_, ts, 0) < 0)
        return false;
    // The frames read ahead belong to the place left.
    reset_order();
    video_count_ = uint32_t(from);
    hide_before_us_ = time_us;
    hiding_ = time_us != 0;
    return true;
}

bool demuxer::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (!opened_) {
        std::printf("[%s], L:%d There is no call open\n", kTag, 286);
        std::printf("[%s], L:%d  beginTime:%lld  endTime:%lld\n", kTag, 287, (long long)start_us, (long long)end_us);
        return false;
    }
    start_us = start_us_;
    end_us = duration_us_;
    std::printf("[%s], L:%d  beginTime:%lld  endTime:%lld\n", kTag, 295, (long long)start_us, (long long)end_us);
    return start_us != end_us;
}

int avi_demuxer::GetTimeRange(uint64_t &start_us, uint64_t &end_us)
{
    if (!ffmpeg_load::s_ffmpeg_init_success)
        return -1;
    return d_.GetTimeRange(start_us, end_us) ? 0 : -1;
}

} // namespace kv_avi
