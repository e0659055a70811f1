/*
 * Turns compressed frames into 8-bit 4:2:0 pictures. The wrapper decides whether a frame may be
 * decoded, then passes it to a registered hook or to an FFmpeg decoder, which it rebuilds when
 * codec or size changes. One frame yields at most one picture; further ones are fetched with
 * NextPicture until it returns -3, also after Drain. Exported planes are borrowed from the decoder
 * or the hook's block, so MakePicture has to run before the next decode or NextPicture call.
 * LoadDll must have run first, because Init refuses to open a codec without its mark.
 */
#include "VideoDecoder.h"

#include "StandardFrame.h"
#include "record/FrameTurns.h"

#include <libyuv.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

bool CFFmpegDecoderBase::s_ffmpeg_init_success = false;
std::mutex CFFmpegDecoderBase::s_ffmpeg_mutex;
int CFFmpegDecoderBase::s_ffmpeg_max_hardware_decode_num = 2147483647;

int CFFmpegDecoderBase::LoadDll(const char *)
{
    // FFmpeg 5 registers its codecs itself; only the readiness mark is left.
    s_ffmpeg_init_success = true;
    return 0;
}

int CFFmpegDecoderBase::UnLoadDll()
{
    return 0;
}

int CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(int n)
{
    s_ffmpeg_max_hardware_decode_num = n < 0 ? 0 : n;
    return s_ffmpeg_max_hardware_decode_num;
}

// The pointer is passed by value, so av_frame_free clears just the local copy; the caller's own
// pointer dangles afterwards and must not be used again.
void CFFmpegDecoderBase::KvFreeAVFrame(AVFrame *frame)
{
    if (frame) {
        av_frame_unref(frame);
        av_frame_free(&frame);
    }
}

// Several head codes share one FFmpeg codec. 0 can stand for none because it is the value of
// AV_CODEC_ID_NONE, and Init turns it into -1.
int CFFmpegDecoder::CodecIdFor(int encode)
{
    switch (encode) {
    case 1: case 2: case 9: return AV_CODEC_ID_H264;
    case 4: case 5: return AV_CODEC_ID_MJPEG;
    case 7: case 8: case 10: return AV_CODEC_ID_HEVC;
    default: return 0;
    }
}

CFFmpegDecoder::CFFmpegDecoder(bool hardware, bool)
    : CBaseDecoder(hardware)
{
    UnInit();
}

CFFmpegDecoder::~CFFmpegDecoder()
{
    UnInit();
    av_packet_free(&m_packet);
}

// Also cleans up after a half-finished Init, so it has to cope with any mix of allocated and null
// members. The sequence counter and the stored heads are kept.
void CFFmpegDecoder::ResetDecoder()
{
    av_frame_free(&m_frame);
    av_frame_free(&m_converted);
    av_frame_free(&m_turned);
    m_turns = 0;
    avcodec_free_context(&m_ctx);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    m_initialised = false;
    m_draining = false;
    m_havePictureHead = false;
}

void CFFmpegDecoder::UnInit()
{
    ResetDecoder();
    m_codecId = 0;
    m_enabled = true;
    m_width = m_height = m_frameRate = 0;
}

// Runs before each decode and returns at once when the codec is open, so the codec stays that of
// the first frame. -1 means refused, -2 that FFmpeg could not allocate or open. m_initialised is
// set last, so after a failure the next frame tries again from the start.
int CFFmpegDecoder::Init(const __Kv_FRAME_S__ *frame)
{
    if (m_initialised)
        return 0;
    if (!CFFmpegDecoderBase::s_ffmpeg_init_success)
        return -1;
    m_width = frame->head.video.width;
    m_height = frame->head.video.height;
    m_frameRate = frame->head.video.frame_rate;
    m_channel = frame->head.channel;
    const int id = CodecIdFor(frame->head.encode_type);
    if (id == 0 || !m_enabled)
        return -1;
    m_mjpeg = id == AV_CODEC_ID_MJPEG;
    const AVCodec *codec = avcodec_find_decoder(AVCodecID(id));
    if (!codec)
        return -1;
    m_frame = av_frame_alloc();
    m_ctx = avcodec_alloc_context3(codec);
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_ctx || !m_frame || !m_packet) {
        std::printf("[%s ch:%d this:%p] ===vest [resources shortage] avcodec_alloc_context3, type:%d, w:%d, h:%d, ch:%d\n",
                    "null", m_channel, static_cast<void *>(this), frame->head.encode_type, m_width, m_height,
                    frame->head.channel);
        ResetDecoder();
        return -2;
    }
    // One thread per decoder (a workstation runs many). Low delay: a stream
    // that does not declare reordering gives each picture out at once; one
    // that declares B-frames is still reordered as it says.
    m_ctx->thread_count = 1;
    m_ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    int rc;
    {
        std::lock_guard<std::mutex> g(CFFmpegDecoderBase::s_ffmpeg_mutex);
        rc = avcodec_open2(m_ctx, codec, nullptr);
    }
    if (rc < 0) {
        std::printf("[%s ch:%d this:%p] ===vest [resources shortage] avcodec_open2, type:%d, w:%d, h:%d, ch:%d\n",
                    "null", m_channel, static_cast<void *>(this), frame->head.encode_type, m_width, m_height,
                    frame->head.channel);
        ResetDecoder();
        return -2;
    }
    m_codecId = id;
    m_initialised = true;
    return 0;
}

