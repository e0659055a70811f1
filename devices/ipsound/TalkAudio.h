#pragma once
// The sound of the speaker library's talk connections: G.711 samples, the
// stored-frame form the back-channel sender takes, and the intercom's sound
// on this machine (microphone out to the speaker, the speaker's sound to the
// loudspeaker).
#include "KvAudioDevice.h"
#include "hl_strand.h"
#include "rtsp_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kvipsound {

constexpr int kTalkSampleRate = 8000;
constexpr int kTalkFrameSamples = 160; // 20 ms
constexpr uint8_t kPayloadPcmu = 0;
constexpr uint8_t kPayloadPcma = 8;

uint8_t linearToUlaw(int16_t pcm);
uint8_t linearToAlaw(int16_t pcm);
int16_t ulawToLinear(uint8_t code);
int16_t alawToLinear(uint8_t code);

// One stored frame (40-byte head, then kTalkFrameSamples G.711 bytes) of the
// samples, encoded for the payload type (PCMA for 8, PCMU otherwise).
hl::shared_buffer makeTalkFrame(const int16_t *samples, uint8_t payloadType, uint64_t ptsUs);

// The first G.711 payload type among the back-channel's offer, PCMU when the
// offer names neither.
uint8_t chooseTalkPayload(const std::vector<int32_t> &offeredPayloadTypes);

// The intercom's sound on this machine. The microphone is captured at 8 kHz
// mono, cut into 20 ms frames and handed to the sender once sending is on;
// the speaker's G.711 frames are decoded and played. A device that cannot be
// opened leaves that direction silent; the talk itself goes on.
class IntercomAudio {
public:
    using SendFn = std::function<void(const hl::shared_buffer &frame, uint8_t payloadType)>;

    explicit IntercomAudio(kv::AudioBackend &backend);
    ~IntercomAudio();
    IntercomAudio(const IntercomAudio &) = delete;
    IntercomAudio &operator=(const IntercomAudio &) = delete;

    // Opens the microphone and the loudspeaker; frames go to send.
    void open(SendFn send);
    // Captured frames go out from now on, encoded for the payload type.
    void startSending(uint8_t payloadType);
    // One received audio frame (stored-frame head, then its payload views).
    void play(const rtsp::frame_views &frame);
    // Idempotent; nothing is sent or played once it returns.
    void close();

private:
    void onCaptured(const char *pcm, int sizeBytes);

    kv::AudioBackend &m_backend;
    std::unique_ptr<kv::AudioSource> m_microphone;
    std::unique_ptr<kv::AudioSink> m_loudspeaker;
    std::mutex m_lock; // everything below, and the use of the loudspeaker
    bool m_closed = false;
    bool m_sending = false;
    uint8_t m_payloadType = kPayloadPcmu;
    SendFn m_send;
    std::vector<char> m_captured; // less than one frame, waiting for the rest
    uint64_t m_sentSamples = 0;
    std::vector<int16_t> m_decoded;
};

} // namespace kvipsound
