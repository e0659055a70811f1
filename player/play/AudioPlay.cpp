/*
 * Decodes and plays received sound, and encodes captured sound into talk frames. Update leads
 * through UpdateInside, which gathers PCM in m_pcm and passes whole blocks to PlayPcm, where the
 * output device is opened. Captured PCM comes from the device's callback or from a queue emptied
 * by the record thread; both ways meet in HandleRecordDataInside, and process_record_data fills
 * m_outFrame for the talk callback. A stop asked from inside a callback is only noted, and made
 * once that callback has returned. AudioRenderWrapper holds one object per direction and restarts
 * playback when the format in the frame heads changes.
 */
#include "AudioPlay.h"

#include "KvAudioDevice.h"
#include "record/KvFrameHead.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <spandsp/telephony.h>
#include <spandsp/bit_operations.h>
#include <spandsp/bitstream.h>
#include <spandsp/g711.h>
#include <spandsp/g726.h>

// ---- KvAudioBuffer ----

void KvAudioBuffer::append(const void *data, size_t length)
{
    if (!data || length == 0)
        return;
    // Making room may move the stored bytes, so beginWrite is asked for only afterwards.
    ensureWritableBytes(length);
    std::memcpy(beginWrite(), data, length);
    hasWritten(length);
}

void KvAudioBuffer::ensureWritableBytes(size_t length)
{
    if (writableBytes() < length)
        makeSpace(length);
}

void KvAudioBuffer::makeSpace(size_t length)
{
    // Grows only if the free tail and the bytes already read in front are too little together.
    // With 10 bytes free and 60 read, a request for 50 moves the unread bytes to the front, and
    // one for 80 enlarges the storage.
    if (writableBytes() + prependableBytes() < length) {
        m_data.resize(m_write + length);
    } else {
        const size_t readable = readableBytes();
        // The old and new place of the unread bytes can overlap, which memcpy does not allow.
        std::memmove(begin(), beginRead(), readable);
        m_read = 0;
        m_write = readable;
    }
}

// ---- codec adapters ----

namespace kv {

g711::g711(int flag) : m_state(g711_init(nullptr, flag == 0 ? G711_ALAW : G711_ULAW)) {}
g711::~g711() { g711_free(m_state); }
int g711::decode(const void *in, int in_bytes, void *out)
{
    if (!m_state || !in || in_bytes <= 0 || !out)
        return -1;
    return g711_decode(m_state, static_cast<int16_t *>(out), static_cast<const uint8_t *>(in), in_bytes);
}
int g711::encode(const void *in, int in_bytes, void *out)
{
    // At least one whole 16-bit sample is needed; the halving below drops an odd last byte. The
    // result counts code bytes, one per sample, so 640 bytes of PCM give 320.
    if (!m_state || !in || in_bytes <= 1 || !out)
        return -1;
    return g711_encode(m_state, static_cast<uint8_t *>(out), static_cast<const int16_t *>(in), in_bytes / 2);
}

// Rate codes 0 to 3 give 16000, 24000, 32000 and 40000 bit/s.
g726::g726(int rate_code)
    : m_state(g726_init(nullptr, rate_code * 8000 + 16000, G726_ENCODING_LINEAR, G726_PACKING_LEFT)) {}
g726::~g726() { g726_free(m_state); }
int g726::decode(const void *in, int in_bytes, void *out)
{
    if (!m_state || !in || in_bytes <= 0 || !out)
        return -1;
    return g726_decode(m_state, static_cast<int16_t *>(out), static_cast<const uint8_t *>(in), in_bytes);
}
// Counts its input in samples, where g711::encode counts bytes.
int g726::encode(const void *in, int samples, void *out)
{
    if (!m_state || !in || samples <= 0 || !out)
        return -1;
    return g726_encode(m_state, static_cast<uint8_t *>(out), static_cast<const int16_t *>(in), samples);
}

} // namespace kv

// ---- BaseAudio: playback ----

namespace {
constexpr int kCodecPcm = 0;
constexpr int kCodecAac = 10;
constexpr int kCodecFlac = 200;
constexpr int kPcmBits = 16;
} // namespace

// An object that only captures works without m_runMutex: Stop and HandleRecordDataLocked take the
// lock only where this flag is set.
BaseAudio::BaseAudio(int kind)
    : m_kind(kind), m_useRunMutex(kind == kPlayback || kind == (kPlayback | kCapture))
{
}

BaseAudio::~BaseAudio()
{
    // The record thread empties and frees the same queue, so it has to end before the leftovers
    // are freed here.
    StopHandleRecordThread();
    for (auto *r : m_externalQueue)
        std::free(r);
}