bool CFFmpegDecoder::ConvertTo(uint8_t *const planes[3], const int strides[3])
{
    const int w = m_frame->width, h = m_frame->height;
    // The call may free the old context and return another when size or format changed, so its
    // result must replace m_sws. Source and target sizes are equal: the pixel format changes, not
    // the scale.
    m_sws = sws_getCachedContext(m_sws, w, h, AVPixelFormat(m_frame->format), w, h, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                 nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    return sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, h, planes, strides) == h;
}

namespace {
// YUVJ420P has the same three-plane layout as YUV420P and differs in the value range (full instead
// of limited), so its planes can be passed on without conversion.
bool isI420(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}
} // namespace

// Describes m_frame in out without copying when it is already I420 and needs no turn; otherwise
// the planes come from m_converted or m_turned. Those buffers are reused, so the pointers hold
// until the next picture is received.
int CFFmpegDecoder::ExportPicture(__Kv_DEC_FRAME_S__ *out)
{
    const int w = m_frame->width, h = m_frame->height;
    if (kvplay::pictureBlockBytes(uint64_t(w > 0 ? w : 0), uint64_t(h > 0 ? h : 0)) == 0)
        return -1;
    const auto fmt = AVPixelFormat(m_frame->format);
    AVFrame *src = m_frame;
    // A picture the file asks to be shown turned (a phone held upright) is
    // turned here, so that every picture of it (shown, captured, a
    // thumbnail) stands as it does in every other player.
    m_turns = m_havePictureHead && !out->HwFrame ? kvframe::turnsOf(m_pictureHead) : 0;
    // Turn works on I420 planes only, so a picture to be turned is converted even when m_convert
    // is false.
    if (!isI420(fmt) && (m_convert || m_turns)) {
        // 4:2:2 Motion JPEG, 10-bit HEVC and the like: convert by the real format.
        if (!m_converted || m_converted->width != w || m_converted->height != h) {
            av_frame_free(&m_converted);
            m_converted = av_frame_alloc();
            if (!m_converted)
                return -2;
            m_converted->format = AV_PIX_FMT_YUV420P;
            m_converted->width = w;
            m_converted->height = h;
            if (av_frame_get_buffer(m_converted, 0) < 0) {
                av_frame_free(&m_converted);
                return -2;
            }
        }
        if (!ConvertTo(m_converted->data, m_converted->linesize))
            return -1;
        src = m_converted;
    }
    if (m_turns) {
        src = Turn(src);
        if (!src)
            return -2;
    }
    const bool planes = isI420(src->format);
    if (!out->HwFrame) {
        // Left for WritePicture when not converted: no planes to read.
        out->PlaneY = planes ? src->data[0] : nullptr;
        out->PlaneU = planes ? src->data[1] : nullptr;
        out->PlaneV = planes ? src->data[2] : nullptr;
        out->Width = uint32_t(src->width);
        out->Height = uint32_t(src->height);
    }
    out->StrideY = planes ? uint32_t(src->linesize[0]) : 0;
    out->StrideUV = planes ? uint32_t(src->linesize[1]) : 0;
    if (!m_firstPictureReported) {
        KvPlayTrace("===vest ffmpeg decoder channel:%d, flag:%d, num:%d, type:%d, w:%d, h:%d, y:%d, uv:%d, w:%d, h:%d, format:%d",
                    m_channel, 0, 0, m_codecId, int(out->Width), int(out->Height), int(out->StrideY),
                    int(out->StrideUV), w, h, int(fmt));
        m_firstPictureReported = true;
    }
    return 0;
}

