#pragma once
// Sound output and capture behind small interfaces, so the player never names
// a sound system. The desktop back end uses Qt Multimedia; tests install the
// null back end, whose devices keep what they were given.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kv {

struct AudioFormat {
    int sample_rate = 8000;
    int channels = 1;
    int bits_per_sample = 16;
};

// One output stream of linear PCM.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual bool open(const AudioFormat &format) = 0;
    // Queues one block; false when the device holds too much already and the
    // block was dropped, or when the device is not open.
    virtual bool write(const void *pcm, size_t size_bytes) = 0;
    // 0.0 (silent) to 1.0.
    virtual void setVolume(double volume) = 0;
    virtual void close() = 0;
};

// One capture stream of linear PCM; blocks arrive on the device's own thread.
class AudioSource {
public:
    using DataFn = std::function<void(const char *pcm, int size_bytes)>;
    virtual ~AudioSource() = default;
    virtual bool open(const AudioFormat &format, DataFn onData) = 0;
    virtual void close() = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::unique_ptr<AudioSink> createSink() = 0;
    virtual std::unique_ptr<AudioSource> createSource() = 0;
};

// The process-wide back end: the one installed last, else the null back end
// (the desktop start-up installs the Qt Multimedia one).
AudioBackend &audioBackend();
// Installs a back end (not owned); null restores the null back end.
void setAudioBackend(AudioBackend *backend);

// What the null devices saw, for tests.
struct NullAudioLog {
    std::mutex mutex;
    std::vector<uint8_t> played;      // every accepted output byte, in order
    std::vector<AudioFormat> opened;  // formats of every sink open
    std::vector<double> volumes;      // every volume set
    int dropped_blocks = 0;
    int open_sources = 0;
};

// Null back end. Sinks accept PCM while less than queue_limit_bytes wait;
// waiting PCM drains at the format's byte rate of the injected monotonic clock
// (kv::clock()), so a test that does not move the clock sees a full queue.
// Sources deliver only what a test pushes with deliver().
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(size_t queue_limit_bytes = 20 * 960) : m_limit(queue_limit_bytes) {}
    std::unique_ptr<AudioSink> createSink() override;
    std::unique_ptr<AudioSource> createSource() override;
    NullAudioLog &log() { return m_log; }
    // Hands PCM to every open source, as if the microphone had produced it.
    void deliver(const char *pcm, int size_bytes);

private:
    friend class NullAudioSource;
    size_t m_limit;
    NullAudioLog m_log;
    std::mutex m_sourcesMutex;
    std::vector<class NullAudioSource *> m_sources;
};

} // namespace kv