int BaseAudio::Start()
{
    // From inside the talk's own callbacks a running talk goes on; one
    // stopped there cannot start again before its stop is made.
    if (InCapture())
        return m_captureStop == kCaptureStopNone ? 0 : -1;
    m_priming = true;
    // Set before the thread and the device start, because the capture methods throw away sound
    // that arrives while this is false.
    m_running = true;
    if (m_kind & kCapture) {
        // Runs for device capture too: this thread is the one that closes the device when a stop
        // was asked from inside its callback.
        StartHandleRecordThread();
        if (!m_external)
            return OpenDevice();
    }
    // Playback opens no device here; PlayPcm does so with its first block, when the format is
    // known.
    return 0;
}

int BaseAudio::Stop()
{
    // Cleared before any lock is taken, so that work under way in another thread sees it at its
    // next check and gives up the lock sooner.
    m_running = false;
    if (InCapture()) {
        // Asked from inside the talk or level callback: nothing more is sent,
        // and the record thread makes the stop once the capture work
        // returned, outside the capture device's callback.
        int none = kCaptureStopNone;
        // Moves only from none to asked, so a second Stop in the same callback cannot set back a
        // stop already handed to the record thread.
        m_captureStop.compare_exchange_strong(none, kCaptureStopAsked);
        m_threadRunning = false;
        return 0;
    }
    if (m_useRunMutex) {
        // Asked from inside the owner's audio hooks, which run under the
        // lock: nothing more plays, and the stop is made as they return.
        if (m_inHooks.here()) {
            m_stopAsked = true;
            return 0;
        }
        // Waits for an Update in another thread to finish, since the stop empties the buffers that
        // Update works on.
        std::lock_guard<kv_mutex> g(m_runMutex);
        return StopInside();
    }
    return StopInside();
}

int BaseAudio::StopInside()
{
    // A record thread making a stop asked from inside closes the device: it
    // is waited for first.
    StopHandleRecordThread();
    const int rc = CloseDevice();
    ClearStopped();
    return rc;
}

void BaseAudio::ClearStopped()
{
    {
        // HandleRecordData may be adding a record from another thread.
        std::lock_guard<kv_mutex> g(m_queueMutex);
        for (auto *r : m_externalQueue)
            std::free(r);
        m_externalQueue.clear();
    }
    m_externalPcm.retrieveAll();
    // Zero channels make the next frame's head set the format again, and the zeroed codec makes a
    // compressed stream create a new decoder.
    m_channels = m_bits = m_sampleRate = m_codec = 0;
    // The talk format is forgotten as well: unless SetAudioCaptureConfig is called again,
    // RegisterCallback puts in its default.
    m_capChannels = m_capBits = m_capRate = m_capCodec = 0;
    m_pcm.retrieveAll();
    m_captured.retrieveAll();
    // Packets of a stopped talk never go out with those of the next, which
    // may use another codec: a frame's packets all have one length.
    m_outPos = -1;
    m_priming = true;
}

int BaseAudio::Update(__Kv_FRAME_S__ *frame)
{
    if (m_useRunMutex) {
        std::lock_guard<kv_mutex> g(m_runMutex);
        int rc;
        {
            kvplay::WorkThread::Scope hooks(m_inHooks);
            rc = UpdateInside(frame);
        }
        // Stop left this flag because it was called from a hook. The stop is made under the lock
        // still held, when UpdateInside no longer uses m_pcm; the caller gets the frame's result,
        // not the stop's.
        if (m_stopAsked) {
            m_stopAsked = false;
            StopInside();
        }
        return rc;
    }
    return UpdateInside(frame);
}

int BaseAudio::RegisterManyCallbacks(const _ManyCallbacksParam_ *p)
{
    // Null keeps the callbacks set before.
    if (p)
        m_callbacks = *p;
    return 0;
}

int BaseAudio::RegisterSetAudioDbCallback(KvAudioDbCallback cb, void *user)
{
    m_dbCallback = cb;
    m_dbUser = user;
    return 0;
}

int BaseAudio::AudioLevel(const int16_t *samples, int bytes)
{
    if (!samples || bytes < 2)
        return 0;
    int32_t sum = 0;
    // Widened to 32 bits first, as -32768 has no positive counterpart in 16 bits.
    for (int i = 0; i < bytes / 2; ++i)
        sum += std::abs(int32_t(samples[i]));
    // Twice the sum over the byte count is the mean per sample. Silence is set to -96 dB, because
    // the logarithm of 0 has no value, and gives level 0; a block of samples all at 32767 lies
    // about 6 dB below the reference and gives 93.
    const double mean = 2.0 * sum / bytes;
    const double db = mean > 0 ? 20.0 * std::log10(mean / 65535.0) : -96.0;
    return int(100.0 * (db + 96.0) / 96.0);
}