AVFrame *CFFmpegDecoder::Turn(const AVFrame *src)
{
    const int w = src->width, h = src->height;
    // An odd number of quarter turns swaps the sides: 1920x1080 with m_turns 1 or 3 gives tw 1080
    // and th 1920, with 2 it stays 1920x1080.
    const bool across = m_turns % 2 == 1;
    const int tw = across ? h : w, th = across ? w : h;
    if (m_turned && (m_turned->width != tw || m_turned->height != th))
        av_frame_free(&m_turned);
    if (!m_turned) {
        m_turned = av_frame_alloc();
        if (!m_turned)
            return nullptr;
        m_turned->format = AV_PIX_FMT_YUV420P;
        m_turned->width = tw;
        m_turned->height = th;
        if (av_frame_get_buffer(m_turned, 0) < 0) {
            av_frame_free(&m_turned);
            return nullptr;
        }
    } else if (av_frame_make_writable(m_turned) < 0) {
        // The picture before is still on screen (shared): a new buffer.
        return nullptr;
    }
    static const libyuv::RotationMode kModes[] = {libyuv::kRotate0, libyuv::kRotate90, libyuv::kRotate180,
                                                  libyuv::kRotate270};
    if (libyuv::I420Rotate(src->data[0], src->linesize[0], src->data[1], src->linesize[1], src->data[2],
                           src->linesize[2], m_turned->data[0], m_turned->linesize[0], m_turned->data[1],
                           m_turned->linesize[1], m_turned->data[2], m_turned->linesize[2], w, h, kModes[m_turns])
        != 0)
        return nullptr;
    return m_turned;
}

// The frame stays owned by the decoder and changes with the next receive. With turns set, m_frame
// must not be offered, as it still lies unturned; null sends MakePicture on to copying.
const AVFrame *CFFmpegDecoder::SharedFrame() const
{
    if (!m_initialised)
        return nullptr;
    if (m_turns)
        return m_turned && m_turned->data[0] ? m_turned : nullptr;
    return m_frame && m_frame->data[0] && isI420(m_frame->format) ? m_frame : nullptr;
}

// Converts straight from m_frame into the caller's block, which saves the intermediate copy in
// m_converted when SetConvert(false) was used. 0 tells CopyPicture to copy the exported planes
// instead.
int CFFmpegDecoder::WritePicture(__Kv_PICTURE_S__ *dst)
{
    // A turned picture was made in planes of its own already.
    if (!m_initialised || !m_frame || !m_frame->data[0] || isI420(m_frame->format) || m_turns)
        return 0;
    if (dst->dec.Width != uint32_t(m_frame->width) || dst->dec.Height != uint32_t(m_frame->height))
        return -1;
    uint8_t *const planes[3] = {dst->dec.PlaneY, dst->dec.PlaneU, dst->dec.PlaneV};
    const int strides[3] = {int(dst->dec.StrideY), int(dst->dec.StrideUV), int(dst->dec.StrideUV)};
    return ConvertTo(planes, strides) ? 1 : -1;
}

int CFFmpegDecoder::ReceiveFrame()
{
    // FFmpeg releases what m_frame held before, so planes exported from it end here.
    const int rc = avcodec_receive_frame(m_ctx, m_frame);
    if (rc != 0)
        return rc;
    const int64_t seq = m_frame->pts;
    // The slots form a ring of 64: sequence 70 lies in slot 6 and has replaced sequence 6, which
    // is why the stored number is compared before the head is used. The unsigned cast keeps the
    // index in 0 to 63 even for AV_NOPTS_VALUE, which is negative.
    const HeadSlot &slot = m_heads[uint64_t(seq) % kHeadSlots];
    // A picture whose frame is unknown (or long gone) keeps the newest head, as before.
    m_pictureHead = (seq != AV_NOPTS_VALUE && slot.sequence == seq) ? slot.head : m_lastFedHead;
    m_havePictureHead = true;
    return 0;
}

