#pragma once
// Video decoding of H.264, H.265 and Motion JPEG frames with FFmpeg, one frame
// in and at most one picture out, and the decode step of a play instance.
#include "KvPlayTypes.h"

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
    virtual bool SetEnable(bool enable) { return enable; }
    virtual int Init(const __Kv_FRAME_S__ *frame) = 0;
    virtual void UnInit() = 0;

protected:
    bool m_hardwareRequested;
    bool m_initialised = false;
    bool m_enabled = true;
    bool m_firstPictureReported = false;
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
    int Init(const __Kv_FRAME_S__ *frame) override;
    void UnInit() override;
    // FFmpeg codec id for a frame head's codec code, 0 for none.
    static int CodecIdFor(int encode_type);

private:
    void ResetDecoder();
    int DecodeFrameV1(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out);
    // Points out at 8-bit I420 planes of the received frame, converting by the
    // frame's real pixel format when it is anything else.
    int ExportPicture(__Kv_DEC_FRAME_S__ *out);

    AVCodecContext *m_ctx = nullptr;
    AVFrame *m_frame = nullptr;
    AVFrame *m_converted = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    int m_codecId = 0;
    bool m_mjpeg = false;
};

class VideoDecodeWrapper {
public:
    VideoDecodeWrapper() = default;
    ~VideoDecodeWrapper();
    VideoDecodeWrapper(const VideoDecodeWrapper &) = delete;
    VideoDecodeWrapper &operator=(const VideoDecodeWrapper &) = delete;
    // 0 when out holds a picture; -1 refused; -2 no decoder; else the decoder's result.
    int DecodeVideoFrame(__Kv_FRAME_S__ *frame, __Kv_DEC_FRAME_S__ *out, bool whole_frame);
    VideoDecodeWrapper *UnInit();
    void SetPlayWnd(void *window, const _SetPlayWndParam_ *param);
    void SetConvertHW2SW(bool convert) { m_convertHw = convert; }
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p);

private:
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