void BaseAudio::process_audio_db(const char *pcm, int bytes)
{
    if (m_dbCallback)
        m_dbCallback(AudioLevel(reinterpret_cast<const int16_t *>(pcm), bytes), 0, m_dbUser);
}

int BaseAudio::UpdateInside(__Kv_FRAME_S__ *frame)
{
    if (!m_running || !frame)
        return 0;
    const KvFrameHead &h = frame->head;
    // PCM left from the former codec is dropped and the buffer fills up afresh. Decoders are made
    // only if the owner has no decode hook of its own.
    if (h.encode_type != m_codec) {
        m_codec = h.encode_type;
        m_pcm.retrieveAll();
        m_priming = true;
        if (!m_callbacks.audio_decode) {
            if (m_codec >= 36 && m_codec <= 39) {
                m_g726 = std::make_unique<kv::g726>(m_codec - 36);
            } else if (m_codec == kCodecAac) {
                m_aac = std::make_unique<kv::aac_decode>();
                m_aac->init(h);
            } else if (m_codec == kCodecFlac) {
                m_flac = std::make_unique<kv::flac_decoder>();
                m_flac->init(h);
            }
        }
    }
    // Taken from the first frame after a stop only; later changes of format reach this object as a
    // Stop and Start from AudioRenderWrapper::Update.
    if (m_channels == 0) {
        m_priming = true;
        m_channels = h.AudioHead.channels;
        m_bits = h.AudioHead.bits_per_sample;
        m_sampleRate = int(h.AudioHead.sample_rate);
    }
    const uint32_t packLen = h.AudioHead.PackLen;
    // All packets of a frame have the same length: 656 bytes with a PackLen of 164 are 4 packets,
    // while 660 bytes are refused.
    if (packLen == 0 || h.FrameSize % packLen != 0)
        return -1;
    const uint32_t packets = h.FrameSize / packLen;
    // Eight times the input covers the densest G.726 rate, where a byte holds four 2-bit codes and
    // becomes four 16-bit samples. It also bounds what a decode hook may return.
    const size_t reserve = std::max<size_t>(8 * size_t(h.FrameSize), 4096);
    m_pcm.ensureWritableBytes(reserve);
    const uint8_t *payload = frame->payload();
    // Only the first packet is looked at; its answer holds for the whole frame.
    const uint32_t skip = kvframe::hasAudioPackHeader(payload, packLen) ? uint32_t(kvframe::kAudioPackHeaderSize) : 0;
    const int codeBytes = int(packLen - skip);
    for (uint32_t i = 0; i < packets; ++i) {
        const uint8_t *code = payload + size_t(i) * packLen + skip;
        if (m_callbacks.audio_decode) {
            // The hook gets the 40-byte head with the packet's code right behind it. The buffers
            // are kept between calls and never shrink.
            const size_t inSize = std::max<size_t>(h.FrameSize + 48, m_hookIn.size());
            m_hookIn.resize(inSize);
            std::memset(m_hookIn.data(), 0, 48);
            std::memcpy(m_hookIn.data(), &h, 40);
            std::memcpy(m_hookIn.data() + 40, code, size_t(codeBytes));
            m_hookOut.resize(std::max(reserve + 56, m_hookOut.size()));
            std::memset(m_hookOut.data(), 0, 56);
            std::memcpy(m_hookOut.data(), &h, 40);
            if (m_callbacks.audio_decode(m_hookIn.data(), m_hookOut.data(), m_callbacks.user, this) != 0)
                return -1;
            if (!m_running)
                return 0;  // stopped from inside the hook
            uint32_t len = 0;
            // The hook answers in its output buffer: the PCM length at offset 44 and the samples
            // from 48. A length of 0, or one that reaches the reserve, fails the frame.
            std::memcpy(&len, m_hookOut.data() + 44, 4);
            if (len < 1 || len >= reserve)
                return -1;
            m_pcm.append(m_hookOut.data() + 48, len);
            continue;
        }
        int samples = 0;
        if (m_codec == kCodecPcm) {
            // 16-bit linear PCM (another writer's file) plays as it is.
            const size_t bytes = size_t(codeBytes) & ~size_t(1);
            m_pcm.ensureWritableBytes(bytes);
            std::memcpy(m_pcm.beginWrite(), code, bytes);
            samples = int(bytes / 2);
        } else if (m_codec == 1 || m_codec == 2) {
            // Each G.711 byte becomes one 16-bit sample, hence twice the code bytes.
            m_pcm.ensureWritableBytes(size_t(codeBytes) * 2);
            samples = (m_codec == 1 ? m_alaw : m_ulaw).decode(code, codeBytes, m_pcm.beginWrite());
            if (samples < 1)
                return -1;
        } else if (m_codec >= 36 && m_codec <= 39) {
            if (!m_g726)
                continue;
            m_pcm.ensureWritableBytes(size_t(codeBytes) * 8);
            samples = m_g726->decode(code, codeBytes, m_pcm.beginWrite());
            if (samples < 1)
                return -1;
        } else if (m_codec == kCodecAac || m_codec == kCodecFlac) {
            // These decoders take the whole packet and append their PCM
            // themselves; a stream without a rate or channel count in its
            // heads plays at the decoded one.
            const uint8_t *packet = payload + size_t(i) * packLen;
            // Goes in with the format known so far and comes back with the one delivered, which is
            // stored before the device is opened.
            kv::pcm_target target{m_channels, m_sampleRate};
            const int appended = m_codec == kCodecAac
                                     ? (m_aac ? m_aac->decode(packet, int(packLen), m_pcm, target) : -1)
                                     : (m_flac ? m_flac->decode(packet, int(packLen), m_pcm, target) : -1);
            if (appended < 0)
                return -1;
            m_channels = target.channels;
            m_sampleRate = target.sample_rate;
            m_bits = kPcmBits;
            continue;
        } else {
            continue;
        }
        // Accounts for samples a branch above wrote straight into the buffer. The hook, AAC and
        // FLAC paths skip this, since their PCM is already counted.
        m_pcm.hasWritten(size_t(samples) * 2);
    }
    // Holds playback back until kPrimeBytes have gathered, so the device does not start on a
    // nearly empty buffer. Once passed, it applies again only after a start, a stop, or a change
    // of codec or format.
    if (m_priming && m_pcm.readableBytes() < size_t(kPrimeBytes))
        return 0;
    m_priming = false;
    // The hook sees the PCM before it is played, laid out like the decode output: head first,
    // length at 44, samples from 48. Answer 1 lets it play; any other drops it, with 0 counted as
    // success.
    if (m_callbacks.audio_decoded && (m_kind & kPlayback)) {
        const size_t readable = m_pcm.readableBytes();
        m_hookPcm.resize(std::max(readable + 56, m_hookPcm.size()));
        std::memset(m_hookPcm.data(), 0, 56);
        std::memcpy(m_hookPcm.data(), &h, 40);
        const uint32_t len32 = uint32_t(readable);
        std::memcpy(m_hookPcm.data() + 44, &len32, 4);
        std::memcpy(m_hookPcm.data() + 48, m_pcm.beginRead(), readable);
        const int answer = m_callbacks.audio_decoded(m_hookPcm.data(), m_callbacks.user, int(readable), this);
        if (!m_running)
            return 0;  // stopped from inside the hook
        if (answer != 1) {
            m_pcm.hasRead(readable);
            return answer == 0 ? 0 : -1;
        }
    }
    // A remainder shorter than a block stays for the next frame. A block leaves the buffer even if
    // the device could not take it, so PCM does not pile up.
    while (m_pcm.readableBytes() >= size_t(kBlockBytes)) {
        PlayPcm(m_pcm.beginRead(), kBlockBytes);
        m_pcm.hasRead(kBlockBytes);
    }
    return 0;
}