int CFFmpegDecoder::DecodeFrameV1(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out)
{
    const int init = Init(frame);
    if (init != 0)
        return init;
    if (m_draining) {
        // A drain that was not read to its end: what it held is dropped.
        avcodec_flush_buffers(m_ctx);
        m_draining = false;
    }
    // Counting starts at 1, so an unused slot, whose sequence is 0, cannot match a frame that was
    // fed.
    const int64_t seq = ++m_sequence;
    HeadSlot &slot = m_heads[uint64_t(seq) % kHeadSlots];
    slot.sequence = seq;
    std::memcpy(&slot.head, &frame->head, sizeof slot.head);
    std::memcpy(&m_lastFedHead, &frame->head, sizeof m_lastFedHead);
    av_packet_unref(m_packet);
    // The payload is borrowed. The packet has no buffer reference, so FFmpeg copies the bytes when
    // it accepts them, and the frame may be reused after the call.
    m_packet->data = frame->payload();
    m_packet->size = int(frame->head.FrameSize);
    m_packet->pts = seq;
    m_packet->dts = AV_NOPTS_VALUE;
    m_packet->pos = -1;
    int rc = avcodec_send_packet(m_ctx, m_packet);
    bool received = false;
    // EAGAIN means that the codec takes no input until its output has been read; the packet was
    // not consumed and is sent again below.
    if (rc == AVERROR(EAGAIN)) {
        // A picture from an earlier frame is still waiting: hand it out first.
        if (ReceiveFrame() == 0)
            received = true;
        rc = avcodec_send_packet(m_ctx, m_packet);
    }
    // Keeps the reused packet from pointing into the caller's frame after this call.
    m_packet->data = nullptr;
    m_packet->size = 0;
    if (rc < 0 && !received)
        return -1;
    if (!received) {
        rc = ReceiveFrame();
        // The codec wants more input before it can give a picture; this is no error, and the
        // wrapper counts the frame as decoded.
        if (rc == AVERROR(EAGAIN))
            return -3;
        if (rc < 0)
            return -1;
    }
    if (m_frame->format == AV_PIX_FMT_NONE)
        return -3;
    return ExportPicture(out);
}

int CFFmpegDecoder::ReceivePicture(__Kv_DEC_FRAME_S__ *out)
{
    if (!m_initialised)
        return -3;
    const int rc = ReceiveFrame();
    if (rc == 0 && m_frame->format != AV_PIX_FMT_NONE)
        return ExportPicture(out) == 0 ? 0 : -3;
    // After the end of a drain FFmpeg rejects packets until avcodec_flush_buffers is called.
    if (rc == AVERROR_EOF && m_draining) {
        // Drained: the decoder takes frames again, beginning with a key frame.
        avcodec_flush_buffers(m_ctx);
        m_draining = false;
    }
    return -3;
}

void CFFmpegDecoder::Drain()
{
    if (!m_initialised || m_draining)
        return;
    // A null packet puts the codec into draining mode; m_draining above keeps a second one from
    // being sent.
    if (avcodec_send_packet(m_ctx, nullptr) == 0)
        m_draining = true;
}

int CFFmpegDecoder::DecodeFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out)
{
    if (!m_firstPictureReported) {
        KvPlayTrace("===vest ffmpeg decoder channel:%d, begin", int(frame->head.channel));
        const int rc = DecodeFrameV1(frame, out);
        KvPlayTrace("===vest ffmpeg decoder channel:%d, end, ret:%d", int(frame->head.channel), rc);
        return rc;
    }
    return DecodeFrameV1(frame, out);
}

VideoDecodeWrapper::~VideoDecodeWrapper()
{
    UnInit();
    // UnInit leaves the hook's block alone so that it can be reused, so it is freed here; it came
    // from realloc, not new.
    std::free(m_hookBlock);
}

VideoDecodeWrapper *VideoDecodeWrapper::UnInit()
{
    delete m_decoder;
    m_decoder = nullptr;
    m_waitKey = true;
    m_lastFrameNo = 0;
    m_codec = m_width = m_height = 0;
    return this;
}

void VideoDecodeWrapper::SetPlayWnd(void *window, const _SetPlayWndParam_ *param)
{
    m_window = window;
    // Read when a CFFmpegDecoder is created, so a running decoder keeps its old setting.
    if (param)
        m_hardware = param->no_hardware_decode == 0;
}

int VideoDecodeWrapper::RegisterManyCallbacks(const _ManyCallbacksParam_ *p)
{
    if (p)
        m_callbacks = *p;
    return 0;
}

