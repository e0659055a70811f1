#pragma once
// Sound of the play instances: G.711/G.726 (spandsp) and AAC/FLAC (libavcodec)
// decoding into 16-bit PCM played in 960-byte blocks, and the capture side of
// two-way talk that encodes PCM into talk frames. Devices come from the
// platform's audio back end.
#include "AudioCodecs.h"
#include "KvPlayTypes.h"
#include "TaskPool.h"
#include "WorkThread.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

struct g711_state_s;
struct g726_state_s;
namespace kv {
class AudioSink;
class AudioSource;
}

class KvAudioBuffer {
public:
    explicit KvAudioBuffer(size_t initial = 2048) : m_data(initial) {}
    size_t readableBytes() const { return m_write - m_read; }
    size_t writableBytes() const { return m_data.size() - m_write; }
    size_t prependableBytes() const { return m_read; }
    uint8_t *begin() { return m_data.data(); }
    uint8_t *beginRead() { return begin() + m_read; }
    uint8_t *beginWrite() { return begin() + m_write; }
    void append(const void *data, size_t length);
    void ensureWritableBytes(size_t length);
    void hasWritten(size_t length) { m_write += length; }
    void hasRead(size_t length) { m_read += length; }
    void retrieveAll() { m_read = m_write = 0; }

private:
    void makeSpace(size_t length);
    std::vector<uint8_t> m_data;
    size_t m_read = 0;
    size_t m_write = 0;
};

namespace kv {
// spandsp G.711: law 0 A-law, else µ-law.
class g711 {
public:
    explicit g711(int flag);
    ~g711();
    int decode(const void *in, int in_bytes, void *out);
    int encode(const void *in, int in_bytes, void *out);

private:
    g711_state_s *m_state;
};
// spandsp G.726: rate code 0..3 for 16, 24, 32, 40 kbit/s, MSB-first packing.
class g726 {
public:
    explicit g726(int rate_code);
    ~g726();
    int decode(const void *in, int in_bytes, void *out);
    int encode(const void *in, int samples, void *out);

private:
    g726_state_s *m_state;
};
} // namespace kv

// One block of caller-supplied PCM: a byte count and the bytes, in one
// allocation of length + 16 bytes from the system allocator.
struct _RECORD_AUDIO_INFO_ {
    uint32_t length;
    uint8_t *bytes() { return reinterpret_cast<uint8_t *>(this) + sizeof(uint32_t); }
};

typedef void (*KvAudioDbCallback)(int level, int reserved, void *user);
typedef void (*KvDualTalkCallback)(int length, const char *frame, void *user);

class BaseAudio {
public:
    static constexpr int kPlayback = 2;
    static constexpr int kCapture = 4;
    static constexpr int kBlockBytes = 960;
    static constexpr int kPrimeBytes = 1920;
    static constexpr int kTalkFrameLimit = 1400;
    static constexpr int kTalkPayloadBytes = 2012;

    explicit BaseAudio(int kind);
    virtual ~BaseAudio();
    BaseAudio(const BaseAudio &) = delete;
    BaseAudio &operator=(const BaseAudio &) = delete;

    virtual int PlayPcm(const void *, unsigned long) { return -1; }
    virtual int SetVolume(int) { return -1; }
    virtual int GetVolume() { return -1; }
    virtual int SetMute(bool) { return -1; }
    virtual int GetMute() { return -1; }
    virtual int SetSampleRate(int) { return 0; }
    virtual int OpenDevice() = 0;
    virtual int CloseDevice() = 0;

    int Start();
    int Stop();
    int Update(__Kv_FRAME_S__ *frame);
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p);
    int RegisterSetAudioDbCallback(KvAudioDbCallback cb, void *user);
    void process_audio_db(const char *pcm, int bytes);
    static int AudioLevel(const int16_t *samples, int bytes);

    // Capture side (two-way talk).
    BaseAudio *SetAudioCaptureConfig(const AudioTalkConfig_Ex *config);
    BaseAudio *RegisterCallback(KvDualTalkCallback cb, void *user);
    void HandleRecordData(_RECORD_AUDIO_INFO_ *record);
    void HandleRecordData(const char *pcm, int length);
    int process_record_data(const char *block);
    // Bytes of PCM one talk block takes; 0 when the codec has no encoder.
    int captureBlockBytes() const { return m_blockBytes; }