// ---- BaseAudio: capture ----

BaseAudio *BaseAudio::SetAudioCaptureConfig(const AudioTalkConfig_Ex *c)
{
    if (!c)
        return this;
    // A record thread that makes its own stop clears the talk settings as it ends. It is waited
    // for first, or it could wipe the values written below.
    JoinSelfStopped();
    m_capChannels = 1;
    m_capBits = c->bits_per_sample;
    m_capRate = c->sample_rate;
    m_external = c->external_capture;
    if (c->codec == kCodecAac) {
        m_capCodec = kCodecAac;
        m_capAac = std::make_unique<kv::aac_encode>(c->sample_rate, 1, c->bits_per_sample, kv::aac_encode::kProfileLc);
        // The encoder sets the block size. It is 0 when no encoder could be made, and the capture
        // loops then take no block.
        m_blockBytes = m_capAac->get_pcm_length();
    } else if (c->codec >= 36 && c->codec <= 39) {
        m_capCodec = c->codec;
        m_capG726 = std::make_unique<kv::g726>(c->codec - 36);
        m_blockBytes = kBlockBytes;
    } else {
        m_capCodec = 1;
        m_blockBytes = kBlockBytes;
    }
    return this;
}

BaseAudio *BaseAudio::RegisterCallback(KvDualTalkCallback cb, void *user)
{
    JoinSelfStopped();
    // Only a talk without any settings gets this default of mono 16-bit A-law at 8000 Hz; a
    // configuration made earlier stays.
    if (m_capChannels == 0 && m_capBits == 0 && m_capRate == 0) {
        m_capChannels = 1;
        m_capBits = 16;
        m_capRate = 8000;
        m_capCodec = 1;
    }
    m_talkCallback = cb;
    m_talkUser = user;
    return this;
}

