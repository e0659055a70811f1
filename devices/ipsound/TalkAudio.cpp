/*
 * Converts 16-bit samples to and from G.711 and carries both directions of a talk on this machine.
 * Microphone blocks reach onCaptured on the device's own thread, gather in m_captured until a
 * frame is full, and leave through m_send as stored frames. Received frames take the other way:
 * play checks the head, decodes the payload and writes it to the loudspeaker. One mutex guards
 * what the two directions and close share. Nothing is sent until open has set the sender and
 * startSending has switched sending on.
 */
#include "TalkAudio.h"

#include "talk_packets.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>

namespace kvipsound {

namespace {

constexpr std::size_t kHeadSize = rtsp::rtsp_client::kTalkFrameHeadSize;
constexpr std::size_t kHeadPtsAt = 24;
constexpr std::size_t kHeadBlockAt = 38;
// What the RTSP receive path writes into the head of an audio frame.
constexpr std::size_t kHeadCodecAt = 5;
constexpr std::size_t kHeadRateAt = 32;
// These numbers belong to the receive path and are not RTP payload types: PCMA is 1 here but 8 in
// kPayloadPcma.
constexpr uint8_t kReceivedPcma = 1;
constexpr uint8_t kReceivedPcmu = 2;
constexpr std::size_t kReceivedPrefixSize = 4; // block header before G.711 bytes
constexpr int64_t kSampleUs = 1000000 / kTalkSampleRate;
constexpr double kLoudspeakerVolume = 1.0;

uint32_t readLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

uint8_t linearToUlaw(int16_t pcm)
{
    constexpr int kBias = 0x84;
    // 32635 plus the bias of 132 is 32767, so the biased sample fits 15 bits and the search from
    // 0x4000 finds its top bit.
    constexpr int kClip = 32635;
    int sample = pcm;
    const int sign = (sample >> 8) & 0x80;
    if (sign)
        sample = -sample;
    if (sample > kClip)
        sample = kClip;
    sample += kBias;
    // 1000 becomes 1132 with the bias and its top bit is 0x400, so the exponent is 3 and the
    // mantissa 1; inverted, that gives 0xCE, which ulawToLinear turns back into 988.
    int exponent = 7;
    for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (sample >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

uint8_t linearToAlaw(int16_t pcm)
{
    int sample = pcm >> 3;
    int mask = 0xD5;
    if (sample < 0) {
        mask = 0x55;
        // The extra 1 maps -1 to 0 and -4096 to 4095, which keeps the lowest input inside the last
        // segment.
        sample = -sample - 1;
    }
    static const int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int segment = 0;
    while (segment < 8 && sample > kSegmentEnd[segment])
        ++segment;
    if (segment >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    // 1000 is 125 after the shift and falls into segment 2; the code is 0x2F ^ 0xD5 = 0xFA, which
    // alawToLinear turns back into 1008.
    int value = segment << 4;
    value |= segment < 2 ? (sample >> 1) & 0x0F : (sample >> segment) & 0x0F;
    return static_cast<uint8_t>(value ^ mask);
}

int16_t ulawToLinear(uint8_t code)
{
    code = static_cast<uint8_t>(~code);
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0F;
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}

int16_t alawToLinear(uint8_t code)
{
    code ^= 0x55;
    const int segment = (code >> 4) & 0x07;
    int magnitude = (code & 0x0F) << 4;
    // Half a step is added to land in the middle of the interval, and from segment 1 on also the
    // leading bit 0x100 that the encoder leaves out.
    magnitude += segment == 0 ? 8 : 0x108;
    if (segment > 1)
        magnitude <<= segment - 1;
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

hl::shared_buffer makeTalkFrame(const int16_t *samples, uint8_t payloadType, uint64_t ptsUs)
{
    auto bytes = boost::make_shared<std::vector<uint8_t>>(kHeadSize + kTalkFrameSamples, 0);
    uint8_t *head = bytes->data();
    std::memcpy(head, "KvFm", 4);
    head[4] = 'A';
    for (int i = 0; i < 8; ++i)
        head[kHeadPtsAt + std::size_t(i)] = static_cast<uint8_t>(ptsUs >> (8 * i));
    head[kHeadBlockAt] = static_cast<uint8_t>(kTalkFrameSamples);
    head[kHeadBlockAt + 1] = static_cast<uint8_t>(kTalkFrameSamples >> 8);
    for (int i = 0; i < kTalkFrameSamples; ++i)
        head[kHeadSize + std::size_t(i)] =
            payloadType == kPayloadPcma ? linearToAlaw(samples[i]) : linearToUlaw(samples[i]);
    hl::shared_buffer buffer;
    buffer.data = bytes->data();
    buffer.size = bytes->size();
    buffer.owner = bytes;
    return buffer;
}

uint8_t chooseTalkPayload(const std::vector<int32_t> &offeredPayloadTypes)
{
    for (int32_t type : offeredPayloadTypes)
        if (type == kPayloadPcmu || type == kPayloadPcma)
            return static_cast<uint8_t>(type);
    return kPayloadPcmu;
}

IntercomAudio::IntercomAudio(kv::AudioBackend &backend) : m_backend(backend) {}

IntercomAudio::~IntercomAudio() { close(); }

void IntercomAudio::open(SendFn send)
{
    kv::AudioFormat format;
    format.sample_rate = kTalkSampleRate;
    format.channels = 1;
    format.bits_per_sample = 16;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_send = std::move(send);
        m_loudspeaker = m_backend.createSink();
        if (m_loudspeaker->open(format))
            m_loudspeaker->setVolume(kLoudspeakerVolume);
        else
            m_loudspeaker.reset();
    }
    // Opened outside the lock: its blocks arrive on its own thread and take it.
    auto microphone = m_backend.createSource();
    if (!microphone->open(format, [this](const char *pcm, int size) { onCaptured(pcm, size); }))
        microphone.reset();
    m_microphone = std::move(microphone);
}

void IntercomAudio::startSending(uint8_t payloadType)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed)
        return;
    m_payloadType = payloadType;
    m_sending = true;
}

void IntercomAudio::onCaptured(const char *pcm, int sizeBytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Sound captured before startSending is dropped, not queued, so the talk starts with live
    // sound at time 0.
    if (m_closed || !m_sending || sizeBytes <= 0)
        return;
    // Blocks may end inside a sample: bytes wait until a whole frame is there.
    m_captured.insert(m_captured.end(), pcm, pcm + sizeBytes);
    constexpr std::size_t kFrameBytes = kTalkFrameSamples * sizeof(int16_t);
    int16_t samples[kTalkFrameSamples];
    std::size_t used = 0;
    // With 700 bytes waiting, two frames of 320 go out and 60 bytes stay for the next block.
    for (; m_captured.size() - used >= kFrameBytes; used += kFrameBytes) {
        std::memcpy(samples, m_captured.data() + used, kFrameBytes);
        // Time is counted from the samples sent, not read from a clock: 0, 20000, 40000
        // microseconds and so on.
        const uint64_t ptsUs = m_sentSamples * uint64_t(kSampleUs);
        // Called with m_lock held, so the sender must not call back into this object.
        m_send(makeTalkFrame(samples, m_payloadType, ptsUs), m_payloadType);
        m_sentSamples += kTalkFrameSamples;
    }
    m_captured.erase(m_captured.begin(), m_captured.begin() + std::ptrdiff_t(used));
}

void IntercomAudio::play(const rtsp::frame_views &frame)
{
    if (frame.empty() || frame[0].size < kHeadSize)
        return;
    const uint8_t *head = frame[0].data;
    const uint8_t codec = head[kHeadCodecAt];
    if ((codec != kReceivedPcmu && codec != kReceivedPcma) || readLe32(head + kHeadRateAt) != kTalkSampleRate)
        return; // only G.711 at the talk rate is played
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_closed || !m_loudspeaker)
        return;
    m_decoded.clear();
    // The prefix may be spread over several views: with views of 3 and 10 bytes the first is
    // dropped whole and the second loses one byte.
    std::size_t skip = kReceivedPrefixSize;
    for (std::size_t v = 1; v < frame.size(); ++v) {
        const std::size_t n = frame[v].size;
        const std::size_t drop = std::min(skip, n);
        skip -= drop;
        for (std::size_t i = drop; i < n; ++i)
            m_decoded.push_back(codec == kReceivedPcma ? alawToLinear(frame[v].data[i]) : ulawToLinear(frame[v].data[i]));
    }
    if (!m_decoded.empty())
        m_loudspeaker->write(m_decoded.data(), m_decoded.size() * sizeof(int16_t));
}

void IntercomAudio::close()
{
    {
        // This lock ends before the microphone is closed; held longer, it would stop the very
        // block in onCaptured that the closing waits for.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_closed)
            return;
        m_closed = true;
        m_send = nullptr;
    }
    // Closing the microphone waits for a block being handed over; that block
    // sees m_closed and goes nowhere.
    if (m_microphone)
        m_microphone->close();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_loudspeaker)
        m_loudspeaker->close();
}

} // namespace kvipsound
