#pragma once
// Video decoding of H.264, H.265 and Motion JPEG frames with FFmpeg, one frame
// in and at most one picture out, and the decode step of a play instance.
#include "KvPlayTypes.h"
#include "PicturePool.h"

#include <cstdint>
#include <mutex>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class CFFmpegDecoderBase {
public:
    static bool s_ffmpeg_init_success;
    static std::mutex s_ffmpeg_mutex;
    static int s_ffmpeg_max_hardware_decode_num;
    static int LoadDll(const char *path);
    static int UnLoadDll();
    static int SetMaxHardwareDecodeNumber(int n);
    static void KvFreeAVFrame(AVFrame *frame);
};

class CBaseDecoder {
public:
    explicit CBaseDecoder(bool hardware) : m_hardwareRequested(hardware) {}
    virtual ~CBaseDecoder() = default;
    // 0 picture, -1 failed, -2 resources, -3 no picture yet.
    virtual int DecodeFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out) = 0;
    virtual int DecodeFrameAU(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out) { return DecodeFrame(frame, out); }
    // Another picture that is ready after DecodeFrame or Drain: 0 with out set, -3 none.
    virtual int ReceivePicture(__Kv_DEC_FRAME_S__ *) { return -3; }
    // No frame follows: the pictures the decoder still holds come out through
    // ReceivePicture, then it starts afresh (at a key frame).
    virtual void Drain() {}
    // Head of the frame whose picture was handed out last; null when unknown.
    virtual const KvFrameHead *PictureHead() const { return nullptr; }
    // The picture handed out last as the decoder's own 8-bit 4:2:0 frame, for
    // a picture that shares it; null when it has another format (or none).
    virtual const AVFrame *SharedFrame() const { return nullptr; }
    // Converts the picture handed out last into the block's packed I420 planes
    // (sized to the picture): 1 written, 0 nothing to convert, -1 failed.
    virtual int WritePicture(__Kv_PICTURE_S__ *) { return 0; }
    virtual bool SetEnable(bool enable) { return enable; }
    virtual int Init(const __Kv_FRAME_S__ *frame) = 0;
    virtual void UnInit() = 0;
    // False: pictures in other pixel formats than 8-bit 4:2:0 are left for
    // WritePicture (no planes in the record) instead of converted at once.
    void SetConvert(bool convert) { m_convert = convert; }

protected:
    bool m_hardwareRequested;
    bool m_initialised = false;
    bool m_enabled = true;
    bool m_firstPictureReported = false;
    bool m_convert = true;
    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 0;
    int m_channel = -1;
};

class CFFmpegDecoder final : public CBaseDecoder {
public:
    CFFmpegDecoder(bool hardware, bool flag);
    ~CFFmpegDecoder() override;
    int DecodeFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out) override;
    bool SetEnable(bool enable) override
    {
        m_enabled = enable;
        return enable;
    }
    int ReceivePicture(__Kv_DEC_FRAME_S__ *out) override;
    void Drain() override;
    const KvFrameHead *PictureHead() const override { return m_havePictureHead ? &m_pictureHead : nullptr; }
    const AVFrame *SharedFrame() const override;
    int WritePicture(__Kv_PICTURE_S__ *dst) override;
    int Init(const __Kv_FRAME_S__ *frame) override;
    void UnInit() override;
    // FFmpeg codec id for a frame head's codec code, 0 for none.
    static int CodecIdFor(int encode_type);

private:
    // Frame heads ride through the decoder by sequence number (the packet's
    // pts); a picture comes out with the head of the frame that carried it,
    // also when the stream has B-frames and pictures leave in another order.
    static constexpr int kHeadSlots = 64;
    struct HeadSlot {
        int64_t sequence = 0;
        KvFrameHead head{};
    };

    void ResetDecoder();
    int DecodeFrameV1(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out);
    // avcodec_receive_frame, and on success the picture's own head looked up.
    int ReceiveFrame();
    // Points out at 8-bit I420 planes of the received frame, converting by the
    // frame's real pixel format when it is anything else (unless conversion is
    // left to WritePicture).
    int ExportPicture(__Kv_DEC_FRAME_S__ *out);
    // Converts the received frame into I420 planes with swscale; false on failure.
    bool ConvertTo(uint8_t *const planes[3], const int strides[3]);
    // The I420 picture turned by m_turns quarter turns clockwise, in
    // m_turned; null when memory ran short.
    AVFrame *Turn(const AVFrame *src);

    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_converted = nullptr;
    // The turned picture, and the turns of the picture handed out last.
    AVFrame *m_turned = nullptr;
    int m_turns = 0;
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    int m_codecId = 0;
    bool m_mjpeg = false;
    bool m_draining = false;
    int64_t m_sequence = 0;
    HeadSlot m_heads[kHeadSlots];
    KvFrameHead m_lastFedHead{};
    KvFrameHead m_pictureHead{};
    bool m_havePictureHead = false;
};

class VideoDecodeWrapper {
public:
    VideoDecodeWrapper() = default;
    ~VideoDecodeWrapper();
    VideoDecodeWrapper(const VideoDecodeWrapper &) = delete;
    VideoDecodeWrapper &operator=(const VideoDecodeWrapper &) = delete;
    // 0 when out holds a picture; -1 refused; -2 no decoder; else the decoder's result.
    // head (when given) receives the head of the frame the picture belongs to,
    // which is not the frame just given when the stream reorders pictures.
    // convert false: see CBaseDecoder::SetConvert (the picture then goes through CopyPicture).
    int DecodeVideoFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out, bool whole_frame,
                         KvFrameHead *head = nullptr, bool convert = true);
    // A further picture that is ready: 0 with out and head set, -3 none.
    int NextPicture(__Kv_DEC_FRAME_S__ *out, KvFrameHead *head, bool convert = true);
    // End of the stream: the pictures still inside the decoder come out through
    // NextPicture; the next frame decoded must be a key frame.
    void Drain();
    // The picture last handed out (dec) as a picture of the pool: sharing the
    // decoder's frame when it is 8-bit 4:2:0, else converted (or, from a decode
    // hook, copied) into a block of the pool: at most one copy between decoder
    // and renderer. Head fields are left to the caller; null when memory ran short.
    __Kv_PICTURE_S__ *MakePicture(const __Kv_DEC_FRAME_S__ &dec, kvplay::PicturePool &pool);
    VideoDecodeWrapper *UnInit();
    void SetPlayWnd(void *window, const _SetPlayWndParam_ *param);
    void SetConvertHW2SW(bool convert) { m_convertHw = convert; }
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p);

private:
    bool CopyPicture(const __Kv_DEC_FRAME_S__ &dec, __Kv_PICTURE_S__ *picture);

    CBaseDecoder *m_decoder = nullptr;
    bool m_waitKey = true;
    uint32_t m_lastFrameNo = 0;
    uint32_t m_codec = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_hardware = true;
    bool m_convertHw = true;
    void *m_window = nullptr;
    uint8_t *m_hookBlock = nullptr;
    uint64_t m_hookCapacity = 0;
    _ManyCallbacksParam_ m_callbacks{};
};

// Appends one line to the player log file (when one is open).
void KvPlayTrace(const char *format, ...);
// Opens the player log file once; later calls keep the first.
void KvPlayTraceOpen(const char *path);
void KvPlayTraceClose();