void BaseAudio::StartHandleRecordThread()
{
    if (m_threadStarted && m_threadRunning)
        return;
    // A thread may have ended by itself and still count as started; it is waited for before its
    // flags and events are used again.
    StopHandleRecordThread();
    m_captureStop = kCaptureStopNone;
    m_threadRunning = true;
    m_threadStarted = true;
    m_dataReady.Reset();
    // An event still set from the last thread would let a later stop return before the new thread
    // has ended.
    m_threadEnded.Reset();
    if (sl_task_add(&BaseAudio::HandleRecordThreadFun, this) != 0) {
        m_threadRunning = false;
        m_threadStarted = false;
        m_threadEnded.Set();
    }
}

void BaseAudio::JoinSelfStopped()
{
    if (!m_threadRunning)
        StopHandleRecordThread();
}

void BaseAudio::StopHandleRecordThread()
{
    // Inside a capture callback the wait would be for the very work that is making this call, and
    // would not end.
    if (!m_threadStarted || InCapture())
        return;
    m_threadRunning = false;
    // The thread sleeps on this event without a time limit, so it is woken after the flag is
    // cleared and finds it false.
    m_dataReady.Set();
    m_threadEnded.Wait(kv_event::kInfinite);
    m_threadStarted = false;
}

long BaseAudio::HandleRecordThreadFun(void *self)
{
    if (self)
        static_cast<BaseAudio *>(self)->HandleRecordThread();
    return 0;
}

void BaseAudio::HandleRecordThread()
{
    {
        kvplay::WorkThread::Scope work(m_inRecordThread);
        while (m_threadRunning) {
            m_dataReady.Wait(kv_event::kInfinite);
            if (!m_threadRunning)
                break;
            std::list<_RECORD_AUDIO_INFO_ *> local;
            {
                // The whole queue is swapped out, which keeps the lock short: HandleRecordData
                // only tries the lock and drops its record when it is taken.
                std::lock_guard<kv_mutex> g(m_queueMutex);
                local.swap(m_externalQueue);
            }
            for (auto *r : local) {
                m_externalPcm.append(r->bytes(), r->length);
                std::free(r);
            }
            while (m_running && m_blockBytes > 0 && m_externalPcm.readableBytes() >= size_t(m_blockBytes)) {
                if (m_dbCallback)
                    process_audio_db(reinterpret_cast<const char *>(m_externalPcm.beginRead()), m_blockBytes);
                // Read again because the level callback may have called Stop.
                if (m_running)
                    HandleRecordDataLocked(reinterpret_cast<const char *>(m_externalPcm.beginRead()), m_blockBytes);
                m_externalPcm.hasRead(size_t(m_blockBytes));
            }
        }
    }
    // A stop asked from inside this loop's callbacks, or handed over by a
    // capture device's callback once it returned: made here, where neither
    // the loop nor a device callback touches the buffers any more.
    int asked = kCaptureStopAsked;
    // When the exchange fails, asked holds the state that was found, so the second test catches a
    // stop already handed over by the device callback.
    if (m_captureStop.compare_exchange_strong(asked, kCaptureStopHanded) || asked == kCaptureStopHanded) {
        // The device closes before the buffers are emptied, so that it cannot fill them again.
        CloseDevice();
        ClearStopped();
        m_captureStop = kCaptureStopNone;
    }
    // The last step that touches this object: whoever waits for the event, the destructor
    // included, may go on to destroy it.
    m_threadEnded.Set();
}

// Takes over the record, which must come from malloc: the record thread frees it after copying, or
// it is freed here when not queued. The caller is not made to wait for the queue lock; if that is
// taken, the sound is lost.
void BaseAudio::HandleRecordData(_RECORD_AUDIO_INFO_ *record)
{
    if (!record)
        return;
    if (m_running && m_queueMutex.try_lock()) {
        m_externalQueue.push_back(record);
        m_queueMutex.unlock();
        m_dataReady.Set();
        return;
    }
    std::free(record);
}

void BaseAudio::HandleRecordData(const char *pcm, int length)
{
    {
        kvplay::WorkThread::Scope work(m_inCapture);
        HandleRecordDataLocked(pcm, length);
    }
    // A stop asked from inside goes to the record thread, which closes the
    // device outside this, its callback.
    int asked = kCaptureStopAsked;
    // Stop has already cleared the thread's run flag, but the thread may be asleep; the event
    // wakes it to leave its loop and make the stop.
    if (m_captureStop.compare_exchange_strong(asked, kCaptureStopHanded))
        m_dataReady.Set();
}