protected:
    int StopInside();
    int UpdateInside(__Kv_FRAME_S__ *frame);
    void HandleRecordDataLocked(const char *pcm, int length);
    void HandleRecordDataInside(const char *pcm, int length);
    // True on the thread of the capture work: the record thread's loop, or
    // a capture device's callback.
    bool InCapture() const { return m_inRecordThread.here() || m_inCapture.here(); }
    void ClearStopped();
    void StartHandleRecordThread();
    // Ends the record thread and waits for it, also for one that ended itself.
    void StopHandleRecordThread();
    // Waits for a record thread making a stop asked from inside the capture
    // work, which clears what the owner is about to set.
    void JoinSelfStopped();
    static long HandleRecordThreadFun(void *self);
    void HandleRecordThread();

    const int m_kind;
    // playback
    int m_channels = 0;
    int m_bits = 0;
    int m_sampleRate = 0;
    int m_codec = 0;
    KvAudioBuffer m_pcm;
    bool m_priming = true;
    kv::g711 m_alaw{0};
    kv::g711 m_ulaw{1};
    std::unique_ptr<kv::g726> m_g726;
    std::unique_ptr<kv::aac_decode> m_aac;
    std::unique_ptr<kv::flac_decoder> m_flac;
    std::atomic<bool> m_running{true};
    kv_mutex m_runMutex;
    bool m_useRunMutex;
    // The thread in the owner's audio hooks (under m_runMutex), and a stop
    // it asked from inside them, made once they return.
    kvplay::WorkThread m_inHooks;
    bool m_stopAsked = false;
    KvAudioDbCallback m_dbCallback = nullptr;
    void *m_dbUser = nullptr;
    _ManyCallbacksParam_ m_callbacks{};
    std::vector<uint8_t> m_hookIn;
    std::vector<uint8_t> m_hookOut;
    std::vector<uint8_t> m_hookPcm;
    // capture
    int m_capChannels = 0;
    int m_capBits = 0;
    int m_capRate = 0;
    int m_capCodec = 0;
    kv::g711 m_capAlaw{0};
    std::unique_ptr<kv::g726> m_capG726;
    std::unique_ptr<kv::aac_encode> m_capAac;
    int m_blockBytes = kBlockBytes;
    KvAudioBuffer m_captured;
    uint8_t m_outFrame[40 + kTalkPayloadBytes] = {};
    int m_outPos = -1;
    uint32_t m_outCounter = 0;
    KvDualTalkCallback m_talkCallback = nullptr;
    void *m_talkUser = nullptr;
    int m_external = 0;
    std::list<_RECORD_AUDIO_INFO_ *> m_externalQueue;
    kv_mutex m_queueMutex;
    KvAudioBuffer m_externalPcm;
    std::atomic<bool> m_threadRunning{false};
    // A record thread was started and not yet waited for (owner's side only).
    bool m_threadStarted = false;
    // The threads in the capture work, and a stop asked from inside it: the
    // ask is handed to the record thread once that work returned, and the
    // record thread makes it and ends.
    kvplay::WorkThread m_inRecordThread;
    kvplay::WorkThread m_inCapture;
    static constexpr int kCaptureStopNone = 0;
    static constexpr int kCaptureStopAsked = 1;
    static constexpr int kCaptureStopHanded = 2;
    std::atomic<int> m_captureStop{kCaptureStopNone};
    kv_event m_dataReady{false, false};
    kv_event m_threadEnded{true, false};
};

// Output through the platform audio sink.
class AudioPlayObject final : public BaseAudio {
public:
    AudioPlayObject();
    ~AudioPlayObject() override;
    int PlayPcm(const void *pcm, unsigned long length) override;
    int SetVolume(int v) override;
    int GetVolume() override { return m_volume; }
    int SetMute(bool m) override;
    int GetMute() override { return m_mute; }
    int OpenDevice() override;
    int CloseDevice() override;

private:
    void applyVolume();
    std::unique_ptr<kv::AudioSink> m_sink;
    bool m_open = false;
    int m_volume = 50;
    bool m_mute = false;
    bool m_pending = false;
};

// Microphone through the platform audio source.
class AudioRecordObject final : public BaseAudio {
public:
    AudioRecordObject();
    ~AudioRecordObject() override;
    int OpenDevice() override;
    int CloseDevice() override;

private:
    std::unique_ptr<kv::AudioSource> m_source;
};

class AudioRenderWrapper {
public:
    explicit AudioRenderWrapper(bool talk) : m_talk(talk) {}
    ~AudioRenderWrapper();
    AudioRenderWrapper(const AudioRenderWrapper &) = delete;
    AudioRenderWrapper &operator=(const AudioRenderWrapper &) = delete;

    int Update(__Kv_FRAME_S__ *frame);
    int Start();
    int Stop();
    int SetVolume_s(int v);
    int GetVolume_s();
    int SetMute_s(bool m);
    int GetMute_s();
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p);
    // talk side
    void SetAudioCaptureConfig(const AudioTalkConfig_Ex *config);
    void RegisterCallback(KvDualTalkCallback cb, void *user);
    bool is_full_duplex() const { return m_talkMode == 1; }
    int SendAudioData(const char *pcm, int length);
    int RegisterSetAudioDbCallback(KvAudioDbCallback cb, void *user);
    BaseAudio *playback() { return m_play.get(); }

private:
    std::unique_ptr<BaseAudio> m_capture;
    std::unique_ptr<BaseAudio> m_play;
    bool m_talk;
    int m_channels = 0;
    int m_bits = 0;
    int m_rate = 0;
    int m_talkCodec = 1;
    bool m_useEcho = false;
    int m_talkMode = 0;
    int m_talkOption = 0;
    int m_external = 0;
    int m_volume = 50;
    bool m_mute = false;
    _ManyCallbacksParam_ m_callbacks{};
    KvAudioDbCallback m_dbCallback = nullptr;
    void *m_dbUser = nullptr;
};
