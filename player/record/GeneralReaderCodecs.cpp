#include "GeneralReaderCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv_general {

int videoEncodeType(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_H264: return 2;
    case AV_CODEC_ID_MJPEG: return 4;
    case AV_CODEC_ID_HEVC: return 8;
    default: return 0;
    }
}

int audioEncodeType(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_PCM_S16LE: return 0;
    case AV_CODEC_ID_PCM_ALAW: return 1;
    case AV_CODEC_ID_PCM_MULAW: return 2;
    case AV_CODEC_ID_AAC: return 10;
    default: return kNoSound;
    }
}

Streams chooseStreams(AVFormatContext *ctx)
{
    // The stream walk that stopped at the first stream of another kind
    // refused a file whose timed text came before its video, and left out
    // the sound behind a text track; of two video streams it played the
    // last (a camera's sub-stream), not the one every other player shows.
    Streams s;
    if (!ctx)
        return s;
    const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    s.video = video >= 0 ? video : -1;
    const int audio = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, s.video, nullptr, 0);
    s.audio = audio >= 0 ? audio : -1;
    return s;
}

int displayTurns(const AVStream *st)
{
    if (!st)
        return 0;
    const uint8_t *matrix = nullptr;
    size_t size = 0;
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
    const AVPacketSideData *sd = av_packet_side_data_get(st->codecpar->coded_side_data,
                                                         st->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (sd) {
        matrix = sd->data;
        size = sd->size;
    }
#else
    matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size);
#endif
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    int32_t m[9];
    std::memcpy(m, matrix, sizeof m);
    return turnsOfMatrix(m);
}

int turnsOfMatrix(const int32_t matrix[9])
{
    // The matrix's counter-clockwise angle, as ffmpeg's autorotation reads it.
    double theta = -std::round(av_display_rotation_get(matrix));
    if (std::isnan(theta))
        return 0;
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    for (int turns = 1; turns <= 3; ++turns)
        if (std::fabs(theta - 90.0 * turns) < 1.0)
            return turns;
    return 0;
}

namespace {
struct Reader {
    AVFormatContext *fmt = nullptr;
    AVPacket *pkt = av_packet_alloc();
    ~Reader()
    {
        av_packet_free(&pkt);
        avformat_close_input(&fmt);
    }
};
} // namespace

bool picturesEndOnDisk(AVFormatContext *ctx, const char *path, int video, int64_t &end)
{
    if (!ctx || !path || video < 0 || unsigned(video) >= ctx->nb_streams)
        return false;
    const AVStream *st = ctx->streams[video];
    const int64_t fileSize = ctx->pb ? avio_size(ctx->pb) : -1;
    const int entries = avformat_index_get_entries_count(st);
    // The last picture whose data lies in the file, by the index.
    int64_t lastWhole = AV_NOPTS_VALUE;
    bool cut = false;
    for (int i = entries - 1; i >= 0 && fileSize > 0; --i) {
        const AVIndexEntry *e = avformat_index_get_entry(const_cast<AVStream *>(st), i);
        if (e && e->pos + e->size <= fileSize) {
            lastWhole = e->timestamp;
            break;
        }
        cut = true;
    }
    if (!cut && st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        return false;
    // The pictures from the key frame before the last whole one to the
    // end of the file, in a reader of their own (the caller's stays at
    // the file's start): the last one that is whole ends the range.
    Reader r;
    if (!r.pkt || avformat_open_input(&r.fmt, path, nullptr, nullptr) < 0 || unsigned(video) >= r.fmt->nb_streams)
        return false;
    const AVStream *rs = r.fmt->streams[video];
    // From the last key frame the index or the container's length names (a
    // seek there reads the index a Matroska file keeps at its end); without
    // either, the whole file is read.
    int64_t from = lastWhole;
    if (from == AV_NOPTS_VALUE && ctx->duration > 0) {
        const int64_t start = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
        from = av_rescale_q(start + ctx->duration, AV_TIME_BASE_Q, rs->time_base);
    }
    if (from != AV_NOPTS_VALUE)
        av_seek_frame(r.fmt, video, from, AVSEEK_FLAG_BACKWARD);
    const AVRational rate = rs->avg_frame_rate.num > 0 && rs->avg_frame_rate.den > 0 ? rs->avg_frame_rate
                                                                                      : rs->r_frame_rate;
    const int64_t frame = rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), rs->time_base) : 0;
    bool any = false;
    int64_t best = 0;
    while (av_read_frame(r.fmt, r.pkt) >= 0) {
        const int64_t pts = r.pkt->pts != AV_NOPTS_VALUE ? r.pkt->pts : r.pkt->dts;
        if (r.pkt->stream_index == video && pts != AV_NOPTS_VALUE && !(r.pkt->flags & AV_PKT_FLAG_CORRUPT)
            && !(r.pkt->flags & AV_PKT_FLAG_DISCARD)) {
            const int64_t e = pts + (r.pkt->duration > 0 ? r.pkt->duration : frame);
            best = any ? std::max(best, e) : e;
            any = true;
        }
        av_packet_unref(r.pkt);
    }
    if (!any)
        return false;
    end = best;
    return true;
}