void BaseAudio::HandleRecordDataLocked(const char *pcm, int length)
{
    if (m_useRunMutex) {
        std::lock_guard<kv_mutex> g(m_runMutex);
        HandleRecordDataInside(pcm, length);
        return;
    }
    HandleRecordDataInside(pcm, length);
}

void BaseAudio::HandleRecordDataInside(const char *pcm, int length)
{
    if (!m_running || !pcm || length <= 0)
        return;
    // The pieces delivered need not match the encoder's block. With blocks of 2048 bytes, two
    // pieces of 1500 give one block and leave 952 bytes for the next.
    m_captured.append(pcm, size_t(length));
    while (m_running && m_blockBytes > 0 && m_captured.readableBytes() >= size_t(m_blockBytes)) {
        if (m_dbCallback)
            process_audio_db(reinterpret_cast<const char *>(m_captured.beginRead()), m_blockBytes);
        if (!m_running)
            break;  // stopped from inside the level callback
        // A block that could not be encoded takes all the PCM gathered behind it along.
        if (process_record_data(reinterpret_cast<const char *>(m_captured.beginRead())) == 0)
            m_captured.hasRead(size_t(m_blockBytes));
        else
            m_captured.retrieveAll();
    }
}

int BaseAudio::process_record_data(const char *block)
{
    // Here -1 means that no frame is begun; otherwise this is the number of payload bytes already
    // filled behind the 40-byte head.
    if (m_outPos < 0)
        m_outPos = 0;
    uint8_t *payload = m_outFrame + 40;
    int encoded = -1;
    int packetBytes = 0;
    bool send = false;
    if (m_capCodec == kCodecAac) {
        // One ADTS frame per talk frame, with no packet header: AAC frames
        // differ in length, and a frame's packets must all have one.
        if (!m_capAac)
            return -1;
        encoded = m_capAac->encode(block, m_blockBytes, payload + m_outPos, kTalkPayloadBytes - m_outPos);
        if (encoded < 0)
            return -1;
        if (encoded == 0)
            return 0; // the encoder still gathers its look-ahead
        m_outPos += encoded;
        packetBytes = encoded;
        send = true;
    } else {
        // Four bytes are kept for the packet header that goes in front of the code.
        const int room = kTalkPayloadBytes - m_outPos - 4;
        if (m_capCodec == 1) {
            if (m_blockBytes / 2 > room)
                return -1;
            encoded = m_capAlaw.encode(block, m_blockBytes, payload + m_outPos + 4);
        } else if (m_capCodec >= 36 && m_capCodec <= 39 && m_capG726) {
            if (m_blockBytes / 2 > room) // at most one code byte per sample
                return -1;
            encoded = m_capG726->encode(block, m_blockBytes / 2, payload + m_outPos + 4);
        } else {
            return -1;
        }
        if (encoded <= 0)
            return -1;
        // The header is 00 01 and then the code length in 16-bit words, low byte first: 320 code
        // bytes are written as A0 00. It goes in after encoding, when the length is known.
        payload[m_outPos] = 0x00;
        payload[m_outPos + 1] = 0x01;
        payload[m_outPos + 2] = uint8_t((encoded / 2) & 0xFF);
        payload[m_outPos + 3] = uint8_t((encoded / 2) >> 8);
        m_outPos += encoded + 4;
        packetBytes = encoded + 4;
        const int collected = 40 + m_outPos;
        // Sends once the limit is passed or another packet's code would pass it. If the limit were
        // 1000, packets of 320 code bytes would go out in pairs: two make 688 bytes, and 320 more
        // would be 1008.
        send = collected > kTalkFrameLimit || (collected < kTalkFrameLimit && collected + encoded > kTalkFrameLimit);
    }
    const int total = 40 + m_outPos;
    if (!send)
        return 0;
    if (m_talkCallback) {
        KvFrameHead head{};
        std::memcpy(head.magic, kvplay::kFrameTag, 4);
        head.frame_type = 'A';
        head.encode_type = uint8_t(m_capCodec);
        // Stopping does not reset this counter, so the numbers run on from one talk to the next on
        // the same object.
        head.FrameNo = ++m_outCounter;
        head.FrameSize = uint32_t(m_outPos);
        const uint64_t ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
        // Milliseconds of the system clock scaled to microseconds.
        head.time_stamp = ms * 1000;
        head.time_stamp2 = ms * 1000;
        head.AudioHead.sample_rate = uint32_t(m_capRate);
        head.AudioHead.channels = uint8_t(m_capChannels);
        head.AudioHead.bits_per_sample = uint8_t(m_capBits);
        // The length of the last packet stands for all in the frame, its 4-byte header included
        // where there is one.
        head.AudioHead.PackLen = uint16_t(packetBytes);
        std::memcpy(m_outFrame, &head, 40);
        // The pointer leads into m_outFrame, which the next frame overwrites, so the callback has
        // to copy what it wants to keep.
        m_talkCallback(total, reinterpret_cast<const char *>(m_outFrame), m_talkUser);
    }
    m_outPos = -1;
    return 0;
}