int VideoDecodeWrapper::DecodeVideoFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out, bool whole_frame,
                                         KvFrameHead *head, bool convert)
{
    // A hook takes over completely: tag, start code and key frame order are not checked, and
    // m_decoder is not touched.
    if (m_callbacks.video_decode) {
        if (!frame || !out)
            return -1;
        const uint32_t w = frame->head.video.width, h = frame->head.video.height;
        // Sizes from the head are untrusted: 64-bit arithmetic and a cap.
        const uint64_t size = kvplay::pictureBlockBytes(w, h);
        if (size == 0)
            return -1;
        // The block only grows. If realloc fails, the old block and its capacity remain valid for
        // smaller pictures.
        if (size > m_hookCapacity) {
            void *grown = std::realloc(m_hookBlock, size_t(size));
            if (!grown)
                return -1;
            m_hookBlock = static_cast<uint8_t *>(grown);
            m_hookCapacity = size;
        }
        std::memset(m_hookBlock, 0, kvplay::kPictureBlockExtra);
        auto *pic = reinterpret_cast<__Kv_PICTURE_S__ *>(m_hookBlock);
        std::memcpy(&pic->head, &frame->head, sizeof(KvFrameHead));
        kvplay::layOutPlanes(pic, w, h);
        pic->dec.Channel = frame->head.channel;
        if (m_callbacks.video_decode(frame, pic, m_callbacks.user, this) != 0)
            return -1;
        pic->dec.PixelFormat = 0;
        pic->dec.reserved1 = 0;
        // This copies the record, not the pixels: the planes laid out in m_hookBlock hold until
        // the next hook call overwrites or moves them.
        std::memcpy(out, &pic->dec, sizeof(*out));
        if (head)
            std::memcpy(head, &frame->head, sizeof *head);
        return 0;
    }
    if (!frame || !out)
        return -1;
    if (std::memcmp(frame->head.magic, kvplay::kFrameTag, 4) != 0)
        return -1;
    if (kvframe::isVideoNalCodec(frame->head.encode_type)) {
        const uint8_t *p = frame->payload();
        // The size is tested first, so the four bytes of the start code 00 00 00 01 exist before
        // they are read; the three-byte form is refused.
        if (frame->head.FrameSize < 4 || !(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1))
            return -1;
    }
    const uint8_t type = frame->head.frame_type;
    // A gap means a reference picture may be missing. With m_lastFrameNo 7, 'P' frame 8 passes,
    // while 9 is refused and so are later 'P' frames until a frame of another type decodes. 0
    // means no predecessor is known.
    if (m_lastFrameNo != 0 && type == 'P' && frame->head.FrameNo != m_lastFrameNo + 1)
        m_waitKey = true;
    if (m_waitKey && type == 'P')
        return -1;
    uint32_t codec = frame->head.encode_type;
    // These codes name the same FFmpeg codecs in CodecIdFor, so a stream mixing 2 and 9 does not
    // rebuild the decoder at each change.
    if (codec == 9)
        codec = 2;
    else if (codec == 10)
        codec = 8;
    if (!m_decoder || codec != m_codec || frame->head.video.width != m_width || frame->head.video.height != m_height) {
        delete m_decoder;
        m_decoder = new (std::nothrow) CFFmpegDecoder(m_hardware, true);
        m_codec = codec;
        m_width = frame->head.video.width;
        m_height = frame->head.video.height;
        out->DecoderRenewed = 1;
    }
    if (!m_decoder) {
        UnInit();
        return -2;
    }
    m_decoder->SetConvert(convert);
    const int rc = whole_frame ? m_decoder->DecodeFrame(frame, out) : m_decoder->DecodeFrameAU(frame, out);
    // Later predicted frames would build on the damaged picture, so a failure waits for the next
    // key frame.
    if (rc != 0 && rc != -3) {
        m_waitKey = true;
    } else {
        m_lastFrameNo = frame->head.FrameNo;
        m_waitKey = false;
    }
    if (rc == 0 && head) {
        const KvFrameHead *own = m_decoder->PictureHead();
        std::memcpy(head, own ? own : &frame->head, sizeof *head);
    }
    return rc;
}

int VideoDecodeWrapper::NextPicture(__Kv_DEC_FRAME_S__ *out, KvFrameHead *head, bool convert)
{
    if (m_callbacks.video_decode || !m_decoder || !out)
        return -3;
    // Must precede ReceivePicture, which reads the flag during export; out is reset too, because
    // ExportPicture looks at its HwFrame.
    m_decoder->SetConvert(convert);
    *out = __Kv_DEC_FRAME_S__{};
    const int rc = m_decoder->ReceivePicture(out);
    if (rc == 0 && head) {
        const KvFrameHead *own = m_decoder->PictureHead();
        if (own)
            std::memcpy(head, own, sizeof *head);
    }
    return rc;
}