FirstPicture firstPicture(const char *path, int videoIndex, const AVCodecParameters *par)
{
    FirstPicture first;
    first.pts = first.keyDts = AV_NOPTS_VALUE;
    // A reader of its own, so that the caller's stays at the file's start.
    AVFormatContext *fmt = nullptr;
    if (!path || !par || avformat_open_input(&fmt, path, nullptr, nullptr) < 0)
        return first;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext *dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    if (dec && pkt && frame && videoIndex >= 0 && unsigned(videoIndex) < fmt->nb_streams
        && avcodec_parameters_to_context(dec, par) >= 0) {
        dec->thread_count = 1;
        dec->pkt_timebase = fmt->streams[videoIndex]->time_base;
        if (avcodec_open2(dec, codec, nullptr) >= 0) {
            // Up to the file's end: an ordinary file may start a minute of
            // pictures before its first key frame (a clip cut from a stream),
            // and a count of packets refused it at 25 a second, not at 5.
            bool ended = false;
            while (!first.found && !ended) {
                if (av_read_frame(fmt, pkt) < 0) {
                    // What the decoder still holds comes out at the end.
                    avcodec_send_packet(dec, nullptr);
                    ended = true;
                } else if (pkt->stream_index != videoIndex) {
                    av_packet_unref(pkt);
                    continue;
                } else {
                    if (pkt->flags & AV_PKT_FLAG_KEY)
                        first.keyDts = pkt->dts;
                    avcodec_send_packet(dec, pkt);
                    av_packet_unref(pkt);
                }
                if (avcodec_receive_frame(dec, frame) >= 0) {
                    first.found = true;
                    first.pts = frame->best_effort_timestamp;
                }
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return first;
}

bool playsVideo(int encodeType, const char *path, int videoIndex, const AVCodecParameters *par,
                const RefusalLog &log, FirstPicture *first)
{
    if (videoIndex < 0 || !par) {
        std::printf("[%s], L:%d no video stream to play\n", log.tag, log.noVideoLine);
        return false;
    }
    if (encodeType == 0) {
        std::printf("[%s], L:%d video codec %s cannot be played\n", log.tag, log.codecLine,
                    avcodec_get_name(par->codec_id));
        return false;
    }
    const FirstPicture found = firstPicture(path, videoIndex, par);
    if (!found.found) {
        std::printf("[%s], L:%d no picture can be decoded\n", log.tag, log.pictureLine);
        return false;
    }
    if (first)
        *first = found;
    return true;
}

uint16_t packSound(const uint8_t *data, int size, int align, std::vector<uint8_t> &out)
{
    constexpr int kPackHead = 4;
    constexpr int kMaxPack = 65535;
    if (!data || size <= 0 || align <= 0 || size % align != 0)
        return 0;
    // The fewest packs of equal length that hold whole samples.
    const int samples = size / align;
    int packs = 1;
    while (packs <= samples && (samples % packs != 0 || size / packs + kPackHead > kMaxPack))
        ++packs;
    if (packs > samples)
        return 0;
    const int share = size / packs;
    const uint16_t words = uint16_t(share / 2);
    for (int p = 0; p < packs; ++p) {
        const uint8_t head[kPackHead] = {0x00, 0x01, uint8_t(words), uint8_t(words >> 8)};
        out.insert(out.end(), head, head + kPackHead);
        out.insert(out.end(), data + size_t(p) * size_t(share), data + size_t(p + 1) * size_t(share));
    }
    return uint16_t(share + kPackHead);
}

} // namespace kv_general