// ---- output and capture objects ----

AudioPlayObject::AudioPlayObject() : BaseAudio(kPlayback) {}

AudioPlayObject::~AudioPlayObject()
{
    // Done here because a virtual call from the base destructor no longer reaches this class.
    CloseDevice();
}

void AudioPlayObject::applyVolume()
{
    // Volume 50 gives a gain of 0.5, and values above 100 are held at 1.0. Muting leaves m_volume
    // as it is, so the old loudness returns afterwards.
    if (m_sink)
        m_sink->setVolume(m_mute ? 0.0 : std::clamp(m_volume / 100.0, 0.0, 1.0));
}

int AudioPlayObject::OpenDevice()
{
    if (m_open)
        return 0;
    m_sink = kv::audioBackend().createSink();
    kv::AudioFormat f;
    f.sample_rate = m_sampleRate;
    f.channels = m_channels;
    f.bits_per_sample = m_bits;
    if (!m_sink || !m_sink->open(f)) {
        // With no sink kept and m_open still false, the next block tries to open the device again.
        m_sink.reset();
        return -1;
    }
    m_open = true;
    static const uint8_t kSilence[kBlockBytes] = {};
    m_sink->write(kSilence, sizeof(kSilence)); // one block of silence primes the device
    // Brings in a volume or mute that was set while the device was closed.
    applyVolume();
    m_pending = false;
    return 0;
}

int AudioPlayObject::PlayPcm(const void *pcm, unsigned long length)
{
    if (OpenDevice() != 0)
        return -1;
    m_sink->write(pcm, length); // a full device drops the block
    return 0;
}

int AudioPlayObject::SetVolume(int v)
{
    m_volume = v;
    if (m_open)
        applyVolume();
    else
        m_pending = true;
    return 0;
}

int AudioPlayObject::SetMute(bool m)
{
    m_mute = m;
    if (m_open)
        applyVolume();
    else
        m_pending = true;
    return 0;
}

int AudioPlayObject::CloseDevice()
{
    if (m_sink)
        m_sink->close();
    m_sink.reset();
    m_open = false;
    // Volume and mute go back to their defaults with each close, so whoever restarts playback has
    // to set them again.
    m_volume = 50;
    m_mute = false;
    m_pending = false;
    return 0;
}

AudioRecordObject::AudioRecordObject() : BaseAudio(kCapture) {}

AudioRecordObject::~AudioRecordObject()
{
    // A record thread making a stop asked from inside closes the device.
    StopHandleRecordThread();
    CloseDevice();
}

int AudioRecordObject::OpenDevice()
{
    if (m_source)
        return 0;
    auto src = kv::audioBackend().createSource();
    kv::AudioFormat f;
    f.sample_rate = m_capRate;
    f.channels = m_capChannels;
    f.bits_per_sample = m_capBits;
    // The callback holds a bare pointer to this object, so the source must be closed before the
    // object goes away, as the destructor does.
    if (!src || !src->open(f, [this](const char *pcm, int n) { HandleRecordData(pcm, n); }))
        return -1;
    m_source = std::move(src);
    return 0;
}

int AudioRecordObject::CloseDevice()
{
    if (m_source)
        m_source->close();
    m_source.reset();
    return 0;
}

// ---- AudioRenderWrapper ----

AudioRenderWrapper::~AudioRenderWrapper()
{
    for (auto *o : {m_capture.get(), m_play.get()})
        if (o)
            o->Stop();
}

int AudioRenderWrapper::Update(__Kv_FRAME_S__ *frame)
{
    if (!frame)
        return -1;
    const auto &a = frame->head.AudioHead;
    // A change of codec alone does not restart playback; UpdateInside deals with that.
    if (a.channels != m_channels || a.bits_per_sample != m_bits || int(a.sample_rate) != m_rate) {
        m_channels = a.channels;
        m_bits = a.bits_per_sample;
        m_rate = int(a.sample_rate);
        if (m_play) {
            m_play->Stop();
            m_play->Start();
        } else {
            m_play = std::make_unique<AudioPlayObject>();
            if (m_dbCallback)
                m_play->RegisterSetAudioDbCallback(m_dbCallback, m_dbUser);
        }
        // Needed after a restart, because closing the device set the volume to 50 and the mute to
        // off.
        m_play->SetVolume(m_volume);
        m_play->SetMute(m_mute);
        m_play->RegisterManyCallbacks(&m_callbacks);
    }
    return m_play ? m_play->Update(frame) : -1;
}

