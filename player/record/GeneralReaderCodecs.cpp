#include "GeneralReaderCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>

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
    case AV_CODEC_ID_PCM_ALAW: return 1;
    case AV_CODEC_ID_PCM_MULAW: return 2;
    case AV_CODEC_ID_AAC: return 10;
    default: return 0;
    }
}

bool yieldsPicture(const char *path, int videoIndex, const AVCodecParameters *par, int maxPackets)
{
    // A reader of its own, so that the caller's stays at the file's start.
    AVFormatContext *fmt = nullptr;
    if (!path || !par || avformat_open_input(&fmt, path, nullptr, nullptr) < 0)
        return false;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext *dec = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool got = false;
    if (dec && pkt && frame && videoIndex >= 0 && unsigned(videoIndex) < fmt->nb_streams
        && avcodec_parameters_to_context(dec, par) >= 0) {
        dec->thread_count = 1;
        if (avcodec_open2(dec, codec, nullptr) >= 0) {
            int packets = 0;
            bool ended = false;
            while (!got && !ended) {
                if (packets >= maxPackets || av_read_frame(fmt, pkt) < 0) {
                    // What the decoder still holds comes out at the end.
                    avcodec_send_packet(dec, nullptr);
                    ended = true;
                } else if (pkt->stream_index != videoIndex) {
                    av_packet_unref(pkt);
                    continue;
                } else {
                    ++packets;
                    avcodec_send_packet(dec, pkt);
                    av_packet_unref(pkt);
                }
                got = avcodec_receive_frame(dec, frame) >= 0;
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return got;
}

bool playsVideo(int encodeType, const char *path, int videoIndex, const AVCodecParameters *par,
                const RefusalLog &log)
{
    if (encodeType == 0) {
        std::printf("[%s], L:%d video codec %s cannot be played\n", log.tag, log.codecLine,
                    avcodec_get_name(par->codec_id));
        return false;
    }
    if (!yieldsPicture(path, videoIndex, par, kPictureSearchPackets)) {
        std::printf("[%s], L:%d no picture can be decoded\n", log.tag, log.pictureLine);
        return false;
    }
    return true;
}

} // namespace kv_general