void VideoDecodeWrapper::Drain()
{
    if (m_decoder && !m_callbacks.video_decode)
        m_decoder->Drain();
    // The decoder starts afresh: predicted frames wait for the next key frame.
    m_waitKey = true;
    // 0 turns the gap check off, so the next stream may start with any frame number.
    m_lastFrameNo = 0;
}

__Kv_PICTURE_S__ *VideoDecodeWrapper::MakePicture(const __Kv_DEC_FRAME_S__ &dec, kvplay::PicturePool &pool)
{
    // Both are tested because a decoder created before a hook was registered still exists and may
    // hold an unrelated frame.
    if (!m_callbacks.video_decode && m_decoder) {
        if (const AVFrame *frame = m_decoder->SharedFrame())
            return pool.share(frame);
    }
    __Kv_PICTURE_S__ *pic = pool.acquire(dec.Width, dec.Height);
    if (pic && !CopyPicture(dec, pic)) {
        kvplay::freePicture(pic);
        pic = nullptr;
    }
    return pic;
}

bool VideoDecodeWrapper::CopyPicture(const __Kv_DEC_FRAME_S__ &dec, __Kv_PICTURE_S__ *pic)
{
    if (!m_callbacks.video_decode && m_decoder) {
        const int written = m_decoder->WritePicture(pic);
        if (written != 0)
            return written > 0;
    }
    // A picture of the decode hook (or one the decoder did not convert): its planes as they are.
    const int w = int(dec.Width), h = int(dec.Height);
    // PlaneV may be missing: that selects NV12 below, where PlaneU holds interleaved U and V. The
    // sizes must match because w and h drive the copy into pic.
    if (!dec.PlaneY || !dec.PlaneU || dec.Width != pic->dec.Width || dec.Height != pic->dec.Height)
        return false;
    if (dec.PlaneV)
        return libyuv::I420Copy(dec.PlaneY, int(dec.StrideY), dec.PlaneU, int(dec.StrideUV), dec.PlaneV,
                                int(dec.StrideUV), pic->dec.PlaneY, int(pic->dec.StrideY), pic->dec.PlaneU,
                                int(pic->dec.StrideUV), pic->dec.PlaneV, int(pic->dec.StrideUV), w, h)
               == 0;
    return libyuv::NV12ToI420(dec.PlaneY, int(dec.StrideY), dec.PlaneU, int(dec.StrideUV), pic->dec.PlaneY,
                              int(pic->dec.StrideY), pic->dec.PlaneU, int(pic->dec.StrideUV), pic->dec.PlaneV,
                              int(pic->dec.StrideUV), w, h)
           == 0;
}

namespace {
std::mutex g_traceMutex;
FILE *g_traceFile = nullptr;
} // namespace

void KvPlayTraceOpen(const char *path)
{
    std::lock_guard<std::mutex> g(g_traceMutex);
    if (g_traceFile || !path || !*path)
        return;
    // When fopen fails the pointer stays null, so a later call can try again.
    g_traceFile = std::fopen(path, "a");
}

void KvPlayTraceClose()
{
    std::lock_guard<std::mutex> g(g_traceMutex);
    if (g_traceFile)
        std::fclose(g_traceFile);
    g_traceFile = nullptr;
}

// Builds the line in a stack buffer before taking the lock, so threads wait for each other just
// during the write. Formatting happens even when no log is open.
void KvPlayTrace(const char *format, ...)
{
    constexpr int kLine = 1024;
    char line[kLine];
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    int n = std::snprintf(line, kLine, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", tmv.tm_year + 1900, tmv.tm_mon + 1,
                          tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, ms);
    va_list ap;
    va_start(ap, format);
    const int m = std::vsnprintf(line + n, size_t(kLine - n), format, ap);
    va_end(ap);
    // vsnprintf returns the length it wanted, which can exceed the buffer. After a 26-byte prefix,
    // 996 bytes of text still leave room for the newline at line[1022] and the null at line[1023];
    // longer text is cut so that the line has 1023 bytes with the newline last.
    if (m < 0 || n + m >= kLine - 1) {
        line[kLine - 2] = '\n';
        line[kLine - 1] = 0;
        n = kLine - 1;
    } else {
        n += m;
        if (n == 0 || line[n - 1] != '\n') {
            line[n++] = '\n';
            line[n] = 0;
        }
    }
    std::lock_guard<std::mutex> g(g_traceMutex);
    if (g_traceFile) {
        std::fwrite(line, 1, size_t(n), g_traceFile);
        // Flushed per line, so lines already written survive a crash of the process.
        std::fflush(g_traceFile);
    }
}