int AudioRenderWrapper::Start()
{
    // AAC talk needs an encoder: one that could not be made refuses the start.
    if (m_talkCodec == kCodecAac && (!m_capture || m_capture->captureBlockBytes() <= 0))
        return -4;
    if (m_capture)
        m_capture->Start();
    return 0;
}

int AudioRenderWrapper::Stop()
{
    for (auto *o : {m_capture.get(), m_play.get()})
        if (o)
            o->Stop();
    // With the format zeroed, the next frame looks like a change of format, and Update then starts
    // the stopped playback object again.
    m_channels = m_bits = m_rate = 0;
    m_talkMode = m_talkOption = 0;
    m_volume = 50;
    m_mute = false;
    return 0;
}

int AudioRenderWrapper::SetVolume_s(int v)
{
    // Kept here as well, for a playback object that is made or restarted later.
    m_volume = v;
    return m_play ? m_play->SetVolume(v) : 0;
}

int AudioRenderWrapper::GetVolume_s()
{
    return m_play ? m_play->GetVolume() : m_volume;
}

int AudioRenderWrapper::SetMute_s(bool m)
{
    m_mute = m;
    return m_play ? m_play->SetMute(m) : 0;
}

int AudioRenderWrapper::GetMute_s()
{
    return m_play ? m_play->GetMute() : m_mute;
}

int AudioRenderWrapper::RegisterManyCallbacks(const _ManyCallbacksParam_ *p)
{
    // Only stored here: Update passes the hooks to the playback object when it makes or restarts
    // it.
    if (p)
        m_callbacks = *p;
    return 0;
}

void AudioRenderWrapper::SetAudioCaptureConfig(const AudioTalkConfig_Ex *c)
{
    if (!c)
        return;
    m_talkCodec = c->codec;
    m_external = c->external_capture;
    m_talkMode = c->talk_mode;
    m_talkOption = c->talk_option;
    // Mode and option count only if both are set. Mode 1 with option 2 turns echo cancelling off,
    // mode 2 turns it on, and other pairs keep the former choice. External capture then overrides
    // all of this.
    if (m_talk && m_talkMode != 0 && m_talkOption != 0) {
        if (m_talkMode == 1 && m_talkOption == 2)
            m_useEcho = false;
        else if (m_talkMode == 2)
            m_useEcho = true;
    }
    if (m_external)
        m_useEcho = false;
    if (m_useEcho) {
        // No echo-cancelling device exists here: such a talk captures nothing.
        if (m_capture)
            m_capture->Stop();
        m_capture.reset();
        return;
    }
    if (!m_capture) {
        m_capture = std::make_unique<AudioRecordObject>();
        if (m_dbCallback)
            m_capture->RegisterSetAudioDbCallback(m_dbCallback, m_dbUser);
    }
    m_capture->SetAudioCaptureConfig(c);
}

void AudioRenderWrapper::RegisterCallback(KvDualTalkCallback cb, void *user)
{
    // With echo cancelling chosen there is no capture object to hold the callback, so it is not
    // kept; a configuration that turns it off has to come first.
    if (m_useEcho)
        return;
    if (!m_capture) {
        m_capture = std::make_unique<AudioRecordObject>();
        if (m_dbCallback)
            m_capture->RegisterSetAudioDbCallback(m_dbCallback, m_dbUser);
    }
    m_capture->RegisterCallback(cb, user);
}

int AudioRenderWrapper::SendAudioData(const char *pcm, int length)
{
    if (!pcm || length <= 0 || !m_capture || !m_external)
        return -1;
    // The extra 16 bytes leave room for the record's own fields in front of the samples. The
    // caller's PCM is copied, so its buffer is free again on return.
    auto *r = static_cast<_RECORD_AUDIO_INFO_ *>(std::malloc(size_t(length) + 16));
    if (!r)
        return 0;
    r->length = uint32_t(length);
    std::memcpy(r->bytes(), pcm, size_t(length));
    // Ownership passes with this call. The 0 returned next does not mean the sound was queued, as
    // the record is dropped when capture is not running.
    m_capture->HandleRecordData(r);
    return 0;
}

int AudioRenderWrapper::RegisterSetAudioDbCallback(KvAudioDbCallback cb, void *user)
{
    // Stored for objects made later, and passed on at once to those that exist.
    m_dbCallback = cb;
    m_dbUser = user;
    for (auto *o : {m_capture.get(), m_play.get()})
        if (o)
            o->RegisterSetAudioDbCallback(cb, user);
    return 0;
}
